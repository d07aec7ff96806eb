#pragma once
// The team project list's and revision dialog's one-shot requests to the team service:
// the list's download address and download, publishing, the share password, removal,
// the revisions and a revision's download. Each call is tied to its owner and answers
// exactly once, through one of its two procedures, on the main thread.
#include "cloud/UEnterprise.Data.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <functional>
#include <vector>

namespace teamsync {

using TFailProc = std::function<void(const QString& AMessage)>;
using TProgressProc = std::function<void(int APercent)>;

void GetProjectHistoryVersion(QObject* AOwner, const QString& AProjectID,
                              std::function<void(const std::vector<TProjectHistoryVersionInfo>&)> ASuccess,
                              TFailProc AFail);
// A revision's archive into memory.
void DownloadRevision(QObject* AOwner, const QString& AURL, std::function<void(const QByteArray&)> ASuccess,
                      TFailProc AFail, TProgressProc AProgress);
// The project's archive: the download address is asked for, the archive downloaded into
// memory and checked to be a project, and only then written over AFileName in one step,
// so a failed or foreign download leaves the file that was there.
void DownloadProject(QObject* AOwner, const QString& AProjectID, const QString& AFileName,
                     std::function<void(const QString&)> ASuccess, TFailProc AFail, TProgressProc AProgress);
// Publishes an unpublished project and unpublishes a published one; on success the record
// takes the reply's state, view code, addresses and password.
void PublishedProject(QObject* AOwner, TProjectInfo* AProject, std::function<void()> ASuccess, TFailProc AFail);
void ChangeSharePassword(QObject* AOwner, const QString& AProjectID, const QString& APassword,
                         std::function<void()> ASuccess, TFailProc AFail);
void RemoveCloudProject(QObject* AOwner, const QString& AProjectID, std::function<void()> ASuccess, TFailProc AFail);

} // namespace teamsync
