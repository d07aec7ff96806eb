#pragma once
// The site map: an indented outline text (leading dashes give the level) drawn as a tree of
// boxes joined by connector lines, each box with its own page link. The kind sizes itself
// to the tree; a text that forms no single tree shows one box with an explanation.
#include <QList>
#include <QRectF>
#include <QString>
#include <vector>

#include "components/kinds/UWireButtons.h"
#include "components/model/UWireTextComponent.h"

class TWireSiteMap : public TWireTextComponent,
                     public IInvalidDragButtonOverTopRule,
                     public IInvalidDragButtonOverRightRule {
    Q_OBJECT
    Q_PROPERTY(QString MultilineText READ MultilineText WRITE SetMultilineText)
public:
    // One box of the tree; children come after their parent in line order.
    struct TWireNode {
        int Level = 0;
        int Index = 0;
        int Parent = -1;
        std::vector<int> Children;
        QString Text;
        float BoxWidth = 0, BoxHeight = 0;
        float ColumnLeft = 0, ColumnWidth = 0;
        float TextWidth = 0, TextHeight = 0;
    };

    void Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                    int AZOrder) override;
    void SetDefaultText() override;

    int MaxLevel = 0;
    // The nodes in line order, the root first; empty until the text was measured.
    const std::vector<TWireNode>& Nodes() const { return FNodes; }
    bool IsErrorTree() const { return FIsErrorTree; }
    const QList<QRectF>& ItemRects() const { return FItemRect; }

    bool IsInvalidDragButtonOverTop() const override { return true; }
    bool IsInvalidDragButtonOverRight() const override { return true; }

    void PropertyToXML(pugi::xml_node AComNode) override;
    void XMLToProperty(const pugi::xml_node& AComNode) override;

protected:
    void InitModelProperties() override;
    void DoSetText(const QString& AValue) override;
    void PrepareDraw(QPainter& ACanvas) override;
    void DoMeasureText() override;
    void DrawComponent(QPainter& ACanvas) override;

private:
    void BuildNodes();
    void BuildErrorNode();
    float LevelTop(int ALevel) const;

    std::vector<TWireNode> FNodes;
    std::vector<float> FLevelHeights;
    QList<QRectF> FItemRect;
    bool FIsErrorTree = false;
};
