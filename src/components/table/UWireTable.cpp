/*
 * Drives a table component: a cell model is held by FPropertyService, changed by command objects
 * and painted straight from its cells. Most edits enter through RunEdit, which snapshots the table
 * before and after the outermost edit and hands both states to the edit session for undo. After a
 * command, TableAreaChanged (sizes differ) or MatrixChanged (rows or columns differ) brings the
 * component's size, the cached cell rectangles, the row links and the overlay editor back in line
 * with the model. FIsLoaded gates these hooks: it is false during Initialize, XMLToProperty and
 * RestoreState, so half-built content records no edits. Initialize creates the model objects, so
 * methods that reach the cells need it to have run first.
 */
#include "components/table/UWireTable.h"

#include <QPainter>
#include <QPen>
#include <algorithm>
#include <cmath>

#include "Libs/KvComs/UKvRoutines.h"
#include "PCommon/Consts/UEnumStrUtils.h"
#include "PCommon/Language/UMessageID.h"
#include "Tavren/Tavren.Logger.h"
#include "Tavren/USysUtils.h"
#include "components/model/UAppRuntimeOptions.h"
#include "components/model/UEditSession.h"
#include "components/model/UBasicComReader.h"
#include "components/model/UWireGroup.h"
#include "components/model/UWorkerCanvas.h"
#include "components/model/UWorkerInterface.h"
#include "editor/canvas/UWireTableEditor.h"
#include "editor/interaction/UWireInteractiveData.h"
#include "editor/interaction/UWireLinksData.h"
#include "editor/canvas/UWirePageWorker.h"
#include "editor/canvas/UWireTableEditor.h"

namespace {
// Limit for position plus the summed size of the lines being resized, tested in ChangeRowHeight,
// ChangeColWidth and SetCellSize.
constexpr float MaxTableExtent = 6000;
// ARGB as QColor::fromRgba reads it: the top byte 0xAA is an alpha of 170 out of 255, so about a
// third of what lies beneath shows through.
constexpr TAlphaColor HoverBorderColor = 0xAA41C7D6;

// Rounded halves to even.
float RoundHalfEven(double AValue)
{
    // Follows the current floating-point rounding mode, by default to nearest with ties to even:
    // 2.5 gives 2 and 3.5 gives 4, where std::round would give 3 and 4.
    return float(std::nearbyint(AValue));
}

// Turns the entries into plain text, so that an undo snapshot can hold them and compare them with
// ==. ImportEntriesXml reads the same root element back.
QString EntriesXml(const TInteractiveEntries& AEntries, const QString& AComID)
{
    pugi::xml_document doc;
    AEntries.ExportXml(doc.append_child("interactiveData"), AComID);
    return XmlNodeText(doc.document_element());
}

// Counterpart of EntriesXml. Text that does not parse leaves AEntries as they were.
void ImportEntriesXml(TInteractiveEntries& AEntries, const QString& AText, const QString& AComID)
{
    pugi::xml_document doc;
    if (!ParseBoundedXml(doc, AText.toUtf8(), pugi::parse_default & ~pugi::parse_doctype, pugi::encoding_utf8))
        return;
    AEntries.ImportXml(doc.document_element(), AComID);
}
} // namespace

TWireTable::TWireTable() = default;

TWireTable::~TWireTable()
{
    // The overlay keeps raw pointers to this table and to a cell, so it is released first, while
    // both still exist.
    if (FTableEditor)
        FTableEditor->Unbundling();
    // The process's cell clipboard must not reach into a table that is gone.
    if (FSelection && TEditService::Instance().IsBoundTo(FSelection.get()))
        TEditService::Instance().Bind(nullptr, nullptr, nullptr);
    // The cells outlive nothing of the component: their reports stop here.
    if (FPropertyService)
        for (TTextCell& c : FCellControls)
            if (c.Cell)
                c.Cell->OnTextPropertyChange = nullptr;
}

void TWireTable::Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                            int AZOrder)
{
    // Keeps AfterGridChange, PropertyChanged, RunEdit and DoSizeChanged inactive until the set-up
    // below is complete.
    FIsLoaded = false;
    // The model exists before the text component's set-up reaches the table's hooks.
    FPropertyService = std::make_unique<TPropertyService>();
    // The selection and the commands both work on the property service, so it has to exist first;
    // SetService then gives it the way back to them.
    FSelection = std::make_unique<TSelectorService>(FPropertyService.get());
    FCommandService = std::make_unique<TCommandService>(FPropertyService.get(), this);
    FPropertyService->SetService(FSelection.get(), FCommandService.get());
    // Not owned: it points into the model's own data. Other methods test it for null to tell
    // whether the model has been made.
    FTable = &Facade().GetTableData();
    FThickness = std::make_unique<TRange>(1, 1, 5, 1);
    TWireTextComponent::Initialize(AParentGroup, AComTypeID, APageLayer, AZOrder);
    RebuildCellControls();
    SyncRowItems();
    UpdateComSize();
    SetBorderVisible(true);
    SetMinSize(FPropertyService->GetTableMinSize());
    FIsLoaded = true;
}

// A null value is ignored. The pointer is not stored; its content goes into the table's own range.
void TWireTable::SetThickness(const TRange* AValue)
{
    if (!AValue)
        return;
    FThickness->CopyFrom(AValue);
    Repaint();
}

void TWireTable::SetDashMode(TWireStrokeDash AValue)
{
    FDashMode = AValue;
    Repaint();
}

void TWireTable::InitInteractiveCmdsSupported()
{
    // Colour and text commands are not offered for tables.
    TInteractiveCommandList* list = InteractiveCmdsSupported();
    list->InitVisibilityCmd();
    list->InitMoveCmd();
    list->InitScaleCmd();
    list->InitResizeCmd();
    list->InitRotateCmd();
}

// ---- text ----

void TWireTable::InitModelProperties()
{
    TWireTextComponent::InitModelProperties();
    SetDefaultText();
}

void TWireTable::SetDefaultText()
{
    // The cells keep what they hold: only the component text takes the default fields.
    QString text = MessageTexts[msgComDefaultTextTable];
    // The message separates its fields with commas, the table text with tabs: "a,b,c" becomes
    // three tab-separated fields.
    text.replace(QLatin1Char(','), QLatin1Char('\t'));
    // Assigned directly, because going through DoSetText would push the default text on into the
    // cells.
    FText = text;
}

void TWireTable::DoSetText(const QString& AText)
{
    TWireTextComponent::DoSetText(AText);
    // The null test covers calls made before the model exists. A text that FTable already holds is
    // not applied to the cells again, so code that sets FTable's text before the component's
    // starts no second round.
    if (!FPropertyService || AText == FTable->Text())
        return;
    FPropertyService->AplayTableProperty(tablenames::Text, AText);
}

// ---- layout of the component ----

void TWireTable::UpdateComSize()
{
    if (!FTable)
        return;
    // The size flows from the model to the component here. The flag makes DoSizeChanged return
    // early, so this is not taken for a resize by the user and sent back into the model.
    FIsTakingTableSize = true;
    // The component takes whole numbers while the model keeps its fractions: a table 240.4 wide
    // gives a component 240 wide. DoSizeChanged compares rounded values for the same reason.
    SetSize(QSizeF(RoundHalfEven(FTable->TableWidth), RoundHalfEven(FTable->TableHeight)));
    FIsTakingTableSize = false;
}

void TWireTable::RebuildCellControls()
{
    // Detaches the handlers through the old pointers, so the listed cells must still be alive
    // here. RestoreState and XMLToProperty empty the list before they replace the model, which
    // makes this loop idle for them.
    for (TTextCell& c : FCellControls)
        c.Cell->OnTextPropertyChange = nullptr;
    FCellControls.clear();
    const TCellList& cells = FPropertyService->GetAllCells();
    FCellControls.reserve(cells.size());
    for (TCellWrapper* cell : cells) {
        // Width changes report without a sender: each cell's handler knows its cell.
        cell->OnTextPropertyChange = [this, cell](TCellData*) { MeasureCell(cell); };
        // The area is a cached copy that painting uses; after a change of sizes it is stale until
        // UpdateCellControlRects or another rebuild.
        FCellControls.push_back(TTextCell{cell, cell->Area()});
    }
    Repaint();
}

void TWireTable::UpdateCellControlRects()
{
    // Enough when the cells are the same and only their places moved: the list and the handlers
    // stay as they are.
    for (TTextCell& c : FCellControls)
        c.Area = c.Cell->Area();
    Repaint();
}

void TWireTable::SyncRowItems()
{
    const int rows = Facade().TableGrid().RowCount();
    // These two loops only add. With 5 rows and 3 links two links are made; with 6 links none is
    // removed here.
    while (Links()->Count() < rows)
        AddLink(QString());
    while (InteractiveEntries()->Count() < rows)
        AddEntry();
    // Needs a link and an entry for each row, so it follows the filling loops.
    FPropertyService->UpdateInteractiveLinks(InteractiveEntries()->FItems, Links()->FItems);
    UpdateRowLinkAreas();
    QStringList captions;
    // Captions count from 1 while the row indexes of the model count from 0: row index 0 is
    // captioned with 1.
    for (int r = 1; r <= rows; ++r)
        captions << QString(MessageTexts[msgComInteractiveTextTable]).replace(QStringLiteral("%d"), QString::number(r));
    SetItems(captions);
}

void TWireTable::UpdateRowLinkAreas()
{
    // Both bounds are needed, since the links can outnumber the rows.
    for (int r = 0; r < Links()->Count() && r < FTable->RowCount; ++r) {
        const QRectF area = FTable->GetRowArea(r);
        // The link's area is the row's rectangle, so it has to be set again whenever row heights
        // or the table's width change.
        Links()->Item(r)->FArea.SetCoords(float(area.left()), float(area.top()), float(area.right()),
                                          float(area.bottom()));
        // The entry copies its area from the link, so it comes after the link's coordinates are
        // set.
        if (r < InteractiveEntries()->Count())
            SyncEntryAreaFromLink(r);
    }
}

void TWireTable::MarkModified()
{
    // Does nothing when the component has no canvas or the canvas has no current page.
    if (IPageWorkerCanvas* canvas = WorkerCanvas(this))
        if (canvas->HasCurrentPage())
            canvas->SetCurrentPageModified();
}

// ---- ITable ----

void TWireTable::TableAreaChanged()
{
    // For changes that keep the same cells: cached rectangles and row areas are refreshed, while
    // handlers and captions stay.
    AfterGridChange([this] {
        UpdateCellControlRects();
        UpdateRowLinkAreas();
    });
}

void TWireTable::MatrixChanged()
{
    // For added or removed rows and columns: the cell list with its handlers is made anew, and
    // links, entries and captions are matched to the new row count.
    AfterGridChange([this] {
        RebuildCellControls();
        SyncRowItems();
    });
}

template <typename TRebuild>
void TWireTable::AfterGridChange(TRebuild ARebuild)
{
    // During loading the caller does the same refresh itself, once, at its end.
    if (!FIsLoaded)
        return;
    // Takes the model's new size before the new minimum is set. Callers that may shrink the table
    // lift the old minimum with ResetMinSize beforehand.
    UpdateComSize();
    SetMinSize(FPropertyService->GetTableMinSize());
    IWorkerEditor* editor = WorkerEditor();
    if (editor)
        editor->NotifyPropertiesChange(this, {QStringLiteral("Width"), QStringLiteral("Height")}, false);
    // Runs before the selection and the overlay are refreshed, so both find the new cell areas.
    ARebuild();
    if (editor)
        editor->UpdateSelection(true);
    if (FTableEditor)
        FTableEditor->Refresh();
}

void TWireTable::PropertyChanged(const QString& APropName)
{
    if (!FIsLoaded)
        return;
    // A property that affects how tall the text gets makes the rows fit again; this may also run
    // TableAreaChanged.
    if (TTableUtils::IsTextHeightProp(APropName))
        AutoRowHeight();
    // The cells are the source: the joined text is read from them and given to FTable first, then
    // to the component, so that DoSetText finds it already known.
    if (APropName == tablenames::Text) {
        const QString text = Facade().GetTableText();
        FTable->SetText(text);
        SetMultilineText(text);
    }
    Repaint();
    MarkModified();
}

// ---- edits ----

template <typename TEdit>
bool TWireTable::RunEdit(TEdit AEdit)
{
    // Runs AEdit as one undo step and returns its result. Nested calls join the outermost one.
    // Before loading is complete AEdit is not run at all.
    if (!FIsLoaded)
        return false;
    // Only the outermost call takes the snapshot; a nested one would otherwise overwrite it with a
    // half-made state.
    if (FEditDepth == 0)
        FEditBefore = TakeState();
    ++FEditDepth;
    bool changed = false;
    try {
        changed = AEdit();
    } catch (...) {
        // Restores the depth, so that the next edit counts as outermost again and takes its own
        // snapshot. No step is recorded for the edit that threw.
        --FEditDepth;
        throw;
    }
    if (--FEditDepth == 0) {
        TTableState after = TakeState();
        // The comparison decides, not AEdit's result: an edit that returns true but leaves the
        // content, links and entries equal records no step and does not mark the page modified.
        if (!(after == FEditBefore)) {
            // The edit is made: the step's redo finds it standing, with the cells selected.
            if (auto session = EditSessionOf(this))
                session->SetContent(this, MakeContentState(std::move(FEditBefore)), MakeContentState(std::move(after)));
            MarkModified();
        }
        // Releases the snapshot's content, which would otherwise be held until the next edit.
        FEditBefore = TTableState();
    }
    return changed;
}

// Decides whether an action on one line covers the selection: with {1, 2, 3} selected, index 2
// gives {1, 2, 3} while index 5 gives {5}.
std::vector<int> TWireTable::IndexListFor(int AIndex, const std::vector<int>& ASelected) const
{
    if (std::find(ASelected.begin(), ASelected.end(), AIndex) == ASelected.end())
        return {AIndex};
    return ASelected;
}

bool TWireTable::RunInsert(TInsertCommand& ACommand, int AIndex, const std::vector<int>& ASelected,
                           TTableInsertMode AMode, int ACount)
{
    return RunEdit([&] {
        // The command object is reused from call to call, so its inputs are set anew before
        // Execute.
        ACommand.InsertMode = AMode;
        ACommand.InsertNum = ACount;
        ACommand.MultiIndexList = IndexListFor(AIndex, ASelected);
        if (!ACommand.Execute())
            return false;
        // Called inside the edit, because it changes links and entries: these belong to the
        // snapshot that RunEdit takes afterwards.
        MatrixChanged();
        return true;
    });
}

bool TWireTable::RunDelete(TDeleteCommand& ACommand, int AIndex, const std::vector<int>& ASelected)
{
    return RunEdit([&] {
        ACommand.MultiIndexList = IndexListFor(AIndex, ASelected);
        if (!ACommand.Execute())
            return false;
        // Lifts the minimum of the larger grid before MatrixChanged takes the smaller size;
        // AfterGridChange then sets the minimum that fits.
        ResetMinSize();
        // The selection may hold cells of the deleted lines, so it is emptied before the refresh
        // reaches the editor and the overlay.
        ClearSelect();
        MatrixChanged();
        return true;
    });
}

bool TWireTable::InsertRow(int ARowIndex, TTableInsertMode AMode, int ACount)
{
    return RunInsert(FCommandService->InsertRowCommand(), ARowIndex, FSelection->SelectedRowIndexes(), AMode, ACount);
}

bool TWireTable::InsertCol(int AColIndex, TTableInsertMode AMode, int ACount)
{
    return RunInsert(FCommandService->InsertColCommand(), AColIndex, FSelection->SelectedColIndexes(), AMode, ACount);
}

bool TWireTable::DeleteRow(int ARowIndex)
{
    return RunDelete(FCommandService->DeleteRowCommand(), ARowIndex, FSelection->SelectedRowIndexes());
}

bool TWireTable::DeleteCol(int AColIndex)
{
    return RunDelete(FCommandService->DeleteColCommand(), AColIndex, FSelection->SelectedColIndexes());
}

bool TWireTable::ChangeRowHeight(int ARowIndex, float ANewHeight, THotKey AHotKey)
{
    return RunEdit([&] {
        TBatchAdjustGridCommand& cmd = FCommandService->ChangeRowHeightCommand();
        // With any hot key the new height goes to all rows, whatever is selected.
        if (AHotKey != THotKey::tsmNormal) {
            cmd.MultiIndexList.clear();
            for (int r = 0; r < Facade().TableGrid().RowCount(); ++r)
                cmd.MultiIndexList.push_back(r);
        } else {
            cmd.MultiIndexList = IndexListFor(ARowIndex, FSelection->SelectedRowIndexes());
        }
        const float n = float(cmd.MultiIndexList.size());
        cmd.NewValue = ANewHeight;
        // Limits the height so that the resized rows end within the extent. At Y 1000, ten rows of
        // 600 would end at 7000, so each gets trunc((6000 - 1000) / 10) = 500.
        if (n > 0 && ANewHeight * n + Y() > MaxTableExtent)
            cmd.NewValue = std::trunc((MaxTableExtent - Y()) / n);
        if (!cmd.Execute())
            return false;
        // The rows may have become lower, so the old minimum must not hold the component at its
        // former height.
        ResetMinSize();
        TableAreaChanged();
        return true;
    });
}

bool TWireTable::ChangeColWidth(int AColIndex, float ANewWidth, THotKey AHotKey)
{
    return RunEdit([&] {
        // The same limit as for rows: at X 500, four columns of 1500 would end at 6500, so each
        // gets trunc(5500 / 4) = 1375.
        const auto limited = [&](size_t ACount) {
            const float n = float(ACount);
            return n > 0 && ANewWidth * n + X() > MaxTableExtent ? std::trunc((MaxTableExtent - X()) / n) : ANewWidth;
        };
        bool changed = false;
        if (AHotKey != THotKey::tsmNormal) {
            TBatchAdjustGridCommand& cmd = FCommandService->ChangeColWidthCommand();
            cmd.MultiIndexList.clear();
            for (int c = 0; c < Facade().TableGrid().ColCount(); ++c)
                cmd.MultiIndexList.push_back(c);
            cmd.NewValue = limited(cmd.MultiIndexList.size());
            changed = cmd.Execute();
        } else {
            const std::vector<int> selected = FSelection->SelectedColIndexes();
            const bool among = std::find(selected.begin(), selected.end(), AColIndex) != selected.end();
            // A single column goes through a different command than a group. With columns 2 and 3
            // selected, resizing 3 sets both, while resizing 5 takes this branch.
            if (!among || selected.size() < 2) {
                TAdjustBetweenColCommand& cmd = FCommandService->AdjustColWidthCommand();
                cmd.AdjustIndex = AColIndex;
                cmd.NewValue = ANewWidth;
                changed = cmd.Execute();
            } else {
                TBatchAdjustGridCommand& cmd = FCommandService->ChangeColWidthCommand();
                cmd.MultiIndexList = selected;
                cmd.NewValue = limited(selected.size());
                changed = cmd.Execute();
            }
        }
        if (changed)
            TableAreaChanged();
        return changed;
    });
}

bool TWireTable::SetCellText(int ARowIndex, int AColIndex, const QString& AText)
{
    TCellWrapper* cell = Facade().GetCell(ARowIndex, AColIndex);
    // Tested before RunEdit, so a missing cell or an unchanged text costs no snapshots.
    if (!cell || cell->Text() == AText)
        return false;
    return RunEdit([&] {
        FPropertyService->AplayVariantProperty(cell, tablenames::Text, AText);
        return true;
    });
}

namespace {
// What the editor reads again after the selection changed.
const QStringList& SelectionPropNames()
{
    // Built on the first call and kept, so the returned reference stays valid.
    static const QStringList names{
        QStringLiteral("FontWeightStyle"), QStringLiteral("TextFontFamily"),  QStringLiteral("TextSize"),
        QStringLiteral("TextColor"),       QStringLiteral("TextHAlignEnum"),  QStringLiteral("TextVAlignEnum"),
        QStringLiteral("StylesEnum"),      QStringLiteral("CellLineVisible"), QStringLiteral("CellLineColor"),
        QStringLiteral("CellLineDashMode"), QStringLiteral("CellLineWidth"),  QStringLiteral("CellFillColor"),
        QStringLiteral("TextWordWrap"),    QStringLiteral("Width"),           QStringLiteral("Height"),
        QStringLiteral("CellWidth"),       QStringLiteral("CellHeight")};
    return names;
}

// The cell text properties the editor reads again after a paste changed them.
const QStringList& CellTextPropNames()
{
    static const QStringList names{QStringLiteral("TextSize"),       QStringLiteral("TextHAlignEnum"),
                                   QStringLiteral("TextVAlignEnum"), QStringLiteral("TextColor"),
                                   QStringLiteral("TextWordWrap"),   QStringLiteral("TextFontFamily"),
                                   QStringLiteral("FontWeightStyle"), QStringLiteral("StylesEnum")};
    return names;
}
} // namespace

bool TWireTable::ComboCell()
{
    return RunEdit([&] {
        TComboCellCommand& cmd = FCommandService->ComboCellCommand();
        // Takes the selection as it stands at the call. A false from Execute only reaches the
        // caller; whether a step is recorded still depends on RunEdit's comparison.
        cmd.MultiCellList = FSelection->SelectedCells();
        cmd.IsComboText = true;
        return cmd.Execute();
    });
}

bool TWireTable::SplitCell()
{
    return RunEdit([&] {
        TSplitCellCommand& cmd = FCommandService->SplitCellCommand();
        cmd.MultiCellList = FSelection->SelectedCells();
        return cmd.Execute();
    });
}

bool TWireTable::DeleteSelCellsContent()
{
    // A copy, so the loop below does not depend on what happens to the selection while the cells
    // are changed.
    const TCellList cells = FSelection->SelectedCells();
    if (cells.empty())
        return false;
    RunEdit([&] {
        // Cells that no longer belong to the grid are passed over.
        for (TCellWrapper* cell : cells)
            if (FSelection->IsValidCell(cell))
                cell->SetText(QString());
        // Refits the rows inside the edit, so that one undo brings back both the text and the
        // heights.
        AutoRowHeight();
        return true;
    });
    Repaint();
    // True means that cells were selected, not that text was removed: clearing empty cells also
    // ends here.
    return true;
}

void TWireTable::CopySelCellsContent()
{
    TEditService& clipboard = TEditService::Instance();
    // The clipboard service is shared by the whole process and may be bound to another table, so
    // it is bound to this one before each use. The destructor takes the binding back.
    clipboard.Bind(FSelection.get(), FCommandService.get(), &Facade());
    clipboard.CopySelCellsContent();
}

bool TWireTable::PasteSelCellsContent()
{
    TEditService& clipboard = TEditService::Instance();
    clipboard.Bind(FSelection.get(), FCommandService.get(), &Facade());
    // Declared outside the edit, because the editor is notified after the step has been recorded.
    bool pasted = false;
    RunEdit([&] {
        pasted = clipboard.PasteSelCellsContent();
        if (pasted) {
            // Heights first, so that the rectangles cached by the rebuild already contain them.
            AutoRowHeight();
            RebuildCellControls();
        }
        return pasted;
    });
    if (pasted)
        if (IWorkerEditor* editor = WorkerEditor())
            editor->NotifyPropertiesChange(this, CellTextPropNames(), false);
    return pasted;
}

// ---- the cells' look ----

bool TWireTable::RecordsOwnEdit(const QString& APropName) const
{
    static const QStringList names{
        QStringLiteral("StylesEnum"), QStringLiteral("CellFillColor"), QStringLiteral("CellLineVisible"),
        QStringLiteral("CellLineColor"),
        QStringLiteral("CellLineDashMode"), QStringLiteral("CellLineWidth"), QStringLiteral("CellWidth"),
        QStringLiteral("CellHeight"), QStringLiteral("TableStyle"), QStringLiteral("TextColor"),
        QStringLiteral("TextSize"), QStringLiteral("TextFontFamily"), QStringLiteral("TextWordWrap"),
        QStringLiteral("TextHAlignEnum"), QStringLiteral("TextVAlignEnum"), QStringLiteral("FontWeightStyle")};
    // False while loading, since SetTableStyle then writes without RunEdit, and ApplyCells and
    // SetCellSize do nothing.
    return FIsLoaded && names.contains(APropName, Qt::CaseInsensitive);
}

QVariant TWireTable::Shown(const QString& AName) const
{
    // Asks for one value to stand for all the selected cells; the getters below convert it to
    // their own types.
    return FPropertyService->CheckVariantProperty(FSelection->SelectedCells(), AName);
}

void TWireTable::ApplyCells(const QString& AName, const QVariant& AValue)
{
    // Reading the component (its XML, a base class setter) is not an edit of the cells.
    if (!FIsLoaded)
        return;
    // The lambda reports true in any case; a value the cells already have still makes no step, as
    // the two snapshots are then equal.
    RunEdit([&] {
        FPropertyService->AplayVariantProperty(AName, AValue);
        return true;
    });
    Repaint();
}

TRange* TWireTable::CellLineWidth() const
{
    // The returned pointer refers to a range owned by the service, which the next call fills
    // again. A value that is no number reads as 0.
    TRange& r = FPropertyService->DefaultThinckness();
    r.SetValue(float(Shown(tablenames::CellLineWidth).toInt()));
    return &r;
}

void TWireTable::SetCellLineWidth(const TRange* AValue)
{
    if (AValue)
        ApplyCells(tablenames::CellLineWidth, double(AValue->Value()));
}

TRange* TWireTable::CellWidth() const
{
    // CellWidth and CellHeight fill the same range, so a pointer obtained from one shows the
    // other's value once the other has been called. Read it before asking again.
    TRange& r = FPropertyService->DefaultCellRange();
    r.SetValue(float(Shown(tablenames::CellWidth).toInt()));
    return &r;
}

TRange* TWireTable::CellHeight() const
{
    TRange& r = FPropertyService->DefaultCellRange();
    r.SetValue(float(Shown(tablenames::CellHeight).toInt()));
    return &r;
}

void TWireTable::SetCellWidth(const TRange* AValue)
{
    if (AValue)
        SetCellSize(AValue->Value(), false);
}

void TWireTable::SetCellHeight(const TRange* AValue)
{
    if (AValue)
        SetCellSize(AValue->Value(), true);
}

void TWireTable::SetTableStyle(TTableStyle AValue)
{
    // While the component is being read, the style goes straight into the table data without an
    // undo step.
    if (!FIsLoaded) {
        FTable->SetStyle(AValue);
        return;
    }
    RunEdit([&] {
        FPropertyService->AplayTableProperty(QStringLiteral("TableStyle"), int(AValue));
        return true;
    });
}

void TWireTable::SetCellTextWordWrap(bool AValue)
{
    // Closes an open text inputer before the wrapping of the cell beneath it changes.
    if (FTableEditor)
        FTableEditor->CloseTextInputer();
    ApplyCells(tablenames::TextWordWrap, AValue);
}

TFontStylesEnum* TWireTable::CellStylesEnum() const
{
    // Borrows the component's own styles object to carry the answer, so each call overwrites what
    // it held.
    TFontStylesEnum* styles = StylesEnum();
    styles->SetFontStyles(StrToFontStyles(Shown(tablenames::TextFontStyles).toString()));
    return styles;
}

void TWireTable::SetCellStylesEnum(TFontStylesEnum* AValue)
{
    if (AValue)
        ApplyCells(tablenames::TextFontStyles, FontStylesToStr(AValue->FontStyles()));
}

void TWireTable::SetTextHAlign(THoriAlign AValue)
{
    // The component keeps its own alignment as well as the cells'. While loading only this part
    // takes effect, because ApplyCells then returns at once. SetTextVAlign and SetFontWeightStyle
    // work the same way.
    TWireTextComponent::SetTextHAlign(AValue);
    ApplyCells(tablenames::TextAlign, int(AValue));
}

void TWireTable::SetTextVAlign(TVertAlign AValue)
{
    TWireTextComponent::SetTextVAlign(AValue);
    ApplyCells(tablenames::TextVAlign, int(AValue));
}

void TWireTable::SetFontWeightStyle(const QString& AValue)
{
    TWireTextComponent::SetFontWeightStyle(AValue);
    ApplyCells(tablenames::FontWeightStyle, AValue);
}

// Sets the width of the selected cells' columns, or the height of their rows with ARows. Only the
// last selected cell is examined for merging. An oversized request is refused, not cut down as in
// ChangeRowHeight.
bool TWireTable::SetCellSize(float AValue, bool ARows)
{
    if (!FIsLoaded)
        return false;
    float size = AValue;
    const TCellList cells = FSelection->SelectedCells();
    TCellWrapper* last = cells.empty() ? nullptr : cells.back();
    // A merged cell spreads the change over its lines from the first: each keeps at least
    // 20, and what it cannot take goes on to the next.
    std::vector<float> spread;
    // These defaults form an empty range, so without a merged cell no line is taken out of the
    // list further down.
    int first = 0, lastLine = -1;
    if (last && FSelection->IsValidCell(last)) {
        const TIndexRect b = last->IndexBounds();
        // The index bounds include both ends, hence the 1: rows 1 to 3 have a Height of 2 and span
        // 3 rows.
        const int span = ARows ? b.Height() + 1 : b.Width() + 1;
        if (span > 1) {
            first = ARows ? b.Top : b.Left;
            lastLine = first + span - 1;
            // The difference to distribute: positive when the merged cell grows, negative when it
            // shrinks.
            float d = size - float(ARows ? last->Area().height() : last->Area().width());
            for (int k = 0; k < span; ++k) {
                const float line = ARows ? Facade().GetRowData(first + k)->ItemValue()
                                         : Facade().GetColData(first + k)->ItemValue();
                // Rows of 50, 30 and 40 (120 together) asked to become 80 give d = -40. The first
                // would be 10, so it gets 20 and d becomes -10; the second becomes 20 and the loop
                // ends. The third keeps its 40, and the sum is 80. When growing, the first line
                // takes the whole difference.
                if (line + d < TAdjustGridCommand::MinItemSize) {
                    spread.push_back(TAdjustGridCommand::MinItemSize);
                    d += line - TAdjustGridCommand::MinItemSize;
                } else {
                    spread.push_back(line + d);
                    break;
                }
            }
            // Lines selected outside the merged cell get an equal share of its size: 80 over 3
            // rows gives 26.
            size = std::trunc(size / float(span));
        }
    }
    std::vector<int> lines = ARows ? FSelection->GetRowIndexesByCells() : FSelection->GetColIndexesByCells();
    // Refused before any change is made; the editor is told to refresh its selection, as the size
    // it asked for was not taken.
    if (float(lines.size()) * size + (ARows ? Y() : X()) > MaxTableExtent) {
        if (IWorkerEditor* editor = WorkerEditor())
            editor->UpdateSelection(true);
        return false;
    }
    return RunEdit([&] {
        TBatchAdjustGridCommand& cmd =
            ARows ? FCommandService->ChangeRowHeightCommand() : FCommandService->ChangeColWidthCommand();
        // The merged cell's own lines take their spread sizes, the others the size.
        std::erase_if(lines, [&](int i) { return i >= first && i <= lastLine; });
        bool changed = false;
        // Empty when the selection covers just the merged cell's lines, which are handled by the
        // loop below.
        if (!lines.empty()) {
            cmd.MultiIndexList = lines;
            cmd.NewValue = size;
            changed = cmd.Execute();
        }
        for (size_t k = 0; k < spread.size(); ++k) {
            // One run for each line, because the sizes differ. Lines after the end of the spread
            // keep their size.
            cmd.MultiIndexList = {first + int(k)};
            cmd.NewValue = spread[k];
            // Execute has to stand on the left: with changed first, the short circuit would skip
            // the remaining lines once one had succeeded.
            changed = cmd.Execute() || changed;
        }
        ResetMinSize();
        TableAreaChanged();
        return changed;
    });
}

// ---- cell selection ----

void TWireTable::SetIsSelectTable(bool AValue)
{
    // True while the table is selected as a whole, false while its cells are picked. The size
    // handles, the inspector and the overlay follow it.
    FIsSelectedTable = AValue;
    // In cell mode the handles would resize the table under the cells being picked.
    SetSizeModes(AValue ? TComSizeModes(TDirection::SmHori | TDirection::SmVert) : TComSizeModes());
    // Position and size can be edited only in table mode; UpdateCellPropertyRows does the reverse
    // for the cell properties.
    for (const char* name : {"Width", "Height", "X", "Y"})
        EnablePropertyInInspector(QString::fromLatin1(name), AValue);
    if (FTableEditor) {
        if (AValue)
            FTableEditor->HideSelf();
        else
            FTableEditor->ShowSelf();
    }
}

void TWireTable::SetTableEditor(ITableEditor* AEditor)
{
    // Attaching an overlay points the shared clipboard at this table. Detaching leaves cell mode
    // while FTableEditor still holds the old overlay, so that one is still hidden and told of the
    // emptied selection.
    if (AEditor)
        TEditService::Instance().Bind(FSelection.get(), FCommandService.get(), &Facade());
    else
        SwitchToCheckTable();
    FTableEditor = AEditor;
    // A newly attached overlay starts hidden; SelectCell shows it.
    SetIsSelectTable(true);
}

bool TWireTable::AdjustRowByText(int ARowIndex)
{
    return RunEdit([&] {
        TRecoveryAutoHeightCommand& cmd = FCommandService->RecoveryAutoHeightCommand();
        // With ARowIndex among the selected rows all of them are adjusted, otherwise that row
        // alone.
        cmd.MultiIndexList = IndexListFor(ARowIndex, FSelection->SelectedRowIndexes());
        if (!cmd.Execute())
            return false;
        ResetMinSize();
        TableAreaChanged();
        return true;
    });
}

void TWireTable::SwitchToCheckTable()
{
    if (FIsSelectedTable)
        return;
    // The mode changes before SelectChanged, which enables or disables the cell properties by it.
    SetIsSelectTable(true);
    FSelection->ClearSelected();
    SelectChanged();
}

bool TWireTable::SelectCell(double AX, double AY, THotKey AHotKey)
{
    // Cell mode is entered even when the point changes nothing in the selection; the result tells
    // only about the selection.
    SetIsSelectTable(false);
    const bool changed = FSelection->SelectCell(AX, AY, AHotKey);
    if (changed)
        SelectChanged();
    return changed;
}

void TWireTable::SelectAll()
{
    FSelection->SelectAll();
    SelectChanged();
}

void TWireTable::ClearSelect()
{
    FSelection->ClearSelected();
    SelectChanged();
}

void TWireTable::RefreshSelect()
{
    // Drops cells that have left the grid, without notifying the editor or the overlay.
    FSelection->FilterInvalidCell();
}

bool TWireTable::SwitchSelect(TPosDirection ADirection)
{
    const bool moved = FSelection->SwitchSelect(ADirection, false);
    if (moved)
        SelectChanged();
    return moved;
}

void TWireTable::SelectChanged()
{
    {
        // The editor reads the cells again; that is no change of the page.
        TRuntimeFlagGuard frozen(QStringLiteral("isFreezedWorker"), true);
        if (IWorkerEditor* editor = WorkerEditor())
            editor->NotifyPropertiesChange(this, SelectionPropNames(), false);
    }
    // Follows the mode flag, so SetIsSelectTable must have run before when the mode changes too.
    UpdateCellPropertyRows();
    if (FTableEditor)
        FTableEditor->RefreshSelect();
    Repaint();
}

void TWireTable::UpdateCellPropertyRows()
{
    for (const char* name : {"CellFillColor", "CellLineVisible", "CellLineColor", "CellLineDashMode", "CellLineWidth",
                             "TextWordWrap", "CellWidth", "CellHeight"})
        EnablePropertyInInspector(QString::fromLatin1(name), !FIsSelectedTable);
}

void TWireTable::DoSetPropInitiaToInspector()
{
    TWireTextComponent::DoSetPropInitiaToInspector();
    DisplayPropertyInInspector(QStringLiteral("MultilineText"), false, true);
    // Comes after the base class has set up the inspector, so the rows end in the state that fits
    // the current mode.
    UpdateCellPropertyRows();
}

bool TWireTable::AutoRowHeight()
{
    // Opens no undo step of its own. Called inside RunEdit, as when pasting, its new heights
    // become part of that step.
    if (!FIsLoaded)
        return false;
    TAdjustByTextComamnd& cmd = FCommandService->AdjustRowHeightCommand();
    cmd.MultiIndexList.clear();
    // Covers each row, not just the selected ones.
    for (int r = 0; r < Facade().TableGrid().RowCount(); ++r)
        cmd.MultiIndexList.push_back(r);
    // No height changed, but the text or its look may have, so the table is still repainted.
    if (!cmd.Execute()) {
        Repaint();
        return false;
    }
    ResetMinSize();
    TableAreaChanged();
    return true;
}

// Works out the height a cell's text needs at its present width and stores it in the cell. It is
// the handler that RebuildCellControls attaches, and it starts no row adjustment itself.
void TWireTable::MeasureCell(TCellWrapper* ACell)
{
    TWireTextLayout layout;
    layout.Font = WireCanvasFont(ACell->FontInfo(), ACell->FontSize());
    layout.WordWrap = ACell->TextWordWrap();
    const float w = float(ACell->Area().width());
    // Without wrapping (or without room) the text is measured on its own lines.
    const float maxWidth = layout.WordWrap && w > 0 ? w : 0;
    // The cell's text height includes 12 units on top of the measured text: text measured at 20 is
    // stored as 32.
    ACell->SetTextHeight(float(MeasureWireText(layout, ACell->Text(), maxWidth).height()) + 12);
    Repaint();
}

// ---- resizing by the user ----

void TWireTable::DoSizeChanged()
{
    TWireTextComponent::DoSizeChanged();
    // A size that came from the table itself, through UpdateComSize, must not be applied to it
    // again.
    if (!FIsLoaded || FIsTakingTableSize)
        return;
    // Compared after rounding: a model width of 240.4 and a component width of 240 count as equal,
    // so the fraction alone triggers no command.
    const float w = RoundHalfEven(Width());
    const float h = RoundHalfEven(Height());
    const bool widthDiffers = w != RoundHalfEven(FTable->TableWidth);
    const bool heightDiffers = h != RoundHalfEven(FTable->TableHeight);
    if (!widthDiffers && !heightDiffers)
        return;
    // Each side has its own command, so dragging one side leaves the other dimension alone.
    if (widthDiffers) {
        TChangeTableWidthCommand& cmd = FCommandService->ChangeTableWidthCommand();
        cmd.NewValue = Width();
        cmd.Execute();
    }
    if (heightDiffers) {
        TChangeTableHeightCommand& cmd = FCommandService->ChangeTableHeightCommand();
        cmd.NewValue = Height();
        cmd.Execute();
    }
    // Runs whatever the commands returned: the component takes back the size the model has
    // actually reached, with FIsTakingTableSize set so that this does not come round again.
    TableAreaChanged();
}

// ---- show state ----

void TWireTable::DoSetIsShow(bool AValue)
{
    TWireTextComponent::DoSetIsShow(AValue);
    // The base class may report visibility before Initialize has set the model.
    if (FTable)
        FTable->SetIsShow(AValue);
    Repaint();
}

void TWireTable::DoSetIsShowInParent(bool AValue)
{
    TWireTextComponent::DoSetIsShowInParent(AValue);
    if (FTable)
        FTable->SetIsParentShow(AValue);
    Repaint();
}

// ---- undo ----

TTableState TWireTable::TakeState() const
{
    // Holds the cell content plus the row links and entries, which live in the component outside
    // the model. The selection is not part of it.
    TTableState state;
    state.Content = Facade().TakeContent();
    state.Links = Links()->ToXmlStr();
    state.Entries = EntriesXml(*InteractiveEntries(), ID());
    return state;
}

void TWireTable::RestoreState(const TTableState& AState)
{
    // Keeps the calls below from refreshing the editor or recording an edit while the model and
    // the component disagree.
    FIsLoaded = false;
    // The model is read anew: nothing selected in it survives (undo never writes into the
    // cells selected at the time).
    FSelection->Reset();
    // Done while the old cells are still the current ones, since loading the content replaces
    // them.
    for (TTextCell& c : FCellControls)
        c.Cell->OnTextPropertyChange = nullptr;
    FCellControls.clear();
    Facade().LoadContent(AState.Content);
    // Links and entries come before SyncRowItems, which then has to add only what the snapshot
    // lacks.
    Links()->ImportFromXMLStr(AState.Links);
    ImportEntriesXml(*InteractiveEntries(), AState.Entries, ID());
    RebuildCellControls();
    SyncRowItems();
    const QString text = Facade().GetTableText();
    FTable->SetText(text);
    TWireTextComponent::SetMultilineText(text);
    // The restored table may be smaller than the present one, so the present minimum is lifted
    // before the size is taken.
    ResetMinSize();
    UpdateComSize();
    SetMinSize(FPropertyService->GetTableMinSize());
    FIsLoaded = true;
    if (IWorkerEditor* editor = WorkerEditor()) {
        editor->NotifyPropertiesChange(this, {QStringLiteral("Width"), QStringLiteral("Height")}, false);
        editor->UpdateSelection(true);
    }
    if (FTableEditor)
        FTableEditor->Refresh();
    // Comes after the cell list has moved to the new cells; earlier, FCellControls could still
    // have pointed at freed ones.
    FreeRetiredCells();
    Repaint();
}

void TWireTable::FreeRetiredCells()
{
    // Each undo and redo reads the whole model anew: without this every step would keep a
    // table's worth of cells alive until the table goes. The selection was reset before the
    // read; the text inputer gives up its cell (a retired cell takes no text).
    if (FTableEditor)
        FTableEditor->CloseTextInputer();
    // Both services let go of the cells they remember before the map frees them; the other order
    // would leave them with dangling pointers.
    FCommandService->ForgetCells();
    FPropertyService->ForgetCells();
    Facade().MatrixCellsMap().FreeRetiredCells();
}

void TWireTable::RestoreContentState(const TContentState& AState)
{
    // A state of another type gives null here and is ignored.
    if (const auto* state = ContentValue<TTableState>(AState))
        RestoreState(*state);
}

// ---- XML ----

void TWireTable::PropertyToXML(pugi::xml_node AComNode)
{
    // The text is joined from the cells anew, so the saved component text matches them.
    const QString text = Facade().GetTableText();
    FTable->SetText(text);
    TWireTextComponent::SetMultilineText(text);
    TWireTextComponent::PropertyToXML(AComNode);
    // The text component's "textColor", "textVAlign" and "textWordWrap" share the element
    // with the table layer's children of those names, and a read takes whatever stands there
    // for the layer's own setting: one the layer does not set must not stand, or the table
    // made again from this element would lay its cells out otherwise (a fresh table's header
    // text would move to the top). The layer writes its own below.
    for (const char* shared : {"textColor", "textVAlign", "textWordWrap"})
        AComNode.remove_child(shared);
    TWireComXmlReader& r = *XmlReader();
    r.SetComXmlNode(AComNode);
    // Written as a whole number, halves away from zero: 2.5 is stored as 3.
    r.WriteXmlInteger(QStringLiteral("thickness"), std::lround(FThickness->Value()));
    r.WriteXmlString(QStringLiteral("dashMode"), EnumToStr(FDashMode));
    r.WriteXmlString(QStringLiteral("tableStyle"), EnumToStr(FTable->Style()));
    FPropertyService->SaveToXML(AComNode);
}

void TWireTable::XMLToProperty(const pugi::xml_node& AComNode)
{
    FIsLoaded = false;
    // Lets the base class take a size below the minimum of the table held so far.
    ResetMinSize();
    TWireTextComponent::XMLToProperty(AComNode);
    TWireComXmlReader& r = *XmlReader();
    r.SetComXmlNode(AComNode);
    // A missing thickness reads 0, below the range's minimum: such a border is not drawn.
    FThickness->SetValue(float(r.ReadXmlInteger(QStringLiteral("thickness"))));
    FDashMode = StrToStrokeDash(r.ReadXmlString(QStringLiteral("dashMode")));
    FTable->SetStyle(StrToEnum<TTableStyle>(r.ReadXmlString(QStringLiteral("tableStyle"))));
    // Handlers, cell list and selection let go of the old cells before the model is read.
    for (TTextCell& c : FCellControls)
        c.Cell->OnTextPropertyChange = nullptr;
    FCellControls.clear();
    FSelection->Reset();
    try {
        FPropertyService->ReadFromXML(AComNode);
    } catch (const std::exception& e) {
        // One damaged table must not cost the page it sits on: it keeps the table it had
        // (the model refuses a damaged form before changing anything, or stays whole).
        TLogger::GetInstance()->Error(QStringLiteral("Table %1 not read: %2").arg(ID(), QString::fromUtf8(e.what())));
    }
    // Also needed after a failed read: the list was emptied above and has to be filled from the
    // table that was kept.
    RebuildCellControls();
    SyncRowItems();
    FTable->SetIsShow(IsShow());
    // The component text is applied only when its fields match the grid: a table of 2 rows and 3
    // columns needs 6 fields, that is 5 tabs. With any other count the cells keep their own text.
    const QString text = GetText();
    // Fields that only repeat what the cells hold change nothing (not even the measured heights).
    if (text.split(QLatin1Char('\t')).size() == Facade().TableGrid().RowCount() * Facade().TableGrid().ColCount()
        && text != Facade().GetTableText())
        FPropertyService->AplayTableProperty(tablenames::Text, text);
    FTable->SetText(Facade().GetTableText());
    SetMinSize(FPropertyService->GetTableMinSize());
    UpdateComSize();
    // By now the cell list holds the newly read cells, so the replaced ones can go.
    FreeRetiredCells();
    FIsLoaded = true;
}

// ---- painting ----

void TWireTable::DrawComponent(QPainter& ACanvas)
{
    // Painted from back to front: the component itself, the cells' fills and text, the inner
    // lines, and last the border, which covers the line ends.
    TWireTextComponent::DrawComponent(ACanvas);
    if (!FTable || !FTable->IsShow())
        return;
    DrawCells(ACanvas);
    // The cells depend on FTable's show flag alone, the lines and the border on the component's
    // own as well.
    if (IsShow()) {
        DrawInnerLines(ACanvas);
        DrawOuterBorder(ACanvas);
    }
}

void TWireTable::DrawCells(QPainter& ACanvas) const
{
    ACanvas.save();
    // Without smoothing, neighbouring fills meet in a hard edge; at fractional positions blended
    // edges would let the background show through.
    ACanvas.setRenderHint(QPainter::Antialiasing, false);
    TWireTextLayout layout;
    for (const TTextCell& c : FCellControls) {
        const TCellWrapper& cell = *c.Cell;
        // The background is painted for empty cells too; only the text is skipped below.
        ACanvas.fillRect(c.Area, QColor::fromRgba(cell.BackColor()));
        const QString text = cell.Text();
        if (text.isEmpty())
            continue;
        layout.Font = WireCanvasFont(cell.FontInfo(), cell.FontSize());
        layout.WordWrap = cell.TextWordWrap();
        layout.HAlign = cell.TextHAlign();
        layout.VAlign = cell.TextVAlign();
        ACanvas.setPen(QColor::fromRgba(cell.TextColor()));
        DrawWireText(ACanvas, c.TextRect(), layout, text);
    }
    ACanvas.restore();
}

// Collects one segment for each pair of neighbouring cells, leaving out the outer edge. A grid of
// 3 rows and 2 columns without merged cells gives (3 - 1) * 2 = 4 horizontal and 3 * (2 - 1) = 3
// vertical segments.
void TWireTable::GetDividerLines(std::vector<TCellLine>& AHoriLines, std::vector<TCellLine>& AVertLines) const
{
    AHoriLines.clear();
    AVertLines.clear();
    const TDataDaoFacade& f = Facade();
    const int rows = f.TableGrid().RowCount();
    const int cols = f.TableGrid().ColCount();
    const TTableStyle style = FTable->Style();
    // On a shared edge the more recently styled cell wins; on a tie the upper (left) one.
    const auto sharedLine = [](const TCellWrapper* A, TPosDirection ASideA, const TCellWrapper* B,
                               TPosDirection ASideB) {
        return B->EditIndex() > A->EditIndex() ? B->GetCellLine(ASideB) : A->GetCellLine(ASideA);
    };
    if (style != TTableStyle::tsHiddenRowLine && style != TTableStyle::tsHiddenLine && rows >= 2)
        for (int r = 0; r + 1 < rows; ++r)
            for (int c = 0; c < cols; ++c) {
                const TCellWrapper* a = f.GetCell(r, c);
                const TCellWrapper* b = f.GetCell(r + 1, c);
                // Equal pointers mean one merged cell covering both positions, so no line may run
                // through it.
                if (!a || !b || a == b)
                    continue;
                TCellLine line = sharedLine(a, TPosDirection::DtDown, b, TPosDirection::DtUp);
                const QRectF area = FTable->GetCellArea(r, c);
                line.StartPoint = QPointF(area.left(), area.bottom());
                line.EndPoint = QPointF(area.left() + area.width(), area.bottom());
                AHoriLines.push_back(line);
            }
    if (style != TTableStyle::tsHiddenColLine && style != TTableStyle::tsHiddenLine)
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c + 1 < cols; ++c) {
                const TCellWrapper* a = f.GetCell(r, c);
                const TCellWrapper* b = f.GetCell(r, c + 1);
                if (!a || !b || a == b)
                    continue;
                TCellLine line = sharedLine(a, TPosDirection::DtRight, b, TPosDirection::DtLeft);
                const QRectF area = FTable->GetCellArea(r, c);
                line.StartPoint = QPointF(area.right(), area.top());
                line.EndPoint = QPointF(area.right(), area.top() + area.height());
                AVertLines.push_back(line);
            }
}

void TWireTable::DrawInnerLines(QPainter& ACanvas) const
{
    std::vector<TCellLine> hori;
    std::vector<TCellLine> vert;
    GetDividerLines(hori, vert);
    ACanvas.save();
    ACanvas.setRenderHint(QPainter::Antialiasing, false);
    QPen pen;
    // Qt's default square cap would reach half the width past each end.
    pen.setCapStyle(Qt::FlatCap);
    const float w = float(Width());
    const float h = float(Height());
    const auto draw = [&](const TCellLine& ALine, bool AIsHori) {
        // A zero-width pen would be Qt's one-pixel cosmetic line: nothing is drawn instead.
        if (!ALine.IsShow || !(ALine.Thinckness > 0))
            return;
        const float half = ALine.Thinckness / 2;
        // An odd width is centred on a pixel: a line of 1 at y 40 moves to 40.5 and fills the row
        // from 40 to 41. A line of 2 stays at 40 and fills 39 to 41.
        const float o = int(RoundHalfEven(ALine.Thinckness)) % 2 == 1 ? 0.5f : 0.0f;
        float x1 = RoundHalfEven(ALine.StartPoint.x()) + o;
        float y1 = RoundHalfEven(ALine.StartPoint.y()) + o;
        float x2 = RoundHalfEven(ALine.EndPoint.x()) + o;
        float y2 = RoundHalfEven(ALine.EndPoint.y()) + o;
        // Keeps the ends half a line width inside the component: at width 200 a line of 2 runs
        // from 1 to 199 at most.
        if (AIsHori) {
            x1 = std::max(x1, half);
            x2 = std::min(x2, w - half);
        } else {
            y1 = std::max(y1, half);
            y2 = std::min(y2, h - half);
        }
        pen.setWidthF(ALine.Thinckness);
        pen.setColor(QColor::fromRgba(ALine.Color));
        pen.setStyle(DashModeToStrokeDash(ALine.DashMode));
        ACanvas.setPen(pen);
        ACanvas.drawLine(QPointF(x1, y1), QPointF(x2, y2));
    };
    // Vertical lines are drawn second, so they lie on top where the two cross.
    for (const TCellLine& l : hori)
        draw(l, true);
    for (const TCellLine& l : vert)
        draw(l, false);
    ACanvas.restore();
}

void TWireTable::DrawOuterBorder(QPainter& ACanvas) const
{
    const float thick = FThickness->Value();
    if (!BorderVisible() || !(thick > 0))
        return;
    // The hover colour replaces the border colour on the editing page only, not in a preview.
    const TAlphaColor color = IsHovered() && !GetIsPreview() ? HoverBorderColor : BorderColor();
    ACanvas.save();
    ACanvas.setRenderHint(QPainter::Antialiasing, false);
    QPen pen(QColor::fromRgba(color), thick, DashModeToStrokeDash(FDashMode), Qt::FlatCap, Qt::MiterJoin);
    ACanvas.setPen(pen);
    ACanvas.setBrush(Qt::NoBrush);
    const float half = thick / 2;
    // The pen is centred on its path, so the rectangle shrinks by half the thickness: with a
    // border of 4 on a width of 200 the path runs from 2 to 198 and the stroke ends exactly at the
    // edge.
    ACanvas.drawRect(QRectF(LocalRect()).adjusted(half, half, -half, -half));
    ACanvas.restore();
}

#include "moc_UWireTable.cpp"
