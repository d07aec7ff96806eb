// Switches, the mobile slider, the spinner and the picture kinds.
#include "components/kinds/UWireMobile.h"
#include "Libs/KvLib/UGlobalTypes.h"

#include "Libs/KvComs/URootUI.h"
#include "Libs/KvLib/UKvGraphics.h"
#include "PCommon/Language/UMessageID.h"
#include "components/kinds/UWireItemKinds.h"
#include "components/model/UBasicComReader.h"
#include "components/model/UWireComModels.h"
#include "editor/interaction/UWireInteractiveData.h"

#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <algorithm>
#include <cmath>

// ---- switches ----

void TWireAbstractSwitch::InitSwitch(const QSizeF& ASize)
{
    // Size, size modes and state all come from here; the two Initialize methods call it last,
    // after their colours are set.
    SetSize(ASize);
    SetSizeModes(TDirection::SmHori | TDirection::SmVert);
    // Written to the field directly, so a new switch starts on without passing through the repaint
    // in SetIsOpen.
    FOn = true;
    SetIsForceHitTestInPreview(true);
}

// Shared by the inspector property, the XML reader and a press in preview; a value equal to the
// current one stops before the repaint.
void TWireAbstractSwitch::SetIsOpen(bool AValue)
{
    if (FOn == AValue)
        return;
    FOn = AValue;
    Repaint();
}

void TWireAbstractSwitch::SetOnColor(TAlphaColor AValue)
{
    if (FOnColor == AValue)
        return;
    FOnColor = AValue;
    Repaint();
}

void TWireAbstractSwitch::SetOffColor(TAlphaColor AValue)
{
    if (FOffColor == AValue)
        return;
    FOffColor = AValue;
    Repaint();
}

// Flips the state first and picks the trigger afterwards, so the trigger names the state the
// switch has just reached: a press on a switch that is on sends "atSwitchOff".
void TWireAbstractSwitch::DoPreviewPress()
{
    TWireComponent::DoPreviewPress();
    SetIsOpen(!FOn);
    TTriggerRecord trigger;
    FillTrigger(trigger, MousePos());
    TriggerInteraction(FOn ? QStringLiteral("atSwitchOn") : QStringLiteral("atSwitchOff"), trigger, false);
}

// Replaces the base list rather than adding to it, as the base method is not called. On and off
// are marked as must, load is not.
void TWireAbstractSwitch::DoQueryInteractiveEvents(std::vector<std::unique_ptr<TEventReco>>& AEvents)
{
    auto add = [&](const char* AType, TWireMessageID ACaption, TEventCategory ACategory, bool AMust) {
        auto reco = std::make_unique<TEventReco>();
        reco->EventType = QString::fromLatin1(AType);
        reco->EventCaption = MessageTexts[ACaption];
        reco->EventCategory = ACategory;
        reco->IsMust = AMust;
        AEvents.push_back(std::move(reco));
    };
    add("atSwitchOn", msgEventSwitchOn, TEventCategory::ecExtand, true);
    add("atSwitchOff", msgEventSwitchOff, TEventCategory::ecExtand, true);
    add("atLoad", msgEventLoad, TEventCategory::ecBasic, false);
}

// Calls the base version of DoQueryInteractiveEvents by its qualified name, so a switch used as a
// target offers the base events and not the on and off pair above.
void TWireAbstractSwitch::DoQueryTargetInteractiveEvents(std::vector<std::unique_ptr<TEventReco>>& AEvents)
{
    TWireComponent::DoQueryInteractiveEvents(AEvents);
}

void TWireAbstractSwitch::PropertyToXML(pugi::xml_node AComNode)
{
    TWireComponent::PropertyToXML(AComNode);
    TWireComXmlReader& r = *XmlReader();
    // Reads and writes go to the node last given to the reader, so it has to be set before the
    // first of them.
    r.SetComXmlNode(AComNode);
    r.WriteXmlBoolean(QStringLiteral("isOpen"), FOn);
    r.WriteXmlColor(QStringLiteral("onColor"), FOnColor);
    r.WriteXmlColor(QStringLiteral("offColor"), FOffColor);
}

void TWireAbstractSwitch::XMLToProperty(const pugi::xml_node& AComNode)
{
    TWireComponent::XMLToProperty(AComNode);
    TWireComXmlReader& r = *XmlReader();
    r.SetComXmlNode(AComNode);
    // Loading goes through the setters, so a stored value that differs from the current one also
    // repaints. The three attribute names must match those in PropertyToXML.
    SetIsOpen(r.ReadXmlBoolean(QStringLiteral("isOpen")));
    SetOnColor(r.ReadXmlColor(QStringLiteral("onColor")));
    SetOffColor(r.ReadXmlColor(QStringLiteral("offColor")));
}

void TWireAndroidSwitch::Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                                    int AZOrder)
{
    TWireAbstractSwitch::Initialize(AParentGroup, AComTypeID, APageLayer, AZOrder);
    // The qualified call reaches the base setter without virtual dispatch. This colour is the
    // ground behind the coloured half, and shows in the half that is not filled.
    TWireComponent::SetColor(0xFFDDDDDD);
    FOnColor = 0xFF41C7DB;
    FOffColor = 0xFFC0C0C0;
    FIsAutoDrawlSkin = false;
    InitSwitch(QSizeF(78, 24));
}

// Paints the ground, then fills the right half when on or the left half when off, and writes the
// label centred in that half. With a visible border, a box of 78 x 24 at the origin shrinks to 76
// x 22, each half is 38 wide, and the on half runs from x 39 to 77.
void TWireAndroidSwitch::DrawComponent(QPainter& ACanvas)
{
    QRectF r = LocalRect();
    FillRoundRectWithBorder(ACanvas, r, BorderColor(), 0, 1.0, GetColor(), BorderVisible());
    // Shrinks the box by one unit on each side so that the half filled next does not cover the
    // border.
    if (BorderVisible())
        r.adjust(1, 1, -1, -1);
    const double half = r.width() / 2;
    const QRectF part = FOn ? QRectF(r.left() + half, r.top(), half, r.height()) : QRectF(r.left(), r.top(), half, r.height());
    FillSolidRect(ACanvas, part, QColor::fromRgba(FOn ? FOnColor : FOffColor));
    QFont font(TWireComModelManager::Instance().FontFamily());
    font.setPixelSize(14);
    ACanvas.save();
    ACanvas.setFont(font);
    ACanvas.setPen(Qt::white);
    DrawTextLayout(ACanvas, part, FOn ? QStringLiteral("ON") : QStringLiteral("OFF"), false, 1.0, 0,
                   TTextAlign::Center, TTextAlign::Center);
    ACanvas.restore();
}

void TWireIosSwitch::Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                                int AZOrder)
{
    TWireAbstractSwitch::Initialize(AParentGroup, AComTypeID, APageLayer, AZOrder);
    TWireComponent::SetBorderVisible(false);
    TWireComponent::SetBorderColor(0xFF666666);
    // The on and off colours replace the defaults of the abstract switch before InitSwitch gives
    // the size.
    FOffColor = 0xFFDDDDDD;
    FOnColor = 0xFF4AD662;
    FIsAutoDrawlSkin = false;
    setFlag(QGraphicsItem::ItemClipsChildrenToShape, true);
    InitSwitch(QSizeF(48, 30));
}

// A square inset by 1.5 at the top, at the bottom and on the side it rests on. At 48 x 30 the side
// is 27; off puts its left at 1.5, on puts it at 48 - 27 - 2 + 0.5 = 19.5, so its right edge is at
// 46.5, again 1.5 from the end.
QRectF TWireIosSwitch::KnobRect() const
{
    const QRectF k = LocalRect().adjusted(1.5, 1.5, -1.5, -1.5);
    const double side = k.height();
    const double left = FOn ? Width() - side - 2 + 0.5 : 1.5;
    return QRectF(left, k.top(), side, side);
}

void TWireIosSwitch::DrawComponent(QPainter& ACanvas)
{
    const QRectF r = LocalRect();
    ACanvas.save();
    ACanvas.setRenderHint(QPainter::Antialiasing, true);
    ACanvas.setPen(Qt::NoPen);
    ACanvas.setBrush(QColor::fromRgba(FOn ? FOnColor : FOffColor));
    // A corner radius of half the height turns the box into a capsule; the border and the knob use
    // the same rule on their own heights.
    ACanvas.drawRoundedRect(r, r.height() / 2, r.height() / 2);
    // Moved in by half a unit, so a pen one unit wide stays inside the box instead of straddling
    // its edge.
    const QRectF b = r.adjusted(0.5, 0.5, -0.5, -0.5);
    if (BorderVisible()) {
        ACanvas.setBrush(Qt::NoBrush);
        ACanvas.setPen(QPen(QColor::fromRgba(BorderColor()), 1));
        ACanvas.drawRoundedRect(b, b.height() / 2, b.height() / 2);
    }
    const QRectF knob = KnobRect();
    ACanvas.setPen(Qt::NoPen);
    ACanvas.setBrush(Qt::white);
    ACanvas.drawRoundedRect(knob, knob.height() / 2, knob.height() / 2);
    ACanvas.restore();
}

// ---- mobile slider ----

TWireSlider::TWireSlider() : FProgress(std::make_unique<TRange>(30.f, 0.f, 100.f, 10.f)) {}

// A slider destroyed in the middle of a drag would otherwise leave the shared UI manager with
// scrolling stopped.
TWireSlider::~TWireSlider()
{
    if (FMouseState)
        SetDragging(false);
}

void TWireSlider::Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                             int AZOrder)
{
    TWireComponent::Initialize(AParentGroup, AComTypeID, APageLayer, AZOrder);
    SetSize(QSizeF(240, 26));
    // The smallest width is above the height of 26, which keeps the knob's travel, width minus
    // height, at 3 or more. The pointer code divides by that travel.
    SetMinSize(QSizeF(29, 26));
    SetSizeModes(TDirection::SmHori);
    TWireComponent::SetColor(0xFF41C7DB);
    FIsAutoDrawlSkin = false;
    SetIsForceHitTestInPreview(true);
}

// Takes only the value out of the given range object, never its limits, and does not keep the
// pointer. Null, a value that is not finite and a value outside the current limits leave the
// slider as it is.
void TWireSlider::SetProgress(TRange* AValue)
{
    if (!AValue || !std::isfinite(AValue->Value()) || AValue->Value() < FProgress->Min()
        || AValue->Value() > FProgress->Max())
        return;
    FProgress->SetValue(AValue->Value());
    Repaint();
}

// The knob is as wide as the slider is high, so its centre travels from half a height to the width
// less half a height. At 240 x 26 and a value of 30: 214 x 30 / 100 = 64.2, rounded to 64, plus 13
// gives 77. At 0 the centre is 13, at 100 it is 227.
double TWireSlider::KnobCentre() const
{
    const double travel = Width() - Height();
    return std::nearbyint(travel * FProgress->Value() / 100) + Height() / 2.0;
}

// Draws the line in two parts that meet at the knob's centre, the component colour on the left and
// grey on the right, then the translucent halo, then the solid core on top.
void TWireSlider::DrawComponent(QPainter& ACanvas)
{
    const double w = Width(), h = Height(), p = FProgress->Value(), c = KnobCentre();
    const QColor colour = QColor::fromRgba(GetColor());
    ACanvas.save();
    // At 0 there is no coloured part and at 100 no grey one, so the two ends of the range each
    // draw a single line.
    if (p > 0) {
        // Flat caps end both strokes exactly at the centre, so neither runs past it into the
        // other.
        ACanvas.setPen(QPen(colour, 2, Qt::SolidLine, Qt::FlatCap));
        ACanvas.drawLine(QPointF(1, h / 2), QPointF(c, h / 2));
    }
    if (p < 100) {
        ACanvas.setPen(QPen(QColor::fromRgba(0xFF666666), 2, Qt::SolidLine, Qt::FlatCap));
        ACanvas.drawLine(QPointF(c, h / 2), QPointF(w - 1, h / 2));
    }
    ACanvas.setRenderHint(QPainter::Antialiasing, true);
    ACanvas.setPen(Qt::NoPen);
    ACanvas.setBrush(colour);
    const QRectF knob(c - h / 2, 0, h, h);
    // The halo at 0.8 of the opacity: a lighter colour, cheaper than a painter opacity.
    QColor halo = colour;
    halo.setAlphaF(halo.alphaF() * 0.8f);
    // Translucent, its fill would go through Qt's thread pool: shared as a picture instead.
    const auto drawHalo = [&](QPainter& p) {
        // Inside the lambda p is the painter it is given, hiding the progress value p of the
        // method.
        p.setPen(Qt::NoPen);
        p.setBrush(halo);
        p.drawEllipse(knob);
    };
    // The halo's colour is part of the key, so sliders of different colours do not share a
    // picture. When no shared layer is drawn, the same lambda paints straight onto the canvas.
    if (!DrawSharedLayer(ACanvas, knob, {TSharedLayerKind::Ellipse, qint64(quint64(halo.rgba64())), {}}, drawHalo))
        drawHalo(ACanvas);
    // The brush is set again because drawHalo may have left the halo's colour on this canvas.
    ACanvas.setBrush(colour);
    // Eight units in from every side: at a height of 26 the solid core is 10 across.
    ACanvas.drawEllipse(knob.adjusted(8, 8, -8, -8));
    ACanvas.restore();
}

// Keeps the slider's own flag and the manager's scroll flag in step, so a drag is to be started
// and ended here and not by writing FMouseState. The manager may be absent; the slider's flag is
// still set then.
void TWireSlider::SetDragging(bool AValue)
{
    FMouseState = AValue;
    // The preview does not scroll while the knob is dragged.
    if (TFormUIManager* ui = TRootUI::Manager())
        ui->StopScrollWhenDrag = AValue;
}

// Clamps before storing, so pointer positions beyond either end are harmless, and narrows to float
// first so that the comparison is made on the stored type.
void TWireSlider::TakeProgress(double AValue)
{
    const float v = float(std::clamp(AValue, 0.0, 100.0));
    // Every pointer move comes here: repaint only when the value changes.
    if (v == FProgress->Value())
        return;
    FProgress->SetValue(v);
    Repaint();
}

// A drag starts only in preview, with the left button, inside the box, and when the width exceeds
// the height; the last test keeps the division below from a zero or negative travel.
void TWireSlider::MouseDown(Qt::MouseButton AButton, TShiftState AShift, float AX, float AY)
{
    TWireComponent::MouseDown(AButton, AShift, AX, AY);
    const double x = AX, w = Width(), h = Height();
    if (!GetIsPreview() || AButton != Qt::LeftButton || !LocalRect().contains(QPointF(AX, AY)) || w <= h)
        return;
    double v = x / (w - h) * 100;
    if (x < h / 2)
        v = 0;
    else if (x > w - h)
        v = 100;
    TakeProgress(v);
    SetDragging(true);
}

// Without a drag begun by MouseDown only the base sees the move. During one the pointer may leave
// the box: positions past the ends give 0 or 100.
void TWireSlider::MouseMove(TShiftState AShift, float AX, float AY)
{
    TWireComponent::MouseMove(AShift, AX, AY);
    if (!FMouseState)
        return;
    const double x = AX, w = Width(), h = Height();
    if (x < h / 2)
        TakeProgress(0);
    else if (x > w - h / 2)
        TakeProgress(100);
    else
        TakeProgress(x / (w - h) * 100);
}

// Releasing whichever button ends the drag, and scrolling is allowed again before the base handles
// the release.
void TWireSlider::MouseUp(Qt::MouseButton AButton, TShiftState AShift, float AX, float AY)
{
    if (FMouseState)
        SetDragging(false);
    TWireComponent::MouseUp(AButton, AShift, AX, AY);
}

// Leaving preview during a drag ends it at once, without waiting for a release of the button.
void TWireSlider::DoSetIsPreview(bool AValue)
{
    TWireComponent::DoSetIsPreview(AValue);
    if (!AValue && FMouseState)
        SetDragging(false);
}

void TWireSlider::PropertyToXML(pugi::xml_node AComNode)
{
    TWireComponent::PropertyToXML(AComNode);
    TWireComXmlReader& r = *XmlReader();
    r.SetComXmlNode(AComNode);
    r.WriteXmlFloat(QStringLiteral("progress"), FProgress->Value());
}

void TWireSlider::XMLToProperty(const pugi::xml_node& AComNode)
{
    TWireComponent::XMLToProperty(AComNode);
    TWireComXmlReader& r = *XmlReader();
    r.SetComXmlNode(AComNode);
    // The value read is handed to SetProgress, so a stored number outside the limits leaves the
    // present progress in place.
    ReadWireRangeKeeping(r, QStringLiteral("progress"), *FProgress, [this](TRange* v) { SetProgress(v); });
}

// ---- spinner ----

void TWireSpinner::Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                              int AZOrder)
{
    TWireTextComponent::Initialize(AParentGroup, AComTypeID, APageLayer, AZOrder);
    SetSizeModes(TDirection::SmHori);
    FIsAutoDrawlSkin = false;
    // As wide as the page on a mobile document; 340 elsewhere, or when there is no parent group to
    // measure.
    const float w = IsMobileDocument() && AParentGroup ? float(WirePageRootSize(AParentGroup).width()) : 340.f;
    SetSize(QSizeF(w, GetDefaultInputHeight()));
    SetMinSize(QSizeF(50, 24));
}

void TWireSpinner::InitModelProperties()
{
    TWireTextComponent::InitModelProperties();
    SetDefaultText();
}

// Writes FText without a repaint, unlike DoSetText; InitModelProperties calls it once the base has
// done its part.
void TWireSpinner::SetDefaultText()
{
    FText = GetModelDisplayName();
}

void TWireSpinner::DoSetText(const QString& AValue)
{
    FText = AValue;
    Repaint();
}

// Draws an underline with a small triangle in the lower right corner, then the text above the
// line. Each part has its own save and restore, so the pen and antialiasing of the first do not
// reach the text.
void TWireSpinner::DrawComponent(QPainter& ACanvas)
{
    const double w = Width(), h = Height();
    // The line and triangle turn light grey in every status but enabled, while the text below does
    // so only when disabled.
    const QColor stroke = QColor::fromRgba(Status() != TWireComStatus2::WsEnabled ? 0xFFCCCCCC : 0xFF666666);
    const QRectF under = QRectF(QPointF(0, h - 12), QPointF(w, h)).adjusted(0.5, 0.5, -0.5, -0.5);
    ACanvas.save();
    ACanvas.setPen(QPen(stroke, 1));
    ACanvas.drawLine(under.bottomLeft(), under.bottomRight());
    ACanvas.setRenderHint(QPainter::Antialiasing, true);
    ACanvas.setPen(Qt::NoPen);
    ACanvas.setBrush(stroke);
    // A right triangle with its right angle at the bottom right, 11 wide and 11 high, resting one
    // unit above the bottom.
    const QPointF tri[] = {QPointF(w - 11, h - 1), QPointF(w, h - 1), QPointF(w, h - 12)};
    ACanvas.drawPolygon(tri, 3);
    ACanvas.restore();
    ACanvas.save();
    ApplyCanvasFont(ACanvas);
    ACanvas.setPen(QColor::fromRgba(Status() == TWireComStatus2::WsDisabled ? 0xFFCCCCCC : TextColor()));
    // The text's top uses the width of "^p", as the stored pages were laid out with it.
    const double top = h - 5 - std::ceil(WireTextWidth(ACanvas.font(), QStringLiteral("^p")));
    // The box stops 20 short of the right edge, which leaves the triangle, starting at 11 from
    // that edge, clear of the text.
    DrawWireItemLine(ACanvas, this, QRectF(QPointF(5, top), QPointF(w - 20, h - 5)), GetTextHAlign(),
                     TVertAlign::VaMiddle, Text());
    ACanvas.restore();
}

// ---- contact avatar ----

void TWireAvatarMobile::Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                                   int AZOrder)
{
    TWireComponent::Initialize(AParentGroup, AComTypeID, APageLayer, AZOrder);
    FIsAutoDrawlSkin = false;
    SetSize(QSizeF(48, 48));
    // An empty set of size modes, unlike the switches, which name both directions.
    SetSizeModes(TComSizeModes());
}

// Recolours the asset picture on the first draw and keeps it for later ones. When there is no
// picture the cache stays null, so the next draw looks again.
void TWireAvatarMobile::PrepareDraw(QPainter& ACanvas)
{
    TWireComponent::PrepareDraw(ACanvas);
    if (FDrawingBmp.isNull()) {
        const QImage picture = WireFirstAssetPicture(this);
        if (!picture.isNull())
            FDrawingBmp = WireRecolouredPicture(picture, 0xFF666666);
    }
}

void TWireAvatarMobile::DrawComponent(QPainter& ACanvas)
{
    const QRectF r = LocalRect();
    const double w = Width(), h = Height();
    FillSolidRect(ACanvas, r, Qt::white);
    ACanvas.save();
    ACanvas.setPen(QPen(QColor::fromRgba(0xFF666666), 2));
    ACanvas.setBrush(Qt::NoBrush);
    // A pen of 2 centred one unit in covers the outermost two units, which is why the picture
    // below is inset by 2.
    ACanvas.drawRect(r.adjusted(1, 1, -1, -1));
    if (!FDrawingBmp.isNull())
        ACanvas.drawImage(r.adjusted(2, 2, -2, -2), FDrawingBmp);
    QPainterPath corner;
    corner.moveTo(w, h);
    // The filled corner is a quarter of each side: at 48 x 48 its points are (48, 48), (48, 36)
    // and (36, 48).
    corner.lineTo(w, h - h / 4);
    corner.lineTo(w - w / 4, h);
    corner.closeSubpath();
    ACanvas.setRenderHint(QPainter::Antialiasing, true);
    ACanvas.fillPath(corner, QColor::fromRgba(0xFF41C7DB));
    ACanvas.restore();
}

// ---- picture kinds ----

void TWireMobilePicture::InitPicture(bool AFitWidth)
{
    FIsAutoDrawlSkin = true;
    QImage bg;
    if (TWireComModel* model = Model()) {
        // The picture has to be loaded before AssetBmp is read for its size.
        model->LoadAssetBitmap();
        bg = model->AssetBmp();
    }
    // Off mobile pages this is the final size. It also stays when the width should be fitted but
    // there is no picture to take proportions from.
    QSizeF size = bg.isNull() ? QSizeF(300, 300) : QSizeF(bg.size());
    if (IsMobileDocument() && ParentGroup()) {
        const QSizeF page = WirePageRootSize(ParentGroup());
        // The division runs in floating point and the height is cut, not rounded: a 320 x 200
        // picture on a page 375 wide gives 234.375, so 375 x 234.
        if (!AFitWidth)
            size = page;
        else if (!bg.isNull() && bg.width() > 0)
            size = QSizeF(page.width(), std::trunc(page.width() / bg.width() * bg.height()));
    }
    SetSize(size);
}

void TWireQuickContact::Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                                   int AZOrder)
{
    TWireMobilePicture::Initialize(AParentGroup, AComTypeID, APageLayer, AZOrder);
    // The size of the whole page on mobile documents, whatever the picture's proportions.
    InitPicture(false);
}

void TWireTimePicker::Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                                 int AZOrder)
{
    TWireMobilePicture::Initialize(AParentGroup, AComTypeID, APageLayer, AZOrder);
    // Fitted to the page's width, so the height follows from the picture.
    InitPicture(true);
}

void TWireTimePicker2::Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                                  int AZOrder)
{
    TWireMobilePicture::Initialize(AParentGroup, AComTypeID, APageLayer, AZOrder);
    InitPicture(true);
}
