#pragma once
// The Table component as its model commands see it: what a command reports after it
// changed the table's model. The table component implements it; the editing overlay and
// the selection frame reach the component's editing operations through it as well.

class QString;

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
};
