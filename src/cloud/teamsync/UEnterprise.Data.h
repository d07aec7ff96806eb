#pragma once
// Team projects as the team project list and the local store show them, with a change
// event, the list service's project record and the revision record.
#include "Tavren/UWireTypes.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <vector>

// A notify handler and the object it belongs to (compared to find it again).
struct TDispatcherHandler {
    const void* Object = nullptr;
    int Id = 0;   // the handler's identity within its object
    std::function<void(QObject* ASender)> Proc;
};

// Named events with handlers; names are compared without regard to case.
class TDispatcher : public QObject {
    Q_OBJECT
public:
    // Calls the handlers of the name, the last registered first.
    void Trigger(const QString& AEventType);
    // Adds the handler unless the same (object, id) is registered under the name already.
    void AddEvent(const QString& AEventType, const TDispatcherHandler& AEvent);
    // Removes the first registration of (object, id) under the name.
    void RemoveEvent(const QString& AEventType, const TDispatcherHandler& AEvent);

private:
    std::map<QString, std::vector<TDispatcherHandler>> FEventList;   // keys lower-cased
};

// A team project as the team project list service describes it.
struct TEnterpriseProjectInfo {
    QString FKey;
    QString FLocalPath;
    QString FShareURL;
    qint32 FOwner = 0;
    QDateTime FUpdateTime;
    QString FServerID;
    QString FTitle;
    QString FQRCodeURL;
    bool FIsPublished = false;
    TWirePlatform FPlatform = TWirePlatform::WtMobile;
    QString FPassword;
    bool FIsMine = false;
    qint32 FTeamID = 0;
};

class TProjectInfo : public TDispatcher {
    Q_OBJECT
public:
    QString FID;
    QString FTitle;
    QDateTime FLastUpdatTime;
    TWirePlatform FPlatform = TWirePlatform::WtMobile;
    QString FQRCodeURL;
    QString FVersion;
    QString FPageVersion;
    QString FLocalPath;
    qint32 FTeamID = 0;

    // A project from one object of the service (every key read, missing ones empty).
    static std::unique_ptr<TProjectInfo> ParseFromJSON(const nlohmann::ordered_json& AJson);
    // Every field copied, not the handlers.
    std::unique_ptr<TProjectInfo> Clone() const;

    // These setters trigger "Change" when the value changes.
    QString Key() const { return FCode; }
    void SetKey(const QString& AValue);
    bool IsMine() const { return FIsMine; }
    void SetIsMine(bool AValue);
    bool IsPublished() const { return FIsPublished; }
    void SetIsPublished(bool AValue);
    QString Password() const { return FSharePassword; }
    void SetPassword(const QString& AValue);
    QString ShareURL() const { return FURL; }
    void SetShareURL(const QString& AValue);

private:
    template <class T>
    void Change(T& AField, const T& AValue);

    QString FCode;
    bool FIsPublished = false;
    QString FURL;
    QString FSharePassword;
    bool FIsMine = false;
};

struct TProjectHistoryVersionInfo {
    qint32 Version = 0;
    QString Owner;
    QDateTime SyncTime;
    QString Comments;
    QString DownloadURL;
    QString PreviewURL;
};

// Fills a revision record from one revision object; Version is not read.
void ReadHistoryVersionInfo(const nlohmann::ordered_json& AJson, TProjectHistoryVersionInfo& AInfo);
