// Changing what the library store holds: components renamed and removed, libraries
// edited, hidden, removed, exported and imported again. Renames keep a component whole
// when a copy fails; nothing a library's files name reaches outside its folder; a
// damaged or hostile library file is refused and leaves the group as it was.
#include <gtest/gtest.h>

#include "PCommon/Pages/UWireZipArchive.h"
#include "Tavren/Tavren.SystemUtils.h"
#include "libraries/userlibs/FrameUserLibItem.h"
#include "libraries/userlibs/UUserLibAssets.h"
#include "support/RawZip.h"
#include "support/TestSupport.h"
#include "UserLibFixtures.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLocale>
#include <pugixml.hpp>

using testsupport::TempFolder;

namespace {
QByteArray BytesOf(const QString& AFile)
{
    QFile f(AFile);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The "component" entries of a library index: id -> isdeleted.
QMap<QString, QString> IndexEntries(const TWireUserLibAsset* ALib)
{
    pugi::xml_document doc;
    doc.load_file(ALib->GetIndexPath().toUtf8().constData());
    QMap<QString, QString> entries;
    for (pugi::xml_node n : doc.document_element().children("component"))
        entries.insert(QString::fromUtf8(n.attribute("id").value()), QString::fromUtf8(n.attribute("isdeleted").value()));
    return entries;
}

QString SheetURL(const TWireUserLibComAsset* ACom)
{
    pugi::xml_document sheet;
    sheet.load_file(ACom->SheetFile().toUtf8().constData());
    return QString::fromUtf8(sheet.select_node("//URL").node().text().get());
}

// The library file with that many empty entries more, written field by field (the
// writers look for an earlier entry of the name on every entry they add).
QByteArray WithEmptyEntries(const QByteArray& ALibrary, qint64 ACount)
{
    QList<testsupport::TRawEntry> entries;
    const TZipArchive library(ALibrary, false);
    for (const QString& name : library.Names())
        entries << testsupport::StoredEntry(name.toUtf8(), library.Read(name));
    for (qint64 i = 0; i < ACount; ++i)
        entries << testsupport::StoredEntry(QByteArrayLiteral("images/empty") + QByteArray::number(i) + ".png", QByteArray());
    return testsupport::RawZip(entries);
}

// A library of one component that names one picture.
struct TLibFixture {
    TempFolder Folder;
    QString GroupPath = Folder.file(QStringLiteral("group"));
    std::unique_ptr<TWireUserLibGroup> Group = std::make_unique<TWireUserLibGroup>(GroupPath);
    TWireUserLibAsset* Lib = nullptr;
    TWireUserLibComAsset* Com = nullptr;
    TLibFixture()
    {
        Group->OwnerEmail = QStringLiteral("ann@example.org");
        Group->OwnerID = QStringLiteral("7");
        Lib = Group->CreateLib(QStringLiteral("Forms"), QStringLiteral("All the forms"));
        const QString picture = Folder.write(QStringLiteral("pic.png"), QByteArray("picture bytes"));
        Com = Lib ? Lib->Add(userlibtest::PictureEntry(QStringLiteral("Logo"), picture)) : nullptr;
    }
    void Reload()
    {
        const QString id = Lib->Info.ID;
        Group = std::make_unique<TWireUserLibGroup>(GroupPath);
        Group->Load();
        Lib = Group->FindLib(id);
    }
};
} // namespace

TEST(UserLibEdit, ARenamedComponentHasANewIdentityWithItsPictureAndSurvivesAReload)
{
    TLibFixture f;
    ASSERT_NE(f.Com, nullptr);
    const QString oldID = f.Com->Info.ID;
    const QString oldPicture = QDir(f.Lib->GetPath()).filePath(SheetURL(f.Com));
    ASSERT_TRUE(f.Lib->Rename(f.Com, QStringLiteral("Logo & mark")));
    EXPECT_NE(f.Com->Info.ID, oldID);
    EXPECT_EQ(f.Com->Info.Name, QStringLiteral("Logo & mark"));
    // The old files are gone, the new ones in place.
    EXPECT_FALSE(QFileInfo::exists(oldPicture));
    EXPECT_FALSE(QFileInfo::exists(QDir(f.Lib->GetPath()).filePath(oldID + QStringLiteral(".xml"))));
    EXPECT_FALSE(QFileInfo::exists(QDir(f.Lib->GetPath()).filePath(QStringLiteral("thumbs/") + oldID + QStringLiteral(".png"))));
    EXPECT_TRUE(QFileInfo::exists(QDir(f.Lib->GetPath()).filePath(QStringLiteral("thumbs/") + f.Com->Info.ID + QStringLiteral(".png"))));
    EXPECT_EQ(BytesOf(QDir(f.Lib->GetPath()).filePath(SheetURL(f.Com))), QByteArray("picture bytes"));
    pugi::xml_document sheet;
    ASSERT_TRUE(sheet.load_file(f.Com->SheetFile().toUtf8().constData()));
    EXPECT_EQ(UrlDecodeSafe(QString::fromUtf8(sheet.select_node("//control").node().attribute("caption").value())),
              QStringLiteral("Logo & mark"));
    // The old entry stays, marked deleted, beside the new one.
    const QMap<QString, QString> entries = IndexEntries(f.Lib);
    EXPECT_EQ(entries.value(oldID), QStringLiteral("True"));
    EXPECT_EQ(entries.value(f.Com->Info.ID), QStringLiteral("False"));

    f.Reload();
    ASSERT_NE(f.Lib, nullptr);
    ASSERT_EQ(f.Lib->AssetList().size(), 1u);
    EXPECT_EQ(f.Lib->AssetList().front()->Info.Name, QStringLiteral("Logo & mark"));
    EXPECT_TRUE(f.Lib->Info.IsMotified);
}

TEST(UserLibEdit, ARenameWhoseCopyFailsLeavesTheComponentAsItWas)
{
    TLibFixture f;
    ASSERT_NE(f.Com, nullptr);
    // The picture went missing outside the program: the copy of the rename fails.
    ASSERT_TRUE(QFile::remove(QDir(f.Lib->GetPath()).filePath(SheetURL(f.Com))));
    const QStringList files = userlibtest::FilesBelow(f.Lib->GetPath());
    const QByteArray index = BytesOf(f.Lib->GetIndexPath());
    const QString id = f.Com->Info.ID;
    EXPECT_FALSE(f.Lib->Rename(f.Com, QStringLiteral("New")));
    EXPECT_EQ(userlibtest::FilesBelow(f.Lib->GetPath()), files) << "no copies left behind";
    EXPECT_EQ(BytesOf(f.Lib->GetIndexPath()), index);
    EXPECT_EQ(f.Com->Info.ID, id);
    EXPECT_EQ(f.Com->Info.Name, QStringLiteral("Logo"));
}

TEST(UserLibEdit, ARemovedComponentTakesItsFilesButNothingOutsideItsLibrary)
{
    TLibFixture f;
    ASSERT_NE(f.Com, nullptr);
    // A second component whose sheet (as an imported library could bring it) names a
    // file outside the library.
    const QString victim = f.Folder.write(QStringLiteral("victim.txt"), QByteArray("keep me"));
    TWireUserLibComAssetEntry entry = userlibtest::PictureEntry(QStringLiteral("Outside"), QString());
    TWireUserLibComAsset* outside = f.Lib->Add(entry);
    ASSERT_NE(outside, nullptr);
    {
        pugi::xml_document sheet;
        ASSERT_TRUE(sheet.load_file(outside->SheetFile().toUtf8().constData()));
        sheet.select_node("//URL").node().text().set("../../victim.txt");
        ASSERT_TRUE(sheet.save_file(outside->SheetFile().toUtf8().constData()));
    }
    const QString comID = f.Com->Info.ID;
    const QString picture = QDir(f.Lib->GetPath()).filePath(SheetURL(f.Com));
    ASSERT_TRUE(f.Lib->Remove(f.Com));
    EXPECT_FALSE(QFileInfo::exists(picture));
    EXPECT_FALSE(QFileInfo::exists(QDir(f.Lib->GetPath()).filePath(comID + QStringLiteral(".xml"))));
    EXPECT_EQ(IndexEntries(f.Lib).value(comID), QStringLiteral("True"));
    ASSERT_TRUE(f.Lib->Remove(outside));
    EXPECT_EQ(BytesOf(victim), QByteArray("keep me"));
    EXPECT_EQ(f.Lib->GetAvailableComCount(), 0);
    f.Reload();
    EXPECT_TRUE(f.Lib->AssetList().empty());
}

TEST(UserLibEdit, AComponentIdentifierThatIsNoBareNameIsSkippedAndDeletesNothing)
{
    TLibFixture f;
    ASSERT_NE(f.Lib, nullptr);
    // Loading a component whose sheet is missing removes its thumbnail: an identifier
    // that climbs out of the library must not reach a file there.
    const QString victim = f.Folder.write(QStringLiteral("victim.png"), QByteArray("keep me"));
    pugi::xml_document index;
    ASSERT_TRUE(index.load_file(f.Lib->GetIndexPath().toUtf8().constData()));
    pugi::xml_node n = index.document_element().append_child("component");
    n.append_attribute("id").set_value("../../../victim");
    n.append_attribute("name").set_value("x");
    ASSERT_TRUE(index.save_file(f.Lib->GetIndexPath().toUtf8().constData()));
    f.Reload();
    ASSERT_NE(f.Lib, nullptr);
    EXPECT_EQ(f.Lib->AssetList().size(), 1u);
    EXPECT_EQ(BytesOf(victim), QByteArray("keep me"));
}

TEST(UserLibEdit, EditedHiddenAndRemovedLibrariesReadBackSo)
{
    TLibFixture f;
    TWireUserLibAsset* other = f.Group->CreateLib(QStringLiteral("Buttons"), QString());
    ASSERT_NE(other, nullptr);
    const QString otherID = other->Info.ID;
    ASSERT_TRUE(f.Group->EditLibInfo(f.Lib->Info.ID, QStringLiteral("Alpha 100%"), QStringLiteral("new words"), true));
    ASSERT_TRUE(f.Group->ShowLib(otherID, false));
    f.Reload();
    ASSERT_NE(f.Lib, nullptr);
    EXPECT_EQ(f.Lib->Info.Name, QStringLiteral("Alpha 100%"));
    EXPECT_EQ(f.Lib->Info.Description, QStringLiteral("new words"));
    EXPECT_TRUE(f.Lib->Info.IsThumbMotified);
    ASSERT_EQ(f.Group->ShowUserLibList().size(), 1);
    EXPECT_EQ(f.Group->ShowUserLibList().first(), f.Lib);
    EXPECT_EQ(f.Group->UserLibList().size(), 2);

    // Removed: the element leaves the index, then the folder goes.
    const QString folder = f.Lib->GetPath();
    ASSERT_TRUE(f.Group->RemoveLib(f.Lib, true));
    EXPECT_FALSE(QFileInfo::exists(folder));
    // Kept in the index as deleted: the folder goes all the same and it is not read back.
    TWireUserLibAsset* buttons = f.Group->FindLib(otherID);
    ASSERT_TRUE(f.Group->RemoveLib(buttons, false));
    TWireUserLibGroup again(f.GroupPath);
    again.Load();
    EXPECT_TRUE(again.UserLibList().isEmpty());
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_file(again.GetIndexPath().toUtf8().constData()));
    EXPECT_EQ(std::distance(doc.document_element().children("lib").begin(), doc.document_element().children("lib").end()), 1);
    EXPECT_STREQ(doc.document_element().child("lib").attribute("isdeleted").value(), "True");
}

TEST(UserLibEdit, AnExportedLibraryImportsAsANewLibraryWithItsComponents)
{
    TLibFixture f;
    ASSERT_NE(f.Com, nullptr);
    const QString file = f.Folder.file(QStringLiteral("Shared forms.wfl"));
    ASSERT_TRUE(f.Group->ExportLib(f.Lib->Info.ID, file));
    TWireUserLibAsset* imported = f.Group->ImportLib(file);
    ASSERT_NE(imported, nullptr);
    EXPECT_NE(imported->Info.ID, f.Lib->Info.ID);
    EXPECT_EQ(imported->Info.Name, QStringLiteral("Shared forms"));
    EXPECT_EQ(imported->Info.Description, QStringLiteral("All the forms"));
    ASSERT_EQ(imported->AssetList().size(), 1u);
    const TWireUserLibComAsset* com = imported->AssetList().front().get();
    EXPECT_EQ(com->Info.Name, QStringLiteral("Logo"));
    EXPECT_EQ(BytesOf(QDir(imported->GetPath()).filePath(SheetURL(com))), QByteArray("picture bytes"));
    f.Reload();
    EXPECT_EQ(f.Group->UserLibList().size(), 2);
    // An export to a folder that does not exist fails and leaves no file.
    EXPECT_FALSE(f.Group->ExportLib(f.Lib->Info.ID, f.Folder.file(QStringLiteral("none/x.wfl"))));
    EXPECT_FALSE(QFileInfo::exists(f.Folder.file(QStringLiteral("none/x.wfl"))));
}

TEST(UserLibEdit, DamagedOrHostileLibraryFilesAreRefusedAndChangeNothing)
{
    TLibFixture f;
    ASSERT_NE(f.Com, nullptr);
    const QString good = f.Folder.file(QStringLiteral("good.wfl"));
    ASSERT_TRUE(f.Group->ExportLib(f.Lib->Info.ID, good));
    const QByteArray goodBytes = BytesOf(good);
    const auto withEntries = [&](const std::function<void(TZipArchive&)>& AChange) {
        TZipArchive zip(goodBytes, true);
        AChange(zip);
        return zip.Commit();
    };
    QByteArray damaged = goodBytes;
    // Bytes inside the stored entries, past the first local header.
    for (int i = 60; i < damaged.size() / 2; ++i)
        damaged[i] = char(damaged[i] ^ 0x5A);
    const struct {
        const char* Case;
        QString Name;
        QByteArray Bytes;
    } cases[] = {
        {"not a zip", QStringLiteral("text.wfl"), QByteArray("just some text")},
        {"damaged entries", QStringLiteral("damaged.wfl"), damaged},
        {"no thumbnail", QStringLiteral("nothumb.wfl"), withEntries([](TZipArchive& z) { z.Remove(QStringLiteral("thumb.png")); })},
        {"no library index", QStringLiteral("noindex.wfl"),
         withEntries([](TZipArchive& z) { z.Write(QStringLiteral("index.xml"), QByteArray("<libs/>")); })},
        {"entry outside the folder", QStringLiteral("escape.wfl"),
         withEntries([](TZipArchive& z) { z.Write(QStringLiteral("../escaped.txt"), QByteArray("x")); })},
        {"older format, upper-case extension", QStringLiteral("upper.WFL"), goodBytes},
    };
    const QStringList before = userlibtest::FilesBelow(f.GroupPath);
    const QByteArray index = BytesOf(f.Group->GetIndexPath());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Case);
        const QString file = f.Folder.write(c.Name, c.Bytes);
        QString detail;
        EXPECT_EQ(f.Group->ImportLib(file, &detail), nullptr);
        EXPECT_FALSE(detail.isEmpty());
        EXPECT_EQ(userlibtest::FilesBelow(f.GroupPath), before);
        EXPECT_EQ(BytesOf(f.Group->GetIndexPath()), index);
        EXPECT_EQ(f.Group->UserLibList().size(), 1);
    }
    EXPECT_FALSE(QFileInfo::exists(f.Folder.file(QStringLiteral("escaped.txt"))));
    EXPECT_FALSE(QFileInfo::exists(QDir(f.GroupPath).filePath(QStringLiteral("escaped.txt"))));
}

// Library files that would take the disk or leave the library short are refused whole,
// with a message that says why, and the group stays as it was: more entries than a
// library holds, entries each small enough alone that together unpack a thousand times
// their size, a component listed in the index without its sheet. A good file still
// imports after them.
TEST(UserLibEdit, CrowdedBombedAndIncompleteLibraryFilesAreRefusedWithTheirReasonAndWriteNothing)
{
    TLibFixture f;
    ASSERT_NE(f.Com, nullptr);
    const QString good = f.Folder.file(QStringLiteral("good.wfl"));
    ASSERT_TRUE(f.Group->ExportLib(f.Lib->Info.ID, good));
    const QByteArray goodBytes = BytesOf(good);
    const auto withEntries = [&](const std::function<void(TZipArchive&)>& AChange) {
        TZipArchive zip(goodBytes, true);
        AChange(zip);
        return zip.Commit();
    };
    const qint64 crowd = TWireUserLibFileImport::kMaxEntries + 1;
    const QString comID = f.Com->Info.ID;
    const struct {
        const char* Case;
        QByteArray Bytes;
        QString Problem;
    } cases[] = {
        {"more entries than a library holds", WithEmptyEntries(goodBytes, crowd),
         QStringLiteral("a library file holds at most %1.").arg(QLocale().toString(TWireUserLibFileImport::kMaxEntries))},
        // Five entries of 14 MB of zeros: each below the single entry's bound, 70 MB
        // from an archive of some 80 kilobytes.
        {"entries that together unpack far beyond the file's size",
         withEntries([](TZipArchive& z) {
             for (int i = 0; i < 5; ++i)
                 z.Write(QStringLiteral("images/zeros%1.png").arg(i), QByteArray(14 << 20, '\0'));
         }),
         QStringLiteral("would unpack to far more than its own size")},
        {"a listed component without its sheet",
         withEntries([&](TZipArchive& z) { z.Remove(comID + QStringLiteral(".xml")); }),
         QStringLiteral("lacks the component \"Logo\"")},
    };
    const QStringList before = userlibtest::FilesBelow(f.GroupPath);
    const QStringList top = QDir(f.GroupPath).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    const QByteArray index = BytesOf(f.Group->GetIndexPath());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Case);
        ASSERT_FALSE(c.Bytes.isEmpty());
        const QString file = f.Folder.write(QStringLiteral("refused.wfl"), c.Bytes);
        QString detail, problem;
        EXPECT_EQ(f.Group->ImportLib(file, &detail, &problem), nullptr);
        EXPECT_FALSE(detail.isEmpty());
        EXPECT_TRUE(problem.contains(c.Problem)) << problem.toStdString();
        EXPECT_TRUE(problem.contains(QStringLiteral("Nothing was imported."))) << problem.toStdString();
        EXPECT_EQ(QDir(f.GroupPath).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), top);
        EXPECT_EQ(userlibtest::FilesBelow(f.GroupPath), before);
        EXPECT_EQ(BytesOf(f.Group->GetIndexPath()), index);
        EXPECT_EQ(f.Group->UserLibList().size(), 1);
    }
    // The crowded file names its count too.
    QString problem;
    f.Group->ImportLib(f.Folder.write(QStringLiteral("crowd.wfl"), cases[0].Bytes), nullptr, &problem);
    EXPECT_TRUE(problem.contains(QLocale().toString(DeclaredZipEntryCount(cases[0].Bytes)) + QStringLiteral(" files")))
        << problem.toStdString();

    // The good file still comes in whole, and leaves no unpacking folder behind.
    TWireUserLibAsset* imported = f.Group->ImportLib(good, nullptr, &problem);
    ASSERT_NE(imported, nullptr);
    ASSERT_EQ(imported->AssetList().size(), 1u);
    EXPECT_EQ(imported->AssetList().front()->Info.Name, QStringLiteral("Logo"));
    EXPECT_EQ(QDir(f.GroupPath).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(), top.size() + 1);
}

TEST(UserLibEdit, RowButtonsFollowTheLibraryFlags)
{
    const QString me = QStringLiteral("ann@example.org");
    const auto info = [&](const QString& AOwner, std::function<void(TWireUserLibInfo&)> ASet) {
        TWireUserLibInfo i;
        i.OwnerEmail = AOwner;
        i.IsShow = true;
        if (ASet)
            ASet(i);
        return i;
    };
    // Edit, Sync, Export, Delete, Publish, Share, Show, Owner.
    const struct {
        const char* Case;
        TWireUserLibInfo Info;
        std::array<bool, 8> Expected;
    } cases[] = {
        {"own, local", info(me, nullptr), {true, false, true, true, true, false, true, false}},
        {"own, shared", info(me, [](auto& i) { i.IsShared = true; }), {true, true, true, true, false, true, true, true}},
        {"own, to download", info(me, [](auto& i) { i.IsNeedDownLoad = true; }), {false, false, false, true, false, false, true, false}},
        {"own, deleted on the cloud", info(me, [](auto& i) { i.IsCloudDeleted = true; }),
         {false, false, false, true, false, false, false, true}},
        {"someone else's", info(QStringLiteral("bo@example.org"), nullptr), {false, true, false, false, false, false, true, true}},
        {"someone else's, cancelled", info(QStringLiteral("bo@example.org"), [](auto& i) { i.IsCloudDeleted = true; }),
         {false, false, false, true, false, false, false, true}},
        {"subscribed public", info(QStringLiteral("bo@example.org"), [](auto& i) { i.IsAddPublicLib = true; }),
         {false, true, false, true, false, false, true, true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Case);
        const TUserLibRowButtons b = UserLibRowButtons(c.Info, me);
        const std::array<bool, 8> got{b.Edit, b.Sync, b.Export, b.Delete, b.Publish, b.Share, b.Show, b.Owner};
        EXPECT_EQ(got, c.Expected);
    }
}
