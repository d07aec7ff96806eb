#pragma once
// Every address of the services and web pages the program uses. The region of the
// addresses follows the locale group of the current language, so the whole catalogue is
// rebuilt on every language change; until the first change every text is empty.
//
// Host names and e-mail addresses are settings (GetServiceAddress): compiled-in defaults
// that point nowhere (".invalid"), replaced through the environment or SetServiceAddress,
// so that the launcher and the tests point them at the local stand-in. Texts with "%s"
// are format strings: FormatURL fills them in order.
#include "PCommon/Language/ULanguageTypes.h"
#include <QString>
#include <QStringList>
#include <initializer_list>
#include <vector>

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
// An empty value goes back to the environment or the default. A catalogue that was built
// already is rebuilt at once.
void SetServiceAddress(TServiceAddress AAddress, const QString& AValue);
// The built-in default of an address.
QString DefaultServiceAddress(TServiceAddress AAddress);

// True for an address that a password or a token may be sent to: https, or plain http to
// this machine's loopback.
bool CanCarrySecrets(const QString& AURL);

// Every service endpoint of the catalogue: the texts on ApiBaseURL, the modules' included
// (web pages are not among them). Empty until the catalogue is built.
QStringList ServiceEndpointURLs();

// Fills the "%s" placeholders of a catalogue text in order. Every value is URL-encoded,
// so that a token or an identifier can never change the address or its query.
QString FormatURL(const QString& APattern, std::initializer_list<QString> AValues);

// ---- base texts ----
extern QString ApiBaseURL;
extern QString WebsiteURL;
extern QString HelpBaseURL;
extern QString DemoHostURL;
extern QString SupportEmail;

// ---- service endpoints on ApiBaseURL ----
extern QString LibUploadURL;
extern QString LibCheckURL;
extern QString LibSyncURL;
extern QString LibPatchURL;
extern QString LibDownloadURL;
extern QString LibRemoveURL;
extern QString LibShareURL;
extern QString LibUnshareURL;
extern QString LibSharedUsersURL;
extern QString LibPublicLibsURL;
extern QString LibAddPublicLibURL;
extern QString LibRemovePublicLibURL;
extern QString SyncRevisionsURL;
extern QString SyncDownloadURL;
extern QString SyncListURL;
extern QString SyncPreSyncURL;
extern QString SyncPullURL;
extern QString SyncPushURL;
extern QString SyncExistsURL;
extern QString SyncDeleteURL;
extern QString SyncPublishURL;
extern QString SyncUnpublishURL;
extern QString SyncConfigURL;
extern QString SyncSetPasswordURL;
extern QString SyncResetShareInfoURL;
extern QString UploadImageURL;
extern QString CoProjectSyncPushURL;
extern QString CoProjectSyncCheckURL;
extern QString CoProjectSyncPullURL;
extern QString CoProjectSyncMergeURL;
extern QString CoProjectHasNewerVersionURL;
extern QString CoProjectContributorsURL;
extern QString CoProjectAddContributorURL;
extern QString CoProjectRemoveContributorURL;
extern QString UserContactsURL;
extern QString TemplateUploadURL;
extern QString TemplateCategoriesURL;
extern QString TemplateListURL;
extern QString TemplateSamplesURL;
extern QString SamplePagesURL;
extern QString TemplateDownloadURL;
extern QString SamplePageDownloadURL;
extern QString UpdateCheckURL;
extern QString FeedbackErrorURL;
extern QString ProxyTestURL;
extern QString RandomArticleURL;

// ---- web pages, opened in the browser ----
extern QString SupportURL;
extern QString SupportRedirectURL;
extern QString BlogURL;
extern QString SupportGroupURL;
extern QString PreviewFullScreenHelpURL;
extern QString SpriteHelpURL;
extern QString PreviewErrorHelpURL;
extern QString NeedDownloadAppURL;
extern QString PhoneAppDownloadURL;
extern QString ProjectHistoryHelpURL;
extern QString LinkHelpURL;
extern QString MacDemoHelpURL;
extern QString ProjectErrorHelpURL;
extern QString CloudProjectHelpURL;
extern QString DownloadAppHelpURL;
extern QString InteractionStateHelpURL;
extern QString CheckHelpURL;
extern QString UserPolicyURL;
extern QString PrivacyURL;
extern QString AccountPageURL;
extern QString ForgotPasswordURL;
extern QString SampleURL;
extern QString DragMobilePageHelpURL;
extern QString StartHelp1URL;
extern QString StartHelp2URL;
extern QString DemoHelpURL;
extern QString MoreDemoURL;
extern QString TeamFileHelpURL;
extern QString TeamInfoURL;
extern QString NewFeaturesURL;
extern QString ImportSketchHelpURL;
extern QString MainHelpURL;
extern QString VexoSiteURL;
extern QString SupportPageURL;
extern QString SocialPage1URL;
extern QString SocialPage2URL;

// A read-only text of a module with its field, which the module lists among its Fields.
#define WIRE_URL_FIELD(Name)                              \
public:                                                   \
    const QString& Name() const { return F##Name; }       \
                                                          \
private:                                                  \
    QString F##Name;                                      \
    TFieldEntry F##Name##Entry { this, &F##Name };

class TURLHelper {
public:
    class TURLModule {
    public:
        TURLModule() = default;
        TURLModule(const TURLModule&) = delete;
        TURLModule& operator=(const TURLModule&) = delete;
        virtual ~TURLModule() = default;
        virtual void Initialize(const QString& ABaseURL) { Q_UNUSED(ABaseURL); }
        // Every text of the module, in declaration order.
        const std::vector<const QString*>& Fields() const { return FFields; }

    protected:
        // Enters a field into its module's list as the module is built.
        struct TFieldEntry {
            TFieldEntry(TURLModule* AModule, const QString* AField) { AModule->FFields.push_back(AField); }
        };

    private:
        std::vector<const QString*> FFields;
    };

    class TTeamURLs : public TURLModule {
    public:
        void Initialize(const QString& ABaseURL) override;
        WIRE_URL_FIELD(ProjectRevisions)
        WIRE_URL_FIELD(ProjectList)
        WIRE_URL_FIELD(ProjectSetSharePassword)
        WIRE_URL_FIELD(ProjectOnlineConfig)
        WIRE_URL_FIELD(ProjectDownloadByKey)
        WIRE_URL_FIELD(ProjectPublishe)
        WIRE_URL_FIELD(ProjectUnPublishe)
        WIRE_URL_FIELD(ProjectDownloadByID)
        WIRE_URL_FIELD(ProjectDelete)
        WIRE_URL_FIELD(UploadHTMLIcon)
        WIRE_URL_FIELD(ReviewNotify)
        WIRE_URL_FIELD(AllProjectList)
        WIRE_URL_FIELD(SetMemberName)
    };

    class TUserURLs : public TURLModule {
    public:
        void Initialize(const QString& ABaseURL) override;
        WIRE_URL_FIELD(Refresh)
        WIRE_URL_FIELD(Login)
        WIRE_URL_FIELD(RegisterNew)
        WIRE_URL_FIELD(ResetPassword)
        WIRE_URL_FIELD(ResetNickName)
        WIRE_URL_FIELD(Logout)
    };

    class TNoticeURLs : public TURLModule {
    public:
        void Initialize(const QString& ABaseURL) override;
        WIRE_URL_FIELD(AllNotices)
        WIRE_URL_FIELD(TagReaded)
    };

    class TComStyleLibraryURLs : public TURLModule {
    public:
        void Initialize(const QString& ABaseURL) override;
        WIRE_URL_FIELD(ShareURL)
        WIRE_URL_FIELD(UnShareURL)
        WIRE_URL_FIELD(PatchURL)
        WIRE_URL_FIELD(DownloadURL)
        WIRE_URL_FIELD(CheckSyncURL)
        WIRE_URL_FIELD(SyncURL)
        WIRE_URL_FIELD(UploadURL)
        WIRE_URL_FIELD(RemoveURL)
        WIRE_URL_FIELD(ListURL)
        WIRE_URL_FIELD(ShareUserListURL)
    };

    class TEnterpriseURLs : public TURLModule {
        friend class TURLHelper;   // the two website addresses come from the builder
    public:
        void Initialize(const QString& ABaseURL) override;
        WIRE_URL_FIELD(Registers)
        WIRE_URL_FIELD(MemberList)
        WIRE_URL_FIELD(GroupList)
        WIRE_URL_FIELD(UserInfo)
        WIRE_URL_FIELD(MemberAdd)
        WIRE_URL_FIELD(MemberRemove)
        WIRE_URL_FIELD(CompanyEditInfo)
        WIRE_URL_FIELD(ProjectList)
        WIRE_URL_FIELD(ProjectRemoveContributor)
        WIRE_URL_FIELD(ProjectAddContributor)
        WIRE_URL_FIELD(LibShareMemberList)
        WIRE_URL_FIELD(LibRemoveMember)
        WIRE_URL_FIELD(LibAddMember)
        WIRE_URL_FIELD(ProjectContributors)
        WIRE_URL_FIELD(ProjectChangeOwner)
        WIRE_URL_FIELD(MemberSetManager)
        WIRE_URL_FIELD(MemberCancelManager)
        WIRE_URL_FIELD(MemberUpdateInfo)
        WIRE_URL_FIELD(GroupSetMember)
        WIRE_URL_FIELD(GroupAdd)
        WIRE_URL_FIELD(GroupRemove)
        WIRE_URL_FIELD(LibList)
        WIRE_URL_FIELD(ProjectLockInfo)
        WIRE_URL_FIELD(ProjectLockLock)
        WIRE_URL_FIELD(ProjectLockUnLock)
        WIRE_URL_FIELD(ProjectLockFree)
        WIRE_URL_FIELD(ProjectAllList)
        WIRE_URL_FIELD(SendCode)
        WIRE_URL_FIELD(MemberInvatitionLink)
        WIRE_URL_FIELD(MemberSetRole)
        WIRE_URL_FIELD(TeamManagerHelper)
        WIRE_URL_FIELD(TeamHelpURL)
        WIRE_URL_FIELD(ResetCloudURL)
    };

    class TTutorialURLs : public TURLModule {
    public:
        void Initialize(const QString& ABaseURL) override;
        WIRE_URL_FIELD(AutoFitDataURL)
    };

    class TVexoURLs : public TURLModule {
    public:
        void Initialize(const QString& ABaseURL) override;
        // AutoLoginURL filled with the token, followed by AppListURL.
        QString GetAppListURL(const QString& AToken) const;
        WIRE_URL_FIELD(AutoLoginURL)
        WIRE_URL_FIELD(AppListURL)
        WIRE_URL_FIELD(AppSampleURL)
        WIRE_URL_FIELD(RPLandingURL)
        WIRE_URL_FIELD(PlayRPURL)
    };

    // The seven modules; they exist from the program's start to its end.
    static TTeamURLs* TTeamURL;
    static TUserURLs* TUserURL;
    static TNoticeURLs* TNoticeURL;
    static TComStyleLibraryURLs* TComStyleLibraryURL;
    static TEnterpriseURLs* TEnterpriseURL;
    static TTutorialURLs* TTutorialURL;
    static TVexoURLs* TVexoURL;

    // Rebuilds every text for the language manager's current locale.
    static void RefreshURLs();
    // Rebuilds every text for the region of the given locale.
    static void RefreshURLs(TWireLanguageLocale ALocale);
    // True once the catalogue has been built (by a language change or a refresh).
    static bool IsBuilt();

    // Creates the modules and listens for language changes (done at program start).
    static void InitializeUnit();
    // Frees the modules, stops listening and clears every text (done at program end).
    static void FinalizeUnit();
};

#undef WIRE_URL_FIELD
