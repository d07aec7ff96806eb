/*
 * Turns an outline text into a tree of nodes, measures it and draws it as boxes with connector
 * lines. PrepareDraw runs DoMeasureText whenever FNodes is empty; that calls BuildNodes for the
 * parent and child links, then works out column widths, level heights and the component's size.
 * DrawComponent only reads those results, so the nodes have to be measured before drawing. Text
 * that forms no single tree goes through BuildErrorNode, which leaves one node with a prompt.
 * Loading from XML clears FNodes, so the next draw measures afresh.
 */
#include "components/kinds/UWireSiteMap.h"
#include "Libs/KvLib/UGlobalTypes.h"

#include "Libs/KvLib/UKvGraphics.h"
#include "PCommon/Language/UMessageID.h"
#include "Tavren/Tavren.SystemUtils.h"
#include "Tavren/USysUtils.h"
#include "components/kinds/UWireItemKinds.h"
#include "components/model/UBasicComReader.h"
#include "editor/interaction/UWireLinksData.h"

#include <QPainter>
#include <QPen>
#include <algorithm>
#include <cmath>

namespace {
constexpr TAlphaColor kSiteMapStroke = 0xFF666666;
// Added to connector x positions and taken from the connector bar y.
constexpr double kSiteMapLineOffset = 0.5;

// Counts leading dashes only: "--a-b" gives 2 and "a-b" gives 0. A line of dashes alone has a
// level but no text.
int CountLevelDashes(const QString& ALine)
{
    int n = 0;
    while (n < ALine.size() && ALine.at(n) == QLatin1Char('-'))
        ++n;
    return n;
}
} // namespace

void TWireSiteMap::Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                              int AZOrder)
{
    TWireTextComponent::Initialize(AParentGroup, AComTypeID, APageLayer, AZOrder);
    // The size always follows the tree.
    SetSizeModes(TComSizeModes());
    // Set after the base call so that nothing the base sets up replaces it.
    SetIsForceHitTestInPreview(true);
}

void TWireSiteMap::InitModelProperties()
{
    TWireTextComponent::InitModelProperties();
    SetDefaultText();
}

void TWireSiteMap::SetDefaultText()
{
    FText = MessageTexts[msgComDefaultTextSiteMap];
}

void TWireSiteMap::DoSetText(const QString& AValue)
{
    if (IsBlankText(AValue) || !WireItemCountAcceptable(FText, SplitModeLines))
        SetDefaultText();
}

void TWireSiteMap::PrepareDraw(QPainter& ACanvas)
{
    TWireTextComponent::PrepareDraw(ACanvas);
    if (FNodes.empty())
        DoMeasureText();
}

// Must leave exactly one node, because DoMeasureText and DrawComponent read FNodes[0]. The "--"
// stands in for FText during a single call, so the links and entries are built for one line; the
// user's own text is then put back and stays editable.
void TWireSiteMap::BuildErrorNode()
{
    const QString text = FText;
    FText = QStringLiteral("--");
    UpdateItemLinksAndEntries(SplitModeLines, true);
    FText = text;
    const QString prompt = MessageTexts[msgComDefaultTextSiteMapErrorPrompt];
    ItemList() = QStringList{prompt};
    FNodes.clear();
    TWireNode node;
    node.Text = prompt;
    FNodes.push_back(node);
    MaxLevel = 0;
    FIsErrorTree = true;
    if (Links()->Count() > 0)
        Links()->Item(0)->FTitle = MessageTexts[msgLink];
}

// Accepts a text only if it has one line at level 0, no unused level up to the deepest, and a
// parent for each line after the first. The lines A, -B, --C, -D give levels 0, 1, 2, 1, so A gets
// children 1 and 3 and B gets child 2.
void TWireSiteMap::BuildNodes()
{
    FNodes.clear();
    FIsErrorTree = false;
    UpdateItemLinksAndEntries(SplitModeLines, true);
    QStringList& items = ItemList();
    MaxLevel = 0;
    int roots = 0;
    std::vector<bool> levels;
    for (int i = 0; i < items.size(); ++i) {
        const QString line = items.at(i);
        const int level = CountLevelDashes(line);
        // Slots added by a jump stay false until a line uses them. Levels 0 and 3 alone leave 1
        // and 2 false, which fails the allLevels test below.
        if (int(levels.size()) <= level)
            levels.resize(level + 1, false);
        levels[level] = true;
        roots += level == 0;
        MaxLevel = std::max(MaxLevel, level);
        QString text = line.mid(level);
        // The outline has one node per line, so a line break inside a box is typed as a backslash
        // and an r and becomes a real break here.
        text.replace(QLatin1String("\\r"), QLatin1String("\r\n"));
        if (text.isEmpty())
            text = QStringLiteral(" ");
        // items refers to the component's own list, so the stripped text replaces the dashed line
        // there too.
        items[i] = text;
        TWireNode node;
        node.Text = text;
        node.Index = i;
        node.Level = level;
        FNodes.push_back(node);
    }
    const bool allLevels = std::all_of(levels.begin(), levels.end(), [](bool b) { return b; });
    if (roots != 1 || !allLevels || FNodes.empty()) {
        BuildErrorNode();
        return;
    }
    // The scan for a node ends at the first line that is not deeper. Lines more than one level
    // deeper are passed over, as they belong to a nearer parent.
    for (size_t i = 0; i < FNodes.size(); ++i)
        for (size_t j = i + 1; j < FNodes.size(); ++j) {
            if (FNodes[j].Level <= FNodes[i].Level)
                break;
            if (FNodes[j].Level == FNodes[i].Level + 1) {
                FNodes[i].Children.push_back(int(j));
                FNodes[j].Parent = int(i);
            }
        }
    // Catches what the level test lets through. In A, --B, -C all three levels occur, yet B has no
    // line of level 1 above it. A deeper line placed before the root also fails here, since the
    // root then sits at an index above 0 without a parent.
    for (size_t i = 1; i < FNodes.size(); ++i)
        if (FNodes[i].Parent < 0) {
            BuildErrorNode();
            return;
        }
}

void TWireSiteMap::DoMeasureText()
{
    const QFont font = CanvasFont();
    BuildNodes();
    if (FNodes.empty())
        return;
    // One sample height serves for each line, so box heights depend on the number of lines and not
    // on their letters.
    const float lineH = float(std::ceil(WireTextHeight(font, QStringLiteral("^p"))));
    // Children come after their parents: measure from the last line up.
    for (int i = int(FNodes.size()) - 1; i >= 0; --i) {
        TWireNode& n = FNodes[size_t(i)];
        QStringList lines;
        SplitDelimitedText(lines, SplitModeLines, n.Text);
        if (lines.isEmpty())
            lines << QString();
        n.TextWidth = 0;
        for (const QString& l : lines)
            n.TextWidth = std::max(n.TextWidth, float(std::ceil(WireTextWidth(font, l))));
        n.TextHeight = float(lines.size()) * lineH;
        // A text 30 wide gives 70 and is raised to 80; one 100 wide gives 140. Drawing takes 20
        // off again, which leaves the gap between neighbouring boxes.
        n.BoxWidth = n.TextWidth + 40 <= 80 ? 80 : n.TextWidth + 40;
        float children = 0;
        for (int c : n.Children)
            children += FNodes[size_t(c)].ColumnWidth;
        // A column is as wide as its own box or all its children's columns together, whichever is
        // more, so subtrees cannot overlap.
        n.ColumnWidth = std::max(n.BoxWidth, children);
        n.BoxHeight = float(std::nearbyint(std::max(n.TextHeight + 20, 50.f)));
    }
    // Columns side by side from the parent's left, centred under a wider parent.
    FNodes[0].ColumnLeft = 0;
    // Runs forward because a parent's ColumnLeft must be known before its children are placed. A
    // column 200 wide at 0 with two children of 80 has a span of 160, so they start at 20 and 100.
    for (TWireNode& n : FNodes) {
        float span = 0;
        for (int c : n.Children)
            span += FNodes[size_t(c)].ColumnWidth;
        float x = n.ColumnLeft + (n.ColumnWidth > span ? (n.ColumnWidth - span) / 2 : 0);
        for (int c : n.Children) {
            FNodes[size_t(c)].ColumnLeft = x;
            x += FNodes[size_t(c)].ColumnWidth;
        }
    }
    FLevelHeights.assign(size_t(MaxLevel) + 1, 0);
    for (const TWireNode& n : FNodes)
        FLevelHeights[size_t(n.Level)] = std::max(FLevelHeights[size_t(n.Level)], n.BoxHeight);
    float h = 50.f * float(MaxLevel);
    for (float lh : FLevelHeights)
        h += lh;
    // The 20 taken off is the gap to the right of the last box, which has no neighbour.
    SetSize(QSizeF(FNodes[0].ColumnWidth - 20, h));
}

// Adds each higher level's tallest box and a gap of 50. With heights 50 and 70, level 2 starts at
// 220.
float TWireSiteMap::LevelTop(int ALevel) const
{
    float y = 0;
    for (int l = 0; l < ALevel && l < int(FLevelHeights.size()); ++l)
        y += FLevelHeights[size_t(l)] + 50;
    return float(std::nearbyint(y));
}

void TWireSiteMap::DrawComponent(QPainter& ACanvas)
{
    if (FNodes.empty())
        return;
    ApplyCanvasFont(ACanvas);
    // One empty rectangle per node comes first, so that a box can be stored by its node's Index.
    FItemRect.clear();
    for (size_t i = 0; i < FNodes.size(); ++i)
        FItemRect.append(QRectF());
    // Boxes are drawn 20 narrower than BoxWidth but keep their left edge, so the visible centre
    // lies 10 left of the column's centre. A column of 80 at 0 gives 30, the middle of a box from
    // 0 to 60.
    const auto centreX = [](const TWireNode& n) {
        return std::trunc(n.ColumnWidth / 2 + n.ColumnLeft - 10) + kSiteMapLineOffset;
    };
    const QPen pen(QColor::fromRgba(kSiteMapStroke), 1);
    for (const TWireNode& n : FNodes) {
        const double y = LevelTop(n.Level);
        const double levelH = n.Level < int(FLevelHeights.size()) ? FLevelHeights[size_t(n.Level)] : n.BoxHeight;
        const QRectF box(std::round((n.ColumnWidth - n.BoxWidth) / 2 + n.ColumnLeft), y,
                         std::round(n.BoxWidth - 20), std::round(n.BoxHeight));
        // Uses the height of the whole level, not of this box, so connector bars of one level line
        // up. With y 0 and level height 50, b is 99.5 and the bar lies at 74.5, halfway down the
        // gap.
        const double b = std::round(y + levelH + 50) - kSiteMapLineOffset;
        FillSolidRect(ACanvas, box, Qt::white);
        SetWireItemHotArea(this, n.Index, box);
        if (n.Index < FItemRect.size())
            FItemRect[n.Index] = box;
        ACanvas.save();
        ACanvas.setPen(pen);
        ACanvas.setBrush(Qt::NoBrush);
        ACanvas.drawRect(box.adjusted(0.5, 0.5, -0.5, -0.5));
        ACanvas.restore();
        DrawLinkFlag(ACanvas, n.Index);
        // Set again so the label does not depend on the font DrawLinkFlag leaves behind.
        ApplyCanvasFont(ACanvas);
        const QRectF text(box.center().x() - n.TextWidth / 2, box.center().y() - n.TextHeight / 2, n.TextWidth,
                          n.TextHeight);
        TWireTextLayout layout = TextLayout();
        layout.WordWrap = false;
        layout.HAlign = THoriAlign::HaCenter;
        layout.VAlign = TVertAlign::VaMiddle;
        layout.LineHeight = 0;
        DrawWireText(ACanvas, text, layout, n.Text);
        ACanvas.save();
        ACanvas.setPen(pen);
        const double cx = centreX(n);
        if (!n.Children.empty()) {
            // The stem starts at this box's own bottom, so a box shorter than its level gets a
            // longer stem down to the shared bar.
            ACanvas.drawLine(QPointF(cx, y + box.height()), QPointF(cx, b - 25));
            ACanvas.drawLine(QPointF(centreX(FNodes[size_t(n.Children.front())]), b - 25),
                             QPointF(centreX(FNodes[size_t(n.Children.back())]), b - 25));
        }
        if (n.Parent >= 0)
            ACanvas.drawLine(QPointF(cx, std::round(y) - 25), QPointF(cx, y));
        ACanvas.restore();
    }
}

void TWireSiteMap::PropertyToXML(pugi::xml_node AComNode)
{
    TWireTextComponent::PropertyToXML(AComNode);
    TWireComXmlReader& r = *XmlReader();
    r.SetComXmlNode(AComNode);
    r.WriteXmlString(QStringLiteral("itemRect"), RectFArrayToText(FItemRect));
}

void TWireSiteMap::XMLToProperty(const pugi::xml_node& AComNode)
{
    TWireTextComponent::XMLToProperty(AComNode);
    TWireComXmlReader& r = *XmlReader();
    r.SetComXmlNode(AComNode);
    FItemRect = TextToRectFArray(r.ReadXmlString(QStringLiteral("itemRect")));
    if (FItemRect.size() > kMaxWireItems)
        FItemRect.clear();
    // Empty nodes make PrepareDraw measure the loaded text.
    FNodes.clear();
}

#include "moc_UWireSiteMap.cpp"
