// The object serializer: every value kind through XML and JSON and back, the document
// shapes other programs and files rely on, member attributes, and bad documents.
#include "SerialTestTypes.h"

#include "Tavren/Serial/Tavren.Serial.Json.h"
#include "Tavren/Serial/Tavren.Serial.Xml.h"

#include <gtest/gtest.h>

#include <QLocale>
#include <QUrl>
#include <clocale>
#include <functional>

namespace {

// The test parameter: each SerialRoundTrip test runs once per value.
enum class TFormat { Xml, Json };

// Builds a serializer for the declared type of the root and writes one value. A new serializer for
// each call means that nothing is carried over from one document to the next.
QByteArray Write(TFormat AFormat, QMetaType AType, const QVariant& AValue)
{
    if (AFormat == TFormat::Xml)
        return TXmlSerializer(AType).Serialize(AValue);
    return TJsonSerializer(AType).Serialize(AValue);
}

// Counterpart of Write. AType must be the type the document was written for, because the reader
// takes the structure from the type.
QVariant Read(TFormat AFormat, QMetaType AType, const QByteArray& ABytes)
{
    if (AFormat == TFormat::Xml)
        return TXmlSerializer(AType).Deserialize(ABytes);
    return TJsonSerializer(AType).Deserialize(ABytes);
}

// Reads an object root and takes ownership of it. The result is empty when the reader gives no
// object or one that is not a T, so callers assert on it before use.
template <class T>
std::unique_ptr<T> ReadObject(TFormat AFormat, const QByteArray& ABytes)
{
    const QVariant v = Read(AFormat, QMetaType::fromType<T*>(), ABytes);
    return std::unique_ptr<T>(qobject_cast<T*>(TSvRttiInfo::ObjectOf(v)));
}

// Writes AObject, reads the bytes into a new object and returns that. AObject is not const because
// the variant stores a plain T*.
template <class T>
std::unique_ptr<T> RoundTrip(TFormat AFormat, T& AObject, QByteArray* ADocument = nullptr)
{
    const QByteArray bytes = Write(AFormat, QMetaType::fromType<T*>(), QVariant::fromValue(&AObject));
    // Filled before reading starts, so the caller has the document even when the reader throws.
    if (ADocument)
        *ADocument = bytes;
    return ReadObject<T>(AFormat, bytes);
}

QString FormatName(TFormat AFormat)
{
    return AFormat == TFormat::Xml ? QStringLiteral("XML") : QStringLiteral("JSON");
}

// Turns a collection into one comparable text that keeps the order, such as "b=2;a=1". An empty
// list gives an empty text.
QString PairsText(const TPairList* AList)
{
    QStringList parts;
    for (int i = 0; i < AList->Count(); ++i)
        parts.append(qobject_cast<TPair*>(AList->Item(i))->Key + QLatin1Char('=')
                     + qobject_cast<TPair*>(AList->Item(i))->Value);
    return parts.join(QLatin1Char(';'));
}

// One value to test: Set puts it into an object and Get reads the same member back as a comparable
// variant. Get must not return addresses, since the original and the copy are different objects.
struct TRoundTripCase {
    const char* Name;
    std::function<void(TAllKinds&)> Set;
    std::function<QVariant(const TAllKinds&)> Get;
};

const QList<TRoundTripCase>& RoundTripCases()
{
    // The values sit where a careless conversion would lose something. 9007199254740993 is 2^53 +
    // 1 and would become ...992 in a double; 4000000000 exceeds a signed 32-bit integer; 0.1 + 0.2
    // needs 17 digits. A bare carriage return is turned into a line feed by XML parsers unless it
    // is escaped. The smallest int is written as -2147483647 - 1 because 2147483648 alone is no
    // int literal.
    static const QList<TRoundTripCase> cases = {
        {"integer", [](TAllKinds& o) { o.Count = -2147483647 - 1; }, [](const TAllKinds& o) { return QVariant(o.Count); }},
        {"64-bit integer", [](TAllKinds& o) { o.Big = Q_INT64_C(9007199254740993); },
         [](const TAllKinds& o) { return QVariant(o.Big); }},
        {"unsigned", [](TAllKinds& o) { o.Unsigned = 4000000000u; }, [](const TAllKinds& o) { return QVariant(o.Unsigned); }},
        {"float with fraction", [](TAllKinds& o) { o.Ratio = 0.1 + 0.2; }, [](const TAllKinds& o) { return QVariant(o.Ratio); }},
        {"whole float", [](TAllKinds& o) { o.Ratio = -250; }, [](const TAllKinds& o) { return QVariant(o.Ratio); }},
        {"tiny float", [](TAllKinds& o) { o.Ratio = 1.5e-9; }, [](const TAllKinds& o) { return QVariant(o.Ratio); }},
        {"single float", [](TAllKinds& o) { o.Small = 0.1f; }, [](const TAllKinds& o) { return QVariant(o.Small); }},
        {"Boolean", [](TAllKinds& o) { o.Enabled = true; }, [](const TAllKinds& o) { return QVariant(o.Enabled); }},
        {"text with non-ASCII and markup",
         [](TAllKinds& o) { o.Title = QStringLiteral("Grüße <&> \"中文\" 😀 \\ /"); },
         [](const TAllKinds& o) { return QVariant(o.Title); }},
        {"text with line ends and blanks", [](TAllKinds& o) { o.Title = QStringLiteral("  a\r\nb\tc  "); },
         [](const TAllKinds& o) { return QVariant(o.Title); }},
        {"blank text", [](TAllKinds& o) { o.Title = QStringLiteral("   "); }, [](const TAllKinds& o) { return QVariant(o.Title); }},
        {"character", [](TAllKinds& o) { o.Letter = QChar(0x00E9); }, [](const TAllKinds& o) { return QVariant(o.Letter); }},
        {"enumeration", [](TAllKinds& o) { o.Kind = TAllKinds::ckGradient; },
         [](const TAllKinds& o) { return QVariant(int(o.Kind)); }},
        {"set", [](TAllKinds& o) { o.SetStyles(TAllKinds::fsBold | TAllKinds::fsStrikeOut); },
         [](const TAllKinds& o) { return QVariant(int(o.GetStyles())); }},
        {"date and time", [](TAllKinds& o) { o.Stamp = QDateTime(QDate(2026, 12, 13), QTime(14, 5, 6, 789)); },
         [](const TAllKinds& o) { return QVariant(o.Stamp); }},
        {"date before 1899", [](TAllKinds& o) { o.Stamp = QDateTime(QDate(1850, 3, 1), QTime(6, 0)); },
         [](const TAllKinds& o) { return QVariant(o.Stamp); }},
        {"date", [](TAllKinds& o) { o.Day = QDate(2000, 2, 29); }, [](const TAllKinds& o) { return QVariant(o.Day); }},
        {"time", [](TAllKinds& o) { o.Clock = QTime(23, 59, 59, 999); }, [](const TAllKinds& o) { return QVariant(o.Clock); }},
        {"sizes and points",
         [](TAllKinds& o) {
             // Whole numbers, fractions, negatives and a large value share one case, so the
             // bracketed text form is tried with each of them.
             o.Size = QSize(800, 600);
             o.SizeF = QSizeF(12.5, 40);
             o.Point = QPoint(3, -4);
             o.PointF = QPointF(-0.25, 1e6);
         },
         [](const TAllKinds& o) { return QVariantList{o.Size, o.SizeF, o.Point, o.PointF}; }},
        {"rectangles",
         [](TAllKinds& o) {
             // QRect takes left, top, width and height, while the document holds the corners.
             // Width and height must therefore be worked out again when reading.
             o.Rect = QRect(10, 20, 30, 40);
             o.RectF = QRectF(1.5, 2, 1.5, 2);
         },
         [](const TAllKinds& o) { return QVariantList{o.Rect, o.RectF}; }},
        {"nested record", [](TAllKinds& o) { o.Spot = TSpot{5, QStringLiteral("ß"), QPointF(1.5, 2)}; },
         [](const TAllKinds& o) { return QVariant::fromValue(o.Spot); }},
        {"nested object created by the reader",
         [](TAllKinds& o) {
             // A new TAllKinds has no inner object, so the reader must create one before it can
             // fill Title and Ratio.
             o.SetInner(new TInner);
             o.GetInner()->Title = QStringLiteral("in");
             o.GetInner()->Ratio = 2.5;
         },
         [](const TAllKinds& o) {
             // Without an inner object the answer is an empty list. That differs from the set
             // state and avoids following a null pointer.
             return o.GetInner() ? QVariantList{o.GetInner()->Title, o.GetInner()->Ratio} : QVariantList{};
         }},
        {"read-only object filled in place", [](TAllKinds& o) { o.GetFixed()->Title = QStringLiteral("fixed"); },
         [](const TAllKinds& o) { return QVariant(o.GetFixed()->Title); }},
        {"list of numbers", [](TAllKinds& o) { o.Numbers = {3, 1, 2}; },
         [](const TAllKinds& o) { return QVariant::fromValue(o.Numbers); }},
        {"list of texts", [](TAllKinds& o) { o.Names = {QStringLiteral("é"), QString(), QStringLiteral("z")}; },
         [](const TAllKinds& o) { return QVariant(o.Names); }},
        {"list of records",
         [](TAllKinds& o) { o.Spots = {TSpot{1, QStringLiteral("a"), {}}, TSpot{2, QStringLiteral("b"), QPointF(1, 1)}}; },
         [](const TAllKinds& o) { return QVariant::fromValue(o.Spots); }},
        {"list of enumerations", [](TAllKinds& o) { o.Kinds = {TAllKinds::ckSolid, TAllKinds::ckNone}; },
         [](const TAllKinds& o) { return QVariant::fromValue(o.Kinds); }},
        {"collection of objects",
         [](TAllKinds& o) {
             // "b" goes in before "a" so that a writer or reader that sorts the pairs is noticed.
             o.GetPairs()->Add(new TPair(QStringLiteral("b"), QStringLiteral("2")));
             o.GetPairs()->Add(new TPair(QStringLiteral("a"), QStringLiteral("1")));
         },
         [](const TAllKinds& o) { return QVariant(PairsText(o.GetPairs())); }},
        {"dictionary of numbers", [](TAllKinds& o) { o.Counts = {{QStringLiteral("x"), 1}, {QStringLiteral("ü"), -3}}; },
         [](const TAllKinds& o) { return QVariant::fromValue(o.Counts); }},
        {"dictionary of records",
         [](TAllKinds& o) { o.SpotsByName = {{QStringLiteral("k"), TSpot{9, QStringLiteral("v"), {}}}}; },
         [](const TAllKinds& o) { return QVariant::fromValue(o.SpotsByName); }},
    };
    return cases;
}

class SerialRoundTrip : public ::testing::TestWithParam<TFormat> {};

// Tests one member at a time on a fresh object, so a failure names the value kind and shows the
// whole document.
TEST_P(SerialRoundTrip, EveryValueKindSurvivesWritingAndReading)
{
    const TFormat format = GetParam();
    for (const TRoundTripCase& c : RoundTripCases()) {
        TAllKinds original;
        c.Set(original);
        // The value of an untouched object. If the case equalled it, a reader that ignored the
        // member would pass, so the next line rejects such a case.
        const QVariant fresh = c.Get(TAllKinds());
        ASSERT_NE(c.Get(original), fresh) << c.Name << ": the case must change the value";
        QByteArray document;
        std::unique_ptr<TAllKinds> back = RoundTrip(format, original, &document);
        ASSERT_TRUE(back) << c.Name;
        EXPECT_EQ(c.Get(*back), c.Get(original))
            << qPrintable(FormatName(format)) << " " << c.Name << "\n" << document.constData();
    }
}

// Sets every case on one object, which shows up members that disturb each other. Each case must
// therefore use members no other case needs, or the last one to write wins: Title and Ratio each
// end with their last value in the table.
TEST_P(SerialRoundTrip, AllKindsTogetherSurviveTwoRoundTrips)
{
    const TFormat format = GetParam();
    TAllKinds original;
    for (const TRoundTripCase& c : RoundTripCases())
        c.Set(original);
    QByteArray first;
    std::unique_ptr<TAllKinds> back = RoundTrip(format, original, &first);
    ASSERT_TRUE(back);
    for (const TRoundTripCase& c : RoundTripCases())
        EXPECT_EQ(c.Get(*back), c.Get(original)) << c.Name;
    QByteArray second;
    // Only the bytes matter here; the object that comes back is dropped at once. Equal documents
    // show that nothing drifts, such as digits of a float or the order of a dictionary.
    RoundTrip(format, *back, &second);
    EXPECT_EQ(first, second) << "writing what was read gives the same document";
}

TEST_P(SerialRoundTrip, ReadingRefillsListsAndLeavesAbsentObjectsAlone)
{
    const TFormat format = GetParam();
    TAllKinds source;
    // One pair and one number are enough: anything more in the result must come from the
    // constructor registered below.
    source.GetPairs()->Add(new TPair(QStringLiteral("only"), QStringLiteral("1")));
    source.Numbers = {7};
    const QByteArray document = Write(format, QMetaType::fromType<TAllKinds*>(), QVariant::fromValue(&source));

    // A class whose constructor fills a collection: reading clears it and refills it in
    // document order; an object property that is empty and absent from the document stays empty.
    TSvRttiInfo::RegisterConstructor(QMetaType::fromType<TAllKinds*>(), [] {
        auto* o = new TAllKinds;
        o->GetPairs()->Add(new TPair(QStringLiteral("stale"), QStringLiteral("x")));
        o->Numbers = {1, 2, 3};
        return QVariant::fromValue(o);
    });
    std::unique_ptr<TAllKinds> back = ReadObject<TAllKinds>(format, document);
    // Removed before the assertions, since a failing ASSERT_TRUE leaves the test and other tests
    // would then get prefilled objects.
    TSvRttiInfo::UnregisterConstructor(QMetaType::fromType<TAllKinds*>());
    ASSERT_TRUE(back);
    // "stale" and 1, 2, 3 must be gone. Appending instead of refilling would give "stale=x;only=1"
    // here.
    EXPECT_EQ(PairsText(back->GetPairs()), QStringLiteral("only=1"));
    EXPECT_EQ(back->Numbers, QList<int>{7});
    EXPECT_EQ(back->GetInner(), nullptr);
}

TEST_P(SerialRoundTrip, ListAndRecordRootsRoundTrip)
{
    const TFormat format = GetParam();
    const QList<TSpot> spots = {TSpot{1, QStringLiteral("a"), {}}, TSpot{2, QStringLiteral("b"), QPointF(0.5, 0)}};
    const QMetaType listType = QMetaType::fromType<QList<TSpot>>();
    // The root need not be an object. A list or a record comes back by value in the variant, so
    // ReadObject does not apply.
    EXPECT_EQ(Read(format, listType, Write(format, listType, QVariant::fromValue(spots))).value<QList<TSpot>>(), spots);

    const TSpot spot{-1, QStringLiteral("ü"), QPointF(2, 3)};
    const QMetaType spotType = QMetaType::fromType<TSpot>();
    EXPECT_EQ(Read(format, spotType, Write(format, spotType, QVariant::fromValue(spot))).value<TSpot>(), spot);
}

TEST_P(SerialRoundTrip, ObjectsThatContainThemselvesEnd)
{
    const TFormat format = GetParam();
    // Two links of the same class: an object of a class seen before must still be written when it
    // is another instance.
    TChain chain;
    chain.Level = 1;
    chain.SetNext(new TChain);
    chain.GetNext()->Level = 2;
    std::unique_ptr<TChain> back = RoundTrip(format, chain);
    ASSERT_TRUE(back && back->GetNext());
    EXPECT_EQ(back->GetNext()->Level, 2);
    EXPECT_EQ(back->GetNext()->GetNext(), nullptr);

    // The same instance appears inside itself. The writer has to recognise the object, not its
    // class, or it would never end.
    TChain loop;
    loop.Level = 5;
    loop.SetNext(&loop);
    std::unique_ptr<TChain> loopBack = RoundTrip(format, loop);
    // The link is cut before the assertion below, so an early return does not destroy loop while
    // it still points to itself.
    loop.SetNext(nullptr);
    ASSERT_TRUE(loopBack);
    EXPECT_EQ(loopBack->Level, 5);
    EXPECT_EQ(loopBack->GetNext(), nullptr) << "the cycle is written once";
}

TEST_P(SerialRoundTrip, MemberAttributesRenameIgnoreAndNameTheRoot)
{
    // Each attribute is checked from both sides: in the object that comes back and in the raw
    // bytes.
    const TFormat format = GetParam();
    TTagged tagged;
    tagged.Code = QStringLiteral("C1");
    tagged.Secret = QStringLiteral("hidden");
    tagged.Plain = 3;
    QByteArray document;
    std::unique_ptr<TTagged> back = RoundTrip(format, tagged, &document);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->Code, QStringLiteral("C1"));
    EXPECT_EQ(back->Plain, 3);
    // A fresh object's text stays because the ignored member never reaches the document. The two
    // checks below make sure that neither its value nor its name is written.
    EXPECT_TRUE(back->Secret.isEmpty());
    EXPECT_FALSE(document.contains("hidden"));
    EXPECT_FALSE(document.contains("Secret"));
    EXPECT_FALSE(document.contains("fixed")) << "a read-only text property is skipped";
    EXPECT_TRUE(document.contains("code"));
    // Only XML gives the root a name, so the root attribute can't be seen in JSON.
    if (format == TFormat::Xml) {
        EXPECT_TRUE(document.contains("<tagged>")) << document.constData();
    }

    try {
        // The value is empty, so the refusal can only come from how the type is declared. It
        // applies to both formats, with the same exception class and text.
        Write(format, QMetaType::fromType<TMisTagged*>(), QVariant());
        ADD_FAILURE() << "a member with a type attribute must be refused";
    } catch (const EXmlSerializationError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("A member can have only one TCustomXmlAttribute: TMisTagged.Name"));
    }
}

// Names the runs XML and JSON instead of 0 and 1. GoogleTest accepts only letters, digits and
// underscores there, which limits what FormatName may return.
INSTANTIATE_TEST_SUITE_P(Formats, SerialRoundTrip, ::testing::Values(TFormat::Xml, TFormat::Json),
                         [](const auto& info) { return FormatName(info.param).toStdString(); });

// Fixes the complete bytes for one small object. Members follow declaration order, and a change of
// spacing, naming or escaping fails here even if reading back still works.
TEST(SerialShapeTest, DocumentsHaveTheMemberOrderNamesAndValueForms)
{
    TFoo foo;
    foo.Name = QStringLiteral("Zoë");
    foo.Size = 12;
    foo.SetInner(new TInner);
    foo.GetInner()->Title = QStringLiteral("t");
    foo.GetInner()->Ratio = 1.5;
    foo.GetItems()->Add(new TPair(QStringLiteral("a"), QStringLiteral("1")));
    foo.GetItems()->Add(new TPair(QStringLiteral("b"), QStringLiteral("2")));
    const QVariant value = QVariant::fromValue(&foo);

    EXPECT_EQ(TJsonSerializer(QMetaType::fromType<TFoo*>()).Serialize(value),
              QByteArray(R"({"Name":"Zo\u00eb","Size":12,"Inner":{"Title":"t","Ratio":1.5},)"
                         R"("Items":[{"Key":"a","Value":"1"},{"Key":"b","Value":"2"}]})"));

    // XML starts with a declaration, names the root after its class, indents by two spaces and
    // ends with a line feed. Collection elements are called "item". The same letter is written as
    // its two UTF-8 bytes, c3 ab.
    EXPECT_EQ(TXmlSerializer(QMetaType::fromType<TFoo*>()).Serialize(value),
              QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                         "<TFoo>\n"
                         "  <Name>Zo\xc3\xab</Name>\n"
                         "  <Size>12</Size>\n"
                         "  <Inner>\n"
                         "    <Title>t</Title>\n"
                         "    <Ratio>1.5</Ratio>\n"
                         "  </Inner>\n"
                         "  <Items>\n"
                         "    <item>\n      <Key>a</Key>\n      <Value>1</Value>\n    </item>\n"
                         "    <item>\n      <Key>b</Key>\n      <Value>2</Value>\n    </item>\n"
                         "  </Items>\n"
                         "</TFoo>\n"));
}

TEST(SerialShapeTest, ValueTextsFollowTheFileForms)
{
    TAllKinds o;
    o.Enabled = true;
    o.Kind = TAllKinds::ckSolid;
    // Combined in reverse on purpose: a set has no order of its own and is written as
    // [fsBold,fsItalic].
    o.SetStyles(TAllKinds::fsItalic | TAllKinds::fsBold);
    // Built from two corners, which is also the written form: (1.5,2,3,4).
    o.RectF = QRectF(QPointF(1.5, 2), QPointF(3, 4));
    // Built from position and size but written as corners: 1 + 10 = 11 and 2 + 20 = 22 give
    // (1,2,11,22). QRect::right() would give 10, so it can't be used for the text.
    o.Rect = QRect(1, 2, 10, 20);
    o.SizeF = QSizeF(12.5, 40);
    // Written as a count of days with the time as a fraction: 2.5 for noon on 1 January 1900 puts
    // day 0 at 30 December 1899.
    o.Stamp = QDateTime(QDate(1900, 1, 1), QTime(12, 0));
    o.Kinds = {TAllKinds::ckGradient};
    const QByteArray json = TJsonSerializer(QMetaType::fromType<TAllKinds*>()).Serialize(QVariant::fromValue(&o));
    // Some fragments are raw strings with the delimiter j, because their text contains a bracket
    // followed by a quote, which would end a plain raw string. Size is never set and shows Qt's
    // default of -1 by -1. Empty lists and collections are still written, as [].
    const struct {
        const char* Expected;
    } fragments[] = {
        {R"("Enabled":"True")"},        {R"("Kind":"ckSolid")"},      {R"("Styles":"[fsBold,fsItalic]")"},
        {R"j("RectF":"(1.5,2,3,4)")j"},   {R"j("Rect":"(1,2,11,22)")j"},  {R"j("SizeF":"(12.5,40)")j"},
        {R"j("Size":"(-1,-1)")j"},        {R"("Stamp":2.5)"},           {R"("Kinds":["ckGradient"])"},
        {R"("Counts":[])"},             {R"("Pairs":[])"},
    };
    for (const auto& f : fragments)
        EXPECT_TRUE(json.contains(f.Expected)) << f.Expected << "\n" << json.constData();
    // Unlike an empty list, a null object leaves no member behind at all.
    EXPECT_FALSE(json.contains("Inner")) << "an empty object is not written";
}

TEST(SerialShapeTest, NumbersIgnoreTheLocale)
{
    // Copied into a QByteArray because the text that setlocale returns may be overwritten by the
    // next call.
    const QByteArray oldLocale = std::setlocale(LC_ALL, nullptr);
    const QLocale oldDefault;
    // If this locale is not installed, setlocale returns null and changes nothing. The Qt default
    // set on the next line still covers conversions that use QLocale.
    std::setlocale(LC_ALL, "de_DE.UTF-8");
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    TAllKinds o;
    o.Ratio = 1234.5;
    // The comma separates the parts of a record text, so a decimal comma would turn (0.5,2.25)
    // into four numbers.
    o.SizeF = QSizeF(0.5, 2.25);
    const QByteArray xml = TXmlSerializer(QMetaType::fromType<TAllKinds*>()).Serialize(QVariant::fromValue(&o));
    const QByteArray json = TJsonSerializer(QMetaType::fromType<TAllKinds*>()).Serialize(QVariant::fromValue(&o));
    // Reading also happens under the German settings, so parsing is tested as well as writing.
    std::unique_ptr<TAllKinds> back = ReadObject<TAllKinds>(TFormat::Xml, xml);
    // Both settings belong to the whole process and are restored before the first check that could
    // end the test.
    QLocale::setDefault(oldDefault);
    std::setlocale(LC_ALL, oldLocale.constData());
    EXPECT_TRUE(xml.contains("<Ratio>1234.5</Ratio>")) << xml.constData();
    EXPECT_TRUE(xml.contains("<SizeF>(0.5,2.25)</SizeF>"));
    EXPECT_TRUE(json.contains(R"("Ratio":1234.5)"));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->Ratio, 1234.5);
}

// Lists which faults a reader overlooks and which it reports. Callers depend on both: a change
// from one to the other either breaks files that load today or hides damage.
TEST(SerialBadInputTest, BadDocumentsKeepDefaultsOrReportAnError)
{
    enum class TOutcome { Defaults, Throws };
    struct TCase {
        const char* Name;
        TFormat Format;
        QByteArray Document;
        TOutcome Outcome;
        // Needed for each Defaults row, because it is called without a test for null. Throws rows
        // leave it out.
        std::function<bool(const TAllKinds&)> Check = nullptr;
    };
    // Shared check for documents that must leave these three members as a new object has them.
    const auto kept = [](const TAllKinds& o) { return o.Count == 0 && o.Ratio == 0 && o.Title.isEmpty(); };
    // Kinds of value differ. A malformed integer or an unknown enumeration name keeps the default,
    // but a malformed float or an unknown set member throws. A plain value in place of an object
    // or a list throws, while an object or array in place of a plain value is passed over.
    // Documents cut off in the middle throw, even if the members before the cut were complete.
    const QList<TCase> cases = {
        {"unknown members are ignored", TFormat::Json, R"({"Nope":1,"Title":"t","Deep":{"x":[1]}})", TOutcome::Defaults,
         [](const TAllKinds& o) { return o.Title == QLatin1String("t"); }},
        {"unknown XML elements are ignored", TFormat::Xml, "<TAllKinds><Nope>1</Nope><Count>4</Count></TAllKinds>",
         TOutcome::Defaults, [](const TAllKinds& o) { return o.Count == 4; }},
        {"malformed integer keeps the default", TFormat::Xml, "<TAllKinds><Count>12abc</Count></TAllKinds>",
         TOutcome::Defaults, kept},
        {"integer given as text in JSON", TFormat::Json, R"({"Count":"17"})", TOutcome::Defaults,
         [](const TAllKinds& o) { return o.Count == 17; }},
        {"unknown enumeration name", TFormat::Json, R"({"Kind":"ckPlaid","Enabled":"maybe"})", TOutcome::Defaults,
         [](const TAllKinds& o) { return o.Kind == TAllKinds::ckNone && !o.Enabled; }},
        {"object where a value belongs", TFormat::Json, R"({"Title":{"a":1},"Count":[1]})", TOutcome::Defaults, kept},
        {"null values", TFormat::Json, R"({"Title":null,"Ratio":null})", TOutcome::Defaults, kept},
        {"malformed rectangle gives zeros", TFormat::Json, R"j({"RectF":"(1,2,x)"})j", TOutcome::Defaults,
         [](const TAllKinds& o) { return o.RectF == QRectF(0, 0, 0, 0); }},
        {"empty document element", TFormat::Xml, "<TAllKinds/>", TOutcome::Defaults, kept},
        {"malformed float in XML", TFormat::Xml, "<TAllKinds><Ratio>1,5</Ratio></TAllKinds>", TOutcome::Throws},
        {"malformed float in JSON", TFormat::Json, R"({"Ratio":"abc"})", TOutcome::Throws},
        {"unknown set member", TFormat::Json, R"({"Styles":"[fsBold,fsWavy]"})", TOutcome::Throws},
        {"truncated XML", TFormat::Xml, "<TAllKinds><Count>1</Count><Inner><Title>x", TOutcome::Throws},
        {"truncated JSON", TFormat::Json, R"({"Count":1,"Inner":{"Title":"x")", TOutcome::Throws},
        {"empty input", TFormat::Json, "", TOutcome::Throws},
        {"empty XML input", TFormat::Xml, "", TOutcome::Throws},
        {"JSON array as root", TFormat::Json, "[1,2]", TOutcome::Throws},
        {"value where an object belongs", TFormat::Json, R"({"Inner":"text"})", TOutcome::Throws},
        {"value where a list belongs", TFormat::Json, R"({"Numbers":5})", TOutcome::Throws},
        {"XML with a DTD entity", TFormat::Xml,
         "<!DOCTYPE x [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><TAllKinds><Title>&e;</Title></TAllKinds>",
         TOutcome::Defaults, [](const TAllKinds& o) { return !o.Title.contains(QLatin1String("root")); }},
    };
    for (const TCase& c : cases) {
        if (c.Outcome == TOutcome::Throws) {
            // Only the base class Exception is asked for, since the exact class may differ from
            // row to row.
            EXPECT_THROW(ReadObject<TAllKinds>(c.Format, c.Document), Exception) << c.Name;
            continue;
        }
        std::unique_ptr<TAllKinds> back;
        // The exception is caught so that the failure carries the row's name and the remaining
        // rows still run.
        try {
            back = ReadObject<TAllKinds>(c.Format, c.Document);
        } catch (const Exception& e) {
            ADD_FAILURE() << c.Name << ": " << qPrintable(e.Message());
            continue;
        }
        ASSERT_TRUE(back) << c.Name;
        EXPECT_TRUE(c.Check(*back)) << c.Name;
    }
}

TEST(SerialBadInputTest, DeeplyNestedDocumentsAreRefused)
{
    // Builds 2000 objects, one in the other, around an empty one, with every bracket closed. The
    // text is valid JSON and Next is a known member, so depth is the only reason left to refuse
    // it.
    QByteArray json;
    for (int i = 0; i < 2000; ++i)
        json += R"({"Next":)";
    json += "{}";
    for (int i = 0; i < 2000; ++i)
        json += "}";
    EXPECT_THROW(ReadObject<TChain>(TFormat::Json, json), EXmlSerializationError);
}

TEST(SerialBadInputTest, NestingOfUnknownMembersIsBoundedAt512)
{
    // {"Title":"t","Deep":[[...]]}: the object and the arrays nest `depth` levels.
    const auto text = [](int depth) {
        return QByteArray(R"({"Title":"t","Deep":)") + QByteArray(depth - 1, '[') + QByteArray(depth - 1, ']') + "}";
    };
    // 512 is the deepest nesting still accepted, and 513 is the first one refused. Both sides are
    // tested so that the limit can't shift by one unnoticed.
    std::unique_ptr<TAllKinds> back = ReadObject<TAllKinds>(TFormat::Json, text(512));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->Title, "t");
    EXPECT_THROW(ReadObject<TAllKinds>(TFormat::Json, text(513)), EXmlSerializationError);
    // Brackets inside texts are no nesting.
    const QByteArray quoted = R"({"Title":")" + QByteArray(600, '[') + R"("})";
    back = ReadObject<TAllKinds>(TFormat::Json, quoted);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->Title.size(), 600);
}

// One part out of range makes the whole record zero; the other parts are not kept.
TEST(SerialBadInputTest, OutOfRangeNumbersInRecordTextsGiveZeros)
{
    // For a rectangle the width and height must fit an int too. From -2147483648 to 0 the width is
    // 2147483648, one too many, though each corner fits. From -5 to 2147483640 it is 2147483645,
    // which is accepted, with a height of 7 + 6 = 13. Fractions are cut off towards zero before
    // the range counts: 2147483647.9 becomes 2147483647 and -3.5 becomes -3.
    const struct {
        const char* Document;
        std::function<bool(const TAllKinds&)> Check;
    } cases[] = {
        {R"j({"Rect":"(2147483648,2,4,6)"})j", [](const TAllKinds& o) { return o.Rect == QRect(0, 0, 0, 0); }},
        {R"j({"Rect":"(-2147483648,0,2147483647,1)"})j", [](const TAllKinds& o) { return o.Rect == QRect(0, 0, 0, 0); }},
        {R"j({"Rect":"(1e300,2,4,6)"})j", [](const TAllKinds& o) { return o.Rect == QRect(0, 0, 0, 0); }},
        {R"j({"Rect":"(-2147483648,0,0,2147483647)"})j", [](const TAllKinds& o) { return o.Rect == QRect(0, 0, 0, 0); }},
        {R"j({"Rect":"(-5,-6,2147483640,7)"})j", [](const TAllKinds& o) { return o.Rect == QRect(-5, -6, 2147483645, 13); }},
        {R"j({"Size":"(2147483648,1)"})j", [](const TAllKinds& o) { return o.Size == QSize(0, 0); }},
        {R"j({"Size":"(2147483647,-2147483648)"})j", [](const TAllKinds& o) { return o.Size == QSize(2147483647, -2147483647 - 1); }},
        {R"j({"Point":"(-1e19,3)"})j", [](const TAllKinds& o) { return o.Point == QPoint(0, 0); }},
        {R"j({"Point":"(2147483647.9,-3.5)"})j", [](const TAllKinds& o) { return o.Point == QPoint(2147483647, -3); }},
    };
    for (const auto& c : cases) {
        std::unique_ptr<TAllKinds> back = ReadObject<TAllKinds>(TFormat::Json, c.Document);
        // Bad numbers inside a record text are no error for the document: the object is still
        // created.
        ASSERT_TRUE(back) << c.Document;
        EXPECT_TRUE(c.Check(*back)) << c.Document;
    }
}

TEST(SerialShapeTest, JsonTextIsPlainAsciiWithUnicodeEscapes)
{
    TAllKinds o;
    // Covers control characters, the two characters JSON must escape, the tilde as the last
    // printable ASCII character, a letter beyond ASCII and a character beyond 16 bits.
    o.Title = QStringLiteral("a\tb\nc\r\x01\x1f \\ \" ~\u00e9\U0001F600");
    const QByteArray json = TJsonSerializer(QMetaType::fromType<TAllKinds*>()).Serialize(QVariant::fromValue(&o));
    EXPECT_TRUE(json.contains(R"("Title":"a\u0009b\u000ac\u000d\u0001\u001f \\ \" ~\u00e9\ud83d\ude00")"))
        << json.constData();
    // Checks the whole document, not just Title. The cast to uchar keeps bytes from 0x80 up
    // positive where char is signed, so the failure message shows the real byte value.
    for (const char c : json)
        EXPECT_TRUE(uchar(c) >= 0x20 && uchar(c) < 0x7f) << int(uchar(c));
    std::unique_ptr<TAllKinds> back = ReadObject<TAllKinds>(TFormat::Json, json);
    ASSERT_TRUE(back);
    // The reader has to join the surrogate pair again for the two texts to be equal.
    EXPECT_EQ(back->Title, o.Title);
}

TEST(SerialBadInputTest, UnsupportedValueTypesAreNamed)
{
    try {
        // The declared type, a list of variants, says nothing about its elements, so the
        // unsupported QUrl comes to light only when the element is written.
        TJsonSerializer(QMetaType::fromType<QVariantList>()).Serialize(QVariant(QVariantList{QVariant(QUrl())}));
        ADD_FAILURE() << "expected an error";
    } catch (const EXmlSerializationError& e) {
        // The message ends with the element's type, not the list's, which tells the user what to
        // look for.
        EXPECT_EQ(e.Message(), QStringLiteral("Type not Supported, yet...QUrl"));
    }
}

} // namespace
