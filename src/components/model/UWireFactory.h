#pragma once
// The factory that maps component type IDs to classes. Kinds register a creator per type
// ID; creation runs both construction phases.
#include <QList>
#include <QString>
#include <functional>
#include <memory>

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

    // The new component, inserted among the parent's children at the z-order (-1 appends);
    // the parent owns it. A missing parent or a z-order below -1 (which would leave the
    // component outside its parent) is raised. An unknown type ID is logged and raised
    // as "<id> not found.".
    static TWireComponent* CreateComponent(const QString& ATypeID, TWireGroup* AParent, IPageWorkerLayer* ALayer,
                                           int AZOrder);
    // A new component no parent owns: the caller does. Without a group it is a root (a
    // page's root group, one built for a copy); with AGroup it belongs to that group but
    // is not among its children (the z-order below -1 of the original).
    static std::unique_ptr<TWireComponent> CreateComponent(const QString& ATypeID, IPageWorkerLayer* ALayer,
                                                           TWireGroup* AGroup = nullptr);
    // Whether the component's parent group is a composite combo box, or any group above it
    // is one of the pop-up panel kinds.
    static bool HasPopupParentGroup(const TWireComponent* ACom);
    static bool IsInvisualInteractiveCom(const QString& ATypeID);
    // Whether the kind's content is an included page.
    static bool IsContentIncludePageLinkCom(const QString& ATypeID);
    // The name of a group-like kind without a catalogue entry.
    static QString GetGroupDisplayName(const QString& ATypeID);
    static QString GetComDescription(const QString& ATypeID);
    // Whether the component's parent group, or any group above it, is a master.
    static bool HasMasterParent(const TWireComponent* ACom);
    // What the convert-to-popup, make-master and convert-to-repeater commands may take.
    static bool CanTranstlateToPopup(const TWireComponent* ACom);
    static bool CanTranstlateToMaster(const TWireComponent* ACom);
    static bool CanTranstlateToRepeater(const QList<TWireComponent*>& ASelComs);
};

#include "components/model/UWireComBase.h"

template <typename T>
void TWireFactory::RegisterComponentClass(const QString& ATypeID)
{
    RegisterComponentClass(ATypeID, [](TWireGroup* p, const QString& id, IPageWorkerLayer* l, int z) -> TWireComponent* {
        return CreateWireComponent<T>(p, id, l, z);
    });
}
