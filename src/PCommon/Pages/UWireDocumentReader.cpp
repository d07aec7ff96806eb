/*
 * Moves a project between its XML text and the in-memory document. The index wrappers work on a
 * root node that belongs to the caller's pugixml document: ReadParams fills a parameter object,
 * image list or node tree from it, and WriteParams rebuilds the matching element. The wrappers for
 * preview settings, favourite colours and link sources handle whole texts instead, parsing bytes
 * with LoadProjectXml and returning bytes from SaveProjectXml. Pages and masters must be in the
 * document before link sources are read, because those are attached to pages looked up by ID.
 * Attribute names and fallbacks in a reader have to stay in step with its writer.
 */
#include "PCommon/Pages/UComDataUpdateSupport.h"
#include "PCommon/Pages/UWireDocumentReader.h"

#include <QLocale>
#include <QSet>
#include <QStringList>
#include <sstream>

#include "PCommon/Language/UMessageID.h"
#include "PCommon/Pages/UWireAbstractDocument.h"
#include "Tavren/Tavren.Error.h"
#include "Tavren/Tavren.SystemUtils.h"
#include "Tavren/USysUtils.h"
#include "Tavren/Tavren.HandledException.h"

using comdataupdate::ChildOrNew;

namespace {

constexpr unsigned ProjectXmlFormat = pugi::format_indent | pugi::format_write_bom | pugi::format_no_declaration;
// Shared by both directions of the date conversion. It holds whole seconds and no time zone, so
// milliseconds are lost on a save and reload.
const QString DateFormat = QStringLiteral("yyyy-MM-dd hh:mm:ss");
// An average over the project, not a limit for a single page; the link source writer multiplies it
// by the number of pages.
constexpr int MaxLinkSourcesPerPage = 30;

// Called from the constructors, so a wrapper without its target cannot come into being and the
// read and write methods may use their pointers untested.
void Require(bool ACondition, const char* AWhat)
{
    if (!ACondition)
        throw EAssertionFailed(QStringLiteral("Index reader without its %1 (PCommon/Pages/UWireDocumentReader)")
                                   .arg(QLatin1String(AWhat)));
}

// Used for IDs and names, where stray blanks around the value would make a later lookup by ID
// miss.
QString AttrTrimmed(const pugi::xml_node& ANode, const char* AName)
{
    return TrimBlank(ReadXmlAttrStr(ANode, AName));
}

// Colours are stored as the unsigned value of the ARGB word; a wider number keeps its
// low 32 bits.
TAlphaColor AttrColor(const pugi::xml_node& ANode, const char* AName, qint64 ADefault)
{
    // The default takes the same path as stored text: it is turned into digits and parsed again,
    // so one conversion serves both.
    const QString text = ReadXmlAttrStr(ANode, AName, QString::number(ADefault)).trimmed();
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
    // The mask lets signed and unsigned spellings meet: 4294967295 and -1 both give 0xFFFFFFFF,
    // while 4294967296 gives 0.
    return TAlphaColor(quint64(value) & 0xFFFFFFFFu);
}

// The cast to quint32 keeps the number positive. Opaque black, 0xFF000000, is written as
// 4278190080, which AttrColor reads back to the same word.
void WriteAttrColor(pugi::xml_node ANode, const char* AName, TAlphaColor AColor)
{
    WriteXmlAttrStr(ANode, AName, QString::number(quint32(AColor)));
}

// Blank text counts as 0, but text that is present must be a valid 32-bit number: "12" gives 12,
// while "12a" and "3000000000" throw.
int AttrInt(const pugi::xml_node& ANode, const char* AName)
{
    const QString text = ReadXmlAttrStr(ANode, AName).trimmed();
    if (text.isEmpty())
        return 0;
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
    return value;
}

// Parses the "(width,height)" form. "(800,600)" loses its first and last character, the comma is
// found at index 3, and the halves give 800 and 600.
QSize ReadPageSize(const QString& AText)
{
    const QString text = AText.trimmed();
    const QString inner = text.size() >= 2 ? text.mid(1, text.size() - 2) : QString();
    const int comma = inner.indexOf(QLatin1Char(','));
    // Both flags start false, so text without a comma skips the conversions and still ends in the
    // exception. A second comma fails too, because "600,1" is no integer.
    bool okW = false, okH = false;
    const int width = comma < 0 ? 0 : inner.left(comma).trimmed().toInt(&okW);
    const int height = comma < 0 ? 0 : inner.mid(comma + 1).trimmed().toInt(&okH);
    if (!okW || !okH)
        throw EConvertError(QStringLiteral("'%1' is not a valid page size").arg(AText));
    return QSize(width, height);
}

// Fallback for a project that stores no page size. A 0 by 0 result means the platform has no
// default, which the project parameter reader turns into an error.
QSize PlatformDefaultPageSize(TWirePlatform APlatform)
{
    switch (APlatform) {
    case TWirePlatform::WtWeb:
        return QSize(1100, 6000);
    case TWirePlatform::WtBlank:
        return QSize(6000, 6000);
    case TWirePlatform::WtDesktop:
        return QSize(800, 600);
    case TWirePlatform::WtMobile:
    case TWirePlatform::WtPad:
        return QSize(360, 640);
    default:
        return QSize(0, 0);
    }
}

// Decides for reader and writer alike whether orientation, screen scale and mobile type are in the
// file; the two must keep asking the same question.
bool IsMobileLike(TWirePlatform APlatform)
{
    return APlatform == TWirePlatform::WtMobile || APlatform == TWirePlatform::WtPad;
}

// Reads the versions of a "params" child; refuses the file when both its version and the
// oldest version that may read it are newer than ours.
pugi::xml_node ReadVersions(pugi::xml_node ARoot, const char* AElement, const char* ACurrent, QString& AVersion,
                            QString& AMinAllowVersion)
{
    const pugi::xml_node node = ChildOrNew(ChildOrNew(ARoot, "params"), AElement);
    const QString current = QLatin1String(ACurrent);
    const QString version = ReadXmlAttrStr(node, "version", QStringLiteral("1.0"));
    // A file that names no minimum gets our own version here, so the second comparison below is 0
    // and the file is accepted however new it is.
    const QString minimum = ReadXmlAttrStr(node, "minAllowVersion", current);
    // With a current version of 2.0, a file of version 3.0 and minimum 1.5 opens, while the same
    // file with minimum 2.1 is refused.
    if (CompareVersion(version, current) > 0 && CompareVersion(minimum, current) > 0)
        throw EIngoreInfoError(MessageTexts[msgProjectOpenErrorByHighVersion]);
    // Assigned after the check, so a refused file leaves the caller's two version strings as they
    // were.
    AVersion = version;
    AMinAllowVersion = minimum;
    return node;
}

// Reads the stamps that team projects keep on pages, folders and masters. Masters pass false for
// the last argument because their date is stored as "createDate", with a capital D, and is read by
// their own wrapper; looking for "createdate" there would replace it with the fallback time.
void ReadTeamStamps(TWireAbstractNode* ANode, const pugi::xml_node& AElement, bool AWithCreateDate)
{
    ANode->SetIsDataModified(ReadXmlAttrBool(AElement, "ismodified", false));
    ANode->SetModifiedDate(ProjectTextToDate(ReadXmlAttrStr(AElement, "modifieddate")));
    if (AWithCreateDate)
        ANode->SetCreateDate(ProjectTextToDate(ReadXmlAttrStr(AElement, "createdate")));
    ANode->SetAuthor(AttrInt(AElement, "author"));
    ANode->SetIsDeleted(ReadXmlAttrBool(AElement, "isdeleted", false));
    ANode->SetSyncVersion(AttrInt(AElement, "syncversion"));
    ANode->SetLastEditor(AttrInt(AElement, "lasteditor"));
}

// An empty list writes no "images" element at all. ReadImageKeys copes with that, since pugixml
// gives an empty range for the children of a missing node.
void WriteImageKeys(const TWireAbstractPage* APage, pugi::xml_node AElement)
{
    if (!APage->ImageList() || APage->ImageList()->Count() == 0)
        return;
    pugi::xml_node images = AElement.append_child("images");
    for (const QString& key : *APage->ImageList())
        WriteXmlAttrStr(images.append_child("image"), "key", key);
}

// Hands the keys to the callback instead of storing them itself. Both callers run this before the
// page is added to its module, so the callback must not expect to find the page in the tree.
void ReadImageKeys(TWireAbstractPage* APage, const pugi::xml_node& AElement, const TImageProc& AImageProc)
{
    if (!AImageProc)
        return;
    for (const pugi::xml_node image : AElement.child("images").children()) {
        const QString key = ReadXmlAttrStr(image, "key");
        if (!key.isEmpty())
            AImageProc(key, APage);
    }
}

// The record's node type is not written. It follows from the enclosing "pages" or "masters"
// element, from which the reader sets it again.
void WriteDeletedRecord(const TWireDeletedNodeData& ARecord, pugi::xml_node AElement)
{
    WriteXmlAttrStr(AElement, "name", ARecord.Title);
    WriteXmlAttrStr(AElement, "ID", ARecord.ID);
    WriteXmlAttrBool(AElement, "isfolder", ARecord.IsFloder);
    WriteXmlAttrBool(AElement, "isdeleted", ARecord.IsDeleted);
    WriteXmlAttrBool(AElement, "ismodified", ARecord.IsModified);
    WriteXmlAttrInt(AElement, "author", ARecord.Author);
    WriteXmlAttrInt(AElement, "syncversion", ARecord.SyncVersion);
    WriteXmlAttrInt(AElement, "lasteditor", ARecord.LastEditor);
    WriteXmlAttrStr(AElement, "createdate", ProjectDateToText(ARecord.CreatedateDate));
    WriteXmlAttrStr(AElement, "modifieddate", ProjectDateToText(ARecord.ModifiedDate));
}

// Appends to the list without clearing it. A missing element arrives as a null node and simply
// yields no records.
void ReadDeletedRecords(const pugi::xml_node& AElement, TWireDeletedNodeList& AList, TNodeDataType AType)
{
    for (const pugi::xml_node child : AElement.children()) {
        if (child.type() != pugi::node_element)
            continue;
        const QString id = AttrTrimmed(child, "ID");
        // The first record with an ID wins, whether it was in the list before the call or came
        // earlier in the file.
        if (TWireDeletedNodesModule::FindNodeData(id, AList))
            continue;
        auto record = std::make_unique<TWireDeletedNodeData>();
        record->ID = id;
        record->Title = ReadXmlAttrStr(child, "name");
        record->IsFloder = ReadXmlAttrBool(child, "isfolder", false);
        record->IsDeleted = ReadXmlAttrBool(child, "isdeleted", false);
        record->IsModified = ReadXmlAttrBool(child, "ismodified", false);
        record->Author = AttrInt(child, "author");
        record->SyncVersion = AttrInt(child, "syncversion");
        record->LastEditor = AttrInt(child, "lasteditor");
        record->CreatedateDate = ProjectTextToDate(ReadXmlAttrStr(child, "createdate"));
        record->ModifiedDate = ProjectTextToDate(ReadXmlAttrStr(child, "modifieddate"));
        // The type comes from the caller, because page and master records use the same element
        // name and attributes.
        record->NodeDataType = AType;
        AList.push_back(std::move(record));
    }
}

// The returned node is a handle into ADocument, so the document has to outlive it. It is meant for
// an empty document, whose first element then becomes the root.
pugi::xml_node NewRootDocument(pugi::xml_document& ADocument, const char* ARoot, const QString& AVersion)
{
    pugi::xml_node root = ADocument.append_child(ARoot);
    WriteXmlAttrStr(root, "version", AVersion);
    return root;
}

} // namespace

// ---- helpers ----------------------------------------------------------------------------

QString TrimBlank(const QString& AText)
{
    // Cuts every code unit up to 0x20 from both ends, control characters included. This differs
    // from QString::trimmed, which goes by Unicode white space: a no-break space (U+00A0) at the
    // edge stays here.
    qsizetype begin = 0;
    qsizetype end = AText.size();
    while (begin < end && AText.at(begin).unicode() <= 0x20)
        ++begin;
    // Testing against begin stops the loop on blank text: the first loop has then moved begin up
    // to end, and the result is empty.
    while (end > begin && AText.at(end - 1).unicode() <= 0x20)
        --end;
    return AText.mid(begin, end - begin);
}

// Compares part by part as numbers, so "2.10" is newer than "2.9". A missing part counts as 0,
// which makes "1" equal to "1.0"; a part that is not a number also counts as 0.
int CompareVersion(const QString& A, const QString& B)
{
    const QStringList a = A.trimmed().split(QLatin1Char('.'));
    const QStringList b = B.trimmed().split(QLatin1Char('.'));
    for (qsizetype i = 0; i < qMax(a.size(), b.size()); ++i) {
        const qint64 x = i < a.size() ? a.at(i).toLongLong() : 0;
        const qint64 y = i < b.size() ? b.at(i).toLongLong() : 0;
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
}

// An invalid date becomes empty text, which ProjectTextToDate later turns into its fallback time,
// so the invalid state does not survive a save.
QString ProjectDateToText(const QDateTime& AValue) { return AValue.toString(DateFormat).trimmed(); }

// Missing or malformed text gives NodeNow() instead of an error, so a damaged date does not keep a
// project from opening. Callers cannot tell the fallback from a stored date.
QDateTime ProjectTextToDate(const QString& AText)
{
    const QDateTime value = QDateTime::fromString(TrimBlank(AText), DateFormat);
    return value.isValid() ? value : NodeNow();
}

// Parses into the caller's document and throws if the text is refused. The parse_doctype flag is
// needed for the check at the end: without it pugixml skips a document type declaration and leaves
// no node to find.
void LoadProjectXml(pugi::xml_document& ADocument, const QByteArray& ABytes)
{
    // Entity declarations could make a small file expand without bound; the project files
    // never carry a document type, so one is refused outright.
    const TXmlReadResult result = ParseBoundedXml(ADocument, ABytes, XmlParseOptions | pugi::parse_doctype);
    // Tested before the overall result because a parse error can also report its offset; the
    // second test passes on the reason for other refusals.
    if (!result.Parsed)
        throw EProjectFormatError(QStringLiteral("XML parse error: %1 (offset %2)")
                               .arg(QString::fromUtf8(result.Parsed.description()))
                               .arg(result.Parsed.offset));
    if (!result)
        throw EProjectFormatError(result.Reason());
    // A document type declaration stands beside the root element, so looking at the document's
    // direct children is enough.
    for (const pugi::xml_node child : ADocument.children())
        if (child.type() == pugi::node_doctype) {
            // Emptied before throwing, so a caller that catches the exception is not left holding
            // the refused tree.
            ADocument.reset();
            throw EProjectFormatError(QStringLiteral("The project file holds a document type declaration."));
        }
}

// The bytes start with the UTF-8 byte order mark, followed directly by the root element, since the
// format flags leave out the XML declaration.
QByteArray SaveProjectXml(const pugi::xml_document& ADocument)
{
    std::ostringstream out;
    ADocument.save(out, "  ", ProjectXmlFormat, pugi::encoding_utf8);
    QByteArray bytes = QByteArray::fromStdString(out.str());
    // pugixml ends the text with a line break after the root; the files carry none.
    while (bytes.endsWith('\n'))
        bytes.chop(1);
    return bytes;
}

// ---- index parts ------------------------------------------------------------------------

TAbstractDocumentIndexReader::TAbstractDocumentIndexReader(pugi::xml_node ARoot) : FRoot(ARoot)
{
    // A null pugixml node accepts reads and writes without complaint, so a missing root would
    // otherwise show up as default values and lost output. FRoot is a handle, and the document
    // behind it must outlive the reader.
    Require(bool(ARoot), "root element");
}

TWirePageParamWrapper::TWirePageParamWrapper(TWirePageParam* AParams, pugi::xml_node ARoot)
    : TAbstractDocumentIndexReader(ARoot), FParams(AParams)
{
    Require(AParams, "page parameters");
}

// Only the versions are kept for this element; the call matters mostly because it throws when the
// page format is too new.
void TWirePageParamWrapper::ReadParams()
{
    ReadVersions(FRoot, "pageParam", CurrentPageVersion, FParams->Version, FParams->MinAllowVersion);
}

// Stamps the current version whatever was read before, since the data is saved in the current
// format. FParams is left unchanged.
void TWirePageParamWrapper::WriteParams()
{
    pugi::xml_node node = ChildOrNew(ChildOrNew(FRoot, "params"), "pageParam");
    ClearXmlNode(node);
    WriteXmlAttrStr(node, "version", QLatin1String(CurrentPageVersion));
    WriteXmlAttrStr(node, "minAllowVersion", QLatin1String(CurrentPageVersion));
}

TWireProjectParamWrapper::TWireProjectParamWrapper(TWireProjectParam* AParams, pugi::xml_node ARoot)
    : TAbstractDocumentIndexReader(ARoot), FParams(AParams)
{
    Require(AParams, "project parameters");
}

void TWireProjectParamWrapper::ReadParams()
{
    // Comes first because it can throw: a project that is too new is refused before a single field
    // of FParams has been changed.
    const pugi::xml_node node =
        ReadVersions(FRoot, "projectParam", CurrentProjectVersion, FParams->Version, FParams->MinAllowVersion);
    // The ID and name are attributes of the root element; the other settings sit on the
    // "projectParam" node.
    FParams->ID = AttrTrimmed(FRoot, "ID");
    FParams->Title = AttrTrimmed(FRoot, "name");

    TWireProjectParams& p = FParams->Params;
    // An unknown or missing platform reads as WtMobile, so such a project also takes the mobile
    // fields below and, if no size is stored, the 360 by 640 default.
    p.WirePlatform = WireEnumFromName<TWirePlatform>(ReadXmlAttrStr(node, "platform"), TWirePlatform::WtMobile);
    // For other platforms the three fields keep the values they had before the call.
    if (IsMobileLike(p.WirePlatform)) {
        p.ScreenOrientation = WireEnumFromName<TWireScreenOrientation>(ReadXmlAttrStr(node, "orientation"),
                                                                       TWireScreenOrientation::WoPortrait);
        p.PageRatio = float(ReadXmlAttrFloat(node, "mobileScreenScale", 0));
        p.FMobileType = WireEnumFromName<TWireMobileType>(ReadXmlAttrStr(node, "mobileType"), TWireMobileType::wmtNone);
    }
    // The "(0,0)" default lets a missing attribute through the parser and on to the platform
    // default: a WtDesktop project without a size gets 800 by 600. Text that is present but
    // malformed throws instead.
    p.FDefaultPageSize = ReadPageSize(ReadXmlAttrStr(node, "pageSize", QStringLiteral("(0,0)")));
    if (p.FDefaultPageSize == QSize(0, 0))
        p.FDefaultPageSize = PlatformDefaultPageSize(p.WirePlatform);
    // Reached when neither the file nor the platform supplies a size. A project without a page
    // size is not opened.
    if (p.FDefaultPageSize == QSize(0, 0))
        throw ETavrenError(MessageTexts[msgProjectOpenErrorByConfigInfo]);
    p.FBackgroundColor = AttrColor(node, "backgroundColor", 0);
    p.FDefaultFontSize = ReadXmlAttrInt(node, "fontSize", 0);
    p.FDefaultFontFamily = ReadXmlAttrStr(node, "fontFamily");
    FParams->ProjectType = WireEnumFromName<TWireProjectType>(ReadXmlAttrStr(node, "projectType"),
                                                              TWireProjectType::ptPersonalProject);
    p.FIsShowIndexTitle = ReadXmlAttrBool(node, "isShowTitleIndex", false);
    FParams->Filename_2_2_8_version = ReadXmlAttrStr(node, "filename_2_2_8");
}

// Writes the identity to the root and the settings to "projectParam". The version goes on both,
// and comes from the current constant instead of FParams->Version.
void TWireProjectParamWrapper::WriteParams()
{
    WriteXmlAttrStr(FRoot, "ID", FParams->ID);
    WriteXmlAttrStr(FRoot, "name", FParams->Title);
    WriteXmlAttrStr(FRoot, "version", QLatin1String(CurrentProjectVersion));
    pugi::xml_node node = ChildOrNew(ChildOrNew(FRoot, "params"), "projectParam");
    // Clears just this node, because its parent "params" also holds the "pageParam" element of
    // TWirePageParamWrapper.
    ClearXmlNode(node);
    const TWireProjectParams& p = FParams->Params;
    WriteXmlAttrStr(node, "version", QLatin1String(CurrentProjectVersion));
    WriteXmlAttrStr(node, "minAllowVersion", QLatin1String(CurrentProjectVersion));
    WriteXmlAttrStr(node, "platform", WireEnumName(p.WirePlatform));
    // Uses the same test as the reader, so the mobile attributes are absent for other platforms.
    if (IsMobileLike(p.WirePlatform)) {
        WriteXmlAttrStr(node, "orientation", WireEnumName(p.ScreenOrientation));
        WriteXmlAttrStr(node, "mobileScreenScale", FloatToStrInv(p.PageRatio));
        WriteXmlAttrStr(node, "mobileType", WireEnumName(p.FMobileType));
    }
    // Must keep the brackets and comma that ReadPageSize takes apart, as in "(360,640)".
    WriteXmlAttrStr(node, "pageSize",
                    QStringLiteral("(%1,%2)").arg(p.FDefaultPageSize.width()).arg(p.FDefaultPageSize.height()));
    WriteAttrColor(node, "backgroundColor", p.FBackgroundColor);
    WriteXmlAttrInt(node, "fontSize", p.FDefaultFontSize);
    WriteXmlAttrStr(node, "fontFamily", p.FDefaultFontFamily);
    WriteXmlAttrStr(node, "projectType", WireEnumName(FParams->ProjectType));
    WriteXmlAttrBool(node, "isShowTitleIndex", p.FIsShowIndexTitle);
    // Left out when empty; a missing attribute and an empty name mean the same to the reader.
    if (!FParams->Filename_2_2_8_version.isEmpty())
        WriteXmlAttrStr(node, "filename_2_2_8", FParams->Filename_2_2_8_version);
}

TWireImagesWrapper::TWireImagesWrapper(TDocumentImageList* AImages, pugi::xml_node ARoot)
    : TAbstractDocumentIndexReader(ARoot), FImages(AImages)
{
    Require(AImages, "image list");
}

void TWireImagesWrapper::ReadParams()
{
    for (const pugi::xml_node child : ChildOrNew(FRoot, "images").children()) {
        const QString key = ReadXmlAttrStr(child, "key");
        // Keys already in the list keep their entity, so reading adds to the list and a key
        // repeated in the file is taken once.
        if (key.isEmpty() || FImages->Contain(key))
            continue;
        // The entity gets just its key here; the index holds no image data.
        auto entity = std::make_shared<TImageCacheEntity>();
        entity->Key = key;
        FImages->Add(key, entity);
    }
}

// Rebuilds the element from the list, so keys that have left the list also disappear from the
// index.
void TWireImagesWrapper::WriteParams()
{
    pugi::xml_node images = ChildOrNew(FRoot, "images");
    ClearXmlNode(images);
    for (const QString& key : *FImages)
        WriteXmlAttrStr(images.append_child("image"), "key", key);
}

TWireEnterpriseInfoWrapper::TWireEnterpriseInfoWrapper(TWireEnterpriseParam* AParams, pugi::xml_node ARoot)
    : TAbstractDocumentIndexReader(ARoot), FParams(AParams)
{
    Require(AParams, "team parameters");
}

// Missing numbers become 0 and missing flags false, but a missing creation time becomes the
// NodeNow() fallback, not an empty date.
void TWireEnterpriseInfoWrapper::ReadParams()
{
    const pugi::xml_node node = ChildOrNew(FRoot, "enterprise");
    FParams->FSyncID = ReadXmlAttrStr(node, "syncid");
    FParams->FAuthor = AttrInt(node, "author");
    FParams->FSyncVersion = AttrInt(node, "syncversion");
    FParams->FIsModified = ReadXmlAttrBool(node, "ismodified", false);
    FParams->FCreateTime = ProjectTextToDate(ReadXmlAttrStr(node, "createtime"));
    FParams->FIsProjectTitleModified = ReadXmlAttrBool(node, "istitlemodified", false);
}

// Unlike the deleted records, this block is written without asking whether the project is a team
// project.
void TWireEnterpriseInfoWrapper::WriteParams()
{
    pugi::xml_node node = ChildOrNew(FRoot, "enterprise");
    ClearXmlNode(node);
    WriteXmlAttrStr(node, "syncid", FParams->FSyncID);
    WriteXmlAttrInt(node, "author", FParams->FAuthor);
    WriteXmlAttrInt(node, "syncversion", FParams->FSyncVersion);
    WriteXmlAttrBool(node, "ismodified", FParams->FIsModified);
    WriteXmlAttrStr(node, "createtime", ProjectDateToText(FParams->FCreateTime));
    WriteXmlAttrBool(node, "istitlemodified", FParams->FIsProjectTitleModified);
}

TWireDeletedDataWrapper::TWireDeletedDataWrapper(TWireAbstractDocument* ADocument, pugi::xml_node ARoot)
    : TAbstractDocumentIndexReader(ARoot), FDocument(ADocument)
{
    Require(ADocument, "document");
}

void TWireDeletedDataWrapper::ReadParams()
{
    const pugi::xml_node deletes = ChildOrNew(FRoot, "deletes");
    // Deletion records exist for team projects only; for a personal project the module's lists are
    // left untouched.
    if (!IsTeamProject())
        return;
    TWireDeletedNodesModule* module = FDocument->DeletedModule();
    ReadDeletedRecords(deletes.child("pages"), module->PageItems(), TNodeDataType::ndtPageData);
    ReadDeletedRecords(deletes.child("masters"), module->MasterItems(), TNodeDataType::ndtMasterPageData);
}

void TWireDeletedDataWrapper::WriteParams()
{
    pugi::xml_node deletes = ChildOrNew(FRoot, "deletes");
    // Returns before the clearing below, so a personal project leaves the element's existing
    // content in place.
    if (!IsTeamProject())
        return;
    ClearXmlNode(deletes);
    // Both groups are written even when empty. Their records are all "page" elements, so the group
    // name alone tells pages from masters.
    pugi::xml_node pages = deletes.append_child("pages");
    pugi::xml_node masters = deletes.append_child("masters");
    TWireDeletedNodesModule* module = FDocument->DeletedModule();
    for (const auto& record : module->PageItems())
        WriteDeletedRecord(*record, pages.append_child("page"));
    for (const auto& record : module->MasterItems())
        WriteDeletedRecord(*record, masters.append_child("page"));
}

// ---- node tree --------------------------------------------------------------------------

TWireDataWrapperBase::TWireDataWrapperBase(TWireAbstractDocument* ADocument, pugi::xml_node ARoot)
    : TAbstractDocumentIndexReader(ARoot), FDocument(ADocument)
{
    Require(ADocument, "document");
}

void TWireDataWrapperBase::ReadPages(TWireAbstractNode* AParent, const pugi::xml_node& AElement,
                                     const TImageProc& AImageProc)
{
    // One set serves the whole recursion, which makes IDs unique across the tree being read and
    // not just among siblings. The main tree and the trash are read by separate calls and do not
    // see each other's IDs.
    QSet<QString> read;
    ReadPageLevel(AParent, AElement, AImageProc, read, 0);
}

void TWireDataWrapperBase::ReadPageLevel(TWireAbstractNode* AParent, const pugi::xml_node& AElement,
                                         const TImageProc& AImageProc, QSet<QString>& ARead, int ADepth)
{
    // Checked before descending: the tree's own bound applies only once a node is added.
    if (ADepth > MaxProjectNodeDepth)
        throw EProjectFormatError(QStringLiteral("The project nests folders deeper than %1 levels.")
                                      .arg(MaxProjectNodeDepth));
    const bool team = IsTeamProject();
    for (const pugi::xml_node child : AElement.children()) {
        if (child.type() != pugi::node_element)
            continue;
        const QString name = XmlNodeName(child);
        // Image keys are stored among a page's children and are collected by ReadImageKeys, so
        // they are passed over here. Any other unknown element ends the whole read with an
        // exception.
        if (name == QLatin1String("images"))
            continue;
        if (name != QLatin1String("page"))
            throw Exception(QStringLiteral("UnKnown Error."));
        const QString id = AttrTrimmed(child, "ID");
        const bool isFolder = ReadXmlAttrBool(child, "isfolder", false);
        std::unique_ptr<TWireAbstractNode> node;
        // The flag alone chooses the class, so it also decides which of the later steps may treat
        // the node as a page.
        if (isFolder) {
            node = std::make_unique<TWireModule>(AParent, id);
        } else {
            auto page = std::make_unique<TWirePage>(AParent, id);
            const QString code = ReadXmlAttrStr(child, "code");
            // A page without a stored code gets a fresh one, so the code is not left empty; the
            // same goes for the thumbnail code below.
            page->SetRandomCode(code.isEmpty() ? NewNodeRandomCode() : code);
            const QString thumbCode = ReadXmlAttrStr(child, "thumbCode");
            page->SetThumbCode(thumbCode.isEmpty() ? NewNodeRandomCode() : thumbCode);
            ReadImageKeys(page.get(), child, AImageProc);
            node = std::move(page);
        }
        node->SetTitle(AttrTrimmed(child, "name"));
        node->SetIsExpanded(ReadXmlAttrBool(child, "expanded", false));
        node->SetPageStatus(WireEnumFromName<TWirePageStatus>(ReadXmlAttrStr(child, "status"),
                                                              TWirePageStatus::psWhite));
        node->SetIsFolder(isFolder);
        // Defaults to true, unlike the other flags, so an entry without the attribute stays shown.
        node->SetIsShowNode(ReadXmlAttrBool(child, "isshownode", true));
        if (team)
            ReadTeamStamps(node.get(), child, true);
        // Skipping the call for entries without child pages matters at the depth limit: a page at
        // level MaxProjectNodeDepth is accepted, and the exception comes only if it has pages of
        // its own.
        if (child.child("page"))
            ReadPageLevel(node.get(), child, AImageProc, ARead, ADepth + 1);
        // The subtree has been read by now, so IDs enter the set children first. A node whose ID
        // is already there is not added, and its unique_ptr frees it.
        if (ARead.contains(node->ID()))
            continue;
        ARead.insert(node->ID());
        // From here the parent takes the node over. The plain pointer is kept because the
        // last-open flag is set after the node has been added.
        TWireAbstractNode* added = node.release();
        AParent->AddNode(added, false, false);
        // The cast is sound because an entry that is not a folder was created as a TWirePage
        // above.
        if (!isFolder && ReadXmlAttrBool(child, "isLastOpen", false))
            static_cast<TWirePage*>(added)->SetIsLastOpen(true);
    }
}

// Writes a node and, by recursion, its subtree, as nested "page" elements. Folders and pages share
// the element name and differ by the "isfolder" attribute.
void TWireDataWrapperBase::WritePage(const TWireAbstractNode* ANode, pugi::xml_node AParent) const
{
    const bool team = IsTeamProject();
    // A personal project leaves out what was deleted, with everything below it.
    if (!team && ANode->IsDeleted())
        return;
    pugi::xml_node element = AParent.append_child("page");
    WriteXmlAttrStr(element, "name", TrimBlank(ANode->Title()));
    WriteXmlAttrStr(element, "ID", ANode->ID());
    WriteXmlAttrBool(element, "expanded", ANode->IsExpanded());
    // Null for a folder, which therefore gets no codes, last-open mark or image keys.
    const auto* page = dynamic_cast<const TWirePage*>(ANode);
    if (page) {
        WriteXmlAttrStr(element, "code", page->RandomCode());
        WriteXmlAttrStr(element, "thumbCode", page->ThumbCode());
        // Written only when set, since the reader takes a missing attribute as false.
        if (page->IsLastOpen())
            WriteXmlAttrBool(element, "isLastOpen", true);
    }
    WriteXmlAttrStr(element, "status", WireEnumName(ANode->PageStatus()));
    WriteXmlAttrBool(element, "isfolder", ANode->IsFolder());
    WriteXmlAttrBool(element, "isshownode", ANode->IsShowNode());
    // These names must match ReadTeamStamps. A deleted node is still written in a team project,
    // with its flag, so the deletion is not lost on reload.
    if (team) {
        WriteXmlAttrInt(element, "author", ANode->Author());
        WriteXmlAttrStr(element, "createdate", ProjectDateToText(ANode->CreateDate()));
        WriteXmlAttrStr(element, "modifieddate", ProjectDateToText(ANode->ModifiedDate()));
        WriteXmlAttrBool(element, "isdeleted", ANode->IsDeleted());
        WriteXmlAttrBool(element, "ismodified", ANode->IsDataModified());
        WriteXmlAttrInt(element, "syncversion", ANode->SyncVersion());
        WriteXmlAttrInt(element, "lasteditor", ANode->LastEditor());
    }
    if (page)
        WriteImageKeys(page, element);
    for (const TWireAbstractNode* child : ANode->AllNodeItems())
        WritePage(child, element);
}

// Writes the children of the module but not the module itself, which has no element of its own:
// the container element stands for it.
void TWireDataWrapperBase::WritePages(const TWireAbstractNode* AModule, pugi::xml_node AElement) const
{
    ClearXmlNode(AElement);
    for (const TWireAbstractNode* child : AModule->AllNodeItems())
        WritePage(child, AElement);
}

void TWireMainDataWrapper::ReadParams(const TImageProc& AImageProc)
{
    ReadPages(FDocument->MainModule(), ChildOrNew(FRoot, "pages"), AImageProc);
}

void TWireMainDataWrapper::WriteParams() { WritePages(FDocument->MainModule(), ChildOrNew(FRoot, "pages")); }

// The trash has the same layout as the main tree and differs just in its element and the module it
// fills.
void TWireMainRecoveryDataWrapper::ReadParams(const TImageProc& AImageProc)
{
    ReadPages(FDocument->TrashModule(), ChildOrNew(FRoot, "trash"), AImageProc);
}

void TWireMainRecoveryDataWrapper::WriteParams()
{
    WritePages(FDocument->TrashModule(), ChildOrNew(FRoot, "trash"));
}

// Masters form a flat list, so there is no recursion. Each one is completed before it is handed to
// the module.
void TWireMasterDataWrapper::ReadParams(const TImageProc& AImageProc)
{
    const bool team = IsTeamProject();
    TWireMainMasterModule* module = FDocument->MasterModule();
    for (const pugi::xml_node child : ChildOrNew(FRoot, "masters").children()) {
        if (child.type() != pugi::node_element)
            continue;
        auto master = std::make_unique<TWireMasterPage>(module, AttrTrimmed(child, "ID"));
        master->SetTitle(AttrTrimmed(child, "name"));
        const QString code = ReadXmlAttrStr(child, "code");
        master->SetRandomCode(code.isEmpty() ? NewNodeRandomCode() : code);
        master->SetPageStatus(WireEnumFromName<TWirePageStatus>(ReadXmlAttrStr(child, "status"),
                                                                TWirePageStatus::psWhite));
        // Read for personal projects as well, which is why the stamps below are asked to leave the
        // creation date alone.
        master->SetCreateDate(ProjectTextToDate(ReadXmlAttrStr(child, "createDate")));
        if (team)
            ReadTeamStamps(master.get(), child, false);
        // The file's references replace those the master already holds, but only if the element
        // exists; without it they stay.
        if (const pugi::xml_node refs = child.child("refPages")) {
            for (const QString& pageID : master->ToPageReferenceArray())
                master->RemovePageReference(pageID);
            for (const pugi::xml_node ref : refs.children()) {
                const QString pageID = ReadXmlAttrStr(ref, "ID");
                const int count = AttrInt(ref, "refCount");
                // An entry without a page ID, or with a count of 0 or less, stands for no
                // reference and is dropped.
                if (!pageID.isEmpty() && count > 0)
                    master->AddPageReference(pageID, count);
            }
        }
        ReadImageKeys(master.get(), child, AImageProc);
        // The module takes ownership; the master was complete before this point, so nothing is set
        // on it afterwards.
        module->AddNode(master.release(), false, false);
    }
}

void TWireMasterDataWrapper::WriteParams()
{
    const bool team = IsTeamProject();
    pugi::xml_node masters = ChildOrNew(FRoot, "masters");
    ClearXmlNode(masters);
    for (const TWireAbstractNode* node : FDocument->MasterModule()->AllNodeItems()) {
        const auto* master = dynamic_cast<const TWireMasterPage*>(node);
        // Skips nodes that are not master pages and, in a personal project, deleted masters. A
        // team project keeps the latter with their flag.
        if (!master || (!team && master->IsDeleted()))
            continue;
        pugi::xml_node element = masters.append_child("master");
        WriteXmlAttrStr(element, "name", master->Title());
        WriteXmlAttrStr(element, "ID", master->ID());
        WriteXmlAttrStr(element, "code", master->RandomCode());
        WriteXmlAttrStr(element, "status", WireEnumName(master->PageStatus()));
        WriteXmlAttrStr(element, "createDate", ProjectDateToText(master->CreateDate()));
        if (team) {
            WriteXmlAttrInt(element, "author", master->Author());
            WriteXmlAttrStr(element, "modifieddate", ProjectDateToText(master->ModifiedDate()));
            WriteXmlAttrBool(element, "isdeleted", master->IsDeleted());
            WriteXmlAttrBool(element, "ismodified", master->IsDataModified());
            WriteXmlAttrInt(element, "syncversion", master->SyncVersion());
            WriteXmlAttrInt(element, "lasteditor", master->LastEditor());
        }
        // Created even when there are no references. The empty element tells the reader to clear
        // the references, where a missing one would leave them.
        pugi::xml_node refs = element.append_child("refPages");
        for (const auto& [pageID, count] : master->PageReferences()) {
            pugi::xml_node ref = refs.append_child("page");
            WriteXmlAttrStr(ref, "ID", pageID);
            WriteXmlAttrInt(ref, "refCount", count);
        }
        WriteImageKeys(master, element);
    }
}

// ---- configuration files ----------------------------------------------------------------

TWirePreviewParamWrapper::TWirePreviewParamWrapper(TWirePreviewParam* AParams) : FParams(AParams)
{
    Require(AParams, "preview parameters");
}

void TWirePreviewParamWrapper::ReadParams(const std::optional<QByteArray>& AStream)
{
    // Without a file the parameters keep their current values; the fallbacks below apply only to
    // elements missing from a file that exists.
    if (!AStream)
        return;
    pugi::xml_document xml;
    // Throws before a setter has run, so text that cannot be parsed leaves the parameters
    // unchanged.
    LoadProjectXml(xml, *AStream);
    const pugi::xml_node root = xml.document_element();
    FParams->SetIsDisplayLink(ReadXmlChildBool(root, "isDisplayLink", false));
    FParams->SetIsDisplayHoverLink(ReadXmlChildBool(root, "isDisplayHoverLink", false));
    FParams->SetIsDisplayRemark(ReadXmlChildBool(root, "isDisplayRemark", false));
    FParams->SetIsDisplayComment(ReadXmlChildBool(root, "isDisplayComment", false));
    // Masked to 32 bits in the same way as AttrColor, but read from a child element instead of an
    // attribute.
    FParams->SetBackgroundColor(TAlphaColor(quint64(ReadXmlChildInt64(root, "backgroundColor", 0)) & 0xFFFFFFFFu));
    // The panel and the preview tools default to shown, whereas the display flags above default to
    // off.
    FParams->SetIsShowControllerPanel(ReadXmlChildBool(root, "isShowControllerPanel", true));
    FParams->SetIsShowPreviewTools(ReadXmlChildBool(root, "isShowPreviewTools", true));
    // The element is named "shellDrawModel" in the files, and the writer uses the same spelling;
    // changing one side alone would make the mode fall back to SmNormal.
    FParams->SetShellDrawMode(
        WireEnumFromName<TShellDrawMode>(ReadXmlChildText(root, "shellDrawModel"), TShellDrawMode::SmNormal));
}

// Settings become child elements of the root, not attributes. The version comes from FParams, and
// ReadParams does not take it from the file.
QByteArray TWirePreviewParamWrapper::WriteParams()
{
    pugi::xml_document xml;
    pugi::xml_node root = NewRootDocument(xml, "previews", FParams->FVersion);
    WriteXmlChildBool(root, "isDisplayLink", FParams->IsDisplayLink());
    WriteXmlChildBool(root, "isDisplayHoverLink", FParams->IsDisplayHoverLink());
    WriteXmlChildBool(root, "isDisplayRemark", FParams->IsDisplayRemark());
    WriteXmlChildBool(root, "isDisplayComment", FParams->IsDisplayComment());
    WriteXmlChildText(root, "backgroundColor", QString::number(quint32(FParams->BackgroundColor())));
    WriteXmlChildBool(root, "isShowControllerPanel", FParams->IsShowControllerPanel());
    WriteXmlChildBool(root, "isShowPreviewTools", FParams->IsShowPreviewTools());
    WriteXmlChildText(root, "shellDrawModel", WireEnumName(FParams->ShellDrawMode()));
    return SaveProjectXml(xml);
}

TWireColorParamWrapper::TWireColorParamWrapper(TWireColorParams* AParams) : FParams(AParams)
{
    Require(AParams, "colour parameters");
}

void TWireColorParamWrapper::ReadParams(const std::optional<QByteArray>& AStream)
{
    if (!AStream)
        return;
    pugi::xml_document xml;
    LoadProjectXml(xml, *AStream);
    const pugi::xml_node root = xml.document_element();
    FParams->FVersion = ReadXmlAttrStr(root, "version");
    // Cleared only after the text has parsed, so an unreadable file keeps the favourites already
    // in memory. A missing file keeps them too.
    FParams->FFavoriteColors.clear();
    for (const pugi::xml_node child : root.children()) {
        if (child.type() != pugi::node_element)
            continue;
        auto color = std::make_unique<TColorValue>();
        color->Color = AttrColor(child, "color", 0);
        // Only the two stored names exist; anything else reads as a plain colour.
        color->FillKind = ReadXmlAttrStr(child, "fillKind").trimmed() == QLatin1String("ftGradient")
            ? TColorFillKind::ftGradient
            : TColorFillKind::ftSolid;
        // A colour without its gradient reads zeros, as a gradient without values does.
        const pugi::xml_node gradient = child.child("gradient");
        color->Gradient.Color = AttrColor(gradient, "startColor", 0);
        color->Gradient.Color1 = AttrColor(gradient, "endColor", 0);
        color->Gradient.ColorRatio = float(ReadXmlAttrFloat(gradient, "startRatio", 0));
        color->Gradient.ColorRatio1 = float(ReadXmlAttrFloat(gradient, "endRatio", 0));
        color->Gradient.Angle = ReadXmlAttrInt(gradient, "angle", 0);
        FParams->FFavoriteColors.push_back(std::move(color));
    }
}

// Stamps version "1.0" whatever FVersion holds.
QByteArray TWireColorParamWrapper::WriteParams()
{
    pugi::xml_document xml;
    pugi::xml_node root = NewRootDocument(xml, "colors", QStringLiteral("1.0"));
    for (const auto& color : FParams->FFavoriteColors) {
        pugi::xml_node element = root.append_child("favoriteColor");
        WriteAttrColor(element, "color", color->Color);
        WriteXmlAttrStr(element, "fillKind", color->FillKind == TColorFillKind::ftGradient ? QStringLiteral("ftGradient")
                                                                                       : QStringLiteral("ftSolid"));
        // Written for plain colours as well, so the gradient values survive while the fill is
        // ftSolid.
        pugi::xml_node gradient = element.append_child("gradient");
        WriteAttrColor(gradient, "startColor", color->Gradient.Color);
        WriteAttrColor(gradient, "endColor", color->Gradient.Color1);
        WriteXmlAttrStr(gradient, "startRatio", FloatToStrInv(color->Gradient.ColorRatio));
        WriteXmlAttrStr(gradient, "endRatio", FloatToStrInv(color->Gradient.ColorRatio1));
        WriteXmlAttrInt(gradient, "angle", color->Gradient.Angle);
    }
    return SaveProjectXml(xml);
}

TWireComLinkSourceWrapper::TWireComLinkSourceWrapper(TWireAbstractDocument* ADocument) : FDocument(ADocument)
{
    Require(ADocument, "document");
}

void TWireComLinkSourceWrapper::ReadParams(const std::optional<QByteArray>& AStream)
{
    // Three ways lead on from here: no file or an older format rebuilds the list from the pages,
    // and a current file is read as it stands.
    if (!AStream) {
        RebuildFromPages();
        return;
    }
    pugi::xml_document xml;
    LoadProjectXml(xml, *AStream);
    const pugi::xml_node root = xml.document_element();
    // A root without a version counts as "1.0" and is compared like any other; a newer version is
    // read, not rebuilt.
    if (CompareVersion(ReadXmlAttrStr(root, "version", QStringLiteral("1.0")),
                       QLatin1String(CurrentLinkSourceVersion)) < 0) {
        RebuildFromPages();
        return;
    }
    for (const pugi::xml_node child : root.children()) {
        if (child.type() != pugi::node_element)
            continue;
        const QString id = ReadXmlAttrStr(child, "ID");
        // The ID names the page that the links lead to, which may be a normal page or a master.
        // Entries whose page is no longer in the document are skipped.
        TWireAbstractPage* page = FDocument->FindAllPageByID(id);
        if (!page)
            page = FDocument->FindMasterByID(id);
        if (!page)
            continue;
        for (const pugi::xml_node item : child.children()) {
            if (item.type() != pugi::node_element)
                continue;
            TWireComLinkSource* source = page->LinkSources()->CreateComLinkSource();
            source->SetSourcePageID(ReadXmlAttrStr(item, "sourcePageID"));
            source->SetComID(ReadXmlAttrStr(item, "comID"));
            source->SetComLinkType(WireEnumFromName<TWireComLinkType>(ReadXmlAttrStr(item, "comLinkType"),
                                                                      TWireComLinkType::cltPageLink));
        }
        // Runs once after the page's entries are in, and so also covers sources the page held
        // before the read.
        page->LinkSources()->CheckAndCleanEqualLinkSource();
    }
}

void TWireComLinkSourceWrapper::RebuildFromPages()
{
    // Turns the links round. Pages store outgoing links, while the list belongs to the target: if
    // component c1 on page A links to page B, then B receives the source A with c1. Targets are
    // looked up among the pages, not the masters, and each source is entered as cltPageLink.
    IDocumentDataStore* store = FDocument->GetDataStore();
    FDocument->TraverseAllNodes(
        [&](TWireAbstractNode* ANode) {
            // The cast relies on the type filter passed at the end of the traversal, which lets
            // through pages and masters only.
            auto* page = static_cast<TWireAbstractPage*>(ANode);
            // Stored pages are scanned with a throwaway parse instead of being loaded:
            // loading every page would keep the whole project's XML in memory.
            std::unique_ptr<TWireAbstractPageDocument> scratch;
            // A loaded document is preferred because it may hold changes that the stored copy does
            // not have yet.
            const TWireAbstractPageDocument* source = page->LoadedPageDocument();
            if (!source) {
                // A page that is neither loaded nor stored has no content to scan; returning
                // leaves just this page and the traversal goes on.
                if (!store || !store->IsExist(page->GetPath()))
                    return;
                scratch = page->CreatePageDocument();
                try {
                    scratch->LoadFromStream(store->LoadResource(page->GetPath()));
                } catch (const ETavrenError&) {
                    // A page that does not read has no links to list.
                    LogHandledException(QStringLiteral("TWireComLinkSourceWrapper.RebuildFromPages"));
                    return;
                }
                // The scratch document is declared outside this block because source points into
                // it until the link scan below has finished.
                source = scratch.get();
            }
            source->TraversalAllLink([&](const QString& AComID, pugi::xml_node ALink) {
                TWirePage* target = FDocument->FindAllPageByID(ReadXmlAttrStr(ALink, "targetPageID"));
                // A link whose target is not among the document's pages is ignored.
                if (!target)
                    return;
                TWireComLinkSource* link = target->LinkSources()->CreateComLinkSource();
                link->SetSourcePageID(page->ID());
                link->SetComID(AComID);
                link->SetComLinkType(TWireComLinkType::cltPageLink);
                // Cleaned after each addition, so a link found twice does not build up in the
                // target's list.
                target->LinkSources()->CheckAndCleanEqualLinkSource();
            });
        },
        {TNodeDataType::ndtPageData, TNodeDataType::ndtMasterPageData}, true);
}

QByteArray TWireComLinkSourceWrapper::WriteParams()
{
    pugi::xml_document xml;
    pugi::xml_node root = NewRootDocument(xml, "LinkSources", QLatin1String(CurrentLinkSourceVersion));
    // Totals for the plausibility check at the end; 64 bits keep the multiplication there from
    // overflowing.
    qint64 pages = 0;
    qint64 sources = 0;
    FDocument->TraverseAllNodes(
        [&](TWireAbstractNode* ANode) {
            auto* page = static_cast<TWireAbstractPage*>(ANode);
            TWireComLinkSources* links = page->LinkSources();
            // Duplicates go before the count is taken, so they are neither written nor held
            // against the limit.
            links->CheckAndCleanEqualLinkSource();
            // Counted before the early return, so pages without links raise the limit too although
            // they get no element.
            ++pages;
            sources += links->Count();
            if (links->Count() == 0)
                return;
            pugi::xml_node element = root.append_child("page");
            WriteXmlAttrStr(element, "ID", page->ID());
            for (int i = 0; i < links->Count(); ++i) {
                const TWireComLinkSource* link = links->Items(i);
                pugi::xml_node item = element.append_child("linkSource");
                WriteXmlAttrStr(item, "sourcePageID", link->SourcePageID());
                WriteXmlAttrStr(item, "comID", link->ComID());
                WriteXmlAttrStr(item, "comLinkType", WireEnumName(link->ComLinkType()));
            }
        },
        {TNodeDataType::ndtPageData, TNodeDataType::ndtMasterPageData}, true);
    // Refuses an implausibly long list: 10 pages allow 300 sources in total, and the 301st makes
    // this throw. A single page may hold more than 30 if others hold fewer. The caller gets no
    // bytes in that case and must be ready for the exception.
    if (pages * MaxLinkSourcesPerPage < sources)
        throw EIngoreInfoError(QStringLiteral("trigger raise exception not save com link source."));
    return SaveProjectXml(xml);
}
