#pragma once
// The style panel above the property rows: the styles saved for the type of the selected
// components, applied with a click; a tile that saves the selected component's look as a
// new style; the library picker and a button for a new library. Every operation goes
// through the style library manager.
#include <QList>
#include <QPointer>
#include <QWidget>

#include "Tavren/Tavren.Types.h"
#include "editor/inspector/UComStylePanelIntf.h"
#include "libraries/styles/UComStyleLibraryDatas.h"

class QComboBox;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QToolButton;
class TComStyleLibraryManager;
class TWireComponent;

class TFrameComStyleLibrary : public QWidget, public IComStylePanel {
    Q_OBJECT
public:
    explicit TFrameComStyleLibrary(QWidget* AParent = nullptr);
    ~TFrameComStyleLibrary() override;

    // IComStylePanel
    QWidget* PanelWidget() override { return this; }
    void SetComList(const QList<TWireComponent*>& AComs) override;
    // A language switch sets the texts again.

    // New styles cannot be saved from these types (their stored styles are still listed).
    static bool SupportCacheStyle(const QString& AComTypeID);

    void ShowComStyles(const QString& AComTypeID);
    void RefreshStyles();
    void ReloadLibrarys();
    void InitStringResource();
    // The library buttons by the team role's permissions.
    void UpdateButtons();

    // ---- what tests reach ----
    QListWidget* StyleList() const { return Lst_Styles; }
    QComboBox* LibraryCombo() const { return Cmb_Library; }
    QToolButton* AddLibraryButton() const { return Btn_AddLibrary; }
    QToolButton* ManagerButton() const { return Btn_Manager; }
    QToolButton* SyncButton() const { return Btn_Sync; }
    const QString& ComTypeID() const { return FComTypeID; }
    // The add tile, when it is in the list.
    QListWidgetItem* AddItem() const { return FAddItm; }
    // The style of a tile (none for the add tile).
    TComStyleEntry* StyleOf(QListWidgetItem* AItem) const;
    // The delete button of the hovered tile.
    QToolButton* DeleteButton() const { return FDelBtn; }

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    void OnLibraryChanged(TComStyleLibraryActionType AAction);
    void ItemClicked(QListWidgetItem* AItem);
    void LibrarySelected(int AIndex);
    void NewLibrary();
    void ManageLibraries();
    void SetHovered(QListWidgetItem* AItem);
    void DeleteHovered();
    void ShowProblem(const QString& AText);
    bool CanSupportAddStyle() const;
    TComStyleLibraryManager* Manager() const;

    QComboBox* Cmb_Library;
    QToolButton* Btn_AddLibrary;
    QToolButton* Btn_Manager;
    QToolButton* Btn_Sync;
    QListWidget* Lst_Styles;
    QToolButton* FDelBtn;
    QLabel* FThumbPreview = nullptr;
    QListWidgetItem* FAddItm = nullptr;
    QListWidgetItem* FHoverdItem = nullptr;
    QList<QPointer<TWireComponent>> FComList;
    QString FComTypeID;
    bool FIsFirstLoaded = true;
    bool FFilling = false;
    // A library dialog is open: a second click opens no second one.
    bool FDialogOpen = false;
};
