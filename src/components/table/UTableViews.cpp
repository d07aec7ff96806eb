/*
 * Draws and runs the editing overlay of a table: row and column bars, resize handles, append
 * buttons, selection frames, a context menu and a text box over the cell being edited. Pointer
 * positions are mapped into the overlay's coordinates and resolved by HitAt to a part, which then
 * decides between selecting, dragging and opening a menu. A drag only changes trial sizes in the
 * overlay; the table is changed on release, after which the sizes are read back from the model.
 * The text box commits its text when it closes, so paths that switch table, selection or layout
 * close it first.
 */
#include "components/table/UTableViews.h"

#include <QGraphicsScene>
#include <QGraphicsView>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QToolTip>
#include <cmath>

#include "PCommon/Language/UMessageID.h"
#include "components/model/UWireGroup.h"
#include "components/table/UWireTable.h"
#include "editor/canvas/UWireCanvasLayers.h"
#include "Libs/KvLib/UKvGraphics.h"
#include "editor/canvas/UWirePageWorker.h"

namespace {
constexpr QRgb SelectedFill = 0xFF41C7D6;
constexpr QRgb LightedFill = 0xFFBEEDF3;
constexpr QRgb IdleFill = 0xFFEEEEEE;
constexpr QRgb OutlineColor = 0xFF666666;
constexpr QRgb DividerColor = 0xFFC5C5C5;
// The only one of these colours that is not opaque (alpha AA). It has to go through
// QColor::fromRgba, since constructing a QColor straight from a QRgb drops the alpha.
constexpr QRgb SelectionStroke = 0xAA41C7D6;
constexpr QRgb GuideColor = 0xFFFF0000;
// How far a press must travel before it drags.
constexpr double DragStart = 4;

bool Holds(const std::vector<int>& AList, int AValue)
{
    return std::find(AList.begin(), AList.end(), AValue) != AList.end();
}

THotKey HotKeyOf(TShiftState AShift)
{
    // Shift wins when both are held.
    if (AShift.testFlag(TShiftStateFlag::ssShift))
        return THotKey::tsmShift;
    if (AShift.testFlag(TShiftStateFlag::ssCtrl))
        return THotKey::tsmCtrl;
    return THotKey::tsmNormal;
}


// Object names of the menu entries, by action (the entries are found by them).
const char* const EditActionNames[] = {"eaPrependRow",     "eaAppendRow",      "eaPrepend3Rows",   "eaAppend3Rows",
                                       "eaRemoveRow",      "eaPrependColumn",  "eaAppendColumn",   "eaPrepend3Columns",
                                       "eaAppend3Columns", "eaRemoveColumn",   "eaCutText",        "eaCopyText",
                                       "eaPasteText",      "eaComboCell",      "eaSplitCell",      "eaNone"};

// One line of a context menu; the menus below are arrays of these, shown in array order.
struct TMenuRow {
    TEditAction Action;
    TWireMessageID Text; // unused for a separator (eaNone)
};
} // namespace

// The cell text inputer: an edit box on the view's viewport over the cell being edited.
class TTableTextInputer : public QPlainTextEdit {
public:
    TTableTextInputer(TTableEditor* AOwner, QWidget* AParent) : QPlainTextEdit(AParent), FOwner(AOwner)
    {
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setFrameShape(QFrame::Box);
        setObjectName(QStringLiteral("TableTextInputer"));
        hide();
        // Every change of text, including the initial setPlainText, goes to the owner, which
        // decides whether the box has to grow.
        connect(this, &QPlainTextEdit::textChanged, this, [this] { FOwner->GrowInputer(); });
    }

protected:
    // The editor sees each key first; only what it does not use reaches the text box as ordinary
    // editing.
    void keyPressEvent(QKeyEvent* AEvent) override
    {
        if (!FOwner->InputerKey(AEvent))
            QPlainTextEdit::keyPressEvent(AEvent);
    }
    // Refusing the focus change lets Tab arrive in keyPressEvent, where it moves to the next cell
    // instead of the next widget.
    bool focusNextPrevChild(bool) override { return false; }
    void mousePressEvent(QMouseEvent* AEvent) override
    {
        // A click into the box ends quick edit: the arrows then move the caret.
        FOwner->FIsQuikeEdit = false;
        QPlainTextEdit::mousePressEvent(AEvent);
    }
    void focusOutEvent(QFocusEvent* AEvent) override
    {
        QPlainTextEdit::focusOutEvent(AEvent);
        // Closing always commits; a menu popping up over the box is no leaving.
        if (AEvent->reason() != Qt::PopupFocusReason)
            FOwner->CloseTextInputer();
    }

private:
    TTableEditor* FOwner;
};

// Registers a creator so that other code can obtain the editor through the ITableEditor interface
// without knowing this class.
void RegisterTableEditor()
{
    RegisterTableEditorFactory([](TWirePageWorker* AWorker) -> ITableEditor* { return new TTableEditor(AWorker); });
}

TTableEditor::TTableEditor(TWirePageWorker* AWorker) : FWorker(AWorker)
{
    // As a child of the page's content the overlay shares its coordinate space, which is why
    // UpdatePlace maps the table's origin into the parent item.
    setParentItem(AWorker->Content());
    setZValue(1e6);
    // The item takes no mouse buttons from the scene itself; presses come in through the
    // InputMouse functions.
    setAcceptedMouseButtons(Qt::NoButton);
    setVisible(false);
}

TTableEditor::~TTableEditor()
{
    // The box is a widget on the view's viewport, not a child of this item, so it must be disposed
    // of separately. deleteLater postpones that until control is back in the event loop.
    if (FInputer)
        FInputer->deleteLater();
    delete FMenu;
    // The table is told to drop its pointer to this editor only while the guard says it still
    // exists.
    if (FMaster && FTableGuard)
        FMaster->SetTableEditor(nullptr);
}

QGraphicsView* TTableEditor::View() const
{
    // The first view of the scene is used throughout; callers must cope with null when there is no
    // scene or no view.
    return scene() && !scene()->views().isEmpty() ? scene()->views().first() : nullptr;
}

QPlainTextEdit* TTableEditor::TextInputer() const
{
    return FInputer.data();
}

// ---- binding ----

void TTableEditor::SetMaster(ITable* ATable)
{
    // While the guard is set, passing the same table again is a no-op. Without a guarded table,
    // only null on top of null is skipped, so a leftover FMaster still gets cleared.
    if (FTableGuard ? ATable == FMaster : ATable == nullptr && FMaster == nullptr)
        return;
    // Must come before the pointers change, because closing writes the text into the cell of the
    // table bound so far.
    CloseTextInputer();
    if (FMaster && FTableGuard)
        FMaster->SetTableEditor(nullptr);
    FMaster = ATable;
    // Only a TWireTable can be edited. Null or any other ITable leaves the editor unbound and
    // hidden.
    FTable = dynamic_cast<TWireTable*>(ATable);
    FTableGuard = FTable;
    if (!FTable) {
        FMaster = nullptr;
        setVisible(false);
        return;
    }
    FMaster->SetTableEditor(this);
    Refresh();
}

void TTableEditor::Unbundling()
{
    // The table is going: forget it without calling it back.
    FMaster = nullptr;
    FTable = nullptr;
    FTableGuard = nullptr;
    // Cleared before the box is hidden: hiding can make it lose focus, which calls
    // CloseTextInputer, and that returns at once without a cell. Otherwise it would go on to the
    // cell of a table that is going away.
    FInputerCell = nullptr;
    if (FInputer)
        FInputer->hide();
    FIsInputerPopup = false;
    setVisible(false);
}

void TTableEditor::UpdatePlace()
{
    if (!FTable || !FTableGuard || !parentItem())
        return;
    setPos(FTable->mapToItem(parentItem(), QPointF(0, 0)));
}

void TTableEditor::HideSelf()
{
    CloseTextInputer();
    setVisible(false);
}

void TTableEditor::ShowSelf()
{
    if (!FTable)
        return;
    UpdatePlace();
    setVisible(true);
    // Key presses are meant for the view, so it gets the focus as soon as the overlay appears.
    if (QGraphicsView* view = View())
        view->setFocus(Qt::OtherFocusReason);
}

// Recomputes the painted area with a margin of 50 on each side and asks for a repaint. The right
// edge works out as BarLeft - 50 + FEditorWidth - BarLeft + 100, which is FEditorWidth + 50.
void TTableEditor::Changed()
{
    const TTableData& t = *FTable->GetTableMode();
    QRectF bounds(BarLeft - 50, BarTop - 50, FEditorWidth - BarLeft + 100, FEditorHeight - BarTop + 100);
    // An append drag reaches past the table by the rows or columns it would add.
    if (FPressed.Part == TPart::AppendRow)
        bounds.setBottom(bounds.bottom() + FDragSize);
    if (FPressed.Part == TPart::AppendCol)
        bounds.setRight(bounds.right() + FDragSize);
    Q_UNUSED(t);
    if (bounds != FBounds) {
        // Qt needs this call before boundingRect starts returning a different value, or the
        // scene's index goes stale. It is skipped when the bounds are the same.
        prepareGeometryChange();
        FBounds = bounds;
    }
    update();
}

void TTableEditor::Refresh()
{
    CloseTextInputer();
    if (!FTable || !FTableGuard)
        return;
    // Takes the size from the model again, which also discards any trial size left by a drag.
    FEditorWidth = FTable->GetTableMode()->TableWidth;
    FEditorHeight = FTable->GetTableMode()->TableHeight;
    UpdatePlace();
    Changed();
}

void TTableEditor::RefreshSelect()
{
    CloseTextInputer();
    // A resize or append drag ends; a press on a bar or a cell goes on extending the selection.
    if (FPressed.Part == TPart::RowSeparator || FPressed.Part == TPart::ColSeparator
        || FPressed.Part == TPart::AppendRow || FPressed.Part == TPart::AppendCol) {
        FPressed = THit();
        FDragSize = 0;
        FAppendCount = 0;
    }
    if (FTable)
        Changed();
}

// ---- geometry ----

QString TTableEditor::ColumnLabel(int AIndex)
{
    QString label;
    const int q = AIndex / 26;
    if (q > 0)
        label += QChar(char16_t(64 + q));
    label += QChar(char16_t(65 + AIndex % 26));
    return label;
}

// The bars take position and size along the table from the model's row and column areas, so they
// follow the stored layout and not a drag in progress.
QRectF TTableEditor::RowBarRect(int ARow) const
{
    const QRectF area = FTable->GetTableMode()->GetRowArea(ARow);
    return QRectF(BarLeft, area.top(), RowBarWidth, area.height());
}

QRectF TTableEditor::ColBarRect(int ACol) const
{
    const QRectF area = FTable->GetTableMode()->GetColArea(ACol);
    return QRectF(area.left(), BarTop, area.width(), ColBarHeight);
}

// An 8 high band centred on the row's lower edge: a row ending at 60 is gripped from 56 to 64.
// When this is the only selected row the band is cut to 32 wide, the case in which RowPopupRect
// puts a menu triangle in the bar's corner.
QRectF TTableEditor::RowSeparatorRect(int ARow) const
{
    const QRectF area = FTable->GetTableMode()->GetRowArea(ARow);
    const std::vector<int> selected = FTable->SelectedRowIndexes();
    const bool onlyThis = selected.size() == 1 && selected.front() == ARow;
    return QRectF(BarLeft, RoundEven(area.bottom() - 4), onlyThis ? 32 : RowBarWidth, 8);
}

// The same for the right edge of a column: 8 wide, and only 12 high when this column alone is
// selected and shows its triangle.
QRectF TTableEditor::ColSeparatorRect(int ACol) const
{
    const QRectF area = FTable->GetTableMode()->GetColArea(ACol);
    const std::vector<int> selected = FTable->SelectedColIndexes();
    const bool onlyThis = selected.size() == 1 && selected.front() == ACol;
    return QRectF(RoundEven(area.right() - 4), BarTop, 8, onlyThis ? 12 : ColBarHeight);
}

// Placed from FEditorHeight rather than the model's height, so the button moves along while a drag
// changes the trial size. The column button does the same with FEditorWidth.
QRectF TTableEditor::AppendRowRect() const
{
    return QRectF(RoundEven((RowBarWidth - 16) / 2 + BarLeft), FEditorHeight + 4, 16, 16);
}

QRectF TTableEditor::AppendColRect() const
{
    return QRectF(FEditorWidth + 4, RoundEven((ColBarHeight - 16) / 2) + BarTop, 16, 16);
}

// Empty unless exactly one row is selected. Both hit testing and painting rely on the empty
// rectangle to mean that there is no triangle.
QRectF TTableEditor::RowPopupRect() const
{
    const std::vector<int> selected = FTable->SelectedRowIndexes();
    if (selected.size() != 1)
        return {};
    const QRectF bar = RowBarRect(selected.front());
    return QRectF(bar.right() - 8, bar.bottom() - 8, 8, 8);
}

QRectF TTableEditor::ColPopupRect() const
{
    const std::vector<int> selected = FTable->SelectedColIndexes();
    if (selected.size() != 1)
        return {};
    const QRectF bar = ColBarRect(selected.front());
    return QRectF(bar.right() - 8, bar.bottom() - 8, 8, 8);
}

QRectF TTableEditor::CellArea(const TCellWrapper* ACell) const
{
    return ACell ? ACell->Area() : QRectF();
}

// Row and column are looked up separately from the running lower and right edges. A negative index
// in either direction, for a point outside the grid, gives null.
TCellWrapper* TTableEditor::CellAt(const QPointF& P) const
{
    const TTableData& t = *FTable->GetTableMode();
    const int r = TSelectorService::IndexAtPosition(t.RowsBottomY, P.y());
    const int c = TSelectorService::IndexAtPosition(t.ColsRightX, P.x());
    return r >= 0 && c >= 0 ? FTable->Facade().GetCell(r, c) : nullptr;
}

// The order of the tests is the priority where parts overlap: append buttons, corner, menu
// triangles, resize handles, bars and last the cells. Moving a test changes what a press does on
// shared pixels.
TTableEditor::THit TTableEditor::HitAt(const QPointF& P) const
{
    if (!FTable || !FTableGuard)
        return {};
    const TTableData& t = *FTable->GetTableMode();
    // The append buttons report the last row or column, since that is where the new ones are
    // appended.
    if (AppendRowRect().contains(P))
        return {TPart::AppendRow, t.RowCount - 1};
    if (AppendColRect().contains(P))
        return {TPart::AppendCol, t.ColCount - 1};
    if (CornerRect().contains(P))
        return {TPart::Corner, -1};
    if (const QRectF r = RowPopupRect(); !r.isEmpty() && r.contains(P))
        return {TPart::RowPopup, FTable->SelectedRowIndexes().front()};
    if (const QRectF r = ColPopupRect(); !r.isEmpty() && r.contains(P))
        return {TPart::ColPopup, FTable->SelectedColIndexes().front()};
    // Handles lie over the bars' borders and win over the bar items.
    if (P.x() >= BarLeft && P.x() < BarLeft + RowBarWidth)
        for (int r = 0; r < t.RowCount; ++r)
            if (RowSeparatorRect(r).contains(P))
                return {TPart::RowSeparator, r};
    if (P.y() >= BarTop && P.y() < BarTop + ColBarHeight)
        for (int c = 0; c < t.ColCount; ++c)
            if (ColSeparatorRect(c).contains(P))
                return {TPart::ColSeparator, c};
    for (int r = 0; r < t.RowCount; ++r)
        if (RowBarRect(r).contains(P))
            return {TPart::RowBar, r};
    for (int c = 0; c < t.ColCount; ++c)
        if (ColBarRect(c).contains(P))
            return {TPart::ColBar, c};
    // The hit says only that the point is over the cells; its index stays -1, and callers find the
    // cell itself with CellAt.
    if (P.x() >= 0 && P.y() >= 0 && P.x() < t.TableWidth && P.y() < t.TableHeight)
        return {TPart::Cell, -1};
    return {};
}

bool TTableEditor::HitTest(const QPointF& AScenePos) const
{
    return IsShown() && HitAt(mapFromScene(AScenePos)).Part != TPart::None;
}

// Without an active group nothing counts as lying over the table. A true result therefore implies
// that the group exists, which InputMouseDown relies on.
bool TTableEditor::OtherComponentOver(const QPointF& AScenePos) const
{
    TWireGroup* group = FWorker->ActiveGroup();
    TWireComponent* top = group ? group->GetTopZOrderCom(AScenePos, true) : nullptr;
    return top && top != FTable;
}

QRectF TTableEditor::boundingRect() const
{
    return FBounds;
}

// ---- selection ----

void TTableEditor::SelectionChanged()
{
    // Leaves whole-table selection before the table is notified. WantsKey refuses all keys while
    // the table itself is selected, so without this the keyboard would not work on the cells.
    FTable->SetIsSelectTable(false);
    FTable->SelectChanged();
}

// Takes coordinates relative to the table; points left of or above it and points on or past its
// right or bottom edge are ignored. Button and modifiers are not used: the click always makes a
// plain selection.
void TTableEditor::DispatchCellClick(Qt::MouseButton, TShiftState, float AX, float AY)
{
    if (!FTable || AX < 0 || AY < 0 || AX >= FEditorWidth || AY >= FEditorHeight)
        return;
    FTable->SelectCell(AX, AY, THotKey::tsmNormal);
}

void TTableEditor::SelectByPressed(const THit& AHit, THotKey AHotKey, const QPointF& ALocal)
{
    TSelectorService& s = FTable->Selector();
    switch (AHit.Part) {
    case TPart::RowBar:
        s.SelectRow(FTable->Facade().GetRowData(AHit.Index), AHotKey);
        break;
    case TPart::ColBar:
        s.SelectCol(FTable->Facade().GetColData(AHit.Index), AHotKey);
        break;
    case TPart::Cell:
        s.SelectCell(CellAt(ALocal), AHotKey);
        break;
    // Parts that cannot be selected return here, so the table is not told of a change that did not
    // happen.
    default:
        return;
    }
    SelectionChanged();
}

// Extends the selection from the pressed item to the pointer. The selector expects the position
// relative to that item's top left corner: with a row starting at 60 and the pointer at 130, it
// gets 70.
void TTableEditor::SelectByPressedMove(const QPointF& ALocal)
{
    TSelectorService& s = FTable->Selector();
    bool changed = false;
    switch (FPressed.Part) {
    case TPart::RowBar: {
        TRowData* row = FTable->Facade().GetRowData(FPressed.Index);
        const QPointF at = ALocal - row->AreaBound().topLeft();
        changed = s.SelectRangeRowByMove(row, at.x(), at.y());
        break;
    }
    case TPart::ColBar: {
        TColData* col = FTable->Facade().GetColData(FPressed.Index);
        const QPointF at = ALocal - col->AreaBound().topLeft();
        changed = s.SelectRangeColByMove(col, at.x(), at.y());
        break;
    }
    case TPart::Cell:
        // The starting cell is found from the press point, not the present position, so it stays
        // the anchor for the whole drag.
        if (TCellWrapper* cell = CellAt(FPressPoint)) {
            const QPointF at = ALocal - cell->Area().topLeft();
            changed = s.SelectRangeCellByMove(cell, at.x(), at.y());
        }
        break;
    default:
        break;
    }
    if (changed)
        SelectionChanged();
}

// A right click inside the selection keeps it, so that the menu acts on all selected cells. A
// click elsewhere first selects the item under the pointer, ignoring modifiers.
void TTableEditor::SelectByRightClick(const THit& AHit, const QPointF& ALocal)
{
    TSelectorService& s = FTable->Selector();
    bool inside = false;
    switch (AHit.Part) {
    case TPart::RowBar:
        inside = Holds(FTable->SelectedRowIndexes(), AHit.Index);
        break;
    case TPart::ColBar:
        inside = Holds(FTable->SelectedColIndexes(), AHit.Index);
        break;
    case TPart::Cell: {
        const TCellList cells = s.SelectedCells();
        inside = std::find(cells.begin(), cells.end(), CellAt(ALocal)) != cells.end();
        break;
    }
    default:
        return;
    }
    if (!inside)
        SelectByPressed(AHit, THotKey::tsmNormal, ALocal);
}

// Tells the table only when the selector really moved, and reports whether it did.
bool TTableEditor::MoveSelection(TPosDirection ADirection, bool AWrap)
{
    if (!FTable->Selector().SwitchSelect(ADirection, AWrap))
        return false;
    FTable->SelectChanged();
    return true;
}

// ---- mouse ----

void TTableEditor::InputMouseDown(Qt::MouseButton AButton, TShiftState AShift, const TInputPoint& APos)
{
    if (!FTable || !FTableGuard)
        return;
    const QPointF p = mapFromScene(APos.Scene);
    // The hit is resolved before the text box is closed, because committing the text can change
    // row heights and thereby the layout under the pointer.
    const THit hit = HitAt(p);
    CloseTextInputer();
    // Any earlier press is forgotten here. The right button and other buttons return with no part
    // pressed, so later moves do not drag.
    FPressed = THit();
    FMoved = false;
    if (AButton == Qt::RightButton) {
        if (hit.Part == TPart::RowBar || hit.Part == TPart::ColBar || hit.Part == TPart::Cell) {
            SelectByRightClick(hit, p);
            QGraphicsView* view = View();
            PopupMenu(hit, view ? view->viewport()->mapToGlobal(APos.View.toPoint()) : QPoint());
        }
        return;
    }
    if (AButton != Qt::LeftButton)
        return;
    FHotKey = HotKeyOf(AShift);
    FPressPoint = p;
    FPressed = hit;
    const TTableData& t = *FTable->GetTableMode();
    switch (hit.Part) {
    case TPart::RowPopup:
    case TPart::ColPopup: {
        // The triangle opens the bar item's menu.
        QGraphicsView* view = View();
        // The menu is chosen by bar type, so the triangle hit is passed on as a hit on its row or
        // column bar with the same index.
        PopupMenu({hit.Part == TPart::RowPopup ? TPart::RowBar : TPart::ColBar, hit.Index},
                  view ? view->viewport()->mapToGlobal(APos.View.toPoint()) : QPoint());
        // The menu takes over from here; without this reset, later pointer moves would still be
        // handled as a drag of the triangle.
        FPressed = THit();
        return;
    }
    case TPart::Corner:
        FTable->SetIsSelectTable(false);
        FTable->SelectAll();
        FPressed = THit();
        break;
    case TPart::RowSeparator:
        // Both sizes start equal, so a release without a real change is recognised in FinishDrag
        // and leaves the table alone.
        FDragStartSize = FDragSize = t.GetRowArea(hit.Index).height();
        break;
    case TPart::ColSeparator:
        // Decided at the press: with Ctrl the following columns are pushed along, without it the
        // next column gives way. Changing the key during the drag has no effect.
        FIsPushOther = FHotKey == THotKey::tsmCtrl;
        FDragStartSize = FDragSize = t.GetColArea(hit.Index).width();
        break;
    case TPart::AppendRow:
    case TPart::AppendCol:
        // The size of the last row or column serves as the step by which the drag is turned into a
        // number of new ones.
        FDragStartSize = hit.Part == TPart::AppendRow ? t.GetRowArea(hit.Index).height()
                                                      : t.GetColArea(hit.Index).width();
        FDragSize = 0;
        FAppendCount = 0;
        break;
    case TPart::Cell:
        // Where another component lies over the table the press is that component's: the
        // table leaves cell editing and the component is selected.
        if (OtherComponentOver(APos.Scene)) {
            FPressed = THit();
            // Neither the group nor its top component can be null here, as OtherComponentOver has
            // just found both.
            TWireGroup* group = FWorker->ActiveGroup();
            TWireComponent* top = group->GetTopZOrderCom(APos.Scene, true);
            FTable->SwitchToCheckTable();
            group->SelOneItem(top);
            return;
        }
        SelectByPressed(hit, FHotKey, p);
        break;
    default:
        SelectByPressed(hit, FHotKey, p);
        break;
    }
    Changed();
}

// Turns the pointer's travel since the press into a trial size or a count of new rows or columns,
// and adjusts the overlay's outer size to match. The model is only read here; FinishDrag applies
// the result.
void TTableEditor::UpdateDrag(const QPointF& P)
{
    const TTableData& t = *FTable->GetTableMode();
    const QPointF travel = P - FPressPoint;
    switch (FPressed.Part) {
    case TPart::RowSeparator:
        // Clamped at both ends, so the outer height follows the clamped size and not the pointer.
        // A row of 30 dragged down by 15 becomes 45, and the table shows 15 higher.
        FDragSize = std::clamp(float(FDragStartSize + travel.y()), MinItemSize, MaxItemSize);
        FEditorHeight = t.TableHeight + (FDragSize - FDragStartSize);
        break;
    case TPart::ColSeparator: {
        // Without pushing, the next column gives way and keeps at least 20.
        float most = MaxItemSize;
        if (!FIsPushOther && FPressed.Index + 1 < t.ColCount)
            most = FDragStartSize + t.GetColArea(FPressed.Index + 1).width() - MinItemSize;
        // The inner max keeps the upper bound from dropping below the lower one when the next
        // column is already very narrow; std::clamp is undefined for reversed bounds.
        FDragSize = std::clamp(float(FDragStartSize + travel.x()), MinItemSize, std::max(MinItemSize, most));
        // The table's width changes only when columns are pushed, when the last column is dragged,
        // or when the dragged column is one of several selected. Otherwise the neighbour absorbs
        // the difference and the outline stays put.
        const bool pushes = FIsPushOther || FPressed.Index + 1 >= t.ColCount
                         || (Holds(FTable->SelectedColIndexes(), FPressed.Index) && FTable->SelectedColIndexes().size() > 1);
        FEditorWidth = t.TableWidth + (pushes ? FDragSize - FDragStartSize : 0);
        break;
    }
    case TPart::AppendRow:
        FDragSize = std::clamp(float(travel.y()), 0.0f, MaxItemSize);
        // A step that has been started counts in full: with rows of 30, a travel of 30 adds one
        // and 31 adds two. A zero step gives no rows instead of a division by zero.
        FAppendCount = FDragStartSize > 0 ? int(std::ceil(FDragSize / FDragStartSize)) : 0;
        FEditorHeight = t.TableHeight + FAppendCount * FDragStartSize;
        break;
    case TPart::AppendCol:
        FDragSize = std::max(0.0f, float(travel.x()));
        FAppendCount = FDragStartSize > 0 ? int(std::ceil(FDragSize / FDragStartSize)) : 0;
        FEditorWidth = t.TableWidth + FAppendCount * FDragStartSize;
        break;
    default:
        break;
    }
    Changed();
}

void TTableEditor::InputMouseMove(TShiftState, const TInputPoint& APos)
{
    if (!FTable || !FTableGuard || FPressed.Part == TPart::None)
        return;
    const QPointF p = mapFromScene(APos.Scene);
    // The drag begins once either axis reaches the threshold. From then on FMoved switches the
    // test off, so the pointer can return close to the start and still update the size.
    if (!FMoved && std::abs(p.x() - FPressPoint.x()) < DragStart && std::abs(p.y() - FPressPoint.y()) < DragStart)
        return;
    FMoved = true;
    switch (FPressed.Part) {
    case TPart::RowBar:
    case TPart::ColBar:
    case TPart::Cell:
        // Dragging extends a plain press only.
        if (FHotKey == THotKey::tsmNormal && !FIsInputerPopup)
            SelectByPressedMove(p);
        break;
    default:
        UpdateDrag(p);
        break;
    }
}

void TTableEditor::FinishDrag(const QPointF& P)
{
    // Kept as a copy so that FPressed can be cleared before the table is called. A repaint or
    // refresh during the change then sees no drag in progress.
    const THit pressed = FPressed;
    FPressed = THit();
    switch (pressed.Part) {
    case TPart::RowSeparator:
        // A press without movement, or a drag that came back to the old size, leaves the table
        // unchanged.
        if (FMoved && FDragSize != FDragStartSize)
            FTable->ChangeRowHeight(pressed.Index, FDragSize, FHotKey);
        break;
    case TPart::ColSeparator:
        if (FMoved && FDragSize != FDragStartSize)
            FTable->ChangeColWidth(pressed.Index, FDragSize,
                                   FIsPushOther && FHotKey == THotKey::tsmCtrl ? THotKey::tsmNormal : FHotKey);
        break;
    case TPart::AppendRow:
    case TPart::AppendCol: {
        const QPointF travel = P - FPressPoint;
        // A click appends one.
        const int count = std::abs(travel.x()) < DragStart && std::abs(travel.y()) < DragStart ? 1 : FAppendCount;
        if (count > 0) {
            if (pressed.Part == TPart::AppendRow)
                FTable->InsertRow(pressed.Index, TTableInsertMode::timAppend, count);
            else
                FTable->InsertCol(pressed.Index, TTableInsertMode::timAppend, count);
        }
        break;
    }
    default:
        break;
    }
    FAppendCount = 0;
    FDragSize = 0;
    FIsPushOther = false;
    // Needed even if nothing was changed: the outer size still holds the trial value, and Refresh
    // restores the model's.
    Refresh();
}

void TTableEditor::InputMouseUp(Qt::MouseButton, TShiftState, const TInputPoint& APos)
{
    if (!FTable || !FTableGuard)
        return;
    // Only the four dragging parts have something to finish. Selections were already applied at
    // the press and during the move, so for them the release merely ends the press.
    const TPart part = FPressed.Part;
    if (part == TPart::RowSeparator || part == TPart::ColSeparator || part == TPart::AppendRow
        || part == TPart::AppendCol) {
        FinishDrag(mapFromScene(APos.Scene));
        return;
    }
    FPressed = THit();
}

void TTableEditor::InputHover(const TInputPoint& APos)
{
    if (!FTable || !FTableGuard)
        return;
    const QPointF p = mapFromScene(APos.Scene);
    const THit hit = HitAt(p);
    // A cell under the pointer is marked unless something else lies over the table there.
    QRectF hover;
    if (hit.Part == TPart::Cell && !FIsInputerPopup && FPressed.Part == TPart::None) {
        if (!OtherComponentOver(APos.Scene))
            if (TCellWrapper* cell = CellAt(p))
                hover = cell->Area();
    }
    // The repaint is requested only when the marked cell changes, not on every pointer move.
    if (hover != FHoverRect) {
        FHoverRect = hover;
        update();
    }
    // Handles show which way they size; bars, cells and buttons take a click.
    if (QGraphicsView* view = View()) {
        bool mine = true;
        Qt::CursorShape shape = Qt::PointingHandCursor;
        switch (hit.Part) {
        case TPart::RowSeparator:
            shape = Qt::SizeVerCursor;
            break;
        case TPart::ColSeparator:
            shape = Qt::SizeHorCursor;
            break;
        case TPart::None:
        case TPart::Corner:
            mine = false;
            break;
        default:
            break;
        }
        // The arrow is restored only if this editor had set a cursor before, so that a cursor set
        // by others stays untouched while the pointer is elsewhere. The corner counts as elsewhere
        // here.
        if (mine) {
            view->viewport()->setCursor(shape);
            FCursorSet = true;
        } else if (FCursorSet) {
            view->viewport()->setCursor(Qt::ArrowCursor);
            FCursorSet = false;
        }
    }
    // The menu triangle darkens under the pointer.
    const bool overPopup = hit.Part == TPart::RowPopup || hit.Part == TPart::ColPopup;
    if (overPopup != FPopupHot) {
        FPopupHot = overPopup;
        update();
    }
    // The append buttons and the corner button explain themselves.
    const TPart hint = hit.Part == TPart::AppendRow || hit.Part == TPart::AppendCol || hit.Part == TPart::Corner
                           ? hit.Part
                           : TPart::None;
    // Tooltips are shown or hidden only when the hinted part changes; otherwise each small move
    // over a button would show the text again.
    if (hint != FHintPart) {
        FHintPart = hint;
        QGraphicsView* view = View();
        if (hint == TPart::None || !view)
            QToolTip::hideText();
        else
            QToolTip::showText(view->viewport()->mapToGlobal(APos.View.toPoint()),
                               MessageTexts[hint == TPart::AppendRow   ? msgDragAppendRow
                                            : hint == TPart::AppendCol ? msgDragAppendCol
                                                                       : msgSelectAll],
                               view->viewport());
    }
}

void TTableEditor::InputDoubleClick(const TInputPoint& APos)
{
    if (!FTable || !FTableGuard)
        return;
    const QPointF p = mapFromScene(APos.Scene);
    const THit hit = HitAt(p);
    // A double click on a row handle fits the row's height to its text. There is no counterpart
    // for column handles.
    if (hit.Part == TPart::RowSeparator) {
        FTable->AdjustRowByText(hit.Index);
        return;
    }
    if (hit.Part != TPart::Cell)
        return;
    TCellWrapper* cell = CellAt(p);
    if (!cell)
        return;
    // The cell becomes the sole selection before its text box opens, so that leaving the box by
    // key moves on from this cell.
    FTable->Selector().SelectCell(cell, THotKey::tsmNormal);
    SelectionChanged();
    PopupTextInputer(cell);
}

// ---- keys ----

bool TTableEditor::WantsKey(const QKeyEvent* AEvent) const
{
    if (!IsShown() || FIsInputerPopup || FTable->IsSelectTable())
        return false;
    // The keypad flag is removed so that the keypad's Enter and arrows count as keys without
    // modifiers.
    const Qt::KeyboardModifiers mods = AEvent->modifiers() & ~Qt::KeypadModifier;
    switch (AEvent->key()) {
    case Qt::Key_Tab:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Delete:
    case Qt::Key_Backspace:
        return mods == Qt::NoModifier;
    case Qt::Key_C:
    case Qt::Key_X:
    case Qt::Key_V:
    case Qt::Key_A:
        // With Ctrl alone these are commands. Otherwise they fall through to the character test,
        // so a plain C is typed into the cell.
        if (mods == Qt::ControlModifier)
            return true;
        break;
    default:
        break;
    }
    // A character opens the inputer with it.
    return !(mods & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) && !AEvent->text().isEmpty()
        && AEvent->text().at(0).isPrint();
}

bool TTableEditor::KeyPress(QKeyEvent* AEvent)
{
    if (!WantsKey(AEvent))
        return false;
    const bool ctrl = AEvent->modifiers().testFlag(Qt::ControlModifier);
    switch (AEvent->key()) {
    case Qt::Key_Tab:
        MoveSelection(TPosDirection::DtRight, true);
        return true;
    case Qt::Key_Left:
        MoveSelection(TPosDirection::DtLeft, false);
        return true;
    case Qt::Key_Right:
        MoveSelection(TPosDirection::DtRight, false);
        return true;
    case Qt::Key_Up:
        MoveSelection(TPosDirection::DtUp, false);
        return true;
    case Qt::Key_Down:
        MoveSelection(TPosDirection::DtDown, false);
        return true;
    case Qt::Key_Delete:
    case Qt::Key_Backspace:
        FTable->DeleteSelCellsContent();
        return true;
    case Qt::Key_C:
    case Qt::Key_X:
    case Qt::Key_V:
    case Qt::Key_A:
        if (ctrl) {
            // Ctrl+A passes eaNone, for which RunAction does nothing, and the selection of all
            // cells follows separately.
            RunAction(AEvent->key() == Qt::Key_C   ? TEditAction::eaCopyText
                      : AEvent->key() == Qt::Key_X ? TEditAction::eaCutText
                      : AEvent->key() == Qt::Key_V ? TEditAction::eaPasteText
                                                   : TEditAction::eaNone,
                      0);
            if (AEvent->key() == Qt::Key_A)
                FTable->SelectAll();
            return true;
        }
        break;
    default:
        break;
    }
    // Editing needs a single cell. Without one the key is still reported as handled, so it does
    // not trigger something else.
    TCellWrapper* one = FTable->Selector().GetSelOneCell();
    if (!one)
        return true;
    if (AEvent->key() == Qt::Key_Return || AEvent->key() == Qt::Key_Enter) {
        PopupTextInputer(one);
        return true;
    }
    const QString typed = AEvent->text();
    // The typed character replaces the cell's text in the box, whereas Enter above opens the box
    // with the existing text.
    PopupTextInputer(one, &typed);
    return true;
}

// ---- text inputer ----

void TTableEditor::PlaceInputer()
{
    QGraphicsView* view = View();
    if (!FInputer || !view || !FInputerCell)
        return;
    const QRectF scene = mapRectToScene(CellArea(FInputerCell));
    const QRect onView = view->mapFromScene(scene).boundingRect();
    QFont font = FInputer->font();
    const float zoom = FWorker->ScaleValue();
    font.setPixelSize(std::max(1, int(std::lround(FInputerCell->FontSize() * zoom))));
    if (!FInputerCell->FontFamily().isEmpty())
        font.setFamily(FInputerCell->FontFamily());
    FInputer->setFont(font);
    FInputer->setGeometry(onView);
    FInputer->setLineWrapMode(FInputerCell->TextWordWrap() ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
}

void TTableEditor::GrowInputer()
{
    QGraphicsView* view = View();
    if (!FInputer || !view || !FInputerCell || !FIsInputerPopup)
        return;
    // The box only grows while open: down for wrapping text, to the right otherwise.
    const float zoom = std::max(0.01f, FWorker->ScaleValue());
    const QFontMetricsF metrics(FInputer->font());
    const QRect now = FInputer->geometry();
    QRectF room;
    if (FInputerCell->TextWordWrap()) {
        const QRectF text = metrics.boundingRect(QRectF(0, 0, now.width(), 1e6), Qt::TextWordWrap,
                                                 FInputer->toPlainText());
        // Height needed at the present width, plus 6 to spare. At zoom 2, text 80 pixels high
        // needs 46 units; a box 60 pixels high offers 30, so the box has to grow.
        const float needed = float(text.height() / zoom) + 6;
        if (now.height() / zoom >= needed)
            return;
        room = FTable->Selector().GetExtendEditingRect(FInputerCell, needed);
    } else {
        float widest = 0;
        for (const QString& line : FInputer->toPlainText().split(QLatin1Char('\n')))
            widest = std::max(widest, float(metrics.horizontalAdvance(line)));
        // The longest line counts, plus a third of the font size and then 6. A line of 150 pixels
        // at zoom 1.5 with font size 12 gives 100 + 4 + 6, so 110 units.
        const float needed = std::ceil(widest / zoom + FInputerCell->FontSize() / 3.0f) + 6;
        if (now.width() / zoom >= needed)
            return;
        room = FTable->Selector().GetExtendEditingRect(FInputerCell, needed);
    }
    const QRect grown = view->mapFromScene(mapRectToScene(room)).boundingRect();
    // Joining with the present rectangle means that the box never gets smaller while it is open,
    // even if the extended area does.
    FInputer->setGeometry(now.united(grown));
}

// Opens the box over a cell, with the given text or the cell's own. A call while it is already
// open is ignored, so the edit in progress and its cell are kept.
void TTableEditor::PopupTextInputer(TCellWrapper* ACell, const QString* AText)
{
    QGraphicsView* view = View();
    if (!ACell || !view || FIsInputerPopup)
        return;
    // Created on first use and then kept; closing only hides it.
    if (!FInputer)
        FInputer = new TTableTextInputer(this, view->viewport());
    FInputerCell = ACell;
    // Must be set before setPlainText: that call triggers GrowInputer, which does nothing unless
    // the box counts as open, and long initial text would not be given room.
    FIsInputerPopup = true;
    FIsQuikeEdit = true;
    PlaceInputer();
    FInputer->setPlainText(AText ? *AText : TrimControlChars(ACell->Text()));
    FInputer->show();
    FInputer->raise();
    FInputer->setFocus(Qt::OtherFocusReason);
    QTextCursor cursor = FInputer->textCursor();
    // After a typed character the caret goes behind it so that typing continues. Existing text is
    // selected as a whole instead, so the next character replaces it.
    if (AText) {
        cursor.movePosition(QTextCursor::End);
    } else {
        cursor.movePosition(QTextCursor::Start);
        cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    }
    FInputer->setTextCursor(cursor);
}

void TTableEditor::CloseTextInputer()
{
    if (!FIsInputerPopup || !FInputerCell)
        return;
    // State is cleared before hide and before the commit, because hiding can take the focus from
    // the box and call this function again. The second call then returns at the top and the text
    // is written only once.
    FIsInputerPopup = false;
    TCellWrapper* cell = FInputerCell;
    FInputerCell = nullptr;
    const QString text = FInputer ? TrimControlChars(FInputer->toPlainText()) : QString();
    if (FInputer)
        FInputer->hide();
    // The text is written only if the table still exists and the cell is still enabled; otherwise
    // it is dropped.
    if (FTable && FTableGuard && cell->IsEnable()) {
        // The table is addressed by position, so a merged cell is written through its top left
        // one.
        const TIndexRect b = cell->IndexBounds();
        // One step of the page's history; the rows fit the text afterwards.
        FTable->SetCellText(b.Top, b.Left, text);
    }
    if (QGraphicsView* view = View())
        view->setFocus(Qt::OtherFocusReason);
}

// Handles the keys that leave the box and returns false for those the box should process itself.
// Tab moves right with wrapping, Ctrl+Enter moves down, and arrows move only during quick edit;
// afterwards they move the caret.
bool TTableEditor::InputerKey(QKeyEvent* AEvent)
{
    const bool ctrl = AEvent->modifiers().testFlag(Qt::ControlModifier);
    TPosDirection direction = TPosDirection::DtRight;
    bool wrap = false;
    switch (AEvent->key()) {
    case Qt::Key_Tab:
        wrap = true;
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (!ctrl)
            return false; // a line break
        direction = TPosDirection::DtDown;
        break;
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
        if (!FIsQuikeEdit)
            return false;
        direction = AEvent->key() == Qt::Key_Left   ? TPosDirection::DtLeft
                    : AEvent->key() == Qt::Key_Up   ? TPosDirection::DtUp
                    : AEvent->key() == Qt::Key_Down ? TPosDirection::DtDown
                                                    : TPosDirection::DtRight;
        break;
    default:
        return false;
    }
    // The text has to be committed before the selection moves on to the next cell. The table is
    // tested again afterwards, as the commit calls into it.
    CloseTextInputer();
    if (FTable && FTableGuard)
        MoveSelection(direction, wrap);
    return true;
}

// ---- context menu ----

void TTableEditor::PopupMenu(const THit& AHit, const QPoint& AGlobal)
{
    static const TMenuRow rowMenu[] = {
        {TEditAction::eaPrependRow, msgAboveInsertOne},  {TEditAction::eaAppendRow, msgBottomInsertOne},
        {TEditAction::eaNone, msgDelete},                  {TEditAction::eaPrepend3Rows, msgAboveInsertThree},
        {TEditAction::eaAppend3Rows, msgBottomInsertThree}, {TEditAction::eaNone, msgDelete},
        {TEditAction::eaRemoveRow, msgDelete}};
    static const TMenuRow colMenu[] = {
        {TEditAction::eaPrependColumn, msgLeftInsertOne},    {TEditAction::eaAppendColumn, msgRightInsertOne},
        {TEditAction::eaNone, msgDelete},                      {TEditAction::eaPrepend3Columns, msgLeftInsertThree},
        {TEditAction::eaAppend3Columns, msgRightInsertThree}, {TEditAction::eaNone, msgDelete},
        {TEditAction::eaRemoveColumn, msgDelete}};
    static const TMenuRow cellMenu[] = {{TEditAction::eaCutText, msgCut},       {TEditAction::eaCopyText, msgCopy},
                                        {TEditAction::eaPasteText, msgPaste},   {TEditAction::eaNone, msgDelete},
                                        {TEditAction::eaComboCell, msgComboCell}, {TEditAction::eaSplitCell, msgSplitCell}};
    // The cell menu is the default; its actions work on the selection, so the index stays 0 and is
    // not used by them.
    const TMenuRow* rows = cellMenu;
    size_t count = std::size(cellMenu);
    int index = 0;
    if (AHit.Part == TPart::RowBar) {
        rows = rowMenu;
        count = std::size(rowMenu);
        index = AHit.Index;
    } else if (AHit.Part == TPart::ColBar) {
        rows = colMenu;
        count = std::size(colMenu);
        index = AHit.Index;
    }
    if (!FMenu) {
        FMenu = new QMenu();
        FMenu->setObjectName(QStringLiteral("TableContextMenu"));
    }
    // The menu object is reused and refilled for every opening. Clearing deletes the old actions,
    // and their connections go with them.
    FMenu->clear();
    TSelectorService& s = FTable->Selector();
    for (size_t i = 0; i < count; ++i) {
        if (rows[i].Action == TEditAction::eaNone) {
            FMenu->addSeparator();
            continue;
        }
        QAction* action = FMenu->addAction(MessageTexts[rows[i].Text]);
        const TEditAction what = rows[i].Action;
        // The enum value is used as an index, so EditActionNames must keep the exact order of
        // TEditAction.
        action->setObjectName(QString::fromLatin1(EditActionNames[int(what)]));
        if (what == TEditAction::eaComboCell)
            action->setEnabled(s.IsCanComboCells());
        if (what == TEditAction::eaSplitCell) {
            // Only merged cells split: every selected cell spans more than one position.
            const TCellList cells = s.SelectedCells();
            // A single ordinary cell in the selection is enough to disable splitting, and so is an
            // empty selection. A cell over columns 1 to 2 has width 1 and can be split; one over
            // column 1 alone has width and height 0.
            action->setEnabled(!cells.empty() && std::none_of(cells.begin(), cells.end(), [](TCellWrapper* c) {
                const TIndexRect b = c->IndexBounds();
                return c->IsEnable() && b.Width() == 0 && b.Height() == 0;
            }));
        }
        // popup returns at once and the action fires later, when the table may be gone; hence the
        // test inside. The action and index are captured by value because the loop variables no
        // longer exist then.
        connect(action, &QAction::triggered, this, [this, what, index] {
            if (FTable && FTableGuard)
                RunAction(what, index);
        });
    }
    FMenu->popup(AGlobal);
}

// Insertions are looked up in a table and return early; everything else goes through the switch.
// The index matters only for inserting and deleting rows or columns, and eaNone falls through
// without effect.
void TTableEditor::RunAction(TEditAction AAction, int AIndex)
{
    struct TInsert {
        TEditAction Action;
        bool Rows;
        TTableInsertMode Mode;
        int Count;
    };
    static const TInsert inserts[] = {
        {TEditAction::eaPrependRow, true, TTableInsertMode::timPrepend, 1},
        {TEditAction::eaAppendRow, true, TTableInsertMode::timAppend, 1},
        {TEditAction::eaPrepend3Rows, true, TTableInsertMode::timPrepend, 3},
        {TEditAction::eaAppend3Rows, true, TTableInsertMode::timAppend, 3},
        {TEditAction::eaPrependColumn, false, TTableInsertMode::timPrepend, 1},
        {TEditAction::eaAppendColumn, false, TTableInsertMode::timAppend, 1},
        {TEditAction::eaPrepend3Columns, false, TTableInsertMode::timPrepend, 3},
        {TEditAction::eaAppend3Columns, false, TTableInsertMode::timAppend, 3},
    };
    for (const TInsert& i : inserts)
        if (i.Action == AAction) {
            if (i.Rows)
                FTable->InsertRow(AIndex, i.Mode, i.Count);
            else
                FTable->InsertCol(AIndex, i.Mode, i.Count);
            return;
        }
    switch (AAction) {
    case TEditAction::eaRemoveRow:
        FTable->DeleteRow(AIndex);
        break;
    case TEditAction::eaRemoveColumn:
        FTable->DeleteCol(AIndex);
        break;
    case TEditAction::eaCutText:
        // The copy has to come first, as the next call empties the cells.
        FTable->CopySelCellsContent();
        FTable->DeleteSelCellsContent();
        break;
    case TEditAction::eaCopyText:
        FTable->CopySelCellsContent();
        break;
    case TEditAction::eaPasteText:
        FTable->PasteSelCellsContent();
        break;
    case TEditAction::eaComboCell:
        FTable->ComboCell();
        break;
    case TEditAction::eaSplitCell:
        FTable->SplitCell();
        break;
    default:
        break;
    }
}

// ---- painting ----

void TTableEditor::paint(QPainter* P, const QStyleOptionGraphicsItem*, QWidget*)
{
    if (!FTable || !FTableGuard)
        return;
    const TTableData& t = *FTable->GetTableMode();
    P->save();
    // The selected cells, rows and columns.
    std::vector<QRectF> rects;
    FTable->SelectedMuitRects(rects);
    // The range rectangle is drawn along with the single ones; an empty one is skipped in the
    // loop.
    rects.push_back(FTable->SelectedRangeRect());
    P->setBrush(Qt::NoBrush);
    P->setPen(QPen(QColor::fromRgba(SelectionStroke), 3));
    for (const QRectF& r : rects)
        if (!r.isEmpty()) {
            // Edges are rounded to whole units and then moved in by half a unit so that the frame
            // stays inside the cell: 10 to 50 is drawn from 10.5 to 49.5.
            const QRectF whole(QPointF(std::round(r.left()), std::round(r.top())),
                               QPointF(std::round(r.right()), std::round(r.bottom())));
            P->drawRect(whole.adjusted(0.5, 0.5, -0.5, -0.5));
        }

    // The cell under the pointer.
    if (!FHoverRect.isEmpty() && !FIsInputerPopup && FPressed.Part == TPart::None) {
        // A nested save keeps the lowered opacity and the pen from affecting the bars drawn next.
        P->save();
        P->setOpacity(0.4);
        P->setPen(QPen(QColor::fromRgba(0xFFFE4066), 1));
        const QRectF whole(QPointF(std::round(FHoverRect.left()), std::round(FHoverRect.top())),
                           QPointF(std::round(FHoverRect.right()), std::round(FHoverRect.bottom())));
        P->drawRect(whole.adjusted(0.5, 0.5, -0.5, -0.5).adjusted(0, 0, 1, 1));
        P->restore();
    }
    // The bars.
    QFont font = P->font();
    font.setPixelSize(14);
    P->setFont(font);
    const std::vector<int> selRows = FTable->SelectedRowIndexes(), selCols = FTable->SelectedColIndexes();
    const std::vector<int> litRows = FTable->LightedRowIndexes(), litCols = FTable->LightedColIndexes();
    // Selected wins over lighted, and lighted over idle, so a row in both lists shows as selected.
    const auto fill = [](bool ASelected, bool ALighted) {
        return QColor::fromRgba(ASelected ? SelectedFill : ALighted ? LightedFill : IdleFill);
    };
    P->setPen(Qt::NoPen);
    P->fillRect(CornerRect(), fill(FTable->IsSelectedAll(), false));
    QPainterPath corner;
    const QRectF c = CornerRect();
    corner.moveTo(c.right(), c.bottom() - 8);
    corner.lineTo(c.right(), c.bottom());
    corner.lineTo(c.right() - 8, c.bottom());
    corner.closeSubpath();
    P->fillPath(corner, QColor::fromRgba(OutlineColor));
    for (int r = 0; r < t.RowCount; ++r) {
        const QRectF bar = RowBarRect(r);
        P->fillRect(bar, fill(Holds(selRows, r), Holds(litRows, r)));
        P->setPen(Qt::black);
        // Rows are shown counting from 1, while the indexes behind them start at 0.
        P->drawText(bar, Qt::AlignCenter, QString::number(r + 1));
        P->setPen(QPen(QColor::fromRgba(DividerColor), 1));
        P->drawLine(QPointF(BarLeft + 1.5, bar.top() + 0.5), QPointF(BarLeft + 39.5, bar.top() + 0.5));
        P->setPen(Qt::NoPen);
    }
    for (int col = 0; col < t.ColCount; ++col) {
        const QRectF bar = ColBarRect(col);
        P->fillRect(bar, fill(Holds(selCols, col), Holds(litCols, col)));
        P->setPen(Qt::black);
        P->drawText(bar, Qt::AlignCenter, ColumnLabel(col));
        P->setPen(QPen(QColor::fromRgba(DividerColor), 1));
        P->drawLine(QPointF(bar.left() + 0.5, BarTop + 1.5), QPointF(bar.left() + 0.5, BarTop + 19.5));
        P->setPen(Qt::NoPen);
    }
    // The menu triangle of the only selected row or column.
    for (const QRectF& r : {RowPopupRect(), ColPopupRect()})
        if (!r.isEmpty()) {
            QPainterPath triangle;
            triangle.moveTo(r.right(), r.top());
            triangle.lineTo(r.right(), r.bottom());
            triangle.lineTo(r.left(), r.bottom());
            triangle.closeSubpath();
            P->fillPath(triangle, FPopupHot ? QColor(Qt::black) : QColor::fromRgba(OutlineColor));
        }
    // The outline of the bar area.
    const QRectF outline = QRectF(BarLeft, BarTop, FEditorWidth - BarLeft, FEditorHeight - BarTop)
                               .adjusted(0.5, 0.5, -0.5, -0.5);
    // The outline is open towards the table: it runs along the bars' outer edges and ends in short
    // strokes of 39 at the lower left and 19 at the upper right.
    QPainterPath path;
    path.moveTo(outline.left() + 39, outline.bottom());
    path.lineTo(outline.left(), outline.bottom());
    path.lineTo(outline.left(), outline.top());
    path.lineTo(outline.right(), outline.top());
    path.lineTo(outline.right(), outline.top() + 19);
    P->setBrush(Qt::NoBrush);
    P->setPen(QPen(QColor::fromRgba(OutlineColor), 1));
    P->drawPath(path);

    // The append buttons: plus signs.
    P->setPen(QPen(Qt::black, 2));
    for (const QRectF& b : {AppendRowRect(), AppendColRect()}) {
        const QPointF m = b.center();
        P->drawLine(m - QPointF(6, 0), m + QPointF(6, 0));
        P->drawLine(m - QPointF(0, 6), m + QPointF(0, 6));
    }

    // A resize in progress: the guide line across bar and table.
    P->setPen(QPen(QColor::fromRgba(GuideColor), 1));
    if (FPressed.Part == TPart::RowSeparator) {
        // The line marks where the edge would be after release, computed from the row's top plus
        // the trial size. A row starting at 60 with size 45 is marked at 105.5; the half keeps a
        // one-unit line on a single pixel row at normal scale.
        const double y = std::round(t.GetRowArea(FPressed.Index).top() + FDragSize) + 0.5;
        P->drawLine(QPointF(BarLeft + 0.5, y), QPointF(std::round(FEditorWidth - 0.5), y));
    } else if (FPressed.Part == TPart::ColSeparator) {
        const double x = std::round(t.GetColArea(FPressed.Index).left() + FDragSize) + 0.5;
        P->drawLine(QPointF(x, BarTop + 0.5), QPointF(x, std::round(FEditorHeight) - 0.5));
    }
    // An append drag: the rows or columns to be added and the size the table will have.
    if ((FPressed.Part == TPart::AppendRow || FPressed.Part == TPart::AppendCol) && FAppendCount > 0) {
        const bool rows = FPressed.Part == TPart::AppendRow;
        P->setPen(QPen(QColor::fromRgba(DividerColor), 1));
        for (int i = 0; i < FAppendCount; ++i) {
            // Each outline begins one step after the previous and reaches back by 1, so
            // neighbouring borders overlap instead of doubling. With a table height of 90 and a
            // step of 30, the first two start at 89 and 119.
            const float edge = (rows ? t.TableHeight : t.TableWidth) + i * FDragStartSize;
            const QRectF r = rows ? QRectF(0, edge - 1, t.TableWidth, FDragStartSize + 1)
                                  : QRectF(edge - 1, 0, FDragStartSize + 1, t.TableHeight);
            P->drawRect(r.adjusted(0.5, 0.5, -0.5, -0.5));
        }
        const int newRows = t.RowCount + (rows ? FAppendCount : 0);
        const int newCols = t.ColCount + (rows ? 0 : FAppendCount);
        P->setPen(Qt::black);
        // Centred on the right edge and just below the bottom of the trial size, so it travels
        // with the drag. A table of 3 by 3 gaining two rows shows "5 x 3", rows first.
        P->drawText(QRectF(FEditorWidth - 30, FEditorHeight, 60, 30), Qt::AlignCenter,
                    QStringLiteral("%1 x %2").arg(newRows).arg(newCols));
    }
    P->restore();
}
