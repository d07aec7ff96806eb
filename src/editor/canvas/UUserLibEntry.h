#pragma once
// What the page canvas hands a user component library: one entry of selected components
// (or a picture) as a library sheet with its name and thumbnail. The library store lives
// above the canvas and takes entries through this interface.
#include <QImage>
#include <QString>

struct TWireUserLibComAssetEntry {
    QString Name;
    // A library sheet ("ComponentLib" root); picture files named by absolute paths.
    QString Source;
    QImage Thumb;
};

class IWireUserLibTarget {
public:
    virtual ~IWireUserLibTarget() = default;
    // Stores the entry; raises EFileNotFoundError when a picture file the sheet names is
    // missing and ETavrenError on any other failure.
    virtual void AddComAsset(const TWireUserLibComAssetEntry& AEntry) = 0;
};
