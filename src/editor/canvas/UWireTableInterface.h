#pragma once
// The Table component as its model commands see it: what a command reports after it
// changed the table's model. The table component implements it; the editing overlay and
// the selection frame reach the component's editing operations through it as well.
#include "Tavren/UWireTypes.h"

class QString;
class ITableEditor;

// Marks components drawn with a wide selection border (the border is a move grip).
class IWideSelBorderCom {
public:
    virtual ~IWideSelBorderCom() = default;
};

class ITable {
public:
    virtual ~ITable() = default;
    // Sizes changed: the component takes the table's new area.
    virtual void TableAreaChanged() = 0;
    // Cells were merged or split: the component rebuilds what it draws from the matrix.
    virtual void MatrixChanged() = 0;
    // Drops from the selection the cells that left the table.
    virtual void RefreshSelect() = 0;
    virtual void ClearSelect() = 0;
    // A property of the table's model changed.
    virtual void PropertyChanged(const QString& APropName) = 0;

    // Cell editing, for the frame, the overlay and the window. A table that only records
    // what its commands report (the model's tests) is always selected as a whole.
    // Selected as a whole (table mode) rather than some of its cells (cell mode).
    virtual bool IsSelectTable() const { return true; }
    // Back to table mode with no cell selected.
    virtual void SwitchToCheckTable() {}
    virtual bool SwitchSelect(TPosDirection) { return false; }
    virtual void SelectAll() {}
    virtual bool DeleteSelCellsContent() { return false; }
    virtual void CopySelCellsContent() {}
    virtual bool PasteSelCellsContent() { return false; }
    // The overlay bound to the table, none to unbind.
    virtual void SetTableEditor(ITableEditor*) {}
    virtual ITableEditor* GetEditor() const { return nullptr; }
};
