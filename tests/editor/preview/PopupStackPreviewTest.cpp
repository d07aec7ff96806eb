// Pop-ups, stack panels and image sliders in the preview on the editor's canvas, driven by
// real presses on the canvas view: a button opens a pop-up, clicks inside keep it, clicks
// outside close it; a button switches a stack panel; the slider's marks and swipes move it;
// pictures added to a slider come off again with one undo.
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include "ContainerFakes.h"
#include "PreviewTestSupport.h"
#include "components/kinds/UWirePopupPanels.h"
#include "components/kinds/UWireScrollView.h"
#include "components/kinds/UWireStackPanels.h"
#include "components/kinds/UWireContentPanel.h"
#include "components/kinds/factory/UWireKindTable.h"
#include "components/model/UWireRootGroup.h"
#include "editor/canvas/UUndoManager.h"
#include "support/PointerMoves.h"
#include "support/TestSupport.h"

#include <QBuffer>
#include <QTemporaryDir>

namespace {

class PopupStackPreview : public TPlayerFixture {
public:
    void SetUp() override
    {
        TPlayerFixture::SetUp();
        // The real kinds for this test (the suite's other tests use stand-ins).
        RegisterWireKinds();
        LoadControls(PreviewCtl(QStringLiteral("BTN"), QStringLiteral("Button"), 40, 40, 120, 40, 0));
        for (TWireComponent* c : AllComs())
            c->SetIsPreview(false);
        Btn = Com(QStringLiteral("BTN"));
        ASSERT_NE(Btn, nullptr);
    }
    void TearDown() override
    {
        if (Worker)
            Worker->SetIsPreview(false);
        TPlayerFixture::TearDown();
        RegisterContainerFakes();
    }
    TWireComList AllComs() const
    {
        TWireComList all;
        Worker->GetRootGroup()->GetAllChildComs(all);
        return all;
    }
    TWireComponent* Place(const QString& AType, const QPointF& APos)
    {
        return Worker->GetRootGroup()->CreateNewCom(AType, APos, QString());
    }
    void StartPreview() { Worker->SetIsPreview(true); }
    QPoint ViewPoint(const QPointF& APagePoint) const
    {
        return Area->mapFromScene(Worker->GetRootGroup()->mapToScene(APagePoint));
    }
    void ClickAt(const QPointF& APagePoint)
    {
        const QPoint at = ViewPoint(APagePoint);
        MovePointer(Area->viewport(), at);
        QTest::mouseClick(Area->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    }
    void DragBy(const QPointF& AFrom, double ADx)
    {
        const QPoint from = ViewPoint(AFrom);
        const QPoint to = ViewPoint(AFrom + QPointF(ADx, 0));
        MovePointer(Area->viewport(), from);
        QTest::mousePress(Area->viewport(), Qt::LeftButton, Qt::NoModifier, from);
        QTest::mouseMove(Area->viewport(), to);
        QTest::mouseRelease(Area->viewport(), Qt::LeftButton, Qt::NoModifier, to);
    }
    // Lets every running animation end.
    void Settle()
    {
        for (int i = 0; i < 10; ++i)
            Advance(100);
        QCoreApplication::processEvents();
    }
    TWireComponent* Btn = nullptr;
};

TEST_F(PopupStackPreview, AButtonOpensThePopupClicksInsideKeepItAndOutsideCloseIt)
{
    auto* popup = qobject_cast<TWirePopupPanel*>(Place(QStringLiteral("PopupPanel"), QPointF(700, 20)));
    ASSERT_NE(popup, nullptr);
    auto* content = qobject_cast<TWireGroup*>(popup->Content());
    ASSERT_NE(content, nullptr);
    // A shape inside the content, at the content's top left (the content centres on the
    // page: the root group is the page).
    const QPointF contentAt = content->pos();
    content->SetIsForceCreateChild(true);
    TWireComponent* inner = content->CreateNewCom(QStringLiteral("Shape"), QPointF(0, 0), QString());
    content->SetIsForceCreateChild(false);
    ASSERT_NE(inner, nullptr);
    inner->SetSize(QSizeF(100, 60));
    TInteractiveRecord rec = Add(Btn, popup, QStringLiteral("Popup State Change"));
    ASSERT_NE(rec.Command, nullptr);
    Set(rec.Command, QStringLiteral("Value"), 2);
    StartPreview();
    EXPECT_FALSE(content->isVisible());

    ClickAt(QPointF(100, 60));
    Settle();
    EXPECT_TRUE(popup->IsOpened());
    EXPECT_TRUE(content->isVisible());
    EXPECT_TRUE(content->IsShow());
    EXPECT_EQ(content->parentItem(), Worker->GetRootGroup()) << "on the page while the preview runs";
    EXPECT_TRUE(popup->IsClickHookInstalled());

    // Inside the content: it stays.
    ClickAt(inner->mapToItem(Worker->GetRootGroup(), QPointF(50, 30)));
    Settle();
    EXPECT_TRUE(popup->IsOpened());
    EXPECT_TRUE(content->isVisible());

    // Outside: it closes with its hide commands, and stops watching clicks.
    ClickAt(QPointF(20, 450));
    Settle();
    EXPECT_FALSE(popup->IsOpened());
    EXPECT_FALSE(content->isVisible());
    EXPECT_FALSE(popup->IsClickHookInstalled());

    // The button opens it again, and its own click (the trigger) toggles it closed.
    ClickAt(QPointF(100, 60));
    Settle();
    EXPECT_TRUE(popup->IsOpened());
    ClickAt(QPointF(100, 60));
    Settle();
    EXPECT_FALSE(popup->IsOpened());
    EXPECT_FALSE(content->isVisible());

    // Leaving the preview gives the content back to the pop-up where it was designed.
    Worker->SetIsPreview(false);
    EXPECT_EQ(content->parentItem(), popup);
    EXPECT_EQ(content->pos(), contentAt);
    EXPECT_EQ(popup->InteractiveEntries()->Count(), 1);
    EXPECT_TRUE(popup->InteractiveEntries()->Item(0)->FData.FEventItems.Items.empty());
}

TEST_F(PopupStackPreview, WithoutCloseByClicksOnlyTheButtonClosesIt)
{
    auto* popup = qobject_cast<TWirePopupPanel*>(Place(QStringLiteral("PopupPanel"), QPointF(700, 20)));
    ASSERT_NE(popup, nullptr);
    popup->SetCloseByClickMode(TPopupPanelCloseByClickMode::cmNone);
    Set(Add(Btn, popup, QStringLiteral("Popup State Change")).Command, QStringLiteral("Value"), 2);
    StartPreview();
    ClickAt(QPointF(100, 60));
    Settle();
    ASSERT_TRUE(popup->IsOpened());
    ClickAt(QPointF(20, 450));
    Settle();
    EXPECT_TRUE(popup->IsOpened());
    ClickAt(QPointF(100, 60));
    Settle();
    EXPECT_FALSE(popup->IsOpened());
}

TEST_F(PopupStackPreview, AButtonSwitchesTheStackPanelsItem)
{
    auto* panel = qobject_cast<TWireStackPanel*>(Place(QStringLiteral("StackPanel"), QPointF(300, 200)));
    ASSERT_NE(panel, nullptr);
    panel->SetItemCount(3);
    panel->SetItemIndex(0);
    TInteractiveRecord rec = Add(Btn, panel, QStringLiteral("Switch Stack Panel"));
    ASSERT_NE(rec.Command, nullptr);
    Set(rec.Command, QStringLiteral("SelecedIndex"), 2);
    StartPreview();
    ClickAt(QPointF(100, 60));
    Settle();
    EXPECT_EQ(panel->ItemIndex(), 2);
    EXPECT_TRUE(panel->Items()[2]->IsShow());
    EXPECT_FALSE(panel->Items()[0]->IsShow());
    EXPECT_GT(panel->Items()[2]->zValue(), panel->Items()[0]->zValue());
    // Leaving the preview: every item visible again at the panel's origin, commands gone.
    Worker->SetIsPreview(false);
    for (TWireComponent* c : panel->Items()) {
        EXPECT_TRUE(c->IsShow());
        EXPECT_EQ(c->pos(), QPointF(0, 0));
    }
    EXPECT_TRUE(panel->InteractiveEntries()->Item(0)->FData.FEventItems.Items.empty());
}

// Another component's "Switch Stack Panel" switches a content panel in the run, with the
// panel's own animation and without touching the panel's own interactions; a layer that
// does not exist leaves the panel as it is.
TEST_F(PopupStackPreview, AButtonSwitchesTheContentPanelsItem)
{
    auto* panel = qobject_cast<TWireContentPanel*>(Place(QStringLiteral("ContentPanel"), QPointF(300, 200)));
    ASSERT_NE(panel, nullptr);
    while (panel->Count() < 3)
        panel->DoAddItem();
    panel->SetSelectedIndex(0);
    panel->SetAniType(TStackPanelAniType::spaPush);
    TWireComponent* other = Place(QStringLiteral("Label"), QPointF(40, 300));
    const int ownEntries = panel->InteractiveEntries()->Count();
    Add(panel, other, QStringLiteral("Change Visibility"));
    const size_t ownEvents = panel->InteractiveEntries()->Item(0)->FData.FEventItems.Items.size();
    TInteractiveRecord rec = Add(Btn, panel, QStringLiteral("Switch Stack Panel"));
    ASSERT_NE(rec.Command, nullptr);
    Set(rec.Command, QStringLiteral("SelecedIndex"), 2);
    StartPreview();
    ClickAt(QPointF(100, 60));
    // Half way the incoming item slides in from the right.
    Advance(100);
    QCoreApplication::processEvents();
    EXPECT_GT(panel->Items()[2]->pos().x(), 0);
    EXPECT_LT(panel->Items()[2]->pos().x(), panel->Width());
    Settle();
    EXPECT_EQ(panel->SelectedIndex(), 2);
    EXPECT_TRUE(panel->Items()[2]->isVisible());
    EXPECT_EQ(panel->Items()[2]->pos(), QPointF(0, 0));
    EXPECT_FALSE(panel->Items()[0]->isVisible());
    EXPECT_EQ(panel->InteractiveEntries()->Count(), ownEntries);
    EXPECT_EQ(panel->InteractiveEntries()->Item(0)->FData.FEventItems.Items.size(), ownEvents);
    // A second click asks for the shown layer again: nothing moves.
    ClickAt(QPointF(100, 60));
    Settle();
    EXPECT_EQ(panel->SelectedIndex(), 2);
    EXPECT_EQ(panel->Items()[2]->pos(), QPointF(0, 0));
    // A layer the panel does not have.
    Worker->SetIsPreview(false);
    Set(rec.Command, QStringLiteral("SelecedIndex"), 9);
    StartPreview();
    const int shown = panel->SelectedIndex();
    ClickAt(QPointF(100, 60));
    Settle();
    EXPECT_EQ(panel->SelectedIndex(), shown);
    EXPECT_TRUE(panel->Items()[shown]->isVisible());
}

TEST_F(PopupStackPreview, TheSlidersMarksAndSwipesMoveItsPictures)
{
    auto* slider = qobject_cast<TWireImageSlider*>(Place(QStringLiteral("ImageSlider"), QPointF(300, 300)));
    ASSERT_NE(slider, nullptr);
    slider->SetIsAutoPlay(false);
    slider->SetItemCount(3);
    StartPreview();
    ASSERT_NE(slider->Indicator(), nullptr);
    EXPECT_EQ(slider->ItemIndex(), 0);
    // The third mark of the bottom row.
    const QList<QRectF> marks =
        TSliderIndicator::MarkRects(3, slider->Size(), TImageSliderIndicatorDirection::sidBottom);
    ClickAt(QPointF(300, 300) + marks[2].center());
    Settle();
    EXPECT_EQ(slider->ItemIndex(), 2);
    EXPECT_EQ(slider->Indicator()->ItemIndex(), 2);
    // A swipe to the right goes back one picture; one of exactly 20 pixels chooses nothing.
    DragBy(QPointF(500, 330), 40);
    Settle();
    EXPECT_EQ(slider->ItemIndex(), 1);
    DragBy(QPointF(500, 330), -20);
    Settle();
    EXPECT_EQ(slider->ItemIndex(), 1);
    DragBy(QPointF(500, 330), -30);
    Settle();
    EXPECT_EQ(slider->ItemIndex(), 2);
    // Past the last picture a swipe stays on it.
    DragBy(QPointF(500, 330), -30);
    Settle();
    EXPECT_EQ(slider->ItemIndex(), 2);
    Worker->SetIsPreview(false);
    EXPECT_EQ(slider->Indicator(), nullptr);
    EXPECT_EQ(slider->ItemIndex(), 0);
}

TEST_F(PopupStackPreview, PicturesAddedToASliderComeOffWithOneUndo)
{
    auto* slider = qobject_cast<TWireImageSlider*>(Place(QStringLiteral("ImageSlider"), QPointF(300, 300)));
    ASSERT_NE(slider, nullptr);
    QTemporaryDir dir;
    QStringList files;
    for (const char* name : {"a.png", "b.png", "c.png"}) {
        QFile f(dir.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(testsupport::SolidPngBytes(Qt::red));
        files << f.fileName();
    }
    ASSERT_EQ(slider->Count(), 1);
    slider->AppendImage(files);
    ASSERT_EQ(slider->Count(), 3);
    ASSERT_TRUE(Worker->GetUndoManager()->CanUndo());
    Worker->GetUndoManager()->Undo();
    ASSERT_EQ(slider->Count(), 1);
    auto* only = qobject_cast<TWireScrollView*>(slider->Items().first());
    ASSERT_NE(only, nullptr);
    EXPECT_TRUE(only->ContentPanelChild()->Items().isEmpty()) << "the first picture went too";
    Worker->GetUndoManager()->Redo();
    EXPECT_EQ(slider->Count(), 3);
}

TEST_F(PopupStackPreview, WhenAnyClickClosesThePressedComponentStillRunsItsClick)
{
    auto* popup = qobject_cast<TWirePopupPanel*>(Place(QStringLiteral("PopupPanel"), QPointF(700, 20)));
    TWireComponent* other = Place(QStringLiteral("Button"), QPointF(40, 400));
    TWireComponent* shape = Place(QStringLiteral("Shape"), QPointF(200, 400));
    ASSERT_TRUE(popup && other && shape);
    popup->SetCloseByClickMode(TPopupPanelCloseByClickMode::cmClickAllArea);
    Set(Add(Btn, popup, QStringLiteral("Popup State Change")).Command, QStringLiteral("Value"), 0);
    Set(Add(other, shape, QStringLiteral("Change Visibility")).Command, QStringLiteral("Value"), 1);
    StartPreview();
    ClickAt(QPointF(100, 60));
    Settle();
    ASSERT_TRUE(popup->IsOpened());
    ClickAt(other->mapToItem(Worker->GetRootGroup(), QPointF(10, 10)));
    Settle();
    EXPECT_FALSE(popup->IsOpened());
    EXPECT_FALSE(shape->IsShow()) << "the pressed button's click ran";
    EXPECT_EQ(popup->DownComponent(), nullptr);
}

TEST_F(PopupStackPreview, AHoverPanelOpensWhenThePointerEntersItsSource)
{
    auto* hover = qobject_cast<TWireHoverPanel*>(Place(QStringLiteral("HoverPanel"), QPointF(700, 20)));
    ASSERT_NE(hover, nullptr);
    Set(Add(Btn, hover, QStringLiteral("Hover"), QStringLiteral("atMouseHovered")).Command, QStringLiteral("Value"), 2);
    StartPreview();
    MovePointer(Area->viewport(), ViewPoint(QPointF(20, 450)));
    MovePointer(Area->viewport(), ViewPoint(QPointF(100, 60)));
    Settle();
    TWireComponent* content = hover->Content();
    ASSERT_NE(content, nullptr);
    EXPECT_TRUE(hover->IsOpened());
    EXPECT_TRUE(content->isVisible()) << "the panel's own show commands ran";
    EXPECT_EQ(hover->InteractiveSourceCom(), Btn);
    // Leaving the source closes it; entering again opens it again.
    MovePointer(Area->viewport(), ViewPoint(QPointF(20, 450)));
    Settle();
    EXPECT_FALSE(hover->IsOpened());
    EXPECT_FALSE(content->isVisible());
    MovePointer(Area->viewport(), ViewPoint(QPointF(100, 60)));
    Settle();
    EXPECT_TRUE(hover->IsOpened());
    EXPECT_TRUE(content->isVisible());
    MovePointer(Area->viewport(), ViewPoint(QPointF(20, 450)));
    Settle();
    EXPECT_FALSE(hover->IsOpened());
}

} // namespace
