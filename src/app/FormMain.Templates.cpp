// Templates, hand-off and updates in the main window (the commands are online's own,
// online/UTemplateCommands.h): their logo-menu entries; the update manager, whose checked
// download is shown in its folder, never run; the sample projects; and the first-show
// tasks: the template categories at once, the update check 800 ms later.
#include "app/FormMain.h"

#include "Libs/KvComs/UAlert.h"
#include "app/FormProjectExamples.h"
#include "PCommon/Pages/UWireDocument.h"
#include "online/UUpdateManager.h"
#include "online/UWireProjectTemplate.h"

#include <QAction>
#include <QDesktopServices>
#include <QFileInfo>
#include <QMenu>
#include <QPointer>
#include <QUrl>

void TFrm_Main::CreateUpdateManager()
{
    const QPointer<TFrm_Main> window(this);
    FUpdateManager = new TUpdateManager(this);
    FUpdateManager->MainForm = [window]() -> QWidget* { return window; };
    FUpdateManager->InstanceCount = [window] { return window ? window->ProcessCount() : 1; };
    // A downloaded update is shown where it lies; the program never starts it.
    FUpdateManager->OnInstallNotify = [](const QString& AFileName) {
        QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(AFileName).absolutePath()));
    };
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
