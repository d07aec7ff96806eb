/*
 * Composes paths as text from two roots, the per-user data root and the program's own folder,
 * without touching the disk. The temporary and icon folders can be moved by bases set at run time,
 * which all threads share under one mutex. The getters read their base anew, so a change shows in
 * the next call but not in paths already handed out.
 */
#include "Tavren/Tavren.AppFolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QStandardPaths>

namespace {

QMutex gBaseLock;
QString gTempBase;
QString gIconsBase;

QString Join(const QString& folder, const QString& name)
{
    // A root of "/" already ends with the separator: the result is "/name", not "//name".
    if (folder.endsWith(u'/'))
        return folder + name;
    return folder + u'/' + name;
}

QString WithoutTrailingSeparator(QString path)
{
    // Backslashes are turned first, so that final ones are dropped as well: "/a/b\\" becomes
    // "/a/b". The size test keeps a lone "/" from becoming empty.
    path.replace(u'\\', u'/');
    while (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    return path;
}

QString Base(const QString& base)
{
    // The base comes in by reference, so the string is read only once the lock is held. Callers
    // test and use the returned copy, which a setter on another thread cannot change in between.
    QMutexLocker lock(&gBaseLock);
    return base;
}

} // namespace

QString GetRoamingAppDataFolder()
{
    QString root = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (root.isEmpty()) {
        // No home to put it in: keep the data where the user can still find it
        // rather than writing into the working folder.
        const QString home = QDir::homePath();
        // QDir::homePath gives the root folder when it knows no home, so "/" counts as none here.
        root = home.isEmpty() || home == QLatin1String("/") ? QDir::tempPath() : Join(home, QStringLiteral(".local/share"));
    }
    return WithoutTrailingSeparator(root);
}

QString GetExeFolder()
{
    // applicationDirPath needs the application object, hence the test.
    if (QCoreApplication::instance())
        return WithoutTrailingSeparator(QCoreApplication::applicationDirPath());
    // Before the application object exists: the running program file itself.
    return WithoutTrailingSeparator(QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath()).path());
}

QString GetLibsFolder() { return Join(GetExeFolder(), QStringLiteral("libs")); }
QString GetDatFolder() { return Join(GetExeFolder(), QStringLiteral("dat")); }

QString GetIconsFolder()
{
    const QString base = Base(gIconsBase);
    // A set base replaces the libs folder, not the icons folder itself: base "/x" gives
    // "/x/icons".
    return Join(base.isEmpty() ? GetLibsFolder() : base, QStringLiteral("icons"));
}

QString GetWireframeIconsFolder() { return Join(GetIconsFolder(), QStringLiteral("wireframe")); }

QString GetUserDataFolder() { return Join(GetRoamingAppDataFolder(), QStringLiteral("Wirefold2")); }

QString GetTempFolder()
{
    const QString base = Base(gTempBase);
    // Base "/x" gives "/x/temp"; without a base the folder lies in the user data folder.
    return Join(base.isEmpty() ? GetUserDataFolder() : base, QStringLiteral("temp"));
}

QString GetUserLibsFolder() { return Join(GetUserDataFolder(), QStringLiteral("user_libs")); }
QString GetUpdateFolder() { return Join(GetUserDataFolder(), QStringLiteral("update")); }
QString GetUserFolder() { return Join(GetUserDataFolder(), QStringLiteral("user")); }
QString GetBlogFolder() { return Join(GetUserDataFolder(), QStringLiteral("blog")); }
QString GetDemoFolder() { return Join(GetUserDataFolder(), QStringLiteral("demo")); }
QString GetBackupFolder() { return Join(GetUserDataFolder(), QStringLiteral("backup")); }
QString GetTemplatesFolder() { return Join(GetUserDataFolder(), QStringLiteral("templates")); }
QString GetAutoFitResourceFolder() { return Join(GetUserDataFolder(), QStringLiteral("autoFitResource")); }
QString GetAutoFitResource2Folder() { return Join(GetUserDataFolder(), QStringLiteral("autoFitResource2")); }
QString GetImageCacheFolder() { return Join(GetUserDataFolder(), QStringLiteral("cache/Image")); }
QString GetUIFlowCacheFolder() { return Join(GetUserDataFolder(), QStringLiteral("cache/UIFlow")); }
QString GetConfigFolder() { return Join(GetUserDataFolder(), QStringLiteral("config")); }
QString GetSyncFolder() { return Join(GetUserDataFolder(), QStringLiteral("sync")); }
QString GetSyncRecordFile() { return Join(GetSyncFolder(), QStringLiteral("syncRecord.xml")); }
QString GetPreviewFolder() { return Join(GetUserDataFolder(), QStringLiteral("preview")); }
QString GetComStyleLibrarysFolder() { return Join(GetUserDataFolder(), QStringLiteral("comStyleLibrarys/")); }
QString GetLanguageFolder() { return Join(GetUserDataFolder(), QStringLiteral("language")); }
QString GetLogsFolder() { return Join(GetUserDataFolder(), QStringLiteral("logs")); }
// A relative path: no root is joined to it here.
QString GetResourceImagesPath() { return QStringLiteral("Resource/images"); }

QString UserFolderKey(const QString& AEmail)
{
    return QString::fromLatin1(AEmail.toUtf8().toBase64()).replace(u'/', u'_');
}

void SetTempBaseFolder(const QString& folder)
{
    QMutexLocker lock(&gBaseLock);
    // Empty is stored as it is, since the folder getters read an empty base as "not set".
    gTempBase = folder.isEmpty() ? QString() : WithoutTrailingSeparator(folder);
}

void SetIconsBaseFolder(const QString& folder)
{
    QMutexLocker lock(&gBaseLock);
    gIconsBase = folder.isEmpty() ? QString() : WithoutTrailingSeparator(folder);
}

QString GetTempBaseFolder()
{
    QMutexLocker lock(&gBaseLock);
    return gTempBase;
}

QString GetIconsBaseFolder()
{
    QMutexLocker lock(&gBaseLock);
    return gIconsBase;
}

QString GetRuntimeFolder()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return folder.isEmpty() ? QDir::tempPath() : folder;
}
