// Style library files: the root index, library files and style files as written and read
// back, the rules of loading (missing files, tombstones, duplicates, bad dates and names)
// and the transfer zip.
#include <gtest/gtest.h>

#include "PCommon/Pages/UWireZipArchive.h"
#include "Tavren/Tavren.Error.h"
#include "Tavren/Tavren.SystemUtils.h"
#include "components/model/UComDataDefault.h"
#include "libraries/styles/UComStyleLibraryDatas.h"
#include "support/ComponentEnvironment.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>

using testsupport::TempFolder;

// The four arguments are filled in by a single arg call, so a percent sign inside one of them is
// not taken for another placeholder. The identifier serves twice, as id and in the name: "s1"
// gives the name "n-s1".
static QString StyleXml(const QString& AID, const QString& AType, const QString& AExtra = {})
{
    // XML forbids the same attribute twice, so the fixed creation time is left out as soon as
    // AExtra brings a createtime of its own.
    const QString time = AExtra.contains(QLatin1String("createtime")) ? QString()
                                                                      : QStringLiteral("createtime=\"2026-01-02 03:04:05\"");
    return QStringLiteral("<style id=\"%1\" name=\"n-%1\" owner=\"ann@example.org\" comTypeID=\"%2\" %3 %4/>")
        .arg(AID, AType, time, AExtra);
}

class StyleLibraryFilesTest : public ::testing::Test {
protected:
    void SetUp() override { StartComponentModel(); }
    // GoogleTest builds a new fixture object for each test, so each starts with its own TempFolder
    // and writes the files it needs.
    TempFolder FRoot;

    // A library folder "L1" with a library file of the styles and a style file for each
    // identifier in AWithFiles.
    QString WriteLibrary(const QString& AStyles, const QStringList& AWithFiles)
    {
        // "%20" also has the form of a placeholder, but arg replaces only the lowest number
        // present, here %1, so the encoded space survives and the name loads as "My lib". A second
        // arg call on this string would overwrite it.
        FRoot.write(QStringLiteral("L1/index.xml"),
                    QStringLiteral("<lib id=\"L1\" name=\"My%20lib\" description=\"d\">%1</lib>").arg(AStyles).toUtf8());
        for (const QString& id : AWithFiles)
            FRoot.write(QStringLiteral("L1/styles/%1.xml").arg(id), QByteArray("<style id=\"x\"/>"));
        return FRoot.file(QStringLiteral("L1"));
    }
};

TEST_F(StyleLibraryFilesTest, RootIndexRoundTripKeepsRecordsAndStoresModifiedOnlyWithACloudID)
{
    TStyleLibraryIndex index(FRoot.path());
    // Both records are marked as modified, so a difference in the flag after loading can come only
    // from the empty or filled LibID.
    for (const auto& [id, name, libid, modify] :
         {std::tuple{"A1", "Mine & yours", "", true}, std::tuple{"B2", "Shared", "cloud-7", true}}) {
        TLibraryRec rec;
        rec.ID = QString::fromLatin1(id);
        rec.Name = QString::fromUtf8(name);
        rec.LibID = QString::fromLatin1(libid);
        rec.OwnerEmail = QStringLiteral("ann@example.org");
        rec.Version = 3;
        rec.Description = QStringLiteral("a b/c");
        index.AppendLibrary(&rec);
        // rec ends with each pass while Save runs after the loop, so the flag is set on the record
        // the index finds by ID and not on the local one.
        index.ItemByID(rec.ID)->SetIsModify(modify);
    }
    index.Save();
    const QByteArray text = testsupport::readFile(index.IndexFileName());
    EXPECT_TRUE(text.startsWith("<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"yes\"?>")) << text.constData();
    // The name is stored URL-encoded: a space becomes "+" and "&" becomes "%26", which leaves
    // nothing for XML to escape.
    EXPECT_TRUE(text.contains("name=\"Mine+%26+yours\"")) << text.constData();

    // A second index object reads the file, so the values checked below come from disk and not
    // from the memory of the one that saved.
    TStyleLibraryIndex back(FRoot.path());
    back.Load();
    ASSERT_EQ(back.Count(), 2);
    EXPECT_EQ(back.Items(0)->Name, QStringLiteral("Mine & yours"));
    EXPECT_FALSE(back.Items(0)->IsModify());   // never uploaded
    EXPECT_TRUE(back.Items(1)->IsModify());
    EXPECT_EQ(back.Items(1)->LibID, QStringLiteral("cloud-7"));
    EXPECT_EQ(back.Items(1)->Version, 3);
    EXPECT_EQ(back.Items(1)->Description, QStringLiteral("a b/c"));
    // Two records have the positions 0 and 1; a position past the end gives null instead of
    // failing.
    EXPECT_EQ(back.Items(2), nullptr);

    // A record with an empty "libid" that claims to be modified loads unmodified.
    FRoot.write(QStringLiteral("index.xml"), "<libs version=\"1.0\"><lib id=\"C3\" libid=\"\" isModify=\"True\"/></libs>");
    // Loading replaces the records held before: the two from above are gone and the count is 1,
    // not 3.
    back.Load();
    ASSERT_EQ(back.Count(), 1);
    EXPECT_FALSE(back.First()->IsModify());
    // The list starts with an entry for all styles that has no record behind it, so one library
    // gives two items and callers must expect a null pointer in the first.
    const auto items = back.BuilderItems();
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0].first, QStringLiteral("All styles"));
    EXPECT_EQ(items[0].second, nullptr);
    EXPECT_EQ(items[1].second, back.First());
}

TEST_F(StyleLibraryFilesTest, LoadingSkipsMissingFilesKeepsTombstonesAndDropsDuplicatesAndUnsafeNames)
{
    // Of these six entries three stay: "s1" has a file, "dead" has none but is marked deleted, and
    // "s2" has a file and only a bad date. "gone" lacks its file, the second "s1" repeats an
    // identifier and "../../evil" is no plain name.
    WriteLibrary(StyleXml(QStringLiteral("s1"), QStringLiteral("Button"))
                     + StyleXml(QStringLiteral("gone"), QStringLiteral("Button"))
                     + StyleXml(QStringLiteral("dead"), QStringLiteral("Button"), QStringLiteral("isdeleted=\"True\""))
                     + StyleXml(QStringLiteral("s1"), QStringLiteral("Button"))
                     + StyleXml(QStringLiteral("../../evil"), QStringLiteral("Button"))
                     + StyleXml(QStringLiteral("s2"), QStringLiteral("Label"), QStringLiteral("createtime=\"not a date\"")),
                 {QStringLiteral("s1"), QStringLiteral("s2")});
    TStyleLibraryIndex index(FRoot.path());
    // One second of slack lets a time cut to whole seconds pass: at 10:00:05.7 the bound is
    // 10:00:04.7, and a stored 10:00:05 still counts as now.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    std::unique_ptr<TStyleLibrary> lib = index.GetStyleLibrary(QStringLiteral("L1"));
    ASSERT_TRUE(lib);
    EXPECT_EQ(lib->Name, QStringLiteral("My lib"));
    // One list for each component type that kept a style: Button and Label.
    ASSERT_EQ(lib->ComLibraryList.size(), 2u);
    TComStyleList* buttons = lib->FilterByComTypeID(QStringLiteral("Button"));
    ASSERT_NE(buttons, nullptr);
    QStringList ids;
    for (const auto& e : buttons->ComStyleEntryList)
        ids << e->StyleID + (e->IsDeleted ? QStringLiteral("(deleted)") : QString());
    EXPECT_EQ(ids, QStringList({QStringLiteral("s1"), QStringLiteral("dead(deleted)")}));
    EXPECT_EQ(buttons->Item(0)->CreateTime, QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5)));
    const TComStyleEntry* label = lib->FilterByComTypeID(QStringLiteral("Label"))->Item(0);
    EXPECT_GE(label->CreateTime, before);   // an unreadable time reads as now
    EXPECT_EQ(label->FileName(), FRoot.file(QStringLiteral("L1/styles/s2.xml")));
    // An unknown identifier and one with a path in it both give null; neither raises an error.
    EXPECT_EQ(index.GetStyleLibrary(QStringLiteral("nope")), nullptr);
    EXPECT_EQ(index.GetStyleLibrary(QStringLiteral("../L1")), nullptr);
}

TEST_F(StyleLibraryFilesTest, TheViewOfAllLibrariesKeepsItsEmptyNameAndSkipsADamagedLibrary)
{
    WriteLibrary(StyleXml(QStringLiteral("s1"), QStringLiteral("Button")), {QStringLiteral("s1")});
    FRoot.write(QStringLiteral("L2/index.xml"), "<lib id=\"L2\" name=\"Other\">" + StyleXml(QStringLiteral("t1"), QStringLiteral("Button")).toUtf8() + "</lib>");
    FRoot.write(QStringLiteral("L2/styles/t1.xml"), "<style/>");
    FRoot.write(QStringLiteral("L3/index.xml"), "<lib id=\"L3\"><style id=");   // damaged
    TStyleLibraryIndex index(FRoot.path());
    // An empty identifier asks for the view of all libraries. No root index was written and Load
    // was not called, so the libraries have to be found by their folders.
    std::unique_ptr<TStyleLibrary> all = index.GetStyleLibrary(QString());
    ASSERT_TRUE(all);
    EXPECT_TRUE(all->IsAll());
    EXPECT_TRUE(all->ID.isEmpty());
    EXPECT_TRUE(all->Name.isEmpty());
    TComStyleList* buttons = all->FilterByComTypeID(QStringLiteral("Button"));
    ASSERT_NE(buttons, nullptr);
    ASSERT_EQ(buttons->Count(), 2);
    EXPECT_EQ(buttons->Item(1)->LibID, QStringLiteral("L2"));
    // An entry in the merged list keeps the path of the library it came from, so styles of
    // different libraries can stand side by side and still find their files.
    EXPECT_EQ(buttons->Item(1)->FileName(), FRoot.file(QStringLiteral("L2/styles/t1.xml")));
    ASSERT_EQ(all->LoadProblems.size(), 1);
    EXPECT_TRUE(all->LoadProblems.first().startsWith(QStringLiteral("L3: ")));
    // Opened by itself the damaged library is an error, not an empty library.
    EXPECT_THROW(index.GetStyleLibrary(QStringLiteral("L3")), ETavrenError);
}

TEST_F(StyleLibraryFilesTest, StyleFileHoldsOnlyValuesOtherThanTheDefaultsAndLoadsThemBack)
{
    TStyleLibrary lib;
    lib.ID = QStringLiteral("L1");
    lib.SetLibraryPath(FRoot.file(QStringLiteral("L1")));
    lib.Save();
    TComStyleEntry entry(&lib);
    entry.StyleID = QStringLiteral("s1");
    entry.ComTypeID = QStringLiteral("Button");
    // The default is asked for rather than written here, so the test follows the default data. An
    // empty one would turn into 0 below and the comparison would prove nothing.
    const QString defaultColor = GetComDefaultDataMaps().GetComDefaultData(QStringLiteral("Button"))->GetDefault(QStringLiteral("borderColor"));
    ASSERT_FALSE(defaultColor.isEmpty());
    entry.AppendProp(QStringLiteral("borderColor"), defaultColor.toLongLong());
    // 0xFF112233 is 4279312947, more than a signed 32-bit number can hold, so the value must stay
    // unsigned on its way through the file.
    entry.AppendProp(QStringLiteral("textColor"), QVariant::fromValue<quint32>(0xFF112233u));
    entry.AppendProp(QStringLiteral("borderVisible"), false);
    entry.AppendProp(QStringLiteral("text"), QStringLiteral("a <b> & 50%"));
    entry.SaveToFile();
    // Saving empties the property list, which makes the LoadFromFile below really read the file
    // instead of finding the values still in memory.
    EXPECT_TRUE(entry.StylePropList.empty());
    const QByteArray text = testsupport::readFile(entry.FileName());
    EXPECT_FALSE(text.startsWith("<?xml"));
    EXPECT_FALSE(text.contains("borderColor")) << text.constData();
    EXPECT_TRUE(text.contains("<borderVisible>False</borderVisible>")) << text.constData();

    entry.LoadFromFile();
    QVariant v;
    ASSERT_TRUE(entry.TryGetValue(QStringLiteral("borderColor"), v));
    // The file has no borderColor, so this value shows that loading fills in the defaults for
    // whatever the file leaves out.
    EXPECT_EQ(v.toString(), defaultColor);   // from the defaults
    ASSERT_TRUE(entry.TryGetValue(QStringLiteral("textColor"), v));
    EXPECT_EQ(v.toString(), QString::number(0xFF112233u));
    ASSERT_TRUE(entry.TryGetValue(QStringLiteral("text"), v));
    EXPECT_EQ(v.toString(), QStringLiteral("a <b> & 50%"));
    // Loading again keeps what is loaded.
    entry.AppendProp(QStringLiteral("text"), QStringLiteral("changed"));
    // The file still holds the old text, so "changed" can survive only if an entry with loaded
    // properties is not read again.
    entry.LoadFromFile();
    ASSERT_TRUE(entry.TryGetValue(QStringLiteral("text"), v));
    EXPECT_EQ(v.toString(), QStringLiteral("changed"));
}

TEST_F(StyleLibraryFilesTest, DamagedStyleFilesRaiseAClearError)
{
    const struct {
        const char* Name;
        // The binary case passes its length because a plain C string would end at the first zero
        // byte; the 18 bytes include the zero that closes the literal.
        QByteArray Bytes;
    } cases[] = {
        {"truncated", "<style id=\"s1\"><textColor>1</text"},
        {"binary", QByteArray("\x89PNG\r\n\x1a\n\0\0garbage", 18)},
        {"wrong root", "<lib/>"},
        {"entity", "<!DOCTYPE style [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><style><text>&x;</text></style>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        FRoot.write(QStringLiteral("styles/s1.xml"), c.Bytes);
        // Each case needs a new entry, since one that has already loaded would keep its values and
        // ignore the rewritten file.
        TComStyleEntry entry;
        entry.StyleID = QStringLiteral("s1");
        entry.ComTypeID = QStringLiteral("Button");
        entry.LibStylePath = FRoot.file(QStringLiteral("styles/"));
        try {
            entry.LoadFromFile();
            // A document type is skipped and its entity never read: the value stays empty.
            QVariant v;
            // Only the entity case may get this far. If any other case loads without an error, the
            // name differs and the test fails.
            EXPECT_STREQ(c.Name, "entity");
            EXPECT_TRUE(entry.TryGetValue(QStringLiteral("text"), v));
            EXPECT_FALSE(v.toString().contains(QStringLiteral("root:")));
        } catch (const ETavrenError& e) {
            EXPECT_FALSE(e.Message().isEmpty());
        }
    }
    // A missing file, and a name that is no file name.
    TComStyleEntry missing;
    missing.StyleID = QStringLiteral("none");
    missing.LibStylePath = FRoot.file(QStringLiteral("styles/"));
    EXPECT_THROW(missing.LoadFromFile(), ETavrenError);
    missing.StyleID = QStringLiteral("../s1");
    EXPECT_THROW(missing.LoadFromFile(), ETavrenError);
}

TEST_F(StyleLibraryFilesTest, ListOperationsReplaceRemoveTombstoneAndSort)
{
    TComStyleList list(QStringLiteral("Button"));
    for (int i = 0; i < 3; ++i) {
        auto e = std::make_unique<TComStyleEntry>();
        e->StyleID = QStringLiteral("s%1").arg(i);
        e->CreateTime = QDateTime(QDate(2026, 1, 1 + i), QTime(0, 0));
        // Only "s1" counts as synchronised, which decides below between leaving a tombstone and
        // removing the entry.
        e->IsSync = i == 1;
        EXPECT_TRUE(list.AppendStyle(e, false));
    }
    auto dup = std::make_unique<TComStyleEntry>();
    dup->StyleID = QStringLiteral("s0");
    // The list takes the pointer only when it accepts the style. A refused duplicate stays with
    // the caller, so the same object can be changed and offered again with replacing allowed.
    EXPECT_FALSE(list.AppendStyle(dup, false));
    EXPECT_TRUE(dup);   // still the caller's
    dup->StyleName = QStringLiteral("new");
    // Older than the other dates, so the replaced "s0" stands first now but must move behind "s1"
    // when sorted.
    dup->CreateTime = QDateTime(QDate(2025, 1, 1), QTime(0, 0));
    EXPECT_TRUE(list.AppendStyle(dup, true));
    EXPECT_EQ(list.Item(0)->StyleName, QStringLiteral("new"));

    EXPECT_TRUE(list.RemoveStyle(QStringLiteral("s1")));   // synchronised: a tombstone
    EXPECT_EQ(list.Count(), 3);
    EXPECT_TRUE(list.Item(1)->IsDeleted);
    std::unique_ptr<TComStyleEntry> taken;
    // "s2" was never synchronised, so it leaves the list at once, the count drops from 3 to 2, and
    // the entry is handed to the caller through the second argument.
    EXPECT_TRUE(list.RemoveStyle(QStringLiteral("s2"), &taken));
    ASSERT_TRUE(taken);
    EXPECT_EQ(list.Count(), 2);
    EXPECT_FALSE(list.RemoveStyle(QStringLiteral("s9")));
    list.Sort();
    EXPECT_EQ(list.Item(0)->StyleID, QStringLiteral("s1"));   // newest first
}

TEST_F(StyleLibraryFilesTest, TransferZipHoldsIndexThenThumbAndStyleOfEachStyle)
{
    WriteLibrary(StyleXml(QStringLiteral("s1"), QStringLiteral("Button")) + StyleXml(QStringLiteral("s2"), QStringLiteral("Label")),
                 {QStringLiteral("s1"), QStringLiteral("s2")});
    FRoot.write(QStringLiteral("L1/thumbs/s1.png"), "png1");
    FRoot.write(QStringLiteral("L1/thumbs/s2.png"), "png2");
    TStyleLibraryIndex index(FRoot.path());
    std::unique_ptr<TStyleLibrary> lib = index.GetStyleLibrary(QStringLiteral("L1"));
    const QString path = lib->Zip();
    EXPECT_TRUE(path.endsWith(QStringLiteral("/comStyleLibrary_L1.zip")));
    EXPECT_TRUE(path.startsWith(GetTempFolder()));
    TZipArchive zip(testsupport::readFile(path), false);
    // The order matters as well as the names. Style files lie at the top of the archive, without
    // the "styles/" folder they have in the library, while thumbs keep theirs.
    EXPECT_EQ(zip.Names(), QStringList({QStringLiteral("index.xml"), QStringLiteral("thumbs/s1.png"),
                                        QStringLiteral("s1.xml"), QStringLiteral("thumbs/s2.png"),
                                        QStringLiteral("s2.xml")}));
    EXPECT_EQ(zip.Read(QStringLiteral("thumbs/s2.png")), QByteArray("png2"));
    // The zip lies in the general temp folder and not under FRoot, so the test has to remove it
    // itself.
    QFile::remove(path);
}

TEST(StyleArchiveExtraction, TakesOnlyWhatTheFilterAcceptsAndIdentifiersMustBePlainNames)
{
    TempFolder root;
    TZipArchive zip;
    zip.Write(QStringLiteral("a/b.txt"), "ok");
    zip.Write(QStringLiteral("c.txt"), "ok2");
    TZipArchive read(zip.Commit(), false);
    // The filter sees the full entry name and the result counts the files written: "a/b.txt"
    // passes, "c.txt" does not, which gives 1. The folders "out" and "a" are created on the way.
    EXPECT_EQ(ExtractArchiveInto(read, root.file(QStringLiteral("out")),
                                 [](const QString& n) { return n != QLatin1String("c.txt"); }),
              1);
    EXPECT_EQ(testsupport::readFile(root.file(QStringLiteral("out/a/b.txt"))), QByteArray("ok"));
    EXPECT_FALSE(QFile::exists(root.file(QStringLiteral("out/c.txt"))));
    EXPECT_FALSE(IsPlainStyleID(QStringLiteral("..")));
    EXPECT_FALSE(IsPlainStyleID(QStringLiteral("a/b")));
    // The 65 characters are all plain letters, so only the length can be the reason for refusing
    // them; the 36 characters of the last identifier pass.
    EXPECT_FALSE(IsPlainStyleID(QString(65, u'a')));
    EXPECT_TRUE(IsPlainStyleID(QStringLiteral("0F1E2D3C-aaaa-bbbb-cccc-0123456789ab")));
}
