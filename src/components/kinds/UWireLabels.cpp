/*
 * Measures, paints and stores four text kinds: a one-line label, an input box, a multi-line text
 * area and a label joined to an input box. Their overrides mostly call TWireTextComponent first
 * and then adjust what it left, so the order inside them matters. Measuring prepares what painting
 * uses, such as the label's width and the two halves of the label-input text. Painting in turn
 * records geometry, such as FLabWidth, which GetContentRect reads later. The sample text source is
 * shared by all text areas and guarded by a mutex.
 */
#include "components/kinds/UWireLabels.h"
#include "Libs/KvLib/UGlobalTypes.h"

#include "Libs/KvLib/UKvGraphics.h"
#include "PCommon/Language/UMessageID.h"
#include "Tavren/Tavren.SystemUtils.h"
#include "components/kinds/UWireGridData.h"
#include "components/kinds/UWireItemKinds.h"
#include "components/model/UBasicComReader.h"
#include "editor/interaction/UWireInteractiveData.h"

#include <QFontMetricsF>
#include <QMutex>
#include <QPainter>
#include <QRegularExpression>
#include <cmath>

namespace {
QMutex& SampleTextLock()
{
    static QMutex lock;
    return lock;
}

// The reference is to shared state, so it may be used only while SampleTextLock is held.
TWireSampleTextSource& SampleTextSource()
{
    static TWireSampleTextSource source;
    return source;
}

TTextAlign ToTextAlign(THoriAlign AAlign)
{
    switch (AAlign) {
    case THoriAlign::HaCenter:
        return TTextAlign::Center;
    case THoriAlign::HaRight:
        return TTextAlign::Trailing;
    // Left and any other alignment become Leading. Only the password dots need this conversion;
    // ordinary text takes the THoriAlign directly.
    default:
        return TTextAlign::Leading;
    }
}

// The text without blanks and control characters at either end.
QString TrimBlanksAndControls(const QString& AText)
{
    // Everything up to U+0020 counts as blank, so tabs and line breaks go too, while a no-break
    // space (U+00A0) stays. For a text of blanks only, b reaches e and the result is empty.
    qsizetype b = 0, e = AText.size();
    while (b < e && AText.at(b).unicode() <= 0x20)
        ++b;
    while (e > b && AText.at(e - 1).unicode() <= 0x20)
        --e;
    return AText.mid(b, e - b);
}

// One line of text in the painter's pen, aligned in the rectangle.
void DrawOneLine(QPainter& ACanvas, const TWireTextComponent* ACom, const QRectF& ARect, THoriAlign AHAlign,
                 TVertAlign AVAlign, const QString& AText)
{
    // The component's own layout supplies the font here, whatever font the painter holds; only
    // wrapping, alignment and line height are overridden.
    TWireTextLayout layout = ACom->TextLayout();
    layout.WordWrap = false;
    layout.HAlign = AHAlign;
    layout.VAlign = AVAlign;
    layout.LineHeight = 0;
    DrawWireText(ACanvas, ARect, layout, AText);
}
} // namespace

void SetWireSampleTextSource(TWireSampleTextSource ASource)
{
    QMutexLocker lock(&SampleTextLock());
    SampleTextSource() = std::move(ASource);
}

TWireSampleTextSource GetWireSampleTextSource()
{
    // The copy is made under the lock, so the caller can run the returned function without holding
    // it.
    QMutexLocker lock(&SampleTextLock());
    return SampleTextSource();
}

// ---- label ----

void TWireLabel::Initialize(TWireGroup* AParentGroup, const QString&, IPageWorkerLayer* APageLayer, int AZOrder)
{
    // The type name is fixed, so the type argument passed in is ignored.
    TWireTextComponent::Initialize(AParentGroup, QStringLiteral("Label"), APageLayer, AZOrder);
    SetSizeModes(TComSizeModes());
    SetIsAutoSize(true);
    SetColor(0x00000000);
    SetTextVAlign(TVertAlign::VaMiddle);
    setFlag(QGraphicsItem::ItemClipsChildrenToShape, true);
}

void TWireLabel::SetDefaultText()
{
    FText = GetModelDisplayName();
}

// The label's text on its one line: unwrapped, at the font's own line height, centred
// vertically in the rectangle it is drawn in.
TWireTextLayout TWireLabel::LineLayout() const
{
    TWireTextLayout layout;
    layout.Font = CanvasFont();
    layout.WordWrap = false;
    // Left on purpose: DrawComponent already moves the rectangle by the horizontal alignment, and
    // aligning again inside it would serve nothing.
    layout.HAlign = THoriAlign::HaLeft;
    layout.VAlign = TVertAlign::VaMiddle;
    layout.LineHeight = 0;
    return layout;
}

void TWireLabel::DoMeasureText()
{
    // Measured on the text the next paint draws: one layout serves both.
    const TWireTextLayout layout = LineLayout();
    // The width is rounded to the nearest pixel and kept even without auto-size, because
    // DrawComponent aligns the text by it. An advance of 57.4 gives 57. The height below is
    // rounded up instead, so a line height of 16.2 gives 17.
    FActualWidth = float(std::nearbyint(TextSlot().OneLineAdvance(layout, Text())));
    if (IsAutoSize())
        SetSize(QSizeF(FActualWidth, std::ceil(TextLineHeight(QFontMetricsF(layout.Font)))));
}

void TWireLabel::DoSetIsAutoSize(bool AValue)
{
    TWireTextComponent::DoSetIsAutoSize(AValue);
    ApplyWireAutoSizeModes(this, AValue);
}

void TWireLabel::DrawComponent(QPainter& ACanvas)
{
    // A clear background (the label's own) leaves every pixel as it is.
    if (qAlpha(GetColor()) != 0 || ACanvas.compositionMode() != QPainter::CompositionMode_SourceOver)
        FillSolidRect(ACanvas, LocalRect(), QColor::fromRgba(GetColor()));
    ApplyCanvasFont(ACanvas);
    // FActualWidth comes from the last DoMeasureText, so a change of text or font has to be
    // measured before it is painted in the right place.
    const QRectF r = WireAlignedLineRect(Size(), FActualWidth, GetTextHAlign());
    TextSlot().Draw(ACanvas, r, LineLayout(), Text());
}

// ---- text input ----

TWireTextInput::TWireTextInput() : FRadiusObject(std::make_unique<TRadiusObject>(this)) {}

TWireTextInput::~TWireTextInput() = default;

void TWireTextInput::Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                                int AZOrder)
{
    TWireTextComponent::Initialize(AParentGroup, AComTypeID, APageLayer, AZOrder);
    SetSize(QSizeF(138, GetDefaultInputHeight()));
    // Taken right after the size is set. DoMeasureText uses FDefaultHeight as the least height of
    // an auto-sized box, so this has to follow SetSize.
    FDefaultWidth = Width();
    FDefaultHeight = Height();
    SetSizeModes(TDirection::SmHori | TDirection::SmVert);
    FIsAutoDrawlSkin = false;
    SetTextVAlign(TVertAlign::VaMiddle);
    SetCanInputTextWhenPreview(true);
}

void TWireTextInput::InitModelProperties()
{
    TWireTextComponent::InitModelProperties();
    SetDefaultText();
}

void TWireTextInput::InitInteractiveCmdsSupported()
{
    TInteractiveCommandList* cmds = InteractiveCmdsSupported();
    InitWirePlacementCmds(cmds);
    // The colour and text commands start from the values the component has at this moment.
    cmds->InitSetColorCmd(GetColor());
    cmds->InitSetTextCmd(Text());
}

void TWireTextInput::SetCanInput(bool AValue)
{
    FCanInput = AValue;
    // FCanInput is what gets stored, while the inherited flag is set beside it; both must change
    // together, as XMLToProperty also does.
    SetCanInputTextWhenPreview(AValue);
}

void TWireTextInput::SetPlaceHolder(const QString& AValue)
{
    FPlaceHolder = AValue;
    Repaint();
}

void TWireTextInput::SetInputModel(TEditInputModel AValue)
{
    FInputModel = AValue;
    // Switching to the number model can change the text at once: "abc" becomes "123", while "-4.5"
    // stays.
    ValidateNumberText();
    Repaint();
}

void TWireTextInput::SetRadius(TRange* AValue)
{
    if (!AValue)
        return;
    FRadiusObject->SetRadius(AValue);
    // The radius is part of the auto-sized width, so a new one calls for measuring again.
    SetIsNeedMeasureSize(true);
    Repaint();
}

void TWireTextInput::SetRadiusIsPercent(bool AValue)
{
    FRadiusObject->SetIsPercent(AValue);
    Repaint();
}

void TWireTextInput::DoSetText(const QString& AValue)
{
    TWireTextComponent::DoSetText(AValue);
    // An empty value must leave the text empty, whatever the base class put in FText. Validation
    // comes last, so it sees the final text.
    if (AValue.isEmpty())
        FText.clear();
    ValidateNumberText();
}

void TWireTextInput::ValidateNumberText()
{
    if (FInputModel != TEditInputModel::emNumber)
        return;
    // Takes an optional minus, at least one digit, and an optional point with or without digits
    // after it: "0", "-12", "3." and "0.50" match, while ".5", "+1" and "1e5" do not.
    static const QRegularExpression number(QStringLiteral("^-?([1-9]+\\d*|0)\\.?\\d*$"));
    if (number.match(FText).hasMatch())
        return;
    // The empty text fails the pattern too but is left empty, so a number box can be cleared. The
    // notification below is sent in both cases.
    if (!FText.isEmpty())
        FText = QStringLiteral("123");
    NotifyWorkerPropertyChanged(QStringLiteral("Text"));
}

void TWireTextInput::DoMeasureText()
{
    if (IsAutoSize()) {
        const QFont font = CanvasFont();
        const QFontMetricsF fm(font);
        // Three pixels are added above and below the line, but the box never gets lower than its
        // default height: a line of 17.2 gives 18 + 6 = 24, and a default of 26 would win.
        const float h = std::max(float(std::ceil(TextLineHeight(fm))) + 6, FDefaultHeight);
        // The 12 and the doubled radius match the inset of 6 + radius that DrawComponent takes
        // from each side. With a radius of 4 the box is 20 wider than the padded text.
        const float w = float(TextWidthWithPadding(font, Text())) + 12 + 2 * FRadiusObject->UsedRadiusValue();
        SetSize(QSizeF(w, h));
    }
    Repaint();
}

void TWireTextInput::DoSetIsAutoSize(bool AValue)
{
    TWireTextComponent::DoSetIsAutoSize(AValue);
    ApplyWireAutoSizeModes(this, AValue);
}

void TWireTextInput::DoSizeChanged()
{
    TWireTextComponent::DoSizeChanged();
    // A new size can make the old radius unsuitable, so it is verified after the base class has
    // dealt with the change.
    FRadiusObject->VerifyRadius();
}

void TWireTextInput::DrawComponent(QPainter& ACanvas)
{
    const QRectF r = GetContentRect();
    const float radius = FRadiusObject->UsedRadiusValue();
    // Painted before the typing check, so fill and border stay visible while the user types. The
    // early return below also leaves FInputRect as the previous paint set it.
    FillRoundRectWithBorder(ACanvas, r, BorderColor(), radius, 1, GetColor(), BorderVisible());
    // The preview's typing box shows the text meanwhile.
    if (GetIsPreview() && IsInputingWhenPreview())
        return;
    const QRectF t = r.adjusted(6 + radius, 0, -6 - radius, 0);
    ApplyCanvasFont(ACanvas);
    // Trimmed for display only; the stored text keeps its blanks. A text of nothing but blanks
    // therefore shows the placeholder.
    QString s = TrimBlanksAndControls(Text());
    const bool blank = s.isEmpty();
    if (blank) {
        s = FPlaceHolder;
        ACanvas.setPen(QColor::fromRgba(0xFFAAAAAA));
    }
    // A wide radius can use up the whole box: 20 wide with a radius of 5 leaves 20 - 22 = -2, and
    // no text is drawn.
    if (t.width() > 0) {
        // The placeholder of an empty password box is drawn as readable text; only real input
        // turns into dots.
        if (FInputModel == TEditInputModel::emPassword && !blank)
            DrawPasswordDots(ACanvas, t, s, ToTextAlign(GetTextHAlign()), 1);
        else
            DrawOneLine(ACanvas, this, t, GetTextHAlign(), TVertAlign::VaMiddle, s);
    }
    // Three pixels wider than the text on each side, and recorded even when there was no room to
    // draw text.
    FInputRect = t.adjusted(-3, 0, 3, 0);
}

void TWireTextInput::PropertyToXML(pugi::xml_node AComNode)
{
    TWireTextComponent::PropertyToXML(AComNode);
    TWireComXmlReader& r = *XmlReader();
    r.SetComXmlNode(AComNode);
    r.WriteXmlBoolean(QStringLiteral("canInput"), FCanInput);
    // Encoded here and decoded in XMLToProperty; the two calls must stay a pair.
    r.WriteXmlString(QStringLiteral("placeHolder"), UrlEncodeSafe(FPlaceHolder));
    r.WriteXmlString(QStringLiteral("inputModel"), WireEnumName(FInputModel));
    r.WriteXmlFloat(QStringLiteral("radius"), FRadiusObject->Radius()->Value());
    r.WriteXmlBoolean(QStringLiteral("radiusIsPercent"), FRadiusObject->IsPercent());
}

void TWireTextInput::XMLToProperty(const pugi::xml_node& AComNode)
{
    TWireTextComponent::XMLToProperty(AComNode);
    TWireComXmlReader& r = *XmlReader();
    r.SetComXmlNode(AComNode);
    FCanInput = r.ReadXmlBoolean(QStringLiteral("canInput"));
    FPlaceHolder = UrlDecodeSafe(r.ReadXmlString(QStringLiteral("placeHolder")));
    const TEditInputModel model = r.ReadXmlEnum<TEditInputModel>(QStringLiteral("inputModel"));
    const float radius = r.ReadXmlFloat(QStringLiteral("radius"));
    const bool percent = r.ReadXmlBoolean(QStringLiteral("radiusIsPercent"));
    // A radius that is NaN, infinite or negative is loaded as 0.
    FRadiusObject->InitValue(std::isfinite(radius) && radius >= 0 ? radius : 0, percent);
    // Set through the setter, after the base class has read its part, so that a loaded text is
    // checked against the number model as well.
    SetInputModel(model);
    SetCanInputTextWhenPreview(FCanInput);
}

// ---- text area ----

void TWireTextArea::Initialize(TWireGroup* AParentGroup, const QString&, IPageWorkerLayer* APageLayer, int AZOrder)
{
    TWireTextComponent::Initialize(AParentGroup, QStringLiteral("TextArea"), APageLayer, AZOrder);
    SetSize(QSizeF(240, IsWebDocument() ? 74 : 66));
    SetColor(0x00FFFFFF);
    SetBorderColor(0xFF666666);
    SetBorderVisible(false);
    UpdateTextMargins();
    AutoFill();
}

void TWireTextArea::InitModelProperties()
{
    TWireTextComponent::InitModelProperties();
    SetDefaultText();
}

void TWireTextArea::SetDefaultText()
{
    TWireTextComponent::SetDefaultText();
    // The kind's own message text replaces whatever default the base class chose.
    FText = MessageTexts[msgComDefaultTextTextArea];
}

void TWireTextArea::AutoFill()
{
    TWireSampleTextSource source;
    {
        // Only the copy is made under the lock. The source runs after it is released, so it may be
        // slow or even install another source without a deadlock. Without a source the text
        // becomes empty.
        QMutexLocker lock(&SampleTextLock());
        source = SampleTextSource();
    }
    SetMultilineText(source ? source() : QString());
}

void TWireTextArea::DoSetText(const QString& AValue)
{
    TWireTextComponent::DoSetText(AValue);
    if (AValue.isEmpty())
        FText.clear();
    // The layer keeps its own copy of the text, refreshed here and again in PrepareDraw.
    FTextLayer.Text = FText;
}

void TWireTextArea::DoSetBorderVisible(bool AValue)
{
    FIsActualBorderVisible = AValue;
    TWireTextComponent::DoSetBorderVisible(AValue);
    // Hiding the border also switches the vertical scroll bar off, and the worker is told of that
    // second change. The inspector and margins follow last, because both read the border and
    // scroll bar states.
    if (!AValue) {
        SetShowVerticalScrollBar(false);
        NotifyWorkerPropertyChanged(QStringLiteral("ShowVerticalScrollBar"));
    }
    SetPropInitiaToInspector();
    UpdateTextMargins();
}

void TWireTextArea::DoSetPropInitiaToInspector()
{
    TWireTextComponent::DoSetPropInitiaToInspector();
    EnablePropertyInInspector(QStringLiteral("ShowVerticalScrollBar"), BorderVisible());
    EnablePropertyInInspector(QStringLiteral("VScrollProgress"), ShowVerticalScrollBar() && BorderVisible());
}

void TWireTextArea::DoSetTextWordWrap()
{
    TWireTextComponent::DoSetTextWordWrap();
    FTextLayer.WordWrap = GetTextWordwrap();
    Repaint();
}

void TWireTextArea::DoSetIsShowInParent(bool AValue)
{
    TWireTextComponent::DoSetIsShowInParent(AValue);
    // The state is read back from the component, not taken from AValue, so the layer shows what
    // the base class settled on.
    FTextLayer.Visible = IsShowInParent();
}

void TWireTextArea::UpdateTextControl()
{
    // The whole layout is replaced first; wrapping and line spacing are then written over it, and
    // would be lost in the other order.
    FTextLayer.Layout = TextLayout();
    FTextLayer.Layout.WordWrap = GetTextWordwrap();
    FTextLayer.Layout.LineHeight = LineSpacingValue();
    FTextLayer.WordWrap = GetTextWordwrap();
}

void TWireTextArea::UpdateTextMargins()
{
    // One pixel on each side for the border and 14 for a scroll bar: with a border and only a
    // vertical bar the margins are 1, 1, 15 and 1 (left, top, right, bottom).
    const float t = BorderVisible() ? 1 : 0;
    FTextLayer.Margins = QMarginsF(t, t, t + (ShowVerticalScrollBar() ? 14 : 0),
                                   t + (ShowHorizontalScrollBar() ? 14 : 0));
}

void TWireTextArea::PrepareDraw(QPainter& ACanvas)
{
    TWireTextComponent::PrepareDraw(ACanvas);
    // The layer is set up once, on the first paint; after that only its text is refreshed here.
    if (!FTextLayer.Created) {
        FTextLayer.Created = true;
        FTextLayer.Visible = IsShowInParent();
        FTextLayer.WordWrap = GetTextWordwrap();
        UpdateTextMargins();
        UpdateTextControl();
    }
    FTextLayer.Text = Text();
}

void TWireTextArea::DrawComponent(QPainter& ACanvas)
{
    const QRectF r = BorderVisible() ? GetContentRect() : LocalRect();
    FillRoundRectWithBorder(ACanvas, r, BorderColor(), 0, 1, GetColor(), BorderVisible());
    // For a bordered area each paint sets the right margin from the actual scroll bar size, in
    // place of the value from UpdateTextMargins. The other three margins are kept.
    if (BorderVisible())
        FTextLayer.Margins.setRight(ShowVerticalScrollBar() ? GetScrollBarSize() : 0);
    UpdateTextControl();
    if (!FTextLayer.Visible)
        return;
    const QRectF textRect = LocalRect().marginsRemoved(FTextLayer.Margins);
    if (textRect.width() <= 0 || textRect.height() <= 0)
        return;
    ACanvas.save();
    // Intersecting keeps the clip already set on the painter, so the text can't spill outside
    // either area. The save and restore around it stop the narrower clip from reaching later
    // painting.
    ACanvas.setClipRect(textRect, Qt::IntersectClip);
    ACanvas.setPen(QColor::fromRgba(TextColor()));
    DrawWireText(ACanvas, textRect, FTextLayer.Layout, FTextLayer.Text);
    ACanvas.restore();
}

// ---- label beside an input box ----

TWireLabelTextInput::TWireLabelTextInput() : FRadiusObj(std::make_unique<TRadiusObject>(this)) {}

TWireLabelTextInput::~TWireLabelTextInput() = default;

void TWireLabelTextInput::Initialize(TWireGroup* AParentGroup, const QString&, IPageWorkerLayer* APageLayer,
                                     int AZOrder)
{
    TWireTextComponent::Initialize(AParentGroup, QStringLiteral("LabelTextInput"), APageLayer, AZOrder);
    SetSize(QSizeF(280, GetDefaultInputHeight()));
    SetMinSize(QSizeF(10, 10));
    setFlag(QGraphicsItem::ItemClipsChildrenToShape, true);
    SetBorderColor(0xFF666666);
}

void TWireLabelTextInput::InitModelProperties()
{
    TWireTextComponent::InitModelProperties();
    SetDefaultText();
    // Measured only once the default text is in place, so the width belongs to that text.
    FDefaultWidth = float(MeasuredW());
}

void TWireLabelTextInput::SetDefaultText()
{
    FText = MessageTexts[msgComDefaultTextLabelTextInput];
}

void TWireLabelTextInput::ResetToDefaultText()
{
    TWireTextComponent::ResetToDefaultText();
    // Resetting ends with an empty text, so the next measuring leaves both the label and the input
    // half empty.
    FText.clear();
}

void TWireLabelTextInput::SetTextDirection(TWireTextDirection AValue)
{
    if (FTextDirection == AValue)
        return;
    FTextDirection = AValue;
    Repaint();
}

void TWireLabelTextInput::SetRadius(TRange* AValue)
{
    if (!AValue)
        return;
    FRadiusObj->SetRadius(AValue);
    Repaint();
}

void TWireLabelTextInput::SetRadiusIsPercent(bool AValue)
{
    FRadiusObj->SetIsPercent(AValue);
    Repaint();
}

void TWireLabelTextInput::SetStatus(TWireComStatus2 AValue)
{
    TWireTextComponent::SetStatus(AValue);
    Repaint();
}

QRectF TWireLabelTextInput::GetContentRect() const
{
    // Before the first paint FLabWidth has not been worked out, so the base rectangle is used.
    // Afterwards the result follows the last paint: with a label width of 58 in a width of 280 it
    // runs from 63 to 280, or from 0 to 217 with the label on the right.
    if (!FHasDrawn)
        return TWireTextComponent::GetContentRect();
    QRectF r = LocalRect();
    if (FTextDirection == TWireTextDirection::tdLeft)
        r.setLeft(FLabWidth + 5);
    else
        r.setRight(Width() - FLabWidth - 5);
    return r;
}

void TWireLabelTextInput::DoMeasureText()
{
    // Cut at the first comma; both halves kept as they are.
    const qsizetype comma = FText.indexOf(QLatin1Char(','));
    // "Name,Smith, J" gives "Name" and "Smith, J", since later commas belong to the input half.
    // Without a comma the whole text is the label.
    if (comma < 0) {
        FLabelText = FText;
        FInputText.clear();
    } else {
        FLabelText = FText.left(comma);
        FInputText = FText.mid(comma + 1);
    }
}

void TWireLabelTextInput::DoSizeChanged()
{
    TWireTextComponent::DoSizeChanged();
    FRadiusObj->VerifyRadius();
}

void TWireLabelTextInput::DrawComponent(QPainter& ACanvas)
{
    ApplyCanvasFont(ACanvas);
    const QFontMetricsF fm(CanvasFont());
    // The label takes its rounded-up advance plus 5, but no more than the component: 52.3 gives 53
    // + 5 = 58. The box starts another 5 further on; GetContentRect repeats that gap and must
    // change with it.
    const float w = std::min(float(std::ceil(fm.horizontalAdvance(FLabelText))) + 5, Width());
    QRectF labelRect, box;
    if (FTextDirection == TWireTextDirection::tdLeft) {
        labelRect = QRectF(0, 3, w, Height() - 6);
        box = QRectF(QPointF(w + 5, 0), QPointF(Width(), Height()));
    } else {
        labelRect = QRectF(Width() - w, 3, w, Height() - 6);
        box = QRectF(QPointF(0, 0), QPointF(Width() - w - 5, Height()));
    }
    FLabWidth = w;
    FHasDrawn = true;
    // Disabling greys the border and the input text; the label keeps its own colour.
    const bool disabled = Status() == TWireComStatus2::WsDisabled;
    const QRectF textRect = box.adjusted(5, 3, -5, -3);
    // A label wider than the component leaves no input box to draw.
    if (box.width() > 0)
        FillRoundRectWithBorder(ACanvas, box, disabled ? 0xFFCCCCCC : BorderColor(), FRadiusObj->UsedRadiusValue(),
                                1, GetColor(), BorderVisible());
    ACanvas.setPen(QColor::fromRgba(TextColor()));
    DrawOneLine(ACanvas, this, labelRect, THoriAlign::HaLeft, GetTextVAlign(), FLabelText);
    if (textRect.width() > 0 && textRect.height() > 0) {
        ACanvas.setPen(QColor::fromRgba(disabled ? 0xFFCCCCCC : 0xFF000000));
        TWireTextLayout layout = TextLayout();
        // The input half may wrap over several lines, unlike the label, which stays on one.
        layout.WordWrap = true;
        DrawWireText(ACanvas, textRect, layout, FInputText);
    }
}

void TWireLabelTextInput::PropertyToXML(pugi::xml_node AComNode)
{
    TWireTextComponent::PropertyToXML(AComNode);
    TWireComXmlReader& r = *XmlReader();
    r.SetComXmlNode(AComNode);
    r.WriteXmlString(QStringLiteral("textDirection"), WireEnumName(FTextDirection));
    r.WriteXmlBoolean(QStringLiteral("radiusIsPercent"), FRadiusObj->IsPercent());
    r.WriteXmlFloat(QStringLiteral("radius"), FRadiusObj->Radius()->Value());
}

void TWireLabelTextInput::XMLToProperty(const pugi::xml_node& AComNode)
{
    TWireTextComponent::XMLToProperty(AComNode);
    TWireComXmlReader& r = *XmlReader();
    r.SetComXmlNode(AComNode);
    FTextDirection = r.ReadXmlEnum<TWireTextDirection>(QStringLiteral("textDirection"));
    const bool percent = r.ReadXmlBoolean(QStringLiteral("radiusIsPercent"));
    const float radius = r.ReadXmlFloat(QStringLiteral("radius"));
    FRadiusObj->InitValue(std::isfinite(radius) && radius >= 0 ? radius : 0, percent);
    // The label and input halves are split from the text in DoMeasureText, so loading has to ask
    // for a new measurement.
    SetIsNeedMeasureSize(true);
}

#include "moc_UWireLabels.cpp"
