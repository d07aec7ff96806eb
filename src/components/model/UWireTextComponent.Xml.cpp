// The text component's values in its "control" element, its items, and the shared text
// and item drawing routines.
#include "components/model/UWireTextComponent.h"

#include "PCommon/Consts/UEnumStrUtils.h"
#include "PCommon/Consts/UWireInteractiveTypes.h"
#include "Libs/KvLib/UKvGraphics.h"
#include "Tavren/USysUtils.h"
#include "components/model/UBasicComReader.h"
#include "editor/interaction/UWireInteractiveData.h"
#include "editor/interaction/UWireLinksData.h"
#include "Tavren/Tavren.HandledException.h"

#include <QPainter>
#include <QPen>
#include <algorithm>
#include <cmath>
#include <limits>

using X = TInteractiveText;

// ---- XML form ----

void TWireTextComponent::PropertyToXML(pugi::xml_node AComNode)
{
    TWireComponent::PropertyToXML(AComNode);

    // An existing font element is reused, so writing twice into the same node does not add a
    // second one.
    pugi::xml_node font = AComNode.child("font");
    if (!font)
        font = AComNode.append_child("font");
    FFontInfo->PropertyToXML(font);
    // Written only when false; XMLToProperty takes a missing attribute as true.
    if (!FUseDefaultFamily) {
        pugi::xml_attribute a = font.attribute("useDefaultFontFamily");
        if (!a)
            a = font.append_attribute("useDefaultFontFamily");
        a.set_value("False");
    }

    TWireComXmlReader& r = *XmlReader();
    // The reader works on the node it was last given, so it is aimed at AComNode before the values
    // are written.
    r.SetComXmlNode(AComNode);
    // Encoded here and decoded again in XMLToProperty; the two calls must stay a pair.
    r.WriteXmlString(QStringLiteral("text"), X::UrlEncode(FText));
    r.WriteXmlColor(QStringLiteral("textColor"), FTextColor);
    r.WriteXmlInteger(QStringLiteral("textSize"), FTextSize);
    r.WriteXmlFloat(QStringLiteral("lineSpacingMultiple"), FLineSpacingMultiple.Value());
    r.WriteXmlString(QStringLiteral("textAlign"), EnumToStr(FTextHAlign));
    r.WriteXmlString(QStringLiteral("textVAlign"), EnumToStr(FTextVAlign));
    r.WriteXmlBoolean(QStringLiteral("textWordWrap"), FTextWordWrap);
    if (FLineSpacingValue != 0) {
        // Written as it is, whatever the type's default.
        pugi::xml_node n = AComNode.child("lineSpacing");
        if (!n)
            n = AComNode.append_child("lineSpacing");
        // Only the whole part is kept: 12.8 is written as 12.
        n.text().set(QString::number(qint64(std::trunc(FLineSpacingValue))).toUtf8().constData());
    }
    r.WriteXmlString(QStringLiteral("textStyles"), FontStylesToStr(FFontInfo->FontStyle()));
    r.WriteXmlBoolean(QStringLiteral("useDefaultTextSize"), FUseDefaultTextSize);
    r.WriteXmlInteger(QStringLiteral("selectedIndex"), FSelectedIndex);
    r.WriteXmlColor(QStringLiteral("selectedColor"), FSelectedColor);
    r.WriteXmlInteger(QStringLiteral("textPadding"), FTextPadding);
}

namespace {
// A set text that names no style (or is malformed) reads as no styles.
TFontStyles ReadFontStyles(const QString& AText)
{
    try {
        return StrToFontStyles(AText);
    } catch (const std::exception&) {
        LogHandledException(QStringLiteral("ReadFontStyles"), TLevel::Debug());
        // Loading goes on with plain text instead of failing over one bad value.
        return TFontStyles();
    }
}
} // namespace

void TWireTextComponent::XMLToProperty(const pugi::xml_node& AComNode)
{
    TWireComponent::XMLToProperty(AComNode);

    TWireComXmlReader& r = *XmlReader();
    r.SetComXmlNode(AComNode);
    SetMultilineText(X::UrlDecode(r.ReadXmlString(QStringLiteral("text"))));
    // The node is set again after calls into other code and before the next reads, so that the
    // values come from this component's element.
    r.SetComXmlNode(AComNode);
    // A size that is no positive number (malformed text) falls back to the page default.
    const qint64 size = r.ReadXmlInteger(QStringLiteral("textSize"));
    // The range is checked before the cast, because the value is read as 64 bits: 0, -3 and
    // 3000000000 all give the default size.
    SetTextSize(size > 0 && size <= std::numeric_limits<int>::max() ? int(size) : GetDefaultTextSize());

    pugi::xml_node font = AComNode.child("font");
    // The font info needs an element to read from, so an empty one is added. Reading can therefore
    // change the caller's document in spite of the const reference.
    if (!font)
        font = const_cast<pugi::xml_node&>(AComNode).append_child("font");
    FFontInfo->XMLToProperty(font);
    // Family and weight style are stored encoded, so they are decoded here and passed through the
    // setters after the font info has read its own values.
    SetTextFontFamily(X::UrlDecode(X::Attr(font, "family")));
    SetFontWeightStyle(X::UrlDecode(X::Attr(font, "weightStyle")));

    r.SetComXmlNode(AComNode);
    SetTextFontStyles(ReadFontStyles(r.ReadXmlString(QStringLiteral("textStyles"))));
    r.SetComXmlNode(AComNode);
    SetTextColor(r.ReadXmlColor(QStringLiteral("textColor")));
    SetTextHAlign(StrToHoriAlign(r.ReadXmlString(QStringLiteral("textAlign"))));
    SetTextVAlign(StrToVertAlign(r.ReadXmlString(QStringLiteral("textVAlign"))));
    SetTextWordwrap(r.ReadXmlBoolean(QStringLiteral("textWordWrap")));
    r.SetComXmlNode(AComNode);
    FLineSpacingMultiple.SetValue(r.ReadXmlFloat(QStringLiteral("lineSpacingMultiple")));
    // Assigned after SetTextSize above, so the stored flag is the one that remains.
    FUseDefaultTextSize = r.ReadXmlBoolean(QStringLiteral("useDefaultTextSize"));

    // After the family assignment above, which would otherwise have cleared it.
    const QString useDefault = X::Attr(font, "useDefaultFontFamily");
    bool ok = false;
    const bool flag = X::ParseBool(useDefault, &ok);
    // Only a readable false switches the default family off; a missing or unreadable value means
    // true.
    FUseDefaultFamily = useDefault.isEmpty() || !ok ? true : flag;

    // A component without items has nothing to bound the index by: it keeps the value stored
    // (the kind's default when none is), as a new one keeps its default, so that reading what
    // was written gives the same component back.
    const int selected = int(std::clamp<qint64>(r.ReadXmlInteger(QStringLiteral("selectedIndex")),
                                                std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
    if (FTextItemsList.isEmpty()) {
        FSelectedIndex = selected;
        DoSetSelectedIndex();
    } else {
        SetSelectedIndex(selected);
    }
    r.SetComXmlNode(AComNode);
    FSelectedColor = r.ReadXmlColor(QStringLiteral("selectedColor"));
    FTextPadding = int(r.ReadXmlInteger(QStringLiteral("textPadding")));
}

// ---- text forms ----

QString FontStylesToStr(TFontStyles AStyles)
{
    return SetToStr(AStyles);
}

TFontStyles StrToFontStyles(const QString& AText)
{
    // Text from a stored page goes through ReadFontStyles, which turns an exception from here into
    // no styles.
    return StrToSet<TFontStyles>(AText);
}

THoriAlign StrToHoriAlign(const QString& AText)
{
    return StrToEnum<THoriAlign>(AText);
}

TVertAlign StrToVertAlign(const QString& AText)
{
    return StrToEnum<TVertAlign>(AText);
}

// ---- items ----

void TWireTextComponent::UpdateItemLinksAndEntries(int AMode, bool ADeleteSurplus)
{
    // Taken before the list is cleared; below it tells a first filling from a later change.
    const int oldCount = int(FTextItemsList.size());
    FTextItemsList.clear();
    SplitDelimitedText(FTextItemsList, AMode, FText);
    const int count = int(FTextItemsList.size());

    // The name is copied now, since the entries may be removed and the record cleared below, and
    // it is needed after that to find the same kind of event again.
    QString eventName = QStringLiteral("atClick");
    if (LastInteractiveRec.Event)
        eventName = LastInteractiveRec.Event->FEventType;

    // Items, links and entries are matched by position alone. When the lines A, B become X, A, B,
    // the first link is retitled X, the second A, and a new one is added for B. An existing link
    // or entry gets a new title and is otherwise left as it is.
    for (int i = 0; i < count; ++i) {
        TWireLink* link = i < Links()->Count() ? Links()->Item(i) : AddLink(QString());
        link->FTitle = FTextItemsList[i];
        TInteractiveEntry* entry = i < InteractiveEntries()->Count() ? InteractiveEntries()->Item(i) : AddEntry();
        entry->FTitle = FTextItemsList[i];
    }

    // Surplus is dropped from the end, and only when there were items before and there still are
    // some. Five entries with three items left lose the last two, while an emptied text keeps all
    // its links and entries.
    if (oldCount > 0 && ADeleteSurplus && count > 0) {
        while (Links()->Count() > count)
            Links()->FItems.pop_back();
        while (InteractiveEntries()->Count() > count)
            InteractiveEntries()->FItems.pop_back();
    }

    // With index 3 and two items left, the last one, 1, is selected; without items the index
    // becomes -1.
    if (FSelectedIndex >= count)
        FSelectedIndex = count - 1;

    // The remembered entry lies beyond the items, so the record moves to the first entry and its
    // event of the same name. With no items this also happens for index 0.
    if (LastInteractiveRec.EntryIndex > count - 1) {
        LastInteractiveRec.Clear();
        LastInteractiveRec.EntryIndex = 0;
        if (InteractiveEntries()->Count() > 0)
            LastInteractiveRec.Event = InteractiveEntries()->Item(0)->FData.GetEvent(eventName);
    }
}

void RemoveBlankLines(QString& AText)
{
    QStringList lines;
    SplitDelimitedText(lines, 0, AText);
    // Only lines without a single character go, since nothing is trimmed here. The rest are joined
    // without a final line break, so A, an empty line and B become two lines.
    lines.removeIf([](const QString& s) { return s.isEmpty(); });
    AText = lines.join(QStringLiteral("\r\n"));
}

bool IsBlankText(const QString& AText)
{
    // Works on a copy, so the caller's text stays as it is. Empty text counts as blank, and so
    // does text made up only of line breaks, ideographic spaces (U+3000) and other white space.
    QString s = AText;
    s.remove(QStringLiteral("\r\n"));
    s.remove(QChar(0x3000));
    return s.trimmed().isEmpty();
}

TAlphaColor GetFadedColor(TAlphaColor AColor)
{
    // Replaces the alpha instead of scaling it: 102 of 255 is 40 %, so 0xFF336699 becomes
    // 0x66336699, and a colour that was fainter than that grows stronger.
    return (AColor & 0x00FFFFFFu) | (102u << 24);
}

// ---- radio and check items ----

void DrawRadioGlyph(QPainter& ACanvas, const QRectF& ARect, TAlphaColor AColor, float AOpacity, bool AChecked)
{
    ACanvas.save();
    // The given opacity is multiplied into the painter's own, which setOpacity would otherwise
    // replace.
    ACanvas.setOpacity(ACanvas.opacity() * AOpacity);
    ACanvas.setRenderHint(QPainter::Antialiasing, true);
    ACanvas.setPen(Qt::NoPen);
    ACanvas.setBrush(Qt::white);
    ACanvas.drawEllipse(ARect);
    ACanvas.setBrush(Qt::NoBrush);
    ACanvas.setPen(QPen(QColor::fromRgba(AColor), 1, Qt::SolidLine));
    // Moved in by half the pen width, so the ring stays inside ARect.
    ACanvas.drawEllipse(ARect.adjusted(0.5, 0.5, -0.5, -0.5));
    if (AChecked) {
        // A quarter is taken off each side, so the dot is half as wide as the ring: 8 in a glyph
        // of 16.
        const qreal dx = ARect.width() / 4, dy = ARect.height() / 4;
        ACanvas.setPen(Qt::NoPen);
        ACanvas.setBrush(QColor::fromRgba(AColor));
        ACanvas.drawEllipse(ARect.adjusted(dx, dy, -dx, -dy));
    }
    ACanvas.restore();
}

void DrawCheckGlyph(QPainter& ACanvas, const QRectF& ARect, TAlphaColor AColor, float AOpacity, bool AChecked)
{
    // The frame is two units thick only above a width of 20.
    qreal t = ARect.width() > 20 ? 2 : 1;
    ACanvas.save();
    ACanvas.setOpacity(ACanvas.opacity() * AOpacity);
    ACanvas.fillRect(ARect, Qt::white);
    QRectF inner = ARect.adjusted(t / 2, t / 2, -t / 2, -t / 2);
    ACanvas.setBrush(Qt::NoBrush);
    ACanvas.setPen(QPen(QColor::fromRgba(AColor), t, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    ACanvas.drawRect(inner);
    if (AChecked) {
        const qreal dx = inner.width() * 0.1, dy = inner.height() * 0.1;
        // The tick keeps a tenth of the box free on each side. In a box of 16 at the origin the
        // frame runs from 0.5 to 15.5 and the tick's area from 2 to 14, so the strokes go from (2,
        // 8.48) through (6.8, 12.2) to (14, 3.2).
        inner.adjust(dx, dy, -dx, -dy);
        if (ARect.width() <= 20)
            t = 1;
        // Switched on here for the slanted strokes, after the frame has been drawn.
        ACanvas.setRenderHint(QPainter::Antialiasing, true);
        ACanvas.setPen(QPen(QColor::fromRgba(AColor), t));
        const QPointF a(inner.left(), inner.top() + 0.54 * inner.height());
        const QPointF b(inner.left() + 0.4 * inner.width(), inner.top() + 0.85 * inner.height());
        const QPointF c(inner.right(), inner.top() + 0.1 * inner.height());
        ACanvas.drawLine(a, b);
        ACanvas.drawLine(b, c);
    }
    ACanvas.restore();
}

TWireChoiceItemRects ChoiceItemRects(const QRectF& AItemRect, float AGlyphSize, TWireTextDirection ADirection,
                                     float AGap, bool AIsRadio)
{
    const float s = AGlyphSize;
    const float w = float(AItemRect.width()), h = float(AItemRect.height());
    float gy = (h - s) / 2;
    // A check glyph starts at a whole offset within the item: height 31 and glyph 16 give 7.5, cut
    // to 7. The radio glyph keeps the fraction and is rounded further down.
    if (!AIsRadio)
        gy = std::trunc(gy);
    TWireChoiceItemRects r;
    // tdRight puts the text to the right of the glyph. For an item 100 wide with glyph 16 and gap
    // 4 the text takes 20 to 100; otherwise the glyph sits at 84 and the text takes 0 to 80.
    if (ADirection == TWireTextDirection::tdRight) {
        r.Glyph = QRectF(0, gy, s, s);
        r.Text = QRectF(s + AGap, 0, w - (s + AGap), h);
    } else {
        r.Glyph = QRectF(w - s, gy, s, s);
        r.Text = QRectF(0, 0, w - (s + AGap), h);
    }
    // Everything above is worked out from a zero origin and moved to the item only now. Rounding
    // the radio glyph has to follow, so that its final position is what gets rounded.
    r.Glyph.translate(AItemRect.topLeft());
    r.Text.translate(AItemRect.topLeft());
    if (AIsRadio)
        RoundRectF(r.Glyph);
    return r;
}

namespace {
void DrawChoiceItem(QPainter& ACanvas, const TWireTextComponent* ACom, const QRectF& AItemRect, const TRange* AGlyphSize,
                    int AStatus, TAlphaColor ATextColor, THoriAlign AHAlign, TWireTextDirection ADirection,
                    const QString& AText, TAlphaColor AGlyphColor, float AGap, bool AIsRadio)
{
    // Status 1 is checked, 2 disabled, 3 both; other values draw an enabled, unchecked item.
    const bool disabled = AStatus == 2 || AStatus == 3;
    const bool checked = AStatus == 1 || AStatus == 3;
    const TAlphaColor glyphColor = disabled ? GetFadedColor(AGlyphColor) : AGlyphColor;
    const TAlphaColor textColor = disabled ? GetFadedColor(ATextColor) : ATextColor;
    ACanvas.save();
    ACom->ApplyCanvasFont(ACanvas);
    // Without a size the glyph rectangle is empty and the text is set off by the gap alone.
    const float size = AGlyphSize ? AGlyphSize->Value() : 0;
    const TWireChoiceItemRects r = ChoiceItemRects(AItemRect, size, ADirection, AGap, AIsRadio);
    // The painter already carries the component's own opacity.
    if (AIsRadio)
        DrawRadioGlyph(ACanvas, r.Glyph, glyphColor, 1, checked);
    else
        DrawCheckGlyph(ACanvas, r.Glyph, glyphColor, 1, checked);
    ACanvas.setPen(QColor::fromRgba(textColor));
    // A copy, so the changes below affect this item and not the component's own layout.
    TWireTextLayout layout = ACom->TextLayout();
    layout.WordWrap = false;
    layout.HAlign = AHAlign;
    layout.VAlign = TVertAlign::VaMiddle;
    layout.LineHeight = 0;
    DrawWireText(ACanvas, r.Text, layout, AText);
    ACanvas.restore();
}
} // namespace

void DrawRadioButtonItem(QPainter& ACanvas, const TWireTextComponent* ACom, const QRectF& AItemRect,
                         const TRange* AGlyphSize, int AStatus, TAlphaColor ATextColor, THoriAlign AHAlign,
                         TWireTextDirection ADirection, const QString& AText, TAlphaColor AGlyphColor, float AGap)
{
    // The final true selects the round glyph and the rounding of its final position.
    DrawChoiceItem(ACanvas, ACom, AItemRect, AGlyphSize, AStatus, ATextColor, AHAlign, ADirection, AText, AGlyphColor,
                   AGap, true);
}

void DrawCheckBoxItem(QPainter& ACanvas, const TWireTextComponent* ACom, const QRectF& AItemRect,
                      const TRange* AGlyphSize, int AStatus, TAlphaColor ATextColor, THoriAlign AHAlign,
                      TWireTextDirection ADirection, const QString& AText, TAlphaColor AGlyphColor, float AGap)
{
    // The final false selects the square glyph, whose offset within the item is cut to a whole
    // number.
    DrawChoiceItem(ACanvas, ACom, AItemRect, AGlyphSize, AStatus, ATextColor, AHAlign, ADirection, AText, AGlyphColor,
                   AGap, false);
}
