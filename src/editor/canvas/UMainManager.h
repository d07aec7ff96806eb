#pragma once
// The process-wide command facade through which menus, tool bars and panels issue page
// and project commands without knowing the page worker or the project manager: alignment,
// size and z-order of the selection, group and undo commands, page-tree commands and save.
// It never owns the worker or the manager.
#include <QPointer>
#include <QVariant>

#include "components/model/UWireGroup.h"

class TWirePageWorker;
class TProjectManager;
enum class TProjectAction;

class TMain {
public:
    class TEditAction {
    public:
        // Groups the selection, unless it is every child of a group that may not be empty.
        void Group();
        void UnGroup();
        void Undo();
        void Redo();
        QPointer<TWirePageWorker> PageWorker;
    };

    class TProject {
    public:
        void NewPage();
        void NewModule();
        void MoveNext();
        void MovePrevious();
        void ShowNode(bool AIsShow);
        void ImportFromTemplate(const QString& AFilePath);
        // Asks for the page lock; a team project never synchronised is told to sync first.
        void LockEditorCurrentPage();
        bool Save();
        bool SaveAs();
        // Commits what is being edited: group editing ends (the in-place editors come later).
        void EndPendingEdits();
        QPointer<TWirePageWorker> PageWorker;
        TProjectManager* ProjectManager = nullptr;

    private:
        void Run(TProjectAction AAction, const QVariant& AArgument = QVariant());
    };

    TWirePageWorker* PageWorker() const;
    void SetPageWorker(TWirePageWorker* AValue);
    TProjectManager* ProjectManager() const { return FProjectManager; }
    void SetProjectManager(TProjectManager* AValue);
    TEditAction& EditAction() { return FEditAction; }
    TProject& ProjectAction() { return FProjectAction; }

    void ChangeAlignment(TComsAlignment AMode);
    void ChangeSize(TComsSizeMode AMode);
    void ChangeZOrder(TComsZOrderMode AMode);
    void Edit_Com_AlignLeft() { ChangeAlignment(TComsAlignment::CaLeft); }
    void Edit_Com_AlignHoriCenter() { ChangeAlignment(TComsAlignment::CaCenter); }
    void Edit_Com_AlignRight() { ChangeAlignment(TComsAlignment::CaRight); }
    void Edit_Com_AlignTop() { ChangeAlignment(TComsAlignment::CaTop); }
    void Edit_Com_AlignVertMiddle() { ChangeAlignment(TComsAlignment::CaMiddle); }
    void Edit_Com_AlignBottom() { ChangeAlignment(TComsAlignment::CaBottom); }
    void Edit_Com_EqualSpaceHori() { ChangeAlignment(TComsAlignment::CaEqualSpaceHori); }
    void Edit_Com_EqualSpaceVert() { ChangeAlignment(TComsAlignment::CaEqualSpaceVert); }
    void Edit_Com_HoriShrink() { ChangeSize(TComsSizeMode::CsShrikToSmallestHori); }
    void Edit_Com_HoriGrow() { ChangeSize(TComsSizeMode::CsGrowToLargestHori); }
    void Edit_Com_VertShrink() { ChangeSize(TComsSizeMode::CsShrikToSmallestVert); }
    void Edit_Com_VertGrow() { ChangeSize(TComsSizeMode::CsGrowToLargestVert); }
    void Edit_Com_BringtoFront() { ChangeZOrder(TComsZOrderMode::CzBringToFront); }
    void Edit_Com_SendToBack() { ChangeZOrder(TComsZOrderMode::CzSendToBack); }
    void Edit_Com_BringForward() { ChangeZOrder(TComsZOrderMode::CzBringForward); }
    void Edit_Com_SendBackward() { ChangeZOrder(TComsZOrderMode::CzBringBackward); }

private:
    QPointer<TWirePageWorker> FPageWorker;
    TProjectManager* FProjectManager = nullptr;
    TEditAction FEditAction;
    TProject FProjectAction;
};

// The one facade of the process, made on first use.
TMain& MainManager();
