/*
 * Opens, writes and merges a project held as an archive in a byte array, whose XML index lists
 * pages, masters, trash and images. An open reads the index, converts older data, builds the node
 * tree and copies the non-image entries into a data store that pages are loaded from. A write
 * saves the chosen pages first and then an index rebuilt from memory. Both run inside a guard that
 * commits the archive on success and discards it on an exception. Image files live in a shared
 * cache folder: a page's XML holds image keys while stored and cache paths while loaded. Open mode
 * and status are shared state, put back on success and on failure.
 */
#include "PCommon/Pages/UWireDocument.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <QThread>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "Libs/KvLib/UGlobalTypes.h"
#include "PCommon/Language/UMessageID.h"
#include "PCommon/Pages/UWireDocumentCompatibile.h"
#include "PCommon/Pages/UWireDocumentReader.h"
#include "PCommon/Pages/UWirePageFactory.h"
#include "PCommon/Pages/UWireProjectFile.h"
#include "PCommon/Pages/UWireZipArchive.h"
#include "Tavren/Service/UWireLoggers.h"
#include "Tavren/Tavren.AppFolders.h"
#include "Tavren/Tavren.HandledException.h"
#include "Tavren/Tavren.Logger.h"
#include "Tavren/Tavren.SystemUtils.h"
#include "Tavren/USysUtils.h"

namespace {

const TNodeDataTypes PageAndMasterTypes{TNodeDataType::ndtPageData, TNodeDataType::ndtMasterPageData};
const TNodeDataTypes AllNodeTypes{TNodeDataType::ndtPageData, TNodeDataType::ndtMasterPageData,
                                  TNodeDataType::ndtModuleData};
// Three days, or 259,200,000 ms. ReadImagesIndex extracts a cached image again once its file is
// older than this.
constexpr qint64 CacheKeepMs = qint64(3) * 24 * 60 * 60 * 1000;

QString AssetEntryName(const QString& AKey) { return AssetFolderName + QLatin1Char('/') + AKey; }

// Keeps the archive open for the guard's lifetime.
class TArchiveAccess {
public:
    // When ABegin throws, the object was never fully built, so its destructor does not run and no
    // end call follows a begin that failed.
    TArchiveAccess(std::function<void()> ABegin, std::function<void(bool)> AEnd) : FEnd(std::move(AEnd)) { ABegin(); }
    // Destructors are noexcept by default, and a commit that throws would then end the program.
    // With noexcept(false) the error reaches the catch block around the guard.
    ~TArchiveAccess() noexcept(false)
    {
        // On a failure the half-written archive is dropped and the stream keeps its old
        // bytes; a failing commit is the write's own error.
        if (std::uncaught_exceptions() > FUncaught)
            FEnd(false);
        else
            FEnd(true);
    }

private:
    std::function<void(bool)> FEnd;
    // The count at construction is the base line. Comparing with it, not with zero, lets a guard
    // that is made while another exception is unwinding still commit its own successful work.
    int FUncaught = std::uncaught_exceptions();
};

// The image references of a page: every "URL" element below its components.
pugi::xpath_node_set UrlNodes(TWireAbstractPageDocument* ADocument)
{
    // A missing document or one without components gives an empty set, so callers can loop over
    // the result without a check.
    const pugi::xml_node controls = ADocument ? ADocument->GetControlsData() : pugi::xml_node();
    return controls ? controls.select_nodes(".//URL") : pugi::xpath_node_set();
}

void SetNodeText(pugi::xml_node ANode, const QString& AText)
{
    ANode.text().set(AText.toUtf8().constData());
}

} // namespace

TWireDocument::TWireDocument() : FImageList(std::make_unique<TDocumentImageList>(true))
{
    CreateModules();
    // A new document starts at the current versions, so neither upgrade test holds until an open
    // reads older versions from a file.
    PageParam()->Version = QLatin1String(CurrentPageVersion);
    PageParam()->MinAllowVersion = QLatin1String(CurrentPageVersion);
    ProjectParam()->Version = QLatin1String(CurrentProjectVersion);
    ProjectParam()->MinAllowVersion = QLatin1String(CurrentProjectVersion);
    ProjectParam()->ID = NewGuidStr();
    PreviewParam()->FVersion = QStringLiteral("1.0");
    ColorParams()->FVersion = QStringLiteral("1.0");
    PreviewParam()->OnChange = [this](TWirePreviewParam*) {
        if (CanUpdate())
            MainModule()->SetIsModified(true);
    };
    TProjectManagerFactory* factory = ProjectManagerFactory();
    FDocumentStrategy = factory->CreateDocumentStrategy();
    FDocumentDataStore = factory->CreateDocumentProxy();
}

TWireDocument::~TWireDocument()
{
    // The handler captured a raw "this". It is taken off first, so that nothing during the
    // teardown can call back into a document that is half gone.
    PreviewParam()->OnChange = nullptr;
    ClearImages();
}

// ---- archive access and status ----------------------------------------------------------

void TWireDocument::BeginArchiveAccess(QByteArray* AStream)
{
    FDocumentStrategy->BeforeSave(AStream, FOpenMode);
    // Set after BeforeSave has returned, so a begin that fails does not leave the archive marked
    // as open.
    FArchiveOpen = true;
}

void TWireDocument::EndArchiveAccess(bool ACommit)
{
    // Cleared before the commit, so it is false even when AfterSave throws. CleanupUnusedImages
    // reads this flag to decide whether it may touch the archive.
    FArchiveOpen = false;
    if (ACommit)
        FDocumentStrategy->AfterSave();
    else
        FDocumentStrategy->DiscardSave();
}

void TWireDocument::SetDocumentStatus(TDocumentStatus AValue)
{
    // A status can be entered from normal or left for normal, but not swapped for another one.
    // Asking for dsSaving during dsOpening changes nothing.
    if (AValue == TDocumentStatus::dsNormal || FDocumentStatus == TDocumentStatus::dsNormal)
        FDocumentStatus = AValue;
}

bool TWireDocument::IsNeedUpdateIndexData() const
{
    return CompareVersion(ProjectParam()->Version, QLatin1String(CurrentProjectVersion)) < 0;
}

bool TWireDocument::IsNeedUpgradePageData() const
{
    return CompareVersion(PageParam()->Version, QLatin1String(CurrentPageVersion)) < 0;
}

int TWireDocument::StagePercent(int AStage, int ATotal, int ACurrent)
{
    // The four stages share one bar: 0 to 52, 52 to 70, 70 to 85 and 85 to 100. Stage 2 at 5 of 10
    // gives p = 50 and 70 + int(7.5) = 77. A total of 0 counts as finished, so stage 2 then gives
    // 85; callers use this to close a stage.
    const int p = ATotal == 0 ? 100 : int(double(ACurrent) / ATotal * 100);
    switch (AStage) {
    case 0:
        return int(p * 0.52);
    case 1:
        return 52 + int(p * 0.18);
    case 2:
        return 70 + int(p * 0.15);
    case 3:
        return 85 + int(p * 0.15);
    default:
        throw Exception(QStringLiteral("UnKnown Error."));
    }
}

void TWireDocument::DoUpdateProgress(int AStage, int ATotal, int ACurrent)
{
    IDocumentUpdateNotify* notify = UpgradeNotify();
    // PageParam keeps the version read from the file while the open goes on, so this test still
    // holds in the later stages although the pages are converted by then.
    if (!notify || !IsNeedUpgradePageData())
        return;
    notify->ProgressUpdate(AStage == 0 ? TDocumentUpdateEventType::etDocumentUpgradeData
                                       : TDocumentUpdateEventType::etDocumentReadData,
                           StagePercent(AStage, ATotal, ACurrent));
}

// ---- open -------------------------------------------------------------------------------

void TWireDocument::Open(const QString& AFilename)
{
    // The bytes are a local copy opened for reading, so the file on disk stays as it is whatever
    // the open does.
    QByteArray bytes;
    try {
        bytes = ReadProjectFile(AFilename, MaxProjectFileSize);
    } catch (const Exception& e) {
        throw EIngoreInfoError(MessageTexts[msgProjectReadFileError] + QStringLiteral("\r\n") + e.Message());
    }
    Open(&bytes, TDocumentOpenMode::omRead, QString());
}

namespace {
// A read-only open met data of an older version: it is converted in a copy instead.
class EConversionNeeded : public EProjectFormatError {
public:
    EConversionNeeded()
        : EProjectFormatError(QStringLiteral("The project was written by an older version of the program "
                                             "and cannot be read without converting it."))
    {
    }
};
} // namespace

void TWireDocument::Open(QByteArray* AStream, TDocumentOpenMode AOpenMode, const QString& AWithoutExtensionFilename)
{
    try {
        // The first try works on the caller's bytes. EConversionNeeded comes up just in an open
        // that may not write; it unwinds through the archive guard, which discards that access
        // before the second try begins.
        OpenOnce(AStream, AOpenMode, AWithoutExtensionFilename);
    } catch (const EConversionNeeded&) {
        // Reading older data as it is would take its layout for today's: it is converted
        // in a copy that nobody writes back, so the caller's bytes stay as they were.
        QByteArray copy = *AStream;
        // Silences UpgradeNotify for the second try. It is cleared on both ways out, as a later
        // open for writing has to announce its upgrade again.
        FConvertingInMemory = true;
        try {
            OpenOnce(&copy, TDocumentOpenMode::omReadWrite, AWithoutExtensionFilename);
        } catch (...) {
            FConvertingInMemory = false;
            throw;
        }
        FConvertingInMemory = false;
    }
}

IDocumentUpdateNotify* TWireDocument::UpgradeNotify() const
{
    return FConvertingInMemory ? nullptr : UpdateNotify();
}

void TWireDocument::OpenOnce(QByteArray* AStream, TDocumentOpenMode AOpenMode, const QString& AWithoutExtensionFilename)
{
    FOpenMode = AOpenMode;
    FDocumentStatus = TDocumentStatus::dsOpening;
    try {
        // The guard lives inside the try block, so a commit that fails as the block ends is caught
        // below and resets status and mode like a failed read.
        TArchiveAccess access([&] { BeginArchiveAccess(AStream); }, [&](bool ACommit) { EndArchiveAccess(ACommit); });
        IDocumentPageDataManagement* set = PageDataManagement();
        const TPageDataManagementWorkerMode mode = set->GetWorkerMode();
        set->SetWorkerMode(TPageDataManagementWorkerMode::wmManualManagement);
        InternalOpen(AWithoutExtensionFilename);
        set->SetWorkerMode(mode);
    } catch (...) {
        FDocumentStatus = TDocumentStatus::dsNormal;
        FOpenMode = TDocumentOpenMode::omRead;
        throw;
    }
    FDocumentStatus = TDocumentStatus::dsNormal;
    FOpenMode = TDocumentOpenMode::omRead;
    // Reading and converting may have marked nodes as modified. A project that has just been
    // opened counts as unchanged.
    ResetAllNodeModified();
}

void TWireDocument::InternalOpen(const QString& AWithoutExtensionFilename)
{
    // Building the tree from the file is no edit: no events, and the stored codes and
    // dates stay as they are.
    TNotificationSuspension suspension(this);
    // The notify hears the end of an announced upgrade however the open ends.
    FUpgradeAnnounced = false;
    // Declared after the suspension and therefore destroyed before it: EndUpdate is called while
    // notifications are still suspended, on a normal return as well as on an exception.
    struct TEndUpdate {
        TWireDocument* Document;
        ~TEndUpdate()
        {
            IDocumentUpdateNotify* const notify = Document->UpgradeNotify();
            if (notify && Document->FUpgradeAnnounced)
                notify->EndUpdate();
            Document->FUpgradeAnnounced = false;
        }
    } endUpdate{this};
    QStringList upgraded;
    LoadIndexXml();
    {
        // The nodes used below are mere handles into this document, so the local owner has to
        // outlive the wrappers that read from them.
        const std::unique_ptr<pugi::xml_document> index = std::move(FXmlDocument);
        const pugi::xml_node root = index->document_element();
        // The index is upgraded before the parameters are read, so the wrappers find the layout
        // they expect.
        if (FOpenMode == TDocumentOpenMode::omReadWrite)
            UpgradeProjectIndex(root, FDocumentType, FOpenMode, AWithoutExtensionFilename, FDocumentStrategy.get());
        TWirePageParamWrapper(PageParam(), root).ReadParams();
        TWireProjectParamWrapper(ProjectParam(), root).ReadParams();
        // Only an open that may write converts older data; reading it as it is would
        // take the old layout for the current one.
        if (FOpenMode != TDocumentOpenMode::omReadWrite && (IsNeedUpdateIndexData() || IsNeedUpgradePageData()))
            throw EConversionNeeded();
        if (FDocumentType == TDocumentType::dtNormal)
            SetTeamProject(ProjectParam()->ProjectType == TWireProjectType::ptTeamProject);
        if (FOpenMode == TDocumentOpenMode::omReadWrite
            && (ProjectParam()->Version != QLatin1String(CurrentProjectVersion)
                || PageParam()->Version != QLatin1String(CurrentPageVersion))) {
            // The new versions go into the XML, not into PageParam and ProjectParam.
            // UpgradePageData, called right after, still needs the old values there to see what
            // has to be converted.
            pugi::xml_node params = root.child("params");
            WriteXmlAttrStr(params.child("pageParam"), "version", QLatin1String(CurrentPageVersion));
            WriteXmlAttrStr(params.child("pageParam"), "minAllowVersion", QLatin1String(CurrentPageVersion));
            WriteXmlAttrStr(params.child("projectParam"), "version", QLatin1String(CurrentProjectVersion));
            WriteXmlAttrStr(params.child("projectParam"), "minAllowVersion", QLatin1String(CurrentProjectVersion));
            FDocumentStrategy->AddResource(IndexEntryName, SaveProjectXml(*index));
            upgraded = UpgradePageData();
        }
        if (IsTeamProject())
            TWireEnterpriseInfoWrapper(EnterpriseParams(), root).ReadParams();
        TWireImagesWrapper(FImageList.get(), root).ReadParams();
        FXmlDocument.reset();
        // Has to come before the page lists are read. It drops the keys that have no usable file,
        // and imageProc then skips those keys instead of giving them to a page.
        ReadImagesIndex();
        // A page's list shares the entity of the document's list, so the cache path set once there
        // serves all pages that use the image.
        const TImageProc imageProc = [this](const QString& AKey, TWireAbstractPage* APage) {
            if (FImageList->Contain(AKey) && !APage->ImageList()->Contain(AKey))
                APage->ImageList()->Add(AKey, FImageList->Entity(AKey));
        };
        TWireMainDataWrapper(this, root).ReadParams(imageProc);
        MainModule()->SetTitle(ProjectParam()->Title);
        TWireMainRecoveryDataWrapper(this, root).ReadParams(imageProc);
        TWireMasterDataWrapper(this, root).ReadParams(imageProc);
        MasterModule()->SetIsModified(false);
        TWireDeletedDataWrapper(this, root).ReadParams();
        CheckNodeIDs();
        // A team project keeps the title from its index; a personal one follows the name of its
        // file.
        if (!IsTeamProject())
            UpdateTitleByFileName(AWithoutExtensionFilename);
    }
    // Runs after the conversion, so the store receives the converted entries. The page check that
    // follows reads from the store and would take each page for missing if it ran first.
    LoadResourcesToDataStore();
    CheckEmptyPageSourceAndNewPageSource();
    ReadConfigFiles();
    LoadUpgradedPages(upgraded);
    // Puts the upgraded pages that were just loaded back into the store and releases them, so the
    // open ends without holding them in memory.
    if (FOpenMode == TDocumentOpenMode::omReadWrite)
        DoOpenAfterSaveAllPageToDataStore();
}

QStringList TWireDocument::UpgradePageData()
{
    // The returned IDs are kept by InternalOpen until the tree exists; LoadUpgradedPages then
    // looks the pages up by them.
    if (!IsNeedUpgradePageData())
        return {};
    if (IDocumentUpdateNotify* notify = UpgradeNotify()) {
        // Set before the first call to the notify, so that EndUpdate follows even when
        // PrepareUpdate or StartUpdate throws.
        FUpgradeAnnounced = true;
        // The argument is true for pages older than 3.1: 3.0 gives true, 3.1 gives false.
        notify->PrepareUpdate(CompareVersion(PageParam()->Version, QStringLiteral("3.1")) < 0);
        notify->StartUpdate();
    }
    // Projects up to and including 1.5 have old page data cleared first, before the page upgrade
    // goes through the archive.
    if (CompareVersion(ProjectParam()->Version, QStringLiteral("1.5")) <= 0)
        ClearOldPageData(FDocumentStrategy.get());
    return UpgradeProjectPages(FDocumentStrategy.get(),
                               [this](int AStage, int ATotal, int ACurrent) { DoUpdateProgress(AStage, ATotal, ACurrent); });
}

void TWireDocument::LoadUpgradedPages(const QStringList& AIDs)
{
    int found = 0;
    for (const QString& id : AIDs) {
        TWireAbstractNode* node = FindNodeByID(id);
        auto* page = dynamic_cast<TWireAbstractPage*>(node);
        if (!page) {
            TLogger::GetInstance()->Warn(QStringLiteral("page id = ") + id + QStringLiteral(" does not exist."));
            continue;
        }
        page->LoadPage();
        DoUpdateProgress(2, int(AIDs.size()), ++found);
    }
    // IDs without a page are skipped and not counted, so the loop can end short of its total. This
    // call with a total of 0 brings the bar to 85 all the same.
    DoUpdateProgress(2, 0, 0);
}

void TWireDocument::LoadIndexXml()
{
    if (!FDocumentStrategy->IsExist(IndexEntryName))
        throw Exception(QStringLiteral("Project Main.wfk file not exists."));
    auto index = std::make_unique<pugi::xml_document>();
    LoadProjectXml(*index, FDocumentStrategy->LoadResource(IndexEntryName));
    if (!index->document_element())
        throw EProjectFormatError(QStringLiteral("The project index is empty."));
    // The member is replaced after the index has been parsed and has a root element, so a failed
    // load does not leave a half-read document in it.
    FXmlDocument = std::move(index);
}

void TWireDocument::LoadResourcesToDataStore()
{
    // Image assets are left out: ReadImagesIndex writes them to the cache folder, and holding them
    // here too would cost memory for nothing.
    for (const QString& name : FDocumentStrategy->GetFileNames())
        if (!name.startsWith(AssetFolderName))
            FDocumentDataStore->AddResource(name, FDocumentStrategy->LoadResource(name));
}

void TWireDocument::CheckEmptyPageSourceAndNewPageSource()
{
    FMissingPageEntries.clear();
    TraverseAllNodes(
        [this](TWireAbstractNode* ANode) {
            // The cast relies on the type set passed to the traversal, which lets through pages
            // and masters but no module nodes.
            auto* page = static_cast<TWireAbstractPage*>(ANode);
            const QString path = page->GetPath();
            if (!FDocumentDataStore->IsExist(path)) {
                // A page that the index lists but the archive lacks does not stop the open. Its
                // path is noted and the page starts out new.
                FMissingPageEntries << path;
                page->CreateNew();
                return;
            }
            // A damaged page must stop the open: saving the project later would carry
            // the damage on unseen.
            std::unique_ptr<TWireAbstractPageDocument> scratch = page->CreatePageDocument();
            // A test parse into a document that is dropped at the end of the visit. The page
            // itself stays unloaded, so checking a large project does not keep its pages in
            // memory.
            try {
                scratch->LoadFromStream(FDocumentDataStore->LoadResource(path));
            } catch (const Exception& e) {
                throw EProjectFormatError(QStringLiteral("The page data \"%1\" is damaged: %2").arg(path, e.Message()));
            }
        },
        PageAndMasterTypes, true);
}

void TWireDocument::ReadConfigFiles()
{
    // An absent entry and an empty one are different answers: the first gives no value, the second
    // an empty byte array.
    const auto entry = [this](const QString& AName) -> std::optional<QByteArray> {
        if (!FDocumentStrategy->IsExist(AName))
            return std::nullopt;
        return FDocumentStrategy->LoadResource(AName);
    };
    if (const auto preview = entry(PreviewEntryName))
        TWirePreviewParamWrapper(PreviewParam()).ReadParams(preview);
    if (const auto colors = entry(ColorsEntryName))
        TWireColorParamWrapper(ColorParams()).ReadParams(colors);
    // Unlike the two readers above, this one is called without an entry too and then gets an empty
    // optional.
    if (FDocumentType == TDocumentType::dtNormal && FOpenPlatform == TDocumentOpenPlatform::opDesktop)
        TWireComLinkSourceWrapper(this).ReadParams(entry(LinkSourceEntryName));
}

void TWireDocument::StorePageToDataStore(TWireAbstractPage* APage)
{
    // The content of an unloaded page is already in the store in its stored form.
    if (!APage->IsLoaded())
        return;
    // The order matters. SavePageImages turns cache paths into keys, the XML is written with those
    // keys, and ResolvePageImages turns them back into paths for the page in memory. Writing first
    // would store paths that mean nothing on another machine.
    SavePageImages(APage, false);
    FDocumentDataStore->AddResource(APage->GetPath(), APage->SaveToStream());
    ResolvePageImages(APage);
}

void TWireDocument::DoOpenAfterSaveAllPageToDataStore()
{
    // At least 1, since StagePercent takes a total of 0 as finished and would show 100 from the
    // first node on.
    const int total = qMax(1, GetAllPageCount());
    int index = 0;
    TraverseAllNodes(
        [&](TWireAbstractNode* ANode) {
            auto* page = static_cast<TWireAbstractPage*>(ANode);
            if (page->IsPage())
                ++index;
            if (page->IsLoaded()) {
                StorePageToDataStore(page);
                page->RecyclePage();
            }
            DoUpdateProgress(3, total, index);
        },
        PageAndMasterTypes, true);
    DoUpdateProgress(3, 0, 0);
}

void TWireDocument::SavePageToDataStore(TWireAbstractPage* APage)
{
    // A guard more than a save: null and unloaded pages pass without any work, while a loaded one
    // raises, because its content would otherwise be lost unseen.
    if (APage && APage->IsLoaded())
        throw EAssertionFailed(QStringLiteral("A loaded page cannot be unloaded by the page set."));
}

void TWireDocument::ResetAllNodeModified()
{
    // Clearing the flags is bookkeeping and no edit, so listeners are not told about it.
    TNotificationSuspension suspension(this);
    TraverseAllNodes([](TWireAbstractNode* ANode) { ANode->SetIsModified(false); }, AllNodeTypes, true);
    MainModule()->SetIsModified(false);
    MasterModule()->SetIsModified(false);
    TrashModule()->SetIsModified(false);
}

void TWireDocument::UpdateTitleByFileName(const QString& AFileName)
{
    TWireProjectParam* param = ProjectParam();
    // The title stays when no file name was given, when it already matches, or when the name
    // equals the one kept in Filename_2_2_8_version. Otherwise the file was renamed outside the
    // program, and its new name becomes the title.
    if (AFileName.isEmpty() || AFileName == param->Title || AFileName == param->Filename_2_2_8_version)
        return;
    param->Filename_2_2_8_version.clear();
    param->Title = AFileName;
    MainModule()->SetTitle(AFileName);
}

void TWireDocument::SetLastOpenPage(TWirePage* APage)
{
    // Acts for a page that already carries the flag and takes the flag from the other pages, so
    // that one page at most keeps it.
    if (!APage || !APage->IsLastOpen())
        return;
    TraverseAllNodes(
        [APage](TWireAbstractNode* ANode) {
            auto* page = static_cast<TWirePage*>(ANode);
            if (page != APage && page->IsLastOpen())
                page->SetIsLastOpen(false);
        },
        {TNodeDataType::ndtPageData}, true);
}

// ---- write ------------------------------------------------------------------------------

QList<TWireAbstractNode*> TWireDocument::InternalExtractSaveNodes(bool IsAlwaySave) const
{
    // The list is fixed before anything is written, because the save clears the very flags that
    // select the nodes.
    QList<TWireAbstractNode*> nodes;
    TraverseAllNodes(
        [&](TWireAbstractNode* ANode) {
            if (IsAlwaySave || ANode->IsModified())
                nodes.append(ANode);
        },
        AllNodeTypes, true);
    return nodes;
}

void TWireDocument::Write(QByteArray* AStream, bool IsAlwaySave, bool IsUpdateModified)
{
    InternalWrite(AStream, IsAlwaySave, false, InternalExtractSaveNodes(IsAlwaySave), IsUpdateModified);
}

void TWireDocument::ExtractPagesData(QByteArray* AStream, const QStringList& APageArray,
                                     const QStringList& AMasterArray)
{
    // IDs that are not found are skipped. With the last argument false, the modified flags and the
    // list of removed pages stay for the next ordinary save.
    QList<TWireAbstractNode*> nodes;
    for (const QString& id : APageArray)
        if (TWireAbstractNode* node = MainModule()->FindNodeByID(id))
            nodes.append(node);
    for (const QString& id : AMasterArray)
        if (TWireAbstractNode* node = MasterModule()->FindNodeByID(id))
            nodes.append(node);
    InternalWrite(AStream, false, true, nodes, false);
}

void TWireDocument::InternalWrite(QByteArray* AStream, bool IsAlwaySave, bool AExtractMode,
                                  const QList<TWireAbstractNode*>& ANodes, bool IsUpdateModified)
{
    FOpenMode = TDocumentOpenMode::omReadWrite;
    SetDocumentStatus(TDocumentStatus::dsSaving);
    try {
        TArchiveAccess access([&] { BeginArchiveAccess(AStream); }, [&](bool ACommit) { EndArchiveAccess(ACommit); });
        // Pages go first because saving one can add images to the document's list, and the index
        // written at the end has to name them.
        for (TWireAbstractNode* node : ANodes)
            if (auto* page = dynamic_cast<TWireAbstractPage*>(node))
                SaveNodeData(page, IsAlwaySave);
        if (IsUpdateModified) {
            // Both lists are what a failed save is undone from. They are emptied first so that
            // they describe this save and not an earlier one.
            FPreviousModified.clear();
            FPreviousRemoved.clear();
            for (TWireAbstractNode* node : ANodes)
                if (node->IsModified()) {
                    // The ID is noted before the flag is cleared; afterwards nothing would tell
                    // which nodes had been modified.
                    FPreviousModified.append(node->ID());
                    node->SetIsModified(false);
                    node->SetIsSpecialModified(false);
                }
            MainModule()->SetIsModified(false);
            MasterModule()->SetIsModified(false);
            TrashModule()->SetIsModified(false);
            RemoveDeletedEntries();
            // Runs after the pages were saved, when the lists of the loaded ones match their XML,
            // and before the index is written, so that dropped images do not appear in it.
            CleanupUnusedImages();
        }
        WriteIndexAndConfig(AExtractMode);
    } catch (...) {
        FOpenMode = TDocumentOpenMode::omRead;
        SetDocumentStatus(TDocumentStatus::dsNormal);
        FXmlDocument.reset();
        // Reached as well when the commit itself fails, since the guard ends inside the try block.
        // The flags cleared above are then set again, and the changes still count as unsaved.
        RestoreBeforeSaveNodeModified();
        throw;
    }
    FOpenMode = TDocumentOpenMode::omRead;
    SetDocumentStatus(TDocumentStatus::dsNormal);
}

void TWireDocument::SaveNodeData(TWireAbstractPage* APage, bool IsAlwaySave)
{
    const QString thumbPath = APage->GetThumbPath();
    // There are three cases. A thumbnail that was not loaded is copied from the store when it
    // exists there, a loaded one with a real size replaces the archive's entry, and a loaded but
    // empty one leaves that entry alone.
    if (!APage->IsLoadedThumb()) {
        if (FDocumentDataStore->IsExist(thumbPath))
            FDocumentStrategy->AddResource(thumbPath, FDocumentDataStore->LoadResource(thumbPath));
    } else if (!APage->Thumb().isNull() && APage->Thumb().width() > 0 && APage->Thumb().height() > 0) {
        FDocumentStrategy->RemoveResource(thumbPath);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        APage->Thumb().save(&buffer, "PNG");
        FDocumentStrategy->AddResource(thumbPath, png);
    }
    SavePageImages(APage, IsAlwaySave);
    FDocumentStrategy->AddResource(APage->GetPath(), APage->SaveToStream());
    // An unloaded page had no paths turned into keys, so there is nothing to turn back.
    if (APage->IsLoaded())
        ResolvePageImages(APage);
}

void TWireDocument::RemoveDeletedEntries()
{
    // The copy is what RestoreBeforeSaveNodeModified puts back when the save fails later on.
    FPreviousRemoved = RemoveItems();
    for (const QString& id : RemoveItems()) {
        // The paths are built directly: making a temporary node would raise tree events.
        QString path = QStringLiteral("WFX/") + id + QStringLiteral(".wfx");
        // The ID does not tell a page from a master. An ID "A1" is looked for as "WFX/A1.wfx"
        // first, and without that entry it is taken as "Master/A1.wfx".
        if (!FDocumentStrategy->IsExist(path))
            path = QStringLiteral("Master/") + id + QStringLiteral(".wfx");
        const QString thumbPath = ThumbFolderName + QLatin1Char('/') + id + QStringLiteral(".png");
        for (const QString& entry : {path, thumbPath}) {
            FDocumentStrategy->RemoveResource(entry);
            // Removed from the store as well, which would otherwise go on offering the deleted
            // page's data.
            FDocumentDataStore->RemoveResource(entry);
        }
    }
    RemoveItems().clear();
}

void TWireDocument::CreateIndexXml(const QString& AID, const QString& ATitle)
{
    // Builds a bare skeleton with all sections present, even those that will stay empty. The
    // wrappers called by WriteIndexAndConfig fill it in.
    FXmlDocument = std::make_unique<pugi::xml_document>();
    pugi::xml_node root = FXmlDocument->append_child("project");
    WriteXmlAttrStr(root, "version", QLatin1String(CurrentProjectVersion));
    WriteXmlAttrStr(root, "name", ATitle);
    WriteXmlAttrStr(root, "ID", AID);
    pugi::xml_node params = root.append_child("params");
    params.append_child("pageParam");
    params.append_child("projectParam");
    WriteXmlAttrStr(params.append_child("previewParam"), "version", PreviewParam()->FVersion);
    WriteXmlAttrStr(params.append_child("colorParam"), "version", ColorParams()->FVersion);
    for (const char* name : {"pages", "trash", "deletes", "masters", "images"})
        root.append_child(name);
}

void TWireDocument::WriteIndexAndConfig(bool AExtractMode)
{
    // The main module's title is the leading one. It is copied before the skeleton is built, so
    // that the root's "name" and the project parameters agree.
    ProjectParam()->Title = MainModule()->Title();
    CreateIndexXml(ProjectParam()->ID, ProjectParam()->Title);
    {
        const std::unique_ptr<pugi::xml_document> index = std::move(FXmlDocument);
        pugi::xml_node root = index->document_element();
        TWirePageParamWrapper(PageParam(), root).WriteParams();
        TWireProjectParamWrapper(ProjectParam(), root).WriteParams();
        TWireMainDataWrapper(this, root).WriteParams();
        TWireMainRecoveryDataWrapper(this, root).WriteParams();
        TWireMasterDataWrapper(this, root).WriteParams();
        TWireDeletedDataWrapper(this, root).WriteParams();
        TWireImagesWrapper(FImageList.get(), root).WriteParams();
        if (ProjectParam()->ProjectType == TWireProjectType::ptTeamProject) {
            TWireEnterpriseInfoWrapper(EnterpriseParams(), root).WriteParams();
            // Deleted records go back into the tree lists for the server.
            if (AExtractMode)
                MoveDeletedIntoTree(root);
        }
        FDocumentStrategy->AddResource(IndexEntryName, SaveProjectXml(*index));
    }
    // An extract carries its pages and the index, without the preview, colour and link source
    // settings.
    if (AExtractMode)
        return;
    FDocumentStrategy->AddResource(PreviewEntryName, TWirePreviewParamWrapper(PreviewParam()).WriteParams());
    FDocumentStrategy->AddResource(ColorsEntryName, TWireColorParamWrapper(ColorParams()).WriteParams());
    try {
        // Just EIngoreInfoError is taken as the sign to leave the sources out; another exception
        // fails the save.
        FDocumentStrategy->AddResource(LinkSourceEntryName, TWireComLinkSourceWrapper(this).WriteParams());
    } catch (const EIngoreInfoError&) {
        // Too many sources to be worth storing: the next open rebuilds them.
        FDocumentStrategy->RemoveResource(LinkSourceEntryName);
    }
}

void TWireDocument::RestoreBeforeSaveNodeModified()
{
    {
        TNotificationSuspension suspension(this);
        for (const QString& id : FPreviousModified) {
            TWireAbstractNode* node = FindNodeByID(id);
            // A node may sit in the trash by now, so that module is searched when the first lookup
            // finds nothing. An ID found in neither is skipped.
            if (!node)
                node = TrashModule()->FindNodeByID(id);
            if (!node)
                continue;
            node->SetIsModified(true);
            node->SetIsSpecialModified(true);
        }
    }
    // The suspension ended with the block above, so marking the modules is not silenced the way
    // the node flags were.
    MainModule()->SetIsModified(true);
    MasterModule()->SetIsModified(true);
    FPreviousModified.clear();
    // The entries of removed pages are still in the archive the failed save did not
    // replace: the next save removes them again.
    for (const QString& id : std::as_const(FPreviousRemoved))
        if (!RemoveItems().contains(id))
            RemoveItems().append(id);
    FPreviousRemoved.clear();
}

// ---- image assets -----------------------------------------------------------------------

QString TWireDocument::ImageCacheFolder() { return GetTempFolder() + QLatin1Char('/') + AssetFolderName; }

bool TWireDocument::IsValidImageKey(const QString& AKey)
{
    // The pattern takes 32 upper-case hex digits and an optional extension of 1 to 16 letters or
    // digits. "0123456789ABCDEF0123456789ABCDEF.png" matches; "../a.png" does not, as there is no
    // room for a slash or a second dot.
    static const QRegularExpression pattern(QStringLiteral("^[0-9A-F]{32}(\\.[A-Za-z0-9]{1,16})?$"));
    return pattern.match(AKey).hasMatch();
}

QString TWireDocument::ImageKeyOfFile(const QString& AFileName)
{
    const QString suffix = QFileInfo(AFileName).suffix();
    // The key follows from the content: the same picture in two files with equal suffixes gives
    // one key and is stored once. The same bytes under ".png" and ".PNG" give two.
    return GetFileMD5(AFileName) + (suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix);
}

void TWireDocument::ExtractAssetToCache(const QString& AKey, const QString& APath)
{
    const QByteArray bytes = FDocumentStrategy->LoadResource(AssetEntryName(AKey));
    // Other running instances share the cache: the file appears whole or not at all.
    const auto writeOnce = [&] {
        EnsureDirectory(QFileInfo(APath).absolutePath());
        // The temporary file is made beside its target because a rename works in one step just
        // within a file system.
        QTemporaryFile temp(APath + QStringLiteral(".XXXXXX"));
        temp.setAutoRemove(true);
        if (!temp.open() || temp.write(bytes) != bytes.size() || !temp.flush())
            throw ETavrenError(temp.errorString());
        temp.close();
        // std::rename is called directly, as QFile::rename refuses a target that already exists.
        if (std::rename(QFile::encodeName(temp.fileName()).constData(), QFile::encodeName(APath).constData()) != 0)
            throw ETavrenError(QString::fromLocal8Bit(std::strerror(errno)));
        // The file now bears its final name, so the temporary object gives up its claim to delete
        // it.
        temp.setAutoRemove(false);
    };
    try {
        writeOnce();
    } catch (const Exception& e) {
        TLogger::GetInstance()->Error(QStringLiteral("ReadImagesIndex ") + e.Message());
        QThread::msleep(1);
        // When the file is there after a failure, another instance has put it in place and the job
        // is done. Otherwise one more try is made, and its failure ends the open with a message
        // for the user.
        if (!QFileInfo::exists(APath)) {
            try {
                writeOnce();
            } catch (const Exception& again) {
                TLogger::GetInstance()->Error(QStringLiteral("ReadImagesIndex ") + again.Message());
                throw ETavrenError(MessageTexts[msgProjectOpenErrorByExtractImage] + again.Message());
            }
        }
    }
    QFile file(APath);
    // The file's age decides when it is extracted again; a fresh copy starts the count.
    if (!file.open(QIODevice::ReadWrite)
        || !file.setFileTime(QDateTime::currentDateTimeUtc(), QFileDevice::FileModificationTime))
        TLogger::GetInstance()->Error(QStringLiteral("set file create time error. path = ") + APath);
}

void TWireDocument::ReadImagesIndex()
{
    // Keys to drop are gathered first and removed at the end, so the list does not change while
    // its keys are being worked through.
    QStringList removals;
    const QString folder = ImageCacheFolder();
    for (const QString& key : FImageList->Keys()) {
        // Keys come from the file: only a digest key may name a file in the cache.
        if (!IsValidImageKey(key) || !FDocumentStrategy->IsExist(AssetEntryName(key))) {
            removals.append(key);
            continue;
        }
        const QString path = folder + QLatin1Char('/') + key;
        const QFileInfo info(path);
        if (info.exists()) {
            const qint64 age = info.lastModified().msecsTo(QDateTime::currentDateTime());
            // The absolute value also catches files dated in the future, for instance after the
            // clock was set back. A file changed four days ago has an age of 345,600,000 ms, which
            // is over the limit, so it is removed and extracted anew.
            if (qAbs(age) > CacheKeepMs)
                QFile::remove(path);
        }
        // Covers a file that was just removed and one that was never there. When the removal
        // failed, the old file still exists and is used as it is.
        if (!QFileInfo::exists(path))
            ExtractAssetToCache(key, path);
        FImageList->Items(key)->CachePath = path;
    }
    // A second look, since other instances share the folder and a file may have gone since the
    // first loop. Its key is dropped too.
    for (const QString& key : FImageList->Keys())
        if (!QFileInfo::exists(FImageList->Items(key)->CachePath) && !removals.contains(key))
            removals.append(key);
    for (const QString& key : removals)
        FImageList->Remove(key);
}

std::shared_ptr<TImageCacheEntity> TWireDocument::CreateImageEntity(const QString& AFileName)
{
    auto entity = std::make_shared<TImageCacheEntity>();
    entity->Key = ImageKeyOfFile(AFileName);
    const QString path = ImageCacheFolder() + QLatin1Char('/') + entity->Key;
    EnsureDirectory(ImageCacheFolder());
    // Works on a copy in the cache, so the image stays available when the user moves or deletes
    // the original. The entity is not yet in FImageList; the caller adds it.
    CopyFileForce(AFileName, path);
    entity->CachePath = path;
    return entity;
}

void TWireDocument::SaveImageEntityToZip(const TImageCacheEntity& AEntity)
{
    const QString name = AssetEntryName(AEntity.Key);
    // The key is a digest of the content, so an entry of that name already holds the same bytes
    // and need not be written again.
    if (FDocumentStrategy->IsExist(name))
        return;
    if (QFileInfo::exists(AEntity.CachePath)) {
        FDocumentStrategy->AddResource(name, ReadFileBytes(AEntity.CachePath));
        return;
    }
    // A lost cache file does not stop the save: it is logged and reported, and the archive goes
    // without that asset.
    TLogger::GetInstance()->Error(QStringLiteral("save image file not exist, path = ") + AEntity.CachePath);
    TWireLogger::Submit(QStringLiteral("SaveImageEntityToZip"), QStringLiteral("file not exist, path = ") + AEntity.CachePath);
}

void TWireDocument::SavePageImages(TWireAbstractPage* APage, bool IsAlwaySave)
{
    Q_UNUSED(IsAlwaySave);
    // A page that is not loaded already holds keys in its stored XML and its list; only
    // its assets may be missing from the archive.
    if (!APage->IsLoaded()) {
        for (const QString& key : APage->ImageList()->Keys())
            if (TImageCacheEntity* entity = FImageList->Items(key))
                SaveImageEntityToZip(*entity);
        return;
    }
    // Rebuilt from the XML, so an image deleted from the page falls out of its list.
    // CleanupUnusedImages counts by these lists.
    APage->ImageList()->Clear();
    for (const pugi::xpath_node& found : UrlNodes(APage->LoadedPageDocument())) {
        const pugi::xml_node node = found.node();
        const QString text = XmlNodeText(node);
        const QFileInfo info(text);
        // Skips empty text, keys and other relative text, and paths that do not lead to a file.
        // Such text stays in the XML unchanged.
        if (text.isEmpty() || !info.isAbsolute() || !info.isFile())
            continue;
        const QString key = ImageKeyOfFile(text);
        std::shared_ptr<TImageCacheEntity> entity = FImageList->Entity(key);
        // An image new to the document is copied to the cache and stored in the archive. A known
        // one reuses its entity, and its asset is added if the archive lacks it.
        if (!entity) {
            entity = CreateImageEntity(text);
            SaveImageEntityToZip(*entity);
            FImageList->Add(key, entity);
        } else {
            SaveImageEntityToZip(*entity);
        }
        SetNodeText(node, key);
        // Two components may show the same picture: both nodes get the key, but the page lists it
        // once.
        if (!APage->ImageList()->Contain(key))
            APage->ImageList()->Add(key, entity);
    }
}

void TWireDocument::ResolvePageImages(TWireAbstractPage* APage)
{
    const QString folder = ImageCacheFolder();
    for (const pugi::xpath_node& found : UrlNodes(APage->LoadedPageDocument())) {
        const pugi::xml_node node = found.node();
        const QString text = XmlNodeText(node);
        if (text.isEmpty())
            continue;
        const QFileInfo info(text);
        // Text is resolved by key alone. An absolute path to something that exists is blanked and
        // not taken over.
        if (info.isAbsolute() && info.exists()) {
            SetNodeText(node, QString());
            continue;
        }
        QString path;
        // The document's list is asked first. A key missing there can still be found in the cache
        // folder, provided that it has the form of a digest key.
        if (TImageCacheEntity* entity = FImageList->Items(text))
            path = entity->CachePath;
        else if (IsValidImageKey(text))
            path = folder + QLatin1Char('/') + text;
        // The node ends up with the path of an existing file or with empty text, so no component
        // is sent to a file that is gone.
        SetNodeText(node, !path.isEmpty() && QFileInfo::exists(path) ? path : QString());
    }
}

void TWireDocument::CleanupUnusedImages()
{
    // Counts start at zero and go up by one for each page that lists the key, so an image on three
    // pages has 3. Images left at 0 are dropped.
    FImageList->ResetImageReferenceCount();
    TraverseAllNodes(
        [this](TWireAbstractNode* ANode) {
            for (const QString& key : static_cast<TWireAbstractPage*>(ANode)->ImageList()->Keys())
                if (TImageCacheEntity* entity = FImageList->Items(key))
                    ++entity->UseCount;
        },
        PageAndMasterTypes, true);
    FImageList->ClearImagesByReferenceCount([this](const QString& AKey) {
        // Without an open archive just the list in memory is cleaned, as there is no entry that
        // could be removed.
        if (FArchiveOpen)
            FDocumentStrategy->RemoveResource(AssetEntryName(AKey));
    });
}

// ---- team merges ------------------------------------------------------------------------

std::optional<QByteArray> TWireDocument::LoadIndexStream()
{
    try {
        // A missing index and an unreadable one both come back as no value; the second is logged
        // as well.
        if (!FDocumentStrategy->IsExist(IndexEntryName))
            return std::nullopt;
        return FDocumentStrategy->LoadResource(IndexEntryName);
    } catch (const Exception&) {
        LogHandledException(QStringLiteral("TWireDocument.LoadIndexStream"));
        return std::nullopt;
    }
}

void TWireDocument::MergeDeletedIntoIndex(QByteArray& AStream)
{
    try {
        pugi::xml_document index;
        LoadProjectXml(index, AStream);
        // The bytes are replaced when records were really moved; otherwise the index is returned
        // as it was read.
        if (MoveDeletedIntoTree(index.document_element()))
            AStream = SaveProjectXml(index);
    } catch (const Exception&) {
        // The index stays as it was.
        LogHandledException(QStringLiteral("TWireDocument.MergeDeletedIntoIndex"));
    }
}

std::optional<QByteArray> TWireDocument::EnterpriseGetMainIndexFilePath(QByteArray* AStream)
{
    FOpenMode = TDocumentOpenMode::omReadWrite;
    std::optional<QByteArray> index;
    try {
        TArchiveAccess access([&] { BeginArchiveAccess(AStream); }, [&](bool ACommit) { EndArchiveAccess(ACommit); });
        index = LoadIndexStream();
    } catch (...) {
        FOpenMode = TDocumentOpenMode::omRead;
        throw;
    }
    FOpenMode = TDocumentOpenMode::omRead;
    // Done on the extracted bytes after the archive was closed, so the merged lists go to the
    // caller while the archive keeps its own index.
    if (index)
        MergeDeletedIntoIndex(*index);
    return index;
}

void TWireDocument::ExtractDeleteData(QByteArray& AIndexStream)
{
    try {
        pugi::xml_document index;
        LoadProjectXml(index, AIndexStream);
        ExtractDeletedRecords(index.document_element());
        // Assigned as the last step, so the caller's bytes are unchanged when parsing or
        // extracting fails.
        AIndexStream = SaveProjectXml(index);
    } catch (const Exception&) {
        throw ETavrenError(QStringLiteral("TWireDocument.ExtractDeleteData Error."));
    }
}

void TWireDocument::MergeLocalTrash(QByteArray& AIndexStream)
{
    // Reads from the archive of the current access, so this has to be called between begin and
    // end.
    const std::optional<QByteArray> local = LoadIndexStream();
    if (!local)
        throw ETavrenError(QStringLiteral("TWireDocument.MergeLocalTrash main.wfk missing."));
    try {
        pugi::xml_document own;
        LoadProjectXml(own, *local);
        pugi::xml_document index;
        LoadProjectXml(index, AIndexStream);
        // The merged index replaces the local one, and the local trash would be lost with it
        // unless it were copied over. A local index without a trash section adds nothing.
        if (const pugi::xml_node trash = own.document_element().child("trash"))
            index.document_element().append_copy(trash);
        AIndexStream = SaveProjectXml(index);
        FDocumentStrategy->AddResource(IndexEntryName, AIndexStream);
    } catch (const Exception&) {
        throw ETavrenError(QStringLiteral("TWireDocument.MergeLocalTrash DoMergeIndex Error."));
    }
}

void TWireDocument::MergeIndex(QByteArray AIndexStream)
{
    // The parameter is taken by value because both steps rewrite it. The deleted records are taken
    // out before the local trash is added, so the first step does not see the local part.
    ExtractDeleteData(AIndexStream);
    MergeLocalTrash(AIndexStream);
}

void TWireDocument::EnterpriseUpdateIndexData(QByteArray* AStream, const QByteArray& AIndexStream)
{
    EnterpriseUpdatePagesData(AStream, AIndexStream, QStringList(), true);
}

void TWireDocument::EnterpriseUpdatePagesData(QByteArray* AStream, const QByteArray& AUpdateStream,
                                              const QStringList& ARemovePages, bool AIsIndexFile,
                                              const std::function<void(int, int)>& AProgress)
{
    FOpenMode = TDocumentOpenMode::omReadWrite;
    try {
        TArchiveAccess access([&] { BeginArchiveAccess(AStream); }, [&](bool ACommit) { EndArchiveAccess(ACommit); });
        if (AIsIndexFile) {
            MergeIndex(AUpdateStream);
        } else {
            const TZipArchive update(AUpdateStream, false);
            const QStringList names = update.Names();
            int done = 0;
            for (const QString& name : names) {
                // The index is the one entry that is merged and not copied, since local trash has
                // to survive the update. Other entries replace those of the same name.
                if (name == IndexEntryName)
                    MergeIndex(update.Read(name));
                else
                    FDocumentStrategy->AddResource(name, update.Read(name));
                if (AProgress)
                    AProgress(++done, int(names.size()));
            }
        }
        for (const QString& id : ARemovePages) {
            // A page in the local trash can still be restored by the user, so its data stays
            // although the update removes it.
            if (TrashModule()->FindNodeByID(id))
                continue;
            QString path = QStringLiteral("WFX/") + id + QStringLiteral(".wfx");
            if (!FDocumentStrategy->IsExist(path))
                path = QStringLiteral("Master/") + id + QStringLiteral(".wfx");
            FDocumentStrategy->RemoveResource(path);
            FDocumentStrategy->RemoveResource(ThumbFolderName + QLatin1Char('/') + id + QStringLiteral(".png"));
        }
    } catch (...) {
        FOpenMode = TDocumentOpenMode::omRead;
        throw;
    }
    FOpenMode = TDocumentOpenMode::omRead;
}
