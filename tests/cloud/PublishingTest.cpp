// Publishing and sharing a personal cloud project against the in-process stand-in: the
// publish-complete dialog with its link, view code and QR code, a new link, the options
// chain (icon, settings, password) and where it stops, the share-password and review
// dialogs, and addresses from replies that are no web addresses.
#include <gtest/gtest.h>

#include "Libs/KvComs/FormConfirmDlg.h"
#include "Libs/KvComs/UKvQRCode.h"
#include "PCommon/Language/UMessageID.h"
#include "cloud/personal/FormCloudPublish.h"
#include "cloud/personal/FormShareOptions.h"
#include "cloud/personal/FrameHtmlOptions.h"
#include "cloud/personal/UPublishManager.h"
#include "support/AccountFixture.h"
#include "support/CloudFixture.h"
#include "support/SchemeRecorder.h"
#include "support/TestSupport.h"
#include "support/ToastSupport.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QMainWindow>
#include <QTest>

using testsupport::OnModal;

using testsupport::SchemeRecorder;

// Gives each test a signed-in user who owns one seeded project, with Info describing the same
// project on the client side. Tests act through the dialogs or TPublishManager, then compare three
// views: Column reads what the service stored, Paths what was sent, and the toast helpers what the
// user was told.
class PublishingTest : public AccountTest {
protected:
    void SetUp() override
    {
        AccountTest::SetUp();
        FHost.resize(400, 300);
        FHost.show();
        // A fatal failure in SetUp makes the framework skip the test body, so no test runs without
        // its host window or sign-in.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&FHost));
        User = Accounts()->AddUser("pat@example.com", "pat-pw1", "Pat");
        ASSERT_TRUE(SignIn(QStringLiteral("pat@example.com"), QStringLiteral("pat-pw1")).ok);
        testsupport::TSeedCloudProject seed;
        // The seed and Info share one ID; Column looks up the same one, so what a dialog changes
        // is what the checks read.
        seed.ID = Project;
        testsupport::SeedCloudProject(*FServer, User, seed);
        Info.ID = QString::fromStdString(Project);
        Info.Name = QStringLiteral("Demo Shop");
        Info.platform = TWirePlatform::WtMobile;
        // Drops toasts left over from signing in, since ToastShown and AnyToast look at whatever
        // is on show.
        testsupport::ClearToasts();
    }
    void TearDown() override
    {
        testsupport::ClearToasts();
        AccountTest::TearDown();
    }
    std::string Column(const std::string& AName) { return testsupport::CloudProjectColumn(*FServer, Project, AName); }
    // The service paths of the recorded requests, in order, from the first of AFrom on.
    QStringList Paths(const QStringList& AOf)
    {
        QStringList out;
        // Keeps order and repeats and skips paths not in AOf, so comparing the result with
        // kChainPaths also catches a step sent twice or out of turn.
        for (const StandInRequest& r : FServer->recorded())
            if (AOf.contains(QString::fromStdString(r.path)))
                out << QString::fromStdString(r.path);
        return out;
    }
    bool ToastShown(const QString& AText)
    {
        for (const auto& t : testsupport::ShownToasts())
            if (t.Text == AText)
                return true;
        return false;
    }
    // Returns the text of the last toast, or an empty string when there is none; waits use the
    // empty result as "nothing told yet".
    QString AnyToast()
    {
        const auto toasts = testsupport::ShownToasts();
        return toasts.isEmpty() ? QString() : toasts.last().Text;
    }

    const std::string Project = "a1b2c3d4e5f6a7b8c9d0e1f2";
    std::int64_t User = 0;
    // Tests change this freely, for example its password or link, because the framework builds a
    // new fixture object for each test.
    TCloudProjectInfo Info;
    QMainWindow FHost; // toasts show over the main form
};

// The order is part of the contract: tests compare the whole list, or its first entries when a
// step fails, with the recorded requests.
const QStringList kChainPaths = {QStringLiteral("/upload/image"), QStringLiteral("/sync/config"),
                                 QStringLiteral("/sync/setpassword")};

TEST_F(PublishingTest, PublishShowsTheLinkAndANewLinkAndOptionsReachTheService)
{
    SchemeRecorder opened;
    bool shown = false;
    QString failure;
    TCloudProjectInfo before;
    bool shellSent = false;
    // Registered before publishing starts, since the dialog opens while the wait further down is
    // running. The checks happen inside this callback and report to the test through the captured
    // flags.
    OnModal([&](QDialog* ADialog) {
        auto* alert = qobject_cast<TFrm_ReleaseAlert*>(ADialog);
        // A failed ASSERT leaves only this callback, not the test. Then shown stays false and the
        // outer wait runs into its limit, which fails the test as well.
        ASSERT_TRUE(alert);
        // The settings sent after publishing name the phone's shell.
        shellSent = testsupport::waitUntil([&] {
            // Looks for the shell in the config field of the recorded request; "Android" answers
            // to the SoAndroid passed to PublishOpenProject.
            for (const StandInRequest& r : FServer->recorded())
                if (r.path == "/sync/config" && r.fieldValue("config").find("\"shell\":\"Android\"") != std::string::npos)
                    return true;
            return false;
        }, 20000);
        // The expected link and code are read from the service's own row, as they are made up
        // during publishing and can't be written down here.
        const QString url = QString::fromStdString(Column("share_url"));
        const QString key = QString::fromStdString(Column("share_key"));
        ASSERT_FALSE(url.isEmpty());
        EXPECT_EQ(alert->Edt_HtmlURL->text(), url);
        EXPECT_EQ(alert->Edt_Key->text(), key);
        EXPECT_EQ(key.size(), 6);
        EXPECT_EQ(alert->FQRCode->Text(), url);
        EXPECT_FALSE(alert->FQRCode->Bitmap().isNull());
        EXPECT_TRUE(alert->Lay_QRCode->isVisible());
        EXPECT_TRUE(alert->Lay_Key->isVisible());
        // "View project" opens the share address.
        QTest::mouseClick(alert->Btn_CheckHtml, Qt::LeftButton);
        EXPECT_EQ(opened.Urls, QList<QUrl>{QUrl(url)});

        // A new link: the service holds it and the dialog shows it with its code.
        QTest::mouseClick(alert->Btn_ResetUrl, Qt::LeftButton);
        // The changed code is the sign that the reply has been applied; the old key was copied
        // before the click for this comparison.
        ASSERT_TRUE(testsupport::waitUntil([&] { return alert->Edt_Key->text() != key; }, 20000));
        EXPECT_EQ(alert->Edt_Key->text().toStdString(), Column("share_key"));
        EXPECT_EQ(alert->Edt_HtmlURL->text().toStdString(), Column("share_url"));
        EXPECT_EQ(alert->FQRCode->Text().toStdString(), Column("share_url"));
        EXPECT_TRUE(ToastShown(MessageTexts[msgCloudResetURLSucceedHint]));

        // The options: icon, settings and password go to the service in this order.
        FServer->clearRecorded();
        // This second watch has to be set before the click on Btn_OptionSetting, because the
        // checks right after that click expect the options dialog to have run and closed.
        OnModal([&](QDialog* AOptions) {
            auto* options = qobject_cast<TForm_ShareOptions*>(AOptions);
            ASSERT_TRUE(options);
            QLineEdit* pwd = options->OptionFrame()->Edt_Pwd;
            pwd->clear();
            // Typed with a blank on either side, while "pw9" is expected in the service and in the
            // alert, so this covers the trimming too.
            QTest::keyClicks(pwd, QStringLiteral(" pw9 "));
            QTest::mouseClick(options->ButtonOK(), Qt::LeftButton);
            EXPECT_TRUE(testsupport::waitUntil([&] { return options->ModalResult() == mrOk; }, 20000))
                << AnyToast().toStdString();
        });
        QTest::mouseClick(alert->Btn_OptionSetting, Qt::LeftButton);
        EXPECT_EQ(Paths(kChainPaths), kChainPaths);
        EXPECT_EQ(Column("password"), "pw9");
        // With exceptions turned off, bad JSON gives a discarded value instead of throwing, and
        // is_object then fails with the raw column text in the message.
        const TWireJson config = TWireJson::parse(Column("config"), nullptr, false);
        ASSERT_TRUE(config.is_object()) << Column("config");
        // A missing logo falls back to an empty string, which IsWebAddress refuses, so this check
        // covers both absence and a bad address.
        EXPECT_TRUE(IsWebAddress(QString::fromStdString(config.value("logo", std::string()))));
        EXPECT_EQ(alert->SharePassword(), QStringLiteral("pw9"));
        QTest::mouseClick(alert->Btn_Close, Qt::LeftButton);
        // Set last, so the outer wait can't end before the checks in this callback are through.
        shown = true;
    });
    TPublishManager::PublishOpenProject(
        nullptr, Info, nullptr, TShellOS::SoAndroid, [&](const TCloudProjectInfo& AInfo) { before = AInfo; },
        [&](const QString& AMessage) { failure = AMessage; });
    // Either outcome ends the wait, so a refused publish is reported at once with its message
    // instead of after the full time limit.
    ASSERT_TRUE(testsupport::waitUntil([&] { return shown || !failure.isEmpty(); }, 30000));
    EXPECT_TRUE(failure.isEmpty()) << failure.toStdString();
    EXPECT_EQ(Column("published"), "1");
    // The callback hands over the project as it stands after publishing, with its state and key
    // filled in; the unpublish call below works on this copy.
    EXPECT_TRUE(before.PublishedState);
    EXPECT_FALSE(before.key.isEmpty());
    EXPECT_TRUE(shellSent);

    // Unpublishing closes the link.
    bool done = false;
    TCloudProjectsManager manager;
    manager.ChangeProjectPublishState(nullptr, before, false, [&](const TWireJson&) { done = true; },
                                      [&](const QString& AMessage) { failure = AMessage; });
    ASSERT_TRUE(testsupport::waitUntil([&] { return done || !failure.isEmpty(); }, 20000));
    EXPECT_EQ(Column("published"), "0");
}

TEST_F(PublishingTest, AFailedStepOfTheOptionsChainStopsTheRest)
{
    // Sent counts the failing step too, because a refused request is still recorded. For
    // "/sync/config" it is 2: the upload and the settings are expected, and the password request
    // is not.
    struct Case {
        const char* FailingPath;  // empty: the icon itself is refused by the service
        int Sent;                 // steps that reached the service
    };
    // The refused icon comes last: it spoils the icon file the dialogs share.
    const Case cases[] = {{"/sync/config", 2}, {"/sync/setpassword", 3}, {"", 1}};
    for (const Case& c : cases) {
        FServer->clearRecorded();
        FServer->clearFaults();
        testsupport::ClearToasts();
        // Puts the row back to known values for each case. A later "kept" or empty config then
        // shows that the step in question changed nothing.
        Accounts()->Store().Transaction([&] {
            Accounts()->Store().Exec("UPDATE cloud_projects SET password = 'kept', config = '' WHERE id = ?", {Project});
        });
        if (*c.FailingPath) {
            StandInFault fault = MakeFault(StandInFault::Status, 0, 500);
            fault.path = c.FailingPath;
            FServer->injectFault(fault);
        }
        TForm_ShareOptions dialog;
        dialog.SetProjectPlatform(TWirePlatform::WtMobile);
        dialog.FProjectID = Info.ID;
        // The dialog gets its chain from outside: pressing OK runs this procedure, which sends the
        // three steps for the project in Info.
        dialog.FSubmitProc = TPublishManager::SubmitProc(Info);
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        // The refused icon: the frame's icon file holds text instead of a picture.
        if (!*c.FailingPath) {
            // Opening with WriteOnly alone truncates the file, so nothing of the earlier picture
            // remains behind the text.
            QFile icon(dialog.OptionFrame()->IconPath());
            ASSERT_TRUE(icon.open(QIODevice::WriteOnly));
            icon.write("this is text");
            icon.close();
        }
        QLineEdit* pwd = dialog.OptionFrame()->Edt_Pwd;
        pwd->clear();
        QTest::keyClicks(pwd, QStringLiteral("new1"));
        QTest::mouseClick(dialog.ButtonOK(), Qt::LeftButton);
        // Waits for both signs of a finished failure: the busy indicator is gone and a toast is
        // up. The list of sent paths is read only after that, when no further step should follow.
        ASSERT_TRUE(testsupport::waitUntil([&] { return !dialog.Rect_Indicator->isVisible() && !AnyToast().isEmpty(); },
                                           20000))
            << c.FailingPath;
        // mid(0, Sent) cuts the expected list to the steps that were due, for example just
        // "/upload/image" when Sent is 1.
        EXPECT_EQ(Paths(kChainPaths), kChainPaths.mid(0, c.Sent)) << c.FailingPath;
        EXPECT_TRUE(dialog.isVisible()) << c.FailingPath;
        if (c.Sent < 3) { // the password step was never sent
            EXPECT_EQ(Column("password"), "kept") << c.FailingPath;
        }
        EXPECT_NE(AnyToast(), MessageTexts[msgFailedtoSubmitData]) << c.FailingPath; // the step's own message
        // Only the refused icon stops the chain ahead of the settings step, so only here must the
        // config still be the empty text set above.
        if (!*c.FailingPath) {
            EXPECT_EQ(Column("config"), "");
        }
        dialog.close();
    }
}

TEST_F(PublishingTest, AReplyWithoutAShareAddressShowsNoDialog)
{
    // Replaces the publish reply with one that has a key but no address, the one gap this test is
    // about.
    FServer->addRoute("GET", "/sync/publish", {[](const StandInRequest&, StandInServer&) {
        StandInReply reply;
        reply.body = R"({"code":0,"message":"","Key":"ABC123"})";
        return reply;
    }});
    bool dialogShown = false;
    // No dialog is expected, but if one does open, it is noted and rejected at once; otherwise it
    // would stay open and hold up the test.
    OnModal([&](QDialog* ADialog) {
        dialogShown = true;
        ADialog->reject();
    });
    QString failure;
    bool before = false;
    TPublishManager::PublishOpenProject(
        nullptr, Info, nullptr, TShellOS::SoIOS, [&](const TCloudProjectInfo&) { before = true; },
        [&](const QString& AMessage) { failure = AMessage; });
    ASSERT_TRUE(testsupport::waitUntil([&] { return !failure.isEmpty(); }, 20000));
    EXPECT_EQ(failure, MessageTexts[msgCloudPublishReplyIncomplete]);
    EXPECT_FALSE(dialogShown);
    EXPECT_FALSE(before);
    // The settings that normally follow publishing must not be sent either, as the chain ends at
    // the incomplete reply.
    EXPECT_TRUE(Paths({QStringLiteral("/sync/config")}).isEmpty());
    // The watch was never used up by a dialog, so it is removed here before it can catch one that
    // belongs to a later test.
    testsupport::StopModalWatches();
}

TEST_F(PublishingTest, OnlyWebAddressesFromRepliesAreOpened)
{
    struct Case {
        const char* Address;
        bool Opened;
    };
    const Case cases[] = {{"http://127.0.0.1/demo/ABC123", true},
                          {"https://example.com/demo/X", true},
                          {"javascript:alert(1)", false},
                          {"file:///etc/passwd", false},
                          {"ftp://example.com/x", false},
                          {"data:text/html,<b>x</b>", false},
                          {"http:///nohost", false},
                          {"", false}};
    for (const Case& c : cases) {
        // A new recorder for each case keeps the counts apart, so exactly 1 address is expected
        // for an accepted case and 0 for a refused one.
        SchemeRecorder opened;
        testsupport::ClearToasts();
        TFrm_ReleaseAlert alert(nullptr, nullptr);
        alert.Apply(TPublishProjectParam(Info.ID, QStringLiteral("K"), QString(), QString::fromLatin1(c.Address),
                                         QString(), TWirePlatform::WtWeb),
                    {});
        alert.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&alert));
        QTest::mouseClick(alert.Btn_CheckHtml, Qt::LeftButton);
        EXPECT_EQ(opened.Urls.size(), c.Opened ? 1 : 0) << c.Address;
        // Opening and warning exclude each other: a refused address, the empty one included, must
        // give the toast, and an accepted one must not.
        EXPECT_EQ(ToastShown(MessageTexts[msgCloudUnsafeAddress]), !c.Opened) << c.Address;
        EXPECT_EQ(IsWebAddress(QString::fromLatin1(c.Address)), c.Opened) << c.Address;
    }
}

TEST_F(PublishingTest, TheSharePasswordDialogRefusesBlanksAndStoresWhatTheServiceTook)
{
    Info.Password = QStringLiteral("old");
    TForm_SetSharePassword dialog;
    dialog.SetProject(Info);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_EQ(dialog.Lab_Name->text(), QStringLiteral("Demo Shop"));
    EXPECT_EQ(dialog.Edt_Password->text(), QStringLiteral("old"));
    // The old password starts out fully selected, so the first key typed replaces it.
    EXPECT_EQ(dialog.Edt_Password->selectedText(), QStringLiteral("old"));
    EXPECT_EQ(dialog.Edt_Password->maxLength(), 12);
    // The second sample holds U+3000, the full-width space, so a check for the plain space alone
    // would not be enough. Blanks inside are refused, while those at the ends are trimmed further
    // down.
    for (const QString& bad : {QStringLiteral("ab cd"), QStringLiteral("ab\u3000cd")}) {
        testsupport::ClearToasts();
        dialog.Edt_Password->setText(bad);
        QTest::keyClick(dialog.Edt_Password, Qt::Key_Return);
        EXPECT_TRUE(ToastShown(MessageTexts[msgCloudSharePasswordFormatError])) << bad.toStdString();
        // The format is checked in the dialog itself, so a bad password causes no request at all.
        EXPECT_TRUE(Paths({QStringLiteral("/sync/setpassword")}).isEmpty());
    }
    // The service refuses: its message in a box, the dialog stays.
    StandInFault fault = MakeFault(StandInFault::Status, 0, 500);
    // The second click below succeeds with no clearFaults in between, so this fault is expected to
    // be spent on the first request.
    fault.path = "/sync/setpassword";
    FServer->injectFault(fault);
    bool boxShown = false;
    // Return closes the message box, which lets the dialog underneath carry on; noting the box
    // type tells it from any other dialog.
    OnModal([&](QDialog* ABox) {
        boxShown = qobject_cast<TFrm_ConfirmDlg*>(ABox) != nullptr;
        QTest::keyClick(ABox, Qt::Key_Return);
    });
    dialog.Edt_Password->clear();
    QTest::keyClicks(dialog.Edt_Password, QStringLiteral(" s3cret "));
    QTest::mouseClick(dialog.Btn_Setting, Qt::LeftButton);
    ASSERT_TRUE(testsupport::waitUntil([&] { return boxShown; }, 20000));
    EXPECT_TRUE(dialog.isVisible());
    // NewPassword stays empty until the service has accepted the change, so a caller can't pick up
    // a refused value.
    EXPECT_TRUE(dialog.NewPassword().isEmpty());
    // Accepted: trimmed, stored by the service, handed back.
    QTest::mouseClick(dialog.Btn_Setting, Qt::LeftButton);
    ASSERT_TRUE(testsupport::waitUntil([&] { return dialog.ModalResult() == mrOk; }, 20000));
    EXPECT_EQ(dialog.NewPassword(), QStringLiteral("s3cret"));
    EXPECT_EQ(Column("password"), "s3cret");
}

TEST_F(PublishingTest, TheReviewNoteNamesTheLinkAndGoesToTheValidAddresses)
{
    Info.ShareURL = QStringLiteral("http://host/demo/ABC123");
    struct Case {
        const char* Password;
        int Lines;
    };
    // Without a password the note has three lines: the name, a blank and the link. A password adds
    // a fourth.
    for (const Case& c : {Case{"", 3}, Case{"pw1", 4}}) {
        Info.Password = QString::fromLatin1(c.Password);
        const QStringList lines = TForm_SendReview::ReviewMessage(Info).split(QLatin1Char('\n'));
        EXPECT_EQ(lines.size(), c.Lines) << c.Password;
        EXPECT_TRUE(lines[0].contains(QStringLiteral("Demo Shop")));
        EXPECT_TRUE(lines[1].isEmpty());
        EXPECT_TRUE(lines[2].contains(Info.ShareURL));
    }
    TForm_SendReview dialog;
    dialog.SetCloudProjectInfo(Info);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_EQ(dialog.Memo_Msg->toPlainText(), TForm_SendReview::ReviewMessage(Info));
    EXPECT_TRUE(dialog.Memo_Msg->isReadOnly());
    EXPECT_FALSE(dialog.Btn_Send->isEnabled());
    // Blanks alone must not enable the Send button, just like an empty box.
    QTest::keyClicks(dialog.Memo_Email, QStringLiteral("   "));
    EXPECT_FALSE(dialog.Btn_Send->isEnabled());
    dialog.Memo_Email->clear();
    for (const QString& line : {QStringLiteral(" a@example.com "), QStringLiteral("not an address"),
                                QStringLiteral("b@example.com")}) {
        QTest::keyClicks(dialog.Memo_Email, line);
        QTest::keyClick(dialog.Memo_Email, Qt::Key_Return);
    }
    EXPECT_TRUE(dialog.isVisible()); // Return in the address box is a new line
    EXPECT_TRUE(dialog.Btn_Send->isEnabled());
    bool told = false;
    OnModal([&](QDialog* ABox) {
        auto* box = qobject_cast<TFrm_ConfirmDlg*>(ABox);
        // The null check comes first, so a box of another type leaves told false instead of being
        // read as a TFrm_ConfirmDlg.
        told = box && box->Label1()->text() == MessageTexts[msgEnterpriseReviewNodifySuccess];
        QTest::keyClick(ABox, Qt::Key_Return);
    });
    QTest::mouseClick(dialog.Btn_Send, Qt::LeftButton);
    ASSERT_TRUE(testsupport::waitUntil([&] { return dialog.ModalResult() == mrOk; }, 20000));
    EXPECT_TRUE(told);
    const std::vector<std::string> lines = CodeLines();
    // A single line naming both addresses shows that the note goes out once for the whole list,
    // not once per address. It is an ASSERT because lines[0] is read next.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("[a@example.com,b@example.com]"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("http://host/demo/ABC123"), std::string::npos);
}

