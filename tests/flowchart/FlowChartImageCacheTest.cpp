// The flow chart's picture cache on disk: which index files load, the size rule that empties
// the folder, an index read with an error is not written back, and entries whose picture is
// gone leave the index at the next save.
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <pugixml.hpp>

#include "flowchart/UFlowChartImageCache.h"

namespace {

// The file is closed, and so flushed, when f goes out of scope on return; the cache can read it
// right after the call.
void WriteText(const QString& AFile, const QByteArray& AText)
{
    QFile f(AFile);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(AText);
}

// The cache finds a picture by its ID plus ".png". The uneven 4 x 3 size lets a later size check
// notice swapped sides.
void WritePicture(const QString& AFolder, const QString& AID)
{
    QImage image(4, 3, QImage::Format_ARGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(QDir(AFolder).filePath(AID + QStringLiteral(".png")), "PNG"));
}

// Builds an index whose items differ only in ID and the randomCode derived from it. An empty ID
// gives an attribute that is present but empty.
QByteArray Index(int AVersion, const QStringList& AIDs)
{
    QByteArray items;
    // The linkAreas text contains a closing bracket followed by a quote, which would end a plain
    // raw string early; hence its x delimiter.
    for (const QString& id : AIDs)
        items += QStringLiteral(R"(<item ID="%1" randomCode="rc-%1" scale="0.5" shell="wireframe:fffafafa:ff999999" originX="3" originY="4">)"
                                R"(<pages><page ID="M1" randomCode="m" isPage="False"/></pages>)"
                                R"x(<linkAreas><linkArea pageID="T" rect="(1,2,30,40)"/></linkAreas></item>)x")
                     .arg(id)
                     .toUtf8();
    return "<?xml version=\"1.0\"?><wirefold version=\"" + QByteArray::number(AVersion) + "\">" + items + "</wirefold>";
}

TEST(FlowChartImageCache, LoadsOnlyVersionTwoAndKeepsWhatItRead)
{
    struct Case {
        const char* Name;
        QByteArray Text;
        int Count;
        bool Loaded;
    };
    // Loaded tells apart two kinds of empty result. Another version yields no entries but still
    // counts as loaded, while malformed text does not. A duplicate keeps the entries read, A and
    // B, and yet blocks saving.
    const Case cases[] = {
        {"version 2", Index(2, {"A", "B"}), 2, true},
        {"version 1", Index(1, {"A", "B"}), 0, true},
        {"version 3", Index(3, {"A"}), 0, true},
        {"an item without ID is skipped", Index(2, {"A", ""}), 1, true},
        {"a duplicate ID makes it read-only", Index(2, {"A", "B", "A"}), 2, false},
        {"malformed", "<wirefold version=\"2\"><item ID=\"A\"", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // A new folder for each case, declared before the cache so that it outlives it.
        QTemporaryDir dir;
        WriteText(dir.filePath("Index.xml"), c.Text);
        TFlowChartImageCache cache(dir.path());
        cache.Load();
        EXPECT_EQ(cache.Count(), c.Count);
        EXPECT_EQ(cache.IsLoaded(), c.Loaded);
        // A read-only run leaves the index as it was.
        WritePicture(dir.path(), "A");
        // A has its picture and B has none, so an unblocked save in the duplicate case would write
        // an index without B and the comparison below would fail.
        cache.Save();
        QFile f(dir.filePath("Index.xml"));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        if (!c.Loaded) {
            EXPECT_EQ(f.readAll(), c.Text);
        }
    }
}

TEST(FlowChartImageCache, SaveDropsEntriesWithoutPictureAndKeepsTheirFields)
{
    QTemporaryDir dir;
    WriteText(dir.filePath("Index.xml"), Index(2, {"A", "B"}));
    WritePicture(dir.path(), "A");  // B's picture was deleted by hand
    TFlowChartImageCache cache(dir.path());
    cache.Load();
    // Loading does not look for the pictures: B still counts here and is dropped only by Save.
    ASSERT_EQ(cache.Count(), 2);
    cache.Save();

    // A second cache reads the folder afresh, so the count comes from the saved file and not from
    // memory.
    TFlowChartImageCache again(dir.path());
    again.Load();
    ASSERT_EQ(again.Count(), 1);
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_file(dir.filePath("Index.xml").toUtf8().constData()));
    const pugi::xml_node item = doc.child("wirefold").child("item");
    EXPECT_EQ(doc.child("wirefold").attribute("version").as_int(), 2);
    EXPECT_STREQ(item.attribute("ID").as_string(), "A");
    EXPECT_STREQ(item.attribute("randomCode").as_string(), "rc-A");
    // Invariant text whatever the locale.
    EXPECT_STREQ(item.attribute("scale").as_string(), "0.5");
    EXPECT_STREQ(item.attribute("shell").as_string(), "wireframe:fffafafa:ff999999");
    EXPECT_STREQ(item.child("pages").child("page").attribute("isPage").as_string(), "False");
    EXPECT_STREQ(item.child("linkAreas").child("linkArea").attribute("rect").as_string(), "(1,2,30,40)");
    EXPECT_TRUE(item.next_sibling("item").empty());

    // The query's scale and frame must match; the picture reads back.
    TFlowChartImageItem probe;
    const QString frame = QStringLiteral("wireframe:fffafafa:ff999999");
    // Each probe below changes one field of this query. A scale off by 0.00001 still matches and
    // one off by 0.1 does not; an empty frame does not match a set one.
    probe.Query = {"A", "rc-A", 0.5f, frame};
    EXPECT_TRUE(probe.IsEqual({"A", "rc-A", 0.50001f, frame}));
    EXPECT_FALSE(probe.IsEqual({"A", "rc-A", 0.6f, frame}));
    EXPECT_FALSE(probe.IsEqual({"A", "rc-A", 0.5f, QString()}));
    EXPECT_FALSE(probe.IsEqual({"A", "rc-A", 0.5f, QStringLiteral("simulation:fffafafa:ff999999")}));
    EXPECT_FALSE(probe.IsEqual({"A", "rc-B", 0.5f, frame}));
    EXPECT_EQ(again.QueryBitmap(probe).size(), QSize(4, 3));
}

TEST(FlowChartImageCache, OversizedIndexEmptiesTheFolderAndAnUnreadablePictureIsDeleted)
{
    QTemporaryDir dir;
    QByteArray big = Index(2, {"A"});
    // Pads a valid version 2 index with trailing spaces to one byte over the limit. The text stays
    // well formed, so only its size can be the reason for the empty result.
    big.append(QByteArray(int(TFlowChartImageCache::MaxIndexBytes) + 1 - big.size(), ' '));
    ASSERT_EQ(big.size(), TFlowChartImageCache::MaxIndexBytes + 1);
    WriteText(dir.filePath("Index.xml"), big);
    WritePicture(dir.path(), "A");
    // A file in a subfolder shows that the emptying goes below the top level, while the cache
    // folder itself stays.
    QDir().mkpath(dir.filePath("sub"));
    WriteText(dir.filePath("sub/x.bin"), "x");
    TFlowChartImageCache cache(dir.path());
    cache.Load();
    EXPECT_EQ(cache.Count(), 0);
    EXPECT_FALSE(QFile::exists(dir.filePath("Index.xml")));
    EXPECT_FALSE(QFile::exists(dir.filePath("A.png")));
    EXPECT_FALSE(QFile::exists(dir.filePath("sub/x.bin")));
    EXPECT_TRUE(QDir(dir.path()).exists());

    // A picture that does not decode is removed so that it is drawn anew.
    WriteText(dir.filePath("A.png"), "not a png");
    // The cache holds no entries by now, so the picture file is found through the query's ID
    // alone.
    TFlowChartImageItem item;
    item.Query = {"A", "r", 1, QString()};
    EXPECT_TRUE(cache.QueryBitmap(item).isNull());
    EXPECT_FALSE(QFile::exists(dir.filePath("A.png")));
    // An ID that is no plain token never names a path outside the folder.
    item.Query.PageID = QStringLiteral("../../x");
    // Joined as it is, this ID would lead two levels up. Only the folder of the resulting path is
    // checked, so the replacement file name may change freely.
    EXPECT_EQ(QFileInfo(item.FileName(dir.path())).absolutePath(), QFileInfo(dir.path()).absoluteFilePath());
}

} // namespace
