#pragma once
// Every address of the services and web pages the program uses. The region of the
// addresses follows the locale group of the current language, chosen again on every
// language change; until the first change every address is empty.
//
// Host names and e-mail addresses are settings (GetServiceAddress): compiled-in defaults
// that point nowhere (".invalid"), replaced through the environment or SetServiceAddress,
// so that the launcher and the tests point them at the local stand-in. Texts with "%s"
// are format strings: FormatURL fills them in order.
#include "PCommon/Language/ULanguageTypes.h"
#include <QString>
#include <QStringList>
#include <initializer_list>

// ---- hosts and other addresses left to configuration ----

enum class TServiceAddress {
    saChinaApiHost,       // WIREFOLD_HOST_API_CN
    saJapanApiHost,       // WIREFOLD_HOST_API_JP
    saIntlApiHost,        // WIREFOLD_HOST_API
    saChinaWebsite,       // WIREFOLD_HOST_WEB_CN
    saIntlWebsite,        // WIREFOLD_HOST_WEB
    saChinaDocSite,       // WIREFOLD_HOST_DOC_CN
    saIntlDocSite,        // WIREFOLD_HOST_DOC
    saIntlHelpSite,       // WIREFOLD_HOST_HELP
    saChinaDemoHost,      // WIREFOLD_HOST_DEMO_CN
    saIntlDemoHost,       // WIREFOLD_HOST_DEMO
    saChinaHandOffSite,   // WIREFOLD_HOST_HANDOFF_CN
    saIntlHandOffSite,    // WIREFOLD_HOST_HANDOFF
    saChinaSupportEmail,  // WIREFOLD_SUPPORT_EMAIL_CN
    saIntlSupportEmail,   // WIREFOLD_SUPPORT_EMAIL
    saSocialPage1,        // WIREFOLD_SOCIAL_PAGE_1
    saSocialPage2,        // WIREFOLD_SOCIAL_PAGE_2
    saSupportChatGroup,   // WIREFOLD_SUPPORT_CHAT_GROUP (the number of the Chinese support chat group)
    saPhotoSearchHost,    // WIREFOLD_HOST_PHOTO (the photo-search service, with its scheme)
    saPhotoStaticHost,    // WIREFOLD_HOST_PHOTO_STATIC (the host of its pictures, without a scheme)
    saPhotoSearchKey,     // WIREFOLD_PHOTO_API_KEY (the application key of the photo search)
    saDesignApiHost,      // WIREFOLD_HOST_DESIGN (the design-library service; paths begin "/v1/")
    saDesignWebHost,      // WIREFOLD_HOST_DESIGN_WEB (its web home page)
    saHandOffApiHost,     // WIREFOLD_HOST_HANDOFF_API (the hand-off service's API, with its path)
};

// The address in force: the value set by SetServiceAddress, else its environment
// variable (above), else - for the three API hosts and the photo-search host -
// WIREFOLD_SERVICE_HOST (the launcher sets it to the local stand-in; the photo static
// host then takes its host and port, the design hosts its "/design" and "/design/home",
// the hand-off API its "/vexo/api"), else the built-in default. Hosts carry no final "/".
QString GetServiceAddress(TServiceAddress AAddress);
// An empty value goes back to the environment or the default. Addresses read afterwards
// follow it at once.
void SetServiceAddress(TServiceAddress AAddress, const QString& AValue);
// The built-in default of an address.
QString DefaultServiceAddress(TServiceAddress AAddress);

// True for an address that a password or a token may be sent to: https, or plain http to
// this machine's loopback.
bool CanCarrySecrets(const QString& AURL);

// Every service endpoint of the catalogue: the addresses below the API base (web pages are
// not among them). Empty until the catalogue is built.
QStringList ServiceEndpointURLs();

// Fills the "%s" placeholders of a catalogue text in order. Every value is URL-encoded,
// so that a token or an identifier can never change the address or its query.
QString FormatURL(const QString& APattern, std::initializer_list<QString> AValues);

// ---- the address table ----

// Every address of the services and web pages, by name. The texts come from one table
// (UURLHelper.cpp) and the region in force; nothing else holds an address.
enum class TWireAddress {
    TeamProjectRevisions,
    TeamProjectList,
    TeamProjectSetSharePassword,
    TeamProjectOnlineConfig,
    TeamProjectDownloadByKey,
    TeamProjectPublishe,
    TeamProjectUnPublishe,
    TeamProjectDownloadByID,
    TeamProjectDelete,
    TeamUploadHTMLIcon,
    TeamReviewNotify,
    TeamAllProjectList,
    TeamSetMemberName,
    UserRefresh,
    UserLogin,
    UserRegisterNew,
    UserResetPassword,
    UserResetNickName,
    UserLogout,
    NoticeAllNotices,
    NoticeTagReaded,
    StyleLibShare,
    StyleLibUnShare,
    StyleLibPatch,
    StyleLibDownload,
    StyleLibCheckSync,
    StyleLibSync,
    StyleLibUpload,
    StyleLibRemove,
    StyleLibList,
    StyleLibShareUserList,
    EnterpriseRegisters,
    EnterpriseMemberList,
    EnterpriseGroupList,
    EnterpriseUserInfo,
    EnterpriseMemberAdd,
    EnterpriseMemberRemove,
    EnterpriseCompanyEditInfo,
    EnterpriseProjectList,
    EnterpriseProjectRemoveContributor,
    EnterpriseProjectAddContributor,
    EnterpriseLibShareMemberList,
    EnterpriseLibRemoveMember,
    EnterpriseLibAddMember,
    EnterpriseProjectContributors,
    EnterpriseProjectChangeOwner,
    EnterpriseMemberSetManager,
    EnterpriseMemberCancelManager,
    EnterpriseMemberUpdateInfo,
    EnterpriseGroupSetMember,
    EnterpriseGroupAdd,
    EnterpriseGroupRemove,
    EnterpriseLibList,
    EnterpriseProjectLockInfo,
    EnterpriseProjectLockLock,
    EnterpriseProjectLockUnLock,
    EnterpriseProjectLockFree,
    EnterpriseProjectAllList,
    EnterpriseSendCode,
    EnterpriseMemberInvatitionLink,
    EnterpriseMemberSetRole,
    EnterpriseResetCloud,
    VexoAutoLogin,
    VexoPlayRP,
    MoreDemo,
    SupportPage,
    EnterpriseTeamManagerHelper,
    EnterpriseTeamHelp,
    LibUpload,
    LibCheck,
    LibSync,
    LibPatch,
    LibDownload,
    LibRemove,
    LibShare,
    LibUnshare,
    LibSharedUsers,
    LibPublicLibs,
    LibAddPublicLib,
    LibRemovePublicLib,
    SyncRevisions,
    SyncDownload,
    SyncList,
    SyncPreSync,
    SyncPull,
    SyncPush,
    SyncExists,
    SyncDelete,
    SyncPublish,
    SyncUnpublish,
    SyncConfig,
    SyncSetPassword,
    SyncResetShareInfo,
    UploadImage,
    CoProjectSyncPush,
    CoProjectSyncCheck,
    CoProjectSyncPull,
    CoProjectSyncMerge,
    CoProjectHasNewerVersion,
    CoProjectContributors,
    CoProjectAddContributor,
    CoProjectRemoveContributor,
    UserContacts,
    TemplateUpload,
    TemplateCategories,
    TemplateList,
    TemplateSamples,
    SamplePages,
    TemplateDownload,
    SamplePageDownload,
    UpdateCheck,
    FeedbackError,
    ProxyTest,
    RandomArticle,
    Support,
    SupportRedirect,
    Blog,
    SupportGroup,
    PreviewFullScreenHelp,
    SpriteHelp,
    PreviewErrorHelp,
    NeedDownloadApp,
    PhoneAppDownload,
    ProjectHistoryHelp,
    LinkHelp,
    MacDemoHelp,
    ProjectErrorHelp,
    CloudProjectHelp,
    DownloadAppHelp,
    InteractionStateHelp,
    CheckHelp,
    UserPolicy,
    Privacy,
    AccountPage,
    ForgotPassword,
    Sample,
    DragMobilePageHelp,
    StartHelp1,
    StartHelp2,
    TeamFileHelp,
    TeamInfo,
    NewFeatures,
    ImportSketchHelp,
    MainHelp,
    TutorialAutoFitData,
    VexoAppSample,
    VexoSite,
    ApiBase,
    Website,
    HelpBase,
    DemoHost,
    SupportEmail,
    SocialPage1,
    SocialPage2,
    VexoAppList,
    VexoRPLanding,
    DemoHelp, // keep last: WireAddressCount follows it
};

// The address for the region in force; empty until the catalogue is built, and for an
// address that the region has none of.
QString WireAddress(TWireAddress AAddress);
// The address with its "%s" placeholders filled, encoded, in order.
QString WireAddress(TWireAddress AAddress, std::initializer_list<QString> AValues);
// How many addresses the table holds: TWireAddress values run from 0 below it.
int WireAddressCount();
// The hand-off service's list of apps, reached by signing in with the token on the website.
QString VexoAppListURL(const QString& AToken);

class TURLHelper {
public:
    // Chooses the region of the language manager's current locale.
    static void RefreshURLs();
    // Chooses the region of the given locale.
    static void RefreshURLs(TWireLanguageLocale ALocale);
    // True once a region has been chosen (by a language change or a refresh).
    static bool IsBuilt();

    // Listens for language changes (done at program start).
    static void InitializeUnit();
    // Stops listening and forgets the region: every address is empty again (program end).
    static void FinalizeUnit();
};
