// The mobile text field, the pointy button and the table view.
#include "components/kinds/UWireMobile.h"
#include "Libs/KvLib/UGlobalTypes.h"

#include "Libs/KvLib/UKvGraphics.h"
#include "PCommon/Language/UMessageID.h"
#include "Tavren/Tavren.SystemUtils.h"
#include "Tavren/USysUtils.h"
#include "components/kinds/UWireGridData.h"
#include "components/kinds/UWireItemKinds.h"
#include "components/model/UBasicComReader.h"
#include "components/model/UWireComModels.h"
#include "components/model/UWorkerInterface.h"
#include "editor/interaction/UWireInteractiveData.h"

#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>

namespace {
// Draws and stores three mobile interface components: a single-line input, a button that can have
// a pointed side, and a list of rows with optional marker pictures. Initialize sets starting sizes
// and flags, and InitModelProperties fills in the default text. Setters store a value and usually
// ask for a repaint. For the input and the list, PrepareDraw first builds recoloured pictures that
// are still null, and DrawComponent then paints from them; a change that affects their colour
// clears the cached images so that they are rebuilt. PropertyToXML and XMLToProperty must keep the
// same keys and value forms.
TTextAlign TextAlignOf(THoriAlign AAlign)
{
    switch (AAlign) {
    case THoriAlign::HaCenter:
        return TTextAlign::Center;
    case THoriAlign::HaRight:
        return TTextAlign::Trailing;
    default:
        return TTextAlign::Leading;
    }
}
} // namespace

// ---- text field ----

void TWireTextField::Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                                int AZOrder)
{
    TWireTextComponent::Initialize(AParentGroup, AComTypeID, APageLayer, AZOrder);
    // The model's first picture becomes the icon. Without a model or pictures FSendIcon is left as
    // it was, and a null icon is simply not painted later.
    if (const TWireComModel* model = Model())
        if (!model->ImageAssetData().empty())
            FSendIcon = model->ImageAssetData().front()->GetResourceBitmap();
    SetTextVAlign(TVertAlign::VaBottom);
    FIsAutoDrawlSkin = false;
    SetCanInputTextWhenPreview(true);
    SetSizeModes(TDirection::SmHori);
    // A field placed in a group of a mobile document starts as wide as the root page; otherwise it
    // starts 340 wide.
    const float w = IsMobileDocument() && AParentGroup ? float(WirePageRootSize(AParentGroup).width()) : 340.f;
    SetSize(QSizeF(w, GetDefaultInputHeight()));
    SetMinSize(QSizeF(50, 24));
}

void TWireTextField::InitModelProperties()
{
    TWireTextComponent::InitModelProperties();
    SetDefaultText();
}

void TWireTextField::InitInteractiveCmdsSupported()
{
    TInteractiveCommandList* cmds = InteractiveCmdsSupported();
    InitWirePlacementCmds(cmds);
    cmds->InitSetColorCmd(GetColor());
    cmds->InitSetTextCmd(Text());
}

void TWireTextField::SetDefaultText()
{
    FText = MessageTexts[msgComDefaultTextTextFiled];
}

// The value is stored before the check because ValidateNumberText works on FText itself and may
// replace it.
void TWireTextField::DoSetText(const QString& AValue)
{
    FText = AValue;
    ValidateNumberText();
    Repaint();
}

// Keeps the text numeric while number mode is on; in other modes it returns at once and notifies
// nobody. Empty text is left alone, so the placeholder can still show. For example, "-12.5"
// matches and stays, while "12a" does not and becomes "123".
void TWireTextField::ValidateNumberText()
{
    if (FInputModel != TEditInputModel::emNumber)
        return;
    static const QRegularExpression number(QStringLiteral("^-?([1-9]+\\d*|0)\\.?\\d*$"));
    if (!number.match(FText).hasMatch() && !FText.isEmpty())
        FText = QStringLiteral("123");
    // Runs whether or not the text was replaced, so the editor hears of the value that remains
    // after the check. Without an editor the step is skipped.
    if (IWorkerEditor* editor = WorkerEditor())
        editor->NotifyPropertiesChange(this, {QStringLiteral("Text")}, false);
}

void TWireTextField::SetShowIcon(bool AValue)
{
    FShowIcon = AValue;
    Repaint();
}

// The flag is kept twice: FCanInput is what the XML stores, and the inherited preview setting is
// what governs typing. Assigning FCanInput alone would let them drift apart.
void TWireTextField::SetCanInput(bool AValue)
{
    FCanInput = AValue;
    SetCanInputTextWhenPreview(AValue);
}

void TWireTextField::SetPlaceHolder(const QString& AValue)
{
    FPlaceHolder = AValue;
    Repaint();
}

// Entering number mode checks the text that is already there, so "abc" turns into "123" at once.
// Leaving the mode does not bring the old text back.
void TWireTextField::SetInputModel(TEditInputModel AValue)
{
    FInputModel = AValue;
    ValidateNumberText();
    Repaint();
}

// The cached icon carries the colour of the former status, so it is dropped here and PrepareDraw
// recolours it from FSendIcon at the next paint.
void TWireTextField::SetStatus(TWireComStatus2 AValue)
{
    TWireTextComponent::SetStatus(AValue);
    FSendIconTmp = QImage();
}

void TWireTextField::PrepareDraw(QPainter& ACanvas)
{
    TWireTextComponent::PrepareDraw(ACanvas);
    // Recolours only when the cache is empty, so repaints reuse the picture until SetStatus clears
    // it. FSendIcon stays untouched as the source for later colours.
    if (FSendIconTmp.isNull() && !FSendIcon.isNull())
        FSendIconTmp =
            WireRecolouredPicture(FSendIcon, Status() == TWireComStatus2::WsDisabled ? 0xFFCCCCCC : 0xFF666666);
}

void TWireTextField::DrawComponent(QPainter& ACanvas)
{
    const double w = Width(), h = Height();
    // p is the right end of the typing area. The icon takes 24 pixels and a gap of 6, so a width
    // of 340 gives p = 310 and a text box from 6 to 304. That room is reserved whenever FShowIcon
    // is set, even if there is no picture to draw.
    double p = w;
    if (FShowIcon) {
        p = w - 24 - 6;
        if (!FSendIconTmp.isNull())
            ACanvas.drawImage(QRectF(QPointF(w - 24, h - 24), QPointF(w, h)), FSendIconTmp);
    }
    const QRectF textBox(QPointF(6, 3), QPointF(p - 6, h - 3));
    // The half-pixel inset puts the 1-pixel pen on pixel centres. The four points go down, across
    // and up again, so the bracket is 5 pixels high and open at the top.
    const QRectF bracket = QRectF(QPointF(0, h - 5), QPointF(p, h)).adjusted(0.5, 0.5, -0.5, -0.5);
    ACanvas.save();
    ACanvas.setPen(QPen(QColor::fromRgba(Status() != TWireComStatus2::WsEnabled ? 0xFFCCCCCC : 0xFF666666), 1));
    ACanvas.setBrush(Qt::NoBrush);
    const QPointF bracketLine[] = {bracket.topLeft(), bracket.bottomLeft(), bracket.bottomRight(), bracket.topRight()};
    ACanvas.drawPolyline(bracketLine, 4);
    ACanvas.restore();
    // Updated ahead of the early return below, so the rectangle keeps up with the size and the
    // icon setting even while the user is typing.
    FInputRect = QRectF(QPointF(3, 2), QPointF(p - 3, h));
    // During typing in the preview the stored text is left out, so it does not appear together
    // with the text being entered.
    if (GetIsPreview() && IsInputingWhenPreview())
        return;
    QString shown = Text().trimmed();
    TAlphaColor colour = TextColor();
    // The text was trimmed first, so a text of blanks alone also gives way to the placeholder.
    if (shown.isEmpty()) {
        shown = FPlaceHolder;
        colour = 0xFFAAAAAA;
    }
    // Comes after the placeholder choice so that the disabled grey overrides both the text colour
    // and the placeholder colour.
    if (Status() == TWireComStatus2::WsDisabled)
        colour = 0xFFCCCCCC;
    ACanvas.save();
    ApplyCanvasFont(ACanvas);
    ACanvas.setPen(QColor::fromRgba(colour));
    // The test looks at Text() and not at shown, because shown may hold the placeholder by now. A
    // password field without a value therefore shows its placeholder in readable form instead of
    // dots.
    if (FInputModel == TEditInputModel::emPassword && !Text().trimmed().isEmpty())
        DrawPasswordDots(ACanvas, textBox, shown, TextAlignOf(GetTextHAlign()), 1.0);
    else
        DrawWireItemLine(ACanvas, this, textBox, GetTextHAlign(), TVertAlign::VaBottom, shown);
    ACanvas.restore();
}

void TWireTextField::PropertyToXML(pugi::xml_node AComNode)
{
    TWireTextComponent::PropertyToXML(AComNode);
    TWireComXmlReader& r = *XmlReader();
    r.SetComXmlNode(AComNode);
    r.WriteXmlBoolean(QStringLiteral("showIcon"), FShowIcon);
    r.WriteXmlBoolean(QStringLiteral("canInput"), FCanInput);
    // The placeholder is free text and is URL-encoded here; XMLToProperty decodes it, so the two
    // calls must change together.
    r.WriteXmlString(QStringLiteral("placeHolder"), UrlEncodeSafe(FPlaceHolder));
    r.WriteXmlString(QStringLiteral("inputModel"), WireEnumName(FInputModel));
}

void TWireTextField::XMLToProperty(const pugi::xml_node& AComNode)
{
    TWireTextComponent::XMLToProperty(AComNode);
    TWireComXmlReader& r = *XmlReader();
    r.SetComXmlNode(AComNode);
    SetShowIcon(r.ReadXmlBoolean(QStringLiteral("showIcon")));
    SetCanInput(r.ReadXmlBoolean(QStringLiteral("canInput")));
    SetPlaceHolder(UrlDecodeSafe(r.ReadXmlString(QStringLiteral("placeHolder"))));
    // Assigned directly instead of through SetInputModel, so this step neither replaces the loaded
    // text nor notifies the editor.
    FInputModel = r.ReadXmlEnum<TEditInputModel>(QStringLiteral("inputModel"));
    // Repeated after the base class has read its properties, so the field ends up bottom-aligned
    // whatever alignment the base took from the node.
    SetTextVAlign(TVertAlign::VaBottom);
}

// ---- pointy button ----

TWirePointyButton::TWirePointyButton() : FPointyEnum(std::make_unique<TPointyTypeEnum>()) {}

TWirePointyButton::~TWirePointyButton() = default;

void TWirePointyButton::Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                                   int AZOrder)
{
    TWireTextComponent::Initialize(AParentGroup, AComTypeID, APageLayer, AZOrder);
    FIsAutoDrawlSkin = false;
    SetIsSizingProportionAllowed(false);
    SetSize(QSizeF(100, GetDefaultIconSize()));
    SetIsForceHitTestInPreview(true);
}

void TWirePointyButton::InitModelProperties()
{
    TWireTextComponent::InitModelProperties();
    SetDefaultText();
    // The height at this moment becomes the lower limit for automatic sizing in DoMeasureText.
    FDefaultHeight = Height();
}

void TWirePointyButton::SetDefaultText()
{
    FText = MessageTexts[msgComDefaultTextPointyButton];
}

// Only a truly empty value brings back the default text; a single blank is kept as it is.
void TWirePointyButton::DoSetText(const QString& AValue)
{
    if (AValue.isEmpty())
        SetDefaultText();
    else
        FText = AValue;
    Repaint();
}

void TWirePointyButton::DoSetIsAutoSize(bool AValue)
{
    TWireTextComponent::DoSetIsAutoSize(AValue);
    ApplyWireAutoSizeModes(this, AValue);
}

// Fits the button to its text when automatic sizing is on. The width is the rounded-up text width
// plus 31 and 12, plus the menu arrow if shown: 60.2 gives 61 + 43 = 104, or 112 with an arrow of
// 8. The height grows with the text but does not fall below FDefaultHeight.
void TWirePointyButton::DoMeasureText()
{
    TWireTextComponent::DoMeasureText();
    if (!IsAutoSize())
        return;
    const QFont font = CanvasFont();
    const double w = std::ceil(TextWidthWithPadding(font, Text())) + 31 + (FIsShowMenu ? FShowMenuSize : 0) + 12;
    const double h = std::max<double>(FDefaultHeight, std::nearbyint(WireTextHeight(font, Text())) + 2);
    SetSize(QSizeF(w, h));
}

// Returns a wrapper that the button owns, so callers must not delete it. It is refreshed from
// FPointType on each call, which means that a change made in the wrapper is lost unless it is
// passed to SetPointyDirection.
TPointyTypeEnum* TWirePointyButton::PointyDirection() const
{
    FPointyEnum->PointyType = FPointType;
    return FPointyEnum.get();
}

// Takes only the value out of the argument and keeps no pointer to it; null changes nothing.
void TWirePointyButton::SetPointyDirection(TPointyTypeEnum* AValue)
{
    if (AValue)
        SetPointType(AValue->PointyType);
}

void TWirePointyButton::SetPointType(THoriAlign AValue)
{
    FPointType = AValue;
    FPointyEnum->PointyType = AValue;
    Repaint();
}

// The arrow size is worked out from the text size at the time of the call: 40 gives 8 and 41 gives
// 16. The arrow adds to the measured width, hence the request to measure again.
void TWirePointyButton::SetShowMenu(bool AValue)
{
    FIsShowMenu = AValue;
    FShowMenuSize = TextSize() > 40 ? 16 : 8;
    SetIsNeedMeasureSize(true);
    Repaint();
}

void TWirePointyButton::DrawComponent(QPainter& ACanvas)
{
    QRectF r = LocalRect();
    // With a border the outline moves in by half a pixel, so the 1-pixel stroke stays inside the
    // component's bounds.
    if (BorderVisible())
        r.adjust(0.5, 0.5, -0.5, -0.5);
    const double L = r.left(), Rt = r.right(), T = r.top(), B = r.bottom(), cy = r.center().y();
    QPainterPath path;
    // The outline depends on the side of the point. On the left or right the tip sits at half
    // height and the slopes take 12 pixels, while the two corners on the opposite side are rounded
    // by 4. The centre value has no tip and gives a plain rounded rectangle.
    switch (FPointType) {
    case THoriAlign::HaLeft:
        path.moveTo(L, cy);
        path.lineTo(L + 12, T);
        path.lineTo(Rt - 4, T);
        path.quadTo(Rt, T, Rt, T + 4);
        path.lineTo(Rt, B - 4);
        path.quadTo(Rt, B, Rt - 4, B);
        path.lineTo(L + 12, B);
        path.closeSubpath();
        break;
    case THoriAlign::HaCenter:
        path.addRoundedRect(r, 4, 4);
        break;
    case THoriAlign::HaRight:
        path.moveTo(L + 4, T);
        path.lineTo(Rt - 12, T);
        path.lineTo(Rt, cy);
        path.lineTo(Rt - 12, B);
        path.lineTo(L + 4, B);
        path.quadTo(L, B, L, B - 4);
        path.lineTo(L, T + 4);
        path.quadTo(L, T, L + 4, T);
        path.closeSubpath();
        break;
    }
    ACanvas.save();
    ACanvas.setRenderHint(QPainter::Antialiasing, true);
    ACanvas.fillPath(path, QColor::fromRgba(GetColor()));
    if (BorderVisible())
        ACanvas.strokePath(path, QPen(QColor::fromRgba(BorderColor()), 1));
    double end = Rt;
    // The arrow box ends 10 pixels before the right edge, and end moves to its left side so that
    // the text area stops there. With Rt = 100 and a size of 8 the box runs from 82 to 90, and end
    // becomes 82.
    if (FIsShowMenu) {
        const double s = FShowMenuSize;
        const QRectF box(Rt - s - 10, std::nearbyint((r.height() - s) / 2 + T), s, s);
        QPainterPath tri;
        tri.moveTo(box.topLeft());
        tri.lineTo(box.right(), box.center().y());
        tri.lineTo(box.bottomLeft());
        tri.closeSubpath();
        ACanvas.fillPath(tri, QColor::fromRgba(Status() != TWireComStatus2::WsEnabled ? 0xFFCCCCCC : 0xFF000000));
        end = box.left();
    }
    ACanvas.restore();
    ACanvas.save();
    ApplyCanvasFont(ACanvas);
    const double tw = std::ceil(WireTextWidth(ACanvas.font(), Text()));
    QRectF box;
    switch (GetTextHAlign()) {
    case THoriAlign::HaLeft:
        box = QRectF(QPointF(L, T), QPointF(end, B));
        break;
    case THoriAlign::HaCenter:
        box = QRectF(QPointF(L + (end - L - tw) / 2, T), QPointF(end, B));
        break;
    case THoriAlign::HaRight:
        box = QRectF(QPointF(end - tw, T), QPointF(end, B));
        break;
    }
    if (Status() == TWireComStatus2::WsDisabled)
        ACanvas.setPen(QColor::fromRgba(0xFFCCCCCC));
    DrawWireItemLine(ACanvas, this, box, THoriAlign::HaCenter, TVertAlign::VaMiddle, Text());
    ACanvas.restore();
}

void TWirePointyButton::PropertyToXML(pugi::xml_node AComNode)
{
    TWireTextComponent::PropertyToXML(AComNode);
    TWireComXmlReader& r = *XmlReader();
    r.SetComXmlNode(AComNode);
    r.WriteXmlBoolean(QStringLiteral("showMenu"), FIsShowMenu);
    // Stored as the number of the enumerator, so reordering THoriAlign would change the meaning of
    // saved documents.
    r.WriteXmlInteger(QStringLiteral("direction"), int(FPointType));
}

void TWirePointyButton::XMLToProperty(const pugi::xml_node& AComNode)
{
    TWireTextComponent::XMLToProperty(AComNode);
    TWireComXmlReader& r = *XmlReader();
    r.SetComXmlNode(AComNode);
    SetShowMenu(r.ReadXmlBoolean(QStringLiteral("showMenu")));
    const qint64 d = r.ReadXmlInteger(QStringLiteral("direction"));
    // Only the three sides are values; anything else keeps the point on the right.
    SetPointType(d >= 0 && d <= 2 ? THoriAlign(d) : THoriAlign::HaRight);
}

// ---- table view ----

TWireTableView::TWireTableView()
    : FItemHeight(std::make_unique<TRange>(36.f, 16.f, 180.f, 1.f)),
      FIconSize(std::make_unique<TRange>(24.f, 1.f, 1000.f, 4.f))
{
}

TWireTableView::~TWireTableView() = default;

void TWireTableView::Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                                int AZOrder)
{
    TWireMultiLinksTextComponent::Initialize(AParentGroup, AComTypeID, APageLayer, AZOrder);
    // The separator starts with the border colour as it is now; later border changes do not reach
    // it, because the two are separate fields.
    FSeparatorColor = BorderColor();
    SetWidth(340);
    SetIsForceHitTestInPreview(true);
}

void TWireTableView::InitModelProperties()
{
    TWireMultiLinksTextComponent::InitModelProperties();
    // This destroys the earlier range object, so a raw pointer taken from FItemHeight before this
    // call must not be used afterwards.
    FItemHeight = std::make_unique<TRange>(36.f, 16.f, 180.f, 1.f);
    SetDefaultText();
    QStringList lineList;
    SplitDelimitedText(lineList, SplitModeLines, FText);
    const int lines = int(lineList.size());
    // The extra half pixel per line leaves spare height, which matters because DrawComponent
    // paints a row's text only if the row ends strictly above the table's bottom. Five lines of 36
    // need 180 and get trunc(182.5) = 182.
    SetSize(QSizeF(Width() > 0 ? Width() : 340, std::trunc(lines * (FItemHeight->Value() + 0.5))));
    // Icons may not be taller than a row, so the upper limit of the icon size follows the item
    // height here and in SetItemHeight.
    FIconSize->SetMax(FItemHeight->Value());
}

void TWireTableView::SetDefaultText()
{
    FText = MessageTexts[msgComDefaultTextTableView];
}

// Blank text, or text with an unacceptable number of lines, is replaced by the default. The links
// are updated only after FText is settled, so that they match the items that will be drawn.
void TWireTableView::DoSetText(const QString& AValue)
{
    if (IsBlankText(AValue) || !WireItemCountAcceptable(AValue, SplitModeLines))
        SetDefaultText();
    else
        FText = AValue;
    UpdateItemLinksAndEntries(SplitModeLines, true);
    Repaint();
}

// The border choice is held in FIsAutoDrawlSkin, the same field that the XML stores under
// borderStyle.
void TWireTableView::DoSetBorderVisible(bool AValue)
{
    FIsAutoDrawlSkin = AValue;
    Repaint();
}

// Copies the range and then shrinks the icon if it no longer fits: with an icon of 24, a new row
// height of 20 sets both the icon's limit and its size to 20. Null is ignored.
void TWireTableView::SetItemHeight(TRange* AValue)
{
    if (!AValue)
        return;
    FItemHeight->CopyFrom(AValue);
    FIconSize->SetMax(FItemHeight->Value());
    if (FIconSize->Value() > FItemHeight->Value())
        FIconSize->SetValue(FItemHeight->Value());
    Repaint();
}

// Only the value is taken over, not the argument's own limits, so the cap set by the row height
// survives. With rows of 36, a request for 60 ends up as 36.
void TWireTableView::SetIconSize(TRange* AValue)
{
    if (!AValue || AValue->Value() == FIconSize->Value())
        return;
    FIconSize->SetValue(std::clamp(AValue->Value(), FIconSize->Min(), FIconSize->Max()));
    Repaint();
}

void TWireTableView::SetSeparatorColor(TAlphaColor AValue)
{
    if (FSeparatorColor == AValue)
        return;
    FSeparatorColor = AValue;
    Repaint();
}

void TWireTableView::SetShowSeparator(bool AValue)
{
    FShowSeparator = AValue;
    Repaint();
}

// The cached markers still have the old colour, so all are emptied and PrepareDraw makes them
// again.
void TWireTableView::SetIconColor(TAlphaColor AValue)
{
    FIconColor = AValue;
    FMarkerBmps.fill(QImage());
    Repaint();
}

// Cuts a two-character marker off the end of a line and reports which one it was. Matching ignores
// case and outer blanks: "Mail ->" gives "Mail " and marker 0. Without a marker the line comes
// back untrimmed with MkNone. The array index is cast to TMarker, so both orders must stay the
// same.
QPair<QString, TWireTableView::TMarker> TWireTableView::SplitMarker(const QString& ALine)
{
    static const char* const markers[] = {"->", "-p", "-n", "-+", "-f", "-r", "-v"};
    const QString line = ALine.trimmed();
    for (int i = 0; i < 7; ++i)
        if (line.endsWith(QLatin1String(markers[i]), Qt::CaseInsensitive))
            return {line.left(line.size() - 2), TMarker(i)};
    return {ALine, MkNone};
}

void TWireTableView::PrepareDraw(QPainter& ACanvas)
{
    TWireMultiLinksTextComponent::PrepareDraw(ACanvas);
    // The catalogue lists the pictures as check mark, document, folder, pencil, plus,
    // triangle, chevron; the markers go chevron, document, pencil, plus, folder, triangle, check.
    static const int assetOfMarker[] = {6, 1, 3, 4, 2, 5, 0};
    const TWireComModel* model = Model();
    if (!model)
        return;
    // Fills only empty slots, so a picture that could not be loaded is tried again at the next
    // paint. The table turns a marker into a picture index: "-f" is marker 4 and uses picture 2.
    for (int m = 0; m < 7; ++m)
        if (FMarkerBmps[size_t(m)].isNull() && size_t(assetOfMarker[m]) < model->ImageAssetData().size()) {
            const QImage pic = model->ImageAssetData()[size_t(assetOfMarker[m])]->GetResourceBitmap();
            if (!pic.isNull())
                FMarkerBmps[size_t(m)] = WireRecolouredPicture(pic, FIconColor);
        }
}

void TWireTableView::DrawComponent(QPainter& ACanvas)
{
    QRectF R = LocalRect();
    const double h = FItemHeight->Value(), s = FIconSize->Value(), g = std::min(h, 200.0);
    FillRoundRectWithBorder(ACanvas, R, BorderColor(), 0, 1.0, GetColor(), BorderVisible());
    if (BorderVisible())
        R.adjust(1, 1, -1, -1);
    const QStringList items = Items();
    double y = R.top();
    for (int i = 0; i < items.size(); ++i) {
        const auto [text, marker] = SplitMarker(items.at(i));
        QRectF row(R.left(), y, R.width(), h);
        const QRectF textBox(row.left() + 10, y, row.width() - g, h);
        // The icon is centred in the row and stands a quarter of the row height from the right
        // edge. With a width of 340, rows of 36 and icons of 24, it starts at 340 - 24 - 9 = 307,
        // 6 pixels below the row's top.
        const QRectF icon = QRectF(Width() - s - h * 0.25, y + (h - s) / 2, s, s).toRect();
        // The last visible row is cut at the table's bottom. For rows further down this makes the
        // height negative, which the height test before the fill catches.
        row.setBottom(std::min<double>(row.bottom(), Height()));
        if (i == SelectedIndex() && row.height() > 0)
            FillSolidRect(ACanvas, row, QColor::fromRgba(SelectedColor()));
        // A row that does not fit completely still gets its selection fill, but its text is left
        // out.
        if (Height() > textBox.bottom()) {
            ACanvas.save();
            ApplyCanvasFont(ACanvas);
            DrawWireItemLine(ACanvas, this, textBox, GetTextHAlign(), TVertAlign::VaMiddle, text);
            ACanvas.restore();
        }
        // The icon is drawn only if it lies completely inside the table and its picture was
        // loaded, so a narrow table shows the text alone.
        if (Height() > icon.bottom() && marker != MkNone && R.right() > icon.right() && icon.left() >= 0
            && !FMarkerBmps[size_t(marker)].isNull())
            ACanvas.drawImage(icon, FMarkerBmps[size_t(marker)]);
        // Rows wholly below the table get an empty rectangle but are still passed on, so their hot
        // area does not lie outside the table.
        if (Height() <= y)
            row = QRectF();
        // The call must stay first in the condition: it has to run for every row, including those
        // whose rectangle is empty.
        if (SetWireItemHotArea(this, i, row) && !row.isEmpty())
            DrawLinkFlag(ACanvas, i);
        y += h;
        // y already points at the next row here, so the line falls between two rows; none follows
        // the last item.
        if (FShowSeparator && i < items.size() - 1 && Height() > y)
            DrawPixelLine(ACanvas, FSeparatorColor, true, R.left() + 6, y, R.right() - 6, y);
    }
}

void TWireTableView::PropertyToXML(pugi::xml_node AComNode)
{
    TWireMultiLinksTextComponent::PropertyToXML(AComNode);
    TWireComXmlReader& r = *XmlReader();
    r.SetComXmlNode(AComNode);
    r.WriteXmlBoolean(QStringLiteral("borderStyle"), FIsAutoDrawlSkin);
    r.WriteXmlFloat(QStringLiteral("itemHeight"), FItemHeight->Value());
    r.WriteXmlInteger(QStringLiteral("iconSize"), qint64(std::nearbyint(FIconSize->Value())));
    r.WriteXmlColor(QStringLiteral("separatorColor"), FSeparatorColor);
    r.WriteXmlBoolean(QStringLiteral("showSeparator"), FShowSeparator);
    r.WriteXmlColor(QStringLiteral("iconColor"), FIconColor);
}

void TWireTableView::XMLToProperty(const pugi::xml_node& AComNode)
{
    TWireMultiLinksTextComponent::XMLToProperty(AComNode);
    TWireComXmlReader& r = *XmlReader();
    r.SetComXmlNode(AComNode);
    FIsAutoDrawlSkin = r.ReadXmlBoolean(QStringLiteral("borderStyle"));
    // The item height must be read before the icon size, because SetIconSize clamps to the limit
    // that SetItemHeight sets. In the other order, an icon of 48 saved with rows of 60 would be
    // cut to the limit of the previous row height.
    ReadWireRangeKeeping(r, QStringLiteral("itemHeight"), *FItemHeight, [this](TRange* v) { SetItemHeight(v); });
    ReadWireRangeKeeping(r, QStringLiteral("iconSize"), *FIconSize, [this](TRange* v) { SetIconSize(v); });
    FSeparatorColor = r.ReadXmlColor(QStringLiteral("separatorColor"));
    FShowSeparator = r.ReadXmlBoolean(QStringLiteral("showSeparator"));
    // The recoloured markers follow a colour read from the file too.
    SetIconColor(r.ReadXmlColor(QStringLiteral("iconColor")));
}

#include "moc_UWireMobile.cpp"
