#pragma once
// The web client of team project sync: the check of a project index against the service,
// pull (the service's changes), merge (the client's changes, answered with the merged
// index) and the first upload. Each operation sends one upload tied to its owner and
// answers exactly once on the main thread, also when a reply lacks what it must carry.
// It keeps no state. The lock and newer-version calls are in UProjectEnterprise.Helper.h.
#include "PCommon/Access/UEnterprise.Types.h"
#include "Tavren/UWireJson.h"
#include "cloud/personal/UCloudUtils.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

// The check's answer: code 0 differences found, 2 nothing to sync, else a failure.
using TEnterpriseCheckProc = std::function<void(const TSyncCheckInfo& AInfo, const TEnterpriseCallBackInfo& AResult)>;
// Pulled or merged data: an archive of entries, or (AIsIndexFile) the index alone, kept
// in a file rather than in memory; none when the service had nothing to send.
using TEnterpriseDownloadProc =
    std::function<void(const TDownloadedFileRef& AData, bool AIsIndexFile, const TEnterpriseCallBackInfo& AResult)>;
// A first upload: the new project's ID and its index as the service stamped it.
using TEnterprisePushProc = std::function<void(const QString& AProjectID, const std::optional<QByteArray>& AIndex,
                                               const TEnterpriseCallBackInfo& AResult)>;

class TWireEnterpriseSync {
public:
    TWireEnterpriseSync() = delete;

    static void Check(QObject* AOwner, const QString& AFilePath, const QString& AProjectSyncID, TEnterpriseCheckProc ACheckProc);
    static void GetPages(QObject* AOwner, const QString& AProjectSyncID, const QString& AComments, const QString& AChoose,
                         int ABaseVersion, const QString& ADiffFilePath, TEnterpriseDownloadProc ADownloadProc);
    static void Merge(QObject* AOwner, const QString& AProjectSyncID, const QString& AComments, const QString& AChoose,
                      int ABaseVersion, const QString& ADiffFilePath, const QString& APatchFilePath,
                      TEnterpriseDownloadProc ADownloadProc);
    static void Push(QObject* AOwner, const QString& AComments, const QString& AFilePath, TEnterprisePushProc AUpdateIndexProc);

    // The check reply's "payload"; false when it lacks a part or a list is malformed.
    static bool ReadCheckInfo(const TWireJson& APayload, TSyncCheckInfo& AInfo);
};
