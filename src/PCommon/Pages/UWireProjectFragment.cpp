/*
 * Copies pages between projects through a separate fragment document, and packs a whole project as
 * a template zip. An export clones nodes and the masters they refer to into a new document,
 * serialises it in memory and writes it in one atomic step. An import opens the file as a
 * temporary document, checks platform and page size, fits the pages to the project, then clones
 * the missing masters and after them the nodes. The template code reuses the page export, adds
 * pictures and an index, and hands the zip to an upload hook. Callbacks live in two mutex-guarded
 * globals that are copied before use.
 */
#include "PCommon/Pages/UWireProjectFragment.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <mutex>

#include "PCommon/Language/UMessageID.h"
#include "PCommon/Pages/UWireDocument.h"
#include "PCommon/Pages/UWireDocumentReader.h"
#include "PCommon/Pages/UWirePageDocument.h"
#include "PCommon/Pages/UWirePages.h"
#include "PCommon/Pages/UWireProjectFile.h"
#include "PCommon/Pages/UWireZipArchive.h"
#include "Tavren/Service/UWireLoggers.h"
#include "Tavren/Tavren.AppFolders.h"
#include "Tavren/USysUtils.h"

namespace fragmentdetail {

std::mutex HookMutex;
TProjectFragment::TUserInterface UserInterface;

// Returns a copy, so the mutex is free again before a callback runs. Calling one under the lock
// would block other commands while a dialog is open, and would deadlock if it called
// SetUserInterface.
TProjectFragment::TUserInterface Hooks()
{
    std::lock_guard lock(HookMutex);
    return UserInterface;
}

// The manager's status is psWorking for the operation's length, also on error.
class TWorking {
public:
    // Not made for nesting: the destructor sets psNormal whatever the status was before, so an
    // inner instance would end the outer one's working state early.
    explicit TWorking(TProjectManager* AManager) : FManager(AManager) { FManager->SetWorkerStatus(TWorkerStatus::psWorking); }
    ~TWorking() { FManager->SetWorkerStatus(TWorkerStatus::psNormal); }
    TWorking(const TWorking&) = delete;
    TWorking& operator=(const TWorking&) = delete;

private:
    TProjectManager* FManager;
};

// Visits a node before its children and goes on below pages too, since a page can hold further
// pages.
void ForEachPageAtOrBelow(TWireAbstractNode* ANode, const std::function<void(TWireAbstractNode*)>& AProc)
{
    if (ANode->IsPage())
        AProc(ANode);
    for (TWireAbstractNode* child : ANode->NodeItems())
        ForEachPageAtOrBelow(child, AProc);
}

// Replaces only the first "%s" and does not scan the inserted value: "Under %s?" filled with "A%s"
// gives "Under A%s?". A text without the placeholder comes back unchanged.
QString Fill(QString AText, const QString& AValue)
{
    const qsizetype at = AText.indexOf(QLatin1String("%s"));
    return at < 0 ? AText : AText.replace(at, 2, AValue);
}

// DoImport treats these two platforms as interchangeable and fits their pages by orientation.
bool IsPhoneOrTablet(TWirePlatform APlatform)
{
    return APlatform == TWirePlatform::WtMobile || APlatform == TWirePlatform::WtPad;
}

} // namespace fragmentdetail

using namespace fragmentdetail;

void TProjectFragment::SetUserInterface(TUserInterface AInterface)
{
    std::lock_guard lock(HookMutex);
    UserInterface = std::move(AInterface);
}

void TProjectFragment::ShowMessage(const QString& AText) const
{
    if (FManager->PromptAlert())
        FManager->PromptAlert()->Alert(AText);
}

// The fragment carries the project's parameters because DoImport compares platform and page size
// against them. The ID is new on each call, so two exports of one project differ in it.
std::unique_ptr<TWireDocument> TProjectFragment::NewFragmentDocument() const
{
    const TWireDocument* source = FManager->GetDocument();
    auto fragment = std::make_unique<TWireDocument>();
    fragment->SetDocumentType(TDocumentType::dtFragment);
    fragment->PageParam()->Version = QLatin1String(CurrentPageVersion);
    fragment->PageParam()->MinAllowVersion = QLatin1String(CurrentPageVersion);
    fragment->ProjectParam()->Params = source->ProjectParam()->Params;
    fragment->ProjectParam()->ID = NewGuidStr();
    fragment->ProjectParam()->Title = source->ProjectParam()->Title;
    fragment->PreviewParam()->Assign(*source->PreviewParam());
    fragment->MainModule()->SetTitle(source->ProjectParam()->Title);
    return fragment;
}

// Copies the masters one page refers to. An ID the project no longer knows is skipped without an
// error, and so is a node that is not a TWirePage.
void TProjectFragment::CopyRefMasters(TWireAbstractNode* APage, TWireDocument& AFragment) const
{
    auto* page = dynamic_cast<TWirePage*>(APage);
    if (!page)
        return;
    for (const QString& id : page->PageDocument()->GetAllRefMasterID()) {
        TWireAbstractNode* master = FManager->GetDocument()->MasterModule()->FindNodeByID(id);
        // The second test keeps a master used by several pages from being added twice. It compares
        // IDs, so it relies on the clone keeping the ID of its master.
        if (!master || AFragment.MasterModule()->FindNodeByID(id))
            continue;
        TWireAbstractNode* clone = master->Clone(false, false);
        if (!clone)
            throw Exception(QStringLiteral("UnKnown Error."));
        AFragment.MasterModule()->AddNode(clone, false, true);
    }
}

void TProjectFragment::CopyRefMastersBelow(TWireAbstractNode* ANode, TWireDocument& AFragment) const
{
    ForEachPageAtOrBelow(ANode, [&](TWireAbstractNode* APage) { CopyRefMasters(APage, AFragment); });
}

void TProjectFragment::ExportFragment()
{
    // Has to come before the export reads the document: whatever the open page stores on this
    // event would otherwise be missing from the clones.
    FManager->Events()->DoProjectPageChangeEvent(FManager->Display() ? FManager->Display()->GetCurrentOpenPage() : nullptr,
                                                 TPageChangeMode::PmOnlySave);
    IProjectDisplay* display = FManager->Display();
    QString proposed;
    if (display) {
        display->RefreshSelectedPages();
        const QList<TWireAbstractNode*> selected = display->GetSelectedPages();
        if (!selected.isEmpty())
            proposed = selected.first()->Title();
    }
    // A hook that is not set counts as a cancelled dialog, and the command ends without a message.
    const auto hooks = Hooks();
    QString file = hooks.SelectExportFile ? hooks.SelectExportFile(proposed) : QString();
    if (file.isEmpty())
        return;
    // A bare name such as "a.wz" lands in the user's documents folder instead of the process's
    // current directory.
    if (QFileInfo(file).isRelative())
        file = QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)).absoluteFilePath(file);
    try {
        ExportFragmentThrowError(file);
        ShowMessage(MessageTexts[msgProjectFragmentExportSuccess]);
    } catch (const ETavrenError& e) {
        // The text of an ETavrenError, such as a failed file write, reaches the user as it is.
        // Other exceptions are logged with their detail and shown as a general failure.
        ShowMessage(e.Message());
    } catch (const std::exception& e) {
        TWireLogger::Submit(QStringLiteral("TProjectFragment.ExportFragment"), QString::fromLocal8Bit(e.what()));
        ShowMessage(MessageTexts[msgFragmentExportFailure]);
    }
}

void TProjectFragment::ExportFragmentThrowError(const QString& AFileName)
{
    TWorking working(FManager);
    IProjectDisplay* display = FManager->Display();
    QList<TWireAbstractNode*> selected;
    if (display) {
        display->UpdatePageItemIndex();
        display->RefreshSelectedPages();
        selected = display->GetSelectedPages();
    }
    // Without a display the selection stays empty, so that case ends here too.
    if (AFileName.isEmpty() || selected.isEmpty())
        throw Exception(QStringLiteral("UnKnown Error."));
    TWireDocument* source = FManager->GetDocument();
    std::unique_ptr<TWireDocument> fragment = NewFragmentDocument();
    {
        // Both guards cover the cloning of nodes and masters and end with this block, before the
        // fragment is serialised.
        TNotificationSuspension suspension(source);
        TCloneBracket bracket(source->CloneHubs());
        const auto addClone = [&](TWireAbstractNode* ANode) {
            TWireAbstractNode* clone = ANode->Clone(true, true);
            // A clone that fails aborts the whole export while nothing has been written yet.
            if (!clone)
                throw Exception(QStringLiteral("UnKnown Error."));
            fragment->MainModule()->AddNode(clone, true, true);
        };
        // With only the root selected, its children are cloned one by one into the fragment's own
        // root; cloning the root itself would put a main module inside a main module.
        if (selected.size() == 1 && selected.first() == source->MainModule()) {
            for (TWireAbstractNode* child : source->MainModule()->NodeItems())
                addClone(child);
            CopyRefMastersBelow(source->MainModule(), *fragment);
        } else {
            for (TWireAbstractNode* node : selected) {
                addClone(node);
                CopyRefMastersBelow(node, *fragment);
            }
        }
    }
    // The fragment is serialised completely before the disk is touched, so an error in Write
    // cannot affect an existing file.
    QByteArray bytes;
    fragment->Write(&bytes, true, true);
    // The temporary file is created beside the target, so the folder has to exist first. If it
    // cannot be made, the write below raises.
    QDir().mkpath(QFileInfo(AFileName).absolutePath());
    // Written aside and renamed: a failed export leaves the chosen file as it was.
    WriteProjectFileAtomically(AFileName, bytes);
}

// Builds a separate document for each page, so a master used by three pages is stored in three
// fragments. Any failure leaves as one ETavrenError with a fixed text.
void TProjectFragment::ExportEveryPageFragment(TZipArchive& AZip)
{
    try {
        TWorking working(FManager);
        TWireDocument* source = FManager->GetDocument();
        QList<TWireAbstractNode*> pages;
        // Appends a page after the pages below it: page A holding page B gives B, A. CollectPages
        // walks in the same order.
        std::function<void(TWireAbstractNode*)> collect = [&](TWireAbstractNode* ANode) {
            for (TWireAbstractNode* child : ANode->NodeItems()) {
                collect(child);
                if (child->IsPage())
                    pages.append(child);
            }
        };
        collect(source->MainModule());
        TNotificationSuspension suspension(source);
        for (TWireAbstractNode* page : pages) {
            std::unique_ptr<TWireDocument> fragment = NewFragmentDocument();
            {
                // The bracket is opened anew for each page, whereas the notification suspension
                // above spans the whole loop.
                TCloneBracket bracket(source->CloneHubs());
                TWireAbstractNode* clone = page->Clone(false, true);
                if (!clone)
                    throw Exception(QStringLiteral("UnKnown Error."));
                fragment->MainModule()->AddNode(clone, true, true);
                CopyRefMasters(page, *fragment);
            }
            QByteArray bytes;
            fragment->Write(&bytes, true, true);
            // The page ID is the link between the entries: WriteTemplateZip stores the picture
            // under the same name with ".png" and lists both names in its index.
            AZip.Write(QStringLiteral("pages/") + page->ID() + QStringLiteral(".wz"), bytes);
        }
    } catch (...) {
        throw ETavrenError(QStringLiteral("#导出项目失败。"));
    }
}

void TProjectFragment::ImportFragment()
{
    const auto hooks = Hooks();
    const QString file = hooks.SelectImportFile ? hooks.SelectImportFile() : QString();
    if (file.isEmpty())
        return;
    if (!QFileInfo::exists(file)) {
        ShowMessage(MessageTexts[msgFileNotFound]);
        return;
    }
    ImportFile(file);
}

// Unlike the command with the dialog, this one ignores a missing file without telling the user.
void TProjectFragment::ImportFragment(const QString& AFilePath)
{
    if (QFileInfo::exists(AFilePath))
        ImportFile(AFilePath);
}

// Settles target and consent first and only then changes the manager's status and the display.
// Errors from any of these steps end in a message here and do not reach the caller.
void TProjectFragment::ImportFile(const QString& AFilePath)
{
    try {
        IProjectDisplay* display = FManager->Display();
        if (!display)
            throw Exception(QStringLiteral("UnKnown Error."));
        display->RefreshSelectedPages();
        const QList<TWireAbstractNode*> selected = display->GetSelectedPages();
        // With several nodes selected, the import goes under the first.
        TWireAbstractNode* target = selected.isEmpty() ? nullptr : selected.first();
        QString question;
        // A page or a folder may receive the import, the trash module may not. An empty selection
        // leaves the target null; dynamic_cast of null gives null, so it falls through to the
        // error as well.
        if (target && target->IsPage())
            question = Fill(MessageTexts[msgProjectFragmentBeforePageChildAlert], target->Title());
        else if (dynamic_cast<TWireModule*>(target) && !dynamic_cast<TWireMainTrashModule*>(target))
            question = Fill(MessageTexts[msgProjectFragmentBeforeFloderChildAlert], target->Title());
        else
            throw Exception(QStringLiteral("UnKnown Error."));
        const auto hooks = Hooks();
        // A missing hook counts as No, so nothing is imported without an explicit yes.
        if (!hooks.AskYesNo || !hooks.AskYesNo(question))
            return;
        TWorking working(FManager);
        // Each call is matched by one AfterImportFragment: with the target and the added nodes on
        // success, with null and an empty list on failure. The error is then rethrown for the
        // handlers below. Declining the page size question counts as success with an empty list.
        display->BeforeImportFragment();
        QList<TWireAbstractNode*> added;
        try {
            added = DoImport(AFilePath, target);
        } catch (...) {
            display->AfterImportFragment(nullptr, {});
            throw;
        }
        display->AfterImportFragment(target, added);
    } catch (const ETavrenError& e) {
        ShowMessage(e.Message());
    } catch (const std::exception& e) {
        TWireLogger::Submit(QStringLiteral("TProjectFragment.ImprotFragment"), QString::fromLocal8Bit(e.what()));
        ShowMessage(MessageTexts[msgFragmentImportFailure]);
    }
}

// The opened fragment is a local that is destroyed on return, so the project receives clones and
// not the fragment's own nodes. The checks and the resizing touch only the fragment; the project
// changes from the master loop on.
QList<TWireAbstractNode*> TProjectFragment::DoImport(const QString& AFilePath, TWireAbstractNode* ATarget)
{
    TWireDocument* project = FManager->GetDocument();
    QByteArray bytes = ReadProjectFile(AFilePath, MaxProjectFileSize);
    TWireDocument fragment;
    fragment.SetDocumentType(TDocumentType::dtFragment);
    fragment.Open(&bytes, TDocumentOpenMode::omReadWrite, QString());
    fragment.ProjectParam()->ProjectType = project->ProjectParam()->ProjectType;

    const TWireProjectParams& own = project->ProjectParam()->Params;
    const TWireProjectParams& theirs = fragment.ProjectParam()->Params;
    // Equal platforms pass, and so do phone and tablet in either direction. WtMobile into WtPad is
    // accepted, WtCustom into WtMobile is refused.
    if (own.WirePlatform != theirs.WirePlatform && (!IsPhoneOrTablet(own.WirePlatform) || !IsPhoneOrTablet(theirs.WirePlatform)))
        throw ETavrenError(Fill(MessageTexts[msgProjectFragmentPlatformNotCompatible], WireEnumName(theirs.WirePlatform)));
    // Returning here leaves the project as it was, because nothing has been added yet.
    if (!IsSamePageSize(own, theirs)) {
        const auto hooks = Hooks();
        if (!hooks.AskYesNo || !hooks.AskYesNo(MessageTexts[msgProjectFragmentPageSizeNotEqual]))
            return {};
    }
    const int w = own.FDefaultPageSize.width();
    const int h = own.FDefaultPageSize.height();
    const bool projectLandscape = own.ScreenOrientation == TWireScreenOrientation::WoLandscape;
    // The pages are resized inside the fragment, before cloning, so the clones arrive with their
    // final size. The static_cast relies on the walk passing only nodes whose IsPage is true.
    ForEachPageAtOrBelow(fragment.MainModule(), [&](TWireAbstractNode* ANode) {
        Pages::TWirePageDocument* page = static_cast<TWirePage*>(ANode)->PageDocument();
        page->SetDefaultPageSize(own.FDefaultPageSize);
        // The width is set to the project's, while a page taller than the screen keeps its height
        // so that long content is not cut. On platforms other than phone, tablet and custom the
        // page keeps its own size.
        if (IsPhoneOrTablet(theirs.WirePlatform)) {
            const bool pageLandscape = page->GetScreenOrientation() == TWireScreenOrientation::WoLandscape;
            const QSize size = page->PageSize();
            // Take a portrait project of 375 x 667. A portrait page of 320 x 1200 becomes 375 x
            // 1200, and one of 320 x 480 becomes 375 x 667. A landscape page of 568 x 320 uses the
            // swapped sides and becomes 667 x 375.
            if (pageLandscape == projectLandscape)
                page->SetPageSize(QSize(w, size.height() < h ? h : size.height()));
            else
                page->SetPageSize(QSize(h, size.height() < w ? w : size.height()));
        } else if (theirs.WirePlatform == TWirePlatform::WtCustom) {
            // The platform check lets custom pages only into a custom project; they take its size
            // exactly, height included.
            page->SetPageSize(own.FDefaultPageSize);
        }
    });

    QList<TWireAbstractNode*> added;
    TCloneBracket bracket(fragment.CloneHubs());
    // Masters go in before the pages that refer to them. If the project already has a master with
    // this ID, its own version stays and the fragment's copy is not used.
    for (TWireAbstractNode* master : fragment.MasterModule()->NodeItems())
        if (!project->MasterModule()->FindNodeByID(master->ID())) {
            TWireAbstractNode* clone = master->Clone(false, false);
            if (!clone)
                throw Exception(QStringLiteral("UnKnown Error."));
            project->MasterModule()->AddNode(clone, true, true);
        }
    try {
        for (TWireAbstractNode* node : fragment.MainModule()->NodeItems()) {
            TWireAbstractNode* clone = node->Clone(true, true);
            if (!clone)
                throw Exception(QStringLiteral("UnKnown Error."));
            ATarget->AddNode(clone, true, true);
            // Recorded only after AddNode has returned, so the rollback below removes just the
            // nodes that really hang under the target.
            added.append(clone);
        }
        // The events wait until every node is in place, so a listener sees the complete import. A
        // listener that throws also triggers the rollback.
        for (TWireAbstractNode* node : added)
            ForEachPageAtOrBelow(node, [&](TWireAbstractNode* APage) {
                FManager->Events()->DoProjectPageEvent(APage, TWirePageEvent::evtAddPage);
            });
    } catch (...) {
        // What was added under the target goes again; masters already added stay.
        for (TWireAbstractNode* node : added)
            ATarget->RemoveNode(node, true);
        throw;
    }
    // Runs over the project's masters, old and new, and only after a successful import.
    for (TWireAbstractNode* master : project->MasterModule()->NodeItems())
        if (auto* m = dynamic_cast<TWireMasterPage*>(master))
            m->CleanupPageReferences();
    // Holds the top-level clones only; pages deeper down are reached through them.
    return added;
}

// ---- template upload ----------------------------------------------------------------------

namespace templatedetail {

std::mutex HookMutex;
TTemplateUpload::THooks Hooks;

// Copied under the lock for the same reason as the fragment hooks: the dialog and the upload run
// without holding it.
TTemplateUpload::THooks CopyHooks()
{
    std::lock_guard lock(HookMutex);
    return Hooks;
}

// Pages depth first, each after the pages below it.
void CollectPages(TWireAbstractNode* ANode, QList<TWireAbstractNode*>& APages)
{
    for (TWireAbstractNode* child : ANode->NodeItems()) {
        CollectPages(child, APages);
        if (child->IsPage())
            APages.append(child);
    }
}

} // namespace templatedetail

void TTemplateUpload::SetHooks(THooks AHooks)
{
    // The qualification is needed: with the using directive above, a plain HookMutex would name
    // the mutex of the fragment hooks.
    std::lock_guard lock(templatedetail::HookMutex);
    templatedetail::Hooks = std::move(AHooks);
}

// Collects everything in a zip held in memory and writes the file at the end, so a failure on the
// way leaves no partial zip.
void TTemplateUpload::WriteTemplateZip(TProjectManager* AManager, const QString& AZipFile)
{
    const auto hooks = templatedetail::CopyHooks();
    TWireDocument* document = AManager->GetDocument();
    TZipArchive zip;
    TProjectFragment(AManager).ExportEveryPageFragment(zip);
    QList<TWireAbstractNode*> pages;
    templatedetail::CollectPages(document->MainModule(), pages);
    pugi::xml_document index;
    pugi::xml_node root = index.append_child("pages");
    for (TWireAbstractNode* node : pages) {
        auto* page = static_cast<TWirePage*>(node);
        // The hook's picture comes first and the page's stored thumbnail is the fallback. If both
        // are null, an empty entry is written, so the name in the index still has its entry.
        QImage picture = hooks.PagePicture ? hooks.PagePicture(page) : QImage();
        if (picture.isNull())
            picture = page->Thumb();
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        if (!picture.isNull())
            picture.save(&buffer, "PNG");
        zip.Write(QStringLiteral("pages/") + page->ID() + QStringLiteral(".png"), png);
        const QSize size = page->PageDocument()->PageSize();
        pugi::xml_node item = root.append_child("pageitem");
        WriteXmlAttrStr(item, "title", page->Title());
        WriteXmlAttrInt(item, "width", size.width());
        WriteXmlAttrInt(item, "height", size.height());
        // The names in the index are relative to the "pages/" folder where pages.xml itself lies.
        WriteXmlAttrStr(item, "filename", page->ID() + QStringLiteral(".wz"));
        WriteXmlAttrStr(item, "thumbfile", page->ID() + QStringLiteral(".png"));
        WriteXmlAttrBool(item, "islandscape", page->PageDocument()->GetScreenOrientation() == TWireScreenOrientation::WoLandscape);
    }
    zip.Write(QStringLiteral("pages/pages.xml"), SaveProjectXml(index));
    // Taken from the disk and not from the open document, so the project must be saved beforehand.
    // UploadTemplate sees to that; another caller has to do it itself.
    zip.Write(QStringLiteral("data.wf"), ReadProjectFile(AManager->FileName(), MaxProjectFileSize));
    WriteProjectFileAtomically(AZipFile, zip.Commit());
}

void TTemplateUpload::UploadTemplate(TProjectManager* AManager, TWireTemplateType AType)
{
    const auto hooks = templatedetail::CopyHooks();
    const auto show = [&](const QString& AText) {
        if (hooks.ShowMessage)
            hooks.ShowMessage(AText);
        else if (AManager->PromptAlert())
            AManager->PromptAlert()->Alert(AText);
    };
    try {
        // A project for which CanSaveAs holds is refused at once. Otherwise pending changes are
        // saved here, and a failed save stops the upload.
        if (AManager->CanSaveAs() || (AManager->CanSave() && !AManager->Save()))
            throw EIngoreInfoError(QStringLiteral("#上传项目前请先保存。"));
        TTemplateUploadOptions options;
        options.TemplateType = AType;
        if (!hooks.ShowDialog || !hooks.ShowDialog(options))
            return;
        const TWireProjectParams& params = AManager->GetDocument()->ProjectParam()->Params;
        // Set again because the dialog received the options by reference and may have changed
        // them. The values read from the project also follow the dialog, so they win over its
        // entries.
        options.TemplateType = AType;
        options.Platform = params.WirePlatform;
        options.Width = params.FDefaultPageSize.width();
        options.Height = params.FDefaultPageSize.height();
        options.PageCount = AManager->GetDocument()->GetAllPageCount();
        options.Landscape = params.ScreenOrientation == TWireScreenOrientation::WoLandscape;
        // A fresh GUID gives each upload its own file, so two uploads do not overwrite each
        // other's zip.
        const QString zipFile = QDir(GetTempFolder()).filePath(NewGuidStr() + QStringLiteral(".zip"));
        try {
            QDir().mkpath(GetTempFolder());
            WriteTemplateZip(AManager, zipFile);
            if (!hooks.Upload)
                throw Exception(QStringLiteral("No template service."));
            hooks.Upload(zipFile, options, [hooks, show](const QString& AZip, const QString& AAddress, int ACode, const QString& AText) {
                if (ACode != 0)
                    show(AText);
                else if (hooks.OpenAddress)
                    hooks.OpenAddress(AAddress);
                // The zip is removed after acceptance and refusal alike. One that is already gone
                // is no error.
                if (QFileInfo::exists(AZip) && !QFile::remove(AZip))
                    throw Exception(QStringLiteral("Can not remove ") + AZip);
            });
        } catch (...) {
            // Covers a failed build, a missing service and an upload hook that throws. If the zip
            // was not yet written, remove just returns false.
            QFile::remove(zipFile);
            throw ETavrenError(QString());
        }
    } catch (const EIngoreInfoError& e) {
        // Shown but not logged, unlike the errors below: the user only has to save first.
        show(e.Message());
    } catch (const ETavrenError& e) {
        TWireLogger::Submit(QStringLiteral("UploadTemplate"), e.Message());
        show(e.Message());
    } catch (...) {
        TWireLogger::Submit(QStringLiteral("UploadTemplate"), QStringLiteral("UnKnown Error."));
        show(MessageTexts[msgExportAppError]);
    }
}
