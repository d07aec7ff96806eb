// Picture export: the folder tree and file names the walk gives (duplicates, outline
// numbers, serial numbers, hidden pages, hostile titles), the staged write that leaves the
// target untouched on a cancel, a full disk or a name that cannot be replaced, JPEG on
// white, the phone page size limit, and a project of 50 pages.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <cerrno>
#include <gtest/gtest.h>

#include "ExportTestSupport.h"
#include "PCommon/Language/UMessageID.h"
#include "PWirefold/Caches/UWireCache.h"
#include "PWirefold/Caches/UWireCacheAdapter.h"
#include "PWirefold/Export/UExportUtils.h"
#include "PWirefold/Export/UPageRenderPool.h"
#include "Tavren/Tavren.Error.h"
#include "support/QtPrinters.h"
#include "support/TestSupport.h"

namespace {

// Every entry below the folder (hidden ones too), relative, sorted.
QStringList Tree(const QString& AFolder)
{
    // Hidden entries are listed so that a staging folder left behind by an export would show up in
    // a comparison. QDirIterator promises no order, so the sort is what lets two walks be compared
    // as lists.
    QStringList files;
    QDirIterator it(AFolder, QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(AFolder).relativeFilePath(it.next());
    files.sort();
    return files;
}

// Folders are left out here, unlike in Tree, so an expected list names pictures only and an empty
// folder goes unnoticed.
QStringList Files(const QString& AFolder)
{
    QStringList files;
    QDirIterator it(AFolder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(AFolder).relativeFilePath(it.next());
    files.sort();
    return files;
}

// A file that cannot be opened reads as empty bytes. A check for "old picture" therefore also
// fails when the file is gone, but a check that the content differs needs a second look at the
// file.
QByteArray ReadAll(const QString& AFile)
{
    QFile f(AFile);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class ExportPictures_ : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A failed ASSERT in SetUp skips the test body, while TearDown still runs, then with
        // Manager still null.
        ASSERT_TRUE(CacheDir.isValid() && Target.isValid());
        F = std::make_unique<TExportFixture>(TWirePlatform::WtMobile, QSize(375, 667));
        Manager = std::make_unique<TWireCacheManager>(CacheDir.path());
        Manager->WaitForCleanUp();
        SetCacheManager(Manager.get());
        // The adapter is given the worker and the address of the document, both held by F, so F
        // has to stay alive as long as the manager does.
        Manager->SetCacheAdapter(std::make_unique<TWireCacheAdapter>(F->Worker, &F->Doc));
        Setting.FilePath = Target.path();
    }
    void TearDown() override
    {
        // The writer is set through a static call and outlives a single job. The tests' writers
        // capture their own locals by reference, so one left in place would reach into a finished
        // test from the next one.
        ExportPictures::SetFileWriter(nullptr);
        // The manager was installed as a raw pointer, so it is taken out before the object is
        // destroyed. Both steps happen while F, which the adapter points into, still exists.
        SetCacheManager(nullptr);
        Manager.reset();
    }

    // Makes a page 375 wide with one label and one button, so its picture has something drawn on
    // it. AH is the page height; a null AParent puts the page directly below the main module.
    TWirePage* Page(const QString& ATitle, TWireAbstractNode* AParent, int AH = 667)
    {
        TWirePage* page = F->AddPage(ATitle, ExportCtl("L", "Label", 10, 20, 200, 30, 0)
                                                 + ExportCtl("B", "Button", 20, 80, 120, 40, 1),
                                     375, AH, QString(), AParent);
        // The document makes new titles unique; pages of users' projects need not have them.
        page->SetTitle(ATitle);
        return page;
    }

    // Module "Shop": Home, Home, Home(1), a hidden page Secret with a shown child Inside;
    // module "../evil": pages "a/b" and "..".
    void BuildTree()
    {
        Shop = F->Doc.AddModule(F->Doc.MainModule(), QStringLiteral("Shop"));
        Shop->SetTitle(QStringLiteral("Shop"));
        // These three titles collide on purpose: the second Home needs Home(1), which the third
        // page already has as its own title, so the plain export has to end up with Home, Home(1)
        // and Home(1)(1).
        Page("Home", Shop);
        Page("Home", Shop);
        Page("Home(1)", Shop);
        Secret = Page("Secret", Shop);
        // Only Secret itself is hidden. Inside keeps its own shown state, which lets the cases
        // tell a hidden page from a shown page below a hidden one.
        Secret->SetIsShowNode(false);
        Page("Inside", Secret);
        Evil = F->Doc.AddModule(F->Doc.MainModule(), QStringLiteral("../evil"));
        Evil->SetTitle(QStringLiteral("../evil"));
        Page("a/b", Evil);
        Page("..", Evil);
    }

    // Success and Failed both stay false when neither callback fires, which is how a cancelled run
    // shows in the tests.
    struct TOutcome {
        bool Success = false, Failed = false, Cancelled = false;
        QString Failure;
        QStringList Written;
    };

    // Runs one export from start to end and collects what it reported. The callbacks write into
    // the local outcome by reference; the job is declared after it and so is destroyed first.
    TOutcome Run(const QList<TWireAbstractNode*>& ANodes, const std::function<void(TExportPicture&)>& APrepare = nullptr)
    {
        TOutcome o;
        TExportPicture job(F->Worker, ANodes);
        job.SetSetting(Setting);
        job.SuccessProc = [&] { o.Success = true; };
        job.FailProc = [&](const QString& AText) {
            o.Failed = true;
            o.Failure = AText;
        };
        // The job is handed out after its callbacks are set and before Start, so a test can keep
        // its address and act on it during the run. That address is good only until Run returns.
        if (APrepare)
            APrepare(job);
        job.Start();
        // The results are read straight after Start, without an event loop in between: the export
        // has to be over when Start returns, which the check on IsRunning confirms.
        o.Written = job.WrittenFiles();
        EXPECT_FALSE(job.IsRunning());
        return o;
    }

    // Members are destroyed in reverse order, so the two folders are removed last, after the
    // objects that work with them.
    QTemporaryDir CacheDir, Target;
    std::unique_ptr<TExportFixture> F;
    std::unique_ptr<TWireCacheManager> Manager;
    // Each Run takes the settings as they stand at that moment, so a change made for one run also
    // holds for the later runs of the same test.
    TExportPictureSetting Setting;
    TWireModule* Shop = nullptr;
    TWireModule* Evil = nullptr;
    TWirePage* Secret = nullptr;
};

TEST_F(ExportPictures_, TheWalkNamesFilesAsTheTreeAndTheOptionsSay)
{
    BuildTree();
    // An outline number is the module's place among the main module's children, counted from 1. It
    // is computed because the fixture project may hold nodes of its own. With Shop at index 2, n
    // is 3, the first Home is "3.1 Home.png" and the module added after it gets 4.
    const QString n = QString::number(F->Doc.MainModule()->NodeItems().indexOf(Shop) + 1);
    struct TCase {
        const char* Name;
        std::function<void(TExportPictureSetting&)> Set;
        QStringList Expected;
    };
    // In the expected names a slash becomes an underscore, so "a/b" gives a_b and "../evil" gives
    // .._evil, and a bare ".." becomes a single underscore. Serial numbers start again at 01 in
    // each module's folder, and as they already make the names unique, the two Home pages need no
    // suffix there.
    const TCase cases[] = {
        {"plain: duplicates numbered, the hidden page and its child left out, hostile titles kept inside",
         [](TExportPictureSetting&) {},
         {"Shop/Home(1)(1).png", "Shop/Home(1).png", "Shop/Home.png", ".._evil/_.png", ".._evil/a_b.png"}},
        {"children of hidden pages, in the hidden page's folder",
         [](TExportPictureSetting& s) {
             // The child goes into a folder named after its hidden parent, while the parent gets
             // no picture of its own.
             s.IncludeChildPage = true;
             s.IsShowPageParentHidden = true;
         },
         {"Shop/Home(1)(1).png", "Shop/Home(1).png", "Shop/Home.png", "Shop/Secret/Inside.png", ".._evil/_.png",
          ".._evil/a_b.png"}},
        {"hidden pages too",
         [](TExportPictureSetting& s) {
             // A page with children has its own picture inside its folder, so Secret lands beside
             // Inside as Secret/Secret.png.
             s.IncludeChildPage = true;
             s.IShowHidePage = true;
         },
         {"Shop/Home(1)(1).png", "Shop/Home(1).png", "Shop/Home.png", "Shop/Secret/Inside.png",
          "Shop/Secret/Secret.png", ".._evil/_.png", ".._evil/a_b.png"}},
        {"serial numbers padded to two digits",
         [](TExportPictureSetting& s) { s.AutoAddSerialNumber = true; },
         {"Shop/01-Home.png", "Shop/02-Home.png", "Shop/03-Home(1).png", ".._evil/01-a_b.png", ".._evil/02-_.png"}},
        {"outline numbers",
         [](TExportPictureSetting& s) {
             // With both options on, the outline number and a space replace the padded serial
             // number. The title ".." is kept here, as the number stands before it: "..", then
             // ".png", reads "...png".
             s.AutoAddSerialNumber = true;
             s.AutoSortPage = true;
         },
         {QStringLiteral("Shop/%1.1 Home.png").arg(n), QStringLiteral("Shop/%1.2 Home.png").arg(n),
          QStringLiteral("Shop/%1.3 Home(1).png").arg(n),
          QStringLiteral(".._evil/%1.1 a_b.png").arg(n.toInt() + 1), QStringLiteral(".._evil/%1.2 ...png").arg(n.toInt() + 1)}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Each case gets its own folder and default settings, so neither files nor options of one
        // case can reach the next.
        QTemporaryDir target;
        Setting = TExportPictureSetting();
        Setting.FilePath = target.path();
        c.Set(Setting);
        const TOutcome o = Run({Shop, Evil});
        EXPECT_TRUE(o.Success) << o.Failure.toStdString();
        // The lists above are in reading order, whereas Files returns them sorted, so both sides
        // need the same sort.
        QStringList expected = c.Expected;
        expected.sort();
        EXPECT_EQ(Files(target.path()), expected);
        // The count catches two pages written under the same name, which would give more entries
        // than files on the disk.
        EXPECT_EQ(o.Written.size(), expected.size());
        // Every file is a picture of the page.
        for (const QString& f : Files(target.path()))
            EXPECT_FALSE(QImage(QDir(target.path()).filePath(f)).isNull()) << f.toStdString();
    }
}

TEST_F(ExportPictures_, ACancelOrAFailureLeavesTheTargetAsItWas)
{
    // Each part of this test compares the target with a listing taken before the run. Tree
    // compares names only, so the content of the old picture is read separately.
    BuildTree();
    // A picture of an earlier export, which only a finished export may replace.
    ASSERT_TRUE(QDir(Target.path()).mkpath("Shop"));
    {
        QFile old(QDir(Target.path()).filePath("Shop/Home.png"));
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old picture");
    }
    const QStringList before = Tree(Target.path());

    // Cancelled after two pages were written.
    int writes = 0;
    bool cancelProc = false;
    TExportPicture* running = nullptr;
    ExportPictures::SetFileWriter([&](const QString& AFile, const QByteArray& AData) {
        // The cancel comes from inside the second write, while the job is running. That write
        // still finishes and reports 0, so it is the cancel and not a write error that ends the
        // run.
        if (++writes == 2)
            running->Cancel([&] { cancelProc = true; });
        QFile f(AFile);
        return f.open(QIODevice::WriteOnly) && f.write(AData) == AData.size() ? 0 : EIO;
    });
    TOutcome o = Run({Shop, Evil}, [&](TExportPicture& AJob) { running = &AJob; });
    EXPECT_TRUE(cancelProc);
    EXPECT_FALSE(o.Success);
    EXPECT_FALSE(o.Failed);
    // The count stays at 2, so no further picture is written once the cancel has been asked for.
    EXPECT_EQ(writes, 2);
    EXPECT_EQ(Tree(Target.path()), before);
    EXPECT_EQ(ReadAll(QDir(Target.path()).filePath("Shop/Home.png")), QByteArray("old picture"));

    // The disk fills up at the third picture.
    writes = 0;
    // A writer returns 0 or an errno value. Two pictures are already written when the third call
    // reports ENOSPC, so the run has something to take back.
    ExportPictures::SetFileWriter([&](const QString& AFile, const QByteArray& AData) {
        if (++writes == 3)
            return ENOSPC;
        QFile f(AFile);
        return f.open(QIODevice::WriteOnly) && f.write(AData) == AData.size() ? 0 : EIO;
    });
    o = Run({Shop, Evil});
    EXPECT_TRUE(o.Failed);
    EXPECT_FALSE(o.Success);
    // The error number has to reach the user as words, not merely as a failed run.
    EXPECT_TRUE(o.Failure.contains(QStringLiteral("not enough disk space"))) << o.Failure.toStdString();
    EXPECT_EQ(Tree(Target.path()), before);
    EXPECT_EQ(ReadAll(QDir(Target.path()).filePath("Shop/Home.png")), QByteArray("old picture"));

    // A folder where a picture should go cannot be replaced: the job names it.
    ExportPictures::SetFileWriter(nullptr);
    // The folder carries the exact name of a picture. Shop comes before this module in the list,
    // so the unchanged tree also shows that none of Shop's new pictures, such as Shop/Home(1).png,
    // stay behind.
    ASSERT_TRUE(QDir(Target.path()).mkpath(".._evil/a_b.png"));
    const QStringList withFolder = Tree(Target.path());
    o = Run({Shop, Evil});
    EXPECT_TRUE(o.Failed);
    EXPECT_TRUE(o.Failure.contains(QDir(Target.path()).filePath(".._evil/a_b.png"))) << o.Failure.toStdString();
    EXPECT_EQ(Tree(Target.path()), withFolder);

    // A target folder that does not exist yet is made, and taken away again on a failure.
    const QString fresh = QDir(Target.path()).filePath("new/deeper");
    // Two levels are missing, "new" and "deeper". Checking for "new" afterwards proves that the
    // outer one is removed too, not just the innermost.
    Setting.FilePath = fresh;
    writes = 0;
    ExportPictures::SetFileWriter([&](const QString&, const QByteArray&) { return ENOSPC; });
    o = Run({Shop});
    EXPECT_TRUE(o.Failed);
    EXPECT_FALSE(QFileInfo::exists(QDir(Target.path()).filePath("new")));

    // Then a finished export replaces the old picture.
    ExportPictures::SetFileWriter(nullptr);
    Setting.FilePath = Target.path();
    // Only Shop is exported, because the folder standing in for a_b.png is still there and would
    // make the other module fail again.
    o = Run({Shop});
    EXPECT_TRUE(o.Success) << o.Failure.toStdString();
    EXPECT_NE(ReadAll(QDir(Target.path()).filePath("Shop/Home.png")), QByteArray("old picture"));
    // A missing file would also differ from the old picture, so the new one has to load as an
    // image.
    EXPECT_FALSE(QImage(QDir(Target.path()).filePath("Shop/Home.png")).isNull());
    for (const QString& entry : Tree(Target.path()))
        EXPECT_FALSE(entry.contains(QStringLiteral(".wirefold-export"))) << entry.toStdString();
}

// The files hold the pages exactly as they are drawn alone: opaque pages and pages on a
// transparent background (translucent and fully transparent pixels), pages drawn on the
// render threads and the canvas's own page.
TEST_F(ExportPictures_, PicturesHoldThePagesPixelForPixel)
{
    TWireModule* module = F->Doc.AddModule(F->Doc.MainModule(), QStringLiteral("Pixels"));
    QList<TWirePage*> pages;
    // Positions and sizes shift with i, so a picture saved under another page's name would differ
    // from the expected one.
    for (int i = 0; i < 5; ++i) {
        TWirePage* page = F->AddPage(QStringLiteral("P%1").arg(i),
                                     ExportCtl("L", "Label", 10 + i, 20, 200, 30, 0)
                                         + ExportCtl("B", "Button", 20, 80 + 7 * i, 120, 40, 1)
                                         + ExportCtl("C", "Circle", 150, 300, 60 + i, 60, 2)
                                         + ExportCtl("S", "Shape", 40, 500, 200, 90, 3),
                                     375, 667, QString(), module);
        page->SetTitle(QStringLiteral("P%1").arg(i));
        pages.append(page);
    }
    // The third page is put on the canvas so that this run covers both ways of drawing; the other
    // four are drawn from their documents.
    F->Worker->LoadPage(pages[2], false, false);
    Setting.Scale = 2;
    for (const bool transparent : {false, true}) {
        SCOPED_TRACE(transparent ? "transparent" : "opaque");
        Setting.Transprant = transparent;
        const TOutcome o = Run({module});
        ASSERT_TRUE(o.Success) << o.Failure.toStdString();
        ASSERT_EQ(o.Written.size(), pages.size());
        // These values describe the same drawing as the export's settings, with everything beyond
        // the page content switched off. Going through the cache adapter's OptionsOf turns them
        // into render options, so a mismatch here would show as differing pixels.
        TWirePageCacheQueryParameter q(QString{});
        q.Transparent = transparent;
        q.OnlyContent = true;
        q.Scale = 2;
        q.IncludeBorder = false;
        q.IncludeOverBoundsCom = false;
        q.IncludeComment = false;
        q.IncludeOverBoundsCommentCom = false;
        q.IsEffectiveArea = false;
        q.ShellOS = Setting.ShellOS;
        q.ShellDrawMode = Setting.ShellDrawMode;
        const TExportOptions options = TWireCacheAdapter::OptionsOf(q);
        // Records whether at least one pixel on the five pages was not fully opaque. Without it, a
        // transparent run that drew opaque pages on both sides would still compare equal.
        bool translucent = false;
        for (int i = 0; i < pages.size(); ++i) {
            // The canvas's page is drawn from the canvas, the others from their documents.
            QImage image;
            if (i == 2) {
                image = TExportBitmapUtil::SnapBitmapWithImg(F->Worker, options);
            } else {
                const TPageRenderResult drawn = TPageRenderPool::RenderOne(
                    TPageRenderInput::FromPage(pages[i], F->Params, &F->Worker->Params()), options);
                ASSERT_FALSE(drawn.Failed()) << drawn.Failure.toStdString();
                image = drawn.Image;
            }
            // Both images are brought to one format first, since the drawn image and the one read
            // from PNG may store their pixels differently.
            const QImage expected = image.convertToFormat(QImage::Format_ARGB32);
            const QImage file = QImage(o.Written[i], "PNG").convertToFormat(QImage::Format_ARGB32);
            ASSERT_EQ(file.size(), expected.size()) << o.Written[i].toStdString();
            EXPECT_TRUE(file == expected) << o.Written[i].toStdString();
            for (int y = 0; y < expected.height() && !translucent; ++y)
                for (int x = 0; x < expected.width() && !translucent; ++x)
                    translucent = qAlpha(expected.pixel(x, y)) != 255;
        }
        EXPECT_EQ(translucent, transparent);
    }
}

// A page that cannot be read, or read but not drawn (too tall to build), among pages that
// can: the export fails, and no picture of the run is left behind.
TEST_F(ExportPictures_, APageThatCannotBeDrawnFailsTheExport)
{
    for (const bool unreadable : {true, false}) {
        SCOPED_TRACE(unreadable ? "unreadable" : "too tall");
        TWireModule* module = F->Doc.AddModule(F->Doc.MainModule(), QStringLiteral("Mixed"));
        // Six good pages come before the bad one and six after it, so the failure falls in the
        // middle of a run with other pictures in progress.
        for (int i = 0; i < 6; ++i)
            Page(QStringLiteral("Good %1").arg(i), module);
        // The raw data breaks off inside an attribute, so it cannot be parsed. The other page is
        // well formed and fails only because of its height of 20,000.
        TWirePage* bad = unreadable ? F->AddRawPage("Bad", QByteArray("<wireup><controls><control controlTypeID="), module)
                                    : Page("Bad", module, 20000);
        bad->SetTitle(QStringLiteral("Bad"));
        for (int i = 6; i < 12; ++i)
            Page(QStringLiteral("Good %1").arg(i), module);
        const TOutcome o = Run({module});
        EXPECT_TRUE(o.Failed);
        EXPECT_FALSE(o.Success);
        EXPECT_TRUE(o.Written.isEmpty());
        // Tree lists folders as well, so the module's folder must be gone along with the pictures.
        EXPECT_TRUE(Tree(Target.path()).isEmpty()) << Tree(Target.path()).join(' ').toStdString();
    }
}

TEST_F(ExportPictures_, JpegPicturesAreOnWhite)
{
    TWirePage* page = Page("Plain", nullptr);
    // Transparency is asked for although JPEG has no alpha channel, so the clear parts of the page
    // need a background colour.
    Setting.Transprant = true;
    Setting.FileExtension = QStringLiteral(".jpg");
    Setting.Quality = 90;
    const TOutcome o = Run({page});
    ASSERT_TRUE(o.Success) << o.Failure.toStdString();
    ASSERT_EQ(o.Written.size(), 1);
    EXPECT_TRUE(o.Written.first().endsWith(QStringLiteral("/Plain.jpg")));
    const QImage jpg(o.Written.first(), "JPG");
    ASSERT_FALSE(jpg.isNull());
    // The sample lies two pixels in from the bottom right corner, far from the label and the
    // button, which end at 50 and 120 from the top. A floor of 245 instead of 255 leaves room for
    // JPEG loss.
    const QColor corner = jpg.pixelColor(jpg.width() - 2, jpg.height() - 2);
    EXPECT_GE(corner.red(), 245);
    EXPECT_GE(corner.green(), 245);
    EXPECT_GE(corner.blue(), 245);
}

TEST_F(ExportPictures_, PhonePagesStayWithinSixThousandPixels)
{
    struct TCase {
        TWirePlatform Platform;
        float Scale;
        QSizeF Page;
        bool Facade;
        float Expected;
    };
    const TBounds shell{20, 80, 40, 160};  // 20 + 20 wider, 80 + 80 higher
    // The longer side times the scale may not pass 6,000 on phones and tablets. 4,000 at 3x would
    // be 12,000, so the scale drops to 6,000 / 4,000 = 1.5, while 2,000 at 2x is 4,000 and stays.
    // With the shell drawn, 2,160 becomes 2,200 wide before the division. Web pages keep their
    // scale at any size.
    const TCase cases[] = {
        {TWirePlatform::WtMobile, 3, QSizeF(375, 4000), false, 1.5f},
        {TWirePlatform::WtMobile, 2, QSizeF(375, 2000), false, 2.0f},
        {TWirePlatform::WtPad, 3, QSizeF(2160, 1000), true, 6000.0f / 2200},
        {TWirePlatform::WtWeb, 3, QSizeF(1440, 4000), false, 3.0f},
    };
    for (const TCase& c : cases)
        EXPECT_FLOAT_EQ(ExportPictures::AdjustPageScale(c.Platform, c.Scale, c.Page, shell, c.Facade, false, QRectF()),
                        c.Expected);
    // Components outside the page count when they are exported.
    EXPECT_FLOAT_EQ(ExportPictures::AdjustPageScale(TWirePlatform::WtMobile, 3, QSizeF(375, 667), shell, false, true,
                                                    QRectF(0, 0, 375, 3000)),
                    2.0f);

    // The export itself: a page 4,000 units tall at 3x gives a picture 6,000 pixels tall.
    TWirePage* tall = Page("Tall", nullptr, 4000);
    Setting.Scale = 3;
    const TOutcome o = Run({tall});
    ASSERT_TRUE(o.Success) << o.Failure.toStdString();
    const QImage image(o.Written.value(0));
    // The run asks for 3x but the limit brings it down to 1.5, and 4,000 x 1.5 is 6,000.
    EXPECT_EQ(image.height(), 6000);
}

TEST_F(ExportPictures_, FiftyPagesExportInTreeOrder)
{
    TWireModule* module = F->Doc.AddModule(F->Doc.MainModule(), QStringLiteral("Fifty"));
    // The number is padded to two digits, giving "Page 01" to "Page 50".
    for (int i = 0; i < 50; ++i)
        Page(QStringLiteral("Page %1").arg(i + 1, 2, 10, QLatin1Char('0')), module);
    Setting.AutoAddSerialNumber = true;
    Setting.Scale = 2;
    const TOutcome o = Run({module});
    ASSERT_TRUE(o.Success) << o.Failure.toStdString();
    ASSERT_EQ(o.Written.size(), 50);
    // Written is checked by index, so the order of the list has to follow the tree and not the
    // order in which pages happen to be finished. Both markers take the same number: the first
    // file is "Fifty/01-Page 01.png".
    for (int i = 0; i < 50; ++i)
        EXPECT_TRUE(o.Written[i].endsWith(QStringLiteral("Fifty/%1-Page %1.png").arg(i + 1, 2, 10, QLatin1Char('0'))))
            << o.Written[i].toStdString();
    // The last page is 375 wide and exported at 2x, hence 750.
    EXPECT_EQ(QImage(o.Written.last()).width(), 750);
}

TEST_F(ExportPictures_, AnEmptyListDoesNothing)
{
    // One flag serves both callbacks, since an empty list must report neither success nor failure.
    bool called = false;
    TExportPicture job(F->Worker, {});
    job.SuccessProc = [&] { called = true; };
    job.FailProc = [&](const QString&) { called = true; };
    job.Start();
    EXPECT_FALSE(called);
    EXPECT_TRUE(Tree(Target.path()).isEmpty());
    // A null worker is refused by the constructor itself, so no job exists that could be started.
    EXPECT_EQ(testsupport::MessageOf<Exception>([] { TExportPicture(nullptr, {}); }), QStringLiteral("Parameter is null."));
}

} // namespace
