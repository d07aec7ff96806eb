#pragma once
// The local files of team projects: one folder "enterprise" in the user's data folder,
// each file named by the project's title, document ID and sync ID
// ("<title>_<guid>_<syncid>.wft", "_" in the title written as "{-}{-}{-}"). There is no
// index: the names say which project a file holds. Titles and IDs come from documents
// and from the service, so a name part that could leave the folder is never written.
#include "cloud/UEnterprise.TeamManager.h"

#include <QString>

class TEnterpriseFileManager {
public:
    // Creates the folder when it is missing.
    TEnterpriseFileManager();
    QString GetFileFolder() const;
    // The path of the file for these values; nothing is created or checked.
    QString MakeFilePath(const QString& ATitle, const QString& AGuid, const QString& ASyncID) const;
    // The first file whose document ID (second name part) is AGuid; empty when none.
    QString GetFilePathByGuid(const QString& AGuid) const;
    // The first file of exactly three name parts whose sync ID is ASyncID; empty when none.
    QString GetFilePathBySyncID(const QString& ASyncID) const;
    // The title a file name carries; empty for a name without "_".
    static QString GetFileTitleName(const QString& AFilePath);
    // Appends a record for every local file that was never uploaded (no sync ID).
    void GetLocalFileProjects(TProjectInfoList& AProjectList) const;
    // True when the file is gone afterwards.
    static bool DeleteFileByFilePath(const QString& AFilePath);
    bool DeleteFileBySyncID(const QString& ASyncID) const;
};

// The process's one store.
TEnterpriseFileManager* EnterpriseFileManager();
