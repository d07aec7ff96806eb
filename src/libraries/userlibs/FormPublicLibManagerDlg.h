#pragma once
// The public library browser: the component libraries the cloud offers to everyone, one
// row each (TFrame_PublicLibItem), to preview, subscribe or cancel. A subscribed library
// is downloaded and shows in "My libraries" like the user's own. It closes through its
// Close button or Escape.
#include <QList>

#include "Libs/KvComs/UDialogForm.h"

class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;
class TFrame_PublicLibItem;
class TWireUserLibGroup;

class TFrm_PublicLibManagerDlg : public TFrm_Dialog {
    Q_OBJECT
public:
    explicit TFrm_PublicLibManagerDlg(QWidget* AOwner = nullptr);
    ~TFrm_PublicLibManagerDlg() override;
    // The group the public libraries join; asks the cloud for the list at once.
    void SetUserLibGroup(TWireUserLibGroup* AGroup);
    // The rows in display order, named "PublicItem_<position>".
    const QList<TFrame_PublicLibItem*>& Rows() const { return FPublicLibItemList; }
    // True while the list is asked for or a row's request runs.
    bool IsBusy() const { return FLoading || FShaded; }

    QScrollArea* ScrollBox_Download = nullptr;
    QLabel* Lab_NoLibs = nullptr;
    QPushButton* Btn_Cancel = nullptr;

protected:
    void InitStringResource() override;

private:
    void OnPublicLibsLoaded(int ACode, const QString& AMessage);
    void InitPublicLibs();
    void ShowNoLibs(const QString& AText);
    // The busy layer while a row's request runs: the rows take no input.
    void ShowSyncHint(bool AShow);
    TWireUserLibGroup* FUserLibGroup = nullptr;
    QWidget* FRows = nullptr;
    QVBoxLayout* FRowLayout = nullptr;
    QList<TFrame_PublicLibItem*> FPublicLibItemList;
    bool FLoading = false;
    bool FShaded = false;
};
