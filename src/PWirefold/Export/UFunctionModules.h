#pragma once
// The one entry point through which the main window starts exports and printing. It
// reaches the open project through an adapter that the window registers while a page
// worker exists, opens the export dialogs modally, runs the export engines and reports
// their outcome, and lists the modal dialogs it opened so that they can be closed at once.
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>

#include "PWirefold/Export/FormPrinter.h"

class QWidget;
class TProjectManager;
class TWirePageWorker;

class IFunctionAdapter {
public:
    virtual ~IFunctionAdapter() = default;
    virtual TWirePageWorker* GetPageWorker() = 0;
    virtual TProjectManager* GetProjectManager() = 0;
    // The personal cloud sync manager (none until the cloud layer registers one).
    virtual QObject* GetSyncManager() = 0;
};

class TFunctionAdapter : public IFunctionAdapter {
public:
    // The project manager is required.
    TFunctionAdapter(TProjectManager* AProjectManager, QObject* ASyncManager, TWirePageWorker* APageWorker);
    TWirePageWorker* GetPageWorker() override { return FPageWorker; }
    TProjectManager* GetProjectManager() override { return FProjectManager; }
    QObject* GetSyncManager() override { return FSyncManager; }

private:
    TProjectManager* FProjectManager;
    QObject* FSyncManager;
    TWirePageWorker* FPageWorker;
};

class TFunctionModules : public QObject {
    Q_OBJECT
public:
    TFunctionModules();
    ~TFunctionModules() override;

    // A null adapter removes the registered one.
    void RegisterAdapter(std::shared_ptr<IFunctionAdapter> AAdapter);
    void RemoveAdapter();
    IFunctionAdapter* Adapter() const { return FFuncAdapter.get(); }

    void AddModalForm(QWidget* AForm);
    void CloseModalForms();
    QList<QWidget*> ModalForms() const;

    // The export-image dialog, then the picture export on OK.
    void ExportPictures(QWidget* AParent);
    // The print dialog for the open page or the whole project.
    void Print(QWidget* AParent, TPrintType APrintType);

private:
    std::shared_ptr<IFunctionAdapter> FFuncAdapter;
    QList<QPointer<QWidget>> FModalFormList;
};

// The window's hub, made and freed by the main window; null when none.
TFunctionModules* FunctionModules();
void SetFunctionModules(TFunctionModules* AValue);
