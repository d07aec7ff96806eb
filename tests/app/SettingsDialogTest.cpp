// The settings dialog from the logo menu: its changes take effect on the open page at once
// (grid, snapping, marquee selection, link marks, backups), restoring the defaults asks
// first, and what it wrote is read back by the next start.
#include "CanvasWindowFixture.h"

#include "Libs/KvComs/WireColorboxs.h"
#include "PCommon/Pages/UWireBackup.h"
#include "app/FormAppSetting.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolButton>

using testsupport::OnModal;

namespace {

// Drives the settings dialog with mouse and key events, as a user would, and checks that the open
// page, the window and the stored options follow. Each test goes through RunSettings, which opens
// the modal dialog and hands it to a callback. The callback mostly records readings in locals, and
// the expectations compare them once the dialog has closed. SettingsDialogTest works on a page
// made from these two buttons. SettingsRestartTest has no page and loads the options afresh
// instead. The options outlast a single test, so changed values have to be put back.
const QString kTwoButtons = QStringLiteral(
    R"(<control controlID="a" controlTypeID="Button" x="100" y="100" w="100" h="40" zOrder="0"><text>A</text></control>)"
    R"(<control controlID="b" controlTypeID="Button" x="300" y="100" w="100" h="40" zOrder="1"><text>B</text></control>)");

// A click on a check box's indicator, as a user does.
void Tick(QCheckBox* ABox)
{
    // A failed assertion leaves only this helper. The calling test goes on with the failure
    // recorded.
    ASSERT_NE(ABox, nullptr);
    // QCheckBox reacts to its indicator and label, not to the blank space after them, so a click
    // in the middle of a wide box could miss. The click toggles: on a box that is already checked,
    // Tick clears it.
    QTest::mouseClick(ABox, Qt::LeftButton, Qt::NoModifier, QPoint(8, ABox->height() / 2));
}

// Steps a list with the keys to the entry that reads the text.
void ChooseText(QComboBox* AList, const QString& AText)
{
    AList->setFocus();
    // Home goes to the first entry, so that stepping down alone can reach each of the others.
    QTest::keyClick(AList, Qt::Key_Home);
    // The index bound ends the walk when no entry has the text; the last entry then stays chosen
    // and the caller's expectations have to notice. An empty list ends it at once, as -1 < -1 is
    // false. Each step changes the current entry, so the dialog passes through the entries in
    // between.
    while (AList->currentText() != AText && AList->currentIndex() < AList->count() - 1)
        QTest::keyClick(AList, Qt::Key_Down);
}

// Finds the page by the setting type kept in the item's user data, so neither the order nor the
// wording of the list matters. The click goes to the viewport because visualItemRect answers in
// viewport coordinates.
void ShowPage(TFrmAppSetting* D, TSettingType APage)
{
    QListWidget* list = D->LstControl();
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->data(Qt::UserRole).toInt() == int(APage))
            QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                              list->visualItemRect(list->item(i)).center());
}

void TypeInterval(TFrmAppSetting* D, const QString& AText)
{
    QSpinBox* box = D->BackupInterval();
    box->setFocus();
    // Selects the old number so that the typed digits replace it instead of being added to it.
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(box, AText);
    // Return makes the spin box take the typed text while it keeps the focus.
    QTest::keyClick(box, Qt::Key_Return);
}

// Opens the settings from the logo menu; AUser works the dialog, which is closed after.
bool RunSettings(TFrm_Main* AWindow, const std::function<void(TFrmAppSetting*)>& AUser)
{
    // Stays false when no dialog or a different one appeared, which callers turn into a failure
    // with ASSERT_TRUE.
    bool seen = false;
    // The callback has to be in place before the menu entry is chosen, because a modal dialog
    // holds up the code that opened it until it is closed.
    OnModal([&](QDialog* ADialog) {
        auto* d = qobject_cast<TFrmAppSetting*>(ADialog);
        if (!d) {
            // A dialog of another kind is dismissed, as nothing else here would close it and the
            // test would hang.
            ADialog->reject();
            return;
        }
        seen = true;
        AUser(d);
        // AUser may have closed the dialog already, so Close is pressed only while it still shows.
        if (d->isVisible())
            QTest::mouseClick(d->BtnClose(), Qt::LeftButton);
        // If the Close button did not work, the failure is recorded and the dialog is ended by its
        // modal result, so that the run can go on.
        if (d->isVisible()) {
            ADD_FAILURE() << "Close left the settings open";
            d->SetModalResult(mrCancel);
        }
    });
    // EXPECT rather than ASSERT, since the fatal macros return without a value and this function
    // returns bool.
    EXPECT_TRUE(ActivateAnew(AWindow));
    EXPECT_TRUE(ChooseFromLogoMenu(AWindow, QStringLiteral("Act_Display_Setting")));
    return seen;
}

class SettingsDialogTest : public CanvasWindowTest {
protected:
    // Component "a" covers x 100 to 200 and y 100 to 140; "b" has the same size and starts at x
    // 300. The positions in the tests below rely on this.
    void SetUp() override { OpenPageWith(kTwoButtons); }
    void TearDown() override
    {
        // Put back here and not at the end of a test, because a failed ASSERT leaves the test body
        // early while TearDown still runs.
        GetAppOption()->GetWorker()->IsShowComLinkFlag = true;
        GetAppOption()->GetWorker()->IsShowComInteractiveTargetFlag = true;
        GetAppOption()->GetProject()->IsAutoBackup = true;
        CanvasWindowTest::TearDown();
    }
    bool Selected(const char* AID) const { return Worker()->ActiveGroup()->SelItems().contains(Com(QLatin1String(AID))); }
};

TEST_F(SettingsDialogTest, GridAndSnappingReachTheOpenPage)
{
    // The starting values are the opposite of what is expected, so a reading that was never taken
    // fails its check.
    struct {
        bool SnapEnabledBefore = true, SnapEnabledAfterShow = false;
        bool WorkerGrid = false, WorkerSnap = false;
        int WorkerSize = 0;
        bool SnapCheckedAfterHide = true, SnapEnabledAfterHide = true, WorkerSnapAfterHide = true;
        QStringList Pages;
        bool ShellGroup = true;
    } seen;
    ASSERT_TRUE(RunSettings(W(), [&](TFrmAppSetting* d) {
        // Hidden entries are skipped, so the list compared below is what the user sees.
        for (int i = 0; i < d->LstControl()->count(); ++i)
            if (!d->LstControl()->item(i)->isHidden())
                seen.Pages << d->LstControl()->item(i)->text();
        seen.ShellGroup = d->ShellGroup()->isVisible();
        seen.SnapEnabledBefore = d->Check("Chk_Page_SnapToGrid")->isEnabled();
        Tick(d->Check("Chk_Page_ShowGrid"));
        seen.SnapEnabledAfterShow = d->Check("Chk_Page_SnapToGrid")->isEnabled();
        Tick(d->Check("Chk_Page_SnapToGrid"));
        ChooseText(d->Combo("Cmb_Page_GridSize"), QStringLiteral("20"));
        // Read while the dialog is still open, which shows that the page changes with the click
        // and not on closing.
        seen.WorkerGrid = Worker()->Params().IsShowGrid();
        seen.WorkerSnap = Worker()->Params().IsSnapToGrid();
        seen.WorkerSize = Worker()->Params().SnapGridSize();
        // Hiding the grid takes snapping to it away.
        Tick(d->Check("Chk_Page_ShowGrid"));
        seen.SnapCheckedAfterHide = d->Check("Chk_Page_SnapToGrid")->isChecked();
        seen.SnapEnabledAfterHide = d->Check("Chk_Page_SnapToGrid")->isEnabled();
        seen.WorkerSnapAfterHide = Worker()->Params().IsSnapToGrid();
        Tick(d->Check("Chk_Page_ShowGrid"));
    }));
    EXPECT_EQ(seen.Pages, (QStringList{"  Edit", "  System", "  Cloud sync "})) << "no preview page on this system";
    EXPECT_FALSE(seen.ShellGroup) << "a web project has no device frame";
    EXPECT_FALSE(seen.SnapEnabledBefore);
    EXPECT_TRUE(seen.SnapEnabledAfterShow);
    EXPECT_TRUE(seen.WorkerGrid);
    EXPECT_TRUE(seen.WorkerSnap);
    EXPECT_EQ(seen.WorkerSize, 20);
    EXPECT_FALSE(seen.SnapCheckedAfterHide);
    EXPECT_FALSE(seen.SnapEnabledAfterHide);
    EXPECT_FALSE(seen.WorkerSnapAfterHide);
    // The last click showed the grid again. Snapping, cleared when the grid was hidden, does not
    // come back with it, so the options end with the grid on and snapping off.
    const TWorkerData* options = GetAppOption()->GetWorker();
    EXPECT_TRUE(options->IsShowGrid);
    EXPECT_FALSE(options->IsSnapToGrid);
    EXPECT_EQ(options->GridSize, 20);

    // Shift and an arrow move the selection by the grid size chosen.
    FocusPage();
    Click(Bounds("a").center());
    ASSERT_TRUE(Selected("a"));
    Key(Qt::Key_Right, Qt::ShiftModifier);
    // From 100 by one step of 20 gives 120, although snapping is off at this point.
    EXPECT_EQ(Com("a")->X(), 120);
}

TEST_F(SettingsDialogTest, MarqueeSelectsTouchedComponentsOnlyWhileTheBoxIsChecked)
{
    // The marquee's coordinates only make sense if "a" is drawn exactly here.
    ASSERT_EQ(Bounds("a"), QRectF(100, 100, 100, 40));
    // The marquee runs from (60, 80) to (140, 160). It covers "a" from x 100 to 140 over its full
    // height and leaves 140 to 200 outside, so "a" is touched but not enclosed. Clicking empty
    // page first drops an earlier selection, so the answer comes from this drag alone.
    const auto marquee = [this] {
        FocusPage();
        Click(QPointF(20, 20)); // nothing selected
        // From empty page over the left half of "a" only.
        DragThrough(QPointF(60, 80), {QPointF(100, 100), QPointF(140, 160)});
        return Selected("a");
    };
    EXPECT_FALSE(marquee()) << "by default only components inside the marquee are selected";
    bool optionAfterSpace = false;
    ASSERT_TRUE(RunSettings(W(), [&](TFrmAppSetting* d) {
        QCheckBox* box = d->Check("Chk_Page_SelectComIntersect");
        box->setFocus();
        // Space toggles the focused box, so the option is switched on by keyboard here and off by
        // mouse in the second visit.
        QTest::keyClick(box, Qt::Key_Space);
        optionAfterSpace = GetAppOption()->GetWorker()->IsSelectComIntersect;
    }));
    EXPECT_TRUE(optionAfterSpace);
    EXPECT_TRUE(marquee());
    ASSERT_TRUE(RunSettings(W(), [&](TFrmAppSetting* d) { Tick(d->Check("Chk_Page_SelectComIntersect")); }));
    EXPECT_FALSE(GetAppOption()->GetWorker()->IsSelectComIntersect);
    EXPECT_FALSE(marquee());
}

TEST_F(SettingsDialogTest, LinkMarksAndBackupsFollowTheSystemPage)
{
    // The project manager hands out its backup manager as a more general type; the interval and
    // the timer state are read from the concrete class.
    auto* backups = dynamic_cast<TBackupManager*>(W()->Parts().ProjectManager->BackupManager());
    ASSERT_NE(backups, nullptr);
    auto* linkButton = W()->findChild<QToolButton*>(QStringLiteral("Btn_ShowComLinksFlag"));
    ASSERT_NE(linkButton, nullptr);
    // Tick toggles, so the marks must be on beforehand for the click below to turn them off.
    ASSERT_TRUE(linkButton->isChecked());
    struct {
        int AfterThirty = 0, AfterZero = 0, AfterText = 0;
        bool TimerAfterOff = true, TimerAfterOn = false;
        bool SizeListEnabledAfterOff = true;
    } seen;
    ASSERT_TRUE(RunSettings(W(), [&](TFrmAppSetting* d) {
        // The controls used below are on the system page, which must be showing before they can be
        // clicked.
        ShowPage(d, TSettingType::StSystem);
        Tick(d->Check("Chk_ShowLinks"));
        TypeInterval(d, QStringLiteral("30"));
        seen.AfterThirty = backups->GetBackupInterval();
        // Out of range: the interval in force stays.
        TypeInterval(d, QStringLiteral("0"));
        // The option counts minutes, while the manager's interval is in milliseconds: 30 in one is
        // 30 * 60000 = 1800000 in the other.
        seen.AfterZero = GetAppOption()->GetProject()->AutoBackupInternal;
        Tick(d->Check("chk_System_AutoBackup"));
        seen.TimerAfterOff = backups->GetBackupEnable();
        Tick(d->Check("chk_System_AutoBackup"));
        seen.TimerAfterOn = backups->GetBackupEnable();
        Tick(d->Check("Chk_SystemBackupAlertClean"));
        seen.SizeListEnabledAfterOff = d->Combo("Cmb_SystemBackupDirectorySize")->isEnabled();
        // Switched on again because the size list is disabled without it, and a disabled list
        // takes no keys.
        Tick(d->Check("Chk_SystemBackupAlertClean"));
        ChooseText(d->Combo("Cmb_SystemBackupDirectorySize"), QStringLiteral("500"));
    }));
    EXPECT_FALSE(Worker()->IsShowComLinkFlag());
    EXPECT_FALSE(linkButton->isChecked()) << "the status bar's button follows";
    EXPECT_FALSE(GetAppOption()->GetWorker()->IsShowComLinkFlag);
    EXPECT_EQ(seen.AfterThirty, 30 * 60000);
    EXPECT_EQ(seen.AfterZero, 30);
    EXPECT_EQ(GetAppOption()->GetProject()->AutoBackupInternal, 30);
    EXPECT_FALSE(seen.TimerAfterOff);
    EXPECT_TRUE(seen.TimerAfterOn);
    EXPECT_FALSE(seen.SizeListEnabledAfterOff);
    EXPECT_EQ(GetAppOption()->GetProject()->CleanBackupDirSize, 500);
    // Puts back the interval and the folder size that this test changed, as TearDown does not
    // cover them.
    GetAppOption()->GetProject()->AutoBackupInternal = 10;
    GetAppOption()->GetProject()->CleanBackupDirSize = 200;
}

TEST_F(SettingsDialogTest, RestoringTheDefaultsAsksAndResetsTheOpenPageToo)
{
    struct {
        QString Question;
        int SizeAfterNo = 0, SizeAfterYes = 0, ListAfterYes = 0;
        TAlphaColor GuideColour = 0;
    } seen;
    ASSERT_TRUE(RunSettings(W(), [&](TFrmAppSetting* d) {
        // Moves the size away from the default of 10, so that a reset can be told from no change.
        ChooseText(d->Combo("Cmb_Page_GridSize"), QStringLiteral("50"));
        QTest::mouseClick(d->Radio("Rb_Page_Opacity"), Qt::LeftButton, Qt::NoModifier, QPoint(8, 8));
        // The answer is arranged before the click, because the question box is modal and the click
        // does not return until it is answered.
        AnswerBoxOver(TFrmAppSetting::staticMetaObject, &seen.Question, "BtnNo");
        QTest::mouseClick(d->LabRestoreDefault(), Qt::LeftButton);
        seen.SizeAfterNo = Worker()->Params().SnapGridSize();
        AnswerBoxOver(TFrmAppSetting::staticMetaObject, nullptr, "BtnYes");
        QTest::mouseClick(d->LabRestoreDefault(), Qt::LeftButton);
        seen.SizeAfterYes = Worker()->Params().SnapGridSize();
        // The dialog's own list must show the restored value too, not just the page.
        seen.ListAfterYes = d->Combo("Cmb_Page_GridSize")->currentText().toInt();
        seen.GuideColour = W()->Parts().PageWorkContainer->GuideLineColor();
    }));
    EXPECT_EQ(seen.Question, QStringLiteral("Sure to restore the default settings?"));
    EXPECT_EQ(seen.SizeAfterNo, 50);
    EXPECT_EQ(seen.SizeAfterYes, 10);
    EXPECT_EQ(seen.ListAfterYes, 10);
    EXPECT_EQ(Worker()->Params().FreezeState(), TFreezeState::FsLightVisible);
    EXPECT_EQ(Worker()->Params().GridLineColor(), 0xFF41C7D6u);
    EXPECT_EQ(Worker()->Params().SnapLineColor(), 0xFF41C7D6u);
    EXPECT_EQ(seen.GuideColour, 0xFF41C7D6u);
    EXPECT_EQ(GetAppOption()->GetWorker()->GridSize, 10);
}

// Without a project the settings only write the options; the next start reads them.
class SettingsRestartTest : public MainWindowTest {};

TEST_F(SettingsRestartTest, WhatTheDialogWroteIsReadBackByTheNextStart)
{
    TFrm_Main* w = StartSignedInWindow();
    bool shellShown = true, linkButtonAfter = true;
    ASSERT_TRUE(RunSettings(w, [&](TFrmAppSetting* d) {
        shellShown = d->ShellGroup()->isVisible();
        ChooseText(d->Combo("Cmb_Page_GridSize"), QStringLiteral("16"));
        Tick(d->Check("Chk_Paste"));
        Tick(d->Check("Chk_UseSinglLetterShortcut"));
        ShowPage(d, TSettingType::StSystem);
        Tick(d->Check("Chk_System_AutoUpdate"));
        Tick(d->Check("Chk_ShowPageThumb"));
        Tick(d->Check("Chk_ShowLinks"));
        // Read with the dialog still open, so the button has followed the click itself.
        linkButtonAfter = w->findChild<QToolButton*>(QStringLiteral("Btn_ShowComLinksFlag"))->isChecked();
        ShowPage(d, TSettingType::StSync);
        Tick(d->Check("Chk_Prompt_with_Close"));
    }));
    EXPECT_FALSE(shellShown);
    EXPECT_FALSE(linkButtonAfter) << "without a page the link-mark event reaches the window";
    FWindow->close();
    FWindow.reset();
    // Loads a separate options object, so the values below come from what was stored and not from
    // the object the dialog changed.
    const std::unique_ptr<TAppOption> next = LoadAppOption();
    ASSERT_TRUE(next);
    EXPECT_EQ(next->Worker->GridSize, 16);
    EXPECT_TRUE(next->Worker->IsPasteComAtSamePlace);
    EXPECT_TRUE(next->IsUseSingleLetterShortcut);
    EXPECT_FALSE(next->Update->IsCheckUpdate);
    EXPECT_FALSE(next->Project->IsShowPageThumb);
    EXPECT_FALSE(next->Worker->IsShowComLinkFlag);
    EXPECT_FALSE(next->IsPromptSyncWithClose);
    // The dialog's user never touched this one; it shows that clearing the prompt on closing
    // leaves its neighbour alone.
    EXPECT_TRUE(next->IsPromptySyncWithOpenProject);
    // Back to a first run's settings for the tests after this one.
    GetAppOption()->RestoreDefaultOption(TOptions::opRestoreDefault);
    PublishComponentOptions();
    // Saved last, after the defaults are back in memory; otherwise the next load would still find
    // the values chosen above, such as the grid size of 16.
    GetAppOption()->Save();
}

TEST_F(SettingsDialogTest, APhoneProjectsDeviceFrameColoursReachItsShell)
{
    TWireProjectParams phone;
    phone.Create(TWirePlatform::WtMobile, QSizeF());
    phone.FDefaultPageSize = QSize(375, 667);
    phone.FMobileType = TWireMobileType::wmtIOS;
    W()->Projects()->CreateProjectFromParams(phone, false, TWireProjectType::ptPersonalProject);
    // Checked before the worker is dereferenced in the next line and in the expectations at the
    // end.
    ASSERT_NE(W()->Parts().PageWorker, nullptr);
    ASSERT_EQ(W()->Parts().PageWorker->ProjectParams().WirePlatform, TWirePlatform::WtMobile);
    struct {
        bool Shown = false, ColoursBefore = true, ColoursAfter = false;
        QString Title;
        TAlphaColor Fill = 0;
    } seen;
    ASSERT_TRUE(RunSettings(W(), [&](TFrmAppSetting* d) {
        seen.Shown = d->ShellGroup()->isVisible();
        seen.Title = d->ShellGroupTitle()->text();
        seen.ColoursBefore = d->ColorBox("Cmb_WorkShellFrameFillColor")->isEnabled();
        // Clears the default-drawing box, which is what enables the colour boxes; the colour can
        // only be chosen after this.
        Tick(d->Check("Chk_WorkShellFrameDefault"));
        seen.ColoursAfter = d->ColorBox("Cmb_WorkShellFrameFillColor")->isEnabled();
        ChooseColour(d->ColorBox("Cmb_WorkShellFrameFillColor"), RGBColor(255, 0, 0));
        seen.Fill = d->ColorBox("Cmb_WorkShellFrameFillColor")->Color();
    }));
    EXPECT_TRUE(seen.Shown);
    EXPECT_EQ(seen.Title, QStringLiteral("Device frame"));
    EXPECT_FALSE(seen.ColoursBefore) << "the default drawing takes no colours";
    EXPECT_TRUE(seen.ColoursAfter);
    EXPECT_FALSE(W()->Parts().PageWorker->Params().IsShellFrameDrawDefault());
    EXPECT_EQ(W()->Parts().PageWorker->Params().ShellFillColor(), seen.Fill);
    EXPECT_EQ(GetAppOption()->GetWorker()->PageWorkerShellFrameFillColor, seen.Fill);
    // The two comparisons above would also hold if the choice had changed nothing, so the colour
    // itself is checked as well.
    EXPECT_NE(seen.Fill, 0xFF666666u);
}

} // namespace
