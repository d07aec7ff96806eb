// The team sync service of the stand-in. Each team project keeps one whole archive per
// revision and, per page and master, the revision it last changed in. A check compares the
// page stamps of the client's index (the revision each page was last synced at, whether it
// was changed or deleted since) with those versions; a merge applies the client's changes
// to the newest revision only when the client's check was against that revision, so two
// members never overwrite each other unseen.
#include "TeamSyncRoutes.h"
#include "AccountService.h"
#include "StandInBounds.h"
#include "StandInQuotas.h"
#include "StandInWork.h"
#include "Tavren/Tavren.ZipRaw.h"

#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSet>
#include <pugixml.hpp>

#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace teamsync {

using Json = nlohmann::ordered_json;
using personalcloud::Param;

// Code of every refusal this unit words itself, apart from a missing session, which carries the
// account service's own code.
constexpr int KCodeRefused = 1;
// Goes with a check that found no differences. The reply still carries the whole payload, so the
// client gets base_version and ShareURL in this case too.
constexpr int KCodeUpToDate = 2;
constexpr const char* KIndexName = "Main.wfk";
// Folder names inside a project archive: ThumbOf builds the thumbnail entry as folder, slash, ID
// and ".png", and EntriesOf builds a picture entry as asset folder, slash and key.
constexpr const char* KThumbFolder = "9A5BF20F-8912-4F74-9E2A-3A99ECE6F33E";
constexpr const char* KAssetFolder = "0EDCD3EB-42DB-412B-9411-E5DD751EB4BA";

// Turns the request's token into a user and reads the role and team from the users table on every
// call, so a changed role or team counts from the next call on. The fields projectOwner and
// contributor are not set here; they need a project and come from CheckTeamCaller.
TTeamCaller TeamCallerOf(TStandInStore& s, const StandInRequest& r)
{
    const std::int64_t user = TAccountService::SessionUser(s, Param(r, "Token"));
    auto session = user == 0 ? std::nullopt
                             : s.QueryOne("SELECT id, name, email, team_role, team_id FROM users WHERE id = ?", { user });
    // Covers both a token without a session (user 0, where the store is not asked) and a session
    // whose user row is gone.
    if (!session)
        throw TCloudRefusal { TAccountService::KCodeNotSignedIn, "Please sign in again." };
    TTeamCaller c;
    c.id = TStandInStore::Int((*session)[0]);
    c.name = TStandInStore::Text((*session)[1]);
    c.email = TStandInStore::Text((*session)[2]);
    c.role = TStandInStore::Text((*session)[3]);
    c.teamId = TStandInStore::Int((*session)[4]);
    if (c.teamId <= 0)
        throw TCloudRefusal { KCodeRefused, "You have not joined a team." };
    return c;
}

// Adds the project's side to TeamCallerOf. The caller must belong to the project's team and also
// be a manager of the team, the project's owner or one of its contributors. Run it inside a
// transaction together with the work it guards, so that both see the same rows.
TTeamCaller CheckTeamCaller(TStandInStore& s, const StandInRequest& r, const std::string& projectId)
{
    TTeamCaller c = TeamCallerOf(s, r);
    // The team is part of the lookup, so a project of another team gets the same answer as an ID
    // that does not exist. An empty ID is refused without a query.
    auto project = projectId.empty() ? std::nullopt
                                     : s.QueryOne("SELECT owner FROM projects WHERE id = ? AND team_id = ?", { projectId, c.teamId });
    if (!project)
        throw TCloudRefusal { KCodeRefused, "No such project." };
    c.projectOwner = TStandInStore::Int((*project)[0]) == c.id;
    c.contributor =
        s.QueryOne("SELECT 1 FROM contributors WHERE project_id = ? AND user_id = ?", { projectId, c.id }).has_value();
    // Any one of the three is enough: a team manager reaches every project of the team without
    // being listed as a contributor.
    if (!c.IsManager() && !c.projectOwner && !c.contributor)
        throw TCloudRefusal { KCodeRefused,
                              "You don't have permission to perform the operation for you haven't joined this project." };
    return c;
}

// Looks at the team role alone: a guest is refused even as the owner or a contributor of the
// project. It throws rather than returns, so callers simply go on after it.
void RequireEditor(const TTeamCaller& c)
{
    if (c.role == "guest")
        throw TCloudRefusal { KCodeRefused, "Guests of the team cannot change team projects." };
}

namespace {

// The caller checked again in the transaction that commits an upload worked out outside the
// store's lock: a member removed or made a guest meanwhile commits nothing. Without a
// project, the caller must still be in the team of the first check.
void RequireEditorStill(TStandInStore& s, const StandInRequest& r, const TTeamCaller& checked, const std::string& projectId)
{
    // Both functions throw on their own when the session, the team or the project is gone. Without
    // a project ID only the team can be checked, which is the case of a first upload whose project
    // has no row yet.
    const TTeamCaller now = projectId.empty() ? TeamCallerOf(s, r) : CheckTeamCaller(s, r, projectId);
    // The token may by now lead to a user who has moved to another team; that user passes the
    // check above, yet the work was prepared for the first team.
    if (now.id != checked.id || now.teamId != checked.teamId)
        throw TCloudRefusal { KCodeRefused, "You are no longer a member of this team." };
    RequireEditor(now);
}

} // namespace

// Runs work in one transaction. Refusing stands outside it, so a refusal leaves Transaction as an
// exception before it becomes a reply; caught inside, it would look to the store like work that
// ended well, and the rows written before it would count.
StandInReply Guarded(TStandInStore& s, const std::function<StandInReply()>& work)
{
    return Refusing([&] {
        StandInReply reply;
        s.Transaction([&] { reply = work(); });
        return reply;
    });
}

// Turns a thrown TCloudRefusal into an envelope with its code, message and status. Other exception
// types pass on to the caller. It opens no transaction, which lets Push, Check, Pull and Merge
// place several short ones around their slow work.
StandInReply Refusing(const std::function<StandInReply()>& work)
{
    StandInReply reply;
    try {
        reply = work();
    } catch (const TCloudRefusal& refusal) {
        StandInReply refused = StandInServer::envelope(nullptr, refusal.code, refusal.message);
        refused.status = refusal.status;
        return refused;
    }
    return reply;
}

namespace {

// ---- the project index ------------------------------------------------------------------

// One page, folder or master of an index, with its sync stamps.
struct TIndexNode {
    std::string id, title;
    bool master = false;
    bool folder = false;
    bool modified = false;
    bool deleted = false;
    // The revision this client last synced the node at. It is 0 when the attribute is missing, so
    // any version the service holds, counted from 1, is newer.
    std::int64_t syncVersion = 0;
    std::vector<std::string> images;   // asset keys the page uses
    // A handle into the pugi document and not a copy: it is valid only while that document lives
    // and the node stays in it.
    pugi::xml_node element;
};

// A missing attribute has the empty value and so reads as false, as does any spelling other than
// these three.
bool XmlBool(const pugi::xml_node& n, const char* name)
{
    const std::string v = n.attribute(name).value();
    return v == "True" || v == "true" || v == "1";
}

// Fills doc, which the caller owns and must keep for as long as it uses nodes from it. After a
// normal return the "project" root exists, so callers take doc.child("project") without a test.
void LoadIndex(pugi::xml_document& doc, const QByteArray& bytes)
{
    constexpr const char* KUnreadable = "The project index Main.wfk is not readable.";
    if (bytes.isEmpty())
        throw TCloudRefusal { KCodeRefused, KUnreadable };
    standinbounds::LoadRequestXml(doc, bytes, KUnreadable);
    if (!doc.child("project"))
        throw TCloudRefusal { KCodeRefused, KUnreadable };
}

// Unindented: indentation grows with the square of the nesting.
QByteArray SaveIndex(const pugi::xml_document& doc)
{
    // The size is measured on the finished text, since stamping and merging can make an index
    // larger than the one the client sent.
    std::ostringstream out;
    doc.save(out, "", pugi::format_raw, pugi::encoding_utf8);
    if (qint64(out.tellp()) > standinbounds::KMaxIndexBytes)
        throw standinbounds::BadRequest("The project index is too large.");
    return QByteArray::fromStdString(out.str());
}

// Reads one element without looking at its child pages; CollectPages does the descent. A master
// never counts as a folder, whatever its attributes say, so a master is always expected to have an
// entry of its own in the archive.
TIndexNode NodeOf(const pugi::xml_node& e, bool master)
{
    TIndexNode n;
    n.id = e.attribute("ID").value();
    n.title = e.attribute("name").value();
    n.master = master;
    n.folder = !master && XmlBool(e, "isfolder");
    n.modified = XmlBool(e, "ismodified");
    n.deleted = XmlBool(e, "isdeleted");
    n.syncVersion = e.attribute("syncversion").as_llong(0);
    for (const pugi::xml_node image : e.child("images").children("image"))
        if (const std::string key = image.attribute("key").value(); !key.empty())
            n.images.push_back(key);
    n.element = e;
    return n;
}

// Walks depth first and puts a page before the pages below it. Merge relies on this order: a new
// folder is placed before its children look for it.
void CollectPages(const pugi::xml_node& parent, std::vector<TIndexNode>& out)
{
    for (const pugi::xml_node e : parent.children("page")) {
        TIndexNode n = NodeOf(e, false);
        // A page without an ID is left out, but its children are still visited below.
        if (!n.id.empty())
            out.push_back(n);
        // The list is shared by the whole recursion, so the bound holds for the tree and not for
        // one level, and the walk stops at the first page beyond it.
        if (out.size() > standinbounds::KMaxIndexPages)
            throw standinbounds::BadRequest("The project index lists more than "
                                            + std::to_string(standinbounds::KMaxIndexPages) + " pages.");
        CollectPages(e, out);
    }
}

// Every page (tree order) and master of an index; the deleted records of "deletes" count
// as deleted pages and masters. Refuses an index of more pages than a request may hold.
std::vector<TIndexNode> IndexNodes(const pugi::xml_node& root)
{
    std::vector<TIndexNode> out;
    CollectPages(root.child("pages"), out);
    // Elements of any name count as masters here, which is why Merge sets the name "master" on
    // those it copies.
    for (const pugi::xml_node e : root.child("masters").children())
        if (e.type() == pugi::node_element)
            if (TIndexNode n = NodeOf(e, true); !n.id.empty())
                out.push_back(n);
    // The deleted records come last on purpose. CheckPayload and Merge keep the first node they
    // meet for an ID, so a page that is both in the tree and in this list counts as the one in the
    // tree.
    const pugi::xml_node deletes = root.child("deletes");
    for (const char* list : { "pages", "masters" })
        for (const pugi::xml_node e : deletes.child(list).children())
            if (e.type() == pugi::node_element)
                if (TIndexNode n = NodeOf(e, std::string(list) == "masters"); !n.id.empty()) {
                    // Being listed here is what makes it deleted; the record need not carry the
                    // isdeleted attribute.
                    n.deleted = true;
                    out.push_back(n);
                }
    return out;
}

// A page with ID "a1" gives "WFX/a1.wfx" and a master with that ID "Master/a1.wfx". Merge spells
// out the same two patterns for removed IDs, for which it has no node, so a change here must be
// made there too.
std::string EntryOf(const TIndexNode& n)
{
    return (n.master ? "Master/" : "WFX/") + n.id + ".wfx";
}

// Pages and masters share this folder, so the name does not tell which of the two it belongs to.
std::string ThumbOf(const std::string& id)
{
    return std::string(KThumbFolder) + "/" + id + ".png";
}

// ---- the service's records ---------------------------------------------------------------

struct TPageRow {
    // The order of the fields matters: Push fills this struct by position as kind, title, version,
    // last editor, deleted.
    std::string kind, title;
    std::int64_t version = 0, lastEditor = 0;
    // A deleted page keeps its row, with the revision of the deletion as its version. That is how
    // a client that still has the page learns that it must go.
    bool deleted = false;
};

// Returns the deleted rows as well. The map is ordered by ID, so lists made from it follow the IDs
// and not the page tree.
std::map<std::string, TPageRow> PageRows(TStandInStore& s, const std::string& projectId)
{
    std::map<std::string, TPageRow> out;
    for (const auto& row : s.Query("SELECT page_id, kind, title, version, deleted, last_editor FROM team_pages"
                                   " WHERE project_id = ?",
                                   { projectId })) {
        TPageRow p;
        p.kind = TStandInStore::Text(row[1]);
        p.title = TStandInStore::Text(row[2]);
        p.version = TStandInStore::Int(row[3]);
        p.deleted = TStandInStore::Int(row[4]) != 0;
        p.lastEditor = TStandInStore::Int(row[5]);
        out[TStandInStore::Text(row[0])] = p;
    }
    return out;
}

// 0 means that nothing was uploaded yet, as the first revision is 1. RevisionArchiveName finds no
// row for 0 and refuses.
std::int64_t ProjectVersion(TStandInStore& s, const std::string& projectId)
{
    auto row = s.QueryOne("SELECT version FROM project_versions WHERE project_id = ?", { projectId });
    return row ? TStandInStore::Int((*row)[0]) : 0;
}

// Falls back from the name to the email, and to a neutral wording when the user row is gone, since
// pages keep the ID of their last editor.
std::string UserName(TStandInStore& s, std::int64_t userId)
{
    auto row = s.QueryOne("SELECT name, email FROM users WHERE id = ?", { userId });
    if (!row)
        return "another member";
    const std::string name = TStandInStore::Text((*row)[0]);
    return name.empty() ? TStandInStore::Text((*row)[1]) : name;
}

// Gives the kept file's name, not its path; personalcloud::FilePath makes the path. It refuses
// when the revision has no row, so a caller that goes on may count on the row being there.
std::string RevisionArchiveName(TStandInStore& s, const std::string& projectId, std::int64_t rev)
{
    auto row = s.QueryOne("SELECT archive FROM team_revisions WHERE project_id = ? AND rev = ?", { projectId, rev });
    if (!row)
        throw TCloudRefusal { KCodeRefused, "The team project holds no revision." };
    return TStandInStore::Text((*row)[0]);
}


// The first file sent under this field name, or null. The pointer leads into the request and is
// good for as long as the request is.
const StandInFile* FileField(const StandInRequest& r, const char* field)
{
    for (const StandInFile& f : r.files)
        if (f.field == field)
            return &f;
    return nullptr;
}

QByteArray FileBytes(const StandInFile& f)
{
    return f.bytes();
}

std::int64_t IntParam(const StandInRequest& r, const char* name)
{
    const std::string text = Param(r, name);
    try {
        size_t used = 0;
        const long long v = std::stoll(text, &used);
        // stoll stops at the first character it cannot use: "12abc" gives 12 with 2 of 5
        // characters used, which falls through to the refusal. Empty text and a number beyond 64
        // bits throw and end at the same refusal.
        if (used == text.size())
            return v;
    } catch (const std::exception&) {
        // Not a number: refused below like a missing one.
    }
    throw TCloudRefusal { KCodeRefused, std::string("The field ") + name + " is not a number." };
}

// ---- the differences of a check ----------------------------------------------------------

// One of "local" and "remote": what the client takes from the service and what it sends.
struct TLists {
    std::vector<std::string> add, update, remove;
    bool Empty() const { return add.empty() && update.empty() && remove.empty(); }
    Json ToJson() const { return { { "add", add }, { "update", update }, { "remove", remove } }; }
};

// The result for one kind of node. Plain differences go to local and remote. A conflict goes
// instead to both a "mine" list and a "theirs" list, the two ways to settle it, and adds one
// message.
struct TPart {
    TLists local, remote;
    TLists mineLocal, mineRemote, theirsLocal, theirsRemote;
    std::vector<std::string> messages;
    // The mine and theirs lists need no look of their own: CheckPayload adds a message with every
    // conflict.
    bool Empty() const { return local.Empty() && remote.Empty() && messages.empty(); }
    Json ToJson() const
    {
        Json conflict;
        conflict["mine"] = { { "local", mineLocal.ToJson() }, { "remote", mineRemote.ToJson() } };
        conflict["theirs"] = { { "local", theirsLocal.ToJson() }, { "remote", theirsRemote.ToJson() } };
        conflict["messages"] = messages;
        Json j;
        j["local"] = local.ToJson();
        j["remote"] = remote.ToJson();
        j["conflict"] = conflict;
        return j;
    }
};

// Sorts every node into the lists by three facts: whether the service's version is newer than the
// client's stamp, whether the client changed or deleted it, and whether the service holds it as
// deleted. With a row at version 5, a stamp of 5 means nobody else touched it and a stamp of 3
// means somebody did. Nothing is written; AEmpty is set to whether the two sides agree.
Json CheckPayload(TStandInStore& s, const std::string& projectId, const std::vector<TIndexNode>& clientNodes, bool& AEmpty)
{
    const std::map<std::string, TPageRow> rows = PageRows(s, projectId);
    TPart parts[2];   // pages, masters
    std::set<std::string> seen;
    for (const TIndexNode& c : clientNodes) {
        // Only the first node of an ID counts. The ID is marked as seen even when nothing is
        // listed for it, which keeps it out of the last loop.
        if (!seen.insert(c.id).second)
            continue;
        TPart& part = parts[c.master ? 1 : 0];
        const auto it = rows.find(c.id);
        if (it == rows.end()) {
            // Only here: new, unless it was deleted before it was ever sent.
            if (!c.deleted)
                part.remote.add.push_back(c.id);
            continue;
        }
        const TPageRow& row = it->second;
        const std::string title = c.title.empty() ? row.title : c.title;
        // The client has seen the newest state, so whatever it did since can go to the service
        // without a conflict. A page deleted on both sides needs nothing.
        if (row.version <= c.syncVersion) {
            // Nobody else changed it since this client last synced it.
            if (c.deleted) {
                if (!row.deleted)
                    part.remote.remove.push_back(c.id);
            } else if (c.modified) {
                // This also holds when the row is deleted: the client's changed page is sent, and
                // Merge clears the deleted mark again.
                part.remote.update.push_back(c.id);
            } else if (row.deleted) {
                part.local.remove.push_back(c.id);
            }
            continue;
        }
        // From here on another revision has changed the page since the client's stamp, so a change
        // on the client's side is a conflict unless both sides deleted the page.
        const std::string editor = UserName(s, row.lastEditor);
        if (row.deleted) {
            if (c.deleted)
                continue;
            if (!c.modified) {
                // The client did not touch the page, so it just follows the deletion.
                part.local.remove.push_back(c.id);
                continue;
            }
            // Keeping mine sends the page again, which brings it back to life on the service;
            // keeping theirs drops it from the client.
            part.mineRemote.update.push_back(c.id);
            part.theirsLocal.remove.push_back(c.id);
            part.messages.push_back(title + ": deleted by " + editor + " and changed by you");
        } else if (c.deleted) {
            // Keeping mine deletes the page on the service as well; keeping theirs fetches the
            // changed page back.
            part.mineRemote.remove.push_back(c.id);
            part.theirsLocal.update.push_back(c.id);
            part.messages.push_back(title + ": changed by " + editor + " and deleted by you");
        } else if (c.modified) {
            part.mineRemote.update.push_back(c.id);
            part.theirsLocal.update.push_back(c.id);
            part.messages.push_back(title + ": changed by " + editor + " and by you");
        } else {
            // Changed only on the service: the client takes the newer page and nothing is asked.
            part.local.update.push_back(c.id);
        }
    }
    // Live rows that the client's index does not mention at all are new to it. A page the client
    // deleted stays out of this list only because its record under "deletes" put its ID into seen.
    for (const auto& [id, row] : rows)
        if (!row.deleted && !seen.count(id))
            parts[row.kind == "master" ? 1 : 0].local.add.push_back(id);
    AEmpty = parts[0].Empty() && parts[1].Empty();
    auto share = s.QueryOne("SELECT share_url FROM projects WHERE id = ?", { projectId });
    Json payload;
    // RequireBase compares the baseVersion of a pull or merge with the project's current revision,
    // so this number must be read in the same transaction as the rows the lists were made from.
    payload["base_version"] = ProjectVersion(s, projectId);
    payload["ShareURL"] = share ? TStandInStore::Text((*share)[0]) : std::string();
    payload["page"] = parts[0].ToJson();
    payload["master"] = parts[1].ToJson();
    return payload;
}

// ---- the diff a client sends with pull and merge ------------------------------------------

struct TDiff {
    // Pull uses only the local side, Merge only the remote one. Which side of a conflict was
    // chosen shows simply in the lists the IDs arrive in.
    TLists page[2], master[2];   // [0] local, [1] remote
};

TDiff ReadDiff(const StandInRequest& r)
{
    // The diff may come as an uploaded file or as a plain field; the file wins when both are
    // there.
    const StandInFile* file = FileField(r, "diff");
    const std::string text = file ? FileBytes(*file).toStdString() : Param(r, "diff");
    // With exceptions turned off, unreadable text gives a discarded value, which the next test
    // turns into a refusal.
    const Json j = Json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object())
        throw TCloudRefusal { KCodeRefused, "The diff is not readable." };
    TDiff d;
    auto read = [](const Json& parent, const char* part, const char* side, TLists& out) {
        // A part or side that is not there leaves its lists empty. The contains tests must come
        // first, because indexing a const JSON object with a key it lacks is undefined.
        if (!parent.contains(part) || !parent[part].is_object() || !parent[part].contains(side))
            return;
        const Json& lists = parent[part][side];
        if (!lists.is_object())
            throw TCloudRefusal { KCodeRefused, "The diff is not readable." };
        for (auto [name, target] : { std::pair { "add", &out.add }, std::pair { "update", &out.update },
                                     std::pair { "remove", &out.remove } }) {
            if (!lists.contains(name))
                continue;
            if (!lists[name].is_array())
                throw TCloudRefusal { KCodeRefused, "The diff is not readable." };
            // Entries that are not strings, and empty IDs, are passed over without a refusal.
            for (const Json& id : lists[name])
                if (id.is_string() && !id.get<std::string>().empty())
                    target->push_back(id.get<std::string>());
        }
    };
    read(j, "page", "local", d.page[0]);
    read(j, "page", "remote", d.page[1]);
    read(j, "master", "local", d.master[0]);
    read(j, "master", "remote", d.master[1]);
    return d;
}

// Demands the very revision of the client's check. If the check saw revision 7 and another member
// has merged since, the project is at 8 and the request is refused. Merge asks twice: before its
// work, and again in the transaction that commits it.
void RequireBase(TStandInStore& s, const StandInRequest& r, const std::string& projectId)
{
    if (IntParam(r, "baseVersion") != ProjectVersion(s, projectId))
        throw TCloudRefusal { KCodeRefused,
                              "The project was changed by another member since your check. Please sync again." };
}

// ---- building indexes ----------------------------------------------------------------------

std::map<std::string, pugi::xml_node> PageElements(const pugi::xml_node& root)
{
    // Maps each page ID to its element in the tree. Moving a node within a pugi document keeps its
    // handle valid, so the map stays right while Merge moves pages about.
    std::map<std::string, pugi::xml_node> out;
    std::vector<TIndexNode> nodes;
    CollectPages(root.child("pages"), nodes);
    for (const TIndexNode& n : nodes)
        out[n.id] = n.element;
    return out;
}

// Takes over the page's own data and leaves its child pages alone. Copying the whole element would
// bring in the client's subtree and lose pages that other members added below this one.
void CopyAttributesAndImages(const pugi::xml_node& from, pugi::xml_node to)
{
    // All old attributes go first, so one that the client dropped does not survive the merge.
    while (to.first_attribute())
        to.remove_attribute(to.first_attribute());
    for (const pugi::xml_attribute a : from.attributes())
        to.append_attribute(a.name()) = a.value();
    to.remove_child("images");
    if (const pugi::xml_node images = from.child("images"))
        to.prepend_copy(images);
}

// Places AElement (of the merged tree) where the client has it: below the same parent,
// after the nearest earlier sibling that the merged tree holds there.
void PlaceLikeClient(pugi::xml_node element, const pugi::xml_node& clientElement, pugi::xml_node pagesRoot,
                     const std::map<std::string, pugi::xml_node>& merged)
{
    pugi::xml_node parent = pagesRoot;
    const pugi::xml_node clientParent = clientElement.parent();
    // A client parent that the merged tree does not hold leaves the page at the top level rather
    // than losing it.
    if (std::string(clientParent.name()) == "page")
        if (auto it = merged.find(clientParent.attribute("ID").value()); it != merged.end() && it->second != element)
            parent = it->second;
    pugi::xml_node after;
    // Walks back from the page to the nearest earlier sibling the merged tree has below the same
    // parent. If the client has A, B, C, X, and the merged tree lacks B and keeps C elsewhere, X
    // lands after A.
    for (pugi::xml_node prev = clientElement.previous_sibling("page"); prev && !after; prev = prev.previous_sibling("page"))
        if (auto it = merged.find(prev.attribute("ID").value());
            it != merged.end() && it->second != element && it->second.parent() == parent)
            after = it->second;
    // With no such sibling the page goes to the front of its parent, or becomes its only page. If
    // it is already first, nothing is moved. pugixml refuses to move a node below its own
    // descendant, so a page in that position stays where it was.
    if (after)
        parent.insert_move_after(element, after);
    else if (pugi::xml_node first = parent.child("page"); first && first != element)
        parent.insert_move_before(element, first);
    else if (!first)
        parent.append_move(element);
}

// Every page and master stamped with its version on the service and unmodified; the
// project's sync ID and revision set; deleted records, trash and removals left out.
void StampIndex(pugi::xml_node root, const std::string& projectId, std::int64_t version,
                const std::map<std::string, TPageRow>& rows)
{
    // Brings an index into the form the service keeps. Call it after rows holds the new versions
    // and deletions: the stamps come from rows, and the pages a merge removes leave the tree only
    // here.
    root.remove_child("trash");
    root.remove_child("deletes");
    std::function<void(pugi::xml_node)> stamp = [&](pugi::xml_node parent) {
        // Collected first and removed after the loop, as removing a node during the walk would
        // break the iteration.
        std::vector<pugi::xml_node> gone;
        for (pugi::xml_node e : parent.children()) {
            const std::string name = e.name();
            if (name != "page" && name != "master")
                continue;
            const auto it = rows.find(e.attribute("ID").value());
            // A deletion known to either side counts: the mark in the index, or the service's row.
            if (XmlBool(e, "isdeleted") || (it != rows.end() && it->second.deleted)) {
                gone.push_back(e);
                continue;
            }
            for (const char* attr : { "ismodified", "syncversion" })
                if (!e.attribute(attr))
                    e.append_attribute(attr);
            e.attribute("ismodified") = "False";
            // Each page gets its own version, not the project's. In revision 8, a page last
            // changed in revision 3 is stamped 3, which equals its row, so the next check finds it
            // unchanged. The project's version serves only for a page without a row.
            e.attribute("syncversion") = it != rows.end() ? it->second.version : version;
            if (name == "page")
                stamp(e);
        }
        for (pugi::xml_node e : gone) {
            // Pages below a removed folder move up into its place.
            stamp(e);
            // Each child is put directly before the removed element, so their order holds: folder
            // F with A and B leaves A, B in its place. Removing F first would take the children
            // with it.
            for (pugi::xml_node child = e.child("page"); child; child = e.child("page"))
                parent.insert_move_before(child, e);
            parent.remove_child(e);
        }
    };
    stamp(root.child("pages"));
    stamp(root.child("masters"));
    pugi::xml_node team = root.child("enterprise");
    // An index that was never synced may lack this element and its attributes, so they are created
    // before they are set.
    if (!team)
        team = root.append_child("enterprise");
    for (const char* attr : { "syncid", "syncversion", "ismodified", "istitlemodified" })
        if (!team.attribute(attr))
            team.append_attribute(attr);
    team.attribute("syncid") = projectId.c_str();
    team.attribute("syncversion") = version;
    team.attribute("ismodified") = "False";
    team.attribute("istitlemodified") = "False";
}

// Call inside the transaction that stores the key; otherwise another request could take the same
// key between the test and the update.
std::string NewShareKey(TStandInStore& s)
{
    // Has no I, O, 0 or 1, which are easily confused. The 32 characters left give 32 to the power
    // of 6, about a billion, different keys.
    static const char alphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    for (;;) {
        // sizeof counts the closing zero of the string, hence the minus one: bounded(32) gives 0
        // to 31.
        std::string key;
        for (int i = 0; i < 6; ++i)
            key += alphabet[QRandomGenerator::global()->bounded(int(sizeof(alphabet) - 1))];
        // The key must be free in both project tables; a taken one just starts another round.
        if (!s.QueryOne("SELECT 1 FROM projects WHERE share_key = ?", { key })
            && !s.QueryOne("SELECT 1 FROM cloud_projects WHERE share_key = ?", { key }))
            return key;
    }
}

// The result is stored in share_url, so a changed base address reaches a project only when it is
// published again or its key is reset.
std::string ShareURL(const StandInServer& server, const std::string& key)
{
    return server.baseUrl().toStdString() + "/demo/" + key;
}

// Reads the row without testing for it: the caller must have found the project in the same
// transaction, as CheckTeamCaller does. ShareURL and URL carry the same address.
Json PublishFields(TStandInStore& s, const std::string& projectId)
{
    const auto row = s.QueryOne("SELECT share_key, share_url, password, published FROM projects WHERE id = ?", { projectId });
    return { { "ID", projectId },
             { "Key", TStandInStore::Text((*row)[0]) },
             { "ShareURL", TStandInStore::Text((*row)[1]) },
             { "Password", TStandInStore::Text((*row)[2]) },
             { "URL", TStandInStore::Text((*row)[1]) },
             { "Published", TStandInStore::Int((*row)[3]) != 0 } };
}

// The fields of a reply at the top level beside "code" and "message".
StandInReply TopLevelReply(const Json& fields)
{
    return personalcloud::TopLevel(fields);
}

// Can run at every start, as existing tables are left as they are. For the same reason, a column
// added to one of these statements does not reach a store that already has the table.
void CreateTables(TStandInStore& s)
{
    s.Transaction([&s] {
        // The revision the service holds of each team project (0 until the first upload).
        s.Exec("CREATE TABLE IF NOT EXISTS project_versions (project_id TEXT PRIMARY KEY,"
               " version INTEGER NOT NULL DEFAULT 0)");
        // kind: page (pages and folders) or master; version: the revision it last changed in.
        s.Exec("CREATE TABLE IF NOT EXISTS team_pages (project_id TEXT NOT NULL, page_id TEXT NOT NULL,"
               " kind TEXT NOT NULL, version INTEGER NOT NULL, deleted INTEGER NOT NULL DEFAULT 0,"
               " title TEXT NOT NULL DEFAULT '', last_editor INTEGER NOT NULL DEFAULT 0,"
               " PRIMARY KEY (project_id, page_id))");
        // add_time in milliseconds since the epoch; archive and idx are kept files' names.
        s.Exec("CREATE TABLE IF NOT EXISTS team_revisions (project_id TEXT NOT NULL, rev INTEGER NOT NULL,"
               " author INTEGER NOT NULL, add_time INTEGER NOT NULL, message TEXT NOT NULL DEFAULT '',"
               " archive TEXT NOT NULL, idx TEXT NOT NULL, PRIMARY KEY (project_id, rev))");
        // One JSON object of view settings per project, stored as text and replaced as a whole by
        // the config route.
        s.Exec("CREATE TABLE IF NOT EXISTS team_configs (project_id TEXT PRIMARY KEY, config TEXT NOT NULL)");
    });
}

// The kept files of a revision: its archive (with the stamped index) and the index alone.
struct TKeptRevision {
    std::string archive, index;
    // Deletes only the files and leaves the rows alone. A file that does not exist is no error, so
    // this also cleans up after a revision that was only half written.
    void Remove(const StandInServer& server) const
    {
        QFile::remove(personalcloud::FilePath(server, archive, KFolder));
        QFile::remove(personalcloud::FilePath(server, index, KFolder));
    }
};

// Keeps a revision: the entries of base with those of patch merged in (the names in
// removed left out) and index as its Main.wfk, written straight to its file rather than
// built in memory; and the index alone. Refuses an archive beyond a project's bound.
TKeptRevision KeepRevision(const StandInServer& server, const std::string& projectId, std::int64_t rev,
                           const QByteArray& base, const QByteArray& patch, const QSet<QString>& removed,
                           const QByteArray& index)
{
    // Only the names are settled here. No row points to the files until RecordRevision runs, so a
    // caller that fails in between has to remove them itself.
    TKeptRevision kept;
    kept.archive = personalcloud::KeptFileName(projectId + "-r" + std::to_string(rev));
    kept.index = personalcloud::KeepFile(server, projectId + "-i" + std::to_string(rev), index, KFolder);
    const QString path = personalcloud::FilePath(server, kept.archive, KFolder);
    try {
        const QByteArray indexOnly = MakeZipArchive({ { QString::fromLatin1(KIndexName), index } });
        // Without a patch only the index is replaced, which is the case of a first upload. With
        // one, the patch may bring a Main.wfk of its own, so the stamped index is merged over it
        // first; otherwise the client's index would end up in the kept archive.
        if (patch.isEmpty()) {
            MergeZipRawToFile(base, indexOnly, removed, path);
        } else {
            // The patch with the new index first, in a file of its own that goes after.
            const QString joined = server.workFolder() + QStringLiteral("/merge-") + QString::fromStdString(personalcloud::RandomName());
            // Declared before the mapping of the same file, so it is destroyed after it: the file
            // is unmapped first and then deleted, also when the merge throws.
            struct TGone {
                QString path;
                ~TGone() { QFile::remove(path); }
            } gone { joined };
            MergeZipRawToFile(patch, indexOnly, {}, joined);
            const standinwork::TMappedFile joinedBytes(joined);
            MergeZipRawToFile(base, joinedBytes.Bytes(), removed, path);
        }
        // The size is known only once the archive is written. The shift by 20 turns bytes into MiB
        // for the message: 209715200 becomes 200.
        if (standinquota::FileBytes(path) > server.quotas().maxProjectBytes)
            throw TCloudRefusal { KCodeRefused, "The project would be larger than the "
                                                    + std::to_string(server.quotas().maxProjectBytes >> 20)
                                                    + " MiB a team project may take." };
    } catch (...) {
        // Takes away both files, the index alone included, before the error goes on, as the caller
        // gets no names to remove.
        kept.Remove(server);
        throw;
    }
    return kept;
}

// Adds the revision's rows; the revisions beyond what a project keeps lose theirs, and
// their files are returned, to be removed once the transaction is committed.
std::vector<TKeptRevision> RecordRevision(TStandInStore& s, const StandInServer& server, const std::string& projectId,
                                          std::int64_t rev, std::int64_t author, const std::string& message,
                                          const TKeptRevision& kept)
{
    // Must run in the caller's transaction: the revision's row and the project's version have to
    // change together, or the version would point to a revision without an archive.
    s.Exec("INSERT INTO team_revisions (project_id, rev, author, add_time, message, archive, idx) VALUES (?, ?, ?, ?, ?, ?, ?)",
           { projectId, rev, author, personalcloud::NowMs(), message, kept.archive, kept.index });
    s.Exec("INSERT OR REPLACE INTO project_versions (project_id, version) VALUES (?, ?)", { projectId, rev });
    // Newest first, as the query sorts them, each with the size of its archive and index together,
    // so that the quota can go by bytes as well as by count.
    std::vector<std::pair<std::int64_t, qint64>> held;
    std::map<std::int64_t, TKeptRevision> files;
    // The folder is worked out once from the new file; the loop then only joins names to it.
    const QString folder = QFileInfo(personalcloud::FilePath(server, kept.archive, KFolder)).path() + QLatin1Char('/');
    for (const auto& row : s.Query("SELECT rev, archive, idx FROM team_revisions WHERE project_id = ? ORDER BY rev DESC",
                                   { projectId })) {
        const TKeptRevision f { TStandInStore::Text(row[1]), TStandInStore::Text(row[2]) };
        held.emplace_back(TStandInStore::Int(row[0]), standinquota::FileBytes(folder + QString::fromStdString(f.archive))
                                                           + standinquota::FileBytes(folder + QString::fromStdString(f.index)));
        files[held.back().first] = f;
    }
    std::vector<TKeptRevision> gone;
    // The rows go now but the files only after the commit: were the transaction undone, the
    // restored rows would name files that no longer exist.
    for (const std::int64_t old : standinquota::RevisionsBeyond(server.quotas(), held)) {
        s.Exec("DELETE FROM team_revisions WHERE project_id = ? AND rev = ?", { projectId, old });
        gone.push_back(files[old]);
    }
    return gone;
}

// The current time in UTC with milliseconds, in ISO form, so that comparing the texts also
// compares the times.
std::string NowText()
{
    return QDateTime::fromMSecsSinceEpoch(personalcloud::NowMs(), Qt::UTC).toString(Qt::ISODateWithMs).toStdString();
}

// ---- the routes ----------------------------------------------------------------------------

// The first upload: a new project of the caller's team, every page at revision 1.
StandInReply Push(const StandInRequest& r, TStandInStore& s, StandInServer& server)
{
    // The caller is checked and the rows written in short transactions; reading, stamping
    // and keeping the archive run between them, outside the store's lock.
    return Refusing([&] {
        // Kept from the first check: the commit compares the caller with it, and the project's
        // team and owner are taken from it.
        TTeamCaller c;
        s.Transaction([&] {
            c = TeamCallerOf(s, r);
            RequireEditor(c);
        });
        const StandInFile* file = FileField(r, "file");
        if (!file || file->empty())
            throw TCloudRefusal { KCodeRefused, "No project file received." };
        const QByteArray upload = FileBytes(*file);
        // Comes before any entry is read, so that the archive is held against the bounds first.
        standinbounds::CheckArchive(upload, "project file");
        pugi::xml_document doc;
        try {
            LoadIndex(doc, ZipEntryBytes(upload, QString::fromLatin1(KIndexName)));
        } catch (const EZipRawError& e) {
            throw TCloudRefusal { KCodeRefused, "The project file is not readable: " + e.Message().toStdString() };
        }
        // Every push makes a new project, even if the archive was synced before: StampIndex
        // overwrites any sync ID it brought.
        const std::string id = personalcloud::NewId();
        pugi::xml_node root = doc.child("project");
        std::map<std::string, TPageRow> rows;
        // Deleted pages get no row: no other member has ever had them, so there is nobody to tell.
        for (const TIndexNode& n : IndexNodes(root))
            if (!n.deleted)
                rows[n.id] = { n.master ? "master" : "page", n.title, 1, c.id, false };
        // The second pass over the index turns the client's copy into revision 1: each page
        // stamped 1, unmodified, and with no deleted records.
        StampIndex(root, id, 1, rows);
        const QByteArray index = SaveIndex(doc);
        TKeptRevision kept;
        try {
            kept = KeepRevision(server, id, 1, upload, QByteArray(), {}, index);
        } catch (const EZipRawError& e) {
            throw TCloudRefusal { KCodeRefused, "The project file is not readable: " + e.Message().toStdString() };
        }
        std::string platform = root.child("params").child("projectParam").attribute("platform").value();
        if (platform.empty())
            platform = "WtMobile";
        // From here the kept files exist without a row. Any failure, the hook included, must reach
        // the catch below, which removes them.
        try {
            server.beforeCommit(r.path);
            s.Transaction([&] {
                // An empty project ID checks the team alone, as the project has no row yet.
                RequireEditorStill(s, r, c, std::string());
                // Counted in the transaction that inserts the project, so that two uploads at once
                // cannot both take the last place. The test is "at least", so a team one below the
                // bound may still add one.
                if (TStandInStore::Int((*s.QueryOne("SELECT COUNT(*) FROM projects WHERE team_id = ?", { c.teamId }))[0])
                    >= server.quotas().maxTeamProjects)
                    throw TCloudRefusal { KCodeRefused, "Your team holds as many projects as a team may keep ("
                                                            + std::to_string(server.quotas().maxTeamProjects) + ")." };
                s.Exec("INSERT INTO projects (id, team_id, title, owner, update_time, platform) VALUES (?, ?, ?, ?, ?, ?)",
                       { id, c.teamId, std::string(root.attribute("name").value()), c.id, NowText(), platform });
                for (const auto& [page, row] : rows)
                    s.Exec("INSERT INTO team_pages (project_id, page_id, kind, version, title, last_editor) VALUES (?, ?, ?, 1, ?, ?)",
                           { id, page, row.kind, row.title, c.id });
                RecordRevision(s, server, id, 1, c.id, Param(r, "message"), kept);
            });
        } catch (...) {
            kept.Remove(server);
            throw;
        }
        return StandInServer::envelope(
            { { "projectID", id }, { "indexURL", personalcloud::FileUrl(server, kept.index, KFolder) } });
    });
}

// Only reads: a check reserves nothing, and the lists it returns are good just as long as the
// project stays at base_version.
StandInReply Check(const StandInRequest& r, TStandInStore& s)
{
    // The client's index is read between two short transactions, not under the store's
    // lock: it may be large.
    return Refusing([&] {
        const std::string id = Param(r, "id");
        // A caller without access is turned away before the index is parsed.
        s.Transaction([&] { CheckTeamCaller(s, r, id); });
        const StandInFile* file = FileField(r, "file");
        if (!file)
            throw TCloudRefusal { KCodeRefused, "No project index received." };
        pugi::xml_document doc;
        LoadIndex(doc, FileBytes(*file));
        const std::vector<TIndexNode> nodes = IndexNodes(doc.child("project"));
        StandInReply reply;
        // Rows and project version are read in one transaction, so that base_version belongs to
        // the lists beside it.
        s.Transaction([&] {
            bool empty = false;
            const Json payload = CheckPayload(s, id, nodes, empty);
            reply = empty ? StandInServer::envelope(payload, KCodeUpToDate, "The project is up to date.")
                          : StandInServer::envelope(payload);
        });
        return reply;
    });
}

// The entries of the named pages and masters in an archive, with their thumbnails and
// the pictures they use.
QSet<QString> EntriesOf(const pugi::xml_node& root, const std::set<std::string>& pages, const std::set<std::string>& masters)
{
    // A set, so a picture used by several pages is named once. The names come from the index
    // alone; whether the archive holds such an entry is not looked at here.
    QSet<QString> names;
    for (const TIndexNode& n : IndexNodes(root)) {
        // Pages and masters are looked up in their own sets. A folder has no content of its own
        // and adds no names.
        if (!(n.master ? masters : pages).count(n.id) || n.folder)
            continue;
        names.insert(QString::fromStdString(EntryOf(n)));
        names.insert(QString::fromStdString(ThumbOf(n.id)));
        for (const std::string& key : n.images)
            names.insert(QString::fromLatin1(KAssetFolder) + QLatin1Char('/') + QString::fromStdString(key));
    }
    return names;
}

// Gives the client the pages it lacks, cut from the newest archive, and the stamped index of that
// revision. The client names the pages in its diff, and its base must still be the newest
// revision, or patch and index would not fit its check.
StandInReply Pull(const StandInRequest& r, TStandInStore& s, StandInServer& server)
{
    // The rows are read under the store's lock; the archive is read and cut outside it.
    return Refusing([&] { return personalcloud::WithFreshRows([&] {
        const std::string id = Param(r, "id");
        TDiff diff;
        std::string archiveName, indexName;
        std::int64_t caller = 0;
        s.Transaction([&] {
            caller = CheckTeamCaller(s, r, id).id;
            RequireBase(s, r, id);
            diff = ReadDiff(r);
            const std::int64_t version = ProjectVersion(s, id);
            archiveName = RevisionArchiveName(s, id, version);
            // The row is read without a test because RevisionArchiveName, just above, has already
            // refused when this revision has none.
            indexName = TStandInStore::Text(
                (*s.QueryOne("SELECT idx FROM team_revisions WHERE project_id = ? AND rev = ?", { id, version }))[0]);
        });
        std::set<std::string> pages, masters;
        // Only added and updated pages need content from the service; the client can carry out the
        // removals by itself.
        for (const auto* list : { &diff.page[0].add, &diff.page[0].update })
            pages.insert(list->begin(), list->end());
        for (const auto* list : { &diff.master[0].add, &diff.master[0].update })
            masters.insert(list->begin(), list->end());
        // Only the index is read; the patch is written entry by entry from the kept archive.
        const QString kept = personalcloud::FilePath(server, archiveName, KFolder);
        pugi::xml_document doc;
        QSet<QString> names;
        try {
            LoadIndex(doc, ZipFileEntryBytes(kept, QString::fromLatin1(KIndexName)));
            names = EntriesOf(doc.child("project"), pages, masters);
        } catch (const EZipRawError& e) {
            throw TCloudRefusal { KCodeRefused, "The team archive is not readable: " + e.Message().toStdString() };
        }
        std::vector<TZipFileEntry> entries;
        // With only removals or folders to take there is no patch, and the address stays empty;
        // the index is sent all the same. Otherwise the patch carries the index too.
        if (!names.isEmpty()) {
            names.insert(QString::fromLatin1(KIndexName));
            for (const QString& name : names)
                entries.push_back({ name, kept, {}, true });
        }
        Json payload;
        payload["patch"] = entries.empty() ? std::string()
                                           : personalcloud::FileUrl(server,
                                                                    personalcloud::KeepTemporaryArchive(server, caller, id, "pull",
                                                                                                        entries, KFolder),
                                                                    KFolder);
        payload["index"] = personalcloud::FileUrl(server, indexName, KFolder);
        return StandInServer::envelope(payload);
    }); });
}

// Builds the next revision from the newest one plus the client's remote lists, in three steps:
// read and check under the lock, merge the index and archive outside it, then check everything
// again and write the rows. Anything refused before the last step leaves the project as it was.
StandInReply Merge(const StandInRequest& r, TStandInStore& s, StandInServer& server)
{
    // The rows are read, the archive merged outside the store's lock, and the rows written
    // once the revision merged into is still the newest.
    return Refusing([&] {
        const std::string id = Param(r, "id");
        TTeamCaller c;
        TDiff diff;
        const StandInFile* file = nullptr;
        std::int64_t version = 0;
        std::map<std::string, TPageRow> rows;
        // wins holds the IDs whose client version is taken, whether new or changed; removed holds
        // those to be deleted.
        std::set<std::string> wins[2], removed[2];   // [0] pages, [1] masters
        std::string latestIndex, latestArchive;
        // A page another member holds is theirs to change.
        const auto requireUnlocked = [&] {
            // Queries the store, so it must be called within a transaction. The caller's own lock
            // does not hinder, and the join passes over a lock whose holder has no user row.
            for (const std::set<std::string>* set : { &wins[0], &removed[0] })
                for (const std::string& page : *set)
                    if (auto held = s.QueryOne("SELECT l.user_id, u.name FROM page_locks AS l JOIN users AS u ON u.id = l.user_id"
                                               " WHERE l.project_id = ? AND l.page_id = ? AND l.user_id <> ?",
                                               { id, page, c.id })) {
                        const auto row = rows.find(page);
                        throw TCloudRefusal { KCodeRefused, (row != rows.end() ? row->second.title : page) + " is being edited by "
                                                                + TStandInStore::Text((*held)[1]) + "." };
                    }
        };
        bool changes = false;
        s.Transaction([&] {
            c = CheckTeamCaller(s, r, id);
            RequireEditor(c);
            RequireBase(s, r, id);
            diff = ReadDiff(r);
            file = FileField(r, "file");
            if (!file)
                throw TCloudRefusal { KCodeRefused, "No patch received." };
            version = ProjectVersion(s, id);
            rows = PageRows(s, id);
            for (int kind = 0; kind < 2; ++kind) {
                const TLists& remote = kind == 0 ? diff.page[1] : diff.master[1];
                wins[kind].insert(remote.add.begin(), remote.add.end());
                wins[kind].insert(remote.update.begin(), remote.update.end());
                // An ID both sent and removed counts as sent: with update {A} and remove {A, B},
                // only B is deleted.
                for (const std::string& page : remote.remove)
                    if (!wins[kind].count(page))
                        removed[kind].insert(page);
            }
            // Asked early so that a locked page is refused before the costly work, and once more
            // at the commit, since a lock may be taken in between.
            requireUnlocked();
            latestIndex = TStandInStore::Text(
                (*s.QueryOne("SELECT idx FROM team_revisions WHERE project_id = ? AND rev = ?", { id, version }))[0]);
            changes = !(wins[0].empty() && wins[1].empty() && removed[0].empty() && removed[1].empty());
            if (changes)
                latestArchive = RevisionArchiveName(s, id, version);
        });
        if (!changes) {
            // Nothing of the client's to keep: its copy is the newest revision once pulled.
            return StandInServer::envelope({ { "patch", "" }, { "index", personalcloud::FileUrl(server, latestIndex, KFolder) } });
        }
        const QByteArray patch = FileBytes(*file);
        standinbounds::CheckArchive(patch, "patch");

        // Must stay in scope until KeepRevision is done, which still reads the archive's bytes
        // from it.
        const standinwork::TMappedFile latest(personalcloud::FilePath(server, latestArchive, KFolder));
        const QByteArray archive = latest.Bytes();
        pugi::xml_document merged, client;
        QSet<QString> patchNames;
        try {
            LoadIndex(merged, ZipEntryBytes(archive, QString::fromLatin1(KIndexName)));
            // A merge that only removes needs no index in its patch, but the patch must still be a
            // readable archive.
            if (!wins[0].empty() || !wins[1].empty())
                LoadIndex(client, ZipEntryBytes(patch, QString::fromLatin1(KIndexName)));
            for (const TZipEntryDigest& e : ZipEntryDigests(patch))
                patchNames.insert(e.Name);
        } catch (const EZipRawError& e) {
            throw TCloudRefusal { KCodeRefused, "The patch is not readable: " + e.Message().toStdString() };
        }
        // Every name is tested before anything is written, since the patch's entries go into the
        // archive that other members will receive.
        for (const QString& name : patchNames)
            if (!standinbounds::IsSafeEntryName(name))
                throw TCloudRefusal { KCodeRefused, "The patch names an entry outside the project: " + name.toStdString() };

        // The client's pages and masters that the merge takes, in the client's order.
        pugi::xml_node root = merged.child("project");
        std::map<std::string, TIndexNode> clientNodes;
        std::vector<TIndexNode> clientOrder;
        if (client)
            for (const TIndexNode& n : IndexNodes(client.child("project")))
                if (wins[n.master ? 1 : 0].count(n.id) && !clientNodes.count(n.id)) {
                    // The first node of an ID stays, so a page in the client's tree is preferred
                    // to its deleted record.
                    clientNodes[n.id] = n;
                    clientOrder.push_back(n);
                }
        // Everything the client promised must be there before the merge begins. A missing entry
        // would otherwise give a revision whose index lists a page without content; folders are
        // exempt, having none.
        for (int kind = 0; kind < 2; ++kind)
            for (const std::string& page : wins[kind]) {
                const auto it = clientNodes.find(page);
                if (it == clientNodes.end())
                    throw TCloudRefusal { KCodeRefused, "The patch's index does not hold " + page + "." };
                if (!it->second.folder && !patchNames.contains(QString::fromStdString(EntryOf(it->second))))
                    throw TCloudRefusal { KCodeRefused, "The patch does not hold " + it->second.title + "." };
            }

        std::map<std::string, pugi::xml_node> pageElements = PageElements(root);
        pugi::xml_node pagesRoot = root.child("pages") ? root.child("pages") : root.append_child("pages");
        pugi::xml_node mastersRoot = root.child("masters") ? root.child("masters") : root.append_child("masters");
        // Goes in tree order, so a new folder is already in pageElements when its children are
        // placed, and an earlier sibling is placed before a later one.
        for (const TIndexNode& n : clientOrder) {
            if (n.master) {
                const pugi::xml_node old = mastersRoot.find_child_by_attribute("ID", n.id.c_str());
                // Masters are replaced whole. The copy goes behind the old element before that one
                // is removed, so the master keeps its position; a new one goes to the end.
                pugi::xml_node target = old ? mastersRoot.insert_copy_after(n.element, old) : mastersRoot.append_copy(n.element);
                if (old)
                    mastersRoot.remove_child(old);
                // StampIndex skips elements of any other name, and a master it skipped would keep
                // the client's stamps.
                target.set_name("master");
                continue;
            }
            pugi::xml_node target;
            if (auto it = pageElements.find(n.id); it != pageElements.end()) {
                // An existing page is changed in place, so that the pages below it stay.
                target = it->second;
            } else {
                target = pagesRoot.append_child("page");
                // Registered at once, so that later pages can find it as their parent or sibling.
                pageElements[n.id] = target;
            }
            CopyAttributesAndImages(n.element, target);
            PlaceLikeClient(target, n.element, pagesRoot, pageElements);
        }

        QSet<QString> removedEntries;
        const std::int64_t next = version + 1;
        // rows stays as it was read: the commit compares the two maps to see what to write, and
        // the lock refusal takes its titles from the old one.
        std::map<std::string, TPageRow> newRows = rows;
        for (int kind = 0; kind < 2; ++kind) {
            for (const std::string& page : removed[kind]) {
                // Creates the row if the service never knew the ID; the page is then simply
                // recorded as deleted, with an empty title.
                TPageRow& row = newRows[page];
                row.kind = kind == 0 ? "page" : "master";
                row.version = next;
                row.deleted = true;
                row.lastEditor = c.id;
                // The same patterns as EntryOf, written out because a removed ID has no client
                // node.
                const std::string entry = (kind == 0 ? "WFX/" : "Master/") + page + ".wfx";
                removedEntries << QString::fromStdString(entry) << QString::fromStdString(ThumbOf(page));
            }
            for (const std::string& page : wins[kind]) {
                TPageRow& row = newRows[page];
                row.kind = kind == 0 ? "page" : "master";
                row.version = next;
                // Brings back a page that was deleted on the service when the client chose to keep
                // its own version.
                row.deleted = false;
                row.lastEditor = c.id;
                row.title = clientNodes[page].title;
            }
        }
        StampIndex(root, id, next, newRows);
        const QByteArray index = SaveIndex(merged);
        TKeptRevision kept;
        try {
            // A name the patch brings is not left out. Thumbnails of pages and masters share a
            // folder, so the removal of one may name an entry that the patch supplies.
            QSet<QString> removedLeft;
            for (const QString& name : removedEntries)
                if (!patchNames.contains(name))
                    removedLeft.insert(name);
            kept = KeepRevision(server, id, next, archive, patch, removedLeft, index);
        } catch (const EZipRawError& e) {
            throw TCloudRefusal { KCodeRefused, "The patch is not readable: " + e.Message().toStdString() };
        }
        std::vector<TKeptRevision> trimmed;
        try {
            server.beforeCommit(r.path);
            s.Transaction([&] {
                RequireEditorStill(s, r, c, id);
                // Two merges based on revision 7 can both prepare revision 8. The first to commit
                // wins; the second now finds the project at 8, is refused, and its files are
                // removed below.
                RequireBase(s, r, id);
                requireUnlocked();
                for (const auto& [page, row] : newRows) {
                    const auto old = rows.find(page);
                    // Only the rows this merge touched carry the new version, so all others are
                    // skipped and keep their version and last editor.
                    if (old != rows.end() && old->second.version == row.version)
                        continue;
                    s.Exec("INSERT OR REPLACE INTO team_pages (project_id, page_id, kind, version, deleted, title, last_editor)"
                           " VALUES (?, ?, ?, ?, ?, ?, ?)",
                           { id, page, row.kind, row.version, std::int64_t(row.deleted ? 1 : 0), row.title, row.lastEditor });
                }
                s.Exec("UPDATE projects SET update_time = ? WHERE id = ?", { NowText(), id });
                trimmed = RecordRevision(s, server, id, next, c.id, Param(r, "message"), kept);
            });
        } catch (...) {
            kept.Remove(server);
            throw;
        }
        // Runs after the commit, when no row names these files any more.
        for (const TKeptRevision& old : trimmed)
            old.Remove(server);
        // The patch is empty because the client already has the content it sent; it needs only the
        // index with the new stamps.
        return StandInServer::envelope({ { "patch", "" }, { "index", personalcloud::FileUrl(server, kept.index, KFolder) } });
    });
}

void Register(StandInServer& server, TAccountService& accounts)
{
    // The routes keep this pointer, so the account service and its store must outlive the server's
    // use of them.
    TStandInStore* db = &accounts.Store();
    CreateTables(*db);

    // Push, check and merge carry files and so get the larger body limit; the routes added without
    // it keep the server's usual one.
    server.addRoute("POST", "/coprojectsync/push",
                    { [db](const StandInRequest& r, StandInServer& sv) { return Push(r, *db, sv); }, false, false,
                      KTransferBodyLimit });
    server.addRoute("POST", "/coprojectsync/check",
                    { [db](const StandInRequest& r, StandInServer&) { return Check(r, *db); }, false, false,
                      KTransferBodyLimit });
    server.addRoute("POST", "/coprojectsync/pull",
                    { [db](const StandInRequest& r, StandInServer& sv) { return Pull(r, *db, sv); } });
    server.addRoute("POST", "/coprojectsync/merge",
                    { [db](const StandInRequest& r, StandInServer& sv) { return Merge(r, *db, sv); }, false, false,
                      KTransferBodyLimit });

    server.addRoute("GET", "/coprojectsync/download", { [db](const StandInRequest& r, StandInServer& sv) {
        return Guarded(*db, [&] {
            // Both spellings of the field are taken, and an empty value counts as missing. Some
            // routes try the other spelling first, which matters only when a request sends both.
            const std::string id = Param(r, "ID").empty() ? Param(r, "id") : Param(r, "ID");
            CheckTeamCaller(*db, r, id);
            const std::string name = RevisionArchiveName(*db, id, ProjectVersion(*db, id));
            return StandInServer::envelope(personalcloud::FileUrl(sv, name, KFolder));
        });
    } });

    server.addRoute("GET", "/coprojectsync/fetch", { [db](const StandInRequest& r, StandInServer& sv) {
        return Guarded(*db, [&] {
            const TTeamCaller c = TeamCallerOf(*db, r);
            const std::string key = Param(r, "Key");
            // The team is part of the lookup, so another team's key gets the same answer as an
            // unknown one. An empty key is refused without a query.
            auto row = key.empty() ? std::nullopt
                                   : db->QueryOne("SELECT id, title FROM projects WHERE share_key = ? AND team_id = ?",
                                                  { key, c.teamId });
            if (!row)
                throw TCloudRefusal { KCodeRefused, "No project of your team has this key." };
            const std::string id = TStandInStore::Text((*row)[0]);
            // A key opens the project only for those who may work on it.
            CheckTeamCaller(*db, r, id);
            const std::string name = RevisionArchiveName(*db, id, ProjectVersion(*db, id));
            return StandInServer::envelope({ { "ID", id },
                                             { "Title", TStandInStore::Text((*row)[1]) },
                                             { "URL", personalcloud::FileUrl(sv, name, KFolder) } });
        });
    } });

    server.addRoute("GET", "/coprojectsync/revisions", { [db](const StandInRequest& r, StandInServer& sv) {
        return Guarded(*db, [&] {
            const std::string id = Param(r, "ID").empty() ? Param(r, "id") : Param(r, "ID");
            CheckTeamCaller(*db, r, id);
            Json list = Json::array();
            // The left join keeps a revision in the history even when its author has no user row
            // any more.
            for (const auto& row : db->Query("SELECT t.add_time, t.archive, t.message, t.author, u.name, u.email"
                                             " FROM team_revisions AS t LEFT JOIN users AS u ON u.id = t.author"
                                             " WHERE t.project_id = ? ORDER BY t.rev DESC",
                                             { id })) {
                const std::string name = TStandInStore::Text(row[4]);
                list.push_back({ { "AddTime", QDateTime::fromMSecsSinceEpoch(TStandInStore::Int(row[0]), Qt::UTC)
                                                  .toString(Qt::ISODateWithMs)
                                                  .toStdString() },
                                 { "URL", personalcloud::FileUrl(sv, TStandInStore::Text(row[1]), KFolder) },
                                 { "Author", name.empty() ? TStandInStore::Text(row[5]) : name },
                                 { "Message", TStandInStore::Text(row[2]) },
                                 { "PreviewURL", "-" } });
            }
            return StandInServer::envelope(list);
        });
    } });

    server.addRoute("POST", "/coprojectsync/remove", { [db](const StandInRequest& r, StandInServer& sv) {
        // Filled inside the transaction but used after it. A refused request leaves it empty, so
        // that no file is touched.
        std::vector<std::string> files;
        StandInReply reply = Guarded(*db, [&] {
            const std::string id = Param(r, "id").empty() ? Param(r, "ID") : Param(r, "id");
            const TTeamCaller c = CheckTeamCaller(*db, r, id);
            RequireEditor(c);
            if (!c.projectOwner && !c.IsManager())
                throw TCloudRefusal { KCodeRefused, "Only the project's owner or a team manager may delete it." };
            for (const auto& row : db->Query("SELECT archive, idx FROM team_revisions WHERE project_id = ?", { id })) {
                files.push_back(TStandInStore::Text(row[0]));
                files.push_back(TStandInStore::Text(row[1]));
            }
            // The names are fixed here, so joining them into the statement takes nothing from the
            // request. The table page_locks is created by the page lock routes and must exist
            // before this route is used. A new table with rows per project has to be added to this
            // list.
            for (const char* table : { "team_revisions", "team_pages", "page_locks", "contributors", "project_versions",
                                       "team_configs" })
                db->Exec(std::string("DELETE FROM ") + table + " WHERE project_id = ?", { id });
            db->Exec("DELETE FROM projects WHERE id = ?", { id });
            return StandInServer::envelope(nullptr);
        });
        // The archives go once the rows are gone for good, and the pulled patches with them.
        for (const std::string& f : files)
            QFile::remove(personalcloud::FilePath(sv, f, KFolder));
        if (!files.empty())
            personalcloud::RemoveFilesOf(sv, Param(r, "id").empty() ? Param(r, "ID") : Param(r, "id"), KFolder);
        return reply;
    } });

    auto publishing = [db](bool publish) {
        // db and publish are captured by value, as the handler lives on after Register has
        // returned.
        return [db, publish](const StandInRequest& r, StandInServer& sv) {
            return Guarded(*db, [&] {
                const std::string id = Param(r, "id").empty() ? Param(r, "ID") : Param(r, "id");
                RequireEditor(CheckTeamCaller(*db, r, id));
                if (publish) {
                    const auto row = db->QueryOne("SELECT share_key FROM projects WHERE id = ?", { id });
                    std::string key = TStandInStore::Text((*row)[0]);
                    // An existing key is used again, so a project that was unpublished and is
                    // published once more keeps its address. Unpublishing clears only the flag.
                    if (key.empty())
                        key = NewShareKey(*db);
                    db->Exec("UPDATE projects SET published = 1, share_key = ?, share_url = ? WHERE id = ?",
                             { key, ShareURL(sv, key), id });
                } else {
                    db->Exec("UPDATE projects SET published = 0 WHERE id = ?", { id });
                }
                return TopLevelReply(PublishFields(*db, id));
            });
        };
    };
    server.addRoute("POST", "/coprojectsync/publish", { publishing(true) });
    server.addRoute("POST", "/coprojectsync/unpublish", { publishing(false) });

    server.addRoute("POST", "/coprojectsync/setpassword", { [db](const StandInRequest& r, StandInServer&) {
        return Guarded(*db, [&] {
            const std::string id = Param(r, "id").empty() ? Param(r, "ID") : Param(r, "id");
            RequireEditor(CheckTeamCaller(*db, r, id));
            const QString password = QString::fromStdString(Param(r, "password"));
            // Counted on the QString and not on the UTF-8 text: 50 Chinese characters are 150
            // bytes but still fit. 0x3000 is the full-width space of East Asian text.
            if (password.size() > 50 || password.contains(QLatin1Char(' ')) || password.contains(QChar(0x3000)))
                throw TCloudRefusal { KCodeRefused, "The password cannot contain spaces and has at most 50 characters." };
            db->Exec("UPDATE projects SET password = ? WHERE id = ?", { password.toStdString(), id });
            return StandInServer::envelope(nullptr);
        });
    } });

    server.addRoute("POST", "/coprojectsync/resetshareinfo", { [db](const StandInRequest& r, StandInServer& sv) {
        return Guarded(*db, [&] {
            const std::string id = Param(r, "ID").empty() ? Param(r, "id") : Param(r, "ID");
            RequireEditor(CheckTeamCaller(*db, r, id));
            // Replaces the key whether or not the project is published, and leaves the published
            // flag and the password alone. The old key no longer finds the project.
            const std::string key = NewShareKey(*db);
            db->Exec("UPDATE projects SET share_key = ?, share_url = ? WHERE id = ?", { key, ShareURL(sv, key), id });
            return StandInServer::envelope({ { "URL", ShareURL(sv, key) }, { "key", key } });
        });
    } });

    server.addRoute("POST", "/coprojectsync/config", { [db](const StandInRequest& r, StandInServer&) {
        return Guarded(*db, [&] {
            const std::string id = Param(r, "ID").empty() ? Param(r, "id") : Param(r, "ID");
            RequireEditor(CheckTeamCaller(*db, r, id));
            const Json config = Json::parse(Param(r, "config"), nullptr, false);
            if (config.is_discarded() || !config.is_object())
                throw TCloudRefusal { KCodeRefused, "The view settings are not a JSON object." };
            // Stores the parsed object written out again, not the text as it was sent, in place of
            // any earlier settings.
            db->Exec("INSERT OR REPLACE INTO team_configs (project_id, config) VALUES (?, ?)", { id, config.dump() });
            return StandInServer::envelope(nullptr);
        });
    } });

    // The name a member goes by in the caller's team projects.
    server.addRoute("POST", "/user/updatecontractname", { [db](const StandInRequest& r, StandInServer&) {
        return Guarded(*db, [&] {
            const TTeamCaller c = TeamCallerOf(*db, r);
            RequireEditor(c);
            const std::string name = Param(r, "name");
            // Counts UTF-8 bytes, not characters: a name of Chinese characters, 3 bytes each, ends
            // at 33.
            if (name.size() > 100)
                throw TCloudRefusal { KCodeRefused, "The name is too long." };
            auto member = db->QueryOne("SELECT id FROM users WHERE email = ? AND team_id = ?", { Param(r, "email"), c.teamId });
            if (!member)
                throw TCloudRefusal { KCodeRefused, "Not a member of your team." };
            // A team manager names any member; a project's owner themselves and the
            // contributors of their projects.
            const std::int64_t target = TStandInStore::Int((*member)[0]);
            // Managers pass at once, and so do members naming themselves. For anyone else the
            // query must find the target among the contributors of a project that the caller owns
            // in this team.
            if (!c.IsManager() && target != c.id
                && !db->QueryOne("SELECT 1 FROM contributors AS x JOIN projects AS p ON p.id = x.project_id"
                                 " WHERE p.owner = ? AND p.team_id = ? AND x.user_id = ?",
                                 { c.id, c.teamId, target }))
                throw TCloudRefusal { KCodeRefused, "Only a team manager or the owner of the member's project may name them." };
            db->Exec("UPDATE users SET contract_name = ? WHERE id = ?", { name, target });
            return StandInServer::envelope(nullptr);
        });
    } });

    server.addRoute("GET", "/files/team", { [](const StandInRequest& r, StandInServer& sv) {
        return personalcloud::ServeKeptFile(r, sv, KFolder, "application/octet-stream");
    } });
}

} // namespace

// Refuses like RevisionArchiveName when nothing was uploaded yet. The path holds for the moment
// only: a later merge may trim this revision, and deleting the project removes the file.
QString LatestTeamArchivePath(TStandInStore& s, const StandInServer& server, const std::string& projectId)
{
    return personalcloud::FilePath(server, RevisionArchiveName(s, projectId, ProjectVersion(s, projectId)), KFolder);
}

} // namespace teamsync

void AddTeamSyncRoutes(StandInServer& server, TAccountService& accounts)
{
    teamsync::Register(server, accounts);
}
