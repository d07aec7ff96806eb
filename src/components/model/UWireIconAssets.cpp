/*
 * Keeps icon pictures and SVG texts that are fetched from their library on demand, and turns SVG
 * sources into cached images. The assets hold a recursive lock around their state, because one
 * locked method may call another, as URL() does with Bitmap(). Rendering goes from the cache
 * lookup through the source check and the renderer to optional recolouring, and then stores the
 * result. The other routines strip size attributes, copy files into the temporary folder and take
 * a picture from a registered import dialog.
 */
#include "components/model/UWireIconAssets.h"

#include "Libs/KvComs/UAlert.h"
#include "PCommon/Consts/UWirefoldOptions.h"
#include "Tavren/Tavren.AppFolders.h"
#include "Tavren/Tavren.Error.h"
#include "Tavren/Tavren.HandledException.h"
#include "Tavren/Tavren.Logger.h"
#include "Tavren/Tavren.SystemUtils.h"
#include "Tavren/USysUtils.h"

#include <QAction>
#include <QBuffer>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QKeySequence>
#include <QPainter>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSvgRenderer>
#include <QThread>
#include <QUrl>
#include <algorithm>
#include <atomic>
#include <cstring>
#include <pugixml.hpp>
#include <sstream>
#include <string_view>

namespace {
// Creates the folder but not the file. The fresh GUID keeps names from colliding.
QString NewTempPath(const QString& AExtension)
{
    const QString folder = GetTempFolder();
    EnsureDirectory(folder);
    return QDir(folder).filePath(NewGuidStr() + AExtension);
}

// Also false when no application object exists. Callers use it to show alerts only on the thread
// where Qt allows widgets.
bool OnMainThread()
{
    return QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread();
}
} // namespace

// ---- TWireIconAsset ----

QImage TWireIconAsset::Bitmap()
{
    std::lock_guard<std::recursive_mutex> lock(FLock);
    // Loading happens on first use and under the lock, so other threads wait for it. If the
    // picture is still null afterwards, the next call asks the library again.
    if (FBitmap.isNull() && !ID().isEmpty() && Lib())
        Lib()->CallLoadResource(this);
    return FBitmap;
}

// Unlike Bitmap(), this never starts a load.
bool TWireIconAsset::HasBitmap() const
{
    std::lock_guard<std::recursive_mutex> lock(FLock);
    return !FBitmap.isNull();
}

void TWireIconAsset::Load(const QByteArray& AStream)
{
    std::lock_guard<std::recursive_mutex> lock(FLock);
    // A null array leaves the present picture alone, while an empty one that is not null decodes
    // to a null image and so drops it.
    if (AStream.isNull())
        return;
    // Oversized data is refused before decoding, and the earlier picture is dropped with it.
    FBitmap = AStream.size() > kMaxIconFileBytes ? QImage() : QImage::fromData(AStream);
}

QString TWireIconAsset::URL()
{
    std::lock_guard<std::recursive_mutex> lock(FLock);
    // The temporary file is reused while it exists; if it has been deleted, it is written again
    // under a new name.
    if (!FURL.isEmpty() && QFileInfo::exists(FURL))
        return FURL;
    try {
        FURL = NewTempPath(QStringLiteral(".png"));
        const QImage picture = Bitmap();
        if (picture.isNull() || !picture.save(FURL, "PNG"))
            FURL.clear();
    } catch (const std::exception&) {
        FURL.clear();
    }
    return FURL;
}

void TWireIconAsset::Assign(const TWireBaseIconAsset* ASource)
{
    TWireBaseIconAsset::Assign(ASource);
    auto* source = dynamic_cast<const TWireIconAsset*>(ASource);
    if (!source || source == this)
        return;
    // The source's picture is fetched before this object's own lock is taken, so this method never
    // holds both locks and two assets assigned to each other on two threads do not block here. The
    // cast is needed because Bitmap() may load.
    const QImage picture = const_cast<TWireIconAsset*>(source)->Bitmap();
    std::lock_guard<std::recursive_mutex> lock(FLock);
    // A source without a picture leaves the present one in place.
    if (!picture.isNull())
        FBitmap = picture.copy();
}

void TWireIconAsset::Clear()
{
    TWireBaseIconAsset::Clear();
    std::lock_guard<std::recursive_mutex> lock(FLock);
    FBitmap = QImage();
}

void TWireIconAsset::AddRecent()
{
    if (Lib())
        Lib()->AddRecent(this);
}

// ---- TWireSvgAsset ----

std::optional<QByteArray> TWireSvgAsset::Contents()
{
    std::lock_guard<std::recursive_mutex> lock(FLock);
    // The optional separates "not loaded" from "loaded but empty": an empty array that has been
    // stored is not requested again.
    if (!FContents && !ID().isEmpty() && Lib())
        Lib()->CallLoadResource(this);
    return FContents;
}

void TWireSvgAsset::Load(const QByteArray& AStream)
{
    std::lock_guard<std::recursive_mutex> lock(FLock);
    if (AStream.isNull())
        return;
    // The line list is derived from the contents, so it is dropped here and rebuilt by the next
    // Svg() call.
    FSvg.reset();
    FContents = AStream;
}

void TWireSvgAsset::SetSvgText(const QStringList& AText)
{
    std::lock_guard<std::recursive_mutex> lock(FLock);
    // Text set here takes precedence over the stored contents in Svg() until Load or Clear drops
    // it.
    FSvg = AText;
}

std::optional<QStringList> TWireSvgAsset::Svg()
{
    std::lock_guard<std::recursive_mutex> lock(FLock);
    // Works only from contents already in memory and asks no library; call Contents() first when a
    // load is wanted.
    if (!FSvg && FContents) {
        try {
            const QByteArray stripped = StripSvgSizeAttributes(*FContents);
            // Latin-1 decoding loses nothing here, because the stripped text is pure ASCII.
            FSvg = QString::fromLatin1(stripped).split(QLatin1Char('\n'));
        } catch (const std::exception&) {
            // Text that is not readable XML gives no value, and a later call tries again.
            FSvg.reset();
        }
    }
    return FSvg;
}

QString TWireSvgAsset::URL()
{
    std::lock_guard<std::recursive_mutex> lock(FLock);
    if (!FURL.isEmpty() && QFileInfo::exists(FURL))
        return FURL;
    FURL.clear();
    // No load is started here either: without contents in memory the result is an empty path.
    if (!FContents)
        return FURL;
    try {
        const QString path = NewTempPath(QStringLiteral(".svg"));
        QSaveFile file(path);
        // A short write counts as a failure. QSaveFile puts the file at its path only on commit,
        // so a failed attempt leaves no partial file there.
        if (!file.open(QIODevice::WriteOnly) || file.write(*FContents) != FContents->size() || !file.commit())
            throw Exception(file.errorString());
        FURL = path;
    } catch (const std::exception&) {
        FURL.clear();
        TLogger::GetInstance()->Error(
            QStringLiteral("save icon font [name=%1, code=%2] error.").arg(LibName()).arg(FCode));
    }
    return FURL;
}

void TWireSvgAsset::SetID(const QString& AID)
{
    QString id = AID;
    if (Lib()) {
        const QString libName = LibName();
        const QString name = QFileInfo(AID).completeBaseName();
        bool ok = false;
        // The base name is read as a hexadecimal code: "E12F.svg" gives 0xE12F, which is 57647.
        const int code = name.toInt(&ok, 16);
        // Thrown before any member changes, so a bad name leaves the code and both identifiers as
        // they were. Without a library the name is not parsed at all and FCode stays.
        if (!ok)
            throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(name));
        FCode = code;
        // The library name makes the identifier distinct between libraries, while the internal
        // code below keeps the name as passed.
        if (!libName.isEmpty())
            id = libName + QLatin1Char('_') + AID;
    }
    SetIDOnly(id);
    SetInternalCode(AID);
}

void TWireSvgAsset::Assign(const TWireBaseIconAsset* ASource)
{
    TWireBaseIconAsset::Assign(ASource);
    auto* source = dynamic_cast<const TWireSvgAsset*>(ASource);
    if (!source || source == this)
        return;
    auto* src = const_cast<TWireSvgAsset*>(source);
    // Contents are preferred, and asking for them may load the source. The text is copied only
    // when there are none, because Load would clear a line list set before it.
    if (const std::optional<QByteArray> contents = src->Contents())
        Load(*contents);
    else if (const std::optional<QStringList> svg = src->Svg())
        SetSvgText(*svg);
}

void TWireSvgAsset::Clear()
{
    TWireBaseIconAsset::Clear();
    std::lock_guard<std::recursive_mutex> lock(FLock);
    FSearchIndex = -1;
    FContents.reset();
    FSvg.reset();
    FCode = -1;
    // Only the path is forgotten; the temporary file stays on disk.
    FURL.clear();
}

void TWireSvgAsset::AddRecent()
{
    if (Lib())
        Lib()->AddRecent(this);
}

// ---- routines ----

QString GetActionShortCutSuffix(const QAction* AAction)
{
    // Without a shortcut the suffix is empty, so callers can append it to a hint unconditionally;
    // with one it reads like " (Ctrl+S)".
    if (!AAction || AAction->shortcut().isEmpty())
        return QString();
    return QStringLiteral(" (") + AAction->shortcut().toString(QKeySequence::NativeText) + QLatin1Char(')');
}

QByteArray StripSvgSizeAttributes(const QByteArray& AStream)
{
    if (AStream.isEmpty())
        return QByteArray();
    pugi::xml_document doc;
    // No document type processing: entities stay unexpanded text. The depth is bounded:
    // written back indented, each level adds its depth to every line below it.
    const TXmlReadResult parsed = ParseBoundedXml(doc, AStream, pugi::parse_default & ~pugi::parse_doctype);
    // A parser failure is reported with the parser's own description; the next test catches a
    // document that was parsed but still refused by the bounded read.
    if (!parsed.Parsed)
        throw Exception(QStringLiteral("The SVG is no XML document: %1").arg(QString::fromLatin1(parsed.Parsed.description())));
    if (!parsed)
        throw Exception(parsed.Reason());
    pugi::xml_node root = doc.document_element();
    // Only the root element loses these attributes; inner elements keep theirs.
    for (const char* name : { "width", "height", "viewBox" })
        root.remove_attribute(name);
    std::ostringstream out;
    doc.save(out, "\t", pugi::format_default, pugi::encoding_latin1);
    // ASCII: characters outside it become character references.
    QByteArray latin = QByteArray::fromStdString(out.str());
    QByteArray ascii;
    ascii.reserve(latin.size());
    for (char ch : latin) {
        const unsigned char u = static_cast<unsigned char>(ch);
        // A Latin-1 byte has the same number as its Unicode code point, so the byte can be written
        // directly as a reference: 0xE9 becomes "&#233;".
        if (u < 0x80)
            ascii.append(ch);
        else
            ascii.append("&#" + QByteArray::number(int(u)) + ';');
    }
    return ascii;
}

QString CopyToTempFolder(const QString& AFileName)
{
    try {
        // The name comes from the content, so copying the same file twice leads to one target
        // rather than two files.
        const QString md5 = GetFileMD5(AFileName);
        const QString suffix = QFileInfo(AFileName).suffix();
        const QString folder = GetTempFolder();
        EnsureDirectory(folder);
        const QString target = QDir(folder).filePath(md5 + (suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix));
        if (QFileInfo::exists(target))
            DeleteFileIfExists(target, true);
        CopyFileForce(AFileName, target);
        // The copy gets fixed permissions, so a read-only source does not lead to a copy its owner
        // cannot write.
        QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
        return target;
    } catch (const EFileNotFoundError& e) {
        // On other threads no alert appears, and the empty result is the only sign of failure the
        // caller gets.
        if (OnMainThread())
            TAlert::Ok(e.Message());
        return QString();
    } catch (const Exception& e) {
        if (OnMainThread())
            TAlert::Ok(e.Message());
        return QString();
    } catch (...) {
        LogHandledException(QStringLiteral("CopyToTempFolder"));
        if (OnMainThread())
            TAlert::Ok(ExceptionMessage(std::current_exception()));
        return QString();
    }
}

// ---- SVG rendering ----

namespace {
// The five entities XML itself defines.
bool IsPredefinedEntity(std::string_view AName)
{
    return AName == "lt" || AName == "gt" || AName == "amp" || AName == "apos" || AName == "quot";
}

// The first reference to an entity other than a character or a predefined one, or empty.
QString OtherEntityReference(const char* AText)
{
    // In "&amp; &foo;" the first reference is skipped and "&foo;" is returned. An ampersand with
    // no semicolon after it is reported too, and the quoted text is limited to 64 bytes.
    for (const char* p = std::strchr(AText, '&'); p; p = std::strchr(p + 1, '&')) {
        if (p[1] == '#')
            continue;
        const char* end = std::strchr(p + 1, ';');
        const std::string_view name(p + 1, end ? size_t(end - p - 1) : std::strlen(p + 1));
        if (!end || !IsPredefinedEntity(name))
            return QString::fromUtf8(p, qsizetype(std::min<size_t>(name.size() + 2, 64)));
    }
    return QString();
}

// Many tools write the standard document type line; it names the grammar's public and
// system identifiers and nothing else, and the renderer never fetches that grammar. What
// is refused is anything that could declare an entity: an internal subset, an entity
// declaration anywhere, and references to entities no line of the document declares (a
// grammar fetched elsewhere would have to supply them).
QString CheckSvgDocumentType(pugi::xml_document& ADoc, const QByteArray& ASvg)
{
    // This searches the raw bytes, so the words are refused inside a comment or a CDATA section as
    // well.
    if (ASvg.contains("<!ENTITY"))
        return QStringLiteral("The SVG declares an entity.");
    // Accepts a bare name, or a name followed by PUBLIC with two quoted strings or SYSTEM with
    // one. An internal subset opens with a bracket outside the quotes, so it cannot match.
    static const QRegularExpression plainType(
        QStringLiteral(R"re(^[A-Za-z_:][\w.:-]*(\s+(PUBLIC\s+("[^"]*"|'[^']*')\s+|SYSTEM\s+)("[^"]*"|'[^']*'))?\s*$)re"));
    for (pugi::xml_node n = ADoc.first_child(); n; n = n.next_sibling())
        if (n.type() == pugi::node_doctype && !plainType.match(QString::fromUtf8(n.value())).hasMatch())
            return QStringLiteral("The SVG declares a document type with declarations of its own.");
    struct TWalker : pugi::xml_tree_walker {
        QString Found;
        bool for_each(pugi::xml_node& ANode) override
        {
            // CDATA sections are not examined, because XML recognises no entity references in
            // them.
            if (ANode.type() == pugi::node_pcdata)
                Found = OtherEntityReference(ANode.value());
            for (pugi::xml_attribute a = ANode.first_attribute(); a && Found.isEmpty(); a = a.next_attribute())
                Found = OtherEntityReference(a.value());
            // Returning false stops the walk at the first find.
            return Found.isEmpty();
        }
    } walker;
    // The library's walk follows parent links, not the call stack.
    ADoc.traverse(walker);
    if (!walker.Found.isEmpty())
        return QStringLiteral("The SVG refers to an entity it does not declare: %1").arg(walker.Found);
    return QString();
}
} // namespace

// An empty result means the source is accepted; otherwise the text gives the reason. The checks
// run from cheap to costly, starting with the size.
QString CheckSvgSource(const QByteArray& ASvg)
{
    if (ASvg.size() > kMaxSvgBytes)
        return QStringLiteral("The SVG is larger than %1 bytes.").arg(kMaxSvgBytes);
    // Read as written: the document type kept for a look, entity references left standing.
    pugi::xml_document doc;
    // With escapes left unprocessed, "&amp;" and "&foo;" still stand in the text, which lets the
    // walker tell them apart.
    const TXmlReadResult read =
        ParseBoundedXml(doc, ASvg, (pugi::parse_default | pugi::parse_doctype) & ~pugi::parse_escapes);
    if (!read)
        return QStringLiteral("The SVG cannot be read: %1").arg(read.Reason());
    if (const QString why = CheckSvgDocumentType(doc, ASvg); !why.isEmpty())
        return why;
    // The pattern runs over the plain text and so also finds xlink:href. Only targets within the
    // document ("#id") and embedded data pass, which means an ordinary hyperlink in the drawing is
    // refused too.
    static const QRegularExpression href(QStringLiteral(R"(href\s*=\s*["']\s*([^"']*)["'])"),
                                         QRegularExpression::CaseInsensitiveOption);
    const QString text = QString::fromUtf8(ASvg);
    for (auto it = href.globalMatch(text); it.hasNext();) {
        const QString target = it.next().captured(1).trimmed();
        if (!target.startsWith(QLatin1Char('#')) && !target.startsWith(QLatin1String("data:"), Qt::CaseInsensitive))
            return QStringLiteral("The SVG refers to an outside resource: %1").arg(target.left(200));
    }
    // Covers references in style text and attributes: fill="url(#g)" yields "#g" and passes.
    static const QRegularExpression url(QStringLiteral(R"(url\(\s*['"]?\s*([^)'"\s]*))"),
                                        QRegularExpression::CaseInsensitiveOption);
    for (auto it = url.globalMatch(text); it.hasNext();) {
        const QString target = it.next().captured(1);
        if (!target.startsWith(QLatin1Char('#')) && !target.startsWith(QLatin1String("data:"), Qt::CaseInsensitive))
            return QStringLiteral("The SVG refers to an outside resource: %1").arg(target.left(200));
    }
    if (text.contains(QLatin1String("@import"), Qt::CaseInsensitive))
        return QStringLiteral("The SVG imports a style sheet.");
    return QString();
}

namespace {
struct TSvgCache {
    std::mutex Lock;
    QHash<QByteArray, QImage> Images;
};
TSvgCache& SvgCache()
{
    // A static local is built on first use, and C++ makes that construction thread-safe; access to
    // the contents still needs Lock.
    static TSvgCache cache;
    return cache;
}
// Counts images, not bytes, so memory use depends on the sizes requested.
constexpr int kMaxSvgCacheImages = 512;
} // namespace

QImage RenderSvgImage(const QByteArray& ASvg, const QSize& ASize, std::optional<TAlphaColor> AColor)
{
    // The size limit bounds the allocation: 8192 by 8192 at four bytes per pixel is already 256
    // MB.
    if (ASize.isEmpty() || ASize.width() > 8192 || ASize.height() > 8192 || ASvg.size() > kMaxSvgBytes)
        return QImage();
    // The key is the 16-byte hash followed by size and colour, such as "24x24#ff666666". Without a
    // colour the last part is missing, so plain and recoloured versions stay separate.
    QByteArray key = QCryptographicHash::hash(ASvg, QCryptographicHash::Md5);
    key += QByteArray::number(ASize.width()) + 'x' + QByteArray::number(ASize.height());
    if (AColor)
        key += '#' + QByteArray::number(*AColor, 16);
    {
        // The lock is released before rendering, so slow pictures do not hold up other threads.
        // Two threads may then render the same picture, and the later insert replaces an equal
        // image.
        std::lock_guard<std::mutex> lock(SvgCache().Lock);
        if (auto it = SvgCache().Images.constFind(key); it != SvgCache().Images.constEnd())
            return *it;
    }
    // Checked once per picture and size: only checked sources reach the cache.
    if (!CheckSvgSource(ASvg).isEmpty())
        return QImage();
    QSvgRenderer renderer(ASvg);
    if (!renderer.isValid())
        return QImage();
    QImage image(ASize, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels; the recolouring below also relies on undrawn areas
    // having zero alpha.
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing, true);
        renderer.render(&p, QRectF(QPointF(0, 0), QSizeF(ASize)));
        if (AColor) {
            // Every drawn pixel takes the colour; coverage stays.
            p.setCompositionMode(QPainter::CompositionMode_SourceIn);
            p.fillRect(image.rect(), QColor::fromRgba(*AColor));
        }
    }
    std::lock_guard<std::mutex> lock(SvgCache().Lock);
    // A full cache is emptied as a whole instead of dropping single entries, so the 513th image
    // starts a new one. Images already handed out stay valid, since QImage shares its data by
    // reference count.
    if (SvgCache().Images.size() >= kMaxSvgCacheImages)
        SvgCache().Images.clear();
    SvgCache().Images.insert(key, image);
    return image;
}

QImage RenderSvgFile(const QString& APath, const QSize& ASize, std::optional<TAlphaColor> AColor)
{
    QFile file(APath);
    if (file.size() > kMaxSvgBytes || !file.open(QIODevice::ReadOnly))
        return QImage();
    // Reads one byte past the limit, so a file that grew after the size test is refused by
    // RenderSvgImage instead of being cut off silently.
    return RenderSvgImage(file.read(kMaxSvgBytes + 1), ASize, AColor);
}

void ClearSvgImageCache()
{
    std::lock_guard<std::mutex> lock(SvgCache().Lock);
    SvgCache().Images.clear();
}

int SvgImageCacheCount()
{
    std::lock_guard<std::mutex> lock(SvgCache().Lock);
    return int(SvgCache().Images.size());
}

// ---- image import ----

namespace {
TImportImageDialog& ImportDialog()
{
    static TImportImageDialog dialog;
    return dialog;
}
// Allows one import dialog at a time across the process.
std::atomic<bool> GImportDialogOpen { false };
} // namespace

void SetImportImageDialog(TImportImageDialog ADialog)
{
    ImportDialog() = std::move(ADialog);
}

TImportImageDialog GetImportImageDialog()
{
    return ImportDialog();
}

void ShowImportImageDialog(bool AIsMobileProject, QImage& ABitmap, QString& AURL, bool& AIsOriginSize, bool AIsCompress,
                           const QSize& ATargetSize)
{
    // The picture and path are cleared first, so an early return leaves both empty. AIsOriginSize
    // keeps the caller's value until the dialog is accepted.
    ABitmap = QImage();
    AURL.clear();
    // The dialog is tested first, so a missing one does not set the flag. exchange returns the
    // previous value: true means a dialog is already open, and this call gives up.
    if (!ImportDialog() || GImportDialogOpen.exchange(true))
        return;
    // Created only after the flag was won, so a refused call cannot reset the flag of the open
    // dialog. The destructor also covers early returns and exceptions.
    struct TOpenGuard {
        ~TOpenGuard() { GImportDialogOpen = false; }
    } guard;
    TImportImageRequest request;
    request.IsMobileProject = AIsMobileProject;
    request.IsCompress = AIsCompress;
    request.TargetSize = ATargetSize;
    if (!ImportDialog()(request))
        return;
    ABitmap = request.Bitmap;
    AIsOriginSize = request.IsOriginSize;
    GetAppOption()->Worker->IsImportImageComIsOriginSize = request.IsOriginSize;
    // A picture without a source is handed back with an empty path.
    if (request.SourceURL.isEmpty())
        return;
    const QUrl source(request.SourceURL);
    const QString scheme = source.scheme().toLower();
    // A Windows path such as "C:/a.png" parses with the scheme "c" and so goes on to the file
    // branch.
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https")) {
        // Taking the suffix from the path leaves out the query: "a.PNG?w=2" gives ".png". A suffix
        // that does not start with png, or none at all, leads to ".jpg".
        const QString ext = QFileInfo(source.path()).suffix().toLower();
        const QString extension = ext.startsWith(QLatin1String("png")) ? QStringLiteral(".png") : QStringLiteral(".jpg");
        try {
            const QString folder = GetTempFolder();
            EnsureDirectory(folder);
            AURL = QDir(folder).filePath(RandomString(10) + extension);
            // Written whole or not at all: a failed write leaves no part of a picture behind.
            QSaveFile file(AURL);
            if (ABitmap.isNull() || !file.open(QIODevice::WriteOnly) || !ABitmap.save(&file, extension == QLatin1String(".png") ? "PNG" : "JPG")
                || !file.commit())
                throw Exception(QStringLiteral("The image could not be saved."));
        } catch (const std::exception&) {
            // Path and picture are cleared together, so the caller does not get a picture whose
            // file is missing.
            AURL.clear();
            ABitmap = QImage();
        }
    } else if (QFileInfo::exists(request.SourceURL)) {
        AURL = CopyToTempFolder(request.SourceURL);
        if (AURL.isEmpty())
            ABitmap = QImage();
    }
}
