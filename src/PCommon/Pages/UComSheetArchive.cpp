#include "PCommon/Pages/UComSheetArchive.h"

#include "PCommon/Pages/UWireZipArchive.h"
#include "Tavren/Tavren.Error.h"
#include "Tavren/Tavren.SystemUtils.h"
#include "Tavren/USysUtils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <pugixml.hpp>
#include <sstream>

namespace {

// The sheet may come from a file anyone wrote: its depth is bounded before anything
// walks it, and a refusal says why.
void ParseSheet(pugi::xml_document& ADoc, const QByteArray& AText)
{
    const TXmlReadResult r = ParseBoundedXml(ADoc, AText, pugi::parse_default);
    if (!r)
        throw ETavrenError(QStringLiteral("The component sheet cannot be read: %1").arg(r.Reason()));
    if (!ADoc.document_element())
        throw ETavrenError(QStringLiteral("The component sheet holds no element."));
}

// Indented for the archive, which people may read; raw where the text only goes on to the
// page (indentation grows with the square of the depth).
QByteArray SheetText(const pugi::xml_document& ADoc, unsigned AFormat)
{
    std::ostringstream out;
    ADoc.save(out, "  ", AFormat, pugi::encoding_utf8);
    return QByteArray::fromStdString(out.str());
}

// A picture's entry name inside the folder: a GUID and an extension, nothing that could
// name a place outside the folder it is extracted to.
bool IsBareEntryName(const QString& AName)
{
    return !AName.isEmpty() && !AName.contains(u'/') && !AName.contains(u'\\') && !AName.contains(QLatin1String(".."))
        && AName != QLatin1String(".") && !AName.contains(u':');
}

} // namespace

void PackComSheet(TZipArchive& AZip, const QString& ASheet)
{
    pugi::xml_document doc;
    ParseSheet(doc, ASheet.toUtf8());
    const QString folder = QLatin1String(KComSheetPictureFolder) + u'/';
    for (const pugi::xpath_node& found : doc.select_nodes("//URL")) {
        pugi::xml_node url = found.node();
        const QString path = QString::fromUtf8(url.text().get());
        if (path.isEmpty())
            continue;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            throw Exception(QStringLiteral("The picture file %1 cannot be read.").arg(path));
        // Every reference gets its own copy, also when two show the same file.
        const QString name = NewGuidStr() + (QFileInfo(path).suffix().isEmpty() ? QString() : u'.' + QFileInfo(path).suffix());
        AZip.Write(folder + name, file.readAll());
        url.text().set(name.toUtf8().constData());
    }
    AZip.Write(QStringLiteral("index.xml"), SheetText(doc, pugi::format_indent));
}

QString UnpackComSheet(const TZipArchive& AZip, const QString& AFolder, const std::function<void(const QString& AVersion)>& ACheck)
{
    pugi::xml_document doc;
    ParseSheet(doc, AZip.Read(QStringLiteral("index.xml")));
    if (ACheck)
        ACheck(QString::fromUtf8(doc.document_element().attribute("version").value()));
    for (const pugi::xpath_node& found : doc.select_nodes("//URL")) {
        pugi::xml_node url = found.node();
        const QString name = QString::fromUtf8(url.text().get());
        if (name.isEmpty())
            continue;
        // The text becomes a file name in the folder: it must not lead anywhere else.
        if (!IsBareEntryName(name))
            throw Exception(QStringLiteral("The archive names a picture outside its folder: %1").arg(name));
        QString entry = QLatin1String(KComSheetPictureFolder) + u'/' + name;
        if (!AZip.Contains(entry))
            entry = QLatin1String(KComSheetPictureFolder) + u'\\' + name;
        const QByteArray data = AZip.Read(entry);
        const QString target = QDir(AFolder).filePath(name);
        EnsureFileDirectory(target);
        QSaveFile out(target);
        if (!out.open(QIODevice::WriteOnly) || out.write(data) != data.size() || !out.commit())
            throw Exception(QStringLiteral("The picture %1 cannot be written.").arg(target));
        url.text().set(target.toUtf8().constData());
    }
    return QString::fromUtf8(SheetText(doc, pugi::format_raw));
}
