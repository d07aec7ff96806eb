#pragma once
// The in-place editing overlay of a table as the canvas sees it. The overlay itself lives
// with the table and is created here through the factory the table's layer registers, so
// the selection frame can bind it without knowing the kind.
#include <QPointF>
#include <functional>

#include "Tavren/UWireTypes.h"
#include "editor/canvas/UWirePageWorkScrollArea.h"
#include "editor/canvas/UWireTableInterface.h"

class QKeyEvent;
class QObject;
class TWirePageWorker;

// The in-place editing overlay of the one selected table: row and column bars, cell
// picking, resize handles, the text inputer and the context menus. Input reaches it from
// the view's router while it shows; it acts on the table only through ITable.
class ITableEditor : public IWireInputReceiver {
public:
    // Closes the inputer, rebuilds from the table's grid, marks the selection, repaints.
    virtual void Refresh() = 0;
    // Closes the inputer, ends a drag, marks the selection, repaints.
    virtual void RefreshSelect() = 0;
    // Forgets the table and hides.
    virtual void Unbundling() = 0;
    virtual void HideSelf() = 0;
    virtual void ShowSelf() = 0;
    // Commits and closes the text inputer.
    virtual void CloseTextInputer() = 0;
    // A plain click the frame saw inside the table (table coordinates): selects the cell.
    virtual void DispatchCellClick(Qt::MouseButton AButton, TShiftState AShift, float AX, float AY) = 0;
    // Binding to a table (nothing when it is the one bound); none unbinds.
    virtual void SetMaster(ITable* ATable) = 0;
    virtual ITable* Master() const = 0;
    // Follows the bound table's place on the page.
    virtual void UpdatePlace() = 0;

    // Routing: whether it shows, and whether a scene point falls on its bars, buttons or cells.
    virtual bool IsShown() const = 0;
    virtual bool HitTest(const QPointF& AScenePos) const = 0;
    virtual void InputDoubleClick(const TInputPoint& APos) = 0;
    // The pointer moving over the page with no button down (hover marks and hints).
    virtual void InputHover(const TInputPoint& APos) = 0;
    // Whether the overlay takes the key before the window's shortcuts, and the key itself
    // (true when it was taken).
    virtual bool WantsKey(const QKeyEvent* AEvent) const = 0;
    virtual bool KeyPress(QKeyEvent* AEvent) = 0;
    // The object whose life bounds the overlay's (a guard for the router and the frame).
    virtual QObject* AsObject() = 0;
};

// Makes the overlay for a page worker; the overlay's Qt parent owns it.
using TTableEditorFactory = std::function<ITableEditor*(TWirePageWorker*)>;
void RegisterTableEditorFactory(TTableEditorFactory AFactory);
// None until a factory is registered.
ITableEditor* CreateTableEditor(TWirePageWorker* AWorker);
