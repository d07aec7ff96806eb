#pragma once
// The bases of the container kinds: groups that create default children when the user
// adds them, groups that may stay empty, visible panels with background, border and
// corner radius, and pop-up kinds that stay hidden (a small closed look with the caption
// below it) until an interaction or group editing opens them.
#include <QBrush>
#include <QPen>
#include <QRectF>
#include <QString>

#include "components/model/UWireGroup.h"
#include "components/model/UWireTextComponent.h"

class TWireCreateChildableGroup : public TWireGroup {
    Q_OBJECT
public:
    void Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                    int AZOrder) override;
    void DoCreatedAsNewCom() override;

protected:
    // Panel kinds create their default children here.
    virtual void doCreateNewComChildren() {}
};

class TWireCanEmptyGroup : public TWireCreateChildableGroup {
    Q_OBJECT
public:
    void Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                    int AZOrder) override;
};

class TWirePanelGroupBase : public TWireCreateChildableGroup {
    Q_OBJECT
public:
    void Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                    int AZOrder) override;

    float Radius() const { return FRadius; }
    void SetRadius(float AValue);
    bool BackgroundVisible() const { return FBackgroundVisible; }
    void SetBackgroundVisible(bool AValue) { FBackgroundVisible = AValue; }
    bool VirtualBorderVisible() const { return FVirtualBorderVisible; }
    void SetVirtualBorderVisible(bool AValue);
    bool IsPanelHovered() const { return FIsHovered; }
    QBrush& Fill() { return FFill; }
    QPen& Stroke() { return FStroke; }

    void DoMouseEnter() override;
    void DoMouseLeave() override;

protected:
    void DrawComponent(QPainter& ACanvas) override;
    void doSetIsEditing(bool AValue) override;

private:
    float FRadius = 0;
    QBrush FFill;
    QPen FStroke;
    bool FBackgroundVisible = true;
    bool FIsHovered = false;
    bool FVirtualBorderVisible = true;
};

class TWireInvisualInteractiveCom : public TWireCreateChildableGroup, public IComTextInputer {
    Q_OBJECT
public:
    void Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                    int AZOrder) override;

    bool IsOpened() const { return FIsOpened; }
    QRectF OldBound() const { return FOldBound; }
    virtual void Open();
    virtual void Close();

    // The caption is drawn below the closed look, wider than the component.
    QRectF GetAbsoluteRect() const override;
    QRectF boundingRect() const override;
    QRectF CaptionRect() const;
    void doAfterNewComCreated() override;
    bool doBeforeSkipPage() override;

    // The caption is what the in-place editor edits.
    bool IsMultiLineText() override { return false; }
    QPointF GetInputPos() override { return QPointF(0, 0); }
    QString GetInputText() override { return Caption(); }
    void SetInputText(const QString& AText) override { SetCaption(AText); }
    QString GetTextPropName() override { return QStringLiteral("Caption"); }
    int GetInputKind() override { return 1; }
    bool CanInputText() override { return true; }

protected:
    void doSetIsEditing(bool AValue) override;
    void DoSetIsPreview(bool AValue) override;
    void DoBeforeStartInteraction() override;
    void DoSetPropInitiaToInspector() override;
    void DrawComponent(QPainter& ACanvas) override;

private:
    bool FIsOpened = false;
    QRectF FOldBound;
    QBrush FFill;
};
