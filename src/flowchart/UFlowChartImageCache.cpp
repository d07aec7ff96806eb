/*
 * Keeps one picture per page as a PNG in a folder, with a table of entries in memory that an XML
 * index carries from one run to the next. Load fills the table and has to come before Save, which
 * writes nothing unless a load went through without error. Put writes the PNG first and enters it
 * in the table after; the two queries hand out an entry only while the page's random code and
 * those of its sources still match. The pictures themselves are not held in the table: QueryBitmap
 * reads the file at each call.
 */
#include "flowchart/UFlowChartImageCache.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QSet>
#include <cmath>
#include <pugixml.hpp>

#include "PCommon/Pages/UWireAbstractDocument.h"
#include "PWirefold/Caches/UWireCache.h"
#include "Tavren/Tavren.AppFolders.h"
#include "Tavren/Tavren.Error.h"
#include "Tavren/Tavren.Logger.h"
#include "Tavren/Tavren.SystemUtils.h"
#include "Tavren/USysUtils.h"
#include "components/kinds/UWirePageXmlBuild.h"

namespace {

const char* BoolText(bool AValue)
{
    return AValue ? "True" : "False";
}

QString IntRectText(const TLinkRect& R)
{
    return QStringLiteral("(%1,%2,%3,%4)").arg(R.Left).arg(R.Top).arg(R.Right).arg(R.Bottom);
}

// Takes back the text IntRectText writes. The parser yields floating-point edges, so each is
// rounded to the nearest whole number: 10.6 becomes 11.
TLinkRect TextIntRect(const QString& AText)
{
    const QRectF r = WireCache::TextRect(AText);
    return TLinkRect{int(std::lround(r.left())), int(std::lround(r.top())), int(std::lround(r.right())),
                     int(std::lround(r.bottom()))};
}

// Text that does not parse gives 0 and no error. An entry whose scale ends up as 0 then fails
// IsEqual for an ordinary scale such as 0.5 and is simply not used.
float ReadFloat(const pugi::xml_node& ANode, const char* AName)
{
    double v = 0;
    return TryStrToFloatInv(QString::fromUtf8(ANode.attribute(AName).as_string()), v) ? float(v) : 0.0f;
}

QString Text(const pugi::xml_node& ANode, const char* AName)
{
    return QString::fromUtf8(ANode.attribute(AName).as_string());
}

} // namespace

bool TFlowChartImageItem::IsEqual(const TFlowCacheQuery& Q) const
{
    // A scale may have gone through the index as text, so it is compared with a tolerance relative
    // to the smaller one, but at least 0.0001. For 2 and 2.0001 the tolerance is 0.0002 and they
    // match; for 0.5 and 0.5002 the floor of 0.0001 applies and they do not.
    const float tolerance = std::max(0.0001f, 0.0001f * std::min(std::fabs(Query.Scale), std::fabs(Q.Scale)));
    return Query.PageID == Q.PageID && Query.RandomCode == Q.RandomCode && std::fabs(Query.Scale - Q.Scale) <= tolerance
        && Query.Shell == Q.Shell;
}

QString TFlowChartImageItem::FileName(const QString& AFolder) const
{
    // The ID comes from a project file: only a plain token names a file as it is.
    return QDir(AFolder).filePath(WireCache::SafeID(Query.PageID) + QStringLiteral(".png"));
}

TFlowChartImageCache::TFlowChartImageCache(const QString& AFolder)
    : FFolder(AFolder.isEmpty() ? GetUIFlowCacheFolder() : AFolder)
{
}

// FIsLoaded stays as it was, so a Save right after clearing a loaded cache writes an index without
// items.
void TFlowChartImageCache::Clear()
{
    FCaches.clear();
}

void TFlowChartImageCache::Load()
{
    Clear();
    // Set before anything is read, so that a missing, oversized or other-version index still lets
    // Save write a new one. Only an exception below takes it back.
    FIsLoaded = true;
    const QString index = QDir(FFolder).filePath(QStringLiteral("Index.xml"));
    const QFileInfo info(index);
    if (!info.exists())
        return;
    if (info.size() > MaxIndexBytes) {
        // So large an index stands for thousands of pictures: start again.
        WireCache::DeleteFolderFiles(FFolder);
        return;
    }
    try {
        QFile file(index);
        if (!file.open(QIODevice::ReadOnly))
            throw Exception(QStringLiteral("Cannot read %1.").arg(index));
        const QByteArray bytes = file.readAll();
        pugi::xml_document doc;
        if (!ParseBoundedXml(doc, bytes, pugi::parse_default))
            throw Exception(QStringLiteral("The flow chart cache index is malformed."));
        const pugi::xml_node root = doc.document_element();
        // An index of another version counts as empty and is replaced at the next Save. A missing
        // attribute reads as 0 and ends here too.
        if (root.attribute("version").as_int() != 2)
            return;
        for (pugi::xml_node n : root.children()) {
            if (n.type() != pugi::node_element)
                continue;
            const QString id = Text(n, "ID");
            if (id.isEmpty())
                continue;
            auto item = std::make_shared<TFlowChartImageItem>();
            item->Query = {id, Text(n, "randomCode"), ReadFloat(n, "scale"), Text(n, "shell")};
            item->Origin = QPointF(ReadFloat(n, "originX"), ReadFloat(n, "originY"));
            // Save leaves out the "pages" and "linkAreas" elements when their lists are empty.
            // pugixml gives a null node for a missing child, whose range is empty, so the lists
            // stay empty here as well.
            for (pugi::xml_node p : n.child("pages").children("page"))
                item->List.append({Text(p, "ID"), Text(p, "randomCode"), Text(p, "isPage") == u"True"});
            for (pugi::xml_node a : n.child("linkAreas").children("linkArea"))
                item->LinkAreaList.append({TextIntRect(Text(a, "rect")), Text(a, "pageID")});
            // A repeated ID ends the reading: the first entry with that ID and those before it
            // stay usable, but the rest of the index is not read.
            if (FCaches.contains(id))
                throw Exception(QStringLiteral("The flow chart cache index holds %1 twice.").arg(id));
            FCaches.insert(id, item);
        }
    } catch (const std::exception& e) {
        // What was read is used; the index is not written back in this run.
        FIsLoaded = false;
        TLogger::GetInstance()->Error(QStringLiteral("Flow chart cache: ") + ExceptionMessage(e));
    }
}

void TFlowChartImageCache::Save()
{
    if (!FIsLoaded)
        return;
    try {
        pugi::xml_document doc;
        pugi::xml_node root = doc.append_child("wirefold");
        root.append_attribute("version") = 2;
        for (const auto& item : std::as_const(FCaches)) {
            // An entry whose picture file has gone is left out, so the next run does not load an
            // entry with nothing to show.
            if (!QFileInfo::exists(item->FileName(FFolder)))
                continue;
            pugi::xml_node n = root.append_child("item");
            // The temporary byte array lives until the end of the statement, and pugixml copies
            // the text on assignment, so the pointer need not outlast it.
            n.append_attribute("ID") = item->Query.PageID.toUtf8().constData();
            n.append_attribute("randomCode") = item->Query.RandomCode.toUtf8().constData();
            n.append_attribute("scale") = FloatToStrInv(item->Query.Scale).toUtf8().constData();
            n.append_attribute("shell") = item->Query.Shell.toUtf8().constData();
            n.append_attribute("originX") = FloatToStrInv(item->Origin.x()).toUtf8().constData();
            n.append_attribute("originY") = FloatToStrInv(item->Origin.y()).toUtf8().constData();
            if (!item->List.isEmpty()) {
                pugi::xml_node pages = n.append_child("pages");
                for (const TFlowCachePageItem& p : item->List) {
                    pugi::xml_node e = pages.append_child("page");
                    e.append_attribute("ID") = p.PageID.toUtf8().constData();
                    e.append_attribute("randomCode") = p.RandomCode.toUtf8().constData();
                    e.append_attribute("isPage") = BoolText(p.IsPage);
                }
            }
            if (!item->LinkAreaList.isEmpty()) {
                pugi::xml_node areas = n.append_child("linkAreas");
                for (const TLinkArea& a : item->LinkAreaList) {
                    pugi::xml_node e = areas.append_child("linkArea");
                    e.append_attribute("pageID") = a.PageID.toUtf8().constData();
                    e.append_attribute("rect") = IntRectText(a.Rect).toUtf8().constData();
                }
            }
        }
        QDir().mkpath(FFolder);
        WriteFileAtomically(QDir(FFolder).filePath(QStringLiteral("Index.xml")), SaveXmlToBytes(doc));
    } catch (const std::exception& e) {
        TLogger::GetInstance()->Error(QStringLiteral("Flow chart cache: ") + ExceptionMessage(e));
    }
}

QList<TFlowCachePageItem> TFlowChartImageCache::SourcesOf(TWirePage* APage)
{
    // The page's masters first (all a page without included pages lists), then each included
    // page with the masters it brings: the picture shows them all.
    QList<TFlowCachePageItem> out;
    // Shared by the page and its included pages, so a master is listed once, where it is first
    // met. If a page uses M1 and includes P2, which uses M1 and M2, the list is M1, P2, M2. The
    // queries compare lists element by element, so a change of order alone also makes an entry
    // stale.
    QSet<QString> masters;
    const auto addMasters = [&](TWirePage* APart) {
        for (TWireMasterPage* m : APart->GetUsingMasters())
            if (m && !masters.contains(m->ID())) {
                masters.insert(m->ID());
                out.append({m->ID(), m->RandomCode(), false});
            }
    };
    addMasters(APage);
    for (TWirePage* included : PagesIncludedBy(APage)) {
        out.append({included->ID(), included->RandomCode(), true});
        addMasters(included);
    }
    return out;
}

// The table holds one entry per page, so a picture made at scale 1 is not found for scale 2, and a
// Put at 2 replaces it. The file is not looked at here: QueryBitmap may still give a null image
// for an entry that was found. The entry belongs to the table, so the pointer must not be used
// after Clear, Load or a Put of the same page.
const TFlowChartImageItem* TFlowChartImageCache::Query(TWirePage* APage, const TFlowCacheQuery& AQuery)
{
    if (!APage)
        return nullptr;
    const auto it = FCaches.constFind(AQuery.PageID);
    if (it == FCaches.constEnd() || !(*it)->IsEqual(AQuery))
        return nullptr;
    // A master or an included page that the page shows may have changed while the page did not.
    if ((*it)->List != SourcesOf(APage))
        return nullptr;
    return it->get();
}

const TFlowChartImageItem* TFlowChartImageCache::Query(TWirePage* APage)
{
    if (!APage)
        return nullptr;
    // Link areas are kept in page coordinates: any scale and frame will do.
    const auto it = FCaches.constFind(APage->ID());
    if (it == FCaches.constEnd() || (*it)->Query.RandomCode != APage->RandomCode() || (*it)->List != SourcesOf(APage))
        return nullptr;
    return it->get();
}

// A null image means either that the file is missing or that it could not be decoded. In the
// second case it is removed, and once it is gone Save drops its entry from the index.
QImage TFlowChartImageCache::ReadBitmap(const QString& AFileName)
{
    if (!QFileInfo::exists(AFileName))
        return QImage();
    QImageReader reader(AFileName, "PNG");
    QImage image = reader.read();
    if (image.isNull())
        QFile::remove(AFileName);  // drawn anew next time
    return image;
}

QImage TFlowChartImageCache::QueryBitmap(const TFlowChartImageItem& AItem) const
{
    return ReadBitmap(AItem.FileName(FFolder));
}

// An empty array stands for a failed encoding; Put turns it into false.
QByteArray TFlowChartImageCache::EncodePng(const QImage& ABitmap)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    return ABitmap.save(&buffer, "PNG") ? bytes : QByteArray();
}

bool TFlowChartImageCache::Put(TWirePage* APage, const QImage& ABitmap, const QList<TLinkArea>& ALinkAreas,
                               float AScale, QPointF AOrigin, const QString& AShell, const QByteArray& APng)
{
    if (!APage || ABitmap.isNull())
        return false;
    auto item = std::make_shared<TFlowChartImageItem>();
    // The random code is read now, as are the sources further down, not when the picture was
    // drawn. The page and what it shows must therefore not change between drawing and this call,
    // or an old picture would pass as current.
    item->Query = {APage->ID(), APage->RandomCode(), AScale, AShell};
    item->LinkAreaList = ALinkAreas;
    item->Origin = AOrigin;
    // Bytes passed in are stored as they are and not compared with the bitmap, so the caller must
    // encode the same picture.
    const QByteArray png = APng.isEmpty() ? EncodePng(ABitmap) : APng;
    try {
        if (png.isEmpty())
            return false;
        QDir().mkpath(FFolder);
        WriteFileAtomically(item->FileName(FFolder), png);
    } catch (const std::exception& e) {
        TLogger::GetInstance()->Error(QStringLiteral("Flow chart cache: ") + ExceptionMessage(e));
        return false;
    }
    item->List = SourcesOf(APage);
    // Reached only after the file is written: when encoding or writing fails, the table keeps the
    // page's earlier entry.
    FCaches.insert(item->Query.PageID, item);
    return true;
}
