#include "cloud/teamsync/UEnterpriseFileManager.h"

#include "Tavren/Tavren.AppFolders.h"
#include "Tavren/USysUtils.h"
#include "cloud/teamsync/UEnterprise.Data.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <cassert>

namespace {

const QString KTitleEscape = QStringLiteral("{-}{-}{-}");
// The longest file name the file systems in use take, in bytes.
constexpr qsizetype KMaxFileNameBytes = 255;

} // namespace

TEnterpriseFileManager::TEnterpriseFileManager()
{
    QDir().mkpath(GetFileFolder());
}

QString TEnterpriseFileManager::GetFileFolder() const
{
    // Asked each time: the user data folder belongs to the signed-in user's session, and
    // files are written into the folder of the data folder in use now.
    const QString folder = QDir(GetUserDataFolder()).filePath(QStringLiteral("enterprise"));
    QDir().mkpath(folder);
    return folder;
}

bool TEnterpriseFileManager::IsPlainID(const QString& AID)
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9-]{0,64}$"));
    return pattern.match(AID).hasMatch();
}

QString TEnterpriseFileManager::MakeFilePath(const QString& ATitle, const QString& AGuid, const QString& ASyncID) const
{
    if (!IsPlainID(AGuid) || !IsPlainID(ASyncID))
        return QString();
    QString title = ATitle;
    title.replace(QLatin1Char('_'), KTitleEscape);
    // The escape leaves no "_" behind, so a "_" here means nothing usable was left.
    title = SafeFileComponent(title);
    if (title == QLatin1String("_"))
        title.clear();
    // A file name holds at most 255 bytes: the title gives way to the IDs and the
    // extension, a whole character (or pair of surrogates) at a time.
    const QString tail = QLatin1Char('_') + AGuid + QLatin1Char('_') + ASyncID + QStringLiteral(".wft");
    const qsizetype room = KMaxFileNameBytes - tail.toUtf8().size();
    while (!title.isEmpty() && title.toUtf8().size() > room)
        title.chop(title.size() >= 2 && title.back().isLowSurrogate() ? 2 : 1);
    return QDir(GetFileFolder()).filePath(title + tail);
}

QStringList TEnterpriseFileManager::NameParts(const QString& AFilePath)
{
    return QFileInfo(AFilePath).completeBaseName().trimmed().split(QLatin1Char('_'), Qt::KeepEmptyParts);
}

QStringList TEnterpriseFileManager::FileList() const
{
    const QString folder = GetFileFolder();
    QDir dir(folder);
    if (!dir.exists())
        QDir().mkpath(folder);
    QStringList out;
    for (const QFileInfo& info : dir.entryInfoList(QDir::Files | QDir::Hidden, QDir::Unsorted))
        out << info.absoluteFilePath();
    return out;
}

QString TEnterpriseFileManager::GetFilePathByGuid(const QString& AGuid) const
{
    for (const QString& path : FileList()) {
        const QStringList parts = NameParts(path);
        if (parts.size() >= 3 && parts.at(1) == AGuid)
            return path;
    }
    return QString();
}

QString TEnterpriseFileManager::GetFilePathBySyncID(const QString& ASyncID) const
{
    if (ASyncID.isEmpty())
        return QString();
    for (const QString& path : FileList()) {
        const QStringList parts = NameParts(path);
        if (parts.size() == 3 && parts.at(2) == ASyncID)
            return path;
    }
    return QString();
}

QString TEnterpriseFileManager::GetFileTitleName(const QString& AFilePath)
{
    const QStringList parts = QFileInfo(AFilePath).fileName().split(QLatin1Char('_'), Qt::KeepEmptyParts);
    if (parts.size() <= 1)
        return QString();
    return QString(parts.at(0)).replace(KTitleEscape, QStringLiteral("_"));
}

void TEnterpriseFileManager::GetLocalFileProjects(std::vector<std::unique_ptr<TProjectInfo>>& AList) const
{
    assert(AList.empty());
    for (const QString& path : FileList()) {
        const QStringList parts = NameParts(path);
        if (parts.size() != 3 || !parts.at(2).isEmpty())
            continue;
        auto project = std::make_unique<TProjectInfo>();
        project->FTitle = QString(parts.at(0)).replace(KTitleEscape, QStringLiteral("_"));
        project->FID.clear();
        project->SetIsPublished(false);
        project->SetIsMine(true);
        project->FLocalPath = path;
        project->FLastUpdatTime = QFileInfo(path).lastModified();
        AList.push_back(std::move(project));
    }
}

bool TEnterpriseFileManager::DeleteFileByFilePath(const QString& AFilePath) const
{
    const QFileInfo info(AFilePath);
    if (!info.exists())
        return true;
    // Only the store's own files: a path from elsewhere is never deleted here.
    if (QDir(GetFileFolder()).canonicalPath() != info.canonicalPath())
        return false;
    QFile file(AFilePath);
    file.setPermissions(file.permissions() | QFileDevice::WriteOwner);
    return file.remove();
}

bool TEnterpriseFileManager::DeleteFileBySyncID(const QString& ASyncID) const
{
    const QString path = GetFilePathBySyncID(ASyncID);
    return path.isEmpty() || DeleteFileByFilePath(path);
}

TEnterpriseFileManager& EnterpriseFileManager()
{
    static TEnterpriseFileManager manager;
    return manager;
}
