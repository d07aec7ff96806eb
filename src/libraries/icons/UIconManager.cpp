/*
 * Keeps the two icon groups loaded on demand and answers look-ups in them from several threads.
 * Look-ups go through WithLoaded, which has EnsureLoaded load the groups if need be and then reads
 * them with FLock held shared; loading and unloading hold it exclusively. FLoadTried says that a
 * load was begun, FOldLanguageID that one succeeded and in which language. LoadLibrary reloads for
 * a new language and replaces the panel, since the old one shows assets that the reload frees.
 */
#include "libraries/icons/UIconManager.h"

#include "PCommon/Language/UMessageID.h"
#include "PCommon/Language/UWireLanguage.h"
#include "PCommon/Pages/UComDataUpdate.h"
#include "Tavren/Tavren.AppFolders.h"
#include "Tavren/Tavren.Error.h"
#include "Tavren/Tavren.Logger.h"
#include "components/kinds/UWireBasicControls.h"
#include "components/model/Tavren.Fonts.h"
#include "libraries/icons/FrameIconPanel.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QScopeGuard>
#include <QSet>
#include <QVBoxLayout>
#include <mutex>

const QStringList& BuiltInIconFontNames()
{
    static const QStringList names{
        QStringLiteral("tvFreeIcon"),  QStringLiteral("tviconfontA"),   QStringLiteral("tvFontAwesome"),
        QStringLiteral("tvFontCustom"), QStringLiteral("tvIcoFont"),    QStringLiteral("tvIcoMoonFree"),
        QStringLiteral("TvIonicons"),  QStringLiteral("tviconfontB")};
    return names;
}

void RegisterIconFonts(const QString& AFontFolder)
{
    static std::mutex lock;
    static QSet<QString> registered;
    std::lock_guard<std::mutex> guard(lock);
    bool added = false;
    const QDir dir(AFontFolder);
    for (const QString& f : dir.entryList({QStringLiteral("*.ttf"), QStringLiteral("*.otf")}, QDir::Files)) {
        const QString path = dir.absoluteFilePath(f);
        if (registered.contains(path))
            continue;
        // Recorded before the attempt, so a font that fails to load is logged once and not tried
        // again.
        registered.insert(path);
        if (QFontDatabase::addApplicationFont(path) < 0)
            TLogger::GetInstance()->Error(QStringLiteral("icon font not loaded: ") + path);
        else
            added = true;
    }
    // The font manager lists the families anew with the added ones.
    if (added)
        GetFontManager()->Load();
}

// Checks in two steps. Some file name in the folder must contain the family, case ignored, so
// "tvFreeIcon" is met by "TVFREEICON.ttf"; then the font manager must know the family, which is
// why LoadGroups registers the fonts before it loads the vector group.
void CheckIconFont(const QString& AFamily, const QString& AFontFolder)
{
    const QString upper = AFamily.toUpper();
    const QStringList files = QDir(AFontFolder).entryList(QDir::Files);
    const bool present =
        std::any_of(files.begin(), files.end(), [&](const QString& f) { return f.toUpper().contains(upper); });
    if (!present)
        throw ETavrenError(MessageTexts[msgMainFontMissing]);
    const QString family = AFamily == QLatin1String("tvIonicons") ? QStringLiteral("TvIonicons") : AFamily;
    if (!GetFontManager()->ContainFamily(family))
        throw ETavrenError(MessageTexts[msgMainFontError].replace(QLatin1String("%s"), family));
}

TIconManager::TIconManager(QObject* AParent) : QObject(AParent)
{
    FFontFolder = QDir(GetLibsFolder()).filePath(QStringLiteral("fonts"));
    FIconLibrary.SetRecentFilename(QDir(GetConfigFolder()).filePath(QStringLiteral("png_icon.xml")));
    FIconLibrary.SetWorkerDir(GetWireframeIconsFolder());
    FIconLibrary.SetLoadFiles({QStringLiteral("charge"), QStringLiteral("free")});
    FSvgLibrary.SetRecentFilename(QDir(GetConfigFolder()).filePath(QStringLiteral("svg_icon.xml")));
    FSvgLibrary.SetWorkerDir(QDir(GetIconsFolder()).filePath(QStringLiteral("svg")));
    FSvgLibrary.SetLoadFiles(BuiltInIconFontNames());
    connect(GetLanguageNotifier(), &TLanguageNotifier::LanguageChanged, this, &TIconManager::LanguageChanged);
    if (QCoreApplication::instance())
        connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, &TIconManager::SaveRecent);
}

TIconManager::~TIconManager()
{
    // The groups are members and outlive this body, so the panel goes while the assets it shows
    // still exist.
    delete FIconDisplay.data();
}

// LoadGroups sets FLoadTried even when loading fails, so the loop ends and AFind looks in whatever
// is loaded. AFind must not take FLock itself, as std::shared_mutex is not recursive.
template <typename F>
auto TIconManager::WithLoaded(F AFind)
{
    for (;;) {
        EnsureLoaded();
        std::shared_lock lock(FLock);
        if (FLoadTried.load(std::memory_order_relaxed))
            return AFind();
    }
}

// The pointer outlives the lock; a later reload or Unload frees the asset behind it.
TWireIconAsset* TIconManager::FindPngAsset(const QString& AID)
{
    return WithLoaded([&] { return FIconLibrary.FindAsset(AID); });
}

TWireSvgAsset* TIconManager::FindSvgAsset(const QString& AID)
{
    return WithLoaded([&] { return FSvgLibrary.FindAsset(AID); });
}

std::optional<QByteArray> TIconManager::FindSvgContents(const QString& AID)
{
    return WithLoaded([&]() -> std::optional<QByteArray> {
        if (TWireSvgAsset* a = FSvgLibrary.FindAsset(AID))
            return a->Contents();
        return std::nullopt;
    });
}

// An unknown ID leaves both outputs untouched; a known icon with a null picture sets them and
// still returns false.
bool TIconManager::FindPngPicture(const QString& AID, QImage& ABitmap, QString& AURL)
{
    return WithLoaded([&] {
        TWireIconAsset* a = FIconLibrary.FindAsset(AID);
        if (!a)
            return false;
        ABitmap = a->Bitmap();
        AURL = a->URL();
        return !ABitmap.isNull();
    });
}

bool TIconManager::IsLoaded() const
{
    std::shared_lock lock(FLock);
    return !FOldLanguageID.isEmpty();
}

void TIconManager::Unload()
{
    if (FIconDisplay)
        return;
    std::unique_lock lock(FLock);
    // Nothing was added to the recent lists without a panel: the files stay as they are.
    FIconLibrary.ClearLibs();
    FSvgLibrary.ClearLibs();
    FOldLanguageID.clear();
    FLoadTried = false;
}

TIconManager::TPassingUse::TPassingUse(TIconManager& AManager)
    : FManager(AManager), FWasTried(AManager.FLoadTried.load(std::memory_order_acquire))
{
}

TIconManager::TPassingUse::~TPassingUse()
{
    // Acts when the load happened during this object's life; if a panel has appeared meanwhile,
    // Unload returns without doing anything.
    if (!FWasTried && FManager.FLoadTried.load(std::memory_order_acquire))
        FManager.Unload();
}

void TIconManager::RegisterFonts()
{
    if (FCheckFonts)
        RegisterIconFonts(FFontFolder);
}

void TIconManager::LoadGroups()
{
    // Cleared first, so that after an exception LoadLibrary does not take the groups for loaded.
    // FLoadTried is set early for the opposite reason: it keeps EnsureLoaded from repeating a
    // failed load at each look-up.
    FOldLanguageID.clear();
    FLoadTried = true;
    FIconLibrary.LoadLibs();
    // Registered at start on the main thread; here only what was not (a changed folder).
    RegisterFonts();
    const QString fonts = FFontFolder;
    const bool check = FCheckFonts;
    FSvgLibrary.LoadLibs([fonts, check](const QString& AName) {
        if (check)
            CheckIconFont(AName, fonts);
    });
    const QString language = LanguageManager()->CurrentLanguageID().LangKey;
    // An empty string means not loaded, so a language without a key is stored as "-".
    FOldLanguageID = language.isEmpty() ? QStringLiteral("-") : language;
}

void TIconManager::EnsureLoaded()
{
    // True means that a load was begun, perhaps by a thread still at it; WithLoaded's shared lock
    // then waits for that thread. The second test, under the lock, stops two threads that both saw
    // false from loading twice.
    if (FLoadTried.load(std::memory_order_acquire))
        return;
    std::unique_lock lock(FLock);
    if (FLoadTried.load(std::memory_order_relaxed))
        return;
    try {
        LoadGroups();
    } catch (const std::exception& e) {
        TLogger::GetInstance()->Error(QStringLiteral("icon libraries not loaded: ") + QString::fromUtf8(e.what()));
    }
}

void TIconManager::LoadLibrary(bool AForce)
{
    const QString language = LanguageManager()->CurrentLanguageID().LangKey;
    const QString key = language.isEmpty() ? QStringLiteral("-") : language;
    {
        std::shared_lock lock(FLock);
        if (!AForce && key == FOldLanguageID)
            return;
    }
    // The panel shows the assets that are about to go: a new one replaces it afterwards,
    // also when the load fails (it then shows empty groups).
    const bool hadPanel = FIconDisplay != nullptr;
    delete FIconDisplay.data();
    // Declared before the exclusive lock, so on an exception the lock is released first and the
    // panel is rebuilt without it.
    auto rebuild = qScopeGuard([this, hadPanel] {
        if (hadPanel && FPanelParent)
            CreateLibPanel(FPanelParent);
    });
    std::unique_lock lock(FLock);
    LoadGroups();
    // Released before the signal because a directly connected slot may look up an icon, and its
    // shared lock could not be granted while this thread holds the exclusive one.
    lock.unlock();
    Q_EMIT LibrariesReloaded();
}

void TIconManager::SaveRecent()
{
    FIconLibrary.SaveRecent();
    FSvgLibrary.SaveRecent();
}

QWidget* TIconManager::CreateLibPanel(QWidget* AParent)
{
    FPanelParent = AParent;
    delete FIconDisplay.data();
    EnsureLoaded();
    auto* panel = new TFrame_IconPanel(AParent, this);
    if (AParent) {
        if (!AParent->layout()) {
            auto* layout = new QVBoxLayout(AParent);
            layout->setContentsMargins(0, 0, 0, 0);
        }
        AParent->layout()->addWidget(panel);
    }
    FIconDisplay = panel;
    panel->BuildLibrary();
    return panel;
}

void TIconManager::LanguageChanged()
{
    // Group names and search words follow the language.
    if (!IsLoaded())
        return;
    // Caught here because this runs as a slot, and Qt does not support exceptions passing through
    // signal delivery.
    try {
        LoadLibrary();
    } catch (const std::exception& e) {
        TLogger::GetInstance()->Error(QStringLiteral("icon libraries not reloaded: ") + QString::fromUtf8(e.what()));
    }
}

TIconManager* GetIconManager()
{
    static TIconManager* manager = new TIconManager(QCoreApplication::instance());
    return manager;
}

void RegisterIconLibraryLookups()
{
    TBasicIconLibrary lib;
    // The manager is fetched at the call, so registering neither creates it nor loads a library.
    lib.FindSvg = [](const QString& AID) { return GetIconManager()->FindSvgContents(AID); };
    lib.FindPng = [](const QString& AID, QImage& ABitmap, QString& AURL) {
        return GetIconManager()->FindPngPicture(AID, ABitmap, AURL);
    };
    SetBasicIconLibrary(std::move(lib));
    // Old pages' bitmap icons become pictures while they are upgraded.
    SetUpgradeIconPictureLookup([](const QString& AID) {
        QImage bitmap;
        QString url;
        // The result can be ignored: for an unknown ID the image stays null.
        GetIconManager()->FindPngPicture(AID, bitmap, url);
        return bitmap;
    });
}

#include "moc_UIconManager.cpp"
