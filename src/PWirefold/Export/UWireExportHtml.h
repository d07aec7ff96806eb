#pragma once
// The HTML package: the web player template ("dat/Html.zip") with the project's page
// documents, index, configuration and image folders, the display options as JSON, and the
// pages as pictures drawn by the editor's renderer. Components that an interaction acts on
// are pictures of their own, so the player can show, hide, move, resize, rotate and scale
// them; link areas and interactions travel as data beside the pictures.
#include <QByteArray>
#include <QImage>
#include <QJsonObject>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

#include "PWirefold/Export/UPageRenderPool.h"
#include "Tavren/Service/UHttpUtilsEx.h"

class TProjectManager;
class TZipArchive;

struct TExportHtmlOptions {
    QString TargetFloder;
    bool IsOnlyExportSelected = false;
    bool IsCompressZip = true;
    bool IsOpenFloder = false;
    THtmlOptions RunCfg;
};

struct TExportHtmlParams {
    TExportHtmlOptions HtmlOptions;
};

class IExportHtmlResource {
public:
    virtual ~IExportHtmlResource() = default;
    // Writes the package; raises on failure. AResult is left as it is.
    virtual void ExportSource(TProjectManager* AManager, const TExportHtmlParams& AParams, QString& AResult) = 0;
};

// One page of the package: its picture, the pictures of the components that interactions
// act on, and the data the player reads (sizes, layers, link areas, interactions).
struct THtmlPage {
    QString PageID;
    QByteArray Png;
    std::vector<QByteArray> LayerPngs;
    // The page's object of "app/pages/index.js", compact JSON.
    QByteArray Data;
};

namespace HtmlPackage {
// Page identifiers that may name a script element: a GUID, with or without braces.
bool IsGuidToken(const QString& AText);
// The package's name of a page picture (ALayer 0) or of its n-th layer picture.
QString PictureName(const QString& APageID, int ALayer);
// "app/" + the name with ".wfx" as ".xml" and "Main.wfk" as "Main.xml"; empty for an entry
// the package leaves out (not a page, index, configuration or image entry, or unsafe).
QString PackageEntryName(const QString& AArchiveName);
// The package from the template and the project archive. The pages' pictures go to
// "app/pages/", their data to "app/pages/index.js". Raises ETavrenError naming a page whose
// text would end its script element, and EZipArchiveError for a damaged archive.
QByteArray Build(const QByteArray& ATemplate, const QByteArray& ASource, const THtmlOptions& AOptions,
                 const std::vector<THtmlPage>& APages);
// Its two halves: everything but the pages, and the pages added to that.
QByteArray BuildText(const QByteArray& ATemplate, const QByteArray& ASource, const THtmlOptions& AOptions);
QByteArray AddPages(const QByteArray& ATextPackage, const std::vector<THtmlPage>& APages);
// The package of the pages drawn on the render pool, its text packed meanwhile.
QByteArray Export(const QByteArray& ATemplate, const QByteArray& ASource, const THtmlOptions& AOptions,
                  const std::vector<TPageRenderInput>& AInputs);
// Draws one page for the package (what the render threads run): the page picture without
// the components interactions act on, each of those alone, and the page's data.
TPageRenderResult RenderPage(const TPageRenderInput& AInput, const TExportOptions& AOptions);
// The drawing options of package pages.
TExportOptions PageOptions();
// A render result as a package page (main thread).
THtmlPage ToPackagePage(TPageRenderResult&& AResult);
} // namespace HtmlPackage

class TWireExportHtmlResource;

class TWireExportHtml : public IExportHtmlResource {
public:
    explicit TWireExportHtml(TWireExportHtmlResource* AOwner) : FHtmlResource(AOwner) {}
    void ExportSource(TProjectManager* AManager, const TExportHtmlParams& AParams, QString& AResult) override;

private:
    TWireExportHtmlResource* FHtmlResource;
};

class TWireExportHtmlResource : public IExportHtmlResource {
public:
    TWireExportHtmlResource();
    ~TWireExportHtmlResource() override;
    // "<exe folder>/dat/Html.zip" unless a template was set (tests, packaged builds).
    QString GetTemplatePath() const;
    static void SetTemplatePath(const QString& APath);
    void ExportSource(TProjectManager* AManager, const TExportHtmlParams& AParams, QString& AResult) override;

private:
    std::unique_ptr<IExportHtmlResource> FResouce;
};

// Writes the bytes to the file through a temporary file beside it, so that a failed write
// leaves the old file as it was. Raises EIngoreInfoError with the message the failure
// deserves (permission, file in use, disk full, other).
void WriteExportFileAtomically(const QString& AFileName, const QByteArray& ABytes);
// Unpacks the package into the folder (created when missing); entries with unsafe names are
// skipped. The package is first unpacked beside the folder and then moved into place.
void ExtractPackageToFolder(const QByteArray& APackage, const QString& AFolder);
