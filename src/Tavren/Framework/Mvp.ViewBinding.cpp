/*
 * Keeps one view class per presenter class, keyed by the address of the meta-object.
 */
#include "Tavren/Framework/Mvp.ViewBinding.h"

#include "Tavren/Tavren.SystemUtils.h"

namespace Mvp {

void TViewBindingManager::Add(const QMetaObject* AViewClass, const QMetaObject* APresenterClass)
{
    AssertCondition(AViewClass != nullptr && APresenterClass != nullptr,
                    QStringLiteral("TViewBindingManager.Add: no class"));
    // QHash::insert would silently replace an existing entry, so a duplicate is refused first;
    // Remove the old one to register another view.
    if (FHashMap.contains(APresenterClass))
        throw Exception(QStringLiteral("已注册对[%1]的绑定").arg(QString::fromLatin1(APresenterClass->className())));
    FHashMap.insert(APresenterClass, AViewClass);
}

TViewBindingManager& ViewBindingManager()
{
    static TViewBindingManager manager;
    return manager;
}

} // namespace Mvp
