#pragma once
// The canvas's view paints its items without saving and restoring the painter around each
// of them: every item it draws must leave the painter as it found it. These helpers paint
// one item from a plain painter and from one carrying state of its own, twice each (the
// second paint takes what the first kept), and name every field of the painter's state the
// paint left changed.
#include <QGraphicsItem>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionGraphicsItem>
#include <algorithm>
#include <functional>
#include <sstream>
#include <string>
#include <utility>

namespace testsupport {

// Everything of a painter's state that a paint could leave changed.
struct TPainterStateShot {
    QPen Pen;
    QBrush Brush, Background;
    QFont Font;
    Qt::BGMode BackgroundMode;
    QPointF BrushOrigin;
    QPainter::CompositionMode Mode;
    QPainter::RenderHints Hints;
    bool Clipping;
    QPainterPath Clip;
    qreal Opacity;
    QTransform World;
    Qt::LayoutDirection Direction;
    QRect Viewport, Window;
    bool ViewTransform, WorldMatrix;

    explicit TPainterStateShot(const QPainter& p)
        : Pen(p.pen()), Brush(p.brush()), Background(p.background()), Font(p.font()),
          BackgroundMode(p.backgroundMode()), BrushOrigin(p.brushOrigin()), Mode(p.compositionMode()),
          Hints(p.renderHints()), Clipping(p.hasClipping()), Clip(p.hasClipping() ? p.clipPath() : QPainterPath()),
          Opacity(p.opacity()), World(p.worldTransform()), Direction(p.layoutDirection()), Viewport(p.viewport()),
          Window(p.window()), ViewTransform(p.viewTransformEnabled()), WorldMatrix(p.worldMatrixEnabled())
    {
    }

    // The fields that differ from AOther, by name; empty when none does.
    std::string DifferencesFrom(const TPainterStateShot& o) const
    {
        std::ostringstream out;
        const auto field = [&out](bool same, const char* name) {
            if (!same)
                out << name << ' ';
        };
        field(Pen == o.Pen, "pen");
        field(Brush == o.Brush, "brush");
        field(Background == o.Background, "background");
        field(Font == o.Font, "font");
        field(BackgroundMode == o.BackgroundMode, "background-mode");
        field(BrushOrigin == o.BrushOrigin, "brush-origin");
        field(Mode == o.Mode, "composition-mode");
        field(Hints == o.Hints, "render-hints");
        field(Clipping == o.Clipping, "clipping");
        field(Clip == o.Clip, "clip");
        field(Opacity == o.Opacity, "opacity");
        field(World == o.World, "transform");
        field(Direction == o.Direction, "layout-direction");
        field(Viewport == o.Viewport, "viewport");
        field(Window == o.Window, "window");
        field(ViewTransform == o.ViewTransform, "view-transform");
        field(WorldMatrix == o.WorldMatrix, "world-matrix");
        return out.str();
    }
};

// The painters an item is painted from: as the page and the canvas hand it over, and one
// carrying state of its own that a paint must neither reset nor keep changed.
using TPainterSetup = std::function<void(QPainter&)>;
inline const std::pair<const char*, TPainterSetup> kPainterSetups[] = {
    {"plain", [](QPainter&) {}},
    {"carrying state",
     [](QPainter& p) {
         p.translate(13, 7);
         p.scale(1.5, 1.25);
         p.setClipRect(QRectF(-5, -5, 500, 400));
         p.setOpacity(0.8);
         p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
         p.setPen(QPen(QColor(200, 10, 10), 2.5, Qt::DashLine));
         p.setBrush(QBrush(QColor(10, 200, 10), Qt::Dense4Pattern));
         QFont font = p.font();
         font.setItalic(true);
         font.setPixelSize(17);
         p.setFont(font);
     }},
};

// The item's own paint, twice, from each painter, on a picture of the given size; the
// differences found, one line each.
inline std::string PaintLeavesPainter(QGraphicsItem* AItem, QSize APicture)
{
    std::string found;
    QImage img(APicture.expandedTo(QSize(1, 1)) + QSize(40, 40), QImage::Format_ARGB32_Premultiplied);
    for (const auto& [setupName, setup] : kPainterSetups) {
        img.fill(Qt::white);
        QPainter p(&img);
        setup(p);
        QStyleOptionGraphicsItem option;
        option.exposedRect = AItem->boundingRect();
        for (const char* round : {"first paint", "second paint"}) {
            const TPainterStateShot before(p);
            AItem->paint(&p, &option, nullptr);
            const std::string diff = TPainterStateShot(p).DifferencesFrom(before);
            if (!diff.empty())
                found += std::string(setupName) + ", " + round + ": " + diff + "\n";
        }
    }
    return found;
}

// The same for an item sized by its bounds (large bounds are cut to a screen's worth).
inline std::string PaintLeavesPainter(QGraphicsItem* AItem)
{
    const QRectF r = AItem->boundingRect();
    return PaintLeavesPainter(AItem, QSize(int(std::clamp(r.right(), 1.0, 2000.0)), int(std::clamp(r.bottom(), 1.0, 2000.0))));
}

} // namespace testsupport
