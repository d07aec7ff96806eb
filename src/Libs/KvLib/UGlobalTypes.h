#pragma once
// The fill value (plain colour or two-colour gradient) held by component properties,
// control screenshots, and a few process-wide values of the editor.
#include <QImage>
#include <QObject>
#include <QPointF>
#include <QSizeF>
#include <QString>
#include <QVariant>

#include "Tavren/UWireTypes.h"

class QBrush;
class QColor;
class QGraphicsItem;
class QPainter;
class QWidget;

enum class TColorFillKind { ftSolid, ftGradient };

struct TFillGradient {
    TAlphaColor Color = 0;
    TAlphaColor Color1 = 0;
    float ColorRatio = 0;
    float ColorRatio1 = 0;
    qint32 Angle = 0;

    void Assign(const TFillGradient& AValue) { *this = AValue; }
    // "#AARRGGBB,#AARRGGBB,ratio,ratio1,angle"
    QString ToString() const;
    void ParseString(const QString& Source);
};

class TColorValue : public QObject, public IUndoObject {
    Q_OBJECT
public:
    explicit TColorValue(QObject* AOwner = nullptr) : QObject(AOwner) {}

    TAlphaColor Color = 0;
    TColorFillKind FillKind = TColorFillKind::ftSolid;
    TFillGradient Gradient;
    bool UseGradient = false;

    // Copies colour, fill kind and gradient; UseGradient is not copied.
    void Assign(const TColorValue* AValue);
    TColorValue* Clone() const;
    bool IsEqual(const TColorValue* AColor) const;
    // The fill has no plain text form.
    [[noreturn]] QString ToString() const;

    // URL-encoded compact JSON: {"color","fillKind","gradient":{...},"useGradient"}.
    QVariant ToValue() const override;
    // An empty variant changes nothing; text that is not a JSON object raises.
    void ParseValue(const QVariant& AValue) override;
};

// Paints an item and its children (transform, opacity, clipping, stacking order).
void PaintItemTree(QPainter& APainter, QGraphicsItem* AItem);
// The same where it shows within AExposed (in the painter's present coordinates): items
// whose bounds fall outside it are passed over, their children too when they clip them.
void PaintItemTree(QPainter& APainter, QGraphicsItem* AItem, const QRectF& AExposed);
// The items of the tree under AItem (AItem among them) whose shape holds a scene point,
// topmost first as PaintItemTree stacks them; hidden and fully transparent items and the
// children an item clips away from the point are left out.
QList<QGraphicsItem*> ItemsAtInTree(QGraphicsItem* AItem, const QPointF& AScenePos);

// The graphics item type (QGraphicsItem::type()) of items whose paint leaves the painter
// as it found it: pen, brush, font, render hints, composition mode, opacity, transform
// and clipping. PaintItemTree paints them without saving and restoring the painter (it
// sets each item's transform and opacity itself); any other item is painted inside a save
// and restore. QGraphicsItem::UserType + 1.
inline constexpr int kPainterKeepingItemType = 65536 + 1;
// The solid brush such items start their drawing from: PaintItemTree hands it over, so
// each item neither sets it nor puts the caller's back.
const QBrush& KeepingItemsBrush();

// QPainter::fillRect with a plain colour, the same pixels and cheaper where it can be: the
// raster engine fills a rectangle on its fast path only without antialiasing, and a
// rectangle whose device edges fall on whole pixels under a translation (or no transform)
// covers the very same pixels either way, so such a fill is done without it.
void FillSolidRect(QPainter& APainter, const QRectF& ARect, const QColor& AColor);

// A new transparent picture of the control painted at its own size, or at that size
// times AScale (each side rounded half to even).
QImage MakeControlScreenShot(QGraphicsItem* AControl);
QImage MakeControlScreenShotScaled(QGraphicsItem* AControl, const QSizeF& AScale);
QImage MakeControlScreenShot(QWidget* AControl);
QImage MakeControlScreenShotScaled(QWidget* AControl, const QSizeF& AScale);

// The picture pair every overlay and helper control offers (T is the control itself, a
// graphics item or a widget): at its own size, and times a scale (x, y).
template <typename T>
class TControlScreenshots {
public:
    QImage MakeScreenshotWithNotScenceScale() { return MakeControlScreenShot(static_cast<T*>(this)); }
    QImage MakeScreenshotScaleSize(const QSizeF& AScale) { return MakeControlScreenShotScaled(static_cast<T*>(this), AScale); }

protected:
    ~TControlScreenshots() = default;
};

// Date and time texts in project files.
struct TWireFormatSettings {
    QString ShortDateFormat = QStringLiteral("yyyy-MM-dd hh:mm:ss");
    QChar DateSeparator = '-';
    QChar TimeSeparator = ':';
};
const TWireFormatSettings& WireFormatSettings();

// Whether the open project is a team project (set by the collaboration code).
bool IsTeamProject();
void SetTeamProject(bool AValue);

// Notices the dialog base sends about key and mouse presses in its forms.
class TFormKeyDownMessage {
public:
    TFormKeyDownMessage(quint16 AKey, QChar AKeyChart, quint16 AShift) : Key(AKey), KeyChart(AKeyChart), Shift(AShift) {}
    quint16 Key;
    QChar KeyChart;
    quint16 Shift;
};
class TFormMouseDownMessage {
public:
    TFormMouseDownMessage(Qt::MouseButton AButton, quint16 AShift, float AX, float AY)
        : Button(AButton), Shift(AShift), X(AX), Y(AY) {}
    Qt::MouseButton Button;
    quint16 Shift;
    float X;
    float Y;
};
