/*
 * Loads an icon library from a zip archive and hands out single icons from it. SetFilename maps
 * the file, or reads it when mapping fails, and passes the bytes to SetArchiveBytes, which opens
 * the archive and parses its index.xml into a fresh TIconLibDocument. ExtractAsset then reads
 * entries by name from the open archive. The archive and the mapping under it are shared state
 * that Release drops under FLoadCritical, so a library must be loaded before icons are extracted.
 */
#include "libraries/icons/UIconLibDocument.h"

#include "PCommon/Language/UMessageID.h"
#include "PCommon/Pages/UWireZipArchive.h"
#include "Tavren/Tavren.Error.h"
#include "Tavren/USysUtils.h"
#include "components/model/UWireIconAssets.h"

#include <QFile>
#include <QHash>
#include <QMutexLocker>
#include <pugixml.hpp>

namespace {
QString AttrText(const pugi::xml_node& ANode, const char* AName)
{
    // A missing node or attribute gives an empty string, so callers cannot tell absent from empty.
    return QString::fromUtf8(ANode.attribute(AName).value());
}

QString ChildText(const pugi::xml_node& ANode, const char* AName)
{
    return QString::fromUtf8(ANode.child(AName).text().get());
}

template <typename E>
std::optional<E> EnumByName(const QString& AName)
{
    if (AName.isEmpty())
        return std::nullopt;
    bool ok = false;
    // The ok flag decides, not the value, because keyToValue returns -1 for an unknown key and an
    // enum may hold -1 itself.
    const int v = QMetaEnum::fromType<E>().keyToValue(AName.toLatin1().constData(), &ok);
    return ok ? std::optional<E>(E(v)) : std::nullopt;
}

// An icon's entry name must be a bare file name of the archive's root.
bool IsPlainEntryName(const QString& AName)
{
    return !AName.isEmpty() && AName.size() <= 255 && AName != QLatin1String(".") && AName != QLatin1String("..")
        && !AName.contains(QLatin1Char('/')) && !AName.contains(QLatin1Char('\\')) && IsSafeZipEntryName(AName);
}
} // namespace

QString TrimIconText(const QString& AText)
{
    // Strips every code unit up to 32, control characters included, but keeps wider blanks such as
    // U+00A0. For " a b" plus a tab, b stops at 1 and e at 4, leaving "a b"; an all-blank text
    // ends with b equal to e and gives an empty string.
    qsizetype b = 0, e = AText.size();
    while (b < e && AText.at(b).unicode() <= 32)
        ++b;
    while (e > b && AText.at(e - 1).unicode() <= 32)
        --e;
    return AText.mid(b, e - b);
}

QString TIconLibDocument::GetGroupName(const QString& ALangKey)
{
    if (ALangKey.isEmpty())
        throw Exception(QStringLiteral("UnKnown Error."));
    const int id = FindMessageID(ALangKey);
    if (id < 0)
        throw Exception(QStringLiteral("Icon group %1 name is null.").arg(ALangKey));
    return MessageTexts[std::size_t(id)];
}

void TIconLibDocument::LoadFromBytes(const QByteArray& AXml)
{
    pugi::xml_document doc;
    // No DTDs: entity declarations are never expanded.
    const TXmlReadResult parsed = ParseBoundedXml(doc, AXml, pugi::parse_default & ~pugi::parse_doctype);
    if (!parsed)
        throw Exception(QStringLiteral("The icon library index cannot be read: ") + parsed.Reason());
    const pugi::xml_node root = doc.document_element();

    const pugi::xml_node params = root.child("params");
    LibParams.OwnerType = EnumByName<TIconOwnerType>(AttrText(params, "OwnerType"));
    LibParams.SortType = EnumByName<TIconSortType>(AttrText(params, "SortType"));
    LibParams.LibName = AttrText(params, "Name");

    struct TGroup {
        int Priority = 0;
        QString Name;
    };
    // Groups are read before items because each item copies its priority and name from this table.
    QHash<QString, TGroup> groups;
    for (pugi::xml_node g : root.child("groups").children()) {
        const QString id = AttrText(g, "name");
        bool ok = false;
        int priority = AttrText(g, "priority").toInt(&ok);
        if (!ok)
            priority = 0;
        if (groups.contains(id))
            throw Exception(QStringLiteral("Duplicates not allowed: ") + id);
        // The name is resolved here, so an unknown langKey refuses the whole index even if no item
        // uses the group.
        groups.insert(id, {priority, GetGroupName(AttrText(g, "langKey"))});
    }

    for (pugi::xml_node it : root.child("items").children()) {
        TIconLibItem item;
        item.ID = TrimIconText(AttrText(it, "id"));
        if (!IsPlainEntryName(item.ID))
            throw Exception(QStringLiteral("The icon library names an entry outside its archive: ") + item.ID);
        // Unlike the id, the group text is not trimmed and must match the group's name attribute
        // exactly.
        const QString groupText = ChildText(it, "group");
        const auto g = groups.constFind(groupText);
        if (g == groups.constEnd())
            throw Exception(groupText + QStringLiteral(" missing."));
        item.Priority = g->Priority;
        item.GroupName = g->Name;
        const pugi::xml_node keys = it.child("searchKey");
        item.SearchZn = TrimIconText(ChildText(keys, "zhCN"));
        item.SearchEn = TrimIconText(ChildText(keys, "enUS"));
        item.SearchSpell = TrimIconText(ChildText(keys, "zhSpell"));
        LibItemList.push_back(std::move(item));
    }
}

// ---- TIconLoadStrategy ----

TIconLoadStrategy::TIconLoadStrategy() = default;
TIconLoadStrategy::~TIconLoadStrategy()
{
    FLibDocument.reset();
    Release();
}

void TIconLoadStrategy::SetFilename(const QString& AFilename)
{
    // The old library goes first, so a file that fails to open leaves nothing loaded.
    Release();
    FLibDocument.reset();
    auto file = std::make_unique<QFile>(AFilename);
    if (!file->open(QIODevice::ReadOnly))
        throw EFileNotFoundError(AFilename);
    const qint64 size = file->size();
    if (size > kMaxIconArchiveBytes)
        throw Exception(QStringLiteral("The icon library is too large: ") + AFilename);
    // The archive reads the mapped pages in place; a file that cannot be mapped is read.
    uchar* mapped = size > 0 ? file->map(0, size) : nullptr;
    if (!mapped) {
        SetArchiveBytes(file->readAll());
        return;
    }
    // fromRawData does not copy: the bytes stay valid only while the QFile that owns the mapping
    // lives.
    SetArchiveBytes(QByteArray::fromRawData(reinterpret_cast<const char*>(mapped), size));
    QMutexLocker lock(&FLoadCritical);
    // Stored only after SetArchiveBytes, whose opening Release would otherwise destroy the file
    // and unmap the bytes about to be read.
    FMappedFile = std::move(file);
}

void TIconLoadStrategy::SetArchiveBytes(const QByteArray& ABytes)
{
    Release();
    try {
        FZipFile = std::make_unique<TZipArchive>(ABytes, false);
        const QByteArray index = FZipFile->Read(QStringLiteral("index.xml"));
        FLibDocument.reset();
        // Filled as a local and stored once parsing succeeds, since LoadFromBytes can throw with
        // part of the items already added.
        auto doc = std::make_unique<TIconLibDocument>();
        doc->LoadFromBytes(index);
        FLibDocument = std::move(doc);
    } catch (...) {
        FLibDocument.reset();
        Release();
        throw;
    }
}

QByteArray TIconLoadStrategy::ExtractAsset(const QString& AName)
{
    // Held for the whole read, so Release cannot destroy the archive while an entry is being
    // extracted.
    QMutexLocker lock(&FLoadCritical);
    if (!FZipFile)
        throw Exception(QStringLiteral("The icon library is not open."));
    QByteArray bytes = FZipFile->Read(AName);
    if (bytes.size() > kMaxIconEntryBytes)
        throw Exception(QStringLiteral("The icon is too large: ") + AName);
    // The suffix test ignores case, so "A.SVG" is checked too; an empty answer from CheckSvgSource
    // means accepted.
    if (AName.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive)) {
        const QString why = CheckSvgSource(bytes);
        if (!why.isEmpty())
            throw Exception(QStringLiteral("The icon %1 is refused: %2").arg(AName, why));
    }
    return bytes;
}

bool TIconLoadStrategy::IsOpen() const
{
    QMutexLocker lock(&FLoadCritical);
    return FZipFile != nullptr;
}

void TIconLoadStrategy::Release()
{
    QMutexLocker lock(&FLoadCritical);
    // The archive goes before the mapping it reads.
    FZipFile.reset();
    FMappedFile.reset();
}

#include "moc_UIconLibDocument.cpp"
