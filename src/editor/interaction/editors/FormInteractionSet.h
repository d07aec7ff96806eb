#pragma once
// Naming a new interaction target: the dialog that asks how the interaction is triggered
// (an event of the source) and what it does (a command the target supports), and the
// selector that checks the choice and adds the command to the source's entry.
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

#include "Libs/KvComs/UDialogForm.h"
#include "editor/interaction/UWireInteractiveData.h"

class QLabel;
class QListWidget;
class QListWidgetItem;
class TWireComponent;
class TWirePageWorker;

// A component chosen as interaction target (by dragging or picking).
using TInteractiveTargetSelectEvent =
    std::function<void(QObject* ASender, TWireComponent* ASourceCom, TInteractiveEntry* AEntry,
                       const QString& ANewTargetID, const QString& AParamName, const QVariant& AValue)>;

class TFrm_InteractionSet : public TFrm_Dialog {
    Q_OBJECT
public:
    explicit TFrm_InteractionSet(QWidget* AOwner = nullptr);
    ~TFrm_InteractionSet() override;

    // Fills the event list from what the source offers for this target; call before showing.
    void SetCom(TWireComponent* ASourceCom, TWireComponent* ATargetCom);
    // The selected rows (the first when none is selected; empty for an empty list).
    QString SelEventType() const;
    QString SelCommandName() const;
    QListWidget* EventList() const { return lst_Event; }
    QListWidget* CommandList() const { return Lst_Command; }
    QLabel* InfoLabel() const { return Lab_Info; }

protected:
    void InitStringResource() override;
    void showEvent(QShowEvent* AEvent) override;
    void done(int AResult) override;

private:
    void FillCommands();
    void PreSelect();
    void UpdateInfo();
    // The template command of a command row.
    TInteractiveCommand* CommandOf(QListWidgetItem* AItem) const;

    TWireComponent* FSourceCom = nullptr;
    TWireComponent* FTargetCom = nullptr;
    std::vector<std::unique_ptr<TEventReco>> FEvents;
    QListWidget* lst_Event = nullptr;
    QListWidget* Lst_Command = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Lab_Info = nullptr;
};

class TInteractiveTargetComSelector : public QObject {
    Q_OBJECT
public:
    TWirePageWorker* PageWorker = nullptr;
    // The window the dialog belongs to (it is active again when the dialog ends).
    QWidget* Owner = nullptr;

signals:
    // The index of the entry that the confirmed choice goes to, so that the panels select it.
    void EntryIndexChosen(int AEntryIndex);

public:
    // Asks for trigger and command and adds the command under them; true with ResultRec
    // naming the command added (or reused), false when nothing was added.
    bool Done(TWireComponent* ASelCom, TInteractiveEntry* AEntry, const QString& ANewTargetID,
              const QString& AParamName, const QVariant& AValue, TInteractiveRecord& ResultRec);
};
