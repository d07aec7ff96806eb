#pragma once
// What components and groups ask of the editing canvas beyond the page layer: the active
// and root group, the selection frame and top layer for press hand-overs, page-worker
// helpers, and the undo sink. The editing canvas implements IPageWorkerCanvas on the same
// object as its IPageWorkerLayer; a layer that does not (the quick-preview layer) is no
// editing canvas, and the operations that need one do nothing there.
//
// Every change of a page is recorded as one command of the undo command family
// (UUndoCommands.h): the model creates the command and hands it to the canvas's undo sink.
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
class IComponentEditor;

class TCommandBase;
class TEditSession;

// The component's element as text, for undo records and sheets.
QString ComponentXmlText(TWireComponent* ACom);

class IWireUndoSink {
public:
    virtual ~IWireUndoSink() = default;
    // Between BeginStep and EndStep every command recorded joins one step (nested pairs
    // join the outer one), so a change made of several records is undone at once.
    virtual void BeginStep() {}
    virtual void EndStep() {}
    // While held (holds nest), a pushed command is making its change: what the model
    // hands over meanwhile is part of that change and is not recorded on its own.
    virtual void HoldRecording() {}
    virtual void ReleaseRecording() {}

protected:
    // Only the edit session records: it makes a change by its command and hands the command
    // over in one move, so no change made some other way reaches the history.
    friend class TEditSession;
    // Takes the command as one step of the current page's history; from the call on the
    // sink owns it (a command that records nothing is freed).
    virtual void AddCommand(std::unique_ptr<TCommandBase> ACommand) = 0;
    // Records even while only the owner of an editing records (the cells of a repeater).
    // A sink without such owners records it as any other command.
    virtual void AddOwnRecord(std::unique_ptr<TCommandBase> ACommand) = 0;
};

// Everything recorded on the sink while it lives is one undo step.
class TUndoStep {
public:
    explicit TUndoStep(IWireUndoSink* ASink) : FSink(ASink)
    {
        if (FSink)
            FSink->BeginStep();
    }
    ~TUndoStep()
    {
        if (FSink)
            FSink->EndStep();
    }
    TUndoStep(const TUndoStep&) = delete;
    TUndoStep& operator=(const TUndoStep&) = delete;

private:
    IWireUndoSink* FSink;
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
    // The session through which the page is changed and its history recorded.
    virtual TEditSession* EditSession() const { return nullptr; }
    // The page worker's OnContentChanged, when assigned.
    virtual void ContentChanged(QObject* ASender, TPageContentChangedType AType) = 0;

    // ---- press hand-overs (points in scene coordinates) ----
    virtual bool SelFrameHitAvailable(Qt::MouseButton AButton, TShiftState AShift) = 0;
    virtual void SelFrameMouseDownFromCom(Qt::MouseButton AButton, TShiftState AShift, const QPointF& AScenePos) = 0;
    virtual void RefreshSelFrame() = 0;
    // Hides the selection frame while a line's handle is dragged; shows it again after.
    virtual void SetSelFrameShown(bool) {}
    // The open in-place component editor (none on canvases that edit nothing).
    virtual IComponentEditor* CurrentComponentEditor() const { return nullptr; }
    virtual void SetCurrentComponentEditor(IComponentEditor*) {}
    // Offers a press outside the curve handle of lines; true when the press was missed
    // there (the top layer then takes it).
    virtual bool CurveAdjusterNotSelfAreaMouseDown(TWireComponent* ASender, Qt::MouseButton AButton,
                                                   TShiftState AShift, const QPointF& AScenePos) = 0;
    virtual void TopLayerMouseDown(Qt::MouseButton AButton, TShiftState AShift, const QPointF& AScenePos) = 0;
    // The edited scroll view's content moved or changed size: its canvas bars follow.
    virtual void RefreshScrollViewController() {}
    // The fixed bands of a long page (its clip area) become the rectangle (undo and redo).
    virtual void SetPageClipArea(const QRectF&) {}
    virtual void MouseDown(Qt::MouseButton AButton, TShiftState AShift, const QPointF& AScenePos) = 0;

    // ---- addressing components by key (group path "|" identifier), for undo steps ----
    // The component (or, for an empty identifier, the group) that the group path names.
    virtual TWireComponent* GetComByGroupIDPath(const QString& AGroupIDPath, const QString& AComID,
                                                bool ACreateIfNotExist) = 0;
    // Creates the components of the elements' text in the group that the path names.
    virtual void CreateComInSpecifiedGroup(const QString& AGroupIDPath, const QString& AComXML,
                                           QList<TWireComponent*>* AComList) = 0;
    // Selects the components (identifiers joined by ",") in the group that the path names.
    virtual void SelComsInSpecifiedGroup(const QString& AGroupIDPath, const QString& AComIDs) = 0;

    // ---- structure changes without a record: the structure commands' redo and undo run
    // these, and the model's own follow-ups of a change being made ----
    // Groups the active group's selection; ANewGroupID, when given, names the new group.
    virtual TWireGroup* DoGroup(const QString& ANewGroupID) = 0;
    virtual TWireGroup* DoMaster(const QString& ANewGroupID) = 0;
    // A master instance made for the first time gets its master page (a canvas without a
    // project gives none).
    virtual void NewMasterMade(TWireGroup*) {}
    // Dissolves the single selected group (master instance) of the active group.
    virtual void DoUnGroup(bool AIsSelComsAfterUnGroup, QList<TWireComponent*>* AResult) = 0;
    virtual void DoUnMaster(bool AIsSelComsAfterUnMaster, QList<TWireComponent*>* AResult) = 0;
    virtual void UnGroupItem(TWireGroup* AGroup, bool AIsSelect) = 0;
    // Entering and leaving a group's edit mode; AUnGroup names the outermost group of the
    // chain that one user action enters or leaves (none: AGroup).
    virtual void DoEditGroup(TWireGroup* AGroup, TWireGroup* AUnGroup) = 0;
    virtual void DoEndEditGroup(TWireGroup* AGroup, TWireGroup* AUnGroup) = 0;
    // The user leaves the group's edit mode: one step of the history, through the page's
    // edit session.
    virtual void EndEditGroup(TWireGroup* AGroup) = 0;
    // The interaction display of the selection is shown afresh.
    virtual void UpdateInteractiveFaceData() = 0;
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
