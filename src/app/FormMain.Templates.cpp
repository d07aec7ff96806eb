// Templates, hand-off and updates in the main window: uploading the open project as a
// template or a sample (the upload dialog, the template service, the address the service
// answers opened in the browser) or to the hand-off service, and their logo-menu entries; the check for updates, whose checked
// download is shown in its folder, never run; and the first-show tasks: the template
// categories at once, the update check 800 ms later.
#include "app/FormMain.h"

#include "Libs/KvComs/UAlert.h"
#include "app/FormProjectExamples.h"
#include "PCommon/Pages/UWireDocument.h"
#include "PCommon/Pages/UWireProjectFragment.h"
#include "cloud/UPublishManager.h"
#include "editor/canvas/UCommandCatalogue.h"
#include "online/FormTemplateUpload.h"
#include "online/UUpdateManager.h"
#include "online/UWireProjectTemplate.h"
#include "online/ViewUploadToVexo.h"

#include <QAction>
#include <QDesktopServices>
#include <QFileInfo>
#include <QMenu>
#include <QUrl>

namespace {

bool IsPersonalDocument(const TProjectManager* AManager)
{
    return AManager && AManager->GetDocument() && !AManager->GetDocument()->IsTeamProjectType();
}

} // namespace

void TFrm_Main::AddTemplateCommands(TCommandCatalogue& ACatalogue)
{
    const QPointer<TFrm_Main> window(this);
    TTemplateUpload::THooks hooks;
    hooks.ShowDialog = [window](TTemplateUploadOptions& AOptions) {
        if (!window)
            return false;
        TFrm_TemplateUpload dialog(window);
        dialog.SetTemplateType(AOptions.TemplateType);
        if (dialog.exec() != mrOk)
            return false;
        const TTemplateUploadOptions chosen = dialog.Options();
        AOptions.Title = chosen.Title;
        AOptions.Description = chosen.Description;
        AOptions.Category = chosen.Category;
        AOptions.ProjectCategory = chosen.ProjectCategory;
        return true;
    };
    hooks.Upload = [window](const QString& AZipFile, const TTemplateUploadOptions& AOptions,
                            TTemplateUpload::TUploadDone ADone) {
        TemplateManager()->Upload(window, AZipFile, AOptions,
                                  [ADone](const QString& AZip, const QString& AURL, const TCallbackInfo& AResult) {
                                      ADone(AZip, AURL, AResult.Code, AResult.ServerInfo);
                                  });
    };
    // The address comes from the service: only a web address is opened.
    hooks.OpenAddress = [](const QString& AAddress) { OpenWebAddress(AAddress); };
    hooks.ShowMessage = [](const QString& AText) { TAlert::Ok(AText); };
    TTemplateUpload::SetHooks(std::move(hooks));

    const std::pair<const char*, TWireTemplateType> uploads[] = {
        {"Act_ProjectTemplateUpload", TWireTemplateType::ttProjectTemplate},
        {"Act_ProjectExampleUpload", TWireTemplateType::ttSampleTemplate}};
    for (const auto& [name, type] : uploads) {
        TWindowCommand upload;
        upload.Name = QString::fromLatin1(name);
        upload.Run = [this, type](const TCommandContext&) {
            if (!IsPersonalDocument(FProjectManager.get()))
                return;
            TTemplateUpload::UploadTemplate(FProjectManager.get(), type);
        };
        upload.State = [](const TCommandContext& C) { return TCommandState::On(C.Worker && IsPersonalDocument(C.Project)); };
        upload.Follows = TCommandSignal::Project;
        ACatalogue.Add(std::move(upload));
    }

    // The open project's saved file to the hand-off service.
    TWindowCommand handOff;
    handOff.Name = QStringLiteral("Act_UploadToVexo");
    handOff.Run = [this](const TCommandContext&) {
        if (FProjectManager && FProjectManager->GetDocument())
            TVexoProjectManager::Execute(this, FProjectManager.get());
    };
    handOff.State = [](const TCommandContext& C) { return TCommandState::On(C.Worker && C.Project && C.Project->GetDocument()); };
    handOff.Follows = TCommandSignal::Project;
    ACatalogue.Add(std::move(handOff));

    FUpdateManager = new TUpdateManager(this);
    FUpdateManager->MainForm = [window]() -> QWidget* { return window; };
    FUpdateManager->InstanceCount = [window] { return window ? window->ProcessCount() : 1; };
    // A downloaded update is shown where it lies; the program never starts it.
    FUpdateManager->OnInstallNotify = [](const QString& AFileName) {
        QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(AFileName).absolutePath()));
    };
    TWindowCommand check;
    check.Name = QStringLiteral("Act_CheckForUpdate");
    check.Run = [this](const TCommandContext&) { FUpdateManager->CheckUpdate(false); };
    check.RunsInPreview = true;
    ACatalogue.Add(std::move(check));
}

void TFrm_Main::AddTemplateMenuEntries(QMenu* AMenu)
{
    QAction* exit = Action(QStringLiteral("Act_Exit"));
    if (!AMenu || !exit)
        return;
    for (const char* name : {"Act_ProjectTemplateUpload", "Act_ProjectExampleUpload", "Act_UploadToVexo"})
        if (QAction* a = Action(QString::fromLatin1(name)))
            AMenu->insertAction(exit, a);
    AMenu->insertSeparator(exit);
}

void TFrm_Main::StartTemplateTasks()
{
    TemplateManager()->GetTemplateCategory(this);
    FUpdateManager->CheckUpdateForDelay(800);
}

void TFrm_Main::ShowSampleProjects()
{
    TFrm_ProjectExamples dialog(this);
    if (dialog.exec() != mrOk || dialog.FilePath().isEmpty())
        return;
    DoOpenProjectFromFile(dialog.FilePath(), false);
    // A sample is a starting point: saved under a name the user gives, never over the sample.
    if (FProjectManager && FProjectManager->GetDocument()) {
        FProjectManager->SetFileName(QString());
        UpdateCaption();
    }
}
