/*
 * Builds the modal dialog that sends the open project's file to a project of a team. User actions
 * go to the presenter, which holds the teams, projects and sub-projects; the Refresh methods copy
 * its lists into the controls and the Show methods put progress, result, waiting and tips in
 * front. One form lies at the bottom, and hidden layers over the same body are raised when their
 * step comes. Sign-in starts at the first show, so the project manager has to be set before that.
 * UpdateButtons derives the enabled state from the current selections, and has to run after each
 * refill, since refills block the combo boxes' signals.
 */
#include "online/ViewUploadToVexo.h"

#include "Libs/KvComs/UAlert.h"
#include "Libs/KvComs/UPromptWindows.h"
#include "PCommon/Language/UMessageID.h"
#include "PCommon/Pages/UWirePages.h"
#include "Tavren/Service/UURLHelper.h"
#include "online/UVexoControls.h"

#include <QComboBox>
#include <QEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Size of the content alone: the constructor adds the dialog's margins, so the window is 560 plus
// the left and right margin wide.
constexpr int KWidth = 560;
constexpr int KHeight = 420;
// Name of the dynamic property on Btn_CheckProject that tells its click handler which of its two
// jobs is due. ShowMessagePanel writes it together with the button's text, and the two must change
// together.
const char* const KTag = "tag";

// A layer over the whole dialog body; hidden until asked for.
QWidget* NewLayer(QWidget* ABody, const char* AName)
{
    // The layer is a child of the body but in no layout, so its geometry comes from ShowOver and
    // the event filter. A new layer also has to be added to the list in eventFilter, or it keeps
    // its old size when the dialog is resized.
    auto* layer = new QWidget(ABody);
    layer->setObjectName(QString::fromLatin1(AName));
    // A plain child widget paints no background of its own, so without this the form would show
    // through the panel.
    layer->setAutoFillBackground(true);
    // Shown over the form on purpose (the form waits under it), not laid out beside it.
    layer->setProperty("layoutOverlay", true);
    // An explicit hide keeps Qt from showing the layer along with its parent when the dialog
    // opens.
    layer->hide();
    return layer;
}

// Tree nodes for projects; with AAppSetsOnly only the app sets (and their app sets).
TTreeDataList NodesOf(const TVexoProjectList& AProjects, bool AAppSetsOnly)
{
    // Works depth first, and skipping a project skips its whole subtree. With AAppSetsOnly, a set
    // A that holds project p and set B becomes A with the single child B. Entries must not be
    // null, as they are read unchecked.
    TTreeDataList nodes;
    for (const auto& project : AProjects) {
        if (AAppSetsOnly && !project->IsAppSet)
            continue;
        auto node = std::make_unique<TTreeData>();
        // A borrowed pointer: the node does not own the project. Nodes are usable only while the
        // project list they were made from lives, so a replaced list calls for new trees.
        node->Data = project.get();
        node->Text = project->Name;
        node->Children = NodesOf(project->Children, AAppSetsOnly);
        nodes.push_back(std::move(node));
    }
    return nodes;
}

// The cast holds because both trees of this dialog are filled by NodesOf, which stores a
// TVexoProject in Data. No node gives null, which callers treat as nothing selected.
TVexoProject* ProjectOf(const TTreeData* ANode)
{
    return ANode ? static_cast<TVexoProject*>(ANode->Data) : nullptr;
}

} // namespace

TForm_UploadVexo::TForm_UploadVexo(QWidget* AOwner) : TFrm_Dialog(AOwner)
{
    setObjectName(QStringLiteral("Form_UploadVexo"));
    FPersenter = std::make_unique<TVexoPersenter>(this, this);

    FBody = new QWidget(ContentArea());
    FBody->setObjectName(QStringLiteral("Lay_Main"));
    ContentArea()->layout()->addWidget(FBody);
    // The layout sizes the body, not the layers over it; watching the body's Resize events is what
    // lets them follow.
    FBody->installEventFilter(this);

    // The main panel.
    auto* layout = new QVBoxLayout(FBody);
    layout->setContentsMargins(24, 16, 24, 12);
    auto* grid = new QGridLayout;
    Txt_Team = new QLabel(FBody);
    Cmb_Team = new QComboBox(FBody);
    Cmb_Team->setObjectName(QStringLiteral("Cmb_Team"));
    grid->addWidget(Txt_Team, 0, 0);
    grid->addWidget(Cmb_Team, 0, 1, 1, 3);
    Txt_Project = new QLabel(FBody);
    Lay_Projects = new QWidget(FBody);
    Lay_Projects->setObjectName(QStringLiteral("Lay_Projects"));
    auto* projectsLayout = new QHBoxLayout(Lay_Projects);
    projectsLayout->setContentsMargins(0, 0, 0, 0);
    FProjectCombBox = new TTreeViewComboBox(Lay_Projects);
    FProjectCombBox->setObjectName(QStringLiteral("ProjectCombBox"));
    projectsLayout->addWidget(FProjectCombBox);
    Btn_AddNewProject = new QToolButton(FBody);
    Btn_AddNewProject->setObjectName(QStringLiteral("Btn_AddNewProject"));
    Btn_AddNewProject->setText(QStringLiteral("+"));
    Btn_RefreshProjects = new QToolButton(FBody);
    Btn_RefreshProjects->setObjectName(QStringLiteral("Btn_RefreshProjects"));
    Btn_RefreshProjects->setText(QStringLiteral("\u21BB"));
    grid->addWidget(Txt_Project, 1, 0);
    grid->addWidget(Lay_Projects, 1, 1);
    grid->addWidget(Btn_AddNewProject, 1, 2);
    grid->addWidget(Btn_RefreshProjects, 1, 3);
    Txt_SubProject = new QLabel(FBody);
    Cmb_SubProjet = new QComboBox(FBody);
    Cmb_SubProjet->setObjectName(QStringLiteral("Cmb_SubProjet"));
    Btn_RefreshSubProject = new QToolButton(FBody);
    Btn_RefreshSubProject->setObjectName(QStringLiteral("Btn_RefreshSubProject"));
    Btn_RefreshSubProject->setText(QStringLiteral("\u21BB"));
    grid->addWidget(Txt_SubProject, 2, 0);
    grid->addWidget(Cmb_SubProjet, 2, 1, 1, 2);
    grid->addWidget(Btn_RefreshSubProject, 2, 3);
    grid->setColumnStretch(1, 1);
    layout->addLayout(grid);
    layout->addStretch(1);
    auto* buttons = new QHBoxLayout;
    Btn_Upload = new QPushButton(FBody);
    Btn_Upload->setObjectName(QStringLiteral("Btn_Upload"));
    Btn_Upload->setDefault(true);
    Btn_Cancel = new QPushButton(FBody);
    Btn_Cancel->setObjectName(QStringLiteral("Btn_Cancel"));
    // In a Qt dialog an auto-default button takes over Enter while it has the focus. With that off
    // here, Enter does not cancel by way of this button.
    Btn_Cancel->setAutoDefault(false);
    buttons->addStretch(1);
    buttons->addWidget(Btn_Upload);
    buttons->addWidget(Btn_Cancel);
    layout->addLayout(buttons);

    // The progress panel.
    Pnl_Progress = NewLayer(FBody, "Pnl_Progress");
    auto* progress = new QVBoxLayout(Pnl_Progress);
    progress->setContentsMargins(40, 0, 40, 0);
    progress->addStretch(1);
    Lab_Upload = new QLabel(Pnl_Progress);
    Lab_Upload->setAlignment(Qt::AlignCenter);
    Progress_Upload = new QProgressBar(Pnl_Progress);
    Progress_Upload->setObjectName(QStringLiteral("Progress_Upload"));
    Progress_Upload->setRange(0, 100);
    progress->addWidget(Lab_Upload);
    progress->addWidget(Progress_Upload);
    progress->addStretch(1);

    // The result panel.
    Pnl_Message = NewLayer(FBody, "Pnl_Message");
    auto* message = new QVBoxLayout(Pnl_Message);
    message->setContentsMargins(40, 0, 40, 16);
    message->addStretch(1);
    Img_Success = new QLabel(QStringLiteral("\u2714"), Pnl_Message);
    Img_Success->setObjectName(QStringLiteral("Img_Success"));
    Img_Error = new QLabel(QStringLiteral("\u2716"), Pnl_Message);
    Img_Error->setObjectName(QStringLiteral("Img_Error"));
    for (QLabel* icon : {Img_Success, Img_Error}) {
        icon->setAlignment(Qt::AlignCenter);
        icon->setStyleSheet(QStringLiteral("font-size: 32px;"));
        message->addWidget(icon);
    }
    Lab_Msg = new QLabel(Pnl_Message);
    Lab_Msg->setObjectName(QStringLiteral("Lab_Msg"));
    Lab_Msg->setAlignment(Qt::AlignCenter);
    Lab_Msg->setWordWrap(true);
    Lab_Support = new QLabel(Pnl_Message);
    Lab_Support->setObjectName(QStringLiteral("Lab_Support"));
    Lab_Support->setAlignment(Qt::AlignCenter);
    Lab_Support->setTextInteractionFlags(Qt::TextSelectableByMouse);
    message->addWidget(Lab_Msg);
    message->addWidget(Lab_Support);
    message->addStretch(1);
    auto* messageButtons = new QHBoxLayout;
    Btn_CheckProject = new QPushButton(Pnl_Message);
    Btn_CheckProject->setObjectName(QStringLiteral("Btn_CheckProject"));
    Btn_CancelCheck = new QPushButton(Pnl_Message);
    Btn_CancelCheck->setObjectName(QStringLiteral("Btn_CancelCheck"));
    messageButtons->addStretch(1);
    messageButtons->addWidget(Btn_CheckProject);
    messageButtons->addWidget(Btn_CancelCheck);
    message->addLayout(messageButtons);

    // The new-project panel.
    Lay_CreateProject = NewLayer(FBody, "Lay_CreateProject");
    auto* create = new QVBoxLayout(Lay_CreateProject);
    create->setContentsMargins(40, 16, 40, 16);
    auto* createTitle = new QHBoxLayout;
    Txt_CreateTitle = new QLabel(Lay_CreateProject);
    Btn_CloseCreate = new QToolButton(Lay_CreateProject);
    Btn_CloseCreate->setObjectName(QStringLiteral("Btn_CloseCreate"));
    Btn_CloseCreate->setText(QStringLiteral("\u2715"));
    createTitle->addWidget(Txt_CreateTitle, 1);
    createTitle->addWidget(Btn_CloseCreate);
    create->addLayout(createTitle);
    auto* createForm = new QGridLayout;
    Txt_ProjectName = new QLabel(Lay_CreateProject);
    Edt_ProjectName = new QLineEdit(Lay_CreateProject);
    Edt_ProjectName->setObjectName(QStringLiteral("Edt_ProjectName"));
    Txt_Path = new QLabel(Lay_CreateProject);
    Lay_Path = new QWidget(Lay_CreateProject);
    Lay_Path->setObjectName(QStringLiteral("Lay_Path"));
    auto* pathLayout = new QHBoxLayout(Lay_Path);
    pathLayout->setContentsMargins(0, 0, 0, 0);
    FPathComboBox = new TTreeViewComboBox(Lay_Path);
    FPathComboBox->setObjectName(QStringLiteral("PathComboBox"));
    pathLayout->addWidget(FPathComboBox);
    createForm->addWidget(Txt_ProjectName, 0, 0);
    createForm->addWidget(Edt_ProjectName, 0, 1);
    createForm->addWidget(Txt_Path, 1, 0);
    createForm->addWidget(Lay_Path, 1, 1);
    createForm->setColumnStretch(1, 1);
    create->addLayout(createForm);
    create->addStretch(1);
    auto* createButtons = new QHBoxLayout;
    Btn_Create = new QPushButton(Lay_CreateProject);
    Btn_Create->setObjectName(QStringLiteral("Btn_Create"));
    // An empty line edit sends no textChanged at the start, so the disabled state that belongs to
    // an empty name is set by hand.
    Btn_Create->setEnabled(false);
    Btn_CancelCreateProject = new QPushButton(Lay_CreateProject);
    Btn_CancelCreateProject->setObjectName(QStringLiteral("Btn_CancelCreateProject"));
    createButtons->addStretch(1);
    createButtons->addWidget(Btn_Create);
    createButtons->addWidget(Btn_CancelCreateProject);
    create->addLayout(createButtons);

    // The tip for a user in no team.
    Lay_NoTeamTips = NewLayer(FBody, "Lay_NoTeamTips");
    auto* tip = new QVBoxLayout(Lay_NoTeamTips);
    tip->addStretch(1);
    Tx_NoTeam = new QLabel(Lay_NoTeamTips);
    Tx_NoTeam->setObjectName(QStringLiteral("Tx_NoTeam"));
    Tx_NoTeam->setAlignment(Qt::AlignCenter);
    Tx_NoTeam->setWordWrap(true);
    Btn_Active = new QPushButton(Lay_NoTeamTips);
    Btn_Active->setObjectName(QStringLiteral("Btn_Active"));
    tip->addWidget(Tx_NoTeam);
    tip->addWidget(Btn_Active, 0, Qt::AlignHCenter);
    tip->addStretch(1);

    // The wait layer: it keeps the user from a second request while one step runs.
    Lay_Wait = NewLayer(FBody, "Lay_Wait");
    // Unlike the other layers this one is see-through, so the form stays in view. It still
    // receives the mouse in place of the controls behind it, because Qt passes an unhandled press
    // on to the parent, not to covered siblings.
    Lay_Wait->setAutoFillBackground(false);
    auto* wait = new QVBoxLayout(Lay_Wait);
    auto* busy = new QProgressBar(Lay_Wait);
    // An equal minimum and maximum of 0 makes the bar a busy indicator without a percentage.
    busy->setRange(0, 0);
    busy->setTextVisible(false);
    busy->setFixedWidth(160);
    wait->addWidget(busy, 0, Qt::AlignCenter);

    // The activated signal comes from the user's choice and not from setCurrentIndex, so the
    // refill in RefreshTeamList cannot start another team switch.
    connect(Cmb_Team, qOverload<int>(&QComboBox::activated), this, [this](int AIndex) {
        if (AIndex < 0)
            return;
        FPersenter->SwitchTeam(Cmb_Team->itemData(AIndex).toString());
        RefreshTeamList();
    });
    // Passes the chosen project's ID to the presenter. Choosing an app set clears the selection
    // and passes an empty ID, so the box and the presenter both stand at no project and
    // UpdateButtons disables Upload.
    FProjectCombBox->OnChange = [this](TTreeViewComboBox*, TTreeData* ANode) {
        TVexoProject* project = ProjectOf(ANode);
        if (!project || project->IsAppSet) {
            // An app set holds no prototypes: it cannot be the target.
            FProjectCombBox->SetSelected(nullptr);
            FPersenter->SwitchProject(QString());
        } else {
            FPersenter->SwitchProject(project->ID);
        }
        UpdateButtons();
    };
    // This signal also fires when code changes the row, which is why RefreshSubProjectList blocks
    // it while it refills the box.
    connect(Cmb_SubProjet, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] { UpdateButtons(); });
    connect(Btn_RefreshProjects, &QToolButton::clicked, this, [this] { FPersenter->LoadProjects(); });
    connect(Btn_RefreshSubProject, &QToolButton::clicked, this, [this] { FPersenter->LoadSubProjects(); });
    connect(Btn_AddNewProject, &QToolButton::clicked, this, [this] { DoShowCreateNewProjectPanel(); });
    connect(Btn_Upload, &QPushButton::clicked, this, [this] { UploadClick(); });
    connect(Btn_Cancel, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });
    connect(Btn_CancelCheck, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });
    connect(Btn_CheckProject, &QPushButton::clicked, this, [this] {
        if (Btn_CheckProject->property(KTag).toString() == QLatin1String("checkProject")) {
            FPersenter->OpenProjectURL();
            return;
        }
        // The retry case sends nothing by itself: it uncovers the form with its selections intact,
        // and the user starts the upload again from there.
        Pnl_Message->hide();
        Pnl_Progress->hide();
    });
    connect(Edt_ProjectName, &QLineEdit::textChanged, this,
            [this](const QString& AText) { Btn_Create->setEnabled(!AText.trimmed().isEmpty()); });
    connect(Btn_Create, &QPushButton::clicked, this, [this] {
        // Spaces around the name are dropped, so " Demo " is created as "Demo". A name of spaces
        // alone counts as empty, here as in the textChanged handler that enables the button.
        const QString name = Edt_ProjectName->text().trimmed();
        if (name.isEmpty())
            return;
        const TVexoProject* parent = ProjectOf(FPathComboBox->Selected());
        // An empty path stands for the top level. Both no selection and the root entry lead to it;
        // any other app set gives its own ID.
        const QString path = !parent || parent->ID == TVexoPersenter::KRootID ? QString() : parent->ID;
        // The panel stays open until the presenter runs the callback, which closes it and leaves
        // the typed name in the field.
        FPersenter->CreateNewProject(name, path, [this] { HideCreateProjectPanel(false); });
    });
    connect(Btn_CancelCreateProject, &QPushButton::clicked, this, [this] { HideCreateProjectPanel(false); });
    connect(Btn_CloseCreate, &QToolButton::clicked, this, [this] { HideCreateProjectPanel(true); });
    connect(Btn_Active, &QPushButton::clicked, this, [this] { ActiveClick(); });

    DoCreateInitia(TDialogButtonTypes(), TDialogShortKeyTypes(StEscape), false);
    SetFormCanClose(true);
    resize(KWidth + KMarginLeft + KMarginRight, KHeight + KMarginTop + KMarginBottom);
    // No team is loaded yet, so this starts the dialog with Upload, add and refresh of projects
    // disabled.
    UpdateButtons();
}

TForm_UploadVexo::~TForm_UploadVexo() = default;

// Sets the fixed texts. Btn_CheckProject is left out because its text depends on the outcome of an
// upload, and Btn_Active follows FActivated, so that setting the texts again between its two
// clicks keeps the right label.
void TForm_UploadVexo::InitStringResource()
{
    SetTitle(MessageTexts[msgVexoShare]);
    Btn_Upload->setText(MessageTexts[msgUpload]);
    Btn_Cancel->setText(MessageTexts[msgCancel]);
    Btn_CancelCreateProject->setText(MessageTexts[msgCancel]);
    Btn_CancelCheck->setText(MessageTexts[msgClose]);
    Btn_Create->setText(MessageTexts[msgOK]);
    Txt_CreateTitle->setText(MessageTexts[msgVexoCreateNewProject]);
    Txt_Team->setText(MessageTexts[msgVexoSelectTeam]);
    Txt_Project->setText(MessageTexts[msgVexoSelectProject]);
    Txt_ProjectName->setText(MessageTexts[msgVexoSelectProject]);
    Txt_SubProject->setText(MessageTexts[msgVexoSubModule]);
    Txt_Path->setText(MessageTexts[msgVexoSavePath]);
    Lab_Upload->setText(MessageTexts[msgVexoUploading]);
    Tx_NoTeam->setText(MessageTexts[msgVexoNoTeam]);
    Btn_Active->setText(MessageTexts[FActivated ? msgVexoActived : msgVexoActiveNow]);
    Lab_Support->setText(
        MessageTexts[msgVexoUploadErrorSupport].replace(QLatin1String("%s"), WireAddress(TWireAddress::SupportEmail)));
    Btn_AddNewProject->setToolTip(MessageTexts[msgVexoCreateNewProject]);
    Btn_RefreshProjects->setToolTip(MessageTexts[msgVexoRefreshProject]);
    Btn_RefreshSubProject->setToolTip(MessageTexts[msgVexoRefreshProject]);
}

void TForm_UploadVexo::showEvent(QShowEvent* AEvent)
{
    TFrm_Dialog::showEvent(AEvent);
    // exchange returns the old value and leaves true behind: the first show gets false and signs
    // in, and a later show of the same dialog returns here.
    if (std::exchange(FSignedIn, true))
        return;
    FPersenter->SignIn();
}

bool TForm_UploadVexo::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    // The layers cover the whole body whatever its size.
    if (AWatched == FBody && AEvent->type() == QEvent::Resize)
        for (QWidget* layer : {Pnl_Progress, Pnl_Message, Lay_CreateProject, Lay_NoTeamTips, Lay_Wait})
            layer->setGeometry(FBody->rect());
    // The resize is passed on and not consumed, so the body still handles it and its layout still
    // runs.
    return TFrm_Dialog::eventFilter(AWatched, AEvent);
}

// Puts a layer in front of the form and of the layers shown before it. The size is set here too,
// since the filter acts only on a resize. If the no-team tip appears during a wait, the tip is
// raised first and the wait layer then goes back above it.
void TForm_UploadVexo::ShowOver(QWidget* ALayer)
{
    ALayer->setGeometry(FBody->rect());
    ALayer->show();
    ALayer->raise();
    // The wait layer stays in front of whatever it waits for.
    if (Lay_Wait->isVisible())
        Lay_Wait->raise();
}

// Upload needs a team, a project that is no app set and a row in the sub-project box. That row may
// be a name without an ID, which RefreshSubProjectList adds for the open project.
void TForm_UploadVexo::UpdateButtons()
{
    const bool team = Cmb_Team->currentIndex() >= 0;
    const TVexoProject* project = ProjectOf(FProjectCombBox->Selected());
    Btn_AddNewProject->setEnabled(team);
    Btn_RefreshProjects->setEnabled(team);
    Btn_Upload->setEnabled(team && project && !project->IsAppSet && Cmb_SubProjet->currentIndex() >= 0);
}

void TForm_UploadVexo::RefreshTeamList()
{
    {
        const QSignalBlocker block(Cmb_Team);
        Cmb_Team->clear();
        for (const TTeam& team : FPersenter->Teams())
            Cmb_Team->addItem(team.Name, team.ID);
        const int current = Cmb_Team->findData(FPersenter->CurrentTeamID());
        // findData gives -1 for an ID that is not in the list. The first row is then shown, or -1
        // when there are no rows, which UpdateButtons reads as no team.
        Cmb_Team->setCurrentIndex(current >= 0 ? current : Cmb_Team->count() > 0 ? 0 : -1);
    }
    if (Cmb_Team->count() == 0)
        ShowOver(Lay_NoTeamTips);
    UpdateButtons();
}

void TForm_UploadVexo::RefreshProjectList()
{
    // Both trees are rebuilt in this one method because their nodes point into the presenter's
    // project list. Rebuilding just one would leave the other with nodes of an earlier list.
    FProjectCombBox->SetData(NodesOf(FPersenter->ProjectList(), false));
    const QString current = FPersenter->CurrentProjectID();
    // Picks the current project if the list still has it, otherwise the first entry that is no app
    // set, otherwise nothing. The fallback is returned only after the loop, since the current
    // project may come later: with p1, p2, p3 and current p3 the result is p3, with an unknown ID
    // it is p1.
    FProjectCombBox->SelectBy([&current](const TTreeDataList& AData) -> TTreeData* {
        TTreeData* first = nullptr;
        for (TTreeData* node : FlattenTreeData(AData)) {
            const TVexoProject* project = ProjectOf(node);
            if (!project || project->IsAppSet)
                continue;
            if (project->ID == current)
                return node;
            if (!first)
                first = node;
        }
        return first;
    });
    const TVexoProject* chosen = ProjectOf(FProjectCombBox->Selected());
    // The selection may have fallen back to another project or to none, so the presenter is told
    // what the box now shows; an empty ID means none.
    FPersenter->SwitchProject(chosen ? chosen->ID : QString());
    FPathComboBox->SetData(NodesOf(FPersenter->ProjectList(), true));
    UpdateButtons();
}

// Prefers the entry named like the open project. For "Shop" and the list Home, Shop, row 1 is
// chosen. If the list holds just Home, "Shop" is put in front as row 0 without an ID and chosen.
// Without a project name the first row is taken, and with no rows at all the index is -1, which
// disables Upload.
void TForm_UploadVexo::RefreshSubProjectList()
{
    const QString name = FProjectManager ? FProjectManager->GetName() : QString();
    const QList<TVexoSubProject>& list = FPersenter->SubProjectList();
    {
        // Clearing and adding would otherwise run UpdateButtons on a half-filled box; it runs once
        // after the block instead.
        const QSignalBlocker block(Cmb_SubProjet);
        Cmb_SubProjet->clear();
        int chosen = -1;
        const bool named = std::any_of(list.begin(), list.end(), [&](const TVexoSubProject& s) { return s.Name == name; });
        if (!named && !name.isEmpty()) {
            Cmb_SubProjet->addItem(name);
            chosen = 0;
        }
        for (const TVexoSubProject& sub : list) {
            if (sub.Name == name)
                chosen = Cmb_SubProjet->count();
            // The count read just before the entry is added is the row it will get. If several
            // entries carry the name, the last one wins.
            Cmb_SubProjet->addItem(sub.Name, sub.ID);
        }
        if (chosen < 0 && Cmb_SubProjet->count() > 0)
            chosen = 0;
        Cmb_SubProjet->setCurrentIndex(chosen);
    }
    UpdateButtons();
}

// The first report opens the panel and turns closing off; later ones just move the bar. Closing
// comes back with ShowMessagePanel, so an upload has to end in a result there.
void TForm_UploadVexo::ShowUploadProgress(int APercent)
{
    if (!Pnl_Progress->isVisible()) {
        ShowOver(Pnl_Progress);
        SetFormCanClose(false);
    }
    // QProgressBar ignores a value outside its range of 0 to 100, so the bar then keeps its last
    // position.
    Progress_Upload->setValue(APercent);
}

void TForm_UploadVexo::ShowMessagePanel(bool ASuccess, const QString& AText)
{
    // Hiding the progress panel also prepares the next attempt: ShowUploadProgress takes an
    // invisible panel as the start of an upload and turns closing off again.
    Pnl_Progress->hide();
    Img_Success->setVisible(ASuccess);
    Img_Error->setVisible(!ASuccess);
    Lab_Msg->setText(AText);
    Lab_Support->setVisible(!ASuccess);
    Btn_CheckProject->setText(MessageTexts[ASuccess ? msgVexoCheckProject : msgVexoReUpload]);
    Btn_CheckProject->setProperty(KTag, ASuccess ? QStringLiteral("checkProject") : QStringLiteral("reUpload"));
    ShowOver(Pnl_Message);
    SetFormCanClose(true);
}

void TForm_UploadVexo::ShowUploadSuccess(const QString& AText)
{
    // A blank text changes nothing: the progress panel and the closing state stay as they are.
    // ShowUploadError has no such test and opens the result panel even for an empty text.
    if (AText.trimmed().isEmpty())
        return;
    ShowMessagePanel(true, AText);
}

void TForm_UploadVexo::ShowUploadError(const QString& AText)
{
    ShowMessagePanel(false, AText);
}

void TForm_UploadVexo::ShowNotice(const QString& AText)
{
    TToast::ShowToast(AText);
}

// For errors outside a running upload: unlike ShowUploadError it touches neither the panels nor
// the closing state.
void TForm_UploadVexo::ShowError(const QString& AText)
{
    TAlert::Ok(AText);
}

// The calls are not counted: one false hides the layer, however many times true came before it.
void TForm_UploadVexo::ShowWaiting(bool AWaiting)
{
    if (AWaiting)
        ShowOver(Lay_Wait);
    else
        Lay_Wait->hide();
}

void TForm_UploadVexo::DoShowCreateNewProjectPanel()
{
    ShowOver(Lay_CreateProject);
    Edt_ProjectName->setFocus();
    const QString current = FPersenter->CurrentProjectID();
    // Proposes the app set that directly holds the current project. The path tree has no node for
    // the project itself, but each app set still knows its full Children, so for p1 inside set S
    // the search returns S. Failing that it takes the first node, and with an empty tree none,
    // which the Create handler turns into the top level.
    FPathComboBox->SelectBy([&current](const TTreeDataList& AData) -> TTreeData* {
        const std::vector<TTreeData*> nodes = FlattenTreeData(AData);
        for (TTreeData* node : nodes)
            if (const TVexoProject* project = ProjectOf(node))
                for (const auto& child : project->Children)
                    if (child->ID == current)
                        return node;
        return nodes.empty() ? nullptr : nodes.front();
    });
    // Closing stays off until HideCreateProjectPanel turns it on again, so each way out of the
    // panel has to go through that method.
    SetFormCanClose(false);
}

// The close button in the title clears the typed name; Cancel and a finished creation keep it for
// the next time the panel opens.
void TForm_UploadVexo::HideCreateProjectPanel(bool AClearName)
{
    Lay_CreateProject->hide();
    if (AClearName)
        Edt_ProjectName->clear();
    SetFormCanClose(true);
}

void TForm_UploadVexo::UploadClick()
{
    // A disabled button sends no click, so this test matters when the method is called in another
    // way.
    if (!Btn_Upload->isEnabled())
        return;
    // The upload reads from disk, so a project without a file name, or whose file is gone, stops
    // here with a message.
    if (!FProjectManager || FProjectManager->FileName().isEmpty() || !QFileInfo::exists(FProjectManager->FileName())) {
        ShowError(MessageTexts[msgVexoProjectNoExistTips]);
        return;
    }
    // What is uploaded is the file: the project's changes go into it first.
    if (FProjectManager->CanSave() && !FProjectManager->Save())
        return;
    // Reached only if saving was not possible or succeeded; after a failed Save the older file is
    // not sent. The sub-project goes by its text, which also covers the added entry that has no
    // ID.
    FPersenter->StartUpload(FProjectManager->FileName(), Cmb_SubProjet->currentText());
}

// One button, two steps. The first click opens the activation page and changes the label, the
// second hides the tip and loads the teams again. FActivated is reset before that, so if
// RefreshTeamList still finds no team, the tip returns at its first step.
void TForm_UploadVexo::ActiveClick()
{
    if (!FActivated) {
        FActivated = true;
        Btn_Active->setText(MessageTexts[msgVexoActived]);
        FPersenter->OpenActiveTeamURL();
        return;
    }
    FActivated = false;
    Lay_NoTeamTips->hide();
    Btn_Active->setText(MessageTexts[msgVexoActiveNow]);
    FPersenter->LoadTeams();
}

// Blocks until the dialog is closed. The manager is set before exec because the first show starts
// the sign-in, and the sub-project list later reads the project's name from it. It is only
// borrowed and has to outlive the call; null is accepted, and Upload then reports that there is no
// project file.
void TVexoProjectManager::Execute(QWidget* AParent, TProjectManager* AProjectManager)
{
    TForm_UploadVexo dialog(AParent);
    dialog.SetProjectManager(AProjectManager);
    dialog.exec();
}

#include "moc_ViewUploadToVexo.cpp"
