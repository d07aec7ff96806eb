// The colour drop-down: pop-up placement and closing, the one update path, deferred
// updates, recent colours, PrevColors, fill kinds, layout and the swatch manager.
#include <gtest/gtest.h>

#include "Libs/KvComs/UAppStatus.h"
#include "Libs/KvComs/WireColorboxs.h"
#include "Libs/KvComs/KvColorPicker.h"
#include "Libs/KvLib/UKvGraphics.h"

#include <QComboBox>
#include <QMainWindow>
#include <QSignalSpy>
#include <QTest>
#include "support/TestSupport.h"

namespace {
// Puts a drop-down with an opaque black colour and three empty lists into a shown 600 by 700 form.
// Members are destroyed in reverse order, so the form and the widgets in it go first and the lists
// they point to last.
struct ComboFixture {
    // The lists outlive the window, as the swatch owners outlive their drop-downs.
    TColorValueList recent, fav, globalFav;
    QMainWindow form;
    TKvComboColorBox* box;
    ComboFixture()
    {
        form.resize(600, 700);
        auto* central = new QWidget;
        form.setCentralWidget(central);
        // The central widget owns the drop-down and deletes it with the form, so box is a plain
        // pointer.
        box = new TKvComboColorBox(central);
        box->move(20, 20);
        box->SetColor(0xFF000000);
        box->SetLocalRecentColors(&recent);
        box->SetProjectFavoriteColors(&fav);
        box->SetLocalFavoriteColors(&globalFav);
        form.show();
        // Qt gives keyboard focus to a widget only in the active window, and the hover test below
        // moves the focus.
        QApplication::setActiveWindow(&form);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&form));
    }
    // Returns the first square with this colour, or null if the palette has none. The tests open
    // the pop-up before calling it, because the squares are made at the first opening.
    TColorBlock* paletteBlock(TColorRef c)
    {
        for (TColorBlock* b : box->ColorGrid()->Items())
            if (b->Color == c)
                return b;
        return nullptr;
    }
};
} // namespace

TEST(ComboColorBox, ClickOpensAndClosesThePopupAndRegistersIt)
{
    ComboFixture f;
    QSignalSpy closed(f.box, &TKvComboColorBox::CloseBox);
    QSignalSpy popped(f.box, &TKvComboColorBox::PopupBox);
    QTest::mouseClick(f.box, Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_TRUE(f.box->IsPopupVisible());
    EXPECT_EQ(popped.count(), 0) << "a click opens without the popup event";
    EXPECT_TRUE(ColorsManager().IsPopup());
    EXPECT_EQ(f.box->PopupWidget()->parentWidget(), &f.form);
    // The pop-up is a child of the form, not a window of its own, so its position is in form
    // coordinates: directly below the drop-down and flush with its left edge.
    EXPECT_EQ(f.box->PopupWidget()->pos(), f.box->mapTo(&f.form, QPoint(0, f.box->height())));
    // The click is a toggle. Closing must also take the pop-up out of ColorsManager(), which would
    // otherwise still report one as open.
    QTest::mouseClick(f.box, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_FALSE(f.box->IsPopupVisible());
    EXPECT_EQ(closed.count(), 1);
    EXPECT_FALSE(ColorsManager().IsPopup());
}

TEST(ComboColorBox, OutsidePressAndFormResizeClose)
{
    ComboFixture f;
    f.box->Popup(true);
    TFormUIManager* hooks = TRootUI::Manager();
    ASSERT_NE(hooks, nullptr);
    QSignalSpy closed(f.box, &TKvComboColorBox::CloseBox);
    // The hook takes form coordinates, which match the pop-up's geometry because the form is its
    // parent.
    const QPoint inside = f.box->PopupWidget()->geometry().center();
    hooks->ExecHookMouseDown(Qt::LeftButton, {}, inside.x(), inside.y());
    // The drop-down starts near (20, 20), so this press lands on it. It must not count as outside,
    // since the drop-down handles its own clicks by toggling.
    hooks->ExecHookMouseDown(Qt::LeftButton, {}, 25, 25); // the drop-down itself
    EXPECT_TRUE(f.box->IsPopupVisible());
    hooks->ExecHookMouseDown(Qt::LeftButton, {}, 590, 5);
    EXPECT_FALSE(f.box->IsPopupVisible());
    EXPECT_EQ(closed.count(), 1);
    f.box->Popup(true);
    hooks->ExecHookFormResize();
    EXPECT_FALSE(f.box->IsPopupVisible());
    EXPECT_EQ(closed.count(), 2);
    // The hooks are gone with the pop-up.
    hooks->ExecHookFormResize();
    EXPECT_EQ(closed.count(), 2);
}

TEST(ComboColorBox, PopupFlipsAboveAndKeepsInsideTheForm)
{
    ComboFixture f;
    // At (560, 680) in a 600 by 700 form there is too little room both below and to the right, so
    // one placement tests the flip and the shift together.
    f.box->move(560, 680);
    f.box->Popup(false);
    const QRect g = f.box->PopupWidget()->geometry();
    const QPoint at = f.box->mapTo(&f.form, QPoint(0, 0));
    // QRect::bottom() and right() give the last pixel inside, hence the + 1: the pop-up ends
    // exactly where the drop-down begins.
    EXPECT_EQ(g.bottom() + 1, at.y());
    EXPECT_EQ(g.right() + 1, f.form.width());
}

// A form reaching past the screen's right or bottom edge: a click on a box near that edge
// opens the whole pop-up on the screen, inside the form, and leaves the box uncovered.
TEST(ComboColorBox, PopupOpensOnTheScreenWhenTheFormReachesPastIt)
{
    ComboFixture f;
    ASSERT_EQ(f.form.size(), QSize(600, 700));
    const QRect screen = f.form.screen()->availableGeometry();
    // bottomRight() is the last pixel of the screen, so one more in both directions gives the
    // first point past it. The offsets below are subtracted from that point.
    const QPoint corner = screen.bottomRight() + QPoint(1, 1);
    // In the first case the form starts 500 left of and above the corner. Being 600 by 700, it
    // reaches 100 pixels past the right edge and 200 past the bottom one.
    struct {
        const char* name;
        // Top lefts of the form and the box, left of and above the screen's bottom right corner.
        QPoint formFromCorner, boxFromCorner;
    } cases[] = {
        {"past the right and bottom edges", QPoint(500, 500), QPoint(f.box->width() + 10, 40)},
        {"past the bottom edge", QPoint(screen.width() - 40, 600), QPoint(screen.width() - 140, 40)},
        {"past the right edge", QPoint(300, screen.height()), QPoint(f.box->width() + 10, screen.height() - 40)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QPoint formAt = corner - c.formFromCorner;
        f.form.move(formAt);
        // The window system may carry out the move later, and the next step maps global positions
        // through the form, so the form has to have arrived first.
        ASSERT_TRUE(testsupport::waitUntil([&] { return f.form.pos() == formAt; }));
        // move() takes coordinates in the parent, while the wanted position is given on the
        // screen.
        f.box->move(f.box->parentWidget()->mapFromGlobal(corner - c.boxFromCorner));
        const QRect box = GlobalRect(f.box);
        ASSERT_TRUE(screen.contains(box) && GlobalRect(&f.form).contains(box)) << "the box itself shows";
        QTest::mouseClick(f.box, Qt::LeftButton, {}, QPoint(5, 5));
        ASSERT_TRUE(f.box->IsPopupVisible());
        const QRect popup = GlobalRect(f.box->PopupWidget());
        EXPECT_TRUE(screen.contains(popup)) << popup.x() << "," << popup.y() << " " << popup.width() << "x"
                                            << popup.height();
        EXPECT_TRUE(GlobalRect(&f.form).contains(popup));
        EXPECT_FALSE(popup.intersects(box)) << "the box stays uncovered";
        // The pop-up must be closed before the next case, whose click would otherwise close it
        // instead of opening it.
        QTest::mouseClick(f.box, Qt::LeftButton, {}, QPoint(5, 5));
        ASSERT_FALSE(f.box->IsPopupVisible());
    }
}

TEST(ComboColorBox, ChoosingASwatchCommitsAndFillsPrevColors)
{
    ComboFixture f;
    TColorValueList owner;
    // Three different colours, so that finding the same red in all of them afterwards proves the
    // choice overwrote them.
    for (int i = 0; i < 3; ++i) {
        owner.push_back(std::make_unique<TColorValue>());
        owner.back()->Color = 0xFF000000u + i;
    }
    f.box->SetPrevColors(owner);
    QSignalSpy changed(f.box, &TKvComboColorBox::Changed);
    f.box->Popup(false);
    TColorBlock* red = f.paletteBlock(RGBColor(255, 0, 0));
    ASSERT_NE(red, nullptr);
    // One choice has to reach the colour, the hexadecimal field, the colour shower, PrevColors and
    // the recent list, with a single Changed for the lot.
    red->SetSelected(true); // not by mouse: runs at once
    EXPECT_EQ(f.box->Color(), 0xFFFF0000u);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(f.box->ColorEdit()->text(), "FF0000");
    EXPECT_EQ(f.box->ColorShower()->Color(), 0xFFFF0000u);
    for (const auto& v : f.box->PrevColors())
        EXPECT_EQ(v->Color, 0xFFFF0000u);
    ASSERT_EQ(f.recent.size(), 1u);
    // Choosing red again must not add a second recent entry. The recent row marks the entry that
    // matches the current colour.
    red->SetSelected(true);
    EXPECT_EQ(f.recent.size(), 1u) << "the same colour once in the recent row";
    EXPECT_EQ(f.box->RecentColorSelector()->SelectedBlock(), f.box->RecentColorSelector()->Items()[0]);
}

// The palette's squares wait for the first opening; what was set before then is marked
// as if they had always been there (the last colour set that has a square), and a click
// on a square then picks its colour.
TEST(ComboColorBox, PaletteSquaresAreMadeAtTheFirstOpeningAndPickAsBefore)
{
    ComboFixture f;
    f.box->SetColor(0xFFFF0000);
    f.box->SetColor(0xFF010203); // no square of its own: red stays marked
    EXPECT_TRUE(f.box->ColorGrid()->findChildren<TColorBlock*>().isEmpty()) << "made before the box was opened";
    QTest::mouseClick(f.box, Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_TRUE(f.box->IsPopupVisible());
    const QList<TColorBlock*> squares = f.box->ColorGrid()->findChildren<TColorBlock*>();
    // One square for each palette entry shows that the first opening made the whole set, and made
    // it once.
    ASSERT_EQ(squares.size(), PaletteLayout().size());
    for (TColorBlock* b : squares)
        ASSERT_TRUE(b->isVisible());
    ASSERT_NE(f.box->ColorGrid()->SelectedBlock(), nullptr);
    EXPECT_EQ(f.box->ColorGrid()->SelectedBlock(), f.paletteBlock(RGBColor(255, 0, 0)));
    // Marking red while the squares are made must not feed back into the colour, which stays at
    // the value set last.
    EXPECT_EQ(f.box->Color(), 0xFF010203u);

    QSignalSpy changed(f.box, &TKvComboColorBox::Changed);
    // 0x33, 0x66 and 0x99 are 51, 102 and 153, all multiples of 51, so the colour cube holds this
    // colour.
    TColorBlock* blue = f.paletteBlock(RGBColor(0x33, 0x66, 0x99));
    ASSERT_NE(blue, nullptr);
    QTest::mouseClick(blue, Qt::LeftButton, {}, QPoint(5, 5));
    // A mouse choice is applied later from the event loop, so the results can be read only once
    // nothing is pending.
    ASSERT_TRUE(testsupport::waitUntil([&] { return !f.box->IsUpdatePending(); }));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(f.box->Color(), 0xFF336699u);
    EXPECT_EQ(f.box->ColorGrid()->SelectedBlock(), blue);
    EXPECT_EQ(f.box->ColorEdit()->text(), "336699");
}

TEST(ComboColorBox, MouseChoicesAreDeferredAndTheLastOneWins)
{
    ComboFixture f;
    f.box->Popup(false);
    QSignalSpy changed(f.box, &TKvComboColorBox::Changed);
    QTest::mouseClick(f.paletteBlock(RGBColor(255, 0, 0)), Qt::LeftButton, {}, QPoint(5, 5));
    // The click has only stored an update. A second click before it runs replaces it, so red is
    // never committed and one Changed arrives with blue.
    EXPECT_TRUE(f.box->IsUpdatePending());
    EXPECT_EQ(changed.count(), 0);
    QTest::mouseClick(f.paletteBlock(RGBColor(0, 0, 255)), Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_TRUE(testsupport::waitUntil([&] { return !f.box->IsUpdatePending(); }));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(f.box->Color(), 0xFF0000FFu);
}

TEST(ComboColorBox, OpacityAndNoColour)
{
    ComboFixture f;
    f.box->SetColor(0xFF336699);
    QSignalSpy changed(f.box, &TKvComboColorBox::Changed);
    f.box->AlphaWorker()->AlphaEdit()->setText("50");
    QTest::keyClick(f.box->AlphaWorker()->AlphaEdit(), Qt::Key_Return);
    // 50 percent of 255 is 127.5, which rounds to 128. The red, green and blue parts stay as they
    // were.
    EXPECT_EQ(qAlpha(f.box->Color()), 128);
    EXPECT_EQ(f.box->Color() & 0xFFFFFFu, 0x336699u);
    // A value committed with the keyboard is applied at once, so no wait is needed here, unlike
    // after the mouse click below.
    EXPECT_EQ(changed.count(), 1);
    f.box->show();
    f.box->Popup(false);
    QTest::mouseClick(f.box->NullColorButton(), Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_TRUE(testsupport::waitUntil([&] { return !f.box->IsUpdatePending(); }));
    // No colour is expressed as an opacity of 0.
    EXPECT_EQ(qAlpha(f.box->Color()), 0);
}

TEST(ComboColorBox, SetColorValueWithTheSameColourOnlyResetsTheFillKind)
{
    ComboFixture f;
    f.box->SetColor(0xFF112233);
    TFillGradient g;
    g.Color = 0xFF000000;
    g.Color1 = 0xFFFFFFFF;
    f.box->SetGradient(g);
    ASSERT_EQ(f.box->FillKind(), TColorFillKind::ftGradient);
    // Read after SetGradient, because the selected stop may have replaced the colour set before.
    // The comparison needs the colour the box holds now.
    const TAlphaColor now = f.box->Color();
    QSignalSpy changed(f.box, &TKvComboColorBox::Changed);
    TColorValue v;
    v.Color = now;
    // An equal colour takes a path without Changed, yet the fill kind must still go back to solid.
    f.box->SetColorValue(&v);
    EXPECT_EQ(f.box->FillKind(), TColorFillKind::ftSolid);
    EXPECT_EQ(changed.count(), 0);
    TColorValue out;
    f.box->GetColorValue(&out);
    EXPECT_EQ(out.Color, now);
    // A null target is accepted and ignored.
    f.box->GetColorValue(nullptr);
}

TEST(ComboColorBox, SwitchingToSolidTakesTheSelectedStopColour)
{
    ComboFixture f;
    TFillGradient g;
    g.Color = 0xFF0000FF;
    g.Color1 = 0xFF00FF00;
    f.box->SetGradient(g);
    // The end stop is selected, so the solid colour has to be its green and not the blue of the
    // start stop.
    f.box->GradientWorker()->SetIsStartPointSelected(false);
    f.box->FillKindCombobox()->setCurrentIndex(0);
    // QComboBox sends activated only for a choice made by the user, not for setCurrentIndex, so
    // the signal is sent by hand to act as that choice.
    Q_EMIT f.box->FillKindCombobox()->activated(0);
    EXPECT_EQ(f.box->FillKind(), TColorFillKind::ftSolid);
    EXPECT_EQ(f.box->Color(), 0xFF00FF00u);
}

TEST(ComboColorBox, PickerWidensOrNarrowsTheOpacityEditor)
{
    ComboFixture f;
    EXPECT_EQ(f.box->AlphaWorker()->width(), 120);
    // The picker takes 16 pixels from the opacity editor, 120 - 104, and gives them back when it
    // is hidden.
    f.box->SetShowPicker(true);
    EXPECT_EQ(f.box->AlphaWorker()->width(), 104);
    // The pop-up is closed, so isVisible() would be false either way. isHidden() tells whether the
    // picker itself was hidden.
    EXPECT_FALSE(f.box->Picker()->isHidden());
    f.box->SetShowPicker(false);
    EXPECT_EQ(f.box->AlphaWorker()->width(), 120);
    EXPECT_TRUE(f.box->Picker()->isHidden());
}

TEST(ComboColorBox, LayoutHeights)
{
    struct Case {
        const char* name;
        bool recent, gradientAllowed, favourites;
        TKvColorBoxExpandModes modes;
        int height;
        int advY;
    };
    using M = TKvColorBoxExpandMode;
    // The plain layout is 270 high. Recent colours add 20, and leaving out the gradient choice
    // saves 32. The advanced panel adds 138, for 408. The favourite switches add 50, for 320, one
    // open list makes it 370 and both make it 410. advY is the end of the fixed part, so it moves
    // with the first two options but not with the open sections.
    const Case cases[] = {
        {"plain", false, true, false, {}, 270, 270},
        {"with recent colours", true, true, false, {}, 290, 290},
        {"no gradient", false, false, false, {}, 238, 238},
        {"advanced panel", false, true, false, M::emAdvance, 270 + 128 + 20 - 10, 270},
        {"favourite switches, nothing open", false, true, true, {}, 270 + 10 + 40, 270},
        {"project favourites open", false, true, true, M::emFavorite, 270 + 20 + 50 + 20 + 10, 270},
        {"both favourites open", false, true, true, M::emFavorite | M::emGlobalFavorite, 270 + 20 + 50 + 20 + 40 + 10, 270},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ComboFixture f;
        f.box->ShowRecentColors = c.recent;
        f.box->ShowFavoriteolors = c.favourites;
        f.box->SetIsUseGradient(c.gradientAllowed);
        f.box->SetExpandModes(c.modes);
        // The layout is read without opening the pop-up, so it has to be up to date as soon as the
        // options are set.
        EXPECT_EQ(f.box->PopupWidget()->height(), c.height);
        EXPECT_EQ(f.box->AdvPanel()->y(), c.advY);
        // isVisibleTo() answers whether the switch would show if the pop-up were open, which it is
        // not here.
        EXPECT_EQ(f.box->ProjectFavSwitch()->isVisibleTo(f.box->PopupWidget()), c.favourites);
    }
}

TEST(ComboColorBox, MoreButtonTogglesTheAdvancedSection)
{
    ComboFixture f;
    f.box->Popup(false);
    QSignalSpy modes(f.box, &TKvComboColorBox::ExpandModeChange);
    QTest::mouseClick(f.box->MoreButton(), Qt::LeftButton, {}, QPoint(5, 5));
    // The button changes ExpandModes(), and the panel follows in the pop-up that is already open,
    // with one report for the change.
    EXPECT_TRUE(f.box->ExpandModes().testFlag(TKvColorBoxExpandMode::emAdvance));
    EXPECT_TRUE(f.box->AdvPanel()->isVisible());
    EXPECT_EQ(modes.count(), 1);
}

TEST(ComboColorBox, CopyPutsTheHexDigitsOnTheClipboard)
{
    ComboFixture f;
    f.box->SetColor(0xFFA0B0C0);
    f.box->Popup(false);
    QTest::mouseClick(f.box->CopyButton(), Qt::LeftButton, {}, QPoint(5, 5));
    // The copied text is the six digits, without a number sign and without the opacity.
    EXPECT_EQ(GetClipboardText(), "A0B0C0");
}

TEST(ComboColorBox, ColoursManagerClosesTheOpenPopup)
{
    ComboFixture f;
    f.box->Popup(false);
    QSignalSpy closed(f.box, &TKvComboColorBox::CloseBox);
    // Closing from outside must still send CloseBox, so that the owner learns of it as after a
    // click.
    ColorsManager().Close();
    EXPECT_FALSE(f.box->IsPopupVisible());
    EXPECT_EQ(closed.count(), 1);
}

TEST(ComboColorBox, HoverPreviewsUnlessTheHexFieldIsEditing)
{
    ComboFixture f;
    f.box->SetColor(0xFF000000);
    f.box->Popup(false);
    TColorBlock* blue = f.paletteBlock(RGBColor(0, 0, 255));
    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    // Hovering changes the shower and the hexadecimal field, while Color() keeps the committed
    // value.
    QApplication::sendEvent(blue, &enter);
    EXPECT_EQ(f.box->ColorShower()->Color(), 0xFF0000FFu);
    EXPECT_EQ(f.box->ColorEdit()->text(), "0000FF");
    EXPECT_EQ(f.box->Color(), 0xFF000000u) << "a preview changes nothing else";
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(blue, &leave);
    f.box->ColorEdit()->setFocus();
    // The focus event is sent as well as setFocus(), so the field starts editing even where the
    // platform does not hand over the focus.
    QFocusEvent in(QEvent::FocusIn, Qt::OtherFocusReason);
    QApplication::sendEvent(f.box->ColorEdit(), &in);
    TColorBlock* red = f.paletteBlock(RGBColor(255, 0, 0));
    QApplication::sendEvent(red, &enter);
    // A preview now would overwrite the text being typed, so hovering red must leave the shower
    // alone.
    EXPECT_NE(f.box->ColorShower()->Color(), 0xFFFF0000u);
}

TEST(ComboColorBox, GradientStopSelectionCommitsItsColour)
{
    ComboFixture f;
    TFillGradient g;
    g.Color = 0xFF0000FF;
    g.Color1 = 0x80FF0000;
    f.box->SetGradient(g);
    QSignalSpy changed(f.box, &TKvComboColorBox::Changed);
    // Selecting a stop is a commit: the box takes the stop's colour and opacity, reports once and
    // stays a gradient.
    f.box->GradientWorker()->SetIsStartPointSelected(false);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(f.box->Color(), 0x80FF0000u);
    // 0x80 is 128 / 255, about 0.502. The editor works in whole percent, so it holds 50 and
    // returns exactly 0.5, while the colour keeps 0x80.
    EXPECT_FLOAT_EQ(f.box->AlphaWorker()->GetValue(), 0.5f);
    EXPECT_EQ(f.box->FillKind(), TColorFillKind::ftGradient);
}
