/*
 * Keeps the running instances of the program informed of each other through one small XML block in
 * a file of the runtime folder, guarded by a lock file. Four services hold the parts of that block
 * in memory: processes, user, projects and web ports. They reach the file only through two hooks
 * that the manager sets: a load refills the services from the block, a save re-reads it, applies
 * one change and writes the four parts back. Registering the own process also opens the socket on
 * which other starts reach it. The free functions at the end apply this to opening, saving and
 * signing out.
 */
#include "app/UMultiInstanceService.h"

#include "Libs/KvComs/UAlert.h"
#include "PCommon/Consts/UWirefoldOptions.h"
#include "PCommon/Language/UMessageID.h"
#include "Tavren/Service/UUserAccess.h"
#include "Tavren/Service/UWireLoggers.h"
#include "Tavren/Tavren.AppFolders.h"
#include "Tavren/Tavren.Error.h"
#include "Tavren/Tavren.HandledException.h"
#include "Tavren/Tavren.Logger.h"
#include "Tavren/Tavren.SystemUtils.h"
#include "Tavren/USysUtils.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSaveFile>
#include <QUrl>
#include <QWidget>
#include <QtEndian>

#include <pugixml.hpp>

#include <cerrno>
#include <csignal>
#include <limits>
#include <sstream>
#include <sys/types.h>
#include <unistd.h>

namespace {

// An attribute's whole text as a number; missing or not a number gives ADefault.
qint64 SharedAttrInt(const pugi::xml_node& ANode, const char* AName, qint64 ADefault = 0)
{
    const pugi::xml_attribute attr = ANode.attribute(AName);
    if (!attr)
        return ADefault;
    bool ok = false;
    // The whole trimmed text must be a number: " 42 " gives 42, while "42x" gives ADefault.
    const qint64 value = QString::fromUtf8(attr.value()).trimmed().toLongLong(&ok);
    return ok ? value : ADefault;
}

// A missing attribute reads as an empty text and so as false; "true" and "TRUE" count as well as
// "True".
bool SharedAttrBool(const pugi::xml_node& ANode, const char* AName)
{
    return QString::fromUtf8(ANode.attribute(AName).value()).compare(QLatin1String("True"), Qt::CaseInsensitive) == 0;
}

QString SharedAttrText(const pugi::xml_node& ANode, const char* AName)
{
    return QString::fromUtf8(ANode.attribute(AName).value());
}

void SetSharedAttr(pugi::xml_node& ANode, const char* AName, const QString& AValue)
{
    ANode.append_attribute(AName).set_value(AValue.toUtf8().constData());
}

QString ProcessExeTarget(const QString& AProcLink)
{
    QString target = QFile::symLinkTarget(AProcLink);
    // A program replaced on disk while it runs reads as "<path> (deleted)".
    const QLatin1String deleted(" (deleted)");
    // Both sides of the comparison in ValiateWindowHandle pass here, so an instance started before
    // the program file was replaced still matches one started after it from the same path.
    if (target.endsWith(deleted))
        target.chop(deleted.size());
    return target;
}

// Returns a reference to the pointer itself, so that the init and free functions can assign
// through it.
TMultiInstanceManager*& GlobalMultiInstanceManager()
{
    static TMultiInstanceManager* manager = nullptr;
    return manager;
}

} // namespace

// ---------------------------------------------------------------- tools

qint64 TProcessTools::CurrentHandle()
{
    // The process id serves as the instance's handle: the block lists it and the socket's name is
    // built from it.
    return qint64(::getpid());
}

// True only for a live process that runs the same program file as this one. Values of zero or less
// are refused first, because kill() takes them for process groups and not for one process.
bool TProcessTools::ValiateWindowHandle(qint64 AHandle)
{
    try {
        if (AHandle <= 0 || AHandle > qint64(std::numeric_limits<pid_t>::max()))
            return false;
        // Signal 0 delivers nothing and only tests that the process exists. EPERM means that it
        // exists under another user, so the decision is left to the program paths below.
        if (::kill(pid_t(AHandle), 0) != 0 && errno != EPERM)
            return false;
        // The id may have gone to another program since the entry was written.
        const QString own = ProcessExeTarget(QStringLiteral("/proc/self/exe"));
        const QString other = ProcessExeTarget(QStringLiteral("/proc/%1/exe").arg(AHandle));
        // An unreadable link gives an empty path; without the first test two unreadable links
        // would count as equal.
        return !own.isEmpty() && own == other;
    } catch (...) {
        LogHandledException(QStringLiteral("TProcessTools.ValiateWindowHandle"));
        return false;
    }
}

// ---------------------------------------------------------------- base service

void TBaseService::RequestLoad()
{
    // With no hook set, as for the probe in EnsureBlock, a service answers from what it already
    // holds.
    if (OnRequestLoad)
        OnRequestLoad(this);
}

// AChange may run after the hook has refilled the services from the block, so a change has to look
// up its entry again inside the function and not rely on an index found before the call. With no
// hook it alters the memory only.
void TBaseService::RequestSave(const std::function<void()>& AChange)
{
    if (OnRequestSave)
        OnRequestSave(this, AChange);
    else
        AChange();
}

// ---------------------------------------------------------------- user service

TUserServiceImp::TUserServiceImp() : FRandCode(RandomString(10)) {}

// The values read go to the FConfig fields and leave the instance's own login and stamp alone, so
// that AfterRefresh can compare the two.
void TUserServiceImp::LoadFromXml(const pugi::xml_node& ANode)
{
    FConfigLogin = SharedAttrBool(ANode, "hasLogin");
    FConfigRandCode = SharedAttrText(ANode, "rand");
}

void TUserServiceImp::SaveToXml(pugi::xml_node& ANode)
{
    SetSharedAttr(ANode, "hasLogin", FHasLogin ? QStringLiteral("True") : QStringLiteral("False"));
    SetSharedAttr(ANode, "rand", FRandCode);
}

void TUserServiceImp::SetLogin(bool ALogin)
{
    RequestSave([this, ALogin] {
        FHasLogin = ALogin;
        if (FIsRefresh) {
            // Adopting what another instance wrote: no new stamp, or the instances
            // would set each other off in turn.
            FRandCode = FConfigRandCode;
            FIsRefresh = false;
        } else {
            // A sign-in or sign-out made here takes a new stamp, by which AfterRefresh in the
            // other instances notices the change.
            FRandCode = RandomStringExcept(FRandCode, 10);
        }
    });
}

// The pointer is kept and called from later AfterRefresh calls, so it must stay valid until
// another one, or null, is registered.
void TUserServiceImp::RegisterUserNotification(IUserInfoChange* AUserNotification)
{
    FUserNotification = AUserNotification;
}

// Runs after a load. A block without a login clears the local flag at once; a stamp that differs
// from the own one means that another instance changed the user. With the own stamp "a" and "b" in
// the block, the user information is reloaded and "b" becomes the own stamp, so the next check
// finds them equal and does nothing.
void TUserServiceImp::AfterRefresh()
{
    if (!FConfigLogin)
        FHasLogin = false;
    FIsRefresh = false;
    if (!FConfigRandCode.isEmpty() && FConfigRandCode != FRandCode) {
        // Set before the call, so that a SetLogin made from within ReloadUserInfo adopts the stamp
        // read and creates no new one.
        FIsRefresh = true;
        if (FUserNotification)
            FUserNotification->ReloadUserInfo();
        FRandCode = FConfigRandCode;
        TLogger::GetInstance()->Debug(QStringLiteral("TMultiInstanceManager call ReloadUserInfo."));
    }
}

// ---------------------------------------------------------------- process service

TProcessServiceImp::TProcessServiceImp(qint64 AOwnHandle, std::function<bool(qint64)> AIsAlive)
    : FOwnHandle(AOwnHandle), FIsAlive(std::move(AIsAlive))
{
}

// Replaces the whole list with what the node holds. An entry without a readable handle gets 0,
// which ValiateWindowHandle counts as dead.
void TProcessServiceImp::LoadFromXml(const pugi::xml_node& ANode)
{
    FProcessList.clear();
    FCount = int(SharedAttrInt(ANode, "count"));
    for (pugi::xml_node child = ANode.first_child(); child; child = child.next_sibling())
        if (child.type() == pugi::node_element)
            FProcessList.push_back({SharedAttrInt(child, "handle")});
}

void TProcessServiceImp::SaveToXml(pugi::xml_node& ANode)
{
    // Each write also clears out processes that ended without taking their entry away.
    DropDeadEntries();
    // The node may already hold content, so it is emptied before the entries are appended;
    // otherwise attributes and children would appear twice.
    while (ANode.first_attribute())
        ANode.remove_attribute(ANode.first_attribute());
    while (ANode.first_child())
        ANode.remove_child(ANode.first_child());
    SetSharedAttr(ANode, "count", QString::number(FCount));
    for (const TProcessEntry& entry : FProcessList) {
        pugi::xml_node child = ANode.append_child("process");
        SetSharedAttr(child, "handle", QString::number(entry.Handle));
    }
}

void TProcessServiceImp::DropDeadEntries()
{
    // Goes from the end, since an erase shifts only the entries behind it, and those are already
    // checked: of three entries, dropping index 1 moves the former index 2 to 1, and the loop goes
    // on with 0.
    for (int i = int(FProcessList.size()) - 1; i >= 0; --i)
        if (!FIsAlive(FProcessList[size_t(i)].Handle))
            FProcessList.erase(FProcessList.begin() + i);
}

// Enters this process once, however often it is called.
void TProcessServiceImp::IncrementCount()
{
    RequestSave([this] {
        const bool listed = std::any_of(FProcessList.begin(), FProcessList.end(),
                                        [this](const TProcessEntry& e) { return e.Handle == FOwnHandle; });
        if (!listed) {
            FProcessList.push_back({FOwnHandle});
            ++FCount;
        }
    });
    // Called after the save, when the entry is in place, and also when the process was listed
    // before; the manager's handler does nothing if the socket is already open.
    if (OnOwnEntryChanged)
        OnOwnEntryChanged(true);
}

void TProcessServiceImp::DecrementCount()
{
    RequestSave([this] {
        const auto it = std::find_if(FProcessList.begin(), FProcessList.end(),
                                     [this](const TProcessEntry& e) { return e.Handle == FOwnHandle; });
        // Without an own entry the list and the count stay as they are, so a second call takes
        // nothing more away.
        if (it != FProcessList.end()) {
            FProcessList.erase(it);
            --FCount;
        }
    });
    if (OnOwnEntryChanged)
        OnOwnEntryChanged(false);
}

int TProcessServiceImp::GetProcessCount()
{
    // Asked before clean-ups and sign-outs: another instance may have started since.
    RequestLoad();
    DropDeadEntries();
    // Counts the live entries, this process included if it is registered.
    return int(FProcessList.size());
}

// ---------------------------------------------------------------- project service

TProjectServiceImp::TProjectServiceImp(qint64 AOwnHandle, std::function<bool(qint64)> AIsAlive,
                                       std::function<bool()> AHasMainForm,
                                       std::function<void(qint64, const QString&)> AOpenExternal)
    : FOwnHandle(AOwnHandle), FIsAlive(std::move(AIsAlive)), FHasMainForm(std::move(AHasMainForm)),
      FOpenExternal(std::move(AOpenExternal))
{
}

void TProjectServiceImp::LoadFromXml(const pugi::xml_node& ANode)
{
    FProjectList.clear();
    for (pugi::xml_node child = ANode.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element)
            continue;
        const QByteArray raw = QByteArray(child.attribute("path").value());
        // Undoes the percent encoding of SaveToXml.
        const QString path = QUrl::fromPercentEncoding(raw);
        const qint64 handle = SharedAttrInt(child, "handle");
        // Entries with handle 0 are dropped here, which lets HolderOf use 0 for "nobody holds it".
        if (!path.isEmpty() && handle != 0)
            FProjectList.push_back({path, handle});
    }
}

void TProjectServiceImp::SaveToXml(pugi::xml_node& ANode)
{
    for (const TProjectEntry& entry : FProjectList) {
        pugi::xml_node child = ANode.append_child("project");
        // The encoded path is pure ASCII, so fromLatin1 loses nothing: "/a b" is stored as
        // "%2Fa%20b". An encoded character takes three bytes or more, which count towards the
        // block's text capacity.
        SetSharedAttr(child, "path", QString::fromLatin1(QUrl::toPercentEncoding(entry.Path)));
        SetSharedAttr(child, "handle", QString::number(entry.Handle));
    }
}

// Both paths go through CanonicalFilePath, so different spellings that it brings to one form
// match. Gives -1 if the project is not listed.
int TProjectServiceImp::IndexOf(const QString& APath) const
{
    const QString wanted = CanonicalFilePath(APath);
    for (size_t i = 0; i < FProjectList.size(); ++i)
        if (CanonicalFilePath(FProjectList[i].Path) == wanted)
            return int(i);
    return -1;
}

qint64 TProjectServiceImp::HolderOf(const QString& APath) const
{
    const int index = IndexOf(APath);
    return index < 0 ? 0 : FProjectList[size_t(index)].Handle;
}

// Tells whether a live instance holds the project. Once there is a main window, a project held by
// this process does not count, as the question is then about the others; before that, any live
// holder does.
bool TProjectServiceImp::IsProjectOpened(const QString& APath)
{
    // Another instance may have opened it since this one last read the block.
    RequestLoad();
    // Dead holders are dropped from memory only; the next load brings back whatever the block
    // still lists.
    for (int i = int(FProjectList.size()) - 1; i >= 0; --i) {
        const qint64 handle = FProjectList[size_t(i)].Handle;
        if (handle == 0 || !FIsAlive(handle))
            FProjectList.erase(FProjectList.begin() + i);
    }
    const int index = IndexOf(APath);
    if (!FHasMainForm())
        return index >= 0;
    return index >= 0 && FProjectList[size_t(index)].Handle != FOwnHandle;
}

void TProjectServiceImp::SetOpenProject(const QString& APath)
{
    const QString path = CanonicalFilePath(APath);
    // The former entry of the path is replaced whoever held it, so a path added here is listed
    // once, under this process. Other projects of this process stay listed until SetCloseProject
    // is called for them.
    RequestSave([this, path] {
        const int index = IndexOf(path);
        if (index >= 0)
            FProjectList.erase(FProjectList.begin() + index);
        FProjectList.push_back({path, FOwnHandle});
    });
}

void TProjectServiceImp::SetCloseProject(const QString& APath)
{
    // An unlisted project needs no change, which saves the lock and the write. The answer comes
    // from the list as last read.
    if (IndexOf(APath) < 0)
        return;
    RequestSave([this, APath] {
        // Looked up again, because the save may have refilled the list since the test above.
        const int index = IndexOf(APath);
        if (index >= 0)
            FProjectList.erase(FProjectList.begin() + index);
    });
}

// Looks the holder up in the list as last read, without a load of its own;
// HandOverToRunningInstance calls IsProjectOpened first, which refreshes it.
void TProjectServiceImp::OpenProjectByExternalInstance(const QString& APath)
{
    const qint64 holder = HolderOf(APath);
    if (holder != 0 && FOpenExternal)
        FOpenExternal(holder, CanonicalFilePath(APath));
}

// ---------------------------------------------------------------- web service

const QList<int>& TWebServiceImp::CandidatePorts()
{
    static const QList<int> ports{6568, 6569, 6560, 6561, 6562, 6563, 6564, 6565, 6567, 6568,
                                  6569, 6570, 6572, 6573, 6574, 6575, 6576, 6577, 6578, 6579,
                                  6580, 6581, 6582, 6583, 6584, 6485, 6586, 6587, 6588, 6589,
                                  6590, 6591, 6592, 6593, 6594, 6595, 6596, 6597, 6598, 6599};
    return ports;
}

void TWebServiceImp::LoadFromXml(const pugi::xml_node& ANode)
{
    FWebPortList.clear();
    for (pugi::xml_node child = ANode.first_child(); child; child = child.next_sibling())
        if (child.type() == pugi::node_element)
            FWebPortList.append(int(SharedAttrInt(child, "port")));
}

void TWebServiceImp::SaveToXml(pugi::xml_node& ANode)
{
    for (int port : FWebPortList) {
        pugi::xml_node child = ANode.append_child("web");
        SetSharedAttr(child, "port", QString::number(port));
    }
}

// Offers the first candidate that no instance has listed, so the order of CandidatePorts is the
// order of preference. The port is neither tried on the system nor reserved: it counts as taken
// once SetUsePort has recorded it.
int TWebServiceImp::GetAvailablePort()
{
    RequestLoad();
    for (int port : CandidatePorts())
        if (!FWebPortList.contains(port))
            return port;
    return KFallbackWebPort;
}

void TWebServiceImp::SetUsePort(int APort)
{
    if (FWebPortList.contains(APort))
        return;
    RequestSave([this, APort] {
        // Tested again under the lock, since another instance may have listed the port after the
        // first test.
        if (!FWebPortList.contains(APort))
            FWebPortList.append(APort);
    });
}

void TWebServiceImp::ReleaseProt(int APort)
{
    if (!FWebPortList.contains(APort))
        return;
    RequestSave([this, APort] { FWebPortList.removeAll(APort); });
}

// ---------------------------------------------------------------- the manager

TMultiInstanceManager::TMultiInstanceManager(TMultiInstanceOptions AOptions) : FOptions(std::move(AOptions))
{
    // Each option left empty gets its normal value: the runtime folder, the process id, the check
    // through /proc and the search for the main window. Instances find each other only if they use
    // the same folder, as the block, the lock and the socket names all lie in it.
    FFolder = FOptions.Folder;
    if (FFolder.isEmpty())
        FFolder = GetRuntimeFolder();
    FHandle = FOptions.Handle != 0 ? FOptions.Handle : TProcessTools::CurrentHandle();
    std::function<bool(qint64)> alive = FOptions.IsAlive ? FOptions.IsAlive : &TProcessTools::ValiateWindowHandle;
    std::function<bool()> hasMainForm = FOptions.HasMainForm ? FOptions.HasMainForm
                                                             : std::function<bool()>([] { return MainWindowOrNone() != nullptr; });

    FEnable = true;
    FMessages = std::make_unique<TInstanceMessages>();
    FWebService = std::make_unique<TWebServiceImp>();
    FUserService = std::make_unique<TUserServiceImp>();
    FProjectService = std::make_unique<TProjectServiceImp>(
        FHandle, alive, hasMainForm,
        [this](qint64 AHolder, const QString& APath) { SendToInstance(AHolder, {TInstanceMessageKind::imOpen, APath}); });
    FProcessService = std::make_unique<TProcessServiceImp>(FHandle, alive);
    for (TBaseService* service : std::initializer_list<TBaseService*>{FWebService.get(), FUserService.get(),
                                                                      FProjectService.get(), FProcessService.get()}) {
        // The four services share the same hooks, so a change in one of them re-reads and rewrites
        // the whole block.
        service->OnRequestLoad = [this](TBaseService*) { LoadSharedState(); };
        service->OnRequestSave = [this](TBaseService*, const std::function<void()>& AChange) { SaveSharedState(AChange); };
    }
    // Reachable by other starts exactly while registered as a running instance.
    FProcessService->OnOwnEntryChanged = [this](bool ARegistered) {
        if (ARegistered)
            StartListening();
        else
            StopListening();
    };
    // The block is made ready before the first load, and the manager is offered as a service only
    // after that. The process itself is not listed yet; IncrementCount does that.
    EnsureBlock();
    LoadSharedState();
    TWireServices::RegisterService(static_cast<IMultiInstanceService*>(this));
}

TMultiInstanceManager::~TMultiInstanceManager()
{
    TWireServices::UnRegisterService(static_cast<IMultiInstanceService*>(this));
    // No message may arrive from here on, as the services are about to go.
    StopListening();
    // The empty change still rewrites the block, and the process part leaves out dead entries as
    // it is written.
    SaveSharedState([] {});
    // Reaches zero only if this process has taken its own entry away with DecrementCount before;
    // while it is listed it counts as alive. The message file then goes with the last instance.
    if (FProcessService->GetProcessCount() == 0) {
        const QString config = FOptions.ConfigFolder.isEmpty() ? GetConfigFolder() : FOptions.ConfigFolder;
        QFile::remove(QDir(config).filePath(QLatin1String(KLastInstanceMsgFile)));
    }
    FProcessService.reset();
    FProjectService.reset();
    FUserService.reset();
    FWebService.reset();
    FGlobalMutexHandle.reset();
}

QString TMultiInstanceManager::BlockPath() const
{
    return QDir(FFolder).filePath(QLatin1String(KSharedBlockName));
}

// While disabled, loads do nothing and changes stay in this process's memory. Enabling again opens
// no socket by itself; the next IncrementCount does.
void TMultiInstanceManager::SetEnable(bool AValue)
{
    FEnable = AValue;
    if (!FEnable)
        StopListening();
}

// Waits up to KSharedLockWaitMs for the other instances. After true the caller has to call
// UnlockSharedState, after false it must not touch the block. The lock is a file of its own,
// because the block file is replaced at each write.
bool TMultiInstanceManager::LockSharedState()
{
    if (!FGlobalMutexHandle) {
        QDir().mkpath(FFolder);
        FGlobalMutexHandle = std::make_unique<QLockFile>(QDir(FFolder).filePath(QLatin1String(KSharedLockName)));
        // Only a dead holder breaks the lock, never its age: a live instance may be slow.
        FGlobalMutexHandle->setStaleLockTime(0);
    }
    return FGlobalMutexHandle->tryLock(KSharedLockWaitMs);
}

void TMultiInstanceManager::UnlockSharedState()
{
    if (FGlobalMutexHandle)
        FGlobalMutexHandle->unlock();
}

// The block has a fixed size: the text starts at 0, and its length in bytes stands as a
// little-endian 32-bit number at offset KSharedTextCapacity. A missing or short file, a length out
// of range and a freshly zeroed block all give an empty text, which callers take as nothing to
// read.
QString TMultiInstanceManager::ReadBlockText() const
{
    QFile file(BlockPath());
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    const QByteArray bytes = file.read(KSharedBlockSize);
    if (bytes.size() < KSharedBlockSize)
        return QString();
    const qint32 length = qFromLittleEndian<qint32>(bytes.constData() + KSharedTextCapacity);
    if (length <= 0 || length > KSharedTextCapacity)
        return QString();
    return QString::fromUtf8(bytes.constData(), length);
}

void TMultiInstanceManager::EnsureBlock()
{
    if (!LockSharedState())
        return;
    // A block file outlives the last instance, unlike the memory it stands for: with no
    // live instance listed it starts empty, or stale projects and ports would pile up.
    bool keep = false;
    const QString text = ReadBlockText();
    if (!text.isEmpty()) {
        // A separate service without hooks does the counting: the lock is already held here, and
        // GetProcessCount must not ask for a load that would want it again.
        TProcessServiceImp probe(FHandle, FOptions.IsAlive ? FOptions.IsAlive : &TProcessTools::ValiateWindowHandle);
        pugi::xml_document doc;
        if (ParseBoundedXml(doc, text.toUtf8(), pugi::parse_default & ~pugi::parse_doctype)) {
            if (pugi::xml_node node = doc.document_element().child("multiProcess")) {
                probe.LoadFromXml(node);
                keep = probe.GetProcessCount() > 0;
            }
        }
    }
    QFile current(BlockPath());
    // A file longer than the block can still be read, as only its first part is used, so its size
    // is checked apart from its content.
    if (!keep || current.size() != KSharedBlockSize) {
        // The new content takes the old file's place only at commit, so a reader finds either the
        // old block or the whole new one.
        QSaveFile file(BlockPath());
        if (file.open(QIODevice::WriteOnly)) {
            file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            file.write(QByteArray(KSharedBlockSize, '\0'));
            file.commit();
        }
    }
    UnlockSharedState();
}

// Expects the lock to be held. With an empty or unparsable text the services keep what they had,
// and a part missing from the document leaves its service untouched.
void TMultiInstanceManager::ReadIntoServices()
{
    const QString text = ReadBlockText();
    if (text.isEmpty())
        return;
    try {
        pugi::xml_document doc;
        if (!ParseBoundedXml(doc, text.toUtf8(), pugi::parse_default & ~pugi::parse_doctype))
            return;
        const pugi::xml_node root = doc.document_element();
        const std::pair<const char*, TBaseService*> parts[] = {{"multiProcess", FProcessService.get()},
                                                               {"user", FUserService.get()},
                                                               {"projects", FProjectService.get()},
                                                               {"webs", FWebService.get()}};
        for (const auto& [name, service] : parts)
            if (const pugi::xml_node node = root.child(name))
                service->LoadFromXml(node);
    } catch (...) {
        // What was read before the failure stands.
        LogHandledException(QStringLiteral("TMultiInstanceManager.ReadIntoServices"));
    }
}

// Expects the lock to be held, and the services to hold what was just read from the block plus the
// change, since the document is built from nothing but them.
void TMultiInstanceManager::WriteFromServices()
{
    try {
        pugi::xml_document doc;
        pugi::xml_node root = doc.append_child("Wirefold");
        pugi::xml_node process = root.append_child("multiProcess");
        pugi::xml_node user = root.append_child("user");
        pugi::xml_node projects = root.append_child("projects");
        pugi::xml_node webs = root.append_child("webs");
        FProcessService->SaveToXml(process);
        FUserService->SaveToXml(user);
        FProjectService->SaveToXml(projects);
        FWebService->SaveToXml(webs);
        std::ostringstream out;
        doc.save(out, "  ", pugi::format_indent | pugi::format_no_declaration, pugi::encoding_utf8);
        const std::string text = out.str();
        if (text.size() > size_t(KSharedTextCapacity)) {
            // Better to keep the last state that fits than to write a cut text nobody can read.
            TLogger::GetInstance()->Error(
                QStringLiteral("TMultiInstanceManager: the shared state of %1 bytes does not fit; not written.")
                    .arg(text.size()));
            return;
        }
        QByteArray block(KSharedBlockSize, '\0');
        std::copy(text.begin(), text.end(), block.begin());
        // A text of 300 bytes fills offsets 0 to 299 and is recorded here as the bytes 2C 01 00
        // 00; the zeros between the text and the length are never read as text.
        qToLittleEndian<qint32>(qint32(text.size()), block.data() + KSharedTextCapacity);
        QSaveFile file(BlockPath());
        if (!file.open(QIODevice::WriteOnly))
            return;
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        file.write(block);
        file.commit();
    } catch (...) {
        // A failed write leaves the block as it was.
        LogHandledException(QStringLiteral("TMultiInstanceManager.WriteFromServices"));
    }
}

// If the manager is disabled or the lock is not free in time, the services go on with the state
// they last read.
void TMultiInstanceManager::LoadSharedState()
{
    if (!FEnable || !LockSharedState())
        return;
    ReadIntoServices();
    UnlockSharedState();
}

void TMultiInstanceManager::SaveSharedState(const std::function<void()>& AChange)
{
    // The change is still made in memory, so that this instance goes on with its own state even
    // when it cannot share it.
    if (!FEnable || !LockSharedState()) {
        AChange();
        return;
    }
    // Read, change, write under one lock, so that what other instances wrote since this
    // one last read the block is kept.
    ReadIntoServices();
    // Runs with the lock held, so a change may only touch the services' memory; a load or save
    // asked for from inside it would go for the same lock again.
    AChange();
    WriteFromServices();
    UnlockSharedState();
}

// Loads first, because the AfterRefresh calls react to what was read. Exceptions end here in the
// log and do not reach the caller.
void TMultiInstanceManager::CheckService()
{
    if (!FUserService || !FProjectService || !FProcessService || !FWebService)
        return;
    try {
        LoadSharedState();
        FUserService->AfterRefresh();
        FProjectService->AfterRefresh();
        FProcessService->AfterRefresh();
        FWebService->AfterRefresh();
    } catch (...) {
        const QString message = ExceptionMessage(std::current_exception());
        TLogger::GetInstance()->Error(QStringLiteral("call TMultiInstanceManager.CheckService function error.") + message);
        TWireLogger::Submit(QStringLiteral("TMultiInstanceManager.CheckService"), message);
    }
}

void TMultiInstanceManager::StartListening()
{
    if (!FEnable || FMessages->IsListening())
        return;
    // A failure is only logged: the instance works on and stays listed, but other starts cannot
    // hand it a project.
    if (!FMessages->Listen(TInstanceMessages::ServerName(FFolder, FHandle)))
        TLogger::GetInstance()->Warn(QStringLiteral("TMultiInstanceManager: cannot listen on %1.")
                                         .arg(TInstanceMessages::ServerName(FFolder, FHandle)));
}

void TMultiInstanceManager::StopListening()
{
    if (FMessages)
        FMessages->Close();
}

bool TMultiInstanceManager::SendToInstance(qint64 AHandle, const TInstanceMessage& AMessage) const
{
    // Send blocks until the reply comes, and this instance could not answer itself while it waits.
    if (AHandle == FHandle)
        return false;
    const bool sent = TInstanceMessages::Send(TInstanceMessages::ServerName(FFolder, AHandle), AMessage);
    if (!sent)
        TLogger::GetInstance()->Warn(QStringLiteral("TMultiInstanceManager: instance %1 did not take the message.").arg(AHandle));
    return sent;
}

// ---------------------------------------------------------------- process-wide

void InitMultiInstanceManager(TMultiInstanceOptions AOptions)
{
    // Only the first call has an effect; the options of a later one are ignored until
    // FreeMultiInstanceManager has run.
    if (!GlobalMultiInstanceManager())
        GlobalMultiInstanceManager() = new TMultiInstanceManager(std::move(AOptions));
}

// Null before the init and after the free, so callers have to test it.
TMultiInstanceManager* GetMultiInstanceManager()
{
    return GlobalMultiInstanceManager();
}

void FreeMultiInstanceManager()
{
    // The global pointer is cleared only after the destructor has finished, so
    // GetMultiInstanceManager still gives the manager while it shuts down.
    delete GlobalMultiInstanceManager();
    GlobalMultiInstanceManager() = nullptr;
}

bool HandOverToRunningInstance(const QString& APath)
{
    TMultiInstanceManager* manager = GetMultiInstanceManager();
    if (!manager || APath.isEmpty() || !QFileInfo(APath).isFile())
        return false;
    // Also refreshes the project list, from which the next call takes the holder.
    if (!manager->IsProjectOpened(APath))
        return false;
    manager->OpenProjectByExternalInstance(APath);
    return true;
}

void RestoreInstanceWindow(QWidget* AWindow)
{
    if (!AWindow)
        return;
    // Clears only the minimized bit, so a window that was maximized before comes back maximized.
    AWindow->setWindowState((AWindow->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    AWindow->show();
    AWindow->raise();
    AWindow->activateWindow();
}

bool CheckProjectBeforeSaveAs(const QString& AOpenFilename, const QString& AFilename)
{
    // Saving over the own file is allowed without asking the other instances.
    if (IsSameFilePath(AOpenFilename, AFilename))
        return true;
    TMultiInstanceManager* manager = GetMultiInstanceManager();
    // Refuses a target that another live instance has open. Without a manager there is nobody to
    // ask, and the save goes ahead.
    if (manager && manager->IsProjectOpened(AFilename)) {
        TAlert::Ok(QString(MessageTexts[msgProjectIsOpenedError])
                       .replace(QLatin1String("%s"), QFileInfo(AFilename).completeBaseName()));
        return false;
    }
    return true;
}

void RecordProjectAfterSaveAs(const QString& AOldFilename, const QString& ANewFilename)
{
    if (TMultiInstanceManager* manager = GetMultiInstanceManager()) {
        // An empty old name means that there is no earlier entry to release. Otherwise the old
        // path is released first, and the new one is then entered in a save of its own.
        if (!AOldFilename.isEmpty())
            manager->SetCloseProject(AOldFilename);
        manager->SetOpenProject(ANewFilename);
    }
    // Recorded in the options with or without a manager.
    GetAppOption()->OpenProjectFilename = ANewFilename;
    GetAppOption()->Save();
}

bool CheckLogoutAllowedByInstances()
{
    TMultiInstanceManager* manager = GetMultiInstanceManager();
    // This process counts as one, so two means that another is running. Dead entries are dropped
    // before counting, so an instance that crashed does not block the sign-out.
    if (manager && manager->GetProcessCount() >= 2) {
        TAlert::Ok(MessageTexts[msgUserLogoutErrorByMultiProcess]);
        return false;
    }
    return true;
}
