// The head of an arrow line: where its two strokes end for the line's direction.
#include "editor/interaction/UWireArrowLine.h"

#include <QImage>
#include <QPainter>
#include <QPen>
#include <gtest/gtest.h>

TEST(ArrowHead, StrokesOpenBackTowardsTheStart)
{
    struct Case {
        const char* Name;
        QPointF From, To, A, B;
    };
    const Case cases[] = {
        {"right", {0, 0}, {100, 0}, {92.98, 3.84}, {92.98, -3.84}},
        {"left", {100, 0}, {0, 0}, {7.02, -3.84}, {7.02, 3.84}},
        // Upwards (dy < 0) the head opens downwards; downwards it opens upwards.
        {"up", {0, 100}, {0, 0}, {3.84, 7.02}, {-3.84, 7.02}},
        {"down", {0, 0}, {0, 100}, {-3.84, 92.98}, {3.84, 92.98}},
        // Equal points count as pointing down: strokes up-left and up-right.
        {"equal points", {50, 50}, {50, 50}, {46.16, 42.98}, {53.84, 42.98}},
    };
    for (const Case& c : cases) {
        const auto [a, b] = ArrowHeadPoints(c.From, c.To, 8, 0.5);
        EXPECT_NEAR(a.x(), c.A.x(), 0.01) << c.Name;
        EXPECT_NEAR(a.y(), c.A.y(), 0.01) << c.Name;
        EXPECT_NEAR(b.x(), c.B.x(), 0.01) << c.Name;
        EXPECT_NEAR(b.y(), c.B.y(), 0.01) << c.Name;
        // Each stroke is as long as the head.
        EXPECT_NEAR(QLineF(c.To, a).length(), 8, 0.01) << c.Name;
    }
}

TEST(ArrowHead, ZeroLengthLineStillDrawsItsHead)
{
    QImage image(40, 40, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    {
        QPainter p(&image);
        DrawArrowLine(p, QPointF(20, 30), QPointF(20, 30), QPen(Qt::black, 1), 8, 0.5);
    }
    int dark = 0;
    for (int y = 20; y < 30; ++y)
        for (int x = 14; x < 27; ++x)
            dark += qGray(image.pixel(x, y)) < 128 ? 1 : 0;
    EXPECT_GT(dark, 8);
}
