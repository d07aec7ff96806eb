// The inspector in the window: selecting components shows their properties in the right
// panel, and every change typed, clicked, chosen or wheeled in an editor is one undoable
// step of the page, for one component or for several at once. Bad input never reaches a
// component.
#include "WindowTestSupport.h"

#include "Libs/KvComs/KVControls.h"
#include "Libs/KvComs/KvIconEnumGroup.h"
#include "Libs/KvComs/KvColorSelectors.h"
#include "Libs/KvComs/KvNumbers.h"
#include "Libs/KvComs/UWireColorsManager.h"
#include "Libs/KvComs/WireColorboxs.h"
#include "components/model/UWireGroup.h"
#include "components/model/UWireTextComponent.h"
#include "editor/canvas/UUndoManager.h"
#include "editor/canvas/UWirePageWorkScrollArea.h"
#include "editor/canvas/UWirePageWorker.h"
#include "editor/canvas/UWireTextInputer.h"
#include "editor/inspector/FramePageProperty.h"
#include "editor/inspector/FramePropNavigateBar.h"
#include "PCommon/Pages/UWireDocument.h"
#include "PCommon/Pages/UWirePageDocument.h"
#include <QPlainTextEdit>
#include <QRadioButton>
#include "editor/inspector/UPropPanelContainer.h"
#include "editor/outline/FrameOutlineTree.h"
#include <QHeaderView>
#include <QTreeWidget>
#include "editor/inspector/UWireInteractiveStatePopupPanel.h"
#include "components/model/UWireComStates.h"
#include "Libs/KvComs/KvAccordion.h"
#include "PCommon/Consts/UWirefoldOptions.h"
#include "PCommon/Language/UMessageID.h"
#include "editor/inspector/UWirePropertyPanel.h"
#include "support/PageDom.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QWheelEvent>
#include <functional>

namespace {

// Works the inspector, the outline and the accordion as a user would, with clicks, keys, wheel
// turns and drags, and checks what reaches the page. A typical test selects on the canvas with
// Pick, finds an editor by property name, changes it, and reads the value back from the component.
// CheckUndoRedo wraps such an edit and compares the whole page before and after, through one undo
// and one redo. Selection, focus and undo history are shared by the window, so the order of the
// steps within a test matters.
const QString kInspectControls = QStringLiteral(
    R"(<control controlID="a" controlTypeID="Shape" x="20" y="100" w="80" h="30" zOrder="0"/>)"
    R"(<control controlID="b" controlTypeID="Shape" x="120" y="160" w="60" h="30" zOrder="1"/>)"
    R"(<control controlID="l" controlTypeID="Label" x="300" y="100" w="160" h="30" zOrder="2"/>)"
    R"(<control controlID="k" controlTypeID="CheckBox" x="300" y="200" w="120" h="24" zOrder="3"/>)"
    R"(<control controlID="t" controlTypeID="TextInput" x="300" y="260" w="160" h="30" zOrder="4"/>)"
    R"(<control controlID="n" controlTypeID="Button" x="500" y="100" w="100" h="30" zOrder="5"/>)");

// The accessors look their object up at each call, so they still work after a test has closed and
// reopened the project. Pointers to components or editors kept in a test do not have that
// property.
class InspectorTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        // The base set-up and the signed-in window must come first, since everything after them
        // reaches through FWindow.
        MainWindowTest::SetUp();
        StartSignedInWindow();
        FWindow->resize(1400, 900);
        // The path is kept in a field because a test may close the project and open the same file
        // again.
        FFile = WriteProject("Inspect.wf", {"Second"});
        ASSERT_FALSE(FFile.isEmpty());
        W()->OpenProjectFromFile(FFile, true);
        ASSERT_TRUE(Worker());
        // The components come from XML with fixed ids and places, which the tests below count on.
        // Their zOrder runs from 0 for a to 5 for n, so n is the top-most and stands first in the
        // outline.
        Root()->CreateComItemsByXMLStr("<c>" + kInspectControls + "</c>", nullptr, {}, TCreateComFromXMLZOrderMode::zmForceEqual,
                                       false);
        // Qt reports a focus widget only while one of the application's windows is active, and
        // several tests read QApplication::focusWidget() to learn where keys would go.
        W()->activateWindow();
        QApplication::setActiveWindow(W());
        Area()->viewport()->setFocus();
        QApplication::processEvents();
    }
    TFrm_Main* W() const { return FWindow.get(); }
    TWirePageWorker* Worker() const { return W()->Parts().PageWorker; }
    TWirePageWorkScrollArea* Area() const { return W()->Parts().PageWorkArea; }
    TWireGroup* Root() const { return Worker()->RootGroup(); }
    TWirePropPanelContainer* Inspector() const { return W()->Parts().PropContainer; }
    TWireComponent* Com(const QString& AID) const { return Root()->GetComByID(AID, true); }
    // A position in the undo history. Tests compare it with an earlier reading, so steps recorded
    // before that do not matter.
    int Steps() const { return Worker()->GetUndoManager()->CurrentPage()->Header(); }
    // Takes content coordinates, the ones written in the XML above, through the scene to the
    // viewport pixel that a mouse event needs.
    QPoint ViewOf(const QPointF& AContent) const
    {
        return Area()->SceneToView(Worker()->ContentToScene(AContent)).toPoint();
    }
    // Selects a component by clicking its middle on the canvas (Shift adds it).
    void Pick(const QString& AID, Qt::KeyboardModifiers AModifiers = Qt::NoModifier)
    {
        // The component must exist and its middle must not be covered by another. For a, at (20,
        // 100) and 80 by 30, the click goes to (60, 115).
        TWireComponent* c = Com(AID);
        Area()->viewport()->setFocus();
        QTest::mouseClick(Area()->viewport(), Qt::LeftButton, AModifiers,
                          ViewOf({c->X() + c->Width() / 2, c->Y() + c->Height() / 2}));
        QApplication::processEvents();
    }
    void CanvasKey(Qt::Key AKey, Qt::KeyboardModifiers AModifiers = Qt::NoModifier)
    {
        // The canvas takes the focus first so that Ctrl+Z undoes a step of the page; a line edit
        // that kept it would undo its own typing instead.
        Area()->viewport()->setFocus();
        QApplication::processEvents();
        QTest::keyClick(Area()->viewport(), AKey, AModifiers);
        QApplication::processEvents();
    }
    template <class T>
    T* Editor(const QString& AProp) const
    {
        // Null when no row is shown for the property or when its editor is not a T, so a wrong
        // class shows up as a failed assertion.
        return qobject_cast<T*>(Inspector()->EditorOf(AProp));
    }
    // Types a text into an edit as a user does: click, select all, type, Return.
    void TypeIntoEdit(QLineEdit* AEdit, const QString& AText)
    {
        // Selecting everything makes the typed text replace the old one, and Return commits it.
        // With an empty AText nothing is typed: the old text stays and is committed as it was.
        QTest::mouseClick(AEdit, Qt::LeftButton);
        AEdit->setFocus();
        QTest::keyClick(AEdit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(AEdit, AText);
        QTest::keyClick(AEdit, Qt::Key_Return);
        QApplication::processEvents();
    }
    // Reads the property as text, so that numbers, enum names and sets can be compared with the
    // strings in the case tables: a width of 90 reads "90".
    QString Value(const QString& AID, const QString& AProp) const
    {
        return Com(AID)->GetComponentPropValue(AProp).toString();
    }
    // The edit is one step; Ctrl+Z gives back the page before it, Ctrl+Y the page after.
    void CheckUndoRedo(const std::string& AName, const std::function<void()>& AEdit)
    {
        // The edit must change the page and add exactly one step, or the single undo below would
        // not lead back to this snapshot. The redo at the end leaves the edit in force, so callers
        // can check the new value afterwards. A fatal assertion inside AEdit leaves only AEdit,
        // and the checks here still run.
        const QString before = PageDom(Worker());
        const int steps = Steps();
        AEdit();
        const QString after = PageDom(Worker());
        // Comparing the page as well as the step count also catches a step that was recorded
        // without any change.
        EXPECT_NE(before, after) << AName << ": nothing changed";
        EXPECT_EQ(Steps(), steps + 1) << AName << ": one step";
        CanvasKey(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(DomDifference(before, PageDom(Worker())).toStdString(), "") << AName << " (Ctrl+Z)";
        CanvasKey(Qt::Key_Y, Qt::ControlModifier);
        EXPECT_EQ(DomDifference(after, PageDom(Worker())).toStdString(), "") << AName << " (Ctrl+Y)";
    }

    void Wheel(QWidget* AWidget, int ADelta)
    {
        const QPointF at(AWidget->width() / 2.0, AWidget->height() / 2.0);
        // The event is sent straight to the widget, with no button held and no pixel delta. ADelta
        // is Qt's angle in eighths of a degree, so 120 is one notch of a common wheel and a
        // negative value turns it towards the user.
        QWheelEvent e(at, AWidget->mapToGlobal(at), QPoint(), QPoint(0, ADelta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
        QApplication::sendEvent(AWidget, &e);
        QApplication::processEvents();
    }

    QString FFile;
};

// Chooses how a case works its editor, and with it the class the editor is cast to. Type is for
// number boxes, whose inner edit takes the text, while Text is for plain line edits.
enum class TAct { Type, Text, Check, Combo, Wheel, Colour, Icon };


TEST_F(InspectorTest, EveryEditorKindChangesTheComponentInOneUndoableStep)
{
    // For Type, Text and Icon the input is also the value expected back. An empty input means the
    // case just has to change the value. No component and property pair appears twice, so what one
    // case sets is still there for the final comparison after reopening.
    const struct {
        const char* id;
        const char* prop;
        TAct act;
        const char* input;
    } cases[] = {
        {"a", "X", TAct::Type, "45"},
        {"a", "Width", TAct::Type, "90"},
        {"a", "Caption", TAct::Text, "Box"},
        {"a", "IsShow", TAct::Check, ""},
        {"a", "Color", TAct::Colour, ""},
        {"a", "Alpha100", TAct::Type, "50"},
        {"a", "Thickness", TAct::Type, "3"},
        {"a", "DashMode", TAct::Combo, ""},
        {"a", "TextSize", TAct::Wheel, ""},
        {"l", "Text", TAct::Text, "Hello"},
        {"l", "TextColor", TAct::Colour, ""},
        {"l", "TextHAlignEnum", TAct::Icon, "HaCenter"},
        {"n", "StylesEnum", TAct::Icon, "[fsBold]"},
        {"a", "TextVAlignEnum", TAct::Icon, "VaTop"},
        {"k", "Gap", TAct::Type, "9"},
        {"t", "PlaceHolder", TAct::Text, "name"},
        {"t", "CanInput", TAct::Check, ""},
        {"n", "Radius", TAct::Type, "10"},
        {"n", "IsAutoTextColor", TAct::Check, ""},
    };
    QStringList expected;
    for (const auto& c : cases) {
        const std::string name = std::string(c.id) + "." + c.prop;
        // Selected anew for every case, since the rows on show depend on the selected component.
        Pick(c.id);
        ASSERT_EQ(Worker()->ActiveGroup()->SelItems().size(), 1) << name;
        QWidget* editor = Inspector()->EditorOf(c.prop);
        ASSERT_NE(editor, nullptr) << name << ": no editor shown";
        const QString before = Value(c.id, c.prop);
        CheckUndoRedo(name, [&] {
            switch (c.act) {
            case TAct::Type: TypeIntoEdit(qobject_cast<TKvSpinBox*>(editor)->Edit(), c.input); break;
            case TAct::Text: TypeIntoEdit(qobject_cast<QLineEdit*>(editor), c.input); break;
            case TAct::Check: QTest::mouseClick(editor, Qt::LeftButton, {}, QPoint(8, editor->height() / 2)); break;
            // Down on the closed box moves to the next entry without opening the list.
            case TAct::Combo:
                editor->setFocus();
                QApplication::processEvents();
                QTest::keyClick(editor, Qt::Key_Down);
                break;
            case TAct::Wheel: Wheel(editor, -120); break;
            case TAct::Colour: ChooseColour(qobject_cast<TKvComboColorBox*>(editor), RGBColor(255, 0, 0)); break;
            case TAct::Icon: {
                auto* group = qobject_cast<TIconEnumGroup*>(editor);
                ASSERT_NE(group, nullptr);
                // The button of the value (a set's one member, in brackets).
                const QString value = QString::fromLatin1(c.input).remove('[').remove(']');
                // The button is found by its object name, which is the bare value: "[fsBold]" is
                // looked up as "fsBold", while the component is still expected to give the
                // bracketed form.
                TIconEnumButton* button = group->findChild<TIconEnumButton*>(value);
                ASSERT_NE(button, nullptr) << c.input;
                QTest::mouseClick(button, Qt::LeftButton);
                break;
            }
            }
            QApplication::processEvents();
        });
        const QString after = Value(c.id, c.prop);

        // With an input the exact value must arrive. A toggle, a wheel turn, a list choice or a
        // colour just has to differ from the value read before.
        if (*c.input)
            EXPECT_EQ(after, c.input) << name;
        else
            EXPECT_NE(after, before) << name;
        if (c.act == TAct::Colour) {
            // The colour reads as alpha, red, green, blue, so opaque red is 0xFFFF0000.
            EXPECT_EQ(Com(c.id)->GetComponentPropValue(c.prop).toUInt(), 0xFFFF0000u) << name;
        }
        // Kept as one string such as "a.X=45", so that after reopening the value can be looked up
        // and compared in one go.
        expected << name.c_str() + QStringLiteral("=") + after;
    }
    // Saved and reopened, every value is still there.
    const QString page = PageDom(Worker());
    // Closing and opening the file again drops the page held in memory, so what is compared next
    // has been through the file.
    CanvasKey(Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(W()->Projects()->CloseProject(false));
    W()->OpenProjectFromFile(FFile, true);
    ASSERT_TRUE(Worker());
    EXPECT_EQ(DomDifference(page, PageDom(Worker())), QString());
    for (const QString& e : expected) {
        // From "a.X=45" the part before the first dot is the id, and the rest up to the first
        // equals sign is the property. The comparison uses the whole string, so a value may itself
        // contain dots or equals signs.
        const QString id = e.section('.', 0, 0);
        const QString prop = e.section('.', 1).section('=', 0, 0);
        EXPECT_EQ(id + "." + prop + "=" + Value(id, prop), e);
    }
}

TEST_F(InspectorTest, RowsAreMadeAtTheFirstSelectionNotWhileTheWindowIdles)
{
    // The idle window shows no component's properties: none of their rows (thousands of
    // widgets with their colour pickers) exists yet.
    ASSERT_TRUE(Worker()->ActiveGroup()->SelItems().isEmpty());
    // This has to come before the first selection in the test, because rows made by any selection
    // would already be found here.
    EXPECT_TRUE(Inspector()->findChildren<TPropLayout*>().isEmpty());
    // The first click on a component makes them, its own rows shown.
    Pick(QStringLiteral("a"));
    ASSERT_EQ(Worker()->ActiveGroup()->SelItems(), QList<TWireComponent*>{Com(QStringLiteral("a"))});
    EXPECT_FALSE(Inspector()->findChildren<TPropLayout*>().isEmpty());
    EXPECT_NE(Inspector()->EditorOf(QStringLiteral("Radius")), nullptr);
}

TEST_F(InspectorTest, RowsTheSelectedComponentRulesOutStartDisabled)
{
    // Both shapes lie at y 400, below the six of the set-up, so clicks on their middles, (60, 430)
    // and (240, 430), hit nothing else.
    Root()->CreateComItemsByXMLStr(
        QStringLiteral("<c>"
                       R"(<control controlID="e" controlTypeID="Shape" x="20" y="400" w="80" h="60" zOrder="6">)"
                       R"(<shapeBorderType>SbEllipse</shapeBorderType></control>)"
                       R"(<control controlID="r" controlTypeID="Shape" x="200" y="400" w="80" h="60" zOrder="7">)"
                       R"(<shapeBorderType>SbRectangle</shapeBorderType></control>)"
                       "</c>"),
        nullptr, {}, TCreateComFromXMLZOrderMode::zmForceEqual, false);
    // A missing editor also counts as not enabled, which is why the loop asserts first that the
    // editor exists; otherwise an absent row would pass as a disabled one.
    const auto radiusEnabled = [this] {
        QWidget* editor = Inspector()->EditorOf(QStringLiteral("Radius"));
        return editor && editor->isEnabled();
    };
    struct Case {
        const char* Pick;
        bool Radius;
    };
    // Back and forth: each selection sets the rows anew.
    for (const Case& c : {Case{"e", false}, Case{"r", true}, Case{"e", false}}) {
        // The ellipse comes before and after the rectangle, so an enabled state left over from the
        // rectangle would show in the last round.
        Pick(QString::fromLatin1(c.Pick));
        ASSERT_EQ(Worker()->ActiveGroup()->SelItems(), QList<TWireComponent*>{Com(QString::fromLatin1(c.Pick))});
        ASSERT_NE(Inspector()->EditorOf(QStringLiteral("Radius")), nullptr) << c.Pick;
        EXPECT_EQ(radiusEnabled(), c.Radius) << c.Pick;
    }
}

TEST_F(InspectorTest, SeveralSelectedShowSharedValuesAndChangeAllInOneStep)
{
    // Nothing selected: the page's view, without the component rows.
    CanvasKey(Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
    // Ctrl+Shift+A clears the selection, and the component rows are hidden with it.
    EXPECT_FALSE(Inspector()->PropLayout()->isVisible());

    // Two shapes: equal values show, differing ones leave the box empty.
    Pick("a");
    Pick("b", Qt::ShiftModifier);
    ASSERT_EQ(Worker()->ActiveGroup()->SelItems().size(), 2);
    EXPECT_TRUE(Inspector()->PropLayout()->isVisible());
    // The two shapes stand at y 100 and 160 but are both 30 high, which gives one box with mixed
    // values and one with a shared value.
    auto* y = Editor<TKvSpinBox>("Y");
    auto* height = Editor<TKvSpinBox>("Height");
    ASSERT_TRUE(y && height);
    EXPECT_EQ(y->Edit()->text(), "") << "100 and 160 differ";
    EXPECT_EQ(height->Edit()->text(), "30");
    CheckUndoRedo("Height of both", [&] { TypeIntoEdit(height->Edit(), "50"); });
    EXPECT_EQ(Com("a")->Height(), 50);
    EXPECT_EQ(Com("b")->Height(), 50);
    // Typing into the empty box gives both shapes the same y, 200, and not an offset from their
    // old places of 100 and 160.
    CheckUndoRedo("Y of both from the empty box", [&] { TypeIntoEdit(Editor<TKvSpinBox>("Y")->Edit(), "200"); });
    EXPECT_EQ(Com("a")->Y(), 200);
    EXPECT_EQ(Com("b")->Y(), 200);
    CheckUndoRedo("Color of both", [&] { ChooseColour(Editor<TKvComboColorBox>("Color"), RGBColor(0, 0, 255)); });
    EXPECT_EQ(Com("a")->GetComponentPropValue("Color").toUInt(), 0xFF0000FFu);
    EXPECT_EQ(Com("b")->GetComponentPropValue("Color").toUInt(), 0xFF0000FFu);

    // Every kind at once: only what all of them publish, one step for all.
    CanvasKey(Qt::Key_A, Qt::ControlModifier);
    // All six components of the set-up, of five different kinds.
    ASSERT_EQ(Worker()->ActiveGroup()->SelItems().size(), 6);
    // A row missing for one kind is missing for the whole mixed selection; a null editor here
    // means the row is not offered.
    EXPECT_EQ(Inspector()->EditorOf("Thickness"), nullptr) << "labels have no border thickness";
    EXPECT_EQ(Editor<TKvSpinBox>("X")->Edit()->text(), "");
    // Six components change but the history grows by one, so a single Ctrl+Z gives them all back
    // their own values.
    CheckUndoRedo("Alpha100 of all", [&] { TypeIntoEdit(Editor<TKvSpinBox>("Alpha100")->Edit(), "40"); });
    for (const char* id : {"a", "b", "l", "k", "t", "n"})
        EXPECT_EQ(Value(id, "Alpha100"), "40") << id;
}

TEST_F(InspectorTest, BadInputIsRefusedOrClampedAndNeverReachesTheComponent)
{
    Pick("a");
    const int steps = Steps();
    auto* x = Editor<TKvSpinBox>("X");
    ASSERT_TRUE(x);
    TypeIntoEdit(x->Edit(), "abc");
    EXPECT_EQ(Com("a")->X(), 20) << "letters in a number box";
    // The count is taken again after the rejected letters: an entry that changes nothing must not
    // leave an empty step to undo.
    EXPECT_EQ(Steps(), steps);

    // The limits are checked, not an exact result, so an entry may be refused or pulled into the
    // range. Either way the component must hold a value within it.
    const struct {
        const char* prop;
        const char* typed;
        double min, max;
    } numbers[] = {
        {"Width", "9999999", 1, 6000},
        {"Alpha100", "250", 0, 100},
        {"Thickness", "-5", 0, 9999999},
    };
    for (const auto& n : numbers) {
        TypeIntoEdit(Editor<TKvSpinBox>(n.prop)->Edit(), n.typed);
        const double v = Com("a")->GetComponentPropValue(n.prop).toDouble();
        EXPECT_GE(v, n.min) << n.prop << " " << n.typed;
        EXPECT_LE(v, n.max) << n.prop << " " << n.typed;
    }
    // One size above the largest of 300, one below the smallest of 8, and one that is not a
    // number.
    for (const char* typed : {"500", "3", "1x"}) {
        auto* size = Editor<TNumberComboEdit>("TextSize");
        ASSERT_TRUE(size);
        TypeIntoEdit(size->lineEdit(), typed);
        const int v = Com("a")->GetComponentPropValue("TextSize").toInt();
        EXPECT_GE(v, 8) << typed;
        EXPECT_LE(v, 300) << typed;
    }

    // A 10,000-character text pasted into a text field is cut to the field's 256.
    QGuiApplication::clipboard()->setText(QString(10000, QLatin1Char('w')));
    // Pasting is tested apart from typing because it delivers the whole text in one go.
    auto* caption = Editor<QLineEdit>("Caption");
    ASSERT_TRUE(caption);
    QTest::mouseClick(caption, Qt::LeftButton);
    caption->setFocus();
    QTest::keyClick(caption, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(caption, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(caption, Qt::Key_Return);
    EXPECT_EQ(Value("a", "Caption").size(), 256);

    // An invalid colour typed in the colour drop-down changes nothing.
    auto* color = Editor<TKvComboColorBox>("Color");
    ASSERT_TRUE(color);
    const quint32 before = Com("a")->GetComponentPropValue("Color").toUInt();
    // Read anew, since accepted entries above may have added steps of their own.
    const int colourSteps = Steps();
    QTest::mouseClick(color, Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_TRUE(color->IsPopupVisible());
    // None of these characters is a hexadecimal digit, so no part of the text can be taken for a
    // colour.
    TypeIntoEdit(color->ColorEdit(), "ZZQQ##");
    // The same click that opened the pop-up closes it; closing must not commit anything either.
    QTest::mouseClick(color, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(Com("a")->GetComponentPropValue("Color").toUInt(), before);
    EXPECT_EQ(Steps(), colourSteps);
}

// The text size box as a user fills it: a click into it, a size typed and Return, the keys
// going where the window's keyboard focus is. The size applies at once as one step, the text
// is drawn at it, and the box shows it again when the component is selected anew.
TEST_F(InspectorTest, ATextSizeTypedWithReturnAppliesAndIsShownAgain)
{
    // The last case asks for 500 and expects 300, the upper limit, from the property, the drawn
    // font and the box alike. It returns to the label, which the first case left at 22.
    const struct {
        const char* id;
        const char* typed;
        int expected;
    } cases[] = {
        {"l", "22", 22}, {"n", "15", 15}, {"t", "40", 40}, {"l", "500", 300},
    };
    for (const auto& c : cases) {
        const std::string name = std::string(c.id) + " " + c.typed;
        Pick(c.id);
        auto* size = Editor<TNumberComboEdit>("TextSize");
        ASSERT_TRUE(size) << name;
        const int steps = Steps();
        QTest::mouseClick(size->lineEdit(), Qt::LeftButton, {}, size->lineEdit()->rect().center());
        // The keys go to the widget that really has the focus, so a click that failed to put it
        // into the box cannot go unnoticed.
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr) << name;
        ASSERT_TRUE(focus == size || size->isAncestorOf(focus)) << name << ": the click put the focus into the box";
        QTest::keyClick(focus, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(focus, QString::fromLatin1(c.typed));
        QTest::keyClick(focus, Qt::Key_Return);
        QApplication::processEvents();
        auto* text = qobject_cast<TWireTextComponent*>(Com(c.id));
        ASSERT_TRUE(text) << name;
        EXPECT_EQ(text->TextSize(), c.expected) << name << ": Return applies the size";
        // The stored size and the font used for drawing are checked apart, because a change could
        // reach the property and still leave the old font in use.
        EXPECT_EQ(text->CanvasFont().pixelSize(), c.expected) << name << ": the text is drawn at it";
        EXPECT_EQ(Steps(), steps + 1) << name << ": one step";
        EXPECT_EQ(size->currentText(), QString::number(c.expected)) << name;

        // Another component selected, then this one again: the box shows the size drawn.
        Pick(QString::fromLatin1(c.id) == QLatin1String("l") ? QStringLiteral("n") : QStringLiteral("l"));
        // A different component was selected in between, the button for the label and the label
        // for the others, so the box has to be filled again from the component.
        Pick(c.id);
        // Fetched again rather than reused, as the selection has changed twice since the pointer
        // was taken.
        size = Editor<TNumberComboEdit>("TextSize");
        ASSERT_TRUE(size) << name;
        EXPECT_EQ(size->currentText(), QString::number(text->CanvasFont().pixelSize())) << name << ": shown as drawn";
    }
}

// The pointer may rest where a swatch appears when the pop-up opens (a keyboard user's
// pointer, left anywhere): the swatch's preview must not become the text that typing
// starts from, or a Return after rejected keys would commit a colour nobody chose.
TEST_F(InspectorTest, ASwatchUnderTheRestingPointerIsNotCommittedByTheColourField)
{
    Pick("a");
    auto* color = Editor<TKvComboColorBox>("Color");
    ASSERT_TRUE(color);
    // This first opening just serves to find out where on the screen the swatch appears.
    QTest::mouseClick(color, Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_TRUE(color->IsPopupVisible());
    QPoint swatch;
    for (auto* block : color->ColorGrid()->findChildren<TColorBlock*>())
        if (block->Color == RGBColor(0xFF, 0x33, 0))
            swatch = block->mapToGlobal(QPoint(5, 5));
    // A null point means that no swatch of the wanted colour was found in the grid.
    ASSERT_FALSE(swatch.isNull());
    // Closed again before the pointer moves, so that at the next opening the swatch appears under
    // a pointer that is already resting there.
    QTest::mouseClick(color, Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_FALSE(color->IsPopupVisible());

    // Moves the real pointer, since the case depends on where it rests and not on an event sent to
    // the swatch.
    QCursor::setPos(swatch);
    QApplication::processEvents();
    const quint32 before = Com("a")->GetComponentPropValue("Color").toUInt();
    const int steps = Steps();
    QTest::mouseClick(color, Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_TRUE(color->IsPopupVisible());
    TypeIntoEdit(color->ColorEdit(), "ZZQQ##");
    // After the rejected keys and Return the field must show the component's own colour as six
    // digits, not that of the swatch under the pointer.
    EXPECT_EQ(color->ColorEdit()->text(), ColorToHexText(before, 6, false).toUpper());
    QTest::mouseClick(color, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(Com("a")->GetComponentPropValue("Color").toUInt(), before);
    EXPECT_EQ(Steps(), steps);
}

// Pins the accordion's layout and its two ways to fold a group, without the application window. A
// bar is 26 high and a row 22, so an open group takes 48 and a folded one 26.
TEST(KvAccordion, TheBarTogglesOnItsButtonOrADoubleClickAndEmptyGroupsTakeNoRoom)
{
    TKvAccordion accordion;
    accordion.resize(200, 400);
    TKvAccordionItem* first = accordion.AddAccordionItem("One", false);
    TKvAccordionItem* second = accordion.AddAccordionItem("Two", false);
    // The rows are children of the group's content and get their size by hand; ReCalcLayout then
    // derives the height of each group from them.
    auto* row = new QWidget(first->Content());
    row->resize(10, 22);
    auto* other = new QWidget(second->Content());
    other->resize(10, 22);
    accordion.ReCalcLayout();
    accordion.show();
    EXPECT_EQ(first->height(), 26 + 22);
    EXPECT_EQ(second->y(), first->height());
    int changes = 0;
    QObject::connect(&accordion, &TKvAccordion::ItemExpandChanged, &accordion,
                     [&](QObject*, bool, TKvAccordionItem*) { ++changes; });

    TKvAccordionItemBar* bar = first->Bar();
    // The bar is 26 high, so y 13 is its middle. An x of 150 is well away from the button, while
    // the 4 used further down lies on it.
    QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(150, 13));
    EXPECT_TRUE(first->GetIsExpand()) << "a click beside the button does nothing";
    // A double click also brings ordinary presses and releases with it, and those must not toggle
    // the group a second time.
    QTest::mouseDClick(bar, Qt::LeftButton, {}, QPoint(150, 13));
    EXPECT_FALSE(first->GetIsExpand()) << "a double click toggles once";
    EXPECT_EQ(first->height(), 26);
    EXPECT_EQ(second->y(), 26);
    QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(4, 13));
    EXPECT_TRUE(first->GetIsExpand()) << "a click on the button toggles";
    // The double click and the click on the button make two changes; the click beside the button
    // must not signal one.
    EXPECT_EQ(changes, 2);

    // A group whose rows are all hidden vanishes, bar and all, and comes back in place.
    row->hide();
    accordion.ReCalcLayout();
    EXPECT_EQ(first->height(), 0);
    EXPECT_EQ(second->y(), 0);
    row->show();
    accordion.ReCalcLayout();
    // The group returns at its full 48, bar and row, so hiding the row did not fold it.
    EXPECT_EQ(second->y(), 26 + 22);
}

TEST_F(InspectorTest, TheTabBarSwitchesViewsAndGroupStatesAreKeptPerKind)
{
    Pick("a");
    TFrame_PropIconNavigateBar* bar = Inspector()->SwitchBar();
    int clicks = 0, changes = 0;
    // The handler already installed is kept and called from the new one. Replacing it outright
    // would count the changes but cut off what the inspector does when the tab changes.
    const auto oldChanged = bar->OnChanged;
    bar->OnItemClick = [&](QObject*) { ++clicks; };
    bar->OnChanged = [&](QObject* ASender) {
        ++changes;
        oldChanged(ASender);
    };
    QTest::mouseClick(bar->Tab(TWireComPropPanelType::PtProperty), Qt::LeftButton);
    // The property tab is the current one, so this click is reported as a click but not as a
    // change.
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(changes, 0) << "the selected tab again changes nothing";
    QTest::mouseClick(bar->Tab(TWireComPropPanelType::PtLink), Qt::LeftButton);
    EXPECT_EQ(changes, 1);
    EXPECT_FALSE(Inspector()->PropLayout()->isVisible());
    // The choice is written to the application's options as well, so it is not tied to the
    // component that was selected.
    EXPECT_EQ(GetAppOption()->GetProperties()->ComPropertiesShow, TWireComPropPanelType::PtLink);
    Pick("n");
    EXPECT_EQ(bar->GetPropType(), TWireComPropPanelType::PtLink) << "the chosen tab reopens";
    // Back to the property tab, because the groups tested next belong to that view and must be on
    // show to be clicked.
    QTest::mouseClick(bar->Tab(TWireComPropPanelType::PtProperty), Qt::LeftButton);
    EXPECT_TRUE(Inspector()->PropLayout()->isVisible());

    // A group folded for shapes stays folded for shapes only.
    Pick("a");
    // The group is found by its id. The pointer is then used across several selections, because
    // the same item serves them and just its expanded state changes with the kind.
    TKvAccordionItem* border = nullptr;
    for (TKvAccordionItem* i : Inspector()->CommonPanel()->Items())
        if (i->ID() == MessageTexts[msgPropGroupIdBorder])
            border = i;
    ASSERT_NE(border, nullptr);
    ASSERT_TRUE(border->GetIsExpand());
    // An x of 4 hits the button in the bar, where one click is enough to fold the group.
    QTest::mouseClick(border->Bar(), Qt::LeftButton, {}, QPoint(4, 13));
    EXPECT_FALSE(border->GetIsExpand());
    Pick("n");
    EXPECT_TRUE(border->GetIsExpand()) << "buttons keep their own state";
    Pick("b");
    EXPECT_FALSE(border->GetIsExpand()) << "another shape finds it folded";
    // b is still selected, so adding a and n gives two shapes and a button. The fold kept for
    // shapes must not apply to this mix.
    Pick("a", Qt::ShiftModifier);
    Pick("n", Qt::ShiftModifier);
    EXPECT_TRUE(border->GetIsExpand()) << "a mixed selection shows every group";
}

TEST_F(InspectorTest, WithNothingSelectedThePageViewAppliesToThisPageOrAllAndKeepsTheRemark)
{
    CanvasKey(Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
    TFrame_PageProperty* frame = Inspector()->PagePropertyPanel();
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(frame->isVisible());
    EXPECT_FALSE(Inspector()->SwitchBar()->isVisible());
    TWirePage* page = Worker()->CurrentPage();
    const QSize size = page->PageDocument()->PageSize();
    ASSERT_TRUE(frame->Spn_W->isVisible()) << "a web page shows its size";
    // The box shows a number with decimals while the page size is whole, hence the rounding.
    EXPECT_EQ(qRound(frame->Spn_W->value()), size.width());
    frame->Rbt_Current->click();
    for (TKvCheckBox* c : {frame->Chk_Size, frame->Chk_Color, frame->Chk_FontSize, frame->Chk_FontFamily})
        if (!c->isChecked())
            QTest::mouseClick(c, Qt::LeftButton, {}, QPoint(6, c->height() / 2));

    // The page's own width keeps Apply off; another width turns it on.
    TypeIntoEdit(frame->Spn_W->Edit(), QString::number(size.width()));
    // Return in the box is not enough to turn Apply on; the value has to differ from that of the
    // page.
    EXPECT_FALSE(frame->Btn_Apply->isEnabled());
    TypeIntoEdit(frame->Spn_W->Edit(), QString::number(size.width() + 200));
    ASSERT_TRUE(frame->Btn_Apply->isEnabled());
    TypeIntoEdit(frame->Sb_FontSize->Edit(), "20");
    QTest::mouseClick(frame->Btn_Apply, Qt::LeftButton);
    QApplication::processEvents();
    // The current page is asked for again after applying instead of relying on the pointer from
    // before.
    page = Worker()->CurrentPage();
    EXPECT_EQ(page->PageDocument()->PageSize().width(), size.width() + 200);
    EXPECT_EQ(page->PageDocument()->FontSize(), 20);
    EXPECT_NEAR(Worker()->GetContentSize().width(), size.width() + 200, 1) << "the open page shows the new size";
    EXPECT_EQ(GetAppOption()->GetPagePropertyData()->ApplyTo, TPagePropsApplyRang::paCurrent);
    // Once applied, the page and the frame agree, which is the state from which the switch to all
    // pages starts.
    EXPECT_FALSE(frame->Btn_Apply->isEnabled()) << "nothing differs any more";
    // With all pages, the same values still differ from the project's defaults.
    frame->Rbt_All->click();
    EXPECT_TRUE(frame->Btn_Apply->isEnabled());
    // Every page changes with no undo step: the user is asked, and No changes no page.
    const int defaultFontSize = W()->Parts().ProjectManager->GetDocument()->ProjectParam()->Params.FDefaultFontSize;
    // If the project's default were 20 already, the checks after No would pass even if the answer
    // were ignored.
    ASSERT_NE(defaultFontSize, 20);
    QString asked;
    // The answer has to be arranged before the click that brings up the box.
    AnswerNextBox(&asked, "BtnNo");
    QTest::mouseClick(frame->Btn_Apply, Qt::LeftButton);
    EXPECT_TRUE(asked.contains("apply to all pages of this project")) << asked.toStdString();
    EXPECT_EQ(W()->Parts().ProjectManager->GetDocument()->ProjectParam()->Params.FDefaultFontSize, defaultFontSize);
    int untouched = 0;
    // Counts the pages whose font size is not 20. The open page got 20 above, so a count above
    // zero must come from the others.
    for (TWirePage* p : W()->Parts().ProjectManager->GetDocument()->GetAllPages())
        untouched += p->PageDocument()->FontSize() != 20 ? 1 : 0;
    EXPECT_GT(untouched, 0) << "the other pages keep their font size";
    TypeIntoEdit(frame->Sb_FontSize->Edit(), "20");
    ASSERT_TRUE(frame->Btn_Apply->isEnabled());
    AnswerNextBox(nullptr, "BtnYes");
    QTest::mouseClick(frame->Btn_Apply, Qt::LeftButton);
    // The boxes took the activation: the window has it back, as after any box.
    W()->activateWindow();
    QApplication::setActiveWindow(W());
    // After Yes every page has the new size and so does the project's default, which the check
    // after No found unchanged.
    for (TWirePage* p : W()->Parts().ProjectManager->GetDocument()->GetAllPages())
        EXPECT_EQ(p->PageDocument()->FontSize(), 20);
    EXPECT_EQ(W()->Parts().ProjectManager->GetDocument()->ProjectParam()->Params.FDefaultFontSize, 20);

    // The remark is stored when the memo is left, and only when it changed.
    page = Worker()->CurrentPage();
    // The size changes above have touched the page, so its mark is cleared first; otherwise it
    // would say nothing about the remark.
    page->SetIsModified(false);
    QTest::mouseClick(frame->Mem_Remark->viewport(), Qt::LeftButton);
    EXPECT_FALSE(frame->Mem_Remark->isReadOnly());
    // Leaving the memo is what stores the remark, and moving the focus to the canvas is how the
    // test leaves it.
    Area()->viewport()->setFocus();
    QApplication::processEvents();
    EXPECT_FALSE(page->IsModified()) << "an unchanged remark marks nothing";
    QTest::mouseClick(frame->Mem_Remark->viewport(), Qt::LeftButton);
    frame->Mem_Remark->setFocus();
    QTest::keyClicks(frame->Mem_Remark, "Check the login");
    EXPECT_FALSE(frame->Text1->isVisible());
    Area()->viewport()->setFocus();
    QApplication::processEvents();
    // The memo is editable just between the click into it and the loss of focus, and goes back to
    // read-only here.
    EXPECT_TRUE(frame->Mem_Remark->isReadOnly());
    EXPECT_EQ(page->PageDocument()->Remark(), "Check the login");
    EXPECT_TRUE(page->IsModified());
}

TEST_F(InspectorTest, AStateButtonOpensLinesThatSwitchAndEditAStatesValueInOneStepEach)
{
    Pick("a");
    auto* flag = Inspector()->findChild<TStateButton*>("State_Color");
    ASSERT_NE(flag, nullptr);
    ASSERT_TRUE(flag->isVisible()) << "a shape's colour may differ per state";
    EXPECT_FALSE(flag->HasState());
    TWirePropStateManager* states = GetPropStateManager();
    // Clicks the button, looked up anew each time, and returns the panel. Since the same button
    // also closes, call this only while the pop-up is closed.
    const auto open = [&] {
        QTest::mouseClick(Inspector()->findChild<TStateButton*>("State_Color"), Qt::LeftButton);
        QApplication::processEvents();
        return states->Panel();
    };
    QWidget* popup = open();
    ASSERT_TRUE(popup && popup->isVisible());
    auto* hover = popup->findChild<TStateCheckBox*>("Check_" + Com("a")->StatesSupported().front().StateType);
    ASSERT_NE(hover, nullptr);
    // One check box for each state that the component supports, no more and no fewer.
    EXPECT_EQ(popup->findChildren<TStateCheckBox*>().size(), int(Com("a")->StatesSupported().size()));
    const QString stateType = Com("a")->StatesSupported().front().StateType;

    // Switching a state on copies the present colour, so nothing looks different yet. The page
    // text still gains the state's entry, which is the change CheckUndoRedo needs to see.
    CheckUndoRedo("switch the hover colour on", [&] { QTest::mouseClick(hover, Qt::LeftButton, {}, QPoint(6, 8)); });
    const TWireComState* state = Com("a")->States()->FindItem("Color", stateType);
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(state->Value().toUInt(), Com("a")->GetComponentPropValue("Color").toUInt()) << "the current value";
    EXPECT_TRUE(Inspector()->findChild<TStateButton*>("State_Color")->HasState());

    // Undo and redo have run since the first opening, so the pop-up is opened again and its
    // widgets are looked up afresh.
    popup = open();
    ASSERT_TRUE(popup && popup->isVisible());
    auto* box = popup->findChild<QWidget*>("Line_" + stateType)->findChild<TKvComboColorBox*>();
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(box->isEnabled()) << "the line is on";
    CheckUndoRedo("the hover colour", [&] { ChooseColour(box, RGBColor(0, 255, 0)); });
    // Opaque green is stored with the state, while the plain property keeps its own value as the
    // next check shows.
    EXPECT_EQ(Com("a")->States()->FindItem("Color", stateType)->Value().toUInt(), 0xFF00FF00u);
    EXPECT_NE(Com("a")->GetComponentPropValue("Color").toUInt(), 0xFF00FF00u) << "the plain colour stays";

    // The same button opens and closes.
    popup = open();
    ASSERT_TRUE(popup && popup->isVisible());
    QTest::mouseClick(Inspector()->findChild<TStateButton*>("State_Color"), Qt::LeftButton);
    EXPECT_FALSE(states->IsPopup());
    // A press anywhere else closes it too.
    popup = open();
    ASSERT_TRUE(popup && popup->isVisible());
    // The press lands in an editor of the same inspector, so the pop-up has to close even for a
    // click close by.
    QTest::mouseClick(Editor<QLineEdit>("Caption"), Qt::LeftButton);
    EXPECT_FALSE(states->IsPopup());
}

namespace {
// The ids of the top-level rows from top to bottom; components inside groups are not listed.
QStringList RowIDs(TOutlineTreeView* AOutline)
{
    QStringList ids;
    for (int i = 0; i < AOutline->Tree()->topLevelItemCount(); ++i)
        ids << AOutline->ComOf(AOutline->Tree()->topLevelItem(i))->ID();
    return ids;
}
} // namespace

TEST_F(InspectorTest, TheOutlineListsSelectsRenamesHidesAndUnlocksInStepWithTheCanvas)
{
    TOutlineTreeView* outline = W()->Parts().Outline;
    ASSERT_NE(outline, nullptr);
    QTreeWidget* tree = outline->Tree();
    EXPECT_EQ(RowIDs(outline), (QStringList{"n", "t", "k", "l", "b", "a"})) << "the top-most first";
    EXPECT_EQ(outline->ItemOf(Com("a"))->text(TOutlineTreeView::ColName), "Shape (" + Com("a")->DisplayName() + ")");
    // Gives a point in the chosen column of the component's row, 6 pixels in from the column's
    // left edge and at half the row's height.
    const auto rowPoint = [&](const QString& AID, int AColumn) {
        const QRect r = tree->visualItemRect(outline->ItemOf(Com(AID)));
        return QPoint(tree->header()->sectionPosition(AColumn) + 6, r.center().y());
    };
    const auto click = [&](const QString& AID, int AColumn, Qt::KeyboardModifiers AModifiers = Qt::NoModifier) {
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, AModifiers, rowPoint(AID, AColumn));
        QApplication::processEvents();
    };
    // Sorted, because the tests care which components are selected and not in what order they were
    // clicked.
    const auto selected = [&] {
        QStringList ids;
        for (TWireComponent* c : Worker()->ActiveGroup()->SelItems())
            ids << c->ID();
        ids.sort();
        return ids;
    };
    // Reads the mark from the row's data, which shows whether the outline itself has followed the
    // selection on the canvas.
    const auto marked = [&](const QString& AID) {
        return outline->ItemOf(Com(AID))->data(TOutlineTreeView::ColName, Qt::UserRole).toBool();
    };

    // Selecting: a click selects one, Ctrl or Shift toggles one; the canvas follows and leads.
    click("a", TOutlineTreeView::ColName);
    EXPECT_EQ(selected(), QStringList{"a"});
    click("b", TOutlineTreeView::ColName, Qt::ControlModifier);
    EXPECT_EQ(selected(), (QStringList{"a", "b"}));
    // The selection goes from a and b to a, b and l, and the next click takes a out again, leaving
    // b and l. Shift toggles a single row here and does not select a range.
    click("l", TOutlineTreeView::ColName, Qt::ShiftModifier);
    click("a", TOutlineTreeView::ColName, Qt::ControlModifier);
    EXPECT_EQ(selected(), (QStringList{"b", "l"}));
    EXPECT_TRUE(marked("b") && marked("l") && !marked("a"));
    Pick("t");
    EXPECT_TRUE(marked("t"));
    EXPECT_FALSE(marked("b"));

    // Renaming: F2 on the selected row; an empty name is refused.
    CheckUndoRedo("rename in the outline", [&] {
        // The key goes to the tree, and the line edit that then has the focus is taken as the open
        // name editor.
        tree->setFocus();
        QTest::keyClick(tree, Qt::Key_F2);
        QWidget* editor = QApplication::focusWidget();
        ASSERT_TRUE(qobject_cast<QLineEdit*>(editor));
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(editor, "Name field");
        QTest::keyClick(editor, Qt::Key_Return);
        QApplication::processEvents();
    });
    // A new name in the outline is stored as the component's Caption, so that is where it is read
    // back.
    EXPECT_EQ(Value("t", "Caption"), "Name field");
    const int steps = Steps();
    Pick("t");
    tree->setFocus();
    QTest::keyClick(tree, Qt::Key_F2);
    QWidget* editor = QApplication::focusWidget();
    ASSERT_TRUE(qobject_cast<QLineEdit*>(editor));
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    // A single space replaces the selected name; a name made of blanks counts as empty.
    QTest::keyClick(editor, Qt::Key_Space);
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(Value("t", "Caption"), "Name field") << "an empty name is refused";
    EXPECT_EQ(Steps(), steps);
    // The row must show the kept name again, not the blank that was typed into its editor.
    EXPECT_EQ(outline->ItemOf(Com("t"))->text(TOutlineTreeView::ColName), "Name field (" + Com("t")->DisplayName() + ")");

    // Hiding and unlocking from their columns, one step each.
    CheckUndoRedo("hide from the outline", [&] { click("b", TOutlineTreeView::ColVisible); });
    EXPECT_FALSE(Com("b")->IsShow());
    Pick("k");
    // Locked with the shortcut on the canvas first, since the outline's lock column is tested here
    // for unlocking.
    CanvasKey(Qt::Key_K, Qt::ControlModifier);
    ASSERT_TRUE(Com("k")->Locked());
    EXPECT_TRUE(outline->ItemOf(Com("k"))->data(TOutlineTreeView::ColLock, TOutlineTreeView::RoleLocked).toBool());
    CheckUndoRedo("unlock from the outline", [&] { click("k", TOutlineTreeView::ColLock); });
    EXPECT_FALSE(Com("k")->Locked());
    EXPECT_FALSE(outline->ItemOf(Com("k"))->data(TOutlineTreeView::ColLock, TOutlineTreeView::RoleLocked).toBool());
}

TEST_F(InspectorTest, DraggingAnOutlineRowReordersItAmongItsSiblingsInOneStep)
{
    TOutlineTreeView* outline = W()->Parts().Outline;
    QTreeWidget* tree = outline->Tree();
    QWidget* vp = tree->viewport();
    // AFraction picks the height within the row: 0.2 is in the upper half and 0.8 in the lower,
    // which decides whether the drop goes above or below it.
    const auto point = [&](const QString& AID, double AFraction) {
        const QRect r = tree->visualItemRect(outline->ItemOf(Com(AID)));
        return QPoint(tree->header()->sectionPosition(TOutlineTreeView::ColName) + 10, r.top() + int(r.height() * AFraction));
    };
    const auto drag = [&](const QString& AFrom, const QPoint& ATo) {
        const QPoint from = point(AFrom, 0.5);
        QTest::mousePress(vp, Qt::LeftButton, {}, from);
        // The moves are built by hand so that they carry the left button as held. The first goes 6
        // pixels from the press to get the drag under way, and the second goes to the target.
        QMouseEvent move1(QEvent::MouseMove, QPointF(from + QPoint(0, 6)), vp->mapToGlobal(QPointF(from + QPoint(0, 6))),
                          Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(vp, &move1);
        QMouseEvent move2(QEvent::MouseMove, QPointF(ATo), vp->mapToGlobal(QPointF(ATo)), Qt::NoButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(vp, &move2);
        // Checked before the release, while the drag is still going on. This holds for every drag
        // in the test, also the one that ends on its own row.
        EXPECT_TRUE(outline->findChild<QWidget*>("DropLine")->isVisibleTo(vp)) << "the drop indicator shows: " << AFrom.toStdString() << " " << ATo.y() << " from " << from.y();
        QTest::mouseRelease(vp, Qt::LeftButton, {}, ATo);
        QApplication::processEvents();
    };
    ASSERT_EQ(RowIDs(outline), (QStringList{"n", "t", "k", "l", "b", "a"}));
    // The top row onto the lower half of the row below it takes that row's place.
    CheckUndoRedo("drag n below t", [&] { drag("n", point("t", 0.8)); });
    // n was dropped at 0.8 of t's height, so it lands just below t and the two change places.
    EXPECT_EQ(RowIDs(outline), (QStringList{"t", "n", "k", "l", "b", "a"}));
    // The bottom row onto the upper half of the top row goes to the top.
    CheckUndoRedo("drag a to the top", [&] { drag("a", point("t", 0.2)); });
    // t is now the top row, and 0.2 of its height is above its middle, so a goes from last to
    // first.
    EXPECT_EQ(RowIDs(outline), (QStringList{"a", "t", "n", "k", "l", "b"}));
    const int steps = Steps();
    // Starts in the middle of a's row and ends near its lower edge, so the pointer moves but the
    // order stays as it is.
    drag("a", point("a", 0.97));
    EXPECT_EQ(Steps(), steps) << "onto its own row changes nothing";
}

TEST_F(InspectorTest, F2GoesToTheOutlinesRenameOrTheCanvasTextEditorByFocus)
{
    TOutlineTreeView* outline = W()->Parts().Outline;
    ASSERT_NE(outline, nullptr);
    QTreeWidget* tree = outline->Tree();
    TWireTextInputer* inputer = Worker()->TextInputer();
    Pick("l");
    // Taken before any editor opens, so that the comparison at the end covers both cancelled
    // edits.
    const QString page = PageDom(Worker());
    // The key as the window gets it: the focus decides where it goes.
    const auto pressF2 = [&] {
        QTest::keyClick(W()->windowHandle(), Qt::Key_F2);
        QApplication::processEvents();
    };

    // On the canvas, F2 opens the text editor on the selected label.
    Area()->viewport()->setFocus();
    QApplication::processEvents();
    pressF2();
    ASSERT_TRUE(inputer->isVisible());
    // The editor must hold the keyboard as well as be visible, or the next keys would go to the
    // canvas.
    EXPECT_EQ(QApplication::focusWidget(), inputer->Edit());
    QTest::keyClick(inputer->Edit(), Qt::Key_Escape);
    QApplication::processEvents();
    ASSERT_FALSE(inputer->isVisible());

    // In the outline, F2 renames the selected row there; the canvas editor stays closed.
    tree->setFocus();
    QApplication::processEvents();
    pressF2();
    EXPECT_FALSE(inputer->isVisible());
    auto* edit = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(edit, nullptr);
    // A line edit with the focus could belong to another panel, so its place inside the tree is
    // checked too.
    EXPECT_TRUE(tree->isAncestorOf(edit)) << "the name edit is the outline's";
    QTest::keyClick(edit, Qt::Key_Escape);
    QApplication::processEvents();
    // Both editors were left with Escape, so opening and cancelling them must have changed nothing
    // on the page.
    EXPECT_EQ(DomDifference(page, PageDom(Worker())).toStdString(), "");
}

} // namespace
