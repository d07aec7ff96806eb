/*
 * Keeps page and component pictures as PNG files in a cache folder, with an XML index of the
 * render parameters each page picture was made with. A lookup compares the query with the page's
 * index entry, rebuilds a page cache from it and, on a miss, can ask the adapter to draw the page.
 * Storing runs in order: SetBitmap writes the picture, AddCache writes the description and updates
 * the index in memory, Save puts the index on disk. The page's random code is the key, so a
 * picture stored under another code does not match.
 */
#include "PWirefold/Caches/UWireCache.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <pugixml.hpp>

#include "PCommon/Pages/UWireAbstractDocument.h"
#include "Tavren/Tavren.AppFolders.h"
#include "Tavren/Tavren.Error.h"
#include "Tavren/Tavren.HandledException.h"
#include "Tavren/Tavren.Logger.h"
#include "Tavren/Tavren.SystemUtils.h"
#include "Tavren/USysUtils.h"

namespace {

// Not owned here: SetCacheManager only swaps the pointer and deletes nothing. It may be null, in
// which case the file name methods fall back to GetImageCacheFolder().
TWireCacheManager* GCacheManager = nullptr;

TWireCacheManager::TPageCacheFactory& PageFactory()
{
    // A static inside the function is made at its first use, so a class registered during static
    // initialisation finds it ready. The reference returned lets RegisterPageCacheClass replace
    // it.
    static TWireCacheManager::TPageCacheFactory f = [](const QString& AID) { return std::make_unique<TWirePageCache>(AID); };
    return f;
}

TWireCacheManager::TComCacheFactory& ComFactory()
{
    static TWireCacheManager::TComCacheFactory f = [](TWirePageCache* APage) { return std::make_unique<TWireComCache>(APage); };
    return f;
}

// The cache's folders may not exist yet, and a file that cannot be written is a cache miss
// next time, not an error for the caller.
bool WriteFileAtomic(const QString& AFileName, const QByteArray& AData)
{
    QDir().mkpath(QFileInfo(AFileName).absolutePath());
    try {
        // Only ETavrenError becomes a false result; an exception of another type passes on to the
        // caller.
        WriteFileAtomically(AFileName, AData);
        return true;
    } catch (const ETavrenError&) {
        LogHandledException(QStringLiteral("WriteFileAtomic"));
        return false;
    }
}

void LogFailure(const QString& AModule, const QString& AMessage)
{
    TLogger::GetInstance()->Error(AModule + QStringLiteral(": ") + AMessage);
}

QString PointText(const QPointF& P)
{
    return QStringLiteral("(%1,%2)").arg(FloatToStrInv(P.x()), FloatToStrInv(P.y()));
}

// Reads what PointText wrote. Text without brackets, with other than two parts or with a part that
// is no number gives (0,0), which a caller cannot tell from a stored (0,0).
QPointF TextPoint(const QString& AText)
{
    const QString t = AText.trimmed();
    if (!t.startsWith(u'(') || !t.endsWith(u')'))
        return QPointF();
    const QStringList parts = t.mid(1, t.size() - 2).split(u',');
    double x = 0, y = 0;
    if (parts.size() != 2 || !TryStrToFloatInv(parts[0].trimmed(), x) || !TryStrToFloatInv(parts[1].trimmed(), y))
        return QPointF();
    return QPointF(x, y);
}

} // namespace

// ---- helpers ----

QString WireCache::RectText(const QRectF& R)
{
    // The four numbers are the edges, not a position and a size: a rectangle at 10,20 that is 30
    // wide and 40 high is stored as 10, 20, 40, 60. TextRect relies on this when it builds the
    // rectangle from two corners.
    return QStringLiteral("(%1,%2,%3,%4)")
        .arg(FloatToStrInv(R.left()), FloatToStrInv(R.top()), FloatToStrInv(R.right()), FloatToStrInv(R.bottom()));
}

QRectF WireCache::TextRect(const QString& AText)
{
    QString t = AText.trimmed();
    if (!t.startsWith(u'(') || !t.endsWith(u')'))
        return QRectF();
    const QStringList parts = t.mid(1, t.size() - 2).split(u',');
    // All four parts must parse: a partly readable text gives an empty rectangle, not one with
    // some edges at zero.
    if (parts.size() != 4)
        return QRectF();
    double v[4];
    for (int i = 0; i < 4; ++i)
        if (!TryStrToFloatInv(parts[i].trimmed(), v[i]))
            return QRectF();
    return QRectF(QPointF(v[0], v[1]), QPointF(v[2], v[3]));
}

QString WireCache::SafeID(const QString& AID)
{
    // An ID goes into a file name unchanged only when it is short and made of these characters.
    // One with a slash or a space, or an empty one, becomes the 32 hex digits of its MD5, so it
    // cannot name another folder or leave its part of the name blank.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9{}_-]{1,64}$"));
    if (plain.match(AID).hasMatch())
        return AID;
    return QString::fromLatin1(QCryptographicHash::hash(AID.toUtf8(), QCryptographicHash::Md5).toHex());
}

QString WireCache::SafeTitle(const QString& ATitle)
{
    QString out;
    out.reserve(ATitle.size());
    int bytes = 0;
    for (int i = 0; i < ATitle.size();) {
        // A surrogate pair is taken as one character, so the length limit below cannot cut it in
        // half.
        const char32_t c = ATitle.at(i).isHighSurrogate() && i + 1 < ATitle.size()
            ? QChar::surrogateToUcs4(ATitle.at(i), ATitle.at(i + 1))
            : char32_t(ATitle.at(i).unicode());
        const int units = c > 0xFFFF ? 2 : 1;
        QString piece = ATitle.mid(i, units);
        if (c == u'/' || c == u'\\' || c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0))
            piece = QStringLiteral("_");
        const int len = int(piece.toUtf8().size());
        // The limit counts UTF-8 bytes, not characters, and stops before the character that would
        // pass it. Of a title in three-byte characters 66 are kept (198 bytes), as the 67th would
        // make 201.
        if (bytes + len > 200)
            break;
        bytes += len;
        out += piece;
        i += units;
    }
    // An empty title cannot be a file name, and "." and ".." name folders.
    if (out.isEmpty() || out == u"." || out == u"..")
        return QStringLiteral("_");
    return out;
}

void WireCache::DeleteFolderFiles(const QString& AFolder)
{
    // Removes files at every depth but leaves the folders standing; a file that cannot be removed
    // is passed over. The filter is the same as in FolderSize, so what was counted is also what
    // gets deleted.
    QDirIterator it(AFolder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        QFile::remove(it.next());
}

qint64 WireCache::FolderSize(const QString& AFolder)
{
    qint64 total = 0;
    QDirIterator it(AFolder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        total += it.fileInfo().size();
    }
    return total;
}

TWireCacheManager* CacheManager()
{
    return GCacheManager;
}

void SetCacheManager(TWireCacheManager* AManager)
{
    GCacheManager = AManager;
}

// ---- TWirePageCacheQueryParameter ----

TWirePageCacheQueryParameter::TWirePageCacheQueryParameter(const QString& APageID) : PageID(APageID) {}

TWirePageCacheQueryParameter::TWirePageCacheQueryParameter(TWirePage* APage)
    : PageID(APage ? APage->ID() : QString())
{
    if (APage)
        Key = APage->RandomCode();
    // The shell fields take no part in matching: they are neither written to XML, copied by Assign
    // nor compared by IsEqualQuery.
    ShellOS = TShellOS::SoAndroid;
    ShellDrawMode = TShellDrawMode::SmWireframe;
}

void TWirePageCacheQueryParameter::ReadFromXml(const pugi::xml_node& ANode)
{
    PageID = ReadXmlAttrStr(ANode, "ID");
    Key = ReadXmlAttrStr(ANode, "key");
    // A missing attribute reads as true, so an entry that does not say its picture is plain is
    // treated as enciphered, and FindPageCache rejects it.
    Encrypt = ReadXmlAttrBool(ANode, "encrypt", true);
    // Without a "parameter" child this is pugixml's null node, from which the reads below get
    // their defaults.
    const pugi::xml_node p = ANode.child("parameter");
    Transparent = ReadXmlAttrBool(p, "transparent", false);
    OnlyContent = ReadXmlAttrBool(p, "onlyContent", false);
    Scale = float(ReadXmlAttrFloat(p, "scale", 0));
    IncludeBorder = ReadXmlAttrBool(p, "includeBorder", false);
    IncludeOverBoundsCom = ReadXmlAttrBool(p, "includeOverBoundsCom", false);
    IncludeOverBoundsCommentCom = ReadXmlAttrBool(p, "includeOverBoundsCommentCom", false);
    IncludeComment = ReadXmlAttrBool(p, "includeComment", false);
    IncludeComData = ReadXmlAttrBool(p, "includeComData", false);
    IsExportHtml = ReadXmlAttrBool(p, "isExportHtml", false);
    IsEffectiveArea = ReadXmlAttrBool(p, "isEffectiveArea", false);
    const QRectF m = WireCache::TextRect(ReadXmlAttrStr(p, "margin", QStringLiteral("(0,0,0,0)")));
    Margin = TBounds{float(m.left()), float(m.top()), float(m.right()), float(m.bottom())};
    // Neither the width nor the shell is stored.
    Width = 0;
    ShellOS = TShellOS::SoIOS;
    ShellDrawMode = TShellDrawMode::SmNormal;
}

void TWirePageCacheQueryParameter::WriteToXml(pugi::xml_node ANode) const
{
    WriteXmlAttrStr(ANode, "ID", PageID);
    WriteXmlAttrStr(ANode, "key", Key);
    WriteXmlAttrBool(ANode, "encrypt", Encrypt);
    // An existing child is reused, so writing twice to one node does not leave two sets of
    // parameters.
    pugi::xml_node p = ANode.child("parameter");
    if (!p)
        p = ANode.append_child("parameter");
    WriteXmlAttrBool(p, "transparent", Transparent);
    WriteXmlAttrBool(p, "onlyContent", OnlyContent);
    WriteXmlAttrFloat(p, "scale", Scale);
    WriteXmlAttrBool(p, "includeBorder", IncludeBorder);
    WriteXmlAttrBool(p, "includeOverBoundsCom", IncludeOverBoundsCom);
    WriteXmlAttrBool(p, "includeOverBoundsCommentCom", IncludeOverBoundsCommentCom);
    WriteXmlAttrBool(p, "includeComment", IncludeComment);
    WriteXmlAttrBool(p, "includeComData", IncludeComData);
    WriteXmlAttrBool(p, "isExportHtml", IsExportHtml);
    WriteXmlAttrBool(p, "isEffectiveArea", IsEffectiveArea);
    // The rectangle only carries four independent numbers. Margins of 20 left and 5 right give it
    // a width of -15, and its right edge still reads back as 5, so it must not be normalised.
    WriteXmlAttrStr(p, "margin", WireCache::RectText(QRectF(QPointF(Margin.Left, Margin.Top), QPointF(Margin.Right, Margin.Bottom))));
}

// Leaves out PageID, Key and the shell fields. Callers give the page ID to the constructor and set
// Key themselves, as FindPageCache and AddCache do; without the key the copy would not match its
// query.
void TWirePageCacheQueryParameter::Assign(const TWirePageCacheQueryParameter& S)
{
    Transparent = S.Transparent;
    OnlyContent = S.OnlyContent;
    Scale = S.Scale;
    Width = S.Width;
    IncludeBorder = S.IncludeBorder;
    IncludeOverBoundsCom = S.IncludeOverBoundsCom;
    IncludeComment = S.IncludeComment;
    IncludeComData = S.IncludeComData;
    IncludeOverBoundsCommentCom = S.IncludeOverBoundsCommentCom;
    Encrypt = S.Encrypt;
    IsExportHtml = S.IsExportHtml;
    IsEffectiveArea = S.IsEffectiveArea;
    Margin = S.Margin;
}

// Scale, Width and the margins are compared exactly, with no tolerance. Width is not stored, so an
// entry loaded from the index has 0 and does not match a query for width 360, while one added
// since then keeps its width. IncludeComData and Encrypt are left out of the comparison.
bool TWirePageCacheQueryParameter::IsEqualQuery(const TWirePageCacheQueryParameter& q) const
{
    const TBounds& a = Margin;
    const TBounds& b = q.Margin;
    return PageID == q.PageID && Key == q.Key && Transparent == q.Transparent && OnlyContent == q.OnlyContent
        && Scale == q.Scale && IncludeBorder == q.IncludeBorder && IncludeOverBoundsCom == q.IncludeOverBoundsCom
        && IncludeComment == q.IncludeComment && IncludeOverBoundsCommentCom == q.IncludeOverBoundsCommentCom
        && IsEffectiveArea == q.IsEffectiveArea && a.Left == b.Left && a.Top == b.Top && a.Right == b.Right
        && a.Bottom == b.Bottom && IsExportHtml == q.IsExportHtml && Width == q.Width;
}

// ---- TWireComCache ----

QString TWireComCache::FileName() const
{
    // The name depends on the page cache's current Key as well as on both IDs, so these must be
    // set before a picture is stored or looked up. A changed key leads to a different file.
    const QString name = WireCache::SafeID(FPageCache->PageID) + u'-' + WireCache::SafeID(FPageCache->Key) + u'-'
        + WireCache::SafeID(ComID) + QStringLiteral(".png");
    return QDir(CacheManager() ? CacheManager()->Folder() : GetImageCacheFolder()).filePath(name);
}

void TWireComCache::SetBitmap(const QImage& ABitmap)
{
    // A null picture only empties the memory copy: the file stays, and GetSnapBitmap can load it
    // again.
    FBitmap = ABitmap;
    if (ABitmap.isNull())
        return;
    // The old file is removed by its remembered name, since FileName() gives another one when the
    // page's key has changed in between.
    if (!FComBmpID.isEmpty())
        QFile::remove(FComBmpID);
    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        ABitmap.save(&buffer, "PNG");
    }
    const QString name = FileName();
    if (!png.isEmpty() && WriteFileAtomic(name, png)) {
        FComBmpID = name;
    } else {
        // After a failed write no file may remain under this name, or GetSnapBitmap could later
        // load an outdated picture.
        QFile::remove(name);
        FComBmpID.clear();
    }
}

QImage TWireComCache::GetSnapBitmap()
{
    // Looks in memory first, then in the file, then asks the adapter. A file that does not load
    // leaves the image null and so also leads to the adapter. The result is not kept here;
    // Bitmap() does that.
    if (!FBitmap.isNull())
        return FBitmap;
    const QString name = FileName();
    QImage image;
    if (QFile::exists(name))
        image.load(name, "PNG");
    if (image.isNull() && CacheManager() && CacheManager()->CacheAdapter())
        image = CacheManager()->CacheAdapter()->SnapComBitmap(*this);
    return image;
}

QImage TWireComCache::Bitmap()
{
    if (FBitmap.isNull())
        FBitmap = GetSnapBitmap();
    return FBitmap;
}

void TWireComCache::Clear()
{
    // A file is deleted only when FComBmpID names one, which SetBitmap sets after a successful
    // write. The picture in memory is kept.
    if (!FComBmpID.isEmpty())
        QFile::remove(FComBmpID);
    FComBmpID.clear();
}

// ---- TWirePageCache ----

TWirePageCache::TWirePageCache(const QString& APageID) : TWirePageCacheQueryParameter(APageID) {}

TWirePageCache::~TWirePageCache() = default;

QString TWirePageCache::ImageFileName() const
{
    // The name holds neither key nor parameters, so a page has one picture file and a new
    // rendering overwrites the last. The index entry has to tell which parameters that file
    // belongs to.
    return QDir(CacheManager() ? CacheManager()->Folder() : GetImageCacheFolder()).filePath(WireCache::SafeID(PageID));
}

QString TWirePageCache::DescriptionFileName() const
{
    return ImageFileName() + QStringLiteral("-cache.xml");
}

void TWirePageCache::ReadFromXml(const pugi::xml_node& ANode)
{
    // Must come first: the default of actualScale below is the Scale read here, and IncludeComData
    // decides whether components are read.
    TWirePageCacheQueryParameter::ReadFromXml(ANode);
    Title = ReadXmlAttrStr(ANode, "title");
    BitmapOffset = TextPoint(ReadXmlAttrStr(ANode, "offset", QStringLiteral("(0,0)")));
    ActualScale = float(ReadXmlAttrFloat(ANode, "actualScale", Scale));
    // Done before the test of IncludeComData, so that components of an earlier read disappear even
    // when this node has none.
    ClearComData();
    if (!IncludeComData)
        return;
    for (pugi::xml_node c : ANode.child("comData").children("control")) {
        if (!c.attribute("ZOrder"))
            throw Exception(QStringLiteral("A cached component has no ZOrder."));
        // A control without an ID gets no cache item and is skipped, whereas one without a ZOrder
        // makes the whole read fail. FindPageCache treats that failure as a miss.
        TWireComCache* com = AddComCache(ReadXmlAttrStr(c, "ID"));
        if (!com)
            continue;
        com->ZOrder = ReadXmlAttrInt(c, "ZOrder", 0);
        com->BoundsRect = WireCache::TextRect(ReadXmlAttrStr(c, "boundsRect"));
        const pugi::xml_node p = c.child("controlProperty");
        com->ExternalURL = ReadXmlAttrStr(p, "externalUrl");
        com->IsCommentCom = ReadXmlAttrBool(p, "commentCom", false);
        com->IsOverBoundsComment = ReadXmlAttrBool(p, "overBoundsComment", false);
        com->RemarkText = UrlDecodeSafe(ReadXmlChildText(p, "remarkText"));
    }
}

void TWirePageCache::WriteToXml(pugi::xml_node ANode) const
{
    TWirePageCacheQueryParameter::WriteToXml(ANode);
    WriteXmlAttrStr(ANode, "title", Title);
    WriteXmlAttrStr(ANode, "offset", PointText(BitmapOffset));
    WriteXmlAttrFloat(ANode, "actualScale", ActualScale);
    if (!IncludeComData)
        return;
    // Replaces the list of an earlier write, which would otherwise stay beside the new one and be
    // found first when reading.
    ANode.remove_child("comData");
    pugi::xml_node data = ANode.append_child("comData");
    for (const auto& com : FComCacheItems) {
        pugi::xml_node c = data.append_child("control");
        WriteXmlAttrStr(c, "ID", com->ComID);
        WriteXmlAttrInt(c, "ZOrder", com->ZOrder);
        WriteXmlAttrStr(c, "boundsRect", WireCache::RectText(com->BoundsRect));
        pugi::xml_node p = c.append_child("controlProperty");
        WriteXmlAttrStr(p, "externalUrl", com->ExternalURL);
        WriteXmlAttrBool(p, "commentCom", com->IsCommentCom);
        WriteXmlAttrBool(p, "overBoundsComment", com->IsOverBoundsComment);
        // Stored URL-encoded; ReadFromXml decodes it, so the two must change together.
        WriteXmlChildText(p, "remarkText", UrlEncodeSafe(com->RemarkText));
        c.append_child("links");
    }
}

bool TWirePageCache::IsEqualQuery(const TWirePageCacheQueryParameter& AQuery) const
{
    // A picture held only in memory does not count: without its file the page is a miss, even when
    // the parameters agree.
    return TWirePageCacheQueryParameter::IsEqualQuery(AQuery) && QFile::exists(ImageFileName());
}

void TWirePageCache::SetBitmap(const QImage& ABitmap, const QByteArray& APng)
{
    AssertCondition(!ABitmap.isNull(), QStringLiteral("The page picture must be given."));
    FBitmap = ABitmap;
    // A caller that already has the PNG bytes can pass them to spare the encoding. They are
    // written as given and not compared with ABitmap.
    QByteArray png = APng;
    if (png.isEmpty()) {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        if (!ABitmap.save(&buffer, "PNG"))
            return;
    }
    // The file written next is plain PNG. With the flag still set, GetResourceStream would refuse
    // to read it and FindPageCache would drop the entry.
    Encrypt = false;
    const QString name = ImageFileName();
    // Written under a temporary name and renamed: a failed write leaves the old file or none.
    if (!WriteFileAtomic(name, png))
        QFile::remove(name);
}

void TWirePageCache::ClearComData()
{
    // Each item deletes its own file before the list is emptied, because the file's remembered
    // name goes with the item.
    for (auto& c : FComCacheItems)
        c->Clear();
    FComCacheItems.clear();
}

TWireComCache* TWirePageCache::AddComCache(const QString& AComID)
{
    // An empty ID adds nothing and gives null, which callers must check. Otherwise the list owns
    // the new item, and the pointer is valid only until ClearComData. The same ID given twice
    // makes two items.
    if (AComID.isEmpty())
        return nullptr;
    FComCacheItems.push_back(TWireCacheManager::NewComCache(this));
    FComCacheItems.back()->ComID = AComID;
    return FComCacheItems.back().get();
}

QByteArray TWirePageCache::GetResourceStream() const
{
    // The picture in memory takes precedence over the file and is encoded anew on each call. An
    // empty result stands for every kind of failure.
    if (!FBitmap.isNull()) {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        return FBitmap.save(&buffer, "PNG") ? png : QByteArray();
    }
    // Enciphered images of older versions are not read: they count as missing.
    if (Encrypt)
        return QByteArray();
    QFile f(ImageFileName());
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.readAll();
}

QImage TWirePageCache::GetSnapBitmap() const
{
    // copy() gives the caller a picture with its own pixels, apart from the cached one.
    if (!FBitmap.isNull())
        return FBitmap.copy();
    const QByteArray bytes = GetResourceStream();
    QImage image;
    if (!bytes.isEmpty())
        image.loadFromData(bytes, "PNG");
    return image;
}

QImage TWirePageCache::Bitmap()
{
    if (FBitmap.isNull())
        FBitmap = GetSnapBitmap();
    return FBitmap;
}

bool TWirePageCache::CopyFileTo(const QString& AFileName)
{
    try {
        QDir().mkpath(QFileInfo(AFileName).absolutePath());
        if (!FBitmap.isNull()) {
            // The format follows the target's suffix. QSaveFile replaces the target only at
            // commit, so a failed encoding leaves an existing file as it was.
            QSaveFile f(AFileName);
            return f.open(QIODevice::WriteOnly) && FBitmap.save(&f, QFileInfo(AFileName).suffix().toLatin1().constData())
                && f.commit();
        }
        const QByteArray bytes = GetResourceStream();
        return !bytes.isEmpty() && WriteFileAtomic(AFileName, bytes);
    } catch (...) {
        LogHandledException(QStringLiteral("TWirePageCache.CopyFileTo"));
        return false;
    }
}

// ---- TWireCacheManager ----

TWireCacheManager::TWireCacheManager(const QString& AFolder)
    : FFolder(AFolder.isEmpty() ? GetImageCacheFolder() : AFolder)
{
    FCleanUp = std::thread([this] { CheckDiskSizeAndClean(); });
    FDictImage.reserve(100);
    try {
        Load();
    } catch (const std::exception& e) {
        LogFailure(QStringLiteral("TWirePageCache.Load"), ExceptionMessage(e));
        Clear();
    }
}

TWireCacheManager::~TWireCacheManager()
{
    // Set before waiting, so that a clean-up still measuring the folder skips the deletion. The
    // join is needed because destroying a std::thread that is still joinable ends the program.
    FStop = true;
    WaitForCleanUp();
    Clear();
}

void TWireCacheManager::WaitForCleanUp()
{
    if (FCleanUp.joinable())
        FCleanUp.join();
}

void TWireCacheManager::CheckDiskSizeAndClean()
{
    // Nothing may escape: an exception that leaves a thread's function terminates the program.
    try {
        if (FStop)
            return;
        // Measuring can take long, hence the second look at FStop. Over the limit the whole folder
        // is emptied, index included, not just its oldest files. Entries still in memory then
        // become misses, as TWirePageCache::IsEqualQuery finds no picture file.
        if (WireCache::FolderSize(FFolder) > MaxFolderBytes && !FStop)
            WireCache::DeleteFolderFiles(FFolder);
    } catch (const std::exception& e) {
        LogFailure(QStringLiteral("TWirePageCache.CheckDiskSizeAndClean"), ExceptionMessage(e));
    } catch (...) {
        LogFailure(QStringLiteral("TWirePageCache.CheckDiskSizeAndClean"), QStringLiteral("Unknown error."));
    }
}

void TWireCacheManager::Clear()
{
    FDictImage.clear();
    FOrder.clear();
}

const TWirePageCacheQueryParameter* TWireCacheManager::IndexEntry(const QString& APageID) const
{
    // The pointer belongs to the index and must not be kept: AddCache replaces the page's entry,
    // and Clear drops them all.
    auto it = FDictImage.constFind(APageID);
    return it == FDictImage.cend() ? nullptr : it->get();
}

void TWireCacheManager::Load()
{
    Clear();
    const QString index = QDir(FFolder).filePath(QStringLiteral("Index.xml"));
    if (!QFile::exists(index))
        return;
    try {
        QFile f(index);
        if (!f.open(QIODevice::ReadOnly))
            throw Exception(QStringLiteral("Cannot read %1.").arg(index));
        const QByteArray bytes = f.readAll();
        pugi::xml_document doc;
        if (const TXmlReadResult ok = ParseBoundedXml(doc, bytes, pugi::parse_default); !ok)
            throw Exception(QStringLiteral("Index.xml: %1").arg(ok.Reason()));
        const pugi::xml_node root = doc.document_element();
        // An index without a version counts as "1.0", and its folder is therefore emptied below.
        FVersion = ReadXmlAttrStr(root, "version", QStringLiteral("1.0"));
        // Compared as text, as the versions always were: "1.10" counts as older than "1.4".
        if (FVersion < QStringLiteral("1.4")) {
            WireCache::DeleteFolderFiles(FFolder);
            return;
        }
        for (pugi::xml_node n : root.children()) {
            if (n.type() != pugi::node_element)
                continue;
            const QString id = ReadXmlAttrStr(n, "ID");
            // Of several entries with one ID the first wins, which also keeps the ID from standing
            // twice in FOrder.
            if (FDictImage.contains(id))
                continue;
            auto entry = std::make_shared<TWirePageCacheQueryParameter>(id);
            try {
                entry->ReadFromXml(n);
            } catch (...) {
                // An entry that does not read is a cache miss.
                LogHandledException(QStringLiteral("TWireCacheManager.Load"));
                continue;
            }
            FDictImage.insert(id, entry);
            FOrder.push_back(id);
        }
    } catch (...) {
        // A half-read index is dropped rather than used; the error goes on to the caller, and the
        // constructor logs it.
        Clear();
        throw;
    }
}

void TWireCacheManager::Save()
{
    try {
        pugi::xml_document doc;
        pugi::xml_node root = doc.append_child("Wirefold");
        // Must not sort below the "1.4" that Load compares with as text, or the next start would
        // delete the cache.
        WriteXmlAttrStr(root, "version", QStringLiteral("1.5"));
        // FOrder keeps the pages in the order they were first added, which the lookup table does
        // not. The entries hold the render parameters only; title and components are in each
        // page's description file.
        for (const QString& id : FOrder)
            if (auto it = FDictImage.constFind(id); it != FDictImage.cend())
                (*it)->WriteToXml(root.append_child("page"));
        if (!WriteFileAtomic(QDir(FFolder).filePath(QStringLiteral("Index.xml")), SaveXmlToBytes(doc)))
            throw Exception(QStringLiteral("Cannot write the cache index."));
    } catch (const std::exception& e) {
        LogFailure(QStringLiteral("TWirePageCache.Save"), ExceptionMessage(e));
    }
}

std::unique_ptr<TWirePageCache> TWireCacheManager::CreatePageCache(TWirePage* APage) const
{
    // The factory receives only the ID, so the key is set afterwards. Without a page the cache has
    // an empty ID and gets no key here.
    auto entry = PageFactory()(APage ? APage->ID() : QString());
    if (APage)
        entry->Key = APage->RandomCode();
    return entry;
}

std::unique_ptr<TWireComCache> TWireCacheManager::NewComCache(TWirePageCache* APageCache)
{
    return ComFactory()(APageCache);
}

void TWireCacheManager::RegisterPageCacheClass(TPageCacheFactory AFactory)
{
    // Affects only caches made from now on. The factory must not return null, as CreatePageCache
    // and FindPageCache use its result unchecked.
    PageFactory() = std::move(AFactory);
}

void TWireCacheManager::RegisterComCacheClass(TComCacheFactory AFactory)
{
    ComFactory() = std::move(AFactory);
}

std::unique_ptr<TWirePageCache> TWireCacheManager::FindPageCache(TWirePageCacheQueryParameter& q, bool ASnap)
{
    // An empty key means the page as it is now: the page's current code is written back into the
    // caller's query. When the adapter is missing or does not know the page, the answer is null
    // and nothing is drawn, even with ASnap.
    if (q.Key.isEmpty()) {
        TWirePage* page = FCacheAdapter ? FCacheAdapter->GetPage(q.PageID) : nullptr;
        if (!page)
            return nullptr;
        q.Key = page->RandomCode();
    }
    std::unique_ptr<TWirePageCache> candidate;
    auto it = FDictImage.constFind(q.PageID);
    if (it != FDictImage.cend() && (*it)->IsEqualQuery(q)) {
        candidate = PageFactory()(q.PageID);
        candidate->Key = (*it)->Key;
        // Assign leaves the key out, which is why it is copied separately above.
        candidate->Assign(**it);
        if (candidate->IncludeComData) {
            const QString description = candidate->DescriptionFileName();
            try {
                QFile f(description);
                if (!f.open(QIODevice::ReadOnly))
                    throw Exception(QStringLiteral("Missing description."));
                const QByteArray bytes = f.readAll();
                f.close();
                pugi::xml_document doc;
                if (!ParseBoundedXml(doc, bytes, pugi::parse_default))
                    throw Exception(QStringLiteral("Unreadable description."));
                // Overwrites ID, key and parameters with those of the description, so the
                // comparison further down also catches a description that belongs to another
                // rendering than the index entry, such as one with a different key.
                candidate->ReadFromXml(doc.document_element());
            } catch (...) {
                // A missing, unreadable or incomplete description makes the lookup a miss. Its
                // file is removed so that the next lookup does not parse it again.
                QFile::remove(description);
                candidate.reset();
            }
        }
        // Enciphered images of older versions are never deciphered: drawn again instead.
        if (candidate && (candidate->Encrypt || !candidate->IsEqualQuery(q)))
            candidate.reset();
    }
    // A freshly drawn page is handed over as the adapter made it and is not entered in the index
    // here; that takes a call of AddCache.
    if (!candidate && ASnap && FCacheAdapter)
        return FCacheAdapter->SnapPageBitmap(q);
    return candidate;
}

bool TWireCacheManager::AddCache(TWirePageCache* APageCache)
{
    if (!APageCache)
        return false;
    try {
        pugi::xml_document doc;
        APageCache->WriteToXml(doc.append_child("page"));
        const QString description = APageCache->DescriptionFileName();
        // When the write fails, the description of an earlier rendering must go too. The entry is
        // still added and the result is still true; a lookup that needs component data then
        // misses.
        if (!WriteFileAtomic(description, SaveXmlToBytes(doc)))
            QFile::remove(description);
        // The index gets its own copy of the parameters, without picture or components, and
        // APageCache stays the caller's. Only memory changes here: the index file is written by
        // Save.
        auto entry = std::make_shared<TWirePageCacheQueryParameter>(APageCache->PageID);
        entry->Key = APageCache->Key;
        entry->Assign(*APageCache);
        // A page that is already known keeps its place in the order and only has its entry
        // replaced.
        if (!FDictImage.contains(entry->PageID))
            FOrder.push_back(entry->PageID);
        FDictImage.insert(entry->PageID, entry);
        return true;
    } catch (...) {
        LogHandledException(QStringLiteral("TWireCacheManager.AddCache"));
        return false;
    }
}
