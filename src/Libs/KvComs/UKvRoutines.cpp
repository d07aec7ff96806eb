/*
 * Builds the shared drop shadow and attaches it to controls, and resolves the thumbnail folder and
 * stroke dash names through helpers from elsewhere in the program.
 */
#include "Libs/KvComs/UKvRoutines.h"

#include <QDir>
#include <QGraphicsDropShadowEffect>
#include <QWidget>
#include <cmath>

#include "PCommon/Consts/UEnumStrUtils.h"
#include "Tavren/Tavren.AppFolders.h"

QGraphicsDropShadowEffect* CreateShadowEffect(QWidget* AOwner)
{
    auto* shadow = new QGraphicsDropShadowEffect(AOwner);
    // Direction 90 degrees, distance 24: straight down.
    constexpr double direction = 90, distance = 24, softness = 1.2;
    // In radians the cosine is practically 0 and the sine 1, so the offset comes to (0, 24); the
    // blur below is 1.2 * 24 = 28.8.
    shadow->setOffset(distance * std::cos(direction * M_PI / 180), distance * std::sin(direction * M_PI / 180));
    QColor color(Qt::black);
    color.setAlphaF(0.15f);
    shadow->setColor(color);
    // The softness scales the blur as a fraction of the distance.
    shadow->setBlurRadius(softness * distance);
    shadow->setEnabled(true);
    return shadow;
}

void AddShadowEffect(QWidget* AControl)
{
    if (!AControl)
        return;
    // Only a drop shadow counts as existing. An effect of another kind is replaced below, and Qt
    // then deletes it, since a widget holds one effect at a time.
    if (auto* existing = qobject_cast<QGraphicsDropShadowEffect*>(AControl->graphicsEffect())) {
        if (!existing->isEnabled())
            existing->setEnabled(true);
        return;
    }
    AControl->setGraphicsEffect(CreateShadowEffect(AControl));
}

QString GetPublicThumbDir()
{
    return QDir(GetUserLibsFolder()).filePath(QStringLiteral("publicthumb"));
}

TWireStrokeDash StrToStrokeDash(const QString& AName)
{
    return StrToEnum<TWireStrokeDash>(AName);
}
