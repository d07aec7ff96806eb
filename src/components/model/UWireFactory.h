#pragma once
// The factory that maps component type IDs to classes. Kinds register a creator per type
// ID; creation runs both construction phases.
#include <QList>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>

class IPageWorkerLayer;
class TWireComDefaultData;
class TWireComKind;
class TWireComModel;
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
    // The registered kind; null when none. Reading takes no lock: kinds are registered
    // as the program starts, and a page load asks for one per component.
    static const TWireComKind* FindKind(const QString& ATypeID);
    // The kind CreateComponent is making on this thread, when its type ID is ATypeID
    // (null otherwise): the new component's Initialize takes what the kind has found.
    static const TWireComKind* CreatingKind(const QString& ATypeID);

    // The new component, inserted among the parent's children at the z-order (-1 appends);
    // the parent owns it. A missing parent or a z-order below -1 (which would leave the
    // component outside its parent) is raised. An unknown type ID is logged and raised
    // as "<id> not found.".
    static TWireComponent* CreateComponent(const QString& ATypeID, TWireGroup* AParent, IPageWorkerLayer* ALayer,
                                           int AZOrder);
    // The same for a kind FindKind gave (one with a creator): a reader making many
    // components of one kind finds it once.
    static TWireComponent* CreateComponent(const TWireComKind& AKind, TWireGroup* AParent, IPageWorkerLayer* ALayer,
                                           int AZOrder);
    // A new component no parent owns: the caller does. Without a group it is a root (a
    // page's root group, one built for a copy); with AGroup it belongs to that group but
    // is not among its children (it has no z-order there).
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

// A registered kind: its creator, and what every component of the kind looks up as it
// is made (its defaults and its catalogue entry), found once for the kind.
class TWireComKind {
public:
    TWireComKind(const QString& ATypeID, TWireFactory::TCreator ACreator)
        : FTypeID(ATypeID), FCreator(std::move(ACreator)) {}
    TWireComKind(const TWireComKind&) = delete;
    TWireComKind& operator=(const TWireComKind&) = delete;

    const QString& TypeID() const { return FTypeID; }
    const TWireFactory::TCreator& Creator() const { return FCreator; }
    // The built-in defaults of the type (they never change once loaded).
    const TWireComDefaultData* Defaults() const;
    // The catalogue entry (null when none), as TWireComModelManager::GetModel gives it.
    TWireComModel* Model() const;

private:
    QString FTypeID;
    TWireFactory::TCreator FCreator;
    mutable std::atomic<const TWireComDefaultData*> FDefaults{nullptr};
    mutable std::atomic<quint64> FModelSlot{0};
};

#include "components/model/UWireComBase.h"

template <typename T>
void TWireFactory::RegisterComponentClass(const QString& ATypeID)
{
    RegisterComponentClass(ATypeID, [](TWireGroup* p, const QString& id, IPageWorkerLayer* l, int z) -> TWireComponent* {
        return CreateWireComponent<T>(p, id, l, z);
    });
}
