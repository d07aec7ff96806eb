// The page flow chart's cards and content: the card's geometry, its device frame drawn by
// the frame style, screen border and volume buttons; pictures loaded only for the cards
// near the view; the tiled picture export in bands, with its write failure.
#include <QCoreApplication>
#include <QDir>
#include <QTest>
#include <QFile>
#include <QGraphicsScene>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QTemporaryDir>
#include <cstring>
#include <mutex>
#include <gtest/gtest.h>

#include "components/kinds/factory/UWireKindTable.h"
#include "support/ComponentEnvironment.h"
#include "support/ProjectFixture.h"
#include "support/TestSupport.h"
#include "Tavren/Tavren.Error.h"
#include "flowchart/UFlowChartImageCache.h"
#include "flowchart/UPageFlowContent.h"

namespace {

// A mobile project of ACount pages, each a red rectangle on white.
struct FlowProject {
    testsupport::TTestDocument Doc;
    TWireProjectParams Params;
    QList<TWirePage*> Pages;
    QTemporaryDir Cache;
    std::unique_ptr<TPageFlowChartContent> Content;

    explicit FlowProject(int ACount)
    {
        static std::once_flag once;
        std::call_once(once, [] {
            StartComponentModel();
            RegisterWireKinds();
        });
        Params.WirePlatform = TWirePlatform::WtMobile;
        Params.FDefaultPageSize = QSize(375, 667);
        for (int p = 0; p < ACount; ++p) {
            const QByteArray xml =
                QStringLiteral(R"(<wireup version="5.3" minAllowVersion="5.3" ID="P" platform="WtMobile" )"
                               R"(defaultW="375" defaultH="667" measureW="375" measureH="667" )"
                               R"(screenOrientation="WoPortrait"><controls>)"
                               R"(<control controlID="r" controlTypeID="Shape" x="40" y="40" w="200" h="200" zOrder="0"><color>4294901760</color></control>)"
                               R"(</controls></wireup>)")
                    .toUtf8();
            TWirePage* page = Doc.AddPage(Doc.MainModule(), QStringLiteral("Page %1").arg(p + 1));
            Doc.Store().AddResource(page->GetPath(), xml);
            page->RecyclePage();
            Doc.Store().AddResource(page->GetPath(), xml);
            Pages.append(page);
        }
        Content = std::make_unique<TPageFlowChartContent>(nullptr, Cache.path());
    }

    // The page's components replaced, as an edit stored with the page does it: a new change
    // stamp comes with it.
    void Replace(int AIndex, const QString& AControls)
    {
        const QByteArray xml =
            QStringLiteral(R"(<wireup version="5.3" minAllowVersion="5.3" ID="P" platform="WtMobile" )"
                           R"(defaultW="375" defaultH="667" measureW="375" measureH="667" )"
                           R"(screenOrientation="WoPortrait"><controls>%1</controls></wireup>)")
                .arg(AControls)
                .toUtf8();
        TWirePage* page = Pages[AIndex];
        Doc.Store().AddResource(page->GetPath(), xml);
        page->RecyclePage();
        Doc.Store().AddResource(page->GetPath(), xml);
        page->SetIsModified(true);
    }

    // The chart closed and opened again: a new content on the same picture cache.
    void Reopen()
    {
        Content.reset();
        Content = std::make_unique<TPageFlowChartContent>(nullptr, Cache.path());
        Load();
    }

    void Load(int AWidth = 1200)
    {
        Content->Params().SetPageScale(0.5f);
        Content->LoadPages(Pages, Params, AWidth, true);
        WaitLoaded();
    }

    void WaitLoaded()
    {
        (void)testsupport::waitUntil([this] { return Content->IsPagesLoadDone(); }, 20000);
        Content->WaitForRouting();
        ASSERT_TRUE(Content->IsPagesLoadDone());
    }

    // The card as the chart paints it, on the chart's background.
    QImage Grab(TPageFlowItem* AItem)
    {
        const QRectF r = AItem->sceneBoundingRect().adjusted(-10, -10, 10, 10);
        QImage image(r.size().toSize(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        Content->Scene()->render(&p, QRectF(image.rect()), r);
        return image;
    }
};

QImage JoinedBands(const QStringList& AFiles)
{
    QList<QImage> parts;
    int height = 0;
    for (const QString& f : AFiles) {
        parts.append(QImage(f).convertToFormat(QImage::Format_ARGB32));
        height += parts.last().height();
    }
    QImage out(parts.first().width(), height, QImage::Format_ARGB32);
    int y = 0;
    for (const QImage& part : parts) {
        for (int row = 0; row < part.height(); ++row)
            memcpy(out.scanLine(y + row), part.constScanLine(row), size_t(part.bytesPerLine()));
        y += part.height();
    }
    return out;
}

TEST(PageFlowCards, TitleBarDisplayAndMeasure)
{
    FlowProject chart(1);
    chart.Load();
    TPageFlowItem* card = chart.Content->Items()[0];
    const QSize page = card->GetPageLayerSize();
    EXPECT_EQ(page, QSize(188, 334));  // 375 x 667 at 0.5, half up
    // With the frame: the phone's outer size, 48 above it for the title and the bar.
    QRectF screen;
    const QSize shell = TPageFlowChartContent::CalcDeviceShellSize(page, TWirePlatform::WtMobile,
                                                                  TWireScreenOrientation::WoPortrait, &screen);
    EXPECT_EQ(card->MeasureSize(), QSizeF(shell.width(), shell.height() + 48));
    EXPECT_EQ(card->DisplayRect().topLeft(), QPointF(0, 48));
    EXPECT_EQ(card->ImagePos(), screen.topLeft());
    EXPECT_EQ(card->ShellBox()->ShellType(), TShellType::stIOS);
    // A narrow card centres a 120-wide title; a very narrow one a bar 8 narrower than itself.
    card->RealignContent(100, 400);
    EXPECT_EQ(card->TitleRect(), QRectF(-10, 0, 120, 35));
    EXPECT_EQ(card->SelectionBarRect().width(), 60);
    card->RealignContent(50, 400);
    EXPECT_EQ(card->SelectionBarRect(), QRectF(4, 39, 42, 3));
    // Index titles take 12 more.
    chart.Content->Params().IsShowPageIndexTitle = true;
    EXPECT_EQ(card->MeasureSize().height(), shell.height() + 60);
}

// The frame is drawn by the card from the chart's settings, with its picture in the screen.
TEST(PageFlowCards, FrameStyleScreenBorderAndVolumeButtonsAreDrawn)
{
    FlowProject chart(1);
    TFlowChartParams& p = chart.Content->Params();
    p.SetShellBackgroundColor(0xFF00FF00);
    p.SetShellBorderColor(0xFF0000FF);
    p.SetShellScreenBorderColor(0xFFFF0000);
    p.SetShellStyle(TShellStyle::sSimulation);
    chart.Load();
    TPageFlowItem* card = chart.Content->Items()[0];
    ASSERT_TRUE(card->IsLoaded());
    ASSERT_FALSE(card->Picture().isNull());
    // Where the frame lies in the grab (10 pixels of margin around the card).
    const QPointF frame = card->DisplayRect().topLeft() + QPointF(10, 10) - (card->boundingRect().topLeft());
    const QRectF screen = card->ShellBox()->CalcScreenRect().translated(frame);
    const QSizeF size = card->ShellBox()->Size();
    const auto columnHas = [](const QImage& AImage, int AX, QRgb AColour) {
        for (int y = 0; y < AImage.height(); ++y)
            if (AImage.pixel(AX, y) == AColour)
                return true;
        return false;
    };

    QImage with = chart.Grab(card);
    // The screen border and, inside it, the page's picture (its red rectangle).
    EXPECT_EQ(with.pixel(int(screen.left()) - 1, int(screen.center().y())), 0xFFFF0000u);
    EXPECT_EQ(QColor(with.pixel((screen.topLeft() + QPointF(60, 60)).toPoint())).red(), 255);
    EXPECT_NE(with.pixel((screen.topLeft() + QPointF(60, 60)).toPoint()), 0xFFFFFFFFu);
    // Simulation: the home button is filled with the border colour.
    const QPoint home(int(frame.x() + size.width() / 2), int((screen.bottom() + frame.y() + size.height()) / 2));
    EXPECT_EQ(with.pixel(home), 0xFF0000FFu);
    // Volume buttons stand out of the frame's right side.
    const int right = int(frame.x() + size.width()) + 1;
    EXPECT_TRUE(columnHas(with, right, 0xFF0000FFu));

    // Wireframe, without volume buttons nor screen border.
    p.SetShellStyle(TShellStyle::sWireframe);
    p.SetShellIsShowVolumnButtons(false);
    p.SetShellScreenBorderVisible(false);
    EXPECT_FALSE(card->Picture().isNull());  // the picture is kept: only the frame changes
    QImage without = chart.Grab(card);
    EXPECT_EQ(without.pixel(int(screen.left()) - 1, int(screen.center().y())), 0xFF00FF00u);
    EXPECT_EQ(without.pixel(home), 0xFF00FF00u);
    EXPECT_FALSE(columnHas(without, right, 0xFF0000FFu));

    // Without the frame the card is the page's picture alone.
    p.SetIsShowDeviceShell(false);
    chart.WaitLoaded();
    card = chart.Content->Items()[0];
    EXPECT_FALSE(card->ShellBox()->isVisible());
    EXPECT_EQ(card->ContentBoundRect().size(), QSizeF(card->GetPageLayerSize()));
}

TEST(PageFlowContent, OnlyCardsNearTheViewHoldPictures)
{
    FlowProject chart(40);
    TPageFlowScrollView view(chart.Content.get(), nullptr);
    view.resize(1000, 500);
    view.show();
    chart.Load(view.viewport()->width());
    const auto& items = chart.Content->Items();
    const int client = view.viewport()->height();
    const auto checkBand = [&](int ATop) {
        int loaded = 0;
        for (TPageFlowItem* item : items) {
            const QRectF r = item->CardBounds();
            const bool near = r.bottom() >= ATop - client - 1 && r.top() <= ATop + 2 * client + 2;
            EXPECT_EQ(item->IsLoaded(), near) << item->Page()->Title().toStdString();
            EXPECT_EQ(item->Picture().isNull(), !near);
            loaded += item->IsLoaded();
        }
        return loaded;
    };
    const int first = checkBand(0);
    EXPECT_GT(first, 0);
    EXPECT_LT(first, int(items.size()));

    // Scrolled to the end: the last cards load, the first ones drop their pictures.
    view.verticalScrollBar()->setValue(view.verticalScrollBar()->maximum());
    // The band follows the view once its short timer has fired: wait for that, not a time.
    EXPECT_TRUE(QTest::qWaitFor([&] {
        chart.WaitLoaded();
        return items.back()->IsLoaded();
    }, 10000));
    checkBand(view.verticalScrollBar()->value());
    EXPECT_TRUE(items.back()->IsLoaded());
    EXPECT_FALSE(items.front()->IsLoaded());
}

// A card recycled while its picture is on its way ends without picture and stores nothing.
TEST(PageFlowContent, ACardRecycledWhileLoadingStoresNothing)
{
    FlowProject chart(3);
    chart.Content->Params().SetPageScale(0.5f);
    chart.Content->LoadPages(chart.Pages, chart.Params, 1200, true);
    TPageFlowItem* card = chart.Content->Items()[1];
    ASSERT_TRUE(card->States().testFlag(TNodeLoadState::wsLoading));
    card->RecylePage();
    chart.WaitLoaded();
    EXPECT_EQ(card->States(), TNodeLoadStates(TNodeLoadState::wsNoneLoad));
    EXPECT_TRUE(card->Picture().isNull());
    EXPECT_FALSE(chart.Content->ImageCache()->Query(card->Page()));
    EXPECT_TRUE(chart.Content->ImageCache()->Query(chart.Content->Items()[0]->Page()));
    // Asked again, it loads.
    chart.Content->LoadDataByBaseLine(0, chart.Content->ContentSize().height(), nullptr);
    chart.WaitLoaded();
    EXPECT_TRUE(card->IsLoaded());
}

TEST(PageFlowExport, TilesAndBandsJoinToTheSinglePicture)
{
    FlowProject chart(14);
    chart.Load(900);
    chart.Content->SetCurrentSelected(chart.Content->Items()[0]);
    QTemporaryDir out;
    const QString single = out.filePath(QStringLiteral("single.png"));
    EXPECT_EQ(chart.Content->ExportPicture(single, false, true), QStringList{single});
    const QImage whole = QImage(single).convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(whole.size(), chart.Content->ContentSize());
    const QSize size = whole.size();

    // Bands of a third of the pixels, in tiles smaller than a card.
    TPageFlowChartContent::TExportLimits limits;
    limits.BandPixels = qint64(size.width()) * size.height() / 3 + 1;
    limits.TileSide = 170;
    const QStringList bands = chart.Content->ExportPicture(out.filePath(QStringLiteral("flow.png")), false, true, limits);
    ASSERT_EQ(bands, (QStringList{out.filePath("flow_1.png"), out.filePath("flow_2.png"), out.filePath("flow_3.png")}));
    EXPECT_FALSE(QFile::exists(out.filePath("flow.png")));
    EXPECT_EQ(QImage(bands[0]).height(), size.height() / 3);
    const QImage joined = JoinedBands(bands);
    ASSERT_EQ(joined.size(), whole.size());
    int differ = 0;
    QPoint firstDiffer;
    for (int y = 0; y < whole.height(); ++y)
        for (int x = 0; x < whole.width(); ++x)
            if (joined.pixel(x, y) != whole.pixel(x, y) && differ++ == 0)
                firstDiffer = QPoint(x, y);
    EXPECT_EQ(differ, 0) << "first at " << firstDiffer.x() << "," << firstDiffer.y();
    // The selection was cleared for the picture and comes back after it.
    EXPECT_EQ(chart.Content->CurrentSelected(), chart.Content->Items()[0]);
    // Every card was drawn with its picture: a card's screen shows the page's red.
    TPageFlowItem* last = chart.Content->Items().back();
    const QPointF inPage = last->ContentBoundRect().topLeft() + last->ImagePos() + QPointF(60, 60);
    EXPECT_EQ(QColor(whole.pixel(inPage.toPoint())).red(), 255);
    EXPECT_NE(whole.pixel(inPage.toPoint()), 0xFFFFFFFFu);

    // A transparent background is white at alpha 0.
    const QString clear = out.filePath(QStringLiteral("clear.png"));
    chart.Content->ExportPicture(clear, true, false);
    EXPECT_EQ(QImage(clear).convertToFormat(QImage::Format_ARGB32).pixel(2, 2), 0x00FFFFFFu);
}

TEST(PageFlowExport, AWriteFailureRaisesAndLeavesNoHalfFile)
{
    FlowProject chart(2);
    chart.Load();
    QTemporaryDir out;
    // A folder stands where the picture should go.
    const QString target = out.filePath(QStringLiteral("flow.png"));
    ASSERT_TRUE(QDir().mkpath(target));
    EXPECT_THROW(chart.Content->ExportPicture(target, false, true), Exception);
    EXPECT_EQ(QDir(out.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
    EXPECT_TRUE(chart.Content->IsPagesLoadDone());
}

} // namespace

// A card shows the pages its page includes: a change of an included page alone (the
// including page keeps its change stamp) makes the cached picture stale, and the card is
// drawn again from the page as it now is.
TEST(PageFlowContent, AChangeOfAnIncludedPageDrawsTheIncludingCardAgain)
{
    FlowProject chart(2);
    const QString square = QStringLiteral(
        R"(<control controlID="sq" controlTypeID="Shape" x="0" y="0" w="300" h="300" zOrder="0"><color>%1</color></control>)");
    // Page 1 shows page 2 through a scroll view whose port includes it.
    chart.Replace(0, QStringLiteral(
        R"(<control controlID="a" controlTypeID="ScrollArea" x="20" y="20" w="300" h="300" zOrder="0">)"
        R"(<groupChildrenDescriptors><control controlID="a-VP" controlTypeID="ScrollViewPort" x="0" y="0" w="300" h="300" zOrder="0">)"
        R"(<links><link linkType="ltIncludePage" isApplyIncludePage="True" targetPageID="%1"/></links>)"
        R"(</control></groupChildrenDescriptors></control>)").arg(chart.Pages[1]->ID()));
    chart.Replace(1, square.arg(4294901760u));  // red
    const auto share = [](const QImage& APicture, QRgb AColour) {
        const QImage image = APicture.convertToFormat(QImage::Format_ARGB32);
        qint64 hits = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                hits += (image.pixel(x, y) & 0xFFFFFF) == (AColour & 0xFFFFFF);
        return double(hits) / double(std::max(1LL, qint64(image.width()) * image.height()));
    };
    chart.Load();
    TWirePage* including = chart.Pages[0];
    ASSERT_FALSE(chart.Content->Items()[0]->Picture().isNull());
    EXPECT_GT(share(chart.Content->Items()[0]->Picture(), 0xFF0000), 0.1) << "the included square, red";
    const QString stamp = including->RandomCode();
    ASSERT_NE(chart.Content->ImageCache()->Query(including), nullptr);

    // Page 2 turns blue; page 1 itself is unchanged.
    chart.Replace(1, square.arg(4278190335u));
    EXPECT_EQ(including->RandomCode(), stamp);
    EXPECT_EQ(chart.Content->ImageCache()->Query(including), nullptr) << "the picture shows the old page 2";

    chart.Reopen();
    const QImage redrawn = chart.Content->Items()[0]->Picture();
    ASSERT_FALSE(redrawn.isNull());
    EXPECT_GT(share(redrawn, 0x0000FF), 0.1) << "the included square, blue now";
    EXPECT_EQ(share(redrawn, 0xFF0000), 0.0);
    // The new picture is kept for the page as it now is, with page 2's new stamp.
    const TFlowChartImageItem* hit = chart.Content->ImageCache()->Query(including);
    ASSERT_NE(hit, nullptr);
    const TFlowCachePageItem page2{chart.Pages[1]->ID(), chart.Pages[1]->RandomCode(), true};
    EXPECT_TRUE(hit->List.contains(page2));
}
