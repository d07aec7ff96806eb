#include "Libs/KvLib/UGlobalTypes.h"
#include "Tavren/Tavren.Error.h"
#include "Tavren/Tavren.SystemUtils.h"
#include "Tavren/UWireJson.h"

#include <QColor>
#include <QGraphicsItem>
#include <QPaintEngine>
#include <QPainter>
#include <QStyleOptionGraphicsItem>
#include <QUrl>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

static QString FloatText(float AValue)
{
    return FloatToStrInv(double(AValue));
}

QString TFillGradient::ToString() const
{
    auto hex = [](TAlphaColor c) { return QStringLiteral("#%1").arg(c, 8, 16, QChar('0')).toUpper(); };
    return hex(Color) + ',' + hex(Color1) + ',' + FloatText(ColorRatio) + ',' + FloatText(ColorRatio1) + ','
        + QString::number(Angle);
}

// "#AARRGGBB", "#RRGGBB" or a colour name, as the platform's colour-from-text reads them.
static TAlphaColor ColorFromText(const QString& AText)
{
    const QString t = AText.trimmed();
    if (t.startsWith('#')) {
        bool ok = false;
        const uint v = t.mid(1).toUInt(&ok, 16);
        if (!ok)
            return 0;
        return t.size() <= 7 ? (v | 0xFF000000u) : v;
    }
    const QColor c = QColor::fromString(t);
    return c.isValid() ? c.rgba() : 0;
}

void TFillGradient::ParseString(const QString& Source)
{
    const QStringList parts = Source.split(',');
    if (parts.size() > 0)
        Color = ColorFromText(parts[0]);
    if (parts.size() > 1)
        Color1 = ColorFromText(parts[1]);
    if (parts.size() > 2)
        ColorRatio = float(StrToFloatDefInv(parts[2].trimmed(), 0));
    if (parts.size() > 3)
        ColorRatio1 = float(StrToFloatDefInv(parts[3].trimmed(), 0));
    if (parts.size() > 4)
        Angle = parts[4].trimmed().toInt();
}

void TColorValue::Assign(const TColorValue* AValue)
{
    if (!AValue)
        return;
    Color = AValue->Color;
    FillKind = AValue->FillKind;
    Gradient = AValue->Gradient;
}

TColorValue* TColorValue::Clone() const
{
    auto* c = new TColorValue();
    c->Assign(this);
    return c;
}

bool TColorValue::IsEqual(const TColorValue* AColor) const
{
    if (!AColor)
        return false;
    return Color == AColor->Color && FillKind == AColor->FillKind && Gradient.Color == AColor->Gradient.Color
        && Gradient.Color1 == AColor->Gradient.Color1 && Gradient.Angle == AColor->Gradient.Angle
        && SameSingle(Gradient.ColorRatio, AColor->Gradient.ColorRatio)
        && SameSingle(Gradient.ColorRatio1, AColor->Gradient.ColorRatio1);
}

QString TColorValue::ToString() const
{
    RaiseUnknownError();
}

QVariant TColorValue::ToValue() const
{
    TWireJson gradient = TWireJson::object();
    gradient["color"] = quint32(Gradient.Color);
    gradient["color1"] = quint32(Gradient.Color1);
    gradient["colorRatio"] = double(Gradient.ColorRatio);
    gradient["colorRatio1"] = double(Gradient.ColorRatio1);
    gradient["angle"] = Gradient.Angle;
    TWireJson obj = TWireJson::object();
    obj["color"] = quint32(Color);
    obj["fillKind"] = FillKind == TColorFillKind::ftGradient ? "ftGradient" : "ftSolid";
    obj["gradient"] = gradient;
    obj["useGradient"] = UseGradient;
    const QByteArray json = QByteArray::fromStdString(obj.dump());
    return QVariant(UrlEncodeSafe(QString::fromUtf8(json)));
}

void TColorValue::ParseValue(const QVariant& AValue)
{
    if (AValue.isNull() || !AValue.isValid() || AValue.toString().isEmpty())
        return;
    const QString text = UrlDecodeSafe(AValue.toString());
    TWireJson obj;
    try {
        obj = TWireJson::parse(text.toStdString());
    } catch (const std::exception& e) {
        throw Exception(QString::fromUtf8(e.what()));
    }
    if (!obj.is_object())
        throw Exception(QStringLiteral("Not a JSON object: ") + text);
    auto uintOf = [](const TWireJson& o, const char* k) -> TAlphaColor {
        const TWireJson* v = FindJsonMember(o, k);
        return v && v->is_number() ? TAlphaColor(v->get<qint64>()) : 0;
    };
    Color = uintOf(obj, "color");
    FillKind = JsonMemberString(obj, "fillKind") == QLatin1String("ftGradient") ? TColorFillKind::ftGradient
                                                                                : TColorFillKind::ftSolid;
    const TWireJson* g = FindJsonMember(obj, "gradient");
    const TWireJson empty = TWireJson::object();
    const TWireJson& gr = g ? *g : empty;
    Gradient.Color = uintOf(gr, "color");
    Gradient.Color1 = uintOf(gr, "color1");
    Gradient.ColorRatio = float(JsonMemberFloat(gr, "colorRatio"));
    Gradient.ColorRatio1 = float(JsonMemberFloat(gr, "colorRatio1"));
    Gradient.Angle = qint32(JsonMemberInt(gr, "angle"));
}

// ---- screenshots ----

const QBrush& KeepingItemsBrush()
{
    static const QBrush solid(Qt::SolidPattern);
    return solid;
}

namespace {
// Whether ARect's edges, mapped by ADevice, fall on whole pixels with ADevice at most a
// translation. Beyond +-2^15 the antialiasing rasteriser's fixed-point numbers no longer
// hold the edges, so such rectangles keep its path.
bool LandsOnWholePixels(const QTransform& ADevice, const QRectF& ARect)
{
    if (ADevice.type() > QTransform::TxTranslate || !(ARect.width() > 0) || !(ARect.height() > 0))
        return false;
    constexpr double kLimit = 32768;
    auto whole = [](double v) { return v >= -kLimit && v <= kLimit && v == std::floor(v); };
    const double left = ARect.left() + ADevice.dx(), top = ARect.top() + ADevice.dy();
    return whole(left) && whole(top) && whole(left + ARect.width()) && whole(top + ARect.height());
}
} // namespace

void FillSolidRect(QPainter& APainter, const QRectF& ARect, const QColor& AColor)
{
    // Only the raster engine: a recording or vector engine would keep the hint's changes.
    // Not under a painter clip: a clip path's soft edges are blended differently by the
    // two fills.
    if (APainter.testRenderHint(QPainter::Antialiasing) && !APainter.hasClipping() && APainter.paintEngine()
        && APainter.paintEngine()->type() == QPaintEngine::Raster
        && LandsOnWholePixels(APainter.deviceTransform(), ARect)) {
        APainter.setRenderHint(QPainter::Antialiasing, false);
        APainter.fillRect(ARect, AColor);
        APainter.setRenderHint(QPainter::Antialiasing, true);
        return;
    }
    APainter.fillRect(ARect, AColor);
}

namespace {
// Paints a visible item whose world transform (AWorld) and opacity (AOpacity) the painter
// holds, then its children. One style option serves the whole pass: building one per item
// (a font and its metrics each time) was most of the cost of a page. Saving and restoring
// the painter copies its whole state (pens, brushes, fonts, clip, the raster engine's
// fill data): items of kPainterKeepingItemType are painted without it, the walk setting
// each child's transform and opacity itself; the rest are painted inside a save/restore.
struct TTreeWalk {
    QStyleOptionGraphicsItem Option;
    QBrush CallerBrush; // what items painted inside a save are given
    // Where painting shows, in device coordinates: an item whose bounds fall outside it is
    // not painted (its children still are, unless it clips them). Null: everything.
    QRectF Exposed;
};

// Whether an item under AWorld may put a pixel where the walk shows: antialiased edges
// reach past the bounds, so the bounds are taken two pixels wider, as the scene does.
bool MayShow(const TTreeWalk& AWalk, QGraphicsItem* AItem, const QTransform& AWorld)
{
    if (AWalk.Exposed.isNull())
        return true;
    const QRectF device = AWorld.mapRect(AItem->boundingRect()).adjusted(-2, -2, 2, 2);
    return device.intersects(AWalk.Exposed);
}

void PaintVisibleItem(QPainter& APainter, QGraphicsItem* AItem, const QTransform& AWorld, qreal AOpacity,
                      TTreeWalk& AWalk)
{
    // In stacking order, bottom first (z value, then insertion), as QGraphicsItem::childItems
    // promises.
    const QList<QGraphicsItem*> children = AItem->childItems();
    auto paintChild = [&](QGraphicsItem* child) {
        const bool keeps = child->type() == kPainterKeepingItemType;
        if (keeps) {
            if (!(APainter.brush() == KeepingItemsBrush()))
                APainter.setBrush(KeepingItemsBrush());
        } else {
            APainter.save();
            APainter.setBrush(AWalk.CallerBrush);
        }
        const QTransform world = child->itemTransform(AItem) * AWorld;
        APainter.setTransform(world);
        if (const qreal opacity = child->opacity(); opacity != 1)
            APainter.setOpacity(AOpacity * opacity);
        else if (APainter.opacity() != AOpacity)
            APainter.setOpacity(AOpacity);
        PaintVisibleItem(APainter, child, world, APainter.opacity(), AWalk);
        if (!keeps)
            APainter.restore();
    };
    bool anyBehind = false, anyInFront = false;
    for (QGraphicsItem* child : std::as_const(children)) {
        if (!child->isVisible())
            continue;
        if (child->flags() & QGraphicsItem::ItemStacksBehindParent) {
            paintChild(child);
            anyBehind = true;
        } else {
            anyInFront = true;
        }
    }
    if (anyBehind) {
        APainter.setTransform(AWorld);
        APainter.setOpacity(AOpacity);
    }
    const QGraphicsItem::GraphicsItemFlags flags = AItem->flags();
    const bool clips = flags & QGraphicsItem::ItemClipsChildrenToShape;
    if (MayShow(AWalk, AItem, AWorld)) {
        // As the scene does: the exposed rectangle only for items that ask for it.
        if (flags & QGraphicsItem::ItemUsesExtendedStyleOption)
            AWalk.Option.exposedRect = AItem->boundingRect();
        AItem->paint(&APainter, &AWalk.Option, nullptr);
    } else if (clips) {
        return; // its children show only inside it
    }
    if (!anyInFront)
        return;
    if (clips) {
        APainter.save();
        APainter.setClipPath(AItem->shape(), Qt::IntersectClip);
    }
    for (QGraphicsItem* child : std::as_const(children))
        if (child->isVisible() && !(child->flags() & QGraphicsItem::ItemStacksBehindParent))
            paintChild(child);
    if (clips)
        APainter.restore();
}
} // namespace

void PaintItemTree(QPainter& APainter, QGraphicsItem* AItem) { PaintItemTree(APainter, AItem, QRectF()); }

void PaintItemTree(QPainter& APainter, QGraphicsItem* AItem, const QRectF& AExposed)
{
    if (!AItem || !AItem->isVisible())
        return;
    TTreeWalk walk;
    if (!AExposed.isNull())
        walk.Exposed = APainter.transform().mapRect(AExposed);
    walk.CallerBrush = APainter.brush();
    APainter.save();
    if (AItem->type() == kPainterKeepingItemType)
        APainter.setBrush(KeepingItemsBrush());
    if (const qreal opacity = AItem->opacity(); opacity != 1)
        APainter.setOpacity(APainter.opacity() * opacity);
    // A copy: the painter's own transform changes as the children are painted.
    const QTransform world = APainter.transform();
    PaintVisibleItem(APainter, AItem, world, APainter.opacity(), walk);
    APainter.restore();
}

namespace {
void CollectItemsAt(QGraphicsItem* AItem, const QPointF& AScenePos, QList<QGraphicsItem*>& AOut)
{
    if (!AItem->isVisible() || AItem->opacity() == 0)
        return;
    const bool hit = AItem->contains(AItem->mapFromScene(AScenePos));
    if (!hit && (AItem->flags() & QGraphicsItem::ItemClipsChildrenToShape))
        return;
    const QList<QGraphicsItem*> children = AItem->childItems(); // bottom first
    auto collect = [&](bool ABehind) {
        for (auto it = children.crbegin(); it != children.crend(); ++it)
            if (bool((*it)->flags() & QGraphicsItem::ItemStacksBehindParent) == ABehind)
                CollectItemsAt(*it, AScenePos, AOut);
    };
    collect(false);
    if (hit)
        AOut.append(AItem);
    collect(true);
}
} // namespace

QList<QGraphicsItem*> ItemsAtInTree(QGraphicsItem* AItem, const QPointF& AScenePos)
{
    QList<QGraphicsItem*> out;
    if (AItem)
        CollectItemsAt(AItem, AScenePos, out);
    return out;
}

static QSizeF ControlSize(QGraphicsItem* AControl)
{
    // Components publish their own size; other items are as large as their bounds.
    if (QGraphicsObject* o = AControl->toGraphicsObject()) {
        const QVariant w = o->property("Width");
        const QVariant h = o->property("Height");
        if (w.isValid() && h.isValid())
            return QSizeF(w.toDouble(), h.toDouble());
    }
    return AControl->boundingRect().size();
}

static QImage NewShot(const QSizeF& ASize, const QSizeF& AScale)
{
    const int w = int(std::nearbyint(ASize.width() * AScale.width()));
    const int h = int(std::nearbyint(ASize.height() * AScale.height()));
    QImage img(std::max(w, 0), std::max(h, 0), QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    return img;
}

QImage MakeControlScreenShotScaled(QGraphicsItem* AControl, const QSizeF& AScale)
{
    if (!AControl)
        return {};
    QImage img = NewShot(ControlSize(AControl), AScale);
    if (img.isNull())
        return img;
    QPainter painter(&img);
    if (painter.isActive()) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(AScale.width(), AScale.height());
        painter.setClipRect(QRectF(0, 0, img.width() / AScale.width(), img.height() / AScale.height()));
        PaintItemTree(painter, AControl);
    }
    return img;
}

QImage MakeControlScreenShot(QGraphicsItem* AControl)
{
    return MakeControlScreenShotScaled(AControl, QSizeF(1, 1));
}

QImage MakeControlScreenShotScaled(QWidget* AControl, const QSizeF& AScale)
{
    if (!AControl)
        return {};
    QImage img = NewShot(AControl->size(), AScale);
    if (img.isNull())
        return img;
    QPainter painter(&img);
    if (painter.isActive()) {
        painter.scale(AScale.width(), AScale.height());
        AControl->render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
    }
    return img;
}

QImage MakeControlScreenShot(QWidget* AControl)
{
    return MakeControlScreenShotScaled(AControl, QSizeF(1, 1));
}

// ---- process-wide values ----

const TWireFormatSettings& WireFormatSettings()
{
    static const TWireFormatSettings settings;
    return settings;
}

static std::atomic<bool> gIsTeamProject{false};

bool IsTeamProject()
{
    return gIsTeamProject.load();
}

void SetTeamProject(bool AValue)
{
    gIsTeamProject.store(AValue);
}

#include "moc_UGlobalTypes.cpp"
