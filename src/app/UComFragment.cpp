#include "app/UComFragment.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QSaveFile>
#include <pugixml.hpp>
#include <sstream>

#include "Libs/KvComs/UAlert.h"
#include "PCommon/Language/UMessageID.h"
#include "PCommon/Pages/UWireDocumentCompatibile.h"
#include "PCommon/Pages/UWirePages.h"
#include "PCommon/Pages/UWireZipArchive.h"
#include "Tavren/Service/UWireLoggers.h"
#include "Tavren/Tavren.AppFolders.h"
#include "Tavren/Tavren.Error.h"
#include "Tavren/Tavren.SystemUtils.h"
#include "Tavren/USysUtils.h"
#include "components/model/UWireGroup.h"
#include "components/model/UWireRepeaterIntf.h"
#include "editor/canvas/UWirePageWorkScrollArea.h"
#include "editor/canvas/UWirePageWorker.h"

namespace {
QString FragmentFilter()
{
    // The message keeps the filter in its "(text)|pattern" form; the dialogs want the text.
    return MessageTexts[msgFragmentControlExtension].section(u'|', 0, 0);
}

// The sheet comes from a file anyone may have written: its depth is bounded before
// anything walks it, and a refusal says why to the user.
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

void TComFragment::SetPageWorker(TWirePageWorker* AValue)
{
    FPageWorker = AValue;
}

QByteArray TComFragment::PackFragment(const QString& ASheet, const QByteArray& AThumbPng)
{
    pugi::xml_document doc;
    ParseSheet(doc, ASheet.toUtf8());
    TZipArchive zip;
    const QString folder = QLatin1String(kPictureFolder) + u'/';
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
        zip.Write(folder + name, file.readAll());
        url.text().set(name.toUtf8().constData());
    }
    zip.Write(QStringLiteral("index.xml"), SheetText(doc, pugi::format_indent));
    if (!AThumbPng.isEmpty())
        zip.Write(QLatin1String(kThumbFolder) + u'/' + NewGuidStr() + QStringLiteral(".png"), AThumbPng);
    return zip.Commit();
}

QString TComFragment::UnpackFragment(const QByteArray& AFragment, const QString& AFolder)
{
    TZipArchive zip(AFragment, false);
    pugi::xml_document doc;
    ParseSheet(doc, zip.Read(QStringLiteral("index.xml")));
    const QString version = QString::fromUtf8(doc.document_element().attribute("version").value());
    if (version.compare(QLatin1String(kVersion)) > 0)
        throw ETavrenError(MessageTexts[msgProjectOpenErrorByHighVersion]);
    for (const pugi::xpath_node& found : doc.select_nodes("//URL")) {
        pugi::xml_node url = found.node();
        const QString name = QString::fromUtf8(url.text().get());
        if (name.isEmpty())
            continue;
        // The text becomes a file name in the folder: it must not lead anywhere else.
        if (!IsBareEntryName(name))
            throw Exception(QStringLiteral("The fragment names a picture outside its folder: %1").arg(name));
        QString entry = QLatin1String(kPictureFolder) + u'/' + name;
        if (!zip.Contains(entry))
            entry = QLatin1String(kPictureFolder) + u'\\' + name;
        const QByteArray data = zip.Read(entry);
        const QString target = QDir(AFolder).filePath(name);
        EnsureFileDirectory(target);
        QSaveFile out(target);
        if (!out.open(QIODevice::WriteOnly) || out.write(data) != data.size() || !out.commit())
            throw Exception(QStringLiteral("The picture %1 cannot be written.").arg(target));
        url.text().set(target.toUtf8().constData());
    }
    return QString::fromUtf8(SheetText(doc, pugi::format_raw));
}

void TComFragment::ExportFragment()
{
    if (!FPageWorker)
        throw EAssertionFailed(QStringLiteral("Assertion failed: no page worker (UComFragment.cpp)"));
    try {
        FPageWorker->SavePageComsData(false);
        TWireGroup* group = FPageWorker->GetActiveGroup();
        if (!group || group->SelItems().isEmpty())
            return;
        const QString sheet = group->GetSelComXmlDataSheets();
        const QImage thumb = group->SnapComponents(group->SelItems());
        const QString proposed = group->SelItems().size() == 1 ? group->SelItems().first()->DisplayName() : QString();
        QString file = SelectSaveFile ? SelectSaveFile(FragmentFilter(), proposed) : QString();
        if (file.isEmpty())
            return;
        if (QFileInfo(file).suffix().isEmpty())
            file += QStringLiteral(".cx");
        QByteArray png;
        if (!thumb.isNull()) {
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            thumb.save(&buffer, "PNG");
        }
        const QByteArray fragment = PackFragment(sheet, png);
        EnsureFileDirectory(file);
        // Written whole or not at all: a failed export leaves the target as it was.
        QSaveFile out(file);
        if (!out.open(QIODevice::WriteOnly) || out.write(fragment) != fragment.size() || !out.commit())
            throw Exception(QStringLiteral("The fragment %1 cannot be written.").arg(file));
    } catch (const ETavrenError& e) {
        TAlert::Ok(e.Message());
    } catch (...) {
        TWireLogger::Submit(QStringLiteral("TPageFragment.ExportFragment"));
        TAlert::Ok(MessageTexts[msgFragmentExportFailure]);
    }
}

void TComFragment::ImportFragment(const QPoint& AScreenPoint)
{
    if (!FPageWorker)
        throw EAssertionFailed(QStringLiteral("Assertion failed: no page worker (UComFragment.cpp)"));
    try {
        TWirePage* page = FPageWorker->CurrentPage();
        TWireAbstractDocument* doc = page ? page->GetDocument() : nullptr;
        if (!page || (doc && doc->IsTeamProjectType() && !page->IsLockedEditor()))
            return;
        const QString file = SelectOpenFile ? SelectOpenFile(FragmentFilter()) : QString();
        if (file.isEmpty())
            return;
        QFile in(file);
        if (!in.open(QIODevice::ReadOnly))
            throw Exception(QStringLiteral("The fragment %1 cannot be read.").arg(file));
        const QString sheet = UpgradeXmlData(UnpackFragment(in.readAll(), GetTempFolder()), 3);
        TWireGroup* group = FPageWorker->GetActiveGroup();
        if (!group)
            return;
        TWirePageWorkScrollArea* area = FPageWorker->ScrollArea();
        const QPointF content =
            FPageWorker->SceneToContent(area->ViewToScene(area->viewport()->mapFromGlobal(AScreenPoint)));
        // A repeater's cell refuses containers and repeaters: say so rather than do nothing.
        if (group->IsInRepeater() && !RepeaterAcceptsXML(sheet)) {
            TAlert::Ok(MessageTexts[msgFragmentImportRepeaterAlert]);
            return;
        }
        TWireComList made;
        group->ImportCom(sheet, made, content - group->PosOffset());
    } catch (const ETavrenError& e) {
        TAlert::Ok(e.Message());
    } catch (...) {
        TWireLogger::Submit(QStringLiteral("TPageFragment.ImportFragment"));
        TAlert::Ok(MessageTexts[msgFragmentImportFailure]);
    }
}
