#pragma once
// The tree: a file-and-folder outline written as text lines, leading dots giving the level
// and "[-]" / "[+]" marking expanded and collapsed folders. Every line is a node with its
// own page link and interaction entry; in the preview folders open and close and nodes
// are ticked, in memory only (the text keeps the marks as written).
#include <QRectF>
#include <QString>
#include <memory>
#include <vector>

#include "Tavren/UWireTypes.h"
#include "components/model/UWireTextComponent.h"

class TWireTreeEx : public TWireMultiLinksTextComponent {
    Q_OBJECT
    Q_PROPERTY(TRange* VScrollProgress READ VScrollProgress WRITE SetVScrollProgress)
    Q_PROPERTY(bool ShowVerticalScrollBar READ ShowVerticalScrollBar WRITE SetShowVerticalScrollBar)
    Q_PROPERTY(int SelectedIndex READ SelectedIndex WRITE SetSelectedIndex)
    Q_PROPERTY(quint32 Color READ GetColor WRITE SetColor)
    Q_PROPERTY(quint32 SelectedColor READ SelectedColor WRITE SetSelectedColor)
    Q_PROPERTY(bool BorderVisible READ BorderVisible WRITE SetBorderVisible)
    Q_PROPERTY(quint32 BorderColor READ BorderColor WRITE SetBorderColor)
    Q_PROPERTY(QString MultilineText READ MultilineText WRITE SetMultilineText)
    Q_PROPERTY(TRange* IconSize READ IconSize WRITE SetIconSize)
    Q_PROPERTY(TTreeIconStyle NodeIconStyle READ NodeIconStyle WRITE SetNodeIconStyle)
    Q_PROPERTY(quint32 IconColor READ IconColor WRITE SetIconColor)
    Q_PROPERTY(TRange* ItemHeight READ ItemHeight WRITE SetItemHeight)
    Q_PROPERTY(bool IconVisible READ IconVisible WRITE SetIconVisible)
    Q_PROPERTY(bool CheckBoxVisible READ CheckBoxVisible WRITE SetCheckBoxVisible)
    Q_PROPERTY(bool TreeLineVisible READ TreeLineVisible WRITE SetTreeLineVisible)
public:
    // NtExpansion: collapsed (the box offers to expand); NtClose: expanded.
    enum class TNodeType { NtExpansion, NtClose };
    enum class TNodeIcon { NiFile, NiFolder };

    struct TNodeData {
        // One text line: leading dots raise the level, then "[-]" or "[+]" makes a folder,
        // then one "-" is dropped; the rest is the text.
        static TNodeData Create(const QString& ALine);
        void AddChildNodeIndex(int AIndex) { FChildIndexs.push_back(AIndex); }
        int ChildCount() const { return int(FChildIndexs.size()); }

        std::vector<int> FChildIndexs;
        TNodeType NodeType = TNodeType::NtClose;
        int Hierarchy = 0;
        TNodeIcon NodeIcon = TNodeIcon::NiFile;
        QString NodeText;
        QRectF NodeArea;
        QRectF IconArea;
        QRectF ItemArea;
        QRectF CheckBoxArea;
        TCheckBoxCheckeState CheckBoxCheckeState = TCheckBoxCheckeState::NoChecked;
        bool IsLeaf = true;
        bool NodeVisiblestate = true;
        int ParentIndex = -1;
    };

    TWireTreeEx();
    ~TWireTreeEx() override;
    void Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                    int AZOrder) override;
    void SetDefaultText() override;

    TRange* ItemHeight() const { return FItemHeight.get(); }
    void SetItemHeight(const TRange* AValue);
    TRange* IconSize() const { return FSize.get(); }
    void SetIconSize(const TRange* AValue);
    TTreeIconStyle NodeIconStyle() const { return FIconStyle; }
    void SetNodeIconStyle(TTreeIconStyle AValue);
    TAlphaColor IconColor() const { return FIconColor; }
    void SetIconColor(TAlphaColor AValue);
    bool IconVisible() const { return FIconVisible; }
    void SetIconVisible(bool AValue);
    bool CheckBoxVisible() const { return FCheckBoxVisible; }
    void SetCheckBoxVisible(bool AValue);
    bool TreeLineVisible() const { return FTreeLineVisible; }
    void SetTreeLineVisible(bool AValue);

    const std::vector<TNodeData>& Nodes() const { return FNodeList; }
    QRectF GetPaintRect() const override;

    void MouseDown(Qt::MouseButton AButton, TShiftState AShift, float AX, float AY) override;
    void PropertyToXML(pugi::xml_node AComNode) override;
    void XMLToProperty(const pugi::xml_node& AComNode) override;

protected:
    void InitModelProperties() override;
    void DoSetText(const QString& AValue) override;
    void DoSetBorderVisible(bool AValue) override;
    void DoSetIsPreview(bool AValue) override;
    void DrawComponent(QPainter& ACanvas) override;
    // The drawing sets the rows' hot areas.
    void UpdateDefaultLinkArea() override {}

private:
    // The component's own preview switch, or a page loaded straight into a preview.
    bool InPreview() const { return IsPreview() || GetIsPreview(); }
    void ClearNodes() { FNodeList.clear(); }
    void ParseNodes();
    void LinkChildren();
    void ApplyExpandState(int AIndex);
    void ApplyAllExpandStates();
    // Press mode: the expand box under the point; double-click mode: the row under the
    // point outside its box and check box.
    void ToggleNodeAt(const QPointF& APoint, bool ADoubleClick);
    void ToggleCheckAt(const QPointF& APoint);
    void SetDescendantsChecked(int AIndex, TCheckBoxCheckeState AState);
    void UpdateAncestorsChecked(int AIndex);
    void DrawExpandBox(QPainter& ACanvas, const TNodeData& ANode) const;
    void DrawNodeIcon(QPainter& ACanvas, const TNodeData& ANode) const;
    void DrawNodeCheckBox(QPainter& ACanvas, const TNodeData& ANode) const;
    void DrawTreeLines(QPainter& ACanvas) const;

    std::vector<TNodeData> FNodeList;
    std::unique_ptr<TRange> FItemHeight;
    std::unique_ptr<TRange> FSize;
    TTreeIconStyle FIconStyle = TTreeIconStyle::isSquare;
    TAlphaColor FIconColor = 0xFF666666;
    bool FIconVisible = true;
    bool FCheckBoxVisible = false;
    bool FTreeLineVisible = false;
};
