#pragma once
// Groups hold components: the child list whose order is the z-order. What is here is
// what the component base relies on: children kept in order, inserted, moved and
// renumbered from 0.
#include <QList>

#include "components/model/UWireComBase.h"

class TWireGroupBase : public TWireComponent {
    Q_OBJECT
};

class TWireGroup : public TWireGroupBase {
    Q_OBJECT
    Q_PROPERTY(float Width READ Width WRITE SetWidth)
    Q_PROPERTY(float Height READ Height WRITE SetHeight)
public:
    TWireGroup();
    ~TWireGroup() override;

    const QList<TWireComponent*>& Items() const { return FItems; }
    int Count() const { return int(FItems.size()); }
    int IndexOf(const TWireComponent* ACom) const { return int(FItems.indexOf(const_cast<TWireComponent*>(ACom))); }
    bool IsRootGroup() const { return ID() == RootGroupID; }

    // Makes the component a child at that index (clamped to the child count).
    void InsertItem(int AIndex, TWireComponent* ACom);
    // Takes the component out of the child list; the caller owns it afterwards.
    void RemoveItem(TWireComponent* ACom);
    void MoveItem(int AFrom, int ATo);
    // Every child's z-order (from AFrom on) becomes its index.
    void RenumberZOrders(int AFrom = 0);

private:
    QList<TWireComponent*> FItems;
};
