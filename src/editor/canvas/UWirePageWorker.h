#pragma once
// The page worker: the canvas on which one page of the open project is shown and edited.
// It is the scaled item (scale = zoom) at the scene origin holding the device shell and
// the page content; overlays of constant screen size sit unscaled above it.
#include <QGraphicsObject>
#include <QImage>
#include <QList>
#include <QMap>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "components/model/UEditSession.h"
#include "components/model/UWorkerCanvas.h"
#include "components/model/UWorkerInterface.h"
#include "editor/canvas/USizeMoveControl.h"
#include "editor/canvas/UWireSnapAlign.h"
#include "editor/canvas/UWireShellFrame.h"

class QTimer;
class TUndoManager;
class TWireComponent;
class TWireGroup;
class TWireComState;
class TWireRootGroup;
class TWirePage;
class TWirePageWorkScrollArea;
class TWirePageWorkerContent;
class TWireSelectFrame;
class TWireBaseIconAsset;
class IWireUserLibTarget;
class TWireTopLayer;
class TWireEditGroupMaskLayer;
class TPageWorkerSizer;
class TWireComOverlay;
class TCurvedLineAdujster;
class QGraphicsItem;
class TWireLinkDragButtonBar;
class TWireRotateButton;
class TWireLinkTargetPageThumbPanel;
class TScrollViewController;
namespace pugi { class xml_document; }

// The document a page is loaded from in the run, with included pages and masters expanded;
// the component kinds register it. Without one the run loads the stored components.
using TPreviewPageXmlBuilder = std::function<std::unique_ptr<pugi::xml_document>(TWirePage*)>;
void RegisterPreviewPageXmlBuilder(TPreviewPageXmlBuilder ABuilder);

// Where a component goes when its container changed size, from its recorded ratios.
struct TComBoundPlan {
    QRectF Rect;
};
TComBoundPlan PlanComBound(const TRectRatios& ARatios, const QRectF& ABounds, TComSizeModes AModes, const QSizeF& AMin,
                           bool AProportionAlways, const QPointF& AOffset, const QSizeF& AControl);

enum class TAutoScrollOrientation { Hori = 0x1, Vert = 0x2 };
struct TAutoScrollDirections {
    int Orientation = 0; // TAutoScrollOrientation bits
    bool IsForward = false;
};

class TWirePageWorker : public QGraphicsObject,
                        public TSizeMoveControl,
                        public IWorkerEditor,
                        public IPageWorkerLayer,
                        public IPageWorkerParams,
                        public IPageWorkerCanvas {
    Q_OBJECT
public:
    // AOwner must be the page work scroll area; raises
    // "TWirePageWorker must be created in a TScrollArea container." otherwise.
    TWirePageWorker(QObject* AOwner, const QSizeF& AViewAreaSize, const TWireProjectParams& AProjectParams);
    ~TWirePageWorker() override;

    // ---- structure ----
    TPageWorkerStatus Status() const { return FWorkerStatus; }
    TWireRootGroup* GetRootGroup() const { return FRootGroup; }
    TWireGroup* GetActiveGroup() const { return FActiveGroup; }
    TWirePageWorkerContent* Content() const { return FContent; }
    TWireShellFrame* ShellFrame() const { return FShellFrame; }
    TWireSelectFrame* SelFrame() const { return FSelFrame; }
    TWireTopLayer* TopLayer() const { return FTopLayer; }
    TWireEditGroupMaskLayer* EditGroupMaskLayer() const { return FEditGroupMaskLayer; }
    TPageWorkerSizer* PageWorkerSizer() const { return FPageWorkerSizer; }
    // The canvas bars of an edited scroll view (made on first use).
    TScrollViewController* ScrollViewController() const;
    // The handles lent to the single selected arrow or line.
    TCurvedLineAdujster* CurveAdjuster() const { return FCurveAdjuster; }
    TUndoManager* GetUndoManager() const { return FUndoManager; }
    TEditSession* EditSession() const override { return FEditSession.get(); }
    TWireWorkerParams& Params() { return *FParams; }
    const TWireProjectParams& ProjectParams() const { return FProjectParams; }
    void ResetProjectParams(const TWireProjectParams& AValue) { FProjectParams = AValue; }
    TWirePageWorkScrollArea* ScrollArea() const { return FScrollArea; }
    TWirePage* CurrentPage() const { return FCurrentPage; }
    void SetCurrentPage(TWirePage* APage)
    {
        FCurrentPage = APage;
        WatchPage(APage);
    }
    // The current page node is being freed.
    void PageNodeReleased();
    bool IsPreview() const { return FIsPreview; }
    bool IsDragging() const { return FIsDragging; }
    float ScaleValue() const { return FScaleValue; }
    const TBounds& ShellFramePadding() const;
    int SnapAlignTolerance() const { return FSnapAlignTolerance; }
    int SnapAlignMargin() const { return FSnapAlignMargin; }
    float AreaHoriMargin() const { return FAreaHoriMargin; }
    const QStringList& ZoomRangeList() const { return FZoomRangeList; }
    bool IsCanChangeContentSize() const { return FIsCanChangeContentSize; }
    bool IsAllowOverContentBounds() const { return FIsAllowOverContentBounds; }
    bool IsAutoScrolling() const { return FIsAutoScrolling; }
    const TAutoScrollDirections& AutoScrollDirections() const { return FAutoScrollDirections; }
    bool HasRotateButton() const { return FHasRotateButton; }
    // The portrait/landscape button of phone and tablet pages (none for other platforms).
    TWireRotateButton* RotateButton() const { return FRotateButton; }
    void SetRotateButtonEnabled(bool AValue);
    // Shows the button where the page's orientation puts it (hidden in the preview).
    void SetRotateButtonVisible();
    TAlphaColor ContentBorderColor() const { return FContentBorderColor; }
    void SetContentBorderColor(TAlphaColor AValue);
    bool IsShowComLinkFlag() const { return FIsShowComLinkFlag; }
    // Shows or hides the link, remark and interaction flags of every component of the page.
    void SetIsShowComLinkFlag(bool AValue);
    QSizeF ViewAreaSize() const { return FViewAreaSize; }

    // ---- loading, clearing and saving ----
    bool LoadPage(TWirePage* APage, bool ADelayFreeCom, bool ANeedSave);
    void Reload();
    void Clear(bool ADelayFreeCom, bool ANeedSave);
    bool SavePageComsData(bool AEndGroupEdit);
    QImage CreatePageThumb();
    QImage CreateScreenShotByScale(float AScale, TWirePage* APage, bool AOnlyContent, bool AIsBgTransparent);
    // Set by the export layer: draws the loaded page at a scale (only content, transparent
    // background); the worker falls back to a plain picture of its components without it.
    using TScreenShotHook = std::function<QImage(TWirePageWorker*, float, bool, bool)>;
    static void SetScreenShotHook(TScreenShotHook AHook);
    // A picture of the group at scale 1; the group is selected afterwards.
    QImage CaptureGroupAndSelectIt(TWireGroup* AGroup);
    void ClearInvalidInteractiveTarget(const QList<TWireComponent*>& AComs) override;
    // Takes out of every other component's interactions the targets aimed at the component
    // (and, for a group, at what lies inside it); each entry changed is recorded for undo.
    void RemoveComInteractive(TWireComponent* ACom);
    // Sets one parameter of the named commands aimed at the component, in the first
    // behaviour of every event (later behaviours stay).
    void UpdateComInteractiveCmdParam(TWireComponent* ATargetCom, const QString& ACommandName,
                                      const QString& AParamName, const QVariant& AValue);
    // Whether the component lies inside the page's clip area (the scroll view of a long page).
    bool ComInClipAreaInPreview(const TWireComponent* ACom) const;
    void CacheAllMasterChildItems(const QList<TWireComponent*>& AItems) { FAllMasterChildItems += AItems; }
    // Scroll positions of pages when last left, in page units. A run keeps its own: a page
    // it has not shown yet starts where the editor last left it, and the run's places
    // neither reach the editor nor a later run.
    QPointF PageLastPosition(const QString& APageID) const
    {
        return FIsPreview ? FRunPageLastPosition.value(APageID, FPageLastPosition.value(APageID))
                          : FPageLastPosition.value(APageID);
    }

    // ---- selection, hit testing, input ----
    void UpdateSelection(bool AIsTrigerChangeEvent) override;
    void SelComsInSpecifiedGroup(const QString& AGroupIDPath, const QString& AComIDs) override;
    void SelNoneInSpecifiedGroup(const QString& AGroupIDPath);
    TWireComponent* GetComByGroupIDPath(const QString& AGroupIDPath, const QString& AComID,
                                        bool ACreateIfNotExist) override;
    void CreateComInSpecifiedGroup(const QString& AGroupIDPath, const QString& AComXML,
                                   QList<TWireComponent*>* AComList) override;
    // Points in content coordinates. The flags skip children that lack the quality.
    TWireComponent* GetTopMostCom(float AX, float AY, bool ASkipNonHitTestable, bool ASkipInvisible, bool ASkipHidden);
    TWireComponent* GetTopMostCom2(float AX, float AY, bool ASkipNonHitTestable);
    bool IsTopComOnPos(const QPointF& AContentPos);
    void MouseDown(Qt::MouseButton AButton, TShiftState AShift, const QPointF& AScenePos) override;
    void DblClick(const QPointF& AScenePos);
    void ShowTopLayer();
    void HideTopLayer();
    void ShowSelFrame();
    void HideSelFrame();
    void ResetSelFrameSize();
    bool AutoScrollByDrag(const QPointF& AMouseScenePos, float AOffsetX, float AOffsetY);
    void StopAutoScroll();
    void AutoScrollTick();
    void SetIsDragging(bool AValue);
    // The bounding rectangle of the top-level components; empty for an empty page.
    QRectF GetComsValidBound() const;

    // ---- zoom, page size, shell ----
    void SetScaleList(const QStringList& AValue) { FScaleList = AValue; }
    void SetScaleValue(float AValue);
    void ZoomNone() { SetScaleValue(1); }
    void ZoomIn();
    void ZoomOut();
    void SetContentSize(const QSizeF& AValue, bool AIsLoading);
    QSizeF GetContentSize() const;
    void DoAdjustSize(const QSizeF& AShellSize, const QSizeF& AOldContentSize);
    void RefreshSize(const QSizeF& ASize);
    void SetViewAreaSize(const QSizeF& AValue);
    static QSizeF ConvertMobilePageSizeByOrientation(TWireScreenOrientation AOrientation, const QSizeF& ASize);
    TWireScreenOrientation GetScreenOrientation() const;
    void SetScreenOrientation(TWireScreenOrientation AValue);
    QRectF GetComsAvailablePositionArea() const override;
    QPointF VerifyComPos(float AX, float AY, float AW, float AH) override;
    QRectF GetActualVisualWorkContentRect() const;
    void Scroll();
    void ReAlignScroll();
    // Scrolls the selection frame into view when it lies outside it.
    void ScrollToSelFrame();
    // Page resize zones: whether the point (worker units) starts a page resize.
    bool IsInPageResizeArea(const QPointF& APoint) const;
    void UpdateHotStates(const QPointF& APoint) override;
    Qt::CursorShape HotCursor() const { return FHotCursor; }
    // Worker units <-> scene.
    QPointF ContentToScene(const QPointF& AContentPos) const;
    QPointF SceneToContent(const QPointF& AScenePos) const;

    // ---- IWorkerEditor ----
    void DisplayPropertiesInInspector(const QString& APropName, bool AIsShow, bool AIsUpdateAtOnce) override;
    void EnabledPropertiesInInspector(const QString& APropName, bool AIsEnabled) override;
    void NotifyPropertiesChange(TWireComponent* ACom, const QStringList& APropNames, bool AForceUpdate) override;

    // ---- IPageWorkerLayer ----
    bool GetIsPreview() const override { return FIsPreview; }
    TWirePlatform GetPageDocumentPlatform() const override { return FProjectParams.WirePlatform; }
    TWirePageDocument* GetPageDocument() const override;
    float GetScaleValue() const override { return FScaleValue; }
    IWorkerEditor* GetWorkerEditor() const override { return const_cast<TWirePageWorker*>(this); }
    IPageWorkerCanvas* GetWorkerCanvas() const override { return const_cast<TWirePageWorker*>(this); }
    TWirePage* GetCurrentPage() const override { return FCurrentPage; }

    // ---- IPageWorkerParams ----
    void ApplyParamChange() override;
    void ApplySnapAlignLinesColor() override;
    void ApplyFreezeState() override;
    void ApplyIsDispalyLinkArea() override;
    void ApplyIsDisplayLinkAreaWhenHover() override {}
    void ApplyIsDisplayCommentComs() override;

    // ---- IPageWorkerCanvas ----
    TWireGroup* RootGroup() const override;
    TWireGroup* ActiveGroup() const override { return FActiveGroup; }
    bool HasCurrentPage() const override { return FCurrentPage != nullptr; }
    void SetCurrentPageModified() override;
    TPageWorkerStatus WorkerStatus() const override { return FWorkerStatus; }
    bool IsLoadingContentPanelData() const override { return false; }
    IWireUndoSink* UndoManager() const override;
    void ContentChanged(QObject* ASender, TPageContentChangedType AType) override;
    bool SelFrameHitAvailable(Qt::MouseButton AButton, TShiftState AShift) override;
    void SelFrameMouseDownFromCom(Qt::MouseButton AButton, TShiftState AShift, const QPointF& AScenePos) override;
    void RefreshSelFrame() override;
    void SetSelFrameShown(bool AValue) override;
    IComponentEditor* CurrentComponentEditor() const override
    {
        return FComponentEditorGuard ? FComponentEditor : nullptr;
    }
    void SetCurrentComponentEditor(IComponentEditor* AEditor) override;
    bool CurveAdjusterNotSelfAreaMouseDown(TWireComponent*, Qt::MouseButton, TShiftState, const QPointF&) override
    {
        return true;
    }
    void TopLayerMouseDown(Qt::MouseButton AButton, TShiftState AShift, const QPointF& AScenePos) override;
    // Shows the canvas bars over the scroll view whose content is edited, hides them otherwise.
    void RefreshScrollViewController() override;
    // Stores the clip area in the page document and tells the listeners of "onClipAreaChanged".
    void SetPageClipArea(const QRectF& AValue) override;
    // ---- grouping and masters ----
    // The user's structure changes: each one step of the history, pushed through the page's
    // edit session as a command whose redo makes the change by the record-free Do...
    // operations below.
    TWireGroup* Group(const QString& ANewGroupID);
    void UnGroup();
    TWireGroup* Master(const QString& ANewGroupID);
    void UnMaster();
    TWireGroup* DoGroup(const QString& ANewGroupID) override;
    TWireGroup* GroupItem(QList<TWireComponent*> ASelItems, const QString& ANewGroupID);
    void DoUnGroup(bool AIsSelComsAfterUnGroup, QList<TWireComponent*>* AResult) override;
    void UnGroupItem(TWireGroup* AGroup, bool AIsSelect) override;
    void UnGroupItem(TWireGroup* AGroup, bool AIsSelComsAfterUnGroup, QList<TWireComponent*>* AResult);
    TWireGroup* DoMaster(const QString& ANewGroupID) override;
    void NewMasterMade(TWireGroup* AMaster) override;
    // A new master instance gets a master page in the project holding its content.
    void GiveMasterItsPage(TWireGroup* AMaster);
    void DoUnMaster(bool AIsSelComsAfterUnMaster, QList<TWireComponent*>* AResult) override;

    // ---- group edit mode ----
    // The user enters (leaves) a group: one step of the history through the edit session.
    void EditGroup(TWireGroup* AGroup);
    void EndEditGroup(TWireGroup* AGroup) override;
    void DoEditGroup(TWireGroup* AGroup, TWireGroup* AUnGroup) override;
    void DoEndEditGroup(TWireGroup* AGroup, TWireGroup* AUnGroup) override;
    void EndEditAllGroup();
    bool ActiveGroupIsInEdit() const;
    const QList<TWireGroup*>& GroupChainItems() const { return FGroupChainItems; }
    bool IsEditingRepeater() const { return FIsEditingRepeater; }
    void UpdateInteractiveFaceData() override {}
    void RecordComLayoutRatios(TWireComponent* ACom, TWireGroup* AControl) override;
    void RecordComLayoutRatios(TWireComponent* ACom, float AOffsetX, float AOffsetY, const QSizeF& AControl);
    void AdjustComBound(TWireComponent* ACom, TWireGroup* AControl) override;
    void AdjustComBound(TWireComponent* ACom, float AOffsetX, float AOffsetY, const QSizeF& AControl);

    // ---- property and keyboard edits (each one undo step) ----
    // Sets the property on every listed component; AUndoValue carries the previous values
    // when the caller applied the change itself.
    void AssignComPropValue(const QList<TWireComponent*>& AComList, const QString& APropName, const QVariant& AValue,
                            const IUndoValuePtr& AUndoValue = nullptr, bool AIsUpdateComSelection = true);
    // Switches a property's value in an interaction state on (with its value) or off on
    // every listed component, as one undo step.
    void AssignComStateValue(const QList<TWireComponent*>& AComList, const TWireComState& AState);
    void MoveCom(TPosDirection ADirection, bool AIsSnapGridStep);
    void SizeComByOnePixel(TPosDirection ADirection);
    void SetComPropSizeIncrease() { ChangeTextSize(1); }
    void SetComPropSizeDecrease() { ChangeTextSize(-1); }
    void SetSelectedTextComponentFontStyle(TFontStyle AStyle);
    // Gives an icon of the icon libraries to the listed components that take icons, as one
    // undo step; kinds of earlier versions refuse icon-font glyphs with a message.
    void SetComsIconAsset(TWireBaseIconAsset* AAsset, const QList<TWireComponent*>& ASelComList);
    bool IsValueFromInspector() const { return FIsValueFromInspector; }
    // Return on the canvas: a selected group is entered (one undo step).
    void ExecuteReturnKey();
    void CloseCurveAdjuster() override;

    // ---- running the page (preview) ----
    // Switches the canvas between editing and running the prototype: no selection, no
    // editing, presses and hover go to the components' interactions.
    void SetIsPreview(bool AValue);
    // Loads a page while running, once running interactions have stopped; AAfterProc runs
    // AAfterProcDelay ms after the load (at once when interactions had to stop first).
    // Raises "Can not use this method in no-preview state." outside preview.
    void LoadPageInPreviewState(TWirePage* APage, std::function<void()> AAfterProc, int AAfterProcDelay,
                                bool ADelayFreeCom, bool ANeedSave);
    // Starts the "atLoad" interaction of each component's first entry (none: root group).
    void StartOnLoadInteraction(TWireGroup* AGroup) override;
    // Takes back what interactions changed, and puts every component in its normal state.
    void RestoreComsPropsForInteraction(TWireGroup* AGroup);
    void RestoreComsState(TWireGroup* AGroup);
    // Lets every component finish its stop work, then raises OnPreviewStopReadyFinished.
    void BeforeStopPreviewAction();
    static void SetComsPreviewFlag(TWireGroup* AGroup, bool AValue);
    TWirePage* PageBeforePreview() const { return FOldPageBeforePreivew; }
    // The texts of the page's text components, top to bottom and left to right; with
    // AIsWhole false only those meeting ASceneRect.
    QString GetComsText(bool AIsWhole, bool AIsIncludeHideCom, const QRectF& ASceneRect = QRectF());
    // ---- snap alignment ----
    // Candidates for the moving rectangle or a sized edge, in the active group's
    // coordinates less its position offset (values come back with the offset).
    void ComputeSnapMoveCandidates(const QRectF& ARect);
    void ComputeSnapSizeCandidates(const QRectF& ARect, int AFlags, const QPointF& AEdge, const TSizingEdges& AEdges);
    const TSnapAlignList& SnapAlignList() const { return FSnapAlignList; }
    void ClearSnapAlignList() { FSnapAlignList.clear(); }
    bool IsSnapAlignHori() const;
    void ShowSnapAlignLines(bool ASizing);
    void HideSnapAlignlines();
    TWireSnapAlignLines* SnapAlignLines() const { return FSnapAlignLines; }
    // A drag starts or ends: the picture of the other components is taken anew.
    void ResetSnapScene() { FSnapScene.reset(); }
    // The guide lines' positions in page coordinates (the work container keeps them).
    const TGuideLineList& GuideLineList() const { return FGuideLineList; }
    void SetGuideLineList(const TGuideLineList& AValue) { FGuideLineList = AValue; }

    // ---- the in-place text editor ----
    class TWireTextInputer* TextInputer() const;
    // Opens the editor over the single selected component that takes text.
    void ShowTextInputer();
    // The tool bar beside the one selected component that offers tools (made on first use).
    class TAssistToolbar* AssistToolbar() const;
    void DeleteAssistToolbar();
    void RefreshAssistToolbar();
    void HideAssistToolbar();
    // After scrolling and zooming.
    void PlaceAssistToolbar();
    void HideTextInputer(int ACloseResult) override;
    // A press on the window at a global point: outside the open editor it ends the edit.
    void HideTextInputerWithPoint(const QPointF& AGlobalPos);
    void ExecuteF2Key();
    // A double click on the single selected component.
    void SelComDblClick(TWireComponent* ACom, const QPointF& AScenePos);
    // The selection frame takes the keyboard (the canvas's view).
    void FocusSelFrame();
    QString PackCopyData(const QList<TWireComponent*>& AComs) override;

    // ---- clipboard ----
    // The selection as a clipboard sheet; false when nothing was copied.
    bool CopyComToClipboard();
    // A picture of the selection at scale 1, hidden components left out, on the system
    // clipboard; false when there was nothing to picture.
    bool CopyComBitmapToClipoard();
    // Pastes the clipboard sheet into the active group (AList receives the created
    // components). Returns the message for a refused sheet, empty otherwise.
    QString PasteComFromClipboard(QList<TWireComponent*>& AList, bool AIsAutoLocalPoint, const QPointF& AOffSetPos,
                                  bool AIgnoreSystemSetting);
    void StartCopyStyle();
    // Adds the selection to a user library under the name, with a 100 x 100 thumbnail; a
    // failure is told to the user and changes nothing.
    void AddComToUserLib(IWireUserLibTarget* AAssetComLib, const QString& AComName);
    // Adds a picture file to a user library as an image component named after the file.
    // The page is left as it was (the image made for it records no undo step, also when
    // adding fails); failures pass to the caller.
    void AddImageToUserLib(IWireUserLibTarget* AAssetComLib, const QString& AFileName);
    // Paints the source's style properties onto the listed components: one undo step.
    void CopyComStyle(TWireComponent* ASourceCom, const QList<TWireComponent*>& ADestComList,
                      bool AIsNotifyPropertiesChange);
    void PasteComStyleFromCurrent();
    TWireComponent* CurrentSourceStyleCom() const { return FCurrentSourceStyleCom.data(); }
    QString AdjustComsXMLDataToWorkSpace(const QString& ASheet, bool AIsIgnorePos, const QPoint& AOffset,
                                         bool AIsSameProject) override;
    pugi::xml_node FindMasterControlNode(const QString& AMasterID) override;
    // Where master pages come from (the project); none leaves masters unexpanded.
    std::function<pugi::xml_node(const QString&)> MasterControlProvider;

    // ---- TSizeMoveControl ----
    QPointF SmPosition() const override { return QPointF(0, 0); }
    QSizeF SmSize() const override { return FSize; }
    void SmSetPosition(const QPointF&) override {}
    void SmSetSize(const QSizeF& ASize) override;
    QSizeF SmParentSize() const override { return FSize; }
    float GetGripSize2() const override { return FGripSize / FScaleValue; }
    bool ConfirmSizeDirection() override { return false; }

    QRectF boundingRect() const override;
    void paint(QPainter* APainter, const QStyleOptionGraphicsItem* AOption, QWidget* AWidget) override;

    // A reentrancy-safe status change restored at scope end.
    class TStatusScope;

    // ---- link drag bars of the single selected component ----
    // One bar per link, on the selection frame; each pass hooks the new bars through
    // OnLinkDragButtonbarsCreated.
    void CreateLinkDragButtonbars();
    void ResetLinkDragButtonbars(bool AIsNeedDelay);
    void PlaceLinkDragButtonbars();
    void ShowLinkDragButtonbars();
    void HideLinkDragButtonbars();
    void RemoveLinkDragButtonbars();
    const QList<TWireLinkDragButtonBar*>& LinkDragButtonbarList() const { return FLinkDragButtonbarList; }
    // The shown bar under a scene point, none elsewhere.
    TWireLinkDragButtonBar* LinkDragButtonbarAt(const QPointF& AScenePos) const;
    // The pointer moved (scene point, none when it left): bars follow their hover state.
    void UpdateLinkDragButtonbarHover(const std::optional<QPointF>& AScenePos);
    // The card with a link's target page, at a point of the window.
    void ShowLinkTargetPageThumbPanel(TWirePage* ATargetPage, const QPointF& APos);
    void HideLinkTargetPagePanel();
    TWireLinkTargetPageThumbPanel* LinkTargetPageThumbPanel() const;

    // While the selection is dragged only the frame moves: the page is shown from a picture
    // taken when the drag starts, so a move repaints a picture, not every component.
    void BeginDragBackdrop();
    void EndDragBackdrop();
    bool HasDragBackdrop() const { return FBackdrop != nullptr; }


    // Announcements: any number of listeners connect; the worker knows none of them.
signals:
    // None for an empty selection, else the selected components.
    void SelectionChanged(const QList<TWireComponent*>* ASelection);
    void ZoomChanged(TWirePageWorker* ASender, float AOldScale, float ANewScale);
    void Scrolled(TWirePageWorker* ASender);
    void ContentResized(TWirePageWorker* ASender, float AOldWidth, float AOldHeight, float ANewWidth, float ANewHeight);
    void ContentResizing(TWirePageWorker* ASender);
    void PageContentChanged(QObject* ASender, TPageContentChangedType AType);
    void OrientationChanged(TWirePageWorker* ASender, TWireScreenOrientation AValue);
    void PageLoading(TWirePageWorker* ASender, TWirePage* APage);
    void PageLoaded(TWirePageWorker* ASender, TWirePage* APage);
    // The open page's data is being written into its document.
    void PageDataSaving(TWirePageWorker* ASender);
    // The page's clip area changed (an undo or redo among the causes).
    void ClipAreaChanged(TWirePageWorker* ASender);
    void ErrorRaised(TWirePageWorker* ASender, const QString& AMessage);
    void ShellFrameUpdated(TWirePageWorker* ASender);
    void ComVisibleChangedFromInspector(TWirePageWorker* ASender, const QString& APropName, bool AIsShow,
                                        bool AIsUpdateAtOnce);
    void ComEnabledChangedFromInspector(TWirePageWorker* ASender, const QString& APropName, bool AIsEnabled);
    void ComPropsChanged(TWirePageWorker* ASender, const QStringList& APropNames);
    void ComLinkFlagVisibleChanged(TWirePageWorker* ASender);
    // A component (with its children when AIncludeChildren) joined the page.
    void ComCreated(TWireGroup* AGroup, TWireComponent* ACom, bool AIncludeChildren);
    // A master instance was made; the project has given it its master page.
    void MasterCreated(TWirePageWorker* ASender, TWireGroup* AMaster);
    // The user left a group they were editing (undo and redo among the causes).
    void GroupEditEnded(TWirePageWorker* ASender, TWireGroup* AGroup);
    void GroupChainChanged(TWirePageWorker* ASender, const QList<TWireGroup*>& AChain);
    void PreviewStopReady(TWirePageWorker* ASender);
    // The page went into the running prototype or came back to editing.
    void PreviewChanged(TWirePageWorker* ASender, bool AIsPreview);
    // A tool reached the component; the window does what only it can (preview, crop, slice).
    void AssistActionExecuted(TWirePageWorker* ASender, TWireComponent* ACom, TWireComAssistActionKind AKind);
    void LinkDragButtonbarsCreated(TWirePageWorker* ASender, TWireComponent* ACom,
                                   const QList<TWireLinkDragButtonBar*>& ABars);
    // The portrait/landscape button was clicked.
    void RotateScreenRequested(TWireRotateButton* ASender);

private:
    // A component leaves the page: interactions aimed at it and its links' back-references go.
    void ForgetDeletedCom(TWireComponent* ACom);
    // Writes the page's new size into its document, then announces it.
    void ContentSizeChanged(const QSizeF& AOld, const QSizeF& ANew);
    // Entering a master instance that other pages place asks first (unless the user chose
    // not to be asked); leaving one makes its content the master's.
    bool ConfirmMasterEdit(TWireGroup* AMaster);
    void WriteBackMaster(TWireGroup* AMaster);
    // The page is read again so that every instance of the master shows its new content.
    void ReloadAfterMasterEdit(TWireGroup* AMaster);
    void doLoad(TWirePage* APage, bool ADelayFreeCom, bool ANeedSave);
    void ApplyContentSizeFromPage();
    void ShellFrameChanged();
    float FreezeOpacity(const TWireComponent* ACom) const;
    void FreezeOutside(TWireGroup* AGroup);
    void UnfreezeSiblings(TWireGroup* AGroup);
    TWireGroup* WrapInNewGroup(TWireGroup* P, const QList<TWireComponent*>& AMembers, const QString& ATypeID,
                               const QRectF& ARect, const QString& ANewID);
    QList<TWireComponent*> UnwrapGroup(TWireGroup* AGroup, bool AKeepComment);
    QVariant ClampBoundsValue(const QString& APropName, const QVariant& AValue, const QRectF& ABounds) const;
    void ApplyComPropValue(TWireComponent* ACom, const QString& APropName, const QVariant& AValue);
    void ChangeTextSize(int ADelta);
    bool FIsValueFromInspector = false;
    QPointer<TWireComponent> FCurrentSourceStyleCom;
    // No group entered any more (the page's components go).
    void ResetGroupChain();
    static float StepValue(const QString& AText, float ACurrent);
    void RefreshEditGroupMaskLayer();
    // Lends the handles to a single selected line, or puts them away.
    void RefreshCurveAdjuster();

    TWirePageWorkScrollArea* FScrollArea = nullptr;
    std::unique_ptr<TWireWorkerParams> FParams;
    bool FIsLoaded = false;
    bool FHiddenByFailedLoad = false;
    TWireShellFrame* FShellFrame = nullptr;
    TWireProjectParams FProjectParams;
    TWireSelectFrame* FSelFrame = nullptr;
    TWireEditGroupMaskLayer* FEditGroupMaskLayer = nullptr;
    QPointer<TScrollViewController> FScrolViewController;
    // The controller's bars and buttons: each scroll and each held sizing is one step.
    void ControllerScroll(float AH, float AV);
    void ControllerChangeContentSize(QSizeF& ASize);
    void CommitControllerScroll();
    void CommitControllerSize();
    QPointF FScrollViewControllerBeforeValue;
    bool FRefreshingController = false;
    bool FCtrlScrollPending = false;
    QPointF FCtrlScrollBeforePos;
    bool FCtrlSizePending = false;
    QRectF FCtrlSizeBefore;
    TCurvedLineAdujster* FCurveAdjuster = nullptr;
    IComponentEditor* FComponentEditor = nullptr;
    QPointer<QObject> FComponentEditorGuard;
    TWirePage* FCurrentPage = nullptr;
    bool FIsPreview = false;
    TWirePage* FOldPageBeforePreivew = nullptr;
    void doLoadPageInPreviewState(TWirePage* APage, std::function<void()> AAfterProc, int AAfterProcDelay,
                                  bool ADelayFreeCom, bool ANeedSave);
    void FinishStopPreview();
    bool FIsShowShellFrame = true;
    TWirePageWorkerContent* FContent = nullptr;
    TWireTopLayer* FTopLayer = nullptr;
    TPageWorkerSizer* FPageWorkerSizer = nullptr;
    bool FIsAllowOverContentBounds = true;
    QSizeF FViewAreaSize;
    int FSnapAlignTolerance = 4;
    QTimer* FAutoScrollTimer = nullptr;
    bool FIsAutoScrolling = false;
    TAutoScrollDirections FAutoScrollDirections;
    bool FIsCanChangeContentSize = false;
    QSizeF FOldSize;
    // The edit session's history, held here for its undo and redo (the session owns it).
    TUndoManager* FUndoManager = nullptr;
    std::unique_ptr<TEditSession> FEditSession;
    TPageWorkerStatus FWorkerStatus = TPageWorkerStatus::WsInitialling;
    bool FIsDragging = false;
    int FSnapAlignMargin = 10;
    QStringList FZoomRangeList;
    TAlphaColor FContentBorderColor = 0xFFC0C0C0;
    float FAreaHoriMargin = 10;
    bool FHasRotateButton = false;
    TWireRotateButton* FRotateButton = nullptr;
    float FScaleValue = 1;
    QStringList FScaleList;
    QList<TWireComponent*> FAllMasterChildItems;
    TWireRootGroup* FRootGroup = nullptr;
    TWireGroup* FActiveGroup = nullptr;
    // The entered groups, outermost first, and what is frozen around them.
    QList<TWireGroup*> FGroupChainItems;
    QList<QPointer<TWireComponent>> FFreezeComItems;
    bool FIsEditingRepeater = false;
    QSizeF FSize;
    QMap<QString, QPointF> FPageLastPosition;
    QMap<QString, QPointF> FRunPageLastPosition;
    // Whether the page on show was loaded by a run (its place is the run's, not the editor's).
    bool FCurrentPageShownByRun = false;
    Qt::CursorShape FHotCursor = Qt::ArrowCursor;
    TWireComOverlay* FComOverlay = nullptr;
    bool FIsShowComLinkFlag = true;
    // Told when the current page node goes, so that the worker forgets it.
    std::unique_ptr<class TPageNodeWatch> FPageWatch;
    void WatchPage(TWirePage* APage);
    QGraphicsItem* FBackdrop = nullptr;
    QList<TWireLinkDragButtonBar*> FLinkDragButtonbarList;
    QPointer<TWireLinkTargetPageThumbPanel> FLinkTargetPagethumbPanel;
    QPointer<class TWireTextInputer> FTextInputer;
    QPointer<class TAssistToolbar> FAssistToolbar;
    const TSnapScene& SnapScene();
    std::optional<TSnapScene> FSnapScene;
    TSnapAlignList FSnapAlignList;
    TGuideLineList FGuideLineList;
    TWireSnapAlignLines* FSnapAlignLines = nullptr;
};
