#pragma once
// The on-disk page image cache: images of pages drawn with given parameters, found again
// by page revision (the page's random code) and drawing parameters. Folder "Image" of the
// cache folder: "Index.xml", one image per page (named by its ID, PNG bytes), one
// "<ID>-cache.xml" description, and component images "<ID>-<key>-<component>.png".
#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "Tavren/UWireTypes.h"
#include "editor/canvas/UWireShellFrame.h"

namespace pugi {
class xml_node;
}
class TWirePage;
class TWirePageCache;
class TWireComCache;

class TWirePageCacheQueryParameter {
public:
    explicit TWirePageCacheQueryParameter(const QString& APageID);
    // The page's ID and revision; the shell of the snapshot options (Android wireframe).
    explicit TWirePageCacheQueryParameter(TWirePage* APage);
    virtual ~TWirePageCacheQueryParameter() = default;

    virtual void ReadFromXml(const pugi::xml_node& ANode);
    virtual void WriteToXml(pugi::xml_node ANode) const;
    // Copies the drawing parameters (not the page ID, key or shell values).
    void Assign(const TWirePageCacheQueryParameter& ASource);
    virtual bool IsEqualQuery(const TWirePageCacheQueryParameter& AQuery) const;

    QString PageID;
    QString Key;
    bool Transparent = false;
    bool OnlyContent = false;
    float Scale = 1.0f;
    float Width = 0;  // target width in pixels; never stored on disk
    bool IncludeBorder = false;
    bool IncludeOverBoundsCom = false;
    bool IncludeOverBoundsCommentCom = false;
    bool IncludeComment = false;
    bool IncludeComData = false;
    bool Encrypt = false;
    bool IsExportHtml = false;
    bool IsEffectiveArea = false;
    TBounds Margin;
    TShellDrawMode ShellDrawMode = TShellDrawMode::SmNormal;
    TShellOS ShellOS = TShellOS::SoIOS;
};

// A component's part of a page entry (component data of HTML pages).
class TWireComCache {
public:
    explicit TWireComCache(TWirePageCache* APageCache) : FPageCache(APageCache) {}
    virtual ~TWireComCache() = default;
    TWirePageCache* PageCache() const { return FPageCache; }
    QString FileName() const;
    // Stores the picture (PNG) under the file name; a failure leaves no file.
    void SetBitmap(const QImage& ABitmap);
    virtual QImage GetSnapBitmap();
    QImage Bitmap();
    // Deletes the component's image file.
    void Clear();
    QString ComBmpID() const { return FComBmpID; }

    QString ComID;
    int ZOrder = 0;
    QRectF BoundsRect;
    QString RemarkText;
    QString ExternalURL;
    bool IsCommentCom = false;
    bool IsOverBoundsComment = false;

private:
    TWirePageCache* FPageCache;
    QString FComBmpID;
    QImage FBitmap;
};

class TWirePageCache : public TWirePageCacheQueryParameter {
public:
    explicit TWirePageCache(const QString& APageID);
    ~TWirePageCache() override;

    void ReadFromXml(const pugi::xml_node& ANode) override;
    void WriteToXml(pugi::xml_node ANode) const override;
    // Also requires the page's image file.
    bool IsEqualQuery(const TWirePageCacheQueryParameter& AQuery) const override;

    QString Title;
    QPointF BitmapOffset;
    float ActualScale = 1.0f;

    // Holds the picture and writes it (PNG) as the page's image file; APng, when given, is
    // the picture already encoded.
    void SetBitmap(const QImage& ABitmap, const QByteArray& APng = QByteArray());
    // Drops the component data.
    void Update() { ClearComData(); }
    void ClearComData();
    TWireComCache* AddComCache(const QString& AComID);
    const std::vector<std::unique_ptr<TWireComCache>>& ComCacheItems() const { return FComCacheItems; }
    bool CopyFileTo(const QString& AFileName);
    // PNG bytes of the held picture or of the image file; empty on failure.
    QByteArray GetResourceStream() const;
    QImage GetSnapBitmap() const;
    QImage Bitmap();
    bool HasBitmap() const { return !FBitmap.isNull(); }

    QString ImageFileName() const;
    QString DescriptionFileName() const;

private:
    std::vector<std::unique_ptr<TWireComCache>> FComCacheItems;
    QImage FBitmap;
};

// How the cache reaches the open project.
class ICacheAdapter {
public:
    virtual ~ICacheAdapter() = default;
    virtual TWirePage* GetPage(const QString& APageID) = 0;
    // A fresh snapshot for the query, already stored on disk and in the index; null on failure.
    virtual std::unique_ptr<TWirePageCache> SnapPageBitmap(TWirePageCacheQueryParameter& AQuery) = 0;
    virtual QImage SnapComBitmap(TWireComCache& AComCache) = 0;
};

class TWireCacheManager {
public:
    static constexpr qint64 MaxFolderBytes = qint64(300) << 20;

    // AFolder empty: the image cache folder of the user data. Starts the clean-up thread,
    // then loads the index.
    explicit TWireCacheManager(const QString& AFolder = QString());
    ~TWireCacheManager();

    QString Folder() const { return FFolder; }
    // Forgets the index (files stay on disk).
    void Clear();
    void Load();
    void Save();
    // The entry for the query, read from disk, or snapped when missing and ASnap is set;
    // null when neither. The caller owns it. A query without key takes the page's.
    std::unique_ptr<TWirePageCache> FindPageCache(TWirePageCacheQueryParameter& AQuery, bool ASnap);
    std::unique_ptr<TWirePageCache> CreatePageCache(TWirePage* APage) const;
    // Writes the entry's description and makes it the page's index entry.
    bool AddCache(TWirePageCache* APageCache);

    using TPageCacheFactory = std::function<std::unique_ptr<TWirePageCache>(const QString& APageID)>;
    using TComCacheFactory = std::function<std::unique_ptr<TWireComCache>(TWirePageCache* APageCache)>;
    static void RegisterPageCacheClass(TPageCacheFactory AFactory);
    static void RegisterComCacheClass(TComCacheFactory AFactory);
    static std::unique_ptr<TWireComCache> NewComCache(TWirePageCache* APageCache);

    ICacheAdapter* CacheAdapter() const { return FCacheAdapter.get(); }
    void SetCacheAdapter(std::unique_ptr<ICacheAdapter> AAdapter) { FCacheAdapter = std::move(AAdapter); }

    QString Version() const { return FVersion; }
    int IndexCount() const { return int(FDictImage.size()); }
    const TWirePageCacheQueryParameter* IndexEntry(const QString& APageID) const;
    // Waits for the clean-up of the start (tests).
    void WaitForCleanUp();

private:
    void CheckDiskSizeAndClean();

    QString FFolder;
    QHash<QString, std::shared_ptr<TWirePageCacheQueryParameter>> FDictImage;
    std::vector<QString> FOrder;
    QString FVersion;
    std::unique_ptr<ICacheAdapter> FCacheAdapter;
    std::atomic<bool> FStop{false};
    std::thread FCleanUp;
};

// The process's cache, created and freed by its owner (the main window); null when none.
TWireCacheManager* CacheManager();
void SetCacheManager(TWireCacheManager* AManager);

namespace WireCache {
// Deletes every file of the folder and its sub-folders; the folders stay.
void DeleteFolderFiles(const QString& AFolder);
qint64 FolderSize(const QString& AFolder);
QString RectText(const QRectF& ARect);
QRectF TextRect(const QString& AText);
// A file name for an ID taken from project content: the ID itself when it is a plain
// token, else its MD5 in hexadecimal.
QString SafeID(const QString& AID);
// A file or folder name for a title taken from project content: separators and control
// characters become "_", "", "." and ".." become "_", and the result is cut at 200 UTF-8
// bytes on a character boundary so that it always names one entry inside its folder.
QString SafeTitle(const QString& ATitle);
} // namespace WireCache
