/*
 * Lets the user restore or delete stored project backups, and offers a clean-up once the backup
 * folder reaches a size limit. The dialogs take their lists from a TBackupManager, which reports
 * the end of a load through a callback. A manager tied to a project serves that project's backups,
 * one without serves a list of lists, one per project, read as newest first. ShowBackupHistory
 * runs the history dialog, takes a clone of the chosen entry and restores only after the dialog is
 * gone. The size check measures on a worker thread and comes back to the main thread to ask, and a
 * yes opens the clean-up dialog.
 */
#include "app/FormBackups.h"

#include "Libs/KvComs/UAlert.h"
#include "PCommon/Consts/UWirefoldOptions.h"
#include "PCommon/Language/UMessageID.h"
#include "PCommon/Language/UWireStrArrays.h"
#include "Tavren/Service/UURLHelper.h"
#include "Tavren/Tavren.AppFolders.h"
#include "Tavren/Tavren.Error.h"
#include "Tavren/Tavren.HttpUtils.h"
#include "Tavren/Tavren.Logger.h"
#include "Tavren/Tavren.SystemUtils.h"
#include "Tavren/USysUtils.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QShowEvent>
#include <QStyle>

namespace {

// In the history dialog's two lists this role holds the row's index; in the clean-up list it holds
// the date text, next to the project name under Qt::UserRole.
constexpr int KItemRole = Qt::UserRole + 1;

// Team projects are set apart by braces: "Shop" is shown as "{ Shop }", while other projects keep
// the plain name.
QString ProjectTitle(const TBackupEntry& AEntry)
{
    return AEntry.GetProjectType() == TWireProjectType::ptTeamProject
               ? QStringLiteral("{ ") + AEntry.FProjectName + QStringLiteral(" }")
               : AEntry.FProjectName;
}

// A busy indicator over a text, as the dialogs show it while they read or delete.
QWidget* NewBusyPanel(QWidget* AParent, const QString& AName, QProgressBar*& AIndicator, QLabel*& ALabel)
{
    // The parent owns the panel and, through it, the indicator and the label; the two reference
    // parameters only give the caller access to them.
    auto* panel = new QWidget(AParent);
    panel->setObjectName(AName);
    auto* layout = new QVBoxLayout(panel);
    layout->addStretch(1);
    AIndicator = new QProgressBar(panel);
    AIndicator->setObjectName(AName + QStringLiteral("_Indicator"));
    // An equal minimum and maximum of 0 puts a QProgressBar into its endless busy state, since the
    // length of the work is not known.
    AIndicator->setRange(0, 0);
    AIndicator->setTextVisible(false);
    AIndicator->setFixedSize(120, 6);
    layout->addWidget(AIndicator, 0, Qt::AlignHCenter);
    ALabel = new QLabel(panel);
    ALabel->setObjectName(AName + QStringLiteral("_Text"));
    ALabel->setWordWrap(true);
    ALabel->setAlignment(Qt::AlignCenter);
    layout->addWidget(ALabel);
    layout->addStretch(1);
    return panel;
}

QPushButton* NewLinkButton(QWidget* AParent, const char* AName)
{
    auto* link = new QPushButton(AParent);
    link->setObjectName(QString::fromLatin1(AName));
    link->setFlat(true);
    link->setCursor(Qt::PointingHandCursor);
    link->setStyleSheet(QStringLiteral("QPushButton { color: #1E88E5; border: none; text-align: left; }"));
    return link;
}

// The call goes through the replaceable opener; if an empty function was put there, the click does
// nothing.
void OpenHelpPage(const QString& AURL)
{
    if (TBackupUtils::HelpPageOpener())
        TBackupUtils::HelpPageOpener()(AURL);
}

} // namespace

// ---- backups dialog -----------------------------------------------------------------------

std::function<QString(const QString&)>& TFrmProjectHistory::SaveAsChooser()
{
    // Handed out by reference so that a caller can assign its own chooser. It starts empty, and
    // SaveAs then shows the file dialog instead.
    static std::function<QString(const QString&)> chooser;
    return chooser;
}

TFrmProjectHistory::TFrmProjectHistory(QWidget* AOwner)
    : TFrm_Dialog(AOwner), FDateFormat(QStringLiteral("MM/dd/yyyy hh:mm:ss"))
{
    setObjectName(QStringLiteral("FrmProjectHistory"));
    // The busy panel also serves as the "nothing found" page: FillDialog hides the indicator and
    // changes the text.
    FRct_None = NewBusyPanel(this, QStringLiteral("Rct_None"), FIndicator, FLab_None);

    FLay_Content = new QWidget(this);
    FLay_Content->setObjectName(QStringLiteral("Lay_Content"));
    FLayout4 = new QWidget(FLay_Content);
    FLayout4->setObjectName(QStringLiteral("Layout4"));
    FLab_Project = new QLabel(FLayout4);
    FLab_Project->setObjectName(QStringLiteral("Lab_Project"));
    FCmb_SwitchProject = new QComboBox(FLayout4);
    FCmb_SwitchProject->setObjectName(QStringLiteral("Cmb_SwitchProject"));
    auto* switchRow = new QHBoxLayout(FLayout4);
    switchRow->setContentsMargins(0, 0, 0, 0);
    switchRow->addWidget(FLab_Project);
    switchRow->addWidget(FCmb_SwitchProject, 1);
    FTxt_Name = new QLabel(FLay_Content);
    FTxt_Name->setObjectName(QStringLiteral("Txt_Name"));
    QFont bold = FTxt_Name->font();
    bold.setBold(true);
    FTxt_Name->setFont(bold);
    FTxt_Info = new QLabel(FLay_Content);
    FTxt_Info->setObjectName(QStringLiteral("Txt_Info"));
    FTxt_Info->setWordWrap(true);
    FLst_HistoryRecord = new QListWidget(FLay_Content);
    FLst_HistoryRecord->setObjectName(QStringLiteral("Lst_HistoryRecord"));
    FLst_HistoryRecord->setFixedWidth(200);
    FLab_BackupProperites = new QLabel(FLay_Content);
    FLab_BackupProperites->setObjectName(QStringLiteral("Lab_BackupProperites"));
    FLst_HistoryThumb = new QListWidget(FLay_Content);
    FLst_HistoryThumb->setObjectName(QStringLiteral("Lst_HistoryThumb"));
    FLst_HistoryThumb->setViewMode(QListView::IconMode);
    FLst_HistoryThumb->setIconSize(QSize(120, 120));
    FLst_HistoryThumb->setResizeMode(QListView::Adjust);
    FLst_HistoryThumb->setMovement(QListView::Static);
    FLst_HistoryThumb->setSelectionMode(QAbstractItemView::NoSelection);

    auto* pages = new QVBoxLayout;
    pages->addWidget(FLab_BackupProperites);
    pages->addWidget(FLst_HistoryThumb, 1);
    auto* lists = new QHBoxLayout;
    lists->addWidget(FLst_HistoryRecord);
    lists->addLayout(pages, 1);
    auto* content = new QVBoxLayout(FLay_Content);
    content->setContentsMargins(0, 0, 0, 0);
    content->addWidget(FLayout4);
    content->addWidget(FTxt_Name);
    content->addWidget(FTxt_Info);
    content->addLayout(lists, 1);

    FBtn_Help = new QPushButton(this);
    FBtn_Help->setObjectName(QStringLiteral("Btn_Help"));
    auto* help = new QHBoxLayout;
    help->addWidget(FBtn_Help);
    help->addStretch(1);

    // The stretch factors below need a box layout, so ContentArea must come with one. The busy
    // panel and the content share the same place, and the code shows one of them at a time.
    auto* area = qobject_cast<QBoxLayout*>(ContentArea()->layout());
    area->addWidget(FRct_None, 1);
    area->addWidget(FLay_Content, 1);
    area->addLayout(help);

    // The combo box only matters when backups of all projects are listed. The index is -1 while
    // nothing is chosen, and the range check covers that as well as a list that has become
    // shorter.
    connect(FCmb_SwitchProject, &QComboBox::currentIndexChanged, this, [this](int AIndex) {
        if (!FHistoryManager || FHistoryManager->Manager() || AIndex < 0 || AIndex >= FHistoryManager->AllBackupList().size())
            return;
        ListEntries(FHistoryManager->AllBackupList().at(AIndex));
    });
    connect(FLst_HistoryRecord, &QListWidget::currentRowChanged, this, [this](int ARow) { SelectRecord(ARow); });
    connect(FBtn_Help, &QPushButton::clicked, this,
            [] { OpenHelpPage(WireAddress(TWireAddress::ProjectHistoryHelp)); });

    // Only Escape is registered as a short key here; Return and Enter are handled in FormKeyDown,
    // so that they pass through the same checks as a click on OK.
    DoCreateInitia(TDialogButtonTypes(BtOk) | BtCancel, TDialogShortKeyTypes(StEscape), false);
    // OK restores only after the checks of its own handler.
    disconnect(ButtonOK(), &QPushButton::clicked, this, nullptr);
    // Btn_OkClick sets the modal result itself, and only when every question was answered;
    // otherwise the dialog stays open.
    connect(ButtonOK(), &QPushButton::clicked, this, &TFrmProjectHistory::Btn_OkClick);
    SetFormCanClose(true);
    resize(760 + KMarginLeft + KMarginRight, 520 + KMarginTop + KMarginBottom);

    // Until the backups are read: the busy prompt, no content, OK off.
    FLay_Content->setVisible(false);
    FRct_None->setVisible(true);
    FIndicator->setVisible(true);
    FLab_None->setText(MessageTexts[msgBackupLoadingProjects]);
    ButtonOK()->setEnabled(false);
}

// A project's manager lives on after the dialog, so the callback is withdrawn here. The manager
// must therefore still exist when the dialog is destroyed.
TFrmProjectHistory::~TFrmProjectHistory()
{
    if (FHistoryManager)
        FHistoryManager->SetLoadCompleteCallback(nullptr);
}

void TFrmProjectHistory::InitStringResource()
{
    SetTitle(MessageTexts[msgBackupCaption]);
    // This is the default text; ListEntries replaces it according to the type of the listed
    // project.
    ButtonOK()->setText(MessageTexts[msgBackupRestoreProject]);
    ButtonCancel()->setText(MessageTexts[msgCancel]);
    FBtn_Help->setText(MessageTexts[msgHelp]);
    FLab_Project->setText(MessageTexts[msgProject]);
}

void TFrmProjectHistory::SetHistoryManager(TBackupManager* AValue)
{
    // The manager set before must not go on reporting to this dialog.
    if (FHistoryManager)
        FHistoryManager->SetLoadCompleteCallback(nullptr);
    FHistoryManager = AValue;
    if (!FHistoryManager)
        return;
    // The callback holds a guarded pointer, which turns null when the dialog is destroyed. A load
    // that ends before the first show is ignored here, because showEvent then fills the dialog
    // itself.
    QPointer<TFrmProjectHistory> self(this);
    FHistoryManager->SetLoadCompleteCallback([self] {
        if (self && self->FIsShow)
            self->FillDialog();
    });
    // Only a manager for all projects is told to load; one tied to a project is shown with what it
    // holds or is already loading. The callback is in place before the load starts, so its end
    // cannot be missed.
    if (!FHistoryManager->Manager())
        FHistoryManager->LoadBackups();
}

// The filling belongs to the first show only. Either the load is over and the dialog is filled
// here, or it is still running and the callback does it, which works because FIsShow is already
// set.
void TFrmProjectHistory::showEvent(QShowEvent* AEvent)
{
    TFrm_Dialog::showEvent(AEvent);
    if (FIsShow)
        return;
    FIsShow = true;
    if (!FHistoryManager)
        return;
    // Switching between projects makes sense only when the manager is not tied to one.
    FLayout4->setVisible(!FHistoryManager->Manager());
    if (!FHistoryManager->IsProjectLoading())
        FillDialog();
}

// Gives the list that the record rows index into, or null without a manager or a selected project.
// The pointer leads into the manager's own data, so it should not be kept across a reload.
const TBackupEntryList* TFrmProjectHistory::ShownEntries() const
{
    if (!FHistoryManager)
        return nullptr;
    if (FHistoryManager->Manager())
        return &FHistoryManager->BackupList();
    const int index = FCmb_SwitchProject->currentIndex();
    if (index < 0 || index >= FHistoryManager->AllBackupList().size())
        return nullptr;
    return &FHistoryManager->AllBackupList().at(index);
}

// Needs a manager; both callers make sure of it. It ends the busy state and then shows either the
// records or a text saying that there are none.
void TFrmProjectHistory::FillDialog()
{
    FIndicator->setVisible(false);
    const bool ofProject = FHistoryManager->Manager() != nullptr;
    const bool any = ofProject ? !FHistoryManager->BackupList().isEmpty() : !FHistoryManager->AllBackupList().isEmpty();
    FLay_Content->setVisible(any);
    FRct_None->setVisible(!any);
    if (!any) {
        FLab_None->setText(ofProject ? MessageTexts[msgBackupCurrentProjectNotBackup]
                                     : MessageTexts[msgBackupNotBackupProject]);
        // An empty list also clears the name, the info and the current entry, and turns OK off.
        ListEntries({});
        return;
    }
    if (ofProject) {
        ListEntries(FHistoryManager->BackupList());
        return;
    }
    // Clearing the box and adding the first item both change the current index. Without the
    // blocker the records would be listed, and a backup loaded, in the middle of the filling; the
    // last line does it once instead.
    const QSignalBlocker quiet(FCmb_SwitchProject);
    FCmb_SwitchProject->clear();
    for (const TBackupEntryList& project : FHistoryManager->AllBackupList())
        FCmb_SwitchProject->addItem(ProjectTitle(*project.first()));
    FCmb_SwitchProject->setCurrentIndex(0);
    ListEntries(FHistoryManager->AllBackupList().first());
}

// AEntries must be the list that ShownEntries returns at that moment, because SelectRecord looks
// up the chosen row there and not in this parameter.
void TFrmProjectHistory::ListEntries(const TBackupEntryList& AEntries)
{
    // The old choice is dropped first, so that OK cannot act on an entry of the project shown
    // before.
    FCurrentProjectHistoryEntry.reset();
    FLst_HistoryThumb->clear();
    FLab_BackupProperites->clear();
    {
        // Keeps SelectRecord from running while rows are removed and added. The block ends with
        // this scope, before the first row is selected on purpose.
        const QSignalBlocker quiet(FLst_HistoryRecord);
        FLst_HistoryRecord->clear();
        for (qsizetype i = 0; i < AEntries.size(); ++i) {
            auto* item = new QListWidgetItem(AEntries.at(i)->FBackupTime.toString(FDateFormat), FLst_HistoryRecord);
            item->setData(KItemRole, int(i));
        }
    }
    if (AEntries.isEmpty()) {
        FTxt_Name->clear();
        FTxt_Info->clear();
        ButtonOK()->setEnabled(false);
        return;
    }
    const TBackupEntry& first = *AEntries.first();
    FTxt_Name->setText(ProjectTitle(first));
    ButtonOK()->setText(first.GetProjectType() == TWireProjectType::ptTeamProject
                            ? MessageTexts[msgEnterpriseProjectHistoryRevert]
                            : MessageTexts[msgBackupRestoreProject]);
    // The last entry counts as the oldest. With three backups the message receives "3" and the
    // time of the third; with one it receives "1" and that backup's own time.
    const QString oldest = AEntries.last()->FBackupTime.toString(FDateFormat);
    FTxt_Info->setText(FillPercent(AEntries.size() == 1 ? MessageTexts[msgBackupSingleProjectInfo]
                                                        : MessageTexts[msgBackupMultiProjectInfo],
                                   {QString::number(AEntries.size()), oldest}));
    ButtonOK()->setEnabled(true);
    // The signals are on again, so moving from no row to row 0 calls SelectRecord, which loads the
    // newest backup and makes it the current entry.
    FLst_HistoryRecord->setCurrentRow(0);
}

void TFrmProjectHistory::SelectRecord(int ARow)
{
    // A row change that arrives while LoadProject is still running is ignored, so two loads never
    // overlap in this dialog.
    if (FIsLoading)
        return;
    const TBackupEntryList* entries = ShownEntries();
    FLst_HistoryThumb->clear();
    FLab_BackupProperites->clear();
    if (!entries || ARow < 0 || ARow >= entries->size()) {
        FCurrentProjectHistoryEntry.reset();
        return;
    }
    // The copied shared pointer keeps the entry alive during the load even if the manager's list
    // changes meanwhile.
    const std::shared_ptr<TBackupEntry> entry = entries->at(ARow);
    FIsLoading = true;
    const bool loaded = entry->LoadProject();
    FIsLoading = false;
    FCurrentProjectHistoryEntry = entry;
    if (!loaded) {
        TAlert::Ok(MessageTexts[msgBackupFileHasBeenDamaged]);
        return;
    }
    FLab_BackupProperites->setText(MessageTexts[msgBackupModeType] + QLatin1Char(' ')
                                   + EnumStrManager()->GetEnumNameStr(QStringLiteral("TBackupMode"), TBackupManager::BackupModeName(entry->FBackupMode)));
    // The pictures set the number of items. Where there are fewer names than pictures, value(i)
    // yields an empty caption instead of reading past the end.
    for (qsizetype i = 0; i < entry->FThumbList.size(); ++i) {
        auto* item = new QListWidgetItem(QIcon(QPixmap::fromImage(entry->FThumbList.at(i))),
                                         entry->FNameList.value(i), FLst_HistoryThumb);
        item->setData(KItemRole, int(i));
    }
}

// Enter acts like a click on OK, but only while OK is enabled, so nothing can be restored before a
// record is listed.
void TFrmProjectHistory::FormKeyDown(int AKey, const QString& AText, Qt::KeyboardModifiers AShift)
{
    TFrm_Dialog::FormKeyDown(AKey, AText, AShift);
    if ((AKey == Qt::Key_Return || AKey == Qt::Key_Enter) && ButtonOK()->isEnabled())
        Btn_OkClick();
}

void TFrmProjectHistory::FormMouseDown(Qt::MouseButton AButton, Qt::KeyboardModifiers AShift, const QPointF& APos)
{
    // While a backup is read, the dialog neither moves nor answers a right click.
    if (FIsLoading)
        return;
    TFrm_Dialog::FormMouseDown(AButton, AShift, APos);
}

// There are three ways to mrOk: a team project needs only a target file, a project's own manager
// only the typed confirmation, and the list of all projects needs both.
void TFrmProjectHistory::Btn_OkClick()
{
    const std::shared_ptr<TBackupEntry> entry = FCurrentProjectHistoryEntry;
    if (!entry || !FHistoryManager)
        return;
    if (entry->GetProjectType() == TWireProjectType::ptTeamProject) {
        if (SaveAs())
            SetModalResult(mrOk);
        return;
    }
    const QString question = FillPercent(MessageTexts[msgBackupRestoreProjectAlert],
                                         {entry->FProjectName, entry->FBackupTime.toString(FDateFormat)});
    // The user has to type the word. Spaces around it and capitals do not matter, so " OK " is
    // accepted, while an empty answer leaves the dialog open.
    const QString typed = TAlert::InputText(QString(), question, QStringLiteral("ok"), QString());
    if (typed.trimmed().toLower() != QLatin1String("ok"))
        return;
    // The open project is restored without asking for a file, so the entry keeps its path.
    if (FHistoryManager->Manager()) {
        SetModalResult(mrOk);
        return;
    }
    if (SaveAs())
        SetModalResult(mrOk);
}

// Asks for the target file and writes it into the current entry, where the later clone picks it
// up. Needs a current entry; returns false and leaves the entry unchanged if nothing is chosen.
bool TFrmProjectHistory::SaveAs()
{
    const std::shared_ptr<TBackupEntry> entry = FCurrentProjectHistoryEntry;
    const QFileInfo original(entry->FProjectPath);
    // An ordinary project stored as "/work/Shop.wf" is proposed under that name in "/work".
    // Without a path the project name and the documents folder are used; a team project always
    // gets its project name.
    const QString name = entry->GetProjectType() == TWireProjectType::ptTeamProject || entry->FProjectPath.isEmpty()
                             ? entry->FProjectName
                             : original.fileName();
    const QString folder = entry->FProjectPath.isEmpty() ? GetDocumentsFolder() : original.absolutePath();
    const QString proposed = QDir(folder).filePath(name);
    QString chosen;
    if (SaveAsChooser()) {
        chosen = SaveAsChooser()(proposed);
    } else {
        QFileDialog dialog(this, QString(), proposed, QStringLiteral("Wirefold Project(*.wf)"));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(QStringLiteral("wf"));
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            chosen = dialog.selectedFiles().first();
    }
    if (chosen.isEmpty())
        return false;
    // A chooser set from outside does not pass through the dialog's default suffix, so the ending
    // is checked again: "Shop" becomes "Shop.wf", and "Shop.WF" stays as it is.
    if (!chosen.toLower().endsWith(QLatin1String(".wf")))
        chosen += QStringLiteral(".wf");
    entry->FProjectPath = chosen;
    return true;
}

// Returns true only when the given project itself was restored. Cancelling gives false, and so
// does a restore into a file of the user's choice.
bool ShowBackupHistory(TProjectManager* AManager, const std::function<void(const QString&)>& APathProc)
{
    // Declared outside the dialog's scope, since the dialog's destructor still calls the manager.
    // It is filled only if the project is null or has no TBackupManager.
    std::unique_ptr<TBackupManager> allProjects;
    TBackupManager* manager = AManager ? dynamic_cast<TBackupManager*>(AManager->BackupManager()) : nullptr;
    if (!manager) {
        allProjects = std::make_unique<TBackupManager>(nullptr);
        manager = allProjects.get();
    }
    std::shared_ptr<TBackupEntry> chosen;
    {
        // The inner scope destroys the dialog, and withdraws its callback, before any restore
        // begins. The clone is owned here, so the choice does not depend on the manager's lists.
        TFrmProjectHistory dialog(GetMainForm());
        dialog.SetHistoryManager(manager);
        if (dialog.exec() == mrOk && dialog.CurrentHistoryEntry())
            chosen = std::shared_ptr<TBackupEntry>(dialog.CurrentHistoryEntry()->Clone());
    }
    if (!chosen)
        return false;
    // A project's own manager goes with the project when it reloads: nothing of it is
    // used after the restore.
    if (!AManager || !manager->Manager() || chosen->GetProjectType() == TWireProjectType::ptTeamProject) {
        // The target is the file the user chose in the dialog's "Save As".
        manager->RestoreProjectByGlobal(chosen, APathProc, true);
        // The restore went to another file, so the caller is not told that its own project was
        // replaced.
        return false;
    }
    manager->RestoreProject(chosen);
    return true;
}

// ---- clean-up dialog ----------------------------------------------------------------------

TFrmCleanBackup::TFrmCleanBackup(QWidget* AOwner)
    : TFrm_Dialog(AOwner), FHistoryManager(std::make_unique<TBackupManager>(nullptr))
{
    setObjectName(QStringLiteral("FrmCleanBackup"));
    // The mode has to be set before showEvent starts the load.
    FHistoryManager->SetLoadMode(TBackupLoadMode::BlSimple);
    FList = new QListWidget(this);
    FList->setObjectName(QStringLiteral("Lst_Projects"));
    FChk_SelectAll = new QCheckBox(this);
    FChk_SelectAll->setObjectName(QStringLiteral("Chk_SelectAll"));
    FLab_Empty = new QLabel(this);
    FLab_Empty->setObjectName(QStringLiteral("Lab_Empty"));
    FLab_Empty->setAlignment(Qt::AlignCenter);
    FLab_Empty->setVisible(false);
    QProgressBar* indicator = nullptr;
    FBusy = NewBusyPanel(this, QStringLiteral("Rct_Busy"), indicator, FLab_Busy);

    auto* area = qobject_cast<QBoxLayout*>(ContentArea()->layout());
    area->addWidget(FChk_SelectAll, 0, Qt::AlignLeft);
    area->addWidget(FList, 1);
    area->addWidget(FLab_Empty, 1);
    area->addWidget(FBusy, 1);

    connect(FList, &QListWidget::itemClicked, this, [](QListWidgetItem* AItem) {
        AItem->setCheckState(AItem->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    });
    // The box works in one direction: it sets every row to its own state, but changing single rows
    // does not change the box.
    connect(FChk_SelectAll, &QCheckBox::toggled, this, [this](bool AOn) {
        for (int i = 0; i < FList->count(); ++i)
            FList->item(i)->setCheckState(AOn ? Qt::Checked : Qt::Unchecked);
    });

    DoCreateInitia(TDialogButtonTypes(BtOk) | BtCancel, TDialogShortKeyTypes(StReturn) | StEscape, false);
    // "Clean" works inside the dialog; it does not close it.
    disconnect(ButtonOK(), &QPushButton::clicked, this, nullptr);
    connect(ButtonOK(), &QPushButton::clicked, this, &TFrmCleanBackup::Btn_CleanClick);
    SetFormCanClose(true);
    resize(639 + KMarginLeft + KMarginRight, 480 + KMarginTop + KMarginBottom);
}

// The manager belongs to this dialog and goes with it; the callback is withdrawn first, while all
// members still exist.
TFrmCleanBackup::~TFrmCleanBackup()
{
    FHistoryManager->SetLoadCompleteCallback(nullptr);
}

void TFrmCleanBackup::InitStringResource()
{
    SetTitle(MessageTexts[msgBackupCleanCaption]);
    ButtonOK()->setText(MessageTexts[msgBackupClean]);
    ButtonCancel()->setText(MessageTexts[msgClose]);
    FChk_SelectAll->setText(MessageTexts[msgSelectAll]);
    FLab_Empty->setText(MessageTexts[msgBackupNoNeedCleanProject]);
}

void TFrmCleanBackup::showEvent(QShowEvent* AEvent)
{
    // Only the first show starts a load. The busy panel and the callback are set up beforehand, so
    // the end of the load always finds both ready.
    TFrm_Dialog::showEvent(AEvent);
    if (FStarted)
        return;
    FStarted = true;
    SetBusy(true, MessageTexts[msgBackupLoadingProjects]);
    QPointer<TFrmCleanBackup> self(this);
    FHistoryManager->SetLoadCompleteCallback([self] {
        if (!self)
            return;
        // The list is filled before the busy state ends, because SetBusy decides from the row
        // count whether to show the "nothing to clean" text.
        self->FillList();
        self->SetBusy(false, QString());
    });
    FHistoryManager->LoadBackups();
}

void TFrmCleanBackup::SetBusy(bool AValue, const QString& AText)
{
    FLab_Busy->setText(AText);
    FBusy->setVisible(AValue);
    FList->setVisible(!AValue);
    FChk_SelectAll->setVisible(!AValue);
    FLab_Empty->setVisible(!AValue && FList->count() == 0);
}

// Row i of FList and element i of FProjects stand for the same project. Both are cleared, filled
// and shortened together, and Btn_CleanClick relies on that.
void TFrmCleanBackup::FillList()
{
    FList->clear();
    FProjects.clear();
    const QString ownID = FProjectManager ? FProjectManager->GetID() : QString();
    const QDateTime now = TBackupManager::Now();
    for (const TBackupEntryList& project : FHistoryManager->AllBackupList()) {
        // The newest backup alone decides whether the project starts checked, counted in calendar
        // days: from March 1 to March 31 is 30 days and checks it, to March 30 is 29 and does not.
        const TBackupEntry& newest = *project.first();
        // When the dialog was opened for a project, the backups of other projects are left out.
        if (FProjectManager && newest.FProjectID != ownID)
            continue;
        FProjects.append(project);
        auto* item = new QListWidgetItem(FList);
        item->setSizeHint(QSize(0, 52));
        // The flags leave out selection, so rows are marked through their check boxes alone.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setData(Qt::UserRole, newest.FProjectName);
        item->setData(KItemRole, FillPercent(MessageTexts[msgBackupLastBackupTime],
                                             {newest.FBackupTime.toString(QStringLiteral("MM/dd/yyyy"))}));
        item->setText(item->data(Qt::UserRole).toString() + QLatin1Char('\n') + item->data(KItemRole).toString());
        // Backups a month old or older are offered for cleaning.
        item->setCheckState(newest.FBackupTime.daysTo(now) >= 30 ? Qt::Checked : Qt::Unchecked);
    }
}

// QListWidget::item gives null for a row out of range; this and the next two methods then answer
// with an empty text or false.
QString TFrmCleanBackup::ItemName(int ARow) const
{
    return FList->item(ARow) ? FList->item(ARow)->data(Qt::UserRole).toString() : QString();
}

QString TFrmCleanBackup::ItemDate(int ARow) const
{
    return FList->item(ARow) ? FList->item(ARow)->data(KItemRole).toString() : QString();
}

bool TFrmCleanBackup::ItemChecked(int ARow) const
{
    return FList->item(ARow) && FList->item(ARow)->checkState() == Qt::Checked;
}

void TFrmCleanBackup::Btn_CleanClick()
{
    bool any = false;
    for (int i = 0; i < FList->count(); ++i)
        any = any || ItemChecked(i);
    if (!any)
        return;
    // The answer is read from AlertModalResult, so no other alert may come between these two
    // lines.
    TAlert::YesNo(MessageTexts[msgSureWantToDeleteSingle]);
    if (AlertModalResult != mrYes)
        return;
    // The loop below processes events while it deletes, and the disabled button keeps a second
    // click from starting another run inside this one.
    ButtonOK()->setEnabled(false);
    SetBusy(true, MessageTexts[msgBackupDeletingBackupProjects]);
    bool ownCleaned = false;
    const QString ownID = FProjectManager ? FProjectManager->GetID() : QString();
    // The destructor also runs when a deletion throws, so the list and the button come back in
    // either case. SetBusy then shows the empty text if no row is left.
    struct TRestore {
        TFrmCleanBackup* D;
        ~TRestore() { D->SetBusy(false, QString()); D->ButtonOK()->setEnabled(true); }
    } restore{this};
    // Going from the bottom up keeps the remaining indexes valid: with rows 1 and 2 checked, row 2
    // is removed first and row 1 is still row 1.
    for (int row = FList->count() - 1; row >= 0; --row) {
        if (!ItemChecked(row))
            continue;
        // A file that is already gone counts as deleted. After a failure the row stays listed, and
        // a new run passes over its files that were removed before.
        for (const std::shared_ptr<TBackupEntry>& entry : FProjects.at(row)) {
            // A backup that cannot go stops the run; the error handler reports it.
            if (QFileInfo::exists(entry->FBackupFilename) && !QFile::remove(entry->FBackupFilename))
                throw ETavrenError(QStringLiteral("Can not delete the backup file ") + entry->FBackupFilename);
            // Lets the window repaint and the busy indicator move between files, as the deletion
            // runs on the main thread.
            QCoreApplication::processEvents();
        }
        // Has to be read before removeAt, after which this index belongs to another project or to
        // none.
        ownCleaned = ownCleaned || (!ownID.isEmpty() && FProjects.at(row).first()->FProjectID == ownID);
        FProjects.removeAt(row);
        // takeItem hands the item over to the caller, so it must be deleted here.
        delete FList->takeItem(row);
        QCoreApplication::processEvents();
    }
    // The open project's manager still lists the deleted files and has to read its backups again.
    if (ownCleaned && FProjectManager && FProjectManager->BackupManager())
        FProjectManager->BackupManager()->LoadBackups();
}

// With a null manager the dialog lists the backups of all projects.
void ShowCleanBackupDialog(TProjectManager* AManager)
{
    TFrmCleanBackup dialog(GetMainForm());
    dialog.SetProjectManager(AManager);
    dialog.exec();
}

// ---- size check ---------------------------------------------------------------------------

TFrmCheckAlert::TFrmCheckAlert(QWidget* AOwner) : TFrm_Dialog(AOwner)
{
    setObjectName(QStringLiteral("FrmCheckAlert"));
    FText = NewMessageLabel(this, QStringLiteral("Text1"), 10);
    FChk_NoAlert = new QCheckBox(this);
    FChk_NoAlert->setObjectName(QStringLiteral("Chk_NoAlert"));
    FImg_Help = NewLinkButton(this, "Img_Help");
    const QImage help = LoadBitmapFromResourceKey(QStringLiteral("help"));
    // If the resource yields no picture, the question icon of the current style takes its place.
    FImg_Help->setIcon(help.isNull() ? style()->standardIcon(QStyle::SP_MessageBoxQuestion)
                                     : QIcon(QPixmap::fromImage(help)));
    FLab_MoreClean = NewLinkButton(this, "Lab_MoreClean");
    auto* row = new QHBoxLayout;
    row->addWidget(FChk_NoAlert);
    row->addStretch(1);
    row->addWidget(FImg_Help);
    row->addWidget(FLab_MoreClean);
    auto* area = qobject_cast<QBoxLayout*>(ContentArea()->layout());
    area->addWidget(FText, 1);
    area->addLayout(row);

    // The box says the opposite of the option: checked means no more prompts. It is set before the
    // signal is connected, so opening the dialog does not write the option.
    FChk_NoAlert->setChecked(!GetAppOption()->GetProject()->IsCleanBackupMoreThanSettingSize);
    connect(FChk_NoAlert, &QCheckBox::toggled, this,
            [](bool AOn) { GetAppOption()->GetProject()->IsCleanBackupMoreThanSettingSize = !AOn; });
    for (QPushButton* link : {FImg_Help, FLab_MoreClean})
        connect(link, &QPushButton::clicked, this, [] { OpenHelpPage(WireAddress(TWireAddress::ProjectHistoryHelp)); });

    DoCreateInitia(TDialogButtonTypes(BtYes) | BtNo, TDialogShortKeyTypes(StReturn) | StEscape, false);
    SetFormCanClose(true);
    resize(500 + KMarginLeft + KMarginRight, 250 + KMarginTop + KMarginBottom);
}

void TFrmCheckAlert::InitStringResource()
{
    SetTitle(MessageTexts[msgPrompt]);
    FText->setText(FillPercent(MessageTexts[msgBackupMoreThanSettingSizeAlert],
                               {QString::number(GetAppOption()->GetProject()->CleanBackupDirSize)}));
    FChk_NoAlert->setText(MessageTexts[msgBackupNoLongerPromptCleaing]);
    FLab_MoreClean->setText(MessageTexts[msgBackupWhatIsCleanBackup]);
}

std::function<void(const QString&)>& TBackupUtils::HelpPageOpener()
{
    // By default the address goes to ShellOpen; assigning to the returned reference replaces that
    // for all help links of these dialogs.
    static std::function<void(const QString&)> opener = [](const QString& AURL) { ShellOpen(AURL); };
    return opener;
}

// Returns at once, without an answer. Nothing is measured if the option is off or the backup
// folder does not exist.
void TBackupUtils::CheckBackupDiskSizeAndClean()
{
    const TProjectData* project = GetAppOption()->GetProject();
    if (!project->IsCleanBackupMoreThanSettingSize || !QFileInfo(GetBackupFolder()).isDir())
        return;
    // The setting is in units of 1024 * 1024 bytes, so 500 gives 524288000. Widening comes before
    // the multiplication, because 2048 would already overflow a 32-bit int. The thread gets the
    // finished value and does not read the options itself.
    const qint64 limit = qint64(project->CleanBackupDirSize) * 1048576;
    // Measured on a tracked thread (the quit joins it); the prompt comes back to the
    // main thread, unless the program is ending.
    TNetworkServiceGroup::Instance().RunTracked([limit] {
        const qint64 size = TBackupManager::GetBackupDiskSize();
        // A folder of exactly the limit already prompts. Without an application object there is
        // nowhere to deliver the prompt.
        if (size < limit || !QCoreApplication::instance())
            return;
        // Widgets may be used only on the main thread. The queued call runs there from the event
        // loop, with the application object as its receiver.
        QMetaObject::invokeMethod(QCoreApplication::instance(), [] {
            TFrmCheckAlert alert(GetMainForm());
            const int answer = alert.exec();
            if (answer == mrYes)
                ShowCleanBackupDialog(nullptr);
        }, Qt::QueuedConnection);
    });
}

#include "moc_FormBackups.cpp"
