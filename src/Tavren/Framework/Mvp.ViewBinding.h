#pragma once
// Which view class a presenter class creates when it is not told otherwise.
#include <QHash>
#include <QMetaObject>

namespace Mvp {

class TViewBindingManager {
public:
    // Raises when the presenter class is registered already.
    void Add(const QMetaObject* AViewClass, const QMetaObject* APresenterClass);
    bool Contain(const QMetaObject* APresenterClass) const { return FHashMap.contains(APresenterClass); }
    const QMetaObject* Get(const QMetaObject* APresenterClass) const { return FHashMap.value(APresenterClass); }
    void Remove(const QMetaObject* APresenterClass) { FHashMap.remove(APresenterClass); }
    int GetCount() const { return int(FHashMap.size()); }

private:
    QHash<const QMetaObject*, const QMetaObject*> FHashMap;
};

// The process-wide registry.
TViewBindingManager& ViewBindingManager();

} // namespace Mvp
