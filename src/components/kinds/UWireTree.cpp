/*
 * Shows lines of text as a tree with expand boxes, check boxes, icons and connecting lines. Each
 * item line becomes one node in a flat list that keeps the line order, so a node's descendants are
 * the run of deeper nodes right after it; parents and children refer to each other by index.
 * Painting lays out the visible rows and stores their rectangles in the nodes, and the mouse
 * handlers test clicks against those stored rectangles, so they work on the layout last painted.
 * Clicks change expansion and check states in the preview only. Setting the text rebuilds the list
 * and with it these states.
 */
#include "components/kinds/UWireTree.h"
#include "Libs/KvLib/UGlobalTypes.h"

#include "Libs/KvLib/UKvGraphics.h"
#include "PCommon/Language/UMessageID.h"
#include "Tavren/USysUtils.h"
#include "components/kinds/UWireItemKinds.h"
#include "components/kinds/UWirePathData.h"
#include "components/model/UBasicComReader.h"

#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <algorithm>
#include <cmath>

namespace {
constexpr TAlphaColor kTreeStroke = 0xFF666666;
constexpr TAlphaColor kTreeDisabled = 0xFFCCCCCC;

// Position and size are rounded separately, so a box keeps its size wherever it lies: a left of
// 10.4 and a width of 9.6 give 10 and 10, with the right edge at 20.
QRectF RoundedRect(double AX, double AY, double AW, double AH)
{
    return QRectF(std::round(AX), std::round(AY), std::round(AW), std::round(AH));
}

// The path scaled evenly into the rectangle and centred in it.
QPainterPath FitPathInto(const QPainterPath& APath, const QRectF& ARect)
{
    // An empty outline or target would lead to a division by zero or a useless scale; the empty
    // path returned instead draws nothing.
    const QRectF b = APath.boundingRect();
    if (b.width() <= 0 || b.height() <= 0 || ARect.width() <= 0 || ARect.height() <= 0)
        return QPainterPath();
    // The smaller factor wins, so nothing sticks out. The file outline is 900 by 1100; in a 12 by
    // 12 area the factors are 0.0133 and 0.0109, and it is drawn about 9.8 wide and 12 high.
    const double s = std::min(ARect.width() / b.width(), ARect.height() / b.height());
    QTransform t;
    // QTransform applies the later call to the points first: they are scaled, then moved. The
    // shift therefore uses the path's centre after scaling.
    t.translate(ARect.center().x() - b.center().x() * s, ARect.center().y() - b.center().y() * s);
    t.scale(s, s);
    return t.map(APath);
}

// The outline is parsed once, on the first call, and the same path is returned from then on, so
// the reference stays valid between paints.
const QPainterPath& FilePath()
{
    static const QPainterPath path = [] {
        QPainterPath p;
        ParseWirePathData(QStringLiteral("M100,0 L700,0 L1000,300 L1000,1100 L100,1100 L100,0 M680,20 L680,320 L980,320"),
                          p);
        return p;
    }();
    return path;
}

const QPainterPath& FolderPath()
{
    static const QPainterPath path = [] {
        QPainterPath p;
        ParseWirePathData(QStringLiteral("M0,208 C0,208,0,117,125,117 H350 C350,117,437,117,437,208 V276 H890 "
                                         "C890,276,1024,276,1024,365 V826 C1024,826,1024,890,890,890 H125 "
                                         "C125,890,0,890,0,826 V208"),
                          p);
        return p;
    }();
    return path;
}

// Looks at the right and bottom edges only, because rows and their parts are laid out from the
// top-left corner and can overflow just on those two sides.
bool InsideOf(const QRectF& AOuter, const QRectF& AInner)
{
    return AInner.right() <= AOuter.right() && AInner.bottom() <= AOuter.bottom();
}
} // namespace

// ---- nodes ----

TWireTreeEx::TNodeData TWireTreeEx::TNodeData::Create(const QString& ALine)
{
    // Reads the leading dots as the level, then an optional marker, then an optional dash. The
    // line "..[+]-Docs" gives level 2, a collapsed folder and the text "Docs". The level is taken
    // as written here; ParseNodes limits it.
    TNodeData n;
    int i = 0;
    while (i < ALine.size() && ALine.at(i) == QLatin1Char('.'))
        ++i;
    n.Hierarchy = i;
    QString rest = ALine.mid(i);
    if (rest.startsWith(QLatin1String("[-]"))) {
        // NtClose stands for a node whose children are shown and NtExpansion for a collapsed one;
        // ApplyExpandState and DrawExpandBox both read them that way.
        n.NodeType = TNodeType::NtClose;
        n.NodeIcon = TNodeIcon::NiFolder;
        rest = rest.mid(3);
    } else if (rest.startsWith(QLatin1String("[+]"))) {
        n.NodeType = TNodeType::NtExpansion;
        n.NodeIcon = TNodeIcon::NiFolder;
        rest = rest.mid(3);
    }
    // A single dash is dropped, after the marker test. So "--a" keeps one dash, and "-[+]x" is a
    // plain node with the text "[+]x".
    if (rest.startsWith(QLatin1Char('-')))
        rest = rest.mid(1);
    n.NodeText = rest;
    return n;
}

// ---- the tree ----

TWireTreeEx::TWireTreeEx()
    : FItemHeight(std::make_unique<TRange>(32.f, 16.f, 180.f, 1.f)),
      FSize(std::make_unique<TRange>(13.f, 5.f, 32.f, 1.f))
{
}

TWireTreeEx::~TWireTreeEx() = default;

void TWireTreeEx::Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                             int AZOrder)
{
    TWireMultiLinksTextComponent::Initialize(AParentGroup, AComTypeID, APageLayer, AZOrder);
    SetSize(QSizeF(300, 391));
    SetTextSize(GetDefaultTextSize());
    SetBorderColor(0xFF666666);
    // The icons start in the border's colour but are a separate value afterwards: a later change
    // of the border colour does not reach them through this line.
    FIconColor = BorderColor();
    FIsAutoDrawlSkin = false;
    setFlag(QGraphicsItem::ItemClipsChildrenToShape, true);
    SetIsForceHitTestInPreview(true);
}

void TWireTreeEx::InitModelProperties()
{
    TWireMultiLinksTextComponent::InitModelProperties();
    SetDefaultText();
}

// Writes the field directly instead of going through the text setter, so DoSetText can call it
// without starting itself again.
void TWireTreeEx::SetDefaultText()
{
    FText = MessageTexts[msgComDefaultTextTree];
}

// Works on FText, not on the parameter. The old nodes go first because they belong to the previous
// item list; then the text is checked, split into items and parsed into new nodes.
void TWireTreeEx::DoSetText(const QString&)
{
    ClearNodes();
    if (IsBlankText(FText) || !WireItemCountAcceptable(FText, SplitModeLines))
        SetDefaultText();
    RemoveBlankLines(FText);
    UpdateItemLinksAndEntries(SplitModeLines, true);
    // If splitting leaves no item, the default text is put in and split again, so that there are
    // lines to parse.
    if (ItemList().isEmpty()) {
        SetDefaultText();
        UpdateItemLinksAndEntries(SplitModeLines, true);
    }
    ParseNodes();
    // Collapsed nodes hide their descendants only in the preview. Outside it the new nodes keep
    // the visibility they were created with, so that all lines can be edited.
    if (InPreview())
        ApplyAllExpandStates();
    Repaint();
}

void TWireTreeEx::ParseNodes()
{
    // A line may be at most one level deeper than the line before it, and the first line is at
    // level 0. Written levels 0, 3, 1 become 0, 1, 1. LinkChildren relies on this to find a parent
    // for every deeper node.
    FNodeList.clear();
    const QStringList& items = ItemList();
    FNodeList.reserve(size_t(items.size()));
    for (const QString& line : items) {
        TNodeData n = TNodeData::Create(line);
        const int limit = FNodeList.empty() ? 0 : FNodeList.back().Hierarchy + 1;
        n.Hierarchy = std::min(n.Hierarchy, limit);
        FNodeList.push_back(std::move(n));
    }
    // With the levels limited, a deeper next line is exactly one level deeper, and that makes this
    // node a parent. Writing the bound as i + 1 keeps the unsigned size from wrapping when the
    // list is empty.
    for (size_t i = 0; i + 1 < FNodeList.size(); ++i)
        if (FNodeList[i + 1].Hierarchy == FNodeList[i].Hierarchy + 1)
            FNodeList[i].IsLeaf = false;
    LinkChildren();
}

void TWireTreeEx::LinkChildren()
{
    // Each node's nearest earlier node one level up is its parent (levels rise by at most one).
    std::vector<int> lastAtLevel;
    // lastAtLevel holds the latest index seen on each level. For levels 0, 1, 2, 1 the nodes 1 and
    // 3 get parent 0 and node 2 gets parent 1. An entry left from an earlier branch is overwritten
    // before a deeper node can read it, since levels rise one at a time.
    for (int i = 0; i < int(FNodeList.size()); ++i) {
        TNodeData& n = FNodeList[size_t(i)];
        if (int(lastAtLevel.size()) <= n.Hierarchy)
            lastAtLevel.resize(size_t(n.Hierarchy) + 1, -1);
        lastAtLevel[size_t(n.Hierarchy)] = i;
        if (n.Hierarchy > 0) {
            const int parent = lastAtLevel[size_t(n.Hierarchy - 1)];
            n.ParentIndex = parent;
            FNodeList[size_t(parent)].AddChildNodeIndex(i);
        }
    }
}

// Recomputes the visibility of everything below the node but leaves the node's own as it is. Inner
// nodes keep their open or collapsed state: after a parent is collapsed and opened again, a child
// that was collapsed shows up still collapsed.
void TWireTreeEx::ApplyExpandState(int AIndex)
{
    // Descendants follow their node in line order, so one pass over the run below it does.
    const int level = FNodeList[size_t(AIndex)].Hierarchy;
    for (int i = AIndex + 1; i < int(FNodeList.size()) && FNodeList[size_t(i)].Hierarchy > level; ++i) {
        TNodeData& n = FNodeList[size_t(i)];
        const TNodeData& p = FNodeList[size_t(n.ParentIndex)];
        // The parent comes earlier in the list, so its visibility is already up to date here and a
        // collapsed node hides all deeper levels through this single test.
        n.NodeVisiblestate = p.NodeVisiblestate && p.NodeType == TNodeType::NtClose;
    }
}

// The runs below the level 0 nodes together cover all deeper nodes. Level 0 nodes themselves are
// never hidden.
void TWireTreeEx::ApplyAllExpandStates()
{
    for (int i = 0; i < int(FNodeList.size()); ++i)
        if (FNodeList[size_t(i)].Hierarchy == 0)
            ApplyExpandState(i);
}

void TWireTreeEx::DoSetBorderVisible(bool AValue)
{
    TWireMultiLinksTextComponent::DoSetBorderVisible(AValue);
    // The flag follows the border setting and is what the stored form keeps as "borderStyle".
    FIsAutoDrawlSkin = AValue;
    Repaint();
}

void TWireTreeEx::DoSetIsPreview(bool AValue)
{
    TWireMultiLinksTextComponent::DoSetIsPreview(AValue);
    if (AValue) {
        ApplyAllExpandStates();
        Repaint();
    }
}

QRectF TWireTreeEx::GetPaintRect() const
{
    // A square three rows high, capped at 200: a row height of 32 gives 96, and one of 180 would
    // give 540 and is cut to 200.
    const double s = std::min(3.0 * FItemHeight->Value(), 200.0);
    return QRectF(0, 0, s, s);
}

// ---- setters ----

void TWireTreeEx::SetItemHeight(const TRange* AValue)
{
    if (!AValue)
        return;
    // The icon must stay two units lower than the row. Lowering the height from 32 to 16 moves the
    // icon's maximum from 30 to 14, and an icon of 20 shrinks to 14. The limit is computed from
    // the stored height, after its range has taken the value, and the notice tells of the changed
    // icon size.
    FItemHeight->SetValue(AValue->Value());
    FSize->SetMax(FItemHeight->Value() - 2);
    if (FSize->Value() > FSize->Max())
        FSize->SetValue(FSize->Max());
    NotifyWorkerPropertyChanged(QStringLiteral("IconSize"));
    Repaint();
}

void TWireTreeEx::SetIconSize(const TRange* AValue)
{
    if (!AValue || AValue->Value() == FSize->Value())
        return;
    FSize->SetValue(AValue->Value());
    Repaint();
}

void TWireTreeEx::SetNodeIconStyle(TTreeIconStyle AValue)
{
    FIconStyle = AValue;
    Repaint();
}

void TWireTreeEx::SetIconColor(TAlphaColor AValue)
{
    FIconColor = AValue;
    Repaint();
}

void TWireTreeEx::SetIconVisible(bool AValue)
{
    FIconVisible = AValue;
    Repaint();
}

void TWireTreeEx::SetCheckBoxVisible(bool AValue)
{
    FCheckBoxVisible = AValue;
    Repaint();
}

void TWireTreeEx::SetTreeLineVisible(bool AValue)
{
    FTreeLineVisible = AValue;
    Repaint();
}

// ---- preview ----

void TWireTreeEx::MouseDown(Qt::MouseButton AButton, TShiftState AShift, float AX, float AY)
{
    if (InPreview() && AButton == Qt::LeftButton) {
        const QPointF p(AX, AY);
        // The first call reacts to the expand box and the second, on a double click, to the rest
        // of the row without the boxes. One point cannot match both for the same node, so the two
        // do not cancel each other.
        ToggleNodeAt(p, false);
        if (AShift.testFlag(TShiftStateFlag::ssDouble))
            ToggleNodeAt(p, true);
        if (FCheckBoxVisible)
            ToggleCheckAt(p);
    }
    TWireMultiLinksTextComponent::MouseDown(AButton, AShift, AX, AY);
}

void TWireTreeEx::ToggleNodeAt(const QPointF& APoint, bool ADoubleClick)
{
    if (!InPreview())
        return;
    // The first row hit ends the search, even a leaf, for which nothing changes. Leaves and hidden
    // rows have an empty NodeArea, which contains no point.
    for (int i = 0; i < int(FNodeList.size()); ++i) {
        TNodeData& n = FNodeList[size_t(i)];
        bool hit;
        if (ADoubleClick)
            hit = n.ItemArea.contains(APoint) && !n.NodeArea.contains(APoint)
                && !(FCheckBoxVisible && n.CheckBoxArea.contains(APoint));
        else
            hit = n.NodeArea.contains(APoint);
        if (!hit)
            continue;
        if (!n.IsLeaf) {
            // Only the type is flipped; visibility is then derived from it for the run below the
            // node, and the repaint gives the rows their new places.
            n.NodeType = n.NodeType == TNodeType::NtClose ? TNodeType::NtExpansion : TNodeType::NtClose;
            ApplyExpandState(i);
            Repaint();
        }
        return;
    }
}

void TWireTreeEx::ToggleCheckAt(const QPointF& APoint)
{
    if (!InPreview())
        return;
    for (int i = 0; i < int(FNodeList.size()); ++i) {
        TNodeData& n = FNodeList[size_t(i)];
        if (!n.CheckBoxArea.contains(APoint))
            continue;
        // A half-checked box becomes unchecked, as only an unchecked one turns to checked. The new
        // state must be set before the ancestors are updated, because they are worked out from
        // their children's states.
        n.CheckBoxCheckeState = n.CheckBoxCheckeState == TCheckBoxCheckeState::NoChecked
                                    ? TCheckBoxCheckeState::Checked
                                    : TCheckBoxCheckeState::NoChecked;
        SetDescendantsChecked(i, n.CheckBoxCheckeState);
        UpdateAncestorsChecked(i);
        Repaint();
        return;
    }
}

// Covers rows hidden under a collapsed node as well. The state passed in is the one just toggled,
// so it is checked or unchecked, never half.
void TWireTreeEx::SetDescendantsChecked(int AIndex, TCheckBoxCheckeState AState)
{
    const int level = FNodeList[size_t(AIndex)].Hierarchy;
    for (int i = AIndex + 1; i < int(FNodeList.size()) && FNodeList[size_t(i)].Hierarchy > level; ++i)
        FNodeList[size_t(i)].CheckBoxCheckeState = AState;
}

void TWireTreeEx::UpdateAncestorsChecked(int AIndex)
{
    // Goes up one parent at a time until the index is negative. Direct children are enough, since
    // each level is settled before the one above it is read.
    for (int p = FNodeList[size_t(AIndex)].ParentIndex; p >= 0; p = FNodeList[size_t(p)].ParentIndex) {
        TNodeData& parent = FNodeList[size_t(p)];
        // One checked child of three clears both flags and gives the half state. A half-checked
        // child does the same, so the half state carries on up to the root.
        bool all = true, none = true;
        for (int c : parent.FChildIndexs) {
            const TCheckBoxCheckeState s = FNodeList[size_t(c)].CheckBoxCheckeState;
            all = all && s == TCheckBoxCheckeState::Checked;
            none = none && s == TCheckBoxCheckeState::NoChecked;
        }
        parent.CheckBoxCheckeState = all    ? TCheckBoxCheckeState::Checked
                                     : none ? TCheckBoxCheckeState::NoChecked
                                            : TCheckBoxCheckeState::HalfCheacked;
    }
}

// ---- drawing ----

void TWireTreeEx::DrawComponent(QPainter& ACanvas)
{
    // Covers the case where items exist but have not been parsed yet. The loop below then both
    // lays out and paints, writing each row's rectangles into its node for the mouse handlers and
    // the tree lines.
    if (FNodeList.empty() && !ItemList().isEmpty())
        ParseNodes();
    const QRectF local = LocalRect();
    FillRoundRectWithBorder(ACanvas, local, BorderColor(), 0, 1, GetColor(), BorderVisible());
    const QRectF a = BorderVisible() ? local.adjusted(1, 1, -1, -1) : local;
    const double x0 = a.left() + 4;
    const double h = FItemHeight->Value();
    const double b = FIconStyle == TTreeIconStyle::isSquare ? 9 : 13;
    const double icon = FSize->Value();
    const bool disabled = Status() == TWireComStatus2::WsDisabled;
    ApplyCanvasFont(ACanvas);
    double y = a.top();
    for (int i = 0; i < int(FNodeList.size()); ++i) {
        TNodeData& n = FNodeList[size_t(i)];
        n.NodeArea = QRectF();
        n.CheckBoxArea = QRectF();
        if (!n.NodeVisiblestate) {
            // A hidden row takes no room; keeping its rectangle would let it catch the
            // double clicks meant for the row drawn in its place.
            n.ItemArea = QRectF();
            n.IconArea = QRectF();
            SetWireItemHotArea(this, i, QRectF());
            continue;
        }
        QRectF row(a.left(), y, a.width(), h);
        // Each level indents by 20. With a border and a left edge of 0, x0 is 5, so a level 2 box
        // starts at 5 + 6 + 40 = 51. A leaf reserves the same space but gets no NodeArea, which
        // keeps its text in line with its siblings and takes no clicks.
        const QRectF box = RoundedRect(x0 + 6 + 20.0 * n.Hierarchy, y + (h - b) / 2, b, b);
        if (!n.IsLeaf)
            n.NodeArea = box;
        // The right edge of the last part placed; the next part starts 6 further on. With a square
        // box at 51 to 60, no check box and an icon of 13, the icon spans 66 to 79 and the text
        // starts at 85.
        double right = box.right();
        if (FCheckBoxVisible) {
            n.CheckBoxArea = RoundedRect(right + 6, y + (h - 12) / 2, 12, 12);
            right = n.CheckBoxArea.right();
        }
        // Stored even when icons are hidden, because DrawTreeLines may take it as the end of a
        // leaf's line. The text moves into its place, since right then stays where it was.
        n.IconArea = RoundedRect(right + 6, y + (h - icon) / 2, icon, icon);
        if (FIconVisible)
            right = n.IconArea.right();
        const QRectF text = RoundedRect(right + 6, y, a.right() - (right + 6), h);
        // A row is drawn whole or not at all. One that crosses the bottom edge gets an empty
        // ItemArea, which takes its double clicks and link area away and tells DrawTreeLines that
        // it is off the view.
        if (row.bottom() <= a.bottom()) {
            if (i == SelectedIndex())
                FillSolidRect(ACanvas, row, QColor::fromRgba(disabled ? kTreeDisabled : SelectedColor()));
            // Boxes and icons that would pass the right edge of a narrow tree are left out instead
            // of being cut.
            if (!n.IsLeaf && InsideOf(local, box))
                DrawExpandBox(ACanvas, n);
            if (FCheckBoxVisible && InsideOf(local, n.CheckBoxArea))
                DrawNodeCheckBox(ACanvas, n);
            if (FIconVisible && InsideOf(local, n.IconArea))
                DrawNodeIcon(ACanvas, n);
            if (text.width() > 0) {
                ACanvas.setPen(QColor::fromRgba(disabled ? kTreeDisabled : TextColor()));
                DrawWireItemLine(ACanvas, this, text, THoriAlign::HaLeft, TVertAlign::VaMiddle, n.NodeText);
            }
        } else {
            row = QRectF();
        }
        n.ItemArea = row;
        // Node i belongs to item i, so the node index also picks the link. A row that does not fit
        // passes an empty rectangle here.
        if (SetWireItemHotArea(this, i, row))
            DrawLinkFlag(ACanvas, i);
        ApplyCanvasFont(ACanvas);
        y += h;
    }
    // Comes last because the line down from a node ends at its last visible child, whose rectangle
    // is known only after the later rows are laid out.
    if (FTreeLineVisible)
        DrawTreeLines(ACanvas);
}

void TWireTreeEx::DrawExpandBox(QPainter& ACanvas, const TNodeData& ANode) const
{
    const QColor stroke = QColor::fromRgba(kTreeStroke);
    ACanvas.save();
    ACanvas.setRenderHint(QPainter::Antialiasing, true);
    ACanvas.setPen(QPen(stroke, 1, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin));
    const bool collapsed = ANode.NodeType == TNodeType::NtExpansion;
    // Half a unit inwards on each side keeps the 1-wide outline inside the box.
    QRectF r = ANode.NodeArea.adjusted(0.5, 0.5, -0.5, -0.5);
    if (FIconStyle == TTreeIconStyle::isSquare) {
        ACanvas.setBrush(Qt::NoBrush);
        ACanvas.drawRect(r);
        const QPointF c = r.center();
        ACanvas.drawLine(QPointF(r.left() + 2, c.y()), QPointF(r.right() - 2.5, c.y()));
        // The second stroke turns the minus of an open node into the plus of a collapsed one.
        if (collapsed)
            ACanvas.drawLine(QPointF(c.x(), r.top() + 2), QPointF(c.x(), r.bottom() - 2.5));
    } else {
        r.adjust(2, 2, -2, -2);
        QPainterPath tri;
        // A box of 13 leaves 8 by 8 here. Collapsed gives a triangle 4 wide and 8 high that points
        // right; open gives a right-angled one with its corner at the lower right.
        if (collapsed) {
            const double x = r.left() + r.width() / 4;
            tri.moveTo(x, r.top());
            tri.lineTo(x, r.bottom());
            tri.lineTo(x + r.width() / 2, r.center().y());
        } else {
            tri.moveTo(r.right(), r.top());
            tri.lineTo(r.right(), r.bottom() - 2);
            tri.lineTo(r.left() + 2, r.bottom() - 2);
        }
        tri.closeSubpath();
        ACanvas.setBrush(stroke);
        ACanvas.drawPath(tri);
    }
    ACanvas.restore();
}

void TWireTreeEx::DrawNodeIcon(QPainter& ACanvas, const TNodeData& ANode) const
{
    // The folder comes from the "[+]" or "[-]" marker in the line and not from having children, so
    // a parent written without a marker shows the file outline.
    const QPainterPath path = FitPathInto(ANode.NodeIcon == TNodeIcon::NiFolder ? FolderPath() : FilePath(),
                                          ANode.IconArea.adjusted(0.5, 0.5, -0.5, -0.5));
    ACanvas.save();
    ACanvas.setRenderHint(QPainter::Antialiasing, true);
    ACanvas.setBrush(Qt::NoBrush);
    ACanvas.setPen(QPen(QColor::fromRgba(FIconColor), 1, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin));
    ACanvas.drawPath(path);
    ACanvas.restore();
}

void TWireTreeEx::DrawNodeCheckBox(QPainter& ACanvas, const TNodeData& ANode) const
{
    const QRectF r = ANode.CheckBoxArea;
    // The half state is drawn as an unticked box with a block in it: for a box of 12 the inset is
    // 3 on each side, which leaves a 6 by 6 square.
    DrawCheckGlyph(ACanvas, r, kTreeStroke, 1, ANode.CheckBoxCheckeState == TCheckBoxCheckeState::Checked);
    if (ANode.CheckBoxCheckeState == TCheckBoxCheckeState::HalfCheacked) {
        const double dx = std::round(r.width() / 4), dy = std::round(r.height() / 4);
        FillSolidRect(ACanvas, r.adjusted(dx, dy, -dx, -dy), QColor::fromRgba(kTreeStroke));
    }
}

// Uses the rectangles of the paint pass that calls it. Each visible node draws the vertical line
// to its own children and the horizontal one to its parent. The half unit puts the lines on pixel
// centres.
void TWireTreeEx::DrawTreeLines(QPainter& ACanvas) const
{
    ACanvas.save();
    ACanvas.setRenderHint(QPainter::Antialiasing, false);
    QPen pen(QColor::fromRgba(kTreeStroke), 1, Qt::DashLine);
    ACanvas.setPen(pen);
    const double w = Width(), hgt = Height(), half = 0.5;
    for (const TNodeData& n : FNodeList) {
        if (!n.NodeVisiblestate || n.ItemArea.isEmpty())
            continue;
        if (!n.IsLeaf && n.NodeArea.right() <= w) {
            // Child indices rise in line order, so the last visible one found is the lowest, and
            // the vertical line ends at its row.
            int last = -1;
            for (int c : n.FChildIndexs)
                if (FNodeList[size_t(c)].NodeVisiblestate)
                    last = c;
            if (last >= 0) {
                const TNodeData& child = FNodeList[size_t(last)];
                const double x = std::floor(n.NodeArea.center().x()) + half;
                const double top = std::floor(std::min(n.NodeArea.bottom(), hgt - 1)) + half;
                // A last child whose row did not fit has an empty ItemArea; the line then runs to
                // the bottom edge to show that the branch goes on.
                const double childMid = child.ItemArea.isEmpty()
                                            ? hgt
                                            : std::min(child.ItemArea.center().y(), hgt);
                ACanvas.drawLine(QPointF(x, top), QPointF(x, childMid + half));
            }
        }
        if (n.ParentIndex >= 0) {
            const TNodeData& parent = FNodeList[size_t(n.ParentIndex)];
            // The line ends at the expand box of a parent node, otherwise at the check box if
            // shown, else at the icon position.
            const QRectF target = !n.IsLeaf ? n.NodeArea : (FCheckBoxVisible ? n.CheckBoxArea : n.IconArea);
            if (target.right() <= w && n.ItemArea.bottom() <= hgt) {
                const double y = std::floor(n.ItemArea.center().y()) + half;
                double end = target.left();
                // Leaves a gap before a leaf's check box or icon. For a level 2 leaf with its icon
                // at 66, the line runs from 35.5, the middle of the parent's square box at 31 to
                // 40, to 61.5.
                if (n.ChildCount() == 0)
                    end -= 5;
                ACanvas.drawLine(QPointF(std::floor(parent.NodeArea.center().x()) + half, y), QPointF(end + half, y));
            }
        }
    }
    ACanvas.restore();
}

// ---- stored form ----

void TWireTreeEx::PropertyToXML(pugi::xml_node AComNode)
{
    TWireMultiLinksTextComponent::PropertyToXML(AComNode);
    TWireComXmlReader& r = *XmlReader();
    // The reader is pointed at this node after the base class has written its part, so that the
    // tree's own values land here too.
    r.SetComXmlNode(AComNode);
    r.WriteXmlBoolean(QStringLiteral("borderStyle"), FIsAutoDrawlSkin);
    // Sizes are stored as whole numbers. nearbyint rounds halves to the even neighbour in the
    // default mode, so 13.5 is written as 14 and 32.5 as 32.
    r.WriteXmlInteger(QStringLiteral("iconSize"), qint64(std::nearbyint(FSize->Value())));
    r.WriteXmlColor(QStringLiteral("iconColor"), FIconColor);
    r.WriteXmlString(QStringLiteral("iconStyle"), WireEnumName(FIconStyle));
    r.WriteXmlBoolean(QStringLiteral("iconVisible"), FIconVisible);
    r.WriteXmlInteger(QStringLiteral("itemHeight"), qint64(std::nearbyint(FItemHeight->Value())));
    r.WriteXmlBoolean(QStringLiteral("checkboxvisible"), FCheckBoxVisible);
    r.WriteXmlBoolean(QStringLiteral("treelinevisible"), FTreeLineVisible);
}

void TWireTreeEx::XMLToProperty(const pugi::xml_node& AComNode)
{
    TWireMultiLinksTextComponent::XMLToProperty(AComNode);
    TWireComXmlReader& r = *XmlReader();
    r.SetComXmlNode(AComNode);
    // Goes straight to the field, as do the other reads here, so no setter runs and one repaint at
    // the end is enough.
    FIsAutoDrawlSkin = r.ReadXmlBoolean(QStringLiteral("borderStyle"));
    // Stored sizes are taken as they are, within their fixed limits; others keep the value.
    ReadWireRangeKeeping(r, QStringLiteral("iconSize"), TRange(FSize->Value(), 5, 32, 1),
                         [this](TRange* v) { FSize->SetValue(v->Value()); });
    FIconColor = r.ReadXmlColor(QStringLiteral("iconColor"));
    FIconVisible = r.ReadXmlBoolean(QStringLiteral("iconVisible"));
    // SetItemHeight is bypassed, so loading a height does not tie the icon's maximum to it; that
    // happens when the height is next set through the setter.
    ReadWireRangeKeeping(r, QStringLiteral("itemHeight"), *FItemHeight,
                         [this](TRange* v) { FItemHeight->SetValue(v->Value()); });
    FCheckBoxVisible = r.ReadXmlBoolean(QStringLiteral("checkboxvisible"));
    FTreeLineVisible = r.ReadXmlBoolean(QStringLiteral("treelinevisible"));
    FIconStyle = r.ReadXmlEnum<TTreeIconStyle>(QStringLiteral("iconStyle"), TTreeIconStyle::isSquare);
    Repaint();
}

#include "moc_UWireTree.cpp"
