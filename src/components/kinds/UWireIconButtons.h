#pragma once
// Icon buttons: an icon with an optional background shape, an optional text beside or
// below it and an optional badge in the top right corner. Each is a composite of four
// fixed children (shape, icon, label, badge) that the user edits as one component; the
// composite lays them out, takes its size from them and passes its properties on. The
// four kinds differ only in how they start.
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QSizeF>
#include <functional>
#include <memory>

#include "Tavren/UWireTypes.h"
#include "components/kinds/UWireContainers.h"
#include "components/kinds/UWireIcons.h"
#include "components/kinds/UWireLabels.h"
#include "components/kinds/UWireShapes.h"
#include "components/model/UWireShapePaths.h"
#include "components/model/UWireTextComponent.h"

class ISvgAssetData;
class IIconAssetData;
class TSvgAssetData;
class TIconAssetData;

namespace WireIconButtons {
Q_NAMESPACE
enum class TWireIconButtonStyle2 { ibsNone, ibsCircle, ibsRectangle };
Q_ENUM_NS(TWireIconButtonStyle2)
enum class TWireIconLabelDirection { WiTextBottom, WiTextLeft, WiTextRight };
Q_ENUM_NS(TWireIconLabelDirection)
} // namespace WireIconButtons
using WireIconButtons::TWireIconButtonStyle2;
using WireIconButtons::TWireIconLabelDirection;

// What the layout needs to know of the children, and where it puts them (component
// coordinates). Pure: the same numbers give the same places on any thread.
struct TIconButtonLayoutInput {
    QSizeF IconSize;
    TWireIconButtonStyle2 Style = TWireIconButtonStyle2::ibsNone;
    bool ShowText = true;
    TWireIconLabelDirection Direction = TWireIconLabelDirection::WiTextBottom;
    QSizeF LabelSize;
    bool ShowAlarm = false;
    bool AlarmTextEmpty = true;
    // The badge text's width at a text size.
    std::function<double(int)> AlarmTextWidth;
};

struct TIconButtonLayout {
    QSizeF Size;
    double ShapeSide = 0;
    QPointF ShapePos;
    QPointF IconPos;
    QPointF LabelPos;
    THoriAlign LabelAlign = THoriAlign::HaCenter;
    QRectF AlarmRect;
    int AlarmTextSize = 0;
};

TIconButtonLayout LayoutIconButton(const TIconButtonLayoutInput& AIn);

class TWireIconButtonBase : public TWireCompositeComBase, public IComTextInputer, public IComIconAsset {
    Q_OBJECT
public:
    TWireIconButtonBase();
    ~TWireIconButtonBase() override;
    void Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                    int AZOrder) override;

    TWireIcon* IconChild() const { return FIcon; }
    TWireShape* ShapeChild() const { return FShape; }
    TWireShape* AlarmChild() const { return FAlarm; }
    TWireLabel* LabelChild() const { return FLabel; }

    TAlphaColor GetColor() const override;
    void SetColor(TAlphaColor AValue) override;
    TWireIconButtonStyle2 Style() const { return FStyle; }
    void SetStyle(TWireIconButtonStyle2 AValue);
    bool ShowText() const { return FShowText; }
    void SetShowText(bool AValue);
    bool ShowAlarm() const { return FShowAlarm; }
    void SetShowAlarm(bool AValue);
    TWireIconLabelDirection TextDirection() const { return FTextDirection; }
    void SetTextDirection(TWireIconLabelDirection AValue);
    TRange* IconSize() const { return FIconSize.get(); }
    void SetIconSize(const TRange* AValue);
    // The badge as stored with the component (the badge child keeps its own look).
    TAlphaColor AlarmColor() const;
    void SetAlarmColor(TAlphaColor AValue);
    QString AlarmText() const;
    void SetAlarmText(const QString& AValue);
    TAlphaColor BackgroundColor() const;
    void SetBackgroundColor(TAlphaColor AValue);
    TAlphaColor BorderColor() const;
    void SetBorderColor(TAlphaColor AValue) override;
    TRange* Thickness() const;
    void SetThickness(const TRange* AValue);
    TRange* ShapeRadius() const;
    void SetShapeRadius(const TRange* AValue);
    bool RadiusIsPercent() const;
    void SetRadiusIsPercent(bool AValue);
    TRotationAngle RotationAngle() const;
    void SetRotationAngle(TRotationAngle AValue);
    bool FlipHorizontal() const;
    void SetFlipHorizontal(bool AValue);
    bool FlipVertical() const;
    void SetFlipVertical(bool AValue);
    void SetIconData(IIconAssetData* AValue);
    void SetSvgData(const ISvgAssetData* AValue);
    void SetIconAsset(IIconAssetData* AValue) override { SetIconData(AValue); }
    void SetSvgAsset(const ISvgAssetData* AValue) override { SetSvgData(AValue); }
    QString Text() const;
    void SetText(const QString& AValue);
    QString TextFontFamily() const;
    void SetTextFontFamily(const QString& AValue);
    TAlphaColor TextColor() const;
    void SetTextColor(TAlphaColor AValue);
    int TextSize() const;
    void SetTextSize(int AValue);
    TFontStylesEnum* StylesEnum() const;
    void SetStylesEnum(TFontStylesEnum* AValue);
    void SetAlpha(const TRange* AValue) override;

    // Whether the point (component coordinates) lies on the shown text.
    bool IsPointInText(const QPointF& APoint) const;
    // Lays the children out now (or before the next drawing when it cannot draw yet).
    void RequestLayout();
    void UpdateLayout();

    // IComTextInputer: the label's one line of text.
    bool IsMultiLineText() override { return false; }
    QPointF GetInputPos() override { return QPointF(0, 0); }
    QString GetInputText() override { return Text(); }
    void SetInputText(const QString& AText) override { SetText(AText); }
    QString GetTextPropName() override { return QStringLiteral("Text"); }
    int GetInputKind() override { return 0; }
    bool CanInputText() override { return FShowText; }

    bool DoExecuteReturnKey() override;
    void MouseDown(Qt::MouseButton AButton, TShiftState AShift, float AX, float AY) override;
    void doAfterNewComCreated() override;
    void PropertyToXML(pugi::xml_node AComNode) override;
    void XMLToProperty(const pugi::xml_node& AComNode) override;

protected:
    // A kind's start: its background, whether its text and badge show; sized by content.
    void StartAs(TWireIconButtonStyle2 AStyle, bool AShowText, bool AShowAlarm);
    virtual void InitChildComMap();
    virtual void InitNewChildren();
    void BindChildren();
    void doCreateNewComChildren() override;
    void InitInteractiveCmdsSupported() override;
    void DoSetPropInitiaToInspector() override;
    void DoSizeChanged() override;
    void PrepareDraw(QPainter& ACanvas) override;

private:
    void RefreshStyleRows();
    void RefreshAlarmRows();
    void RefreshTextRows();

    bool FIsResetLayout = false;
    bool FIsFirstDisplay = true;
    bool FInLayout = false;
    bool FTextColorCmdAdded = false;
    TWireIconButtonStyle2 FStyle = TWireIconButtonStyle2::ibsNone;
    bool FShowAlarm = false;
    TAlphaColor FAlarmColor = 0;
    QString FAlarmText;
    TWireIconLabelDirection FTextDirection = TWireIconLabelDirection::WiTextBottom;
    std::unique_ptr<TRange> FIconSize;
    bool FShowText = true;
    QPointer<TWireIcon> FIcon;
    QPointer<TWireShape> FShape;
    QPointer<TWireShape> FAlarm;
    QPointer<TWireLabel> FLabel;
};

class TWireIconButtonCommon : public TWireIconButtonBase {
    Q_OBJECT
    Q_PROPERTY(quint32 Color READ GetColor WRITE SetColor)
    Q_PROPERTY(TWireIconLabelDirection TextDirection READ TextDirection WRITE SetTextDirection)
    Q_PROPERTY(TWireIconButtonStyle2 Style READ Style WRITE SetStyle)
    Q_PROPERTY(bool ShowAlarm READ ShowAlarm WRITE SetShowAlarm)
    Q_PROPERTY(quint32 AlarmColor READ AlarmColor WRITE SetAlarmColor)
    Q_PROPERTY(QString AlarmText READ AlarmText WRITE SetAlarmText)
    Q_PROPERTY(bool BorderVisible READ BorderVisible WRITE SetBorderVisible)
    Q_PROPERTY(quint32 BorderColor READ BorderColor WRITE SetBorderColor)
    Q_PROPERTY(TRange* Thickness READ Thickness WRITE SetThickness)
    Q_PROPERTY(TRange* Radius READ ShapeRadius WRITE SetShapeRadius)
    Q_PROPERTY(bool RadiusIsPercent READ RadiusIsPercent WRITE SetRadiusIsPercent)
    Q_PROPERTY(bool ShowText READ ShowText WRITE SetShowText)
    Q_PROPERTY(TRange* IconSize READ IconSize WRITE SetIconSize)
    Q_PROPERTY(quint32 BackgroundColor READ BackgroundColor WRITE SetBackgroundColor)
    Q_PROPERTY(TRotationAngle RotationAngle READ RotationAngle WRITE SetRotationAngle)
    Q_PROPERTY(QString Text READ Text WRITE SetText)
    Q_PROPERTY(QString TextFontFamily READ TextFontFamily WRITE SetTextFontFamily)
    Q_PROPERTY(quint32 TextColor READ TextColor WRITE SetTextColor)
    Q_PROPERTY(int TextSize READ TextSize WRITE SetTextSize)
    Q_PROPERTY(TFontStylesEnum* StylesEnum READ StylesEnum WRITE SetStylesEnum)

protected:
    // The common button has no catalogue entry: its title is its own.
    QString GetDisplayName() const override;
};

class TWireIconLabel2 : public TWireIconButtonCommon {
    Q_OBJECT
public:
    void Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                    int AZOrder) override;

protected:
    void InitNewChildren() override;
};

class TWireIconButton2 : public TWireIconButtonCommon {
    Q_OBJECT
public:
    void Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                    int AZOrder) override;

protected:
    void InitNewChildren() override;
};

class TWireAlarmIcon2 : public TWireIconButtonCommon {
    Q_OBJECT
public:
    void Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                    int AZOrder) override;
};
