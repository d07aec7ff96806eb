// The window's regions: the libraries of the left panel (the component catalogue among
// them), and the side panels that the user hides, shows and sizes, their sizes kept in the
// options (the tool bar and the status bar are app/UMainToolbar's).
#include "app/FrameStartup.h"
#include "app/FormMain.h"
#include "app/UPageInserter.h"
#include "app/UWindowPreview.h"
#include "app/UMainToolbar.h"
#include "app/FormMainHelper.h"
#include "editor/preview/UWirePreviewController.h"
#include "PCommon/PageTree/FrameProjectPanel.h"

#include "Libs/KvComs/KvSearchEdit.h"
#include "PCommon/Consts/UWirefoldOptions.h"
#include "PCommon/Language/UMessageID.h"
#include "app/FrameComCatalog.h"
#include "app/FrameLibButtonBar.h"
#include "libraries/icons/UIconManager.h"
#include "libraries/userlibs/FrameUserLibs.h"
#include "components/model/UWireComModels.h"
#include "editor/canvas/UWirePageWorkScrollArea.h"
#include "editor/canvas/UWirePageWorker.h"
#include "components/model/UWireGroup.h"
#include "components/model/UWorker.Types.h"
#include "editor/outline/FrameOutlineTree.h"

#include <algorithm>

#include <QAction>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Floor applied when a saved left width is brought back: a stored 150 comes out as 210, a stored
// 300 stays 300. A drag is stored as it is, without this floor.
constexpr int kMinLeftPanelWidth = 210;
} // namespace

// ---- splitters and panels -------------------------------------------------------------

void TFrm_Main::WirePanels()
{
    FToolbar->Wire();
    // A double click on a column splitter folds its panel away or back; a drag keeps the width.
    for (int i = 1; i <= 2; ++i)
        Splitter_Main->handle(i)->installEventFilter(this);
    // QSplitter sends splitterMoved for a drag of the handle and not for setSizes, so code that
    // sets the columns itself has to repeat the follow-up work done here: the catalogue's layout
    // and the page's scroll.
    connect(Splitter_Main, &QSplitter::splitterMoved, this, [this] {
        // Only a visible panel's width is stored; a hidden one would overwrite the width it has to
        // come back with.
        if (Rect_LeftPanel->isVisible())
            GetAppOption()->LeftPanelExpandWidth = qRound(double(Rect_LeftPanel->width()));
        if (Pnl_Right->isVisible())
            GetAppOption()->RightPanelExpandWidth = qRound(double(Pnl_Right->width()));
        FComCatalog->LayoutBasicList(Rect_LeftPanel->width());
        if (FPageWorker)
            FPageWorker->ReAlignScroll();
    });
    // What is kept is the height of the libraries, the first pane; SetLibsExpandState reads it
    // back as that pane's size when it returns to the normal state.
    connect(KVSplitter_Project, &QSplitter::splitterMoved, this,
            [this] { GetAppOption()->GetMainView()->ProjectSpliterPosition = qRound(double(Lay_Libs->height())); });
    // A dragged outline keeps its share of the column; the default floor no longer applies.
    connect(Splitter_OutlineTree, &QSplitter::splitterMoved, this, [this] {
        // Pane 1 is the outline and pane 0 the properties; value(1) gives 0 when there is no
        // second pane.
        const int outline = Splitter_OutlineTree->sizes().value(1);
        const int column = Pnl_Right->height();
        // A folded outline or a column without height leaves the stored share alone. A share of 0
        // would read as "not set" in ApplyOutlineHeight and bring the default back. An outline of
        // 240 in a column of 800 is stored as 0.3.
        if (outline > 0 && column > 0) {
            TMainLayoutData* view = GetAppOption()->GetMainView();
            view->OutlinePanelHeightRadio = float(outline) / float(column);
            view->OutlinePanelUseDefaultHeight = false;
        }
    });
    // These four filters feed eventFilter below: the right column's resize sizes the outline, the
    // other three make the tool bar lay itself out again.
    Pnl_Right->installEventFilter(this);
    Lay_WorkArea->installEventFilter(this);
    Rect_Toolbar->installEventFilter(this);
    Btn_LayExpand->installEventFilter(this);
}

// Gives the saved right width held within the panel's own minimum and maximum, so a width stored
// under other limits can't break the column. ApplyPanelVisibility and SetRightPanelHidden both
// start from it.
int TFrm_Main::StartRightPanelWidth() const
{
    return qBound(Pnl_Right->minimumWidth(), GetAppOption()->RightPanelExpandWidth, Pnl_Right->maximumWidth());
}

// Turns the stored share of the column into pixels and divides the right column by it. The share
// itself stays untouched by the limits below, since setSizes sends no splitterMoved; a column that
// shrinks and grows again gets its old proportions back.
void TFrm_Main::ApplyOutlineHeight()
{
    // Only the usual share follows the column; maximised, the outline is all there is.
    if (!FOutline || FOutline->ExpandState() != TLibsExpandState::esNormal)
        return;
    TMainLayoutData* view = GetAppOption()->GetMainView();
    // A share of zero or less means none was ever set: the default of 0.3 is written to the
    // options together with the flag that turns on the 200 pixel floor.
    if (view->OutlinePanelHeightRadio <= 0) {
        view->OutlinePanelUseDefaultHeight = true;
        view->OutlinePanelHeightRadio = 0.3f;
    }
    const int column = Pnl_Right->height();
    // The handle takes part of the column, so the two panes share what is left. Before the first
    // layout there may be nothing to share, and the sizes are left as they are.
    const int room = column - Splitter_OutlineTree->handleWidth();
    if (room <= 0)
        return;
    // With the default share a column of 1000 gives 300, while a column of 500 gives 150, which
    // the floor raises to 200. A share set by dragging skips the floor.
    int outline = qRound(column * double(view->OutlinePanelHeightRadio));
    if (view->OutlinePanelUseDefaultHeight)
        outline = qMax(outline, 200);
    // The properties keep their title and a row or two whatever the share says.
    QWidget* properties = Splitter_OutlineTree->widget(0);
    const int propertiesMin = properties ? properties->minimumSizeHint().height() : 0;
    // The inner qMax keeps the upper bound from falling below zero. With a room of 300 and
    // properties that need 350 the outline gets 0; with a room of 995 and the same need it may
    // take up to 645.
    outline = qBound(0, outline, qMax(0, room - propertiesMin));
    Splitter_OutlineTree->setSizes({room - outline, outline});
}

// Watches the widgets registered in WirePanels and the start page's parent. Only the double click
// on a column handle is consumed; the other events are acted on and still passed to the base
// class, so the widgets handle their own resize as usual.
bool TFrm_Main::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    if ((AWatched == Lay_WorkArea || AWatched == Rect_Toolbar) && AEvent->type() == QEvent::Resize) {
        FToolbar->Layout();
    } else if (AWatched == Btn_LayExpand
               && (AEvent->type() == QEvent::ShowToParent || AEvent->type() == QEvent::HideToParent)) {
        // The side-panel button comes and goes with the project: the bar makes room for it.
        FToolbar->Layout();
    } else if (AWatched == Pnl_Right && AEvent->type() == QEvent::Resize) {
        ApplyOutlineHeight();
    } else if (FStartPage && AWatched == FStartPage->parentWidget() && AEvent->type() == QEvent::Resize) {
        // The start page is in no layout that would stretch it here, so it is set to its parent's
        // full rectangle each time the parent changes size.
        FStartPage->setGeometry(FStartPage->parentWidget()->rect());
    } else if (AEvent->type() == QEvent::MouseButtonDblClick && Splitter_Main
               && (AWatched == Splitter_Main->handle(1) || AWatched == Splitter_Main->handle(2))) {
        // The present visibility is passed as the wish to hide, which makes the call a toggle.
        // Handle 1 lies between the left panel and the work area, handle 2 between the work area
        // and the right panel.
        if (AWatched == Splitter_Main->handle(1))
            SetLeftPanelHidden(Rect_LeftPanel->isVisible());
        else
            SetRightPanelHidden(Pnl_Right->isVisible());
        // The setters move the columns through setSizes, which doesn't run the splitterMoved
        // handler, so the page's scroll is realigned here.
        if (FPageWorker)
            FPageWorker->ReAlignScroll();
        return true;
    }
    return TWireForm::eventFilter(AWatched, AEvent);
}

// ---- libraries ----------------------------------------------------------------------------

void TFrm_Main::BuildLibraries(QWidget* AParent)
{
    // The tab bar sits on top and Pnl_ResourceMain below it takes the remaining height. The four
    // library panels share that one area, and SwitchLibrary shows one of them at a time.
    Lay_Libs = new QWidget(AParent);
    Lay_Libs->setObjectName(QStringLiteral("Lay_Libs"));
    auto* libs = new QVBoxLayout(Lay_Libs);
    libs->setContentsMargins(0, 0, 0, 0);
    libs->setSpacing(0);
    FLibsButtonBar = new TFrame_LibButtonBar(Lay_Libs);
    libs->addWidget(FLibsButtonBar);
    Pnl_ResourceMain = new QWidget(Lay_Libs);
    Pnl_ResourceMain->setObjectName(QStringLiteral("Pnl_ResourceMain"));
    auto* resources = new QVBoxLayout(Pnl_ResourceMain);
    resources->setContentsMargins(0, 0, 0, 0);
    resources->setSpacing(0);
    libs->addWidget(Pnl_ResourceMain, 1);

    Pnl_Coms = new QWidget(Pnl_ResourceMain);
    Pnl_Coms->setObjectName(QStringLiteral("Pnl_Coms"));
    auto* coms = new QVBoxLayout(Pnl_Coms);
    coms->setContentsMargins(0, 0, 0, 0);
    FComCatalog = new TFrame_ComCatalog(Pnl_Coms);
    coms->addWidget(FComCatalog);
    connect(FComCatalog, &TFrame_ComCatalog::InsertRequested, this,
            [this](const QString& AType) { FInserter->InsertComponentAt(AType, true); });
    // The catalogue holds a function and not a pointer, so it gets the page that is current at the
    // moment it asks, or null when no page is open.
    FComCatalog->PageDocument = [this]() -> const TWirePageDocument* {
        return FPageWorker ? FPageWorker->GetPageDocument() : nullptr;
    };
    connect(FComCatalog, &TFrame_ComCatalog::ListPressed, this, [this] {
        if (FPageWorker)
            FPageWorker->ShowTopLayer();
    });
    // A release in the middle of a drag must leave the top layer up, as the drag still needs it;
    // the icon manager's IconDragEnded below keeps the same rule.
    connect(FComCatalog, &TFrame_ComCatalog::ListReleased, this, [this] {
        if (FPageWorker && !IsDragDrop())
            FPageWorker->HideTopLayer();
    });
    // The catalogue's minimum height depends on what it shows, so the limit is worked out again
    // whenever a drawer opens, by the same sum as in FillCatalogLists.
    connect(FComCatalog, &TFrame_ComCatalog::DrawerOpened, this,
            [this] { Lay_Libs->setMinimumHeight(FLibsButtonBar->height() + FComCatalog->MinimumLibsHeight()); });
    Pnl_Icons = new QWidget(Pnl_ResourceMain);
    Pnl_Icons->setObjectName(QStringLiteral("Pnl_Icons"));
    // The icon panel, and the libraries it lists, are made when its tab is first chosen.
    // A search result chosen in the icon panel goes onto the page as an icon.
    // With components selected that all show icons, they take the icon instead.
    connect(GetIconManager(), &TIconManager::IconSearched, this, [this](TWireBaseIconAsset* AAsset) {
        // Without a page or an active group the selection is empty, and the icon goes to the
        // inserter.
        const QList<TWireComponent*> sel =
            FPageWorker && FPageWorker->ActiveGroup() ? FPageWorker->ActiveGroup()->SelItems() : QList<TWireComponent*>();
        // std::all_of is true for an empty list, so the emptiness test has to come first. It also
        // guarantees that FPageWorker is set in the branch that uses it.
        if (!sel.isEmpty()
            && std::all_of(sel.begin(), sel.end(), [](TWireComponent* c) { return dynamic_cast<IComIconAsset*>(c); }))
            FPageWorker->SetComsIconAsset(AAsset, sel);
        else
            FInserter->InsertIconAsset(AAsset);
    });
    connect(GetIconManager(), &TIconManager::IconDragEnded, this, [this] {
        if (FPageWorker && !IsDragDrop())
            FPageWorker->HideTopLayer();
    });
    // The user library panel is made in it once the user's libraries load.
    Pnl_MyLibs = new QWidget(Pnl_ResourceMain);
    Pnl_MyLibs->setObjectName(QStringLiteral("Pnl_MyLibs"));
    // A layout built with a widget as its parent installs itself there, which is why layout() can
    // be used on the next line.
    new QVBoxLayout(Pnl_MyLibs);
    Pnl_MyLibs->layout()->setContentsMargins(0, 0, 0, 0);
    // The master list of each open project builds itself in Pnl_Master.
    Pnl_Master = new QWidget(Pnl_ResourceMain);
    Pnl_Master->setObjectName(QStringLiteral("Pnl_Master"));
    new QVBoxLayout(Pnl_Master);
    Pnl_Master->layout()->setContentsMargins(0, 0, 0, 0);
    // All four get the same stretch; a hidden widget takes no room in a box layout, so the visible
    // one fills the area.
    for (QWidget* panel : {Pnl_Coms, Pnl_Icons, Pnl_MyLibs, Pnl_Master})
        resources->addWidget(panel, 1);

    FLibsButtonBar->FOnLibTypeChanged = [this](TLibType AType) { SwitchLibrary(AType); };
    FLibsButtonBar->FOnLibsExpandStateChageProc = [this](TLibsExpandState AState) { SetLibsExpandState(AState); };
}

void TFrm_Main::SetLibsExpandState(TLibsExpandState AState)
{
    // Maximised, the libraries take the page tree's room; minimised, only their tabs stay.
    GetAppOption()->GetMainView()->LibsPanelExpandState = AState;
    // The state is passed on only where it differs. The button bar reports its changes back to
    // this method, and the comparison ends that circle.
    if (FLibsButtonBar->LibsExpandState() != AState)
        FLibsButtonBar->SetLibsExpandState(AState);
    if (Frame_ProjectPanel && Frame_ProjectPanel->LibsExpandState() != AState)
        Frame_ProjectPanel->SetLibsExpandState(AState);
    Lay_Project_Container->setVisible(AState != TLibsExpandState::esMax);
    Pnl_ResourceMain->setVisible(AState != TLibsExpandState::esMin);
    // The page tree can sit under another parent; the splitter's sizes are touched only while the
    // tree is one of its panes.
    if (AState == TLibsExpandState::esMin && Lay_Project_Container->parentWidget() == KVSplitter_Project) {
        // Only the library tabs stay: the page tree takes the rest of the column.
        const int room = KVSplitter_Project->height() - KVSplitter_Project->handleWidth();
        const int tabs = qMax(1, Lay_Libs->minimumSizeHint().height());
        if (room > tabs)
            KVSplitter_Project->setSizes({tabs, room - tabs});
    }
    if (AState == TLibsExpandState::esNormal && Lay_Project_Container->parentWidget() == KVSplitter_Project) {
        const int position = GetAppOption()->GetMainView()->ProjectSpliterPosition;
        const int room = KVSplitter_Project->height() - KVSplitter_Project->handleWidth();
        // A position of 0 means none was stored, and the panes stay as they are. With a room of
        // 600 a position of 250 gives 250 and 350; a position of 900 is cut to 600 and the tree is
        // asked for at least 1.
        if (room > 0 && position > 0)
            KVSplitter_Project->setSizes({qMin(position, room), qMax(1, room - position)});
    }
}

// Gives null for a value outside these four. SwitchLibrary uses the result unchecked, so a new
// library type needs its case here before it joins the loop there.
QWidget* TFrm_Main::LibraryPanel(TLibType AType) const
{
    switch (AType) {
    case TLibType::LtCom: return Pnl_Coms;
    case TLibType::LtIcon: return Pnl_Icons;
    case TLibType::LtMaster: return Pnl_Master;
    case TLibType::LtUserLibs: return Pnl_MyLibs;
    }
    return nullptr;
}

void TFrm_Main::SwitchLibrary(TLibType AType)
{
    // Setting the type on the button bar can call back into this method through FOnLibTypeChanged;
    // the flag makes that inner call return at once.
    if (FIsRuningSwitchLeftPanel)
        return;
    FIsRuningSwitchLeftPanel = true;
    FLibsButtonBar->SetLibType(AType);
    // The icon panel is made on first use, and made again here if the manager's present panel
    // belongs to another parent.
    if (AType == TLibType::LtIcon && (!GetIconManager()->Panel() || GetIconManager()->Panel()->parentWidget() != Pnl_Icons))
        GetIconManager()->CreateLibPanel(Pnl_Icons);
    for (TLibType t : {TLibType::LtCom, TLibType::LtIcon, TLibType::LtMaster, TLibType::LtUserLibs})
        LibraryPanel(t)->setVisible(t == AType);
    FCurrentLibType = AType;
    FIsRuningSwitchLeftPanel = false;
}

// Does nothing while the left panel is hidden, nor for the icon and master libraries; the user
// library also needs its panel to have been made.
void TFrm_Main::FocusLibrarySearch()
{
    if (!Rect_LeftPanel->isVisible())
        return;
    if (FCurrentLibType == TLibType::LtCom)
        FComCatalog->SearchEdit()->setFocus(Qt::ShortcutFocusReason);
    else if (FCurrentLibType == TLibType::LtUserLibs && FUserLibPanel)
        FUserLibPanel->SetSearchFocus();
}

void TFrm_Main::FillCatalogLists()
{
    // The order matters: the lists are filled first, then laid out for the present width, and only
    // then is the minimum height asked for.
    FComCatalog->FillCatalogLists(TWireComModelManager::Instance().Models());
    FComCatalog->LayoutBasicList(Rect_LeftPanel->width());
    Lay_Libs->setMinimumHeight(FLibsButtonBar->height() + FComCatalog->MinimumLibsHeight());
}

// ---- side panels --------------------------------------------------------------------------

void TFrm_Main::ApplyPanelVisibility()
{
    TAppOption* options = GetAppOption();
    // Each setter writes the flag it was given back to the options and refreshes the layout
    // button, so the options and the panels agree before the columns are restored.
    SetLeftPanelHidden(!options->IsLeftPanelVisible);
    SetRightPanelHidden(!options->IsRightPanelVisible);
    // Both columns at the widths the user left them, the work area the rest.
    RestoreColumns(Splitter_Main, {qMax(kMinLeftPanelWidth, options->LeftPanelExpandWidth), 0, StartRightPanelWidth()});
}

void TFrm_Main::SetLeftPanelHidden(bool AHidden)
{
    TAppOption* options = GetAppOption();
    options->IsLeftPanelVisible = !AHidden;
    if (AHidden) {
        // Hiding a panel that is already hidden must not replace the width saved the first time.
        if (Rect_LeftPanel->isVisible())
            options->LeftPanelExpandWidth = int(Rect_LeftPanel->width());
        Rect_LeftPanel->setVisible(false);
    } else {
        const int width = qMax(kMinLeftPanelWidth, options->LeftPanelExpandWidth);
        Rect_LeftPanel->setVisible(true);
        QList<int> sizes = Splitter_Main->sizes();
        // The work area pays for the panel and the right column keeps its size: {0, 900, 300} with
        // a width of 250 becomes {250, 650, 300}. The work area never goes below 1.
        const int delta = width - sizes[0];
        sizes[0] = width;
        sizes[1] = qMax(1, sizes[1] - delta);
        Splitter_Main->setSizes(sizes);
        // Called directly, because setSizes doesn't reach the handler that does this after a drag.
        FComCatalog->LayoutBasicList(width);
    }
    UpdateLayoutButton();
}

void TFrm_Main::SetRightPanelHidden(bool AHidden)
{
    // As the left panel: hidden, it keeps its width in the options; shown, it takes it back.
    TAppOption* options = GetAppOption();
    options->IsRightPanelVisible = !AHidden;
    if (AHidden) {
        if (Pnl_Right->isVisible())
            options->RightPanelExpandWidth = Pnl_Right->width();
        Pnl_Right->setVisible(false);
    } else {
        // Shown before the sizes are read, since QSplitter counts a hidden pane as 0 and setSizes
        // has no effect on how it looks.
        Pnl_Right->setVisible(true);
        QList<int> sizes = Splitter_Main->sizes();
        const int width = StartRightPanelWidth();
        const int delta = width - sizes[2];
        sizes[2] = width;
        sizes[1] = qMax(1, sizes[1] - delta);
        Splitter_Main->setSizes(sizes);
    }
    UpdateLayoutButton();
}

// Shows the properties or the help in the right column; any other kind hides both. The help
// action's check mark follows the panel, and setChecked doesn't send triggered, so a handler on
// that signal isn't run again.
void TFrm_Main::SwitchFuncPanel(TFuncPanelType AKind)
{
    FCurrentFuncPanelType = AKind;
    Pnl_Props->setVisible(AKind == TFuncPanelType::fpProject);
    Pnl_Help->setVisible(AKind == TFuncPanelType::fpHelp);
    if (QAction* help = Action(QStringLiteral("Act_Display_Help")))
        help->setChecked(AKind == TFuncPanelType::fpHelp);
    // Help is asked for: a hidden right column comes out to show it.
    if (AKind == TFuncPanelType::fpHelp && !Pnl_Right->isVisible())
        SetRightPanelHidden(false);
}

void TFrm_Main::SetMainHints()
{
    FToolbar->ApplyHints();
    Btn_ShowComLinksFlag->setToolTip(MessageTexts[msgMainToggleShowLinkFlag]);
    UpdateLayoutButton();
    FToolbar->UpdateFullScreenButton();
    // The bar is laid out last, when the button texts set above are in place.
    FToolbar->Layout();
}

// Works from the options and not from the widgets, so the setters must store their flag before
// they call it. One visible panel is enough for tag 1 and the "hide" hint; the hint names what a
// click will do.
void TFrm_Main::UpdateLayoutButton()
{
    const TAppOption* options = GetAppOption();
    const bool anyShown = options->IsLeftPanelVisible || options->IsRightPanelVisible;
    Btn_LayExpand->setProperty("tag", anyShown ? 1 : 0);
    Btn_LayExpand->setText(anyShown ? QStringLiteral("\u25A3") : QStringLiteral("\u25A1"));
    Btn_LayExpand->setToolTip(MessageTexts[anyShown ? msgMainHideSidebar : msgMainShowSidebar]);
}

void TFrm_Main::ToggleFullScreen()
{
    if (isFullScreen())
        setWindowState(FStateBeforeFullScreen);
    else {
        // The whole state is kept, not just the fact of being windowed, so a maximised window
        // comes back maximised.
        FStateBeforeFullScreen = windowState();
        showFullScreen();
    }
    if (TWirePreviewController* controller = FPreview->Controller())
        controller->SetIsFullScreen(isFullScreen());
    FToolbar->UpdateFullScreenButton();
}

void TFrm_Main::RunPreviewCommand() { FPreview->Run(); }
