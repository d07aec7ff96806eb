/*
 * Keeps the known templates and their categories in memory and carries them from run to run in one
 * XML index. The constructor loads the index and the destructor saves it; in between, the setters
 * take what the service sent, one kind at a time. A category is held twice, in the list of its
 * kind and in FTemplateTypeList, which the two lookups search, so both must change together.
 * Merging a template list also deletes files on disk, and an exception from there leaves the merge
 * partly done.
 */
#include "online/UWireTemplateFileManager.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSaveFile>
#include <pugixml.hpp>

#include "PCommon/Language/UMessageID.h"
#include "Tavren/Tavren.Logger.h"
#include "Tavren/Tavren.AppFolders.h"
#include "Tavren/Tavren.Error.h"
#include "Tavren/Tavren.HandledException.h"
#include "Tavren/USysUtils.h"

namespace {

// An ID counts only within its kind: a sample and a page template may both have the ID 7 and stay
// two entries.
bool IsSame(const TAbstractTemplate& A, TWireTemplateType AType, const QString& AID)
{
    return A.FTemplateType == AType && A.FID == AID;
}

// Deletes a template's file and thumbnail where they exist; throws when one stays.
void DeleteTemplateFiles(const TAbstractTemplate& ATemplate)
{
    // The thumbnail goes first, so a throw over the main file can leave the template without its
    // picture. A missing file is no error, which lets a template that was never downloaded pass.
    for (const QString& path : {ATemplate.LocalThumbPath(), ATemplate.LocalFilePath()})
        if (!path.isEmpty() && QFileInfo(path).isFile() && !QFile::remove(path))
            throw ETavrenError(QStringLiteral("Cannot delete ") + path);
}

// Loading and saving both take the element name from here, so a category comes back under the kind
// it was saved with. Changing a name would leave the categories in existing index files unread.
const char* CategoryElement(TTemplateCategory AKind)
{
    switch (AKind) {
    case TTemplateCategory::tcSample:
        return "sampleCategoryItem";
    case TTemplateCategory::tcPage:
        return "pageFunctionItem";
    default:
        return "projectCategoryItem";
    }
}

} // namespace

// Converting to UTC first makes the text end in Z, so reading it back does not depend on the
// machine's time zone. An invalid time becomes empty text, which reads back as invalid.
QString TemplateIndexTimeText(const QDateTime& ATime)
{
    return ATime.isValid() ? ATime.toUTC().toString(Qt::ISODateWithMs) : QString();
}

// The ISO forms come before the locale's, so text from TemplateIndexTimeText is settled before the
// user's settings can play a part. Text that fits no form gives an invalid time, as empty text
// does.
QDateTime TemplateIndexTimeFromText(const QString& AText)
{
    const QString text = AText.trimmed();
    if (text.isEmpty())
        return QDateTime();
    QDateTime at = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!at.isValid())
        at = QDateTime::fromString(text, Qt::ISODate);
    if (!at.isValid()) {
        const QLocale locale;
        // The long time format is tried before the all-short form because it commonly carries the
        // seconds that the short one lacks.
        at = locale.toDateTime(text, locale.dateFormat(QLocale::ShortFormat) + u' ' + locale.timeFormat(QLocale::LongFormat));
        if (!at.isValid())
            at = locale.toDateTime(text, QLocale::ShortFormat);
    }
    return at.isValid() ? at.toUTC() : QDateTime();
}

TTemplateFileManager::TTemplateFileManager()
{
    QDir().mkpath(GetTemplatesFolder());
    // The result is not needed: without a readable index the lists simply start empty.
    LoadIndex();
}

TTemplateFileManager::~TTemplateFileManager()
{
    // A destructor cannot hand the failure to its caller, so it goes to the log.
    if (!SaveIndex())
        TLogger::GetInstance()->Error(QStringLiteral("TTemplateFileManager.SaveIndex: ") + GetIndexFilePath());
}

QString TTemplateFileManager::GetIndexFilePath() { return QDir(GetTemplatesFolder()).filePath(QStringLiteral("index.xml")); }

// Runs once, from the constructor. False covers a file that is missing, cannot be opened or does
// not parse, and then no entry is added. Numbers missing from an entry read as 0 instead of
// costing the whole entry.
bool TTemplateFileManager::LoadIndex()
{
    FTemplateList.clear();
    FProjectCategoryList.clear();
    FSampleCategoryList.clear();
    FPageFuncList.clear();
    const QString path = GetIndexFilePath();
    if (!QFileInfo(path).isFile())
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    pugi::xml_document doc;
    if (!doc.load_buffer(bytes.constData(), size_t(bytes.size())))
        return false;
    const pugi::xml_node root = doc.child("templates");
    for (pugi::xml_node item : root.children("templateItem")) {
        TAbstractTemplate t;
        t.FTemplateType = StrToTemplateType(ReadXmlAttrStr(item, "templateType"));
        // The type is read first because it decides which attributes the entry has: layout and
        // function for a page template, page count and category for the others. SaveIndex makes
        // the same split, so the two must change together.
        if (t.FTemplateType == TWireTemplateType::ttPageTemplate) {
            t.FLayoutID = ReadXmlAttrInt(item, "layoutID", 0);
            t.FFuncID = ReadXmlAttrInt(item, "functionID", 0);
        } else {
            t.FPageCount = ReadXmlAttrInt(item, "pageCount", 0);
            t.FCategoryID = ReadXmlAttrInt(item, "categoryID", 0);
        }
        t.FID = ReadXmlAttrStr(item, "ID");
        t.FTitle = ReadXmlAttrStr(item, "title");
        t.FWidth = ReadXmlAttrInt(item, "width", 0);
        t.FHeight = ReadXmlAttrInt(item, "height", 0);
        t.FIsLandscape = ReadXmlAttrBool(item, "isLandscape", false);
        bool known = false;
        // An unknown platform name falls back to WtMobile; the entry itself is kept.
        t.FPlatform = WireEnumFromName<TWirePlatform>(ReadXmlAttrStr(item, "platform"), TWirePlatform::WtMobile, &known);
        if (!known)
            t.FPlatform = TWirePlatform::WtMobile;
        t.FDescription = ReadXmlAttrStr(item, "description");
        t.FAuthor = ReadXmlAttrStr(item, "author");
        t.FProjectVersion = ReadXmlAttrStr(item, "projectVersion");
        t.FPageVersion = ReadXmlAttrStr(item, "pageVersion");
        t.FThumbURL = ReadXmlAttrStr(item, "thumbURL");
        t.FViewURL = ReadXmlAttrStr(item, "viewURL");
        t.FAddTime = TemplateIndexTimeFromText(ReadXmlAttrStr(item, "addTime"));
        t.FUpdateTime = TemplateIndexTimeFromText(ReadXmlAttrStr(item, "updateTime"));
        FTemplateList.append(t);
    }
    const std::pair<TTemplateCategory, QList<TTemplateTypeIDItem>*> kinds[] = {
        {TTemplateCategory::tcTemplate, &FProjectCategoryList},
        {TTemplateCategory::tcSample, &FSampleCategoryList},
        {TTemplateCategory::tcPage, &FPageFuncList}};
    for (const auto& [kind, own] : kinds)
        for (pugi::xml_node item : root.children(CategoryElement(kind))) {
            const TTemplateTypeIDItem category{kind, ReadXmlAttrInt(item, "ID", 0), ReadXmlAttrStr(item, "title")};
            AddCategory(*own, category);
            AddCategory(FTemplateTypeList, category);
        }
    return true;
}

bool TTemplateFileManager::SaveIndex() const
{
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child("templates");
    for (const TAbstractTemplate& t : FTemplateList) {
        pugi::xml_node item = root.append_child("templateItem");
        WriteXmlAttrStr(item, "templateType", TemplateTypeName(t.FTemplateType));
        if (t.FTemplateType == TWireTemplateType::ttPageTemplate) {
            WriteXmlAttrInt(item, "layoutID", t.FLayoutID);
            WriteXmlAttrInt(item, "functionID", t.FFuncID);
        } else {
            WriteXmlAttrInt(item, "pageCount", t.FPageCount);
            WriteXmlAttrInt(item, "categoryID", t.FCategoryID);
        }
        WriteXmlAttrStr(item, "ID", t.FID);
        WriteXmlAttrStr(item, "title", t.FTitle);
        WriteXmlAttrInt(item, "width", t.FWidth);
        WriteXmlAttrInt(item, "height", t.FHeight);
        WriteXmlAttrStr(item, "isLandscape", t.FIsLandscape ? QStringLiteral("True") : QStringLiteral("False"));
        WriteXmlAttrStr(item, "platform", WireEnumName(t.FPlatform));
        WriteXmlAttrStr(item, "description", t.FDescription);
        WriteXmlAttrStr(item, "author", t.FAuthor);
        WriteXmlAttrStr(item, "projectVersion", t.FProjectVersion);
        WriteXmlAttrStr(item, "pageVersion", t.FPageVersion);
        WriteXmlAttrStr(item, "thumbURL", t.FThumbURL);
        WriteXmlAttrStr(item, "viewURL", t.FViewURL);
        WriteXmlAttrStr(item, "addTime", TemplateIndexTimeText(t.FAddTime));
        WriteXmlAttrStr(item, "updateTime", TemplateIndexTimeText(t.FUpdateTime));
    }
    const std::pair<TTemplateCategory, const QList<TTemplateTypeIDItem>*> kinds[] = {
        {TTemplateCategory::tcTemplate, &FProjectCategoryList},
        {TTemplateCategory::tcSample, &FSampleCategoryList},
        {TTemplateCategory::tcPage, &FPageFuncList}};
    for (const auto& [kind, own] : kinds)
        for (const TTemplateTypeIDItem& category : *own) {
            pugi::xml_node item = root.append_child(CategoryElement(kind));
            WriteXmlAttrInt(item, "ID", category.ID);
            WriteXmlAttrStr(item, "title", category.TypeTitle);
        }
    // pugixml hands over its output in pieces. They are gathered here so that the full size is
    // known and can be compared with what the file took.
    struct TWriter : pugi::xml_writer {
        QByteArray Bytes;
        void write(const void* AData, size_t ASize) override { Bytes.append(static_cast<const char*>(AData), qsizetype(ASize)); }
    } writer;
    doc.save(writer, "  ", pugi::format_default, pugi::encoding_utf8);
    if (!QDir().mkpath(GetTemplatesFolder()))
        return false;
    QSaveFile file(GetIndexFilePath());
    // The steps run in this order and stop at the first failure. Without commit() QSaveFile
    // discards what it wrote, so the previous index stays as it was.
    return file.open(QIODevice::WriteOnly) && file.write(writer.Bytes) == writer.Bytes.size() && file.commit();
}

void TTemplateFileManager::AddCategory(QList<TTemplateTypeIDItem>& AOwn, const TTemplateTypeIDItem& AItem)
{
    if (!AOwn.contains(AItem))
        AOwn.append(AItem);
}

// Drops the kind from the combined list, then refills both lists from AList so that they agree.
// AList must not be AOwn itself, because clear() would empty it before it is read.
void TTemplateFileManager::SetCategories(TTemplateCategory AKind, QList<TTemplateTypeIDItem>& AOwn,
                                         const QList<TTemplateTypeIDItem>& AList)
{
    // Runs from the end, so that a removal shifts only entries already looked at.
    for (qsizetype i = FTemplateTypeList.size() - 1; i >= 0; --i)
        if (FTemplateTypeList[i].ItemType == AKind)
            FTemplateTypeList.removeAt(i);
    AOwn.clear();
    for (const TTemplateTypeIDItem& item : AList) {
        // The kind is taken from AKind, not from the item, because the lookups match on ItemType.
        const TTemplateTypeIDItem category{AKind, item.ID, item.TypeTitle};
        AddCategory(AOwn, category);
        AddCategory(FTemplateTypeList, category);
    }
}

void TTemplateFileManager::SetTemplateCategory(const QList<TTemplateTypeIDItem>& AList)
{
    SetCategories(TTemplateCategory::tcTemplate, FProjectCategoryList, AList);
}

void TTemplateFileManager::SetSampleCategory(const QList<TTemplateTypeIDItem>& AList)
{
    SetCategories(TTemplateCategory::tcSample, FSampleCategoryList, AList);
}

void TTemplateFileManager::SetPageCategory(const QList<TTemplateTypeIDItem>& AList)
{
    SetCategories(TTemplateCategory::tcPage, FPageFuncList, AList);
}

// Two passes: add or renew, then drop. With P1 and P2 stored and a list of P1 (newer time) and P3,
// the first pass appends P3, then removes P1 and appends its new version, giving P2, P3, P1; the
// second drops P2. Walking AList backwards stores new entries in reverse order.
void TTemplateFileManager::SetTemplateList(TWireTemplateType ATemplateType, const QList<TAbstractTemplate>& AList)
{
    for (qsizetype i = AList.size() - 1; i >= 0; --i) {
        const TAbstractTemplate& incoming = AList[i];
        qsizetype found = -1;
        for (qsizetype j = 0; j < FTemplateList.size() && found < 0; ++j)
            if (IsSame(FTemplateList[j], ATemplateType, incoming.FID))
                found = j;
        // An equal update time keeps the local entry and its files, even where other fields
        // differ. Two invalid times compare equal in Qt, so they count as unchanged too.
        if (found >= 0 && FTemplateList[found].FUpdateTime == incoming.FUpdateTime)
            continue;
        if (found >= 0) {
            // Files go before the entry: if the deletion throws, the entry is still listed and a
            // later merge can try again.
            DeleteTemplateFiles(FTemplateList[found]);
            FTemplateList.removeAt(found);
        }
        TAbstractTemplate copy = incoming;
        copy.FTemplateType = ATemplateType;
        FTemplateList.append(copy);
    }
    // An empty AList matches nothing here, so it removes every entry of this kind together with
    // its files.
    for (qsizetype i = FTemplateList.size() - 1; i >= 0; --i) {
        const TAbstractTemplate& local = FTemplateList[i];
        if (local.FTemplateType != ATemplateType)
            continue;
        const bool listed = std::any_of(AList.begin(), AList.end(),
                                        [&](const TAbstractTemplate& A) { return A.FID == local.FID; });
        if (listed)
            continue;
        // local refers into the list, so its paths must be used before removeAt() ends that
        // reference.
        DeleteTemplateFiles(local);
        FTemplateList.removeAt(i);
    }
}

// The "All" text is tested first, so it gives -2 even if a category bears the same title. Titles
// must match exactly; of two equal ones in a kind, the one added first wins.
int TTemplateFileManager::GetTemplateTypeIDByTitle(TTemplateCategory ATemplateType, const QString& ATitle) const
{
    if (ATitle == MessageTexts[msgTemplateCategoryAll])
        return -2;
    for (const TTemplateTypeIDItem& item : FTemplateTypeList)
        if (item.ItemType == ATemplateType && item.TypeTitle == ATitle)
            return item.ID;
    return -1;
}

QString TTemplateFileManager::GetTemplateTypeTileByID(TTemplateCategory ATemplateType, int AID) const
{
    // -2 is answered before the search, so it stands for "All" whatever IDs are stored.
    if (AID == -2)
        return MessageTexts[msgTemplateCategoryAll];
    for (const TTemplateTypeIDItem& item : FTemplateTypeList)
        if (item.ItemType == ATemplateType && item.ID == AID)
            return item.TypeTitle;
    return QString();
}
