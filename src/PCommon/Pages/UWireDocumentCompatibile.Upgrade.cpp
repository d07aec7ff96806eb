// The upgrade of indexes and page files written by older program versions.
#include <QJsonObject>
#include <QRegularExpression>
#include <sstream>

#include "PCommon/Consts/UWireInteractiveTypes.h"
#include "PCommon/Pages/UComDataUpdate.h"
#include "PCommon/Pages/UComDataUpdateSupport.h"
#include "PCommon/Pages/UWireDocument.h"
#include "PCommon/Pages/UWireDocumentCompatibile.h"
#include "PCommon/Pages/UWireDocumentReader.h"
#include "Tavren/Tavren.Logger.h"
#include "Tavren/USysUtils.h"

using namespace comdataupdate;

namespace indexupgrade {

bool Due(const QString& AVersion, const char* AStep) { return CompareVersion(AVersion, QLatin1String(AStep)) <= 0; }

pugi::xml_node ProjectParam(pugi::xml_node ARoot) { return ChildOrNew(ChildOrNew(ARoot, "params"), "projectParam"); }

// Throws when the bytes hold no root element, so callers use document_element() without testing
// it.
void ParsePage(pugi::xml_document& ADocument, const QByteArray& ABytes)
{
    LoadProjectXml(ADocument, ABytes);
    if (!ADocument.document_element())
        throw EProjectFormatError(QStringLiteral("A page file is empty."));
}

QByteArray PageText(const pugi::xml_document& ADocument)
{
    std::ostringstream out;
    ADocument.save(out, "  ", pugi::format_indent | pugi::format_no_declaration, pugi::encoding_utf8);
    return QByteArray::fromStdString(out.str());
}

bool IsPageEntry(const QString& AName) { return AName.endsWith(QLatin1String(".wfx"), Qt::CaseInsensitive); }

void Step_1_3(pugi::xml_node ARoot)
{
    // The image list moves to its new name first, and its keys lose the asset folder in front.
    if (pugi::xml_node images = ARoot.child("_images_")) {
        images.set_name("images");
        const QString folder = AssetFolderName;
        for (pugi::xml_node image : images.children()) {
            const QString key = Attr(image, "key");
            // One character more than the folder name is cut when the key goes on after it, which
            // takes the separator along. With a folder name of 6 characters, a 12-character key
            // keeps its last 5; a key equal to the folder name becomes empty.
            if (key.startsWith(folder))
                SetAttr(image, "key", key.mid(folder.size() + (key.size() > folder.size() ? 1 : 0)));
        }
    }
    // Without a platform on the root there are no settings to carry over, and the step ends with
    // the images done.
    if (!ARoot.attribute("platform"))
        return;
    pugi::xml_node project = ProjectParam(ARoot);
    // ProjectParam has just made sure that "params" exists; asked for earlier, this child could be
    // a null node.
    ChildOrNew(ARoot.child("params"), "pageParam");
    SetAttr(project, "platform", Attr(ARoot, "platform"));
    if (ARoot.attribute("mobileScreenScale"))
        SetAttr(project, "mobileScreenScale", Attr(ARoot, "mobileScreenScale"));
    // The attributes go only after their values were copied to "projectParam". "addTime" is not
    // copied anywhere and is dropped.
    for (const char* name : {"platform", "mobileScreenScale", "addTime"})
        ARoot.remove_attribute(name);
}

// Rebuilds the image list so that each entry holds nothing but its key; other attributes and child
// nodes of the old entries are lost.
void Step_1_5(pugi::xml_node ARoot, TDocumentOpenMode AOpenMode, IDocumentStrategy* AStrategy)
{
    pugi::xml_node images = ChildOrNew(ARoot, "images");
    // The keys are copied out first because the next loop empties the list they come from.
    QStringList keys;
    for (pugi::xml_node image : images.children())
        keys.append(Attr(image, "key"));
    while (images.first_child())
        images.remove_child(images.first_child());
    for (const QString& key : keys)
        SetAttr(images.append_child("image"), "key", key);
    // The archive may only be changed when it was opened for writing, so in other modes the entry
    // stays.
    if (AOpenMode == TDocumentOpenMode::omReadWrite && AStrategy->IsExist(LinkSourceEntryName))
        AStrategy->RemoveResource(LinkSourceEntryName);
}

// Copies the page references that master page files hold into the matching "masters" entries of
// the index. A file and an entry belong together when their "ID" attributes are equal; the page
// files are only read.
void Step_1_6(pugi::xml_node ARoot, IDocumentStrategy* AStrategy)
{
    for (const QString& name : AStrategy->GetFileNames()) {
        if (!name.startsWith(QLatin1String("Master")) || !name.endsWith(QLatin1String(".wfx")))
            continue;
        pugi::xml_document page;
        ParsePage(page, AStrategy->LoadResource(name));
        const pugi::xml_node file = page.document_element();
        const pugi::xml_node refs = file.child("refPages");
        if (!refs)
            continue;
        const QString id = Attr(file, "ID");
        for (pugi::xml_node master : ARoot.child("masters").children())
            if (Attr(master, "ID") == id) {
                // The references are deep copies, since the page document they come from is
                // destroyed at the end of this round. They go after those the master already
                // lists.
                pugi::xml_node target = ChildOrNew(master, "refPages");
                for (pugi::xml_node ref : refs.children())
                    target.append_copy(ref);
                break;
            }
    }
}

// Fills in a missing project page size from the first page file that states one, in the order
// GetFileNames gives.
void Step_1_7(pugi::xml_node ARoot, IDocumentStrategy* AStrategy)
{
    pugi::xml_node project = ProjectParam(ARoot);
    QString size = ReadXmlAttrStr(project, "pageSize", QStringLiteral("(0,0)"));
    // Spaces are taken out before the comparison, so "(0, 0)" counts as unset just like a missing
    // attribute. Any other size is kept.
    if (size.remove(QLatin1Char(' ')) != QLatin1String("(0,0)"))
        return;
    for (const QString& name : AStrategy->GetFileNames()) {
        if (!name.startsWith(QLatin1String("WFX")) || !name.endsWith(QLatin1String(".wfx")))
            continue;
        pugi::xml_document page;
        ParsePage(page, AStrategy->LoadResource(name));
        const int w = ReadXmlAttrInt(page.document_element(), "defaultW", 0);
        const int h = ReadXmlAttrInt(page.document_element(), "defaultH", 0);
        // One dimension other than 0 is enough: a width of 320 without a height is stored as
        // "(320,0)".
        if (w != 0 || h != 0) {
            SetAttr(project, "pageSize", QStringLiteral("(%1,%2)").arg(w).arg(h));
            return;
        }
    }
}

// Walks modules and pages at every depth, as pages can hold pages. Only pages without a status get
// one, so an existing value survives.
void MarkPageStatus(pugi::xml_node AList)
{
    for (pugi::xml_node child : AList.children()) {
        if (Is(child, "page") && !child.attribute("status"))
            SetAttr(child, "status", QStringLiteral("psWhite"));
        if (Is(child, "module") || Is(child, "page"))
            MarkPageStatus(child);
    }
}

void Step_1_8(pugi::xml_node ARoot)
{
    // The choice below depends on "pageSize", which step 1.7 may just have filled in, so this step
    // has to come after it.
    pugi::xml_node project = ProjectParam(ARoot);
    bool known = false;
    const TWirePlatform platform =
        WireEnumFromName<TWirePlatform>(Attr(project, "platform"), TWirePlatform::WtMobile, &known);
    const QString size = ReadXmlAttrStr(project, "pageSize", QStringLiteral("(0,0)")).remove(QLatin1Char(' '));
    // A platform name that is not recognised is handled as mobile. The size is compared without
    // spaces: "(375, 667)" becomes "(375,667)" and gives "wmtIOS", while "(360,640)" gives
    // "wmtAndroid".
    if (!known || platform == TWirePlatform::WtMobile) {
        static const QStringList ios = {QStringLiteral("(320,568)"), QStringLiteral("(375,667)"), QStringLiteral("(414,736)")};
        SetAttr(project, "mobileType", ios.contains(size) ? QStringLiteral("wmtIOS") : QStringLiteral("wmtAndroid"));
    } else if (platform == TWirePlatform::WtPad) {
        // The match is on the upright size only, so "(1024,768)" gives "wmtTablet". Platforms
        // other than mobile and pad get no "mobileType" here.
        SetAttr(project, "mobileType", size == QLatin1String("(768,1024)") ? QStringLiteral("wmtPad") : QStringLiteral("wmtTablet"));
    }
    MarkPageStatus(ARoot.child("modules"));
}

void Step_2_0(pugi::xml_node ARoot)
{
    pugi::xml_node params = ChildOrNew(ARoot, "params");
    SetAttr(ChildOrNew(params, "pageParam"), "minAllowVersion", QStringLiteral("4.1"));
    SetAttr(ChildOrNew(params, "projectParam"), "minAllowVersion", QStringLiteral("2.1"));
}

void Step_2_1(pugi::xml_node ARoot, const QString& AFileName, IDocumentStrategy* AStrategy)
{
    // Unlike MarkPageStatus, this overwrites a status the module already has.
    for (pugi::xml_node module : Descendants(ARoot.child("modules"), "module"))
        SetAttr(module, "status", QStringLiteral("psWhite"));
    for (pugi::xml_node master : ARoot.child("masters").children())
        if (master.type() == pugi::node_element)
            SetAttr(master, "status", QStringLiteral("psWhite"));
    // The favourite colours move to an archive entry of their own. "others" is then removed as a
    // whole, but stays when it has no "favoriteColors".
    if (pugi::xml_node others = ARoot.child("others")) {
        if (pugi::xml_node favourites = others.child("favoriteColors")) {
            pugi::xml_document colors;
            pugi::xml_node root = colors.append_child("colors");
            SetAttr(root, "version", QStringLiteral("1.0"));
            for (pugi::xml_node c : favourites.children())
                root.append_copy(c);
            // The colours are stored before their source is removed, so an exception while writing
            // leaves them in the index.
            AStrategy->AddResource(ColorsEntryName, SaveProjectXml(colors));
            ARoot.remove_child(others);
        }
    }
    // The file name is recorded only where it differs from the project name on the root; the
    // comparison respects letter case.
    if (Attr(ARoot, "name") != AFileName)
        SetAttr(ProjectParam(ARoot), "filename_2_2_8", AFileName);
}

void RenameModules(pugi::xml_node AParent)
{
    for (pugi::xml_node child : AParent.children()) {
        if (child.type() != pugi::node_element)
            continue;
        RenameModules(child);
        // The two tests must stay one if/else chain: a module is called "page" once renamed, and a
        // separate second test would set its "isfolder" back to false.
        if (Is(child, "module")) {
            child.set_name("page");
            SetAttr(child, "isfolder", BoolText(true));
        } else if (Is(child, "page")) {
            SetAttr(child, "isfolder", BoolText(false));
        }
    }
}

// From here on the tree is called "pages". Steps 1.8 and 2.1 look for "modules" and so must run
// before, while the extraction in step 2.9 needs the new name.
void Step_2_2(pugi::xml_node ARoot)
{
    if (pugi::xml_node modules = ARoot.child("modules")) {
        modules.set_name("pages");
        RenameModules(modules);
    }
}

// The presence of an "enterprise" element alone decides between team and personal project.
void Step_2_3(pugi::xml_node ARoot)
{
    if (pugi::xml_node project = ARoot.child("params").child("projectParam"))
        SetAttr(project, "projectType",
                ARoot.child("enterprise") ? QStringLiteral("ptTeamProject") : QStringLiteral("ptPersonalProject"));
}

void Step_2_9(pugi::xml_node ARoot)
{
    pugi::xml_node deletes = ChildOrNew(ARoot, "deletes");
    // The records are collected before "pages" is added under the same parent; otherwise the new
    // list would be among the nodes moved into it.
    std::vector<pugi::xml_node> records;
    for (pugi::xml_node child : deletes.children())
        records.push_back(child);
    pugi::xml_node pages = deletes.append_child("pages");
    // The order is turned round: records a, b, c end up as c, b, a, the last-first order that
    // MoveDeletedIntoTree reverses again.
    for (auto it = records.rbegin(); it != records.rend(); ++it)
        pages.append_move(*it);
    // The extraction finds the "pages" list just made and adds the deleted nodes still in the tree
    // after the older records.
    ExtractDeletedRecords(ARoot);
}

void UpgradePageRoot(pugi::xml_node ARoot)
{
    TComDataUpdateManager::UpgradeSteps(Attr(ARoot, "version"), ARoot, TComDataUpdateManager::PlatformOf(ARoot));
}

} // namespace indexupgrade

using namespace indexupgrade;

// Runs the due steps from oldest to newest, each building on the layout the ones before it left. A
// project other than a backup at "2.1" gets steps 2.1, 2.2, 2.3, 2.5 and 2.9.
void UpgradeProjectIndex(pugi::xml_node ARoot, TDocumentType ADocumentType, TDocumentOpenMode AOpenMode,
                         const QString& AFileName, IDocumentStrategy* AStrategy)
{
    if (!ARoot.child("params")) {
        pugi::xml_node params = ARoot.append_child("params");
        params.append_child("pageParam");
        params.append_child("projectParam");
    }
    const pugi::xml_node params = ARoot.child("params");
    // The version is read once, before any step, so every test below compares with the version the
    // index arrived with. A missing one counts as "1.0".
    const QString pv = ReadXmlAttrStr(params.child("projectParam"), "version", QStringLiteral("1.0"));
    if (CompareVersion(pv, QLatin1String(CurrentProjectVersion)) >= 0)
        return;
    const QString pageVersion = ReadXmlAttrStr(params.child("pageParam"), "version");
    // A backup gets only steps 1.3, 2.2, 2.3 and 2.9, which work on the index tree alone; the
    // steps that use AStrategy are all left out.
    const bool content = ADocumentType != TDocumentType::dtBackup;
    if (Due(pv, "1.3")) Step_1_3(ARoot);
    if (content && Due(pv, "1.5")) Step_1_5(ARoot, AOpenMode, AStrategy);
    // Step 1.6 also depends on the page version, which must lie from "3.1" to "3.4", both
    // included.
    if (content && Due(pv, "1.6") && CompareVersion(pageVersion, QStringLiteral("3.1")) >= 0
        && CompareVersion(pageVersion, QStringLiteral("3.4")) <= 0)
        Step_1_6(ARoot, AStrategy);
    if (content && Due(pv, "1.7")) Step_1_7(ARoot, AStrategy);
    if (content && Due(pv, "1.8")) Step_1_8(ARoot);
    if (content && Due(pv, "2.0")) Step_2_0(ARoot);
    if (content && Due(pv, "2.1")) Step_2_1(ARoot, AFileName, AStrategy);
    if (Due(pv, "2.2")) Step_2_2(ARoot);
    if (Due(pv, "2.3")) Step_2_3(ARoot);
    // Steps 1.6 and 1.7 read the page files and must see them before they are rewritten here. The
    // list of flagged pages is not used.
    if (content && Due(pv, "2.5")) UpgradeProjectPages(AStrategy);
    if (Due(pv, "2.9")) Step_2_9(ARoot);
}

QByteArray UpgradePageXml(const QByteArray& AStream, bool& AFlagged)
{
    pugi::xml_document page;
    ParsePage(page, AStream);
    pugi::xml_node root = page.document_element();
    // The steps are chosen by the page's old "version", so the current one may be written only
    // afterwards.
    UpgradePageRoot(root);
    SetAttr(root, "version", QLatin1String(CurrentPageVersion));
    SetAttr(root, "minAllowVersion", QLatin1String(CurrentPageVersion));
    // The flag is a message to the caller: it is read after the steps and then taken off, so the
    // stored text never carries it.
    AFlagged = ReadXmlAttrBool(root, PageUpdateFlagName, false);
    root.remove_attribute(PageUpdateFlagName);
    return PageText(page);
}

QStringList UpgradeProjectPages(IDocumentStrategy* AStrategy, const TUpgradeProgress& AProgress)
{
    Q_ASSERT(AStrategy);
    QStringList pages;
    for (const QString& name : AStrategy->GetFileNames())
        if (IsPageEntry(name))
            pages.append(name);
    // Kept at 1 or more, so an archive without pages still ends with the report (0, 1, 1). Three
    // pages report 0, 1 and 2 done before each page, then 3.
    const int total = qMax(1, int(pages.size()));
    QStringList flagged;
    int done = 0;
    for (const QString& name : pages) {
        if (AProgress)
            AProgress(0, total, done);
        TLogger::GetInstance()->Debug(QStringLiteral("Upgrade page: ") + name);
        bool flag = false;
        // A page that cannot be read throws from here and ends the run; the pages before it have
        // already been replaced through AStrategy.
        AStrategy->AddResource(name, UpgradePageXml(AStrategy->LoadResource(name), flag));
        // Folder and everything from the first dot on are cut: "WFX/Page1.wfx" is reported as
        // "Page1".
        if (flag)
            flagged.append(name.section(QLatin1Char('/'), -1).section(QLatin1Char('.'), 0, 0));
        ++done;
    }
    if (AProgress)
        AProgress(0, total, total);
    return flagged;
}

QString UpgradeXmlData(const QString& AText, int AKind)
{
    pugi::xml_document doc;
    // Left as it is when it does not read (or nests too deeply): the reader it goes on to
    // refuses it with the reason.
    if (!ParseBoundedXml(doc, AText.toUtf8(), pugi::parse_default, pugi::encoding_utf8))
        return AText;
    pugi::xml_node root = doc.document_element();
    const QString version = Attr(root, "version");
    const QString platform = Attr(root, "platform");
    bool run = false;
    // A text with a version but no platform runs the steps for kind 0 and not for kind 4.
    switch (AKind) {
    case 0: run = root && !version.isEmpty(); break;
    case 1: run = bool(root); break;
    case 3: run = true; break;
    case 4: run = root && !version.isEmpty() && !platform.isEmpty(); break;
    default: run = false;
    }
    // Kind 3 asks for the steps even without a root, hence the second test.
    if (run && root)
        UpgradePageRoot(root);
    // The flag goes whether or not the steps ran. Unlike UpgradePageXml, this function does not
    // write the current version itself.
    root.remove_attribute(PageUpdateFlagName);
    // Not indented: the text only goes on to the page.
    return QString::fromUtf8(SaveXmlToBytes(doc, pugi::format_raw | pugi::format_no_declaration));
}

void ClearOldPageData(IDocumentStrategy* AStrategy)
{
    for (const QString& name : AStrategy->GetFileNames()) {
        if (!IsPageEntry(name))
            continue;
        pugi::xml_document page;
        ParsePage(page, AStrategy->LoadResource(name));
        for (pugi::xml_node icon : Descendants(page, "icon")) {
            icon.remove_attribute("libName");
            icon.remove_attribute("skin");
        }
        // An animation name that is not recognised is replaced by the name of AmNone; a known one
        // is written back under its enum name.
        for (pugi::xml_node links : Descendants(page, "links")) {
            bool known = false;
            const auto type = WireEnumFromName<UGlobalTypes::TWireLinkAnimateType>(
                Attr(links, "animate"), UGlobalTypes::TWireLinkAnimateType::AmNone, &known);
            const QString text = WireEnumName(known ? type : UGlobalTypes::TWireLinkAnimateType::AmNone);
            SetAttr(links, "animate", text);
        }
        // Each page entry is stored again, even when nothing in it changed.
        AStrategy->AddResource(name, PageText(page));
    }
}
