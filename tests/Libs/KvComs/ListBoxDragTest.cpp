// The list box's item drag into the main window's own drag, and its right-click rule.
#include <gtest/gtest.h>

#include "Libs/KvComs/KVControls.h"
#include "Libs/KvComs/UWireForm.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QPainter>
#include <QTest>

namespace {
// A shown form with a five-item list that allows dragging. The list is a child of the central
// widget and goes with the form, so the pointer is valid as long as the fixture lives.
struct ListBoxFixture {
    TWireForm form;
    TKVListBox* list;
    ListBoxFixture()
    {
        auto* central = new QWidget;
        form.setCentralWidget(central);
        form.resize(400, 400);
        list = new TKVListBox(central);
        list->setGeometry(10, 10, 200, 300);
        // The right-click test needs more than one item selected at once, which the default single
        // selection would not permit.
        list->setSelectionMode(QAbstractItemView::ExtendedSelection);
        for (int i = 0; i < 5; ++i)
            list->addItem(QStringLiteral("item %1").arg(i));
        list->SetAllowDrag(true);
        form.show();
        // The mouse positions come from the items' rectangles, so the list must be laid out and on
        // screen first. EXPECT is used because gtest's ASSERT macros cannot return from a
        // constructor.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&form));
    }
    // In viewport coordinates, which is why the mouse events go to the viewport and not to the
    // list itself.
    QPoint centreOf(int row) { return list->visualItemRect(list->item(row)).center(); }
    // Leaves the button down, so that the caller can go on moving within the same press or release
    // it.
    void pressAndMove(int row, int dx)
    {
        const QPoint p = centreOf(row);
        QTest::mousePress(list->viewport(), Qt::LeftButton, {}, p);
        QTest::mouseMove(list->viewport(), p + QPoint(dx, 0));
    }
};
} // namespace

TEST(ListBoxDrag, StartsOnlyBeyondFourPixelsAndOncePerPress)
{
    ListBoxFixture f;
    // Exactly 4 pixels is still no drag. The distance counts from the point of the press and not
    // from the last move: the next move adds one pixel, makes 5 in all and starts the drag.
    f.pressAndMove(1, 4);
    EXPECT_FALSE(f.form.IsDragDrop());
    QTest::mouseMove(f.list->viewport(), f.centreOf(1) + QPoint(5, 0));
    EXPECT_TRUE(f.form.IsDragDrop());
    EXPECT_TRUE(f.list->IsDrag());
    // By default the source is the pointer to the list item itself.
    EXPECT_EQ(f.form.DragObject().Source.value<QListWidgetItem*>(), f.list->item(1));
    // The thumbnail is held at the item's centre.
    const QRect r = f.list->visualItemRect(f.list->item(1));
    // The offset is minus half the item's size: an item of 180 by 20 would give (-90, -10).
    EXPECT_EQ(f.form.DragThumbOffset(), QPointF(-r.width() / 2.0, -r.height() / 2.0));
    QTest::mouseRelease(f.list->viewport(), Qt::LeftButton, {}, f.centreOf(1) + QPoint(5, 0));
    EXPECT_FALSE(f.form.IsDragDrop());
    EXPECT_FALSE(f.list->IsDrag());
}

TEST(ListBoxDrag, NoDragWhenNotAllowed)
{
    ListBoxFixture f;
    // Takes back what the fixture allowed. The move of 30 pixels is far beyond the threshold, so
    // only this flag can hold the drag back. Qt's own item dragging has to be off too.
    f.list->SetAllowDrag(false);
    f.pressAndMove(2, 30);
    EXPECT_FALSE(f.form.IsDragDrop());
    EXPECT_FALSE(f.list->dragEnabled());
    QTest::mouseRelease(f.list->viewport(), Qt::LeftButton, {}, f.centreOf(2) + QPoint(30, 0));
}

TEST(ListBoxDrag, ItemDataAsSourceMayBeNone)
{
    ListBoxFixture f;
    QObject payload;
    f.list->item(0)->setData(kListItemDataRole, QVariant::fromValue<QObject*>(&payload));
    // With this flag the source is the object stored under kListItemDataRole instead of the item.
    // The payload lives on the stack, declared so that it outlasts both drags.
    f.list->IsUseItemDataToDragSource = true;
    f.pressAndMove(0, 10);
    EXPECT_EQ(f.form.DragObject().Source.value<QObject*>(), &payload);
    QTest::mouseRelease(f.list->viewport(), Qt::LeftButton, {}, f.centreOf(0) + QPoint(10, 0));
    // Item 3 has no data stored. The drag starts all the same, and its source reads as a null
    // pointer, which a drop target must expect.
    f.pressAndMove(3, 10);
    ASSERT_TRUE(f.form.IsDragDrop());
    EXPECT_EQ(f.form.DragObject().Source.value<QObject*>(), nullptr);
    QTest::mouseRelease(f.list->viewport(), Qt::LeftButton, {}, f.centreOf(3) + QPoint(10, 0));
}

TEST(ListBoxDrag, ThumbnailKinds)
{
    ListBoxFixture f;
    QListWidgetItem* item = f.list->item(0);
    const QSize itemSize = f.list->visualItemRect(item).size();
    EXPECT_EQ(f.list->MakeDragThumb(item).size(), itemSize) << "plain screenshot";
    f.list->DragThumbOffset = QPoint(2, 2);
    // From here the thumbnail takes this size instead of the item's, here 20 pixels more each way.
    f.list->ThumbSize = itemSize + QSize(20, 20);
    const QImage squeezed = f.list->MakeDragThumb(item);
    EXPECT_EQ(squeezed.size(), itemSize + QSize(20, 20));
    // The dashed frame in the accent colour runs along the edge.
    int accent = 0;
    // The frame is dashed, so only part of the top row has the accent colour. More than a quarter
    // is enough and does not depend on the exact dash pattern.
    for (int x = 0; x < squeezed.width(); ++x)
        accent += QColor(squeezed.pixel(x, 0)).rgb() == QColor(0x41, 0xC7, 0xD6).rgb() ? 1 : 0;
    EXPECT_GT(accent, squeezed.width() / 4);

    // A registered painter supplies the whole picture: its 30 by 20 image is used as it is, and
    // the ThumbSize still set from above no longer counts.
    struct Painter : IListBoxItemDragThumb {
        QImage GetItemDragThumb(QListWidgetItem*) override
        {
            QImage img(30, 20, QImage::Format_ARGB32);
            img.fill(Qt::red);
            return img;
        }
    };
    f.list->RegisterItemDragThumb(std::make_shared<Painter>());
    f.list->IsShowSnapToGuide = true;
    const QImage guided = f.list->MakeDragThumb(item);
    EXPECT_EQ(guided.size(), QSize(30, 20));
    // The guide frame is painted over the painter's image: the left and top edges have the accent
    // colour while the middle stays red.
    EXPECT_EQ(QColor(guided.pixel(0, 10)).rgb(), QColor(0x41, 0xC7, 0xD6).rgb());
    EXPECT_EQ(QColor(guided.pixel(15, 0)).rgb(), QColor(0x41, 0xC7, 0xD6).rgb());
    EXPECT_EQ(QColor(guided.pixel(15, 10)), QColor(Qt::red));
}

TEST(ListBoxDrag, RightClickSelectionRule)
{
    ListBoxFixture f;
    auto rightClick = [&](int row) {
        const QPoint local = f.centreOf(row);
        // Stands for the right click: the event goes straight to the viewport with the local and
        // the global position of the row.
        QContextMenuEvent ev(QContextMenuEvent::Mouse, local, f.list->viewport()->mapToGlobal(local));
        QApplication::sendEvent(f.list->viewport(), &ev);
    };
    f.list->item(0)->setSelected(true);
    f.list->item(1)->setSelected(true);
    // Rows 0 and 1 are selected. A right click on row 1 leaves both, while one on row 3, which is
    // not selected, replaces the selection and makes that row the current one.
    rightClick(1);
    EXPECT_EQ(f.list->GetMultiCount(), 2) << "a selected item keeps the multi-selection";
    rightClick(3);
    EXPECT_EQ(f.list->GetMultiCount(), 1);
    EXPECT_TRUE(f.list->item(3)->isSelected());
    EXPECT_EQ(f.list->currentRow(), 3);
}

TEST(ListBoxDrag, FocusLossStopsTheFormDrag)
{
    ListBoxFixture f;
    f.list->setFocus();
    f.pressAndMove(1, 10);
    ASSERT_TRUE(f.form.IsDragDrop());
    // Sent by hand while the button is still down, with the reason Qt gives when another window
    // becomes active. It ends the form's drag state but does not hide the thumbnail.
    QFocusEvent out(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    QApplication::sendEvent(f.list, &out);
    EXPECT_FALSE(f.form.IsDragDrop());
    EXPECT_TRUE(f.form.DragThumbImage()->isVisible()) << "the thumbnail goes at the next move";
}

TEST(ListBoxDrag, WithoutTheOwnMainWindowTheHoldingPointGoesToTheFormTag)
{
    // A plain widget instead of TWireForm, so there is no form drag to start. The list still
    // counts as dragging and writes the holding point as text into the window's tag string, where
    // TbLeftTop gives the corner (0,0).
    QWidget window;
    auto* list = new TKVListBox(&window);
    list->setGeometry(0, 0, 200, 200);
    list->addItem("only");
    list->SetAllowDrag(true);
    list->DragThumbType = TDragThumbType::TbLeftTop;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const QPoint p = list->visualItemRect(list->item(0)).center();
    QTest::mousePress(list->viewport(), Qt::LeftButton, {}, p);
    QTest::mouseMove(list->viewport(), p + QPoint(10, 0));
    EXPECT_EQ(ControlTagString(&window), "(0,0)");
    EXPECT_TRUE(list->IsDrag());
    QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, p + QPoint(10, 0));
}
