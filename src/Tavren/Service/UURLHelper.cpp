/*
 * Turns an address identifier into text for the region in force. A service address (host, e-mail
 * and the like) comes from an override set at run time, then from the environment, then from a
 * built-in default. A wire address is looked up in a table that pairs a base with a path, and the
 * base is resolved through the service addresses on every request, so a changed override shows at
 * once. The region, the built flag and the memory of the China region are shared state that
 * RefreshURLs sets and FinalizeUnit clears. WireAddress gives empty text until RefreshURLs has
 * run, which a language change also triggers.
 */
#include "Tavren/Service/UURLHelper.h"
#include "PCommon/Language/UWireLanguage.h"
#include "Tavren/Tavren.HttpUtils.h"
#include <QMetaObject>
#include <QHostAddress>
#include <QUrl>
#include <array>
#include <map>

namespace {

// One row of the service settings: where GetServiceAddress looks for a value, and what it falls
// back on when nothing else supplies one.
struct TAddressSetting {
    TServiceAddress address;
    // Name of the variable that sets this one address. It is read again on each lookup that no
    // override answers, and a blank value counts as unset.
    const char* environment;
    // Must be Latin-1 text, since DefaultServiceAddress converts it that way. Hosts are written
    // without a final slash because the paths joined to them begin with one.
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
    { TServiceAddress::saPhotoSearchKey, "WIREFOLD_PHOTO_API_KEY", "5e895cbf82c6b86e629322f12b101af7" },
    { TServiceAddress::saDesignApiHost, "WIREFOLD_HOST_DESIGN", "https://design-api.wirefold.invalid" },
    { TServiceAddress::saDesignWebHost, "WIREFOLD_HOST_DESIGN_WEB", "https://design.wirefold.invalid" },
    { TServiceAddress::saHandOffApiHost, "WIREFOLD_HOST_HANDOFF_API", "https://api.handoff.wirefold.invalid" },
} };

// Picks the row by the numeric value of the enumerator, without comparing the row's own address
// field. Rows must therefore stand in the order of TServiceAddress: swapping two of them would
// silently exchange two services, and an enumerator beyond the table would read past its end.
const TAddressSetting& SettingOf(TServiceAddress AAddress)
{
    return AddressSettings[static_cast<size_t>(AAddress)];
}

// Values set by SetServiceAddress, which GetServiceAddress consults before anything else. Being a
// local static, the map is built on first use, so it can be reached even while other statics are
// still being initialized. FinalizeUnit leaves its contents alone.
std::map<TServiceAddress, QString>& AddressOverrides()
{
    static std::map<TServiceAddress, QString> overrides;
    return overrides;
}

// Tells which addresses may take the shared WIREFOLD_SERVICE_HOST value unchanged. The photo
// search host does so too, but GetServiceAddress tests for that one itself.
bool IsApiHost(TServiceAddress AAddress)
{
    return AAddress == TServiceAddress::saChinaApiHost || AAddress == TServiceAddress::saJapanApiHost
        || AAddress == TServiceAddress::saIntlApiHost;
}

// Trims the outer white space first, so that a slash followed by a blank is still found, then
// drops all final slashes. A value of "/" or of blanks ends up empty, which the callers take as
// not set. Joining a path such as "/lib/list" to the result then gives a single slash between
// them.
QString WithoutFinalSlash(QString AValue)
{
    AValue = AValue.trimmed();
    while (AValue.endsWith(u'/'))
        AValue.chop(1);
    return AValue;
}

// The region chosen by the last language change; none before the first.
bool Built = false;
// Has no effect on wire addresses while Built is false; FinalizeUnit puts it back to this same
// value.
TWireLanguageLocale Region = mslEnglish;
// The China region's demo help stays reachable after leaving it, as it always has.
bool ChinaSeen = false;
// Handle of the language listener. It tests false while there is no connection, which is how
// InitializeUnit knows whether it still has to connect.
QMetaObject::Connection LanguageConnection;

// Tracking values of the links into the hand-off service and the help site.
const QString CampaignQuery = QStringLiteral("utm_source=wirefold%26utm_medium=desktop");

// What an address of the table is written on.
enum class TBase : quint8 {
    // A mark rather than a place: WireAddress replaces it with the entry's common base before
    // asking BaseText, which would give empty text for it.
    Same, // (China region) as the other regions
    // WireAddress answers with empty text here and ignores the path, so a caller can tell that the
    // region offers no such page.
    None, // no address in this region
    Api, // the region's API host and version
    Website, // the region's website
    // Stays on the international website even in the China region, unlike Website.
    IntlWebsite,
    HelpBase, // the region's help pages
    // The bare help site, the same in all regions. HelpBase differs: it adds a path segment to
    // this site, or leads to the documentation site in the China region.
    IntlHelp,
    DocSite, // the region's documentation site
    // The two hand-off bases are fixed to their sites and do not follow the region; an entry that
    // should switch must name both, as VexoSite does.
    IntlHandOff,
    ChinaHandOff,
    DemoHost,
    SupportEmail,
    SocialPage1,
    SocialPage2,
};

// An address is written the same in the China region unless its entry says otherwise.
struct TAddressEntry {
    // The defaults let a row of three values serve all regions. A row that differs in the China
    // region gives five, and has to repeat the base even when just the path changes, as SpriteHelp
    // does with Website.
    constexpr TAddressEntry(TWireAddress AAddress, TBase ABase, const char* APath, TBase AChinaBase = TBase::Same,
                            const char* AChinaPath = "")
        : Address(AAddress), Base(ABase), Path(APath), ChinaBase(AChinaBase), ChinaPath(AChinaPath)
    {
    }
    // Should appear in one row, because EntryOf stops at the first match and a second row would
    // never be reached.
    TWireAddress Address;
    TBase Base;
    // May hold "%s" places, which WireAddress leaves as they are and FormatURL fills from left to
    // right. The order differs between rows: SyncDownload wants the token before the ID,
    // SyncDelete the ID before the token.
    const char* Path;
    // Decides for the path as well: with Same, ChinaPath is not looked at, so setting a path alone
    // changes nothing.
    TBase ChinaBase;
    const char* ChinaPath;
};

// The one table of addresses: each is a base of its region and a path.
const TAddressEntry AddressTable[] = {
    { TWireAddress::TeamProjectRevisions, TBase::Api, "/coprojectsync/revisions" },
    { TWireAddress::TeamProjectList, TBase::Api, "/coproject/list" },
    { TWireAddress::TeamProjectSetSharePassword, TBase::Api, "/coprojectsync/setpassword" },
    { TWireAddress::TeamProjectOnlineConfig, TBase::Api, "/coprojectsync/config" },
    { TWireAddress::TeamProjectDownloadByKey, TBase::Api, "/coprojectsync/fetch" },
    { TWireAddress::TeamProjectPublishe, TBase::Api, "/coprojectsync/publish" },
    { TWireAddress::TeamProjectUnPublishe, TBase::Api, "/coprojectsync/unpublish" },
    { TWireAddress::TeamProjectDownloadByID, TBase::Api, "/coprojectsync/download" },
    { TWireAddress::TeamProjectDelete, TBase::Api, "/coprojectsync/remove" },
    { TWireAddress::TeamUploadHTMLIcon, TBase::Api, "/upload/image" },
    { TWireAddress::TeamReviewNotify, TBase::Api, "/project/reviewnotify" },
    { TWireAddress::TeamAllProjectList, TBase::Api, "/project/all" },
    { TWireAddress::TeamSetMemberName, TBase::Api, "/user/updatecontractname" },
    { TWireAddress::UserRefresh, TBase::Api, "/user/userinfo" },
    { TWireAddress::UserLogin, TBase::Api, "/user/login" },
    { TWireAddress::UserRegisterNew, TBase::Api, "/user/register" },
    { TWireAddress::UserResetPassword, TBase::Api, "/user/resetpassword" },
    { TWireAddress::UserResetNickName, TBase::Api, "/user/setname" },
    { TWireAddress::UserLogout, TBase::Api, "/user/logout" },
    { TWireAddress::NoticeAllNotices, TBase::Api, "/message/all" },
    { TWireAddress::NoticeTagReaded, TBase::Api, "/message/setreaded" },
    { TWireAddress::StyleLibShare, TBase::Api, "/style/share" },
    { TWireAddress::StyleLibUnShare, TBase::Api, "/style/unshare" },
    { TWireAddress::StyleLibPatch, TBase::Api, "/style/patch" },
    { TWireAddress::StyleLibDownload, TBase::Api, "/style/download" },
    { TWireAddress::StyleLibCheckSync, TBase::Api, "/style/check" },
    { TWireAddress::StyleLibSync, TBase::Api, "/style/sync" },
    { TWireAddress::StyleLibUpload, TBase::Api, "/style/upload" },
    { TWireAddress::StyleLibRemove, TBase::Api, "/style/remove" },
    { TWireAddress::StyleLibList, TBase::Api, "/style/list" },
    { TWireAddress::StyleLibShareUserList, TBase::Api, "/style/sharedUsers" },
    { TWireAddress::EnterpriseRegisters, TBase::Api, "/user/register" },
    { TWireAddress::EnterpriseMemberList, TBase::Api, "/team/members" },
    { TWireAddress::EnterpriseGroupList, TBase::Api, "/group/getgroups" },
    { TWireAddress::EnterpriseUserInfo, TBase::Api, "/team/userinfo" },
    { TWireAddress::EnterpriseMemberAdd, TBase::Api, "/team/createmember" },
    { TWireAddress::EnterpriseMemberRemove, TBase::Api, "/team/removemember" },
    { TWireAddress::EnterpriseCompanyEditInfo, TBase::Api, "/team/updateteam" },
    { TWireAddress::EnterpriseProjectList, TBase::Api, "/coproject/list" },
    { TWireAddress::EnterpriseProjectRemoveContributor, TBase::Api, "/coprojectsync/removecontributor" },
    { TWireAddress::EnterpriseProjectAddContributor, TBase::Api, "/coprojectsync/addcontributor" },
    { TWireAddress::EnterpriseLibShareMemberList, TBase::Api, "/lib/SharedUsers" },
    { TWireAddress::EnterpriseLibRemoveMember, TBase::Api, "/lib/unshare" },
    { TWireAddress::EnterpriseLibAddMember, TBase::Api, "/lib/share" },
    { TWireAddress::EnterpriseProjectContributors, TBase::Api, "/coprojectsync/contributors" },
    { TWireAddress::EnterpriseProjectChangeOwner, TBase::Api, "/coprojectsync/updateowner" },
    { TWireAddress::EnterpriseMemberSetManager, TBase::Api, "/team/setadmin" },
    { TWireAddress::EnterpriseMemberCancelManager, TBase::Api, "/team/removeadmin" },
    { TWireAddress::EnterpriseMemberUpdateInfo, TBase::Api, "/team/updatemember" },
    { TWireAddress::EnterpriseGroupSetMember, TBase::Api, "/user/setgroup" },
    { TWireAddress::EnterpriseGroupAdd, TBase::Api, "/group/addgroup" },
    { TWireAddress::EnterpriseGroupRemove, TBase::Api, "/group/removegroup" },
    { TWireAddress::EnterpriseLibList, TBase::Api, "/lib/list" },
    { TWireAddress::EnterpriseProjectLockInfo, TBase::Api, "/coprojectlock/getlocks" },
    { TWireAddress::EnterpriseProjectLockLock, TBase::Api, "/coprojectlock/lock" },
    { TWireAddress::EnterpriseProjectLockUnLock, TBase::Api, "/coprojectlock/freelock" },
    { TWireAddress::EnterpriseProjectLockFree, TBase::Api, "/coprojectlock/freeall" },
    { TWireAddress::EnterpriseProjectAllList, TBase::Api, "/project/all" },
    { TWireAddress::EnterpriseSendCode, TBase::Api, "/user/sendcode" },
    { TWireAddress::EnterpriseMemberInvatitionLink, TBase::Api, "/team/invitationlink" },
    { TWireAddress::EnterpriseMemberSetRole, TBase::Api, "/team/setrole" },
    { TWireAddress::EnterpriseResetCloud, TBase::Api, "/coprojectsync/resetshareinfo" },
    { TWireAddress::VexoAutoLogin, TBase::IntlWebsite, "/auto-signin?token=%s" },
    { TWireAddress::VexoPlayRP, TBase::IntlHelp, "/p/487" },
    { TWireAddress::MoreDemo, TBase::None, "", TBase::DocSite, "/?cat=60" },
    { TWireAddress::SupportPage, TBase::IntlWebsite, "/support" },
    { TWireAddress::EnterpriseTeamManagerHelper, TBase::Website, "/go/to?sid=%s&id=teammanage" },
    { TWireAddress::EnterpriseTeamHelp, TBase::Website, "/go/to?sid=%s&id=teamhelp" },
    { TWireAddress::LibUpload, TBase::Api, "/lib/upload" },
    { TWireAddress::LibCheck, TBase::Api, "/lib/check" },
    { TWireAddress::LibSync, TBase::Api, "/lib/sync" },
    { TWireAddress::LibPatch, TBase::Api, "/lib/patch" },
    { TWireAddress::LibDownload, TBase::Api, "/lib/download" },
    { TWireAddress::LibRemove, TBase::Api, "/lib/remove" },
    { TWireAddress::LibShare, TBase::Api, "/lib/share" },
    { TWireAddress::LibUnshare, TBase::Api, "/lib/unshare" },
    { TWireAddress::LibSharedUsers, TBase::Api, "/lib/sharedusers" },
    { TWireAddress::LibPublicLibs, TBase::Api, "/lib/publiclibs" },
    { TWireAddress::LibAddPublicLib, TBase::Api, "/lib/addpubliclib" },
    { TWireAddress::LibRemovePublicLib, TBase::Api, "/lib/removepubliclib" },
    { TWireAddress::SyncRevisions, TBase::Api, "/sync/revisions2" },
    { TWireAddress::SyncDownload, TBase::Api, "/sync/download?Token=%s&ID=%s" },
    { TWireAddress::SyncList, TBase::Api, "/sync/list?Token=%s" },
    { TWireAddress::SyncPreSync, TBase::Api, "/sync/preSync?Token=%s" },
    { TWireAddress::SyncPull, TBase::Api, "/sync/pull" },
    { TWireAddress::SyncPush, TBase::Api, "/sync/push" },
    { TWireAddress::SyncExists, TBase::Api, "/sync/exists?Token=%s" },
    { TWireAddress::SyncDelete, TBase::Api, "/sync/delete?ID=%s&Token=%s" },
    { TWireAddress::SyncPublish, TBase::Api, "/sync/publish?Token=%s&ID=%s" },
    { TWireAddress::SyncUnpublish, TBase::Api, "/sync/unpublish?Token=%s&ID=%s" },
    { TWireAddress::SyncConfig, TBase::Api, "/sync/config" },
    { TWireAddress::SyncSetPassword, TBase::Api, "/sync/setpassword?Token=%s" },
    { TWireAddress::SyncResetShareInfo, TBase::Api, "/sync/resetshareinfo" },
    { TWireAddress::UploadImage, TBase::Api, "/upload/image?Token=%s" },
    { TWireAddress::CoProjectSyncPush, TBase::Api, "/coprojectsync/push" },
    { TWireAddress::CoProjectSyncCheck, TBase::Api, "/coprojectsync/check" },
    { TWireAddress::CoProjectSyncPull, TBase::Api, "/coprojectsync/pull" },
    { TWireAddress::CoProjectSyncMerge, TBase::Api, "/coprojectsync/merge" },
    { TWireAddress::CoProjectHasNewerVersion, TBase::Api, "/coprojectsync/hasnewerversion" },
    { TWireAddress::CoProjectContributors, TBase::Api, "/coprojectsync/contributors" },
    { TWireAddress::CoProjectAddContributor, TBase::Api, "/coprojectsync/addcontributor" },
    { TWireAddress::CoProjectRemoveContributor, TBase::Api, "/coprojectsync/removecontributor" },
    { TWireAddress::UserContacts, TBase::Api, "/user/contacts" },
    { TWireAddress::TemplateUpload, TBase::Api, "/template/upload" },
    { TWireAddress::TemplateCategories, TBase::Api, "/template/categories" },
    { TWireAddress::TemplateList, TBase::Api, "/template/templates" },
    { TWireAddress::TemplateSamples, TBase::Api, "/template/samples" },
    { TWireAddress::SamplePages, TBase::Api, "/samplepage/pages" },
    { TWireAddress::TemplateDownload, TBase::Api, "/template/download" },
    { TWireAddress::SamplePageDownload, TBase::Api, "/samplepage/download" },
    { TWireAddress::UpdateCheck, TBase::Api, "/software/checkNewerVersionForWireupV2" },
    { TWireAddress::FeedbackError, TBase::Api, "/feedback/error" },
    { TWireAddress::ProxyTest, TBase::Api, "/test/proxy" },
    { TWireAddress::RandomArticle, TBase::Api, "/article/random" },
    { TWireAddress::Support, TBase::Website, "/support" },
    { TWireAddress::SupportRedirect, TBase::Website, "/redirect/s?sid=%s" },
    { TWireAddress::Blog, TBase::Website, "/blog" },
    { TWireAddress::SupportGroup, TBase::Website, "/redirect/joinqqgroup" },
    { TWireAddress::PreviewFullScreenHelp, TBase::Website, "/redirect/static?to=preview_full_screen" },
    { TWireAddress::SpriteHelp, TBase::Website, "/support/question/31", TBase::Website, "/skill/single/sdsqOp" },
    { TWireAddress::PreviewErrorHelp, TBase::Website, "/support/question/30", TBase::Website, "/skill/single/sET6Q6" },
    { TWireAddress::NeedDownloadApp, TBase::Website, "/product/needDownloadApp" },
    { TWireAddress::PhoneAppDownload, TBase::Website, "/download/wirefold-rp-app" },
    { TWireAddress::ProjectHistoryHelp, TBase::Website, "/skill/single/s4HsKq", TBase::Website, "/skill/single/s4sYdS" },
    { TWireAddress::LinkHelp, TBase::Website, "/skill/single/sSAxqC-interaction-4-use-link-point-to-create-interactive-prototypes", TBase::Website, "/skill/single/sA1tQn" },
    { TWireAddress::MacDemoHelp, TBase::Website, "/skill/single/sZPuwl-failed-to-open-demo-package-on-mac-os-x", TBase::Website, "/support/question/44" },
    { TWireAddress::ProjectErrorHelp, TBase::Website, "/support/question/28", TBase::Website, "/support/question/25" },
    { TWireAddress::CloudProjectHelp, TBase::Website, "/support/question/33", TBase::Website, "/support/question/48" },
    { TWireAddress::DownloadAppHelp, TBase::Website, "/support/question/34", TBase::Website, "/support/question/49" },
    { TWireAddress::InteractionStateHelp, TBase::Website, "/skill/single/sy4P0P-interaction-8-build-prototypes-with-simple-interaction-by-using-the-interaction-state", TBase::Website, "/skill/single/sSKb3K" },
    { TWireAddress::CheckHelp, TBase::Website, "/skill/single/s1uLkS" },
    { TWireAddress::UserPolicy, TBase::Website, "/user/policy" },
    { TWireAddress::Privacy, TBase::Website, "/user/privacy" },
    { TWireAddress::AccountPage, TBase::Website, "/redirect/account?sid=%s" },
    { TWireAddress::ForgotPassword, TBase::Website, "/user/forgetPassword?platform=%s" },
    { TWireAddress::Sample, TBase::Website, "/sample" },
    { TWireAddress::DragMobilePageHelp, TBase::HelpBase, "/?p=154", TBase::HelpBase, "/?p=393" },
    { TWireAddress::StartHelp1, TBase::IntlHelp, "/p/41", TBase::HelpBase, "/?p=2811" },
    { TWireAddress::StartHelp2, TBase::IntlHelp, "/p/219", TBase::HelpBase, "/?p=379" },
    { TWireAddress::TeamFileHelp, TBase::HelpBase, "/?p=1406", TBase::HelpBase, "/?p=2450" },
    { TWireAddress::TeamInfo, TBase::DocSite, "/?p=1453", TBase::HelpBase, "/?cat=97" },
    { TWireAddress::NewFeatures, TBase::Website, "/newfeatures", TBase::DocSite, "/?p=2450" },
    { TWireAddress::ImportSketchHelp, TBase::DocSite, "/?p=1585", TBase::DocSite, "/?p=2875" },
    { TWireAddress::MainHelp, TBase::DocSite, "/?p=1394", TBase::DocSite, "/?p=2400" },
    { TWireAddress::TutorialAutoFitData, TBase::IntlHelp, "/p/38" },
    { TWireAddress::VexoAppSample, TBase::IntlHandOff, "/app/samples?utm_source=wirefold&utm_medium=desktop" },
    { TWireAddress::VexoSite, TBase::IntlHandOff, "/app", TBase::ChinaHandOff, "" },
    { TWireAddress::ApiBase, TBase::Api, "" },
    { TWireAddress::Website, TBase::Website, "" },
    { TWireAddress::HelpBase, TBase::HelpBase, "" },
    { TWireAddress::DemoHost, TBase::DemoHost, "" },
    { TWireAddress::SupportEmail, TBase::SupportEmail, "" },
    { TWireAddress::SocialPage1, TBase::SocialPage1, "" },
    { TWireAddress::SocialPage2, TBase::SocialPage2, "" },
};

// Resolves a base for the current Region, without checking Built; WireAddress does that before
// calling. Nothing is cached, so each call sees the present overrides and environment.
QString BaseText(TBase ABase)
{
    const bool china = Region == mslChinese;
    switch (ABase) {
    case TBase::Same:
    case TBase::None:
        return QString();
    case TBase::Api:
        // Japan differs from the other regions outside China in this case alone; the other bases
        // ask just whether the region is China. The version belongs to the region and is added
        // after the host, so with one shared service host the China region still asks for "/v7"
        // and the others for "/v6".
        switch (Region) {
        case mslChinese:
            return GetServiceAddress(TServiceAddress::saChinaApiHost) + QStringLiteral("/v7");
        case mslJapanese:
            return GetServiceAddress(TServiceAddress::saJapanApiHost) + QStringLiteral("/v6");
        case mslEnglish:
            break;
        }
        return GetServiceAddress(TServiceAddress::saIntlApiHost) + QStringLiteral("/v6");
    case TBase::Website:
        return GetServiceAddress(china ? TServiceAddress::saChinaWebsite : TServiceAddress::saIntlWebsite);
    case TBase::IntlWebsite:
        return GetServiceAddress(TServiceAddress::saIntlWebsite);
    case TBase::HelpBase:
        // The China region keeps its help pages on the documentation site. DragMobilePageHelp thus
        // becomes that site plus "/?p=393" there, while elsewhere it is the help site, its extra
        // segment and "/?p=154".
        return china ? BaseText(TBase::DocSite)
                     : GetServiceAddress(TServiceAddress::saIntlHelpSite) + QStringLiteral("/wirefold");
    case TBase::IntlHelp:
        return GetServiceAddress(TServiceAddress::saIntlHelpSite);
    case TBase::DocSite:
        return GetServiceAddress(china ? TServiceAddress::saChinaDocSite : TServiceAddress::saIntlDocSite);
    case TBase::IntlHandOff:
        return GetServiceAddress(TServiceAddress::saIntlHandOffSite);
    case TBase::ChinaHandOff:
        return GetServiceAddress(TServiceAddress::saChinaHandOffSite);
    case TBase::DemoHost:
        return GetServiceAddress(china ? TServiceAddress::saChinaDemoHost : TServiceAddress::saIntlDemoHost);
    case TBase::SupportEmail:
        return GetServiceAddress(china ? TServiceAddress::saChinaSupportEmail : TServiceAddress::saIntlSupportEmail);
    case TBase::SocialPage1:
        return GetServiceAddress(TServiceAddress::saSocialPage1);
    case TBase::SocialPage2:
        return GetServiceAddress(TServiceAddress::saSocialPage2);
    }
    // Reached only by a value outside the enumeration, as the cases above all return.
    return QString();
}

// Searches the table in order and returns a pointer into it, or null when the address has no row.
// VexoAppList, VexoRPLanding and DemoHelp have none, since WireAddress composes them itself.
const TAddressEntry* EntryOf(TWireAddress AAddress)
{
    for (const TAddressEntry& entry : AddressTable)
        if (entry.Address == AAddress)
            return &entry;
    return nullptr;
}

} // namespace

// Gives the built-in value whatever the overrides and the environment say; GetServiceAddress uses
// it as the last resort.
QString DefaultServiceAddress(TServiceAddress AAddress)
{
    return QString::fromLatin1(SettingOf(AAddress).defaultValue);
}

// The first source with a value wins: the override, the address's own variable, then whatever can
// be derived from WIREFOLD_SERVICE_HOST, then the default. The order matters, as it lets one
// service be redirected on its own while the shared host serves the rest.
QString GetServiceAddress(TServiceAddress AAddress)
{
    const auto overridden = AddressOverrides().find(AAddress);
    if (overridden != AddressOverrides().end())
        return overridden->second;
    QString value = WithoutFinalSlash(qEnvironmentVariable(SettingOf(AAddress).environment));
    // With just the shared host set, all three regional API hosts and the photo search host become
    // that same value.
    if (value.isEmpty() && (IsApiHost(AAddress) || AAddress == TServiceAddress::saPhotoSearchHost))
        value = WithoutFinalSlash(qEnvironmentVariable("WIREFOLD_SERVICE_HOST"));
    if (value.isEmpty()) {
        // The sibling services of the stand-in answer below prefixes of their own.
        const QString service = WithoutFinalSlash(qEnvironmentVariable("WIREFOLD_SERVICE_HOST"));
        // An empty prefix marks an address that has no place under the shared host, and the test
        // below then leaves its value empty. For the design web host the result is the shared host
        // followed by "/design/home"; the removed final slash keeps the join from doubling it.
        const QString prefix = AAddress == TServiceAddress::saDesignApiHost    ? QStringLiteral("/design")
                               : AAddress == TServiceAddress::saDesignWebHost  ? QStringLiteral("/design/home")
                               : AAddress == TServiceAddress::saHandOffApiHost ? QStringLiteral("/vexo/api")
                                                                               : QString();
        if (!service.isEmpty() && !prefix.isEmpty())
            value = service + prefix;
    }
    // This address is written without a scheme, unlike the other hosts, so just the authority of
    // the shared host is taken: an http address on localhost, port 8080, gives "localhost:8080".
    // If the shared value itself lacks a scheme, "localhost:8080" parses with "localhost" as the
    // scheme and no host, and the default is used instead.
    if (value.isEmpty() && AAddress == TServiceAddress::saPhotoStaticHost) {
        const QUrl service(WithoutFinalSlash(qEnvironmentVariable("WIREFOLD_SERVICE_HOST")));
        if (service.isValid() && !service.host().isEmpty())
            value = service.authority();
    }
    return value.isEmpty() ? DefaultServiceAddress(AAddress) : value;
}

// Stores the value in its trimmed form, so the lookup can return it as it stands. A value that is
// empty after trimming removes the override and brings back the environment or the default; an
// address cannot be forced to be empty this way.
void SetServiceAddress(TServiceAddress AAddress, const QString& AValue)
{
    const QString value = WithoutFinalSlash(AValue);
    if (value.isEmpty())
        AddressOverrides().erase(AAddress);
    else
        AddressOverrides()[AAddress] = value;
}

// Answers from the text of the URL alone: https needs a host, plain http is accepted just for this
// machine, and other schemes or an invalid URL give false.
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

// Replaces the "%s" places one by one with the encoded values. Surplus values are dropped and
// surplus places stay in the text: "/sync/delete?ID=%s&Token=%s" with the single value "7" gives
// "/sync/delete?ID=7&Token=%s". Other percent signs, such as those of "%26", pass through
// unchanged, which a general printf-style formatter would not allow.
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
        // Moves past the two characters of "%s" in the pattern. The search runs over the pattern
        // and not the result, so a value that itself contains "%s" is not expanded.
        from = at + 2;
    }
    // Copies what follows the last replaced place, or the whole pattern if nothing was replaced.
    result += QStringView(APattern).mid(from);
    return result;
}

// Returns the address with its "%s" places still open. Composed addresses are handled first, the
// others through the table. Empty text means that the addresses are not built yet, that the region
// has no such address, or that the identifier has no row.
QString WireAddress(TWireAddress AAddress)
{
    if (!Built)
        return QString();
    const bool china = Region == mslChinese;
    switch (AAddress) {
    // This is a tail and not a whole address: VexoAppListURL puts it behind the sign-in address,
    // whose query it continues with "&".
    case TWireAddress::VexoAppList:
        // The address after "next=" is one query value: its own separators are written "%26".
        return QStringLiteral("&next=") + BaseText(TBase::ChinaHandOff)
            + QStringLiteral("/design?create=onlineDesign%26from=wirefold-desktop");
    // Builds on the sign-in address, so the token's "%s" is still open in the result.
    // CampaignQuery already has its separator written as "%26", which keeps both tracking values
    // inside "next" instead of ending it.
    case TWireAddress::VexoRPLanding:
        return WireAddress(TWireAddress::VexoAutoLogin) + QStringLiteral("&next=") + BaseText(TBase::IntlHelp)
            + QStringLiteral("/p/209/?") + CampaignQuery;
    // Names the China site directly because BaseText would follow the current region, and this
    // page may be asked for after the region has changed to another.
    case TWireAddress::DemoHelp:
        return china || ChinaSeen ? GetServiceAddress(TServiceAddress::saChinaDocSite) + QStringLiteral("/?p=619")
                                  : QString();
    default:
        break;
    }
    const TAddressEntry* entry = EntryOf(AAddress);
    if (!entry)
        return QString();
    // Base and path are chosen by the same flag, so a China path is never joined to the common
    // base or the reverse.
    const bool own = china && entry->ChinaBase != TBase::Same;
    const TBase base = own ? entry->ChinaBase : entry->Base;
    // MoreDemo takes this exit outside the China region; inside it, the entry's own base leads to
    // "/?cat=60" on the documentation site.
    if (base == TBase::None)
        return QString();
    return BaseText(base) + QLatin1String(own ? entry->ChinaPath : entry->Path);
}

// An address that is empty stays empty whatever values are given, because FormatURL finds no place
// to fill. Callers can therefore test the filled result for emptiness too.
QString WireAddress(TWireAddress AAddress, std::initializer_list<QString> AValues)
{
    return FormatURL(WireAddress(AAddress), AValues);
}

// Takes DemoHelp as the last enumerator of an unbroken run from zero. A new address has to be
// declared before it, or it will not be counted.
int WireAddressCount()
{
    return int(TWireAddress::DemoHelp) + 1;
}

// The token fills the one place in the sign-in address; the second part is appended unformatted,
// so its "%26" separators stay as written. Both parts are empty before the first RefreshURLs, and
// so is the result.
QString VexoAppListURL(const QString& AToken)
{
    return WireAddress(TWireAddress::VexoAutoLogin, { AToken }) + WireAddress(TWireAddress::VexoAppList);
}

// Lists the distinct table addresses under the current region's API base, in table order and with
// their "%s" places open. The list belongs to the region and the overrides of this moment and has
// to be asked for again after either changes.
QStringList ServiceEndpointURLs()
{
    QStringList out;
    const QString apiBase = WireAddress(TWireAddress::ApiBase);
    if (apiBase.isEmpty())
        return out;
    // The added slash leaves out the ApiBase entry itself and keeps a base ending in "/v6" from
    // matching a text that goes on as "/v60".
    const QString base = apiBase + QLatin1Char('/');
    for (const TAddressEntry& entry : AddressTable) {
        const QString text = WireAddress(entry.Address);
        // Several identifiers share a path: "/project/all" stands in two rows and is listed once.
        // The comparison heeds case, so "/lib/SharedUsers" and "/lib/sharedusers" both appear.
        if (text.startsWith(base) && !out.contains(text))
            out << text;
    }
    return out;
}

// ---- the region ----

bool TURLHelper::IsBuilt()
{
    return Built;
}

// Takes the locale from the language manager at the time of the call; the language listener runs
// this form.
void TURLHelper::RefreshURLs()
{
    RefreshURLs(LanguageManager()->CurrentLocale());
}

// Sets the region without composing any address, since WireAddress does that on demand. ChinaSeen
// is only ever raised here, so going from Chinese to English leaves it true until FinalizeUnit.
void TURLHelper::RefreshURLs(TWireLanguageLocale ALocale)
{
    // Makes sure later language changes are followed, also when the unit was finalized before this
    // call.
    InitializeUnit();
    Region = ALocale;
    ChinaSeen = ChinaSeen || ALocale == mslChinese;
    Built = true;
}

// May be called repeatedly: the guard keeps a single connection, where a second one would run the
// refresh twice for each change. It only starts listening, so Built stays false until a refresh
// happens.
void TURLHelper::InitializeUnit()
{
    if (LanguageConnection)
        return;
    // The lambda has no context object, so no receiver's lifetime ends the connection;
    // FinalizeUnit has to do it. It runs directly in the thread that emits the signal.
    LanguageConnection = QObject::connect(GetLanguageNotifier(), &TLanguageNotifier::LanguageChanged,
                                          [] { TURLHelper::RefreshURLs(); });
}

// Disconnects before resetting the state, so that a language change cannot mark the addresses as
// built again through the old connection. Afterwards WireAddress gives empty text until the next
// RefreshURLs.
void TURLHelper::FinalizeUnit()
{
    QObject::disconnect(LanguageConnection);
    // The empty handle opens the guard in InitializeUnit for a later connection.
    LanguageConnection = {};
    Built = false;
    ChinaSeen = false;
    Region = mslEnglish;
}

namespace {
// The unit's initialization and finalization: it listens for language changes before the
// language manager applies the start-up language.
struct TURLHelperUnit {
    // Runs while statics are being initialized, so GetLanguageNotifier must be usable that early.
    // The object has to stay below Region, Built and LanguageConnection: statics of one source
    // file are initialized from top to bottom, and a handle constructed later would lose the
    // connection stored here.
    TURLHelperUnit() { TURLHelper::InitializeUnit(); }
    // Statics are destroyed in reverse order, so the connection handle declared above still exists
    // when this runs.
    ~TURLHelperUnit() { TURLHelper::FinalizeUnit(); }
} URLHelperUnit;
} // namespace
