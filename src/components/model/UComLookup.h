#pragma once
// Finds components of a page by group path and identifier with one index per group, built
// on first use: a step over hundreds of components among thousands of siblings would
// otherwise search the siblings once per component. The index holds while the groups'
// children stay as they were; after a change, Forget (or a fresh lookup) indexes afresh.
#include <QHash>
#include <QString>

#include "components/model/UWireGroup.h"
#include "components/model/UWorkerCanvas.h"

class TComLookup {
public:
    explicit TComLookup(IPageWorkerCanvas* ACanvas) : FCanvas(ACanvas) {}

    // The group a path names (the page's root for an empty one), or none.
    TWireGroup* Group(const QString& AGroupPath) { return Entry(AGroupPath).Group; }
    // The child of that group with the identifier, or none. Where two children share an
    // identifier the first is found, as a search of the group finds it.
    TWireComponent* Find(const QString& AGroupPath, const QString& AControlID)
    {
        TGroupIndex& index = Entry(AGroupPath);
        if (!index.Indexed && index.Group) {
            // Last to first: the first child of an identifier is the one left indexed.
            const auto& items = index.Group->Items();
            index.IDs.reserve(items.size());
            for (auto c = items.crbegin(); c != items.crend(); ++c)
                index.IDs.insert((*c)->ID(), *c);
        }
        index.Indexed = true;
        return index.IDs.value(AControlID, nullptr);
    }
    // The component a "path|id" key names (split at the first "|"), or none.
    TWireComponent* FindKey(const QString& AKey)
    {
        const qsizetype bar = AKey.indexOf(QLatin1Char('|'));
        return bar < 0 ? nullptr : Find(AKey.left(bar), AKey.mid(bar + 1));
    }
    // The groups' children changed: the next look-up indexes afresh.
    void Forget() { FIndex.clear(); }

private:
    struct TGroupIndex {
        TWireGroup* Group = nullptr;
        bool Indexed = false; // IDs holds the group's children
        QHash<QString, TWireComponent*> IDs;
    };
    TGroupIndex& Entry(const QString& AGroupPath)
    {
        auto it = FIndex.find(AGroupPath);
        if (it == FIndex.end()) {
            TGroupIndex index;
            if (FCanvas)
                index.Group = qobject_cast<TWireGroup*>(FCanvas->GetComByGroupIDPath(AGroupPath, QString(), false));
            it = FIndex.insert(AGroupPath, std::move(index));
        }
        return *it;
    }

    IPageWorkerCanvas* FCanvas;
    QHash<QString, TGroupIndex> FIndex;
};
