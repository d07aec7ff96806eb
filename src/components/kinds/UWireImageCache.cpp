/*
 * Turns picture files into decoded bitmaps that are shared by content and counted by reference.
 * GetBitmap reads the file, hashes its bytes and asks GetBitmapByMD5 first; only on a miss does it
 * decode and insert a new entry. Each bitmap handed out counts as one reference, which the caller
 * returns through DecrementReference. FLoadCritical guards the list and the counts, while reading,
 * hashing and decoding happen outside it.
 */
#include "components/kinds/UWireImageCache.h"

#include "Tavren/Tavren.HandledException.h"
#include "Tavren/Tavren.Logger.h"
#include "Tavren/Tavren.SystemUtils.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

namespace {
// The decoder's own ceiling (megabytes) for one picture, whatever the header said.
constexpr int kImageAllocationLimitMB = 256;

void LimitImageAllocation()
{
    static std::once_flag once;
    std::call_once(once, [] {
        const int current = QImageReader::allocationLimit();
        // Zero means no limit in Qt, so it is replaced as well; a stricter limit already set
        // stays.
        if (current == 0 || current > kImageAllocationLimitMB)
            QImageReader::setAllocationLimit(kImageAllocationLimitMB);
    });
}
} // namespace

QSize PeekWireImageSize(const QByteArray& ABytes)
{
    QBuffer buffer;
    buffer.setData(ABytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    return reader.size();
}

QImage DecodeWireImage(const QByteArray& ABytes, const QByteArray& AFormat)
{
    LimitImageAllocation();
    if (ABytes.isEmpty())
        return QImage();
    QBuffer buffer;
    buffer.setData(ABytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, AFormat);
    reader.setAutoTransform(true);
    // Refused by the header's size before any pixel memory is taken.
    const QSize size = reader.size();
    // A format whose header gives no size goes on to the decoder, where the allocation limit and
    // the side check below still apply.
    if (size.isValid()) {
        // The product is taken in 64 bits. A picture of 16384 by 16384 passes the side test, but
        // its 268435456 pixels exceed the 67108864 allowed.
        if (size.width() > kMaxImageSide || size.height() > kMaxImageSide
            || qint64(size.width()) * size.height() > kMaxImagePixels)
            return QImage();
    }
    QImage image;
    if (!reader.read(&image))
        return QImage();
    // The sides are checked again because the header may have given no size.
    if (image.width() > kMaxImageSide || image.height() > kMaxImageSide)
        return QImage();
    return image;
}

TWireImageCache::TWireImageCache() = default;
TWireImageCache::~TWireImageCache() = default;

const QImage* TWireImageCache::GetBitmap(const QString& AFilename)
{
    const QFileInfo info(AFilename);
    if (AFilename.isEmpty() || !info.exists() || !info.isFile())
        return nullptr;
    try {
        if (info.size() > kMaxImageFileBytes)
            return nullptr;
        QFile f(info.canonicalFilePath());
        if (!f.open(QIODevice::ReadOnly))
            return nullptr;
        const QByteArray bytes = f.readAll();
        // A read that does not match the file's size is refused, so the digest stands for the
        // whole file.
        if (bytes.size() != info.size())
            return nullptr;
        QBuffer stream;
        stream.setData(bytes);
        stream.open(QIODevice::ReadOnly);
        const QString key = GetStreamMD5(stream);
        // The look-up has already added this caller's reference, so none is added here.
        if (const QImage* hit = GetBitmapByMD5(key))
            return hit;

        // Decoded outside the lock: another thread may decode the same picture meanwhile.
        auto bitmap = std::make_unique<QImage>(DecodeWireImage(bytes));
        if (bitmap->isNull())
            return nullptr;

        std::lock_guard lock(FLoadCritical);
        const auto it = FCacheList.constFind(key);
        // Another thread stored the same picture since the look-up. Its bitmap is the one returned
        // and counted, and the one decoded here is dropped, so equal bytes keep a single address.
        if (it != FCacheList.constEnd()) {
            TCacheEntity& existing = **it;
            ++existing.RefCount;
            TLogger::GetInstance()->Debug(
                QStringLiteral("Reference image: %1, Count: %2").arg(key).arg(existing.RefCount));
            return existing.Bitmap.get();
        }
        auto entity = std::make_shared<TCacheEntity>();
        entity->Bitmap = std::move(bitmap);
        entity->MD5 = key;
        const QImage* result = entity->Bitmap.get();
        // A new entry starts with a count of 1, which is this caller's reference. The bitmap lives
        // on the heap, so the returned pointer stays valid when the hash grows.
        FCacheList.insert(key, entity);
        TLogger::GetInstance()->Debug(QStringLiteral("Add image: %1, Count: %2").arg(key).arg(entity->RefCount));
        return result;
    } catch (const std::exception&) {
        // An unreadable file is no picture; the cache stays as it was.
        LogHandledException(QStringLiteral("TWireImageCache.GetBitmap"));
        return nullptr;
    }
}

const QImage* TWireImageCache::GetBitmapByMD5(const QString& AMD5)
{
    std::lock_guard lock(FLoadCritical);
    const auto it = FCacheList.constFind(AMD5);
    if (it == FCacheList.constEnd())
        return nullptr;
    TCacheEntity& e = **it;
    ++e.RefCount;
    TLogger::GetInstance()->Debug(QStringLiteral("Reference image: %1, Count: %2").arg(AMD5).arg(e.RefCount));
    return e.Bitmap.get();
}

void TWireImageCache::DecrementReference(const QImage* ABitmap)
{
    if (!ABitmap)
        return;
    std::shared_ptr<TCacheEntity> freed;
    {
        std::lock_guard lock(FLoadCritical);
        // The caller has only the pointer and not the digest, so the entries are searched by
        // address.
        for (auto it = FCacheList.begin(); it != FCacheList.end(); ++it) {
            if ((*it)->Bitmap.get() != ABitmap)
                continue;
            if (--(*it)->RefCount <= 0) {
                TLogger::GetInstance()->Debug(QStringLiteral("Free image: ") + (*it)->MD5);
                freed = *it;
                // The erase ends the iterator's life, so the loop must be left before it advances.
                // The copy in freed keeps the entry alive until the lock is gone.
                FCacheList.erase(it);
            }
            break;
        }
    }
    // The bitmap itself is freed here, outside the lock.
}

int TWireImageCache::RefCount(const QString& AMD5) const
{
    std::lock_guard lock(FLoadCritical);
    const auto it = FCacheList.constFind(AMD5);
    return it == FCacheList.constEnd() ? 0 : (*it)->RefCount;
}

int TWireImageCache::Count() const
{
    std::lock_guard lock(FLoadCritical);
    return int(FCacheList.size());
}

TWireImageCache& WireImageCache()
{
    static TWireImageCache cache;
    return cache;
}
