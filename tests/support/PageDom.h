#pragma once
// The page's components as canonical XML (elements with their attributes sorted by name),
// for comparing a page before and after edits as DOM rather than as text.
#include <QString>
#include <QStringList>
#include <algorithm>
#include <pugixml.hpp>
#include <utility>
#include <vector>

#include "components/model/UWireGroup.h"
#include "components/model/UWorkerCanvas.h"

namespace testsupport_dom {
inline void Canonical(const pugi::xml_node& ANode, QString& AOut, int ADepth)
{
    const QString indent(ADepth * 2, QLatin1Char(' '));
    if (ANode.type() == pugi::node_pcdata || ANode.type() == pugi::node_cdata) {
        const QString text = QString::fromUtf8(ANode.value()).trimmed();
        if (!text.isEmpty())
            AOut += indent + text + QLatin1Char('\n');
        return;
    }
    if (ANode.type() != pugi::node_element)
        return;
    std::vector<std::pair<QString, QString>> attrs;
    for (const pugi::xml_attribute& a : ANode.attributes())
        attrs.emplace_back(QString::fromUtf8(a.name()), QString::fromUtf8(a.value()));
    std::sort(attrs.begin(), attrs.end());
    AOut += indent + QLatin1Char('<') + QString::fromUtf8(ANode.name());
    for (const auto& [n, v] : attrs)
        AOut += QStringLiteral(" %1=\"%2\"").arg(n, v);
    AOut += QStringLiteral(">\n");
    for (const pugi::xml_node& c : ANode.children())
        Canonical(c, AOut, ADepth + 1);
}
} // namespace testsupport_dom

// The canonical form of an XML text (the elements below its root), empty for bad XML.
inline QString CanonicalXml(const QString& AXml)
{
    pugi::xml_document doc;
    const QByteArray utf8 = AXml.toUtf8();
    if (!doc.load_buffer(utf8.constData(), size_t(utf8.size())))
        return QString();
    QString out;
    for (const pugi::xml_node& c : doc.document_element().children())
        testsupport_dom::Canonical(c, out, 0);
    return out;
}

// The root group's components, in order, as canonical XML.
inline QString PageDom(IPageWorkerCanvas* AWorker)
{
    QString xml = QStringLiteral("<page>");
    for (TWireComponent* c : AWorker->RootGroup()->Items())
        xml += ComponentXmlText(c);
    return CanonicalXml(xml + QStringLiteral("</page>"));
}

// Empty when the two canonical texts are equal, else the first line that differs.
inline QString DomDifference(const QString& AExpected, const QString& AActual)
{
    if (AExpected == AActual)
        return QString();
    const QStringList e = AExpected.split(QLatin1Char('\n')), a = AActual.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < std::max(e.size(), a.size()); ++i) {
        const QString el = i < e.size() ? e[i] : QStringLiteral("<end>");
        const QString al = i < a.size() ? a[i] : QStringLiteral("<end>");
        if (el != al)
            return QStringLiteral("line %1: expected %2, found %3").arg(i + 1).arg(el.trimmed(), al.trimmed());
    }
    return QStringLiteral("different");
}

// The top-level components of a canonical text, sorted: equal sets whatever their order.
inline QStringList DomComponentSet(const QString& ACanonical)
{
    QStringList items;
    for (const QString& line : ACanonical.split(QLatin1Char('\n'))) {
        if (!line.startsWith(QLatin1Char(' ')) && !line.isEmpty())
            items.append(line);
        else if (!items.isEmpty())
            items.last() += QLatin1Char('\n') + line;
    }
    items.sort();
    return items;
}
