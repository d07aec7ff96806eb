/*
 * Sorts icons into tags, keeps the list of recent ones, stores that list as XML and lays out the
 * tag chips in rows. LoadTags builds the tags from the full icon list and calls back for the
 * recent icons before it sets the display order. The tags hold bare pointers to assets owned
 * elsewhere. The recent file holds IDs and library names instead, so an entry can survive while
 * its library is not loaded.
 */
#include "libraries/icons/UIconTags.h"

#include "PCommon/Language/UMessageID.h"
#include "Tavren/Tavren.Logger.h"
#include "Tavren/USysUtils.h"
#include "components/model/UWireBaseIconAsset.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>
#include <cmath>
#include <pugixml.hpp>
#include <sstream>

TIconTags::TIconTags()
{
    FAllTag.Title = MessageTexts[msgAll];
    FRecentTag.Title = MessageTexts[msgRecent];
    FOtherTag.Title = MessageTexts[msgOthers];
}

void TIconTags::SetCurrent(TIconTagSource* ATag)
{
    if (ATag && FShowTags.contains(ATag))
        FCurrentTag = ATag;
}

void TIconTags::LoadTags(const QList<TWireBaseIconAsset*>& AAssets, const std::function<void()>& AProc)
{
    FCurrentTag = nullptr;
    for (TWireBaseIconAsset* asset : AAssets) {
        FAllTag.List.append(asset);
        // An icon joins one tag titled with the whole joined list: "A" and "B" give the tag "A,B",
        // not two tags.
        const QString title = asset->ShowTags.join(QLatin1Char(','));
        auto it = std::find_if(FMaps.begin(), FMaps.end(), [&](const auto& t) { return t->Title == title; });
        if (it == FMaps.end()) {
            auto tag = std::make_unique<TIconTagSource>();
            tag->Title = title;
            // Starts from the first icon and rises to the highest, so 1, 5, 3 give 5 and -3, -1
            // give -1; a start at 0 would hide negative values.
            tag->Priority = asset->Priority;
            FMaps.push_back(std::move(tag));
            it = FMaps.end() - 1;
        }
        (*it)->List.append(asset);
        (*it)->Priority = std::max((*it)->Priority, asset->Priority);
    }
    // Higher priority first; equal ones by title in code-unit order.
    std::stable_sort(FMaps.begin(), FMaps.end(), [](const auto& a, const auto& b) {
        if (a->Priority != b->Priority)
            return a->Priority > b->Priority;
        return a->Title < b->Title;
    });
    if (AProc)
        AProc();
    // Filled after the sort because it copies the order. The sorted tags sit behind unique_ptr, so
    // their addresses do not move.
    FShowTags = {&FAllTag, &FRecentTag};
    for (const auto& t : FMaps)
        FShowTags.append(t.get());
    FAllTag.Title = MessageTexts[msgAll];
    FRecentTag.Title = MessageTexts[msgRecent];
    FOtherTag.Title = MessageTexts[msgOthers];
}

void TIconTags::AddRecent(TWireBaseIconAsset* AAsset)
{
    if (!AAsset)
        return;
    // Removing first keeps one entry per icon: adding c to a, b, c gives c, a, b.
    FRecentTag.List.removeAll(AAsset);
    FRecentTag.List.prepend(AAsset);
}

// ---- recent file ----

TIconRecentImp::TIconRecentImp(const QString& AFilename) : FFilename(AFilename)
{
    Q_ASSERT(!AFilename.isEmpty());
}

namespace {
bool ReadRecentFile(const QString& AFilename, QList<TIconRecentData>& AList)
{
    QFile file(AFilename);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    pugi::xml_document doc;
    if (!ParseBoundedXml(doc, bytes, pugi::parse_default & ~pugi::parse_doctype))
        return false;
    for (pugi::xml_node n : doc.document_element().children())
        if (n.type() == pugi::node_element)
            AList.append({QString::fromUtf8(n.attribute("ID").value()), QString::fromUtf8(n.attribute("libName").value())});
    return true;
}
} // namespace

void TIconRecentImp::LoadRecent(QList<TIconRecentData>& AList) const
{
    // A missing file leaves AList as it was, while an unreadable one empties it.
    if (!QFileInfo::exists(FFilename))
        return;
    AList.clear();
    if (!ReadRecentFile(FFilename, AList))
        AList.clear();
}

bool TIconRecentImp::SaveRecent(const QList<TIconRecentData>& AList) const
{
    QList<TIconRecentData> list = AList;
    // Icons of libraries not loaded now keep their place behind the ones used since.
    QList<TIconRecentData> stored;
    // Read before the file is rewritten: new entries a, b over stored b, c give a, b, c, and the
    // cut at kMaxRecent below takes from the end.
    if (QFileInfo::exists(FFilename) && ReadRecentFile(FFilename, stored))
        for (const TIconRecentData& d : stored)
            if (!list.contains(d))
                list.append(d);
    if (list.size() > kMaxRecent)
        list.resize(kMaxRecent);

    pugi::xml_document doc;
    pugi::xml_node decl = doc.append_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    decl.append_attribute("encoding") = "UTF-8";
    pugi::xml_node root = doc.append_child("Assets");
    for (const TIconRecentData& d : list) {
        pugi::xml_node n = root.append_child("Asset");
        n.append_attribute("libName") = d.LibName.toUtf8().constData();
        n.append_attribute("ID") = d.ID.toUtf8().constData();
    }
    std::ostringstream out;
    doc.save(out, "  ", pugi::format_default, pugi::encoding_utf8);
    const std::string text = out.str();
    QDir().mkpath(QFileInfo(FFilename).absolutePath());
    // QSaveFile writes to a temporary file and replaces the old one at commit, so a failed write
    // leaves the previous list intact.
    QSaveFile file(FFilename);
    if (!file.open(QIODevice::WriteOnly) || file.write(text.data(), qint64(text.size())) != qint64(text.size())
        || !file.commit()) {
        TLogger::GetInstance()->Warn(QStringLiteral("The recent icons cannot be written to ") + FFilename);
        return false;
    }
    return true;
}

// ---- chip layout ----

TIconTagChipLayout LayoutIconTagChips(const std::vector<double>& AChipWidths, double ARowWidth, double AMaxHeight,
                                      double AHoriInterval, double AVertInterval)
{
    TIconTagChipLayout layout;
    const double h = kIconTagChipHeight;
    // x is where the next chip starts. With a row of 100, a gap of 4 and chips of 40, the first
    // two sit at 4 and 48; the third would end at 132, so, given enough height, it starts a new
    // row at 4.
    double x = AHoriInterval, y = 0;
    for (double w : AChipWidths) {
        // The last row that fits keeps room for the "More" button.
        if (y + h + AVertInterval > AMaxHeight && w + x + kIconTagMoreWidth + AHoriInterval > ARowWidth)
            break;
        if (w + x > ARowWidth) {
            y += h + AVertInterval;
            x = AHoriInterval;
        }
        layout.Chips.push_back({x, y, w});
        x += w + AHoriInterval;
    }
    if (layout.Chips.size() < AChipWidths.size()) {
        layout.HasMore = true;
        if (!layout.Chips.empty()) {
            TIconTagChipLayout::TChip& last = layout.Chips.back();
            // The new width puts the chip's right edge 2 short of the "More" button at MoreX.
            if (last.Width + x > ARowWidth)
                last.Width = ARowWidth - last.X - kIconTagMoreWidth - 2;
        }
        layout.MoreX = ARowWidth - kIconTagMoreWidth;
        layout.MoreY = y;
    }
    // y is the top of the last row; it stays 0 when there are no chips, which gives 21.
    layout.MeasureHeight = int(std::trunc(y)) + 21;
    return layout;
}
