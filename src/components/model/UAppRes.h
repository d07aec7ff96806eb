#pragma once
// Named pictures from the built-in resources (one process-wide, thread-safe cache), the
// table of named colours used to turn data texts into colours, and the sync-state pictures.
#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QMutex>
#include <QString>
#include <QStringList>

#include "Tavren/UWireTypes.h"

#include <initializer_list>

// Resource key of a resource path: pairs of slashes or backslashes, then every blank,
// parenthesis, backslash and slash become "_".
QString ResourceKeyOfPath(const QString& APath);
// The Qt resource file of a resource key (built-in resources live at the root).
QString ResourceFileOfKey(const QString& AKey);
// A new picture read from the resource of that key or path; a null image when missing.
QImage LoadImageFromResourceKey(const QString& AKey);
QImage LoadImageFromResourcePath(const QString& APath);
// The bytes of a built-in resource by name; empty when missing.
QByteArray ReadBuiltInResource(const QString& AName, bool* AFound = nullptr);

class TResourceManager {
public:
    // The cached picture of that name, loaded on first request from "Resource/images/<name>".
    // A null image when there is no such picture; the miss is remembered.
    QImage GetPicRes(const QString& AName);
    // Loads "Resource/images/<ResName>" and stores it under ResName.
    void Add(const QString& ResName);
    void AddBitmap(const QString& AKey, const QImage& AValue);
    // The stored picture or a null image, without loading.
    QImage GetBmpData(const QString& AKey) const;
    bool Contains(const QString& AKey) const;
    void Clear();
    // How many pictures were read from the resources (for checking the cache).
    int LoadCount() const;
    // How many pictures (misses included) the cache holds, and their bytes.
    int Count() const;
    qint64 KeptBytes() const;

    // Pictures stored from its start on that nothing outside the cache holds when it ends
    // are dropped then (a later request reads them again): for work that draws many kinds
    // once, such as the catalogue's tiles, so that their pictures do not stay for life.
    class TScope {
    public:
        explicit TScope(TResourceManager& AManager);
        ~TScope();
        TScope(const TScope&) = delete;
        TScope& operator=(const TScope&) = delete;

    private:
        TResourceManager& FManager;
        quint64 FStart;
    };

private:
    struct TEntry {
        QImage Image;
        quint64 Serial = 0; // the order of storing
    };
    void Store(const QString& AKey, const QImage& AImage); // FLock held
    void DropUnheldSince(quint64 ASerial);

    mutable QMutex FLock;
    QHash<QString, TEntry> FBitmapRes;
    quint64 FSerial = 0;
    int FLoadCount = 0;
};

TResourceManager& GetResourceManager();
// The cached pictures of those names, in that order.
QList<QImage> PicResRow(std::initializer_list<const char*> ANames);

struct TColorRecd {
    TAlphaColor FColor;
    QStringList FKey;
};

const QList<TColorRecd>& ColorTable();
bool IsHexColorText(const QString& AText);
// The colour of the first table entry holding the name; 0 when none.
TAlphaColor FindColorByKey(const QString& AText);
// A table name or a "#rgb"/"#rrggbb" text as a colour; 0 when neither.
TAlphaColor GetColorByText(const QString& AText);
// The next series colour avoiding the two excluded ones; Index moves past it.
TAlphaColor NextPaletteColor(TAlphaColor Exclude1, TAlphaColor Exclude2, int& Index);

// The picture of a project's cloud sync state: "sync_state_none" for SyFinish,
// "sync_state_except" for SyPull to SyConflict, none for SyNone.
QImage SyncStatePicture(TSyncState AState);
