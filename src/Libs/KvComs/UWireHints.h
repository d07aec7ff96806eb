#pragma once
// The application's own tooltips: any control gets a hint text through the one hint
// manager, which watches the control's pointer events and shows a callout balloon below
// (or above) it after a delay, for a while.
//
// The header stays free of widget headers so that model code can cancel hints held for its
// objects (components register none of their own).
#include <QColor>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QString>
#include <memory>

#include "Tavren/UWireTypes.h"

class QTimer;
class QWidget;
class THintBalloon;

// Where the balloon goes for a control: computed from the control's rectangle in its form,
// the text size and the form's client size.
struct THintPlacement {
    QRect Balloon;          // in the form's client coordinates
    int CalloutOffset = 0;  // from the balloon's left to the arrow
    bool ArrowAtBottom = false;
};

class THintManager : public QObject {
    Q_OBJECT
public:
    static constexpr int kCalloutLength = 6;
    static constexpr int kCalloutWidth = 12;
    static constexpr int kTextMargin = 6;
    static constexpr int kMaxTextWidth = 600;
    static constexpr int kHelpButtonSize = 20;

    explicit THintManager(QObject* AOwner = nullptr);
    ~THintManager() override;

    void Init(int ATimeBeforeShow, int ATimeToShow, bool ADynamicShow, TAlphaColor AFillColor, TAlphaColor AStrokeColor,
              TAlphaColor AFontColor);
    // ABeforeTime -1 takes the default delay.
    void SetHint(QWidget* AControl, const QString& AText, const QString& AHelpID = QString(), int ABeforeTime = -1);
    // Stops watching the object; one without a hint is left alone.
    void CancelHint(QObject* AControl);
    void ClearHint();

    bool HasHint(const QObject* AControl) const { return FRecords.contains(AControl); }
    QString HintText(const QObject* AControl) const;
    int HintDelay(const QObject* AControl) const;
    int TimeShow() const { return FTimeShow; }
    int CommonTimeBefore() const { return FCommonTimeBefore; }
    bool DynamicTime() const { return FDynamicTime; }
    QTimer* Timer() const { return FTimer; }
    bool IsBalloonVisible() const;
    QWidget* Balloon() const;
    QObject* BalloonControl() const { return FBalloonControl; }

    // The timer's step: shows an armed balloon, or hides a shown one.
    void TimerFired();

    static THintPlacement ComputePlacement(const QRect& AControlRect, const QSize& ATextSize, bool AHasHelp,
                                           const QSize& AClientSize);

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    struct TRecord {
        QString Text;
        QString HelpID;
        int BeforeTime = 400;
    };
    void ControlEnter(QWidget* AControl);
    void ControlLeave(QWidget* AControl);
    void HideBalloon();
    void ControlDestroyed(QObject* AControl);

    QHash<const QObject*, TRecord> FRecords;
    QTimer* FTimer = nullptr;
    QPointer<THintBalloon> FCallHint;
    QPointer<QObject> FBalloonControl;
    bool FDynamicTime = false;
    int FTimeShow = 2000;
    int FCommonTimeBefore = 400;
    TAlphaColor FFillColor = 0xFFFFFFFF, FStrokeColor = 0xFF000000, FFontColor = 0xFF000000;
};

// The single hint manager, made on first use.
THintManager* HintManager();
// Cancels any hint held for the object, without making the manager.
void CancelObjectHint(QObject* AObject);
