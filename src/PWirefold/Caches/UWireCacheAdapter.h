#pragma once
// The page image cache's way into the open project: pages are found in the project's
// document; the page on the canvas (which may hold unsaved edits) is drawn from the canvas,
// every other page is built offscreen from its XML.
#include <QList>
#include <functional>

#include "PWirefold/Caches/UWireCache.h"

class TWirePageWorker;
class TWireAbstractDocument;
class TPageRenderPool;
class TExportOptions;

class TWireCacheAdapter : public ICacheAdapter {
public:
    // ADocument: the open project's document when asked (it changes with the project).
    TWireCacheAdapter(TWirePageWorker* APageWorker, std::function<TWireAbstractDocument*()> ADocument);
    TWireCacheAdapter(TWirePageWorker* APageWorker, TWireAbstractDocument* ADocument);

    TWirePage* GetPage(const QString& APageID) override;
    std::unique_ptr<TWirePageCache> SnapPageBitmap(TWirePageCacheQueryParameter& AQuery) override;
    QImage SnapComBitmap(TWireComCache& AComCache) override;

    // The snapshot options of a query.
    static TExportOptions OptionsOf(const TWirePageCacheQueryParameter& AQuery);

    // Makes sure every page has an image for the query: the misses are drawn on the render
    // pool in parallel and stored. Returns the number of pages drawn.
    int CachePages(TWireCacheManager& AManager, const QList<TWirePage*>& APages,
                   const TWirePageCacheQueryParameter& AQuery, TPageRenderPool& APool);

private:
    std::unique_ptr<TWirePageCache> StoreSnapshot(TWireCacheManager* AManager, TWirePage* APage, const TWirePageCacheQueryParameter& AQuery,
                                                  const QImage& AImage, float AScale, const QByteArray& APng = QByteArray());

    TWirePageWorker* FPageWorker;
    std::function<TWireAbstractDocument*()> FDocument;
};
