#pragma once
// The small dialogs around a published cloud project, personal or team: its share
// password, and the note to reviewers that the prototype changed.
#include "Libs/KvComs/UDialogForm.h"
#include "cloud/personal/UCloudData.h"

#include <functional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// Sets the share password of a published project. A password with a blank or an
// ideographic space inside is refused; an empty one removes the protection.
class TForm_SetSharePassword : public TFrm_Dialog {
    Q_OBJECT
public:
    static constexpr int KMaxLength = 12;

    using TSubmitProc = std::function<void(QObject* AOwner, const QString& AProjectID, const QString& APassword,
                                           std::function<void()> ASuccess,
                                           std::function<void(const QString&)> AFail)>;

    explicit TForm_SetSharePassword(QWidget* AOwner = nullptr);
    void SetProject(const TCloudProjectInfo& AValue);
    // A team project: passwords up to 50 characters, stored through ASubmit.
    void SetTeamMode(TSubmitProc ASubmit);
    const TCloudProjectInfo& Project() const { return FProject; }
    // The password the service accepted (valid after OK).
    QString NewPassword() const { return FNewPassword; }

    QLabel* Lab_Name = nullptr;
    QLineEdit* Edt_Password = nullptr;
    QPushButton* Btn_Setting = nullptr;

protected:
    void InitStringResource() override;
    void showEvent(QShowEvent* AEvent) override;
    void keyPressEvent(QKeyEvent* AEvent) override;

private:
    void Submit();
    TCloudProjectInfo FProject;
    TSubmitProc FSubmit;
    QString FNewPassword;
    QLabel* FLabPassword = nullptr;
    QLabel* FLabProject = nullptr;
    bool FSending = false;
};

// Tells reviewers by e-mail that the prototype changed, with its address and password.
class TForm_SendReview : public TFrm_Dialog {
    Q_OBJECT
public:
    explicit TForm_SendReview(QWidget* AOwner = nullptr);
    void SetCloudProjectInfo(const TCloudProjectInfo& AValue);
    // A team project: the addresses start as its contributors'.
    void SetTeamProjectInfo(const TCloudProjectInfo& AValue);
    // The text the reviewers receive, as the message box shows it.
    static QString ReviewMessage(const TCloudProjectInfo& AInfo);
    // The valid addresses of the lines, joined by ",".
    static QString ValidEmails(const QString& ALines);

    QPlainTextEdit* Memo_Msg = nullptr;
    QPlainTextEdit* Memo_Email = nullptr;
    QPushButton* Btn_Send = nullptr;
    QPushButton* Btn_Cancel = nullptr;

protected:
    void InitStringResource() override;
    void showEvent(QShowEvent* AEvent) override;
    void keyReleaseEvent(QKeyEvent* AEvent) override;

private:
    void UpdateSendButton();
    void Send();
    TCloudProjectInfo FInfo;
    bool FIsTeam = false;
    QLabel* FLabMsg = nullptr;
    QLabel* FLabEmail = nullptr;
};
