#pragma once
// The local team project store: one folder of the user's data folder whose file names
// carry each project's title, document identifier and sync identifier
// ("<title>_<guid>_<sync ID>.wft", "_" in the title written "{-}{-}{-}"). There is no
// index: the names are looked up as the folder lists them. Titles and IDs come from
// documents and from the team service, so a name made from them never leaves the folder.
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class TProjectInfo;

class TEnterpriseFileManager {
public:
    // Creates the folder (with missing parents) when it does not exist.
    TEnterpriseFileManager();

    // "<user data folder>/enterprise".
    QString GetFileFolder() const;
    // The path of the file for these values; nothing is created. Empty when the document
    // or sync identifier could not be part of a file name (anything but letters, digits
    // and "-", or longer than 64 characters).
    QString MakeFilePath(const QString& ATitle, const QString& AGuid, const QString& ASyncID) const;
    // The first file whose name has at least three parts and whose part 1 is AGuid.
    QString GetFilePathByGuid(const QString& AGuid) const;
    // The first file whose name has exactly three parts and whose part 2 is ASyncID; empty
    // for an empty sync ID.
    QString GetFilePathBySyncID(const QString& ASyncID) const;
    // The title a file name carries; empty for a name without "_".
    static QString GetFileTitleName(const QString& AFilePath);
    // Appends one record per local file that was never uploaded; AList must be empty.
    void GetLocalFileProjects(std::vector<std::unique_ptr<TProjectInfo>>& AList) const;
    // True when the file does not exist or was deleted; false when deleting it failed or it
    // lies outside the store's folder.
    bool DeleteFileByFilePath(const QString& AFilePath) const;
    bool DeleteFileBySyncID(const QString& ASyncID) const;

    // The parts of a file name as the store reads them: without extension, trimmed, split
    // at every "_" with empty parts kept.
    static QStringList NameParts(const QString& AFilePath);
    // Whether an identifier may be part of a file name of the store.
    static bool IsPlainID(const QString& AID);

private:
    QStringList FileList() const;
};

// The process's one store.
TEnterpriseFileManager& EnterpriseFileManager();
