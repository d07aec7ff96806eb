#pragma once
// The interaction tab of the right panel: for one source component and one of its
// interaction entries it lists the events the component offers, the targets of the
// selected event and the commands of the selected target, and hosts the parameter frame
// of the selected command. Every change goes into the component's interaction data and
// is one undo step of the page (a copy of the entry's data from before the change).
#include <QListWidget>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

#include "editor/interaction/UWireInteractiveData.h"
#include "editor/interaction/editors/FormInteractionSet.h"

class QMenu;
class QToolButton;
class QLabel;
class TInteractiveComSelector;
class TWireComponent;
class TWirePageWorker;

// A list whose rows are reordered by pressing on one and letting go over another.
class TInteractiveReorderList : public QListWidget {
    Q_OBJECT
public:
    explicit TInteractiveReorderList(QWidget* AParent);
    bool AllowRowDrag = false;
    // Asked before a move; a false answer leaves the rows as they are.
    std::function<bool(int AFrom, int ATo)> OnRowMove;

protected:
    void mousePressEvent(QMouseEvent* AEvent) override;
    void mouseMoveEvent(QMouseEvent* AEvent) override;
    void mouseReleaseEvent(QMouseEvent* AEvent) override;

private:
    int FPressRow = -1;
    QPoint FPressPos;
    bool FDragging = false;
};

class TFrame_InteractivePanel : public QWidget {
    Q_OBJECT
public:
    explicit TFrame_InteractivePanel(QWidget* AOwner);
    ~TFrame_InteractivePanel() override;

    // Shows the component's interactions at the position (its entry index becomes the
    // edited entry); with AIsClearAll and no event in it, the component's last position.
    void Update(TWireComponent* ACurrentCom, const TInteractiveRecord& ARec, bool AIsClearAll);
    void Clear();
    void ResetTexts();
    void SetPageWorker(TWirePageWorker* AWorker) { FPageWorker = AWorker; }
    TWirePageWorker* PageWorker() const { return FPageWorker; }
    TInteractiveTargetSelectEvent OnInteractiveTargetSelect;
    // Told after every change recorded (the window refreshes its undo commands).
    std::function<void()> OnChanged;

    TWireComponent* CurrentCom() const { return FCurrentCom; }
    TInteractiveEntry* CurrentEntry() const;
    TInteractiveTarget* CurrentTarget() const { return FCurrentTarget; }
    QWidget* ParamPanel() const { return FParamPanel; }
    TInteractiveComSelector* TargetComSelector() const { return FTargetComSelector; }

    // ---- the form's controls (tests reach them by these names too) ----
    QListWidget* Lst_Events;
    TInteractiveReorderList* Lst_Targets;
    TInteractiveReorderList* Lst_Commands;
    QToolButton *Btn_Target_Menu, *Btn_TargetParallel, *Btn_Add_Target;
    QToolButton *Btn_Cmd_Menu, *Btn_Cmd_Parallel, *Btn_AutoRecovery, *Btn_Add_Cmd;
    QLabel *Lab_Events, *Lab_Targets, *Lab_Comands;
    QWidget* Lay_TargetParams;
    QMenu *Pop_Taraget, *Pop_Target_Drop, *Pop_Cmd, *Pop_Cmd_Drop, *Pop_CmdItems;
    QAction *Mu_DeleteSelTarget, *Mu_DeleteTarget, *Mu_DeleteAllTargets;
    QAction *Mu_DeleteSelCmd, *Mu_DeleteCmd, *Mu_DeleteAllCmds;

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    // ---- model look-ups
    TInteractiveEvent* ModelEventOfRow(QListWidgetItem* AItem) const;
    TEventReco* RecoOfRow(QListWidgetItem* AItem) const;
    TInteractiveEvent* SelectedEvent() const { return ModelEventOfRow(Lst_Events->currentItem()); }
    TInteractiveTarget* SelectedTarget() const;
    TInteractiveCommand* SelectedCommand() const;
    TWireComponent* ComByID(const QString& AID) const;

    // ---- loading
    void ClearLists();
    void LoadTargets(TInteractiveEvent* AEvent, TInteractiveTarget* ATarget, TInteractiveCommand* ACommand);
    void LoadCommands(TInteractiveTarget* ATarget, TInteractiveCommand* ACommand);
    void ShowParamFrame(TInteractiveCommand* ACommand);
    void FreeParamPanel();
    void UpdateMenuState();

    // ---- editing
    std::unique_ptr<TInteractiveData> Snapshot() const;
    void Record(std::unique_ptr<TInteractiveData> AOld);
    void MarkPage();
    void WritePageData();
    void Remember(QListWidgetItem* ATargetRow, TInteractiveCommand* ACommand);
    void EventRowClicked();
    void TargetRowClicked();
    void CommandRowChanged();
    void ItemCheckChanged(QListWidgetItem* AItem);
    bool MoveRow(bool ATargets, int AFrom, int ATo);
    bool Toggle(QToolButton* AButton, const std::function<bool(bool AWasChecked)>& AApply);
    void ToggleTargetParallel();
    void ToggleCmdParallel();
    void ToggleAutoRecovery();
    void AddTarget();
    void TargetPicked(TWireComponent* APicked);
    void ShowAddCommandMenu();
    void AddInteractionCommand(const QString& ACmdName);
    void RemoveCommandRow(QListWidgetItem* AItem);
    void RemoveTargetRow(QListWidgetItem* AItem);
    void DeleteCommand();
    void DeleteAllCommands();
    void DoDeleteTarget(TInteractiveTarget* ATarget);
    void DeleteAllTargets();
    void RepairLastRec();
    void RefreshAfterDelete(std::unique_ptr<TInteractiveData> AOld);
    void HoverTargetRow(QListWidgetItem* AItem);
    void PopupAtButton(QMenu* AMenu, QToolButton* AButton);

    QPointer<TWireComponent> FCurrentCom;
    QPointer<TWirePageWorker> FPageWorker;
    int FSelEntryIndex = 0;
    TInteractiveTarget* FCurrentTarget = nullptr;
    QWidget* FParamPanel = nullptr;
    TInteractiveComSelector* FTargetComSelector = nullptr;
    bool FListboxCheckChangeAllowed = true;
    QListWidgetItem* FHoverdTargetListItem = nullptr;
    // The hovered row's component, by ID: an undo may free the row's target before the
    // row is left.
    QString FHoveredTargetComID;
    std::unique_ptr<TInteractiveData> FCommandValueChangeBeforeInteractiveData;
    std::vector<std::unique_ptr<TEventReco>> FEventRecos;
    QMetaObject::Connection FComDestroyed;
};
