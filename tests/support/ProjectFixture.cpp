/*
 * Builds the fixture project in two forms from one list of entries: WriteFixtureProject packs them
 * into an archive on disk, while LoadFixtureProject fills a TTestDocument directly. In the second
 * form "Main.wfk" is parsed into the node tree by ReadNode and the other entries go to the
 * document's store under their archive paths. The document's modules must exist before loading,
 * which its constructor sees to.
 */
#include "ProjectFixture.h"

#include <QFileInfo>
#include <QSaveFile>
#include <pugixml.hpp>

#include "TestSupport.h"
#include "PCommon/Pages/UWireZipArchive.h"
#include "Tavren/USysUtils.h"

namespace testsupport {

QList<QPair<QString, QByteArray>> FixtureProjectEntries()
{
    QList<QPair<QString, QByteArray>> entries;
    const QByteArray list = readFile(fixturePath(QStringLiteral("project/ENTRIES")));
    for (const QByteArray& line : list.split('\n')) {
        const QString name = QString::fromUtf8(line.trimmed());
        if (name.isEmpty())
            continue;
        const QString path = fixturePath(QStringLiteral("project/") + name);
        QByteArray bytes;
        // A file under the entry's own name wins; otherwise its ".hex" companion is decoded, two
        // digits a byte, so "00ff10" gives three bytes.
        if (QFileInfo::exists(path))
            bytes = readFile(path);
        else
            bytes = QByteArray::fromHex(readFile(path + QStringLiteral(".hex")).trimmed());
        entries.append({name, bytes});
    }
    return entries;
}

bool WriteFixtureProject(const QString& APath)
{
    TZipArchive zip;
    for (const auto& [name, data] : FixtureProjectEntries())
        zip.Write(name, data);
    const QByteArray bytes = zip.Commit();
    QSaveFile file(APath);
    // The checks run in order, so commit is reached only after a full write; until then QSaveFile
    // leaves a file already at APath as it was.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

// Called here, in the derived constructor, FStore is already built and virtual calls reach this
// class's overrides.
TTestDocument::TTestDocument() { CreateModules(); }

TTestDocument::~TTestDocument() = default;

void TTestDocument::SavePageToDataStore(TWireAbstractPage* APage)
{
    // The page is serialised before it is recycled, so the store receives its content as it stood.
    FStore.AddResource(APage->GetPath(), APage->SaveToStream());
    APage->RecyclePage();
}

namespace {

// Reads one element and, depth first, the pages below it. AMaster outranks "isfolder" when the
// node's class is chosen, and it is passed on as false, so a page nested in a master becomes an
// ordinary page or folder.
void ReadNode(TTestDocument& ADocument, TWireAbstractNode* AParent, const pugi::xml_node& AElement, bool AMaster)
{
    const QString id = ReadXmlAttrStr(AElement, "ID");
    TWireAbstractNode* node = nullptr;
    if (AMaster)
        node = new TWireMasterPage(AParent, id);
    else if (ReadXmlAttrBool(AElement, "isfolder", false))
        node = new TWireModule(AParent, id);
    else
        node = new TWirePage(AParent, id);
    node->SetTitle(ReadXmlAttrStr(AElement, "name"));
    node->SetIsExpanded(ReadXmlAttrBool(AElement, "expanded", false));
    node->SetIsFolder(ReadXmlAttrBool(AElement, "isfolder", false));
    node->SetIsShowNode(ReadXmlAttrBool(AElement, "isshownode", true));
    node->SetPageStatus(PageStatusFromName(ReadXmlAttrStr(AElement, "status", QStringLiteral("psWhite"))));
    node->SetRandomCode(ReadXmlAttrStr(AElement, "code"));
    if (auto* page = dynamic_cast<TWireAbstractPage*>(node)) {
        page->SetThumbCode(ReadXmlAttrStr(AElement, "thumbCode"));
        for (const pugi::xml_node image : AElement.child("images").children("image")) {
            // The entity carries just its key; the image bytes are not read here.
            auto entity = std::make_shared<TImageCacheEntity>();
            entity->Key = ReadXmlAttrStr(image, "key");
            page->ImageList()->Add(entity->Key, entity);
        }
    }
    if (auto* master = dynamic_cast<TWireMasterPage*>(node)) {
        master->SetCreateDate(QDateTime::fromString(ReadXmlAttrStr(AElement, "createDate"), "yyyy-MM-dd hh:mm:ss"));
        for (const pugi::xml_node ref : AElement.child("refPages").children("page"))
            master->AddPageReference(ReadXmlAttrStr(ref, "ID"), ReadXmlAttrInt(ref, "refCount", 0));
    }
    // The node joins its parent before its children are read, so each child is added to a parent
    // already in the tree.
    AParent->AddNode(node, false, false);
    if (auto* page = dynamic_cast<TWirePage*>(node))
        page->SetIsLastOpen(ReadXmlAttrBool(AElement, "isLastOpen", false));
    for (const pugi::xml_node child : AElement.children("page"))
        ReadNode(ADocument, node, child, false);
}

} // namespace

void LoadFixtureProject(TTestDocument& ADocument)
{
    QByteArray index;
    for (const auto& [path, bytes] : FixtureProjectEntries()) {
        // The index is kept out of the store, so Store().Paths() lists the remaining entries
        // alone.
        if (path == QLatin1String("Main.wfk"))
            index = bytes;
        else
            ADocument.Store().AddResource(path, bytes);
    }
    pugi::xml_document xml;
    LoadXmlFromBytes(xml, index);
    const pugi::xml_node project = xml.child("project");
    // Lives until the function returns, covering both the building of the tree and the clearing of
    // the modified flags at the end.
    TNotificationSuspension suspension(&ADocument);
    ADocument.ProjectParam()->ID = ReadXmlAttrStr(project, "ID");
    ADocument.ProjectParam()->Title = ReadXmlAttrStr(project, "name");
    const pugi::xml_node params = project.child("params").child("projectParam");
    TWireProjectParams& p = ADocument.ProjectParam()->Params;
    p.WirePlatform = WireEnumFromName<TWirePlatform>(ReadXmlAttrStr(params, "platform"));
    // Fixed here rather than read from the index, unlike the platform and background colour:
    // editing the fixture's XML does not change it.
    p.FDefaultPageSize = QSize(375, 667);
    p.FBackgroundColor = TAlphaColor(ReadXmlAttrInt64(params, "backgroundColor", 0));
    for (const pugi::xml_node page : project.child("pages").children("page"))
        ReadNode(ADocument, ADocument.MainModule(), page, false);
    for (const pugi::xml_node page : project.child("trash").children("page"))
        ReadNode(ADocument, ADocument.TrashModule(), page, false);
    for (const pugi::xml_node master : project.child("masters").children("master"))
        ReadNode(ADocument, ADocument.MasterModule(), master, true);
    ADocument.CheckNodeIDs();
    // Clearing comes after the last step that touches nodes, so a test starts from an unmodified
    // project and sees the changes it makes itself. A new loading step belongs above this point.
    ADocument.TraverseAllNodes([](TWireAbstractNode* node) { node->SetIsModified(false); },
                               {TNodeDataType::ndtPageData, TNodeDataType::ndtModuleData,
                                TNodeDataType::ndtMasterPageData},
                               true);
    ADocument.SetIsModified(false);
    ADocument.MasterModule()->SetIsModified(false);
    ADocument.TrashModule()->SetIsModified(false);
}

} // namespace testsupport
