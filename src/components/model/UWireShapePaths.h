#pragma once
// Outlines of the clip and base shapes (image, shape and crop components) and the
// conversion of old help-button components into image components when a page is upgraded.
#include <QObject>
#include <QPainterPath>
#include <QRectF>
#include <pugixml.hpp>

namespace WireShapes {
Q_NAMESPACE
enum class TShapeType { SbEllipse, SbRectangle, SbDiamond, SbStar, SbParallelogram, SbTriangle };
Q_ENUM_NS(TShapeType)
// The direction of a triangle's apex: up, left, down, right.
enum class TRotationAngle { TdZero, TdNinety, TdOneHundredEighty, TdTwoHundredSeventy };
Q_ENUM_NS(TRotationAngle)
} // namespace WireShapes
using WireShapes::TShapeType;
using WireShapes::TRotationAngle;

// Clears APath and fills it with the closed outline of the shape inside ARect. ARadius is
// used by the rounded rectangle (limited to half the smaller side), ATriangleDirection by
// the triangle; a shape kind outside the six leaves the path empty.
void BuildClipShapePath(TShapeType AShapeType, const QRectF& ARect, TRotationAngle ATriangleDirection, float ARadius,
                        QPainterPath& APath);

// Every "control" element below ANode of type "HelpButton" becomes an "Image" showing the
// help-button picture (written into the temporary folder); the page is marked as changed.
void ReplaceHelpButtonsWithImages(pugi::xml_node ANode);
