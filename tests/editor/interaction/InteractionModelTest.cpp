/*
 * Tests how interaction entries are read from text, written to XML and edited in memory. An entry
 * holds an area and its data; the data holds events, which hold behaviours, which hold targets,
 * which hold commands with their parameters. Single values come first: the readings from a QString
 * and from an attribute's bytes are compared with each other, and coordinates also with a plain
 * reader kept here. Whole lists then go through ExportXml and ImportXml, and the last tests change
 * targets and commands through the pointers that a TInteractiveRecord or FindByName hands out.
 */
#include "editor/interaction/UWireInteractiveData.h"
#include "Tavren/Tavren.Error.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace {

QString XmlText(const pugi::xml_node& node)
{
    // Raw format adds no indentation or line breaks, so two exports compare equal exactly when
    // their nodes, attributes and order do.
    std::ostringstream out;
    node.print(out, "", pugi::format_raw);
    return QString::fromStdString(out.str());
}

// The returned node is only a handle into doc, so doc must outlive it. A text that fails to parse
// is reported here, but the test goes on with whatever root element there is, or a null node.
pugi::xml_node Parse(pugi::xml_document& doc, const char* text)
{
    EXPECT_TRUE(doc.load_string(text));
    return doc.document_element();
}

// An entry with one of everything: two events, nested targets and a parameter of each kind.
std::unique_ptr<TInteractiveEntry> RichEntry(const QString& selfID)
{
    auto entry = std::make_unique<TInteractiveEntry>();
    entry->FTitle = QStringLiteral("Open menu & more ü");
    // 0.1f has no exact decimal form, so this area also shows whether the written coordinates
    // carry enough digits to give the same float back.
    entry->FArea.SetCoords(0.1f, 2, 100.5f, 40);
    entry->FArea.Alt = QStringLiteral("alt text");
    entry->FData.FTitle = QStringLiteral("data title");
    TInteractiveRecord rec;
    // CreateNewTarget points rec at the event, behaviour and target it found or made. The lines up
    // to the next call edit that target through rec, so they must stay between the two calls.
    entry->CreateNewTarget(QStringLiteral("atClick"), QStringLiteral("TARGET-1"), rec, true);
    rec.Target->FCommandItems.InitMoveCmd();
    rec.Target->FCommandItems.InitSetColorCmd(0xFFFF0000u);
    rec.Target->FIsAutoRecovery = true;
    rec.Target->FIsLoop = true;
    rec.Behaviour->FTitle = QStringLiteral("first behaviour");
    rec.Behaviour->FIsWait = true;
    // Same event name as before, so this target joins the existing atClick event. Its ID is the
    // selfID later given to the export, which makes it the one target written with the self mark.
    entry->CreateNewTarget(QStringLiteral("atClick"), selfID, rec, false);
    // A blank, a plus and a percent sign are what URL encoding has to change; a single pass too
    // many or too few would alter this text.
    rec.Target->FCommandItems.InitSetTextCmd(QStringLiteral("a b+c%"));
    rec.Target->FCommandItems.Items.back()->FDescrition = QStringLiteral("say hi");
    rec.Target->FCommandItems.AssignParam(QStringLiteral("Set Text"), QStringLiteral("Ratio"), {}, 0.25);
    entry->CreateNewTarget(QStringLiteral("atDoubleClick"), QStringLiteral("TARGET-2"), rec, false);
    rec.Target->FCommandItems.InitVisibilityCmd();
    return entry;
}

// Coordinates read the general way only: separators to commas, four parts, each a finite
// decimal. Independent of the reader's shortcut for the plain form.
bool GeneralCoords(const QString& AText, float (&AOut)[4])
{
    // With brackets turned into commas and empty parts skipped, "((1,,2),3,4" still gives 1, 2, 3
    // and 4. "(1,2,3,4)x" gives a fifth part and is refused, as is " (1,2,3,4)", whose leading
    // blank is a part that is not empty.
    QString normal = AText;
    normal.replace(QLatin1Char('('), QLatin1Char(',')).replace(QLatin1Char(')'), QLatin1Char(','));
    const QStringList parts = normal.split(QLatin1Char(','), Qt::SkipEmptyParts);
    if (parts.size() != 4)
        return false;
    // Values are gathered here first, so a text refused at its last part leaves AOut untouched.
    // The comparison of the readers counts on that.
    float v[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        const double d = parts.at(i).trimmed().toDouble(&ok);
        if (!ok || !std::isfinite(d))
            return false;
        // Read as double and narrowed only now: 0.100000001490116 becomes exactly 0.1f.
        v[i] = float(d);
    }
    std::copy(v, v + 4, AOut);
    return true;
}

} // namespace

// Decoding is all or nothing. "%E4%B8" consists of two proper escapes, but they are only the first
// two bytes of a three-byte UTF-8 character, so the text stays as it is; in "a+b%" the broken
// percent sign keeps even the plus from turning into a blank.
TEST(InteractiveText, UrlEncodingRoundTripsAndRejectsMalformedInput)
{
    const QString texts[] = {QString(), QStringLiteral("plain"), QStringLiteral("a b"), QStringLiteral("1+1=2 & 50%"),
                             QStringLiteral("中文 ü / ? #")};
    for (const QString& t : texts) {
        const QString enc = TInteractiveText::UrlEncode(t);
        EXPECT_FALSE(enc.contains(QLatin1Char(' '))) << t.toStdString();
        EXPECT_EQ(TInteractiveText::UrlDecode(enc), t) << enc.toStdString();
    }
    // The round trip alone would also pass with %20 for the blank; this fixes the plus as the
    // written form.
    EXPECT_EQ(TInteractiveText::UrlEncode(QStringLiteral("a b")), QStringLiteral("a+b"));
    // An empty text comes back as it was given, a missing one (null) as missing.
    EXPECT_TRUE(TInteractiveText::UrlDecode(QString()).isNull());
    // QString compares null and empty as equal, so the round trip above cannot tell them apart;
    // isNull can.
    EXPECT_FALSE(TInteractiveText::UrlDecode(QStringLiteral("")).isNull());
    // Plus signs are blanks, alone or beside encoded bytes.
    const std::pair<QString, QString> plus[] = {
        {QStringLiteral("Item+3"), QStringLiteral("Item 3")},
        {QStringLiteral("++"), QStringLiteral("  ")},
        {QString::fromUtf8("ä+ö"), QString::fromUtf8("ä ö")},
        {QStringLiteral("a+%20b"), QStringLiteral("a  b")},
        {QStringLiteral("a+b%"), QStringLiteral("a+b%")}, // malformed: all of it unchanged
    };
    for (const auto& [in, out] : plus)
        EXPECT_EQ(TInteractiveText::UrlDecode(in), out) << in.toStdString();
    // Malformed encodings come back unchanged instead of losing text.
    for (const char* bad : {"50%", "%G1", "%E4%B8", "%+1"})
        EXPECT_EQ(TInteractiveText::UrlDecode(QString::fromLatin1(bad)), QString::fromLatin1(bad)) << bad;
}

// Names read one after another, repeated, alternating, in other cases, unknown, empty,
// not ASCII or longer than any kept: each reads as the general reading of its text does.
TEST(InteractiveText, EnumNamesReadInTurn)
{
    const std::string longName(40, 'x');
    // The order matters: repeats and returns to an earlier name would show a reader that answers
    // from the name before. The long name stands between two equal good ones, so it must neither
    // be taken for its neighbour nor spoil the next reading.
    const std::vector<std::string> texts{"AtClick", "AtClick", "AtDoubleClick", "atrightclick", "AtClick", "",
                                         "AtDoubleClick", "Nothing", "AtDoubleClick", "ÄtClick", "ÄtClick",
                                         longName, "AtRightClick", longName, "AtRightClick"};
    for (const std::string& t : texts) {
        SCOPED_TRACE(t);
        EXPECT_EQ(InteractiveEnumFromText<TPageLinkEventType>(t.c_str()),
                  InteractiveEnumFromName<TPageLinkEventType>(QString::fromStdString(t)));
        // Another enumeration in between keeps its own last name.
        EXPECT_EQ(InteractiveEnumFromText<TInteractiveExecuteMode>("emParallel"), TInteractiveExecuteMode::emParallel);
    }
    // The loop only shows that both readings agree. These lines fix what they agree on: case is
    // ignored, and an unknown name reads as AtClick.
    EXPECT_EQ(InteractiveEnumFromText<TPageLinkEventType>("AtDoubleClick"), TPageLinkEventType::AtDoubleClick);
    EXPECT_EQ(InteractiveEnumFromText<TPageLinkEventType>("atdoubleclick"), TPageLinkEventType::AtDoubleClick);
    EXPECT_EQ(InteractiveEnumFromText<TPageLinkEventType>("Nothing"), TPageLinkEventType::AtClick);
}

TEST(InteractiveText, CoordsAndValueKinds)
{
    float l, t, r, b;
    // The outputs are left, top, right and bottom, in the order of the text.
    EXPECT_TRUE(TInteractiveText::ParseCoords(QStringLiteral("(1,2.5,3,4)"), l, t, r, b));
    EXPECT_EQ(r, 3.0f);
    EXPECT_EQ(t, 2.5f);
    for (const char* bad : {"(1,2)", "", "(a,b,c,d)", "(1,2,3,4,5)", "(1,2,3,4)x", "(1,2,3,inf)", "(1;2;3;4)",
                            "(1,2,3,-)", "(1,2,3,.)", "(1,2,3,1e999)", "(1,2,3, )", " (1,2,3,4)"})
        EXPECT_FALSE(TInteractiveText::ParseCoords(QString::fromLatin1(bad), l, t, r, b)) << bad;
    // The plain form and the looser ones that files may hold read alike.
    struct CoordsCase {
        const char* text;
        float l, t, r, b;
    };
    const CoordsCase coords[] = {
        {"(0,0,100,28)", 0, 0, 100, 28},
        {"(-1.5,0.25,-0,4)", -1.5f, 0.25f, 0, 4},
        {"((1,,2),3,4", 1, 2, 3, 4},
        {"( 1 , 2 , 3 , 4 )", 1, 2, 3, 4},
        {"(1,2,3,4.)", 1, 2, 3, 4},
        {"(1e2,2,3,4)", 100, 2, 3, 4},
        {"(007,2,3,0.1)", 7, 2, 3, 0.1f},
        {"(0.100000001490116,0,12,-3)", 0.1f, 0, 12, -3},
    };
    for (const CoordsCase& c : coords) {
        SCOPED_TRACE(c.text);
        // Must stop the test on failure: a refused text leaves the four floats alone, so the
        // checks below would compare numbers of the case before.
        ASSERT_TRUE(TInteractiveText::ParseCoords(QString::fromLatin1(c.text), l, t, r, b));
        EXPECT_EQ(l, c.l);
        EXPECT_EQ(t, c.t);
        EXPECT_EQ(r, c.r);
        EXPECT_EQ(b, c.b);
    }
    // Fifteen significant digits of the float's value as a double. Shorter text such as 0.1 would
    // read back the same here, but files hold this form, so the exact text is part of the check.
    EXPECT_EQ(TInteractiveText::CoordsText(0.1f, 0, 12, -3), QStringLiteral("(0.100000001490116,0,12,-3)"));

    struct Case { QVariant value; int varType; QString text; };
    // Several C++ types share one code: quint8 and int both give 3. An unsigned 32-bit value takes
    // 20 like the 64-bit one, since 4294901760 is beyond the largest int, 2147483647.
    const Case cases[] = {
        {true, 11, "True"},
        {QVariant::fromValue<quint8>(200), 3, "200"},
        {int(-5), 3, "-5"},
        {QVariant::fromValue<quint32>(0xFFFF0000u), 20, "4294901760"},
        {QVariant::fromValue<qint64>(-7), 20, "-7"},
        {2.5, 4, "2.5"},
        {QStringLiteral("x y"), 256, "x y"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TInteractiveText::VarTypeOf(c.value), c.varType) << c.text.toStdString();
        EXPECT_EQ(TInteractiveText::VariantText(c.value), c.text);
        bool ok = false;
        const QVariant back = TInteractiveText::VariantFromText(c.text, c.varType, &ok);
        EXPECT_TRUE(ok);
        // Only the text is compared, because the type need not survive: a quint32 written under 20
        // comes back as a 64-bit integer.
        EXPECT_EQ(TInteractiveText::VariantText(back), c.text);
    }
    // Starts as true, so the failed reading of "abc" has to clear it.
    bool ok = true;
    TInteractiveText::VariantFromText(QStringLiteral("abc"), 3, &ok);
    EXPECT_FALSE(ok);
    TInteractiveText::VariantFromText(QStringLiteral("maybe"), 11, &ok);
    EXPECT_FALSE(ok);
}

// The attribute readings take the usual forms from the bytes and leave the rest to the
// readings of the attribute's string: both must give the same for every text, including
// entity-escaped, missing, empty and look-alike values (signs, blanks, wide digits).
TEST(InteractiveText, AttributeReadingsMatchTheStringReadings)
{
    // The long numbers sit on both sides of the limits: 2147483648 is too large for int but fits
    // unsigned, and 4294967296 fits neither. In the coordinates, 16777217 is the first whole
    // number a float cannot hold and becomes 16777216, so a reader that gathers digits itself must
    // round as the general one does.
    const char* const values[] = {
        "", "0", "12", "-12", "+12", " 12", "12 ", "007", "-0", "-", "--1", "1-", "123456789", "-123456789",
        "1234567890", "2147483647", "2147483648", "-2147483648", "-2147483649", "4294967295", "4294967296",
        "1.5", "1e3", "0x10", "abc", "&#49;&#50;", "&#x2D;5", "\xEF\xBC\x91\xEF\xBC\x92", "\xD9\xA3",
        "True", "False", "true", "FALSE", " True", "True ", "Tru", "Truee", "1", "2.5", "yes",
        "\xEF\xBC\xB4rue", "&#84;rue", "(0,0,100,28)", "(-1.5,0.25,-0,4)", "( 1 , 2 , 3 , 4 )", "(1,2,3)",
        "(1,2,3,4)x", "(1,2,3,4,5)", "(1e2,2,3,4)", "(1,2,3,4.)", "(0.100000001490116,0,12,-3)",
        "(1,2,3,\xEF\xBC\x94)", "&#40;1,2,3,4&#41;", "(1,2,3,1e999)", "(1,2.5,3,4)", "(-0,0.0,-0.5,12345678)",
        "(1234567,16777217,-9999999,0.25)", "(10.,2,3,4)",
    };
    // A missing attribute reads as an empty one.
    std::vector<std::string> elements{"<a/>"};
    // The values go into the markup unescaped, so that the parser resolves entities such as &#49;.
    // A new value must therefore not hold a double quote, a bare ampersand or a less-than sign.
    for (const char* v : values)
        elements.push_back(std::string("<a v=\"") + v + "\"/>");
    for (const std::string& text : elements) {
        SCOPED_TRACE(text);
        pugi::xml_document doc;
        const pugi::xml_node node = Parse(doc, text.c_str());
        const QString str = TInteractiveText::Attr(node, "v");

        bool okBytes = false, okString = false;
        // The flags are compared in a statement of their own, once both calls have surely set
        // them.
        EXPECT_EQ(TInteractiveText::AttrInt(node, "v", &okBytes), str.toInt(&okString));
        EXPECT_EQ(okBytes, okString);
        // Without a flag a failure shows only as toInt's 0, which the short form must return too.
        EXPECT_EQ(TInteractiveText::AttrInt(node, "v"), str.toInt());
        EXPECT_EQ(TInteractiveText::AttrUInt(node, "v", &okBytes), str.toUInt(&okString));
        EXPECT_EQ(okBytes, okString);
        EXPECT_EQ(TInteractiveText::AttrBool(node, "v"), TInteractiveText::ParseBool(str));

        // All start at the same odd value, so a refused text must leave every output as it was: a
        // reader that stored 1, 2, 3 and 4 before noticing the fifth part of "(1,2,3,4,5)" would
        // fail here.
        float bytes[4] = {-9, -9, -9, -9}, string[4] = {-9, -9, -9, -9}, general[4] = {-9, -9, -9, -9};
        const bool read = TInteractiveText::AttrCoords(node, "v", bytes[0], bytes[1], bytes[2], bytes[3]);
        EXPECT_EQ(read, TInteractiveText::ParseCoords(str, string[0], string[1], string[2], string[3]));
        EXPECT_EQ(read, GeneralCoords(str, general));
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(bytes[i], string[i]) << i;
            EXPECT_EQ(bytes[i], general[i]) << i;
            // -0 equals 0 in the comparisons above; only the sign bit shows that "-0" was read
            // with its sign.
            EXPECT_EQ(std::signbit(bytes[i]), std::signbit(general[i])) << i;
        }

        // The codes from the value kinds test, and 0, which none of those kinds has: both readings
        // must treat it alike as well.
        for (const int varType : {3, 4, 11, 20, 256, 0}) {
            // Each starts opposite to the other: both readings must set it.
            okBytes = true;
            okString = false;
            const QVariant fromBytes = TInteractiveText::AttrVariant(node, "v", varType, &okBytes);
            const QVariant fromString = TInteractiveText::VariantFromText(str, varType, &okString);
            EXPECT_EQ(okBytes, okString) << varType;
            // QVariant compares numbers of different types by value, so the comparison below could
            // pass for an int against a double.
            EXPECT_EQ(fromBytes.metaType(), fromString.metaType()) << varType;
            EXPECT_EQ(fromBytes, fromString) << varType;
        }
    }
}

// Export, import and export again must give the same text. A value missing from both exports would
// go unnoticed that way, so the imported entry is also checked field by field.
TEST(InteractiveEntries, XmlRoundTripKeepsEveryValue)
{
    const QString selfID = QStringLiteral("SELF-ID");
    TInteractiveEntries entries;
    entries.Add(RichEntry(selfID));
    entries.Add(std::make_unique<TInteractiveEntry>()); // written too, though not valid
    pugi::xml_document doc;
    pugi::xml_node node = doc.append_child("interactiveData");
    entries.ExportXml(node, selfID);
    const QString first = XmlText(node);

    TInteractiveEntries back;
    back.ImportXml(node, selfID);
    ASSERT_EQ(back.Count(), 2);
    // A second document, so that the new export is not appended to the nodes of the first.
    pugi::xml_document doc2;
    pugi::xml_node node2 = doc2.append_child("interactiveData");
    back.ExportXml(node2, selfID);
    EXPECT_EQ(XmlText(node2), first);

    const TInteractiveEntry* e = back.Item(0);
    EXPECT_EQ(e->FTitle, QStringLiteral("Open menu & more ü"));
    EXPECT_EQ(e->FArea.ID(), entries.Item(0)->FArea.ID());
    EXPECT_EQ(e->FArea.Left, 0.1f);
    // Three targets were created, but two of them share atClick.
    EXPECT_EQ(e->FData.FEventItems.Items.size(), 2u);
    const TInteractiveTarget* t = e->FindTarget(QStringLiteral("atClick"), QStringLiteral("TARGET-1"));
    ASSERT_TRUE(t);
    EXPECT_TRUE(t->FIsAutoRecovery);
    EXPECT_TRUE(t->FIsLoop);
    // A colour stored as unsigned 32 bits comes back as a 64-bit integer of the same value.
    const QVariant colour = t->FCommandItems.GetCmdParamValue(QStringLiteral("Set Color"), QStringLiteral("ToValue"));
    EXPECT_EQ(colour.metaType().id(), QMetaType::LongLong);
    EXPECT_EQ(colour.toLongLong(), 0xFFFF0000LL);
    const TInteractiveTarget* self = e->FindTarget(QStringLiteral("atClick"), selfID);
    ASSERT_TRUE(self);
    EXPECT_EQ(self->FCommandItems.GetCmdParamValue(QStringLiteral("Set Text"), QStringLiteral("ToValue")).toString(),
              QStringLiteral("a b+c%"));
    EXPECT_DOUBLE_EQ(self->FCommandItems.GetCmdParamValue(QStringLiteral("Set Text"), QStringLiteral("Ratio")).toDouble(), 0.25);
    EXPECT_TRUE(first.contains(QStringLiteral("IsNeedReplaceAsSelfID=\"True\"")));
    // One of three targets carries the mark: the others are written without the attribute, not
    // with a False.
    EXPECT_EQ(first.count(QStringLiteral("IsNeedReplaceAsSelfID")), 1);
    // RichEntry leaves the mode alone, so emParallel is what a new behaviour starts with. A
    // missing execMode reads as emSequence, so the export has to write it for the value to
    // survive.
    EXPECT_EQ(e->FData.FEventItems.Items.front()->FBehaviourItems.front()->FExecMode, TInteractiveExecuteMode::emParallel);
}

// Import drops as little as it can: an unreadable flag, shape or area falls back to a default and
// the entry stays, while a parameter value that does not fit its varType costs the whole entry.
TEST(InteractiveEntries, ImportToleratesBadInput)
{
    pugi::xml_document doc;
    pugi::xml_node node = Parse(doc, R"XML(<interactiveData>
      <entry title="ok"><area shape="9" coords="(0,0,10,10)" ID="{A}"/>
        <events><event><behaviour><target targetID="T" isChecked="yes?"><command name="Move">
          <param name="p" value="1" varType="3"/></command></target></behaviour></event>
          <event eventType="atLoad"/>
          <whatever eventType="atFire" isChecked="1"><behaviour execMode="EMSEQUENCE"/></whatever>
          <event eventType="atFlags" isChecked=" True "><behaviour isChecked="true" isWait="False" isLoop="TRUE"
            execMode="emparallel"><target targetID="U" isChecked="0" isAutoRecovery="2" isLoop="False"
            execMode="emParällel"/></behaviour></event>
        </events></entry>
      <entry title="two%20numbers"><area coords="(1,2)"/><events><event><behaviour/></event></events></entry>
      <entry title="bad value"><area coords="(0,0,5,5)"/><events><event><behaviour><target targetID="T">
          <command name="Move"><param name="p" value="abc" varType="3"/></command></target></behaviour></event></events></entry>
      <entry/>
      <junk><nested><deeper/></nested></junk>
    </interactiveData>)XML");
    TInteractiveEntries entries;
    // Put in beforehand to show that importing replaces the list; if it were kept, the count would
    // be 5.
    entries.Add(std::make_unique<TInteractiveEntry>());
    entries.ImportXml(node, QString());
    // The bad-value entry is skipped; the list was emptied first; any element name is an entry.
    ASSERT_EQ(entries.Count(), 4);
    const TInteractiveEntry* ok = entries.Item(0);
    // Shape 9 is no known shape and falls back to the rectangle.
    EXPECT_EQ(ok->FArea.Shape, TWireLinkAreaShape::StRectangle);
    EXPECT_EQ(ok->FArea.ID(), QStringLiteral("{A}"));
    ASSERT_EQ(ok->FData.FEventItems.Items.size(), 3u); // the event without behaviours is dropped
    // Flags read as words in any case or as numbers; stored names without regard to case.
    const TInteractiveEvent* flags = ok->FData.GetEvent(QStringLiteral("atFlags"));
    ASSERT_TRUE(flags);
    // Stored as " True ": blanks around the word do not matter.
    EXPECT_TRUE(flags->FIsChecked);
    const TInteractiveBehaviour* fb = flags->FBehaviourItems.front().get();
    EXPECT_TRUE(fb->FIsChecked);
    EXPECT_FALSE(fb->FIsWait);
    EXPECT_TRUE(fb->FIsLoop);
    EXPECT_EQ(fb->FExecMode, TInteractiveExecuteMode::emParallel);
    const TInteractiveTarget* ft = fb->FTargetItems.front().get();
    EXPECT_FALSE(ft->FIsChecked);
    // Stored as 2: a number other than 0 counts as set.
    EXPECT_TRUE(ft->FIsAutoRecovery);
    EXPECT_FALSE(ft->FIsLoop);
    // One wrong letter in "emParällel" makes the name unknown, which gives emSequence and not the
    // nearest match.
    EXPECT_EQ(ft->FExecMode, TInteractiveExecuteMode::emSequence);
    // The first event has no eventType and is found as atClick.
    const TInteractiveEvent* click = ok->FData.GetEvent(QStringLiteral("atClick"));
    ASSERT_TRUE(click);
    const TInteractiveBehaviour* b = click->FBehaviourItems.front().get();
    EXPECT_EQ(b->FExecMode, TInteractiveExecuteMode::emSequence); // missing execMode
    // "yes?" is neither a known word nor a number, so it reads as not set.
    EXPECT_FALSE(b->FTargetItems.front()->FIsChecked);
    const TInteractiveEvent* fire = ok->FData.GetEvent(QStringLiteral("atFire"));
    ASSERT_TRUE(fire);
    EXPECT_TRUE(fire->FIsChecked);
    EXPECT_EQ(fire->FBehaviourItems.size(), 1u); // a behaviour without targets stays
    EXPECT_TRUE(ok->IsValidEntry());

    const TInteractiveEntry* twoNumbers = entries.Item(1);
    EXPECT_EQ(twoNumbers->FTitle, QStringLiteral("two numbers"));
    // Two numbers are refused as a whole; the 1 and 2 do not end up in Left and Top.
    EXPECT_TRUE(twoNumbers->FArea.IsZero());
    EXPECT_FALSE(twoNumbers->IsValidEntry());
    // The left and top edges belong to the area. The entries whose area is zero also lie at this
    // point, but do not take the hit.
    EXPECT_EQ(entries.GetEntryByMousePoint(QPointF(0, 0)), ok);
    EXPECT_EQ(entries.GetEntryByMousePoint(QPointF(10, 5)), nullptr); // right edge is outside
}

TEST(InteractiveEntry, TargetEditsAndCopies)
{
    TInteractiveEntry entry;
    TInteractiveRecord rec;
    EXPECT_THROW(entry.CreateNewTarget(QStringLiteral("atClick"), QString(), rec, true), Exception);
    // The empty ID is refused before anything is added, so no event without a target is left
    // behind.
    EXPECT_TRUE(entry.FData.FEventItems.Items.empty());

    entry.CreateNewTarget(QStringLiteral("atClick"), QStringLiteral("A"), rec, true);
    // Borrowed from the entry, which holds its targets by pointer, so adding B does not move it.
    // It must not be used once A is removed below.
    TInteractiveTarget* a = rec.Target;
    EXPECT_TRUE(rec.Event->FIsChecked);
    EXPECT_EQ(a->FMaster, rec.Behaviour);
    entry.CreateNewTarget(QStringLiteral("atClick"), QStringLiteral("A"), rec, false);
    EXPECT_EQ(rec.Target, a); // found, not added twice
    entry.CreateNewTarget(QStringLiteral("atClick"), QStringLiteral("B"), rec, false);
    a->FCommandItems.InitRotateCmd();
    EXPECT_TRUE(entry.ExistTargetCmdName(QStringLiteral("atClick"), QStringLiteral("Rotate")));
    EXPECT_TRUE(entry.RemoveInteractiveCmd(QStringLiteral("atClick"), QStringLiteral("A"), QStringLiteral("Rotate")));
    // The first call has already taken the command away, and the return value says so.
    EXPECT_FALSE(entry.RemoveInteractiveCmd(QStringLiteral("atClick"), QStringLiteral("A"), QStringLiteral("Rotate")));

    // Deep copy: no shared nodes, loop flag left behind.
    a->FIsLoop = true;
    a->FCommandItems.InitScaleCmd();
    TInteractiveTarget copy;
    a->AssignTo(&copy);
    EXPECT_FALSE(copy.FIsLoop);
    // Only Scale is copied, as Rotate was removed above.
    EXPECT_EQ(copy.FCommandItems.Count(), 1);
    EXPECT_NE(copy.FCommandItems.Items.front().get(), a->FCommandItems.Items.front().get());
    EXPECT_THROW(a->AssignTo(nullptr), Exception);
    TInteractiveData dataCopy;
    entry.FData.AssignTo(&dataCopy);
    // A and B were created for the same event and so share its first behaviour.
    EXPECT_EQ(dataCopy.FEventItems.Items.front()->FBehaviourItems.front()->FTargetItems.size(), 2u);

    entry.RemoveTargetByID(QStringLiteral("A"));
    EXPECT_FALSE(entry.FindTarget(QStringLiteral("atClick"), QStringLiteral("A")));
    entry.RemoveTargetByID(QStringLiteral("B"));
    EXPECT_TRUE(entry.FData.FEventItems.Items.empty()); // events left without behaviours go
}

TEST(InteractiveCommand, ValuesAndChangeEvents)
{
    TInteractiveCommandList list;
    list.InitMoveCmd();
    TInteractiveCommand* move = list.FindByName(QStringLiteral("Move"));
    ASSERT_TRUE(move);
    // The position counts here, not just the presence: the common animation parameters come ahead
    // of the command's own.
    EXPECT_EQ(move->FParams.Items.front()->ParamName, QStringLiteral("AniInterpolation"));
    EXPECT_EQ(move->GetValue(QStringLiteral("ByX")).toInt(), 200);
    EXPECT_EQ(TInteractiveText::VarTypeOf(move->GetValue(QStringLiteral("ByX"))), 3);

    TInteractiveCommand bare(QStringLiteral("Terminate"));
    // A new command answers Delay with 0, while an unknown name gives an invalid QVariant, so a
    // caller can tell the two apart.
    EXPECT_EQ(bare.GetValue(QStringLiteral("Delay")), QVariant(0));
    EXPECT_FALSE(bare.GetValue(QStringLiteral("Other")).isValid());

    int before = 0;
    QStringList changes;
    move->FOnValueChangeBefore = [&](TInteractiveCommand*) { ++before; };
    // The handler gets the new value before the old one; the text notes them as old>new.
    move->FOnValueChange = [&](const QString& n, const QVariant& nv, const QVariant& ov) {
        changes << n + QLatin1Char(':') + QString::number(ov.toInt()) + QLatin1Char('>') + QString::number(nv.toInt());
    };
    move->SetValue(QStringLiteral("ByX"), QVariant::fromValue<quint8>(200)); // equal: silent
    move->SetValue(QStringLiteral("Missing"), 5);                            // never created
    move->SetValue(QStringLiteral("ByX"), 50);
    // Three calls, one change: an equal value and an unknown name must not reach the earlier
    // handler either. Checked here because both handlers stay attached during the calls below.
    EXPECT_EQ(before, 1);
    EXPECT_EQ(changes, QStringList{QStringLiteral("ByX:200>50")});
    EXPECT_FALSE(move->FParams.HasParam(QStringLiteral("Missing")));

    // Calling the initialiser again resets the common parameters, keeps one command.
    move->SetValue(QStringLiteral("AniDuration"), 900);
    list.InitMoveCmd();
    EXPECT_EQ(list.Count(), 1);
    // move is still used after the second InitMoveCmd, which holds only because the command is
    // kept and reset from 900 to 200, not replaced.
    EXPECT_EQ(move->GetValue(QStringLiteral("AniDuration")).toInt(), 200);
}

// The stored value is the int 200, so the text "200" and the double 200.0 are the same number and
// stay silent, while "201" is a change. An unknown parameter raises no event whatever its value.
TEST(InteractiveCommand, SetValueComparesStoredNumbersByValue)
{
    TInteractiveCommandList list;
    list.InitMoveCmd();
    TInteractiveCommand* move = list.FindByName(QStringLiteral("Move"));
    ASSERT_TRUE(move);
    int changes = 0;
    move->FOnValueChange = [&](const QString&, const QVariant&, const QVariant&) { ++changes; };
    // Frames write numbers as text: the same number is no change.
    move->SetValue(QStringLiteral("ByX"), QStringLiteral("200"));
    move->SetValue(QStringLiteral("ByX"), 200.0);
    EXPECT_EQ(changes, 0);
    move->SetValue(QStringLiteral("ByX"), QStringLiteral("201"));
    EXPECT_EQ(changes, 1);
    move->SetValue(QStringLiteral("NoSuchParam"), 1);
    EXPECT_EQ(changes, 1);
}
