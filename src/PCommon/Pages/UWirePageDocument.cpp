/*
 * Holds a page or a master as an XML tree and reads and writes its properties straight from that
 * tree, with no cached copies, so a setter is visible to the next getter and to the next save.
 * Both kinds share a root element with a "controls" child, where the component data lives; pages
 * add a "param" child for fonts, colour, remark and guide lines. The constructors build the empty
 * skeleton, and loading replaces it. Font setters also push the new default down into the
 * controls, so their effect reaches beyond the element that stores the setting.
 */
#include "PCommon/Pages/UWirePageDocument.h"

#include <QLocale>
#include <algorithm>
#include <sstream>

#include "PCommon/Pages/UWireDocumentReader.h"
#include "Tavren/Tavren.Error.h"
#include "Tavren/Tavren.SystemUtils.h"
#include "Tavren/USysUtils.h"

namespace {

const char* const PageRootName = "wireup";
const char* const MasterRootName = "master";

// Drops the whole tree and builds root and "controls" anew, so node handles taken earlier are no
// longer valid. AWithControl adds the single empty control that a master starts with.
void ResetDocument(pugi::xml_document& ADocument, const char* ARootName, bool AWithControl)
{
    ADocument.reset();
    pugi::xml_node controls = ADocument.append_child(ARootName).append_child("controls");
    if (AWithControl)
        controls.append_child("control");
}

// The clip area as pages store it: "(left,top,right,bottom)" with invariant floats
// (the base library's rectangle text is another, JSON form).
QString ClipAreaToText(const QRectF& ARect)
{
    return QLatin1Char('(') + FloatToStrInv(ARect.left()) + QLatin1Char(',') + FloatToStrInv(ARect.top())
        + QLatin1Char(',') + FloatToStrInv(ARect.right()) + QLatin1Char(',') + FloatToStrInv(ARect.bottom())
        + QLatin1Char(')');
}

// (0,0,0,0) for anything but four numbers.
QRectF TextToClipArea(const QString& AText)
{
    const QString text = AText.trimmed();
    if (!text.startsWith(QLatin1Char('(')) || !text.endsWith(QLatin1Char(')')))
        return QRectF();
    const QStringList parts = text.mid(1, text.size() - 2).split(QLatin1Char(','));
    if (parts.size() != 4)
        return QRectF();
    double values[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        values[i] = QLocale::c().toDouble(parts[i].trimmed(), &ok);
        if (!ok)
            return QRectF();
    }
    // The last two numbers are the right and bottom edges, not a size: "(10,20,110,70)" gives a
    // rectangle 100 wide and 50 high.
    return QRectF(QPointF(values[0], values[1]), QPointF(values[2], values[3]));
}

} // namespace

// ---- common part ------------------------------------------------------------------------

TWireAbstractPageDocument::TWireAbstractPageDocument() : FXmlDocument(std::make_unique<pugi::xml_document>()) {}

QString TWireAbstractPageDocument::GetPageVersion() const { return ReadXmlAttrStr(Root(), "version"); }
void TWireAbstractPageDocument::SetPageVersion(const QString& AValue) { WriteXmlAttrStr(Root(), "version", AValue); }
QString TWireAbstractPageDocument::GetMinAllowVersion() const { return ReadXmlAttrStr(Root(), "minAllowVersion"); }
void TWireAbstractPageDocument::SetMinAllowVersion(const QString& AValue)
{
    WriteXmlAttrStr(Root(), "minAllowVersion", AValue);
}
QString TWireAbstractPageDocument::GetID() const { return ReadXmlAttrStr(Root(), "ID"); }
void TWireAbstractPageDocument::SetID(const QString& AValue) { WriteXmlAttrStr(Root(), "ID", AValue); }

pugi::xml_node TWireAbstractPageDocument::GetControlsData() const { return Root().child("controls"); }

void TWireAbstractPageDocument::LoadDocument(const QByteArray& AStream)
{
    // A failed parse may leave part of a tree behind, so it is thrown away before the error goes
    // on. The previous content is lost too, and the document then has no nodes until it is loaded
    // or created again.
    try {
        LoadXmlFromBytes(*FXmlDocument, AStream);
    } catch (...) {
        FXmlDocument->reset();
        throw;
    }
}

QByteArray TWireAbstractPageDocument::SaveToStream() const { return SaveProjectXml(*FXmlDocument); }

QString TWireAbstractPageDocument::WriteToString() const
{
    // Unlike SaveToStream, this text carries no byte-order mark. The encoding is fixed to UTF-8
    // because fromStdString decodes the bytes as UTF-8.
    std::ostringstream out;
    FXmlDocument->save(out, "  ", pugi::format_indent | pugi::format_no_declaration, pugi::encoding_utf8);
    return QString::fromStdString(out.str());
}

void TWireAbstractPageDocument::TraversalAllLink(const TTraversalLinkProc& AProc) const
{
    const pugi::xml_node controls = GetControlsData();
    if (!AProc || !controls)
        return;
    // Links at any depth are found, and the matches are collected before the first call of AProc.
    // The owner is taken from two levels up, so a link must sit in a container directly under its
    // control for the ID to be right. AProc gets a handle into the live tree, not a copy.
    for (const pugi::xpath_node& found : controls.select_nodes(".//link")) {
        const pugi::xml_node link = found.node();
        AProc(ReadXmlAttrStr(link.parent().parent(), "controlID"), link);
    }
}

QSet<QString> TWireAbstractPageDocument::GetAllComIds() const
{
    QSet<QString> ids;
    const pugi::xml_node controls = GetControlsData();
    if (!controls)
        return ids;
    // Nested controls are included; controls without an ID are skipped, and an ID used twice
    // appears once.
    for (const pugi::xpath_node& found : controls.select_nodes(".//control")) {
        const QString id = ReadXmlAttrStr(found.node(), "controlID");
        if (!id.isEmpty())
            ids.insert(id);
    }
    return ids;
}

// ---- page document ----------------------------------------------------------------------

namespace Pages {

// The base class only allocates an empty document; the skeleton gives the setters a root element
// to write to.
TWirePageDocument::TWirePageDocument() { CreateNew(); }

void TWirePageDocument::CreateNew() { ResetDocument(*FXmlDocument, PageRootName, false); }

void TWirePageDocument::LoadFromStream(const QByteArray& AStream)
{
    // Parsing goes into a separate document that replaces the current one only on success, so a
    // raise leaves the page as it was. After a successful load, handles into the former tree are
    // invalid.
    auto fresh = std::make_unique<pugi::xml_document>();
    LoadXmlFromBytes(*fresh, AStream);
    FXmlDocument = std::move(fresh);
}

// Creates "param" on first use. Most getters look the element up directly instead, so that reading
// does not add it to the page.
pugi::xml_node TWirePageDocument::ParamData()
{
    pugi::xml_node param = Root().child("param");
    if (!param)
        param = Root().append_child("param");
    return param;
}

TWirePlatform TWirePageDocument::GetWirePlatform() const
{
    return WireEnumFromName<TWirePlatform>(ReadXmlAttrStr(Root(), "platform"), TWirePlatform::WtMobile);
}

void TWirePageDocument::SetWirePlatform(TWirePlatform AValue)
{
    WriteXmlAttrStr(Root(), "platform", WireEnumName(AValue));
}

QSize TWirePageDocument::PageSize() const
{
    return QSize(ReadXmlAttrInt(Root(), "measureW", 0), ReadXmlAttrInt(Root(), "measureH", 0));
}

void TWirePageDocument::SetPageSize(const QSize& AValue)
{
    WriteXmlAttrInt(Root(), "measureW", AValue.width());
    WriteXmlAttrInt(Root(), "measureH", AValue.height());
}

QSize TWirePageDocument::DefaultPageSize() const
{
    return QSize(ReadXmlAttrInt(Root(), "defaultW", 0), ReadXmlAttrInt(Root(), "defaultH", 0));
}

void TWirePageDocument::SetDefaultPageSize(const QSize& AValue)
{
    WriteXmlAttrInt(Root(), "defaultW", AValue.width());
    WriteXmlAttrInt(Root(), "defaultH", AValue.height());
}

TWireScreenOrientation TWirePageDocument::GetScreenOrientation() const
{
    return WireEnumFromName<TWireScreenOrientation>(ReadXmlAttrStr(Root(), "screenOrientation"),
                                                    TWireScreenOrientation::WoPortrait);
}

void TWirePageDocument::SetScreenOrientation(TWireScreenOrientation AValue)
{
    WriteXmlAttrStr(Root(), "screenOrientation", WireEnumName(AValue));
}

float TWirePageDocument::MobilePageRatio() const { return float(ReadXmlAttrFloat(Root(), "mobileScreenScale", 0)); }
void TWirePageDocument::SetMobilePageRatio(float AValue) { WriteXmlAttrFloat(Root(), "mobileScreenScale", AValue); }

QRectF TWirePageDocument::ClipArea() const
{
    const QString text = ReadXmlAttrStr(Root(), "clipArea");
    return TextToClipArea(text);
}

void TWirePageDocument::SetClipArea(const QRectF& AValue) { WriteXmlAttrStr(Root(), "clipArea", ClipAreaToText(AValue)); }

// This is the stored attribute, which is not recalculated when controls are added or removed;
// ComsCoumt counts the elements themselves.
int TWirePageDocument::ComponentCount() const { return ReadXmlAttrInt(GetControlsData(), "controlCount", 0); }

void TWirePageDocument::SetComponentCount(int AValue)
{
    pugi::xml_node controls = GetControlsData();
    if (!controls)
        controls = Root().append_child("controls");
    WriteXmlAttrInt(controls, "controlCount", AValue);
}

// Counts only the direct children of "controls"; controls nested inside others are left out.
int TWirePageDocument::ComsCoumt() const
{
    int count = 0;
    for (pugi::xml_node control = GetControlsData().child("control"); control;
         control = control.next_sibling("control"))
        ++count;
    return count;
}

QString TWirePageDocument::FontFamily() const
{
    const pugi::xml_node param = Root().child("param");
    return param ? UrlDecodeSafe(ReadXmlChildText(param, "fontFamily")) : QString();
}

void TWirePageDocument::SetFontFamily(const QString& AValue)
{
    const QString encoded = UrlEncodeSafe(AValue);
    WriteXmlChildText(ParamData(), "fontFamily", encoded);
    // The family is copied into each font that follows the page default. A font without the flag
    // counts as following it; only one with the flag set to false keeps its own family.
    for (const pugi::xpath_node& found : FXmlDocument->select_nodes("//font")) {
        const pugi::xml_node font = found.node();
        if (ReadXmlAttrBool(font, "useDefaultFontFamily", true))
            WriteXmlAttrStr(font, "family", encoded);
    }
}

// Zero means that no size is stored; the 14 is only the fallback for an element that exists.
int TWirePageDocument::FontSize() const
{
    const pugi::xml_node param = Root().child("param");
    if (!param || !param.child("fontSize"))
        return 0;
    return ReadXmlChildInt(param, "fontSize", 14);
}

void TWirePageDocument::SetFontSize(int AValue)
{
    // Zero is stored as zero, so the page still reads as having no size of its own, while the
    // controls receive a real number: 14 on WtMobile and WtPad, 12 on other platforms. The
    // platform is read at this moment, so it has to be set before this call.
    int effective = AValue;
    if (AValue == 0) {
        const TWirePlatform platform = GetWirePlatform();
        effective = (platform == TWirePlatform::WtMobile || platform == TWirePlatform::WtPad) ? 14 : 12;
    }
    WriteXmlChildInt(ParamData(), "fontSize", AValue);
    for (const pugi::xpath_node& found : FXmlDocument->select_nodes("//control")) {
        const pugi::xml_node control = found.node();
        // A control keeps its own size only if it has both elements and the flag is false. One
        // that lacks either element is treated as following the default.
        if (!control.child("textSize") || !control.child("useDefaultTextSize")
            || ReadXmlChildBool(control, "useDefaultTextSize", false))
            WriteXmlChildInt(control, "textSize", effective);
    }
}

TAlphaColor TWirePageDocument::BackgroundColor() const
{
    const pugi::xml_node param = Root().child("param");
    if (!param)
        return 0;
    // The value is read as 64 bits and cut to the low 32, so a colour stored as a negative number
    // still works: -65536 becomes 0xFFFF0000. Colours that are not fully opaque, such as
    // 0x80FF0000, are reported as 0, meaning none.
    const TAlphaColor color = TAlphaColor(quint64(ReadXmlChildInt64(param, "backgroundColor", 0)) & 0xFFFFFFFFu);
    return (color >> 24) == 0xFF ? color : 0;
}

void TWirePageDocument::SetBackgroundColor(TAlphaColor AValue)
{
    // No colour is expressed by the missing element, and "param" is not created just to remove
    // something from it.
    if (AValue == 0) {
        pugi::xml_node param = Root().child("param");
        if (param)
            param.remove_child("backgroundColor");
        return;
    }
    WriteXmlChildInt64(ParamData(), "backgroundColor", qint64(AValue));
}

QString TWirePageDocument::Remark() const
{
    const pugi::xml_node param = Root().child("param");
    return param ? UrlDecodeSafe(ReadXmlChildText(param, "remark")) : QString();
}

void TWirePageDocument::SetRemark(const QString& AValue)
{
    WriteXmlChildText(ParamData(), "remark", UrlEncodeSafe(AValue));
}

std::optional<QList<TGuideLineValue>> TWirePageDocument::GuideLineValueList()
{
    // A page without the element gives nullopt, while an element without lines gives an empty
    // list, so callers can tell the two apart. Going through ParamData may add an empty "param",
    // which is why this getter is not const.
    const pugi::xml_node guideLines = ParamData().child("guideLines");
    if (!guideLines)
        return std::nullopt;
    QList<TGuideLineValue> lines;
    for (pugi::xml_node line = guideLines.first_child(); line; line = line.next_sibling()) {
        if (line.type() != pugi::node_element)
            continue;
        TGuideLineValue value;
        value.IsLocked = ReadXmlAttrBool(line, "isLocked", false);
        value.IsHori = ReadXmlAttrBool(line, "isHori", true);
        value.Value = float(ReadXmlAttrFloat(line, "value", 0));
        lines.append(value);
    }
    return lines;
}

void TWirePageDocument::SetGuideLineValueList(const QList<TGuideLineValue>& AValue)
{
    pugi::xml_node param = ParamData();
    pugi::xml_node guideLines = param.child("guideLines");
    // The old lines are cleared first, so the list replaces them instead of being appended. An
    // empty list still leaves the element in place and reads back as an empty list, not as
    // nullopt.
    if (guideLines)
        ClearXmlNode(guideLines);
    else
        guideLines = param.append_child("guideLines");
    for (const TGuideLineValue& value : AValue) {
        pugi::xml_node line = guideLines.append_child("guideLine");
        WriteXmlAttrBool(line, "isLocked", value.IsLocked);
        WriteXmlAttrBool(line, "isHori", value.IsHori);
        WriteXmlAttrFloat(line, "value", value.Value);
    }
}

// Lists each master once, in document order, and only from controls whose type is "Master".
// GetMasterReference does not check the type and counts repeats: three such controls with the same
// masterID give one entry here and a count of 3 there.
QStringList TWirePageDocument::GetAllRefMasterID() const
{
    QStringList ids;
    for (const pugi::xpath_node& found : FXmlDocument->select_nodes("//control")) {
        const pugi::xml_node control = found.node();
        if (ReadXmlAttrStr(control, "controlTypeID") != QLatin1String("Master"))
            continue;
        const QString id = ReadXmlAttrStr(control, "masterID");
        if (!id.trimmed().isEmpty() && !ids.contains(id))
            ids.append(id);
    }
    return ids;
}

QMap<QString, int> TWirePageDocument::GetMasterReference() const
{
    QMap<QString, int> references;
    const pugi::xml_node controls = GetControlsData();
    if (!controls)
        return references;
    for (const pugi::xpath_node& found : controls.select_nodes(".//control")) {
        const QString id = ReadXmlAttrStr(found.node(), "masterID");
        if (!id.isEmpty())
            ++references[id];
    }
    return references;
}

QRectF TWirePageDocument::GetValidRectWithXML() const
{
    // Starting from zero keeps the origin inside the result. A single control at x 50 with width
    // 100 gives left 0 and right 150, while one at x -20 moves left to -20. Only top-level
    // controls are measured, and a page without controls gives an empty rectangle at the origin.
    qreal left = 0, top = 0, right = 0, bottom = 0;
    for (pugi::xml_node control = GetControlsData().first_child(); control; control = control.next_sibling()) {
        if (control.type() != pugi::node_element)
            continue;
        const int x = ReadXmlAttrInt(control, "x", 0);
        const int y = ReadXmlAttrInt(control, "y", 0);
        left = std::min<qreal>(left, x);
        top = std::min<qreal>(top, y);
        right = std::max<qreal>(right, qreal(x) + ReadXmlAttrInt(control, "w", 0));
        bottom = std::max<qreal>(bottom, qreal(y) + ReadXmlAttrInt(control, "h", 0));
    }
    return QRectF(QPointF(left, top), QPointF(right, bottom));
}

} // namespace Pages

// ---- master document --------------------------------------------------------------------

TWireMasterDocument::TWireMasterDocument() { CreateNew(); }

void TWireMasterDocument::CreateNew() { ResetDocument(*FXmlDocument, MasterRootName, true); }

// After a raise the tree is empty, without even the skeleton, because LoadDocument resets it.
void TWireMasterDocument::LoadFromStream(const QByteArray& AStream)
{
    // Raises on a parse error: a master silently read as empty would later be saved
    // over the real one.
    LoadDocument(AStream);
}

// Returns the first control of the master and creates whatever is missing on the way, so callers
// can write to the result directly.
pugi::xml_node TWireMasterDocument::MasterCtrlData()
{
    pugi::xml_node controls = GetControlsData();
    if (!controls)
        controls = Root().append_child("controls");
    pugi::xml_node control = controls.child("control");
    if (!control)
        control = controls.append_child("control");
    return control;
}

void TWireMasterDocument::LoadFromXml(const QString& AXmlStr)
{
    // The text is parsed into its own document before the master is touched, so a raise during
    // parsing leaves the master unchanged. The root element of the text is what gets copied into
    // the master's first control.
    pugi::xml_document source;
    LoadXmlFromText(source, AXmlStr);
    CopyXmlNode(MasterCtrlData(), source.document_element());
}
