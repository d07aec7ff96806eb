/*
 * Carries out the export, print and phone preview commands for whichever project the registered
 * adapter stands for. The export, tree and print commands need an adapter and read the project
 * manager from it anew on each call. The app, HTML and picture exports first ask for options in a
 * dialog, then work from copies of those options once the dialog is gone. Forms opened on the way
 * are collected in one list so that they can be closed together. At most one phone preview exists
 * at a time, and it is stopped when the adapter is removed or the hub is destroyed.
 */
#include "PWirefold/Export/UFunctionModules.h"

#include <QWidget>

#include <QDir>
#include <QFile>
#include <QSaveFile>

#include "Libs/KvComs/UAlert.h"
#include "Libs/KvComs/UPromptWindows.h"
#include "PCommon/Consts/UWirefoldOptions.h"
#include "PCommon/Language/UMessageID.h"
#include "PCommon/Pages/UWireAbstractDocument.h"
#include "PCommon/Pages/UWireBackup.h"
#include "PCommon/Pages/UWirePages.h"
#include "PWirefold/Caches/UWireCache.h"
#include "PWirefold/Export/FormExportApp.h"
#include "PWirefold/Export/FormExportHtml.h"
#include "PWirefold/Export/FormExportImage.h"
#include "PWirefold/Export/FormExportTree.h"
#include "PWirefold/Export/Presenter.LocalWebServer.h"
#include "PWirefold/Export/UExportUtils.h"
#include "PWirefold/Export/UWireExportApp.h"
#include "PWirefold/Export/View.LocalWebServer.h"
#include "Tavren/Service/UURLHelper.h"
#include "Tavren/Tavren.Error.h"
#include "Tavren/Tavren.SystemUtils.h"
#include "Tavren/USysUtils.h"
#include "components/model/UAppRuntimeOptions.h"
#include "editor/canvas/UWirePageWorker.h"

namespace {
// Not owned: SetFunctionModules stores the pointer, and the destructor of the hub it points to
// clears it. It is null before the first set, so users of FunctionModules() must expect null.
TFunctionModules* GHubFunctionModules = nullptr;
const QString kHubFreezed = QStringLiteral("isFreezedWorker");

// A dialog the hub opened: freed when the command ends, unless something freed it first.
template <class T>
class TOwnedDialog {
public:
    // The dialog is held through a QPointer, which turns null if the dialog is destroyed while
    // exec() runs, for example along with its parent. After exec(), test the wrapper with operator
    // bool before using the arrow operator. Deleting a null pointer in the destructor does
    // nothing, so an early destruction is not repeated.
    explicit TOwnedDialog(T* ADialog) : FDialog(ADialog) {}
    ~TOwnedDialog() { delete FDialog.data(); }
    TOwnedDialog(const TOwnedDialog&) = delete;
    TOwnedDialog& operator=(const TOwnedDialog&) = delete;
    T* operator->() const { return FDialog.data(); }
    T* get() const { return FDialog.data(); }
    explicit operator bool() const { return !FDialog.isNull(); }

private:
    QPointer<T> FDialog;
};
} // namespace

TFunctionModules* FunctionModules() { return GHubFunctionModules; }
void SetFunctionModules(TFunctionModules* AValue) { GHubFunctionModules = AValue; }

TFunctionAdapter::TFunctionAdapter(TProjectManager* AProjectManager, QObject* ASyncManager, TWirePageWorker* APageWorker)
    : FProjectManager(AProjectManager), FSyncManager(ASyncManager), FPageWorker(APageWorker)
{
    // Only the project manager is required here. The page worker may be null, which is why
    // ExportPictures and Print test it before use.
    AssertCondition(AProjectManager != nullptr, QStringLiteral("The project manager must be given."));
}

TFunctionModules::TFunctionModules() = default;

TFunctionModules::~TFunctionModules()
{
    StopMobilePreview();
    // Cleared only if it still points at this hub, so destroying an old hub leaves a newly set one
    // in place.
    if (GHubFunctionModules == this)
        GHubFunctionModules = nullptr;
}

void TFunctionModules::RegisterAdapter(std::shared_ptr<IFunctionAdapter> AAdapter)
{
    // Registering null means the same as removing the adapter, including the stop of the preview.
    if (!AAdapter) {
        RemoveAdapter();
        return;
    }
    FFuncAdapter = std::move(AAdapter);
}

void TFunctionModules::RemoveAdapter()
{
    // The preview serves the project that goes with the adapter.
    StopMobilePreview();
    FFuncAdapter.reset();
}

void TFunctionModules::AddModalForm(QWidget* AForm)
{
    if (!AForm)
        return;
    // A form is kept once, however often it is added, so it gets a single close() and a single
    // destroyed handler.
    for (const QPointer<QWidget>& f : FModalFormList)
        if (f == AForm)
            return;
    FModalFormList.append(AForm);
    // A destroyed form leaves the list by itself.
    connect(AForm, &QObject::destroyed, this, [this](QObject* AObject) {
        // Qt clears QPointers before it emits destroyed, so the entry of the dying form is
        // normally already null here and is caught by the null test. Other entries that have gone
        // null are dropped in the same pass.
        FModalFormList.removeIf([AObject](const QPointer<QWidget>& f) { return !f || f.data() == AObject; });
    });
}

void TFunctionModules::CloseModalForms()
{
    // Works on a copy because close() may destroy a form, and its destroyed handler then edits
    // FModalFormList. The QPointers in the copy also turn null for forms that an earlier close()
    // took down, and those are skipped.
    const QList<QPointer<QWidget>> forms = FModalFormList;
    FModalFormList.clear();
    for (const QPointer<QWidget>& f : forms)
        if (f)
            f->close();
}

// Returns plain pointers to the forms alive at this moment. They are not guarded, so don't keep
// them across anything that may destroy a form.
QList<QWidget*> TFunctionModules::ModalForms() const
{
    QList<QWidget*> list;
    for (const QPointer<QWidget>& f : FModalFormList)
        if (f)
            list.append(f.data());
    return list;
}

void TFunctionModules::ExportApp(QWidget* AParent)
{
    AssertCondition(FFuncAdapter != nullptr, QStringLiteral("No project is open."));
    TProjectManager* manager = FFuncAdapter->GetProjectManager();
    RunExportCommand(QStringLiteral("ExportApp"), MessageTexts[msgExportAppError], [&] {
        // A return inside this lambda ends only the lambda. Cancelling the dialog therefore counts
        // as a normal end of the command, with no error text.
        TExportAppOptions options;
        {
            TOwnedDialog<TFrmExportApp> dialog(new TFrmExportApp(AParent));
            AddModalForm(dialog.get());
            dialog->SetProjectManager(manager);
            dialog->exec();
            if (!dialog || dialog->ModalResult() != mrOk)
                return;
            // Copied out while the dialog lives; the end of this block frees it before the packing
            // starts.
            options = dialog->GetExportAppOptions();
        }
        TWireExportAppResource resource;
        TExportAppParams params;
        params.SavePath = options.FilePath;
        params.IsExportSelected = options.IsOnlyExportSelected;
        QString path;
        {
            // The overlay lives only in this block, so it is gone before the success message or
            // the folder appears. repaint() draws it at once, since the packing below keeps this
            // thread from returning to the event loop.
            TFullScreenAlertWindow overlay(AParent);
            overlay.SetPrompt(MessageTexts[msgExportAppProgress], QString());
            overlay.show();
            overlay.repaint();
            // The player's look travels in the project: a change marks it modified, so
            // the writers save it before they pack it.
            if (TWireDocument* doc = manager->GetDocument()) {
                doc->PreviewParam()->SetIsShowControllerPanel(options.IsShowControllerPanel);
                doc->PreviewParam()->SetIsShowPreviewTools(options.IsShowPreviewTools);
            }
            // Every package chosen is written; the folder shown is the last one's.
            if (options.IsExportWin)
                path = resource.Windows()->PackSource(manager, params);
            if (options.IsExportMac)
                path = resource.Mac()->PackSource(manager, params);
            if (options.IsExportLinux)
                path = resource.Linux()->PackSource(manager, params);
        }
        if (options.IsAfterOpenFloder)
            ShowInExplorer(path);
        else
            TAlert::Ok(MessageTexts[msgExportAppSuccess]);
    });
}

void TFunctionModules::ExportTree(QWidget* AParent)
{
    AssertCondition(FFuncAdapter != nullptr, QStringLiteral("No project is open."));
    TProjectManager* manager = FFuncAdapter->GetProjectManager();
    RunExportCommand(QStringLiteral("ExportTree"), MessageTexts[msgExportFail], [&] {
        TOwnedDialog<TFrm_ExportTree> dialog(new TFrm_ExportTree(AParent));
        AddModalForm(dialog.get());
        dialog->SetProjectManager(manager);
        dialog->exec();
    });
}

void TFunctionModules::ExportHtml(QWidget* AParent)
{
    AssertCondition(FFuncAdapter != nullptr, QStringLiteral("No project is open."));
    TProjectManager* manager = FFuncAdapter->GetProjectManager();
    RunExportCommand(QStringLiteral("ExportHtml"), MessageTexts[msgExportFail], [&] {
        TExportHtmlParams params;
        {
            // The manager is handed to the constructor here, while the app and tree dialogs
            // receive it through SetProjectManager before exec().
            TOwnedDialog<TFrm_ExportHtml> dialog(new TFrm_ExportHtml(AParent, manager));
            AddModalForm(dialog.get());
            dialog->exec();
            if (!dialog || dialog->ModalResult() != mrOk)
                return;
            params.HtmlOptions = dialog->GetExportHtmlOptions();
        }
        {
            TFullScreenAlertWindow overlay(AParent);
            overlay.SetPrompt(MessageTexts[msgExportHtmlProgress], QString());
            overlay.show();
            overlay.repaint();
            TWireExportHtmlResource resource;
            QString result;
            resource.ExportSource(manager, params, result);
        }
        // The path is put together from the target folder and the project name as SafeTitle
        // returns it. With the folder /out and a title returned as Demo, it is /out/Demo.zip.
        const QString zip = QDir(params.HtmlOptions.TargetFloder)
                                .filePath(WireCache::SafeTitle(manager->GetName()) + QStringLiteral(".zip"));
        if (params.HtmlOptions.IsOpenFloder)
            ShowInExplorer(zip);
        else
            TAlert::Ok(MessageTexts[msgExportHtmlSuccess]);
    });
}

// Returns the path written, or an empty string if the source file doesn't exist or the export
// failed. The source is only read.
QString TFunctionModules::ExportWFFile(QWidget* AParent, const QString& ASourceFile, const QString& ATargetFile)
{
    if (!QFile::exists(ASourceFile)) {
        TAlert::Ok(MessageTexts[msgCloudSyncIsNewProjectAlert]);
        return QString();
    }
    QString target = ATargetFile;
    // The suffix is added only when missing: plan becomes plan.wf, while plan.wf stays as it is.
    // The comparison is case-sensitive.
    if (!target.endsWith(QLatin1String(".wf")))
        target += QStringLiteral(".wf");
    // Set as the last step of the work. RunExportCommand deals with the error itself, so this flag
    // is how the code after it learns whether the file was written.
    bool done = false;
    RunExportCommand(QStringLiteral("ImportWFFile"), MessageTexts[msgExportAppError], [&] {
        TFullScreenAlertWindow overlay(AParent);
        overlay.SetPrompt(MessageTexts[msgExporting], QString());
        overlay.show();
        overlay.repaint();
        try {
            QFile source(ASourceFile);
            if (!source.open(QIODevice::ReadOnly))
                throw ETavrenError(QStringLiteral("UnKnown Error."));
            const QByteArray personal = TeamArchiveAsPersonalProject(source.readAll());
            // Written whole or not at all: a failed export leaves the target as it was.
            QSaveFile out(target);
            // The order matters: commit() is reached only after the byte count written matches,
            // and it is what puts the new file in the target's place. A QSaveFile destroyed
            // without a commit discards its temporary file.
            if (!out.open(QIODevice::WriteOnly) || out.write(personal) != personal.size() || !out.commit())
                throw ETavrenError(out.errorString());
        } catch (const std::exception&) {
            // Replaces the detailed text of a standard exception with the one general export
            // message, still as an ETavrenError so that it counts as an error fit to show.
            throw ETavrenError(MessageTexts[msgExportFail]);
        }
        done = true;
    });
    if (!done)
        return QString();
    TToast::ShowToast(MessageTexts[msgExportCompleted], true, 500);
    return target;
}

void TFunctionModules::StartMobilePreview(QWidget* AParent)
{
    // Without an adapter there is no manager, and the command ends quietly instead of failing the
    // way the exports do. It also does nothing while a preview is already there.
    TProjectManager* manager = FFuncAdapter ? FFuncAdapter->GetProjectManager() : nullptr;
    if (FLocalWebPresenter || !manager)
        return;
    if (manager->CanSaveAs()) {
        TAlert::Ok(MessageTexts[msgMainPreviewBeforeSaveProject]);
        return;
    }
    if (GetAppOption()->IsShowDownloadAppForm) {
        TOwnedDialog<TForm_DownloadApp> hint(new TForm_DownloadApp(
            AParent, manager, [this](TProjectManager* AManager) { emit PublishRequested(AManager); }));
        hint->exec();
        // "Publish" chose the cloud over the preview.
        if (!hint || hint->ModalResult() == TForm_DownloadApp::KModalResultAbort)
            return;
    }
    // The hint may have closed the project.
    if (!FFuncAdapter || FFuncAdapter->GetProjectManager() != manager)
        return;
    auto* presenter = new TLocalWebServerPresenter(AParent);
    FLocalWebPresenter = presenter;
    presenter->CreateBinding(AParent);
    presenter->Show();
    presenter->SetProjectManager(manager);
    presenter->SetActive(true);
    connect(presenter, &TLocalWebServerPresenter::Closed, this, [this, presenter] {
        presenter->Release();
        // Compared first, so closing an old presenter can't clear the pointer to a preview started
        // since.
        if (FLocalWebPresenter == presenter)
            FLocalWebPresenter = nullptr;
    });
}

TLocalWebServerPresenter* TFunctionModules::MobilePreview() const { return FLocalWebPresenter.data(); }

// May be called with no preview running: the delete then gets null and has no effect.
void TFunctionModules::StopMobilePreview()
{
    // Freeing the presenter stops its web server and gives its port back.
    delete FLocalWebPresenter.data();
    FLocalWebPresenter = nullptr;
}

// This call and RefreshMobilePreview do nothing while no preview exists, so callers needn't check
// first.
void TFunctionModules::UpdateMobilePreviewWebServerStatus()
{
    if (FLocalWebPresenter)
        FLocalWebPresenter->GoRefresh();
}

void TFunctionModules::RefreshMobilePreview()
{
    if (FLocalWebPresenter)
        FLocalWebPresenter->RefreshWebServer();
}

void TFunctionModules::ExportPictures(QWidget* AParent)
{
    AssertCondition(FFuncAdapter != nullptr, QStringLiteral("No project is open."));
    TWirePageWorker* worker = FFuncAdapter->GetPageWorker();
    TProjectManager* manager = FFuncAdapter->GetProjectManager();
    if (!worker || !manager || !manager->GetDocument())
        return;
    worker->SavePageComsData(true);
    if (manager->Display())
        manager->Display()->RefreshSelectedPages();
    bool ok = false;
    TExportPictureSetting setting;
    QList<TWireAbstractNode*> nodes;
    {
        auto* dialog = new TFrm_ExportImage(AParent);
        QPointer<TFrm_ExportImage> guard(dialog);
        AddModalForm(dialog);
        dialog->SetPageWorker(worker);
        dialog->SetProjectManager(manager);
        // The guard is read after exec() has returned, so it tells whether the dialog survived its
        // own event loop. If it didn't, the command ends as if cancelled.
        ok = dialog->exec() == mrOk && guard;
        if (ok) {
            setting = dialog->Setting();
            dialog->SaveToHistory();
            // A whole-project export walks the project from its root.
            if (setting.Scope == TProjectTreeScope::esWhole)
                nodes = {manager->GetDocument()->MainModule()};
            else if (manager->Display())
                nodes = manager->Display()->GetSelectedPages();
        }
        delete guard.data();
    }
    // The canvas stays frozen while pictures are taken; the flag never outlives the export.
    TAppRuntimeOptions::SetProperties(kHubFreezed, true);
    // Shared between this function and SuccessProc, and records that the flag has already been
    // lifted. On success the callback lifts it before its message opens; on failure, cancellation,
    // an early return or an exception, the destructor of release does it.
    auto released = std::make_shared<bool>(false);
    struct TRelease {
        std::shared_ptr<bool> Done;
        ~TRelease()
        {
            if (!*Done)
                TAppRuntimeOptions::SetProperties(kHubFreezed, false);
        }
    } release{released};
    // Nodes are also empty when selected pages were asked for but there is no display or no
    // selection.
    if (!ok || nodes.isEmpty())
        return;
    auto* job = new TExportPicture(worker, nodes);
    job->SetSetting(setting);
    // Start() frees the job as it returns, so nothing may touch job after that call.
    job->SetAutoRelease(true);
    job->SetShowPrompt(true);
    if (!setting.CompleteOpenFolder)
        job->SuccessProc = [released] {
            TAppRuntimeOptions::SetProperties(kHubFreezed, false);
            *released = true;
            TAlert::Ok(MessageTexts[msgExportPictureDone]);
        };
    // A given text is filled into the file error message. With an empty text the general message
    // is shown, followed on a new line by the support address if one is set.
    job->FailProc = [](const QString& AText) {
        if (!AText.isEmpty())
            TAlert::Ok(FillPercent(MessageTexts[msgExportPictureErrorByFileOccupied], {AText}));
        else if (WireAddress(TWireAddress::SupportEmail).isEmpty())
            TAlert::Ok(MessageTexts[msgExportPictureError]);
        else
            TAlert::Ok(MessageTexts[msgExportPictureError] + QLatin1Char('\n')
                       + WireAddress(TWireAddress::SupportEmail));
    };
    TAppRuntimeOptions::SetProperties(kHubFreezed, true);
    job->Start();
}

void TFunctionModules::Print(QWidget* AParent, TPrintType APrintType)
{
    AssertCondition(FFuncAdapter != nullptr, QStringLiteral("No project is open."));
    TWirePageWorker* worker = FFuncAdapter->GetPageWorker();
    TProjectManager* manager = FFuncAdapter->GetProjectManager();
    if (!worker || !manager || !manager->GetDocument())
        return;
    QList<TWireAbstractNode*> nodes;
    // Printing the current page needs an open page, or the command ends without a form. Other
    // print types start at the main module, the root of the project.
    if (APrintType == TPrintType::PtCurrentPage) {
        if (worker->CurrentPage())
            nodes.append(worker->CurrentPage());
    } else {
        nodes.append(manager->GetDocument()->MainModule());
    }
    if (nodes.isEmpty())
        return;
    worker->SavePageComsData(true);
    TWirePrinter printer(worker);
    printer.Contents = nodes;
    printer.PrintOption()->PrintType = APrintType;
    // Puts the printer's own form into the list that CloseModalForms works through. The printer is
    // a local object, so this connection ends with it.
    connect(&printer, &TWirePrinter::ModalFormShowing, this, [this](QWidget* AForm) { AddModalForm(AForm); });
    printer.ShowPrintForm(AParent);
}

#include "moc_UFunctionModules.cpp"
