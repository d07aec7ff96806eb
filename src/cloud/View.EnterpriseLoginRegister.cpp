/*
 * Runs the sign-in and registration dialog. Its two panels validate their input and hand it on
 * through callbacks; the dialog validates it again, locks itself and calls the presenter, which
 * passes the request to the user manager. The answers come back through the presenter, which first
 * checks that it and the view still exist, and they either end the dialog with mrOk or unlock it
 * and report the problem. Panels are created on first use and kept. The registration panel also
 * runs a countdown between code requests, driven by a ticker that a settable factory can replace.
 */
#include "cloud/View.EnterpriseLoginRegister.h"

#include "Libs/KvComs/UAlert.h"
#include "Libs/KvComs/UPromptWindows.h"
#include "PCommon/Access/UInputChecks.h"
#include "PCommon/Language/UMessageID.h"
#include "cloud/FormProxy.h"
#include "cloud/teamadmin/UWireEnterpriseNetManager.h"
#include "cloud/View.AbnormalAccount.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr TAlphaColor KPromptBackground = 0xFFFFF4E5;
constexpr TAlphaColor KPromptBorder = 0xFFF4A852;
constexpr int KCountdownSeconds = 60;

// Ticks once a second through a QTimer, so it needs an event loop running in its thread. The timer
// is created at the first Start and reused. Calling Start while it runs swaps the callback and
// begins a new interval, so two countdowns never run side by side in one ticker.
class TTimerTicker : public TCountdownTicker {
public:
    void Start(std::function<void()> AOnTick) override
    {
        FOnTick = std::move(AOnTick);
        if (!FTimer) {
            FTimer = std::make_unique<QTimer>();
            FTimer->setInterval(1000);
            // The lambda reads FOnTick at each timeout, so a later Start can change the callback
            // without adding a second connection, which would tick twice a second.
            QObject::connect(FTimer.get(), &QTimer::timeout, [this] {
                if (FOnTick)
                    FOnTick();
            });
        }
        FTimer->start();
    }
    void Stop() override
    {
        // Stop may come before any Start: the panel's destructor calls it even if no code was ever
        // requested.
        if (FTimer)
            FTimer->stop();
    }
    bool IsActive() const override { return FTimer && FTimer->isActive(); }

private:
    std::unique_ptr<QTimer> FTimer;
    std::function<void()> FOnTick;
};

TCountdownTickerFactory& TickerFactory()
{
    // A function-local static is built at first use, so a factory can be set without depending on
    // the order of static initialization. While it is empty, the registration panel falls back to
    // TTimerTicker.
    static TCountdownTickerFactory factory;
    return factory;
}

void Prompt(QWidget* AField, const QString& AText)
{
    TPromptMessage::ShowPrompt(AField, AText, KPromptBackground, KPromptBorder);
}

QPushButton* LinkButton(QWidget* AParent, const char* AName)
{
    auto* b = new QPushButton(AParent);
    b->setObjectName(QString::fromLatin1(AName));
    b->setFlat(true);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

// An AMaxLength of 0 keeps QLineEdit's own default limit. The login password uses that, while the
// registration password is limited to 20 characters.
QLineEdit* Edit(QWidget* AParent, const char* AName, int AMaxLength, bool APassword = false)
{
    auto* e = new QLineEdit(AParent);
    e->setObjectName(QString::fromLatin1(AName));
    if (AMaxLength > 0)
        e->setMaxLength(AMaxLength);
    if (APassword)
        e->setEchoMode(QLineEdit::Password);
    return e;
}

// The list text split strictly at ",".
void FillCombo(QComboBox* ABox, const QString& AList)
{
    // The selection is restored by position, not by text, because a language change replaces the
    // texts. This relies on the lists having the same order in each language. With index 2, a new
    // list of four entries selects the third one again; a list of two fails the range test and
    // leaves the first entry, which addItems made current.
    const int index = ABox->currentIndex();
    ABox->clear();
    ABox->addItems(AList.split(QLatin1Char(',')));
    if (index >= 0 && index < ABox->count())
        ABox->setCurrentIndex(index);
}

// Qt reports the main key as Key_Return and the keypad key as Key_Enter, so both have to be
// tested.
bool IsEnter(const QKeyEvent* AEvent) { return AEvent->key() == Qt::Key_Return || AEvent->key() == Qt::Key_Enter; }

} // namespace

// Affects only registration panels built afterwards, since a panel takes its ticker in its
// constructor. The factory must return an object, because the panel uses the ticker without a null
// test.
void SetCountdownTickerFactory(TCountdownTickerFactory AFactory)
{
    TickerFactory() = std::move(AFactory);
}

TCountdownTickerFactory GetCountdownTickerFactory()
{
    return TickerFactory();
}

// ---------------------------------------------------------------- presenter

TLoginRegisterPresenter::TLoginRegisterPresenter(QObject* AOwner)
    : TMVPPresenter(AOwner), FTempUserInfo(std::make_unique<TUserInfo>())
{
}

TLoginRegisterPresenter::~TLoginRegisterPresenter() = default;

const std::vector<std::unique_ptr<TUserInfo>>& TLoginRegisterPresenter::AllUsers() const { return UserManager()->AllUsers(); }
TUserInfo* TLoginRegisterPresenter::LastUser() const { return UserManager()->LastUser(); }

QString TLoginRegisterPresenter::LastUserEmail() const
{
    // The empty string for "no last user" makes FillEmails leave the address field blank.
    return LastUser() ? LastUser()->Email() : QString();
}

// Null when there is no view or it has another type, so the request callbacks test it before use.
TFrm_EnterpriseLoginRegister* TLoginRegisterPresenter::LoginView() const
{
    return qobject_cast<TFrm_EnterpriseLoginRegister*>(View());
}

QWidget* TLoginRegisterPresenter::CreateViewInstance(QWidget* AParent)
{
    auto* view = new TFrm_EnterpriseLoginRegister(AParent);
    view->SetPresenter(this);
    return view;
}

// Opens the panel named by FLoginType, so that field has to be set before the view is created.
void TLoginRegisterPresenter::DoViewCreated()
{
    if (auto* view = LoginView())
        view->SwitchPanel2(FLoginType);
}

// The request gets a plain pointer to FTempUserInfo. It is a member rather than a local so that
// the data outlives this call and stays valid as long as the presenter does. Registration uses the
// same object, so the two requests share its email and password.
void TLoginRegisterPresenter::EnterpriseUserLogin(const TEnterpriseLoginInfo& ALoginInfo)
{
    // The caller must have validated the data already. Q_ASSERT is compiled out of release builds,
    // so it documents the precondition there and does not enforce it.
    Q_ASSERT(IsValidEmail(ALoginInfo.FEmail) && IsPasswordLongEnough(ALoginInfo.FPassword));
    FTempUserInfo->SetEmail(ALoginInfo.FEmail);
    FTempUserInfo->FPassword = ALoginInfo.FPassword;
    QPointer<TLoginRegisterPresenter> self(this);
    UserManager()->LoginRequest(this, FTempUserInfo.get(),
        [self](const QString& AMessage, TLoginHttpCode ACode) {
            // The answer can arrive after the dialog or the presenter has gone; the QPointer turns
            // null in the latter case.
            if (!self || !self->LoginView())
                return;
            // The empty text only unlocks the dialog and shows no alert. It runs before the code
            // is examined so that the abnormal-account handler does not open over a locked form.
            // For other codes the second LoginFailure then shows the message.
            self->LoginView()->LoginFailure(QString());
            if (ACode == lhcAbnormalAccount)
                TFrm_EnterpriseLoginRegister::AbnormalAccountProc()(AMessage);
            else
                self->LoginView()->LoginFailure(AMessage);
        },
        [self](TUserInfo*) {
            if (self && self->LoginView())
                self->LoginView()->LoginSuccess();
        });
}

void TLoginRegisterPresenter::EnterpriseUserRegister(const TEnterpriseRegisterInfo& ARegisterInfo)
{
    Q_ASSERT(IsValidEmail(ARegisterInfo.FEmail) && IsPasswordLongEnough(ARegisterInfo.FPassword));
    FTempUserInfo->SetEmail(ARegisterInfo.FEmail);
    FTempUserInfo->FPassword = ARegisterInfo.FPassword;
    FTempUserInfo->FEnterpriseInfo.FCompanyInfo.FName = ARegisterInfo.FCompanyInfo.FName;
    FTempUserInfo->FWorkExperience = ARegisterInfo.FWorkExperience;
    FTempUserInfo->FWorkJobs = ARegisterInfo.FPost;
    QPointer<TLoginRegisterPresenter> self(this);
    UserManager()->RegisterRequest(this, FTempUserInfo.get(),
        [self](const QString& AMessage) {
            if (self && self->LoginView())
                self->LoginView()->RegisterFailure(AMessage);
        },
        [self](TUserInfo*) {
            if (!self)
                return;
            // Set before the view is tested, so a successful registration is recorded even if the
            // dialog is gone.
            self->FIsNewRegisterUser = true;
            if (self->LoginView())
                self->LoginView()->RegisterSuccess();
        });
}

// ---------------------------------------------------------------- login panel

TFrame_EnterpriseLogin::TFrame_EnterpriseLogin(QWidget* AParent) : QWidget(AParent)
{
    setObjectName(QStringLiteral("LoginFrame"));
    FAvatar = new QLabel(this);
    FAvatar->setObjectName(QStringLiteral("Avatar"));
    FAvatar->setAlignment(Qt::AlignCenter);
    FEmail = new QComboBox(this);
    FEmail->setObjectName(QStringLiteral("EmailBox"));
    FEmail->setEditable(true);
    // Without this, pressing Enter in the editable box would add the typed address to the list.
    FEmail->setInsertPolicy(QComboBox::NoInsert);
    FPassword = Edit(this, "PasswordBox", 0, true);
    FBtnLogin = new QPushButton(this);
    FBtnLogin->setObjectName(QStringLiteral("BtnLogin"));
    FLinkRegister = LinkButton(this, "LinkRegister");
    FLinkForget = LinkButton(this, "LinkForget");
    FSlogan = new QLabel(this);
    FSlogan->setObjectName(QStringLiteral("Slogan"));
    FSlogan->setAlignment(Qt::AlignCenter);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(60, 10, 60, 10);
    layout->addWidget(FAvatar);
    layout->addWidget(FEmail);
    layout->addWidget(FPassword);
    auto* links = new QHBoxLayout;
    links->addWidget(FLinkRegister);
    links->addStretch();
    links->addWidget(FLinkForget);
    layout->addLayout(links);
    layout->addWidget(FBtnLogin);
    layout->addStretch();
    layout->addWidget(FSlogan);

    connect(FBtnLogin, &QPushButton::clicked, this, &TFrame_EnterpriseLogin::DoLogin);
    connect(FLinkRegister, &QPushButton::clicked, this, [this] {
        if (OnRegister)
            OnRegister();
    });
    connect(FLinkForget, &QPushButton::clicked, this, [] { UserManager()->OpenForgotPasswordUrl(); });
    InitStringResource();
}

void TFrame_EnterpriseLogin::InitStringResource()
{
    FEmail->lineEdit()->setPlaceholderText(MessageTexts[msgEnterpriseLoginEmailHint]);
    FPassword->setPlaceholderText(MessageTexts[msgEnterpriseLoginPasswordHint]);
    FLinkRegister->setText(MessageTexts[msgUserRegisterAccount]);
    FLinkForget->setText(MessageTexts[msgUserForgetPassword]);
    FSlogan->setText(MessageTexts[msgWirefoldInfo]);
    FBtnLogin->setText(MessageTexts[msgLogin]);
}

// Selects ALast if it is in the list. Otherwise the edit text is blanked, because filling an empty
// combo box makes the first entry current and would show an address that was not asked for. For
// the list a, b a last user b selects index 1, while an unknown one leaves the field empty.
void TFrame_EnterpriseLogin::FillEmails(const QStringList& AEmails, const QString& ALast)
{
    FEmail->clear();
    FEmail->addItems(AEmails);
    const int last = AEmails.indexOf(ALast);
    if (last >= 0)
        FEmail->setCurrentIndex(last);
    else
        FEmail->setEditText(QString());
}

void TFrame_EnterpriseLogin::DoLogin()
{
    // Spaces around the address are removed, but the password is taken exactly as typed, since
    // spaces count in it.
    TEnterpriseLoginInfo info { FEmail->currentText().trimmed(), FPassword->text() };
    QWidget* fields[] = { FEmail, FPassword };
    // The validator reports a field index: 0 points the prompt at the address, 1 at the password.
    // qBound keeps any other index from reading outside the array.
    if (!ValidateLoginInfo(info, [&](int AIndex, const QString& AMessage) { Prompt(fields[qBound(0, AIndex, 1)], AMessage); }))
        return;
    if (OnLogin)
        OnLogin(info);
}

void TFrame_EnterpriseLogin::keyPressEvent(QKeyEvent* AEvent)
{
    // QLineEdit passes Enter on to its parent, which is how the key gets here. It is consumed at
    // this point; other keys go to the base class, which ignores them so that they reach the
    // dialog.
    if (IsEnter(AEvent)) {
        DoLogin();
        return;
    }
    QWidget::keyPressEvent(AEvent);
}

// ---------------------------------------------------------------- registration panel

TFrame_EnterpriseRegister::TFrame_EnterpriseRegister(QWidget* AParent)
    : QWidget(AParent), FTicker(TickerFactory() ? TickerFactory()() : std::make_unique<TTimerTicker>())
{
    setObjectName(QStringLiteral("RegisterFrame"));
    FEmail = Edit(this, "EmailEdit", 50);
    FPassword = Edit(this, "PasswordEdit", 20, true);
    FConfirm = Edit(this, "ConfirmEdit", 20, true);
    FCompany = Edit(this, "CompanyEdit", 20);
    FPhone = Edit(this, "PhoneEdit", 100);
    FCode = Edit(this, "CodeEdit", 100);
    FPost = new QComboBox(this);
    FPost->setObjectName(QStringLiteral("PostBox"));
    FExperience = new QComboBox(this);
    FExperience->setObjectName(QStringLiteral("ExperienceBox"));
    FAgreement = new QCheckBox(this);
    FAgreement->setObjectName(QStringLiteral("AgreementBox"));
    FLinkTerms = LinkButton(this, "LinkTerms");
    FLinkPrivacy = LinkButton(this, "LinkPrivacy");
    FBtnSendCode = new QPushButton(this);
    FBtnSendCode->setObjectName(QStringLiteral("BtnSendCode"));
    // Both buttons start disabled: this one waits for a valid telephone number, Register for the
    // agreement tick.
    FBtnSendCode->setEnabled(false);
    FBtnRegister = new QPushButton(this);
    FBtnRegister->setObjectName(QStringLiteral("BtnRegister"));
    FBtnRegister->setEnabled(false);
    FBtnBack = new QPushButton(this);
    FBtnBack->setObjectName(QStringLiteral("BtnBack"));
    FSlogan = new QLabel(this);
    FSlogan->setObjectName(QStringLiteral("Slogan"));
    FPhoneHint = new QLabel(this);
    FPhoneHint->setObjectName(QStringLiteral("PhoneHint"));
    FPhoneHint->setStyleSheet(QStringLiteral("color: #D0021B;"));
    FPhoneHint->setVisible(false);

    auto* grid = new QGridLayout;
    // The grid row is also the number in the label's object name, and InitStringResource finds the
    // labels by that name: Label0 to Label4 are made here, Label5 to Label7 in the next loop.
    // Moving a row means moving its entry in the labels array there as well.
    QLineEdit* edits[] = { FEmail, FPassword, FConfirm, FCompany, FPhone };
    for (int i = 0; i < 5; ++i) {
        auto* label = new QLabel(this);
        label->setObjectName(QStringLiteral("Label%1").arg(i));
        grid->addWidget(label, i, 0);
        if (edits[i] != FPhone) {
            // Fields span columns 1 and 2. Only row 6 uses them separately, for the code field and
            // its button.
            grid->addWidget(edits[i], i, 1, 1, 2);
            continue;
        }
        // The telephone field carries its hint right below it.
        auto* phone = new QVBoxLayout;
        phone->setSpacing(2);
        phone->addWidget(FPhone);
        phone->addWidget(FPhoneHint);
        grid->addLayout(phone, i, 1, 1, 2);
    }
    for (int i = 5; i < 8; ++i) {
        auto* label = new QLabel(this);
        label->setObjectName(QStringLiteral("Label%1").arg(i));
        grid->addWidget(label, i, 0);
    }
    grid->addWidget(FPost, 5, 1, 1, 2);
    grid->addWidget(FCode, 6, 1);
    grid->addWidget(FBtnSendCode, 6, 2);
    grid->addWidget(FExperience, 7, 1, 1, 2);
    auto* agreement = new QHBoxLayout;
    agreement->addWidget(FAgreement);
    agreement->addWidget(FLinkTerms);
    auto* andLabel = new QLabel(this);
    andLabel->setObjectName(QStringLiteral("AndLabel"));
    agreement->addWidget(andLabel);
    agreement->addWidget(FLinkPrivacy);
    agreement->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(FBtnBack);
    buttons->addStretch();
    buttons->addWidget(FBtnRegister);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(40, 6, 40, 6);
    layout->addLayout(grid);
    layout->addLayout(agreement);
    layout->addLayout(buttons);
    layout->addWidget(FSlogan);

    // The Register button follows the tick directly; the dialog additionally disables it while a
    // request is out.
    connect(FAgreement, &QCheckBox::toggled, FBtnRegister, &QPushButton::setEnabled);
    connect(FPhone, &QLineEdit::textChanged, this, &TFrame_EnterpriseRegister::UpdateSendCodeButton);
    connect(FBtnSendCode, &QPushButton::clicked, this, &TFrame_EnterpriseRegister::SendCode);
    connect(FBtnRegister, &QPushButton::clicked, this, &TFrame_EnterpriseRegister::DoRegister);
    connect(FBtnBack, &QPushButton::clicked, this, [this] {
        if (OnBack)
            OnBack();
    });
    connect(FLinkTerms, &QPushButton::clicked, this, [] { UserManager()->OpenRegisterProtocolUrl(); });
    connect(FLinkPrivacy, &QPushButton::clicked, this, [] { UserManager()->OpenPrivacyPolicyUrl(); });
    InitStringResource();
}

// The tick callback touches this panel's widgets, so ticking ends before they are destroyed.
TFrame_EnterpriseRegister::~TFrame_EnterpriseRegister() { FTicker->Stop(); }

// Runs from the constructor and again when the dialog refreshes its strings, so it has to leave
// the user's state alone: FillCombo keeps the chosen positions and a countdown keeps its button
// text.
void TFrame_EnterpriseRegister::InitStringResource()
{
    const TWireMessageID labels[] = { msgEmail, msgPassword, msgUserRegisterConfirmPassword, msgUserRegisterTeamName,
                                      msgEnterpriseCompanyPhone, msgUserRegisterPost, msgUserRegisterVerifyCode,
                                      msgUserRegisterWorkExprience };
    for (int i = 0; i < 8; ++i)
        if (auto* label = findChild<QLabel*>(QStringLiteral("Label%1").arg(i)))
            label->setText(MessageTexts[labels[i]]);
    FillCombo(FPost, MessageTexts[msgUserRegisterPostList]);
    FillCombo(FExperience, MessageTexts[msgUserRegisterWorkExprienceList]);
    FAgreement->setText(MessageTexts[msgUserRegisterAgreementFirst]);
    FLinkTerms->setText(MessageTexts[msgUserRegisterAgremmentSencod]);
    if (auto* andLabel = findChild<QLabel*>(QStringLiteral("AndLabel")))
        andLabel->setText(MessageTexts[msgUserRegisterAgremmentThrid]);
    FLinkPrivacy->setText(MessageTexts[msgUserRegisterAgremmentFourth]);
    FBtnRegister->setText(MessageTexts[msgRegister]);
    FBtnBack->setText(MessageTexts[msgReturn]);
    FSlogan->setText(MessageTexts[msgWirefoldInfo]);
    // While a code request or countdown is running, the text belongs to that process; the next
    // tick writes it from the current message texts.
    if (!FCodeRunning)
        FBtnSendCode->setText(MessageTexts[msgUserRegisterSendCode]);
    FPhone->setPlaceholderText(MessageTexts[msgUserRegisterPhoneHint]);
    FPhone->setToolTip(MessageTexts[msgUserRegisterPhoneHint]);
    FPhoneHint->setText(MessageTexts[msgUserRegisterPhoneHint]);
}

// Maps the index reported by ValidateRegisterInfo to a widget. This is not the grid order, as the
// company field is left out: index 3 is the telephone field, which sits in row 4. Indexes out of
// range are clamped, so 7 would give the code field.
QWidget* TFrame_EnterpriseRegister::FieldAt(int AIndex) const
{
    QWidget* const fields[] = { FEmail, FPassword, FConfirm, FPhone, FCode };
    return fields[qBound(0, AIndex, 4)];
}

// Trims everything except the two passwords, which must stay as typed for the comparison and for
// the request. The post and experience values are the displayed entries, so they depend on the
// message texts in use.
TEnterpriseRegisterInfo TFrame_EnterpriseRegister::Collect() const
{
    TEnterpriseRegisterInfo info;
    info.FEmail = FEmail->text().trimmed();
    info.FPassword = FPassword->text();
    info.FConfirmPassword = FConfirm->text();
    info.FCompanyInfo.FName = FCompany->text().trimmed();
    info.FWorkExperience = FExperience->currentText().trimmed();
    info.FPost = FPost->currentText().trimmed();
    return info;
}

void TFrame_EnterpriseRegister::DoRegister()
{
    // Repeats the rule behind the button's enabled state, so it holds however this method is
    // reached.
    if (!FAgreement->isChecked())
        return;
    const TEnterpriseRegisterInfo info = Collect();
    if (!ValidateRegisterInfo(info, [this](int AIndex, const QString& AMessage) { Prompt(FieldAt(AIndex), AMessage); }))
        return;
    if (OnRegister)
        OnRegister(info);
}

// The empty callback makes this validation silent: Enter on incomplete data does nothing, whereas
// a click on the button prompts at the field. DoRegister then validates once more. Enter is
// consumed in both cases.
void TFrame_EnterpriseRegister::keyPressEvent(QKeyEvent* AEvent)
{
    if (IsEnter(AEvent)) {
        // Enter acts only while the agreement is ticked and the data passes.
        if (FAgreement->isChecked() && ValidateRegisterInfo(Collect(), {}))
            DoRegister();
        return;
    }
    QWidget::keyPressEvent(AEvent);
}

void TFrame_EnterpriseRegister::UpdateSendCodeButton()
{
    const QString phone = FPhone->text().trimmed();
    const bool valid = IsValidMobileNumber(phone);
    // A number the rule refuses says why "Send code" stays off.
    FPhoneHint->setVisible(!phone.isEmpty() && !valid);
    // During a request or countdown only the hint follows the number. Enabling the button here
    // would let an edit of the field cut the waiting time short.
    if (!FCodeRunning)
        FBtnSendCode->setEnabled(valid);
}

void TFrame_EnterpriseRegister::SendCode()
{
    FBtnSendCode->setEnabled(false);
    // Set before the request goes out, so that editing the number while the answer is pending
    // cannot enable the button again.
    FCodeRunning = true;
    QPointer<TFrame_EnterpriseRegister> self(this);
    EnterpriseNetManager()->GetMobilePhoneCode(this, FPhone->text().trimmed(),
        [self](const QString& AText) {
            if (!self)
                return;
            TToast::ShowToast(AText);
            // Every request counts down from the start.
            self->FCount = 0;
            // The countdown starts only once the service has accepted the request, not at the
            // click.
            self->FTicker->Start([self] {
                if (self)
                    self->CountdownTick();
            });
            // Shows the full 60 at once; the first tick, which TTimerTicker delivers a second
            // later, brings 59.
            self->FBtnSendCode->setText(QString(MessageTexts[msgUserRegisterSendCodeLater]).replace(
                QStringLiteral("%d"), QString::number(KCountdownSeconds)));
        },
        [self](const QString& AMessage) {
            if (!self)
                return;
            // A failed request starts no countdown, so the user can try again at once. The button
            // text was not changed on this path and needs no reset.
            self->FCodeRunning = false;
            self->FBtnSendCode->setEnabled(true);
            TToast::ShowToast(AMessage);
        });
}

// FCount holds the ticks since the code was sent. Tick 1 shows 59, tick 59 shows 1, and tick 60
// ends the countdown instead of showing 0.
void TFrame_EnterpriseRegister::CountdownTick()
{
    ++FCount;
    if (FCount >= KCountdownSeconds) {
        // This runs inside the ticker's own callback, so an implementation of TCountdownTicker has
        // to allow Stop from there.
        FTicker->Stop();
        FCodeRunning = false;
        FBtnSendCode->setEnabled(true);
        FBtnSendCode->setText(MessageTexts[msgUserRegisterSendCode]);
        return;
    }
    FBtnSendCode->setEnabled(false);
    FBtnSendCode->setText(
        QString(MessageTexts[msgUserRegisterSendCodeLater]).replace(QStringLiteral("%d"), QString::number(KCountdownSeconds - FCount)));
}

// ---------------------------------------------------------------- the dialog

std::function<void(const QString&)>& TFrm_EnterpriseLoginRegister::AbnormalAccountProc()
{
    // Callers get a reference to the one static handler, so assigning to it replaces the handler
    // for every dialog in the process. It must not be left empty: the presenter calls it untested,
    // and an empty std::function throws.
    static std::function<void(const QString&)> proc = [](const QString& AText) { ShowAbnormalAccount(AText); };
    return proc;
}

TFrm_EnterpriseLoginRegister::TFrm_EnterpriseLoginRegister(QWidget* AOwner) : TFrm_Dialog(AOwner)
{
    setObjectName(QStringLiteral("FrmEnterpriseLoginRegister"));
    // The panels bring their own buttons, so the dialog asks for none and hides the bar that would
    // hold them. Only Escape is set up as a shortcut; Enter is handled by the panels.
    DoCreateInitia(TDialogButtonTypes(), TDialogShortKeyTypes(StEscape), true);
    BottomBar()->hide();
    if (BtnAddition())
        BtnAddition()->setVisible(true);
    SetFormCanClose(true);
}

TFrm_EnterpriseLoginRegister::~TFrm_EnterpriseLoginRegister()
{
    // A prompt points at a field of this dialog, so it is taken down along with it.
    TPromptMessage::HidePrompt();
}

void TFrm_EnterpriseLoginRegister::SetPresenter(MvpFirst::IMVPPresenter* APresenter)
{
    // A presenter of another type gives null. The title and panel switching cope with that, but
    // sending a login or registration needs it set.
    FPresenter = dynamic_cast<TLoginRegisterPresenter*>(APresenter);
}

// The title follows the presenter's FLoginType, so refreshing the strings keeps it in step with
// the visible panel. The null tests are needed because the presenter arrives after construction
// and each panel exists only once it has been shown.
void TFrm_EnterpriseLoginRegister::InitStringResource()
{
    SetTitle(MessageTexts[FPresenter && FPresenter->FLoginType == stRegister ? msgRegister : msgLogin]);
    if (BtnAddition())
        BtnAddition()->setToolTip(MessageTexts[msgProxySetting]);
    if (FLoginFrame)
        FLoginFrame->InitStringResource();
    if (FRegisterFrame)
        FRegisterFrame->InitStringResource();
}

// Creates the wanted panel at its first use and hides the other instead of deleting it, so
// registration entries survive a trip to the login panel and back. The address list, in contrast,
// is rebuilt from the known users on every switch to login.
void TFrm_EnterpriseLoginRegister::SwitchPanel2(TLoginDialogType ALoginType)
{
    if (FPresenter)
        FPresenter->FLoginType = ALoginType;
    if (ALoginType == stLogin) {
        if (!FLoginFrame) {
            FLoginFrame = new TFrame_EnterpriseLogin(ContentArea());
            ContentArea()->layout()->addWidget(FLoginFrame);
            FLoginFrame->OnLogin = [this](const TEnterpriseLoginInfo& AInfo) { DoUserLogin(AInfo); };
            FLoginFrame->OnRegister = [this] { SwitchPanel2(stRegister); };
        }
        QStringList emails;
        // Leaving out users without an address also ensures that an empty LastUserEmail matches no
        // entry.
        for (const auto& user : UserManager()->AllUsers())
            if (!user->Email().isEmpty())
                emails << user->Email();
        FLoginFrame->FillEmails(emails, FPresenter ? FPresenter->LastUserEmail() : QString());
        SetTitle(MessageTexts[msgLogin]);
        if (FRegisterFrame)
            FRegisterFrame->hide();
        FLoginFrame->show();
        FLoginFrame->EmailBox()->setFocus();
    } else {
        if (!FRegisterFrame) {
            FRegisterFrame = new TFrame_EnterpriseRegister(ContentArea());
            ContentArea()->layout()->addWidget(FRegisterFrame);
            FRegisterFrame->OnRegister = [this](const TEnterpriseRegisterInfo& AInfo) { DoUserRegister(AInfo); };
            FRegisterFrame->OnBack = [this] { SwitchPanel2(stLogin); };
        }
        SetTitle(MessageTexts[msgRegister]);
        if (FLoginFrame)
            FLoginFrame->hide();
        FRegisterFrame->show();
        FRegisterFrame->EmailEdit()->setFocus();
    }
    // A prompt may still be pointing at a field of the panel that was just hidden.
    TPromptMessage::HidePrompt();
    SetFormWidth(480);
    SetFormHeight(ALoginType == stLogin ? 460 : 500);
}

// Disabling the whole content area keeps both panels from submitting again while a request is out.
// Each lock has to be undone by one of the success or failure methods below, which all call
// SetBusy(false) first.
void TFrm_EnterpriseLoginRegister::SetBusy(bool ABusy)
{
    if (ABusy)
        ProgressIndicator()->Show(this);
    else
        ProgressIndicator()->Hide();
    ContentArea()->setEnabled(!ABusy);
}

void TFrm_EnterpriseLoginRegister::DoUserLogin(const TEnterpriseLoginInfo& AInfo)
{
    const TUserInfo* current = UserManager()->CurrentUser();
    QString problem;
    // The dialog has no field to point at here, so a problem is shown as a toast instead of a
    // prompt.
    if (!ValidateLoginInfo(AInfo, [&](int, const QString& AMessage) { problem = AMessage; })) {
        TToast::ShowToast(problem);
        return;
    }
    // The comparison is exact, so the same address in different letter case counts as another
    // user.
    if (current && current->Email() == AInfo.FEmail)
        return;   // that user is signed in already
    // Locking comes before the presenter is called, so that an answer delivered during that call
    // still unlocks the dialog last.
    SetBusy(true);
    FLoginFrame->LoginButton()->setEnabled(false);
    FPresenter->EnterpriseUserLogin(AInfo);
}

void TFrm_EnterpriseLoginRegister::DoUserRegister(const TEnterpriseRegisterInfo& AInfo)
{
    QString problem;
    if (!ValidateRegisterInfo(AInfo, [&](int, const QString& AMessage) { problem = AMessage; })) {
        TToast::ShowToast(problem);
        return;
    }
    // Same order as in DoUserLogin: lock first, then send.
    SetBusy(true);
    FRegisterFrame->RegisterButton()->setEnabled(false);
    FPresenter->EnterpriseUserRegister(AInfo);
}

void TFrm_EnterpriseLoginRegister::LoginSuccess()
{
    SetBusy(false);
    // mrOk is the result that done() lets through without asking about leaving.
    SetModalResult(mrOk);
}

// Unlocks first, so the form is not left disabled behind the alert. An empty AFailure means unlock
// only, which the presenter uses before it decides how to report the error.
void TFrm_EnterpriseLoginRegister::LoginFailure(const QString& AFailure)
{
    SetBusy(false);
    if (FLoginFrame)
        FLoginFrame->LoginButton()->setEnabled(true);
    if (!AFailure.isEmpty())
        TAlert::Ok(AFailure);
}

void TFrm_EnterpriseLoginRegister::RegisterSuccess()
{
    SetBusy(false);
    if (FRegisterFrame)
        FRegisterFrame->RegisterButton()->setEnabled(true);
    SetModalResult(mrOk);
}

// Unlike LoginFailure, this shows the alert whatever the text is, even an empty one.
void TFrm_EnterpriseLoginRegister::RegisterFailure(const QString& AFailure)
{
    SetBusy(false);
    if (FRegisterFrame)
        FRegisterFrame->RegisterButton()->setEnabled(true);
    TAlert::Ok(AFailure);
}

void TFrm_EnterpriseLoginRegister::DoAdditionClick()
{
    TFrmNetworkProxy::Execute(this);
}

// The question appears only if the result is not mrOk, the presenter has FCloseBeforeAlert set and
// CheckLogin(false) reports no login. Any answer but Yes returns without calling the base class,
// so the dialog stays open.
void TFrm_EnterpriseLoginRegister::done(int AResult)
{
    // Closing without a login may end the program: ask first.
    if (AResult != mrOk && FPresenter && FPresenter->FCloseBeforeAlert && !UserManager()->CheckLogin(false)) {
        TAlert::YesNo(MessageTexts[msgUserLogoutCloseApp]);
        // YesNo leaves its answer in AlertModalResult, so it has to be read before another alert
        // can overwrite it.
        if (AlertModalResult != mrYes)
            return;
        // Cleared after a Yes, so another pass through done() does not ask again.
        FPresenter->FCloseBeforeAlert = false;
    }
    if (BtnAddition())
        BtnAddition()->setToolTip(QString());
    TFrm_Dialog::done(AResult);
}

#include "moc_View.EnterpriseLoginRegister.cpp"
