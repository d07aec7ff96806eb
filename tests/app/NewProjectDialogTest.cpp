// The new-project dialog on the shown window (Ctrl+Shift+N): the user picks a platform
// tile, a device or a size, landscape, the "Others" sizes or the template page, and the
// project made has the platform, size, orientation and device type chosen.
#include "WindowTestSupport.h"

#include "PCommon/Consts/UWirefoldOptions.h"
#include "app/FormNewProject.h"
#include "PCommon/Pages/UWireDocument.h"
#include "app/UWindowPreview.h"
#include "editor/canvas/UWirePageWorkScrollArea.h"
#include "editor/canvas/UWirePageWorker.h"
#include "editor/canvas/UWireShellFrame.h"
#include "editor/preview/FramePreviewControllerPanel.h"
#include "editor/preview/UWirePreviewController.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <array>

using testsupport::OnModal;

namespace {

// A snapshot of what the dialog showed, copied out while it is open because the expectations run
// after it has closed. Run fills Shown, Title and Tile, Read fills the controls and sizes, and the
// template test fills the Template members itself. Two defaults tell "not read" from a real
// answer: NameRow starts true where the tests expect false, and a TemplateCount of -1 cannot be
// the count of a list.
struct TSeen {
    bool Shown = false;
    QString Title;
    TWirePlatform Tile = TWirePlatform::WtMobile;
    QSize Boxes;
    bool DeviceList = false, CustomSize = false, Orientation = false, PageSize = false, NameRow = true;
    QString Device;
    int TemplateCount = -1;
    QString TemplateFirst;
    bool TemplateNoneText = false;
    QString TemplateNone;
    QString TemplateTitle;
};

class NewProjectDialogTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        StartSignedInWindow();
    }
    // The project a test left open is closed before the base class tears down. The check on
    // FWindow covers a set-up that stopped before there was a window.
    void TearDown() override
    {
        if (FWindow)
            FWindow->Projects()->CloseProject(false);
        MainWindowTest::TearDown();
    }
    TFrm_Main* W() const { return FWindow.get(); }

    // Presses Ctrl+Shift+N on the window; AUser works the dialog and closes it.
    TSeen Run(const std::function<void(TFrm_NewProject2*)>& AUser)
    {
        TSeen seen;
        // The handler is installed before the key press because the code after the key press
        // already reads what it recorded. It captures seen by reference, so both have to stay
        // within this call.
        OnModal([&](QDialog* ADialog) {
            auto* d = qobject_cast<TFrm_NewProject2*>(ADialog);
            // A different dialog is dismissed so that the modal loop can end. Shown then stays
            // false, and the expectation below reports the missing dialog instead of the test
            // hanging.
            if (!d) {
                ADialog->reject();
                return;
            }
            seen.Shown = true;
            seen.Title = d->Title();
            // Read before AUser touches anything, so the returned Tile is the one the dialog
            // opened on, unless the test overwrites it through Read.
            seen.Tile = d->SelectedPlatform();
            AUser(d);
            // AUser has to close the dialog itself. If it did not, the failure is recorded and the
            // dialog is cancelled here, otherwise the key press below would not return.
            if (d->isVisible()) {
                ADD_FAILURE() << "the dialog stayed open";
                d->SetModalResult(mrCancel);
            }
        });
        EXPECT_TRUE(ActivateAnew(W()));
        QTest::keyClick(W(), Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_TRUE(seen.Shown) << "Ctrl+Shift+N showed no new-project dialog";
        return seen;
    }
    // The tile is looked up by the platform's enumerator value, so the order of the tiles in the
    // group has to match TWirePlatform.
    static void Tile(TFrm_NewProject2* D, TWirePlatform APlatform)
    {
        QTest::mouseClick(D->PlatformGroup()->Item(int(APlatform)), Qt::LeftButton);
    }
    // Steps the device list with the keys to the entry.
    static void Device(TFrm_NewProject2* D, int AIndex)
    {
        QComboBox* list = D->CmbMobilePageSize();
        list->setFocus();
        // Home makes the result independent of the entry the list opened on: Device(d, 2) goes to
        // entry 0 and then two down, to the third entry. An index past the end would stop silently
        // at the last entry. The keyboard stays in the list, which is where a following Return
        // goes.
        QTest::keyClick(list, Qt::Key_Home);
        for (int i = 0; i < AIndex; ++i)
            QTest::keyClick(list, Qt::Key_Down);
    }
    static void Type(QSpinBox* ABox, int AValue)
    {
        ABox->setFocus();
        // Selecting the old number first lets the typed digits replace it instead of being added
        // to it. No Return is sent, because that would close the dialog; the box merely keeps the
        // keyboard.
        QTest::keyClick(ABox, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(ABox, QString::number(AValue));
    }
    // Call this while the dialog is open: isVisible is false for a widget whose parent is hidden,
    // so after closing every flag would read false. The values of the size boxes can be read even
    // when the boxes are hidden, as the phone tile's 375 x 667 is.
    static void Read(TFrm_NewProject2* D, TSeen& ASeen)
    {
        ASeen.Tile = D->SelectedPlatform();
        ASeen.Boxes = QSize(D->EdtWidth()->value(), D->EdtHeight()->value());
        ASeen.DeviceList = D->CmbMobilePageSize()->isVisible();
        ASeen.CustomSize = D->LayCustomSize()->isVisible();
        ASeen.Orientation = D->LayScreenO()->isVisible();
        ASeen.PageSize = D->LayPageSize()->isVisible();
        ASeen.NameRow = D->LayTitle()->isVisible();
        ASeen.Device = D->CmbMobilePageSize()->currentText();
    }
    // This goes through the page worker, which is null without an open project, so the tests
    // assert on PageWorker before they call it.
    const TWireProjectParams& Made() const { return W()->Parts().PageWorker->ProjectParams(); }
};

// The cases share one window and the stored options, and run in table order. Each User function
// works the dialog up to the point of confirming; the loop below presses Return and compares the
// project made with the rest of the row.
TEST_F(NewProjectDialogTest, EachPlatformIsCreatedAtItsSizeOrientationAndDevice)
{
    const struct {
        const char* Name;
        std::function<void(TFrm_NewProject2*)> User;
        TWirePlatform Platform;
        QSize Size;
        TWireScreenOrientation Orientation;
        TWireMobileType Type;
    } cases[] = {
        {"phone iPhone X landscape",
         [](TFrm_NewProject2* d) {
             // The third phone entry turned to landscape: the longer side becomes the width,
             // giving 812 x 375.
             Tile(d, TWirePlatform::WtMobile);
             Device(d, 2);
             QTest::mouseClick(d->ChkLandscape(), Qt::LeftButton);
         },
         TWirePlatform::WtMobile, QSize(812, 375), TWireScreenOrientation::WoLandscape, TWireMobileType::wmtIOS},
        {"phone custom 800 x 400 portrait",
         [](TFrm_NewProject2* d) {
             // Entry 6 is "Custom" and has to be chosen before typing, since a listed device hides
             // the boxes. For a phone the orientation decides which side is the width: 800 x 400
             // typed without landscape becomes 400 x 800.
             Tile(d, TWirePlatform::WtMobile);
             Device(d, 6);
             Type(d->EdtWidth(), 800);
             Type(d->EdtHeight(), 400);
         },
         TWirePlatform::WtMobile, QSize(400, 800), TWireScreenOrientation::WoPortrait, TWireMobileType::wmtAndroid},
        {"pad, first device", [](TFrm_NewProject2* d) { Tile(d, TWirePlatform::WtPad); }, TWirePlatform::WtPad,
         QSize(768, 1024), TWireScreenOrientation::WoPortrait, TWireMobileType::wmtPad},
        {"tablet landscape",
         [](TFrm_NewProject2* d) {
             // The pad list holds both device types: entry 0 in the case above gives wmtPad, entry
             // 2 gives wmtTablet. Landscape again puts the longer side first, 1280 x 800.
             Tile(d, TWirePlatform::WtPad);
             Device(d, 2);
             QTest::mouseClick(d->ChkLandscape(), Qt::LeftButton);
         },
         TWirePlatform::WtPad, QSize(1280, 800), TWireScreenOrientation::WoLandscape, TWireMobileType::wmtTablet},
        {"web, width below the least",
         [](TFrm_NewProject2* d) {
             // A typed width of 300 is raised to 500, while the height keeps the 6000 the web tile
             // proposed.
             Tile(d, TWirePlatform::WtWeb);
             Type(d->EdtWidth(), 300);
         },
         TWirePlatform::WtWeb, QSize(500, 6000), TWireScreenOrientation::WoPortrait, TWireMobileType::wmtNone},
        {"desktop whatever the boxes", [](TFrm_NewProject2* d) { Tile(d, TWirePlatform::WtDesktop); },
         TWirePlatform::WtDesktop, QSize(800, 600), TWireScreenOrientation::WoPortrait, TWireMobileType::wmtNone},
        {"blank", [](TFrm_NewProject2* d) { Tile(d, TWirePlatform::WtBlank); }, TWirePlatform::WtBlank,
         QSize(6000, 6000), TWireScreenOrientation::WoPortrait, TWireMobileType::wmtNone},
        {"custom as typed",
         [](TFrm_NewProject2* d) {
             // Unlike a phone's custom size, this one is not turned: 1500 x 250 stays wider than
             // high although the orientation reported is portrait.
             Tile(d, TWirePlatform::WtCustom);
             Type(d->EdtWidth(), 1500);
             Type(d->EdtHeight(), 250);
         },
         TWirePlatform::WtCustom, QSize(1500, 250), TWireScreenOrientation::WoPortrait, TWireMobileType::wmtNone},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const auto user = c.User;
        const TSeen seen = Run([&](TFrm_NewProject2* d) {
            user(d);
            // Return from the box or list the user left the keyboard in closes with OK.
            QWidget* focus = QApplication::focusWidget();
            // Some cases leave the keyboard in a size box or the device list, others just click a
            // tile. When nothing in this dialog has the focus, the dialog itself gets the Return.
            // The cast gives both branches the same pointer type.
            QTest::keyClick(focus && focus->window() == d ? focus : static_cast<QWidget*>(d), Qt::Key_Return);
        });
        EXPECT_EQ(seen.Title, QStringLiteral("New project"));
        ASSERT_NE(W()->Parts().PageWorker, nullptr);
        EXPECT_EQ(Made().WirePlatform, c.Platform);
        EXPECT_EQ(Made().FDefaultPageSize, c.Size);
        EXPECT_EQ(Made().ScreenOrientation, c.Orientation);
        EXPECT_EQ(Made().FMobileType, c.Type);
        // The ratio belongs to the platform and does not follow the size chosen: 812 x 375 is
        // about 2.17 and 800 x 400 is 2, yet both phones expect 1.7777778, the float nearest to 16
        // / 9. Both sides are floats, so an exact comparison works.
        EXPECT_EQ(Made().PageRatio, c.Platform == TWirePlatform::WtMobile ? 1.7777778f : 0.0f);
        // A personal project takes the name box's text.
        EXPECT_EQ(Made().FProjectTitle, QStringLiteral("Project"));
        // The next dialog starts on this platform.
        EXPECT_EQ(GetAppOption()->GetProject()->LastChoosedPlatform, c.Platform);
        // The next case needs a window without a project. The test stops if closing fails, because
        // later cases would then read the parameters of this project.
        ASSERT_TRUE(W()->Projects()->CloseProject(false));
    }
}

// A new phone or tablet project previews (and so publishes and exports) in the frame of the
// device it was made for, whichever device the last preview of another project chose.
TEST_F(NewProjectDialogTest, ANewDeviceProjectPreviewsInTheFrameOfItsDevice)
{
    const struct {
        const char* Name;
        TWirePlatform Platform;
        int Device;
        TShellOS Shell;
    } cases[] = {
        {"Android phone", TWirePlatform::WtMobile, 5, TShellOS::SoAndroid},
        {"phone of a custom size", TWirePlatform::WtMobile, 6, TShellOS::SoAndroid},
        {"iPhone", TWirePlatform::WtMobile, 0, TShellOS::SoIOS},
        {"iPad", TWirePlatform::WtPad, 0, TShellOS::SoIOS},
        {"tablet", TWirePlatform::WtPad, 2, TShellOS::SoAndroid},
    };
    // These are the application's stored preview options, shared by the cases. The controller
    // panel is switched on because its system box is read below.
    TPreviewData* preview = GetAppOption()->GetPreview();
    preview->IsShowControllerPanel = true;
    preview->IsPreviewSwitchPanel = false;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // The remembered system is set to the opposite of the expected one. An iPad case expecting
        // SoIOS starts from SoAndroid, so a project that merely took over the last choice would
        // fail.
        preview->PreviewShellOS = c.Shell == TShellOS::SoIOS ? TShellOS::SoAndroid : TShellOS::SoIOS;
        Run([&](TFrm_NewProject2* d) {
            Tile(d, c.Platform);
            Device(d, c.Device);
            QTest::keyClick(d->CmbMobilePageSize(), Qt::Key_Return);
        });
        ASSERT_NE(W()->Parts().PageWorker, nullptr);
        // Checked before the preview starts, so the value can only come from creating the project
        // and not from running it.
        EXPECT_EQ(W()->Parts().ProjectManager->GetDocument()->PreviewParam()->ShellOS(), c.Shell)
            << "what publishing and the export read";

        FocusPage();
        QTest::keyClick(W()->Parts().PageWorkArea->viewport(), Qt::Key_F5);
        TWirePreviewController* run = W()->Parts().Preview->Controller();
        // The controller has to exist, and its prompt has to be gone, before the panel is read.
        // The null check comes first because the wait dereferences the pointer.
        ASSERT_TRUE(run && QTest::qWaitFor([&] { return !run->Prompt(); }, 5000));
        // The entries of the box are expected in the order of the TShellOS enumerators, so the
        // index is compared with the enumerator's value.
        EXPECT_EQ(run->ControllerPanel()->OSBox()->currentIndex(), int(c.Shell));
        EXPECT_EQ(W()->Parts().PageWorker->ShellFrame()->OS(), c.Shell);
        // Escape ends the preview and the controller goes with it, so run must not be used from
        // here on. The wait allows for that happening later than the key press.
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : W(), Qt::Key_Escape);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !W()->Parts().Preview->Controller(); }, 5000));
        ASSERT_TRUE(W()->Projects()->CloseProject(false));
    }
}

TEST_F(NewProjectDialogTest, EachTileShowsItsControlsAndTheSizeStoredForIt)
{
    // Nothing stored: the web tile proposes 1100 x 6000.
    GetAppOption()->GetProject()->LastChoosedPlatform = TWirePlatform::WtWeb;
    TSeen web, phone, desktop, custom, customAgain;
    // One dialog visits four tiles in turn. The order matters: leaving the web tile is what stores
    // its size, and the custom tile comes last so that Escape drops the 700 x 500 typed there.
    Run([&](TFrm_NewProject2* d) {
        Read(d, web);
        Tile(d, TWirePlatform::WtMobile);
        Read(d, phone);
        Tile(d, TWirePlatform::WtDesktop);
        Read(d, desktop);
        Tile(d, TWirePlatform::WtCustom);
        Read(d, custom);
        Type(d->EdtWidth(), 700);
        Type(d->EdtHeight(), 500);
        QTest::keyClick(d, Qt::Key_Escape);
    });
    EXPECT_EQ(web.Tile, TWirePlatform::WtWeb);
    EXPECT_EQ(web.Boxes, QSize(1100, 6000));
    EXPECT_TRUE(web.PageSize);
    EXPECT_TRUE(web.CustomSize);
    EXPECT_FALSE(web.DeviceList);
    EXPECT_FALSE(web.Orientation);
    EXPECT_FALSE(web.NameRow);
    EXPECT_TRUE(phone.DeviceList);
    EXPECT_TRUE(phone.Orientation);
    EXPECT_FALSE(phone.CustomSize) << "a listed device hides the boxes";
    EXPECT_EQ(phone.Device, QStringLiteral("iPhone 6, 6S, 7, 8 | 375 x 667"));
    EXPECT_EQ(phone.Boxes, QSize(375, 667));
    EXPECT_FALSE(desktop.PageSize);
    // Nothing is stored for the custom tile yet, so 640 x 480 is the dialog's own proposal. That
    // is why the stored size is still 0 x 0 further down.
    EXPECT_EQ(custom.Boxes, QSize(640, 480));
    EXPECT_EQ(W()->Parts().ProjectManager, nullptr) << "Escape creates nothing";
    // Leaving the web tile stored what its boxes held; the custom size was left by Escape.
    EXPECT_EQ(GetAppOption()->GetProject()->WebDefaultSize, QSize(1100, 6000));
    EXPECT_EQ(GetAppOption()->GetProject()->CustomDefaultSize, QSize(0, 0));

    // Closing with OK stores the size of the tile chosen, and the next dialog shows it.
    GetAppOption()->GetProject()->LastChoosedPlatform = TWirePlatform::WtCustom;
    // The dialog opens on the custom tile because of the platform set above, so no tile is clicked
    // and no other tile's size gets stored on the way.
    Run([&](TFrm_NewProject2* d) {
        Type(d->EdtWidth(), 700);
        Type(d->EdtHeight(), 500);
        QTest::mouseClick(d->BtnOK(), Qt::LeftButton);
    });
    EXPECT_EQ(GetAppOption()->GetProject()->CustomDefaultSize, QSize(700, 500));
    ASSERT_TRUE(W()->Projects()->CloseProject(false));
    Run([&](TFrm_NewProject2* d) {
        Read(d, customAgain);
        QTest::keyClick(d, Qt::Key_Escape);
    });
    EXPECT_EQ(customAgain.Tile, TWirePlatform::WtCustom);
    EXPECT_EQ(customAgain.Boxes, QSize(700, 500));
}

TEST_F(NewProjectDialogTest, OthersPutsItsSizeInTheBoxesAndTheDeviceStays)
{
    GetAppOption()->GetProject()->LastChoosedPlatform = TWirePlatform::WtMobile;
    QStringList items;
    QSize boxes;
    QString device;
    TWireMobileType type = TWireMobileType::wmtNone;
    Run([&](TFrm_NewProject2* d) {
        Device(d, 6); // "Custom": the boxes and the link show
        // The menu pops up under the link; the user clicks "800 x 1280".
        QTimer::singleShot(0, d, [&, d] {
            QMenu* menu = d->PopMoreAppSize();
            // The position of an entry is dependable once the menu has been laid out and shown, so
            // the click below has to wait for that.
            testsupport::waitUntil([menu] { return menu->isVisible(); }, 3000);
            for (QAction* a : menu->actions())
                items << a->text();
            for (QAction* a : menu->actions())
                if (a->text() == QLatin1String("800 x 1280")) {
                    const QPoint at = menu->actionGeometry(a).center();
                    QTest::mouseMove(menu, at);
                    QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, at);
                }
        });
        QTest::mouseClick(d->LabMoreAppSize(), Qt::LeftButton);
        // The choice is complete when the menu has closed and the width box holds 800. Waiting for
        // both keeps the reads below from catching the old size.
        testsupport::waitUntil([d] { return !d->PopMoreAppSize()->isVisible() && d->EdtWidth()->value() == 800; }, 3000);
        boxes = QSize(d->EdtWidth()->value(), d->EdtHeight()->value());
        device = d->CmbMobilePageSize()->currentText();
        type = d->MobileType();
        QTest::keyClick(d->EdtWidth(), Qt::Key_Return);
    });
    // An assertion, because first() and last() on an empty list would crash. The count takes in
    // whatever actions the menu has, so a separator would change it too.
    ASSERT_EQ(items.size(), 13);
    EXPECT_EQ(items.first(), QStringLiteral("1024 x 1280"));
    EXPECT_EQ(items.last(), QStringLiteral("320 x 480"));
    EXPECT_EQ(boxes, QSize(800, 1280));
    EXPECT_EQ(device, QStringLiteral("Custom"));
    EXPECT_EQ(type, TWireMobileType::wmtAndroid);
    ASSERT_NE(W()->Parts().PageWorker, nullptr);
    EXPECT_EQ(Made().FDefaultPageSize, QSize(800, 1280));
}

TEST_F(NewProjectDialogTest, TheTemplatePageOffersTheBlankProjectAndSaysNoTemplatesAreServed)
{
    // No template is made for the desktop: the blank project is all there is.
    GetAppOption()->GetProject()->LastChoosedPlatform = TWirePlatform::WtDesktop;
    TSeen seen;
    QString back, titleBack;
    const TSeen shown = Run([&](TFrm_NewProject2* d) {
        // BtnCancel changes its job with the page: on the first page it reads "Select template"
        // and leads to the templates, and there it leads back. The three clicks in this test
        // therefore go forward, back and forward again, ending on the template page for the double
        // click.
        QTest::mouseClick(d->BtnCancel(), Qt::LeftButton);
        seen.TemplateTitle = d->Title();
        seen.TemplateCount = d->LstTemplate()->count();
        seen.TemplateFirst = d->LstTemplate()->count() ? d->LstTemplate()->item(0)->text() : QString();
        seen.TemplateNoneText = d->LabTemplateNone()->isVisible();
        seen.TemplateNone = d->LabTemplateNone()->text();
        // Back to the first page and to the templates again.
        QTest::mouseClick(d->BtnCancel(), Qt::LeftButton);
        back = d->BtnCancel()->text();
        titleBack = d->Title();
        QTest::mouseClick(d->BtnCancel(), Qt::LeftButton);
        // A double click on the blank entry creates the empty project.
        QListWidget* list = d->LstTemplate();
        // The item's rectangle is in viewport coordinates, so the mouse events go to the viewport
        // and not to the list itself.
        const QPoint at = list->visualItemRect(list->item(0)).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    });
    EXPECT_EQ(seen.TemplateTitle, QStringLiteral("New project - Template"));
    EXPECT_EQ(seen.TemplateCount, 1);
    EXPECT_EQ(seen.TemplateFirst, QStringLiteral("Blank"));
    EXPECT_TRUE(seen.TemplateNoneText);
    EXPECT_EQ(seen.TemplateNone,
              QStringLiteral("No templates are available from the service: start from the blank project."));
    EXPECT_EQ(back, QStringLiteral("Select template"));
    EXPECT_EQ(titleBack, QStringLiteral("New project"));
    ASSERT_NE(W()->Parts().PageWorker, nullptr);
    EXPECT_EQ(Made().WirePlatform, TWirePlatform::WtDesktop);
    EXPECT_EQ(Made().FDefaultPageSize, QSize(800, 600));
}

TEST_F(NewProjectDialogTest, ATeamProjectNeedsAValidName)
{
    // Team projects come with the team service; the dialog's part is checked here.
    TFrm_NewProject2 dialog(W());
    dialog.SetProjectPlatform(TWirePlatform::WtWeb);
    dialog.SetNewProjectType(TWireProjectType::ptTeamProject);
    struct {
        QString Title;
        bool NameRow = false;
        std::vector<bool> Closed;
        QString Name;
    } seen;
    OnModal([&](QDialog*) {
        seen.Title = dialog.Title();
        seen.NameRow = dialog.LayTitle()->isVisible();
        QLineEdit* name = dialog.EdtTitle();
        // An empty name and one with a slash have to leave the dialog open, and "Shop" has to
        // close it, which gives false, false, true. The order matters, as an accepted name ends
        // the dialog.
        for (const char* typed : {"", "a/b", "Shop"}) {
            name->setFocus();
            // The old text is deleted explicitly: for the empty name no keys follow that would
            // replace the selection.
            QTest::keyClick(name, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(name, Qt::Key_Delete);
            QTest::keyClicks(name, QString::fromLatin1(typed));
            QTest::keyClick(name, Qt::Key_Return);
            seen.Closed.push_back(!dialog.isVisible());
        }
        // If "Shop" was refused as well, cancelling ends exec, and the test fails on its result
        // instead of hanging.
        if (dialog.isVisible())
            dialog.SetModalResult(mrCancel);
    });
    EXPECT_EQ(dialog.exec(), int(mrOk));
    EXPECT_EQ(seen.Title, QStringLiteral("New collaboration project"));
    EXPECT_TRUE(seen.NameRow);
    EXPECT_EQ(seen.Closed, (std::vector<bool>{false, false, true}));
    EXPECT_EQ(dialog.ProjectParams().FProjectTitle, QStringLiteral("Shop"));
}

TEST(PlatformItemGroup, TilesGoOnTheirGridOrInOneRowAcrossTheContent)
{
    QWidget content;
    content.resize(400, 160);
    // The widget is shown because Qt holds back resize events for hidden widgets, and the last
    // check depends on the tiles reacting to a resize.
    content.show();
    TPlatformItemGroup group(&content);
    QPixmap picture(32, 32);
    picture.fill(Qt::gray);
    for (int column = 0; column < 4; ++column)
        group.AddItem(picture, QStringLiteral("Tile %1").arg(column), column, 0);
    // On the grid a column is 124 wide: a 104 wide tile with 10 on both sides. Column 3 starts at
    // 3 * 124 + 10 = 382 and runs past the 400 wide content, so the grid is not fitted to the
    // width.
    EXPECT_EQ(group.Item(0)->geometry(), QRect(10, 20, 104, 120));
    EXPECT_EQ(group.Item(3)->geometry(), QRect(3 * 124 + 10, 20, 104, 120));

    // One row: each tile the content's width / count further on, 85 wide, as high as the content.
    const struct {
        int Width;
        // The step is width / 4 rounded to a whole number, with halves going to the even
        // neighbour, and then multiplied by the tile's index. 410 / 4 = 102.5 gives 102, 402 / 4 =
        // 100.5 gives 100, and 406 / 4 = 101.5 gives 102. Rounding each position separately would
        // put the third tile at 205 for a width of 410, not at 204.
        std::array<int, 4> Lefts;
    } rows[] = {{400, {0, 100, 200, 300}}, {410, {0, 102, 204, 306}}, {402, {0, 100, 200, 300}}, {406, {0, 102, 204, 306}}};
    for (const auto& row : rows) {
        content.resize(row.Width, 160);
        group.RefreshContent(85);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(group.Item(i)->geometry(), QRect(row.Lefts[size_t(i)], 0, 85, 160)) << row.Width << " tile " << i;
    }
    // The row follows the content's size.
    content.resize(800, 120);
    // No second RefreshContent is called: the group keeps the row layout and the width of 85. The
    // step becomes 800 / 4 = 200, so the last tile starts at 600, and its height drops to 120.
    EXPECT_EQ(group.Item(3)->geometry(), QRect(600, 0, 85, 120));
}

} // namespace
