// The user component library store on disk: libraries made and read back, components
// added with the pictures they name copied into the library, a missing picture refused
// without leftovers, and group indexes that cannot be read or name vanished folders.
#include <gtest/gtest.h>

#include "Tavren/Tavren.Error.h"
#include "libraries/userlibs/UUserLibAssets.h"
#include "support/EnglishTexts.h"
#include "support/TestSupport.h"
#include "UserLibFixtures.h"
#include "PCommon/Pages/UWireZipArchive.h"
#include "support/RawZip.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMap>
#include <zlib.h>
#include <pugixml.hpp>

using testsupport::TempFolder;

// The refusals name the component in the shipped English texts.
const auto* const registered = ::testing::AddGlobalTestEnvironment(new testsupport::EnglishTexts);

using userlibtest::FilesBelow;

namespace {
TWireUserLibComAssetEntry Entry(const QString& AName, const QString& AURL = QString())
{
    return userlibtest::PictureEntry(AName, AURL);
}
} // namespace

TEST(UserLibStore, ALibraryKeepsItsComponentsAndTheirPicturesAcrossLoads)
{
    TempFolder folder;
    const QString picture = folder.write(QStringLiteral("pic.png"), QByteArray("not really a png"));
    const QString groupPath = folder.file(QStringLiteral("group"));
    QString libID;
    {
        TWireUserLibGroup group(groupPath);
        TWireUserLibAsset* lib = group.CreateLib(QStringLiteral("Forms & more"), QString());
        ASSERT_NE(lib, nullptr);
        libID = lib->Info.ID;
        TWireUserLibComAsset* com = lib->Add(Entry(QStringLiteral("Logo"), picture));
        ASSERT_NE(com, nullptr);
        EXPECT_EQ(com->Thumb.size(), QSize(100, 100));
        // The sheet names the library's own copy, relative to the library folder.
        pugi::xml_document sheet;
        ASSERT_TRUE(sheet.load_file(com->SheetFile().toUtf8().constData()));
        const QString url = QString::fromUtf8(sheet.select_node("//URL").node().text().get());
        EXPECT_TRUE(url.startsWith(QStringLiteral("images/")) && url.endsWith(QStringLiteral(".png"))) << url.toStdString();
        QFile copy(QDir(lib->GetPath()).filePath(url));
        ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
        EXPECT_EQ(copy.readAll(), QByteArray("not really a png"));
        // Without a name the component is stored under the default one.
        ASSERT_NE(lib->Add(Entry(QString())), nullptr);
        EXPECT_EQ(lib->GetAvailableComCount(), 2);
    }
    TWireUserLibGroup again(groupPath);
    ASSERT_TRUE(again.Load());
    TWireUserLibAsset* lib = again.FindLib(libID);
    ASSERT_NE(lib, nullptr);
    EXPECT_EQ(lib->Info.Name, QStringLiteral("Forms & more"));
    EXPECT_TRUE(lib->Info.IsMotified);
    ASSERT_EQ(again.ShowUserLibList().size(), 1);
    QStringList names;
    for (const auto& c : lib->AssetList())
        names << c->Info.Name;
    names.sort();
    EXPECT_EQ(names, (QStringList{QStringLiteral("Logo"), QString::fromUtf8("\xe6\x88\x91\xe7\x9a\x84\xe8\xb5\x84\xe6\xba\x90")}));
}

TEST(UserLibStore, AMissingPictureAddsNothingAndLeavesNoFiles)
{
    TempFolder folder;
    TWireUserLibGroup group(folder.file(QStringLiteral("group")));
    TWireUserLibAsset* lib = group.CreateLib(QStringLiteral("L"), QString());
    ASSERT_NE(lib, nullptr);
    const QStringList before = FilesBelow(lib->GetPath());
    const QString missing = folder.file(QStringLiteral("gone.png"));
    try {
        lib->Add(Entry(QStringLiteral("X"), missing));
        ADD_FAILURE() << "a missing picture was accepted";
    } catch (const EFileNotFoundError& e) {
        EXPECT_EQ(e.Message(), missing);
    }
    EXPECT_EQ(lib->GetAvailableComCount(), 0);
    EXPECT_EQ(FilesBelow(lib->GetPath()), before);
    // Through the canvas's interface the same failure reaches the caller.
    EXPECT_THROW(static_cast<IWireUserLibTarget*>(lib)->AddComAsset(Entry(QStringLiteral("X"), missing)), EFileNotFoundError);
}

TEST(UserLibStore, UnreadableIndexesAndVanishedFoldersLeaveNoLibraries)
{
    TempFolder folder;
    const QString groupPath = folder.file(QStringLiteral("group"));
    QString gone;
    {
        TWireUserLibGroup group(groupPath);
        gone = group.CreateLib(QStringLiteral("Gone"), QString())->GetPath();
        ASSERT_NE(group.CreateLib(QStringLiteral("Kept"), QString()), nullptr);
    }
    ASSERT_TRUE(QDir(gone).removeRecursively());
    {
        TWireUserLibGroup group(groupPath);
        group.Load();
        ASSERT_EQ(group.UserLibList().size(), 1);
        EXPECT_EQ(group.UserLibList().first()->Info.Name, QStringLiteral("Kept"));
    }
    // A group index that is no XML is kept aside and replaced by an empty one.
    QFile index(QDir(groupPath).filePath(QStringLiteral("index.xml")));
    ASSERT_TRUE(index.open(QIODevice::WriteOnly | QIODevice::Truncate));
    index.write("<libs><lib id=");
    index.close();
    TWireUserLibGroup group(groupPath);
    group.Load();
    EXPECT_TRUE(group.UserLibList().isEmpty());
    const QStringList backups = QDir(groupPath).entryList({QStringLiteral("Index_*.xml")}, QDir::Files);
    ASSERT_EQ(backups.size(), 1);
    EXPECT_EQ(QFileInfo(group.IndexBackup()).fileName(), backups.first()) << "the caller can tell the user where";
    group.Load();
    EXPECT_TRUE(group.IndexBackup().isEmpty());
    EXPECT_TRUE(group.UserLibList().isEmpty()) << "the new index is empty and readable";
    // Folder names of users are the same for the same address and hold no slash.
    EXPECT_EQ(TWireUserLibGroup::GroupFolderOf(QStringLiteral("a?b@x.org")), TWireUserLibGroup::GroupFolderOf(QStringLiteral("a?b@x.org")));
    EXPECT_FALSE(TWireUserLibGroup::GroupFolderOf(QStringLiteral("???@x.org")).contains(QLatin1Char('/')));
    EXPECT_TRUE(TWireUserLibGroup::GroupFolderOf(QString()).isEmpty());
}

namespace {
// A stored component whose sheet file is written as given (its pictures named as given).
TWireUserLibComAsset* StoredSheet(TWireUserLibAsset* ALib, const QString& ASheet)
{
    TWireUserLibComAsset* com = ALib->Add(Entry(QStringLiteral("C")));
    QFile f(com->SheetFile());
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(ASheet.toUtf8());
    return com;
}
} // namespace

TEST(UserLibStore, ASheetForInsertionHandsOutCopiesOfItsOwnPicturesOnly)
{
    TempFolder folder;
    const QString secret = folder.write(QStringLiteral("secret.png"), QByteArray("outside"));
    const QString picture = folder.write(QStringLiteral("pic.png"), QByteArray("inside"));
    TWireUserLibGroup group(folder.file(QStringLiteral("group")));
    TWireUserLibAsset* lib = group.CreateLib(QStringLiteral("L"), QString());
    ASSERT_NE(lib, nullptr);

    // A stored picture comes out as a copy in the temp folder with the same content.
    TWireUserLibComAsset* com = lib->Add(Entry(QStringLiteral("Logo"), picture));
    ASSERT_NE(com, nullptr);
    pugi::xml_document out;
    ASSERT_TRUE(out.load_string(com->GetData().toUtf8().constData()));
    EXPECT_STREQ(out.document_element().name(), "ComponentLib");
    const QString copy = QString::fromUtf8(out.select_node("//URL").node().text().get());
    EXPECT_FALSE(copy.startsWith(lib->GetPath())) << copy.toStdString();
    QFile copied(copy);
    ASSERT_TRUE(copied.open(QIODevice::ReadOnly)) << copy.toStdString();
    EXPECT_EQ(copied.readAll(), QByteArray("inside"));

    // A sheet naming a file outside its library (a climbing or an absolute path) keeps no
    // reference to it; the sheet's wrapper rules hold for older sheets.
    const QString relativeOut = QDir(lib->GetPath()).relativeFilePath(secret);
    const struct {
        const char* Name;
        QString Sheet;
        const char* Root;
        const char* Version;
        const char* Platform;
    } cases[] = {
        {"climbing", QStringLiteral(R"(<ComponentLib version="5.3" platform="WtWeb"><control><URL>%1</URL></control></ComponentLib>)").arg(relativeOut), "ComponentLib", "5.3", "WtWeb"},
        {"absolute", QStringLiteral(R"(<ComponentLib version="5.3" platform="WtWeb"><control><URL>%1</URL></control></ComponentLib>)").arg(secret), "ComponentLib", "5.3", "WtWeb"},
        {"wrapped wireup", QStringLiteral(R"(<root version="3.1" platform="WtPad"><wireup><control><URL></URL></control></wireup></root>)"), "wireup", "3.1", "WtPad"},
        {"bare", QStringLiteral(R"(<ComponentLib><control><URL></URL></control></ComponentLib>)"), "ComponentLib", "4.3", "WtMobile"},
    };
    for (const auto& c : cases) {
        TWireUserLibComAsset* stored = StoredSheet(lib, c.Sheet);
        pugi::xml_document doc;
        ASSERT_TRUE(doc.load_string(stored->GetData().toUtf8().constData())) << c.Name;
        EXPECT_STREQ(doc.document_element().name(), c.Root) << c.Name;
        EXPECT_STREQ(doc.document_element().attribute("version").value(), c.Version) << c.Name;
        EXPECT_STREQ(doc.document_element().attribute("platform").value(), c.Platform) << c.Name;
        EXPECT_STREQ(doc.select_node("//URL").node().text().get(), "") << c.Name;
    }

    // A garbled sheet and a vanished one raise, naming the component.
    TWireUserLibComAsset* garbled = StoredSheet(lib, QStringLiteral("<ComponentLib><control"));
    EXPECT_THROW(garbled->GetData(), ETavrenError);
    QFile::remove(garbled->SheetFile());
    try {
        garbled->GetData();
        ADD_FAILURE() << "a vanished sheet gave data";
    } catch (const ETavrenError& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("\"C\""))) << e.Message().toStdString();
    }
}

// Components added in a batch are listed in the index together when it ends, their files
// complete and no temporary left; a removal meanwhile lists a pending one first, so the one
// removed stays removed and the others stay.
TEST(UserLibStore, ABatchListsItsComponentsInTheIndexWhenItEnds)
{
    TempFolder folder;
    const QString groupPath = folder.file(QStringLiteral("group"));
    QString libID;
    const auto listed = [](TWireUserLibAsset* ALib) {
        pugi::xml_document index;
        EXPECT_TRUE(index.load_file(ALib->GetIndexPath().toUtf8().constData()));
        QStringList names;
        for (pugi::xml_node n : index.document_element().children("component"))
            if (!n.attribute("isdeleted").as_bool())
                names << QString::fromUtf8(n.attribute("name").value());
        names.sort();
        return names;
    };
    {
        TWireUserLibGroup group(groupPath);
        TWireUserLibAsset* lib = group.CreateLib(QStringLiteral("Batch"), QString());
        ASSERT_NE(lib, nullptr);
        libID = lib->Info.ID;
        {
            const TWireUserLibAsset::TAddBatch batch(lib);
            for (const char* name : {"A", "B", "C"})
                ASSERT_NE(lib->Add(Entry(QString::fromLatin1(name))), nullptr);
            EXPECT_EQ(listed(lib), QStringList()) << "listed before the batch ends";
            EXPECT_EQ(lib->GetAvailableComCount(), 3);
            TWireUserLibComAsset* b = nullptr;
            for (const auto& c : lib->AssetList())
                if (c->Info.Name == QLatin1String("B"))
                    b = c.get();
            ASSERT_NE(b, nullptr);
            ASSERT_TRUE(lib->Remove(b));
            EXPECT_EQ(listed(lib), (QStringList{QStringLiteral("A"), QStringLiteral("C")}));
            ASSERT_NE(lib->Add(Entry(QStringLiteral("D"))), nullptr);
        }
        EXPECT_EQ(listed(lib), (QStringList{QStringLiteral("A"), QStringLiteral("C"), QStringLiteral("D")}));
        for (const QString& f : FilesBelow(lib->GetPath()))
            EXPECT_FALSE(f.endsWith(QStringLiteral(".part"))) << f.toStdString();
    }
    TWireUserLibGroup again(groupPath);
    ASSERT_TRUE(again.Load());
    TWireUserLibAsset* lib = again.FindLib(libID);
    ASSERT_NE(lib, nullptr);
    QStringList names;
    for (const auto& c : lib->AssetList()) {
        names << c->Info.Name;
        EXPECT_EQ(c->Thumb.size(), QSize(100, 100)) << c->Info.Name.toStdString();
        EXPECT_FALSE(c->GetData().isEmpty());
    }
    names.sort();
    EXPECT_EQ(names, (QStringList{QStringLiteral("A"), QStringLiteral("C"), QStringLiteral("D")}));
}

namespace {
// Every file below the folder with its bytes: what a refused patch must leave as it was.
QMap<QString, QByteArray> Snapshot(const QString& AFolder)
{
    QMap<QString, QByteArray> files;
    for (const QString& name : FilesBelow(AFolder)) {
        QFile f(QDir(AFolder).filePath(name));
        files.insert(name, f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>"));
    }
    return files;
}

QByteArray StoredZip(const QList<QPair<QByteArray, QByteArray>>& AEntries, int ADamaged = -1)
{
    QList<testsupport::TRawEntry> entries;
    for (const auto& [name, data] : AEntries) {
        testsupport::TRawEntry e;
        e.Name = name;
        e.Data = data;
        e.Crc = quint32(crc32(0, reinterpret_cast<const Bytef*>(data.constData()), uInt(data.size())));
        if (entries.size() == ADamaged)
            e.Crc ^= 1;
        e.DeclaredSize = quint32(data.size());
        entries << e;
    }
    return testsupport::RawZip(entries);
}
} // namespace

// A patch from the service that fails part way (a damaged later entry), or that holds a
// link or a climbing entry, leaves the library folder as it was, byte for byte, and nothing
// beside it or above it; a good patch lands whole.
TEST(UserLibStore, APatchRefusedPartWayLeavesTheLibraryAsItWas)
{
    TempFolder folder;
    const QString groupPath = folder.file(QStringLiteral("group"));
    TWireUserLibGroup group(groupPath);
    TWireUserLibAsset* lib = group.CreateLib(QStringLiteral("Kit"), QString());
    ASSERT_NE(lib, nullptr);
    ASSERT_NE(lib->Add(Entry(QStringLiteral("Logo"))), nullptr);
    const QMap<QString, QByteArray> before = Snapshot(lib->GetPath());
    const QStringList groupBefore = QDir(groupPath).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    TZipArchive link;
    link.Write(QStringLiteral("images/link.png"), "/etc/passwd", 0, 0120777);
    const struct {
        const char* what;
        QByteArray patch;
    } cases[] = {
        { "a damaged later entry", StoredZip({ { "first.xml", "<ComponentLib/>" }, { "images/second.png", "png" } }, 1) },
        { "a link entry", link.Commit() },
        { "a climbing entry", StoredZip({ { "first.xml", "<ComponentLib/>" }, { "../outside.xml", "<x/>" } }) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(lib->AfterDownloadUserLibPatch(c.patch));
        EXPECT_EQ(Snapshot(lib->GetPath()), before);
        EXPECT_EQ(QDir(groupPath).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), groupBefore)
            << "nothing beside the library";
        EXPECT_FALSE(QFileInfo::exists(QDir(groupPath).filePath(QStringLiteral("outside.xml"))));
    }
    EXPECT_TRUE(lib->AfterDownloadUserLibPatch(StoredZip({ { "extra.xml", "<ComponentLib/>" } })));
    QMap<QString, QByteArray> after = Snapshot(lib->GetPath());
    EXPECT_EQ(after.value(QStringLiteral("extra.xml")), QByteArray("<ComponentLib/>"));
    after.remove(QStringLiteral("extra.xml"));
    after.remove(QStringLiteral("index.xml"));
    QMap<QString, QByteArray> kept = before;
    kept.remove(QStringLiteral("index.xml"));
    EXPECT_EQ(after, kept);
    EXPECT_EQ(QDir(groupPath).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), groupBefore);
}
