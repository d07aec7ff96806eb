#pragma once
// The in-place editing overlay of a selected table: a row bar with row numbers on the left,
// a column bar with letters on top, a corner button that selects every cell, resize
// handles on the bars' borders, two plus buttons that append rows or columns by click or
// drag, cell picking by click and drag, the cell text inputer and the context menus. It
// keeps no table data: every edit is a call into the table component, which records it
// on the page's edit path and calls the overlay back.
//
// One graphics item in the page's own units (a child of the page content), so the bars
// scale with the zoom like the page. The bars, handles and cell frames are rectangles
// computed from the table's layout rather than child items: a 100 x 100 table needs no
// ten thousand controls.
#include <QGraphicsObject>
#include <QPointer>
#include <QRectF>
#include <memory>

#include "components/table/UTableUtils.h"
#include "editor/canvas/UWirePageWorker.h"
#include "editor/canvas/UWireTableEditor.h"

class QMenu;
class QPlainTextEdit;
class QGraphicsView;
class TWirePageWorker;
class TWireTable;
class TCellWrapper;
class TTableTextInputer;

// Registers the overlay's factory with the selection frame.
void RegisterTableEditor();

class TTableEditor : public QGraphicsObject, public ITableEditor {
    Q_OBJECT
public:
    // The geometry of the bars around the table (table coordinates).
    static constexpr float BarLeft = -48, BarTop = -28, RowBarWidth = 40, ColBarHeight = 20;
    static constexpr float MaxItemSize = 1000, MinItemSize = 20;

    explicit TTableEditor(TWirePageWorker* AWorker);
    ~TTableEditor() override;

    // ---- ITableEditor ----
    void Refresh() override;
    void RefreshSelect() override;
    void Unbundling() override;
    void HideSelf() override;
    void ShowSelf() override;
    void CloseTextInputer() override;
    void DispatchCellClick(Qt::MouseButton AButton, TShiftState AShift, float AX, float AY) override;
    void SetMaster(ITable* ATable) override;
    ITable* Master() const override { return FMaster; }
    void UpdatePlace() override;
    bool IsShown() const override { return FMaster && isVisible(); }
    bool HitTest(const QPointF& AScenePos) const override;
    void InputDoubleClick(const TInputPoint& APos) override;
    void InputHover(const TInputPoint& APos) override;
    // The cell the pointer rests over (marked), none elsewhere.
    QRectF HoverRect() const { return FHoverRect; }
    bool WantsKey(const QKeyEvent* AEvent) const override;
    bool KeyPress(QKeyEvent* AEvent) override;
    QObject* AsObject() override { return this; }
    void InputMouseDown(Qt::MouseButton AButton, TShiftState AShift, const TInputPoint& APos) override;
    void InputMouseMove(TShiftState AShift, const TInputPoint& APos) override;
    void InputMouseUp(Qt::MouseButton AButton, TShiftState AShift, const TInputPoint& APos) override;

    // ---- geometry, also for the tests ----
    static QString ColumnLabel(int AIndex);
    QRectF CornerRect() const { return QRectF(BarLeft, BarTop, -BarLeft, -BarTop); }
    QRectF RowBarRect(int ARow) const;
    QRectF ColBarRect(int ACol) const;
    QRectF RowSeparatorRect(int ARow) const;
    QRectF ColSeparatorRect(int ACol) const;
    QRectF AppendRowRect() const;
    QRectF AppendColRect() const;
    // The menu triangle of the only selected row's (column's) bar item; empty without one.
    QRectF RowPopupRect() const;
    QRectF ColPopupRect() const;
    float EditorWidth() const { return FEditorWidth; }
    float EditorHeight() const { return FEditorHeight; }
    bool IsInputerPopup() const { return FIsInputerPopup; }
    QPlainTextEdit* TextInputer() const;
    QMenu* ContextMenu() const { return FMenu; }
    TWireTable* Table() const { return FTable; }

    // Opens the text inputer over a cell; with AText the cell's text is replaced by it.
    void PopupTextInputer(TCellWrapper* ACell, const QString* AText = nullptr);

    QRectF boundingRect() const override;
    void paint(QPainter* APainter, const QStyleOptionGraphicsItem* AOption, QWidget* AWidget) override;

private:
    enum class TPart { None, Corner, RowBar, ColBar, Cell, RowSeparator, ColSeparator, AppendRow, AppendCol, RowPopup,
                       ColPopup };
    struct THit {
        TPart Part = TPart::None;
        int Index = -1;
    };
    THit HitAt(const QPointF& ALocal) const;
    bool OtherComponentOver(const QPointF& AScenePos) const;
    QGraphicsView* View() const;
    void SelectByPressed(const THit& AHit, THotKey AHotKey, const QPointF& ALocal);
    void SelectByPressedMove(const QPointF& ALocal);
    // A right press: an item outside the selection becomes it; then the item's menu.
    void SelectByRightClick(const THit& AHit, const QPointF& ALocal);
    void PopupMenu(const THit& AHit, const QPoint& AGlobal);
    void RunAction(TEditAction AAction, int AIndex);
    // Ends a handle's drag: the new size, or the appended rows or columns.
    void FinishDrag(const QPointF& ALocal);
    void UpdateDrag(const QPointF& ALocal);
    void SelectionChanged();
    bool MoveSelection(TPosDirection ADirection, bool AWrap);
    void PlaceInputer();
    void GrowInputer();
    bool InputerKey(QKeyEvent* AEvent);
    QRectF CellArea(const TCellWrapper* ACell) const;
    TCellWrapper* CellAt(const QPointF& ALocal) const;
    void Changed();

    friend class TTableTextInputer;

    TWirePageWorker* FWorker;
    ITable* FMaster = nullptr;
    TWireTable* FTable = nullptr;
    QPointer<QObject> FTableGuard;
    float FEditorWidth = 0;
    float FEditorHeight = 0;
    QRectF FBounds;

    // The press in progress.
    THit FPressed;
    THotKey FHotKey = THotKey::tsmNormal;
    QPointF FPressPoint;
    bool FMoved = false;
    // A resize or append drag: the size the handle's row or column has reached, and the
    // rows or columns an append drag would add.
    float FDragSize = 0;
    float FDragStartSize = 0;
    int FAppendCount = 0;
    bool FIsPushOther = false;

    QPointer<TTableTextInputer> FInputer;
    TCellWrapper* FInputerCell = nullptr;
    bool FIsInputerPopup = false;
    bool FIsQuikeEdit = false;
    QMenu* FMenu = nullptr;
    QRectF FHoverRect;
    TPart FHintPart = TPart::None;
    bool FCursorSet = false;
    bool FPopupHot = false;
};
