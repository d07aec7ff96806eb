// The small dialogs of the main window: the about box from the logo menu's "Wirefold
// Classic" menu, the hint shown when a page cannot be loaded, and the feedback form.
#include "CanvasWindowFixture.h"

#include "PCommon/PageTree/UWireProjectTree.h"
#include "Tavren/Service/UHttpUtilsEx.h"
#include "Tavren/Service/UURLHelper.h"
#include "app/FormSmallDialogs.h"

#include <QAction>
#include <QDesktopServices>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QTimer>
#include <QUrl>

using testsupport::OnModal;

namespace {

// Opens dialogs of a signed-in main window and checks them from inside while they are modal. A
// test first hands OnModal a handler, then starts the dialog through a menu entry, a tree click or
// an action. The handler copies what it sees into variables of the test and closes the dialog, and
// most checks run afterwards on those copies. The handler has to be set before the trigger, and it
// must leave no dialog open, or the triggering call would not come back.
class SmallDialogsTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        StartSignedInWindow();
    }
    // Borrowed pointer: FWindow keeps the ownership.
    TFrm_Main* W() const { return FWindow.get(); }
};

TEST_F(SmallDialogsTest, TheAboutBoxNamesTheProductVersionAndSiteAndItsLinkOpensTheSite)
{
    // Stands outside the loop, so it gathers the addresses of all three runs for the one check at
    // the end.
    TOpenedUrls opened;
    // The flags start as true, the opposite of what is expected, so a handler that never filled
    // them in cannot pass the checks.
    struct TShown {
        QString Title, Brand, Intro, Version, Homepage, Email;
        bool ChatGroup = true, Contributors = true, Join = true, Separator2 = true;
        QString VersionColour;
    } shown;
    // Each way of closing runs inside the modal handler. The first also follows the link and sends
    // Escape to the link's label, so the key has to reach the dialog from there.
    const std::pair<const char*, std::function<void(TFrm_About*)>> closings[] = {
        {"link, then Escape", [](TFrm_About* d) {
             QTest::mouseClick(d->LabHomepage(), Qt::LeftButton);
             QTest::keyClick(d->LabHomepage(), Qt::Key_Escape);
         }},
        {"Return", [](TFrm_About* d) { QTest::keyClick(d, Qt::Key_Return); }},
        {"OK", [](TFrm_About* d) { QTest::mouseClick(d->ButtonOK(), Qt::LeftButton); }},
    };
    for (const auto& [how, close] : closings) {
        SCOPED_TRACE(how);
        bool seen = false, closed = false;
        // C++17 does not let a lambda capture a structured binding, so the function is copied to
        // an ordinary variable first.
        const auto closeWith = close;
        OnModal([&](QDialog* ADialog) {
            auto* about = qobject_cast<TFrm_About*>(ADialog);
            // An unexpected dialog is rejected so that the menu call returns; seen then stays
            // false and the assertion below reports it.
            if (!about) {
                ADialog->reject();
                return;
            }
            seen = true;
            shown.Title = about->Title();
            shown.Brand = about->LabTitle_()->text();
            shown.Intro = about->LabIntro()->text();
            shown.Version = about->LabVer()->text();
            // HexArgb puts the alpha first: an opaque 8c8c8c grey reads as #ff8c8c8c.
            shown.VersionColour = about->LabVer()->palette().color(QPalette::WindowText).name(QColor::HexArgb);
            shown.Homepage = about->LabHomepage()->text();
            shown.Email = about->LabEmail()->text();
            // Visibility has to be read while the dialog is open, because the children of a hidden
            // dialog report false in any case.
            shown.ChatGroup = about->LabQQGroup()->isVisible();
            shown.Contributors = about->LabAttributeTitle()->isVisible() || about->LayName()->isVisible();
            shown.Join = about->LabJoinAtributors()->isVisible();
            shown.Separator2 = about->Separator2()->isVisible();
            closeWith(about);
            // Taken before the fallback below, so a close forced by SetModalResult does not count
            // as one made by the key or button.
            closed = about->isHidden();
            if (!closed)
                about->SetModalResult(mrCancel);
        });
        ASSERT_TRUE(ActivateAnew(W()));
        ASSERT_TRUE(ChooseFromLogoSubMenu(W(), QStringLiteral("Mn_WirefoldClassic"), QStringLiteral("Act_About")));
        ASSERT_TRUE(seen);
        EXPECT_TRUE(closed);
        EXPECT_EQ(shown.Title, QStringLiteral("About"));
        EXPECT_EQ(shown.Brand, QStringLiteral("Wirefold Classic"));
        EXPECT_EQ(shown.Intro, QStringLiteral("Prototype Faster. Smarter. Easier."));
        EXPECT_EQ(shown.Version, ClientVersion());
        // Pins the version itself, where the line above only compares the label with
        // ClientVersion(). A new version number has to be entered here too.
        EXPECT_EQ(shown.Version, QStringLiteral("3.6.2.1"));
        EXPECT_EQ(shown.VersionColour, QStringLiteral("#ff8c8c8c"));
        EXPECT_EQ(shown.Homepage, WireAddress(TWireAddress::Website));
        EXPECT_EQ(shown.Email, WireAddress(TWireAddress::SupportEmail));
        // Without this the comparison above would also hold for two empty texts.
        EXPECT_FALSE(shown.Email.isEmpty());
        // In English: no chat group, no contributors, no join link.
        EXPECT_FALSE(shown.ChatGroup);
        EXPECT_FALSE(shown.Contributors);
        EXPECT_FALSE(shown.Join);
        EXPECT_FALSE(shown.Separator2);
    }
    // Only the first run clicked the site's link.
    EXPECT_EQ(opened.Urls, QStringList { WireAddress(TWireAddress::Website) });
    // The official WeChat account is offered in Chinese only.
    ASSERT_TRUE(ActivateAnew(W()));
    // False is the wanted answer here: the entry cannot be chosen from the submenu.
    EXPECT_FALSE(ChooseFromLogoSubMenu(W(), QStringLiteral("Mn_WirefoldClassic"), QStringLiteral("Act_WireWechat")));
}

TEST_F(SmallDialogsTest, ShortcutListAndSettingsStandInTheLogoMenu)
{
    for (const char* name : {"Act_shortCuts", "Act_Display_Setting"}) {
        SCOPED_TRACE(name);
        bool seen = false;
        // Takes whatever dialog the command opens, without a cast. Escape is tried first, and
        // reject() keeps the loop going if the dialog is still visible.
        OnModal([&](QDialog* ADialog) {
            seen = true;
            QTest::keyClick(ADialog, Qt::Key_Escape);
            if (ADialog->isVisible())
                ADialog->reject();
        });
        ASSERT_TRUE(ActivateAnew(W()));
        ASSERT_TRUE(ChooseFromLogoMenu(W(), QString::fromLatin1(name)));
        EXPECT_TRUE(seen);
    }
}

TEST_F(SmallDialogsTest, APageThatCannotBeLoadedShowsTheHintWithTheSupportAddresses)
{
    // A saved project whose second page names a kind of component no build knows.
    const QString path = FFiles.file(QStringLiteral("Broken.wf"));
    {
        // The manager lives in this block only, so it is gone before the window opens the file.
        TProjectManager manager;
        IProjectEvents listener;
        manager.Events()->RegisterEvents(&listener);
        TWireProjectParams params;
        params.Create(TWirePlatform::WtWeb, QSizeF());
        params.FDefaultPageSize = QSize(800, 600);
        ASSERT_TRUE(manager.CreateNew(nullptr, nullptr, params));
        TWirePage* page = manager.GetDocument()->AddPage(manager.GetDocument()->MainModule(), QStringLiteral("Broken"));
        pugi::xml_document add;
        add.load_string(R"(<control controlID="z" controlTypeID="NoSuchKindOfComponent" x="0" y="0" w="20" h="20"/>)");
        // append_copy makes a deep copy, so the page does not depend on the local document.
        page->PageDocument()->GetControlsData().append_copy(add.document_element());
        // The control went straight into the page's XML, so the page is marked as changed by hand
        // before the save.
        page->SetIsModified(true);
        // A new project has no file yet, so the answer to the file question must be ready before
        // Save() asks it.
        AnswerSaveAs(path);
        ASSERT_TRUE(manager.Save());
    }
    W()->OpenProjectFromFile(path, true);
    auto* tree = dynamic_cast<TWireProjectTree*>(W()->Parts().ProjectManager->Display());
    ASSERT_NE(tree, nullptr);
    TWireAbstractNode* broken = nullptr;
    // Searches the pages of the window's own manager. The page object made above belonged to the
    // other manager and cannot be used for the tree.
    for (TWirePage* page : W()->Parts().ProjectManager->GetDocument()->GetAllPages())
        if (page->Title() == QLatin1String("Broken"))
            broken = page;
    ASSERT_NE(broken, nullptr);

    TOpenedUrls opened;
    struct {
        bool Seen = false;
        QString Title, Message, Contact, Support;
        // Starts as the pointing hand, so the arrow expected below can only come from the label.
        Qt::CursorShape ContactCursor = Qt::PointingHandCursor;
    } hint;
    OnModal([&](QDialog* ADialog) {
        auto* dialog = qobject_cast<TFrmPageErrorHint*>(ADialog);
        if (!dialog) {
            ADialog->reject();
            return;
        }
        hint.Seen = true;
        hint.Title = dialog->Title();
        hint.Message = dialog->Label1_()->text();
        hint.Contact = dialog->Label2_()->text();
        hint.ContactCursor = dialog->Label2_()->cursor().shape();
        hint.Support = dialog->Label3_()->text();
        // The e-mail line is no link; the support address is.
        QTest::mouseClick(dialog->Label2_(), Qt::LeftButton);
        QTest::mouseClick(dialog->Label3_(), Qt::LeftButton);
        QTest::keyClick(dialog, Qt::Key_Return);
        if (dialog->isVisible())
            dialog->SetModalResult(mrCancel);
    });
    TWireTreeViewItem* item = tree->FindTreeViewItem(broken);
    ASSERT_NE(item, nullptr);
    const QRect text = tree->ItemLayout(item).Text;
    // Item rectangles are in viewport coordinates, so the click goes to the viewport: 4 pixels
    // inside the left end of the title, at half its height.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(text.left() + 4, text.center().y()));
    // The hint may appear after the click has returned, hence the wait of up to five seconds.
    ASSERT_TRUE(testsupport::waitUntil([&] { return hint.Seen; }, 5000)) << "no hint for the page that failed";
    EXPECT_EQ(hint.Title, QStringLiteral("Prompt"));
    EXPECT_EQ(hint.Message, QStringLiteral("Sorry. Page data error founded.\r\nTo ensure that your data are complete, "
                                           "please contact us timely to help you restore your data."));
    EXPECT_EQ(hint.Contact, WireAddress(TWireAddress::SupportEmail));
    EXPECT_EQ(hint.ContactCursor, Qt::ArrowCursor);
    EXPECT_EQ(hint.Support, WireAddress(TWireAddress::Support));
    EXPECT_EQ(opened.Urls, QStringList { WireAddress(TWireAddress::Support) });
    // The failed page must not become the current one.
    EXPECT_EQ(W()->Parts().PageWorker->CurrentPage(), nullptr);
}

TEST_F(SmallDialogsTest, FeedbackSubmitNeedsMoreThanTenAndFewerThanAThousandCharacters)
{
    struct {
        bool Seen = false;
        QString Welcome;
        // Pairs of text length and state of the submit button, in the order of typing.
        std::vector<std::pair<int, bool>> Enabled;
        bool HintBefore = false, HintAfter = true, ContactHintAfter = true;
        bool FileShown = false;
        QString File, Submitted;
        bool OpenAfterSubmit = false;
    } run;
    const QString attachment = FFiles.file(QStringLiteral("shot.png"));
    OnModal([&](QDialog* ADialog) {
        auto* form = qobject_cast<TFrm_UserFeedback*>(ADialog);
        if (!form) {
            ADialog->reject();
            return;
        }
        run.Seen = true;
        run.Welcome = form->LabWelcom()->text();
        run.HintBefore = form->LabDescriptionHint()->isVisible();
        QTest::keyClicks(form->MemDescription(), QStringLiteral("0123456789"));
        run.Enabled.emplace_back(10, form->BtnSubmit()->isEnabled());
        run.HintAfter = form->LabDescriptionHint()->isVisible();
        QTest::keyClicks(form->MemDescription(), QStringLiteral("a"));
        run.Enabled.emplace_back(11, form->BtnSubmit()->isEnabled());
        // The text keeps growing: 10 characters, 1 more makes 11, these 988 make 999, and the next
        // one makes 1000.
        QTest::keyClicks(form->MemDescription(), QString(999 - 11, QLatin1Char('b')));
        run.Enabled.emplace_back(999, form->BtnSubmit()->isEnabled());
        QTest::keyClicks(form->MemDescription(), QStringLiteral("c"));
        run.Enabled.emplace_back(1000, form->BtnSubmit()->isEnabled());
        // Back from 1000 to 999 characters, because the submit button has to be enabled for the
        // click further down.
        QTest::keyClick(form->MemDescription(), Qt::Key_Backspace);
        QTest::keyClicks(form->EdtContact(), QStringLiteral("me@example.org"));
        run.ContactHintAfter = form->LabContactHint()->isVisible();
        // Takes the place of the file question. It captures attachment by reference, which is
        // sound because that variable outlives the modal run.
        form->ChooseFile = [&] { return attachment; };
        QTest::mouseClick(form->BtnFileChoice(), Qt::LeftButton);
        run.FileShown = form->LabFilePath()->isVisible();
        run.File = form->LabFilePath()->text();
        QTest::mouseClick(form->BtnSubmit(), Qt::LeftButton);
        run.Submitted = form->SubmittedAttachment();
        // Submitting leaves the form open, so the close button has to end it.
        run.OpenAfterSubmit = form->isVisible();
        QTest::mouseClick(form->BtnClose(), Qt::LeftButton);
        if (form->isVisible())
            form->SetModalResult(mrCancel);
    });
    // The command has no menu entry: its action is all there is to start it.
    ASSERT_TRUE(ActivateAnew(W()));
    // Returns only once the form is closed, so run can be read on the next line without waiting.
    W()->Action(QStringLiteral("Act_UserFeedback"))->trigger();
    ASSERT_TRUE(run.Seen);
    EXPECT_EQ(run.Welcome, QStringLiteral("Hello %1, tell us what you think of Wirefold.")
                               .arg(UserManager()->CurrentUser()->FNickName));
    const std::vector<std::pair<int, bool>> expected = {{10, false}, {11, true}, {999, true}, {1000, false}};
    EXPECT_EQ(run.Enabled, expected);
    EXPECT_TRUE(run.HintBefore);
    EXPECT_FALSE(run.HintAfter);
    EXPECT_FALSE(run.ContactHintAfter);
    EXPECT_TRUE(run.FileShown);
    EXPECT_EQ(run.File, QDir::toNativeSeparators(attachment));
    // The submitted path is the text the label shows, with native separators.
    EXPECT_EQ(run.Submitted, run.File);
    EXPECT_TRUE(run.OpenAfterSubmit);
}

} // namespace
