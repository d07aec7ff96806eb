// The login and registration dialog, headless, with real key and mouse events against
// the real stand-in; the code countdown is ticked by hand.
#include "support/AccountFixture.h"

#include "Libs/KvComs/UAlert.h"
#include "Libs/KvComs/UPromptWindows.h"
#include "PCommon/Language/UMessageID.h"
#include "cloud/View.EnterpriseLoginRegister.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

// Stands in for the dialog's timer, so that countdown time passes only when a test calls Tick and
// sixty seconds need no waiting.
class TManualTicker : public TCountdownTicker {
public:
    // The dialog gets its ticker from a factory and keeps it to itself, so tests reach the newest
    // one through this pointer.
    static inline TManualTicker* Last = nullptr;
    TManualTicker() { Last = this; }
    // Clears the pointer only if it still refers to this object, so destroying an older ticker
    // after a newer one was made does not lose the newer one.
    ~TManualTicker() override { if (Last == this) Last = nullptr; }
    void Start(std::function<void()> AOnTick) override { FOnTick = std::move(AOnTick); FActive = true; }
    // The callback is kept and only the flag drops. A callback may therefore stop the ticker from
    // inside its own tick without being destroyed while it runs.
    void Stop() override { FActive = false; }
    bool IsActive() const override { return FActive; }
    void Tick() { if (FActive && FOnTick) FOnTick(); }

private:
    std::function<void()> FOnTick;
    bool FActive = false;
};

// Answers the next modal box: records its text and presses the button.
void AnswerNextModal(QString* AText, Qt::Key AKey)
{
    // Has to be set up before the action that opens the box, because a modal box blocks its caller
    // until it is answered. The text is written through the pointer later, so the caller's string
    // must still exist then.
    testsupport::OnModal([AText, AKey](QDialog* dlg) {
        if (AText) {
            // The message is recognised as a word-wrapped label with text. If several labels
            // match, the last one wins.
            for (QLabel* l : dlg->findChildren<QLabel*>())
                if (l->wordWrap() && !l->text().isEmpty())
                    *AText = l->text();
        }
        // Pressed after the text is read, since the key closes the box.
        QTest::keyClick(dlg, AKey);
    });
}

// Replaces the old content with typed keys. For a combo box the keys go to its inner line edit, so
// the box must be editable. Other kinds of widget are ignored.
void Type(QWidget* AWidget, const QString& AText)
{
    if (auto* edit = qobject_cast<QLineEdit*>(AWidget)) {
        edit->clear();
        QTest::keyClicks(edit, AText);
    } else if (auto* box = qobject_cast<QComboBox*>(AWidget)) {
        box->lineEdit()->clear();
        QTest::keyClicks(box->lineEdit(), AText);
    }
}

void Click(QAbstractButton* AButton) { QTest::mouseClick(AButton, Qt::LeftButton); }

} // namespace

class LoginDialogTest : public AccountTest {
protected:
    void SetUp() override
    {
        AccountTest::SetUp();
        // Set before any test opens the dialog, so the dialog gets the manual ticker and not a
        // real one.
        SetCountdownTickerFactory([] { return std::make_unique<TManualTicker>(); });
        // The handler is shared by all dialogs and captures this fixture, so TearDown has to
        // replace it.
        TFrm_EnterpriseLoginRegister::AbnormalAccountProc() = [this](const QString& t) { FAbnormal << t; };
    }
    void TearDown() override
    {
        // The dialog goes first, while its ticker factory, the handler and the account fixture are
        // still in place.
        FPresenter.reset();
        SetCountdownTickerFactory({});
        // An empty handler takes over, so that nothing shared still refers to the destroyed
        // fixture.
        TFrm_EnterpriseLoginRegister::AbnormalAccountProc() = [](const QString&) {};
        AccountTest::TearDown();
    }
    TFrm_EnterpriseLoginRegister* Open(TLoginDialogType type)
    {
        FPresenter = std::make_unique<TLoginRegisterPresenter>();
        // Set before the view is created, because the type decides whether it gets the login or
        // the register frame.
        FPresenter->FLoginType = type;
        FPresenter->CreateView(nullptr);
        auto* view = FPresenter->LoginView();
        // Shown without a modal loop, so control returns to the test, which then drives the dialog
        // itself.
        view->show();
        return view;
    }
    // Held by the fixture so that the dialog outlives Open. Opening another one replaces it.
    std::unique_ptr<TLoginRegisterPresenter> FPresenter;
    QStringList FAbnormal;
};

TEST_F(LoginDialogTest, LoginChecksInputThenSignsIn)
{
    Accounts()->AddUser("kim@example.com", "kim-pw1");
    auto* view = Open(stLogin);
    auto* frame = view->LoginFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(view->width() > 0, true);

    // Each row has a single fault: a malformed address with a good password, then a good address
    // with a password of five characters.
    const struct { const char* email; const char* password; TWireMessageID prompt; QWidget* field; } refused[] = {
        { "not-an-address", "kim-pw1", msgUserPleaseInputCorrectEmail, frame->EmailBox() },
        { "kim@example.com", "12345", msgUserLoginPasswordLengthError, frame->PasswordBox() },
    };
    for (const auto& c : refused) {
        Type(frame->EmailBox(), c.email);
        Type(frame->PasswordBox(), c.password);
        Click(frame->LoginButton());
        ASSERT_NE(TPromptMessage::Current(), nullptr) << c.email;
        EXPECT_EQ(TPromptMessage::Current()->TextLabel()->text(), MessageTexts[c.prompt]);
        // Removed before the next row, so a prompt left over from this one cannot satisfy its
        // check.
        TPromptMessage::HidePrompt();
    }
    EXPECT_TRUE(FServer->recorded().empty()) << "nothing is sent for refused input";

    // A wrong password of six characters is sent, and the service's message shown.
    QString alert;
    // Prepared before Return is pressed, as the alert may open as soon as the reply comes in.
    AnswerNextModal(&alert, Qt::Key_Return);
    Type(frame->PasswordBox(), "123456");
    QTest::keyClick(frame->PasswordBox(), Qt::Key_Return);
    // The reply arrives through the event loop, so the test keeps it running for up to ten
    // seconds.
    ASSERT_TRUE(testsupport::waitUntil([&] { return !alert.isEmpty(); }, 10000));
    EXPECT_EQ(alert, "Incorrect account or password.");
    // The button must work again after a failed attempt, since the same dialog is used for the
    // next one.
    EXPECT_TRUE(frame->LoginButton()->isEnabled());

    Type(frame->PasswordBox(), "kim-pw1");
    Click(frame->LoginButton());
    ASSERT_TRUE(testsupport::waitUntil([&] { return !view->isVisible(); }, 10000));
    EXPECT_EQ(view->ModalResult(), mrOk);
    EXPECT_EQ(UserManager()->CurrentUser()->Email(), "kim@example.com");
}

TEST_F(LoginDialogTest, KnownUsersAreOfferedAndAbnormalAccountsExplained)
{
    Accounts()->AddUser("one@example.com", "one-pw1");
    Accounts()->AddUser("two@example.com", "two-pw1");
    // The order matters: the account that signed in last is expected at the top of the list and
    // preselected.
    ASSERT_TRUE(SignIn("one@example.com", "one-pw1").ok);
    ASSERT_TRUE(SignIn("two@example.com", "two-pw1").ok);
    // Signs out without forgetting the two users, so the dialog starts with no current user but
    // still has names to offer.
    UserManager()->SetCurrentUser(nullptr);
    // Set after both sign-ins, which have to succeed to make the users known.
    Accounts()->SetAbnormal("one@example.com", "Frozen for review.");

    auto* view = Open(stLogin);
    QComboBox* box = view->LoginFrame()->EmailBox();
    ASSERT_EQ(box->count(), 2);
    EXPECT_EQ(box->itemText(0), "two@example.com");
    EXPECT_EQ(box->currentText(), "two@example.com");

    Type(box, "one@example.com");
    Type(view->LoginFrame()->PasswordBox(), "one-pw1");
    Click(view->LoginFrame()->LoginButton());
    // The explanation reaches the handler from SetUp, not a message box, so no modal answer is
    // prepared here.
    ASSERT_TRUE(testsupport::waitUntil([&] { return !FAbnormal.isEmpty(); }, 10000));
    EXPECT_EQ(FAbnormal.front(), "Frozen for review.");
    EXPECT_TRUE(view->isVisible());
    EXPECT_EQ(UserManager()->CurrentUser(), nullptr);
}

TEST_F(LoginDialogTest, RegistrationNeedsTheAgreement)
{
    auto* view = Open(stRegister);
    auto* frame = view->RegisterFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_FALSE(frame->RegisterButton()->isEnabled());
    EXPECT_EQ(frame->PostBox()->count(), 10);
    EXPECT_EQ(frame->ExperienceBox()->itemText(4), "3-5 years");
    Type(frame->EmailEdit(), "new@example.com");
    Type(frame->PasswordEdit(), "new-pw1");
    Type(frame->ConfirmEdit(), "new-pw1");
    Type(frame->CompanyEdit(), "NewCo");
    // Return in this field submits like the button, so it must respect the missing agreement as
    // well.
    QTest::keyClick(frame->ConfirmEdit(), Qt::Key_Return);
    EXPECT_TRUE(FServer->recorded().empty()) << "Enter does nothing while the agreement is not ticked";

    // The passwords now differ, so the first attempt with the agreement ticked is refused by the
    // dialog itself.
    Type(frame->ConfirmEdit(), "new-pw2");
    Click(frame->AgreementBox());
    EXPECT_TRUE(frame->RegisterButton()->isEnabled());
    Click(frame->RegisterButton());
    ASSERT_NE(TPromptMessage::Current(), nullptr);
    EXPECT_EQ(TPromptMessage::Current()->TextLabel()->text(), MessageTexts[msgUserPasswordNotSame]);
    TPromptMessage::HidePrompt();

    // With the passwords equal again, Return alone sends the form, as the agreement is still
    // ticked.
    Type(frame->ConfirmEdit(), "new-pw1");
    QTest::keyClick(frame->ConfirmEdit(), Qt::Key_Return);
    ASSERT_TRUE(testsupport::waitUntil([&] { return !view->isVisible(); }, 10000));
    EXPECT_TRUE(FPresenter->FIsNewRegisterUser);
    ASSERT_NE(UserManager()->CurrentUser(), nullptr);
    EXPECT_EQ(UserManager()->CurrentUser()->FEnterpriseInfo.FCompanyInfo.FName, "NewCo");
    const StandInRequest sent = FServer->recorded().back();
    // Neither list was touched, so these are the preselected choices, and they are sent under
    // their visible texts.
    EXPECT_EQ(sent.fieldValue("profession"), "Product manager");
    EXPECT_EQ(sent.fieldValue("experience"), "None");
    EXPECT_FALSE(sent.hasField("phone")) << "the phone is not part of the registration";
}

// The telephone field says what it expects: in its empty box, and below it while the
// typed number is one the rule refuses (so "Send code" stays off).
TEST_F(LoginDialogTest, TheTelephoneFieldSaysWhatItExpects)
{
    auto* view = Open(stRegister);
    auto* frame = view->RegisterFrame();
    QLineEdit* phone = frame->PhoneEdit();
    QPushButton* send = frame->SendCodeButton();
    const QString hint = "A mobile number of 11 digits starting with 1";
    EXPECT_EQ(phone->placeholderText(), hint);
    EXPECT_FALSE(frame->PhoneHintLabel()->isVisible()) << "nothing typed, nothing wrong";

    // The number must have exactly 11 digits. "+8613800000" also has 11 characters, but one of
    // them is the plus sign, so counting characters alone would accept it.
    const struct { const char* typed; bool accepted; } cases[] = {
        {"2380000000", false},     // does not start with 1
        {"1380000000", false},     // ten digits
        {"138000000011", false},   // twelve
        {"+8613800000", false},
        {"13800000001", true},
        {" 13800000001 ", true},   // blanks around do not count
    };
    for (const auto& c : cases) {
        // The field is emptied with a click, a selection and Backspace, as a user would do it,
        // instead of by a direct clear.
        QTest::mouseClick(phone, Qt::LeftButton);
        phone->selectAll();
        QTest::keyClick(phone, Qt::Key_Backspace);
        QTest::keyClicks(phone, QString::fromLatin1(c.typed));
        EXPECT_EQ(send->isEnabled(), c.accepted) << c.typed;
        // While something is typed, the hint and the button are opposites: one of them is on and
        // the other off.
        EXPECT_EQ(frame->PhoneHintLabel()->isVisible(), !c.accepted) << c.typed;
        if (!c.accepted) {
            EXPECT_EQ(frame->PhoneHintLabel()->text(), hint) << c.typed;
        }
    }
    // Emptied again: no complaint.
    phone->selectAll();
    QTest::keyClick(phone, Qt::Key_Backspace);
    EXPECT_FALSE(frame->PhoneHintLabel()->isVisible());
    // An empty field is the one state in which both are off: there is no complaint, but also no
    // number to send a code to.
    EXPECT_FALSE(send->isEnabled());
}

TEST_F(LoginDialogTest, VerificationCodeCountdown)
{
    std::atomic<std::int64_t> now { 1700000000 };
    Accounts()->SetClock([&now] { return now.load(); });
    auto* view = Open(stRegister);
    auto* frame = view->RegisterFrame();
    QPushButton* send = frame->SendCodeButton();
    EXPECT_FALSE(send->isEnabled());
    Type(frame->PhoneEdit(), "2380000000");
    EXPECT_FALSE(send->isEnabled());
    Type(frame->PhoneEdit(), "13800000001");
    EXPECT_TRUE(send->isEnabled());

    // The second round shows that a finished countdown can start again from zero.
    for (int round = 0; round < 2; ++round) {
        Click(send);
        // The button goes off with the click itself, before the reply arrives, so a second click
        // cannot send another request.
        EXPECT_FALSE(send->isEnabled());
        ASSERT_TRUE(testsupport::waitUntil([&] { return frame->CountdownRunning(); }, 10000)) << round;
        EXPECT_EQ(frame->CountdownCount(), 0) << "every request counts down from the start";
        // The countdown has 60 steps. After 59 ticks 60 - 59 = 1 second is left, and the tick that
        // follows ends it and restores the button.
        for (int i = 0; i < 59; ++i)
            TManualTicker::Last->Tick();
        EXPECT_FALSE(send->isEnabled());
        EXPECT_EQ(send->text(), "Resend in 1 s");
        TManualTicker::Last->Tick();
        EXPECT_TRUE(send->isEnabled());
        EXPECT_EQ(send->text(), MessageTexts[msgUserRegisterSendCode]);
        EXPECT_FALSE(frame->CountdownRunning());
        now += 61;   // the stand-in allows one code a minute
    }
    // One line per round: both requests really led to a code.
    EXPECT_EQ(CodeLines().size(), 2u);
}

TEST_F(LoginDialogTest, ClosingWithoutLoginAsksFirst)
{
    auto* view = Open(stLogin);
    // With this set, closing the dialog asks for confirmation first.
    FPresenter->FCloseBeforeAlert = true;
    QString question;
    AnswerNextModal(&question, Qt::Key_Escape);   // No
    // QDialog declares reject() as public and virtual, so the call through the base still runs the
    // dialog's own handling. It returns only once the question has been answered.
    static_cast<QDialog*>(view)->reject();
    EXPECT_EQ(question, MessageTexts[msgUserLogoutCloseApp]);
    EXPECT_TRUE(view->isVisible());
    // The earlier answer served one box only, so the second question needs its own. The button is
    // found by its object name.
    testsupport::OnModal([](QDialog* d) { QTest::mouseClick(d->findChild<QAbstractButton*>("BtnYes"), Qt::LeftButton); });
    static_cast<QDialog*>(view)->reject();
    EXPECT_FALSE(view->isVisible());
    // Closing the dialog this way leaves nobody signed in.
    EXPECT_FALSE(UserManager()->CheckLogin(false));
}
