/*
 * Drives real alert boxes from the inside and checks what they return and leave behind. Apart from
 * the memo limit test, which uses the form directly, each test hands OnModal an action and then
 * makes the alert call; the action reads the box, presses keys or buttons and so ends it. The
 * action has to be set first, because the call returns only when its box is done. Results come
 * back through return values and the globals AlertModalResult and AlertCancelResult, which outlive
 * a single call.
 */
#include <gtest/gtest.h>

#include "Libs/KvComs/FormConfirmDlg.h"
#include "Libs/KvComs/FormMemStrInput.h"
#include "Libs/KvComs/FormPromptAgain.h"
#include "Libs/KvComs/UAlert.h"
#include "PCommon/Language/UMessageID.h"
#include "support/MessageOverride.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {

using testsupport::OnModal;

// Searches all descendants by object name and gives null when none has both the name and the type.
// Asking for a base class such as QAbstractButton finds push buttons and tool buttons alike.
template <class T>
T* Find(QDialog* d, const char* name)
{
    return d->findChild<T*>(QString::fromLatin1(name));
}

void Press(QDialog* d, Qt::Key key) { QTest::keyClick(d, key); }
void ClickButton(QDialog* d, const char* button) { QTest::mouseClick(Find<QAbstractButton>(d, button), Qt::LeftButton); }

} // namespace

// Each row pairs a kind of box with one way of ending it. Escape depends on the call: YesNo gives
// mrNo, YesNoCanel gives mrCancel, and the same Yes and No buttons opened through Show give
// mrCancel too.
TEST(Alert, MessageBoxResults)
{
    enum Box { Ok, YesNo, YesNoCanel, OkCanel, ShowYesNo };
    struct {
        Box box;
        std::function<void(QDialog*)> action;
        int result;
    } cases[] = {
        {YesNo, [](QDialog* d) { Press(d, Qt::Key_Escape); }, mrNo},
        {Ok, [](QDialog* d) { ClickButton(d, "BtnCloseWin"); }, mrOk},
        {YesNoCanel, [](QDialog* d) { Press(d, Qt::Key_Escape); }, mrCancel},
        {ShowYesNo, [](QDialog* d) { Press(d, Qt::Key_Escape); }, mrCancel}, // YesNo's cancel result is gone
        {YesNo, [](QDialog* d) { Press(d, Qt::Key_Return); }, mrOk},         // neither Yes nor No
        {YesNo, [](QDialog* d) { ClickButton(d, "BtnYes"); }, mrYes},
        {YesNo, [](QDialog* d) { ClickButton(d, "BtnNo"); }, mrNo},
        {YesNoCanel, [](QDialog* d) { ClickButton(d, "BtnNo"); }, mrNo},
        {OkCanel, [](QDialog* d) { ClickButton(d, "BtnCancel"); }, mrCancel},
        {OkCanel, [](QDialog* d) { ClickButton(d, "BtnOk"); }, mrOk},
    };
    for (const auto& c : cases) {
        OnModal(c.action);
        switch (c.box) {
        case Ok: TAlert::Ok(QStringLiteral("Saved.")); break;
        case YesNo: TAlert::YesNo(QStringLiteral("Keep it?")); break;
        case YesNoCanel: TAlert::YesNoCanel(QStringLiteral("Save changes?")); break;
        case OkCanel: TAlert::OkCanel(QStringLiteral("Go on?")); break;
        case ShowYesNo: TAlert::Show(TDialogButtonTypes(BtYes) | BtNo, QStringLiteral("Sure?"), QString()); break;
        }
        EXPECT_EQ(AlertModalResult, c.result) << int(c.box);
        // Must be back at 0 after every call, or the mrNo that Escape means in YesNo could carry
        // over into a later Show.
        EXPECT_EQ(AlertCancelResult, 0);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
}

// What the box shows is copied into locals by the action, since the dialog is open only during the
// call; the checks follow afterwards.
TEST(Alert, BoxShowsTextTitleAndSize)
{
    // Stays in force for the whole test, so the first box, opened without a title, has to show
    // "Notice".
    const testsupport::MessageOverride prompt(msgPrompt, QStringLiteral("Notice"));
    QString title, text;
    QSize size;
    int visibleButtons = 0;
    OnModal([&](QDialog* d) {
        auto* dlg = static_cast<TFrm_ConfirmDlg*>(d);
        title = dlg->LabTitle()->text();
        text = dlg->Label1()->text();
        size = dlg->size();
        // Counts buttons that were not explicitly hidden; an Ok box must leave exactly one.
        for (auto* b : {dlg->ButtonOK(), dlg->ButtonCancel(), dlg->ButtonYes(), dlg->ButtonNo()})
            visibleButtons += b->isHidden() ? 0 : 1;
        Press(d, Qt::Key_Return);
    });
    TAlert::Ok(QStringLiteral("Disk full."), QString(), 640, 0);
    EXPECT_EQ(title, QStringLiteral("Notice"));
    EXPECT_EQ(text, QStringLiteral("Disk full."));
    EXPECT_EQ(size.width(), 640);
    EXPECT_EQ(visibleButtons, 1);

    int calls = 0;
    OnModal([](QDialog* d) { ClickButton(d, "BtnNo"); });
    // The callback must run once, and by then AlertModalResult must already hold the button
    // pressed.
    TAlert::ShowCallback(TDialogButtonTypes(BtYes) | BtNo, QStringLiteral("?"), QStringLiteral("T"), [&] {
        ++calls;
        EXPECT_EQ(AlertModalResult, mrNo);
    });
    EXPECT_EQ(calls, 1);
}

TEST(Alert, LinkBoxLeavesTheResultAlone)
{
    // A marker value: Escape in the link box must not overwrite it, so mrYes has to be there at
    // the end.
    AlertModalResult = mrYes;
    bool linkShown = false;
    OnModal([&](QDialog* d) {
        linkShown = !Find<QWidget>(d, "Layout2")->isHidden() &&
                    Find<QLabel>(d, "Text_Link")->text().contains(QStringLiteral("Read more"));
        Press(d, Qt::Key_Escape);
    });
    TAlert::Ok(QStringLiteral("Done."), QStringLiteral("Read more"), QStringLiteral("https://example.invalid/"),
               QStringLiteral("Info"));
    EXPECT_TRUE(linkShown);
    EXPECT_EQ(AlertModalResult, mrYes);
}

// OK becomes available only when the typed text matches, ignoring case. The last row types the
// right word but leaves with Escape, which must still count as a refusal.
TEST(Alert, TypedConfirmation)
{
    struct {
        QString typed;
        bool okEnabled;
        bool clickOk; // else Escape
        bool result;
    } cases[] = {
        {QStringLiteral("DELETE"), true, true, true},
        {QStringLiteral("delete"), true, true, true},
        {QStringLiteral("remove"), false, true, false}, // a click on a disabled OK does nothing
        {QStringLiteral("DELETE"), true, false, false},
    };
    for (const auto& c : cases) {
        // Both start at the values that fail, so an action that never ran would be noticed.
        bool enabledBefore = true, enabledAfter = false;
        OnModal([&](QDialog* d) {
            auto* box = static_cast<TFrm_Input*>(d);
            enabledBefore = box->ButtonOK()->isEnabled();
            QTest::keyClicks(box->Edit(), c.typed);
            enabledAfter = box->ButtonOK()->isEnabled();
            if (c.clickOk)
                QTest::mouseClick(box->ButtonOK(), Qt::LeftButton);
            // A successful OK has already closed the box. After a click on the disabled button it
            // is still open, and Escape is needed for the call to return.
            if (d->isVisible())
                Press(d, Qt::Key_Escape);
        });
        const bool ok = TAlert::CheckInput(QString(), QStringLiteral("Type delete"), QStringLiteral("delete"),
                                           QStringLiteral("ignored"));
        EXPECT_FALSE(enabledBefore) << c.typed.toStdString();
        EXPECT_EQ(enabledAfter, c.okEnabled) << c.typed.toStdString();
        EXPECT_EQ(ok, c.result) << c.typed.toStdString();
    }
}

// Covers both forms of the input box: the memo for several lines, ended by Escape, and the single
// edit, ended by Return.
TEST(Alert, InputTextReturnsWhatWasTyped)
{
    int labelHeight = 0;
    bool memoShown = false;
    OnModal([&](QDialog* d) {
        auto* box = static_cast<TFrm_Input*>(d);
        labelHeight = box->Text1()->height();
        memoShown = !box->Memo()->isHidden() && box->Edit()->isHidden();
        // Puts the cursor behind the given text, so the typed " more" makes "start more".
        box->Memo()->moveCursor(QTextCursor::End);
        QTest::keyClicks(box->Memo(), QStringLiteral(" more"));
        Press(d, Qt::Key_Escape);
    });
    const QString text = TAlert::InputText(true, QStringLiteral("start"), QStringLiteral("one\rtwo\rthree"),
                                           QStringLiteral("Notes"));
    // The prompt has three lines parted by \r, and the label is expected to be 60 high for them.
    EXPECT_EQ(labelHeight, 60);
    EXPECT_TRUE(memoShown);
    EXPECT_EQ(text, QStringLiteral("start more")); // returned whatever ended the box
    EXPECT_EQ(AlertModalResult, mrCancel);

    // One line: Return in the edit is OK.
    OnModal([](QDialog* d) {
        auto* box = static_cast<TFrm_Input*>(d);
        QTest::keyClicks(box->Edit(), QStringLiteral("Page 2"));
        QTest::keyClick(box->Edit(), Qt::Key_Return);
    });
    EXPECT_EQ(TAlert::InputText(false, QString(), QString(), QString()), QStringLiteral("Page 2"));
    EXPECT_EQ(AlertModalResult, mrOk);
}

// Sets a text 100 characters over the limit and expects exactly the limit back, so the surplus is
// cut and the text is not refused.
TEST(Alert, MemoIsLimited)
{
    TFrm_Input box;
    box.SetIsMultiLine(true);
    box.SetText(QString(TFrm_Input::KMemoMaxLength + 100, QLatin1Char('x')));
    EXPECT_EQ(box.Text().length(), TFrm_Input::KMemoMaxLength);
}

// The flag goes in as true; ticking the check box turns it to false and leaving it alone keeps it
// true. The answer is mrYes either way, so the tick does not affect the result.
TEST(Alert, PromptAgainKeepsOrClearsTheFlag)
{
    struct {
        bool tick;
        bool flagAfter;
    } cases[] = {{false, true}, {true, false}};
    for (const auto& c : cases) {
        bool flag = true;
        QString title;
        // Starts as true so that the later check fails unless the action really found the help
        // area hidden.
        bool helpShown = true;
        OnModal([&](QDialog* d) {
            auto* box = static_cast<TFrm_PromptAgain*>(d);
            title = box->LabTitle()->text();
            helpShown = !box->Lay_Help()->isHidden();
            EXPECT_FALSE(box->CheckBox()->isChecked());
            if (c.tick)
                box->CheckBox()->setChecked(true);
            ClickButton(d, "BtnYes");
        });
        const int r = TAlert::PromptAgain(TDialogButtonTypes(BtYes) | BtNo, QStringLiteral("Overwrite?"), flag,
                                          QString(), QString(), QStringLiteral("Overwrite"));
        EXPECT_EQ(r, mrYes);
        EXPECT_EQ(AlertModalResult, mrYes);
        EXPECT_EQ(flag, c.flagAfter);
        EXPECT_EQ(title, QStringLiteral("Overwrite"));
        EXPECT_FALSE(helpShown);
    }
}
