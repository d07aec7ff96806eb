#pragma once
// Pointer moves that always arrive.
#include <QPoint>
#include <QTest>
#include <QWidget>

// Qt drops a move to the spot where the pointer already is, and the pointer's
// last spot is left over from whichever test ran before (they run shuffled).
// A step one pixel aside first makes the move to APoint a real one.
inline void MovePointer(QWidget* AWidget, const QPoint& APoint)
{
    QTest::mouseMove(AWidget, APoint + QPoint(1, 0));
    QTest::mouseMove(AWidget, APoint);
}
