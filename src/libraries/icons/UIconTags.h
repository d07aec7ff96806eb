#pragma once
// The tags an icon group is browsed by: "All", "Recent" (most recent first, kept between
// runs in a small XML file) and one tag per index group, highest priority first. Also
// the layout of the tag chips above an icon grid, as a pure function.
#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

class TWireBaseIconAsset;

struct TIconTagSource {
    QString Title;
    int Priority = 0;
    // Not owning: the assets belong to the group's libraries.
    QList<TWireBaseIconAsset*> List;
};

class TIconTags {
public:
    TIconTags();
    TIconTagSource* GetAll() { return &FAllTag; }
    TIconTagSource* GetRecent() { return &FRecentTag; }
    TIconTagSource* GetOther() { return &FOtherTag; }
    // The tags shown, in order: all, recent, then the groups.
    const QList<TIconTagSource*>& GetTags() const { return FShowTags; }
    // The tag the grid shows (all until another is chosen).
    TIconTagSource* GetCurrent() { return FCurrentTag ? FCurrentTag : &FAllTag; }
    // Taken only when the tag is one of the shown ones.
    void SetCurrent(TIconTagSource* ATag);
    // Sorts the assets into tags; AProc runs before the shown list is made (the group
    // fills the recent tag there).
    void LoadTags(const QList<TWireBaseIconAsset*>& AAssets, const std::function<void()>& AProc);
    // Moves the asset to the front of the recent tag.
    void AddRecent(TWireBaseIconAsset* AAsset);

private:
    TIconTagSource FAllTag;
    TIconTagSource FRecentTag;
    TIconTagSource FOtherTag;
    TIconTagSource* FCurrentTag = nullptr;
    std::vector<std::unique_ptr<TIconTagSource>> FMaps;
    QList<TIconTagSource*> FShowTags;
};

struct TIconRecentData {
    QString ID;
    QString LibName;
    bool operator==(const TIconRecentData&) const = default;
};

// The recent-list file: root "Assets", one "Asset" per icon ("libName", "ID").
class TIconRecentImp {
public:
    static constexpr int kMaxRecent = 40;
    explicit TIconRecentImp(const QString& AFilename);
    // Leaves the list alone when there is no file; an unreadable file gives an empty list.
    void LoadRecent(QList<TIconRecentData>& AList) const;
    // Writes the list, followed by the file's entries of icons not in it (libraries not
    // loaded now), cut to kMaxRecent; failures leave the old file and are only logged.
    bool SaveRecent(const QList<TIconRecentData>& AList) const;

private:
    QString FFilename;
};

// Where the chips of a tag row go.
struct TIconTagChipLayout {
    struct TChip {
        double X = 0, Y = 0, Width = 0;
    };
    std::vector<TChip> Chips;
    // Whether the "More" button shows, and where.
    bool HasMore = false;
    double MoreX = 0, MoreY = 0;
    int MeasureHeight = 0;
};

inline constexpr double kIconTagChipHeight = 20;
inline constexpr double kIconTagMoreWidth = 18;
// Lays chips of the given widths into rows of ARowWidth, at most AMaxHeight high; the
// chips that do not fit go to the "More" menu (the first of them is Chips.size()).
TIconTagChipLayout LayoutIconTagChips(const std::vector<double>& AChipWidths, double ARowWidth, double AMaxHeight = 140,
                                      double AHoriInterval = 2, double AVertInterval = 2);
