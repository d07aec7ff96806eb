#pragma once
// Running the prototype in the window: the run command, the start and the end of a
// preview (the window's view before it comes back after it), the commands put to rest
// meanwhile, and the player's cover over the window until its prototype runs.
#include <QList>
#include <QObject>
#include <QPointer>

class QAction;
class QWidget;
class TFrm_Main;
class TWirePreviewController;

class TWindowPreview : public QObject {
    Q_OBJECT
public:
    explicit TWindowPreview(TFrm_Main& AWindow);

    // The run command: stops interactions of an earlier run still going, then starts.
    void Run();
    void Start();
    // Stops a running preview; nothing when none runs.
    void Stop();
    // The running preview's controller, none between runs.
    TWirePreviewController* Controller() const;
    // Whether the next run may start (a moment after the last one ended).
    bool CanStart() const { return FCanStart; }
    // While previewing, the editing commands rest; the ones put to rest come back after.
    void GateActions(bool APreview);
    // A player shows the run's background over the window, not an empty editor, until its
    // prototype runs; the cover follows the window's size.
    void CoverWindow();
    void LayCover();
    QWidget* Cover() const { return FCover; }

signals:
    // A preview started or ended, or the next may start.
    void StateChanged();

private:
    void OnStartBefore();
    void OnEndAfter();
    void SetLayout(bool AEntering);

    TFrm_Main& FWindow;
    QPointer<TWirePreviewController> FController;
    struct TStatusBefore {
        bool ShowGuide = false, ShowRule = false, FullScreen = false;
        bool LeftVisible = true, RightVisible = true;
        // The widths of the columns (left, work area, right) before the run.
        QList<int> Columns;
    } FBefore;
    QList<QPointer<QAction>> FRestingActions;
    bool FCanStart = true;
    QWidget* FCover = nullptr;
};
