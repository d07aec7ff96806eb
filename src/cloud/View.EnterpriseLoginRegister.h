#pragma once
// The login and registration dialog: a login panel and a registration panel shown one at a
// time, input checks with prompt bubbles, the verification-code countdown, and the proxy
// settings behind an extra title-bar button. Its presenter sends the requests through the
// user manager.
#include "Libs/KvComs/UDialogForm.h"
#include "PCommon/Access/UUserManager.h"
#include "PCommon/Access/UWireEnterpriseType.h"
#include "Tavren/Framework/__mvp.framework.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class TFrm_EnterpriseLoginRegister;

// The one-second ticks of the verification-code countdown; tests tick by hand.
class TCountdownTicker {
public:
    virtual ~TCountdownTicker() = default;
    virtual void Start(std::function<void()> AOnTick) = 0;
    virtual void Stop() = 0;
    virtual bool IsActive() const = 0;
};
using TCountdownTickerFactory = std::function<std::unique_ptr<TCountdownTicker>()>;
// The ticker the registration panel uses from now on (none: a one-second timer).
void SetCountdownTickerFactory(TCountdownTickerFactory AFactory);
TCountdownTickerFactory GetCountdownTickerFactory();

class TLoginRegisterPresenter : public MvpFirst::TMVPPresenter {
    Q_OBJECT
public:
    explicit TLoginRegisterPresenter(QObject* AOwner = nullptr);
    ~TLoginRegisterPresenter() override;

    TLoginCallFrom FLoginCallFrom = CfSingleRegist;
    TLoginDialogType FLoginType = stLogin;
    bool FCloseBeforeAlert = true;
    bool FIsNewRegisterUser = false;

    const std::vector<std::unique_ptr<TUserInfo>>& AllUsers() const;
    TUserInfo* LastUser() const;
    QString LastUserEmail() const;
    void EnterpriseUserLogin(const TEnterpriseLoginInfo& ALoginInfo);
    void EnterpriseUserRegister(const TEnterpriseRegisterInfo& ARegisterInfo);
    TFrm_EnterpriseLoginRegister* LoginView() const;

protected:
    QWidget* CreateViewInstance(QWidget* AParent) override;
    void DoViewCreated() override;

private:
    std::unique_ptr<TUserInfo> FTempUserInfo;
};

class TFrame_EnterpriseLogin : public QWidget {
    Q_OBJECT
public:
    explicit TFrame_EnterpriseLogin(QWidget* AParent);
    void InitStringResource();
    // Fills the address list with the known users and selects the last one.
    void FillEmails(const QStringList& AEmails, const QString& ALast);
    // Checks the typed values (prompt at the field on failure) and hands them on.
    void DoLogin();

    std::function<void(const TEnterpriseLoginInfo&)> OnLogin;
    std::function<void()> OnRegister;

    QComboBox* EmailBox() const { return FEmail; }
    QLineEdit* PasswordBox() const { return FPassword; }
    QPushButton* LoginButton() const { return FBtnLogin; }

protected:
    void keyPressEvent(QKeyEvent* AEvent) override;

private:
    QComboBox* FEmail = nullptr;
    QLineEdit* FPassword = nullptr;
    QPushButton* FBtnLogin = nullptr;
    QPushButton* FLinkRegister = nullptr;
    QPushButton* FLinkForget = nullptr;
    QLabel* FSlogan = nullptr;
    QLabel* FAvatar = nullptr;
};

class TFrame_EnterpriseRegister : public QWidget {
    Q_OBJECT
public:
    explicit TFrame_EnterpriseRegister(QWidget* AParent);
    ~TFrame_EnterpriseRegister() override;
    void InitStringResource();
    void DoRegister();

    std::function<void(const TEnterpriseRegisterInfo&)> OnRegister;
    std::function<void()> OnBack;

    QLineEdit* EmailEdit() const { return FEmail; }
    QLineEdit* PasswordEdit() const { return FPassword; }
    QLineEdit* ConfirmEdit() const { return FConfirm; }
    QLineEdit* CompanyEdit() const { return FCompany; }
    QLineEdit* PhoneEdit() const { return FPhone; }
    QLineEdit* CodeEdit() const { return FCode; }
    QComboBox* PostBox() const { return FPost; }
    QComboBox* ExperienceBox() const { return FExperience; }
    QCheckBox* AgreementBox() const { return FAgreement; }
    QPushButton* SendCodeButton() const { return FBtnSendCode; }
    QLabel* PhoneHintLabel() const { return FPhoneHint; }
    QPushButton* RegisterButton() const { return FBtnRegister; }
    QPushButton* BackButton() const { return FBtnBack; }
    int CountdownCount() const { return FCount; }
    bool CountdownRunning() const { return FTicker && FTicker->IsActive(); }

protected:
    void keyPressEvent(QKeyEvent* AEvent) override;

private:
    void UpdateSendCodeButton();
    void SendCode();
    void CountdownTick();
    QWidget* FieldAt(int AIndex) const;
    TEnterpriseRegisterInfo Collect() const;

    QLineEdit* FEmail = nullptr;
    QLineEdit* FPassword = nullptr;
    QLineEdit* FConfirm = nullptr;
    QLineEdit* FCompany = nullptr;
    QLineEdit* FPhone = nullptr;
    QLineEdit* FCode = nullptr;
    QComboBox* FPost = nullptr;
    QComboBox* FExperience = nullptr;
    QCheckBox* FAgreement = nullptr;
    QPushButton* FLinkTerms = nullptr;
    QPushButton* FLinkPrivacy = nullptr;
    QPushButton* FBtnSendCode = nullptr;
    QPushButton* FBtnRegister = nullptr;
    QPushButton* FBtnBack = nullptr;
    QLabel* FSlogan = nullptr;
    QLabel* FPhoneHint = nullptr;   // what the telephone field expects, while it holds something else
    std::unique_ptr<TCountdownTicker> FTicker;
    int FCount = 0;
    bool FCodeRunning = false;
};

class TFrm_EnterpriseLoginRegister : public TFrm_Dialog, public MvpFirst::IMVPView {
    Q_OBJECT
public:
    explicit TFrm_EnterpriseLoginRegister(QWidget* AOwner = nullptr);
    ~TFrm_EnterpriseLoginRegister() override;

    void SetPresenter(MvpFirst::IMVPPresenter* APresenter) override;
    void LoginSuccess();
    void LoginFailure(const QString& AFailure);
    void RegisterSuccess();
    void RegisterFailure(const QString& AFailure);
    void UpdateTempUserInfoToView() {}
    void SwitchPanel2(TLoginDialogType ALoginType);

    TFrame_EnterpriseLogin* LoginFrame() const { return FLoginFrame; }
    TFrame_EnterpriseRegister* RegisterFrame() const { return FRegisterFrame; }

    // Shows the proxy settings (the extra title-bar button).
    void DoAdditionClick() override;
    // The abnormal-account dialog; tests replace it.
    static std::function<void(const QString& AText)>& AbnormalAccountProc();

protected:
    void InitStringResource() override;
    void done(int AResult) override;

private:
    void DoUserLogin(const TEnterpriseLoginInfo& AInfo);
    void DoUserRegister(const TEnterpriseRegisterInfo& AInfo);
    void SetBusy(bool ABusy);

    TLoginRegisterPresenter* FPresenter = nullptr;
    TFrame_EnterpriseLogin* FLoginFrame = nullptr;
    TFrame_EnterpriseRegister* FRegisterFrame = nullptr;
};
