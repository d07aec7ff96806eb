#include "PWirefold/Export/UFunctionModules.h"

#include <QWidget>

#include "Libs/KvComs/UAlert.h"
#include "PCommon/Language/UMessageID.h"
#include "PCommon/Pages/UWireAbstractDocument.h"
#include "PCommon/Pages/UWirePages.h"
#include "PWirefold/Export/FormExportImage.h"
#include "PWirefold/Export/UExportUtils.h"
#include "Tavren/Tavren.SystemUtils.h"
#include "Tavren/USysUtils.h"
#include "components/model/UAppRuntimeOptions.h"
#include "editor/canvas/UWirePageWorker.h"

namespace {
TFunctionModules* GHubFunctionModules = nullptr;
const QString kHubFreezed = QStringLiteral("isFreezedWorker");
} // namespace

TFunctionModules* FunctionModules() { return GHubFunctionModules; }
void SetFunctionModules(TFunctionModules* AValue) { GHubFunctionModules = AValue; }

TFunctionAdapter::TFunctionAdapter(TProjectManager* AProjectManager, QObject* ASyncManager, TWirePageWorker* APageWorker)
    : FProjectManager(AProjectManager), FSyncManager(ASyncManager), FPageWorker(APageWorker)
{
    AssertCondition(AProjectManager != nullptr, QStringLiteral("The project manager must be given."));
}

TFunctionModules::TFunctionModules() = default;

TFunctionModules::~TFunctionModules()
{
    if (GHubFunctionModules == this)
        GHubFunctionModules = nullptr;
}

void TFunctionModules::RegisterAdapter(std::shared_ptr<IFunctionAdapter> AAdapter)
{
    if (!AAdapter) {
        RemoveAdapter();
        return;
    }
    FFuncAdapter = std::move(AAdapter);
}

void TFunctionModules::RemoveAdapter() { FFuncAdapter.reset(); }

void TFunctionModules::AddModalForm(QWidget* AForm)
{
    if (!AForm)
        return;
    for (const QPointer<QWidget>& f : FModalFormList)
        if (f == AForm)
            return;
    FModalFormList.append(AForm);
    // A destroyed form leaves the list by itself.
    connect(AForm, &QObject::destroyed, this, [this](QObject* AObject) {
        FModalFormList.removeIf([AObject](const QPointer<QWidget>& f) { return !f || f.data() == AObject; });
    });
}

void TFunctionModules::CloseModalForms()
{
    const QList<QPointer<QWidget>> forms = FModalFormList;
    FModalFormList.clear();
    for (const QPointer<QWidget>& f : forms)
        if (f)
            f->close();
}

QList<QWidget*> TFunctionModules::ModalForms() const
{
    QList<QWidget*> list;
    for (const QPointer<QWidget>& f : FModalFormList)
        if (f)
            list.append(f.data());
    return list;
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
    auto released = std::make_shared<bool>(false);
    struct TRelease {
        std::shared_ptr<bool> Done;
        ~TRelease()
        {
            if (!*Done)
                TAppRuntimeOptions::SetProperties(kHubFreezed, false);
        }
    } release{released};
    if (!ok || nodes.isEmpty())
        return;
    auto* job = new TExportPicture(worker, nodes);
    job->SetSetting(setting);
    job->SetAutoRelease(true);
    job->SetShowPrompt(true);
    if (!setting.CompleteOpenFolder)
        job->SuccessProc = [released] {
            TAppRuntimeOptions::SetProperties(kHubFreezed, false);
            *released = true;
            TAlert::Ok(MessageTexts[msgExportPictureDone]);
        };
    job->FailProc = [](const QString& AText) {
        if (!AText.isEmpty())
            TAlert::Ok(FillPercent(MessageTexts[msgExportPictureErrorByFileOccupied], {AText}));
        else
            TAlert::Ok(MessageTexts[msgExportPictureError]);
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
    printer.OnModalForm = [this](QWidget* AForm) { AddModalForm(AForm); };
    printer.ShowPrintForm(AParent);
}

#include "moc_UFunctionModules.cpp"
