#pragma once
// The open project: creates, opens, saves, saves as, reloads and closes a project file,
// keeps the document's modified flags in step with the page tree and tells the one
// registered listener (the main window) everything that happens. Every save is atomic:
// the new archive is checked and written beside the old file before it replaces it.
#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QVariant>
#include <QString>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

#include "PCommon/Pages/UWireAbstractDocument.h"
#include "PCommon/Pages/UWireDocument.h"
#include "Tavren/UWireTypes.h"

class QWidget;
class TProjectFileLock;
class TProjectManager;

enum class TWorkerStatus { psNormal, psOpening, psSaving, psBackuping, psRestore, psWorking };
enum class TProjectSaveStorageType { sstNormal, sstCloseProject, sstProjectUpgrade };
enum class TProjectCloseStatus { pcsCloseOK = 1, pcsCloseSave = 2 };
// A set of TProjectCloseStatus values.
using TProjectCloseStatusSet = int;
enum class TProjectStatus {
    psNormal, psSaving, psNewing, psClassifing, psCloning, psDeleting, psPasting, psMoving, psRestoring,
    psOpening, psSuspended, psReadonly
};
// What the page tree offers the menus and panels (asked through CanExecuteAction).
enum class TProjectAction {
    paNewPage, paInsertPage, paNewChildPage, paNewModule, paNewChildModule, paNewPageFromTemplate, paMoveNext,
    paMovePrivious, paCloneSingle, paCopySingle, paNewClassfiyModule, paDelete, paClone, paRename, paCopy, paPaste,
    paCut, paAddTemplate, paCopyTo, paMoveTo, paChangePageStatus, paShowNode, paLockPage, paUnLockPage,
    paUnlockAllPages, paImportTemplate, paCreateSpecialPage, paImportFragment
};
enum class TProjectSaveEvent { evtBeforeSave, evtAfterSave };
enum class TProjectReloadEvent { evtBeforeReload, evtAfterReload };
enum class TWirePageEvent { evtAddPage, evtRemovePage, evtMoveToTrash };
enum class TMasterMouseEvent { evtMouseDown, evtMouseUp };
enum class TPageChangeMode { PmNone, PmOnlySave, PmRemove, PmRename, PmReload };
enum class TEnterpriseProjectSyncState { psNone, psNeedSync };

// What the manager drives of the page tree; the tree widget registers its maker.
class IProjectDisplay {
public:
    virtual ~IProjectDisplay() = default;
    virtual void LoadProject(bool AIsDesktop) = 0;
    virtual TWireAbstractNode* GetCurrentOpenPage() = 0;
    virtual TProjectStatus GetProjectStatus() const = 0;
    virtual void SetProjectStatus(TProjectStatus AStatus) = 0;
    virtual void UpdatePageModified(TWireAbstractNode* ANode) = 0;
    virtual void BeforeSave() = 0;
    virtual void AfterSave() = 0;
    virtual void UpdatePageItemIndex() = 0;
    virtual void UpdatePageItemTitle(TWireAbstractNode* ANode) = 0;
    virtual void UpdateItemLockInfo(TWireAbstractNode* ANode) = 0;
    virtual void UpdateLastOpenPage() = 0;
    // The selection the fragment commands work on, refreshed first.
    virtual void RefreshSelectedPages() {}
    virtual QList<TWireAbstractNode*> GetSelectedPages() const { return {}; }
    virtual void BeforeImportFragment() {}
    // After an import: the target and the nodes added under it (none when it failed).
    virtual void AfterImportFragment(TWireAbstractNode* ATarget, const QList<TWireAbstractNode*>& AAdded)
    {
        Q_UNUSED(ATarget);
        Q_UNUSED(AAdded);
    }
    // The actions of the menus and panels; ExecuteAction returns the page or folder it
    // created (none otherwise). AArgument carries what an action needs (a status, a flag,
    // a file path).
    virtual bool CanExecuteAction(TProjectAction AAction) { Q_UNUSED(AAction); return false; }
    virtual TWireAbstractNode* ExecuteAction(TProjectAction AAction, const QVariant& AArgument = QVariant())
    {
        Q_UNUSED(AAction);
        Q_UNUSED(AArgument);
        return nullptr;
    }
    virtual void DisplayThumbInZoomer(TWirePage* APage, const QRect& ADenyRect) { Q_UNUSED(APage); Q_UNUSED(ADenyRect); }
    virtual void CloseZoomer() {}
    virtual void OpenPage(TWirePage* APage) { Q_UNUSED(APage); }
    virtual void OpenPage(const QString& APageID) { Q_UNUSED(APageID); }
    virtual void EnsurePageVisualArea(TWirePage* APage) { Q_UNUSED(APage); }
    virtual int GetSelectedPageCount() { return 0; }
    virtual int GetSelectedModuleWithoutChildCount() { return 0; }
    virtual void UpdatePageIndexTile() {}
    // The widget that holds the tree, and the tree's own widget (none without widgets).
    virtual QWidget* GetParent() const { return nullptr; }
    virtual QWidget* GetControl() { return nullptr; }
    virtual void UpdatePageItem(TWireAbstractNode* APageItem, bool AForceUpdate) { Q_UNUSED(APageItem); Q_UNUSED(AForceUpdate); }
};

class IMasterDisplay {
public:
    virtual ~IMasterDisplay() = default;
    virtual void RefreshMasters() = 0;
    virtual void SetSearchFocus() {}
    virtual QWidget* GetParent() const { return nullptr; }
};

// What the trash panel keeps while the manager rebuilds its displays.
struct TTrashMemento {
    std::function<void()> CloseCallback;
    bool IsTrashDisplay = false;
};

class ITrashDisplay {
public:
    virtual ~ITrashDisplay() = default;
    virtual void RefreshTrash() = 0;
    virtual QWidget* GetParent() const { return nullptr; }
    virtual void DisplayTrash() {}
    virtual void HideTrash() {}
    virtual bool IsDisplayTrash() const { return false; }
    virtual void RemoveSelectItems() {}
    virtual void EnableDragAndRemoveSelectedItems() {}
    virtual void RegisterCloseCallback(std::function<void()> ACloseCallback) { Q_UNUSED(ACloseCallback); }
    virtual TTrashMemento SaveStateToMemento() const { return {}; }
    virtual void RestoreStateByMemento(const TTrashMemento& AMemento) { Q_UNUSED(AMemento); }
    // The trashed node a drag from this panel carries (pages are no objects, so the
    // drag holds the list entry); none for any other drag.
    virtual TWireAbstractNode* DraggedNode(const QVariant& ASource) const { Q_UNUSED(ASource); return nullptr; }
};

// Timed and forced backups of the open project; the backup subsystem registers its maker.
enum class TBackupMode { bmNormal, bmProjectCovert, bmAdjustment, bmSynchronize };
class IProjectBackupManager {
public:
    virtual ~IProjectBackupManager() = default;
    virtual void StartTimer() = 0;
    virtual void StopTimer() = 0;
    virtual void LoadBackups() = 0;
    // The name of the backup written, none when it failed.
    virtual std::optional<QString> ForceBackup(TBackupMode AMode) = 0;
    // Restores the backup over the project file and reloads it.
    virtual void RestoreProject(const QString& ABackup) = 0;
};

class TBackupFactory {
public:
    using TCreator = std::function<std::unique_ptr<IProjectBackupManager>(TProjectManager*)>;
    static void RegisterCreator(TCreator ACreator);
    // None while no backup subsystem is registered.
    static std::unique_ptr<IProjectBackupManager> CreateBackupManager(TProjectManager* AManager);
};

// The listener of the open project (the main window). Every operation does nothing
// unless overridden.
class IProjectEvents {
public:
    virtual ~IProjectEvents() = default;
    virtual void DoProjectPageChangeEvent(TWireAbstractNode* APage, TPageChangeMode AMode) { Q_UNUSED(APage); Q_UNUSED(AMode); }
    virtual bool DoProjectBeforeSaveAs(const QString& AFilename) { Q_UNUSED(AFilename); return true; }
    virtual void DoProjectAfterSaveAs(const QString& AOldFilename) { Q_UNUSED(AOldFilename); }
    virtual void DoProjectMasterMouseEvent(QObject* ASender, TMasterMouseEvent AEvent) { Q_UNUSED(ASender); Q_UNUSED(AEvent); }
    virtual void DoProjectCreateMasterEvent(TWireMasterPage* AMasterPage) { Q_UNUSED(AMasterPage); }
    virtual void DoProjectPageEvent(TWireAbstractNode* ANode, TWirePageEvent AEvent) { Q_UNUSED(ANode); Q_UNUSED(AEvent); }
    virtual void DoProjectSaveEvent(TProjectSaveEvent AEvent, TProjectSaveStorageType AType) { Q_UNUSED(AEvent); Q_UNUSED(AType); }
    virtual void DoProjectBuildPageThumbEvent() {}
    virtual void DoProjectModifiedChangeEvent() {}
    virtual void DoProjectCloseEvent() {}
    virtual void DoProjectReloadEvent(TProjectReloadEvent AEvent) { Q_UNUSED(AEvent); }
    virtual void DoProjectClearCurrentPageEvent() {}
    virtual void DoProjectCreateImagePageEvent(TWireAbstractNode* APage, const QString& AFilename) { Q_UNUSED(APage); Q_UNUSED(AFilename); }
    virtual void DoPageSelectedChange(const QList<TWireAbstractNode*>& APages) { Q_UNUSED(APages); }
};

// The editor of the page that is open (a page controller over its page worker): the
// document has it write the page's components before every save and unload or reload the
// page when the tree or another project asks, so a save needs no window.
class IOpenPageProvider {
public:
    virtual ~IOpenPageProvider() = default;
    // The page being edited; none while no page is loaded.
    virtual TWirePage* OpenedPage() const = 0;
    // Writes the open page's components (and guide lines) into its page document.
    virtual void WriteOpenPage(bool AClosing) = 0;
    // A save reached the file and nothing is left to save: the page's history is at its
    // saved point.
    virtual void OpenPageSaved() = 0;
    // Unloads the open page, writing it first (another project opens, a backup is restored).
    virtual void CloseOpenPage() = 0;
    // The open page's thumbnail is made again when it is missing or stale.
    virtual void RefreshOpenPageThumb() = 0;
    // The tree changed a page: save it, remove it, reload it or (PmNone) open it.
    virtual void OpenPageChanged(TWirePage* APage, TPageChangeMode AMode) = 0;
    // A page left the project or went to the trash: links to it are emptied on the open
    // page, and an open page that went is replaced by the tree's open page.
    virtual void PageRemoved(TWireAbstractNode* ANode) = 0;
};

// Forwards to the registered listener; the page events do the document's own work first,
// the open page's provider among it.
class TProjectEventAdapter {
public:
    explicit TProjectEventAdapter(TProjectManager* AManager) : FProjectManager(AManager) {}
    void RegisterEvents(IProjectEvents* AListener) { FProjectEvent = AListener; }
    IProjectEvents* Listener() const { return FProjectEvent; }
    void SetOpenPageProvider(IOpenPageProvider* AProvider) { FOpenPage = AProvider; }
    IOpenPageProvider* OpenPageProvider() const { return FOpenPage; }

    void DoProjectPageChangeEvent(TWireAbstractNode* APage, TPageChangeMode AMode);
    bool DoProjectBeforeSaveAs(const QString& AFilename);
    void DoProjectAfterSaveAs(const QString& AOldFilename);
    void DoProjectCreateMasterEvent(TWireMasterPage* AMasterPage);
    void DoProjectPageEvent(TWireAbstractNode* ANode, TWirePageEvent AEvent);
    void DoProjectSaveEvent(TProjectSaveEvent AEvent, TProjectSaveStorageType AType);
    void DoProjectBuildPageThumbEvent();
    void DoProjectModifiedChangeEvent();
    void DoProjectCloseEvent();
    void DoProjectReloadEvent(TProjectReloadEvent AEvent);
    void DoProjectClearCurrentPageEvent();
    void DoProjectCreateImagePageEvent(TWireAbstractNode* APage, const QString& AFilename);
    void DoPageSelectedChange(const QList<TWireAbstractNode*>& APages);

private:
    TProjectManager* FProjectManager;
    IProjectEvents* FProjectEvent = nullptr;
    IOpenPageProvider* FOpenPage = nullptr;
};

struct TPageProperties {
    TAlphaColor BackgroundColor = 0;
    QSize PageSize;
    int FontSize = 0;
    QString FontFamily;
    QString Remark;
    bool IsCenterThemeWithPreview = false;
};
// A set of TPageProp values, one bit each.
using TPagePropSet = int;
constexpr TPagePropSet PagePropBit(TPageProp AProp) { return 1 << int(AProp); }

// Applies page properties to the open page or to every page the user may edit.
class TProjectPropertities {
public:
    explicit TProjectPropertities(TProjectManager* AManager) : FManager(AManager) {}
    bool SetPagePropertites(const TPageProperties& AProperties, bool IsApplyAllPages, TPagePropSet AApplyProps);

private:
    void ApplyToPage(TWirePage* APage, const TPageProperties& AProperties, bool IsApplyAllPages,
                     TPagePropSet AApplyProps);
    TProjectManager* FManager;
};

class TProjectManager : public QObject {
    Q_OBJECT
public:
    // The makers of the page tree, master list and trash list (the widgets' layers
    // register them). Without a tree maker the manager keeps a tree of no widget.
    using TDisplayCreator = std::function<std::unique_ptr<IProjectDisplay>(TProjectManager*, QWidget*)>;
    using TMasterDisplayCreator = std::function<std::unique_ptr<IMasterDisplay>(TProjectManager*, QWidget*)>;
    using TTrashDisplayCreator = std::function<std::unique_ptr<ITrashDisplay>(TProjectManager*, QWidget*)>;
    static void RegisterDisplayCreators(TDisplayCreator ATree, TMasterDisplayCreator AMasters,
                                        TTrashDisplayCreator ATrash);
    // Replaces the page-tree maker alone, leaving the other two as registered.
    static void RegisterProjectDisplayCreator(TDisplayCreator ATree);
    // Replace the master-list and recycle-bin makers alone.
    static void RegisterMasterDisplayCreator(TMasterDisplayCreator AMasters);
    static void RegisterTrashDisplayCreator(TTrashDisplayCreator ATrash);
    // The user interface the manager asks: the save-as file name (empty: cancelled), the
    // Yes/No/Cancel save question (6 Yes, 7 No, else cancel) and the save-error box.
    struct TUserInterface {
        std::function<QString(const QString& AProposedName)> SelectSaveFileName;
        std::function<int(const QString& AText, const QString& ATitle)> AskYesNoCancel;
        std::function<void(const QString& AText, const QString& ALinkText, const QString& AURL)> ShowSaveError;
    };
    static void SetUserInterface(TUserInterface AInterface);
    // Told of every file that joins the recent-project list.
    static void SetRecentProjectHook(std::function<void(const QString&)> AHook);
    // Told of every reopen of the project's file before it is read; a throw fails that
    // reopen as a file that no longer opens would (tests make a reload fail with it).
    static void SetReopenHook(std::function<void(const QString&)> AHook);
    // The maker's help page shown with an unexpected save error.
    static void SetSaveErrorHelpURL(const QString& AURL);

    explicit TProjectManager(QObject* AOwner = nullptr);
    ~TProjectManager() override;

    bool CreateNew(QWidget* AParent, QWidget* AMasterParent, const TWireProjectParams& AParams);
    bool OpenProject(QWidget* AParent, QWidget* AMasterParent, const QString& AFilename, bool IsAddHistory);
    TProjectCloseStatusSet CloseProject();
    bool Save();
    bool SaveAs();
    // Saves the project under a file name the program made (no dialog, no name check), as
    // the first sync of a new team project does.
    bool SaveAsTo(const QString& AFileName);
    bool ReloadProject();
    void ReloadProjectThrowException(bool AForceBackup);

    // Team sync: merges page data (an archive, or an index alone) into the file's archive
    // and writes the result to the project file, atomically. Errors pass on.
    bool UpdatePagesData(const QString& AFilename, const QByteArray& AStream, bool AIsIndexFile,
                         const QStringList& ARemovePages);
    // The same with the archive's entries read, merged and checked off the main thread (a
    // pulled archive of tens of thousands of entries takes long): the window runs its
    // events meanwhile and AProgress hears the percent done. On the main thread the result
    // replaces the project's file and ADone hears the failure's text, empty when written.
    // Nothing is told once the manager is gone.
    void UpdatePagesDataAside(const QByteArray& AStream, bool AIsIndexFile, const QStringList& ARemovePages,
                              std::function<void(int APercent)> AProgress, std::function<void(const QString& AError)> ADone);

    bool CanSave() const;
    bool CanSaveAs() const;
    void SetFileName(const QString& AFileName);
    void SetWorkerStatus(TWorkerStatus AValue);

    static bool ValidateFileFormat(const QByteArray& AStream);
    // Why the bytes are no project archive (for the log); empty when they are one.
    static QString FileFormatProblem(const QByteArray& AStream);
    static bool ValidateFileFormatPath(const QString& AFileName);
    static bool ValidateEnterpriseFileFormat(const QByteArray& AStream);

    TWireDocument* GetDocument() const { return FDocument.get(); }
    QString GetID() const;
    QString GetName() const;
    bool GetIsTeamProject() const;
    QString GetFileNameWithoutExtension() const;
    QString GetProjectCaption() const;
    static QString GetDefaultProjectName();
    static QString GetDefaultHomePageName();
    static QString DemoProjectPath();
    // The largest width and height over the pages in the list and below them: page
    // sizes, or the bounding rectangles of their components.
    static QPoint GetMaxValidSize(const QList<TWireAbstractNode*>& ANodes, bool AIsOnlyPageSize);

    const QString& FileName() const { return FFileName; }
    TWorkerStatus WorkerStatus() const { return FWorkerStatus; }
    bool IsUseBackup() const { return FIsUseBackup; }
    void SetIsUseBackup(bool AValue) { FIsUseBackup = AValue; }
    bool IsReadOnly() const { return FReadonly; }
    void SetReadOnly(bool AValue) { FReadonly = AValue; }
    IProjectDisplay* Display() const { return FProjectDisplay.get(); }
    IMasterDisplay* Masters() const { return FMasterDisplay.get(); }
    ITrashDisplay* TrashDisplay() const { return FTrashDisplay.get(); }
    IProjectBackupManager* BackupManager() const { return FBackupManager.get(); }
    TProjectEventAdapter* Events() const { return FEventsAdapter.get(); }
    TProjectPropertities* Properities() const { return FProperities.get(); }
    IProjectAlert* PromptAlert() const { return FPromptAlert.get(); }
    void SetOnSyncStateChange(std::function<void(TEnterpriseProjectSyncState)> AProc) { FOnSyncStateChange = std::move(AProc); }
    // The archive as last read from or written to the file.
    const std::optional<QByteArray>& MemoryStream() const { return FMemoryStream; }

    virtual void SetPageItemModifiedChange(TWireAbstractNode* APageItem);
    // Shows the message of a failed save and reports what is not a plain message.
    void HandleSaveError(std::exception_ptr AError, const QString& AModuleName);

private:
    friend class TProjectDocumentNotify;
    friend class TProjectUpdateNotify;

    void LoadFileToMemory(const QString& AFileName);
    void NewDocument();
    void DoCreateBackupManager();
    void CreateProjectDisplay(QWidget* AParent);
    void CreateMasterDisplay(QWidget* AParent);
    void CreateTrashDisplay(QWidget* AParent);
    void ClearProject();
    void DoCreateNew(QWidget* AParent, QWidget* AMasterParent, const TWireProjectParams& AParams);
    void DoOpenProject(QWidget* AParent, QWidget* AMasterParent, const QString& AFilename, bool IsAddHistory);
    void DoSave(TProjectSaveStorageType AType);
    // The brackets of every save: status, listener events, the tree's own steps.
    void BeginSave(TProjectSaveStorageType AType);
    void EndSave(TProjectSaveStorageType AType);
    void SaveToFile(const QString& AFileName, TProjectSaveStorageType AType);
    bool SaveProject(TProjectSaveStorageType AType);
    bool SaveProjectAs(TProjectSaveStorageType AType, const QString& AChosen = QString());
    QString SelectSaveFileName();
    void DoReopenProject();
    // The pages of the list whose files a team merge removes: not those in the recycle bin.
    QStringList PagesToRemove(const QStringList& ARemovePages) const;
    void CheckReadonly();
    // Removes what saves killed before their rename left beside the project, when held.
    void RemoveLeftovers();
    bool IsIdle() const;
    bool CanDoSave() const { return IsIdle() && CanSave(); }
    void ShowPromptMessage(const QString& AText);
    void StopBackupTimer();
    void StartBackupTimer();
    void AddToRecent(const QString& AFileName);
    // The whole document as a new archive, checked before anything is written.
    QByteArray WriteCompleteArchive();

    QString FFileName;
    std::optional<QByteArray> FMemoryStream;
    TWorkerStatus FWorkerStatus = TWorkerStatus::psNormal;
    std::unique_ptr<TWireDocument> FDocument;
    std::unique_ptr<IProjectBackupManager> FBackupManager;
    std::unique_ptr<IProjectDisplay> FProjectDisplay;
    std::unique_ptr<IMasterDisplay> FMasterDisplay;
    std::unique_ptr<ITrashDisplay> FTrashDisplay;
    std::unique_ptr<IProjectAlert> FPromptAlert;
    bool FIsReceivingModifyChange = true;
    bool FIsUseBackup = true;
    std::unique_ptr<TProjectEventAdapter> FEventsAdapter;
    std::unique_ptr<TProjectPropertities> FProperities;
    bool FReadonly = false;
    std::function<void(TEnterpriseProjectSyncState)> FOnSyncStateChange;
    std::unique_ptr<IDocumentNotify> FDocumentNotify;
    std::unique_ptr<IDocumentUpdateNotify> FUpdateNotify;
    // Held while the file is open, so that another instance sees it in use.
    std::unique_ptr<TProjectFileLock> FFileLock;
    QWidget* FTreeParent = nullptr;
    QWidget* FMasterParent = nullptr;
};
