#pragma once
// The process's owner of the signed-in user's component style libraries: the user's
// folder (filled from the built-in default libraries on first use), its root index and the
// one open library; adding and removing styles and libraries, applying a style to
// components as one undo step, and telling registered listeners what changed.
//
// Damaged files never stop the libraries: a library that cannot be read is reported and
// left as it is (nothing is written over it), a root index that cannot be read is kept
// aside and rebuilt from the library folders, a style whose file is damaged is reported
// when it is applied.
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>

#include "Tavren/Tavren.Types.h"
#include "libraries/styles/UComStyleLibraryDatas.h"
#include "libraries/styles/UComStyleLibrarySyncManager.h"

class TUserManager;
class TWireComponent;

class TComStyleLibraryManager : public QObject, public IObserver {
    Q_OBJECT
signals:
    // The end of SyncAll: "Sync complete." or the failures (the library panel shows it).
    void SyncEnded(const QString& AText);
    // A damaged file or a failed operation (also logged).
    void ProblemReported(const QString& AText);

public:
    using TChangeEvent = std::function<void(TComStyleLibraryManager* ASender, TComStyleLibraryActionType AAction)>;

    static TComStyleLibraryManager* I();
    // Frees the manager (at the end of the process, and between tests).
    static void FreeInstance();
    // The manager when it exists (never makes one).
    static TComStyleLibraryManager* Existing();
    ~TComStyleLibraryManager() override;

    // Loads the signed-in user's libraries unless some are loaded.
    void ValidateLoad();
    // Loads the libraries of CurrentUser's folder.
    void Load();
    void SwitchLibrary(const QString& ALibraryID);
    // A new empty library from the record's name and description, opened; the record gets
    // the new identifier and the owner.
    void AddLibrary(TLibraryRec* ALib);
    void CreateDefaultLibrary();
    void UpdateLibrary(const TLibraryRec* ALibRec);
    // Deletes a library here and, when it was uploaded, in the cloud (its owner's copy
    // goes for everybody, a member only drops the share); answers once.
    void RemoveLibrary(QObject* AOwner, const TLibraryRec* ALibRec, TComStyleLibraryCloudManager::TFail AFail,
                       TComStyleLibraryCloudManager::TDone ASuccess);
    // Synchronises every library behind a wait window over the active window; the end is
    // told through SyncEnded ("Sync complete." or the failures).
    void SyncAll();
    // Synchronises one library; the open library is reloaded when it was that one.
    void SyncLibrary(QObject* AOwner, TLibraryRec* ALibRec, TComStyleLibraryCloudManager::TFail AFail,
                     TComStyleLibraryCloudManager::TDone ASuccess);
    TComStyleLibraryCloudManager* CloudManager() const { return FCloudManager.get(); }
    // Captures the component's style into the open library; raises ETavrenError when the
    // style cannot be saved (nothing of it is left behind).
    void AddComStyle(TWireComponent* ACom);
    // Deletes a style of the open library (a synchronised one stays as a tombstone).
    void RemoveComStyle(const TComStyleEntry* AComStyle);
    // Applies the style to the components as one undo step; false (and reported) when the
    // style cannot be read or applied.
    bool ApplyStyle2Com(const QList<TWireComponent*>& AComs, const TComStyleEntry* AStyle);

    // One listener per object; a second registration of the object is ignored.
    void RegisterChanges(const void* AObject, TChangeEvent AEvent);
    void UnRegisterChangeEvent(const void* AObject);

    TStyleLibraryIndex* LibraryIndex() const { return FLibraryIndex.get(); }
    TStyleLibrary* CurrentLibrary() const { return FCurrentLibrary.get(); }
    const QString& CurrentUser() const { return FCurrentUser; }
    bool IsLoaded() const { return FIsLoaded; }
    // The user's style-library folder.
    QString UserFolder() const;

    // IObserver: the user signed in, out, or changed.
    void DoObserverNotify(TMessageBase* AMessage) override;

private:
    TComStyleLibraryManager();
    void WatchUserManager();
    void OpenLibrary(const QString& AID);
    void ReloadCurrentLibrary(bool ANotify);
    void AddLibraryNamed(const QString& AName);
    void SaveAll();
    void ExtractDefaultLibrarys(const QString& AFolder);
    bool ExtractDefaultLibrary(class TZipArchive& AZip, const QString& AFolder, const QString& AOldID,
                               const QString& ANewID);
    // The root index cannot be read: it is kept aside and rebuilt from the library folders.
    void RecoverIndex(const QString& AFolder, const QString& AWhy);
    void ReportLoadProblems(const TStyleLibrary* ALibrary);
    void Report(const QString& AText);
    void NotifyChanges(TComStyleLibraryActionType AAction);
    void ClearUserState();
    void RefreshAfterSync();
    void ShowSyncProgress(const QString& AName);
    void ClosePrompt();
    void SyncMessage(const QString& AText);

    std::unique_ptr<TStyleLibrary> FCurrentLibrary;
    std::unique_ptr<TStyleLibraryIndex> FLibraryIndex;
    QList<QPair<const void*, TChangeEvent>> FChangeEventList;
    QString FCurrentUser;
    bool FIsLoaded = false;
    QPointer<TUserManager> FWatchedUsers;
    std::unique_ptr<TComStyleLibraryCloudManager> FCloudManager;
    QPointer<class TFullScreenAlertWindow> FPrompt;
};
