#pragma once
// The records of the personal cloud: a cloud project as the service lists it, a revision,
// the answers of the revision and share-link calls, and the states of a sync.
#include "Tavren/UWireJson.h"
#include "Tavren/UWireTypes.h"

#include <QDateTime>
#include <QString>
#include <functional>
#include <memory>
#include <utility>

// What started a sync check.
enum class TSyncTrigger { stClose, stOpen, stPublish, stCustom };
// What a comparison with the cloud found: only the cloud changed, only the local
// project changed, both changed, nothing to do.
enum class TCloudCheckedState { csPull, csPush, csConflict, csNone };
// The open project is in step with the cloud, has unsynced changes, or has no known state.
enum class TCloudProjectState { cpsFinish, cpsModify, cpsNone };

// One personal cloud project (and, during a sync, the open local project).
struct TCloudProjectInfo {
    QString ID;
    QString Name;
    QString Path;
    QString LastDate;
    QString IndexJson;
    QString key;
    bool PublishedState = false;
    QString Version;
    QString PageVersion;
    QString ShareURL;
    QString Password;
    TWirePlatform platform = TWirePlatform::WtMobile;
    int PageCount = 0;

    // Stores the time (local) and writes LastDate as "MM/dd/yyyy hh:mm".
    void SetLatestVersionTime(const QDateTime& AValue);
    QDateTime LatestVersionTime() const { return FLatestVersionTime; }

private:
    QDateTime FLatestVersionTime;
};

// A project as "/sync/list" describes it. Only phone and pad projects keep a view code.
TCloudProjectInfo CloudProjectFromJson(const TWireJson& AObject);

// The answer of a revision download.
struct TNetCallBackInfo {
    QString ProjectID;
    int Code = 0;   // 0 success
    QString ServerMessage;
};

struct TCloudProjectResetURLCallBackInfo {
    int Code = 0;
    QString ServerMessage;
    QString URL;
    QString Key;
};

// One revision of a cloud project; 1 is the oldest.
struct TCloudRevisionInfo {
    int Version = 0;
    QDateTime SyncTime;   // UTC, as the service sends it
    QString Comments;
    QString DownloadURL;
    QString PreviewURL;   // "-" when the revision has no preview
    QString Owner;        // who uploaded it (team projects name their members)
};

// A continuation that runs at most once: copies share it, and every call after the first
// is dropped. Each cloud operation answers through one, so that no path answers twice.
template <typename... TArgs>
class TAnswerOnce {
public:
    TAnswerOnce() = default;
    explicit TAnswerOnce(std::function<void(TArgs...)> AProc)
        : FProc(std::make_shared<std::function<void(TArgs...)>>(std::move(AProc)))
    {
    }
    // True when this call was the answer.
    bool operator()(TArgs... AArgs) const
    {
        if (!FProc || !*FProc)
            return false;
        auto proc = std::move(*FProc);
        *FProc = nullptr;
        proc(std::forward<TArgs>(AArgs)...);
        return true;
    }
    bool Answered() const { return !FProc || !*FProc; }

private:
    std::shared_ptr<std::function<void(TArgs...)>> FProc;
};
