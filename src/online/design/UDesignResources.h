#pragma once
// Design resources on page components: a component made from a resource dropped on the
// page (an Image, Svg, Gif or TextArea, or the components of a package), a colour or text
// style given to the selected components as one step of the page's history, and the text
// style of a selected component as the body of a new library resource.
#include "online/design/UDesignTypes.h"

#include <QList>
#include <QPointF>
#include <QString>

class QImage;
class TWorkedOutStep;
class TWireComponent;
class TWireGroup;
class TWirePageWorker;

namespace DesignResources {

// A new component of the resource at the point of the group, added as one step of the
// page's history (the group's page worker's edit session). A Wirefold component package
// brings its components, all selected, and gives the first of them. None for a colour,
// an unusable GIF or a picture that cannot be read.
TWireComponent* CreateComFromRes(TResDataBase* ARes, TWireGroup* AGroup, const QPointF& APoint);
// Gives the colour (to the named property, "Color" when none) or the text style to each
// component, one step of the page's history. False when nothing changed. A text style of
// a font that is not installed is still given, and a TDesignMessage tells the user.
// Raises ETavrenError for a resource that is neither a colour nor a text style.
bool ApplyResToComs(TResDataBase* ARes, const QList<TWireComponent*>& AComs, const QString& APropName = QString());
// Gives the resource to one component without recording anything, unless AStep is given:
// every change is then noted in it. Whether anything changed.
bool ApplyResToCom(TWireComponent* ACom, TResDataBase* ARes, const QString& APropName, TWorkedOutStep* AStep);
// The text style of the component as the JSON body of a new text-style resource; false
// (and an empty text) for a component without text properties.
bool GetFontStyleData(TWireComponent* ACom, QString& AJson);
// The picture of the file, scaled down (keeping its proportions) when a side is larger
// than the canvas allows; a null picture when it cannot be read.
QImage LoadScaledBitmap(const QString& AFileName, int ALimit = 16384 - 200);

} // namespace DesignResources
