#pragma once
// Lists every library of the signed-in user, one row each (TFrame_UserLibItem), with
// the operations on whole libraries. It closes through its Close button or Escape; the
// "My libraries" panel follows the changes made in it.
#include <QList>

#include "Libs/KvComs/UDialogForm.h"

class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;
class TFrame_UserLibItem;
class TWireUserLibGroup;

class TFrm_UserLibManagerDlg : public TFrm_Dialog {
    Q_OBJECT
public:
    explicit TFrm_UserLibManagerDlg(QWidget* AOwner = nullptr);
    void SetUserLibGroup(TWireUserLibGroup* AGroup);
    // The rows in display order, named "Item_<position>".
    const QList<TFrame_UserLibItem*>& Rows() const { return FUserLibItemList; }

    QScrollArea* ScrollBox_Libs = nullptr;
    QLabel* Lab_NoLibs = nullptr;
    QPushButton* Btn_Cancel = nullptr;

protected:
    void InitStringResource() override;

private:
    void InitUserLibs();
    void OnLibItemDeleted(const QString& ARowName);
    void ShowListOrHint();
    // The busy state while a cloud request runs: the rows take no input.
    void ShowSyncHint(bool AShow);
    TWireUserLibGroup* FUserLibGroup = nullptr;
    QWidget* FRows = nullptr;
    QVBoxLayout* FRowLayout = nullptr;
    QList<TFrame_UserLibItem*> FUserLibItemList;
};
