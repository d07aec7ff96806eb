// Quick previews: a page's components are built from its XML and painted on the task
// executor's worker; the main thread receives only the picture.
#include <gtest/gtest.h>

#include "PCommon/Language/UMessageID.h"
#include "PCommon/Language/UWireLanguage.h"
#include "PCommon/Pages/UWireComCreator.h"
#include "PCommon/Pages/UWireQuickPreviewWorkerLayer.h"
#include "PreviewKinds.h"
#include "Tavren/UExecutor.h"
#include "components/model/UWireComModels.h"
#include "components/model/UWirePageDocument_new.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace {
// Feeds page XML made from small string helpers to a quick preview layer and checks its load-done
// events, component count and painted picture. A test hands the layer a document with
// LoadPageData, starts it with StartCreateComponent and then waits while the executor's worker
// builds. TBuildThreads is shared by the tests: it holds the threads that built components, is
// read under its lock and is cleared before each test. Later tests disturb the build by switching
// texts, occupying the worker, terminating tasks or destroying the layer.
class PreviewPageDocument : public TWirePageDocument {
public:
    TWireScreenOrientation GetScreenOrientation() const override { return TWireScreenOrientation::WoPortrait; }
    QSize PageSize() const override { return Size; }
    TWirePlatform GetWirePlatform() const override { return TWirePlatform::WtWeb; }
    int FontSize() const override { return 0; }
    QString FontFamily() const override { return QStringLiteral("DejaVu Sans"); }
    QSize Size { 600, 400 };
};

// The circle has radius 12 in a 24 by 24 box, so the middle of the icon is covered. It is black,
// so green found there must come from the control's colour.
const QByteArray KGlyph = R"(<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24" viewBox="0 0 24 24"><circle cx="12" cy="12" r="12" fill="#000"/></svg>)";

// The inner XML is inserted by the last arg call. It may contain %20, which arg could take for a
// place marker if another call came after it. It goes in as raw XML, so callers must pass
// well-formed elements.
QString Control(const QString& id, const QString& type, int x, int y, int w, int h, int z, const QString& inner = {})
{
    return QStringLiteral(R"(<control controlID="%1" controlTypeID="%2" x="%3" y="%4" w="%5" h="%6" zOrder="%7">%8</control>)")
        .arg(id, type).arg(x).arg(y).arg(w).arg(h).arg(z).arg(inner);
}

// One arg call fills both places in a single pass, so text such as %20 inside the controls is not
// searched for markers. An empty param gives a page without a param element.
QString Page(const QString& controls, const QString& param)
{
    return QStringLiteral(R"(<wireup version="5.3" platform="WtWeb"><controls>%1</controls>%2</wireup>)").arg(controls, param);
}

class QuickPreview : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsurePreviewEnvironment();
        std::lock_guard<std::mutex> l(TBuildThreads::Lock());
        TBuildThreads::Threads().clear();
    }

    // Builds the page and waits for the layer's load-done event; the number of events.
    int Build(TWireQuickPreviewWorkerLayer& ALayer, const QString& AXml)
    {
        pugi::xml_document doc;
        EXPECT_TRUE(doc.load_string(AXml.toUtf8().constData()));
        int events = 0;
        ALayer.OnLoadDoneEvent = [&](TWireQuickPreviewWorkerLayer*) { ++events; };
        ALayer.LoadPageData(nullptr, &Doc);
        ALayer.StartCreateComponent(doc);
        EXPECT_TRUE(testsupport::waitUntil([&] { return events > 0; }, 20000));
        return events;
    }

    PreviewPageDocument Doc;
    testsupport::TempFolder Dir;
};

TEST_F(QuickPreview, AFixturePageIsBuiltAndPaintedOnTheWorker)
{
    const QString glyph = Dir.write("e61a.svg", KGlyph);
    const QString label = Control("L2", "Label", 5, 5, 80, 20, 0, "<text>Inner</text>");
    // Colours are written as decimal ARGB values: 4294901760 is 0xFFFF0000, the red panel,
    // 4278255360 is 0xFF00FF00, the green tint, and 4293848814 is 0xFFEEEEEE, the page grey.
    const QString xml = Page(
        Control("L1", "Label", 10, 10, 200, 30, 0, "<text>Hello%20preview</text>")
            + Control("P1", "Panel", 300, 10, 100, 80, 1,
                      "<color>4294901760</color><borderVisible>False</borderVisible><groupChildrenDescriptors>" + label
                          + "</groupChildrenDescriptors>")
            + Control("M1", "PopupMenu", 450, 10, 46, 46, 2,
                      "<groupChildrenDescriptors>" + Control("L3", "Label", 0, 0, 500, 300, 0, "<text>Hidden</text>")
                          + "</groupChildrenDescriptors>")
            + Control("I1", "Icon", 10, 100, 32, 32, 3, "<color>4278255360</color><icon>Font#59418#" + glyph + "</icon>")
            + Control("H1", "HotSpot", 100, 200, 50, 50, 4, "<color>4278190335</color>"),
        "<param><backgroundColor>4293848814</backgroundColor></param>");

    TWireQuickPreviewWorkerLayer layer;
    EXPECT_EQ(Build(layer, xml), 1);
    EXPECT_TRUE(layer.Failure().isEmpty()) << layer.Failure().toStdString();
    EXPECT_FALSE(layer.IsLoading());
    // Seven counts the nested controls too: L1, P1 with L2, M1 with L3, I1 and H1. The hidden
    // label and the unpainted hot spot are built all the same.
    EXPECT_EQ(layer.ComponentCount(), 7);
    const QImage img = layer.Image();
    ASSERT_EQ(img.size(), QSize(600, 400));

    // Every component was built off the main thread.
    {
        std::lock_guard<std::mutex> l(TBuildThreads::Lock());
        // Without this check the next one would also pass on an empty set, that is, if no building
        // thread had been recorded.
        EXPECT_FALSE(TBuildThreads::Threads().empty());
        EXPECT_EQ(TBuildThreads::Threads().count(QThread::currentThread()), 0u);
    }
    // Page colour; panel background; tinted glyph; the hot spot left out.
    EXPECT_EQ(img.pixelColor(590, 390), QColor(0xEE, 0xEE, 0xEE));
    EXPECT_EQ(img.pixelColor(390, 80), QColor(255, 0, 0));
    EXPECT_EQ(img.pixelColor(26, 116), QColor(0, 255, 0));
    EXPECT_EQ(img.pixelColor(125, 225), QColor(0xEE, 0xEE, 0xEE));
    // Text ink in the label, none where the closed pop-up's content would be.
    auto ink = [&](const QRect& r) {
        // A pixel is ink when its grey is below 100. The page's grey is 238 and does not count,
        // but pure red comes to 87 and does, so the areas must keep clear of the panel.
        int n = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                n += qGray(img.pixel(x, y)) < 100 ? 1 : 0;
        return n;
    };
    EXPECT_GT(ink(QRect(10, 10, 200, 30)), 20);
    EXPECT_EQ(ink(QRect(510, 100, 80, 200)), 0);
    // The closed pop-up's look and caption below it.
    EXPECT_GT(ink(QRect(400, 60, 146, 30)), 5);
}

TEST_F(QuickPreview, APageWithoutParametersIsWhiteAndTheImageCanBeScaled)
{
    TWireQuickPreviewWorkerLayer layer;
    // 150 by 100 is a quarter of the page in each direction, so the 300 by 200 panel shrinks to 75
    // by 50. Point (70, 45) falls inside it and (140, 90) on bare page.
    layer.SetImageSize(QSize(150, 100));
    Build(layer, Page(Control("P1", "Panel", 0, 0, 300, 200, 0, "<color>4278190335</color><borderVisible>False</borderVisible>"), ""));
    const QImage img = layer.Image();
    ASSERT_EQ(img.size(), QSize(150, 100));
    EXPECT_EQ(img.pixelColor(140, 90), QColor(Qt::white));
    EXPECT_EQ(img.pixelColor(70, 45), QColor(0, 0, 255));
}

TEST_F(QuickPreview, BrokenPagesGiveAPictureOfWhatWasBuilt)
{
    const QString xml = Page(Control("L1", "Label", 0, 0, 50, 20, 0) + Control("X", "NoSuchKind", 0, 0, 5, 5, 1)
                                 + Control("L2", "Label", 0, 0, 50, 20, 2),
                             "");
    TWireQuickPreviewWorkerLayer layer;
    EXPECT_EQ(Build(layer, xml), 1);
    EXPECT_FALSE(layer.Failure().isEmpty());
    // The unknown kind in the middle ends the build: L1 is counted, X fails and L2 is not reached.
    // The event and a picture still come.
    EXPECT_EQ(layer.ComponentCount(), 1);
    EXPECT_FALSE(layer.Image().isNull());
}

TEST_F(QuickPreview, LanguageSwitchesWhileAPageIsBuilt)
{
    QString controls;
    // Every fifth control is a panel. The remainders keep x below 560 and y below 380, so each 40
    // by 16 control stays within the 600 by 400 page.
    for (int i = 0; i < 500; ++i)
        controls += Control(QStringLiteral("C%1").arg(i), i % 5 == 0 ? "Panel" : "Label", (i * 7) % 560, (i * 13) % 380,
                            40, 16, i, "<text>Item%20" + QString::number(i) + "</text>");
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(Page(controls, "").toUtf8().constData()));

    const std::shared_ptr<const TWireMessageTexts> original = MessageTexts.Snapshot();
    TWireMessageTexts first = *original, second = *original;
    first[msgStateMouseOver] = QStringLiteral("Over (first)");
    second[msgStateMouseOver] = QStringLiteral("Over (second)");

    TWireQuickPreviewWorkerLayer layer;
    std::atomic<int> events { 0 };
    layer.OnLoadDoneEvent = [&](TWireQuickPreviewWorkerLayer*) { ++events; };
    layer.LoadPageData(nullptr, &Doc);
    layer.StartCreateComponent(doc);
    int switches = 0;
    // The switch limit ends the loop if the event does not come, and the test then fails at the
    // event check instead of hanging. processEvents lets queued calls on this thread run between
    // switches.
    while (events == 0 && switches < 200000) {
        MessageTexts = (switches % 2) ? first : second;
        emit GetLanguageNotifier()->LanguageChanged();
        ++switches;
        QCoreApplication::processEvents();
    }
    // Restored before the first ASSERT after the loop, because a failed ASSERT leaves the test and
    // the changed texts would stay for later tests.
    MessageTexts = *original;
    emit GetLanguageNotifier()->LanguageChanged();
    ASSERT_EQ(events, 1);
    EXPECT_GT(switches, 1);
    EXPECT_TRUE(layer.Failure().isEmpty()) << layer.Failure().toStdString();
    EXPECT_EQ(layer.ComponentCount(), 500);
    EXPECT_FALSE(layer.Image().isNull());
}

namespace {
// Keeps the executor's single worker busy until released. The worker may wake only after
// the test has returned, so what it touches is shared with the task, not kept on the
// test's stack.
class ExecutorBlocker {
public:
    ExecutorBlocker()
        : FState(std::make_shared<State>())
    {
        std::shared_ptr<State> state = FState;
        FTask = TExecutor::Post(
            [state](IWorkerTask&) {
                std::unique_lock<std::mutex> l(state->Lock);
                state->Started = true;
                state->Cv.notify_all();
                // Waiting gives up the lock, so the constructor can see Started and Release can
                // set its flag. The predicate also covers a release that came before the wait and
                // wake-ups without cause.
                state->Cv.wait(l, [&state] { return state->Released; });
            },
            [](IWorkerTask&) {});
        // Returning only once the task has started guarantees that whatever is posted next finds
        // the worker taken.
        std::unique_lock<std::mutex> l(FState->Lock);
        FState->Cv.wait(l, [this] { return FState->Started; });
    }
    // A test that leaves early through a failed ASSERT still frees the worker; a second Release
    // after an explicit one changes nothing.
    ~ExecutorBlocker() { Release(); }
    void Release()
    {
        std::lock_guard<std::mutex> l(FState->Lock);
        FState->Released = true;
        FState->Cv.notify_all();
    }

private:
    struct State {
        std::mutex Lock;
        std::condition_variable Cv;
        bool Started = false, Released = false;
    };
    std::shared_ptr<State> FState;
    IWorkerTaskPtr FTask;
};
} // namespace

TEST_F(QuickPreview, StoppingBeforeTheWorkerStartsBuildsNothingAndReportsAtOnce)
{
    ExecutorBlocker blocker;
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(Page(Control("L1", "Label", 0, 0, 50, 20, 0), "").toUtf8().constData()));
    TWireQuickPreviewWorkerLayer layer;
    int events = 0;
    layer.OnLoadDoneEvent = [&](TWireQuickPreviewWorkerLayer*) { ++events; };
    layer.LoadPageData(nullptr, &Doc);
    layer.StartCreateComponent(doc);
    EXPECT_TRUE(layer.IsLoading());
    layer.StopCreateComponent();
    // The worker is still held here and no events were processed, so the report must have come
    // from within StopCreateComponent.
    EXPECT_EQ(events, 1);
    EXPECT_FALSE(layer.IsLoading());
    EXPECT_EQ(layer.ComponentCount(), 0);
    EXPECT_TRUE(layer.Image().isNull());
    // Stopping a finished load does nothing.
    layer.StopCreateComponent();
    blocker.Release();
    QCoreApplication::processEvents();
    EXPECT_EQ(events, 1);
    std::lock_guard<std::mutex> l(TBuildThreads::Lock());
    EXPECT_TRUE(TBuildThreads::Threads().empty());
}

TEST_F(QuickPreview, InterruptingTheExecutorStopsBetweenComponents)
{
    QString controls;
    for (int i = 0; i < 3000; ++i)
        controls += Control(QStringLiteral("C%1").arg(i), "Label", i % 500, i % 300, 30, 12, i);
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(Page(controls, "").toUtf8().constData()));
    TWireQuickPreviewWorkerLayer layer;
    int events = 0;
    layer.OnLoadDoneEvent = [&](TWireQuickPreviewWorkerLayer*) { ++events; };
    layer.LoadPageData(nullptr, &Doc);
    layer.StartCreateComponent(doc);
    // Interrupting before the first component could leave a count of zero, so the test waits until
    // a building thread is recorded.
    ASSERT_TRUE(testsupport::waitUntil([] {
        std::lock_guard<std::mutex> l(TBuildThreads::Lock());
        return !TBuildThreads::Threads().empty();
    }));
    TExecutor::TerminateAllTask();
    ASSERT_TRUE(testsupport::waitUntil([&] { return events > 0; }, 20000));
    QCoreApplication::processEvents();
    EXPECT_EQ(events, 1);
    EXPECT_GT(layer.ComponentCount(), 0);
    EXPECT_LT(layer.ComponentCount(), 3000);
}

TEST_F(QuickPreview, ALayerGoneBeforeTheWorkerEndsIsNotCalled)
{
    QString controls;
    for (int i = 0; i < 300; ++i)
        controls += Control(QStringLiteral("C%1").arg(i), "Label", i, i, 30, 12, i);
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(Page(controls, "").toUtf8().constData()));
    int events = 0;
    {
        TWireQuickPreviewWorkerLayer layer;
        layer.OnLoadDoneEvent = [&](TWireQuickPreviewWorkerLayer*) { ++events; };
        layer.LoadPageData(nullptr, &Doc);
        layer.StartCreateComponent(doc);
    }
    // The executor's next task runs after the abandoned build: then it is over.
    std::atomic<bool> after { false };
    // This relies on the executor having one worker and keeping the order of posting.
    TExecutor::Post([](IWorkerTask&) {}, [&](IWorkerTask&) { after = true; });
    ASSERT_TRUE(testsupport::waitUntil([&] { return after.load(); }, 20000));
    QCoreApplication::processEvents();
    EXPECT_EQ(events, 0);
}

} // namespace
