/*
 * Keeps a locked, program-wide set of objects under destruction and prepares painters with the
 * application's default font. The set stores bare addresses that serve as keys and are not
 * dereferenced, so asking about a half-destroyed object is possible. An address stays marked from
 * SetDestroying until ClearDestroying.
 */
#include "Libs/KvComs/UPromptRoutines.h"

#include <QFont>
#include <QGuiApplication>
#include <QMutex>
#include <QPainter>
#include <QPen>
#include <QSet>
#include <cmath>

namespace {
QMutex gDestroyingLock;
QSet<const QObject*>& DestroyingSet()
{
    static QSet<const QObject*> s;
    return s;
}
} // namespace

bool IsDestroying(const QObject* AObject)
{
    if (!AObject)
        return true;
    QMutexLocker lock(&gDestroyingLock);
    return DestroyingSet().contains(AObject);
}

void SetDestroying(const QObject* AObject)
{
    if (!AObject)
        return;
    QMutexLocker lock(&gDestroyingLock);
    DestroyingSet().insert(AObject);
}

// Without this step a new object that happens to get the same address would be reported as being
// destroyed.
void ClearDestroying(const QObject* AObject)
{
    QMutexLocker lock(&gDestroyingLock);
    DestroyingSet().remove(AObject);
}

QString QueryDefaultFontFamilyName()
{
    return QGuiApplication::font().family();
}

float QueryDefaultFontSizeValue()
{
    const QFont f = QGuiApplication::font();
    // Qt reports -1 here for a font whose size was set in pixels; 12 points stand in then.
    if (f.pointSizeF() > 0)
        return float(f.pointSizeF());
    return 12.0f;
}

void SetCanvasFont(QPainter& ACanvas, TAlphaColor AColor, TFontStyles AStyle, float ASize)
{
    // Starts from the painter's current font, so attributes not set below carry over.
    QFont font = ACanvas.font();
    font.setBold(AStyle.testFlag(TFontStyle::fsBold));
    font.setItalic(AStyle.testFlag(TFontStyle::fsItalic));
    font.setUnderline(AStyle.testFlag(TFontStyle::fsUnderline));
    font.setStrikeOut(AStyle.testFlag(TFontStyle::fsStrikeOut));
    font.setFamily(QueryDefaultFontFamilyName());
    // NaN is not "0 or below", so it goes on unchanged, as the callers expect.
    const float size = (ASize > 0 || std::isnan(ASize)) ? ASize : QueryDefaultFontSizeValue();
    // A QFont cannot hold a size that is not a number: the painter keeps its size then.
    if (!std::isnan(size))
        font.setPointSizeF(size);
    ACanvas.setFont(font);
    ACanvas.setPen(QPen(QColor::fromRgba(AColor)));
}
