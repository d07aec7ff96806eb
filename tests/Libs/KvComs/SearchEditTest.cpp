// The search box searching a real data source, headless: typing, pages, keys, choosing.
#include <gtest/gtest.h>

#include "Libs/KvComs/KvSearchEdit.h"

#include <QApplication>
#include <QTest>
#include "support/TestSupport.h"

namespace {
// Runs the search box against an in-memory source and checks the drop-down list that results.
// Typing sets the field's text and releases a key, which starts a short timer; when it has run
// out, the matches are listed in pages of ten, and keys move the selection, turn pages, choose or
// cancel. Matching uses one string and the list shows another, so "Button 3" is found but appears
// as "B3". Each test builds its own fixture, so no query or selection carries over.
class Item : public ISearchData {
public:
    Item(QString match, QString name) : FMatch(std::move(match)), FName(std::move(name)) {}
    QString GetMatchContent() const override { return FMatch; }
    QString GetDisplayName() const override { return FName; }
    QString GetKey() const override { return FName; }
    QImage GetBitmap() const override { return QImage(8, 8, QImage::Format_ARGB32); }
private:
    QString FMatch, FName;
};

// A source of 25 "Button" items, a few others, and a gap that gives none.
class Source : public ISearchDataAdapter {
public:
    Source()
    {
        // Indexes 0 to 24 are the buttons, 25 is the label, 26 the null entry and 27 the tree. The
        // tree lies behind the gap, so finding it proves that a null item does not end the search.
        for (int i = 0; i < 25; ++i)
            items.append(std::make_shared<Item>(QStringLiteral("Button %1").arg(i), QStringLiteral("B%1").arg(i)));
        items.append(std::make_shared<Item>("Label", "Label"));
        items.append(nullptr);
        items.append(std::make_shared<Item>("Tree view", "Tree"));
    }
    int GetCount() const override { return int(items.size()); }
    ISearchDataPtr GetItem(int i) const override { return items[i]; }
    QList<ISearchDataPtr> items;
};

struct Fixture {
    QWidget window;
    // Owned by window as its Qt parent, so the fixture does not delete it.
    TKvSearchEdit* edit;
    std::shared_ptr<Source> source = std::make_shared<Source>();
    ISearchDataPtr chosen;
    Fixture()
    {
        edit = new TKvSearchEdit(&window);
        edit->resize(200, 24);
        edit->SetAdapter(source);
        QObject::connect(edit, &TKvSearchEdit::ResultChosen, edit, [this](ISearchDataPtr d) { chosen = d; });
        // Keys go to the field directly; giving it focus would clear it, as entering does.
        window.show();
        QApplication::processEvents();
    }
    // Enters a query and returns once its search has run. Setting the text does not start the
    // timer by itself, hence the key release; the wait gives up after 2000 ms and then fails the
    // expectation.
    void Type(const QString& text)
    {
        edit->setText(text);
        QTest::keyRelease(edit, Qt::Key_N); // any other key restarts the 10 ms timer
        EXPECT_TRUE(testsupport::waitUntil([&] { return !edit->SearchTimer()->isActive(); }, 2000));
    }
};
} // namespace

TEST(SearchEdit, FindsPagesAndNavigates)
{
    Fixture f;
    f.Type("  BUTTON ");
    ASSERT_TRUE(f.edit->IsDropDownOpen());
    // The query was typed in capitals with blanks around it, so this also shows that matching
    // trims it and ignores case.
    EXPECT_EQ(f.edit->SearchResults().size(), 25);
    // 25 matches at ten a page give pages of 10, 10 and 5, numbered from 0 by CurrentShowIndex.
    EXPECT_EQ(f.edit->TotalNumberPages(), 3);
    EXPECT_EQ(f.edit->CurrentShowIndex(), 0);
    EXPECT_EQ(f.edit->ListView()->ShowCount(), 10);
    EXPECT_EQ(f.edit->ListView()->ItemIndex(), 0);
    EXPECT_EQ(f.edit->ListView()->GetItem(3)->Text(), "B3");
    EXPECT_FALSE(f.edit->PreviousButton()->isEnabled());
    EXPECT_TRUE(f.edit->NextButton()->isEnabled());
    QTest::keyClick(f.edit, Qt::Key_Up); // first entry of the first page: nothing
    EXPECT_EQ(f.edit->ListView()->ItemIndex(), 0);
    EXPECT_EQ(f.edit->CurrentShowIndex(), 0);

    QTest::keyClick(f.edit, Qt::Key_PageDown);
    QTest::keyClick(f.edit, Qt::Key_PageDown);
    EXPECT_EQ(f.edit->CurrentShowIndex(), 2);
    EXPECT_EQ(f.edit->ListView()->ShowCount(), 5);
    // Rows past the page's end still exist but are hidden, so GetItem(5) is valid here although
    // only five are shown.
    EXPECT_FALSE(f.edit->ListView()->GetItem(5)->isVisible());
    EXPECT_FALSE(f.edit->NextButton()->isEnabled());
    EXPECT_TRUE(f.edit->PreviousButton()->isEnabled());
    // Turning a page selects its first entry, so four presses lead from 0 to 4.
    for (int i = 0; i < 4; ++i)
        QTest::keyClick(f.edit, Qt::Key_Down);
    EXPECT_EQ(f.edit->ListView()->ItemIndex(), 4);
    QTest::keyClick(f.edit, Qt::Key_Down); // last entry of the last page: nothing
    EXPECT_EQ(f.edit->ListView()->ItemIndex(), 4);
    EXPECT_EQ(f.edit->CurrentShowIndex(), 2);

    QTest::keyClick(f.edit, Qt::Key_PageUp);
    EXPECT_EQ(f.edit->CurrentShowIndex(), 1);
    QTest::keyClick(f.edit, Qt::Key_Up); // first entry: previous page, its last entry
    EXPECT_EQ(f.edit->CurrentShowIndex(), 0);
    EXPECT_EQ(f.edit->ListView()->ItemIndex(), 9);

    // Entry 9 of page 0 is item 0 * 10 + 9, shown as "B9". Choosing it also closes the list, drops
    // the results and sets the page back to -1.
    QTest::keyClick(f.edit, Qt::Key_Return);
    ASSERT_NE(f.chosen, nullptr);
    EXPECT_EQ(f.chosen->GetDisplayName(), "B9");
    EXPECT_FALSE(f.edit->IsDropDownOpen());
    EXPECT_TRUE(f.edit->SearchResults().isEmpty());
    EXPECT_EQ(f.edit->CurrentShowIndex(), -1);
}

TEST(SearchEdit, QueriesThatFindNothingOrAreEmptyCloseTheList)
{
    Fixture f;
    f.Type("tree");
    ASSERT_TRUE(f.edit->IsDropDownOpen());
    EXPECT_EQ(f.edit->SearchResults().size(), 1);
    EXPECT_EQ(f.edit->ListView()->ShowCount(), 1);
    // Each closing query follows one that opened the list, so the closed state cannot be left over
    // from the start.
    f.Type("zzz");
    EXPECT_FALSE(f.edit->IsDropDownOpen());
    f.Type("label");
    ASSERT_TRUE(f.edit->IsDropDownOpen());
    f.Type("   ");
    EXPECT_FALSE(f.edit->IsDropDownOpen());
    f.Type("label");
    QTest::keyClick(f.edit, Qt::Key_Escape);
    EXPECT_FALSE(f.edit->IsDropDownOpen());
    EXPECT_EQ(f.chosen, nullptr);
}

TEST(SearchEdit, ModifiersAndForeignReturnDoNothing)
{
    Fixture f;
    f.edit->setText("label");
    QTest::keyRelease(f.edit, Qt::Key_L, Qt::ControlModifier); // Ctrl held: no search
    EXPECT_FALSE(f.edit->SearchTimer()->isActive());
    f.Type("label");
    ASSERT_TRUE(f.edit->IsDropDownOpen());
    // Choosing needs the press as well as the release; keyRelease sends only the latter.
    QTest::keyRelease(f.edit, Qt::Key_Return); // pressed elsewhere, released here
    EXPECT_EQ(f.chosen, nullptr);
    EXPECT_TRUE(f.edit->IsDropDownOpen());
}

TEST(SearchEdit, NavigationBarSizes)
{
    struct Case {
        int width;
        bool shown;
        int buttonSize;
    };
    // The button size of the 110 case is not compared, because its bar stays hidden.
    const Case cases[] = {{150, true, 20}, {110, false, 30}, {350, true, 30}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        Fixture f;
        f.edit->SetNavigationBarMode(TNavigationBarMode::nbmUseBar);
        f.edit->SetDropItemWidth(c.width);
        f.Type("button");
        ASSERT_TRUE(f.edit->IsDropDownOpen());
        // isHidden reports the bar's own state, whether or not its parents are on screen.
        EXPECT_EQ(!f.edit->NavigationBar()->isHidden(), c.shown);
        if (c.shown) {
            EXPECT_EQ(f.edit->ImageButtonSize(), c.buttonSize);
            EXPECT_EQ(f.edit->NextButton()->width(), 2 * c.buttonSize);
            // 50 for the bar, ten rows of 22 and 2 more make 272.
            EXPECT_EQ(f.edit->DropDown()->height(), 50 + 10 * 22 + 2);
        }
        EXPECT_EQ(f.edit->DropDown()->width(), c.width);
    }
}

TEST(SearchEdit, PromptAndApplyStyleHook)
{
    Fixture f;
    f.edit->SetPromptText("Search components");
    EXPECT_EQ(f.edit->Prompt()->text(), "Search components");
    f.edit->setText("x");
    EXPECT_FALSE(f.edit->Prompt()->isVisible());
    f.edit->setText("");
    // isVisibleTo asks whether the prompt would show if the edit itself were shown.
    EXPECT_TRUE(f.edit->Prompt()->isVisibleTo(f.edit));
    int styled = 0;
    f.edit->StyleDropItem = [&](TSearchListViewItem* item, ISearchDataPtr) {
        ++styled;
        item->SetItemOpacity(0.5f);
    };
    f.edit->SetSearchMode(TSearchMode::siFontIcon);
    f.Type("tree");
    // The hook runs once for each row filled, and "tree" fills one. The opacity it sets must
    // survive until the list is shown.
    EXPECT_EQ(styled, 1);
    EXPECT_FLOAT_EQ(f.edit->ListView()->GetItem(0)->ItemOpacity(), 0.5f);
    EXPECT_EQ(f.edit->ListView()->GetItem(0)->SearchMode(), TSearchMode::siFontIcon);
    EXPECT_TRUE(f.edit->ListView()->GetItem(0)->Bitmap().isNull()); // no picture outside bitmap mode
    // Rows are numbered 0 to 9, so 10 is the first index out of range.
    EXPECT_THROW(f.edit->ListView()->GetItem(10), std::out_of_range);
}
