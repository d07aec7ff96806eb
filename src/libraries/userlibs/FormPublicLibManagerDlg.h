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
class TWireUserLibAsset;
class TWireUserLibGroup;

class TFrm_PublicLibManagerDlg : public TFrm_Dialog {
    Q_OBJECT
public:
    explicit TFrm_PublicLibManagerDlg(QWidget* AOwner = nullptr);
    ~TFrm_PublicLibManagerDlg() override;
    // The group the public libraries join; asks the cloud for the list at once.
    void SetUserLibGroup(TWireUserLibGroup* AGroup);
    // The rows shown so far in display order, named "PublicItem_<position>": a page at
    // first, the next page each time the last row comes into view.
    const QList<TFrame_PublicLibItem*>& Rows() const { return FPublicLibItemList; }
    // The public libraries listed, shown or not yet.
    int ListedCount() const { return int(FListed.size()); }
    static constexpr int KRowsPerPage = 20;
    // True while the list is asked for or a row's request runs.
    bool IsBusy() const { return FLoading || FShaded; }

    QScrollArea* ScrollBox_Download = nullptr;
    QLabel* Lab_NoLibs = nullptr;
    QPushButton* Btn_Cancel = nullptr;

protected:
    void InitStringResource() override;
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    void OnPublicLibsLoaded(int ACode, const QString& AMessage);
    void InitPublicLibs();
    // Adds the next page of rows.
    void AddPage();
    // The rows in view fetch their thumbnails; the last one in view brings the next page.
    void RowsCameIntoView();
    void ShowNoLibs(const QString& AText);
    // The busy layer while a row's request runs: the rows take no input.
    void ShowSyncHint(bool AShow);
    TWireUserLibGroup* FUserLibGroup = nullptr;
    QWidget* FRows = nullptr;
    QVBoxLayout* FRowLayout = nullptr;
    QList<TFrame_PublicLibItem*> FPublicLibItemList;
    QList<TWireUserLibAsset*> FListed;
    bool FLoading = false;
    bool FShaded = false;
};
