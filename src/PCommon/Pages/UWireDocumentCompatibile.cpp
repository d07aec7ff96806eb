/*
 * Moves deleted nodes of a project index between the page and master lists and flat records under
 * "deletes". On the way out, Process searches from the innermost nodes outwards, and Flatten pulls
 * the synchronised descendants out of a deleted node before that node is itself kept or dropped.
 * On the way back, records join the end of the root lists, not their former parents.
 */
#include "PCommon/Pages/UComDataUpdateSupport.h"
#include "PCommon/Pages/UWireDocumentCompatibile.h"

#include <cstring>

#include "Tavren/USysUtils.h"

using comdataupdate::ChildOrNew;

namespace {

bool IsDeletedRecord(const pugi::xml_node& ANode) { return ReadXmlAttrBool(ANode, "isdeleted", false); }
// A missing "syncversion" counts as 0, that is, never synchronised.
bool IsSynchronised(const pugi::xml_node& ANode) { return ReadXmlAttrInt(ANode, "syncversion", 0) != 0; }

void KeepAsRecord(pugi::xml_node ANode, pugi::xml_node ATarget)
{
    // A descendant of a deleted node may lack the mark itself, so it is set on every record.
    WriteXmlAttrBool(ANode, "isdeleted", true);
    ATarget.append_move(ANode);
}

void Flatten(pugi::xml_node ADeleted, const char* AName, pugi::xml_node ATarget)
{
    for (pugi::xml_node child = ADeleted.last_child(); child;) {
        // Taken before the child can move, because afterwards its siblings are those of the target
        // list.
        pugi::xml_node previous = child.previous_sibling();
        if (child.first_child())
            Flatten(child, AName, ATarget);
        if (std::strcmp(child.name(), AName) == 0 && IsSynchronised(child))
            KeepAsRecord(child, ATarget);
        child = previous;
    }
    // What is left was never synchronised or has another name; removing it makes the record flat.
    while (pugi::xml_node child = ADeleted.first_child())
        ADeleted.remove_child(child);
}

void Process(pugi::xml_node AElement, const char* AName, pugi::xml_node ATarget)
{
    for (pugi::xml_node child = AElement.last_child(); child;) {
        pugi::xml_node previous = child.previous_sibling();
        if (child.first_child())
            Process(child, AName, ATarget);
        if (std::strcmp(child.name(), AName) == 0 && IsDeletedRecord(child)) {
            // Must come before the removal below, which would take synchronised descendants with
            // it.
            Flatten(child, AName, ATarget);
            if (IsSynchronised(child))
                KeepAsRecord(child, ATarget);
            else
                AElement.remove_child(child);
        }
        child = previous;
    }
}

} // namespace

void ExtractDeletedRecords(pugi::xml_node ARoot)
{
    const pugi::xml_node pages = ARoot.child("pages");
    if (!pages)
        return;
    pugi::xml_node deletes = ChildOrNew(ARoot, "deletes");
    Process(pages, "page", ChildOrNew(deletes, "pages"));
    if (const pugi::xml_node masters = ARoot.child("masters"))
        Process(masters, "master", ChildOrNew(deletes, "masters"));
}

bool MoveDeletedIntoTree(pugi::xml_node ARoot)
{
    const pugi::xml_node deletes = ARoot.child("deletes");
    if (!ARoot.child("pages") || !deletes || !(deletes.child("pages") || deletes.child("masters")))
        return false;
    // The index sent to the service always has its master list, records or not.
    ChildOrNew(ARoot, "masters");
    bool moved = false;
    for (const char* list : {"pages", "masters"}) {
        pugi::xml_node source = deletes.child(list);
        if (!source.first_child())
            continue;
        pugi::xml_node target = ChildOrNew(ARoot, list);
        // Last first undoes the extraction order: page P with unmarked, synchronised children A
        // and B is recorded as B, A, P and returns as P, A, B.
        for (pugi::xml_node child = source.last_child(); child;) {
            pugi::xml_node previous = child.previous_sibling();
            target.append_move(child);
            moved = true;
            child = previous;
        }
    }
    return moved;
}
