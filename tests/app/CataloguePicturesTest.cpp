// The component catalogue as the user meets it on projects of every platform: each entry's
// picture is its kind as the canvas draws it on the page, each name is readable whole (or
// elided with the whole name as its hint), and each entry is found by typing its title into
// the search box.
#include "CanvasWindowFixture.h"
#include "app/UPageInserter.h"

#include "Libs/KvComs/KvSearchEdit.h"
#include "PCommon/Consts/UWirefoldOptions.h"
#include "PCommon/Pages/UWirePages.h"
#include "app/FrameComCatalog.h"
#include "app/UComCatalogPictures.h"
#include "components/model/UAppRes.h"
#include "components/model/UWireGroup.h"
#include "components/model/UWireRootGroup.h"
#include "editor/canvas/UWirePageWorkScrollArea.h"
#include "editor/canvas/UWirePageWorker.h"

#include <QApplication>
#include <QListWidgetItem>
#include <QPainter>
#include <QTest>
#include <algorithm>

namespace {

const struct {
    TWirePlatform Platform;
    const char* Name;
} kPlatforms[] = {{TWirePlatform::WtMobile, "phone"},
                  {TWirePlatform::WtPad, "pad"},
                  {TWirePlatform::WtWeb, "web"},
                  {TWirePlatform::WtDesktop, "desktop"}};

class CataloguePicturesTest : public CanvasWindowTest {
protected:
    // The shown window with a saved project of the platform open in it.
    void OpenProject(TWirePlatform APlatform)
    {
        TWorkerData* options = GetAppOption()->GetWorker();
        options->IsShowRuler = false;
        options->IsShowGuideLines = false;
        options->IsShowGrid = false;
        if (!FWindow)
            StartSignedInWindow();
        else
            ASSERT_TRUE(W()->Projects()->CloseProject(false));
        const QString path = FFiles.file(QStringLiteral("Platform%1.wf").arg(int(APlatform)));
        {
            TProjectManager manager;
            IProjectEvents listener; // agrees to every save
            manager.Events()->RegisterEvents(&listener);
            TWireProjectParams params;
            params.Create(APlatform, QSizeF());
            ASSERT_TRUE(manager.CreateNew(nullptr, nullptr, params));
            FSaveAsName = path;
            ASSERT_TRUE(manager.Save());
        }
        W()->OpenProjectFromFile(path, true);
        ASSERT_TRUE(Worker());
        ASSERT_EQ(Worker()->GetPageDocumentPlatform(), APlatform);
        FocusPage();
    }
    TFrame_ComCatalog* Catalogue() const { return W()->Parts().ComCatalog; }

    struct Entry {
        TComCatalogList* List;
        QListWidgetItem* Item;
        QString Type;
    };
    QList<Entry> Entries() const
    {
        QList<Entry> entries;
        for (TComCatalogList* list : Catalogue()->AllLists())
            for (int i = 0; i < list->count(); ++i)
                entries.append({list, list->item(i), TFrame_ComCatalog::TypeIDOfItem(list->item(i))});
        return entries;
    }
    // The drawer entry holding the list opened, so that its cells are laid out as shown.
    void OpenDrawerOf(TComCatalogList* AList)
    {
        const int index = int(Catalogue()->DrawerLists().indexOf(AList));
        if (index < 0 || Catalogue()->Drawer()->OpenItemIndex() == index)
            return;
        TWireDrawerTitle* title = Catalogue()->Drawer()->Items()[index]->Title();
        QTest::mouseClick(title, Qt::LeftButton, Qt::NoModifier, QPoint(20, title->height() / 2));
        Catalogue()->Drawer()->FinishAnimations();
        QApplication::processEvents();
    }

    // The catalogue's entries on a project of the platform, opened in the window.
    QList<Entry> OpenProjectEntries(TWirePlatform APlatform)
    {
        OpenProject(APlatform);
        if (HasFatalFailure())
            return {};
        const QList<Entry> entries = Entries();
        EXPECT_GT(entries.size(), 30);
        return entries;
    }
    // The largest difference of one colour channel between two pictures of one size; 256
    // when the sizes differ.
    static int Difference(const QImage& A, const QImage& B, QPoint* AWhere = nullptr)
    {
        if (A.size() != B.size())
            return 256;
        const QImage a = A.convertToFormat(QImage::Format_ARGB32);
        const QImage b = B.convertToFormat(QImage::Format_ARGB32);
        int most = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x) {
                const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
                const int d = std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                        std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
                if (d > most) {
                    most = d;
                    if (AWhere)
                        *AWhere = QPoint(x, y);
                }
            }
        return most;
    }
    // The tile's picture over the page's white, as the page shows it behind the kind.
    static QImage OnWhite(const QImage& ATile)
    {
        QImage img(ATile.size(), QImage::Format_ARGB32);
        img.fill(Qt::white);
        QPainter p(&img);
        p.drawImage(0, 0, ATile);
        return img;
    }
};

TEST_F(CataloguePicturesTest, EachPictureIsItsKindAsThePageDrawsIt)
{
    for (const auto& p : kPlatforms) {
        SCOPED_TRACE(p.Name);
        const QList<Entry> entries = OpenProjectEntries(p.Platform);
        ASSERT_FALSE(entries.isEmpty());
        // The page view gets the window's whole width: the largest kinds fit in it.
        W()->SetLeftPanelHidden(true);
        W()->SetRightPanelHidden(true);
        // Link and interaction marks belong to the canvas, not to the kind.
        Worker()->SetIsShowComLinkFlag(false);
        QApplication::processEvents();
        for (const Entry& e : entries) {
            SCOPED_TRACE(e.Type.toStdString());
            // Placed at the page's corner and left unselected: the page shows the kind alone.
            TWireComponent* com = W()->Parts().Inserter->InsertComponentAt(e.Type, false, 10, 10);
            ASSERT_NE(com, nullptr);
            Worker()->ActiveGroup()->SelNone(true);
            QApplication::processEvents();
            const QImage picture = TComCatalogPictures::Instance().KindPicture(e.Type, Worker()->GetPageDocument());
            const QImage tile = e.Item->icon().pixmap(e.List->iconSize()).toImage();
            QPoint at;
            const QRect whole(QPoint(qRound(com->X()), qRound(com->Y())), picture.size());
            if (com->Width() < 1 || com->Height() < 1) {
                // A kind without area shows nothing on the page, nor in its tile.
                EXPECT_TRUE(picture.isNull());
                EXPECT_EQ(Difference(tile, TComCatalogPictures::FitToTile(QImage(), e.List->iconSize())), 0);
            } else if (!QRectF(QPointF(0, 0), Worker()->GetContentSize()).contains(QRectF(whole))) {
                // Larger than this page: the catalogue shows the kind at its own size, the page
                // places it shrunk to fit (a kind of fixed size keeps its size).
                EXPECT_LE(com->Width(), picture.width());
                EXPECT_LE(com->Height(), picture.height());
                EXPECT_TRUE(com->Width() < picture.width() || com->Height() < picture.height()
                            || picture.size() == QSizeF(com->Width(), com->Height()).toSize());
            } else {
                const QRect inView(ViewOf(whole.topLeft()), whole.size());
                ASSERT_TRUE(Area()->viewport()->rect().contains(inView))
                    << inView.width() << "x" << inView.height() << " in " << Area()->viewport()->width() << "x"
                    << Area()->viewport()->height();
                const QImage onPage = Area()->viewport()->grab(inView).toImage();
                // The catalogue's picture is the page's drawing, pixel for pixel (within the
                // rounding of smoothed text)...
                EXPECT_LE(Difference(picture, onPage, &at), 8)
                    << "picture " << picture.width() << "x" << picture.height() << ", page " << onPage.width()
                    << "x" << onPage.height() << ", most at " << at.x() << "," << at.y();
                // ...and the entry shows the page's drawing fitted into its tile.
                EXPECT_LE(Difference(OnWhite(tile), OnWhite(TComCatalogPictures::FitToTile(onPage, e.List->iconSize())), &at), 12)
                    << "tile, most at " << at.x() << "," << at.y();
            }

            Worker()->ActiveGroup()->SelOneItem(com);
            QTest::keyClick(Area()->viewport(), Qt::Key_Delete);
            QApplication::processEvents();
            ASSERT_EQ(Root()->Count(), 0);
        }
    }
}

TEST_F(CataloguePicturesTest, PicturesDifferFromKindToKind)
{
    // The pictures come from the kinds: a button, a label, a text area and a shape look
    // different from each other, and what draws ink on the page draws ink in its tile (a
    // new text area, like the page's, is white on white).
    OpenProject(TWirePlatform::WtWeb);
    const struct {
        const char* Type;
        bool Inked;
    } kinds[] = {{"Button", true}, {"Label", true}, {"TextArea", false}, {"Shape", true}};
    QList<QImage> seen;
    for (const auto& k : kinds) {
        const QImage picture = TComCatalogPictures::Instance().KindPicture(k.Type, Worker()->GetPageDocument());
        ASSERT_FALSE(picture.isNull()) << k.Type;
        QImage white(picture.size(), picture.format());
        white.fill(Qt::white);
        EXPECT_EQ(picture != white, k.Inked) << k.Type;
        for (const QImage& other : seen)
            EXPECT_NE(picture, other) << k.Type;
        seen << picture;
    }
}

TEST_F(CataloguePicturesTest, AFilledCatalogueKeepsItsTilesNotItsPictures)
{
    // The idle window holds every entry's tile; the whole pictures (a page-wide kind's is
    // megabytes) are drawn for the tiles and let go.
    const QList<Entry> entries = OpenProjectEntries(TWirePlatform::WtWeb);
    ASSERT_FALSE(entries.isEmpty());
    // Filled afresh for this page alone, as a new page look fills it, and every entry shown.
    TComCatalogPictures::Instance().Clear();
    GetResourceManager().Clear();
    Catalogue()->RefreshPictures();
    for (const Entry& e : entries)
        EXPECT_FALSE(e.Item->icon().pixmap(e.List->iconSize()).isNull()) << e.Type.toStdString();
    // Nor the resource pictures the kinds read to draw them (a cover flow's alone is 1.5 MB).
    const qint64 resources = GetResourceManager().KeptBytes();
    qint64 tiles = 0, pictures = 0;
    for (const Entry& e : entries) {
        const QSize side = e.List->iconSize();
        tiles += qint64(side.width()) * side.height() * 4;
        pictures += TComCatalogPictures::Instance().KindPicture(e.Type, Worker()->GetPageDocument()).sizeInBytes();
    }
    ASSERT_GT(pictures, 4 * tiles) << "the pictures are no larger than their tiles: nothing to tell apart";
    EXPECT_GT(TComCatalogPictures::Instance().KeptBytes(), 0);
    EXPECT_LE(TComCatalogPictures::Instance().KeptBytes(), tiles);
    EXPECT_LE(resources, tiles);
}

TEST_F(CataloguePicturesTest, AClosedDrawerDrawsNoneOfItsKindsUntilItIsOpened)
{
    // The idle window draws the entries it shows, not the kinds of every closed drawer; a
    // drawer opened by a click shows its kinds' pictures at once.
    OpenProject(TWirePlatform::WtWeb);
    ASSERT_FALSE(HasFatalFailure());
    TComCatalogPictures::Instance().Clear();
    Catalogue()->RefreshPictures();
    const TWirePageDocument* page = Worker()->GetPageDocument();
    const auto drawn = [&](const Entry& AEntry) {
        return TComCatalogPictures::Instance().HasTile(AEntry.Type, page, AEntry.List->iconSize());
    };
    const auto entriesOf = [&](const TComCatalogList* AList) {
        QList<Entry> of;
        for (const Entry& e : Entries())
            if (e.List == AList)
                of << e;
        return of;
    };
    // What a list shows: the entries whose cells lie in its viewport.
    const auto shownEntriesOf = [&](const TComCatalogList* AList) {
        QList<Entry> shown;
        for (const Entry& e : entriesOf(AList))
            if (AList->isVisible() && AList->viewport()->rect().intersects(AList->visualItemRect(e.Item)))
                shown << e;
        return shown;
    };
    const auto allDrawn = [&](const QList<Entry>& AEntries) {
        return std::all_of(AEntries.begin(), AEntries.end(), drawn);
    };
    const QList<Entry> basic = shownEntriesOf(Catalogue()->BasicList());
    ASSERT_FALSE(basic.isEmpty());
    ASSERT_TRUE(testsupport::waitUntil([&] { return allDrawn(basic); }))
        << "the basic strip shows its pictures: " << std::count_if(basic.begin(), basic.end(), drawn) << " of "
        << basic.size() << " drawn";

    const QList<TComCatalogList*> drawers = Catalogue()->DrawerLists();
    const int open = Catalogue()->Drawer()->OpenItemIndex();
    TComCatalogList* closed = nullptr;
    for (int i = 0; i < drawers.size(); ++i) {
        if (i == open)
            continue;
        ASSERT_FALSE(drawers[i]->isVisible());
        for (const Entry& e : entriesOf(drawers[i]))
            EXPECT_FALSE(drawn(e)) << e.Type.toStdString() << " drawn in a closed drawer";
        if (!closed && drawers[i]->count() > 0)
            closed = drawers[i];
    }
    ASSERT_NE(closed, nullptr);

    OpenDrawerOf(closed);
    ASSERT_TRUE(closed->isVisible());
    const QList<Entry> shown = shownEntriesOf(closed);
    ASSERT_FALSE(shown.isEmpty());
    ASSERT_TRUE(testsupport::waitUntil([&] { return allDrawn(shown); })) << "the opened drawer shows its pictures";
    for (const Entry& e : shown) {
        const QImage tile = e.Item->icon().pixmap(e.List->iconSize()).toImage();
        const QImage expected =
            TComCatalogPictures::FitToTile(TComCatalogPictures::Instance().KindPicture(e.Type, page), e.List->iconSize());
        EXPECT_EQ(Difference(tile, expected), 0) << e.Type.toStdString();
    }
    // The drawers still closed drew nothing.
    for (int i = 0; i < drawers.size(); ++i)
        if (TComCatalogList* list = drawers[i]; i != open && list != closed) {
            for (const Entry& e : entriesOf(list))
                EXPECT_FALSE(drawn(e)) << e.Type.toStdString() << " drawn in a closed drawer";
        }
}

TEST_F(CataloguePicturesTest, NamesShowWholeOrElidedWithTheirHint)
{
    OpenProject(TWirePlatform::WtMobile);
    // At the panel's narrowest and at a wide panel.
    for (int width : {210, 320}) {
        SCOPED_TRACE(width);
        GetAppOption()->LeftPanelExpandWidth = width;
        W()->SetLeftPanelHidden(true);
        W()->SetLeftPanelHidden(false);
        QApplication::processEvents();
        int whole = 0, shown = 0;
        for (const Entry& e : Entries()) {
            if (e.List->IsBasic()) {
                EXPECT_FALSE(e.Item->toolTip().isEmpty()) << e.Type.toStdString() << ": the strip's hint names it";
                continue;
            }
            OpenDrawerOf(e.List);
            const QString name = e.Item->text();
            ASSERT_FALSE(name.isEmpty()) << e.Type.toStdString();
            const QStringList lines = e.List->ShownNameLines(e.Item);
            ASSERT_FALSE(lines.isEmpty()) << e.Type.toStdString();
            // The lines fit the cell below the picture.
            const QRect cell = e.List->visualItemRect(e.Item);
            const QRect room = e.List->NameRectOf(cell);
            EXPECT_GE(room.top(), e.List->PictureRectOf(cell).bottom());
            EXPECT_LE(int(lines.size()) * QFontMetrics(e.Item->font()).lineSpacing(), room.height()) << e.Type.toStdString();
            for (const QString& line : lines)
                EXPECT_LE(QFontMetrics(e.Item->font()).horizontalAdvance(line), room.width()) << line.toStdString();
            const bool elided = lines.last().endsWith(QChar(0x2026));
            if (elided) {
                EXPECT_EQ(e.Item->toolTip(), name) << "an elided name has its whole name as hint";
            } else {
                QString joined = lines.join(QString());
                QString expected = name;
                joined.remove(u' ');
                expected.remove(u' ');
                EXPECT_EQ(joined, expected) << "shown whole";
                ++whole;
            }
            ++shown;
        }
        ASSERT_GT(shown, 30);
        // Two lines hold the names of this catalogue: none needs to be elided.
        EXPECT_EQ(whole, shown);
    }
}

TEST_F(CataloguePicturesTest, EveryEntryIsFoundByItsTitle)
{
    for (const auto& p : kPlatforms) {
        SCOPED_TRACE(p.Name);
        const QList<Entry> entries = OpenProjectEntries(p.Platform);
        ASSERT_FALSE(entries.isEmpty());
        TKvSearchEdit* search = Catalogue()->SearchEdit();
        for (const Entry& e : entries) {
            const QString title = e.Item->toolTip();
            SCOPED_TRACE(title.toStdString());
            ASSERT_FALSE(title.isEmpty());
            QTest::mouseClick(search, Qt::LeftButton);
            ASSERT_TRUE(search->text().isEmpty());
            QTest::keyClicks(search, title);
            const auto found = [&] {
                for (const ISearchDataPtr& result : search->SearchResults())
                    if (result->GetKey() == e.Type)
                        return true;
                return false;
            };
            EXPECT_TRUE(testsupport::waitUntil([&] { return search->IsDropDownOpen() && found(); }))
                << e.Type.toStdString() << " not among " << search->SearchResults().size() << " results";
            // The result shows the entry's picture, not a picture of its own.
            for (const ISearchDataPtr& result : search->SearchResults())
                if (result->GetKey() == e.Type) {
                    EXPECT_EQ(result->GetBitmap(),
                              TComCatalogPictures::FitToTile(
                                  TComCatalogPictures::Instance().KindPicture(e.Type, Worker()->GetPageDocument()),
                                  QSize(TFrame_ComCatalog::kSearchPictureSide, TFrame_ComCatalog::kSearchPictureSide)));
                }
            QTest::keyClick(search, Qt::Key_Escape);
            FocusPage();
        }
    }
}

} // namespace
