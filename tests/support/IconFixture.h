/*
 * Builds icon archives in memory, with no files on disk. An item list supplies both the entry
 * names and the index, so the two agree; Archive then packs the pictures and index.xml into one
 * zip. PngArchive and SvgArchive do this for the two kinds, and their parameters vary the names,
 * codes and index attributes. IndexXml and Archive can also be called directly with lists that do
 * not match.
 */
#pragma once
// A small icon library made in the test: three icons in two groups, as a bitmap archive
// (PNG entries) or a vector archive (SVG glyph entries), with hostile variants.
#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QPainter>
#include <QString>
#include <QStringList>

#include "PCommon/Pages/UWireZipArchive.h"

namespace iconfixture {

// A square picture whose left half has the colour and whose right half stays transparent: at size
// 8, a block 4 wide and 8 high.
inline QByteArray PngBytes(QColor AColor, int ASize = 8)
{
    QImage img(ASize, ASize, QImage::Format_ARGB32);
    // A new QImage has uninitialised pixels, so the untouched half must be cleared.
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.fillRect(0, 0, ASize / 2, ASize, AColor);
    // Ends painting before the image is saved.
    p.end();
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return bytes;
}

// A square outline inset on each side of a 24 by 24 box. An inset of 2 gives the path M2
// 2H22V22H2Z.
inline QByteArray GlyphSvg(int AInset = 2)
{
    return QStringLiteral(R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24"><path d="M%1 %1H%2V%2H%1Z"/></svg>)")
        .arg(AInset)
        .arg(24 - AInset)
        .toUtf8();
}

// ID serves as the file name in the archive and as the item's id in the index.
struct TItem {
    QString ID;
    QString Group;
    QString En;
};

// Texts go into the XML unescaped, so a name, group or search key holding & or < would make it
// malformed.
inline QByteArray IndexXml(const QString& AName, const QList<TItem>& AItems, const QString& ASortType = QStringLiteral("StNone"),
                           const QString& AOwnerType = QStringLiteral("CtSystem"))
{
    // The text starts with a byte order mark, which toUtf8 writes as the bytes EF BB BF.
    QString xml = QStringLiteral("\xFEFF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Assets>\n");
    // Only a null name leaves the Name attribute out; an empty but non-null one writes Name="".
    xml += QStringLiteral("<params %1OwnerType=\"%2\" SortType=\"%3\" LibType=\"x\"/>\n")
               .arg(AName.isNull() ? QString() : QStringLiteral("Name=\"%1\" ").arg(AName), AOwnerType, ASortType);
    xml += QStringLiteral("<groups>\n<group name=\"Direction/Arrow\" priority=\"5\" langKey=\"IconTagDirection_Arrow\"/>\n"
                          "<group name=\"Letter\" priority=\"6\" langKey=\"IconTagLetter\"/>\n</groups>\n<items>\n");
    for (const TItem& i : AItems)
        xml += QStringLiteral("<item id=\"%1\"><group>%2</group><searchKey><zhCN>zh</zhCN><enUS>%3</enUS><zhSpell>py</zhSpell></searchKey></item>\n")
                   .arg(i.ID, i.Group, i.En);
    xml += QStringLiteral("</items>\n</Assets>\n");
    return xml.toUtf8();
}

// Three bitmap icons: two arrows and a letter.
inline QList<TItem> PngItems(const QString& APrefix = QString())
{
    return {{APrefix + QStringLiteral("Back.png"), QStringLiteral("Direction/Arrow"), QStringLiteral("back,arrow,left")},
            {APrefix + QStringLiteral("Next.png"), QStringLiteral("Direction/Arrow"), QStringLiteral("next,arrow,right")},
            {APrefix + QStringLiteral("A.png"), QStringLiteral("Letter"), QStringLiteral("letter,a")}};
}

// Names are consecutive codes in upper-case hexadecimal: 0xE900 gives E900.svg, E901.svg and
// E902.svg. The suffix is added after toUpper and so stays lower case.
inline QList<TItem> SvgItems(int AFirstCode = 0xE900)
{
    return {{QString::number(AFirstCode, 16).toUpper() + QStringLiteral(".svg"), QStringLiteral("Direction/Arrow"),
             QStringLiteral("arrow,up")},
            {QString::number(AFirstCode + 1, 16).toUpper() + QStringLiteral(".svg"), QStringLiteral("Direction/Arrow"),
             QStringLiteral("arrow,down")},
            {QString::number(AFirstCode + 2, 16).toUpper() + QStringLiteral(".svg"), QStringLiteral("Letter"),
             QStringLiteral("letter,b")}};
}

// Entries are written in the order given and the index last; nothing checks that they match.
inline QByteArray Archive(const QByteArray& AIndex, const QList<QPair<QString, QByteArray>>& AEntries)
{
    TZipArchive zip;
    for (const auto& e : AEntries)
        zip.Write(e.first, e.second);
    zip.Write(QStringLiteral("index.xml"), AIndex);
    return zip.Commit();
}

// Both PngItems calls take the same prefix, which keeps entry names and index ids equal. The null
// name passed to IndexXml means this index has no Name attribute.
inline QByteArray PngArchive(const QString& APrefix = QString(), const QString& ASortType = QStringLiteral("StNone"),
                             const QString& AOwnerType = QStringLiteral("CtSystem"))
{
    QList<QPair<QString, QByteArray>> entries;
    for (const TItem& i : PngItems(APrefix))
        entries.append({i.ID, PngBytes(Qt::black)});
    return Archive(IndexXml(QString(), PngItems(APrefix), ASortType, AOwnerType), entries);
}

// The three entries hold the same glyph and differ only by name. AFirstCode has to reach both
// SvgItems calls, or the index would list files the archive lacks.
inline QByteArray SvgArchive(const QString& AName, int AFirstCode = 0xE900)
{
    QList<QPair<QString, QByteArray>> entries;
    for (const TItem& i : SvgItems(AFirstCode))
        entries.append({i.ID, GlyphSvg()});
    return Archive(IndexXml(AName, SvgItems(AFirstCode)), entries);
}

} // namespace iconfixture
