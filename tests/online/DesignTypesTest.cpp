// The design library model: colour texts (a bad one reads as 0 without failing the
// library), the reader shared by service replies and cache files (only cache files name
// local paths), the cache round trip, and the search and text-style rules.
#include "online/design/UDesignTypes.h"

#include "Tavren/Tavren.AppFolders.h"
#include "Tavren/Tavren.SystemUtils.h"
#include "Tavren/USysUtils.h"

#include <QDir>
#include <QFile>
#include <QTimeZone>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

// Gives each test an empty plugin folder under a fixed cache user, so that files saved by one test
// cannot be read by the next. Tests that need only a user, or no cache at all, are written as
// plain TEST.
class DesignTypes : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The user is set before the folder is asked for, and TearDown clears it only after the
        // removal, so both removals resolve the folder under the same user.
        SetDesignCacheUser(QStringLiteral("designer@example.com"));
        // Clearing at the start as well covers files left by a run that stopped before its
        // TearDown.
        QDir(GetPluginFolder()).removeRecursively();
    }
    void TearDown() override
    {
        QDir(GetPluginFolder()).removeRecursively();
        SetDesignCacheUser(QString());
    }
};

// Malformed text throws from parse, so a typing error in a test's JSON fails that test at once.
TWireJson Json(const char* AText)
{
    return TWireJson::parse(AText);
}

// A library as the service sends it: store references for a font and a colour, one
// colour that cannot be read, one of each picture kind and a packaged component.
const char* KLibraryReply = R"J({
  "_id": "64b0c0ffee0000000000aaaa", "name": "Brand", "updateAt": "2026-03-04T05:06:07.000Z",
  "font": [{"_id": "f1", "items": [{"_id": "0123456789abcdef01234567", "family": "Serif Pro"}]}],
  "color": [{"_id": "c1", "name": "Main", "libID": "64b0c0ffee0000000000aaaa", "items": [
      {"_id": "aaaaaaaaaaaaaaaaaaaaaaa1", "name": "Broken", "value": "#12ZZ56"},
      {"_id": "aaaaaaaaaaaaaaaaaaaaaaa2", "name": "Ocean", "value": "#336699"}]}],
  "logo": [{"_id": "l1", "name": "Logos", "items": [
      {"_id": "bbbbbbbbbbbbbbbbbbbbbbb1", "name": "Mark", "extension": ".png",
       "url": "https://files.example.com/mark.png", "thumbURL": "https://files.example.com/mark-t.png",
       "dimensions": {"width": 31.6, "height": 20.2},
       "file": "/etc/passwd", "thumbFile": "/home/someone/.bashrc"}]}],
  "icon": [{"_id": "i1", "name": "Icons", "items": [
      {"_id": "bbbbbbbbbbbbbbbbbbbbbbb2", "name": "Star", "URL": "https://files.example.com/star.svg"},
      {"_id": "bbbbbbbbbbbbbbbbbbbbbbb3", "name": "Shout", "URL": "https://files.example.com/shout.SVG"},
      {"_id": "bbbbbbbbbbbbbbbbbbbbbbb4", "name": "Spin", "URL": "https://files.example.com/spin.gif"}]}],
  "image": [],
  "fontStyle": [{"_id": "s1", "name": "Text", "items": [
      {"_id": "ccccccccccccccccccccccc1", "name": "Heading", "fontFamily": "0123456789abcdef01234567",
       "textColor": "aaaaaaaaaaaaaaaaaaaaaaa2", "backgroundColor": "rgba(255,0,0,0.5)",
       "fontSize": 24, "lineHeight": 6, "sampleText": "Hello", "alignment": "right",
       "fontVariant": "I7", "underline": true}]}],
  "component": [{"_id": "k1", "name": "Parts", "items": [
      {"_id": "ddddddddddddddddddddddd1", "name": "Button", "source": "wirefold", "extension": ".zip",
       "URL": "https://files.example.com/button.png", "fileURL": "https://files.example.com/button.zip",
       "sourceFileName": "/tmp/elsewhere.zip"},
      {"_id": "ddddddddddddddddddddddd2", "name": "Shot", "source": "image", "URL": "https://files.example.com/shot.jpg"}]}]
})J";

// Values are alpha, red, green, blue from the high byte down. Six digits get a full alpha, so
// #336699 becomes 0xFF336699, while eight digits carry their own. For rgba the alpha is a
// fraction: 0.5 * 255 = 127.5, rounded to 0x80. Names are read with or without the cl prefix.
TEST(DesignColorText, ReadsEveryFormAndUnreadableTextAsZero)
{
    const struct {
        const char* Text;
        // Zero marks unreadable text, but it is also the value of fully transparent black, so a
        // caller cannot tell the two apart from the result alone.
        TAlphaColor Color;
    } cases[] = {
        {"#336699", 0xFF336699u}, {"#80336699", 0x80336699u}, {"$336699", 0xFF336699u}, {"#abcdef", 0xFFABCDEFu},
        {"rgba(255,0,0,0.5)", 0x80FF0000u}, {"rgba( 1, 2, 3, 1 )", 0xFF010203u}, {"rgb(1,2,3)", 0xFF010203u},
        {"clRed", 0xFFFF0000u}, {"Navy", 0xFF000080u}, {"clMoneyGreen", 0xFFC0DCC0u},
        // Unreadable: each gives 0 rather than failing the whole library.
        {"#12ZZ56", 0}, {"#", 0}, {"#1234567890", 0}, {"rgba(255,0,0)", 0}, {"rgba(", 0}, {"rgb(1,2)", 0},
        {"rgb(x,2,3)", 0}, {"rgba(1,2,3,half)", 0}, {"clNoSuchColour", 0}, {"", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseColorText(QString::fromLatin1(c.Text)), c.Color) << c.Text;
    // The given prefix is followed by eight upper-case digits with the alpha first, a form that
    // ParseColorText reads back.
    EXPECT_EQ(ColorToHex(0xFF336699u, QStringLiteral("#")), QStringLiteral("#FF336699"));
    // The alpha is written as a fraction with two decimals: 0x80 is 128 / 255 = 0.502, hence 0.50.
    EXPECT_EQ(ColorToRGBA(0x80FF0000u), QStringLiteral("rgba(255,0,0,0.50)"));
}

// An ID becomes part of a file path, so separators, dots, spaces and the empty text are refused.
// Every path helper has to agree with IsPlainDesignID and give an empty path for a refused ID.
TEST(DesignIDs, OnlyPlainIDsBecomePaths)
{
    // This test does not use the fixture, so it sets the cache user that the paths depend on and
    // clears it at its end.
    SetDesignCacheUser(QStringLiteral("designer@example.com"));
    const struct {
        const char* ID;
        bool Plain;
    } cases[] = {{"64b0c0ffee0000000000aaaa", true}, {"a_b-C9", true}, {"", false}, {"..", false},
                 {"a/b", false}, {"a\\b", false}, {"a b", false}, {"x.png", false}};
    for (const auto& c : cases) {
        const QString id = QString::fromLatin1(c.ID);
        EXPECT_EQ(IsPlainDesignID(id), c.Plain) << c.ID;
        EXPECT_EQ(!GetLibFolder(id).isEmpty(), c.Plain) << c.ID;
        // The library ID stays valid here and below, so an empty path can only come from the
        // resource ID.
        EXPECT_EQ(!GetResFile(QStringLiteral("lib1"), id, QStringLiteral(".png")).isEmpty(), c.Plain) << c.ID;
        EXPECT_EQ(!GetComSourceFile(QStringLiteral("lib1"), id).isEmpty(), c.Plain) << c.ID;
    }
    // Length counts too: 65 permitted characters are already too many.
    EXPECT_EQ(IsPlainDesignID(QString(65, u'a')), false);
    EXPECT_TRUE(GetLibFolder(QStringLiteral("lib1")).startsWith(GetUserDataFolder() + QStringLiteral("/plugin/")));
    SetDesignCacheUser(QString());
}

TEST_F(DesignTypes, ReplyKeepsGoodResourcesBesideABadColourAndNeverSetsLocalPaths)
{
    TLibData lib;
    // Without a source argument the JSON is read as a service reply, so the local paths it
    // contains must not be taken over.
    lib.Parse(Json(KLibraryReply));
    const QString libID = QStringLiteral("64b0c0ffee0000000000aaaa");
    EXPECT_EQ(lib.LibID(), libID);
    EXPECT_EQ(lib.UpdateAt(), QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7), QTimeZone::utc()));

    TSectionData* colors = lib.GetEntity(TEntityType::rtColor)->GetSection(QStringLiteral("c1"));
    ASSERT_NE(colors, nullptr);
    ASSERT_EQ(colors->Resources().size(), 2u);
    // The colour that cannot be read stays in the list as 0 and keeps its place, so the good
    // colour after it is still at index 1.
    EXPECT_EQ(static_cast<TColorResData*>(colors->Resources()[0].get())->Color(), 0u);
    EXPECT_EQ(static_cast<TColorResData*>(colors->Resources()[1].get())->Color(), 0xFF336699u);

    auto* logo = dynamic_cast<TBitmapResData*>(lib.GetEntity(TEntityType::rtLogo)->Sections()[0]->Resources()[0].get());
    ASSERT_NE(logo, nullptr);
    // The file name is built from the library folder, the resource ID and the extension; the
    // "file" value in the reply has no influence.
    EXPECT_EQ(logo->FileName(), GetLibFolder(libID) + QStringLiteral("bbbbbbbbbbbbbbbbbbbbbbb1.png"));
    // A thumbnail path is not derived for a bitmap, so with the reply's value ignored it stays
    // empty until one is set.
    EXPECT_TRUE(logo->ThumbFile().isEmpty());
    EXPECT_EQ(logo->URL(), QStringLiteral("https://files.example.com/mark.png"));
    // Fractional dimensions are rounded to the nearest whole number: 31.6 by 20.2 becomes 32 by
    // 20.
    EXPECT_EQ(logo->Size(), QSizeF(32, 20));
    EXPECT_TRUE(logo->NeedUpdate());

    const auto& icons = lib.GetEntity(TEntityType::rtIcon)->Sections()[0]->Resources();
    ASSERT_EQ(icons.size(), 3u);
    // These icons carry no extension key, so their kind comes from the ending of the URL.
    EXPECT_EQ(icons[0]->ResType(), TResDataType::dtSVG);
    // The extension comparison is exact: capitals make a bitmap.
    EXPECT_EQ(icons[1]->ResType(), TResDataType::dtPNG);
    EXPECT_EQ(icons[2]->ResType(), TResDataType::dtGIF);
    const auto* svg = static_cast<TSVGResData*>(icons[0].get());
    // An SVG serves as its own thumbnail, so no second file is named for it.
    EXPECT_EQ(svg->ThumbFile(), svg->FileName());

    auto* style = dynamic_cast<TFontStyleResData*>(lib.GetEntity(TEntityType::rtFontStyle)->Sections()[0]->Resources()[0].get());
    ASSERT_NE(style, nullptr);
    // The reply gives the family as the ID of a font in the same library, and the style must come
    // out with that font's family name.
    EXPECT_EQ(style->FontFamily(), QStringLiteral("Serif Pro"));
    // The text colour is likewise given as the ID of the colour Ocean and resolves to its #336699,
    // while the background below is a literal colour text.
    EXPECT_EQ(style->TextColor(), 0xFF336699u);
    EXPECT_EQ(style->BackgroundColor(), 0x80FF0000u);
    EXPECT_EQ(style->TextAlign(), TDesignTextAlign::Trailing);
    // The variant I7 yields italic from its letter and bold from its digit; underline comes from a
    // key of its own.
    EXPECT_EQ(style->FontStyles(), TFontStyles(TFontStyle::fsItalic | TFontStyle::fsBold | TFontStyle::fsUnderline));
    EXPECT_FALSE(style->ExistFont());

    const auto& coms = lib.GetEntity(TEntityType::rtComponent)->Sections()[0]->Resources();
    ASSERT_EQ(coms.size(), 2u);
    auto* com = dynamic_cast<TComResData*>(coms[0].get());
    ASSERT_NE(com, nullptr);
    EXPECT_EQ(com->SourceType(), TComResourceType::Wirefold);
    // As with the logo, the package path is derived from the two IDs and the reply's
    // sourceFileName is ignored.
    EXPECT_EQ(com->SourceFileName(), GetComSourceFile(libID, QStringLiteral("ddddddddddddddddddddddd1")));
    EXPECT_EQ(com->ThumbFile(), GetThumbFile(libID, QStringLiteral("ddddddddddddddddddddddd1"), QStringLiteral(".png")));
    // For a packaged component fileURL is the package and URL is only its preview picture, so the
    // two must not be swapped.
    EXPECT_EQ(com->SourceURL(), QStringLiteral("https://files.example.com/button.zip"));
    EXPECT_EQ(com->ThumbURL(), QStringLiteral("https://files.example.com/button.png"));
    // A component of another source is a picture, with the ".png" extension.
    EXPECT_EQ(coms[1]->ResType(), TResDataType::dtPNG);
    // The extension is .png even though this component's URL ends in .jpg.
    EXPECT_EQ(static_cast<TImageResData*>(coms[1].get())->Extension(), QStringLiteral(".png"));
}

TEST_F(DesignTypes, ResourcesOfIDsThatAreNoPlainNamesGetNoLocalFile)
{
    TLibData lib;
    // The library ID itself is not plain, so there is no library folder: a resource with a good ID
    // gets no file either, and Save has nowhere to write and returns false.
    lib.Parse(Json(R"J({"_id": "../../outside", "image": [{"_id": "s", "items": [
        {"_id": "ok1", "URL": "https://x.example.com/a.png"}]}],
        "logo": [{"_id": "s", "items": [{"_id": "x", "URL": "https://x.example.com/a.png"}]}]})J"));
    const auto* image = static_cast<TImageResData*>(lib.GetEntity(TEntityType::rtImage)->Sections()[0]->Resources()[0].get());
    EXPECT_TRUE(image->FileName().isEmpty());
    EXPECT_FALSE(lib.Save());

    TLibData good;
    // Here the library ID is good and only one resource ID is not. That resource stays in the list
    // without a file, and the one after it is unaffected.
    good.Parse(Json(R"J({"_id": "lib1", "image": [{"_id": "s", "items": [
        {"_id": "../evil", "URL": "https://x.example.com/a.png"},
        {"_id": "ok", "URL": "https://x.example.com/a.php?name=../../x"}]}]})J"));
    const auto& items = good.GetEntity(TEntityType::rtImage)->Sections()[0]->Resources();
    EXPECT_TRUE(static_cast<TImageResData*>(items[0].get())->FileName().isEmpty());
    // An address whose ending is no plain extension does not shape the file name.
    EXPECT_EQ(static_cast<TImageResData*>(items[1].get())->FileName(), GetLibFolder(QStringLiteral("lib1")) + QStringLiteral("ok.png"));
}

TEST_F(DesignTypes, CacheFileReadsBackWithPathsColoursAndFamilies)
{
    TLibData lib;
    lib.Parse(Json(KLibraryReply));
    auto* logo = static_cast<TBitmapResData*>(lib.GetEntity(TEntityType::rtLogo)->Sections()[0]->Resources()[0].get());
    const QString libID = lib.LibID();
    // A service reply leaves the thumbnail empty, so one is set by hand to have a path that must
    // survive the round trip.
    logo->SetThumbFile(GetThumbFile(libID, logo->ResID(), QStringLiteral(".png")));
    ASSERT_TRUE(lib.Save());

    const QString file = GetLibIndexFile(libID);
    const TWireJson saved = TWireJson::parse(ReadFileBytes(file).toStdString());
    // The cache writes this key in lower case, while the reply spells it fontStyle; the reader has
    // to accept both.
    EXPECT_TRUE(saved.contains("fontstyle"));
    // The font list is not saved, so each style must be stored with its resolved family name,
    // which is checked after reading back.
    EXPECT_FALSE(saved.contains("font"));
    EXPECT_EQ(saved["logo"][0]["items"][0]["url"], "https://files.example.com/mark.png");
    // Items do not repeat the library's ID; on reading back each one gets it from the library, as
    // the LibID check below shows.
    EXPECT_FALSE(saved["logo"][0]["items"][0].contains("libID"));

    TLibData back;
    // This overload takes the path of an index file, not JSON, and reads it as a cache file.
    ASSERT_TRUE(back.Parse(file));
    // Comparing the whole JSON covers every saved field; the checks that follow look at values
    // that are derived or resolved while reading.
    EXPECT_EQ(back.ToJSON(), lib.ToJSON());
    auto* logo2 = static_cast<TBitmapResData*>(back.GetEntity(TEntityType::rtLogo)->Sections()[0]->Resources()[0].get());
    EXPECT_EQ(logo2->FileName(), logo->FileName());
    EXPECT_EQ(logo2->ThumbFile(), logo->ThumbFile());
    EXPECT_EQ(logo2->URL(), logo->URL());
    EXPECT_EQ(logo2->LibID(), libID);
    auto* style = static_cast<TFontStyleResData*>(back.GetEntity(TEntityType::rtFontStyle)->Sections()[0]->Resources()[0].get());
    EXPECT_EQ(style->FontFamily(), QStringLiteral("Serif Pro"));
    EXPECT_EQ(style->TextColor(), 0xFF336699u);
    EXPECT_EQ(style->FontStyles(), TFontStyles(TFontStyle::fsItalic | TFontStyle::fsBold | TFontStyle::fsUnderline));
    auto* com = static_cast<TComResData*>(back.GetEntity(TEntityType::rtComponent)->Sections()[0]->Resources()[0].get());
    EXPECT_EQ(com->SourceFileName(), GetComSourceFile(libID, com->ResID()));
    EXPECT_EQ(com->SourceType(), TComResourceType::Wirefold);

    // A cache file naming paths outside the user's cache folder falls back to the derived ones.
    TWireJson tampered = saved;
    tampered["logo"][0]["items"][0]["file"] = "/etc/passwd";
    // This path starts with the library folder and then climbs out of it, so comparing the
    // beginning of the text alone would not be enough to refuse it.
    tampered["logo"][0]["items"][0]["thumbFile"] = GetLibFolder(libID).toStdString() + "../../../x.png";
    TLibData odd;
    // The Cache source is what makes the reader look at local paths at all; read as a reply, both
    // values would be ignored without being tested.
    odd.Parse(tampered, TDesignJsonSource::Cache);
    auto* logo3 = static_cast<TBitmapResData*>(odd.GetEntity(TEntityType::rtLogo)->Sections()[0]->Resources()[0].get());
    EXPECT_EQ(logo3->FileName(), logo->FileName());
    // A bitmap's main file has a derived name to fall back to, but its thumbnail has none, so a
    // refused path leaves it empty.
    EXPECT_TRUE(logo3->ThumbFile().isEmpty());
}

// The variant's letter is read in either case and its digit decides bold: 4 is not bold, 5 and 7
// are, and a missing digit is not. Alignment is compared exactly, so "LEFT", like an empty or
// unknown word, gives Center.
TEST(DesignFontStyle, VariantAndAlignmentRules)
{
    const struct {
        const char* Variant;
        const char* Align;
        TFontStyles Styles;
        TDesignTextAlign TextAlign;
    } cases[] = {
        {"i7", "left", TFontStyle::fsItalic | TFontStyle::fsBold, TDesignTextAlign::Leading},
        {"n4", "right", {}, TDesignTextAlign::Trailing},
        {"N5", "centre", TFontStyle::fsBold, TDesignTextAlign::Center},
        {"i", "", TFontStyle::fsItalic, TDesignTextAlign::Center},
        {"", "LEFT", {}, TDesignTextAlign::Center},
    };
    for (const auto& c : cases) {
        TFontStyleResData style;
        TWireJson item = TWireJson::object();
        item["fontVariant"] = c.Variant;
        item["alignment"] = c.Align;
        style.AssignedFromJSON(item);
        EXPECT_EQ(style.FontStyles(), c.Styles) << c.Variant;
        EXPECT_EQ(style.TextAlign(), c.TextAlign) << c.Align;
    }

    TFontStyleRec rec;
    rec.Name = QStringLiteral("Title");
    rec.FontFamily = QStringLiteral("Sans");
    rec.FontSize = 18;
    rec.LineHeight = 4;
    rec.TextColor = 0xFF000000u;
    rec.BackgroundColor = 0x80FF0000u;
    rec.Text = QStringLiteral("Sample");
    rec.Align = TDesignTextAlign::Trailing;
    rec.FontStyles = TFontStyle::fsBold | TFontStyle::fsStrikeOut;
    // The text is compared as a whole, so the order of the keys and the number formats are part of
    // what is expected. Bold without italic is written as n7.
    EXPECT_EQ(rec.ToJSONString(),
              QStringLiteral(R"J({"name":"Title","fontFamily":"Sans","sampleText":"Sample","strikeThrough":true,)J"
                             R"J("underline":false,"backgroundColor":"rgba(255,0,0,0.50)","textColor":"rgba(0,0,0,1.00)",)J"
                             R"J("fontSize":18,"lineHeight":4,"alignment":"right","fontVariant":"n7"})J"));
    // What it writes reads back as the same style.
    TFontStyleResData back;
    back.AssignedFromJSON(TWireJson::parse(rec.ToJSONString().toStdString()));
    EXPECT_EQ(back.FontStyles(), rec.FontStyles);
    // The background survives the two decimals: 0x80 is written as 0.50, and 0.50 * 255 = 127.5
    // rounds back up to 128, which is 0x80.
    EXPECT_EQ(back.BackgroundColor(), rec.BackgroundColor);
    EXPECT_EQ(back.TextAlign(), rec.Align);
}

// Names and descriptions are lower-cased but the pattern is not, so "ocean" matches and "Ocean"
// does not. Colour digits are compared in upper case, so "3A" matches and "3a" does not. "FF"
// finds both colours because the full alpha is among the digits, and an empty pattern finds
// nothing.
TEST(DesignSearch, NameIsLowerCasedAndColoursMatchTheirDigits)
{
    TLibData lib;
    lib.Parse(Json(R"J({"_id": "lib1", "color": [{"_id": "c", "items": [
        {"_id": "1", "name": "Ocean Blue", "value": "#3A6699"},
        {"_id": "2", "name": "Sand", "desc": "Beach TONES", "value": "#E0C080"}]}]})J"));
    const TSectionData* section = lib.GetEntity(TEntityType::rtColor)->Sections()[0].get();
    const struct {
        const char* Pattern;
        std::vector<QString> IDs;
    } cases[] = {{"ocean", {"1"}}, {"Ocean", {}}, {"3A", {"1"}}, {"3a", {}}, {"tones", {"2"}}, {"", {}}, {"FF", {"1", "2"}}};
    for (const auto& c : cases) {
        std::vector<QString> ids;
        // Results are collected in the order returned, so the expected lists also fix that matches
        // keep the section's order.
        for (const TResDataBase* res : section->GetFilterResources(QString::fromLatin1(c.Pattern)))
            ids.push_back(res->ResID());
        EXPECT_EQ(ids, c.IDs) << c.Pattern;
    }
}

TEST(DesignEntity, AppendResAndClone)
{
    TLibData lib;
    lib.Parse(Json(R"J({"_id": "lib1", "color": [{"_id": "c", "name": "Main", "items": []}]})J"));
    TEntity* colors = lib.GetEntity(TEntityType::rtColor);
    auto res = CreateResData(TResDataType::dtCOLOR);
    res->AssignedFromJSON(Json(R"J({"_id": "n1", "name": "New", "value": "rgba(0,0,255,1)"})J"));
    // A section that does not exist gives false. A separate resource is passed here because the
    // call takes ownership, and res is still needed for the next line.
    EXPECT_FALSE(colors->AppendRes(QStringLiteral("missing"), CreateResData(TResDataType::dtCOLOR)));
    EXPECT_TRUE(colors->AppendRes(QStringLiteral("c"), std::move(res)));
    TSectionData* section = colors->GetSection(QStringLiteral("c"));
    ASSERT_EQ(section->Resources().size(), 1u);
    // The resource was created on its own, so its section and library can only have been set by
    // AppendRes.
    EXPECT_EQ(section->GetResource(QStringLiteral("n1"))->SectionID(), QStringLiteral("c"));
    EXPECT_EQ(section->GetResource(QStringLiteral("n1"))->Lib(), &lib);
    EXPECT_EQ(static_cast<TColorResData*>(section->GetResource(QStringLiteral("n1")))->Color(), 0xFF0000FFu);
    // The clone takes over the section's ID and name but starts without resources, although the
    // original holds one at this point.
    auto copy = section->Clone();
    EXPECT_EQ(copy->SectionID(), QStringLiteral("c"));
    EXPECT_EQ(copy->SectionName(), QStringLiteral("Main"));
    EXPECT_TRUE(copy->Resources().empty());
    // Only the name and description go into the JSON; the entity type and library ID are passed in
    // but not written.
    EXPECT_EQ(NewSectionJSON({QStringLiteral("Brand"), QStringLiteral("Main colours"), TEntityType::rtColor, QStringLiteral("lib1")}),
              QStringLiteral(R"J({"name":"Brand","desc":"Main colours"})J"));
}

} // namespace
