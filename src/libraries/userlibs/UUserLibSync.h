#pragma once
// The client of the library service: it lists the user's cloud libraries, publishes a
// local library, synchronises a published one component by component, downloads,
// removes, unpublishes and shares libraries. Each operation keeps what it works on in its
// own closure, records its outcome in the library store and answers its callback exactly
// once, on the main thread: code 0 for success, the service's code, or 1 when the request
// or a local step failed (never silence, so that no caller waits for ever).
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class TWireUserLibGroup;

struct TUserLibShareUserInfo {
    QString UserID;
    QString UserEmail;
};

struct TUserLibSyncCallBackInfo {
    QString LibGuid;
    int Code = 0;
    QString ServerMessage;
    std::vector<TUserLibShareUserInfo> ShareUserList;
};

using TUserLibSyncCallBack = std::function<void(const TUserLibSyncCallBackInfo& AInfo)>;

class TWireUserLibSync : public QObject {
    Q_OBJECT
public:
    explicit TWireUserLibSync(QObject* AParent = nullptr);

    // The group the engine works on (not owned); set by the library manager after each load.
    TWireUserLibGroup* UserLibGroup() const { return FGroup; }
    void SetUserLibGroup(TWireUserLibGroup* AGroup) { FGroup = AGroup; }

    // AOwner's destruction cancels the request (and its callback).
    void GetAllCloudUserLibInfo(QObject* AOwner, TUserLibSyncCallBack ACallBack);
    // The public libraries: merged into the group (those the service no longer lists go);
    // a listed library gets its folder only once it is subscribed.
    void GetAllPublicLibInfo(QObject* AOwner, TUserLibSyncCallBack ACallBack);
    // Fetches a public library's thumbnail from AURL into the group's public thumbnail
    // folder, through the lists' picture queue (a few download at a time); one queued
    // already is not asked for again.
    void FetchPublicThumb(const QString& ACloudID, const QString& AURL);
    void CheckSyncInfo(const QString& ALibGuid, TUserLibSyncCallBack ACallBack);
    void SyncUserLib(const QString& ALibGuid, TUserLibSyncCallBack ACallBack);
    void PublishUserLib(const QString& ALibGuid, TUserLibSyncCallBack ACallBack);
    void DownloadUserLib(const QString& ALibGuid, const QString& ACloudID, TUserLibSyncCallBack ACallBack);
    // Subscribes the public library and downloads it. A download that fails takes the
    // subscription back, here and in the cloud: the library stays as it was.
    void DownloadPublicLib(const QString& ALibGuid, const QString& ACloudID, TUserLibSyncCallBack ACallBack);
    // Deletes the library from the cloud (the owner) or leaves its sharing (anyone else),
    // then the local copy.
    void RemoveUserLib(const QString& ALibGuid, const QString& ACloudID, TUserLibSyncCallBack ACallBack);
    // Deletes the cloud copy and keeps the local library, as never published.
    void RemovePublishUserLib(const QString& ALibGuid, const QString& ACloudID, TUserLibSyncCallBack ACallBack);
    // Cancels the subscription of a public library and removes the local copy.
    void RemovePublicLib(const QString& ALibGuid, const QString& ACloudID, TUserLibSyncCallBack ACallBack);
    void GetShareUserList(const QString& ALibGuid, const QString& ACloudID, TUserLibSyncCallBack ACallBack);
    void ShareUser(const QString& ALibGuid, const QString& ACloudID, const QString& AEmail, TUserLibSyncCallBack ACallBack);
    void DeleteShareUser(const QString& ALibGuid, const QString& ACloudID, const QString& AUserID,
                         TUserLibSyncCallBack ACallBack);
    // User IDs joined by ",".
    void SharetoUsers(QObject* AOwner, const QString& ACloudID, const QString& AUserIDs, TUserLibSyncCallBack ACallBack);

    // After a change the side panels show: rebuilt now, or when the manager dialog closes.
    std::function<void(const QString& ALibGuid)> OnRebuild;

private:
    void UploadPatch(const QString& ALibGuid, TUserLibSyncCallBack ACallBack);
    void Rebuild(const QString& ALibGuid = QString());
    TWireUserLibGroup* FGroup = nullptr;
};
