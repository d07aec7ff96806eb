/*
 * Runs the page tree's title bar, its search box and the page status pop-up, while the tree itself
 * is reached through the project manager. Buttons fetch the tree at the time of the click, and
 * RunAction asks it for permission before acting. After a project is created,
 * AfterCreateProjectAction must bring the toggles in line with it and attach to the tree's
 * signals; from then on selection and row changes call SetButtonEnabledState. FUpdating marks
 * changes made by code, so that the toggles for page numbers and the trash show a state without
 * acting on it. Optional callbacks carry requests out of the panel.
 */
#include "PCommon/PageTree/FrameProjectPanel.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QWidgetAction>

#include "Libs/KvComs/KvSearchEdit.h"
#include "Libs/KvComs/UPromptWindows.h"
#include "PCommon/Language/UMessageID.h"
#include "PCommon/PageTree/UThumbTileList.h"
#include "PCommon/PageTree/UWireProjectTree.h"

// ---- the panel ------------------------------------------------------------------------------

namespace {
struct TStatusSwatch {
    const char* Name;
    TWirePageStatus Status;
    QRgb Colour;
};
// In the order the pop-up shows them.
const TStatusSwatch kSwatches[] = {
    {"Rect_PageStatusGray", TWirePageStatus::psGray, 0xFF9E9E9E},
    {"Rect_PageStatusBlue", TWirePageStatus::psBlue, 0xFF2F80ED},
    {"Rect_PageStatusGreen", TWirePageStatus::psGreen, 0xFF27AE60},
    {"Rect_PageStatusRed", TWirePageStatus::psRed, 0xFFEB5757},
    {"Rect_PageStatusWhite", TWirePageStatus::psWhite, 0xFFFFFFFF},
    {"Rect_PageStatusYellow", TWirePageStatus::psYellow, 0xFFF2C94C},
};
constexpr QRgb kBarFill = 0xFFD9D9D9;
// The narrowest a title bar button gets in the narrowest column.
constexpr int kNarrowButtonWidth = 16;
} // namespace

// No project is needed here: the manager comes as a function to be asked later, and the closing
// calls set the hints and enable whatever the present state allows.
TFrame_ProjectPanel::TFrame_ProjectPanel(QWidget* AParent, std::function<TProjectManager*()> AProjectManager)
    : QFrame(AParent), FManagerOf(std::move(AProjectManager)), FAdapter(std::make_shared<TTitleSearchAdapter>())
{
    setObjectName(QStringLiteral("Frame_ProjectPanel"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    Lay_Project_Title = new QWidget(this);
    Lay_Project_Title->setObjectName(QStringLiteral("Lay_Project_Title"));
    Lay_Project_Title->setAutoFillBackground(true);
    QPalette pal = Lay_Project_Title->palette();
    pal.setColor(QPalette::Window, QColor::fromRgba(kBarFill));
    Lay_Project_Title->setPalette(pal);
    auto* title = new QHBoxLayout(Lay_Project_Title);
    title->setContentsMargins(2, 1, 2, 1);
    title->setSpacing(0);
    KvPanel1 = new QWidget(Lay_Project_Title);
    KvPanel1->setObjectName(QStringLiteral("KvPanel1"));
    auto* buttons = new QHBoxLayout(KvPanel1);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(0);
    title->addWidget(KvPanel1, 1);
    Btn_NewPage = AddButton("Btn_NewPage", QStringLiteral("+"), false);
    BtnNewFolder = AddButton("BtnNewFolder", QStringLiteral("\u2750"), false);
    Btn_ProjectMoveDown = AddButton("Btn_ProjectMoveDown", QStringLiteral("\u2193"), false);
    Btn_ProjectMoveUp = AddButton("Btn_ProjectMoveUp", QStringLiteral("\u2191"), false);
    Btn_MindMap = AddButton("Btn_MindMap", QStringLiteral("\u2042"), false);
    Btn_Search = AddButton("Btn_Search", QStringLiteral("\u2315"), true);
    Btn_ChangePageStatus = AddButton("Btn_ChangePageStatus", QStringLiteral("\u25CF"), true);
    Btn_Contributors = AddButton("Btn_Contributors", QStringLiteral("\u263A"), false);
    Btn_PageTemplate = AddButton("Btn_PageTemplate", QStringLiteral("\u25A4"), false);
    Btn_Contributors->hide();
    Btn_ShowIndexTitle = AddButton("Btn_ShowIndexTitle", QStringLiteral("#"), true);
    Btn_HideNode = AddButton("Btn_HideNode", QStringLiteral("\u25CC"), true);
    Btn_ShowPageTrash = AddButton("Btn_ShowPageTrash", QStringLiteral("\u267B"), true);
    buttons->addStretch(1);
    Rect_Layout = new QToolButton(Lay_Project_Title);
    Rect_Layout->setObjectName(QStringLiteral("Rect_Layout"));
    Rect_Layout->setAutoRaise(true);
    title->addWidget(Rect_Layout);
    layout->addWidget(Lay_Project_Title);

    Edt_Search = new TKvSearchEdit(this);
    Edt_Search->setObjectName(QStringLiteral("Edt_Search"));
    Edt_Search->SetAdapter(FAdapter);
    Edt_Search->hide();
    Edt_Search->installEventFilter(this);
    layout->addWidget(Edt_Search);
    Lay_Tree = new QWidget(this);
    Lay_Tree->setObjectName(QStringLiteral("Lay_Tree"));
    auto* tree = new QVBoxLayout(Lay_Tree);
    tree->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Lay_Tree, 1);

    Popup_ChangePageStatus = new QMenu(this);
    Popup_ChangePageStatus->setObjectName(QStringLiteral("Popup_ChangePageStatus"));
    auto* swatches = new QWidget(Popup_ChangePageStatus);
    swatches->setObjectName(QStringLiteral("Rectangle1"));
    auto* row = new QHBoxLayout(swatches);
    row->setContentsMargins(6, 6, 6, 6);
    row->setSpacing(6);
    for (const TStatusSwatch& s : kSwatches) {
        auto* swatch = new QToolButton(swatches);
        swatch->setObjectName(QString::fromLatin1(s.Name));
        swatch->setFixedSize(20, 20);
        // name() drops the alpha: 0xFF27AE60 becomes #27ae60.
        swatch->setStyleSheet(QStringLiteral("QToolButton { background: %1; border: 1px solid #999999; border-radius: 3px; }")
                                  .arg(QColor::fromRgba(s.Colour).name()));
        const TWirePageStatus status = s.Status;
        connect(swatch, &QToolButton::clicked, this, [this, status] {
            if (HasProject())
                RunAction(TProjectAction::paChangePageStatus, int(status));
            // A widget inside a QWidgetAction does not close its menu when clicked, so this is
            // done by hand.
            Popup_ChangePageStatus->close();
        });
        row->addWidget(swatch);
    }
    auto* holder = new QWidgetAction(Popup_ChangePageStatus);
    holder->setDefaultWidget(swatches);
    Popup_ChangePageStatus->addAction(holder);
    connect(Popup_ChangePageStatus, &QMenu::aboutToHide, this, [this] { Btn_ChangePageStatus->setChecked(false); });

    connect(Btn_NewPage, &QToolButton::clicked, this, [this] { RunAction(TProjectAction::paNewPage); });
    connect(BtnNewFolder, &QToolButton::clicked, this, [this] { RunAction(TProjectAction::paNewModule); });
    connect(Btn_ProjectMoveUp, &QToolButton::clicked, this, [this] { RunAction(TProjectAction::paMovePrivious); });
    connect(Btn_ProjectMoveDown, &QToolButton::clicked, this, [this] { RunAction(TProjectAction::paMoveNext); });
    connect(Btn_MindMap, &QToolButton::clicked, this, [this] {
        if (FOnMindMapClick)
            FOnMindMapClick();
    });
    // toggled also fires when AfterCreateProjectAction restores a saved choice that differs from
    // the button; the option is then written back with the value it had.
    connect(Btn_Search, &QToolButton::toggled, this, [this](bool AChecked) {
        Edt_Search->setVisible(AChecked);
        if (AChecked)
            Edt_Search->setFocus();
        GetAppOption()->GetProject()->IsShowPageQuickSearch = AChecked;
    });
    connect(Btn_ChangePageStatus, &QToolButton::clicked, this, [this] {
        // The click may have just unchecked the button; it stays down while the menu is open, and
        // aboutToHide releases it.
        Btn_ChangePageStatus->setChecked(true);
        Popup_ChangePageStatus->popup(Btn_ChangePageStatus->mapToGlobal(QPoint(0, Btn_ChangePageStatus->height())));
    });
    connect(Btn_PageTemplate, &QToolButton::clicked, this, [this] {
        if (HasProject() && FOnPageTemplateClick)
            FOnPageTemplateClick();
    });
    connect(Btn_Contributors, &QToolButton::clicked, this, [this] { ShowContributors(); });
    connect(Btn_ShowIndexTitle, &QToolButton::toggled, this, [this](bool AChecked) {
        // The hint is changed even while FUpdating is set, because it must follow the mark in
        // either case.
        SetHint(Btn_ShowIndexTitle, MessageTexts[AChecked ? msgProjectPageHideNumber : msgProjectPageShowNumber]);
        TWireAbstractDocument* doc = Manager() ? Manager()->GetDocument() : nullptr;
        if (FUpdating || !doc)
            return;
        TWireProjectParams& params = doc->ProjectParam()->Params;
        // A mark equal to the stored setting leaves the document unmodified; the tree is refreshed
        // either way.
        if (params.FIsShowIndexTitle != AChecked) {
            params.FIsShowIndexTitle = AChecked;
            doc->SetIsModified(true);
        }
        if (IProjectDisplay* tree = Tree())
            tree->UpdatePageIndexTile();
    });
    // Hint and action are split: toggled follows changes by code too, while clicked comes only
    // from a click, so displaying a page's state does not hide or show the page.
    connect(Btn_HideNode, &QToolButton::toggled, this, [this](bool AChecked) {
        SetHint(Btn_HideNode, MessageTexts[AChecked ? msgProjectPageClickToShow : msgProjectPageClickToHide]);
    });
    connect(Btn_HideNode, &QToolButton::clicked, this, [this](bool AChecked) {
        // Checked means hidden from the demo. The tree's "can" of this action tells whether
        // the page is shown, not whether it may change: the tree checks that itself.
        if (IProjectDisplay* tree = Tree())
            tree->ExecuteAction(TProjectAction::paShowNode, !AChecked);
    });
    connect(Btn_ShowPageTrash, &QToolButton::toggled, this, [this](bool AChecked) {
        SetHint(Btn_ShowPageTrash, MessageTexts[AChecked ? msgProjectHidePageTrash : msgProjectShowPageTrash]);
        if (FUpdating)
            return;
        if (ITrashDisplay* trash = Manager() ? Manager()->TrashDisplay() : nullptr) {
            if (AChecked)
                trash->DisplayTrash();
            else
                trash->HideTrash();
        }
    });
    connect(Rect_Layout, &QToolButton::clicked, this, [this] {
        SetLibsExpandState(FLibsExpandState == TLibsExpandState::esMin ? TLibsExpandState::esNormal
                                                                       : TLibsExpandState::esMin);
    });
    connect(Edt_Search, &TKvSearchEdit::ResultChosen, this, [this](ISearchDataPtr AData) {
        if (AData && Tree())
            Tree()->OpenPage(AData->GetKey());
    });
    UpdateTexts();
    SetButtonEnabledState();
}

// The search box is destroyed after this class's members, so it lets go of the adapter here.
TFrame_ProjectPanel::~TFrame_ProjectPanel() { Edt_Search->SetAdapter(nullptr); }

// Buttons appear from left to right in the order of the calls; KvPanel1 and its layout must exist
// by then.
QToolButton* TFrame_ProjectPanel::AddButton(const char* AName, const QString& AGlyph, bool ACheckable)
{
    auto* button = new QToolButton(KvPanel1);
    button->setObjectName(QString::fromLatin1(AName));
    button->setText(AGlyph);
    button->setAutoRaise(true);
    button->setCheckable(ACheckable);
    // 24 px square where the column has room; a narrow column narrows the buttons alike
    // rather than laying them over each other.
    button->setFixedHeight(24);
    // Eleven buttons show at a time, since Btn_MindMap and Btn_Contributors take turns: with no
    // spacing they need at least 11 * 16 = 176 px and take at most 11 * 24 = 264 px.
    button->setMinimumWidth(kNarrowButtonWidth);
    button->setMaximumWidth(24);
    button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    KvPanel1->layout()->addWidget(button);
    return button;
}

// findChild searches all levels, so the swatches in the pop-up and Rect_Layout can be had by name
// too; an unknown name gives null.
QToolButton* TFrame_ProjectPanel::Button(const QString& AName) const { return findChild<QToolButton*>(AName); }

// Keeps the tooltip and the tagString property the same; set hints through here so that they do
// not drift apart.
void TFrame_ProjectPanel::SetHint(QToolButton* AButton, const QString& AText)
{
    AButton->setToolTip(AText);
    AButton->setProperty("tagString", AText);
}

// Hints that depend on a state are chosen from the state now in force, so this can be called at
// any time after the buttons are made.
void TFrame_ProjectPanel::UpdateTexts()
{
    Edt_Search->SetPromptText(MessageTexts[msgSearch]);
    SetHint(Btn_NewPage, MessageTexts[msgProjectNewPage] + QStringLiteral("(Ctrl+Enter)"));
    SetHint(BtnNewFolder, MessageTexts[msgProjectNewModule] + QStringLiteral("(Shift+Ctrl+Enter)"));
    SetHint(Btn_ChangePageStatus, MessageTexts[msgProjectPageTag]);
    SetHint(Btn_Search, MessageTexts[msgSearch]);
    SetHint(Btn_Contributors, MessageTexts[msgEnterpriseProjectContributors]);
    SetHint(Btn_PageTemplate, MessageTexts[msgTemplateNewPage]);
    SetHint(Btn_HideNode, MessageTexts[Btn_HideNode->isChecked() ? msgProjectPageClickToShow : msgProjectPageClickToHide]);
    SetHint(Btn_MindMap, MessageTexts[msgMindMapEntrance]);
    SetHint(Btn_ProjectMoveUp, MessageTexts[msgProjectMoveUp]);
    SetHint(Btn_ProjectMoveDown, MessageTexts[msgProjectMoveDown]);
    SetHint(Rect_Layout, MessageTexts[FLibsExpandState == TLibsExpandState::esMin ? msgRestore : msgMaximize]);
    Rect_Layout->setText(FLibsExpandState == TLibsExpandState::esMin ? QStringLiteral("\u25A1") : QStringLiteral("\u25AC"));
    SetHint(Btn_ShowIndexTitle,
            MessageTexts[Btn_ShowIndexTitle->isChecked() ? msgProjectPageHideNumber : msgProjectPageShowNumber]);
    SetHint(Btn_ShowPageTrash,
            MessageTexts[Btn_ShowPageTrash->isChecked() ? msgProjectHidePageTrash : msgProjectShowPageTrash]);
}

// Gives null for a missing manager, document or display, so callers need only one test. The result
// is asked for each time and not kept, as it depends on the open project.
IProjectDisplay* TFrame_ProjectPanel::Tree() const
{
    return Manager() && Manager()->GetDocument() ? Manager()->Display() : nullptr;
}

bool TFrame_ProjectPanel::HasProject() const { return Tree() != nullptr; }

// The permission is checked at the moment of the action, not taken from the button's enabled
// state, so a swatch clicked when the tree refuses the action does nothing.
void TFrame_ProjectPanel::RunAction(TProjectAction AAction, const QVariant& AArgument)
{
    IProjectDisplay* tree = Tree();
    if (tree && tree->CanExecuteAction(AAction))
        tree->ExecuteAction(AAction, AArgument);
}

// Call it once the project's document and tree are in place. It may run again for the next
// project: the toggles are set anew and the connections are not doubled.
void TFrame_ProjectPanel::AfterCreateProjectAction()
{
    FUpdating = true;
    Btn_Search->setChecked(GetAppOption()->GetProject()->IsShowPageQuickSearch);
    IProjectDisplay* tree = Tree();
    // This action's "can" means that the page is shown, so a no puts the mark on. Without a tree
    // the mark is off.
    Btn_HideNode->setChecked(tree && !tree->CanExecuteAction(TProjectAction::paShowNode));
    TWireAbstractDocument* doc = Manager() ? Manager()->GetDocument() : nullptr;
    Btn_ShowIndexTitle->setChecked(doc && doc->ProjectParam()->Params.FIsShowIndexTitle);
    // When the trash is closed from its own side the callback unchecks the button, and toggled
    // then calls HideTrash. If a click on the button closed it, the button is already unchecked
    // and setChecked emits nothing, so the two do not call each other for ever.
    if (ITrashDisplay* trash = Manager() ? Manager()->TrashDisplay() : nullptr)
        trash->RegisterCloseCallback([this] {
            Btn_ShowPageTrash->setChecked(false);
        });
    Btn_ShowPageTrash->setChecked(false);
    // The mind map works on personal projects only; contributors belong to team projects.
    const bool team = Manager() && Manager()->GetIsTeamProject();
    Btn_MindMap->setVisible(!team);
    Btn_Contributors->setVisible(team);
    // The buttons follow the tree's chosen row and its rows' order.
    if (auto* view = dynamic_cast<QTreeWidget*>(tree)) {
        // UniqueConnection matters when the same view comes again: each signal would otherwise run
        // the slot twice. It works with a member function, not with a lambda.
        connect(view, &QTreeWidget::itemSelectionChanged, this, &TFrame_ProjectPanel::SetButtonEnabledState,
                Qt::UniqueConnection);
        connect(view->model(), &QAbstractItemModel::rowsInserted, this, &TFrame_ProjectPanel::SetButtonEnabledState,
                Qt::UniqueConnection);
        connect(view->model(), &QAbstractItemModel::rowsRemoved, this, &TFrame_ProjectPanel::SetButtonEnabledState,
                Qt::UniqueConnection);
        connect(view->model(), &QAbstractItemModel::layoutChanged, this, &TFrame_ProjectPanel::SetButtonEnabledState,
                Qt::UniqueConnection);
    }
    FUpdating = false;
    // toggled fires only on a change, so the hints of toggles that kept their state are set here.
    UpdateTexts();
    SetButtonEnabledState();
}

void TFrame_ProjectPanel::SetButtonEnabledState()
{
    IProjectDisplay* tree = Tree();
    const auto can = [tree](TProjectAction A) { return tree && tree->CanExecuteAction(A); };
    Btn_NewPage->setEnabled(can(TProjectAction::paNewPage));
    BtnNewFolder->setEnabled(can(TProjectAction::paNewModule));
    Btn_ProjectMoveUp->setEnabled(can(TProjectAction::paMovePrivious));
    Btn_ProjectMoveDown->setEnabled(can(TProjectAction::paMoveNext));
    Btn_ChangePageStatus->setEnabled(can(TProjectAction::paChangePageStatus));
    // Asks about the page status action, since the "can" of paShowNode reports whether the page is
    // shown.
    Btn_HideNode->setEnabled(can(TProjectAction::paChangePageStatus));
    // Page templates are made for a screen width: only phone and tablet projects take them.
    TWireAbstractDocument* doc = tree ? Manager()->GetDocument() : nullptr;
    // With no document the platform counts as web, which keeps the template button off.
    const TWirePlatform platform = doc ? doc->ProjectParam()->Params.WirePlatform : TWirePlatform::WtWeb;
    Btn_PageTemplate->setEnabled(can(TProjectAction::paImportFragment)
                                 && (platform == TWirePlatform::WtMobile || platform == TWirePlatform::WtPad));
    Btn_Contributors->setEnabled(tree != nullptr);
    for (QToolButton* b : {Btn_MindMap, Btn_Search, Btn_ShowIndexTitle, Btn_ShowPageTrash})
        b->setEnabled(tree != nullptr);
}

// With no document nothing happens, with no sync ID the user gets a toast; otherwise the callback
// receives the sync ID, the title and the author.
void TFrame_ProjectPanel::ShowContributors()
{
    TWireAbstractDocument* doc = Manager() ? Manager()->GetDocument() : nullptr;
    if (!doc)
        return;
    const TWireEnterpriseParam* team = doc->EnterpriseParams();
    // Contributors are kept by the team service: a project it has never seen has none.
    if (!team || team->FSyncID.isEmpty()) {
        TToast::ShowToast(MessageTexts[msgEnterpriseProjectTreeCannotLockBySyncHint]);
        return;
    }
    if (FOnContributorsClick)
        FOnContributorsClick(team->FSyncID, doc->ProjectParam()->Title, team->FAuthor);
}

// For the main module the hide button is unmarked and disabled. Other nodes only set the mark;
// enabling the button again is up to SetButtonEnabledState.
void TFrame_ProjectPanel::OnPageChange(TWireAbstractNode* ANode)
{
    if (!ANode)
        return;
    FUpdating = true;
    if (ANode->NodeDataType() == TNodeDataType::ndtMainModuleData) {
        Btn_HideNode->setEnabled(false);
        Btn_HideNode->setChecked(false);
    } else {
        Btn_HideNode->setChecked(!ANode->IsShowNode());
    }
    FUpdating = false;
}

// One shown page is enough to clear the mark: of three pages with two hidden the button is
// unchecked, and the next click asks the tree to hide. An empty selection keeps the last mark.
void TFrame_ProjectPanel::OnPageSelectedChange(const QList<TWireAbstractNode*>& ANodes)
{
    if (ANodes.isEmpty())
        return;
    bool anyShown = false;
    for (const TWireAbstractNode* n : ANodes)
        anyShown = anyShown || n->IsShowNode();
    FUpdating = true;
    Btn_HideNode->setChecked(!anyShown);
    FUpdating = false;
}

// The next page is asked of the concrete tree class, not of the display interface; a display of
// another class, or none, is passed over.
void TFrame_ProjectPanel::PageNext()
{
    if (auto* tree = dynamic_cast<TWireProjectTree*>(Tree()))
        tree->OpenNextPage();
}

void TFrame_ProjectPanel::PagePrevious()
{
    if (auto* tree = dynamic_cast<TWireProjectTree*>(Tree()))
        tree->OpenPreviousPage();
}

// The new state is stored before the callback runs, so the callback may set the same state again
// without a second notice. The texts are refreshed even when nothing changed.
void TFrame_ProjectPanel::SetLibsExpandState(TLibsExpandState AState)
{
    if (AState != FLibsExpandState) {
        FLibsExpandState = AState;
        if (FOnLibsExpandChange)
            FOnLibsExpandChange(AState);
    }
    UpdateTexts();
}

bool TFrame_ProjectPanel::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    // The search data is gathered as the box is entered, so it holds the pages as they are.
    if (AWatched == Edt_Search && AEvent->type() == QEvent::FocusIn) {
        // Cleared before the document test, so no pages of a closed project stay. The ID is added
        // twice: as the ID and as the key that ResultChosen passes to OpenPage.
        FAdapter->Clear();
        if (TWireAbstractDocument* doc = Manager() ? Manager()->GetDocument() : nullptr)
            doc->TraverseAllPages([this](TWirePage* P) {
                FAdapter->Add(P->ID(), P->ID(), P->Title(), P->GetTreePath(QStringLiteral("/")));
            });
    }
    return QFrame::eventFilter(AWatched, AEvent);
}

// bottom() is the top plus the height minus one: a bar at 0 that is 26 px high gives 25.
int TFrame_ProjectPanel::GetTitleHeight() const { return Lay_Project_Title->geometry().bottom(); }
