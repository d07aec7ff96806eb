/*
 * Holds one panel widget and runs it from first showing to hiding: ShowView makes it through the
 * registered factory once, then shows, raises and clamps it, and HideView hides it and empties the
 * unpack folder. The panel, the page worker and the trigger are held by QPointer, so each may be
 * destroyed elsewhere and then reads as null here. SetViewFactory has to run before the first
 * ShowView, and a page worker with an active group has to be set before a resource can become
 * components.
 */
#include "online/design/UDesignSystemPluginManager.h"

#include "Libs/KvComs/UAlert.h"
#include "PCommon/Consts/UWirefoldOptions.h"
#include "PCommon/Language/UMessageID.h"
#include "Tavren/Service/UURLHelper.h"
#include "Tavren/Tavren.SystemUtils.h"
#include "Tavren/USysUtils.h"
#include "editor/canvas/UWirePageWorker.h"
#include "online/design/UDesignCache.h"
#include "online/design/UDesignResources.h"

#include <QCoreApplication>

namespace {

QPointer<TDesignSystemPluginManager> GPluginManager;
TDesignSystemPluginManager::TViewFactory GViewFactory;

constexpr int KEdgeMargin = 30;

} // namespace

TDesignSystemPluginManager::TDesignSystemPluginManager(QObject* AOwner) : QObject(AOwner) {}

TDesignSystemPluginManager* TDesignSystemPluginManager::I()
{
    // The owner may delete the manager before DisposeOfSelf does; the QPointer then reads null, so
    // a later call makes a new manager instead of returning a dangling pointer.
    if (!GPluginManager) {
        QObject* owner = MainWindowOrNone();
        GPluginManager = new TDesignSystemPluginManager(owner ? owner : QCoreApplication::instance());
    }
    return GPluginManager;
}

void TDesignSystemPluginManager::DisposeOfSelf()
{
    delete GPluginManager.data();
}

void TDesignSystemPluginManager::SetViewFactory(TViewFactory AFactory)
{
    GViewFactory = std::move(AFactory);
}

void TDesignSystemPluginManager::ShowView(QWidget* AParent)
{
    if (!FView) {
        if (!GViewFactory || !AParent)
            return;
        FView = GViewFactory(AParent);
        if (!FView)
            return;
        // A null point, (0, 0), counts as no remembered position. With a trigger at x 700, y 10,
        // 80 wide and 30 high, a panel 300 wide goes to x 480, y 45.
        QPointF position = GetAppOption()->Design->LastPosition;
        if (position.isNull() && FTriggerControl) {
            // Under the trigger, right edges meeting.
            const QRect trigger(FTriggerControl->mapTo(AParent, QPoint(0, 0)), FTriggerControl->size());
            position = QPointF(trigger.x() + trigger.width() - FView->width(), trigger.y() + trigger.height() + 5);
        }
        FView->move(position.toPoint());
        GetAppOption()->Design->LastPosition = position;
    }
    FView->show();
    FView->raise();
    // Has to follow show(), because AdjustPosition leaves a hidden panel alone.
    AdjustPosition();
    VisibleChanged(true);
}

TDesignSystemPluginManager::~TDesignSystemPluginManager()
{
    ClearDesignUnpackFolder();
}

void TDesignSystemPluginManager::HideView()
{
    if (FView)
        FView->hide();
    // What was unpacked for drops is no longer needed: the page holds its own copies.
    ClearDesignUnpackFolder();
    VisibleChanged(false);
}

void TDesignSystemPluginManager::AdjustPosition()
{
    if (!FView || !FView->isVisible() || !FView->parentWidget())
        return;
    const QSize client = FView->parentWidget()->size();
    QPoint at = FView->pos();
    // In a parent 1000 wide the largest x is 970, so a panel left at 1200 by a shrunken window
    // comes back to 970.
    if (at.x() >= client.width() - KEdgeMargin)
        at.setX(client.width() - KEdgeMargin);
    if (at.y() >= client.height() - KEdgeMargin)
        at.setY(client.height() - KEdgeMargin);
    FView->move(at);
}

void TDesignSystemPluginManager::Preview(bool AValue)
{
    if (!FView)
        return;
    if (AValue) {
        // Hidden directly and not through HideView, so the unpacked files stay and
        // OnVisibleChanged is not told.
        FOldVisible = FView->isVisible();
        FView->hide();
    } else if (FOldVisible) {
        ShowView(FView->parentWidget());
    }
}

void TDesignSystemPluginManager::SwitchUserLib(bool ALoad)
{
    // QWidget and IDesignPanelView are unrelated types, so only a dynamic_cast gets from one to
    // the other; it gives null when there is no panel.
    if (auto* view = dynamic_cast<IDesignPanelView*>(FView.data()))
        view->SwitchUserLib(ALoad);
}

QString TDesignSystemPluginManager::HomePageURL()
{
    return GetServiceAddress(TServiceAddress::saDesignWebHost) + QStringLiteral("?hmsr=wirefoldapp");
}

void TDesignSystemPluginManager::GoHome(bool APrompt)
{
    TDesignData* design = GetAppOption()->Design;
    if (APrompt && design->IsPromptDesignSystemGoHome) {
        bool again = true;
        TAlert::PromptAgain(TDialogButtonTypes(BtOk), MessageTexts[msgDesignSystemGoHomeHint], again, MessageTexts[msgLearnMore],
                            GetServiceAddress(TServiceAddress::saDesignWebHost) + QStringLiteral("/help"));
        design->IsPromptDesignSystemGoHome = again;
    }
    const QString url = HomePageURL();
    if (IsHttpURL(url))
        ShellOpenEx(url, false);
}

TWireComponent* TDesignSystemPluginManager::CreateComByRes(TResDataBase* ARes, const QPointF& APoint)
{
    auto* worker = qobject_cast<TWirePageWorker*>(FPageWorker.data());
    if (!worker || !worker->ActiveGroup())
        return nullptr;
    return DesignResources::CreateComFromRes(ARes, worker->ActiveGroup(), APoint);
}

TWirePageWorker* TDesignSystemPluginManager::PageWorker() const
{
    return qobject_cast<TWirePageWorker*>(FPageWorker.data());
}

void TDesignSystemPluginManager::SetPageWorker(TWirePageWorker* AValue)
{
    if (FPageWorker == AValue)
        return;
    // Without this, the end of an earlier worker would still clear the new one and hide the panel.
    if (FPageWorker)
        disconnect(FPageWorker, nullptr, this, nullptr);
    FPageWorker = AValue;
    if (AValue)
        connect(AValue, &QObject::destroyed, this, [this] {
            // The page the panel worked on is gone.
            FPageWorker = nullptr;
            HideView();
        });
}

void TDesignSystemPluginManager::VisibleChanged(bool AVisible)
{
    if (OnVisibleChanged)
        OnVisibleChanged(AVisible);
}
