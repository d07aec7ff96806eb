// Values handed to service calls: query building, colours, publishing options, platforms.
#include "PCommon/Consts/UWirefoldOptions.h"
#include "Tavren/Service/UHttpUtilsEx.h"
#include "Tavren/Service/UServiceClient.h"
#include <gtest/gtest.h>

// Each case runs the way a caller builds a URL: PrepareQueryURL once, then AppendQueryPair for
// each pair. A pair counts as present only if key and value match as a whole, in encoded form:
// "pid=55" does not hide "id=5", and "id=4" does not stop "id=5" from being added.
TEST(CallValues, QueryPairsAreEncodedOrderedAndNotRepeated)
{
    const struct {
        const char* name;
        QString url;
        std::vector<std::pair<QString, QString>> pairs;   // the last one without "&"
        QString expected;
    } cases[] = {
        { "ends with ?", "http://h/p?", { { "id", "5" }, { "name", "a" }, { "clientversion", "3.6.2.1" } },
          "http://h/p?id=5&name=a&clientversion=3.6.2.1" },
        { "no query yet", "http://h/p", { { "id", "5" } }, "http://h/p?id=5" },
        { "query present", "http://h/p?x=1", { { "id", "5" } }, "http://h/p?x=1&id=5" },
        { "ends with &", "http://h/p?x=1&", { { "id", "5" } }, "http://h/p?x=1&id=5" },
        { "already present is kept once", "http://h/p?clientversion=3.6.2.1",
          { { "id", "5" }, { "clientversion", "3.6.2.1" } }, "http://h/p?clientversion=3.6.2.1&id=5&" },
        { "same key, other value is added", "http://h/p?id=4", { { "id", "5" } }, "http://h/p?id=4&id=5" },
        { "a longer pair is not the same pair", "http://h/p?pid=55", { { "id", "5" } }, "http://h/p?pid=55&id=5" },
        { "reserved characters are encoded", "http://h/p",
          { { "q", "a b&c=d#e+f" }, { "t", QString::fromUtf8("\u00fc/?") } },
          "http://h/p?q=a%20b%26c%3Dd%23e%2Bf&t=%C3%BC%2F%3F" },
        { "encoded pair already present", "http://h/p?q=a%20b", { { "q", "a b" } }, "http://h/p?q=a%20b&" },
        { "a fragment is not the query", "http://h/p?x=1#id=5", { { "id", "5" } }, "http://h/p?x=1#id=5&id=5" },
    };
    for (const auto& c : cases) {
        QString url = PrepareQueryURL(c.url);
        // The flag asks for a trailing "&" and is true for all but the last pair; with three pairs
        // it is true, true, false. The URL is extended in place, so the pairs have to be appended
        // in order.
        for (size_t i = 0; i < c.pairs.size(); ++i)
            AppendQueryPair(url, c.pairs[i].first, c.pairs[i].second, i + 1 < c.pairs.size());
        EXPECT_EQ(url.toStdString(), c.expected.toStdString()) << c.name;
    }
}

TEST(CallValues, ParameterValuesAsText)
{
    // Booleans read as capitalised words, unlike the lower-case true and false in the JSON that
    // BuildShareOptionsJson writes.
    const struct {
        QVariant value;
        QString text;
    } cases[] = {
        { QVariant(QStringLiteral("abc")), "abc" },
        { QVariant(true), "True" },
        { QVariant(false), "False" },
        { QVariant(42), "42" },
        { QVariant(-1.5), "-1.5" },
        { QVariant(), "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(MakeHeaderParam("k", c.value).ValueText(), c.text) << qPrintable(c.text);
    // Here the kind is passed explicitly. Only the kind and the key are checked, not the text of
    // the value.
    const THeaderParam file = MakeHeaderParam("f", QStringLiteral("/tmp/a.png"), TParamValueKind::FhFile);
    EXPECT_EQ(file.HeaderType, TParamValueKind::FhFile);
    EXPECT_EQ(file.Key, "f");
}

TEST(CallValues, ColorsAsWebText)
{
    // Alpha is the top byte, followed by red, green and blue. 0xFF41C7D6 splits into FF, 41, C7,
    // D6, which gives 65, 199, 214 at full opacity. The hex form drops alpha; the rgba form writes
    // it as a fraction of 255 with two decimals: 0x80 is 128 / 255 = 0.50 and 0x0A is 10 / 255 =
    // 0.04.
    const struct {
        TAlphaColor color;
        QString hex;
        QString rgba;
    } cases[] = {
        { 0xFF41C7D6, "#41C7D6", "rgba(65,199,214,1.00)" },
        { 0x80000000, "#000000", "rgba(0,0,0,0.50)" },
        { 0x00FFFFFF, "#FFFFFF", "rgba(255,255,255,0.00)" },
        { 0x0A0B0C0D, "#0B0C0D", "rgba(11,12,13,0.04)" },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ColorToWebText(c.color, false), c.hex);
        EXPECT_EQ(ColorToWebText(c.color, true), c.rgba);
    }
}

TEST(CallValues, ShareOptionsJsonKeepsTheServiceOrderAndLeavesOutLocalOptions)
{
    THtmlOptions o;
    o.LogoURL = QString::fromUtf8("http://h/logo \u00e9.png");
    o.BackgroundColor = 0xFFC4C4C4;
    o.ShellOS = "iPhone";
    o.ShowControlPanel = true;
    o.ShowIOSGuide = false;
    o.AlwayDisplayLink = true;
    o.DisplayLinkWhenMouseOver = false;
    o.DisplayRemarkWhenMouseOver = true;
    o.DisplayMarkupCom = false;
    o.ShowQRCode = true;
    o.HintLinks = false;
    o.ScrollRemarks = true;
    o.IsShowAllPageNode = false;
    o.IsShowPreviewTools = true;
    o.DisplayRemarkFlag = true;
    // This option and BrowserIcon are set but have no key in the expected text, so the test fails
    // if either starts to be written.
    o.ShowInvitationInfo = true;
    o.BrowserIcon = "icon.ico";
    EXPECT_EQ(BuildShareOptionsJson(o),
              "{\"logo\":\"http://h/logo \\u00e9.png\",\"background\":\"#C4C4C4\",\"shell\":\"iPhone\","
              "\"showControlPanel\":true,\"iOSGuide\":false,\"alwaysShowLinks\":true,\"hoverShowLinks\":false,"
              "\"hoverShowRemarks\":true,\"showComments\":false,\"showQRCode\":true,\"hintLinks\":false,"
              "\"scrollRemarks\":true,\"isShowAllPageNode\":false,\"isShowPreviewTools\":true,\"showRemarkFlag\":true}");
}

TEST(CallValues, PlatformByName)
{
    // Names match whole and with exact case. "wtweb" and "Web" are therefore unknown and fall back
    // to WtMobile, the same result that the name "WtMobile" gives.
    const struct {
        QString text;
        TWirePlatform platform;
    } cases[] = {
        { "WtMobile", TWirePlatform::WtMobile }, { "WtPad", TWirePlatform::WtPad },
        { "WtWeb", TWirePlatform::WtWeb },       { "WtDesktop", TWirePlatform::WtDesktop },
        { "WtBlank", TWirePlatform::WtBlank },   { "WtCustom", TWirePlatform::WtCustom },
        { "wtweb", TWirePlatform::WtMobile },    { "", TWirePlatform::WtMobile },
        { "Web", TWirePlatform::WtMobile },
    };
    for (const auto& c : cases)
        EXPECT_EQ(StrToWirePlatform(c.text), c.platform) << qPrintable(c.text);
}

TEST(CallValues, PublishingOptionsFollowTheUsersExportAndPreviewOptions)
{
    TAppOption options;
    // Both references point into options, so the assignments below change what FillHtmlOptions
    // reads.
    TExportData& e = *options.GetExportData();
    TPreviewData& p = *options.GetPreview();
    // Every source option gets a value of its own, so that a crossed wire shows.
    e.IsHtmlShowControllerPanel = true;
    e.IsHtmlShowQRCode = false;
    e.IsHtmlShowInvitationInfo = true;
    e.IsHtmlShowIOSGuide = false;
    e.IsHtmlShowAllPageNode = true;
    // Set opposite to IsHtmlShowPreviewTools, so the result tells which of the two was read.
    e.IsAppShowPreviewTools = false;
    e.IsHtmlShowPreviewTools = true;   // not the one the service reads
    p.IsHintLinksWhenClick = true;
    p.IsScrollComments = false;
    p.PreviewBackgroundColor = 0xFF102030;
    p.IsPreviewDisplayLinkArea = true;
    p.IsPreviewLinkAreaWhenHover = false;
    p.IsPreviewDisplayCommentComs = true;
    p.IsPreviewDisplayRemark = false;
    p.IsShowRemarkFlag = true;

    THtmlOptions o;
    // FillHtmlOptions has no say over the icon and the logo; these marks must still be there after
    // the call.
    o.BrowserIcon = "keep.ico";
    o.LogoURL = "keep.png";
    // A leftover from an earlier use, which the call has to overwrite.
    o.ShellOS = "stale";
    FillHtmlOptions(TShellOS::SoIOS, TWirePlatform::WtWeb, o, options);
    EXPECT_TRUE(o.ShowControlPanel);
    EXPECT_FALSE(o.ShowQRCode);
    EXPECT_TRUE(o.ShowInvitationInfo);
    EXPECT_FALSE(o.ShowIOSGuide);
    EXPECT_TRUE(o.IsShowAllPageNode);
    // False comes from IsAppShowPreviewTools; reading the Html option would give true.
    EXPECT_FALSE(o.IsShowPreviewTools);
    EXPECT_TRUE(o.HintLinks);
    EXPECT_FALSE(o.ScrollRemarks);
    // The colour is carried over whole, alpha byte included. It is cut down to "#102030" form only
    // when the JSON is built.
    EXPECT_EQ(o.BackgroundColor, 0xFF102030u);
    EXPECT_TRUE(o.AlwayDisplayLink);
    EXPECT_FALSE(o.DisplayLinkWhenMouseOver);
    // DisplayMarkupCom follows IsPreviewDisplayCommentComs, while DisplayRemarkWhenMouseOver
    // follows IsPreviewDisplayRemark. The two sources hold opposite values, so swapping them fails
    // here.
    EXPECT_TRUE(o.DisplayMarkupCom);
    EXPECT_FALSE(o.DisplayRemarkWhenMouseOver);
    EXPECT_TRUE(o.DisplayRemarkFlag);
    EXPECT_EQ(o.ShellOS, "");
    EXPECT_EQ(o.BrowserIcon, "keep.ico");
    EXPECT_EQ(o.LogoURL, "keep.png");

    const struct {
        TShellOS os;
        TWirePlatform platform;
        QString shell;
    } shells[] = {
        { TShellOS::SoIOS, TWirePlatform::WtMobile, "iPhone" },   { TShellOS::SoAndroid, TWirePlatform::WtMobile, "Android" },
        { TShellOS::SoIOS, TWirePlatform::WtPad, "iPad" },        { TShellOS::SoAndroid, TWirePlatform::WtPad, "Tablet" },
        { TShellOS::SoAndroid, TWirePlatform::WtDesktop, "" },    { TShellOS::SoIOS, TWirePlatform::WtCustom, "" },
    };
    // The same o is filled again each time, so every round also has to replace the shell left by
    // the round before. On mobile and pad the name depends on both system and platform: iOS gives
    // "iPhone" or "iPad", Android gives "Android" or "Tablet".
    for (const auto& s : shells) {
        FillHtmlOptions(s.os, s.platform, o, options);
        EXPECT_EQ(o.ShellOS, s.shell) << int(s.platform);
    }
}

TEST(CallValues, ReplyNestingIsBoundedAt512)
{
    // {"code":0,"payload":[[...]]}: the envelope and the arrays nest `depth` levels.
    const auto reply = [](int depth) {
        // The envelope object is the first level, so only depth - 1 arrays are added. A depth of 3
        // gives {"code":0,"payload":[[]]}.
        return QStringLiteral("{\"code\":0,\"payload\":") + QString(depth - 1, QLatin1Char('['))
            + QString(depth - 1, QLatin1Char(']')) + QLatin1Char('}');
    };
    const TServiceReply atBound = ReadServiceReply(reply(512));
    EXPECT_TRUE(atBound.Succeeded);
    EXPECT_TRUE(atBound.Envelope["payload"].is_array());
    // 513 is the first depth past the bound. 100000 is deep enough that a reader recursing without
    // a limit could exhaust the stack.
    for (const int depth : { 513, 100000 }) {
        const TServiceReply tooDeep = ReadServiceReply(reply(depth));
        EXPECT_FALSE(tooDeep.Succeeded) << depth;
        // The envelope itself says code 0, so -2 can only come from the reader. Malformed replies
        // give the same code, which is why the detail text is checked as well.
        EXPECT_EQ(tooDeep.Code, -2) << depth;
        EXPECT_TRUE(tooDeep.Detail.contains(QLatin1String("nests deeper"))) << depth;
    }
}

// Replies are read member by member in the order sent; a repeated name keeps its first
// place with the last value, as the JSON library's own reader does.
TEST(CallValues, RepliesKeepMemberOrderAndTheLastOfARepeatedName)
{
    // The name "b" comes twice, with "a" in between. It has to stay in second place, where it
    // first stood, but hold 3, the later value.
    const TServiceReply reply =
        ReadServiceReply(QStringLiteral(R"({"code":0,"b":1,"a":[true,null,"x",{"k":2.5}],"b":3,"c":{"z":1,"y":{}}})"));
    ASSERT_TRUE(reply.Succeeded);
    QStringList names;
    for (auto it = reply.Envelope.begin(); it != reply.Envelope.end(); ++it)
        names << QString::fromStdString(it.key());
    EXPECT_EQ(names, (QStringList { "code", "b", "a", "c" }));
    EXPECT_EQ(reply.Envelope.dump(), R"({"code":0,"b":3,"a":[true,null,"x",{"k":2.5}],"c":{"z":1,"y":{}}})");
    // In turn: text that ends after a comma, a closing brace too many after a complete object, an
    // array left open, and a name without its colon. The second shows that whatever follows a
    // complete value is an error too.
    for (const char* broken : { R"({"code":0,)", R"({"code":0}})", "[1,2", R"({"a" 1})" }) {
        const TServiceReply bad = ReadServiceReply(QString::fromUtf8(broken));
        EXPECT_FALSE(bad.Succeeded) << broken;
        EXPECT_EQ(bad.Code, -2) << broken;
    }
}

// Numbers outside what an integer holds read as the default, never as whatever the
// conversion happens to give.
TEST(CallValues, IntegerMembersOutOfRangeReadAsTheDefault)
{
    // "top" is the largest qint64, 2^63 - 1, and has to come through exactly, without a detour
    // through double. "over" is 2^64 - 1, which fits only an unsigned integer. "edge" is a double
    // equal to 2^63, one past the largest value, so a range check that lets the bound itself
    // through would fail.
    const TWireJson reply = TWireJson::parse(
        R"({"huge":1e300,"tiny":-1e300,"top":9223372036854775807,"over":18446744073709551615,"edge":9.2233720368547758e18,"frac":41.9,"neg":-7,"text":" 12 "})");
    const struct {
        const char* name;
        qint64 value;
    } cases[] = {
        { "huge", -1 }, { "tiny", -1 }, { "top", 9223372036854775807LL }, { "over", -1 },
        { "edge", -1 }, { "frac", 41 }, { "neg", -7 }, { "text", 12 }, { "missing", -1 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(JsonMemberInt(reply, c.name, -1), c.value) << c.name;
}
