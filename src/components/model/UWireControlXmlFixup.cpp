/*
 * Rewrites component XML in place with pugixml. The text variants parse, hand the root to the
 * matching node routine and serialize again, while the node routines first collect the controls
 * below an element and then change them. Identifier renewal runs in two passes, controls before
 * targets, because a target may precede the control it names. The clip area conversion builds a
 * scroll view in a scratch document, moves the controls of the band into it and then inserts it
 * among the page's controls.
 */
#include "components/model/UWireControlXmlFixup.h"

#include <QHash>
#include <QStringList>
#include <cmath>
#include <cstring>
#include <vector>

#include "Tavren/Tavren.SystemUtils.h"
#include "Tavren/USysUtils.h"
#include "components/model/UBasicComReader.h"
#include "components/model/UComDataDefault.h"
#include "components/model/UWireFactory.h"
#include "Tavren/Tavren.HandledException.h"

namespace {

bool IsControlElement(const pugi::xml_node& n)
{
    return n.type() == pugi::node_element && std::strcmp(n.name(), "control") == 0;
}

// Elements below the node in document order (the node itself left out), without recursion.
template <typename F>
void ForEachElementBelow(pugi::xml_node ARoot, F AFunc)
{
    // An explicit stack keeps deep nesting off the call stack. Children are pushed last to first,
    // so the first child is popped first and its whole subtree is visited before its next sibling.
    std::vector<pugi::xml_node> stack;
    for (pugi::xml_node c = ARoot.last_child(); c; c = c.previous_sibling())
        if (c.type() == pugi::node_element)
            stack.push_back(c);
    while (!stack.empty()) {
        pugi::xml_node n = stack.back();
        stack.pop_back();
        // The callback runs before the children of n are read, so it may change attributes freely
        // but must not remove n or a sibling still waiting on the stack.
        AFunc(n);
        for (pugi::xml_node c = n.last_child(); c; c = c.previous_sibling())
            if (c.type() == pugi::node_element)
                stack.push_back(c);
    }
}

void SetAttrText(pugi::xml_node ANode, const char* AName, const QString& AValue)
{
    pugi::xml_attribute a = ANode.attribute(AName);
    if (!a)
        a = ANode.append_attribute(AName);
    // pugixml copies the text, so the temporary UTF-8 buffer only has to last for this call.
    a.set_value(AValue.toUtf8().constData());
}

void SetAttrInt(pugi::xml_node ANode, const char* AName, long long AValue)
{
    pugi::xml_attribute a = ANode.attribute(AName);
    if (!a)
        a = ANode.append_attribute(AName);
    a.set_value(AValue);
}

void SetChildText(pugi::xml_node ANode, const char* AName, const char* AValue)
{
    pugi::xml_node c = ANode.child(AName);
    if (!c)
        c = ANode.append_child(AName);
    c.text().set(AValue);
}

int FixupIntAttr(const pugi::xml_node& ANode, const char* AName)
{
    return int(WireTextToInt64(ANode.attribute(AName).value(), 0));
}

QString AttrText(const pugi::xml_node& ANode, const char* AName)
{
    return QString::fromUtf8(ANode.attribute(AName).value());
}

// The text forms parse, change and write back; any failure keeps the text as it was.
template <typename F>
void RewriteText(QString& AText, F AChange)
{
    if (AText.isEmpty())
        return;
    try {
        pugi::xml_document doc;
        LoadXmlFromText(doc, AText);
        pugi::xml_node root = doc.document_element();
        if (!root)
            return;
        AChange(root);
        // The caller's text is replaced only after the change and the serialization have both
        // succeeded, so an exception at any step can't leave it half rewritten.
        AText = QString::fromUtf8(SaveXmlToBytes(doc));
    } catch (...) {
        // The text stays as it was.
        LogHandledException(QStringLiteral("RewriteText"));
    }
}

double Nearest(double AValue)
{
    // Under the default rounding mode ties go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
    return std::nearbyint(AValue);
}

// Decides in order of precedence: the type itself, then the control's own isCommentCom element,
// then the default data of its type. An own element ends the search even when it says False.
bool IsNoteControl(const pugi::xml_node& AControl)
{
    const QString type = AttrText(AControl, "controlTypeID");
    if (TWireFactory::IsInvisualInteractiveCom(type))
        return true;
    if (pugi::xml_node own = AControl.child("isCommentCom"))
        return WireTextToBool(own.text().get(), false);
    const TWireComDefaultDataMaps& maps = GetComDefaultDataMaps();
    // A type without default data counts as no note; the test also guards the dereference below.
    if (!maps.HasEntry(type))
        return false;
    const std::string_view d = maps.GetComDefaultData(type)->GetDefaultBytes(QStringLiteral("isCommentCom"));
    return WireTextToBool(d, false);
}

} // namespace

std::vector<pugi::xml_node> ControlsBelow(pugi::xml_node ARoot)
{
    std::vector<pugi::xml_node> list;
    ForEachElementBelow(ARoot, [&list](pugi::xml_node n) {
        if (IsControlElement(n))
            list.push_back(n);
    });
    return list;
}


void RenewControlIDsInXML(QString& AText, int AFirstZOrder)
{
    RewriteText(AText, [AFirstZOrder](pugi::xml_node root) { RenewControlIDsInNode(root, AFirstZOrder); });
}

void RenewControlIDsInNode(pugi::xml_node AElement, int AFirstZOrder)
{
    // The list is taken before anything changes. When it is empty the z-order step is skipped too.
    const std::vector<pugi::xml_node> controls = ControlsBelow(AElement);
    if (controls.empty())
        return;
    // Old identifier (case-folded) to the position of its first occurrence.
    QHash<QString, int> firstIndex;
    QStringList newIDs;
    newIDs.reserve(int(controls.size()));
    for (pugi::xml_node c : controls) {
        // If two controls both carry "A1", each gets a new identifier of its own, but only the
        // first is recorded, so targets naming "A1" or "a1" follow the first.
        const QString old = AttrText(c, "controlID").toCaseFolded();
        if (!firstIndex.contains(old))
            firstIndex.insert(old, int(newIDs.size()));
        const QString id = NewGuidStr();
        newIDs << id;
        SetAttrText(c, "controlID", id);
    }
    if (AFirstZOrder != -1) {
        long long z = AFirstZOrder;
        // Numbers every direct child element, whatever its name: starting from 5, three children
        // get 5, 6 and 7.
        for (pugi::xml_node c = AElement.first_child(); c; c = c.next_sibling())
            if (c.type() == pugi::node_element)
                SetAttrInt(c, "zOrder", z++);
    }
    ForEachElementBelow(AElement, [&](pugi::xml_node n) {
        if (std::strcmp(n.name(), "target") != 0)
            return;
        pugi::xml_attribute t = n.attribute("targetID");
        if (!t)
            return;
        // Targets that name a control outside this fragment aren't found and keep their
        // identifier.
        const auto it = firstIndex.constFind(QString::fromUtf8(t.value()).toCaseFolded());
        if (it != firstIndex.constEnd())
            t.set_value(newIDs.at(it.value()).toUtf8().constData());
    });
}

void RenewIDsInSubtree(pugi::xml_node AElement)
{
    QHash<QString, QString> map;
    for (pugi::xml_node c : ControlsBelow(AElement)) {
        const QString id = NewGuidStr();
        // Inserting an existing key replaces its value, which is why the last of several equal
        // identifiers wins here, unlike in RenewControlIDsInNode.
        map.insert(AttrText(c, "controlID"), id);
        SetAttrText(c, "controlID", id);
    }
    if (map.isEmpty())
        return;
    ForEachElementBelow(AElement, [&map](pugi::xml_node n) {
        if (std::strcmp(n.name(), "target") != 0)
            return;
        pugi::xml_attribute t = n.attribute("targetID");
        // A control without an identifier is stored under the empty key, so an empty target has to
        // be skipped or it would be bound to that control.
        if (!t || !*t.value())
            return;
        const auto it = map.constFind(QString::fromUtf8(t.value()));
        if (it != map.constEnd())
            t.set_value(it.value().toUtf8().constData());
    });
}

void RenewRepeatIDsInNode(pugi::xml_node ARoot)
{
    for (pugi::xml_node c : ControlsBelow(ARoot))
        SetAttrText(c, "repeatID", NewGuidStr());
}

void RenewRepeatIDsInXML(QString& AText)
{
    RewriteText(AText, [](pugi::xml_node root) { RenewRepeatIDsInNode(root); });
}

void RemoveRepeatIDsOutsideRepeaterInNode(pugi::xml_node ARoot)
{
    for (pugi::xml_node c : ControlsBelow(ARoot))
        if (!IsInRepeaterItem(c))
            c.remove_attribute("repeatID");
}

void RemoveRepeatIDsOutsideRepeaterInXML(QString& AText)
{
    RewriteText(AText, [](pugi::xml_node root) { RemoveRepeatIDsOutsideRepeaterInNode(root); });
}

bool IsInRepeaterItem(const pugi::xml_node& AControl)
{
    static constexpr const char* kItem = "RepeaterItem";
    if (std::strcmp(AControl.attribute("controlTypeID").value(), kItem) == 0)
        return true;
    // A component's parent is a groupChildrenDescriptors element (or the root), whose
    // parent is the enclosing component.
    for (pugi::xml_node p = AControl.parent(); p; p = p.parent()) {
        pugi::xml_node owner = p.parent();
        if (!owner || owner.type() != pugi::node_element)
            return false;
        if (std::strcmp(owner.attribute("controlTypeID").value(), kItem) == 0)
            return true;
        // Together with the loop's own step this climbs two levels at a time, from one
        // groupChildrenDescriptors element to the next one out, so p is never a control when the
        // body starts.
        p = owner;
    }
    return false;
}

void RenumberZOrdersInXML(pugi::xml_node AElement)
{
    std::vector<pugi::xml_node> stack{AElement};
    while (!stack.empty()) {
        pugi::xml_node e = stack.back();
        stack.pop_back();
        // Numbering restarts at 0 for each list of children. The levels don't depend on each
        // other, so the order in which the stack yields them doesn't matter.
        long long z = 0;
        for (pugi::xml_node c = e.first_child(); c; c = c.next_sibling()) {
            if (c.type() != pugi::node_element)
                continue;
            SetAttrInt(c, "zOrder", z++);
            if (pugi::xml_node children = c.child("groupChildrenDescriptors"))
                stack.push_back(children);
        }
    }
}

void KeepSelectedContentPanelItems(pugi::xml_node AElement)
{
    std::vector<pugi::xml_node> stack{AElement};
    while (!stack.empty()) {
        pugi::xml_node e = stack.back();
        stack.pop_back();
        for (pugi::xml_node c = e.first_child(); c; c = c.next_sibling()) {
            if (c.type() != pugi::node_element)
                continue;
            if (!IsControlElement(c)) {
                if (std::strcmp(c.name(), "groupChildrenDescriptors") == 0)
                    stack.push_back(c);
                continue;
            }
            if (!TWireFactory::IsContentIncludePageLinkCom(AttrText(c, "controlTypeID"))) {
                stack.push_back(c);
                continue;
            }
            const long long index = WireTextToInt64(c.child("selectedIndex").text().get(), 0);
            pugi::xml_node items = c.child("groupChildrenDescriptors");
            if (!items)
                continue;
            long long count = 0;
            for (pugi::xml_node i = items.first_child(); i; i = i.next_sibling())
                ++count;
            // An index that points at no item leaves the panel as it is, rather than emptying it.
            if (index < 0 || index >= count)
                continue;
            pugi::xml_node kept = items.first_child();
            for (long long i = 0; i < index; ++i)
                kept = kept.next_sibling();
            // Removing a node destroys it, so the selected item is copied aside before the list is
            // cleared. With index 2 of four items, the third survives as the only child and
            // selectedIndex becomes 0.
            pugi::xml_document scratch;
            scratch.append_copy(kept);
            while (items.first_child())
                items.remove_child(items.first_child());
            items.append_copy(scratch.first_child());
            SetChildText(c, "selectedIndex", "0");
        }
    }
}

pugi::xml_node BuildScrollViewForClipArea(pugi::xml_node AControl, const QRectF& AClip, const QSize& ADefault,
                                          const QSize& AMeasured)
{
    // The visible height is the screen height less what the page has outside the band. With a
    // screen of 640, a page of 1000 and a grown band of 506, that is 640 - 494 = 146, and 140
    // without the 3 units added on each side.
    const double viewH = Nearest(ADefault.height() - (AMeasured.height() - AClip.height())) - 6;
    struct TFixed {
        const char* Name;
        const char* View;
        const char* Panel;
    };
    // The values both elements carry, in the order written.
    static const TFixed kChildren[] = {
        {"isShow", "True", "True"},
        {"caption", "ScrollView", "UnKown..."},
        {"locked", "False", "False"},
        {"sizeLocked", "False", "False"},
        {"canHoriScroll", "False", nullptr},
        {"color", "4294967295", "4294967295"},
        {"borderVisible", "True", "False"},
        {"borderColor", "4282664004", "4282664004"},
        {"isAutoSize", "False", "False"},
        {"status", "WsEnabled", "WsEnabled"},
        {"opacity", "1", "1"},
        {"isCommentCom", "False", "False"},
        {"canMove", "True", "True"},
    };
    auto fill = [](pugi::xml_node e, const char* AType, long long AX, long long AY, long long AW, long long AH,
                   bool AView) {
        SetAttrText(e, "controlID", NewGuidStr());
        // append_attribute doesn't look for an existing name, so the element passed in must be new
        // or it would end up with duplicate attributes.
        e.append_attribute("controlTypeID").set_value(AType);
        e.append_attribute("x").set_value(AX);
        e.append_attribute("y").set_value(AY);
        e.append_attribute("w").set_value(AW);
        e.append_attribute("h").set_value(AH);
        e.append_attribute("measuredW").set_value(0);
        e.append_attribute("measuredH").set_value(0);
        e.append_attribute("zOrder").set_value(0);
        if (AView)
            e.append_attribute("isClipArea").set_value("True");
        e.append_attribute("isHitTestInPreview").set_value("True");
        for (const TFixed& f : kChildren) {
            const char* v = AView ? f.View : f.Panel;
            if (v)
                e.append_child(f.Name).text().set(v);
        }
    };
    // The offsets of 3 and 6 undo the growth of the band, while the content panel below takes the
    // full grown size.
    fill(AControl, "ScrollView", (long long)(Nearest(AClip.left()) + 3), (long long)(Nearest(AClip.top()) + 3),
         (long long)(Nearest(AClip.width()) - 6), (long long)viewH, true);
    AControl.append_child("alias").text().set(kClipAreaScrollViewAlias.toUtf8().constData());
    pugi::xml_node panel = AControl.append_child("groupChildrenDescriptors").append_child("control");
    fill(panel, "ScrollViewContentPanel", 0, 0, (long long)Nearest(AClip.width()),
         (long long)Nearest(AClip.height()), false);
    panel.append_child("alias").text().set("contentPanel");
    return panel.append_child("groupChildrenDescriptors");
}

void ConvertOldClipAreaToScrollView(TWireScreenOrientation AProjectOrientation, pugi::xml_node APageRoot)
{
    const QString platform = AttrText(APageRoot, "platform");
    if (platform != QLatin1String("WtMobile") && platform != QLatin1String("WtPad"))
        return;
    pugi::xml_node controls = APageRoot.child("controls");
    if (!controls)
        return;
    const bool landscape = AttrText(APageRoot, "screenOrientation") == QLatin1String("WoLandscape");
    const bool sameOrientation = landscape == (AProjectOrientation == TWireScreenOrientation::WoLandscape);
    const int dw = FixupIntAttr(APageRoot, "defaultW");
    const int dh = FixupIntAttr(APageRoot, "defaultH");
    // The default size is given for the project's orientation, so a page turned the other way
    // swaps width and height before it is compared with the measured size.
    const QSize D = sameOrientation ? QSize(dw, dh) : QSize(dh, dw);
    const QSize M(FixupIntAttr(APageRoot, "measureW"), FixupIntAttr(APageRoot, "measureH"));
    // Only a page more than 20 units taller than its screen is converted; a missing default size
    // also ends here.
    if ((D.width() == 0 && D.height() == 0) || D == M || M.height() - D.height() <= 20)
        return;
    pugi::xml_attribute clip = APageRoot.attribute("clipArea");
    if (!clip)
        return;
    const QRectF Ci = QRectF(TextToRect(QString::fromUtf8(clip.value()))).adjusted(-3, -3, 3, 3);

    // Notes are marked up front, and the loop below passes over them: they are neither moved into
    // the view nor shifted.
    for (pugi::xml_node c = controls.first_child(); c; c = c.next_sibling())
        if (IsControlElement(c))
            SetChildText(c, "_isCommentCom_", IsNoteControl(c) ? "True" : "False");

    // The view is built outside the page so that the loop over the page's controls doesn't meet
    // it. It is copied in only after its content is complete.
    pugi::xml_document scratch;
    pugi::xml_node view = scratch.append_child("control");
    pugi::xml_node content = BuildScrollViewForClipArea(view, Ci, D, M);
    // The bottom of the visible band on the shortened page. With a screen of 640, a page of 1000
    // and a grown band from 97 to 603, L is 640 + 97 - 494 = 243.
    const double L = Nearest(D.height() + Ci.top() - (M.height() - Ci.height()));

    std::vector<pugi::xml_node> moved;
    for (pugi::xml_node c = controls.first_child(); c; c = c.next_sibling()) {
        if (!IsControlElement(c) || WireTextToBool(c.child("_isCommentCom_").text().get(), false))
            continue;
        const double x = FixupIntAttr(c, "x"), y = FixupIntAttr(c, "y");
        const QRectF R(QPointF(x, y), QPointF(x + FixupIntAttr(c, "w"), y + FixupIntAttr(c, "h")));
        const bool contained = Ci.left() <= R.left() && Ci.top() <= R.top() && R.right() <= Ci.right()
                               && R.bottom() <= Ci.bottom();
        const bool overlaps = R.left() < Ci.right() && Ci.left() < R.right() && R.top() < Ci.bottom()
                              && Ci.top() < R.bottom();
        // A control may stick out over the band's top or bottom by up to 3 units and still move
        // into the view. With the band's top at 97, a control starting at 94 moves and one
        // starting at 93 stays on the page. Sticking out sideways doesn't matter.
        const bool hangsAbove = R.top() < Ci.top() - 3 && R.bottom() > Ci.top();
        const bool hangsBelow = R.bottom() > Ci.bottom() + 3 && R.top() < Ci.bottom();
        if (contained || (overlaps && !hangsAbove && !hangsBelow)) {
            pugi::xml_node copy = content.append_copy(c);
            SetAttrInt(copy, "x", (long long)std::trunc(R.left()));
            // Makes y relative to the band before it was grown: with a grown top of 97, a control
            // at 150 lands at 50.
            SetAttrInt(copy, "y", (long long)std::trunc(R.top() - Ci.top() - 3));
            // Removal waits until the loop is done, because removing c now would invalidate the
            // node the loop advances from.
            moved.push_back(c);
            continue;
        }
        double ny = y;
        // Keeps the distance to the band's bottom: with L at 243 and the grown bottom at 603, a
        // control at 700 goes to 340, which is up by the 360 units the page loses.
        if (y + 3 > L)
            ny = std::trunc(L + (y - Ci.bottom()));
        SetAttrInt(c, "y", (long long)ny);
    }
    for (pugi::xml_node c : moved)
        controls.remove_child(c);

    // The first gap in the old z-orders shows where moved controls used to lie. If 1 and 2 left a
    // page numbered 0 to 3, the control with zOrder 3 now sits at position 1 and the view goes in
    // before it. Without a gap the view goes last, on top.
    pugi::xml_node before;
    int index = 0;
    for (pugi::xml_node c = controls.first_child(); c; c = c.next_sibling(), ++index)
        if (FixupIntAttr(c, "zOrder") != index) {
            before = c;
            break;
        }
    if (before)
        controls.insert_copy_before(view, before);
    else
        controls.append_copy(view);
    // Renumbering has to come after the search above, which relies on the gaps in the old numbers.
    long long z = 0;
    for (pugi::xml_node c = controls.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element)
            SetAttrInt(c, "zOrder", z++);
}
