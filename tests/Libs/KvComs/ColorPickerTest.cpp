// The screen colour picker over a frozen picture of the main window.
#include <gtest/gtest.h>

#include "Libs/KvComs/KvColorPicker.h"
#include "Libs/KvComs/UAppStatus.h"

#include <QLabel>
#include <QMainWindow>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

#include "support/PointerMoves.h"

namespace {
// A main window painted in four known quarters.
class Painted : public QWidget {
protected:
    // The left half is red and the right half blue over the full height, so an expected colour
    // depends on x alone. In the 400 pixel wide form the border is at x = 200. The blue width is
    // taken as the remainder, which leaves no gap at an odd width.
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(0, 0, width() / 2, height(), Qt::red);
        p.fillRect(width() / 2, 0, width() - width() / 2, height(), Qt::blue);
    }
};

// Shows a 400 by 300 form and puts the picker in its bottom right corner, away from the points the
// tests probe. The manager is released on both sides so that no status carries over between tests.
struct Fixture {
    QMainWindow form;
    TPicker* picker;
    Fixture()
    {
        ReleaseAppStatusManager();
        form.setCentralWidget(new Painted);
        form.resize(400, 300);
        picker = new TPicker(form.centralWidget());
        picker->move(390, 290);
        form.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&form));
    }
    ~Fixture() { ReleaseAppStatusManager(); }
};
} // namespace

TEST(ColorPicker, LeftClickReportsThePixelUnderThePointer)
{
    Fixture f;
    f.picker->Start();
    TPickPanel* panel = f.picker->PickPanel();
    ASSERT_NE(panel, nullptr);
    // The panel covers the whole form, so positions on the panel and on the form are the same
    // numbers.
    EXPECT_EQ(panel->geometry(), f.form.rect());
    EXPECT_EQ(AppStatusManager()->AppStatus(), TWireAppStatus::asSuspend);
    QSignalSpy picked(f.picker, &TPicker::PickColorChanged);
    MovePointer(panel, QPoint(300, 150));
    EXPECT_EQ(panel->ColorValueLabel()->text(), "#0000FF");
    EXPECT_EQ(panel->CursorPosLabel()->text(), "x,y=(300,150)");
    // The last move was over blue at x = 300. The click must report red from its own position, not
    // the colour last hovered.
    QTest::mouseClick(panel, Qt::LeftButton, {}, QPoint(50, 150));
    ASSERT_EQ(picked.count(), 1);
    EXPECT_EQ(picked.first().at(1).value<TAlphaColor>(), 0xFFFF0000u);
    EXPECT_NE(f.picker->PickPanel(), nullptr) << "the owner stops the picker";
    f.picker->Stop();
    EXPECT_EQ(AppStatusManager()->AppStatus(), TWireAppStatus::asNormal);
}

TEST(ColorPicker, RightClickAndEscapeGiveUp)
{
    // Each way of giving up gets its own form. The picker closes its panel and restores the status
    // itself, with no call to Stop().
    for (bool escape : {false, true}) {
        Fixture f;
        f.picker->Start();
        QSignalSpy picked(f.picker, &TPicker::PickColorChanged);
        TPickPanel* panel = f.picker->PickPanel();
        if (escape)
            QTest::keyClick(panel, Qt::Key_Escape);
        else
            QTest::mouseClick(panel, Qt::RightButton, {}, QPoint(50, 50));
        EXPECT_EQ(f.picker->PickPanel(), nullptr);
        EXPECT_EQ(picked.count(), 0);
        EXPECT_EQ(AppStatusManager()->AppStatus(), TWireAppStatus::asNormal);
    }
}

TEST(ColorPicker, AnotherStatusIsLeftAlone)
{
    Fixture f;
    // With asPreview already held, Start() cannot take asSuspend, and Stop() must not end a status
    // the picker did not set.
    SetAppStatus(TWireAppStatus::asPreview);
    f.picker->Start();
    EXPECT_EQ(AppStatusManager()->AppStatus(), TWireAppStatus::asPreview);
    f.picker->Stop();
    EXPECT_EQ(AppStatusManager()->AppStatus(), TWireAppStatus::asPreview);
}

TEST(ColorPicker, MagnifierShowsBlackOutsideThePicture)
{
    Fixture f;
    f.picker->Start();
    TMagnifier* m = f.picker->PickPanel()->Magnifier();
    MovePointer(f.picker->PickPanel(), QPoint(2, 3));
    EXPECT_EQ(m->MousePos(), QPoint(2, 3));
    EXPECT_EQ(m->CellColor(0, 0), 0xFF000000u);  // (-8, -7)
    EXPECT_EQ(m->CellColor(10, 10), 0xFFFF0000u); // under the pointer
    // CellColor takes the row first, and cell (10, 10) is the pointer. Row 7, column 8 is
    // therefore x = 2 + 8 - 10 = 0 and y = 3 + 7 - 10 = 0, the first pixel of the picture.
    EXPECT_EQ(m->CellColor(7, 8), 0xFFFF0000u);   // (0, 0)
    const QImage shot = m->grab().toImage();
    EXPECT_EQ(QColor(shot.pixel(5, 5)), QColor(Qt::black));
    EXPECT_EQ(QColor(shot.pixel(185, 185)), QColor(Qt::red));
    f.picker->Stop();
}

TEST(ColorPicker, InformationCardJumpsAwayFromThePointer)
{
    Fixture f;
    f.picker->Start();
    TPickPanel* panel = f.picker->PickPanel();
    QWidget* card = panel->PickColorShower();
    EXPECT_EQ(card->pos(), QPoint(0, 0));
    MovePointer(panel, QPoint(10, 10));
    // The card measures 208 by 260, so in the opposite corner it starts at (192, 40). The pointer
    // at (390, 290) then falls on it and sends it back to the origin.
    EXPECT_EQ(card->pos(), QPoint(400 - 208, 300 - 260));
    MovePointer(panel, QPoint(390, 290));
    EXPECT_EQ(card->pos(), QPoint(0, 0));
    f.picker->Stop();
}

TEST(ColorPicker, PositionLabelRoundsThePointer)
{
    Fixture f;
    f.picker->Start();
    // The event is built by hand because the position needs fractions, which QPoint cannot hold:
    // 10.6 rounds up to 11 and 20.4 down to 20.
    QMouseEvent move(QEvent::MouseMove, QPointF(10.6, 20.4), f.picker->PickPanel()->mapToGlobal(QPointF(10.6, 20.4)),
                     Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(f.picker->PickPanel(), &move);
    EXPECT_EQ(f.picker->PickPanel()->CursorPosLabel()->text(), "x,y=(11,20)");
    f.picker->Stop();
}
