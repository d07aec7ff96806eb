/*
 * A repeating QTimer swaps the button's bitmap between the stored picture and an empty image, so
 * the bitmap now shown is itself the record of the blink phase.
 */
#include "libraries/icons/UWireReviewMessageIcon.h"

TWireReviewMessageIcon::TWireReviewMessageIcon(QWidget* AParent) : TKVSpeedButton(AParent), FTimer(new QTimer(this))
{
    FTimer->setInterval(int(FInterval));
    connect(FTimer, &QTimer::timeout, this, &TWireReviewMessageIcon::Tick);
}

void TWireReviewMessageIcon::SetIconBmp(const QImage& AValue)
{
    FIconBmp = AValue.copy();
    SetBitmap(FIconBmp);
    update();
}

void TWireReviewMessageIcon::SetInterval(unsigned AValue)
{
    FInterval = AValue;
    FTimer->setInterval(int(AValue));
}

void TWireReviewMessageIcon::Play()
{
    FTimer->start();
    FIsPlay = true;
}

void TWireReviewMessageIcon::Stop()
{
    // The mode is dropped along with the blinking, so the owner has to set it again for the next
    // Play.
    FPlayMode = TPlayMode::PmNone;
    FTimer->stop();
    FIsPlay = false;
    SetBitmap(FIconBmp);
    update();
}

void TWireReviewMessageIcon::Tick()
{
    // On and off in turn: an empty bitmap is the off phase.
    SetBitmap(Bitmap().isNull() ? FIconBmp : QImage());
    update();
}

#include "moc_UWireReviewMessageIcon.cpp"
