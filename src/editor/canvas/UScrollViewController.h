#pragma once
// The editing scroll bars of a scroll view whose content is being edited: the view shows at
// its own size while its content may be larger, so a horizontal bar under it and a vertical
// bar beside it scroll the content, and a shorten and a lengthen button at either end of
// each bar change the content's size in steps (repeating while held, ten times faster with
// Ctrl). The controller covers the canvas's viewport and paints the button boxes, the size
// text and, on web and desktop pages, where the view's own bars will take room; it lets the
// pointer through, and its bars and buttons are widgets of the viewport above it.
#include <QPointer>
#include <QRectF>
#include <QSizeF>
#include <QWidget>
#include <functional>

#include "Libs/KvComs/KVControls.h"
#include "Tavren/UWireTypes.h"
#include "Libs/KvLib/UGlobalTypes.h"

class QScrollBar;
class QTimer;

class TScrollViewController : public QWidget, public TControlScreenshots<TScrollViewController> {
    Q_OBJECT
public:
    static constexpr int kBarSize = 16;
    static constexpr int kButtonSize = 14;
    static constexpr float kMaxContentSide = 6000;

    // AParent: the widget the controller covers (the canvas's viewport).
    explicit TScrollViewController(QWidget* AParent);
    ~TScrollViewController() override;

    QRectF BoundRect() const { return FBoundRect; }
    void SetBoundRect(const QRectF& AValue);
    QSizeF ContentSize() const { return FContentSize; }
    void SetContentSize(const QSizeF& AValue);
    float ScaleValue() const { return FScaleValue; }
    void SetScaleValue(float AValue);
    float HScrollValue() const;
    void SetHScrollValue(float AValue);
    float VScrollValue() const;
    void SetVScrollValue(float AValue);
    TWirePlatform ProjectPlatform() const { return FProjectPlatform; }
    void SetProjectPlatform(TWirePlatform AValue) { FProjectPlatform = AValue; }
    bool IsShowHScrollBar() const { return FIsShowHScrollBar; }
    void SetIsShowHScrollBar(bool AValue);
    bool IsShowVScrollBar() const { return FIsShowVScrollBar; }
    void SetIsShowVScrollBar(bool AValue);
    // Shows or hides the controller with its bars and buttons.
    void SetShown(bool AValue);

    QScrollBar* HScrollBar() const { return FHScrollBar; }
    QScrollBar* VScrollBar() const { return FVScrollBar; }
    TKVSpeedButton* LeftBtn() const { return FLeftBtn; }
    TKVSpeedButton* RightBtn() const { return FRightBtn; }
    TKVSpeedButton* TopBtn() const { return FTopBtn; }
    TKVSpeedButton* BottomBtn() const { return FBottomBtn; }
    // The size text shown over the view ("w : 375  h : 1624", page units).
    QString Info() const { return FInfo; }
    bool IsPressed() const { return FPress; }
    int Step() const { return FStep; }
    QTimer* AutoTimer() const { return FAutoTimer; }
    int Delay() const { return FDelay; }

    // Applies the content size a shorten or lengthen button asks for (screen units) and
    // answers the size taken, which the controller shows; unset, the size stays.
    std::function<QSizeF(const QSizeF&)> ApplyContentSize;

signals:
    // (sender, new horizontal, new vertical, old horizontal, old vertical) in screen units.
    void Scrolled(TScrollViewController* ASender, float AH, float AV, float AOldH, float AOldV);
    // A wheel turn is about to scroll: the values before it (the old ones are 0).
    void ScrollStarting(TScrollViewController* ASender, float AH, float AV, float AOldH, float AOldV);
    // A held shorten or lengthen button was let go (the sizing it did is one edit).
    void ContentSizingEnded(TScrollViewController* ASender);

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;
    void paintEvent(QPaintEvent* AEvent) override;

private:
    TKVSpeedButton* MakeButton(int AHint);
    void PlaceButtons();
    void UpdateInfo();
    void BarChanged();
    void BarBefore();
    void BarWheel(int ADelta, Qt::KeyboardModifiers AModifiers);
    void ButtonDown(TKVSpeedButton* AButton, Qt::MouseButton AMouse, Qt::KeyboardModifiers AModifiers);
    void StopPress();
    void ChangeContent(bool AHorizontal);
    void StopTimer();
    QWidget* Host() const;

    QPointer<QScrollBar> FVScrollBar;
    QPointer<QScrollBar> FHScrollBar;
    QPointer<TKVSpeedButton> FLeftBtn, FRightBtn, FTopBtn, FBottomBtn;
    QRectF FBoundRect;
    float FOldVScrollValue = 0;
    float FOldHScrollValue = 0;
    QSizeF FContentSize;
    bool FIsShowHScrollBar = true;
    bool FIsShowVScrollBar = true;
    bool FPress = false;
    bool FSized = false;
    int FStep = 1;
    int FScrollDirection = 1;
    QString FInfo;
    TWirePlatform FProjectPlatform = TWirePlatform::WtWeb;
    float FScaleValue = 1;
    QTimer* FAutoTimer = nullptr;
    int FDelay = 500;
    bool FSetting = false;
};
