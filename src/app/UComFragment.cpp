/*
 * Carries a selection of components between pages as a zip archive. Export takes the active
 * group's selection as a sheet and a snapshot, packs both and writes the bytes to the chosen file.
 * Import runs the other way: it reads the file, unpacks the sheet with its pictures into the temp
 * folder, upgrades it and places the components at a screen point. Both need a page worker set
 * beforehand and ask for files through the dialog callbacks. Failures inside either one end in an
 * alert, not in an exception to the caller.
 */
#include "app/UComFragment.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QSaveFile>

#include "Libs/KvComs/UAlert.h"
#include "PCommon/Language/UMessageID.h"
#include "PCommon/Pages/UComSheetArchive.h"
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
} // namespace

void TComFragment::SetPageWorker(TWirePageWorker* AValue)
{
    // The worker is not owned: the QPointer turns null when it is destroyed, so a later export or
    // import raises instead of using a dangling pointer.
    FPageWorker = AValue;
}

QByteArray TComFragment::PackFragment(const QString& ASheet, const QByteArray& AThumbPng)
{
    TZipArchive zip;
    PackComSheet(zip, ASheet);
    // An empty thumbnail leaves the entry out; it has to be written before Commit, which yields
    // the finished bytes.
    if (!AThumbPng.isEmpty())
        zip.Write(QLatin1String(kThumbFolder) + u'/' + NewGuidStr() + QStringLiteral(".png"), AThumbPng);
    return zip.Commit();
}

QString TComFragment::UnpackFragment(const QByteArray& AFragment, const QString& AFolder)
{
    TZipArchive zip(AFragment, false);
    return UnpackComSheet(zip, AFolder, [](const QString& AVersion) {
        // Thrown as ETavrenError so that ImportFragment shows this very reason, not its general
        // failure text.
        if (AVersion.compare(QLatin1String(kVersion)) > 0)
            throw ETavrenError(MessageTexts[msgProjectOpenErrorByHighVersion]);
    });
}

void TComFragment::ExportFragment()
{
    // Raised outside the try block, so a missing worker reaches the caller rather than an alert.
    if (!FPageWorker)
        throw EAssertionFailed(QStringLiteral("Assertion failed: no page worker (UComFragment.cpp)"));
    try {
        FPageWorker->SavePageComsData(false);
        TWireGroup* group = FPageWorker->GetActiveGroup();
        if (!group || group->SelItems().isEmpty())
            return;
        const QString sheet = group->GetSelComXmlDataSheets();
        const QImage thumb = group->SnapComponents(group->SelItems());
        // Only a single selected component lends its name to the file; for several the proposal
        // stays empty.
        const QString proposed = group->SelItems().size() == 1 ? group->SelItems().first()->DisplayName() : QString();
        // An unset callback gives an empty name and so counts as a cancelled dialog.
        QString file = SelectSaveFile ? SelectSaveFile(FragmentFilter(), proposed) : QString();
        if (file.isEmpty())
            return;
        // Only a name without a suffix is completed: "login" becomes "login.cx", while "login.v2"
        // stays as typed.
        if (QFileInfo(file).suffix().isEmpty())
            file += QStringLiteral(".cx");
        QByteArray png;
        if (!thumb.isNull()) {
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            thumb.save(&buffer, "PNG");
        }
        const QByteArray fragment = PackFragment(sheet, png);
        // The folder must exist first, because QSaveFile creates its temporary file beside the
        // target.
        EnsureFileDirectory(file);
        // Written whole or not at all: a failed export leaves the target as it was.
        QSaveFile out(file);
        // The order matters: commit runs only after a complete write, so a short write never
        // replaces the target.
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
        // In a team project the page must have IsLockedEditor set, otherwise the import ends
        // silently before any dialog; a page without a document passes.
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
        // The point goes from screen to viewport, then to scene, then to page content.
        const QPointF content =
            FPageWorker->SceneToContent(area->ViewToScene(area->viewport()->mapFromGlobal(AScreenPoint)));
        // A repeater's cell refuses containers and repeaters: say so rather than do nothing.
        if (group->IsInRepeater() && !RepeaterAcceptsXML(sheet)) {
            TAlert::Ok(MessageTexts[msgFragmentImportRepeaterAlert]);
            return;
        }
        TWireComList made;
        // ImportCom gets the point relative to the group: content (120, 80) with a group offset of
        // (100, 50) gives (20, 30).
        group->ImportCom(sheet, made, content - group->PosOffset());
    } catch (const ETavrenError& e) {
        TAlert::Ok(e.Message());
    } catch (...) {
        TWireLogger::Submit(QStringLiteral("TPageFragment.ImportFragment"));
        TAlert::Ok(MessageTexts[msgFragmentImportFailure]);
    }
}
