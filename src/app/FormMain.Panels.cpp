// The window's regions: the tool bar's groups and hints, the libraries of the left panel
// (the component catalogue among them), and the side panels that the user hides, shows
// and sizes, their sizes kept in the options.
#include "app/FrameStartup.h"
#include "app/FormMain.h"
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

#include <algorithm>

#include <QAction>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
constexpr int kMinLeftPanelWidth = 210;

QToolButton* NewToolButton(QWidget* AParent, const char* AName, const QString& AText)
{
    auto* button = new QToolButton(AParent);
    button->setObjectName(QString::fromLatin1(AName));
    button->setText(AText);
    button->setAutoRaise(true);
    return button;
}

// " (Ctrl+S)" for an action with a shortcut, nothing otherwise.
QString ShortcutSuffix(const QAction* AAction)
{
    if (!AAction || AAction->shortcut().isEmpty())
        return QString();
    return QStringLiteral(" (%1)").arg(AAction->shortcut().toString(QKeySequence::PortableText));
}
} // namespace

// ---- tool bar -----------------------------------------------------------------------------

void TFrm_Main::BuildToolbarGroups(QHBoxLayout* ABar)
{
    // Light text on the dark bar; the logo button on its own red fill.
    Rect_Toolbar->setStyleSheet(QStringLiteral("QToolButton { color: #F0F0F0; padding: 2px 6px; }"
                                               "QToolButton:disabled { color: #909090; }"
                                               "QToolButton#Btn_Wirefold { background: #FE4066; color: #FFFFFF;"
                                               " border: none; font-weight: bold; }"));
    Lay_Left_Toolbar = new QWidget(Rect_Toolbar);
    Lay_Left_Toolbar->setObjectName(QStringLiteral("Lay_Left_Toolbar"));
    auto* left = new QHBoxLayout(Lay_Left_Toolbar);
    left->setContentsMargins(0, 4, 0, 4);
    left->setSpacing(2);
    Btn_Save = NewToolButton(Lay_Left_Toolbar, "Btn_Save", MessageTexts[msgSave]);
    left->addWidget(Btn_Save);
    for (const auto& [name, text] : {std::pair{"Btn_Undo", msgUndo}, std::pair{"Btn_Redo", msgRedo},
                                     std::pair{"Btn_Group", msgCombineGroup}, std::pair{"Btn_UnGroup", msgUnGroup},
                                     std::pair{"Btn_formatPainter", msgFormatPainter},
                                     std::pair{"Btn_AutoFit", msgAutoFitTips}})
        left->addWidget(NewToolButton(Lay_Left_Toolbar, name, MessageTexts[text]));
    ABar->addWidget(Lay_Left_Toolbar);
    ABar->addStretch(1);
    // The centre group sits over the work area, not in the bar's row (CenterToolbarGroup).
    Lay_Toolbar_center = new QWidget(Rect_Toolbar);
    Lay_Toolbar_center->setObjectName(QStringLiteral("Lay_Toolbar_center"));
    auto* centre = new QHBoxLayout(Lay_Toolbar_center);
    centre->setContentsMargins(0, 4, 0, 4);
    centre->setSpacing(2);
    centre->addWidget(NewToolButton(Lay_Toolbar_center, "Btn_Run", MessageTexts[msgPreview]));
    centre->addWidget(NewToolButton(Lay_Toolbar_center, "Btn_ShowFlowChart", MessageTexts[msgFlowChartShow]));
    centre->addWidget(NewToolButton(Lay_Toolbar_center, "Btn_QRCode", MessageTexts[msgMobilePreview]));
    centre->addWidget(NewToolButton(Lay_Toolbar_center, "Btn_SyncProject", MessageTexts[msgCloudProjectSync]));
    auto* syncMenu = NewToolButton(Lay_Toolbar_center, "Btn_SyncMenu", QStringLiteral("\u25BE"));
    centre->addWidget(syncMenu);
    Btn_LayExpand = NewToolButton(Rect_Toolbar, "Btn_LayExpand", QString());
    Btn_LayExpand->setVisible(false);
    Btn_LayExpand->setFixedWidth(36);
    connect(Btn_LayExpand, &QToolButton::clicked, this, [this] {
        // One click hides both panels while either shows, and shows both otherwise.
        const bool hide = Btn_LayExpand->property("tag").toInt() == 1;
        SetLeftPanelHidden(hide);
        SetRightPanelHidden(hide);
        if (FPageWorker)
            FPageWorker->ReAlignScroll();
    });
    ABar->addWidget(Btn_LayExpand);
}

// Binds a tool bar button to the action it stands for: it follows the action's state and
// a click runs it, so a command still to come is visibly disabled, never a dead button.
static void BindToolButton(QToolButton* AButton, QAction* AAction)
{
    if (!AButton || !AAction)
        return;
    AButton->setEnabled(AAction->isEnabled());
    QObject::connect(AAction, &QAction::changed, AButton, [AButton, AAction] { AButton->setEnabled(AAction->isEnabled()); });
    QObject::connect(AButton, &QToolButton::clicked, AAction, [AAction] {
        if (AAction->isEnabled())
            AAction->trigger();
    });
}

void TFrm_Main::WirePanels()
{
    const auto button = [this](const char* AName) { return Rect_Toolbar->findChild<QToolButton*>(QString::fromLatin1(AName)); };
    const std::pair<const char*, const char*> bound[] = {
        {"Btn_Save", "Act_ProjectSave"}, {"Btn_Undo", "Act_Undo"},     {"Btn_Redo", "Act_Redo"},
        {"Btn_Group", "Act_Group"},      {"Btn_Run", "Act_Preview"},   {"Btn_ShowFlowChart", "Act_ShowFlowChart"}, {"Btn_QRCode", "Act_Run"},   {"Btn_SyncProject", "Act_CloudProjectSync"},
        {"Btn_SyncMenu", "Act_CloudProjectSync"}, {"Btn_formatPainter", "Act_FormatPainter"},
        {"Btn_AutoFit", "Act_AutoFit"}};
    for (const auto& [name, action] : bound)
        BindToolButton(button(name), Action(QString::fromLatin1(action)));
    // The flow chart is for phone and tablet projects: its button shows only there.
    if (QToolButton* flow = button("Btn_ShowFlowChart"))
        if (QAction* a = Action(QStringLiteral("Act_ShowFlowChart"))) {
            flow->setVisible(a->isVisible());
            connect(a, &QAction::changed, flow, [flow, a] { flow->setVisible(a->isVisible()); });
        }
    // Ungroup is the group command's other face: it acts by the command's tag.
    BindToolButton(button("Btn_UnGroup"), Action(QStringLiteral("Act_Group")));
    // A double click on a column splitter folds its panel away or back; a drag keeps the width.
    for (int i = 1; i <= 2; ++i)
        Splitter_Main->handle(i)->installEventFilter(this);
    connect(Splitter_Main, &QSplitter::splitterMoved, this, [this] {
        if (Rect_LeftPanel->isVisible())
            GetAppOption()->LeftPanelExpandWidth = qRound(double(Rect_LeftPanel->width()));
        FComCatalog->LayoutBasicList(Rect_LeftPanel->width());
        if (FPageWorker)
            FPageWorker->ReAlignScroll();
    });
    connect(KVSplitter_Project, &QSplitter::splitterMoved, this,
            [this] { GetAppOption()->GetMainView()->ProjectSpliterPosition = qRound(double(Lay_Libs->height())); });
    Lay_WorkArea->installEventFilter(this);
}

bool TFrm_Main::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    if (AWatched == Lay_WorkArea && AEvent->type() == QEvent::Resize) {
        CenterToolbarGroup();
    } else if (FStartPage && AWatched == FStartPage->parentWidget() && AEvent->type() == QEvent::Resize) {
        FStartPage->setGeometry(FStartPage->parentWidget()->rect());
    } else if (AEvent->type() == QEvent::MouseButtonDblClick && Splitter_Main
               && (AWatched == Splitter_Main->handle(1) || AWatched == Splitter_Main->handle(2))) {
        if (AWatched == Splitter_Main->handle(1))
            SetLeftPanelHidden(Rect_LeftPanel->isVisible());
        else
            SetRightPanelHidden(Pnl_Right->isVisible());
        if (FPageWorker)
            FPageWorker->ReAlignScroll();
        return true;
    }
    return TWireForm::eventFilter(AWatched, AEvent);
}

void TFrm_Main::SetMainHints()
{
    const auto button = [this](const char* AName) { return Rect_Toolbar->findChild<QToolButton*>(QString::fromLatin1(AName)); };
    const struct {
        const char* Button;
        TWireMessageID Hint;
        const char* Action;
    } rows[] = {
        {"Btn_Run", msgPreview, "Act_Preview"},
        {"Btn_ShowFlowChart", msgFlowChartShow, "Act_ShowFlowChart"},
        {"Btn_QRCode", msgMobilePreview, "Act_Run"},
        {"Btn_Save", msgSave, "Act_ProjectSave"},
        {"Btn_Undo", msgUndo, "Act_Undo"},
        {"Btn_Redo", msgRedo, "Act_Redo"},
        {"Btn_Group", msgCombineGroup, "Act_Group"},
        {"Btn_UnGroup", msgUnGroup, "Act_Group"},
        {"Btn_formatPainter", msgFormatPainter, "Act_FormatPainter"},
        {"Btn_AutoFit", msgAutoFitTips, "Act_AutoFit"},
        {"Btn_SyncProject", msgCloudProjectSync, "Act_CloudProjectSync"},
        {"Btn_SyncMenu", msgCloudProjectSync, "Act_CloudProjectSync"},
    };
    for (const auto& row : rows) {
        QToolButton* b = button(row.Button);
        QAction* action = Action(QString::fromLatin1(row.Action));
        if (!b)
            continue;
        QString hint = MessageTexts[row.Hint] + ShortcutSuffix(action);
        // A command that comes later says so rather than doing nothing.
        if (action && !action->isEnabled() && !action->toolTip().isEmpty() && action->toolTip() != action->text())
            hint += QStringLiteral("\n") + action->toolTip();
        b->setToolTip(hint);
    }
    Btn_ShowComLinksFlag->setToolTip(MessageTexts[msgMainToggleShowLinkFlag]);
    UpdateLayoutButton();
}

void TFrm_Main::CenterToolbarGroup()
{
    if (!Lay_Toolbar_center || !Lay_WorkArea)
        return;
    int width = 0;
    for (QWidget* child : Lay_Toolbar_center->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (child->isVisibleTo(Lay_Toolbar_center))
            width += child->sizeHint().width() + Lay_Toolbar_center->layout()->spacing();
    width = qMax(0, width - Lay_Toolbar_center->layout()->spacing());
    const int left = Lay_WorkArea->mapTo(this, QPoint(0, 0)).x() - Rect_Toolbar->mapTo(this, QPoint(0, 0)).x();
    const int x = qRound((Lay_WorkArea->width() - width) / 2.0) + left;
    Lay_Toolbar_center->setGeometry(x, 0, width, Rect_Toolbar->height());
    Lay_Toolbar_center->raise();
}

// ---- libraries ----------------------------------------------------------------------------

void TFrm_Main::BuildLibraries(QWidget* AParent)
{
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
    FComCatalog->OnInsertType = [this](const QString& AType) { InsertComponentAt(AType, true); };
    FComCatalog->PageDocument = [this]() -> const TWirePageDocument* {
        return FPageWorker ? FPageWorker->GetPageDocument() : nullptr;
    };
    FComCatalog->OnListPressed = [this] {
        if (FPageWorker)
            FPageWorker->ShowTopLayer();
    };
    FComCatalog->OnListReleased = [this] {
        if (FPageWorker && !IsDragDrop())
            FPageWorker->HideTopLayer();
    };
    FComCatalog->OnDrawerOpened = [this] { Lay_Libs->setMinimumHeight(FLibsButtonBar->height() + FComCatalog->MinimumLibsHeight()); };
    Pnl_Icons = new QWidget(Pnl_ResourceMain);
    Pnl_Icons->setObjectName(QStringLiteral("Pnl_Icons"));
    GetIconManager()->CreateLibPanel(Pnl_Icons);
    // A search result chosen in the icon panel goes onto the page as an icon.
    // With components selected that all show icons, they take the icon instead.
    GetIconManager()->Event().OnSearchEvent = [this](TWireBaseIconAsset* AAsset) {
        const QList<TWireComponent*> sel =
            FPageWorker && FPageWorker->ActiveGroup() ? FPageWorker->ActiveGroup()->SelItems() : QList<TWireComponent*>();
        if (!sel.isEmpty()
            && std::all_of(sel.begin(), sel.end(), [](TWireComponent* c) { return dynamic_cast<IComIconAsset*>(c); }))
            FPageWorker->SetComsIconAsset(AAsset, sel);
        else
            InsertIconAsset(AAsset);
    };
    GetIconManager()->Event().OnEndDragEvent = [this](QObject*, TWireBaseIconAsset*) {
        if (FPageWorker && !IsDragDrop())
            FPageWorker->HideTopLayer();
    };
    // The user library panel is made in it once the user's libraries load.
    Pnl_MyLibs = new QWidget(Pnl_ResourceMain);
    Pnl_MyLibs->setObjectName(QStringLiteral("Pnl_MyLibs"));
    new QVBoxLayout(Pnl_MyLibs);
    Pnl_MyLibs->layout()->setContentsMargins(0, 0, 0, 0);
    // The master list of each open project builds itself in Pnl_Master.
    Pnl_Master = new QWidget(Pnl_ResourceMain);
    Pnl_Master->setObjectName(QStringLiteral("Pnl_Master"));
    new QVBoxLayout(Pnl_Master);
    Pnl_Master->layout()->setContentsMargins(0, 0, 0, 0);
    for (QWidget* panel : {Pnl_Coms, Pnl_Icons, Pnl_MyLibs, Pnl_Master})
        resources->addWidget(panel, 1);

    FLibsButtonBar->FOnLibTypeChanged = [this](TLibType AType) { SwitchLibrary(AType); };
    FLibsButtonBar->FOnLibsExpandStateChageProc = [this](TLibsExpandState AState) { SetLibsExpandState(AState); };
}

void TFrm_Main::SetLibsExpandState(TLibsExpandState AState)
{
    // Maximised, the libraries take the page tree's room; minimised, only their tabs stay.
    GetAppOption()->GetMainView()->LibsPanelExpandState = AState;
    if (FLibsButtonBar->LibsExpandState() != AState)
        FLibsButtonBar->SetLibsExpandState(AState);
    if (Frame_ProjectPanel && Frame_ProjectPanel->LibsExpandState() != AState)
        Frame_ProjectPanel->SetLibsExpandState(AState);
    Lay_Project_Container->setVisible(AState != TLibsExpandState::esMax);
    Pnl_ResourceMain->setVisible(AState != TLibsExpandState::esMin);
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
        if (room > 0 && position > 0)
            KVSplitter_Project->setSizes({qMin(position, room), qMax(1, room - position)});
    }
}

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
    if (FIsRuningSwitchLeftPanel)
        return;
    FIsRuningSwitchLeftPanel = true;
    FLibsButtonBar->SetLibType(AType);
    for (TLibType t : {TLibType::LtCom, TLibType::LtIcon, TLibType::LtMaster, TLibType::LtUserLibs})
        LibraryPanel(t)->setVisible(t == AType);
    FCurrentLibType = AType;
    FIsRuningSwitchLeftPanel = false;
}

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
    FComCatalog->FillCatalogLists(TWireComModelManager::Instance().Models());
    FComCatalog->LayoutBasicList(Rect_LeftPanel->width());
    Lay_Libs->setMinimumHeight(FLibsButtonBar->height() + FComCatalog->MinimumLibsHeight());
}

// ---- side panels --------------------------------------------------------------------------

void TFrm_Main::ApplyPanelVisibility()
{
    TAppOption* options = GetAppOption();
    SetLeftPanelHidden(!options->IsLeftPanelVisible);
    SetRightPanelHidden(!options->IsRightPanelVisible);
}

void TFrm_Main::SetLeftPanelHidden(bool AHidden)
{
    TAppOption* options = GetAppOption();
    options->IsLeftPanelVisible = !AHidden;
    if (AHidden) {
        if (Rect_LeftPanel->isVisible())
            options->LeftPanelExpandWidth = int(Rect_LeftPanel->width());
        Rect_LeftPanel->setVisible(false);
    } else {
        const int width = qMax(kMinLeftPanelWidth, options->LeftPanelExpandWidth);
        Rect_LeftPanel->setVisible(true);
        QList<int> sizes = Splitter_Main->sizes();
        const int delta = width - sizes[0];
        sizes[0] = width;
        sizes[1] = qMax(1, sizes[1] - delta);
        Splitter_Main->setSizes(sizes);
        FComCatalog->LayoutBasicList(width);
    }
    UpdateLayoutButton();
}

void TFrm_Main::SetRightPanelHidden(bool AHidden)
{
    GetAppOption()->IsRightPanelVisible = !AHidden;
    Pnl_Right->setVisible(!AHidden);
    UpdateLayoutButton();
}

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

void TFrm_Main::UpdateLayoutButton()
{
    const TAppOption* options = GetAppOption();
    const bool anyShown = options->IsLeftPanelVisible || options->IsRightPanelVisible;
    Btn_LayExpand->setProperty("tag", anyShown ? 1 : 0);
    Btn_LayExpand->setText(anyShown ? QStringLiteral("\u25A3") : QStringLiteral("\u25A1"));
    Btn_LayExpand->setToolTip(MessageTexts[anyShown ? msgMainHideSidebar : msgMainShowSidebar]);
}
