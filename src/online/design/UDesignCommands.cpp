/*
 * Connects the floating design panel to its window command and turns a dragged resource into a
 * component on the page. Registration adds the command, gives the plug-in manager the factory for
 * the panel's widget and has the manager re-evaluate the command when visibility changes. Toggling
 * and dropping both go through that one manager, which is told the page worker before it shows the
 * panel or creates a component.
 */
#include "online/design/UDesignCommands.h"

#include "PCommon/Access/UUserManager.h"
#include "PCommon/Consts/UWirefoldOptions.h"
#include "editor/canvas/UCommandCatalogue.h"
#include "editor/canvas/UWirePageWorker.h"
#include "online/design/UDesignPluginComponents.h"
#include "online/design/UDesignSystemPluginManager.h"
#include "online/design/View.Design.h"

#include <QPointer>
#include <QWidget>

namespace {

void ToggleDesignPanel(IWindowCommandHost* AHost)
{
    TDesignSystemPluginManager* manager = TDesignSystemPluginManager::I();
    if (manager->View() && manager->View()->isVisible()) {
        manager->HideView();
        return;
    }
    TWirePageWorker* worker = AHost->CommandPageWorker();
    if (!worker)
        return;
    // The panel belongs to a signed-in user: sign in first, then it opens.
    if (!UserManager()->CurrentUser()) {
        // The toggle starts again from the top after signing in. If there is still no user the
        // callback ends there, so a cancelled login does not ask again.
        UserManager()->Login([AHost] {
            if (UserManager()->CurrentUser())
                ToggleDesignPanel(AHost);
        });
        return;
    }
    manager->SetPageWorker(worker);
    // The first time it opens at the right, over the inspector, clear of the page.
    QWidget* window = AHost->CommandWindow();
    TDesignData* options = GetAppOption()->GetDesign();
    // A null position stands for a panel not yet placed; a stored one is kept. qMax keeps the left
    // edge at 0 in a window narrower than the panel plus 40.
    if (!manager->View() && options->LastPosition.isNull())
        options->LastPosition = QPointF(qMax(0, window->width() - TFrameDesign::KWidth - 40), 80);
    manager->ShowView(window);
}

} // namespace

void RegisterDesignCommands(TCommandCatalogue& ACatalogue)
{
    TWindowCommand show;
    show.Name = QStringLiteral("Act_MyDesignSystem");
    show.Run = [](const TCommandContext& C) { ToggleDesignPanel(C.Host); };
    // The panel works on an open page.
    show.State = [](const TCommandContext& C) {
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
    // The manager keeps this handler, so the catalogue is held weakly and a call after its
    // destruction does nothing.
    const QPointer<TCommandCatalogue> catalogue(&ACatalogue);
    manager->OnVisibleChanged = [catalogue](bool) {
        if (catalogue)
            catalogue->Evaluate(QStringLiteral("Act_MyDesignSystem"));
    };
}

bool DropDesignResource(TWirePageWorker* AWorker, const QVariant& ADragSource, const QPointF& APoint)
{
    TResDataBase* res = DesignResourceOfDrag(ADragSource);
    if (!res)
        return false;
    TDesignSystemPluginManager* manager = TDesignSystemPluginManager::I();
    // The component goes to the page that received the drop, so its worker is set first.
    manager->SetPageWorker(AWorker);
    manager->CreateComByRes(res, APoint);
    return true;
}
