#pragma once
// The repeater: a container that repeats one cell in a grid. Every cell is a repeater item
// (a group of ordinary components); the first attached cell is the template and the others
// are copies of it. New cells are made from the seed (the template's sheet) when the
// repeater grows, and edits made inside one attached cell are repeated in the other
// attached cells (UWireRepeater.Mirror.cpp) while texts stay per cell.
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

#include "Tavren/UWireTypes.h"
#include "components/model/UUndoCommands.h"
#include "components/model/UWireGroupExtensions.h"
#include "components/model/UWireRepeaterIntf.h"

class TWireRepeater;
class TWirePageWorker;

// ---- pure layout arithmetic (sizes, gaps, layout and border in; positions out) ----
struct TRepeaterGeometry {
    float ItemWidth = 10, ItemHeight = 10;
    float HoriGap = 20, VertGap = 20;
    TRepeatLayout Layout = TRepeatLayout::rlTile;
    // The border thickness when the border shows, else 0.
    float Border = 0;

    // Cells that a size holds (Ceil; a cell size below 10 counts as 10, so nothing divides by 0).
    int ColsFor(float AWidth) const;
    int RowsFor(float AHeight) const;
    QRectF CellRect(int ARow, int ACol) const;
    // The size that exactly fits the cells.
    QSizeF FitSize(int ARows, int ACols) const;
    // The width after appending a column to a repeater of that width (a narrower repeater
    // first completes its columns).
    float AppendedWidth(float AWidth, int ACols) const;
    float AppendedHeight(float AHeight, int ARows) const;
};

// One separator line (thickness s, margin m), from P1 to P2.
struct TSeparatorLine {
    QPointF P1, P2;
};
std::vector<TSeparatorLine> RepeaterSeparatorLines(const TRepeaterGeometry& AGeometry, int ARows, int ACols,
                                                   const QSizeF& ASize, float AThickness, float AMargin);

// Where the gap handle goes for a pointer position (repeater coordinates); AFound false
// when the pointer is at no cell edge.
struct TGaperPlacement {
    bool Found = false;
    TGaperMode Mode = TGaperMode::gmNone;
    QRectF Bounds;
    float MinPos = 0;
    TGaperDownMode DownPos = TGaperDownMode::dpTop;
    float ReferencePoint = 0;
    bool Hori = false, Vert = false;
};
TGaperPlacement PlaceRepeaterGaper(const TRepeaterGeometry& AGeometry, const QSizeF& ASize, const QSizeF& AFrameSize,
                                   const QPointF& APos, float AGrip);

// A cell of a repeater.
class TWireRepeaterItem : public TWireCreateChildableGroup, public IRepeaterItem {
    Q_OBJECT
    friend class TWireRepeater;
public:
    void Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                    int AZOrder) override;

    int ColIndex() const { return FCol; }
    void SetColIndex(int AValue) { FCol = AValue; }
    int RowIndex() const { return FRow; }
    void SetRowIndex(int AValue) { FRow = AValue; }
    TWireRepeater* Repeater() const;
    bool IsMouseDownCell() const { return FIsMouseDown; }
    void SetIsMouseDownCell(bool AValue);
    bool CanDetach() const;
    // Fits the cell to its descendants' bounds (the children stay where they are).
    void RefreshLayout();

    // IRepeaterItem
    bool IsDetached() const override { return FIsDetached; }
    void SetIsDetached(bool AValue) override;
    QRectF CellBounds() const override { return QRectF(X(), Y(), Width(), Height()); }

    void PropertyToXML(pugi::xml_node AComNode) override;
    void XMLToProperty(const pugi::xml_node& AComNode) override;

protected:
    QString GetDisplayName() const override;
    void doSetIsEditing(bool AValue) override;
    void DoSetIsPreview(bool AValue) override;
    void DrawComponent(QPainter& ACanvas) override;

private:
    int FCol = 0, FRow = 0;
    bool FIsMouseDown = false;
    bool FIsDetached = false;
};

class TWireRepeater : public TWirePanelGroupBase, public IRepeater, public IContentHolder {
    Q_OBJECT
    Q_PROPERTY(TRepeatLayout RepeatLayout READ RepeatLayout WRITE SetRepeatLayout)
    Q_PROPERTY(TRange* RowGap READ RowGap WRITE SetRowGap)
    Q_PROPERTY(TRange* ColumnGap READ ColumnGap WRITE SetColumnGap)
    Q_PROPERTY(bool ShowSeparator READ ShowSeparator WRITE SetShowSeparator)
    Q_PROPERTY(quint32 SeparatorColor READ SeparatorColor WRITE SetSeparatorColor)
    Q_PROPERTY(TWireStrokeDash DashMode READ DashMode WRITE SetDashMode)
    Q_PROPERTY(TWireStrokeDash SeparatorDashMode READ SeparatorDashMode WRITE SetSeparatorDashMode)
    Q_PROPERTY(TRange* SeparatorMargin READ SeparatorMargin WRITE SetSeparatorMargin)
    Q_PROPERTY(TRange* SeparatorThickness READ SeparatorThickness WRITE SetSeparatorThickness)
    Q_PROPERTY(TRange* Thickness READ Thickness WRITE SetThickness)
    Q_PROPERTY(TRange* CellWidth READ CellWidth WRITE SetCellWidth)
    Q_PROPERTY(TRange* CellHeight READ CellHeight WRITE SetCellHeight)
    Q_PROPERTY(bool BorderVisible READ BorderVisible WRITE SetBorderVisible)
    Q_PROPERTY(quint32 BorderColor READ BorderColor WRITE SetBorderColor)
public:
    TWireRepeater();
    ~TWireRepeater() override;
    void Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                    int AZOrder) override;

    // ---- properties ----
    TRepeatLayout RepeatLayout() const override { return FRepeatLayout; }
    void SetRepeatLayout(TRepeatLayout AValue);
    TRange* RowGap() const { return FRowGap.get(); }
    void SetRowGap(const TRange* AValue);
    TRange* ColumnGap() const { return FColumnGap.get(); }
    void SetColumnGap(const TRange* AValue);
    bool ShowSeparator() const { return FShowSeparator; }
    void SetShowSeparator(bool AValue);
    TAlphaColor SeparatorColor() const { return FSeparatorColor; }
    void SetSeparatorColor(TAlphaColor AValue);
    TWireStrokeDash DashMode() const { return FDashMode; }
    void SetDashMode(TWireStrokeDash AValue);
    TWireStrokeDash SeparatorDashMode() const { return FSeparatorDashMode; }
    void SetSeparatorDashMode(TWireStrokeDash AValue);
    TRange* SeparatorMargin() const { return FSeparatorMargin.get(); }
    void SetSeparatorMargin(const TRange* AValue);
    TRange* SeparatorThickness() const { return FSeparatorThickness.get(); }
    void SetSeparatorThickness(const TRange* AValue);
    TRange* Thickness() const { return FThickness.get(); }
    void SetThickness(const TRange* AValue);
    TRange* CellWidth() const { return FCellWidth.get(); }
    void SetCellWidth(const TRange* AValue);
    TRange* CellHeight() const { return FCellHeight.get(); }
    void SetCellHeight(const TRange* AValue);
    float HoriGap() const { return FHoriGap; }
    void SetHoriGap(float AValue);
    float VertGap() const { return FVertGap; }
    void SetVertGap(float AValue);
    QString SeedXML() const { return FSeedXML; }
    void SetSeedXML(const QString& AValue) { FSeedXML = AValue; }
    float ItemWidth() const { return FItemWidth; }
    float ItemHeight() const { return FItemHeight; }
    int Cols() const { return FCols; }
    int Rows() const { return FRows; }
    bool CanCreateItems() const { return FCanCreateItems; }
    bool IsOpen() const { return FIsOpen; }
    TWireRepeaterItem* EditingItem() const { return FEditingItem; }

    // ---- cells ----
    QList<TWireRepeaterItem*> Cells() const;
    // The first attached cell (the first cell when all are detached), or none.
    TWireRepeaterItem* GetTemplateItem() const;
    TWireRepeaterItem* ItemAtPoint(float AX, float AY) const;
    static bool IsAttachedItem(const TWireRepeaterItem* AItem) { return AItem && !AItem->IsDetached(); }
    // Depth first, the start itself first; none when no component carries the identifier.
    static TWireComponent* FindByRepeatID(TWireComponent* AStart, const QString& ARepeatID);
    // Every component of the tree without a repeat identifier gets a new one.
    static void AssignMissingRepeatIDs(TWireComponent* ARoot);
    static void ClearRepeatIDs(TWireComponent* ARoot);

    // ---- operations ----
    // Seeds a new repeater from a sheet of one component (normally a plain group) and the
    // cell size; raises "Error. Repeater''s seed cannot create." when that fails.
    void CreateSeed(const QString& ASeedXMLStr, float ASeedWidth, float ASeedHeight);
    // Dissolves the cells into the repeater (the caller then ungroups the repeater).
    void ReleaseRepeat() override;
    void AppendRow() override;
    void AppendColumn() override;
    void ResetLayout(TDirection AMode, float AGap, TGaperDownMode ADownPos) override;
    IRepeaterItem* DownItem() const override;
    Qt::CursorShape UpdateGaperRect(IGaper* AGaper, const QSizeF& AFrameSize, const QPointF& APos) override;
    void TriggerMouseDown(Qt::MouseButton AButton, TShiftState AShift, float AX, float AY) override;
    static bool ValidateInsertComType(const QString& ATypeID);
    static bool ValidateInsertXML(const QString& AXmlStr);
    static bool ValidateInsertXML(const pugi::xml_node& ANode);
    // The prompt shown when editing of a repeater begins (when the option asks for it).
    static void ShowTips();
    TWireGroup* GetChildGroupIfIgnoreSelfEdit() const override;
    void DoDoubleClickAfterSelected(float AMouseX, float AMouseY) override;
    void ShowEditingTips() override { ShowTips(); }
    void SetItemDetached(IRepeaterItem* AItem, bool AValue) override;
    TRepeaterGeometry Geometry() const;

    void LayoutItems();
    void FitToCells();
    void RelayoutAndFit();
    void RegenerateItems();
    void UpdateSeedXML();
    void NormalizeItems();

    void doAfterNewComCreated() override;
    void PropertyToXML(pugi::xml_node AComNode) override;
    void XMLToProperty(const pugi::xml_node& AComNode) override;

    // ---- mirroring (UWireRepeater.Mirror.cpp) ----
    void HookComponent(TWireComponent* ACom);
    void UnhookComponent(TWireComponent* ACom);
    // The cells' content as the last step of the history left it (what an edit's undo restores).
    QStringList CellContents() const;
    void RestoreCellContents(const QStringList& AContents);
    // ---- IContentHolder: the cells' content as history states ----
    TContentStatePtr TakeContentState() const override { return MakeContentState(CellContents()); }
    void RestoreContentState(const TContentState& AState) override;

protected:
    QString GetDisplayName() const override;
    void DoSizeChanged() override;
    void doSetIsEditing(bool AValue) override;
    void DoSetBorderVisible(bool AValue) override;
    void DrawComponent(QPainter& ACanvas) override;
    void DrawHoverBorder(QPainter& ACanvas) override;
    void DrawSelectedBackground(QPainter& ACanvas) override;
    void DoSetPropInitiaToInspector() override;

private:
    bool IsOnPageWorker() const;
    TWirePageWorker* Worker() const;
    void DrawSeparators(QPainter& ACanvas);
    void DrawEditOverlay(QPainter& ACanvas);
    void SetDownItem(TWireRepeaterItem* AItem);
    TWireRepeaterItem* CreateCellItem(int ARow, int AColumn);
    void AfterGeometryChange(bool ASwitchCreate);
    void AssignOwnProp(const QString& APropName, const QVariant& AValue);
    void SyncRepeatIDsFromTemplate(TWireRepeaterItem* ATemplate);
    static bool CopyRepeatIDs(TWireComponent* ATemplate, TWireComponent* ACell);
    // Mirroring handlers.
    void OnGroupEditChanged(TWireGroupEditChangedMessage* AMsg);
    void OnComPropertyChanged(TWireComPropertyChangeMessage* AMsg);
    void OnComStateChanged(TWireComStateChangedMessage* AMsg);
    void OnComZOrderChanged(TWireComZOrderChangedMessage* AMsg);
    void OnComBoundsChanged(TWireComBoundsChangeMessage* AMsg);
    void OnArrowPointChanged(TWireArrowPointChangedMessage* AMsg);
    void OnNewComCreated(TWireCreateNewComMessage* AMsg);
    void OnComsAddFromXML(TWireCreateComsFromXMLMessage* AMsg);
    void OnComsGrouped(TWireGroupMessage* AMsg);
    void OnComsUnGrouped(TWireUnGroupMessage* AMsg);
    void OnComsZOrderChanged(TWireGroupChangeComsZOrderMessage* AMsg);
    void OnComsRemoved(TWireComRemovedFromRepeaterMessage* AMsg);
    void OnComAutoFit(TWireAutoFitMessage* AMsg);
    // The sender when it lies in the open cell (its edit noted for the history), else none.
    TWireComponent* CellSender(TWireCustomMessage* AMsg);
    QList<TWireRepeaterItem*> OtherAttachedCells() const;
    QPointF GetPosInEditedGroup(TWireComponent* ACom) const;
    void ApplyBoundsToCounterpart(TWireGroup* ACell, const QString& ARepeatID, const QRectF& ARect, bool AChildrenFollow);
    void RelayoutWithoutCreating();
    // An edit inside the open cell: the history gets one step for it at the end of the
    // event that made it.
    void NoteCellEdit();
    void FinishCellEdit();

    float FItemWidth = 0, FItemHeight = 0;
    float FHoriGap = 20, FVertGap = 20;
    std::unique_ptr<TRange> FCellWidth, FCellHeight;
    QString FSeedXML;
    TWireRepeaterItem* FEditingItem = nullptr;
    int FCols = 0, FRows = 0;
    TRepeatLayout FRepeatLayout = TRepeatLayout::rlTile;
    bool FCanCreateItems = false;
    std::unique_ptr<TRange> FRowGap, FColumnGap;
    bool FShowSeparator = false;
    TAlphaColor FSeparatorColor = 0xFFD0D0D0;
    std::unique_ptr<TRange> FSeparatorThickness;
    TWireStrokeDash FDashMode = TWireStrokeDash::SdSolid, FSeparatorDashMode = TWireStrokeDash::SdSolid;
    std::unique_ptr<TRange> FSeparatorMargin, FThickness;
    TWireRepeaterItem* FDownItem = nullptr;
    bool FIsOpen = false;
    bool FNeedAdjustItemPos = false;
    bool FInLayout = false;
    // The cells' content at the last recorded step, and whether an edit waits to be recorded.
    QStringList FRecordedContents;
    bool FEditPending = false;
    bool FRestoring = false;
};
