#pragma once
// Copies of projects in the per-user backup folder: timed and forced backups of the open
// project, the list of its backups (or of every project's, for the backup dialogs), and
// restoring one. The folder is scanned on a thread of its own.
#include <QDateTime>
#include <QImage>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>

#include "PCommon/Pages/UWirePages.h"
#include "PCommon/Pages/UWirePagesTypes.h"

class QTimer;
class TBackupManager;

enum class TBackupLoadMode { BlNormal, BlSimple };

inline constexpr int MaxBackupsPerProject = 60;
inline const QString BackupExtension = QStringLiteral(".wfxbak");
inline const QString BackupPropertyEntryName = QStringLiteral("Wire.property");

// A team project archive turned into a personal one with a new project ID; any other
// archive comes back unchanged. Raises when the archive cannot be read.
QByteArray TeamArchiveAsPersonalProject(const QByteArray& AArchive);
// The same for the archive in a file, done without holding it in memory: the file is
// replaced in one rename by the personal project, or stays as it is. Raises when it
// cannot be read or written.
void TeamFileAsPersonalProject(const QString& AFileName);
// Strips the team data from a project archive in place: the index loses its "enterprise"
// element and gets a new project ID. Errors (no archive, no readable index) pass on.
void RemoveEnterpriseInfoFromZip(QByteArray& AArchive);

class TBackupEntry {
public:
    TBackupEntry(TBackupManager* AManager, const QString& ABackupFilename);
    std::unique_ptr<TBackupEntry> Clone() const;
    // The stored type; a personal entry kept in the team-project folder counts as a team one.
    TWireProjectType GetProjectType() const;
    bool Validate() const;
    // Fills the page paths and thumbnails from the backup; false (and both empty) on error.
    bool LoadProject();
    void Clear();

    TBackupManager* FProjectBackup = nullptr;
    QString FProjectID;
    QString FProjectName;
    QDateTime FBackupTime;
    QString FBackupFilename;
    QList<QImage> FThumbList;
    QString FProjectPath;
    TBackupMode FBackupMode = TBackupMode::bmNormal;
    QStringList FNameList;
    TWireProjectType FProjectType = TWireProjectType::ptPersonalProject;
};

using TBackupEntryList = QList<std::shared_ptr<TBackupEntry>>;

class TBackupManager : public QObject, public IProjectBackupManager {
    Q_OBJECT
public:
    // Writes the project's archive into the stream, or post-processes a written one.
    using TBackupCallback = std::function<void(QByteArray& AStream)>;
    // What the manager asks of the user: a restore target when the backup names none
    // that is safe (empty: cancelled), a Yes/No question (true: yes) and an OK box.
    struct TUserInterface {
        std::function<QString(const QString& AProposed)> SelectRestoreTarget;
        std::function<bool(const QString& AText)> AskYesNo;
        std::function<void(const QString& AText)> ShowMessage;
    };
    static void SetUserInterface(TUserInterface AInterface);
    // The clock of backup names and times (tests set a fixed one); none: the system's.
    static void SetClock(std::function<QDateTime()> AClock);
    static QDateTime Now();
    // Registers the manager as the project manager's backup maker.
    static void RegisterFactory();

    explicit TBackupManager(TProjectManager* AManager);
    ~TBackupManager() override;

    // IProjectBackupManager
    void StartTimer() override { SetBackupEnable(true); }
    void StopTimer() override { SetBackupEnable(false); }
    void LoadBackups() override;
    std::optional<QString> ForceBackup(TBackupMode AMode) override;
    void RestoreProject(const QString& ABackup) override;

    void SetBackupInterval(int AMinutes);
    int GetBackupInterval() const;
    void SetBackupEnable(bool AValue);
    bool GetBackupEnable() const;
    void SetBackupCallback(TBackupCallback AValue) { FBackupCallback = std::move(AValue); }
    void SetBackupAfterCallback(TBackupCallback AValue) { FBackupSuccessCallback = std::move(AValue); }
    void SetLoadCompleteCallback(std::function<void()> AValue) { FLoadCompleteCallback = std::move(AValue); }
    void SetLoadMode(TBackupLoadMode AValue) { FLoadMode = AValue; }

    // A forced backup of the open project in that mode; none when it failed.
    std::shared_ptr<TBackupEntry> ForceBackupEntry(TBackupMode AMode);
    // The unchanged bytes of a project file as a conversion backup; errors pass on.
    std::shared_ptr<TBackupEntry> ForceBackupFile(const QString& AFileName);
    // The timer's tick: a backup when something changed since the last one.
    void DoBackupTimer();
    void RestoreProject(const std::shared_ptr<TBackupEntry>& AEntry);
    // Writes a backup out as a project file and hands its path on. The path is the
    // backup's own unless the user chose it (ATargetChosen): a path read from the backup
    // that is not safe is asked for again.
    void RestoreProjectByGlobal(const std::shared_ptr<TBackupEntry>& AEntry,
                                const std::function<void(const QString&)>& APathProc, bool ATargetChosen = false);
    // Bytes used by backups; stray files in the folder are removed.
    static qint64 GetBackupDiskSize();

    // The backup file name: "{ID}-title-time.wfxbak", ID and title made safe for a name.
    static QString BackupFileName(const QString& AID, const QString& ATitle, const QDateTime& ATime);
    // The stored name of a backup mode ("bmNormal", ...), as the property entry and the
    // display texts of the modes know it.
    static QString BackupModeName(TBackupMode AMode);
    // The "Wire.property" text of an entry.
    static QByteArray PropertyText(const TBackupEntry& AEntry);
    // A target a restore may write: an absolute ".wf" or ".wft" path inside the user's
    // home folder, naming no folder above itself.
    static bool IsSafeRestoreTarget(const QString& APath);

    const TBackupEntryList& BackupList() const { return FBackupList; }
    const QList<TBackupEntryList>& AllBackupList() const { return FAllBackupList; }
    bool IsProjectLoading() const { return FIsProjectLoading; }
    TProjectManager* Manager() const { return FManager; }

private:
    struct TScanState;
    std::shared_ptr<TBackupEntry> DoCreateBackupEntry(bool AForced, TBackupMode AMode);
    std::shared_ptr<TBackupEntry> DoBackupStream(QByteArray& AStream, TBackupMode AMode);
    std::shared_ptr<TBackupEntry> NewEntry(const QString& APath, TBackupMode AMode) const;
    void AddPropertyEntry(QByteArray& AStream, const TBackupEntry& AEntry) const;
    void AddToList(const std::shared_ptr<TBackupEntry>& AEntry);
    void WriteDefaultBackup(QByteArray& AStream);
    static TBackupEntryList Scan(const QString& AProjectID, bool AWithManager, TBackupLoadMode AMode);
    void FinishScan(TBackupEntryList AList);

    std::shared_ptr<std::atomic<bool>> FAlive;
    TBackupCallback FBackupCallback;
    TBackupCallback FBackupSuccessCallback;
    std::function<void()> FLoadCompleteCallback;
    TProjectManager* FManager = nullptr;
    TBackupEntryList FBackupList;
    QList<TBackupEntryList> FAllBackupList;
    bool FIsProjectLoading = false;
    QTimer* FBackupTimer = nullptr;
    QString FLastBackupMainModuleRandomCode;
    TBackupLoadMode FLoadMode = TBackupLoadMode::BlNormal;
};
