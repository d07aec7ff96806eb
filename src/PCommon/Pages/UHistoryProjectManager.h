#pragma once
// The recently opened project files, newest first, shared through a file by every
// running instance of the program.
#include <QString>
#include <QStringList>
#include <memory>

#include "Tavren/Tavren.Types.h"

class THistoryOption;

inline constexpr int MaxHistoryProjects = 20;

// Told to observers after each change of the list.
class THistoryProjectChangeMessage : public TMessageBase {};

class THistoryProjectManager {
public:
    THistoryProjectManager();
    ~THistoryProjectManager();
    THistoryProjectManager(const THistoryProjectManager&) = delete;
    THistoryProjectManager& operator=(const THistoryProjectManager&) = delete;

    void AddProject(const QString& AFileName);
    // Removes the entry (exact match) and writes the list without merging.
    void Clean(const QString& AFileName);
    void CleanAll();
    void SetCurrentProjectFileName(const QString& AFileName);

    const QStringList& HistoryList() const { return FHistoryList; }
    const QString& CurrentProjectFileName() const { return FCurrentProjectFileName; }
    IObservable* Observable() const { return FObservable.get(); }

    static QString HistoryFileName();

private:
    void Load(QStringList& AList) const;
    void Save(bool AMerge);
    void Notify();

    QStringList FHistoryList;
    QString FCurrentProjectFileName;
    std::unique_ptr<THistoryOption> FOption;
    std::shared_ptr<IObservable> FObservable;
};

// The process-wide list, made on first use.
THistoryProjectManager* HistoryProjectManager();
// Every project the project manager opens or saves joins the process-wide list.
void RegisterRecentProjectList();
