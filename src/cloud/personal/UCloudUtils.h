#pragma once
// The calls of the personal cloud service. Each builds one request, starts it and returns;
// its answer comes later on the main thread, exactly once: success or failure (a
// transfer may report progress before). A request whose owner is freed never answers.
// Every value in an address is percent-encoded.
#include "Tavren/Service/UServiceClient.h"
#include "cloud/personal/UCloudData.h"

#include <QByteArray>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

class TMappedFile;

using TCloudReplyProc = std::function<void(const TWireJson& AReply)>;
using TCloudFailProc = std::function<void(const QString& AMessage)>;
using TCloudErrorProc = std::function<void(const QString& AMessage, int ACode)>;
using TCloudProgressProc = std::function<void(int APercent)>;

// A download kept in a file of the temporary folder, its bytes mapped instead of read
// into memory; the file goes with the last holder.
class TDownloadedFile {
public:
    // Raises ETavrenError when the file cannot be mapped (the file goes all the same).
    explicit TDownloadedFile(const QString& AFileName);
    ~TDownloadedFile();
    TDownloadedFile(const TDownloadedFile&) = delete;
    TDownloadedFile& operator=(const TDownloadedFile&) = delete;
    // Valid while this lives: a copy of it must not outlive it.
    const QByteArray& Bytes() const;

private:
    QString FFileName;
    std::unique_ptr<TMappedFile> FMap;
};
using TDownloadedFileRef = std::shared_ptr<const TDownloadedFile>;

// The service's refusal of a push whose comparison saw an older revision than its newest.
inline constexpr int KCloudCodeNewerRevision = 3;

class TCloudRequest {
public:
    // The local clock that pre-sync sends; tests drive their own.
    static void SetClock(std::function<QDateTime()> AClock);
    static QDateTime Now();
    // A local time as the service reads it: the wall clock with "Z", unconverted.
    static QString ClockText(const QDateTime& ATime);

    // Raises ETavrenError (before sending anything) when the file at AInfo.Path is missing.
    static void RequestSyncInfo(const TCloudProjectInfo& AInfo, const QString& AProjectID, TCloudReplyProc AOnSuccess,
                                TCloudFailProc AOnFail, QObject* AOwner);
    // ABaseVersion: the newest cloud revision the comparison saw (none when below 0); the
    // service then refuses the push when a newer one came meanwhile, and AOnNewerRevision
    // (when given) answers that refusal in place of AOnFail.
    static void PushPatch(QObject* AOwner, const QString& ATitle, const QString& APatchFile, const QString& AProjectID,
                          const QString& ADiff, const QString& AMessage, TCloudReplyProc AOnSuccess,
                          TCloudFailProc AOnFail, TCloudProgressProc AOnProgress, qint64 ABaseVersion = -1,
                          std::function<void()> AOnNewerRevision = {});
    static void PullPatch(QObject* AOwner, const TCloudProjectInfo& AInfo, const QString& AProjectID,
                          const QString& ADiff, TCloudReplyProc AOnSuccess, TCloudFailProc AOnFail);
    // Downloads as DownloadToFile does; AFileName is handed back unchanged.
    static void DownloadPatch(QObject* AOwner, const QString& AFileName, const QString& AURL,
                              std::function<void(const QString& AFileName, const TDownloadedFileRef& APatch)> AOnSuccess,
                              TCloudFailProc AOnFail, TCloudProgressProc AOnProgress);
    static void PublishProject(QObject* AOwner, const TCloudProjectInfo& AInfo, TCloudReplyProc AOnSuccess,
                               TCloudFailProc AOnFail, bool AShowIndicator);
    static void UnPublishProject(QObject* AOwner, const TCloudProjectInfo& AInfo, TCloudReplyProc AOnSuccess,
                                 TCloudFailProc AOnFail);
    static void UploadImage(QObject* AOwner, const QString& AFileName, TCloudReplyProc AOnSuccess, TCloudFailProc AOnFail);
    static void SetSharePassword(QObject* AOwner, const QString& ACloudID, const QString& APassword,
                                 std::function<void()> AOnSuccess, TCloudFailProc AOnFail);
    static void SetShareConfig(QObject* AOwner, const QString& ACloudID, const QString& AConfig,
                               TCloudReplyProc AOnSuccess, TCloudFailProc AOnFail);
    static void RequestCloudProjectList(QObject* AOwner,
                                        std::function<void(const std::vector<TCloudProjectInfo>& AList)> AOnSuccess,
                                        TCloudErrorProc AOnError);
    static void RemoveProject(QObject* AOwner, const QString& ACloudID, TCloudReplyProc AOnSuccess, TCloudFailProc AOnFail);
    static void RequestDownloadURL(QObject* AOwner, const QString& ACloudID, TCloudReplyProc AOnSuccess,
                                   TCloudFailProc AOnFail);
    // Only http and https.
    static void DownloadFile(QObject* AOwner, const QString& AURL, std::function<void(const QByteArray& AData)> AOnSuccess,
                             TCloudFailProc AOnFail, TCloudProgressProc AOnProgress);
    // Downloads into a hidden ".part" file beside ASaveName, never whole into memory and
    // within the download bound; AProblem (on the main thread, when given) reads the
    // complete part file and says why it may not replace ASaveName. Only a part file
    // without a problem takes the name, in one rename; a refused or failed download leaves
    // nothing beside ASaveName. AOnRefused gets the problem. Only http and https.
    static void DownloadFileTo(QObject* AOwner, const QString& AURL, const QString& ASaveName,
                               std::function<QString(const QString& APartFile)> AProblem, std::function<void()> AOnSuccess,
                               TCloudFailProc AOnRefused, TCloudFailProc AOnFail, TCloudProgressProc AOnProgress);
    // Downloads into a file of the temporary folder as DownloadFileTo does, and hands it
    // over mapped: a download of hundreds of megabytes is never held in memory.
    static void DownloadToFile(QObject* AOwner, const QString& AURL, std::function<void(const TDownloadedFileRef&)> AOnSuccess,
                               TCloudFailProc AOnFail, TCloudProgressProc AOnProgress);
    static void CheckProjectExists(QObject* AOwner, const QString& ATitle, const QString& AProjectID,
                                   TCloudReplyProc AOnSuccess, TCloudFailProc AOnFail);
    static void NotifyReview(QObject* AOwner, const QString& AProjectID, const QString& AContent, const QString& AEmails,
                             TCloudReplyProc AOnSuccess, TCloudFailProc AOnFail);
};

// Whether an address from a reply may be opened or downloaded: http or https only.
bool IsWebAddress(const QString& AURL);

// The revision list and revision downloads of one revision dialog, and the share-link
// reset. Each download keeps its own callbacks, so two at once do not mix.
class TCloudProjectNet : public QObject {
public:
    explicit TCloudProjectNet(QObject* AOwner = nullptr);

    using TRevisionsProc = std::function<void(const std::vector<TCloudRevisionInfo>& AList, const TNetCallBackInfo& AInfo)>;
    // Answers once: with the list, oldest first (code 0), or an empty list and the failure
    // (the service's code, or 1 when the request failed in transport).
    void GetProjectInfoList(QObject* AFreeComponent, const QString& AProjectName, const QString& ACloudID,
                            TRevisionsProc ACallBack);
    const std::vector<TCloudRevisionInfo>& Revisions() const { return FRevisions; }

    // Saves the revision at AURL to ASaveName atomically; answers code 0 with
    // msgCloudProjectIsDownloaded, or code 1 with msgCloudProjectDownloadFailedHint.
    void DownloadProject(QObject* AFreeComponent, const QString& AProjectID, const QString& AURL,
                         const QString& ASaveName, std::function<void(const TNetCallBackInfo& AInfo)> ACallBack,
                         TCloudProgressProc AProgress);

    void ResetProjectURL(QObject* AOwner, const QString& ACloudID,
                         std::function<void(const TCloudProjectResetURLCallBackInfo& AInfo)> ACallBack);

private:
    std::vector<TCloudRevisionInfo> FRevisions;
};

// Writes bytes to a file atomically (a crash leaves the old file whole); false on failure.
bool SaveFileAtomically(const QString& AFileName, const QByteArray& AData, QString* AError = nullptr);
