// Charts, the data grid and the combo box in the shown window: their data typed in place,
// their own properties changed in the inspector, each one undo step, kept through save and
// reopen; the combo box entered on the canvas with Enter and its list picked there.
#include "CanvasWindowFixture.h"

#include "Libs/KvComs/KVControls.h"
#include "Libs/KvComs/KvNumbers.h"
#include "components/kinds/UWireCharts.h"
#include "components/kinds/UWireComboBox.h"
#include "components/kinds/UWireDataGrid.h"
#include "components/kinds/UWireListMenus.h"
#include "editor/canvas/UWireTextInputer.h"
#include "editor/inspector/UPropPanelContainer.h"
#include "support/PageDom.h"

#include <QCheckBox>
#include <QLineEdit>
#include <functional>

namespace {

const QString kDataControls = QStringLiteral(
    R"(<control controlID="c" controlTypeID="ColumnChartEx" x="40" y="60" w="190" h="190" zOrder="0"/>)"
    R"(<control controlID="g" controlTypeID="DataGrid" x="300" y="60" w="400" h="200" zOrder="1"/>)");

class DataKindsWindowTest : public CanvasWindowTest {
protected:
    void SetUp() override
    {
        OpenPageWith(kDataControls);
        // A combo box placed as the catalogue places one.
        TWireComponent* box = Root()->CreateNewCom(QStringLiteral("CompositeComboBox"), QPointF(40, 320), QString());
        ASSERT_NE(box, nullptr);
        box->_ResetID_(QStringLiteral("cb"));
        FocusPage();
    }
    TWireTextInputer* Inputer() const { return Worker()->TextInputer(); }
    TWirePropPanelContainer* Inspector() const { return W()->Parts().PropContainer; }
    // Replaces a component's text in the canvas's editor: double click, select all, type
    // the lines, then a click on the empty page.
    void TypeData(const QString& AID, const QStringList& ALines)
    {
        DoubleClick(Bounds(AID).center());
        ASSERT_TRUE(Inputer()->isVisible()) << AID.toStdString();
        ASSERT_TRUE(Inputer()->IsMultiLine());
        QTest::keyClick(Inputer()->CurrentEditor(), Qt::Key_A, Qt::ControlModifier);
        for (int i = 0; i < ALines.size(); ++i) {
            if (i)
                QTest::keyClick(Inputer()->CurrentEditor(), Qt::Key_Return);
            QTest::keyClicks(Inputer()->CurrentEditor(), ALines[i]);
        }
        Click({900, 600});
        EXPECT_FALSE(Inputer()->isVisible());
    }
};

TEST_F(DataKindsWindowTest, DataIsTypedInPlaceAndPropertiesEditInTheInspectorOneStepEach)
{
    auto* chart = qobject_cast<TWireColumnChartEx*>(Com("c"));
    auto* grid = qobject_cast<TWireDataGrid*>(Com("g"));
    ASSERT_TRUE(chart && grid);

    CheckUndoRedo("chart data", [&] { TypeData("c", {"10,red", "90"}); });
    ASSERT_EQ(chart->Nodes().size(), 2u);
    EXPECT_EQ(chart->Nodes()[1].NodeValue, 90);
    CheckUndoRedo("grid data", [&] { TypeData("g", {"Name,Age ^", "Ann,3", "{1,1}"}); });
    EXPECT_EQ(grid->RowCount(), 2);
    EXPECT_EQ(grid->ColumnWidth(0), 200);

    const struct {
        const char* id;
        const char* prop;
        const char* typed; // a number typed into the spin box; none: the check box is clicked
    } cases[] = {
        {"c", "AxisVisible", nullptr},   {"c", "BorderVisible", nullptr}, {"g", "ShowHLine", nullptr},
        {"g", "DataGridHeaderHeight", "30"}, {"g", "IsShowHead", nullptr}, {"g", "ItemHeight", "40"},
        {"cb", "CanInput", nullptr},
    };
    for (const auto& c : cases) {
        const std::string name = std::string(c.id) + "." + c.prop;
        Click(Bounds(c.id).topLeft() + QPointF(5, 5));
        ASSERT_EQ(Worker()->ActiveGroup()->SelItems().size(), 1) << name;
        ASSERT_EQ(Worker()->ActiveGroup()->SelItems().front(), Com(c.id)) << name;
        QWidget* editor = Inspector()->EditorOf(QString::fromLatin1(c.prop));
        ASSERT_NE(editor, nullptr) << name << ": no editor shown";
        const QVariant before = Com(c.id)->GetComponentPropValue(QString::fromLatin1(c.prop));
        CheckUndoRedo(name, [&] {
            if (c.typed) {
                QLineEdit* edit = qobject_cast<TKvSpinBox*>(editor)->Edit();
                QTest::mouseClick(edit, Qt::LeftButton);
                edit->setFocus();
                QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClicks(edit, QString::fromLatin1(c.typed));
                QTest::keyClick(edit, Qt::Key_Return);
            } else {
                QTest::mouseClick(editor, Qt::LeftButton, {}, QPoint(8, editor->height() / 2));
            }
            QApplication::processEvents();
        });
        EXPECT_NE(Com(c.id)->GetComponentPropValue(QString::fromLatin1(c.prop)), before) << name;
    }
    // The header's rows are enabled only while the header shows.
    EXPECT_FALSE(grid->IsShowHead());

    // Saved and reopened, the page is the same.
    ASSERT_NO_FATAL_FAILURE(SaveAndReopenEqual());
    auto* box = qobject_cast<TCompositeComboBox*>(Com("cb"));
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->CanInput());
    EXPECT_TRUE(box->Input() && box->Button() && box->DropDown());
}

TEST_F(DataKindsWindowTest, TheComboBoxIsEnteredAndAPressOnItsListPicksTheValue)
{
    auto* box = qobject_cast<TCompositeComboBox*>(Com("cb"));
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(box->DropDown()->isVisible());
    // Selected, Enter enters the box.
    Click(Bounds("cb").center());
    Key(Qt::Key_Return);
    ASSERT_TRUE(box->IsEditing());
    EXPECT_TRUE(box->DropDown()->isVisible());
    EXPECT_EQ(box->Height(), 24 + box->DropDown()->Height());
    // The canvas's text editor is declined: the choices are the list's text.
    EXPECT_FALSE(Inputer()->isVisible());

    // A press on the list's third row picks it.
    Click(QPointF(40 + 50, 320 + 24 + 2 * 24 + 10));
    EXPECT_EQ(box->DropDown()->SelectedIndex(), 2);
    EXPECT_EQ(box->Text(), QStringLiteral("Item3"));

    // Escape drops the selection, a second Escape leaves the box and folds the list away.
    Key(Qt::Key_Escape);
    EXPECT_TRUE(box->IsEditing());
    Key(Qt::Key_Escape);
    EXPECT_FALSE(box->IsEditing());
    EXPECT_FALSE(box->DropDown()->isVisible());
    EXPECT_EQ(box->Height(), 24);
}

} // namespace
