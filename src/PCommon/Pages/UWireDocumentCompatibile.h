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

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>

enum class TDocumentType;
enum class TDocumentOpenMode;
class IDocumentStrategy;

// Brings an index of an older version up to "2.9" in place, step by step; may rewrite
// entries of the archive through AStrategy (open for reading and writing).
void UpgradeProjectIndex(pugi::xml_node ARoot, TDocumentType ADocumentType, TDocumentOpenMode AOpenMode,
                         const QString& AFileName, IDocumentStrategy* AStrategy);

// Progress of the page upgrade: stage, total, done.
using TUpgradeProgress = std::function<void(int AStage, int ATotal, int ACurrent)>;
// Upgrades every ".wfx" entry of the archive; the result names the pages that must be
// loaded and stored again.
QStringList UpgradeProjectPages(IDocumentStrategy* AStrategy, const TUpgradeProgress& AProgress = nullptr);
// One page file: the upgraded text (UTF-8, no byte-order mark); AFlagged tells whether
// the page asked to be stored again.
QByteArray UpgradePageXml(const QByteArray& AStream, bool& AFlagged);
// A component text; AKind says when the steps run (0: a version, 1: a root, 3: always,
// 4: a version and a platform, 2: never).
QString UpgradeXmlData(const QString& AText, int AKind);
// The cleanup of page files of index version "1.5" and older.
void ClearOldPageData(IDocumentStrategy* AStrategy);
