#pragma once
// Asks the service whether a newer version of the program exists and offers it: the update
// dialog downloads the file after the user's choice; on the check at start-up an update
// that may be fetched quietly is downloaded in the background and announced by a notice.
// A downloaded file is checked against its published MD5 digest (one that does not match
// is deleted) and then only shown to the user: the program never starts it.
#include "Tavren/Tavren.JsonMembers.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

class TUpdateForm;
class TFrame_MinorVersionUpdate;

// One newer version.
struct TVersionEntity {
    QString Version;
    QDateTime UpdateTime;   // UTC
    QString UpdateRecord;   // the release notes
};

// The last answer of the update check.
struct TUpdateEntity {
    QString Version;
    QString Message;
    QString DownloadURL;
    bool IsAutoUpdate = false;
    QString DownloadWebURL;
    int Stars = 1;   // 1..5
    QString MD5;
    QList<TVersionEntity> VersionList;

    // From the reply: "message" and the fields under "value".
    void ParseWebSource(const TWireJson& AReply);
    void Clear();
    // The release notes of every newer version; AWithGap puts an empty line before notes.
    QString ReleaseNotes(bool AWithGap) const;
    // The file name the download is kept under: the address's last segment made safe,
    // "update.bin" when nothing is left of it; with APrefix in front.
    QString FileName(const QString& APrefix = QString()) const;
};

// True when AVersion is a newer version than ARunning, the dotted parts compared as numbers.
bool IsNewerVersion(const QString& AVersion, const QString& ARunning);
// The MD5 digest of a file, hexadecimal lower case; empty when it cannot be read.
QString FileMD5(const QString& AFileName);

class TUpdateManager : public QObject {
    Q_OBJECT
public:
    explicit TUpdateManager(QObject* AParent = nullptr);
    ~TUpdateManager() override;

    // Runs the start-up check after ADelayMs (only while Enable).
    void CheckUpdateForDelay(int ADelayMs);
    // ALaunchCheck: the check at start-up (silent on failure, honours the option and the
    // skipped version, may fetch quietly); else the user's command.
    void CheckUpdate(bool ALaunchCheck);
    void CheckUpdateRequest(QObject* AOwner, std::function<void(const TUpdateEntity&)> AOnSuccess,
                            std::function<void(const QString&)> AOnFail);

    const TUpdateEntity& Entity() const { return FEntity; }
    TFrame_MinorVersionUpdate* Notice() const;
    TUpdateForm* Dialog() const;

    bool Enable = true;
    // A checked download the user wants to see (the window shows it in its folder).
    std::function<void(const QString& AFileName)> OnInstallNotify;
    // The window the dialog and the notice belong to.
    std::function<QWidget*()> MainForm;
    // How many instances of the program run; the quiet download waits for the only one.
    std::function<int()> InstanceCount;

private:
    void ShowMajorUpdate();
    void DoDownloadMinorVersionUpdateFile();
    void ShowMinorUpdate();
    void DoImmediateUpdate();

    TUpdateEntity FEntity;
    QString FMinorFile;
    bool FMinorRunning = false;
    QPointer<TFrame_MinorVersionUpdate> FNotice;
    QPointer<TUpdateForm> FDialog;
};
