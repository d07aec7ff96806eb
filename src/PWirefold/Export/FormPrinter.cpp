/*
 * Prints pages on a printer or into a PDF and runs the dialog that chooses how. ShowPrintForm
 * opens the dialog over one print option object and one print target; the controls write into both
 * at once, and the preview repaints from them. When the dialog ends with OK, DoPrint takes the
 * same option and target, fixes orientation and resolution, computes the printable area in dots,
 * starts the job and sends the page pictures from the cache. The PrintGeometry functions serve
 * both printing and preview. A single flag marks a running job, and ShowPrintForm and the OK
 * button refuse to go on while it is set.
 */
#include "PWirefold/Export/FormPrinter.h"

#include <QApplication>
#include <QBoxLayout>
#include <QComboBox>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <QTransform>
#include <cmath>

#include "Libs/KvComs/KVControls.h"
#include "Libs/KvComs/UAlert.h"
#include "Libs/KvComs/UPromptWindows.h"
#include "PCommon/Consts/UWirefoldOptions.h"
#include "PCommon/Language/UMessageID.h"
#include "PCommon/Pages/UWireAbstractDocument.h"
#include "PWirefold/Caches/UWireCache.h"
#include "PWirefold/Caches/UWireCacheAdapter.h"
#include "PWirefold/Export/UPageRenderPool.h"
#include "Tavren/Service/UWireLoggers.h"
#include "Tavren/Tavren.Error.h"
#include "Tavren/Tavren.Logger.h"
#include "Tavren/Tavren.SystemUtils.h"
#include "Tavren/USysUtils.h"
#include "editor/canvas/UWirePageWorker.h"

namespace {

// Shared by all TWirePrinter objects, so a job started by one blocks the others. DoPrint sets it
// just before its try block and clears it on both the normal and the failing way out.
bool GPrnPrinting = false;

// Holds the replaceable maker of print targets. The static inside the function is built on first
// use, so it can be set during start-up without depending on initialization order. While it is
// empty, Target() falls back to the Qt printer.
std::function<std::unique_ptr<IPrintTarget>()>& TPrnargetFactory()
{
    static std::function<std::unique_ptr<IPrintTarget>()> factory;
    return factory;
}

// Ties together the name shown in the paper list, the code kept by the target and the option, and
// the Qt page size that the code stands for.
struct TPrnPaperRow {
    const char* Name;
    int Code;
    QPageSize::PageSizeId Id;
};
// The row order is also the order of the paper combo box, because PaperSizes() copies the table
// and PaperChange() uses the selected row as an index into that copy.
const TPrnPaperRow kPrnPapers[] = {
    {"A3", 8, QPageSize::A3},           {"A4", 9, QPageSize::A4},
    {"A5", 11, QPageSize::A5},          {"A6", 70, QPageSize::A6},
    {"Statement", 6, QPageSize::Statement}, {"Letter", 1, QPageSize::Letter},
    {"Legal", 5, QPageSize::Legal},     {"EVN_B5", 34, QPageSize::EnvelopeB5},
    {"ENV_C5", 28, QPageSize::EnvelopeC5}, {"ENV_10", 20, QPageSize::Envelope10},
    {"ENV_DL", 27, QPageSize::EnvelopeDL}, {"ENV_Monarch", 37, QPageSize::EnvelopeMonarch},
};

// Print target over QPrinter, for a real printer or, when a file name is given, a PDF file.
// Settings come first, then Begin, drawing on Canvas with NewPage between sheets, and at last End
// or Abort.
class TPrnQtPrintTarget : public IPrintTarget {
public:
    explicit TPrnQtPrintTarget(const QString& APdfFile) : FPdf(APdfFile), FPrinter(QPrinter::HighResolution)
    {
        // Without full page mode, Qt puts the painter's origin at the corner of the page rectangle
        // inside the printer's own margins, which is the same rectangle PageSizeDots() measures.
        FPrinter.setFullPage(false);
        // DoPrint repeats the page list itself for each copy, so a higher count here would
        // multiply the copies.
        FPrinter.setCopyCount(1);
        if (!FPdf.isEmpty()) {
            FPrinter.setOutputFormat(QPrinter::PdfFormat);
            FPrinter.setOutputFileName(FPdf);
        }
    }
    // In PDF mode the file name stands in for the printer list. The list is then not empty, so
    // ShowPrintForm goes on even on a machine with no printer installed.
    QStringList PrinterNames() override
    {
        if (!FPdf.isEmpty())
            return {FPdf};
        return QPrinterInfo::availablePrinterNames();
    }
    QString ActivePrinter() const override { return FPdf.isEmpty() ? FPrinter.printerName() : FPdf; }
    // Ignored in PDF mode, where naming a printer would take the output away from the file.
    void SetActivePrinter(const QString& AName) override
    {
        if (FPdf.isEmpty())
            FPrinter.setPrinterName(AName);
    }
    QPageLayout::Orientation Orientation() const override { return FPrinter.pageLayout().orientation(); }
    void SetOrientation(QPageLayout::Orientation AValue) override { FPrinter.setPageOrientation(AValue); }
    int PaperCode() const override { return FPaperCode; }
    // An unknown code is kept as given, while the page size falls back to A4, so PaperCode() can
    // return a code that has no row in the table.
    void SetPaperCode(int ACode) override
    {
        FPaperCode = ACode;
        FPrinter.setPageSize(PrintGeometry::PageSizeOfCode(ACode));
    }
    // Returns the resolution the printer really took, which can differ from the one asked for.
    // Callers must convert centimetres to dots with the returned value.
    int SelectResolution(int ADpi) override
    {
        FPrinter.setResolution(ADpi);
        return FPrinter.resolution();
    }
    // The size in dots depends on resolution, paper and orientation, so read it only after all
    // three are set.
    QSize PageSizeDots() const override { return FPrinter.pageRect(QPrinter::DevicePixel).size().toSize(); }
    // A new painter is made for each job. The result is false when it cannot start on the printer,
    // for example when the output file cannot be opened.
    bool Begin() override
    {
        FPainter = std::make_unique<QPainter>();
        return FPainter->begin(&FPrinter);
    }
    bool NewPage() override { return FPrinter.newPage(); }
    // Copes with a painter that never started, so Abort() can call it after a failed Begin().
    void End() override
    {
        if (FPainter && FPainter->isActive())
            FPainter->end();
        FPainter.reset();
    }
    // The printer is told to drop the job before the painter ends, because ending the painter
    // first would finish the job normally.
    void Abort() override
    {
        FPrinter.abort();
        End();
    }
    bool IsPrinting() const override { return FPainter && FPainter->isActive(); }
    // Null before Begin() and after End(). The target keeps ownership, so callers must not hold
    // the pointer beyond the job.
    QPainter* Canvas() override { return FPainter.get(); }

private:
    QString FPdf;
    QPrinter FPrinter;
    // Declared after FPrinter so that it is destroyed first: a painter must not outlive the device
    // it paints on.
    std::unique_ptr<QPainter> FPainter;
    int FPaperCode = 9;
};

// The query of a printed page picture: the page alone, with its comment components.
void PrnFillPrintQuery(TWirePageCacheQueryParameter& q, float AScale)
{
    // Both the parallel drawing in DoPrint and the single lookups in PrnPrintPicture fill their
    // queries here. If the settings differed, the pictures drawn ahead would not be the ones asked
    // for later.
    q.Transparent = false;
    q.OnlyContent = true;
    q.Scale = AScale;
    q.IncludeBorder = false;
    q.IncludeOverBoundsCom = false;
    q.IncludeComment = true;
    q.IncludeComData = false;
    q.IsEffectiveArea = true;
}

// Returns null when there is no page or no cache manager, and passes on whatever the cache finds
// otherwise, so callers test the result. The caller owns the returned entry.
std::unique_ptr<TWirePageCache> PrnPrintPicture(TWirePage* APage, float AScale)
{
    if (!APage || !CacheManager())
        return nullptr;
    TWirePageCacheQueryParameter q(APage);
    PrnFillPrintQuery(q, AScale);
    return CacheManager()->FindPageCache(q, true);
}

// Finds the window to put the progress alert over: the main form if there is one, else the window
// of the first view that shows the worker's scene. Null means the alert gets no parent.
QWidget* PrnMainWindowOf(TWirePageWorker* AWorker)
{
    if (GetMainForm())
        return GetMainForm();
    if (AWorker && AWorker->scene() && !AWorker->scene()->views().isEmpty())
        return AWorker->scene()->views().first()->window();
    return nullptr;
}

// Goes through the nodes in order and returns the first one that is a page itself or the first
// page found under it. Null means the nodes hold no page at all.
TWirePage* PrnFirstPage(const QList<TWireAbstractNode*>& AContents)
{
    for (TWireAbstractNode* node : AContents) {
        if (node->IsPage())
            return static_cast<TWirePage*>(node);
        const TWireNodeList pages = TWireDocumentFinder::GetAllPages(node);
        if (!pages.isEmpty())
            return static_cast<TWirePage*>(pages.first());
    }
    return nullptr;
}

} // namespace

std::unique_ptr<IPrintTarget> NewQtPrintTarget(const QString& APdfFile)
{
    return std::make_unique<TPrnQtPrintTarget>(APdfFile);
}

// ---- geometry --------------------------------------------------------------------------

namespace PrintGeometry {

QPageSize PageSizeOfCode(int ACode)
{
    for (const TPrnPaperRow& row : kPrnPapers)
        if (row.Code == ACode)
            return QPageSize(row.Id);
    // A code that is not in the table gives A4 instead of an invalid size.
    return QPageSize(QPageSize::A4);
}

std::vector<std::unique_ptr<TPrintPaperSize>> PaperSizes()
{
    std::vector<std::unique_ptr<TPrintPaperSize>> list;
    for (const TPrnPaperRow& row : kPrnPapers)
        list.push_back(std::make_unique<TPrintPaperSize>(row.Code, QString::fromLatin1(row.Name)));
    return list;
}

// Turns the margins, kept in centimetres, into a rectangle in dots. At 254 dpi one centimetre is
// 100 dots, so a 2100 x 2970 page with 2 cm margins all round gives left 200, top 200, right 1900,
// bottom 2770. Margins wider than the page give a negative width or height, which Destination()
// and the preview test for.
QRectF PrintableArea(QSize APage, double ADpi, const TPrintOption& o)
{
    const double d = ADpi / 2.54;
    QRectF r;
    r.setLeft(std::round(d * o.MarginLeft));
    r.setTop(std::round(d * o.MarginTop));
    r.setRight(std::round(APage.width() - d * o.MarginRight));
    r.setBottom(std::round(APage.height() - d * o.MarginBottom));
    return r;
}

// Landscape needs a picture that is both wider than tall and wider than 1000 times the scale. At
// scale 1, 1366 x 768 is landscape, but 800 x 600 and 1200 x 3000 stay portrait, and so does a
// null picture.
QPageLayout::Orientation OrientationOf(const QImage& AImage, float AScale)
{
    if (!AImage.isNull() && AImage.width() > 1000 * AScale && AImage.width() > AImage.height())
        return QPageLayout::Landscape;
    return QPageLayout::Portrait;
}

// Fits the picture into R with its proportions kept, then applies the zoom percentage. A 500 x 250
// picture in a 1000 x 1000 area at 100 gets factor min(2, 4) = 2 and becomes 1000 x 500; centred,
// it runs from y 250 to 750. At 200 it is 2000 x 1000 and runs from x -500 to 1500, so callers
// must clip to R.
QRectF Destination(const QRectF& R, QSizeF AImage, int AZoomScale, bool ACenter)
{
    // An empty picture or area would lead to a division by zero or a meaningless factor, so the
    // result is an empty rectangle.
    if (AImage.isEmpty() || R.width() <= 0 || R.height() <= 0)
        return QRectF();
    const double f = std::min(R.width() / AImage.width(), R.height() / AImage.height());
    const double z = AZoomScale / 100.0;
    const double w = AImage.width() * f * z, h = AImage.height() * f * z;
    if (ACenter) {
        // Both offsets turn negative when the zoomed picture is larger than the area, which makes
        // it stick out equally on both sides.
        const double dx = (R.width() - w) / 2, dy = (R.height() - h) / 2;
        return QRectF(QPointF(std::round(R.left() + dx), std::round(R.top() + dy)),
                      QPointF(std::round(R.right() - dx), std::round(R.bottom() - dy)));
    }
    const double l = std::round(R.left()), t = std::round(R.top());
    return QRectF(QPointF(l, t), QPointF(std::round(w + l), std::round(h + t)));
}

// Turns the picture a quarter clockwise, so width and height change places: 1200 x 800 becomes 800
// x 1200.
QImage RotateForPortrait(const QImage& AImage) { return AImage.transformed(QTransform().rotate(90)); }

} // namespace PrintGeometry

// ---- the driver ------------------------------------------------------------------------

TWirePrinter::TWirePrinter(TWirePageWorker* APageWorker)
    : FPrintOption(std::make_unique<TPrintOption>()), FPageWorker(APageWorker)
{
}

TWirePrinter::~TWirePrinter() { delete FFullScreenAlert.data(); }

// Replaces the maker for the whole process. A printer that has already made its target keeps it,
// so set the factory before the first use; an empty function brings back the Qt target.
void TWirePrinter::SetTargetFactory(std::function<std::unique_ptr<IPrintTarget>()> AFactory)
{
    TPrnargetFactory() = std::move(AFactory);
}

// Makes the target on first use and keeps it. The dialog and DoPrint must get the same object,
// since the printer and paper chosen in the dialog are stored only there as live settings.
IPrintTarget* TWirePrinter::Target()
{
    if (!FTarget)
        FTarget = TPrnargetFactory() ? TPrnargetFactory()() : NewQtPrintTarget();
    return FTarget.get();
}

bool TWirePrinter::IsPrinting() { return GPrnPrinting; }

void TWirePrinter::ShowPrintForm(QWidget* AParent)
{
    if (IsPrinting()) {
        TAlert::Ok(MessageTexts[msgPrintCurrentPrinting]);
        return;
    }
    try {
        // Checked ahead of the dialog and in its own try block, so that trouble with the printer
        // list gives its own message instead of the general print error.
        if (Target()->PrinterNames().isEmpty())
            throw Exception(QStringLiteral("No printer."));
    } catch (const std::exception& e) {
        TLogger::GetInstance()->Error(QStringLiteral("print: ") + ExceptionMessage(e));
        TAlert::Ok(MessageTexts[msgPrintCannotGetPrinterInfo]);
        return;
    }
    try {
        bool ok = false;
        {
            auto* form = new TPrintForm(AParent, FPageWorker, FPrintOption.get(), Target());
            // The form is a child of AParent and can be destroyed with it while exec() runs. The
            // guard is then null, and the delete below does nothing instead of freeing the form
            // twice.
            QPointer<TPrintForm> guard(form);
            emit ModalFormShowing(form);
            // Must come before exec(): it hands over the nodes and fills the preview, the page
            // count and the image scale choice.
            form->SetContents(Contents);
            ok = form->exec() == mrOk;
            // The form goes away before DoPrint starts. The choices survive because they sit in
            // the option and the target, which belong to this printer.
            delete guard.data();
        }
        if (ok)
            DoPrint();
    } catch (const std::exception& e) {
        TWireLogger::Submit(QStringLiteral("print"), ExceptionMessage(e));
        TLogger::GetInstance()->Error(QStringLiteral("print: ") + ExceptionMessage(e));
        TAlert::Ok(MessageTexts[msgPrintError]);
    }
}

// Gives the open page alone, or all pages of the document that the contents belong to. The list is
// empty when no page is open or no node has a document.
QList<TWirePage*> TWirePrinter::PagesToPrint() const
{
    QList<TWirePage*> pages;
    if (FPrintOption->PrintType == TPrintType::PtCurrentPage) {
        if (FPageWorker->CurrentPage())
            pages.append(FPageWorker->CurrentPage());
        return pages;
    }
    // The whole project (a multi-page request prints it too).
    TWireAbstractDocument* doc = nullptr;
    // The assignment inside the condition is intended: the loop stops at the first node that has a
    // document, and that document is printed.
    for (TWireAbstractNode* node : Contents)
        if ((doc = node->GetDocument()))
            break;
    if (!doc)
        return pages;
    for (TWireAbstractNode* node : TWireDocumentFinder::GetAllPages(doc->MainModule()))
        pages.append(static_cast<TWirePage*>(node));
    return pages;
}

// Runs the whole job. Target settings come before measuring, measuring before Begin, and a failure
// at any later step aborts the job, clears the state and passes the exception on to ShowPrintForm,
// which logs it and tells the user.
void TWirePrinter::DoPrint()
{
    IPrintTarget* target = Target();
    // With automatic rotation the sheet stays portrait and PrintPage turns wide pictures instead.
    // This must precede PageSizeDots(), whose width and height depend on the orientation.
    target->SetOrientation(FPrintOption->AutoRotate ? QPageLayout::Portrait : FPrintOption->Orentation);
    const QList<TWirePage*> pages = PagesToPrint();
    const int copies = std::max(1, FPrintOption->Copies);
    // The progress total counts copies too: 5 pages in 3 copies give 15.
    FTotalPageNumbers = int(pages.size()) * copies;
    FCurrentNumber = 0;
    FPageNumber = 0;
    delete FFullScreenAlert.data();
    FFullScreenAlert = new TFullScreenAlertWindow(PrnMainWindowOf(FPageWorker));
    FFullScreenAlert->SetPrompt(MessageTexts[msgPrintPromptPrepare], QString());
    FFullScreenAlert->show();
    // The job runs without returning to the event loop, so the alert has to be painted at once or
    // it would stay blank.
    FFullScreenAlert->repaint();
    GPrnPrinting = true;
    try {
        // The resolution has to be chosen before the page is measured, and the margins are
        // converted with the value the target returns, so that both are in the same dots.
        const int dpi = target->SelectResolution(1200);
        const QRectF area = PrintGeometry::PrintableArea(target->PageSizeDots(), dpi, *FPrintOption);
        // Pictures of pages other than the open one are drawn in parallel first.
        if (auto* adapter = CacheManager() ? dynamic_cast<TWireCacheAdapter*>(CacheManager()->CacheAdapter()) : nullptr) {
            // One query carries the settings for the whole list. With another kind of adapter this
            // step is skipped, and the pictures are fetched one by one in PrintPage.
            TWirePageCacheQueryParameter q(QString{});
            PrnFillPrintQuery(q, FPrintOption->ImageScale);
            TPageRenderPool pool;
            adapter->CachePages(*CacheManager(), pages, q, pool);
        }
        if (!target->Begin())
            throw Exception(QStringLiteral("The printer did not start the job."));
        // Copies are the outer loop, so two copies of three pages come out as 1, 2, 3, 1, 2, 3.
        for (int c = 0; c < copies; ++c)
            for (TWirePage* page : pages)
                PrintPage(page, area);
        if (CacheManager())
            CacheManager()->Save();
        target->End();
    } catch (...) {
        FTotalPageNumbers = 0;
        FCurrentNumber = 0;
        // Abort also ends the painter. It comes before the flag is cleared, so no new job can
        // start while this one still holds the printer.
        target->Abort();
        GPrnPrinting = false;
        delete FFullScreenAlert.data();
        throw;
    }
    GPrnPrinting = false;
    delete FFullScreenAlert.data();
}

// Sends one page. FCurrentNumber counts the pages tried and drives the progress text, while
// FPageNumber counts the sheets used and decides about page breaks. If the second of three pages
// has no cache entry, FPageNumber goes 1, 1, 2 and NewPage is called once.
void TWirePrinter::PrintPage(TWirePage* APage, const QRectF& R)
{
    ++FCurrentNumber;
    if (FFullScreenAlert) {
        FFullScreenAlert->SetPrompt(FillPercent(MessageTexts[msgPrintPromptPageCount], {QString::number(FTotalPageNumbers)}),
                                    FillPercent(MessageTexts[msgPrintPromptPageProgress], {QString::number(FCurrentNumber)}));
        FFullScreenAlert->repaint();
    }
    std::unique_ptr<TWirePageCache> entry = PrnPrintPicture(APage, FPrintOption->ImageScale);
    // Leaving before any page break means a page without an entry takes no sheet.
    if (!entry)
        return;
    QImage image = entry->Bitmap();
    IPrintTarget* target = Target();
    // An entry without a picture still takes a blank sheet, so it is counted like a drawn page.
    if (image.isNull()) {
        if (FPageNumber > 0)
            target->NewPage();
        ++FPageNumber;
        return;
    }
    if (FPrintOption->AutoRotate && PrintGeometry::OrientationOf(image, 1) == QPageLayout::Landscape)
        image = PrintGeometry::RotateForPortrait(image);
    const QRectF d = PrintGeometry::Destination(R, QSizeF(image.size()), FPrintOption->ZoomScale, FPrintOption->PositionCenter);
    // Begin already opens the first sheet, so a break is needed only from the second one on;
    // otherwise the job would start with an empty page.
    if (FPageNumber > 0)
        target->NewPage();
    QPainter* p = target->Canvas();
    // Saving and restoring keeps this page's clip and render hint from leaking into the next one.
    p->save();
    // A zoomed picture is cut at the printable area, not squeezed into it.
    p->setClipRect(R);
    p->setRenderHint(QPainter::SmoothPixmapTransform);
    p->drawImage(d, image);
    p->restore();
    ++FPageNumber;
}

// ---- the preview -----------------------------------------------------------------------

TPrintPreview::TPrintPreview(QWidget* AParent, TPrintOption* APrintOption, IPrintTarget* ATarget)
    : QWidget(AParent), FPrintOption(APrintOption), FTarget(ATarget)
{
    // The option and the target are borrowed and must outlive the preview. It reads them anew on
    // each paint, so the form only has to change them and call update().
    setObjectName(QStringLiteral("PrintPreview"));
}

void TPrintPreview::SetBitmap(const QImage& AValue)
{
    FBitmap = AValue;
    update();
}

// Draws in four layers: background, white sheet, dashed printable area, picture. All measuring is
// done in the target's dots and scaled down to pixels only for drawing, so margins and zoom use
// the same geometry as printing.
void TPrintPreview::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(0xE5, 0xE5, 0xE5));
    // Cleared first so that an early return leaves no rectangles from an earlier paint.
    FSheet = FImage = QRectF();
    const int dpi = FTarget->SelectResolution(1200);
    QSizeF sheet(FTarget->PageSizeDots());
    // The target's page follows its own orientation; the preview shows the option's.
    const bool targetLandscape = sheet.width() > sheet.height();
    // OrientationClick changes only the option, and the target learns of it in DoPrint. Until then
    // a portrait sheet of 1000 x 1400 dots has to be swapped to 1400 x 1000 here to show
    // landscape.
    if ((FPrintOption->Orentation == QPageLayout::Landscape) != targetLandscape)
        sheet.transpose();
    if (sheet.isEmpty())
        return;
    // The sheet keeps its proportions inside the control.
    const double k = std::min((width() - 8) / sheet.width(), (height() - 8) / sheet.height());
    FSheet = QRectF(0, 0, sheet.width() * k, sheet.height() * k);
    FSheet.moveCenter(QRectF(rect()).center());
    p.setPen(QColor(0x39, 0x39, 0x39));
    p.setBrush(Qt::white);
    // Moving in by half a pixel puts the one-pixel outline on pixel centres and inside the sheet.
    p.drawRect(FSheet.adjusted(0.5, 0.5, -0.5, -0.5));
    const QRectF r = PrintGeometry::PrintableArea(sheet.toSize(), dpi, *FPrintOption);
    // Margins that use up the sheet leave just the white page, with no frame and no picture.
    if (r.width() <= 0 || r.height() <= 0)
        return;
    const QRectF area(FSheet.left() + r.left() * k, FSheet.top() + r.top() * k, r.width() * k, r.height() * k);
    QPen dash(QColor(0xB9, 0xB9, 0xB9));
    dash.setStyle(Qt::DashLine);
    p.setPen(dash);
    p.setBrush(Qt::NoBrush);
    // The frame lies one pixel outside the area, so a picture that fills the area does not cover
    // it.
    p.drawRect(area.adjusted(-1, -1, 1, 1));
    if (FBitmap.isNull())
        return;
    QImage image = FBitmap;
    if (FPrintOption->AutoRotate && PrintGeometry::OrientationOf(image, 1) == QPageLayout::Landscape)
        image = PrintGeometry::RotateForPortrait(image);
    FImage = PrintGeometry::Destination(area, QSizeF(image.size()), FPrintOption->ZoomScale, FPrintOption->PositionCenter);
    // A zoom above 100 can make the picture larger than the area; the clip cuts it there, as
    // PrintPage does.
    p.setClipRect(area);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(FImage, image);
}

// ---- the dialog ------------------------------------------------------------------------

namespace {
// Margins are in centimetres, from 0 to 20 with two decimals, matching the unit PrintableArea()
// expects.
TKvSpinBox* PrnMarginEdit(QWidget* AParent, const char* AName)
{
    auto* s = new TKvSpinBox(AParent);
    s->setObjectName(QString::fromLatin1(AName));
    s->setDecimals(2);
    s->setRange(0, 20);
    s->setSingleStep(0.1);
    s->setFixedWidth(70);
    return s;
}
QLabel* PrnLabel(QWidget* AParent, const char* AName)
{
    auto* l = new QLabel(AParent);
    l->setObjectName(QString::fromLatin1(AName));
    return l;
}
// Works for any widget that can be built from a parent alone. The parent owns the result, and the
// object name lets style sheets and lookups find it.
template <class T>
T* PrnMake(QWidget* AParent, const char* AName)
{
    auto* w = new T(AParent);
    w->setObjectName(QString::fromLatin1(AName));
    return w;
}
} // namespace

TPrintForm::TPrintForm(QWidget* AOwner, TWirePageWorker* APageWorker, TPrintOption* APrintOption, IPrintTarget* ATarget)
    : TFrm_Dialog(AOwner), FPrintOption(APrintOption), FTarget(ATarget), FPageWorker(APageWorker)
{
    auto* back = new QWidget(this);
    back->setObjectName(QStringLiteral("Lay_Background"));
    auto* main = new QHBoxLayout(back);
    main->setContentsMargins(20, 8, 20, 8);
    auto* left = new QWidget(back);
    auto* grid = new QGridLayout(left);
    grid->setContentsMargins(0, 0, 0, 0);
    main->addWidget(left, 0);
    // The row counter moves on with the last widget of each grid row, so a new row can be put in
    // without renumbering the ones below.
    int row = 0;
    lbl_printer = PrnLabel(left, "lbl_printer");
    cmb_Printer = PrnMake<QComboBox>(left, "cmb_Printer");
    grid->addWidget(lbl_printer, row, 0);
    grid->addWidget(cmb_Printer, row++, 1, 1, 4);
    lbl_pagesize = PrnLabel(left, "lbl_pagesize");
    cmb_PaperSize = PrnMake<QComboBox>(left, "cmb_PaperSize");
    grid->addWidget(lbl_pagesize, row, 0);
    grid->addWidget(cmb_PaperSize, row++, 1, 1, 4);
    lbl_orientation = PrnLabel(left, "lbl_orientation");
    auto* orient = new QWidget(left);
    auto* ol = new QHBoxLayout(orient);
    ol->setContentsMargins(0, 0, 0, 0);
    rb_portrait = PrnMake<TKvRadioButton>(orient, "rb_portrait");
    rb_landscape = PrnMake<TKvRadioButton>(orient, "rb_landscape");
    chb_AutoRotate = PrnMake<TKvCheckBox>(orient, "chb_AutoRotate");
    ol->addWidget(rb_portrait);
    ol->addWidget(rb_landscape);
    ol->addWidget(chb_AutoRotate);
    grid->addWidget(lbl_orientation, row, 0);
    grid->addWidget(orient, row++, 1, 1, 4);
    lbl_margin = PrnLabel(left, "lbl_margin");
    grid->addWidget(lbl_margin, row++, 0, 1, 5);
    lbl_Top = PrnLabel(left, "lbl_Top");
    edt_Top = PrnMarginEdit(left, "edt_Top");
    lbl_Bottom = PrnLabel(left, "lbl_Bottom");
    edt_Bottom = PrnMarginEdit(left, "edt_Bottom");
    grid->addWidget(lbl_Top, row, 1);
    grid->addWidget(edt_Top, row, 2);
    grid->addWidget(lbl_Bottom, row, 3);
    grid->addWidget(edt_Bottom, row++, 4);
    lbl_Left = PrnLabel(left, "lbl_Left");
    edt_Left = PrnMarginEdit(left, "edt_Left");
    lbl_Right = PrnLabel(left, "lbl_Right");
    edt_Right = PrnMarginEdit(left, "edt_Right");
    grid->addWidget(lbl_Left, row, 1);
    grid->addWidget(edt_Left, row, 2);
    grid->addWidget(lbl_Right, row, 3);
    grid->addWidget(edt_Right, row++, 4);
    Lab_PrinterScale = PrnLabel(left, "Lab_PrinterScale");
    SpinBox_Scale = PrnMake<TKvSpinBox>(left, "SpinBox_Scale");
    SpinBox_Scale->setDecimals(0);
    SpinBox_Scale->setRange(10, 1000);
    grid->addWidget(Lab_PrinterScale, row, 0);
    grid->addWidget(SpinBox_Scale, row, 1);
    grid->addWidget(new QLabel(QStringLiteral("(%)"), left), row++, 2);
    lbl_copies = PrnLabel(left, "lbl_copies");
    edt_Copies = PrnMake<QLineEdit>(left, "edt_Copies");
    // Takes up to four digits and also an empty text, so the field can be cleared while typing. It
    // lets 0 through, which CopiesChange() handles.
    edt_Copies->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,4}")), edt_Copies));
    grid->addWidget(lbl_copies, row, 0);
    grid->addWidget(edt_Copies, row++, 1);
    Lay_Scope = new QWidget(left);
    Lay_Scope->setObjectName(QStringLiteral("Lay_Scope"));
    auto* sl = new QHBoxLayout(Lay_Scope);
    sl->setContentsMargins(0, 0, 0, 0);
    Lab_Scope = PrnLabel(left, "Lab_Scope");
    Rad_Scope_Project = PrnMake<TKvRadioButton>(Lay_Scope, "Rad_Scope_Project");
    Rad_Scope_Page = PrnMake<TKvRadioButton>(Lay_Scope, "Rad_Scope_Page");
    Lbl_PageCount = PrnLabel(Lay_Scope, "Lbl_PageCount");
    sl->addWidget(Rad_Scope_Project);
    sl->addWidget(Rad_Scope_Page);
    sl->addWidget(Lbl_PageCount);
    grid->addWidget(Lab_Scope, row, 0);
    grid->addWidget(Lay_Scope, row++, 1, 1, 4);
    Lbl_PrintPageName = PrnLabel(left, "Lbl_PrintPageName");
    grid->addWidget(Lbl_PrintPageName, row++, 1, 1, 4);
    Lay_ImageScale = new QWidget(left);
    auto* il = new QHBoxLayout(Lay_ImageScale);
    il->setContentsMargins(0, 0, 0, 0);
    Lab_ImageScale = PrnLabel(left, "Lab_ImageScale");
    RadioBtn_OneScale = PrnMake<TKvRadioButton>(Lay_ImageScale, "RadioBtn_OneScale");
    RadioBtn_TwoScale = PrnMake<TKvRadioButton>(Lay_ImageScale, "RadioBtn_TwoScale");
    RadioBtn_ThreeScale = PrnMake<TKvRadioButton>(Lay_ImageScale, "RadioBtn_ThreeScale");
    il->addWidget(RadioBtn_OneScale);
    il->addWidget(RadioBtn_TwoScale);
    il->addWidget(RadioBtn_ThreeScale);
    grid->addWidget(Lab_ImageScale, row, 0);
    grid->addWidget(Lay_ImageScale, row++, 1, 1, 4);
    // Hidden until SetContents() knows the platform, because the choice of image scale is not
    // offered for all of them.
    Lab_ImageScale->setVisible(false);
    Lay_ImageScale->setVisible(false);
    Lab_PrintCenter = PrnLabel(left, "Lab_PrintCenter");
    chk_Align = PrnMake<TKvCheckBox>(left, "chk_Align");
    grid->addWidget(Lab_PrintCenter, row, 0);
    grid->addWidget(chk_Align, row++, 1, 1, 4);
    auto* buttons = new QWidget(left);
    auto* bl = new QHBoxLayout(buttons);
    bl->setContentsMargins(0, 12, 0, 0);
    Btn_OK = PrnMake<QPushButton>(buttons, "Btn_OK");
    Btn_Cancel = PrnMake<QPushButton>(buttons, "Btn_Cancel");
    bl->addStretch();
    bl->addWidget(Btn_OK);
    bl->addWidget(Btn_Cancel);
    grid->addWidget(buttons, row++, 0, 1, 5);
    // At this point row is one past the buttons. Giving that empty row the stretch keeps the
    // controls together at the top.
    grid->setRowStretch(row, 1);
    layout_preview = PrnMake<QWidget>(back, "layout_preview");
    auto* pl = new QVBoxLayout(layout_preview);
    pl->setContentsMargins(0, 0, 0, 0);
    FPrintPreview = new TPrintPreview(layout_preview, FPrintOption, FTarget);
    pl->addWidget(FPrintPreview);
    main->addWidget(layout_preview, 1);

    resize(785, 550);
    DoCreateInitia(TDialogButtonTypes(), TDialogShortKeyTypes(StReturn) | StEscape, false);

    // The form owns these paper objects, and the option points at the selected one. The combo box
    // is filled from the same list, so its index can be used here directly.
    FPaperSizeList = PrintGeometry::PaperSizes();
    cmb_Printer->addItems(FTarget->PrinterNames());
    cmb_Printer->setCurrentText(FTarget->ActivePrinter());
    FPrintOption->Orentation = FTarget->Orientation();
    for (const auto& paper : FPaperSizeList)
        cmb_PaperSize->addItem(paper->Name());
    cmb_PaperSize->setCurrentText(QStringLiteral("A4"));
    // Called by hand because the combo box is not connected yet, so selecting A4 above does not
    // reach the option or the target by itself.
    PaperChange();
    // A request for several chosen nodes has no scope to pick, so the names of the nodes are shown
    // in place of the scope buttons.
    if (FPrintOption->PrintType == TPrintType::PtMultiPage) {
        Lab_Scope->setVisible(false);
        Lay_Scope->setVisible(false);
        Lbl_PrintPageName->setVisible(true);
    } else {
        (FPrintOption->PrintType == TPrintType::PtCurrentPage ? Rad_Scope_Page : Rad_Scope_Project)->setChecked(true);
        Lbl_PrintPageName->setVisible(false);
    }

    // The connections follow the first filling of the controls, so that filling does not run the
    // handlers, and precede LoadHistory(), whose values reach the option through them.
    connect(cmb_Printer, &QComboBox::currentTextChanged, this, [this](const QString& name) {
        FTarget->SetActivePrinter(name);
        FPrintPreview->update();
    });
    connect(cmb_PaperSize, &QComboBox::currentIndexChanged, this, [this] { PaperChange(); });
    // Uses clicked, not toggled: AutoRotateChange() checks and unchecks these buttons in code, and
    // that must not count as a choice by the user.
    connect(rb_portrait, &QRadioButton::clicked, this, [this] { OrientationClick(false); });
    connect(rb_landscape, &QRadioButton::clicked, this, [this] { OrientationClick(true); });
    connect(chb_AutoRotate, &QCheckBox::toggled, this, [this] { AutoRotateChange(); });
    connect(chk_Align, &QCheckBox::toggled, this, [this](bool on) {
        FPrintOption->PositionCenter = on;
        FPrintPreview->update();
    });
    connect(SpinBox_Scale, &QDoubleSpinBox::valueChanged, this, [this](double v) {
        FPrintOption->ZoomScale = int(std::lround(v));
        FPrintPreview->update();
    });
    // Image scale is the resolution at which the page pictures are asked for, unlike the zoom,
    // which sets their size on paper.
    const std::pair<TKvRadioButton*, float> scales[] = {{RadioBtn_OneScale, 1}, {RadioBtn_TwoScale, 2}, {RadioBtn_ThreeScale, 3}};
    for (const auto& [radio, value] : scales) {
        const float v = value;
        connect(radio, &QRadioButton::toggled, this, [this, v](bool on) {
            // Switching buttons fires once for the one going off and once for the one going on,
            // and only the latter may write its value.
            if (on)
                FPrintOption->ImageScale = v;
            FPrintPreview->update();
        });
    }
    // The handlers keep pointers straight into the option, so the option has to outlive the form.
    const std::pair<TKvSpinBox*, float*> margins[] = {{edt_Top, &FPrintOption->MarginTop},
                                                       {edt_Bottom, &FPrintOption->MarginBottom},
                                                       {edt_Left, &FPrintOption->MarginLeft},
                                                       {edt_Right, &FPrintOption->MarginRight}};
    for (const auto& [edit, margin] : margins) {
        // Plain local copies, because lambdas could not capture structured bindings before C++20.
        TKvSpinBox* e = edit;
        float* m = margin;
        connect(e, &QDoubleSpinBox::valueChanged, this, [this, e, m] { MarginChange(e, m); });
        // Listening to the typed text as well as to value changes lets MarginChange() see the raw
        // input and strip characters that do not belong there.
        connect(e->Edit(), &QLineEdit::textEdited, this, [this, e, m] { MarginChange(e, m); });
    }
    connect(edt_Copies, &QLineEdit::textEdited, this, [this] { CopiesChange(); });
    // One connection is enough: the two scope buttons are exclusive siblings, so choosing either
    // one toggles this one. Refresh() then brings picture and page count in line with the new
    // scope.
    connect(Rad_Scope_Project, &QRadioButton::toggled, this, [this] {
        FPrintOption->PrintType = Rad_Scope_Project->isChecked() ? TPrintType::PtProject : TPrintType::PtCurrentPage;
        Refresh();
    });
    connect(Btn_OK, &QPushButton::clicked, this, [this] { OkClick(); });
    connect(Btn_Cancel, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });
    LoadHistory();
    FPrintPreview->update();
}

TPrintForm::~TPrintForm() = default;

// Puts the translated texts on the controls. It uses the widgets directly, so they must have been
// created before it runs.
void TPrintForm::InitStringResource()
{
    SetTitle(MessageTexts[msgPrint]);
    lbl_printer->setText(MessageTexts[msgPrint]);
    lbl_pagesize->setText(MessageTexts[msgPrintPaperSize]);
    lbl_orientation->setText(MessageTexts[msgOrientation]);
    rb_portrait->SetText(MessageTexts[msgPortrait]);
    rb_landscape->SetText(MessageTexts[msgLandscape]);
    chb_AutoRotate->SetText(MessageTexts[msgPrintAutoRatate]);
    lbl_margin->setText(MessageTexts[msgMargin] + QStringLiteral("(cm)"));
    lbl_Top->setText(MessageTexts[msgMarginTop]);
    lbl_Bottom->setText(MessageTexts[msgMarginBottom]);
    lbl_Left->setText(MessageTexts[msgMarginLeft]);
    lbl_Right->setText(MessageTexts[msgMarginRight]);
    Lab_PrinterScale->setText(MessageTexts[msgPrintPrintScaleTitle]);
    lbl_copies->setText(MessageTexts[msgPrintCopies]);
    Lab_Scope->setText(MessageTexts[msgScope]);
    Rad_Scope_Project->SetText(MessageTexts[msgWholeProject]);
    Rad_Scope_Page->SetText(MessageTexts[msgPrintPrintCurrentOpenPage]);
    Lab_ImageScale->setText(MessageTexts[msgPrintImageScaleTitle]);
    RadioBtn_OneScale->SetText(QStringLiteral("1x"));
    RadioBtn_TwoScale->SetText(QStringLiteral("2x"));
    RadioBtn_ThreeScale->SetText(QStringLiteral("3x"));
    Lab_PrintCenter->setText(MessageTexts[msgPrintLocationTitle]);
    chk_Align->SetText(MessageTexts[msgCenter]);
    Btn_OK->setText(MessageTexts[msgOK]);
    Btn_Cancel->setText(MessageTexts[msgCancel]);
}

// Both Enter keys confirm the dialog through OkClick(), so the check for a running job and the
// saving of settings apply there too. The base class does not see these keys.
void TPrintForm::keyPressEvent(QKeyEvent* AEvent)
{
    if (AEvent->key() == Qt::Key_Return || AEvent->key() == Qt::Key_Enter) {
        OkClick();
        AEvent->accept();
        return;
    }
    TFrm_Dialog::keyPressEvent(AEvent);
}

// Puts the saved settings into the controls. Where a handler might not run, the option is written
// directly as well.
void TPrintForm::LoadHistory()
{
    const TPrintData* o = GetAppOption()->GetPrint();
    SpinBox_Scale->SetValue(float(o->ZoomScale));
    chk_Align->setChecked(o->IsCenterLocation);
    // Qt emits toggled only when the state changes. If the box already has the saved state, the
    // handler is silent and the option would keep its old value.
    FPrintOption->PositionCenter = o->IsCenterLocation;
    // A saved scale of 0 or below counts as 1x. Above 1 only 2 and 3 are accepted, and any other
    // value ends in RaiseUnknownError().
    if (o->ImgScale <= 1)
        RadioBtn_OneScale->setChecked(true);
    else if (o->ImgScale == 2)
        RadioBtn_TwoScale->setChecked(true);
    else if (o->ImgScale == 3)
        RadioBtn_ThreeScale->setChecked(true);
    else
        RaiseUnknownError();
    edt_Left->SetValue(o->MarginLeft);
    edt_Top->SetValue(o->MarginTop);
    edt_Right->SetValue(o->MarginRight);
    edt_Bottom->SetValue(o->MarginBottom);
    // A saved count of 0 becomes 1. It is written here because setText() does not emit textEdited,
    // so CopiesChange() does not run.
    FPrintOption->Copies = std::max(1, o->Copies);
    edt_Copies->setText(QString::number(FPrintOption->Copies));
    chb_AutoRotate->setChecked(FPrintOption->AutoRotate);
    // Called directly since setChecked() gives no signal when the box already had that state, and
    // the orientation buttons still need their first setting.
    AutoRotateChange();
}

// Takes the nodes to print. An empty list changes nothing and does not refresh the form.
void TPrintForm::SetContents(const QList<TWireAbstractNode*>& AValue)
{
    if (AValue.isEmpty())
        return;
    FContents = AValue;
    // Without a page worker the platform is taken as mobile, so the image scale choice is shown.
    const TWirePlatform p = FPageWorker ? FPageWorker->ProjectParams().WirePlatform : TWirePlatform::WtMobile;
    const bool scales = p != TWirePlatform::WtBlank && p != TWirePlatform::WtCustom;
    Lab_ImageScale->setVisible(scales);
    Lay_ImageScale->setVisible(scales);
    Refresh();
}

// Brings picture, orientation, page names and page count in line with the current scope. It needs
// the contents for the names and the project count, so SetContents() ends with it.
void TPrintForm::Refresh()
{
    // Emptied first, so that a missing page or cache entry shows an empty sheet and not the
    // previous picture.
    FBitmap = QImage();
    TWirePage* current = FPageWorker ? FPageWorker->CurrentPage() : nullptr;
    // The preview shows the open page in every scope. For the wider scopes it does so only if the
    // contents hold at least one page.
    if (current && (FPrintOption->PrintType == TPrintType::PtCurrentPage || PrnFirstPage(FContents)))
        if (std::unique_ptr<TWirePageCache> entry = PrnPrintPicture(current, FPrintOption->ImageScale))
            FBitmap = entry->Bitmap();
    FPrintPreview->SetBitmap(FBitmap);
    // The orientation follows the new picture, which replaces an earlier click on portrait or
    // landscape.
    FPrintOption->Orentation = PrintGeometry::OrientationOf(FBitmap, 1);
    if (FPrintOption->PrintType == TPrintType::PtMultiPage && !FContents.isEmpty()) {
        TWireAbstractNode* first = FContents.first();
        // The first node alone decides the wording: pages, the whole project when it is the
        // document's main module, or modules.
        QString prefix = first->IsPage()                                                  ? MessageTexts[msgPrintPages]
                         : first->GetDocument() && first == first->GetDocument()->MainModule() ? MessageTexts[msgPrintProject]
                                                                                           : MessageTexts[msgPrintModules];
        QStringList titles;
        // At most five titles are listed, and more are hinted at by dots: seven nodes give five
        // titles joined by commas and then "...".
        for (int i = 0; i < std::min<qsizetype>(5, FContents.size()); ++i)
            titles << FContents[i]->Title();
        Lbl_PrintPageName->setText(prefix + titles.join(QLatin1Char(',')) + (FContents.size() > 5 ? QStringLiteral("...") : QString()));
    }
    // Stays 0 for several chosen nodes, where the label is hidden along with the scope row.
    int count = 0;
    if (FPrintOption->PrintType == TPrintType::PtProject) {
        TWireAbstractNode* node = FContents.isEmpty() ? nullptr : FContents.first();
        count = node && node->GetDocument() ? node->GetDocument()->GetAllPageCount() : 0;
    } else if (FPrintOption->PrintType == TPrintType::PtCurrentPage) {
        count = 1;
    }
    Lbl_PageCount->setText(FillPercent(MessageTexts[count == 1 ? msgPrintSinglePage : msgPrintMultiPages], {QString::number(count)}));
    FPrintPreview->update();
}

// Passes the chosen paper to the option and straight on to the target, because the preview
// measures the sheet on the target.
void TPrintForm::PaperChange()
{
    const int i = cmb_PaperSize->currentIndex();
    // The index is -1 when nothing is selected.
    if (i < 0 || i >= int(FPaperSizeList.size()))
        return;
    FPrintOption->PrintPaperSize = FPaperSizeList[size_t(i)].get();
    FTarget->SetPaperCode(FPrintOption->PrintPaperSize->PaperSize());
    FPrintPreview->update();
}

// Changes only the option. The target gets the orientation in DoPrint, and the preview turns the
// sheet by itself.
void TPrintForm::OrientationClick(bool ALandscape)
{
    FPrintOption->Orentation = ALandscape ? QPageLayout::Landscape : QPageLayout::Portrait;
    chk_Align->SetText(MessageTexts[msgMiddle]);
    FPrintPreview->update();
}

// With automatic rotation on, the orientation buttons are disabled and both unchecked. With it
// off, the one that fits the current picture is checked, whatever was chosen before.
void TPrintForm::AutoRotateChange()
{
    FPrintOption->AutoRotate = chb_AutoRotate->isChecked();
    FPrintOption->Orentation = PrintGeometry::OrientationOf(FBitmap, 1);
    rb_portrait->setEnabled(!FPrintOption->AutoRotate);
    rb_landscape->setEnabled(!FPrintOption->AutoRotate);
    if (FPrintOption->AutoRotate) {
        // Radio buttons of one row uncheck together only without exclusivity.
        rb_portrait->setAutoExclusive(false);
        rb_landscape->setAutoExclusive(false);
        rb_portrait->setChecked(false);
        rb_landscape->setChecked(false);
        rb_portrait->setAutoExclusive(true);
        rb_landscape->setAutoExclusive(true);
    } else {
        (FPrintOption->Orentation == QPageLayout::Landscape ? rb_landscape : rb_portrait)->setChecked(true);
    }
    FPrintPreview->update();
}

// Cleans the typed text, turns it into a number and stores it in the margin AMargin points to.
// Typing "-1.5" where the point is the decimal sign leaves "1.5" and stores 1.5. Text that still
// is no number, such as "1.2.3", brings back the last accepted value.
void TPrintForm::MarginChange(TKvSpinBox* AEdit, float* AMargin)
{
    // The edit takes digits and the decimal point only; a sign never gets in.
    QString text = AEdit->Edit()->text();
    const QChar point = AEdit->locale().decimalPoint().at(0);
    QString kept;
    for (const QChar c : text)
        if (c.isDigit() || c == point || c == QLatin1Char('.'))
            kept += c;
    if (kept != text) {
        // Setting the text could make the spin box emit valueChanged and enter this method again
        // in the middle of its work.
        const QSignalBlocker block(AEdit);
        AEdit->Edit()->setText(kept);
        text = kept;
    }
    bool ok = true;
    // An empty field counts as 0, so clearing it to type a new number is not treated as an error.
    const double value = text.trimmed().isEmpty() ? 0 : AEdit->locale().toDouble(text.trimmed(), &ok);
    if (ok && value >= 0) {
        *AMargin = float(value);
    } else {
        const QSignalBlocker block(AEdit);
        AEdit->SetValue(*AMargin);
    }
    FPrintPreview->update();
}

// Stores a positive count and puts back the last good one otherwise: with 3 copies set, typing 0
// shows 3 again. An empty field is left alone while typing, and the option keeps its last count
// for it.
void TPrintForm::CopiesChange()
{
    bool ok = false;
    const int copies = edt_Copies->text().toInt(&ok);
    if (ok && copies > 0)
        FPrintOption->Copies = copies;
    else if (!edt_Copies->text().isEmpty())
        edt_Copies->setText(QString::number(FPrintOption->Copies));
}

// Saves the choices for the next dialog and closes with OK, which makes ShowPrintForm start
// DoPrint. Cancel does not come here, so it leaves the saved settings as they were.
void TPrintForm::OkClick()
{
    if (TWirePrinter::IsPrinting()) {
        TAlert::Ok(MessageTexts[msgPrintCurrentPrinting]);
        return;
    }
    TPrintData* o = GetAppOption()->GetPrint();
    o->ZoomScale = int(std::lround(SpinBox_Scale->Value()));
    o->IsCenterLocation = chk_Align->isChecked();
    // With neither 3x nor 2x checked the scale is saved as 1.
    o->ImgScale = RadioBtn_ThreeScale->isChecked() ? 3 : RadioBtn_TwoScale->isChecked() ? 2 : 1;
    // Margins and copies come from the option and not from the edits, because the option holds
    // only values that passed MarginChange() and CopiesChange().
    o->MarginLeft = FPrintOption->MarginLeft;
    o->MarginTop = FPrintOption->MarginTop;
    o->MarginRight = FPrintOption->MarginRight;
    o->MarginBottom = FPrintOption->MarginBottom;
    o->Copies = FPrintOption->Copies;
    SetModalResult(mrOk);
}

#include "moc_FormPrinter.cpp"
