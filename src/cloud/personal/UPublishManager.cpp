/*
 * Publishes personal cloud projects, sends their share options and password, and serves a project
 * list with download, removal, publish switching and the related dialogs. Publishing goes from the
 * service's reply, through a filled-in copy of the project info, to a modal dialog whose submit
 * procedure leads either to the team service or back into the share option chain. Replies arrive
 * after the calling method has returned, so the closures carry copies of the data, and weak
 * pointers where a window or manager may go first. Nothing is stored in the two classes here; what
 * one step needs from an earlier one travels in those closures.
 */
#include "cloud/personal/UPublishManager.h"
#include "cloud/teamsync/UEnterprise.SyncManager.h"

#include "Libs/KvComs/UAlert.h"
#include "Libs/KvComs/UDialogForm.h"
#include "Libs/KvComs/UPromptWindows.h"
#include "PCommon/Consts/UWirefoldOptions.h"
#include "PCommon/Language/UMessageID.h"
#include "PCommon/Pages/UWireAbstractDocument.h"
#include "PCommon/Pages/UWireDocumentReader.h"
#include "PCommon/Pages/UWirePages.h"
#include "PCommon/Pages/UWireProjectCheck.h"
#include "Tavren/Tavren.Logger.h"
#include "cloud/personal/FormCloudProjectInfoDlg.h"
#include "cloud/personal/FormCloudPublish.h"
#include "cloud/personal/FormShareOptions.h"

#include "Tavren/Tavren.JsonMembers.h"

#include <QDesktopServices>
#include <QPointer>
#include <QUrl>

bool OpenWebAddress(const QString& AText)
{
    // The check runs before anything reaches the desktop, so text that is no web address opens
    // nothing and gives false.
    if (!IsWebAddress(AText))
        return false;
    // StrictMode makes QUrl reject a malformed address instead of repairing it, so spaces around
    // the text have to be trimmed first. True means the desktop took the address, not that the
    // page loaded.
    return QDesktopServices::openUrl(QUrl(AText.trimmed(), QUrl::StrictMode));
}

// Both versions must be at or below their limits, and the limits themselves count as old: "2.0"
// with "4.1" is old, while "2.1" with "4.1" is not, because the first test already fails.
bool IsOldCloudProject(const TCloudProjectInfo& AInfo)
{
    return CompareVersion(AInfo.Version, QStringLiteral("2.0")) <= 0
           && CompareVersion(AInfo.PageVersion, QStringLiteral("4.1")) <= 0;
}

// ---- publishing --------------------------------------------------------------------------

void TPublishManager::PublishProject(QObject* AOwner, const TCloudProjectInfo& AInfo,
                                     std::function<void(const TWireJson&)> ASuccess, TCloudFailProc AFail,
                                     bool AShowIndicator)
{
    TCloudRequest::PublishProject(AOwner, AInfo, std::move(ASuccess), std::move(AFail), AShowIndicator);
}

void TPublishManager::SetSharePassword(QObject* AOwner, const QString& AProjectID, const QString& ANewPassword,
                                       std::function<void()> ASuccess, TCloudFailProc AFail)
{
    TCloudRequest::SetSharePassword(AOwner, AProjectID, ANewPassword, std::move(ASuccess), std::move(AFail));
}

// Runs three requests in a row: icon upload, settings, password. The closures are built last step
// first, since each one captures its successor. ASuccess is handed to the password step alone,
// while AFail goes to all three. When a given owner is destroyed between steps, the chain stops
// and neither callback is called.
void SubmitShareOptions(QObject* AOwner, THtmlOptions AOptions, TShareConfigStep ASendConfig, TSharePasswordStep ASendPassword,
                        std::function<void()> ASuccess, TCloudFailProc AFail)
{
    // Without an owner the requests belong to the main window; a given owner that is gone
    // ends the chain.
    QPointer<QObject> owner(AOwner);
    // A QPointer is null both when no owner was given and when the owner has been destroyed. This
    // flag remembers which case applies, so that a chain started without an owner is not stopped
    // by the checks below.
    const bool owned = AOwner != nullptr;
    // Each step starts the next only when it succeeded: a failed icon upload sends neither
    // the settings nor the password.
    auto sendPassword = [owner, owned, ASendPassword, ASuccess, AFail] {
        if (owned && !owner)
            return;
        ASendPassword(owner, ASuccess, AFail);
    };
    auto sendConfig = [owner, owned, ASendConfig, sendPassword, AFail](const THtmlOptions& AReady) {
        if (owned && !owner)
            return;
        ASendConfig(owner, BuildShareOptionsJson(AReady), sendPassword, AFail);
    };
    TCloudRequest::UploadImage(
        AOwner, AOptions.BrowserIcon,
        [AOptions, sendConfig, AFail](const TWireJson& AReply) mutable {
            // The uploaded icon's address has to be in the options before they are turned into
            // JSON. A reply without one therefore fails here, and neither settings nor password
            // are sent.
            const QString url = JsonMemberString(AReply, "URL");
            if (url.isEmpty()) {
                AFail(MessageTexts[msgFailedtoSubmitData]);
                return;
            }
            // Changes the closure's own copy of the options, which is why the lambda is mutable;
            // the caller's options stay as they were.
            AOptions.LogoURL = url;
            sendConfig(AOptions);
        },
        AFail);
}

// Binds the project to the generic chain of SubmitShareOptions. The password sent is the one in
// AInfo, so a caller that wants a new password puts it there first, as SubmitProc does.
void TPublishManager::ResetOptions(QObject* AOwner, const TCloudProjectInfo& AInfo, THtmlOptions AOptions,
                                   std::function<void()> ASuccess, TCloudFailProc AFail)
{
    // Copied out because AInfo is only a reference and the steps run after this method has
    // returned.
    const QString id = AInfo.ID;
    const QString password = AInfo.Password;
    SubmitShareOptions(
        AOwner, std::move(AOptions),
        [id](QObject* AStepOwner, const QString& AConfig, std::function<void()> ANext, TCloudFailProc AStepFail) {
            // The chain's next step takes no argument, so the reply is dropped here; arriving at
            // all is what counts.
            TCloudRequest::SetShareConfig(AStepOwner, id, AConfig, [ANext](const TWireJson&) { ANext(); }, AStepFail);
        },
        [id, password](QObject* AStepOwner, std::function<void()> ANext, TCloudFailProc AStepFail) {
            TCloudRequest::SetSharePassword(AStepOwner, id, password, ANext, AStepFail);
        },
        std::move(ASuccess), std::move(AFail));
}

// Writes the reply into AInfo and marks it published without judging the reply. A caller that
// needs a usable link checks ShareURL afterwards, as PublishOpenProject does.
void TPublishManager::ApplyPublishReply(TCloudProjectInfo& AInfo, const TWireJson& AReply)
{
    // For a platform that is not mobile the key is emptied, so one left from before does not stay
    // in the info.
    AInfo.key = IsMobilePlatform(AInfo.platform) ? JsonMemberString(AReply, "Key") : QString();
    AInfo.Password = JsonMemberString(AReply, "Password");
    AInfo.ShareURL = JsonMemberString(AReply, "ShareURL");
    AInfo.PublishedState = true;
}

// Starts from the defaults for the shell and platform, then lets the reply's "Config" override
// single options. Without a "Config" object the defaults stand, apart from the invitation info.
THtmlOptions TPublishManager::PublishedShareOptions(const TWireJson& AReply, TShellOS AShellOS,
                                                    TWirePlatform APlatform)
{
    THtmlOptions options;
    FillHtmlOptions(AShellOS, APlatform, options);
    const TWireJson* config = FindJsonMember(AReply, "Config");
    if (config && config->is_object()) {
        // Only a real boolean overrides a default: "showQRCode": false switches the code off,
        // while "showQRCode": "false" is a string and leaves ShowQRCode as it was.
        const auto flag = [config](const char* AKey, bool& AValue) {
            const TWireJson* it = FindJsonMember(*config, AKey);
            if (it && it->is_boolean())
                AValue = it->get<bool>();
        };
        flag("showControlPanel", options.ShowControlPanel);
        flag("showQRCode", options.ShowQRCode);
        flag("iOSGuide", options.ShowIOSGuide);
        flag("isShowAllPageNode", options.IsShowAllPageNode);
        flag("isShowPreviewTools", options.IsShowPreviewTools);
        if (const TWireJson* logo = FindJsonMember(*config, "logo"); logo && logo->is_string())
            options.LogoURL = QString::fromStdString(logo->get<std::string>());
    }
    // Set after the config was read, so it is off whatever the defaults say.
    options.ShowInvitationInfo = false;
    return options;
}

TPublishProjectParam TPublishManager::CompleteParam(const TCloudProjectInfo& AInfo)
{
    TPublishProjectParam param(AInfo.ID, AInfo.key, QString(), AInfo.ShareURL, AInfo.Password, AInfo.platform);
    param.Name = AInfo.Name;
    return param;
}

void TPublishManager::PublishOpenProject(QWidget* AOwner, const TCloudProjectInfo& AInfo,
                                         TProjectManager* AProjectManager, TShellOS AShellOS,
                                         std::function<void(const TCloudProjectInfo&)> ABeforeDialog,
                                         TCloudFailProc AFail)
{
    // The window and the project manager can both be destroyed before the reply comes, so the
    // closure holds them weakly. If the window is gone, the dialog falls back to the main window.
    QPointer<QWidget> owner(AOwner);
    QPointer<TProjectManager> manager(AProjectManager);
    PublishProject(
        AOwner, AInfo,
        [owner, manager, AInfo, AShellOS, ABeforeDialog, AFail](const TWireJson& AReply) {
            // The captured info is const inside this lambda, so the reply is applied to a copy;
            // ABeforeDialog and the dialog both receive that copy.
            TCloudProjectInfo info = AInfo;
            ApplyPublishReply(info, AReply);
            // Without an address there is nothing to share: say so rather than show an
            // empty link.
            if (info.ShareURL.isEmpty()) {
                if (AFail)
                    AFail(MessageTexts[msgCloudPublishReplyIncomplete]);
                return;
            }
            // The settings go out on their own; their failure does not hold up the dialog.
            TCloudRequest::SetShareConfig(owner ? owner.data() : nullptr, info.ID,
                                          BuildShareOptionsJson(PublishedShareOptions(AReply, AShellOS, info.platform)),
                                          [](const TWireJson&) {},
                                          [](const QString& AMessage) { qWarning("share settings: %s", qPrintable(AMessage)); });
            // Has to run before the next call, which blocks until the user closes the dialog; the
            // caller thus learns the new link and password first.
            if (ABeforeDialog)
                ABeforeDialog(info);
            ShowPublishCompleteForm(owner, info, manager);
        },
        AFail, false);
}

std::function<void(const THtmlOptions&, const QString&, const QString&, std::function<void()>,
                   std::function<void(const QString&)>)>
TPublishManager::SubmitProc(const TCloudProjectInfo& AInfo, bool AIsTeam)
{
    // Holds its own copy of AInfo, so the procedure stays usable after the caller's info is gone.
    // The unnamed string is ignored: the project ID comes from AInfo.
    return [AInfo, AIsTeam](const THtmlOptions& AOptions, const QString&, const QString& APassword,
                            std::function<void()> ASuccess, std::function<void(const QString&)> AFail) {
        // A team project's options and password go to the team service.
        if (AIsTeam) {
            TSyncManager::SubmitHTMLConfigByCurrentProject(AOptions, AInfo.ID, APassword, std::move(ASuccess),
                                                           std::move(AFail));
            return;
        }
        // ResetOptions reads the password from the info, so the one entered in the dialog replaces
        // the stored one in a copy.
        TCloudProjectInfo changed = AInfo;
        changed.Password = APassword;
        ResetOptions(GetMainForm(), changed, AOptions, std::move(ASuccess), std::move(AFail));
    };
}

void TPublishManager::ShowPublishCompleteForm(QWidget* AOwner, const TCloudProjectInfo& AInfo,
                                              TProjectManager* AProjectManager, bool AIsTeam)
{
    // The dialog lives on the stack and exec blocks, so this returns only once it is closed. Apply
    // comes first so that the dialog opens filled in.
    TFrm_ReleaseAlert dialog(AOwner ? AOwner : GetMainForm(), AProjectManager);
    TPublishProjectParam param = CompleteParam(AInfo);
    param.IsTeamProject = AIsTeam;
    dialog.Apply(param, SubmitProc(AInfo, AIsTeam));
    dialog.exec();
}

void TPublishManager::ShowReviewForm(QWidget* AOwner, const TCloudProjectInfo& AInfo)
{
    TForm_SendReview dialog(AOwner ? AOwner : GetMainForm());
    dialog.SetCloudProjectInfo(AInfo);
    dialog.exec();
}

void TPublishManager::ShowReversionForm(const TCloudProjectInfo& AInfo,
                                        std::function<void(const QString&)> ADownloadComplete)
{
    CloudProjectManager()->ShowCloudProjectInfo(false, AInfo.ID, AInfo.Name, std::move(ADownloadComplete));
}

// ---- the project list's calls ------------------------------------------------------------

TCloudProjectsManager::TCloudProjectsManager(QObject* AOwner) : QObject(AOwner) {}

void TCloudProjectsManager::GetCloudProjectList(QObject* AOwner,
                                                std::function<void(const std::vector<TCloudProjectInfo>&)> ASuccess,
                                                std::function<void(const QString&, int)> AFail)
{
    TCloudRequest::RequestCloudProjectList(AOwner, std::move(ASuccess), std::move(AFail));
}

// Works in two requests: the first asks for the download address, the second fetches the file.
// AOwner must be alive when the address arrives; otherwise the download ends there without calling
// ASuccess or AFail.
void TCloudProjectsManager::DownloadCloudProject(QObject* AOwner, const QString& AProjectID, const QString& AFileName,
                                                 std::function<void()> ASuccess, TCloudFailProc AFail,
                                                 std::function<void(int)> AProgress)
{
    QPointer<QObject> owner(AOwner);
    TCloudRequest::RequestDownloadURL(
        AOwner, AProjectID,
        [owner, AFileName, ASuccess, AFail, AProgress](const TWireJson& AReply) {
            if (!owner)
                return;
            const QString url = JsonMemberString(AReply, "URL");
            if (!IsWebAddress(url)) {
                AFail(MessageTexts[msgCloudProjectDownloadFailedHint]);
                return;
            }
            // Only a project that opens is written.
            TCloudRequest::DownloadFileTo(
                owner, url, AFileName, DownloadedProjectFileProblem, ASuccess,
                [AFail](const QString& AProblem) {
                    // Reached when the content was refused, not when the transfer failed: the raw
                    // problem goes to the log and the user gets a text built from it. Transfer
                    // failures take the next callback.
                    TLogger::GetInstance()->Error(QStringLiteral("DownloadCloudProject: no project: ") + AProblem);
                    AFail(DownloadRefusalText(AProblem, MessageTexts[msgCloudDownloadNotProject]));
                },
                [AFail](const QString& AMessage) {
                    AFail(DownloadFailureText(AMessage, MessageTexts[msgCloudProjectDownloadFailedHint]));
                },
                AProgress);
        },
        AFail);
}

void TCloudProjectsManager::RemoveProject(QObject* AOwner, const QString& AProjectCloudID, std::function<void()> ASuccess,
                                          TCloudFailProc AFail)
{
    TCloudRequest::RemoveProject(AOwner, AProjectCloudID, [ASuccess](const TWireJson&) { ASuccess(); },
                                 std::move(AFail));
}

// Both directions report through the same callbacks. Publishing asks for the indicator, which
// PublishOpenProject leaves off.
void TCloudProjectsManager::ChangeProjectPublishState(QObject* AOwner, const TCloudProjectInfo& AInfo, bool APublished,
                                                      std::function<void(const TWireJson&)> ASuccess,
                                                      TCloudFailProc AFail)
{
    if (APublished)
        TCloudRequest::PublishProject(AOwner, AInfo, std::move(ASuccess), std::move(AFail), true);
    else
        TCloudRequest::UnPublishProject(AOwner, AInfo, std::move(ASuccess), std::move(AFail));
}

void TCloudProjectsManager::ShowSetSharePasswordForm(QWidget* AOwner, const TCloudProjectInfo& AInfo,
                                                     std::function<void(const QString&)> ASuccess)
{
    QString password;
    // The inner block destroys the dialog before ASuccess runs, so the password is copied out
    // first. Cancelling calls nothing.
    bool ok = false;
    {
        TForm_SetSharePassword dialog(AOwner);
        dialog.SetProject(AInfo);
        ok = dialog.exec() == mrOk || dialog.ModalResult() == mrOk;
        password = dialog.NewPassword();
    }
    if (ok && ASuccess)
        ASuccess(password);
}

void TCloudProjectsManager::ShowReversionForm(const TCloudProjectInfo& AInfo,
                                              std::function<void(const QString&)> AAfterDownload)
{
    TPublishManager::ShowReversionForm(AInfo, std::move(AAfterDownload));
}

void TCloudProjectsManager::ShowReviewForm(QWidget* AOwner, const TCloudProjectInfo& AInfo)
{
    TPublishManager::ShowReviewForm(AOwner, AInfo);
}

#include "moc_UPublishManager.cpp"
