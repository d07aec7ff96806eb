// The callout over template lists: shown for the entry under the pointer with its author
// and category, kept inside its form, hidden over no entry, when the pointer leaves and
// for the blank entry; nothing while a combo box of the dialog is dropped down.
#include "online/FrameTemplateZoomer.h"
#include "online/UWireProjectTemplate.h"
#include "support/TestSupport.h"

#include "PCommon/Language/UMessageID.h"

#include <gtest/gtest.h>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QTest>

namespace {

TAbstractTemplate Sample(const char* AID, const char* AAuthor, int ACategory)
{
    TAbstractTemplate t;
    t.FID = QString::fromLatin1(AID);
    t.FTitle = QString::fromLatin1(AID);
    t.FTemplateType = TWireTemplateType::ttSampleTemplate;
    t.FAuthor = QString::fromLatin1(AAuthor);
    t.FCategoryID = ACategory;
    return t;
}

class TemplateZoomerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        FForm.resize(760, 420);
        FList = new QListWidget(&FForm);
        FList->setGeometry(20, 150, 720, 260);
        FList->setViewMode(QListView::IconMode);
        FList->setGridSize(QSize(210, 220));
        FCombo = new QComboBox(&FForm);
        FCombo->setGeometry(20, 10, 120, 24);
        FCombo->addItems({QStringLiteral("a"), QStringLiteral("b")});
        TAbstractTemplate blank;
        blank.FIsEmpty = true;
        new TTemplateListItem(FList, blank);
        const TTemplateTypeIDItem category = BuiltInCategoryList(TTemplateCategory::tcSample).value(0);
        FCategory = category.TypeTitle;
        new TTemplateListItem(FList, Sample("s1", "Ann", category.ID));
        new TTemplateListItem(FList, Sample("s2", "Bob", category.ID));
        for (int i = 0; i < FList->count(); ++i)
            FList->item(i)->setSizeHint(QSize(200, 200));
        FZoomer = new TFrame_TemplateZoomer(&FForm);
        new TTemplateZoomerHover(FList, FZoomer, {FCombo});
        FForm.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&FForm));
    }
    // The pointer moved over the window, as the window system reports it.
    void MoveTo(const QPoint& AInViewport)
    {
        QTest::mouseMove(FForm.windowHandle(), FList->viewport()->mapTo(&FForm, AInViewport));
    }
    void MoveOver(int ARow) { MoveTo(FList->visualItemRect(FList->item(ARow)).center()); }

    QWidget FForm;
    QListWidget* FList = nullptr;
    QComboBox* FCombo = nullptr;
    TFrame_TemplateZoomer* FZoomer = nullptr;
    QString FCategory;
};

TEST_F(TemplateZoomerTest, ShowsTheEntryUnderThePointerAboveItAndInsideTheForm)
{
    ASSERT_FALSE(FCategory.isEmpty());
    EXPECT_FALSE(FZoomer->isVisible());
    MoveOver(1);
    ASSERT_TRUE(FZoomer->isVisible());
    EXPECT_EQ(FZoomer->TxtAuthor()->text(), MessageTexts[msgTemplateAuthor] + QStringLiteral(": Ann"));
    EXPECT_EQ(FZoomer->TxtDetails()->text(), MessageTexts[msgTemplateCategory] + QStringLiteral(": ") + FCategory);
    // Centred on the entry, its bottom 30 below the entry's top.
    const QRect entry(FList->viewport()->mapTo(&FForm, FList->visualItemRect(FList->item(1)).topLeft()),
                      FList->visualItemRect(FList->item(1)).size());
    EXPECT_EQ(FZoomer->geometry().center().x(), entry.center().x());
    EXPECT_EQ(FZoomer->geometry().bottom() + 1, entry.top() + 30);
    EXPECT_EQ(FZoomer->width(), TFrame_TemplateZoomer::KWidth);

    MoveOver(2);
    EXPECT_EQ(FZoomer->TxtAuthor()->text(), MessageTexts[msgTemplateAuthor] + QStringLiteral(": Bob"));
    // The blank entry has nothing to tell.
    MoveOver(0);
    EXPECT_FALSE(FZoomer->isVisible());
    // Near the form's top edge the callout stays inside the form.
    FList->setGeometry(0, 0, 720, 260);
    MoveOver(1);
    ASSERT_TRUE(FZoomer->isVisible());
    EXPECT_GE(FZoomer->y(), 0);
    EXPECT_GE(FZoomer->x(), 0);
}

TEST_F(TemplateZoomerTest, HidesWhereThereIsNoEntryAndWhileAComboIsOpen)
{
    MoveOver(1);
    ASSERT_TRUE(FZoomer->isVisible());
    MoveTo(QPoint(FList->viewport()->width() - 5, FList->viewport()->height() - 5));
    EXPECT_FALSE(FZoomer->isVisible());
    MoveOver(1);
    ASSERT_TRUE(FZoomer->isVisible());
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(FList->viewport(), &leave);
    EXPECT_FALSE(FZoomer->isVisible());

    FCombo->showPopup();
    ASSERT_TRUE(testsupport::waitUntil([&] { return FCombo->view()->isVisible(); }, 5000));
    MoveOver(2);
    EXPECT_FALSE(FZoomer->isVisible());
    FCombo->hidePopup();
}

} // namespace
