// The font catalogue (families, faces, synthesised styles, defaults) and the font of a
// text (family, weight style and style flags kept in line, the "font" element).
#include <gtest/gtest.h>

#include "FakeComponent.h"
#include "components/model/Tavren.Fonts.h"
#include "components/model/UBasicFontInfo.h"

#include <map>
#include <pugixml.hpp>
#include <stdexcept>

namespace {
// Checks the font catalogue behind GetFontManager() and the TWireFontInfo that holds the font of a
// text, mostly against a fake loader instead of the machine's own fonts. The fixture fills
// FakeLoader's static tables, installs a factory for it and calls Load(); looking up a family then
// makes the loader deliver its faces. The manager is shared between tests, so TearDown installs an
// empty factory and loads again. The last test works with that empty factory and needs DejaVu Sans
// to be installed.
struct FakeFace {
    QString FullName;
    QString SystemStyle;
    int Weight;
    bool Italic;
};

// Reports what a font system would: families once per character set, vertical variants,
// faces once per character set.
class FakeLoader : public TFamilyLoader {
public:
    // Static because the factory creates the loader objects and the tests never hold one; SetUp
    // rewrites all four members before each fixture test.
    static inline QString DefaultFamily;
    static inline std::map<QString, std::vector<FakeFace>> Faces;
    static inline QStringList Reported;
    static inline int MemberLoads = 0;

    QString GetDefaultFamily() override { return DefaultFamily; }
    void GetAvailableFontFamilies(QStringList& AList) override
    {
        // Drops repeats and names starting with @ but keeps the order. The eight reported names
        // become Zeta, Arial, Thin Sans, Fam, Broken, arialX, so the sorting the tests expect has
        // to come from the catalogue.
        for (const QString& name : Reported)
            if (!name.startsWith('@') && !AList.contains(name))
                AList.append(name);
    }
    void GetAvailableFamilyMembers(const QString& AFamily, std::vector<std::unique_ptr<TFontInfo>>& AList) override
    {
        // Counted before the throw, so failed loads show up in the number too.
        ++MemberLoads;
        if (AFamily == QLatin1String("Broken"))
            throw std::runtime_error("the font file is damaged");
        // Offers each face twice, as for two character sets. The exact style lists in the tests
        // hold only if the repeats are dropped. Indexing Faces adds an empty entry for a family
        // without faces, such as Zeta, which then yields nothing.
        for (int pass = 0; pass < 2; ++pass)
            for (const FakeFace& f : Faces[AFamily]) {
                auto face = std::make_unique<TFontInfo>();
                face->Family = AFamily;
                face->DisplayName = f.FullName;
                face->StyleName = DeriveFontStyleName(AFamily, f.FullName, f.SystemStyle);
                face->SetWeight(f.Weight);
                face->IsItalic = f.Italic;
                // Taken from the style name, not the weight: ExtraBold contains "Bold" and counts
                // as bold, as Bold Italic does.
                face->IsBold = face->StyleName.contains(QLatin1String("Bold"));
                AppendFontFace(AList, std::move(face));
            }
    }
};

class FontCatalogue : public ::testing::Test {
protected:
    void SetUp() override
    {
        FakeLoader::DefaultFamily = QStringLiteral("Arial");
        // Zeta comes first to show that sorting happens, and arialX differs from Arial in its
        // first letter's case. Broken is the name that makes the member load throw.
        FakeLoader::Reported = { "Zeta", "Arial", "@Arial", "Arial", "Thin Sans", "Fam", "Broken", "arialX" };
        FakeLoader::Faces = {
            { "Arial", { { "Arial", "Regular", 400, false }, { "Arial Bold", "Bold", 700, false },
                         { "Arial Italic", "Italic", 400, true }, { "Arial Bold Italic", "Bold Italic", 700, true } } },
            { "Thin Sans", { { "Thin Sans Light", "Light", 300, false } } },
            { "Fam", { { "Fam ExtraBold", "ExtraBold", 800, false }, { "Fam Bold", "Bold", 700, false },
                       { "Fam Light", "Light", 300, false }, { "Fam", "Regular", 400, false } } },
        };
        FakeLoader::MemberLoads = 0;
        // The factory has to be in place before Load(), which fills the catalogue from the loader.
        GetFontManager()->SetLoaderFactory([] { return std::make_unique<FakeLoader>(); });
        GetFontManager()->Load();
    }
    void TearDown() override
    {
        GetFontManager()->SetLoaderFactory({});
        GetFontManager()->Load();
    }
    static QStringList Styles(const TFontFamilyMember* m)
    {
        QStringList s;
        for (const auto& f : m->List())
            s << f->StyleName;
        return s;
    }
};

TEST_F(FontCatalogue, FamiliesAreListedOnceSortedWithoutVerticalVariants)
{
    // The order is case-sensitive: lower-case arialX comes after Zeta, not next to Arial.
    EXPECT_EQ(GetFontManager()->AvailableFamilies(),
              QStringList({ "Arial", "Broken", "Fam", "Thin Sans", "Zeta", "arialX" }));
    EXPECT_TRUE(GetFontManager()->ContainFamily("Arial"));
    // Lookups need the exact spelling as well, both here and in FindFamilyMember.
    EXPECT_FALSE(GetFontManager()->ContainFamily("arial"));
    EXPECT_FALSE(GetFontManager()->ContainFamily("@Arial"));
    EXPECT_EQ(GetFontManager()->FindFamilyMember("arial"), nullptr);
    ASSERT_NE(GetFontManager()->DefaultFamilyMember(), nullptr);
    EXPECT_EQ(GetFontManager()->DefaultFamilyMember()->Family(), "Arial");
}

TEST_F(FontCatalogue, FacesOfAFamilyWithTheFourBasicStyles)
{
    const TFontFamilyMember* m = GetFontManager()->FindFamilyMember("Arial");
    ASSERT_NE(m, nullptr);
    // The plain face's full name is the family: its style is the system's name.
    EXPECT_EQ(Styles(m), QStringList({ "Regular", "Italic", "Bold", "Bold Italic" }));
    for (const auto& f : m->List())
        EXPECT_FALSE(f->IsUser) << f->StyleName.toStdString();
    // The mark does not single out one face: both faces of weight 400 carry it, and Default()
    // gives the upright one.
    EXPECT_TRUE(m->List()[0]->IsDefault);
    EXPECT_TRUE(m->List()[1]->IsDefault);
    EXPECT_FALSE(m->List()[2]->IsDefault);
    EXPECT_EQ(m->Default()->StyleName, "Regular");
    EXPECT_EQ(m->WeightStyles(), Styles(m));
    EXPECT_TRUE(m->IsContainFontStyle(TFontStyle::fsBold));
    // Only bold and italic choose a face; the underline flag does not prevent the match with Bold
    // Italic.
    EXPECT_EQ(m->GetFontInfoByStyle(TFontStyle::fsBold | TFontStyle::fsItalic | TFontStyle::fsUnderline)->StyleName,
              "Bold Italic");
    EXPECT_EQ(m->GetFontInfoByWeightStyle("Bold")->Weight(), 700);
    EXPECT_EQ(m->GetFontInfoByWeightStyle("bold"), nullptr);
}

TEST_F(FontCatalogue, MissingBasicStylesAreSynthesisedAfterTheSystemFaces)
{
    const TFontFamilyMember* m = GetFontManager()->FindFamilyMember("Thin Sans");
    ASSERT_NE(m, nullptr);
    // The light face is the family's plain face: the other three are synthesised.
    EXPECT_EQ(Styles(m), QStringList({ "Light", "Bold", "Italic", "Bold Italic" }));
    EXPECT_FALSE(m->List()[0]->IsUser);
    EXPECT_TRUE(m->List()[0]->IsDefault);
    EXPECT_EQ(m->Default()->StyleName, "Light");
    // Synthesised faces follow in the order Bold, Italic, Bold Italic and are not sorted in by
    // weight. They carry IsUser, a display name made of family, "_&_" and style, and no PostScript
    // name.
    const TFontInfo* bold = m->List()[1].get();
    EXPECT_TRUE(bold->IsUser);
    EXPECT_FALSE(bold->IsDefault);
    EXPECT_TRUE(bold->IsBold);
    EXPECT_EQ(bold->Weight(), 700);
    EXPECT_EQ(bold->DisplayName, "Thin Sans_&_Bold");
    EXPECT_TRUE(bold->PostScript.isEmpty());
}

TEST_F(FontCatalogue, MembersAreLoadedOnceAndAFailingFamilyGivesNone)
{
    // Taken as a baseline, so the checks below count only the loads made by this test.
    const int before = FakeLoader::MemberLoads;
    const TFontFamilyMember* a = GetFontManager()->FindFamilyMember("Fam");
    const TFontFamilyMember* b = GetFontManager()->FindFamilyMember("Fam");
    EXPECT_EQ(a, b);
    EXPECT_EQ(FakeLoader::MemberLoads, before + 1);
    // Sorted by weight.
    EXPECT_EQ(Styles(a).mid(0, 4), QStringList({ "Light", "Regular", "Bold", "ExtraBold" }));

    // The loader's exception does not reach the caller; the lookup gives null. Both calls ask the
    // loader again, so one load for Fam and two for Broken make before + 3.
    EXPECT_EQ(GetFontManager()->FindFamilyMember("Broken"), nullptr);
    EXPECT_EQ(GetFontManager()->FindFamilyMember("Broken"), nullptr);
    EXPECT_EQ(FakeLoader::MemberLoads, before + 3); // not cached
    EXPECT_EQ(GetFontManager()->FindFamilyMember("NotInstalled"), nullptr);
}

TEST(FontWeights, NumbersMapToPlatformWeights)
{
    // Only the exact hundreds from 100 to 900 have their own value. There is no rounding to a
    // neighbour: 350 does not become Light or Regular but falls to UltraBlack, as 0 does.
    const std::pair<int, TFontWeight> cases[] = {
        { 100, TFontWeight::Thin }, { 200, TFontWeight::UltraLight }, { 300, TFontWeight::Light },
        { 400, TFontWeight::Regular }, { 500, TFontWeight::Medium }, { 600, TFontWeight::Semibold },
        { 700, TFontWeight::Bold }, { 800, TFontWeight::UltraBold }, { 900, TFontWeight::Black },
        { 350, TFontWeight::UltraBlack }, { 0, TFontWeight::UltraBlack },
    };
    for (const auto& [weight, expected] : cases) {
        TFontInfo f;
        f.SetWeight(weight);
        EXPECT_EQ(f.FontWeight, expected) << weight;
    }
}

TEST(FontStyleNames, DerivedFromTheFullName)
{
    // The part shared with the family is cut from the front of the full name, ignoring case,
    // together with the space or hyphen after it. One shared leading word is enough: "Roboto
    // Light" in "Roboto Condensed" gives Light. With nothing left the system style is used, and
    // with nothing shared the whole full name. Short system styles such as "N" would reveal a
    // wrong fallback.
    const struct { const char* family; const char* full; const char* system; const char* expected; } cases[] = {
        { "Arial", "Arial Bold", "Bold", "Bold" },
        { "Arial", "Arial", "Regular", "Regular" },
        { "Arial", "ARIAL Narrow", "N", "Narrow" },
        { "Roboto Condensed", "Roboto Light", "L", "Light" },
        { "Fam", "Fam-Medium", "M", "Medium" },
        { "Fam", "Other Face", "S", "Other Face" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(DeriveFontStyleName(c.family, c.full, c.system), c.expected) << c.full;
}

TEST(FontInfoFace, EqualityIgnoresTheDefaultMarkAndAssignCopiesAll)
{
    TFontInfo a;
    a.Family = "Fam";
    a.StyleName = "Bold";
    a.SetWeight(700);
    a.IsBold = true;
    a.IsDefault = true;
    TFontInfo b;
    b.Assign(&a);
    EXPECT_TRUE(b.IsEqual(&a));
    EXPECT_EQ(b.FontWeight, TFontWeight::Bold);
    b.IsDefault = false;
    EXPECT_TRUE(b.IsEqual(&a));
    b.IsUser = true;
    EXPECT_FALSE(b.IsEqual(&a));
    // Assigning null changes nothing, so the IsUser value set above is still there.
    b.Assign(nullptr);
    EXPECT_TRUE(b.IsUser);
    // Empty texts keep their place between the commas.
    EXPECT_EQ(a.ToString(), "Fam, , , Bold, 700, True, False, ");
}

// ---- the font of a text ----

namespace {
struct EventLog {
    QStringList Events;
    // The handlers capture this log by pointer, so it must be alive whenever the font raises an
    // event.
    void Attach(TWireFontInfo& f)
    {
        f.OnFamilyChange = [this](TWireFontInfo*) { Events << "family"; };
        f.OnFontStyleChange = [this](TWireFontInfo*) { Events << "style"; };
        f.OnWeightChange = [this](TWireFontInfo*) { Events << "weight"; };
    }
};
} // namespace

TEST_F(FontCatalogue, TextFontKeepsFaceAndFlagsInLine)
{
    TWireFontInfo font;
    font.SetDefaultFontFamily("Arial");
    EXPECT_EQ(font.Family(), "Arial");
    EXPECT_EQ(font.WeightStyle(), "Regular");
    // Attached after the default family is set, so the events of that first load are not recorded.
    EventLog log;
    log.Attach(font);

    // The same family again: nothing happens.
    font.SetFamily("Arial");
    EXPECT_TRUE(log.Events.isEmpty());

    // A family that is not installed loads the default family's faces.
    font.SetFamily("Missing Font");
    // The font reports the family it fell back to, not the one asked for. The family event is
    // raised even though the name was Arial before and after.
    EXPECT_EQ(font.Family(), "Arial");
    EXPECT_TRUE(log.Events.contains("family"));

    // The first face without bold and italic: the lightest.
    font.SetFamily("Fam");
    EXPECT_EQ(font.WeightStyle(), "Light");
    log.Events.clear();
    // Bold while no flags are set: the flags follow the face, which selects the first
    // bold, non-italic face of the family.
    font.SetWeightStyle("Bold");
    EXPECT_EQ(font.WeightStyle(), "Bold");
    EXPECT_EQ(font.FontStyle(), TFontStyles(TFontStyle::fsBold));
    EXPECT_EQ(log.Events, QStringList({ "weight", "style" }));

    // Clears the bold flag first, so that the following steps start from empty flags and Light can
    // be chosen without a style event.
    font.SetFontStyle(TFontStyles());
    font.SetWeightStyle("Regular");
    EXPECT_EQ(font.GetWeight(), 400);
    log.Events.clear();
    // Light keeps the flags empty: no event.
    font.SetWeightStyle("Light");
    EXPECT_EQ(font.WeightStyle(), "Light");
    EXPECT_EQ(font.GetWeight(), 300);
    EXPECT_TRUE(log.Events.isEmpty());
    // Unknown or empty styles change nothing.
    font.SetWeightStyle("Nonexistent");
    font.SetWeightStyle("");
    EXPECT_EQ(font.WeightStyle(), "Light");
    EXPECT_TRUE(log.Events.isEmpty());

    // Underline is kept as assigned; the face stays the bold one it picked.
    font.SetFontStyle(TFontStyle::fsBold | TFontStyle::fsUnderline);
    // The flags move the face from Light to Bold. ExtraBold is bold too, but at 800 it comes after
    // Bold at 700 in the list sorted by weight, and the first match wins.
    EXPECT_EQ(font.WeightStyle(), "Bold");
    EXPECT_TRUE(font.FontStyle().testFlag(TFontStyle::fsUnderline));
    EXPECT_EQ(font.GetWeightStyleList(), GetFontManager()->FindFamilyMember("Fam")->WeightStyles());
}

TEST_F(FontCatalogue, TextFontWithNothingInstalledHasAnEmptyFamily)
{
    TWireFontInfo font;
    // Neither the default nor the requested family is installed, so there is nothing to fall back
    // to and the font stays without family and styles.
    font.SetDefaultFontFamily("Missing Too");
    font.SetFamily("Missing Font");
    EXPECT_TRUE(font.Family().isEmpty());
    EXPECT_TRUE(font.GetWeightStyleList().isEmpty());
}

TEST_F(FontCatalogue, FontElementRoundTripLeavesTheFamilyToTheOwner)
{
    TWireFontInfo font;
    font.SetDefaultFontFamily("Fam");
    font.SetWeightStyle("Bold");
    // The space and the ampersand check that special characters survive writing and reading.
    font.FontInfo().PostScript = QStringLiteral("Fam-Bold & Co");
    pugi::xml_document doc;
    pugi::xml_node n = doc.append_child("font");
    font.PropertyToXML(n);
    QStringList names;
    for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute())
        names << a.name();
    // Fixes the attribute order as well as the names, so reordering the writes in PropertyToXML
    // fails here.
    EXPECT_EQ(names, QStringList({ "family", "displayName", "postScript", "weightStyle", "weight", "isBold", "isItalic" }));
    EXPECT_STREQ(n.attribute("isBold").value(), "True");
    EXPECT_STREQ(n.attribute("weight").value(), "700");

    TWireFontInfo read;
    read.XMLToProperty(n);
    // The family is written to the element but not taken back by XMLToProperty; whoever owns the
    // font has to set it.
    EXPECT_TRUE(read.Family().isEmpty());
    EXPECT_EQ(read.FontInfo().DisplayName, "Fam Bold");
    EXPECT_EQ(read.FontInfo().PostScript, "Fam-Bold & Co");
    EXPECT_EQ(read.GetWeight(), 700);
    // There is no attribute for this value; it has to be derived again from the weight of 700 that
    // was read.
    EXPECT_EQ(read.FontInfo().FontWeight, TFontWeight::Bold);
    EXPECT_TRUE(read.FontInfo().IsBold);
    EXPECT_FALSE(read.FontInfo().IsItalic);

    // Attributes that are missing or malformed read as their defaults.
    pugi::xml_document bad;
    pugi::xml_node b = bad.append_child("font");
    b.append_attribute("weight") = "heavy";
    // The text ends in a percent escape with only one hex digit. As it cannot be decoded, it is
    // kept unchanged rather than cut or emptied.
    b.append_attribute("displayName") = "%E0%A4%A";
    TWireFontInfo other;
    other.XMLToProperty(b);
    EXPECT_EQ(other.GetWeight(), 0);
    EXPECT_FALSE(other.FontInfo().IsBold);
    EXPECT_EQ(other.FontInfo().DisplayName, "%E0%A4%A");
}

TEST(SystemFonts, TheTestFontIsListedWithItsFaces)
{
    // Installs the empty factory itself instead of relying on the fixture, so the test also works
    // when run alone.
    GetFontManager()->SetLoaderFactory({});
    GetFontManager()->Load();
    ASSERT_TRUE(GetFontManager()->ContainFamily("DejaVu Sans"));
    const TFontFamilyMember* m = GetFontManager()->FindFamilyMember("DejaVu Sans");
    ASSERT_NE(m, nullptr);
    ASSERT_NE(m->GetFontInfoByStyle(TFontStyle::fsBold), nullptr);
    // A lower bound instead of an exact 700, since this weight comes from a real font and not from
    // the fake tables.
    EXPECT_GE(m->GetFontInfoByStyle(TFontStyle::fsBold)->Weight(), 600);
    EXPECT_FALSE(m->Default()->IsUser);
    EXPECT_EQ(m->Default()->Weight(), 400);
}

} // namespace
