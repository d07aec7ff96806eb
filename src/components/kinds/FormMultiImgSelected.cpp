/*
 * Lets the user gather, order and mark the pictures of a carousel in a strip of tiles. The strip
 * turns mouse events into presses, drags and clicks and asks the dialog, through its ImgBox
 * functions, what each may do; the dialog adds, removes and marks tiles and then renumbers them in
 * RefreshItems. Two positions are kept apart: the strip's FSelected, used by drags and the Delete
 * key, and the dialog's FItemIndex, the marked picture. They can be exchanged only while the add
 * tile stays last. FCount has to be up to date before RefreshItems, which hands it to the add
 * tile.
 */
#include "components/kinds/FormMultiImgSelected.h"
#include "Libs/KvLib/UGlobalTypes.h"

#include "Libs/KvComs/KVControls.h"
#include "Libs/KvComs/UAlert.h"
#include "Libs/KvComs/UPromptWindows.h"
#include "PCommon/Language/UMessageID.h"
#include "components/kinds/UWireImageCache.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QImageReader>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

namespace {
TMultiImgFileChooser& FileChooser()
{
    static TMultiImgFileChooser chooser;
    return chooser;
}

QStringList ChooseFiles(QWidget* AParent)
{
    // An empty std::function tests false, so the Qt dialog below answers until a chooser is set.
    if (FileChooser())
        return FileChooser()(AParent);
    return QFileDialog::getOpenFileNames(AParent, QString(), QString(), QStringLiteral("Image Files (*.jpg *.png *.jpeg)"),
                                         nullptr, QFileDialog::DontUseNativeDialog);
}

// A tile's picture: decoded within the size limits, no larger than the tile needs.
QImage DecodeTilePicture(const QString& APath)
{
    QFile f(APath);
    // The size is checked before reading, so an oversized file is not loaded into memory.
    if (f.size() > kMaxImageFileBytes || !f.open(QIODevice::ReadOnly))
        return QImage();
    const QByteArray bytes = f.readAll();
    // Bytes that announce no valid size are dropped before any decoding.
    const QSize announced = PeekWireImageSize(bytes);
    if (!announced.isValid())
        return QImage();
    QImage img = DecodeWireImage(bytes);
    if (img.isNull())
        return img;
    // Only shrinks: 4000 x 3000 becomes 400 x 300, while 120 x 80 keeps its size.
    if (img.width() > 400 || img.height() > 400)
        img = img.scaled(400, 400, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return img;
}

// The delete button's cross.
QImage DeleteGlyph()
{
    QImage img(32, 32, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgba(0xFF999999u));
    p.drawEllipse(QRectF(1, 1, 30, 30));
    p.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(10, 10), QPointF(22, 22));
    p.drawLine(QPointF(22, 10), QPointF(10, 22));
    return img;
}

constexpr int kTileGap = 10;
constexpr int kDeleteSize = 18;
} // namespace

void SetMultiImgFileChooser(TMultiImgFileChooser AChooser)
{
    FileChooser() = std::move(AChooser);
}

TMultiImgFileChooser GetMultiImgFileChooser()
{
    return FileChooser();
}

// ---- tile ----

TImgItem::TImgItem(QWidget* AParent, bool AIsAdd) : QWidget(AParent), FIsAdd(AIsAdd)
{
    // Presses pass on to the strip, which selects and drags the tiles.
    resize(200, 200);
    if (AIsAdd)
        setCursor(Qt::PointingHandCursor);
}

// A path that is missing or cannot be decoded leaves FBitmap null, so URL() answers an empty
// string while the tile itself stays. The delete button is made once, with the first picture that
// could be read.
void TImgItem::SetURL(const QString& AValue)
{
    FURL = AValue;
    FBitmap = QImage();
    if (QFileInfo::exists(AValue))
        FBitmap = DecodeTilePicture(AValue);
    if (!FBitmap.isNull() && !Btn_Del) {
        Btn_Del = new TKVSpeedButton(this);
        Btn_Del->setObjectName(QStringLiteral("Btn_Del"));
        Btn_Del->resize(kDeleteSize, kDeleteSize);
        Btn_Del->SetBitmapSize(16);
        Btn_Del->SetBitmap(DeleteGlyph());
        Btn_Del->move(width() - 10 - kDeleteSize, 10);
        connect(Btn_Del, &TKVSpeedButton::Clicked, this, [this] { emit DeleteRequested(this); });
        Btn_Del->show();
    }
    update();
}

void TImgItem::SetItemIndex(int AValue)
{
    FItemIndex = AValue;
    // A picture tile gets its position, the add tile the number of pictures: with eight held that
    // is 8, and 8 < 8 makes it unusable.
    FUsable = AValue < TForm_MultiImgSelected::KMaxCount;
    update();
}

void TImgItem::SetIsChecked(bool AValue)
{
    FIsChecked = AValue;
    update();
}

void TImgItem::resizeEvent(QResizeEvent* AEvent)
{
    QWidget::resizeEvent(AEvent);
    if (Btn_Del)
        Btn_Del->move(width() - 10 - kDeleteSize, 10);
}

void TImgItem::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF all(0, 0, width(), height());
    FillSolidRect(p, all, QColor::fromRgba(0xFFE5E5E5u));
    const bool picture = !FIsAdd;
    const double stroke = picture && FIsChecked ? 2 : 1;
    QPen pen(QColor::fromRgba(picture ? (FIsChecked ? 0xFF41C7D6u : 0xFF999999u) : 0xFF999999u), stroke);
    if (!picture)
        pen.setStyle(Qt::DashLine);
    // A pen is centred on its outline, so half the stroke is added to the inset. The border's
    // outer edge then stays 5 pixels in, whether the stroke is 1 or 2.
    const QRectF box = all.adjusted(stroke / 2 + 5, stroke / 2 + 5, -(stroke / 2 + 5), -(stroke / 2 + 5));
    p.setPen(pen);
    p.setBrush(QColor::fromRgba(picture ? 0xFFE5E5E5u : 0xFFF3F3F3u));
    p.drawRoundedRect(box, 10, 10);
    if (picture) {
        const QRectF inner = box.adjusted(10, 10, -10, -10);
        if (!FBitmap.isNull()) {
            // The smaller ratio fits both sides and keeps the proportions. In an unmarked 156
            // pixel tile the inner box is 125 wide, so a 400 x 300 picture is scaled by 0.3125 to
            // 125 x 93, then cut to 124 x 92 and drawn at (16, 32).
            const double s = std::min(inner.width() / FBitmap.width(), inner.height() / FBitmap.height());
            double w = std::trunc(FBitmap.width() * s), h = std::trunc(FBitmap.height() * s);
            // A very thin picture can truncate to 0, and taking one more off would make the size
            // negative.
            if (w != 0)
                w -= 1;
            if (h != 0)
                h -= 1;
            const QRectF target((width() - w) / 2, (height() - h) / 2, w, h);
            p.drawImage(target, FBitmap);
        }
        QFont f = p.font();
        f.setPixelSize(12);
        p.setFont(f);
        const double band = QFontMetricsF(f).height();
        p.setPen(Qt::black);
        p.drawText(QRectF(0, 10, width(), band), Qt::AlignCenter, QString::number(FItemIndex + 1));
    } else {
        p.setPen(QPen(QColor::fromRgba(FUsable ? 0xFFB9B9B9u : 0xFFE0E0E0u), 10));
        const double cx = width() / 2.0, cy = height() / 2.0;
        p.drawLine(QPointF(width() / 4.0, cy), QPointF(width() * 3 / 4.0, cy));
        p.drawLine(QPointF(cx, height() / 4.0), QPointF(cx, height() * 3 / 4.0));
    }
}

// ---- strip ----

TImgBox::TImgBox(TForm_MultiImgSelected* AForm) : QWidget(nullptr), FForm(AForm)
{
    setObjectName(QStringLiteral("ImgBox"));
    setFocusPolicy(Qt::NoFocus);
    // With tracking on, moves arrive without a button held, which the hand cursor over the add
    // tile needs.
    setMouseTracking(true);
}

// FSelected is not shifted for a tile put in front of it. New pictures go in right before the add
// tile, behind the other pictures, so a selected picture keeps its index.
void TImgBox::InsertTile(int AIndex, TImgItem* ATile)
{
    ATile->setParent(this);
    FTiles.insert(std::clamp(AIndex, 0, int(FTiles.size())), ATile);
    ATile->show();
    LayoutTiles();
}

// Hiding and deleting the widget is left to the caller. The selection stays on the same tile: with
// 4 selected, removing 2 makes it 3, and removing 4 itself clears it.
void TImgBox::RemoveTile(TImgItem* ATile)
{
    const int at = int(FTiles.indexOf(ATile));
    if (at < 0)
        return;
    FTiles.removeAt(at);
    if (FSelected == at)
        FSelected = -1;
    else if (FSelected > at)
        --FSelected;
    LayoutTiles();
}

// ATo is the index the tile has afterwards: moving 1 to 3 turns A B C D into A C D B. Only a
// selection on the moved tile follows it, which is enough for a drag, since that moves the
// selected tile. The -1 of a failed indexOf is turned away here.
void TImgBox::MoveTile(int AFrom, int ATo)
{
    if (AFrom < 0 || AFrom >= FTiles.size() || ATo < 0 || ATo >= FTiles.size() || AFrom == ATo)
        return;
    FTiles.move(AFrom, ATo);
    if (FSelected == AFrom)
        FSelected = ATo;
    LayoutTiles();
}

void TImgBox::SetTileSide(int AValue)
{
    FTileSide = std::max(1, AValue);
    // The tiles are square: the strip is as high as they are, or it cuts them off.
    setMinimumHeight(FTileSide);
    LayoutTiles();
}

void TImgBox::SetSelected(int AValue)
{
    FSelected = AValue;
}

void TImgBox::LayoutTiles()
{
    // The last scroll position that still fills the strip: nine tiles with five shown give 4.
    // Clamping at every layout pulls FFirst back after tiles were removed or the strip grew wider.
    // A strip narrower than one tile counts as showing one.
    const int maxFirst = std::max(0, int(FTiles.size()) - std::max(1, width() / (FTileSide + kTileGap)));
    FFirst = std::clamp(FFirst, 0, maxFirst);
    for (int i = 0; i < FTiles.size(); ++i) {
        FTiles[i]->setGeometry((i - FFirst) * (FTileSide + kTileGap), 0, FTileSide, FTileSide);
        FTiles[i]->update();
    }
    update();
}

// Scrolls no further than needed: with five shown from 0, tile 8 sets FFirst to 4, and a tile
// already in view leaves it alone.
void TImgBox::ScrollToTile(int AIndex)
{
    if (FTiles.isEmpty())
        return;
    const int index = std::clamp(AIndex, 0, int(FTiles.size()) - 1);
    const int shown = std::max(1, width() / (FTileSide + kTileGap));
    if (index < FFirst)
        FFirst = index;
    else if (index >= FFirst + shown)
        FFirst = index - shown + 1;
    LayoutTiles();
}

int TImgBox::IndexAt(const QPoint& APos) const
{
    for (int i = 0; i < FTiles.size(); ++i)
        if (FTiles[i]->geometry().contains(APos))
            return i;
    return -1;
}

TImgItem* TImgBox::TileAt(const QPoint& APos) const
{
    const int i = IndexAt(APos);
    return i < 0 ? nullptr : FTiles[i];
}

void TImgBox::mousePressEvent(QMouseEvent* AEvent)
{
    if (AEvent->button() != Qt::LeftButton)
        return;
    const QPoint pos = AEvent->position().toPoint();
    // A press on a tile's delete button is the button's alone.
    if (qobject_cast<TKVSpeedButton*>(childAt(pos)))
        return;
    FDownPos = pos;
    FPressed = true;
    FDragging = false;
    // A press selects the picture tile under it (never the add tile).
    const int at = IndexAt(pos);
    // Cleared first, so a press on empty room or the add tile leaves nothing to drag or delete;
    // ImgBoxChange sets it again for a picture. The dialog's marked picture stays as it was when
    // no picture is pressed.
    FSelected = -1;
    if (at >= 0 && !FTiles[at]->IsAdd())
        FForm->ImgBoxChange(at);
}

void TImgBox::mouseMoveEvent(QMouseEvent* AEvent)
{
    const QPoint pos = AEvent->position().toPoint();
    TImgItem* over = TileAt(pos);
    setCursor(over && over->IsAdd() ? Qt::PointingHandCursor : Qt::ArrowCursor);
    if (!FPressed || !(AEvent->buttons() & Qt::LeftButton) || FSelected < 0)
        return;
    // Moving 2 right and 2 down still counts as a click, 3 and 2 starts a drag. Once started, it
    // stays a drag even back at the starting point.
    if (!FDragging && (pos - FDownPos).manhattanLength() > 4)
        FDragging = true;
    if (FDragging) {
        const int at = IndexAt(pos);
        // Used only for the line drawn in paintEvent; the release works out its target afresh.
        FDropAt = at >= 0 && FForm->ImgBoxDragChange(FSelected, at) ? at : -1;
        update();
    }
}

void TImgBox::mouseReleaseEvent(QMouseEvent* AEvent)
{
    if (AEvent->button() != Qt::LeftButton || !FPressed)
        return;
    // Ended before anything is reported, because a click on the add tile can open a file dialog
    // from inside this call.
    FPressed = false;
    const QPoint pos = AEvent->position().toPoint();
    if (FDragging) {
        FDragging = false;
        const int at = IndexAt(pos);
        FDropAt = -1;
        if (at >= 0 && FSelected >= 0 && FForm->ImgBoxDragChange(FSelected, at)) {
            // MoveTile has to come first: it carries FSelected to the new index, which
            // ImgBoxDragDrop then takes as the marked picture.
            MoveTile(FSelected, at);
            FForm->ImgBoxDragDrop();
        }
        update();
        return;
    }
    if (TImgItem* tile = TileAt(pos); tile && tile == TileAt(FDownPos))
        FForm->ImgBoxItemClick(tile);
}

void TImgBox::wheelEvent(QWheelEvent* AEvent)
{
    // One tile a step, counted as the strip counts the tiles it shows: a tile the strip's
    // edge cuts is not one of them, whatever part of it shows at this width.
    const int shown = std::max(1, width() / (FTileSide + kTileGap));
    // FFirst + shown is the first tile past those shown, so the strip moves on by one. At the end
    // the index is clamped to the last tile, which is already in view, and nothing moves.
    if (AEvent->angleDelta().y() < 0)
        ScrollToTile(FFirst + shown);
    else
        ScrollToTile(FFirst - 1);
    AEvent->accept();
}

// A strip 820 wide gives (820 - 60) / 5 = 152, and five such tiles with the gaps between them take
// 800. Below a width of 160 the side stays at 20.
int TImgBox::SideFor(int AWidth)
{
    // Five tiles fit the strip.
    return std::max(20, int(std::trunc((AWidth - 20 - 40) / 5.0)));
}

void TImgBox::resizeEvent(QResizeEvent* AEvent)
{
    QWidget::resizeEvent(AEvent);
    SetTileSide(SideFor(width()));
}

void TImgBox::paintEvent(QPaintEvent*)
{
    if (FDropAt < 0 || FDropAt >= FTiles.size())
        return;
    // Where a dragged tile would go.
    QPainter p(this);
    p.setPen(QPen(QColor::fromRgba(0xFF41C7D6u), 2));
    const QRect r = FTiles[FDropAt]->geometry();
    // Half a gap to the left puts the line between two tiles; over a tile it would be hidden, as
    // children paint on top of the strip.
    p.drawLine(r.left() - kTileGap / 2, r.top(), r.left() - kTileGap / 2, r.bottom());
}

// ---- dialog ----

TForm_MultiImgSelected::TForm_MultiImgSelected(QWidget* AOwner) : TFrm_Dialog(AOwner)
{
    setWindowTitle(QStringLiteral("Form2"));
    FLayout2 = new QWidget(this);
    FLayout2->setObjectName(QStringLiteral("Layout2"));
    auto* layout = new QVBoxLayout(FLayout2);
    layout->setContentsMargins(10, 10, 10, 10);
    FImgBox = new TImgBox(this);
    layout->addWidget(FImgBox);
    FAddItm = new TImgItem(FImgBox, true);
    FAddItm->setObjectName(QStringLiteral("AddItm"));
    FImgBox->InsertTile(0, FAddItm);
    resize(840, 200);
    DoCreateInitia(TDialogButtonTypes(BtOk) | BtCancel, TDialogShortKeyTypes(StReturn) | StEscape, false);
    // The strip of tiles spans the dialog: its own margins keep the room from the border,
    // and five tiles fill the strip at the width it is made for.
    ContentArea()->layout()->setContentsMargins(0, 0, 0, 0);
}

void TForm_MultiImgSelected::InitStringResource()
{
    SetTitle(MessageTexts[msgImportImage]);
}

void TForm_MultiImgSelected::showEvent(QShowEvent* AEvent)
{
    TFrm_Dialog::showEvent(AEvent);
    SetTileSize();
    RefreshItems();
}

void TForm_MultiImgSelected::SetTileSize()
{
    FImgBox->SetTileSide(TImgBox::SideFor(FImgBox->width()));
    // The add tile stays the last one.
    FImgBox->MoveTile(int(FImgBox->Tiles().indexOf(FAddItm)), int(FImgBox->Tiles().size()) - 1);
}

// Brings the tiles in line with FItemIndex and FCount, so it has to run after a change of either
// or of the order. With the add tile last, a picture's position among the pictures is also its
// index in the strip.
void TForm_MultiImgSelected::RefreshItems()
{
    FImgBox->MoveTile(int(FImgBox->Tiles().indexOf(FAddItm)), int(FImgBox->Tiles().size()) - 1);
    const QList<TImgItem*> tiles = PictureTiles();
    for (int i = 0; i < tiles.size(); ++i) {
        tiles[i]->SetItemIndex(i);
        tiles[i]->SetIsChecked(i == FItemIndex);
    }
    FAddItm->SetItemIndex(FCount);
    FImgBox->LayoutTiles();
}

QList<TImgItem*> TForm_MultiImgSelected::PictureTiles() const
{
    QList<TImgItem*> tiles;
    for (TImgItem* t : FImgBox->Tiles())
        if (!t->IsAdd())
            tiles << t;
    return tiles;
}

void TForm_MultiImgSelected::SetItemIndex(int AValue)
{
    FItemIndex = AValue;
    RefreshItems();
}

QStringList TForm_MultiImgSelected::ImgList() const
{
    QStringList paths;
    for (TImgItem* t : PictureTiles())
        if (!t->URL().isEmpty())
            paths << t->URL();
    return paths;
}

// Adds to the tiles already there. Paths that AddImgItem refuses are passed over without an alert,
// and FCount is taken from the tiles made, not from the number of paths.
void TForm_MultiImgSelected::SetImgList(const QStringList& AValue)
{
    for (const QString& path : AValue) {
        bool tooLarge = false;
        AddImgItem(path, tooLarge);
    }
    FCount = int(PictureTiles().size());
    RefreshItems();
}

// AIsTooLarge tells a file above the limit from the other refusals, which also return null;
// exactly 3,000,000 bytes is accepted. A tile is made even when its picture then fails to decode:
// it takes one of the places, though ImgList leaves it out.
TImgItem* TForm_MultiImgSelected::AddImgItem(const QString& APath, bool& AIsTooLarge)
{
    AIsTooLarge = false;
    const QFileInfo info(APath);
    const QString ext = info.suffix().toLower();
    if (!info.exists() || (ext != QLatin1String("png") && ext != QLatin1String("jpg") && ext != QLatin1String("jpeg")))
        return nullptr;
    if (!APath.trimmed().isEmpty() && info.size() > KMaxFileBytes) {
        AIsTooLarge = true;
        return nullptr;
    }
    auto* tile = new TImgItem(FImgBox, false);
    tile->SetURL(APath);
    connect(tile, &TImgItem::DeleteRequested, this, [this](TImgItem* ATile) { RemoveTile(ATile); });
    FImgBox->InsertTile(int(FImgBox->Tiles().indexOf(FAddItm)), tile);
    return tile;
}

// With six held and four usable files given, two are added, the loop stops at eight, and 6 + 4 > 8
// brings the limit message. Files added before a too large one stay, and its alert replaces the
// limit message. The tiles are not renumbered here, so the caller runs RefreshItems afterwards.
void TForm_MultiImgSelected::AddFiles(const QStringList& AFiles)
{
    const int before = int(PictureTiles().size());
    bool tooLarge = false;
    int held = before;
    for (const QString& file : AFiles) {
        if (held >= KMaxCount)
            break;
        bool large = false;
        if (AddImgItem(file, large))
            ++held;
        if (large) {
            tooLarge = true;
            break;
        }
    }
    FCount = int(PictureTiles().size());
    if (tooLarge)
        TAlert::Ok(MessageTexts[msgImgIsTooBig]);
    else if (before + AFiles.size() > KMaxCount)
        ShowLimitToast();
}

void TForm_MultiImgSelected::ImgBoxItemClick(TImgItem* ATile)
{
    if (!ATile || !ATile->IsAdd())
        return;
    FImgBox->SetSelected(-1);
    if (!FAddItm->IsUsable()) {
        ShowLimitToast();
        return;
    }
    const QStringList files = ChooseFiles(this);
    if (files.isEmpty())
        return;
    AddFiles(files);
    // The last picture becomes the marked one, and the scroll below brings the add tile into view
    // for the next choice.
    FItemIndex = int(PictureTiles().size()) - 1;
    SetTileSize();
    RefreshItems();
    FImgBox->ScrollToTile(int(FImgBox->Tiles().size()) - 1);
}

void TForm_MultiImgSelected::ImgBoxChange(int AIndex)
{
    const QList<TImgItem*> tiles = FImgBox->Tiles();
    if (AIndex < 0 || AIndex >= tiles.size() || tiles[AIndex]->IsAdd()) {
        FImgBox->SetSelected(-1);
        return;
    }
    FImgBox->SetSelected(AIndex);
    FItemIndex = AIndex;
    RefreshItems();
}

bool TForm_MultiImgSelected::ImgBoxDragChange(int AFrom, int ATo) const
{
    const QList<TImgItem*> tiles = FImgBox->Tiles();
    if (AFrom < 0 || AFrom >= tiles.size() || tiles[AFrom]->IsAdd())
        return false;
    // Nothing goes behind the add tile.
    return ATo >= 0 && ATo < tiles.size() && !tiles[ATo]->IsAdd();
}

void TForm_MultiImgSelected::ImgBoxDragDrop()
{
    // The marked tile is the moved one.
    if (FImgBox->Selected() >= 0)
        FItemIndex = FImgBox->Selected();
    RefreshItems();
}

void TForm_MultiImgSelected::RemoveTile(TImgItem* ATile)
{
    if (!ATile || ATile->IsAdd())
        return;
    FImgBox->RemoveTile(ATile);
    ATile->hide();
    // This can run from a signal of the tile's own delete button, so the widget must outlive the
    // call; deleteLater frees it once control is back in the event loop.
    ATile->deleteLater();
    const int count = int(PictureTiles().size());
    // Keeps the mark within the pictures left: with four left, index 4 becomes 3, and with none
    // left it becomes -1.
    if (FItemIndex >= count - 1)
        FItemIndex = count - 1;
    FCount = count;
    SetTileSize();
    RefreshItems();
}

void TForm_MultiImgSelected::keyPressEvent(QKeyEvent* AEvent)
{
    if (AEvent->key() == Qt::Key_Delete) {
        // The strip's selection decides, not the marked picture, so after a removal another Delete
        // does nothing until a picture is pressed. This also removes a tile that has no delete
        // button because its picture could not be read.
        const int at = FImgBox->Selected();
        const QList<TImgItem*> tiles = FImgBox->Tiles();
        if (at >= 0 && at < tiles.size() && !tiles[at]->IsAdd())
            RemoveTile(tiles[at]);
        AEvent->accept();
        return;
    }
    TFrm_Dialog::keyPressEvent(AEvent);
}

void TForm_MultiImgSelected::ShowLimitToast()
{
    // Over the dialog itself: it is the window the user looks at.
    auto* toast = new TToast(this);
    toast->SetText(QString(MessageTexts[msgComImageSliderMoreThanMaxCountPrompt])
                       .replace(QLatin1String("%s"), QString::number(KMaxCount)),
                   true, 0);
    toast->move((width() - toast->width()) / 2, (height() - toast->height()) / 2);
    toast->show();
    toast->raise();
}

#include "moc_FormMultiImgSelected.cpp"
