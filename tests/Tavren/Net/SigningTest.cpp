// Signing sources, digests and reply verification, and the raw-preserving JSON reader.
#include "Tavren/Tavren.HttpUtils.h"
#include "Tavren/Tavren.JsonScanner.h"
#include "Tavren/Tavren.Error.h"
#include <gtest/gtest.h>
#include "support/TestSupport.h"

namespace {

using SecretScope = testsupport::SignSecretScope;

QString UriSource(const std::vector<std::pair<QString, QString>>& pairs)
{
    TParamHeaders list;
    for (const auto& p : pairs)
        list.Add(p.first, p.second, true);
    return TSortSignatureSource().SortUriSource(list);
}

} // namespace

TEST(SignatureSource, SortsPairsByCodeUnits)
{
    // Whole "name=value" texts are compared, not the names alone. By name "a" would precede "a1",
    // but "1" (0x31) is below "=" (0x3D), so "a1=x" comes first.
    const struct { std::vector<std::pair<QString, QString>> pairs; QString source; } cases[] = {
        { { { "a", "1" }, { "b", "2" }, { "ab", "3" } }, "a=1&ab=3&b=2" },   // "=" sorts before "b"
        { { { "a", "y" }, { "a1", "x" } }, "a1=x&a=y" },                    // "1" sorts before "="
        { { { "a", "1" }, { "B", "1" } }, "B=1&a=1" },                      // upper case first
        { { { "k", "%20x" } }, "k=%20x" },                                  // values as stored
        { {}, "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(UriSource(c.pairs), c.source);
}

TEST(SignatureSource, JsonSourceUnbracketsAndKeepsNumberText)
{
    // Names are sorted at every level and nested objects lose their braces, so {"b":[1,2],"a":"x"}
    // becomes a=x&b=1,2. Numbers keep their written text: 1.50 stays 1.50. Only a top-level "sign"
    // is taken out and handed back, and one inside a nested object stays in the source.
    const struct { const char* json; const char* source; const char* sign; } cases[] = {
        { R"({"code":0,"payload":{"b":[1,2],"a":"x"},"sign":"S1"})", "code=0&payload=a=x&b=1,2", "S1" },
        { R"({"sign":"S2","payload":{"b":[1,2],"a":"x"},"code":0})", "code=0&payload=a=x&b=1,2", "S2" },
        { R"({"price":1.50,"id":123456789012345678901234,"e":-2.5E+3})", "e=-2.5E+3&id=123456789012345678901234&price=1.50", "" },
        { R"({"t":true,"f":false,"n":null,"s":"a\"b"})", "f=false&n=null&s=a\"b&t=true", "" },
        { R"({"list":[[1,2],{"x":1},"s"]})", "list=1,2,,s", "" },           // an object in an array is empty
        { R"({"inner":{"sign":"keep"},"sign":"top"})", "inner=sign=keep", "top" },
        { R"([3,"a",[4]])", "3,a,4", "" },
    };
    for (const auto& c : cases) {
        // The old value shows that the output is overwritten even when the JSON has no signature,
        // so a caller cannot pick up one from an earlier reply.
        QString sign = QStringLiteral("stale");
        EXPECT_EQ(TSortSignatureSource().SortJsonSource(QString::fromUtf8(c.json), sign), QString::fromUtf8(c.source)) << c.json;
        EXPECT_EQ(sign, QString::fromUtf8(c.sign)) << c.json;
    }
}

TEST(SignatureSource, JsonSourceRejectsWhatIsNoObjectOrArray)
{
    // Single values that are valid JSON are refused as well, and so is anything that follows a
    // complete object.
    for (const char* text : { "", "42", "\"s\"", "{\"a\":", "<html>", "{\"a\":1} x" }) {
        QString sign;
        EXPECT_THROW(TSortSignatureSource().SortJsonSource(QString::fromUtf8(text), sign), Exception) << text;
    }
}

TEST(Signature, DigestIsUpperHexOfSourceAndSecret)
{
    TMD5Signature md5;
    EXPECT_EQ(md5.Signature("a=1&ab=3&b=2", "secret"), "99F93D00A9CC644615F634AB72BA7B76");
    EXPECT_EQ(md5.Signature(QString::fromUtf8("n=\u00fc"), "s"), "4466B357FBA626183EF85B356D7CAE3D");   // UTF-8
    // A blank source or an empty secret gives an empty string instead of a digest, so a caller can
    // tell that nothing was signed.
    EXPECT_EQ(md5.Signature("  \t", "secret"), "");
    EXPECT_EQ(md5.Signature("a=1", ""), "");
}

TEST(Signature, BuiltInSecretIsFortyLowerCaseCharactersAndASetting)
{
    const QString builtIn = GetSignSecret();
    EXPECT_EQ(builtIn.size(), 40);
    EXPECT_EQ(builtIn, builtIn.toLower());
    {
        // The scope puts the former secret back when the block ends, which the last check relies
        // on.
        SecretScope scope("other");
        EXPECT_EQ(GetSignSecret(), "other");
    }
    EXPECT_EQ(GetSignSecret(), builtIn);
}

TEST(Signature, VerifiesRepliesSignedOverTheirText)
{
    SecretScope scope("secret");
    // The members are not in sorted order here and the signature still holds, because the source
    // is sorted before it is hashed. Changing 0 to 0.0 keeps the value but alters that source, so
    // the signature fails.
    const QString good = QStringLiteral(R"({"payload":{"a":"x","b":[1,2]},"code":0,"sign":"D9BD67568F535D3A81AD034A7116327F"})");
    const struct { QString json; bool valid; } cases[] = {
        { good, true },
        { QString(good).replace("D9BD", "d9bd"), false },                              // case-sensitive
        { QString(good).replace("\"code\":0", "\"code\":0.0"), false },               // number text counts
        { R"({"code":0,"payload":{"a":"x","b":[1,2]}})", false },                    // no signature
        { R"({"code":0,"payload":{"a":"x","b":[1,2]},"sign":""})", false },
        { R"(["D9BD67568F535D3A81AD034A7116327F"])", false },
        { "not json", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(TSignature().IsValidSignature(c.json), c.valid) << qPrintable(c.json);
}

TEST(Signature, NonceIsTenCharactersAndVaries)
{
    TSignature s;
    const QString a = s.BuildRandcode();
    const QString b = s.BuildRandcode();
    EXPECT_EQ(a.size(), 10);
    EXPECT_NE(a, b);
}

TEST(Signature, NonceComesFromTheInstalledSource)
{
    THttpRequestSetting& setting = THttpRequestSetting::Instance();
    int calls = 0;
    // The source refers to the local counter, so it has to be removed before the test returns. It
    // receives the wanted length, which is 10 here.
    setting.SetNonceSource([&](int length) { ++calls; return QString(length, QLatin1Char('n')); });
    EXPECT_EQ(TSignature().BuildRandcode(), "nnnnnnnnnn");
    EXPECT_EQ(calls, 1);
    setting.SetNonceSource(nullptr);
    EXPECT_NE(TSignature().BuildRandcode(), "nnnnnnnnnn");
    EXPECT_EQ(calls, 1);
}

TEST(JsonScanner, DecodesStringsAndKeepsOrder)
{
    const TJsonRawValue v = ScanJson(QByteArray("\xEF\xBB\xBF { \"z\" : \"\\u00e9\\ud83d\\ude00\\n\\/\", \"a\": [ ] , \"m\":{} } "));
    ASSERT_TRUE(v.isObject());
    ASSERT_EQ(v.members.size(), 3u);
    // Members stay in the order written, "z" before "a". Sorting is left to the signature source.
    EXPECT_EQ(v.members[0].first, "z");
    EXPECT_EQ(v.members[0].second.text, QString::fromUtf8("\u00e9\U0001F600\n/"));
    EXPECT_TRUE(v.member("a")->isArray());
    EXPECT_TRUE(v.member("m")->isObject());
    // A missing member gives a null pointer, so the result has to be checked before use unless the
    // member is known to exist.
    EXPECT_EQ(v.member("missing"), nullptr);
}

TEST(JsonScanner, RejectsMalformedInput)
{
    // 600 arrays inside one another are well-formed JSON, so this text is refused for its depth
    // alone.
    const QByteArray deep = QByteArray(600, '[') + QByteArray(600, ']');
    for (const QByteArray& text : { QByteArray("{\"a\" 1}"), QByteArray("[1,]"), QByteArray("01"), QByteArray("1."),
                                    QByteArray("\"open"), QByteArray("\"tab\there\""), QByteArray("\"\\x\""),
                                    QByteArray("tru"), QByteArray("{} {}"), deep })
        EXPECT_THROW(ScanJson(text), EJsonScanError) << text.left(40).constData();
}
