/*
 * Shows the cloud revisions of one project, saves a chosen one to a file and passes that file on
 * to be opened. The manager runs the dialog modally; the first show requests the list, each
 * revision becomes a row, and the rows call back into the dialog with their own revision. Project
 * name, cloud id and demo flag must be set before the dialog runs, because that first show uses
 * them. A modal result of mrOk means that the user wants the file opened, and only then does the
 * manager read its name. The demo takes the same path with a local file in place of the network.
 */
#include "cloud/personal/FormCloudProjectInfoDlg.h"

#include "Libs/KvComs/KvElidedLabel.h"
#include "cloud/FormCloudDialogParts.h"

#include "Libs/KvComs/UAlert.h"
#include "Libs/KvComs/UPromptWindows.h"
#include "PCommon/Language/UMessageID.h"
#include "Tavren/USysUtils.h"
#include "Tavren/UWireTypes.h"
#include "cloud/personal/UCloudUtils.h"

#include <QApplication>
#include <QBoxLayout>
#include <QClipboard>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>

// Returned by reference, so assigning to it replaces the file dialog for the whole program. A
// replacement must keep the contract: the chosen path, or an empty string when the user cancels.
std::function<QString(const QString&)>& SelectCloudDownloadFileHook()
{
    static std::function<QString(const QString&)> hook = [](const QString& AProposedName) {
        QFileDialog dialog(GetMainForm(), QString(), AProposedName, QStringLiteral("Wirefold Project (*.wf)"));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        // Added only to a name typed without a suffix: plan becomes plan.wf.
        dialog.setDefaultSuffix(QStringLiteral("wf"));
        // The dialog asks before an existing file is replaced.
        return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty() ? dialog.selectedFiles().first()
                                                                                       : QString();
    };
    return hook;
}

// ---- one row -----------------------------------------------------------------------------

TFrame_CloudProjectInfoRender::TFrame_CloudProjectInfoRender(QWidget* AParent) : QWidget(AParent)
{
    setObjectName(QStringLiteral("Frame_CloudProjectInfoRender"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 4, 10, 4);
    Lab_Version = new QLabel(this);
    Lab_Version->setObjectName(QStringLiteral("Lab_Version"));
    Lab_Version->setFixedWidth(70);
    Lab_Owner = new QLabel(this);
    Lab_Owner->setObjectName(QStringLiteral("Lab_Owner"));
    Lab_Owner->setFixedWidth(110);
    // The owner column stays hidden until SetShowOwner asks for it, in step with its header.
    Lab_Owner->hide();
    Lab_Date = new QLabel(this);
    Lab_Date->setObjectName(QStringLiteral("Lab_Date"));
    Lab_Date->setFixedWidth(150);
    Lab_Comment = new QLabel(this);
    Lab_Comment->setObjectName(QStringLiteral("Lab_Comment"));
    Btn_Download = new QPushButton(this);
    Btn_Download->setObjectName(QStringLiteral("Btn_Download"));
    Btn_Preview = new QPushButton(this);
    Btn_Preview->setObjectName(QStringLiteral("Btn_Preview"));
    Btn_Download->setText(QStringLiteral("\u2193"));
    Btn_Preview->setText(QStringLiteral("\u2750"));
    // Push buttons in a QDialog are auto-default, so without this Return could press one of them.
    // They stay hidden until their row is selected.
    for (QPushButton* b : {Btn_Download, Btn_Preview}) {
        b->setFixedSize(28, 24);
        b->setAutoDefault(false);
        b->hide();
    }
    Btn_Download->setToolTip(MessageTexts[msgDownload]);
    Btn_Preview->setToolTip(MessageTexts[msgProjectCopyRevisionURL]);
    row->addWidget(Lab_Version);
    row->addWidget(Lab_Owner);
    row->addWidget(Lab_Date);
    row->addWidget(Lab_Comment, 1);
    row->addWidget(Btn_Download);
    row->addWidget(Btn_Preview);
    // The handler is looked up at the click, so it can be set after the row is built, and a row
    // without one does nothing.
    connect(Btn_Download, &QPushButton::clicked, this, [this] {
        if (FOnDownLoad)
            FOnDownLoad(FProjectInfo);
    });
    connect(Btn_Preview, &QPushButton::clicked, this, [this] {
        if (FOnPreview)
            FOnPreview(FProjectInfo);
    });
}

// Keeps a copy of the revision, which the buttons later hand to their handlers.
void TFrame_CloudProjectInfoRender::SetProjectInfo(const TCloudRevisionInfo& AValue)
{
    FProjectInfo = AValue;
    Lab_Version->setText(QString::number(AValue.Version));
    Lab_Owner->setText(AValue.Owner);
    // The sync time is converted to the user's time zone and written in the short format of the
    // default locale.
    Lab_Date->setText(QLocale().toString(AValue.SyncTime.toLocalTime(), QLocale::ShortFormat));
    QString comment = AValue.Comments;
    // Keeps the row to one line. The breaks are removed and not replaced by spaces, so a comment
    // of two lines, one and two, reads onetwo.
    comment.remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
    Lab_Comment->setText(comment);
    // Applied again because the visibility of the preview button depends on the revision just
    // stored.
    SetIsSelected(FIsSelected);
}

void TFrame_CloudProjectInfoRender::SetShowOwner(bool AValue)
{
    Lab_Owner->setVisible(AValue);
}

// Download needs only the selection. Preview also needs a handler and an address other than the
// dash that stands for none, so FOnPreview has to be set before this is called for its button to
// appear.
void TFrame_CloudProjectInfoRender::SetIsSelected(bool AValue)
{
    FIsSelected = AValue;
    Btn_Download->setVisible(AValue);
    Btn_Preview->setVisible(AValue && FOnPreview && FProjectInfo.PreviewURL != QLatin1String("-"));
}

// ---- the dialog --------------------------------------------------------------------------

TFrm_CloudProjectInfoDlg::TFrm_CloudProjectInfoDlg(QWidget* AOwner, TCloudProjectNet* ANet)
    : TFrm_Dialog(AOwner), FNet(ANet)
{
    setObjectName(QStringLiteral("Frm_CloudProjectInfoDlg"));
    // The rows are added with a stretch, so the content area's layout must be a QBoxLayout.
    auto* box = qobject_cast<QBoxLayout*>(ContentArea()->layout());
    auto* rows = new QVBoxLayout;
    rows->setContentsMargins(20, 10, 20, 10);
    Lab_Name = new QLabel(this);
    Lab_Name->setObjectName(QStringLiteral("Lab_Name"));
    rows->addWidget(Lab_Name);
    auto* header = new QHBoxLayout;
    // The side margins here and the widths 70, 110 and 150 below repeat those of the row widget.
    // Change them in both places, or the headings no longer stand over their columns.
    header->setContentsMargins(10, 0, 10, 0);
    // Revision, author (hidden unless shown), date, comment: over the rows' columns, each
    // cut with a mark (and named whole in its hint) where its column is too narrow.
    for (int i = 0; i < 4; ++i) {
        FHeader[i] = new TKvElidedLabel(this);
        // Only the comment column stretches and takes the width the other columns leave.
        header->addWidget(FHeader[i], i == 3 ? 1 : 0);
    }
    FHeader[0]->setFixedWidth(70);
    FHeader[1]->setFixedWidth(110);
    FHeader[1]->hide();
    FHeader[2]->setFixedWidth(150);
    rows->addLayout(header);
    // The list and, while busy, the shade with its running indicator in its place.
    auto* stack = new QVBoxLayout;
    List = new QListWidget(this);
    List->setObjectName(QStringLiteral("List"));
    Rect_Busy = new QWidget(this);
    Rect_Busy->setObjectName(QStringLiteral("Rect_Busy"));
    auto* busy = new QVBoxLayout(Rect_Busy);
    auto* running = new QProgressBar(Rect_Busy);
    // A range from 0 to 0 turns the bar into a running indicator with no percentage.
    running->setRange(0, 0);
    running->setTextVisible(false);
    busy->addStretch();
    busy->addWidget(running);
    busy->addStretch();
    // List and shade have equal stretch, and SetBusy shows one of them at a time, so each fills
    // the same space.
    stack->addWidget(List, 1);
    stack->addWidget(Rect_Busy, 1);
    Rect_Busy->hide();
    rows->addLayout(stack, 1);
    Lab_NoRevision = new QLabel(this);
    Lab_NoRevision->setObjectName(QStringLiteral("Lab_NoRevision"));
    Lab_NoRevision->setAlignment(Qt::AlignCenter);
    Lab_NoRevision->hide();
    rows->addWidget(Lab_NoRevision);
    const TCloudDialogBottom bottom = AddCloudDialogBottom(this, rows);
    Lay_Progress = bottom.ProgressRow;
    Bar_Progress = bottom.Bar;
    Lab_Progress = bottom.Label;
    Btn_Close = bottom.Close;
    box->addLayout(rows, 1);
    DoCreateInitia(TDialogButtonTypes(), TDialogShortKeyTypes(StEscape), false);
    // The Close button from the shared bottom part takes the place of the base dialog's bar.
    BottomBar()->hide();
    SetFormCanClose(true);
    resize(600 + KMarginLeft + KMarginRight, 420 + KMarginTop + KMarginBottom);
    connect(Btn_Close, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });
    // Mouse, keyboard and code all change the current row through this signal, so the row buttons
    // follow each of them.
    connect(List, &QListWidget::currentRowChanged, this, [this] { UpdateSelection(); });
}

void TFrm_CloudProjectInfoDlg::InitStringResource()
{
    SetTitle(MessageTexts[msgCloudProjectRevisionTitle]);
    FHeader[0]->SetFullText(MessageTexts[msgCloudProjectVersion]);
    FHeader[1]->SetFullText(MessageTexts[msgEnterpriseProjectOwner]);
    FHeader[2]->SetFullText(MessageTexts[msgCloudProjectSyncTime]);
    FHeader[3]->SetFullText(MessageTexts[msgCloudProjectComment]);
    Lab_NoRevision->setText(MessageTexts[msgCloudProjectNoRevisionsHint]);
    Btn_Close->setText(MessageTexts[msgClose]);
}

void TFrm_CloudProjectInfoDlg::SetProjectName(const QString& AValue)
{
    FProjectName = AValue;
    Lab_Name->setText(AValue);
}

// Index i here is row i of the list. An item that has no row widget yet gives a null entry and not
// a gap, so callers test each pointer.
std::vector<TFrame_CloudProjectInfoRender*> TFrm_CloudProjectInfoDlg::Rows() const
{
    std::vector<TFrame_CloudProjectInfoRender*> out;
    for (int i = 0; i < List->count(); ++i)
        out.push_back(qobject_cast<TFrame_CloudProjectInfoRender*>(List->itemWidget(List->item(i))));
    return out;
}

// Works before or after the list has arrived: the rows already there are changed now, and the flag
// is applied to those built later.
void TFrm_CloudProjectInfoDlg::SetShowOwner()
{
    FShowOwner = true;
    FHeader[1]->show();
    for (TFrame_CloudProjectInfoRender* row : Rows())
        if (row)
            row->SetShowOwner(true);
}

// Besides swapping list and indicator, this sets the flag that makes DownloadProject refuse a
// second download.
void TFrm_CloudProjectInfoDlg::SetBusy(bool AValue)
{
    FBusy = AValue;
    Rect_Busy->setVisible(AValue);
    List->setVisible(!AValue);
}

// The list is requested on the first show only, so hiding and showing the dialog again does not
// repeat it. The busy state is set before the request, because the demo answers at once and clears
// it again.
void TFrm_CloudProjectInfoDlg::showEvent(QShowEvent* AEvent)
{
    TFrm_Dialog::showEvent(AEvent);
    if (FStarted)
        return;
    FStarted = true;
    SetBusy(true);
    RequestRevisions();
}

void TFrm_CloudProjectInfoDlg::RequestRevisions()
{
    // The demo returns before the network object is touched.
    if (FIsDemo) {
        DoShowDemo();
        return;
    }
    // The answer can come after the user has closed the dialog. The guarded pointer is null by
    // then, and the answer is dropped.
    QPointer<TFrm_CloudProjectInfoDlg> self(this);
    // A failed list answers too, empty: the dialog never stays busy.
    FNet->GetProjectInfoList(this, FProjectName, FProjectCloudID,
                             [self](const std::vector<TCloudRevisionInfo>& AList, const TNetCallBackInfo&) {
                                 if (self)
                                     self->DoGetRevisionsResult(AList);
                             });
}

// The hint is shown for an empty list whatever the reason, since the call's result code is not
// passed on to this method.
void TFrm_CloudProjectInfoDlg::DoGetRevisionsResult(const std::vector<TCloudRevisionInfo>& AList)
{
    SetBusy(false);
    Lab_NoRevision->setVisible(AList.empty());
    DoInitList(AList, true);
}

// Rebuilds the list from nothing: clear() also deletes the row widgets of the items it removes.
// Revisions 1, 2, 3 give the rows 3, 2, 1, and the first row becomes the current one.
void TFrm_CloudProjectInfoDlg::DoInitList(const std::vector<TCloudRevisionInfo>& AList, bool AWithPreview)
{
    List->clear();
    // Painting is off while the rows are added, so the list appears once, complete.
    List->setUpdatesEnabled(false);
    // The list runs from revision 1 upwards: the newest comes first.
    for (auto it = AList.rbegin(); it != AList.rend(); ++it) {
        auto* item = new QListWidgetItem(List);
        auto* row = new TFrame_CloudProjectInfoRender(List);
        row->FOnDownLoad = [this](const TCloudRevisionInfo& AInfo) { DownloadProject(AInfo); };
        if (AWithPreview)
            row->FOnPreview = [this](const TCloudRevisionInfo& AInfo) { CopyPreviewURL(AInfo); };
        row->SetShowOwner(FShowOwner);
        // Comes after the handlers are set, because it also decides whether the preview button may
        // show.
        row->SetProjectInfo(*it);
        // A list item does not take its height from the widget placed on it, so the height is
        // given here.
        item->setSizeHint(QSize(0, 36));
        List->setItemWidget(item, row);
    }
    List->setUpdatesEnabled(true);
    if (List->count() > 0)
        List->setCurrentRow(0);
    // Called directly as well, because setCurrentRow sends no signal when the current row stays
    // the same.
    UpdateSelection();
}

void TFrm_CloudProjectInfoDlg::DoShowDemo()
{
    SetBusy(false);
    TCloudRevisionInfo demo;
    demo.Version = 1;
    demo.SyncTime = ISO8601TextToDate(QStringLiteral("2016-12-19T12:00:00.000Z"));
    // For the demo this field holds the path of a local file, which DownloadProject copies.
    demo.DownloadURL = GetDemoProjectFileName();
    // The dash marks a revision without a preview. The list is also built without a preview
    // handler, so that button stays hidden.
    demo.PreviewURL = QStringLiteral("-");
    DoInitList({demo}, false);
}

// Goes through all rows, so the one left behind loses its buttons as the new one gains them. With
// no current row the index is -1 and none is selected.
void TFrm_CloudProjectInfoDlg::UpdateSelection()
{
    const int current = List->currentRow();
    const auto rows = Rows();
    for (int i = 0; i < int(rows.size()); ++i)
        if (rows[size_t(i)])
            rows[size_t(i)]->SetIsSelected(i == current);
}

void TFrm_CloudProjectInfoDlg::CopyPreviewURL(const TCloudRevisionInfo& AInfo)
{
    // Leaves the clipboard as it was when there is no address to copy, and shows no success
    // message then.
    if (AInfo.PreviewURL.isEmpty() || AInfo.PreviewURL == QLatin1String("-"))
        return;
    QApplication::clipboard()->setText(AInfo.PreviewURL);
    TToast::ShowToast(MessageTexts[msgCloudCopyURLSuccess]);
}

// The answer is read from AlertModalResult once the question returns. Yes ends the dialog with
// mrOk, which tells the manager to open the file. Any other answer leaves the dialog open for
// another download.
void TFrm_CloudProjectInfoDlg::AskOpen()
{
    TAlert::YesNo(MessageTexts[msgCloudProjectIsDownloaded]);
    if (AlertModalResult == mrYes)
        SetModalResult(mrOk);
}

void TFrm_CloudProjectInfoDlg::DownloadProject(const TCloudRevisionInfo& AInfo)
{
    if (FBusy)
        return;
    const QString file = SelectCloudDownloadFileHook()(FProjectName);
    if (file.isEmpty())
        return;
    // Stored before the transfer has succeeded. That does no harm to a failed one, because the
    // manager reads the name only after mrOk, which AskOpen alone sets.
    FProjectFileName = file;
    if (FIsDemo) {
        // The built-in demo has no cloud copy: its file is the revision.
        if (QFile::exists(file) && !QFile::remove(file)) {
            TToast::ShowToast(MessageTexts[msgCloudProjectDownloadFailedHint]);
            return;
        }
        if (!QFile::copy(AInfo.DownloadURL, file)) {
            TToast::ShowToast(MessageTexts[msgCloudProjectDownloadFailedHint]);
            return;
        }
        AskOpen();
        return;
    }
    DownloadRevision(AInfo, file);
}

// The progress row is visible from 1 to 99 percent: 0 and 100 hide it, so it is not seen before
// data arrives or after the end.
void TFrm_CloudProjectInfoDlg::ShowProgress(int APercent)
{
    Bar_Progress->setValue(APercent);
    Lab_Progress->setText(QString::number(APercent) + QLatin1Char('%'));
    Lay_Progress->setVisible(APercent > 0 && APercent < 100);
}

// Hides the list for the length of the transfer and returns at once. The two callbacks below do
// the rest.
void TFrm_CloudProjectInfoDlg::DownloadRevision(const TCloudRevisionInfo& AInfo, const QString& AFile)
{
    const QString file = AFile;
    SetBusy(true);
    Bar_Progress->setValue(0);
    Lab_Progress->clear();
    QPointer<TFrm_CloudProjectInfoDlg> self(this);
    FNet->DownloadProject(
        this, FProjectCloudID, AInfo.DownloadURL, file,
        [self](const TNetCallBackInfo& AResult) {
            // The dialog may have been closed during the download. Then neither a message nor the
            // question to open follows.
            if (!self)
                return;
            // The dialog is put back in order before the outcome is handled, because AskOpen waits
            // for an answer and may leave the dialog in use.
            self->Lay_Progress->hide();
            self->SetBusy(false);
            // Any code other than 0 is a failure. The server's message is shown and the dialog
            // stays open.
            if (AResult.Code != 0) {
                TToast::ShowToast(AResult.ServerMessage);
                return;
            }
            self->AskOpen();
        },
        [self](int APercent) {
            if (self)
                self->ShowProgress(APercent);
        });
}

// ---- the manager -------------------------------------------------------------------------

TWireCloudProjectManager::TWireCloudProjectManager() : FNetManager(std::make_unique<TCloudProjectNet>()) {}

TWireCloudProjectManager::~TWireCloudProjectManager() = default;

void TWireCloudProjectManager::ShowCloudProjectInfo(bool AIsDemo, const QString& AProjectCloudID,
                                                    const QString& AProjectName,
                                                    std::function<void(const QString&)> AOpenProc)
{
    // The modal dialog runs its own event loop, so a further request can arrive while it is open.
    // Such a request is ignored.
    if (FIsShowProjectManagerDlg)
        return;
    FIsShowProjectManagerDlg = true;
    QString file;
    {
        // The dialog lives in its own block, so it is destroyed before the file is opened. The
        // name is copied out first.
        TFrm_CloudProjectInfoDlg dialog(GetMainForm(), FNetManager.get());
        dialog.SetProjectName(AProjectName);
        dialog.SetProjectCloudID(AProjectCloudID);
        dialog.SetIsDemo(AIsDemo);
        if (dialog.exec() == mrOk || dialog.ModalResult() == mrOk)
            file = dialog.ProjectFileName();
    }
    FIsShowProjectManagerDlg = false;
    if (file.isEmpty())
        return;
    // Records the file as a downloaded revision not yet edited, before the open procedure can run
    // and mark it. Downloading to the same path again sets the mark back to false.
    FRevisionFiles.insert(RevisionKey(file), false);
    // The caller's own procedure goes before the registered one. With neither, the file is saved
    // and recorded but not opened.
    if (AOpenProc)
        AOpenProc(file);
    else if (FOpenDownloadProject)
        FOpenDownloadProject(file);
}

// Makes one key for relative and absolute spellings: with /work as the current folder, plan.wf and
// /work/plan.wf both give /work/plan.wf. Symbolic links are not resolved, so a link and its target
// count as two files.
QString TWireCloudProjectManager::RevisionKey(const QString& AFile)
{
    return QFileInfo(AFile).absoluteFilePath();
}

// Files that were not downloaded through this manager are not in the map. They are passed over and
// not added.
void TWireCloudProjectManager::MarkRevisionEdited(const QString& AFile)
{
    if (auto it = FRevisionFiles.find(RevisionKey(AFile)); it != FRevisionFiles.end())
        it.value() = true;
}

// Created on the first call and kept until the program ends. Callers share this one object and
// must not delete it.
TWireCloudProjectManager* CloudProjectManager()
{
    static TWireCloudProjectManager manager;
    return &manager;
}

#include "moc_FormCloudProjectInfoDlg.cpp"
