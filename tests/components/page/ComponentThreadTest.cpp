/*
 * Builds component trees from XML on worker threads, paints them into images there and leaves the
 * checks to the main thread. Both tests take the same path: a fake layer, a root group, the
 * factory and XMLToProperty for each control element, then PaintItemTree. Results go into
 * variables captured by reference, which the main thread examines once the workers are joined. The
 * second test also changes message texts and options while the workers run, and puts the old
 * values back afterwards.
 */
#include "PageTestSupport.h"

#include "Libs/KvLib/UGlobalTypes.h"
#include "PCommon/Consts/UWirefoldOptions.h"
#include "PCommon/Language/UMessageID.h"

#include <QImage>
#include <QPainter>
#include <QThread>
#include <gtest/gtest.h>
#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

// Quick previews build a page's components from XML on a worker thread, without a scene,
// paint them into an image there and free them there.
TEST(ComponentThreads, BuildAndPaintWithoutSceneOnWorker)
{
    EnsureComponentEnvironment();
    // Colours are decimal ARGB: 4294901760 is 0xFFFF0000, opaque red, and 4278190335 is
    // 0xFF0000FF, opaque blue. The hidden C has the highest zOrder and overlaps A from (10,10) to
    // (30,30).
    const char* page = R"X(<controls>
        <control controlID="A" controlTypeID="TestKind" x="10" y="10" w="20" h="20" zOrder="0"><color>4294901760</color></control>
        <control controlID="B" controlTypeID="TestKind" x="40" y="10" w="20" h="20" zOrder="1"><color>4278190335</color><opacity>0.5</opacity></control>
        <control controlID="C" controlTypeID="HotSpot" x="0" y="0" w="30" h="30" zOrder="2"><isShow>False</isShow></control>
      </controls>)X";
    QImage image;
    int built = 0;
    bool sameThread = false;
    std::string failure;
    std::thread worker([&] {
        try {
            // A quick preview's layer is in preview: hidden components leave no trace.
            FakePageLayer layer;
            layer.Preview = true;
            // The group has no parent, so the unique_ptr owns it. It is declared after the layer
            // and is therefore destroyed first, while the layer its components were given still
            // exists.
            std::unique_ptr<TWireGroup> root(CreateWireComponent<TWireGroup>(nullptr, QStringLiteral("__group__"), &layer, -1));
            root->SetSize(QSizeF(80, 40));
            pugi::xml_document doc;
            doc.load_string(page);
            for (pugi::xml_node c = doc.child("controls").child("control"); c; c = c.next_sibling("control")) {
                TWireComponent* com = TWireFactory::CreateComponent(TInteractiveText::Attr(c, "controlTypeID"), root.get(), &layer, -1);
                com->XMLToProperty(c);
            }
            built = root->Count();
            // A QObject belongs to the thread that created it, so a component made elsewhere would
            // give a different pointer here.
            sameThread = root->Items().front()->thread() == QThread::currentThread();
            image = QImage(80, 40, QImage::Format_ARGB32_Premultiplied);
            // A new QImage holds undefined pixels. The white fill is also the background that the
            // half-opaque blue is blended with.
            image.fill(Qt::white);
            QPainter painter(&image);
            PaintItemTree(painter, root.get());
        } catch (const std::exception& e) {
            // An exception that left the thread function would end the whole test program, so its
            // text is carried to the main thread instead.
            failure = e.what();
        }
    });
    worker.join();
    ASSERT_TRUE(failure.empty()) << failure;
    EXPECT_EQ(built, 3);
    EXPECT_TRUE(sameThread);
    // The point (20,20) lies in both A and C. Red here shows that A was painted and that C, though
    // on top, was not.
    EXPECT_EQ(image.pixelColor(20, 20), QColor(255, 0, 0));
    // Half-opaque blue over white.
    const QColor half = image.pixelColor(50, 20);
    // White and blue both have full blue, so that channel stays at 255. Red is 0.5 * 255 = 127.5,
    // hence the tolerance below.
    EXPECT_EQ(half.blue(), 255);
    EXPECT_NEAR(half.red(), 127, 2);
    EXPECT_EQ(image.pixelColor(70, 35), QColor(Qt::white));
}

// Quick previews and page images build pages on several workers at once, while the main
// thread goes on switching languages and changing options. Each component sees one
// table and one options snapshot; ThreadSanitizer watches the shared state.
TEST(ComponentThreads, FourWorkersBuildPagesWhileTheMainThreadSwitchesLanguagesAndOptions)
{
    EnsureComponentEnvironment();
    const char* page = R"X(<controls>
        <control controlID="A" controlTypeID="TestKind" x="10" y="10" w="20" h="20" zOrder="0"><color>4294901760</color></control>
        <control controlID="B" controlTypeID="HotSpot" x="40" y="10" w="20" h="20" zOrder="1"/>
        <control controlID="C" controlTypeID="TestKind" x="0" y="0" w="30" h="30" zOrder="2"><status>wsdisabled</status></control>
      </controls>)X";
    // The shared pointer keeps the starting table alive while MessageTexts is reassigned, so
    // workers can compare with it and the end of the test can restore it.
    const std::shared_ptr<const TWireMessageTexts> original = MessageTexts.Snapshot();
    TWireMessageTexts first = *original, second = *original;
    first[msgStateMouseOver] = QStringLiteral("Over (first)");
    second[msgStateMouseOver] = QStringLiteral("Over (second)");
    TWorkerData* worker = GetAppOption()->Worker;
    const bool oldFlag = worker->IsShowComLinkFlag;

    constexpr int KWorkers = 4, KPages = 25;
    std::atomic<int> running { KWorkers };
    // One slot per worker, sized before the threads start: no two threads write the same element
    // and nothing reallocates.
    std::vector<std::string> failures(KWorkers);
    std::vector<int> built(KWorkers, 0);
    std::vector<std::thread> threads;
    for (int w = 0; w < KWorkers; ++w) {
        // The index is captured by value because the loop changes it while the threads run.
        threads.emplace_back([&, w] {
            try {
                for (int n = 0; n < KPages; ++n) {
                    FakePageLayer layer;
                    std::unique_ptr<TWireGroup> root(CreateWireComponent<TWireGroup>(nullptr, QStringLiteral("__group__"), &layer, -1));
                    root->SetSize(QSizeF(80, 40));
                    pugi::xml_document doc;
                    doc.load_string(page);
                    for (pugi::xml_node c = doc.child("controls").child("control"); c; c = c.next_sibling("control")) {
                        TWireComponent* com = TWireFactory::CreateComponent(TInteractiveText::Attr(c, "controlTypeID"), root.get(), &layer, -1);
                        com->XMLToProperty(c);
                        // The original caption is also accepted, since a worker may read its texts
                        // before the first switch.
                        const QString over = com->StatesSupported().front().Caption;
                        if (over != QLatin1String("Over (first)") && over != QLatin1String("Over (second)")
                            && over != (*original)[msgStateMouseOver])
                            throw std::runtime_error("a state caption from no table: " + over.toStdString());
                        // Both link flags come from one snapshot.
                        if (com->LinkFlagVisible() != com->RemarkFlagVisible())
                            throw std::runtime_error("the flags come from two snapshots");
                    }
                    QImage image(80, 40, QImage::Format_ARGB32_Premultiplied);
                    image.fill(Qt::white);
                    QPainter painter(&image);
                    PaintItemTree(painter, root.get());
                    built[w] += root->Count();
                }
            } catch (const std::exception& e) {
                failures[w] = e.what();
            }
            // Placed after the catch so that a failed worker is counted too; otherwise the main
            // loop would never end.
            --running;
        });
    }
    // The table alternates with i % 2 and the flag is off at each third step, so six steps cover
    // each table with the flag on and off.
    for (int i = 0; running > 0; ++i) {
        MessageTexts = (i % 2) ? first : second;
        TWireComModelManager::Instance().ResetComModelDispalyName();
        worker->IsShowComLinkFlag = (i % 3) != 0;
        // Publishing comes after the flag is written; the other way round, the published options
        // would still hold the previous value.
        PublishComponentOptions();
        std::this_thread::yield();
    }
    for (std::thread& t : threads)
        t.join();
    // Restored only after the joins, so no worker is still reading and later tests in this process
    // start from the original texts and flag.
    MessageTexts = *original;
    TWireComModelManager::Instance().ResetComModelDispalyName();
    worker->IsShowComLinkFlag = oldFlag;
    PublishComponentOptions();
    for (int w = 0; w < KWorkers; ++w) {
        EXPECT_TRUE(failures[w].empty()) << failures[w];
        EXPECT_EQ(built[w], 3 * KPages);
    }
}
