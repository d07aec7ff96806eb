#pragma once
// The one process-wide store of decoded pictures behind the image components. Pictures
// with the same file bytes (from one file or several) share one decoded bitmap, keyed by
// the MD5 digest of the bytes and counted; the last user to give it back frees it. Any
// thread may ask: QImage decodes on the calling thread, never under the cache's lock.
#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QSize>
#include <QString>
#include <memory>
#include <mutex>

// Files larger than this are not read; pictures whose header announces more pixels than
// this, or a side longer than the limit, are refused before decoding.
inline constexpr qint64 kMaxImageFileBytes = 64 * 1024 * 1024;
inline constexpr qint64 kMaxImagePixels = 8192LL * 8192LL;
inline constexpr int kMaxImageSide = 16384;

// Decodes picture bytes with the size checks above and the reader's allocation limit; a
// null image for anything that is no readable picture within them. AFormat names the
// format when known (empty: guessed from the content).
QImage DecodeWireImage(const QByteArray& ABytes, const QByteArray& AFormat = QByteArray());
// The picture size the header announces, or an invalid size.
QSize PeekWireImageSize(const QByteArray& ABytes);

class TWireImageCache {
public:
    TWireImageCache();
    ~TWireImageCache();
    TWireImageCache(const TWireImageCache&) = delete;
    TWireImageCache& operator=(const TWireImageCache&) = delete;

    // The shared bitmap of the picture in the file with one more reference, or none when the
    // file is missing, unreadable or no picture. The bitmap belongs to the cache.
    const QImage* GetBitmap(const QString& AFilename);
    // The bitmap of an existing entry with one more reference, or none.
    const QImage* GetBitmapByMD5(const QString& AMD5);
    // Gives one reference back; at zero the entry and its bitmap are freed. None, or a bitmap
    // the cache does not hold, is ignored.
    void DecrementReference(const QImage* ABitmap);

    // The references of the entry (0 when there is none) and the number of entries.
    int RefCount(const QString& AMD5) const;
    int Count() const;

private:
    struct TCacheEntity {
        std::unique_ptr<QImage> Bitmap;
        int RefCount = 1;
        QString MD5;
    };
    mutable std::mutex FLoadCritical;
    QHash<QString, std::shared_ptr<TCacheEntity>> FCacheList;
};

// The process-wide cache, made on first use and freed at exit.
TWireImageCache& WireImageCache();
