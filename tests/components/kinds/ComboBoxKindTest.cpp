// The composite combo box: its three children made and bound, the list laid out while the
// box is edited, stored keys, the box read from a page and painted on a worker thread, and
// the preview driven by real clicks and keys: the list opens below (or above) the box, a
// click on a row takes its value, a click elsewhere closes it, and typing replaces the
// chosen value until the preview ends.
#include "InputKindsTestSupport.h"
#include "PictureKindsTestSupport.h"

#include "Tavren/Tavren.SystemUtils.h"
#include "components/kinds/UWireAtomComs.h"
#include "components/kinds/UWireButtons.h"
#include "components/kinds/UWireComboBox.h"
#include "components/kinds/UWireLabels.h"
#include "components/kinds/UWireListMenus.h"

#include <QApplication>
#include <sstream>
#include <QTest>
#include <gtest/gtest.h>

namespace {
class ComboBoxFixture : public KindPageFixture<TWirePlatform::WtWeb> {
protected:
    // A box placed as the catalogue places one: through its group, which makes its children.
    static TCompositeComboBox* Place(KindPageLayer& APage, const QPointF& APos = QPointF(100, 100))
    {
        return qobject_cast<TCompositeComboBox*>(
            APage.Root->CreateNewCom(QStringLiteral("CompositeComboBox"), APos, QString()));
    }
    static QStringList Aliases(TWireGroup* AGroup)
    {
        QStringList a;
        for (TWireComponent* c : AGroup->Items())
            a << c->Alias() + QLatin1Char(':') + c->TypeID();
        return a;
    }
};

TEST_F(ComboBoxFixture, APlacedBoxMakesItsThreeChildrenAndLaysOutTheInputRow)
{
    EXPECT_FALSE(UnbuiltWireKindTypeIDs().contains(QStringLiteral("CompositeComboBox")));
    TCompositeComboBox* box = Place(Page);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(Aliases(box), QStringList({"input:TextInput", "button:Button", "dropDown:List"}));
    ASSERT_TRUE(box->Input() && box->Button() && box->DropDown() && box->Arrow());
    EXPECT_EQ(box->Size(), QSizeF(200, 24));
    EXPECT_EQ(box->Input()->Size(), QSizeF(177, 24));
    EXPECT_EQ(box->Button()->pos(), QPointF(176, 0));
    EXPECT_EQ(box->Button()->Size(), QSizeF(24, 24));
    EXPECT_EQ(box->Arrow()->pos(), QPointF(8, 9));
    EXPECT_FALSE(box->DropDown()->isVisible());
    EXPECT_EQ(box->DropDown()->pos(), QPointF(0, 24));
    // The input shows the list's selected row; no more children can be made.
    EXPECT_EQ(box->Text(), box->DropDown()->ItemList().at(box->DropDown()->SelectedIndex()));
    EXPECT_EQ(box->CreateNewCom(QStringLiteral("Label"), QPointF(), QString()), nullptr);
    EXPECT_EQ(box->EditMode(), TModeGroupEditMode::emCreateDeleteChildDeny);
    // The canvas's own text editor is declined: the choices are edited on the list.
    EXPECT_FALSE(box->CanInputText());
    EXPECT_EQ(box->GetInputText(), box->DropDown()->Text());

    // A wider, taller box lays its row out again.
    box->SetSize(QSizeF(300, 30));
    EXPECT_EQ(box->BaseHeight(), 30);
    EXPECT_EQ(box->Input()->Size(), QSizeF(277, 30));
    EXPECT_EQ(box->Button()->pos(), QPointF(276, 0));

    // Colours, borders and the font reach the children.
    box->SetColor(0xFFFFEE00);
    box->SetBorderColor(0xFF0000FF);
    box->SetBorderVisible(false);
    box->SetTextColor(0xFFFF0000);
    box->SetTextSize(17);
    EXPECT_EQ(box->Input()->GetColor(), 0xFFFFEE00u);
    EXPECT_EQ(box->Button()->GetColor(), 0xFFFFEE00u);
    EXPECT_EQ(box->DropDown()->BorderColor(), 0xFF0000FFu);
    EXPECT_FALSE(box->Input()->BorderVisible());
    EXPECT_EQ(box->Input()->TextColor(), 0xFFFF0000u);
    EXPECT_EQ(box->DropDown()->TextColor(), 0xFF000000u);
    EXPECT_EQ(box->DropDown()->TextSize(), 17);
}

TEST_F(ComboBoxFixture, WhileEditedTheListLiesUnderTheInputOrAboveItNearThePageBottom)
{
    TCompositeComboBox* box = Place(Page);
    box->SetIsEditing(true);
    // Four items of 24 with a border: 98, under the input.
    EXPECT_TRUE(box->DropDown()->isVisible());
    EXPECT_EQ(box->DropDown()->Height(), 98);
    EXPECT_EQ(box->Height(), 24 + 98);
    EXPECT_EQ(box->DropDown()->pos(), QPointF(0, 24));
    EXPECT_EQ(box->PopupDirection(), TCompositeComboBox::TPopupDirection::pdDown);
    box->SetIsEditing(false);
    EXPECT_FALSE(box->DropDown()->isVisible());
    EXPECT_EQ(box->Height(), 24);

    // Near the bottom of the page the list goes above the input and the box moves up.
    TCompositeComboBox* low = Place(Page, QPointF(100, 760));
    low->SetIsEditing(true);
    EXPECT_EQ(low->PopupDirection(), TCompositeComboBox::TPopupDirection::pdUp);
    EXPECT_EQ(low->Y(), 760 - 4 * 24);
    EXPECT_EQ(low->DropDown()->pos(), QPointF(0, 0));
    EXPECT_EQ(low->Input()->Y(), 98);
    low->SetIsEditing(false);
    EXPECT_EQ(low->Y(), 760);
    EXPECT_EQ(low->Input()->Y(), 0);

    // On a canvas whose visible area ends just below the box, the list goes above it too.
    KindPreviewPage canvas(TWirePlatform::WtWeb);
    canvas.View.resize(1200, 400);
    TCompositeComboBox* seen = Place(canvas, QPointF(100, 350));
    seen->SetIsEditing(true);
    EXPECT_EQ(seen->PopupDirection(), TCompositeComboBox::TPopupDirection::pdUp);
    EXPECT_EQ(seen->Y(), 350 - 4 * 24);
    seen->SetIsEditing(false);
    EXPECT_EQ(seen->Y(), 350);
    // Higher up in the same view it stays below.
    TCompositeComboBox* high = Place(canvas, QPointF(100, 100));
    high->SetIsEditing(true);
    EXPECT_EQ(high->PopupDirection(), TCompositeComboBox::TPopupDirection::pdDown);
    high->SetIsEditing(false);
}

TEST_F(ComboBoxFixture, KeysRoundTripWithTheFontElement)
{
    TCompositeComboBox* box = Place(Page);
    TKindXml fixture;
    FillKindElement(fixture,
                    {{"rowCount", "7"}, {"canInput", "True"}, {"baseHeight", "30"}, {"textColor", "4294901760"},
                     {"textSize", "16"}, {"textStyles", "[fsBold]"}},
                    30);
    // The family is stored URL-encoded.
    const QString family = QStringLiteral("DejaVu Sans");
    const QByteArray stored = UrlEncodeSafe(family).toUtf8();
    EXPECT_FALSE(stored.contains(' '));
    fixture.Node.append_child("font").append_attribute("family").set_value(stored.constData());
    box->XMLToProperty(fixture.Node);
    EXPECT_EQ(box->RowCount()->Value(), 7);
    EXPECT_TRUE(box->CanInput());
    EXPECT_EQ(box->BaseHeight(), 30);
    EXPECT_EQ(box->TextFontFamily(), family);
    EXPECT_EQ(box->Input()->TextColor(), 0xFFFF0000u);
    EXPECT_EQ(box->FontStyles(), TFontStyles(TFontStyle::fsBold));
    TKindXml written(box);
    for (const char* key : {"rowCount", "canInput", "baseHeight", "textColor", "textSize", "textStyles"})
        EXPECT_STREQ(written.Value(key), fixture.Value(key)) << key;
    EXPECT_STREQ(written.Node.child("font").attribute("family").value(), stored.constData());
    EXPECT_TRUE(written.Node.child("groupChildrenDescriptors"));

    // Without a "font" element the family is empty, and writing adds the element.
    TCompositeComboBox* plain = Place(Page);
    TKindXml none;
    FillKindElement(none, {{"textStyles", "[fsNoSuchStyle]"}, {"baseHeight", "-3"}}, 24);
    plain->XMLToProperty(none.Node);
    EXPECT_EQ(plain->TextFontFamily(), QString());
    EXPECT_EQ(plain->Input()->TextFontFamily(), plain->Input()->FontInfo()->Family());
    EXPECT_EQ(plain->FontStyles(), TFontStyles());
    EXPECT_EQ(plain->BaseHeight(), 24);
    TKindXml back(plain);
    ASSERT_TRUE(back.Node.child("font"));
    EXPECT_STREQ(back.Node.child("font").attribute("family").value(), "");
    // Its defaults are left out.
    for (const char* key : {"canInput", "textSize", "textStyles", "textColor", "rowCount"})
        EXPECT_EQ(back.Value(key), nullptr) << key;
}

// A saved box read back from its page text on a worker thread, bound and painted there.
TEST_F(ComboBoxFixture, ReadFromAPageAndPaintedOnAWorkerThread)
{
    TCompositeComboBox* box = Place(Page, QPointF(10, 10));
    box->DropDown()->SetSelectedIndex(2);
    box->SetColor(0xFFFFFF00);
    // The box's element as a page stores it.
    TKindXml element(box);
    pugi::xml_document page;
    page.append_child("c").append_copy(element.Node);
    std::ostringstream out;
    page.save(out, "", pugi::format_raw);
    const QString sheet = QString::fromStdString(out.str());
    QString failure;
    QImage img;
    QStringList aliases;
    QString shown;
    const std::string error = RunOnWorkerThread([&] {
        KindPageLayer layer(TWirePlatform::WtWeb);
        layer.Preview = true;
        TWireComList made;
        layer.Root->CreateComItemsByXMLStr(sheet, &made, QPointF(), TCreateComFromXMLZOrderMode::zmForceEqual, false);
        auto* read = made.isEmpty() ? nullptr : qobject_cast<TCompositeComboBox*>(made.front());
        if (!read) {
            failure = QStringLiteral("no combo box read");
            return;
        }
        aliases = Aliases(read);
        shown = read->Text();
        img = PaintTreeImage(layer.Root.get(), QSize(240, 160));
    });
    ASSERT_TRUE(error.empty()) << error << sheet.left(300).toStdString();
    ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
    img.save(QStringLiteral("%1/combobox-worker.png").arg(QLatin1String(WIREFOLD_BINARY_DIR)));
    EXPECT_EQ(aliases, QStringList({"input:TextInput", "button:Button", "dropDown:List"}));
    EXPECT_EQ(shown, QStringLiteral("Item3"));
    ExpectPixelProbes(img, {
        {60, 22, Qt::yellow, "the input's fill"},
        {10, 22, QColor(0x44, 0x44, 0x44), "the input's border"},
        {10 + 176 + 12, 10 + 12, QColor(0x66, 0x66, 0x66), "the arrow"},
        {10 + 176 + 4, 10 + 4, Qt::yellow, "the button's fill"},
        {60, 60, Qt::white, "no list below the closed box"},
    }, 70);
}

TEST_F(ComboBoxFixture, ClicksInThePreviewOpenTheListPickARowAndCloseIt)
{
    KindPreviewPage page(TWirePlatform::WtWeb);
    TCompositeComboBox* box = Place(page, QPointF(100, 100));
    TWireList* list = box->DropDown();
    page.StartPreview();
    EXPECT_FALSE(box->IsOpen());

    // A click on the box opens the list under it, over the page.
    page.ClickAt(QPointF(150, 110));
    ASSERT_TRUE(box->IsOpen());
    EXPECT_EQ(list->ParentGroup(), page.Root.get());
    EXPECT_EQ(list->pos(), QPointF(100, 124));
    EXPECT_EQ(list->Height(), 98);
    EXPECT_TRUE(list->isVisible());
    PaintKind(list);

    // A click 50 pixels into the list picks its third row; the list closes just after.
    page.ClickAt(QPointF(150, 124 + 50));
    EXPECT_EQ(list->SelectedIndex(), 2);
    EXPECT_EQ(box->Text(), QStringLiteral("Item3"));
    // The list closes by a one-millisecond call: wait for it, however late it runs.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !box->IsOpen(); }, 5000));
    EXPECT_EQ(list->ParentGroup(), box);
    EXPECT_FALSE(list->isVisible());

    // Open again: a click elsewhere on the page closes it; a second click on the box too.
    page.ClickAt(QPointF(150, 110));
    ASSERT_TRUE(box->IsOpen());
    page.ClickAt(QPointF(600, 500));
    EXPECT_FALSE(box->IsOpen());
    page.ClickAt(QPointF(290, 110)); // the button
    EXPECT_TRUE(box->IsOpen());
    page.ClickAt(QPointF(150, 110));
    EXPECT_FALSE(box->IsOpen());

    // Near the bottom of the page the list opens above the box.
    TCompositeComboBox* low = Place(page, QPointF(400, 760));
    low->SetIsPreview(true);
    page.ClickAt(QPointF(450, 770));
    ASSERT_TRUE(low->IsOpen());
    EXPECT_EQ(low->DropDown()->pos(), QPointF(400, 760 - 98));
    page.ClickAt(QPointF(20, 20));
    EXPECT_FALSE(low->IsOpen());

    // The page is freed with a list still open on it.
    page.ClickAt(QPointF(150, 110));
    EXPECT_TRUE(box->IsOpen());
}

TEST_F(ComboBoxFixture, WithCanInputTypingReplacesTheChosenRowUntilThePreviewEnds)
{
    KindPreviewPage page(TWirePlatform::WtWeb);
    TCompositeComboBox* box = Place(page, QPointF(100, 100));
    box->SetCanInput(true);
    const QString before = box->DropDown()->Text();
    box->DropDown()->SetSelectedIndex(1);
    page.StartPreview();
    QApplication::setActiveWindow(&page.View);
    page.View.setFocus();

    // A click on the input starts typing and leaves the list closed.
    page.ClickAt(QPointF(150, 110));
    EXPECT_TRUE(box->IsTyping());
    EXPECT_FALSE(box->IsOpen());
    QTest::keyClick(page.View.viewport(), Qt::Key_Backspace);
    QTest::keyClicks(page.View.viewport(), QStringLiteral("Zed"));
    EXPECT_EQ(box->Input()->Text(), QStringLiteral("Item") + QStringLiteral("Zed"));
    QTest::keyClick(page.View.viewport(), Qt::Key_Return);
    EXPECT_FALSE(box->IsTyping());
    EXPECT_EQ(box->DropDown()->ItemList().at(1), QStringLiteral("ItemZed"));

    // The button still opens the list, which shows the typed value.
    page.ClickAt(QPointF(290, 110));
    EXPECT_TRUE(box->IsOpen());
    page.ClickAt(QPointF(600, 600));
    EXPECT_FALSE(box->IsOpen());

    // The preview's changes are gone after it.
    box->SetIsPreview(false);
    EXPECT_EQ(box->DropDown()->Text(), before);
    EXPECT_EQ(box->Text(), QStringLiteral("Item2"));

    // With CanInput off a click on the input opens the list instead.
    box->SetCanInput(false);
    box->SetIsPreview(true);
    page.ClickAt(QPointF(150, 110));
    EXPECT_FALSE(box->IsTyping());
    EXPECT_TRUE(box->IsOpen());
}

} // namespace
