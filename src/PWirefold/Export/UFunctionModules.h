#pragma once
// The one entry point through which the main window starts exports, printing and the phone
// preview. It reaches the open project through an adapter that the window registers while
// a page worker exists, opens the export dialogs modally, runs the export engines and
// reports their outcome, owns the one running phone preview, and lists the modal dialogs
// it opened so that they can be closed at once.
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>

#include "PWirefold/Export/FormPrinter.h"

class QWidget;
class TLocalWebServerPresenter;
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

    // The demo-package dialog, then the packages under a wait overlay.
    void ExportApp(QWidget* AParent);
    // The page-tree export dialog; it writes its files itself.
    void ExportTree(QWidget* AParent);
    // The export-image dialog, then the picture export on OK.
    void ExportPictures(QWidget* AParent);
    // The HTML-package dialog, then the package under a wait overlay.
    void ExportHtml(QWidget* AParent);
    // The print dialog for the open page or the whole project.
    void Print(QWidget* AParent, TPrintType APrintType);
    // Writes the team project file as a personal project file with a project ID of its
    // own; ".wf" is appended to a target that does not end with it.
    // Answers the file written (empty when nothing was).
    QString ExportWFFile(QWidget* AParent, const QString& ASourceFile, const QString& ATargetFile);

    // The phone preview of the saved project; nothing while one runs.
    void StartMobilePreview(QWidget* AParent);
    // Ends the phone preview and its web server.
    void StopMobilePreview();
    // After a team sync: the served copy is prepared again.
    void UpdateMobilePreviewWebServerStatus();
    // After a save: the preview offers a refresh.
    void RefreshMobilePreview();
    TLocalWebServerPresenter* MobilePreview() const;

signals:
    // "Publish" of the phone-app hint was chosen (the cloud layer publishes the project).
    void PublishRequested(TProjectManager* AManager);

private:
    std::shared_ptr<IFunctionAdapter> FFuncAdapter;
    QPointer<TLocalWebServerPresenter> FLocalWebPresenter;
    QList<QPointer<QWidget>> FModalFormList;
};

// The window's hub, made and freed by the main window; null when none.
TFunctionModules* FunctionModules();
void SetFunctionModules(TFunctionModules* AValue);
