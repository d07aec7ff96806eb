#pragma once
// The recycle bin of the page tree: the trashed pages as thumbnail tiles in a panel that
// slides up over the bottom of the tree, with a handle on its top edge to change its
// height. Pages go back into the tree ("Move to", or dragged onto the tree), or are
// deleted for good one by one or all at once.
#include <QFrame>
#include <QPointer>
#include <functional>

#include "Libs/KvComs/KVControls.h"
#include "PCommon/Pages/UWirePages.h"

class QLabel;
class QMenu;
class QAction;
class QTimer;
class QToolButton;

// The enlarged thumbnail of the tile under the pointer.
class TTrashZoomer : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSide = 160;
    explicit TTrashZoomer(QWidget* AParent);
    void SetBitmap(const QImage& ABitmap);
    const QImage& Bitmap() const { return FImage; }

protected:
    void paintEvent(QPaintEvent* AEvent) override;

private:
    QImage FImage;
};

// The handle on the panel's top edge: dragging it up makes the panel taller.
class TTrashSplitter : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMinHeight = 150;
    static constexpr int kMaxHeight = 500;
    TTrashSplitter(QWidget* AParent, QWidget* AControl);

protected:
    void mousePressEvent(QMouseEvent* AEvent) override;
    void mouseMoveEvent(QMouseEvent* AEvent) override;
    void mouseReleaseEvent(QMouseEvent* AEvent) override;
    void paintEvent(QPaintEvent* AEvent) override;

private:
    bool FPressed = false;
    QWidget* FControl;
    QPoint FDownPos;
    QSize FOldControlSize;
};

class TFrame_TrashDisplay : public QFrame, public ITrashDisplay {
    Q_OBJECT
public:
    // Requests within this many milliseconds rebuild the list once.
    static constexpr int kRefreshDelay = 100;

    TFrame_TrashDisplay(QWidget* AParent, TProjectManager* AProjectManager);
    ~TFrame_TrashDisplay() override;

    // ITrashDisplay
    void RefreshTrash() override;
    QWidget* GetParent() const override { return parentWidget(); }
    void DisplayTrash() override;
    void HideTrash() override;
    bool IsDisplayTrash() const override { return isVisible(); }
    void RemoveSelectItems() override;
    void EnableDragAndRemoveSelectedItems() override;
    void RegisterCloseCallback(std::function<void()> ACloseCallback) override { FCloseCallback = std::move(ACloseCallback); }
    TTrashMemento SaveStateToMemento() const override;
    void RestoreStateByMemento(const TTrashMemento& AMemento) override;
    TWireAbstractNode* DraggedNode(const QVariant& ASource) const override;

    // The project manager makes one of these for every project it opens.
    static void RegisterTrashDisplay();

    TKVListBox* List() const { return Lst_Trash; }
    QMenu* PopupMenu() const { return Popup_Trash; }
    QToolButton* CloseButton() const { return Btn_Close; }
    TTrashSplitter* Splitter() const { return FSplitter; }
    TTrashZoomer* Zoomer() const { return FZoomer.data(); }
    QTimer* RefreshTimer() const { return Timer_Refresh; }
    // The page a tile stands for.
    static TWireAbstractNode* NodeOfItem(const QListWidgetItem* AItem);
    // Rebuilds the tiles now (the refresh timer's work).
    void RebuildList();

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;
    void resizeEvent(QResizeEvent* AEvent) override;

private:
    void UpdateTexts();
    void PlaceInParent();
    void StoreHeight();
    void LayoutColumns();
    void DeleteSelectedPage();
    void DoDelete();
    void DoDeleteAll();
    void DoMoveTo();
    void UpdatePopup();
    QListWidgetItem* SelectedItem() const;

    TProjectManager* FProjectManager;
    QWidget* Rect_Remark_Title = nullptr;
    QLabel* Txt_Title = nullptr;
    QToolButton* Btn_Close = nullptr;
    TKVListBox* Lst_Trash = nullptr;
    QMenu* Popup_Trash = nullptr;
    QAction* Mem_MoveTo = nullptr;
    QAction* Mem_Delete = nullptr;
    QAction* Mem_DeleteAll = nullptr;
    QTimer* Timer_Refresh = nullptr;
    TTrashSplitter* FSplitter = nullptr;
    QPointer<TTrashZoomer> FZoomer;
    std::function<void()> FCloseCallback;
};
