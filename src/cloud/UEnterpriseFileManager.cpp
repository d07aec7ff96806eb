/*
 * Builds and reads the names under which team projects are stored locally. MakeFilePath joins the
 * cleaned title and IDs with "_", and the lookups list the folder afresh on each call and split
 * the names again, so no state is held between calls. Writing and reading must agree on the
 * separator, the escape for "_" in titles and the order of the parts; changing one side alone
 * makes existing files impossible to find.
 */
#include "cloud/UEnterpriseFileManager.h"

#include "Tavren/Tavren.AppFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

// Contains neither "_" nor a character that SafeFileComponent drops, so the title "a_b" is stored
// as "a{-}{-}{-}b" and can be turned back.
const QString KEscapedUnderscore = QStringLiteral("{-}{-}{-}");

// A title as one name part: no folder separators, control characters or leading dots,
// no trailing blank, at most 200 bytes.
QString SafeFileComponent(const QString& AText)
{
    QString safe;
    for (const QChar c : AText)
        if (c.unicode() >= 0x20 && c != QLatin1Char('/') && c != QLatin1Char('\\') && c.unicode() != 0x7F)
            safe += c;
    // Runs after the separators are gone: "/..x" first becomes "..x" and then "x". In the other
    // order the dots would remain.
    while (safe.startsWith(QLatin1Char('.')))
        safe.remove(0, 1);
    // The limit counts UTF-8 bytes, not characters: 150 letters of two bytes each are cut to 100.
    while (safe.toUtf8().size() > 200)
        safe.chop(1);
    // Comes after the cut, which can leave a blank at the end.
    while (safe.endsWith(QLatin1Char(' ')))
        safe.chop(1);
    // "_" separates the name's parts: an empty title stays empty.
    return safe;
}

// An identifier names a file only when it is made of letters, digits and "-".
QString SafeID(const QString& AID)
{
    static const QRegularExpression valid(QStringLiteral("^[A-Za-z0-9-]*$"));
    // An ID with other characters turns into an empty name part, the same as an ID that is not
    // there.
    return valid.match(AID).hasMatch() ? AID : QString();
}

// Only the last suffix is dropped, so dots in a title survive. Empty parts are kept:
// "Plan_g1_.wft" gives "Plan", "g1" and an empty sync ID.
QStringList NameParts(const QFileInfo& AFile) { return AFile.completeBaseName().trimmed().split(QLatin1Char('_')); }

QFileInfoList FolderFiles(const QString& AFolder)
{
    QDir().mkpath(AFolder);
    // Unsorted, so when several files match, which one a lookup finds first is up to the file
    // system.
    return QDir(AFolder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Unsorted);
}

} // namespace

TEnterpriseFileManager::TEnterpriseFileManager() { QDir().mkpath(GetFileFolder()); }

QString TEnterpriseFileManager::GetFileFolder() const
{
    // The data folder can change (another user's): the folder is made wherever it is now.
    const QString folder = QDir(GetUserDataFolder()).filePath(QStringLiteral("enterprise"));
    QDir().mkpath(folder);
    return folder;
}

QString TEnterpriseFileManager::MakeFilePath(const QString& ATitle, const QString& AGuid, const QString& ASyncID) const
{
    QString title = ATitle;
    title.replace(QLatin1Char('_'), KEscapedUnderscore);
    const QString name = SafeFileComponent(title) + QLatin1Char('_') + SafeID(AGuid) + QLatin1Char('_')
                         + SafeID(ASyncID) + QStringLiteral(".wft");
    return QDir(GetFileFolder()).filePath(name);
}

QString TEnterpriseFileManager::GetFilePathByGuid(const QString& AGuid) const
{
    for (const QFileInfo& f : FolderFiles(GetFileFolder())) {
        const QStringList parts = NameParts(f);
        // Further parts are tolerated here but not in GetFilePathBySyncID: "Plan_g1_s1_x.wft" is
        // found by g1, but not by s1.
        if (parts.size() >= 3 && parts[1] == AGuid)
            return f.absoluteFilePath();
    }
    return {};
}

QString TEnterpriseFileManager::GetFilePathBySyncID(const QString& ASyncID) const
{
    for (const QFileInfo& f : FolderFiles(GetFileFolder())) {
        const QStringList parts = NameParts(f);
        if (parts.size() == 3 && parts[2] == ASyncID)
            return f.absoluteFilePath();
    }
    return {};
}

QString TEnterpriseFileManager::GetFileTitleName(const QString& AFilePath)
{
    const QStringList parts = QFileInfo(AFilePath).fileName().split(QLatin1Char('_'));
    if (parts.size() <= 1)
        return {};
    QString title = parts[0];
    return title.replace(KEscapedUnderscore, QStringLiteral("_"));
}

void TEnterpriseFileManager::GetLocalFileProjects(TProjectInfoList& AProjectList) const
{
    for (const QFileInfo& f : FolderFiles(GetFileFolder())) {
        const QStringList parts = NameParts(f);
        if (parts.size() != 3 || !parts[2].isEmpty())
            continue;
        // FID stays unset, since a file without a sync ID has no place on the service yet;
        // FLocalPath identifies the project.
        auto info = std::make_unique<TProjectInfo>();
        QString title = parts[0];
        info->FTitle = title.replace(KEscapedUnderscore, QStringLiteral("_"));
        info->SetIsPublished(false);
        info->SetIsMine(true);
        info->FLocalPath = f.absoluteFilePath();
        info->FLastUpdatTime = f.lastModified();
        AProjectList.push_back(std::move(info));
    }
}

bool TEnterpriseFileManager::DeleteFileByFilePath(const QString& AFilePath)
{
    if (!QFile::exists(AFilePath))
        return true;
    QFile file(AFilePath);
    // Windows refuses to delete a read-only file, so the write permission is added first.
    file.setPermissions(file.permissions() | QFileDevice::WriteOwner);
    return file.remove();
}

bool TEnterpriseFileManager::DeleteFileBySyncID(const QString& ASyncID) const
{
    const QString path = GetFilePathBySyncID(ASyncID);
    return path.isEmpty() || DeleteFileByFilePath(path);
}

TEnterpriseFileManager* EnterpriseFileManager()
{
    // Created on the first call, which also makes the folder; callers must not delete the returned
    // pointer.
    static TEnterpriseFileManager manager;
    return &manager;
}
