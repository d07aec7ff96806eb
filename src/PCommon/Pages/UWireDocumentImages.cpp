/*
 * Holds image entries in a hash for lookup and their keys in a list for the order. Add, Remove and
 * Clear change both, so the two always hold the same keys. To drop unused images, reset the
 * counts, count the uses again, then clear by count.
 */
#include "PCommon/Pages/UWireDocumentImages.h"

#include "Tavren/Tavren.Error.h"

TDocumentImageList::TDocumentImageList(bool AOwnsObjects) : FOwnsObjects(AOwnsObjects)
{
    FHashMap.reserve(10);
}

TDocumentImageList::~TDocumentImageList()
{
    Clear();
}

void TDocumentImageList::Add(const QString& AKey, const TEntity& AEntity)
{
    if (AKey.isEmpty() || !AEntity)
        throw EAssertionFailed(QStringLiteral("Assertion failure (PCommon/Pages/UWireDocumentImages)"));
    // The key also leaves the order list, so adding a again to a, b, c gives b, c, a.
    if (FHashMap.contains(AKey)) {
        FHashMap.remove(AKey);
        FKeys.removeOne(AKey);
    }
    FHashMap.insert(AKey, AEntity);
    FKeys.append(AKey);
}

void TDocumentImageList::Remove(const QString& AKey)
{
    if (!FHashMap.contains(AKey))
        return;
    FHashMap.remove(AKey);
    FKeys.removeOne(AKey);
}

TImageCacheEntity* TDocumentImageList::Items(const QString& AKey) const
{
    // An unknown key gives a null pointer.
    return FHashMap.value(AKey).get();
}

void TDocumentImageList::AddRange(const TDocumentImageList& ACaches)
{
    // Adding a list to itself would change FKeys while the loop runs over it.
    if (&ACaches == this)
        return;
    for (const QString& key : ACaches.FKeys)
        Add(key, ACaches.FHashMap.value(key));
}

void TDocumentImageList::Clear()
{
    FHashMap.clear();
    FKeys.clear();
}

void TDocumentImageList::ResetImageReferenceCount()
{
    // Entries are shared, so the other lists holding them see the reset too.
    for (const TEntity& entity : std::as_const(FHashMap))
        entity->UseCount = 0;
}

void TDocumentImageList::ClearImagesByReferenceCount(const std::function<void(const QString&)>& AProc)
{
    // Collected first, because Remove changes FKeys.
    QStringList unused;
    for (const QString& key : std::as_const(FKeys))
        if (FHashMap.value(key)->UseCount == 0)
            unused.append(key);
    for (const QString& key : std::as_const(unused)) {
        if (AProc)
            AProc(key);
        Remove(key);
    }
}
