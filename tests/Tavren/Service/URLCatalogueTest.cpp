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
    void SetUp() override
    {
        for (const auto& a : TestAddresses)
            SetServiceAddress(a.first, a.second);
    }
    void TearDown() override
    {
        for (const auto& a : TestAddresses)
            SetServiceAddress(a.first, QString());
    }
};

// Every process-wide text and every module field, by name.
std::vector<std::pair<const char*, QString>> AllCatalogueTexts()
{
#define T(Name) { #Name, Name }
    std::vector<std::pair<const char*, QString>> texts {
        T(ApiBaseURL), T(WebsiteURL), T(HelpBaseURL), T(DemoHostURL), T(SupportEmail),
        T(LibUploadURL), T(LibCheckURL), T(LibSyncURL), T(LibPatchURL), T(LibDownloadURL), T(LibRemoveURL),
        T(LibShareURL), T(LibUnshareURL), T(LibSharedUsersURL), T(LibPublicLibsURL), T(LibAddPublicLibURL),
        T(LibRemovePublicLibURL), T(SyncRevisionsURL), T(SyncDownloadURL), T(SyncListURL), T(SyncPreSyncURL),
        T(SyncPullURL), T(SyncPushURL), T(SyncExistsURL), T(SyncDeleteURL), T(SyncPublishURL),
        T(SyncUnpublishURL), T(SyncConfigURL), T(SyncSetPasswordURL), T(SyncResetShareInfoURL),
        T(UploadImageURL), T(CoProjectSyncPushURL), T(CoProjectSyncCheckURL), T(CoProjectSyncPullURL),
        T(CoProjectSyncMergeURL), T(CoProjectHasNewerVersionURL), T(CoProjectContributorsURL),
        T(CoProjectAddContributorURL), T(CoProjectRemoveContributorURL), T(UserContactsURL),
        T(TemplateUploadURL), T(TemplateCategoriesURL), T(TemplateListURL), T(TemplateSamplesURL),
        T(SamplePagesURL), T(TemplateDownloadURL), T(SamplePageDownloadURL), T(UpdateCheckURL),
        T(FeedbackErrorURL), T(ProxyTestURL), T(RandomArticleURL),
        T(SupportURL), T(SupportRedirectURL), T(BlogURL), T(SupportGroupURL), T(PreviewFullScreenHelpURL),
        T(SpriteHelpURL), T(PreviewErrorHelpURL), T(NeedDownloadAppURL), T(PhoneAppDownloadURL),
        T(ProjectHistoryHelpURL), T(LinkHelpURL), T(MacDemoHelpURL), T(ProjectErrorHelpURL),
        T(CloudProjectHelpURL), T(DownloadAppHelpURL), T(InteractionStateHelpURL), T(CheckHelpURL),
        T(UserPolicyURL), T(PrivacyURL), T(AccountPageURL), T(ForgotPasswordURL), T(SampleURL),
        T(DragMobilePageHelpURL), T(StartHelp1URL), T(StartHelp2URL), T(DemoHelpURL), T(MoreDemoURL),
        T(TeamFileHelpURL), T(TeamInfoURL), T(NewFeaturesURL), T(ImportSketchHelpURL), T(MainHelpURL),
        T(VexoSiteURL), T(SupportPageURL), T(SocialPage1URL), T(SocialPage2URL),
    };
#undef T
#define M(Module, Name) { #Module "." #Name, TURLHelper::Module->Name() }
    const std::vector<std::pair<const char*, QString>> modules {
        M(TTeamURL, ProjectRevisions), M(TTeamURL, ProjectList), M(TTeamURL, ProjectSetSharePassword),
        M(TTeamURL, ProjectOnlineConfig), M(TTeamURL, ProjectDownloadByKey), M(TTeamURL, ProjectPublishe),
        M(TTeamURL, ProjectUnPublishe), M(TTeamURL, ProjectDownloadByID), M(TTeamURL, ProjectDelete),
        M(TTeamURL, UploadHTMLIcon), M(TTeamURL, ReviewNotify), M(TTeamURL, AllProjectList),
        M(TTeamURL, SetMemberName),
        M(TUserURL, Refresh), M(TUserURL, Login), M(TUserURL, RegisterNew), M(TUserURL, ResetPassword),
        M(TUserURL, ResetNickName), M(TUserURL, Logout),
        M(TNoticeURL, AllNotices), M(TNoticeURL, TagReaded),
        M(TComStyleLibraryURL, ShareURL), M(TComStyleLibraryURL, UnShareURL), M(TComStyleLibraryURL, PatchURL),
        M(TComStyleLibraryURL, DownloadURL), M(TComStyleLibraryURL, CheckSyncURL), M(TComStyleLibraryURL, SyncURL),
        M(TComStyleLibraryURL, UploadURL), M(TComStyleLibraryURL, RemoveURL), M(TComStyleLibraryURL, ListURL),
        M(TComStyleLibraryURL, ShareUserListURL),
        M(TEnterpriseURL, Registers), M(TEnterpriseURL, MemberList), M(TEnterpriseURL, GroupList),
        M(TEnterpriseURL, UserInfo), M(TEnterpriseURL, MemberAdd), M(TEnterpriseURL, MemberRemove),
        M(TEnterpriseURL, CompanyEditInfo), M(TEnterpriseURL, ProjectList),
        M(TEnterpriseURL, ProjectRemoveContributor), M(TEnterpriseURL, ProjectAddContributor),
        M(TEnterpriseURL, LibShareMemberList), M(TEnterpriseURL, LibRemoveMember), M(TEnterpriseURL, LibAddMember),
        M(TEnterpriseURL, ProjectContributors), M(TEnterpriseURL, ProjectChangeOwner),
        M(TEnterpriseURL, MemberSetManager), M(TEnterpriseURL, MemberCancelManager),
        M(TEnterpriseURL, MemberUpdateInfo), M(TEnterpriseURL, GroupSetMember), M(TEnterpriseURL, GroupAdd),
        M(TEnterpriseURL, GroupRemove), M(TEnterpriseURL, LibList), M(TEnterpriseURL, ProjectLockInfo),
        M(TEnterpriseURL, ProjectLockLock), M(TEnterpriseURL, ProjectLockUnLock), M(TEnterpriseURL, ProjectLockFree),
        M(TEnterpriseURL, ProjectAllList), M(TEnterpriseURL, SendCode), M(TEnterpriseURL, MemberInvatitionLink),
        M(TEnterpriseURL, MemberSetRole), M(TEnterpriseURL, TeamManagerHelper), M(TEnterpriseURL, TeamHelpURL),
        M(TEnterpriseURL, ResetCloudURL),
        M(TTutorialURL, AutoFitDataURL),
        M(TVexoURL, AutoLoginURL), M(TVexoURL, AppSampleURL), M(TVexoURL, RPLandingURL), M(TVexoURL, PlayRPURL),
    };
#undef M
    texts.insert(texts.end(), modules.begin(), modules.end());
    return texts;
}

bool StartsWithConfiguredAddress(const QString& text)
{
    for (const auto& a : TestAddresses)
        if (text.startsWith(a.second))
            return true;
    return false;
}

TEST_F(URLCatalogue, EveryAddressComesFromTheSettingsInEveryRegion)
{
    for (TWireLanguageLocale locale : { mslEnglish, mslChinese, mslJapanese }) {
        TURLHelper::RefreshURLs(locale);
        for (const auto& [name, text] : AllCatalogueTexts()) {
            // Outside the China region these two are left empty (or as they were).
            const bool chinaOnly = QLatin1String(name) == QLatin1String("MoreDemoURL")
                || QLatin1String(name) == QLatin1String("DemoHelpURL");
            if (chinaOnly && locale != mslChinese && text.isEmpty())
                continue;
            EXPECT_TRUE(StartsWithConfiguredAddress(text)) << name << " = " << qPrintable(text) << " locale " << locale;
        }
        // The one text that is no address of its own: it continues another one.
        EXPECT_TRUE(TURLHelper::TVexoURL->AppListURL().startsWith("&next=http://127.0.0.1:1/cn-handoff/"));
    }
}

TEST_F(URLCatalogue, RegionsChooseHostsVersionsAndPages)
{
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
        TURLHelper::RefreshURLs(c.locale);
        const std::string where = "locale " + std::to_string(c.locale);
        EXPECT_EQ(TURLHelper::TUserURL->Login(), c.login) << where;
        EXPECT_EQ(WebsiteURL, c.website) << where;
        EXPECT_EQ(HelpBaseURL, c.help) << where;
        EXPECT_EQ(DemoHostURL, c.demo) << where;
        EXPECT_EQ(SupportEmail, c.email) << where;
        EXPECT_EQ(SpriteHelpURL, c.sprite) << where;
        EXPECT_EQ(StartHelp1URL, c.startHelp1) << where;
        EXPECT_EQ(TeamInfoURL, c.teamInfo) << where;
        EXPECT_EQ(NewFeaturesURL, c.newFeatures) << where;
        EXPECT_EQ(VexoSiteURL, c.vexoSite) << where;
        EXPECT_EQ(MainHelpURL, c.mainHelp) << where;
        // Region-independent ones.
        EXPECT_EQ(SupportPageURL, "http://127.0.0.1:1/web/support") << where;
        EXPECT_EQ(TURLHelper::TTutorialURL->AutoFitDataURL(), "http://127.0.0.1:1/help/p/38") << where;
        EXPECT_EQ(TURLHelper::TEnterpriseURL->TeamHelpURL(), c.website + "/go/to?sid=%s&id=teamhelp") << where;
        EXPECT_EQ(FeedbackErrorURL, ApiBaseURL + "/feedback/error") << where;
        EXPECT_EQ(SyncDeleteURL, ApiBaseURL + "/sync/delete?ID=%s&Token=%s") << where;
        EXPECT_EQ(TURLHelper::TEnterpriseURL->LibShareMemberList(), ApiBaseURL + "/lib/SharedUsers") << where;
    }
}

TEST_F(URLCatalogue, DemoLinksOnlyInTheChinaRegion)
{
    TURLHelper::FinalizeUnit();
    TURLHelper::InitializeUnit();
    EXPECT_TRUE(ApiBaseURL.isEmpty());
    EXPECT_FALSE(TURLHelper::IsBuilt());

    TURLHelper::RefreshURLs(mslEnglish);
    EXPECT_TRUE(MoreDemoURL.isEmpty());
    EXPECT_TRUE(DemoHelpURL.isEmpty());

    TURLHelper::RefreshURLs(mslChinese);
    EXPECT_EQ(MoreDemoURL, "http://127.0.0.1:1/cn-doc/?cat=60");
    EXPECT_EQ(DemoHelpURL, "http://127.0.0.1:1/cn-doc/?p=619");

    // Leaving the China region empties one and leaves the other as it was.
    TURLHelper::RefreshURLs(mslEnglish);
    EXPECT_TRUE(MoreDemoURL.isEmpty());
    EXPECT_EQ(DemoHelpURL, "http://127.0.0.1:1/cn-doc/?p=619");
}

TEST_F(URLCatalogue, PlaceholdersAreFilledEncoded)
{
    TURLHelper::RefreshURLs(mslEnglish);
    EXPECT_EQ(FormatURL(SyncDownloadURL, { "tok", "id-1" }), "http://127.0.0.1:1/api/v6/sync/download?Token=tok&ID=id-1");
    EXPECT_EQ(FormatURL(SyncDeleteURL, { "a b&c=d", "t#1" }),
              "http://127.0.0.1:1/api/v6/sync/delete?ID=a%20b%26c%3Dd&Token=t%231");
    // Missing values leave the rest of the pattern as it is.
    EXPECT_EQ(FormatURL(SyncDownloadURL, { "tok" }), "http://127.0.0.1:1/api/v6/sync/download?Token=tok&ID=%s");

    EXPECT_EQ(TURLHelper::TVexoURL->GetAppListURL("t0k3n"),
              "http://127.0.0.1:1/web/auto-signin?token=t0k3n" + TURLHelper::TVexoURL->AppListURL());
    EXPECT_TRUE(TURLHelper::TVexoURL->AppListURL().startsWith("&next=http://127.0.0.1:1/cn-handoff/"));
    EXPECT_TRUE(TURLHelper::TVexoURL->AppListURL().contains("create=onlineDesign%26"));
    EXPECT_TRUE(TURLHelper::TVexoURL->RPLandingURL().startsWith(
        "http://127.0.0.1:1/web/auto-signin?token=%s&next=http://127.0.0.1:1/help/p/209/"));
}

TEST(URLCatalogueSettings, DefaultsReachNothingAndTheEnvironmentPointsElsewhere)
{
    for (int i = 0; i <= int(TServiceAddress::saSocialPage2); ++i) {
        const auto address = TServiceAddress(i);
        EXPECT_TRUE(DefaultServiceAddress(address).contains(".invalid")) << i;
    }
    const QByteArray oldService = qgetenv("WIREFOLD_SERVICE_HOST");
    const QByteArray oldJapan = qgetenv("WIREFOLD_HOST_API_JP");
    qunsetenv("WIREFOLD_HOST_API");
    qunsetenv("WIREFOLD_HOST_API_CN");
    qputenv("WIREFOLD_SERVICE_HOST", "http://127.0.0.1:4711/");
    qputenv("WIREFOLD_HOST_API_JP", "http://127.0.0.1:4712");
    EXPECT_EQ(GetServiceAddress(TServiceAddress::saIntlApiHost), "http://127.0.0.1:4711");
    EXPECT_EQ(GetServiceAddress(TServiceAddress::saChinaApiHost), "http://127.0.0.1:4711");
    EXPECT_EQ(GetServiceAddress(TServiceAddress::saJapanApiHost), "http://127.0.0.1:4712");
    // The service host stands only for the service API, not for the web pages.
    EXPECT_EQ(GetServiceAddress(TServiceAddress::saIntlWebsite), DefaultServiceAddress(TServiceAddress::saIntlWebsite));
    // The stand-in serves the design service below its own prefix.
    for (const auto address : {TServiceAddress::saDesignApiHost, TServiceAddress::saDesignWebHost})
        EXPECT_TRUE(DefaultServiceAddress(address).contains(".invalid"));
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
    TURLHelper::FinalizeUnit();
    TURLHelper::InitializeUnit();
    ASSERT_TRUE(ApiBaseURL.isEmpty());

    // The first language the manager applies builds the catalogue.
    TLanguageFactory factory;
    TLanguageManager manager(&factory);
    ASSERT_TRUE(manager.LoadDefaultLanguage());
    EXPECT_EQ(ApiBaseURL, "http://127.0.0.1:5001/v6");
    EXPECT_EQ(TURLHelper::TUserURL->Refresh(), "http://127.0.0.1:5001/v6/user/userinfo");

    // Every later notice rebuilds it from the settings in force then.
    qputenv("WIREFOLD_HOST_API", "http://127.0.0.1:5002");
    EXPECT_EQ(ApiBaseURL, "http://127.0.0.1:5001/v6");
    Q_EMIT GetLanguageNotifier()->LanguageChanged();
    EXPECT_EQ(ApiBaseURL, "http://127.0.0.1:5002/v6");
    EXPECT_EQ(TURLHelper::TUserURL->Refresh(), "http://127.0.0.1:5002/v6/user/userinfo");
    EXPECT_EQ(UpdateCheckURL, "http://127.0.0.1:5002/v6/software/checkNewerVersionForWireupV2");

    // A setting changed in the program rebuilds a catalogue that exists already.
    SetServiceAddress(TServiceAddress::saIntlApiHost, "http://127.0.0.1:5003");
    EXPECT_EQ(ApiBaseURL, "http://127.0.0.1:5003/v6");
    SetServiceAddress(TServiceAddress::saIntlApiHost, QString());

    if (oldHost.isEmpty())
        qunsetenv("WIREFOLD_HOST_API");
    else
        qputenv("WIREFOLD_HOST_API", oldHost);
}

} // namespace
