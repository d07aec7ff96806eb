#pragma once
// The process-wide owner of the two icon library groups (classic bitmap icons and
// icon-font glyphs): loads them in the current language when first asked for (the panel
// shown, an icon looked up), reloads them when the language changes, answers look-ups by
// ID for the icon components (also from preview workers), carries the panel's events to
// the main window and writes the recent lists at quit.
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <atomic>
#include <functional>
#include <shared_mutex>

#include "libraries/icons/UIconLibrary.h"

// The font families of the built-in vector libraries; the vector group requires an
// archive of each name.
const QStringList& BuiltInIconFontNames();
// Registers every font file of the folder with the application (once per file).
void RegisterIconFonts(const QString& AFontFolder);
// Raises ETavrenError when the vector library's font is not in the folder
// (msgMainFontMissing) or its family is unknown to the font manager (msgMainFontError).
void CheckIconFont(const QString& AFamily, const QString& AFontFolder);

class TIconManager : public QObject {
    Q_OBJECT
public:
    // Groups configured for the program's folders; tests may change them before LoadLibrary.
    explicit TIconManager(QObject* AParent = nullptr);
    ~TIconManager() override;

signals:
    // What the icon panels report: a search result chosen, and a drag from a list (the
    // list, the icon) started and ended.
    void IconSearched(TWireBaseIconAsset* AAsset);
    void IconDragStarted(QObject* AList, TWireBaseIconAsset* AAsset);
    void IconDragEnded(QObject* AList, TWireBaseIconAsset* AAsset);

public:
    TPngIconGroup& IconLibrary() { return FIconLibrary; }
    TSvgIconGroup& SvgLibrary() { return FSvgLibrary; }

    // Each look-up loads the groups first if nothing has loaded them yet. The assets
    // themselves are for the main thread (the panel); other threads take copies below.
    TWireIconAsset* FindPngAsset(const QString& AID);
    TWireSvgAsset* FindSvgAsset(const QString& AID);
    // The library drawing of a vector icon (none when unknown or refused) and the
    // picture and file of a bitmap icon; safe from any thread.
    std::optional<QByteArray> FindSvgContents(const QString& AID);
    bool FindPngPicture(const QString& AID, QImage& ABitmap, QString& AURL);

    // Loads both groups unless they were loaded in the current language; raises as the
    // groups do. AForce loads again whatever the language.
    void LoadLibrary(bool AForce = false);
    // Loads both groups once, on the first call from any thread; a failed load is logged
    // (the icons stay empty) and not tried again until LoadLibrary.
    void EnsureLoaded();
    bool IsLoaded() const;
    // Lets go of both groups (the next look-up loads them again); not while a panel shows them.
    void Unload();
    // While it lives, the groups may load for a passing use (the catalogue drawing a kind
    // that shows an icon); when they had not been loaded before, they go again at its end.
    class TPassingUse {
    public:
        explicit TPassingUse(TIconManager& AManager);
        ~TPassingUse();
        TPassingUse(const TPassingUse&) = delete;
        TPassingUse& operator=(const TPassingUse&) = delete;

    private:
        TIconManager& FManager;
        bool FWasTried;
    };
    // Registers the vector libraries' fonts with the application, on the main thread, so
    // that a later load from any thread finds them (the demo player passes over it).
    void RegisterFonts();
    void SetFontFolder(const QString& AFolder) { FFontFolder = AFolder; }
    // Whether each vector library's font is checked (the demo player passes over it).
    void SetCheckFonts(bool AValue) { FCheckFonts = AValue; }
    // Writes both recent lists (at quit).
    void SaveRecent();

    // The icon panel inside AParent, built on the loaded groups (the previous one is replaced).
    QWidget* CreateLibPanel(QWidget* AParent);
    QWidget* Panel() const { return FIconDisplay; }

Q_SIGNALS:
    // Both groups were loaded again (their assets changed).
    void LibrariesReloaded();

private:
    void LanguageChanged();
    // Both groups in the current language; FLock held exclusively. Raises as the groups do.
    void LoadGroups();
    // AFind's answer with the groups loaded and FLock held shared (an Unload between the
    // load and the look-up loads them again).
    template <typename F>
    auto WithLoaded(F AFind);

    TPngIconGroup FIconLibrary;
    TSvgIconGroup FSvgLibrary;
    QString FOldLanguageID;
    // Set once a load was tried (EnsureLoaded then does nothing); read without the lock.
    std::atomic<bool> FLoadTried = false;
    QString FFontFolder;
    bool FCheckFonts = true;
    QPointer<QWidget> FIconDisplay;
    QPointer<QWidget> FPanelParent;
    // Look-ups from preview workers against a reload on the main thread.
    mutable std::shared_mutex FLock;
};

// The program's icon manager, made on first use.
TIconManager* GetIconManager();
// Lets the icon components find their icons in the libraries.
void RegisterIconLibraryLookups();
