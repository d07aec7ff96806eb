/*
 * Generates a project with noise for pictures and plain coloured thumbnails, and returns it as the
 * bytes of a written archive. BuildProject makes each page in a temporary document: it writes the
 * picture file, stores the page's XML, loads the page and then edits the loaded tree, and one
 * Write at the end packs everything. AFolder must be writable, and the picture files have to stay
 * there until that Write.
 */
#pragma once
// The generated project of the project-file benchmarks: pages of about 150 KB of XML,
// a 100 KB picture and a thumbnail each.
#include <QByteArray>
#include <QColor>
#include <QFile>
#include <QImage>
#include <QRandomGenerator>
#include <QString>
#include <pugixml.hpp>

#include "PCommon/Pages/UWireDocument.h"
#include "PCommon/Pages/UWirePageDocument.h"
#include "Tavren/USysUtils.h"

namespace benchproject {

constexpr int kPages = 200;
constexpr int kPageXmlBytes = 150 * 1024;
constexpr int kImageBytes = 100 * 1024;

// A page of components with varied attributes and texts, compressing about as real pages do.
inline QByteArray PageXml(int APage)
{
    // Seeding by page number repeats positions and texts from run to run, while the control IDs
    // are new each time.
    QRandomGenerator random(quint32(APage + 1));
    QByteArray xml = "<wireup version=\"5.3\" minAllowVersion=\"5.3\" platform=\"WtWeb\" defaultW=\"1100\" defaultH=\"6000\">\n"
                     "  <controls>\n";
    int index = 0;
    // The size is tested before each append, so a page ends past 153600 bytes by up to one control
    // and the closing tags.
    while (xml.size() < kPageXmlBytes) {
        xml += "    <control controlID=\"" + NewGuidStr().toUtf8() + "\" controlTypeID=\"Label\" x=\""
            + QByteArray::number(random.bounded(1000)) + "\" y=\"" + QByteArray::number(random.bounded(6000))
            + "\" w=\"" + QByteArray::number(20 + random.bounded(300)) + "\" h=\"24\" zOrder=\""
            + QByteArray::number(index++) + "\">\n      <caption>Item " + QByteArray::number(random.bounded(100000))
            + " of the list, price " + QByteArray::number(random.bounded(1000)) + ".99</caption>\n"
            + "      <fontColor>" + QByteArray::number(random.generate()) + "</fontColor>\n    </control>\n";
    }
    xml += "  </controls>\n</wireup>";
    return xml;
}

inline QByteArray BuildProject(const QString& AFolder)
{
    TWireDocument document;
    document.ProjectParam()->Params.WirePlatform = TWirePlatform::WtWeb;
    document.ProjectParam()->Params.FDefaultPageSize = QSize(1100, 6000);
    TNotificationSuspension suspension(&document);
    QImage thumb(160, 160, QImage::Format_ARGB32);
    for (int i = 0; i < kPages; ++i) {
        QByteArray image(kImageBytes, Qt::Uninitialized);
        QRandomGenerator random(quint32(1000 + i));
        // Fills 102400 / 4 = 25600 words, which covers the uninitialised buffer only while
        // kImageBytes is a multiple of 4. The seed differs per page, so the pictures do too.
        random.fillRange(reinterpret_cast<quint32*>(image.data()), image.size() / 4);
        const QString imageFile = AFolder + QStringLiteral("/image%1.png").arg(i);
        QFile file(imageFile);
        file.open(QIODevice::WriteOnly);
        file.write(image);
        file.close();
        auto* page = new TWirePage(document.MainModule(), NewGuidStr());
        page->SetTitle(QStringLiteral("Page %1").arg(i));
        document.MainModule()->AddNode(page, false, false);
        // The XML has to be in the store before LoadPage, and the page loaded before a control is
        // appended to its tree.
        document.GetDataStore()->AddResource(page->GetPath(), PageXml(i));
        page->LoadPage();
        // A picture placed on the page: a file path until the save stores it as an asset.
        pugi::xml_node control = page->PageDocument()->GetControlsData().append_child("control");
        control.append_attribute("controlTypeID") = "Image";
        control.append_child("URL").text().set(imageFile.toUtf8().constData());
        thumb.fill(QColor::fromRgb(QRandomGenerator::global()->generate()));
        page->SetThumb(thumb);
    }
    QByteArray archive;
    document.Write(&archive, true, true);
    return archive;
}

} // namespace benchproject
