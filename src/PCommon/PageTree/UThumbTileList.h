#pragma once
// What the master list and the recycle bin share: a grid of thumbnail tiles, 120 pixels a
// column, a half-transparent pop-up that enlarges the tile under the pointer, and search
// data made of node titles.
#include <QString>
#include <memory>
#include <vector>

#include "Libs/KvComs/KVControls.h"
#include "Libs/KvComs/UWireInterface.h"

class QPainter;
class QRect;

// Icon mode, fixed tiles, single selection, draggable tiles.
void SetUpThumbTileList(TKVListBox* AList, int AIconSide);
// Columns of tiles for a list this wide.
inline int ThumbTileColumns(int AWidth) { return AWidth / 120 + 1; }
// Shares the list's width out among its columns.
void LayoutThumbTileColumns(QListWidget* AList, int ATileHeight);
// The pop-up's ground and outline.
void PaintThumbPopupFrame(QPainter& APainter, const QRect& ARect);
// What a title is found by: itself, and in Chinese also the initials of its syllables.
QString TitleSearchText(const QString& ATitle);

// Search data of nodes: the node's ID, the key handed back with a chosen result, the text
// matched and the name shown.
class TTitleSearchAdapter : public ISearchDataAdapter {
public:
    class TEntry : public ISearchData {
    public:
        TEntry(const QString& AID, const QString& AKey, const QString& ATitle, const QString& ADisplay)
            : ID(AID), Key(AKey), Match(TitleSearchText(ATitle)), Display(ADisplay) {}
        QString GetMatchContent() const override { return Match; }
        QString GetDisplayName() const override { return Display; }
        QString GetKey() const override { return Key; }
        QImage GetBitmap() const override { return QImage(); }
        QString ID;
        QString Key;
        QString Match;
        QString Display;
    };
    void Clear() { FList.clear(); }
    void Add(const QString& AID, const QString& AKey, const QString& ATitle, const QString& ADisplay)
    {
        FList.push_back(std::make_shared<TEntry>(AID, AKey, ATitle, ADisplay));
    }
    int GetCount() const override { return int(FList.size()); }
    ISearchDataPtr GetItem(int AIndex) const override
    {
        return AIndex >= 0 && AIndex < int(FList.size()) ? FList[size_t(AIndex)] : nullptr;
    }

private:
    std::vector<std::shared_ptr<TEntry>> FList;
};
