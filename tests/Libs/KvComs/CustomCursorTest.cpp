// The drawn cursor on the main window.
#include <gtest/gtest.h>

#include "Libs/KvComs/UAppCustomCursor.h"

#include <QMainWindow>
#include <QTest>

TEST(CustomCursor, PlacedWithItsHotSpotOnTheMainWindow)
{
    QMainWindow main;
    main.setCentralWidget(new QWidget);
    main.resize(300, 300);
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    // CustomCursor() is given no window, yet the cursor must already be a child of the shown main
    // window.
    TCustomCursor* c = TCustomCursor::CustomCursor();
    ASSERT_EQ(c->parentWidget(), &main);
    EXPECT_FALSE(c->isVisible());
    EXPECT_TRUE(c->testAttribute(Qt::WA_TransparentForMouseEvents)) << "it never catches the mouse";
    QImage hand(32, 32, QImage::Format_ARGB32);
    hand.fill(Qt::red);
    TCustomCursor::SetCursor(hand, 16, 16);
    EXPECT_EQ(TCustomCursor::Size(), QSizeF(32, 32));
    const QPoint client = main.mapToGlobal(QPoint(0, 0));
    TCustomCursor::Show(client.x() + 90, client.y() + 70);
    EXPECT_TRUE(c->isVisible());
    // Show takes screen coordinates. In the window the point is (90, 70), and the hot spot comes
    // off it: 90 - 16 = 74 and 70 - 16 = 54.
    EXPECT_EQ(c->pos(), QPoint(74, 54));
    TCustomCursor::Show(client.x() + 90, client.y() + 70);
    EXPECT_EQ(c->pos(), QPoint(74, 54));
    TCustomCursor::Close();
    EXPECT_FALSE(c->isVisible());
    TCustomCursor::Close();
    EXPECT_FALSE(c->isVisible());
    // main deletes its child widgets when it goes out of scope, so Release runs first.
    TCustomCursor::Release();
}
