/*
 * Draws rows of dots that mark the current page, one as a fixed picture and one that can be
 * configured. In the configurable one, ranges hold the dot count, size and gap; UpdateSize turns
 * them into the item's width and left margin, and SyncItemLinks keeps one link and one interaction
 * entry per dot. DrawComponent then lays out the dots and also writes their hot areas, so a
 * changed layout reaches the links only at the next paint. Changing the count therefore needs both
 * helpers and a repaint.
 */
#include "components/kinds/UWirePageControls.h"

#include "PCommon/Consts/UEnumStrUtils.h"
#include "components/model/UBasicComReader.h"
#include "components/model/UWorkerInterface.h"
#include "editor/interaction/UWireInteractiveData.h"
#include "editor/interaction/UWireLinksData.h"

#include <QPainter>
#include <QPen>
#include <algorithm>
#include <cmath>

// ---- The five-dot picture ----

void TWirePageControl::Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                                  int AZOrder)
{
    TWireComponent::Initialize(AParentGroup, AComTypeID, APageLayer, AZOrder);
    // Five dots 12 wide at a step of 17 end at 4 * 17 + 12 = 80, so this size must change together
    // with the numbers in DrawComponent.
    SetSize(QSizeF(80, 12));
    SetSizeModes(TComSizeModes());
}

void TWirePageControl::DrawComponent(QPainter& ACanvas)
{
    ACanvas.save();
    ACanvas.setRenderHint(QPainter::Antialiasing, true);
    ACanvas.setPen(Qt::NoPen);
    for (int i = 0; i < 5; ++i) {
        ACanvas.setBrush(QColor::fromRgba(i == 3 ? 0xFF41C7D6u : 0xFFDDDDDDu));
        ACanvas.drawEllipse(QRectF(i * 17, 0, 12, 12));
    }
    ACanvas.restore();
}

// ---- The configurable indicator ----

TWirePageControl2::TWirePageControl2() = default;
TWirePageControl2::~TWirePageControl2() = default;

void TWirePageControl2::Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                                   int AZOrder)
{
    // The ranges are created first because DotCount, UpdateSize and SyncItemLinks dereference them
    // without a null check. The arguments are value, minimum, maximum and a last 1.
    FColumnCount = std::make_unique<TRange>(5, 1, 20, 1);
    FSize = std::make_unique<TRange>(10, 5, 200, 1);
    FGap = std::make_unique<TRange>(30, 1, 200, 1);
    TWireComponent::Initialize(AParentGroup, AComTypeID, APageLayer, AZOrder);
    SetColor(0xFF999999);
    SetBorderColor(0xFF666666);
    SetBorderVisible(false);
    SetHeight(40);
    SetSizeModes(TDirection::SmVert);
    SetIsForceHitTestInPreview(true);
    setFlag(QGraphicsItem::ItemClipsChildrenToShape, false);
    UpdateSize();
    SyncItemLinks();
}

namespace {
// A stored or handed value the range does not hold changes nothing.
bool InRange(const TRange& ARange, float AValue)
{
    return std::isfinite(AValue) && AValue >= ARange.Min() && AValue <= ARange.Max();
}
} // namespace

void TWirePageControl2::SetColumnCount(const TRange* AValue)
{
    if (!AValue || !InRange(*FColumnCount, AValue->Value()))
        return;
    FColumnCount->SetValue(AValue->Value());
    // The selection stays on a dot when the row shrinks: with index 3 and a new count of 3 it
    // becomes 2. The range's minimum of 1 keeps the result from going below 0.
    if (FColumnCount->Value() <= FSelectedIndex)
        FSelectedIndex = int(FColumnCount->Value() - 1);
    SyncItemLinks();
    UpdateSize();
    if (IWorkerEditor* editor = WorkerEditor())
        editor->UpdateSelection(false);
    Repaint();
}

void TWirePageControl2::SetDotSize(const TRange* AValue)
{
    if (!AValue || !InRange(*FSize, AValue->Value()) || FSize->Value() == AValue->Value())
        return;
    FSize->SetValue(AValue->Value());
    UpdateSize();
}

void TWirePageControl2::SetGap(const TRange* AValue)
{
    if (!AValue || !InRange(*FGap, AValue->Value()) || FGap->Value() == AValue->Value())
        return;
    FGap->SetValue(AValue->Value());
    UpdateSize();
}

void TWirePageControl2::SetSelectedIndex(int AValue)
{
    if (FSelectedIndex == AValue)
        return;
    FSelectedIndex = AValue;
    Repaint();
}

void TWirePageControl2::SetSelectedColor(TAlphaColor AValue)
{
    if (FSelectedColor == AValue)
        return;
    FSelectedColor = AValue;
    Repaint();
}

void TWirePageControl2::SetPageContrlShape(TWirePageControlShape AValue)
{
    FShape = AValue;
    Repaint();
}

QStringList TWirePageControl2::Items() const
{
    QStringList items;
    for (int i = 1; i <= DotCount(); ++i)
        items << QString::number(i);
    return items;
}

void TWirePageControl2::UpdateSize()
{
    const int n = DotCount();
    // Truncated exactly as in DrawComponent, so the width computed here fits the dots drawn there.
    const float size = std::trunc(FSize->Value());
    const float gap = std::trunc(FGap->Value());
    FStartLeft = 0;
    float w = n * size + (n - 1) * gap;
    // Dots narrower than 40 get hot areas wider than themselves, and half a gap on either side
    // makes room for the outermost ones. With 5 dots of 10 and a gap of 30, the width is 50 + 120
    // + 30 = 200 and the first dot starts at 15.
    if (size < 40) {
        FStartLeft = gap / 2;
        w += gap;
    }
    // Qt requires this call before an item's bounding rectangle changes, or the scene's index goes
    // stale.
    prepareGeometryChange();
    // Height grows to fit a larger dot but does not shrink back when the dot gets smaller.
    SetSize(QSizeF(w, std::max(Height(), size)));
    if (IWorkerEditor* editor = WorkerEditor())
        editor->NotifyPropertiesChange(this, {QStringLiteral("Width"), QStringLiteral("Height")}, false);
    Repaint();
}

void TWirePageControl2::SyncItemLinks()
{
    const int n = DotCount();
    // Surplus items go from the end, so the remaining dots keep the links and entries they had.
    // The two lists are trimmed and filled separately because their counts may differ.
    while (Links()->Count() > n)
        Links()->FItems.pop_back();
    while (InteractiveEntries()->Count() > n)
        InteractiveEntries()->FItems.pop_back();
    while (Links()->Count() < n)
        AddLink(QString());
    while (InteractiveEntries()->Count() < n)
        AddEntry();
    for (int i = 0; i < n; ++i) {
        Links()->Item(i)->FTitle = QString::number(i + 1);
        InteractiveEntries()->Item(i)->FTitle = QString::number(i + 1);
    }
}

void TWirePageControl2::DoPreviewItemMouseDown(int AIndex)
{
    if (AIndex < DotCount())
        SetSelectedIndex(AIndex);
}

void TWirePageControl2::DrawComponent(QPainter& ACanvas)
{
    const float size = std::trunc(FSize->Value());
    const float gap = std::trunc(FGap->Value());
    float x = FStartLeft;
    // Centres the row on a whole pixel: height 40 and size 10 give 15. A dot taller than the item
    // starts at 0.
    const float y = std::max(0.f, std::round((Height() - size) / 2));
    ACanvas.save();
    ACanvas.setRenderHint(QPainter::Antialiasing, true);
    QPen pen(QColor::fromRgba(BorderColor()), 1);
    FDotRects.clear();
    // Capping at gap + size keeps neighbouring hot areas from overlapping. Size 10 and gap 30 give
    // 40, so the first area spans 0 to 40 and the second 40 to 80.
    const float hotWidth = std::min(gap + size, 40.f);
    for (int i = 0; i < DotCount(); ++i) {
        const QRectF dot(x, y, size, size);
        FDotRects.append(dot);
        const QColor fill = QColor::fromRgba(i == FSelectedIndex ? FSelectedColor : GetColor());
        ACanvas.setPen(Qt::NoPen);
        ACanvas.setBrush(fill);
        if (FShape == TWirePageControlShape::stRound)
            ACanvas.drawEllipse(dot);
        else
            ACanvas.drawRect(dot);
        if (BorderVisible()) {
            // Half a pixel of inset keeps the 1-wide outline inside the dot's rectangle.
            const QRectF edge = dot.adjusted(0.5, 0.5, -0.5, -0.5);
            ACanvas.setPen(pen);
            ACanvas.setBrush(Qt::NoBrush);
            if (FShape == TWirePageControlShape::stRound)
                ACanvas.drawEllipse(edge);
            else
                ACanvas.drawRect(edge);
        }
        QRectF hot(dot.left(), 0, dot.width(), Height());
        if (hot.width() < hotWidth) {
            const float grow = (hotWidth - hot.width()) / 2;
            hot.adjust(-grow, 0, grow, 0);
        }
        hot = QRectF(hot.toRect());
        if (i < Links()->Count()) {
            Links()->Item(i)->FArea.SetCoords(hot);
            if (i < InteractiveEntries()->Count())
                SyncEntryAreaFromLink(i);
        }
        x += size + gap;
    }
    ACanvas.restore();
}

void TWirePageControl2::PropertyToXML(pugi::xml_node AComNode)
{
    TWireComponent::PropertyToXML(AComNode);
    TWireComXmlReader& r = *XmlReader();
    r.SetComXmlNode(AComNode);
    // The cast drops fractions, as the layout does, so a gap of 12.7 is stored as 12 and draws the
    // same after loading.
    r.WriteXmlInteger(QStringLiteral("gap"), qint64(FGap->Value()));
    r.WriteXmlInteger(QStringLiteral("size"), qint64(FSize->Value()));
    r.WriteXmlInteger(QStringLiteral("columnCount"), qint64(FColumnCount->Value()));
    r.WriteXmlInteger(QStringLiteral("selectedIndex"), FSelectedIndex);
    r.WriteXmlString(QStringLiteral("shapeType"), EnumToStr(FShape));
    r.WriteXmlInteger(QStringLiteral("selectedColor"), FSelectedColor);
}

void TWirePageControl2::XMLToProperty(const pugi::xml_node& AComNode)
{
    TWireComponent::XMLToProperty(AComNode);
    TWireComXmlReader& r = *XmlReader();
    r.SetComXmlNode(AComNode);
    // A stored value outside a range's bounds keeps the value the indicator had.
    auto readRange = [&](const char* AKey, TRange& ARange) {
        // Reading goes into a scratch range seeded with the current value, so the real one stays
        // untouched until the result passes InRange.
        TRange read(ARange.Value(), ARange.Min(), ARange.Max(), 1);
        r.ReadXmlRange(QString::fromLatin1(AKey), read);
        if (InRange(ARange, read.Value()))
            ARange.SetValue(read.Value());
    };
    readRange("gap", *FGap);
    readRange("size", *FSize);
    // The count must be read before the selected index, which is checked against DotCount below.
    readRange("columnCount", *FColumnCount);
    const qint64 selected = r.ReadXmlInteger(QStringLiteral("selectedIndex"));
    // An index past the dots selects none, as a lowered count would not: keep it in the row.
    if (selected >= 0 && selected < DotCount())
        FSelectedIndex = int(selected);
    else if (FSelectedIndex >= DotCount())
        FSelectedIndex = DotCount() - 1;
    // Masking to the low 32 bits makes a colour stored as a negative number yield the same bits:
    // -1 becomes 0xFFFFFFFF.
    FSelectedColor = TAlphaColor(quint64(r.ReadXmlInteger(QStringLiteral("selectedColor"))) & 0xFFFFFFFFu);
    FShape = r.ReadXmlEnum<TWirePageControlShape>(QStringLiteral("shapeType"), TWirePageControlShape::stRound);
    // The values above were set without the setters, so the size and the per-dot items are brought
    // into line here.
    UpdateSize();
    SyncItemLinks();
}

#include "moc_UWirePageControls.cpp"
