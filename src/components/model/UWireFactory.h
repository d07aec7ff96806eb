#pragma once
// The factory that maps component type IDs to classes. Kinds register a creator per type
// ID; creation runs both construction phases.
#include <QString>
#include <functional>

class IPageWorkerLayer;
class TWireComponent;
class TWireGroup;

class TWireFactory {
public:
    using TCreator = std::function<TWireComponent*(TWireGroup* AParent, const QString& ATypeID,
                                                   IPageWorkerLayer* ALayer, int AZOrder)>;

    static void RegisterComponentClass(const QString& ATypeID, TCreator ACreator);
    template <typename T>
    static void RegisterComponentClass(const QString& ATypeID);
    static bool IsRegistered(const QString& ATypeID);

    // The new component, inserted among the parent's children at the z-order (-1 appends).
    // An unknown type ID is logged and raised as "<id> not found.".
    static TWireComponent* CreateComponent(const QString& ATypeID, TWireGroup* AParent, IPageWorkerLayer* ALayer,
                                           int AZOrder);
    // Whether the component's parent group is a composite combo box, or any group above it
    // is one of the pop-up panel kinds.
    static bool HasPopupParentGroup(const TWireComponent* ACom);
    static bool IsInvisualInteractiveCom(const QString& ATypeID);
};

#include "components/model/UWireComBase.h"

template <typename T>
void TWireFactory::RegisterComponentClass(const QString& ATypeID)
{
    RegisterComponentClass(ATypeID, [](TWireGroup* p, const QString& id, IPageWorkerLayer* l, int z) -> TWireComponent* {
        return CreateWireComponent<T>(p, id, l, z);
    });
}
