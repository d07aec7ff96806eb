#include "flowchart/UPageFlowContent.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGraphicsScene>
#include <QKeyEvent>
#include <QPainter>
#include <QSaveFile>
#include <QScrollBar>
#include <QTimer>
#include <QtConcurrent/QtConcurrentMap>
#include <cmath>
#include <pugixml.hpp>

#include "PCommon/Pages/UWireAbstractDocument.h"
#include "PCommon/Pages/UWirePageDocument.h"
#include "components/kinds/UWirePageXmlBuild.h"
#include "PWirefold/Export/UPageRenderPool.h"
#include "Tavren/Tavren.Error.h"
#include "Tavren/Tavren.Logger.h"
#include "flowchart/UFlowChartImageCache.h"
#include "flowchart/ULinkLineDrawingboard.h"
#include "flowchart/UMapArray.h"
#include "flowchart/UPageFlowLayout.h"

namespace {

// The card size around a page of the size: the device shell's outer size, or the page.
QSize CardOuterSize(TWirePlatform APlatform, TWireScreenOrientation AOrientation, QSize APage, bool AShell)
{
    if (!AShell || !(APlatform == TWirePlatform::WtMobile || APlatform == TWirePlatform::WtPad
                     || APlatform == TWirePlatform::WtDesktop))
        return APage;
    TWireShellFrame frame(nullptr, nullptr, APlatform);
    TShellPageFacts facts;
    facts.Valid = true;
    facts.Platform = APlatform;
    facts.Orientation = AOrientation;
    facts.DefaultPageSize = APage;
    facts.PageSize = APage;
    frame.SetDefaultOrientation(AOrientation);
    frame.SetPageFacts(facts);
    frame.ApplyShellChanges();
    const TBounds pad = frame.FramePadding();
    return QSize(int(std::nearbyint(APage.width() + pad.Right)), int(std::nearbyint(APage.height() + pad.Bottom)));
}

TLinkRect RoundedRect(const QRectF& R)
{
    return TLinkRect{int(std::nearbyint(R.left())), int(std::nearbyint(R.top())), int(std::nearbyint(R.right())),
                     int(std::nearbyint(R.bottom()))};
}

TLinkRect TruncatedRect(const QRectF& R)
{
    return TLinkRect{int(R.left()), int(R.top()), int(R.right()), int(R.bottom())};
}

} // namespace

// ---- TPageFlowItem ----

TPageFlowItem::TPageFlowItem(TWirePage* APage, const QString& ATitle, const QImage& APicture, QPointF APageOrigin,
                             float APageScale, QList<TLinkArea> ALinkAreas, const TFlowChartParams* AParams)
    : FPage(APage), FTitle(ATitle), FPicture(APicture), FPageOrigin(APageOrigin), FPageScale(APageScale),
      FLinkAreas(std::move(ALinkAreas)), FParams(AParams)
{
    FRowHeight = MeasureSize().height();
}

QSizeF TPageFlowItem::MeasureSize() const
{
    return QSizeF(FPicture.width(), TitleHeight + FPicture.height());
}

void TPageFlowItem::SetRowHeight(double AHeight)
{
    prepareGeometryChange();
    FRowHeight = AHeight;
}

QRectF TPageFlowItem::boundingRect() const
{
    return QRectF(0, 0, FPicture.width(), std::max(FRowHeight, MeasureSize().height()));
}

QRectF TPageFlowItem::ContentBoundRect() const
{
    return QRectF(pos() + QPointF(0, TitleHeight), QSizeF(FPicture.size()));
}

QList<TLinkArea> TPageFlowItem::ContentLinkAreas() const
{
    QList<TLinkArea> out;
    const QPointF o = ContentBoundRect().topLeft() + FPageOrigin;
    for (const TLinkArea& a : FLinkAreas) {
        const QRectF r(o.x() + a.Rect.Left * FPageScale, o.y() + a.Rect.Top * FPageScale,
                       (a.Rect.Right - a.Rect.Left) * FPageScale, (a.Rect.Bottom - a.Rect.Top) * FPageScale);
        out.append({TruncatedRect(r), a.PageID});
    }
    return out;
}

void TPageFlowItem::SetSelected(bool AValue)
{
    FSelected = AValue;
    update();
}

void TPageFlowItem::paint(QPainter* P, const QStyleOptionGraphicsItem*, QWidget*)
{
    P->save();
    P->setPen(QColor::fromRgba(FParams->PageTitleColor()));
    P->drawText(QRectF(0, 0, FPicture.width(), TitleHeight - 6), Qt::AlignLeft | Qt::AlignBottom | Qt::TextSingleLine,
                P->fontMetrics().elidedText(FTitle, Qt::ElideRight, FPicture.width()));
    P->drawImage(QPointF(0, TitleHeight), FPicture);
    if (FSelected) {
        P->setPen(QPen(QColor::fromRgba(FParams->PageSelectedBorderColor), 2));
        P->setBrush(Qt::NoBrush);
        P->drawRect(QRectF(-1, TitleHeight - 1, FPicture.width() + 2, FPicture.height() + 2));
    }
    P->restore();
}

// ---- TPageFlowChartContent ----

TPageFlowChartContent::TPageFlowChartContent(QObject* AOwner, const QString& ACacheFolder)
    : QObject(AOwner), FScene(new QGraphicsScene(this)), FLinkLines(std::make_shared<TDocumentLinkLines>()),
      FImageCache(std::make_unique<TFlowChartImageCache>(ACacheFolder))
{
    FImageCache->Load();
    FBoard = new TLinkLineDrawingboard(FLinkLines.get());
    FBoard->SetParams(&FParams);
    FBoard->setZValue(1000);
    FBoard->OnDrawingboardClick = [this](TLinkLineDrawingboard*, QPointF APoint, TClickType AType) {
        DrawingboardClick(APoint, AType == TClickType::mtDbClick);
    };
    FBoard->OnDrawingboardKeyDown = [this](TLinkLineDrawingboard*, QKeyEvent* AEvent) { DrawingboardKeyDown(AEvent); };
    FScene->addItem(FBoard);
    FScene->setBackgroundBrush(QColor::fromRgba(FParams.BackgroundColor()));
    FParams.OnChange = [this](TParamChangeType AKind) {
        if (AKind == TParamChangeType::ctRepaint) {
            FScene->setBackgroundBrush(QColor::fromRgba(FParams.BackgroundColor()));
            FBoard->update();
        } else if ((AKind == TParamChangeType::ctReload || AKind == TParamChangeType::ctMakeFlow
                    || (AKind == TParamChangeType::ctRefreshShell && FParams.IsShowDeviceShell()))
                   && !FInLoad && !FPageList.isEmpty()) {
            // A change made while the lines are still routed would otherwise be lost: the
            // routing is short, so it is finished first.
            WaitForRouting();
            // A new frame look draws the cards again.
            if (AKind != TParamChangeType::ctMakeFlow)
                LoadPages(FPageList, FProject, FAvailableWidth, true);
            else if (OnMakeFlow)
                OnMakeFlow();
        } else if (AKind == TParamChangeType::ctRefreshPageTitle) {
            for (TPageFlowItem* item : FItems)
                item->update();
        }
    };
}

TPageFlowChartContent::~TPageFlowChartContent()
{
    WaitForRouting();
    FParams.OnChange = nullptr;
    FImageCache->Save();
}

void TPageFlowChartContent::WaitForRouting()
{
    if (FRouting.joinable())
        FRouting.join();
    // The result is posted to this thread: take it now.
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
}

void TPageFlowChartContent::ClearItems()
{
    FCurrentSelected = nullptr;
    FBoard->SetCurrentPage(nullptr);
    FBoard->SetSelectedLinkLinePath(nullptr);
    for (TPageFlowItem* item : FItems)
        delete item;
    FItems.clear();
}

void TPageFlowChartContent::LoadPages(const QList<TWirePage*>& APages, const TWireProjectParams& AProject,
                                      int AAvailableWidth, bool AIsReload)
{
    if (FLoadingState == TFlowChartLoadingState::wsWorking)
        return;
    WaitForRouting();
    struct TLoadFlag {
        bool& F;
        explicit TLoadFlag(bool& AF) : F(AF) { F = true; }
        ~TLoadFlag() { F = false; }
    } inLoad(FInLoad);
    FPageList = APages;
    FProject = AProject;
    FAvailableWidth = AAvailableWidth;
    const QSize page = AProject.FDefaultPageSize.isEmpty() ? QSize(375, 667) : AProject.FDefaultPageSize;
    const auto outer = [&](QSize s) {
        return CardOuterSize(AProject.WirePlatform, AProject.ScreenOrientation, s, FParams.IsShowDeviceShell());
    };
    FParams.DefaultPageScale = PageFlowLayout::CalcDefaultPageScale(AAvailableWidth, page, outer);
    if ((FParams.IsUseDefaultPageScale && !AIsReload) || FParams.PageScale() == 0)
        FParams.SetPageScale(FParams.DefaultPageScale);
    const float scale = FParams.PageScale();
    FDefaultPageSize = outer(QSize(int(std::floor(page.width() * scale + 0.5)), int(std::floor(page.height() * scale + 0.5))));

    // The cards' pictures, drawn offscreen on all cores.
    TExportOptions options;
    options.Scale = scale;
    options.IsIncludeDeviceShell = FParams.IsShowDeviceShell();
    // The chart's own frame look; the cache tells pictures of another look apart.
    options.ShellDrawMode =
        FParams.ShellStyle() == TShellStyle::sSimulation ? TShellDrawMode::SmNormal : TShellDrawMode::SmWireframe;
    const QString shellKey = !options.IsIncludeDeviceShell
        ? QString()
        : QStringLiteral("%1:%2:%3")
              .arg(FParams.ShellStyle() == TShellStyle::sSimulation ? QStringLiteral("simulation") : QStringLiteral("wireframe"))
              .arg(FParams.ShellBackgroundColor(), 8, 16, QLatin1Char('0'))
              .arg(FParams.ShellBorderColor(), 8, 16, QLatin1Char('0'));
    options.IsIncludeBorderLine = false;
    options.IsIncludeCommentComs = false;
    options.SetIsTransparentBackground(false);
    // Pages unchanged since their card was drawn at this scale come from the cache, decoded
    // on all cores; the others are drawn offscreen and stored.
    struct TCached {
        TWirePage* Page;
        const TFlowChartImageItem* Item;
        QString File;
        QImage Image;
    };
    std::vector<TCached> cached;
    QList<TWirePage*> toDraw;
    for (TWirePage* p : APages) {
        const TFlowCacheQuery query{p->ID(), p->RandomCode(), scale, shellKey};
        if (const TFlowChartImageItem* hit = FImageCache->Query(p, query))
            cached.push_back({p, hit, hit->FileName(FImageCache->Folder()), QImage()});
        else
            toDraw.append(p);
    }
    QtConcurrent::blockingMap(cached, [](TCached& C) { C.Image = TFlowChartImageCache::ReadBitmap(C.File); });
    QHash<QString, TPageRenderResult> pictures;
    QHash<QString, QList<TLinkArea>> linkAreas;
    for (const TCached& c : cached) {
        if (c.Image.isNull()) {
            toDraw.append(c.Page);  // unreadable: its file is gone, the page is drawn anew
            continue;
        }
        TPageRenderResult r;
        r.PageID = c.Page->ID();
        r.Image = c.Image;
        r.Scale = c.Item->Query.Scale;
        r.Origin = c.Item->Origin;
        pictures.insert(r.PageID, std::move(r));
        linkAreas.insert(c.Page->ID(), c.Item->LinkAreaList);
    }
    // Each drawn card draws, and takes its link areas from, the page with its included
    // pages and masters expanded (built here: other pages load on the main thread only).
    std::vector<TPageRenderInput> inputs;
    QHash<QString, std::shared_ptr<const pugi::xml_document>> flowDocs;
    for (TWirePage* p : toDraw) {
        TPageRenderInput input = TPageRenderInput::FromPage(p, AProject);
        input.IsShellFrameDrawDefault = false;
        input.ShellFillColor = FParams.ShellBackgroundColor();
        input.ShellStrokeColor = FParams.ShellBorderColor();
        if (input.Xml) {
            try {
                std::shared_ptr<const pugi::xml_document> flow(BuildPageFlowXML(p));
                input.Xml = flow;
                flowDocs.insert(p->ID(), flow);
            } catch (const std::exception& e) {
                TLogger::GetInstance()->Error(QStringLiteral("Flow chart: the page %1 cannot be built: %2")
                                                  .arg(p->ID(), ExceptionMessage(e)));
            }
        }
        inputs.push_back(std::move(input));
    }
    // The PNG for the cache is encoded on the render threads too.
    const TPageRenderPool::TRenderer drawAndEncode = [](const TPageRenderInput& AInput, const TExportOptions& AOptions) {
        TPageRenderResult r = TPageRenderPool::RenderOne(AInput, AOptions);
        if (!r.Failed() && !r.Image.isNull())
            r.Encoded = TFlowChartImageCache::EncodePng(r.Image);
        return r;
    };
    TPageRenderPool pool;
    pool.Render(
        inputs, options, [&](TPageRenderResult&& r) { pictures.insert(r.PageID, std::move(r)); }, drawAndEncode);

    ClearItems();
    for (TWirePage* p : APages) {
        const bool fromCache = linkAreas.contains(p->ID());
        QList<TLinkArea> areas = linkAreas.value(p->ID());
        if (!fromCache) {
            try {
                if (const auto flow = flowDocs.value(p->ID()))
                    LoadPageLinkAreas(areas, *flow);
                else if (Pages::TWirePageDocument* doc = p->PageDocument())
                    LoadPageLinkAreas(areas, doc->XmlDocument());
            } catch (const std::exception& e) {
                TLogger::GetInstance()->Error(QStringLiteral("Flow chart: the links of %1 cannot be read: %2")
                                                  .arg(p->ID(), ExceptionMessage(e)));
            }
        }
        const TPageRenderResult& r = pictures[p->ID()];
        // A placeholder for a page that could not be drawn is not kept.
        if (!fromCache && !r.Failed() && !r.Image.isNull())
            FImageCache->Put(p, r.Image, areas, r.Scale, r.Origin, shellKey, r.Encoded);
        auto* item = new TPageFlowItem(p, p->Title(), r.Image, r.Origin, r.Scale, areas, &FParams);
        FScene->addItem(item);
        FItems.push_back(item);
    }

    // Layout.
    const int dw = FDefaultPageSize.width();
    int available;
    if (FParams.PageShowMode() == TFlowChartShowMode::smFixedRowPageSize) {
        FPageHorizontalInterval = 100;
        available = 100 + (100 + dw) * FParams.FixedRowPageCount() + 1;
    } else {
        available = PageFlowLayout::AutoWrapAvailableWidth(std::max(AAvailableWidth, 500), dw);
        FPageHorizontalInterval = PageFlowLayout::CalcHorizontalInterval(available, dw);
    }
    FPageVerticalInterval = 200;
    std::vector<QSizeF> sizes;
    for (TPageFlowItem* item : FItems)
        sizes.push_back(item->MeasureSize());
    const PageFlowLayout::TLayout L = PageFlowLayout::LayoutItems(sizes, QSize(available, 500), FPageHorizontalInterval,
                                                                  FPageVerticalInterval, dw);
    for (size_t i = 0; i < FItems.size(); ++i) {
        FItems[i]->setPos(L.Cards[i].Pos);
        FItems[i]->Row = L.Cards[i].Row;
        FItems[i]->Column = L.Cards[i].Column;
        FItems[i]->SetRowHeight(L.Cards[i].Height);
    }
    FContentSize = L.ContentSize;
    FPageColumn = L.PageColumn;
    FPageRow = L.PageRow;
    FScene->setSceneRect(QRectF(QPointF(0, 0), QSizeF(FContentSize)));
    FBoard->SetSize(QSizeF(FContentSize));
    FBoard->setFocus();
    StartRouting();
}

void TPageFlowChartContent::StartRouting()
{
    // What the thread needs, copied here: it never reads the cards.
    struct TCard {
        int Row, Column;
        TLinkRect Bound, Actual;
        QList<TLinkArea> Areas;
    };
    auto cards = std::make_shared<std::vector<TCard>>();
    QHash<QString, int> indexOf;
    for (size_t i = 0; i < FItems.size(); ++i)
        indexOf.insert(FItems[i]->Page()->ID(), int(i));
    for (TPageFlowItem* item : FItems)
        cards->push_back({item->Row, item->Column, RoundedRect(item->sceneBoundingRect()),
                          TruncatedRect(item->ContentBoundRect()), item->ContentLinkAreas()});
    std::vector<TWirePage*> pages;
    for (TPageFlowItem* item : FItems)
        pages.push_back(item->Page());
    const int hi = FPageHorizontalInterval, vi = FPageVerticalInterval, rows = FPageRow;
    const int cols = std::max(FPageColumn, [&] {
        int m = 0;
        for (const TCard& c : *cards)
            m = std::max(m, c.Column + 1);
        return m;
    }());
    const QSize content = FContentSize, slot = FDefaultPageSize;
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
            maps.RefreshMapData();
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
            failure = ExceptionMessage(e);
            lines = std::make_shared<TDocumentLinkLines>();
        } catch (...) {
            failure = QStringLiteral("Unknown error.");
            lines = std::make_shared<TDocumentLinkLines>();
        }
        QMetaObject::invokeMethod(
            self.data(), [self, generation, lines, failure] {
                if (self)
                    self->RoutingFinished(generation, lines, failure);
            },
            Qt::QueuedConnection);
    });
}

void TPageFlowChartContent::RoutingFinished(quint64 AGeneration, std::shared_ptr<TDocumentLinkLines> ALines,
                                            QString AFailure)
{
    if (FRouting.joinable())
        FRouting.join();
    FLoadingState = TFlowChartLoadingState::wsIdle;
    if (AGeneration != FGeneration)
        return;
    FRoutingFailure = AFailure;
    if (!AFailure.isEmpty())
        TLogger::GetInstance()->Error(QStringLiteral("Flow chart: the lines cannot be routed: ") + AFailure);
    FBoard->SetSelectedLinkLinePath(nullptr);
    *FLinkLines = std::move(*ALines);
    FBoard->update();
    if (OnRoutingDone)
        OnRoutingDone();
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
    if (AItem == FCurrentSelected)
        return;
    if (FCurrentSelected)
        FCurrentSelected->SetSelected(false);
    FCurrentSelected = AItem;
    if (AItem)
        AItem->SetSelected(true);
    FBoard->SetCurrentPage(AItem ? AItem->Page() : nullptr);
    if (OnSelectedPageChangeEvent)
        OnSelectedPageChangeEvent(AItem ? AItem->Page() : nullptr);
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
    const QPoint p(int(std::nearbyint(APoint.x())), int(std::nearbyint(APoint.y())));
    TPageFlowItem* hit = nullptr;
    for (TPageFlowItem* item : FItems)
        if (item->ContentBoundRect().contains(p)) {
            hit = item;
            break;
        }
    if (!ADouble) {
        TLinkLinePath* line = FLinkLines->FinLinkLinePath(p);
        if (!line)
            SetCurrentSelected(hit);
        FBoard->SetSelectedLinkLinePath(line);
        return;
    }
    if (hit && FLoadingState == TFlowChartLoadingState::wsIdle && OnPageDbClick)
        DispatchDbClickPageEvent(hit->Page());
}

void TPageFlowChartContent::DispatchDbClickPageEvent(TWirePage* APage)
{
    FEnable = false;
    // After the click's own handling has returned: the chart may close.
    QPointer<TPageFlowChartContent> self(this);
    QTimer::singleShot(0, this, [self, APage] {
        if (self && self->OnPageDbClick)
            self->OnPageDbClick(APage);
    });
}

void TPageFlowChartContent::DrawingboardKeyDown(QKeyEvent* AEvent)
{
    if (!FEnable)
        return;
    const bool idle = FLoadingState == TFlowChartLoadingState::wsIdle;
    QScrollBar* bar = View ? View->verticalScrollBar() : nullptr;
    const int page = View ? View->viewport()->height() : 0;
    switch (AEvent->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (idle && FCurrentSelected && OnPageDbClick)
            DispatchDbClickPageEvent(FCurrentSelected->Page());
        break;
    case Qt::Key_Escape:
        if (idle) {
            FEnable = false;
            if (OnCloseEvent)
                OnCloseEvent();
        }
        break;
    case Qt::Key_PageUp:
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
    default: AEvent->ignore(); return;
    }
    AEvent->accept();
}

QStringList TPageFlowChartContent::ExportPicture(const QString& AFileName, bool ATransparent, bool AWithLines)
{
    WaitForRouting();
    const qint64 W = FContentSize.width(), H = FContentSize.height();
    if (W <= 0 || H <= 0)
        throw Exception(QStringLiteral("The flow chart is empty."));
    const int bands = int((W * H + 40000000 - 1) / 40000000);
    const int bandHeight = int((H + bands - 1) / bands);
    TPageFlowItem* selected = FCurrentSelected;
    TLinkLinePath* line = FBoard->SelectedLinkLinePath();
    SelNone();
    FBoard->setVisible(AWithLines);
    const QBrush background = FScene->backgroundBrush();
    if (ATransparent)
        FScene->setBackgroundBrush(Qt::NoBrush);
    QStringList files;
    const QFileInfo info(AFileName);
    try {
        for (int b = 0; b < bands; ++b) {
            const int top = b * bandHeight, height = int(std::min<qint64>(bandHeight, H - top));
            QImage image(int(W), height, QImage::Format_ARGB32_Premultiplied);
            image.fill(ATransparent ? QColor(Qt::transparent) : QColor::fromRgba(FParams.BackgroundColor()));
            {
                QPainter p(&image);
                FScene->render(&p, QRectF(0, 0, W, height), QRectF(0, top, W, height));
            }
            const QString name = bands == 1
                ? AFileName
                : info.dir().filePath(info.completeBaseName() + QStringLiteral("_%1.").arg(b + 1) + info.suffix());
            QSaveFile file(name);
            if (!file.open(QIODevice::WriteOnly) || !image.save(&file, "PNG") || !file.commit())
                throw Exception(QStringLiteral("Cannot write %1.").arg(name));
            files.append(name);
        }
    } catch (...) {
        FScene->setBackgroundBrush(background);
        FBoard->setVisible(true);
        throw;
    }
    FScene->setBackgroundBrush(background);
    FBoard->setVisible(true);
    SetCurrentSelected(selected);
    FBoard->SetSelectedLinkLinePath(line);
    return files;
}

// ---- TPageFlowScrollView ----

TPageFlowScrollView::TPageFlowScrollView(TPageFlowChartContent* AContent, QWidget* AParent)
    : QGraphicsView(AContent->Scene(), AParent), FContent(AContent)
{
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    verticalScrollBar()->setSingleStep(5);
    horizontalScrollBar()->setSingleStep(5);
    AContent->View = this;
}

#include "moc_UPageFlowContent.cpp"
