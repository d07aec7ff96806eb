#pragma once
// The masters of the open project as thumbnail tiles in the masters library: renamed in
// place (F2 or the menu), deleted while no page uses them (Delete or the menu), sorted
// by name or time, searched, and placed on the open page by a double click, a chosen
// search result or a drag of the tile onto the canvas.
#include <QFrame>
#include <QPointer>
#include <functional>
#include <memory>

#include "Libs/KvComs/KVControls.h"
#include "PCommon/Pages/UWirePages.h"

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QToolButton;
class TKvSearchEdit;
class TTitleSearchAdapter;

// The larger thumbnail and title of the master under the pointer.
class TMasterZoomer : public QWidget {
    Q_OBJECT
public:
    explicit TMasterZoomer(QWidget* AParent);
    void SetSource(TWireMasterPage* AMaster);
    TWireMasterPage* Master() const { return FMaster; }

protected:
    void paintEvent(QPaintEvent* AEvent) override;

private:
    TWireMasterPage* FMaster = nullptr;
    QImage FImage;
    QString FTitle;
};

class TFrame_MasterDisplay : public QFrame, public IMasterDisplay {
    Q_OBJECT
public:
    static constexpr int kMaxTitleLength = 50;

    TFrame_MasterDisplay(QWidget* AParent, TProjectManager* AProjectManager);
    ~TFrame_MasterDisplay() override;

    // IMasterDisplay
    void RefreshMasters() override;
    void SetSearchFocus() override;
    QWidget* GetParent() const override { return parentWidget(); }

    // The project manager makes one of these in the masters library for every project.
    static void RegisterMasterDisplay();
    // The master a tile stands for (also for tiles dragged onto the canvas).
    static TWireMasterPage* MasterOfItem(const QListWidgetItem* AItem);

    TKVListBox* List() const { return Lst_Master; }
    TKvSearchEdit* SearchEdit() const { return Edt_Search; }
    QToolButton* SortButton() const { return BtnMasterSort; }
    QMenu* OptionsMenu() const { return Popup_Options; }
    QMenu* ItemsMenu() const { return Popup_Items; }
    QLineEdit* EditControl() const { return FEdit; }
    TMasterZoomer* Zoomer() const { return FMasterZoomer.data(); }
    // The rules behind the tiles' rename and delete.
    void RenameMaster(TWireMasterPage* AMaster, const QString& AName);
    void DeleteMaster(TWireMasterPage* AMaster);

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    void UpdateTexts();
    void RefreshSearchData();
    void LayoutColumns();
    void UpdateItemsPopup();
    void UpdateOptionsPopup();
    void SortBy(TAssetSortType AType);
    void PlaceMaster(TWireMasterPage* AMaster);
    TWireMasterPage* SelectedMaster() const;
    void StartEdit();
    void EndEdit(bool AAccept);

    TProjectManager* FProjectManager;
    std::shared_ptr<TTitleSearchAdapter> FAdapter;
    QLabel* Lab_MasterTitle = nullptr;
    QToolButton* BtnMasterSort = nullptr;
    TKvSearchEdit* Edt_Search = nullptr;
    TKVListBox* Lst_Master = nullptr;
    QMenu* Popup_Options = nullptr;
    QAction* Mem_SortByName = nullptr;
    QAction* Mem_SortByDate = nullptr;
    QMenu* Popup_Items = nullptr;
    QAction* Mem_Rename = nullptr;
    QAction* Mem_Delete = nullptr;
    // The in-place title editor over the tile being renamed.
    QLineEdit* FEdit = nullptr;
    TWireMasterPage* FEditMaster = nullptr;
    bool FHasExited = true;
    QPointer<TMasterZoomer> FMasterZoomer;
};
