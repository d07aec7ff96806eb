#pragma once
// The fixture project (fixtures/project): pages Home, folder Shop with the hidden page
// Cart, the trash page Old, the master Header, one image asset and a page link from Home
// to Cart. Its files are kept as text; binary entries as hexadecimal text beside their
// name (".hex"), and ENTRIES lists the archive entries in their stored order.
#include <QByteArray>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>

#include "PCommon/Pages/UWireAbstractDocument.h"

namespace testsupport {

namespace fixture {
inline const QString ProjectID = QStringLiteral("6B1F3C2A-0D4E-4F50-8A61-7B2C3D4E5F60");
inline const QString Home = QStringLiteral("A0000000-0000-4000-8000-000000000001");
inline const QString Shop = QStringLiteral("A0000000-0000-4000-8000-000000000002");
inline const QString Cart = QStringLiteral("A0000000-0000-4000-8000-000000000003");
inline const QString Old = QStringLiteral("A0000000-0000-4000-8000-000000000004");
inline const QString Header = QStringLiteral("B0000000-0000-4000-8000-000000000001");
inline const QString ImageControl = QStringLiteral("C0000000-0000-4000-8000-000000000001");
inline const QString MasterControl = QStringLiteral("C0000000-0000-4000-8000-000000000002");
inline const QString HeaderGroup = QStringLiteral("C0000000-0000-4000-8000-000000000010");
inline const QString AssetKey = QStringLiteral("08332C69A77B3D73376DF2FC43D9B0C0.png");
} // namespace fixture

// The archive entries of the fixture project, in their stored order.
QList<QPair<QString, QByteArray>> FixtureProjectEntries();
// The fixture project written as a project file at the path; false when it was not written.
bool WriteFixtureProject(const QString& APath);

// Page data by archive path, as a project document keeps it between open and save.
class TMemoryDataStore : public IDocumentDataStore {
public:
    bool IsExist(const QString& APath) const override { return FEntries.contains(APath); }
    QByteArray LoadResource(const QString& APath) const override { return FEntries.value(APath); }
    void AddResource(const QString& APath, const QByteArray& AData) override { FEntries.insert(APath, AData); }
    void RemoveResource(const QString& APath) override { FEntries.remove(APath); }
    QStringList Paths() const { return FEntries.keys(); }

private:
    QMap<QString, QByteArray> FEntries;
};

// A project document over an in-memory store; the unload handler writes a page into the
// store and recycles it.
class TTestDocument : public TWireAbstractDocument {
public:
    TTestDocument();
    ~TTestDocument() override;
    IDocumentDataStore* GetDataStore() override { return &FStore; }
    void ResolvePageImages(TWireAbstractPage* APage) override { ResolvedPages.append(APage->ID()); }
    void SavePageToDataStore(TWireAbstractPage* APage) override;
    void SetLastOpenPage(TWirePage* APage) override { LastOpenPage = APage; }

    TMemoryDataStore& Store() { return FStore; }
    QStringList ResolvedPages;
    TWirePage* LastOpenPage = nullptr;

private:
    TMemoryDataStore FStore;
};

// Fills the document from the fixture: the node tree, parameters and master references
// from "Main.wfk" (a reader for these tests only), every other entry into the store.
void LoadFixtureProject(TTestDocument& ADocument);

// Records the document's events as "Event:Title" lines.
class TRecordingNotify : public IDocumentNotify {
public:
    void NotfiyAddNode(TWireAbstractNode* ANode) override { Events.append("Add:" + ANode->Title()); }
    void NotifyRemoveNode(TWireAbstractNode* ANode, bool) override { Events.append("Remove:" + ANode->Title()); }
    void NotifyMoveToTrashNode(TWireAbstractNode* ANode, bool) override { Events.append("Trash:" + ANode->Title()); }
    void NotifyModifiedChange(TWireAbstractNode* ANode) override { Events.append("Modified:" + ANode->Title()); }
    void NotifyTitleChange(TWireAbstractNode* ANode) override { Events.append("Title:" + ANode->Title()); }
    void NotifyNodeLockChange(TWireAbstractNode* ANode) override { Events.append("Lock:" + ANode->Title()); }
    void NotifyTrashChange() override { Events.append("TrashChange"); }
    QStringList Events;
};

} // namespace testsupport
