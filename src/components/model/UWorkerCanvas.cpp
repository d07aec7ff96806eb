#include "components/model/UWorkerCanvas.h"

void TComUndoCommand::AddComponent(TWireComponent* ACom, const QString& AXml)
{
    TComUndoEntry e;
    e.Com = ACom;
    if (ACom) {
        e.ComID = ACom->ID();
        e.GroupPath = ACom->GetGroupPathToRootGroup();
    }
    e.Xml = AXml;
    Entries.push_back(std::move(e));
}

void TComUndoCommand::AddOrder(TWireComponent* ACom, int AOldZOrder, int ANewZOrder)
{
    if (AOldZOrder == ANewZOrder)
        return;
    AddComponent(ACom);
    Entries.back().OldZOrder = AOldZOrder;
    Entries.back().NewZOrder = ANewZOrder;
}

void TComUndoCommand::AddPropValue(TWireComponent* ACom, const QString& APropName, const QVariant& AOld, const QVariant& ANew)
{
    AddComponent(ACom);
    Entries.back().PropName = APropName;
    Entries.back().OldValue = AOld;
    Entries.back().NewValue = ANew;
}

IPageWorkerCanvas* WorkerCanvas(const TWireComponent* ACom)
{
    return ACom ? dynamic_cast<IPageWorkerCanvas*>(ACom->PageLayer()) : nullptr;
}
