/*
 * Builds the cards of a page flow chart, loads their pictures, has the link lines between them
 * routed, and answers clicks, keys and picture export. LoadPages drives it: old cards are cleared,
 * new ones measured, laid out and placed, then pictures near the view start loading and a separate
 * thread routes the lines. Pictures are read or drawn in a thread pool and lines on their own
 * thread; both work on copies and post results back, so cards and scene change on the interface's
 * thread. Load sequences, cancel flags and a routing generation sort out late answers. Completion
 * needs finished cards, idle routing and no pending scroll tick.
 */
#include "flowchart/UPageFlowContent.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGraphicsScene>
#include <QKeyEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QSaveFile>
#include <QThread>
#include <QThreadPool>
#include <QScrollBar>
#include <QTimer>
#include <cmath>
#include <pugixml.hpp>

#include "PCommon/Pages/UWireAbstractDocument.h"
#include "PCommon/Pages/UWirePageDocument.h"
#include "components/kinds/UWirePageXmlBuild.h"
#include "PWirefold/Export/UPageRenderPool.h"
#include "Tavren/Tavren.Error.h"
#include "Tavren/Tavren.Logger.h"
#include "Tavren/UQueuedCall.h"
#include "flowchart/UFlowChartImageCache.h"
#include "flowchart/ULinkLineDrawingboard.h"
#include "flowchart/UMapArray.h"
#include "flowchart/UPageFlowLayout.h"

namespace {

// Rounds each edge by itself to the nearest whole number, ties going to the even one under the
// default rounding mode: 10.5 gives 10, 11.5 gives 12. The width may therefore differ by one from
// the rounded width.
TLinkRect RoundedRect(const QRectF& R)
{
    return TLinkRect{int(std::nearbyint(R.left())), int(std::nearbyint(R.top())), int(std::nearbyint(R.right())),
                     int(std::nearbyint(R.bottom()))};
}

// Cuts toward zero instead: a left edge at 10.9 gives 10.
TLinkRect TruncatedRect(const QRectF& R)
{
    return TLinkRect{int(R.left()), int(R.top()), int(R.right()), int(R.bottom())};
}

} // namespace

// ---- TPageFlowLoading ----

void TPageFlowLoading::Add(TPageFlowItem* AItem)
{
    // A null card or one already listed is skipped, so a single Remove is enough to take a card
    // off again.
    if (AItem && !FList.contains(AItem))
        FList.append(AItem);
}

void TPageFlowLoading::Remove(TPageFlowItem* AItem)
{
    // The check runs only if the card was really listed. FinishLoad and the card's destructor both
    // come here, and the second call must not report completion again.
    if (FList.removeOne(AItem))
        Check();
}

void TPageFlowLoading::AfterLoading()
{
    // The count goes down before the check, so the check already sees this bracket as closed.
    --FCounting;
    Check();
}

// LoadDone speaks for the cards alone. CheckLoadDone, connected to it, also looks at the routing
// and the scroll timer before a waiter is answered.
void TPageFlowLoading::Check()
{
    if (IsLoadDone())
        emit LoadDone();
}

// ---- TPageFlowItem ----

namespace {

constexpr TAlphaColor SelectionBarColor = 0xFF41C7D6;

// Ties go up, unlike in RoundedRect: 2.5 gives 3. LoadPages rounds the default page by the same
// formula, so a page of default size fills its slot exactly.
int RoundHalfUp(double AValue)
{
    return int(std::floor(AValue + 0.5));
}

QFont CardFont(bool ASelected)
{
    QFont font;
    font.setPixelSize(ASelected ? 13 : 11);
    font.setBold(ASelected);
    return font;
}

} // namespace

// Page size and link areas are gathered here, before there is a picture, because the layout
// measures the card and the routing copies its links soon after construction. The content's
// project must be set by then, as LoadPages does.
TPageFlowItem::TPageFlowItem(TPageFlowChartContent* AContent, TWirePage* APage)
    : FContent(AContent), FPage(APage), FFacts(TShellPageFacts::Of(APage))
{
    // A page without usable facts is treated as a default page of the project, so the card still
    // gets a size that can be laid out.
    if (!FFacts.Valid || FFacts.PageSize.isEmpty()) {
        FFacts.Platform = AContent->Project().WirePlatform;
        FFacts.Orientation = AContent->Project().ScreenOrientation;
        FFacts.PageSize = AContent->Project().FDefaultPageSize;
    }
    // The link areas: those kept with the page's cached picture while the page is unchanged,
    // else read from the page as the chart draws it (included pages and masters expanded).
    if (const TFlowChartImageItem* hit = AContent->ImageCache()->Query(APage)) {
        // On a hit the page's XML is not built at all; StartQuickPreview builds it later if a
        // picture has to be drawn.
        FOrginalLinkAreaList = hit->LinkAreaList;
    } else {
        // A failure here costs the page links but not its card: it is logged and the chart is
        // built on.
        try {
            // Kept beyond the constructor so that the first drawing need not build it again;
            // FinishLoad lets it go.
            FXmlDocument = std::shared_ptr<const pugi::xml_document>(BuildPageFlowXML(APage));
            if (FXmlDocument)
                LoadPageLinkAreas(FOrginalLinkAreaList, *FXmlDocument);
            else if (Pages::TWirePageDocument* doc = APage->PageDocument())
                LoadPageLinkAreas(FOrginalLinkAreaList, doc->XmlDocument());
        } catch (const std::exception& e) {
            TLogger::GetInstance()->Error(
                QStringLiteral("Flow chart: the links of %1 cannot be read: %2").arg(APage->ID(), ExceptionMessage(e)));
        }
    }
    // The frame is painted under the card's own drawing: the picture lies in its screen.
    FShellBox = new TShellBox(this);
    FShellBox->setFlag(QGraphicsItem::ItemStacksBehindParent);
    FShellBox->setAcceptedMouseButtons(Qt::NoButton);
    FShellBox->SetShowStatusBar(false);
    // CalcDeviceShellSize measures with the same stretch mode. If the two differ, the frame drawn
    // no longer matches the size the layout reserved for it.
    FShellBox->SetScreenBorderStretchMode(TScreenBorderStretchMode::bmEqualityMin);
}

TPageFlowItem::~TPageFlowItem()
{
    // Work still running in the pool holds its own reference to the flag and sees it after the
    // card has gone; its posted answer then finds a null QPointer and is dropped.
    if (FCancel)
        FCancel->store(true);
    // A card deleted in the middle of loading must leave the list, or the chart would go on
    // waiting for it.
    FContent->FLoading.Remove(this);
}

QSize TPageFlowItem::GetPageLayerSize() const
{
    const float scale = FContent->Params().PageScale();
    return QSize(RoundHalfUp(FFacts.PageSize.width() * scale), RoundHalfUp(FFacts.PageSize.height() * scale));
}

// Gives the size the layout reserves, which must agree with what RealignContent later places
// inside the card.
QSizeF TPageFlowItem::MeasureSize() const
{
    const QSize page = GetPageLayerSize();
    const bool shell = FContent->Params().IsShowDeviceShell();
    QSizeF size = shell ? QSizeF(TPageFlowChartContent::CalcDeviceShellSize(page, FFacts.Platform, FFacts.Orientation))
                        : QSizeF(page);
    // A narrow page still takes a default slot's width.
    const double defaultWidth = FContent->Project().FDefaultPageSize.width() * double(FContent->Params().PageScale());
    // The missing width is added to the framed size as well. With a default width of 375, a page
    // 320 wide and scale 0.5, the page takes 160, the slot 187.5, and the card gains 27 after the
    // cut.
    if (defaultWidth > page.width())
        size.setWidth(size.width() + std::trunc(defaultWidth - page.width()));
    // 48 is the 39 and 9 that RealignContent puts above the picture; the index title adds its 12
    // and makes 60. Change these numbers together.
    size.setHeight(size.height() + (FContent->Params().IsShowPageIndexTitle ? 60 : 48));
    return size;
}

// Stacks index title, title, selection bar and display from top to bottom, y being the running top
// edge. LoadPages passes the width that MeasureSize gave and the height the layout chose.
void TPageFlowItem::RealignContent(double AWidth, double ARowHeight)
{
    // Must come before FSize and FTitleRect change, since boundingRect is computed from both and
    // the scene needs to know the old area.
    prepareGeometryChange();
    const TFlowChartParams& params = FContent->Params();
    double y = 0;
    if (params.IsShowPageIndexTitle) {
        FIndexTitleRect = QRectF(0, 0, AWidth, 12);
        y = 12;
    } else {
        FIndexTitleRect = QRectF();
    }
    // The title has at least 120 pixels: on a card 80 wide it starts at -20 and hangs over by 20
    // on both sides.
    FTitleRect = AWidth <= 120 ? QRectF((AWidth - 120) / 2, y, 120, 35) : QRectF(0, y, AWidth, 35);
    y += 39;
    // The bar is 60 wide, or on a narrow card 4 short of each side: a card 50 wide gets a bar of
    // 42 starting at 4.
    const double bar = AWidth <= 60 ? AWidth - 8 : 60;
    FSelectionBarRect = QRectF((AWidth - bar) / 2, y, bar, 3);
    y += 9;
    const QSize page = GetPageLayerSize();
    // Filled only when a frame is shown. Without one it stays empty, so FImagePos becomes (0, 0)
    // and the picture starts at the display's corner.
    QRectF screen;
    const bool shell = params.IsShowDeviceShell();
    const QSize display =
        shell ? TPageFlowChartContent::CalcDeviceShellSize(page, FFacts.Platform, FFacts.Orientation, &screen) : page;
    FDisplayRect = QRectF(QPointF(0, y), QSizeF(display));
    FShellBox->setVisible(shell);
    FShellBox->SetShellType(FFacts.Platform == TWirePlatform::WtMobile ? TShellType::stIOS : TShellType::stIPad);
    FShellBox->SetDirection(FFacts.Orientation == TWireScreenOrientation::WoLandscape ? TDirection::SmHori
                                                                                       : TDirection::SmVert);
    FShellBox->SetSize(QSizeF(display));
    FShellBox->setPos(FDisplayRect.topLeft());
    RefreshDeviceShellParam();
    FImagePos = screen.topLeft();
    // The card takes the height it is given, but is not made shorter than its own drawing.
    FSize = QSizeF(AWidth, std::max(ARowHeight, FDisplayRect.bottom()));
    update();
}

// Sets neither size nor position of the frame, so it can run alone when the frame's look changes
// and also as a step of RealignContent.
void TPageFlowItem::RefreshDeviceShellParam()
{
    const TFlowChartParams& params = FContent->Params();
    FShellBox->SetShellBackground(params.ShellBackgroundColor());
    FShellBox->SetShowVolumnButtons(params.ShellIsShowVolumnButtons());
    FShellBox->SetShellStyle(params.ShellStyle());
    FShellBox->SetShellBorderColor(params.ShellBorderColor());
    FShellBox->SetScreenBorderColor(params.ShellScreenBorderColor());
    FShellBox->SetScreenBorderVisible(params.ShellScreenBorderVisible());
    FShellBox->update();
}

QRectF TPageFlowItem::boundingRect() const
{
    // The title of a narrow card reaches beyond FSize; what is painted outside this rectangle
    // would not be repainted reliably.
    return QRectF(QPointF(0, 0), FSize).united(FTitleRect);
}

// In scene coordinates and including the device frame, but not the titles. Hit testing and routing
// both use this area.
QRectF TPageFlowItem::ContentBoundRect() const
{
    return QRectF(pos() + FDisplayRect.topLeft(), FDisplayRect.size());
}

// Takes link areas from page to scene coordinates, so the card must have been placed and realigned
// before. The scaled edge is cut to a whole number, then shifted: Left 25 at scale 0.5 with dx 100
// gives 12 + 100 = 112. The shift is one whole number per axis, the same for the card's areas,
// which keeps them in place relative to each other.
QList<TLinkArea> TPageFlowItem::ContentLinkAreas() const
{
    QList<TLinkArea> out;
    const float scale = FContent->Params().PageScale();
    const int dx = int(pos().x()) + int(FDisplayRect.left()) + int(FImagePos.x());
    const int dy = int(pos().y()) + int(FDisplayRect.top()) + int(FImagePos.y());
    for (const TLinkArea& a : FOrginalLinkAreaList)
        out.append({TLinkRect{int(a.Rect.Left * scale) + dx, int(a.Rect.Top * scale) + dy, int(a.Rect.Right * scale) + dx,
                              int(a.Rect.Bottom * scale) + dy},
                    a.PageID});
    return out;
}

void TPageFlowItem::SetSelected(bool AValue)
{
    FSelected = AValue;
    update();
}

void TPageFlowItem::paint(QPainter* P, const QStyleOptionGraphicsItem*, QWidget*)
{
    const TFlowChartParams& params = FContent->Params();
    // The clip set further down and the card's font and pen must not reach the items painted next.
    P->save();
    P->setFont(CardFont(FSelected));
    if (!FIndexTitleRect.isEmpty()) {
        P->setPen(QColor::fromRgba(params.PageIndexTitleColor()));
        P->drawText(FIndexTitleRect, Qt::AlignCenter | Qt::TextWordWrap, FPage->IndexTitle());
    }
    P->setPen(QColor::fromRgba(params.PageTitleColor()));
    // The title wraps, so it is shortened to twice the rectangle's width, about two lines: a width
    // of 120 allows 240 pixels of text.
    P->drawText(FTitleRect, Qt::AlignHCenter | Qt::AlignBottom | Qt::TextWordWrap,
                P->fontMetrics().elidedText(FPage->Title(), Qt::ElideRight, int(FTitleRect.width()) * 2));
    if (FSelected)
        P->fillRect(FSelectionBarRect, QColor::fromRgba(SelectionBarColor));
    // The page's area: white until its picture has come.
    const QRectF page(FDisplayRect.topLeft() + FImagePos, QSizeF(GetPageLayerSize()));
    if (FPicture.isNull()) {
        // With a frame nothing is filled here, because the frame lies under the card's drawing and
        // a fill would cover its screen.
        if (!FShellBox->isVisible())
            P->fillRect(page, Qt::white);
    } else {
        P->setClipRect(page, Qt::IntersectClip);
        // FPictureOrigin is the point in the picture that falls on the page's corner. With an
        // origin of (10, 5) the picture starts 10 left of and 5 above the page, and the clip cuts
        // off the surplus.
        P->drawImage(page.topLeft() - FPictureOrigin, FPicture);
    }
    P->restore();
}

void TPageFlowItem::StartLoadPage()
{
    // EndLoadPage leaves the loading flag set, so a cancelled card is not started again until its
    // outstanding answer has passed through FinishLoad.
    if (FStates.testFlag(TNodeLoadState::wsLoading))
        return;
    // Listed before the load begins, since LoadPageImage can finish within the call and FinishLoad
    // must find the card in the list.
    FContent->FLoading.Add(this);
    // The plain assignment also clears a cancel flag left over from RecylePage or EndLoadPage.
    FStates = TNodeLoadState::wsLoading;
    if (FCancel)
        FCancel->store(true);
    // A new flag instead of resetting the old one: work from an earlier load still holds the old
    // flag and must continue to see it as cancelled.
    FCancel = std::make_shared<std::atomic_bool>(false);
    // Numbers this load, so that PictureArrived can tell its answer from that of an earlier one.
    ++FLoadSequence;
    LoadPageImage();
}

// Tries the cheapest source first: the picture the card still holds, then the cached file, and
// last a fresh drawing of the page.
void TPageFlowItem::LoadPageImage()
{
    if (!FPicture.isNull()) {
        FinishLoad();
        return;
    }
    // The scale is part of the query because a picture drawn at another scale would not fit the
    // card.
    const float scale = FContent->Params().PageScale();
    const TFlowCacheQuery query{FPage->ID(), FPage->RandomCode(), scale, QString()};
    if (const TFlowChartImageItem* hit = FContent->ImageCache()->Query(FPage, query)) {
        // Read on a loading thread: decoding a picture is no work for the interface.
        const QString file = hit->FileName(FContent->ImageCache()->Folder());
        const QPointF origin = hit->Origin;
        // The flag itself is captured, not the member, which the next StartLoadPage replaces.
        const auto cancel = FCancel;
        const quint64 sequence = FLoadSequence;
        // The answer goes through the content, which outlives every loading thread's work;
        // the card is looked at on the interface's thread only.
        QPointer<TPageFlowItem> self(this);
        TPageFlowChartContent* content = FContent;
        StartInPool(*FContent->FLoadPool, [self, content, file, origin, cancel, sequence] {
            // A cancelled job skips the reading but still posts an answer with an empty image: the
            // card stays in the loading list until PictureArrived has run for it.
            QImage image = cancel->load() ? QImage() : TFlowChartImageCache::ReadBitmap(file);
            QueueCall(
                content,
                [self, image = std::move(image), origin, sequence] {
                    if (self)
                        self->PictureArrived(sequence, image, QByteArray(), origin, true, QString());
                });
        });
        return;
    }
    StartQuickPreview();
}

// Draws the page in the pool. Comes either from LoadPageImage, when the cache has no picture, or
// from PictureArrived, when the cached file proved unreadable.
void TPageFlowItem::StartQuickPreview()
{
    // The document from the constructor is used if it is still there. It is missing after a cache
    // hit at construction or once an earlier load has released it.
    if (!FXmlDocument) {
        try {
            FXmlDocument = std::shared_ptr<const pugi::xml_document>(BuildPageFlowXML(FPage));
        } catch (const std::exception& e) {
            TLogger::GetInstance()->Error(
                QStringLiteral("Flow chart: the page %1 cannot be built: %2").arg(FPage->ID(), ExceptionMessage(e)));
        }
    }
    // What the loading thread needs is copied here: it never reads the page.
    TPageRenderInput input = TPageRenderInput::FromPage(FPage, FContent->Project());
    // The expanded document replaces the page's own only where the input carries XML at all.
    // Ownership is shared, so FinishLoad may reset the member while the job still reads the
    // document.
    if (FXmlDocument && input.Xml)
        input.Xml = FXmlDocument;
    TExportOptions options;
    // The card paints the picture without scaling, so it must be rendered at the scale the card
    // was measured with.
    options.Scale = FContent->Params().PageScale();
    options.IsIncludeDeviceShell = false;  // the card draws the frame itself
    options.IsIncludeBorderLine = false;
    options.IsIncludeCommentComs = false;
    options.SetIsTransparentBackground(false);
    const auto cancel = FCancel;
    const quint64 sequence = FLoadSequence;
    QPointer<TPageFlowItem> self(this);
    TPageFlowChartContent* content = FContent;
    StartInPool(*FContent->FLoadPool, [self, content, input = std::move(input), options, cancel, sequence] {
        TPageRenderResult r;
        // The flag is looked at before drawing and again before encoding, the two costly steps.
        // Encoding here spares the interface's thread that work when the picture is put into the
        // cache.
        if (!cancel->load()) {
            r = TPageRenderPool::RenderOne(input, options);
            if (!r.Failed() && !r.Image.isNull() && !cancel->load())
                r.Encoded = TFlowChartImageCache::EncodePng(r.Image);
        }
        QueueCall(
            content,
            [self, r = std::move(r), sequence] {
                if (self)
                    self->PictureArrived(sequence, r.Image, r.Encoded, r.Origin, false, r.Failed() ? r.Failure : QString());
            });
    });
}

// Runs on the interface's thread for cached and freshly drawn pictures alike. Except for a
// superseded answer and the redraw below, each path must reach FinishLoad, or the card stays in
// the loading list.
void TPageFlowItem::PictureArrived(quint64 ASequence, QImage AImage, QByteArray AEncoded, QPointF AOrigin,
                                   bool AFromCache, const QString& AFailure)
{
    if (ASequence != FLoadSequence)
        return;  // a load that was started again since
    // A cancelled load drops its picture and its failure but is still finished below.
    if (!FStates.testFlag(TNodeLoadState::wsCancelLoading)) {
        if (AFromCache && AImage.isNull()) {
            // The cache dropped an unreadable file: the page is drawn anew.
            StartQuickPreview();
            // Returns without finishing: the card stays listed as loading, and the drawing goes on
            // under the same sequence number and cancel flag.
            return;
        }
        if (!AFailure.isEmpty())
            TLogger::GetInstance()->Error(
                QStringLiteral("Flow chart: the page %1 cannot be drawn: %2").arg(FPage->ID(), AFailure));
        FPicture = std::move(AImage);
        FPictureOrigin = AOrigin;
        // A placeholder for a page that could not be drawn is not kept.
        if (!AFromCache && AFailure.isEmpty() && !FPicture.isNull())
            FContent->ImageCache()->Put(FPage, FPicture, FOrginalLinkAreaList, FContent->Params().PageScale(),
                                        FPictureOrigin, QString(), AEncoded);
    }
    FinishLoad();
}

void TPageFlowItem::FinishLoad()
{
    FXmlDocument.reset();
    // After a cancel the card counts as not loaded and is taken up by the next range load.
    // Otherwise it counts as loaded, even if drawing failed, so a broken page is not tried again
    // at each scroll tick.
    FStates = FStates.testFlag(TNodeLoadState::wsCancelLoading) ? TNodeLoadStates(TNodeLoadState::wsNoneLoad)
                                                                 : TNodeLoadStates(TNodeLoadState::wsLoaded);
    update();
    // Last: it may report that the chart is load-done.
    FContent->FLoading.Remove(this);
}

// Frees the picture of a card that is out of range. Size, position and link areas stay, so the
// layout and the lines are unaffected, and coming back into range starts a new load.
void TPageFlowItem::RecylePage()
{
    FStates = TNodeLoadState::wsNoneLoad | TNodeLoadState::wsCancelLoading;
    FPicture = QImage();
    FPictureOrigin = QPointF();
    if (FCancel)
        FCancel->store(true);
    update();
}

// Only marks the load as cancelled. The card remains in the loading list until its answer arrives,
// so completion is reported after the pool's work for it has ended.
void TPageFlowItem::EndLoadPage()
{
    FStates |= TNodeLoadState::wsCancelLoading;
    if (FCancel)
        FCancel->store(true);
}

// ---- TPageFlowChartContent ----

TPageFlowChartContent::TPageFlowChartContent(QObject* AOwner, const QString& ACacheFolder)
    : QObject(AOwner), FScene(new QGraphicsScene(this)), FLinkLines(std::make_shared<TDocumentLinkLines>()),
      FImageCache(std::make_unique<TFlowChartImageCache>(ACacheFolder))
{
    // Must be done before the first LoadPages, since the cards query the cache in their
    // constructors.
    FImageCache->Load();
    FLoadPool = std::make_unique<QThreadPool>();
    // Between one and eight threads: a machine reporting 16 gets 8.
    FLoadPool->setMaxThreadCount(std::clamp(QThread::idealThreadCount(), 1, 8));
    connect(&FLoading, &TPageFlowLoading::LoadDone, this, &TPageFlowChartContent::CheckLoadDone);
    FScrollTimer = new QTimer(this);
    // Single-shot with a short interval: a burst of scroll events keeps restarting it and ends in
    // one range load.
    FScrollTimer->setSingleShot(true);
    FScrollTimer->setInterval(1);
    connect(FScrollTimer, &QTimer::timeout, this, &TPageFlowChartContent::ScrollTimerTick);
    // The board keeps the plain pointer. RoutingFinished therefore moves new lines into this same
    // object and does not replace it.
    FBoard = new TLinkLineDrawingboard(FLinkLines.get());
    FBoard->SetParams(&FParams);
    // Puts the board above the cards, whose z value is left at 0, so lines cover cards and clicks
    // reach the board first.
    FBoard->setZValue(1000);
    connect(FBoard, &TLinkLineDrawingboard::Clicked, this,
            [this](TLinkLineDrawingboard*, QPointF APoint, TClickType AType) {
                DrawingboardClick(APoint, AType == TClickType::mtDbClick);
            });
    connect(FBoard, &TLinkLineDrawingboard::KeyPressed, this,
            [this](TLinkLineDrawingboard*, QKeyEvent* AEvent) { DrawingboardKeyDown(AEvent); });
    FScene->addItem(FBoard);
    FScene->setBackgroundBrush(QColor::fromRgba(FParams.BackgroundColor()));
    // FInLoad keeps out changes raised while LoadPages itself sets parameters; otherwise a load
    // could start inside the load.
    connect(&FParams, &TFlowChartParams::Changed, this, [this](TParamChangeType AKind) {
        if (AKind == TParamChangeType::ctRepaint) {
            FScene->setBackgroundBrush(QColor::fromRgba(FParams.BackgroundColor()));
            FBoard->update();
        } else if ((AKind == TParamChangeType::ctReload || AKind == TParamChangeType::ctMakeFlow) && !FInLoad
                   && !FPageList.isEmpty()) {
            // A change made while the lines are still routed would otherwise be lost: the
            // routing is short, so it is finished first.
            WaitForRouting();
            // Passed as a reload, so the scale now set is kept even where the default scale is in
            // use. For ctMakeFlow the listener of the signal decides what to build.
            if (AKind != TParamChangeType::ctMakeFlow)
                LoadPages(FPageList, FProject, FAvailableWidth, true);
            else
                emit MakeFlowRequested();
        } else if (AKind == TParamChangeType::ctRefreshShell) {
            // The frames are drawn by the cards: their pictures stay.
            for (TPageFlowItem* item : FItems)
                item->RefreshDeviceShellParam();
        } else if (AKind == TParamChangeType::ctRefreshPageTitle) {
            for (TPageFlowItem* item : FItems)
                item->RefreshTitleParam();
        }
    });
}

TPageFlowChartContent::~TPageFlowChartContent()
{
    // Pictures that still arrive touch no page: the project may be closed by now.
    for (TPageFlowItem* item : FItems)
        item->EndLoadPage();
    // The thread must be joined before its std::thread member is destroyed, which would otherwise
    // end the program.
    WaitForRouting();
    // Both senders are members of this object and can still signal while the cards go; their
    // handlers must not run in a content that is being taken down.
    disconnect(&FParams, nullptr, this, nullptr);
    disconnect(&FLoading, nullptr, this, nullptr);
    FPageLoadDoneProc = nullptr;
    // The pictures on their way are dropped with their cards.
    ClearItems();
    FImageCache->Save();
}

// On return the routing result has been taken and the state is idle again. Pictures posted to this
// object are delivered by the same call, so PictureArrived and a waiter's callback may run in
// here.
void TPageFlowChartContent::WaitForRouting()
{
    if (FRouting.joinable())
        FRouting.join();
    // The result is posted to this thread: take it now.
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
}

// Order matters: selection first, then cancel, then wait for the pool, and only then delete the
// cards.
void TPageFlowChartContent::ClearItems()
{
    // Set directly and not through SetCurrentSelected, so clearing the cards sends no
    // SelectedPageChanged.
    FCurrentSelected = nullptr;
    FBoard->SetCurrentPage(nullptr);
    FBoard->SetSelectedLinkLinePath(nullptr);
    // No page is drawn for the old cards while the new ones are built from the same pages.
    for (TPageFlowItem* item : FItems)
        item->EndLoadPage();
    // Drops jobs that have not begun; waitForDone then lets the running ones end, which the cancel
    // flags shorten.
    FLoadPool->clear();
    FLoadPool->waitForDone();
    // Completion is told once, when every card has gone.
    FLoading.BeforeLoading();
    for (TPageFlowItem* item : FItems)
        delete item;
    // Emptied before AfterLoading, whose completion signal may run a waiter's callback that must
    // not meet deleted cards.
    FItems.clear();
    FLoading.AfterLoading();
}

void TPageFlowChartContent::LoadPages(const QList<TWirePage*>& APages, const TWireProjectParams& AProject,
                                      int AAvailableWidth, bool AIsReload)
{
    // A call during routing is ignored. A caller whose load must not be lost has to finish the
    // routing first, as the handler of parameter changes does.
    if (FLoadingState == TFlowChartLoadingState::wsWorking)
        return;
    WaitForRouting();
    // Clears the flag when the function is left by an exception as well; a flag left set would
    // block later reloads.
    struct TLoadFlag {
        bool& F;
        explicit TLoadFlag(bool& AF) : F(AF) { F = true; }
        ~TLoadFlag() { F = false; }
    } inLoad(FInLoad);
    FPageList = APages;
    FProject = AProject;
    FAvailableWidth = AAvailableWidth;
    const QSize page = AProject.FDefaultPageSize.isEmpty() ? QSize(375, 667) : AProject.FDefaultPageSize;
    // Written back because the cards read the project from here, not from the argument, and rely
    // on a page size that is not empty.
    FProject.FDefaultPageSize = page;
    const auto outer = [&](QSize s) {
        return FParams.IsShowDeviceShell() ? CalcDeviceShellSize(s, AProject.WirePlatform, AProject.ScreenOrientation) : s;
    };
    FParams.DefaultPageScale = PageFlowLayout::CalcDefaultPageScale(AAvailableWidth, page, outer);
    // A first load takes the calculated scale if the default is wanted; a reload keeps the present
    // one. Zero is replaced in both cases, as cards would shrink to nothing.
    if ((FParams.IsUseDefaultPageScale && !AIsReload) || FParams.PageScale() == 0)
        FParams.SetPageScale(FParams.DefaultPageScale);
    const float scale = FParams.PageScale();
    // A page of 375 x 667 at scale 0.5 gives 187.5 x 333.5, rounded up to 188 x 334; with a device
    // frame, outer then adds the frame around it.
    FDefaultPageSize = outer(QSize(int(std::floor(page.width() * scale + 0.5)), int(std::floor(page.height() * scale + 0.5))));

    // The cards come without pictures: those near the view load theirs after the layout.
    ClearItems();
    for (TWirePage* p : APages) {
        auto* item = new TPageFlowItem(this, p);
        FScene->addItem(item);
        FItems.push_back(item);
    }

    // Layout.
    const int dw = FDefaultPageSize.width();
    int available;
    if (FParams.PageShowMode() == TFlowChartShowMode::smFixedRowPageSize) {
        // The width holds a left margin, the fixed number of cards with a gap after each, and one
        // pixel more: a slot of 188 and three cards give 100 + 288 * 3 + 1 = 965.
        FPageHorizontalInterval = 100;
        available = 100 + (100 + dw) * FParams.FixedRowPageCount() + 1;
    } else {
        // A view narrower than 500 is treated as 500 wide. The gap is then worked out from the
        // adjusted width.
        available = PageFlowLayout::AutoWrapAvailableWidth(std::max(AAvailableWidth, 500), dw);
        FPageHorizontalInterval = PageFlowLayout::CalcHorizontalInterval(available, dw);
    }
    FPageVerticalInterval = 200;
    std::vector<QSizeF> sizes;
    for (TPageFlowItem* item : FItems)
        sizes.push_back(item->MeasureSize());
    const PageFlowLayout::TLayout L = PageFlowLayout::LayoutItems(sizes, QSize(available, 500), FPageHorizontalInterval,
                                                                  FPageVerticalInterval, dw);
    // The layout returns its cards in the order of the sizes, so index i is the same card in
    // FItems, sizes and L.Cards.
    for (size_t i = 0; i < FItems.size(); ++i) {
        FItems[i]->setPos(L.Cards[i].Pos);
        FItems[i]->Row = L.Cards[i].Row;
        FItems[i]->Column = L.Cards[i].Column;
        FItems[i]->RealignContent(sizes[i].width(), L.Cards[i].Height);
    }
    FContentSize = L.ContentSize;
    FPageColumn = L.PageColumn;
    FPageRow = L.PageRow;
    FScene->setSceneRect(QRectF(QPointF(0, 0), QSizeF(FContentSize)));
    FBoard->SetSize(QSizeF(FContentSize));
    FBoard->setFocus();
    // Called directly and not through the timer, so the first pictures start at once.
    ScrollTimerTick();
    // Last, because it copies positions, grid places and link areas, which are final only after
    // the loop above.
    StartRouting();
}

// Shell type and direction are chosen as in RealignContent, so measured and drawn frames agree.
// AScreenRect may be null; if given, it receives the screen's place in the frame, cut to whole
// pixels.
QSize TPageFlowChartContent::CalcDeviceShellSize(QSize AContentSize, TWirePlatform APlatform,
                                                 TWireScreenOrientation AOrientation, QRectF* AScreenRect)
{
    QRectF screen;
    const QSize size = TShellBox::CalculateSizeByContentSize(
        QSizeF(AContentSize), screen, APlatform == TWirePlatform::WtMobile ? TShellType::stIOS : TShellType::stIPad,
        AOrientation == TWireScreenOrientation::WoLandscape ? TDirection::SmHori : TDirection::SmVert, false,
        TScreenBorderStretchMode::bmEqualityMin);
    if (AScreenRect)
        *AScreenRect = QRectF(int(screen.left()), int(screen.top()), int(screen.width()), int(screen.height()));
    return size;
}

// Three things must have ended, and the end of each leads to CheckLoadDone: the cards through
// LoadDone, the routing through RoutingFinished, the pending tick through ScrollTimerTick. A
// further condition here would need such a call too.
bool TPageFlowChartContent::IsPagesLoadDone() const
{
    // A pending scroll tick is a band move still to come: the pages in view are not settled.
    return FLoading.IsLoadDone() && FLoadingState == TFlowChartLoadingState::wsIdle && !FScrollTimer->isActive();
}

void TPageFlowChartContent::CheckLoadDone()
{
    if (!IsPagesLoadDone() || !FPageLoadDoneProc)
        return;
    // Taken out of the member before the call, so it runs once and may itself register the next
    // waiter.
    TLoadDoneProc proc = std::move(FPageLoadDoneProc);
    FPageLoadDoneProc = nullptr;
    proc();
}

// Calls back at once, within this call, if nothing is outstanding. Otherwise the callback is
// stored and replaces one stored before: there is room for a single waiter.
void TPageFlowChartContent::WaitLoadingDone(TLoadDoneProc AProc)
{
    if (IsPagesLoadDone()) {
        if (AProc)
            AProc();
        return;
    }
    FPageLoadDoneProc = std::move(AProc);
}

void TPageFlowChartContent::LoadDataByBaseLine(int ATop, int ABottom, TLoadDoneProc AProc)
{
    Q_ASSERT(ABottom >= ATop && ATop >= 0 && ABottom <= FContentSize.height());
    // Stored before the loading starts, since a range whose cards are all loaded reports
    // completion from inside LoadPagesInRange.
    FPageLoadDoneProc = std::move(AProc);
    LoadPagesInRange(ATop, ABottom);
}

void TPageFlowChartContent::TerminateLoadPages(TLoadDoneProc AProc)
{
    // Only the cards' own work stops; other users of the threads keep theirs.
    for (TPageFlowItem* item : FItems)
        item->EndLoadPage();
    WaitLoadingDone(std::move(AProc));
}

void TPageFlowChartContent::LoadPagesInRange(int ATop, int ABottom)
{
    Q_ASSERT(ABottom >= ATop);
    // Holds completion back until the loop is through. A card that still has its picture finishes
    // inside the loop and would otherwise report the chart as done before later cards have
    // started.
    FLoading.BeforeLoading();
    try {
        for (TPageFlowItem* item : FItems) {
            const QRectF bounds = item->CardBounds();
            const double t = bounds.top(), b = bounds.bottom();
            // Outside means that neither edge lies in the range and the card does not span it. For
            // the range 100 to 500, a card from 450 to 700 is in by its top edge, one from 50 to
            // 600 by spanning, and one from 600 to 800 is out.
            const bool outside = (t < ATop || t > ABottom) && (b < ATop || b > ABottom) && !(t < ATop && b > ABottom);
            if (outside) {
                // A card that is out of range but still loading is left to finish; a later range
                // load recycles it.
                if (item->IsLoaded())
                    item->RecylePage();
            } else if (!item->IsLoaded()) {
                item->StartLoadPage();
            }
        }
    } catch (...) {
        // The bracket must be closed on failure too, or completion would stay held back for good.
        FLoading.AfterLoading();
        throw;
    }
    FLoading.AfterLoading();
}

void TPageFlowChartContent::ViewportChanged()
{
    if (!FItems.empty())
        FScrollTimer->start();
}

void TPageFlowChartContent::ScrollTimerTick()
{
    // Needed for direct calls: a tick still pending would repeat the work and keep CheckLoadDone
    // below from answering.
    FScrollTimer->stop();
    // During an export the tiles decide which cards are loaded; a tick would recycle the ones
    // about to be painted.
    if (!FItems.empty() && !FExporting) {
        // Without a view there is nothing to limit the range, so the whole chart is loaded.
        if (!View) {
            LoadPagesInRange(0, FContentSize.height());
        } else {
            // One screen above and one below the view keep their pictures.
            const int top = int(View->mapToScene(QPoint(0, 0)).y());
            const int client = View->viewport()->height();
            // With the view at 1000 and 600 high the range is 399 to 2202. It may begin below
            // zero, since LoadPagesInRange merely compares edges.
            LoadPagesInRange(top - client - 1, top + client + client + 2);
        }
    }
    // A waiter held back by this pending tick is answered once nothing is left to load.
    CheckLoadDone();
}

// Turns a callback-style load into a blocking one. If AStart calls back at once, the loop is not
// entered.
void TPageFlowChartContent::RunUntilLoaded(const std::function<void(TLoadDoneProc)>& AStart)
{
    // Shared, because the callback is stored in the content and is not tied to this stack frame.
    auto done = std::make_shared<bool>(false);
    AStart([done] { *done = true; });
    // The pictures arrive as posted events; the user's input waits.
    while (!*done)
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::WaitForMoreEvents);
}

// An earlier routing must have been joined: assigning to a std::thread that is still joinable ends
// the program. LoadPages sees to that with WaitForRouting.
void TPageFlowChartContent::StartRouting()
{
    // What the thread needs, copied here: it never reads the cards.
    struct TCard {
        int Row, Column;
        TLinkRect Bound, Actual;
        QList<TLinkArea> Areas;
    };
    auto cards = std::make_shared<std::vector<TCard>>();
    // Finds a link's target card by page ID. If an ID occurs twice, the later card replaces the
    // earlier one.
    QHash<QString, int> indexOf;
    for (size_t i = 0; i < FItems.size(); ++i)
        indexOf.insert(FItems[i]->Page()->ID(), int(i));
    for (TPageFlowItem* item : FItems)
        cards->push_back({item->Row, item->Column, RoundedRect(item->CardBounds()),
                          TruncatedRect(item->ContentBoundRect()), item->ContentLinkAreas()});
    // Same order as cards, so pages[i] belongs to card i. The thread just hands the pointers on to
    // AddLinePath.
    std::vector<TWirePage*> pages;
    for (TPageFlowItem* item : FItems)
        pages.push_back(item->Page());
    const int hi = FPageHorizontalInterval, vi = FPageVerticalInterval, rows = FPageRow;
    // At least one more than the highest column in use, because Coords().Item asserts its ranges.
    const int cols = std::max(FPageColumn, [&] {
        int m = 0;
        for (const TCard& c : *cards)
            m = std::max(m, c.Column + 1);
        return m;
    }());
    const QSize content = FContentSize, slot = FDefaultPageSize;
    // Ties the result to this layout; RoutingFinished compares it with the generation then
    // current.
    const quint64 generation = ++FGeneration;
    FLoadingState = TFlowChartLoadingState::wsWorking;
    QPointer<TPageFlowChartContent> self(this);
    FRouting = std::thread([=, this] {
        auto lines = std::make_shared<TDocumentLinkLines>();
        QString failure;
        try {
            TFlowChartMaps maps;
            maps.HorizontalInterval = hi;
            maps.VerticalInterval = vi;
            maps.DefaultPageSize = slot;
            maps.Width = content.width();
            maps.Height = content.height();
            maps.Coords().SetSize(rows, cols);
            for (const TCard& c : *cards) {
                maps.Coords().Item(c.Row, c.Column).BoundRect = c.Bound;
                maps.Coords().Item(c.Row, c.Column).ActualRect = c.Actual;
            }
            // Lays out the default slots for the whole grid, including places without a card. With
            // a gap of 100 and slots of 188, the columns start at 100, 388 and 676. A row's height
            // comes from its card in column 0: a height of 382 puts the second row at 100 + 382 +
            // 200 = 682.
            int top = hi;
            for (int r = 0; r < rows; ++r) {
                const TLinkRect& first = maps.Coords().Item(r, 0).BoundRect;
                const int height = first.Bottom - first.Top;
                int left = hi;
                for (int c = 0; c < cols; ++c) {
                    maps.Coords().Item(r, c).DefaultRect = TLinkRect{left, top, left + slot.width(), top + height};
                    left += slot.width() + hi;
                }
                top += height + vi;
            }
            // Needs the complete coordinate grid and must precede the first GetLinkLinePath. It
            // raises for a layout without free margins, which ends in the handler below.
            maps.RefreshMapData();
            // The order shapes the result, since a new line is moved away from those routed before
            // it.
            for (size_t i = 0; i < cards->size(); ++i) {
                const TCard& c = (*cards)[i];
                for (const TLinkArea& a : c.Areas) {
                    const int target = indexOf.value(a.PageID, -1);
                    if (target < 0)
                        continue;  // a page the chart does not show
                    const TCard& t = (*cards)[size_t(target)];
                    lines->AddLinePath(pages[i], maps.GetLinkLinePath(a.Rect, c.Row, c.Column, t.Row, t.Column));
                }
            }
        } catch (const std::exception& e) {
            // No exception may leave the thread's function, as that would end the program. Lines
            // made so far are dropped: the chart shows the full set or none.
            failure = ExceptionMessage(e);
            lines = std::make_shared<TDocumentLinkLines>();
        } catch (...) {
            failure = QStringLiteral("Unknown error.");
            lines = std::make_shared<TDocumentLinkLines>();
        }
        QueueCall(
            self.data(), [self, generation, lines, failure] {
                if (self)
                    self->RoutingFinished(generation, lines, failure);
            });
    });
}

void TPageFlowChartContent::RoutingFinished(quint64 AGeneration, std::shared_ptr<TDocumentLinkLines> ALines,
                                            QString AFailure)
{
    // Posting was the thread's last act, so this wait is short. When called through WaitForRouting
    // the thread is already joined.
    if (FRouting.joinable())
        FRouting.join();
    FLoadingState = TFlowChartLoadingState::wsIdle;
    // Lines of an earlier layout do not fit the present cards and are dropped, but a waiter is
    // still answered.
    if (AGeneration != FGeneration) {
        CheckLoadDone();
        return;
    }
    FRoutingFailure = AFailure;
    if (!AFailure.isEmpty())
        TLogger::GetInstance()->Error(QStringLiteral("Flow chart: the lines cannot be routed: ") + AFailure);
    // The selected path is one of the lines about to be replaced, so the board must let go of it
    // first.
    FBoard->SetSelectedLinkLinePath(nullptr);
    *FLinkLines = std::move(*ALines);
    FBoard->update();
    emit RoutingDone();
    CheckLoadDone();
}

TPageFlowItem* TPageFlowChartContent::FindChartItemByPage(TWirePage* APage) const
{
    for (TPageFlowItem* item : FItems)
        if (item->Page() == APage)
            return item;
    return nullptr;
}

void TPageFlowChartContent::SetCurrentSelected(TPageFlowItem* AItem)
{
    // Choosing the same card again sends no second signal.
    if (AItem == FCurrentSelected)
        return;
    if (FCurrentSelected)
        FCurrentSelected->SetSelected(false);
    FCurrentSelected = AItem;
    if (AItem)
        AItem->SetSelected(true);
    FBoard->SetCurrentPage(AItem ? AItem->Page() : nullptr);
    emit SelectedPageChanged(AItem ? AItem->Page() : nullptr);
}

void TPageFlowChartContent::SelNone()
{
    SetCurrentSelected(nullptr);
    FBoard->SetSelectedLinkLinePath(nullptr);
}

void TPageFlowChartContent::DrawingboardClick(QPointF APoint, bool ADouble)
{
    if (!FEnable)
        return;
    // Cards and lines are tested against the same whole pixel.
    const QPoint p(int(std::nearbyint(APoint.x())), int(std::nearbyint(APoint.y())));
    TPageFlowItem* hit = nullptr;
    for (TPageFlowItem* item : FItems)
        if (item->ContentBoundRect().contains(p)) {
            hit = item;
            break;
        }
    if (!ADouble) {
        // A line wins over the card beneath it: the card selection then stays as it was. A click
        // that meets neither clears both selections.
        TLinkLinePath* line = FLinkLines->FinLinkLinePath(p);
        if (!line)
            SetCurrentSelected(hit);
        FBoard->SetSelectedLinkLinePath(line);
        return;
    }
    // Opening a page may close the chart, so it waits until no routing is running.
    if (hit && FLoadingState == TFlowChartLoadingState::wsIdle)
        DispatchDbClickPageEvent(hit->Page());
}

void TPageFlowChartContent::DispatchDbClickPageEvent(TWirePage* APage)
{
    // Further clicks and keys are ignored from here, so the page cannot be opened twice while the
    // signal is still pending.
    FEnable = false;
    // After the click's own handling has returned: the chart may close.
    QPointer<TPageFlowChartContent> self(this);
    QTimer::singleShot(0, this, [self, APage] {
        if (self)
            emit self->PageDoubleClicked(APage);
    });
}

void TPageFlowChartContent::DrawingboardKeyDown(QKeyEvent* AEvent)
{
    if (!FEnable)
        return;
    // Only the keys that leave the chart wait for the routing; scrolling works meanwhile.
    const bool idle = FLoadingState == TFlowChartLoadingState::wsIdle;
    QScrollBar* bar = View ? View->verticalScrollBar() : nullptr;
    const int page = View ? View->viewport()->height() : 0;
    switch (AEvent->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (idle && FCurrentSelected)
            DispatchDbClickPageEvent(FCurrentSelected->Page());
        break;
    case Qt::Key_Escape:
        if (idle) {
            FEnable = false;
            emit CloseRequested();
        }
        break;
    case Qt::Key_PageUp:
        // No range check is needed here or below: the scroll bar limits the value to its own
        // range.
        if (bar)
            bar->setValue(bar->value() - page);
        break;
    case Qt::Key_PageDown:
        if (bar)
            bar->setValue(bar->value() + page);
        break;
    case Qt::Key_Home:
        if (bar)
            bar->setValue(0);
        break;
    case Qt::Key_End:
        if (bar)
            bar->setValue(FContentSize.height() - page);
        break;
    // Left unaccepted, so that others may still handle the key.
    default: AEvent->ignore(); return;
    }
    AEvent->accept();
}

QStringList TPageFlowChartContent::ExportPicture(const QString& AFileName, bool ATransparent, bool AWithLines)
{
    return ExportPicture(AFileName, ATransparent, AWithLines, TExportLimits());
}

// Paints the scene tile by tile into one image, or several bands for a large chart, loading just
// the cards a tile needs. Returns the files written; a failure restores the view's state and is
// passed on.
QStringList TPageFlowChartContent::ExportPicture(const QString& AFileName, bool ATransparent, bool AWithLines,
                                                 const TExportLimits& ALimits)
{
    WaitForRouting();
    // Loads already under way must end first, because the tiles below install their own waiter in
    // the same place.
    RunUntilLoaded([this](TLoadDoneProc ADone) { WaitLoadingDone(std::move(ADone)); });
    const qint64 W = FContentSize.width(), H = FContentSize.height();
    if (W <= 0 || H <= 0)
        throw Exception(QStringLiteral("The flow chart is empty."));
    // Rounded up, in 64 bits because the product can exceed an int. A chart of 2000 x 50002 with
    // 30 million pixels per band gives 4 bands of 12500 rows, and the last takes the remaining
    // 12502.
    const qint64 bands = std::max<qint64>(1, (W * H + ALimits.BandPixels - 1) / ALimits.BandPixels);
    const qint64 bandHeight = std::max<qint64>(1, H / bands);
    const int tile = std::max(1, ALimits.TileSide);
    // Remembered and cleared so that no selection is painted into the picture; both are set again
    // after success.
    TPageFlowItem* selected = FCurrentSelected;
    TLinkLinePath* line = FBoard->SelectedLinkLinePath();
    SelNone();
    FBoard->setVisible(AWithLines);
    const QBrush background = FScene->backgroundBrush();
    if (ATransparent)
        FScene->setBackgroundBrush(Qt::NoBrush);
    FExporting = true;
    // Used after success and failure. FExporting must be cleared before ScrollTimerTick, which
    // loads nothing while it is set.
    const auto restore = [&] {
        FExporting = false;
        FScene->setBackgroundBrush(background);
        FBoard->setVisible(true);
        // The cards near the view get their pictures back.
        ScrollTimerTick();
    };
    QStringList files;
    const QFileInfo info(AFileName);
    try {
        for (qint64 b = 0; b < bands; ++b) {
            const qint64 top = b * bandHeight;
            const int height = int(b == bands - 1 ? H - top : bandHeight);
            // A transparent background is white at alpha 0, kept as such in the file.
            QImage image(int(W), height, ATransparent ? QImage::Format_ARGB32 : QImage::Format_ARGB32_Premultiplied);
            // QImage reports failed memory allocation by a null image, not by an exception.
            if (image.isNull())
                throw std::bad_alloc();
            image.fill(ATransparent ? 0x00FFFFFFu : FParams.BackgroundColor());
            // Column by column, top to bottom; each tile once the cards it touches are loaded.
            const int columns = int((W + tile - 1) / tile), rows = (height + tile - 1) / tile;
            for (int x = 0; x < columns; ++x)
                for (int y = 0; y < rows; ++y) {
                    // Target is the tile within the band's image, source the same tile in the
                    // scene: in a band starting at 12500, a tile at y 2000 is taken from y 14500.
                    // Tiles at the right and bottom edges are cut to the image.
                    const QRect target = QRect(x * tile, y * tile, tile, tile).intersected(QRect(0, 0, int(W), height));
                    const QRect source = target.translated(0, int(top));
                    // One pixel more on both sides takes in cards that just touch the tile. The
                    // limits 0 and H are those LoadDataByBaseLine asserts.
                    const int from = std::max(source.top() - 1, 0);
                    const int to = int(std::min<qint64>(source.top() + source.height() + 1, H));
                    // Also recycles loaded cards outside the tile's rows, which bounds the
                    // pictures held at once.
                    RunUntilLoaded([&](TLoadDoneProc ADone) { LoadDataByBaseLine(from, to, std::move(ADone)); });
                    QPainter painter(&image);
                    painter.setClipRect(target);
                    FScene->render(&painter, QRectF(target), QRectF(source), Qt::IgnoreAspectRatio);
                }
            // A single band keeps the given name; otherwise chart.png becomes chart_1.png,
            // chart_2.png and so on in the same folder.
            const QString name = bands == 1
                ? AFileName
                : info.dir().filePath(info.completeBaseName() + QStringLiteral("_%1.").arg(b + 1) + info.suffix());
            // Written aside and renamed: a failed write leaves no half picture.
            QSaveFile file(name);
            if (!file.open(QIODevice::WriteOnly) || !image.save(&file, "PNG") || !file.commit())
                throw Exception(QStringLiteral("Cannot write %1: %2").arg(name, file.errorString()));
            files.append(name);
        }
    } catch (...) {
        restore();
        throw;
    }
    restore();
    SetCurrentSelected(selected);
    FBoard->SetSelectedLinkLinePath(line);
    return files;
}

// ---- TPageFlowScrollView ----

TPageFlowScrollView::TPageFlowScrollView(TPageFlowChartContent* AContent, QWidget* AParent)
    : QGraphicsView(AContent->Scene(), AParent), FContent(AContent)
{
    // A chart smaller than the view stays in the upper left corner instead of being centred.
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    verticalScrollBar()->setSingleStep(5);
    horizontalScrollBar()->setSingleStep(5);
    // From now on ScrollTimerTick loads around this view instead of the whole chart.
    AContent->View = this;
    // The horizontal bar is not watched, because ranges are rows across the full width.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, AContent, &TPageFlowChartContent::ViewportChanged);
}

void TPageFlowScrollView::resizeEvent(QResizeEvent* AEvent)
{
    // The base class goes first, so the range is computed from the new geometry. A resize can
    // change the visible height without moving the scroll bar, hence the explicit call after it.
    QGraphicsView::resizeEvent(AEvent);
    FContent->ViewportChanged();
}

#include "moc_UPageFlowContent.cpp"
