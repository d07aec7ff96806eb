#pragma once
// The one object through which the editor reaches the design panel: it makes the floating
// panel over the main window (through the view factory the panel's code registers), shows,
// hides and places it, hides it during preview, knows the page worker the panel works on,
// opens the service's web home page, and turns a resource dropped on the page into new
// components, one step of the page's history.
#include "online/design/UDesignTypes.h"

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QWidget>
#include <functional>

class TWireComponent;
class TWirePageWorker;

// What the manager asks of the panel.
class IDesignPanelView {
public:
    virtual ~IDesignPanelView() = default;
    // The signed-in user changed; ALoad: read the new user's libraries.
    virtual void SwitchUserLib(bool ALoad) = 0;
};

class TDesignSystemPluginManager : public QObject {
public:
    // Makes the panel (a widget implementing IDesignPanelView) in the parent.
    using TViewFactory = std::function<QWidget*(QWidget* AParent)>;

    // The single manager, made on first use with the main window as its owner.
    static TDesignSystemPluginManager* I();
    ~TDesignSystemPluginManager() override;
    static void DisposeOfSelf();
    // Registered by the panel's code at start.
    static void SetViewFactory(TViewFactory AFactory);

    void ShowView(QWidget* AParent);
    void HideView();
    // Keeps the panel's corner at most 30 inside the parent's right and bottom edges.
    void AdjustPosition();
    // True remembers whether the panel shows and hides it; false shows it again if it did.
    void Preview(bool AValue);
    void SwitchUserLib(bool ALoad);
    // Opens the service's web home page, first with a hint that can be turned off.
    void GoHome(bool APrompt);
    // The components made from the resource at the point of the page worker's active
    // group, one step of its history; none when nothing was made.
    TWireComponent* CreateComByRes(TResDataBase* ARes, const QPointF& APoint);

    TWirePageWorker* PageWorker() const;
    void SetPageWorker(TWirePageWorker* AValue);
    QWidget* TriggerControl() const { return FTriggerControl; }
    void SetTriggerControl(QWidget* AValue) { FTriggerControl = AValue; }
    std::function<void(bool AVisible)> OnVisibleChanged;

    QWidget* View() const { return FView; }
    // The address GoHome opens.
    static QString HomePageURL();

private:
    explicit TDesignSystemPluginManager(QObject* AOwner);
    void VisibleChanged(bool AVisible);

    QPointer<QWidget> FView;
    QPointer<QObject> FPageWorker;
    QPointer<QWidget> FTriggerControl;
    bool FOldVisible = false;
};
