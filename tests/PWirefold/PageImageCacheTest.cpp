// The page image cache: pages drawn in parallel into the cache, exactly the changed pages
// drawn again, the lookup rules (scales, target widths, missing files, old indexes, pages
// that no longer exist), the index and descriptions on disk, and the clean-up at start.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <pugixml.hpp>

#include "ExportTestSupport.h"
#include "PWirefold/Caches/UWireCacheAdapter.h"
#include "PWirefold/Export/UPageRenderPool.h"

namespace {

class PageImageCache : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Dir.isValid());
        F = std::make_unique<TExportFixture>(TWirePlatform::WtMobile, QSize(375, 667));
        for (int i = 0; i < 8; ++i)
            Pages.append(F->AddPage(QStringLiteral("Page %1").arg(i), Controls(i), 375, 667));
        Open();
    }
    void TearDown() override
    {
        SetCacheManager(nullptr);
        Manager.reset();
    }

    static QString Controls(int AIndex)
    {
        return ExportCtl("L", "Label", 10 + AIndex * 5, 20, 200, 30, 0) + ExportCtl("B", "Button", 20, 80, 120, 40, 1);
    }

    // A manager over the folder, as at a start of the program.
    void Open()
    {
        SetCacheManager(nullptr);
        Manager.reset();
        Manager = std::make_unique<TWireCacheManager>(Dir.path());
        Manager->WaitForCleanUp();
        SetCacheManager(Manager.get());
        Manager->SetCacheAdapter(std::make_unique<TWireCacheAdapter>(F->Worker, &F->Doc));
    }

    // Saves the index and replaces a text in it.
    void SaveAndEditIndex(const QString& AFrom, const QString& ATo)
    {
        Manager->Save();
        QFile index(QDir(Dir.path()).filePath("Index.xml"));
        ASSERT_TRUE(index.open(QIODevice::ReadOnly));
        QString text = QString::fromUtf8(index.readAll());
        index.close();
        ASSERT_TRUE(text.contains(AFrom));
        text.replace(AFrom, ATo);
        ASSERT_TRUE(index.open(QIODevice::WriteOnly | QIODevice::Truncate));
        index.write(text.toUtf8());
    }

    TWireCacheAdapter& Adapter() { return *static_cast<TWireCacheAdapter*>(Manager->CacheAdapter()); }

    int CacheAll(const TWirePageCacheQueryParameter& AQuery)
    {
        TPageRenderPool pool(4);
        return Adapter().CachePages(*Manager, Pages, AQuery, pool);
    }

    // The page's content replaced, as an edit does: a new revision.
    void Edit(TWirePage* APage, const QString& AControls)
    {
        pugi::xml_document controls;
        ASSERT_TRUE(controls.load_string(("<controls>" + AControls + "</controls>").toUtf8().constData()));
        pugi::xml_node root = APage->PageDocument()->XmlDocument().document_element();
        root.remove_child("controls");
        root.append_copy(controls.document_element());
        APage->SetIsModified(true);
    }

    std::unique_ptr<TWirePageCache> Find(TWirePage* APage, float AScale = 1, float AWidth = 0, bool ASnap = false)
    {
        TWirePageCacheQueryParameter q(APage);
        q.Scale = AScale;
        q.Width = AWidth;
        q.OnlyContent = true;
        return Manager->FindPageCache(q, ASnap);
    }

    QTemporaryDir Dir;
    std::unique_ptr<TExportFixture> F;
    QList<TWirePage*> Pages;
    std::unique_ptr<TWireCacheManager> Manager;
};

TEST_F(PageImageCache, DrawsOnlyThePagesWhoseXmlChanged)
{
    TWirePageCacheQueryParameter query(QString{});
    query.OnlyContent = true;
    EXPECT_EQ(CacheAll(query), 8);
    EXPECT_EQ(CacheAll(query), 0);
    const QImage before = Find(Pages[5])->GetSnapBitmap();
    Edit(Pages[2], ExportCtl("S", "Shape", 0, 0, 300, 300, 0));
    Edit(Pages[5], ExportCtl("S", "Shape", 0, 0, 300, 300, 0));
    for (int i = 0; i < Pages.size(); ++i)
        EXPECT_EQ(Find(Pages[i]) != nullptr, i != 2 && i != 5) << "page " << i;
    EXPECT_EQ(CacheAll(query), 2);
    const QImage after = Find(Pages[5])->GetSnapBitmap();
    ASSERT_FALSE(after.isNull());
    EXPECT_EQ(after.size(), before.size());
    EXPECT_NE(after, before);
    // Kept across a restart through the index.
    Manager->Save();
    Open();
    EXPECT_EQ(CacheAll(query), 0);
}

TEST_F(PageImageCache, LookupRules)
{
    // Two scales of one page replace each other's single entry.
    ASSERT_TRUE(Find(Pages[0], 1, 0, true));
    EXPECT_TRUE(Find(Pages[0], 1));
    ASSERT_TRUE(Find(Pages[0], 2, 0, true));
    EXPECT_FALSE(Find(Pages[0], 1));
    EXPECT_TRUE(Find(Pages[0], 2));
    EXPECT_EQ(Find(Pages[0], 2)->GetSnapBitmap().width(), 375 * 2);

    // A target width matches within the run, never after a restart (it is not stored).
    auto wide = Find(Pages[1], 1, 750, true);
    ASSERT_TRUE(wide);
    EXPECT_EQ(wide->GetSnapBitmap().width(), 750);
    EXPECT_TRUE(Find(Pages[1], 1, 750));
    Manager->Save();
    Open();
    EXPECT_FALSE(Find(Pages[1], 1, 750));
    EXPECT_TRUE(Find(Pages[0], 2));

    // An image file deleted by hand: the next lookup draws the page again.
    ASSERT_TRUE(QFile::remove(QDir(Dir.path()).filePath(Pages[0]->ID())));
    EXPECT_FALSE(Find(Pages[0], 2));
    EXPECT_TRUE(Find(Pages[0], 2, 0, true));
    EXPECT_TRUE(Find(Pages[0], 2));

    // A query without key for a page that is gone: nothing, and nothing drawn.
    TWirePageCacheQueryParameter gone(QStringLiteral("F0000000-0000-4000-8000-00000000DEAD"));
    EXPECT_FALSE(Manager->FindPageCache(gone, true));
    EXPECT_FALSE(QFile::exists(QDir(Dir.path()).filePath(gone.PageID)));
    // Without key for a page that exists: the page's revision is taken.
    TWirePageCacheQueryParameter keyless(Pages[0]->ID());
    keyless.Scale = 2;
    keyless.OnlyContent = true;
    EXPECT_TRUE(Manager->FindPageCache(keyless, false));
    EXPECT_EQ(keyless.Key, Pages[0]->RandomCode());
}

TEST_F(PageImageCache, IndexAndDescriptionOnDisk)
{
    TWirePageCacheQueryParameter q(Pages[3]);
    q.Scale = 1.5f;
    q.IncludeBorder = true;
    q.Margin = TBounds{1, 2, 3, 4};
    q.IncludeComData = true;
    auto entry = Manager->FindPageCache(q, true);
    ASSERT_TRUE(entry);
    Manager->Save();
    QFile index(QDir(Dir.path()).filePath("Index.xml"));
    ASSERT_TRUE(index.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(index.readAll());
    EXPECT_TRUE(text.contains(R"(<Wirefold version="1.5">)"));
    EXPECT_TRUE(text.contains(R"(encrypt="False")"));
    EXPECT_TRUE(text.contains(R"(scale="1.5")"));
    EXPECT_TRUE(text.contains(R"x(margin="(1,2,3,4)")x"));
    EXPECT_TRUE(text.contains(R"(includeBorder="True")"));
    QFile description(QDir(Dir.path()).filePath(Pages[3]->ID() + "-cache.xml"));
    ASSERT_TRUE(description.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(description.readAll()).contains(R"(title="Page 3")"));
    description.close();

    Open();
    auto again = Manager->FindPageCache(q, false);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->Title, "Page 3");
    EXPECT_FLOAT_EQ(again->Scale, 1.5f);
    // An unreadable description is deleted and the entry counts as missing.
    ASSERT_TRUE(description.open(QIODevice::WriteOnly | QIODevice::Truncate));
    description.write("<page");
    description.close();
    EXPECT_FALSE(Manager->FindPageCache(q, false));
    EXPECT_FALSE(QFile::exists(description.fileName()));
}

TEST_F(PageImageCache, OldIndexesEmptyTheFolder)
{
    struct Case {
        const char* Version;
        bool Kept;
    };
    for (const Case& c : {Case{"1.3", false}, Case{"1.10", false}, Case{"1.5", true}, Case{"1.4", true}}) {
        SCOPED_TRACE(c.Version);
        ASSERT_TRUE(Find(Pages[0], 1, 0, true));
        SaveAndEditIndex(R"(version="1.5")", QStringLiteral(R"(version="%1")").arg(c.Version));
        Open();
        EXPECT_EQ(Manager->IndexCount(), c.Kept ? 1 : 0);
        EXPECT_EQ(QFile::exists(QDir(Dir.path()).filePath(Pages[0]->ID())), c.Kept);
    }
}

TEST_F(PageImageCache, EncipheredEntriesAreDrawnAgain)
{
    ASSERT_TRUE(Find(Pages[0], 1, 0, true));
    // An index of an older version without the attribute reads as enciphered.
    SaveAndEditIndex(R"( encrypt="False")", QString());
    Open();
    EXPECT_EQ(Manager->IndexCount(), 1);
    EXPECT_FALSE(Find(Pages[0]));
    EXPECT_TRUE(Find(Pages[0], 1, 0, true));
    EXPECT_TRUE(Find(Pages[0]));
}

TEST_F(PageImageCache, StartEmptiesAFolderAbove300MiB)
{
    ASSERT_TRUE(Find(Pages[0], 1, 0, true));
    Manager->Save();
    QDir(Dir.path()).mkpath("sub");
    QFile big(QDir(Dir.path()).filePath("sub/big"));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    // Sparse: takes no room, counts with its length.
    ASSERT_TRUE(big.resize(TWireCacheManager::MaxFolderBytes + 1));
    big.close();
    Open();
    EXPECT_FALSE(QFile::exists(big.fileName()));
    EXPECT_FALSE(QFile::exists(QDir(Dir.path()).filePath(Pages[0]->ID())));
    EXPECT_TRUE(QDir(Dir.path()).exists("sub"));
    EXPECT_FALSE(Find(Pages[0]));
}

TEST(PageImageCacheNames, IdsFromContentStayInsideTheFolder)
{
    EXPECT_EQ(WireCache::SafeID("A0000000-0000-4000-8000-000000000001"), "A0000000-0000-4000-8000-000000000001");
    for (const char* hostile : {"../../x", "a/b", "..", "", "x\ny"}) {
        SCOPED_TRACE(hostile);
        const QString safe = WireCache::SafeID(QString::fromUtf8(hostile));
        EXPECT_EQ(safe.size(), 32);
        EXPECT_FALSE(safe.contains(u'/'));
        EXPECT_FALSE(safe.contains(u'.'));
    }
    EXPECT_EQ(WireCache::TextRect("(1,2.5,3,4)"), QRectF(QPointF(1, 2.5), QPointF(3, 4)));
    EXPECT_EQ(WireCache::TextRect("(1,2,3)"), QRectF());
    EXPECT_EQ(WireCache::RectText(QRectF(QPointF(1, 2.5), QPointF(3, 4))), "(1,2.5,3,4)");
}

TEST(PageImageCacheNames, TitlesFromContentNameOneEntry)
{
    const struct {
        QString Title, Safe;
    } cases[] = {
        {"Home", "Home"},
        {"..", "_"},
        {".", "_"},
        {"", "_"},
        {"../etc/passwd", ".._etc_passwd"},
        {"a\\b", "a_b"},
        {QString("tab\there"), "tab_here"},
        {QString::fromUtf8("Startseite \xc3\xbc"), QString::fromUtf8("Startseite \xc3\xbc")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Title.toStdString());
        EXPECT_EQ(WireCache::SafeTitle(c.Title), c.Safe);
    }
    // Cut at 200 bytes without splitting a character: 3-byte characters fit 66 times.
    const QString chinese(100, QChar(0x9875));
    EXPECT_EQ(WireCache::SafeTitle(chinese), QString(66, QChar(0x9875)));
    const QString emoji = QString::fromUtf8("\xf0\x9f\x98\x80").repeated(60);
    EXPECT_EQ(WireCache::SafeTitle(emoji).toUtf8().size(), 200);
}

} // namespace
