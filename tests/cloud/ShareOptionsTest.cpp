// The share and publish dialogs: which option rows a project shows, the options the frame
// hands on, the launcher icon kept in one file, the share password's check and submit,
// and the note after publishing with its link, QR code and buttons.
#include <gtest/gtest.h>

#include "Libs/KvComs/UKvQRCode.h"
#include "PCommon/Consts/UWirefoldOptions.h"
#include "PCommon/Language/UMessageID.h"
#include "Tavren/Tavren.AppFolders.h"
#include "cloud/personal/FormShareOptions.h"
#include "cloud/personal/FrameHtmlOptions.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDirIterator>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace {

// Types the text key by key; characters beyond ASCII come as key presses with their text,
// as an input method delivers them.
void TypeText(QWidget* AWidget, const QString& AText)
{
    // ASCII characters carry their real key code: 'a' is raised to 'A', 0x41, which equals
    // Qt::Key_A, and a blank gives Qt::Key_Space. Anything at 0x80 or above goes out as
    // Key_unknown, so only the text of the event can bring it into the field.
    for (const QChar c : AText)
        QTest::sendKeyEvent(QTest::Click, AWidget, c.unicode() < 0x80 ? Qt::Key(QChar(c).toUpper().unicode()) : Qt::Key_unknown,
                            QString(c), Qt::NoModifier);
}

// Each case builds a fresh frame, so no row state carries over from the previous platform. The
// printed platform number and online flag tell which case failed, as the checks carry on after a
// failure.
TEST(HtmlOptionsFrame, RowsFollowThePlatformAndWhereTheProjectIsViewed)
{
    struct Case {
        TWirePlatform Platform;
        bool Online, QRRow, IOSRow, PasswordRow;
    };
    // Mobile appears both online and offline: offline it loses the QR code and password rows but
    // keeps the iOS guide. Web and custom projects online show the password row alone, and an
    // offline desktop project shows none of the three.
    const Case cases[] = {
        {TWirePlatform::WtMobile, true, true, true, true},  {TWirePlatform::WtPad, true, true, true, true},
        {TWirePlatform::WtMobile, false, false, true, false}, {TWirePlatform::WtWeb, true, false, false, true},
        {TWirePlatform::WtDesktop, false, false, false, false}, {TWirePlatform::WtCustom, true, false, false, true}};
    for (const Case& k : cases) {
        TFrm_HtmlOptions frame;
        frame.SetIsOnline(k.Online);
        frame.SetProjectPlatform(k.Platform);
        // The frame is never shown, so isVisible() would be false for every child. isHidden()
        // reports the row's own hide flag and works without a window.
        EXPECT_EQ(!frame.Lay_QRCode->isHidden(), k.QRRow) << int(k.Platform) << k.Online;
        EXPECT_EQ(!frame.Lay_iOSGuide->isHidden(), k.IOSRow) << int(k.Platform) << k.Online;
        EXPECT_EQ(!frame.Lay_Pwd->isHidden(), k.PasswordRow) << int(k.Platform) << k.Online;
        // These three stay hidden whatever the platform or online flag, so the case table has no
        // column for them.
        EXPECT_TRUE(frame.Chk_ShowInvitationInfo->isHidden());
        EXPECT_TRUE(frame.Lay_ShellOS->isHidden());
        EXPECT_TRUE(frame.Lay_PreviewDefaultSettings->isHidden());
    }
}

// Checks the path from the application's preview settings and the frame's own controls into one
// THtmlOptions. The settings are written before any frame is made, so the result holds whether a
// frame reads them when built or when asked.
TEST(HtmlOptionsFrame, OptionsTakeTheDeviceAndThePreviewSettings)
{
    TPreviewData* preview = GetAppOption()->GetPreview();
    const TPreviewData saved;
    preview->PreviewBackgroundColor = 0xFF123456;
    preview->IsPreviewDisplayLinkArea = true;
    preview->IsPreviewLinkAreaWhenHover = false;
    preview->IsHintLinksWhenClick = false;
    struct Case {
        TWirePlatform Platform;
        TShellOS OS;
        const char* Shell;
    };
    // For mobile and pad the OS decides the name, so each appears with both systems. Web, desktop
    // and blank are given SoIOS and must still return their own text, which for blank is empty.
    const Case cases[] = {{TWirePlatform::WtMobile, TShellOS::SoIOS, "iPhone"},
                          {TWirePlatform::WtMobile, TShellOS::SoAndroid, "Android"},
                          {TWirePlatform::WtPad, TShellOS::SoIOS, "iPad"},
                          {TWirePlatform::WtPad, TShellOS::SoAndroid, "Tablet"},
                          {TWirePlatform::WtWeb, TShellOS::SoIOS, "web"},
                          {TWirePlatform::WtDesktop, TShellOS::SoIOS, "desktop"},
                          {TWirePlatform::WtBlank, TShellOS::SoIOS, ""}};
    for (const Case& k : cases) {
        TFrm_HtmlOptions frame;
        frame.SetPreviewShellOS(k.OS);
        frame.SetProjectPlatform(k.Platform);
        // The click goes near the left edge, where a check box draws its box, instead of the
        // widget's centre, which QTest uses when no point is given.
        QTest::mouseClick(frame.Chk_ShowControlPanel, Qt::LeftButton, {}, QPoint(4, 8));
        // The state is read back after the click, so the comparison below holds whether the box
        // started ticked or not.
        const bool panel = frame.Chk_ShowControlPanel->isChecked();
        const THtmlOptions& o = frame.GetHtmlOptions();
        EXPECT_EQ(o.ShellOS, QString::fromLatin1(k.Shell));
        EXPECT_EQ(o.ShowControlPanel, panel);
        EXPECT_EQ(o.BackgroundColor, 0xFF123456u);
        // Of the three link settings only the display flag was set to true. Mixing it up with the
        // hover or the hint flag on the way would therefore fail one of these checks.
        EXPECT_TRUE(o.AlwayDisplayLink);
        EXPECT_FALSE(o.DisplayLinkWhenMouseOver);
        EXPECT_FALSE(o.HintLinks);
        EXPECT_EQ(o.BrowserIcon, frame.IconPath());
    }
    // The preview object belongs to the application options, which later tests use too. These
    // lines give the four changed fields the values of a default-constructed TPreviewData.
    preview->PreviewBackgroundColor = saved.PreviewBackgroundColor;
    preview->IsPreviewDisplayLinkArea = saved.IsPreviewDisplayLinkArea;
    preview->IsPreviewLinkAreaWhenHover = saved.IsPreviewLinkAreaWhenHover;
    preview->IsHintLinksWhenClick = saved.IsHintLinksWhenClick;
}

// Follows a chosen picture from the file selection to the icon file on disk, which is read back
// after each click. The second half saves the options and searches the data folder for the
// password.
TEST(HtmlOptionsFrame, ChosenIconsGoToOneSquareFileAndThePasswordIsNeverStored)
{
    testsupport::TempFolder dir;
    // Fitted whole into a 256 square, 600x300 becomes 256x128. Centred, that leaves 64 empty rows
    // above and below, so y = 10 lies in the empty part and y = 128 in the picture.
    QImage wide(600, 300, QImage::Format_ARGB32);
    wide.fill(Qt::red);
    // Here the empty part is at the sides: 100x400 becomes 64x256, with 96 empty columns left and
    // right, so x = 10 must be transparent.
    QImage tall(100, 400, QImage::Format_ARGB32);
    tall.fill(Qt::blue);
    const QString wideFile = dir.file(QStringLiteral("wide.png"));
    const QString tallFile = dir.file(QStringLiteral("tall.jpg"));
    // JPEG has no alpha channel, so transparency found after choosing tall.jpg can only come from
    // the frame's own padding.
    ASSERT_TRUE(wide.save(wideFile) && tall.save(tallFile));
    TFrm_HtmlOptions frame;
    const QString iconPath = frame.IconPath();
    EXPECT_TRUE(QFile::exists(iconPath)); // the built-in picture until one is chosen
    QString chosen = wideFile;
    // The hook answers in place of the file selection window. It holds chosen by reference, so
    // assigning the variable is enough to change what the next click picks.
    TFrm_HtmlOptions::SelectIconFileHook() = [&chosen](const QString& AFilter) {
        EXPECT_TRUE(AFilter.startsWith(MessageTexts[msgExportHtmlIconFile]));
        return chosen;
    };
    QTest::mouseClick(frame.FIconControl, Qt::LeftButton);
    QImage icon(iconPath);
    EXPECT_EQ(icon.size(), QSize(256, 256));
    EXPECT_EQ(qAlpha(icon.pixel(128, 10)), 0); // transparent above the wide picture
    EXPECT_EQ(QColor(icon.pixel(128, 128)), QColor(Qt::red));
    chosen = tallFile;
    QTest::mouseClick(frame.FIconControl, Qt::LeftButton);
    // A second choice overwrites the same file instead of adding one, so a path handed out earlier
    // stays valid. The image has to be loaded again to see the new content.
    EXPECT_EQ(frame.IconPath(), iconPath);
    icon = QImage(iconPath);
    EXPECT_EQ(icon.size(), QSize(256, 256));
    EXPECT_EQ(qAlpha(icon.pixel(10, 128)), 0);
    // An unreadable file leaves the last good icon.
    chosen = dir.write(QStringLiteral("broken.png"), "not a picture");
    // QImage gives 0x0 for a file it can't load. A size of 256x256 afterwards shows that the icon
    // file was neither emptied nor replaced by the broken one.
    QTest::mouseClick(frame.FIconControl, Qt::LeftButton);
    EXPECT_EQ(QImage(iconPath).size(), QSize(256, 256));
    // The hook is static and refers to a local variable of this test, so it must be cleared before
    // the test returns. Otherwise a later click in another test would read a dead variable.
    TFrm_HtmlOptions::SelectIconFileHook() = nullptr;

    // The password row belongs to online projects, so the frame is put online before the password
    // is set and the options are saved.
    frame.SetIsOnline(true);
    frame.SetSharePassword(QStringLiteral("Zq9-unique-pw"));
    frame.SaveOptions();
    EXPECT_EQ(GetAppOption()->GetExportData()->HtmlBrowserIcon, iconPath);
    // Every file below the roaming folder is read as raw bytes, not only the options file, so the
    // password would be found wherever it was written as plain text. The odd wording makes a
    // chance match unlikely.
    QDirIterator it(GetRoamingAppDataFolder(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        EXPECT_FALSE(testsupport::readFile(file).contains("Zq9-unique-pw")) << file.toStdString();
    }
}

// Drives the dialog through refusal, a failed submit and a successful one. The calls list shows
// whether the submit procedure was reached at all, which the state of the window alone wouldn't
// tell.
TEST(ShareOptionsDialog, APasswordWithASpaceIsRefusedAndAGoodOneIsSubmitted)
{
    struct Call {
        QString ID, Password;
    };
    QList<Call> calls;
    bool succeed = false;
    QString failure;
    TForm_ShareOptions dialog;
    dialog.FProjectID = QStringLiteral("P-42");
    dialog.SetProjectPlatform(TWirePlatform::WtMobile);
    // Plays the service and answers before it returns. succeed and failure are captured by
    // reference, so the test changes the next answer by assigning them between two submits.
    dialog.FSubmitProc = [&](const THtmlOptions&, const QString& AID, const QString& APassword,
                             std::function<void()> ASuccess, std::function<void(const QString&)> AFailure) {
        calls.append({AID, APassword});
        if (succeed)
            ASuccess();
        else
            AFailure(failure);
    };
    dialog.show();
    // Focus and key input depend on a window that is really on screen, so the test stops here if
    // it doesn't appear.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    QLineEdit* pwd = dialog.OptionFrame()->Edt_Pwd;
    EXPECT_TRUE(pwd->hasFocus() || QApplication::focusWidget() == pwd);
    // The second password holds U+3000, the full-width space of East Asian input. A check for the
    // ASCII blank alone would let it through.
    for (const QString& bad : {QStringLiteral("ab cd"), QStringLiteral("ab\u3000cd")}) {
        pwd->clear();
        TypeText(pwd, bad);
        QTest::mouseClick(dialog.ButtonOK(), Qt::LeftButton);
        EXPECT_TRUE(calls.isEmpty()) << bad.toStdString();
        EXPECT_TRUE(dialog.isVisible());
    }
    pwd->clear();
    // Outer blanks are no reason to refuse: " s3cret " passes and arrives as "s3cret", while a
    // blank between characters, as in "ab cd" above, stops the submit.
    QTest::keyClicks(pwd, QStringLiteral(" s3cret "));
    failure = QStringLiteral("Server says no.");
    // Return in the password field submits just as the OK button does.
    QTest::keyClick(pwd, Qt::Key_Return);
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls[0].ID, QStringLiteral("P-42"));
    EXPECT_EQ(calls[0].Password, QStringLiteral("s3cret")); // trimmed
    // After a failure the dialog stays open with the indicator gone and the typed password kept,
    // so the click below can submit again without typing.
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_FALSE(dialog.Rect_Indicator->isVisible());
    succeed = true;
    QTest::mouseClick(dialog.ButtonOK(), Qt::LeftButton);
    EXPECT_EQ(calls.size(), 2);
    // The dialog closes with mrOk only when the success procedure runs. After the failure above it
    // was still open.
    EXPECT_EQ(dialog.ModalResult(), mrOk);
    EXPECT_FALSE(dialog.isVisible());
}

// Uses three separate notes: a web project, a mobile one with the demo key, and a team project
// that goes through copying, new options and link resets.
TEST(ReleaseAlert, APublishedProjectShowsItsLinkCodeAndButtons)
{
    {
        // A web project has a link but no QR code, and its key row is hidden too, although a key,
        // K1, is passed in.
        TFrm_ReleaseAlert web(nullptr, nullptr);
        web.Apply(TPublishProjectParam(QStringLiteral("1"), QStringLiteral("K1"), QStringLiteral("http://u"),
                                       QStringLiteral("http://share/1"), QString(), TWirePlatform::WtWeb),
                  {});
        EXPECT_TRUE(web.Lay_QRCode->isHidden());
        EXPECT_TRUE(web.Separator->isHidden());
        EXPECT_TRUE(web.Lay_Key->isHidden());
        // The panel's design height, or more where its content needs it.
        EXPECT_GE(web.height() - TFrm_Dialog::KMarginTop - TFrm_Dialog::KMarginBottom, 300);
        EXPECT_EQ(web.Edt_HtmlURL->text(), QStringLiteral("http://share/1"));
    }
    TFrm_ReleaseAlert demo(nullptr, nullptr);
    // This key has blanks around it and there is no submit procedure. The options button is hidden
    // here, while the note for AB12 below, which has a submit procedure, shows it.
    demo.Apply(TPublishProjectParam(QStringLiteral("2"), QStringLiteral(" demo "), QStringLiteral("http://u"),
                                    QStringLiteral("http://share/2"), QString(), TWirePlatform::WtMobile),
               {});
    EXPECT_TRUE(demo.Btn_OptionSetting->isHidden());

    QList<QString> submitted;
    TFrm_ReleaseAlert alert(nullptr, nullptr);
    // A team project: its link reset goes through the team code's hook.
    TPublishProjectParam team(QStringLiteral("3"), QStringLiteral("AB12"), QStringLiteral("http://u"),
                              QStringLiteral("http://share/3"), QStringLiteral("old"), TWirePlatform::WtMobile);
    team.IsTeamProject = true;
    alert.Apply(team,
                [&](const THtmlOptions&, const QString&, const QString& APassword, std::function<void()> ASuccess,
                    std::function<void(const QString&)>) {
                    // Records the password and reports success at once, so the options dialog can
                    // close within the same click.
                    submitted << APassword;
                    ASuccess();
                });
    alert.show();
    EXPECT_FALSE(alert.Lay_QRCode->isHidden());
    EXPECT_FALSE(alert.Btn_OptionSetting->isHidden());
    EXPECT_EQ(alert.height() - TFrm_Dialog::KMarginTop - TFrm_Dialog::KMarginBottom, 450);
    EXPECT_EQ(alert.FQRCode->Text(), QStringLiteral("http://share/3"));
    EXPECT_EQ(alert.Edt_Key->text(), QStringLiteral("AB12"));
    // Each copy replaces the clipboard's text, so it is checked after each click.
    QTest::mouseClick(alert.Btn_CopyHtmlURL, Qt::LeftButton);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("http://share/3"));
    QTest::mouseClick(alert.Btn_CopyKey, Qt::LeftButton);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("AB12"));
    // The options dialog sends the new password; it becomes the share password.
    testsupport::OnModal([](QDialog* ADialog) {
        auto* options = qobject_cast<TForm_ShareOptions*>(ADialog);
        ASSERT_TRUE(options);
        // The dialog opens with the password the project was published with, the "old" passed to
        // Apply.
        EXPECT_EQ(options->GetSharePassword(), QStringLiteral("old"));
        options->OptionFrame()->Edt_Pwd->clear();
        QTest::keyClicks(options->OptionFrame()->Edt_Pwd, QStringLiteral("new1"));
        QTest::mouseClick(options->ButtonOK(), Qt::LeftButton);
    });
    // The handler above had to be registered first: this click runs the options dialog modally and
    // returns only once that is closed.
    QTest::mouseClick(alert.Btn_OptionSetting, Qt::LeftButton);
    EXPECT_EQ(submitted, QList<QString>{QStringLiteral("new1")});
    EXPECT_EQ(alert.SharePassword(), QStringLiteral("new1"));

    // A new link from the service replaces link, code and view code.
    TFrm_ReleaseAlert::Hooks().ResetShareLink = [](QObject*, const QString& AID, auto ADone) {
        EXPECT_EQ(AID, QStringLiteral("3"));
        // The arguments are a result code, a message, the new link and the new view code. With 0
        // the link and view code are taken over.
        ADone(0, QString(), QStringLiteral("http://share/3b"), QStringLiteral("CD34"));
    };
    QTest::mouseClick(alert.Btn_ResetUrl, Qt::LeftButton);
    EXPECT_EQ(alert.FQRCode->Text(), QStringLiteral("http://share/3b"));
    EXPECT_EQ(alert.Edt_Key->text(), QStringLiteral("CD34"));
    // A refused reset keeps the old link.
    TFrm_ReleaseAlert::Hooks().ResetShareLink = [](QObject*, const QString&, auto ADone) {
        // A non-zero code comes with an empty link and view code. These must not overwrite what
        // the note shows, so 3b from the previous reset stays.
        ADone(7, QStringLiteral("Not allowed."), QString(), QString());
    };
    QTest::mouseClick(alert.Btn_ResetUrl, Qt::LeftButton);
    EXPECT_EQ(alert.ShareURL(), QStringLiteral("http://share/3b"));
    // The hooks are shared by all notes, so they are emptied here to keep the fake replies out of
    // later tests.
    TFrm_ReleaseAlert::Hooks() = {};
    QTest::mouseClick(alert.Btn_Close, Qt::LeftButton);
    EXPECT_FALSE(alert.isVisible());
}

} // namespace
