#pragma once
// The settings of a published project: its display options and share password, sent
// through the cloud code's submit procedure; and the note shown after publishing, with
// the share link, its QR code, the view code and the buttons around them.
#include "Libs/KvComs/UDialogForm.h"
#include "Tavren/Service/UHttpUtilsEx.h"
#include "Tavren/UWireTypes.h"

#include <QPointer>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class TFrm_HtmlOptions;
class TKvQRCode;
class TProjectManager;

// Sends the options and password of a project: (options, project ID, password, success,
// failure with a message).
using TSubmitProc = std::function<void(const THtmlOptions&, const QString&, const QString&, std::function<void()>,
                                       std::function<void(const QString&)>)>;

struct TPublishProjectParam {
    TPublishProjectParam() = default;
    TPublishProjectParam(const QString& AID, const QString& AKey, const QString& AURL, const QString& AShareURL,
                         const QString& APassword, TWirePlatform APlatform)
        : ID(AID), Key(AKey), URL(AURL), ShareURL(AShareURL), Password(APassword), Platform(APlatform)
    {
    }
    QString ID, Key, URL, ShareURL, Password;
    QString Name; // the project's title, for the note to reviewers
    bool IsTeamProject = false;
    TWirePlatform Platform = TWirePlatform::WtMobile;
};

class TForm_ShareOptions : public TFrm_Dialog {
    Q_OBJECT
public:
    explicit TForm_ShareOptions(QWidget* AOwner = nullptr);
    void SetProjectManager(TProjectManager* AProjectManager);
    void SetProjectPlatform(TWirePlatform AValue);
    void SetSharePassword(const QString& AValue);
    QString GetSharePassword() const;
    const THtmlOptions& GetHtmlOptions();
    void SaveOption();
    TFrm_HtmlOptions* OptionFrame() const { return FOptionFrame; }

    TSubmitProc FSubmitProc;
    QString FProjectID;
    QWidget* Rect_Indicator = nullptr;

protected:
    void InitStringResource() override;
    void showEvent(QShowEvent* AEvent) override;
    void keyPressEvent(QKeyEvent* AEvent) override;

private:
    void Submit();
    QPointer<TProjectManager> FProjectManager;
    TFrm_HtmlOptions* FOptionFrame = nullptr;
};

class TFrm_ReleaseAlert : public TFrm_Dialog {
    Q_OBJECT
public:
    // Replacements for what a team project's buttons ask of the team service: a new share
    // link (the callback gets the code, 0 for success, the server's message, the new link
    // and view code) and the review note. Unset, the team service is asked; a personal
    // project uses the personal cloud.
    struct THooks {
        std::function<void(QObject* AOwner, const QString& AProjectID,
                            std::function<void(int, const QString&, const QString&, const QString&)>)>
            ResetShareLink;
        std::function<void(TProjectManager*, bool AIsTeam, const QString& AProjectID, const QString& APassword,
                           const QString& AShareURL)>
            NotifyReview;
    };
    static THooks& Hooks();

    TFrm_ReleaseAlert(QWidget* AOwner, TProjectManager* AProjectManager);
    // Shows the published project modally over the main window.
    static void Show(TProjectManager* AProjectManager, const TPublishProjectParam& AParam, const TSubmitProc& ASubmit);
    // Fills the dialog as Show does, without showing it.
    void Apply(const TPublishProjectParam& AParam, const TSubmitProc& ASubmit);
    void SetShareURL(const QString& AValue);
    QString ShareURL() const { return FShareURL; }
    QString SharePassword() const { return FSharePassword; }

    QLabel* Txt_Msg = nullptr;
    QLineEdit* Edt_HtmlURL = nullptr;
    QPushButton* Btn_CheckHtml = nullptr;
    QPushButton* Btn_OptionSetting = nullptr;
    QPushButton* Btn_Review = nullptr;
    QPushButton* Btn_CopyHtmlURL = nullptr;
    QPushButton* Btn_ResetUrl = nullptr;
    QWidget* Lay_QRCode = nullptr;
    TKvQRCode* FQRCode = nullptr;
    QWidget* Separator = nullptr;
    QWidget* Lay_Key = nullptr;
    QLabel* Lab_Tips = nullptr;
    QLineEdit* Edt_Key = nullptr;
    QPushButton* Btn_CopyKey = nullptr;
    QPushButton* Lab_Help = nullptr;
    QPushButton* Btn_Helper = nullptr;
    QPushButton* Btn_Close = nullptr;

protected:
    void InitStringResource() override;

private:
    void OpenOptions();
    void ResetLink();
    QPointer<TProjectManager> FProjectManager;
    QString FProjectID;
    QString FSharePassword;
    QString FShareURL;
    QString FName;
    TSubmitProc FSubmitProc;
    bool FIsTeamProject = false;
    TWirePlatform FProjectPlatForm = TWirePlatform::WtMobile;
};
