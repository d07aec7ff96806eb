/*
 * Asks the update service for a newer version and takes the user from the answer to a downloaded
 * file. A check fills FEntity from the reply, then either ends, starts a quiet download with a
 * notice, or opens the update dialog. Both ways can end in OnInstallNotify with the path of the
 * file. Replies, downloads and the dialog's own event loop interleave, so FMinorRunning and
 * FDialog keep a second offer from starting, and values needed later are copied out of FEntity.
 */
#include "online/UUpdateManager.h"

#include <QCryptographicHash>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkInterface>
#include <QSysInfo>
#include <QTimeZone>
#include <QUrl>

#include "Libs/KvComs/UAlert.h"
#include "PCommon/Consts/UWirefoldOptions.h"
#include "PCommon/Language/UMessageID.h"
#include "PCommon/Pages/UWireDocumentReader.h"
#include "Tavren/Service/UServiceClient.h"
#include "Tavren/Service/UURLHelper.h"
#include "Tavren/Tavren.Logger.h"
#include "Tavren/Tavren.AppFolders.h"
#include "Tavren/Tavren.SystemUtils.h"
#include "online/FormUpdate.h"
#include "online/UWireAbstractTemplate.h"

namespace {

// Takes the first interface in the system's order that is not loopback and has a hardware address;
// empty when there is none.
QString MacAddress()
{
    for (const QNetworkInterface& i : QNetworkInterface::allInterfaces())
        if (!(i.flags() & QNetworkInterface::IsLoopBack) && !i.hardwareAddress().isEmpty())
            return i.hardwareAddress();
    return QString();
}

QString Architecture()
{
    // Two answers only: x86_64 and arm64 both give x64, and anything else, such as i386, gives
    // x86.
    const QString arch = QSysInfo::currentCpuArchitecture();
    return arch == QLatin1String("x86_64") || arch == QLatin1String("arm64") ? QStringLiteral("x64") : QStringLiteral("x86");
}

} // namespace

// ---- the reply ------------------------------------------------------------------------------

void TUpdateEntity::ParseWebSource(const TWireJson& AReply)
{
    // Cleared first so that a reply without a value object keeps nothing of the previous one; its
    // empty Version then counts as not newer.
    Clear();
    Message = JsonMemberString(AReply, "message");
    const TWireJson* value = FindJsonMember(AReply, "value");
    if (!value || !value->is_object())
        return;
    Version = JsonMemberString(*value, "version");
    DownloadURL = JsonMemberString(*value, "downloadURL");
    IsAutoUpdate = JsonMemberBool(*value, "canAutoUpdate");
    DownloadWebURL = JsonMemberString(*value, "pageURL");
    // Clamped in 64 bits before the cast, so a huge number cannot wrap: 0 becomes 1 and 9 becomes
    // 5.
    Stars = int(std::clamp<qint64>(JsonMemberInt(*value, "stars"), 1, 5));
    MD5 = JsonMemberString(*value, "MD5");
    if (const TWireJson* list = FindJsonMember(*value, "newerVersions"); list && list->is_array())
        for (const TWireJson& item : *list) {
            if (!item.is_object())
                continue;
            TVersionEntity v;
            v.Version = JsonMemberString(item, "version");
            v.UpdateTime = QDateTime::fromString(JsonMemberString(item, "addTime"), Qt::ISODate);
            // A time without an offset is parsed as local, but is taken as UTC with its figures
            // unchanged. So 10:00 stays 10:00 UTC, while 10:00+02:00 is converted to 08:00 UTC
            // below.
            if (v.UpdateTime.isValid() && v.UpdateTime.timeSpec() == Qt::LocalTime)
                v.UpdateTime.setTimeZone(QTimeZone::utc());
            v.UpdateTime = v.UpdateTime.toUTC();
            v.UpdateRecord = JsonMemberString(item, "updateLog").trimmed();
            VersionList.append(v);
        }
}

void TUpdateEntity::Clear()
{
    *this = TUpdateEntity();
}

QString TUpdateEntity::ReleaseNotes(bool AWithGap) const
{
    QString out;
    for (const TVersionEntity& v : VersionList) {
        out += QStringLiteral("Wirefold ") + v.Version + u' ' + MessageTexts[msgUpdateFormUpdate] + u'\n';
        out += MessageTexts[msgUpdateFormDate] + QStringLiteral("：") + v.UpdateTime.toString(QStringLiteral("MM/dd/yyyy")) + u'\n';
        if (AWithGap)
            out += u'\n';
        out += v.UpdateRecord + QStringLiteral("\n\n\n");
    }
    return out;
}

QString TUpdateEntity::FileName(const QString& APrefix) const
{
    // Percent codes are decoded before the name is made safe, so that step sees the real
    // characters. An address path ending in a slash has no last segment, and with the prefix en_
    // the file becomes en_update.bin.
    const QString segment = QUrl(DownloadURL).fileName(QUrl::FullyDecoded);
    const QString safe = SafeFileComponent(segment);
    return APrefix + (segment.isEmpty() || safe == QLatin1String("_") ? QStringLiteral("update.bin") : safe);
}

bool IsNewerVersion(const QString& AVersion, const QString& ARunning)
{
    // A blank version is never newer, and neither is an equal one.
    return !AVersion.trimmed().isEmpty() && CompareVersion(AVersion, ARunning) > 0;
}

QString FileMD5(const QString& AFileName)
{
    QFile file(AFileName);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    QCryptographicHash hash(QCryptographicHash::Md5);
    if (!hash.addData(&file))
        return QString();
    return QString::fromLatin1(hash.result().toHex());
}

// ---- the manager ----------------------------------------------------------------------------

TUpdateManager::TUpdateManager(QObject* AParent) : QObject(AParent) {}

TFrame_MinorVersionUpdate* TUpdateManager::Notice() const { return FNotice.data(); }

TUpdateForm* TUpdateManager::Dialog() const { return FDialog.data(); }

TUpdateManager::~TUpdateManager()
{
    // The notice is a child of the main window, not of this object, and its callback captures
    // this, so it must not outlive the manager.
    delete FNotice.data();
}

void TUpdateManager::CheckUpdateForDelay(int ADelayMs)
{
    if (Enable)
        CallByTimeOut(ADelayMs, [this] { CheckUpdate(true); }, this);
}

void TUpdateManager::CheckUpdateRequest(QObject* AOwner, std::function<void(const TUpdateEntity&)> AOnSuccess,
                                        std::function<void(const QString&)> AOnFail)
{
    const THeaderParams params { MakeHeaderParam(QStringLiteral("name"), QStringLiteral("Wirefold")),
                                 MakeHeaderParam(QStringLiteral("version"), ClientVersion()),
                                 MakeHeaderParam(QStringLiteral("platform"), QStringLiteral("linux")),
                                 MakeHeaderParam(QStringLiteral("mac"), MacAddress()),
                                 MakeHeaderParam(QStringLiteral("architecture"), Architecture()) };
    // AOwner may be another object that outlives the manager; the weak pointer then drops a late
    // answer.
    const QPointer<TUpdateManager> self(this);
    TServiceClient::Send(AOwner, TServiceRequest(TWireAddress::UpdateCheck).Params(params).Busy(false),
                         ServiceAnswer(
                             [self, AOnSuccess](const TWireJson& AReply) {
                                 if (!self)
                                     return;
                                 self->FEntity.ParseWebSource(AReply);
                                 if (AOnSuccess)
                                     AOnSuccess(self->FEntity);
                             },
                             [AOnFail](const QString& AMessage, int ACode) {
                                 // A code above 0 passes the service's message on; 0 or less is
                                 // reported as a network error.
                                 if (AOnFail)
                                     AOnFail(ACode > 0 ? AMessage : MessageTexts[msgConnectionNetworkError]);
                             }));
}

void TUpdateManager::CheckUpdate(bool ALaunchCheck)
{
    if (!Enable || (ALaunchCheck && !GetAppOption()->GetUpdate()->IsCheckUpdate))
        return;
    CheckUpdateRequest(
        this,
        [this, ALaunchCheck](const TUpdateEntity& AEntity) {
            // Only a version newer than the running one, compared part by part as numbers.
            if (!IsNewerVersion(AEntity.Version, ClientVersion())) {
                // Asked by the user, the check answers even when there is nothing to offer.
                if (!ALaunchCheck)
                    TAlert::Ok(MessageTexts[msgUpdateVersionIsCurrent].arg(ClientVersion()));
                return;
            }
            // A version the user chose to skip is passed over at start-up only; the command still
            // offers it.
            if (ALaunchCheck && AEntity.Version == GetAppOption()->GetUpdate()->NoneAlertVersion)
                return;
            if (ALaunchCheck && AEntity.IsAutoUpdate) {
                DoDownloadMinorVersionUpdateFile();
                return;
            }
            TLogger::GetInstance()->Info(QStringLiteral("TUpdateManager: ") + QStringLiteral("start major version update."));
            // A notice left from an earlier quiet download goes, so that it does not stand beside
            // the dialog.
            delete FNotice.data();
            ShowMajorUpdate();
        },
        [ALaunchCheck](const QString& AMessage) {
            if (!ALaunchCheck)
                TAlert::Ok(AMessage);
        });
}

void TUpdateManager::ShowMajorUpdate()
{
    // The dialog's exec runs a nested event loop, in which another check can answer; that answer
    // must not open a second dialog.
    if (FDialog)
        return;
    TUpdateData* options = GetAppOption()->GetUpdate();
    // A copy, as a reply arriving during the dialogs below can overwrite FEntity.
    const TUpdateEntity entity = FEntity;
    // A file downloaded earlier is offered again only if it is for this same version and still
    // exists. Yes keeps the record; No forgets it, so the next check opens the dialog.
    if (options->MajorAlreadyDownloadVersion == entity.Version && QFileInfo(options->MajorAlreadyDownloadPath).isFile()) {
        TAlert::YesNo(MessageTexts[msgUpdateInstallNowByStartup].arg(entity.Version));
        if (AlertModalResult == mrYes) {
            if (OnInstallNotify)
                OnInstallNotify(options->MajorAlreadyDownloadPath);
        } else {
            options->MajorAlreadyDownloadVersion.clear();
            options->MajorAlreadyDownloadPath.clear();
            GetAppOption()->Save();
        }
        return;
    }
    auto* dialog = new TUpdateForm(MainForm ? MainForm() : nullptr, entity);
    FDialog = dialog;
    const int result = dialog->exec();
    // Read before the delete, which also resets FDialog and so allows the next dialog.
    const QString saved = dialog->SavePath();
    delete dialog;
    if (result == mrOk && !saved.isEmpty()) {
        TAlert::YesNo(MessageTexts[msgUpdateInstallNowByDownloadCompleted]);
        if (AlertModalResult == mrYes) {
            if (OnInstallNotify)
                OnInstallNotify(saved);
        } else {
            // Remembered in the options, so that a later check asks about installing this file
            // instead of downloading it again.
            options->MajorAlreadyDownloadVersion = entity.Version;
            options->MajorAlreadyDownloadPath = saved;
            GetAppOption()->Save();
        }
    }
    FEntity.Clear();
}

void TUpdateManager::DoDownloadMinorVersionUpdateFile()
{
    // An unset InstanceCount does not hold the download back.
    if ((InstanceCount && InstanceCount() > 1) || FDialog || FMinorRunning)
        return;
    QDir().mkpath(GetUpdateFolder());
    const QString target = QDir(GetUpdateFolder()).filePath(FEntity.FileName(QStringLiteral("en_")));
    // The digest must be non-empty: FileMD5 answers an empty string for a missing file, and two
    // empty strings would count as a match. A matching file from an earlier run is used without a
    // download.
    if (!FEntity.MD5.isEmpty() && FileMD5(target).compare(FEntity.MD5, Qt::CaseInsensitive) == 0) {
        FMinorFile = target;
        ShowMinorUpdate();
        return;
    }
    if (!IsFetchableAddress(FEntity.DownloadURL) || FEntity.MD5.isEmpty())
        return;
    TLogger::GetInstance()->Info(QStringLiteral("TUpdateManager: ") + QStringLiteral("start minor version update."));
    QString url = PrepareQueryURL(FEntity.DownloadURL);
    AppendQueryPair(url, QStringLiteral("clientversion"), ClientVersion(), false);
    FMinorRunning = true;
    // Copied because a new check can replace FEntity while the download runs.
    const QString md5 = FEntity.MD5;
    auto* download = new TFileDownload(this);
    download->Download(
        url, target,
        [this, md5](const QString& AFileName) {
            // Reset on success and on failure alike; left set, it would block further quiet
            // downloads by this manager.
            FMinorRunning = false;
            // A file that does not match its digest is no update of ours: it goes.
            if (FileMD5(AFileName).compare(md5, Qt::CaseInsensitive) != 0) {
                TLogger::GetInstance()->Error(QStringLiteral("TUpdateManager: ") + QStringLiteral("minor update file digest mismatch."));
                QFile::remove(AFileName);
                return;
            }
            FMinorFile = AFileName;
            ShowMinorUpdate();
        },
        [this](const QString& AMessage) {
            FMinorRunning = false;
            TLogger::GetInstance()->Error(QStringLiteral("TUpdateManager: ") + QStringLiteral("download minor update version file error. ") + AMessage);
        });
}

void TUpdateManager::ShowMinorUpdate()
{
    QWidget* form = MainForm ? MainForm() : nullptr;
    // Without a window nothing is shown; the file stays, and a later quiet check can find it by
    // its digest.
    if (FDialog || !form)
        return;
    delete FNotice.data();
    FNotice = new TFrame_MinorVersionUpdate(form);
    FNotice->SetUpdateEntity(FEntity);
    FNotice->FOnImmediateUpdate = [this] { DoImmediateUpdate(); };
    FNotice->AniShow();
}

void TUpdateManager::DoImmediateUpdate()
{
    // The file may have been removed while the notice stood open.
    if (!QFileInfo(FMinorFile).isFile())
        return;
    if (FNotice)
        FNotice->Close();
    if (OnInstallNotify)
        OnInstallNotify(FMinorFile);
}

#include "moc_UUpdateManager.cpp"
