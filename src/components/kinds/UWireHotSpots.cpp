/*
 * Gives five page components their starting size, look, default text and stored properties. Each
 * Initialize runs the base set-up first and then applies its own values over it, and the text
 * kinds replace the base's text in InitModelProperties. The tooltip derives its outline and text
 * area from one direction value. The alert works in stages: its raw text is parsed into FParts,
 * BuildButtons copies the button titles to the links and interactive entries, and drawing places
 * the buttons from FParts and records where they can be hit.
 */
#include "components/kinds/UWireHotSpots.h"
#include "Libs/KvLib/UGlobalTypes.h"

#include "Libs/KvLib/UKvGraphics.h"
#include "PCommon/Language/UMessageID.h"
#include "Tavren/USysUtils.h"
#include "components/kinds/UWireItemKinds.h"
#include "components/model/UBasicComReader.h"
#include "components/model/UWireGroup.h"
#include "editor/interaction/UWireInteractiveData.h"
#include "editor/interaction/UWireLinksData.h"

#include <QPainter>
#include <QPen>
#include <algorithm>
#include <cmath>

// ---- hot spot ----

void TWireHotSpot::Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                              int AZOrder)
{
    TWireComponent::Initialize(AParentGroup, AComTypeID, APageLayer, AZOrder);
    // Each side is chosen separately: a measured 100 by 0 becomes 100 by 48.
    SetSize(QSizeF(MeasuredW() > 0 ? MeasuredW() : 48, MeasuredH() > 0 ? MeasuredH() : 48));
}

void TWireHotSpot::DoSetPropInitiaToInspector()
{
    TWireComponent::DoSetPropInitiaToInspector();
    for (const char* name : {"IsShow", "Alpha100", "IsCommentCom"})
        DisplayPropertyInInspector(QString::fromLatin1(name), false, true);
}

void TWireHotSpot::DrawComponent(QPainter& ACanvas)
{
    // An invisible click area in preview; tinted only while the page is edited.
    if (IsPreview() || GetIsPreview())
        return;
    // The colour is ARGB, so this is red at an alpha of 32 out of 255, and what lies below stays
    // visible.
    FillSolidRect(ACanvas, LocalRect().adjusted(0.5, 0.5, -0.5, -0.5), QColor::fromRgba(0x20FF0000));
}

// ---- link ----

void TWireALink::Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                            int AZOrder)
{
    TWireTextComponent::Initialize(AParentGroup, AComTypeID, APageLayer, AZOrder);
    // Starts with no size modes and auto size on, so the text decides the size through
    // DoMeasureText.
    SetSizeModes(TComSizeModes());
    SetIsAutoSize(true);
    SetTextFontStyles(TFontStyles(TFontStyle::fsUnderline));
    setFlag(QGraphicsItem::ItemClipsChildrenToShape, true);
}

void TWireALink::InitModelProperties()
{
    TWireTextComponent::InitModelProperties();
    SetDefaultText();
}

void TWireALink::SetDefaultText()
{
    FText = GetModelDisplayName();
}

// Without auto size the link can be resized horizontally only. A locked link keeps the size modes
// it has, so unlocking is not done here.
void TWireALink::DoSetIsAutoSize(bool AValue)
{
    TWireTextComponent::DoSetIsAutoSize(AValue);
    if (AValue)
        SetSizeModes(TComSizeModes());
    else if (!SizeLocked())
        SetSizeModes(TDirection::SmHori);
}

// The text width is measured in both modes because DrawComponent aligns the line by it; the
// component's size follows only under auto size. The width goes to the nearest whole number and
// the height is rounded up, so 52.4 by 15.2 becomes 52 by 16.
void TWireALink::DoMeasureText()
{
    const QFont font = CanvasFont();
    FActualWidth = float(std::nearbyint(WireTextWidth(font, Text())));
    if (IsAutoSize())
        SetSize(QSizeF(FActualWidth, std::ceil(WireTextHeight(font, Text()))));
}

void TWireALink::DrawComponent(QPainter& ACanvas)
{
    ApplyCanvasFont(ACanvas);
    // The horizontal alignment is already worked into this rectangle, which is why the line itself
    // is drawn left-aligned inside it.
    const QRectF r = WireAlignedLineRect(Size(), FActualWidth, GetTextHAlign());
    DrawWireItemLine(ACanvas, this, r, THoriAlign::HaLeft, TVertAlign::VaMiddle, Text());
}

// ---- tooltip ----

void TWireTooltip::Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                              int AZOrder)
{
    TWireTextComponent::Initialize(AParentGroup, AComTypeID, APageLayer, AZOrder);
    SetSize(QSizeF(IsMobileDocument() ? 300 : 100, GetDefaultBarHeight()));
    SetMinSize(QSizeF(45, 30));
    SetTextHAlign(THoriAlign::HaCenter);
    SetTextVAlign(TVertAlign::VaMiddle);
}

void TWireTooltip::InitModelProperties()
{
    TWireTextComponent::InitModelProperties();
    SetDefaultText();
}

void TWireTooltip::SetDefaultText()
{
    // The base goes first, so that its default text is the one replaced.
    TWireTextComponent::SetDefaultText();
    FText = MessageTexts[msgComDefaultTextToolTip];
}

// Changing the direction needs only a repaint: the size stays the same and the tip takes its depth
// out of the body on the new side.
void TWireTooltip::SetTooltipDirection(TAroundDirection AValue)
{
    FTipDirection = AValue;
    Repaint();
}

// Builds one closed outline, beginning at the tip and running round the body back to it. The tip
// is 9 deep and the corners take 4. For a 100 by 40 rectangle at the origin with AdTop, the body
// spans y 9 to 40 and the tip runs from (44, 9) through (50, 0) to (56, 9).
QPainterPath TWireTooltip::BuildBubblePath(const QRectF& ARect, TAroundDirection ADirection)
{
    using D = TAroundDirection;
    const double L = ARect.left(), T = ARect.top(), R = ARect.right(), B = ARect.bottom();
    const double cx = ARect.center().x(), cy = ARect.center().y();
    constexpr double tip = 9, c = 4;
    QPainterPath p;
    // A corner rounded by a quadratic curve: straight to 4 before it, curved to 4 after.
    const auto corner = [&](QPointF ABefore, QPointF ACorner, QPointF AAfter) {
        p.lineTo(ABefore);
        p.quadTo(ACorner, AAfter);
    };
    const bool top = ADirection == D::AdLeftTop || ADirection == D::AdTop || ADirection == D::AdRightTop;
    const bool bottom = ADirection == D::AdLeftBottom || ADirection == D::AdBottom || ADirection == D::AdRightBottom;
    if (top || bottom) {
        const double base = top ? T + tip : B - tip, apexY = top ? T : B;
        double x1 = cx - 6, ax = cx, x2 = cx + 6;
        if (ADirection == D::AdLeftTop || ADirection == D::AdLeftBottom) {
            // The apex at 15 lies outside the base of 20 to 30, so the tip leans towards the near
            // corner. The right-hand case mirrors this.
            x1 = L + 20; ax = L + 15; x2 = L + 30;
        } else if (ADirection == D::AdRightTop || ADirection == D::AdRightBottom) {
            x1 = R - 30; ax = R - 15; x2 = R - 20;
        }
        p.moveTo(x1, base);
        p.lineTo(ax, apexY);
        p.lineTo(x2, base);
        // The far edge of the body.
        const double far = top ? B : T, s = top ? 1 : -1;
        corner({R - c, base}, {R, base}, {R, base + s * c});
        corner({R, far - s * c}, {R, far}, {R - c, far});
        corner({L + c, far}, {L, far}, {L, far - s * c});
        corner({L, base + s * c}, {L, base}, {L + c, base});
    } else {
        // Whatever is neither a top nor a bottom direction arrives here, and all but AdRight is
        // drawn as a left tip. The tip is drawn upwards, so the corners continue along the top
        // edge to the far side and return along the bottom.
        const bool right = ADirection == D::AdRight;
        const double base = right ? R - tip : L + tip, apexX = right ? R : L;
        const double far = right ? L : R, s = right ? -1 : 1;
        p.moveTo(base, cy + 6);
        p.lineTo(apexX, cy);
        p.lineTo(base, cy - 6);
        corner({base, T + c}, {base, T}, {base + s * c, T});
        corner({far - s * c, T}, {far, T}, {far, T + c});
        corner({far, B - c}, {far, B}, {far - s * c, B});
        corner({base + s * c, B}, {base, B}, {base, B - c});
    }
    // Closing adds the last straight piece, from the final corner to the start of the tip.
    p.closeSubpath();
    return p;
}

// Takes the tip's 9 off one dimension, then moves the rectangle only when the tip is on the left
// or top, where the body starts later. A 100 by 40 bubble with AdTop gives a text area at (6, 15)
// of 88 by 19. The 9 must stay equal to the tip depth in BuildBubblePath.
QRectF TWireTooltip::BubbleTextRect() const
{
    using D = TAroundDirection;
    QRectF r = LocalRect();
    if (FTipDirection == D::AdRight || FTipDirection == D::AdLeft)
        r.setWidth(r.width() - 9);
    else
        r.setHeight(r.height() - 9);
    if (FTipDirection == D::AdLeft)
        r.translate(9, 0);
    else if (FTipDirection == D::AdLeftTop || FTipDirection == D::AdTop || FTipDirection == D::AdRightTop)
        r.translate(0, 9);
    return r.adjusted(6, 6, -6, -6);
}

void TWireTooltip::DrawComponent(QPainter& ACanvas)
{
    ACanvas.save();
    ACanvas.setRenderHint(QPainter::Antialiasing, true);
    ACanvas.fillPath(BuildBubblePath(LocalRect(), FTipDirection), QColor::fromRgba(GetColor()));
    if (BorderVisible()) {
        ACanvas.setPen(QPen(QColor::fromRgba(BorderColor()), 1));
        ACanvas.setBrush(Qt::NoBrush);
        // The outline is rebuilt on a rectangle half a pixel smaller on each side, so the line of
        // width 1 is not centred on the component's edge.
        ACanvas.drawPath(BuildBubblePath(LocalRect().adjusted(0.5, 0.5, -0.5, -0.5), FTipDirection));
    }
    ACanvas.restore();
    const QRectF text = BubbleTextRect();
    // A bubble too small for the padding is still painted, just without text.
    if (text.width() <= 0 || text.height() <= 0)
        return;
    ApplyCanvasFont(ACanvas);
    TWireTextLayout layout = TextLayout();
    // Wrapping is switched on in a local layout, so it applies whatever TextLayout returned.
    layout.WordWrap = true;
    DrawWireText(ACanvas, text, layout, Text());
}

void TWireTooltip::PropertyToXML(pugi::xml_node AComNode)
{
    TWireTextComponent::PropertyToXML(AComNode);
    TWireComXmlReader& r = *XmlReader();
    r.SetComXmlNode(AComNode);
    // The direction is stored by its enumerator name, so renaming an enumerator changes the stored
    // form.
    r.WriteXmlString(QStringLiteral("tipCornerDirection"), WireEnumName(FTipDirection));
}

void TWireTooltip::XMLToProperty(const pugi::xml_node& AComNode)
{
    TWireTextComponent::XMLToProperty(AComNode);
    TWireComXmlReader& r = *XmlReader();
    r.SetComXmlNode(AComNode);
    // Goes through the setter so that a loaded direction also triggers a repaint.
    SetTooltipDirection(r.ReadXmlEnum<TAroundDirection>(QStringLiteral("tipCornerDirection")));
}

// ---- modal screen ----

void TWireModalScreen::Initialize(TWireGroup* AParentGroup, const QString& AComTypeID,
                                  IPageWorkerLayer* APageLayer, int AZOrder)
{
    TWireComponent::Initialize(AParentGroup, AComTypeID, APageLayer, AZOrder);
    const QSizeF root = WirePageRootSize(AParentGroup);
    // In a mobile document with a known page size the screen takes on the whole page; otherwise it
    // starts at 320 by 240.
    SetSize(IsMobileDocument() && !root.isEmpty() ? root : QSizeF(320, 240));
    // Black at an alpha of 102 out of 255, or 40 percent, so the page below shows through.
    SetColor(0x66000000);
    FCanDrawModelSkin = false;
}

void TWireModalScreen::DrawComponent(QPainter& ACanvas)
{
    FillSolidRect(ACanvas, LocalRect(), QColor::fromRgba(GetColor()));
}

// ---- alert ----

TWireAlertParts ParseWireAlertText(const QString& AText)
{
    // Splits the text by line position. "Delete?", "It is gone for good" and "No,Yes" on three
    // lines give title, content and two buttons. With just two lines the second counts as buttons
    // only if it has a comma, so "Delete?" followed by "No" makes "No" the content.
    TWireAlertParts parts;
    QString text = AText;
    // Trailing white space goes first; otherwise a final line break could pass for a last line and
    // be taken as the button line.
    while (!text.isEmpty() && text.back().isSpace())
        text.chop(1);
    QStringList lines;
    SplitDelimitedText(lines, SplitModeLines, text);
    if (lines.isEmpty())
        return parts;
    // Accepts the ASCII comma and the full-width one, U+FF0C.
    const auto hasComma = [](const QString& s) { return s.contains(QLatin1Char(',')) || s.contains(QChar(0xFF0C)); };
    parts.Title = lines.first();
    QString buttonLine;
    bool hasButtonLine = false;
    if (lines.size() >= 3) {
        // Everything between the first and last line is content: of five lines, the second to
        // fourth are joined.
        parts.Content = lines.mid(1, lines.size() - 2).join(QLatin1Char('\n')).trimmed();
        buttonLine = lines.last();
        hasButtonLine = true;
    } else if (lines.size() == 2) {
        if (hasComma(lines.at(1))) {
            buttonLine = lines.at(1);
            hasButtonLine = true;
        } else {
            parts.Content = lines.at(1);
        }
    }
    if (!hasButtonLine)
        return parts;
    QStringList items;
    SplitDelimitedText(items, SplitModeCommas, buttonLine);
    parts.ShowButtons = true;
    // These flags follow the number of items, not their texts, so a button can be flagged as shown
    // and still have an empty title. DrawComponent therefore tests both.
    parts.ShowLeftButton = !items.isEmpty();
    parts.ShowRightButton = items.size() > 1;
    if (!items.isEmpty())
        parts.LeftButton = items.first().trimmed();
    // Items after the second are not lost: "No,Yes,Later" puts "Yes" and "Later" on separate lines
    // of the right button.
    if (items.size() > 1)
        parts.RightButton = items.mid(1).join(QLatin1Char('\n')).trimmed();
    // The defaults apply only when both titles are empty. A single empty title stays empty, and
    // the show flags are not changed here.
    if (parts.LeftButton.isEmpty() && parts.RightButton.isEmpty()) {
        parts.LeftButton = MessageTexts[msgNo].trimmed();
        parts.RightButton = MessageTexts[msgYes].trimmed();
    }
    return parts;
}

void TWireAlert::Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                            int AZOrder)
{
    TWireTextComponent::Initialize(AParentGroup, AComTypeID, APageLayer, AZOrder);
    SetSize(QSizeF(200, 130));
    SetTextHAlign(THoriAlign::HaCenter);
    SetTextVAlign(TVertAlign::VaTop);
    SetIsForceHitTestInPreview(true);
    BuildButtons();
}

void TWireAlert::InitModelProperties()
{
    TWireTextComponent::InitModelProperties();
    SetDefaultText();
}

// Replaces the raw text only. FParts, the links and the entries catch up when BuildButtons runs,
// as it does right after this in DoSetText.
void TWireAlert::SetDefaultText()
{
    FText = MessageTexts[msgComDefaultTextAlert];
}

// A blank text, or one that the item count check turns down, falls back to the default.
// BuildButtons must come after that choice and before the repaint, because drawing uses FParts and
// not FText.
void TWireAlert::DoSetText(const QString& AValue)
{
    if (IsBlankText(AValue) || !WireItemCountAcceptable(FText, SplitModeLines))
        SetDefaultText();
    BuildButtons();
    Repaint();
}

void TWireAlert::BuildButtons()
{
    FParts = ParseWireAlertText(FText);
    // Exactly two links and entries, made when missing and never dropped.
    while (Links()->Count() < 2)
        AddLink(QString());
    while (InteractiveEntries()->Count() < 2)
        AddEntry();
    // Index 0 is the left button and 1 the right one, in links, entries and hot areas alike.
    // Titles are overwritten on each rebuild, even with an empty text, while the link objects
    // themselves remain.
    Links()->Item(0)->FTitle = FParts.LeftButton;
    InteractiveEntries()->Item(0)->FTitle = FParts.LeftButton;
    Links()->Item(1)->FTitle = FParts.RightButton;
    InteractiveEntries()->Item(1)->FTitle = FParts.RightButton;
}

void TWireAlert::SetBtnSelection(TWireYesAndNo AValue)
{
    FBtnSelection = AValue;
    Repaint();
}

// MBYes stands for the right button and MBNo for the left, whatever their titles say.
// DrawComponent highlights by the same pairing.
QString TWireAlert::GetButtonSelectionText(TWireYesAndNo AValue) const
{
    switch (AValue) {
    case TWireYesAndNo::MBYes:
        return FParts.RightButton;
    case TWireYesAndNo::MBNo:
        return FParts.LeftButton;
    default:
        return MessageTexts[msgNone];
    }
}

void TWireAlert::DrawComponent(QPainter& ACanvas)
{
    const QRectF l = LocalRect();
    ACanvas.save();
    ACanvas.setRenderHint(QPainter::Antialiasing, true);
    ACanvas.setPen(Qt::NoPen);
    ACanvas.setBrush(Qt::white);
    ACanvas.drawRoundedRect(l.adjusted(2, 2, -2, -2), 3, 3);
    ACanvas.setBrush(Qt::NoBrush);
    ACanvas.setPen(QPen(QColor::fromRgba(0xFF666666), 1));
    ACanvas.drawRoundedRect(l.adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
    ACanvas.restore();

    ApplyCanvasFont(ACanvas);
    QFont titleFont = ACanvas.font();
    titleFont.setPixelSize(TextSize() + 4);
    titleFont.setBold(true);
    // The title's height plus 6 is the offset from which both the message and the room for buttons
    // are worked out below.
    const double th = std::ceil(WireTextHeight(titleFont, FParts.Title)) + 6;
    ACanvas.setFont(titleFont);
    const QRectF titleRect = l.adjusted(6, 6, -6, -6);
    if (titleRect.width() > 0)
        DrawWireItemLine(ACanvas, this, titleRect, THoriAlign::HaCenter, TVertAlign::VaTop, FParts.Title);
    // Returns to the normal font, since the title's larger bold one would otherwise carry over to
    // the button texts.
    ApplyCanvasFont(ACanvas);

    if (!FParts.Content.isEmpty() && l.top() + th + 10 < l.bottom()) {
        // The lower 41 are kept free for the buttons, which start 35 above the bottom, even when
        // there are none. At a height of 130 and th of 26, the message spans y 36 to 89.
        const QRectF msg(QPointF(l.left() + 12, l.top() + th + 10), QPointF(l.right() - 12, l.bottom() - 41));
        if (msg.width() > 0 && msg.height() > 0) {
            TWireTextLayout layout = TextLayout();
            layout.WordWrap = true;
            DrawWireText(ACanvas, msg, layout, FParts.Content);
        }
    }

    // With th of 26 the alert must be taller than 56, or neither button is drawn.
    const bool room = l.top() + th + 30 < l.bottom();
    const auto button = [&](int AIndex, bool AShown, const QString& AText, QRectF ARect, bool ASelected) {
        if (!FParts.ShowButtons || !AShown || AText.isEmpty() || !room) {
            // Clears the hot area of a button that is not drawn, so the place it had in an earlier
            // paint does not stay active.
            SetWireItemHotArea(this, AIndex, QRectF());
            return;
        }
        // Edges are rounded to whole pixels and then moved in by a half, which centres the line of
        // width 1 on pixels. The hot area is this adjusted rectangle.
        ARect = QRectF(QPointF(std::round(ARect.left()), std::round(ARect.top())),
                       QPointF(std::round(ARect.right()), std::round(ARect.bottom())))
                    .adjusted(0.5, 0.5, -0.5, -0.5);
        ACanvas.save();
        ACanvas.setRenderHint(QPainter::Antialiasing, true);
        ACanvas.setBrush(Qt::NoBrush);
        ACanvas.setPen(QPen(QColor::fromRgba(ASelected ? 0xFF666666 : 0xFFCCCCCC), 1));
        ACanvas.drawRoundedRect(ARect, 3, 3);
        ACanvas.restore();
        DrawWireItemLine(ACanvas, this, ARect, THoriAlign::HaCenter, TVertAlign::VaMiddle, AText);
        SetWireItemHotArea(this, AIndex, ARect);
    };
    // A lone left button stretches across the alert. At a width of 200 it spans 5 to 195, while
    // two buttons take 5 to 95 and 105 to 195.
    const QRectF left = FParts.ShowRightButton
                            ? QRectF(QPointF(l.left() + 5, l.bottom() - 35), QPointF(l.right() / 2 - 5, l.bottom() - 5))
                            : QRectF(QPointF(l.left() + 5, l.bottom() - 35), QPointF(l.right() - 5, l.bottom() - 5));
    button(0, FParts.ShowLeftButton, FParts.LeftButton, left, FBtnSelection == TWireYesAndNo::MBNo);
    const QRectF right(QPointF(l.right() / 2 + 5, Height() - 35), QPointF(Width() - 5, Height() - 5));
    button(1, FParts.ShowRightButton, FParts.RightButton, right, FBtnSelection == TWireYesAndNo::MBYes);
    // Drawn last, so the link flags lie over the buttons.
    DrawLinkFlag(ACanvas, 0);
    DrawLinkFlag(ACanvas, 1);
}

void TWireAlert::PropertyToXML(pugi::xml_node AComNode)
{
    TWireTextComponent::PropertyToXML(AComNode);
    TWireComXmlReader& r = *XmlReader();
    r.SetComXmlNode(AComNode);
    // Only the selection is written here; the button titles are part of the text and are parsed
    // from it again.
    r.WriteXmlString(QStringLiteral("selection"), WireEnumName(FBtnSelection));
}

void TWireAlert::XMLToProperty(const pugi::xml_node& AComNode)
{
    TWireTextComponent::XMLToProperty(AComNode);
    TWireComXmlReader& r = *XmlReader();
    r.SetComXmlNode(AComNode);
    SetBtnSelection(r.ReadXmlEnum<TWireYesAndNo>(QStringLiteral("selection")));
}

#include "moc_UWireHotSpots.cpp"
