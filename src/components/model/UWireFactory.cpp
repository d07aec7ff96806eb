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

namespace {
TWireFactory::TCreator CreatorOf(const QString& ATypeID)
{
    TWireFactory::TCreator creator;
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
    return creator;
}
} // namespace

TWireComponent* TWireFactory::CreateComponent(const QString& ATypeID, TWireGroup* AParent, IPageWorkerLayer* ALayer,
                                              int AZOrder)
{
    if (!AParent || AZOrder < -1)
        throw Exception(QStringLiteral("TWireFactory.CreateComponent: %1 needs a parent group and a z-order from -1 up.")
                            .arg(ATypeID));
    return CreatorOf(ATypeID)(AParent, ATypeID, ALayer, AZOrder);
}

std::unique_ptr<TWireComponent> TWireFactory::CreateComponent(const QString& ATypeID, IPageWorkerLayer* ALayer,
                                                              TWireGroup* AGroup)
{
    return std::unique_ptr<TWireComponent>(CreatorOf(ATypeID)(AGroup, ATypeID, ALayer, AGroup ? -2 : -1));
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
