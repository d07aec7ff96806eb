#pragma once
// Running instances of the program share a little state through a block file in the
// runtime folder, guarded by a lock file: which instances are alive, which project file
// each one holds, a stamp that changes on every sign-in or sign-out, and the preview web
// ports in use. Four services keep one part each; TMultiInstanceManager reads the block
// into them and writes them back. An instance is known by its process id; it listens on
// a local socket of its own, through which another start hands it a project ("open") or
// asks it to come to the front ("activate").
#include "Tavren/Tavren.Types.h"
#include "Tavren/UWireServices.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace pugi {
class xml_node;
}
class QLocalServer;
class QLocalSocket;
class QLockFile;
class QWidget;
class IUserInfoChange;

// The block and its guard, in the runtime folder.
inline constexpr const char* KSharedBlockName = "A53A0424-7B88-43A4-BF68-FC3D3F78210F";
inline constexpr const char* KSharedLockName = "Wirefold-multi-F44386C5-6288-4264-9A42-AA176AFC816E";
inline constexpr int KSharedBlockSize = 32772;
inline constexpr int KSharedTextCapacity = 32768;
// Deleted from the configuration folder when the last instance ends.
inline constexpr const char* KLastInstanceMsgFile = "0C06D5D4-4A09-45A8-8ADD-6DF5D4DB9226.msg";
// How long a read or write of the block waits for the guard.
inline constexpr int KSharedLockWaitMs = 2000;
// The port of the preview server when every candidate is taken.
inline constexpr int KFallbackWebPort = 8456;

class TProcessTools {
public:
    // This process's identity in the shared state.
    static qint64 CurrentHandle();
    // True when the id names a running process of this very executable (a reused id of
    // another program counts as dead); false when not, or when the check fails.
    static bool ValiateWindowHandle(qint64 AHandle);
};

// ---------------------------------------------------------------- services

class IInstanceService {
public:
    virtual ~IInstanceService() = default;
};

class IProcessService : public virtual IInstanceService {
public:
    virtual void IncrementCount() = 0;
    virtual void DecrementCount() = 0;
    virtual bool IsNeedCleanTemp() = 0;
    virtual int GetProcessCount() = 0;
};

class IProjectService : public virtual IInstanceService {
public:
    virtual bool IsProjectOpened(const QString& APath) = 0;
    virtual void SetOpenProject(const QString& APath) = 0;
    virtual void SetCloseProject(const QString& APath) = 0;
    virtual void OpenProjectByExternalInstance(const QString& APath) = 0;
};

class IUserService : public virtual IInstanceService {
public:
    virtual bool HasLogin() = 0;
    virtual void SetLogin(bool ALogin) = 0;
    virtual void RegisterUserNotification(IUserInfoChange* AUserNotification) = 0;
};

class IWebService : public virtual IInstanceService {
public:
    virtual int GetAvailablePort() = 0;
    virtual void SetUsePort(int APort) = 0;
    virtual void ReleaseProt(int APort) = 0;
};

class TBaseService;
// A fresh read of the whole block into every service.
using TServiceLoadEvent = std::function<void(TBaseService* ASender)>;
// A write of the whole block with AChange applied: the manager rereads the block, applies
// the change and writes it back while it holds the guard, so that what other instances
// wrote meanwhile is kept. Without a handler the change is applied in memory only.
using TServiceSaveEvent = std::function<void(TBaseService* ASender, const std::function<void()>& AChange)>;

class TBaseService : public virtual IInstanceService {
public:
    TBaseService() = default;
    ~TBaseService() override = default;
    TBaseService(const TBaseService&) = delete;
    TBaseService& operator=(const TBaseService&) = delete;

    virtual void AfterRefresh() {}
    virtual void LoadFromXml(const pugi::xml_node& ANode) = 0;
    virtual void SaveToXml(pugi::xml_node& ANode) = 0;

    TServiceLoadEvent OnRequestLoad;
    TServiceSaveEvent OnRequestSave;

protected:
    void RequestLoad();
    void RequestSave(const std::function<void()>& AChange);
};

class TUserServiceImp final : public TBaseService, public IUserService {
public:
    TUserServiceImp();
    void AfterRefresh() override;
    void LoadFromXml(const pugi::xml_node& ANode) override;
    void SaveToXml(pugi::xml_node& ANode) override;
    bool HasLogin() override { return FHasLogin; }
    void SetLogin(bool ALogin) override;
    void RegisterUserNotification(IUserInfoChange* AUserNotification) override;

    QString RandCode() const { return FRandCode; }
    bool IsRefresh() const { return FIsRefresh; }

private:
    IUserInfoChange* FUserNotification = nullptr;
    bool FHasLogin = false;
    bool FConfigLogin = false;
    QString FRandCode;
    QString FConfigRandCode;
    bool FIsRefresh = false;
};

class TProcessServiceImp final : public TBaseService, public IProcessService {
public:
    struct TProcessEntry {
        qint64 Handle = 0;
    };
    // AOwnHandle is this instance; AIsAlive decides which entries are live.
    TProcessServiceImp(qint64 AOwnHandle, std::function<bool(qint64)> AIsAlive);
    void LoadFromXml(const pugi::xml_node& ANode) override;
    void SaveToXml(pugi::xml_node& ANode) override;
    void IncrementCount() override;
    void DecrementCount() override;
    bool IsNeedCleanTemp() override { return GetProcessCount() == 1; }
    int GetProcessCount() override;

    int Count() const { return FCount; }
    const std::vector<TProcessEntry>& Entries() const { return FProcessList; }
    // Told after this instance registered (true) or deregistered (false).
    std::function<void(bool ARegistered)> OnOwnEntryChanged;

private:
    void DropDeadEntries();
    qint64 FOwnHandle;
    std::function<bool(qint64)> FIsAlive;
    int FCount = 0;
    std::vector<TProcessEntry> FProcessList;
};

class TProjectServiceImp final : public TBaseService, public IProjectService {
public:
    struct TProjectEntry {
        QString Path;
        qint64 Handle = 0;
    };
    // AHasMainForm tells whether this instance has its main window yet (the start-up
    // check runs before); AOpenExternal hands a path to the instance of a handle.
    TProjectServiceImp(qint64 AOwnHandle, std::function<bool(qint64)> AIsAlive, std::function<bool()> AHasMainForm,
                       std::function<void(qint64, const QString&)> AOpenExternal);
    void LoadFromXml(const pugi::xml_node& ANode) override;
    void SaveToXml(pugi::xml_node& ANode) override;
    bool IsProjectOpened(const QString& APath) override;
    void SetOpenProject(const QString& APath) override;
    void SetCloseProject(const QString& APath) override;
    void OpenProjectByExternalInstance(const QString& APath) override;

    const std::vector<TProjectEntry>& Entries() const { return FProjectList; }
    // The instance that holds the path, or 0.
    qint64 HolderOf(const QString& APath) const;

private:
    int IndexOf(const QString& APath) const;
    qint64 FOwnHandle;
    std::function<bool(qint64)> FIsAlive;
    std::function<bool()> FHasMainForm;
    std::function<void(qint64, const QString&)> FOpenExternal;
    std::vector<TProjectEntry> FProjectList;
};

class TWebServiceImp final : public TBaseService, public IWebService {
public:
    void LoadFromXml(const pugi::xml_node& ANode) override;
    void SaveToXml(pugi::xml_node& ANode) override;
    int GetAvailablePort() override;
    void SetUsePort(int APort) override;
    void ReleaseProt(int APort) override;

    const QList<int>& Ports() const { return FWebPortList; }
    // The candidates in the order they are tried.
    static const QList<int>& CandidatePorts();

private:
    QList<int> FWebPortList;
};

// ---------------------------------------------------------------- messages between instances

enum class TInstanceMessageKind { imActivate, imOpen };

struct TInstanceMessage {
    TInstanceMessageKind Kind = TInstanceMessageKind::imActivate;
    QString Path; // "open" only: the project file, absolute
    bool operator==(const TInstanceMessage&) const = default;
};

// The largest message accepted (its text, without the 4-byte length before it).
inline constexpr int KInstanceMessageMaxBytes = 8192;

// The wire form: a 32-bit big-endian length, then "activate", or "open", a line break and
// the path in UTF-8.
QByteArray EncodeInstanceMessage(const TInstanceMessage& AMessage);
// The message of a frame's text, or none when it is not one we know: an unknown kind, an
// "activate" with an argument, an "open" whose path is empty, relative, too long, or holds
// a control character, or text that is not UTF-8.
std::optional<TInstanceMessage> DecodeInstanceMessage(const QByteArray& AText);

// The local socket of this instance. Another local process may connect; a connection of
// another user is refused at once, a message is read within a time limit and a size limit,
// and only the known kinds are taken. Each accepted message is confirmed with "ok" and
// announced on the main thread after the connection is done with.
class TInstanceMessages : public QObject {
    Q_OBJECT
public:
    explicit TInstanceMessages(QObject* AParent = nullptr);
    ~TInstanceMessages() override;

    // The socket name of an instance: "<folder>/Wirefold-<pid>".
    static QString ServerName(const QString& AFolder, qint64 AHandle);
    bool Listen(const QString& AName);
    void Close();
    bool IsListening() const;
    QString Name() const;

    // Sends one message and waits (at most ATimeoutMs) for the holder to confirm it.
    static bool Send(const QString& AName, const TInstanceMessage& AMessage, int ATimeoutMs = 2000);
    // Starts connecting ASocket to the instance of that name, wherever its socket is.
    static void ConnectTo(QLocalSocket& ASocket, const QString& AName);

    // How long a connection may take to deliver its message.
    static constexpr int KReadTimeoutMs = 2000;
    void SetReadTimeout(int AMs) { FReadTimeoutMs = AMs; }
    // Connections served at once; more are refused.
    static constexpr int KMaxConnections = 8;

Q_SIGNALS:
    // Bring the main window to the front (also sent before every OpenProjectRequested).
    void ActivateRequested();
    // Another start hands over this project file.
    void OpenProjectRequested(const QString& APath);
    // A connection was refused or a message rejected (tests and the log read it).
    void MessageRejected(const QString& AReason);

private:
    void AcceptConnections();
    void ReadFrom(QLocalSocket* ASocket);
    void Reject(QLocalSocket* ASocket, const QString& AReason);
    QLocalServer* FServer = nullptr;
    int FReadTimeoutMs = KReadTimeoutMs;
};

// ---------------------------------------------------------------- the manager

struct TMultiInstanceOptions {
    QString Folder;                            // the runtime folder; empty: the user's
    QString ConfigFolder;                      // empty: GetConfigFolder()
    qint64 Handle = 0;                         // 0: this process's id
    std::function<bool(qint64)> IsAlive;       // empty: TProcessTools::ValiateWindowHandle
    std::function<bool()> HasMainForm;         // empty: whether the main window exists
};

class TMultiInstanceManager : public TCommonInterfaced, public IMultiInstanceService {
public:
    explicit TMultiInstanceManager(TMultiInstanceOptions AOptions = {});
    ~TMultiInstanceManager() override;

    // IMultiInstanceService
    void RefreshServiceState() override { CheckService(); }
    int GetAvailablePort() override { return FWebService->GetAvailablePort(); }
    void SetUsePort(int APort) override { FWebService->SetUsePort(APort); }
    void ReleaseProt(int APort) override { FWebService->ReleaseProt(APort); }
    bool IsProjectOpened(const QString& APath) override { return FProjectService->IsProjectOpened(APath); }
    void SetOpenProject(const QString& APath) override { FProjectService->SetOpenProject(APath); }
    void SetCloseProject(const QString& APath) override { FProjectService->SetCloseProject(APath); }
    void OpenProjectByExternalInstance(const QString& APath) override
    {
        FProjectService->OpenProjectByExternalInstance(APath);
    }
    void IncrementProcessCount() override { FProcessService->IncrementCount(); }
    void DecrementProcessCount() override { FProcessService->DecrementCount(); }
    bool IsNeedCleanTemp() override { return FProcessService->IsNeedCleanTemp(); }
    int GetProcessCount() override { return FProcessService->GetProcessCount(); }
    bool GetUserLogin() override { return FUserService->HasLogin(); }
    void SetUserLogin(bool ALogin) override { FUserService->SetLogin(ALogin); }
    void RegisterUserNotification(IUserInfoChange* AUserNotification) override
    {
        FUserService->RegisterUserNotification(AUserNotification);
    }

    // Rereads the block, then lets each service react (user, project, process, web).
    void CheckService();
    bool Enable() const { return FEnable; }
    // False turns every read and write of the block into nothing; the services go on in
    // memory. The socket is closed as well, so that no other start can reach this one.
    void SetEnable(bool AValue);

    TProcessServiceImp* ProcessService() const { return FProcessService.get(); }
    TProjectServiceImp* ProjectService() const { return FProjectService.get(); }
    TUserServiceImp* UserService() const { return FUserService.get(); }
    TWebServiceImp* WebService() const { return FWebService.get(); }

    // This instance's socket: it listens from IncrementCount to DecrementCount. The main
    // window connects to its signals.
    TInstanceMessages* Messages() const { return FMessages.get(); }
    // Sends a message to the instance of a handle; true when it confirmed it.
    bool SendToInstance(qint64 AHandle, const TInstanceMessage& AMessage) const;

    QString Folder() const { return FFolder; }
    QString BlockPath() const;
    qint64 Handle() const { return FHandle; }
    // The block's current text (empty when it holds none); for diagnostics and tests.
    QString ReadBlockText() const;

private:
    bool LockSharedState();
    void UnlockSharedState();
    void LoadSharedState();
    void SaveSharedState(const std::function<void()>& AChange);
    // Under the lock: reads the block into the services (when it holds text).
    void ReadIntoServices();
    // Under the lock: writes the services into the block.
    void WriteFromServices();
    void EnsureBlock();
    void StartListening();
    void StopListening();

    TMultiInstanceOptions FOptions;
    QString FFolder;
    qint64 FHandle = 0;
    std::unique_ptr<TWebServiceImp> FWebService;
    std::unique_ptr<TUserServiceImp> FUserService;
    std::unique_ptr<TProjectServiceImp> FProjectService;
    std::unique_ptr<TProcessServiceImp> FProcessService;
    std::unique_ptr<TInstanceMessages> FMessages;
    std::unique_ptr<QLockFile> FGlobalMutexHandle;
    bool FEnable = true;
};

// The process-wide manager: created (and registered as IMultiInstanceService) by
// InitMultiInstanceManager at the very start of the program, freed at its end.
void InitMultiInstanceManager(TMultiInstanceOptions AOptions = {});
TMultiInstanceManager* GetMultiInstanceManager();
void FreeMultiInstanceManager();

// The start-up hand-over: when APath names an existing file that another instance holds,
// that instance is handed the file (it comes to the front) and the result is true: this
// start is to end without a window. False otherwise, and without a manager.
bool HandOverToRunningInstance(const QString& APath);

// Brings the main window of this instance to the front when another start asks for it:
// out of the minimised state, shown, raised and activated (a desktop may still refuse
// the focus).
void RestoreInstanceWindow(QWidget* AWindow);

// The main window's checks around "save as" and sign-out.
// Before "save as": true when AFilename is the open project itself or no other instance
// holds it; otherwise shows msgProjectIsOpenedError and gives false.
bool CheckProjectBeforeSaveAs(const QString& AOpenFilename, const QString& AFilename);
// After "save as": the old file is released, the new one recorded, and the new name kept
// as the option OpenProjectFilename.
void RecordProjectAfterSaveAs(const QString& AOldFilename, const QString& ANewFilename);
// Before a sign-out: false (after msgUserLogoutErrorByMultiProcess) while other
// instances run; the caller then closes its project.
bool CheckLogoutAllowedByInstances();
