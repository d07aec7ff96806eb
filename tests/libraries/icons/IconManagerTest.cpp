// The icon manager: its font check, loading both groups with a fixture font, and the
// look-ups the icon components use.
#include <gtest/gtest.h>

#include "support/IconFixture.h"
#include "Tavren/Tavren.Error.h"
#include "components/kinds/UWireBasicControls.h"
#include "libraries/icons/UIconManager.h"
#include "support/TestSupport.h"

#include <QFile>
#include <thread>
#include <vector>

using namespace iconfixture;
using testsupport::TempFolder;

namespace {
// SetUp asserts that this absolute path exists, so on a machine without the font each test of the
// fixture stops before its body runs.
const QString KDejaVu = QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");

class IconManagerTest : public ::testing::Test {
protected:
    TempFolder FRoot;
    void SetUp() override
    {
        ASSERT_TRUE(QFile::exists(KDejaVu));
        FRoot.write(QStringLiteral("fonts/DejaVu Sans.ttf"), testsupport::readFile(KDejaVu));
        // Configure names the archives without their extension, so free.wfi2 here and "free" in
        // SetLoadFiles must change together.
        FRoot.write(QStringLiteral("png/free.wfi2"), PngArchive());
        // The glyph library is drawn by a family the fixture font folder holds.
        FRoot.write(QStringLiteral("svg/tvFix.wfi2"), SvgArchive(QStringLiteral("DejaVu Sans")));
    }
    // Only sets folders, load lists and recent files. Loading waits for LoadLibrary or the first
    // look-up, so a test can still change a setting afterwards, as the failed-load test does with
    // the png folder.
    void Configure(TIconManager& AManager)
    {
        AManager.SetFontFolder(FRoot.file(QStringLiteral("fonts")));
        AManager.IconLibrary().SetWorkerDir(FRoot.file(QStringLiteral("png")));
        AManager.IconLibrary().SetLoadFiles({QStringLiteral("free")});
        AManager.IconLibrary().SetRecentFilename(FRoot.file(QStringLiteral("png_icon.xml")));
        AManager.SvgLibrary().SetWorkerDir(FRoot.file(QStringLiteral("svg")));
        AManager.SvgLibrary().SetLoadFiles({QStringLiteral("tvFix")});
        AManager.SvgLibrary().SetRecentFilename(FRoot.file(QStringLiteral("svg_icon.xml")));
    }
};

TEST_F(IconManagerTest, FontCheckNamesAMissingFileAndAnUnknownFamily)
{
    const QString fonts = FRoot.file(QStringLiteral("fonts"));
    RegisterIconFonts(fonts);
    EXPECT_EQ(testsupport::MessageOf<ETavrenError>([&] { CheckIconFont(QStringLiteral("tvNoSuch"), fonts); }),
              QStringLiteral("Required files are missing. Please reinstall Wirefold to fix the problem."));
    // A file of that name whose family is another one.
    FRoot.write(QStringLiteral("fonts/tvFontAwesome.ttf"), testsupport::readFile(KDejaVu));
    // The file now exists, so the first check passes and the other message appears: the bytes are
    // those of DejaVu Sans, which gives no family called tvFontAwesome.
    EXPECT_EQ(testsupport::MessageOf<ETavrenError>([&] { CheckIconFont(QStringLiteral("tvFontAwesome"), fonts); }),
              QStringLiteral("The icon font tvFontAwesome could not be loaded. Please reinstall Wirefold."));
    EXPECT_NO_THROW(CheckIconFont(QStringLiteral("DejaVu Sans"), fonts));
}

TEST_F(IconManagerTest, LoadsBothGroupsOnceAndAnswersTheIconComponentsLookUps)
{
    TIconManager manager;
    Configure(manager);
    int reloads = 0;
    QObject::connect(&manager, &TIconManager::LibrariesReloaded, [&] { ++reloads; });
    manager.LoadLibrary();
    manager.LoadLibrary();
    // The second call finds the groups loaded and signals nothing. An explicit first load does
    // signal, unlike one started by a look-up, which leaves the count at 0 in the next test.
    EXPECT_EQ(reloads, 1);
    EXPECT_NE(manager.FindPngAsset(QStringLiteral("Back.png")), nullptr);
    EXPECT_EQ(manager.FindPngAsset(QString()), nullptr);
    ASSERT_NE(manager.FindSvgAsset(QStringLiteral("DejaVu Sans_E900.svg")), nullptr);
    EXPECT_EQ(manager.FindSvgContents(QStringLiteral("DejaVu Sans_E901.svg")), std::optional<QByteArray>(GlyphSvg()));
    // An unknown glyph gives an empty optional, not an empty byte array, so callers can tell the
    // two apart.
    EXPECT_FALSE(manager.FindSvgContents(QStringLiteral("DejaVu Sans_F000.svg")).has_value());
    QImage bitmap;
    QString url;
    ASSERT_TRUE(manager.FindPngPicture(QStringLiteral("Next.png"), bitmap, url));
    EXPECT_EQ(bitmap.size(), QSize(8, 8));
    EXPECT_TRUE(QFile::exists(url));

    // A library whose font family is not installed fails the vector group.
    FRoot.write(QStringLiteral("svg/tvFix.wfi2"), SvgArchive(QStringLiteral("NoSuchFamily")));
    // Passing true forces the archives to be read again. A plain call would return early, as the
    // second call above does, and the changed archive would go unnoticed.
    EXPECT_THROW(manager.LoadLibrary(true), ETavrenError);
    // This asset was found before the forced load, so a failed reload drops the old vector icons
    // and does not fall back to them.
    EXPECT_EQ(manager.FindSvgAsset(QStringLiteral("DejaVu Sans_E900.svg")), nullptr);
}

TEST_F(IconManagerTest, TheFirstLookUpFromAnyThreadLoadsBothGroupsOnce)
{
    TIconManager manager;
    Configure(manager);
    RegisterIconFonts(FRoot.file(QStringLiteral("fonts")));
    int reloads = 0;
    QObject::connect(&manager, &TIconManager::LibrariesReloaded, [&] { ++reloads; });
    EXPECT_FALSE(manager.IsLoaded()) << "nothing loads before an icon is asked for";
    // Preview workers ask at the same time as the window.
    std::vector<std::optional<QByteArray>> found(4);
    // The result vector is sized before the threads start and each worker writes only its own
    // element, so the results need no lock. The index is captured by value because the loop goes
    // on changing it.
    std::vector<std::thread> workers;
    for (size_t i = 0; i < found.size(); ++i)
        workers.emplace_back([&, i] { found[i] = manager.FindSvgContents(QStringLiteral("DejaVu Sans_E901.svg")); });
    // Joining comes before reading: only then are the workers' writes complete and visible to this
    // thread.
    for (std::thread& t : workers)
        t.join();
    for (const auto& f : found)
        EXPECT_EQ(f, std::optional<QByteArray>(GlyphSvg()));
    EXPECT_TRUE(manager.IsLoaded());
    QImage bitmap;
    QString url;
    // The workers asked for a vector icon only, so finding a picture here shows that the same
    // first load covered the png group.
    EXPECT_TRUE(manager.FindPngPicture(QStringLiteral("Next.png"), bitmap, url));
    EXPECT_EQ(reloads, 0) << "a first load is no reload";
    // Loaded in the current language: an explicit load does nothing more.
    manager.LoadLibrary();
    EXPECT_EQ(reloads, 0);
}

TEST_F(IconManagerTest, AFailedFirstLoadLeavesTheIconsEmptyAndIsNotRepeatedPerLookUp)
{
    TIconManager manager;
    Configure(manager);
    // Replaces the folder set by Configure, so the first load fails. The look-up then answers null
    // and lets no exception out.
    manager.IconLibrary().SetWorkerDir(FRoot.file(QStringLiteral("no-such-folder")));
    EXPECT_EQ(manager.FindPngAsset(QStringLiteral("Back.png")), nullptr);
    EXPECT_FALSE(manager.IsLoaded());
    // The folder appears: look-ups do not try again, an explicit load does.
    manager.IconLibrary().SetWorkerDir(FRoot.file(QStringLiteral("png")));
    EXPECT_EQ(manager.FindPngAsset(QStringLiteral("Back.png")), nullptr);
    // With the font check off, this load depends on the archives alone.
    manager.SetCheckFonts(false);
    manager.LoadLibrary(true);
    EXPECT_NE(manager.FindPngAsset(QStringLiteral("Back.png")), nullptr);
}

TEST_F(IconManagerTest, APassingUseLetsGoOfTheGroupsItLoadedAndKeepsOnesLoadedBefore)
{
    TIconManager manager;
    Configure(manager);
    manager.SetCheckFonts(false);
    {
        // A scope guard: when it ends, it unloads the groups if they were not loaded when it was
        // made. The inner block exists to make it end before the checks below.
        const TIconManager::TPassingUse use(manager);
        EXPECT_EQ(manager.FindSvgContents(QStringLiteral("DejaVu Sans_E901.svg")), std::optional<QByteArray>(GlyphSvg()));
        EXPECT_TRUE(manager.IsLoaded());
    }
    EXPECT_FALSE(manager.IsLoaded());
    // The next look-up loads them again.
    EXPECT_NE(manager.FindPngAsset(QStringLiteral("Back.png")), nullptr);
    EXPECT_TRUE(manager.IsLoaded());
    {
        const TIconManager::TPassingUse use(manager);
        EXPECT_NE(manager.FindSvgAsset(QStringLiteral("DejaVu Sans_E900.svg")), nullptr);
    }
    EXPECT_TRUE(manager.IsLoaded()) << "loaded before the passing use";
    // Shown in a panel, they stay.
    manager.Unload();
    // Declared after the manager and therefore destroyed before it, while still outliving the
    // guard below.
    QWidget parent;
    {
        const TIconManager::TPassingUse use(manager);
        ASSERT_NE(manager.CreateLibPanel(&parent), nullptr);
    }
    // Nothing was loaded when this guard was made, so without the panel the groups would have been
    // dropped here.
    EXPECT_TRUE(manager.IsLoaded());
    manager.Unload();
    EXPECT_TRUE(manager.IsLoaded()) << "not while a panel shows them";
}

} // namespace
