/*
 * Exercises the helper routines declared in USysUtils.h from outside, comparing return values,
 * serialized text and exception types. Tables of input and expected result drive many of the
 * tests, and SCOPED_TRACE names the row that failed. The XML tests share one path: a tree is built
 * or parsed, changed through the writers or copy routines, and read back through the typed readers
 * or as text. Tests that need files create them in a temporary folder of their own. The C locale
 * and the application cursor are state of the whole process, so the tests that touch them confine
 * the change to a scope or undo it.
 */
#include <gtest/gtest.h>
#include "support/QtPrinters.h"

#include "Tavren/Tavren.Error.h"
#include "Tavren/USysUtils.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QGuiApplication>
#include <QLocale>
#include <QSet>
#include <QWidget>
#include <clocale>
#include <cmath>
#include <optional>

// Readable failure output for texts.

namespace {

// Runs a block with the C locale set to one that writes a decimal comma.
using testsupport::CommaLocale;

// One input text and what each typed reader must make of it. An empty optional means the reader
// must return the default its caller passed, so a row need not know which default the test uses.
struct TypedCase {
    const char* text; // nullptr: no attribute / child at all
    // Narrower than asInt64: decimal 4294967295 fits only the wider type and must fall back here,
    // not wrap to -1.
    std::optional<int> asInt;
    std::optional<qint64> asInt64;
    // A number counts as true when it is not zero, so 1.5 is true, while the hexadecimal forms are
    // refused.
    std::optional<bool> asBool;
    std::optional<double> asFloat;
};

// Hexadecimal text is taken as a bit pattern and decimal text as a value. 0xFF41C7D6 gives
// 4282501078 as a 64-bit number and the same 32 bits, -12466218, as an int. Nothing is converted
// in part: 1.5 is not cut to 1 for the integer readers, and 12abc does not yield 12.
const TypedCase kTypedCases[] = {
    {"0x1F", 31, 31, std::nullopt, std::nullopt},
    {"$1F", 31, 31, std::nullopt, std::nullopt},
    {"-5", -5, -5, true, -5.0},
    {"0xFF41C7D6", static_cast<int>(0xFF41C7D6u), 0xFF41C7D6LL, std::nullopt, std::nullopt},
    {"4294967295", std::nullopt, 4294967295LL, true, 4294967295.0},
    {"0", 0, 0, false, 0.0},
    {"2", 2, 2, true, 2.0},
    {"1.5", std::nullopt, std::nullopt, true, 1.5},
    {"1,5", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
    {"TRUE", std::nullopt, std::nullopt, true, std::nullopt},
    {"false", std::nullopt, std::nullopt, false, std::nullopt},
    {"abc", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
    {"12abc", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
    {"0x", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
    {"", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
    {nullptr, std::nullopt, std::nullopt, std::nullopt, std::nullopt},
};

} // namespace

TEST(USysUtilsXml, TypedReadersConvertOrFallBackForAttributesAndChildren)
{
    // Under a decimal comma, a conversion that follows the C locale would accept "1,5" and stop at
    // the point in "1.5". The table expects the opposite, so the object has to live as long as the
    // reads below.
    CommaLocale comma;
    for (const TypedCase& c : kTypedCases) {
        SCOPED_TRACE(c.text ? c.text : "<missing>");
        pugi::xml_document doc;
        pugi::xml_node node = doc.append_child("n");
        // The null row leaves the element bare, while the empty row creates an attribute and a
        // child without text. The text readers must tell these two apart.
        if (c.text) {
            node.append_attribute("v").set_value(c.text);
            node.append_child("v").text().set(c.text);
        }
        // No row converts to 77, nor to the 7.25 used further down, so a returned default cannot
        // be mistaken for a converted value.
        EXPECT_EQ(ReadXmlAttrInt(node, "v", 77), c.asInt.value_or(77));
        EXPECT_EQ(ReadXmlChildInt(node, "v", 77), c.asInt.value_or(77));
        EXPECT_EQ(ReadXmlAttrInt64(node, "v", 77), c.asInt64.value_or(77));
        EXPECT_EQ(ReadXmlChildInt64(node, "v", 77), c.asInt64.value_or(77));
        // A single default would coincide with one of the two possible results. Trying both shows
        // whether the text or the default decided.
        for (bool def : {false, true}) {
            EXPECT_EQ(ReadXmlAttrBool(node, "v", def), c.asBool.value_or(def));
            EXPECT_EQ(ReadXmlChildBool(node, "v", def), c.asBool.value_or(def));
        }
        EXPECT_DOUBLE_EQ(ReadXmlAttrFloat(node, "v", 7.25), c.asFloat.value_or(7.25));
        EXPECT_DOUBLE_EQ(ReadXmlChildFloat(node, "v", 7.25), c.asFloat.value_or(7.25));
        // For the text readers an empty value is a value: it comes back as empty text, and the
        // default appears only when the attribute or child is absent.
        const QString expectedText = c.text ? QString::fromUtf8(c.text) : QStringLiteral("dflt");
        EXPECT_EQ(ReadXmlAttrStr(node, "v", QStringLiteral("dflt")), expectedText);
        EXPECT_EQ(ReadXmlChildText(node, QStringLiteral("v"), QStringLiteral("dflt")), expectedText);
    }
}

// Builds one element with the writers and compares its complete text, so order, escaping and
// number forms are checked at once. The text is then parsed again to show that writers and readers
// agree.
TEST(USysUtilsXml, WritersUseFileFormsWhateverTheLocale)
{
    CommaLocale comma;
    pugi::xml_document doc;
    pugi::xml_node n = doc.append_child("n");
    WriteXmlAttrBool(n, "b", true);
    WriteXmlAttrInt(n, "i", -42);
    // Nine billion is beyond 32 bits, so a detour through int would change it.
    WriteXmlAttrInt64(n, "l", 9000000000LL);
    WriteXmlAttrFloat(n, "f", 1.5);
    WriteXmlAttrStr(n, QStringLiteral("s"), QStringLiteral("ä<&\""));
    WriteXmlChildBool(n, "cb", false);
    // 0.1 has no exact binary form. The expected text is the short 0.1, not a long expansion of
    // the nearest double.
    WriteXmlChildFloat(n, "cf", 0.1);
    WriteXmlChildText(n, "ct", QStringLiteral("x"));
    // Writing again replaces in place: no second attribute or child appears.
    WriteXmlAttrInt(n, "i", 7);
    WriteXmlChildText(n, "ct", QStringLiteral("y"));

    // The second write of i keeps its place after b and only changes the value from -42 to 7. The
    // text carries no XML declaration and no indentation, and booleans are written with a capital
    // letter.
    EXPECT_EQ(XmlNodeToText(doc),
              QStringLiteral("<n b=\"True\" i=\"7\" l=\"9000000000\" f=\"1.5\" s=\"ä&lt;&amp;&quot;\">"
                             "<cb>False</cb><cf>0.1</cf><ct>y</ct></n>"));

    // Everything written reads back through the typed readers.
    pugi::xml_document back;
    // Parsing goes into a second document, so the values below come from the text and not from the
    // tree just built.
    LoadXmlFromText(back, XmlNodeToText(doc));
    const pugi::xml_node r = back.child("n");
    // The defaults given here differ from what was written, so a reader that fell back would fail
    // the check.
    EXPECT_TRUE(ReadXmlAttrBool(r, "b", false));
    EXPECT_EQ(ReadXmlAttrInt64(r, "l", 0), 9000000000LL);
    EXPECT_DOUBLE_EQ(ReadXmlChildFloat(r, "cf", 0), 0.1);
    EXPECT_EQ(ReadXmlAttrStr(r, "s"), QStringLiteral("ä<&\""));
}

// Takes one source element through lookup, copying into another document and clearing.
TEST(USysUtilsXml, StructureRoutines)
{
    pugi::xml_document src;
    LoadXmlFromText(src, QStringLiteral(
        "<s a=\"1\" b=\"2\" c=\"3\">text<?pi x?><k>first</k><k>second</k><deep><x y=\"z\"/></deep></s>"));
    const pugi::xml_node s = src.child("s");

    // Only elements count, and the first of a name wins.
    EXPECT_EQ(XmlNodeText(FindXmlChild(s, "k")), QStringLiteral("first"));
    EXPECT_TRUE(HasXmlChild(s, "deep"));
    // The name belongs to a processing instruction, which a lookup by element name must not
    // return. It is also absent from the copied text expected below.
    EXPECT_FALSE(HasXmlChild(s, "pi"));
    // A failed lookup gives an empty node handle, which tests as false, and no exception.
    EXPECT_FALSE(FindXmlChild(s, QStringLiteral("none")));

    pugi::xml_document dst;
    pugi::xml_node d = dst.append_child("d");
    // The destination starts with an attribute and a child of its own, to show that copying
    // replaces the content and does not merge with it.
    d.append_attribute("old").set_value("gone");
    d.append_child("oldchild");
    // The destination comes first and the source second.
    CopyXmlNode(d, s);
    // Attributes in source order, children deep-copied into the other document; the
    // destination keeps its own name.
    EXPECT_EQ(XmlNodeToText(d), QStringLiteral(
        "<d a=\"1\" b=\"2\" c=\"3\">text<k>first</k><k>second</k><deep><x y=\"z\"/></deep></d>"));
    // This also invalidates the handle s, so the checks from here on may only go through d.
    src.reset(); // the copy owns its nodes
    EXPECT_EQ(ReadXmlAttrStr(FindXmlChild(FindXmlChild(d, "deep"), "x"), "y"), QStringLiteral("z"));

    // Clearing removes attributes and children but leaves the element itself in its document,
    // still named d.
    ClearXmlNode(d);
    EXPECT_EQ(XmlNodeToText(d), QStringLiteral("<d/>"));
}

// Covers what the loaders do with declared entities, a blank text, malformed bytes and a missing
// file.
TEST(USysUtilsXml, ParsingIsSafeAndFailsClearly)
{
    testsupport::TempFolder tmp;
    // The file must really exist and hold known text. Otherwise the absence of that text below
    // would not show that the reference was left alone.
    const QString secret = tmp.write(QStringLiteral("secret.txt"), "TOP-SECRET");

    // A declared entity, internal or external, is never expanded or fetched.
    pugi::xml_document doc;
    LoadXmlFromText(doc, QStringLiteral(
        "<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY ext SYSTEM \"file://%1\"><!ENTITY big \"xxxx\">]>"
        "<r><a>&ext;</a><b>&big;&big;</b><c> </c></r>").arg(secret));
    const pugi::xml_node r = doc.child("r");
    // Only the absence of the replacement text is required. What the reader returns in place of
    // the reference is left open.
    EXPECT_FALSE(ReadXmlChildText(r, "a").contains(QStringLiteral("TOP-SECRET")));
    EXPECT_FALSE(ReadXmlChildText(r, "b").contains(QStringLiteral("xxxx")));
    // A text of one blank is content (a label can be a blank).
    EXPECT_EQ(ReadXmlChildText(r, "c"), QStringLiteral(" "));

    // Three different syntax errors: input that ends inside a closing tag, bytes that are no
    // markup, and an end tag with the wrong name.
    const struct { const char* name; QByteArray bytes; } bad[] = {
        {"truncated", "<r><a>1</a"},
        {"garbled", "\x01\x02<<>>"},
        {"mismatched", "<r></s>"},
    };
    for (const auto& b : bad) {
        SCOPED_TRACE(b.name);
        pugi::xml_document d;
        EXPECT_THROW(LoadXmlFromBytes(d, b.bytes), ETavrenError);
    }
    pugi::xml_document d;
    // A file that is not there has an exception type of its own, so a caller can tell it from a
    // file with bad content.
    EXPECT_THROW(LoadXmlFromFile(d, tmp.file(QStringLiteral("missing.xml"))), EFileNotFoundError);
}

// Checks first how depth is counted, then the bound itself: exactly at it, one level above it and
// far above it.
TEST(USysUtilsXml, NestingBeyondTheBoundIsRefusedAsItIsRead)
{
    // Wraps one text in the given number of elements. The text adds no level, so the argument
    // equals the depth that XmlElementDepth reports.
    const auto nested = [](int ALevels) {
        QByteArray data;
        for (int i = 0; i < ALevels; ++i)
            data += "<e>";
        data += "text";
        for (int i = 0; i < ALevels; ++i)
            data += "</e>";
        return data;
    };
    // Depth is the longest chain of elements, not their number: in the third shape a, c and d make
    // 3, and the siblings b and e add nothing. Texts and comments do not count either.
    const struct {
        const char* Xml;
        int Depth;
    } shapes[] = {{"<a/>", 1}, {"<a>text</a>", 1}, {"<a><b/><c><d/></c><e/></a>", 3}, {"<a><b><c/></b></a><!-- x -->", 3}};
    for (const auto& c : shapes) {
        pugi::xml_document doc;
        LoadXmlFromBytes(doc, QByteArray(c.Xml));
        EXPECT_EQ(XmlElementDepth(doc), c.Depth) << c.Xml;
        // The node passed in is not counted, only the elements below it. Asked from the root
        // element, the result is therefore one less, which is 0 for a lone element.
        EXPECT_EQ(XmlElementDepth(doc.document_element()), c.Depth - 1) << c.Xml;
    }

    pugi::xml_document doc;
    // The bound is inclusive: a document exactly this deep still loads.
    LoadXmlFromBytes(doc, nested(MaxXmlElementDepth));
    EXPECT_EQ(XmlElementDepth(doc), MaxXmlElementDepth);
    // One level too many shows that the limit is sharp. At 300000 levels a recursive walk over the
    // tree would risk running out of stack.
    for (const int levels : {MaxXmlElementDepth + 1, 300000}) {
        EXPECT_THROW(LoadXmlFromBytes(doc, nested(levels)), ETavrenError) << levels;
        // In the first round doc still held the accepted tree, so an empty document shows that a
        // refused load keeps neither the old content nor part of the new.
        EXPECT_FALSE(doc.first_child()) << "nothing of it is left to walk";
        EXPECT_THROW(LoadXmlFromText(doc, QString::fromLatin1(nested(levels))), ETavrenError) << levels;
    }
}

// ParseBoundedXml reports through its result where the Load routines throw. One document is reused
// for success, syntax error and excess depth, so each call must also replace what the previous one
// left.
TEST(USysUtilsXml, BoundedParsingKeepsTheReadersOptionsAndSaysWhy)
{
    // Each reader keeps its own parse options; the bound is the same for all.
    pugi::xml_document doc;
    // The document type and the blank text are both dropped by pugixml's default options, which
    // makes the effect of the options visible.
    const QByteArray typed = "<!DOCTYPE a><a> </a>";
    TXmlReadResult r = ParseBoundedXml(doc, typed, pugi::parse_default | pugi::parse_doctype | pugi::parse_ws_pcdata_single);
    ASSERT_TRUE(r);
    EXPECT_EQ(doc.first_child().type(), pugi::node_doctype);
    EXPECT_STREQ(doc.child("a").text().get(), " ");
    EXPECT_EQ(r.Reason(), QString());
    // The same bytes without the extra flags: the document type is gone and the element comes
    // first.
    r = ParseBoundedXml(doc, typed, pugi::parse_default);
    ASSERT_TRUE(r);
    EXPECT_EQ(doc.first_child().type(), pugi::node_element);

    r = ParseBoundedXml(doc, QByteArray("<a><b></a>"));
    EXPECT_FALSE(r);
    // A syntax error must not look like a depth refusal. Its reason names the offset where parsing
    // stopped.
    EXPECT_FALSE(r.TooDeep);
    EXPECT_TRUE(r.Reason().startsWith(QStringLiteral("XML error at offset"))) << r.Reason().toStdString();
    EXPECT_FALSE(doc.first_child());

    QByteArray deep;
    // The loop includes its upper limit and so opens one element more than allowed.
    for (int i = 0; i <= MaxXmlElementDepth; ++i)
        deep += "<e>";
    for (int i = 0; i <= MaxXmlElementDepth; ++i)
        deep += "</e>";
    r = ParseBoundedXml(doc, deep);
    EXPECT_FALSE(r);
    // Parsed stays true although the result as a whole tests false, so code that must know whether
    // the document is usable has to test the result and not this field.
    EXPECT_TRUE(r.Parsed) << "the text itself is well formed";
    EXPECT_TRUE(r.TooDeep);
    EXPECT_EQ(r.Reason(), QStringLiteral("XML elements are nested too deeply (more than %1 levels).").arg(MaxXmlElementDepth));
    EXPECT_FALSE(doc.first_child()) << "nothing of it is left to walk";
}

// The file already exists with other content, so saving has to replace it. Reading it back from
// disk shows what was really written.
TEST(USysUtilsXml, SavingReplacesWholeFilesOrRaisesWithoutHarm)
{
    testsupport::TempFolder tmp;
    const QString file = tmp.write(QStringLiteral("doc.xml"), "<old/>");
    pugi::xml_document doc;
    WriteXmlChildInt(doc.append_child("root"), "n", 5);
    SaveXmlToFile(doc, file);
    pugi::xml_document back;
    LoadXmlFromFile(back, file);
    EXPECT_EQ(ReadXmlChildInt(back.child("root"), "n", 0), 5);

    // The parent folder does not exist. Saving does not create it but raises an error.
    EXPECT_THROW(SaveXmlToFile(doc, tmp.file(QStringLiteral("no/such/dir/x.xml"))), ETavrenError);
}

// Mode 1 splits at commas and mode 0 at line feeds. Any row can be read as mode, text and expected
// parts.
TEST(USysUtilsText, SplitDelimitedText)
{
    // The full-width comma of Chinese text, which separates in mode 1 just as the ASCII comma
    // does.
    const QChar fw(0xFF0C);
    // Quotation marks have no meaning to the splitter, so a quoted comma still separates and
    // blanks and quotes stay in the parts. In mode 0 carriage returns vanish wherever they stand,
    // which joins a and b in the sixth row. A final line feed ends a line without starting
    // another: two of them give two empty parts, not three.
    const struct { int mode; QString text; QStringList expected; } cases[] = {
        {1, QStringLiteral("a,b"), {QStringLiteral("a"), QStringLiteral("b")}},
        {1, QStringLiteral("a, \"b,c\""), {QStringLiteral("a"), QStringLiteral(" \"b"), QStringLiteral("c\"")}},
        {1, QStringLiteral("a") + fw + QStringLiteral("b") + fw + QStringLiteral("c"),
         {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}},
        {1, QStringLiteral("abc"), {QStringLiteral("abc")}},
        {0, QStringLiteral("a\r\n\r\nb"), {QStringLiteral("a"), QString(), QStringLiteral("b")}},
        {0, QStringLiteral("a\rb"), {QStringLiteral("ab")}},
        {0, QStringLiteral("a\r"), {QStringLiteral("a")}},
        {0, QStringLiteral("\n\n"), {QString(), QString()}},
        {0, QString(), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        // The list starts filled, to show that earlier content is thrown away and not added to.
        QStringList list{QStringLiteral("stale")};
        SplitDelimitedText(list, c.mode, c.text);
        EXPECT_EQ(list, c.expected);
    }
    QStringList list;
    // The message is compared as well as the type, hence the explicit catch. Without the failure
    // inside the block, a call that raised nothing would pass unnoticed.
    try {
        SplitDelimitedText(list, 2, QStringLiteral("a"));
        ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Delimite mode error."));
    }
}

TEST(USysUtilsText, FileNameChecks)
{
    // A point at either end is refused even when points are allowed, and one in the middle depends
    // on the flag. The backslash is accepted where the slash is not.
    const struct { const char* name; bool forbidPoint; bool valid; } cases[] = {
        {".x", false, false}, {"x.", false, false}, {"a:b", false, false},
        {"a.b", false, true}, {"a.b", true, false}, {"a\\b", false, true},
        {"a/b", false, false}, {"what?", false, false}, {"plain name", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IsValidFileName(QString::fromUtf8(c.name), c.forbidPoint), c.valid);
    }
    // The replacement is stricter than the check above: it also replaces a point in the middle.
    // The backslash stays here too.
    EXPECT_EQ(ReplaceInvalidNameChars(QStringLiteral("a/b:c.d\\e|f"), QStringLiteral("_")),
              QStringLiteral("a_b_c_d\\e_f"));
    // The double slash becomes one underscore, and the point before the extension survives. The
    // closing bracket turns into the underscore just before it.
    EXPECT_EQ(ResourceKeyFromPath(QStringLiteral("Resource/images//a b(1).png")),
              QStringLiteral("Resource_images_a_b_1_.png"));
}

TEST(USysUtilsText, IdentifiersAndInitials)
{
    QSet<QString> seen;
    for (int i = 0; i < 50; ++i) {
        const QString id = NewGuidStr();
        // 32 hexadecimal digits and four hyphens; the braces would make it 38.
        EXPECT_EQ(id.size(), 36);
        EXPECT_EQ(id, id.toUpper());
        EXPECT_FALSE(id.contains(QLatin1Char('{')) || id.contains(QLatin1Char('}')));
        seen.insert(id);
    }
    // A set drops duplicates, so 50 members mean that no identifier came twice.
    EXPECT_EQ(seen.size(), 50);

    // 中 (zhong), 文 (wen), 啊 (a, the first code of the table), 座 (zuo, the last range);
    // Latin letters, the full-width comma and a character outside GB2312 stay.
    EXPECT_EQ(GetPinyinInitials(QStringLiteral("中文 ab,啊座，😀")), QStringLiteral("ZW ab,AZ，😀"));
}

TEST(USysUtilsFiles, ImageFileTypeFromTheFirstTwoBytes)
{
    testsupport::TempFolder tmp;
    // The content decides, not the extension: empty.png is unknown despite its name, and a file of
    // one byte is too short to match.
    const struct { const char* name; QByteArray head; int type; } cases[] = {
        {"a.bmp", "BM....", ImageFileBmp}, {"a.jpg", "\xFF\xD8\xFF", ImageFileJpeg},
        {"a.gif", "GIF89a", ImageFileGif}, {"a.pcx", "\x0A\x05\x01", ImageFilePcx},
        {"a.png", "\x89PNG\r\n", ImageFilePng}, {"a.txt", "hello", ImageFileUnknown},
        {"one.bin", "B", ImageFileUnknown}, {"empty.png", "", ImageFileUnknown},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(GetImageFileType(tmp.write(QString::fromUtf8(c.name), c.head)), c.type);
    }
    // A missing file is reported as an unknown type, not by an exception.
    EXPECT_EQ(GetImageFileType(tmp.file(QStringLiteral("missing.png"))), ImageFileUnknown);
}

TEST(USysUtilsDates, FormatsAndIsoTexts)
{
    const QDateTime t(QDate(2024, 3, 5), QTime(7, 8, 9, 12));
    const QDateTime midnight(QDate(2024, 3, 5), QTime(0, 0));
    // The meaning of mm depends on the format it stands in: the month in a date, the minutes in a
    // time, so hh:mm gives 07:08 and not 07:03. At midnight the time is left out together with the
    // blank before it, even when a time format is given.
    const struct { QString date; QString time; QDateTime value; QString expected; } cases[] = {
        {QStringLiteral("yyyy-mm-dd"), QStringLiteral("hh:nn:ss"), t, QStringLiteral("2024-03-05 07:08:09")},
        {QStringLiteral("yyyy/m/d"), QStringLiteral("hh:mm"), t, QStringLiteral("2024/3/5 07:08")},
        {QStringLiteral("dd.mm.yy"), QStringLiteral("h:nn am/pm"), QDateTime(QDate(2024, 3, 5), QTime(19, 5)),
         QStringLiteral("05.03.24 7:05 pm")},
        {QStringLiteral("yyyy-mm-dd"), QStringLiteral("hh:nn:ss.zzz"), t, QStringLiteral("2024-03-05 07:08:09.012")},
        {QStringLiteral("yyyy-mm-dd"), QStringLiteral("hh:nn"), midnight, QStringLiteral("2024-03-05")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected.toStdString());
        EXPECT_EQ(FormatDateTimeWith(c.date, c.time, c.value), c.expected);
    }

    // Without formats the user's own are used; a time of day shows no zone, and
    // midnight shows no time.
    const QString userText = FormatDateTimeWith(QString(), QString(), QDateTime(QDate(2024, 3, 5), QTime(7, 8, 9), Qt::UTC));
    // 08 can only be the minutes, since no part of the date contains it, so it proves that the
    // time is shown.
    EXPECT_TRUE(userText.contains(QStringLiteral("08"))) << userText.toStdString();
    EXPECT_FALSE(userText.contains(QStringLiteral("UTC")));
    EXPECT_EQ(FormatDateTimeWith(QString(), QString(), midnight), QLocale::system().toString(midnight.date(), QLocale::ShortFormat));

    const QDateTime utc(QDate(2023, 12, 31), QTime(23, 59, 58, 250), Qt::UTC);
    EXPECT_EQ(DateToISO8601Text(utc), QStringLiteral("2023-12-31T23:59:58.250Z"));
    // 01:59:58.250 at two hours ahead of UTC is 23:59:58.250 on the last day of the year before.
    // QDateTime compares moments, so the differing offsets do not matter.
    EXPECT_EQ(ISO8601TextToDate(QStringLiteral("2024-01-01T01:59:58.250+02:00")), utc);
    EXPECT_EQ(ISO8601TextToDate(DateToISO8601Text(utc)), utc);
    // Text that is no date raises an exception; the caller is not handed an invalid value.
    EXPECT_THROW(ISO8601TextToDate(QStringLiteral("yesterday")), Exception);
}

TEST(USysUtilsSystem, OperatingSystemDescription)
{
    const QStringList lines = GetOSInfoText().split(QStringLiteral("\r\n"));
    // Splitting after the last line end yields a tenth, empty part. The check must stop the test
    // on failure, because fixed positions are read below.
    ASSERT_EQ(lines.size(), 10); // nine lines, each ended by CR LF
    EXPECT_TRUE(lines.last().isEmpty());
    EXPECT_EQ(lines.at(1), QStringLiteral("Architecture: ") + GetOSArchitectureName());
    EXPECT_EQ(lines.at(2), QStringLiteral("Platform: Linux"));
    EXPECT_TRUE(lines.at(4).startsWith(QStringLiteral("Major: ")));
    // This name is not derived from the platform line: both are checked in the same run and
    // differ.
    EXPECT_EQ(GetClientOSName(), QStringLiteral("windows"));
}

TEST(USysUtilsResources, BuiltInResourcesByNameKeyAndPath)
{
    // Resource names ignore case, as the program looks some up in another spelling.
    const std::unique_ptr<QIODevice> model = CreateRCDataStream(QStringLiteral("comsModel"));
    ASSERT_NE(model, nullptr);
    EXPECT_FALSE(model->readAll().isEmpty());
    // An unknown name and an empty one both give a null pointer, so callers must test the stream
    // before reading.
    EXPECT_EQ(CreateRCDataStream(QStringLiteral("NO_SUCH_RESOURCE")), nullptr);
    EXPECT_EQ(CreateRCDataStream(QString()), nullptr);

    // The key is the path with its slashes turned into underscores; both forms must reach a
    // picture.
    EXPECT_FALSE(LoadBitmapFromResourceKey(QStringLiteral("Resource_images_bold_d")).isNull());
    EXPECT_FALSE(LoadBitmapFromResourcePath(QStringLiteral("Resource/images/bold_d")).isNull());
    EXPECT_TRUE(LoadBitmapFromResourcePath(QStringLiteral("Resource/images/none")).isNull());
    // A resource that is no picture gives no picture.
    EXPECT_TRUE(LoadBitmapFromResourceKey(QStringLiteral("COMSMODEL")).isNull());
}

TEST(USysUtilsForms, FormsCursorAndFont)
{
    QWidget form;
    form.resize(120, 70);
    // The unnamed widget in between forces the search to climb more than one level. Both widgets
    // belong to the form and are deleted with it.
    QWidget* inner = new QWidget(new QWidget(&form));
    EXPECT_EQ(FindParentForm(inner), &form);
    EXPECT_EQ(FindParentForm(&form), &form);
    EXPECT_EQ(FindParentForm(nullptr), nullptr);

    const QImage shot = CaptureFormBitmap(&form);
    // The picture is measured in device pixels: at a ratio of 2 the form of 120 by 70 gives 240 by
    // 140.
    EXPECT_EQ(shot.size(), (QSize(120, 70) * shot.devicePixelRatio()));
    // Unlike the search for a parent form, which passes null through, capturing without a form
    // raises an exception.
    EXPECT_THROW(CaptureFormBitmap(nullptr), Exception);
    EXPECT_EQ(GetDefaultDialogSize(), QSize(500, 200));

    SetAppCursor(Qt::WaitCursor);
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    // The arrow stands for no override at all: the wait cursor is removed and nothing takes its
    // place. This also leaves the application's cursor as it was for later tests.
    SetAppCursor(Qt::ArrowCursor);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

    EXPECT_EQ(QueryDefaultFontFamily(), QGuiApplication::font().family());
    // Only the sign is checked, as the size depends on the system's font.
    EXPECT_GT(QueryDefaultFontSize(), 0);
    EXPECT_TRUE(HasCtrlKey(Qt::ControlModifier | Qt::ShiftModifier));
    EXPECT_FALSE(HasCtrlKey(Qt::ShiftModifier));
}

// A name from outside made into one file name component: what a path would read is gone,
// and the bound is 200 UTF-8 bytes, a character never cut in two. The text is read once
// however long it is (a million dots or characters take no longer than a short name).
TEST(USysUtilsText, SafeFileComponentCleansAndBoundsNamesInOnePass)
{
    const QString pair = QString::fromUcs4(U"\U0001F600");   // four UTF-8 bytes
    // Leading dots go first and blanks after them, in one round, so a dot uncovered by removing a
    // blank stays. If nothing remains the result is an underscore, never an empty name. With the
    // surrogate pairs, 1 + 49 * 4 is 197 bytes; a fiftieth pair would make 201 and is dropped
    // whole.
    const struct {
        const char* what;
        QString in;
        QString out;
    } cases[] = {
        { "separators and reserved characters", QStringLiteral("a/b\\c:d*e?f\"g<h>i|j"), QStringLiteral("abcdefghij") },
        { "leading dots, then blanks", QStringLiteral(".. .x "), QStringLiteral(".x") },
        { "control characters", QStringLiteral("a\tb\x7f" "c"), QStringLiteral("abc") },
        { "nothing left", QStringLiteral("..//"), QStringLiteral("_") },
        { "long names end at 200 bytes", QString(300, QLatin1Char('a')), QString(200, QLatin1Char('a')) },
        { "two-byte characters stay whole", QString(150, QChar(0x00E9)), QString(100, QChar(0x00E9)) },
        { "surrogate pairs stay whole", QString(1, QLatin1Char('a')) + pair.repeated(60),
          QString(1, QLatin1Char('a')) + pair.repeated(49) },
        { "a million dots before the name", QString(1000000, QLatin1Char('.')) + QStringLiteral("x"), QStringLiteral("x") },
        { "a million characters", QString(1000000, QLatin1Char('z')), QString(200, QLatin1Char('z')) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString out = SafeFileComponent(c.in);
        EXPECT_EQ(out, c.out);
        // Measured in UTF-8 bytes, not in QChars: 150 two-byte characters are 300 bytes and must
        // shrink to 100 characters.
        EXPECT_LE(out.toUtf8().size(), 200);
    }
}
