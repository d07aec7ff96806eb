// The built-in component catalogue and its rules: measures per platform, platforms,
// categories, pictures, history, quick search; and component state lists.
#include <gtest/gtest.h>
#include <algorithm>

#include "FakeComponent.h"
#include "Libs/KvComs/UPromptWindows.h"
#include "components/model/UAppRes.h"
#include "components/model/UComDataDefault.h"
#include "Tavren/UWireJson.h"
#include "components/model/UWireComModels.h"
#include "components/model/UWireComStates.h"
#include "Tavren/Tavren.Error.h"
#include "Tavren/Tavren.SystemUtils.h"

#include <QObject>
#include <QSet>
#include <nlohmann/json.hpp>

namespace {
// Brings the one shared manager back to a known state: no title lookup, a neutral language, the
// wireframe skin, entries from the resource. Tests here change these on the same instance, so a
// test that needs the built-in entries starts with this call. A search platform or an initials
// function set by an earlier test is not reset here. A failed load is recorded, but the calling
// test still runs on.
TWireComModelManager& LoadedCatalogue()
{
    TWireComModelManager& m = TWireComModelManager::Instance();
    m.SetTitleLookup({});
    m.SetInterfaceLanguage(TWireInterfaceLanguage::Other);
    m.Init(TWireComponentSkinType::WcWireframe);
    EXPECT_TRUE(m.Load());
    return m;
}
} // namespace

TEST(Catalogue, EveryEntryIsComplete)
{
    TWireComModelManager& m = LoadedCatalogue();
    // The entries in resource order, read straight from the resource.
    const TWireJson root = TWireJson::parse(RelaxJsonText(ReadBuiltInResource(QStringLiteral("COMSMODEL"))).toStdString());
    const TWireJson* list = FindJsonMember(root, "comModels");
    ASSERT_TRUE(list && list->is_array());
    // The loop below steps through both lists with one index, so equal lengths must hold before it
    // starts; otherwise AllModels() could be read past its end.
    ASSERT_EQ(m.AllModels().size(), list->size());
    ASSERT_FALSE(m.AllModels().empty());
    const TWireComDefaultDataMaps& defaults = GetComDefaultDataMaps();
    const TWirePlatform platforms[] = {TWirePlatform::WtMobile, TWirePlatform::WtPad, TWirePlatform::WtWeb,
                                       TWirePlatform::WtDesktop, TWirePlatform::WtBlank, TWirePlatform::WtCustom};
    QSet<QString> seen;
    size_t i = 0;
    for (const TWireJson& entry : *list) {
        const QString id = JsonMemberString(entry, "ID");
        SCOPED_TRACE(id.toStdString());
        // The index moves on with each resource entry, which keeps model and entry paired. The ID
        // check that follows is fatal because a shifted pair would make the later checks compare
        // unrelated data.
        TWireComModel* model = m.AllModels()[i++].get();
        ASSERT_EQ(model->GetTypeID(), id); // resource order
        EXPECT_FALSE(seen.contains(id)) << "listed twice";
        seen.insert(id);
        // Compares pointers: the lookup by ID must return the very object in the list, not an
        // equal copy.
        EXPECT_EQ(model, m.GetModel(id));
        EXPECT_FALSE(model->GetDisplayName().trimmed().isEmpty());
        // Three kinds still take the defaults of the base of all (a gap in the resource).
        if (id != QLatin1String("TopField") && id != QLatin1String("BottomField") && id != QLatin1String("Svg")) {
            EXPECT_TRUE(defaults.HasEntry(id)) << "every catalogue entry has its defaults";
        }
        // Measures are positive on every platform, or zero on all of them (a kind whose
        // size comes from its content); text sizes are positive.
        const bool measured = model->GetMeasureWidthByPlatform(platforms[0]) > 0;
        for (TWirePlatform p : platforms) {
            const std::string name = WireEnumName(p).toStdString();
            EXPECT_EQ(model->GetMeasureWidthByPlatform(p) > 0, measured) << name;
            EXPECT_EQ(model->GetMeasureHeightByPlatform(p) > 0, measured) << name;
            EXPECT_GE(model->GetMeasureWidthByPlatform(p), 0) << name;
            EXPECT_GE(model->GetMeasureHeightByPlatform(p), 0) << name;
            EXPECT_GT(model->GetTextSizeByPlatform(p), 0) << name;
        }
        // Every picture the entry names exists.
        EXPECT_FALSE(model->ThumbBmp().isNull());
        for (const auto& asset : model->ImageAssetData())
            EXPECT_FALSE(asset->GetResourceBitmap().isNull()) << asset->ID().toStdString();
        // The skin bitmap of the wireframe skin exactly when the entry names one.
        const TWireJson* family = FindJsonMember(entry, "wireframe");
        // The tests for an array and for content must come before front(), which may not be called
        // on an empty array. Just the first element of the family counts; a "bg" named in a later
        // one would not make a skin expected here.
        const bool namesBg = family && family->is_array() && !family->empty()
            && !JsonMemberString(family->front(), "bg").isEmpty();
        EXPECT_EQ(model->AssetBmp().isNull(), !namesBg);
    }
    for (const char* piece : {"separator", "CheckMark", "Dot", "HLine_1", "VLine_1"})
        EXPECT_FALSE(m.CommonPiece(piece).isNull()) << piece;
    EXPECT_EQ(m.CommonPiece("HLine_1").size(), QSize(80, 1));
    // An unknown ID gives a null pointer and no exception, so callers have to test the result.
    EXPECT_EQ(m.GetModel("NoSuchKind"), nullptr);
}

TEST(Catalogue, ColoursAlphasAndSkinPieces)
{
    TWireComModelManager& m = LoadedCatalogue();
    TWireComModel* picker = m.GetModel("ColorPicker");
    EXPECT_EQ(picker->GetBackgroundColor(), 0xE4782Bu); // digits as a number, no alpha
    EXPECT_EQ(m.GetModel("Link")->GetTextColor(), 0xFF9C6C0Eu);
    EXPECT_EQ(m.GetModel("Image")->GetBackgroundColor(), 0xFFFFFFu); // missing: white
    EXPECT_EQ(m.GetModel("Image")->GetBorderColor(), 0u);
    EXPECT_FLOAT_EQ(m.GetModel("ModalScreen")->GetBackgroundAlpha(), 0.4f);
    EXPECT_FLOAT_EQ(m.GetModel("Image")->GetTextAlpha(), 1.0f); // missing: 1
    EXPECT_EQ(m.GetModel("List")->GetInterlaceColor(), 0xEEEEEEu);
    EXPECT_TRUE(m.GetModel("Tree")->GetIsParseText());
    EXPECT_FALSE(m.GetModel("Control PopOver")->GetIsMultilineText());
    EXPECT_EQ(m.GetModel("Button")->GetPadding(), QMarginsF(0, 0, 0, 0));

    TWireComModel* toolbar = m.GetModel("FormattingToolbar");
    const QRectF c = toolbar->GetScale9ContentRect();
    // Built from two corner points, so the stretch area is 2 wide and 23 high. The four-number
    // rectangles below give width and height instead: the left piece is 248 wide and takes its top
    // 2 and height 23 from this area, while the right one starts at 250 and fills the rest of the
    // bitmap.
    EXPECT_EQ(c, QRectF(QPointF(248, 2), QPointF(250, 25)));
    const double W = toolbar->AssetBmp().width(), H = toolbar->AssetBmp().height();
    EXPECT_EQ(toolbar->L(), QRectF(0, 2, 248, 23));
    EXPECT_EQ(toolbar->R(), QRectF(250, 2, W - 250, 23));
    EXPECT_EQ(toolbar->T(), QRectF(248, 0, 2, 2));
    EXPECT_EQ(toolbar->B(), QRectF(248, 25, 2, H - 25));
    EXPECT_EQ(toolbar->LT(), QRectF(0, 0, 248, 2));
    EXPECT_EQ(toolbar->RB(), QRectF(250, 25, W - 250, H - 25));
    // A skin without a stretch rectangle has no border pieces.
    EXPECT_EQ(m.GetModel("Map")->L(), QRectF());
    EXPECT_FALSE(m.GetModel("Map")->AssetBmp().isNull());
}

TEST(Catalogue, ALetGoSkinIsLoadedAgainOnItsNextUseAndAHeldOneStays)
{
    TWireComModelManager& m = LoadedCatalogue();
    int skins = 0;
    for (const auto& owned : m.AllModels()) {
        TWireComModel* model = owned.get();
        // This handle shares its pixels with the model's skin and so plays the part of a drawing
        // that still uses it. It has to be given up before a release can take effect.
        QImage held = model->AssetBmp();
        if (held.isNull())
            continue;
        ++skins;
        // A deep copy, because a plain assignment would share the skin's pixels and count as a
        // second holder, and the release after held is cleared would then leave the skin loaded.
        const QImage first = held.copy();
        const QRectF pieces[] = {model->L(), model->T(), model->RB(), model->LT()};
        // Held by a drawing: it stays.
        model->ReleaseAssetBitmap();
        EXPECT_TRUE(model->IsAssetBitmapLoaded()) << model->GetTypeID().toStdString();
        held = QImage();
        model->ReleaseAssetBitmap();
        EXPECT_FALSE(model->IsAssetBitmapLoaded()) << model->GetTypeID().toStdString();
        // The next use, by the model or a component made of it, has the same skin and pieces.
        EXPECT_EQ(model->AssetBmp(), first) << model->GetTypeID().toStdString();
        EXPECT_TRUE(model->IsAssetBitmapLoaded());
        model->ReleaseAssetBitmap();
        // The lookup alone brings the skin back: nothing reads AssetBmp() between the release and
        // the check that it is loaded. The pieces are then read again to show that reloading
        // yields the same rectangles.
        EXPECT_EQ(m.GetModel(model->GetTypeID()), model);
        EXPECT_TRUE(model->IsAssetBitmapLoaded());
        const QRectF again[] = {model->L(), model->T(), model->RB(), model->LT()};
        EXPECT_TRUE(std::equal(std::begin(pieces), std::end(pieces), std::begin(again)));
    }
    // Models without a skin are skipped above, so without this count the test would pass even if
    // no skin were found at all.
    EXPECT_GT(skins, 0);
}

// Loads three small entries in place of the built-in ones and follows their fallbacks. Unknown
// platform names are passed over, and a measure of 0 counts as not given. The entries stay in the
// shared manager afterwards, so a later test has to load the resource again.
TEST(Catalogue, EntryRulesFromText)
{
    TWireComModelManager& m = TWireComModelManager::Instance();
    m.Init(TWireComponentSkinType::WcWireframe);
    // The last entry is followed by a comma, which strict JSON forbids; the load must still
    // succeed.
    ASSERT_TRUE(m.LoadFromText(R"({"comModels": [
        {"ID": "A", "Id": "ignored", "title": "Aa", "platform": [{"owner": "WtWeb"}, {"owner": "Nope"}, {"owner": "all"}],
         "classify": {"owner": "WcRapid"}, "measureWidth": 10, "measureHeight": 20, "textSize": 0,
         "mobile": {"measureWidth": 0, "measureHeight": 30, "textSize": 16}},
        {"ID": "B", "title": "Bb", "platform": [{"owner": "WtPad"}, {"owner": "Nope"}], "classify": {"owner": "WcBasic"}},
        {"ID": "C", "platform": [{"owner": ""}], "classify": {"owner": ""}},
    ]})"));
    TWireComModel* a = m.GetModel("A");
    EXPECT_TRUE(a->SupportPlatforms() == TWirePlatforms::All());
    // A category name that is not recognised leaves the entry without a category and does not fail
    // the load. The search below depends on this.
    EXPECT_FALSE(a->ComClassify().has_value());
    EXPECT_EQ(a->GetMeasureWidthByPlatform(TWirePlatform::WtPad), 10);   // 0 override falls back
    // The pad reads the "mobile" block too: its height 30 replaces the general 20, while its width
    // 0 falls back to 10.
    EXPECT_EQ(a->GetMeasureHeightByPlatform(TWirePlatform::WtPad), 30);
    EXPECT_EQ(a->GetTextSizeByPlatform(TWirePlatform::WtMobile), 16);
    // The custom platform does not take the 16 of the "mobile" block, and the general text size is
    // 0, so the built-in 12 applies.
    EXPECT_EQ(a->GetTextSizeByPlatform(TWirePlatform::WtCustom), 12);
    TWireComModel* b = m.GetModel("B");
    EXPECT_TRUE(b->SupportPlatforms().Contains(TWirePlatform::WtPad));
    EXPECT_FALSE(b->SupportPlatforms().Contains(TWirePlatform::WtMobile));
    EXPECT_TRUE(m.GetModel("C")->SupportPlatforms().IsEmpty());
    // An entry without a title loads normally; the exception comes when its name is first asked
    // for.
    EXPECT_THROW(m.GetModel("C")->GetDisplayName(), Exception);

    // The current platform filters the offered entries; the search leaves out entries without a category.
    m.SetPlatforms(TWirePlatform::WtMobile);
    // Only A supports mobile. It still counts although it has no search item, so indexes keep
    // matching the offered models and a caller must expect null from GetItem. On the pad A stays
    // at 0 and B follows at 1.
    ASSERT_EQ(m.GetCount(), 1);
    EXPECT_EQ(m.GetItem(0), nullptr); // A has no category
    m.SetPlatforms(TWirePlatform::WtPad);
    ASSERT_EQ(m.GetCount(), 2);
    ASSERT_NE(m.GetItem(1), nullptr);
    EXPECT_EQ(m.GetItem(1)->GetKey(), "B");
    EXPECT_EQ(m.GetItem(1)->GetMatchContent(), "Bb");

    // Both a member of the wrong type and text that cannot be parsed are reported by the return
    // value, not by an exception.
    EXPECT_FALSE(m.LoadFromText("{\"comModels\": 5}"));
    EXPECT_FALSE(m.LoadFromText("not json"));
}

TEST(Catalogue, TitlesSearchLanguagesAndFontFamily)
{
    TWireComModelManager& m = LoadedCatalogue();
    // The key is a fixed prefix plus the ID without its parentheses and spaces.
    EXPECT_EQ(ComTitleKey("StatusBar(Android)"), "ComTitleStatusBarAndroid");
    EXPECT_EQ(ComTitleKey("Top ActionBar"), "ComTitleTopActionBar");
    QStringList asked;
    // The lambda holds a reference to the local list, and the manager outlives this test, so the
    // lookup has to be replaced before the test ends. An empty answer means the table has no title
    // for that key.
    m.SetTitleLookup([&](const QString& key) {
        asked << key;
        return key == "ComTitleStatusBarAndroid" ? QStringLiteral("Statusleiste") : QString();
    });
    m.ResetComModelDispalyName();
    EXPECT_EQ(m.GetModel("StatusBar(Android)")->GetDisplayName(), "Statusleiste");
    EXPECT_EQ(m.GetModel("Button")->GetDisplayName(), "Button"); // built-in title when the table has none
    EXPECT_TRUE(asked.contains("ComTitleStatusBarAndroid"));
    // A name once read holds until the names are reset (a language change), then it is
    // looked up again.
    m.SetTitleLookup([](const QString& key) { return key == "ComTitleButton" ? QStringLiteral("Knopf") : QString(); });
    EXPECT_EQ(m.GetModel("Button")->GetDisplayName(), "Button");
    m.ResetComModelDispalyName();
    EXPECT_EQ(m.GetModel("Button")->GetDisplayName(), "Knopf");
    EXPECT_EQ(m.GetModel("Button")->GetDisplayName(), "Knopf");
    m.SetTitleLookup({});
    m.ResetComModelDispalyName();
    EXPECT_EQ(m.GetModel("Button")->GetDisplayName(), "Button");

    struct Case {
        TWireInterfaceLanguage language;
        QString content;
    };
    // Stands in for the real initials function: one title is shortened to DP and other text comes
    // back unchanged, so the Chinese search text can be predicted.
    m.SetPinyinInitials([](const QString& s) { return s == "Date Picker" ? QStringLiteral("DP") : s; });
    const Case cases[] = {
        {TWireInterfaceLanguage::Other, "Date Picker"},
        {TWireInterfaceLanguage::Japanese, "DateTimePicker,Date Picker"},
        {TWireInterfaceLanguage::Chinese, "DateTimePicker,DP,tP,Date Picker,"},
    };
    for (const Case& c : cases) {
        m.SetInterfaceLanguage(c.language);
        // The search text depends on the language, so the entries are built again after each
        // change of it. The platform is then chosen before the index is looked up, because
        // Models() and GetItem() share the filtered order.
        m.LoadQuickSearchEntry();
        m.SetPlatforms(TWirePlatform::WtWeb);
        const int idx = int(m.Models().indexOf(m.GetModel("DateTimePicker")));
        ASSERT_GE(idx, 0);
        EXPECT_EQ(m.GetItem(idx)->GetMatchContent(), c.content);
    }
    m.SetInterfaceLanguage(TWireInterfaceLanguage::Other);
    EXPECT_EQ(m.FontFamily(), QueryDefaultFontFamilyName()); // wireframe skin
    EXPECT_EQ(m.DefaultSelectedColor(), 0xFF41C7DBu);
    // LoadedCatalogue() does not clear the initials function, so it is removed here to keep it out
    // of later tests.
    m.SetPinyinInitials({});
    m.SetTitleLookup({});
}

TEST(Catalogue, HistoryKeepsTwelveNewestFirst)
{
    TWireComModelManager& m = LoadedCatalogue();
    // Adding the same kind eleven times leaves one history entry.
    for (int i = 0; i < 11; ++i)
        m.AddHistory("Button");
    ASSERT_EQ(m.HistoryModels().size(), 1);
    const QStringList ids = {"Label", "TextArea", "Shape", "Circle", "Triangle", "Line", "Icon",
                             "Image", "TextInput", "HRule", "VRule", "CheckBox", "List"};
    // Thirteen new kinds after Button make fourteen. The limit of twelve drops the two oldest,
    // Button and Label, which leaves TextArea last and List, added last, in front.
    for (const QString& id : ids)
        m.AddHistory(id);
    ASSERT_EQ(m.HistoryModels().size(), 12);
    EXPECT_EQ(m.HistoryModels().first()->GetTypeID(), "List");
    EXPECT_EQ(m.HistoryModels().last()->GetTypeID(), "TextArea");
    m.AddHistory("Triangle"); // moves to the front, no duplicate
    EXPECT_EQ(m.HistoryModels().first()->GetTypeID(), "Triangle");
    EXPECT_EQ(m.HistoryModels().size(), 12);
    EXPECT_EQ(m.HistoryModels().count(m.GetModel("Triangle")), 1);
}

TEST(Catalogue, AssetPicturesPlainAndRecolouredAreCachedApart)
{
    TWireComModelManager& m = LoadedCatalogue();
    const auto& assets = m.GetModel("Search")->ImageAssetData();
    ASSERT_EQ(assets.size(), 1u);
    // The recoloured picture is asked for first, so a cache that ignored the colour would hand the
    // red one back for the plain request and fail the comparison.
    const QImage coloured = assets[0]->GetResourceBitmap(0xFFFF0000);
    const QImage plain = assets[0]->GetResourceBitmap();
    ASSERT_FALSE(coloured.isNull());
    EXPECT_NE(coloured, plain);
    bool sawRed = false;
    for (int y = 0; y < coloured.height(); ++y)
        for (int x = 0; x < coloured.width(); ++x) {
            const QRgb p = coloured.pixel(x, y);
            // Pixels on soft edges keep a partial alpha and cannot equal the opaque red, so just
            // the fully opaque ones are compared. The flag makes sure there was at least one.
            if (qAlpha(p) == 255) {
                EXPECT_EQ(p, 0xFFFF0000u);
                sawRed = true;
            }
        }
    EXPECT_TRUE(sawRed);
    EXPECT_EQ(assets[0]->GetResourceBitmap(0xFFFF0000), coloured);
}

// A state is identified by its property name together with its state name. Updating with the same
// pair replaces the value, and updating with an unchecked state removes the entry.
TEST(ComStates, UpdateFindRemove)
{
    TWireComponent com;
    TWireComStateList list(&com);
    TWireComState s("Alpha100", "state_mouseOver");
    s.SetIsChecked(true);
    s.SetValue(1);
    list.UpdateItem(&s);
    s.SetValue(2);
    list.UpdateItem(&s);
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list.FindItem("Alpha100", "state_mouseOver")->Value().toInt(), 2);
    // ExistItem asks by property name alone, while FindItem needs the state name as well and gives
    // null for a state that was never stored.
    EXPECT_TRUE(list.ExistItem("Alpha100"));
    EXPECT_EQ(list.FindItem("Alpha100", "state_mouseDown"), nullptr);
    s.SetIsChecked(false);
    list.UpdateItem(&s);
    EXPECT_EQ(list.Count(), 0);

    // Caught by hand because the message is compared too; FAIL() covers the case that nothing is
    // thrown.
    try {
        list.UpdateItem(nullptr);
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "AState can not be nil.");
    }
    QObject other;
    // A list can be built on an owner that is not a component, but updating it throws. Load
    // likewise refuses a plain QObject as its source and accepts a component.
    TWireComStateList orphan(&other);
    EXPECT_THROW(orphan.UpdateItem(&s), Exception);
    EXPECT_THROW(list.Load(&other), Exception);
    EXPECT_NO_THROW(list.Load(&com));
}

