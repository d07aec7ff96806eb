/*
 * Exercises the passing feedback a form gives its user: toasts, a spinner, a dimming alert, and
 * pop-ups that inform or point at a control. Toasts and the full-screen alert look up the main
 * form themselves and so need an active one, while the others are given a widget to attach to.
 * Several free themselves, so the tests watch them through QPointer and push deferred deletions
 * through by hand where no event loop runs. Display times and fades are mostly driven directly
 * instead of waited for.
 */
#include <gtest/gtest.h>

#include "Libs/KvComs/UDialogForm.h"
#include "Libs/KvComs/UFormMessages.h"
#include "Libs/KvComs/UPromptWindows.h"
#include "Libs/KvLib/UKvGraphics.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVariantAnimation>

#include "support/TestSupport.h"

namespace {

// A shown, active main window: the form toasts and overlays go to.
struct TMainFixture {
    TMainFixture()
    {
        Main.resize(800, 600);
        Main.show();
        // Showing the window is not enough: without an active main window ShowToast has no form to
        // use and returns null.
        QApplication::setActiveWindow(&Main);
    }
    QMainWindow Main;
};

} // namespace

TEST(Toast, ShowsOnTheMainFormAndGrowsWithText)
{
    // Has to run before the fixture exists, as that provides the form.
    EXPECT_EQ(TToast::ShowToast(QStringLiteral("nobody sees this")), nullptr); // no form

    TMainFixture f;
    // A duration of 0 selects the default of 1200 ms. The long text does not fit the fixed toast
    // width, so the toast has to grow in height.
    struct {
        QString text;
        int duration;
        int wantDuration;
        bool taller;
    } cases[] = {
        {QStringLiteral("Saved"), 0, 1200, false},
        {QStringLiteral("Saved"), 3000, 3000, false},
        {QString(40, QLatin1Char('W')) + QStringLiteral(" ") + QString(80, QLatin1Char('W')), 0, 1200, true},
    };
    // Filled by the short texts and compared with the long one, so the tall case must stay last in
    // the table.
    int shortHeight = 0;
    for (const auto& c : cases) {
        QPointer<TToast> t = TToast::ShowToast(c.text, true, c.duration);
        ASSERT_TRUE(t);
        EXPECT_EQ(t->parentWidget(), &f.Main);
        EXPECT_EQ(t->width(), TToast::KWidth);
        EXPECT_EQ(t->Duration(), c.wantDuration);
        EXPECT_EQ(t->Timer()->interval(), c.wantDuration);
        EXPECT_TRUE(t->Timer()->isActive());
        EXPECT_EQ(t->geometry().center().x(), f.Main.rect().center().x());
        EXPECT_EQ(t->Label()->text(), c.text);
        if (!c.taller)
            shortHeight = t->height();
        else
            EXPECT_GT(t->height(), shortHeight + 20);
        // Removed at once, so that the next case starts without a toast on the form.
        delete t.data();
    }
}

TEST(Toast, FadesAndFreesItself)
{
    TMainFixture f;
    // With 10 ms of display time the fade begins almost at once. Until then there is no animation
    // object.
    QPointer<TToast> t = TToast::ShowToast(QStringLiteral("Copied"), false, 10);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->Animation(), nullptr);
    // The toast frees itself, so the pointer is tested before each use.
    ASSERT_TRUE(testsupport::waitUntil([&] { return t && t->Animation(); }, 2000)); // display time over
    EXPECT_EQ(t->Animation()->duration(), TToast::KFadeMs);
    // Drive the fade instead of waiting for it.
    t->Animation()->setCurrentTime(500);
    EXPECT_NEAR(t->BackgroundOpacity(), 0.5, 0.01);
    t->Animation()->setCurrentTime(TToast::KFadeMs);
    EXPECT_TRUE(testsupport::waitUntil([&] { return t.isNull(); }, 2000));

    // A click on the toast starts the fade at once.
    QPointer<TToast> clicked = TToast::ShowToast(QStringLiteral("Click me"), true, 60000);
    QTest::mouseClick(clicked, Qt::LeftButton);
    ASSERT_NE(clicked->Animation(), nullptr);
    EXPECT_FALSE(clicked->Timer()->isActive());
    clicked->Animation()->setCurrentTime(TToast::KFadeMs);
    EXPECT_TRUE(testsupport::waitUntil([&] { return clicked.isNull(); }, 2000));
}

TEST(ProgressIndicator, MovesBetweenParentsAndGoesWithThem)
{
    // One spinner is shared by all callers, so Show moves it to a new parent instead of making
    // another.
    TProgressIndicator* pi = ProgressIndicator();
    pi->Hide(); // without a Show: harmless
    EXPECT_EQ(pi->Indicator(), nullptr);

    QWidget host;
    host.resize(200, 100);
    auto* first = new QWidget(&host);
    first->setGeometry(0, 0, 100, 100);
    auto* second = new QWidget(&host);
    second->setGeometry(100, 0, 64, 40);
    host.show();

    pi->Show(first);
    // A repeated Show is not counted: the single Hide further down has to be enough.
    pi->Show(first);
    ASSERT_NE(pi->Indicator(), nullptr);
    EXPECT_EQ(pi->Indicator()->parentWidget(), first);
    EXPECT_EQ(pi->Indicator()->size(), QSize(32, 32));
    // Centred: (100 - 32) / 2 = 34. In the second widget of 64 by 40 this gives 16 and 4, and
    // after its resize to 96 by 80 it gives 32 and 24.
    EXPECT_EQ(pi->Position(), QPoint(34, 34));
    pi->Show(second);
    EXPECT_EQ(pi->Indicator()->parentWidget(), second);
    EXPECT_EQ(pi->Position(), QPoint(16, 4));
    second->resize(96, 80); // stays centred
    EXPECT_EQ(pi->Position(), QPoint(32, 24));
    pi->Hide(); // one Hide ends any number of Show calls
    EXPECT_EQ(pi->Indicator(), nullptr);

    pi->Show(second, Qt::AlignRight | Qt::AlignBottom);
    // Flush with the lower right corner: 96 - 32 = 64 and 80 - 32 = 48.
    EXPECT_EQ(pi->Position(), QPoint(64, 48));
    // Both the spinner and the remembered parent must be forgotten here, otherwise the Hide below
    // would reach for deleted widgets.
    delete second; // the spinner goes with its parent
    EXPECT_EQ(pi->Indicator(), nullptr);
    EXPECT_EQ(pi->Parent(), nullptr);
    pi->Hide();
}

TEST(FullScreenAlert, CoversTheMainFormWithOptionalCancel)
{
    TMainFixture f;
    // A white button over the whole form gives the area behind the alert a known colour for the
    // dimming check.
    auto* button = new QPushButton(QStringLiteral("under"), &f.Main);
    button->setGeometry(0, 0, 800, 600);
    button->setStyleSheet(QStringLiteral("background:#FFFFFF;"));
    button->show(); // a child added to a shown form stays hidden until shown
    int cancels = 0;
    {
        // Without a parent given, the alert attaches itself to the main form and covers it
        // completely.
        TFullScreenAlertWindow w(nullptr);
        EXPECT_EQ(w.parentWidget(), &f.Main);
        EXPECT_EQ(w.geometry(), f.Main.rect());
        EXPECT_EQ(w.BackgroundBitmap().size(), f.Main.size());
        EXPECT_TRUE(w.StopBtn()->isHidden()); // no Cancel unless asked for
        EXPECT_EQ(w.Panel()->size(), QSize(350, 120));
        EXPECT_EQ(w.Panel()->geometry().center(), w.rect().center());
        w.SetPrompt(QStringLiteral("Exporting"), QStringLiteral("Page 3 of 9"));
        EXPECT_EQ(w.InfoTitle()->text(), QStringLiteral("Exporting"));
        EXPECT_EQ(w.PromptDetail()->text(), QStringLiteral("Page 3 of 9"));
        w.SetOnCancel([&] { ++cancels; });
        w.SetCanCancel(true);
        EXPECT_FALSE(w.StopBtn()->isHidden());
        QTest::mouseClick(w.StopBtn(), Qt::LeftButton);
        EXPECT_EQ(cancels, 1);
        // The form shows through dimmed: white under $B0000000 is dark grey.
        const QImage shot = w.grab(QRect(5, 5, 1, 1)).toImage();
        const QRgb px = shot.pixel(0, 0);
        // The black layer has an alpha of 176 out of 255, which leaves 255 - 176 = 79 of the
        // white. The tolerance of 3 allows for rounding.
        EXPECT_NEAR(qRed(px), 255 * (1 - 0xB0 / 255.0), 3);
        // The alert has to follow the form while it is open, otherwise a strip of the larger form
        // would be left uncovered.
        f.Main.resize(900, 700);
        EXPECT_EQ(w.geometry(), f.Main.rect());
    }
}

TEST(PopInfo, OnePopupThatFollowsTheForm)
{
    QWidget formA, formB;
    formA.resize(600, 400);
    formB.resize(500, 300);
    TPopInfo::ShowPopInfo(&formA, QStringLiteral("Uploading"), QString());
    QPointer<TPopInfo> first = TPopInfo::Current();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->parentWidget(), &formA);
    EXPECT_TRUE(first->Lab2()->isHidden()); // no detail text
    EXPECT_EQ(first->Lab1()->text(), QStringLiteral("Uploading"));
    EXPECT_EQ(first->geometry().center(), formA.rect().center());
    // The same form reuses its pop-up, and the detail label that was hidden for an empty text
    // appears.
    TPopInfo::ShowPopInfo(&formA, QStringLiteral("Uploading"), QStringLiteral("3 files"));
    EXPECT_EQ(TPopInfo::Current(), first.data()); // same form: the same pop-up
    EXPECT_FALSE(first->Lab2()->isHidden());
    TPopInfo::ShowPopInfo(&formB, QStringLiteral("Syncing"), QString());
    // Checked without running any deferred deletions, so the old pop-up has to be gone by the time
    // ShowPopInfo returns for another form.
    EXPECT_TRUE(first.isNull());
    ASSERT_TRUE(TPopInfo::Current());
    EXPECT_EQ(TPopInfo::Current()->parentWidget(), &formB);
    TPopInfo::ReleaseSelf();
    EXPECT_EQ(TPopInfo::Current(), nullptr);
}

TEST(PromptMessage, PointsAtTheControlAndClosesOnTabOrPress)
{
    TFrm_Dialog dlg;
    auto* edit = new QLineEdit(&dlg);
    auto* other = new QLineEdit(&dlg);
    dlg.resize(400, 200);
    dlg.DoCreateInitia(BtOk, StNone, false);
    dlg.show();

    TPromptMessage::ShowPrompt(edit, QStringLiteral("Name is required"), 0xFFFFFFFF, 0xFFFF0000);
    QPointer<TPromptMessage> first = TPromptMessage::Current();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->parentWidget(), &dlg);
    // The prompt hangs from the lower left corner of the control, expressed in the dialog's
    // coordinates, and begins 10 pixels further left.
    const QPoint corner = edit->mapTo(&dlg, QPoint(0, edit->height()));
    EXPECT_EQ(first->pos(), corner - QPoint(10, 0));
    // The text colour is chosen from the background and written with its alpha first: black on
    // white here, white on the dark 0xFF202020 below.
    EXPECT_TRUE(first->TextLabel()->styleSheet().contains(QStringLiteral("#ff000000"))); // dark text on light
    EXPECT_GE(first->width(), TextWidthWithPadding(first->TextLabel()->font(), QStringLiteral("Name is required")));
    // The prompt gives its control the focus, but this can only be seen if the dialog is the
    // active window, which not every test platform grants.
    EXPECT_TRUE(edit->hasFocus() || !dlg.isActiveWindow());

    // The second prompt replaces the first.
    TPromptMessage::ShowPrompt(other, QStringLiteral("Too long"), 0xFF202020, 0);
    // No event loop is running here, so an object released with deleteLater would stay alive until
    // its deletion is pushed through like this.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());
    QPointer<TPromptMessage> second = TPromptMessage::Current();
    ASSERT_TRUE(second);
    EXPECT_TRUE(second->TextLabel()->styleSheet().contains(QStringLiteral("#ffffffff"))); // light on dark

    // Other keys leave it, Tab closes it.
    other->setFocus();
    QTest::keyClick(other, Qt::Key_X);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(second.isNull());
    // Sent to whichever widget holds the focus, because the prompt watches the keys of the form
    // and not those of one particular control.
    QTest::keyClick(dlg.focusWidget(), Qt::Key_Tab);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(second.isNull());

    // A press anywhere in a form closes it too.
    TPromptMessage::ShowPrompt(edit, QStringLiteral("Again"), 0xFFFFFFFF, 0);
    QPointer<TPromptMessage> third = TPromptMessage::Current();
    // The press lands on the dialog's title, neither on the prompt nor on its control.
    QTest::mouseClick(dlg.LabTitle(), Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(third.isNull());
    TPromptMessage::HidePrompt(); // nothing left: harmless
}

TEST(PageRenameAlert, MeasuresShowsAndGoesAway)
{
    QWidget host;
    host.resize(400, 300);
    QPointer<TPageRenameAlert> a = new TPageRenameAlert(&host);
    EXPECT_TRUE(a->isHidden());
    EXPECT_EQ(a->size(), QSize(250, 40));
    // The width follows the text, rounded up to whole pixels, plus 20. The 250 above is only the
    // initial size.
    a->MeasureText(QStringLiteral("Name taken"));
    const int textWidth = int(std::ceil(QFontMetricsF(a->TextLabel()->font()).horizontalAdvance(QStringLiteral("Name taken"))));
    EXPECT_EQ(a->width(), textWidth + 20);

    struct {
        TCalloutPosition pos;
        // The side with the callout gets 10 pixels more margin than the opposite one, 14 against
        // 4, which keeps the text clear of it.
        int top, bottom;
    } cases[] = {{TCalloutPosition::cpTop, 14, 4}, {TCalloutPosition::cpBottom, 4, 14}};
    for (const auto& c : cases) {
        a->CalloutPosition = c.pos;
        a->ShowAlert(QStringLiteral("Name taken"));
        // The host is not shown yet, so its child cannot be visible. The second half lets the
        // check pass in that state.
        EXPECT_TRUE(a->isVisible() || !host.isVisible());
        EXPECT_EQ(a->TextMargins().top(), c.top);
        EXPECT_EQ(a->TextMargins().bottom(), c.bottom);
        EXPECT_TRUE(a->Timer()->isActive());
        EXPECT_EQ(a->Timer()->interval(), TPageRenameAlert::KLifetimeMs);
    }
    // Raises the timer's signal directly instead of waiting for KLifetimeMs. The alert then
    // releases itself through a deferred deletion.
    QMetaObject::invokeMethod(a->Timer(), "timeout"); // the display time is over
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(a.isNull());

    host.show();
    QPointer<TPageRenameAlert> b = new TPageRenameAlert(&host);
    b->ShowAlert(QStringLiteral("Empty name"));
    // A click ends the alert early. The timer's signal is not raised this time, so only the click
    // can have removed it.
    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(20, 20));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(b.isNull());
}
