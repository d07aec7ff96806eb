// Page pictures: the layout of a page image (sizes, scale, origin) for each platform, the
// options' transparency rule, the page image of the live canvas against the canvas's own
// paint and against the same pages built offscreen on render threads, what a snapshot puts
// back, and pages that cannot be drawn.
#include <QGraphicsScene>
#include <QPainter>
#include <QSet>
#include <QThread>
#include <gtest/gtest.h>
#include <algorithm>
#include <condition_variable>
#include <map>
#include <mutex>
#include <stdexcept>

#include "ExportTestSupport.h"
#include "PWirefold/Export/UPageRenderPool.h"
#include "PWirefold/Export/UWirePageworkerExportBitmapUtil.h"
#include "Tavren/LogCapture.h"
#include "components/model/UWireGroupExtensions.h"
#include "components/model/UWireRootGroup.h"
#include "support/ReplyGate.h"
#include "editor/canvas/UWireCanvasLayers.h"

using namespace ExportBitmap;

namespace {

// Starts from an opaque picture without a border line, so that pixel comparisons see just the
// page. Background transparency must be switched off explicitly because new options have it on.
TExportOptions Options(float AScale = 1, bool AShell = false)
{
    TExportOptions o;
    o.Scale = AScale;
    o.IsIncludeDeviceShell = AShell;
    o.IsIncludeBorderLine = false;
    o.SetIsTransparentBackground(false);
    return o;
}

// ---- layout ----

struct LayoutCase {
    // Shown by SCOPED_TRACE when a case fails.
    const char* Name;
    TWirePlatform Platform;
    // Page and Worker are in page units before scaling. They differ when a device shell surrounds
    // the page; in this table they are equal.
    QRectF Page;
    QRectF Worker;
    TBounds Padding;
    // The first flag marks a comment, the second an interactive kind that is not drawn. Both
    // default to false in the shorter entries.
    QList<TSnapComBound> Coms;
    TExportOptions Options;
    // Expected results. Pixels is the size after scaling and rounding, and Scale is the factor
    // really used, which can be lower than the one asked for.
    QSize Pixels;
    float Scale;
    bool Empty;
};

// Feeds each case through the two steps in the order an export needs: first the area taken up by
// page and components, then the image layout for that area. The blank page of 10000 x 2000 shows
// the cap: 6000 / 10000 = 0.6, and 2000 x 0.6 = 1200.
TEST(PageImageLayout, SizesAndScalesByPlatform)
{
    TExportOptions plain = Options();
    TExportOptions width = Options();
    // A target width replaces the plain scale with width / area width. For the page widened to 500
    // that is 750 / 500 = 1.5.
    width.Width = 750;
    TExportOptions margins = Options();
    // The order is left, top, right, bottom. The custom page becomes 640 + 10 + 30 = 680 by 480 +
    // 20 + 40 = 540. On the web page just the height grows, 300 + 20 + 40 = 360, while the width
    // stays at 1100.
    margins.Margin = TBounds{10, 20, 30, 40};
    TExportOptions noComments = Options();
    noComments.IsIncludeCommentComs = false;
    const QRectF phone(0, 0, 375, 667);
    const std::vector<LayoutCase> cases = {
        {"blank page of 10000 x 2000 is capped at 6000 wide", TWirePlatform::WtBlank, QRectF(0, 0, 6000, 6000),
         QRectF(0, 0, 6000, 6000), {}, {{QRectF(0, 0, 10000, 2000)}}, plain, QSize(6000, 1200), 0.6f, false},
        {"empty web page is a strip one pixel high", TWirePlatform::WtWeb, QRectF(0, 0, 1100, 800),
         QRectF(0, 0, 1100, 800), {}, {}, plain, QSize(1100, 1), 1, true},
        {"empty blank page is 100 x 100", TWirePlatform::WtBlank, QRectF(0, 0, 6000, 6000), QRectF(0, 0, 6000, 6000),
         {}, {}, plain, QSize(100, 100), 1, true},
        {"web page as high as its lowest component plus margins", TWirePlatform::WtWeb, QRectF(0, 0, 1100, 800),
         QRectF(0, 0, 1100, 800), {}, {{QRectF(10, 10, 100, 290)}}, margins, QSize(1100, 360), 1, false},
        {"mobile page at scale 2", TWirePlatform::WtMobile, phone, phone, {}, {{QRectF(10, 10, 50, 50)}},
         Options(2), QSize(750, 1334), 2, false},
        {"a comment beyond the right edge widens a mobile page", TWirePlatform::WtMobile, phone, phone, {},
         {{QRectF(300, 10, 200, 50), true}}, plain, QSize(500, 667), 1, false},
        {"a regular component beyond the edge does not", TWirePlatform::WtMobile, phone, phone, {},
         {{QRectF(300, 10, 200, 50), false}}, plain, QSize(375, 667), 1, false},
        {"comments left out do not widen", TWirePlatform::WtMobile, phone, phone, {},
         {{QRectF(300, 10, 200, 50), true}}, noComments, QSize(375, 667), 1, false},
        {"a target width scales the widened page", TWirePlatform::WtMobile, phone, phone, {},
         {{QRectF(300, 10, 200, 50), true}}, width, QSize(750, 1000), 1.5f, false},  // 1000.5 rounds to even
        {"invisible interactive kinds take no part", TWirePlatform::WtBlank, QRectF(0, 0, 6000, 6000),
         QRectF(0, 0, 6000, 6000), {}, {{QRectF(0, 0, 50, 50)}, {QRectF(0, 0, 900, 900), false, true}}, plain,
         QSize(50, 50), 1, false},
        {"custom page with margins", TWirePlatform::WtCustom, QRectF(0, 0, 640, 480), QRectF(0, 0, 640, 480), {}, {},
         margins, QSize(680, 540), 1, false},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const QRectF V = CalcEffectiveArea(c.Platform, c.Page, c.Coms, c.Options);
        const TPageImageLayout L = CalcPageImageLayout(c.Platform, c.Page, c.Worker, c.Padding, V, c.Options);
        EXPECT_EQ(L.PixelSize, c.Pixels);
        EXPECT_FLOAT_EQ(L.Scale, c.Scale);
        EXPECT_EQ(L.IsEmptyOutput, c.Empty);
    }
}

// With the shell on, the picture is as large as the worker rectangle and the page is drawn inside
// it at the left and top padding. The small effective area of 100 x 100 does not shrink it.
TEST(PageImageLayout, ShellMovesThePageByItsPadding)
{
    const TBounds pad{20, 80, 40, 160};
    TExportOptions o = Options(1, true);
    const QRectF page(0, 0, 375, 667), worker(0, 0, 415, 827);
    const TPageImageLayout L =
        CalcPageImageLayout(TWirePlatform::WtMobile, page, worker, pad, QRectF(0, 0, 100, 100), o);
    EXPECT_EQ(L.Origin, QPointF(20, 80));
    EXPECT_EQ(L.ShellRect.topLeft(), QPointF(0, 0));
    EXPECT_EQ(L.PixelSize, QSize(415, 827));
}

// The rule holds in either order of calls. Choosing JPEG drops the flag, and asking for
// transparency while JPEG is chosen has no effect. Going back to PNG does not bring the flag back;
// it has to be set again.
TEST(ExportOptions, JpegNeverHasATransparentBackground)
{
    TExportOptions o;
    EXPECT_TRUE(o.IsTransparentBackground());
    o.SetBitmapType(TBitmapType::BtJPG);
    EXPECT_FALSE(o.IsTransparentBackground());
    o.SetIsTransparentBackground(true);
    EXPECT_FALSE(o.IsTransparentBackground());
    o.SetBitmapType(TBitmapType::BtPNG);
    EXPECT_FALSE(o.IsTransparentBackground());
    o.SetIsTransparentBackground(true);
    EXPECT_TRUE(o.IsTransparentBackground());
}

// ---- pages ----

QString MixedControls(int AIndex)
{
    // A different mix per page, so that the pages do not all look alike.
    const int dx = (AIndex * 17) % 60;
    // dx takes the values 0, 17, 34, 51, 8 and 25 for the six pages, all different. The sticky
    // note ends at 300 + 160 = 460, beyond the 375 wide page, so including comments widens the
    // picture.
    return ExportCtl("L" + QString::number(AIndex), "Label", 20 + dx, 20, 200, 30, 0)
        + ExportCtl("B", "Button", 20, 70 + dx, 120, 40, 1) + ExportCtl("S", "Shape", 160, 70, 150, 100, 2)
        + ExportCtl("T", "TextInput", 20, 200, 300, 36, 3) + ExportCtl("C", "CheckBox", 20, 260, 150, 24, 4)
        + ExportCtl("R", "RadioButton", 200, 260, 150, 24, 5) + ExportCtl("O", "Circle", 40, 320, 120, 120, 6)
        + ExportCtl("P", "ProgressBar", 20, 470, 300, 20, 7) + ExportCtl("H", "HotSpot", 0, 0, 375, 100, 8)
        + ExportCtl("N", "StickyNote", 300, 520, 160, 120, 9);
}

// Holds one live worker and seven pages that the tests draw in different ways and compare.
class SnapshotPages : public ::testing::Test {
protected:
    void SetUp() override
    {
        F = std::make_unique<TExportFixture>(TWirePlatform::WtMobile, QSize(375, 667));
        // Odd pages get a pale background, passed as the decimal text of an ARGB value, and even
        // pages get none, so both cases are drawn.
        for (int i = 0; i < 6; ++i)
            Pages.push_back(F->AddPage(QStringLiteral("Page %1").arg(i), MixedControls(i), 375, 667,
                                       i % 2 ? QString::number(0xFFF0F4FFu) : QString()));
        // The fixture project's home page: an image asset and a master instance.
        Pages.push_back(F->Doc.FindPageByID(testsupport::fixture::Home));
    }

    // Loads the page into the single worker, which replaces the page shown before. Shell changes
    // are applied before the picture is taken, so that the frame matches the loaded page. The load
    // is checked with EXPECT because a fatal assertion cannot be used in a function that returns a
    // value.
    QImage LiveImage(TWirePage* APage, const TExportOptions& AOptions)
    {
        EXPECT_TRUE(F->Worker->LoadPage(APage, false, false));
        F->Worker->ShellFrame()->ApplyShellChanges();
        return TExportBitmapUtil::SnapBitmapWithImg(F->Worker, AOptions);
    }

    std::unique_ptr<TExportFixture> F;
    // Plain pointers to pages of F's document; they must not be used after F is gone.
    std::vector<TWirePage*> Pages;
};

// The canvas's own paint of the page (the scene as the view draws it) against the page
// image of the same page: equal but for anti-aliased edges.
TEST_F(SnapshotPages, PageImageEqualsTheCanvasPaint)
{
    TExportOptions o = Options();
    // With comments included, the note would widen the picture to 460, and it would no longer
    // cover the same area as the page rectangle painted below.
    o.IsIncludeCommentComs = false;
    for (TWirePage* page : Pages) {
        SCOPED_TRACE(page->Title().toStdString());
        // Taken before the loop hides items, so that the snapshot has to leave them out by itself.
        const QImage snap = LiveImage(page, o);
        TWirePageWorkerContent* content = F->Worker->Content();
        // The canvas shows hot spots and comments: hidden for its picture as the page image
        // leaves them out.
        for (TWireComponent* c : F->Worker->GetRootGroup()->Items())
            if (c->IsCommentCom() || c->TypeID() == QLatin1String("HotSpot"))
                c->setVisible(false);
        // The content item may sit anywhere in the scene, so its page rectangle is mapped to scene
        // coordinates. At scale 1 source and target have the same size and nothing is resampled.
        const QRectF source = content->mapRectToScene(content->PageRect());
        QImage canvas(snap.size(), QImage::Format_ARGB32_Premultiplied);
        canvas.fill(Qt::transparent);
        {
            QPainter p(&canvas);
            p.setRenderHint(QPainter::Antialiasing, true);
            F->Worker->scene()->render(&p, QRectF(canvas.rect()), source);
        }
        // Allows half a percent of differing pixels, about 1,250 of the 250,125 in a 375 x 667
        // picture. A missing control would exceed that, while smoothed edges stay below it.
        EXPECT_LE(DifferingShare(snap, canvas, 8), 0.005);
    }
}

// Pages built from their XML on render threads, in parallel, draw as the live canvas does,
// with the device shell and a comment outside the page.
TEST_F(SnapshotPages, OffscreenPagesOnRenderThreadsMatchTheLiveCanvas)
{
    for (const bool shell : {false, true}) {
        SCOPED_TRACE(shell ? "with shell" : "without shell");
        // A fractional scale puts edges between pixels, where two ways of drawing would drift
        // apart first.
        TExportOptions o = Options(1.5f, shell);
        o.IsIncludeBorderLine = true;
        std::vector<TPageRenderInput> inputs;
        // The inputs are collected here, on the thread that owns the pages; the render threads
        // then work from these inputs. The worker's own parameters go along so that both sides
        // draw with the same settings.
        for (TWirePage* page : Pages)
            inputs.push_back(TPageRenderInput::FromPage(page, F->Params, &F->Worker->Params()));
        std::map<QString, TPageRenderResult> results;
        QSet<Qt::HANDLE> threads;
        TPageRenderPool pool(4);
        // Results are stored by page ID, so the comparison does not depend on the order in which
        // they arrive. The map has no lock, which relies on the pool not calling the consumer from
        // two threads at once.
        pool.Render(inputs, o, [&](TPageRenderResult&& r) { results[r.PageID] = std::move(r); });
        // A lost page, or two pages with the same ID, would make the map smaller than the list.
        ASSERT_EQ(results.size(), Pages.size());
        for (TWirePage* page : Pages) {
            SCOPED_TRACE(page->Title().toStdString());
            const TPageRenderResult& r = results[page->ID()];
            EXPECT_FALSE(r.Failed()) << r.Failure.toStdString();
            const QImage live = LiveImage(page, o);
            ASSERT_FALSE(live.isNull());
            // The sizes are compared first, because a share of differing pixels means little
            // between pictures of different size.
            EXPECT_EQ(r.Image.size(), live.size());
            EXPECT_LE(DifferingShare(r.Image, live, 8), 0.005);
        }
    }
}

TEST_F(SnapshotPages, SnapshotPutsBackWhatItChanged)
{
    const QString controls = ExportCtl("H", "HotSpot", 10, 10, 100, 100, 0)
        + ExportCtl("P", "Panel", 10, 200, 200, 200, 1);
    TWirePage* page = F->AddPage("Restore", controls, 375, 667);
    ASSERT_TRUE(F->Worker->LoadPage(page, false, false));
    // Switched on beforehand: if the grid were off, a snapshot that turned it off and forgot it
    // would go unnoticed.
    F->Worker->Params().SetIsShowGrid(true);
    TWireRootGroup* root = F->Worker->GetRootGroup();
    TWireComponent* hot = root->GetComByID("H", true);
    auto* panel = qobject_cast<TWirePanelGroupBase*>(root->GetComByID("P", true));
    ASSERT_TRUE(hot && panel);
    // The states are recorded rather than assumed, so the test holds whatever the defaults of hot
    // spots and panels are.
    const bool hotVisible = hot->isVisible();
    const bool border = panel->VirtualBorderVisible();
    const bool drawNoShow = root->IsDrawNoShowState();
    // The hot spot, the panel's virtual border, the grid and the no-show drawing are editing aids,
    // which a snapshot may change for the time it draws.
    const QImage image = TExportBitmapUtil::SnapBitmapWithImg(F->Worker, Options(1, true));
    EXPECT_FALSE(image.isNull());
    EXPECT_TRUE(F->Worker->Params().IsShowGrid());
    EXPECT_EQ(hot->isVisible(), hotVisible);
    EXPECT_EQ(panel->VirtualBorderVisible(), border);
    EXPECT_EQ(root->IsDrawNoShowState(), drawNoShow);
}

TEST_F(SnapshotPages, TransparentJpegAndBorderPixels)
{
    TWirePage* page = F->AddPage("Plain", QString(), 375, 667, QString::number(0xFF00FF00u));
    ASSERT_TRUE(F->Worker->LoadPage(page, false, false));
    TExportOptions png = Options();
    png.SetIsTransparentBackground(true);
    // Transparency wins over the page's own green background: the pixel has alpha 0, not the page
    // colour.
    EXPECT_EQ(qAlpha(TExportBitmapUtil::SnapBitmapWithImg(F->Worker, png).pixel(100, 100)), 0);
    TExportOptions filled = Options();
    EXPECT_EQ(TExportBitmapUtil::SnapBitmapWithImg(F->Worker, filled).pixel(100, 100), 0xFF00FF00u);
    // At scale 3 a line one unit wide covers pixels 0 to 2. Pixel 1 is its middle on the left,
    // width - 2 = 1123 its middle on the right, and pixel 4 is already page background.
    TExportOptions bordered = Options(3);
    bordered.IsIncludeBorderLine = true;
    const QImage b = TExportBitmapUtil::SnapBitmapWithImg(F->Worker, bordered);
    EXPECT_EQ(b.pixel(1, 100), 0xFF303030u);
    EXPECT_EQ(b.pixel(b.width() - 2, 100), 0xFF303030u);
    EXPECT_EQ(b.pixel(4, 100), 0xFF00FF00u);
}

// An unloadable page and a 20,000 x 20,000 page give a placeholder and a log line; the
// other pages render.
TEST_F(SnapshotPages, PagesThatCannotBeDrawnGivePlaceholders)
{
    // The XML breaks off inside an attribute, so parsing cannot succeed.
    TWirePage* broken = F->AddRawPage("Broken", QByteArray("<wireup><controls><control controlTypeID="));
    // 20,000 x 20,000 is 400 million pixels, or 1.6 GB at four bytes each.
    TWirePage* huge = F->AddPage("Huge", ExportCtl("L", "Label", 10, 10, 100, 30, 0), 20000, 20000);
    std::vector<TPageRenderInput> inputs;
    // The two bad pages stand between good ones, so the pool has to carry on after a failure for
    // the last page to arrive.
    for (TWirePage* page : {Pages[0], broken, huge, Pages[1]})
        inputs.push_back(TPageRenderInput::FromPage(page, F->Params));
    // Created before Render, so that messages written while the pages are drawn are caught.
    TLogCapture log;
    std::map<QString, TPageRenderResult> results;
    TPageRenderPool pool(2);
    pool.Render(inputs, Options(), [&](TPageRenderResult&& r) { results[r.PageID] = std::move(r); });
    ASSERT_EQ(results.size(), 4u);
    EXPECT_FALSE(results[Pages[0]->ID()].Failed());
    EXPECT_FALSE(results[Pages[1]->ID()].Failed());
    for (TWirePage* page : {broken, huge}) {
        SCOPED_TRACE(page->Title().toStdString());
        const TPageRenderResult& r = results[page->ID()];
        EXPECT_TRUE(r.Failed());
        ASSERT_FALSE(r.Image.isNull());
        // Samples the placeholder's grey near the top edge. A merely blank or transparent image
        // would not pass.
        EXPECT_EQ(r.Image.pixel(r.Image.width() / 2, 3), 0xFFE6E6E6u);
        bool logged = false;
        // The page ID and the failure text must stand in the same message, otherwise the log would
        // not tell which page failed and why.
        for (const QString& m : log.Messages())
            logged = logged || (m.contains(page->ID()) && m.contains(r.Failure));
        EXPECT_TRUE(logged);
    }
}

TEST_F(SnapshotPages, ImagesInFlightStayWithinTheByteBudget)
{
    std::vector<TPageRenderInput> inputs;
    // Three rounds of seven pages make 21 inputs. The page IDs repeat, so results are counted here
    // instead of being stored by ID.
    for (int round = 0; round < 3; ++round)
        for (TWirePage* page : Pages)
            inputs.push_back(TPageRenderInput::FromPage(page, F->Params));
    const TExportOptions o = Options(2);
    const qint64 one = TPageRenderPool::EstimateBytes(inputs.front(), o);
    // Four threads share a budget of two images, so some of them have to wait while the consumer
    // is slow.
    TPageRenderPool pool(4, one * 2);
    int received = 0;
    pool.Render(inputs, o, [&](TPageRenderResult&& r) {
        EXPECT_FALSE(r.Failed());
        // A slow consumer: the threads must wait for the budget rather than pile up images.
        QThread::msleep(5);
        ++received;
    });
    EXPECT_EQ(received, int(inputs.size()));
    // The peak is the pool's own record of the most bytes held at one time. The count above also
    // shows that waiting for the budget did not lose or block a page.
    EXPECT_LE(pool.PeakBytesInFlight(), one * 2);
}

// ---- errors while pages are drawn ----

// What the render threads of one Render call did, as a test renderer records it.
struct TDrawLog {
    // Guards Begun and Ended, which several render threads change and the test reads.
    std::mutex Lock;
    // Signalled by Begin alone, since waiting is done for Begun and not for Ended.
    std::condition_variable Changed;
    int Begun = 0;
    int Ended = 0;
    // Opened the moment the error is raised; the pages held back go on from there.
    testsupport::ReplyGate Raised;

    void Begin()
    {
        std::lock_guard<std::mutex> g(Lock);
        ++Begun;
        Changed.notify_all();
    }
    void End()
    {
        std::lock_guard<std::mutex> g(Lock);
        ++Ended;
    }
    void WaitForBegun(int ACount)
    {
        // The condition is tested again after each wake-up, and also before the first wait, so
        // pages that began earlier are counted and stray wake-ups do no harm.
        std::unique_lock<std::mutex> g(Lock);
        Changed.wait(g, [&] { return Begun >= ACount; });
    }
};

// A page's renderer or the consumer raises while two other pages are still being drawn and
// more wait in the queue: the error reaches the caller, and only once every page the pool
// started has finished. A Render that left earlier would leave threads drawing against its
// dead frame (its options, lock and queue).
TEST(PageRenderPool, AnErrorPassesOnOnlyAfterEveryStartedPageIsDrawn)
{
    struct Case {
        const char* Name;
        bool RendererRaises;
    };
    const Case cases[] = {
        {"a page's renderer raises", true},
        {"the consumer raises", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Twelve inputs for three threads leave nine pages queued when the error comes. Just the
        // ID is filled in, because the test's renderer draws nothing from the page.
        std::vector<TPageRenderInput> inputs(12);
        for (size_t i = 0; i < inputs.size(); ++i)
            inputs[i].PageID = QString::number(i);
        TDrawLog log;
        // Pages 0, 1 and 2 take the pool's three threads; 1 and 2 are held until the error
        // is raised, so that they are being drawn while it passes through Render.
        const auto renderer = [&](const TPageRenderInput& AInput, const TExportOptions&) {
            // Recorded before any waiting, so that a page held at the gate already counts as
            // begun.
            log.Begin();
            TPageRenderResult r;
            r.PageID = AInput.PageID;
            if (AInput.PageID == "0" && c.RendererRaises) {
                // Waits until three pages are in progress, which needs three pool threads; with
                // fewer, this would wait for ever.
                log.WaitForBegun(3);
                // The gate opens before the throw, otherwise pages 1 and 2 would stay blocked and
                // Render could not wait for them. End is called here too, as the throw skips the
                // one below.
                log.Raised.Open();
                log.End();
                throw std::runtime_error("page 0 cannot be drawn");
            }
            if (AInput.PageID == "1" || AInput.PageID == "2")
                log.Raised.Wait();
            r.Image = QImage(4, 4, QImage::Format_ARGB32_Premultiplied);
            log.End();
            return r;
        };
        std::vector<QString> consumed;
        // Page 0 is the first to arrive when its renderer does not raise: pages 1 and 2 are held,
        // and page 3 cannot start before a thread is free.
        const auto consume = [&](TPageRenderResult&& r) {
            consumed.push_back(r.PageID);
            if (!c.RendererRaises && r.PageID == "0") {
                log.WaitForBegun(3);
                log.Raised.Open();
                throw std::runtime_error("page 0 cannot be kept");
            }
        };
        TPageRenderPool pool(3);
        std::string error;
        // The type and the text of the error must both survive the way through Render. Another
        // exception type would not be caught here and would fail the test.
        try {
            pool.Render(inputs, Options(), consume, renderer);
        } catch (const std::runtime_error& e) {
            error = e.what();
        }
        int begun, ended;
        {
            // Both counters are read under one lock, so a page still running cannot change them
            // between the two reads.
            std::lock_guard<std::mutex> g(log.Lock);
            begun = log.Begun;
            ended = log.Ended;
        }
        EXPECT_EQ(error, c.RendererRaises ? "page 0 cannot be drawn" : "page 0 cannot be kept");
        EXPECT_GE(begun, 3);
        // Equal counts mean that no started page was left running. Pages still in the queue do not
        // count, as they never began.
        EXPECT_EQ(ended, begun) << "pages were still being drawn when Render returned";
        if (!c.RendererRaises) {
            // After raising, the consumer must not be called again, even though pages 1 and 2
            // still finish.
            EXPECT_EQ(consumed, std::vector<QString>{QStringLiteral("0")});
        } else {
            // The failed page must not reach the consumer. Other pages may or may not have arrived
            // by then, so nothing is claimed about them.
            EXPECT_EQ(std::count(consumed.begin(), consumed.end(), QStringLiteral("0")), 0);
        }
        // The pool serves the next call as before.
        int received = 0;
        // Four pages with a renderer that returns at once: a stop mark or a stale error left from
        // the failed call would show up as a wrong count or an exception.
        pool.Render(std::vector<TPageRenderInput>(inputs.begin(), inputs.begin() + 4), Options(),
                    [&](TPageRenderResult&&) { ++received; },
                    [](const TPageRenderInput& AInput, const TExportOptions&) {
                        TPageRenderResult r;
                        r.PageID = AInput.PageID;
                        return r;
                    });
        EXPECT_EQ(received, 4);
    }
}

} // namespace

namespace {

// ---- whole-page picture ----

TEST_F(SnapshotPages, WholePagePictureSizesOffsetsAndWhatItPutsBack)
{
    const QString controls = ExportCtl("L", "Label", 20, 20, 100, 30, 0)
        + ExportCtl("N", "StickyNote", 300, 500, 200, 100, 1);  // reaches beyond the right edge
    TWirePage* page = F->AddPage("Whole", controls, 375, 667);
    ASSERT_TRUE(F->Worker->LoadPage(page, false, false));
    F->Worker->ShellFrame()->ApplyShellChanges();
    TWireComponent* label = F->Worker->GetRootGroup()->GetComByID("L", true);
    TWireComponent* note = F->Worker->GetRootGroup()->GetComByID("N", true);
    ASSERT_TRUE(label && note);
    // A value other than 1, so that a snapshot that draws at full opacity and does not restore it
    // is noticed.
    label->setOpacity(0.7);
    note->setVisible(true);
    F->Worker->Params().SetIsShowGrid(true);
    const TAlphaColor background = F->Worker->Params().BackgroundColor();

    TExportOptions o;
    o.Scale = 2;
    o.IsIncludeBorderLine = false;
    // Starts at a value that cannot be the result, so (0, 0) below proves that the function wrote
    // it.
    QPointF offset(-1, -1);
    const QImage content = SnapBitmapWithExport(F->Worker, o, &offset);
    // 375 x 667 at scale 2. The note beyond the edge does not widen this picture, because
    // components outside the page were not asked for.
    EXPECT_EQ(content.size(), QSize(750, 1334));
    EXPECT_EQ(offset, QPointF(0, 0));

    o.IsIncludeDeviceShell = true;
    const QImage shell = SnapBitmapWithExport(F->Worker, o, &offset);
    const TBounds pad = F->Worker->ShellFramePadding();
    EXPECT_EQ(shell.size(), (F->Worker->SmSize() * 2).toSize());
    // The offset says where the picture begins relative to the page, here to the left and above.
    // It is in page units: the padding is not multiplied by the scale of 2.
    EXPECT_EQ(offset, QPointF(-pad.Left, -pad.Top));

    // Comments beyond the page at opacity 1; everything put back afterwards.
    o.IsIncludeDeviceShell = false;
    o.IsIncludeOverBoundsComs = true;
    o.IsIncludeOverBoundsCommentComs = true;
    const QImage over = SnapBitmapWithExport(F->Worker, o, &offset);
    // The picture reaches to 300 + 200 = 500 units, which is 1000 pixels at scale 2.
    EXPECT_EQ(over.width(), 1000);  // the note's right edge at 500
    EXPECT_DOUBLE_EQ(label->opacity(), 0.7);
    EXPECT_TRUE(note->isVisible());
    EXPECT_TRUE(label->LinkFlagVisible());
    EXPECT_TRUE(F->Worker->Params().IsShowGrid());
    EXPECT_EQ(F->Worker->Params().BackgroundColor(), background);
}

TEST_F(SnapshotPages, TheWorkersScreenshotGoesThroughTheWholePagePicture)
{
    // Connects the worker's screenshot call to the export code through a global hook.
    RegisterExportSnapshotHooks();
    ASSERT_TRUE(F->Worker->LoadPage(Pages[0], false, false));
    const QImage shot = F->Worker->CreateScreenShotByScale(0.5f, nullptr, true, false);
    // The hook is global, so it is removed as soon as the picture is taken and later tests start
    // without it.
    TWirePageWorker::SetScreenShotHook(nullptr);
    // The exact sizes are 187.5 and 333.5, which round to 188 and 334.
    EXPECT_EQ(shot.size(), QSize(188, 334));  // 375 x 667 at 0.5, halves to even
    EXPECT_EQ(qAlpha(shot.pixel(5, 5)), 255);
}

} // namespace
