#pragma once
// Data fill: the floating panel of the main window, filling the selected components of the
// open page with sample values as one undo step, and the resource folder prepared at start
// from the packaged archive on a thread of its own.
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <mutex>
#include <thread>

#include "editor/canvas/UAutoFitResource.h"

class TWirePageWorker;
class TWireComponent;
class TFrame_AutoFitSetting;

// The packaged archive ("autoFitResource.zip" in the "dat" folder beside the program).
QString GetAutoFitResourceArchive();
// Puts the archive's content into the folder when the folder lacks a readable catalogue of
// the packaged version. The archive is read whole before anything of the folder is removed,
// so a damaged archive leaves the folder as it was. Files only: safe on any thread. True
// when it extracted; AError says what failed.
bool DoExtractResource(const QString& AArchive, const QString& AFolder, QString* AError = nullptr);

class TAutoFitManager : public QObject {
    Q_OBJECT
public:
    static TAutoFitManager& I();
    ~TAutoFitManager() override;

    TWirePageWorker* PageWorker() const;
    void SetPageWorker(TWirePageWorker* AValue);

    // Shows the panel beside AMaster (made on the first call, on AMaster's window).
    void Show(QWidget* AMaster);
    void Hide();
    bool Visible() const;
    TFrame_AutoFitSetting* Panel() const;
    // Enables the views by the fit types of the selection.
    void RefreshUIState();
    // The number of categories the catalogue holds.
    int ResourceCount();
    bool IsFirstLoaded() const { return FIsFirstLoaded; }

    // Starts the extraction of the packaged archive into the resource folder on a thread;
    // the catalogue is reloaded on the main thread when it is done.
    void ExtractResource();
    void ExtractResource(const QString& AArchive, const QString& AFolder);
    // Waits for a running extraction and runs its completion at once.
    void WaitForExtraction();

    // Fills the selected components of the fit type as one undo step.
    void DoAutoFit(TAutoFitParams AParams);
    // Fills one component (a repeater's counterpart); recorded into the step that runs, or
    // as a step of its own.
    void FillOneComponent(TWireComponent* ACom, const TAutoFitParams& AParams);

    // Says that a fill made nothing (the resources lack what was asked); a toast unless set.
    std::function<void(const QString& AMessage)> OnNothingMade;

signals:
    // The catalogue was loaded again: its categories may have come or gone.
    void ResourcesChanged();

private:
    TAutoFitManager();
    // Reloads the catalogue from the folder extracted into; stamps it when it was extracted.
    void ExtractionDone();
    // Sets the value and records every property it changed into ACommand.
    void ApplyValue(TWireComponent* ACom, const QString& AValue, class TPropertyCmd& ACommand);

    QPointer<TWirePageWorker> FPageWorker;
    QPointer<TFrame_AutoFitSetting> FPanel;
    bool FIsFirstLoaded = false;
    std::thread FExtraction;
    std::mutex FExtractionLock;
    bool FExtractionPending = false;
    bool FExtracted = false;
    QString FExtractionConfig;
};
