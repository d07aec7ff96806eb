// Reading and writing the project archive through the document: the fixture project in
// and out, the fixed entry order, incremental saves, the index and configuration files,
// image assets and the one-edit variants of the fixture that must be refused or mended.
#include <QBuffer>
#include <QFileInfo>
#include <QImage>
#include <gtest/gtest.h>

#include "PCommon/Language/UMessageID.h"
#include "PCommon/Pages/UWireDocumentReader.h"
#include "PagesTestSupport.h"
#include "ProjectFilesTestSupport.h"
#include "Tavren/Tavren.AppFolders.h"
#include "Tavren/USysUtils.h"

using namespace pagestest;

namespace {

// Base of the tests that open an archive held in memory. Open takes a non-const reference because
// a read-write open may rewrite the bytes: an accepted index with other version stamps is stored
// back at once. A test that compares before and after has to copy the archive first.
class ProjectDocumentFilesTest : public ProjectFilesTest {
protected:
    // Opens the archive as the project manager does and returns the document.
    std::unique_ptr<TWireDocument> Open(QByteArray& AArchive, const QString& AFileName = QStringLiteral("Demo Shop"))
    {
        // If Open throws, the unique_ptr destroys the partly read document, so a caller gets
        // either an opened document or the exception.
        auto document = std::make_unique<TWireDocument>();
        document->Open(&AArchive, TDocumentOpenMode::omReadWrite, AFileName);
        return document;
    }
};

// Entry order the fixture keeps through an incremental save. The first six entries are content and
// stay untouched unless changed; the last four are rewritten by each save. The incremental test
// takes mid(0, 6) as the untouched part, so adding a content entry means raising that count too.
const QStringList FixtureOrder = {ThumbPath(fx::Home), AssetPath(fx::AssetKey), PagePath(fx::Home),
                                  PagePath(fx::Cart), PagePath(fx::Old), MasterPath(fx::Header),
                                  IndexEntryName, PreviewEntryName, ColorsEntryName, LinkSourceEntryName};

TEST_F(ProjectDocumentFilesTest, FixtureOpensWithItsTreeAssetsLinksAndSettings)
{
    QByteArray archive = FixtureArchive();
    // Copied before the open because the document works on the caller's array; the copy also
    // supplies the asset bytes compared with the extracted file.
    const QByteArray original = archive;
    const auto document = Open(archive);

    // The fixture already carries the current versions, so there is nothing to convert or stamp,
    // even though the open is read-write.
    EXPECT_EQ(archive, original) << "an open of a current project writes nothing";
    EXPECT_EQ(document->ProjectParam()->ID, fx::ProjectID);
    EXPECT_EQ(document->MainModule()->Title(), QStringLiteral("Demo Shop"));
    EXPECT_EQ(Titles(document->MainModule()->NodeItems()), (QStringList{"Home", "Shop"}));
    TWireAbstractNode* shop = document->FindNodeByID(fx::Shop);
    ASSERT_TRUE(shop && shop->IsFolder());
    EXPECT_EQ(Titles(shop->NodeItems()), QStringList{"Cart"});
    EXPECT_FALSE(document->FindNodeByID(fx::Cart)->IsShowNode());
    EXPECT_EQ(document->FindNodeByID(fx::Cart)->PageStatus(), TWirePageStatus::psBlue);
    EXPECT_EQ(Titles(document->TrashModule()->NodeItems()), QStringList{"Old"});
    TWireMasterPage* header = document->FindMasterByID(fx::Header);
    ASSERT_TRUE(header);
    EXPECT_EQ(header->PageReferences(), (QList<QPair<QString, int>>{{fx::Home, 1}}));
    EXPECT_EQ(header->CreateDate(), QDateTime(QDate(2024, 1, 5), QTime(13, 4, 5)));
    EXPECT_TRUE(document->FindPageByID(fx::Home)->IsLastOpen());
    EXPECT_FALSE(document->IsModified());

    const TWireProjectParams& p = document->ProjectParam()->Params;
    EXPECT_EQ(p.WirePlatform, TWirePlatform::WtMobile);
    EXPECT_EQ(p.FMobileType, TWireMobileType::wmtIOS);
    EXPECT_EQ(p.FDefaultPageSize, QSize(375, 667));
    EXPECT_EQ(p.FBackgroundColor, TAlphaColor(0xFFFFFFFFu));
    EXPECT_TRUE(document->PreviewParam()->IsShowControllerPanel());
    EXPECT_FALSE(document->PreviewParam()->IsDisplayLink());
    ASSERT_EQ(document->ColorParams()->FFavoriteColors.size(), 1u);
    const TColorValue& colour = *document->ColorParams()->FFavoriteColors.front();
    // The file stores colours as unsigned decimals: 4294901760 is 0xFFFF0000 and 4278190335 is
    // 0xFF0000FF. Both exceed 2147483647, so a reader that parses them as signed 32-bit numbers
    // would fail here.
    EXPECT_EQ(colour.Color, TAlphaColor(4294901760u));
    EXPECT_EQ(colour.Gradient.Color1, TAlphaColor(4278190335u));
    EXPECT_EQ(colour.Gradient.ColorRatio1, 1.0f);

    // The asset is extracted into the cache, and the page that uses it knows its key.
    TImageCacheEntity* asset = document->FindImageEntity(fx::AssetKey);
    ASSERT_TRUE(asset);
    EXPECT_EQ(asset->CachePath, TWireDocument::ImageCacheFolder() + QLatin1Char('/') + fx::AssetKey);
    EXPECT_EQ(testsupport::readFile(asset->CachePath), EntryOf(original, AssetPath(fx::AssetKey)));
    TWirePage* home = document->FindPageByID(fx::Home);
    EXPECT_EQ(home->ImageList()->Keys(), QStringList{fx::AssetKey});

    TWireAbstractPage* cart = document->FindPageByID(fx::Cart);
    // Asserted rather than expected, since the next checks index the first link source and would
    // be meaningless on an empty list.
    ASSERT_EQ(cart->LinkSources()->Count(), 1);
    EXPECT_EQ(cart->LinkSources()->Items(0)->SourcePageID(), fx::Home);
    EXPECT_EQ(cart->LinkSources()->Items(0)->ComID(), fx::ImageControl);

    // Loading Home turns the stored key into the cache path.
    Pages::TWirePageDocument* page = home->PageDocument();
    ASSERT_TRUE(page);
    EXPECT_EQ(XmlNodeText(page->GetControlsData().select_node(".//URL").node()), asset->CachePath);
    EXPECT_EQ(page->GetValidRectWithXML(), QRectF(0, 0, 375, 170));
    EXPECT_FALSE(home->Thumb().isNull());
}

// A rewritten entry moves to the end of the archive, so the entry order shows what a save touched.
// The test saves twice, first without a change and then after one rename, the second time on a
// copy of the first result.
TEST_F(ProjectDocumentFilesTest, SavesWriteOnlyWhatChangedAndMoveItBehindTheRest)
{
    QByteArray archive = FixtureArchive();
    const auto document = Open(archive);

    // Nothing changed: only the index and the configuration files are rewritten.
    QByteArray unchanged = archive;
    // False as the second argument updates the entries already in the stream. The complete writes
    // in these tests pass true together with an empty array.
    document->Write(&unchanged, false, true);
    // The order stays the same although four entries were rewritten: they already stood last and
    // are written again in the same sequence.
    EXPECT_EQ(EntryNamesOf(unchanged), FixtureOrder);
    for (const QString& name : FixtureOrder.mid(0, 6))
        EXPECT_EQ(EntryOf(unchanged, name), EntryOf(archive, name)) << name.toStdString();

    document->FindNodeByID(fx::Cart)->SetTitle(QStringLiteral("Basket"));
    QByteArray renamed = unchanged;
    document->Write(&renamed, false, true);
    // Cart's page leaves its place between Home and Old and lands behind the header master, but
    // still ahead of the index and configuration entries, because those are written after the
    // content.
    EXPECT_EQ(EntryNamesOf(renamed),
              (QStringList{ThumbPath(fx::Home), AssetPath(fx::AssetKey), PagePath(fx::Home), PagePath(fx::Old),
                           MasterPath(fx::Header), PagePath(fx::Cart), IndexEntryName, PreviewEntryName,
                           ColorsEntryName, LinkSourceEntryName}));
    EXPECT_FALSE(document->IsModified());

    // What was written reads back the same.
    QByteArray reread = renamed;
    // The empty file name keeps the stored project title; a name would replace it, as it does for
    // personal projects.
    const auto second = Open(reread, QString());
    EXPECT_EQ(second->FindNodeByID(fx::Cart)->Title(), QStringLiteral("Basket"));
    EXPECT_EQ(second->FindPageByID(fx::Cart)->LinkSources()->Count(), 1);
}

// Writes the project into an empty stream, so the order comes from the walk through the document
// and not from an earlier archive: main pages, then the trash, then masters, then the index and
// configuration files.
TEST_F(ProjectDocumentFilesTest, CompleteWriteFollowsTheTraversalAndIsStable)
{
    QByteArray archive = FixtureArchive();
    const auto document = Open(archive);
    QByteArray complete;
    document->Write(&complete, true, true);
    EXPECT_EQ(EntryNamesOf(complete),
              (QStringList{ThumbPath(fx::Home), AssetPath(fx::AssetKey), PagePath(fx::Home), PagePath(fx::Cart),
                           PagePath(fx::Old), MasterPath(fx::Header), IndexEntryName, PreviewEntryName,
                           ColorsEntryName, LinkSourceEntryName}));
    // The test never edits Cart, so its page must come through the complete write byte for byte.
    EXPECT_EQ(EntryOf(complete, PagePath(fx::Cart)), EntryOf(archive, PagePath(fx::Cart)));

    QByteArray copy = complete;
    const auto reopened = Open(copy, QString());
    QByteArray again;
    reopened->Write(&again, true, true);
    // Reading and writing again must reproduce the same text. A value that changes its form on
    // each round trip, such as a number or a date, shows up here even if the first write looked
    // right.
    for (const QString& name : {IndexEntryName, PreviewEntryName, ColorsEntryName, LinkSourceEntryName})
        EXPECT_EQ(EntryOf(again, name).toStdString(), EntryOf(complete, name).toStdString()) << name.toStdString();

    const QString index = QString::fromUtf8(EntryOf(complete, IndexEntryName));
    // Home is the one page marked as last open; for the others the attribute is left out instead
    // of being written as False.
    EXPECT_EQ(index.count(QStringLiteral("isLastOpen")), 1);
    EXPECT_FALSE(index.contains(QStringLiteral("isLastOpen=\"False\"")));
    EXPECT_FALSE(index.contains(QStringLiteral("filename_2_2_8")));
    EXPECT_TRUE(index.contains(QStringLiteral("createDate=\"2024-01-05 13:04:05\"")));
    EXPECT_TRUE(index.contains(QStringLiteral("pageSize=\"(375,667)\"")));
    // Home's two codes are equal while Cart's differ, so a writer that puts one value into both
    // attributes passes for Home and fails for Cart.
    EXPECT_TRUE(index.contains(QStringLiteral("code=\"HomeCode11\" thumbCode=\"HomeCode11\"")));
    EXPECT_TRUE(index.contains(QStringLiteral("code=\"CartCode22\" thumbCode=\"CartThumb3\"")));
    // The index begins with the UTF-8 byte order mark, and the root element follows at once, with
    // no XML declaration between them.
    EXPECT_TRUE(EntryOf(complete, IndexEntryName).startsWith("\xEF\xBB\xBF<project"));
}

// Each case changes one aspect of the valid fixture, so a refusal can be put down to that change.
// A case lists a fragment of the expected message, or an empty string if the project has to open.
TEST_F(ProjectDocumentFilesTest, OneEditVariantsAreRefusedOrMended)
{
    const QString high = MessageTexts[msgProjectOpenErrorByHighVersion];
    // The minimum decides, not the version itself. Against the current 2.9, a 3.0 project with
    // minimum 2.5 opens, while minimum 2.95 is refused because 95 is greater than 9. The 10.0 case
    // guards against comparing as text, where "10.0" would sort before "2.9".
    const QString projectParam = QStringLiteral("<projectParam version=\"2.9\" minAllowVersion=\"2.9\"");
    const struct {
        const char* Case;
        std::function<void(TEntries&)> Edit;
        QString Error; // empty: accepted
    } cases[] = {
        {"no index", [](TEntries& e) { RemoveEntry(e, IndexEntryName); },
         QStringLiteral("Project Main.wfk file not exists.")},
        {"project 3.0, minimum 2.95",
         [&](TEntries& e) { ReplaceIn(e, IndexEntryName, projectParam, "<projectParam version=\"3.0\" minAllowVersion=\"2.95\""); },
         high},
        {"project 10.0, minimum 10.0",
         [&](TEntries& e) { ReplaceIn(e, IndexEntryName, projectParam, "<projectParam version=\"10.0\" minAllowVersion=\"10.0\""); },
         high},
        {"project 3.0, minimum 2.5",
         [&](TEntries& e) { ReplaceIn(e, IndexEntryName, projectParam, "<projectParam version=\"3.0\" minAllowVersion=\"2.5\""); },
         QString()},
        {"index of an older format is converted",
         [&](TEntries& e) { ReplaceIn(e, IndexEntryName, projectParam, "<projectParam version=\"2.8\" minAllowVersion=\"2.8\""); },
         QString()},
        {"pages 9.9, minimum 9.9",
         [](TEntries& e) { ReplaceIn(e, IndexEntryName, "<pageParam version=\"5.3\" minAllowVersion=\"5.3\"", "<pageParam version=\"9.9\" minAllowVersion=\"9.9\""); },
         high},
        {"custom platform without a size",
         [](TEntries& e) {
             ReplaceIn(e, IndexEntryName, "platform=\"WtMobile\"", "platform=\"WtCustom\"");
             // The zero size is refused for the custom platform, which has no default to fall back
             // on; the same size on the Web platform opens with 1100 by 6000.
             ReplaceIn(e, IndexEntryName, "pageSize=\"(375,667)\"", "pageSize=\"(0,0)\"");
         },
         MessageTexts[msgProjectOpenErrorByConfigInfo]},
        {"malformed page", [](TEntries& e) { ReplaceIn(e, PagePath(fx::Home), "</controls>", "</control>"); },
         QStringLiteral("damaged")},
        {"unknown element in pages",
         [](TEntries& e) { ReplaceIn(e, IndexEntryName, "</pages>", "<folder/></pages>"); },
         QStringLiteral("UnKnown Error.")},
        {"document type declaration",
         [](TEntries& e) {
             // The entities nest: b holds eight references to a, which is ten characters long, so
             // expanding b gives 80. The expected message names the document type, so the open
             // must stop at the declaration and not at some later effect of it.
             ReplaceIn(e, IndexEntryName, "<project ",
                       "<!DOCTYPE project [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;\">]><project ");
             // Uses the entity in an attribute that is read, so a parser that accepted the
             // declaration would have something to expand.
             ReplaceIn(e, IndexEntryName, "name=\"Demo Shop\"", "name=\"&b;\"");
         },
         QStringLiteral("document type")},
        {"damaged preview file", [](TEntries& e) { ReplaceIn(e, PreviewEntryName, "</previews>", "<previews>"); },
         QStringLiteral("XML parse error")},
        {"colour that is no number",
         [](TEntries& e) { ReplaceIn(e, ColorsEntryName, "color=\"4294901760\"", "color=\"red\""); },
         QStringLiteral("not a valid integer")},
    };
    for (const auto& c : cases) {
        QByteArray archive = FixtureArchive(c.Edit);
        // The open is read-write, so the bytes have to be kept aside to prove that a refused
        // project was not partly converted.
        const QByteArray before = archive;
        QString error;
        std::unique_ptr<TWireDocument> document;
        // Only Exception and its subclasses are caught. Another type thrown by the reader escapes
        // the loop and fails the test instead of passing as a refusal.
        try {
            document = Open(archive);
        } catch (const Exception& e) {
            error = e.Message();
        }
        // A wrongly accepted project is caught as well: its error stays empty, and an empty string
        // does not contain the expected fragment.
        if (c.Error.isEmpty()) {
            EXPECT_TRUE(error.isEmpty()) << c.Case << ": " << error.toStdString();
        } else {
            EXPECT_TRUE(error.contains(c.Error)) << c.Case << ": " << error.toStdString();
            EXPECT_EQ(archive, before) << c.Case << ": a refused open writes nothing";
        }
    }
}

// Follows a project from a newer version with a low minimum through the open and a later save. The
// same archive also has a zero page size on the Web platform, to show the default being filled in.
TEST_F(ProjectDocumentFilesTest, AcceptedNewerIndexIsStampedCurrentAndWebSizeDefaults)
{
    QByteArray archive = FixtureArchive([](TEntries& e) {
        // Version, minimum and platform sit side by side in the element, so one replacement covers
        // them. The minimum of 2.5 is not above 2.9, which lets the 3.0 project in.
        ReplaceIn(e, IndexEntryName, "<projectParam version=\"2.9\" minAllowVersion=\"2.9\" platform=\"WtMobile\"",
                  "<projectParam version=\"3.0\" minAllowVersion=\"2.5\" platform=\"WtWeb\"");
        ReplaceIn(e, IndexEntryName, "pageSize=\"(375,667)\"", "pageSize=\"(0,0)\"");
    });
    const auto document = Open(archive);
    EXPECT_EQ(document->ProjectParam()->Params.FDefaultPageSize, QSize(1100, 6000));
    // The read-write open stored the index with current versions at once.
    const QString stamped = QString::fromUtf8(EntryOf(archive, IndexEntryName));
    EXPECT_TRUE(stamped.contains(QStringLiteral("<projectParam version=\"2.9\" minAllowVersion=\"2.9\"")));
    // The index stands last because only it was rewritten during the open. After a normal save the
    // link sources would stand last, so this tells the two kinds of write apart.
    EXPECT_EQ(EntryNamesOf(archive).constLast(), IndexEntryName);

    QByteArray written;
    document->Write(&written, true, true);
    const QString index = QString::fromUtf8(EntryOf(written, IndexEntryName));
    EXPECT_TRUE(index.contains(QStringLiteral("pageSize=\"(1100,6000)\"")));
    // These two attributes are left out for a Web project, although the document was read from a
    // fixture made for a mobile one.
    EXPECT_FALSE(index.contains(QStringLiteral("orientation=")));
    EXPECT_FALSE(index.contains(QStringLiteral("mobileType=")));
}

// Tries a key that climbs out of the cache folder in two ways: with a matching archive entry,
// which makes the whole archive unreadable, and in the index alone, where just that key is
// dropped.
TEST_F(ProjectDocumentFilesTest, HostileAssetKeyIsDroppedAndNothingLandsOutsideTheCache)
{
    const QString temp = GetTempFolder();
    const QString extracted = AssetFolderName + QLatin1Char('/') + fx::AssetKey;
    QStringList before = FilesBelow(temp);
    // The fixture's own asset may already lie in the cache from an earlier test or be extracted by
    // this one. Taking it out of both lists keeps the comparison independent of the order in which
    // tests run.
    before.removeAll(extracted);
    QByteArray archive = FixtureArchive([](TEntries& e) {
        ReplaceIn(e, IndexEntryName, "<images>\n    <image key=\"" + fx::AssetKey,
                  "<images>\n    <image key=\"../x.png\"/>\n    <image key=\"" + fx::AssetKey);
        // The entry is needed to reach the name check of the archive reader, which runs before the
        // index is looked at.
        e.append({AssetPath(QStringLiteral("../x.png")), QByteArray("evil")});
    });
    // The archive itself carries an entry that climbs out of its folder: refused whole.
    EXPECT_THROW(Open(archive), EZipArchiveError);

    // Listed in the index only (no such entry): ignored, the project opens.
    QByteArray listedOnly = FixtureArchive([](TEntries& e) {
        ReplaceIn(e, IndexEntryName, "<images>\n    <image key=\"" + fx::AssetKey,
                  "<images>\n    <image key=\"../x.png\"/>\n    <image key=\"" + fx::AssetKey);
    });
    const auto document = Open(listedOnly);
    EXPECT_FALSE(document->ImageList()->Contain(QStringLiteral("../x.png")));
    EXPECT_TRUE(document->ImageList()->Contain(fx::AssetKey));
    QStringList after = FilesBelow(temp);
    after.removeAll(extracted);
    // Compared after both attempts, so a file written by the refused open would show up here too.
    EXPECT_EQ(after, before);
    // This is where the key would lead: from the asset folder, "../x.png" points one level up,
    // into the temporary folder itself.
    EXPECT_FALSE(QFileInfo::exists(temp + QStringLiteral("/x.png")));

    // A key of 32 upper-case hex digits passes with or without an extension. Lower-case digits, a
    // path in front, a path behind a good key and a blank inside the extension all fail, so the
    // whole string has to match and not just its start.
    const struct {
        const char* Key;
        bool Valid;
    } keys[] = {{"08332C69A77B3D73376DF2FC43D9B0C0.png", true}, {"08332C69A77B3D73376DF2FC43D9B0C0", true},
                {"08332c69a77b3d73376df2fc43d9b0c0.png", false}, {"../x.png", false},
                {"08332C69A77B3D73376DF2FC43D9B0C0.png/../../x", false}, {"08332C69A77B3D73376DF2FC43D9B0C0.p g", false}};
    for (const auto& k : keys)
        EXPECT_EQ(TWireDocument::IsValidImageKey(QString::fromLatin1(k.Key)), k.Valid) << k.Key;
}

// Link sources can be derived from the controls of the pages, so an outdated or absent file is no
// error: the open scans the pages and must arrive at the same single link from Home to Cart.
TEST_F(ProjectDocumentFilesTest, OldOrMissingLinkSourcesAreRebuiltFromThePages)
{
    const struct {
        const char* Case;
        std::function<void(TEntries&)> Edit;
    } cases[] = {
        {"version 1.0",
         [](TEntries& e) {
             ReplaceIn(e, LinkSourceEntryName, "version=\"1.02\"", "version=\"1.0\"");
             // Plants a wrong control ID in the outdated file. If the reader used the file instead
             // of scanning, the ComID check below would find "stale".
             ReplaceIn(e, LinkSourceEntryName, "comID=\"" + fx::ImageControl, "comID=\"stale");
         }},
        {"missing", [](TEntries& e) { RemoveEntry(e, LinkSourceEntryName); }},
    };
    for (const auto& c : cases) {
        QByteArray archive = FixtureArchive(c.Edit);
        const auto document = Open(archive);
        TWireAbstractPage* cart = document->FindPageByID(fx::Cart);
        ASSERT_EQ(cart->LinkSources()->Count(), 1) << c.Case;
        EXPECT_EQ(cart->LinkSources()->Items(0)->SourcePageID(), fx::Home) << c.Case;
        EXPECT_EQ(cart->LinkSources()->Items(0)->ComID(), fx::ImageControl) << c.Case;
        // The scan does not keep pages loaded.
        EXPECT_FALSE(document->FindPageByID(fx::Home)->IsLoaded()) << c.Case;
    }
}

// With ten pages the bound is 10 x 30 = 300 link sources. At 300 the file is written; at 301 it is
// left out altogether, not cut down to the bound.
TEST_F(ProjectDocumentFilesTest, LinkSourcesBeyondThirtyPerPageAreNotStored)
{
    for (const int sources : {300, 301}) {
        TWireDocument document;
        // Declared after the document, so it is destroyed before it and never outlives the object
        // it points to.
        TNotificationSuspension suspension(&document);
        QList<TWirePage*> pages;
        for (int i = 0; i < 10; ++i)
            pages.append(NewPage(document.MainModule(), QStringLiteral("P%1").arg(i)));
        for (int i = 0; i < sources; ++i) {
            // The remainder spreads the links evenly: 300 give each page 30. The 301st, i = 300,
            // falls on P0 again and names P1 as its source, so P0 holds 31.
            TWireComLinkSource* source = pages[i % 10]->LinkSources()->CreateComLinkSource();
            source->SetSourcePageID(pages[(i + 1) % 10]->ID());
            source->SetComID(QStringLiteral("C%1").arg(i));
        }
        QByteArray archive;
        document.Write(&archive, true, true);
        EXPECT_EQ(EntryNamesOf(archive).contains(LinkSourceEntryName), sources == 300) << sources;
    }
}

TEST_F(ProjectDocumentFilesTest, DuplicatePageIdsKeepTheFirstAndPreviewChangesFireOncePerValue)
{
    QByteArray archive = FixtureArchive([](TEntries& e) {
        // A second record with Cart's ID is added at the end of the root list. The first record
        // read keeps the ID, so no page titled Copy may appear beside Home and Shop.
        ReplaceIn(e, IndexEntryName, "</pages>",
                  "<page name=\"Copy\" ID=\"" + fx::Cart + "\" status=\"psWhite\" isfolder=\"False\"/></pages>");
        ReplaceIn(e, PreviewEntryName, "<isDisplayLink>False", "<isDisplayLink>True");
        ReplaceIn(e, PreviewEntryName, "<isDisplayRemark>False", "<isDisplayRemark>True");
    });
    // Built by hand instead of through the helper, because the handler must be in place before
    // Open reads the preview file.
    auto document = std::make_unique<TWireDocument>();
    int changes = 0;
    // The handler already installed is kept and called from the new one, so counting does not cut
    // the document off from its own notifications.
    const auto previous = document->PreviewParam()->OnChange;
    document->PreviewParam()->OnChange = [&](TWirePreviewParam* AParam) {
        ++changes;
        previous(AParam);
    };
    document->Open(&archive, TDocumentOpenMode::omReadWrite, QString());
    EXPECT_EQ(document->FindNodeByID(fx::Cart)->Title(), QStringLiteral("Cart"));
    EXPECT_EQ(Titles(document->MainModule()->NodeItems()), (QStringList{"Home", "Shop"}));
    // Display link and remark change from the defaults, and the two panels (default off
    // here) become shown.
    EXPECT_EQ(changes, 4);
    EXPECT_TRUE(document->PreviewParam()->IsDisplayLink());
}

// Follows pictures from files on disk into the archive and out again. The key has 32 characters
// taken from the content plus the file's extension, so equal bytes share an entry only if the
// extension is equal too.
TEST_F(ProjectDocumentFilesTest, ImagesAreStoredOncePerContentAndDroppedWhenNoPageUsesThem)
{
    const testsupport::TempFolder folder;
    const QByteArray png = QByteArray::fromHex(
        "89504e470d0a1a0a0000000d4948445200000001000000010802000000907753de0000000c4944415478da63f8ffff3f0005fe02fe331295140000000049454e44ae426082");
    const QString asPng = folder.write(QStringLiteral("a.png"), png);
    // Same bytes as a.png under another extension; this must give a second key with the same first
    // 32 characters.
    const QString asImg = folder.write(QStringLiteral("b.img"), png);

    TWireDocument document;
    TWirePage* one = NewPage(document.MainModule(), QStringLiteral("One"));
    TWirePage* two = NewPage(document.MainModule(), QStringLiteral("Two"));
    const auto addImage = [](TWirePage* APage, const QString& AFile) {
        // Adds a control that refers to the picture by its plain file path, as a page does before
        // its first save. The write has to import the file and replace the path.
        pugi::xml_node control = APage->PageDocument()->GetControlsData().append_child("control");
        control.append_child("URL").text().set(AFile.toUtf8().constData());
    };
    addImage(one, asPng);
    addImage(two, asPng);
    addImage(two, asImg);
    QByteArray archive;
    document.Write(&archive, true, true);

    const QString key = fx::AssetKey;
    const QString otherKey = key.left(32) + QStringLiteral(".img");
    const QStringList names = EntryNamesOf(archive);
    // Pages One and Two both use a.png, yet the archive holds it once.
    EXPECT_EQ(names.count(AssetPath(key)), 1);
    EXPECT_EQ(names.count(AssetPath(otherKey)), 1);
    EXPECT_EQ(two->ImageList()->Keys(), (QStringList{key, otherKey}));
    // Keys in the archive, cache paths in memory.
    EXPECT_TRUE(EntryOf(archive, PagePath(one->ID())).contains(key.toUtf8()));
    // The write also changes the page in memory: the URL no longer names the file in the test
    // folder but the copy in the cache.
    EXPECT_EQ(XmlNodeText(one->PageDocument()->GetControlsData().select_node(".//URL").node()),
              TWireDocument::ImageCacheFolder() + QLatin1Char('/') + key);

    // Page Two leaves for the trash: its pictures stay; once it is gone, .img goes.
    const QString twoID = two->ID();
    two->MoveToTrash();
    document.Write(&archive, false, true);
    EXPECT_TRUE(EntryNamesOf(archive).contains(AssetPath(otherKey)));
    // Removal from the trash ends the last use of the .img key, so the next incremental save has
    // to delete that asset and the page's entry. The .png stays because page One still refers to
    // it.
    document.TrashModule()->RemoveNode(two, true);
    document.Write(&archive, false, true);
    EXPECT_FALSE(EntryNamesOf(archive).contains(AssetPath(otherKey)));
    EXPECT_TRUE(EntryNamesOf(archive).contains(AssetPath(key)));
    EXPECT_FALSE(EntryNamesOf(archive).contains(PagePath(twoID)));
}

// A personal project takes its title from the file name, with two exceptions: an empty name, and a
// name equal to the one recorded in the index. In both the stored title stands.
TEST_F(ProjectDocumentFilesTest, FileNameGivesThePersonalTitleUnlessItIsTheRecordedOldName)
{
    const struct {
        QString FileName;
        QString Recorded;
        QString Title;
    } cases[] = {
        {QStringLiteral("Renamed"), QString(), QStringLiteral("Renamed")},
        {QString(), QString(), QStringLiteral("Demo Shop")},
        {QStringLiteral("Legacy"), QStringLiteral("Legacy"), QStringLiteral("Demo Shop")},
    };
    for (const auto& c : cases) {
        QByteArray archive = FixtureArchive([&](TEntries& e) {
            // The attribute is added only for the case that records a name, so the other two open
            // an index without it.
            if (!c.Recorded.isEmpty())
                ReplaceIn(e, IndexEntryName, "isShowTitleIndex=\"False\"",
                          "isShowTitleIndex=\"False\" filename_2_2_8=\"" + c.Recorded + "\"");
        });
        const auto document = Open(archive, c.FileName);
        EXPECT_EQ(document->MainModule()->Title(), c.Title) << c.FileName.toStdString();
    }
    // A team project keeps its stored title.
    QByteArray team = FixtureArchive([](TEntries& e) {
        ReplaceIn(e, IndexEntryName, "ptPersonalProject", "ptTeamProject");
    });
    const auto document = Open(team, QStringLiteral("Other"));
    EXPECT_EQ(document->MainModule()->Title(), QStringLiteral("Demo Shop"));
    EXPECT_TRUE(IsTeamProject());
}

// Opens a team project read-only and then writes it to a separate stream, which shows both that
// the source stays untouched and that the records for deleted pages and the enterprise data
// survive the round trip.
TEST_F(ProjectDocumentFilesTest, TeamRecordsKeepTheirDatesAndReadOnlyOpenWritesNothing)
{
    QByteArray archive = FixtureArchive([](TEntries& e) {
        ReplaceIn(e, IndexEntryName, "ptPersonalProject", "ptTeamProject");
        // Fills the empty deletes element with one page record whose two dates differ from each
        // other and lie in the past, so a date swapped or replaced by the current time would be
        // noticed.
        ReplaceIn(e, IndexEntryName, "<deletes/>",
                  "<deletes><pages><page name=\"Gone\" ID=\"D1\" isfolder=\"False\" isdeleted=\"True\" "
                  "ismodified=\"True\" author=\"7\" syncversion=\"3\" lasteditor=\"8\" createdate=\"2023-02-03 04:05:06\" "
                  "modifieddate=\"2023-03-04 05:06:07\"/></pages><masters/></deletes>");
        ReplaceIn(e, IndexEntryName, "</project>", "<enterprise syncid=\"S9\" author=\"7\" syncversion=\"4\"/></project>");
    });
    const QByteArray before = archive;
    TWireDocument readOnly;
    readOnly.Open(&archive, TDocumentOpenMode::omRead, QString());
    EXPECT_EQ(archive, before);
    ASSERT_EQ(readOnly.DeletedModule()->PageItems().size(), 1u);
    EXPECT_EQ(readOnly.EnterpriseParams()->FSyncID, QStringLiteral("S9"));

    QByteArray written;
    // Opening with omRead protects the stream that was opened; the document can still be written
    // in full to another one.
    readOnly.Write(&written, true, true);
    const QString index = QString::fromUtf8(EntryOf(written, IndexEntryName));
    EXPECT_TRUE(index.contains(QStringLiteral("createdate=\"2023-02-03 04:05:06\" modifieddate=\"2023-03-04 05:06:07\"")));
    EXPECT_TRUE(index.contains(QStringLiteral("<enterprise syncid=\"S9\" author=\"7\" syncversion=\"4\"")));
}

// Covers the overload that takes a path. It reads the project without touching the file, and a
// file that cannot be read is reported through an exception of its own type.
TEST_F(ProjectDocumentFilesTest, OpeningByPathReadsWithoutWritingAndNamesReadErrors)
{
    const testsupport::TempFolder folder;
    const QString path = folder.write(QStringLiteral("backup.wfxbak"), FixtureArchive());
    const QByteArray before = testsupport::readFile(path);
    TWireDocument document;
    document.Open(path);
    EXPECT_EQ(Titles(document.MainModule()->NodeItems()), (QStringList{"Home", "Shop"}));
    EXPECT_EQ(testsupport::readFile(path), before);

    TWireDocument missing;
    const QString message =
        testsupport::MessageOf<EIngoreInfoError>([&] { missing.Open(folder.file(QStringLiteral("none.wfxbak"))); });
    // The message has two parts, the localised text and, after a line break, further detail. Only
    // the first part is compared, since the detail may differ between systems.
    EXPECT_TRUE(message.startsWith(MessageTexts[msgProjectReadFileError] + QStringLiteral("\r\n"))) << message.toStdString();
}

TEST(ProjectFileHelpers, VersionsCompareByNumberAndProgressFillsItsBands)
{
    // Parts are compared as whole numbers: 2.10 is above 2.9 because 10 exceeds 9, and 2.95 is
    // above 2.9 because 95 does. A missing part counts as zero, which makes 5.3 equal to 5.3.0.
    const struct {
        const char* A;
        const char* B;
        int Order;
    } versions[] = {{"2.9", "2.9", 0}, {"2.10", "2.9", 1}, {"10.0", "2.9", 1}, {"1.02", "1.0", 1},
                    {"1.0", "1.02", -1}, {"5.3", "5.3.0", 0}, {"3.0", "2.95", 1}, {"2.95", "2.9", 1}};
    for (const auto& v : versions)
        EXPECT_EQ(CompareVersion(QLatin1String(v.A), QLatin1String(v.B)), v.Order) << v.A << " vs " << v.B;

    // Each stage fills its own band of the progress bar. Stage 0 ends at 52, so 5 of 10 gives 26.
    // A total of zero yields the end of the band instead of a division by zero: 52 for stage 0 and
    // 100 for stage 3.
    const struct {
        int Stage, Total, Current, Percent;
    } bands[] = {{0, 10, 5, 26}, {0, 0, 0, 52}, {1, 3, 1, 57}, {2, 4, 4, 85}, {3, 3, 2, 94}, {3, 0, 0, 100}};
    for (const auto& b : bands)
        EXPECT_EQ(TWireDocument::StagePercent(b.Stage, b.Total, b.Current), b.Percent) << b.Stage << "/" << b.Current;
    // Stages run from 0 to 3; the next number is refused, not clamped to 100.
    EXPECT_THROW(TWireDocument::StagePercent(4, 1, 1), Exception);

    EXPECT_EQ(TrimBlank(QStringLiteral("\t Home \x01")), QStringLiteral("Home"));
    // The ideographic space and the no-break space stay, while the control character above is
    // removed. QString::trimmed does the opposite in both cases, so it cannot stand in for
    // TrimBlank.
    EXPECT_EQ(TrimBlank(QStringLiteral("\u3000Home\u00A0")), QStringLiteral("\u3000Home\u00A0"));
}

} // namespace

// The project's name contains characters that have a meaning in file patterns. The search must
// take them literally, or it would miss its own leftovers or delete those of other projects.
TEST(ProjectFileHelpers, LeftoversOfAProjectWhoseNameHoldsWildcardsAreFoundAsWritten)
{
    const testsupport::TempFolder folder;
    const QString project = folder.write(QStringLiteral("Shop [*?] 2.wf"), "project");
    // A leftover is a dot, the full project file name, another dot and six letters or digits.
    const QStringList leftovers = {QStringLiteral(".Shop [*?] 2.wf.a1B2c3"), QStringLiteral(".Shop [*?] 2.wf.ZZZZZZ")};
    // Near misses that must survive: two have a different name where the wildcards stand, one has
    // a hyphen among its six suffix characters, and one has seven characters.
    const QStringList others = {QStringLiteral(".Shop [x] 2.wf.a1B2c3"), QStringLiteral(".Shop a 2.wf.a1B2c3"),
                                QStringLiteral(".Shop [*?] 2.wf.a1B2c-"), QStringLiteral(".Shop [*?] 2.wf.a1B2c3d")};
    for (const QString& name : leftovers + others)
        folder.write(name, "x");
    EXPECT_EQ(RemoveProjectFileLeftovers(project), 2);
    for (const QString& name : leftovers)
        EXPECT_FALSE(QFileInfo::exists(folder.file(name))) << name.toStdString();
    for (const QString& name : others)
        EXPECT_TRUE(QFileInfo::exists(folder.file(name))) << name.toStdString();
    // The project file shares the name but lacks the leading dot and the suffix, so cleaning up
    // must leave it in place.
    EXPECT_TRUE(QFileInfo::exists(project));
}
