/*
 * Builds the outlines of the clip shapes as painter paths and rewrites help-button elements of a
 * page's XML as image elements. The two halves share no state. A path is built from the edges of
 * the given rectangle, so it scales with it. The conversion first collects the matching elements
 * and then changes each in place, adding only the children and attributes that are not there yet.
 */
#include "components/model/UWireShapePaths.h"

#include "Tavren/Tavren.AppFolders.h"
#include "Tavren/Tavren.SystemUtils.h"
#include "Tavren/USysUtils.h"
#include "components/model/UAppRes.h"

#include <QDir>
#include <QImage>
#include <algorithm>
#include <cstring>
#include <vector>

namespace {
void Polygon(QPainterPath& APath, std::initializer_list<QPointF> APoints)
{
    // The first point is read without a check, so the list must not be empty.
    auto it = APoints.begin();
    APath.moveTo(*it);
    for (++it; it != APoints.end(); ++it)
        APath.lineTo(*it);
    APath.lineTo(*APoints.begin());
    APath.closeSubpath();
}
} // namespace

void BuildClipShapePath(TShapeType AShapeType, const QRectF& ARect, TRotationAngle ATriangleDirection, float ARadius,
                        QPainterPath& APath)
{
    APath = QPainterPath();
    const qreal L = ARect.left(), T = ARect.top(), R = ARect.right(), B = ARect.bottom();
    const qreal W = ARect.width(), H = ARect.height();
    // Turns fractions of the rectangle into a point: with left 10, top 20, width 100 and height
    // 50, f(0.5, 0) is (60, 20).
    auto f = [&](qreal fx, qreal fy) { return QPointF(L + fx * W, T + fy * H); };
    switch (AShapeType) {
    case TShapeType::SbEllipse:
        APath.moveTo(L, T);
        APath.addEllipse(ARect);
        APath.closeSubpath();
        break;
    case TShapeType::SbRectangle: {
        // A 100 x 40 rectangle with radius 30 gets 20, so opposite arcs meet but never overlap; a
        // negative radius gives square corners.
        const qreal r = std::clamp(qreal(ARadius), qreal(0), std::min(W, H) / 2);
        // Each corner arc runs a quarter turn clockwise on the screen; Qt's angles count
        // counter-clockwise, so a clockwise arc starting at -90° (top) is start 90, sweep -90.
        APath.moveTo(L + r, T);
        // Each side stops one radius short of the corner, where the arc begins. With radius 0 the
        // line reaches the corner itself and the arcs are left out.
        APath.lineTo(R - r, T);
        if (r > 0)
            APath.arcTo(QRectF(R - 2 * r, T, 2 * r, 2 * r), 90, -90);
        APath.lineTo(R, B - r);
        if (r > 0)
            APath.arcTo(QRectF(R - 2 * r, B - 2 * r, 2 * r, 2 * r), 0, -90);
        APath.lineTo(L + r, B);
        if (r > 0)
            APath.arcTo(QRectF(L, B - 2 * r, 2 * r, 2 * r), 270, -90);
        APath.lineTo(L, T + r);
        if (r > 0)
            APath.arcTo(QRectF(L, T, 2 * r, 2 * r), 180, -90);
        APath.lineTo(L + r, T);
        APath.closeSubpath();
        break;
    }
    case TShapeType::SbDiamond:
        Polygon(APath, { QPointF(L, T + H / 2), QPointF(L + W / 2, T), QPointF(R, T + H / 2), QPointF(L + W / 2, B) });
        break;
    case TShapeType::SbStar:
        Polygon(APath, { f(0.5, 0), f(0.66, 0.33), f(1, 0.38), f(0.75, 0.63), f(0.8, 1), f(0.5, 0.83), f(0.2, 1),
                         f(0.25, 0.63), f(0, 0.36), f(0.34, 0.33) });
        break;
    case TShapeType::SbParallelogram:
        // The top edge is shifted right against the bottom one: at width 100 the top runs from 17
        // to 100 and the bottom from 0 to 83.
        Polygon(APath, { QPointF(L + 0.17 * W, T), QPointF(R, T), QPointF(L + 0.83 * W, B), QPointF(L, B) });
        break;
    case TShapeType::SbTriangle:
        // A direction outside these four leaves the path empty.
        switch (ATriangleDirection) {
        case TRotationAngle::TdZero:
            Polygon(APath, { QPointF(L, B), QPointF(L + W / 2, T), QPointF(R, B) });
            break;
        case TRotationAngle::TdNinety:
            Polygon(APath, { QPointF(L, T + H / 2), QPointF(R, T), QPointF(R, B) });
            break;
        case TRotationAngle::TdOneHundredEighty:
            Polygon(APath, { QPointF(L, T), QPointF(R, T), QPointF(L + W / 2, B) });
            break;
        case TRotationAngle::TdTwoHundredSeventy:
            Polygon(APath, { QPointF(L, T), QPointF(R, T + H / 2), QPointF(L, B) });
            break;
        }
        break;
    }
}

namespace {
pugi::xml_node ChildOrAdd(pugi::xml_node AParent, const char* AName)
{
    // Takes the first child of that name, so an element that already has it does not get a second
    // one.
    pugi::xml_node n = AParent.child(AName);
    return n ? n : AParent.append_child(AName);
}

void SetPathAttr(pugi::xml_node ANode, const char* AName, const char* AValue)
{
    pugi::xml_attribute a = ANode.attribute(AName);
    if (!a)
        a = ANode.append_attribute(AName);
    a.set_value(AValue);
}

void SetPathChildText(pugi::xml_node AParent, const char* AName, const char* AText)
{
    // Replaces the text of a child that already has one.
    ChildOrAdd(AParent, AName).text().set(AText);
}

pugi::xml_node DocumentElement(pugi::xml_node ANode)
{
    // The document may begin with a declaration or a comment, so the first real element is looked
    // for. Without one the node itself is returned.
    for (pugi::xml_node n = ANode.root().first_child(); n; n = n.next_sibling())
        if (n.type() == pugi::node_element)
            return n;
    return ANode;
}

void ConvertHelpButton(pugi::xml_node AControl)
{
    pugi::xml_node props = ChildOrAdd(AControl, "controlProperties");
    pugi::xml_node basic = ChildOrAdd(props, "basic");
    SetPathAttr(basic, "color", "4294967295");
    SetPathAttr(basic, "borderVisible", "True");
    SetPathAttr(basic, "borderColor", "4286611584");
    static const std::pair<const char*, const char*> values[] = {
        { "rotationAngle", "TdZero" }, { "clipShapeType", "SbRectangle" }, { "radius", "0" },
        { "radiusIsPercent", "True" }, { "filterType", "WfNone" }, { "filterPencilValue", "0" },
        { "filterSketchValue", "0" }, { "FlipHorizontal", "False" }, { "FlipVertical", "False" }, { "fitMode", "2" } };
    // Values the button already had under these names are overwritten.
    for (const auto& [name, text] : values)
        SetPathChildText(props, name, text);

    QString path;
    const QImage picture = LoadImageFromResourceKey(QStringLiteral("components_wireframe_helpButton"));
    if (!picture.isNull()) {
        const QString folder = GetTempFolder();
        EnsureDirectory(folder);
        // A new name for each button, so several buttons on a page do not write over each other's
        // file.
        path = QDir(folder).filePath(NewGuidStr() + QStringLiteral(".png"));
        // The flag goes on the document element, and only once the file has been written. If the
        // picture cannot be loaded or saved, the control still becomes an image, with an empty
        // URL.
        if (picture.save(path, "PNG"))
            SetPathAttr(DocumentElement(AControl), "___page__update__flag__", "True");
        else
            path.clear();
    }
    SetPathChildText(props, "URL", path.toUtf8().constData());
    // From here on the element no longer matches the search, so a second run leaves it alone.
    SetPathAttr(AControl, "controlTypeID", "Image");
}
} // namespace

void ReplaceHelpButtonsWithImages(pugi::xml_node ANode)
{
    std::vector<pugi::xml_node> found;
    // Collected first: converting adds children while the walk is running otherwise.
    struct TWalker : pugi::xml_tree_walker {
        std::vector<pugi::xml_node>* Found;
        bool for_each(pugi::xml_node& n) override
        {
            // A missing attribute reads as an empty string, so strcmp is never given null. The
            // comparison is case-sensitive.
            if (n.type() == pugi::node_element && std::strcmp(n.name(), "control") == 0
                && std::strcmp(n.attribute("controlTypeID").value(), "HelpButton") == 0)
                Found->push_back(n);
            // Returning false would end the whole walk at this node.
            return true;
        }
    } walker;
    walker.Found = &found;
    // traverse visits the nodes below ANode but not ANode itself.
    ANode.traverse(walker);
    for (pugi::xml_node n : found)
        ConvertHelpButton(n);
}

#include "moc_UWireShapePaths.cpp"
