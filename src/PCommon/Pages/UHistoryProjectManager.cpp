/*
 * Keeps the list of recent projects in memory and mirrors it as a JSON array of paths under the
 * "history" key. Construction takes over an older list file when there is no current one and then
 * loads the entries. Adding a project moves it to the front and merges what the file holds before
 * writing, while removals write the list as it stands. Failures in loading, saving and adding are
 * logged and go no further, so opening a project does not fail because of its history.
 */
#include "PCommon/Pages/UHistoryProjectManager.h"

#include <QFile>
#include <QFileInfo>
#include <nlohmann/json.hpp>

#include "PCommon/Pages/UWirePages.h"
#include "Tavren/Tavren.AppFolders.h"
#include "Tavren/Tavren.OptionBase.h"
#include "Tavren/Tavren.SystemUtils.h"
#include "Tavren/Tavren.HandledException.h"

class THistoryOption : public TAppOptionBase {
public:
    QString GetOptionFileName() const override { return THistoryProjectManager::HistoryFileName(); }
    // An empty object has no "history" key, which Load treats as an empty list.
    QString GetDefaultJSON() const override { return QStringLiteral("{}"); }
};

QString THistoryProjectManager::HistoryFileName() { return GetConfigFolder() + QStringLiteral("/RecentProject3.wfo"); }

THistoryProjectManager::THistoryProjectManager()
{
    const QString file = HistoryFileName();
    const QString older = GetConfigFolder() + QStringLiteral("/RecentProject.wfo");
    // The older list is taken over only while the current file is missing, so later runs do not
    // overwrite newer entries. QFile::copy refuses an existing target, and a dangling link counts
    // as missing for exists(), hence the remove. The copy inherits the source's permissions, so
    // the owner's write access is set afterwards for later saves.
    if (!QFileInfo::exists(file) && QFileInfo::exists(older)) {
        QFile::remove(file);
        if (QFile::copy(older, file))
            QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    FObservable = CreateObservable();
    FOption = TAppOptionBase::Create<THistoryOption>();
    // Load reads through FOption, which must exist by now.
    Load(FHistoryList);
}

THistoryProjectManager::~THistoryProjectManager() = default;

void THistoryProjectManager::Load(QStringList& AList) const
{
    try {
        if (!FOption->HasData())
            return;
        const auto& data = FOption->Data();
        const auto history = data.find("history");
        if (history == data.end() || !history->is_array())
            return;
        // Entries that are not strings, files that no longer exist and exact repeats are dropped
        // one by one, without giving up the rest.
        for (const auto& item : *history) {
            if (!item.is_string())
                continue;
            const QString name = QString::fromStdString(item.get<std::string>());
            if (QFileInfo::exists(name) && !AList.contains(name))
                AList.append(name);
        }
    } catch (...) {
        // A list that cannot be read stays as far as it got.
        LogHandledException(QStringLiteral("THistoryProjectManager.Load"));
    }
}

void THistoryProjectManager::Save(bool AMerge)
{
    try {
        if (AMerge) {
            // Entries another instance wrote meanwhile stay behind ours.
            FOption->Open();
            QStringList stored;
            Load(stored);
            for (const QString& name : stored)
                if (!FHistoryList.contains(name))
                    FHistoryList.append(name);
        }
        // Trimming follows the merge and cuts from the end: 18 own entries and 5 new ones from the
        // file make 23, and the last 3 go.
        while (FHistoryList.size() > MaxHistoryProjects)
            FHistoryList.removeLast();
        auto history = TAppOptionBase::TJson::array();
        for (const QString& name : FHistoryList)
            history.push_back(name.toStdString());
        FOption->Data()["history"] = history;
        FOption->Save();
    } catch (...) {
        // The list on disk is a convenience; a failed write loses nothing else.
        LogHandledException(QStringLiteral("THistoryProjectManager.Save"));
    }
}

void THistoryProjectManager::Notify()
{
    FObservable->NotifyObservers(new THistoryProjectChangeMessage, true);
}

void THistoryProjectManager::AddProject(const QString& AFileName)
{
    // One file is one entry however it was spelt when opened.
    const QString path = CanonicalFilePath(AFileName);
    // Opening the current project again changes nothing, not even the order.
    if (path == FCurrentProjectFileName)
        return;
    FCurrentProjectFileName = path;
    try {
        // The demo project and missing files become the current project but do not enter the list.
        if (path.toLower() == TProjectManager::DemoProjectPath().toLower() || !QFileInfo::exists(path))
            return;
        FHistoryList.removeIf([&path](const QString& AName) { return IsSameFilePath(AName, path); });
        FHistoryList.prepend(path);
        while (FHistoryList.size() > MaxHistoryProjects)
            FHistoryList.removeLast();
        Save(true);
        Notify();
    } catch (...) {
        LogHandledException(QStringLiteral("THistoryProjectManager.AddProject"));
    }
}

void THistoryProjectManager::Clean(const QString& AFileName)
{
    FHistoryList.removeAll(AFileName);
    // A merge would read the removed entry back from the file.
    Save(false);
    Notify();
}

void THistoryProjectManager::CleanAll()
{
    FHistoryList.clear();
    Save(false);
    Notify();
}

// The list stays untouched, but observers are told because the current name is part of what they
// can read.
void THistoryProjectManager::SetCurrentProjectFileName(const QString& AFileName)
{
    FCurrentProjectFileName = AFileName;
    Notify();
}

THistoryProjectManager* HistoryProjectManager()
{
    static THistoryProjectManager instance;
    return &instance;
}

void RegisterRecentProjectList()
{
    // The lambda fetches the list when a project arrives, so registering does not yet read the
    // history file.
    TProjectManager::SetRecentProjectHook([](const QString& AFileName) { HistoryProjectManager()->AddProject(AFileName); });
}
