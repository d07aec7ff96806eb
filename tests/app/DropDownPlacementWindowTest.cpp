// Drop-down lists open at their box wherever their dialog stands. On a desktop the window
// manager places and moves the dialogs (ctest's tests_app_layout_wm_* entries run this under
// one on an X display); before each list is opened with the mouse, its dialog is moved on
// the display without the program having heard of it, as some managers do. Where the box
// and the list are is read from the display itself, not from the program's own idea.
#include "WindowTestSupport.h"
#include "support/AccountFixture.h"

#include "Libs/KvComs/UAppStatus.h"
#include "PCommon/Pages/UHistoryProjectManager.h"
#include "app/FormNewProject.h"
#include "app/FrameStartup.h"
#include "cloud/teamadmin/UWireEnterpriseItems.h"
#include "cloud/teamadmin/UWireEnterpriseNetManager.h"
#include "cloud/teamadmin/View.EnterpriseMemberManager.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>
#include <QTest>
#include <QThread>

#if QT_CONFIG(xcb)
#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>
#endif

namespace {

// The top-left of a window as the display shows it: the X server's answer on X, else the
// platform's (which keeps no other account of it).
QPoint ShownTopLeft(QWidget* AWindow)
{
#if QT_CONFIG(xcb)
    auto* x11 = QGuiApplication::platformName() == QLatin1String("xcb")
                    ? qApp->nativeInterface<QNativeInterface::QX11Application>()
                    : nullptr;
    if (xcb_connection_t* c = x11 ? x11->connection() : nullptr) {
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
        xcb_translate_coordinates_reply_t* at = xcb_translate_coordinates_reply(
            c, xcb_translate_coordinates(c, xcb_window_t(AWindow->winId()), root, 0, 0), nullptr);
        if (!at)
            return QPoint(-100000, -100000);
        const QPoint out = QPoint(at->dst_x, at->dst_y) / AWindow->devicePixelRatio();
        free(at);
        return out;
    }
#endif
    return AWindow->mapToGlobal(QPoint(0, 0));
}

// A widget's rectangle as the display shows it.
QRect ShownRect(QWidget* AWidget)
{
    QWidget* window = AWidget->window();
    return QRect(ShownTopLeft(window) + AWidget->mapTo(window, QPoint(0, 0)), AWidget->size());
}

// Moves the window on the display as a window manager may, without the program being told:
// the manager's frame around it moves, and the window stays where it is within the frame (so
// the X server sends it no notice either). Where no manager frames it, a plain move.
bool MoveUntold(QWidget* AWindow, const QPoint& ATo)
{
#if QT_CONFIG(xcb)
    auto* x11 = QGuiApplication::platformName() == QLatin1String("xcb") && qEnvironmentVariableIsSet("WIREFOLD_TEST_WINDOW_MANAGER")
                    ? qApp->nativeInterface<QNativeInterface::QX11Application>()
                    : nullptr;
    if (xcb_connection_t* c = x11 ? x11->connection() : nullptr) {
        const xcb_window_t window = xcb_window_t(AWindow->winId());
        xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr);
        if (!tree)
            return false;
        const xcb_window_t frame = tree->parent, root = tree->root;
        free(tree);
        if (frame == root) {
            ADD_FAILURE() << "the window manager did not frame the dialog";
            return false;
        }
        xcb_translate_coordinates_reply_t* at =
            xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, window, frame, 0, 0), nullptr);
        if (!at)
            return false;
        const quint32 to[] = {quint32(ATo.x() - at->dst_x), quint32(ATo.y() - at->dst_y)};
        free(at);
        xcb_configure_window(c, frame, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, to);
        xcb_flush(c);
        return true;
    }
#endif
    AWindow->move(ATo);
    return true;
}

// Moves the dialog to another spot away from the screen's corner, as far as it has room (a
// dialog that fills a small screen stays), and waits until the display shows it there. The
// wait takes none of the program's pending events: the program does not know of the move
// yet when the user's click comes, as where a window manager never tells it.
bool MoveAwayFromCorner(QWidget* ADialog)
{
    const QRect area = ADialog->screen()->availableGeometry();
    const QPoint room(std::max(0, area.width() - ADialog->frameGeometry().width()),
                      std::max(0, area.height() - ADialog->frameGeometry().height()));
    QPoint target = area.topLeft() + QPoint(std::min(160, room.x()), std::min(90, room.y()));
    if (ShownTopLeft(ADialog) == target)
        target = area.topLeft() + QPoint(std::min(60, room.x()), std::min(30, room.y()));
    if (!MoveUntold(ADialog, target))
        return false;
    QDeadlineTimer deadline(20000);
    bool there = false;
    while (!(there = ShownTopLeft(ADialog) == target) && !deadline.hasExpired())
        QThread::yieldCurrentThread();
    EXPECT_TRUE(there) << "the dialog stands at " << ShownTopLeft(ADialog).x() << "," << ShownTopLeft(ADialog).y()
                       << ", not at " << target.x() << "," << target.y();
    return there;
}

// Moves the dialog (see above), opens the combo's list with a click and checks that the
// list shows at the box: it starts at the box's left and lies on it or just below (or
// above) it. Closes the list again.
void ExpectListAtBox(QComboBox* ACombo, const char* AName)
{
    SCOPED_TRACE(AName);
    ASSERT_NE(ACombo, nullptr);
    ASSERT_TRUE(ACombo->isVisible());
    ASSERT_TRUE(MoveAwayFromCorner(ACombo->window()));
    QTest::mouseClick(ACombo, Qt::LeftButton, {}, ACombo->rect().center());
    QAbstractItemView* view = ACombo->view();
    ASSERT_TRUE(testsupport::waitUntil([view] { return view->isVisible(); }, 10000)) << "the list did not open";
    QWidget* list = view->window();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(list));
    const QRect box = ShownRect(ACombo);
    const QRect shown(ShownTopLeft(list), list->size());
    constexpr int KSlack = 8;
    EXPECT_LE(std::abs(shown.left() - box.left()), KSlack)
        << "the list starts at x " << shown.left() << ", its box at x " << box.left();
    EXPECT_TRUE(shown.top() <= box.bottom() + KSlack && shown.bottom() >= box.top() - KSlack)
        << "the list spans y " << shown.top() << ".." << shown.bottom() << ", its box y " << box.top() << ".."
        << box.bottom();
    QTest::keyClick(view, Qt::Key_Escape);
    EXPECT_TRUE(testsupport::waitUntil([view] { return !view->isVisible(); }, 10000)) << "the list did not close";
}

// Under a window manager the window is framed once the manager runs (it starts beside the
// suite); elsewhere there is nothing to wait for.
bool FramedWhereManaged(QWidget* AWindow)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb") || !qEnvironmentVariableIsSet("WIREFOLD_TEST_WINDOW_MANAGER"))
        return true;
    return testsupport::waitUntil([AWindow] { return AWindow->frameGeometry() != AWindow->geometry(); }, 60000);
}

class DropDownPlacementTest : public AccountTest {
protected:
    void SetUp() override
    {
        AccountTest::SetUp();
        if (HasFatalFailure())
            return;
        EnsureWindowEnvironment();
        ReleaseAppStatusManager();
        ASSERT_TRUE(RegisterTeamOwner(QStringLiteral("owner@example.com"), QStringLiteral("owner-pw1"), QStringLiteral("Acme")));
        QObject owner;
        bool grouped = false;
        EnterpriseNetManager()->GroupAdd(&owner, {0, QStringLiteral("Design")}, [&](const TEnterpriseGroupInfo&) { grouped = true; },
                                         [&](const QString& AError) { ADD_FAILURE() << AError.toStdString(); });
        ASSERT_TRUE(testsupport::waitUntil([&] { return grouped; }, 10000));
        // A member the owner may give a role and a group in the member's row.
        TEnterpriseMember nina;
        nina.FEmail = QStringLiteral("nina@example.com");
        nina.FName = QStringLiteral("Nina");
        nina.FPassword = QStringLiteral("nina-pw-1");
        nina.FRole = erMember;
        EnterpriseNetManager()->AddMember(&owner, nina, [&](const TEnterpriseMember& AAdded) { FNina = AAdded.FID; },
                                          [&](const QString& AError) { ADD_FAILURE() << AError.toStdString(); });
        ASSERT_TRUE(testsupport::waitUntil([&] { return FNina != 0; }, 10000));
        FWindow = std::make_unique<TFrm_Main>();
        FWindow->Initialize();
        FWindow->resize(1000, 640);
        FWindow->show();
        ASSERT_TRUE(testsupport::waitUntil([] { return IsFirstShowDone(); }, 20000));
        ASSERT_TRUE(FramedWhereManaged(FWindow.get())) << "no window manager framed the window";
        FWindow->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(FWindow.get()));
    }
    void TearDown() override
    {
        FWindow.reset();
        HistoryProjectManager()->CleanAll();
        ReleaseAppStatusManager();
        AccountTest::TearDown();
    }

    std::unique_ptr<TFrm_Main> FWindow;
    qint32 FNina = 0;
};

TEST_F(DropDownPlacementTest, TeamManagementListsOpenAtTheirBox)
{
    // Team management from the start page's team tab.
    TFrameStartup* page = FWindow->Parts().StartPage;
    ASSERT_TRUE(page);
    QTabBar* tabs = page->ProjectTypeTabs();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
    auto* button = page->findChild<QPushButton*>(QStringLiteral("Btn_TeamManager"));
    ASSERT_TRUE(button && button->isVisible());
    bool ran = false;
    testsupport::OnModal([&](QDialog* ADialog) {
        ran = true;
        auto* dialog = qobject_cast<TFrm_EnterpriseMemberManager*>(ADialog);
        [&] {
            ASSERT_NE(dialog, nullptr) << "not the team management dialog";
            ASSERT_TRUE(testsupport::waitUntil([dialog] { return !dialog->IsBusy() && dialog->Lst_Members->count() == 2; }, 10000))
                << "the member list";
            ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
            ExpectListAtBox(dialog->Cmb_GroupFilter, "all groups");
            // The member's row, clicked, shows her role and group as lists.
            TMemberListBoxItem* row = dialog->RowOf(FNina);
            ASSERT_NE(row, nullptr);
            const QRect rect = dialog->Lst_Members->visualItemRect(row);
            QTest::mouseClick(dialog->Lst_Members->viewport(), Qt::LeftButton, {}, QPoint(rect.left() + 4, rect.center().y()));
            ASSERT_TRUE(testsupport::waitUntil([dialog] { return dialog->RowRoleCombo() && dialog->RowGroupCombo()
                                                                 && dialog->RowRoleCombo()->isVisible(); }, 10000))
                << "the row's lists";
            ExpectListAtBox(dialog->RowRoleCombo(), "the member's role");
            ExpectListAtBox(dialog->RowGroupCombo(), "the member's group");
        }();
        if (dialog)
            QTest::mouseClick(dialog->ButtonCancel(), Qt::LeftButton);
        else
            ADialog->reject();
    });
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_TRUE(ran);
}

TEST_F(DropDownPlacementTest, NewProjectPageSizeListOpensAtItsBox)
{
    bool ran = false;
    testsupport::OnModal([&](QDialog* ADialog) {
        ran = true;
        auto* dialog = qobject_cast<TFrm_NewProject2*>(ADialog);
        [&] {
            ASSERT_NE(dialog, nullptr) << "not the new-project dialog";
            ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
            // The phone's tile shows the list of devices' page sizes.
            QTest::mouseClick(dialog->PlatformGroup()->Item(int(TWirePlatform::WtMobile)), Qt::LeftButton);
            ASSERT_TRUE(testsupport::waitUntil([dialog] { return dialog->CmbMobilePageSize()->isVisible(); }, 10000));
            ExpectListAtBox(dialog->CmbMobilePageSize(), "page size");
        }();
        if (dialog)
            dialog->SetModalResult(mrCancel);
        else
            ADialog->reject();
    });
    ASSERT_TRUE(ActivateAnew(FWindow.get()));
    QTest::keyClick(FWindow.get(), Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(ran) << "Ctrl+Shift+N showed no new-project dialog";
}

} // namespace
