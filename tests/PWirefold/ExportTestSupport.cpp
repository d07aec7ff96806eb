/*
 * Sets up a page canvas over a test project and builds pages for it out of XML text. ExportCtl
 * gives one control element, AddPage wraps such elements in a page document, and AddRawPage stores
 * the bytes in the document's store, where pages are later read from. The fixture's constructor
 * prepares the component model first, then loads the project, and builds the worker from Params,
 * whose default page size AddPage reads again. DifferingShare stands apart and compares two
 * finished pictures.
 */
#include "ExportTestSupport.h"

#include <QTcpServer>

#include <mutex>

#include "components/kinds/factory/UWireKindTable.h"
#include "support/ComponentEnvironment.h"

void EnsureExportEnvironment()
{
    // Many fixtures are made in one process, so the setup behind this flag must run once only.
    static std::once_flag once;
    std::call_once(once, [] {
        StartComponentModel();
        RegisterWireKinds();
    });
}

// The texts go in unescaped, so callers pass XML-ready strings. AExtra and AInner are filled in
// last and together, so a percent sign with a digit inside them is not taken for a marker.
QString ExportCtl(const QString& AID, const QString& AType, int AX, int AY, int AW, int AH, int AZ,
                  const QString& AExtra, const QString& AInner)
{
    return QStringLiteral(R"(<control controlID="%1" controlTypeID="%2" x="%3" y="%4" w="%5" h="%6" zOrder="%7" %8>%9</control>)")
        .arg(AID, AType)
        .arg(AX)
        .arg(AY)
        .arg(AW)
        .arg(AH)
        .arg(AZ)
        .arg(AExtra, AInner);
}

TExportFixture::TExportFixture(TWirePlatform APlatform, QSize ADefaultPageSize) : Platform(APlatform)
{
    EnsureExportEnvironment();
    testsupport::LoadFixtureProject(Doc);
    Area = std::make_unique<TWirePageWorkScrollArea>();
    Area->resize(900, 700);
    Area->show();
    Params.WirePlatform = APlatform;
    Params.FDefaultPageSize = ADefaultPageSize;
    Worker = new TWirePageWorker(Area.get(), QSizeF(900, 700), Params);
    Worker->setVisible(true);
    Worker->SetScaleList(Worker->ZoomRangeList());
}

TExportFixture::~TExportFixture()
{
    Area.reset();
}

TWirePage* TExportFixture::AddRawPage(const QString& ATitle, const QByteArray& AData, TWireAbstractNode* AParent)
{
    TWirePage* page = Doc.AddPage(AParent ? AParent : Doc.MainModule(), ATitle);
    Doc.Store().AddResource(page->GetPath(), AData);
    page->RecyclePage();
    // Storing the data again makes AData the last thing written under this path, whatever
    // RecyclePage does to it.
    Doc.Store().AddResource(page->GetPath(), AData);
    return page;
}

TWirePage* TExportFixture::AddPage(const QString& ATitle, const QString& AControls, int AW, int AH,
                                   const QString& ABackground, TWireAbstractNode* AParent)
{
    // Without a colour the whole param element is left out, instead of holding an empty one.
    const QString param = ABackground.isEmpty()
        ? QString()
        : QStringLiteral("<param><backgroundColor>%1</backgroundColor></param>").arg(ABackground);
    const QString xml = QStringLiteral(R"(<wireup version="5.3" minAllowVersion="5.3" ID="P" platform="%1" )"
                                       R"(defaultW="%2" defaultH="%3" measureW="%4" measureH="%5" )"
                                       R"(screenOrientation="WoPortrait">%6<controls>%7</controls></wireup>)")
                            .arg(WireEnumName(Platform))
                            .arg(Params.FDefaultPageSize.width())
                            .arg(Params.FDefaultPageSize.height())
                            .arg(AW)
                            .arg(AH)
                            .arg(param, AControls);
    return AddRawPage(ATitle, xml.toUtf8(), AParent);
}

double DifferingShare(const QImage& A, const QImage& B, int ATolerance)
{
    if (A.size() != B.size())
        return 1;
    // The loop reads rows as QRgb, which needs 32-bit pixels in this format.
    const QImage a = A.convertToFormat(QImage::Format_ARGB32);
    const QImage b = B.convertToFormat(QImage::Format_ARGB32);
    qint64 differ = 0;
    for (int y = 0; y < a.height(); ++y) {
        const QRgb* ra = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const QRgb* rb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            // A pixel counts once however many channels differ, and a difference of exactly
            // ATolerance still passes.
            const QRgb p = ra[x], q = rb[x];
            if (std::abs(qRed(p) - qRed(q)) > ATolerance || std::abs(qGreen(p) - qGreen(q)) > ATolerance
                || std::abs(qBlue(p) - qBlue(q)) > ATolerance || std::abs(qAlpha(p) - qAlpha(q)) > ATolerance)
                ++differ;
        }
    }
    return double(differ) / (qint64(a.width()) * a.height());
}
