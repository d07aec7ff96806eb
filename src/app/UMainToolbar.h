#pragma once
// The window's tool bar and status bar: their buttons, each bound to the command it stands
// for, the menus some of them open, their hints, the group chain and the toggle of what
// lies outside the edited group, and the tool bar's layout: the run group sits over the
// work area, and buttons that find no room fold into the bar's "»" menu.
#include <QList>
#include <QObject>
#include <QPointer>

#include "Tavren/UWireTypes.h"

class QHBoxLayout;
class QLabel;
class QMenu;
class QToolButton;
class QWidget;
class TFrm_Main;
class TWireGroup;

class TMainToolbar : public QObject {
    Q_OBJECT
public:
    explicit TMainToolbar(TFrm_Main& AWindow);

    // The groups of the tool bar in its row (after the logo); the status bar's controls.
    void Build(QHBoxLayout* ABar);
    void BuildStatusBar(QHBoxLayout* AStatus);
    // Binds the buttons to their commands, once the commands exist.
    void Wire();
    // The side-panel button (the window shows and hides it with the project).
    QToolButton* LayExpandButton() const { return FLayExpand; }
    // The run and sync group, centred over the work area.
    QWidget* CentreGroup() const { return FCentre; }
    // The editing and run groups show while a project is open.
    void ShowProjectGroups(bool AIsOpen);
    // Hints and labels in the current language, with the shortcuts they name.
    void ApplyHints();
    void UpdateFullScreenButton();
    void UpdateGroupChain(const QList<TWireGroup*>& AChain);
    // The toggle of what lies outside the edited group follows the settings.
    void SyncGroupBackgroundToggle();
    // Lays the tool bar out: the run and sync group centred over the work area, the buttons
    // that find no room folded into the "»" menu (the left group's from its end first).
    void Layout();
    // The tool bar buttons folded into the "»" menu, in the bar's order.
    QList<QToolButton*> FoldedButtons() const;

private:
    // A button's own visibility, as its command's rules say (the layout may fold it still).
    void SetButtonWanted(QToolButton* AButton, bool AWanted);
    void FillMoreMenu(QMenu* AMenu);

    TFrm_Main& FWindow;
    QWidget* FLeft = nullptr;
    QWidget* FCentre = nullptr;
    QWidget* FRight = nullptr;
    QWidget* FSys = nullptr;
    QToolButton* FMore = nullptr;
    QToolButton* FLayExpand = nullptr;
    QList<QPointer<QToolButton>> FFolded;
    bool FLayingOut = false;
    QLabel* FGroupChain = nullptr;
    QToolButton* FSetting = nullptr;
    QToolButton* FGroupBackground = nullptr;
    QToolButton* FPropWindow = nullptr;
    // How components outside an edited group show when the status bar's toggle shows them.
    TFreezeState FShownFreezeState = TFreezeState::FsLightVisible;
};
