// Where a new component goes and how large it starts, inserted as the user does it (the
// catalogue's search box and Return, a drop from the catalogue strip): a default size
// larger than the page shrinks to fit it, and a component placed at the view's corner
// moves on to the first free spot when that corner is taken.
#include "CanvasWindowFixture.h"

#include "Libs/KvComs/KvSearchEdit.h"
#include "PCommon/Pages/UWireAbstractDocument.h"
#include "PCommon/Pages/UWirePageDocument.h"
#include "app/FrameComCatalog.h"
#include "components/model/UWireComModels.h"

#include <QTest>
#include <vector>

namespace {

class InsertPlacementTest : public CanvasWindowTest {
protected:
    // A new project of the platform whose pages are APage large, its first page open.
    void OpenProjectOf(TWirePlatform APlatform, const QSize& APage)
    {
        if (!FWindow) {
            MainWindowTest::SetUp();
            StartSignedInWindow();
        } else {
            ASSERT_TRUE(W()->Projects()->CloseProject(false));
        }
        const QString path = FFiles.file(QStringLiteral("Place%1.wf").arg(int(APlatform)));
        {
            TProjectManager manager;
            IProjectEvents listener; // agrees to every save
            manager.Events()->RegisterEvents(&listener);
            TWireProjectParams params;
            params.Create(APlatform, QSizeF());
            params.FDefaultPageSize = APage;
            ASSERT_TRUE(manager.CreateNew(nullptr, nullptr, params));
            for (TWirePage* page : manager.GetDocument()->GetAllPages()) {
                page->PageDocument()->SetPageSize(APage);
                page->SetIsModified(true);
            }
            FSaveAsName = path;
            ASSERT_TRUE(manager.Save());
        }
        W()->OpenProjectFromFile(path, true);
        ASSERT_NE(Worker(), nullptr);
        ASSERT_EQ(Worker()->GetContentSize(), QSizeF(APage));
        FocusPage();
    }
    TWireComponent* Selected() const
    {
        const auto& sel = Worker()->ActiveGroup()->SelItems();
        return sel.size() == 1 ? sel.first() : nullptr;
    }
    // Types the kind's name into the catalogue's search box and takes its entry with the
    // arrow keys and Return, as the user does; the component placed, or none.
    TWireComponent* InsertBySearch(const QString& ATypeID)
    {
        TKvSearchEdit* search = W()->Parts().ComCatalog->SearchEdit();
        QTest::mouseClick(search, Qt::LeftButton);
        search->selectAll();
        QTest::keyClick(search, Qt::Key_Backspace);
        TWireComModel* model = TWireComModelManager::Instance().GetModel(ATypeID);
        EXPECT_NE(model, nullptr) << ATypeID.toStdString();
        const QString name = model ? model->GetDisplayName() : ATypeID;
        QTest::keyClicks(search, name);
        // The search runs once the typing pauses; its drop-down then lists the kind.
        const auto listed = [&] {
            if (search->SearchTimer()->isActive() || !search->IsDropDownOpen())
                return false;
            for (const ISearchDataPtr& r : search->SearchResults())
                if (r->GetKey() == ATypeID)
                    return true;
            return false;
        };
        EXPECT_TRUE(testsupport::waitUntil(listed)) << "the search finds " << ATypeID.toStdString();
        if (!listed())
            return nullptr;
        // Down to the kind's entry.
        const auto highlighted = [&]() -> QString {
            TSearchListView* list = search->ListView();
            if (list->ItemIndex() < 0)
                return QString();
            const int tag = list->GetItem(list->ItemIndex())->Tag;
            return tag >= 0 && tag < search->SearchResults().size() ? search->SearchResults()[tag]->GetKey() : QString();
        };
        for (int i = 0; i < search->SearchResults().size() && highlighted() != ATypeID; ++i)
            QTest::keyClick(search, Qt::Key_Down);
        EXPECT_EQ(highlighted(), ATypeID);
        const int count = Worker()->ActiveGroup()->Count();
        QTest::keyClick(search, Qt::Key_Return);
        QApplication::processEvents();
        TWireComponent* placed = Selected();
        EXPECT_EQ(Worker()->ActiveGroup()->Count(), count + 1);
        EXPECT_TRUE(placed && placed->TypeID() == ATypeID) << ATypeID.toStdString();
        return placed && placed->TypeID() == ATypeID ? placed : nullptr;
    }
    QRectF BoundsOf(TWireComponent* ACom) const { return QRectF(ACom->X(), ACom->Y(), ACom->Width(), ACom->Height()); }
};

// A component placed by keyboard goes to the view's corner; where that spot is taken it
// takes the first free one in reading order on the visible page, and on a full page it
// keeps the corner. The placement is the insertion's one undo step.
TEST_F(InsertPlacementTest, AKeyboardInsertTakesTheFirstFreeSpot)
{
    OpenPageWith(QString());
    W()->resize(1400, 900);
    QApplication::processEvents();
    const QRectF page(QPointF(0, 0), Worker()->GetContentSize());
    const QRectF visible = Worker()->GetActualVisualWorkContentRect() & page;
    ASSERT_TRUE(visible.contains(QRectF(0, 0, 700, 500))) << "the test's layouts show whole";
    const auto shape = [](const char* AID, int AX, int AY, int AW, int AH) {
        return QStringLiteral(R"(<control controlID="%1" controlTypeID="Shape" x="%2" y="%3" w="%4" h="%5" zOrder="0"/>)")
            .arg(QLatin1String(AID))
            .arg(AX)
            .arg(AY)
            .arg(AW)
            .arg(AH);
    };
    enum TExpect { AtCorner, BesideOnTheCornersRow, BelowOnTheCornersColumn };
    const struct {
        const char* name;
        QString controls;
        TExpect expect;
        bool full = false;
    } cases[] = {
        {"an empty page", QString(), AtCorner},
        {"a free corner", shape("far", 400, 300, 100, 100), AtCorner},
        {"a table at the corner", shape("t", 20, 20, 540, 300), BesideOnTheCornersRow},
        {"the corner's row full", shape("bar", 0, 0, int(visible.right()), 100), BelowOnTheCornersColumn},
        {"the corner's row full but for gaps too narrow",
         shape("l", 0, 0, 300, 100) + shape("r", 340, 0, int(visible.right()) - 340, 100), BelowOnTheCornersColumn},
        {"the visible page full", shape("all", 0, 0, int(visible.right()), int(visible.bottom())), AtCorner, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TWireComList earlier = Root()->Items();
        Root()->DeleteComs2(earlier, false);
        Root()->CreateComItemsByXMLStr("<c>" + c.controls + "</c>", nullptr, {}, TCreateComFromXMLZOrderMode::zmForceEqual,
                                       false);
        QList<QRectF> before;
        for (TWireComponent* other : Root()->Items())
            before << BoundsOf(other);
        TWireComponent* placed = nullptr;
        CheckUndoRedo(c.name, [&] { placed = InsertBySearch(QStringLiteral("Button")); });
        ASSERT_NE(placed, nullptr);
        // Redone, the button is made anew from what the step recorded.
        placed = nullptr;
        for (TWireComponent* com : Root()->Items())
            if (com->TypeID() == QLatin1String("Button"))
                placed = com;
        ASSERT_NE(placed, nullptr);
        const QRectF at = BoundsOf(placed);
        switch (c.expect) {
        case AtCorner:
            EXPECT_EQ(at.topLeft(), QPointF(24, 24));
            break;
        case BesideOnTheCornersRow:
            EXPECT_EQ(at.y(), 24);
            EXPECT_GT(at.x(), before.first().right());
            EXPECT_LE(at.x(), before.first().right() + 16) << "the first free spot, not a later one";
            break;
        case BelowOnTheCornersColumn:
            EXPECT_EQ(at.x(), 24);
            EXPECT_GT(at.y(), 100);
            EXPECT_LE(at.y(), 100 + 16) << "the first free row, not a later one";
            break;
        }
        // Only a full page leaves it covering something.
        if (!c.full) {
            for (const QRectF& other : before)
                EXPECT_FALSE(at.intersects(other)) << "covers nothing";
        }
        EXPECT_TRUE(visible.contains(at)) << "where the user looks";
    }
}

// On narrow phone pages a wide kind found by search does not fit beside the corner: it goes
// to a free spot that lies wholly on the page, never over what is there nor past the page's
// edge, whether the corner is taken or free.
TEST_F(InsertPlacementTest, AFoundKindGoesWhollyOnTheFreePage)
{
    const struct {
        const char* name;
        QSize page;
        QStringList kinds;
    } cases[] = {
        {"a button, then a text field, on a 360 px page", QSize(360, 640), {"Button", "TextField"}},
        {"a button, then a text field, on a 375 px page", QSize(375, 667), {"Button", "TextField"}},
        {"a text field alone on a 350 px page", QSize(350, 640), {"TextField"}},
        {"two text fields and a spinner on a 360 px page", QSize(360, 640), {"TextField", "TextField", "Spinner"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OpenProjectOf(TWirePlatform::WtMobile, c.page);
        ASSERT_FALSE(HasFatalFailure());
        const QRectF page(QPointF(0, 0), QSizeF(c.page));
        QList<QRectF> placed;
        for (const QString& kind : c.kinds) {
            TWireComponent* com = InsertBySearch(kind);
            ASSERT_NE(com, nullptr) << kind.toStdString();
            const QRectF at = BoundsOf(com);
            EXPECT_TRUE(page.contains(at)) << kind.toStdString() << " lies on the page: " << at.x() << "," << at.y() << " "
                                           << at.width() << "x" << at.height();
            for (const QRectF& other : placed)
                EXPECT_FALSE(at.intersects(other)) << kind.toStdString() << " covers nothing: at " << at.x() << "," << at.y()
                                                   << ", another at " << other.x() << "," << other.y();
            placed << at;
        }
    }
}

// A kind's default size larger than the page shrinks to the page: each side on its own, both
// by one factor for a kind that keeps its proportions, never below the kind's minimum, and
// not at all for a kind whose size is fixed. What fits keeps its default. The fitted size is
// what the insertion's undo step records.
TEST_F(InsertPlacementTest, DefaultSizesFitThePageTheyArePlacedOn)
{
    struct TKind {
        const char* type;
        QSizeF expected;
    };
    const struct {
        const char* page;
        TWirePlatform platform;
        QSize size;
        std::vector<TKind> kinds;
    } pages[] = {
        {"phone", TWirePlatform::WtMobile, QSize(375, 667),
         {{"Table", {375, 90}}, {"TitleWindow", {375, 400}}, {"Icon", {24, 24}}, {"SiteMap", {476, 254}}}},
        {"pad", TWirePlatform::WtPad, QSize(768, 1024),
         {{"Table", {540, 90}}, {"TitleWindow", {450, 400}}, {"Icon", {24, 24}}}},
        {"web", TWirePlatform::WtWeb, QSize(1100, 6000),
         {{"Table", {540, 90}}, {"TitleWindow", {450, 400}}, {"Icon", {24, 24}}}},
        // Smaller than most defaults: the proportions of a picture and the minimum of a window.
        {"small", TWirePlatform::WtCustom, QSize(120, 100),
         {{"Table", {120, 90}}, {"TitleWindow", {120, 100}}, {"Svg", {100, 100}}, {"BrowserWindow", {260, 200}},
          {"Icon", {24, 24}}}},
    };
    for (const auto& p : pages) {
        SCOPED_TRACE(p.page);
        OpenProjectOf(p.platform, p.size);
        const QRectF page(QPointF(0, 0), QSizeF(p.size));
        for (const auto& k : p.kinds) {
            SCOPED_TRACE(k.type);
            const int steps = Steps();
            TWireComponent* placed = InsertBySearch(QString::fromLatin1(k.type));
            ASSERT_NE(placed, nullptr);
            EXPECT_EQ(Steps(), steps + 1);
            EXPECT_EQ(QSizeF(placed->Width(), placed->Height()), k.expected);
            // Undone it goes; redone it comes back at the size it was placed with.
            Area()->viewport()->setFocus();
            Key(Qt::Key_Z, Qt::ControlModifier);
            ASSERT_TRUE(Root()->Items().isEmpty());
            Key(Qt::Key_Y, Qt::ControlModifier);
            ASSERT_EQ(Root()->Items().size(), 1);
            placed = Root()->Items().first();
            EXPECT_EQ(QSizeF(placed->Width(), placed->Height()), k.expected);
            const bool fits = k.expected.width() <= page.width() && k.expected.height() <= page.height();
            if (fits) {
                EXPECT_TRUE(page.contains(BoundsOf(placed))) << "wholly on the page, at " << placed->X() << ","
                                                             << placed->Y();
            }
            const TWireComList all = Root()->Items();
            Root()->DeleteComs2(all, false);
        }
    }
}

} // namespace
