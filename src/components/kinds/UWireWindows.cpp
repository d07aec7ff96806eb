/*
 * Paints a titled window, a browser window and a group box with QPainter, and works out the inner
 * area of each for snapping. The two windows take pictures from the kind's catalogue entry; these
 * are loaded once, on first need, and then kept in the object. Every draw starts from the current
 * size, heights and text, so a setter only has to store its value and ask for a repaint. Default
 * texts are written straight into FText without passing through DoSetText, which matters to the
 * browser window because it also keeps the text split into lines. The title window alone adds its
 * own values to the XML here.
 */
#include "components/kinds/UWireWindows.h"
#include "Libs/KvLib/UGlobalTypes.h"

#include "Libs/KvLib/UKvGraphics.h"
#include "PCommon/Language/UMessageID.h"
#include "Tavren/Tavren.JsonMembers.h"
#include "Tavren/USysUtils.h"
#include "components/kinds/UWireItemKinds.h"
#include "components/model/UBasicComReader.h"
#include "components/model/UWireComModels.h"
#include "editor/canvas/UWirePageWorker.h"
#include "editor/interaction/UWireInteractiveData.h"
#include "editor/interaction/UWireLinksData.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace {
// Alpha comes first, so this is an opaque light grey; the title bar and the bottom bar share it.
constexpr TAlphaColor kWindowBarFill = 0xFFDDDDDD;
// The address a new browser window shows under its title.
const char* const kBrowserDefaultAddress = "https://www.example.com";

// The canvas's snap margin on an editing page; 0 elsewhere.
int SnapMarginOf(const TWireComponent* ACom)
{
    // The cast gives null for a null layer as well as for a layer of another class, so both end at
    // 0.
    if (auto* worker = dynamic_cast<TWirePageWorker*>(ACom->PageLayer()))
        return worker->SnapAlignMargin();
    return 0;
}

QRectF Shrunk(const QRectF& ARect, double AMargin)
{
    return ARect.adjusted(AMargin, AMargin, -AMargin, -AMargin);
}

// The catalogue picture number AIndex of the kind; null when the entry has none.
QImage CataloguePicture(const TWireComponent* ACom, size_t AIndex)
{
    // The size is tested before the index is used, so an entry with fewer pictures gives a null
    // image, which the drawing code skips.
    if (!ACom->Model() || ACom->Model()->ImageAssetData().size() <= AIndex)
        return QImage();
    return ACom->Model()->ImageAssetData()[AIndex]->GetResourceBitmap();
}

// The catalogue's "(l,t,r,b)" text: four numbers kept as they are written (the right and
// bottom ones may be distances from the far edges). False when it does not hold four numbers.
bool ParseEdgeNumbers(const QString& AText, QRectF& AEdges)
{
    // With "(90,40,20,62)" the brackets become spaces, the commas give four parts, and trimming
    // leaves 90, 40, 20 and 62. Empty text gives one part and fails.
    QString t = AText;
    t.replace(QLatin1Char('('), QLatin1Char(' ')).replace(QLatin1Char(')'), QLatin1Char(' '));
    const QStringList parts = t.split(QLatin1Char(','));
    if (parts.size() != 4)
        return false;
    double v[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        v[i] = parts.at(i).trimmed().toDouble(&ok);
        if (!ok)
            return false;
    }
    // Written only after all four numbers are read, so a failed call leaves the caller's value
    // alone. The result can have a negative width (20 - 90 = -70), yet right() still returns 20;
    // read the edges and not the size.
    AEdges = QRectF(QPointF(v[0], v[1]), QPointF(v[2], v[3]));
    return true;
}

// Sets the pen to the component's text colour and leaves it set; a caller that draws lines
// afterwards must choose its own pen.
void DrawOneLine(QPainter& ACanvas, const TWireTextComponent* ACom, const QRectF& ARect, THoriAlign AAlign,
                 const QString& AText)
{
    ACanvas.setPen(QColor::fromRgba(ACom->TextColor()));
    DrawWireItemLine(ACanvas, ACom, ARect, AAlign, TVertAlign::VaMiddle, AText);
}
} // namespace

// ---- title window ----

TWireTitleWindow::TWireTitleWindow()
    : FTopHeight(std::make_unique<TRange>(30.f, 20.f, 60.f, 1.f)),
      FBottomHeight(std::make_unique<TRange>(24.f, 0.f, 40.f, 1.f))
{
}

TWireTitleWindow::~TWireTitleWindow() = default;

void TWireTitleWindow::Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                                  int AZOrder)
{
    TWireTextComponent::Initialize(AParentGroup, AComTypeID, APageLayer, AZOrder);
    SetSize(QSizeF(450, 400));
    FIsAutoDrawlSkin = true;
}

void TWireTitleWindow::InitModelProperties()
{
    // The base runs first, so the default text set next is the one that stays.
    TWireTextComponent::InitModelProperties();
    SetDefaultText();
}

void TWireTitleWindow::SetDefaultText()
{
    FText = MessageTexts[msgComDefaultTextTitleWindow];
}

void TWireTitleWindow::LoadPictures()
{
    if (FPicturesLoaded)
        return;
    // Set before the pictures are fetched, so a picture that is absent now is not looked for again
    // on each paint. The index order below is fixed by the catalogue entry: minimise, maximise,
    // close, drag.
    FPicturesLoaded = true;
    FMinBmp = CataloguePicture(this, 0);
    FMaxBmp = CataloguePicture(this, 1);
    FCloseBmp = CataloguePicture(this, 2);
    FDragBmp = CataloguePicture(this, 3);
}

void TWireTitleWindow::SetShowMin(bool AValue)
{
    FShowMin = AValue;
    Repaint();
}

void TWireTitleWindow::SetShowMax(bool AValue)
{
    FShowMax = AValue;
    Repaint();
}

void TWireTitleWindow::SetShowClose(bool AValue)
{
    FShowClose = AValue;
    Repaint();
}

void TWireTitleWindow::SetShowDrag(bool AValue)
{
    FShowDrag = AValue;
    Repaint();
}

void TWireTitleWindow::SetTopHeight(const TRange* AValue)
{
    if (!AValue)
        return;
    // The value is copied into the range this window owns, so pointers handed out by TopHeight()
    // remain valid. A null argument changes nothing.
    FTopHeight->CopyFrom(AValue);
    Repaint();
}

void TWireTitleWindow::SetBottomHeight(const TRange* AValue)
{
    if (!AValue)
        return;
    FBottomHeight->CopyFrom(AValue);
    Repaint();
}

QRectF TWireTitleWindow::GetSnapAlignInnerRect() const
{
    // For a local rectangle from 0,0 to 450,400 with heights 30 and 24 and a margin of 5, the
    // result runs from 5,35 to 445,371. setTop and setBottom each move one edge and leave the
    // opposite one in place.
    QRectF r = LocalRect();
    r.setTop(r.top() + FTopHeight->Value());
    r.setBottom(r.bottom() - FBottomHeight->Value());
    return Shrunk(r, SnapMarginOf(this));
}

void TWireTitleWindow::DrawComponent(QPainter& ACanvas)
{
    LoadPictures();
    QRectF r = LocalRect();
    FillSolidRect(ACanvas, r, QColor::fromRgba(GetColor()));
    if (BorderVisible()) {
        // The 2-wide pen is centred on its path, so moving in by 1 keeps the whole stroke inside
        // the component. The second adjust, after the drawing, moves r past the stroke: 450 by 400
        // leaves 2,2 to 448,398 for the bars.
        r.adjust(1, 1, -1, -1);
        ACanvas.save();
        ACanvas.setPen(QPen(QColor::fromRgba(BorderColor()), 2));
        ACanvas.setBrush(Qt::NoBrush);
        ACanvas.drawRect(r);
        ACanvas.restore();
        r.adjust(1, 1, -1, -1);
    }
    // Whole pixels keep the bar's edge sharp: 30.6 becomes 30.
    const double top = std::trunc(FTopHeight->Value());
    QRectF bar(r.left(), r.top(), r.width(), top);
    // A window lower than its title bar would otherwise paint below itself: with height 20 and bar
    // height 30 the bar ends at 20.
    bar.setBottom(std::min(bar.bottom(), double(Height())));
    FillSolidRect(ACanvas, bar, QColor::fromRgba(kWindowBarFill));
    // This separator uses the border colour even when the border itself is hidden.
    DrawPixelLine(ACanvas, BorderColor(), true, r.left(), bar.bottom(), r.right(), bar.bottom());
    const double bottom = std::trunc(FBottomHeight->Value());
    // A height below 1 truncates to 0 and leaves out both the bottom bar and its line.
    if (bottom > 0) {
        const QRectF low(r.left(), r.bottom() - bottom, r.width(), bottom);
        FillSolidRect(ACanvas, low, QColor::fromRgba(kWindowBarFill));
        DrawPixelLine(ACanvas, BorderColor(), true, r.left(), low.top() + 1, r.right(), low.top() + 1);
    }
    // x is the right limit of the free space and moves left with each picture drawn. Going close,
    // maximise, minimise from the right gives the usual order when read from the left.
    double x = r.right();
    for (const auto& [show, picture] : {std::pair<bool, const QImage*>{FShowClose, &FCloseBmp},
                                        std::pair<bool, const QImage*>{FShowMax, &FMaxBmp},
                                        std::pair<bool, const QImage*>{FShowMin, &FMinBmp}}) {
        // A hidden button or a missing picture takes no space, so the next one moves into its
        // place.
        if (!show || picture->isNull())
            continue;
        const double w = picture->width(), h = picture->height();
        // From x = 448 a picture 16 wide lands at 426, and x becomes 426; the next one lands at
        // 404. The height is centred in the title bar, measured from the component's top.
        ACanvas.drawImage(QPointF(x - 6 - w, (FTopHeight->Value() - h) / 2), *picture);
        x -= w + 6;
    }
    // The third argument is a width, so the title ends exactly at x, where the leftmost picture
    // begins.
    FTitleRect = QRectF(4, r.top(), x - 4, FTopHeight->Value());
    if (FTitleRect.width() > 0 && FTitleRect.height() > 0) {
        ApplyCanvasFont(ACanvas);
        DrawOneLine(ACanvas, this, FTitleRect, THoriAlign::HaLeft, Text());
    } else {
        FTitleRect = QRectF();
    }
    // Drawn after the bottom bar, which would otherwise cover it.
    if (FShowDrag && !FDragBmp.isNull())
        ACanvas.drawImage(QPointF(r.right() - FDragBmp.width(), r.bottom() - FDragBmp.height()), FDragBmp);
    if (ShowVerticalScrollBar()) {
        const double s = GetScrollBarSize();
        // For height 400 and heights 30 and 24 this spans 30 to 375, and the adjust below trims it
        // to 31 to 374, clear of both separators. A visible border shifts it one pixel left.
        QRectF sb(Width() - s, FTopHeight->Value(), s, Height() - FBottomHeight->Value() - 1 - FTopHeight->Value());
        if (BorderVisible())
            sb.translate(-1, 0);
        sb.adjust(0, 1, 0, -1);
        SetNewVerticalRectF(sb); // drawn by the base after this drawing
    }
}

void TWireTitleWindow::PropertyToXML(pugi::xml_node AComNode)
{
    TWireTextComponent::PropertyToXML(AComNode);
    TWireComXmlReader& r = *XmlReader();
    r.SetComXmlNode(AComNode);
    // The names must match those in XMLToProperty, or the values are not read back. Only the
    // current value of each height is stored, not the rest of its range.
    r.WriteXmlBoolean(QStringLiteral("showMin"), FShowMin);
    r.WriteXmlBoolean(QStringLiteral("showMax"), FShowMax);
    r.WriteXmlBoolean(QStringLiteral("showClose"), FShowClose);
    r.WriteXmlBoolean(QStringLiteral("showDrag"), FShowDrag);
    r.WriteXmlFloat(QStringLiteral("topHeight"), FTopHeight->Value());
    r.WriteXmlFloat(QStringLiteral("bottomHeight"), FBottomHeight->Value());
}

void TWireTitleWindow::XMLToProperty(const pugi::xml_node& AComNode)
{
    TWireTextComponent::XMLToProperty(AComNode);
    TWireComXmlReader& r = *XmlReader();
    r.SetComXmlNode(AComNode);
    // The flags go straight into their fields without their setters, so the Repaint at the end is
    // what brings them to the screen.
    FShowMin = r.ReadXmlBoolean(QStringLiteral("showMin"));
    FShowMax = r.ReadXmlBoolean(QStringLiteral("showMax"));
    FShowClose = r.ReadXmlBoolean(QStringLiteral("showClose"));
    FShowDrag = r.ReadXmlBoolean(QStringLiteral("showDrag"));
    ReadWireRangeKeeping(r, QStringLiteral("topHeight"), *FTopHeight, [this](TRange* v) { SetTopHeight(v); });
    ReadWireRangeKeeping(r, QStringLiteral("bottomHeight"), *FBottomHeight, [this](TRange* v) { SetBottomHeight(v); });
    Repaint();
}

// ---- browser window ----

void TWireBrowserWindow::Initialize(TWireGroup* AParentGroup, const QString& AComTypeID,
                                    IPageWorkerLayer* APageLayer, int AZOrder)
{
    TWireTextComponent::Initialize(AParentGroup, AComTypeID, APageLayer, AZOrder);
    SetSize(QSizeF(450, 400));
    SetMinSize(QSizeF(260, 200));
    FIsAutoDrawlSkin = false;
}

void TWireBrowserWindow::InitModelProperties()
{
    TWireTextComponent::InitModelProperties();
    SetDefaultText();
    // SetDefaultText fills FText directly and DoSetText does not run, so the lines must be split
    // here or the first draw would have no title or address.
    SplitDelimitedText(FStrList, SplitModeLines, FText);
}

void TWireBrowserWindow::SetDefaultText()
{
    FText = MessageTexts[msgComDefaultTextBrowser] + QStringLiteral("\r\n") + QLatin1String(kBrowserDefaultAddress);
}

void TWireBrowserWindow::DoSetText(const QString&)
{
    // The lines come from FText and not from the argument, so FText must already hold the new text
    // when this is called.
    SplitDelimitedText(FStrList, SplitModeLines, FText);
    // The window has one page link: one kept from an older item list goes.
    if (Links()->Count() > 1)
        Links()->FItems.erase(Links()->FItems.begin() + 1);
    if (InteractiveEntries()->Count() > 1)
        InteractiveEntries()->FItems.erase(InteractiveEntries()->FItems.begin() + 1);
    Repaint();
}

void TWireBrowserWindow::LoadSkin()
{
    if (FSkinLoaded)
        return;
    // Set before the model is checked: if there is no model or picture at this first call, the
    // skin stays null and later calls return at once.
    FSkinLoaded = true;
    if (!Model() || Model()->ImageAssetData().empty())
        return;
    const TWireModelAssetData& skin = *Model()->ImageAssetData().front();
    FSkin = skin.GetResourceBitmap();
    FScale9 = skin.Scale9();
    // The picture and its stretch area come from the first asset only, while each rectangle is
    // taken from the first asset whose text parses. If none does, that rectangle keeps its zeros.
    bool url = false, scroll = false;
    for (const auto& asset : Model()->ImageAssetData()) {
        if (!url)
            url = ParseEdgeNumbers(JsonMemberString(asset->Data(), "url_rect"), FUrlRect);
        if (!scroll)
            scroll = ParseEdgeNumbers(JsonMemberString(asset->Data(), "vscrollbar_rect"), FScrollRect);
    }
}

QRectF TWireBrowserWindow::AddressRect() const
{
    // The getter is const but may be asked before the first paint; without this load it would work
    // from zeros. For width 450, a left of 90 and a right of 20 give a bar from 90 to 430.
    const_cast<TWireBrowserWindow*>(this)->LoadSkin();
    // The third number is the distance from the right edge.
    return QRectF(QPointF(FUrlRect.left(), FUrlRect.top()), QPointF(Width() - FUrlRect.right(), FUrlRect.bottom()));
}

QRectF TWireBrowserWindow::ScrollRect() const
{
    const_cast<TWireBrowserWindow*>(this)->LoadSkin();
    // The fourth number is the distance from the bottom edge.
    return QRectF(QPointF(FScrollRect.left(), FScrollRect.top()),
                  QPointF(FScrollRect.right(), Height() - FScrollRect.bottom()));
}

QRectF TWireBrowserWindow::GetSnapAlignInnerRect() const
{
    const_cast<TWireBrowserWindow*>(this)->LoadSkin();
    const double right = ShowVerticalScrollBar() ? Width() - GetScrollBarSize() : Width() - 2;
    // The lower edge stays above the skin's bottom strip: a skin 100 high whose stretch area ends
    // at 90 has a strip of 10, so a window 400 high ends at 390 before the margin.
    const QRectF r(QPointF(2, FScale9.top()), QPointF(right, Height() - (FSkin.height() - FScale9.bottom())));
    return Shrunk(r, SnapMarginOf(this));
}

void TWireBrowserWindow::DrawComponent(QPainter& ACanvas)
{
    LoadSkin();
    // Without a skin nothing is drawn, the title and address included.
    if (FSkin.isNull())
        return;
    const QRectF u = AddressRect();
    const QRectF v = ScrollRect();
    // Both fills go under the frame and show through where the skin is transparent: white down to
    // 5 below the address bar, the component's colour from there on.
    FillSolidRect(ACanvas, QRectF(0, 0, Width(), u.bottom() + 5), Qt::white);
    FillSolidRect(ACanvas, QRectF(QPointF(1, u.bottom() + 5), QPointF(Width() - 2, v.bottom() + 2)),
                  QColor::fromRgba(GetColor()));
    // The stretched frame is kept for the size: stretching nine pieces on every paint is slow.
    const QSize size(int(std::ceil(Width())), int(std::ceil(Height())));
    // Size is the only key needed, as the skin does not change once loaded. Fractions round up, so
    // a width of 450.2 gives a frame 451 wide.
    if (FSkinFrame.size() != size) {
        FSkinFrame = QImage(size, QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds undefined pixels, which would show through the skin's transparent
        // parts.
        FSkinFrame.fill(Qt::transparent);
        QPainter frame(&FSkinFrame);
        DrawBitmapInRect(frame, FSkin, FScale9, QRectF(QPointF(0, 0), QSizeF(size)));
    }
    ACanvas.drawImage(QPointF(0, 0), FSkinFrame);
    ApplyCanvasFont(ACanvas);
    // Measured on a fixed letter, so the title's height does not depend on its wording.
    const double lineH = WireTextHeight(ACanvas.font(), QStringLiteral("j"));
    if (!FStrList.isEmpty()) {
        const double w = std::ceil(WireTextWidth(ACanvas.font(), FStrList.at(0)));
        // A title 101 wide in a window of 450 runs from 175 to 276. The shift then centres it in
        // the space ending 10 above the address bar: for a bar top of 40 and a line of 16 it moves
        // down by 7.
        QRectF title(QPointF(std::round((Width() - w) / 2), 0), QPointF(std::round((Width() + w) / 2), lineH));
        title.translate(0, (u.top() - 10 - lineH) / 2);
        DrawOneLine(ACanvas, this, title, GetTextHAlign(), FStrList.at(0));
    }
    if (FStrList.size() > 1) {
        QFont font = ACanvas.font();
        font.setPixelSize(12);
        // Keeps the 12-pixel font and the clip from reaching later drawing.
        ACanvas.save();
        ACanvas.setFont(font);
        // A long address stays inside its bar.
        ACanvas.setClipRect(u, Qt::IntersectClip);
        DrawOneLine(ACanvas, this, u, GetTextHAlign(), FStrList.at(1));
        ACanvas.restore();
    }
    if (ShowVerticalScrollBar()) {
        const double s = GetScrollBarSize();
        // Only the top and bottom come from the catalogue; the horizontal place follows the scroll
        // bar size and leaves one pixel at the right edge.
        SetNewVerticalRectF(QRectF(QPointF(Width() - s - 1, v.top()), QPointF(Width() - 1, v.bottom())));
    }
}

// ---- group box ----

void TWireGroupBox::Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                               int AZOrder)
{
    TWireTextComponent::Initialize(AParentGroup, AComTypeID, APageLayer, AZOrder);
    SetSize(QSizeF(200, 170));
}

void TWireGroupBox::InitModelProperties()
{
    TWireTextComponent::InitModelProperties();
    SetDefaultText();
}

void TWireGroupBox::SetDefaultText()
{
    TWireTextComponent::SetDefaultText();
    // With no model the base's default text stays.
    if (Model())
        FText = Model()->GetDisplayName();
}

QRectF TWireGroupBox::GetSnapAlignInnerRect() const
{
    return Shrunk(GetContentRect(), SnapMarginOf(this));
}

void TWireGroupBox::DrawComponent(QPainter& ACanvas)
{
    ApplyCanvasFont(ACanvas);
    const QFont font = ACanvas.font();
    const double textH = WireTextHeight(font, Text());
    const double textW = std::ceil(WireTextWidth(font, Text()));
    // The frame's top line runs through the middle of the caption, so the fill starts there too: a
    // text height of 17 gives 8, and the caption's upper half stands above the filled area.
    const double h2 = std::trunc(textH / 2);
    FillSolidRect(ACanvas, QRectF(QPointF(0, h2), QPointF(Width(), Height())), QColor::fromRgba(GetColor()));
    // The half-pixel inset puts the 1-wide pen on pixel centres, so each side covers one row or
    // column of pixels and is not blurred over two.
    const QRectF f = QRectF(QPointF(0, h2), QPointF(Width(), Height())).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath frame;
    // The open path starts right of the left corner, goes round the box and stops after the
    // caption, leaving a gap for it. A caption 60 wide leaves the gap from 15 to 81.5; if it is
    // too long, min() reduces the last piece to nothing at the right corner.
    frame.moveTo(15, f.top());
    frame.lineTo(f.left(), f.top());
    frame.lineTo(f.left(), f.bottom());
    frame.lineTo(f.right(), f.bottom());
    frame.lineTo(f.right(), f.top());
    frame.lineTo(std::min(f.right(), f.left() + textW + 21), f.top());
    ACanvas.save();
    ACanvas.setBrush(Qt::NoBrush);
    ACanvas.setPen(QPen(QColor::fromRgba(BorderColor()), 1, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    ACanvas.drawPath(frame);
    ACanvas.restore();
    // A caption 60 wide in a box of 200 gets 18 to 78, inside the gap. In a box of 70 it is
    // limited to the box's right edge, and in one narrower than 18 the width turns negative and
    // the text is left out.
    const double right = Width() >= textW + 15 ? textW + 18 : Width();
    const QRectF caption(QPointF(18, 0), QPointF(right, std::min(std::ceil(textH), double(Height()))));
    if (caption.width() > 0)
        DrawOneLine(ACanvas, this, caption, THoriAlign::HaLeft, Text());
}

#include "moc_UWireWindows.cpp"
