#pragma once
// Icon library groups: every ".wfi2" archive of one folder loaded as a library, the
// libraries ordered, their icons indexed by ID, sorted into tags with the recent list,
// and searched. The classic group holds bitmap icons, the vector group icon-font glyphs.
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

#include "components/model/UWireIconAssets.h"
#include "libraries/icons/UIconLibDocument.h"
#include "libraries/icons/UIconTags.h"

template <typename T>
class TIconAssetLibGroup;

template <typename T>
class TIconAssetLib : public IIconAssetLib {
public:
    explicit TIconAssetLib(TIconAssetLibGroup<T>* AGroup) : FIconLibGroup(AGroup) {}
    // Opens the archive and makes one asset per index item; raises on failure.
    void LoadFromFile(const QString& AFileName);
    void LoadFromBytes(const QByteArray& ABytes);

    QString GetLibName() const override { return FLibName; }
    void AddRecent(TWireBaseIconAsset* AAsset) override;
    // Extracts the asset's entry and hands it to the asset; a refused or missing entry
    // leaves the asset empty (logged).
    void CallLoadResource(TWireBaseIconAsset* AAsset) override;

    const std::vector<std::unique_ptr<T>>& Assets() const { return FAssetList; }
    TIconOwnerType OwnerType() const { return FOwnerType.value_or(TIconOwnerType::CtCustom); }
    TIconSortType SortType() const { return FSortType.value_or(TIconSortType::StNone); }
    QString FileName() const { return FFileName; }

private:
    void TakeIndex();

    TIconAssetLibGroup<T>* FIconLibGroup;
    std::vector<std::unique_ptr<T>> FAssetList;
    QString FLibName;
    QString FFileName;
    std::optional<TIconOwnerType> FOwnerType;
    std::optional<TIconSortType> FSortType;
    std::unique_ptr<TIconLoadStrategy> FLoadStrategy;
};

template <typename T>
class TIconAssetLibGroup {
public:
    using TLibNameProc = std::function<void(const QString& ALibName)>;
    TIconAssetLibGroup() = default;
    ~TIconAssetLibGroup();
    TIconAssetLibGroup(const TIconAssetLibGroup&) = delete;
    TIconAssetLibGroup& operator=(const TIconAssetLibGroup&) = delete;

    const QList<T*>& GetAllAssets() const { return FAllAssets; }
    TIconTags* GetIconTags() const { return FIconTags.get(); }
    // Null for an empty key or an unknown one (IDs are case-sensitive).
    T* FindAsset(const QString& AKey) const;
    const std::vector<std::unique_ptr<TIconAssetLib<T>>>& Libs() const { return FLibList; }

    void SetRecentFilename(const QString& AFilename) { FRecentFilename = AFilename; }
    void SetWorkerDir(const QString& ADirName);
    QString WorkerDir() const { return FWorkerDir; }
    void SetLoadFiles(const QStringList& AFiles) { FLoadFiles = AFiles; }

    // Loads every archive of the folder. A missing folder or required archive raises
    // ETavrenError (msgAssetIconDirectoryNotExist) before anything changes; a required
    // archive that fails (or AProc raising for its name) empties the group and raises;
    // an extra archive that fails is left out and logged.
    void LoadLibs(const TLibNameProc& AProc = {});
    // Frees every library with its assets and the tags.
    void ClearLibs();
    // Writes the recent tag to the recent file.
    void SaveRecent();

    // The assets whose search words contain the text (case ignored), in group order;
    // at most ALimit of them (all when negative).
    QList<T*> Search(const QString& AText, int ALimit = -1) const;

private:
    bool IsRequiredFile(const QString& AFileName) const;
    void SortLibs();
    void BuildAssetMaps();
    void DoCreateTags();
    void LoadRecent();

    std::vector<std::unique_ptr<TIconAssetLib<T>>> FLibList;
    QHash<QString, T*> FAssetMaps;
    QList<T*> FAllAssets;
    // The search words of FAllAssets, lower-cased once per load.
    QStringList FSearchTexts;
    QString FWorkerDir;
    QStringList FLoadFiles;
    std::unique_ptr<TIconTags> FIconTags;
    QString FRecentFilename;
};

using TPngIconGroup = TIconAssetLibGroup<TWireIconAsset>;
using TSvgIconGroup = TIconAssetLibGroup<TWireSvgAsset>;
