/*
 * Shows one of several pictures at a time and switches between them on a timer, a click on a mark
 * or arrow, or a swipe. Each picture is a TWireImageBackground item as large as the carousel, and
 * an overlay paints the marks through PaintIndicator. While editing, ApplyImageList turns a list
 * of paths into items. In preview, SwitchTo selects an item and starts the switch held in
 * FSwitchEntry; doAfterInteractionFinish then tidies the items and arms the timer again. FCanSkip
 * blocks jumps while a switch runs, and FIsTerminate and FIsStoped hold the automatic play back.
 */
#include "components/kinds/UWireImageCarousel.h"

#include <optional>
#include "components/model/UEditSession.h"

#include "Libs/KvComs/UDialogForm.h"
#include "Libs/KvComs/UPromptRoutines.h"
#include "PCommon/Language/UMessageID.h"
#include "Tavren/Tavren.AppFolders.h"
#include "Tavren/USysUtils.h"
#include "components/kinds/FormMultiImgSelected.h"
#include "components/kinds/UWireContainers.h"
#include "components/kinds/UWireImageCache.h"
#include "components/kinds/UWireStackPanels.h"
#include "components/model/UBasicComReader.h"
#include "components/model/UWirePageDocument_new.h"
#include "components/model/UWorkerCanvas.h"
#include "Tavren/UWireNotices.h"
#include "editor/interaction/UWireInteractiveData.h"
#include "editor/interaction/UWireLinksData.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QSaveFile>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cmath>

namespace {
const QString kFire = QStringLiteral("atFire");
// A stored play interval is kept as it is; the timer never runs faster than this.
constexpr int kMinPlayIntervalMs = 1000;
// A horizontal move longer than this between press and release is a swipe.
constexpr double kSwipeDistance = 50;

bool OnMainThread()
{
    // Without an application object there is no main thread to compare with, and the answer is
    // false.
    return QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread();
}

QImage ReadPictureFile(const QString& APath)
{
    if (APath.isEmpty())
        return QImage();
    QFile f(APath);
    // The size is tested before the file is opened, so a file over the limit is not read into
    // memory. A missing file reports size 0 and is caught by the failing open.
    if (f.size() > kMaxImageFileBytes || !f.open(QIODevice::ReadOnly))
        return QImage();
    return DecodeWireImage(f.readAll());
}

TCarouselImageDialog& ImageDialog()
{
    // Empty until SetCarouselImageDialog fills it; once filled, RunMultiImageDialog calls it in
    // place of the form.
    static TCarouselImageDialog dialog;
    return dialog;
}

bool RunMultiImageDialog(QStringList& APaths, int& AIndex)
{
    if (ImageDialog())
        return ImageDialog()(APaths, AIndex);
    TForm_MultiImgSelected dlg(GetMainForm());
    dlg.SetImgList(APaths);
    dlg.SetItemIndex(AIndex);
    dlg.exec();
    // The caller's list and index are written only after OK, so a cancelled form leaves both as
    // they were.
    if (dlg.ModalResult() != mrOk)
        return false;
    APaths = dlg.ImgList();
    AIndex = dlg.ItemIndex();
    return true;
}

QString NewTempPng()
{
    QDir().mkpath(GetTempFolder());
    // A new GUID gives each picture a path of its own. SetURL relies on this, since it ignores a
    // path equal to the current one.
    return QDir(GetTempFolder()).filePath(NewGuidStr() + QStringLiteral(".png"));
}

bool SavePng(const QImage& AImage, const QString& APath)
{
    // QSaveFile puts the file under its final name only on commit, so a failed encoding leaves no
    // half-written picture at APath.
    QSaveFile f(APath);
    if (!f.open(QIODevice::WriteOnly) || !AImage.save(&f, "PNG"))
        return false;
    return f.commit();
}
} // namespace

void SetCarouselImageDialog(TCarouselImageDialog ADialog)
{
    ImageDialog() = std::move(ADialog);
}

// Returns the centred part of the picture that covers the target without distortion. For a target
// of 400 by 100 and a picture of 800 by 600 the scale is the larger of 0.5 and 0.167, so the part
// is 800 by 200 and starts at (0, 200). An empty target or picture gives an empty rectangle, which
// also keeps the divisions from meeting zero.
QRectF CarouselAutoFitSource(const QSizeF& ATarget, const QSizeF& APicture)
{
    if (ATarget.isEmpty() || APicture.isEmpty())
        return QRectF();
    const double s = std::max(ATarget.width() / APicture.width(), ATarget.height() / APicture.height());
    const double w = ATarget.width() / s, h = ATarget.height() / s;
    return QRectF(std::nearbyint((APicture.width() - w) / 2), std::nearbyint((APicture.height() - h) / 2), w, h);
}

// Scales a size down into the bounds with its proportions kept; the 1.0 in the minimum prevents
// enlarging. A picture of 2000 by 1000 in bounds of 400 by 800 gets the scale 0.2 and becomes 400
// by 200. A very flat one of 5000 by 2 would round to height 0, so each side is held at 1 or more.
// Empty bounds return the size unchanged.
QSize ShrinkPictureSize(const QSize& APicture, const QSize& ABounds)
{
    if (APicture.isEmpty() || ABounds.isEmpty())
        return APicture;
    const double s = std::min({1.0, double(ABounds.width()) / APicture.width(), double(ABounds.height()) / APicture.height()});
    return QSize(std::max(1, int(std::nearbyint(APicture.width() * s))), std::max(1, int(std::nearbyint(APicture.height() * s))));
}

// ---- image background ----

TWireImageBackground::TWireImageBackground() = default;
TWireImageBackground::~TWireImageBackground() = default;

void TWireImageBackground::Initialize(TWireGroup* AParentGroup, const QString& AComTypeID,
                                      IPageWorkerLayer* APageLayer, int AZOrder)
{
    TWirePanelGroupBase::Initialize(AParentGroup, AComTypeID, APageLayer, AZOrder);
    SetColor(0x00000000u);
    SetEditMode(TModeGroupEditMode::emNormal);
    SetBorderVisible(false);
}

void TWireImageBackground::SetURL(const QString& AValue)
{
    // An equal path is not read again, even when the file behind it has changed.
    if (AValue == FURL)
        return;
    FURL = AValue;
    FIsLoaded = false;
    LoadPicture();
}

void TWireImageBackground::LoadPicture()
{
    // Tried once per path: a missing or unreadable file leaves the item empty.
    FBitmap = QFileInfo::exists(FURL) ? ReadPictureFile(FURL) : QImage();
    // Set before the repaint and even when nothing could be read, because DrawComponent loads
    // again as long as this is false and there is no bitmap.
    FIsLoaded = true;
    Repaint();
}

void TWireImageBackground::SetFitMode(TImageCarouselFitMode AValue)
{
    if (AValue == FFitMode)
        return;
    FFitMode = AValue;
    Repaint();
}

void TWireImageBackground::SetBitmap(const QImage& ABitmap)
{
    if (ABitmap.isNull())
        return;
    // The item stores a path and not pixels, so a picture given in memory is written to a
    // temporary file and read back through SetURL. If saving fails, the former picture and path
    // stay.
    const QString file = NewTempPng();
    if (SavePng(ABitmap, file))
        SetURL(file);
}

void TWireImageBackground::DrawComponent(QPainter& ACanvas)
{
    TWirePanelGroupBase::DrawComponent(ACanvas);
    if (Width() <= 0 || Height() <= 0)
        return;
    if (FBitmap.isNull() && !FIsLoaded)
        LoadPicture();
    if (!FBitmap.isNull()) {
        ACanvas.save();
        ACanvas.setRenderHint(QPainter::SmoothPixmapTransform, true);
        // Stretching shows the whole picture and may change its proportions. The other branch
        // keeps them and cuts off what does not fit the item.
        if (FFitMode == TImageCarouselFitMode::fmStretchFit)
            ACanvas.drawImage(LocalRect(), FBitmap);
        else
            ACanvas.drawImage(LocalRect(), FBitmap, CarouselAutoFitSource(Size(), FBitmap.size()));
        ACanvas.restore();
    }
    if (BorderVisible())
        DrawSolidOutline(ACanvas, LocalRect(), BorderColor());
}

void TWireImageBackground::PropertyToXML(pugi::xml_node AComNode)
{
    TWirePanelGroupBase::PropertyToXML(AComNode);
    TWireComXmlReader& r = *XmlReader();
    r.SetComXmlNode(AComNode);
    r.WriteXmlString(QStringLiteral("URL"), FURL);
}

void TWireImageBackground::XMLToProperty(const pugi::xml_node& AComNode)
{
    TWirePanelGroupBase::XMLToProperty(AComNode);
    TWireComXmlReader& r = *XmlReader();
    r.SetComXmlNode(AComNode);
    // The picture is read when it is first drawn (pages are read on preview workers too).
    FURL = r.ReadXmlString(QStringLiteral("URL"));
    // The path was set directly because SetURL would read the file at once. Bitmap and flag are
    // reset together, so the next drawing loads the new path and not the former picture.
    FBitmap = QImage();
    FIsLoaded = false;
    SetBorderVisible(false);
}

// ---- indicator overlay ----

TCarouselIndicatorLayer::TCarouselIndicatorLayer(TWireImageCarousel* ACarousel)
    : TPageDrawnItem(ACarousel), FCarousel(ACarousel)
{
    // The overlay takes no mouse button, so presses are left to the carousel, which tests the
    // marks itself. The high z value keeps it above the pictures.
    setAcceptedMouseButtons(Qt::NoButton);
    setZValue(1e6);
}

QRectF TCarouselIndicatorLayer::boundingRect() const
{
    return FCarousel->LocalRect();
}

void TCarouselIndicatorLayer::paint(QPainter* APainter, const QStyleOptionGraphicsItem*, QWidget*)
{
    FCarousel->PaintIndicator(*APainter);
}

// ---- carousel ----

TWireImageCarousel::TWireImageCarousel() : FSwitchEntry(std::make_unique<TInteractiveEntry>()) {}

TWireImageCarousel::~TWireImageCarousel()
{
    // Ends the subscription and the timer before the members they work on are gone.
    ReleasePreview();
}

void TWireImageCarousel::Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                                    int AZOrder)
{
    TWireContentPanelBase::Initialize(AParentGroup, AComTypeID, APageLayer, AZOrder);
    SetColor(0x00FFFFFFu);
    SetBackgroundVisible(true);
    SetEditMode(TModeGroupEditMode::emReadonly);
    SetIsSupportSetAsTarget(true);
    // An empty carousel cannot be the source of a link; the methods that add or remove items set
    // this again from Count().
    SetIsSupportSetAsSource(false);
    SetSize(QSizeF(400, 100));
}

void TWireImageCarousel::SetIsAutoPlay(bool AValue)
{
    // The timer is not touched here: a running preview takes the new value into account at its
    // next UpdateAutoPlay.
    FIsAutoPlay = AValue;
    EnablePropertyInInspector(QStringLiteral("PlayInterval"), AValue);
}

void TWireImageCarousel::SetIsShowIndicator(bool AValue)
{
    FIsShowIndicator = AValue;
    for (const char* row : {"IndicatorColor", "IndicatorType", "IndicatorDirection"})
        EnablePropertyInInspector(QString::fromLatin1(row), AValue);
    if (FIndicatorLayer)
        FIndicatorLayer->update();
}

void TWireImageCarousel::SetIndicatorType(TImageSliderIndicatorType AValue)
{
    FIndicatorType = AValue;
    if (FIndicatorLayer)
        FIndicatorLayer->update();
}

void TWireImageCarousel::SetIndicatorColor(TAlphaColor AValue)
{
    FIndicatorColor = AValue;
    if (FIndicatorLayer)
        FIndicatorLayer->update();
}

void TWireImageCarousel::SetIndicatorDirection(TImageSliderIndicatorDirection AValue)
{
    FIndicatorDirection = AValue;
    if (FIndicatorLayer)
        FIndicatorLayer->update();
}

void TWireImageCarousel::SetFitMode(TImageCarouselFitMode AValue)
{
    FFitMode = AValue;
    // Reaches the items present now; items made later get the mode in SetUpItem.
    for (TWireComponent* c : Items())
        if (auto* item = qobject_cast<TWireImageBackground*>(c))
            item->SetFitMode(AValue);
}

void TWireImageCarousel::SetPlayInterval(const TRange* AValue)
{
    // Only the value is taken over, not the other range's limits, and a null range changes
    // nothing.
    if (AValue)
        PlayInterval()->SetValue(AValue->Value());
}

QStringList TWireImageCarousel::ImageList() const
{
    QStringList paths;
    // Items of another type have no path and are left out, so the list can be shorter than
    // Count().
    for (TWireComponent* c : Items())
        if (auto* item = qobject_cast<TWireImageBackground*>(c))
            paths << item->URL();
    return paths;
}

void TWireImageCarousel::SetBorderColor(TAlphaColor AValue)
{
    TWireContentPanelBase::SetBorderColor(AValue);
    // Each item covers the whole carousel and would hide its outline, so the items carry the same
    // border.
    for (TWireComponent* c : Items())
        c->SetBorderColor(AValue);
}

void TWireImageCarousel::DoSetBorderVisible(bool AValue)
{
    TWireContentPanelBase::DoSetBorderVisible(AValue);
    for (TWireComponent* c : Items())
        c->SetBorderVisible(AValue);
}

void TWireImageCarousel::SetUpItem(TWireComponent* AItem)
{
    // The items are not hit, moved or edited on their own; in preview MouseDown hands the press to
    // the shown one. Plain values are assigned here, so the method may run again on an item that
    // is already set up, as ApplyImageList does.
    AItem->SetHitTest(false);
    AItem->SetCanMove(false);
    AItem->SetCanEdited(false);
    AItem->SetPoisition(0, 0);
    AItem->SetSize(Size());
    AItem->SetBorderVisible(BorderVisible());
    AItem->SetBorderColor(BorderColor());
    if (auto* g = qobject_cast<TWireGroup*>(AItem))
        g->SetIsIgnoreParentGroupEdit(true);
    if (auto* item = qobject_cast<TWireImageBackground*>(AItem))
        item->SetFitMode(FFitMode);
}

void TWireImageCarousel::FitItems()
{
    // Besides following a new size, this undoes the shifted position that DoBeforeSelectItem gives
    // an incoming item.
    for (TWireComponent* c : Items()) {
        c->SetPoisition(0, 0);
        c->SetSize(Size());
    }
}

void TWireImageCarousel::doAfterNewComCreated()
{
    TWireContentPanelBase::doAfterNewComCreated();
    // Items read from a page need the carousel's size, border and fit mode too. The index is
    // clamped afterwards, so 5 among three items shows index 2, and -1 shows index 0.
    for (TWireComponent* c : Items())
        SetUpItem(c);
    // A carousel read from a page shows its stored item.
    if (!SelectedItem() && Count() > 0)
        SetSelectedItem(Items().at(std::clamp(SelectedIndex(), 0, Count() - 1)));
    ShowSelectedOnly();
    SetIsSupportSetAsSource(Count() > 0);
}

void TWireImageCarousel::DoSizeChanged()
{
    TWireContentPanelBase::DoSizeChanged();
    FitItems();
    // The overlay takes its bounds from the carousel's size and must be told when that changes.
    if (FIndicatorLayer)
        FIndicatorLayer->CarouselResized();
}

TWireComponent* TWireImageCarousel::NewItem(const QString& APath)
{
    TWireComponent* item = CreateItem(QStringLiteral("ImageBackground"));
    if (!item)
        return nullptr;
    // The caption is the file name without its last suffix, so "a.b.png" gives "a.b".
    item->SetCaption(QFileInfo(APath).completeBaseName());
    SetUpItem(item);
    return item;
}

void TWireImageCarousel::DoAddItem()
{
    // A new item is the one shown; the carousel may now lead somewhere.
    if (TWireComponent* item = CreateItem(QStringLiteral("ImageBackground"))) {
        SetUpItem(item);
        SetSelectedItem(item);
        ShowSelectedOnly();
    }
    SetIsSupportSetAsSource(Count() > 0);
}

void TWireImageCarousel::DoRemoveItem()
{
    RemoveContentItem(nullptr);
    SetIsSupportSetAsSource(Count() > 0);
}

// Matches paths to items by position. With items showing a, b and c and a new list of a and d, the
// third item is deleted, the second takes d's picture and the first is left alone; a longer list
// creates items at the end. With ARecord the whole change is gathered in one step.
void TWireImageCarousel::ApplyImageList(const QStringList& APaths, bool ARecord)
{
    // A call made while another is running is dropped. The flag is cleared only near the end, so
    // the code in between must not return early.
    if (FApplying)
        return;
    FApplying = true;
    const QString oldSelected = SelectedItemID();
    // Taken before anything changes, as the loop below counts each index from here on as new.
    const int former = Count();
    // One step: taken back, the new items go, the pictures return and the removed items
    // come back, then the former item is shown again (it is noted on both sides).
    std::optional<TWorkedOutStep> step;
    if (ARecord) {
        step.emplace(this);
        step->Value(this, QStringLiteral("SelectedItemID"), oldSelected, oldSelected);
    }
    bool changed = false;
    // Items past the new list go, from the end.
    while (Count() > APaths.size()) {
        // Going from the end keeps the positions of the remaining items, which the matching by
        // index depends on.
        TWireComponent* last = Items().last();
        if (step) {
            // The step has to note the item while it is still in the panel, so this comes before
            // the deletion.
            step->PanelItemRemoving(this, last);
            changed = true;
        }
        // The selection is given up first, so it does not point at a deleted item.
        if (last == SelectedItem())
            SetSelectedItem(nullptr);
        DeleteCom2(last, false, true);
    }
    // Without a page document the size is invalid, and ShrinkPictureSize then leaves the picture
    // at its own size.
    const QSize bounds = [this] {
        TWirePageDocument* doc = PageLayer() ? PageLayer()->GetPageDocument() : nullptr;
        return doc ? doc->PageSize() : QSize();
    }();
    QList<TWireComponent*> fresh;
    for (int i = 0; i < APaths.size(); ++i) {
        const QString& path = APaths[i];
        TWireComponent* c = i < Count() ? Items().at(i) : nullptr;
        const bool isNew = i >= former || !c;
        if (isNew) {
            c = NewItem(path);
            if (!c)
                continue;
            // Each new item is selected in turn, so the last one ends up shown unless the caller
            // picks another index.
            SetSelectedItem(c);
            fresh << c;
        }
        auto* item = qobject_cast<TWireImageBackground*>(c);
        SetUpItem(c);
        // An item that already shows this path is skipped, so its stored picture is not scaled and
        // saved a second time.
        if (!item || item->URL() == path)
            continue;
        // The picture is stored shrunk to the page, as a file of its own.
        QImage picture = ReadPictureFile(path);
        // For an unreadable file an existing item keeps its picture, while a new one stays in the
        // list without any.
        if (picture.isNull())
            continue;
        const QSize size = ShrinkPictureSize(picture.size(), bounds);
        // The size already has the right proportions, so the scaling must hit it exactly and not
        // fit it once more.
        if (size != picture.size())
            picture = picture.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        // Read before the two setters below overwrite them; the step needs the old values to go
        // back.
        const QString oldURL = item->URL(), oldCaption = item->Caption();
        item->SetBitmap(picture);
        item->SetCaption(QFileInfo(path).completeBaseName());
        // New items are left out here because the step receives them whole through PanelItemAdded.
        if (step && !isNew) {
            if (oldURL != item->URL())
                step->Value(item, QStringLiteral("URL"), oldURL, item->URL());
            if (oldCaption != item->Caption())
                step->Value(item, QStringLiteral("Caption"), oldCaption, item->Caption());
            changed = changed || oldURL != item->URL() || oldCaption != item->Caption();
        }
    }
    if (!SelectedItem() && Count() > 0)
        SetSelectedItem(Items().last());
    ShowSelectedOnly();
    SetIsSupportSetAsSource(Count() > 0);
    FApplying = false;
    // An unrecorded call ends here, without a step and without marking the page as modified.
    if (!step)
        return;
    // Noted only now, when the new items have received their pictures and captions.
    for (TWireComponent* c : fresh)
        step->PanelItemAdded(this, c);
    // A different selection alone does not count as a change, so it does not make the step commit.
    changed = changed || !fresh.isEmpty();
    step->Value(this, QStringLiteral("SelectedItemID"), oldSelected, SelectedItemID());
    // The step's redo makes the change that stands.
    if (changed)
        step->Commit();
    if (IPageWorkerCanvas* canvas = WorkerCanvas(this))
        canvas->SetCurrentPageModified();
}

void TWireImageCarousel::OpenImageDialog()
{
    QStringList paths = ImageList();
    int index = SelectedIndex();
    // A cancelled dialog leaves items, selection and page as they are.
    if (!RunMultiImageDialog(paths, index))
        return;
    // The list is applied before the index, because the index from the dialog counts in the new
    // list.
    ApplyImageList(paths, true);
    if (index != -1)
        SetSelectedIndex(index);
    // Clearing the selection first leaves the carousel as the one selected item of its parent.
    if (TWireGroup* parent = ParentGroup()) {
        parent->SelNone(false);
        parent->SelOneItem(this);
    }
    if (IPageWorkerCanvas* canvas = WorkerCanvas(this))
        canvas->RefreshSelFrame();
}

QList<TWireComAssistActionKind> TWireImageCarousel::GetAssistActionKinds() const
{
    using K = TWireComAssistActionKind;
    // Choosing and deleting need an item; an empty carousel offers only the picture dialog.
    if (Count() > 0)
        return {K::asList, K::asMultiImage, K::asDelete};
    return {K::asMultiImage};
}

QVariant TWireImageCarousel::GetAssistValue(TWireComAssistActionKind AKind) const
{
    if (AKind == TWireComAssistActionKind::asList)
        return SelectedIndex();
    return QVariant();
}

void TWireImageCarousel::SetAssistValue(TWireComAssistActionKind AKind, const QVariant& AValue)
{
    using K = TWireComAssistActionKind;
    switch (AKind) {
    case K::asMultiImage: OpenImageDialog(); break;
    case K::asList: {
        // The choice is passed on as the item's ID, and an index outside the list changes nothing.
        const int at = AValue.toInt();
        if (at >= 0 && at < Count())
            ChangeProperties(this, {{QStringLiteral("SelectedItemID"), Items().at(at)->ID()}});
        break;
    }
    case K::asDelete: DoRemoveItem(); break;
    default: break;
    }
    if (IPageWorkerCanvas* canvas = WorkerCanvas(this))
        canvas->RefreshSelFrame();
}

// ---- painting ----

void TWireImageCarousel::DrawComponent(QPainter& ACanvas)
{
    TWireContentPanelBase::DrawComponent(ACanvas);
    const QRectF r = LocalRect();
    // With no picture to show, the preview gets a neutral placeholder, while the editor shows a
    // hint on how to add pictures.
    if (Count() == 0) {
        ACanvas.save();
        if (GetIsPreview()) {
            // A picture placeholder: an outline, its diagonals and three dots.
            ACanvas.setPen(QPen(QColor::fromRgba(0xFF444444u), 1));
            ACanvas.setBrush(Qt::NoBrush);
            // Half a pixel inwards keeps the line, one pixel wide, fully inside the item.
            const QRectF outline = r.adjusted(0.5, 0.5, -0.5, -0.5);
            ACanvas.drawRect(outline);
            const QRectF inner = outline.adjusted(5, 5, -5, -5);
            ACanvas.drawLine(inner.topLeft(), inner.bottomRight());
            ACanvas.drawLine(inner.topRight(), inner.bottomLeft());
            ACanvas.setRenderHint(QPainter::Antialiasing, true);
            ACanvas.setPen(Qt::NoPen);
            const QPointF mid(r.width() / 2, r.height() - 20);
            for (int i = -1; i <= 1; ++i) {
                ACanvas.setBrush(QColor::fromRgba(i == 0 ? 0xFFC7C7C7u : 0xFFF0F0F0u));
                ACanvas.drawEllipse(QRectF(mid + QPointF(25.0 * i, 0), QSizeF(15, 15)));
            }
        } else {
            SetCanvasFont(ACanvas, 0xFF000000u, TFontStyles(), 12);
            ACanvas.drawText(r.adjusted(10, 10, -10, -10), Qt::AlignCenter | Qt::TextWordWrap,
                             MessageTexts[msgComImageSliderDbClickAddImages]);
        }
        ACanvas.restore();
    }
    // The dashed outline makes a carousel without a border visible while editing; it is left out
    // in preview.
    if (BorderVisible())
        DrawSolidOutline(ACanvas, r, BorderColor());
    else if (!GetIsPreview())
        DrawDashedOutline(ACanvas, r);
}

double TWireImageCarousel::IndicatorMarkSize() const
{
    // Number marks are larger because they have to hold a digit drawn 10 pixels high.
    return FIndicatorType == TImageSliderIndicatorType::SiNumber ? 16 : 10;
}

QList<QRectF> TWireImageCarousel::IndicatorRects() const
{
    // PaintIndicator and MouseDown both take the marks from here, so what is clicked matches what
    // is drawn.
    return IndicatorMarkRects(Count(), Size(), FIndicatorDirection, IndicatorMarkSize());
}

QRectF TWireImageCarousel::BackRect() const
{
    // Marks in a column at the left or right leave no arrows. The empty rectangle contains no
    // point and is skipped by the painting, so callers need no test of their own.
    const bool column = FIndicatorDirection == TImageSliderIndicatorDirection::sidLeft
        || FIndicatorDirection == TImageSliderIndicatorDirection::sidRight;
    return column ? QRectF() : IndicatorBackRect(Size());
}

QRectF TWireImageCarousel::NextRect() const
{
    const bool column = FIndicatorDirection == TImageSliderIndicatorDirection::sidLeft
        || FIndicatorDirection == TImageSliderIndicatorDirection::sidRight;
    return column ? QRectF() : IndicatorNextRect(Size());
}

void TWireImageCarousel::PaintIndicator(QPainter& APainter)
{
    if (!FIsShowIndicator || Width() <= 0 || Height() <= 0 || Count() == 0)
        return;
    const double p = IndicatorMarkSize();
    // A circle mark has p = 10 and so a radius of 6, which is half of the 12 pixels the current
    // mark grows to. Qt caps the radius at half the side, so the smaller marks come out round as
    // well.
    const double radius = FIndicatorType == TImageSliderIndicatorType::SiCircle ? p / 2 + 1 : 0;
    const QList<QRectF> marks = IndicatorRects();
    APainter.save();
    APainter.setRenderHint(QPainter::Antialiasing, true);
    for (int i = 0; i < marks.size(); ++i) {
        const bool current = i == SelectedIndex();
        // The current mark grows by one pixel on each side for drawing only; its number and its
        // click area keep the normal rectangle.
        const QRectF mark = current ? marks[i].adjusted(-1, -1, 1, 1) : marks[i];
        APainter.setOpacity(current ? 0.8 : 0.5);
        APainter.setPen(Qt::NoPen);
        APainter.setBrush(QColor::fromRgba(FIndicatorColor));
        APainter.drawRoundedRect(mark, radius, radius);
        if (FIndicatorType == TImageSliderIndicatorType::SiNumber) {
            // The number is drawn at full opacity, since the fill's 0.5 or 0.8 would fade it too.
            APainter.setOpacity(1);
            QFont f = APainter.font();
            f.setPixelSize(10);
            APainter.setFont(f);
            APainter.setPen(Qt::black);
            APainter.drawText(marks[i], Qt::AlignCenter, QString::number(i + 1));
        }
    }
    // Restored before the arrows are drawn, so they do not inherit the opacity of the last mark.
    APainter.restore();
    if (FShowBack && !BackRect().isEmpty())
        DrawIndicatorChevron(APainter, BackRect(), true, FIndicatorColor);
    if (FShowNext && !NextRect().isEmpty())
        DrawIndicatorChevron(APainter, NextRect(), false, FIndicatorColor);
}

// ---- preview ----

void TWireImageCarousel::DoBeforeSelectItem(int AIndex)
{
    TWireContentPanelBase::DoBeforeSelectItem(AIndex);
    // Only a preview animates. While editing, the incoming item must not be shifted or made
    // transparent, as no switch would bring it back.
    if (!IsPreview() || AIndex < 0 || AIndex >= Count())
        return;
    TWireComponent* incoming = Items().at(AIndex);
    // Puts the incoming item at its starting point: one width to the right for push and slide,
    // fully transparent for a fade. Once the switch has ended, doAfterInteractionFinish sets
    // position 0 and opacity 1.
    if (AniType() == TStackPanelAniType::spaPush || AniType() == TStackPanelAniType::spaSlide)
        incoming->SetPoisition(Width(), 0);
    else if (AniType() == TStackPanelAniType::spaFade)
        incoming->setOpacity(0);
}

void TWireImageCarousel::DoAfterSelectItem(int AIndex)
{
    TWireContentPanelBase::DoAfterSelectItem(AIndex);
    ShowSelectedOnly();
    if (IsPreview()) {
        // Blocks JumpTo until doAfterInteractionFinish reports the end of the switch.
        FCanSkip = false;
        if (FIndicatorLayer) {
            FIndicatorLayer->setZValue(1e6);
            FIndicatorLayer->update();
        }
    }
    TWireComponent* item = SelectedItem();
    // The carousel's first link takes the target page of the shown picture's first link, so it
    // leads where that picture leads. Both must have a link, otherwise nothing is copied.
    if (item && item->Links()->Count() > 0 && Links()->Count() > 0)
        Links()->Item(0)->SetTargetPageID(item->Links()->Item(0)->TargetPageID());
}

void TWireImageCarousel::DoSetIsShowInParent(bool AValue)
{
    TWireContentPanelBase::DoSetIsShowInParent(AValue);
    if (IsPreview() && !FIsStoped)
        UpdateAutoPlay();
}

void TWireImageCarousel::DoSetIsPreview(bool AValue)
{
    TWireContentPanelBase::DoSetIsPreview(AValue);
    if (AValue) {
        ShowSelectedOnly();
        // These flags have to be reset before UpdateAutoPlay below, which does not start the timer
        // while either one is set.
        FIsTerminate = false;
        FIsStoped = false;
        FCanSkip = true;
        SetIsForceHitTestInPreview(true);
        SetHitTest(true);
        if (!FIndicatorLayer)
            FIndicatorLayer = new TCarouselIndicatorLayer(this);
        FIndicatorLayer->setVisible(IsShow());
        // Clearing the canvas stops the play; the message list is the main thread's.
        if (OnMainThread() && !FSubscribed) {
            QObject::connect(WireNotices(), &TWireNotices::PageWorkerClearing, this, [this] { ReleasePreview(); });
            // Keeps a second entry into preview from connecting again, which would run the handler
            // twice for one notice.
            FSubscribed = true;
        }
        UpdateAutoPlay();
    } else {
        // A switch cut off halfway can leave items shifted or transparent. Its entry is emptied
        // first, and then position, opacity and visibility are put back for editing.
        FSwitchEntry->Clear();
        FCanSkip = false;
        ReleasePreview();
        FitItems();
        for (TWireComponent* c : Items())
            c->setOpacity(1);
        ShowSelectedOnly();
        FPressed = nullptr;
        FPress = false;
    }
}

void TWireImageCarousel::ReleasePreview()
{
    // Comes before the test below, so the subscription ends even when the play has already been
    // stopped.
    if (FSubscribed) {
        QObject::disconnect(WireNotices(), &TWireNotices::PageWorkerClearing, this, nullptr);
        FSubscribed = false;
    }
    // Leaving preview, a terminated interaction, the clearing notice and the destructor all lead
    // here, so a repeated call has to end without doing anything.
    if (FIsStoped)
        return;
    FIsStoped = true;
    delete FIndicatorLayer.data();
    FIndicatorLayer = nullptr;
    if (FAutoPlayTimer) {
        FAutoPlayTimer->stop();
        FAutoPlayTimer->disconnect(this);
        // Deleted later and not at once, because this can be reached while the timer's own timeout
        // is still being handled.
        FAutoPlayTimer->deleteLater();
        FAutoPlayTimer = nullptr;
    }
    FShowBack = FShowNext = false;
}

void TWireImageCarousel::Stop()
{
    // The timer object is kept, but UpdateAutoPlay does not start it while this flag is set;
    // entering preview clears the flag.
    FIsTerminate = true;
    if (FAutoPlayTimer)
        FAutoPlayTimer->stop();
}

void TWireImageCarousel::UpdateAutoPlay()
{
    // All three conditions are needed for playing; when one is missing, the play is stopped and
    // not merely left unstarted.
    if (!(IsPreview() && FIsAutoPlay && IsShowInParent())) {
        Stop();
        return;
    }
    // A single picture has nothing to switch to, and away from the main thread no timer is made,
    // so a preview on a worker stays still.
    if (FIsTerminate || FIsStoped || Count() < 2 || !OnMainThread())
        return;
    if (!FAutoPlayTimer) {
        FAutoPlayTimer = new QTimer(this);
        // It fires once and is started again after a switch has finished, so the interval is
        // counted from the end of the animation.
        FAutoPlayTimer->setSingleShot(true);
        connect(FAutoPlayTimer, &QTimer::timeout, this, [this] { OnAutoPlayTimer(); });
    }
    // A stored interval below a second (or none) would switch in a busy loop.
    FAutoPlayTimer->setInterval(std::max(kMinPlayIntervalMs, int(std::trunc(PlayInterval()->Value()))));
    // A stored interval of 300 thus waits 1000 ms, and one of 2500.7 waits 2500 ms. Starting a
    // running timer begins its interval anew.
    FAutoPlayTimer->start();
}

void TWireImageCarousel::OnAutoPlayTimer()
{
    if (FAutoPlayTimer)
        FAutoPlayTimer->stop();
    if (!IsPreview() || Count() == 0)
        return;
    FIsStoped = false;
    // The automatic play wraps around: among three pictures index 2 is followed by 0. Arrows and
    // swipes stop at the ends instead.
    SwitchTo(SelectedIndex() + 1 >= Count() ? 0 : SelectedIndex() + 1);
}

void TWireImageCarousel::SwitchTo(int AIndex)
{
    if (Count() < 2 || AIndex < 0 || AIndex >= Count())
        return;
    // Selecting in the run builds the switch.
    SetSelectedIndex(AIndex);
    // Has to follow the selection, which fills FSwitchEntry through DoBuildPreviewSwitch; started
    // earlier, it would run the former switch.
    StartInteraction(kFire, FSwitchEntry.get(), nullptr);
}

void TWireImageCarousel::DoBuildPreviewSwitch(int AOld, int ANew)
{
    BuildSwitchInteraction(AOld, ANew, FSwitchEntry.get());
}

void TWireImageCarousel::SetLinktoChildren(TWireLink* ALink)
{
    TWireComponent* item = SelectedItem();
    if (!item || !ALink)
        return;
    // The shown picture keeps a link of its own, made here when it has none. The values are copied
    // into it, so each picture can lead to a different page, and DoAfterSelectItem brings the
    // target back to the carousel.
    TWireLink* own = item->Links()->Count() > 0 ? item->Links()->Item(0) : item->AddLink(QString());
    own->SetTargetPageID(ALink->TargetPageID());
    own->FEventType = ALink->FEventType;
    own->FAnimate = ALink->FAnimate;
    own->FAnimateDuration = ALink->FAnimateDuration;
    own->FAnimateAutoDelay = ALink->FAnimateAutoDelay;
    item->update();
}

void TWireImageCarousel::JumpTo(int AIndex)
{
    // A refused jump returns before the timer is touched, so it does not interrupt the automatic
    // play.
    if (AIndex == SelectedIndex() || !FCanSkip)
        return;
    // The timer must not fire into the switch that starts now; doAfterInteractionFinish arms it
    // again.
    if (FAutoPlayTimer)
        FAutoPlayTimer->stop();
    SwitchTo(AIndex);
}

void TWireImageCarousel::doAfterInteractionFinish(bool AIsByTerminate)
{
    TWireContentPanelBase::doAfterInteractionFinish(AIsByTerminate);
    // A terminated switch ends the play altogether, so none of the steps that prepare the next one
    // run.
    if (AIsByTerminate) {
        ReleasePreview();
        return;
    }
    // Jumps are allowed again, and the items return to position 0 with only the selected one
    // shown, which is the state the next switch starts from.
    FCanSkip = true;
    ShowSelectedOnly();
    FitItems();
    if (TWireComponent* shown = SelectedItem())
        shown->setOpacity(1);
    if (FIndicatorLayer)
        FIndicatorLayer->update();
    UpdateAutoPlay();
}

TWireComponent* TWireImageCarousel::HitTestComponent(const QPointF& AScenePos)
{
    // In preview the carousel claims its whole area, so that marks, arrows and swipes work above
    // the pictures. While editing, or when there is no overlay, the base class decides.
    if (!GetIsPreview() || !FIndicatorLayer)
        return TWireContentPanelBase::HitTestComponent(AScenePos);
    return isVisible() && contains(mapFromScene(AScenePos)) ? this : nullptr;
}

void TWireImageCarousel::MouseDown(Qt::MouseButton AButton, TShiftState AShift, float AX, float AY)
{
    if (!GetIsPreview()) {
        TWireContentPanelBase::MouseDown(AButton, AShift, AX, AY);
        // A double click on the canvas opens the picture dialog.
        if (AButton == Qt::LeftButton && AShift.testFlag(TShiftStateFlag::ssDouble) && ParentGroup()
            && ParentGroup()->SelItems().contains(this))
            OpenImageDialog();
        return;
    }
    if (AButton != Qt::LeftButton)
        return;
    const QPointF p(AX, AY);
    FDownPos = p;
    // Cleared for each press, so a press that ends on a mark or an arrow leaves nothing for
    // MouseUp to act on.
    FPress = false;
    FPressed = nullptr;
    if (Count() > 0 && FIsShowIndicator) {
        const QList<QRectF> marks = IndicatorRects();
        for (int i = 0; i < marks.size(); ++i)
            if (marks[i].contains(p)) {
                JumpTo(i);
                return;
            }
        // An arrow uses up the press even at the first or last picture, so the picture below does
        // not react to it.
        if (BackRect().contains(p)) {
            if (SelectedIndex() > 0)
                JumpTo(SelectedIndex() - 1);
            return;
        }
        if (NextRect().contains(p)) {
            if (SelectedIndex() + 1 < Count())
                JumpTo(SelectedIndex() + 1);
            return;
        }
    }
    // A press made during a running switch does not count, and its release is then neither a swipe
    // nor a click.
    FPress = FCanSkip;
    // The shown picture sees the press: a click on it runs its own link and interactions.
    if (TWireComponent* item = SelectedItem()) {
        if (IsMobileDocument())
            item->SetIsIgnoreLongPress(true);
        FPressed = item;
        // The item expects positions in its own coordinates, which differ from the carousel's when
        // it is shifted.
        const QPointF local = item->mapFromItem(this, p);
        item->MouseDown(AButton, AShift, float(local.x()), float(local.y()));
    }
}

void TWireImageCarousel::MouseMove(TShiftState AShift, float AX, float AY)
{
    // The arrows appear only while the pointer is over them, and they do not change during a press
    // that may become a swipe.
    if (GetIsPreview() && !FPress && FIsShowIndicator) {
        const QPointF p(AX, AY);
        const bool back = BackRect().contains(p), next = NextRect().contains(p);
        // Repaints only when an arrow appears or disappears, not on each move.
        if (back != FShowBack || next != FShowNext) {
            FShowBack = back;
            FShowNext = next;
            if (FIndicatorLayer)
                FIndicatorLayer->update();
        }
    }
    TWireContentPanelBase::MouseMove(AShift, AX, AY);
}

void TWireImageCarousel::DoMouseLeave()
{
    TWireContentPanelBase::DoMouseLeave();
    if (FShowBack || FShowNext) {
        FShowBack = FShowNext = false;
        if (FIndicatorLayer)
            FIndicatorLayer->update();
    }
}

void TWireImageCarousel::MouseUp(Qt::MouseButton AButton, TShiftState AShift, float AX, float AY)
{
    if (!GetIsPreview()) {
        TWireContentPanelBase::MouseUp(AButton, AShift, AX, AY);
        return;
    }
    // Without an accepted left press the release is dropped, and the remembered item is forgotten
    // with it.
    if (AButton != Qt::LeftButton || !FPress) {
        FPressed = nullptr;
        return;
    }
    FPress = false;
    const QPointF p(AX, AY);
    const double dx = p.x() - FDownPos.x();
    // The pointer turns null if the item is deleted meanwhile. The member is cleared before the
    // jump or the release runs, so neither finds an old press.
    QPointer<TWireComponent> pressed = FPressed;
    FPressed = nullptr;
    // A press at x = 200 released at 140 gives -60 and shows the next picture; a move of exactly
    // 50 still counts as a click. A swipe does not reach the picture as a release, not even at the
    // end of the list where nothing follows.
    if (Count() > 0 && dx < -kSwipeDistance) {
        if (Count() >= 2 && SelectedIndex() + 1 < Count())
            JumpTo(SelectedIndex() + 1);
        return;
    }
    if (Count() > 0 && dx > kSwipeDistance) {
        if (SelectedIndex() > 0)
            JumpTo(SelectedIndex() - 1);
        return;
    }
    if (pressed) {
        const QPointF local = pressed->mapFromItem(this, p);
        pressed->MouseUp(AButton, AShift, float(local.x()), float(local.y()));
    }
}

void TWireImageCarousel::DoSetPropInitiaToInspector()
{
    TWireContentPanelBase::DoSetPropInitiaToInspector();
    EnablePropertyInInspector(QStringLiteral("Alpha100"), false);
    // Applies the same rules as SetIsShowIndicator and SetIsAutoPlay, so the rows also match when
    // the inspector is filled anew.
    for (const char* row : {"IndicatorColor", "IndicatorType", "IndicatorDirection"})
        EnablePropertyInInspector(QString::fromLatin1(row), FIsShowIndicator);
    EnablePropertyInInspector(QStringLiteral("PlayInterval"), FIsAutoPlay);
}

// ---- stored form ----

void TWireImageCarousel::PropertyToXML(pugi::xml_node AComNode)
{
    TWireContentPanelBase::PropertyToXML(AComNode);
    TWireComXmlReader& r = *XmlReader();
    r.SetComXmlNode(AComNode);
    r.WriteXmlBoolean(QStringLiteral("isAutoPlay"), FIsAutoPlay);
    r.WriteXmlString(QStringLiteral("indicatorDirection"), WireEnumName(FIndicatorDirection));
    r.WriteXmlString(QStringLiteral("indicatorType"), WireEnumName(FIndicatorType));
    r.WriteXmlColor(QStringLiteral("indicatorColor"), FIndicatorColor);
    r.WriteXmlBoolean(QStringLiteral("isShowIndicator"), FIsShowIndicator);
    r.WriteXmlString(QStringLiteral("fitMode"), WireEnumName(FFitMode));
}

void TWireImageCarousel::XMLToProperty(const pugi::xml_node& AComNode)
{
    TWireContentPanelBase::XMLToProperty(AComNode);
    TWireComXmlReader& r = *XmlReader();
    r.SetComXmlNode(AComNode);
    // A text that is no number keeps the default interval; a number is kept as it is.
    bool ok = false;
    // Only whole numbers are accepted, so an empty text or "2500.5" leads to the default of 6000.
    const qint64 interval = r.ReadXmlString(QStringLiteral("playInterval")).trimmed().toLongLong(&ok);
    PlayInterval()->CopyFromNewDatas(ok ? float(interval) : 6000.0f, 1000, 100000, 500);
    FIsAutoPlay = r.ReadXmlBoolean(QStringLiteral("isAutoPlay"));
    FIndicatorDirection = r.ReadXmlEnum<TImageSliderIndicatorDirection>(QStringLiteral("indicatorDirection"));
    FIndicatorType = r.ReadXmlEnum<TImageSliderIndicatorType>(QStringLiteral("indicatorType"));
    FIndicatorColor = r.ReadXmlColor(QStringLiteral("indicatorColor"));
    // These two go through their setters, which also update the inspector rows and pass the fit
    // mode on to the items present.
    SetIsShowIndicator(r.ReadXmlBoolean(QStringLiteral("isShowIndicator")));
    SetFitMode(r.ReadXmlEnum<TImageCarouselFitMode>(QStringLiteral("fitMode")));
}

#include "moc_UWireImageCarousel.cpp"
