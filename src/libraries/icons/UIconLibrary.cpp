/*
 * Turns a folder of icon archives into an ordered, searchable set of icons. LoadLibs opens the
 * archives one by one, sorts the libraries, then builds the ID map, the flat icon list and the
 * tags, in that order, because the list follows the library order and the tags are made from the
 * list. The libraries own the assets, while the map, the list and the tags hold bare pointers to
 * them and have to go first. A library keeps its archive open after loading so that
 * CallLoadResource can extract an icon's entry later.
 */
#include "libraries/icons/UIconLibrary.h"

#include "PCommon/Language/UMessageID.h"
#include "PCommon/Language/UWireLanguage.h"
#include "Tavren/Tavren.Error.h"
#include "Tavren/Tavren.Logger.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <algorithm>

namespace {
bool IsChineseInterface()
{
    return LanguageManager()->CurrentLocale() == mslChinese;
}

void LogIconError(const QString& AText)
{
    TLogger::GetInstance()->Error(AText);
}
} // namespace

// ---- TIconAssetLib ----

template <typename T>
void TIconAssetLib<T>::LoadFromFile(const QString& AFileName)
{
    FFileName = AFileName;
    auto strategy = std::make_unique<TIconLoadStrategy>();
    strategy->SetFilename(AFileName);
    FLoadStrategy = std::move(strategy);
    TakeIndex();
}

// A library read from memory gets no file name, and BuildAssetMaps treats that like a required
// archive: a repeated icon ID in it raises.
template <typename T>
void TIconAssetLib<T>::LoadFromBytes(const QByteArray& ABytes)
{
    auto strategy = std::make_unique<TIconLoadStrategy>();
    strategy->SetArchiveBytes(ABytes);
    FLoadStrategy = std::move(strategy);
    TakeIndex();
}

template <typename T>
void TIconAssetLib<T>::TakeIndex()
{
    const TIconLibDocument* doc = FLoadStrategy->GetLibDocument();
    FOwnerType = doc->LibParams.OwnerType;
    FSortType = doc->LibParams.SortType;
    FLibName = doc->LibParams.LibName;
    const bool chinese = IsChineseInterface();
    FAssetList.reserve(doc->LibItemList.size());
    for (const TIconLibItem& item : doc->LibItemList) {
        auto asset = std::make_unique<T>(this);
        asset->SetID(item.ID);
        asset->Priority = item.Priority;
        asset->ShowTags = QStringList{item.GroupName};
        QString keys, display;
        // A Chinese interface searches SearchZn, SearchEn and SearchSpell together, any other
        // SearchEn alone. Empty fields add no keys: with SearchEn "home" and the other two empty,
        // ",home," splits into the single key "home".
        if (chinese) {
            keys = item.SearchZn + QLatin1Char(',') + item.SearchEn + QLatin1Char(',') + item.SearchSpell;
            display = item.SearchZn + QLatin1Char(',') + item.SearchEn;
        } else {
            keys = display = item.SearchEn;
        }
        asset->SearchKeys = keys.split(QLatin1Char(','), Qt::SkipEmptyParts);
        asset->DisplaySearchKey = display;
        FAssetList.push_back(std::move(asset));
    }
    // The archive stays open for the icons; the index is no longer needed.
    FLoadStrategy->ReleaseDocument();
}

template <typename T>
void TIconAssetLib<T>::AddRecent(TWireBaseIconAsset* AAsset)
{
    if (TIconTags* tags = FIconLibGroup ? FIconLibGroup->GetIconTags() : nullptr)
        tags->AddRecent(AAsset);
}

template <typename T>
void TIconAssetLib<T>::CallLoadResource(TWireBaseIconAsset* AAsset)
{
    // Without an open archive nothing is logged. Past this point a std::exception from the
    // extraction or from the asset's Load ends here, so one bad icon does not disturb the caller.
    if (!AAsset || !FLoadStrategy || !FLoadStrategy->IsOpen())
        return;
    try {
        AAsset->Load(FLoadStrategy->ExtractAsset(AAsset->InternalCode()));
    } catch (const std::exception& e) {
        LogIconError(QStringLiteral("icon %1 of %2: %3").arg(AAsset->InternalCode(), FFileName, QString::fromUtf8(e.what())));
    }
}

// ---- TIconAssetLibGroup ----

template <typename T>
TIconAssetLibGroup<T>::~TIconAssetLibGroup()
{
    // Tags point at the libraries' assets: they go first.
    FIconTags.reset();
    ClearLibs();
}

template <typename T>
T* TIconAssetLibGroup<T>::FindAsset(const QString& AKey) const
{
    if (AKey.isEmpty())
        return nullptr;
    return FAssetMaps.value(AKey, nullptr);
}

template <typename T>
void TIconAssetLibGroup<T>::SetWorkerDir(const QString& ADirName)
{
    Q_ASSERT(!ADirName.isEmpty());
    FWorkerDir = ADirName;
}

template <typename T>
bool TIconAssetLibGroup<T>::IsRequiredFile(const QString& AFileName) const
{
    const QString name = QFileInfo(AFileName).fileName();
    return std::any_of(FLoadFiles.begin(), FLoadFiles.end(),
                       [&](const QString& f) { return name == f + QStringLiteral(".wfi2"); });
}

template <typename T>
void TIconAssetLibGroup<T>::LoadLibs(const TLibNameProc& AProc)
{
    const QDir dir(FWorkerDir);
    if (FWorkerDir.isEmpty() || !dir.exists()) {
        LogIconError(FWorkerDir);
        throw ETavrenError(MessageTexts[msgAssetIconDirectoryNotExist]);
    }
    for (const QString& f : FLoadFiles) {
        const QString path = dir.filePath(f + QStringLiteral(".wfi2"));
        if (!QFileInfo(path).isFile()) {
            LogIconError(path);
            throw ETavrenError(MessageTexts[msgAssetIconDirectoryNotExist]);
        }
    }
    // Files other than the archives stay: the folder is the installation's (read-only,
    // shared) or a demo package's, never ours to clean.
    const QStringList others = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& f : others)
        if (!f.endsWith(QStringLiteral(".wfi2")))
            TLogger::GetInstance()->Info(QStringLiteral("not an icon library, passed over: ") + dir.filePath(f));

    // Icons used since the last load keep their place in the recent file.
    SaveRecent();
    // SaveRecent reads the tags, so it has to come before this reset; with the tags gone it would
    // return without writing.
    FIconTags.reset();
    ClearLibs();
    try {
        // QDir lists by name by default, and the stable partitions in SortLibs keep that order
        // among libraries of equal rank.
        for (const QString& f : dir.entryList({QStringLiteral("*.wfi2")}, QDir::Files)) {
            const QString path = dir.filePath(f);
            auto lib = std::make_unique<TIconAssetLib<T>>(this);
            // The name check by AProc sits inside the try, so a library it rejects is treated like
            // one that cannot be read. A library joins FLibList once both have passed; a rejected
            // one is freed with its pointer.
            try {
                lib->LoadFromFile(path);
                if (AProc)
                    AProc(lib->GetLibName());
            } catch (const std::exception& e) {
                if (IsRequiredFile(path))
                    throw;
                LogIconError(QStringLiteral("icon library %1 left out: %2").arg(path, QString::fromUtf8(e.what())));
                continue;
            }
            FLibList.push_back(std::move(lib));
        }
        // Sorting comes before the maps because the first library in order keeps an ID that a
        // later one repeats.
        SortLibs();
        BuildAssetMaps();
        DoCreateTags();
    } catch (...) {
        FIconTags.reset();
        ClearLibs();
        throw;
    }
}

template <typename T>
void TIconAssetLibGroup<T>::ClearLibs()
{
    // The tags point at the assets that go now.
    FIconTags.reset();
    FAssetMaps.clear();
    FAllAssets.clear();
    FSearchTexts.clear();
    while (!FLibList.empty())
        FLibList.pop_back();
}

// Applies the keys from weakest to strongest with stable partitions, so each pass keeps the
// earlier order inside its halves. Take a (custom), b (system), c (custom, StMostTop) and d
// (custom, StTop): the first pass gives b a c d, the second c b a d, and the third, which starts
// after the StMostTop block, c d b a.
template <typename T>
void TIconAssetLibGroup<T>::SortLibs()
{
    auto& l = FLibList;
    std::stable_partition(l.begin(), l.end(), [](const auto& x) { return x->OwnerType() == TIconOwnerType::CtSystem; });
    std::stable_partition(l.begin(), l.end(), [](const auto& x) { return x->SortType() == TIconSortType::StMostTop; });
    auto firstNotMost =
        std::find_if(l.begin(), l.end(), [](const auto& x) { return x->SortType() != TIconSortType::StMostTop; });
    std::stable_partition(firstNotMost, l.end(), [](const auto& x) { return x->SortType() == TIconSortType::StTop; });
}

template <typename T>
void TIconAssetLibGroup<T>::BuildAssetMaps()
{
    FAssetMaps.clear();
    FAllAssets.clear();
    FSearchTexts.clear();
    for (auto it = FLibList.begin(); it != FLibList.end();) {
        const auto& lib = *it;
        // A library whose IDs repeat ones already taken: only a required one fails the group.
        QString clash;
        // The IDs of this library enter FAssetMaps after the whole check, so repeats within it
        // need their own set. Checking first also means that a library left out has put nothing
        // into the map or the lists.
        QSet<QString> own;
        for (const auto& a : lib->Assets())
            if (FAssetMaps.contains(a->ID()) || own.contains(a->ID())) {
                clash = a->ID();
                break;
            } else {
                own.insert(a->ID());
            }
        if (!clash.isEmpty()) {
            if (IsRequiredFile(lib->FileName()) || lib->FileName().isEmpty())
                throw Exception(QStringLiteral("Duplicate icon ID %1 in %2").arg(clash, lib->FileName()));
            LogIconError(QStringLiteral("icon library %1 left out: duplicate icon ID %2").arg(lib->FileName(), clash));
            // Erasing frees the library, so the log line that reads its file name comes first;
            // erase returns the next position, hence no increment.
            it = FLibList.erase(it);
            continue;
        }
        for (const auto& a : lib->Assets()) {
            FAssetMaps.insert(a->ID(), a.get());
            FAllAssets.append(a.get());
            // Has the same index as the icon in FAllAssets, which Search relies on. The comma
            // keeps neighbouring words apart: "cat" and "egg" become "cat,egg", which "tegg" does
            // not match.
            FSearchTexts.append(a->SearchKeys.join(QLatin1Char(',')).toLower());
        }
        ++it;
    }
}

template <typename T>
void TIconAssetLibGroup<T>::DoCreateTags()
{
    auto tags = std::make_unique<TIconTags>();
    QList<TWireBaseIconAsset*> assets;
    assets.reserve(FAllAssets.size());
    for (T* a : FAllAssets)
        assets.append(a);
    // The member is set before LoadTags because the callback runs inside it, and LoadRecent
    // returns at once while FIconTags is null.
    FIconTags = std::move(tags);
    FIconTags->LoadTags(assets, [this] { LoadRecent(); });
}

template <typename T>
void TIconAssetLibGroup<T>::LoadRecent()
{
    if (!FIconTags || FRecentFilename.isEmpty())
        return;
    QList<TIconRecentData> list;
    TIconRecentImp(FRecentFilename).LoadRecent(list);
    for (const TIconRecentData& d : list)
        if (T* a = FindAsset(d.ID))
            if (!FIconTags->GetRecent()->List.contains(a))
                FIconTags->GetRecent()->List.append(a);
}

template <typename T>
void TIconAssetLibGroup<T>::SaveRecent()
{
    if (!FIconTags || FRecentFilename.isEmpty())
        return;
    QList<TIconRecentData> list;
    for (TWireBaseIconAsset* a : FIconTags->GetRecent()->List)
        list.append({a->ID(), a->LibName()});
    TIconRecentImp(FRecentFilename).SaveRecent(list);
}

template <typename T>
QList<T*> TIconAssetLibGroup<T>::Search(const QString& AText, int ALimit) const
{
    QList<T*> found;
    // Blank text finds nothing rather than everything. The needle is lower-cased to match
    // FSearchTexts, so " Home " finds an icon with the key "homepage".
    const QString needle = AText.trimmed().toLower();
    if (needle.isEmpty())
        return found;
    for (qsizetype i = 0; i < FAllAssets.size(); ++i) {
        if (FSearchTexts.at(i).contains(needle)) {
            found.append(FAllAssets.at(i));
            if (ALimit >= 0 && found.size() >= ALimit)
                break;
        }
    }
    return found;
}

// The member bodies live in this source file, so a group of another asset type needs its own pair
// of instantiations here to link.
template class TIconAssetLib<TWireIconAsset>;
template class TIconAssetLib<TWireSvgAsset>;
template class TIconAssetLibGroup<TWireIconAsset>;
template class TIconAssetLibGroup<TWireSvgAsset>;
