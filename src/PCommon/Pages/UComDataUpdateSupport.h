/*
 * Reads and edits pugixml nodes through QString, so callers deal in Qt text while the tree holds
 * UTF-8. Reading a missing node, child or attribute gives empty text, which the number and bool
 * parsers turn into the caller's default. The setters reuse the first child or attribute of the
 * given name and append one only when there is none. Searches return node handles, so edits
 * through them change the document itself.
 */
#pragma once
// Small DOM helpers shared by the upgrade steps of old component XML.
#include <QString>
#include <QtGlobal>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <functional>
#include <pugixml.hpp>
#include <vector>

#include "Tavren/Tavren.SystemUtils.h"
#include "Tavren/USysUtils.h"

namespace comdataupdate {

inline QString Text(const pugi::xml_node& ANode) { return QString::fromUtf8(ANode.text().get()); }
inline QString Attr(const pugi::xml_node& ANode, const char* AName) { return QString::fromUtf8(ANode.attribute(AName).value()); }
inline bool Is(const pugi::xml_node& ANode, const char* AName) { return std::strcmp(ANode.name(), AName) == 0; }
inline QString TypeOf(const pugi::xml_node& AControl) { return Attr(AControl, "controlTypeID"); }
// The match is exact and case-sensitive; a control without the attribute compares as empty text.
inline bool TypeIn(const pugi::xml_node& AControl, std::initializer_list<const char*> ATypes)
{
    const char* type = AControl.attribute("controlTypeID").value();
    for (const char* t : ATypes)
        if (std::strcmp(type, t) == 0)
            return true;
    return false;
}

inline pugi::xml_node ChildOrNew(pugi::xml_node AParent, const char* AName)
{
    pugi::xml_node child = AParent.child(AName);
    return child ? child : AParent.append_child(AName);
}
// The child's text, the child created when missing.
inline void SetChild(pugi::xml_node AParent, const char* AName, const QString& AValue)
{
    ChildOrNew(AParent, AName).text().set(AValue.toUtf8().constData());
}
inline void SetChild(pugi::xml_node AParent, const char* AName, qint64 AValue)
{
    SetChild(AParent, AName, QString::number(AValue));
}
// Reusing an existing attribute keeps its position and avoids a second one of the same name.
inline void SetAttr(pugi::xml_node ANode, const char* AName, const QString& AValue)
{
    pugi::xml_attribute a = ANode.attribute(AName);
    if (!a)
        a = ANode.append_attribute(AName);
    a.set_value(AValue.toUtf8().constData());
}
inline void SetAttr(pugi::xml_node ANode, const char* AName, qint64 AValue) { SetAttr(ANode, AName, QString::number(AValue)); }

// Descendant elements of that name in document order, collected first so that steps may
// change the tree. Walked without recursion: the XML comes from files.
inline std::vector<pugi::xml_node> Descendants(const pugi::xml_node& ARoot, const char* AName)
{
    std::vector<pugi::xml_node> found;
    for (pugi::xml_node n = ARoot.first_child(); n;) {
        if (n.type() == pugi::node_element && Is(n, AName))
            found.push_back(n);
        if (const pugi::xml_node child = n.first_child()) {
            n = child;
            continue;
        }
        // At a leaf, climb until some ancestor has a next sibling. Stopping at ARoot keeps the
        // walk inside its subtree, since ARoot's own siblings must not be visited.
        while (n && n != ARoot && !n.next_sibling())
            n = n.parent();
        n = (!n || n == ARoot) ? pugi::xml_node() : n.next_sibling();
    }
    return found;
}
inline std::vector<pugi::xml_node> Controls(const pugi::xml_node& ARoot) { return Descendants(ARoot, "control"); }

// Text that is empty, has a fraction such as "12.5" or overflows 64 bits gives ADefault.
inline qint64 ToInt64(const QString& AText, qint64 ADefault = 0)
{
    bool ok = false;
    const qint64 v = AText.trimmed().toLongLong(&ok);
    return ok ? v : ADefault;
}
inline double ToFloat(const QString& AText, double ADefault)
{
    bool ok = false;
    const double v = AText.trimmed().toDouble(&ok);
    return ok ? v : ADefault;
}
// Words match in any case, so " true " gives true, while other text such as "yes" gives ADefault.
inline bool ToBool(const QString& AText, bool ADefault)
{
    const QString t = AText.trimmed();
    if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0 || t == QLatin1String("1"))
        return true;
    if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0 || t == QLatin1String("0"))
        return false;
    return ADefault;
}
inline QString BoolText(bool AValue) { return AValue ? QStringLiteral("True") : QStringLiteral("False"); }

// An old colour kept red in its low byte and its alpha apart; the result is an ARGB word.
inline quint32 ColorWithAlpha(qint64 AColor, double AAlpha)
{
    const quint32 old = quint32(AColor & 0xFFFFFFFF);
    const quint32 a = quint32(std::nearbyint(AAlpha * 255.0)) & 0xFF;
    return (a << 24) | ((old & 0xFF) << 16) | (old & 0xFF00) | ((old >> 16) & 0xFF);
}

inline QString UrlEncoded(const QString& AText) { return UrlEncodeSafe(AText); }

} // namespace comdataupdate
