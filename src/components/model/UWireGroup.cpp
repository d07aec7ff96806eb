#include "components/model/UWireGroup.h"

TWireGroup::TWireGroup()
{
    FMinSize = QSizeF(1, 1);
}

TWireGroup::~TWireGroup()
{
    // Children are graphics children and go with the group; they must not call back.
    // From the top down: the graphics parent then drops each child in constant time.
    const QList<TWireComponent*> items = FItems;
    FItems.clear();
    for (auto it = items.crbegin(); it != items.crend(); ++it) {
        (*it)->SetParentGroup(nullptr);
        delete *it;
    }
}

void TWireGroup::InsertItem(int AIndex, TWireComponent* ACom)
{
    const int index = qBound(0, AIndex, int(FItems.size()));
    FItems.insert(index, ACom);
    ACom->SetParentGroup(this);
    ACom->setParentItem(this);
    RenumberZOrders(index);
}

void TWireGroup::RemoveItem(TWireComponent* ACom)
{
    const int index = int(FItems.indexOf(ACom));
    if (index >= 0) {
        FItems.removeAt(index);
        RenumberZOrders(index);
    }
}

void TWireGroup::MoveItem(int AFrom, int ATo)
{
    if (AFrom < 0 || AFrom >= FItems.size())
        return;
    FItems.move(AFrom, qBound(0, ATo, int(FItems.size()) - 1));
}

void TWireGroup::RenumberZOrders(int AFrom)
{
    for (int i = qMax(0, AFrom); i < FItems.size(); ++i) {
        FItems[i]->SetZOrder(i);
        FItems[i]->setZValue(i);
    }
    update();
}

#include "moc_UWireGroup.cpp"
