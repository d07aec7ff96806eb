/*
 * Draws pages to images on a pool of threads, each from a copy of the page's XML. FromPage gathers
 * what one page needs, TOffscreenPageSubject rebuilds a shell and a component tree from it, and
 * RenderOne takes the picture and turns an error into a placeholder. Render starts pages while
 * their estimated bytes fit the limit and gives the results to the consumer one at a time on the
 * calling thread. Its tasks share the variables of its stack frame under one mutex, so it must not
 * leave before they are done.
 */
#include "PWirefold/Export/UPageRenderPool.h"

#include <QPainter>
#include <QThreadPool>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <pugixml.hpp>

#include "Libs/KvLib/UGlobalTypes.h"
#include "PCommon/Pages/UWireAbstractDocument.h"
#include "PCommon/Pages/UWireComCreator.h"
#include "PCommon/Pages/UWirePageDocument.h"
#include "PCommon/Pages/UWireQuickPreviewWorkerLayer.h"
#include "Tavren/Tavren.Logger.h"
#include "Tavren/Tavren.Error.h"
#include "Tavren/UQueuedCall.h"
#include "components/model/UWireRootGroup.h"

// ---- TPageRenderInput ----

TPageRenderInput TPageRenderInput::FromPage(TWirePage* APage, const TWireProjectParams& AProject,
                                            const TWireWorkerParams* AParams)
{
    TPageRenderInput in;
    // A null page gives an input without XML and without a LoadFailure; TOffscreenPageSubject
    // refuses it by the missing XML.
    if (!APage)
        return in;
    in.PageID = APage->ID();
    in.Title = APage->Title();
    in.ProjectOrientation = AProject.ScreenOrientation;
    in.DefaultPageSize = AProject.FDefaultPageSize;
    if (AParams) {
        in.IsShellFrameDrawDefault = AParams->IsShellFrameDrawDefault();
        in.ShellFillColor = AParams->ShellFillColor();
        in.ShellStrokeColor = AParams->ShellStrokeColor();
    }
    Pages::TWirePageDocument* doc = nullptr;
    try {
        doc = APage->PageDocument();
    } catch (const std::exception& e) {
        in.LoadFailure = ExceptionMessage(e);
    }
    // An exception's message stays as the reason; the general text is for a document that is null
    // without one.
    if (!doc) {
        if (in.LoadFailure.isEmpty())
            in.LoadFailure = QStringLiteral("The page has no document.");
        return in;
    }
    auto xml = std::make_shared<pugi::xml_document>();
    // reset copies the whole tree, so the render thread reads nodes that later edits of the page
    // do not touch.
    xml->reset(doc->XmlDocument());
    in.Xml = std::move(xml);
    in.Layer = std::make_shared<TQuickPreviewPageLayer>();
    in.Layer->Assign(APage, doc);
    in.Shell = TShellPageFacts::Of(APage);
    if (in.Shell.DefaultPageSize.isEmpty())
        in.Shell.DefaultPageSize = AProject.FDefaultPageSize;
    return in;
}

// ---- TOffscreenPageSubject ----

TOffscreenPageSubject::TOffscreenPageSubject(const TPageRenderInput& AInput)
{
    // Raising here is what makes RenderOne draw a placeholder with this text as its failure.
    if (!AInput.LoadFailure.isEmpty())
        throw Exception(AInput.LoadFailure);
    if (!AInput.Xml || !AInput.Layer || !AInput.Shell.Valid)
        throw Exception(QStringLiteral("The page has no document."));
    FPlatform = AInput.Shell.Platform;
    const TAlphaColor bg = AInput.Shell.Background;
    // A background of 0 counts as not set and becomes opaque white.
    FBackground = bg != 0 ? bg : TAlphaColor(0xFFFFFFFF);

    // The shell as the canvas sizes it for the page (see the worker's page loading).
    FShell = std::make_unique<TWireShellFrame>(nullptr, nullptr, FPlatform);
    FShell->SetDefaultOrientation(AInput.ProjectOrientation);
    FShell->SetPageFacts(AInput.Shell);
    if (!AInput.IsShellFrameDrawDefault) {
        FShell->SetFillColor(AInput.ShellFillColor);
        FShell->SetBorderColor(AInput.ShellStrokeColor);
    }
    FShell->SetUseDefaultTheme(AInput.IsShellFrameDrawDefault);
    FShell->ApplyShellChanges();
    // Read only after ApplyShellChanges, once orientation, page facts, colours and theme have all
    // been given to the shell.
    FPadding = FShell->FramePadding();
    QSizeF page(AInput.Shell.PageSize);
    if (page.isEmpty())
        page = FShell->ContentSize();
    if (page.width() > MaxPageSide || page.height() > MaxPageSide)
        throw Exception(QStringLiteral("The page is too large to draw (%1 x %2).").arg(page.width()).arg(page.height()));
    if (page.isEmpty())
        throw Exception(QStringLiteral("Invalid page size."));
    FPageSize = page;
    // Whole units for the worker area, with only the right and bottom padding added: a page 375
    // wide with 10.4 on the right gives 385.
    FWorkerSize = QSizeF(std::nearbyint(page.width() + FPadding.Right), std::nearbyint(page.height() + FPadding.Bottom));
    FShell->RefreshSize(FWorkerSize);

    // The tree gets the layer as a raw pointer while the input keeps owning it, so the input must
    // outlive this subject. In RenderOne it does, as the subject is a local there.
    FRoot.reset(TWireRootGroup::Create(nullptr, AInput.Layer.get()));
    FRoot->SetSize(page);
    FRoot->SetHitTest(false);
    const pugi::xml_node root = AInput.Xml->document_element();
    // Without a "controls" element pugixml returns an empty node here, not an error.
    BuildQuickPreviewChildren(FRoot.get(), root.child("controls"), AInput.Layer.get(), [] { return true; });
}

TOffscreenPageSubject::~TOffscreenPageSubject() = default;

// The scale is set before the translation, so ARect is in unscaled units: at scale 2 a top left of
// (10, 5) moves the shell by (20, 10) pixels.
void TOffscreenPageSubject::SnapPaintShellFrame(QPainter& APainter, const QRectF& ARect, float AScale)
{
    APainter.save();
    APainter.scale(AScale, AScale);
    APainter.translate(ARect.topLeft());
    PaintItemTree(APainter, FShell.get());
    APainter.restore();
}

// ---- TPageRenderPool ----

TPageRenderPool::TPageRenderPool(int AThreads, qint64 AMaxBytesInFlight)
    : FPool(std::make_unique<QThreadPool>()), FMaxBytes(AMaxBytesInFlight)
{
    FPool->setMaxThreadCount(AThreads > 0 ? AThreads : std::min(QThread::idealThreadCount(), 8));
}

TPageRenderPool::~TPageRenderPool()
{
    // A task counts itself finished shortly before its pool thread is through with it, so a thread
    // may still be leaving a task after Render has returned.
    FPool->waitForDone();
}

int TPageRenderPool::ThreadCount() const
{
    return FPool->maxThreadCount();
}

// Four bytes a pixel, from the input alone, so that Render can decide before anything is drawn. A
// page of 375 x 667 at scale 2 without a Width counts as 1150 x 1734 pixels, or 7976400 bytes, if
// neither side reaches the cap. A Width of 750 gives the same factor, 750 / 375 = 2.
qint64 TPageRenderPool::EstimateBytes(const TPageRenderInput& AInput, const TExportOptions& AOptions)
{
    QSizeF page(AInput.Shell.PageSize);
    if (page.isEmpty())
        page = QSizeF(AInput.DefaultPageSize);
    // Room for a shell or comments around the page; the image is capped on each side.
    const double k = AOptions.Width > 0 && page.width() > 0 ? AOptions.Width / page.width() : AOptions.Scale;
    const qint64 w = std::min<qint64>(qint64(std::ceil((page.width() + 200) * k)), ExportBitmap::MaxImageSide);
    const qint64 h = std::min<qint64>(qint64(std::ceil((page.height() + 200) * k)), ExportBitmap::MaxImageSide);
    return std::max<qint64>(1, w) * std::max<qint64>(1, h) * 4;
}

QImage TPageRenderPool::Placeholder(const QSize& ASize)
{
    const QSize size(std::clamp(ASize.width(), 16, ExportBitmap::MaxImageSide),
                     std::clamp(ASize.height(), 16, ExportBitmap::MaxImageSide));
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor::fromRgba(0xFFE6E6E6));
    QPainter p(&image);
    p.setPen(QPen(QColor::fromRgba(0xFFB0B0B0), 2));
    // The pen is 2 wide, so an inset of 1 keeps the whole stroke inside the image.
    p.drawRect(QRectF(1, 1, size.width() - 2, size.height() - 2));
    p.drawLine(QPointF(0, 0), QPointF(size.width(), size.height()));
    p.drawLine(QPointF(size.width(), 0), QPointF(0, size.height()));
    return image;
}

TPageRenderResult TPageRenderPool::RenderOne(const TPageRenderInput& AInput, const TExportOptions& AOptions)
{
    TPageRenderResult r;
    r.PageID = AInput.PageID;
    try {
        TOffscreenPageSubject subject(AInput);
        float scale = AOptions.Scale;
        // The scale is passed by address and read back afterwards, so a value the snapshot writes
        // there reaches the result.
        r.Image = TExportBitmapUtil::SnapBitmapWithImg(subject, AOptions, &scale, &r.Origin);
        r.Scale = scale;
        if (r.Image.isNull())
            r.Failure = QStringLiteral("The page gave an empty picture.");
    } catch (const std::exception& e) {
        r.Failure = ExceptionMessage(e);
    } catch (...) {
        r.Failure = QStringLiteral("Unknown error.");
    }
    if (r.Failed()) {
        QSizeF page(AInput.Shell.PageSize);
        if (page.isEmpty())
            page = QSizeF(AInput.DefaultPageSize);
        // The smallest factor wins, so that neither side passes the cap and the page's proportions
        // stay. The floor of 1.0 avoids a division by zero for an empty size.
        const double k = std::min({double(AOptions.Scale), ExportBitmap::MaxImageSide / std::max(1.0, page.width()),
                                   ExportBitmap::MaxImageSide / std::max(1.0, page.height())});
        r.Image = Placeholder(QSize(int(page.width() * k), int(page.height() * k)));
    }
    return r;
}

void TPageRenderPool::Render(const std::vector<TPageRenderInput>& AInputs, const TExportOptions& AOptions,
                             const TConsumer& AConsume, const TRenderer& ARenderer)
{
    const TRenderer render = ARenderer ? ARenderer : TRenderer(&TPageRenderPool::RenderOne);
    struct TDone {
        TPageRenderResult Result;
        qint64 Cost;
    };
    std::mutex lock;
    std::condition_variable ready;
    std::deque<TDone> done;
    // The first error of a render thread; Render raises it on the calling thread.
    std::exception_ptr failure;
    // Tasks handed to the pool that have not yet given up their references into this frame.
    size_t unfinished = 0;
    const size_t count = AInputs.size();
    size_t next = 0, received = 0;
    qint64 inFlight = 0;
    // Atomic because tasks read it before they take the lock.
    std::atomic<bool> dropped{false};
    FPeakBytes = 0;
    const TExportOptions options = AOptions;

    // Every task refers to this frame, so however Render leaves (the consumer, a render
    // thread or an allocation raising), it drops the pages not yet started and waits for
    // the rest before the frame goes.
    struct TWaitForTasks {
        std::atomic<bool>& Dropped;
        std::mutex& Lock;
        std::condition_variable& Ready;
        const size_t& Unfinished;
        ~TWaitForTasks()
        {
            // Tasks still queued run all the same, but skip the drawing and only count themselves
            // finished.
            Dropped = true;
            std::unique_lock<std::mutex> g(Lock);
            Ready.wait(g, [this] { return Unfinished == 0; });
        }
    } waitForTasks{dropped, lock, ready, unfinished};

    while (received < count) {
        while (next < count) {
            const qint64 cost = EstimateBytes(AInputs[next], options);
            {
                std::lock_guard<std::mutex> g(lock);
                // With a limit of 100 and two pages of 60, the second waits, as 120 is too much. A
                // page of 150 still starts when nothing is in flight; otherwise it would never be
                // drawn.
                if (inFlight > 0 && inFlight + cost > FMaxBytes)
                    break;
                inFlight += cost;
                FPeakBytes = std::max(FPeakBytes, inFlight);
                // Counted before the start, so the final wait cannot miss a task that is already
                // running.
                ++unfinished;
            }
            const TPageRenderInput* input = &AInputs[next];
            // The input pointer and the cost are captured by value, because both change with the
            // next round of the loop.
            const auto task = [input, &options, cost, &lock, &ready, &done, &failure, &unfinished, &render, &dropped] {
                // Nothing may escape a pool thread: an error goes to the calling thread, and
                // the task is counted finished whatever happens.
                std::exception_ptr error;
                TDone item{TPageRenderResult(), cost};
                try {
                    if (!dropped)
                        item.Result = render(*input, options);
                } catch (...) {
                    error = std::current_exception();
                }
                std::lock_guard<std::mutex> g(lock);
                if (!error) {
                    try {
                        done.push_back(std::move(item));
                    } catch (...) {
                        error = std::current_exception();
                    }
                }
                if (error) {
                    // Both are set under the lock. A task that skipped its page because of this
                    // therefore stores its empty result after failure is set, and the loop below
                    // raises the failure before it takes another result.
                    dropped = true;
                    if (!failure)
                        failure = error;
                }
                --unfinished;
                // Notified with the lock held: the waiting thread cannot go on and destroy the
                // condition variable during the call.
                ready.notify_all();
            };
            try {
                StartInPool(*FPool, task);
            } catch (...) {
                std::lock_guard<std::mutex> g(lock);
                // The task will not run, so its count is taken back here; otherwise the final wait
                // would never end.
                --unfinished;
                throw;
            }
            ++next;
        }
        TDone item;
        {
            std::unique_lock<std::mutex> g(lock);
            // This cannot wait for nothing: with pages left to receive, one is either in flight or
            // was just started, as the limit lets any page in when inFlight is 0.
            ready.wait(g, [&] { return !done.empty() || failure; });
            if (failure)
                std::rethrow_exception(failure);
            item = std::move(done.front());
            done.pop_front();
        }
        if (item.Result.Failed())
            TLogger::GetInstance()->Error(QStringLiteral("Page picture of %1 failed: %2")
                                              .arg(item.Result.PageID, item.Result.Failure));
        // Called without the lock, so render threads can store their results while the consumer
        // works.
        AConsume(std::move(item.Result));
        std::lock_guard<std::mutex> g(lock);
        // Given back only after the consumer returns, so a slow consumer holds back new pages.
        inFlight -= item.Cost;
        ++received;
    }
}
