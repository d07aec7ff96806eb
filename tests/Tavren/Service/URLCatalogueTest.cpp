// The address catalogue: regions, configured hosts, rebuilding on language changes.
#include "PCommon/DataFolderScope.h"
#include "PCommon/Language/ULanguageFactory.h"
#include "PCommon/Language/UWireLanguage.h"
#include "Tavren/Service/UURLHelper.h"
#include <gtest/gtest.h>
#include <QByteArray>
#include <utility>
#include <vector>

namespace {

// The values differ from one another, so a text built from the wrong host fails its comparison.
// The two design addresses are not in this list and keep whatever the settings give.
const std::vector<std::pair<TServiceAddress, QString>> TestAddresses {
    { TServiceAddress::saChinaApiHost, "http://127.0.0.1:1/cn-api" },
    { TServiceAddress::saJapanApiHost, "http://127.0.0.1:1/jp-api" },
    { TServiceAddress::saIntlApiHost, "http://127.0.0.1:1/api" },
    { TServiceAddress::saChinaWebsite, "http://127.0.0.1:1/cn-web" },
    { TServiceAddress::saIntlWebsite, "http://127.0.0.1:1/web" },
    { TServiceAddress::saChinaDocSite, "http://127.0.0.1:1/cn-doc" },
    { TServiceAddress::saIntlDocSite, "http://127.0.0.1:1/doc" },
    { TServiceAddress::saIntlHelpSite, "http://127.0.0.1:1/help" },
    { TServiceAddress::saChinaDemoHost, "http://127.0.0.1:1/cn-demo" },
    { TServiceAddress::saIntlDemoHost, "http://127.0.0.1:1/demo" },
    { TServiceAddress::saChinaHandOffSite, "http://127.0.0.1:1/cn-handoff" },
    { TServiceAddress::saIntlHandOffSite, "http://127.0.0.1:1/handoff" },
    { TServiceAddress::saChinaSupportEmail, "cn@127.0.0.1" },
    { TServiceAddress::saIntlSupportEmail, "intl@127.0.0.1" },
    { TServiceAddress::saSocialPage1, "http://127.0.0.1:1/social1" },
    { TServiceAddress::saSocialPage2, "http://127.0.0.1:1/social2" },
};

// Every address set to a loopback value of its own for one test; all settings restored
// (and the catalogue rebuilt from them) afterwards.
class URLCatalogue : public ::testing::Test {
protected:
    // Only stores the settings. A test picks its region itself by calling RefreshURLs.
    void SetUp() override
    {
        for (const auto& a : TestAddresses)
            SetServiceAddress(a.first, a.second);
    }
    // An empty string takes an override back, so the environment or the default counts again for
    // later tests.
    void TearDown() override
    {
        for (const auto& a : TestAddresses)
            SetServiceAddress(a.first, QString());
    }
};

// Every address of the table but the one that continues another, with its number.
std::vector<std::pair<int, QString>> AllCatalogueTexts()
{
    // Keeps the number beside the text because entries are skipped: the position in the list is
    // not the number of the address.
    std::vector<std::pair<int, QString>> texts;
    for (int i = 0; i < WireAddressCount(); ++i)
        if (TWireAddress(i) != TWireAddress::VexoAppList)
            texts.emplace_back(i, WireAddress(TWireAddress(i)));
    return texts;
}

// Tells only that the text begins with one of the test values, not that it is the right one for
// the region. RegionsChooseHostsVersionsAndPages checks that choice.
bool StartsWithConfiguredAddress(const QString& text)
{
    for (const auto& a : TestAddresses)
        if (text.startsWith(a.second))
            return true;
    return false;
}

TEST_F(URLCatalogue, EveryAddressComesFromTheSettingsInEveryRegion)
{
    // The order matters for the demo entries: Japanese follows Chinese, so DemoHelp still holds
    // its China text by then, is not empty and goes through the check below like the others.
    for (TWireLanguageLocale locale : { mslEnglish, mslChinese, mslJapanese }) {
        TURLHelper::RefreshURLs(locale);
        for (const auto& [name, text] : AllCatalogueTexts()) {
            // Outside the China region these two are left empty (or as they were).
            const bool chinaOnly
                = TWireAddress(name) == TWireAddress::MoreDemo || TWireAddress(name) == TWireAddress::DemoHelp;
            // Skips an empty text only. An old China text left over here must still begin with a
            // configured address.
            if (chinaOnly && locale != mslChinese && text.isEmpty())
                continue;
            EXPECT_TRUE(StartsWithConfiguredAddress(text)) << name << " = " << qPrintable(text) << " locale " << locale;
        }
        // The one text that is no address of its own: it continues another one.
        EXPECT_TRUE(WireAddress(TWireAddress::VexoAppList).startsWith("&next=http://127.0.0.1:1/cn-handoff/"));
    }
}

TEST_F(URLCatalogue, RegionsChooseHostsVersionsAndPages)
{
    // The Japanese and English rows differ in the API host alone, jp-api against api, both with
    // v6. The Chinese row has v7 and its own hosts throughout, so a mix-up with that region shows
    // in any column.
    const struct {
        TWireLanguageLocale locale;
        QString login, website, help, demo, email, sprite, startHelp1, teamInfo, newFeatures, vexoSite, mainHelp;
    } cases[] = {
        { mslChinese, "http://127.0.0.1:1/cn-api/v7/user/login", "http://127.0.0.1:1/cn-web",
          "http://127.0.0.1:1/cn-doc", "http://127.0.0.1:1/cn-demo", "cn@127.0.0.1",
          "http://127.0.0.1:1/cn-web/skill/single/sdsqOp", "http://127.0.0.1:1/cn-doc/?p=2811",
          "http://127.0.0.1:1/cn-doc/?cat=97", "http://127.0.0.1:1/cn-doc/?p=2450",
          "http://127.0.0.1:1/cn-handoff", "http://127.0.0.1:1/cn-doc/?p=2400" },
        { mslJapanese, "http://127.0.0.1:1/jp-api/v6/user/login", "http://127.0.0.1:1/web",
          "http://127.0.0.1:1/help/wirefold", "http://127.0.0.1:1/demo", "intl@127.0.0.1",
          "http://127.0.0.1:1/web/support/question/31", "http://127.0.0.1:1/help/p/41",
          "http://127.0.0.1:1/doc/?p=1453", "http://127.0.0.1:1/web/newfeatures",
          "http://127.0.0.1:1/handoff/app", "http://127.0.0.1:1/doc/?p=1394" },
        { mslEnglish, "http://127.0.0.1:1/api/v6/user/login", "http://127.0.0.1:1/web",
          "http://127.0.0.1:1/help/wirefold", "http://127.0.0.1:1/demo", "intl@127.0.0.1",
          "http://127.0.0.1:1/web/support/question/31", "http://127.0.0.1:1/help/p/41",
          "http://127.0.0.1:1/doc/?p=1453", "http://127.0.0.1:1/web/newfeatures",
          "http://127.0.0.1:1/handoff/app", "http://127.0.0.1:1/doc/?p=1394" },
    };
    for (const auto& c : cases) {
        // The expectations below read the one shared catalogue, so it has to be rebuilt for this
        // row first.
        TURLHelper::RefreshURLs(c.locale);
        const std::string where = "locale " + std::to_string(c.locale);
        EXPECT_EQ(WireAddress(TWireAddress::UserLogin), c.login) << where;
        EXPECT_EQ(WireAddress(TWireAddress::Website), c.website) << where;
        EXPECT_EQ(WireAddress(TWireAddress::HelpBase), c.help) << where;
        EXPECT_EQ(WireAddress(TWireAddress::DemoHost), c.demo) << where;
        EXPECT_EQ(WireAddress(TWireAddress::SupportEmail), c.email) << where;
        EXPECT_EQ(WireAddress(TWireAddress::SpriteHelp), c.sprite) << where;
        EXPECT_EQ(WireAddress(TWireAddress::StartHelp1), c.startHelp1) << where;
        EXPECT_EQ(WireAddress(TWireAddress::TeamInfo), c.teamInfo) << where;
        EXPECT_EQ(WireAddress(TWireAddress::NewFeatures), c.newFeatures) << where;
        EXPECT_EQ(WireAddress(TWireAddress::VexoSite), c.vexoSite) << where;
        EXPECT_EQ(WireAddress(TWireAddress::MainHelp), c.mainHelp) << where;
        // Region-independent ones.
        EXPECT_EQ(WireAddress(TWireAddress::SupportPage), "http://127.0.0.1:1/web/support") << where;
        EXPECT_EQ(WireAddress(TWireAddress::TutorialAutoFitData), "http://127.0.0.1:1/help/p/38") << where;
        // Called without values, WireAddress leaves %s in the text. The host here still follows
        // the region through c.website: cn-web for Chinese, web for the other two.
        EXPECT_EQ(WireAddress(TWireAddress::EnterpriseTeamHelp), c.website + "/go/to?sid=%s&id=teamhelp") << where;
        // Compared with ApiBase, so host and version come from the region: the text ends in
        // cn-api/v7/feedback/error for Chinese and api/v6/feedback/error for English.
        EXPECT_EQ(WireAddress(TWireAddress::FeedbackError), WireAddress(TWireAddress::ApiBase) + "/feedback/error")
            << where;
        EXPECT_EQ(WireAddress(TWireAddress::SyncDelete),
                  WireAddress(TWireAddress::ApiBase) + "/sync/delete?ID=%s&Token=%s")
            << where;
        EXPECT_EQ(WireAddress(TWireAddress::EnterpriseLibShareMemberList),
                  WireAddress(TWireAddress::ApiBase) + "/lib/SharedUsers")
            << where;
    }
}

TEST_F(URLCatalogue, DemoLinksOnlyInTheChinaRegion)
{
    // Starts from an unbuilt catalogue, because DemoHelp outlives a change of region and could
    // still hold a China text from a test that ran before.
    TURLHelper::FinalizeUnit();
    TURLHelper::InitializeUnit();
    EXPECT_TRUE(WireAddress(TWireAddress::ApiBase).isEmpty());
    EXPECT_FALSE(TURLHelper::IsBuilt());

    TURLHelper::RefreshURLs(mslEnglish);
    EXPECT_TRUE(WireAddress(TWireAddress::MoreDemo).isEmpty());
    EXPECT_TRUE(WireAddress(TWireAddress::DemoHelp).isEmpty());

    TURLHelper::RefreshURLs(mslChinese);
    EXPECT_EQ(WireAddress(TWireAddress::MoreDemo), "http://127.0.0.1:1/cn-doc/?cat=60");
    EXPECT_EQ(WireAddress(TWireAddress::DemoHelp), "http://127.0.0.1:1/cn-doc/?p=619");

    // Leaving the China region empties one and leaves the other as it was.
    TURLHelper::RefreshURLs(mslEnglish);
    EXPECT_TRUE(WireAddress(TWireAddress::MoreDemo).isEmpty());
    EXPECT_EQ(WireAddress(TWireAddress::DemoHelp), "http://127.0.0.1:1/cn-doc/?p=619");
}

TEST_F(URLCatalogue, PlaceholdersAreFilledEncoded)
{
    TURLHelper::RefreshURLs(mslEnglish);
    EXPECT_EQ(WireAddress(TWireAddress::SyncDownload, { "tok", "id-1" }),
              "http://127.0.0.1:1/api/v6/sync/download?Token=tok&ID=id-1");
    // Values fill the placeholders in order, not by name: here ID comes first, in the download
    // address Token does. They are percent-encoded, so that the & in "a b&c=d" stays part of the
    // ID instead of starting another parameter; the # in t#1 becomes %23, as it would otherwise
    // cut the query off.
    EXPECT_EQ(WireAddress(TWireAddress::SyncDelete, { "a b&c=d", "t#1" }),
              "http://127.0.0.1:1/api/v6/sync/delete?ID=a%20b%26c%3Dd&Token=t%231");
    // Missing values leave the rest of the pattern as it is.
    EXPECT_EQ(WireAddress(TWireAddress::SyncDownload, { "tok" }),
              "http://127.0.0.1:1/api/v6/sync/download?Token=tok&ID=%s");

    // VexoAppList begins with &next= and so makes sense only behind a query that is already open,
    // here the one holding the token.
    EXPECT_EQ(VexoAppListURL("t0k3n"),
              "http://127.0.0.1:1/web/auto-signin?token=t0k3n" + WireAddress(TWireAddress::VexoAppList));
    EXPECT_TRUE(WireAddress(TWireAddress::VexoAppList).startsWith("&next=http://127.0.0.1:1/cn-handoff/"));
    // The & inside the nested address has to be written as %26, or it would end the next parameter
    // and start one of the outer address.
    EXPECT_TRUE(WireAddress(TWireAddress::VexoAppList).contains("create=onlineDesign%26"));
    EXPECT_TRUE(WireAddress(TWireAddress::VexoRPLanding)
                    .startsWith("http://127.0.0.1:1/web/auto-signin?token=%s&next=http://127.0.0.1:1/help/p/209/"));
}

TEST(URLCatalogueSettings, DefaultsReachNothingAndTheEnvironmentPointsElsewhere)
{
    // Runs over the numbers from 0 to saSocialPage2. The two design addresses are checked by name
    // further down.
    for (int i = 0; i <= int(TServiceAddress::saSocialPage2); ++i) {
        const auto address = TServiceAddress(i);
        EXPECT_TRUE(DefaultServiceAddress(address).contains(".invalid")) << i;
    }
    // An unset variable also reads as empty, so the end of the test unsets it again instead of
    // leaving it set to nothing.
    const QByteArray oldService = qgetenv("WIREFOLD_SERVICE_HOST");
    const QByteArray oldJapan = qgetenv("WIREFOLD_HOST_API_JP");
    // A variable for a single host beats the general service host, as the Japanese one shows
    // below, so these two must be absent for the fallback to appear.
    qunsetenv("WIREFOLD_HOST_API");
    qunsetenv("WIREFOLD_HOST_API_CN");
    qputenv("WIREFOLD_SERVICE_HOST", "http://127.0.0.1:4711/");
    qputenv("WIREFOLD_HOST_API_JP", "http://127.0.0.1:4712");
    // The slash at the end of the service host is dropped, so that a path can be joined on with
    // its own.
    EXPECT_EQ(GetServiceAddress(TServiceAddress::saIntlApiHost), "http://127.0.0.1:4711");
    EXPECT_EQ(GetServiceAddress(TServiceAddress::saChinaApiHost), "http://127.0.0.1:4711");
    EXPECT_EQ(GetServiceAddress(TServiceAddress::saJapanApiHost), "http://127.0.0.1:4712");
    // The service host stands only for the service API, not for the web pages.
    EXPECT_EQ(GetServiceAddress(TServiceAddress::saIntlWebsite), DefaultServiceAddress(TServiceAddress::saIntlWebsite));
    // The stand-in serves the design service below its own prefix.
    for (const auto address : {TServiceAddress::saDesignApiHost, TServiceAddress::saDesignWebHost})
        EXPECT_TRUE(DefaultServiceAddress(address).contains(".invalid"));
    // The derived value is expected only while this variable is empty: the service host with
    // /design added.
    if (qEnvironmentVariableIsEmpty("WIREFOLD_HOST_DESIGN")) {
        EXPECT_EQ(GetServiceAddress(TServiceAddress::saDesignApiHost), "http://127.0.0.1:4711/design");
    }
    if (qEnvironmentVariableIsEmpty("WIREFOLD_HOST_DESIGN_WEB")) {
        EXPECT_EQ(GetServiceAddress(TServiceAddress::saDesignWebHost), "http://127.0.0.1:4711/design/home");
    }
    // A setting made in the program wins over the environment, until it is taken back.
    SetServiceAddress(TServiceAddress::saIntlApiHost, "http://127.0.0.1:4713");
    EXPECT_EQ(GetServiceAddress(TServiceAddress::saIntlApiHost), "http://127.0.0.1:4713");
    SetServiceAddress(TServiceAddress::saIntlApiHost, QString());
    EXPECT_EQ(GetServiceAddress(TServiceAddress::saIntlApiHost), "http://127.0.0.1:4711");

    qputenv("WIREFOLD_SERVICE_HOST", oldService);
    qputenv("WIREFOLD_HOST_API_JP", oldJapan);
    if (oldService.isEmpty())
        qunsetenv("WIREFOLD_SERVICE_HOST");
    if (oldJapan.isEmpty())
        qunsetenv("WIREFOLD_HOST_API_JP");
}

TEST(URLCatalogueSettings, LanguageChangesRebuildTheCatalogue)
{
    DataFolderScope data;
    const QByteArray oldHost = qgetenv("WIREFOLD_HOST_API");
    qputenv("WIREFOLD_HOST_API", "http://127.0.0.1:5001");
    // Emptied first, so that the address found after LoadDefaultLanguage can only have been built
    // by it.
    TURLHelper::FinalizeUnit();
    TURLHelper::InitializeUnit();
    ASSERT_TRUE(WireAddress(TWireAddress::ApiBase).isEmpty());

    // The first language the manager applies builds the catalogue.
    TLanguageFactory factory;
    TLanguageManager manager(&factory);
    // Without a language the addresses below mean nothing, so the test stops here on failure. The
    // result is the international host with v6.
    ASSERT_TRUE(manager.LoadDefaultLanguage());
    EXPECT_EQ(WireAddress(TWireAddress::ApiBase), "http://127.0.0.1:5001/v6");
    EXPECT_EQ(WireAddress(TWireAddress::UserRefresh), "http://127.0.0.1:5001/v6/user/userinfo");

    // Addresses are read from the settings in force, never from a copy made earlier.
    qputenv("WIREFOLD_HOST_API", "http://127.0.0.1:5002");
    // Read before any language signal: the new port 5002 shows at once, so the lookup itself must
    // notice the changed setting.
    EXPECT_EQ(WireAddress(TWireAddress::ApiBase), "http://127.0.0.1:5002/v6");
    // A later rebuild has to arrive at the same addresses, entries under ApiBase included.
    Q_EMIT GetLanguageNotifier()->LanguageChanged();
    EXPECT_EQ(WireAddress(TWireAddress::ApiBase), "http://127.0.0.1:5002/v6");
    EXPECT_EQ(WireAddress(TWireAddress::UserRefresh), "http://127.0.0.1:5002/v6/user/userinfo");
    EXPECT_EQ(WireAddress(TWireAddress::UpdateCheck), "http://127.0.0.1:5002/v6/software/checkNewerVersionForWireupV2");

    // So is a setting changed in the program.
    SetServiceAddress(TServiceAddress::saIntlApiHost, "http://127.0.0.1:5003");
    // The setting beats the variable, which still says 5002.
    EXPECT_EQ(WireAddress(TWireAddress::ApiBase), "http://127.0.0.1:5003/v6");
    // Taken back here because the setting would outlive this test and hide the variable in later
    // ones.
    SetServiceAddress(TServiceAddress::saIntlApiHost, QString());

    if (oldHost.isEmpty())
        qunsetenv("WIREFOLD_HOST_API");
    else
        qputenv("WIREFOLD_HOST_API", oldHost);
}

} // namespace
