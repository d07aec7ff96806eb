/*
 * Fills the command catalogue with the two template uploads, the hand-off and the update check,
 * and installs the hooks through which TTemplateUpload reaches the dialog, the template service,
 * the browser and the page drawing. An upload command hands the open project to TTemplateUpload,
 * which works through the hooks set here. Hooks and commands stay in use after the function
 * returns, so the host must outlive them, while the window is held by a weak pointer.
 */
#include "online/UTemplateCommands.h"

#include "Libs/KvComs/UAlert.h"
#include "PCommon/Pages/UWireDocument.h"
#include "PCommon/Pages/UWirePages.h"
#include "PCommon/Pages/UWireProjectFragment.h"
#include "PWirefold/Export/UPageRenderPool.h"
#include "PWirefold/Export/UWirePageworkerExportBitmapUtil.h"
#include "cloud/UCloudCommands.h"
#include "cloud/personal/UPublishManager.h"
#include "editor/canvas/UCommandCatalogue.h"
#include "online/FormTemplateUpload.h"
#include "online/UUpdateManager.h"
#include "online/UWireProjectTemplate.h"
#include "online/ViewUploadToVexo.h"

#include <QPointer>

#include <algorithm>

void RegisterTemplateCommands(TCommandCatalogue& ACatalogue, ITemplateCommandHost& AHost)
{
    ITemplateCommandHost* host = &AHost;
    const QPointer<QWidget> window(host->CommandWindow());
    TTemplateUpload::THooks hooks;
    hooks.ShowDialog = [window](TTemplateUploadOptions& AOptions) {
        if (!window)
            return false;
        TFrm_TemplateUpload dialog(window);
        dialog.SetTemplateType(AOptions.TemplateType);
        if (dialog.exec() != mrOk)
            return false;
        // Only these four fields are copied back; TemplateType stays as the caller set it, and a
        // cancelled dialog leaves AOptions untouched.
        const TTemplateUploadOptions chosen = dialog.Options();
        AOptions.Title = chosen.Title;
        AOptions.Description = chosen.Description;
        AOptions.Category = chosen.Category;
        AOptions.ProjectCategory = chosen.ProjectCategory;
        return true;
    };
    hooks.Upload = [window](const QString& AZipFile, const TTemplateUploadOptions& AOptions,
                            TTemplateUpload::TUploadDone ADone) {
        // The service's result is split into its code and server text, the form TUploadDone takes.
        TemplateManager()->Upload(window, AZipFile, AOptions,
                                  [ADone](const QString& AZip, const QString& AURL, const TCallbackInfo& AResult) {
                                      ADone(AZip, AURL, AResult.Code, AResult.ServerInfo);
                                  });
    };
    // The address comes from the service: only a web address is opened.
    hooks.OpenAddress = [](const QString& AAddress) { OpenWebAddress(AAddress); };
    hooks.ShowMessage = [](const QString& AText) { TAlert::Ok(AText); };
    // Every page goes with its picture, drawn from the saved page (a page never shown has
    // no thumbnail of its own): the service lists the template with its first page's.
    hooks.PagePicture = [](TWireAbstractNode* ANode) -> QImage {
        auto* page = dynamic_cast<TWirePage*>(ANode);
        TWireAbstractDocument* doc = page ? page->GetDocument() : nullptr;
        // An empty image stands for no picture, here and when the drawing fails.
        if (!doc || !page->PageDocument())
            return {};
        const TPageRenderInput input = TPageRenderInput::FromPage(page, doc->ProjectParam()->Params);
        const QSize size = page->PageDocument()->PageSize();
        TExportOptions options;
        options.IsIncludeBorderLine = false;
        // A list picture: the longer side at most 800 pixels.
        const int longer = std::max(size.width(), size.height());
        // A page of 1200 x 1600 gets the scale 0.5 and becomes 600 x 800; one of 600 x 400 keeps
        // 1, as small pages are not enlarged.
        options.Scale = longer > 800 ? 800.0f / float(longer) : 1.0f;
        const TPageRenderResult drawn = TPageRenderPool::RenderOne(input, options);
        return drawn.Failed() ? QImage() : drawn.Image;
    };
    TTemplateUpload::SetHooks(std::move(hooks));

    const std::pair<const char*, TWireTemplateType> uploads[] = {
        {"Act_ProjectTemplateUpload", TWireTemplateType::ttProjectTemplate},
        {"Act_ProjectExampleUpload", TWireTemplateType::ttSampleTemplate}};
    for (const auto& [name, type] : uploads) {
        TWindowCommand upload;
        upload.Name = QString::fromLatin1(name);
        // The type is copied into the lambda, since the command outlives the loop variable it is
        // bound to.
        upload.Run = [type = type](const TCommandContext& C) {
            // Checked here as well as in State, so running the command for another kind of project
            // does nothing.
            if (IsPersonalProject(C.Project))
                TTemplateUpload::UploadTemplate(C.Project, type);
        };
        upload.State = [](const TCommandContext& C) { return TCommandState::On(C.Worker && IsPersonalProject(C.Project)); };
        upload.Follows = TCommandSignal::Project;
        ACatalogue.Add(std::move(upload));
    }

    // The open project's saved file to the hand-off service.
    TWindowCommand handOff;
    handOff.Name = QStringLiteral("Act_UploadToVexo");
    handOff.Run = [](const TCommandContext& C) {
        // The window is asked for at the moment of the run, from the context's host.
        if (C.Project && C.Project->GetDocument())
            TVexoProjectManager::Execute(C.Host->CommandWindow(), C.Project);
    };
    handOff.State = [](const TCommandContext& C) { return TCommandState::On(C.Worker && C.Project && C.Project->GetDocument()); };
    handOff.Follows = TCommandSignal::Project;
    ACatalogue.Add(std::move(handOff));

    TWindowCommand check;
    check.Name = QStringLiteral("Act_CheckForUpdate");
    check.Run = [host](const TCommandContext&) {
        // The window may have no update manager. False marks a check the user asked for, which
        // answers even when nothing newer exists.
        if (TUpdateManager* updates = host->UpdateManager())
            updates->CheckUpdate(false);
    };
    check.RunsInPreview = true;
    ACatalogue.Add(std::move(check));
}
