// The image carousel in the window: a double click opens the picture dialog, where the
// user adds pictures with the add tile and confirms; that is one step of the history. In
// the run (F5) the marks, the back area and swipes switch the pictures, a short move is a
// click, and auto play moves on by itself.
#include "CanvasWindowFixture.h"

#include "components/kinds/FormMultiImgSelected.h"
#include "components/kinds/UWireImageCarousel.h"
#include "editor/preview/UWirePreviewController.h"
#include "support/TestSupport.h"

#include <QAbstractButton>
#include <QTemporaryDir>

namespace {
const char* const kPage =
    R"(<control controlID="CAR" controlTypeID="ImageCarousel" x="100" y="100" w="400" h="100" zOrder="0"/>)";
} // namespace

class ImageCarouselWindowTest : public CanvasWindowTest {
protected:
    void SetUp() override
    {
        OpenPageWith(QString::fromLatin1(kPage));
        if (HasFatalFailure())
            return;
        const QList<QColor> colours{Qt::red, Qt::green, Qt::blue};
        for (int i = 0; i < 3; ++i) {
            QImage img(80, 20, QImage::Format_ARGB32);
            img.fill(colours[i]);
            const QString path = FPictures.filePath(QStringLiteral("picture%1.png").arg(i));
            img.save(path);
            FPaths << path;
        }
        SetMultiImgFileChooser([this](QWidget*) { return FPaths; });
    }
    void TearDown() override
    {
        SetMultiImgFileChooser(nullptr);
        CanvasWindowTest::TearDown();
    }
    TWireImageCarousel* Carousel() const { return qobject_cast<TWireImageCarousel*>(Com("CAR")); }
    void StartRun() { StartPreviewRun(); }
    // Waits until the running switch has ended and the carousel shows AIndex.
    bool Shows(int AIndex)
    {
        return QTest::qWaitFor([&] { return Carousel() && Carousel()->SelectedIndex() == AIndex && Carousel()->CanSkip(); }, 3000);
    }

    QTemporaryDir FPictures;
    QStringList FPaths;
};

TEST_F(ImageCarouselWindowTest, ADoubleClickOpensTheDialogWhosePicturesAreOneStep)
{
    ASSERT_NE(Carousel(), nullptr);
    const QPointF centre(300, 150);
    bool seen = false;
    CheckUndoRedo("pictures from the dialog", [&] {
        testsupport::OnModal([&seen](QDialog* ADialog) {
            auto* dlg = qobject_cast<TForm_MultiImgSelected*>(ADialog);
            if (!dlg) {
                ADialog->reject();
                return;
            }
            seen = true;
            // The user clicks the add tile, the chooser answers, then OK.
            QTest::mouseClick(dlg->ImgBox(), Qt::LeftButton, {}, dlg->AddTile()->geometry().center());
            QApplication::processEvents();
            EXPECT_EQ(dlg->Count(), 3);
            if (auto* ok = dlg->findChild<QAbstractButton*>(QStringLiteral("BtnOk")))
                QTest::mouseClick(ok, Qt::LeftButton);
            else
                ADialog->accept();
        });
        DoubleClick(centre);
        ASSERT_TRUE(seen) << "the double click opened the picture dialog";
        ASSERT_EQ(Carousel()->Count(), 3);
        // The window has its keys back once the dialog is gone.
        FocusPage();
    });
    ASSERT_EQ(Carousel()->Count(), 3);
    EXPECT_EQ(Carousel()->SelectedIndex(), 2);
    for (TWireComponent* c : Carousel()->Items())
        EXPECT_EQ(c->Size(), QSizeF(400, 100));

    // The dialog again: the user deletes the first picture with its button; Escape would
    // cancel, Return confirms.
    testsupport::OnModal([](QDialog* ADialog) {
        auto* dlg = qobject_cast<TForm_MultiImgSelected*>(ADialog);
        if (!dlg || dlg->PictureTiles().size() != 3) {
            ADialog->reject();
            return;
        }
        QTest::mouseClick(dlg->PictureTiles()[0]->DeleteButton(), Qt::LeftButton);
        QApplication::processEvents();
        QTest::keyClick(dlg->ImgBox(), Qt::Key_Return);
    });
    DoubleClick(centre);
    ASSERT_EQ(Carousel()->Count(), 2);
    // The green and the blue pictures are left, in order.
    // A picture read from a page is decoded when its item is first drawn.
    const auto colourOf = [this](int AIndex) {
        auto* item = qobject_cast<TWireImageBackground*>(Carousel()->Items()[AIndex]);
        if (!item)
            return QColor();
        Carousel()->SetSelectedIndex(AIndex);
        if (!QTest::qWaitFor([item] { return item->IsLoaded(); }, 2000))
            return QColor();
        return item->Bitmap().isNull() ? QColor() : QColor(item->Bitmap().pixel(0, 0));
    };
    EXPECT_EQ(colourOf(0), QColor(Qt::green));
    EXPECT_EQ(colourOf(1), QColor(Qt::blue));
    // Saved and opened again: the pictures travel with the project.
    FocusPage();
    const QStringList captions = {Carousel()->Items()[0]->Caption(), Carousel()->Items()[1]->Caption()};
    Key(Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(W()->Projects()->CloseProject(false));
    W()->OpenProjectFromFile(FFile, true);
    ASSERT_TRUE(Worker());
    ASSERT_NE(Carousel(), nullptr);
    ASSERT_EQ(Carousel()->Count(), 2);
    EXPECT_EQ(colourOf(0), QColor(Qt::green));
    EXPECT_EQ(colourOf(1), QColor(Qt::blue));
    EXPECT_EQ(Carousel()->Items()[0]->Caption(), captions[0]);
    EXPECT_EQ(Carousel()->Items()[1]->Caption(), captions[1]);
}

TEST_F(ImageCarouselWindowTest, MarksSwipesAndAutoPlayInTheRun)
{
    ASSERT_NE(Carousel(), nullptr);
    Carousel()->ApplyImageList(FPaths, false);
    Carousel()->SetSelectedIndex(0);
    Carousel()->SetIsAutoPlay(false);
    StartRun();
    ASSERT_NE(Carousel(), nullptr);
    ASSERT_NE(Carousel()->IndicatorLayer(), nullptr);
    EXPECT_EQ(Carousel()->SelectedIndex(), 0);
    const QPointF origin(100, 100);

    // The third mark.
    const QList<QRectF> marks = Carousel()->IndicatorRects();
    ASSERT_EQ(marks.size(), 3);
    Click(origin + marks[2].center());
    EXPECT_TRUE(Shows(2));
    // The back area (the left 48 pixels): one back.
    Click(origin + QPointF(20, 50));
    EXPECT_TRUE(Shows(1));
    // A swipe of 60 to the left: the next picture; 60 to the right: back again.
    DragThrough(origin + QPointF(250, 40), {origin + QPointF(220, 40), origin + QPointF(190, 40)});
    EXPECT_TRUE(Shows(2));
    DragThrough(origin + QPointF(190, 40), {origin + QPointF(220, 40), origin + QPointF(250, 40)});
    EXPECT_TRUE(Shows(1));
    // 40 is a click on the picture: it stays.
    DragThrough(origin + QPointF(250, 40), {origin + QPointF(230, 40), origin + QPointF(210, 40)});
    QTest::qWait(300);
    EXPECT_EQ(Carousel()->SelectedIndex(), 1);

    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : W(), Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Worker()->IsPreview(); }, 5000));
    ASSERT_NE(Carousel(), nullptr);
    EXPECT_EQ(Carousel()->IndicatorLayer(), nullptr);
}

TEST_F(ImageCarouselWindowTest, AutoPlayMovesOnByItselfInTheRun)
{
    ASSERT_NE(Carousel(), nullptr);
    Carousel()->ApplyImageList(FPaths, false);
    Carousel()->SetSelectedIndex(0);
    TRange second(1000, 1000, 100000, 500);
    Carousel()->SetPlayInterval(&second);
    StartRun();
    ASSERT_NE(Carousel(), nullptr);
    const int first = Carousel()->SelectedIndex();
    EXPECT_TRUE(QTest::qWaitFor([&] { return Carousel()->SelectedIndex() == (first + 1) % 3; }, 4000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return Carousel()->SelectedIndex() == (first + 2) % 3; }, 4000));
}
