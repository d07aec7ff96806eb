#pragma once
// What components and groups ask of the editing canvas beyond the page layer: the active
// and root group, the selection frame and top layer for press hand-overs, page-worker
// helpers, and the undo sink. The editing canvas implements IPageWorkerCanvas on the same
// object as its IPageWorkerLayer; a layer that does not (the quick-preview layer) is no
// editing canvas, and the operations that need one do nothing there.
//
// Undo steps travel as plain records (TComUndoCommand): the canvas turns each into its own
// revertible command when it takes it.
#include <QList>
#include <QPoint>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QVariant>
#include <Qt>
#include <memory>
#include <pugixml.hpp>
#include <vector>

#include "components/model/UWireComBase.h"

class TWireGroup;

enum class TComUndoKind { Add, Delete, Order, Lock, LockSize, Group, Property, Array };

// One component's part of an undo step.
struct TComUndoEntry {
    TWireComponent* Com = nullptr;
    QString ComID;
    QString GroupPath;      // the component's group path to the root group
    QString Xml;            // the component's element, for add and delete
    int OldZOrder = 0, NewZOrder = 0;
    QString PropName;
    QVariant OldValue, NewValue;
};

// One undo step: the entries of one command kind, or (Array) several commands.
class TComUndoCommand {
public:
    explicit TComUndoCommand(TComUndoKind AKind) : Kind(AKind) {}
    TComUndoKind Kind;
    TLockType LockType = TLockType::LtLock;
    TGroupType GroupType = TGroupType::GtGroup;
    TWireGroup* GroupCom = nullptr;
    QString GroupID;
    std::vector<TComUndoEntry> Entries;
    std::vector<std::unique_ptr<TComUndoCommand>> Commands;

    int Count() const { return int(Entries.size()); }
    // Adds a component with its element text (empty for none).
    void AddComponent(TWireComponent* ACom, const QString& AXml = QString());
    // Order entries whose z-order did not change are ignored.
    void AddOrder(TWireComponent* ACom, int AOldZOrder, int ANewZOrder);
    void AddPropValue(TWireComponent* ACom, const QString& APropName, const QVariant& AOld, const QVariant& ANew);
    void AddCommand(std::unique_ptr<TComUndoCommand> ACommand) { Commands.push_back(std::move(ACommand)); }
};

// The component's element as text, for undo records and sheets.
QString ComponentXmlText(TWireComponent* ACom);

class IWireUndoSink {
public:
    virtual ~IWireUndoSink() = default;
    // Takes the command as one step of the current page's history.
    virtual void AddCommand(std::unique_ptr<TComUndoCommand> ACommand) = 0;
};

class IPageWorkerCanvas {
public:
    virtual ~IPageWorkerCanvas() = default;
    virtual TWireGroup* RootGroup() const = 0;
    // The group being edited; the root group when none.
    virtual TWireGroup* ActiveGroup() const = 0;
    virtual bool HasCurrentPage() const = 0;
    // Marks the current page modified.
    virtual void SetCurrentPageModified() = 0;
    virtual TPageWorkerStatus WorkerStatus() const = 0;
    // A content panel is loading the page it shows: interactions and states wait.
    virtual bool IsLoadingContentPanelData() const = 0;
    virtual IWireUndoSink* UndoManager() const = 0;
    // The page worker's OnContentChanged, when assigned.
    virtual void ContentChanged(QObject* ASender, TPageContentChangedType AType) = 0;

    // ---- press hand-overs (points in scene coordinates) ----
    virtual bool SelFrameHitAvailable(Qt::MouseButton AButton, TShiftState AShift) = 0;
    virtual void SelFrameMouseDownFromCom(Qt::MouseButton AButton, TShiftState AShift, const QPointF& AScenePos) = 0;
    virtual void RefreshSelFrame() = 0;
    // Offers a press outside the curve handle of lines; true when the press was missed
    // there (the top layer then takes it).
    virtual bool CurveAdjusterNotSelfAreaMouseDown(TWireComponent* ASender, Qt::MouseButton AButton,
                                                   TShiftState AShift, const QPointF& AScenePos) = 0;
    virtual void TopLayerMouseDown(Qt::MouseButton AButton, TShiftState AShift, const QPointF& AScenePos) = 0;
    virtual void MouseDown(Qt::MouseButton AButton, TShiftState AShift, const QPointF& AScenePos) = 0;

    // ---- page-worker helpers ----
    virtual void EndEditGroup(TWireGroup* AGroup, bool AIsAddUndo) = 0;
    virtual void UnGroup(bool AIsAddUndo) = 0;
    virtual void UnGroupItem(TWireGroup* AGroup, bool AIsAddUndo, bool AIsSelect) = 0;
    virtual QPointF VerifyComPos(float AX, float AY, float AW, float AH) = 0;
    virtual QRectF GetComsAvailablePositionArea() const = 0;
    virtual void RecordComLayoutRatios(TWireComponent* ACom, TWireGroup* AGroup) = 0;
    virtual void AdjustComBound(TWireComponent* ACom, TWireGroup* AGroup) = 0;
    virtual void ClearInvalidInteractiveTarget(const QList<TWireComponent*>& AComs) = 0;
    virtual void StartOnLoadInteraction(TWireGroup* AGroup) = 0;
    virtual void CloseCurveAdjuster() = 0;
    // Detaches the in-place text editor and closes it with that result.
    virtual void HideTextInputer(int ACloseResult) = 0;
    // The component sheet (clipboard text) of the components.
    virtual QString PackCopyData(const QList<TWireComponent*>& AComs) = 0;
    // The sheet with the positions of its top-level controls moved into the work space.
    virtual QString AdjustComsXMLDataToWorkSpace(const QString& ASheet, bool AIsIgnorePos, const QPoint& AOffset,
                                                 bool AIsSameProject) = 0;
    // The master page's "control" element, or a null node for an unknown master.
    virtual pugi::xml_node FindMasterControlNode(const QString& AMasterID) = 0;
};

// The editing canvas of the component's page layer, or none.
IPageWorkerCanvas* WorkerCanvas(const TWireComponent* ACom);
