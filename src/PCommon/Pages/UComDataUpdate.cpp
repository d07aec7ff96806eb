/*
 * Upgrades a saved page, held as an XML tree, by running a chain of conversions on it in rising
 * version order. UpgradeSteps picks the steps from the page's version, and they edit the same tree
 * in place, so a step may count on the form left by those before it. The 3.0 step gathers loose
 * properties into basic and textSet under controlProperties, later steps work on these groups, and
 * the 4.7 step dissolves them into the control. Several steps encode or double values without
 * testing for earlier treatment, so a step must not run twice on one page.
 */
#include "PCommon/Pages/UComDataUpdate.h"

#include <QColor>
#include <QRegularExpression>
#include <limits>
#include <QStringList>

#include "PCommon/Consts/UWirefoldOptions.h"
#include "PCommon/Language/UWireLanguage.h"
#include "PCommon/Pages/UComDataUpdateSupport.h"
#include "PCommon/Pages/UWireDocumentReader.h"
#include "components/model/UWireGroup.h"

using namespace comdataupdate;

namespace comdataupdate_early {

// Replaces the colour element AColor and its alpha AAlpha by one ARGB colour element.
void MergeColorPair(pugi::xml_node ACp, const char* AColor, const char* AAlpha)
{
    // A missing colour counts as 0 and a missing or blank alpha as opaque. An element is written
    // even when neither existed, so callers test for the colour first where that is not wanted.
    const pugi::xml_node color = ACp.child(AColor);
    const pugi::xml_node alpha = ACp.child(AAlpha);
    const qint64 value = color ? ToInt64(Text(color)) : 0;
    const QString alphaText = alpha ? Text(alpha).trimmed() : QString();
    const double a = alphaText.isEmpty() ? 1.0 : ToFloat(alphaText, 1.0);
    // Both values have been read by now, as removal destroys the nodes.
    ACp.remove_child(color);
    ACp.remove_child(alpha);
    SetChild(ACp, AColor, qint64(ColorWithAlpha(value, a)));
}

// Numbers the controls of each list from 0 and goes down into __group__ controls. Unlike
// RenumberAndRenew of the 4.0 step, it counts controls alone and does not enter other containers.
void SetZOrders(pugi::xml_node AParent, int ADepth = 0)
{
    TWireGroup::CheckNestingDepth(ADepth);
    int index = 0;
    for (pugi::xml_node c : AParent.children("control")) {
        SetAttr(c, "zOrder", index++);
        if (TypeOf(c) == QLatin1String("__group__"))
            if (pugi::xml_node children = c.child("controlProperties").child("groupChildrenDescriptors"))
                SetZOrders(children, ADepth + 1);
    }
}

// Reads a colour stored as a signed 32-bit number. Text that is no number or lies outside that
// range gives 0: "-1" stays -1, but "4294967295" becomes 0.
qint32 SignedColor(const pugi::xml_node& ACp, const char* AName)
{
    bool ok = false;
    const qint64 v = Text(ACp.child(AName)).trimmed().toLongLong(&ok);
    if (!ok || v < std::numeric_limits<qint32>::min() || v > std::numeric_limits<qint32>::max())
        return 0;
    return qint32(v);
}

// Reduces the old canvas outline to one of six shapes plus radius and dashMode. SbRoundRectangle
// without a radius gets radius 18 and, not being among the six, ends as SbRectangle.
void ConvertCanvasShape(pugi::xml_node ACp)
{
    static const QStringList shapes = {QStringLiteral("SbRectangle"), QStringLiteral("SbEllipse"), QStringLiteral("SbDiamond"),
                                       QStringLiteral("SbStar"), QStringLiteral("SbParallelogram"), QStringLiteral("SbTriangle")};
    QString s = Text(ACp.child("shapeBorderType"));
    if ((s.compare(QLatin1String("SbRoundDotRectangle"), Qt::CaseInsensitive) == 0
         || s.compare(QLatin1String("SbRoundRectangle"), Qt::CaseInsensitive) == 0)
        && Text(ACp.child("radius")).isEmpty())
        SetChild(ACp, "radius", QStringLiteral("18"));
    if (!s.isEmpty()) {
        // The dotted outline survives as a dash mode, since the shape name itself is given up.
        if (s == QLatin1String("SbRoundDotRectangle")) {
            s = QStringLiteral("SbRectangle");
            SetChild(ACp, "dashMode", QStringLiteral("SdDash"));
        }
    } else {
        // Without a shape name the older borderType decides. BtRoundRectangle and BtDottedLine
        // leave the radius alone, and other values set it to 0. With no borderType nothing but the
        // shape name is set.
        if (ACp.child("borderType")) {
            const QString border = Text(ACp.child("borderType")).trimmed();
            if (border == QLatin1String("BtDottedLine"))
                SetChild(ACp, "dashMode", QStringLiteral("SdDash"));
            else if (border != QLatin1String("BtRoundRectangle"))
                SetChild(ACp, "radius", 0);
        }
        s = QStringLiteral("SbRectangle");
    }
    SetChild(ACp, "shapeBorderType", shapes.contains(s) ? s : QStringLiteral("SbRectangle"));
}

// Collects common properties as attributes of a new basic element. It has to follow the colour
// merging, because it copies the colours as they stand. The source elements remain in ACp.
void BuildBasic(pugi::xml_node ACp)
{
    pugi::xml_node basic = ACp.append_child("basic");
    const auto text = [&](const char* AName, const QString& ADefault) {
        const pugi::xml_node n = ACp.child(AName);
        // The default stands in for a missing element; one that exists but is empty is passed on
        // as it is.
        return n ? Text(n) : ADefault;
    };
    SetAttr(basic, "isAutoSize", BoolText(ToBool(text("isAutoSize", QString()), false)));
    SetAttr(basic, "status", text("status", QStringLiteral("WsEnabled")));
    SetAttr(basic, "opacity", text("opacity", QStringLiteral("1")));
    SetAttr(basic, "isCommentCom", BoolText(false));
    SetAttr(basic, "canMove", BoolText(true));
    SetAttr(basic, "alias", QString());
    // The element is read under the spelling borderVisiable and stored as borderVisible.
    SetAttr(basic, "borderVisible", BoolText(ToBool(text("borderVisiable", QString()), true)));
    SetAttr(basic, "borderColor", text("borderColor", QStringLiteral("4282664004")));
    SetAttr(basic, "color", text("backgroundColor", QStringLiteral("4278190080")));
}

// Collects the text properties in a new textSet element and, unlike BuildBasic, takes the source
// elements out of ACp.
void BuildTextSet(pugi::xml_node ACp)
{
    pugi::xml_node textSet = ACp.append_child("textSet");
    if (pugi::xml_node text = ACp.child("text"))
        textSet.append_move(text);
    const pugi::xml_node color = ACp.child("textColor");
    const pugi::xml_node alpha = ACp.child("textAlpha");
    quint32 textColor = 4278190080u;
    // The stored colour is used when both colour and alpha are present. A merged result of 0 is
    // replaced by the same default that applies when one of them is missing.
    if (color && alpha) {
        textColor = ColorWithAlpha(ToInt64(Text(color)), ToFloat(Text(alpha), 1.0));
        if (textColor == 0)
            textColor = 4278190080u;
    }
    ACp.remove_child(color);
    ACp.remove_child(alpha);
    SetAttr(textSet, "textColor", qint64(textColor));
    for (const char* name : {"textSize", "textFontFamily", "textAlign", "textVAlign", "useDefaultTextSize"})
        if (pugi::xml_node n = ACp.child(name)) {
            SetAttr(textSet, name, Text(n));
            ACp.remove_child(n);
        }
    // The values of the style attributes, not their names, form the list: bold="A" and italic="B"
    // give "[A,B]". Without a textStyles element the attribute is not written.
    if (pugi::xml_node styles = ACp.child("textStyles")) {
        QStringList values;
        for (const char* name : {"bold", "italic", "underLine", "strikeOut"})
            if (styles.attribute(name))
                values.append(Attr(styles, name));
        ACp.remove_child(styles);
        SetAttr(textSet, "textStyles", QLatin1Char('[') + values.join(QLatin1Char(',')) + QLatin1Char(']'));
    }
}

// Adds a locked Border control at 0,0 with the size of its container. The zOrder of 0 is
// provisional, as the 3.5 step renumbers the children right after the call.
void AppendBorderControl(pugi::xml_node AContainer, pugi::xml_node AChildren)
{
    pugi::xml_node c = AChildren.append_child("control");
    SetAttr(c, "controlID", NewGuidStr());
    SetAttr(c, "controlTypeID", QStringLiteral("Border"));
    SetAttr(c, "isShow", BoolText(true));
    SetAttr(c, "caption", QStringLiteral("Border"));
    SetAttr(c, "x", 0);
    SetAttr(c, "y", 0);
    SetAttr(c, "w", ReadXmlAttrInt(AContainer, "w", 0));
    SetAttr(c, "h", ReadXmlAttrInt(AContainer, "h", 0));
    SetAttr(c, "measuredW", 0);
    SetAttr(c, "measuredH", 0);
    SetAttr(c, "zOrder", 0);
    SetAttr(c, "locked", BoolText(true));
    SetAttr(c, "sizeLocked", BoolText(false));
    SetAttr(c, "isInGroup", 0);
    pugi::xml_node cp = c.append_child("controlProperties");
    pugi::xml_node basic = cp.append_child("basic");
    SetAttr(basic, "color", QStringLiteral("4294967295"));
    SetAttr(basic, "borderVisible", BoolText(false));
    SetAttr(basic, "borderColor", QStringLiteral("4282664004"));
    SetAttr(basic, "isAutoSize", BoolText(false));
    SetAttr(basic, "status", QStringLiteral("WsEnabled"));
    SetAttr(basic, "opacity", 1);
    SetAttr(basic, "isCommentCom", BoolText(false));
    SetAttr(basic, "canMove", BoolText(true));
    SetAttr(basic, "alias", QStringLiteral("borderLayer"));
    SetAttr(basic, "rotation", 0);
    SetChild(cp, "thickness", 1);
    SetChild(cp, "dashMode", QStringLiteral("SdSolid"));
}

// The height of the rectangle "(l,t,r,b)" of an area's coords.
int CoordsHeight(const QString& ACoords)
{
    // "(0,10,80,34)" gives 34 - 10 = 24, with any fraction cut off. A part that is no number is
    // read with 0 as fallback, where ItemRect of the 4.7 step would throw.
    QString t = ACoords.trimmed();
    t.remove(QLatin1Char('(')).remove(QLatin1Char(')'));
    const QStringList parts = t.split(QLatin1Char(','));
    if (parts.size() != 4)
        return 0;
    return int(ToFloat(parts[3], 0) - ToFloat(parts[1], 0));
}

// Second half of the 3.8 step, run once its first loop has been through the page. It doubles the
// radius and then fills in the new properties of tabs, bars, check boxes and radio buttons.
void SecondPass38(pugi::xml_node AControl, pugi::xml_node ACp)
{
    if (pugi::xml_node radius = ACp.child("radius")) {
        SetChild(ACp, "radiusIsPercent", BoolText(true));
        // The radius becomes a percentage of twice the old number, so 18 is stored as 36.
        SetChild(ACp, "radius", 2 * ToInt64(Text(radius)));
    }
    pugi::xml_node basic = ACp.child("basic");
    const pugi::xml_node textSet = ACp.child("textSet");
    if (TypeIn(AControl, {"Tabs"})) {
        SetChild(ACp, "thickness", 1);
        SetChild(ACp, "indicatorPercentWidth", 100);
        SetChild(ACp, "indicatorHeight", 6);
        SetChild(ACp, "dividerPercentHeight", 50);
        SetChild(ACp, "dividerColor", qint64(4278190080));
        basic = ChildOrNew(ACp, "basic");
        SetAttr(basic, "borderVisible", BoolText(true));
        SetAttr(basic, "borderColor", qint64(4278190080));
    }
    if (TypeIn(AControl, {"ScopeBar", "ButtonBar"})) {
        if (TypeIn(AControl, {"ScopeBar"})) {
            // Comes after the doubling above, so a ScopeBar keeps a fixed radius of 4 and not 8.
            SetChild(ACp, "radiusIsPercent", BoolText(false));
            SetChild(ACp, "radius", 4);
        } else {
            SetChild(ACp, "selectedTextColor", ReadXmlAttrInt64(textSet, "textColor", 0));
        }
        SetChild(ACp, "thickness", 1);
        SetChild(ACp, "showHover", BoolText(false));
        const pugi::xml_node selected = ACp.child("selectedColor");
        const quint32 color = quint32(selected ? ToInt64(Text(selected), 4282501078) : 4282501078);
        // The hover colour is the selected colour with its alpha byte replaced by 0x40, about a
        // quarter opaque. The default 4282501078 gives 1078052822.
        SetChild(ACp, "hoverdColor", qint64((color & 0x00FFFFFFu) | (0x40u << 24)));
    }
    if (!TypeIn(AControl, {"CheckBox", "CheckBoxGroup", "RadioButton", "RadioButtonGroup"}))
        return;
    SetChild(ACp, "size", 15);
    SetAttr(ChildOrNew(ACp, "basic"), "borderColor", qint64(4284900966));
    const int h = int(ReadXmlAttrFloat(AControl, "h", 0));
    // The text is taken from the attribute, with the child element as fallback. It is stored
    // encoded, so line breaks can be found only after decoding.
    const QString text = UrlDecodeSafe(ReadXmlAttrStr(textSet, "text", Text(textSet.child("text"))));
    const bool isCheckGroup = TypeIn(AControl, {"CheckBoxGroup"});
    const bool isRadioGroup = TypeIn(AControl, {"RadioButtonGroup"});
    if (isCheckGroup) {
        SetChild(ACp, "selectedIndex", -1);
        SetChild(ACp, "textDirection", QStringLiteral("tdRight"));
        for (pugi::xml_node entry : Descendants(ACp, "entry"))
            for (pugi::xml_node event : Descendants(entry, "event")) {
                const QString type = Attr(event, "eventType");
                // A group no longer reacts to a click on an entry but to the entry becoming
                // checked. The comparison is case-sensitive, and other event types stay as they
                // are.
                if (type == QLatin1String("atClick") || type == QLatin1String("atRightClick")
                    || type == QLatin1String("atDoubleClick") || type == QLatin1String("atLongPress"))
                    SetAttr(event, "eventType", QStringLiteral("atCheckedChangeTrue"));
            }
    }
    if (isRadioGroup) {
        // The pair \r\n stands first in the pattern so that it counts as one break; two breaks
        // would add empty lines and shift the index.
        const QStringList lines = text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
        int selected = 0;
        for (int i = 0; i < lines.size(); ++i)
            if (lines[i].startsWith(QLatin1String("(o)"), Qt::CaseInsensitive)
                || lines[i].startsWith(QLatin1String("-(o)"), Qt::CaseInsensitive)) {
                selected = i;
                break;
            }
        SetChild(ACp, "selectedIndex", selected);
    }
    if (isCheckGroup || isRadioGroup) {
        // The single gap serves both directions, cut to a whole number.
        const qint64 gap = qint64(ToFloat(Text(ACp.child("gap")), 0));
        SetChild(ACp, "rowGap", gap);
        SetChild(ACp, "columnGap", gap);
        const std::vector<pugi::xml_node> links = Descendants(ACp, "link");
        // A vertical group has one column, and its item height comes from the area of the first
        // link, at least 15: a height of 24 is kept and 12 becomes 15. Without links the full
        // control height is used.
        if (Text(ACp.child("layout")) == QLatin1String("vertical")) {
            SetChild(ACp, "columnCount", 1);
            const int itemHeight = links.empty()
                                       ? h
                                       : qMax(15, CoordsHeight(Attr(links.front().child("area"), "coords")));
            SetChild(ACp, "itemHeight", itemHeight);
        } else {
            // Any other layout is a single row with one column per link, or one column without
            // links, so an item is as high as the control.
            SetChild(ACp, "columnCount", links.empty() ? 1 : qint64(links.size()));
            SetChild(ACp, "itemHeight", h);
        }
        // The layout has been read above and is now expressed by columnCount.
        ACp.remove_child("layout");
    }
}

} // namespace comdataupdate_early

using namespace comdataupdate_early;

bool TComDataUpdateManager::IsStepDue(const QString& AVersion, const char* AStep)
{
    return AVersion.isEmpty() || CompareVersion(AVersion, QLatin1String(AStep)) <= 0;
}

// WtMobile is merely the fallback of the lookup. The ok flag keeps an unknown name apart from a
// real WtMobile, and the result is then empty.
std::optional<TWirePlatform> TComDataUpdateManager::PlatformOf(const pugi::xml_node& ARoot)
{
    bool ok = false;
    const TWirePlatform p = WireEnumFromName<TWirePlatform>(Attr(ARoot, "platform"), TWirePlatform::WtMobile, &ok);
    return ok ? std::optional<TWirePlatform>(p) : std::nullopt;
}

// Runs the due steps on ARoot. Those that need param or root attributes receive the root itself;
// several others receive the list of controls.
void TComDataUpdateManager::UpgradeSteps(const QString& AVersion, pugi::xml_node ARoot,
                                         std::optional<TWirePlatform> APlatform)
{
    if (AVersion == QLatin1String(CurrentPageVersion))
        return;
    pugi::xml_node controls = ARoot.child("controls");
    // A root without a controls element holds its controls directly.
    if (!controls)
        controls = ARoot;
    // The test uses the version the page came with throughout, so once a step is due the later
    // ones are too. Keep the rising order: 3.0 creates the basic and textSet groups that later
    // steps edit, 4.7 removes the controlProperties that steps up to 4.6 search, and 4.8 onwards
    // read properties directly under the control.
    const auto due = [&](const char* AStep) { return IsStepDue(AVersion, AStep); };
    if (due("2.1")) Convert_2_1_AndBelow(controls, APlatform);
    if (due("2.2")) Convert_2_2_AndBelow(controls);
    if (due("2.3")) Convert_2_3_AndBelow(controls);
    if (due("2.5")) Convert_2_5_AndBelow(controls);
    if (due("2.6")) Convert_2_6_AndBelow(ARoot);
    if (due("2.7")) Convert_2_7_AndBelow(ARoot);
    if (due("2.8")) Convert_2_8_AndBelow(controls);
    if (due("2.9")) Convert_2_9_AndBelow(controls);
    if (due("3.0")) Convert_3_0_AndBelow(controls);
    if (due("3.1")) Convert_3_1_AndBelow(controls);
    if (due("3.2")) Convert_3_2_AndBelow(controls);
    if (due("3.3")) Convert_3_3_AndBelow(ARoot);
    if (due("3.4")) Convert_3_4_AndBelow(ARoot);
    if (due("3.5")) Convert_3_5_AndBelow(ARoot);
    if (due("3.6")) Convert_3_6_AndBelow(ARoot);
    if (due("3.7")) Convert_3_7_AndBelow(ARoot);
    if (due("3.8")) Convert_3_8_AndBelow(ARoot);
    if (due("4.0")) Convert_4_0_AndBelow(controls);
    if (due("4.1")) Convert_4_1_AndBelow(ARoot);
    if (due("4.2")) Convert_4_2_AndBelow(ARoot);
    if (due("4.3")) Convert_4_3_AndBelow(ARoot);
    if (due("4.4")) Convert_4_4_AndBelow(ARoot);
    if (due("4.5")) Convert_4_5_AndBelow(controls);
    if (due("4.6")) Convert_4_6_AndBelow(controls);
    if (due("4.7")) Convert_4_7_AndBelow(ARoot);
    if (due("4.8")) Convert_4_8_AndBelow(controls);
    if (due("4.9")) Convert_4_9_AndBelow(ARoot);
    if (due("5.0")) Convert_5_0_AndBelow(ARoot);
}

void TComDataUpdateManager::Convert_2_1_AndBelow(pugi::xml_node AControls, std::optional<TWirePlatform> APlatform)
{
    // An unknown platform does not switch animation off; its old numbers are translated like those
    // of the remaining platforms.
    const bool noAnimation = APlatform && (*APlatform == TWirePlatform::WtWeb || *APlatform == TWirePlatform::WtDesktop
                                           || *APlatform == TWirePlatform::WtBlank);
    // The old number is the index, so 3 becomes AmSlideUp, and 0 and 5 both mean AmNone. A number
    // outside 0 to 6 is left unchanged.
    static const char* const names[] = {"AmNone", "AmSlideLeft", "AmSlideRight", "AmSlideUp", "AmSlideDown", "AmNone", "AmFade"};
    for (pugi::xml_node links : Descendants(AControls, "links")) {
        if (noAnimation) {
            SetAttr(links, "animate", QStringLiteral("AmNone"));
            continue;
        }
        const int old = ReadXmlAttrInt(links, "animate", 0);
        if (old >= 0 && old <= 6)
            SetAttr(links, "animate", QLatin1String(names[old]));
    }
}

void TComDataUpdateManager::Convert_2_2_AndBelow(pugi::xml_node AControls)
{
    // The raw text is encoded in place with no test for an encoded value. The 3.5 step counts on
    // this form when it compares texts.
    for (const char* name : {"text", "remarkText", "title"})
        for (pugi::xml_node n : Descendants(AControls, name))
            n.text().set(UrlEncoded(Text(n)).toUtf8().constData());
}

void TComDataUpdateManager::Convert_2_3_AndBelow(pugi::xml_node AControls) { SetZOrders(AControls); }

void TComDataUpdateManager::Convert_2_5_AndBelow(pugi::xml_node AControls)
{
    for (pugi::xml_node c : Controls(AControls)) {
        pugi::xml_node cp = c.child("controlProperties");
        // A plain rectangle is drawn without rounding from here on, so an existing radius is
        // cleared. None is added where there was none.
        if (cp && TypeIn(c, {"Shape"}) && Text(cp.child("shapeBorderType")) == QLatin1String("SbRectangle") && cp.child("radius"))
            SetChild(cp, "radius", QStringLiteral("0"));
    }
}

void TComDataUpdateManager::Convert_2_6_AndBelow(pugi::xml_node ARoot)
{
    // The element itself stays, but its attributes and children are emptied.
    if (pugi::xml_node param = ARoot.child("param")) {
        while (param.first_attribute())
            param.remove_attribute(param.first_attribute());
        while (param.first_child())
            param.remove_child(param.first_child());
    }
    for (pugi::xml_node c : Controls(ARoot)) {
        pugi::xml_node cp = c.child("controlProperties");
        if (!cp || !TypeIn(c, {"Phone", "IPhone"}))
            continue;
        // The old opacity has to be copied to isTransparent before it is overwritten with 1.
        SetChild(cp, "isTransparent", Text(cp.child("opacity")));
        SetChild(cp, "opacity", QStringLiteral("1"));
    }
}

void TComDataUpdateManager::Convert_2_7_AndBelow(pugi::xml_node ARoot)
{
    // A root with a separate controls element is left alone.
    if (ARoot.child("controls"))
        return;
    pugi::xml_node param = ChildOrNew(ARoot, "param");
    const pugi::xml_node color = param.child("backgroundColor");
    // A missing or zero background takes the old default from the application options. If the 2.6
    // step has just emptied param, this branch is taken.
    if (!color || ToInt64(Text(color)) == 0)
        SetChild(param, "backgroundColor", qint64(GetAppOption()->GetWorker()->OldPageWorkerBackground));
}

void TComDataUpdateManager::Convert_2_8_AndBelow(pugi::xml_node AControls)
{
    for (pugi::xml_node c : Controls(AControls)) {
        pugi::xml_node cp = c.child("controlProperties");
        if (!cp)
            continue;
        if (TypeIn(c, {"Button"})) {
            SetChild(cp, "borderColor", qint64(4282664004));
        } else if (TypeIn(c, {"StatusBar(IOS)", "StatusBar(Android)"})) {
            SetChild(cp, "backgroundColor", qint64(4278190080));
            // Colour and alpha are still separate elements at this stage; the 3.0 step merges
            // them.
            SetChild(cp, "backgroundAlpha", 1);
        } else if (TypeIn(c, {"COM_NAVIGATIONBAR"})) {
            SetChild(cp, "backgroundColor", qint64(4288256409));
            SetChild(cp, "backgroundAlpha", 1);
        }
    }
}

void TComDataUpdateManager::Convert_2_9_AndBelow(pugi::xml_node AControls)
{
    const QString one = QStringLiteral("1");
    // Sets a grey-step border with full alpha, shared by several control types below.
    const auto grey = [&](pugi::xml_node ACp) {
        SetChild(ACp, "borderColor", qint64(4282664004));
        SetChild(ACp, "borderAlpha", one);
    };
    for (pugi::xml_node c : Controls(AControls)) {
        pugi::xml_node cp = c.child("controlProperties");
        if (!cp)
            continue;
        if (TypeIn(c, {"ScopeBar", "ButtonBar"})) {
            grey(cp);
        } else if (TypeIn(c, {"LabelTextInput", "Search", "Form"})) {
            grey(cp);
            SetChild(cp, "backgroundColor", qint64(4294967295));
            SetChild(cp, "backgroundAlpha", one);
        } else if (TypeIn(c, {"DateTimePicker", "NumericStepper", "ComboBox"})) {
            // For these types the old background colour becomes the border colour, so it has to be
            // read before the background is overwritten.
            SetChild(cp, "borderColor", SignedColor(cp, "backgroundColor"));
            SetChild(cp, "borderAlpha", Text(cp.child("backgroundAlpha")));
            SetChild(cp, "backgroundColor", qint64(4294967295));
            SetChild(cp, "backgroundAlpha", one);
            if (!TypeIn(c, {"ComboBox"})) {
                SetChild(cp, "textColor", qint64(4278190080));
                SetChild(cp, "textAlpha", one);
            }
        } else if (TypeIn(c, {"ProgressBar"})) {
            const qint32 old = SignedColor(cp, "backgroundColor");
            const double alpha = ToFloat(Text(cp.child("backgroundAlpha")), 1.0);
            grey(cp);
            // The old background becomes the indicator colour. It is merged with its alpha at
            // once, because indicatorColor is not among the pairs the 3.0 step merges.
            SetChild(cp, "indicatorColor", qint64(ColorWithAlpha(old, alpha)));
            SetChild(cp, "trackColor", qint64(4294967295));
        } else if (TypeIn(c, {"LinkBar", "BreadCrumbs"})) {
            SetChild(cp, "gap", QStringLiteral("12"));
        }
    }
}

// Rebuilds the properties of each control in a fixed order: colours are merged with their alphas,
// and then BuildBasic and BuildTextSet collect the results.
void TComDataUpdateManager::Convert_3_0_AndBelow(pugi::xml_node AControls)
{
    for (pugi::xml_node c : Controls(AControls)) {
        // Every control gets a fresh ID, even one without controlProperties.
        SetAttr(c, "controlID", NewGuidStr());
        pugi::xml_node cp = c.child("controlProperties");
        if (TypeIn(c, {"Canvas"})) {
            // A Canvas counts as a Shape from here on, also for the type tests of later steps.
            SetAttr(c, "controlTypeID", QStringLiteral("Shape"));
            if (cp)
                ConvertCanvasShape(cp);
        }
        if (!cp)
            continue;
        if (TypeIn(c, {"LetterNavigation"})) {
            SetChild(cp, "backgroundColor", QStringLiteral("0"));
            SetChild(cp, "backgroundAlpha", QStringLiteral("1"));
        }
        // This pair is merged without a test, so backgroundColor exists afterwards even if the
        // control had none; BuildBasic then copies it.
        MergeColorPair(cp, "backgroundColor", "backgroundAlpha");
        static const char* const pairs[][2] = {{"borderColor", "borderAlpha"},         {"selectedColor", "selectedAlpha"},
                                               {"iconColor", "iconAlpha"},             {"ForegroundColor", "ForegroundAlpha"},
                                               {"textBackgroundColor", "textBackgroundAlpha"},
                                               {"textBorderColor", "textBorderAlpha"}};
        // These are merged where the colour exists, so a control does not gain colours it never
        // had.
        for (const auto& pair : pairs)
            if (cp.child(pair[0]))
                MergeColorPair(cp, pair[0], pair[1]);
        BuildBasic(cp);
        BuildTextSet(cp);
        if (pugi::xml_node links = cp.child("links"))
            SetAttr(links, "eventType", QStringLiteral("AtClick"));
        if (pugi::xml_node interlace = cp.child("interlaceColor")) {
            const QColor color = QColor::fromString(Text(interlace).trimmed());
            // A colour name or hex text becomes an unsigned ARGB number: "#FF0000" gives
            // 4294901760. Text that is no colour gets the fixed default.
            interlace.text().set(color.isValid() ? QByteArray::number(quint32(color.rgba())).constData() : "4293980400");
        }
    }
}

void TComDataUpdateManager::Convert_3_1_AndBelow(pugi::xml_node AControls)
{
    for (pugi::xml_node c : Controls(AControls))
        for (pugi::xml_node link : c.child("controlProperties").child("links").children()) {
            SetAttr(link, "linkType", QStringLiteral("ltPageLink"));
            SetAttr(link, "isApplyIncludePage", BoolText(false));
        }
}

void TComDataUpdateManager::Convert_3_2_AndBelow(pugi::xml_node AControls)
{
    for (pugi::xml_node c : Controls(AControls)) {
        // Testing for the attribute first avoids adding an empty caption; the titles below are
        // handled the same way.
        if (c.attribute("caption"))
            SetAttr(c, "caption", UrlEncoded(Attr(c, "caption")));
        for (pugi::xml_node item : c.child("controlProperties").child("interactiveData").children()) {
            if (item.attribute("title"))
                SetAttr(item, "title", UrlEncoded(Attr(item, "title")));
            if (pugi::xml_node events = item.child("events"); events.attribute("title"))
                SetAttr(events, "title", UrlEncoded(Attr(events, "title")));
        }
    }
}

void TComDataUpdateManager::Convert_3_3_AndBelow(pugi::xml_node ARoot)
{
    if (pugi::xml_node param = ARoot.child("param"))
        for (const char* name : {"remark", "fontFamily"})
            SetChild(param, name, UrlEncoded(Text(param.child(name))));
    for (pugi::xml_node c : Controls(ARoot)) {
        pugi::xml_node cp = c.child("controlProperties");
        if (!cp)
            continue;
        if (pugi::xml_node textSet = cp.child("textSet"))
            SetAttr(textSet, "textFontFamily", UrlEncoded(Attr(textSet, "textFontFamily")));
        if (pugi::xml_node basic = cp.child("basic"))
            SetAttr(basic, "alias", UrlEncoded(Attr(basic, "alias")));
        SetChild(cp, "externalURL", UrlEncoded(Text(cp.child("externalURL"))));
    }
}

void TComDataUpdateManager::Convert_3_4_AndBelow(pugi::xml_node ARoot)
{
    for (pugi::xml_node c : Controls(ARoot)) {
        pugi::xml_node cp = c.child("controlProperties");
        if (!cp)
            continue;
        if (TypeIn(c, {"StickyNote"}))
            SetChild(cp, "isShowTabBar", BoolText(true));
        else if (TypeIn(c, {"Panel"}))
            SetAttr(ChildOrNew(cp, "basic"), "borderVisible", BoolText(false));
    }
}

void TComDataUpdateManager::Convert_3_5_AndBelow(pugi::xml_node ARoot)
{
    // The default captions compared below depend on the language, so the result follows the locale
    // of the running program and not the page.
    const bool chinese = LanguageManager()->CurrentLocale() == mslChinese;
    for (pugi::xml_node c : Controls(ARoot)) {
        pugi::xml_node cp = c.child("controlProperties");
        if (!cp)
            continue;
        if (TypeIn(c, {"Line", "Arrow"})) {
            const bool isLine = TypeIn(c, {"Line"});
            const QString caption = chinese ? (isLine ? QStringLiteral("线段") : QStringLiteral("箭头")) : TypeOf(c);
            pugi::xml_node text = cp.child("textSet").child("text");
            // A line or arrow whose text is still the default caption loses it, while edited text
            // is kept. Both sides are compared encoded, as the 2.2 step left the stored text.
            if (text && Text(text).trimmed() == UrlEncoded(caption).trimmed())
                while (text.first_child())
                    text.remove_child(text.first_child());
        } else if (TypeIn(c, {"RadioButton", "RadioButtonGroup"})) {
            // The direction now names the side of the text instead of the side of the button, so
            // the value flips: rdRadioRight becomes tdLeft.
            const bool right = Text(cp.child("radioDirection")) == QLatin1String("rdRadioRight");
            SetChild(cp, "textDirection", right ? QStringLiteral("tdLeft") : QStringLiteral("tdRight"));
            cp.remove_child("radioDirection");
        }
        if (TypeIn(c, {"ContentPanel", "ImageCarousel"})) {
            std::vector<pugi::xml_node> all = Controls(c);
            // The control itself is added to the list so that it loses its border together with
            // its content.
            all.insert(all.begin(), c);
            for (pugi::xml_node inner : all)
                if (pugi::xml_node innerCp = inner.child("controlProperties"))
                    SetAttr(ChildOrNew(innerCp, "basic"), "borderVisible", BoolText(false));
        }
        if (TypeIn(c, {"Panel", "ScrollView"}))
            if (pugi::xml_node children = cp.child("groupChildrenDescriptors")) {
                AppendBorderControl(c, children);
                int index = 0;
                // The new Border is the last child and therefore gets the highest zOrder: with
                // three children already there it gets 3.
                for (pugi::xml_node child : children.children("control"))
                    SetAttr(child, "zOrder", index++);
            }
    }
}

void TComDataUpdateManager::Convert_3_6_AndBelow(pugi::xml_node ARoot)
{
    for (pugi::xml_node c : Controls(ARoot)) {
        pugi::xml_node cp = c.child("controlProperties");
        if (!cp || !TypeIn(c, {"Button", "Shape", "TextArea", "HCurly", "VCurly", "StickyNote"}))
            continue;
        // The group is created if needed, so word wrap is recorded for these types in any case.
        pugi::xml_node textSet = ChildOrNew(cp, "textSet");
        SetAttr(textSet, "textWordWrap", BoolText(true));
        if (TypeIn(c, {"Button"}))
            SetAttr(textSet, "textVAlign", QStringLiteral("VaMiddle"));
    }
}

void TComDataUpdateManager::Convert_3_7_AndBelow(pugi::xml_node ARoot)
{
    for (pugi::xml_node c : Controls(ARoot)) {
        pugi::xml_node cp = c.child("controlProperties");
        if (!cp)
            continue;
        if (pugi::xml_node scrollbar = cp.child("scrollbar")) {
            const pugi::xml_node v = scrollbar.child("verticalScrollbar");
            const pugi::xml_node h = scrollbar.child("horizontalScrollbar");
            // The nested scroll bar values become four direct properties. A missing part counts as
            // not shown.
            SetChild(cp, "verticalScrollbarShow", BoolText(ToBool(Text(v.child("isShow")), false)));
            SetChild(cp, "verticalScrollbarProgress", ToInt64(Text(v.child("progress"))));
            SetChild(cp, "horizontalScrollbarShow", BoolText(ToBool(Text(h.child("isShow")), false)));
            SetChild(cp, "horizontalScrollbarProgress", ToInt64(Text(h.child("progress"))));
        }
        if (TypeIn(c, {"Image"}))
            if (pugi::xml_node filter = cp.child("filter")) {
                static const char* const types[] = {"WfNone", "WfPencil", "WfSketch", "WfMono"};
                const qint64 old = ToInt64(Text(filter.child("filterType")));
                // The numbers 1 to 3 select a name, so 2 becomes WfSketch, and anything else
                // becomes WfNone.
                SetChild(cp, "filterType", QLatin1String(old >= 1 && old <= 3 ? types[old] : types[0]));
                SetChild(cp, "filterPencilValue", ToInt64(Text(filter.child("filterPencilValue"))));
                SetChild(cp, "filterSketchValue", ToInt64(Text(filter.child("filterSketchValue"))));
            }
        if (TypeIn(c, {"SwitchIOS"}))
            SetChild(cp, "isOpen", BoolText(ToBool(Text(cp.child("switchStatus")), false)));
    }
}

// Works in three rounds over the page: general defaults, then help buttons, then SecondPass38.
void TComDataUpdateManager::Convert_3_8_AndBelow(pugi::xml_node ARoot)
{
    for (pugi::xml_node c : Controls(ARoot)) {
        // A control without the attribute is made explicitly visible; the 4.7 step later turns the
        // attribute into an element.
        if (!c.attribute("isShow"))
            SetAttr(c, "isShow", BoolText(true));
        pugi::xml_node cp = c.child("controlProperties");
        if (!cp)
            continue;
        if (TypeIn(c, {"CircleProgressBar"})) {
            // The alpha is read under the spelling indicatoAlpha. Both pairs are written even if
            // the colours were missing.
            MergeColorPair(cp, "indicatorColor", "indicatoAlpha");
            MergeColorPair(cp, "trackColor", "trackAlpha");
        }
        if (TypeIn(c, {"RadioButton", "CheckBox"}))
            if (pugi::xml_node basic = cp.child("basic"))
                SetAttr(basic, "borderColor", qint64(4284900966));
        if (!c.child("radiusPercent"))
            SetChild(c, "radiusPercent", BoolText(true));
        // The doubled radius is stored on the control, not in controlProperties, so SecondPass38
        // still finds the original and does not double it twice. Here fractions survive: 2.5 gives
        // 5.
        if (pugi::xml_node radius = cp.child("radius"))
            SetChild(c, "radius", QString::number(2 * ToFloat(Text(radius), 0)));
    }
    // A help button is drawn as a picture since; the open stores the page again.
    for (pugi::xml_node c : Controls(ARoot))
        if (TypeIn(c, {"HelpButton"})) {
            SetAttr(c, "controlTypeID", QStringLiteral("Image"));
            SetAttr(ARoot, PageUpdateFlagName, BoolText(true));
        }
    for (pugi::xml_node c : Controls(ARoot))
        if (pugi::xml_node cp = c.child("controlProperties"))
            SecondPass38(c, cp);
}
