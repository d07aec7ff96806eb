#pragma once
// "My cloud projects": every personal cloud project of the signed-in user with its type,
// date, share address, view code, password and publication state. The user searches the
// list, downloads and opens a project, publishes or unpublishes it, protects it with a
// password, copies or opens its address, notifies reviewers, opens its revisions and
// deletes it. The rows are drawn by a delegate, whose clickable parts are named elements.
#include "Libs/KvComs/UDialogForm.h"
#include "cloud/personal/UCloudData.h"

#include <QStyledItemDelegate>
#include <functional>
#include <vector>

class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QTimer;
class TCloudProjectsManager;
class TFrm_CloudProjects;

class TCloudProjectRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    // The clickable parts of a row, in the order they are drawn.
    enum TElement { ElBtn, ElUrl, ElCheck, ElCopy, ElKey, ElReview, ElDownload, ElReversion, ElRemove, ElNone };
    static QString ElementName(TElement AValue);

    explicit TCloudProjectRowDelegate(TFrm_CloudProjects* ADialog);
    void paint(QPainter* APainter, const QStyleOptionViewItem& AOption, const QModelIndex& AIndex) const override;
    QSize sizeHint(const QStyleOptionViewItem& AOption, const QModelIndex& AIndex) const override;
    bool editorEvent(QEvent* AEvent, QAbstractItemModel* AModel, const QStyleOptionViewItem& AOption,
                     const QModelIndex& AIndex) override;
    bool helpEvent(QHelpEvent* AEvent, QAbstractItemView* AView, const QStyleOptionViewItem& AOption,
                   const QModelIndex& AIndex) override;

    // Where an element of the row in ARowRect lies (empty when the row does not show it).
    QRect ElementRect(const QRect& ARowRect, int ARow, TElement AElement) const;
    TElement ElementAt(const QRect& ARowRect, int ARow, const QPoint& APos) const;
    // Whether the element reacts to a click on that row.
    bool ElementEnabled(int ARow, TElement AElement) const;
    // The texts a row shows, by its style data names ("name.text", "url.text", ...).
    QString CellText(int ARow, const QString& AName) const;

private:
    TFrm_CloudProjects* FDialog;
    int FHoverRow = -1;
};

class TFrm_CloudProjects : public TFrm_Dialog {
    Q_OBJECT
    friend class TCloudProjectRowDelegate;

public:
    // Design widths of the nine columns; the last takes the rest.
    static constexpr int KColumnWidths[8] = {180, 80, 130, 180, 90, 100, 50, 140};
    static constexpr int KSearchDelayMs = 150;

    TFrm_CloudProjects(QWidget* AOwner, TCloudProjectsManager* AManager);
    // The file to open after OK.
    QString CurrentDownloadFile() const { return FCurrentDownloadFile; }
    // The projects the rows show, first row first.
    const std::vector<TCloudProjectInfo>& Rows() const { return FRows; }
    const std::vector<TCloudProjectInfo>& CloudProjectList() const { return FCloudProjectList; }
    bool IsBusy() const { return FBusy; }
    TCloudProjectRowDelegate* Delegate() const { return FDelegate; }
    // Where a row's element lies on the list's viewport.
    QRect ElementRect(int ARow, TCloudProjectRowDelegate::TElement AElement) const;

    QLineEdit* Edt_Search = nullptr;
    QListWidget* List = nullptr;
    QLabel* Lab_Message = nullptr;
    QWidget* Lay_Progress = nullptr;
    QProgressBar* Bar_Progress = nullptr;
    QLabel* Lab_Progress = nullptr;
    QPushButton* Btn_Close = nullptr;

protected:
    void InitStringResource() override;
    void showEvent(QShowEvent* AEvent) override;
    void keyPressEvent(QKeyEvent* AEvent) override;
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    void DoGetCloudProjectList();
    void SetCloudProjectList(const std::vector<TCloudProjectInfo>& AList);
    void FillProjectList(const std::vector<TCloudProjectInfo>& AList);
    void ShowMessage(const QString& AText, bool AClickable);
    void UpdateHeaderWidths();
    void DoSearch();
    void SetBusy(bool AValue);
    void RunElement(int ARow, TCloudProjectRowDelegate::TElement AElement);
    void DoDownload(int ARow, bool AOpenAtOnce);
    void DoPublishChange(int ARow);
    void DoSetPassword(int ARow);
    void DoRemove(int ARow);
    void OpenShareURL(int ARow);
    // Stores a changed project in its row and in the loaded list that searches filter.
    void StoreProject(int ARow, const TCloudProjectInfo& AInfo);

    TCloudProjectsManager* FCloudProjectsManager;
    TCloudProjectRowDelegate* FDelegate = nullptr;
    std::vector<TCloudProjectInfo> FCloudProjectList;
    std::vector<TCloudProjectInfo> FRows;
    QString FCurrentDownloadFile;
    QTimer* FSearchTimer = nullptr;
    QWidget* FHeader = nullptr;
    QList<QLabel*> FHeaderLabels;
    bool FBusy = false;
    bool FStarted = false;
    bool FMessageClickable = false;
};

// Shows the list modally over the main window; after a download the user chose to open,
// AOpen gets the file.
void ShowCloudProjects(std::function<void(const QString&)> AOpen);
