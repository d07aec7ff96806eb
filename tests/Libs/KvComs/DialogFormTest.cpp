/*
 * Drives a small dialog derived from TFrm_Dialog through layout, closing, language, key and mouse
 * notices, skins, moving and the shadow margin. Each test sizes the dialog, calls DoCreateInitia,
 * which adds the frame and button bar around that size, and then acts on it with synthetic events.
 * The dialog counts its move, resize and text calls, so tests read counters instead of watching a
 * real window move. The message table, the notifiers and the display composition override are
 * shared by the whole process, so changes to them are tied to local objects.
 */
#include <gtest/gtest.h>

#include "Libs/KvComs/UDialogForm.h"
#include "Libs/KvComs/UFormMessages.h"
#include "Libs/KvLib/UKvGraphics.h"
#include "PCommon/Language/UMessageID.h"
#include "PCommon/Language/UWireLanguage.h"

#include <QApplication>
#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "support/MessageOverride.h"
#include "support/PointerMoves.h"
#include "support/TestSupport.h"

namespace {

// A dialog as the program writes them: its texts come from the message table.
class TTestDialog : public TFrm_Dialog {
public:
    // Both controls start as children of the dialog itself, so they must exist before
    // DoCreateInitia moves them into the content area. Qt's parent ownership frees them.
    explicit TTestDialog(QWidget* AOwner = nullptr)
        : TFrm_Dialog(AOwner)
    {
        Edit = new QLineEdit(this);
        Memo = new QPlainTextEdit(this);
    }
    // The move and resize overrides count the request and do not call the base class, so a press
    // in a test starts no drag by the window system.
    void StartSystemMove() override { ++Moves; }
    void StartSystemResize() override { ++Resizes; }
    void InitStringResource() override
    {
        // The title is read from the table on each call, so a changed entry shows once this runs
        // again. InitCount tells how often that happened.
        ++InitCount;
        SetTitle(MessageTexts[msgConfirm]);
    }
    QLineEdit* Edit;
    QPlainTextEdit* Memo;
    int Moves = 0, Resizes = 0, InitCount = 0;
};


// Maps through whatever widgets lie between w and the bar, so buttons and the layout can be
// compared in one coordinate system. mapTo needs w to be a descendant of the bar.
QRect InBar(const TFrmDialogBase& d, QWidget* w)
{
    return QRect(w->mapTo(d.BottomBar(), QPoint(0, 0)), w->size());
}

} // namespace

TEST(DialogForm, ButtonBarLayout)
{
    // In each case layoutWidth is the sum of the button widths, for example 66 + 86 = 152 and 3 *
    // 86 = 258.
    struct {
        TDialogButtonTypes types;
        bool centred;
        QList<QString> visible; // object names, left to right
        QList<int> widths;
        int layoutWidth;
    } cases[] = {
        {BtOk, false, {"BtnOk"}, {86}, 86},
        {TDialogButtonTypes(BtOk) | BtCancel, false, {"BtnOk", "BtnCancel"}, {66, 86}, 152},
        {TDialogButtonTypes(BtYes) | BtNo, false, {"BtnYes", "BtnNo"}, {66, 86}, 152},
        {TDialogButtonTypes(BtYes) | BtNo | BtCancel, true, {"BtnYes", "BtnNo", "BtnCancel"}, {86, 86, 86}, 258},
    };
    for (const auto& c : cases) {
        TTestDialog d;
        d.resize(400, 200);
        d.DoCreateInitia(c.types, StReturn, c.centred);
        // The dialog grows around the given size: 72 across and 74 down for the frame, plus 50 for
        // the button bar. 400 by 200 becomes 472 by 324.
        EXPECT_EQ(d.size(), QSize(400 + 72, 200 + 74 + 50));
        EXPECT_FALSE(d.BottomBar()->isHidden());
        EXPECT_EQ(d.ButtonsLayout()->width(), c.layoutWidth);
        QList<QPushButton*> shown;
        // The dialog is never shown here, so isVisible() would be false for every button.
        // isHidden() tells which ones were hidden explicitly.
        for (QPushButton* b : {d.ButtonOK(), d.ButtonCancel(), d.ButtonYes(), d.ButtonNo()})
            if (!b->isHidden())
                shown << b;
        // The loop above collects in a fixed order, so Yes, No and Cancel arrive as Cancel, Yes,
        // No. Sorting by x gives the order seen on the bar.
        std::sort(shown.begin(), shown.end(), [](QPushButton* a, QPushButton* b) { return a->x() < b->x(); });
        // A wrong count must stop the test here, because the code below indexes c.visible and
        // takes shown.last().
        ASSERT_EQ(shown.size(), c.visible.size());
        for (int i = 0; i < shown.size(); ++i) {
            EXPECT_EQ(shown[i]->objectName(), c.visible[i]);
            EXPECT_EQ(shown[i]->width(), c.widths[i]);
        }
        const QRect lastButton = InBar(d, shown.last());
        const QRect layout(d.ButtonsLayout()->pos(), d.ButtonsLayout()->size());
        if (c.visible.size() == 1)
            EXPECT_EQ(lastButton.right(), layout.right()); // a lone button has no right margin
        else
            EXPECT_EQ(lastButton.right(), layout.right() - 10);
        // QRect::right() is left + width - 1, so a layout flush with the bar's right edge ends at
        // width - 1.
        if (c.centred)
            EXPECT_EQ(layout.left(), (d.BottomBar()->width() - c.layoutWidth) / 2);
        else
            EXPECT_EQ(layout.right(), d.BottomBar()->width() - 1);
    }
}

TEST(DialogForm, SizeIsAdjustedOnceAndWithoutButtonsNoBar)
{
    TTestDialog d;
    // Room for the line edit and the memo at their least: the dialog keeps the size given.
    d.resize(300, 300);
    d.DoCreateInitia(TDialogButtonTypes(), StNone, false);
    EXPECT_TRUE(d.BottomBar()->isHidden());
    EXPECT_EQ(d.size(), QSize(300 + 72, 300 + 74)); // no room for buttons
    d.DoCreateInitia(TDialogButtonTypes(), StNone, false);
    EXPECT_EQ(d.size(), QSize(300 + 72, 300 + 74)); // a second set-up does not grow it again
    // SetFormWidth takes the width without the frame: 500 + 72 = 572. The height stays at 374.
    d.SetFormWidth(500);
    EXPECT_EQ(d.size(), QSize(572, 374));
    // The dialog's own controls were moved into the panel.
    EXPECT_EQ(d.Edit->parentWidget(), d.ContentArea());
    EXPECT_EQ(d.Memo->parentWidget(), d.ContentArea());
    EXPECT_TRUE(d.windowFlags().testFlag(Qt::FramelessWindowHint));
    // The panel has exactly the size asked for and the rest is margin: 36 + 500 + 36 = 572 across,
    // and 10 + 300 + 64 = 374 down.
    EXPECT_EQ(d.RectBack()->geometry(), QRect(36, 10, 500, 300));
}

TEST(DialogForm, ShortKeysAndButtonsEndTheDialog)
{
    enum Action { Escape, Return, ReturnInEdit, ReturnInMemo, ClickOk, ClickCancel, ClickYes, ClickNo, CloseButton };
    struct {
        TDialogShortKeyTypes keys;
        Action action;
        bool ends;
        int result;
    } cases[] = {
        {StReturn, Escape, false, mrNone},
        {StEscape, Escape, true, mrCancel},
        {StEscape, Return, false, mrNone},
        {TDialogShortKeyTypes(StReturn) | StEscape, Return, true, mrOk},
        {StReturn, ReturnInEdit, true, mrOk},
        {StReturn, ReturnInMemo, false, mrNone}, // the memo takes Return for a new line
        {StNone, ClickOk, true, mrOk},
        {StNone, ClickCancel, true, mrCancel},
        {StNone, ClickYes, true, mrYes},
        {StNone, ClickNo, true, mrNo},
        {StNone, CloseButton, true, mrCancel},
    };
    for (const auto& c : cases) {
        TTestDialog d;
        d.resize(400, 200);
        // All four buttons are present in each case, so every click action has a target and the
        // outcome depends on the action and the keys alone.
        d.DoCreateInitia(TDialogButtonTypes(BtOk) | BtCancel | BtYes | BtNo, c.keys, false);
        d.show();
        switch (c.action) {
        case Escape: QTest::keyClick(&d, Qt::Key_Escape); break;
        case Return: QTest::keyClick(&d, Qt::Key_Return); break;
        case ReturnInEdit:
            d.Edit->setFocus();
            // The key goes to the edit, not to the dialog, so the dialog can answer it only if it
            // gets past the focused control.
            QTest::keyClick(d.Edit, Qt::Key_Return);
            break;
        case ReturnInMemo:
            d.Memo->setFocus();
            QTest::keyClick(d.Memo, Qt::Key_Return);
            EXPECT_EQ(d.Memo->toPlainText(), QStringLiteral("\n"));
            break;
        case ClickOk: QTest::mouseClick(d.ButtonOK(), Qt::LeftButton); break;
        case ClickCancel: QTest::mouseClick(d.ButtonCancel(), Qt::LeftButton); break;
        case ClickYes: QTest::mouseClick(d.ButtonYes(), Qt::LeftButton); break;
        case ClickNo: QTest::mouseClick(d.ButtonNo(), Qt::LeftButton); break;
        case CloseButton: QTest::mouseClick(d.BtnCloseWin(), Qt::LeftButton); break;
        }
        // show() does not block, so an ended dialog is simply hidden and its result can be read. A
        // dialog that stays open must still hold mrNone. The number in the message is the position
        // in Action, so 3 means ReturnInMemo.
        EXPECT_EQ(d.isVisible(), !c.ends) << int(c.action);
        EXPECT_EQ(d.result(), c.result) << int(c.action);
    }
}

TEST(DialogForm, FormCanCloseGuardsClosing)
{
    TTestDialog d;
    d.resize(300, 100);
    d.DoCreateInitia(BtOk, TDialogShortKeyTypes(StReturn) | StEscape, false);
    d.show();
    EXPECT_TRUE(d.FormCanClose());
    // With the flag off, all three ways out below must be refused: closing the window, Escape and
    // the OK button.
    d.SetFormCanClose(false);
    EXPECT_FALSE(d.BtnCloseWin()->isEnabled());
    d.close();
    QTest::keyClick(&d, Qt::Key_Escape);
    QTest::mouseClick(d.ButtonOK(), Qt::LeftButton);
    EXPECT_TRUE(d.isVisible());
    // hide() sends no close event, so it gets past the guard that has just refused close().
    d.hide();
    d.show(); // showing again allows closing
    EXPECT_TRUE(d.FormCanClose());
    EXPECT_TRUE(d.BtnCloseWin()->isEnabled());
    QTest::keyClick(&d, Qt::Key_Escape);
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(d.result(), mrCancel);
}

TEST(DialogForm, LanguageSwitchSetsTextsAgain)
{
    TTestDialog d;
    d.resize(300, 100);
    d.DoCreateInitia(TDialogButtonTypes(BtOk) | BtCancel, StReturn, false);
    d.show();
    // Setting up and showing the dialog must fill in the texts once in total, which gives the
    // baseline for the count below.
    EXPECT_EQ(d.InitCount, 1);
    testsupport::MessageOverride title(msgConfirm, QStringLiteral("Bestätigen"));
    testsupport::MessageOverride ok(msgOK, QStringLiteral("Jawohl"));
    testsupport::MessageOverride cancel(msgCancel, QStringLiteral("Abbrechen"));
    // The overrides have to be in place before the signal, because the dialog reads the table
    // again when it arrives. Changing the table alone does not update a dialog.
    Q_EMIT GetLanguageNotifier()->LanguageChanged();
    EXPECT_EQ(d.InitCount, 2);
    // One SetTitle call has to reach both the drawn title label and the window title that the
    // system shows.
    EXPECT_EQ(d.LabTitle()->text(), QStringLiteral("Bestätigen"));
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Bestätigen"));
    EXPECT_EQ(d.ButtonOK()->text(), QStringLiteral("Jawohl"));
    EXPECT_EQ(d.ButtonCancel()->text(), QStringLiteral("Abbrechen"));
}

TEST(DialogForm, KeyAndMouseNoticesAreSentOncePerPress)
{
    TTestDialog d;
    d.resize(400, 200);
    d.DoCreateInitia(BtOk, StReturn, false);
    d.show();
    QList<int> keys;
    QList<QPointF> presses;
    // The notifier outlives this test, so the connections hang on ctx. It is declared after the
    // two lists and therefore destroyed before them, which cuts the connections while the captured
    // lists still exist.
    QObject ctx;
    QObject::connect(GetFormMessageNotifier(), &TFormMessageNotifier::FormKeyDown, &ctx,
                     [&](QObject* s, const TFormKeyDownMessage& m) {
                         // The notice names the dialog as its source, although the key was sent to
                         // the edit.
                         EXPECT_EQ(s, &d);
                         keys << m.Key;
                     });
    QObject::connect(GetFormMessageNotifier(), &TFormMessageNotifier::FormMouseDown, &ctx,
                     [&](QObject*, const TFormMouseDownMessage& m) { presses << QPointF(m.X, m.Y); });
    d.Edit->setFocus();
    QTest::keyClick(d.Edit, Qt::Key_F5); // ignored by the edit, travels on to the dialog
    // QTest presses Shift itself before the letter, so this one click accounts for two notices and
    // the three clicks for four.
    QTest::keyClick(d.Edit, Qt::Key_A, Qt::ShiftModifier);
    QTest::keyClick(d.Edit, Qt::Key_Tab); // taken by focus handling, still noticed
    // The notice does not carry Qt key values: F5 arrives as 116, which is not Qt::Key_F5, so
    // listeners cannot compare it with Qt::Key constants.
    EXPECT_EQ(keys, (QList<int>{116, VkShift, 'A', VkTab})); // F5, Shift, A, Tab
    QTest::mouseClick(d.LabTitle(), Qt::LeftButton, {}, QPoint(2, 3));
    ASSERT_EQ(presses.size(), 1);
    // The press was at (2, 3) in the label, but the notice reports the position within the dialog.
    const QPoint inDialog = d.LabTitle()->mapTo(&d, QPoint(2, 3));
    EXPECT_EQ(presses[0], QPointF(inDialog));
}

// What answering a key does to the dialog (closing it, taking the focus away, a prompt on
// top) must not make the key count again as it travels on to the dialog's window.
TEST(DialogForm, AKeyIsAnsweredOnceWhateverAnsweringItDoes)
{
    enum Answer { CloseDialog, DropFocus, PromptOnTop };
    class TAnsweringDialog : public TTestDialog {
    public:
        Answer How = CloseDialog;
        int Answers = 0;

    protected:
        void FormKeyDown(int AKey, const QString& AText, Qt::KeyboardModifiers AShift) override
        {
            // The base class handles the key first, then the chosen answer runs while the same
            // press is still being delivered. AKey is a Qt key value here, unlike the one in the
            // notice.
            TTestDialog::FormKeyDown(AKey, AText, AShift);
            if (AKey != Qt::Key_F5)
                return;
            ++Answers;
            switch (How) {
            case CloseDialog: SetModalResult(mrOk); break;
            case DropFocus: Edit->clearFocus(); break;
            case PromptOnTop: {
                // A form of ours: it watches the application's events while it lives.
                TTestDialog prompt(this);
                prompt.DoCreateInitia(BtOk, StReturn, false);
                // exec() blocks in a nested event loop, and this timer is what ends it. With the
                // prompt as its context, the timer cannot fire into a destroyed prompt.
                QTimer::singleShot(20, &prompt, [&prompt] { prompt.SetModalResult(mrOk); });
                prompt.exec();
                break;
            }
            }
        }
    };
    for (Answer how : {CloseDialog, DropFocus, PromptOnTop}) {
        SCOPED_TRACE(int(how));
        TAnsweringDialog d;
        d.How = how;
        d.resize(400, 200);
        d.DoCreateInitia(BtOk, StReturn, false);
        d.show();
        d.Edit->setFocus();
        QTest::keyClick(d.Edit, Qt::Key_F5);   // the edit leaves F5 to its parents
        // A count of 2 would mean that the press was answered again on its way from the edit to
        // the window.
        EXPECT_EQ(d.Answers, 1);
        // The next press of the same key is a new one.
        d.show();
        d.Edit->setFocus();
        QTest::keyClick(d.Edit, Qt::Key_F5);
        EXPECT_EQ(d.Answers, 2);
    }
}

TEST(DialogForm, SkinsAndTitleBar)
{
    struct {
        TDialogSkin skin;
        bool lineVisible;
        TAlphaColor line;
        TAlphaColor title;
    } cases[] = {
        {TDialogSkin::DsDefault, true, 0x8041C7D6, 0xFF999999},
        {TDialogSkin::DsLight, false, 0xFFE7E7E7, 0xFF999999},
        {TDialogSkin::DsDark, false, 0xFFE7E7E7, 0xFFD0D0D0},
    };
    for (const auto& c : cases) {
        TTestDialog d;
        d.resize(300, 100);
        d.DoCreateInitia(BtOk, StReturn, false);
        d.SetSkin(c.skin);
        EXPECT_EQ(!d.RectTopLine()->isHidden(), c.lineVisible);
        // The colours are kept as widget properties in ARGB order. The leading 0x80 makes the
        // default skin's line about half transparent, where 0xFF is opaque.
        EXPECT_EQ(d.RectTopLine()->property("strokeColor").toUInt(), c.line);
        EXPECT_EQ(d.LabTitle()->property("titleColor").toUInt(), c.title);
        EXPECT_FALSE(d.BtnCloseWin()->icon().isNull());
        EXPECT_EQ(!d.BtnAddition()->icon().isNull(), c.skin == TDialogSkin::DsDark);
    }
    // A fresh dialog, so the skins set in the loop have no part in the layout checks.
    TTestDialog d;
    d.resize(300, 100);
    d.DoCreateInitia(BtOk, StReturn, false);
    EXPECT_TRUE(d.BtnMinWin()->isHidden());
    const int normalTop = d.ContentArea()->y();
    EXPECT_EQ(normalTop, 48 + 25); // title bar, then the line with 12 pixels on each side
    d.SetTitleBarMode(TTitleBarMode::tmFloat);
    EXPECT_EQ(d.ContentArea()->y(), 25); // the title bar floats over the content
    EXPECT_EQ(d.RectTitleBar()->y(), 0);
}

TEST(DialogForm, TitleBarDragsAndCornerResizes)
{
    TTestDialog d;
    d.resize(400, 200);
    d.DoCreateInitia(BtOk, StReturn, false);
    d.show();
    QTest::mouseClick(d.LabTitle(), Qt::LeftButton);
    QTest::mouseClick(d.RectTitleBar(), Qt::LeftButton, {}, QPoint(200, 30));
    QTest::mouseClick(d.Edit, Qt::LeftButton);
    // Three presses but two moves: the label and the bare title bar start a drag, while the edit
    // keeps its press.
    EXPECT_EQ(d.Moves, 2);
    d.SetCanMove(false);
    QTest::mouseClick(d.LabTitle(), Qt::LeftButton);
    EXPECT_EQ(d.Moves, 2);

    // Five pixels inside the bottom right corner. The same spot is pressed before and after
    // resizing is allowed, so the flag makes the difference.
    const QPoint corner(d.width() - 5, d.height() - 5);
    QTest::mouseClick(&d, Qt::LeftButton, {}, corner);
    EXPECT_EQ(d.Resizes, 0); // not resizable
    d.SetFormResizable(true);
    // The cursor shape has to change on hovering alone, with no button held.
    MovePointer(&d, corner);
    EXPECT_EQ(d.cursor().shape(), Qt::SizeFDiagCursor);
    QTest::mouseClick(&d, Qt::LeftButton, {}, corner);
    EXPECT_EQ(d.Resizes, 1);
    QTest::mouseMove(&d, QPoint(100, 100));
    EXPECT_EQ(d.cursor().shape(), Qt::ArrowCursor);
}

TEST(DialogForm, CentresOnTheScreen)
{
    TTestDialog d;
    // An odd size makes the halving round. The dialog becomes 301 + 72 = 373 wide, so on an area
    // 800 wide it would start at (800 - 373) / 2 = 213.
    d.resize(301, 101);
    d.DoCreateInitia(BtOk, StReturn, false);
    d.show();
    const QRect area = d.screen()->availableGeometry();
    EXPECT_EQ(d.pos(), QPoint(area.left() + (area.width() - d.width()) / 2,
                              area.top() + (area.height() - d.height()) / 2));
}

TEST(DialogForm, ShadowMarginOnlyWhereTheDisplayComposes)
{
    // The override is global. A failed ASSERT returns from the test early, and the destructor
    // still clears the override for the tests that follow.
    struct Restore {
        ~Restore() { OverrideDisplayComposition(std::nullopt); }
    } restore;
    for (const bool composed : {true, false}) {
        SCOPED_TRACE(composed ? "composing display" : "display without compositing");
        // Set before the dialog exists, so that its set-up and its first show both see the chosen
        // state.
        OverrideDisplayComposition(composed);
        TTestDialog d;
        d.resize(400, 200);
        d.DoCreateInitia(BtOk, StReturn, false);
        d.SetFormResizable(true);
        d.show();
        QWidget* panel = d.ContentArea()->parentWidget();
        ASSERT_NE(panel, nullptr);
        auto* shadow = qobject_cast<QGraphicsDropShadowEffect*>(panel->graphicsEffect());
        ASSERT_NE(shadow, nullptr);
        // The effect stays attached in both cases and is merely switched off where nothing
        // composes. An empty region from mask() means that the window is not cut.
        EXPECT_EQ(shadow->isEnabled(), composed);
        // Without compositing the window is cut to its panel, so no margin is drawn black.
        EXPECT_EQ(d.mask(), composed ? QRegion() : QRegion(panel->geometry()));
        // The resize grip follows what is visible.
        const QRect visible = composed ? d.rect() : panel->geometry();
        // With composition the dialog is 472 by 324, so bottomRight() is (471, 323) and the
        // pointer goes to (467, 319).
        const QPoint corner = visible.bottomRight() - QPoint(4, 4);
        MovePointer(&d, corner);
        EXPECT_EQ(d.cursor().shape(), Qt::SizeFDiagCursor);
        // The press goes where the pointer is: the panel's own control when the window is cut.
        QWidget* under = d.childAt(corner);
        QWidget* receiver = under ? under : &d;
        QTest::mouseClick(receiver, Qt::LeftButton, {}, receiver->mapFrom(&d, corner));
        EXPECT_EQ(d.Resizes, 1);
        // A resize keeps the cut in step with the panel.
        d.resize(500, 260);
        EXPECT_EQ(d.mask(), composed ? QRegion() : QRegion(panel->geometry()));
    }
}
