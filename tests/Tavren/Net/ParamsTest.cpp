// Parameter lists, URL splitting and encoding, settings and the transport factory.
#include "Tavren/Tavren.HttpUtils.h"
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

// Checks the parts a request is made of, without any traffic: the requests here are built and read
// but not started, so no server is needed. A query split off by SetURL becomes pairs in the same
// kind of list that the first two tests fill by hand, and GetURL joins them again, so the rules
// for encoding and order carry over from one to the other. The request settings are one shared
// instance, and the test that puts a proxy there also takes it out.
class TProbeRequest : public THttpRequest {
public:
    using THttpRequest::THttpRequest;
};

} // namespace

TEST(ParamHeaders, AddReplacesByTrimmedExactNameAndMovesToTheEnd)
{
    TParamHeaders list;
    list.Add("k", "1");
    list.Add("j", "2");
    list.Add(" k\t", "3");      // trimmed: replaces k
    list.Add("K", "4");         // case matters: a new pair
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(list.GetPairs(0).Header, "j");
    EXPECT_EQ(list.GetPairs(1).Header, "k");
    EXPECT_EQ(list.GetPairs(1).Value, "3");
    EXPECT_EQ(list.GetPairs(2).Header, "K");
    EXPECT_EQ(list.GetValue("k"), "3");
    EXPECT_EQ(list.GetValue("missing"), "");
    EXPECT_THROW(list.GetPairs(3), std::out_of_range);
    // Replaced again after the list was read, and many times over: one pair, at the end.
    list.Add("j", "5");
    for (int i = 0; i < 1000; ++i)
        list.Add("k", QString::number(i));
    ASSERT_EQ(list.Count(), 3);
    // Adding j again turned j, k, K into k, K, j; the first k of the loop made that K, j, k, and
    // the later rounds keep that order.
    EXPECT_EQ(list.GetPairs(0).Header, "K");
    EXPECT_EQ(list.GetPairs(1).Value, "5");
    EXPECT_EQ(list.GetPairs(2).Header, "k");
    EXPECT_EQ(list.GetValue("k"), "999");
    EXPECT_EQ(list.ToURL(), "K=4&j=5&k=999");
    EXPECT_TRUE(list.Contains("k"));
    // Add trims the name it is given, but Contains looks it up as it stands, so a padded name
    // finds nothing.
    EXPECT_FALSE(list.Contains(" k"));
    list.Clear();
    EXPECT_FALSE(list.Contains("k"));
    EXPECT_EQ(list.Count(), 0);
    EXPECT_THROW(list.GetPairs(-1), std::out_of_range);
}

TEST(ParamHeaders, ToUrlEncodesOnlyPlainValues)
{
    TParamHeaders list;
    EXPECT_EQ(list.ToURL(), "");
    list.Add("q", "a b&c");
    // The last argument says the value is in URL form already, so ToURL writes %20x unchanged.
    list.Add("raw", "%20x", true);
    list.Add("u", QString::fromUtf8("\u00fc~-._+/"));
    EXPECT_EQ(list.ToURL(), "q=a%20b%26c&raw=%20x&u=%C3%BC~-._%2B%2F");

    TParamHeaders copy;
    copy.Add("old", "x");
    copy.Assign(list);
    ASSERT_EQ(copy.Count(), 3);
    EXPECT_FALSE(copy.GetPairs(1).IsEncoding);   // Assign drops the URL form flag
    // Without the flag the percent sign counts as plain text and is encoded itself: %20x becomes
    // %2520x. The pair named old is gone, since Assign replaces the content of the list.
    EXPECT_EQ(copy.ToURL(), "q=a%20b%26c&raw=%2520x&u=%C3%BC~-._%2B%2F");
}

TEST(HttpService, UrlEncodeKeepsOnlyUnreservedBytes)
{
    const struct { QString in, out; } cases[] = {
        { "AZaz09-._~", "AZaz09-._~" }, { " ", "%20" }, { "%", "%25" }, { "&=?#+", "%26%3D%3F%23%2B" },
        { QString::fromUtf8("\u4e2d"), "%E4%B8%AD" }, { "", "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(THttpService::URLEncode(c.in), c.out) << qPrintable(c.in);
}

TEST(BaseRequest, UrlSetterSplitsTheQueryAndKeepsItsForm)
{
    TProbeRequest r;
    // The part named flag has no equals sign; it becomes a pair with an empty value, which is why
    // the joined URL ends in "flag=".
    r.SetURL("/a?x=1&y=%20&flag");
    EXPECT_EQ(r.GetParameter()->Count(), 3);
    EXPECT_TRUE(r.GetParameter()->GetPairs(1).IsEncoding);
    EXPECT_EQ(r.GetURL(), "/a?x=1&y=%20&flag=");
    // A value added this way is plain text and gets encoded, while those from the URL keep the
    // form they came in.
    r.AddParameter("z", "a b&c");
    EXPECT_EQ(r.GetURL(), "/a?x=1&y=%20&flag=&z=a%20b%26c");

    TProbeRequest plain("http://h/p");
    EXPECT_EQ(plain.GetURL(), "http://h/p");
    plain.SetURL("http://h/q?");
    EXPECT_EQ(plain.GetURL(), "http://h/q");
}

TEST(RequestSetting, ProxyOfTypeNoneRemovesTheProxy)
{
    THttpRequestSetting& s = THttpRequestSetting::Instance();
    TProxyParams p;
    p.ProxyType = PtHttpProxy;
    p.IpAddress = "127.0.0.1";
    p.Port = 3128;
    s.SetProxyParams(&p);
    ASSERT_TRUE(s.ProxyParams());
    EXPECT_EQ(s.ProxyParams()->Port, 3128);
    p.ProxyType = PtNone;
    // This also cleans up: a proxy left in the shared settings would send later requests of the
    // process to port 3128.
    s.SetProxyParams(&p);
    EXPECT_FALSE(s.ProxyParams());
    EXPECT_EQ(s.SignatureKey(), "sign");
    EXPECT_EQ(s.SignatureNonceStr(), "nonceStr");
}

TEST(ClientTransport, SocksProxyKeepsItsOwnTimeouts)
{
    auto socks = std::make_shared<TProxyParams>();
    socks->ProxyType = PtSocksProxy;
    auto http = std::make_shared<TProxyParams>();
    http->ProxyType = PtHttpProxy;
    const struct { std::shared_ptr<const TProxyParams> proxy; int connect, read; } cases[] = {
        { nullptr, 1000, 2000 }, { http, 1000, 2000 }, { socks, 8000, 60000 },
    };
    for (const auto& c : cases) {
        const auto t = NewClientRequest(wmRead, smNone, 1000, 2000, c.proxy);
        EXPECT_EQ(t->ConnectTimeout, c.connect);
        EXPECT_EQ(t->ReadTimeout, c.read);
    }
}

TEST(BaseRequest, DefaultsFollowTheFramework)
{
    // The request lives on the stack and releases itself by default once it has run, so it must
    // not be started here. Times are in milliseconds.
    TProbeRequest r;
    EXPECT_EQ(r.ConnectTimeout(), 10000);
    EXPECT_EQ(r.ReadTimeout(), 180000);
    EXPECT_TRUE(r.AutoRelease());
    EXPECT_EQ(r.RequestMode(), dmAsynchronous);
    EXPECT_EQ(r.Method(), HmGET);
    EXPECT_EQ(r.GetBodyType(), btFormData);
    EXPECT_FALSE(r.IsWorking());
    EXPECT_FALSE(r.IsCancel());
}
