#pragma once
// The small pictures of the design-system panel, drawn here: the entity bar's six kinds
// ("design_type_logo" ... "design_type_component") and the colour tile's three buttons
// ("design_color_fill", "design_color_text", "design_color_border"). Black on transparent,
// 16 x 16; an unknown key gives a null picture.
#include <QImage>
#include <QString>

QImage DesignPictogram(const QString& AKey);
