// Switching a content panel's item from another component in the running prototype on the
// shown window: a click on the trigger runs its "Switch Stack Panel" on the panel, which
// shows the item asked for (by its own animation); an item the panel lacks changes nothing;
// stopping the run gives the page back as it was.
#include "CanvasWindowFixture.h"

#include "components/kinds/UWireContentPanel.h"
#include "editor/interaction/UWireInteractiveData.h"
#include "support/PageDom.h"

namespace {

// A content panel of three items (scroll areas whose view ports include no page) and a
// button beside it.
QString PanelPageXml(const QString& AAniType)
{
    QString items;
    for (int i = 1; i <= 3; ++i)
        items += QStringLiteral(
                     R"(<control controlID="A%1" controlTypeID="ScrollArea" x="0" y="0" w="220" h="150" zOrder="%2">)"
                     R"(<alias>Layer %1</alias><groupChildrenDescriptors><control controlID="A%1v" )"
                     R"(controlTypeID="ScrollViewPort" x="0" y="0" w="220" h="150" zOrder="0"><alias>viewPort</alias>)"
                     R"(</control></groupChildrenDescriptors></control>)")
                     .arg(i)
                     .arg(i - 1);
    return QStringLiteral(R"(<control controlID="b" controlTypeID="Button" x="20" y="20" w="120" h="40" zOrder="0"/>)"
                          R"(<control controlID="CP" controlTypeID="ContentPanel" x="200" y="100" w="220" h="150" )"
                          R"(zOrder="1"><aniType>%1</aniType><groupChildrenDescriptors>%2</groupChildrenDescriptors></control>)")
        .arg(AAniType, items);
}

class PanelSwitchPreviewWindowTest : public CanvasWindowTest {
protected:
    TWireContentPanel* Panel() const { return qobject_cast<TWireContentPanel*>(Com("CP")); }
    // The button's click switches the panel to the item AIndex.
    void SwitchOnClick(int AIndex)
    {
        TWireComponent* button = Com("b");
        ASSERT_TRUE(button && Panel());
        TInteractiveRecord rec = button->AddInteractiveCmd(button->InteractiveEntries()->Item(0), QStringLiteral("atClick"),
                                                           Panel(), QStringLiteral("Switch Stack Panel"), true);
        ASSERT_TRUE(rec.Command);
        rec.Command->PutValue(QStringLiteral("SelecedIndex"), AIndex);
    }
    void ClickSwitches(const QString& AAniType)
    {
        OpenPageWith(PanelPageXml(AAniType));
        ASSERT_TRUE(Panel());
        ASSERT_EQ(Panel()->Count(), 3);
        ASSERT_EQ(Panel()->SelectedIndex(), 0);
        SwitchOnClick(2);
        const QString before = PageDom(Worker());
        StartPreviewRun();
        // The run shows the page loaded anew: its panel, at its first item.
        ASSERT_TRUE(Panel());
        ASSERT_TRUE(ShowsOnly(0));
        Click(Bounds("b").center());
        EXPECT_TRUE(QTest::qWaitFor([&] { return ShowsOnly(2); }, 5000));
        StopPreviewRun();
        EXPECT_EQ(DomDifference(before, PageDom(Worker())).toStdString(), "");
        EXPECT_EQ(Panel()->SelectedIndex(), 0);
    }
    // Only the item AIndex is shown, where the panel is.
    bool ShowsOnly(int AIndex) const
    {
        TWireContentPanel* p = Panel();
        if (!p || p->SelectedIndex() != AIndex)
            return false;
        for (int i = 0; i < p->Count(); ++i) {
            TWireComponent* item = p->Items().at(i);
            if (item->isVisible() != (i == AIndex) || (i == AIndex && item->pos() != QPointF(0, 0)))
                return false;
        }
        return true;
    }
};

// The trigger's click switches the panel: at once, or by its push or fade.
TEST_F(PanelSwitchPreviewWindowTest, AClickSwitchesTheItemAtOnce) { ClickSwitches(QStringLiteral("spaNone")); }
TEST_F(PanelSwitchPreviewWindowTest, AClickSwitchesTheItemByPush) { ClickSwitches(QStringLiteral("spaPush")); }
TEST_F(PanelSwitchPreviewWindowTest, AClickSwitchesTheItemByFade) { ClickSwitches(QStringLiteral("spaFade")); }

// An item the panel does not have leaves it as it is.
TEST_F(PanelSwitchPreviewWindowTest, AnItemThePanelLacksChangesNothing)
{
    OpenPageWith(PanelPageXml(QStringLiteral("spaNone")));
    SwitchOnClick(7);
    // A second trigger, run after the first, shows that the click has been handled.
    TWireComponent* button = Com("b");
    TInteractiveRecord rec = button->AddInteractiveCmd(button->InteractiveEntries()->Item(0), QStringLiteral("atClick"),
                                                       button, QStringLiteral("Change Visibility"), true);
    ASSERT_TRUE(rec.Command);
    rec.Command->PutValue(QStringLiteral("Value"), 1);
    rec.Command->PutValue(QStringLiteral("AniInterpolation"), 0);
    StartPreviewRun();
    ASSERT_TRUE(ShowsOnly(0));
    Click(Bounds("b").center());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !Com("b")->IsShow(); }, 5000));
    EXPECT_TRUE(ShowsOnly(0));
    StopPreviewRun();
}

} // namespace
