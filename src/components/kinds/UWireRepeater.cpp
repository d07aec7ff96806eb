/*
 * Lays out a grid of cells that repeat one template: pure geometry first, then the cell group,
 * then the repeater that owns the cells. The template's XML is kept as the seed; a size change
 * reaches DoSizeChanged, which refreshes the seed and lets RegenerateItems delete cells outside
 * the new grid and create the missing ones, after which LayoutItems places them. FInLayout and
 * FCanCreateItems stop a size set by the layout itself from starting another round. Attached cells
 * are copies of the template, while detached ones keep content of their own.
 */
#include "components/kinds/UWireRepeater.h"
#include "Libs/KvLib/UGlobalTypes.h"

#include <QPainter>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <algorithm>
#include <cmath>

#include "Libs/KvComs/UAlert.h"
#include "PCommon/Consts/UWirefoldOptions.h"
#include "PCommon/Language/UMessageID.h"
#include "Tavren/Tavren.Error.h"
#include "Tavren/Tavren.Logger.h"
#include "Tavren/USysUtils.h"
#include "components/model/UWireControlXmlFixup.h"
#include "components/model/UWorkerCanvas.h"
#include "editor/canvas/UUndoManager.h"
#include "editor/canvas/UWireCanvasLayers.h"
#include "editor/canvas/UWirePageWorker.h"

namespace {
constexpr TAlphaColor kSelectBlue = 0xFF007FFF;
constexpr float kMinCell = 10;

const QString kSeedError = QStringLiteral("Error. Repeater''s seed cannot create.");

// Distance from one cell's start to the next, with size and gap held to sane lower limits. A size
// of 4 with a gap of -3 gives 10 + 0 = 10, so the result is at least 10 for ordinary numbers.
float CellStep(float ASize, float AGap)
{
    // A stored size of 0 would divide by 0 (and Ceil of infinity never ends a loop).
    return std::max(ASize, kMinCell) + std::max(AGap, 0.0f);
}

// Number of steps needed to cover a length, counting a partly covered last one. A length of 250
// with a step of 120 gives 2.08, so 3 cells. The result stays within 1 to 10000, which bounds the
// loops that create cells.
int CeilCount(float ALength, float AStep)
{
    // Written as a negated comparison so that a NaN step also takes this exit, as would zero or a
    // negative step.
    if (!(AStep > 0) || !std::isfinite(ALength))
        return 1;
    const double n = std::ceil(double(ALength) / double(AStep));
    return int(std::clamp(n, 1.0, 10000.0));
}

// Rounds halves to the even neighbour under the default rounding mode: 2.5 gives 2 and 3.5 gives
// 4. The separator positions depend on this when half a gap is not whole.
float RoundEvenF(float AValue)
{
    return float(std::nearbyint(AValue));
}

void SetRangeValue(std::unique_ptr<TRange>& ARange, float AValue)
{
    ARange->SetValue(AValue);
}
} // namespace

// ---- geometry ----

int TRepeaterGeometry::ColsFor(float AWidth) const
{
    // A vertical layout has one column whatever the width is. Otherwise a column that is only
    // partly visible counts too.
    return Layout == TRepeatLayout::rlVert ? 1 : CeilCount(AWidth, CellStep(ItemWidth, HoriGap));
}

int TRepeaterGeometry::RowsFor(float AHeight) const
{
    return Layout == TRepeatLayout::rlHori ? 1 : CeilCount(AHeight, CellStep(ItemHeight, VertGap));
}

// Cell origin inside the repeater: index times size plus gap, moved in by the border. With width
// 100, gap 20 and border 1, column 2 starts at 241. LayoutItems uses the same formula on the real
// cells, so change both together.
QRectF TRepeaterGeometry::CellRect(int ARow, int ACol) const
{
    return QRectF(ACol * (ItemWidth + HoriGap) + Border, ARow * (ItemHeight + VertGap) + Border, ItemWidth, ItemHeight);
}

// Outer size that shows all cells whole. There is one gap fewer than there are cells, hence the
// subtraction: three columns of 100 with gap 20 and border 1 need 360 - 20 + 2 = 342.
QSizeF TRepeaterGeometry::FitSize(int ARows, int ACols) const
{
    return QSizeF((ItemWidth + HoriGap) * ACols - HoriGap + 2 * Border, (ItemHeight + VertGap) * ARows - VertGap + 2 * Border);
}

// Next width when a column is asked for. If the last column is cut off, the width only grows until
// that column is whole: with three columns of 100 and gap 20, 300 becomes 340. If they already
// fit, one more step is added, so 340 becomes 460.
float TRepeaterGeometry::AppendedWidth(float AWidth, int ACols) const
{
    float w = (ItemWidth + HoriGap) * ACols - HoriGap + 2 * Border;
    if (AWidth >= w)
        w += ItemWidth + HoriGap;
    return w;
}

float TRepeaterGeometry::AppendedHeight(float AHeight, int ARows) const
{
    float h = (ItemHeight + VertGap) * ARows - VertGap + 2 * Border;
    if (AHeight >= h)
        h += ItemHeight + VertGap;
    return h;
}

// Lines in the middle of the gaps between rows and between columns, in the repeater's own
// coordinates. There is none before the first or after the last cell, so 3 rows give at most 2
// lines. s is the line thickness and m the margin kept free at both ends.
std::vector<TSeparatorLine> RepeaterSeparatorLines(const TRepeaterGeometry& G, int ARows, int ACols, const QSizeF& ASize,
                                                   float s, float m)
{
    std::vector<TSeparatorLine> lines;
    const float t = G.Border;
    const float half = s / 2;
    // The fractional part of half the thickness, 0.5 for 1 and 0 for 2. Taking it off the position
    // puts the edges of the stroke on whole pixels: a 1 wide line meant for 110 is centred at
    // 109.5 and covers 109 to 110.
    const float frac = half - std::floor(half);
    const float x0 = half + m + t, x1 = float(ASize.width()) - m - half - t;
    // A margin or border that uses up the whole length leaves no room, so no line of this
    // direction is made.
    if (x1 > x0)
        for (int e = 1; e <= ARows - 1; ++e) {
            // With height 100, gap 20 and no border, the first line lies at 120 - 10 = 110, the
            // middle of the gap. Positions at or past the lower edge are dropped, since the last
            // row may be cut off.
            float y = (G.ItemHeight + G.VertGap) * e - RoundEvenF(G.VertGap / 2) + t;
            if (y < ASize.height()) {
                y -= frac;
                lines.push_back({QPointF(x0, y), QPointF(x1, y)});
            }
        }
    const float y0 = half + m + t, y1 = float(ASize.height()) - m - half - t;
    if (y1 > y0)
        for (int h = 1; h <= ACols - 1; ++h) {
            float x = (G.ItemWidth + G.HoriGap) * h - RoundEvenF(G.HoriGap / 2) + t;
            if (x < ASize.width()) {
                x -= frac;
                lines.push_back({QPointF(x, y0), QPointF(x, y1)});
            }
        }
    return lines;
}

// Finds the gap edge within g of the mouse position by walking along the cells. The edge where a
// cell ends stands for resizing the cell, and the edge where the gap ends for resizing the gap.
// The vertical pass runs second and overwrites Mode, Bounds and MinPos, so where both match the
// vertical result wins, though both flags stay set.
TGaperPlacement PlaceRepeaterGaper(const TRepeaterGeometry& G, const QSizeF& ASize, const QSizeF& AFrameSize,
                                   const QPointF& APos, float g)
{
    TGaperPlacement r;
    const float t = G.Border;
    const float W = float(ASize.width()), H = float(ASize.height());
    if (G.Layout != TRepeatLayout::rlVert && G.ItemWidth > 0) {
        float x = t;
        for (;;) {
            // x now stands at the right edge of a cell. The walk ends once that edge reaches the
            // inner side of the frame, so the outer edge of the last cell is not offered. A
            // positive ItemWidth is what makes the loop advance.
            x += G.ItemWidth;
            if (!(x < W - t))
                break;
            // Without a gap the edge is the gap's: only a gap changes there.
            if (G.HoriGap > 0 && x - g < APos.x() && APos.x() < x + g) {
                r.Hori = true;
                r.Found = true;
                r.Mode = TGaperMode::gmHori;
                r.ReferencePoint = -G.ItemWidth;
                r.Bounds = QRectF(QPointF(x, 0), QPointF(x + G.HoriGap, AFrameSize.height()));
                r.DownPos = TGaperDownMode::dpLeft;
                // Lowest position the drag may reach: the start of this cell plus the minimum cell
                // size. For the first cell, with width 100 and no border, that is 100 - 100 + 10 =
                // 10.
                r.MinPos = x - G.ItemWidth + kMinCell;
                break;
            }
            // x moves on to the far side of the gap, the start of the next cell. With width 100,
            // gap 20 and g = 3, a mouse at 119 lies between 117 and 123 and matches here, giving
            // bounds from 100 to 120.
            x += G.HoriGap;
            if (x - g < APos.x() && APos.x() < x + g) {
                r.Hori = true;
                r.Found = true;
                r.Mode = TGaperMode::gmHori;
                r.ReferencePoint = 0;
                r.Bounds = QRectF(QPointF(x - G.HoriGap, 0), QPointF(x, AFrameSize.height()));
                r.DownPos = TGaperDownMode::dpRight;
                r.MinPos = x - G.HoriGap - G.ItemWidth + kMinCell;
                break;
            }
        }
    }
    // Same walk along the rows. A horizontal layout has one row and so skips it.
    if (G.Layout != TRepeatLayout::rlHori && G.ItemHeight > 0) {
        float y = t;
        for (;;) {
            y += G.ItemHeight;
            if (!(y < H - t))
                break;
            if (G.VertGap > 0 && y - g < APos.y() && APos.y() < y + g) {
                r.Vert = true;
                r.Found = true;
                r.Mode = TGaperMode::gmVert;
                r.ReferencePoint = -G.ItemHeight;
                r.Bounds = QRectF(QPointF(0, y), QPointF(AFrameSize.width(), y + G.VertGap));
                r.DownPos = TGaperDownMode::dpTop;
                r.MinPos = y - G.ItemHeight + kMinCell;
                break;
            }
            y += G.VertGap;
            if (y - g < APos.y() && APos.y() < y + g) {
                r.Vert = true;
                r.Found = true;
                r.Mode = TGaperMode::gmVert;
                r.ReferencePoint = 0;
                r.Bounds = QRectF(QPointF(0, y - G.VertGap), QPointF(AFrameSize.width(), y));
                r.DownPos = TGaperDownMode::dpBottom;
                r.MinPos = y - G.VertGap - G.ItemHeight + kMinCell;
                break;
            }
        }
    }
    return r;
}

// ---- TWireRepeaterItem ----

void TWireRepeaterItem::Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                                   int AZOrder)
{
    // The base must set itself up first, because the calls below replace its defaults with those
    // of a cell.
    TWireCreateChildableGroup::Initialize(AParentGroup, AComTypeID, APageLayer, AZOrder);
    SetColor(0x00000000);
    SetIsAutoSize(true);
    SetIsIgnoreParentGroupEdit(true);
    SetIsSupportSetAsSource(false);
    SetIsSupportSetAsTarget(false);
    SetChildrenCoordinateMode(TGroupChildCoordinateMode::cmRelative);
    SetIsChildrenLayoutAutoSize(false);
    SetIsAllowEmpty(true);
    SetCanEdited(false);
    SetCanMove(false);
    // Content reaching beyond the cell is cut at its edge instead of painting over the neighbours.
    setFlag(QGraphicsItem::ItemClipsChildrenToShape, true);
    SetIsLocked(true, false);
    FIsDetached = false;
}

// Null when the cell has no parent or sits in another kind of group, so the callers test the
// result.
TWireRepeater* TWireRepeaterItem::Repeater() const
{
    return qobject_cast<TWireRepeater*>(ParentGroup());
}

QString TWireRepeaterItem::GetDisplayName() const
{
    return MessageTexts[msgComTitleRepeaterItem];
}

void TWireRepeaterItem::SetIsMouseDownCell(bool AValue)
{
    if (FIsMouseDown == AValue)
        return;
    FIsMouseDown = AValue;
    Repaint();
}

// At least one cell must stay attached to serve as the template. With three cells of which two are
// detached, the count is 1 and the last one is refused.
bool TWireRepeaterItem::CanDetach() const
{
    TWireRepeater* r = Repeater();
    if (!r)
        return false;
    int attached = 0;
    for (TWireRepeaterItem* c : r->Cells())
        if (!c->IsDetached())
            ++attached;
    return attached > 1;
}

// Detaching only sets the flag and is silently refused when CanDetach says no. Attaching throws
// away the cell's own content and rebuilds it from the template. When this cell is itself what
// GetTemplateItem falls back to, there is nothing to copy and just the flag is cleared.
void TWireRepeaterItem::SetIsDetached(bool AValue)
{
    if (AValue == FIsDetached)
        return;
    if (AValue) {
        if (!CanDetach())
            return;
        FIsDetached = true;
    } else {
        // Re-attaching copies the template again.
        TWireRepeater* r = Repeater();
        TWireRepeaterItem* tpl = r ? r->GetTemplateItem() : nullptr;
        if (r && tpl && tpl != this) {
            // The template's children are turned into text before anything is deleted. The cell
            // itself is not part of the text, so its row, column and place remain.
            QString sheet = QStringLiteral("<Sheet>");
            for (TWireComponent* c : tpl->Items())
                sheet += ComponentXmlText(c);
            sheet += QStringLiteral("</Sheet>");
            SelNone(false);
            // Works on a copied list, since deleting changes Items(). The removal is announced
            // while the components still exist, and the loop runs from the end.
            const TWireComList old = Items();
            NotificationComsRemove(old);
            for (int i = int(old.size()) - 1; i >= 0; --i)
                DeleteCom2(old[i], false, false);
            RenewControlIDsInXML(sheet, -1);
            TWireComList made;
            CreateComItemsByXMLStr(sheet, &made, QPointF(0, 0), TCreateComFromXMLZOrderMode::zmAuto, false);
            for (TWireComponent* c : made)
                c->SetHitTest(false);
            // The new children have to be hooked to the repeater as the old ones were;
            // CreateCellItem does the same for whole cells.
            r->HookComponent(this);
        }
        FIsDetached = false;
    }
    Repaint();
}

// Fits the cell around all of its descendants, nested ones included. An empty cell keeps its place
// and size.
void TWireRepeaterItem::RefreshLayout()
{
    TWireComList all;
    GetAllChildComs(all);
    if (all.isEmpty())
        return;
    QRectF u;
    for (TWireComponent* c : all)
        u = u.isNull() ? c->sceneBoundingRect() : u.united(c->sceneBoundingRect());
    if (!ParentGroup())
        return;
    const QRectF r = ParentGroup()->mapRectFromScene(u);
    // Switched off while the size is set, so that fitting the cell to its content does not in turn
    // scale that content. The former setting is put back afterwards.
    const bool follow = IsAllowChildChangeByResize();
    SetIsAllowChildChangeByResize(false);
    SetPoisition(float(r.x()), float(r.y()));
    SetSize(r.size());
    SetIsAllowChildChangeByResize(follow);
}

// Entering a cell also puts the repeater into editing, and the pressed mark goes away. Leaving the
// cell does not end the repeater's editing here.
void TWireRepeaterItem::doSetIsEditing(bool AValue)
{
    TWireCreateChildableGroup::doSetIsEditing(AValue);
    if (AValue)
        if (TWireRepeater* r = Repeater()) {
            r->SetIsEditing(true);
            SetIsMouseDownCell(false);
        }
}

// In preview the cell stops taking hits. Leaving preview does not switch them on again here.
void TWireRepeaterItem::DoSetIsPreview(bool AValue)
{
    TWireCreateChildableGroup::DoSetIsPreview(AValue);
    if (AValue)
        SetHitTest(false);
}

void TWireRepeaterItem::DrawComponent(QPainter& ACanvas)
{
    TWireCreateChildableGroup::DrawComponent(ACanvas);
    TWireRepeater* r = Repeater();
    if (!r || !IsDrawingEnabled() || GetIsPreview())
        return;
    // A small blue triangle, 8 units along each side of the top left corner, marks a detached cell
    // while the repeater is selected. Like the pressed tint below, it is an editing aid and is
    // left out of preview.
    if (FIsDetached && r->IsSelected()) {
        ACanvas.save();
        ACanvas.setPen(Qt::NoPen);
        ACanvas.setBrush(QColor::fromRgba(kSelectBlue));
        const QPointF pts[3] = {QPointF(0, 8), QPointF(0, 0), QPointF(8, 0)};
        ACanvas.drawPolygon(pts, 3);
        ACanvas.restore();
    }
    if (FIsMouseDown && r->IsSelected() && r->isVisible()) {
        ACanvas.save();
        ACanvas.setOpacity(ACanvas.opacity() * 0.1);
        FillSolidRect(ACanvas, LocalRect(), QColor::fromRgba(kSelectBlue));
        ACanvas.restore();
    }
}

void TWireRepeaterItem::PropertyToXML(pugi::xml_node AComNode)
{
    TWireCreateChildableGroup::PropertyToXML(AComNode);
    TWireComXmlReader& r = *XmlReader();
    r.SetComXmlNode(AComNode);
    r.WriteXmlInteger(QStringLiteral("row"), FRow);
    r.WriteXmlInteger(QStringLiteral("col"), FCol);
    // The key is spelled the same way in XMLToProperty. Changing it in one place, or in both,
    // would lose the flag of sheets already saved.
    r.WriteXmlBoolean(QStringLiteral("isDetched"), FIsDetached);
}

void TWireRepeaterItem::XMLToProperty(const pugi::xml_node& AComNode)
{
    TWireCreateChildableGroup::XMLToProperty(AComNode);
    TWireComXmlReader& r = *XmlReader();
    r.SetComXmlNode(AComNode);
    // Negative or huge indexes from the file are brought into range. RegenerateItems packs row and
    // column into one 64-bit key and relies on them being non-negative and small.
    FRow = int(std::clamp<qint64>(r.ReadXmlInteger(QStringLiteral("row")), 0, 100000));
    FCol = int(std::clamp<qint64>(r.ReadXmlInteger(QStringLiteral("col")), 0, 100000));
    // Sets the field directly, because SetIsDetached would count the sibling cells, which may not
    // be loaded yet, and could refuse or copy the template.
    FIsDetached = r.ReadXmlBoolean(QStringLiteral("isDetched"));
}

// ---- TWireRepeater ----

TWireRepeater::TWireRepeater() = default;
TWireRepeater::~TWireRepeater() = default;

void TWireRepeater::Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                               int AZOrder)
{
    // The ranges are created before the base is initialised, since virtual methods such as
    // DoSizeChanged and DoSetBorderVisible read them through pointers that are null until now. The
    // first three numbers equal the default, low and high that XMLToProperty uses for the same
    // values, so change both together.
    FCellWidth = std::make_unique<TRange>(10, 10, 10000, 1);
    FCellHeight = std::make_unique<TRange>(10, 10, 10000, 1);
    FRowGap = std::make_unique<TRange>(20, 0, 1000, 1);
    FColumnGap = std::make_unique<TRange>(20, 0, 1000, 1);
    FSeparatorThickness = std::make_unique<TRange>(1, 1, 5, 1);
    FSeparatorMargin = std::make_unique<TRange>(0, 0, 10000, 1);
    FThickness = std::make_unique<TRange>(1, 1, 5, 1);
    TWirePanelGroupBase::Initialize(AParentGroup, AComTypeID, APageLayer, AZOrder);
    setFlag(QGraphicsItem::ItemClipsChildrenToShape, true);
    SetChildrenCoordinateMode(TGroupChildCoordinateMode::cmRelative);
    SetIsChildrenLayoutAutoSize(false);
    // The repeater places its cells itself: they never scale with it.
    SetIsAllowChildChangeByResize(false);
    SetEditMode(TModeGroupEditMode::emCreateDeleteChildDeny);
    SetMinSize(QSizeF(kMinCell, kMinCell));
    SetColor(0x00FFFFFF);
    SetBorderVisible(false);
    SetIsSupportSetAsSource(false);
}

QString TWireRepeater::GetDisplayName() const
{
    return MessageTexts[msgComTitleRepeater];
}

bool TWireRepeater::IsOnPageWorker() const
{
    return Worker() != nullptr;
}

// Null when the page layer is anything but a page worker. The setters then just store their value
// and repaint, without laying out the cells.
TWirePageWorker* TWireRepeater::Worker() const
{
    return dynamic_cast<TWirePageWorker*>(PageLayer());
}

// A copy of the current measures for the pure functions above. The border counts as 0 while it is
// hidden, although FThickness keeps its value.
TRepeaterGeometry TWireRepeater::Geometry() const
{
    TRepeaterGeometry g;
    g.ItemWidth = FItemWidth;
    g.ItemHeight = FItemHeight;
    g.HoriGap = FHoriGap;
    g.VertGap = FVertGap;
    g.Layout = FRepeatLayout;
    g.Border = BorderVisible() ? FThickness->Value() : 0;
    return g;
}

// Returns a fresh list in the order of Items(), so callers can delete cells while walking it.
// Pointers in an older list may be stale after cells have been removed; fetch it again then.
QList<TWireRepeaterItem*> TWireRepeater::Cells() const
{
    QList<TWireRepeaterItem*> cells;
    for (TWireComponent* c : Items())
        if (auto* cell = qobject_cast<TWireRepeaterItem*>(c))
            cells.append(cell);
    return cells;
}

// The first attached cell is the template. If all cells are detached the first one stands in, so a
// detached result means that no attached cell is left. Null only without cells.
TWireRepeaterItem* TWireRepeater::GetTemplateItem() const
{
    const QList<TWireRepeaterItem*> cells = Cells();
    for (TWireRepeaterItem* c : cells)
        if (!c->IsDetached())
            return c;
    return cells.isEmpty() ? nullptr : cells.first();
}

TWireRepeaterItem* TWireRepeater::ItemAtPoint(float AX, float AY) const
{
    for (TWireRepeaterItem* c : Cells())
        if (c->CellBounds().contains(QPointF(AX, AY)))
            return c;
    return nullptr;
}

// Depth-first search that returns the first match, the start component included. An empty ID finds
// nothing, because components without an ID all carry the empty one.
TWireComponent* TWireRepeater::FindByRepeatID(TWireComponent* AStart, const QString& ARepeatID)
{
    if (!AStart || ARepeatID.isEmpty())
        return nullptr;
    if (AStart->RepeatID() == ARepeatID)
        return AStart;
    if (auto* g = qobject_cast<TWireGroup*>(AStart))
        for (TWireComponent* c : g->Items())
            if (TWireComponent* found = FindByRepeatID(c, ARepeatID))
                return found;
    return nullptr;
}

// Fills in the empty IDs of a whole subtree and leaves existing ones alone. It goes down even when
// the root already has an ID, as children added later may lack theirs.
void TWireRepeater::AssignMissingRepeatIDs(TWireComponent* ARoot)
{
    if (!ARoot)
        return;
    if (ARoot->RepeatID().isEmpty())
        ARoot->SetRepeatID(NewGuidStr());
    if (auto* g = qobject_cast<TWireGroup*>(ARoot))
        for (TWireComponent* c : g->Items())
            AssignMissingRepeatIDs(c);
}

void TWireRepeater::ClearRepeatIDs(TWireComponent* ARoot)
{
    if (!ARoot)
        return;
    ARoot->SetRepeatID(QString());
    if (auto* g = qobject_cast<TWireGroup*>(ARoot))
        for (TWireComponent* c : g->Items())
            ClearRepeatIDs(c);
}

// ---- properties ----

void TWireRepeater::AfterGeometryChange(bool ASwitchCreate)
{
    // Changing a measure must not shift the content, so the adjustment LayoutItems can make to the
    // first cell's offset is turned off.
    FNeedAdjustItemPos = false;
    if (IsOnPageWorker()) {
        // With ASwitchCreate set, a DoSizeChanged that happens during the fit may not regenerate:
        // the rows and columns stay as they are and the repeater takes the size they need. The
        // former value is restored afterwards.
        const bool create = FCanCreateItems;
        if (ASwitchCreate)
            FCanCreateItems = false;
        LayoutItems();
        FitToCells();
        if (ASwitchCreate)
            FCanCreateItems = create;
    }
    Repaint();
}

// Takes over the range, then writes the limited value back, so that FItemWidth and FCellWidth
// agree. A width of 4 ends as 10 in both.
void TWireRepeater::SetCellWidth(const TRange* AValue)
{
    if (!AValue)
        return;
    FCellWidth->CopyFrom(AValue);
    FItemWidth = std::max(FCellWidth->Value(), kMinCell);
    FCellWidth->SetValue(FItemWidth);
    AfterGeometryChange(true);
}

void TWireRepeater::SetCellHeight(const TRange* AValue)
{
    if (!AValue)
        return;
    FCellHeight->CopyFrom(AValue);
    FItemHeight = std::max(FCellHeight->Value(), kMinCell);
    FCellHeight->SetValue(FItemHeight);
    AfterGeometryChange(true);
}

// The horizontal gap is the one called ColumnGap, and the vertical one RowGap. Each is held twice,
// as a plain number for the geometry and as a range, and both must change together.
void TWireRepeater::SetHoriGap(float AValue)
{
    FHoriGap = std::max(AValue, 0.0f);
    SetRangeValue(FColumnGap, FHoriGap);
    AfterGeometryChange(true);
}

void TWireRepeater::SetVertGap(float AValue)
{
    FVertGap = std::max(AValue, 0.0f);
    SetRangeValue(FRowGap, FVertGap);
    AfterGeometryChange(true);
}

// Unlike SetVertGap, this leaves cell creation as it is, so a size change during the fit can
// regenerate the cells.
void TWireRepeater::SetRowGap(const TRange* AValue)
{
    if (!AValue)
        return;
    FRowGap->CopyFrom(AValue);
    FVertGap = std::max(FRowGap->Value(), 0.0f);
    AfterGeometryChange(false);
}

void TWireRepeater::SetColumnGap(const TRange* AValue)
{
    if (!AValue)
        return;
    FColumnGap->CopyFrom(AValue);
    FHoriGap = std::max(FColumnGap->Value(), 0.0f);
    AfterGeometryChange(false);
}

void TWireRepeater::SetThickness(const TRange* AValue)
{
    if (!AValue)
        return;
    FThickness->CopyFrom(AValue);
    AfterGeometryChange(false);
}

void TWireRepeater::SetRepeatLayout(TRepeatLayout AValue)
{
    FRepeatLayout = AValue;
    if (IsOnPageWorker()) {
        DoSetPropInitiaToInspector();
        FNeedAdjustItemPos = false;
        LayoutItems();
    }
    Repaint();
}

void TWireRepeater::SetShowSeparator(bool AValue)
{
    FShowSeparator = AValue;
    if (IsOnPageWorker())
        DoSetPropInitiaToInspector();
    Repaint();
}

void TWireRepeater::SetSeparatorColor(TAlphaColor AValue)
{
    FSeparatorColor = AValue;
    Repaint();
}

void TWireRepeater::SetDashMode(TWireStrokeDash AValue)
{
    FDashMode = AValue;
    Repaint();
}

void TWireRepeater::SetSeparatorDashMode(TWireStrokeDash AValue)
{
    FSeparatorDashMode = AValue;
    Repaint();
}

void TWireRepeater::SetSeparatorMargin(const TRange* AValue)
{
    if (AValue)
        FSeparatorMargin->CopyFrom(AValue);
    Repaint();
}

void TWireRepeater::SetSeparatorThickness(const TRange* AValue)
{
    if (AValue)
        FSeparatorThickness->CopyFrom(AValue);
    Repaint();
}

void TWireRepeater::DoSetBorderVisible(bool AValue)
{
    // The base goes first so that BorderVisible() already gives the new state; the layout and the
    // fit both depend on it. While components are still being created the layout is left out.
    TWirePanelGroupBase::DoSetBorderVisible(AValue);
    if (IsOnPageWorker() && !IsCreateRuning()) {
        LayoutItems();
        FitToCells();
        DoSetPropInitiaToInspector();
    }
}

void TWireRepeater::DoSetPropInitiaToInspector()
{
    TWirePanelGroupBase::DoSetPropInitiaToInspector();
    const bool tile = FRepeatLayout == TRepeatLayout::rlTile;
    // A gap matters only in a direction that repeats: a vertical layout uses the row gap, a
    // horizontal one the column gap, and tiles use both. Separator and border properties follow
    // their own switches.
    EnablePropertyInInspector(QStringLiteral("RowGap"), tile || FRepeatLayout == TRepeatLayout::rlVert);
    EnablePropertyInInspector(QStringLiteral("ColumnGap"), tile || FRepeatLayout == TRepeatLayout::rlHori);
    for (const char* n : {"SeparatorColor", "SeparatorThickness", "SeparatorMargin", "SeparatorDashMode"})
        EnablePropertyInInspector(QString::fromLatin1(n), FShowSeparator);
    for (const char* n : {"BorderColor", "DashMode", "Thickness"})
        EnablePropertyInInspector(QString::fromLatin1(n), BorderVisible());
}

// ---- seeding, layout and regeneration ----

void TWireRepeater::CreateSeed(const QString& ASeedXMLStr, float ASeedWidth, float ASeedHeight)
{
    FSeedXML = ASeedXMLStr;
    FItemWidth = std::max(ASeedWidth, kMinCell);
    FItemHeight = std::max(ASeedHeight, kMinCell);
    FCellWidth->SetValue(FItemWidth);
    FCellHeight->SetValue(FItemHeight);
    // Builds the first cell from the seed. The first component made must be a repeater cell; that
    // and any other failure in the block reach the caller as the same seed error.
    try {
        QString text = ASeedXMLStr;
        RenewControlIDsInXML(text, -1);
        TWireComList made;
        CreateComItemsByXMLStr(text, &made, QPointF(0, 0), TCreateComFromXMLZOrderMode::zmReferenceEx, true);
        auto* item = made.isEmpty() ? nullptr : qobject_cast<TWireRepeaterItem*>(made.first());
        if (!item)
            throw Exception(kSeedError);
        // The IDs are assigned before UpdateSeedXML runs, so the stored seed is taken from a
        // template that already has them.
        AssignMissingRepeatIDs(item);
        HookComponent(item);
        item->SetRowIndex(0);
        item->SetColIndex(0);
        UpdateSeedXML();
        FRows = 1;
        FCols = 1;
    } catch (...) {
        throw Exception(kSeedError);
    }
    // Reached only after success. Until this point the flag is not raised, so sizing during the
    // set-up does not create further cells by itself.
    FCanCreateItems = true;
}

// Rebuilds the seed from the present template, wrapped in a Sheet element as
// CreateComItemsByXMLStr gets it elsewhere. Without cells the old seed is kept.
void TWireRepeater::UpdateSeedXML()
{
    if (TWireRepeaterItem* tpl = GetTemplateItem())
        FSeedXML = QStringLiteral("<Sheet>") + ComponentXmlText(tpl) + QStringLiteral("</Sheet>");
}

void TWireRepeater::LayoutItems()
{
    // Setting the height or width below can lead back here through DoSizeChanged. The flag blocks
    // both that method and a nested layout until the cells are placed.
    if (FInLayout)
        return;
    FInLayout = true;
    const float t = BorderVisible() ? FThickness->Value() : 0;
    if (FRepeatLayout == TRepeatLayout::rlHori)
        SetHeight(FItemHeight + 2 * t);
    else if (FRepeatLayout == TRepeatLayout::rlVert)
        SetWidth(FItemWidth + 2 * t);
    const QList<TWireRepeaterItem*> cells = Cells();
    TWirePageWorker* w = Worker();
    // Moves the cell origin onto the content. If the first cell's content starts at (5, 0), the
    // repeater moves right by 5 and the children of every cell move left by 5, so nothing shifts
    // on the page. It is skipped while a repeater is being edited, so the frame does not jump
    // under the user.
    if (FNeedAdjustItemPos && !cells.isEmpty() && !(w && w->IsEditingRepeater())) {
        TWireRepeaterItem* first = cells.first();
        if (!first->Items().isEmpty()) {
            const QPointF p = first->GetAvailableComsRect(first->Items()).topLeft();
            if (p != QPointF(0, 0)) {
                SetPoisition(float(X() + p.x()), float(Y() + p.y()));
                for (TWireRepeaterItem* cell : cells)
                    for (TWireComponent* c : cell->Items())
                        c->SetPoisition(float(c->X() - p.x()), float(c->Y() - p.y()));
            }
        }
    }
    for (TWireRepeaterItem* cell : cells) {
        // Keeps the content from scaling when the cell gets its size. The cell's own setting is
        // restored after the change.
        const bool follow = cell->IsAllowChildChangeByResize();
        cell->SetIsAllowChildChangeByResize(false);
        if (FRepeatLayout == TRepeatLayout::rlVert) {
            cell->SetColIndex(0);
            FCols = 1;
        } else if (FRepeatLayout == TRepeatLayout::rlHori) {
            cell->SetRowIndex(0);
            FRows = 1;
        }
        // Place and size come from row and column alone, so the indexes have to be right before
        // this runs. Detached cells are placed like the others.
        cell->SetPoisition(cell->ColIndex() * (FItemWidth + FHoriGap) + t, cell->RowIndex() * (FItemHeight + FVertGap) + t);
        cell->SetSize(QSizeF(FItemWidth, FItemHeight));
        cell->SetIsAllowChildChangeByResize(follow);
    }
    FInLayout = false;
    Repaint();
}

void TWireRepeater::FitToCells()
{
    // At least one row and column are assumed, because a count of 0 would give a negative size: no
    // columns with a gap of 20 would come to -20.
    const QSizeF s = Geometry().FitSize(std::max(FRows, 1), std::max(FCols, 1));
    SetSize(s);
    // The bound remembered from before the edit keeps its position but takes the new size, so it
    // matches what the repeater has now.
    QRectF old = OldBoundBeforeEdit();
    old.setSize(s);
    SetOldBoundBeforeEdit(old);
    if (TWirePageWorker* w = Worker())
        w->UpdateSelection(true);
}

void TWireRepeater::RelayoutAndFit()
{
    LayoutItems();
    FitToCells();
    if (TWirePageWorker* w = Worker()) {
        // The layout may have moved the group being edited, so its offset is worked out again from
        // where its origin lies in the content. The root group needs none. The selection frame is
        // refreshed last, once everything is in place.
        TWireGroup* active = w->ActiveGroup();
        if (active && active != w->RootGroup() && w->Content())
            active->SetPosOffset(active->mapToItem(w->Content(), QPointF(0, 0)));
        w->RefreshSelFrame();
    }
}

// Turns creation off for the relayout and then restores the former value, so the set of cells
// stays the same even if the size changes.
void TWireRepeater::RelayoutWithoutCreating()
{
    const bool create = FCanCreateItems;
    FCanCreateItems = false;
    RelayoutAndFit();
    FCanCreateItems = create;
}

void TWireRepeater::DoSizeChanged()
{
    TWirePanelGroupBase::DoSizeChanged();
    // Sizes set by the layout, during creation or in preview are not user changes to the grid, and
    // without a page worker there is nothing to update.
    if (FInLayout || IsCreateRuning() || GetIsPreview() || !IsOnPageWorker())
        return;
    // Taken before regenerating, so that new cells copy the template as it looks now and not as it
    // was at the last change.
    UpdateSeedXML();
    const float a = BorderVisible() ? 2 * FThickness->Value() : 0;
    // In a layout with one row the height belongs to the cells: a height of 102 with a border of 1
    // makes them 100 high. A single column does the same with the width.
    if (FRepeatLayout == TRepeatLayout::rlHori) {
        FItemHeight = std::max(Height() - a, kMinCell);
        FCellHeight->SetValue(FItemHeight);
    } else if (FRepeatLayout == TRepeatLayout::rlVert) {
        FItemWidth = std::max(Width() - a, kMinCell);
        FCellWidth->SetValue(FItemWidth);
    }
    if (FCanCreateItems)
        RegenerateItems();
    const QList<TWireRepeaterItem*> cells = Cells();
    if (!cells.isEmpty()) {
        TWireRepeaterItem* tpl = GetTemplateItem();
        // This can come about when shrinking has just deleted the last attached cell. The seed is
        // rewritten afterwards so that its text no longer carries the detached flag.
        if (tpl && tpl->IsDetached()) {
            // Every cell detached: the first serves as the template again.
            tpl->FIsDetached = false;
            tpl->update();
            UpdateSeedXML();
        }
    }
}

// Makes one more cell from the seed. The IDs are renewed in a copy of the text, leaving FSeedXML
// unchanged. The position passed along is provisional, as LayoutItems sets the final one.
TWireRepeaterItem* TWireRepeater::CreateCellItem(int ARow, int AColumn)
{
    const QList<TWireRepeaterItem*> cells = Cells();
    const float fw = cells.isEmpty() ? FItemWidth : cells.first()->Width();
    const float fh = cells.isEmpty() ? FItemHeight : cells.first()->Height();
    QString text = FSeedXML;
    RenewControlIDsInXML(text, -1);
    TWireComList made;
    CreateComItemsByXMLStr(text, &made, QPointF((fw + FHoriGap) * AColumn, (fh + FVertGap) * ARow),
                           TCreateComFromXMLZOrderMode::zmReferenceEx, true);
    auto* item = made.isEmpty() ? nullptr : qobject_cast<TWireRepeaterItem*>(made.first());
    if (!item) {
        // A seed that makes no cell leaves the place empty instead of failing the resize.
        TLogger::GetInstance()->Warn(QStringLiteral("TWireRepeater.CreateCellItem: the seed made no cell"));
        return nullptr;
    }
    item->SetHitTest(false);
    item->SetIsDetached(false);
    item->FIsDetached = false;
    // The seed carries the row and column of the template, so they must be replaced, or the next
    // RegenerateItems would take this place for empty.
    item->SetRowIndex(ARow);
    item->SetColIndex(AColumn);
    HookComponent(item);
    return item;
}

// Brings the cells in line with the current size: counts rows and columns, drops what lies
// outside, fills the holes, then restores order and places. Existing cells are kept, which
// preserves detached content. Without a seed or a first cell it does nothing.
void TWireRepeater::RegenerateItems()
{
    const QList<TWireRepeaterItem*> cells = Cells();
    if (FSeedXML.isEmpty() || cells.isEmpty())
        return;
    TWireRepeaterItem* first = cells.first();
    // Measured with the first cell's real width. A width of 250 with cells of 100 and a gap of 20
    // gives 250 / 120 = 2.08, so three columns, the last one cut off.
    const int c = FRepeatLayout == TRepeatLayout::rlVert ? 1 : CeilCount(Width(), CellStep(first->Width(), FHoriGap));
    const int r = FRepeatLayout == TRepeatLayout::rlHori ? 1 : CeilCount(Height(), CellStep(first->Height(), FVertGap));
    FCols = c;
    FRows = r;
    for (int i = int(cells.size()) - 1; i >= 0; --i) {
        TWireRepeaterItem* cell = cells[i];
        if (cell->RowIndex() >= r || cell->ColIndex() >= c) {
            // Both pointers refer to cells without owning them, so they must be cleared before the
            // cell is deleted or they would dangle.
            if (FDownItem == cell)
                FDownItem = nullptr;
            if (FEditingItem == cell)
                FEditingItem = nullptr;
            UnhookComponent(cell);
            DeleteCom2(cell, false, false);
        }
    }
    // Row in the upper 32 bits and column in the lower ones give each place its own key. The cells
    // are fetched again because the earlier list still names the deleted ones.
    QSet<qint64> have;
    for (TWireRepeaterItem* cell : Cells())
        have.insert((qint64(cell->RowIndex()) << 32) | quint32(cell->ColIndex()));
    for (int i = 0; i < r; ++i)
        for (int j = 0; j < c; ++j)
            if (!have.contains((qint64(i) << 32) | quint32(j)))
                CreateCellItem(i, j);
    // Loading takes the cells' places from their order: keep them row by row.
    QList<TWireRepeaterItem*> sorted = Cells();
    std::stable_sort(sorted.begin(), sorted.end(), [](const TWireRepeaterItem* a, const TWireRepeaterItem* b) {
        return a->RowIndex() != b->RowIndex() ? a->RowIndex() < b->RowIndex() : a->ColIndex() < b->ColIndex();
    });
    // Positions below i are already settled, so each cell is moved forward from a later position
    // and disturbs none of them. Using i as an index into Items() relies on the repeater holding
    // nothing but cells, which NormalizeItems sees to.
    for (int i = 0; i < sorted.size(); ++i)
        if (IndexOf(sorted[i]) != i)
            MoveItem(IndexOf(sorted[i]), i);
    RenumberZOrders(0);
    LayoutItems();
}

// Repairs a freshly created or loaded repeater: removes children that are not cells, drops surplus
// cells, numbers the rest by their order and completes the repeat IDs. FCols must be worked out
// beforehand, as the numbering depends on it.
void TWireRepeater::NormalizeItems()
{
    for (int i = Count() - 1; i >= 0; --i)
        if (!qobject_cast<TWireRepeaterItem*>(Items()[i]))
            DeleteCom2(Items()[i], false, false);
    QList<TWireRepeaterItem*> cells = Cells();
    // Counts the cells at the front that all claim row 0 and column 0, and keeps the first. From
    // (0,0), (0,0), (0,0), (0,1) the second and third are deleted.
    int origins = 0;
    while (origins < cells.size() && cells[origins]->RowIndex() == 0 && cells[origins]->ColIndex() == 0)
        ++origins;
    for (int i = origins - 1; i >= 1; --i)
        DeleteCom2(cells[i], false, false);
    cells = Cells();
    const int cols = std::max(FCols, 1);
    int r = 0, c = 0;
    bool changed = false;
    // Rows and columns follow from the order alone. With three columns the fifth cell gets row 1
    // and column 1, whatever the file said.
    for (TWireRepeaterItem* cell : cells) {
        if (cell->RowIndex() != r || cell->ColIndex() != c) {
            cell->SetRowIndex(r);
            cell->SetColIndex(c);
            changed = true;
        }
        if (++c == cols) {
            c = 0;
            ++r;
        }
    }
    if (changed)
        LayoutItems();
    if (cells.isEmpty())
        return;
    for (TWireRepeaterItem* cell : cells)
        if (cell->IsDetached() && cell->RepeatID().isEmpty())
            AssignMissingRepeatIDs(cell);
    TWireRepeaterItem* tpl = GetTemplateItem();
    // A template without an ID means that the cells share none yet, so it gets IDs and the
    // attached cells take them over by position.
    if (tpl->RepeatID().isEmpty()) {
        AssignMissingRepeatIDs(tpl);
        SyncRepeatIDsFromTemplate(tpl);
    }
    // A detached cell shares the ID of the template's root, while the components inside it keep
    // their own.
    for (TWireRepeaterItem* cell : cells)
        if (cell->IsDetached())
            cell->SetRepeatID(tpl->RepeatID());
}

// Gives attached cells the template's IDs. A cell that does not match becomes detached; CanDetach
// allows it, since the template and this cell both still count as attached.
void TWireRepeater::SyncRepeatIDsFromTemplate(TWireRepeaterItem* ATemplate)
{
    for (TWireRepeaterItem* cell : Cells()) {
        if (cell == ATemplate || cell->IsDetached())
            continue;
        if (!CopyRepeatIDs(ATemplate, cell)) {
            // A cell whose structure differs keeps content of its own.
            cell->SetIsDetached(true);
            // The failed copy may have set some IDs already. This fills in the rest, and the root
            // then takes the template's ID like other detached cells.
            AssignMissingRepeatIDs(cell);
            cell->SetRepeatID(ATemplate->RepeatID());
        }
    }
}

// Pairs the two trees by position, not by type or name. A false result can leave part of the IDs
// copied, which the caller has to deal with.
bool TWireRepeater::CopyRepeatIDs(TWireComponent* ATemplate, TWireComponent* ACell)
{
    ACell->SetRepeatID(ATemplate->RepeatID());
    auto* t = qobject_cast<TWireGroup*>(ATemplate);
    if (!t)
        return true;
    auto* c = qobject_cast<TWireGroup*>(ACell);
    // A cell may have more children than the template; the extra ones are left as they are. Fewer
    // children, or no group where the template has one, count as a mismatch.
    if (!c || c->Count() < t->Count())
        return false;
    for (int i = 0; i < t->Count(); ++i)
        if (!CopyRepeatIDs(t->Items()[i], c->Items()[i]))
            return false;
    return true;
}

void TWireRepeater::doAfterNewComCreated()
{
    TWirePanelGroupBase::doAfterNewComCreated();
    const QList<TWireRepeaterItem*> cells = Cells();
    if (!cells.isEmpty() && IsOnPageWorker()) {
        UpdateSeedXML();
        for (TWireRepeaterItem* cell : cells)
            HookComponent(cell);
    }
    if (!cells.isEmpty()) {
        if (FItemWidth <= 0)
            FItemWidth = std::max(cells.first()->Width(), kMinCell);
        if (FItemHeight <= 0)
            FItemHeight = std::max(cells.first()->Height(), kMinCell);
        FCellWidth->SetValue(FItemWidth);
        FCellHeight->SetValue(FItemHeight);
        // The counts are not stored in the XML, so they are derived from the size: a width of 340
        // with cells of 100 and a gap of 20 gives 2.83, so 3 columns. This has to come before
        // NormalizeItems.
        FCols = CeilCount(Width(), CellStep(FItemWidth, FHoriGap));
        FRows = CeilCount(Height(), CellStep(FItemHeight, FVertGap));
    }
    NormalizeItems();
}

// ---- user operations ----

void TWireRepeater::AssignOwnProp(const QString& APropName, const QVariant& AValue)
{
    if (TWirePageWorker* w = Worker()) {
        // The new size makes or drops cells: the step keeps the whole repeater, so that undo and
        // redo give back the very cells (the property's own record would make new ones).
        QPointer<TWireRepeater> self(this);
        w->EditSession()->ReplaceWorkedOut(
            {this}, [&] { w->AssignComPropValue({this}, APropName, AValue, nullptr, false); }, true);
        // The step replaces components and may have destroyed this object, so no member is touched
        // before the check.
        if (!self)
            return;
        w->UpdateSelection(true);
    } else {
        SetComponentPropValue(APropName, AValue);
    }
}

void TWireRepeater::AppendColumn()
{
    // Only the width is set; the new cells come from DoSizeChanged. Going from 340 to 460 with a
    // step of 120 raises the count from 3 to 4.
    AssignOwnProp(QStringLiteral("Width"), double(Geometry().AppendedWidth(Width(), std::max(FCols, 1))));
}

void TWireRepeater::AppendRow()
{
    AssignOwnProp(QStringLiteral("Height"), double(Geometry().AppendedHeight(Height(), std::max(FRows, 1))));
}

// Applies a finished drag. What AGap means depends on the edge: at a cell's edge it is a change
// added to the cell size, at the far edge of the gap it is the new gap itself. A cell of 100 with
// AGap -95 stops at 10, and gaps are held within their range.
void TWireRepeater::ResetLayout(TDirection AMode, float AGap, TGaperDownMode ADownPos)
{
    if (AMode == TDirection::SmHori) {
        if (ADownPos == TGaperDownMode::dpLeft) {
            AssignOwnProp(QStringLiteral("CellWidth"), double(std::max(FItemWidth + AGap, kMinCell)));
        } else {
            AssignOwnProp(QStringLiteral("ColumnGap"), double(std::clamp(AGap, FColumnGap->Min(), FColumnGap->Max())));
        }
    } else if (ADownPos == TGaperDownMode::dpTop) {
        AssignOwnProp(QStringLiteral("CellHeight"), double(std::max(FCellHeight->Value() + AGap, kMinCell)));
    } else {
        AssignOwnProp(QStringLiteral("RowGap"), double(std::clamp(AGap, FRowGap->Min(), FRowGap->Max())));
    }
}

IRepeaterItem* TWireRepeater::DownItem() const
{
    return FDownItem;
}

Qt::CursorShape TWireRepeater::UpdateGaperRect(IGaper* AGaper, const QSizeF& AFrameSize, const QPointF& APos)
{
    if (!AGaper)
        return Qt::ArrowCursor;
    AGaper->Init(FHoriGap, FVertGap);
    // An edge is caught when the mouse is less than 3 units away from it. If none is, the gaper
    // keeps just what Init gave it.
    const TGaperPlacement p = PlaceRepeaterGaper(Geometry(), Size(), AFrameSize, APos, 3);
    if (p.Found) {
        AGaper->SetReferencePoint(p.ReferencePoint);
        AGaper->UpdateBounds(p.Mode, p.Bounds, p.MinPos, p.DownPos);
    }
    // The vertical cursor is tested first because the vertical match is also the one whose bounds
    // were kept.
    if (p.Vert)
        return Qt::SizeVerCursor;
    if (p.Hori)
        return Qt::SizeHorCursor;
    return Qt::ArrowCursor;
}

// Tells all cells, so that at most one shows the pressed mark. Null clears it everywhere.
void TWireRepeater::SetDownItem(TWireRepeaterItem* AItem)
{
    FDownItem = AItem;
    for (TWireRepeaterItem* c : Cells())
        c->SetIsMouseDownCell(c == AItem);
}

void TWireRepeater::TriggerMouseDown(Qt::MouseButton, TShiftState, float AX, float AY)
{
    SetDownItem(ItemAtPoint(AX, AY));
}

void TWireRepeater::DoDoubleClickAfterSelected(float AMouseX, float AMouseY)
{
    FEditingItem = nullptr;
    for (TWireRepeaterItem* c : Cells()) {
        // The gap to the right and below counts as part of the cell. With cells of 100 and a gap
        // of 20, a double click at 110 opens the first column.
        const QRectF r = c->CellBounds().adjusted(0, 0, FHoriGap, FVertGap);
        if (r.contains(QPointF(AMouseX, AMouseY))) {
            FEditingItem = c;
            break;
        }
    }
}

TWireGroup* TWireRepeater::GetChildGroupIfIgnoreSelfEdit() const
{
    auto* self = const_cast<TWireRepeater*>(this);
    // Falls back to the first cell when no cell was double-clicked, and remembers it.
    // DrawEditOverlay outlines the same cell, hence the write from a const method.
    if (!self->FEditingItem) {
        const QList<TWireRepeaterItem*> cells = Cells();
        self->FEditingItem = cells.isEmpty() ? nullptr : cells.first();
    }
    return self->FEditingItem;
}

void TWireRepeater::doSetIsEditing(bool AValue)
{
    TWirePanelGroupBase::doSetIsEditing(AValue);
    if (AValue)
        SetDownItem(nullptr);
}

bool TWireRepeater::ValidateInsertComType(const QString& ATypeID)
{
    return RepeaterAcceptsComType(ATypeID);
}

bool TWireRepeater::ValidateInsertXML(const pugi::xml_node& ANode)
{
    return RepeaterAcceptsXML(ANode);
}

bool TWireRepeater::ValidateInsertXML(const QString& AXmlStr)
{
    return RepeaterAcceptsXML(AXmlStr);
}

void TWireRepeater::ShowTips()
{
    TWorkerData* worker = GetAppOption()->GetWorker();
    if (!worker || !worker->IsPromptWhenRepeaterEdited)
        return;
    // The prompt is given this value and the result is stored, so that it decides whether the hint
    // appears next time.
    bool again = true;
    TAlert::PromptAgain(TDialogButtonTypes(BtOk), MessageTexts[msgComRepeaterEditingPrompt], again);
    worker->IsPromptWhenRepeaterEdited = again;
}

// Dissolves the cells so that their content no longer repeats. The IDs are cleared and the hooks
// removed first, while the whole tree can still be reached from here.
void TWireRepeater::ReleaseRepeat()
{
    ClearRepeatIDs(this);
    UnhookComponent(this);
    TWirePageWorker* w = Worker();
    const QList<TWireRepeaterItem*> cells = Cells();
    for (int i = int(cells.size()) - 1; i >= 0; --i) {
        TWireRepeaterItem* cell = cells[i];
        cell->SetIsAllowEmpty(false);
        if (w)
            w->UnGroupItem(cell, false);
        else
            TWireGroup::DissolveGroup(cell);
    }
    // The cells are gone, so the pointers to them must go too. With creation off, a later size
    // change does not make new ones.
    FDownItem = nullptr;
    FEditingItem = nullptr;
    FCanCreateItems = false;
}

// ---- painting ----

void TWireRepeater::DrawSeparators(QPainter& ACanvas)
{
    if (!FShowSeparator)
        return;
    const float s = FSeparatorThickness->Value();
    if (s <= 0)
        return;
    ACanvas.save();
    // Flat caps end the stroke exactly at the computed points; other caps would reach into the
    // margin.
    QPen pen(QColor::fromRgba(FSeparatorColor), s, DashModeToStrokeDash(FSeparatorDashMode), Qt::FlatCap);
    ACanvas.setPen(pen);
    for (const TSeparatorLine& l : RepeaterSeparatorLines(Geometry(), FRows, FCols, Size(), s, FSeparatorMargin->Value()))
        ACanvas.drawLine(l.P1, l.P2);
    ACanvas.restore();
}

void TWireRepeater::DrawComponent(QPainter& ACanvas)
{
    TWirePanelGroupBase::DrawComponent(ACanvas);
    // Separators are hidden while the repeater is open for editing. In preview the overlay is
    // drawn just for the sake of the border, as the guides inside it test for preview themselves.
    if (!FIsOpen)
        DrawSeparators(ACanvas);
    if (IsDrawingEnabled() && !GetIsPreview())
        DrawEditOverlay(ACanvas);
    else if (GetIsPreview() && BorderVisible())
        DrawEditOverlay(ACanvas);
}

void TWireRepeater::DrawEditOverlay(QPainter& ACanvas)
{
    ACanvas.save();
    const float t = FThickness->Value();
    if (!FIsOpen && !IsEditing() && BorderVisible() && t > 0) {
        QPen pen(QColor::fromRgba(BorderColor()), t, DashModeToStrokeDash(FDashMode), Qt::FlatCap, Qt::MiterJoin);
        ACanvas.setPen(pen);
        ACanvas.setBrush(Qt::NoBrush);
        // Moved in by half the thickness, so the whole stroke lies inside the repeater and matches
        // the space the geometry reserves for the border.
        ACanvas.drawRect(LocalRect().adjusted(t / 2, t / 2, -t / 2, -t / 2));
    }
    if (!FIsOpen && IsSelected() && !GetIsPreview()) {
        const float q = 1;
        float W = Width(), H = Height();
        if (FRepeatLayout != TRepeatLayout::rlVert && FItemWidth > 0) {
            float x = FItemWidth;
            if (BorderVisible()) {
                x += t;
                W -= t;
            }
            // Draws the cell edges of a selected repeater. Even steps are red at the end of a
            // cell, odd ones faint at the end of a gap: with cells of 100 and a gap of 20 they
            // fall at 100, 120 and 220. The limit on k bounds the loop for tiny steps.
            for (int k = 0; x < W && k < 20000; ++k) {
                ACanvas.setPen(QPen(QColor::fromRgba(k % 2 == 0 ? 0xFFFF0000 : 0x40000000), q));
                ACanvas.drawLine(QPointF(x + q / 2, q / 2), QPointF(x + q / 2, Height() - q / 2));
                x += k % 2 == 0 ? FHoriGap : FItemWidth;
                if (FHoriGap <= 0 && k % 2 == 0)
                    continue;
            }
        }
        if (FRepeatLayout != TRepeatLayout::rlHori && FItemHeight > 0) {
            float y = FItemHeight;
            if (BorderVisible()) {
                y += t;
                H -= t;
            }
            for (int k = 0; y < H && k < 20000; ++k) {
                ACanvas.setPen(QPen(QColor::fromRgba(k % 2 == 0 ? 0xFFFF0000 : 0x40000000), q));
                ACanvas.drawLine(QPointF(q / 2, y + q / 2), QPointF(Width() - q / 2, y + q / 2));
                y += k % 2 == 0 ? FVertGap : FItemHeight;
            }
        }
    }
    if (FIsOpen && FEditingItem) {
        // Half of the pen's 3 units outwards, so the stroke runs just around the cell and covers
        // none of its content.
        const QRectF r = FEditingItem->CellBounds().adjusted(-1.5, -1.5, 1.5, 1.5);
        if (!r.isEmpty()) {
            ACanvas.setPen(QPen(QColor::fromRgba(0x4041C7D6), 3, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
            ACanvas.setBrush(Qt::NoBrush);
            ACanvas.drawRect(r);
        }
    }
    ACanvas.restore();
}

// Used for selection and, through DrawHoverBorder, for hovering. The faint fill appears only when
// selected, the outline in both cases.
void TWireRepeater::DrawSelectedBackground(QPainter& ACanvas)
{
    ACanvas.save();
    if (IsSelected()) {
        ACanvas.setOpacity(ACanvas.opacity() * 0.1);
        FillSolidRect(ACanvas, LocalRect(), QColor::fromRgba(kSelectBlue));
        // Undoes the factor of 0.1, so the outline is drawn at the opacity the canvas came with.
        ACanvas.setOpacity(ACanvas.opacity() * 10);
    }
    const float s = GetSelectionStrokeThickness();
    ACanvas.setPen(QPen(QColor::fromRgba(kSelectBlue), s));
    ACanvas.setBrush(Qt::NoBrush);
    ACanvas.drawRect(LocalRect().adjusted(s / 2, s / 2, -s / 2, -s / 2));
    ACanvas.restore();
}

void TWireRepeater::DrawHoverBorder(QPainter& ACanvas)
{
    DrawSelectedBackground(ACanvas);
}

// ---- XML ----

void TWireRepeater::PropertyToXML(pugi::xml_node AComNode)
{
    TWirePanelGroupBase::PropertyToXML(AComNode);
    TWireComXmlReader& r = *XmlReader();
    r.SetComXmlNode(AComNode);
    // Measures are saved as whole numbers, halves going to the even neighbour, so a gap of 20.5
    // comes back as 20.
    r.WriteXmlInteger(QStringLiteral("horiGap"), qint64(std::nearbyint(FHoriGap)));
    r.WriteXmlInteger(QStringLiteral("vertGap"), qint64(std::nearbyint(FVertGap)));
    r.WriteXmlString(QStringLiteral("layout"), WireEnumName(FRepeatLayout));
    r.WriteXmlString(QStringLiteral("dashMode"), WireEnumName(FDashMode));
    r.WriteXmlBoolean(QStringLiteral("showSeparator"), FShowSeparator);
    r.WriteXmlInteger(QStringLiteral("separatorThickness"), qint64(std::nearbyint(FSeparatorThickness->Value())));
    // Written as an unsigned decimal: 0xFF999999 becomes 4288256409, which would be negative as a
    // signed 32-bit number.
    r.WriteXmlString(QStringLiteral("separatorColor"), QString::number(quint32(FSeparatorColor)));
    r.WriteXmlInteger(QStringLiteral("separatorMargin"), qint64(std::nearbyint(FSeparatorMargin->Value())));
    r.WriteXmlString(QStringLiteral("separatorDashMode"), WireEnumName(FSeparatorDashMode));
    r.WriteXmlInteger(QStringLiteral("thickness"), qint64(std::nearbyint(FThickness->Value())));
    r.WriteXmlInteger(QStringLiteral("itemWidth"), qint64(std::nearbyint(FItemWidth)));
    r.WriteXmlInteger(QStringLiteral("itemHeight"), qint64(std::nearbyint(FItemHeight)));
}

void TWireRepeater::XMLToProperty(const pugi::xml_node& AComNode)
{
    TWirePanelGroupBase::XMLToProperty(AComNode);
    TWireComXmlReader& r = *XmlReader();
    r.SetComXmlNode(AComNode);
    // Text that reads as no number keeps the built-in default; numbers are kept in range.
    const auto readInt = [&r](const char* AKey, qint64 ADefault, qint64 ALow, qint64 AHigh) {
        const QByteArray text = r.ReadXmlString(QString::fromLatin1(AKey)).toUtf8();
        const qint64 v = WireTextToInt64(std::string_view(text.constData(), size_t(text.size())), ADefault);
        // For a separator thickness, a stored 9 becomes 5, and text that is no number gives the
        // default of 1.
        return std::clamp<qint64>(v, ALow, AHigh);
    };
    const auto clampRead = [&readInt](const char* AKey, qint64 ADefault, qint64 ALow, qint64 AHigh) {
        return float(readInt(AKey, ADefault, ALow, AHigh));
    };
    FHoriGap = clampRead("horiGap", 20, 0, 1000);
    FVertGap = clampRead("vertGap", 20, 0, 1000);
    // The ranges are set next to the plain fields, since the setters that normally keep them in
    // step are bypassed here. That also avoids a layout before the cells exist.
    FColumnGap->SetValue(FHoriGap);
    FRowGap->SetValue(FVertGap);
    FRepeatLayout = r.ReadXmlEnum<TRepeatLayout>(QStringLiteral("layout"), TRepeatLayout::rlTile);
    FDashMode = r.ReadXmlEnum<TWireStrokeDash>(QStringLiteral("dashMode"), TWireStrokeDash::SdSolid);
    FShowSeparator = r.ReadXmlBoolean(QStringLiteral("showSeparator"));
    FSeparatorThickness->SetValue(clampRead("separatorThickness", 1, 1, 5));
    FSeparatorColor = TAlphaColor(quint32(readInt("separatorColor", 0xFF999999LL, 0, 0xFFFFFFFFLL)));
    FSeparatorMargin->SetValue(clampRead("separatorMargin", 0, 0, 10000));
    FSeparatorDashMode = r.ReadXmlEnum<TWireStrokeDash>(QStringLiteral("separatorDashMode"), TWireStrokeDash::SdSolid);
    FThickness->SetValue(clampRead("thickness", 1, 1, 5));
    FItemWidth = clampRead("itemWidth", 10, qint64(kMinCell), 10000);
    FItemHeight = clampRead("itemHeight", 10, qint64(kMinCell), 10000);
    FCellWidth->SetValue(FItemWidth);
    FCellHeight->SetValue(FItemHeight);
    // From here on size changes may create cells. Rows and columns are still unknown and are
    // worked out in doAfterNewComCreated.
    FCanCreateItems = true;
    FNeedAdjustItemPos = false;
}

#include "moc_UWireRepeater.cpp"
