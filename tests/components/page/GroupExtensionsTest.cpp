// Container bases: panels (background, clipping, relative children) and pop-up kinds that
// stay closed until group editing, preview or an interaction opens them.
#include <gtest/gtest.h>

#include "CanvasFake.h"
#include "PageTestSupport.h"
#include "TextKinds.h"
#include "components/model/UWireFactory.h"

#include <QImage>
#include <QPainter>

namespace {
// Builds panels and pop-ups on a fake canvas, either singly as new components or from page XML,
// and checks their state and the pixels they paint. A pop-up switches between two states: opening
// saves its bounds and stretches it over the page, closing puts the saved bounds back and hides
// its children. Editing, preview and interactions are checked through that same pair of states.
// Each test makes its own canvas, so the tests share only the environment that the fixture
// prepares.
class GroupExtensions : public ::testing::Test {
protected:
    // Runs before each test, so EnsureTextEnvironment has to bear repeated calls.
    void SetUp() override { EnsureTextEnvironment(); }
};

// Creates the component by its type name under the canvas root, then runs the new-component hook,
// so the tests see it as a freshly added one. T must be the class registered for AType or a base
// of it, because the cast result is used at once.
template <typename T>
T* Add(FakeCanvasLayer& ACanvas, const QString& AType)
{
    auto* c = qobject_cast<T*>(TWireFactory::CreateComponent(AType, ACanvas.Root.get(), &ACanvas, -1));
    c->doAfterNewComCreated();
    return c;
}

TEST_F(GroupExtensions, ANewPanelClipsAndPlacesItsChildrenRelativeToItself)
{
    FakeCanvasLayer canvas;
    auto* panel = Add<TTestPanelCom>(canvas, QStringLiteral("Panel"));
    // The test sets none of the values checked from here to the minimum size; they are what a new
    // panel starts with.
    EXPECT_EQ(panel->Size(), QSizeF(300, 300));
    EXPECT_TRUE(panel->flags() & QGraphicsItem::ItemClipsChildrenToShape);
    EXPECT_EQ(panel->ChildrenCoordinateMode(), TGroupChildCoordinateMode::cmRelative);
    EXPECT_FALSE(panel->IsChildrenLayoutAutoSize());
    EXPECT_TRUE(panel->IsAllowEmpty());
    EXPECT_EQ(panel->BorderColor(), 0xFF666666u);
    EXPECT_EQ(panel->MinSize(), QSizeF(4, 4));
    // The editing rectangle of a relative panel is its own area.
    panel->SetPoisition(50, 60);
    EXPECT_EQ(panel->GetEditingRect(), QRectF(50, 60, 300, 300));
}

TEST_F(GroupExtensions, PanelBackgroundIsDrawnUnlessItsColourIsZero)
{
    FakeCanvasLayer canvas;
    auto* panel = Add<TTestPanelCom>(canvas, QStringLiteral("Panel"));
    panel->SetSize(QSizeF(40, 40));
    // The image starts out blue, so a blue pixel means that nothing was painted there. With radius
    // 15 the corner arc is centred on (15, 15); the middle of pixel (1, 1) lies about 19 away from
    // it, outside the arc, and stays blue.
    const struct { TAlphaColor color; bool visible; float radius; QRgb centre; QRgb corner; } cases[] = {
        { 0xFFFF0000u, true, 0, qRgb(255, 0, 0), qRgb(255, 0, 0) },
        { 0xFFFF0000u, true, 15, qRgb(255, 0, 0), qRgb(0, 0, 255) },   // the round corner leaves the corner
        { 0x00000000u, true, 0, qRgb(0, 0, 255), qRgb(0, 0, 255) },
        { 0xFFFF0000u, false, 0, qRgb(0, 0, 255), qRgb(0, 0, 255) },
    };
    for (const auto& k : cases) {
        panel->SetColor(k.color);
        panel->SetBackgroundVisible(k.visible);
        panel->SetRadius(k.radius);
        // Without the border, only the background decides the colour of pixel (1, 1).
        panel->SetBorderVisible(false);
        QImage img(40, 40, QImage::Format_RGB32);
        img.fill(Qt::blue);
        {
            // The inner scope ends the painter before the pixels are read.
            QPainter p(&img);
            panel->paint(&p, nullptr, nullptr);
        }
        EXPECT_EQ(img.pixel(20, 20), k.centre) << std::hex << k.color << " " << k.radius;
        EXPECT_EQ(img.pixel(1, 1), k.corner) << std::hex << k.color << " " << k.radius;
    }
}

TEST_F(GroupExtensions, PopupKindsOpenToThePageWhileEditedAndCloseAfterwards)
{
    FakeCanvasLayer canvas;
    Load(canvas, Ctl("P", "PopupMenu", 100, 120, 46, 46, 0,
                     "<groupChildrenDescriptors>" + Ctl("L", "Button", 10, 10, 80, 20, 0) + "</groupChildrenDescriptors>"));
    auto* popup = qobject_cast<TTestPopupKindCom*>(canvas.Root->GetComByID("P", false));
    ASSERT_NE(popup, nullptr);
    ASSERT_EQ(popup->Count(), 1);
    TWireComponent* child = popup->Items().front();
    // Loaded closed: 46 x 46, children hidden.
    EXPECT_EQ(popup->Size(), QSizeF(46, 46));
    EXPECT_FALSE(child->isVisible());
    EXPECT_FALSE(popup->IsOpened());
    EXPECT_EQ(popup->SizeModes(), TComSizeModes());

    popup->SetIsEditing(true);
    EXPECT_TRUE(popup->IsOpened());
    // Opening replaces the 46 x 46 bounds at (100, 120) with the whole page.
    EXPECT_EQ(QRectF(popup->X(), popup->Y(), popup->Width(), popup->Height()), QRectF(0, 0, 1200, 800));
    EXPECT_TRUE(child->isVisible());
    EXPECT_TRUE(child->HitTest());
    // Opening again keeps the saved bounds.
    popup->Open();
    // If the second Open saved the current bounds, this would be (0, 0, 1200, 800) and closing
    // could no longer restore the pop-up.
    EXPECT_EQ(popup->OldBound(), QRectF(100, 120, 46, 46));

    popup->SetIsEditing(false);
    EXPECT_FALSE(popup->IsOpened());
    EXPECT_EQ(QRectF(popup->X(), popup->Y(), popup->Width(), popup->Height()), QRectF(100, 120, 46, 46));
    EXPECT_FALSE(child->isVisible());
    EXPECT_FALSE(child->HitTest());
    // Closing a closed pop-up does nothing.
    popup->SetPoisition(5, 5);
    popup->Close();
    // Had the second Close applied the saved bounds again, the pop-up would have jumped back to
    // (100, 120).
    EXPECT_EQ(QPointF(popup->X(), popup->Y()), QPointF(5, 5));
}

TEST_F(GroupExtensions, PreviewAndInteractionsOpenAndLeavingPreviewCloses)
{
    FakeCanvasLayer canvas;
    // The locked button K is a sibling of the pop-up, not its child, so it shows what closing does
    // to the rest of the page.
    Load(canvas, Ctl("P", "PopupMenu", 10, 10, 46, 46, 0,
                     "<groupChildrenDescriptors>" + Ctl("L", "Button", 1, 1, 20, 20, 0) + "</groupChildrenDescriptors>")
                     + Ctl("K", "Button", 300, 300, 20, 20, 1, "<locked>True</locked>"));
    auto* popup = qobject_cast<TTestPopupKindCom*>(canvas.Root->GetComByID("P", false));
    TWireComponent* locked = canvas.Root->GetComByID("K", false);
    ASSERT_NE(popup, nullptr);
    popup->SetIsPreview(true);
    EXPECT_TRUE(popup->flags() & QGraphicsItem::ItemClipsChildrenToShape);
    popup->BeforeInteraction();
    EXPECT_TRUE(popup->IsOpened());
    EXPECT_TRUE(popup->Items().front()->IsShow());
    // No explicit Close here: leaving preview must close the pop-up and also end the clipping that
    // preview turned on.
    popup->SetIsPreview(false);
    EXPECT_FALSE(popup->IsOpened());
    EXPECT_FALSE(popup->flags() & QGraphicsItem::ItemClipsChildrenToShape);
    // Closing stops locked siblings from taking hits.
    EXPECT_FALSE(locked->HitTest());

    popup->Open();
    // The call closes the open pop-up itself and answers true.
    EXPECT_TRUE(popup->doBeforeSkipPage());
    EXPECT_FALSE(popup->IsOpened());
}

TEST_F(GroupExtensions, ClosedPopupShowsItsCaptionOutsideItsBoundsAndEditsIt)
{
    FakeCanvasLayer canvas;
    auto* popup = Add<TTestPopupKindCom>(canvas, QStringLiteral("PopupMenu"));
    popup->SetPoisition(200, 200);
    // The hit area and the drawn area cover the caption below.
    EXPECT_EQ(popup->GetAbsoluteRect(), QRectF(200 - 1 - 50, 200 - 1, 46 + 2 + 100, 46 + 2 + 40));
    EXPECT_TRUE(popup->boundingRect().contains(QRectF(-50, 50, 146, 30)));

    IComTextInputer* input = popup;
    EXPECT_EQ(input->GetTextPropName(), "Caption");
    EXPECT_FALSE(input->IsMultiLineText());
    EXPECT_EQ(input->GetInputKind(), 1);
    // Text entered through the input interface lands in the Caption property, and both ways of
    // reading it must agree.
    input->SetInputText(QStringLiteral("Menu one"));
    EXPECT_EQ(popup->Caption(), "Menu one");
    EXPECT_EQ(input->GetInputText(), "Menu one");

    // The painter's origin is moved to (100, 100), because the caption reaches 50 to the left of
    // the pop-up. Its area, -50 to 96 across and 50 to 80 down, then falls on columns 50 to 196
    // and rows 150 to 180.
    QImage img(300, 300, QImage::Format_RGB32);
    img.fill(Qt::white);
    {
        QPainter p(&img);
        p.translate(100, 100);
        popup->paint(&p, nullptr, nullptr);
    }
    // The thumbnail's frame inside, the caption's ink below the bounds.
    int ink = 0;
    for (int y = 100 + 50; y < 100 + 80; ++y)
        for (int x = 50; x < 250; ++x)
            ink += qGray(img.pixel(x, y)) < 128 ? 1 : 0;
    // A low threshold on dark pixels proves that text was drawn without depending on the exact
    // glyph shapes.
    EXPECT_GT(ink, 10);
    // Column 100 is the pop-up's left edge and row 123 is half of its height of 46, so this pixel
    // belongs to the frame.
    EXPECT_LT(qGray(img.pixel(100, 123)), 200);

    // While open for editing, nothing of the closed look is drawn.
    popup->SetIsEditing(true);
    img.fill(Qt::white);
    {
        QPainter p(&img);
        popup->paint(&p, nullptr, nullptr);
    }
    // Painted without the shift this time, so (23, 23) is the middle of the closed 46 x 46 area.
    EXPECT_EQ(img.pixel(23, 23), QColor(Qt::white).rgb());
    popup->SetIsEditing(false);

    // The inspector greys out what a pop-up cannot use.
    canvas.Editor.Calls.clear();
    // The fake editor's call list was emptied just before, so a match can only come from this
    // call.
    popup->SetPropInitiaToInspector();
    for (const char* name : { "SizeLocked", "ExternalURL", "IsCommentCom", "IsShow", "Alpha100" })
        EXPECT_TRUE(canvas.Editor.Calls.contains(QStringLiteral("enable:%1=0").arg(name))) << name;
}

TEST_F(GroupExtensions, ChildableGroupsCreateTheirChildrenWhenAdded)
{
    // Counts the calls to the child-creating hook instead of making children.
    class TTwoChildPanel : public TTestPanelCom {
    public:
        int Calls = 0;
    protected:
        void doCreateNewComChildren() override { ++Calls; }
    };
    FakeCanvasLayer canvas;
    // Created by its C++ class, since this local type is not registered with the factory here.
    TTwoChildPanel* panel = CreateWireComponent<TTwoChildPanel>(canvas.Root.get(), QStringLiteral("Panel"), &canvas, -1);
    panel->DoCreatedAsNewCom();
    EXPECT_EQ(panel->Calls, 1);
    EXPECT_TRUE(panel->IsAllowEmpty());
}

TEST_F(GroupExtensions, APopupWhoseLayoutFollowsItsChildrenKeepsItsBoundsWhenClosed)
{
    FakeCanvasLayer canvas;
    auto* popup = Add<TTestPopupKindCom>(canvas, QStringLiteral("PopupMenu"));
    popup->SetPoisition(30, 40);
    // Must come before Open, which is when the bounds would otherwise be saved.
    popup->SetIsChildrenLayoutAutoSize(true);
    popup->Open();
    EXPECT_TRUE(popup->OldBound().isEmpty());
    popup->Close();
    EXPECT_FALSE(popup->IsOpened());
    // With no saved bounds, Close must leave the size alone; applying the empty rectangle would
    // shrink the pop-up to nothing.
    EXPECT_GT(popup->Width(), 0);
    EXPECT_GT(popup->Height(), 0);
}

} // namespace
