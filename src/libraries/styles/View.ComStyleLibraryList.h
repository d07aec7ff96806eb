#pragma once
// Every style library of the user in one list, each row with its state mark and the
// buttons to edit or delete it. The libraries listed are those on this computer: the cloud
// side of the list (synchronising, sharing, libraries only in the cloud) is not part of
// this build, so the rows carry no sync or share buttons.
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
    // The row's button: "edit" or "del".
    QToolButton* RowButton(int ARow, const QString& AName) const;

private:
    enum TRowAction { raEdit = 0, raDelete = 2 };
    void PaintRow(int ARow);
    void RowButtonClicked(int ARow, TRowAction AAction);

    QListWidget* Lst_Libs;
    QPushButton* Btn_Ok;
    std::vector<std::unique_ptr<TLibraryRec>> FRecords;
};
