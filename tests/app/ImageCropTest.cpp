// Cropping and slicing an image on the real window: the component menu starts the tool,
// the mouse draws the crop rectangle or picks the slice point on the frame over the window,
// Enter, a click or the tool bar ends it; each change is one undo step and is saved with
// the project; Esc and Ctrl+W leave the page as it was.
#include "CanvasWindowFixture.h"

#include "editor/canvas/UCropImage.h"
#include "editor/canvas/UImageCropManager.h"

#include <QClipboard>
#include <QPushButton>
#include <QScrollBar>
#include <QToolButton>

namespace {

// Checks the crop and slice tool from outside: real menu clicks start it, synthetic mouse and key
// events work its frame, and the results are read as bounds text, single pixels, page markup and
// history steps. A test first opens a page holding one picture with four coloured quarters, then
// picks a command on it, then works in frame coordinates converted from page points. The colours
// are fully opaque, so a pixel compares exactly and tells which quarter it came from. The crop
// size and slice mode live in the application options, outside the page, so tests that depend on
// the crop size set it before starting the tool.
const QRgb kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF, kYellow = 0xFFFFFF00;

class ImageCropTest : public CanvasWindowTest {
public:
    // A 200 x 100 image at (100, 100) whose picture has four coloured quarters.
    void Open(const QString& AMore = QString())
    {
        // Red is top left, green top right, blue bottom left and yellow bottom right. The borders
        // lie between columns 99 and 100 and between rows 49 and 50, and the expected pixels in
        // the tests are worked out from these.
        QImage picture(200, 100, QImage::Format_ARGB32);
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 200; ++x)
                picture.setPixel(x, y, y < 50 ? (x < 100 ? kRed : kGreen) : (x < 100 ? kBlue : kYellow));
        // PNG is lossless, so the exact colour comparisons still hold after the picture has been
        // loaded from disk.
        const QString file = FFiles.file("quarters.png");
        ASSERT_TRUE(picture.save(file));
        // The path is escaped because it becomes XML text, where an ampersand in a folder name
        // would break the markup. AMore is joined on after arg() has run, so a percent sign in it
        // is not taken for a placeholder.
        OpenPageWith(QStringLiteral(R"(<control controlID="i" controlTypeID="Image" x="100" y="100" w="200" h="100" zOrder="0"><URL>%1</URL></control>)")
                         .arg(file.toHtmlEscaped())
                     + AMore);
        // At scale 1 a page unit is one frame pixel, which lets the tests compare frame rectangles
        // with plain page sizes such as 50 x 50.
        ASSERT_EQ(Worker()->ScaleValue(), 1.0f);
    }
    TImageCropManager* Tool() const { return TImageCropManager::I(); }
    TCropFrame* Frame() const { return Tool() ? Tool()->CropLayer() : nullptr; }
    // Both conditions count: the tool must report that it runs and its frame must be on screen.
    // The order matters too, as the frame is only asked once the tool is known to exist.
    bool Running() const { return Tool() && Tool()->IsRuning() && Frame()->isVisible(); }
    // A page point on the frame.
    QPointF OnFrame(const QPointF& AContent) const
    {
        // The frame and the viewport are different widgets, so the point goes from page to
        // viewport to screen to frame. Convert again after scrolling or zooming; a stored result
        // belongs to the old view.
        return Frame()->mapFromGlobal(QPointF(Area()->viewport()->mapToGlobal(ViewOf(AContent))));
    }
    void FrameMouse(QEvent::Type AType, const QPointF& AAt, Qt::MouseButtons AButtons,
                    Qt::KeyboardModifiers AModifiers = Qt::NoModifier)
    {
        // Qt's convention: a move names no button of its own, while a press or release names the
        // left one. AButtons is the state after the event, so callers pass LeftButton for a press
        // and during a drag, and NoButton for the release.
        QMouseEvent e(AType, AAt, Frame()->mapToGlobal(AAt), AType == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      AButtons, AModifiers);
        QApplication::sendEvent(Frame(), &e);
        QApplication::processEvents();
    }
    void FrameDrag(const QPointF& AFrom, const QPointF& ATo)
    {
        // A hover move comes first, so the frame has seen the pointer at the start point before
        // the press. The drag then takes two moves: from (125,125) to (145,135) it passes
        // (135,130).
        FrameMouse(QEvent::MouseMove, AFrom, Qt::NoButton);
        FrameMouse(QEvent::MouseButtonPress, AFrom, Qt::LeftButton);
        FrameMouse(QEvent::MouseMove, (AFrom + ATo) / 2, Qt::LeftButton);
        FrameMouse(QEvent::MouseMove, ATo, Qt::LeftButton);
        FrameMouse(QEvent::MouseButtonRelease, ATo, Qt::NoButton);
    }
    // Selects the component with a click and chooses the command from its menu.
    bool ChooseOn(const QPointF& AAt, const char* AAction)
    {
        Click(AAt);
        // The first argument opens the menu and the second names the action to choose in it. The
        // false result of a failed choice is what the callers' ASSERT_TRUE catches.
        return ChooseFromMenu(
            [&] {
                QWidget* vp = Area()->viewport();
                // The right click goes to the native window rather than to the viewport widget,
                // because Qt turns a right click into a context menu request on that path. The
                // point therefore has to be mapped to window coordinates.
                QTest::mouseClick(W()->windowHandle(), Qt::RightButton, Qt::NoModifier, vp->mapTo(W(), ViewOf(AAt)));
            },
            QString::fromLatin1(AAction));
    }
    const QImage* Picture(TWireComponent* ACom) const
    {
        // The cast gives null both for a component that is not a picture and for a null ACom, so a
        // failed lookup by ID ends in a clean assertion in the caller.
        auto* image = dynamic_cast<ICropImage*>(ACom);
        return image ? image->CropSourceBitmap() : nullptr;
    }
    QString BoundsText(TWireComponent* ACom) const
    {
        // Gives text such as "120,110 130x30", so one comparison covers position and size and a
        // failure prints both.
        return QStringLiteral("%1,%2 %3x%4").arg(ACom->X()).arg(ACom->Y()).arg(ACom->Width()).arg(ACom->Height());
    }
    // Ctrl+S, then the project closed and opened again (the saved pictures are read from
    // the project's files, so their paths differ from the temporary ones).
    void SaveAndReopen()
    {
        // Component pointers taken before this call must not be used after it, since the project
        // they belong to has been closed. Look the components up again by ID, as the check lambdas
        // do.
        Key(Qt::Key_S, Qt::ControlModifier);
        ASSERT_TRUE(W()->Projects()->CloseProject(false));
        W()->OpenProjectFromFile(FFile, true);
        ASSERT_TRUE(Worker());
    }
    void FrameKey(Qt::Key AKey, Qt::KeyboardModifiers AModifiers = Qt::NoModifier)
    {
        // The key goes straight to the frame, whichever widget has the focus; Key() is the
        // counterpart for the window's own shortcuts.
        QTest::keyClick(Frame(), AKey, AModifiers);
        QApplication::processEvents();
    }
};

TEST_F(ImageCropTest, ACropDrawnWithTheMouseAndEnterIsOneStepAndSaved)
{
    Open();
    // Has to be set before the tool starts, because the first rectangle takes its size from here.
    GetAppOption()->CropSize = QSize(50, 50);
    CheckUndoRedo("crop", [&] {
        ASSERT_TRUE(ChooseOn(QPointF(200, 150), "Act_CropImage"));
        ASSERT_TRUE(Running());
        EXPECT_TRUE(Tool()->CropBar()->isVisible());
        EXPECT_FALSE(Tool()->BreakBar()->isVisible());
        // The last crop's size at the image's top-left corner.
        EXPECT_EQ(Frame()->CropRect(), QRectF(OnFrame(QPointF(100, 100)), QSizeF(50, 50)));
        // Moved 20 right and 10 down, then its bottom-right corner drawn out.
        FrameDrag(OnFrame(QPointF(125, 125)), OnFrame(QPointF(145, 135)));
        // The press at (125,125) is 25 pixels inside each of the nearest edges, so it moves the
        // rectangle instead of resizing it: (100,100) plus (20,10) gives (120,110).
        EXPECT_EQ(Frame()->CropRect(), QRectF(OnFrame(QPointF(120, 110)), QSizeF(50, 50)));
        // The corner now lies at (170,160), and the press is 2 pixels outside it, which still
        // grabs it. The corner then lands on the pointer itself, without keeping that offset: from
        // (120,110) to (250,140) is 130 x 30.
        FrameDrag(OnFrame(QPointF(172, 162)), OnFrame(QPointF(250, 140)));
        EXPECT_EQ(Frame()->CropRect(), QRectF(OnFrame(QPointF(120, 110)), OnFrame(QPointF(250, 140))));
        // Checked before Return, so the size is stored by the drag and not by the finished crop.
        EXPECT_EQ(GetAppOption()->CropSize, QSize(130, 30)) << "the size is kept for the next crop";
        FrameKey(Qt::Key_Return);
        EXPECT_FALSE(Running());
    });
    TWireComponent* image = Com("i");
    ASSERT_TRUE(image);
    EXPECT_EQ(BoundsText(image), "120,110 130x30");
    EXPECT_EQ(Worker()->ActiveGroup()->SelItems(), QList<TWireComponent*>{image});
    // Looks the image up on each call, because it runs once on the live page and once on the
    // reopened one.
    const auto check = [this](const char* AWhen) {
        const QImage* picture = Picture(Com("i"));
        ASSERT_TRUE(picture) << AWhen;
        EXPECT_EQ(picture->size(), QSize(130, 30)) << AWhen;
        EXPECT_EQ(picture->pixel(0, 0), kRed) << AWhen;
        // Green starts at page x 200 and the crop at 120, so columns 0 to 79 are red and 80 to 129
        // green. The crop ends at y 140, above the lower quarters that begin at 150, so no blue or
        // yellow can appear.
        EXPECT_EQ(picture->pixel(79, 29), kRed) << AWhen;
        EXPECT_EQ(picture->pixel(80, 0), kGreen) << AWhen;
        EXPECT_EQ(picture->pixel(129, 29), kGreen) << AWhen;
    };
    check("cropped");
    SaveAndReopen();
    EXPECT_EQ(BoundsText(Com("i")), "120,110 130x30");
    check("read back");
}

TEST_F(ImageCropTest, ASliceIntoFourIsOneStepThatUndoGivesTheImageBack)
{
    Open();
    const int count = Root()->Count();
    CheckUndoRedo("slice", [&] {
        ASSERT_TRUE(ChooseOn(QPointF(200, 150), "Act_BreakImage"));
        ASSERT_TRUE(Running());
        EXPECT_TRUE(Tool()->BreakBar()->isVisible());
        EXPECT_FALSE(Tool()->CropBar()->isVisible());
        EXPECT_TRUE(Tool()->BreakBar()->Btn_HV->isChecked());
        // This is 60 right of and 30 below the image's corner, so the widths split into 60 and 140
        // and the heights into 30 and 70.
        const QPointF at = OnFrame(QPointF(160, 130));
        FrameMouse(QEvent::MouseMove, at, Qt::NoButton);
        EXPECT_TRUE(Frame()->VertLine()->isVisible() && Frame()->HortLine()->isVisible());
        // One press and release makes the cut and ends the tool; unlike the crop drawn above, it
        // needs no Return.
        FrameMouse(QEvent::MouseButtonPress, at, Qt::LeftButton);
        FrameMouse(QEvent::MouseButtonRelease, at, Qt::NoButton);
        EXPECT_FALSE(Running());
        EXPECT_EQ(Worker()->ActiveGroup()->SelItems().size(), 4) << "the pieces are selected";
    });
    const auto check = [&](const char* AWhen) {
        EXPECT_FALSE(Com("i")) << "the pieces take the image's place";
        // Four pieces come and the image goes, hence three more components than before.
        ASSERT_EQ(Root()->Count(), count + 3);
        QList<TWireComponent*> pieces;
        for (TWireComponent* c : Root()->Items())
            if (dynamic_cast<ICropImage*>(c))
                pieces << c;
        ASSERT_EQ(pieces.size(), 4) << AWhen;
        // The corner pixels show which part of the picture a piece holds. The second piece, for
        // example, covers picture columns 60 to 199 and rows 0 to 29: it starts in red at (60,0)
        // and ends in green at (199,29).
        struct TPiece {
            const char* Bounds;
            QSize Size;
            QRgb TopLeft, BottomRight;
        } expected[] = {{"100,100 60x30", {60, 30}, kRed, kRed},
                        {"160,100 140x30", {140, 30}, kRed, kGreen},
                        {"100,130 60x70", {60, 70}, kRed, kBlue},
                        {"160,130 140x70", {140, 70}, kRed, kYellow}};
        // Runs parallel to pieces, so an index found here also picks the component. Searching by
        // bounds keeps the test independent of the order in which the pieces were added.
        QStringList found;
        for (TWireComponent* p : pieces)
            found << BoundsText(p);
        for (const TPiece& e : expected) {
            const int at = found.indexOf(QString::fromLatin1(e.Bounds));
            ASSERT_GE(at, 0) << e.Bounds << " among " << found.join(" | ").toStdString();
            const QImage* picture = Picture(pieces.at(at));
            ASSERT_TRUE(picture) << e.Bounds;
            EXPECT_EQ(picture->size(), e.Size) << e.Bounds;
            EXPECT_EQ(picture->pixel(0, 0), e.TopLeft) << e.Bounds;
            EXPECT_EQ(picture->pixel(e.Size.width() - 1, e.Size.height() - 1), e.BottomRight) << e.Bounds;
        }
    };
    check("sliced");
    SaveAndReopen();
    check("read back");
}

TEST_F(ImageCropTest, EscCancelsCtrlWEndsTheToolAndOnlyTheToolGetsKeysMeanwhile)
{
    Open(R"(<control controlID="s" controlTypeID="Shape" x="400" y="300" w="80" h="30" zOrder="1"/>)");
    // Only a picture offers the commands.
    QAction* crop = W()->findChild<QAction*>(QStringLiteral("Act_CropImage"));
    ASSERT_TRUE(crop);
    Click(QPointF(440, 315));
    EXPECT_FALSE(crop->isEnabled());
    Click(QPointF(200, 150));
    EXPECT_TRUE(crop->isEnabled());
    // The nudge puts one known step in the history. The undo at the end of the test must find
    // exactly this step on top.
    Key(Qt::Key_Right);
    ASSERT_EQ(Com("i")->X(), 101);
    // Taken after the nudge, so the reference page has the image at x 101.
    const QString before = PageDom(Worker());
    const int steps = Steps();
    ASSERT_TRUE(ChooseOn(QPointF(200, 150), "Act_CropImage"));
    ASSERT_TRUE(Running());
    const QRectF rect = Frame()->CropRect();
    // Ctrl+Z and the arrows belong to the tool now: the page and its history stay.
    FrameKey(Qt::Key_Z, Qt::ControlModifier);
    FrameKey(Qt::Key_Right);
    // The arrow moves the crop rectangle by one pixel while the image keeps its x of 101.
    EXPECT_EQ(Frame()->CropRect().left(), rect.left() + 1);
    EXPECT_EQ(Com("i")->X(), 101);
    EXPECT_EQ(Steps(), steps);
    FrameKey(Qt::Key_Escape);
    EXPECT_FALSE(Running());
    EXPECT_EQ(DomDifference(before, PageDom(Worker())).toStdString(), "");
    EXPECT_EQ(Worker()->ActiveGroup()->SelItems(), QList<TWireComponent*>{Com("i")}) << "the image is selected again";
    EXPECT_FALSE(W()->Parts().ActionListSuspended);

    // Ctrl+W ends the tool without closing the project.
    ASSERT_TRUE(ChooseOn(QPointF(200, 150), "Act_BreakImage"));
    ASSERT_TRUE(Running());
    FrameKey(Qt::Key_W, Qt::ControlModifier);
    EXPECT_FALSE(Running());
    // A worker that is still there shows that the project stayed open.
    ASSERT_TRUE(Worker());
    EXPECT_EQ(DomDifference(before, PageDom(Worker())).toStdString(), "");
    // The window's shortcuts are back.
    Area()->viewport()->setFocus();
    // Undo brings x from 101 back to 100. That proves the shortcut works again and that neither
    // run of the tool left a step of its own above the nudge.
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Com("i")->X(), 100);
}

TEST_F(ImageCropTest, TheToolBarClonesTheCroppedPartOrCopiesItWithoutChangingThePage)
{
    Open();
    GetAppOption()->CropSize = QSize(50, 50);
    const int count = Root()->Count();
    CheckUndoRedo("clone", [&] {
        ASSERT_TRUE(ChooseOn(QPointF(200, 150), "Act_CropImage"));
        // The button finishes the job on its own with the rectangle as it stands, here the
        // starting 50 x 50 at the image's corner.
        QTest::mouseClick(Tool()->CropBar()->Btn_Clone, Qt::LeftButton);
        QApplication::processEvents();
        EXPECT_FALSE(Running());
    });
    ASSERT_EQ(Root()->Count(), count + 1);
    EXPECT_EQ(BoundsText(Com("i")), "100,100 200x100") << "the image stays";
    // The new component becomes the single selected item, and that is how the test gets hold of
    // it; it lies over the image's top-left corner.
    TWireComponent* clone = Worker()->ActiveGroup()->GetSelOneItem();
    ASSERT_TRUE(clone && clone != Com("i"));
    EXPECT_EQ(BoundsText(clone), "100,100 50x50");
    ASSERT_TRUE(Picture(clone));
    EXPECT_EQ(Picture(clone)->size(), QSize(50, 50));
    EXPECT_EQ(Picture(clone)->pixel(49, 49), kRed);

    // Saving clears the modified flag first. Without this the clone step would leave the flag set,
    // and the later check could not show that copying leaves it alone.
    Key(Qt::Key_S, Qt::ControlModifier);
    ASSERT_FALSE(Worker()->CurrentPage()->IsModified());
    const QString before = PageDom(Worker());
    const int steps = Steps();
    // Emptied so that the text read below can only come from this copy.
    QGuiApplication::clipboard()->clear();
    // The point lies outside the clone, which covers 100 to 150 both ways, so the click reaches
    // the image itself.
    ASSERT_TRUE(ChooseOn(QPointF(250, 180), "Act_CropImage"));
    QTest::mouseClick(Tool()->CropBar()->Btn_Copy, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_FALSE(Running());
    EXPECT_EQ(DomDifference(before, PageDom(Worker())).toStdString(), "");
    EXPECT_EQ(Steps(), steps);
    EXPECT_FALSE(Worker()->CurrentPage()->IsModified()) << "copying leaves the page unmodified";
    const QString sheet = QGuiApplication::clipboard()->text();
    EXPECT_EQ(sheet.count(QStringLiteral("controlTypeID=\"Image\"")), 1) << sheet.toStdString();
}

TEST_F(ImageCropTest, SlicingAMirroredImageKeepsWhatItShowed)
{
    Open();
    Com("i")->SetComponentPropValue(QStringLiteral("FlipHorizontal"), true);
    ASSERT_TRUE(ChooseOn(QPointF(200, 150), "Act_BreakImage"));
    // A cut at x only, from the tool bar.
    QTest::mouseClick(Tool()->BreakBar()->Btn_H, Qt::LeftButton);
    QApplication::processEvents();
    // In this mode the cut is at x only: the horizontal line is hidden and the point's y of 130
    // plays no part, so both pieces keep the full height of 100.
    EXPECT_EQ(Frame()->BreakMode(), TBreakMode::BmH);
    EXPECT_FALSE(Frame()->HortLine()->isVisible());
    const QPointF at = OnFrame(QPointF(160, 130));
    FrameMouse(QEvent::MouseMove, at, Qt::NoButton);
    FrameMouse(QEvent::MouseButtonPress, at, Qt::LeftButton);
    FrameMouse(QEvent::MouseButtonRelease, at, Qt::NoButton);
    const QList<TWireComponent*> pieces = Worker()->ActiveGroup()->SelItems();
    ASSERT_EQ(pieces.size(), 2);
    // The order of the selection is not assumed; the piece with the left bounds is picked out and
    // the other one is taken as the right.
    TWireComponent* left = BoundsText(pieces.at(0)) == "100,100 60x100" ? pieces.at(0) : pieces.at(1);
    TWireComponent* right = left == pieces.at(0) ? pieces.at(1) : pieces.at(0);
    EXPECT_EQ(BoundsText(right), "160,100 140x100");
    // The image showed green then red across its top (mirrored): each piece, mirrored as
    // the image was, shows its part of that.
    for (TWireComponent* p : {left, right})
        EXPECT_TRUE(p->GetComponentPropValue(QStringLiteral("FlipHorizontal")).toBool());
    // The pieces hold unmirrored pixels and carry the flip as a property, so the test mirrors them
    // itself to see what the page shows.
    const QImage shownLeft = Picture(left)->mirrored(true, false);
    const QImage shownRight = Picture(right)->mirrored(true, false);
    EXPECT_EQ(shownLeft.pixel(0, 0), kGreen);
    EXPECT_EQ(shownLeft.pixel(59, 0), kGreen);
    // Mirrored, the top row shows green in columns 0 to 99 and red from 100. The right piece
    // begins at column 60, so its last green column is 99 - 60 = 39 and red starts at 40. Its
    // bottom-right corner shows blue, the picture's bottom-left quarter.
    EXPECT_EQ(shownRight.pixel(39, 0), kGreen);
    EXPECT_EQ(shownRight.pixel(40, 0), kRed);
    EXPECT_EQ(shownRight.pixel(139, 99), kBlue);
    EXPECT_EQ(GetAppOption()->ClipImageBreakMode, int(TBreakMode::BmH)) << "the mode is kept";
}

TEST_F(ImageCropTest, ACropOrSliceBesideThePictureChangesNothing)
{
    Open();
    ASSERT_TRUE(ChooseOn(QPointF(200, 150), "Act_CropImage"));
    ASSERT_TRUE(Running());
    const QString before = PageDom(Worker());
    const int steps = Steps();
    // Rectangles and points the frame would never hand over: left of, below and on the
    // far corner of the picture.
    for (const QRectF& r : {QRectF(OnFrame(QPointF(20, 100)), QSizeF(50, 50)),
                            QRectF(OnFrame(QPointF(100, 260)), QSizeF(50, 50)),
                            QRectF(OnFrame(QPointF(300, 200)), QSizeF(40, 40))})
        for (TCropMode mode : {TCropMode::CmCrop, TCropMode::CmClone, TCropMode::CmCopy})
            Tool()->DoCrop(r, mode);
    // The tool is called directly here, past the frame's own limits. The point is 20 beyond the
    // picture's far corner both ways, and the last rectangle above starts exactly on that corner,
    // where the shared area is empty.
    Tool()->DoBreak(OnFrame(QPointF(320, 220)), TBreakMode::BmVH);
    EXPECT_EQ(DomDifference(before, PageDom(Worker())).toStdString(), "");
    EXPECT_EQ(Steps(), steps);
    FrameKey(Qt::Key_Escape);
    EXPECT_FALSE(Running());
}

TEST_F(ImageCropTest, TheWheelScrollsThePageUnderTheFrameAndTheRectangleStaysOnThePicture)
{
    Open();
    // Zoomed in, the page scrolls.
    for (int i = 0; i < 10 && Worker()->ScaleValue() < 2; ++i)
        Key(Qt::Key_Equal, Qt::ControlModifier);
    const float s = Worker()->ScaleValue();
    // The later numbers rely on a scale of exactly 2, so the loop's bound of ten key presses only
    // keeps a failing zoom from running on.
    ASSERT_EQ(s, 2.0f);
    QScrollBar* bar = Area()->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0) << "the page scrolls";
    // Both bars go to their start so that the image's top-left part, where the next click lands,
    // is in view.
    bar->setValue(0);
    Area()->horizontalScrollBar()->setValue(0);
    GetAppOption()->CropSize = QSize(50, 50);
    // The image's left part is in view.
    ASSERT_TRUE(ChooseOn(QPointF(120, 120), "Act_CropImage"));
    FrameDrag(OnFrame(QPointF(125, 125)), OnFrame(QPointF(145, 135)));
    // The rectangle's place on the picture is taken a moment after a move.
    // The check below names both positions should the wait run out.
    (void)QTest::qWaitFor([&] { return Frame()->CropRect().topLeft() == OnFrame(QPointF(120, 110)); }, 5000);
    ASSERT_EQ(Frame()->CropRect().topLeft(), OnFrame(QPointF(120, 110)));
    const QPointF at = OnFrame(QPointF(120, 150));
    // An angle of -120 is one wheel notch towards the user, which scrolls down and so raises the
    // bar's value.
    QWheelEvent wheel(at, Frame()->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(Frame(), &wheel);
    QApplication::processEvents();
    ASSERT_GT(bar->value(), 0);
    EXPECT_EQ(Frame()->CropRect().topLeft(), OnFrame(QPointF(120, 110))) << "it moved with the page";
    // The crop size counts in page units: 50 units at scale 2 cover 100 frame pixels.
    EXPECT_EQ(Frame()->CropRect().size(), QSizeF(50 * s, 50 * s));
    // With Ctrl the wheel does nothing.
    const int value = bar->value();
    QWheelEvent zoom(at, Frame()->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::ControlModifier,
                     Qt::NoScrollPhase, false);
    QApplication::sendEvent(Frame(), &zoom);
    EXPECT_EQ(bar->value(), value);
    EXPECT_EQ(Worker()->ScaleValue(), s);
    FrameKey(Qt::Key_Return);
    // The result is back in page units, so neither the zoom nor the scroll shows in the bounds.
    EXPECT_EQ(BoundsText(Com("i")), "120,110 50x50");
}

TEST_F(ImageCropTest, HoldingSpaceLetsTheHandPanThePageUnderTheFrame)
{
    Open();
    for (int i = 0; i < 10 && Worker()->ScaleValue() < 2; ++i)
        Key(Qt::Key_Equal, Qt::ControlModifier);
    ASSERT_EQ(Worker()->ScaleValue(), 2.0f);
    QScrollBar* bar = Area()->verticalScrollBar();
    // Leaves room for the pan of 60 below; at the end of its range the bar would stop short.
    ASSERT_GT(bar->maximum(), 100);
    bar->setValue(0);
    Area()->horizontalScrollBar()->setValue(0);
    GetAppOption()->CropSize = QSize(40, 40);
    ASSERT_TRUE(ChooseOn(QPointF(120, 120), "Act_CropImage"));
    ASSERT_TRUE(Running());
    ASSERT_EQ(Frame()->CropRect().topLeft(), OnFrame(QPointF(100, 100)));
    // Only pressed here and released after the drag, since the frame stays suspended just while
    // the key is held.
    QTest::keyPress(Frame(), Qt::Key_Space);
    EXPECT_TRUE(Frame()->IsSuspended());
    EXPECT_TRUE(Worker()->IsDragging());
    // The hand drags the page up by 60 pixels.
    QWidget* vp = Area()->viewport();
    // Like FrameMouse, but aimed at the viewport, because the page and not the frame handles the
    // mouse while the frame is suspended.
    const auto send = [vp](QEvent::Type AType, const QPoint& AAt, Qt::MouseButtons AButtons) {
        QMouseEvent e(AType, AAt, vp->mapToGlobal(AAt), AType == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      AButtons, Qt::NoModifier);
        QApplication::sendEvent(vp, &e);
        QApplication::processEvents();
    };
    send(QEvent::MouseButtonPress, QPoint(200, 300), Qt::LeftButton);
    send(QEvent::MouseMove, QPoint(200, 270), Qt::LeftButton);
    send(QEvent::MouseMove, QPoint(200, 240), Qt::LeftButton);
    send(QEvent::MouseButtonRelease, QPoint(200, 240), Qt::NoButton);
    // The bar follows the hand pixel for pixel, 300 - 240 = 60, whatever the zoom; at scale 2 that
    // is 30 page units.
    EXPECT_EQ(bar->value(), 60);
    QTest::keyRelease(Frame(), Qt::Key_Space);
    QApplication::processEvents();
    EXPECT_FALSE(Frame()->IsSuspended());
    EXPECT_FALSE(Worker()->IsDragging());
    // Letting go of the space bar resumes the tool rather than ending it, so Escape is still
    // needed.
    EXPECT_TRUE(Running());
    EXPECT_EQ(Frame()->CropRect().topLeft(), OnFrame(QPointF(100, 100))) << "the rectangle went with the page";
    FrameKey(Qt::Key_Escape);
    EXPECT_FALSE(Running());
}

} // namespace
