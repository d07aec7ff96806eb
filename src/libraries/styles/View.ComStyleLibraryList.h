#pragma once
// Every style library of the user, local and in the cloud, in one list: each row with its
// state mark and the buttons to edit, synchronise, delete and share it. While a cloud
// request of a row runs, the list and the close button are disabled.
#include <QList>
#include <memory>

#include "Libs/KvComs/UDialogForm.h"
#include "libraries/styles/UComStyleLibraryDatas.h"

class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QToolButton;

// Asks the removal question while the option is set, with a box that stops asking; true
// on OK (the option then keeps the box's answer).
bool ConfirmStyleRemoval(bool& AIsPromptOption, const QString& AText);

// The state mark's colour of a record: deleted in the cloud, only local, modified, or in step.
TAlphaColor LibraryStateColor(const TLibraryRec& ARec);

class TFormComStyleLibrarys : public TFrm_Dialog {
    Q_OBJECT
public:
    explicit TFormComStyleLibrarys(QWidget* AOwner = nullptr);

    void LoadAllLibrarys();
    void ShowLibrarys(const std::vector<std::unique_ptr<TLibraryRec>>& ARecords);

    QListWidget* LibList() const { return Lst_Libs; }
    // The record shown in a row.
    const TLibraryRec* RecordOf(int ARow) const;
    // The row's button: "edit", "sync", "del" or "share".
    QToolButton* RowButton(int ARow, const QString& AName) const;
    // The row showing the library of that local identifier, -1 when none.
    int RowOfLocalID(const QString& ALocalID) const;
    bool IsWaiting() const { return FWaiting; }

    // Busy state: a row's cloud request runs.
    void BeginWaiting();
    void EndWaiting();
    void DoRemoveLib(const QString& ALocalID, const QString& ACloudID);
    void DoSyncLibSucceed(const QString& ALocalID, const QString& ACloudID);

private:
    enum TRowAction { raEdit = 0, raSync = 1, raDelete = 2, raShare = 3 };
    void PaintRow(int ARow);
    void RowButtonClicked(int ARow, TRowAction AAction);
    void Alert(const QString& AText);

    QListWidget* Lst_Libs;
    QPushButton* Btn_Ok;
    std::vector<std::unique_ptr<TLibraryRec>> FRecords;
    bool FWaiting = false;
};

// Which row buttons a record shows and enables: a library gone from the cloud can only be
// deleted; one never uploaded cannot be shared; only the owner shares.
struct TLibraryRowButtons {
    bool EditEnabled = true;
    bool SyncEnabled = true;
    bool ShareVisible = false;
    bool ShareEnabled = true;
};
TLibraryRowButtons LibraryRowButtons(const TLibraryRec& ARec, const QString& AUser, bool ACanSync, bool ACanShare);
