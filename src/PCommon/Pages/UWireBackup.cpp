/*
 * Makes, lists and restores backup archives of projects. A timer tick or a forced request leads to
 * DoCreateBackupEntry, which takes the archive from a callback, adds a property entry, checks the
 * format, writes the file and puts it at the front of a trimmed list. For listing, LoadBackups
 * scans the backup folder on a worker thread and FinishScan takes the result over in a queued
 * call. Restoring reads a backup, makes a team archive personal, writes the target and reloads the
 * project. The interface hooks and the clock are process-wide and share one mutex.
 */
#include "PCommon/Pages/UWireBackup.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QPainter>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <mutex>
#include <new>
#include <pugixml.hpp>
#include <thread>

#include "PCommon/Consts/UWirefoldOptions.h"
#include "PCommon/Language/UMessageID.h"
#include "PCommon/Pages/UWireDocument.h"
#include "PCommon/Pages/UWireDocumentReader.h"
#include "PCommon/Pages/UWireProjectFile.h"
#include "PCommon/Pages/UWireZipArchive.h"
#include "Tavren/Service/UWireLoggers.h"
#include "Tavren/Tavren.AppFolders.h"
#include "Tavren/Tavren.HandledException.h"
#include "Tavren/Tavren.HttpUtils.h"
#include "Tavren/Tavren.Logger.h"
#include "Tavren/Tavren.MappedFile.h"
#include "Tavren/Tavren.ZipRaw.h"
#include "Tavren/USysUtils.h"
#include "Tavren/UQueuedCall.h"

namespace backupdetail {

// Guards the two hooks below. Now() can run on the scan thread while another thread sets a hook,
// so readers copy the function under the lock and call it after the lock is released. A hook that
// itself reached Now() or ShowMessage would otherwise lock this non-recursive mutex twice.
std::mutex HookMutex;
TBackupManager::TUserInterface UserInterface;
std::function<QDateTime()> Clock;

// LoadProject casts the nodes it visits to pages without a check and relies on this filter for
// that.
const TNodeDataTypes BackupPageTypes{TNodeDataType::ndtPageData};

QString TimeText(const QDateTime& ATime)
{
    // A time other than midnight gets a trailing space: 09:30:00 does, 00:00:00 does not.
    // ReadEntry therefore trims the value before parsing it with this same format.
    QString text = ATime.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    if (ATime.time() != QTime(0, 0))
        text += QLatin1Char(' ');
    return text;
}

QString ModeName(TBackupMode AMode)
{
    // These names are stored in the backup's property entry and matched again by ModeOf, so
    // changing a spelling makes existing backups read as bmNormal.
    switch (AMode) {
    case TBackupMode::bmProjectCovert: return QStringLiteral("bmProjectCovert");
    case TBackupMode::bmAdjustment: return QStringLiteral("bmAdjustment");
    case TBackupMode::bmSynchronize: return QStringLiteral("bmSynchronize");
    default: return QStringLiteral("bmNormal");
    }
}

TBackupMode ModeOf(const QString& AName)
{
    // Reverses ModeName by trying the four modes, which keeps the spellings in one place; a new
    // mode has to be added to this list as well. An empty or unknown name, as from a missing
    // property line, gives bmNormal.
    for (TBackupMode m : {TBackupMode::bmNormal, TBackupMode::bmProjectCovert, TBackupMode::bmAdjustment, TBackupMode::bmSynchronize})
        if (ModeName(m) == AName)
            return m;
    return TBackupMode::bmNormal;
}

QString TypeName(TWireProjectType AType)
{
    return AType == TWireProjectType::ptTeamProject ? QStringLiteral("ptTeamProject") : QStringLiteral("ptPersonalProject");
}

// A part of a file name that cannot leave the folder or break the name's own layout.
QString SafeNamePart(const QString& AText)
{
    QString safe;
    // Braces count as forbidden because BackupFileName wraps the ID in them and ReadEntry looks
    // for the closing one to find where the ID ends.
    for (const QChar c : AText)
        safe += (c.unicode() < 0x20 || QStringLiteral("\\/:*?\"<>|{}").contains(c)) ? QLatin1Char('_') : c;
    // One pass can leave a new pair behind: "..." becomes "_.." and then "__.". Each replacement
    // uses up a dot, so the loop ends.
    while (safe.contains(QLatin1String("..")))
        safe.replace(QLatin1String(".."), QLatin1String("_."));
    return safe.trimmed();
}

void ShowMessage(TProjectManager* AManager, const QString& AText)
{
    std::function<void(const QString&)> show;
    {
        // The hook is copied out so that a message box left open does not hold the mutex, which
        // would block Now() on the scan thread.
        std::lock_guard lock(HookMutex);
        show = UserInterface.ShowMessage;
    }
    // An installed hook replaces the manager's own prompt. With no hook and no manager or prompt
    // the text is dropped silently.
    if (show)
        show(AText);
    else if (AManager && AManager->PromptAlert())
        AManager->PromptAlert()->Alert(AText);
}

QString Fill(QString AText, const QStringList& AValues)
{
    // Values go into the "%s" places from left to right: "%s: %s" with "a" and "b" gives "a: b".
    // Surplus values are ignored and a place without a value stays in the text.
    for (const QString& v : AValues) {
        const qsizetype at = AText.indexOf(QLatin1String("%s"));
        if (at < 0)
            break;
        AText.replace(at, 2, v);
    }
    return AText;
}

// The index root of an archive without its team data, under a new project ID.
void StripTeamData(pugi::xml_node ARoot)
{
    WriteXmlAttrStr(ARoot, "ID", NewGuidStr());
    ARoot.remove_child("enterprise");
}

// A team archive becomes a personal one with a new project ID; others stay as they are.
// AIsTeam tells that the archive was written from a team project whatever it says: the
// backup of a team project is written as a personal one already and still needs its own ID.
// The index made a personal project's when it is a team project's (or AIsTeam says so):
// true when it changed.
bool MakeIndexPersonal(pugi::xml_node ARoot, bool AIsTeam)
{
    // Any one of three signs is enough: the caller's word, an enterprise node or the stored
    // project type. A missing node is no problem for the lookup, as pugixml hands back empty
    // handles whose value is an empty string.
    const bool team = AIsTeam || ARoot.child("enterprise")
                      || QString::fromUtf8(ARoot.child("params").child("projectParam").attribute("projectType").value())
                             == QLatin1String("ptTeamProject");
    if (!team)
        return false;
    StripTeamData(ARoot);
    WriteXmlAttrStr(ARoot.child("params").child("projectParam"), "projectType", QStringLiteral("ptPersonalProject"));
    return true;
}

QByteArray TeamProjectExportPersonalProject(const QByteArray& AArchive, bool AIsTeam = false)
{
    TZipArchive zip(AArchive, true);
    pugi::xml_document index;
    LoadProjectXml(index, zip.Read(IndexEntryName));
    if (!MakeIndexPersonal(index.document_element(), AIsTeam)) {
        // Nothing was changed, so the archive is closed and the caller gets its own bytes back,
        // with the project ID kept.
        zip.Commit();
        return AArchive;
    }
    zip.Write(IndexEntryName, SaveProjectXml(index));
    return zip.Commit();
}

// The path comes from the backup's own text: a relative path, one climbing out of its
// folder or one outside the user's folders is not written without asking the user, and
// an unanswered question writes nothing.
QString SafeRestoreTarget(const QString& APath)
{
    // A path that passes the test is used without a question. The others, including the empty path
    // that NewEntry records for team projects, go to the user.
    if (TBackupManager::IsSafeRestoreTarget(APath))
        return APath;
    std::function<QString(const QString&)> ask;
    {
        std::lock_guard lock(HookMutex);
        ask = UserInterface.SelectRestoreTarget;
    }
    // Just the file name, with forbidden characters replaced, is offered as a suggestion. The
    // answer is not tested again, because it is the user's own choice. Without a hook the target
    // stays empty and the restore ends in the exception below.
    const QString target = ask ? ask(SafeNamePart(QFileInfo(APath).fileName())) : QString();
    if (target.isEmpty())
        throw ETavrenError(MessageTexts[msgBackupRestoreTargetInvalid]);
    return target;
}

std::shared_ptr<TBackupEntry> ReadEntry(TBackupManager* AManager, const QString& APath, TBackupLoadMode AMode)
{
    auto entry = std::make_shared<TBackupEntry>(AManager, APath);
    // The simple mode never opens the file. It takes the ID, title and date from a name laid out
    // by BackupFileName, "{ID}-Title-yyyyMMddhhmmss", and leaves the project path, mode and type
    // at their defaults.
    if (AMode == TBackupLoadMode::BlSimple) {
        QString base = QFileInfo(APath).completeBaseName();
        // A null result means that the name does not follow the layout; Scan leaves such a file
        // out without logging it.
        if (!base.startsWith(QLatin1Char('{')) || !base.contains(QLatin1String("}-")))
            return nullptr;
        base.remove(QLatin1Char('{'));
        const qsizetype close = base.indexOf(QLatin1String("}-"));
        entry->FProjectID = base.left(close);
        const QString rest = base.mid(close + 2);
        // The last dash is the one before the time stamp, since a title may hold dashes itself:
        // "My-App-20240102093000" gives the title "My-App".
        const qsizetype dash = rest.lastIndexOf(QLatin1Char('-'));
        entry->FProjectName = dash < 0 ? rest : rest.left(dash);
        // Only the eight date digits are read, so backups from one day share the time 00:00. Scan
        // depends on its reversed name order to keep those in sequence.
        const QDate date = QDate::fromString(rest.mid(dash + 1, 8), QStringLiteral("yyyyMMdd"));
        entry->FBackupTime = date.isValid() ? QDateTime(date, QTime(0, 0)) : TBackupManager::Now();
        return entry;
    }
    const TZipArchive zip(ReadProjectFile(APath, MaxProjectFileSize), false);
    // Both entries are required. An ordinary project file that was copied into the folder has an
    // index but may lack the property entry, and then counts as damaged.
    if (!zip.Contains(IndexEntryName) || !zip.Contains(BackupPropertyEntryName))
        throw ETavrenError(MessageTexts[msgBackupFileHasBeenDamaged]);
    QHash<QString, QString> values;
    for (const QString& line : QString::fromUtf8(zip.Read(BackupPropertyEntryName)).split(QStringLiteral("\r\n"))) {
        // The split is at the first '=', so a value such as a path may contain more of them. Lines
        // without a key are skipped, and a missing key later reads as an empty string.
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq > 0)
            values.insert(line.left(eq), line.mid(eq + 1));
    }
    entry->FProjectName = values.value(QStringLiteral("ProjectName"));
    entry->FProjectID = values.value(QStringLiteral("ProjectID"));
    entry->FBackupMode = ModeOf(values.value(QStringLiteral("BackupMode")));
    const QDateTime time = QDateTime::fromString(values.value(QStringLiteral("BackupTime")).trimmed(),
                                                 QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    // An unreadable time becomes the current one, which sorts the backup in front of the older
    // ones.
    entry->FBackupTime = time.isValid() ? time : TBackupManager::Now();
    entry->FProjectPath = values.value(QStringLiteral("ProjectPath"));
    entry->FProjectType = values.value(QStringLiteral("ProjectType")) == QLatin1String("ptTeamProject")
                              ? TWireProjectType::ptTeamProject
                              : TWireProjectType::ptPersonalProject;
    return entry;
}

// Newest first, then each project's backups gathered behind its newest one.
void SortEntries(TBackupEntryList& AList)
{
    // The sort has to be stable: entries read in simple mode on the same day have equal times, and
    // the order Scan delivered them in is then the only record of which is newer.
    std::stable_sort(AList.begin(), AList.end(),
                     [](const auto& A, const auto& B) { return A->FBackupTime > B->FBackupTime; });
    // Later entries of the same project are moved up behind the first. From A3, B2, A1 the entry
    // A1 moves to index 1, giving A3, A1, B2, and the scan goes on at B2. FinishScan needs these
    // unbroken runs to form its groups.
    for (qsizetype i = 0; i < AList.size(); ++i) {
        qsizetype insert = i + 1;
        for (qsizetype j = i + 1; j < AList.size(); ++j)
            if (AList[j]->FProjectID == AList[i]->FProjectID) {
                AList.move(j, insert);
                ++insert;
            }
        // Set to the last entry of the finished run; the loop's own increment then steps to the
        // next project.
        i = insert - 1;
    }
}

} // namespace backupdetail

using namespace backupdetail;

QByteArray TeamArchiveAsPersonalProject(const QByteArray& AArchive)
{
    return TeamProjectExportPersonalProject(AArchive);
}

void TeamFileAsPersonalProject(const QString& AFileName)
{
    // The mapping has to outlive the merge at the end, which copies the other entries straight out
    // of it.
    const TMappedFile file(AFileName);
    pugi::xml_document index;
    LoadProjectXml(index, TZipArchive(file.Bytes(), false).Read(IndexEntryName));
    if (!MakeIndexPersonal(index.document_element(), false))
        return;
    // Every other entry is copied as stored, from the mapped file into a new one that is
    // renamed over it once whole.
    MergeZipRawToFile(file.Bytes(), MakeZipArchive({ { IndexEntryName, SaveProjectXml(index) } }), {}, AFileName);
}

void RemoveEnterpriseInfoFromZip(QByteArray& AArchive)
{
    TZipArchive zip(AArchive, true);
    pugi::xml_document index;
    LoadProjectXml(index, zip.Read(IndexEntryName));
    // Unlike MakeIndexPersonal this does not test for team data first: the archive gets a new ID
    // on each call, and its projectType attribute stays as it was.
    StripTeamData(index.document_element());
    zip.Write(IndexEntryName, SaveProjectXml(index));
    AArchive = zip.Commit();
}

// ---- entries ------------------------------------------------------------------------------

TBackupEntry::TBackupEntry(TBackupManager* AManager, const QString& ABackupFilename)
    : FProjectBackup(AManager), FBackupTime(TBackupManager::Now()), FBackupFilename(ABackupFilename)
{
}

std::unique_ptr<TBackupEntry> TBackupEntry::Clone() const
{
    // The names and thumbnails loaded by LoadProject are not carried over; a copy that needs them
    // has to load them again.
    auto copy = std::make_unique<TBackupEntry>(FProjectBackup, FBackupFilename);
    copy->FProjectID = FProjectID;
    copy->FProjectName = FProjectName;
    copy->FBackupTime = FBackupTime;
    copy->FProjectPath = FProjectPath;
    copy->FBackupMode = FBackupMode;
    // Stores the type worked out from the path, not the raw field, so the copy keeps it even if
    // its path is changed later.
    copy->FProjectType = GetProjectType();
    return copy;
}

TWireProjectType TBackupEntry::GetProjectType() const
{
    // A project recorded as personal still counts as a team project when its path lies in the
    // enterprise folder under the user data. The slash added to the folder keeps a neighbour such
    // as "enterprise2" from matching.
    if (FProjectType == TWireProjectType::ptPersonalProject && !FProjectPath.isEmpty()) {
        const QString teamFolder = QDir::cleanPath(GetUserDataFolder() + QStringLiteral("/enterprise"));
        if (QDir::cleanPath(FProjectPath).startsWith(teamFolder + QLatin1Char('/')))
            return TWireProjectType::ptTeamProject;
    }
    return FProjectType;
}

bool TBackupEntry::Validate() const { return QFileInfo::exists(FBackupFilename); }

void TBackupEntry::Clear()
{
    FThumbList.clear();
    FNameList.clear();
}

bool TBackupEntry::LoadProject()
{
    // Names and thumbnails are appended in pairs, so one index serves both lists. They are cleared
    // first, and again on failure, so that a caller never sees half of a load.
    Clear();
    if (!Validate())
        return false;
    try {
        TWireDocument document;
        document.SetDocumentType(TDocumentType::dtBackup);
        document.Open(FBackupFilename);
        const TWirePlatform platform = document.ProjectParam()->Params.WirePlatform;
        const bool framed = platform == TWirePlatform::WtWeb || platform == TWirePlatform::WtBlank;
        document.TraverseAllNodes(
            [&](TWireAbstractNode* ANode) {
                QStringList titles;
                // Builds the page's path by walking up to the main module, which is left out: page
                // "Login" below "User" becomes "User/Login".
                for (TWireAbstractNode* n = ANode; n && n != document.MainModule(); n = n->ParentNode())
                    titles.prepend(n->Title());
                FNameList.append(titles.join(QLatin1Char('/')));
                QImage thumb;
                const QString path = static_cast<TWireAbstractPage*>(ANode)->GetThumbPath();
                if (document.GetDataStore()->IsExist(path))
                    thumb.loadFromData(document.GetDataStore()->LoadResource(path));
                // Outside web and blank projects an existing thumbnail is used as it is. The
                // others, and pages without a thumbnail, get a white 160 by 160 picture with a
                // border, so the lists stay equally long.
                if (!framed && !thumb.isNull()) {
                    FThumbList.append(thumb);
                    return;
                }
                QImage framedThumb(160, 160, QImage::Format_ARGB32);
                framedThumb.fill(Qt::white);
                QPainter painter(&framedThumb);
                // Drawn unscaled from the top left corner, so a part beyond 160 pixels is cut off.
                if (!thumb.isNull())
                    painter.drawImage(0, 0, thumb);
                painter.setPen(QPen(QColor::fromRgba(0xFFE0E0E0), 2));
                // The pen is 2 wide and centred on the line. A rectangle from 1 to 159 therefore
                // fills pixels 0 to 2 and 158 to 160, exactly along the picture's edge.
                painter.drawRect(QRectF(1, 1, 158, 158));
                painter.end();
                FThumbList.append(framedThumb);
            },
            BackupPageTypes, false);
        return true;
    } catch (...) {
        Clear();
        return false;
    }
}

// ---- manager ------------------------------------------------------------------------------

void TBackupManager::SetUserInterface(TUserInterface AInterface)
{
    std::lock_guard lock(HookMutex);
    UserInterface = std::move(AInterface);
}

void TBackupManager::SetClock(std::function<QDateTime()> AClock)
{
    std::lock_guard lock(HookMutex);
    Clock = std::move(AClock);
}

QDateTime TBackupManager::Now()
{
    std::function<QDateTime()> clock;
    {
        // Copied under the lock and called outside it, because Scan reaches this from its worker
        // thread. With no clock set the system time is used.
        std::lock_guard lock(HookMutex);
        clock = Clock;
    }
    return clock ? clock() : QDateTime::currentDateTime();
}

void TBackupManager::RegisterFactory()
{
    TBackupFactory::RegisterCreator([](TProjectManager* AManager) -> std::unique_ptr<IProjectBackupManager> {
        return std::make_unique<TBackupManager>(AManager);
    });
}

TBackupManager::TBackupManager(TProjectManager* AManager)
    : FAlive(std::make_shared<std::atomic<bool>>(true)), FManager(AManager)
{
    // Without a manager the object serves the list of all projects' backups: it has no timer and
    // no callbacks, and FinishScan fills the grouped list.
    if (!FManager)
        return;
    FBackupTimer = new QTimer(this);
    connect(FBackupTimer, &QTimer::timeout, this, [this] { DoBackupTimer(); });
    SetBackupInterval(GetAppOption()->GetProject()->AutoBackupInternal);
    FBackupCallback = [this](QByteArray& AStream) { WriteDefaultBackup(AStream); };
    // Runs after the property entry was added and rewrites just the index. The archive becomes
    // personal under a new ID, while its properties still name the original ID and the team type.
    FBackupSuccessCallback = [this](QByteArray& AStream) {
        if (FManager->GetIsTeamProject())
            AStream = TeamProjectExportPersonalProject(AStream, true);
    };
}

TBackupManager::~TBackupManager()
{
    // Tells a scan that is still running, or a result already queued, not to touch this object.
    // The flag is shared and outlives the manager.
    FAlive->store(false);
    if (FIsProjectLoading)
        TLogger::GetInstance()->Warn(QStringLiteral("loading backup thread is runnging."));
}

void TBackupManager::SetBackupInterval(int AMinutes)
{
    // Accepts 5 to 60 minutes and falls back to 10 for anything else: 5 gives 300000 ms, while 3
    // or 90 gives 600000 ms.
    if (FBackupTimer)
        FBackupTimer->setInterval(AMinutes >= 5 && AMinutes <= 60 ? AMinutes * 60000 : 600000);
}

int TBackupManager::GetBackupInterval() const { return FBackupTimer ? FBackupTimer->interval() : 0; }

void TBackupManager::SetBackupEnable(bool AValue)
{
    if (!FBackupTimer)
        return;
    // Starting also restarts a running timer, so after a backup the full interval counts anew. A
    // request to enable is turned into a stop when the manager has backups switched off.
    if (AValue && FManager->IsUseBackup())
        FBackupTimer->start();
    else
        FBackupTimer->stop();
}

bool TBackupManager::GetBackupEnable() const { return FBackupTimer && FBackupTimer->isActive(); }

void TBackupManager::DoBackupTimer()
{
    if (!FManager || FManager->WorkerStatus() != TWorkerStatus::psNormal)
        return;
    // The timer rests while the backup is made and is put back as it was afterwards. A timer that
    // was off before stays off.
    const bool enabled = GetBackupEnable();
    SetBackupEnable(false);
    DoCreateBackupEntry(false, TBackupMode::bmNormal);
    SetBackupEnable(enabled);
}

std::optional<QString> TBackupManager::ForceBackup(TBackupMode AMode)
{
    // A conversion backup keeps the old file's own bytes; its failure stops the open.
    if (AMode == TBackupMode::bmProjectCovert && FManager && !FManager->FileName().isEmpty())
        return ForceBackupFile(FManager->FileName())->FBackupFilename;
    // Here a failed backup comes back as null and so as no value, whereas the conversion branch
    // above lets the exception through.
    if (const auto entry = ForceBackupEntry(AMode))
        return entry->FBackupFilename;
    return std::nullopt;
}

std::shared_ptr<TBackupEntry> TBackupManager::ForceBackupEntry(TBackupMode AMode)
{
    const bool enabled = GetBackupEnable();
    SetBackupEnable(false);
    auto entry = DoCreateBackupEntry(true, AMode);
    SetBackupEnable(enabled);
    return entry;
}

std::shared_ptr<TBackupEntry> TBackupManager::ForceBackupFile(const QString& AFileName)
{
    // DoBackupStream reports failure by throwing, so the timer has to be put back on both paths
    // before the exception goes on to the caller.
    const bool enabled = GetBackupEnable();
    SetBackupEnable(false);
    try {
        QByteArray bytes = ReadProjectFile(AFileName, MaxProjectFileSize);
        auto entry = DoBackupStream(bytes, TBackupMode::bmProjectCovert);
        SetBackupEnable(enabled);
        return entry;
    } catch (...) {
        SetBackupEnable(enabled);
        throw;
    }
}

QString TBackupManager::BackupFileName(const QString& AID, const QString& ATitle, const QDateTime& ATime)
{
    const QString head = QLatin1Char('{') + SafeNamePart(AID) + QStringLiteral("}-");
    const QString tail = QLatin1Char('-') + ATime.toString(QStringLiteral("yyyyMMddhhmmss")) + BackupExtension;
    // The title is the part that gives way, as the ID and time stamp are needed to find and date
    // the backup. Length is counted in UTF-8 bytes: a title of 100 Chinese characters takes 300
    // bytes and is cut although it has fewer than 255 characters.
    QString title = SafeNamePart(ATitle);
    // File names are at most 255 bytes.
    while (!title.isEmpty() && (head + title + tail).toUtf8().size() > 255)
        title.chop(1);
    return head + title + tail;
}

QString TBackupManager::BackupModeName(TBackupMode AMode) { return ModeName(AMode); }

QByteArray TBackupManager::PropertyText(const TBackupEntry& AEntry)
{
    // One key=value pair per line, joined by CRLF, which is what ReadEntry splits on. The keys
    // have to match the ones it looks up.
    const QStringList lines = {QStringLiteral("ProjectName=") + AEntry.FProjectName,
                               QStringLiteral("ProjectID=") + AEntry.FProjectID,
                               QStringLiteral("BackupMode=") + ModeName(AEntry.FBackupMode),
                               QStringLiteral("BackupTime=") + TimeText(AEntry.FBackupTime),
                               QStringLiteral("ProjectPath=") + AEntry.FProjectPath,
                               QStringLiteral("ProjectType=") + TypeName(AEntry.FProjectType)};
    return lines.join(QStringLiteral("\r\n")).toUtf8();
}

bool TBackupManager::IsSafeRestoreTarget(const QString& APath)
{
    // Refuses ".." anywhere, even inside a name such as "a..b.wf", which keeps the rule simple at
    // the price of some harmless names.
    if (APath.isEmpty() || !QDir::isAbsolutePath(APath) || APath.contains(QLatin1String("..")))
        return false;
    if (!APath.endsWith(QLatin1String(".wf")) && !APath.endsWith(QLatin1String(".wft")))
        return false;
    const QString clean = QDir::cleanPath(APath);
    const QString home = QDir::cleanPath(QDir::homePath());
    // The path must already be in its cleaned form, so a doubled slash fails. With the home folder
    // /home/u, the path /home/u/p.wf passes and /home/u2/p.wf does not, thanks to the slash added
    // to the prefix.
    return clean == APath && clean.startsWith(home + QLatin1Char('/'));
}

std::shared_ptr<TBackupEntry> TBackupManager::NewEntry(const QString& APath, TBackupMode AMode) const
{
    auto entry = std::make_shared<TBackupEntry>(const_cast<TBackupManager*>(this), APath);
    entry->FProjectID = FManager->GetID();
    entry->FProjectName = FManager->GetName();
    // A team project records no path, so restoring its backup later has to ask the user for a
    // target.
    entry->FProjectPath = FManager->GetIsTeamProject() ? QString() : FManager->FileName();
    entry->FProjectType = FManager->GetIsTeamProject() ? TWireProjectType::ptTeamProject : TWireProjectType::ptPersonalProject;
    entry->FBackupMode = AMode;
    return entry;
}

void TBackupManager::AddPropertyEntry(QByteArray& AStream, const TBackupEntry& AEntry) const
{
    TZipArchive zip(AStream, true);
    // The stream can already hold this entry: a restored project file is written from the backup's
    // bytes, property entry included, and may be backed up again.
    zip.Remove(BackupPropertyEntryName);
    zip.Write(BackupPropertyEntryName, PropertyText(AEntry));
    AStream = zip.Commit();
}

void TBackupManager::AddToList(const std::shared_ptr<TBackupEntry>& AEntry)
{
    FBackupList.prepend(AEntry);
    // Entries whose file is gone are dropped before counting, so they do not push existing backups
    // over the limit.
    FBackupList.removeIf([](const auto& AItem) { return !AItem->Validate(); });
    while (FBackupList.size() > MaxBackupsPerProject) {
        // Trimming deletes the file on disk too, from the old end of the list. RestoreProject
        // reads its backup into memory before it makes a new one for this reason.
        QFile::remove(FBackupList.last()->FBackupFilename);
        FBackupList.removeLast();
    }
}

// The project as a personal archive: the last saved archive with only what changed since
// written into it, so unchanged pages, thumbnails and pictures are copied as they are.
void TBackupManager::WriteDefaultBackup(QByteArray& AStream)
{
    TWireDocument* document = FManager->GetDocument();
    const TWireProjectType type = document->ProjectParam()->ProjectType;
    // With no saved archive in memory there is nothing to build on, and the document is written in
    // full.
    const bool complete = !FManager->MemoryStream() || FManager->MemoryStream()->isEmpty();
    AStream = complete ? QByteArray() : *FManager->MemoryStream();
    // The type is switched just for the time of the write, since the writer takes it from the live
    // document. Both ways out put it back; otherwise the open team project would go on as a
    // personal one.
    document->ProjectParam()->ProjectType = TWireProjectType::ptPersonalProject;
    try {
        document->Write(&AStream, complete, false);
    } catch (...) {
        document->ProjectParam()->ProjectType = type;
        throw;
    }
    document->ProjectParam()->ProjectType = type;
}

std::shared_ptr<TBackupEntry> TBackupManager::DoCreateBackupEntry(bool AForced, TBackupMode AMode)
{
    Q_ASSERT(FBackupCallback);
    if (!FManager)
        return nullptr;
    const QString token = FManager->GetDocument() ? FManager->GetDocument()->MainModule()->RandomCode() : QString();
    // The main module's code serves as a change mark: an unforced backup is skipped when it equals
    // the one of the last successful backup, or when the manager is busy. Forced backups ignore
    // both conditions.
    if (!AForced && (FManager->WorkerStatus() != TWorkerStatus::psNormal || token == FLastBackupMainModuleRandomCode))
        return nullptr;
    const QString path = GetBackupFolder() + QLatin1Char('/') + BackupFileName(FManager->GetID(), FManager->GetName(), Now());
    if (!AForced)
        FManager->SetWorkerStatus(TWorkerStatus::psBackuping);
    try {
        // The name is exact to the second, so two backups of a project within one second share a
        // path and the later replaces the earlier.
        if (QFileInfo::exists(path) && !QFile::remove(path))
            throw ETavrenError(QStringLiteral("Can not replace the backup file ") + path);
        QDir().mkpath(GetBackupFolder());
        QByteArray archive;
        FBackupCallback(archive);
        auto entry = NewEntry(path, AMode);
        // Has to come before the success callback, which then changes the archive further, and
        // before the format check, so that the check sees the final bytes.
        AddPropertyEntry(archive, *entry);
        if (FBackupSuccessCallback)
            FBackupSuccessCallback(archive);
        // Checked before it is written: a damaged backup never reaches the folder.
        if (!TProjectManager::ValidateFileFormat(archive))
            throw Exception(QStringLiteral("Check the backup file is abnormal. Filename: ") + path);
        WriteProjectFileAtomically(path, archive);
        AddToList(entry);
        // Remembered after the file is written and listed; a failed attempt leaves the old mark,
        // and the next timer tick tries again.
        FLastBackupMainModuleRandomCode = token;
        TLogger::GetInstance()->Info(QStringLiteral("project name: ") + FManager->GetName()
                                     + QStringLiteral(" backup success. BackupMode=") + ModeName(AMode));
        if (!AForced)
            FManager->SetWorkerStatus(TWorkerStatus::psNormal);
        return entry;
    } catch (...) {
        // The status is freed before a message is shown, so the manager does not count as busy
        // while the user reads it.
        if (!AForced)
            FManager->SetWorkerStatus(TWorkerStatus::psNormal);
        QString text;
        QString message;
        try {
            // Rethrows the exception being handled to sort it by type in one place. Only cases
            // that set a text, lack of memory or of disk space, are shown to the user; the rest
            // are just logged.
            throw;
        } catch (const std::bad_alloc&) {
            text = MessageTexts[msgBackupErrorByOutOfMemory];
            message = QStringLiteral("out of memory");
        } catch (const Exception& e) {
            message = e.Message();
            if (errno == ENOSPC || message.contains(QLatin1String("No space left")))
                text = MessageTexts[msgBackupErrorByNotEnoughDiskSpace];
        } catch (const std::exception& e) {
            message = QString::fromLocal8Bit(e.what());
        } catch (...) {
            message = QStringLiteral("UnKnown Error.");
        }
        QFile::remove(path);
        TWireLogger::Submit(QStringLiteral("TBackupManager.DoCreateBackupEntry"), (text.trimmed() + QLatin1Char(' ') + message));
        TLogger::GetInstance()->Error(QStringLiteral("project backup error. info: ") + message);
        if (!text.isEmpty())
            ShowMessage(FManager, text);
        return nullptr;
    }
}

std::shared_ptr<TBackupEntry> TBackupManager::DoBackupStream(QByteArray& AStream, TBackupMode AMode)
{
    // Unlike DoCreateBackupEntry this lets failures reach the caller and does not run the success
    // callback, so a team project's bytes keep their team index. RestoreProject makes such an
    // archive personal later.
    const QString path = GetBackupFolder() + QLatin1Char('/') + BackupFileName(FManager->GetID(), FManager->GetName(), Now());
    if (QFileInfo::exists(path) && !QFile::remove(path))
        throw ETavrenError(QStringLiteral("Can not replace the backup file ") + path);
    QDir().mkpath(GetBackupFolder());
    auto entry = NewEntry(path, AMode);
    AddPropertyEntry(AStream, *entry);
    if (!TProjectManager::ValidateFileFormat(AStream))
        throw Exception(QStringLiteral("Check the backup file is abnormal. Filename: ") + path);
    try {
        WriteProjectFileAtomically(path, AStream);
    } catch (const Exception& e) {
        // Wrapped again to add the path, which the caller's message would otherwise lack.
        throw Exception(e.Message() + QLatin1Char(' ') + path);
    }
    AddToList(entry);
    return entry;
}

// ---- folder scan --------------------------------------------------------------------------

TBackupEntryList TBackupManager::Scan(const QString& AProjectID, bool AWithManager, TBackupLoadMode AMode)
{
    TBackupEntryList list;
    try {
        QDir folder(GetBackupFolder());
        QStringList names = folder.entryList(QDir::Files, QDir::Name);
        // Names are walked in reverse, so for one project and title the later time stamp comes
        // first. That settles the order of entries whose times are equal.
        for (auto it = names.crbegin(); it != names.crend(); ++it) {
            if (!it->endsWith(BackupExtension, Qt::CaseInsensitive))
                continue;
            // A cheap test on the file name spares opening other projects' archives. The ID can
            // also turn up in a title, so the exact comparison below still decides.
            if (AWithManager && !it->contains(SafeNamePart(AProjectID)))
                continue;
            std::shared_ptr<TBackupEntry> entry;
            try {
                entry = ReadEntry(nullptr, folder.filePath(*it), AMode);
            } catch (const Exception&) {
                // A backup that does not read is not offered; the others are.
                LogHandledException(QStringLiteral("TBackupManager.Scan"));
                continue;
            }
            if (entry && (!AWithManager || entry->FProjectID == AProjectID))
                list.append(entry);
        }
        SortEntries(list);
    } catch (...) {
        // A failure outside a single file gives an empty list instead of an exception leaving the
        // worker thread.
        list.clear();
    }
    return list;
}

void TBackupManager::LoadBackups()
{
    FIsProjectLoading = true;
    // What the scan needs is copied here, so the worker does not read fields of a manager that may
    // be changed or destroyed meanwhile.
    const QString id = FManager ? FManager->GetID() : QString();
    const bool withManager = FManager != nullptr;
    const TBackupLoadMode mode = FLoadMode;
    if (!QFileInfo::exists(GetBackupFolder())) {
        FinishScan({});
        return;
    }
    // The scan fills lists of its own; the main thread takes them over, unless the
    // manager went away meanwhile.
    const std::shared_ptr<std::atomic<bool>> alive = FAlive;
    TBackupManager* self = this;
    // A tracked thread: the application's quit joins it instead of leaving it running.
    TNetworkServiceGroup::Instance().RunTracked([alive, self, id, withManager, mode] {
        TBackupEntryList list = Scan(id, withManager, mode);
        // Tested here to save a pointless call, and once more in the queued call, because the
        // manager can be destroyed between the two. The call is queued on the application object,
        // which does not depend on the manager's life.
        if (!alive->load() || !QCoreApplication::instance())
            return;
        QueueCall(
            QCoreApplication::instance(),
            [alive, self, list = std::move(list)]() mutable {
                if (alive->load())
                    self->FinishScan(std::move(list));
            });
    });
}

void TBackupManager::FinishScan(TBackupEntryList AList)
{
    // Scan creates its entries without an owner, as it knows no manager; they get one here.
    for (const auto& entry : AList)
        entry->FProjectBackup = this;
    // A backup written while the folder was read stays listed, newest first, though the
    // scan came too early to see it.
    for (auto it = FBackupList.crbegin(); it != FBackupList.crend(); ++it) {
        const QString name = (*it)->FBackupFilename;
        const bool seen = std::any_of(AList.cbegin(), AList.cend(),
                                      [&name](const auto& AEntry) { return AEntry->FBackupFilename == name; });
        if (!seen && (*it)->Validate())
            AList.prepend(*it);
    }
    FBackupList = std::move(AList);
    FAllBackupList.clear();
    if (!FManager)
        for (const auto& entry : FBackupList) {
            // A new group starts whenever the ID differs from the previous one, which works
            // because SortEntries has gathered each project's entries.
            if (FAllBackupList.isEmpty() || FAllBackupList.last().first()->FProjectID != entry->FProjectID)
                FAllBackupList.append(TBackupEntryList());
            FAllBackupList.last().append(entry);
        }
    FIsProjectLoading = false;
    // Called last, when the lists are complete and the loading flag is cleared, so the receiver
    // can read them at once.
    if (FLoadCompleteCallback)
        FLoadCompleteCallback();
}

// ---- restore ------------------------------------------------------------------------------

void TBackupManager::RestoreProject(const QString& ABackup)
{
    // A listed entry is preferred. Otherwise the file is read, and if that fails a bare entry with
    // just the path is passed on, so that the overload below reports the missing or damaged file
    // to the user.
    for (const std::shared_ptr<TBackupEntry>& entry : FBackupList)
        if (entry->FBackupFilename == ABackup) {
            RestoreProject(entry);
            return;
        }
    std::shared_ptr<TBackupEntry> entry;
    try {
        entry = ReadEntry(this, ABackup, TBackupLoadMode::BlNormal);
    } catch (const Exception&) {
        entry = std::make_shared<TBackupEntry>(this, ABackup);
    }
    RestoreProject(entry);
}

void TBackupManager::RestoreProject(const std::shared_ptr<TBackupEntry>& AEntryRef)
{
    // The reload at the end replaces this backup manager with the project's new one:
    // from there on only these locals are used.
    const std::shared_ptr<TBackupEntry> AEntry = AEntryRef;
    TProjectManager* const manager = FManager;
    if (!AEntry || !manager)
        return;
    // A project with changes to save is not overwritten; the user is told and has to deal with
    // them first.
    if (FManager->CanSaveAs()) {
        ShowMessage(FManager, MessageTexts[msgBackupRestoreProjectBeforeSave]);
        return;
    }
    try {
        if (!AEntry->Validate())
            throw EFileNotFoundError(AEntry->FBackupFilename);
        // Read and checked before the backup below is made: adding that one can push the oldest
        // backup out of the list and delete its file, which may be the very one being restored.
        QByteArray bytes = ReadProjectFile(AEntry->FBackupFilename, MaxProjectFileSize);
        if (!TProjectManager::ValidateFileFormat(bytes))
            throw ETavrenError(MessageTexts[msgBackupFileHasBeenDamaged]);
        // Keeps the present state before it is replaced. A null result is ordinary here, as
        // nothing is written when the project has not changed since the last backup.
        DoCreateBackupEntry(false, TBackupMode::bmNormal);
        if (FManager->WorkerStatus() != TWorkerStatus::psNormal)
            return;
        const bool enabled = GetBackupEnable();
        SetBackupEnable(false);
        FManager->SetWorkerStatus(TWorkerStatus::psRestore);
        try {
            // A personal project is written over the open file. A team backup goes to the path in
            // its properties, which must pass SafeRestoreTarget.
            QString target = FManager->FileName();
            if (AEntry->GetProjectType() == TWireProjectType::ptTeamProject) {
                bytes = TeamProjectExportPersonalProject(bytes);
                target = SafeRestoreTarget(AEntry->FProjectPath);
            }
            WriteProjectFileAtomically(target, bytes);
        } catch (...) {
            // This failing path turns the timer on again. After a successful write the reload
            // replaces the manager, and its timer with it.
            FManager->SetWorkerStatus(TWorkerStatus::psNormal);
            SetBackupEnable(enabled);
            throw;
        }
        FManager->SetWorkerStatus(TWorkerStatus::psNormal);
        manager->ReloadProjectThrowException(false);
    } catch (const EFileNotFoundError& e) {
        TWireLogger::Submit(QStringLiteral("TWireProjectTree.RestoreProject"), e.Message());
        ShowMessage(manager, Fill(MessageTexts[msgBackupRestoreFailureByFileNotFound], {AEntry->FProjectName, e.Message()}));
    } catch (const ETavrenError& e) {
        TWireLogger::Submit(QStringLiteral("TWireProjectTree.RestoreProject"), e.Message());
        ShowMessage(manager, e.Message());
    } catch (...) {
        TWireLogger::Submit(QStringLiteral("TWireProjectTree.RestoreProject"), QStringLiteral("UnKnown Error."));
        ShowMessage(manager, MessageTexts[msgBackupRestoreFailure]);
    }
}

void TBackupManager::RestoreProjectByGlobal(const std::shared_ptr<TBackupEntry>& AEntry,
                                            const std::function<void(const QString&)>& APathProc, bool ATargetChosen)
{
    try {
        if (!AEntry || !AEntry->Validate())
            throw Exception(QStringLiteral("file not found."));
        // A target the user has already picked skips the question, provided it is absolute. A path
        // that comes from the backup's text goes through SafeRestoreTarget.
        const QString target = ATargetChosen && QDir::isAbsolutePath(AEntry->FProjectPath)
                                   ? AEntry->FProjectPath
                                   : SafeRestoreTarget(AEntry->FProjectPath);
        // The conversion looks at the index and not at the recorded type, so a personal archive
        // passes through unchanged.
        QByteArray bytes = TeamProjectExportPersonalProject(ReadProjectFile(AEntry->FBackupFilename, MaxProjectFileSize));
        QDir().mkpath(QFileInfo(target).absolutePath());
        WriteProjectFileAtomically(target, bytes);
        if (AEntry->GetProjectType() == TWireProjectType::ptTeamProject) {
            std::function<bool(const QString&)> ask;
            {
                std::lock_guard lock(HookMutex);
                ask = UserInterface.AskYesNo;
            }
            // After a team export the new file is handed on only if the user agrees; without a
            // hook the answer counts as no. A personal project is handed on directly.
            if (ask && ask(MessageTexts[msgBackupExportCompleteAlert]) && APathProc)
                APathProc(target);
        } else if (APathProc) {
            APathProc(target);
        }
    } catch (const ETavrenError& e) {
        TWireLogger::Submit(QStringLiteral("RestoreProjectByGlobal"), e.Message());
        ShowMessage(FManager, e.Message());
    } catch (...) {
        TWireLogger::Submit(QStringLiteral("RestoreProjectByGlobal"), QStringLiteral("UnKnown Error."));
        ShowMessage(FManager, MessageTexts[msgBackupRestoreFailure]);
    }
}

qint64 TBackupManager::GetBackupDiskSize()
{
    const QString folder = GetBackupFolder();
    if (!QFileInfo::exists(folder))
        return 0;
    try {
        qint64 size = 0;
        QDir dir(folder);
        // This does more than measure: files without the backup extension, hidden ones included,
        // are deleted from the folder and not counted. A failed deletion ends the call with 0.
        for (const QFileInfo& info : dir.entryInfoList(QDir::Files | QDir::Hidden)) {
            if (!info.fileName().endsWith(BackupExtension, Qt::CaseInsensitive)) {
                if (!QFile::remove(info.filePath()))
                    throw Exception(QStringLiteral("Can not remove ") + info.filePath());
                continue;
            }
            size += info.size();
        }
        for (const QFileInfo& sub : dir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden)) {
            // Files in subfolders are deleted at any depth, even those with the backup extension,
            // and add nothing to the size. The emptied folders stay.
            QDirIterator it(sub.filePath(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
            while (it.hasNext())
                QFile::remove(it.next());
        }
        return size;
    } catch (...) {
        LogHandledException(QStringLiteral("TBackupManager.GetBackupDiskSize"));
        return 0;
    }
}

#include "moc_UWireBackup.cpp"
