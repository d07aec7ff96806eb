#pragma once
// The one-shot requests about team projects that are not page sync: download addresses
// and downloads, contributors and recent contacts, releasing the user's page locks, the
// share link, revisions, the share password, publishing, removal, online view settings,
// the review note and the team project list. Each call keeps its own closures, answers
// exactly once on the main thread (success or failure) and never once its owner is gone.
#include "PCommon/Access/UEnterprise.Types.h"
#include "Tavren/Service/UHttpUtilsEx.h"
#include "cloud/personal/UCloudData.h"
#include "cloud/personal/UCloudUtils.h"
#include "cloud/teamsync/UEnterprise.Data.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

using TEnterpriseMemberList = std::vector<TEnterpriseMemberInfo>;

class TSyncManager {
public:
    TSyncManager() = delete;

    // Downloads AURL (http or https only) and writes it to AFileName whole or not at all.
    static void DownladProject(QObject* AOwner, const QString& AFileName, const QString& AURL,
                               std::function<void(const QString& AFileName)> ASuccess, TCloudProgressProc AProgress,
                               TCloudFailProc AFail);
    // The address the project's newest revision downloads from.
    static void GetProjectDownloadURL(QObject* AOwner, const QString& ASavePath, const QString& AProjectID,
                                      std::function<void(const QString& AURL, const QString& ASavePath)> ASuccess,
                                      TCloudFailProc AFail);
    // The project a share key names: its "payload" object (ID, Title, URL).
    static void GetProjectDownloadURLByKey(QObject* AOwner, const QString& AKey,
                                           std::function<void(const TWireJson& APayload)> ASuccess, TCloudFailProc AFail);
    static void AddProjectContributor(QObject* AOwner, const QString& AProjectSyncID, const QString& AMemberEmail,
                                      std::function<void(const QString& AEmail)> ASuccess, TCloudFailProc AFail);
    static void RemoveProjectContributor(QObject* AOwner, const QString& AProjectSyncID, const QString& AMemberEmail,
                                         std::function<void(const QString& AEmail)> ASuccess, TCloudFailProc AFail);
    // No list (nullopt) when the reply has no "payload".
    static void GetContributorsInfo(QObject* AOwner, const QString& AProjectSyncID,
                                    std::function<void(const std::optional<TEnterpriseMemberList>&)> ASuccess,
                                    TCloudFailProc AFail);
    static void GetRecentAddContributorsInfo(QObject* AOwner,
                                             std::function<void(const std::optional<TEnterpriseMemberList>&)> ASuccess,
                                             TCloudFailProc AFail);
    // Code 0 on success, else 1 and the failure's text.
    static void FreeUserAllLockPages(QObject* AOwner, const QString& AProjectSyncID,
                                     std::function<void(const TEnterpriseCallBackInfo&)> ACallBackProc);
    static void ResetCloudURL(QObject* AOwner, const QString& AProjectSyncID,
                              std::function<void(const TCloudProjectResetURLCallBackInfo&)> ACallBack);
    static void DownloadHistoryVersion(QObject* AOwner, const QString& ASavePath, const QString& ADownloadURL,
                                       std::function<void(const QString& AFileName)> ASuccess, TCloudProgressProc AProgress,
                                       TCloudFailProc AFail);
    // The revision becomes a personal project at ASavePath: written into a file beside it
    // (never whole into memory), it takes the name in one rename only when it is a whole
    // project that opens. AFail says why when it is not, or when the download failed.
    static void DownloadRevision(QObject* AOwner, const QString& ASavePath, const QString& ADownloadURL,
                                 std::function<void(const QString& ASavePath)> ASuccess, TCloudProgressProc AProgress,
                                 TCloudFailProc AFail);
    static void NotifyReview(QObject* AOwner, const QString& AProjectID, const QString& AContent, const QString& AEmails,
                             TCloudReplyProc ASuccess, TCloudFailProc AFail);
    static void ChangeSharePassword(QObject* AOwner, const QString& AProjectID, const QString& ANewPwd,
                                    std::function<void()> ASuccess, TCloudFailProc AFail);
    // Unpublishes a published project, else publishes it. On success the record is
    // updated (published state, key, share address, password, QR code address) before
    // ASuccess; on failure it is unchanged. A record freed meanwhile gets no answer.
    static void PublishedProject(QObject* AOwner, TProjectInfo* AProject, std::function<void(TProjectInfo*)> ASuccess,
                                 std::function<void(const QString& AMessage, TProjectInfo*)> AFail);
    static void RemoveCloudProject(QObject* AOwner, TProjectInfo* AProject, std::function<void(TProjectInfo*)> ASuccess,
                                   TCloudFailProc AFail);
    // Newest first, numbered n ... 1.
    static void GetProjectHistoryVersion(QObject* AOwner, const QString& AProjectID,
                                         std::function<void(const std::vector<TProjectHistoryVersionInfo>&)> ASuccess,
                                         TCloudFailProc AFail);
    // Uploads the browser icon, then the settings, then the share password.
    static void SetHTMLConfig(QObject* AOwner, const QString& AProjectID, const QString& ASharePassword,
                              const THtmlOptions& AOption, std::function<void()> ASuccess, TCloudFailProc AFail);
    static void SubmitHTMLConfigByCurrentProject(const THtmlOptions& AOption, const QString& AID, const QString& APassword,
                                                 std::function<void()> ASuccess, TCloudFailProc AFailt);
    // The team's projects; the caller owns the records.
    static void LoadProjectInfoList(QObject* AOwner,
                                    std::function<void(std::vector<std::unique_ptr<TProjectInfo>>& AList)> ASuccess,
                                    TCloudFailProc AFail);

    // A member list as "/coprojectsync/contributors" and "/user/contacts" answer it: the
    // "payload" array, or its "contributors" array.
    static std::optional<TEnterpriseMemberList> ReadMemberList(const TWireJson& AReply);
};
