/*
 * Keeps one user's style libraries in step between disk, memory and cloud. A login message or
 * ValidateLoad leads to Load, which fills the user's folder, reads or rebuilds the root index and
 * has OpenLibrary read one library. The index and the open library both depend on FCurrentUser, so
 * it must be set before either is loaded. Adding or removing a style changes a separate copy of
 * the library read through the index, saves it, and then mirrors the change in the open library.
 * Cloud work runs in FCloudManager, whose callbacks refresh this state before listeners are told.
 */
#include "libraries/styles/UComStyleLibrarysManager.h"

#include "Libs/KvComs/UPromptWindows.h"
#include "PCommon/Access/UUserManager.h"
#include "PCommon/Consts/UWirefoldOptions.h"
#include "PCommon/Language/UMessageID.h"
#include "PCommon/Pages/UWireZipArchive.h"
#include "Tavren/Tavren.AppFolders.h"
#include "Tavren/Tavren.Error.h"
#include "Tavren/Tavren.HandledException.h"
#include "Tavren/Tavren.Logger.h"
#include "Tavren/Tavren.SystemUtils.h"
#include "Tavren/USysUtils.h"
#include "components/model/UEditSession.h"
#include "components/model/UUndoCommands.h"
#include "components/model/UWireComBase.h"
#include "components/model/UWireGroup.h"
#include "components/model/UWorkerCanvas.h"
#include "libraries/styles/UComStyleLibraryUtils.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

namespace {

// Set by I() and reset by both FreeInstance and the destructor, so a later I() can build a new
// manager after the old one is gone.
TComStyleLibraryManager* gInstance = nullptr;

// The default libraries hold a few dozen small files; anything far larger is no such zip.
constexpr qint64 kMaxDefaultZipBytes = qint64(64) << 20;

// The remembered choice is kept per user: the key is the user's e-mail and the value is the ID of
// the library opened last.
TMapEntity* LastUsedLibrary()
{
    return GetAppOption()->GetComStyleLibrary()->GetLastUsedLibrary();
}

} // namespace

TComStyleLibraryManager* TComStyleLibraryManager::I()
{
    if (!gInstance) {
        gInstance = new TComStyleLibraryManager;
        // The static runs its initialiser once per process, so managers made again after
        // FreeInstance do not add the post routine a second time. Qt runs the routine while the
        // application object is being destroyed.
        static const bool once = [] {
            qAddPostRoutine(&TComStyleLibraryManager::FreeInstance);
            return true;
        }();
        Q_UNUSED(once);
    }
    return gInstance;
}

TComStyleLibraryManager* TComStyleLibraryManager::Existing()
{
    return gInstance;
}

void TComStyleLibraryManager::FreeInstance()
{
    delete gInstance;
    gInstance = nullptr;
}

TComStyleLibraryManager::TComStyleLibraryManager()
    : FLibraryIndex(std::make_unique<TStyleLibraryIndex>(GetComStyleLibrarysFolder())),
      FCloudManager(std::make_unique<TComStyleLibraryCloudManager>(FLibraryIndex.get()))
{
    // The lambda reads FCurrentUser at the moment of the call, so the cloud manager follows a
    // change of user without being told of it.
    FCloudManager->CurrentUser = [this] { return FCurrentUser; };
    WatchUserManager();
}

TComStyleLibraryManager::~TComStyleLibraryManager()
{
    // FWatchedUsers is a QPointer and turns null when the user manager is deleted first, in which
    // case there is nothing left to unregister from.
    if (FWatchedUsers)
        FWatchedUsers->Observable()->UnRegObserver(this);
    // Covers a deletion that does not go through FreeInstance, so that Existing() never hands out
    // a dead pointer.
    if (gInstance == this)
        gInstance = nullptr;
}

void TComStyleLibraryManager::WatchUserManager()
{
    TUserManager* users = UserManager();
    // Comparing with the watched manager keeps repeated calls, such as those from ValidateLoad,
    // from registering this observer twice.
    if (!users || users == FWatchedUsers)
        return;
    users->Observable()->RegObserver(this);
    FWatchedUsers = users;
}

// The result changes with FCurrentUser, so callers must set the user before they ask for the
// folder.
QString TComStyleLibraryManager::UserFolder() const
{
    return GetComStyleLibrarysFolder() + UserFolderKey(FCurrentUser);
}

void TComStyleLibraryManager::DoObserverNotify(TMessageBase* AMessage)
{
    auto* message = dynamic_cast<TUserMessage*>(AMessage);
    if (!message)
        return;
    const QString previous = FCurrentUser;
    // The address comes from the user manager and not from the message; the message only tells
    // whether this was a logout.
    FCurrentUser = FWatchedUsers ? FWatchedUsers->CurrentUserEmail() : QString();
    TLogger::GetInstance()->Info(QStringLiteral("Check user login state : ") + FCurrentUser);
    // Clearing also empties FCurrentUser, so a later login of the same user differs from the
    // previous value below and loads the libraries again.
    if (message->LoginStatus == LsLogout || FCurrentUser.isEmpty()) {
        ClearUserState();
        return;
    }
    // A repeated message for the same user leaves the loaded libraries and the open one untouched.
    if (FCurrentUser != previous) {
        try {
            Load();
        } catch (const std::exception& e) {
            Report(ExceptionMessage(e));
        }
    }
}

// The open library object is emptied but not freed, so a pointer obtained from CurrentLibrary()
// stays valid across a logout. No listener is notified from here.
void TComStyleLibraryManager::ClearUserState()
{
    FLibraryIndex->Clear();
    FCurrentUser.clear();
    if (FCurrentLibrary)
        FCurrentLibrary->Clear();
    FIsLoaded = false;
}

void TComStyleLibraryManager::ValidateLoad()
{
    // A user manager made anew (a sign-in after the old one was freed) is watched too.
    WatchUserManager();
    // Any one of these signs means that a user has already been taken on, either here or through a
    // login message, so a second load is avoided.
    if (FIsLoaded || !FCurrentUser.isEmpty() || FLibraryIndex->Count() > 0)
        return;
    const QString email = UserManager() ? UserManager()->CurrentUserEmail() : QString();
    if (email.isEmpty())
        return;
    // Must come before Load, which derives the folder and the last used library from it.
    FCurrentUser = email;
    Load();
}

// The order matters: the default libraries are unpacked before the index is read, so a new user's
// first Reload already finds them. Afterwards either a library is opened or, with an empty index,
// a default one is created.
void TComStyleLibraryManager::Load()
{
    const QString folder = UserFolder();
    EnsureDirectory(folder);
    ExtractDefaultLibrarys(folder);
    try {
        FLibraryIndex->Reload(folder);
    } catch (const std::exception& e) {
        RecoverIndex(folder, ExceptionMessage(e));
    }
    if (FLibraryIndex->Count() > 0) {
        // A remembered library that is no longer in the index falls back to the empty ID, with
        // which OpenLibrary points at the user's root folder instead of one library's folder.
        QString id = LastUsedLibrary()->Get(FCurrentUser);
        if (!FLibraryIndex->ItemByID(id))
            id.clear();
        OpenLibrary(id);
        // Set before the notification so that a listener asking IsLoaded() already gets true.
        FIsLoaded = true;
        NotifyChanges(TComStyleLibraryActionType::atLoadLibrarys);
    } else {
        // This path goes through AddLibrary, which opens the new library and sends its own
        // notification, so atLoadLibrarys is not sent as well.
        CreateDefaultLibrary();
    }
    FIsLoaded = true;
}

void TComStyleLibraryManager::RecoverIndex(const QString& AFolder, const QString& AWhy)
{
    TLogger::GetInstance()->Error(QStringLiteral("TComStyleLibraryManager.Load : ") + AWhy);
    const QDir dir(AFolder);
    // The time stamp goes down to milliseconds so that a later recovery gets another name;
    // QFile::rename refuses a target that already exists.
    const QString kept = QStringLiteral("index.damaged-%1.xml")
                             .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmsszzz")));
    // The damaged file stays for whoever wants to look at it; it is never overwritten.
    if (!QFile::rename(dir.filePath(QStringLiteral("index.xml")), dir.filePath(kept))) {
        Report(FillPercent(MessageTexts[msgComStyleLibraryLibraryUnreadable], {QStringLiteral("index.xml"), AWhy}));
        FLibraryIndex->Clear();
        return;
    }
    FLibraryIndex->Clear();
    for (const QString& id : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        // A folder counts as a library only when its name is a plain ID and it holds an index.xml;
        // other folders are left alone and not listed.
        if (!IsPlainStyleID(id) || !QFileInfo::exists(dir.filePath(id + QStringLiteral("/index.xml"))))
            continue;
        TLibraryRec rec;
        rec.ID = id;
        rec.OwnerEmail = FCurrentUser;
        // The folder name serves as the library's name until a non-empty one is read from its file
        // below.
        rec.Name = id;
        try {
            pugi::xml_document doc;
            LoadXmlFromFile(doc, dir.filePath(id + QStringLiteral("/index.xml")));
            const pugi::xml_node root = doc.document_element();
            if (const QString name = UrlDecodeSafe(ReadXmlAttrStr(root, "name")); !name.isEmpty())
                rec.Name = name;
            rec.Description = UrlDecodeSafe(ReadXmlAttrStr(root, "description"));
        } catch (const std::exception&) {
            // Its library file is damaged too: the library is listed by its folder name.
            LogHandledException(QStringLiteral("TComStyleLibraryManager.RecoverIndex"));
        }
        FLibraryIndex->AppendLibrary(&rec);
    }
    // A failed save is only reported: the rebuilt index is still in memory and Load goes on with
    // it.
    try {
        FLibraryIndex->Save();
    } catch (const std::exception& e) {
        Report(ExceptionMessage(e));
    }
    Report(FillPercent(MessageTexts[msgComStyleLibraryIndexRebuilt], {kept}));
}

void TComStyleLibraryManager::ExtractDefaultLibrarys(const QString& AFolder)
{
    TLogger::GetInstance()->Info(QStringLiteral("Check default comStyleLibrarys is exist."));
    const QDir dir(AFolder);
    // A single file directly in the folder, hidden or not, marks it as already set up; subfolders
    // alone do not. An index set aside by RecoverIndex counts too, so the defaults are not
    // unpacked again beside a user's own libraries.
    if (dir.exists() && !dir.entryList(QDir::Files | QDir::Hidden).isEmpty())
        return;
    const QString source = QDir(GetDatFolder()).filePath(QStringLiteral("comStyleLibrarys.zip"));
    std::unique_ptr<TZipArchive> zip;
    {
        QFile file(source);
        // The limit is 64 << 20 = 67,108,864 bytes, checked before the whole file is read into
        // memory. A missing file has size 0 and passes this test, but then fails to open, so zip
        // stays null and the error below is logged.
        if (file.size() <= kMaxDefaultZipBytes && file.open(QIODevice::ReadOnly)) {
            try {
                zip = std::make_unique<TZipArchive>(file.readAll(), false);
            } catch (const std::exception&) {
                zip.reset();
            }
        }
    }
    if (!zip) {
        TLogger::GetInstance()->Error(QStringLiteral("Default comStyleLibrarys is not valid zip file!"));
        return;
    }
    EnsureDirectory(AFolder);
    TStyleLibraryIndex index(AFolder);
    try {
        // Read into a local index bound to the user's folder, not into FLibraryIndex; Load picks
        // up the saved result afterwards through Reload.
        index.LoadFromStream(zip->Read(QStringLiteral("index.xml")));
    } catch (const std::exception& e) {
        TLogger::GetInstance()->Error(QStringLiteral("Default comStyleLibrarys is not valid zip file! ") + ExceptionMessage(e));
        return;
    }
    // Runs from the end because a failed library is erased: with three entries, erasing number 1
    // moves number 2 into its place, and number 2 has been handled by then.
    for (int i = index.Count() - 1; i >= 0; --i) {
        TLibraryRec* rec = index.Items(i);
        const QString oldID = rec->ID;
        // Each extraction gives the library a new ID, so the copies of two users never share the
        // ID that stands in the zip.
        rec->ID = NewGuidStr();
        if (!ExtractDefaultLibrary(*zip, AFolder, oldID, rec->ID))
            index.LibraryList.Items.erase(index.LibraryList.Items.begin() + i);
    }
    if (index.Count() == 0)
        return;
    // The first library that could be extracted gets its name from the message texts, replacing
    // the one stored in the zip.
    index.First()->Name = MessageTexts[msgComStyleLibraryDefaultLibraryName];
    try {
        index.Save();
    } catch (const std::exception& e) {
        TLogger::GetInstance()->Error(QStringLiteral("ExtractDefaultLibrarys : ") + ExceptionMessage(e));
        return;
    }
    TLogger::GetInstance()->Info(QStringLiteral("Extract default comStyleLibrarys successful!"));
}

// Works in the order read, unpack, move, write: each style's files land under the old ID, are
// moved to the folder of the new ID, and the library's index.xml is written last. On failure both
// folders are removed and false makes the caller drop the record.
bool TComStyleLibraryManager::ExtractDefaultLibrary(TZipArchive& AZip, const QString& AFolder, const QString& AOldID,
                                                    const QString& ANewID)
{
    const QDir dir(AFolder);
    const QString libFolder = dir.filePath(ANewID);
    try {
        // The ID becomes part of file paths here, including one that is deleted with all its
        // contents, so anything but a plain ID is refused before it is used.
        if (!IsPlainStyleID(AOldID))
            throw ETavrenError(QStringLiteral("A default library is named \"%1\".").arg(AOldID));
        pugi::xml_document doc;
        LoadXmlFromBytes(doc, AZip.Read(AOldID + QStringLiteral("/index.xml")));
        for (const char* sub : {"styles", "thumbs"})
            EnsureDirectory(libFolder + QLatin1Char('/') + QLatin1String(sub));
        const QString now = QDateTime::currentDateTime().toString(QLatin1String(kStyleDateTimeFormat));
        pugi::xml_node root = doc.document_element();
        for (pugi::xml_node child : root.children()) {
            if (child.type() != pugi::node_element)
                continue;
            // The styles become the current user's own: not deleted, not yet synchronised and
            // created now, whatever the built-in index says.
            WriteXmlAttrStr(child, "owner", FCurrentUser);
            WriteXmlAttrStr(child, "isdeleted", QStringLiteral("False"));
            WriteXmlAttrStr(child, "isSync", QStringLiteral("False"));
            WriteXmlAttrStr(child, "createtime", now);
            const QString id = ReadXmlAttrStr(child, "id");
            if (!IsPlainStyleID(id))
                continue; // such a style is skipped when the library loads
            const QString styleEntry = AOldID + QStringLiteral("/styles/") + id + QStringLiteral(".xml");
            const QString thumbEntry = AOldID + QStringLiteral("/thumbs/") + id + QStringLiteral(".png");
            // Only this style's two entries are unpacked, so files in the zip that the index does
            // not mention never reach the user's folder.
            ExtractArchiveInto(AZip, AFolder, [&](const QString& AName) {
                return AName == styleEntry || AName == thumbEntry;
            });
            for (const auto& [entry, sub] : {std::pair{styleEntry, QStringLiteral("styles/")},
                                              std::pair{thumbEntry, QStringLiteral("thumbs/")}}) {
                const QString from = dir.filePath(entry);
                const QString to = libFolder + QLatin1Char('/') + sub + QFileInfo(entry).fileName();
                // A file missing from the zip is passed over; a style without a thumbnail does not
                // make the whole library fail.
                if (QFileInfo::exists(from)) {
                    // QFile::rename does not replace an existing file, so a leftover target, for
                    // instance from an ID listed twice, has to go first.
                    QFile::remove(to);
                    QFile::rename(from, to);
                }
            }
        }
        QDir(dir.filePath(AOldID)).removeRecursively();
        // The ID in the file has to match the new folder name and the record in the root index.
        WriteXmlAttrStr(root, "id", ANewID);
        SaveXmlToFile(doc, libFolder + QStringLiteral("/index.xml"), pugi::format_default | pugi::format_no_declaration);
        return true;
    } catch (const std::exception& e) {
        TLogger::GetInstance()->Error(QStringLiteral("ExtractDefaultLibrary : ") + ExceptionMessage(e));
        QDir(libFolder).removeRecursively();
        // The check is repeated because this handler also runs when the ID was refused above, and
        // then no path built from it may be deleted.
        if (IsPlainStyleID(AOldID))
            QDir(dir.filePath(AOldID)).removeRecursively();
        return false;
    }
}

// Makes AID the open library by reading it from disk, so unsaved changes in memory are lost. One
// TStyleLibrary object is reused for every library. The caller does the notifying.
void TComStyleLibraryManager::OpenLibrary(const QString& AID)
{
    const QString path = FLibraryIndex->LibraryPath() + AID;
    if (!FCurrentLibrary) {
        FCurrentLibrary = std::make_unique<TStyleLibrary>();
    }
    FCurrentLibrary->SetLibraryPath(path);
    FCurrentLibrary->ID = AID;
    // Null for the empty ID or an unknown one; the error text then falls back to the ID, and
    // nothing is selected in the index.
    TLibraryRec* rec = FLibraryIndex->ItemByID(AID);
    try {
        FCurrentLibrary->Load();
        ReportLoadProblems(FCurrentLibrary.get());
    } catch (const std::exception& e) {
        // The library stays as it is on disk; the user sees it empty and can go on with
        // the others.
        FCurrentLibrary->Clear();
        // Set again after Clear so that ReloadCurrentLibrary and SyncLibrary still recognise which
        // library is open.
        FCurrentLibrary->ID = AID;
        Report(FillPercent(MessageTexts[msgComStyleLibraryLibraryUnreadable], {rec ? rec->Name : AID, ExceptionMessage(e)}));
    }
    FLibraryIndex->SelectedItem = rec;
    // Remembered even when reading failed, so the next Load for this user tries the same library
    // again.
    LastUsedLibrary()->Push(FCurrentUser, AID);
}

void TComStyleLibraryManager::ReportLoadProblems(const TStyleLibrary* ALibrary)
{
    for (const QString& problem : ALibrary->LoadProblems) {
        // Each problem must have the form "ID: reason". For "ab12: bad file" colon is 4, so
        // left(4) gives "ab12" and mid(6) gives "bad file".
        const int colon = problem.indexOf(QStringLiteral(": "));
        const QString id = problem.left(colon);
        const TLibraryRec* rec = FLibraryIndex->ItemByID(id);
        Report(FillPercent(MessageTexts[msgComStyleLibraryLibraryUnreadable], {rec ? rec->Name : id, problem.mid(colon + 2)}));
    }
}

void TComStyleLibraryManager::SwitchLibrary(const QString& ALibraryID)
{
    OpenLibrary(ALibraryID);
    NotifyChanges(TComStyleLibraryActionType::atSwitchLibrary);
}

void TComStyleLibraryManager::ReloadCurrentLibrary(bool ANotify)
{
    // At least one library has to exist after a reload, so when the last one was deleted a new one
    // is added, with the current date and time in its name.
    if (FLibraryIndex->Count() == 0)
        AddLibraryNamed(MessageTexts[msgComStyleLibraryInfoNew] + QLatin1Char(' ')
                        + FormatDateTimeWith(QStringLiteral("MMddyyyy"), QStringLiteral("hhnnss"),
                                             QDateTime::currentDateTime()));
    const QString id = FCurrentLibrary ? FCurrentLibrary->ID : QString();
    // The open library has left the index, for example by deletion, so the first one takes its
    // place. SwitchLibrary notifies even when ANotify is false.
    if (!id.isEmpty() && !FLibraryIndex->ItemByID(id)) {
        SwitchLibrary(FLibraryIndex->First()->ID);
        return;
    }
    OpenLibrary(id);
    if (ANotify)
        NotifyChanges(TComStyleLibraryActionType::atChangeLibrary);
}

void TComStyleLibraryManager::AddLibrary(TLibraryRec* ALib)
{
    try {
        // The ID and the owner are written into the caller's record, overwriting what it held, so
        // the caller can use them after the call.
        ALib->ID = NewGuidStr();
        ALib->OwnerEmail = FCurrentUser;
        FLibraryIndex->AppendLibrary(ALib);
        if (!FCurrentLibrary)
            FCurrentLibrary = std::make_unique<TStyleLibrary>();
        FCurrentLibrary->Clear();
        FCurrentLibrary->ID = ALib->ID;
        FCurrentLibrary->Name = ALib->Name;
        FCurrentLibrary->Description = ALib->Description;
        FCurrentLibrary->SetLibraryPath(FLibraryIndex->LibraryPath() + ALib->ID);
        // Must come before OpenLibrary, which reads the library back from disk. SaveAll reports a
        // write error itself, so such an error does not reach the handler below.
        SaveAll();
        OpenLibrary(ALib->ID);
        NotifyChanges(TComStyleLibraryActionType::atAddLibrary);
    } catch (const std::exception& e) {
        const QString message = ExceptionMessage(e);
        TLogger::GetInstance()->Error(QStringLiteral("TComStyleLibraryManager.AddLibrary : ") + message);
        throw ETavrenError(message);
    }
}

void TComStyleLibraryManager::AddLibraryNamed(const QString& AName)
{
    TLibraryRec rec;
    rec.Name = AName;
    AddLibrary(&rec);
}

void TComStyleLibraryManager::CreateDefaultLibrary()
{
    AddLibraryNamed(MessageTexts[msgComStyleLibraryDefaultLibraryName]);
}

// Needs an open library. The index is written first, and if that fails the library is not written
// either; the error is reported and not passed on.
void TComStyleLibraryManager::SaveAll()
{
    try {
        FLibraryIndex->Save();
        FCurrentLibrary->Save();
    } catch (const std::exception& e) {
        Report(ExceptionMessage(e));
    }
}

void TComStyleLibraryManager::UpdateLibrary(const TLibraryRec* ALibRec)
{
    TLibraryRec* rec = nullptr;
    // LibID is tried first and ID is the fallback, so a record that carries just one of them is
    // still found.
    if (!FLibraryIndex->LibraryList.TryGetValue(ALibRec->LibID, rec))
        rec = FLibraryIndex->ItemByID(ALibRec->ID);
    if (!rec)
        return;
    try {
        // Read before the record is changed: a damaged library raises here, and the record keeps
        // its old name and description.
        std::unique_ptr<TStyleLibrary> lib = FLibraryIndex->GetStyleLibrary(rec->ID);
        rec->Name = ALibRec->Name;
        rec->Description = ALibRec->Description;
        rec->SetIsModify(true);
        if (lib) {
            lib->Name = rec->Name;
            lib->Description = rec->Description;
            lib->Save();
        }
        // The open library is an object apart from the one just saved, so the new texts are copied
        // into it as well.
        if (FCurrentLibrary && FCurrentLibrary->ID == rec->ID) {
            FCurrentLibrary->Name = rec->Name;
            FCurrentLibrary->Description = rec->Description;
        }
        FLibraryIndex->Save();
    } catch (const std::exception& e) {
        Report(ExceptionMessage(e));
        return;
    }
    NotifyChanges(TComStyleLibraryActionType::atChangeLibrary);
}

void TComStyleLibraryManager::RemoveLibrary(QObject* AOwner, const TLibraryRec* ALibRec,
                                            TComStyleLibraryCloudManager::TFail AFail,
                                            TComStyleLibraryCloudManager::TDone ASuccess)
{
    // The caller's success handler is wrapped so that the open library is refreshed before the
    // caller hears of the deletion.
    FCloudManager->DeleteCloudLib(AOwner, ALibRec, AFail, [this, ASuccess](const QString& ALocal, const QString& ACloud) {
        RefreshAfterSync();
        if (ASuccess)
            ASuccess(ALocal, ACloud);
    });
}

void TComStyleLibraryManager::RefreshAfterSync()
{
    // Passes false because the notification follows here; with true, listeners would be told
    // twice.
    ReloadCurrentLibrary(false);
    NotifyChanges(TComStyleLibraryActionType::atChangeLibrary);
}

void TComStyleLibraryManager::SyncLibrary(QObject* AOwner, TLibraryRec* ALibRec,
                                          TComStyleLibraryCloudManager::TFail AFail,
                                          TComStyleLibraryCloudManager::TDone ASuccess)
{
    FCloudManager->SyncLib(AOwner, ALibRec, AFail, [this, ASuccess](const QString& ALocal, const QString& ACloud) {
        try {
            // The index is read again after the sync, so the selected record is looked up anew by
            // ID below and not kept from before.
            FLibraryIndex->Load();
        } catch (const std::exception& e) {
            Report(ExceptionMessage(e));
        }
        // With the empty ID the open view is affected by any library's sync, so it is read again
        // too. For another library only the selection in the index is restored.
        if (FCurrentLibrary && (FCurrentLibrary->ID.isEmpty() || FCurrentLibrary->ID == ALocal))
            OpenLibrary(FCurrentLibrary->ID);
        else
            FLibraryIndex->SelectedItem = FLibraryIndex->ItemByID(FCurrentLibrary ? FCurrentLibrary->ID : QString());
        NotifyChanges(TComStyleLibraryActionType::atChangeLibrary);
        if (ASuccess)
            ASuccess(ALocal, ACloud);
    });
}

void TComStyleLibraryManager::SyncAll()
{
    if (FCloudManager->IsSyncingAll())
        return;
    if (!FPrompt) {
        // Without an active window no overlay is made, but the synchronisation still runs.
        if (QWidget* window = QApplication::activeWindow()) {
            FPrompt = new TFullScreenAlertWindow(window);
            FPrompt->show();
            FPrompt->raise();
        }
    }
    if (FPrompt)
        FPrompt->SetPrompt(MessageTexts[msgComStyleLibrarySyncCheck], QString());
    // The first handler saves the index and reloads the open library while the overlay still
    // covers the window, then closes it and sends the text. The second only closes the overlay and
    // sends the text, and the third shows the name being worked on.
    FCloudManager->SyncAllLibs(
        [this](const QString& AText) {
            try {
                FLibraryIndex->Save();
            } catch (const std::exception& e) {
                Report(ExceptionMessage(e));
            }
            ReloadCurrentLibrary(true);
            ClosePrompt();
            SyncMessage(AText);
        },
        [this](const QString& AText) {
            ClosePrompt();
            SyncMessage(AText);
        },
        [this](const QString& AName) { ShowSyncProgress(AName); });
}

void TComStyleLibraryManager::ShowSyncProgress(const QString& AName)
{
    // The overlay is repainted only; no events run, so no second sync can start.
    if (FPrompt) {
        FPrompt->SetPrompt(MessageTexts[msgComStyleLibrarySyncHint], AName);
        FPrompt->repaint();
    }
}

void TComStyleLibraryManager::ClosePrompt()
{
    // deleteLater postpones the deletion to the event loop, while resetting the pointer at once
    // lets the next SyncAll make a new window.
    if (FPrompt)
        FPrompt->deleteLater();
    FPrompt = nullptr;
}

void TComStyleLibraryManager::SyncMessage(const QString& AText)
{
    TLogger::GetInstance()->Info(QStringLiteral("TComStyleLibraryManager.SyncAll : ") + AText);
    emit SyncEnded(AText);
}

void TComStyleLibraryManager::AddComStyle(TWireComponent* ACom)
{
    if (!ACom || !FCurrentLibrary)
        return;
    QString targetID = FCurrentLibrary->ID;
    // When the open view has no ID of its own, the style goes into the first library of the index.
    if (targetID.isEmpty() && FLibraryIndex->First())
        targetID = FLibraryIndex->First()->ID;
    std::unique_ptr<TStyleLibrary> library = FLibraryIndex->GetStyleLibrary(targetID); // raises when damaged
    if (!library) {
        TLogger::GetInstance()->Trace(QStringLiteral("AddComStyle library is null."));
        return;
    }
    auto entry = std::make_unique<TComStyleEntry>(library.get());
    try {
        // A style that cannot be captured is only logged and the method returns, whereas a failure
        // while saving further down is thrown to the caller.
        BuilderComStyleEntry(ACom, entry.get());
    } catch (const std::exception& e) {
        TLogger::GetInstance()->Trace(QStringLiteral("AddComStyle BuilderComStyleEntry exception."));
        TLogger::GetInstance()->Error(ExceptionMessage(e));
        return;
    }
    entry->Owner = FCurrentUser;
    // Ownership moves to the library's list below, so the plain pointer and the ID are taken
    // beforehand.
    TComStyleEntry* added = entry.get();
    const QString styleID = entry->StyleID;
    TComStyleList* list = library->AppendComStyle(std::move(entry));
    std::unique_ptr<TComStyleEntry> shown;
    try {
        const QImage thumb = BuildStyleThumb(ACom, added);
        EnsureDirectory(library->ThumbsPath());
        if (thumb.isNull() || !thumb.save(added->ThumbFile(), "PNG"))
            throw ETavrenError(QStringLiteral("The thumbnail cannot be written: ") + added->ThumbFile());
        // The copy for the open library keeps the values: the panel shows the style at once.
        shown = added->Clone();
        added->SaveToFile();
        if (TLibraryRec* rec = FLibraryIndex->ItemByID(library->ID))
            rec->SetIsModify(true);
        library->Save();
        FLibraryIndex->Save();
    } catch (const std::exception&) {
        // Undoes the addition before the error goes on to the caller. The file paths are built
        // from styleID because the entry may no longer exist after RemoveStyle.
        list->RemoveStyle(styleID);
        QFile::remove(library->ThumbsPath() + styleID + QStringLiteral(".png"));
        QFile::remove(library->StylesPath() + styleID + QStringLiteral(".xml"));
        throw;
    }
    shown->Clear();
    // In the view of all libraries the entry has to carry its own library's ID and paths, since
    // RemoveComStyle finds the library by LibID and ApplyStyle2Com reads the file through
    // LibStylePath.
    if (FCurrentLibrary->IsAll()) {
        shown->LibID = library->ID;
        shown->LibStylePath = library->StylesPath();
        shown->LibThumbPath = library->ThumbsPath();
    }
    FCurrentLibrary->AppendComStyle(std::move(shown));
    NotifyChanges(TComStyleLibraryActionType::atAddStyle);
}

void TComStyleLibraryManager::RemoveComStyle(const TComStyleEntry* AComStyle)
{
    if (!AComStyle)
        return;
    // A style without an owner may be removed by anyone; one with an owner only by that user.
    if (!AComStyle->Owner.isEmpty() && AComStyle->Owner != FCurrentUser) {
        Report(MessageTexts[msgComStyleLibraryCanNotDeleteOtherUsersStyle]);
        return;
    }
    // Copies: the entry itself may be freed below.
    const QString styleID = AComStyle->StyleID, typeID = AComStyle->ComTypeID, libID = AComStyle->LibID;
    const QString thumb = AComStyle->ThumbFile(), file = AComStyle->FileName();
    std::unique_ptr<TStyleLibrary> library;
    try {
        library = FLibraryIndex->GetStyleLibrary(libID);
    } catch (const std::exception& e) {
        Report(ExceptionMessage(e));
        return;
    }
    TComStyleList* list = library ? library->FilterByComTypeID(typeID) : nullptr;
    // If the library does not list the style, its files stay and nobody is notified.
    if (!list || !list->RemoveStyle(styleID))
        return;
    QFile::remove(thumb);
    QFile::remove(file);
    // The open library holds its own entry for the style, which has to go as well or the style
    // would still be shown.
    if (TComStyleList* shown = FCurrentLibrary ? FCurrentLibrary->FilterByComTypeID(typeID) : nullptr)
        shown->RemoveStyle(styleID);
    if (TLibraryRec* rec = FLibraryIndex->ItemByID(libID))
        rec->SetIsModify(true);
    // The files are already deleted here, so a failed save is reported and listeners are still
    // told to drop the style.
    try {
        library->Save();
        FLibraryIndex->Save();
    } catch (const std::exception& e) {
        Report(ExceptionMessage(e));
    }
    NotifyChanges(TComStyleLibraryActionType::atRemoveStyle);
}

bool TComStyleLibraryManager::ApplyStyle2Com(const QList<TWireComponent*>& AComs, const TComStyleEntry* AStyle)
{
    if (!AStyle)
        return false;
    // The values are read for this application only.
    TComStyleEntry style(nullptr);
    // These three values are what the temporary entry is given to find its file; the caller's
    // entry is const and stays unchanged.
    style.StyleID = AStyle->StyleID;
    style.ComTypeID = AStyle->ComTypeID;
    style.LibStylePath = AStyle->LibStylePath;
    try {
        style.LoadFromFile();
    } catch (const std::exception& e) {
        TLogger::GetInstance()->Error(QStringLiteral("TComStyleLibraryManager.ApplyStyle2Com : ") + ExceptionMessage(e));
        Report(MessageTexts[msgComStyleLibraryStyleUnreadable]);
        return false;
    }
    try {
        // On an editing page the application is one step of its history, which selects
        // nothing on undo; elsewhere there is no history to keep.
        TWorkedOutStep step(AComs.value(0));
        step.SetSelectsOnUndo(false);
        step.Work([&] {
            // The flag for the last component is true once per run: with three components at i ==
            // 2, so the page editor is told of the changes once and not per component.
            for (int i = 0; i < AComs.size(); ++i)
                ApplyStyleToCom(AComs[i], &style, i == AComs.size() - 1, &step);
            // Only the first component's parent group has its selection refreshed.
            if (!AComs.isEmpty())
                if (TWireGroup* parent = AComs.first()->ParentGroup())
                    parent->RefreshSels();
        });
        // Reached only when every component took the style; an exception skips the commit and the
        // method returns false.
        step.Commit();
        return true;
    } catch (const std::exception& e) {
        TLogger::GetInstance()->Error(QStringLiteral("TComStyleLibraryManager.ApplyStyle2Com : ") + ExceptionMessage(e));
        Report(MessageTexts[msgComStyleLibraryStyleUnreadable]);
        return false;
    }
}

void TComStyleLibraryManager::RegisterChanges(const void* AObject, TChangeEvent AEvent)
{
    for (const auto& e : FChangeEventList)
        if (e.first == AObject)
            return;
    // The list does not follow the object's lifetime, so an object has to call
    // UnRegisterChangeEvent before it is destroyed.
    FChangeEventList.append({AObject, std::move(AEvent)});
}

void TComStyleLibraryManager::UnRegisterChangeEvent(const void* AObject)
{
    // Counting down keeps the remaining indexes valid while entries are removed.
    for (int i = FChangeEventList.size() - 1; i >= 0; --i)
        if (FChangeEventList[i].first == AObject)
            FChangeEventList.removeAt(i);
}

void TComStyleLibraryManager::NotifyChanges(TComStyleLibraryActionType AAction)
{
    // A copy: a listener may unregister itself.
    const auto listeners = FChangeEventList;
    // Because the copy is walked, a listener unregistered during the round is still called in it,
    // and one registered during the round waits for the next change.
    for (const auto& e : listeners)
        if (e.second)
            e.second(this, AAction);
}

// Does not throw, so the handlers that call it decide themselves whether to go on or return.
void TComStyleLibraryManager::Report(const QString& AText)
{
    TLogger::GetInstance()->Error(QStringLiteral("TComStyleLibraryManager : ") + AText);
    emit ProblemReported(AText);
}
