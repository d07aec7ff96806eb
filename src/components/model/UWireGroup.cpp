#include "components/model/UWireGroup.h"

TWireGroup::TWireGroup()
{
    FMinSize = QSizeF(1, 1);
}

TWireGroup::~TWireGroup()
{
    // Children are graphics children and go with the group; they must not call back.
    const QList<TWireComponent*> items = FItems;
    FItems.clear();
    for (TWireComponent* c : items) {
        c->SetParentGroup(nullptr);
        delete c;
    }
}

void TWireGroup::InsertItem(int AIndex, TWireComponent* ACom)
{
    const int index = qBound(0, AIndex, int(FItems.size()));
    FItems.insert(index, ACom);
    ACom->SetParentGroup(this);
    ACom->setParentItem(this);
    RenumberZOrders();
}

void TWireGroup::RemoveItem(TWireComponent* ACom)
{
    if (FItems.removeOne(ACom))
        RenumberZOrders();
}

void TWireGroup::MoveItem(int AFrom, int ATo)
{
    if (AFrom < 0 || AFrom >= FItems.size())
        return;
    FItems.move(AFrom, qBound(0, ATo, int(FItems.size()) - 1));
}

void TWireGroup::RenumberZOrders()
{
    for (int i = 0; i < FItems.size(); ++i) {
        FItems[i]->SetZOrder(i);
        FItems[i]->setZValue(i);
    }
    update();
}
