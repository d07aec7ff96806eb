#pragma once
// The image assets of a project, keyed by their key in the project. The document's list
// owns the entries; every page's list shares the document's entries to know which images
// the page uses.
#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class TImageCacheEntity {
public:
    QString Key;
    QString CachePath;
    int UseCount = 0;
};

class TDocumentImageList {
public:
    using TEntity = std::shared_ptr<TImageCacheEntity>;

    // Entries are shared between the document's list and the pages' lists, so an entry
    // lives as long as some list holds it and a page's list never holds a freed one.
    explicit TDocumentImageList(bool AOwnsObjects);
    ~TDocumentImageList();
    TDocumentImageList(const TDocumentImageList&) = delete;
    TDocumentImageList& operator=(const TDocumentImageList&) = delete;

    bool OwnsObjects() const { return FOwnsObjects; }
    int Count() const { return int(FKeys.size()); }

    // Replaces an entry under the same key.
    void Add(const QString& AKey, const TEntity& AEntity);
    void Remove(const QString& AKey);
    bool Contain(const QString& AKey) const { return FHashMap.contains(AKey); }
    // The entry, or none.
    TImageCacheEntity* Items(const QString& AKey) const;
    TEntity Entity(const QString& AKey) const { return FHashMap.value(AKey); }
    // Adds every entry of the other list under its key, sharing the entries.
    void AddRange(const TDocumentImageList& ACaches);
    void Clear();
    void ResetImageReferenceCount();
    // Removes every entry whose use count is 0, telling AProc each key first.
    void ClearImagesByReferenceCount(const std::function<void(const QString&)>& AProc);

    // The keys in the order they were added (a stable order for the files written).
    QStringList::const_iterator begin() const { return FKeys.cbegin(); }
    QStringList::const_iterator end() const { return FKeys.cend(); }
    const QStringList& Keys() const { return FKeys; }

private:
    bool FOwnsObjects;
    QHash<QString, TEntity> FHashMap;
    QStringList FKeys;
};
