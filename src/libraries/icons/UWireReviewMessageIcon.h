#pragma once
// A speed button that shows a picture and can blink it (600 ms on, 600 ms off) to draw
// the user's attention; the owner decides what a click means from IsPlay and PlayMode.
#include <QImage>
#include <QTimer>
#include <QVariant>

#include "Libs/KvComs/KVControls.h"

class TWireReviewMessageIcon : public TKVSpeedButton {
    Q_OBJECT
public:
    enum class TPlayMode { PmNone, PmUser, PmReview };

    explicit TWireReviewMessageIcon(QWidget* AParent = nullptr);

    // Shows a copy of the picture at once; blinking goes on with the new picture.
    void SetIconBmp(const QImage& AValue);
    QImage IconBmp() const { return FIconBmp; }
    unsigned Interval() const { return FInterval; }
    void SetInterval(unsigned AValue);
    TPlayMode PlayMode() const { return FPlayMode; }
    void SetPlayMode(TPlayMode AValue) { FPlayMode = AValue; }
    bool IsPlay() const { return FIsPlay; }
    void Play();
    // Ends blinking with the picture shown.
    void Stop();
    QTimer* Timer() const { return FTimer; }
    // One blink: the picture on when it was off, off when it was on (the timer's work).
    void Tick();
    // The owner's data (the main window keeps the signed-in user here).
    QVariant Data;

private:
    QTimer* FTimer;
    QImage FIconBmp;
    unsigned FInterval = 600;
    bool FIsPlay = false;
    TPlayMode FPlayMode = TPlayMode::PmNone;
};
