#pragma once
// Small routines many windows share: the drop shadow of dialogs and side panels, the
// folder of public library thumbnails and the stroke dash kind by name.
#include <QString>

#include "Tavren/UWireTypes.h"

class QGraphicsDropShadowEffect;
class QWidget;

// A new shadow owned by AOwner, not yet attached: downwards 24, 15 % black, soft.
QGraphicsDropShadowEffect* CreateShadowEffect(QWidget* AOwner);
// Gives the control a shadow; one it has already is only switched on again.
void AddShadowEffect(QWidget* AControl);

// A new child widget with its object name, by which tests and style sheets find it.
template <class W>
W* NewNamed(QWidget* AParent, const char* AName)
{
    auto* w = new W(AParent);
    w->setObjectName(QString::fromLatin1(AName));
    return w;
}
// Where the thumbnails of public component libraries are cached.
QString GetPublicThumbDir();
// The dash kind of that name (without regard to case); solid for any other name.
TWireStrokeDash StrToStrokeDash(const QString& AName);
