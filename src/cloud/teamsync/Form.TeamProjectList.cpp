/*
 * Lists the team's projects, first those known only from local files and then those the service
 * returns, and runs actions such as download, publish, share and remove on them. Each row widget
 * owns its record, while FProjectList keeps separate clones from which a search rebuilds the rows;
 * a changed record must therefore be copied back with KeepRecord. Buttons, keys and double clicks
 * all meet in TFormTeamProjectList::RunAction, which checks the busy state, the row and the
 * permission before it calls a Do method. Requests lock the form with SetBusy and answer through
 * callbacks that hold guarded pointers, since the dialog or the row may be gone by then.
 */
#include "cloud/teamsync/Form.TeamProjectList.h"
#include "cloud/FormCloudDialogParts.h"

#include "Libs/KvComs/KvElidedLabel.h"
#include "Libs/KvComs/UAlert.h"
#include "Libs/KvComs/UPromptWindows.h"
#include "PCommon/Access/UAccessManager.h"
#include "PCommon/Access/UUserManager.h"
#include "PCommon/Language/UMessageID.h"
#include "PCommon/Language/UWireStrArrays.h"
#include "cloud/teamsync/Form.TeamProjectRevision.h"
#include "cloud/personal/FormCloudPublish.h"
#include "cloud/teamsync/UEnterprise.SyncManager.h"
#include "cloud/teamsync/UEnterpriseFileManager.h"
#include "cloud/personal/UPublishManager.h"
#include "cloud/teamadmin/View.EnterpriseProjectContributors.h"
#include "PCommon/Pages/UWireDocument.h"
#include "PCommon/Pages/UWireDocumentReader.h"
#include "PCommon/Pages/UWirePages.h"
#include "PCommon/Pages/UWireProjectCheck.h"
#include "PCommon/Pages/UWireZipArchive.h"
#include "Tavren/Tavren.Error.h"
#include "Tavren/Tavren.Logger.h"
#include "Tavren/Tavren.MappedFile.h"
#include "cloud/personal/UCloudUtils.h"

#include <QApplication>
#include <QBoxLayout>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>
#include <pugixml.hpp>

namespace {

// The project list with its column names on top, inside its frame: the names scroll
// sideways with the rows, so that a screen narrower than the columns shows the dialog
// whole and scrolls both together.
class TProjectListView : public QListWidget {
public:
    explicit TProjectListView(QWidget* AParent) : QListWidget(AParent)
    {
        // The header is not part of the scrolled content, so each sideways scroll has to move it
        // by hand.
        connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { PlaceHeader(); });
    }
    void SetHeader(QWidget* AHeader)
    {
        FHeader = AHeader;
        // The parent is the list itself and not its viewport, so the header can lie in the margin
        // above the rows. Qt hides a widget when its parent changes, hence the show that follows.
        AHeader->setParent(this);
        AHeader->show();
        PlaceHeader();
    }

protected:
    void resizeEvent(QResizeEvent* AEvent) override
    {
        // The base class goes first, so that PlaceHeader reads the viewport's new geometry.
        QListWidget::resizeEvent(AEvent);
        PlaceHeader();
    }

private:
    // Reserves a top margin as high as the header and lays the header into it, shifted by the
    // scroll position. With a viewport 900 wide, a header needing 1380 and a scroll of 200, the
    // header starts 200 left of the rows and is 1380 wide, so its columns stay above the cells.
    void PlaceHeader()
    {
        if (!FHeader)
            return;
        const int high = FHeader->sizeHint().height();
        // Set only on a change: new margins resize the viewport, which leads back here through
        // resizeEvent.
        if (viewportMargins().top() != high)
            setViewportMargins(0, high, 0, 0);
        // Read after the margin is set, as the margin moves the viewport's top.
        const QRect rows = viewport()->geometry();
        FHeader->setGeometry(rows.left() - horizontalScrollBar()->value(), rows.top() - high,
                             std::max(rows.width(), FHeader->minimumSizeHint().width()), high);
    }
    QPointer<QWidget> FHeader;
};


constexpr int KTeamRowHeight = 44;

// False without a user manager, without a signed-in user, or when the team ID is not positive.
// IsTeamProjectActionAllowed then falls back to a simple rule instead of the permission table.
bool HasTeamAccess()
{
    const TUserInfo* user = UserManager() ? UserManager()->CurrentUser() : nullptr;
    return user && user->FEnterpriseInfo.FID > 0;
}

// The project's cloud record as the personal cloud's share dialogs take it.
TCloudProjectInfo AsCloudProject(const TProjectInfo& AProject)
{
    TCloudProjectInfo info;
    info.ID = AProject.FID;
    info.Name = AProject.FTitle;
    info.ShareURL = AProject.ShareURL();
    info.Password = AProject.Password();
    info.key = AProject.Key();
    info.PublishedState = AProject.IsPublished();
    info.platform = AProject.FPlatform;
    return info;
}

// Makes a small glyph button whose "tag" property carries its action; the row's shared click
// handler reads it back. It takes no focus, so after a click the keyboard stays with the list and
// its Enter and Del keys.
QPushButton* ActionButton(QWidget* AParent, const char* AName, const QString& AGlyph, TSyncProjectAction ATag)
{
    auto* b = new QPushButton(AGlyph, AParent);
    b->setObjectName(QString::fromLatin1(AName));
    b->setProperty("tag", int(ATag));
    b->setFixedSize(26, 26);
    b->setAutoDefault(false);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

// Why a downloaded file may not become the local copy of the team project ASyncID: it
// must open as a project and be that team project; empty when it may.
QString TeamCopyProblem(const QString& AFileName, const QString& ASyncID)
{
    // The general project check comes first; the team test below runs only on a file that passed
    // it.
    if (const QString problem = DownloadedProjectFileProblem(AFileName); !problem.isEmpty())
        return problem;
    try {
        // The archive works on the mapped bytes, so the mapping is declared before it and, by C++
        // destruction order, released after it.
        const TMappedFile file(AFileName);
        const TZipArchive zip(file.Bytes(), false);
        pugi::xml_document index;
        LoadProjectXml(index, zip.Read(IndexEntryName));
        // The mark of a team project is an "enterprise" element directly under the root of the
        // index. Its syncid must equal the expected ID exactly, letter case included.
        const pugi::xml_node team = index.document_element().child("enterprise");
        if (!team)
            return QStringLiteral("The download is no team project.");
        if (QString::fromUtf8(team.attribute("syncid").value()) != ASyncID)
            return QStringLiteral("The download is another team project.");
        return QString();
    } catch (const std::exception& e) {
        // The reason is the answer: the download is refused with it.
        return ExceptionMessage(e);
    }
}

} // namespace

// Maps a button's action to the operation the permission table knows. Copying and opening the
// address share one permission, as do downloading and replacing. A value outside the enumeration
// ends up as soNone.
TOperationName ActionOperation(TSyncProjectAction AAction)
{
    switch (AAction) {
    case TSyncProjectAction::paPublished: return soProjectPublish;
    case TSyncProjectAction::paPassword: return soProjectPassword;
    case TSyncProjectAction::paCopyURL:
    case TSyncProjectAction::paCheck: return soProjectCopyURL;
    case TSyncProjectAction::paDownload:
    case TSyncProjectAction::paReplace: return soProjectOpen;
    case TSyncProjectAction::paHistory: return soProjectRevision;
    case TSyncProjectAction::paRemove: return soProjectRemove;
    case TSyncProjectAction::paReview: return soProjectNotify;
    case TSyncProjectAction::paTeam: return soProjectMember;
    }
    return soNone;
}

// Without team access, all actions are allowed except removal, which needs the project to be the
// user's own. With team access, the permission table decides for the project's team. The row asks
// with AIsAlertPrompt false while it sets its buttons, and RunAction asks with true when the user
// has acted.
bool IsTeamProjectActionAllowed(const TProjectInfo& AProject, TSyncProjectAction AAction, bool AIsAlertPrompt)
{
    if (!HasTeamAccess())
        return AAction != TSyncProjectAction::paRemove || AProject.IsMine();
    return AccessManager()->HaveTeamProjectPermission(ActionOperation(AAction), AProject.FTeamID, AIsAlertPrompt);
}

// ---- one row -----------------------------------------------------------------------------

TFrameProjectItemRender::TFrameProjectItemRender(QWidget* AParent) : QWidget(AParent)
{
    setObjectName(QStringLiteral("FrameProjectItemRender"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // Never narrower than its cells: squeezed, they and their buttons would lie over each other.
    row->setSizeConstraint(QLayout::SetMinimumSize);
    // A positive column width is fixed; any other gives the cell a stretch of 1, so it takes the
    // space left. The list's header is built by the same rule from the same KColumnWidths, which
    // keeps names and cells in line.
    const auto cell = [this, row](QWidget* AWidget, int AColumn) {
        AWidget->setContentsMargins(8, 0, 8, 0);
        if (KColumnWidths[AColumn] > 0)
            AWidget->setFixedWidth(KColumnWidths[AColumn]);
        row->addWidget(AWidget, KColumnWidths[AColumn] > 0 ? 0 : 1);
    };
    const auto label = [this](const char* AName) {
        auto* l = new QLabel(this);
        l->setObjectName(QString::fromLatin1(AName));
        l->setTextFormat(Qt::PlainText);
        return l;
    };
    auto* nameCell = new QWidget(this);
    auto* nameRow = new QHBoxLayout(nameCell);
    nameRow->setContentsMargins(0, 0, 0, 0);
    Img_NoSync = label("Img_NoSync");
    Img_NoSync->setText(QStringLiteral("\u26a0"));
    // A name longer than its column is cut with a mark and named whole in its hint.
    auto* name = new TKvElidedLabel(this);
    name->setObjectName(QStringLiteral("Lab_Name"));
    Lab_Name = name;
    nameRow->addWidget(Img_NoSync);
    nameRow->addWidget(Lab_Name, 1);
    cell(nameCell, 0);
    Lab_Platform = label("Lab_Platform");
    cell(Lab_Platform, 1);
    Lab_LastModifyDate = label("Lab_LastModifyDate");
    cell(Lab_LastModifyDate, 2);
    Lab_URL = new QPushButton(this);
    Lab_URL->setObjectName(QStringLiteral("Lab_URL"));
    Lab_URL->setFlat(true);
    // The address is a flat button and not a label, so a click on it goes through the same tag
    // handler as the action buttons.
    Lab_URL->setProperty("tag", int(TSyncProjectAction::paCheck));
    Lab_URL->setCursor(Qt::PointingHandCursor);
    Lab_URL->setStyleSheet(QStringLiteral("text-align: left;"));
    cell(Lab_URL, 3);
    Lab_Code = label("Lab_Code");
    cell(Lab_Code, 4);
    Lab_Pwd = label("Lab_Pwd");
    cell(Lab_Pwd, 5);
    auto* teamCell = new QWidget(this);
    auto* teamRow = new QHBoxLayout(teamCell);
    teamRow->setContentsMargins(0, 0, 0, 0);
    Btn_Team = ActionButton(teamCell, "Btn_Team", QStringLiteral("\u263a"), TSyncProjectAction::paTeam);
    teamRow->addWidget(Btn_Team);
    teamRow->addStretch();
    cell(teamCell, 6);
    Img_State = label("Img_State");
    Img_State->setText(QStringLiteral("\u25cf"));
    Img_State->setStyleSheet(QStringLiteral("color: #2DB84D;"));
    cell(Img_State, 7);
    auto* publishCell = new QWidget(this);
    auto* publishRow = new QHBoxLayout(publishCell);
    publishRow->setContentsMargins(0, 0, 0, 0);
    Btn_Publish = new QPushButton(publishCell);
    Btn_Publish->setObjectName(QStringLiteral("Btn_Publish"));
    Btn_Publish->setProperty("tag", int(TSyncProjectAction::paPublished));
    Btn_Publish->setAutoDefault(false);
    Btn_Publish->setFocusPolicy(Qt::NoFocus);
    publishRow->addWidget(Btn_Publish);
    cell(publishCell, 8);
    Lay_Action = new QWidget(this);
    Lay_Action->setObjectName(QStringLiteral("Lay_Action"));
    auto* actions = new QHBoxLayout(Lay_Action);
    actions->setContentsMargins(0, 0, 0, 0);
    actions->setSpacing(4);
    Btn_Copy = ActionButton(Lay_Action, "Btn_Copy", QStringLiteral("\u2750"), TSyncProjectAction::paCopyURL);
    Btn_Review = ActionButton(Lay_Action, "Btn_Review", QStringLiteral("\u2709"), TSyncProjectAction::paReview);
    Btn_Download = ActionButton(Lay_Action, "Btn_Download", QStringLiteral("\u2193"), TSyncProjectAction::paDownload);
    Btn_Del = ActionButton(Lay_Action, "Btn_Del", QStringLiteral("\u2715"), TSyncProjectAction::paRemove);
    Btn_Setting = ActionButton(Lay_Action, "Btn_Setting", QStringLiteral("\u2042"), TSyncProjectAction::paPassword);
    Btn_HistoryVersion =
        ActionButton(Lay_Action, "Btn_HistoryVersion", QStringLiteral("\u21ba"), TSyncProjectAction::paHistory);
    Btn_Replace = ActionButton(Lay_Action, "Btn_Replace", QStringLiteral("\u21e9"), TSyncProjectAction::paReplace);
    // The layout order is set here and not by the order of creation: copy, review, download,
    // delete, password, history, replace.
    for (QPushButton* b : {Btn_Copy, Btn_Review, Btn_Download, Btn_Del, Btn_Setting, Btn_HistoryVersion, Btn_Replace})
        actions->addWidget(b);
    actions->addStretch();
    cell(Lay_Action, 9);
    Btn_Copy->setToolTip(MessageTexts[msgCloudCopyShareURL]);
    Btn_Review->setToolTip(MessageTexts[msgEnterpriseProjectNotifyReview]);
    Btn_Download->setToolTip(MessageTexts[msgEnterpriseProjectOpen] + QStringLiteral(" (Enter)"));
    Btn_Del->setToolTip(MessageTexts[msgDelete] + QStringLiteral(" (Del)"));
    Btn_Setting->setToolTip(MessageTexts[msgCloudSharePasswordProtect]);
    Btn_Team->setToolTip(MessageTexts[msgEnterpriseProjectContributors]);
    Btn_HistoryVersion->setToolTip(MessageTexts[msgCloudProjectViewHistory]);
    Btn_Replace->setToolTip(MessageTexts[msgEnterpriseReplaceLocalData]);
    // Connects all the buttons found below the row, nested cells included, so it must come after
    // the last of them is made. A button added later needs a "tag" too: a missing property reads
    // as 0 and would run the action with that value.
    for (QPushButton* b : findChildren<QPushButton*>())
        connect(b, &QPushButton::clicked, this, [this, b] { RunAction(TSyncProjectAction(b->property("tag").toInt())); });
    // A new row starts without its action buttons; UpdateSelection shows them once the row is
    // current.
    SetSelected(false);
}

TFrameProjectItemRender::~TFrameProjectItemRender()
{
    // The handler captures this row, so it comes off before the record is destroyed.
    if (FProjectInfo)
        FProjectInfo->RemoveEvent(QStringLiteral("Change"), {this, 0, {}});
}

// Takes ownership of the record and redraws whenever it reports "Change". The handler is taken off
// the old record first, because the assignment destroys that record. With null the labels keep
// what they showed, as ShowRecord returns early.
void TFrameProjectItemRender::SetProjectInfo(std::unique_ptr<TProjectInfo> AValue)
{
    if (FProjectInfo)
        FProjectInfo->RemoveEvent(QStringLiteral("Change"), {this, 0, {}});
    FProjectInfo = std::move(AValue);
    if (FProjectInfo)
        FProjectInfo->AddEvent(QStringLiteral("Change"), {this, 0, [this](QObject*) { ShowRecord(); }});
    ShowRecord();
}

// Fills the cells from the record and ends with the button states. An empty FID means the project
// was never uploaded. Such a row shows its name, date and the warning sign; an uploaded one adds
// the platform; a published one also adds the address, password and green dot.
void TFrameProjectItemRender::ShowRecord()
{
    if (!FProjectInfo)
        return;
    const TProjectInfo& p = *FProjectInfo;
    Lab_Name->SetFullText(p.FTitle);
    Lab_LastModifyDate->setText(p.FLastUpdatTime.isValid()
                                    ? p.FLastUpdatTime.toLocalTime().toString(QStringLiteral("MM/dd/yyyy hh:mm"))
                                    : QString());
    const bool synced = !p.FID.isEmpty();
    const bool published = synced && p.IsPublished();
    Lab_Platform->setText(synced ? EnumStrManager()->GetEnumStr(p.FPlatform) : QString());
    Lab_URL->setText(published ? p.ShareURL() : QString());
    Lab_URL->setEnabled(!Lab_URL->text().isEmpty());
    // The code is shown only for published projects of the mobile and pad platforms; on others the
    // cell stays empty.
    const bool codeShown =
        published && (p.FPlatform == TWirePlatform::WtMobile || p.FPlatform == TWirePlatform::WtPad);
    Lab_Code->setText(codeShown ? p.Key() : QString());
    Lab_Pwd->setText(published ? p.Password() : QString());
    Img_NoSync->setVisible(!synced);
    Img_NoSync->setToolTip(synced ? QString() : MessageTexts[msgEnterpriseProjectIsNotSync]);
    Img_State->setVisible(published);
    // The caption names what a click would do, so it is the opposite of the present state.
    Btn_Publish->setText(p.IsPublished() ? MessageTexts[msgCloudUnRelease] : MessageTexts[msgCloudRelease]);
    ApplyPermissions();
}

// Enables a button when both the project's state and the user's rights permit its action. For the
// user's own project, uploaded but not published, the team, delete, download, replace, publish and
// history buttons are on, while copy, review and password stay off until it is published.
void TFrameProjectItemRender::ApplyPermissions()
{
    if (!FProjectInfo)
        return;
    const TProjectInfo& p = *FProjectInfo;
    const bool synced = !p.FID.isEmpty();
    const bool published = synced && p.IsPublished();
    // The user's own project passes without a question to the permission table.
    const auto allowed = [&p](TSyncProjectAction A) { return p.IsMine() || IsTeamProjectActionAllowed(p, A, false); };
    Btn_Team->setEnabled(synced && allowed(TSyncProjectAction::paTeam));
    Btn_Copy->setEnabled(published && allowed(TSyncProjectAction::paCopyURL));
    Btn_Del->setEnabled(allowed(TSyncProjectAction::paRemove));
    Btn_Download->setEnabled(allowed(TSyncProjectAction::paDownload));
    // Reads the state just given to the download button, so it must stay below that line.
    // Replacing also needs a cloud copy to fetch.
    Btn_Replace->setEnabled(Btn_Download->isEnabled() && synced);
    Btn_Review->setEnabled(published && allowed(TSyncProjectAction::paReview));
    Btn_Publish->setEnabled(synced && allowed(TSyncProjectAction::paPublished));
    Btn_Setting->setEnabled(published && allowed(TSyncProjectAction::paPassword));
    Btn_HistoryVersion->setEnabled(synced && allowed(TSyncProjectAction::paHistory));
}

void TFrameProjectItemRender::SetSelected(bool AValue)
{
    FSelected = AValue;
    // A project that was never uploaded has nothing to publish, so its button stays hidden even in
    // the selected row.
    Btn_Publish->setVisible(AValue && FProjectInfo && !FProjectInfo->FID.isEmpty());
    Lay_Action->setVisible(AValue);
}

void TFrameProjectItemRender::Refresh() { ShowRecord(); }

void TFrameProjectItemRender::RunAction(TSyncProjectAction AAction)
{
    if (!FProjectInfo || !OnProjectAction)
        return;
    // The action may remove this row: it runs once the click has returned.
    QPointer<TFrameProjectItemRender> self(this);
    // The timer is bound to this row and does not fire once the row is destroyed. The record and
    // the handler are tested again, since either may have changed by the time the event loop gets
    // here.
    QTimer::singleShot(0, this, [self, AAction] {
        if (self && self->FProjectInfo && self->OnProjectAction)
            self->OnProjectAction(self->FProjectInfo.get(), AAction);
    });
}

// ---- the list ----------------------------------------------------------------------------

TFormTeamProjectList::TFormTeamProjectList(QWidget* AOwner) : TFrm_Dialog(AOwner)
{
    setObjectName(QStringLiteral("FormTeamProjectList"));
    auto* box = qobject_cast<QBoxLayout*>(ContentArea()->layout());
    auto* rows = new QVBoxLayout;
    rows->setContentsMargins(20, 10, 20, 10);
    auto* top = new QHBoxLayout;
    Btn_Refresh = new QPushButton(this);
    Btn_Refresh->setObjectName(QStringLiteral("Btn_Refresh"));
    Btn_Refresh->setAutoDefault(false);
    top->addWidget(Btn_Refresh);
    top->addStretch();
    Edt_Search = new QLineEdit(this);
    Edt_Search->setObjectName(QStringLiteral("Edt_Search"));
    Edt_Search->setClearButtonEnabled(true);
    Edt_Search->setFixedWidth(240);
    top->addWidget(Edt_Search);
    rows->addLayout(top);
    auto* header = new QWidget(this);
    header->setObjectName(QStringLiteral("Lay_Head"));
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(0, 0, 0, 0);
    headerRow->setSpacing(0);
    // Ten labels, one for each cell of a row. The last two, above the publish button and the
    // action buttons, get no name in InitStringResource.
    for (int i = 0; i < 10; ++i) {
        QLabel* l = NewColumnHeader(header, 8);
        const int w = TFrameProjectItemRender::KColumnWidths[i];
        if (w > 0)
            l->setFixedWidth(w);
        headerRow->addWidget(l, w > 0 ? 0 : 1);
        FHeaderLabels << l;
    }
    auto* list = new TProjectListView(this);
    list->SetHeader(header);
    Lst_Project = list;
    Lst_Project->setObjectName(QStringLiteral("Lst_Project"));
    Lst_Project->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The filter sees key presses before the list does, so keys meant for the dialog can be taken
    // from it.
    Lst_Project->installEventFilter(this);
    rows->addWidget(Lst_Project, 1);
    Lab_Msg = new QLabel(this);
    Lab_Msg->setObjectName(QStringLiteral("Lab_Msg"));
    Lab_Msg->setAlignment(Qt::AlignCenter);
    Lab_Msg->hide();
    rows->addWidget(Lab_Msg);
    const TCloudDialogBottom bottom = AddCloudDialogBottom(this, rows);
    Pb_Download = bottom.Bar;
    Btn_Close = bottom.Close;
    box->addLayout(rows, 1);
    // The dialog has its own progress bar and Close button, so no standard buttons are asked for
    // and the standard bottom bar is hidden.
    DoCreateInitia(TDialogButtonTypes(), TDialogShortKeyTypes(StEscape), false);
    BottomBar()->hide();
    SetFormCanClose(true);
    // Wide enough for every column and the row's seven action buttons side by side.
    resize(1380 + KMarginLeft + KMarginRight, 650 + KMarginTop + KMarginBottom);

    FSearchTimer = new QTimer(this);
    // A single-shot timer restarted by each keystroke, so the search runs once typing has paused
    // for KSearchDelayMs and not for each letter.
    FSearchTimer->setSingleShot(true);
    FSearchTimer->setInterval(KSearchDelayMs);
    connect(FSearchTimer, &QTimer::timeout, this, &TFormTeamProjectList::DoSearch);
    connect(Edt_Search, &QLineEdit::textChanged, this, [this] { FSearchTimer->start(); });
    connect(Btn_Close, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });
    connect(Btn_Refresh, &QPushButton::clicked, this, &TFormTeamProjectList::LoadProjects);
    connect(Lst_Project, &QListWidget::currentRowChanged, this, &TFormTeamProjectList::UpdateSelection);
    // A double click does the same as Enter on the row: it opens or downloads the project.
    connect(Lst_Project, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* AItem) {
        if (auto* row = qobject_cast<TFrameProjectItemRender*>(Lst_Project->itemWidget(AItem)))
            RunAction(row->ProjectInfo(), TSyncProjectAction::paDownload);
    });
}

TFormTeamProjectList::~TFormTeamProjectList() = default;

void TFormTeamProjectList::InitStringResource()
{
    SetTitle(MessageTexts[msgEnterpriseTeamProjectList]);
    // The order must follow the columns of the row widget, as texts and header labels are paired
    // by index.
    const TWireMessageID headers[] = {msgCloudPublishProjectName, msgEnterpriseSyncProjectPlatform,
                                      msgCloudPublishLastUpdateDate, msgCloudShareURL, msgCloudPublishMatchKey,
                                      msgCloudSharePassword, msgEnterpriseContributors, msgCloudPublishState};
    for (int i = 0; i < 8; ++i)
        SetColumnHeaderName(FHeaderLabels[i], MessageTexts[headers[i]]);
    Btn_Close->setText(MessageTexts[msgClose]);
    Btn_Refresh->setText(MessageTexts[msgRefresh]);
    Edt_Search->setPlaceholderText(MessageTexts[msgCloudPleaseInputSearchName]);
    Lab_Msg->setText(MessageTexts[msgCloudNoSearchedProject]);
}

void TFormTeamProjectList::showEvent(QShowEvent* AEvent)
{
    TFrm_Dialog::showEvent(AEvent);
    // The first showing loads the list. A later one keeps what is there, and the user reloads with
    // the refresh button.
    if (FStarted)
        return;
    FStarted = true;
    LoadProjects();
}

// Gives one entry for each list item, in list order, with null where an item has no row widget.
// Callers rely on an index here being the list's row number, so nulls must not be dropped.
QList<TFrameProjectItemRender*> TFormTeamProjectList::Rows() const
{
    QList<TFrameProjectItemRender*> out;
    for (int i = 0; i < Lst_Project->count(); ++i)
        out << qobject_cast<TFrameProjectItemRender*>(Lst_Project->itemWidget(Lst_Project->item(i)));
    return out;
}

// Compares addresses, not IDs, so it finds the row that owns this very record. A clone from
// FProjectList, or a record from before a reload, gives null.
TFrameProjectItemRender* TFormTeamProjectList::RowOf(const TProjectInfo* AProject) const
{
    for (TFrameProjectItemRender* row : Rows())
        if (row && row->ProjectInfo() == AProject)
            return row;
    return nullptr;
}

// Locks the list, the refresh and the closing of the dialog while a request runs. The progress bar
// is reset and hidden on unlocking, but not shown on locking: that is left to the first progress
// report of a download.
void TFormTeamProjectList::SetBusy(bool AValue)
{
    FBusy = AValue;
    Btn_Refresh->setEnabled(!AValue);
    Btn_Close->setEnabled(!AValue);
    Lst_Project->setEnabled(!AValue);
    SetFormCanClose(!AValue);
    if (!AValue) {
        Pb_Download->setValue(0);
        Pb_Download->parentWidget()->hide();
    }
}

// Adds one row and gives it ownership of the record. The title is read before the move, after
// which AProject is empty.
void TFormTeamProjectList::AddRow(std::unique_ptr<TProjectInfo> AProject)
{
    auto* item = new QListWidgetItem(Lst_Project);
    // The title for accessibility only: the row widget shows the name, and a title the list
    // drew itself under the (transparent) row would show the name twice over itself.
    item->setData(Qt::AccessibleTextRole, AProject->FTitle);
    auto* row = new TFrameProjectItemRender(Lst_Project);
    row->OnProjectAction = [this](TProjectInfo* AInfo, TSyncProjectAction AAction) { RunAction(AInfo, AAction); };
    // The record goes in before the size is taken below, as the row's minimum width depends on the
    // texts it shows.
    row->SetProjectInfo(std::move(AProject));
    // A list narrower than the row's cells (a small screen) scrolls sideways to them.
    item->setSizeHint(QSize(row->minimumSizeHint().width(), KTeamRowHeight));
    Lst_Project->setItemWidget(item, row);
}

// Starts over: clears the rows and the stored clones, adds the local projects at once and appends
// the service's when they arrive. Each record is cloned before it is moved into its row, so
// FProjectList stays complete while searches throw rows away.
void TFormTeamProjectList::LoadProjects()
{
    Lst_Project->clear();
    FProjectList.clear();
    Lab_Msg->hide();
    {
        // Clearing the field would otherwise report a text change and start the search timer, and
        // that search would rebuild rows still being loaded.
        const QSignalBlocker quiet(Edt_Search);
        Edt_Search->clear();
    }
    // Stops a search that was already waiting from a keystroke before the reload.
    FSearchTimer->stop();
    SetBusy(true);
    TProjectInfoList local;
    EnterpriseFileManager().GetLocalFileProjects(local);
    for (auto& p : local) {
        FProjectList.push_back(p->Clone());
        AddRow(std::move(p));
    }
    // The answer may come after the dialog was destroyed; the guarded pointer is then null and the
    // callbacks do nothing.
    QPointer<TFormTeamProjectList> self(this);
    TTeamManager::Instance().LoadProjectInfoList(
        this,
        [self](TProjectInfoList& AList) {
            if (!self)
                return;
            self->SetBusy(false);
            // Painting is held back while the rows go in, so a long list is drawn once and not
            // after each row.
            self->Lst_Project->setUpdatesEnabled(false);
            for (auto& p : AList) {
                self->FProjectList.push_back(p->Clone());
                self->AddRow(std::move(p));
            }
            self->Lst_Project->setUpdatesEnabled(true);
            if (self->Lst_Project->count() > 0) {
                // Making the first row current triggers UpdateSelection, which brings up its
                // buttons. The focus makes Enter and Del work right away.
                self->Lst_Project->setCurrentRow(0);
                self->Lst_Project->setFocus();
            }
        },
        [self](const QString& AMessage) {
            if (!self)
                return;
            self->SetBusy(false);
            // The local rows added before the request stay usable when the service can't be
            // reached.
            if (self->Lst_Project->count() > 0)
                self->Lst_Project->setCurrentRow(0);
            TToast::ShowToast(AMessage);
        });
}

// Rebuilds the rows from the stored clones without asking the service. The text is trimmed and
// both sides are upper-cased: " shop " becomes "SHOP" and matches "Web Shop". An empty text shows
// all projects. The old rows go together with their records, so code that waits for an answer must
// not hold a plain pointer to one.
void TFormTeamProjectList::DoSearch()
{
    FSearchTimer->stop();
    const QString text = Edt_Search->text().trimmed().toUpper();
    Lst_Project->clear();
    for (const auto& p : FProjectList)
        if (text.isEmpty() || p->FTitle.toUpper().contains(text))
            AddRow(p->Clone());
    Lab_Msg->setVisible(Lst_Project->count() == 0);
    if (Lst_Project->count() > 0)
        Lst_Project->setCurrentRow(0);
}

// Shows the action buttons on the current row and hides them on the others. It runs on a change of
// the current row, and RemoveRow calls it directly.
void TFormTeamProjectList::UpdateSelection()
{
    const int current = Lst_Project->currentRow();
    const QList<TFrameProjectItemRender*> rows = Rows();
    for (int i = 0; i < rows.size(); ++i)
        if (rows[i])
            rows[i]->SetSelected(i == current);
    TFrameProjectItemRender* selected = current >= 0 && current < rows.size() ? rows[current] : nullptr;
    if (!selected || !selected->ProjectInfo())
        return;
    // The user's role in this project is set before Refresh, because Refresh asks the access
    // manager for the permissions behind the buttons.
    AccessManager()->SetUserProjectRoleInfo(selected->ProjectInfo()->IsMine() ? prOwner : prMember);
    selected->Refresh();
}

bool TFormTeamProjectList::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    // A key of the project list is handled by the dialog and reported as consumed, so the list
    // does not also act on it. Other events go the normal way.
    if (AWatched == Lst_Project && IsProjectListKey(AEvent)) {
        keyPressEvent(static_cast<QKeyEvent*>(AEvent));
        return true;
    }
    return TFrm_Dialog::eventFilter(AWatched, AEvent);
}

// Handles keys that arrive directly and those passed on by eventFilter. The key's meaning is
// worked out with regard to whether the search field has the focus. Keys without a meaning here go
// to the base class, which keeps its own shortcuts working.
void TFormTeamProjectList::keyPressEvent(QKeyEvent* AEvent)
{
    const TProjectListKey key = ProjectListKeyOf(AEvent, Edt_Search->hasFocus());
    if (key == TProjectListKey::None) {
        TFrm_Dialog::keyPressEvent(AEvent);
        return;
    }
    AEvent->accept();
    if (key == TProjectListKey::Search) {
        Edt_Search->setFocus();
        return;
    }
    const int row = Lst_Project->currentRow();
    const QList<TFrameProjectItemRender*> rows = Rows();
    // With no current row, currentRow is -1; this and a running request end the key press without
    // an action.
    if (FBusy || row < 0 || row >= rows.size() || !rows[row])
        return;
    RunAction(rows[row]->ProjectInfo(),
              key == TProjectListKey::Remove ? TSyncProjectAction::paRemove : TSyncProjectAction::paDownload);
}

// Copies a changed record over the stored clone with the same FID, so the change survives the next
// search. Records without an FID are passed over, as an empty ID would match all the local
// projects alike.
void TFormTeamProjectList::KeepRecord(const TProjectInfo* AProject)
{
    for (auto& kept : FProjectList)
        if (!AProject->FID.isEmpty() && kept->FID == AProject->FID)
            kept = AProject->Clone();
}

// The one gate for buttons, keys and double clicks. The record must belong to a row still in the
// list, since an action is deferred by the row and the list may have been rebuilt in between.
void TFormTeamProjectList::RunAction(TProjectInfo* AProject, TSyncProjectAction AAction)
{
    if (!AProject || FBusy || !RowOf(AProject))
        return;
    // The user's own project goes on even where the permission table refuses, in line with the
    // rule that enables the row's buttons.
    if (!IsTeamProjectActionAllowed(*AProject, AAction, true) && !AProject->IsMine())
        return;
    switch (AAction) {
    case TSyncProjectAction::paPublished: DoPublish(AProject); break;
    case TSyncProjectAction::paPassword: DoPassword(AProject); break;
    case TSyncProjectAction::paCopyURL:
        QApplication::clipboard()->setText(AProject->ShareURL());
        TToast::ShowToast(MessageTexts[msgCloudCopyURLSuccess]);
        break;
    case TSyncProjectAction::paCheck:
        // The address comes from the service: only a web address reaches the browser.
        if (!AProject->ShareURL().isEmpty() && !OpenWebAddress(AProject->ShareURL()))
            TToast::ShowToast(MessageTexts[msgCloudUnsafeAddress]);
        break;
    case TSyncProjectAction::paDownload: DoDownload(AProject, false); break;
    case TSyncProjectAction::paReplace: {
        TFormForceDownloadTips tips(this);
        // The question's Yes button closes it with mrYes. A result other than mrOk or mrYes leaves
        // the local copy untouched.
        const int answer = tips.exec();
        if (answer == mrOk || answer == mrYes)
            DoDownload(AProject, true);
        break;
    }
    case TSyncProjectAction::paHistory: {
        // The revision view hands back a file to open, and the guard covers the case that this
        // dialog has gone by then.
        QPointer<TFormTeamProjectList> self(this);
        ShowTeamProjectRevisions(AProject->FID, AProject->FTitle, [self](const QString& AFile) {
            if (self)
                self->OpenFile(AFile);
        });
        break;
    }
    case TSyncProjectAction::paRemove: DoRemove(AProject); break;
    case TSyncProjectAction::paReview: DoReview(AProject); break;
    case TSyncProjectAction::paTeam: DoTeam(AProject); break;
    }
}

// Ends the dialog with a file to open. The lock is lifted first, because SetBusy(true) forbids
// closing. The handler gets the file name before the dialog closes with mrOk.
void TFormTeamProjectList::OpenFile(const QString& AFileName)
{
    SetBusy(false);
    if (OnOpenDownloadProject)
        OnOpenDownloadProject(AFileName);
    SetModalResult(mrOk);
}

// Opens the project's local copy or fetches one. Never uploaded: the local file is opened.
// Uploaded with a copy on disk: that copy is opened without a download, unless AReplace is set.
// Otherwise the file is downloaded, to the existing path if there is one and else to a new path
// made from the title and ID.
void TFormTeamProjectList::DoDownload(TProjectInfo* AProject, bool AReplace)
{
    // A project never uploaded lives only in its local file.
    if (AProject->FID.isEmpty()) {
        // Replacing a project that has no cloud copy does nothing, as there is nothing to fetch.
        if (!AReplace)
            OpenFile(AProject->FLocalPath);
        return;
    }
    const QString existing = EnterpriseFileManager().GetFilePathBySyncID(AProject->FID);
    if (!existing.isEmpty() && !AReplace) {
        OpenFile(existing);
        return;
    }
    // A replaced copy is written over only once the new one arrived whole and is a project.
    const QString target =
        existing.isEmpty() ? EnterpriseFileManager().MakeFilePath(AProject->FTitle, QString(), AProject->FID) : existing;
    // No path could be made for the new file, so this ends before the form is locked.
    if (target.isEmpty()) {
        TAlert::Ok(MessageTexts[msgRequestFileDownloadError]);
        return;
    }
    // A first download may go to a folder that does not exist yet.
    QDir().mkpath(QFileInfo(target).absolutePath());
    SetBusy(true);
    Pb_Download->setValue(0);
    QPointer<TFormTeamProjectList> self(this);
    // Shared by the failure paths below. It unlocks the form before the alert, so the list is
    // usable again when the alert closes.
    const auto fail = [self](const QString& AMessage) {
        if (!self)
            return;
        self->SetBusy(false);
        TAlert::Ok(AMessage);
    };
    // Copied, since the callbacks run later and the record may have been destroyed with its row by
    // then.
    const QString syncID = AProject->FID;
    // Two steps: ask the service for the download address, then fetch the file from it. The form
    // stays locked across both and is released by OpenFile or by fail.
    TSyncManager::GetProjectDownloadURL(
        this, target, syncID,
        [self, fail, syncID](const QString& AURL, const QString& ASavePath) {
            if (!self)
                return;
            // Written beside the copy and checked there; only a project that opens, this
            // team project, takes the copy's place.
            TCloudRequest::DownloadFileTo(
                self, AURL, ASavePath, [syncID](const QString& AFile) { return TeamCopyProblem(AFile, syncID); },
                [self, ASavePath] {
                    if (self)
                        self->OpenFile(ASavePath);
                },
                [fail](const QString& AProblem) {
                    TLogger::GetInstance()->Warn(QStringLiteral("team project download refused: ") + AProblem);
                    fail(DownloadRefusalText(AProblem, MessageTexts[msgEnterpriseReplaceNotProject]));
                },
                [fail](const QString& AMessage) { fail(DownloadFailureText(AMessage, MessageTexts[msgRequestFileDownloadError])); },
                [self](int APercent) {
                    if (!self)
                        return;
                    // The bar appears with the first progress report, so a request that fails
                    // before that never shows it.
                    self->Pb_Download->parentWidget()->show();
                    self->Pb_Download->setValue(APercent);
                });
        },
        fail);
}

// Removes a project after a confirmation. One that is open is refused first. The question's
// wording depends on whether there is a cloud copy.
void TFormTeamProjectList::DoRemove(TProjectInfo* AProject)
{
    if (TTeamManager::Instance().IsOpenProject(*AProject)) {
        TAlert::Ok(MessageTexts[msgEnterpriseProjectDontDeleteWhenOpen]);
        return;
    }
    const bool synced = !AProject->FID.isEmpty();
    if (!TAlert::CheckInput(MessageTexts[synced ? msgEnterpriseProjectServerDeleteQuery
                                                : msgEnterpriseProjectLocalDeleteQuery],
                            QString(), QStringLiteral("delete"), MessageTexts[msgPrompt]))
        return;
    // A project that was never uploaded needs no request; its file and row go at once.
    if (!synced) {
        RemoveRow(AProject);
        return;
    }
    SetBusy(true);
    QPointer<TFormTeamProjectList> self(this);
    // The search field stays usable during the request, and a search rebuilds the rows and
    // destroys this record. The guard then turns null and the success callback just unlocks the
    // form.
    QPointer<TProjectInfo> project(AProject);
    // The cloud copy goes first and the local file only after success, so a refused request leaves
    // the row and the file in place.
    TSyncManager::RemoveCloudProject(
        this, AProject,
        [self, project](TProjectInfo*) {
            if (self && project)
                self->RemoveRow(project);
            else if (self)
                self->SetBusy(false);
        },
        [self](const QString& AMessage) {
            if (!self)
                return;
            self->SetBusy(false);
            TAlert::Ok(AMessage);
        });
}

// Deletes the local file, the stored clone and the row, then tells the rest of the program. A file
// that could not be deleted gives a hint, but the row is removed all the same.
void TFormTeamProjectList::RemoveRow(TProjectInfo* AProject)
{
    SetBusy(false);
    // Copied because the record belongs to the row deleted below, while the ID and path are still
    // needed for the signal at the end.
    const QString id = AProject->FID;
    const QString path = AProject->FLocalPath;
    const bool deleted = id.isEmpty() ? EnterpriseFileManager().DeleteFileByFilePath(path)
                                      : EnterpriseFileManager().DeleteFileBySyncID(id);
    if (!deleted)
        TToast::ShowToast(MessageTexts[msgEnterpriseProjectLocalDeleteFailedHint]);
    // An uploaded project is matched by its ID. Local ones all have an empty ID, so for them the
    // path must match as well; otherwise removing one would drop all the local projects from the
    // store.
    FProjectList.erase(std::remove_if(FProjectList.begin(), FProjectList.end(),
                                      [&](const std::unique_ptr<TProjectInfo>& P) {
                                          return id.isEmpty() ? P->FID.isEmpty() && P->FLocalPath == path
                                                              : P->FID == id;
                                      }),
                       FProjectList.end());
    const QList<TFrameProjectItemRender*> rows = Rows();
    const int index = int(rows.indexOf(RowOf(AProject)));
    if (index < 0)
        return;
    // The item taken out belongs to this code and must be deleted.
    delete Lst_Project->takeItem(index);
    // The selection stays at the same position: after removing index 1 the next project, now at
    // index 1, is selected. After removing index 4 of five rows, four are left and min(4, 3)
    // selects the last.
    if (Lst_Project->count() > 0)
        Lst_Project->setCurrentRow(std::min(index, Lst_Project->count() - 1));
    // Called directly too, because the row number may stay the same while another project has
    // moved into it.
    UpdateSelection();
    Lst_Project->setFocus();
    // Sent last, when the list and the store no longer hold the project, so a receiver that looks
    // here finds the final state.
    emit TTeamManager::Instance().ProjectRemoved(id, path);
}

// Asks the service to change the published state, with the form locked meanwhile. On success the
// record is copied to the store, so a later search shows the new state; on failure the store keeps
// the old one.
void TFormTeamProjectList::DoPublish(TProjectInfo* AProject)
{
    SetBusy(true);
    QPointer<TFormTeamProjectList> self(this);
    QPointer<TProjectInfo> project(AProject);
    TSyncManager::PublishedProject(
        this, AProject,
        [self, project](TProjectInfo*) {
            if (!self)
                return;
            self->SetBusy(false);
            if (project)
                self->KeepRecord(project);
        },
        [self](const QString& AMessage, TProjectInfo*) {
            if (!self)
                return;
            self->SetBusy(false);
            TAlert::Ok(AMessage);
        });
}

void TFormTeamProjectList::DoPassword(TProjectInfo* AProject)
{
    // The dialog runs its own event loop, in which a pending search can rebuild the rows. The
    // record is therefore tested again before the password is written to it.
    QPointer<TProjectInfo> project(AProject);
    QString password;
    bool ok = false;
    {
        TForm_SetSharePassword dialog(this);
        // The dialog is given the team's request function, so the password is sent through the
        // team's sync manager.
        dialog.SetTeamMode(&TSyncManager::ChangeSharePassword);
        dialog.SetProject(AsCloudProject(*AProject));
        ok = dialog.exec() == mrOk || dialog.ModalResult() == mrOk;
        password = dialog.NewPassword();
    }
    if (!ok || !project)
        return;
    // The row's record is updated first and then cloned into the store; in the reverse order the
    // store would keep the old password.
    project->SetPassword(password);
    KeepRecord(project);
}

void TFormTeamProjectList::DoReview(TProjectInfo* AProject)
{
    TForm_SendReview dialog(this);
    dialog.SetTeamProjectInfo(AsCloudProject(*AProject));
    // The result is not used, since sending a review changes nothing in the list.
    dialog.exec();
}

void TFormTeamProjectList::DoTeam(TProjectInfo* AProject)
{
    TFrm_EnterpriseProjectContributors view(this);
    QPointer<TFormTeamProjectList> self(this);
    QPointer<TProjectInfo> project(AProject);
    // A project handed over here is no longer the user's (or has become theirs): the row's
    // buttons follow at once.
    view.OnChangeOwner = [self, project](qint32 ANewOwner) {
        if (!self || !project)
            return;
        project->SetIsMine(ANewOwner == SignedInUser().NumericID());
        self->KeepRecord(project);
    };
    TEnterpriseProjectInfo info;
    info.FServerID = AProject->FID;
    info.FTitle = AProject->FTitle;
    info.FIsMine = AProject->IsMine();
    // Zero stands for an owner not known here. If the service then marks member 57 as the owner,
    // the view finds 0 different from 57 and calls OnChangeOwner(57), which sets the record right
    // without a handover.
    info.FOwner = AProject->IsMine() ? SignedInUser().NumericID() : 0;
    info.FTeamID = AProject->FTeamID;
    // Comes after the handler is set, because loading the contributors can already report an
    // owner.
    view.SetProjectInfo(info);
    view.exec();
}

// ---- the replace question ----------------------------------------------------------------

TFormForceDownloadTips::TFormForceDownloadTips(QWidget* AOwner) : TFrm_Dialog(AOwner)
{
    setObjectName(QStringLiteral("FormForceDownloadTips"));
    auto* box = qobject_cast<QBoxLayout*>(ContentArea()->layout());
    auto* rows = new QVBoxLayout;
    rows->setContentsMargins(24, 16, 24, 10);
    Lab_Tips = new QLabel(this);
    Lab_Tips->setObjectName(QStringLiteral("Lab_Tips"));
    Lab_Tips->setWordWrap(true);
    rows->addWidget(Lab_Tips, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    Btn_Yes = new QPushButton(this);
    Btn_Yes->setObjectName(QStringLiteral("Btn_Yes"));
    Btn_Yes->setMinimumWidth(86);
    Btn_No = new QPushButton(this);
    Btn_No->setObjectName(QStringLiteral("Btn_No"));
    Btn_No->setMinimumWidth(66);
    // Enter answers Yes, so it replaces the local copy.
    Btn_Yes->setDefault(true);
    buttons->addWidget(Btn_Yes);
    buttons->addWidget(Btn_No);
    rows->addLayout(buttons);
    box->addLayout(rows, 1);
    // As in the list dialog, the form has its own buttons, and the standard bar is hidden below.
    DoCreateInitia(TDialogButtonTypes(), TDialogShortKeyTypes(StEscape), false);
    BottomBar()->hide();
    SetFormCanClose(true);
    resize(420 + KMarginLeft + KMarginRight, 160 + KMarginTop + KMarginBottom);
    // mrYes is one of the two results RunAction takes as consent; mrNo is neither of them, so
    // nothing is downloaded.
    connect(Btn_Yes, &QPushButton::clicked, this, [this] { SetModalResult(mrYes); });
    connect(Btn_No, &QPushButton::clicked, this, [this] { SetModalResult(mrNo); });
}

void TFormForceDownloadTips::InitStringResource()
{
    SetTitle(MessageTexts[msgPrompt]);
    Lab_Tips->setText(MessageTexts[msgEnterpriseReplaceTips]);
    Btn_Yes->setText(MessageTexts[msgYes]);
    Btn_No->setText(MessageTexts[msgNo]);
}

#include "moc_Form.TeamProjectList.cpp"
