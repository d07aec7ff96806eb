// The multi-image dialog driven as a user does: clicks on the add tile (the file chooser
// answered by the test), tile presses, the delete buttons and key, drags between tiles,
// and the limits of eight pictures and 3,000,000 bytes.
#include "InputKindsTestSupport.h"
#include "PictureKindsTestSupport.h"

#include "Libs/KvComs/KVControls.h"
#include "Libs/KvComs/UPromptWindows.h"
#include "PCommon/Language/UMessageID.h"
#include "components/kinds/FormMultiImgSelected.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Drives a shown TForm_MultiImgSelected with synthetic mouse, key and wheel events and checks its
// picture list, tiles, mark and toasts. SetUp writes twelve picture files and installs a chooser
// that counts its calls in Asked and answers with Chosen, so a test fills Chosen before it clicks
// the add tile. Open then shows a dialog with some of the paths in Pics. Clicks on tiles are sent
// to the strip that holds them, at the tile's centre, and events are run before results are read.
// TearDown must take the chooser away, since its closure holds the fixture's address.
class MultiImgDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureKindEnvironment();
        // Chosen is read when the chooser is called and not when it is installed, so a test can
        // give a different answer for each click.
        SetMultiImgFileChooser([this](QWidget*) {
            ++Asked;
            return Chosen;
        });
        // Twelve pictures are four more than the dialog takes, which leaves enough to choose too
        // many. Widths 30 to 41 and hues 0 to 330 in steps of 30 make every file different.
        for (int i = 0; i < 12; ++i) {
            QImage img(30 + i, 20, QImage::Format_ARGB32);
            img.fill(QColor::fromHsv(i * 30, 200, 200));
            const QString path = Files.Dir.filePath(QStringLiteral("pic%1.png").arg(i));
            img.save(path);
            Pics << path;
        }
    }
    void TearDown() override
    {
        SetMultiImgFileChooser(nullptr);
        // topLevelWidgets returns a list of its own, so deleting a toast does not disturb the
        // loop. A toast left here could be found by Toasts in a later test.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<TToast*>(w))
                delete w;
    }
    // The dialog shown with the pictures given.
    std::unique_ptr<TForm_MultiImgSelected> Open(const QStringList& APictures)
    {
        auto dlg = std::make_unique<TForm_MultiImgSelected>();
        dlg->SetImgList(APictures);
        // -1 stands for no marked picture, as an empty list has no index 0.
        dlg->SetItemIndex(APictures.isEmpty() ? -1 : 0);
        dlg->show();
        // The ASSERT macros cannot be used in a function that returns a value, so a window that is
        // not exposed is recorded as a failure and the test goes on.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(dlg.get()));
        dlg->activateWindow();
        QApplication::processEvents();
        return dlg;
    }
    // geometry() is in the coordinates of the tile's parent. The result therefore fits only events
    // sent to the strip, as ClickTile and the drag test do.
    QPoint CentreOf(TImgItem* ATile) const { return ATile->geometry().center(); }
    void ClickTile(TForm_MultiImgSelected& ADlg, TImgItem* ATile)
    {
        QTest::mouseClick(ADlg.ImgBox(), Qt::LeftButton, {}, CentreOf(ATile));
        QApplication::processEvents();
    }
    // The texts of the toasts shown now.
    QStringList Toasts(QWidget* AOver) const
    {
        // findChildren leaves out the widget it is called on, so a toast that is itself a
        // top-level window is added by the cast. The same toast can be listed twice, so callers
        // should ask whether a text is contained and not count.
        QStringList texts;
        QList<TToast*> all = AOver->findChildren<TToast*>();
        for (QWidget* w : QApplication::topLevelWidgets()) {
            all << w->findChildren<TToast*>();
            if (auto* t = qobject_cast<TToast*>(w))
                all << t;
        }
        for (TToast* t : all)
            if (t->isVisible())
                texts << t->Label()->text();
        return texts;
    }
    QString LimitToast() const
    {
        // The message holds %s where the limit goes, so the expected text is made by putting in 8.
        return QString(MessageTexts[msgComImageSliderMoreThanMaxCountPrompt]).replace(QLatin1String("%s"), QStringLiteral("8"));
    }

    TKindTempFiles Files;
    QStringList Pics;
    QStringList Chosen;
    int Asked = 0;
};

TEST_F(MultiImgDialog, TheAddTileTakesChosenFilesUpToEightAndTheDeleteButtonFreesAPlace)
{
    auto dlg = Open(Pics.mid(0, 6));
    EXPECT_EQ(dlg->Count(), 6);
    EXPECT_EQ(dlg->ImgList(), Pics.mid(0, 6));
    EXPECT_EQ(dlg->Title(), MessageTexts[msgImportImage]);
    ASSERT_EQ(dlg->ImgBox()->Tiles().last(), dlg->AddTile()) << "the add tile is last";
    EXPECT_EQ(dlg->ImgBox()->TileSide(), TImgBox::SideFor(dlg->ImgBox()->width()));

    // Six held, four chosen: two are added and the limit is told.
    Chosen = Pics.mid(6, 4);
    ClickTile(*dlg, dlg->AddTile());
    EXPECT_EQ(Asked, 1);
    EXPECT_EQ(dlg->Count(), 8);
    // Six and four would be ten. The first two of the choice, Pics 6 and 7, fill the places and
    // Pics 8 and 9 are dropped.
    EXPECT_EQ(dlg->ImgList(), Pics.mid(0, 8));
    EXPECT_EQ(dlg->ItemIndex(), 7) << "the last picture is marked";
    EXPECT_TRUE(dlg->PictureTiles()[7]->IsChecked());
    EXPECT_TRUE(Toasts(dlg.get()).contains(LimitToast()));
    EXPECT_FALSE(dlg->AddTile()->IsUsable());
    EXPECT_EQ(dlg->ImgBox()->Tiles().last(), dlg->AddTile());

    // Full: the add tile only tells the limit, in its pale grey.
    dlg->ImgBox()->ScrollToTile(8);
    // The middle pixel tells the two states apart: 0xE0 grey when full and 0xB9 grey when a place
    // is free. They are 39 apart, so a tolerance of 2 cannot mix them up.
    const QImage full = dlg->AddTile()->grab().toImage();
    EXPECT_TRUE(IsNearColor(full.pixel(full.width() / 2, full.height() / 2), QColor(0xE0, 0xE0, 0xE0), 2));
    ClickTile(*dlg, dlg->AddTile());
    EXPECT_EQ(Asked, 1) << "no chooser when full";

    // A tile's delete button removes its picture and frees the add tile.
    TImgItem* third = dlg->PictureTiles()[2];
    // The strip was scrolled to tile 8 above, so the third tile has to be brought back into view
    // before its button is clicked.
    dlg->ImgBox()->ScrollToTile(2);
    ASSERT_NE(third->DeleteButton(), nullptr);
    QTest::mouseClick(third->DeleteButton(), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(dlg->Count(), 7);
    EXPECT_FALSE(dlg->ImgList().contains(Pics[2]));
    EXPECT_TRUE(dlg->AddTile()->IsUsable());
    const QImage free = dlg->AddTile()->grab().toImage();
    EXPECT_TRUE(IsNearColor(free.pixel(free.width() / 2, free.height() / 2), QColor(0xB9, 0xB9, 0xB9), 2));
    EXPECT_EQ(dlg->ItemIndex(), 6) << "the mark moves to the new last picture";
    // The numbers on the tiles follow their places.
    for (int i = 0; i < dlg->PictureTiles().size(); ++i)
        EXPECT_EQ(dlg->PictureTiles()[i]->ItemIndex(), i);
}

TEST_F(MultiImgDialog, APressedTileIsMarkedAndTheDeleteKeyRemovesIt)
{
    auto dlg = Open(Pics.mid(0, 3));
    ClickTile(*dlg, dlg->PictureTiles()[1]);
    EXPECT_EQ(dlg->ItemIndex(), 1);
    EXPECT_TRUE(dlg->PictureTiles()[1]->IsChecked());
    EXPECT_FALSE(dlg->PictureTiles()[0]->IsChecked());
    QTest::keyClick(dlg->ImgBox(), Qt::Key_Delete);
    QApplication::processEvents();
    // Only the marked picture goes, and the two others keep their order.
    EXPECT_EQ(dlg->ImgList(), (QStringList{Pics[0], Pics[2]}));
    EXPECT_EQ(dlg->Count(), 2);
    // Pressing the add tile selects nothing: Delete then removes nothing.
    Chosen.clear();
    // An empty answer is what a cancelled chooser gives: Asked rises to 1 but no picture is added.
    ClickTile(*dlg, dlg->AddTile());
    EXPECT_EQ(Asked, 1);
    QTest::keyClick(dlg->ImgBox(), Qt::Key_Delete);
    EXPECT_EQ(dlg->Count(), 2);
}

TEST_F(MultiImgDialog, ATooLargeFileStopsTheAddingWithAnAlert)
{
    // One byte over the limit of 3,000,000. The content is no picture either, yet the size alert
    // is what must appear.
    const QString big = Files.Write(QStringLiteral("big.png"), QByteArray(3000001, 'x'));
    const QString foreign = Files.Write(QStringLiteral("notes.txt"), QByteArray("text"));
    auto dlg = Open({});
    EXPECT_TRUE(dlg->ImgList().isEmpty()) << "only the add tile";
    Chosen = {Pics[0], big, Pics[1]};
    QStringList alert;
    // The handler has to be in place before the click, because the alert opens while the click is
    // being handled. Rejecting the box lets the click return.
    testsupport::OnModal([&alert](QDialog* ABox) {
        for (QLabel* l : ABox->findChildren<QLabel*>())
            alert << l->text();
        ABox->reject();
    });
    ClickTile(*dlg, dlg->AddTile());
    // Pics[0] came before the large file and stays. Pics[1] came after it and is not reached.
    EXPECT_EQ(dlg->ImgList(), QStringList{Pics[0]});
    EXPECT_TRUE(alert.contains(MessageTexts[msgImgIsTooBig])) << alert.join(QLatin1Char('|')).toStdString();
    // Files that are not pictures, or gone, are passed over without a word.
    Chosen = {foreign, Files.Dir.filePath(QStringLiteral("gone.png")), Pics[3]};
    ClickTile(*dlg, dlg->AddTile());
    // Unlike the large file, these two do not end the adding: Pics[3] stands behind them and is
    // still taken.
    EXPECT_EQ(dlg->ImgList(), (QStringList{Pics[0], Pics[3]}));
}

TEST_F(MultiImgDialog, DraggingATileReordersButNeverBehindTheAddTile)
{
    auto dlg = Open(Pics.mid(0, 3));
    TImgBox* box = dlg->ImgBox();
    // Both centres are taken before the press, as the tiles change places during the drag.
    const QPoint from = CentreOf(dlg->PictureTiles()[0]);
    const QPoint to = CentreOf(dlg->PictureTiles()[2]);
    QTest::mousePress(box, Qt::LeftButton, {}, from);
    // A short move comes first, so that the drag has begun before the pointer jumps to its goal.
    QTest::mouseMove(box, from + QPoint(10, 0));
    QTest::mouseMove(box, to);
    EXPECT_TRUE(box->IsDragging());
    QTest::mouseRelease(box, Qt::LeftButton, {}, to);
    QApplication::processEvents();
    // The tile is inserted and not swapped: 0, 1, 2 becomes 1, 2, 0, where a swap would give 2, 1,
    // 0.
    EXPECT_EQ(dlg->ImgList(), (QStringList{Pics[1], Pics[2], Pics[0]}));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(dlg->PictureTiles()[i]->ItemIndex(), i) << "the numbers follow the new order";
    EXPECT_EQ(dlg->ItemIndex(), 2) << "the moved tile stays marked";

    // Onto the add tile: refused.
    const QPoint add = CentreOf(dlg->AddTile());
    // Read again after the first drop, since the tiles now stand in a new order.
    const QPoint start = CentreOf(dlg->PictureTiles()[1]);
    QTest::mousePress(box, Qt::LeftButton, {}, start);
    QTest::mouseMove(box, start + QPoint(10, 0));
    QTest::mouseMove(box, add);
    QTest::mouseRelease(box, Qt::LeftButton, {}, add);
    EXPECT_EQ(dlg->ImgList(), (QStringList{Pics[1], Pics[2], Pics[0]}));
    EXPECT_EQ(box->Tiles().last(), dlg->AddTile());
}

TEST_F(MultiImgDialog, TheWheelBringsHiddenTilesIntoView)
{
    auto dlg = Open(Pics.mid(0, 8));
    TImgBox* box = dlg->ImgBox();
    EXPECT_EQ(box->FirstShown(), 0);
    // An angle of 120 is one notch of a common wheel, and the negative sign turns it towards the
    // user.
    QWheelEvent down(QPointF(50, 50), box->mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, -120), Qt::NoButton,
                     Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(box, &down);
    EXPECT_EQ(box->FirstShown(), 1);
    QWheelEvent up(QPointF(50, 50), box->mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, 120), Qt::NoButton,
                   Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(box, &up);
    // One notch more than was scrolled down, to reach past the start.
    QApplication::sendEvent(box, &up);
    EXPECT_EQ(box->FirstShown(), 0) << "never before the first tile";

    // One tile a step at any width of the strip, a tile its edge cuts included.
    for (const int width : { 300, 333, 347, 402, 518 }) {
        // Two notches down and two up bring the strip back to tile 0, so each width starts from
        // the same place.
        box->resize(width, box->height());
        QApplication::sendEvent(box, &down);
        EXPECT_EQ(box->FirstShown(), 1) << width;
        QApplication::sendEvent(box, &down);
        EXPECT_EQ(box->FirstShown(), 2) << width;
        QApplication::sendEvent(box, &up);
        QApplication::sendEvent(box, &up);
        EXPECT_EQ(box->FirstShown(), 0) << width;
    }
}

} // namespace
