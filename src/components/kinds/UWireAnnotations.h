#pragma once
// Annotations of a design rather than widgets in it: the sticky note, the numbered call-out,
// the horizontal and vertical curly braces with a text, the red cross and the scratch-out.
// They count as comment components from creation (ICommentCom): no link hot areas, left
// out of snapshots and exports unless asked for.
#include <QPainterPath>

#include "components/model/UWireComBase.h"
#include "components/model/UWireTextComponent.h"

// A text annotation: its text drawn with the page's line spacing and word wrap.
class TWireTextAnnotation : public TWireTextComponent, public ICommentCom {
    Q_OBJECT
    Q_PROPERTY(quint32 Color READ GetColor WRITE SetColor)
    Q_PROPERTY(TRange* LineSpacingMultiple READ LineSpacingMultiple WRITE SetLineSpacingMultiple)
    Q_PROPERTY(bool TextWordWrap READ GetTextWordwrap WRITE SetTextWordwrap)
    Q_PROPERTY(QString MultilineText READ MultilineText WRITE SetMultilineText)
protected:
    void InitModelProperties() override;
    void DoSetTextWordWrap() override { Repaint(); }
    // The text in the rectangle (left, top, right, bottom) with the alignments given.
    void DrawAnnotationText(QPainter& ACanvas, const QRectF& ARect, THoriAlign AHAlign, TVertAlign AVAlign);
};

class TWireStickyNote : public TWireTextAnnotation {
    Q_OBJECT
    Q_PROPERTY(TTextHAlignEnum* TextHAlignEnum READ TextHAlignEnum WRITE SetTextHAlignEnum)
    Q_PROPERTY(bool IsShowTabBar READ IsShowTabBar WRITE SetIsShowTabBar)
public:
    void Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                    int AZOrder) override;
    void SetDefaultText() override;

    // The strip of tape across the top.
    bool IsShowTabBar() const { return FIsShowTabBar; }
    void SetIsShowTabBar(bool AValue);
    // The tape's rectangle for the note's size.
    QRectF TapeRect() const;

    void PropertyToXML(pugi::xml_node AComNode) override;
    void XMLToProperty(const pugi::xml_node& AComNode) override;

protected:
    void DrawComponent(QPainter& ACanvas) override;
    // The remark is the note's own text: its inspector row is greyed.
    void DoSetPropInitiaToInspector() override;

private:
    bool FIsShowTabBar = true;
    float FInitWidth = 109;
};

class TWireCallOut : public TWireTextAnnotation {
    Q_OBJECT
public:
    void Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                    int AZOrder) override;
    void SetDefaultText() override;
    // A circle while both sides are below 30, else a rounded rectangle.
    bool IsRound() const { return Width() < 30 && Height() < 30; }

protected:
    void DrawComponent(QPainter& ACanvas) override;
};

class TWireCurlyBrace : public TWireTextAnnotation {
    Q_OBJECT
public:
    void SetDefaultText() override;
    // The brace's outline as last drawn.
    const QPainterPath& BracePath() const { return FBracePath; }

protected:
    // Construction common to both braces: the size, the brace colour, centred text.
    void InitBrace(const QSizeF& ASize);
    // The brace along one side of the band (AVertical: down the left or right side), its
    // tip at the band's edge toward the text; AFar: the brace on the bottom or right side.
    void DrawBrace(QPainter& ACanvas, bool AVertical, bool AFar);

private:
    QPainterPath FBracePath;
};

class TWireHCurly : public TWireCurlyBrace {
    Q_OBJECT
public:
    enum TWireHCurlyDir { DrTop, DrBottom };
    Q_ENUM(TWireHCurlyDir)
    Q_PROPERTY(TWireHCurlyDir HCurlyDirection READ HCurlyDirection WRITE SetHCurlyDirection)

    void Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                    int AZOrder) override;
    TWireHCurlyDir HCurlyDirection() const { return FHCurlyDirection; }
    void SetHCurlyDirection(TWireHCurlyDir AValue);

    void PropertyToXML(pugi::xml_node AComNode) override;
    void XMLToProperty(const pugi::xml_node& AComNode) override;

protected:
    void DrawComponent(QPainter& ACanvas) override;

private:
    TWireHCurlyDir FHCurlyDirection = DrTop;
};

class TWireVCurly : public TWireCurlyBrace {
    Q_OBJECT
public:
    enum TWireVCurlyDir { DrLeft, DrRight };
    Q_ENUM(TWireVCurlyDir)
    Q_PROPERTY(TWireVCurlyDir VCurlyDirection READ VCurlyDirection WRITE SetVCurlyDirection)

    void Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                    int AZOrder) override;
    TWireVCurlyDir VCurlyDirection() const { return FVCurlyDirection; }
    void SetVCurlyDirection(TWireVCurlyDir AValue);

    void PropertyToXML(pugi::xml_node AComNode) override;
    void XMLToProperty(const pugi::xml_node& AComNode) override;

protected:
    void DrawComponent(QPainter& ACanvas) override;

private:
    TWireVCurlyDir FVCurlyDirection = DrLeft;
};

// The red cross and the scratch-out: their catalogue picture stretched over them.
class TWireRedX : public TWireComponent, public ICommentCom {
    Q_OBJECT
public:
    void Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                    int AZOrder) override;
};

class TWireScratchOut : public TWireComponent, public ICommentCom {
    Q_OBJECT
public:
    void Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                    int AZOrder) override;
};
