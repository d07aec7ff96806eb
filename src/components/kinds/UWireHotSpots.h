#pragma once
// The kinds of the interactive side of a prototype: the hot spot (an invisible click area),
// the text link, the tooltip bubble, the modal screen and the alert with its two buttons.
#include <QPainterPath>
#include <QString>

#include "Tavren/UWireTypes.h"
#include "components/kinds/UWireButtons.h"
#include "components/model/UWireTextComponent.h"

class TWireHotSpot : public TWireComponent {
    Q_OBJECT
public:
    void Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                    int AZOrder) override;

protected:
    void DoSetPropInitiaToInspector() override;
    void DrawComponent(QPainter& ACanvas) override;
};

class TWireALink : public TWireTextComponent, public IAutoResetPositionCom {
    Q_OBJECT
    Q_PROPERTY(bool IsAutoSize READ IsAutoSize WRITE SetIsAutoSize)
    Q_PROPERTY(TTextHAlignEnum* TextHAlignEnum READ TextHAlignEnum WRITE SetTextHAlignEnum)
    Q_PROPERTY(QString ExternalURL READ ExternalURL WRITE SetExternalURL)
    Q_PROPERTY(QString Text READ Text WRITE SetText)
public:
    void Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                    int AZOrder) override;
    void SetDefaultText() override;
    float ActualWidth() const { return FActualWidth; }

protected:
    void InitModelProperties() override;
    void DoSetIsAutoSize(bool AValue) override;
    void DoMeasureText() override;
    void DrawComponent(QPainter& ACanvas) override;

private:
    float FActualWidth = 0;
};

class TWireTooltip : public TWireTextComponent {
    Q_OBJECT
public:
    // Where the tip points from, clockwise from the top left.
    enum class TAroundDirection { AdLeftTop, AdTop, AdRightTop, AdRight, AdRightBottom, AdBottom, AdLeftBottom, AdLeft };
    Q_ENUM(TAroundDirection)
private:
    Q_PROPERTY(TAroundDirection TooltipDirection READ TooltipDirection WRITE SetTooltipDirection)
    Q_PROPERTY(quint32 Color READ GetColor WRITE SetColor)
    Q_PROPERTY(quint32 BorderColor READ BorderColor WRITE SetBorderColor)
    Q_PROPERTY(bool BorderVisible READ BorderVisible WRITE SetBorderVisible)
    Q_PROPERTY(TTextHAlignEnum* TextHAlignEnum READ TextHAlignEnum WRITE SetTextHAlignEnum)
    Q_PROPERTY(TTextVAlignEnum* TextVAlignEnum READ TextVAlignEnum WRITE SetTextVAlignEnum)
    Q_PROPERTY(QString MultilineText READ MultilineText WRITE SetMultilineText)
public:
    void Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                    int AZOrder) override;
    void SetDefaultText() override;
    TAroundDirection TooltipDirection() const { return FTipDirection; }
    void SetTooltipDirection(TAroundDirection AValue);
    // The bubble with its tip on the rectangle.
    static QPainterPath BuildBubblePath(const QRectF& ARect, TAroundDirection ADirection);
    // The text's rectangle: the local rectangle less the tip zone, shrunk by 6.
    QRectF BubbleTextRect() const;

    void PropertyToXML(pugi::xml_node AComNode) override;
    void XMLToProperty(const pugi::xml_node& AComNode) override;

protected:
    void InitModelProperties() override;
    void DrawComponent(QPainter& ACanvas) override;

private:
    TAroundDirection FTipDirection = TAroundDirection::AdLeftBottom;
};

class TWireModalScreen : public TWireComponent {
    Q_OBJECT
    Q_PROPERTY(quint32 Color READ GetColor WRITE SetColor)
public:
    void Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                    int AZOrder) override;

protected:
    void DrawComponent(QPainter& ACanvas) override;
};

// The parts of an alert's text.
struct TWireAlertParts {
    QString Title, Content, LeftButton, RightButton;
    bool ShowButtons = false, ShowLeftButton = false, ShowRightButton = false;
};
// Reads the title, message and button line of an alert text (the language's "No" and "Yes"
// stand in for two empty button texts).
TWireAlertParts ParseWireAlertText(const QString& AText);

class TWireAlert : public TWireTextComponent, public IInvalidDragButtonOverTopRule {
    Q_OBJECT
    Q_PROPERTY(TWireYesAndNo BtnSelection READ BtnSelection WRITE SetBtnSelection)
    Q_PROPERTY(TTextHAlignEnum* TextHAlignEnum READ TextHAlignEnum WRITE SetTextHAlignEnum)
    Q_PROPERTY(TTextVAlignEnum* TextVAlignEnum READ TextVAlignEnum WRITE SetTextVAlignEnum)
    Q_PROPERTY(QString MultilineText READ MultilineText WRITE SetMultilineText)
public:
    void Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                    int AZOrder) override;
    void SetDefaultText() override;
    TWireYesAndNo BtnSelection() const { return FBtnSelection; }
    void SetBtnSelection(TWireYesAndNo AValue);
    const TWireAlertParts& Parts() const { return FParts; }
    // The inspector's text of a choice of BtnSelection.
    QString GetButtonSelectionText(TWireYesAndNo AValue) const;
    bool IsInvalidDragButtonOverTop() const override { return true; }

    void PropertyToXML(pugi::xml_node AComNode) override;
    void XMLToProperty(const pugi::xml_node& AComNode) override;

protected:
    void InitModelProperties() override;
    void DoSetText(const QString& AValue) override;
    void DrawComponent(QPainter& ACanvas) override;

private:
    void BuildButtons();

    TWireYesAndNo FBtnSelection = TWireYesAndNo::MBNone;
    TWireAlertParts FParts;
};
