/*
 * Turns the service's JSON into an owned tree of projects and searches that tree through a flat
 * list of borrowed pointers.
 */
#include "online/UVexoTypes.h"

#include "Tavren/Tavren.JsonMembers.h"
#include <nlohmann/json.hpp>


TVexoProjectList ParseVexoProjects(const TWireJson& AArray)
{
    TVexoProjectList list;
    if (!AArray.is_array())
        return list;
    for (const TWireJson& item : AArray) {
        if (!item.is_object() || !FindJsonMember(item, "type"))
            continue;
        auto project = std::make_unique<TVexoProject>();
        project->ID = JsonMemberString(item, "_id");
        project->Name = JsonMemberString(item, "name");
        project->IsAppSet = JsonMemberBool(item, "isAppSet");
        // Recurses one level down; a "children" value that is not an array gives an empty list.
        if (const TWireJson* children = FindJsonMember(item, "children"))
            project->Children = ParseVexoProjects(*children);
        list.push_back(std::move(project));
    }
    return list;
}

// The pointers are borrowed: they hold while AList keeps its nodes.
std::vector<TVexoProject*> LevelOrder(const TVexoProjectList& AList)
{
    std::vector<TVexoProject*> out;
    AppendLevelOrder(AList, out);
    return out;
}

TVexoProject* FindBy(const TVexoProjectList& AList, const QString& AID, TVexoProject** AFirstProject)
{
    TVexoProject* first = nullptr;
    TVexoProject* found = nullptr;
    for (TVexoProject* project : LevelOrder(AList)) {
        if (project->ID == AID) {
            found = project;
            // Leaves before the match itself can become the first project: in [P1, P2] a search
            // for P2 reports P1, a search for P1 reports null.
            break;
        }
        if (!first && !project->IsAppSet)
            first = project;
    }
    if (AFirstProject)
        *AFirstProject = first;
    return found;
}
