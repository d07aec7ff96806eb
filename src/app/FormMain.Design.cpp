// The design-system panel in the main window: the "My design system" command that shows
// and hides the floating panel, the page it works on, hiding it while a preview runs,
// following sign-in and sign-out, and dropping its resources onto the page.
#include "app/FormMain.h"

#include "Libs/KvComs/UAlert.h"
#include "PCommon/Access/UUserManager.h"
#include "PCommon/Consts/UWirefoldOptions.h"
#include "PCommon/Language/UMessageID.h"
#include "editor/canvas/UCommandCatalogue.h"
#include "editor/canvas/UWirePageWorker.h"
#include "online/design/UDesignPluginComponents.h"
#include "online/design/UDesignSystemPluginManager.h"
#include "online/design/View.Design.h"

#include <QAction>
#include <QMenu>


void TFrm_Main::AddDesignCommands(TCommandCatalogue& ACatalogue)
{
    TWindowCommand show;
    show.Name = QStringLiteral("Act_MyDesignSystem");
    show.Run = [this](const TCommandContext&) { ToggleDesignPanel(); };
    // The panel works on an open page.
    show.State = [this](const TCommandContext& C) {
        TCommandState state = TCommandState::On(C.Worker != nullptr && !C.Preview);
        // Checked while the panel shows (its menu entry and tool bar button say so).
        const TDesignSystemPluginManager* manager = TDesignSystemPluginManager::I();
        state.Checked = manager->View() && manager->View()->isVisible();
        return state;
    };
    show.Follows = TCommandSignal::Project | TCommandSignal::Page | TCommandSignal::Preview;
    ACatalogue.Add(std::move(show));
    TDesignSystemPluginManager::SetViewFactory([](QWidget* AParent) { return new TFrameDesign(AParent); });
    TDesignSystemPluginManager* manager = TDesignSystemPluginManager::I();
    manager->OnVisibleChanged = [this](bool) {
        if (FCommands)
            FCommands->Evaluate(QStringLiteral("Act_MyDesignSystem"));
    };
    // A running prototype has the window to itself.
    connect(this, &TFrm_Main::PreviewStateChanged, this, [this] {
        if (FCommands)
            TDesignSystemPluginManager::I()->Preview(FCommands->Context().Preview);
    });
}

void TFrm_Main::AddDesignMenu(QMenu* ALogoMenu)
{
    QAction* show = Action(QStringLiteral("Act_MyDesignSystem"));
    if (!show)
        return;
    // Beside the other services of the account: before the cloud sub-menu.
    for (QAction* a : ALogoMenu->actions())
        if (a->objectName() == QLatin1String("MenuItem_CloudProject")) {
            ALogoMenu->insertAction(a, show);
            return;
        }
    ALogoMenu->addAction(show);
}

void TFrm_Main::ToggleDesignPanel()
{
    TDesignSystemPluginManager* manager = TDesignSystemPluginManager::I();
    if (manager->View() && manager->View()->isVisible()) {
        manager->HideView();
        return;
    }
    if (!FPageWorker)
        return;
    // The panel belongs to a signed-in user: sign in first, then it opens.
    if (!UserManager()->CurrentUser()) {
        UserManager()->Login([this] {
            if (UserManager()->CurrentUser())
                ToggleDesignPanel();
        });
        return;
    }
    manager->SetPageWorker(FPageWorker);
    // The first time it opens at the right, over the inspector, clear of the page.
    TDesignData* options = GetAppOption()->GetDesign();
    if (!manager->View() && options->LastPosition.isNull())
        options->LastPosition = QPointF(qMax(0, width() - TFrameDesign::KWidth - 40), 80);
    manager->ShowView(this);
}

void TFrm_Main::DesignLoginChanged(bool ASignedIn)
{
    TDesignSystemPluginManager::I()->SwitchUserLib(ASignedIn);
}

bool TFrm_Main::DropDesignResource(const TDragObject& AData, const QPointF& APoint)
{
    TResDataBase* res = DesignResourceOfDrag(AData.Source);
    if (!res)
        return false;
    TDesignSystemPluginManager* manager = TDesignSystemPluginManager::I();
    manager->SetPageWorker(FPageWorker);
    manager->CreateComByRes(res, APoint);
    return true;
}
