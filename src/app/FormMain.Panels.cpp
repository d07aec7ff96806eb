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
#include "editor/outline/FrameOutlineTree.h"

#include <algorithm>
#include <climits>

#include <QAction>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
constexpr int kMinLeftPanelWidth = 210;

constexpr int kToolbarGap = 8;
const char* const kFullText = "fullText";

QToolButton* NewToolButton(QWidget* AParent, const char* AName, const QString& AText)
{
    auto* button = new QToolButton(AParent);
    button->setObjectName(QString::fromLatin1(AName));
    button->setText(AText);
    // The whole label: the bar may show it cut when room runs out.
    button->setProperty(kFullText, AText);
    button->setAutoRaise(true);
    return button;
}

QToolButton* NewToolButton(QWidget* AParent, const char* AName, TWireMessageID AText)
{
    QToolButton* button = NewToolButton(AParent, AName, MessageTexts[AText]);
    button->setProperty("textId", int(AText));
    return button;
}

// The buttons of a tool bar group that show, in their order; none while the group is hidden.
QList<QToolButton*> ShownButtons(QWidget* AGroup)
{
    QList<QToolButton*> buttons;
    if (!AGroup || !AGroup->isVisibleTo(AGroup->parentWidget()))
        return buttons;
    for (int i = 0; i < AGroup->layout()->count(); ++i)
        if (auto* b = qobject_cast<QToolButton*>(AGroup->layout()->itemAt(i)->widget()))
            if (b->isVisibleTo(AGroup))
                buttons << b;
    return buttons;
}

// A group's width around buttons that take AButtons pixels together.
int GroupWidth(QWidget* AGroup, int AButtons, int ACount)
{
    const QLayout* layout = AGroup->layout();
    const QMargins m = layout->contentsMargins();
    return m.left() + m.right() + AButtons + layout->spacing() * qMax(0, ACount - 1);
}

// The widest any button may be so that all of them fit ARoom together: the narrow ones keep
// their width, the wide ones share the rest equally. INT_MAX when all fit whole.
int WidthCap(QList<int> AWidths, int ARoom)
{
    std::sort(AWidths.begin(), AWidths.end());
    int used = 0;
    for (int i = 0; i < AWidths.size(); ++i) {
        const int rest = int(AWidths.size()) - i;
        if (used + AWidths[i] * rest > ARoom)
            return qMax(0, (ARoom - used) / rest);
        used += AWidths[i];
    }
    return INT_MAX;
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
    Btn_Save = NewToolButton(Lay_Left_Toolbar, "Btn_Save", msgSave);
    left->addWidget(Btn_Save);
    for (const auto& [name, text] : {std::pair{"Btn_Undo", msgUndo}, std::pair{"Btn_Redo", msgRedo},
                                     std::pair{"Btn_Group", msgCombineGroup}, std::pair{"Btn_UnGroup", msgUnGroup},
                                     std::pair{"Btn_formatPainter", msgFormatPainter},
                                     std::pair{"Btn_AutoFit", msgAutoFitTips}})
        left->addWidget(NewToolButton(Lay_Left_Toolbar, name, text));
    // The left and centre groups are placed by CenterToolbarGroup (the centre one over the
    // work area); the bar's row holds the logo and, at its right end, the side buttons.
    ABar->addStretch(1);
    Lay_Toolbar_center = new QWidget(Rect_Toolbar);
    Lay_Toolbar_center->setObjectName(QStringLiteral("Lay_Toolbar_center"));
    auto* centre = new QHBoxLayout(Lay_Toolbar_center);
    centre->setContentsMargins(0, 4, 0, 4);
    centre->setSpacing(2);
    centre->addWidget(NewToolButton(Lay_Toolbar_center, "Btn_Run", msgPreview));
    centre->addWidget(NewToolButton(Lay_Toolbar_center, "Btn_ShowFlowChart", msgFlowChartShow));
    centre->addWidget(NewToolButton(Lay_Toolbar_center, "Btn_QRCode", msgMobilePreview));
    centre->addWidget(NewToolButton(Lay_Toolbar_center, "Btn_SyncProject", msgCloudProjectSync));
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
        {"Btn_formatPainter", "Act_FormatPainter"},
        {"Btn_AutoFit", "Act_AutoFit"}};
    for (const auto& [name, action] : bound)
        BindToolButton(button(name), Action(QString::fromLatin1(action)));
    // The flow chart is for phone and tablet projects: its button shows only there.
    if (QToolButton* flow = button("Btn_ShowFlowChart"))
        if (QAction* a = Action(QStringLiteral("Act_ShowFlowChart"))) {
            flow->setVisible(a->isVisible());
            connect(a, &QAction::changed, flow, [this, flow, a] {
                if (flow->isVisibleTo(Lay_Toolbar_center) == a->isVisible())
                    return;
                flow->setVisible(a->isVisible());
                CenterToolbarGroup();
            });
        }
    // Ungroup is the group command's other face: it acts by the command's tag.
    BindToolButton(button("Btn_UnGroup"), Action(QStringLiteral("Act_Group")));
    // A double click on a column splitter folds its panel away or back; a drag keeps the width.
    for (int i = 1; i <= 2; ++i)
        Splitter_Main->handle(i)->installEventFilter(this);
    connect(Splitter_Main, &QSplitter::splitterMoved, this, [this] {
        if (Rect_LeftPanel->isVisible())
            GetAppOption()->LeftPanelExpandWidth = qRound(double(Rect_LeftPanel->width()));
        if (Pnl_Right->isVisible())
            GetAppOption()->RightPanelExpandWidth = qRound(double(Pnl_Right->width()));
        FComCatalog->LayoutBasicList(Rect_LeftPanel->width());
        if (FPageWorker)
            FPageWorker->ReAlignScroll();
    });
    connect(KVSplitter_Project, &QSplitter::splitterMoved, this,
            [this] { GetAppOption()->GetMainView()->ProjectSpliterPosition = qRound(double(Lay_Libs->height())); });
    // A dragged outline keeps its share of the column; the default floor no longer applies.
    connect(Splitter_OutlineTree, &QSplitter::splitterMoved, this, [this] {
        const int outline = Splitter_OutlineTree->sizes().value(1);
        const int column = Pnl_Right->height();
        if (outline > 0 && column > 0) {
            TMainLayoutData* view = GetAppOption()->GetMainView();
            view->OutlinePanelHeightRadio = float(outline) / float(column);
            view->OutlinePanelUseDefaultHeight = false;
        }
    });
    Pnl_Right->installEventFilter(this);
    Lay_WorkArea->installEventFilter(this);
    Rect_Toolbar->installEventFilter(this);
}

int TFrm_Main::StartRightPanelWidth() const
{
    return qBound(Pnl_Right->minimumWidth(), GetAppOption()->RightPanelExpandWidth, Pnl_Right->maximumWidth());
}

void TFrm_Main::ApplyOutlineHeight()
{
    // Only the usual share follows the column; maximised, the outline is all there is.
    if (!FOutline || FOutline->ExpandState() != TLibsExpandState::esNormal)
        return;
    TMainLayoutData* view = GetAppOption()->GetMainView();
    if (view->OutlinePanelHeightRadio <= 0) {
        view->OutlinePanelUseDefaultHeight = true;
        view->OutlinePanelHeightRadio = 0.3f;
    }
    const int column = Pnl_Right->height();
    const int room = column - Splitter_OutlineTree->handleWidth();
    if (room <= 0)
        return;
    int outline = qRound(column * double(view->OutlinePanelHeightRadio));
    if (view->OutlinePanelUseDefaultHeight)
        outline = qMax(outline, 200);
    // The properties keep their title and a row or two whatever the share says.
    QWidget* properties = Splitter_OutlineTree->widget(0);
    const int propertiesMin = properties ? properties->minimumSizeHint().height() : 0;
    outline = qBound(0, outline, qMax(0, room - propertiesMin));
    Splitter_OutlineTree->setSizes({room - outline, outline});
}

bool TFrm_Main::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    if ((AWatched == Lay_WorkArea || AWatched == Rect_Toolbar) && AEvent->type() == QEvent::Resize) {
        CenterToolbarGroup();
    } else if (AWatched == Pnl_Right && AEvent->type() == QEvent::Resize) {
        ApplyOutlineHeight();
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
        {"Btn_SyncMenu", msgCloudRelease, "Act_CloudProjectShare"},
    };
    // The buttons' own labels in the current language.
    for (QToolButton* b : Rect_Toolbar->findChildren<QToolButton*>()) {
        const QVariant id = b->property("textId");
        if (id.isValid()) {
            b->setProperty(kFullText, MessageTexts[id.toInt()]);
            b->setText(MessageTexts[id.toInt()]);
        }
    }
    for (const auto& row : rows) {
        QToolButton* b = button(row.Button);
        QAction* action = Action(QString::fromLatin1(row.Action));
        if (!b)
            continue;
        b->setToolTip(MessageTexts[row.Hint] + ShortcutSuffix(action));
    }
    Btn_ShowComLinksFlag->setToolTip(MessageTexts[msgMainToggleShowLinkFlag]);
    UpdateLayoutButton();
    CenterToolbarGroup();
}

void TFrm_Main::CenterToolbarGroup()
{
    if (!Lay_Toolbar_center || !Lay_Left_Toolbar || !Lay_WorkArea || FLayingOutToolbar)
        return;
    FLayingOutToolbar = true;
    Rect_Toolbar->layout()->activate();
    const QList<QToolButton*> left = ShownButtons(Lay_Left_Toolbar);
    const QList<QToolButton*> centre = ShownButtons(Lay_Toolbar_center);
    // The row between the logo and the first button at the bar's right end.
    const int start = Btn_Wirefold->geometry().right() + 1 + kToolbarGap;
    int end = Rect_Toolbar->contentsRect().right() + 1;
    for (QWidget* w : {static_cast<QWidget*>(Btn_LayExpand), Lay_User})
        if (w && w->isVisibleTo(Rect_Toolbar))
            end = qMin(end, w->geometry().left());
    end -= kToolbarGap;

    // Whole labels first; when the buttons do not fit whole, the widest give up room alike,
    // their labels cut with an ellipsis (the hint keeps the whole text), never overlapping.
    QList<QToolButton*> all = left + centre;
    QList<int> whole, overhead, floor;
    int floors = 0;
    for (QToolButton* b : all) {
        const QString text = b->property(kFullText).toString();
        b->setText(text);
        const int textWidth = b->fontMetrics().horizontalAdvance(text);
        whole << b->sizeHint().width();
        overhead << whole.last() - textWidth;
        floor << qMin(whole.last(), overhead.last() + b->fontMetrics().horizontalAdvance(text.left(1) + QChar(0x2026)));
        floors += floor.last();
    }
    const int fixed = GroupWidth(Lay_Left_Toolbar, 0, int(left.size())) + GroupWidth(Lay_Toolbar_center, 0, int(centre.size()))
                      + (left.isEmpty() || centre.isEmpty() ? 0 : kToolbarGap);
    const int cap = WidthCap(whole, end - start - fixed);
    int sums[2] = {0, 0};
    for (int i = 0; i < all.size(); ++i) {
        QToolButton* b = all[i];
        int width = whole[i];
        if (whole[i] > cap) {
            width = qMax(floor[i], cap);
            b->setText(b->fontMetrics().elidedText(b->text(), Qt::ElideRight, qMax(0, width - overhead[i])));
            width = b->sizeHint().width();
        }
        sums[i < left.size() ? 0 : 1] += width;
    }
    // The window never gets narrower than the labels cut to their first letter need.
    Rect_Toolbar->setMinimumWidth(Rect_Toolbar->width() - (end - start) + fixed + floors);

    const int height = Rect_Toolbar->height();
    const int leftWidth = left.isEmpty() ? 0 : GroupWidth(Lay_Left_Toolbar, sums[0], int(left.size()));
    Lay_Left_Toolbar->setGeometry(start, 0, leftWidth, height);
    if (!centre.isEmpty()) {
        // Centred over the work area as far as the neighbours leave room.
        const int width = GroupWidth(Lay_Toolbar_center, sums[1], int(centre.size()));
        const int workLeft = Lay_WorkArea->mapTo(this, QPoint(0, 0)).x() - Rect_Toolbar->mapTo(this, QPoint(0, 0)).x();
        const int lowest = start + (leftWidth > 0 ? leftWidth + kToolbarGap : 0);
        const int x = qMax(lowest, qMin(qRound((Lay_WorkArea->width() - width) / 2.0) + workLeft, end - width));
        Lay_Toolbar_center->setGeometry(x, 0, width, height);
    }
    Lay_Toolbar_center->raise();
    FLayingOutToolbar = false;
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
    // The icon panel, and the libraries it lists, are made when its tab is first chosen.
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
    if (AType == TLibType::LtIcon && (!GetIconManager()->Panel() || GetIconManager()->Panel()->parentWidget() != Pnl_Icons))
        GetIconManager()->CreateLibPanel(Pnl_Icons);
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
    // Both columns at the widths the user left them, the work area the rest.
    RestoreColumns({qMax(kMinLeftPanelWidth, options->LeftPanelExpandWidth), 0, StartRightPanelWidth()});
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
    // As the left panel: hidden, it keeps its width in the options; shown, it takes it back.
    TAppOption* options = GetAppOption();
    options->IsRightPanelVisible = !AHidden;
    if (AHidden) {
        if (Pnl_Right->isVisible())
            options->RightPanelExpandWidth = Pnl_Right->width();
        Pnl_Right->setVisible(false);
    } else {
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
