#include "components/model/UWireFactory.h"

#include "Tavren/Tavren.Error.h"
#include "Tavren/Tavren.Logger.h"
#include "components/model/UWireGroup.h"

#include <QHash>
#include <QMutex>

namespace {
struct Registry {
    QMutex Lock;
    QHash<QString, TWireFactory::TCreator> Creators;
};

Registry& GetRegistry()
{
    static Registry r;
    return r;
}

bool IsPopupPanelTypeID(const QString& ATypeID)
{
    static const QStringList ids{QStringLiteral("PopupPanel"), QStringLiteral("HoverPanel"),
                                 QStringLiteral("AlertWindow"), QStringLiteral("PopupMenu"),
                                 QStringLiteral("SlidingDrawer")};
    return ids.contains(ATypeID);
}
} // namespace

void TWireFactory::RegisterComponentClass(const QString& ATypeID, TCreator ACreator)
{
    Registry& r = GetRegistry();
    QMutexLocker lock(&r.Lock);
    r.Creators.insert(ATypeID, std::move(ACreator));
}

bool TWireFactory::IsRegistered(const QString& ATypeID)
{
    Registry& r = GetRegistry();
    QMutexLocker lock(&r.Lock);
    return r.Creators.contains(ATypeID);
}

TWireComponent* TWireFactory::CreateComponent(const QString& ATypeID, TWireGroup* AParent, IPageWorkerLayer* ALayer,
                                              int AZOrder)
{
    TCreator creator;
    {
        Registry& r = GetRegistry();
        QMutexLocker lock(&r.Lock);
        creator = r.Creators.value(ATypeID);
    }
    if (!creator) {
        const QString message = ATypeID + QStringLiteral(" not found.");
        TLogger::GetInstance()->Error(QStringLiteral("TWireFactory.CreateComponent: ") + message);
        throw Exception(message);
    }
    return creator(AParent, ATypeID, ALayer, AZOrder);
}

bool TWireFactory::HasPopupParentGroup(const TWireComponent* ACom)
{
    if (!ACom || !ACom->ParentGroup())
        return false;
    if (ACom->ParentGroup()->TypeID() == QLatin1String("CompositeComboBox"))
        return true;
    for (const TWireGroup* g = ACom->ParentGroup(); g; g = g->ParentGroup())
        if (IsPopupPanelTypeID(g->TypeID()))
            return true;
    return false;
}

bool TWireFactory::IsInvisualInteractiveCom(const QString& ATypeID)
{
    return IsPopupPanelTypeID(ATypeID) || ATypeID == QLatin1String("Timer");
}
