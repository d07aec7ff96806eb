// Icon libraries: the archive index, the archive reader (also against hostile archives),
// library groups with their order, look-ups, search and tags, the recent list and the
// chip layout of the tag row.
#include <gtest/gtest.h>

#include "support/IconFixture.h"
#include "Tavren/Tavren.Error.h"
#include "libraries/icons/FrameIconPanel.h"
#include "libraries/icons/UIconLibrary.h"
#include "support/EnglishTexts.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <thread>

using namespace iconfixture;
using testsupport::TempFolder;

namespace {
// Builds small icon archives in memory or in temporary folders and checks the chain from index
// parsing through entry extraction to groups, tags and the recent list. The index document gives
// group names and priorities, the load strategy reads the archive's entries, and a group joins
// several archives into one icon list with look-up and search. A group must have its folder and
// recent file set before LoadLibs, and its icons are looked up after that. The last tests cover
// the tag row and the icon list's columns. The environment registered here, which googletest owns
// and deletes, runs before the tests that compare English messages and titles.
const auto* const registered = ::testing::AddGlobalTestEnvironment(new testsupport::EnglishTexts);

// Turns a throw into text, so a test can compare the message or merely ask whether something was
// thrown. Only std::exception and its descendants are caught; anything else passes through and
// fails the test.
QString ErrorOf(const std::function<void()>& AAction)
{
    try {
        AAction();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    }
    // The marker stands for a normal return. Callers that only need to know that something was
    // thrown test for its first characters, "<no".
    return QStringLiteral("<no exception>");
}

// Keeps the list's order, so comparing the result checks the sequence as well as the members.
QStringList Ids(const QList<TWireIconAsset*>& AList)
{
    QStringList ids;
    for (auto* a : AList)
        ids << a->ID();
    return ids;
}

QStringList TagIds(const TIconTagSource* ATag)
{
    QStringList ids;
    for (auto* a : ATag->List)
        ids << a->ID();
    return ids;
}

// Every file below the folder, relative.
QSet<QString> FilesBelow(const QString& AFolder)
{
    QSet<QString> files;
    // Hidden files and subfolders are included so that a copy dropped anywhere below the folder
    // shows up. The caller compares sets because the iterator promises no order.
    QDirIterator it(AFolder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.insert(QDir(AFolder).relativeFilePath(it.next()));
    return files;
}
} // namespace

// ---- index ----

TEST(IconLibDocument, ReadsParamsGroupsAndItemsAsTheIndexGivesThem)
{
    TIconLibDocument doc;
    QByteArray xml = IndexXml(QStringLiteral("tvFix"), PngItems(), QStringLiteral("StTop"), QStringLiteral("CtCustom"));
    // Blanks around an ID go; the group's text is taken as it stands.
    xml.replace("id=\"Back.png\"", "id=\" \tBack.png \"");
    doc.LoadFromBytes(xml);
    EXPECT_EQ(doc.LibParams.LibName, QStringLiteral("tvFix"));
    EXPECT_EQ(doc.LibParams.OwnerType, TIconOwnerType::CtCustom);
    EXPECT_EQ(doc.LibParams.SortType, TIconSortType::StTop);
    // The checks below index into the list, so a wrong count has to end the test here.
    ASSERT_EQ(doc.LibItemList.size(), 3u);
    EXPECT_EQ(doc.LibItemList[0].ID, QStringLiteral("Back.png"));
    EXPECT_EQ(doc.LibItemList[0].Priority, 5);
    EXPECT_EQ(doc.LibItemList[0].GroupName, QStringLiteral("Direction/Arrow"));
    // The document keeps the search words as one comma-separated string. Splitting them happens
    // later: a loaded icon's SearchKeys holds back, arrow and left as three entries.
    EXPECT_EQ(doc.LibItemList[0].SearchEn, QStringLiteral("back,arrow,left"));
    EXPECT_EQ(doc.LibItemList[0].SearchZn, QStringLiteral("zh"));
    EXPECT_EQ(doc.LibItemList[2].GroupName, QStringLiteral("Letter"));
    EXPECT_EQ(doc.LibItemList[2].Priority, 6);
}

// Faulty optional values must not make loading fail: an unknown sort name leaves the optional
// unset, and a priority that is no number or is absent becomes 0.
TEST(IconLibDocument, ValuesTheIndexLacksOrNamesWrongly)
{
    TIconLibDocument doc;
    QByteArray xml = IndexXml(QString(), PngItems(), QStringLiteral("Sideways"), QString());
    // The first replacement spoils the priority of item 0, the second removes that of item 2, so
    // both ways of lacking a number are covered by one load.
    xml.replace("priority=\"5\"", "priority=\"high\"").replace("priority=\"6\" ", "");
    doc.LoadFromBytes(xml);
    EXPECT_TRUE(doc.LibParams.LibName.isEmpty());
    EXPECT_FALSE(doc.LibParams.SortType.has_value());
    EXPECT_FALSE(doc.LibParams.OwnerType.has_value());
    EXPECT_EQ(doc.LibItemList[0].Priority, 0);
    EXPECT_EQ(doc.LibItemList[2].Priority, 0);
}

TEST(IconLibDocument, FailuresNameWhatIsWrong)
{
    // Each case changes one piece of a valid index and names the full message expected. In the
    // untrimmed case the leading blank survives into " Letter missing.", which shows that group
    // names are compared as written, unlike IDs.
    struct TCase {
        const char* Name;
        QByteArray From, To;
        QString Message;
    } cases[] = {
        {"undeclared group", "<group>Letter</group>", "<group>Shapes</group>", QStringLiteral("Shapes missing.")},
        {"group text untrimmed", "<group>Letter</group>", "<group> Letter</group>", QStringLiteral(" Letter missing.")},
        {"group without key", "langKey=\"IconTagLetter\"", "", QStringLiteral("UnKnown Error.")},
        {"key without message", "IconTagLetter", "IconTagNoSuch", QStringLiteral("Icon group IconTagNoSuch name is null.")},
        {"repeated group", "name=\"Letter\"", "name=\"Direction/Arrow\"", QStringLiteral("Duplicates not allowed: Direction/Arrow")},
        {"entry outside the archive", "id=\"A.png\"", "id=\"../A.png\"",
         QStringLiteral("The icon library names an entry outside its archive: ../A.png")},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // A fresh index and document for each case keep one case's damage out of the next.
        QByteArray xml = IndexXml(QString(), PngItems());
        xml.replace(c.From, c.To);
        TIconLibDocument doc;
        EXPECT_EQ(ErrorOf([&] { doc.LoadFromBytes(xml); }), c.Message);
    }
}

// ---- archive reader ----

TEST(IconLoadStrategy, HandsOutEntriesAfterTheIndexIsReleasedAndFromTwoThreadsAtOnce)
{
    TIconLoadStrategy s;
    s.SetArchiveBytes(SvgArchive(QStringLiteral("tvFix")));
    ASSERT_NE(s.GetLibDocument(), nullptr);
    // Releasing drops only the parsed index. The archive itself stays open, so the extractions
    // below still work although GetLibDocument now gives null.
    s.ReleaseDocument();
    EXPECT_EQ(s.GetLibDocument(), nullptr);
    EXPECT_EQ(s.ExtractAsset(QStringLiteral("E900.svg")), GlyphSvg());

    // Each thread appends to its own list, so the strategy is the only object they share. The 200
    // rounds give the two readers time to overlap.
    QList<QByteArray> got[2];
    auto reader = [&s](const QString& AName, QList<QByteArray>& AOut) {
        for (int i = 0; i < 200; ++i)
            AOut.append(s.ExtractAsset(AName));
    };
    // std::thread copies its arguments, so std::ref is needed for the results to reach the lists
    // outside.
    std::thread a(reader, QStringLiteral("E901.svg"), std::ref(got[0]));
    std::thread b(reader, QStringLiteral("E902.svg"), std::ref(got[1]));
    // Both joins must come before the lists are read; they also make the threads' writes visible
    // here.
    a.join();
    b.join();
    for (const auto& list : got) {
        ASSERT_EQ(list.size(), 200);
        for (const QByteArray& bytes : list)
            EXPECT_EQ(bytes, GlyphSvg());
    }
    // An unknown entry name must raise rather than give empty bytes. The message is left open;
    // only the no-exception marker is ruled out.
    EXPECT_FALSE(ErrorOf([&] { s.ExtractAsset(QStringLiteral("F000.svg")); }).startsWith(QLatin1String("<no")));
}

TEST(IconLoadStrategy, FilesThatAreNoLibraryLeaveNothingOpen)
{
    TempFolder tmp;
    const QString text = tmp.write(QStringLiteral("notes.wfi2"), "just text");
    TZipArchive noIndex;
    noIndex.Write(QStringLiteral("A.png"), PngBytes(Qt::red));
    const QString withoutIndex = tmp.write(QStringLiteral("noindex.wfi2"), noIndex.Commit());
    for (const QString& path : {text, withoutIndex, tmp.file(QStringLiteral("missing.wfi2"))}) {
        SCOPED_TRACE(path.toStdString());
        TIconLoadStrategy s;
        // A valid archive is opened first on purpose. When SetFilename then fails, the strategy
        // must end closed and without a document, not still holding this earlier archive.
        s.SetArchiveBytes(SvgArchive(QStringLiteral("tvFix")));
        EXPECT_THROW(s.SetFilename(path), std::exception);
        EXPECT_EQ(s.GetLibDocument(), nullptr);
        EXPECT_FALSE(s.IsOpen());
    }
}

TEST(IconLoadStrategy, HostileEntriesAreRefused)
{
    // An entry that climbs out of the archive's tree refuses the whole archive.
    {
        // The name is changed in the finished bytes. Both names have 8 characters, so no offset or
        // length field in the archive has to change.
        QByteArray bytes = PngArchive();
        // Same length as "Back.png" so the directory stays consistent.
        bytes.replace("Back.png", "../k.png");
        TIconLoadStrategy s;
        EXPECT_THROW(s.SetArchiveBytes(bytes), std::exception);
        EXPECT_FALSE(s.IsOpen());
    }
    // Drawings with entities or outside references, and a picture of 50 MB, are not handed out.
    const QByteArray entity =
        R"(<?xml version="1.0"?><!DOCTYPE svg [<!ENTITY x "xxxxxxxx">]><svg xmlns="http://www.w3.org/2000/svg"><text>&x;</text></svg>)";
    const QByteArray outside =
        R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink"><image xlink:href="file:///etc/passwd"/></svg>)";
    QList<TItem> items = SvgItems();
    // 50 * 1024 * 1024 is 52,428,800 blanks. Wrapped in an svg element they are still well-formed
    // XML, so size is what sets this drawing apart.
    QByteArray big(50 * 1024 * 1024, ' ');
    big.prepend("<svg xmlns=\"http://www.w3.org/2000/svg\">").append("</svg>");
    TIconLoadStrategy s;
    // Two outcomes pass: the archive is refused as a whole, or it opens and each of the three
    // entries raises when extracted. After a refusal there is nothing left to extract, hence the
    // early return.
    try {
        s.SetArchiveBytes(Archive(IndexXml(QStringLiteral("tvFix"), items),
                                  {{items[0].ID, entity}, {items[1].ID, outside}, {items[2].ID, big}}));
    } catch (const std::exception&) {
        // Refusing the whole archive for the oversized entry is as good.
        SUCCEED();
        return;
    }
    for (const TItem& i : items)
        EXPECT_THROW(s.ExtractAsset(i.ID), std::exception) << i.ID.toStdString();
}

// ---- groups ----

class IconGroupTest : public ::testing::Test {
protected:
    // FRoot must stay declared before FDir: members are initialised in declaration order, and
    // FDir's initialiser calls FRoot. googletest builds a new fixture for each test, so archives
    // do not carry over from one test to the next.
    TempFolder FRoot;
    QString FDir = FRoot.file(QStringLiteral("icons"));
    void SetUp() override { QDir().mkpath(FDir); }
    QString Put(const QString& AName, const QByteArray& ABytes) const
    {
        return FRoot.write(QStringLiteral("icons/") + AName, ABytes);
    }
    // Call this before LoadLibs. Required archives are given by base name, without ".wfi2", and by
    // default they are charge and free, so a test using the default must put both files in place.
    // The recent list lies in config, beside the icon folder rather than in it.
    void Configure(TPngIconGroup& AGroup, const QStringList& ARequired = {QStringLiteral("charge"), QStringLiteral("free")})
    {
        AGroup.SetWorkerDir(FDir);
        AGroup.SetLoadFiles(ARequired);
        AGroup.SetRecentFilename(FRoot.file(QStringLiteral("config/png_icon.xml")));
    }
};

TEST_F(IconGroupTest, LoadsEveryArchiveIndexesAndFindsIconsById)
{
    Put(QStringLiteral("charge.wfi2"), PngArchive(QStringLiteral("c_")));
    Put(QStringLiteral("free.wfi2"), PngArchive());
    TPngIconGroup group;
    Configure(group);
    QStringList seen;
    // The callback runs once for each archive loaded, here twice. Each archive brings three icons,
    // which makes the six below.
    group.LoadLibs([&](const QString& AName) { seen << AName; });
    EXPECT_EQ(seen.size(), 2);
    EXPECT_EQ(group.GetAllAssets().size(), 6);
    TWireIconAsset* back = group.FindAsset(QStringLiteral("Back.png"));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->ShowTags, QStringList{QStringLiteral("Direction/Arrow")});
    EXPECT_EQ(back->SearchKeys, (QStringList{QStringLiteral("back"), QStringLiteral("arrow"), QStringLiteral("left")}));
    // Look-up by ID is case-sensitive, unlike the search, and an empty ID finds nothing.
    EXPECT_EQ(group.FindAsset(QStringLiteral("back.png")), nullptr);
    EXPECT_EQ(group.FindAsset(QString()), nullptr);
    // The picture is read from the archive on first use.
    const QImage bitmap = back->Bitmap();
    // Stops here on a null image, since reading a pixel from one would give no useful result.
    ASSERT_FALSE(bitmap.isNull());
    EXPECT_EQ(bitmap.pixelColor(0, 0), QColor(Qt::black));
}

TEST_F(IconGroupTest, SearchFindsIconsByTheirWordsIgnoringCase)
{
    Put(QStringLiteral("charge.wfi2"), PngArchive(QStringLiteral("c_")));
    Put(QStringLiteral("free.wfi2"), PngArchive());
    TPngIconGroup group;
    Configure(group);
    group.LoadLibs();
    // The test does not assume which of the two archives comes first. It takes the order from the
    // group and builds its expectation on that.
    const QStringList order = Ids(group.GetAllAssets());
    // Back and Next carry the word arrow in both archives, 2 * 2 = 4 hits, and the upper-case
    // query still matches.
    EXPECT_EQ(Ids(group.Search(QStringLiteral("ARROW"))).size(), 4);
    // Part of a word is enough: "righ" finds the two Next icons. Position 1 is the first library's
    // Next, so its prefix tells whether c_Next.png or Next.png must lead; hits follow the group's
    // order.
    EXPECT_EQ(Ids(group.Search(QStringLiteral("righ"))),
              (QStringList{order[1].startsWith(QLatin1String("c_")) ? QStringLiteral("c_Next.png") : QStringLiteral("Next.png"),
                           order[1].startsWith(QLatin1String("c_")) ? QStringLiteral("Next.png") : QStringLiteral("c_Next.png")}));
    // The second argument caps the number of hits, so one of the four arrow icons is returned.
    EXPECT_EQ(group.Search(QStringLiteral("arrow"), 1).size(), 1);
    // A query of blanks counts as no query and gives an empty list, not the whole group.
    EXPECT_TRUE(group.Search(QStringLiteral("  ")).isEmpty());
    EXPECT_TRUE(group.Search(QStringLiteral("zebra")).isEmpty());
    // Tags: one per index group, sorted by priority (Letter 6 before Direction/Arrow 5).
    TIconTags* tags = group.GetIconTags();
    ASSERT_NE(tags, nullptr);
    // Four tags: the two built-in ones, All and Recent, lead, then the two index groups. Groups of
    // the same name from both archives share one tag, so Letter holds two icons.
    ASSERT_EQ(tags->GetTags().size(), 4);
    EXPECT_EQ(tags->GetTags()[0], tags->GetAll());
    EXPECT_EQ(tags->GetTags()[1], tags->GetRecent());
    EXPECT_EQ(tags->GetTags()[2]->Title, QStringLiteral("Letter"));
    EXPECT_EQ(tags->GetTags()[2]->List.size(), 2);
    EXPECT_EQ(tags->GetTags()[3]->Title, QStringLiteral("Direction/Arrow"));
    EXPECT_EQ(tags->GetAll()->Title, QStringLiteral("All"));
    EXPECT_EQ(tags->GetCurrent(), tags->GetAll());
    // Selecting what GetOther returns has no effect and the current tag stays All, whereas a tag
    // from the row is accepted.
    tags->SetCurrent(tags->GetOther());
    EXPECT_EQ(tags->GetCurrent(), tags->GetAll());
    tags->SetCurrent(tags->GetTags()[3]);
    EXPECT_EQ(tags->GetCurrent(), tags->GetTags()[3]);
}

TEST_F(IconGroupTest, MissingRequiredArchiveFailsBeforeAnythingChanges)
{
    Put(QStringLiteral("charge.wfi2"), PngArchive(QStringLiteral("c_")));
    Put(QStringLiteral("free.wfi2"), PngArchive());
    TPngIconGroup group;
    Configure(group);
    group.LoadLibs();
    // The group is already loaded when a required archive disappears. The second LoadLibs must
    // notice this before it clears anything, so the six icons of the first load are still there
    // afterwards.
    QFile::remove(FDir + QStringLiteral("/charge.wfi2"));
    EXPECT_EQ(testsupport::MessageOf<ETavrenError>([&] { group.LoadLibs(); }), QStringLiteral("Icon resource directory lost."));
    EXPECT_EQ(group.GetAllAssets().size(), 6);
    // A missing folder raises too, even though this group names no required archives.
    TPngIconGroup noFolder;
    noFolder.SetWorkerDir(FRoot.file(QStringLiteral("nowhere")));
    EXPECT_THROW(noFolder.LoadLibs(), ETavrenError);
}

TEST_F(IconGroupTest, StrayFilesStayAndABadExtraArchiveIsLeftOut)
{
    Put(QStringLiteral("charge.wfi2"), PngArchive(QStringLiteral("c_")));
    Put(QStringLiteral("free.wfi2"), PngArchive());
    Put(QStringLiteral("readme.txt"), "hello");
    // Repeats free's IDs: it is left out, the group loads without it.
    Put(QStringLiteral("old_free.wfi2"), PngArchive());
    Put(QStringLiteral("broken.wfi2"), "not a zip");
    Put(QStringLiteral("extra.wfi2"), PngArchive(QStringLiteral("x_")));
    TPngIconGroup group;
    Configure(group);
    group.LoadLibs();
    // Of the five archives, old_free and broken are left out. That leaves charge, free and extra,
    // with 3 * 3 = 9 icons.
    EXPECT_EQ(group.Libs().size(), 3u);
    EXPECT_EQ(group.GetAllAssets().size(), 9);
    EXPECT_NE(group.FindAsset(QStringLiteral("x_A.png")), nullptr);
    EXPECT_TRUE(QFileInfo::exists(FDir + QStringLiteral("/readme.txt")));

    // A required archive that fails empties the group and raises.
    Put(QStringLiteral("free.wfi2"), PngArchive(QStringLiteral("c_")));
    // The new free repeats the c_ IDs of charge. For an extra archive that only meant being
    // skipped, but free is required, so the load raises. By then the old content is gone: the
    // group ends empty, with x_A.png no longer found, unlike the case where a required file is
    // missing from the start.
    EXPECT_THROW(group.LoadLibs(), std::exception);
    EXPECT_TRUE(group.GetAllAssets().isEmpty());
    EXPECT_TRUE(group.Libs().empty());
    EXPECT_EQ(group.FindAsset(QStringLiteral("x_A.png")), nullptr);
}

TEST_F(IconGroupTest, LibrariesAreOrderedBySortTypeThenOwner)
{
    // Names chosen so that the folder's own order is not the expected one.
    Put(QStringLiteral("a_top1.wfi2"), PngArchive(QStringLiteral("t1_"), QStringLiteral("StTop")));
    Put(QStringLiteral("b_plain.wfi2"), PngArchive(QStringLiteral("p_"), QStringLiteral("StNone"), QStringLiteral("CtCustom")));
    Put(QStringLiteral("c_top2.wfi2"), PngArchive(QStringLiteral("t2_"), QStringLiteral("StTop"), QStringLiteral("CtCustom")));
    Put(QStringLiteral("d_most.wfi2"), PngArchive(QStringLiteral("m_"), QStringLiteral("StMostTop")));
    Put(QStringLiteral("e_sys.wfi2"), PngArchive(QStringLiteral("s_"), QStringLiteral("StNone")));
    TPngIconGroup group;
    // With no required names, all five archives load as extras, and only sort type and owner
    // decide their order.
    Configure(group, {});
    group.LoadLibs();
    QStringList order;
    for (const auto& lib : group.Libs())
        order << QFileInfo(lib->FileName()).baseName();
    // StMostTop comes before StTop and StTop before StNone. Within one sort type the fixture's
    // default owner precedes CtCustom: a_top1 before c_top2, e_sys before b_plain.
    EXPECT_EQ(order, (QStringList{QStringLiteral("d_most"), QStringLiteral("a_top1"), QStringLiteral("c_top2"),
                                  QStringLiteral("e_sys"), QStringLiteral("b_plain")}));
    // The icon list follows the order of the libraries, so it starts with the first icon of
    // d_most.
    EXPECT_EQ(group.GetAllAssets().first()->ID(), QStringLiteral("m_Back.png"));
}

TEST_F(IconGroupTest, VectorIconsAreNamedByLibraryAndCodeAndNothingIsWrittenOutsideTheirPlaces)
{
    TempFolder svgRoot;
    svgRoot.write(QStringLiteral("svg/tvFix.wfi2"), SvgArchive(QStringLiteral("tvFix")));
    // Taken after the archive is written and before anything is loaded, so whatever the group adds
    // below the folder shows as a difference at the end.
    const QSet<QString> before = FilesBelow(svgRoot.path());
    TSvgIconGroup group;
    group.SetWorkerDir(svgRoot.file(QStringLiteral("svg")));
    group.SetLoadFiles({QStringLiteral("tvFix")});
    group.LoadLibs();
    // A vector icon's ID joins the library name and the entry name with an underscore. The entry's
    // base name is read as a hexadecimal code: E900 becomes 0xE900, or 59648.
    TWireSvgAsset* up = group.FindAsset(QStringLiteral("tvFix_E900.svg"));
    ASSERT_NE(up, nullptr);
    EXPECT_EQ(up->Code(), 0xE900);
    EXPECT_EQ(up->LibName(), QStringLiteral("tvFix"));
    // Contents is an optional, and the next check dereferences it.
    ASSERT_TRUE(up->Contents().has_value());
    EXPECT_EQ(*up->Contents(), GlyphSvg());
    // Temporary copies go to the temporary folder, never beside the library.
    EXPECT_FALSE(up->URL().isEmpty());
    EXPECT_FALSE(up->URL().startsWith(svgRoot.path()));
    // Compared last, after Contents and URL have been called, so that files written by either of
    // them are caught as well.
    EXPECT_EQ(FilesBelow(svgRoot.path()), before);
}

// ---- recent icons ----

TEST_F(IconGroupTest, RecentIconsComeBackAfterAReloadMostRecentFirst)
{
    Put(QStringLiteral("charge.wfi2"), PngArchive(QStringLiteral("c_")));
    Put(QStringLiteral("free.wfi2"), PngArchive());
    {
        TPngIconGroup group;
        Configure(group);
        group.LoadLibs();
        // A.png is added twice. The second time moves it to the front instead of listing it again:
        // A, then Back A, then c_Next Back A, and finally A c_Next Back.
        for (const char* id : {"A.png", "Back.png", "c_Next.png", "A.png"})
            group.FindAsset(QString::fromLatin1(id))->AddRecent();
        EXPECT_EQ(TagIds(group.GetIconTags()->GetRecent()),
                  (QStringList{QStringLiteral("A.png"), QStringLiteral("c_Next.png"), QStringLiteral("Back.png")}));
        // The list is written to the file here, and the block's end destroys the group, so the
        // second group can know the icons only from that file.
        group.SaveRecent();
    }
    const QByteArray file = testsupport::readFile(FRoot.file(QStringLiteral("config/png_icon.xml")));
    EXPECT_TRUE(file.contains("<Asset libName=\"\" ID=\"A.png\""));
    TPngIconGroup group;
    Configure(group);
    group.LoadLibs();
    EXPECT_EQ(TagIds(group.GetIconTags()->GetRecent()),
              (QStringList{QStringLiteral("A.png"), QStringLiteral("c_Next.png"), QStringLiteral("Back.png")}));
}

TEST(IconRecent, SaveKeepsFortyAndEntriesOfLibrariesNotLoaded)
{
    TempFolder tmp;
    const QString path = tmp.file(QStringLiteral("sub/svg_icon.xml"));
    TIconRecentImp recent(path);
    // No file exists yet, and loading then gives an empty list rather than an error.
    QList<TIconRecentData> list;
    recent.LoadRecent(list);
    EXPECT_TRUE(list.isEmpty());
    ASSERT_TRUE(recent.SaveRecent({{QStringLiteral("gone_1"), QStringLiteral("gone")}, {QStringLiteral("b"), QStringLiteral("L")}}));
    // Saving merges with the file. The new entries come first, b is not repeated, and gone_1 is
    // kept behind them because its library does not occur in the new list. Icons of a library that
    // is not loaded at the moment thus stay remembered.
    ASSERT_TRUE(recent.SaveRecent({{QStringLiteral("a"), QStringLiteral("L")}, {QStringLiteral("b"), QStringLiteral("L")}}));
    recent.LoadRecent(list);
    EXPECT_EQ(list, (QList<TIconRecentData>{{QStringLiteral("a"), QStringLiteral("L")},
                                            {QStringLiteral("b"), QStringLiteral("L")},
                                            {QStringLiteral("gone_1"), QStringLiteral("gone")}}));
    QList<TIconRecentData> many;
    for (int i = 0; i < 45; ++i)
        many.append({QString::number(i), QStringLiteral("L")});
    // 45 entries are cut to the first 40, IDs 0 to 39. The new list alone fills the limit, so the
    // kept gone_1 drops out.
    ASSERT_TRUE(recent.SaveRecent(many));
    recent.LoadRecent(list);
    ASSERT_EQ(list.size(), 40);
    EXPECT_EQ(list.first().ID, QStringLiteral("0"));
    EXPECT_EQ(list.last().ID, QStringLiteral("39"));
    // A damaged file gives an empty list.
    tmp.write(QStringLiteral("sub/svg_icon.xml"), "<Assets><Asset");
    // The list still holds 40 entries from the load before, so this also shows that LoadRecent
    // clears it when the file cannot be parsed.
    recent.LoadRecent(list);
    EXPECT_TRUE(list.isEmpty());
}

// ---- tag row ----

TEST(IconTagChipLayout, RowsWrapAndTheRestGoesToTheMoreMenu)
{
    // Rows are 22 apart and a chip row is 21 high, so n rows measure 22 * (n - 1) + 21. Chips of
    // 60 in a width of 150 go two to a row, giving 22 + 21 = 43. Chips of 100 in 110 go one to a
    // row and stop after seven, 6 * 22 + 21 = 153; the other 13 are not placed and HasMore is set.
    struct TCase {
        const char* Name;
        std::vector<double> Widths;
        double RowWidth;
        size_t Placed;
        bool More;
        int Measure;
    } cases[] = {
        {"one row", {40, 40, 40}, 200, 3, false, 21},
        {"two rows", {60, 60, 60, 60}, 150, 4, false, 43},
        {"seven rows then more", std::vector<double>(20, 100), 110, 7, true, 153},
        {"wide enough again", std::vector<double>(20, 100), 2100, 20, false, 21},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const TIconTagChipLayout l = LayoutIconTagChips(c.Widths, c.RowWidth);
        EXPECT_EQ(l.Chips.size(), c.Placed);
        EXPECT_EQ(l.HasMore, c.More);
        EXPECT_EQ(l.MeasureHeight, c.Measure);
    }
    // The seven-row case again, now for positions: chip tops run from 0 to 132 in steps of 22, and
    // the more button shares the last row's Y.
    const TIconTagChipLayout l = LayoutIconTagChips(std::vector<double>(20, 100), 110);
    std::vector<double> rows;
    for (const auto& chip : l.Chips)
        rows.push_back(chip.Y);
    EXPECT_EQ(rows, (std::vector<double>{0, 22, 44, 66, 88, 110, 132}));
    EXPECT_EQ(l.MoreX, 92);
    EXPECT_EQ(l.MoreY, 132);
}

TEST(IconList, ColumnsFollowTheWidthIn80PixelStepsPlusOne)
{
    TIconList list(nullptr, true);
    // Whole steps of 80 plus one: 330 gives 4 + 1 = 5, 400 gives 5 + 1 = 6, and 79 has no whole
    // step, which leaves a single column.
    for (const auto& [width, columns] : {std::pair{330, 5}, std::pair{400, 6}, std::pair{79, 1}}) {
        list.resize(width, 300);
        // Qt holds back the resize event of a hidden widget until it is shown, so the columns are
        // read only after show and a round of event processing.
        list.show();
        QCoreApplication::processEvents();
        EXPECT_EQ(list.Columns(), columns) << width;
    }
    EXPECT_EQ(list.property("tagString").toString(), QStringLiteral("AutoDrag"));
}
