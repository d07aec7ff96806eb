/*
 * Fills the page image cache from the open project, either for one page or component on request or
 * for a batch of pages through a render pool. Both page routes turn the query into export options
 * and end in StoreSnapshot, which builds the entry, writes its picture and hands it to the cache
 * manager. The page on the worker's canvas is drawn through that worker; other pages are rendered
 * from an input taken from the page. Pages are looked up through a document callback, and a
 * missing document or page gives a null result.
 */
#include "PWirefold/Caches/UWireCacheAdapter.h"

#include "PCommon/Pages/UWireAbstractDocument.h"
#include "PWirefold/Export/UPageRenderPool.h"
#include "PWirefold/Export/UPngEncoder.h"
#include "PWirefold/Export/UWirePageworkerExportBitmapUtil.h"
#include "Tavren/Tavren.Error.h"
#include "Tavren/Tavren.HandledException.h"
#include "Tavren/Tavren.SystemUtils.h"
#include "Tavren/Tavren.Logger.h"
#include "components/model/UWireRootGroup.h"
#include "editor/canvas/UWirePageWorker.h"

TWireCacheAdapter::TWireCacheAdapter(TWirePageWorker* APageWorker, std::function<TWireAbstractDocument*()> ADocument)
    : FPageWorker(APageWorker), FDocument(std::move(ADocument))
{
}

// The lambda keeps the bare pointer, so the document must outlive every lookup made through this
// adapter.
TWireCacheAdapter::TWireCacheAdapter(TWirePageWorker* APageWorker, TWireAbstractDocument* ADocument)
    : TWireCacheAdapter(APageWorker, [ADocument] { return ADocument; })
{
}

TWirePage* TWireCacheAdapter::GetPage(const QString& APageID)
{
    // Asked anew on each lookup, so a callback can follow a change of the open document; no
    // pointer is kept between calls.
    TWireAbstractDocument* doc = FDocument ? FDocument() : nullptr;
    return doc ? doc->FindPageByID(APageID) : nullptr;
}

TExportOptions TWireCacheAdapter::OptionsOf(const TWirePageCacheQueryParameter& q)
{
    TExportOptions o;
    o.Scale = q.Scale;
    o.SetIsTransparentBackground(q.Transparent);
    // The query's flag is the inverse of the option: OnlyContent true leaves the device shell out.
    o.IsIncludeDeviceShell = !q.OnlyContent;
    o.IsIncludeBorderLine = q.IncludeBorder;
    o.IsIncludeOverBoundsComs = q.IncludeOverBoundsCom;
    o.IsIncludeOverBoundsCommentComs = q.IncludeOverBoundsCommentCom;
    o.IsIncludeCommentComs = q.IncludeComment;
    o.IsExportValidRect = q.IsEffectiveArea;
    o.Margin = q.Margin;
    o.UseType = TWireImageUseType::UsOther;
    o.ShellOS = q.ShellOS;
    o.ShellDrawMode = q.ShellDrawMode;
    o.Width = q.Width;
    return o;
}

std::unique_ptr<TWirePageCache> TWireCacheAdapter::StoreSnapshot(TWireCacheManager* manager, TWirePage* APage,
                                                                 const TWirePageCacheQueryParameter& q,
                                                                 const QImage& AImage, float AScale, const QByteArray& APng)
{
    // Without a manager a plain entry is built, so the caller still gets its picture while no
    // index is touched.
    std::unique_ptr<TWirePageCache> entry =
        manager ? manager->CreatePageCache(APage) : std::make_unique<TWirePageCache>(APage->ID());
    // Set apart from Assign, which leaves the key out. An empty query key falls back to the page's
    // current revision.
    entry->Key = q.Key.isEmpty() ? APage->RandomCode() : q.Key;
    entry->Assign(q);
    entry->ActualScale = AScale;
    entry->Title = APage->Title();
    entry->BitmapOffset = QPointF(0, 0);
    // The picture is stored before AddCache registers the entry, because a cached entry matches a
    // query only when its image file exists.
    entry->SetBitmap(AImage, APng);
    entry->Update();
    if (manager)
        manager->AddCache(entry.get());
    // The manager only saw a bare pointer; the entry belongs to the caller.
    return entry;
}

std::unique_ptr<TWirePageCache> TWireCacheAdapter::SnapPageBitmap(TWirePageCacheQueryParameter& q)
{
    // The try also covers storing, so a standard exception there gives null even when the picture
    // was already drawn.
    try {
        TWirePage* page = GetPage(q.PageID);
        if (!page)
            return nullptr;
        if (q.IsExportHtml) {
            TLogger::GetInstance()->Error(QStringLiteral("Page pictures for the HTML package are not drawn yet."));
            return nullptr;
        }
        const TExportOptions options = OptionsOf(q);
        // Starts as the requested scale and is replaced by the one the drawing reports, which
        // becomes the entry's ActualScale.
        float scale = q.Scale;
        QImage image;
        if (FPageWorker && FPageWorker->CurrentPage() == page) {
            image = TExportBitmapUtil::SnapBitmapWithImg(FPageWorker, options, &scale);
        } else {
            const TWireProjectParams params = FPageWorker ? FPageWorker->ProjectParams() : TWireProjectParams();
            const TPageRenderResult r = TPageRenderPool::RenderOne(
                TPageRenderInput::FromPage(page, params, FPageWorker ? &FPageWorker->Params() : nullptr), options);
            if (r.Failed()) {
                TLogger::GetInstance()->Error(QStringLiteral("Page picture of %1 failed: %2").arg(page->ID(), r.Failure));
                return nullptr;
            }
            image = r.Image;
            scale = r.Scale;
        }
        if (image.isNull())
            return nullptr;
        return StoreSnapshot(CacheManager(), page, q, image, scale);
    } catch (const std::exception& e) {
        TLogger::GetInstance()->Error(QStringLiteral("TWireCacheAdapter.SnapPageBitmap: ") + ExceptionMessage(e));
        return nullptr;
    }
}

QImage TWireCacheAdapter::SnapComBitmap(TWireComCache& AComCache)
{
    TWirePage* page = GetPage(AComCache.PageCache()->PageID);
    // Component pictures come from the page on the canvas.
    if (!page || !FPageWorker || FPageWorker->CurrentPage() != page)
        return QImage();
    TWireComponent* com = FPageWorker->GetRootGroup()->GetComByID(AComCache.ComID, true);
    if (!com)
        return QImage();
    // Drawn at the scale the page entry was asked for, not at its ActualScale.
    const QImage image = TExportBitmapUtil::SnapBitmap(com, AComCache.PageCache()->Scale);
    AssertCondition(!image.isNull(), QStringLiteral("The component picture must be made."));
    try {
        AComCache.SetBitmap(image);
    } catch (...) {
        // The picture is still good for this call; only the cache misses it.
        LogHandledException(QStringLiteral("TWireCacheAdapter.SnapComBitmap"));
    }
    return image;
}

namespace {
// The cache stores PNG files: each page is encoded on its render thread beside the drawing,
// by the fast page picture writer (it reads back to the same pixels).
TPageRenderResult RenderAndEncode(const TPageRenderInput& AInput, const TExportOptions& AOptions)
{
    TPageRenderResult r = TPageRenderPool::RenderOne(AInput, AOptions);
    if (r.Failed())
        return r;
    try {
        r.Encoded = PngEncoder::Encode(r.Image);
    } catch (const std::bad_alloc&) {
        // Without the bytes the cache encodes the picture itself when it stores it.
        r.Encoded.clear();
    }
    return r;
}
} // namespace

// Works in two passes: the loop skips cached pages, snaps the canvas's page at once and collects
// the rest, which the pool then renders together. Returns the number of pages newly stored. With
// five pages, two cached, one on the canvas and two rendered of which one fails, the result is 2.
int TWireCacheAdapter::CachePages(TWireCacheManager& AManager, const QList<TWirePage*>& APages,
                                  const TWirePageCacheQueryParameter& AQuery, TPageRenderPool& APool)
{
    std::vector<TPageRenderInput> inputs;
    QHash<QString, TWirePage*> byID;
    const TWireProjectParams params = FPageWorker ? FPageWorker->ProjectParams() : TWireProjectParams();
    int drawn = 0;
    for (TWirePage* page : APages) {
        TWirePageCacheQueryParameter q(page);
        q.Assign(AQuery);
        // A lookup only: false keeps a miss from being snapped here, and a found entry is freed at
        // once.
        if (AManager.FindPageCache(q, false))
            continue;
        if (FPageWorker && FPageWorker->CurrentPage() == page) {
            // The canvas's page may hold edits its XML does not have yet.
            if (SnapPageBitmap(q))
                ++drawn;
            continue;
        }
        inputs.push_back(TPageRenderInput::FromPage(page, params, FPageWorker ? &FPageWorker->Params() : nullptr));
        // Results carry only a page ID, so this map leads the callback back to the page.
        byID.insert(page->ID(), page);
    }
    const TExportOptions options = OptionsOf(AQuery);
    // The callback uses this method's locals by reference and raises the count without a lock, so
    // it relies on being called one result at a time and before Render returns.
    APool.Render(inputs, options, [&](TPageRenderResult&& r) {
        if (r.Failed())
            return;
        TWirePage* page = byID.value(r.PageID);
        if (!page)
            return;
        // Rebuilt because the loop's query is gone; the constructor supplies the page's ID and
        // key, Assign the shared drawing parameters.
        TWirePageCacheQueryParameter q(page);
        q.Assign(AQuery);
        StoreSnapshot(&AManager, page, q, r.Image, r.Scale, r.Encoded);
        ++drawn;
    }, &RenderAndEncode);
    return drawn;
}
