/*
 * Moves style libraries between their local folders and the cloud: upload, download,
 * synchronisation and deletion, plus sharing requests. A TLibrarySyncManager handles one library
 * on its own copy of the record; each step starts the next from the service's answer, and the run
 * ends in OnComplete or OnFail, with FEnded as the shared mark. TComStyleLibraryCloudManager
 * compares the index with the cloud's list, either to show a merged list or to plan a full sync,
 * which RunNext then works off one library at a time. Index records are looked up again when an
 * answer arrives, because the index may have changed while the request was under way.
 */
#include "libraries/styles/UComStyleLibrarySyncManager.h"

#include "PCommon/Language/UMessageID.h"
#include "PCommon/Pages/UWireZipArchive.h"
#include "Tavren/Service/UURLHelper.h"
#include "Tavren/Tavren.AppFolders.h"
#include "Tavren/Tavren.Error.h"
#include "Tavren/Tavren.HandledException.h"
#include "Tavren/Tavren.Logger.h"
#include "Tavren/Tavren.SystemUtils.h"
#include "Tavren/USysUtils.h"
#include "cloud/personal/UCloudUtils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <QTimer>
#include <utility>

namespace {

// The pairs keep their order. Keys are read as Latin-1, so they should be plain literals; values
// may be any QVariant.
THeaderParams Params(std::initializer_list<std::pair<const char*, QVariant>> APairs)
{
    THeaderParams params;
    for (const auto& [key, value] : APairs)
        params.push_back(MakeHeaderParam(QString::fromLatin1(key), value));
    return params;
}

// The result refers into AReply or to one shared empty object, so callers can read members without
// testing for a payload first, but must not keep the reference longer than the reply. An answer
// such as {"payload": null} is read as an empty object.
const TWireJson& PayloadOf(const TWireJson& AReply)
{
    static const TWireJson none = TWireJson::object();
    const TWireJson* payload = FindJsonMember(AReply, "payload");
    return payload && payload->is_object() ? *payload : none;
}

// A missing member or one that is no array gives an empty list, and elements that are not strings
// are passed over: ["a", 5, "b"] gives "a" and "b".
QStringList StringArray(const TWireJson& AObject, const char* AName)
{
    QStringList out;
    if (const TWireJson* a = FindJsonMember(AObject, AName); a && a->is_array())
        for (const TWireJson& v : *a)
            if (v.is_string())
                out << QString::fromStdString(v.get<std::string>());
    return out;
}

// Makes sure the user sees some text: an empty message with code 404 becomes "Error 404".
QString CallerText(const QString& AMessage, int ACode)
{
    return AMessage.isEmpty() ? QStringLiteral("Error %1").arg(ACode) : AMessage;
}

} // namespace

// ---- one library ----

TLibrarySyncManager::TLibrarySyncManager(QObject* AOwner, TStyleLibraryIndex* AIndex, const TLibraryRec& ARec)
    : FIndex(AIndex), FRec(ARec), FLocalID(ARec.ID), FCloudID(ARec.LibID), FOwner(AOwner), FHadOwner(AOwner != nullptr)
{
    // With FEnded set, Finish and FailWith return at once, so no callback reaches the closed
    // window. The deletion is deferred because a handler of this object may still be on the stack.
    if (AOwner)
        // The window that asked is gone: nobody waits for the answer any more.
        connect(AOwner, &QObject::destroyed, this, [this] {
            FEnded = true;
            deleteLater();
        });
}

TLibrarySyncManager::~TLibrarySyncManager() = default;

// The record's SyncType alone picks the path: lsNone stands for a library that exists only in the
// cloud and is therefore downloaded. Progress is reported first, before any request, so a queue
// can show the name of the library it is starting.
void TLibrarySyncManager::RequestSync()
{
    if (OnProgress)
        OnProgress(this);
    switch (FRec.SyncType) {
    case TLibSyncType::lsNew:
        UploadNew();
        break;
    case TLibSyncType::lsDel:
        DeleteLib();
        break;
    case TLibSyncType::lsSync:
        Check();
        break;
    case TLibSyncType::lsNone:
        Download();
        break;
    }
}

// Unlike RequestSync with lsDel, this reports no progress.
void TLibrarySyncManager::RequestDelete()
{
    FRec.SyncType = TLibSyncType::lsDel;
    DeleteLib();
}

// The first failure ends the run; later ones, and one after completion, are dropped. OnFail gets
// the library name and the message with a trailing line break, which the receivers in this file
// trim. AReplace discards text collected earlier instead of adding to it.
void TLibrarySyncManager::FailWith(const QString& AMessage, bool AReplace)
{
    if (FEnded)
        return;
    // Set before OnFail is called, so that a callback leading back here cannot produce a second
    // answer.
    FEnded = true;
    if (AReplace)
        FCloudErrorInfo.clear();
    FCloudErrorInfo += AMessage + QStringLiteral("\r\n");
    TLogger::GetInstance()->Error(QStringLiteral("TLibrarySyncManager : ") + LibName() + QStringLiteral(" : ") + AMessage);
    if (OnFail)
        OnFail(this, LibName() + QStringLiteral(" : ") + FCloudErrorInfo);
}

void TLibrarySyncManager::Fail(const QString& AMessage)
{
    FailWith(AMessage, false);
}

// Keeps exceptions from leaving the answer handlers. On false the failure has already been
// reported through Fail, so the caller just returns and must not report it again.
bool TLibrarySyncManager::Try(const std::function<void()>& AWork)
{
    try {
        AWork();
        return true;
    } catch (const std::exception& e) {
        Fail(ExceptionMessage(e));
        return false;
    }
}

// Does not test FEnded itself. It is set before the callback, so a failure arising inside
// OnComplete is no longer reported.
void TLibrarySyncManager::Complete()
{
    FEnded = true;
    if (OnComplete)
        OnComplete(this);
}

// The common end of upload, check, sync and download: it puts the new version into the index and
// saves it. Deletion goes straight to Complete, as it has no record left to update.
void TLibrarySyncManager::Finish()
{
    if (FEnded)
        return;
    // The local identifier is tried first, then the cloud identifier, for an index whose record
    // now has another local one. With no record at all there is nothing to store and the run still
    // counts as complete.
    TLibraryRec* rec = FIndex->ItemByID(FLocalID);
    if (!rec)
        FIndex->LibraryList.TryGetValue(FCloudID, rec);
    if (rec) {
        // Clearing the mark together with storing the version makes the next PlanFullSync leave
        // this library alone until one side changes.
        rec->SetIsModify(false);
        rec->Version = FRec.Version;
        if (!FRec.Name.isEmpty())
            rec->Name = FRec.Name;
        if (!Try([this] { FIndex->Save(); }))
            return;
    }
    Complete();
}

// Sends the whole library as one zip and links the local record to the cloud identifier in the
// answer.
void TLibrarySyncManager::UploadNew()
{
    if (!Try([this] { FLibrary = FIndex->GetStyleLibrary(FLocalID); }))
        return;
    // GetStyleLibrary answers an empty identifier with the view of all libraries, so a library
    // object alone does not prove that there is one library to upload.
    if (!FLibrary || FLocalID.isEmpty()) {
        // Its folder is gone: the stale record goes, nothing is uploaded.
        if (FIndex->Remove(FLocalID) && !Try([this] { FIndex->Save(); }))
            return;
        Complete();
        return;
    }
    QString zip;
    if (!Try([&] { zip = FLibrary->Zip(); }))
        return;
    // The zip must stay on disk until the request is over, so it is removed in both answer
    // handlers and not here.
    TServiceClient::Send(this,
                         TServiceRequest(TWireAddress::StyleLibUpload)
                             .Post()
                             .Body(TServiceBody::Upload)
                             .Busy(false)
                             .Params({ MakeHeaderParam(QStringLiteral("file"), zip, TParamValueKind::FhFile) }),
                         ServiceAnswer(
                             [this, zip](const TWireJson& AReply) {
                                 QFile::remove(zip);
                                 const TWireJson& payload = PayloadOf(AReply);
                                 const QString id = JsonMemberString(payload, "id");
                                 // The identifier comes from outside and becomes the key for all
                                 // later requests. An empty one is refused too, since a plain
                                 // identifier has at least one character.
                                 if (!IsPlainStyleID(id)) {
                                     Fail(QStringLiteral("The service answered no usable library identifier."));
                                     return;
                                 }
                                 FCloudID = id;
                                 FRec.LibID = id;
                                 FRec.Version = int(JsonMemberInt(payload, "version"));
                                 if (Try([this] {
                                         // The record gets its cloud identifier before the library
                                         // file is written. Finish then finds the record by its
                                         // local identifier, sets the version and saves the index.
                                         FIndex->UpdateCloudInfo(FLocalID, FCloudID, FRec.Version);
                                         FLibrary->IsSync();
                                         FLibrary->Save();
                                     }))
                                     Finish();
                             },
                             [this, zip](const QString& AMessage, int ACode) {
                                 QFile::remove(zip);
                                 FailWith(CallerText(AMessage, ACode), true);
                             }));
}

// Removes the folder and the index record without asking the service. It may throw, so it is
// called through Try.
void TLibrarySyncManager::DeleteLocally()
{
    TLibraryRec* rec = nullptr;
    // The cloud identifier has priority; the local one serves libraries that were never uploaded
    // and those PlanFullSync passes with the cloud identifier cleared.
    if (FCloudID.isEmpty() || !FIndex->LibraryList.TryGetValue(FCloudID, rec))
        rec = FIndex->ItemByID(FLocalID);
    if (rec) {
        // A copy is needed: Remove hands the record over and the unused result frees it, so rec
        // must not be read afterwards.
        const QString id = rec->ID;
        // This guards the recursive removal. An empty identifier would name the folder of all
        // libraries, and ".." the one above it; in such a case just the record goes.
        if (IsPlainStyleID(id))
            QDir(FIndex->LibraryPath() + id).removeRecursively();
        FIndex->Remove(id);
    }
    FIndex->Save();
}

// The cloud copy goes first and the local one only after the service has agreed, so a failed
// request leaves the library here unchanged and the deletion can be repeated. Without a cloud
// identifier there is nothing to ask and the local copy goes at once.
void TLibrarySyncManager::DeleteLib()
{
    const auto local = [this] {
        if (Try([this] { DeleteLocally(); }))
            Complete();
    };
    if (FCloudID.isEmpty()) {
        local();
        return;
    }
    TServiceClient::Send(
        this, TServiceRequest(TWireAddress::StyleLibRemove).Params(Params({ { "id", FCloudID } })).Post().Busy(false),
        ServiceAnswer([local](const TWireJson&) { local(); },
                      [this](const QString& AMessage, int ACode) { Fail(CallerText(AMessage, ACode)); }));
}

// A library changed here needs a sync in any case, so the question is saved. Otherwise the service
// compares the version; when nothing is needed, Finish ends the run.
void TLibrarySyncManager::Check()
{
    if (FRec.IsModify()) {
        Sync();
        return;
    }
    TServiceClient::Send(this,
                         TServiceRequest(TWireAddress::StyleLibCheckSync)
                             .Params(Params({ { "id", FCloudID }, { "version", FRec.Version } }))
                             .Busy(false),
                         ServiceAnswer(
                             [this](const TWireJson& AReply) {
                                 if (JsonMemberBool(PayloadOf(AReply), "needSync"))
                                     Sync();
                                 else
                                     Finish();
                             },
                             [this](const QString& AMessage, int ACode) { Fail(CallerText(AMessage, ACode)); }));
}

// Sends just the library file, not the styles. The service answers with the differences: styles it
// wants, styles to delete and perhaps a patch with styles missing here.
void TLibrarySyncManager::Sync()
{
    if (!Try([this] { FLibrary = FIndex->GetStyleLibrary(FLocalID); }))
        return;
    // A missing folder is a failure here, whereas UploadNew drops the record: this library still
    // exists in the cloud.
    if (!FLibrary || FLocalID.isEmpty()) {
        Fail(MessageTexts[msgComStyleLibraryLibraryMissing]);
        return;
    }
    THeaderParams params = Params({{"id", FCloudID}, {"version", FRec.Version}});
    params.push_back(MakeHeaderParam(QStringLiteral("file"), FLibrary->IndexFileName(), TParamValueKind::FhFile));
    TServiceClient::Send(
        this, TServiceRequest(TWireAddress::StyleLibSync).Post().Body(TServiceBody::Upload).Busy(false).Params(params),
        ServiceAnswer([this](const TWireJson& AReply) { AfterSync(PayloadOf(AReply)); },
                      [this](const QString& AMessage, int ACode) { Fail(CallerText(AMessage, ACode)); }));
}

// The order is patch, upload, deletion, marking, and each step starts only when the one before has
// worked. Without a patch the chain begins at the upload.
void TLibrarySyncManager::AfterSync(const TWireJson& APayload)
{
    FRec.Version = int(JsonMemberInt(APayload, "version", FRec.Version));
    const QStringList toUpload = StringArray(APayload, "toUpload");
    const QStringList toDelete = StringArray(APayload, "toDelete");
    const QString patch = JsonMemberString(APayload, "patchPath");
    if (patch.isEmpty()) {
        UploadStep(toUpload, toDelete);
        return;
    }
    // The address is taken from the answer, so it is checked before anything is fetched from it.
    if (!IsWebAddress(patch)) {
        Fail(QStringLiteral("The service named no web address for the patch."));
        return;
    }
    // Nothing is marked synchronised when the patch does not arrive: the next sync asks
    // for it again.
    TCloudRequest::DownloadToFile(
        this, patch,
        [this, toUpload, toDelete](const TDownloadedFileRef& AData) {
            if (Try([&] { ApplyPatch(AData->Bytes()); }))
                UploadStep(toUpload, toDelete);
        },
        [this](const QString& AMessage) { Fail(AMessage); }, {});
}

// Adds the styles of the patch that the library does not have yet; those already here are not
// overwritten. In the zip the style files lie at the top beside index.xml and the thumbnails below
// "thumbs/", the same layout UploadStep writes.
void TLibrarySyncManager::ApplyPatch(const QByteArray& AZip)
{
    const TZipArchive zip(AZip, false);
    pugi::xml_document doc;
    LoadXmlFromBytes(doc, zip.Read(QStringLiteral("index.xml")));
    TStyleLibrary patch;
    patch.SetLibraryPath(FLibrary->LibraryPath());
    // These styles have no files in the folder yet, so they need the reader that does not look for
    // them.
    patch.ParseFromXML(doc);
    QStringList added;
    for (const auto& list : patch.ComLibraryList)
        for (const auto& e : list->ComStyleEntryList) {
            if (e->IsDeleted || !IsPlainStyleID(e->StyleID))
                continue;
            // There may be no list for this component type yet, so the result can be null.
            const TComStyleList* mine = FLibrary->FilterByComTypeID(e->ComTypeID);
            int at = -1;
            if (mine && mine->ContainerStyleID(e->StyleID, at))
                continue;
            // Built for FLibrary so that its identifier and folders come from there and not from
            // the patch. IsSync stays false until MarkSynchronised, at the end of the whole run.
            auto copy = std::make_unique<TComStyleEntry>(FLibrary.get());
            copy->StyleID = e->StyleID;
            copy->StyleName = e->StyleName;
            copy->Owner = e->Owner;
            copy->ComTypeID = e->ComTypeID;
            copy->CreateTime = e->CreateTime;
            FLibrary->AppendComStyle(std::move(copy));
            added << e->StyleID;
        }
    // The files first: a library file naming a style whose file is missing would drop it.
    for (const QString& id : added) {
        const QString styleEntry = id + QStringLiteral(".xml");
        if (!zip.Contains(styleEntry))
            continue;
        const QString thumbEntry = QStringLiteral("thumbs/") + id + QStringLiteral(".png");
        EnsureDirectory(FLibrary->StylesPath());
        // Each filter lets exactly one name through, so nothing else in the archive is written.
        // For the identifier "a1", "a1.xml" goes to styles/a1.xml, while "thumbs/a1.png" keeps its
        // path and is therefore unpacked from the library folder.
        ExtractArchiveInto(zip, FLibrary->StylesPath(), [&](const QString& AName) { return AName == styleEntry; });
        ExtractArchiveInto(zip, FLibrary->LibraryPath(), [&](const QString& AName) { return AName == thumbEntry; });
    }
    FLibrary->Save();
}

// Packs the library file and the requested styles into one zip. A missing library file is a
// failure; a style without a readable file is left out, and a missing thumbnail just means the
// style travels without one.
void TLibrarySyncManager::UploadStep(const QStringList& AToUpload, const QStringList& AToDelete)
{
    if (AToUpload.isEmpty()) {
        DeleteStep(AToDelete);
        return;
    }
    QString zipName;
    try {
        TZipArchive zip;
        QFile index(FLibrary->IndexFileName());
        if (!index.open(QIODevice::ReadOnly))
            throw EFileNotFoundError(FLibrary->IndexFileName());
        zip.Write(QStringLiteral("index.xml"), index.readAll());
        for (const QString& id : AToUpload) {
            // The identifiers come from the service and become part of a path, so anything that is
            // not plain is passed over.
            if (!IsPlainStyleID(id))
                continue;
            QFile style(FLibrary->StylesPath() + id + QStringLiteral(".xml"));
            if (!style.open(QIODevice::ReadOnly))
                continue;
            zip.Write(id + QStringLiteral(".xml"), style.readAll());
            QFile thumb(FLibrary->ThumbsPath() + id + QStringLiteral(".png"));
            if (thumb.open(QIODevice::ReadOnly))
                zip.Write(QStringLiteral("thumbs/") + id + QStringLiteral(".png"), thumb.readAll(), 0);
        }
        const QByteArray bytes = zip.Commit();
        // In the program's own temporary folder, never a shared one.
        QTemporaryFile file(QDir(GetTempFolder()).filePath(QStringLiteral("tmpXXXXXX.zip")));
        // The constructor has only stored the name pattern; the file is created by open, so making
        // the folder at this point is early enough.
        EnsureDirectory(GetTempFolder());
        // The file must outlive this block, because the request reads it by name later. The answer
        // handlers remove it.
        file.setAutoRemove(false);
        // A short write counts as a failure, and flush puts the bytes on disk before the request
        // opens the file through its name.
        if (!file.open() || file.write(bytes) != bytes.size() || !file.flush())
            throw ETavrenError(QStringLiteral("The upload cannot be written: ") + file.fileName());
        zipName = file.fileName();
    } catch (const std::exception& e) {
        Fail(ExceptionMessage(e));
        return;
    }
    TServiceClient::Send(this,
                         TServiceRequest(TWireAddress::StyleLibPatch)
                             .Post()
                             .Body(TServiceBody::Upload)
                             .Busy(false)
                             .Params({ MakeHeaderParam(QStringLiteral("id"), FCloudID),
                                       MakeHeaderParam(QStringLiteral("file"), zipName, TParamValueKind::FhFile) }),
                         ServiceAnswer(
                             [this, zipName, AToDelete](const TWireJson& AReply) {
                                 QFile::remove(zipName);
                                 // The upload can give the library a new version, which Finish
                                 // later stores in the index.
                                 FRec.Version = int(JsonMemberInt(PayloadOf(AReply), "version", FRec.Version));
                                 DeleteStep(AToDelete);
                             },
                             [this, zipName](const QString& AMessage, int ACode) {
                                 // The temporary archive goes; the styles stay unsynchronised for the next sync.
                                 QFile::remove(zipName);
                                 Fail(CallerText(AMessage, ACode));
                             }));
}

// Each identifier is searched in the lists of all component types and removed from the first that
// holds it; unknown ones are ignored. The entry leaves the library file altogether, whereas
// RemoveStyle would keep a synchronised style as a tombstone.
void TLibrarySyncManager::DeleteStep(const QStringList& AToDelete)
{
    for (const QString& id : AToDelete)
        for (const auto& list : FLibrary->ComLibraryList) {
            int at = -1;
            if (!list->ContainerStyleID(id, at))
                continue;
            TComStyleEntry* e = list->GetItemByIndex(at);
            // The file names come from the entry found, and must be read before the erase below
            // frees it.
            QFile::remove(e->FileName());
            QFile::remove(e->ThumbFile());
            list->ComStyleEntryList.erase(list->ComStyleEntryList.begin() + at);
            break;
        }
    MarkSynchronised();
}

// Runs last, once the patch, the upload and the deletions are through. Tombstones are left as they
// are.
void TLibrarySyncManager::MarkSynchronised()
{
    for (const auto& list : FLibrary->ComLibraryList)
        for (const auto& e : list->ComStyleEntryList)
            if (!e->IsDeleted)
                e->IsSync = true;
    // The library file is saved before the index. If that fails, the index keeps its old version
    // and its modified mark, so the next sync takes the library up again.
    if (Try([this] { FLibrary->Save(); }))
        Finish();
}

// Needs two requests: the service names the address of the zip, then the zip is fetched from
// there. The library joins the index only after it has been unpacked.
void TLibrarySyncManager::Download()
{
    TServiceClient::Send(
        this, TServiceRequest(TWireAddress::StyleLibDownload).Params(Params({ { "id", FCloudID } })).Busy(false),
        ServiceAnswer(
            [this](const TWireJson& AReply) {
                const QString url = JsonMemberString(PayloadOf(AReply), "URL");
                if (!IsWebAddress(url)) {
                    Fail(QStringLiteral("The service named no web address for the library."));
                    return;
                }
                TCloudRequest::DownloadToFile(
                    this, url,
                    [this](const TDownloadedFileRef& AData) {
                        if (Try([&] { Unpack(AData->Bytes()); }))
                            Finish();
                    },
                    [this](const QString& AMessage) { Fail(AMessage); }, {});
            },
            [this](const QString& AMessage, int ACode) { Fail(CallerText(AMessage, ACode)); }));
}

// Builds the library folder from the zip and then enters it in the index. Any failure is thrown to
// the caller's Try.
void TLibrarySyncManager::Unpack(const QByteArray& AZip)
{
    const TZipArchive zip(AZip, false);
    pugi::xml_document doc;
    LoadXmlFromBytes(doc, zip.Read(QStringLiteral("index.xml")));
    pugi::xml_node root = doc.document_element();
    QString id = ReadXmlAttrStr(root, "id");
    // The library keeps its own identifier, so that it has one folder name on every
    // computer - unless that is no plain identifier or names another library here.
    if (!IsPlainStyleID(id)) {
        TLogger::GetInstance()->Error(QStringLiteral("TLibrarySyncManager : refused the library identifier ") + id);
        id = NewGuidStr();
    } else if (const TLibraryRec* other = FIndex->ItemByID(id); other && other->LibID != FCloudID) {
        id = NewGuidStr();
    }
    const QString folder = FIndex->LibraryPath() + id + QLatin1Char('/');
    // Starts from an empty folder, so that styles of an earlier copy do not mix with the
    // downloaded ones.
    QDir(folder).removeRecursively();
    try {
        EnsureDirectory(folder + QStringLiteral("styles"));
        EnsureDirectory(folder + QStringLiteral("thumbs"));
        // Thumbnails keep their path below the library folder, style files go to "styles".
        ExtractArchiveInto(zip, folder, [](const QString& AName) {
            return AName.startsWith(QStringLiteral("thumbs/")) && !AName.toLower().contains(QStringLiteral(".xml"));
        });
        // The top-level "index.xml" is left out because it is written below with changed
        // attributes; names containing a slash are refused, so style files cannot end up in
        // sub-folders.
        ExtractArchiveInto(zip, folder + QStringLiteral("styles"), [](const QString& AName) {
            return AName != QStringLiteral("index.xml") && !AName.contains(QLatin1Char('/'))
                && AName.toLower().endsWith(QStringLiteral(".xml"));
        });
        // What has just come from the cloud equals the cloud's copy, so every style starts as
        // synchronised.
        for (pugi::xml_node style : root.children("style"))
            WriteXmlAttrStr(style, "isSync", QStringLiteral("True"));
        // The identifier may have been replaced above; the library file must agree with its folder
        // name.
        WriteXmlAttrStr(root, "id", id);
        SaveXmlToFile(doc, folder + QStringLiteral("index.xml"), pugi::format_default | pugi::format_no_declaration);
    } catch (...) {
        // No half-filled folder stays behind, and the rethrow lets the caller report the original
        // error.
        QDir(folder).removeRecursively();
        throw;
    }
    // Finish looks the record up by FLocalID, and the caller of a single download receives it as
    // the new local identifier.
    FLocalID = id;
    FRec.ID = id;
    // A name from the cloud's list wins over the one in the file, which is stored URL-encoded.
    if (FRec.Name.isEmpty())
        FRec.Name = UrlDecodeSafe(ReadXmlAttrStr(root, "name"));
    FRec.Description = UrlDecodeSafe(ReadXmlAttrStr(root, "description"));
    // Done only when the folder is complete, so the index does not name a library whose unpacking
    // failed.
    FIndex->AppendLibrary(&FRec);
    FIndex->Save();
}

// ---- the cloud manager ----

void ReadCloudLibraryList(const TWireJson& APayload, TLibraryRecList& AList)
{
    // Cleared before the answer is looked at, so an answer without "libs" leaves an empty list and
    // not the former one.
    AList.Items.clear();
    const TWireJson* libs = FindJsonMember(APayload, "libs");
    if (!libs || !libs->is_array())
        return;
    for (const TWireJson& lib : *libs) {
        auto rec = std::make_unique<TLibraryRec>();
        rec->LibID = JsonMemberString(lib, "id");
        rec->Name = UrlDecodeSafe(JsonMemberString(lib, "name"));
        rec->Version = int(JsonMemberInt(lib, "version"));
        rec->OwnerEmail = JsonMemberString(lib, "ownerEmail");
        rec->SharedCount = int(JsonMemberInt(lib, "sharedCount"));
        rec->Description = UrlDecodeSafe(JsonMemberString(lib, "description"));
        // The local identifier stays empty as well. MergeForDisplay fills it in for libraries that
        // exist here, and SyncLib reads an empty one as "download".
        rec->SyncType = TLibSyncType::lsNone;
        AList.Items.push_back(std::move(rec));
    }
}

TComStyleLibraryCloudManager::TComStyleLibraryCloudManager(TStyleLibraryIndex* AIndex) : FIndex(AIndex) {}

TComStyleLibraryCloudManager::~TComStyleLibraryCloudManager() = default;

// The index is not changed, but ACloud is used up: its records move into the result. Cloud records
// come first, then the purely local ones. With local A (no cloud identifier), B (7) and C (9) and
// a cloud list of 7 and 8, the result is 7 with B's local identifier, 8, A marked IsNew and C
// marked IsDelete.
std::unique_ptr<TLibraryRecList> TComStyleLibraryCloudManager::MergeForDisplay(const TStyleLibraryIndex& AIndex,
                                                                               TLibraryRecList& ACloud,
                                                                               const QString& AUser)
{
    auto result = std::make_unique<TLibraryRecList>();
    std::vector<std::unique_ptr<TLibraryRec>> appended;
    for (const auto& local : AIndex.LibraryList.Items) {
        TLibraryRec* cloud = nullptr;
        if (local->LibID.isEmpty()) {
            auto copy = local->Clone();
            copy->IsNew = true;
            appended.push_back(std::move(copy));
        } else if (!ACloud.TryGetValue(local->LibID, cloud)) {
            auto copy = local->Clone();
            copy->IsDelete = true;
            appended.push_back(std::move(copy));
        } else {
            // A differing name counts as a change to synchronise in either case, but the local
            // name is shown only to the owner; other users keep seeing the cloud's name. The
            // description is compared only when the names agree.
            if (cloud->Name != local->Name) {
                if (cloud->OwnerEmail == AUser)
                    cloud->Name = local->Name;
                cloud->SetIsModify(true);
            } else if (cloud->Description != local->Description) {
                cloud->Description = local->Description;
                cloud->SetIsModify(true);
            } else {
                cloud->SetIsModify(local->IsModify());
            }
            cloud->ID = local->ID;
        }
    }
    for (auto& c : ACloud.Items)
        result->Items.push_back(std::move(c));
    // The moved records have left null pointers behind, which a later search of this list would
    // stumble over.
    ACloud.Items.clear();
    for (auto& a : appended)
        result->Items.push_back(std::move(a));
    return result;
}

// The merged list is freed as soon as ASuccess returns, so the receiver must copy the records it
// wants to keep. The user is asked for when the answer arrives, not when the request starts.
void TComStyleLibraryCloudManager::QueryAllLibs(QObject* AOwner,
                                                std::function<void(const TLibraryRecList& AList)> ASuccess,
                                                TFail AFail)
{
    TServiceClient::Send(AOwner, TServiceRequest(TWireAddress::StyleLibList).Busy(false),
                         ServiceAnswer(
                             [this, ASuccess](const TWireJson& AReply) {
                                 TLibraryRecList cloud;
                                 ReadCloudLibraryList(PayloadOf(AReply), cloud);
                                 const std::unique_ptr<TLibraryRecList> merged
                                     = MergeForDisplay(*FIndex, cloud, CurrentUser ? CurrentUser() : QString());
                                 ASuccess(*merged);
                             },
                             [AFail](const QString& AMessage, int ACode) { AFail(CallerText(AMessage, ACode)); }));
}

// Sorts libraries into four groups that run in this order: new ones up, cloud-only ones down,
// changed ones synchronised, those gone from the cloud deleted here. Libraries with equal versions
// and no local change do not appear. The plan holds copies, so it survives changes to both lists.
std::vector<TLibraryRec> TComStyleLibraryCloudManager::PlanFullSync(TStyleLibraryIndex& AIndex,
                                                                    const TLibraryRecList& ACloud)
{
    std::vector<TLibraryRec> newOnes, downloads, syncs, deleted;
    for (const auto& local : AIndex.LibraryList.Items)
        if (local->LibID.isEmpty()) {
            TLibraryRec r = *local;
            r.SyncType = TLibSyncType::lsNew;
            newOnes.push_back(r);
        }
    for (const auto& cloud : ACloud.Items) {
        TLibraryRec* local = nullptr;
        if (!AIndex.LibraryList.TryGetValue(cloud->LibID, local)) {
            TLibraryRec r = *cloud;
            r.SyncType = TLibSyncType::lsNone;
            downloads.push_back(r);
        }
    }
    for (const auto& local : AIndex.LibraryList.Items) {
        if (local->LibID.isEmpty())
            continue;
        TLibraryRec* cloud = nullptr;
        if (ACloud.TryGetValue(local->LibID, cloud)) {
            if (cloud->Version != local->Version || local->IsModify()) {
                // Marks the index record too, and before the copy is taken, so that Check goes
                // straight to Sync. With version 3 here and 5 in the cloud, the library is
                // therefore synchronised without asking the service again.
                local->SetIsModify(true);
                TLibraryRec r = *local;
                r.SyncType = TLibSyncType::lsSync;
                syncs.push_back(r);
            }
        } else {
            // Gone from the cloud: only the local copy is deleted.
            TLibraryRec r = *local;
            // The empty cloud identifier is what makes DeleteLib skip the service and take the
            // local path.
            r.LibID.clear();
            r.SyncType = TLibSyncType::lsDel;
            deleted.push_back(r);
        }
    }
    std::vector<TLibraryRec> plan;
    for (auto* group : {&newOnes, &downloads, &syncs, &deleted})
        plan.insert(plan.end(), group->begin(), group->end());
    return plan;
}

// AFail reports just a sync already running or a failed list request. Failures of single libraries
// are collected and arrive as the text of ASuccess, so that callback does not by itself mean that
// everything worked.
void TComStyleLibraryCloudManager::SyncAllLibs(TText ASuccess, TFail AFail, TText AProgress)
{
    if (FQueue) {
        AFail(MessageTexts[msgComStyleLibrarySyncRunning]);
        return;
    }
    FErrorInfo.clear();
    // Remembered for RunNext, which compares it before each library.
    FPlanUser = CurrentUser ? CurrentUser() : QString();
    TServiceClient::Send(nullptr, TServiceRequest(TWireAddress::StyleLibList).Busy(false),
                         ServiceAnswer(
                             [this, ASuccess, AProgress](const TWireJson& AReply) {
                                 TLibraryRecList cloud;
                                 ReadCloudLibraryList(PayloadOf(AReply), cloud);
                                 // The queue also serves as the mark of a running sync: it exists
                                 // from here until RunNext finds it empty.
                                 FQueue = std::make_unique<std::vector<TLibraryRec>>(PlanFullSync(*FIndex, cloud));
                                 FSyncComplete = ASuccess;
                                 FProgress = AProgress;
                                 RunNext();
                             },
                             [AFail](const QString& AMessage, int ACode) { AFail(CallerText(AMessage, ACode)); }));
}

// Takes one library from the queue and is called again when that one has ended, so no two
// libraries of the plan work on the index at the same time.
void TComStyleLibraryCloudManager::RunNext()
{
    const QString user = CurrentUser ? CurrentUser() : QString();
    if (FQueue && !FQueue->empty() && user != FPlanUser) {
        // Another account signed in meanwhile: its index must not be worked with this plan.
        FErrorInfo += MessageTexts[msgComStyleLibrarySyncUserChanged] + QStringLiteral("\r\n");
        FQueue->clear();
    }
    if (!FQueue || FQueue->empty()) {
        // The queue, the error text and the callback are reset before the callback runs, so it may
        // start a new full sync and is not called twice for this one.
        FQueue.reset();
        const QString text = FErrorInfo.isEmpty() ? MessageTexts[msgComStyleLibrarySyncComplete] : FErrorInfo.trimmed();
        FErrorInfo.clear();
        if (auto done = std::exchange(FSyncComplete, {}))
            done(text);
        return;
    }
    // Copied, because the erase on the next line destroys the element.
    const TLibraryRec rec = FQueue->front();
    FQueue->erase(FQueue->begin());
    // Created without an owner, so no closing window ends it early; the parent set next ties its
    // lifetime to this manager.
    auto* manager = new TLibrarySyncManager(nullptr, FIndex, rec);
    manager->setParent(this);
    manager->OnProgress = [this](TLibrarySyncManager* ASender) {
        if (FProgress)
            FProgress(ASender->LibName());
    };
    manager->OnComplete = [this](TLibrarySyncManager* ASender) {
        ASender->deleteLater();
        // The next library starts from the event loop, after the current handlers have returned,
        // so a long queue does not nest calls. With this object as context, nothing is called once
        // it is destroyed.
        QTimer::singleShot(0, this, [this] { RunNext(); });
    };
    manager->OnFail = [this](TLibrarySyncManager* ASender, const QString& AText) {
        ASender->deleteLater();
        // One failed library does not stop the rest; its text is kept for the final report.
        FErrorInfo += AText.trimmed() + QStringLiteral("\r\n");
        QTimer::singleShot(0, this, [this] { RunNext(); });
    };
    manager->RequestSync();
}

// Only prepares the manager; the caller starts it with RequestSync or RequestDelete. If AOwner is
// destroyed first, the manager goes with it and neither callback is called. Both callbacks must be
// set, since they are called without a test.
TLibrarySyncManager* TComStyleLibraryCloudManager::SingleOperation(QObject* AOwner, const TLibraryRec& ARec, TFail AFail,
                                                                     TDone ASuccess)
{
    // The manager frees itself with its one answer.
    auto* manager = new TLibrarySyncManager(AOwner, FIndex, ARec);
    manager->OnComplete = [ASuccess](TLibrarySyncManager* ASender) {
        // Read only now because the run may have set them: an upload brings the cloud identifier,
        // a download the local one.
        const QString local = ASender->LocalID(), cloud = ASender->CloudID();
        ASender->deleteLater();
        ASuccess(local, cloud);
    };
    manager->OnFail = [AFail](TLibrarySyncManager* ASender, const QString& AText) {
        ASender->deleteLater();
        AFail(AText.trimmed());
    };
    return manager;
}

// Chooses the path from what MergeForDisplay left in the record: IsNew uploads, an empty local
// identifier downloads, anything else synchronises. SyncType is also changed in the caller's
// record, while the manager works on a copy.
void TComStyleLibraryCloudManager::SyncLib(QObject* AOwner, TLibraryRec* ALibRec, TFail AFail, TDone ASuccess)
{
    if (ALibRec->IsNew)
        ALibRec->SyncType = TLibSyncType::lsNew;
    else if (ALibRec->ID.isEmpty())
        ALibRec->SyncType = TLibSyncType::lsNone;
    else
        ALibRec->SyncType = TLibSyncType::lsSync;
    SingleOperation(AOwner, *ALibRec, AFail, ASuccess)->RequestSync();
}

// Despite the name, the local folder and index record go as well once the service has agreed; a
// record without a cloud identifier is deleted here without a request.
void TComStyleLibraryCloudManager::DeleteCloudLib(QObject* AOwner, const TLibraryRec* ALibRec, TFail AFail,
                                                  TDone ASuccess)
{
    SingleOperation(AOwner, *ALibRec, AFail, ASuccess)->RequestDelete();
}

// An answer without a "users" array counts as a library shared with nobody. ASuccess is called
// outside the try block, so an exception from the receiver is not mistaken for an unreadable list.
void TComStyleLibraryCloudManager::GetShareMembers(
    QObject* AOwner, const TLibraryRec* ALibRec, TFail AFail,
    std::function<void(const std::vector<TEnterpriseMember>& AMembers)> ASuccess)
{
    TServiceClient::Send(
        AOwner,
        TServiceRequest(TWireAddress::StyleLibShareUserList).Params(Params({ { "id", ALibRec->LibID } })).Busy(false),
        ServiceAnswer(
            [ASuccess, AFail](const TWireJson& AReply) {
                std::vector<TEnterpriseMember> members;
                try {
                    if (const TWireJson* users = FindJsonMember(PayloadOf(AReply), "users"); users && users->is_array())
                        ParseMemberList(members, *users);
                } catch (const std::exception& e) {
                    AFail(ExceptionMessage(e));
                    return;
                }
                ASuccess(members);
            },
            [AFail](const QString& AMessage, int ACode) { AFail(CallerText(AMessage, ACode)); }));
}

// The common request behind sharing and unsharing: the address decides which of the two happens.
// The answer's content is not read; success just passes on the text the caller has chosen.
void TComStyleLibraryCloudManager::Share(QObject* AOwner, TWireAddress AAddress, const TLibraryRec* ALibRec,
                                         const QString& AEmails, TFail AFail, TText ASuccess,
                                         const QString& ASuccessText)
{
    TServiceClient::Send(
        AOwner,
        TServiceRequest(AAddress)
            .Params(Params({ { "id", ALibRec->LibID }, { "emails", AEmails } }))
            .Post()
            .Busy(false),
        ServiceAnswer([ASuccess, ASuccessText](const TWireJson&) { ASuccess(ASuccessText); },
                      [AFail](const QString& AMessage, int ACode) { AFail(CallerText(AMessage, ACode)); }));
}

// The members' addresses travel as one joined string in a single request, so there is one answer
// for the whole group and not one per member.
void TComStyleLibraryCloudManager::ShareToMembers(QObject* AOwner, const TLibraryRec* ALibRec, TFail AFail,
                                                  TText ASuccess, const std::vector<TEnterpriseMember>& AMembers)
{
    Share(AOwner, TWireAddress::StyleLibShare, ALibRec, JoinMemberEmails(AMembers), AFail, ASuccess,
          MessageTexts[msgEnterpriseLibShareSucceedHint]);
}

// The text goes to the service just as it was given; nothing checks its form here.
void TComStyleLibraryCloudManager::ShareToMemberByEmail(QObject* AOwner, const TLibraryRec* ALibRec, TFail AFail,
                                                        TText ASuccess, const QString& AEmail)
{
    Share(AOwner, TWireAddress::StyleLibShare, ALibRec, AEmail, AFail, ASuccess,
          MessageTexts[msgEnterpriseLibShareSucceedHint]);
}

// Takes the same way as sharing and differs only in the service address and the success text.
void TComStyleLibraryCloudManager::RemoveShareMembers(QObject* AOwner, const TLibraryRec* ALibRec, TFail AFail,
                                                      TText ASuccess, const std::vector<TEnterpriseMember>& AMembers)
{
    Share(AOwner, TWireAddress::StyleLibUnShare, ALibRec, JoinMemberEmails(AMembers), AFail, ASuccess,
          MessageTexts[msgEnterpriseLibUnShareSucceedHint]);
}
