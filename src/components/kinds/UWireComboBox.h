#pragma once
// The composite combo box: a panel of three fixed children, a text input that shows the
// chosen value, a button with a drop-down arrow and a list of the choices. While the box is
// edited the list lies under (or above) the input so the choices are edited in place;
// otherwise only the input row shows. In the preview a click opens the list below the box
// (above it near the page's bottom), a click on a row takes its value, and with CanInput a
// click on the input lets the user type a value of their own.
#include <QList>
#include <QPointer>
#include <QString>
#include <memory>

#include "Tavren/UWireTypes.h"
#include "components/model/UWireGroupExtensions.h"
#include "components/model/UWireTextComponent.h"

class QKeyEvent;
class TBaseShape;
class TWireButton;
class TWireList;
class TWireTextInput;

class TCompositeComboBox : public TWirePanelGroupBase,
                           public ICompositeCom,
                           public IComponentDelayReleaseNotify,
                           public IComTextInputer {
    Q_OBJECT
    Q_PROPERTY(quint32 Color READ GetColor WRITE SetColor)
    Q_PROPERTY(quint32 BorderColor READ BorderColor WRITE SetBorderColor)
    Q_PROPERTY(bool CanInput READ CanInput WRITE SetCanInput)
    Q_PROPERTY(quint32 TextColor READ TextColor WRITE SetTextColor)
    Q_PROPERTY(int TextSize READ TextSize WRITE SetTextSize)
    Q_PROPERTY(TFontStylesEnum* StylesEnum READ StylesEnum WRITE SetStylesEnum)
    Q_PROPERTY(QString TextFontFamily READ TextFontFamily WRITE SetTextFontFamily)
    Q_PROPERTY(QString Text READ Text)
    Q_PROPERTY(bool BorderVisible READ BorderVisible WRITE SetBorderVisible)
public:
    enum class TPopupDirection { pdDown, pdUp };

    TCompositeComboBox();
    ~TCompositeComboBox() override;
    void Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                    int AZOrder) override;

    TWireTextInput* Input() const { return FInput; }
    TWireButton* Button() const { return FBtn; }
    TWireList* DropDown() const { return FDropDown.data(); }
    TBaseShape* Arrow() const { return FArrow; }
    float BaseHeight() const { return FBaseHeight; }
    bool IsOpen() const { return FIsOpen; }
    bool IsTyping() const { return FIsInput; }
    TPopupDirection PopupDirection() const { return FPopupDirection; }

    bool CanInput() const { return FCanInput; }
    void SetCanInput(bool AValue) { FCanInput = AValue; }
    TAlphaColor TextColor() const { return FTextColor; }
    void SetTextColor(TAlphaColor AValue);
    int TextSize() const { return FTextSize; }
    void SetTextSize(int AValue);
    QString TextFontFamily() const { return FTextFontFamily; }
    void SetTextFontFamily(const QString& AValue);
    TFontStylesEnum* StylesEnum() const { return FFontStylesEnum.get(); }
    void SetStylesEnum(TFontStylesEnum* AValue);
    TFontStyles FontStyles() const { return FFontStyles; }
    QString Text() const;
    TRange* RowCount() const { return FRowCount.get(); }
    void SetRowCount(const TRange* AValue);

    void SetColor(TAlphaColor AValue) override;
    void SetBorderColor(TAlphaColor AValue) override;

    // Opens or closes the list in the preview (outside it the list is always closed).
    void SetDropDownOpen(bool AValue);
    // While the box is edited or open: the row at that offset from the list's top.
    void SelectItemAt(float AOffset);

    // ---- group ----
    TWireComponent* CreateNewCom(const QString& ATypeID, const QPointF& APos, const QString& AAlias) override;
    void doAfterNewComCreated() override;
    void MouseDown(Qt::MouseButton AButton, TShiftState AShift, float AX, float AY) override;
    void PropertyToXML(pugi::xml_node AComNode) override;
    void XMLToProperty(const pugi::xml_node& AComNode) override;

    // ---- ICompositeCom ----
    bool AllowTransToPopup() const override { return true; }
    bool AllowTransToMaster() const override { return true; }
    // ---- IComponentDelayReleaseNotify: the box left the page ----
    void DelayReleaseNotify() override;
    // ---- IComTextInputer: the choices are edited on the list, not in the canvas editor ----
    bool IsMultiLineText() override { return true; }
    QPointF GetInputPos() override { return QPointF(0, 0); }
    QString GetInputText() override;
    void SetInputText(const QString&) override {}
    QString GetTextPropName() override { return QStringLiteral("Text"); }
    int GetInputKind() override { return 0; }
    bool CanInputText() override { return false; }

protected:
    void doCreateNewComChildren() override;
    void doSetIsEditing(bool AValue) override;
    void DoSetIsPreview(bool AValue) override;
    void DoSetIsShowInParent(bool AValue) override;
    void DoSetBorderVisible(bool AValue) override;
    void DoSetPropInitiaToInspector() override;
    void InitInteractiveCmdsSupported() override;
    void DoSizeChanged() override;
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    void SetupChildren();
    void ApplyFont();
    void Layout();
    void FitItemHeight();
    void FitDropDownHeight();
    void UpdateEditingHeight();
    void PlaceForEditing();
    void OnDropDownChange();
    void StartTextInput();
    void EndTextInput();
    // Watches the presses, wheel turns and keys of the views that show the page while the
    // list is open, the user types or the box is edited: a press elsewhere closes the list,
    // a press on the shown list while editing picks a row, keys type the value.
    void UpdateSceneWatch();
    void StopWatching();
    bool HandleWatchedPress(const QPointF& AScenePos);
    bool HandleWatchedKey(QKeyEvent* AEvent);
    bool IsListInBox() const;
    QRectF SceneRectOf(const TWireComponent* ACom) const;

    QString FOriginalText;
    int FOriginalSelIndex = -1;
    TWireTextInput* FInput = nullptr;
    TWireButton* FBtn = nullptr;
    // The open list lies on the page, which may free it first.
    QPointer<TWireList> FDropDown;
    TBaseShape* FArrow = nullptr;
    float FBaseHeight = 24;
    bool FCanCreate = true;
    bool FCanInput = false;
    std::unique_ptr<TRange> FRowCount;
    bool FIsOpen = false;
    bool FIsInput = false;
    QString FEditText;
    TPopupDirection FPopupDirection = TPopupDirection::pdDown;
    QPointF FEditingPlace;
    TAlphaColor FTextColor = 0xFF000000;
    int FTextSize = 12;
    QString FTextFontFamily;
    TFontStyles FFontStyles;
    std::unique_ptr<TFontStylesEnum> FFontStylesEnum;
    QList<QPointer<QObject>> FWatched;
};
