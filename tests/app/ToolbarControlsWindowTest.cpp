// The tool bar's and the status bar's controls clicked as a user does, on the shown window:
// each runs the command it stands for (conversion to a repeater, publishing, full screen,
// closing the project, the export, help and team menus, the settings, the property
// panels, the group chain and its background toggle), and at a narrow width the buttons
// without room are reached through the bar's "»" menu.
#include "CanvasWindowFixture.h"
#include "app/UMainToolbar.h"

#include "PCommon/Consts/UWirefoldOptions.h"
#include "PCommon/Language/UMessageID.h"
#include "PWirefold/Export/FormExportTree.h"
#include "Tavren/Service/UURLHelper.h"
#include "app/FormAppSetting.h"
#include "components/kinds/UWireRepeater.h"
#include "editor/canvas/UPageWorkerParams.h"

#include <QLabel>
#include <QMenu>
#include <QSignalSpy>
#include <QToolButton>
#include <QWindow>

#include <algorithm>
#include <cmath>

namespace {

const char* const kShapes =
    R"(<control controlID="s1" controlTypeID="Shape" x="100" y="300" w="40" h="30" zOrder="0"/>)"
    R"(<control controlID="s2" controlTypeID="Shape" x="150" y="310" w="40" h="30" zOrder="1"/>)";

class ToolbarControlsWindowTest : public CanvasWindowTest {
protected:
    void SetUp() override
    {
        OpenPageWith(QString::fromLatin1(kShapes));
        if (HasFatalFailure())
            return;
        WidenForWholeToolbar();
        if (HasFatalFailure())
            return;
        W()->UpdateActionStates();
    }
    QToolButton* Bar(const char* AName) const
    {
        return W()->Parts().ToolBar->findChild<QToolButton*>(QString::fromLatin1(AName));
    }
    QToolButton* Status(const char* AName) const
    {
        return W()->Parts().WorkMain->findChild<QToolButton*>(QString::fromLatin1(AName));
    }
    // A click with the mouse on a shown, enabled button.
    static void ClickButton(QToolButton* AButton)
    {
        ASSERT_TRUE(AButton);
        ASSERT_TRUE(AButton->isVisible()) << AButton->objectName().toStdString();
        ASSERT_TRUE(AButton->isEnabled()) << AButton->objectName().toStdString();
        QTest::mouseClick(AButton, Qt::LeftButton, Qt::NoModifier, AButton->rect().center());
        QApplication::processEvents();
    }
    // The next modal dialog's class; it is closed at once. The window's commands rest while
    // a dialog is up: the test gives the window the activation back afterwards.
    static void CloseNextDialog(QString& AClass)
    {
        testsupport::OnModal([&AClass](QDialog* ADialog) {
            AClass = QString::fromLatin1(ADialog->metaObject()->className());
            ADialog->reject();
        });
    }
};

TEST_F(ToolbarControlsWindowTest, TheRepeaterButtonConvertsTheSelectionAndIsEnabledOnlyWhenItCan)
{
    QToolButton* button = Bar("Btn_TransToRepeater");
    ASSERT_TRUE(button && button->isVisible());
    EXPECT_FALSE(button->isEnabled()) << "nothing selected";
    EXPECT_EQ(button->toolTip(), MessageTexts[msgConvertComToRepeater]);
    Click({120, 315});
    Click({170, 325}, Qt::ShiftModifier);
    ASSERT_EQ(Root()->SelItems().size(), 2);
    ASSERT_TRUE(QTest::qWaitFor([button] { return button->isEnabled(); }, 3000));
    ClickButton(button);
    ASSERT_EQ(Root()->SelItems().size(), 1);
    auto* repeater = qobject_cast<TWireRepeater*>(Root()->SelItems().first());
    ASSERT_NE(repeater, nullptr);
    EXPECT_EQ(Com(QStringLiteral("s1")), nullptr);
    EXPECT_EQ(repeater->Cells().first()->Count(), 2);
}

TEST_F(ToolbarControlsWindowTest, ShareFullScreenAndCloseRunTheirCommands)
{
    // Share publishes the open project: the command runs and answers (signed in without a
    // cloud here, it says what is missing).
    QSignalSpy published(W()->Action(QStringLiteral("Act_CloudProjectShare")), &QAction::triggered);
    QString dialog;
    CloseNextDialog(dialog);
    ClickButton(Bar("Btn_Share"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return !dialog.isEmpty(); }));
    ASSERT_TRUE(ActivateAnew(W()));
    EXPECT_EQ(published.count(), 1);
    EXPECT_TRUE(Bar("Btn_Share")->toolTip().startsWith(MessageTexts[msgCloudRelease]));
    // The sync button beside it names the cloud sync and its key.
    EXPECT_EQ(Bar("Btn_SyncProject")->toolTip(), QStringLiteral("Cloud sync (Ctrl+F5)"));

    // Full screen and back, the hint saying what the next click does.
    QToolButton* full = Bar("Btn_FullScreen");
    EXPECT_EQ(full->toolTip(), MessageTexts[msgFullscreen] + " (F11)");
    ClickButton(full);
    ASSERT_TRUE(QTest::qWaitFor([this] { return W()->isFullScreen(); }, 3000));
    EXPECT_EQ(full->toolTip(), MessageTexts[msgExitFullscreen] + " (F11)");
    ClickButton(Bar("Btn_FullScreen"));
    ASSERT_TRUE(QTest::qWaitFor([this] { return !W()->isFullScreen(); }, 3000));
    EXPECT_EQ(full->toolTip(), MessageTexts[msgFullscreen] + " (F11)");

    // Close: the project goes (nothing to save, nothing asked), the start page shows and
    // the button goes with the project.
    QToolButton* close = Bar("Btn_ProjectClose");
    EXPECT_EQ(close->toolTip(), MessageTexts[msgMainCloseProject] + " (Ctrl+W)");
    Key(Qt::Key_S, Qt::ControlModifier);
    ClickButton(close);
    ASSERT_TRUE(QTest::qWaitFor([this] { return !W()->Parts().ProjectManager; }, 5000));
    EXPECT_TRUE(W()->Parts().StartPage->isVisible());
    EXPECT_FALSE(close->isVisible());
}

TEST_F(ToolbarControlsWindowTest, TheExportHelpAndTeamButtonsOpenTheirMenus)
{
    // Export: the four exports, the project tree's among them opening its dialog.
    QString dialog;
    CloseNextDialog(dialog);
    ASSERT_TRUE(ChooseFromMenu([this] { QTest::mouseClick(Bar("Btn_Export"), Qt::LeftButton); },
                               QStringLiteral("Act_ExportTree")));
    ASSERT_TRUE(testsupport::waitUntil([&] { return !dialog.isEmpty(); }));
    ASSERT_TRUE(ActivateAnew(W()));
    EXPECT_EQ(dialog, "TFrm_ExportTree");
    auto* exports = W()->findChild<QMenu*>(QStringLiteral("Popup_Export"));
    ASSERT_TRUE(exports);
    QStringList names;
    for (QAction* a : exports->actions())
        names << a->objectName();
    EXPECT_EQ(names, QStringList({"Act_ExportImages", "Act_ExportHtml", "Act_ExportApp", "Act_ExportTree"}));

    // Help: the tutorials, support and contact pages.
    TURLHelper::RefreshURLs(mslEnglish);
    TOpenedUrls opened;
    const std::pair<const char*, TWireAddress> pages[] = { { "Act_Tutorial", TWireAddress::MainHelp },
                                                           { "Act_Support", TWireAddress::Support },
                                                           { "Act_Slack", TWireAddress::SupportPage } };
    for (const auto& [action, url] : pages) {
        SCOPED_TRACE(action);
        opened.Urls.clear();
        ASSERT_TRUE(ActivateAnew(W()));
        ASSERT_TRUE(ChooseFromMenu([this] { QTest::mouseClick(Bar("Btn_Help"), Qt::LeftButton); },
                                   QString::fromLatin1(action)));
        ASSERT_TRUE(testsupport::waitUntil([&] { return !opened.Urls.isEmpty(); }));
        EXPECT_EQ(opened.Urls, QStringList { QUrl(WireAddress(url)).toString() });
    }

    // Team: the members, the team's projects and the team help.
    auto* team = W()->findChild<QMenu*>(QStringLiteral("Pop_TeamManager"));
    ASSERT_TRUE(team);
    names.clear();
    for (QAction* a : team->actions())
        names << (a->isSeparator() ? QStringLiteral("-") : a->objectName());
    EXPECT_EQ(names, QStringList({"Act_EnterpriseMember", "Act_EnterpriseProjects", "-", "Act_EnterpriseHelp"}));
    // The team help is the signed-in user's own page (the user's service id names it).
    TUserInfo* user = UserManager()->CurrentUser();
    ASSERT_TRUE(user && TURLHelper::IsBuilt());
    user->FSID = QStringLiteral("sid-77");
    opened.Urls.clear();
    ASSERT_TRUE(ActivateAnew(W()));
    ASSERT_TRUE(ChooseFromMenu([this] { QTest::mouseClick(Bar("Btn_Enterprise"), Qt::LeftButton); },
                               QStringLiteral("Act_EnterpriseHelp")));
    ASSERT_TRUE(testsupport::waitUntil([&] { return !opened.Urls.isEmpty(); }));
    EXPECT_EQ(opened.Urls,
              QStringList { QUrl(WireAddress(TWireAddress::EnterpriseTeamHelp, { user->FSID })).toString() });
}

TEST_F(ToolbarControlsWindowTest, TheStatusBarsSettingsButtonShowsItsDialogAndThePropertyButtonNothing)
{
    QToolButton* settings = Status("Btn_Setting");
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->toolTip(), MessageTexts[msgOption]);
    QString dialog;
    CloseNextDialog(dialog);
    ClickButton(settings);
    ASSERT_TRUE(testsupport::waitUntil([&] { return !dialog.isEmpty(); }));
    ASSERT_TRUE(ActivateAnew(W()));
    EXPECT_EQ(dialog, "TFrmAppSetting");

    // The property button carries no command: the panels stay as they are.
    W()->SwitchFuncPanel(TFrm_Main::TFuncPanelType::fpHelp);
    W()->SetRightPanelHidden(true);
    ASSERT_FALSE(W()->Parts().RightPanel->isVisible());
    QToolButton* properties = Status("Btn_ShowPropWindow");
    ASSERT_TRUE(properties && properties->isVisible() && properties->isEnabled());
    ClickButton(properties);
    EXPECT_FALSE(W()->Parts().RightPanel->isVisible());
    EXPECT_EQ(W()->CurrentFuncPanelType(), TFrm_Main::TFuncPanelType::fpHelp);
}

TEST_F(ToolbarControlsWindowTest, TheGroupChainAndTheOutsideToggleFollowTheGroupBeingEdited)
{
    GetAppOption()->GetWorker()->GroupFreezeBgTransparency = TFreezeState::FsLightVisible;
    auto* chain = W()->Parts().WorkMain->findChild<QLabel*>(QStringLiteral("Lab_GroupChain"));
    QToolButton* outside = Status("Btn_ShowEditGroupBackground");
    ASSERT_TRUE(chain && outside);
    EXPECT_EQ(chain->text(), " ");
    EXPECT_FALSE(outside->isEnabled()) << "no group is being edited";
    EXPECT_EQ(outside->toolTip(), MessageTexts[msgMainToggleShowOutsideCom]);

    // The two shapes grouped, the group entered: the chain names it.
    Click({120, 315});
    Click({170, 325}, Qt::ShiftModifier);
    Key(Qt::Key_G, Qt::ControlModifier);
    ASSERT_EQ(Root()->SelItems().size(), 1);
    TWireComponent* group = Root()->SelItems().first();
    Key(Qt::Key_G, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_NE(Worker()->ActiveGroup(), Root());
    EXPECT_EQ(chain->text(), group->DisplayName());
    ASSERT_TRUE(outside->isEnabled());
    EXPECT_TRUE(outside->isChecked());

    // Hidden, then shown again as they showed before.
    ClickButton(outside);
    EXPECT_FALSE(outside->isChecked());
    EXPECT_EQ(GetAppOption()->GetWorker()->GroupFreezeBgTransparency, TFreezeState::FsInvisible);
    EXPECT_EQ(Worker()->Params().FreezeState(), TFreezeState::FsInvisible);
    ClickButton(outside);
    EXPECT_TRUE(outside->isChecked());
    EXPECT_EQ(GetAppOption()->GetWorker()->GroupFreezeBgTransparency, TFreezeState::FsLightVisible);
    EXPECT_EQ(Worker()->Params().FreezeState(), TFreezeState::FsLightVisible);

    // Editing ends: no chain, nothing to toggle.
    Key(Qt::Key_G, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_EQ(Worker()->ActiveGroup(), Root());
    EXPECT_EQ(chain->text(), " ");
    EXPECT_FALSE(outside->isEnabled());
}

TEST_F(ToolbarControlsWindowTest, ANarrowBarFoldsItsRestIntoTheMoreMenuWhichRunsThem)
{
    QToolButton* more = Bar("Btn_ToolbarMore");
    ASSERT_TRUE(more);
    EXPECT_FALSE(more->isVisible()) << "everything has room at 1920 px";
    W()->resize(1024, 700);
    ASSERT_TRUE(QTest::qWaitFor([this] { return W()->width() == 1024; }, 5000));
    QApplication::processEvents();
    ASSERT_TRUE(more->isVisible());
    const QList<QToolButton*> folded = W()->Parts().Toolbar->FoldedButtons();
    ASSERT_FALSE(folded.isEmpty());
    // The left group folds from its end: the repeater button goes before the save button.
    QToolButton* repeater = Bar("Btn_TransToRepeater");
    EXPECT_TRUE(folded.contains(repeater));
    EXPECT_TRUE(Bar("Btn_Save")->isVisible());
    for (QToolButton* b : folded)
        EXPECT_FALSE(b->isVisible()) << b->objectName().toStdString();

    // The convert entry is there and follows its button: disabled without a selection.
    auto* menu = more->menu();
    ASSERT_TRUE(menu);
    emit menu->aboutToShow();
    QAction* convert = nullptr;
    for (QAction* a : menu->actions())
        if (a->objectName() == QLatin1String("Btn_TransToRepeater"))
            convert = a;
    ASSERT_TRUE(convert);
    EXPECT_EQ(convert->text(), MessageTexts[msgConvertComToRepeater]);
    EXPECT_FALSE(convert->isEnabled());

    // Selected shapes: the entry converts them, as the button does.
    Click({120, 315});
    Click({170, 325}, Qt::ShiftModifier);
    ASSERT_TRUE(QTest::qWaitFor([repeater] { return repeater->isEnabled(); }, 3000));
    // Back in the window after the menu, as a user's click gives it the activation.
    ASSERT_TRUE(ActivateAnew(W()));
    ASSERT_TRUE(ChooseFromMenu([&] { QTest::mouseClick(more, Qt::LeftButton); },
                               QStringLiteral("Btn_TransToRepeater")));
    ASSERT_TRUE(QTest::qWaitFor([this] { return Com(QStringLiteral("s1")) == nullptr; }, 3000));
    ASSERT_EQ(Root()->SelItems().size(), 1);
    EXPECT_NE(qobject_cast<TWireRepeater*>(Root()->SelItems().first()), nullptr);

    // Wide again: nothing folded, no "»".
    WidenForWholeToolbar();
    EXPECT_TRUE(W()->Parts().Toolbar->FoldedButtons().isEmpty());
    EXPECT_FALSE(more->isVisible());
    EXPECT_TRUE(repeater->isVisible());
}

// How far the button's text stands out from what is drawn behind it, as the window shows
// the button: the largest difference of lightness (0 to 1) from the commonest colour of
// its middle, where the text lies (the edges may hold a frame).
double TextContrast(QToolButton* AButton)
{
    QWidget* window = AButton->window();
    const QImage shot = window->grab(QRect(AButton->mapTo(window, QPoint(0, 0)), AButton->size()))
                            .toImage()
                            .convertToFormat(QImage::Format_RGB32);
    const QRect middle = shot.rect().adjusted(4, 4, -4, -4);
    // A badge on the button is no part of its text.
    QRegion badges;
    for (QWidget* child : AButton->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (child->isVisible())
            badges += child->geometry();
    QHash<QRgb, int> counts;
    for (int y = middle.top(); y <= middle.bottom(); ++y)
        for (int x = middle.left(); x <= middle.right(); ++x)
            if (!badges.contains(QPoint(x, y)))
                ++counts[shot.pixel(x, y)];
    QRgb ground = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most) {
            most = it.value();
            ground = it.key();
        }
    const double groundLight = QColor(ground).lightnessF();
    double contrast = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        contrast = std::max(contrast, std::abs(QColor(it.key()).lightnessF() - groundLight));
    return contrast;
}

// A pointer event as the window system hands it over, so that the button learns that the
// pointer is over it (and keeps believing so while a menu of its own holds the pointer).
void PointerAt(QToolButton* AButton, QEvent::Type AType)
{
    QWindow* window = AButton->window()->windowHandle();
    const QPoint global = AButton->mapToGlobal(AButton->rect().center());
    const Qt::MouseButtons held = AType == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
    const Qt::MouseButton button = AType == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    static int stamp = 1 << 27;
    stamp += 1000;
    qt_handleMouseEvent(window, window->mapFromGlobal(global), global, held, button, AType, Qt::NoModifier, stamp);
    QApplication::processEvents();
}

struct TBarButtonCase {
    const char* Name;
    bool OpensMenu;   // its click opens a menu, which the user closes again
};

std::ostream& operator<<(std::ostream& AOut, const TBarButtonCase& ACase) { return AOut << ACase.Name; }

class ToolbarButtonLookTest : public ToolbarControlsWindowTest, public ::testing::WithParamInterface<TBarButtonCase> {};

// The light text of a tool bar button stays readable while the pointer rests on the
// button and after the button was clicked or its menu closed (the pointer still over it
// as far as the button knows).
TEST_P(ToolbarButtonLookTest, ItsTextStaysReadableOnHoverAndAfterAClickOrItsMenu)
{
    const TBarButtonCase& c = GetParam();
    if (QLatin1String(c.Name) == QLatin1String("Btn_ToolbarMore")) {
        // The "»" button shows where the bar lacks room.
        W()->resize(1024, 700);
        ASSERT_TRUE(QTest::qWaitFor([this] { return W()->width() == 1024; }, 5000));
        QApplication::processEvents();
    }
    QToolButton* button = Bar(c.Name);
    ASSERT_TRUE(button && button->isVisible()) << c.Name;
    const double usual = TextContrast(button);
    ASSERT_GT(usual, 0.4) << "the text stands out on the bar";

    PointerAt(button, QEvent::MouseMove);
    ASSERT_TRUE(button->underMouse());
    EXPECT_GT(TextContrast(button), 0.3) << "with the pointer on it";

    bool menuShown = false;
    if (c.OpensMenu) {
        // The menu opens on the press and runs its own loop: the user leaves it with Esc.
        auto* poll = testsupport::NewModalWatch();
        poll->setInterval(5);
        QObject::connect(poll, &QTimer::timeout, [poll, &menuShown] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu || !menu->isVisible())
                return;
            poll->stop();
            poll->deleteLater();
            menuShown = true;
            QTest::keyClick(menu, Qt::Key_Escape);
        });
        poll->start();
    }
    QString dialog;
    if (!c.OpensMenu)
        CloseNextDialog(dialog);
    PointerAt(button, QEvent::MouseButtonPress);
    PointerAt(button, QEvent::MouseButtonRelease);
    if (c.OpensMenu) {
        ASSERT_TRUE(testsupport::waitUntil([&] { return menuShown && !QApplication::activePopupWidget(); }));
    }
    QApplication::processEvents();
    EXPECT_GT(TextContrast(button), 0.3) << (c.OpensMenu ? "after its menu closed" : "after a click");
    testsupport::StopModalWatches();
}

INSTANTIATE_TEST_SUITE_P(Buttons, ToolbarButtonLookTest,
                         ::testing::Values(TBarButtonCase{"Btn_Enterprise", true}, TBarButtonCase{"Btn_Export", true},
                                           TBarButtonCase{"Btn_Help", true}, TBarButtonCase{"Btn_ToolbarMore", true},
                                           TBarButtonCase{"Btn_LayExpand", false},
                                           TBarButtonCase{"Btn_SyncProject", false}),
                         [](const ::testing::TestParamInfo<TBarButtonCase>& AInfo) {
                             return std::string(AInfo.param.Name);
                         });

} // namespace
