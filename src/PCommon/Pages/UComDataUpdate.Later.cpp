// The later upgrade steps: from the nested component layout to the flat one of today.
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QStringList>
#include <QSaveFile>
#include <QUrl>

#include "PCommon/Pages/UComDataUpdate.h"
#include "PCommon/Pages/UComDataUpdateSupport.h"
#include "Tavren/Tavren.AppFolders.h"
#include "Tavren/Tavren.Logger.h"
#include "components/model/UWireGroup.h"

using namespace comdataupdate;

namespace comdataupdate_later {

// Numbers the controls of one list, gives a control whose ID was already met a new one, then
// descends into its groupChildrenDescriptors. ASeen is shared by the whole recursion, so a
// duplicate is found across nesting levels too, and IDs are compared in lower case. The first
// holder met keeps its ID.
void RenumberAndRenew(pugi::xml_node AParent, QSet<QString>& ASeen, int ADepth = 0)
{
    // The depth starts at 0 for the outermost list and is checked before this level is changed.
    TWireGroup::CheckNestingDepth(ADepth);
    int index = 0;
    for (pugi::xml_node child = AParent.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element)
            continue;
        // The index also advances on elements that are not controls, while text and comment nodes
        // do not count. A control, another element and a second control therefore leave the two
        // controls with zOrder 0 and 2.
        const int position = index++;
        if (!Is(child, "control"))
            continue;
        SetAttr(child, "zOrder", position);
        const QString id = Attr(child, "controlID").toLower();
        if (ASeen.contains(id))
            SetAttr(child, "controlID", NewGuidStr());
        // The ID is read again because it may just have been replaced; the set must hold the ID
        // the control ends up with.
        ASeen.insert(Attr(child, "controlID").toLower());
        if (pugi::xml_node children = child.child("controlProperties").child("groupChildrenDescriptors"))
            RenumberAndRenew(children, ASeen, ADepth + 1);
    }
}

// Puts a PopupPanelContent control in the place of AFound and makes a copy of AFound its single
// child, named by AAlias. The wrapper is built in the nested controlProperties layout, which the
// 4.7 step flattens later along with the other controls. AFound is gone from the tree afterwards,
// so the caller must not use that handle again.
void WrapIntoPopupContent(pugi::xml_node AFound, const QString& AAlias)
{
    pugi::xml_node parent = AFound.parent();
    // AFound serves as the anchor here, so the wrapper takes its place among the siblings and
    // AFound has to stay in the tree until the end.
    pugi::xml_node c = parent.insert_child_before("control", AFound);
    SetAttr(c, "controlID", NewGuidStr());
    SetAttr(c, "controlTypeID", QStringLiteral("PopupPanelContent"));
    SetAttr(c, "isShow", BoolText(true));
    SetAttr(c, "caption", UrlEncoded(QStringLiteral("Unknown...")));
    // The wrapper takes over the position, size and stacking order of the control it encloses,
    // with 0 as the fallback for a missing attribute.
    for (const char* name : {"x", "y", "w", "h", "measuredW", "measuredH", "zOrder"})
        SetAttr(c, name, ReadXmlAttrInt(AFound, name, 0));
    SetAttr(c, "locked", BoolText(true));
    SetAttr(c, "sizeLocked", BoolText(false));
    pugi::xml_node cp = c.append_child("controlProperties");
    pugi::xml_node basic = cp.append_child("basic");
    SetAttr(basic, "color", 16777215);
    SetAttr(basic, "borderVisible", BoolText(false));
    // The value does not fit a signed 32-bit integer, hence the 64-bit cast.
    SetAttr(basic, "borderColor", qint64(4284900966));
    SetAttr(basic, "isAutoSize", BoolText(false));
    SetAttr(basic, "status", QStringLiteral("WsEnabled"));
    SetAttr(basic, "opacity", 1);
    SetAttr(basic, "isCommentCom", BoolText(false));
    SetAttr(basic, "canMove", BoolText(true));
    SetAttr(basic, "alias", QStringLiteral("content"));
    SetAttr(basic, "rotation", 0);
    cp.append_child("states");
    SetChild(cp, "verticalScrollbarShow", BoolText(false));
    SetChild(cp, "verticalScrollbarProgress", QStringLiteral("0"));
    SetChild(cp, "horizontalScrollbarShow", BoolText(false));
    SetChild(cp, "horizontalScrollbarProgress", QStringLiteral("0"));
    pugi::xml_node links = cp.append_child("links");
    SetAttr(links, "eventType", QStringLiteral("AtClick"));
    SetAttr(links, "animate", QStringLiteral("AmNone"));
    SetAttr(links, "animateAutoDelay", 0);
    SetAttr(links, "animateDuration", 500);
    pugi::xml_node link = links.append_child("link");
    SetAttr(link, "targetPageID", QString());
    SetAttr(link, "linkType", QStringLiteral("ltPageLink"));
    SetAttr(link, "isApplyIncludePage", BoolText(false));
    SetAttr(link, "title", QString());
    // append_copy is deep, so the copy keeps its own ID, size and properties. Its position is now
    // relative to the wrapper: a control at 40,60 leaves the wrapper at 40,60 and the copy at 0,0.
    pugi::xml_node copy = cp.append_child("groupChildrenDescriptors").append_copy(AFound);
    SetAttr(copy, "zOrder", 0);
    SetAttr(copy, "alias", AAlias);
    SetAttr(copy, "x", 0);
    SetAttr(copy, "y", 0);
    // This comes last because the geometry and the copy above are both read from AFound.
    parent.remove_child(AFound);
}

// "(l,t,r,b)" as the JSON rectangle of an item; four zeros without four parts.
QString ItemRect(const QString& ACoords)
{
    // "(10.4,20,110.6,50)" gives left 10, top 20, right 111 and bottom 50. An empty text splits
    // into a single part and so ends as four zeros.
    QString t = ACoords.trimmed();
    t.remove(QLatin1Char('(')).remove(QLatin1Char(')'));
    const QStringList parts = t.split(QLatin1Char(','));
    qint64 v[4] = {0, 0, 0, 0};
    if (parts.size() == 4)
        for (int i = 0; i < 4; ++i) {
            bool ok = false;
            const double d = parts[i].trimmed().toDouble(&ok);
            // Four parts of which one is not a number raise an exception that leaves Flatten
            // halfway, whereas a wrong number of parts is accepted as zeros.
            if (!ok)
                throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(parts[i]));
            // nearbyint follows the current rounding mode, by default halves to even: 2.5 becomes
            // 2 and 3.5 becomes 4.
            v[i] = qint64(std::nearbyint(d));
        }
    return QStringLiteral("{\"left\":%1,\"top\":%2,\"right\":%3,\"bottom\":%4}").arg(v[0]).arg(v[1]).arg(v[2]).arg(v[3]);
}

// Dissolves ACp, the controlProperties of AControl, into the control itself. The groups inside ACp
// are unpacked first, then its children and attributes move up and the empty wrapper goes. The
// fixes after that look for their values directly under AControl, so they cannot run earlier.
void Flatten(pugi::xml_node AControl, pugi::xml_node ACp)
{
    if (TypeIn(AControl, {"Shape", "Circle"})) {
        static const char* const sides[][2] = {{"rectangleBorderLeftVisible", "bmLeft"}, {"rectangleBorderTopVisible", "bmTop"},
                                               {"rectangleBorderRightVisible", "bmRight"},
                                               {"rectangleBorderBottomVisible", "bmBottom"}};
        // The four visibility flags become one list. With left and top visible the result is
        // "[bmLeft,bmTop]", and with none it is "[]". A missing flag counts as not visible.
        QStringList modes;
        for (const auto& side : sides) {
            if (ToBool(Text(ACp.child(side[0])), false))
                modes.append(QLatin1String(side[1]));
            // The old flag goes whatever its value was, otherwise it would move up to the control
            // with the remaining properties.
            ACp.remove_child(side[0]);
        }
        SetChild(ACp, "borderMode", QLatin1Char('[') + modes.join(QLatin1Char(',')) + QLatin1Char(']'));
    }
    // The attributes of basic become child elements of ACp. The group is removed before the move
    // below, so it does not reach the control itself.
    if (pugi::xml_node basic = ACp.child("basic")) {
        for (const pugi::xml_attribute a : basic.attributes())
            SetChild(ACp, a.name(), QString::fromUtf8(a.value()));
        ACp.remove_child(basic);
    }
    if (pugi::xml_node textSet = ACp.child("textSet")) {
        for (const pugi::xml_attribute a : textSet.attributes())
            SetChild(ACp, a.name(), QString::fromUtf8(a.value()));
        // These two are moved as whole elements because font carries attributes of its own, such
        // as the family set by the 4.2 step. An element of the same name already in ACp is dropped
        // first so that the control does not get two.
        for (const char* name : {"font", "text"})
            if (pugi::xml_node n = textSet.child(name)) {
                ACp.remove_child(name);
                ACp.append_move(n);
            }
        ACp.remove_child(textSet);
    }
    // Item rectangles are gathered from the area elements while links is still under ACp. Without
    // any area the list is "[]".
    if (TypeIn(AControl, {"DataGrid", "CheckBoxGroup", "RadioButtonGroup", "SiteMap"})) {
        QStringList rects;
        for (pugi::xml_node area : Descendants(ACp.child("links"), "area"))
            rects.append(ItemRect(Attr(area, "coords")));
        SetChild(AControl, "itemRect", QLatin1Char('[') + rects.join(QLatin1Char(',')) + QLatin1Char(']'));
    }
    // The previous sibling is fetched before the move, since afterwards the neighbours of child
    // are those inside AControl. Walking from the last child and appending reverses the order: a,
    // b, c arrive as c, b, a.
    for (pugi::xml_node child = ACp.last_child(); child;) {
        pugi::xml_node previous = child.previous_sibling();
        AControl.append_move(child);
        child = previous;
    }
    for (const pugi::xml_attribute a : ACp.attributes())
        SetAttr(AControl, a.name(), QString::fromUtf8(a.value()));
    AControl.remove_child(ACp);
    // These four change from attributes to child elements. IsHidden and ShowControl, which the 4.8
    // step uses, work on the isShow element made here. ID, type and geometry stay attributes.
    for (const char* name : {"isShow", "caption", "locked", "sizeLocked"})
        if (pugi::xml_attribute a = AControl.attribute(name)) {
            SetChild(AControl, name, QString::fromUtf8(a.value()));
            AControl.remove_attribute(a);
        }
    if (TypeIn(AControl, {"Image"})) {
        static const char* const modes[] = {"fmFit", "fmFill", "fmStretch", "fmTile", "fmCenter"};
        // The old number is an index into the names: 2 becomes fmStretch, while -1 or 7 falls back
        // to fmFit.
        const qint64 old = ToInt64(Text(AControl.child("fitMode")));
        SetChild(AControl, "fitMode", QLatin1String(old >= 0 && old <= 4 ? modes[old] : modes[0]));
    }
    if (TypeIn(AControl, {"Image", "Icon"})) {
        if (pugi::xml_node n = AControl.child("FlipHorizontal"))
            n.set_name("flipHorizontal");
        if (pugi::xml_node n = AControl.child("FlipVertical"))
            n.set_name("flipVertical");
    }
}

bool IsContainer(const pugi::xml_node& AControl)
{
    return TypeIn(AControl, {"__group__", "Master", "ContentPanel", "Panel", "ImageCarousel", "ScrollView",
                             "ScrollViewContentPanel", "AlarmIcon2", "IconLabel2", "IconButton2", "AvatarEx2",
                             "CompositeComboBox"});
}
// Reads the child element, not the attribute, so the answer fits controls that Flatten has
// handled. A control without the element counts as visible.
bool IsHidden(const pugi::xml_node& AControl) { return !ToBool(Text(AControl.child("isShow")), true); }
void ShowControl(pugi::xml_node AControl) { SetChild(AControl, "isShow", BoolText(true)); }

} // namespace comdataupdate_later

using namespace comdataupdate_later;

void TComDataUpdateManager::Convert_4_0_AndBelow(pugi::xml_node AControls)
{
    // One set covers the whole page, which is what makes IDs unique between groups and not just
    // within one.
    QSet<QString> seen;
    RenumberAndRenew(AControls, seen);
}

void TComDataUpdateManager::Convert_4_1_AndBelow(pugi::xml_node ARoot)
{
    SetAttr(ARoot, "minAllowVersion", QStringLiteral("4.1"));
    for (pugi::xml_node c : Controls(ARoot)) {
        pugi::xml_node cp = c.child("controlProperties");
        if (!cp)
            continue;
        // A direction that is already there wins, such as the one the 3.5 step writes for radio
        // controls.
        if (!cp.child("textDirection")) {
            if (TypeIn(c, {"CheckBox", "CheckBoxGroup", "RadioButton", "RadioButtonGroup"}))
                SetChild(cp, "textDirection", QStringLiteral("tdRight"));
            else if (TypeIn(c, {"LabelTextInput"}))
                SetChild(cp, "textDirection", QStringLiteral("tdLeft"));
        }
        if (TypeIn(c, {"Keyboard"}) && !cp.child("keyboardType"))
            SetChild(cp, "keyboardType", QStringLiteral("ktLetter"));
    }
}

namespace {
// Holds the one lookup shared by the process. The setter replaces it through this reference, and
// the icon conversion tests it before calling it.
TUpgradeIconPictureLookup& UpgradeIconPictureLookup()
{
    static TUpgradeIconPictureLookup lookup;
    return lookup;
}

// An old bitmap icon of the icon libraries becomes a picture file the page keeps.
void ConvertIconToPicture(pugi::xml_node ARoot, pugi::xml_node ACp)
{
    const pugi::xml_node icon = ACp.child("icon");
    // An icon with a font name is a font icon and needs no picture.
    if (!icon || !Text(icon.child("iconFontName")).isEmpty())
        return;
    const QString code = Text(icon.child("iconCode")).trimmed();
    const QString id = Text(icon.child("ID"));
    // A code other than "-1" also marks an icon that is not a bitmap. What passes has an empty
    // code or "-1", has an ID, and meets a lookup that has been set.
    if ((!code.isEmpty() && code != QLatin1String("-1")) || id.isEmpty() || !UpgradeIconPictureLookup())
        return;
    const QImage picture = UpgradeIconPictureLookup()(id);
    if (picture.isNull())
        return;
    const QString folder = GetTempFolder();
    const QString path = QDir(folder).filePath(NewGuidStr() + QStringLiteral(".png"));
    QSaveFile file(path);
    // The chain stops at the first failure, and the folder has to exist before the file is opened.
    // QSaveFile puts the picture at its final path on commit, so a failed save leaves no
    // half-written file there. The control then keeps its old icon data and the upgrade goes on.
    if (!QDir().mkpath(folder) || !file.open(QIODevice::WriteOnly) || !picture.save(&file, "PNG") || !file.commit()) {
        TLogger::GetInstance()->Error(QStringLiteral("TComDataUpdateManager.Convert_4_2_AndBelow save bitmap error."));
        return;
    }
    // The page now refers to a newly written file, so the root is flagged just as the 3.8 step
    // does after changing a help button.
    SetChild(ACp, "URL", path);
    SetAttr(ARoot, PageUpdateFlagName, BoolText(true));
}
} // namespace

void SetUpgradeIconPictureLookup(TUpgradeIconPictureLookup ALookup)
{
    UpgradeIconPictureLookup() = std::move(ALookup);
}

TUpgradeIconPictureLookup GetUpgradeIconPictureLookup()
{
    return UpgradeIconPictureLookup();
}

// Handles each control in three stages: the icon and link are converted, new properties get
// defaults by control type, and border values are then set from lists of types. The lists come
// after the type branches and write to the same basic group.
void TComDataUpdateManager::Convert_4_2_AndBelow(pugi::xml_node ARoot)
{
    for (pugi::xml_node c : Controls(ARoot)) {
        pugi::xml_node cp = c.child("controlProperties");
        if (!cp)
            continue;
        ConvertIconToPicture(ARoot, cp);
        const QString external = UrlDecodeSafe(Text(cp.child("externalURL")));
        if (!external.isEmpty()) {
            const QUrl url(QString::fromUtf8(QUrl::toPercentEncoding(external, ":/?#[]@!$&'()*+,;=%")), QUrl::StrictMode);
            const QString normal = url.isValid() && !url.scheme().isEmpty() ? QUrl::fromPercentEncoding(url.toEncoded())
                                                                            : QStringLiteral("http://") + external;
            SetChild(cp, "externalURL", UrlEncoded(normal));
        }
        if (TypeIn(c, {"Button", "TextArea", "Shape", "Line", "Arrow", "StickyNote", "CallOut", "HCurly", "VCurly",
                       "LabelTextInput", "ToolTip", "CheckBoxGroup", "RadioButtonGroup", "List", "Menu", "Alert", "Tree",
                       "SiteMap", "DataGrid", "Accordion", "BrowserWindow", "TableView", "Form"}))
            for (pugi::xml_node state : cp.child("states").children())
                if (Attr(state, "propName") == QLatin1String("Text"))
                    SetAttr(state, "propName", QStringLiteral("MultilineText"));
        pugi::xml_node basic = cp.child("basic");
        pugi::xml_node textSet = cp.child("textSet");
        if (TypeIn(c, {"Tab", "VerticalTabBar"})) {
            if (TypeIn(c, {"Tab"}))
                SetChild(cp, "tabStyle", QStringLiteral("csLean"));
            else
                SetChild(cp, "tabDirection", QStringLiteral("SmHori"));
            SetChild(cp, "tabEdge", 20);
            SetChild(cp, "radius", 0);
            SetChild(cp, "tabColor", qint64(4292730333));
            // The selected tab takes the former fill colour of the control, or the fallback when
            // there is none.
            SetChild(cp, "selectedColor", ReadXmlAttrInt64(basic, "color", 4294967295));
        } else if (TypeIn(c, {"SwitchIOS"})) {
            SetAttr(ChildOrNew(cp, "basic"), "borderColor", 0);
            SetChild(cp, "onColor", qint64(4283094626));
            SetChild(cp, "offColor", qint64(4292730333));
        } else if (TypeIn(c, {"Switch"})) {
            SetAttr(ChildOrNew(cp, "basic"), "color", qint64(4292730333));
            SetChild(cp, "onColor", qint64(4282501078));
            SetChild(cp, "offColor", qint64(4290822336));
        } else if (TypeIn(c, {"CircleProgressBar"}) && textSet) {
            // The text size follows the shorter side: at 120 by 80 it is 80 * 0.75 * 0.3 = 18.
            const double side = qMin(ReadXmlAttrFloat(c, "w", 0), ReadXmlAttrFloat(c, "h", 0));
            SetAttr(textSet, "textSize", qint64(std::nearbyint(side * 0.75 * 0.3)));
        } else if (TypeIn(c, {"Top ActionBar"})) {
            // The handle is replaced so that a textSet created here also gets its font element at
            // the end of the loop.
            textSet = ChildOrNew(cp, "textSet");
            SetAttr(textSet, "textColor", qint64(4278190080));
            SetAttr(textSet, "textSize", 12);
            // The name is written in percent-encoded form, as the 3.3 step leaves this attribute.
            SetAttr(textSet, "textFontFamily", QStringLiteral("%E5%BE%AE%E8%BD%AF%E9%9B%85%E9%BB%91"));
            SetAttr(textSet, "lineSpacingMultiple", 1);
            SetAttr(textSet, "textAlign", QStringLiteral("HaCenter"));
            SetAttr(textSet, "textVAlign", QStringLiteral("VaMiddle"));
            SetAttr(textSet, "textWordWrap", BoolText(false));
            SetAttr(textSet, "lineSpacing", 16);
            SetAttr(textSet, "useDefaultTextSize", BoolText(true));
            SetChild(textSet, "text", QString());
        } else if (TypeIn(c, {"Image"})) {
            SetChild(cp, "showText", BoolText(false));
        } else if (TypeIn(c, {"Tree"})) {
            SetChild(cp, "iconSize", 16);
            SetChild(cp, "iconColor", ReadXmlAttrInt64(textSet, "textColor", 4282664004));
        } else if (TypeIn(c, {"TableView"})) {
            SetChild(cp, "iconSize", 16);
            SetChild(cp, "iconColor", qint64(4282664004));
        } else if (TypeIn(c, {"List"})) {
            // The old flag is read before it is removed, and a missing one turns the separator
            // off.
            SetChild(cp, "showSeparator", BoolText(ToBool(Text(cp.child("ShowHLine")), false)));
            cp.remove_child("ShowHLine");
            SetChild(cp, "separatorColor", qint64(4282664004));
        } else if (TypeIn(c, {"Accordion"})) {
            SetChild(cp, "showSeparator", BoolText(true));
            SetChild(cp, "separatorColor", qint64(4282664004));
        } else if (TypeIn(c, {"DataGrid"})) {
            SetChild(cp, "separatorColor", qint64(4282664004));
        }
        // A type may be in more than one of these lists: TitleWindow gets a visible border here
        // and its colour below. ChildOrNew is used because a control may have had no basic group.
        if (TypeIn(c, {"TextInput", "LabelTextInput", "Switch", "TitleWindow", "Search", "SwitchIOS", "NumericStepper",
                       "PointyButton", "ProgressBar"}))
            SetAttr(ChildOrNew(cp, "basic"), "borderVisible", BoolText(true));
        if (TypeIn(c, {"ImageCarousel", "ContentPanel", "Image"}))
            SetAttr(ChildOrNew(cp, "basic"), "borderVisible", BoolText(false));
        if (TypeIn(c, {"TextArea", "Menu", "MenuBar", "TitleWindow", "Tree", "DataGrid", "Tab", "PointyButton", "TableView",
                       "Accordion", "GroupBox", "SwitchIOS", "VerticalTabBar"}))
            SetAttr(ChildOrNew(cp, "basic"), "borderColor", qint64(4282664004));
        // The family is repeated in a font element, which Flatten later moves up to the control.
        if (textSet)
            SetAttr(ChildOrNew(textSet, "font"), "family", Attr(textSet, "textFontFamily"));
    }
}

void TComDataUpdateManager::Convert_4_3_AndBelow(pugi::xml_node ARoot)
{
    for (pugi::xml_node c : Controls(ARoot)) {
        pugi::xml_node cp = c.child("controlProperties");
        if (!cp || !TypeIn(c, {"BrowserWindow"}))
            continue;
        for (const char* name : {"links", "interactiveData"}) {
            pugi::xml_node list = cp.child(name);
            // Removes from the end until one child is left, so the first entry survives. A missing
            // or empty list ends the loop at once.
            while (list.first_child() && list.first_child() != list.last_child())
                list.remove_child(list.last_child());
        }
    }
}

void TComDataUpdateManager::Convert_4_4_AndBelow(pugi::xml_node ARoot)
{
    for (pugi::xml_node c : Controls(ARoot)) {
        pugi::xml_node cp = c.child("controlProperties");
        if (!cp)
            continue;
        if (TypeIn(c, {"HSlider", "VSlider"})) {
            SetChild(cp, "trackColor", qint64(4278190080));
            SetChild(cp, "indicatorColor", qint64(4278190080));
            SetChild(cp, "sliderShapeType", QStringLiteral("SIncisive"));
        } else if (TypeIn(c, {"Tree"})) {
            SetChild(cp, "iconVisible", BoolText(true));
            const pugi::xml_node textSet = cp.child("textSet");
            // The row height is the text size plus 16: size 20 gives 36. The size falls back to
            // 16, which matches the 32 used without a textSet.
            SetChild(cp, "itemHeight", textSet ? ReadXmlAttrInt(textSet, "textSize", 16) + 16 : 32);
        }
    }
}

// Looks at AlertWindow and PopupMenu among the direct children of AControls. It has to run before
// the 4.7 step, which removes the controlProperties searched here.
void TComDataUpdateManager::Convert_4_5_AndBelow(pugi::xml_node AControls)
{
    for (pugi::xml_node c : AControls.children("control")) {
        pugi::xml_node cp = c.child("controlProperties");
        if (!cp || !TypeIn(c, {"AlertWindow", "PopupMenu"}))
            continue;
        for (pugi::xml_node inner : Controls(cp))
            if (TypeIn(inner, {"Alert", "List", "Menu"})) {
                // The alias follows the outer control, so a List inside an AlertWindow is named
                // alert. The loop must end here because inner has just been removed, and one
                // wrapper per popup is enough.
                WrapIntoPopupContent(inner, TypeIn(c, {"AlertWindow"}) ? QStringLiteral("alert") : QStringLiteral("menu"));
                break;
            }
    }
}

void TComDataUpdateManager::Convert_4_6_AndBelow(pugi::xml_node AControls)
{
    for (pugi::xml_node c : Controls(AControls))
        if (TypeIn(c, {"TextInput", "TextField"}))
            if (pugi::xml_node placeHolder = c.child("controlProperties").child("placeHolder"))
                placeHolder.text().set(UrlEncoded(Text(placeHolder)).toUtf8().constData());
}

void TComDataUpdateManager::Convert_4_7_AndBelow(pugi::xml_node ARoot)
{
    for (pugi::xml_node c : Controls(ARoot))
        if (pugi::xml_node cp = c.child("controlProperties"))
            Flatten(c, cp);
}

// Makes the hidden content of hidden containers visible while the containers themselves may stay
// hidden. The first pass treats top-level containers and what Controls finds inside them; the
// second treats containers at other levels, with their direct children.
void TComDataUpdateManager::Convert_4_8_AndBelow(pugi::xml_node AControls)
{
    for (pugi::xml_node c : AControls.children("control"))
        if (IsContainer(c) && IsHidden(c))
            for (pugi::xml_node inner : Controls(c.child("groupChildrenDescriptors")))
                if (IsHidden(inner))
                    ShowControl(inner);
    const std::vector<pugi::xml_node> all = Controls(AControls);
    // Going backwards tests a nested container listed after its parent before that parent shows
    // it. Take hidden group A holding hidden group B holding hidden control C: B shows C, then A
    // shows B. In forward order B would already be visible when its turn came, and C would stay
    // hidden.
    for (auto it = all.rbegin(); it != all.rend(); ++it)
        if (IsContainer(*it) && IsHidden(*it))
            for (pugi::xml_node child : it->child("groupChildrenDescriptors").children("control"))
                if (IsHidden(child))
                    ShowControl(child);
}

// Turns the composite AvatarEx into a single AvatarEx2 that holds the values itself. The children
// are found directly under the control because the 4.7 step has already flattened it.
void TComDataUpdateManager::Convert_4_9_AndBelow(pugi::xml_node ARoot)
{
    for (pugi::xml_node c : Controls(ARoot)) {
        if (!TypeIn(c, {"AvatarEx"}))
            continue;
        SetAttr(c, "controlTypeID", QStringLiteral("AvatarEx2"));
        pugi::xml_node children = c.child("groupChildrenDescriptors");
        if (!children)
            continue;
        // Collecting elements alone keeps text and comment nodes out of the count tested below.
        std::vector<pugi::xml_node> kids;
        for (pugi::xml_node k : children.children())
            if (k.type() == pugi::node_element)
                kids.push_back(k);
        // Values are taken over when there are exactly two children; with another number the
        // children are still removed further down.
        if (kids.size() == 2) {
            pugi::xml_node shape, icon;
            for (pugi::xml_node k : kids) {
                if (TypeIn(k, {"Shape"}))
                    shape = k;
                if (TypeIn(k, {"Icon"}))
                    icon = k;
            }
            if (shape)
                for (const char* name : {"borderVisible", "borderColor", "thickness"})
                    if (pugi::xml_node n = shape.child(name))
                        SetChild(c, name, Text(n));
            if (icon) {
                // The element is copied up because its source disappears with the children. An
                // icon already on the control is removed first.
                if (pugi::xml_node n = icon.child("icon")) {
                    c.remove_child("icon");
                    c.append_copy(n);
                }
                SetChild(c, "URL", Text(icon.child("URL")));
            }
        }
        c.remove_child(children);
        static const char* const renames[][2] = {{"avatartype", "avatarType"},
                                                 {"avatarbordcolor", "avatarBackgroundColor"},
                                                 {"avatarcolor", "avatarColor"},
                                                 {"colorstyle", "avatarColorStyle"},
                                                 {"avatarshapestyle", "avatarShapeStyle"}};
        for (const auto& r : renames)
            if (pugi::xml_node n = c.child(r[0]))
                SetChild(c, r[1], Text(n));
    }
}

void TComDataUpdateManager::Convert_5_0_AndBelow(pugi::xml_node ARoot)
{
    // In each row the first name is the property for the whole cell and the other four are its
    // sides.
    static const char* const groups[][5] = {
        {"cellBorderColor", "leftBorderColor", "topBorderColor", "rightBorderColor", "bottomBorderColor"},
        {"cellBorderVisible", "leftBorderVisible", "topBorderVisible", "rightBorderVisible", "bottomBorderVisible"},
        {"cellBorderThinckness", "leftBorderThinckness", "topBorderThinckness", "rightBorderThinckness",
         "bottomBorderThinckness"},
        {"cellBorderDashMode", "leftBorderDashMode", "topBorderDashMode", "rightBorderDashMode", "bottomBorderDashMode"}};
    for (pugi::xml_node c : Controls(ARoot)) {
        if (!TypeIn(c, {"Table"}))
            continue;
        for (pugi::xml_node row : c.child("rows").children())
            SetChild(row, "isAutoRowHeight", BoolText(true));
        int count = 0;
        // Text and comment nodes are left out, so count matches the range that i runs through
        // below.
        for (pugi::xml_node cell : c.child("cells").children())
            count += cell.type() == pugi::node_element;
        int i = 0;
        for (pugi::xml_node cell : c.child("cells").children()) {
            if (cell.type() != pugi::node_element)
                continue;
            bool any = false;
            for (const auto& g : groups)
                if (cell.child(g[1]) && cell.child(g[2]) && cell.child(g[3]) && cell.child(g[4])) {
                    SetChild(cell, g[0], Text(cell.child(g[1])));
                    any = true;
                }
            // Cells with merged borders get indexes above those of the other cells, and no two
            // coincide. Among 6 cells the third gets 2 without merged borders and 8 with them.
            SetChild(cell, "editIndex", any ? i + count : i);
            ++i;
        }
    }
}
