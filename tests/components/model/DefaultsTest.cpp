// Built-in defaults of every type, their loading rules, and reading and writing values
// against them.
#include <gtest/gtest.h>

#include "FakeComponent.h"

#include "Tavren/UWireJson.h"
#include "components/model/UAppRes.h"
#include "components/model/UBasicComReader.h"
#include "components/model/UComDataDefault.h"
#include "components/model/UWirePropTable.h"
#include "Libs/KvLib/UGlobalTypes.h"
#include "Tavren/Tavren.Error.h"
#include "Tavren/Tavren.SystemUtils.h"

#include <QSet>
#include <functional>
#include <iterator>
#include <limits>
#include <nlohmann/json.hpp>

// Checks the loaded tables against the resource they were made from, entry by entry, so a change
// to the resource needs no change here as long as it keeps the rules on order, bases and spelling.
TEST(ComDefaults, EveryTypeResolvesItsBaseAndItsOwnValues)
{
    const TWireComDefaultDataMaps& maps = GetComDefaultDataMaps();
    // The entries in resource order, read straight from the resource.
    const TWireJson root =
        TWireJson::parse(RelaxJsonText(ReadBuiltInResource(QStringLiteral("COM_DEFAULTDATAVALUE"))).toStdString());
    ASSERT_TRUE(root.is_array());
    ASSERT_FALSE(root.empty());
    ASSERT_EQ(maps.TypeIDs().size(), qsizetype(root.size()));
    // Serves two purposes: its size is the position of the entry being checked, and its contents
    // tell which types came before it. An entry is therefore added only at the end of its turn.
    QStringList listed;
    for (const TWireJson& entry : root) {
        const QString id = JsonMemberString(entry, "ID");
        SCOPED_TRACE(id.toStdString());
        ASSERT_FALSE(id.isEmpty());
        EXPECT_EQ(maps.TypeIDs()[listed.size()], id); // resource order
        EXPECT_FALSE(listed.contains(id)) << "listed twice";
        // An unknown type gives the base of all and not a null pointer, so the identifier of the
        // result has to be compared to know that the type was really found.
        const TWireComDefaultData* d = maps.GetComDefaultData(id);
        ASSERT_EQ(d->ComTypeID(), id);
        // A base is listed before the types built on it, and everything it holds is inherited.
        QString base = JsonMemberString(entry, "BaseID");
        if (base.isEmpty() && id != QLatin1String("ComBase"))
            base = QStringLiteral("ComBase");
        if (!base.isEmpty()) {
            EXPECT_TRUE(listed.contains(base)) << "base " << base.toStdString() << " comes first";
            const TWireComDefaultData* b = maps.GetComDefaultData(base);
            // Only the names are compared, because a type may give an inherited name a value of
            // its own.
            for (auto it = b->Values().cbegin(); it != b->Values().cend(); ++it)
                EXPECT_TRUE(d->Values().contains(it.key())) << it.key().toStdString();
        }
        // The entry's own members are its texts, whatever its base says.
        for (auto m = entry.begin(); m != entry.end(); ++m) {
            // These two describe the entry and are not values of the type.
            if (m.key() == "ID" || m.key() == "BaseID")
                continue;
            const QString key = QString::fromStdString(m.key());
            EXPECT_TRUE(d->Values().contains(key)) << m.key();
            // For numbers and booleans only the presence is checked here; the texts they turn into
            // are covered by the test of the loading rules.
            if (!m.value().is_string())
                continue;
            const QString text = QString::fromStdString(m.value().get<std::string>());
            // The digits after "0x" are read as hexadecimal and written in decimal: 0xFF666666 is
            // expected as 4284900966.
            if (text.startsWith(QLatin1String("0x"))) // colours as unsigned decimal, as page files hold them
                EXPECT_EQ(d->GetDefault(key), QString::number(text.mid(2).toULongLong(nullptr, 16))) << m.key();
            else
                EXPECT_EQ(d->GetDefault(key), text) << m.key();
        }
        listed << id;
    }
}

TEST(ComDefaults, InheritanceAndSpotValues)
{
    const TWireComDefaultDataMaps& maps = GetComDefaultDataMaps();
    struct Case {
        const char* type;
        const char* key;
        const char* value;
    };
    // The rows take values from each level of the inheritance: a type's own, its nearer base's and
    // those of the base of all. A name that no level holds gives an empty text.
    const Case cases[] = {
        {"ComBase", "borderColor", "4284900966"},
        {"ComBase", "color", "4294967295"},
        {"ComBase", "ShadowBlur", "0.5"},
        {"Button", "textSize", "14"},          // own value over the text base's 12
        {"Button", "textVAlign", "VaMiddle"},  // from the text base
        {"Button", "borderVisible", "True"},   // from the base of all
        {"Label", "color", "0"},
        {"Circle", "textAlign", "HaCenter"},   // from Shape
        {"Circle", "selectedColor", "4282501083"},
        {"Polygon", "textAlign", ""},          // only the base of all
        {"NoSuchKind", "color", "4294967295"}, // unknown types use the base of all
        {"ScopeBar", "hoveredColor", "1078052822"},
        {"Link", "textStyles", "[fsUnderline]"},
        {"Repeater", "dashMode", "sdSolid"},
        {"TableCell", "cellBorderVisible", "True"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(maps.GetComDefaultData(c.type)->GetDefault(c.key), QString::fromUtf8(c.value)) << c.type << " " << c.key;
    // The value is the one ComBase holds, yet an empty type matches nothing. The last check shows
    // the contrast: asking for the data of an empty type throws, while an unknown but non-empty
    // type falls back to ComBase.
    EXPECT_FALSE(maps.IsDefault("", "color", "4294967295"));
    EXPECT_TRUE(maps.IsDefault("Button", "isShow", "True"));
    EXPECT_FALSE(maps.IsDefault("Button", "isShow", "true")); // exact comparison
    EXPECT_THROW(maps.GetComDefaultData(""), Exception);
}

TEST(ComDefaults, LoadingRulesAndErrors)
{
    // A type before its base does not inherit; text conversions; lenient text.
    const TWireComDefaultDataMaps maps(R"([
        {"ID": "ComBase", "color": "0xFFFFFFFF", "opacity": 1, "ratio": 0.25, "flag": True,},
        {"ID": "Early", "BaseID": "Late", "own": "x"},
        {"ID": "Late", "inherited": "y"},
        {"ID": "Child", "BaseID": "Late", "hex": "0x00000000", "bad": "0xZZ"},
    ])");
    // The unquoted True and the commas before closing brackets are not strict JSON; this loader
    // takes them, and the boolean becomes the text "True".
    EXPECT_EQ(maps.GetComDefaultData("ComBase")->GetDefault("flag"), "True");
    EXPECT_EQ(maps.GetComDefaultData("ComBase")->GetDefault("ratio"), "0.25");
    // Entries are resolved in one pass from top to bottom. When Early is read, Late is not there
    // yet, so nothing of it is inherited and the name has no default.
    EXPECT_EQ(maps.GetComDefaultData("Early")->GetDefault("inherited"), "");
    EXPECT_EQ(maps.GetComDefaultData("Child")->GetDefault("inherited"), "y");
    // Child gets this through two steps: Late has no BaseID and so takes the colour from ComBase,
    // and Child takes it from Late.
    EXPECT_EQ(maps.GetComDefaultData("Child")->GetDefault("color"), "4294967295");
    // The eight zeros become the number 0 and its shortest text, not "00000000".
    EXPECT_EQ(maps.GetComDefaultData("Child")->GetDefault("hex"), "0");
    // Text that starts like a colour but has no valid digits becomes 0 and does not stop the
    // loading.
    EXPECT_EQ(maps.GetComDefaultData("Child")->GetDefault("bad"), "0");

    struct Bad {
        const char* json;
        const char* message;
    };
    // Null and arrays have no text form, and a repeated identifier is refused instead of replacing
    // the earlier entry. The messages are compared in full, so changing a wording in the loader
    // means changing it here.
    const Bad bad[] = {
        {R"([{"ID": "A", "v": null}])", "json type not support yet."},
        {R"([{"ID": "A", "v": [1]}])", "json type not support yet."},
        {R"([{"ID": "A"}, {"ID": "A"}])", "存在两个相同的Key"},
    };
    for (const Bad& b : bad) {
        try {
            TWireComDefaultDataMaps m(b.json);
            // Reached only when the constructor returns normally, so a bad text that loads is
            // reported as a failure.
            ADD_FAILURE() << b.json;
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), QString::fromUtf8(b.message));
        }
    }
    // An entry must have an ID; without one the whole loading fails.
    EXPECT_THROW(TWireComDefaultDataMaps(R"([{"v": 1}])"), Exception);
    EXPECT_THROW(TWireComDefaultDataMaps("not json"), Exception);
}

namespace {
// Keeps the document together with the handle into it: control is only valid while this object
// lives, so a reader bound to it must not read after that. The root element has to be named
// "control", or the handle is null.
struct Doc {
    pugi::xml_document doc;
    pugi::xml_node control;
    explicit Doc(const char* xml)
    {
        doc.load_string(xml);
        control = doc.child("control");
    }
};
} // namespace

TEST(ComXmlReader, ReadsChildrenOrDefaults)
{
    Doc d(R"(<control controlTypeID="Button"><textSize>18</textSize><isShow></isShow><locked>True</locked>
              <opacity>0.25</opacity><text>a%20b</text><color>0xFF00FF00</color><textAlign>HaRight</textAlign>
              <status>wsdisabled</status></control>)");
    // The type name only selects the defaults. Until SetComXmlNode is called there is no element,
    // and even a plain string read throws.
    TWireComXmlReader r("Button");
    EXPECT_THROW(r.ReadXmlString("text"), Exception); // no element bound
    r.SetComXmlNode(d.control);
    EXPECT_EQ(r.ReadXmlInteger("textSize"), 18);
    // A default comes back as its stored text, in decimal; reading the same name as a colour
    // further down gives 0xFF666666, the same number.
    EXPECT_EQ(r.ReadXmlString("borderColor"), "4284900966"); // missing child: default
    EXPECT_TRUE(r.ReadXmlBoolean("isShow"));                  // empty child: default
    EXPECT_TRUE(r.ReadXmlBoolean("locked"));
    EXPECT_FALSE(r.ReadXmlBoolean("sizeLocked"));
    EXPECT_FLOAT_EQ(r.ReadXmlFloat("opacity"), 0.25f);
    EXPECT_FLOAT_EQ(r.ReadXmlFloat("ShadowBlur"), 0.5f);
    // Plain string reads return the text as stored, without undoing the percent encoding.
    EXPECT_EQ(r.ReadXmlString("text"), "a%20b");
    EXPECT_EQ(r.ReadXmlColor("color"), 0xFF00FF00u);
    EXPECT_EQ(r.ReadXmlColor("borderColor"), 0xFF666666u);
    // The stored name is turned into the enumeration's value; for textVAlign there is no child, so
    // the name comes from Button's default.
    EXPECT_EQ(r.ReadXmlEnum<THoriAlign>("textAlign"), THoriAlign::HaRight);
    EXPECT_EQ(r.ReadXmlEnum<TVertAlign>("textVAlign"), TVertAlign::VaMiddle);
    // Stored enumeration names are matched without regard to case.
    EXPECT_EQ(r.ReadXmlEnum<TWireComStatus2>("status"), TWireComStatus2::WsDisabled);
}

// What unreadable text gives depends on the kind of read. A colour falls back to the type's
// default, here white, but an integer or a float becomes 0, a boolean false and an enumeration
// HaLeft, even though Button's defaults are 14, 1, True and HaCenter. The defaults of those four
// apply to missing or empty children only.
TEST(ComXmlReader, MalformedTextGivesTheDefaultNeverACrash)
{
    // Each row: child text, then what each typed read gives for it. Button's defaults:
    // textSize 14, opacity 1, borderVisible True, color 0xFFFFFFFF, textAlign HaCenter.
    struct Case {
        const char* text;
        qint64 size;
        float opacity;
        bool visible;
        TAlphaColor color;
        THoriAlign align;
    };
    const TAlphaColor white = 0xFFFFFFFF;
    // Surrounding spaces are ignored, trailing letters are not. Integers and colours take
    // hexadecimal with "0x" or "$", floats do not, and "#" works for colours alone. A boolean is
    // true for "true" in any letter case or for a decimal number other than 0, so "0x1F" is false
    // and "-5" is true. "1.5" as an integer gives 0 and is not cut to 1.
    const Case cases[] = {
        {"abc", 0, 0, false, white, THoriAlign::HaLeft},
        {"12abc", 0, 0, false, white, THoriAlign::HaLeft},
        {"  7  ", 7, 7, true, 7, THoriAlign::HaLeft},
        {"0x1F", 31, 0, false, 31, THoriAlign::HaLeft},
        {"$1f", 31, 0, false, 31, THoriAlign::HaLeft},
        {"#FF112233", 0, 0, false, 0xFF112233, THoriAlign::HaLeft},
        {"0xFFFFFFFFF", 0xFFFFFFFFF, 0, false, white, THoriAlign::HaLeft}, // too large for a colour
        {"4294967296", 4294967296, 4294967296.0f, true, white, THoriAlign::HaLeft},
        {"-5", -5, -5, true, white, THoriAlign::HaLeft},
        {"1,5", 0, 0, false, white, THoriAlign::HaLeft}, // comma is never a decimal separator
        {"1.5", 0, 1.5f, true, white, THoriAlign::HaLeft},
        {"1e3", 0, 1000, true, white, THoriAlign::HaLeft},
        {"nan", 0, 0, false, white, THoriAlign::HaLeft},
        {"TRUE", 0, 0, true, white, THoriAlign::HaLeft},
        {"false", 0, 0, false, white, THoriAlign::HaLeft},
        {"HaRight", 0, 0, false, white, THoriAlign::HaRight},
        {"haright", 0, 0, false, white, THoriAlign::HaRight}, // names match without regard to case
        {"99999999999999999999999", 0, 1e23f, true, white, THoriAlign::HaLeft},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        pugi::xml_document doc;
        pugi::xml_node control = doc.append_child("control");
        // The same text goes into five children, one for each kind of read, so a row shows how the
        // kinds differ for one input.
        for (const char* key : {"textSize", "opacity", "borderVisible", "color", "textAlign"})
            control.append_child(key).text().set(c.text);
        TWireComXmlReader r("Button");
        r.SetComXmlNode(control);
        EXPECT_EQ(r.ReadXmlInteger("textSize"), c.size);
        EXPECT_FLOAT_EQ(r.ReadXmlFloat("opacity"), c.opacity);
        EXPECT_EQ(r.ReadXmlBoolean("borderVisible"), c.visible);
        EXPECT_EQ(r.ReadXmlColor("color"), c.color);
        EXPECT_EQ(r.ReadXmlEnum<THoriAlign>("textAlign"), c.align);
    }
}

TEST(ComXmlReader, FillsAndRanges)
{
    // Supplies the fill's own stored form for the table below, so the test follows that form if it
    // changes.
    TColorValue gradient;
    gradient.Color = 0xFF102030;
    gradient.FillKind = TColorFillKind::ftGradient;
    gradient.Gradient.Color1 = 0xFFABCDEF;
    gradient.Gradient.Angle = 90;
    // Fills: a colour number, the fill's own form, or the type's default (white, solid).
    struct FillCase {
        QString text;
        TAlphaColor color;
        TColorFillKind kind;
        TAlphaColor color1;
    };
    // Text that is neither a number nor a readable fill gives white as a solid fill.
    // "%7Bnot%20json" decodes to "{not json", which looks like the start of the fill's own form
    // but cannot be parsed. A solid fill is expected to have 0 as its first gradient colour.
    const FillCase fills[] = {
        {"4278190335", 0xFF0000FF, TColorFillKind::ftSolid, 0},
        {"0x80FF0000", 0x80FF0000, TColorFillKind::ftSolid, 0},
        {"0", 0, TColorFillKind::ftSolid, 0},
        {gradient.ToValue().toString(), 0xFF102030, TColorFillKind::ftGradient, 0xFFABCDEF},
        {"%7Bnot%20json", 0xFFFFFFFF, TColorFillKind::ftSolid, 0},
        {"12abc", 0xFFFFFFFF, TColorFillKind::ftSolid, 0},
        {"", 0xFFFFFFFF, TColorFillKind::ftSolid, 0},
    };
    for (const FillCase& c : fills) {
        SCOPED_TRACE(c.text.toStdString());
        pugi::xml_document doc;
        pugi::xml_node control = doc.append_child("control");
        control.append_child("color").text().set(c.text.toUtf8().constData());
        TWireComXmlReader r("Button");
        r.SetComXmlNode(control);
        TColorValue fill;
        // Fills in the object passed to it, which is made anew for each row so that no gradient is
        // carried over from the row before.
        r.ReadXmlFill("color", fill);
        EXPECT_EQ(fill.Color, c.color);
        EXPECT_EQ(fill.FillKind, c.kind);
        EXPECT_EQ(fill.Gradient.Color1, c.color1);
    }
    // Ranges: only the value is read; Button's radius defaults to 6.
    struct RangeCase {
        const char* text;
        float value;
    };
    // Unlike ReadXmlFloat, which gives 0 for text such as "x" or "1,5", a range falls back to the
    // type's default of 6. A negative number is taken as it stands.
    const RangeCase ranges[] = {{"12.5", 12.5f}, {"", 6}, {"x", 6}, {"-3", -3}, {"1,5", 6}};
    for (const RangeCase& c : ranges) {
        SCOPED_TRACE(c.text);
        pugi::xml_document doc;
        pugi::xml_node control = doc.append_child("control");
        control.append_child("radius").text().set(c.text);
        TWireComXmlReader r("Button");
        r.SetComXmlNode(control);
        TRange range(0, 0, 100, 1);
        r.ReadXmlRange("radius", range);
        EXPECT_FLOAT_EQ(range.Value(), c.value);
        // The limits come from the caller's object; reading must replace its value and nothing
        // else.
        EXPECT_EQ(range.Max(), 100.0f);
    }
}

TEST(ComXmlReader, WritesOnlyWhatDiffersFromTheDefault)
{
    pugi::xml_document doc;
    pugi::xml_node control = doc.append_child("control");
    TWireComXmlReader r("Button");
    r.SetComXmlNode(control);
    // True is Button's default for this name, so no child is made. Files stay small this way, but
    // they depend on the default keeping its value.
    r.WriteXmlBoolean("isShow", true);
    EXPECT_FALSE(control.child("isShow"));
    r.WriteXmlBoolean("isShow", false);
    EXPECT_STREQ(control.child("isShow").text().get(), "False");
    r.WriteXmlBoolean("isShow", true); // an existing child keeps its text
    EXPECT_STREQ(control.child("isShow").text().get(), "False");
    // Five writes of values equal to their defaults. The last name has no default, which counts as
    // an empty one, so an empty text is left out as well.
    r.WriteXmlString("textAlign", "HaCenter");
    r.WriteXmlInteger("textSize", 14);
    r.WriteXmlFloat("opacity", 1);
    r.WriteXmlColor("color", 0xFFFFFFFF);
    r.WriteXmlString("unknownKey", "");
    EXPECT_FALSE(control.child("textAlign") || control.child("textSize") || control.child("opacity")
                 || control.child("color") || control.child("unknownKey"));
    // Reading enumerations ignores letter case, but the comparison that decides on writing does
    // not, so this spelling differs from the default and is stored.
    r.WriteXmlString("textAlign", "haCenter"); // case matters
    r.WriteXmlFloat("opacity", 0.3f);
    r.WriteXmlColor("color", 0x00FFFFFF);
    EXPECT_STREQ(control.child("textAlign").text().get(), "haCenter");
    // 0.3 has no exact float; widened to double it is 0.300000011920929 at 15 significant digits,
    // and that is the text stored.
    EXPECT_STREQ(control.child("opacity").text().get(), "0.300000011920929");
    // Colours are written as unsigned decimal numbers: 0x00FFFFFF is 16777215. It differs from the
    // default white only in its alpha part, which is enough to be written.
    EXPECT_STREQ(control.child("color").text().get(), "16777215");
}

TEST(ComXmlReader, NumbersAreWrittenInTheirFileForm)
{
    // The exact texts files have always held: values rounded to 15 significant digits
    // after widening to double, a point, no trailing zeros, "E" notation outside
    // 0.00001 up to 15 integral digits, and the special values by name. A property
    // without a default is always written; one equal to its default text never is.
    const struct {
        // Some rows stand at the edges of plain notation. 1e-5f is really a little less than
        // 0.00001 and so uses "E", while 0.000015f does not. 1e15f is stored as 999999986991104,
        // which has 15 digits and stays plain. 123456789 is not a float, and the nearest one,
        // 123456792, is what gets written. Negative zero loses its sign.
        float value;
        const char* text;
    } floats[] = {
        {-0.0f, "0"},
        {0.0f, "0"},
        {0.1f, "0.100000001490116"},
        {-0.1f, "-0.100000001490116"},
        {0.5f, "0.5"},
        {1.5f, "1.5"},
        {28.0f, "28"},
        {2.0f / 3.0f, "0.666666686534882"},
        {-1234.5678f, "-1234.56774902344"},
        {1e-7f, "1.0000000116861E-7"},
        {-1e-7f, "-1.0000000116861E-7"},
        {1e-5f, "9.99999974737875E-6"},
        {0.000015f, "0.0000149999996210681"},
        {16777216.0f, "16777216"},
        {123456789.0f, "123456792"},
        {1e15f, "999999986991104"},
        {1e20f, "1.00000002004088E20"},
        {3.4028235e38f, "3.40282346638529E38"},
        {-3.4028235e38f, "-3.40282346638529E38"},
        {1e-45f, "1.40129846432482E-45"},
        {1.17549435e-38f, "1.17549435082229E-38"},
        {std::numeric_limits<float>::quiet_NaN(), "NAN"},
        {std::numeric_limits<float>::infinity(), "INF"},
        {-std::numeric_limits<float>::infinity(), "-INF"},
    };
    // The text one write leaves in a fresh element.
    const auto written = [](const auto& AWrite) {
        // Each write gets a new element, because a child left from an earlier write would change
        // what the next one does.
        pugi::xml_document doc;
        pugi::xml_node control = doc.append_child("control");
        TWireComXmlReader r("Button");
        r.SetComXmlNode(control);
        AWrite(r);
        // Returns a copy, since the text belongs to the document, which ends with this function.
        // Button has no default for "someNumber", so even 0 is written.
        return std::string(control.child("someNumber").text().get());
    };
    for (const auto& c : floats)
        EXPECT_EQ(written([&](TWireComXmlReader& r) { r.WriteXmlFloat("someNumber", c.value); }), c.text);
    const struct {
        // -2147483649 is one below the smallest 32-bit number, and the last two rows are the
        // limits of 64 bits, so any narrowing on the way to the text would show.
        qint64 value;
        const char* text;
    } integers[] = {
        {0, "0"},
        {-1, "-1"},
        {7, "7"},
        {1000000, "1000000"},
        {-2147483649LL, "-2147483649"},
        {std::numeric_limits<qint64>::max(), "9223372036854775807"},
        {std::numeric_limits<qint64>::min(), "-9223372036854775808"},
    };
    for (const auto& c : integers)
        EXPECT_EQ(written([&](TWireComXmlReader& r) { r.WriteXmlInteger("someNumber", c.value); }), c.text);
    // Against a default: equal texts are left out, and a child already there is left as it is.
    pugi::xml_document doc;
    pugi::xml_node control = doc.append_child("control");
    TWireComXmlReader r("Button");
    r.SetComXmlNode(control);
    r.WriteXmlInteger("textSize", 14);
    r.WriteXmlFloat("opacity", 1.0f);
    EXPECT_FALSE(control.child("textSize") || control.child("opacity"));
    // Differs from the default of 14 in its sign only, which makes the child that the next steps
    // work on.
    r.WriteXmlInteger("textSize", -14);
    r.WriteXmlFloat("opacity", 0.25f);
    EXPECT_STREQ(control.child("textSize").text().get(), "-14");
    EXPECT_STREQ(control.child("opacity").text().get(), "0.25");
    // Writing the default again neither changes nor removes the child: -14 stays. The writers can
    // leave a default out but cannot bring an element back to it.
    r.WriteXmlInteger("textSize", 14);
    r.WriteXmlFloat("opacity", 1.0f);
    EXPECT_STREQ(control.child("textSize").text().get(), "-14");
    EXPECT_STREQ(control.child("opacity").text().get(), "0.25");
    // A value that differs from the default does replace the text of an existing child.
    r.WriteXmlInteger("textSize", 9);
    r.WriteXmlFloat("opacity", 0.5f);
    EXPECT_STREQ(control.child("textSize").text().get(), "9");
    EXPECT_STREQ(control.child("opacity").text().get(), "0.5");
    // The repeated writes reused the two children and did not add new ones beside them.
    EXPECT_EQ(std::distance(control.children().begin(), control.children().end()), 2);
}

TEST(ComXmlReader, MissingValuesReadAsTheirDefaultTexts)
{
    // Whatever form a default takes, leaving the value out reads exactly as writing the
    // default text out in full would.
    const TWireComDefaultDataMaps& maps = GetComDefaultDataMaps();
    pugi::xml_document doc;
    // Never gets any children, so every read through it comes from the defaults; its neighbour
    // holds the same values as written text.
    pugi::xml_node empty = doc.append_child("control");
    pugi::xml_node full = doc.append_child("control");
    for (const QString& type : maps.TypeIDs()) {
        SCOPED_TRACE(type.toStdString());
        const TWireComDefaultData* d = maps.GetComDefaultData(type);
        // The element is shared by all types, so the texts of the type before have to go first.
        full.remove_children();
        // Empty defaults get no child, so for those names both readers take the path for a missing
        // value.
        for (auto it = d->Values().cbegin(); it != d->Values().cend(); ++it)
            if (!it.value().isEmpty())
                full.append_child(it.key().toUtf8().constData()).text().set(it.value().toUtf8().constData());
        TWireComXmlReader fromDefaults(type), fromText(type);
        fromDefaults.SetComXmlNode(empty);
        fromText.SetComXmlNode(full);
        for (auto it = d->Values().cbegin(); it != d->Values().cend(); ++it) {
            SCOPED_TRACE(it.key().toStdString());
            // Ties both readers to the stored text itself; agreeing with each other would not be
            // enough if both were wrong in the same way.
            EXPECT_EQ(fromDefaults.ReadXmlString(it.key()), it.value());
            EXPECT_EQ(fromDefaults.ReadXmlString(it.key()), fromText.ReadXmlString(it.key()));
            EXPECT_EQ(fromDefaults.ReadXmlBoolean(it.key()), fromText.ReadXmlBoolean(it.key()));
            EXPECT_EQ(fromDefaults.ReadXmlInteger(it.key()), fromText.ReadXmlInteger(it.key()));
            EXPECT_EQ(fromDefaults.ReadXmlFloat(it.key()), fromText.ReadXmlFloat(it.key()));
            EXPECT_EQ(fromDefaults.ReadXmlColor(it.key()), fromText.ReadXmlColor(it.key()));
            EXPECT_TRUE(d->IsDefault(it.key(), it.value()));
            // The bytes form must hold the same text in UTF-8. The view on the right points into a
            // temporary array, which lives until the comparison is done.
            EXPECT_EQ(d->GetDefaultBytes(it.key()), std::string_view(it.value().toUtf8().constData()));
        }
        // A name the type has no default for reads as nothing.
        for (const QString& unknown : {QStringLiteral("noSuchValue"), QString(), QStringLiteral("Color")}) {
            if (d->Values().contains(unknown))
                continue;
            EXPECT_EQ(fromDefaults.ReadXmlString(unknown), QString());
            EXPECT_FALSE(fromDefaults.ReadXmlBoolean(unknown));
            EXPECT_EQ(fromDefaults.ReadXmlInteger(unknown), 0);
            EXPECT_EQ(fromDefaults.ReadXmlFloat(unknown), 0.0f);
            EXPECT_TRUE(d->GetDefaultBytes(unknown).empty());
            // Having no default counts as having an empty one. The text "0" is therefore not a
            // default, although reading the name as an integer gives 0, and the writers do store a
            // 0 under such a name.
            EXPECT_TRUE(d->IsDefault(unknown, QString()));
            EXPECT_FALSE(d->IsDefault(unknown, QStringLiteral("0")));
        }
    }
}

TEST(ComXmlReader, FindsAValueByItsExactName)
{
    // Children that only resemble the name, other kinds of node, names beyond ASCII and
    // repeated names: the first child of exactly that name holds the value.
    Doc d(R"(<control><!--caption--><colo>1</colo><colorX>2</colorX><Color>3</Color>)"
          R"(<größe>4</größe><color>5</color><color>6</color>text<a>7</a></control>)");
    TWireComXmlReader r("Button");
    // One reader is bound to several elements in turn; its type, and so its defaults, stay the
    // same throughout.
    r.SetComXmlNode(d.control);
    struct Case {
        QString name;
        qint64 value;
    };
    // "colo" and "col" are beginnings of other names, "colorX" goes on past one, and "größer" has
    // one letter more than an existing name beyond ASCII. With neither a child nor a default, the
    // result is 0. "color" occurs twice, and the first, 5, counts.
    const Case cases[] = {
        {QStringLiteral("color"), 5},
        {QStringLiteral("colo"), 1},
        {QStringLiteral("colorX"), 2},
        {QStringLiteral("Color"), 3},
        {QString::fromUtf8("größe"), 4},
        {QString::fromUtf8("größer"), 0},
        {QStringLiteral("a"), 7},
        {QStringLiteral("textSize"), 14}, // not there: Button's default
        {QStringLiteral("col"), 0},
    };
    // Read walking the element each time, then with its children listed once.
    for (const Case& c : cases)
        EXPECT_EQ(r.ReadXmlInteger(c.name), c.value) << c.name.toStdString();
    {
        // While this object lives, the reader looks names up in the list of children; the block
        // ends that use. Every result must be the same as without it.
        TWireComXmlReader::TChildList list(r);
        for (const Case& c : cases)
            EXPECT_EQ(r.ReadXmlInteger(c.name), c.value) << "listed " << c.name.toStdString();
        EXPECT_EQ(r.ReadXmlString(QString::fromUtf8("größe")), "4");
        // Binding another element drops the list: values come from the new one.
        Doc other(R"(<control><color>9</color></control>)");
        r.SetComXmlNode(other.control);
        EXPECT_EQ(r.ReadXmlInteger(QStringLiteral("color")), 9);
        // The first element has a child "colo" with 1, so a list kept from it would give 1 here
        // and not 0.
        EXPECT_EQ(r.ReadXmlInteger(QStringLiteral("colo")), 0);
    }
    // The element bound inside the block went away with its document, so the reader needs a new
    // one before the next read.
    r.SetComXmlNode(d.control);
    EXPECT_EQ(r.ReadXmlInteger(QStringLiteral("color")), 5);

    // An element with more children than a list holds is walked as before.
    std::string many = "<control>";
    // Child number i holds i * 10, so v23 must read 230; a lookup that is off by one would be seen
    // at once.
    for (int i = 0; i < 40; ++i)
        many += "<v" + std::to_string(i) + ">" + std::to_string(i * 10) + "</v" + std::to_string(i) + ">";
    many += "</control>";
    Doc big(many.c_str());
    r.SetComXmlNode(big.control);
    TWireComXmlReader::TChildList list(r);
    // The first and the last child and two neighbours in between, so that children in any part of
    // the long element are found.
    for (int i : {0, 23, 24, 39})
        EXPECT_EQ(r.ReadXmlInteger(QStringLiteral("v%1").arg(i)), i * 10) << i;
    // One past the last child, and without a default: the walk has to end with 0.
    EXPECT_EQ(r.ReadXmlInteger(QStringLiteral("v40")), 0);
}

TEST(ComDefaults, BaseValuesAreIndexedAsTheyAreFoundByName)
{
    const TWireComDefaultDataMaps& maps = GetComDefaultDataMaps();
    // A copy, since the name added below must not get into the shared list of types.
    QStringList types = maps.TypeIDs();
    types << QStringLiteral("NoSuchType"); // the fallback's table too
    // Counts the defaults that were really found. Without it the test would also pass if both ways
    // gave null for everything.
    int found = 0;
    for (const QString& type : types) {
        const TWireComDefaultData* d = maps.GetComDefaultData(type);
        // One pointer for each base property, in the order of TComBaseProp, and null where the
        // type has no default for it.
        const TWireComDefaultValue* const* indexed = ComBasePropTable().DefaultsOf(d);
        for (size_t p = 0; p < size_t(TComBaseProp::Count); ++p) {
            const TWireComDefaultValue* byName = d->Find(QString::fromLatin1(kComBasePropNames[p]));
            // Compares the pointers, so both ways must lead to the very same stored value and not
            // just to equal texts.
            EXPECT_EQ(indexed[p], byName) << type.toStdString() << ' ' << kComBasePropNames[p];
            found += byName != nullptr;
        }
    }
    EXPECT_GT(found, 0);
}

TEST(ComXmlReader, AValueEqualToItsDefaultIsLeftOutOnlyWhereTheDefaultTextIsWhatItWrites)
{
    // Defaults as files and older resources spell them: some in the form the writers make,
    // some not ("1.0", "007", "true", "1"). A value equal to a default of another spelling
    // is written, since its text differs; a value whose text is the default's is left out,
    // even where the number itself differs from the default's.
    const TWireComDefaultDataMaps maps(R"([{"ID": "Spelled",
        "fExact": "1", "fLong": "1.0", "fTenth": "0.1", "fFloatText": "0.300000011920929", "fZero": "0",
        "iExact": "7", "iPadded": "007", "iPlus": "+7",
        "bExact": "True", "bLower": "true", "bNumber": "1", "bFalse": "False"}])");
    const TWireComDefaultData* defaults = maps.GetComDefaultData(QStringLiteral("Spelled"));
    // Makes sure that the type itself was found, since the cases below mean nothing with other
    // defaults.
    ASSERT_EQ(defaults->ComTypeID(), QStringLiteral("Spelled"));
    // Each case does one write in an empty element. For "fLong" the value 1 is written as "1",
    // which is not the default's "1.0", so it is stored. For "fFloatText" 0.3 gives just the
    // default's text and is left out. "noDefault" stores "0" and "False", as neither is an empty
    // text.
    const struct {
        const char* name;
        std::function<void(TWireComXmlReader&, const QString&)> write;
        const char* text; // nullptr: left out
    } cases[] = {
        {"fExact", [](TWireComXmlReader& r, const QString& n) { r.WriteXmlFloat(n, 1.0f); }, nullptr},
        {"fLong", [](TWireComXmlReader& r, const QString& n) { r.WriteXmlFloat(n, 1.0f); }, "1"},
        {"fTenth", [](TWireComXmlReader& r, const QString& n) { r.WriteXmlFloat(n, 0.1f); }, "0.100000001490116"},
        {"fFloatText", [](TWireComXmlReader& r, const QString& n) { r.WriteXmlFloat(n, 0.3f); }, nullptr},
        {"fZero", [](TWireComXmlReader& r, const QString& n) { r.WriteXmlFloat(n, -0.0f); }, nullptr},
        {"fZero", [](TWireComXmlReader& r, const QString& n) { r.WriteXmlFloat(n, 1e-30f); }, "1.00000000317108E-30"},
        {"iExact", [](TWireComXmlReader& r, const QString& n) { r.WriteXmlInteger(n, 7); }, nullptr},
        {"iExact", [](TWireComXmlReader& r, const QString& n) { r.WriteXmlInteger(n, -7); }, "-7"},
        {"iPadded", [](TWireComXmlReader& r, const QString& n) { r.WriteXmlInteger(n, 7); }, "7"},
        {"iPlus", [](TWireComXmlReader& r, const QString& n) { r.WriteXmlInteger(n, 7); }, "7"},
        {"bExact", [](TWireComXmlReader& r, const QString& n) { r.WriteXmlBoolean(n, true); }, nullptr},
        {"bExact", [](TWireComXmlReader& r, const QString& n) { r.WriteXmlBoolean(n, false); }, "False"},
        {"bLower", [](TWireComXmlReader& r, const QString& n) { r.WriteXmlBoolean(n, true); }, "True"},
        {"bNumber", [](TWireComXmlReader& r, const QString& n) { r.WriteXmlBoolean(n, true); }, "True"},
        {"bFalse", [](TWireComXmlReader& r, const QString& n) { r.WriteXmlBoolean(n, false); }, nullptr},
        {"noDefault", [](TWireComXmlReader& r, const QString& n) { r.WriteXmlInteger(n, 0); }, "0"},
        {"noDefault", [](TWireComXmlReader& r, const QString& n) { r.WriteXmlBoolean(n, false); }, "False"},
    };
    for (const auto& c : cases) {
        pugi::xml_document doc;
        pugi::xml_node control = doc.append_child("control");
        // The defaults are handed in here; given the name alone, the reader would look to the
        // built-in ones, as in the other tests.
        TWireComXmlReader r(QStringLiteral("Spelled"), defaults);
        r.SetComXmlNode(control);
        c.write(r, QString::fromLatin1(c.name));
        const pugi::xml_node child = control.child(c.name);
        if (c.text)
            EXPECT_STREQ(child.text().get(), c.text) << c.name;
        else
            EXPECT_FALSE(child) << c.name << " written as " << child.text().get();
        // Counts all children, so a value stored under another name, or stored twice, fails as
        // well.
        EXPECT_EQ(std::distance(control.children().begin(), control.children().end()), c.text ? 1 : 0) << c.name;
    }
}

// Reading a list of names in one pass gives what reading each name on its own gives, for
// every type (each with its own defaults): values missing, empty, given, repeated, beside
// children whose names only resemble them, and among more children than the list holds.
TEST(PropTable, ReadsEveryListedValueAsTheReaderDoesByName)
{
    // The position of a name in this list is the index used for the row below. The names are close
    // to each other on purpose: "color", "colo" and "Color" must not be taken for one another.
    static const TWirePropTable table{"color", "colo", "Color", "caption", "isShow", "opacity", "textSize",
                                      "status", "a", "borderColor", "locked", "ShadowBlur", "textAlign", "v7"};
    // Puts opacity and caption behind sixty other children, so their values are found only if the
    // pass goes on to the end. "v7" lies among the sixty and must give 70.
    std::string many = "<control>";
    for (int i = 0; i < 60; ++i)
        many += "<v" + std::to_string(i) + ">" + std::to_string(i * 10) + "</v" + std::to_string(i) + ">";
    many += "<opacity>0.75</opacity><caption>late</caption></control>";
    // An element without children, one whose children are empty or hold only spaces, one with
    // similar and repeated names and number forms such as "0x10", and the long one.
    const std::string elements[] = {
        "<control/>",
        "<control><color></color><isShow/><opacity>  </opacity><caption></caption></control>",
        R"(<control><!--color--><colo>1</colo><colorX>2</colorX><Color>3</Color><größe>4</größe><color>5</color>)"
        R"(<color>6</color>text<a>7</a><caption>x+y</caption><locked>true</locked><status>wsDisabled</status>)"
        R"(<textSize>0x10</textSize><ShadowBlur>2.5e1</ShadowBlur><borderColor>#FF00FF00</borderColor></control>)",
        many,
    };
    const TWireComDefaultDataMaps& maps = GetComDefaultDataMaps();
    for (const std::string& xml : elements) {
        Doc d(xml.c_str());
        // The added name is unknown, so the defaults used when a type is not found are checked
        // too.
        for (const QString& type : maps.TypeIDs() + QStringList{QStringLiteral("NoSuchKind")}) {
            SCOPED_TRACE(type.toStdString() + " " + xml.substr(0, 40));
            TWireComXmlReader r(type);
            r.SetComXmlNode(d.control);
            // Takes the reader's current element and defaults when it is made; the reads below
            // then go by index and not by name.
            const TWirePropRow row(r, table);
            for (int i = 0; i < table.Size(); ++i) {
                const QString& name = table.Name(i);
                SCOPED_TRACE(name.toStdString());
                EXPECT_EQ(row.String(i), r.ReadXmlString(name));
                EXPECT_EQ(row.Boolean(i), r.ReadXmlBoolean(name));
                EXPECT_EQ(row.Integer(i), r.ReadXmlInteger(name));
                EXPECT_EQ(row.Float(i), r.ReadXmlFloat(name));
                // Must be the first child of that name, or a null node when there is none; two
                // null nodes compare as equal.
                EXPECT_EQ(row.Child(i), d.control.child(name.toUtf8().constData()));
                // Takes each name back to its own index, so no two names of the table may share
                // one.
                EXPECT_EQ(table.IndexOf(name.toUtf8().constData()), i);
            }
        }
    }
    // Near misses: an empty name, a beginning, a longer name, another letter case, the number
    // after "v7" and a trailing space. Only an exact match gives an index.
    for (const char* stranger : {"", "c", "colorX", "colour", "COLOR", "v8", "caption "})
        EXPECT_EQ(table.IndexOf(stranger), -1) << stranger;
    // Making a row without a bound element throws, just as the reader's own reads do.
    TWireComXmlReader unbound("Button");
    EXPECT_THROW(TWirePropRow(unbound, table), Exception);
}

// A table's defaults belong to the defaults they were found in: another type, or the same
// type in defaults loaded again, reads its own.
TEST(PropTable, EachTypeReadsItsOwnDefaults)
{
    // Static, so the same table outlives the defaults of each round. If it kept anything from an
    // earlier round, the values of the next would come out wrong.
    static const TWirePropTable table{"v", "w"};
    Doc d("<control/>");
    // The defaults are loaded anew in each round, with the round's number put in both places
    // marked %1: in round 2 "v" is 2 for ComBase and "w" is "a2" for A. Old values can thus be
    // told from new ones.
    for (int round = 0; round < 3; ++round) {
        const TWireComDefaultDataMaps maps(
            QStringLiteral(R"([{"ID": "ComBase", "v": %1}, {"ID": "A", "w": "a%1"}, {"ID": "B", "v": 70}])")
                .arg(round)
                .toUtf8());
        struct Case {
            const char* type;
            qint64 v;
            QString w;
        };
        // A comes twice with B in between, so the table has to switch to another type and back. A
        // inherits "v" from ComBase, B has its own 70, and neither ComBase nor B has a "w".
        const Case cases[] = {{"ComBase", round, QString()}, {"A", round, QStringLiteral("a%1").arg(round)},
                              {"B", 70, QString()}, {"A", round, QStringLiteral("a%1").arg(round)}};
        for (const Case& c : cases) {
            // Defaults of this round are passed along with the type name, since these types are
            // not taken from the built-in ones.
            TWireComXmlReader r(QString::fromLatin1(c.type), maps.GetComDefaultData(QString::fromLatin1(c.type)));
            r.SetComXmlNode(d.control);
            const TWirePropRow row(r, table);
            // Index 0 is "v" and index 1 is "w", as listed in the table. The element is empty, so
            // both values can only come from the defaults.
            EXPECT_EQ(row.Integer(0), c.v) << c.type << " round " << round;
            EXPECT_EQ(row.String(1), c.w) << c.type << " round " << round;
        }
    }
}
