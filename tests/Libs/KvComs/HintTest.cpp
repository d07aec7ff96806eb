// The hint manager: hooking controls once, the show and hide cycle driven by its timer,
// and where the balloon goes near the edges of the form.
#include "Libs/KvComs/UWireHints.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

TEST(Hints, PlacementNearEdges)
{
    struct Case {
        QRect Control;
        QSize Text;
        QSize Client;
        QRect Balloon;
        int Offset;
        bool Bottom;
    };
    const std::vector<Case> cases{
        // Below the control, arrow at least 12 from the balloon's left.
        {{20, 20, 80, 24}, {50, 14}, {800, 600}, {20, 46, 62, 24}, 12, false},
        // Wider than 600: the text is cut to 600 plus margins.
        {{0, 0, 80, 24}, {900, 14}, {2000, 600}, {0, 26, 612, 24}, 12, false},
        // Near the right edge: the balloon's right side 5 inside; the arrow follows the control.
        {{760, 20, 30, 24}, {100, 14}, {800, 600}, {683, 46, 112, 24}, 77, false},
        // Near the bottom: above the control, arrow at the bottom.
        {{20, 580, 80, 16}, {50, 14}, {800, 600}, {20, 549, 62, 24}, 12, true},
    };
    for (const Case& c : cases) {
        const THintPlacement p = THintManager::ComputePlacement(c.Control, c.Text, false, c.Client);
        EXPECT_EQ(p.Balloon, c.Balloon) << c.Control.x() << "," << c.Control.y();
        EXPECT_EQ(p.CalloutOffset, c.Offset);
        EXPECT_EQ(p.ArrowAtBottom, c.Bottom);
    }
}

TEST(Hints, HookOnceShowHideAndCancel)
{
    THintManager manager;
    manager.Init(-1, 3000, true, 0xFFFACF4E, 0xFF725603, 0xFF403102);
    EXPECT_EQ(manager.TimeShow(), 3000);
    QWidget form;
    form.resize(400, 300);
    auto* button = new QPushButton(&form);
    button->setGeometry(10, 10, 80, 24);
    form.show();

    manager.SetHint(button, QStringLiteral("Twenty characters!!"), QString(), -1);
    manager.SetHint(button, QStringLiteral("Twenty characters!!!"), QString(), 250);
    EXPECT_EQ(manager.HintText(button), QStringLiteral("Twenty characters!!!"));
    EXPECT_EQ(manager.HintDelay(button), 250);
    EXPECT_EQ(manager.TimeShow(), 5000); // every SetHint sets it

    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(button, &enter);
    ASSERT_TRUE(manager.Balloon());
    EXPECT_FALSE(manager.IsBalloonVisible());
    EXPECT_EQ(manager.Timer()->interval(), 250);
    manager.TimerFired();
    EXPECT_TRUE(manager.IsBalloonVisible());
    EXPECT_EQ(manager.Timer()->interval(), 5000 + 45 * 20); // dynamic show time
    manager.TimerFired();
    EXPECT_FALSE(manager.IsBalloonVisible());

    // A press hides the balloon before the control sees it.
    QApplication::sendEvent(button, &enter);
    manager.TimerFired();
    bool hiddenFirst = false;
    QObject::connect(button, &QPushButton::pressed, [&] { hiddenFirst = !manager.IsBalloonVisible(); });
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), button->mapToGlobal(QPointF(5, 5)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(button, &press);
    EXPECT_TRUE(hiddenFirst);

    manager.CancelHint(button);
    EXPECT_FALSE(manager.HasHint(button));
    QApplication::sendEvent(button, &enter);
    EXPECT_FALSE(manager.Timer()->isActive());

    // A freed control drops its record.
    auto* other = new QPushButton(&form);
    manager.SetHint(other, QStringLiteral("x"));
    delete other;
    EXPECT_FALSE(manager.HasHint(other));
}
