/*
 * Keeps a small badge on a button in step with a sync state: SetSyncState picks the picture and
 * shows or hides the badge, and paintEvent draws it.
 */
#include "editor/canvas/USyncButton.h"

#include "components/model/UAppRes.h"

#include <QEvent>
#include <QPainter>

namespace {
constexpr int KBadgeSize = 16;
}

TSyncButton::TSyncButton(QWidget* AButton) : QWidget(AButton)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    resize(KBadgeSize, KBadgeSize);
    // A resize of the button is delivered to the button, not to this child, so the badge has to
    // watch its parent to follow the corner.
    AButton->installEventFilter(this);
    Place();
    hide();
}

void TSyncButton::SetSyncState(TSyncState AValue)
{
    if (AValue == FSyncState)
        return;
    FSyncState = AValue;
    FPicture = SyncStatePicture(AValue);
    // A state without a picture hides the badge altogether.
    setVisible(!FPicture.isNull());
    update();
}

void TSyncButton::paintEvent(QPaintEvent*)
{
    if (FPicture.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(rect(), FPicture);
}

bool TSyncButton::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    if (AWatched == parentWidget() && AEvent->type() == QEvent::Resize)
        Place();
    return QWidget::eventFilter(AWatched, AEvent);
}

void TSyncButton::Place()
{
    // A child is clipped to its button: the badge sits inside the top right corner.
    if (QWidget* button = parentWidget())
        move(button->width() - width(), 0);
}
