#pragma once
// Publishing and sharing of personal cloud projects, and the calls the cloud project list
// makes for projects that are not open. Addresses that come from the service are opened
// only when they are web addresses.
#include "Tavren/Service/UHttpUtilsEx.h"
#include "Tavren/UWireJson.h"
#include "Tavren/UWireTypes.h"
#include "cloud/personal/UCloudData.h"
#include "cloud/personal/UCloudUtils.h"

#include <QObject>
#include <QString>
#include <functional>
#include <vector>

class QWidget;
class TProjectManager;
struct TPublishProjectParam;

// Opens the address in the browser when it is a web address; false (and nothing opened)
// otherwise.
bool OpenWebAddress(const QString& AText);

// The steps that store share options of one project: the configuration (compact JSON)
// and the password, each going on with ANext or ending with AFail.
using TShareConfigStep =
    std::function<void(QObject* AOwner, const QString& AConfig, std::function<void()> ANext, TCloudFailProc AFail)>;
using TSharePasswordStep = std::function<void(QObject* AOwner, std::function<void()> ANext, TCloudFailProc AFail)>;
// Uploads the browser icon, then sends the options with its address, then the password;
// a failed step ends the chain with its message. Personal and team projects differ only
// in the two steps.
void SubmitShareOptions(QObject* AOwner, THtmlOptions AOptions, TShareConfigStep ASendConfig, TSharePasswordStep ASendPassword,
                        std::function<void()> ASuccess, TCloudFailProc AFail);

class TPublishManager {
public:
    TPublishManager() = delete;

    // Publishes the cloud copy; the success gets the whole reply.
    static void PublishProject(QObject* AOwner, const TCloudProjectInfo& AInfo,
                               std::function<void(const TWireJson&)> ASuccess, TCloudFailProc AFail,
                               bool AShowIndicator);
    static void SetSharePassword(QObject* AOwner, const QString& AProjectID, const QString& ANewPassword,
                                 std::function<void()> ASuccess, TCloudFailProc AFail);
    // Stores new share options: the browser icon is uploaded, then the configuration and
    // then the record's password are sent; a failed step ends the chain with its message.
    static void ResetOptions(QObject* AOwner, const TCloudProjectInfo& AInfo, THtmlOptions AOptions,
                             std::function<void()> ASuccess, TCloudFailProc AFail);

    // The options dialog's submit for the project: ResetOptions with the typed password.
    static std::function<void(const THtmlOptions&, const QString&, const QString&, std::function<void()>,
                              std::function<void(const QString&)>)>
    SubmitProc(const TCloudProjectInfo& AInfo, bool AIsTeam = false);

    // What a publish reply says of the project: its view code, password and address.
    static void ApplyPublishReply(TCloudProjectInfo& AInfo, const TWireJson& AReply);
    // The share options sent after publishing: the user's export and preview options,
    // with what the service kept for the project ("Config") in their place.
    static THtmlOptions PublishedShareOptions(const TWireJson& AReply, TShellOS AShellOS, TWirePlatform APlatform);
    // The publish-complete dialog's record of a project.
    static TPublishProjectParam CompleteParam(const TCloudProjectInfo& AInfo);

    // Publishes the open project (its cloud copy is up to date): the reply goes into
    // AInfo, the share options follow without waiting, then ABeforeDialog runs and the
    // publish-complete dialog shows. A failure goes to AFail and nothing is shown.
    static void PublishOpenProject(QWidget* AOwner, const TCloudProjectInfo& AInfo, TProjectManager* AProjectManager,
                                   TShellOS AShellOS, std::function<void(const TCloudProjectInfo&)> ABeforeDialog,
                                   TCloudFailProc AFail);
    // A team project's options go to the team service (AIsTeam).
    static void ShowPublishCompleteForm(QWidget* AOwner, const TCloudProjectInfo& AInfo,
                                        TProjectManager* AProjectManager, bool AIsTeam = false);
    static void ShowReviewForm(QWidget* AOwner, const TCloudProjectInfo& AInfo);
    static void ShowReversionForm(const TCloudProjectInfo& AInfo, std::function<void(const QString&)> ADownloadComplete);
};

// The calls of the cloud project list.
class TCloudProjectsManager : public QObject {
    Q_OBJECT
public:
    explicit TCloudProjectsManager(QObject* AOwner = nullptr);

    void GetCloudProjectList(QObject* AOwner, std::function<void(const std::vector<TCloudProjectInfo>&)> ASuccess,
                             std::function<void(const QString& AMessage, int ACode)> AFail);
    // Asks for the download address, downloads it and writes the file whole or not at all.
    void DownloadCloudProject(QObject* AOwner, const QString& AProjectID, const QString& AFileName,
                              std::function<void()> ASuccess, TCloudFailProc AFail,
                              std::function<void(int)> AProgress);
    void RemoveProject(QObject* AOwner, const QString& AProjectCloudID, std::function<void()> ASuccess,
                       TCloudFailProc AFail);
    void ChangeProjectPublishState(QObject* AOwner, const TCloudProjectInfo& AInfo, bool APublished,
                                   std::function<void(const TWireJson&)> ASuccess, TCloudFailProc AFail);
    // The share-password dialog; ASuccess gets the new password after OK.
    void ShowSetSharePasswordForm(QWidget* AOwner, const TCloudProjectInfo& AInfo,
                                  std::function<void(const QString&)> ASuccess);
    void ShowReversionForm(const TCloudProjectInfo& AInfo, std::function<void(const QString&)> AAfterDownload);
    void ShowReviewForm(QWidget* AOwner, const TCloudProjectInfo& AInfo);
};

// Whether a listed project is so old that publishing it as it is may show badly: its data
// version is at most 2.0 and its page version at most 4.1, compared as numbers.
bool IsOldCloudProject(const TCloudProjectInfo& AInfo);
