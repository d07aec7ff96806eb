#pragma once
// The window's one project: opening it (from a file, a sample, another instance's
// message), creating it, saving it, closing it, its backups, and the project's events as
// the window answers them (caption, status line, page tree panel, cloud state).
#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

#include "PCommon/Pages/UWirePages.h"

class TFrm_Main;

class TProjectFlows final : public QObject, public IProjectEvents {
    Q_OBJECT
public:
    explicit TProjectFlows(TFrm_Main& AWindow);

    // The open dialog's file, when one is chosen.
    void OpenProjectFromFile();
    // A file that is not there is reported only when asked (IsAlert).
    void OpenProjectFromFile(const QString& AFileName, bool IsAlert);
    // A sample opens as a new, unnamed personal project.
    void OpenProjectFromExample(const QString& AFileName, bool IsAlert);
    void DoOpenProjectFromFile(const QString& FileName, bool AIsAddToHistory);
    // Opens a downloaded project file, or reloads it when it is the open one.
    void OpenOrReloadProject(const QString& AFileName);
    // The new-project dialog, then the project it asks for.
    void CreateNewProject(TWireProjectType AProjectType);
    void CreateProjectFromParams(const TWireProjectParams& AParams, bool APrompt, TWireProjectType AProjectType);
    // Closes the open project (asking to save when APrompt); false when it stays open,
    // kept by the user or handed to a sync on close that closes it afterwards.
    bool CloseProject(bool APrompt);
    void UpdateCaption();
    // The text of another instance's "open" message (UTF-16 bytes; an odd last byte
    // is dropped) opens that file.
    void HandleOpenMessage(const QByteArray& AData);
    // Saves the open project (the page first): the save command's work.
    bool SaveProject();
    // The backups dialog of the open project (of every project while none is open); a
    // backup written out as a file opens and joins the recent list.
    void ShowBackups();
    // Lets go of the project manager and of everything bound to it.
    void UnbindProject();

protected:
    void DoProjectPageChangeEvent(TWireAbstractNode* APage, TPageChangeMode AMode) override;
    // A master dropped from the master list is placed on the open page.
    void DoProjectCreateMasterEvent(TWireMasterPage* AMasterPage) override;
    void DoProjectCloseEvent() override;
    void DoPageSelectedChange(const QList<TWireAbstractNode*>& APages) override;
    void DoProjectModifiedChangeEvent() override;
    // The page controller unloads the page before a reload; the window rests meanwhile.
    void DoProjectReloadEvent(TProjectReloadEvent AEvent) override;
    // Every save, whoever starts it (the save command, an export, closing), shows the
    // saving state meanwhile (the page controller writes the open page first).
    void DoProjectSaveEvent(TProjectSaveEvent AEvent, TProjectSaveStorageType AType) override;

private:
    // The window's project manager; none while no project is open.
    TProjectManager* Project() const;
    void CreateProjectTree();
    void AfterCreateProject();
    void DoNormalCloseProject(bool& AResult);

    TFrm_Main& FWindow;
};
