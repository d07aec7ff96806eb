/*
 * Implements the widgets inside the design panel: tiles for colours, text styles, pictures and
 * components, the sections that hold them, the scrolled panel and the bar that picks the kind of
 * resource. A section makes its tiles in batches, and a measure pass places and shows them.
 * Picture tiles ask the cache for files, and those that can release their picture hold it decoded
 * while they lie in the visible band. Clicks and additions travel up through callbacks from tile
 * to section to panel, while a drag carries the tile itself to the page.
 */
#include "online/design/UDesignPluginComponents.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QImageReader>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSvgRenderer>
#include <QToolButton>
#include <QToolTip>
#include <algorithm>
#include <atomic>
#include <cmath>

#include "Libs/KvComs/UWireForm.h"
#include "Libs/KvLib/UKvGraphics.h"
#include "PCommon/Language/UMessageID.h"
#include "Tavren/Tavren.HandledException.h"
#include "components/model/UWireIconAssets.h"
#include "editor/canvas/UWirePageWorker.h"
#include "online/design/UDesignLayout.h"
#include "online/design/UDesignPictograms.h"
#include "online/design/UDesignSystemPluginManager.h"
#include "online/design/UDesignCache.h"
#include "online/design/UDesignSystemUtils.h"

namespace {

// Counts decoding attempts of pictures and SVG files, failed ones included;
// DesignTileDecodeCount() reads it.
std::atomic<qint64> GDecodeCount{0};

constexpr TAlphaColor KContentStroke = 0xFFDDDEDB;
constexpr TAlphaColor KTitleColor = 0xFF1B1B1B;
constexpr TAlphaColor KLineColor = 0xFFCCCCCC;
constexpr TAlphaColor KSelectedIcon = 0xFF009CFF;
constexpr TAlphaColor KPlainIcon = 0xFF000000;
// The strip holds buttons of 20 with 2 above and 2 below.
constexpr int KMaskHeight = 24;
constexpr int KMaskButton = 20;

// fromRgba keeps the alpha byte, which the QColor constructor taking a QRgb would ignore:
// 0x80000000 has to stay half-transparent black for the colour tile's mask.
QColor Argb(TAlphaColor AColor) { return QColor::fromRgba(AColor); }

// The resource panel that holds a control, or none.
TResPanel* PanelOf(const QWidget* AControl)
{
    // The search starts at the parent, and a null control gives no panel.
    for (QWidget* w = AControl ? AControl->parentWidget() : nullptr; w; w = w->parentWidget())
        if (auto* panel = qobject_cast<TResPanel*>(w))
            return panel;
    return nullptr;
}

TWirePageWorker* DesignPageWorker() { return TDesignSystemPluginManager::I()->PageWorker(); }

// The picture placed in the content: fitted into it keeping its proportions, small ones
// grown too, so that every tile shows its picture at the tile's size.
QRectF PictureRect(const QSize& APicture, const QRect& AInner)
{
    if (APicture.isEmpty())
        return {};
    // A 200 x 100 picture in a 100 x 100 square becomes 100 x 50 and is then centred, leaving 25
    // free above and below.
    const QSizeF fitted = QSizeF(APicture).scaled(QSizeF(AInner.size()), Qt::KeepAspectRatio);
    QRectF r(QPointF(0, 0), fitted);
    r.moveCenter(QRectF(AInner).center());
    return r;
}

} // namespace

TResDataBase* DesignResourceOfDrag(const QVariant& ASource)
{
    // The exact type is compared as well, so a variant that is merely convertible does not pass as
    // a design drag. A null tile or one without data also ends in null, which the drop code takes
    // as someone else's drag.
    if (!ASource.canConvert<TDesignDragSource>() || ASource.metaType() != QMetaType::fromType<TDesignDragSource>())
        return nullptr;
    auto* tile = qobject_cast<TCustomResource*>(ASource.value<TDesignDragSource>().Tile.data());
    return tile ? tile->Data() : nullptr;
}

qint64 DesignTileDecodeCount() { return GDecodeCount.load(); }

void BringDesignPanelToFront(QWidget* AControl)
{
    // Walks up from the control itself to the nearest widget marked with the designPanel property
    // and raises that one; without such a widget nothing happens.
    for (QWidget* w = AControl; w; w = w->parentWidget())
        if (w->property("designPanel").toBool()) {
            w->raise();
            return;
        }
}

// ---- the tile base ----------------------------------------------------------------------

TCustomResource::TCustomResource(QWidget* AParent) : QWidget(AParent)
{
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    hide(); // the section's layout shows it
}

void TCustomResource::SetData(TResDataBase* AData)
{
    // The ID and name are stored before DoSetData because the overrides read them: square tiles
    // take their title from FResName, and text styles measure themselves through FData.
    FData = AData;
    FResID = AData ? AData->ResID() : QString();
    FResName = AData ? AData->ResName() : QString();
    DoSetData(AData);
}

void TCustomResource::SetResName(const QString& AValue)
{
    FResName = AValue;
    update();
}

QImage TCustomResource::GetDragBitmap() { return grab().toImage(); }

void TCustomResource::mousePressEvent(QMouseEvent* AEvent)
{
    if (AEvent->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(AEvent);
    // A press may become a click or a drag. FPressed stays set until the release or until the drag
    // starts.
    FPressed = true;
    FPressPos = AEvent->position().toPoint();
    // The page shows its drop layer while a drag may start.
    if (FIsSupportDrag)
        if (TWirePageWorker* worker = DesignPageWorker())
            worker->ShowTopLayer();
    BringDesignPanelToFront(this);
    AEvent->accept();
}

void TCustomResource::mouseMoveEvent(QMouseEvent* AEvent)
{
    if (!FPressed || !(AEvent->buttons() & Qt::LeftButton) || !FIsSupportDrag || !FData)
        return QWidget::mouseMoveEvent(AEvent);
    // Below the system's drag distance the movement still counts as part of a click, so a slightly
    // shaky click applies the resource.
    if ((AEvent->position().toPoint() - FPressPos).manhattanLength() < QApplication::startDragDistance())
        return;
    auto* form = qobject_cast<TWireForm*>(window());
    if (!form)
        return;
    // Cleared before the drag begins, so that later moves cannot start a second drag and the
    // release that ends it is not taken for a click.
    FPressed = false;
    form->FMBeginDragDrop(QVariant::fromValue(TDesignDragSource{this}), GetDragBitmap(), 1);
}

void TCustomResource::mouseReleaseEvent(QMouseEvent* AEvent)
{
    // Read before FPressed is cleared. The button must be released over the tile, so moving off it
    // cancels the click.
    const bool click = FPressed && AEvent->button() == Qt::LeftButton && rect().contains(AEvent->position().toPoint());
    FPressed = false;
    // Undoes the ShowTopLayer of the press, whether or not the release counts as a click.
    if (FIsSupportDrag)
        if (TWirePageWorker* worker = DesignPageWorker())
            worker->HideTopLayer();
    if (click && FIsSupportApplyWhenClick && OnApplyRes && FData)
        OnApplyRes(FData, GetApplyPropName());
    AEvent->accept();
}

// ---- square tiles -----------------------------------------------------------------------

TTileResourceBase::TTileResourceBase(QWidget* AParent) : TCustomResource(AParent)
{
    resize(KWidth, KHeight);
}

void TTileResourceBase::MeasureSize() { resize(KWidth, KHeight); }

void TTileResourceBase::DoSetData(TResDataBase*)
{
    FTitleText = FResName;
    update();
}

void TTileResourceBase::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QRect content = ContentRect();
    // A fill of 0 means no background, and the tile's own background shows through.
    if (FContentFill)
        p.fillRect(content, Argb(FContentFill));
    // The content comes after the fill and before the frame, so the frame line stays visible over
    // a picture or a colour.
    PaintContent(p, content.adjusted(FContentPadding, FContentPadding, -FContentPadding, -FContentPadding));
    p.setPen(QPen(Argb(KContentStroke), 1));
    p.setBrush(Qt::NoBrush);
    // The half-pixel inset puts the centre of the 1-wide pen on pixel centres, so the line covers
    // whole pixels and stays inside the square.
    p.drawRect(QRectF(content).adjusted(0.5, 0.5, -0.5, -0.5));
    // The name under the content: 6 below it, 5 in from the sides, 20 high, cut with a mark.
    const QRect title(5, KContentSide + 6, KWidth - 10, 20);
    p.setPen(Argb(KTitleColor));
    p.drawText(title, Qt::AlignCenter, fontMetrics().elidedText(FTitleText, Qt::ElideRight, title.width()));
}

// ---- colours ----------------------------------------------------------------------------

TColorResource::TColorResource(QWidget* AParent) : TTileResourceBase(AParent)
{
    FIsSupportApplyWhenClick = true;
    FImgComType = TResDataType::dtCOLOR;
    FContentPadding = 0;
    // Without tracking, move events would come only while a button is held, and the button strip
    // could not appear on hover.
    setMouseTracking(true);
}

void TColorResource::DoSetData(TResDataBase* AData)
{
    // The base sets the title from the name first; an unnamed colour then replaces it with its hex
    // text.
    TTileResourceBase::DoSetData(AData);
    if (auto* color = dynamic_cast<TColorResData*>(AData)) {
        FContentFill = color->Color();
        if (FResName.isEmpty())
            FTitleText = ColorToHex(color->Color(), QString());
    }
    update();
}

QRect TColorResource::MaskRect() const
{
    // The strip lies along the bottom of the colour square, 1 in from its edges so that the frame
    // stays uncovered.
    return QRect(1, KContentSide - 1 - KMaskHeight, KWidth - 2, KMaskHeight);
}

QRect TColorResource::BorderButtonRect() const
{
    const QRect m = MaskRect();
    return QRect(m.left() + 2, m.top() + 2, KMaskButton, KMaskButton);
}

// Buttons are 20 wide and 2 apart, so their left edges lie at 3, 25 and 47. Painting, tool tips
// and presses share these rectangles and therefore agree.
QRect TColorResource::TextButtonRect() const { return BorderButtonRect().translated(KMaskButton + 2, 0); }
QRect TColorResource::FillButtonRect() const { return TextButtonRect().translated(KMaskButton + 2, 0); }

void TColorResource::PaintContent(QPainter& APainter, const QRect&)
{
    // The colour itself is already there as the content fill; this adds the strip with its three
    // buttons.
    if (!FMaskVisible)
        return;
    APainter.fillRect(MaskRect(), Argb(0x80000000));
    const std::pair<QRect, const char*> buttons[] = {{BorderButtonRect(), "design_color_border"},
                                                     {TextButtonRect(), "design_color_text"},
                                                     {FillButtonRect(), "design_color_fill"}};
    for (const auto& [r, key] : buttons) {
        // The pictograms are black, so they are turned white to show on the dark strip.
        const QImage icon = ReplaceBitmapColor(DesignPictogram(QString::fromLatin1(key)), 0xFFFFFFFF);
        APainter.drawImage(QRectF(r.center().x() - 7.5, r.center().y() - 7.5, 16, 16), icon);
    }
}

void TColorResource::SetMaskVisible(bool AValue)
{
    if (FMaskVisible == AValue)
        return;
    FMaskVisible = AValue;
    update();
}

void TColorResource::mouseMoveEvent(QMouseEvent* AEvent)
{
    SetMaskVisible(ContentRect().contains(AEvent->position().toPoint()));
    TTileResourceBase::mouseMoveEvent(AEvent);
}

void TColorResource::leaveEvent(QEvent* AEvent)
{
    // A leave event alone is not enough: the strip stays while the cursor is still over the
    // square.
    if (!ContentRect().contains(mapFromGlobal(QCursor::pos())))
        SetMaskVisible(false);
    TTileResourceBase::leaveEvent(AEvent);
}

void TColorResource::mousePressEvent(QMouseEvent* AEvent)
{
    const QPoint at = AEvent->position().toPoint();
    // The property is fixed at the press, before the base class handles it, and used on release.
    // Away from the three buttons a plain press picks Color and one with Shift picks BorderColor.
    if (ContentRect().contains(at)) {
        SetMaskVisible(true);
        if (BorderButtonRect().contains(at))
            FApplyProp = QStringLiteral("BorderColor");
        else if (TextButtonRect().contains(at))
            FApplyProp = QStringLiteral("TextColor");
        else if (FillButtonRect().contains(at))
            FApplyProp = QStringLiteral("Color");
        else
            FApplyProp = AEvent->modifiers().testFlag(Qt::ShiftModifier) ? QStringLiteral("BorderColor")
                                                                          : QStringLiteral("Color");
    }
    TTileResourceBase::mousePressEvent(AEvent);
}

bool TColorResource::event(QEvent* AEvent)
{
    if (AEvent->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(AEvent);
        QString hint;
        if (FMaskVisible && BorderButtonRect().contains(help->pos()))
            hint = MessageTexts[msgDesignSystemBorderColor];
        else if (FMaskVisible && TextButtonRect().contains(help->pos()))
            hint = MessageTexts[msgDesignSystemTextColor];
        else if (FMaskVisible && FillButtonRect().contains(help->pos()))
            hint = MessageTexts[msgDesignSystemFillColor];
        if (hint.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), hint, this);
        // The event counts as handled even without a hint, so the default tool tip handling does
        // not run as well.
        return true;
    }
    return TTileResourceBase::event(AEvent);
}

// ---- text styles ------------------------------------------------------------------------

TFontStyleResource::TFontStyleResource(QWidget* AParent) : TCustomResource(AParent)
{
    FIsSupportApplyWhenClick = true;
    FIsSupportDrag = true;
    FImgComType = TResDataType::dtTEXT;
}

QFont TFontStyleResource::TextFont() const
{
    // Starts from the widget's own font, so a style without a family or size keeps the panel's
    // values for these.
    QFont f = font();
    auto* style = dynamic_cast<TFontStyleResData*>(FData);
    if (!style)
        return f;
    if (!style->FontFamily().isEmpty())
        f.setFamilies({style->FontFamily()});
    // Qt accepts only pixel sizes above zero.
    if (style->FontSize() > 0)
        f.setPixelSize(style->FontSize());
    const TFontStyles s = style->FontStyles();
    f.setBold(s.testFlag(TFontStyle::fsBold));
    f.setItalic(s.testFlag(TFontStyle::fsItalic));
    f.setUnderline(s.testFlag(TFontStyle::fsUnderline));
    f.setStrikeOut(s.testFlag(TFontStyle::fsStrikeOut));
    return f;
}

void TFontStyleResource::DoSetData(TResDataBase* AData)
{
    if (auto* style = dynamic_cast<TFontStyleResData*>(AData))
        FBackgroundColor = style->BackgroundColor();
    // Family, size and line height all affect the row's height, so new data needs a new
    // measurement.
    MeasureSize();
    update();
}

void TFontStyleResource::MeasureSize()
{
    constexpr int KMargin = 10;
    auto* style = dynamic_cast<TFontStyleResData*>(FData);
    const QFontMetricsF metrics(TextFont());
    // The sample has a capital and a descender, so it spans the usual height of a line. The
    // style's line height is added to it, not used in its place: 20 for the text and 4 extra make
    // 24, and with the margins a row of 44.
    const double line = std::ceil(metrics.boundingRect(QStringLiteral("Pj")).height()) + (style ? style->LineHeight() : 0);
    const int height = int(std::ceil(line)) + 2 * KMargin;
    // The height is also written back into the style's data, so measuring changes more than the
    // widget.
    if (style)
        style->SetMeasureHeight(float(height));
    const int width = parentWidget() ? parentWidget()->width() : this->width();
    resize(width, height);
}

void TFontStyleResource::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Argb(FBackgroundColor));
    if (auto* style = dynamic_cast<TFontStyleResData*>(FData)) {
        p.setFont(TextFont());
        p.setPen(Argb(style->TextColor()));
        Qt::Alignment align = Qt::AlignVCenter;
        switch (style->TextAlign()) {
        case TDesignTextAlign::Leading: align |= Qt::AlignLeft; break;
        case TDesignTextAlign::Trailing: align |= Qt::AlignRight; break;
        case TDesignTextAlign::Center: align |= Qt::AlignHCenter; break;
        }
        // A style without sample text shows its name. Upper case is applied to this local copy,
        // and the stored text keeps its case.
        QString text = style->Text().isEmpty() ? FResName : style->Text();
        if (style->UpperCase())
            text = text.toUpper();
        const QRect box = rect().adjusted(10, 10, -10, -10);
        p.drawText(box, int(align), p.fontMetrics().elidedText(text, Qt::ElideRight, box.width()));
    }
    // Every row but the first is parted from the one above by a line.
    if (y() > 0) {
        p.setPen(QPen(Argb(KLineColor), 1));
        p.drawLine(QPointF(0, 0.5), QPointF(width(), 0.5));
    }
}

// ---- pictures ---------------------------------------------------------------------------

TImageResource::TImageResource(QWidget* AParent) : TTileResourceBase(AParent)
{
    FIsSupportDrag = true;
}

// A QPointer is cleared only later, in the base destructors. The flag stops a cache callback that
// arrives between the two.
TImageResource::~TImageResource() { FIsDestory = true; }

void TImageResource::DoSetData(TResDataBase* AData)
{
    TTileResourceBase::DoSetData(AData);
    auto* image = dynamic_cast<TImageResData*>(AData);
    if (!image)
        return;
    FImgComType = image->ResType();
    FURL = image->URL();
    if (auto* bitmap = dynamic_cast<TBitmapResData*>(image))
        FThumbURL = bitmap->ThumbURL();
    FExtesion = image->Extension();
    FContentFill = image->BackgroundColor();
    // Comes last because the cache may answer at once, and the callback goes on to load the
    // picture with the fields set above.
    DownloadSource();
}

void TImageResource::DownloadSource()
{
    auto* image = dynamic_cast<TImageResData*>(FData);
    if (!image)
        return;
    // The answer may come after the tile is gone, so the callback holds it weakly and checks
    // before touching a member.
    QPointer<TImageResource> self(this);
    TDesignImgCache::I()->QueryImageCache(this, image, [self](const QString& AFile, const QString& AThumb) {
        if (!self || self->FIsDestory)
            return;
        self->FImageFileName = AFile;
        self->FThumbFileName = AThumb;
        self->LoadIfInViewPort();
    });
}

void TImageResource::LoadIfInViewPort()
{
    // A tile not laid out yet has no place to test; the panel loads its band after layout.
    TResPanel* panel = PanelOf(this);
    if (!panel || isHidden())
        return;
    // Tiles without the IBitmapResource interface load wherever they lie; the others wait until
    // they meet the visible band.
    if (!dynamic_cast<IBitmapResource*>(this)) {
        LoadImage();
        return;
    }
    const QRectF band = panel->ViewPort();
    // The tile's top is converted to panel coordinates, in which the band is given; the tile's own
    // y() is relative to its section's content.
    const int top = mapTo(panel, QPoint(0, 0)).y();
    if (TileMeetsBand(top, height(), band.top(), band.bottom()))
        LoadImage();
}

bool TImageResource::DecodePicture(const QString& AFile)
{
    if (AFile.isEmpty() || !QFileInfo::exists(AFile))
        return false;
    QImageReader reader(AFile);
    // The format is taken from the file's bytes, so a wrong or missing extension does not prevent
    // decoding.
    reader.setDecideFormatFromContent(true);
    QImage picture = reader.read(); // a GIF gives its first frame
    ++GDecodeCount;
    if (picture.isNull())
        return false;
    // Reached only by a good decode, so a failure leaves the picture shown before in place.
    FPicture = std::move(picture);
    update();
    return true;
}

void TImageResource::PaintContent(QPainter& APainter, const QRect& AInner)
{
    if (FPicture.isNull())
        return;
    APainter.setRenderHint(QPainter::SmoothPixmapTransform);
    APainter.drawImage(PictureRect(FPicture.size(), AInner), FPicture);
}

QImage TImageResource::GetDragBitmap()
{
    // Without a decoded picture the drag shows a snapshot of the whole tile instead.
    if (FPicture.isNull())
        return TTileResourceBase::GetDragBitmap();
    return FPicture;
}

void TBitmapResource::LoadImage()
{
    // The null test makes repeated calls cheap: scrolling calls this again and again, and a
    // picture already decoded is not read twice.
    TImageResource::LoadImage();
    // A picture that is its own thumbnail has no thumbnail file: the picture itself shows.
    if (FPicture.isNull() && !DecodePicture(ShownFile()) && ShownFile() != FImageFileName)
        DecodePicture(FImageFileName);
}

void TBitmapResource::ReleaseImage()
{
    if (FPicture.isNull())
        return;
    // Drops the decoded pixels but keeps the file names, so LoadImage() can decode the picture
    // again when the tile scrolls back into view.
    FPicture = QImage();
    update();
}

void TComResource::DownloadSource()
{
    auto* com = dynamic_cast<TComResData*>(FData);
    if (!com)
        return;
    QPointer<TComResource> self(this);
    // The tile takes just the thumbnail; the first argument, the component's own file, is ignored
    // here.
    TDesignImgCache::I()->QueryComCache(this, com, [self](const QString&, const QString& AThumb) {
        if (!self || self->FIsDestory)
            return;
        self->FThumbFileName = AThumb;
        self->LoadIfInViewPort();
    });
}

void TComResource::LoadImage()
{
    TImageResource::LoadImage();
    if (FPicture.isNull())
        DecodePicture(FThumbFileName);
}

TSVGResource::TSVGResource(QWidget* AParent) : TImageResource(AParent) {}
TSVGResource::~TSVGResource() = default;

void TSVGResource::LoadImage()
{
    TImageResource::LoadImage();
    // A file is parsed once: after a success FSvg is set, after a failure FInvalid is, and either
    // one ends later calls here.
    if (FSvg || FInvalid)
        return;
    const QString file = ShownFile();
    // A file that is not there yet sets neither flag, so a later call tries again.
    if (file.isEmpty() || !QFileInfo::exists(file))
        return;
    QFile in(file);
    auto renderer = std::make_unique<QSvgRenderer>();
    try {
        if (in.open(QIODevice::ReadOnly) && renderer->load(StripSvgSizeAttributes(in.readAll()))
            && renderer->isValid()) {
            renderer->setAspectRatioMode(Qt::KeepAspectRatio);
            // The renderer is handed over only once it has loaded valid content, so a non-null
            // FSvg can be drawn without further checks.
            FSvg = std::move(renderer);
        }
    } catch (const std::exception&) {
        // Text that is no SVG: the tile says so instead of a picture.
        LogHandledException(QStringLiteral("TSVGResource.LoadImage"));
    }
    // Covers a file that could not be opened, content the renderer refused and the exception
    // caught above.
    FInvalid = !FSvg;
    ++GDecodeCount;
    update();
}

void TSVGResource::PaintContent(QPainter& APainter, const QRect& AInner)
{
    // Loads on first painting if nothing has loaded it before. With neither a renderer nor the
    // invalid mark the square stays empty.
    if (!FSvg && !FInvalid && !FImageFileName.isEmpty())
        LoadImage();
    if (FInvalid) {
        APainter.setPen(Argb(KTitleColor));
        APainter.drawText(AInner, Qt::AlignCenter | Qt::TextWordWrap, MessageTexts[msgDesignSystemInvalidSVG]);
        return;
    }
    if (!FSvg)
        return;
    QRectF box(AInner);
    if (auto* image = dynamic_cast<TImageResData*>(FData)) {
        // A small drawing is not blown up: at 24 x 32 the shorter side gives a box of 24 x 24, and
        // with the proportions kept it is drawn 18 x 24. One whose shorter side reaches the
        // content's width, or has no size, gets the whole inner area.
        const double s = std::min(image->Size().width(), image->Size().height());
        if (s > 0 && s < width() - 2 * FContentPadding) {
            box = QRectF(0, 0, s, s);
            box.moveCenter(QRectF(AInner).center());
        }
    }
    FSvg->render(&APainter, box);
}

TCustomResource* CreateResourceTile(TResDataBase* AData, QWidget* AOwner)
{
    TCustomResource* tile = nullptr;
    if (dynamic_cast<TColorResData*>(AData))
        tile = new TColorResource(AOwner);
    else if (dynamic_cast<TFontStyleResData*>(AData))
        tile = new TFontStyleResource(AOwner);
    else if (dynamic_cast<TBitmapResData*>(AData))
        tile = new TBitmapResource(AOwner);
    else if (dynamic_cast<TSVGResData*>(AData))
        tile = new TSVGResource(AOwner);
    else if (dynamic_cast<TGIFResData*>(AData))
        tile = new TGIFResource(AOwner);
    else if (dynamic_cast<TComResData*>(AData))
        tile = new TComResource(AOwner);
    // SetData() runs after construction because it calls DoSetData(), and a virtual call from a
    // base constructor would not reach the tile's own override. Data of a kind not matched above
    // gives null and no tile.
    if (tile)
        tile->SetData(AData);
    return tile;
}

// ---- sections ---------------------------------------------------------------------------

TSection::TSection(QWidget* AParent) : QWidget(AParent)
{
    FTitle = new QLabel(this);
    FTitle->setObjectName(QStringLiteral("Lab_SectionTitle"));
    // Mouse events pass through the label to the section, as if the title were painted on it.
    FTitle->setAttribute(Qt::WA_TransparentForMouseEvents);
    FAddBtn = new QToolButton(this);
    FAddBtn->setObjectName(QStringLiteral("Btn_AddResource"));
    FAddBtn->setAutoRaise(true);
    FAddBtn->setText(QStringLiteral("+"));
    FAddBtn->setToolTip(MessageTexts[msgDesignSystemAddResource]);
    FAddBtn->setFixedSize(16, 16);
    // The button takes the press itself, so raising the panel needs its own connection.
    connect(FAddBtn, &QToolButton::pressed, this, [this] { BringDesignPanelToFront(this); });
    connect(FAddBtn, &QToolButton::clicked, this, [this] {
        if (FOnAddRes)
            FOnAddRes(FSectionID, FLibID, FResType);
    });
    FContent = new QWidget(this);
    FContent->setObjectName(QStringLiteral("Lay_SectionContent"));
    FContent->move(0, KTitleHeight);
}

std::vector<TCustomResource*> TSection::Tiles() const
{
    std::vector<TCustomResource*> out;
    // Children come in the order of their creation, which is the order in which the tiles are laid
    // out.
    for (QObject* c : FContent->children())
        if (auto* tile = qobject_cast<TCustomResource*>(c))
            out.push_back(tile);
    return out;
}

void TSection::AppendRes(TResDataBase* AData)
{
    // The new tile stays hidden and unplaced until the next MeasureSize(). Data without a tile
    // type is skipped.
    if (TCustomResource* tile = CreateResourceTile(AData, FContent))
        tile->OnApplyRes = FOnApplyRes;
}

void TSection::BuilderRes(const std::vector<TResDataBase*>& AResources)
{
    // Queues the resources and makes the first batch at once; the rest waits for GrowTiles(). The
    // queue holds bare pointers, so the resources must stay alive until their tiles are made.
    FPending.clear();
    FPending.reserve(AResources.size());
    for (TResDataBase* r : AResources)
        if (r)
            FPending.push_back(r);
    FWaiting = 0;
    GrowTiles();
}

bool TSection::GrowTiles()
{
    if (!HasWaitingTiles())
        return false;
    // The last batch may be smaller: with a batch of 100, 250 resources would come as 100, 100 and
    // 50.
    const size_t end = std::min(FPending.size(), FWaiting + KTileBatch);
    for (; FWaiting < end; ++FWaiting)
        AppendRes(FPending[FWaiting]);
    if (!HasWaitingTiles()) {
        // Once the last tile is made, the queue gives its memory back and the position returns to
        // 0.
        FPending.clear();
        FPending.shrink_to_fit();
        FWaiting = 0;
    }
    // True tells the caller that new tiles exist, which have to be measured before they show.
    return true;
}

void TSection::SetOnApplyRes(const TApplyResEvent& AValue)
{
    // Kept for tiles made by later batches; the loop reaches those that exist already, such as the
    // first batch, which NewSection() makes before it sets the handler.
    FOnApplyRes = AValue;
    for (TCustomResource* tile : Tiles())
        tile->OnApplyRes = AValue;
}

void TSection::SetEditEnabled(bool AValue)
{
    FEditEnabled = AValue;
    FAddBtn->setVisible(AValue);
}

void TSection::SetSectionName(const QString& AValue)
{
    FSectionName = AValue;
    FTitle->setText(Title());
}

QString TSection::Title() const
{
    if (!FSectionName.isEmpty())
        return FSectionName;
    // An unnamed section is titled by its kind, so FResType has to be set before SetSectionName()
    // builds the text.
    return TDesignUtils::EntityTypeText(FResType);
}

void TSection::MeasureSize()
{
    const int w = width();
    // The 31 on the right are the button's 16, its margin of 10 and a gap of 5: at a width of 300
    // the title ends at 269 and the button starts at 274.
    FTitle->setGeometry(5, 0, qMax(0, w - 5 - 31), KTitleHeight);
    FAddBtn->move(w - 10 - FAddBtn->width(), (KTitleHeight - FAddBtn->height()) / 2);
    const std::vector<TCustomResource*> tiles = Tiles();
    std::vector<TDesignTileBox> boxes;
    boxes.reserve(tiles.size());
    for (TCustomResource* tile : tiles) {
        if (qobject_cast<TFontStyleResource*>(tile))
            tile->resize(w, tile->height());
        tile->MeasureSize();
        // A tile that is not one of the square kinds is laid out as a full-width row.
        boxes.push_back({QSizeF(tile->size()), qobject_cast<TTileResourceBase*>(tile) == nullptr});
    }
    const TDesignLayoutResult layout = LayoutSectionTiles(boxes, w, KTitleHeight);
    for (size_t i = 0; i < tiles.size(); ++i) {
        tiles[i]->move(layout.Positions[i].toPoint());
        // Ends the hiding done in the tile's constructor, now that the tile has its place.
        tiles[i]->setVisible(true);
    }
    // The layout's height includes the title bar, so it is taken off again for the content below
    // the bar.
    FContent->setGeometry(0, KTitleHeight, w, int(layout.Height) - KTitleHeight);
    resize(w, int(layout.Height));
}

void TSection::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setPen(QPen(Argb(KLineColor), 1));
    p.drawLine(QPointF(0, 0.5), QPointF(width(), 0.5));
    p.drawLine(QPointF(0, KTitleHeight - 0.5), QPointF(width(), KTitleHeight - 0.5));
}

// ---- add-section bar --------------------------------------------------------------------

TAddSectionBar::TAddSectionBar(QWidget* AParent) : QWidget(AParent)
{
    setFixedHeight(26);
    FTitle = new QLabel(MessageTexts[msgDesignSystemNewSection], this);
    FTitle->setObjectName(QStringLiteral("Lab_NewSection"));
    FTitle->setAttribute(Qt::WA_TransparentForMouseEvents);
    FBtn = new QPushButton(MessageTexts[msgDesignSystemCreateNewSection], this);
    FBtn->setObjectName(QStringLiteral("Btn_AddSection"));
    FBtn->setStyleSheet(QStringLiteral("QPushButton { background: #FFFFFF; border: 1px solid #CCCCCC; }"
                                       "QPushButton:hover { background: #FBFBF9; }"));
    connect(FBtn, &QPushButton::pressed, this, [this] { BringDesignPanelToFront(this); });
    connect(FBtn, &QPushButton::clicked, this, [this] {
        if (OnAddSection)
            OnAddSection();
    });
}

void TAddSectionBar::Measure()
{
    // The button fits its translated text plus 12, but is at least 80 wide. In a bar 300 wide such
    // a button covers 210 to 290, and the title gets 5 to 200.
    const int w = qMax(80, int(std::ceil(FBtn->fontMetrics().horizontalAdvance(FBtn->text()))) + 12);
    FBtn->setGeometry(width() - 10 - w, 3, w, height() - 6);
    FTitle->setGeometry(5, 0, qMax(0, width() - w - 25), height());
}

void TAddSectionBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setPen(QPen(Argb(KLineColor), 1, Qt::DashLine));
    p.drawLine(QPointF(0, 0.5), QPointF(width(), 0.5));
    p.drawLine(QPointF(0, height() - 0.5), QPointF(width(), height() - 0.5));
}

std::vector<TSectionShown> SectionsShown(const TEntity* AEntity, const QString& ASearch)
{
    std::vector<TSectionShown> shown;
    if (!AEntity)
        return shown;
    for (const auto& section : AEntity->Sections()) {
        TSectionShown s;
        s.Data = section.get();
        if (ASearch.isEmpty()) {
            s.Resources.reserve(section->Resources().size());
            for (const auto& r : section->Resources())
                s.Resources.push_back(r.get());
        } else {
            // While searching, a section without a match is dropped; without a search text even an
            // empty section is shown, so that resources can be added to it. The list holds bare
            // pointers into the entity, which must outlive it.
            s.Resources = section->GetFilterResources(ASearch);
        }
        if (ASearch.isEmpty() || !s.Resources.empty())
            shown.push_back(std::move(s));
    }
    return shown;
}

// ---- resource panel ---------------------------------------------------------------------

TResPanel::TResPanel(QWidget* AParent) : QWidget(AParent)
{
    setObjectName(QStringLiteral("ResPanel"));
    FAdd = new TAddSectionBar(this);
    // The library and kind are read when the button is clicked, so the handler gets the current
    // selection, not that of construction time.
    FAdd->OnAddSection = [this] {
        if (FOnAddSection)
            FOnAddSection(FSelLibID, FSelEntityType);
    };
    UpdateAddBar();
}

TSection* TResPanel::NewSection(TSectionData* AData, const std::vector<TResDataBase*>& AResources)
{
    auto* section = new TSection(this);
    section->setObjectName(QStringLiteral("Section"));
    section->SetEditEnabled(FEditEnabled);
    section->FLibID = FSelLibID;
    section->FSectionID = AData->SectionID();
    // Set before the name, because an unnamed section takes its title from the kind.
    section->FResType = FSelEntityType;
    section->SetSectionName(AData->SectionName());
    section->BuilderRes(AResources);
    // The section calls the panel, which looks up its own handler at that moment, so the panel's
    // handler may be set or changed after the sections are built.
    section->FOnAddRes = [this](const QString& ASectionID, const QString& ALibID, TEntityType AType) {
        if (FOnAddResource)
            FOnAddResource(ASectionID, ALibID, AType);
    };
    section->SetOnApplyRes([this](TResDataBase* ARes, const QString& AProp) {
        if (FOnApplyResource)
            FOnApplyResource(ARes, AProp);
    });
    // Shown by the next measure, once its tiles are laid out: a tile shown inside a
    // visible section asks that section for a new layout, and a thousand such requests
    // cost more than the whole rebuild.
    FSections.push_back(section);
    return section;
}

void TResPanel::BuilderSections(const std::vector<TSectionShown>& ASections)
{
    // This forgets the old sections without deleting them, so Clear() has to run first. The new
    // ones stay hidden until Measure() is called.
    FSections.clear();
    for (const TSectionShown& s : ASections)
        if (s.Data)
            NewSection(s.Data, s.Resources);
}

void TResPanel::AppendSection(TSectionData* AData)
{
    if (!AData)
        return;
    std::vector<TResDataBase*> resources;
    for (const auto& r : AData->Resources())
        resources.push_back(r.get());
    NewSection(AData, resources);
    Measure();
}

void TResPanel::AppendRes(const QString& ASectionID, TResDataBase* AData)
{
    for (TSection* s : FSections)
        if (s->SectionID() == ASectionID) {
            s->AppendRes(AData);
            // Measuring comes before the loading below, because LoadIfInViewPort() passes over a
            // hidden tile and needs its final position.
            Measure();
        }
    // A new picture shows at once when it lies in view.
    for (TSection* s : FSections)
        if (s->SectionID() == ASectionID)
            for (TCustomResource* tile : s->Tiles())
                if (tile->Data() == AData)
                    if (auto* image = qobject_cast<TImageResource*>(tile))
                        image->LoadIfInViewPort();
}

void TResPanel::Clear()
{
    for (TSection* s : FSections) {
        // Hiding takes the section off the screen at once. Deletion waits for the event loop, so a
        // section whose own button led here is not destroyed inside its handler.
        s->hide();
        s->deleteLater();
    }
    FSections.clear();
}

void TResPanel::SetEditEnabled(bool AValue)
{
    // Sections take this flag when they are created, so it has to be set before they are built.
    FEditEnabled = AValue;
    UpdateAddBar();
}

void TResPanel::SetSelEntityType(TEntityType AValue)
{
    FSelEntityType = AValue;
    UpdateAddBar();
}

void TResPanel::UpdateAddBar()
{
    // Text styles get no bar for new sections, even while editing is enabled.
    FAdd->setVisible(FEditEnabled && FSelEntityType != TEntityType::rtFontStyle);
}

void TResPanel::Measure()
{
    // Stacks the sections from the top at the parent's width: heights of 200 and 300 give tops 0
    // and 200, the bar of 26 follows at 500, and the panel becomes 526 high.
    const int w = parentWidget() ? parentWidget()->width() : width();
    int y = 0;
    for (TSection* s : FSections) {
        s->resize(w, s->height());
        s->MeasureSize();
        s->move(0, y);
        s->show();
        y += s->height();
    }
    // isHidden() reports the bar's own setting; isVisible() would also be false while the panel
    // itself is not on screen, and the bar would get no room.
    if (!FAdd->isHidden()) {
        FAdd->setGeometry(0, y, w, FAdd->height());
        FAdd->Measure();
        y += FAdd->height();
    }
    resize(w, y);
    // Keeps a container that resizes the panel from making it shorter than its content.
    setMinimumHeight(y);
}

void TResPanel::RecyclingResource(double ATop, double ABandHeight)
{
    const double bottom = ATop + ABandHeight;
    for (TSection* s : FSections) {
        // A section wholly inside the band keeps every picture.
        if (s->y() >= ATop && s->y() + s->height() <= bottom)
            continue;
        for (TCustomResource* tile : s->Tiles()) {
            auto* bitmap = dynamic_cast<IBitmapResource*>(tile);
            if (!bitmap)
                continue;
            const double t = tile->mapTo(this, QPoint(0, 0)).y();
            // Touching the edge does not count: with a band from 400 to 1000, a tile from 250 to
            // 400 gives up its picture.
            if (!TileMeetsBand(t, tile->height(), ATop, bottom))
                bitmap->ReleaseImage();
        }
    }
}

bool TResPanel::GrowIntoView(double ATop, double ABandHeight)
{
    // One band below the visible one is made ahead, so scrolling meets tiles, not a gap.
    const double reach = ATop + 2 * ABandHeight;
    bool grown = false;
    // Repeats because a batch changes the height of its section and moves those below it. With the
    // top at 0 and a band of 600, sections ending at 1200 or above grow until they pass that line
    // or have no tiles waiting. A pass that adds nothing ends the loop.
    for (bool more = true; more;) {
        more = false;
        for (TSection* s : FSections)
            if (s->HasWaitingTiles() && s->y() + s->height() <= reach && s->GrowTiles())
                more = true;
        if (more) {
            grown = true;
            // The next pass compares positions and heights, which are out of date until this runs.
            Measure();
        }
    }
    return grown;
}

void TResPanel::LoadResWhenInViewPort(double ATop, double ABandHeight)
{
    const double bottom = ATop + ABandHeight;
    for (TSection* s : FSections) {
        // Testing the section first saves looking at its tiles one by one when it lies wholly
        // outside the band.
        if (!TileMeetsBand(s->y(), s->height(), ATop, bottom))
            continue;
        for (TCustomResource* tile : s->Tiles()) {
            auto* bitmap = dynamic_cast<IBitmapResource*>(tile);
            if (!bitmap)
                continue;
            const double t = tile->mapTo(this, QPoint(0, 0)).y();
            if (TileMeetsBand(t, tile->height(), ATop, bottom))
                bitmap->LoadImage();
        }
    }
}

// ---- entity bar -------------------------------------------------------------------------

class TEntityBar::TEntityItem : public QWidget {
public:
    TEntityItem(TEntityBar* ABar, TEntityType AType) : QWidget(ABar), FBar(ABar), FResType(AType)
    {
        setObjectName(QStringLiteral("EntityItem_") + EntityTypeSegment(AType));
        setToolTip(TDesignUtils::EntityTypeText(AType));
        // The key is built from the kind's segment in lower case and must match one known to
        // DesignPictogram(), or the icon is null.
        FIcon = ReplaceBitmapColor(
            DesignPictogram(QStringLiteral("design_type_") + EntityTypeSegment(AType).toLower()), KPlainIcon);
    }
    void SetSelected(bool AValue)
    {
        if (AValue == FIsSelected)
            return;
        FIsSelected = AValue;
        // Recolours the picture already held instead of fetching the pictogram again.
        FIcon = ReplaceBitmapColor(FIcon, AValue ? KSelectedIcon : KPlainIcon);
        update();
    }
    bool IsSelected() const { return FIsSelected; }
    TEntityType ResType() const { return FResType; }

protected:
    void mousePressEvent(QMouseEvent* AEvent) override
    {
        if (AEvent->button() == Qt::LeftButton)
            FBar->SetSelectedType(FResType);
        BringDesignPanelToFront(this);
        AEvent->accept();
    }
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        if (FIsSelected) {
            p.fillRect(rect(), Qt::white);
            p.setPen(QPen(Argb(KLineColor), 1));
            p.drawLine(QPointF(0, 0.5), QPointF(width(), 0.5));
            p.drawLine(QPointF(0, height() - 0.5), QPointF(width(), height() - 0.5));
        }
        p.drawImage(QPointF((width() - 16) / 2.0, (height() - 16) / 2.0), FIcon);
    }

private:
    TEntityBar* FBar;
    QImage FIcon;
    bool FIsSelected = false;
    TEntityType FResType;
};

TEntityBar::TEntityBar(QWidget* AParent) : QWidget(AParent)
{
    setObjectName(QStringLiteral("EntityBar"));
    // Items are later found by using the enum value as an index, so AllEntityTypes() must list the
    // kinds in the enum's order, without gaps.
    for (TEntityType t : AllEntityTypes())
        FItems.push_back(new TEntityItem(this, t));
    FLastSelected = FItems.front();
    // Marks the first item directly, without going through SetSelectedType(), so OnChanged is not
    // called during construction.
    FLastSelected->SetSelected(true);
}

QWidget* TEntityBar::Item(TEntityType AType) const { return FItems[size_t(AType)]; }

void TEntityBar::SetSelectedType(TEntityType AValue)
{
    // Choosing the current kind again does nothing, so OnChanged is not called and no rebuild
    // follows from it.
    if (AValue == FSelectedType)
        return;
    FSelectedType = AValue;
    if (FLastSelected)
        FLastSelected->SetSelected(false);
    FLastSelected = FItems[size_t(AValue)];
    FLastSelected->SetSelected(true);
    // Called last, when the selected kind and the marked item already agree, so a handler that
    // reads the bar sees the new state.
    if (OnChanged)
        OnChanged();
}

void TEntityBar::resizeEvent(QResizeEvent* AEvent)
{
    QWidget::resizeEvent(AEvent);
    for (size_t i = 0; i < FItems.size(); ++i)
        FItems[i]->setGeometry(0, KFirstItemTop + int(i) * KItemHeight, width(), KItemHeight);
}

void TEntityBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Argb(0xFFDDDEDB));
    p.setPen(QPen(Argb(KLineColor), 1));
    p.drawLine(QPointF(0, 0.5), QPointF(width(), 0.5));
    p.drawLine(QPointF(width() - 0.5, 0), QPointF(width() - 0.5, height()));
}

#include "moc_UDesignPluginComponents.cpp"
