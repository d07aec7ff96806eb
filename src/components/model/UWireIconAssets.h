#pragma once
// Icon components show a bitmap icon of an icon library or a glyph of an icon font (one
// SVG file per glyph). The two library asset kinds, the adapters that hand them to
// components as value objects, the temporary copies, and SVG handling: size attributes
// removed, untrusted files refused, rendering into images through a shared cache.
//
// Assets and caches may be used from the quick-preview worker: pictures are QImages made
// under the asset's own lock on the calling thread.
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "components/model/UWireBaseIconAsset.h"
#include "components/model/UWorker.Types.h"

class QAction;

// SVG files larger than this are refused (never read into memory whole).
inline constexpr qint64 kMaxSvgBytes = 8 * 1024 * 1024;

class TWireIconAsset : public TWireBaseIconAsset {
public:
    using TWireBaseIconAsset::TWireBaseIconAsset;

    // Loaded through the library on first use; a null image when there is none.
    QImage Bitmap();
    // A PNG copy in the temporary folder, made on first use (again when it was deleted);
    // empty when it cannot be written.
    QString URL();
    bool HasBitmap() const;

    void Clear() override;
    void Assign(const TWireBaseIconAsset* ASource) override;
    void Load(const QByteArray& AStream) override;
    void AddRecent() override;

private:
    mutable std::recursive_mutex FLock;
    QImage FBitmap;
    QString FURL;
};

class TWireSvgAsset : public TWireBaseIconAsset {
public:
    using TWireBaseIconAsset::TWireBaseIconAsset;

    // The raw SVG file, loaded through the library on first use; none when not available.
    std::optional<QByteArray> Contents();
    // The SVG text with the root's size attributes removed; none when it cannot be made.
    std::optional<QStringList> Svg();
    // A copy of the SVG in the temporary folder; empty when it cannot be written.
    QString URL();
    int Code() const { return FCode; }
    int SearchIndex() const { return FSearchIndex; }
    void SetSearchIndex(int AValue) { FSearchIndex = AValue; }

    void Clear() override;
    // With a library: the code from the ID's file name read as hexadecimal (raises
    // EConvertError when it is not), the ID prefixed by the library name.
    void SetID(const QString& AID) override;
    void Assign(const TWireBaseIconAsset* ASource) override;
    void Load(const QByteArray& AStream) override;
    void AddRecent() override;
    // Takes an SVG text without contents (what Assign copies when the source has no file).
    void SetSvgText(const QStringList& AText);

private:
    mutable std::recursive_mutex FLock;
    std::optional<QByteArray> FContents;
    std::optional<QStringList> FSvg;
    int FCode = -1;
    QString FURL;
    int FSearchIndex = -1;
};

// A library asset seen as a component's value object.
class TIconAssetAdapter : public TIconAssetData {
public:
    explicit TIconAssetAdapter(TWireIconAsset* AAsset) : FAsset(AAsset) {}
    QImage GetBitmap() override { return FAsset->Bitmap(); }
    QString GetID() const override { return FAsset->ID(); }
    QString GetURL() const override { return FAsset->URL(); }

private:
    TWireIconAsset* FAsset;
};

class TSvgAssetAdapter : public TSvgAssetData {
public:
    explicit TSvgAssetAdapter(TWireSvgAsset* AAsset) : FAsset(AAsset) {}
    QString GetURL() const override { return FAsset->URL(); }
    int GetIconFontCode() const override { return FAsset->Code(); }
    QString GetIconFontName() const override { return FAsset->LibName(); }

private:
    TWireSvgAsset* FAsset;
};

// " (Ctrl+S)": the action's shortcut for hints; empty without one.
QString GetActionShortCutSuffix(const QAction* AAction);
// The SVG with "width", "height" and "viewBox" removed from the root element, every other
// attribute and child kept, written as ASCII. Empty input gives empty output; text that is
// no XML document raises.
QByteArray StripSvgSizeAttributes(const QByteArray& AStream);
// A copy of the file in the temporary folder named by the MD5 of its contents (equal files
// share one copy); empty on failure (a file error is shown to the user on the main thread).
QString CopyToTempFolder(const QString& AFileName);

// Why an SVG is refused before it reaches the renderer; empty when it may be rendered.
// Refused: more than kMaxSvgBytes, text that does not read as XML or nests deeper than
// any document of ours, entities (an internal subset, a declaration, a reference to one
// not predefined; a document type line of only public and system identifiers is kept),
// and references to anything outside the document (only "#…" and "data:" references are
// kept).
QString CheckSvgSource(const QByteArray& ASvg);
// The SVG drawn into an image of that size (transparent background), glyphs tinted with
// AColor when given; a null image for a refused or broken SVG. Thread-safe; results are
// kept in a shared cache keyed by contents, size and colour.
QImage RenderSvgImage(const QByteArray& ASvg, const QSize& ASize, std::optional<TAlphaColor> AColor = std::nullopt);
// The SVG file at that path drawn as above; a null image when it cannot be read.
QImage RenderSvgFile(const QString& APath, const QSize& ASize, std::optional<TAlphaColor> AColor = std::nullopt);
// Empties the shared SVG picture cache; the number of pictures it holds.
void ClearSvgImageCache();
int SvgImageCacheCount();

// The image import dialog (it belongs to the image library, which registers it).
struct TImportImageRequest {
    bool IsMobileProject = false;
    bool IsCompress = false;
    QSize TargetSize;
    // Filled by the dialog when the user confirms.
    QImage Bitmap;
    QString SourceURL;
    bool IsOriginSize = false;
};
using TImportImageDialog = std::function<bool(TImportImageRequest& ARequest)>;
void SetImportImageDialog(TImportImageDialog ADialog);
TImportImageDialog GetImportImageDialog();
// Shows the dialog modally, one at a time. On OK: the image, the origin-size choice
// (also stored in the options) and the image's path: a web image saved into the temporary
// folder, a local file copied there. Cancel (or a second call while open) gives a null
// image and an empty URL.
void ShowImportImageDialog(bool AIsMobileProject, QImage& ABitmap, QString& AURL, bool& AIsOriginSize,
                           bool AIsCompress, const QSize& ATargetSize);
