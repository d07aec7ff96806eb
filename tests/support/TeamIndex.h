#pragma once
// The index ("Main.wfk") of a team project as a client holds it, written from a list of
// pages, folders and masters with their sync stamps.
#include <map>
#include <pugixml.hpp>
#include <sstream>
#include <string>
#include <vector>

namespace testsupport {

// One page, folder or master of a client's index.
struct TNode {
    std::string id;
    int s = 1;   // the revision it was last synced at
    bool m = false, d = false;
    std::string parent;   // a folder's ID, empty for the top level
    bool folder = false, master = false;
};

inline std::string TeamMain(const std::vector<TNode>& nodes, int version, const std::string& syncId)
{
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child("project");
    root.append_attribute("name") = "Team";
    root.append_attribute("ID") = "L1";
    root.append_child("params").append_child("projectParam").append_attribute("platform") = "WtWeb";
    pugi::xml_node pages = root.append_child("pages");
    pugi::xml_node masters = root.append_child("masters");
    std::map<std::string, pugi::xml_node> byId;
    for (const TNode& n : nodes) {
        pugi::xml_node parent = n.master ? masters : n.parent.empty() ? pages : byId.at(n.parent);
        pugi::xml_node e = parent.append_child(n.master ? "master" : "page");
        e.append_attribute("name") = ("title " + n.id).c_str();
        e.append_attribute("ID") = n.id.c_str();
        if (!n.master)
            e.append_attribute("isfolder") = n.folder ? "True" : "False";
        e.append_attribute("isdeleted") = n.d ? "True" : "False";
        e.append_attribute("ismodified") = n.m ? "True" : "False";
        e.append_attribute("syncversion") = n.s;
        byId[n.id] = e;
    }
    pugi::xml_node team = root.append_child("enterprise");
    team.append_attribute("syncid") = syncId.c_str();
    team.append_attribute("syncversion") = version;
    std::ostringstream out;
    doc.save(out);
    return out.str();
}


} // namespace testsupport
