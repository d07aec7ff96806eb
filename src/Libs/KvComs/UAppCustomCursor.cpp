#include "Libs/KvComs/UAppCustomCursor.h"

#include <QPainter>
#include <QPointer>

#include "Tavren/Tavren.Error.h"
#include "Tavren/Tavren.SystemUtils.h"
#include "Tavren/USysUtils.h"

namespace {
QPointer<TCustomCursor>& CursorHolder()
{
    // A QPointer, so if the parent window destroys the widget this reads null and CustomCursor()
    // makes a new one.
    static QPointer<TCustomCursor> instance;
    return instance;
}
} // namespace

TCustomCursor::TCustomCursor(QWidget* AParent) : QWidget(AParent)
{
    // The widget lies under the pointer, so without this it would catch the clicks meant for the
    // controls below.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // An explicit hide keeps it hidden when the parent window is shown later.
    hide();
}

TCustomCursor* TCustomCursor::CustomCursor()
{
    if (!CursorHolder())
        CursorHolder() = new TCustomCursor(MainWindowOrNone());
    return CursorHolder();
}

TCustomCursor* TCustomCursor::Instance()
{
    AssertCondition(!CursorHolder().isNull(), QStringLiteral("The drawn cursor has not been made"));
    return CursorHolder();
}

void TCustomCursor::SetHotSpot(float AOffsetX, float AOffsetY)
{
    TCustomCursor* c = Instance();
    // With no picture the old size stays.
    if (!c->FPicture.isNull())
        SetSize(QSizeF(c->FPicture.width(), c->FPicture.height()));
    FOffsetX = AOffsetX;
    FOffsetY = AOffsetY;
}

void TCustomCursor::SetCursor(const QImage& ABitmap, float AOffsetX, float AOffsetY)
{
    // A deep copy, so the picture does not depend on a pixel buffer the caller may free. It is set
    // before SetHotSpot, which takes the size from it.
    Instance()->FPicture = ABitmap.copy();
    SetHotSpot(AOffsetX, AOffsetY);
}

void TCustomCursor::SetCursor(const QString& ABitmapFile, float AOffsetX, float AOffsetY)
{
    // A file that cannot be loaded gives a null image: the size stays and nothing is drawn.
    Instance()->FPicture = QImage(ABitmapFile);
    SetHotSpot(AOffsetX, AOffsetY);
}

void TCustomCursor::SetSize(const QSizeF& AValue)
{
    FSize = AValue;
    Instance()->resize(AValue.toSize());
}

void TCustomCursor::Show(float X, float Y)
{
    TCustomCursor* c = Instance();
    if (!c->isVisible())
        c->show();
    // Shifts the picture so its hot spot lands on the point: X 200 with offset 8 puts the left
    // edge at 192.
    const QPointF screen(X - FOffsetX, Y - FOffsetY);
    QWidget* parent = c->parentWidget();
    // A child is placed in its parent's coordinates, a parentless widget in screen coordinates.
    c->move((parent ? parent->mapFromGlobal(screen) : screen).toPoint());
    c->raise();
}

void TCustomCursor::Close()
{
    TCustomCursor* c = Instance();
    if (c->isVisible())
        c->hide();
}

void TCustomCursor::Release()
{
    // Deleting null does nothing, so a second call is harmless.
    delete CursorHolder().data();
    CursorHolder() = nullptr;
}

void TCustomCursor::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // Stretches the picture to the widget, so SetSize also scales it.
    p.drawImage(rect(), FPicture);
}

#include "moc_UAppCustomCursor.cpp"
