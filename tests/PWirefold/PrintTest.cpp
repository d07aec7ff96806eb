// Printing: the sheet geometry (printable area, fitting, centring, zoom, rotation), whole
// jobs printed to PDF through the print path and checked with poppler's tools (sheets
// counted with pdfinfo, rotation and centring seen in pdftoppm's rendering), and the print
// dialog driven by keys and clicks.
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QComboBox>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include "ExportTestSupport.h"
#include "Libs/KvComs/KVControls.h"
#include "PCommon/Consts/UWirefoldOptions.h"
#include "PWirefold/Caches/UWireCache.h"
#include "PWirefold/Caches/UWireCacheAdapter.h"
#include "PWirefold/Export/FormPrinter.h"
#include "support/TestSupport.h"

namespace {

// Both tools are looked up on the PATH, since one counts sheets and the other renders them. Checks
// that need just one of them are left out too when the other is absent.
bool HasPoppler()
{
    return !QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty()
        && !QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty();
}

// Reads the number behind "Pages:" in pdfinfo's output. The result is -1 when the tool cannot
// start, runs longer than 30 seconds or prints no such line, so a failed run cannot pass for a
// real count.
int PdfPages(const QString& APdf)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {APdf});
    if (!p.waitForFinished(30000))
        return -1;
    // "Pages:" has six characters, so mid(6) leaves the padded number and trimmed() clears the
    // spaces before toInt().
    for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n')))
        if (line.startsWith(QStringLiteral("Pages:")))
            return line.mid(6).trimmed().toInt();
    return -1;
}

// The first sheet rendered at 30 dpi in grey.
QImage FirstSheet(const QString& APdf, const QString& AFolder)
{
    QProcess p;
    const QString prefix = QDir(AFolder).filePath(QStringLiteral("sheet"));
    p.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("30"), QStringLiteral("-gray"),
                                         QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                         QStringLiteral("1"), APdf, prefix});
    if (!p.waitForFinished(30000))
        return QImage();
    // pdftoppm adds the page number to the prefix, with leading zeros that depend on the length of
    // the document, so the name is matched by pattern. The folder must start out empty: a picture
    // left from an earlier run would be returned as this one.
    const QStringList files = QDir(AFolder).entryList({QStringLiteral("sheet*.pgm")}, QDir::Files, QDir::Name);
    return files.isEmpty() ? QImage() : QImage(QDir(AFolder).filePath(files.first()));
}

// Grows a rectangle over the pixels with a grey value below 100, one pixel at a time. Pale edge
// pixels from smoothing stay outside it, and a sheet without dark pixels gives an empty rectangle,
// which callers must test before using its centre.
QRect DarkBounds(const QImage& AImage)
{
    QRect r;
    for (int y = 0; y < AImage.height(); ++y)
        for (int x = 0; x < AImage.width(); ++x)
            if (qGray(AImage.pixel(x, y)) < 100)
                r |= QRect(x, y, 1, 1);
    return r;
}

// Sends the print path into a PDF inside a temporary folder. The cache manager and the target
// factory are global settings that point into this fixture, so SetUp installs them and TearDown
// takes them out again.
class Printing : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(CacheDir.isValid() && Out.isValid());
        F = std::make_unique<TExportFixture>(TWirePlatform::WtMobile, QSize(375, 667));
        // Only the pages of each test.
        F->Doc.MainModule()->RemoveAllNode(true);
        Manager = std::make_unique<TWireCacheManager>(CacheDir.path());
        Manager->WaitForCleanUp();
        // The global setting gets a bare pointer while the fixture keeps ownership, so Manager has
        // to outlive its registration.
        SetCacheManager(Manager.get());
        Manager->SetCacheAdapter(std::make_unique<TWireCacheAdapter>(F->Worker, &F->Doc));
        Pdf = QDir(Out.path()).filePath(QStringLiteral("out.pdf"));
        // The lambda holds the fixture's this pointer and reads Pdf when a target is made. Left
        // installed after the test, it would refer to a destroyed fixture.
        TWirePrinter::SetTargetFactory([this] { return NewQtPrintTarget(Pdf); });
    }
    void TearDown() override
    {
        // The globals are cleared before the objects behind them go. Manager is then released
        // while F still exists, because its adapter was built on F's worker and document.
        TWirePrinter::SetTargetFactory(nullptr);
        SetCacheManager(nullptr);
        Manager.reset();
    }

    TWirePage* Page(const QString& ATitle, int AW = 375, int AH = 667, const QString& ABackground = QString())
    {
        return F->AddPage(ATitle, ExportCtl("L", "Label", 10, 20, 200, 30, 0), AW, AH, ABackground);
    }

    QTemporaryDir CacheDir, Out;
    std::unique_ptr<TExportFixture> F;
    std::unique_ptr<TWireCacheManager> Manager;
    QString Pdf;
};

TEST(PrintGeometry, FitsCentresZoomsAndRotates)
{
    // The default options supply the margins: 1 cm at 1200 dpi is 1200 / 2.54 = 472.4, cut to 472
    // dots and taken off all four sides.
    TPrintOption o;
    // A4 at 1200 dpi, margins of 1 cm: 472 dots each.
    const QRectF r = PrintGeometry::PrintableArea(QSize(9921, 14031), 1200, o);
    EXPECT_EQ(r, QRectF(QPointF(472, 472), QPointF(9921 - 472, 14031 - 472)));

    const QRectF area(QPointF(100, 100), QPointF(1100, 2100));  // 1000 x 2000
    struct TCase {
        QSizeF Image;
        int Zoom;
        bool Center;
        QRectF Expected;
    };
    // At zoom 100 the image fills the area as far as its proportions allow. 500 x 500 grows by
    // min(1000/500, 2000/500) = 2 to 1000 x 1000, and centring adds (2000 - 1000) / 2 = 500 to the
    // top, giving 600. 100 x 400 is limited by its height, grows by 5 to 500 x 2000 and moves 250
    // to the right.
    const TCase cases[] = {
        {QSizeF(500, 500), 100, true, QRectF(QPointF(100, 600), QPointF(1100, 1600))},
        {QSizeF(500, 500), 100, false, QRectF(QPointF(100, 100), QPointF(1100, 1100))},
        {QSizeF(500, 500), 50, true, QRectF(QPointF(350, 850), QPointF(850, 1350))},
        // Enlarged around the centre; the printer cuts it at the area.
        {QSizeF(500, 500), 200, true, QRectF(QPointF(-400, 100), QPointF(1600, 2100))},
        {QSizeF(100, 400), 100, true, QRectF(QPointF(350, 100), QPointF(850, 2100))},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(PrintGeometry::Destination(area, c.Image, c.Zoom, c.Center), c.Expected);

    // Being wider than high is not enough for landscape: 900 x 600 stays portrait. The second
    // argument counts too, as 1200 x 800 gives landscape with 1 and portrait with 2. A null image
    // falls back to portrait.
    EXPECT_EQ(PrintGeometry::OrientationOf(QImage(1200, 800, QImage::Format_RGB32), 1), QPageLayout::Landscape);
    EXPECT_EQ(PrintGeometry::OrientationOf(QImage(900, 600, QImage::Format_RGB32), 1), QPageLayout::Portrait);
    EXPECT_EQ(PrintGeometry::OrientationOf(QImage(1200, 1300, QImage::Format_RGB32), 1), QPageLayout::Portrait);
    EXPECT_EQ(PrintGeometry::OrientationOf(QImage(1200, 800, QImage::Format_RGB32), 2), QPageLayout::Portrait);
    EXPECT_EQ(PrintGeometry::OrientationOf(QImage(), 1), QPageLayout::Portrait);

    // A quarter turn clockwise: the top-left corner goes to the top right.
    QImage marked(4, 2, QImage::Format_RGB32);
    marked.fill(Qt::white);
    marked.setPixel(0, 0, qRgb(0, 0, 0));
    const QImage turned = PrintGeometry::RotateForPortrait(marked);
    // Width and height swap, so the marked pixel at (0, 0) of the 4 x 2 image lands in the last
    // column, x = 1, of the 2 x 4 one.
    EXPECT_EQ(turned.size(), QSize(2, 4));
    EXPECT_EQ(turned.pixel(1, 0), qRgb(0, 0, 0));

    const auto papers = PrintGeometry::PaperSizes();
    ASSERT_EQ(papers.size(), 12u);
    // The position in the list matters as well as the code: the dialog test below reaches A4 as
    // the second entry, by key presses.
    EXPECT_EQ(papers[1]->Name(), QStringLiteral("A4"));
    EXPECT_EQ(papers[1]->PaperSize(), 9);
    EXPECT_EQ(PrintGeometry::PageSizeOfCode(9).id(), QPageSize::A4);
    EXPECT_EQ(PrintGeometry::PageSizeOfCode(37).id(), QPageSize::EnvelopeMonarch);
}

TEST_F(Printing, TwoCopiesOfThreePagesPrintSixSheets)
{
    for (int i = 0; i < 3; ++i)
        Page(QStringLiteral("P%1").arg(i));
    TWirePrinter printer(F->Worker);
    printer.Contents = {F->Doc.MainModule()};
    printer.PrintOption()->Copies = 2;
    printer.DoPrint();
    // The counters include copies: 3 pages times 2 copies is 6. They are checked before the skip,
    // so this much is tested without poppler.
    EXPECT_EQ(printer.PageNumber(), 6);
    EXPECT_EQ(printer.CurrentNumber(), 6);
    EXPECT_EQ(printer.TotalPageNumbers(), 6);
    // The job has to be over when DoPrint returns, otherwise the PDF could be read half written.
    EXPECT_FALSE(TWirePrinter::IsPrinting());
    if (!HasPoppler())
        GTEST_SKIP() << "pdfinfo (poppler-utils) is not installed: the sheets were not counted in the PDF.";
    EXPECT_EQ(PdfPages(Pdf), 6);
}

TEST_F(Printing, WidePagesTurnOntoPortraitSheetsAndStayCentred)
{
    if (!HasPoppler())
        GTEST_SKIP() << "pdftoppm (poppler-utils) is not installed.";
    // A black page four times as wide as high.
    F->Params.FDefaultPageSize = QSize(1600, 400);
    Page(QStringLiteral("Wide"), 1600, 400, QStringLiteral("0xFF000000"));
    struct TCase {
        bool AutoRotate;
        bool TallerThanWide;
    };
    for (const TCase c : {TCase{true, true}, TCase{false, false}}) {
        SCOPED_TRACE(c.AutoRotate ? "auto rotation" : "no rotation");
        // Without this, a job that wrote nothing would be checked against the PDF of the previous
        // case.
        QFile::remove(Pdf);
        TWirePrinter printer(F->Worker);
        printer.Contents = {F->Doc.MainModule()};
        printer.PrintOption()->AutoRotate = c.AutoRotate;
        printer.PrintOption()->Orentation = QPageLayout::Portrait;
        printer.DoPrint();
        QTemporaryDir render;
        const QImage sheet = FirstSheet(Pdf, render.path());
        ASSERT_FALSE(sheet.isNull());
        EXPECT_LT(sheet.width(), sheet.height());  // a portrait sheet
        const QRect dark = DarkBounds(sheet);
        ASSERT_FALSE(dark.isEmpty());
        // Turned, the 4:1 page becomes a 1:4 column on the sheet; unturned it stays a flat band.
        // The sheet itself is portrait in both cases, so the shape of the dark area is what tells
        // them apart.
        EXPECT_EQ(dark.height() > dark.width(), c.TallerThanWide);
        // Centred on the sheet within two pixels at 30 dpi.
        EXPECT_NEAR(dark.center().x(), sheet.width() / 2.0, 2.5);
        EXPECT_NEAR(dark.center().y(), sheet.height() / 2.0, 2.5);
        // The margins of 1 cm stay white (12 pixels at 30 dpi).
        EXPECT_GE(dark.left(), 10);
        EXPECT_GE(dark.top(), 10);
    }
}

TEST_F(Printing, FiftyPagesToOnePdf)
{
    for (int i = 0; i < 50; ++i)
        Page(QStringLiteral("Page %1").arg(i));
    TWirePrinter printer(F->Worker);
    printer.Contents = {F->Doc.MainModule()};
    printer.DoPrint();
    EXPECT_EQ(printer.PageNumber(), 50);
    // Still shows that something was written when poppler is absent and the count below is
    // skipped.
    ASSERT_TRUE(QFileInfo(Pdf).size() > 0);
    if (!HasPoppler())
        GTEST_SKIP() << "pdfinfo (poppler-utils) is not installed: the sheets were not counted in the PDF.";
    EXPECT_EQ(PdfPages(Pdf), 50);
}

TEST_F(Printing, TheDialogTakesItsChoicesFromKeysAndClicks)
{
    TWirePage* page = Page(QStringLiteral("Only"));
    ASSERT_TRUE(F->Worker->LoadPage(page, false, false));
    // Starts from a known count, so that the 3 found in the application options at the end must
    // have come from the dialog.
    GetAppOption()->GetPrint()->Copies = 1;
    TWirePrinter printer(F->Worker);
    printer.Contents = {page};
    printer.PrintOption()->PrintType = TPrintType::PtCurrentPage;
    int paperCode = 0;
    QString marginText;
    bool shown = false;
    // The callback is registered before ShowPrintForm, which blocks while the dialog is open. It
    // works on the local variables by reference, and their values are checked after the dialog has
    // closed.
    testsupport::OnModal([&](QDialog* ADialog) {
        auto* form = qobject_cast<TPrintForm*>(ADialog);
        ASSERT_TRUE(form);
        shown = true;
        auto* paper = form->findChild<QComboBox*>(QStringLiteral("cmb_PaperSize"));
        ASSERT_TRUE(paper);
        // Letter first, then A4 again: the printer takes the paper codes.
        paper->setFocus();
        // Home selects entry 0 whatever was chosen before, and five steps down reach entry 5,
        // Letter. Four steps up from there lead to entry 1, A4.
        QTest::keyClick(paper, Qt::Key_Home);
        QTest::keyClick(paper, Qt::Key_Down);
        QTest::keyClick(paper, Qt::Key_Down);
        QTest::keyClick(paper, Qt::Key_Down);
        QTest::keyClick(paper, Qt::Key_Down);
        QTest::keyClick(paper, Qt::Key_Down);
        EXPECT_EQ(paper->currentText(), QStringLiteral("Letter"));
        // The choice reaches the print target at once, while the dialog is still open and before
        // OK is pressed.
        EXPECT_EQ(printer.Target()->PaperCode(), 1);
        for (int i = 0; i < 4; ++i)
            QTest::keyClick(paper, Qt::Key_Up);
        EXPECT_EQ(paper->currentText(), QStringLiteral("A4"));
        paperCode = printer.Target()->PaperCode();
        // A minus sign is refused: the margin keeps its value.
        auto* top = form->findChild<TKvSpinBox*>(QStringLiteral("edt_Top"));
        ASSERT_TRUE(top);
        // With the old text selected, the 3 replaces it instead of being added to it. The margin
        // expected below is therefore 3, not -3.
        top->Edit()->selectAll();
        QTest::keyClicks(top->Edit(), QStringLiteral("-3"));
        marginText = top->Edit()->text();
        // Three copies typed.
        auto* copies = form->findChild<QLineEdit*>(QStringLiteral("edt_Copies"));
        ASSERT_TRUE(copies);
        copies->selectAll();
        QTest::keyClicks(copies, QStringLiteral("3"));
        // The click on OK accepts the values and closes the dialog; without it ShowPrintForm would
        // keep waiting.
        QTest::mouseClick(form->findChild<QPushButton*>(QStringLiteral("Btn_OK")), Qt::LeftButton);
    });
    printer.ShowPrintForm(nullptr);
    // If the callback had not run, the other values would still be at their initial state, so this
    // check tells that failure apart from a wrong choice.
    EXPECT_TRUE(shown);
    EXPECT_EQ(paperCode, 9);
    EXPECT_FALSE(marginText.contains(QLatin1Char('-')));
    EXPECT_FLOAT_EQ(printer.PrintOption()->MarginTop, 3.0f);
    EXPECT_EQ(printer.PrintOption()->Copies, 3);
    EXPECT_EQ(GetAppOption()->GetPrint()->Copies, 3);
    // One page in three copies: accepting the dialog also ran the print job.
    EXPECT_EQ(printer.PageNumber(), 3);
    if (HasPoppler()) {
        EXPECT_EQ(PdfPages(Pdf), 3);
    }
}

} // namespace
