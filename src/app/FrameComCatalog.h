#pragma once
// The component library of the left panel: the search box, the strip of basic components
// and the drawer of the seven other categories, each a list of catalogue entries that the
// user drags onto the page, double-clicks to place, or finds by searching. Only types the
// component factory can make are offered, so nothing offered fails when it is placed.
#include <QImage>
#include <QList>
#include <QString>
#include <QWidget>
#include <functional>

#include "Libs/KvComs/KVControls.h"

class QListWidget;
class QListWidgetItem;
class TKvSearchEdit;
class TWireComModel;
class TWirePageDocument;

// A catalogue list: its cells are laid out in a fixed number of columns of one height.
class TComCatalogList : public TKVGridListBox {
    Q_OBJECT
public:
    TComCatalogList(QWidget* AParent, int ARowHeight, bool AIsBasic);
    bool IsBasic() const { return FIsBasic; }
    // Where a cell shows its picture and its name.
    QRect PictureRectOf(const QRect& ACell) const;
    QRect NameRectOf(const QRect& ACell) const;
    // The lines an entry's name is shown in: wrapped to the name's room, at most as many
    // as fit there, the last elided when the name needs more.
    QStringList ShownNameLines(const QListWidgetItem* AItem) const;

signals:
    void Pressed(TComCatalogList*);
    void Released(TComCatalogList*);
    void ItemDoubleClicked(TComCatalogList*, QListWidgetItem*);

protected:
    void mousePressEvent(QMouseEvent* AEvent) override;
    void mouseReleaseEvent(QMouseEvent* AEvent) override;
    void mouseDoubleClickEvent(QMouseEvent* AEvent) override;

private:
    bool FIsBasic;
};

class TFrame_ComCatalog : public QWidget {
    Q_OBJECT
public:
    // Rows of the drawer lists, and the drawer's title height.
    static constexpr int kDrawerRowHeight = 74;
    static constexpr int kBasicRowHeight = 32;
    static constexpr int kDrawerTitleHeight = 25;

    explicit TFrame_ComCatalog(QWidget* AOwner);

    TKvSearchEdit* SearchEdit() const { return Edt_SearchCom; }
    TComCatalogList* BasicList() const { return Lst_BasicComs; }
    TWireDrawerGroup* Drawer() const { return FWireComDrawer; }
    // The drawer entries' lists, in category order (Interaction .. Annotation).
    QList<TComCatalogList*> DrawerLists() const;
    // The basic list and every drawer list.
    QList<TComCatalogList*> AllLists() const;
    bool IsCatalogList(const QListWidget* AList) const;

    // Builds the drawer anew, opening the entry the options name.
    void BuildComDrawer();
    // Fills the lists with the models the factory can make, by category, in their order.
    void FillCatalogLists(const QList<TWireComModel*>& AModels);
    // The basic strip follows the panel's width: 3 columns up to 120 px, 4 up to 200,
    // one row of every item when wider.
    void LayoutBasicList(int APanelWidth);
    // Every catalogue list but AExcept loses its selected row.
    void ClearSelections(const QListWidget* AExcept);
    // The texts that follow the language.
    void ResetString();
    // Height the drawer needs with its titles (and an open entry).
    int MinimumLibsHeight() const;

    // The type identifier an entry stands for; empty for anything else.
    static QString TypeIDOfItem(const QListWidgetItem* AItem);

    // The open page, whose look the catalogue pictures follow; none before a page opens.
    std::function<const TWirePageDocument*()> PageDocument;
    // The entries' pictures drawn anew for the open page (kept ones are reused), each when it
    // is first shown.
    void RefreshPictures();
    // The picture a search result shows: the entry's, fitted into a square.
    static constexpr int kSearchPictureSide = 48;
    QImage SearchPicture(const QString& ATypeID) const;

    // While it answers true, double-clicks insert nothing (an image tool runs).
    std::function<bool()> IsInsertBlocked;

signals:
    // A type the user asked for by double-click or search, to be placed at the view corner.
    void InsertRequested(const QString& ATypeID);
    // A press on a list (the drag may start) and its release.
    void ListPressed();
    void ListReleased();
    // The drawer's open entry changed (the libraries' minimum height follows).
    void DrawerOpened();

protected:
    void resizeEvent(QResizeEvent* AEvent) override;

private:
    TComCatalogList* NewDrawerList();
    void FillList(TComCatalogList* AList, const QList<TWireComModel*>& AModels);
    // Each entry's picture, drawn for the then open page when first asked for.
    void SetPictures(TComCatalogList* AList);
    // The kind's tile on the open page (on APage).
    QImage KindTile(const QString& ATypeID, const QSize& ATile) const;
    static QImage KindTileOn(const TWirePageDocument* APage, const QString& ATypeID, const QSize& ATile);
    void WireList(TComCatalogList* AList);
    void DrawerItemOpened(QObject* AItem);

    TKvSearchEdit* Edt_SearchCom;
    TComCatalogList* Lst_BasicComs;
    QWidget* CalloutRectangle_Coms;
    TWireDrawerGroup* FWireComDrawer = nullptr;
    QList<TComCatalogList*> FDrawerLists;
};
