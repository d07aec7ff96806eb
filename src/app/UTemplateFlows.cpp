/*
 * Runs the main window's side of templates, sample projects and updates. The update manager made
 * by CreateUpdateManager is kept here and handed out to the template commands. StartTemplateTasks
 * uses it without a check, so CreateUpdateManager has to come first.
 */
#include "app/UTemplateFlows.h"

#include "app/FormMain.h"
#include "app/UProjectFlows.h"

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

TTemplateFlows::TTemplateFlows(TFrm_Main& AWindow) : FWindow(AWindow) {}

QWidget* TTemplateFlows::CommandWindow()
{
    return &FWindow;
}

void TTemplateFlows::CreateUpdateManager()
{
    // The callbacks hold a guarded pointer: once the window is gone they answer with no form and
    // an instance count of 1.
    const QPointer<TFrm_Main> window(&FWindow);
    FUpdateManager = new TUpdateManager(&FWindow);
    FUpdateManager->MainForm = [window]() -> QWidget* { return window; };
    FUpdateManager->InstanceCount = [window] { return window ? window->ProcessCount() : 1; };
    // A downloaded update is shown where it lies; the program never starts it.
    FUpdateManager->OnInstallNotify = [](const QString& AFileName) {
        // Only the folder is opened: for "D:/down/setup.exe" that is "D:/down".
        QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(AFileName).absolutePath()));
    };
}

void TTemplateFlows::AddTemplateMenuEntries(QMenu* AMenu)
{
    QAction* exit = FWindow.Action(QStringLiteral("Act_Exit"));
    if (!AMenu || !exit)
        return;
    // Each entry goes in directly before the exit entry, so the menu shows them in this order, and
    // a command the window lacks is skipped.
    for (const char* name : {"Act_ProjectTemplateUpload", "Act_ProjectExampleUpload", "Act_UploadToVexo"})
        if (QAction* a = FWindow.Action(QString::fromLatin1(name)))
            AMenu->insertAction(exit, a);
    AMenu->insertSeparator(exit);
}

void TTemplateFlows::StartTemplateTasks()
{
    TemplateManager()->GetTemplateCategory(&FWindow);
    FUpdateManager->CheckUpdateForDelay(800);
}

void TTemplateFlows::ShowSampleProjects()
{
    TFrm_ProjectExamples dialog(&FWindow);
    if (dialog.exec() != mrOk || dialog.FilePath().isEmpty())
        return;
    FWindow.FProjects->DoOpenProjectFromFile(dialog.FilePath(), false);
    // A sample is a starting point: saved under a name the user gives, never over the sample.
    if (FWindow.FProjectManager && FWindow.FProjectManager->GetDocument()) {
        FWindow.FProjectManager->SetFileName(QString());
        FWindow.FProjects->UpdateCaption();
    }
}
