#include "Tavren/Service/UURLHelper.h"
#include "PCommon/Language/UWireLanguage.h"
#include "Tavren/Tavren.HttpUtils.h"
#include <QMetaObject>
#include <QHostAddress>
#include <QUrl>
#include <array>
#include <map>

namespace {

struct TAddressSetting {
    TServiceAddress address;
    const char* environment;
    const char* defaultValue;
};

// Nothing here resolves: a build that was not pointed at a service reaches none.
const std::array<TAddressSetting, 23> AddressSettings { {
    { TServiceAddress::saChinaApiHost, "WIREFOLD_HOST_API_CN", "https://api.cn.wirefold.invalid" },
    { TServiceAddress::saJapanApiHost, "WIREFOLD_HOST_API_JP", "https://api.jp.wirefold.invalid" },
    { TServiceAddress::saIntlApiHost, "WIREFOLD_HOST_API", "https://api.wirefold.invalid" },
    { TServiceAddress::saChinaWebsite, "WIREFOLD_HOST_WEB_CN", "https://www.cn.wirefold.invalid" },
    { TServiceAddress::saIntlWebsite, "WIREFOLD_HOST_WEB", "https://www.wirefold.invalid" },
    { TServiceAddress::saChinaDocSite, "WIREFOLD_HOST_DOC_CN", "https://docs.cn.wirefold.invalid" },
    { TServiceAddress::saIntlDocSite, "WIREFOLD_HOST_DOC", "https://docs.wirefold.invalid" },
    { TServiceAddress::saIntlHelpSite, "WIREFOLD_HOST_HELP", "https://help.wirefold.invalid" },
    { TServiceAddress::saChinaDemoHost, "WIREFOLD_HOST_DEMO_CN", "https://demo.cn.wirefold.invalid" },
    { TServiceAddress::saIntlDemoHost, "WIREFOLD_HOST_DEMO", "https://demo.wirefold.invalid" },
    { TServiceAddress::saChinaHandOffSite, "WIREFOLD_HOST_HANDOFF_CN", "https://handoff.cn.wirefold.invalid" },
    { TServiceAddress::saIntlHandOffSite, "WIREFOLD_HOST_HANDOFF", "https://handoff.wirefold.invalid" },
    { TServiceAddress::saChinaSupportEmail, "WIREFOLD_SUPPORT_EMAIL_CN", "support@cn.wirefold.invalid" },
    { TServiceAddress::saIntlSupportEmail, "WIREFOLD_SUPPORT_EMAIL", "support@wirefold.invalid" },
    { TServiceAddress::saSocialPage1, "WIREFOLD_SOCIAL_PAGE_1", "https://social-a.wirefold.invalid/wirefold" },
    { TServiceAddress::saSocialPage2, "WIREFOLD_SOCIAL_PAGE_2", "https://social-b.wirefold.invalid/wirefold" },
    { TServiceAddress::saSupportChatGroup, "WIREFOLD_SUPPORT_CHAT_GROUP", "" },
    { TServiceAddress::saPhotoSearchHost, "WIREFOLD_HOST_PHOTO", "https://photos.wirefold.invalid" },
    { TServiceAddress::saPhotoStaticHost, "WIREFOLD_HOST_PHOTO_STATIC", "static.photos.wirefold.invalid" },
    { TServiceAddress::saPhotoSearchKey, "WIREFOLD_PHOTO_API_KEY", "5e0c9a7b3d1f8e6a2c4b0d9f7e5a3c1b" },
    { TServiceAddress::saDesignApiHost, "WIREFOLD_HOST_DESIGN", "https://design-api.wirefold.invalid" },
    { TServiceAddress::saDesignWebHost, "WIREFOLD_HOST_DESIGN_WEB", "https://design.wirefold.invalid" },
    { TServiceAddress::saHandOffApiHost, "WIREFOLD_HOST_HANDOFF_API", "https://api.handoff.wirefold.invalid" },
} };

const TAddressSetting& SettingOf(TServiceAddress AAddress)
{
    return AddressSettings[static_cast<size_t>(AAddress)];
}

std::map<TServiceAddress, QString>& AddressOverrides()
{
    static std::map<TServiceAddress, QString> overrides;
    return overrides;
}

bool IsApiHost(TServiceAddress AAddress)
{
    return AAddress == TServiceAddress::saChinaApiHost || AAddress == TServiceAddress::saJapanApiHost
        || AAddress == TServiceAddress::saIntlApiHost;
}

QString WithoutFinalSlash(QString AValue)
{
    AValue = AValue.trimmed();
    while (AValue.endsWith(u'/'))
        AValue.chop(1);
    return AValue;
}

bool Built = false;

template <class T>
void FreeModule(T*& AModule)
{
    delete AModule;
    AModule = nullptr;
}
QMetaObject::Connection LanguageConnection;

// Tracking values of the links into the hand-off service and the help site.
const QString CampaignQuery = QStringLiteral("utm_source=wirefold%26utm_medium=desktop");

// Every process-wide text, so that the finalization can clear them all.
QString* const AllTexts[] = {
    &ApiBaseURL, &WebsiteURL, &HelpBaseURL, &DemoHostURL, &SupportEmail,
    &LibUploadURL, &LibCheckURL, &LibSyncURL, &LibPatchURL, &LibDownloadURL, &LibRemoveURL, &LibShareURL,
    &LibUnshareURL, &LibSharedUsersURL, &LibPublicLibsURL, &LibAddPublicLibURL, &LibRemovePublicLibURL,
    &SyncRevisionsURL, &SyncDownloadURL, &SyncListURL, &SyncPreSyncURL, &SyncPullURL, &SyncPushURL,
    &SyncExistsURL, &SyncDeleteURL, &SyncPublishURL, &SyncUnpublishURL, &SyncConfigURL, &SyncSetPasswordURL,
    &SyncResetShareInfoURL, &UploadImageURL, &CoProjectSyncPushURL, &CoProjectSyncCheckURL,
    &CoProjectSyncPullURL, &CoProjectSyncMergeURL, &CoProjectHasNewerVersionURL, &CoProjectContributorsURL,
    &CoProjectAddContributorURL, &CoProjectRemoveContributorURL, &UserContactsURL, &TemplateUploadURL,
    &TemplateCategoriesURL, &TemplateListURL, &TemplateSamplesURL, &SamplePagesURL, &TemplateDownloadURL,
    &SamplePageDownloadURL, &UpdateCheckURL, &FeedbackErrorURL, &ProxyTestURL, &RandomArticleURL,
    &SupportURL, &SupportRedirectURL, &BlogURL, &SupportGroupURL, &PreviewFullScreenHelpURL, &SpriteHelpURL,
    &PreviewErrorHelpURL, &NeedDownloadAppURL, &PhoneAppDownloadURL, &ProjectHistoryHelpURL, &LinkHelpURL,
    &MacDemoHelpURL, &ProjectErrorHelpURL, &CloudProjectHelpURL, &DownloadAppHelpURL,
    &InteractionStateHelpURL, &CheckHelpURL, &UserPolicyURL, &PrivacyURL, &AccountPageURL,
    &ForgotPasswordURL, &SampleURL, &DragMobilePageHelpURL, &StartHelp1URL, &StartHelp2URL, &DemoHelpURL,
    &MoreDemoURL, &TeamFileHelpURL, &TeamInfoURL, &NewFeaturesURL, &ImportSketchHelpURL, &MainHelpURL,
    &VexoSiteURL, &SupportPageURL, &SocialPage1URL, &SocialPage2URL,
};

} // namespace

QString DefaultServiceAddress(TServiceAddress AAddress)
{
    return QString::fromLatin1(SettingOf(AAddress).defaultValue);
}

QString GetServiceAddress(TServiceAddress AAddress)
{
    const auto overridden = AddressOverrides().find(AAddress);
    if (overridden != AddressOverrides().end())
        return overridden->second;
    QString value = WithoutFinalSlash(qEnvironmentVariable(SettingOf(AAddress).environment));
    if (value.isEmpty() && (IsApiHost(AAddress) || AAddress == TServiceAddress::saPhotoSearchHost))
        value = WithoutFinalSlash(qEnvironmentVariable("WIREFOLD_SERVICE_HOST"));
    if (value.isEmpty()) {
        // The sibling services of the stand-in answer below prefixes of their own.
        const QString service = WithoutFinalSlash(qEnvironmentVariable("WIREFOLD_SERVICE_HOST"));
        const QString prefix = AAddress == TServiceAddress::saDesignApiHost    ? QStringLiteral("/design")
                               : AAddress == TServiceAddress::saDesignWebHost  ? QStringLiteral("/design/home")
                               : AAddress == TServiceAddress::saHandOffApiHost ? QStringLiteral("/vexo/api")
                                                                               : QString();
        if (!service.isEmpty() && !prefix.isEmpty())
            value = service + prefix;
    }
    if (value.isEmpty() && AAddress == TServiceAddress::saPhotoStaticHost) {
        const QUrl service(WithoutFinalSlash(qEnvironmentVariable("WIREFOLD_SERVICE_HOST")));
        if (service.isValid() && !service.host().isEmpty())
            value = service.authority();
    }
    return value.isEmpty() ? DefaultServiceAddress(AAddress) : value;
}

void SetServiceAddress(TServiceAddress AAddress, const QString& AValue)
{
    const QString value = WithoutFinalSlash(AValue);
    if (value.isEmpty())
        AddressOverrides().erase(AAddress);
    else
        AddressOverrides()[AAddress] = value;
    if (Built)
        TURLHelper::RefreshURLs();
}

bool CanCarrySecrets(const QString& AURL)
{
    const QUrl url(AURL);
    if (!url.isValid())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return !url.host().isEmpty();
    if (scheme != QLatin1String("http"))
        return false;
    const QString host = url.host().toLower();
    return host == QLatin1String("localhost") || QHostAddress(host).isLoopback();
}

QString FormatURL(const QString& APattern, std::initializer_list<QString> AValues)
{
    QString result;
    auto value = AValues.begin();
    qsizetype from = 0;
    for (;;) {
        const qsizetype at = APattern.indexOf(QLatin1String("%s"), from);
        if (at < 0 || value == AValues.end())
            break;
        result += QStringView(APattern).mid(from, at - from);
        result += THttpService::URLEncode(*value);
        ++value;
        from = at + 2;
    }
    result += QStringView(APattern).mid(from);
    return result;
}

QString ApiBaseURL;
QString WebsiteURL;
QString HelpBaseURL;
QString DemoHostURL;
QString SupportEmail;

QString LibUploadURL;
QString LibCheckURL;
QString LibSyncURL;
QString LibPatchURL;
QString LibDownloadURL;
QString LibRemoveURL;
QString LibShareURL;
QString LibUnshareURL;
QString LibSharedUsersURL;
QString LibPublicLibsURL;
QString LibAddPublicLibURL;
QString LibRemovePublicLibURL;
QString SyncRevisionsURL;
QString SyncDownloadURL;
QString SyncListURL;
QString SyncPreSyncURL;
QString SyncPullURL;
QString SyncPushURL;
QString SyncExistsURL;
QString SyncDeleteURL;
QString SyncPublishURL;
QString SyncUnpublishURL;
QString SyncConfigURL;
QString SyncSetPasswordURL;
QString SyncResetShareInfoURL;
QString UploadImageURL;
QString CoProjectSyncPushURL;
QString CoProjectSyncCheckURL;
QString CoProjectSyncPullURL;
QString CoProjectSyncMergeURL;
QString CoProjectHasNewerVersionURL;
QString CoProjectContributorsURL;
QString CoProjectAddContributorURL;
QString CoProjectRemoveContributorURL;
QString UserContactsURL;
QString TemplateUploadURL;
QString TemplateCategoriesURL;
QString TemplateListURL;
QString TemplateSamplesURL;
QString SamplePagesURL;
QString TemplateDownloadURL;
QString SamplePageDownloadURL;
QString UpdateCheckURL;
QString FeedbackErrorURL;
QString ProxyTestURL;
QString RandomArticleURL;

QString SupportURL;
QString SupportRedirectURL;
QString BlogURL;
QString SupportGroupURL;
QString PreviewFullScreenHelpURL;
QString SpriteHelpURL;
QString PreviewErrorHelpURL;
QString NeedDownloadAppURL;
QString PhoneAppDownloadURL;
QString ProjectHistoryHelpURL;
QString LinkHelpURL;
QString MacDemoHelpURL;
QString ProjectErrorHelpURL;
QString CloudProjectHelpURL;
QString DownloadAppHelpURL;
QString InteractionStateHelpURL;
QString CheckHelpURL;
QString UserPolicyURL;
QString PrivacyURL;
QString AccountPageURL;
QString ForgotPasswordURL;
QString SampleURL;
QString DragMobilePageHelpURL;
QString StartHelp1URL;
QString StartHelp2URL;
QString DemoHelpURL;
QString MoreDemoURL;
QString TeamFileHelpURL;
QString TeamInfoURL;
QString NewFeaturesURL;
QString ImportSketchHelpURL;
QString MainHelpURL;
QString VexoSiteURL;
QString SupportPageURL;
QString SocialPage1URL;
QString SocialPage2URL;

// ---- modules ----

TURLHelper::TTeamURLs* TURLHelper::TTeamURL = nullptr;
TURLHelper::TUserURLs* TURLHelper::TUserURL = nullptr;
TURLHelper::TNoticeURLs* TURLHelper::TNoticeURL = nullptr;
TURLHelper::TComStyleLibraryURLs* TURLHelper::TComStyleLibraryURL = nullptr;
TURLHelper::TEnterpriseURLs* TURLHelper::TEnterpriseURL = nullptr;
TURLHelper::TTutorialURLs* TURLHelper::TTutorialURL = nullptr;
TURLHelper::TVexoURLs* TURLHelper::TVexoURL = nullptr;

void TURLHelper::TTeamURLs::Initialize(const QString& ABaseURL)
{
    FProjectRevisions = ABaseURL + QStringLiteral("/coprojectsync/revisions");
    FProjectList = ABaseURL + QStringLiteral("/coproject/list");
    FProjectSetSharePassword = ABaseURL + QStringLiteral("/coprojectsync/setpassword");
    FProjectOnlineConfig = ABaseURL + QStringLiteral("/coprojectsync/config");
    FProjectDownloadByKey = ABaseURL + QStringLiteral("/coprojectsync/fetch");
    FProjectPublishe = ABaseURL + QStringLiteral("/coprojectsync/publish");
    FProjectUnPublishe = ABaseURL + QStringLiteral("/coprojectsync/unpublish");
    FProjectDownloadByID = ABaseURL + QStringLiteral("/coprojectsync/download");
    FProjectDelete = ABaseURL + QStringLiteral("/coprojectsync/remove");
    FUploadHTMLIcon = ABaseURL + QStringLiteral("/upload/image");
    FReviewNotify = ABaseURL + QStringLiteral("/project/reviewnotify");
    FAllProjectList = ABaseURL + QStringLiteral("/project/all");
    FSetMemberName = ABaseURL + QStringLiteral("/user/updatecontractname");
}

void TURLHelper::TUserURLs::Initialize(const QString& ABaseURL)
{
    FRefresh = ABaseURL + QStringLiteral("/user/userinfo");
    FLogin = ABaseURL + QStringLiteral("/user/login");
    FRegisterNew = ABaseURL + QStringLiteral("/user/register");
    FResetPassword = ABaseURL + QStringLiteral("/user/resetpassword");
    FResetNickName = ABaseURL + QStringLiteral("/user/setname");
    FLogout = ABaseURL + QStringLiteral("/user/logout");
}

void TURLHelper::TNoticeURLs::Initialize(const QString& ABaseURL)
{
    FAllNotices = ABaseURL + QStringLiteral("/message/all");
    FTagReaded = ABaseURL + QStringLiteral("/message/setreaded");
}

void TURLHelper::TComStyleLibraryURLs::Initialize(const QString& ABaseURL)
{
    FShareURL = ABaseURL + QStringLiteral("/style/share");
    FUnShareURL = ABaseURL + QStringLiteral("/style/unshare");
    FPatchURL = ABaseURL + QStringLiteral("/style/patch");
    FDownloadURL = ABaseURL + QStringLiteral("/style/download");
    FCheckSyncURL = ABaseURL + QStringLiteral("/style/check");
    FSyncURL = ABaseURL + QStringLiteral("/style/sync");
    FUploadURL = ABaseURL + QStringLiteral("/style/upload");
    FRemoveURL = ABaseURL + QStringLiteral("/style/remove");
    FListURL = ABaseURL + QStringLiteral("/style/list");
    FShareUserListURL = ABaseURL + QStringLiteral("/style/sharedUsers");
}

void TURLHelper::TEnterpriseURLs::Initialize(const QString& ABaseURL)
{
    FRegisters = ABaseURL + QStringLiteral("/user/register");
    FMemberList = ABaseURL + QStringLiteral("/team/members");
    FGroupList = ABaseURL + QStringLiteral("/group/getgroups");
    FUserInfo = ABaseURL + QStringLiteral("/team/userinfo");
    FMemberAdd = ABaseURL + QStringLiteral("/team/createmember");
    FMemberRemove = ABaseURL + QStringLiteral("/team/removemember");
    FCompanyEditInfo = ABaseURL + QStringLiteral("/team/updateteam");
    FProjectList = ABaseURL + QStringLiteral("/coproject/list");
    FProjectRemoveContributor = ABaseURL + QStringLiteral("/coprojectsync/removecontributor");
    FProjectAddContributor = ABaseURL + QStringLiteral("/coprojectsync/addcontributor");
    FLibShareMemberList = ABaseURL + QStringLiteral("/lib/SharedUsers");
    FLibRemoveMember = ABaseURL + QStringLiteral("/lib/unshare");
    FLibAddMember = ABaseURL + QStringLiteral("/lib/share");
    FProjectContributors = ABaseURL + QStringLiteral("/coprojectsync/contributors");
    FProjectChangeOwner = ABaseURL + QStringLiteral("/coprojectsync/updateowner");
    FMemberSetManager = ABaseURL + QStringLiteral("/team/setadmin");
    FMemberCancelManager = ABaseURL + QStringLiteral("/team/removeadmin");
    FMemberUpdateInfo = ABaseURL + QStringLiteral("/team/updatemember");
    FGroupSetMember = ABaseURL + QStringLiteral("/user/setgroup");
    FGroupAdd = ABaseURL + QStringLiteral("/group/addgroup");
    FGroupRemove = ABaseURL + QStringLiteral("/group/removegroup");
    FLibList = ABaseURL + QStringLiteral("/lib/list");
    FProjectLockInfo = ABaseURL + QStringLiteral("/coprojectlock/getlocks");
    FProjectLockLock = ABaseURL + QStringLiteral("/coprojectlock/lock");
    FProjectLockUnLock = ABaseURL + QStringLiteral("/coprojectlock/freelock");
    FProjectLockFree = ABaseURL + QStringLiteral("/coprojectlock/freeall");
    FProjectAllList = ABaseURL + QStringLiteral("/project/all");
    FSendCode = ABaseURL + QStringLiteral("/user/sendcode");
    FMemberInvatitionLink = ABaseURL + QStringLiteral("/team/invitationlink");
    FMemberSetRole = ABaseURL + QStringLiteral("/team/setrole");
    FResetCloudURL = ABaseURL + QStringLiteral("/coprojectsync/resetshareinfo");
}

void TURLHelper::TTutorialURLs::Initialize(const QString& ABaseURL)
{
    Q_UNUSED(ABaseURL);
    // The article lives on the international help site in every region.
    FAutoFitDataURL = GetServiceAddress(TServiceAddress::saIntlHelpSite) + QStringLiteral("/p/38");
}

void TURLHelper::TVexoURLs::Initialize(const QString& ABaseURL)
{
    Q_UNUSED(ABaseURL);
    const QString website = GetServiceAddress(TServiceAddress::saIntlWebsite);
    const QString helpSite = GetServiceAddress(TServiceAddress::saIntlHelpSite);
    FAutoLoginURL = website + QStringLiteral("/auto-signin?token=%s");
    // The address after "next=" is one query value: its own separators are written "%26".
    FAppListURL = QStringLiteral("&next=") + GetServiceAddress(TServiceAddress::saChinaHandOffSite)
        + QStringLiteral("/design?create=onlineDesign%26from=wirefold-desktop");
    FAppSampleURL = GetServiceAddress(TServiceAddress::saIntlHandOffSite)
        + QStringLiteral("/app/samples?utm_source=wirefold&utm_medium=desktop");
    FRPLandingURL = FAutoLoginURL + QStringLiteral("&next=") + helpSite + QStringLiteral("/p/209/?") + CampaignQuery;
    FPlayRPURL = helpSite + QStringLiteral("/p/487");
}

QString TURLHelper::TVexoURLs::GetAppListURL(const QString& AToken) const
{
    return FormatURL(FAutoLoginURL, { AToken }) + FAppListURL;
}

QStringList ServiceEndpointURLs()
{
    QStringList out;
    if (!Built || ApiBaseURL.isEmpty())
        return out;
    const QString base = ApiBaseURL + QLatin1Char('/');
    const auto take = [&](const QString& AText) {
        if (AText.startsWith(base) && !out.contains(AText))
            out << AText;
    };
    for (const QString* text : AllTexts)
        take(*text);
    const TURLHelper::TURLModule* modules[] = {TURLHelper::TTeamURL, TURLHelper::TUserURL, TURLHelper::TNoticeURL,
                                               TURLHelper::TComStyleLibraryURL, TURLHelper::TEnterpriseURL,
                                               TURLHelper::TTutorialURL, TURLHelper::TVexoURL};
    for (const TURLHelper::TURLModule* module : modules)
        if (module)
            for (const QString* field : module->Fields())
                take(*field);
    return out;
}

// ---- building ----

bool TURLHelper::IsBuilt()
{
    return Built;
}

void TURLHelper::RefreshURLs()
{
    RefreshURLs(LanguageManager()->CurrentLocale());
}

void TURLHelper::RefreshURLs(TWireLanguageLocale ALocale)
{
    InitializeUnit();
    const bool china = ALocale == mslChinese;
    const QString intlWebsite = GetServiceAddress(TServiceAddress::saIntlWebsite);
    const QString intlHelp = GetServiceAddress(TServiceAddress::saIntlHelpSite);
    const QString docSite = GetServiceAddress(china ? TServiceAddress::saChinaDocSite : TServiceAddress::saIntlDocSite);

    // Base texts of the region.
    switch (ALocale) {
    case mslChinese:
        ApiBaseURL = GetServiceAddress(TServiceAddress::saChinaApiHost) + QStringLiteral("/v7");
        break;
    case mslJapanese:
        ApiBaseURL = GetServiceAddress(TServiceAddress::saJapanApiHost) + QStringLiteral("/v6");
        break;
    case mslEnglish:
        ApiBaseURL = GetServiceAddress(TServiceAddress::saIntlApiHost) + QStringLiteral("/v6");
        break;
    }
    WebsiteURL = china ? GetServiceAddress(TServiceAddress::saChinaWebsite) : intlWebsite;
    HelpBaseURL = china ? docSite : intlHelp + QStringLiteral("/wirefold");
    DemoHostURL = GetServiceAddress(china ? TServiceAddress::saChinaDemoHost : TServiceAddress::saIntlDemoHost);
    SupportEmail = GetServiceAddress(china ? TServiceAddress::saChinaSupportEmail : TServiceAddress::saIntlSupportEmail);

    // Region-dependent fixed addresses.
    if (china) {
        MoreDemoURL = docSite + QStringLiteral("/?cat=60");
        DemoHelpURL = HelpBaseURL + QStringLiteral("/?p=619");
    } else {
        MoreDemoURL.clear();
    }
    VexoSiteURL = china ? GetServiceAddress(TServiceAddress::saChinaHandOffSite)
                        : GetServiceAddress(TServiceAddress::saIntlHandOffSite) + QStringLiteral("/app");
    SupportPageURL = intlWebsite + QStringLiteral("/support");
    SocialPage1URL = GetServiceAddress(TServiceAddress::saSocialPage1);
    SocialPage2URL = GetServiceAddress(TServiceAddress::saSocialPage2);

    TEnterpriseURL->FTeamManagerHelper = WebsiteURL + QStringLiteral("/go/to?sid=%s&id=teammanage");
    TEnterpriseURL->FTeamHelpURL = WebsiteURL + QStringLiteral("/go/to?sid=%s&id=teamhelp");

    // Service endpoints.
    LibUploadURL = ApiBaseURL + QStringLiteral("/lib/upload");
    LibCheckURL = ApiBaseURL + QStringLiteral("/lib/check");
    LibSyncURL = ApiBaseURL + QStringLiteral("/lib/sync");
    LibPatchURL = ApiBaseURL + QStringLiteral("/lib/patch");
    LibDownloadURL = ApiBaseURL + QStringLiteral("/lib/download");
    LibRemoveURL = ApiBaseURL + QStringLiteral("/lib/remove");
    LibShareURL = ApiBaseURL + QStringLiteral("/lib/share");
    LibUnshareURL = ApiBaseURL + QStringLiteral("/lib/unshare");
    LibSharedUsersURL = ApiBaseURL + QStringLiteral("/lib/sharedusers");
    LibPublicLibsURL = ApiBaseURL + QStringLiteral("/lib/publiclibs");
    LibAddPublicLibURL = ApiBaseURL + QStringLiteral("/lib/addpubliclib");
    LibRemovePublicLibURL = ApiBaseURL + QStringLiteral("/lib/removepubliclib");
    SyncRevisionsURL = ApiBaseURL + QStringLiteral("/sync/revisions2");
    SyncDownloadURL = ApiBaseURL + QStringLiteral("/sync/download?Token=%s&ID=%s");
    SyncListURL = ApiBaseURL + QStringLiteral("/sync/list?Token=%s");
    SyncPreSyncURL = ApiBaseURL + QStringLiteral("/sync/preSync?Token=%s");
    SyncPullURL = ApiBaseURL + QStringLiteral("/sync/pull");
    SyncPushURL = ApiBaseURL + QStringLiteral("/sync/push");
    SyncExistsURL = ApiBaseURL + QStringLiteral("/sync/exists?Token=%s");
    SyncDeleteURL = ApiBaseURL + QStringLiteral("/sync/delete?ID=%s&Token=%s");
    SyncPublishURL = ApiBaseURL + QStringLiteral("/sync/publish?Token=%s&ID=%s");
    SyncUnpublishURL = ApiBaseURL + QStringLiteral("/sync/unpublish?Token=%s&ID=%s");
    SyncConfigURL = ApiBaseURL + QStringLiteral("/sync/config");
    SyncSetPasswordURL = ApiBaseURL + QStringLiteral("/sync/setpassword?Token=%s");
    SyncResetShareInfoURL = ApiBaseURL + QStringLiteral("/sync/resetshareinfo");
    UploadImageURL = ApiBaseURL + QStringLiteral("/upload/image?Token=%s");
    CoProjectSyncPushURL = ApiBaseURL + QStringLiteral("/coprojectsync/push");
    CoProjectSyncCheckURL = ApiBaseURL + QStringLiteral("/coprojectsync/check");
    CoProjectSyncPullURL = ApiBaseURL + QStringLiteral("/coprojectsync/pull");
    CoProjectSyncMergeURL = ApiBaseURL + QStringLiteral("/coprojectsync/merge");
    CoProjectHasNewerVersionURL = ApiBaseURL + QStringLiteral("/coprojectsync/hasnewerversion");
    CoProjectContributorsURL = ApiBaseURL + QStringLiteral("/coprojectsync/contributors");
    CoProjectAddContributorURL = ApiBaseURL + QStringLiteral("/coprojectsync/addcontributor");
    CoProjectRemoveContributorURL = ApiBaseURL + QStringLiteral("/coprojectsync/removecontributor");
    UserContactsURL = ApiBaseURL + QStringLiteral("/user/contacts");
    TemplateUploadURL = ApiBaseURL + QStringLiteral("/template/upload");
    TemplateCategoriesURL = ApiBaseURL + QStringLiteral("/template/categories");
    TemplateListURL = ApiBaseURL + QStringLiteral("/template/templates");
    TemplateSamplesURL = ApiBaseURL + QStringLiteral("/template/samples");
    SamplePagesURL = ApiBaseURL + QStringLiteral("/samplepage/pages");
    TemplateDownloadURL = ApiBaseURL + QStringLiteral("/template/download");
    SamplePageDownloadURL = ApiBaseURL + QStringLiteral("/samplepage/download");
    UpdateCheckURL = ApiBaseURL + QStringLiteral("/software/checkNewerVersionForWireupV2");
    FeedbackErrorURL = ApiBaseURL + QStringLiteral("/feedback/error");
    ProxyTestURL = ApiBaseURL + QStringLiteral("/test/proxy");
    RandomArticleURL = ApiBaseURL + QStringLiteral("/article/random");

    // Web pages.
    SupportURL = WebsiteURL + QStringLiteral("/support");
    SupportRedirectURL = WebsiteURL + QStringLiteral("/redirect/s?sid=%s");
    BlogURL = WebsiteURL + QStringLiteral("/blog");
    SupportGroupURL = WebsiteURL + QStringLiteral("/redirect/joinqqgroup");
    PreviewFullScreenHelpURL = WebsiteURL + QStringLiteral("/redirect/static?to=preview_full_screen");
    SpriteHelpURL = WebsiteURL + (china ? QStringLiteral("/skill/single/sdsqOp") : QStringLiteral("/support/question/31"));
    PreviewErrorHelpURL = WebsiteURL + (china ? QStringLiteral("/skill/single/sET6Q6") : QStringLiteral("/support/question/30"));
    NeedDownloadAppURL = WebsiteURL + QStringLiteral("/product/needDownloadApp");
    PhoneAppDownloadURL = WebsiteURL + QStringLiteral("/download/wirefold-rp-app");
    ProjectHistoryHelpURL = WebsiteURL + (china ? QStringLiteral("/skill/single/s4sYdS") : QStringLiteral("/skill/single/s4HsKq"));
    LinkHelpURL = WebsiteURL + (china ? QStringLiteral("/skill/single/sA1tQn")
        : QStringLiteral("/skill/single/sSAxqC-interaction-4-use-link-point-to-create-interactive-prototypes"));
    MacDemoHelpURL = WebsiteURL + (china ? QStringLiteral("/support/question/44")
        : QStringLiteral("/skill/single/sZPuwl-failed-to-open-demo-package-on-mac-os-x"));
    ProjectErrorHelpURL = WebsiteURL + (china ? QStringLiteral("/support/question/25") : QStringLiteral("/support/question/28"));
    CloudProjectHelpURL = WebsiteURL + (china ? QStringLiteral("/support/question/48") : QStringLiteral("/support/question/33"));
    DownloadAppHelpURL = WebsiteURL + (china ? QStringLiteral("/support/question/49") : QStringLiteral("/support/question/34"));
    InteractionStateHelpURL = WebsiteURL + (china ? QStringLiteral("/skill/single/sSKb3K")
        : QStringLiteral("/skill/single/sy4P0P-interaction-8-build-prototypes-with-simple-interaction-by-using-the-interaction-state"));
    CheckHelpURL = WebsiteURL + QStringLiteral("/skill/single/s1uLkS");
    UserPolicyURL = WebsiteURL + QStringLiteral("/user/policy");
    PrivacyURL = WebsiteURL + QStringLiteral("/user/privacy");
    AccountPageURL = WebsiteURL + QStringLiteral("/redirect/account?sid=%s");
    ForgotPasswordURL = WebsiteURL + QStringLiteral("/user/forgetPassword?platform=%s");
    SampleURL = WebsiteURL + QStringLiteral("/sample");
    DragMobilePageHelpURL = HelpBaseURL + (china ? QStringLiteral("/?p=393") : QStringLiteral("/?p=154"));
    StartHelp1URL = china ? HelpBaseURL + QStringLiteral("/?p=2811") : intlHelp + QStringLiteral("/p/41");
    StartHelp2URL = china ? HelpBaseURL + QStringLiteral("/?p=379") : intlHelp + QStringLiteral("/p/219");
    TeamFileHelpURL = HelpBaseURL + (china ? QStringLiteral("/?p=2450") : QStringLiteral("/?p=1406"));
    TeamInfoURL = china ? HelpBaseURL + QStringLiteral("/?cat=97") : docSite + QStringLiteral("/?p=1453");
    NewFeaturesURL = china ? docSite + QStringLiteral("/?p=2450") : WebsiteURL + QStringLiteral("/newfeatures");
    ImportSketchHelpURL = docSite + (china ? QStringLiteral("/?p=2875") : QStringLiteral("/?p=1585"));
    MainHelpURL = docSite + (china ? QStringLiteral("/?p=2400") : QStringLiteral("/?p=1394"));

    TTeamURL->Initialize(ApiBaseURL);
    TUserURL->Initialize(ApiBaseURL);
    TNoticeURL->Initialize(ApiBaseURL);
    TComStyleLibraryURL->Initialize(ApiBaseURL);
    TEnterpriseURL->Initialize(ApiBaseURL);
    TTutorialURL->Initialize(HelpBaseURL);
    TVexoURL->Initialize(QString());
    Built = true;
}

void TURLHelper::InitializeUnit()
{
    if (TTeamURL)
        return;
    TTeamURL = new TTeamURLs;
    TUserURL = new TUserURLs;
    TNoticeURL = new TNoticeURLs;
    TComStyleLibraryURL = new TComStyleLibraryURLs;
    TEnterpriseURL = new TEnterpriseURLs;
    TTutorialURL = new TTutorialURLs;
    TVexoURL = new TVexoURLs;
    LanguageConnection = QObject::connect(GetLanguageNotifier(), &TLanguageNotifier::LanguageChanged,
                                          [] { TURLHelper::RefreshURLs(); });
}

void TURLHelper::FinalizeUnit()
{
    QObject::disconnect(LanguageConnection);
    LanguageConnection = {};
    FreeModule(TTeamURL);
    FreeModule(TUserURL);
    FreeModule(TNoticeURL);
    FreeModule(TComStyleLibraryURL);
    FreeModule(TEnterpriseURL);
    FreeModule(TTutorialURL);
    FreeModule(TVexoURL);
    for (QString* text : AllTexts)
        text->clear();
    Built = false;
}

namespace {
// The unit's initialization and finalization: the modules exist and listen for language
// changes before the language manager applies the start-up language.
struct TURLHelperUnit {
    TURLHelperUnit() { TURLHelper::InitializeUnit(); }
    ~TURLHelperUnit() { TURLHelper::FinalizeUnit(); }
} URLHelperUnit;
} // namespace
