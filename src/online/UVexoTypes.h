#pragma once
// The records of the hand-off service: its projects ("apps", grouped in app sets) as a
// tree, prototypes, teams, the signed-in user, and what an upload needs.
#include "Tavren/UWireJson.h"

#include <QString>
#include <functional>
#include <memory>
#include <vector>

class TVexoProject;

// A level of the project tree; each project owns its children.
using TVexoProjectList = std::vector<std::unique_ptr<TVexoProject>>;

class TVexoProject {
public:
    QString Name;
    QString ID;
    // An app set is a folder of projects; only a project holds prototypes.
    bool IsAppSet = false;
    TVexoProjectList Children;
};

// The projects of an array of the service's project objects, in order; an element without
// a "type" key is skipped with its children.
TVexoProjectList ParseVexoProjects(const TWireJson& AArray);

// The project of that ID, looked for in LevelOrder. AFirstProject (when given)
// gets the first project that is no app set met before the match (over the whole
// sequence when nothing matches).
TVexoProject* FindBy(const TVexoProjectList& AList, const QString& AID, TVexoProject** AFirstProject = nullptr);
// The list's own nodes first, then for each of them that has children the sequence of
// its children built the same way: [A(A1(A11), A2), B] gives A, B, A1, A2, A11. For any
// tree whose nodes own their Children as a vector of unique pointers.
template <class TNode>
void AppendLevelOrder(const std::vector<std::unique_ptr<TNode>>& AList, std::vector<TNode*>& AOut)
{
    for (const auto& node : AList)
        AOut.push_back(node.get());
    for (const auto& node : AList)
        if (!node->Children.empty())
            AppendLevelOrder(node->Children, AOut);
}
std::vector<TVexoProject*> LevelOrder(const TVexoProjectList& AList);

struct TVexoSubProject {
    QString ID;
    QString Name;
};

struct TVexoUserInfo {
    qint64 ID = 0;
    QString Email;
    QString Token;                // the hand-off access token
    QString DefaultVexoTeamID;    // the team the service proposes first
};

struct TTeam {
    QString Name;
    QString ID;
};

using TErrorProc = std::function<void(const QString& AMessage, int ACode)>;

struct TUploadNewSubProjectData {
    QString AppID;
    QString FileName;     // the local file sent
    QString ModuleName;   // the prototype's name; not sent when empty
    QString ClientHash;   // not sent
};

struct TUpdateExistSubProjectData {
    QString AppID;
    QString ModuleID;
    QString FileName;
};

struct TUploadFileEvents {
    std::function<void(const TVexoSubProject& ASubProject)> Success;
    std::function<void(int APercent)> Progress;
    TErrorProc Fail;
};
