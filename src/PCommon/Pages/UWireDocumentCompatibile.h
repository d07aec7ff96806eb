#pragma once
// Rules over the project index shared by the index upgrade and the team merges.
#include <pugixml.hpp>

// Moves the records of deleted nodes out of the page tree and the master list into
// "deletes": nodes the team service knows (a sync version) stay as flat records there,
// nodes never synchronised vanish with their subtrees.
void ExtractDeletedRecords(pugi::xml_node ARoot);

// Moves the records of "deletes" back to the end of the root's "pages" and "masters",
// each list last record first. False when there was nothing to move.
bool MoveDeletedIntoTree(pugi::xml_node ARoot);
