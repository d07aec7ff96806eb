/*
 * Runs the life of a project: creating, opening, saving, closing, merging team data and reloading.
 * An open reads the file into memory, builds a document from a copy of those bytes and then makes
 * the displays; a save writes an archive from the document and replaces the file with it. The
 * document reports to two receiver objects, which pass its changes on to the displays and the
 * event adapter. Notifications stay suspended while a project is being built, and a failure on the
 * way clears the half-built project. Display creators, dialogs and similar hooks come from one
 * registry guarded by a lock.
 */
#include "PCommon/Pages/UWirePages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTimer>
#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <new>
#include <unistd.h>

#include "Libs/KvComs/UAlert.h"
#include "Libs/KvComs/UAppStatus.h"
#include "Libs/KvLib/UGlobalTypes.h"
#include "PCommon/Language/UMessageID.h"
#include "PCommon/Pages/UWireDocumentReader.h"
#include "PCommon/Pages/UWirePageFactory.h"
#include "PCommon/Pages/UWireProjectCheck.h"
#include "PCommon/Pages/UWireProjectFile.h"
#include "PCommon/Pages/UWireZipArchive.h"
#include "Tavren/Service/UUserAccess.h"
#include "Tavren/Service/UWireLoggers.h"
#include "Tavren/Tavren.AppFolders.h"
#include "Tavren/Tavren.HandledException.h"
#include "Tavren/UWireNotices.h"
#include "Tavren/UWireTypes.h"
#include "Tavren/Tavren.Logger.h"
#include "Tavren/Tavren.SystemUtils.h"
#include "Tavren/USysUtils.h"
#include "Tavren/UQueuedCall.h"

namespace {


// Process-wide callbacks shared by the managers. The setters below write them under Lock and
// readers take a copy through HookCopy; a hook nobody registered is an empty std::function, so it
// has to be tested before the call.
struct TManagerHooks {
    std::mutex Lock;
    TProjectManager::TDisplayCreator Tree;
    TProjectManager::TMasterDisplayCreator Masters;
    TProjectManager::TTrashDisplayCreator Trash;
    TProjectManager::TUserInterface UserInterface;
    std::function<void(const QString&)> Recent;
    std::function<void(const QString&)> Reopen;
    TBackupFactory::TCreator Backup;
    QString HelpURL;
};

TManagerHooks& Hooks()
{
    static TManagerHooks hooks;
    return hooks;
}

// Returns a copy made while the lock is held, so the caller runs the hook after the lock is free.
// The mutex is not recursive: a hook that registered something while it was called under the lock
// would deadlock.
template <class T>
T HookCopy(T TManagerHooks::*AMember)
{
    const std::lock_guard<std::mutex> guard(Hooks().Lock);
    return Hooks().*AMember;
}

// The page tree when no widget layer registered one: it only keeps its status.
class THeadlessProjectDisplay : public IProjectDisplay {
public:
    void LoadProject(bool) override {}
    TWireAbstractNode* GetCurrentOpenPage() override { return nullptr; }
    TProjectStatus GetProjectStatus() const override { return FStatus; }
    void SetProjectStatus(TProjectStatus AStatus) override
    {
        // Read-only is final: once psReadonly is set, a later psNormal has no effect for the life
        // of this display.
        if (FStatus != TProjectStatus::psReadonly)
            FStatus = AStatus;
    }
    void UpdatePageModified(TWireAbstractNode*) override {}
    void BeforeSave() override {}
    void AfterSave() override {}
    void UpdatePageItemIndex() override {}
    void UpdatePageItemTitle(TWireAbstractNode*) override {}
    void UpdateItemLockInfo(TWireAbstractNode*) override {}
    void UpdateLastOpenPage() override {}

private:
    TProjectStatus FStatus = TProjectStatus::psNormal;
};

TLogger* Log() { return TLogger::GetInstance(); }

// The system error behind a failure, 0 when there is none.
int ErrorCodeOf(std::exception_ptr AError)
{
    // An exception_ptr cannot be inspected directly, so it is rethrown and sorted by handler.
    // Running out of memory carries no system error of its own and is given ENOMEM, which lets
    // HandleSaveError map it like the others.
    try {
        std::rethrow_exception(AError);
    } catch (const EProjectFileError& e) {
        return e.ErrorCode();
    } catch (const std::bad_alloc&) {
        return ENOMEM;
    } catch (...) {
    }
    return 0;
}

} // namespace

// ---- the document's receivers ------------------------------------------------------------

class TProjectDocumentNotify : public IDocumentNotify {
public:
    // The manager is held as a plain pointer. It owns this receiver and frees it after the
    // document that calls it, so the pointer stays valid while calls can come.
    explicit TProjectDocumentNotify(TProjectManager* AManager) : FProjectManager(AManager) {}
    void NotfiyAddNode(TWireAbstractNode* ANode) override
    {
        if (ANode)
            FProjectManager->Events()->DoProjectPageEvent(ANode, TWirePageEvent::evtAddPage);
    }
    void NotifyRemoveNode(TWireAbstractNode* ANode, bool) override
    {
        if (ANode)
            FProjectManager->Events()->DoProjectPageEvent(ANode, TWirePageEvent::evtRemovePage);
    }
    void NotifyMoveToTrashNode(TWireAbstractNode* ANode, bool) override
    {
        if (ANode)
            FProjectManager->Events()->DoProjectPageEvent(ANode, TWirePageEvent::evtMoveToTrash);
    }
    void NotifyModifiedChange(TWireAbstractNode* ANode) override
    {
        if (!ANode)
            return;
        FProjectManager->SetPageItemModifiedChange(ANode);
        // The masters are redrawn when a master page becomes modified, not when its flag is
        // cleared. Masters() is null when no master display was made.
        if (ANode->NodeDataType() == TNodeDataType::ndtMasterModuleData && ANode->IsModified()
            && FProjectManager->Masters())
            FProjectManager->Masters()->RefreshMasters();
    }
    void NotifyTitleChange(TWireAbstractNode* ANode) override
    {
        if (ANode && FProjectManager->Display())
            FProjectManager->Display()->UpdatePageItemTitle(ANode);
    }
    void NotifyNodeLockChange(TWireAbstractNode* ANode) override
    {
        IProjectDisplay* display = FProjectManager->Display();
        if (!ANode || !IsTeamProject() || !display)
            return;
        display->UpdateItemLockInfo(ANode);
        // The open page's editors follow its lock. A preview edits nothing: its end tells
        // them afresh.
        const TWireAbstractNode* open = display->GetCurrentOpenPage();
        if (open && open->ID() == ANode->ID() && AppStatusManager()->AppStatus() != TWireAppStatus::asPreview)
            emit WireNotices()->PageLocked(TWirePageLockedMessage(ANode->IsLockedEditor()));
    }
    void NotifyTrashChange() override
    {
        if (FProjectManager->TrashDisplay())
            FProjectManager->TrashDisplay()->RefreshTrash();
    }

private:
    TProjectManager* FProjectManager;
};

class TProjectUpdateNotify : public IDocumentUpdateNotify {
public:
    explicit TProjectUpdateNotify(TProjectManager* AManager) : FProjectManager(AManager) {}
    void PrepareUpdate(bool AIsOldVersion) override
    {
        // The backup manager is already there at this point because DoOpenProject makes it before
        // it calls Open; the forced backup comes ahead of the alert and the update itself.
        if (FProjectManager->IsUseBackup() && FProjectManager->BackupManager())
            FProjectManager->BackupManager()->ForceBackup(TBackupMode::bmProjectCovert);
        // No timed backup may run during the conversion. DoOpenProject starts the timer again once
        // the project is ready.
        FProjectManager->StopBackupTimer();
        if (AIsOldVersion && FProjectManager->PromptAlert())
            FProjectManager->PromptAlert()->ShowProjectConvertAlert(FProjectManager->FileName());
    }
    void StartUpdate() override
    {
        Log()->Info(QStringLiteral("open project update document source."));
        if (FProjectManager->PromptAlert())
            FProjectManager->PromptAlert()->ShowOpenPropInfo(MessageTexts[msgProjectUpdatingFileVersion]);
    }
    void EndUpdate() override { Log()->Info(QStringLiteral("open project end update document source.")); }
    void ProgressUpdate(TDocumentUpdateEventType, int) override {}

private:
    TProjectManager* FProjectManager;
};

// ---- registrations ----------------------------------------------------------------------

void TBackupFactory::RegisterCreator(TCreator ACreator)
{
    const std::lock_guard<std::mutex> guard(Hooks().Lock);
    Hooks().Backup = std::move(ACreator);
}

std::unique_ptr<IProjectBackupManager> TBackupFactory::CreateBackupManager(TProjectManager* AManager)
{
    const TCreator creator = HookCopy(&TManagerHooks::Backup);
    // Null is a valid answer: with no creator registered the project runs without backups, which
    // is why callers test the backup manager first.
    return creator ? creator(AManager) : nullptr;
}

// Displays that already exist stay as they are, since the creators are read when a project makes
// its displays. An empty creator gives the headless tree for ATree and no display for the other
// two.
void TProjectManager::RegisterDisplayCreators(TDisplayCreator ATree, TMasterDisplayCreator AMasters,
                                              TTrashDisplayCreator ATrash)
{
    const std::lock_guard<std::mutex> guard(Hooks().Lock);
    Hooks().Tree = std::move(ATree);
    Hooks().Masters = std::move(AMasters);
    Hooks().Trash = std::move(ATrash);
}

void TProjectManager::RegisterProjectDisplayCreator(TDisplayCreator ATree)
{
    const std::lock_guard<std::mutex> guard(Hooks().Lock);
    Hooks().Tree = std::move(ATree);
}

void TProjectManager::RegisterMasterDisplayCreator(TMasterDisplayCreator AMasters)
{
    const std::lock_guard<std::mutex> guard(Hooks().Lock);
    Hooks().Masters = std::move(AMasters);
}

void TProjectManager::RegisterTrashDisplayCreator(TTrashDisplayCreator ATrash)
{
    const std::lock_guard<std::mutex> guard(Hooks().Lock);
    Hooks().Trash = std::move(ATrash);
}

void TProjectManager::SetUserInterface(TUserInterface AInterface)
{
    const std::lock_guard<std::mutex> guard(Hooks().Lock);
    Hooks().UserInterface = std::move(AInterface);
}

void TProjectManager::SetRecentProjectHook(std::function<void(const QString&)> AHook)
{
    const std::lock_guard<std::mutex> guard(Hooks().Lock);
    Hooks().Recent = std::move(AHook);
}

void TProjectManager::SetReopenHook(std::function<void(const QString&)> AHook)
{
    const std::lock_guard<std::mutex> guard(Hooks().Lock);
    Hooks().Reopen = std::move(AHook);
}

void TProjectManager::SetSaveErrorHelpURL(const QString& AURL)
{
    const std::lock_guard<std::mutex> guard(Hooks().Lock);
    Hooks().HelpURL = AURL;
}

// ---- event adapter ----------------------------------------------------------------------

void TProjectEventAdapter::DoProjectPageChangeEvent(TWireAbstractNode* APage, TPageChangeMode AMode)
{
    // A null page stands for the page now open; without a display it stays null.
    // ReloadProjectThrowException relies on this to have the open page saved.
    if (!APage && FProjectManager->Display())
        APage = FProjectManager->Display()->GetCurrentOpenPage();
    // The open-page handler takes a TWirePage and is skipped for other nodes, while the receiver
    // below gets whatever node came in. The handler runs first, so the receiver is told after the
    // page has been dealt with.
    if (FOpenPage)
        if (auto* page = dynamic_cast<TWirePage*>(APage))
            FOpenPage->OpenPageChanged(page, AMode);
    if (FProjectEvent)
        FProjectEvent->DoProjectPageChangeEvent(APage, AMode);
}

void TProjectEventAdapter::DoProjectBuildPageThumbEvent()
{
    if (FOpenPage)
        FOpenPage->RefreshOpenPageThumb();
    if (FProjectEvent)
        FProjectEvent->DoProjectBuildPageThumbEvent();
}

bool TProjectEventAdapter::DoProjectBeforeSaveAs(const QString& AFilename)
{
    // With no receiver the answer is false, and SaveProjectAs then writes nothing. A receiver can
    // veto a save under a new name in the same way.
    return FProjectEvent && FProjectEvent->DoProjectBeforeSaveAs(AFilename);
}

void TProjectEventAdapter::DoProjectAfterSaveAs(const QString& AOldFilename)
{
    if (FProjectEvent)
        FProjectEvent->DoProjectAfterSaveAs(AOldFilename);
}

void TProjectEventAdapter::DoProjectCreateMasterEvent(TWireMasterPage* AMasterPage)
{
    if (FProjectEvent && AMasterPage)
        FProjectEvent->DoProjectCreateMasterEvent(AMasterPage);
}

// Keeps the document's reference tables in step with its pages, then tells the open page and last
// the receiver. A master page takes the first branch, which redraws the masters and leaves the
// page references alone. ANode must still be alive, since its type and ID are read here.
void TProjectEventAdapter::DoProjectPageEvent(TWireAbstractNode* ANode, TWirePageEvent AEvent)
{
    TWireDocument* document = FProjectManager->GetDocument();
    if (dynamic_cast<TWireMasterPage*>(ANode)) {
        if (FProjectManager->Masters())
            FProjectManager->Masters()->RefreshMasters();
    } else if (ANode && document) {
        auto* abstractPage = dynamic_cast<TWireAbstractPage*>(ANode);
        switch (AEvent) {
        case TWirePageEvent::evtAddPage:
            // IsPage() guards the static_cast: nodes of other types can be added too, and treating
            // one as a TWirePage would be undefined behaviour.
            if (ANode->IsPage())
                document->RefreshMasterReferenceInPage(static_cast<TWirePage*>(ANode));
            break;
        // Deleting a page drops its master references and its link references. The move to the
        // trash drops the links but keeps the master references, as the page still exists there.
        case TWirePageEvent::evtRemovePage:
            if (ANode->IsPage())
                document->RemoveMasterReferenceByRemovePageID(ANode->ID());
            if (abstractPage)
                document->CleanLinkPageReferenceWhenRemovePage(abstractPage);
            break;
        case TWirePageEvent::evtMoveToTrash:
            if (abstractPage)
                document->CleanLinkPageReferenceWhenRemovePage(abstractPage);
            break;
        }
    }
    // An added page cannot be the one being edited, so just deletion and the move to the trash are
    // passed on.
    if (FOpenPage && ANode && AEvent != TWirePageEvent::evtAddPage)
        FOpenPage->PageRemoved(ANode);
    if (FProjectEvent)
        FProjectEvent->DoProjectPageEvent(ANode, AEvent);
}

// Before a save the open page is written into the document, so the archive made next holds the
// latest edits. After a save the page is marked as saved only if CanSave() is false, so a failed
// save that leaves changes behind does not mark it.
void TProjectEventAdapter::DoProjectSaveEvent(TProjectSaveEvent AEvent, TProjectSaveStorageType AType)
{
    if (FOpenPage) {
        if (AEvent == TProjectSaveEvent::evtBeforeSave) {
            // Guide lines go into the page document with the components.
            if (FOpenPage->OpenedPage())
                FOpenPage->WriteOpenPage(AType == TProjectSaveStorageType::sstCloseProject);
        } else if (!FProjectManager->CanSave()) {
            // Nothing left to save: every page's history is at its saved point.
            FOpenPage->OpenPageSaved();
        }
    }
    if (FProjectEvent)
        FProjectEvent->DoProjectSaveEvent(AEvent, AType);
}

void TProjectEventAdapter::DoProjectModifiedChangeEvent()
{
    if (FProjectEvent)
        FProjectEvent->DoProjectModifiedChangeEvent();
}

void TProjectEventAdapter::DoProjectCloseEvent()
{
    if (FProjectEvent)
        FProjectEvent->DoProjectCloseEvent();
}

void TProjectEventAdapter::DoProjectReloadEvent(TProjectReloadEvent AEvent)
{
    // The receiver hears of the coming reload while the page is still open.
    // DoProjectClearCurrentPageEvent does it the other way round and closes the page first.
    if (FProjectEvent)
        FProjectEvent->DoProjectReloadEvent(AEvent);
    // A reload (a restored backup) unloads the page first: its components belong to the
    // pages the reload replaces.
    if (FOpenPage && AEvent == TProjectReloadEvent::evtBeforeReload)
        FOpenPage->CloseOpenPage();
}

void TProjectEventAdapter::DoProjectClearCurrentPageEvent()
{
    if (FOpenPage)
        FOpenPage->CloseOpenPage();
    if (FProjectEvent)
        FProjectEvent->DoProjectClearCurrentPageEvent();
}

void TProjectEventAdapter::DoProjectCreateImagePageEvent(TWireAbstractNode* APage, const QString& AFilename)
{
    if (FProjectEvent && APage && QFileInfo::exists(AFilename))
        FProjectEvent->DoProjectCreateImagePageEvent(APage, AFilename);
}

void TProjectEventAdapter::DoPageSelectedChange(const QList<TWireAbstractNode*>& APages)
{
    if (FProjectEvent)
        FProjectEvent->DoPageSelectedChange(APages);
}

// ---- manager ----------------------------------------------------------------------------

TProjectManager::TProjectManager(QObject* AOwner)
    : QObject(nullptr), FEventsAdapter(std::make_unique<TProjectEventAdapter>(this)),
      FProperities(std::make_unique<TProjectPropertities>(this))
{
    // The object gets no Qt parent, so AOwner does not delete it; whoever creates the manager has
    // to free it.
    Q_UNUSED(AOwner);
    // A factory must be registered before the first manager is made, because
    // ProjectManagerFactory() raises when there is none. The prompt object outlives single
    // projects: ClearProject leaves it alone.
    FPromptAlert = ProjectManagerFactory()->CreateProjectAlert();
}

// The project is taken down by ClearProject and not left to member destruction, because its parts
// point at one another and need a fixed order.
TProjectManager::~TProjectManager()
{
    StopBackupTimer();
    ClearProject();
}

// One job cannot replace another: a change passes only when it starts from psNormal or returns to
// it. While DoOpenProject has set psOpening, the psSaving of an upgrade save is ignored, whereas
// psNormal is accepted at any time.
void TProjectManager::SetWorkerStatus(TWorkerStatus AValue)
{
    if (AValue == TWorkerStatus::psNormal || FWorkerStatus == TWorkerStatus::psNormal)
        FWorkerStatus = AValue;
}

// True also without a document, so a caller that wants to know of unsaved changes tests FDocument
// as well, as CloseProject does.
bool TProjectManager::CanSave() const { return !FDocument || FDocument->IsModified(); }

// Also true when the named file has vanished from disk: SaveProject then asks for a target instead
// of writing to the old path, and a reload does nothing.
bool TProjectManager::CanSaveAs() const { return FFileName.isEmpty() || !QFileInfo::exists(FFileName); }

bool TProjectManager::IsIdle() const
{
    if (FWorkerStatus != TWorkerStatus::psNormal || !FProjectDisplay)
        return false;
    const TProjectStatus status = FProjectDisplay->GetProjectStatus();
    return status == TProjectStatus::psNormal || status == TProjectStatus::psReadonly;
}

void TProjectManager::ShowPromptMessage(const QString& AText)
{
    if (FPromptAlert)
        FPromptAlert->Alert(AText);
}

void TProjectManager::StopBackupTimer()
{
    if (FBackupManager)
        FBackupManager->StopTimer();
}

// Both conditions count: a manager may exist while FIsUseBackup is off, as after opening a
// document whose platform is not the desktop.
void TProjectManager::StartBackupTimer()
{
    if (FBackupManager && FIsUseBackup)
        FBackupManager->StartTimer();
}

void TProjectManager::AddToRecent(const QString& AFileName)
{
    if (const auto hook = HookCopy(&TManagerHooks::Recent))
        hook(AFileName);
}

QString TProjectManager::GetDefaultProjectName() { return MessageTexts[msgProject]; }
QString TProjectManager::GetDefaultHomePageName() { return MessageTexts[msgHome]; }
QString TProjectManager::DemoProjectPath() { return GetDemoFolder() + QStringLiteral("/Demo.wf"); }

QString TProjectManager::GetID() const { return FDocument ? FDocument->ProjectParam()->ID : QString(); }

QString TProjectManager::GetName() const
{
    return FDocument ? FDocument->ProjectParam()->Title : GetDefaultProjectName();
}

bool TProjectManager::GetIsTeamProject() const
{
    return FDocument && FDocument->ProjectParam()->ProjectType == TWireProjectType::ptTeamProject;
}

QString TProjectManager::GetFileNameWithoutExtension() const
{
    if (FFileName.isEmpty())
        return GetDefaultProjectName();
    return TrimBlank(QFileInfo(FFileName).completeBaseName());
}

QString TProjectManager::GetProjectCaption() const
{
    if (IsTeamProject())
        return QStringLiteral("{ ") + GetName() + QStringLiteral(" }");
    // A project not saved yet goes by its own title: a template's name, or the default one.
    return FFileName.isEmpty() ? GetName() : GetFileNameWithoutExtension();
}

// Width and height grow independently, so the result may match no single page: pages of 300 x 900
// and 800 x 600 give 800 x 900. Nodes that are not pages and pages without a document are passed
// over, and an empty list gives 0 x 0.
QPoint TProjectManager::GetMaxValidSize(const QList<TWireAbstractNode*>& ANodes, bool AIsOnlyPageSize)
{
    QPoint result(0, 0);
    const auto measure = [&](TWireAbstractNode* ANode) {
        auto* page = dynamic_cast<TWirePage*>(ANode);
        if (!page)
            return;
        Pages::TWirePageDocument* document = page->PageDocument();
        if (!document)
            return;
        if (AIsOnlyPageSize) {
            const QSize size = document->PageSize();
            result.setX(qMax(result.x(), size.width()));
            result.setY(qMax(result.y(), size.height()));
        } else {
            const QRectF rect = document->GetValidRectWithXML();
            // The cast to int drops the fraction, so a width of 320.9 counts as 320.
            result.setX(qMax(result.x(), int(rect.width())));
            result.setY(qMax(result.y(), int(rect.height())));
        }
    };
    for (TWireAbstractNode* node : ANodes) {
        // The node is measured on its own and then with its subtree; counting it twice would not
        // change a maximum.
        measure(node);
        TWireDocumentFinder::Walk(node, measure);
    }
    return result;
}

// ---- validation -------------------------------------------------------------------------

bool TProjectManager::ValidateFileFormat(const QByteArray& AStream) { return FileFormatProblem(AStream).isEmpty(); }

// An empty string means the archive can be read and holds the index entry; otherwise the text says
// what is wrong. The message of an Exception becomes the answer, while other exception types pass
// through to the caller.
QString TProjectManager::FileFormatProblem(const QByteArray& AStream)
{
    try {
        const TZipArchive zip(AStream, false);
        return zip.Contains(IndexEntryName) ? QString() : QStringLiteral("Project Main.wfk file not exists.");
    } catch (const Exception& e) {
        return e.Message();
    }
}

bool TProjectManager::ValidateFileFormatPath(const QString& AFileName)
{
    try {
        return ValidateFileFormat(ReadProjectFile(AFileName, MaxProjectFileSize));
    } catch (const Exception&) {
        // Not a project file: the documented answer, not a failure.
        LogHandledException(QStringLiteral("TProjectManager.ValidateFileFormatPath"), TLevel::Debug());
        return false;
    }
}

// Looks for an "enterprise" element directly under the root of the index entry. A missing child is
// an empty pugi node, which converts to false, so an index without the element and an unreadable
// archive give the same answer.
bool TProjectManager::ValidateEnterpriseFileFormat(const QByteArray& AStream)
{
    try {
        const TZipArchive zip(AStream, false);
        if (!zip.Contains(IndexEntryName))
            return false;
        pugi::xml_document index;
        LoadProjectXml(index, zip.Read(IndexEntryName));
        return bool(index.document_element().child("enterprise"));
    } catch (const Exception&) {
        // Not a readable project: the documented answer, not a failure.
        LogHandledException(QStringLiteral("TProjectManager.ValidateEnterpriseFileFormat"), TLevel::Debug());
        return false;
    }
}

// ---- building blocks --------------------------------------------------------------------

void TProjectManager::LoadFileToMemory(const QString& AFileName)
{
    // The old bytes go before anything can fail. After a failed load there is no copy in memory,
    // and DoSave then writes a complete archive instead of updating old data. FFileName and the
    // lock change only after the new file has passed its checks.
    FMemoryStream.reset();
    const QString path = AFileName.trimmed();
    const QByteArray encoded = QFile::encodeName(path);
    const bool readOnlyOpen = FReadonly || path == DemoProjectPath();
    if (!FReadonly) {
        // "Clearing the read-only attribute" is giving the owner write permission back
        // on a file we own; on a read-only file system that cannot help.
        const QFileInfo info(path);
        if (info.exists() && info.ownerId() == ::getuid() && !(info.permissions() & QFileDevice::WriteOwner))
            QFile::setPermissions(path, info.permissions() | QFileDevice::WriteOwner);
    }
    // O_RDWR is a test of write access: the bytes are just read through this descriptor, but a
    // file that could not be saved later is refused here. O_CLOEXEC keeps started programs from
    // inheriting the descriptor.
    const int fd = ::open(encoded.constData(), (readOnlyOpen ? O_RDONLY : O_RDWR) | O_CLOEXEC);
    if (fd < 0) {
        // Copied at once, because later calls may overwrite errno.
        const int error = errno;
        // A read-only file system and missing permission raise EIngoreInfoError, which OpenProject
        // shows but does not submit. Other system errors become an ETavrenError, which it shows
        // and submits.
        if (error == EROFS)
            throw EIngoreInfoError(MessageTexts[msgProjectReadErrorByReadonly]);
        if (error == EACCES || error == EPERM)
            throw EIngoreInfoError(MessageTexts[msgProjectReadErrorByPermission]);
        throw ETavrenError(MessageTexts[msgProjectReadFileError] + QStringLiteral("\r\n")
                           + QString::fromLocal8Bit(std::strerror(error)));
    }
    // The descriptor is closed here, by the code that opened it, and not inside Qt: the
    // number then reads as given back to whichever thread is handed it next (a socket of
    // the local web server, say), also to ThreadSanitizer, which does not look inside Qt.
    QFile file;
    // Declared after file, the guard runs before the QFile is destroyed, on a normal return and on
    // a throw alike.
    const auto closeFd = qScopeGuard([&] {
        file.close();
        ::close(fd);
    });
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
        throw ETavrenError(MessageTexts[msgProjectReadFileError] + QStringLiteral("\r\n") + file.errorString());
    // Another instance that has the project open holds its lock; a read-only open shares.
    const bool holdsLock = FFileLock && IsSameFilePath(FFileName, path) && FFileLock->IsLocked();
    // The new lock stays local until the file is accepted. If a later check raises, it goes away
    // with this function and FFileLock is still what it was.
    std::unique_ptr<TProjectFileLock> lock;
    // No second lock is tried when the manager already holds one on this path, as when an upgrade
    // save loads the open project's file back.
    if (!readOnlyOpen && !holdsLock) {
        lock = std::make_unique<TProjectFileLock>(path);
        if (!lock->TryLock())
            throw EIngoreInfoError(MessageTexts[msgProjectReadErrorByFileIsOccupied]);
    }
    // Checked ahead of readAll, so an oversized file is not pulled into memory. A file of exactly
    // MaxProjectFileSize bytes passes.
    if (file.size() > MaxProjectFileSize)
        throw Exception(MessageTexts[msgProjectFileFormatInvalid]);
    QByteArray bytes = file.readAll();
    // After a read error readAll still returns the bytes it got, so a cut-off result can be told
    // only by the error state.
    if (file.error() != QFileDevice::NoError)
        throw ETavrenError(MessageTexts[msgProjectReadFileError] + QStringLiteral("\r\n") + file.errorString());
    if (const QString problem = FileFormatProblem(bytes); !problem.isEmpty()) {
        Log()->Error(QStringLiteral("Project file format invalid: ") + problem + QStringLiteral(" Filename: ") + path);
        throw Exception(MessageTexts[msgProjectFileFormatInvalid]);
    }
    FMemoryStream = std::move(bytes);
    // There are three outcomes: a read-only open gives up the lock, a newly taken lock replaces
    // the old one, and a lock already held on this path stays.
    if (readOnlyOpen)
        FFileLock.reset();
    else if (lock)
        FFileLock = std::move(lock);
    FFileName = path;
    // Holding the project's lock, nobody else is saving it: what a killed save left goes.
    if (!readOnlyOpen)
        RemoveLeftovers();
}

void TProjectManager::NewDocument()
{
    // The old document goes first because it was given plain pointers to the two receivers that
    // are replaced below.
    FDocument.reset();
    FDocument = std::make_unique<TWireDocument>();
    FDocument->ProjectParam()->ID = NewGuidStr();
    FDocument->MainModule()->SetTitle(GetDefaultProjectName());
    FDocument->ProjectParam()->Title = GetDefaultProjectName();
    FDocument->TrashModule()->SetTitle(MessageTexts[msgProjectPageTrash]);
    FDocument->ProjectParam()->ProjectType =
        IsTeamProject() ? TWireProjectType::ptTeamProject : TWireProjectType::ptPersonalProject;
    FUpdateNotify = std::make_unique<TProjectUpdateNotify>(this);
    FDocumentNotify = std::make_unique<TProjectDocumentNotify>(this);
    FDocument->RegisterUpdateNotify(FUpdateNotify.get());
    FDocument->RegisterDocumentNotify(FDocumentNotify.get());
    // Changes made while the project is being filled are not announced. DoCreateNew and
    // DoOpenProject call RestartNotification once the displays exist; another caller has to do the
    // same, or the displays would hear of no change.
    FDocument->SuspendNotification();
}

void TProjectManager::DoCreateBackupManager()
{
    // The old manager is destroyed before the new one is made. The timer then stays off until the
    // caller has finished and calls StartBackupTimer.
    FBackupManager.reset();
    FBackupManager = TBackupFactory::CreateBackupManager(this);
    StopBackupTimer();
}

// Ends with a display even when no creator is registered or the creator returns null, so
// DoCreateNew and DoOpenProject use FProjectDisplay without a test. The parent is remembered for
// DoReopenProject.
void TProjectManager::CreateProjectDisplay(QWidget* AParent)
{
    FTreeParent = AParent;
    const TDisplayCreator creator = HookCopy(&TManagerHooks::Tree);
    if (creator)
        FProjectDisplay = creator(this, AParent);
    if (!FProjectDisplay)
        FProjectDisplay = std::make_unique<THeadlessProjectDisplay>();
}

// Without a parent or a creator no master display is made, so users of Masters() test for null.
// The parent is stored even then, since a reopen passes it on.
void TProjectManager::CreateMasterDisplay(QWidget* AParent)
{
    FMasterParent = AParent;
    const TMasterDisplayCreator creator = HookCopy(&TManagerHooks::Masters);
    if (AParent && creator) {
        FMasterDisplay = creator(this, AParent);
        if (FMasterDisplay)
            FMasterDisplay->RefreshMasters();
    }
}

void TProjectManager::CreateTrashDisplay(QWidget* AParent)
{
    const TTrashDisplayCreator creator = HookCopy(&TManagerHooks::Trash);
    if (AParent && creator)
        FTrashDisplay = creator(this, AParent);
}

// The order matters: the displays go before the document whose nodes they show, and the document
// goes before the receivers it points to. The lock goes last, so the file stays reserved while the
// rest is freed. FFileName is kept, which lets DoReopenProject open the same file again;
// DoCreateNew clears it itself.
void TProjectManager::ClearProject()
{
    StopBackupTimer();
    FProjectDisplay.reset();
    FMasterDisplay.reset();
    FTrashDisplay.reset();
    FDocument.reset();
    FDocumentNotify.reset();
    FUpdateNotify.reset();
    FMemoryStream.reset();
    FBackupManager.reset();
    FFileLock.reset();
}

// The read-only state is kept by the display, so this has to run after CreateProjectDisplay;
// without a display it does nothing.
void TProjectManager::CheckReadonly()
{
    if (!FProjectDisplay)
        return;
    if (FFileName.toLower() == DemoProjectPath().toLower())
        FProjectDisplay->SetProjectStatus(TProjectStatus::psReadonly);
}

// Files beside the project may belong to a save running in another instance, so nothing is removed
// unless this manager holds the lock.
void TProjectManager::RemoveLeftovers()
{
    if (!FFileLock || !FFileLock->IsLocked() || FFileName.isEmpty())
        return;
    if (const int removed = RemoveProjectFileLeftovers(FFileName))
        Log()->Warn(QStringLiteral("Removed %1 file(s) an interrupted save left beside ").arg(removed) + FFileName);
}

// ---- create and open --------------------------------------------------------------------

bool TProjectManager::CreateNew(QWidget* AParent, QWidget* AMasterParent, const TWireProjectParams& AParams)
{
    try {
        DoCreateNew(AParent, AMasterParent, AParams);
        return true;
    } catch (...) {
        const QString message = ExceptionMessage(std::current_exception());
        ShowPromptMessage(MessageTexts[msgProjectCreateError]);
        TWireLogger::Submit(QStringLiteral("TProjectManager.CreateNew"), message);
        return false;
    }
}

void TProjectManager::DoCreateNew(QWidget* AParent, QWidget* AMasterParent, const TWireProjectParams& AParams)
{
    FEventsAdapter->DoProjectCloseEvent();
    ClearProject();
    try {
        // An empty name marks the project as never saved: CanSaveAs() is then true and the first
        // save asks for a file.
        FFileName.clear();
        NewDocument();
        FDocument->ProjectParam()->Params = AParams;
        // The home page is added while notifications are suspended, so the displays learn of it
        // from LoadProject and not from an event.
        TWirePage* home = FDocument->AddPage(FDocument->MainModule(), GetDefaultHomePageName());
        // A new team project starts with its home page locked for the current user, no sync ID,
        // version 0 and the modified flag set. Its title comes from AParams and replaces the
        // default one NewDocument gave.
        if (home && FDocument->ProjectParam()->ProjectType == TWireProjectType::ptTeamProject) {
            home->SetLockInfoIsMine();
            TWireEnterpriseParam* team = FDocument->EnterpriseParams();
            team->FAuthor = SignedInUser().NumericID();
            team->FSyncID.clear();
            team->FSyncVersion = 0;
            team->FIsModified = true;
            team->FCreateTime = QDateTime::currentDateTime();
            FDocument->ProjectParam()->Title = AParams.FProjectTitle;
            FDocument->MainModule()->SetTitle(AParams.FProjectTitle);
        }
        DoCreateBackupManager();
        CreateProjectDisplay(AParent);
        FProjectDisplay->LoadProject(true);
        CreateTrashDisplay(AParent);
        CreateMasterDisplay(AMasterParent);
        FDocument->RestartNotification();
        StartBackupTimer();
    } catch (...) {
        // Clearing also frees the displays made so far, so no half-built project is left behind.
        // The caller still gets the original error.
        ClearProject();
        throw;
    }
}

// Failures fall into three groups. EIngoreInfoError is an expected refusal, such as an occupied
// file, and is shown but not submitted; ETavrenError is shown and submitted; anything else is
// submitted with its own text while the user reads that the file format is invalid. The first
// matching handler wins, so their order matters.
bool TProjectManager::OpenProject(QWidget* AParent, QWidget* AMasterParent, const QString& AFilename,
                                  bool IsAddHistory)
{
    Log()->Info(QStringLiteral("Open project. Filename: ") + AFilename);
    try {
        DoOpenProject(AParent, AMasterParent, AFilename, IsAddHistory);
        return true;
    } catch (const EIngoreInfoError& e) {
        Log()->Error(QStringLiteral("Open project error. msg: ") + e.Message() + QStringLiteral(" Filename: ") + AFilename);
        ShowPromptMessage(e.Message());
    } catch (const ETavrenError& e) {
        Log()->Error(QStringLiteral("Open project error. msg: ") + e.Message() + QStringLiteral(" Filename: ") + AFilename);
        TWireLogger::Submit(QStringLiteral("TProjectManager.OpenProject"), e.Message());
        ShowPromptMessage(e.Message());
    } catch (...) {
        const QString message = ExceptionMessage(std::current_exception());
        Log()->Error(QStringLiteral("Open project error. msg: ") + message + QStringLiteral(" Filename: ") + AFilename);
        TWireLogger::Submit(QStringLiteral("TProjectManager.OpenProject"), message);
        ShowPromptMessage(MessageTexts[msgProjectFileFormatInvalid]);
    }
    return false;
}

void TProjectManager::DoOpenProject(QWidget* AParent, QWidget* AMasterParent, const QString& AFilename,
                                    bool IsAddHistory)
{
    // The open page is closed while its nodes still exist; ClearProject frees them next.
    FEventsAdapter->DoProjectClearCurrentPageEvent();
    ClearProject();
    if (FPromptAlert && FPromptAlert->IsOpenProjectShowPrompt(AFilename))
        FPromptAlert->ShowOpenPropInfo(MessageTexts[msgProjectLoadingProjectAlert]);
    SetWorkerStatus(TWorkerStatus::psOpening);
    // Needed on success and on failure: otherwise the wait notice would stay up and the status
    // would remain psOpening, which keeps IsIdle() false.
    const auto finish = [this] {
        if (FPromptAlert)
            FPromptAlert->HideOpenPropInfo();
        SetWorkerStatus(TWorkerStatus::psNormal);
    };
    try {
        // The order is fixed: loading sets the bytes, the name and the lock; NewDocument makes the
        // object that reads those bytes; and the backup manager must exist before Open, whose
        // update notice may force a backup.
        LoadFileToMemory(AFilename);
        NewDocument();
        DoCreateBackupManager();
        FDocument->SetOpenPlatform(TDocumentOpenPlatform::opDesktop);
        // The open works on a copy: the archive in memory stays what the file holds until
        // a save has replaced the file.
        QByteArray archive = *FMemoryStream;
        FDocument->Open(&archive, TDocumentOpenMode::omReadWrite, GetFileNameWithoutExtension());
        // The platform was set before Open and is read again here, because it may differ
        // afterwards. Another platform switches backups off; for the desktop the backups are
        // loaded.
        if (FDocument->OpenPlatform() != TDocumentOpenPlatform::opDesktop)
            FIsUseBackup = false;
        else if (FBackupManager)
            FBackupManager->LoadBackups();
        // A document that asks for an upgrade is written back to its own file at once, before any
        // display is made. The type sstProjectUpgrade keeps SaveToFile from changing the title and
        // the recent list.
        if (FDocument->IsNeedUpgradePageData() || FDocument->IsNeedUpdateIndexData()) {
            try {
                SaveToFile(FFileName, TProjectSaveStorageType::sstProjectUpgrade);
            } catch (...) {
                // Whatever failed, the user gets this one message; as an ETavrenError it is also
                // submitted by OpenProject.
                throw ETavrenError(MessageTexts[msgProjectOpenErrorBySaveAs]);
            }
            // SaveToFile starts the timer again when it ends, but the displays are still to be
            // made, so it is stopped once more.
            StopBackupTimer();
        }
        FDocument->PageParam()->Version = QLatin1String(CurrentPageVersion);
        FDocument->ProjectParam()->Version = QLatin1String(CurrentProjectVersion);
        CreateProjectDisplay(AParent);
        FProjectDisplay->LoadProject(FDocument->OpenPlatform() == TDocumentOpenPlatform::opDesktop);
        CreateTrashDisplay(AParent);
        CreateMasterDisplay(AMasterParent);
        CheckReadonly();
        if (IsAddHistory && (FFileName.endsWith(QLatin1String("wf")) || FFileName.endsWith(QLatin1String("wft")))
            && FFileName != DemoProjectPath())
            AddToRecent(FFileName);
        FDocument->RestartNotification();
        StartBackupTimer();
    } catch (...) {
        // The project is cleared before the status returns to psNormal, so it does not look idle
        // while half-built.
        ClearProject();
        finish();
        throw;
    }
    finish();
}

// ---- close ------------------------------------------------------------------------------

TProjectCloseStatusSet TProjectManager::CloseProject()
{
    // The answer is a set of bits, and the project itself stays in place. An empty set means do
    // not close, pcsCloseOK alone means close without saving, and both bits mean that nothing was
    // unsaved or that the save succeeded.
    TProjectCloseStatusSet result = 0;
    const TProjectStatus status = FProjectDisplay ? FProjectDisplay->GetProjectStatus() : TProjectStatus::psNormal;
    if (status != TProjectStatus::psNormal && status != TProjectStatus::psReadonly)
        return 0;
    result = int(TProjectCloseStatus::pcsCloseOK) | int(TProjectCloseStatus::pcsCloseSave);
    if (FDocument && CanSave()) {
        const TUserInterface ui = HookCopy(&TManagerHooks::UserInterface);
        int answer = 0;
        // A registered dialog returns its answer directly. The built-in alert leaves it in
        // AlertModalResult, which has to be read right after the call.
        if (ui.AskYesNoCancel) {
            answer = ui.AskYesNoCancel(MessageTexts[msgMainSaveProjectQuery], MessageTexts[msgSave]);
        } else {
            TAlert::YesNoCanel(MessageTexts[msgMainSaveProjectQuery], MessageTexts[msgSave]);
            answer = AlertModalResult;
        }
        // An answer of 6 saves first, and a save that fails or is cancelled stops the close. An
        // answer of 7 closes and drops the changes, and any other answer keeps the project open.
        if (answer == 6) {
            if (!SaveProject(TProjectSaveStorageType::sstCloseProject))
                result = 0;
        } else if (answer == 7) {
            result = int(TProjectCloseStatus::pcsCloseOK);
        } else {
            result = 0;
        }
    }
    if (FProjectDisplay)
        FProjectDisplay->UpdateLastOpenPage();
    if (result & int(TProjectCloseStatus::pcsCloseOK))
        Log()->Info(QStringLiteral("close project. Filename: ") + FFileName);
    return result;
}

// ---- modified flags ---------------------------------------------------------------------

void TProjectManager::SetPageItemModifiedChange(TWireAbstractNode* APageItem)
{
    if (!APageItem || !FDocument)
        return;
    // The flag blocks this upward step while it is under way. Marking the main module can report
    // back into this method; the inner call then skips the block and runs just the last part,
    // which announces the change.
    if (FIsReceivingModifyChange) {
        if (FProjectDisplay)
            FProjectDisplay->UpdatePageModified(APageItem);
        // A change climbs to the root of its module: main, master or trash. The test APageItem !=
        // root keeps a root from marking itself, which also ends the recursion for the master and
        // trash modules, where the flag is not lowered. A node under none of the three is an
        // error.
        TWireAbstractNode* root = APageItem->GetRootNode();
        if (root == FDocument->MainModule()) {
            FIsReceivingModifyChange = false;
            if (APageItem->IsModified() && APageItem != root)
                FDocument->MainModule()->SetIsModified(true);
            FIsReceivingModifyChange = true;
            if (FProjectDisplay)
                FProjectDisplay->UpdatePageModified(FDocument->MainModule());
        } else if (root == FDocument->MasterModule()) {
            if (APageItem->IsModified() && APageItem != root)
                FDocument->MasterModule()->SetIsModified(true);
        } else if (root == FDocument->TrashModule()) {
            if (APageItem->IsModified() && APageItem != root)
                FDocument->TrashModule()->SetIsModified(true);
        } else {
            throw Exception(QStringLiteral("UnKnown Error."));
        }
    }
    // The receiver is told of changes by way of the main module, so a modified page reaches it
    // through the step above. In a team project a modified main module also asks for a sync;
    // clearing the flag does not take that back.
    if (APageItem == FDocument->MainModule()) {
        FEventsAdapter->DoProjectModifiedChangeEvent();
        if (GetIsTeamProject() && APageItem->IsModified()) {
            FDocument->EnterpriseParams()->FIsModified = true;
            if (FOnSyncStateChange)
                FOnSyncStateChange(TEnterpriseProjectSyncState::psNeedSync);
        }
    }
}

// A new name alone makes the project count as modified. The lock and the copy in memory do not
// follow the name here; LoadFileToMemory sets all three together.
void TProjectManager::SetFileName(const QString& AFileName)
{
    FFileName = AFileName;
    if (FDocument)
        FDocument->SetIsModified(true);
}

// ---- saving -----------------------------------------------------------------------------

void TProjectManager::BeginSave(TProjectSaveStorageType AType)
{
    // The status is set first, so IsIdle() is already false while the receivers write the open
    // page into the document. BeginSave needs a matching EndSave, also after a failure; DoSave and
    // SaveToFile do this through their finish step.
    SetWorkerStatus(TWorkerStatus::psSaving);
    FEventsAdapter->DoProjectSaveEvent(TProjectSaveEvent::evtBeforeSave, AType);
    if (FProjectDisplay)
        FProjectDisplay->BeforeSave();
}

// Runs the steps of BeginSave in reverse, with the status last, so the display and the receivers
// still work inside the save.
void TProjectManager::EndSave(TProjectSaveStorageType AType)
{
    if (FProjectDisplay)
        FProjectDisplay->AfterSave();
    FEventsAdapter->DoProjectSaveEvent(TProjectSaveEvent::evtAfterSave, AType);
    SetWorkerStatus(TWorkerStatus::psNormal);
}

// Writes the project into an empty archive without using the copy in memory. The result is checked
// before it can reach the disk; if it does not pass, the nodes get back their modified state from
// before the write, so the changes still count as unsaved.
QByteArray TProjectManager::WriteCompleteArchive()
{
    QByteArray archive;
    FDocument->Write(&archive, true, true);
    if (!ValidateFileFormat(archive)) {
        FDocument->RestoreBeforeSaveNodeModified();
        throw ETavrenError(MessageTexts[msgProjectSaveAsValidateFileError]);
    }
    return archive;
}

bool TProjectManager::Save() { return SaveProject(TProjectSaveStorageType::sstNormal); }

// A project without an existing file goes through SaveProjectAs, which reports its own errors. For
// the others an error from DoSave is shown here and answered with false.
bool TProjectManager::SaveProject(TProjectSaveStorageType AType)
{
    // A project never saved has no file yet: the line names the one the user picked, once
    // it is written.
    if (CanSaveAs()) {
        const bool saved = SaveProjectAs(AType);
        if (saved)
            Log()->Info(QStringLiteral("project Save. Filename: ") + FFileName);
        return saved;
    }
    Log()->Info(QStringLiteral("project Save. Filename: ") + FFileName);
    if (!CanDoSave())
        return false;
    try {
        DoSave(AType);
        return true;
    } catch (...) {
        HandleSaveError(std::current_exception(), QStringLiteral("TProjectManager.Save"));
        return false;
    }
}

void TProjectManager::DoSave(TProjectSaveStorageType AType)
{
    if (!CanDoSave())
        return;
    BeginSave(AType);
    const auto finish = [&] { EndSave(AType); };
    try {
        // The changes go into a copy of the archive; the copy replaces the file, and the
        // memory copy, only once it is written whole.
        QByteArray archive;
        bool written = false;
        // The quick way updates the archive last read or written. It needs that copy to be there
        // and valid; after a failed load there is none.
        if (FMemoryStream && ValidateFileFormat(*FMemoryStream)) {
            archive = *FMemoryStream;
            try {
                FDocument->Write(&archive, false, true);
                written = ValidateFileFormat(archive);
            } catch (...) {
                // A failed update is not an error yet, because the complete archive below is tried
                // instead.
                written = false;
            }
        }
        if (!written)
            archive = WriteCompleteArchive();
        RemoveLeftovers();
        try {
            WriteProjectFileAtomically(FFileName, archive);
        } catch (...) {
            // Writing the archive has already changed the nodes' modified state, but the file does
            // not hold the changes, so the earlier state is put back.
            FDocument->RestoreBeforeSaveNodeModified();
            throw;
        }
        FMemoryStream = std::move(archive);
    } catch (...) {
        finish();
        throw;
    }
    finish();
}

// Writes the complete project under AFileName and makes that file the open one: LoadFileToMemory
// reads it back, which checks it again, sees to the lock and sets FFileName. Errors are raised and
// not shown, and a busy manager returns without writing.
void TProjectManager::SaveToFile(const QString& AFileName, TProjectSaveStorageType AType)
{
    // An upgrade save runs in the middle of an open, when there is no display and IsIdle() is
    // false, so psOpening has to be let through.
    if (!IsIdle() && FWorkerStatus != TWorkerStatus::psOpening)
        return;
    StopBackupTimer();
    BeginSave(AType);
    // The timer was stopped to keep a timed backup out of the save; it starts again after success
    // and failure alike.
    const auto finish = [&] {
        EndSave(AType);
        StartBackupTimer();
    };
    try {
        // The old target stays until the new file replaces it: the rename is the switch.
        EnsureFileDirectory(AFileName);
        if (AType != TProjectSaveStorageType::sstProjectUpgrade) {
            // A team project keeps its own title, while another takes the file's name up to the
            // last dot: /work/Shop.v2.wf gives Shop.v2. An upgrade leaves the title as it was.
            const QString title = IsTeamProject() ? TrimBlank(FDocument->ProjectParam()->Title)
                                                  : TrimBlank(QFileInfo(AFileName).completeBaseName());
            FDocument->MainModule()->SetTitle(title);
            FDocument->ProjectParam()->Filename_2_2_8_version.clear();
        }
        const QByteArray archive = WriteCompleteArchive();
        try {
            WriteProjectFileAtomically(AFileName, archive);
        } catch (...) {
            FDocument->RestoreBeforeSaveNodeModified();
            throw;
        }
        LoadFileToMemory(AFileName);
    } catch (...) {
        finish();
        throw;
    }
    finish();
    // The name is added after LoadFileToMemory has set it. For an upgrade this is left to
    // DoOpenProject, which knows whether the open is to be listed.
    if (AType != TProjectSaveStorageType::sstProjectUpgrade)
        AddToRecent(FFileName);
}

// Needs an open document, which SaveProjectAs checks first. An empty result means that no name was
// chosen or that no dialog is registered.
QString TProjectManager::SelectSaveFileName()
{
    const QString proposed =
        (GetName().isEmpty() ? GetDefaultProjectName() : FDocument->MainModule()->Title()) + QStringLiteral(".wf");
    const TUserInterface ui = HookCopy(&TManagerHooks::UserInterface);
    QString chosen = ui.SelectSaveFileName ? ui.SelectSaveFileName(proposed) : QString();
    if (chosen.isEmpty())
        return QString();
    chosen = ExpandDocumentsPath(chosen);
    // The test ignores case: Shop becomes Shop.wf, while Shop.WF stays as it is.
    if (!chosen.endsWith(QLatin1String(".wf"), Qt::CaseInsensitive))
        chosen += QStringLiteral(".wf");
    return chosen;
}

bool TProjectManager::SaveAs() { return SaveProjectAs(TProjectSaveStorageType::sstNormal); }

bool TProjectManager::SaveAsTo(const QString& AFileName)
{
    return !AFileName.isEmpty() && SaveProjectAs(TProjectSaveStorageType::sstNormal, AFileName);
}

// An empty AChosen means the user is asked for the name. A cancelled choice, a bad name, a busy
// manager, a veto by the receiver and a failed save are alike answered with false.
bool TProjectManager::SaveProjectAs(TProjectSaveStorageType AType, const QString& AChosen)
{
    if (!FDocument)
        return false;
    const QString target = AChosen.isEmpty() ? SelectSaveFileName() : AChosen;
    Log()->Info(QStringLiteral("project SaveAs. Filename: ")
                + (target.isEmpty() ? QStringLiteral("(no file chosen)") : target));
    if (target.isEmpty())
        return false;
    // A name the program made (AChosen) is safe already; the user's is checked.
    if (AChosen.isEmpty() && !IsValidFileName(QFileInfo(target).completeBaseName(), true)) {
        ShowPromptMessage(MessageTexts[msgEnterpriseProjectTreeRenameInvalid]);
        return false;
    }
    // Tested after the dialog, since the state may have changed while it was open.
    if (!IsIdle())
        return false;
    // SaveToFile changes FFileName, so the old name is kept here for the receiver.
    const QString old = FFileName;
    bool result = false;
    try {
        if (FEventsAdapter->DoProjectBeforeSaveAs(target)) {
            try {
                SaveToFile(target, AType);
            } catch (...) {
                // Sent after a failure as well, so what a receiver prepared in
                // DoProjectBeforeSaveAs can be ended.
                FEventsAdapter->DoProjectAfterSaveAs(old);
                throw;
            }
            result = true;
            FEventsAdapter->DoProjectAfterSaveAs(old);
        }
    } catch (...) {
        HandleSaveError(std::current_exception(), QStringLiteral("TProjectManager.SaveAs"));
        return false;
    }
    return result;
}

// Turns a failed save into one message for the user. EIngoreInfoError and ETavrenError bring their
// own text, system errors are mapped by number, and what is left gets the general dialog with a
// help link. Only EIngoreInfoError clears report, so an expected refusal is not submitted.
void TProjectManager::HandleSaveError(std::exception_ptr AError, const QString& AModuleName)
{
    QString text;
    bool report = true;
    const QString message = ExceptionMessage(AError);
    try {
        std::rethrow_exception(AError);
    } catch (const EIngoreInfoError& e) {
        text = e.Message();
        report = false;
    } catch (const EProjectFileError&) {
        // Mapped by the system's error below.
    } catch (const ETavrenError& e) {
        text = e.Message();
    } catch (...) {
    }
    if (text.isEmpty() && report) {
        // A full disk, for example, gives ENOSPC and the text about disk space; a quota or a file
        // size limit gets the same text. A code not listed, or 0 for an error without one, leaves
        // text empty and leads to the general dialog.
        switch (ErrorCodeOf(AError)) {
        case EACCES:
        case EPERM:
        case EROFS:
            text = MessageTexts[msgProjectSaveErrorByPermission];
            break;
        case ETXTBSY:
        case EBUSY:
            text = MessageTexts[msgProjectSaveErrorByIsBeingUsed];
            break;
        case ENOSPC:
        case EDQUOT:
        case EFBIG:
            text = MessageTexts[msgProjectSaveErrorByNotEnoughDiskSpace];
            break;
        case ENOMEM:
            text = MessageTexts[msgProjectSaveErrorByOutOfMemory];
            break;
        default:
            break;
        }
    }
    if (report)
        TWireLogger::Submit(AModuleName, message);
    if (!text.isEmpty()) {
        Log()->Error(text);
        ShowPromptMessage(text);
        return;
    }
    Log()->Error(AModuleName + QLatin1Char(' ') + message);
    const TUserInterface ui = HookCopy(&TManagerHooks::UserInterface);
    const QString url = HookCopy(&TManagerHooks::HelpURL);
    if (ui.ShowSaveError)
        ui.ShowSaveError(MessageTexts[msgProjectSaveError], MessageTexts[msgScanViewHelp], url);
    else
        TAlert::Ok(MessageTexts[msgProjectSaveError], MessageTexts[msgScanViewHelp], url, QString());
}

// ---- team merge -------------------------------------------------------------------------

namespace {

// The project file's archive with the team data merged in, read as the project reader
// reads a project, with every page the data brings read as a page; raises when it would
// not open. A document of its own does the merge: the open one is drawn meanwhile.
QByteArray MergedProjectArchive(const QString& AFilename, const QByteArray& AStream, bool AIsIndexFile,
                                const QStringList& ARemovePages, const std::function<void(int, int)>& AProgress)
{
    // The merge works on bytes in memory and this function writes nothing, so a failed merge
    // leaves the disk as it was.
    QByteArray archive = ReadProjectFile(AFilename, MaxProjectFileSize);
    TWireDocument merger;
    merger.EnterpriseUpdatePagesData(&archive, AStream, ARemovePages, AIsIndexFile, AProgress);
    QStringList brought;
    // The names of the entries in AStream tell the check which pages to read. With AIsIndexFile
    // the stream is not opened as a zip and the list stays empty.
    if (!AIsIndexFile)
        brought = TZipArchive(AStream, false).Names();
    if (const QString problem = ProjectArchiveProblem(archive, brought); !problem.isEmpty()) {
        Log()->Error(QStringLiteral("TProjectManager.UpdatePagesData: the merged project does not open: ") + problem);
        throw ETavrenError(MessageTexts[msgProjectSaveAsValidateFileError] + QLatin1Char('\n') + problem);
    }
    return archive;
}

} // namespace

// With pages A and B to remove and B in the trash module, the result is A alone; without a
// document the list comes back unchanged. It reads the open document, so UpdatePagesDataAside
// calls it before the worker starts.
QStringList TProjectManager::PagesToRemove(const QStringList& ARemovePages) const
{
    // A removed page the user keeps in the recycle bin stays in the file.
    QStringList out;
    for (const QString& id : ARemovePages)
        if (!FDocument || !FDocument->TrashModule()->FindNodeByID(id))
            out << id;
    return out;
}

// Merges on the calling thread and raises on failure; false means that no project is open. The
// open document and FMemoryStream are not changed here, so they lack the merged pages until the
// project is opened again.
bool TProjectManager::UpdatePagesData(const QString& AFilename, const QByteArray& AStream, bool AIsIndexFile,
                                      const QStringList& ARemovePages)
{
    if (!FDocument)
        return false;
    // The merged archive must open as a project before it replaces the file: a merge
    // never leaves a file that no longer opens.
    WriteProjectFileAtomically(FFileName, MergedProjectArchive(AFilename, AStream, AIsIndexFile, PagesToRemove(ARemovePages), {}));
    return true;
}

// Merges on a worker while a timer reports the progress. ADone gets an empty string on success and
// the error text otherwise. The worker only builds the archive; the file is written in the
// completion step, after checking that the same project is still open.
void TProjectManager::UpdatePagesDataAside(const QByteArray& AStream, bool AIsIndexFile, const QStringList& ARemovePages,
                                           std::function<void(int)> AProgress, std::function<void(const QString&)> ADone)
{
    if (!FDocument) {
        if (ADone)
            ADone(MessageTexts[msgProjectReloadError]);
        return;
    }
    struct TOutcome {
        QByteArray Archive;
        QString Error;
    };
    // The percent done, handed from the worker to the main thread.
    auto percent = std::make_shared<std::atomic<int>>(-1);
    auto* ticker = new QTimer(this);
    ticker->setInterval(100);
    // Each tick passes the percentage on if it differs from the last one shown. Both values start
    // at -1, so nothing is reported before the worker's first figure. The ticker is also the
    // connection's context, so deleting it ends the connection.
    connect(ticker, &QTimer::timeout, ticker, [percent, AProgress, shown = std::make_shared<int>(-1)] {
        if (const int now = percent->load(); now != *shown && AProgress) {
            *shown = now;
            AProgress(now);
        }
    });
    // The worker gets copies of the path, the data and the ID list, and no pointer to the manager,
    // so edits made meanwhile do not race with the merge.
    const QString file = FFileName;
    const QStringList remove = PagesToRemove(ARemovePages);
    const auto merge = [file, AStream, AIsIndexFile, remove, percent] {
        TOutcome outcome;
        try {
            outcome.Archive = MergedProjectArchive(file, AStream, AIsIndexFile, remove, [percent](int ADone, int ATotal) {
                // The product is computed in 64 bits so that ADone * 100 cannot overflow: 3 of 8
                // gives 37. A total of 0 counts as finished, which avoids a division by zero.
                percent->store(ATotal > 0 ? int(qint64(ADone) * 100 / ATotal) : 100);
            });
        } catch (const std::exception& e) {
            // Handed to the main thread, which fails the merge with it.
            outcome.Error = ExceptionMessage(e);
        }
        return outcome;
    };
    ticker->start();
    RunAside(this, merge, [this, ticker, file, ADone](TOutcome outcome) {
        // The ticker goes first, so no progress call can follow ADone.
        delete ticker;
        // The project may have been closed or another opened meanwhile: its file is not
        // this merge's to write.
        if (outcome.Error.isEmpty() && (!FDocument || FFileName != file))
            outcome.Error = MessageTexts[msgProjectReloadError];
        if (outcome.Error.isEmpty()) {
            try {
                WriteProjectFileAtomically(file, outcome.Archive);
            } catch (const std::exception& e) {
                // The caller tells the user: the merge failed and the file stays.
                Log()->Error(QStringLiteral("TProjectManager.UpdatePagesDataAside: ") + ExceptionMessage(e));
                outcome.Error = ExceptionMessage(e);
            }
        }
        if (ADone)
            ADone(outcome.Error);
    });
}

// ---- reload -----------------------------------------------------------------------------

bool TProjectManager::ReloadProject()
{
    try {
        ReloadProjectThrowException(true);
        return true;
    } catch (...) {
        TWireLogger::Submit(QStringLiteral("TProjectManager.ReloadProject"), ExceptionMessage(std::current_exception()));
        ShowPromptMessage(MessageTexts[msgProjectReloadError]);
        return false;
    }
}

// With AForceBackup false a failed reopen raises to the caller. With it true a backup is made
// first, the reopen does not start without one, and a failed reopen is answered by restoring that
// backup.
void TProjectManager::ReloadProjectThrowException(bool AForceBackup)
{
    if (CanSaveAs())
        return;
    // The null page means the open one. Its edits have to be in the document before the backup is
    // made, or the backup would miss them.
    FEventsAdapter->DoProjectPageChangeEvent(nullptr, TPageChangeMode::PmOnlySave);
    if (!AForceBackup) {
        DoReopenProject();
        return;
    }
    const std::optional<QString> backup =
        FBackupManager ? FBackupManager->ForceBackup(TBackupMode::bmSynchronize) : std::nullopt;
    if (!backup) {
        ShowPromptMessage(MessageTexts[msgProjectReloadErrorByFailedBackup]);
        return;
    }
    try {
        DoReopenProject();
    } catch (...) {
        // The failed open cleared the project with its backup manager: a new one restores.
        if (!FBackupManager)
            FBackupManager = TBackupFactory::CreateBackupManager(this);
        // The backup is named by a plain string, so it can still be used after the manager that
        // made it has gone.
        if (FBackupManager)
            FBackupManager->RestoreProject(*backup);
    }
}

void TProjectManager::DoReopenProject()
{
    // The open page is unloaded here, before its nodes go. evtAfterReload follows on both ways
    // out, so the two events stay paired.
    FEventsAdapter->DoProjectReloadEvent(TProjectReloadEvent::evtBeforeReload);
    try {
        if (FProjectDisplay)
            FProjectDisplay->UpdateLastOpenPage();
        // The recycle bin stays open (or closed) across the reopen, with its close callback.
        const std::optional<TTrashMemento> trash =
            FTrashDisplay ? std::optional<TTrashMemento>(FTrashDisplay->SaveStateToMemento()) : std::nullopt;
        if (const auto hook = HookCopy(&TManagerHooks::Reopen))
            hook(FFileName);
        // The reopen reads the file again: the backup manager that wrote the forced
        // backup goes with the old project.
        DoOpenProject(FTreeParent, FMasterParent, FFileName, true);
        // DoOpenProject destroyed the old trash display, so the saved state goes to the new one,
        // if one was made.
        if (trash && FTrashDisplay)
            FTrashDisplay->RestoreStateByMemento(*trash);
    } catch (...) {
        FEventsAdapter->DoProjectReloadEvent(TProjectReloadEvent::evtAfterReload);
        throw;
    }
    FEventsAdapter->DoProjectReloadEvent(TProjectReloadEvent::evtAfterReload);
}

// ---- page properties --------------------------------------------------------------------

bool TProjectPropertities::SetPagePropertites(const TPageProperties& AProperties, bool IsApplyAllPages,
                                              TPagePropSet AApplyProps)
{
    // The open page is saved into its document, the properties are set there, and the page is
    // loaded again to show them. False means that nothing was changed.
    TWireDocument* document = FManager->GetDocument();
    if (AApplyProps == 0 || !document)
        return false;
    TWireProjectParams& defaults = document->ProjectParam()->Params;
    if (AProperties.BackgroundColor == defaults.FBackgroundColor && AProperties.PageSize == defaults.FDefaultPageSize
        && AProperties.FontSize == defaults.FDefaultFontSize
        && (AProperties.FontFamily.isEmpty() || AProperties.FontFamily == defaults.FDefaultFontFamily))
        return false;
    TWireAbstractNode* current = FManager->Display() ? FManager->Display()->GetCurrentOpenPage() : nullptr;
    // Without this save, the reload at the end would discard edits that are still in the open
    // page.
    FManager->Events()->DoProjectPageChangeEvent(current, TPageChangeMode::PmOnlySave);
    // Also run after a failure, so the editor shows what the document holds by then, even if just
    // some pages were changed.
    const auto reload = [&] { FManager->Events()->DoProjectPageChangeEvent(current, TPageChangeMode::PmReload); };
    try {
        if (IsApplyAllPages) {
            // Taken before the first page is touched, so the backup holds the state from before
            // the change.
            if (FManager->BackupManager())
                FManager->BackupManager()->ForceBackup(TBackupMode::bmAdjustment);
            const bool team = IsTeamProject();
            TWireDocumentFinder::Walk(document->MainModule(), [&](TWireAbstractNode* ANode) {
                auto* page = dynamic_cast<TWirePage*>(ANode);
                if (!page)
                    return;
                // In a team project a page is changed only if it is not deleted, has no deleted
                // parent and IsLockedEditor() is true. The others are skipped without a message.
                if (team && (page->IsDeleted() || page->IsParentDeleted() || !page->IsLockedEditor()))
                    return;
                ApplyToPage(page, AProperties, true, AApplyProps);
            });
            // The project's defaults follow the same bits as the pages: with PageColor alone, the
            // default size and font stay as they were. A change to a single page leaves the
            // defaults alone.
            if (AApplyProps & PagePropBit(TPageProp::PageColor))
                defaults.FBackgroundColor = AProperties.BackgroundColor;
            if (AApplyProps & PagePropBit(TPageProp::FontSize))
                defaults.FDefaultFontSize = AProperties.FontSize;
            if (AApplyProps & PagePropBit(TPageProp::PageSize))
                defaults.FDefaultPageSize = AProperties.PageSize;
            if (AApplyProps & PagePropBit(TPageProp::FontFamily))
                defaults.FDefaultFontFamily = AProperties.FontFamily;
        } else if (auto* page = dynamic_cast<TWirePage*>(current)) {
            ApplyToPage(page, AProperties, false, AApplyProps);
        }
        // Marks the project itself, so changed defaults get saved even if no page took the change.
        document->MainModule()->SetIsModified(true);
    } catch (...) {
        reload();
        throw;
    }
    reload();
    return true;
}

void TProjectPropertities::ApplyToPage(TWirePage* APage, const TPageProperties& AProperties, bool IsApplyAllPages,
                                       TPagePropSet AApplyProps)
{
    Pages::TWirePageDocument* page = APage->PageDocument();
    // A page without a document is left as it is and not marked as modified.
    if (!page)
        return;
    if (AApplyProps & PagePropBit(TPageProp::PageSize)) {
        page->SetPageSize(AProperties.PageSize);
        // The page's default size follows only when all pages are changed; a single page gets a
        // new size and keeps its default.
        if (IsApplyAllPages)
            page->SetDefaultPageSize(AProperties.PageSize);
    }
    if (AApplyProps & PagePropBit(TPageProp::PageColor))
        page->SetBackgroundColor(AProperties.BackgroundColor);
    // This and SetFontFamily also reach the components that follow the page's default, so more
    // than the page's own settings can change.
    if (AApplyProps & PagePropBit(TPageProp::FontSize))
        page->SetFontSize(AProperties.FontSize);
    if (AApplyProps & PagePropBit(TPageProp::FontFamily))
        page->SetFontFamily(AProperties.FontFamily);
    APage->SetIsModified(true);
    APage->SetIsSpecialModified(true);
}

#include "moc_UWirePages.cpp"
