#pragma once
// The flow chart's picture cache on disk: each page's card picture with its link areas, kept
// while the page (and the masters and included pages it shows) are unchanged, so that the next opening of a
// chart, in this run or a later one, shows the cards without building the pages again.
// Folder "UIFlow" of the cache folder: "Index.xml" and one "<page ID>.png" per page.
#include <QHash>
#include <QImage>
#include <QList>
#include <QPointF>
#include <QString>
#include <memory>

#include "flowchart/UPageFlowDataHelper.h"

class TWirePage;

struct TFlowCacheQuery {
    QString PageID;
    QString RandomCode;
    float Scale = 1;
    // The device frame around the page as drawn (its style and colours); empty: none.
    QString Shell;
};

struct TFlowCachePageItem {
    QString PageID;
    QString RandomCode;
    bool IsPage = false;
    bool operator==(const TFlowCachePageItem&) const = default;
};

class TFlowChartImageItem {
public:
    TFlowCacheQuery Query;
    // The masters and included pages the page showed when the picture was made.
    QList<TFlowCachePageItem> List;
    // In page coordinates.
    QList<TLinkArea> LinkAreaList;
    // Where the page's top-left corner lies in the picture, in pixels.
    QPointF Origin;

    bool IsEqual(const TFlowCacheQuery& AQuery) const;
    QString FileName(const QString& AFolder) const;
};

class TFlowChartImageCache {
public:
    // AFolder empty: the flow chart's folder of the user data's cache.
    explicit TFlowChartImageCache(const QString& AFolder = QString());

    static constexpr qint64 MaxIndexBytes = 2097152;

    QString Folder() const { return FFolder; }
    // Whether the index may be written back (it was read without error).
    bool IsLoaded() const { return FIsLoaded; }
    int Count() const { return int(FCaches.size()); }
    // Forgets the entries (files stay).
    void Clear();
    void Load();
    void Save();

    // The entry of the page when it was made from the page as it is now (its random code and
    // those of the masters and included pages it shows) for the query's scale and frame;
    // null otherwise.
    const TFlowChartImageItem* Query(TWirePage* APage, const TFlowCacheQuery& AQuery);
    // The entry of the page when it was made from the page as it is now, at any scale and
    // frame (its link areas are current).
    const TFlowChartImageItem* Query(TWirePage* APage);
    // The entry's picture; null when it cannot be read, and then the file is deleted.
    QImage QueryBitmap(const TFlowChartImageItem& AItem) const;
    static QImage ReadBitmap(const QString& AFileName);
    // Stores the picture (APng: already encoded, else encoded here) with the page's link
    // areas, replacing an older entry of the page; false when the file cannot be written.
    bool Put(TWirePage* APage, const QImage& ABitmap, const QList<TLinkArea>& ALinkAreas, float AScale,
             QPointF AOrigin, const QString& AShell, const QByteArray& APng = QByteArray());
    static QByteArray EncodePng(const QImage& ABitmap);

    // What the page's picture shows besides the page, with their change stamps: the masters
    // it uses, then the pages its applied include links bring in (any depth) with theirs.
    static QList<TFlowCachePageItem> SourcesOf(TWirePage* APage);

private:

    QString FFolder;
    bool FIsLoaded = false;
    QHash<QString, std::shared_ptr<TFlowChartImageItem>> FCaches;
};
