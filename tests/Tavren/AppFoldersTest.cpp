/*
 * Checks that the folder routines return the expected paths and that a user's key can serve as a
 * single folder name. The paths hang below two roots, the program's own folder and the user data
 * folder, and the temp and icons folders can be moved by setting another base. Those bases are
 * shared by the whole process, so the tests clear them before relying on the defaults and again
 * after changing them.
 */
#include <gtest/gtest.h>
#include "Tavren/Tavren.AppFolders.h"

#include <QCoreApplication>
#include <QStandardPaths>
#include <functional>

namespace {

struct FolderCase {
    // Shown by SCOPED_TRACE when a case fails, and also used below to pick out the one folder that
    // ends with a separator.
    const char* name;
    std::function<QString()> routine;
    QString expected;
};

TEST(AppFolders, EveryFolderInItsPlace)
{
    // Clears bases that an earlier test may have set; the defaults expected below hold only
    // without them.
    SetTempBaseFolder(QString());
    SetIconsBaseFolder(QString());
    // Built from Qt's own answer, so the test fits any account and platform.
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Wirefold2");
    const QString exe = QCoreApplication::applicationDirPath();
    const std::vector<FolderCase> cases = {
        {"exe", GetExeFolder, exe},
        {"libs", GetLibsFolder, exe + QStringLiteral("/libs")},
        {"dat", GetDatFolder, exe + QStringLiteral("/dat")},
        {"icons", GetIconsFolder, exe + QStringLiteral("/libs/icons")},
        {"wireframe icons", GetWireframeIconsFolder, exe + QStringLiteral("/libs/icons/wireframe")},
        {"user data", GetUserDataFolder, data},
        {"temp", GetTempFolder, data + QStringLiteral("/temp")},
        {"user libs", GetUserLibsFolder, data + QStringLiteral("/user_libs")},
        {"update", GetUpdateFolder, data + QStringLiteral("/update")},
        {"user", GetUserFolder, data + QStringLiteral("/user")},
        {"blog", GetBlogFolder, data + QStringLiteral("/blog")},
        {"demo", GetDemoFolder, data + QStringLiteral("/demo")},
        {"backup", GetBackupFolder, data + QStringLiteral("/backup")},
        {"templates", GetTemplatesFolder, data + QStringLiteral("/templates")},
        {"auto fit", GetAutoFitResourceFolder, data + QStringLiteral("/autoFitResource")},
        {"auto fit 2", GetAutoFitResource2Folder, data + QStringLiteral("/autoFitResource2")},
        {"image cache", GetImageCacheFolder, data + QStringLiteral("/cache/Image")},
        {"flow cache", GetUIFlowCacheFolder, data + QStringLiteral("/cache/UIFlow")},
        {"config", GetConfigFolder, data + QStringLiteral("/config")},
        {"sync", GetSyncFolder, data + QStringLiteral("/sync")},
        {"sync record", GetSyncRecordFile, data + QStringLiteral("/sync/syncRecord.xml")},
        {"preview", GetPreviewFolder, data + QStringLiteral("/preview")},
        {"style libraries", GetComStyleLibrarysFolder, data + QStringLiteral("/comStyleLibrarys/")},
        {"language", GetLanguageFolder, data + QStringLiteral("/language")},
        {"logs", GetLogsFolder, data + QStringLiteral("/logs")},
        {"resource images", GetResourceImagesPath, QStringLiteral("Resource/images")},
    };
    for (const FolderCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = c.routine();
        EXPECT_EQ(path, c.expected);
        // Paths use forward slashes throughout, since callers and the cases here join them with
        // "/".
        EXPECT_FALSE(path.contains(u'\\'));
        // Only the style-library folder ends with a separator.
        EXPECT_EQ(path.endsWith(u'/'), QString::fromLatin1(c.name) == QLatin1String("style libraries"));
    }
}

TEST(AppFolders, BaseFoldersOfAPreviewDemo)
{
    const QString data = GetUserDataFolder();
    // One base ends with a slash and the other does not. Both must give a path with a single
    // separator.
    SetTempBaseFolder(QStringLiteral("/tmp/demo-preview/"));
    SetIconsBaseFolder(QStringLiteral("/tmp/demo-icons"));
    EXPECT_EQ(GetTempFolder(), QStringLiteral("/tmp/demo-preview/temp"));
    // A set base gets "/icons" directly, whereas the default has "/libs/icons" below the program
    // folder.
    EXPECT_EQ(GetIconsFolder(), QStringLiteral("/tmp/demo-icons/icons"));
    EXPECT_EQ(GetWireframeIconsFolder(), QStringLiteral("/tmp/demo-icons/icons/wireframe"));
    // Moving the temp base leaves the user data folder where it was.
    EXPECT_EQ(GetUserDataFolder(), data);
    SetTempBaseFolder(QString());
    SetIconsBaseFolder(QString());
    // An empty base brings the default back, also after another one was in use.
    EXPECT_EQ(GetTempFolder(), data + QStringLiteral("/temp"));
    EXPECT_EQ(GetIconsFolder(), GetLibsFolder() + QStringLiteral("/icons"));
}

TEST(AppFolders, UserFolderKeyIsOneFolderName)
{
    struct TCase {
        QString Email;
        QString Key;
    };
    // 70 letters and 10 more characters make 80 bytes, which give 108 Base64 characters. That is
    // beyond the 76 at which MIME encoders start a new line, so a break would show here.
    const QString longAddress = QString(70, u'a') + QStringLiteral("@example.o");
    const TCase cases[] = {
        {QStringLiteral("a@b.c"), QStringLiteral("YUBiLmM=")},
        // Base64 holds a "/" here, which would make the name a path.
        {QStringLiteral("???@x.org"), QStringLiteral("Pz8_QHgub3Jn")},
        // 80 bytes: one line, no breaks.
        {longAddress, QStringLiteral("YWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFhYUBleGFtcGxlLm8=")},
    };
    for (const TCase& c : cases) {
        const QString key = UserFolderKey(c.Email);
        EXPECT_EQ(key, c.Key) << c.Email.toStdString();
        // Any of these characters would split the name into several folders or break it across
        // lines. In the second case "_" stands where plain Base64 has "/".
        EXPECT_FALSE(key.contains(u'/') || key.contains(u'\\') || key.contains(u'\n'));
    }
}

} // namespace
