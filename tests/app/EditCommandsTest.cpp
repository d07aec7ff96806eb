// The editing commands of the main window driven by real key and mouse events on the
// shown window: after every edit, undo and redo give back the page's XML exactly, and the
// saved file reopens with the page as it was.
#include "CanvasWindowFixture.h"
#include "editor/canvas/UAutoFitManager.h"
#include "app/FrameComLayout.h"

#include "components/kinds/UWirePopupPanels.h"
#include "components/kinds/UWireShapes.h"
#include "components/model/UWireFactory.h"
#include "Tavren/Tavren.Error.h"
#include "libraries/userlibs/FormAddComToLibDlg.h"
#include "libraries/userlibs/UUserLibAssets.h"
#include "libraries/userlibs/UUserLibManager.h"
#include "support/TestSupport.h"
#include "Tavren/USysUtils.h"
#include "components/model/UWireGroup.h"
#include "components/model/UWireRootGroup.h"
#include "components/model/UWireTextComponent.h"
#include "editor/interaction/UWireInteractiveData.h"
#include "editor/interaction/UWireLinksData.h"
#include "components/table/UTableViews.h"
#include "components/table/UWireTable.h"
#include "editor/canvas/UComSheetPacker.h"
#include "editor/canvas/UUndoManager.h"
#include "editor/canvas/UWireCanvasLayers.h"
#include "editor/canvas/UWirePageWorkScrollArea.h"
#include "editor/canvas/UWirePageWorker.h"
#include "editor/canvas/UWireSelectFrame.h"
#include "editor/canvas/UWireLinks.h"
#include "editor/interaction/UWireLinksData.h"
#include "editor/inspector/UPropPanelContainer.h"
#include "Libs/KvComs/UPromptWindows.h"
#include "PCommon/PageTree/UWireTreeView.h"
#include "support/PageDom.h"

#include <QAction>
#include <QDialog>
#include <QLabel>
#include <QClipboard>
#include <QDir>
#include <QPainter>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>
#include <QGuiApplication>
#include <QLineEdit>
#include <QEventLoop>
#include <QMenu>
#include <QTimer>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QComboBox>
#include <QCursor>
#include <QTest>
#include <QToolButton>
#include <array>
#include <functional>

namespace {

const QString kControls = QStringLiteral(
    R"(<control controlID="a" controlTypeID="Shape" x="20" y="100" w="80" h="30" zOrder="0"/>)"
    R"(<control controlID="b" controlTypeID="Shape" x="120" y="160" w="60" h="30" zOrder="1"/>)"
    R"(<control controlID="c" controlTypeID="Shape" x="40" y="300" w="60" h="30" zOrder="2"/>)");

class EditCommandsTest : public CanvasWindowTest {
protected:
    void SetUp() override { OpenPageWith(kControls); }
    QStringList Selected() const
    {
        QStringList ids;
        for (TWireComponent* c : Worker()->ActiveGroup()->SelItems())
            ids << c->ID();
        ids.sort();
        return ids;
    }
    void Drag(const QPointF& AFrom, const QPointF& ATo, Qt::KeyboardModifiers AModifiers = Qt::NoModifier)
    {
        DragThrough(AFrom, {(AFrom + ATo) / 2, ATo}, AModifiers);
    }
    // A right click through the window, as the system delivers it (only then does the right
    // button bring the context menu request), then the named entry of the menu it opens.
    bool ChooseFromComponentMenu(const QPointF& AAt, const char* AAction)
    {
        return ChooseFromMenu(
            [&] {
                QWidget* vp = Area()->viewport();
                QTest::mouseClick(W()->windowHandle(), Qt::RightButton, Qt::NoModifier, vp->mapTo(W(), ViewOf(AAt)));
            },
            QString::fromLatin1(AAction));
    }
    // The edit is one step; Ctrl+Z gives back the page before it, Ctrl+Y the page after.
    void CheckUndoRedo(const char* AName, const std::function<void()>& AEdit)
    {
        const QString before = PageDom(Worker());
        const int steps = Worker()->GetUndoManager()->CurrentPage()->Header();
        AEdit();
        const QString after = PageDom(Worker());
        EXPECT_NE(before, after) << AName << ": nothing changed";
        EXPECT_EQ(Worker()->GetUndoManager()->CurrentPage()->Header(), steps + 1) << AName << ": one step";
        Key(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(DomDifference(before, PageDom(Worker())).toStdString(), "") << AName << " (Ctrl+Z)";
        Key(Qt::Key_Y, Qt::ControlModifier);
        EXPECT_EQ(DomDifference(after, PageDom(Worker())).toStdString(), "") << AName << " (Ctrl+Y)";
    }

};

TEST_F(EditCommandsTest, EveryEditByKeyOrMouseUndoesAndRedoesExactlyAndIsSaved)
{
    Click({60, 115});
    ASSERT_EQ(Selected(), QStringList{"a"});
    CheckUndoRedo("Right moves by 1", [&] { Key(Qt::Key_Right); });
    EXPECT_EQ(Com("a")->X(), 21);
    CheckUndoRedo("Shift+Down moves by the grid", [&] { Key(Qt::Key_Down, Qt::ShiftModifier); });
    EXPECT_EQ(Com("a")->Y(), 110);
    CheckUndoRedo("Alt+Right sizes by 1", [&] { Key(Qt::Key_Right, Qt::AltModifier); });
    EXPECT_EQ(Com("a")->Width(), 81);

    // Sizing by the grips: right edge, then the bottom-right corner with Shift.
    TWireSelectFrame* frame = Worker()->SelFrame();
    CheckUndoRedo("drag the right grip", [&] {
        const QPointF grip = frame->Rect().topLeft() + frame->HandlePoint(TFrameHandle::R);
        Drag(grip, grip + QPointF(39, 0));
    });
    EXPECT_EQ(Com("a")->Width(), 120);
    CheckUndoRedo("Shift keeps the ratio", [&] {
        const QPointF grip = frame->Rect().bottomRight();
        Drag(grip, grip + QPointF(60, 2), Qt::ShiftModifier);
    });
    EXPECT_EQ(Com("a")->Width(), 4 * Com("a")->Height());
    CheckUndoRedo("drag moves", [&] { Drag({50, 120}, {70, 140}); });

    const int count = Root()->Count();
    CheckUndoRedo("Alt-drag clones", [&] { Drag({60, 140}, {60, 260}, Qt::AltModifier); });
    EXPECT_EQ(Root()->Count(), count + 1);
    Key(Qt::Key_Z, Qt::ControlModifier);

    // Delete, cut, copy and paste.
    Click({150, 175});
    ASSERT_EQ(Selected(), QStringList{"b"});
    CheckUndoRedo("Del", [&] { Key(Qt::Key_Delete); });
    EXPECT_EQ(Root()->GetComByID("b", false), nullptr);
    Key(Qt::Key_Z, Qt::ControlModifier);
    Click({150, 175});
    CheckUndoRedo("Ctrl+X", [&] { Key(Qt::Key_X, Qt::ControlModifier); });
    EXPECT_TRUE(TCopyHelper::IsValidSheet(QGuiApplication::clipboard()->text()));
    Key(Qt::Key_Z, Qt::ControlModifier);
    Click({150, 175});
    Key(Qt::Key_C, Qt::ControlModifier);
    EXPECT_TRUE(QGuiApplication::clipboard()->text().contains("controlID=\"b\""));
    CheckUndoRedo("Ctrl+V", [&] { Key(Qt::Key_V, Qt::ControlModifier); });
    EXPECT_EQ(Worker()->ActiveGroup()->SelItems().first()->pos(), QPointF(126, 166));
    Key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(Worker()->ActiveGroup()->SelItems().first()->pos(), QPointF(132, 172)) << "pastes cascade";

    // Group, ungroup, enter and leave, align, distribute, order, lock.
    Key(Qt::Key_A, Qt::ControlModifier);
    ASSERT_GE(Selected().size(), 3);
    CheckUndoRedo("Ctrl+G groups", [&] { Key(Qt::Key_G, Qt::ControlModifier); });
    ASSERT_EQ(Root()->Count(), 1);
    CheckUndoRedo("Ctrl+Shift+G enters the group", [&] { Key(Qt::Key_G, Qt::ControlModifier | Qt::ShiftModifier); });
    EXPECT_NE(Worker()->ActiveGroup(), Root());
    EXPECT_EQ(W()->Action("Act_EditGroup")->text(), "End editing");
    CheckUndoRedo("Ctrl+Shift+G leaves it", [&] { Key(Qt::Key_G, Qt::ControlModifier | Qt::ShiftModifier); });
    EXPECT_EQ(Worker()->ActiveGroup(), Root());
    EXPECT_EQ(W()->Action("Act_Group")->text(), "Ungroup");
    CheckUndoRedo("Ctrl+G ungroups", [&] { Key(Qt::Key_G, Qt::ControlModifier); });
    EXPECT_GE(Root()->Count(), 3);
    Key(Qt::Key_A, Qt::ControlModifier);
    CheckUndoRedo("Ctrl+Alt+L aligns", [&] { Key(Qt::Key_L, Qt::ControlModifier | Qt::AltModifier); });
    CheckUndoRedo("Ctrl+Shift+H distributes", [&] { Key(Qt::Key_H, Qt::ControlModifier | Qt::ShiftModifier); });
    Click({Com("a")->X() + 5, Com("a")->Y() + 5});
    CheckUndoRedo("Ctrl+Shift+Up brings to front", [&] { Key(Qt::Key_Up, Qt::ControlModifier | Qt::ShiftModifier); });
    CheckUndoRedo("Ctrl+K locks", [&] { Key(Qt::Key_K, Qt::ControlModifier); });

    // Saved and reopened, the page is as it was.
    const QString page = PageDom(Worker());
    Key(Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(W()->Projects()->CloseProject(false));
    W()->OpenProjectFromFile(FFile, true);
    ASSERT_TRUE(Worker());
    EXPECT_EQ(DomDifference(page, PageDom(Worker())), QString());
}

// Bold and italic by key on texts that differ: one step each, taken by the selected
// components themselves (nothing is made anew, the selection stays), the second Ctrl+B
// taking bold off again.
TEST_F(EditCommandsTest, FontStyleKeysStyleTheSelectedTextsInPlaceOneStepEach)
{
    Click({60, 115});
    auto* italicOnly = qobject_cast<TWireTextComponent*>(Com("b"));
    ASSERT_NE(italicOnly, nullptr);
    italicOnly->SetTextFontStyles(TFontStyle::fsItalic);
    Key(Qt::Key_A, Qt::ControlModifier);
    ASSERT_EQ(Selected(), (QStringList{"a", "b", "c"}));
    const QList<TWireComponent*> coms{Com("a"), Com("b"), Com("c")};
    const auto styles = [&] {
        QList<int> s;
        for (const char* id : {"a", "b", "c"})
            s << qobject_cast<TWireTextComponent*>(Com(id))->TextFontStyles().toInt();
        return s;
    };
    const int bold = int(TFontStyle::fsBold), italic = int(TFontStyle::fsItalic);
    CheckUndoRedo("Ctrl+B", [&] { Key(Qt::Key_B, Qt::ControlModifier); });
    EXPECT_EQ(styles(), (QList<int>{bold, bold | italic, bold}));
    CheckUndoRedo("Ctrl+I", [&] { Key(Qt::Key_I, Qt::ControlModifier); });
    EXPECT_EQ(styles(), (QList<int>{bold | italic, bold | italic, bold | italic}));
    CheckUndoRedo("Ctrl+B again", [&] { Key(Qt::Key_B, Qt::ControlModifier); });
    EXPECT_EQ(styles(), (QList<int>{italic, italic, italic}));
    EXPECT_EQ((QList<TWireComponent*>{Com("a"), Com("b"), Com("c")}), coms) << "styled in place, undo and redo too";
    EXPECT_EQ(Selected(), (QStringList{"a", "b", "c"}));
}

TEST_F(EditCommandsTest, PasteIntoAnotherPageAndRefusedSheets)
{
    Click({150, 175});
    Key(Qt::Key_C, Qt::ControlModifier);
    TWirePage* second = nullptr;
    for (TWirePage* p : W()->Parts().ProjectManager->GetDocument()->GetAllPages())
        if (p->Title() == "Second")
            second = p;
    ASSERT_TRUE(second);
    ASSERT_TRUE(OpenPageFromTree(second));
    Area()->viewport()->setFocus();
    const QString empty = PageDom(Worker());
    Key(Qt::Key_V, Qt::ControlModifier);
    ASSERT_EQ(Root()->Count(), 1);
    EXPECT_EQ(Root()->Items().first()->pos(), QPointF(120, 160)) << "the first paste keeps the place";
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(DomDifference(empty, PageDom(Worker())), QString());

    // A sheet naming an unknown kind: a message, and the page stays as it was.
    QGuiApplication::clipboard()->setText(
        QStringLiteral("<%1 pageID=\"x\"><control controlID=\"u\" controlTypeID=\"NoSuchKind\" x=\"0\" y=\"0\" w=\"9\" "
                       "h=\"9\" zOrder=\"0\"/></%1>")
            .arg(QLatin1String(kClipboardSheetTag)));
    QString text;
    AnswerNextBox(&text, "BtnOk");
    Key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_TRUE(text.contains("NoSuchKind")) << text.toStdString();
    EXPECT_EQ(DomDifference(empty, PageDom(Worker())), QString());
}

// Pasted components stand as they were made from the sheet: Ctrl+Z takes them off, and
// Ctrl+Y makes them again from their sheets exactly as they stood after the paste (a table
// laid out fresh before it was copied, a group with its members), selected as then.
TEST_F(EditCommandsTest, PastedTablesAndGroupsUndoAndRedoExactly)
{
    TWireComponent* table = Root()->CreateNewCom("Table", QPointF(300, 380), QString());
    ASSERT_NE(table, nullptr);
    Click({60, 115});
    Click({150, 175}, Qt::ShiftModifier);
    ASSERT_EQ(Selected(), (QStringList{"a", "b"}));
    Key(Qt::Key_G, Qt::ControlModifier);
    ASSERT_EQ(Worker()->ActiveGroup()->SelItems().size(), 1);
    TWireComponent* group = Worker()->ActiveGroup()->SelItems().first();
    ASSERT_TRUE(qobject_cast<TWireGroup*>(group));
    const std::vector<std::pair<const char*, TWireComponent*>> cases = {
        {"a table", table}, {"a group", group}, {"a table and a group", nullptr}};
    for (const auto& [name, com] : cases) {
        Root()->SelNone(false);
        if (com) {
            Root()->SelOneItem(com);
        } else {
            Root()->AddComToSelItems(table);
            Root()->AddComToSelItems(group);
            Root()->SelCurrentItems();
        }
        Key(Qt::Key_C, Qt::ControlModifier);
        const int count = Root()->Count();
        QStringList pasted;
        CheckUndoRedo(name, [&] {
            Key(Qt::Key_V, Qt::ControlModifier);
            pasted = Selected();
        });
        EXPECT_EQ(Root()->Count(), count + (com ? 1 : 2)) << name;
        EXPECT_EQ(Selected(), pasted) << name << ": selected as after the paste";
        ASSERT_EQ(pasted.size(), com ? 1 : 2) << name;
        if (com) {
            EXPECT_EQ(Com(pasted.first())->TypeID(), com->TypeID()) << name;
        }
    }
}

TEST_F(EditCommandsTest, ADeeplyNestedSheetFromAnotherProgramIsRefusedOnPaste)
{
    // Any program may put such text on the clipboard: the sheet's tag, one component and
    // 100,000 nested elements (some 700 KB). Walked by recursion it overflowed the stack.
    QString deep = QStringLiteral("<%1 pageID=\"x\"><control controlID=\"d\" controlTypeID=\"Shape\" x=\"0\" "
                                  "y=\"0\" w=\"9\" h=\"9\" zOrder=\"0\"/>")
                       .arg(QLatin1String(kClipboardSheetTag));
    const int levels = 100000;
    deep.reserve(deep.size() + levels * 7 + 100);
    for (int i = 0; i < levels; ++i)
        deep += QStringLiteral("<e>");
    for (int i = 0; i < levels; ++i)
        deep += QStringLiteral("</e>");
    deep += QStringLiteral("</%1>").arg(QLatin1String(kClipboardSheetTag));
    QGuiApplication::clipboard()->setText(deep);
    Area()->viewport()->setFocus();
    const QString before = PageDom(Worker());
    const int steps = Steps();
    QString text;
    AnswerNextBox(&text, "BtnOk");
    Key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_TRUE(text.contains(QStringLiteral("more than %1 levels deep").arg(MaxXmlElementDepth))) << text.toStdString();
    EXPECT_EQ(DomDifference(before, PageDom(Worker())), QString());
    EXPECT_EQ(Steps(), steps);

    // The editor goes on: back in its window after the message, a sheet of its own pastes.
    ASSERT_TRUE(ActivateAnew(W()));
    Click({50, 115});
    ASSERT_EQ(Selected(), QStringList{"a"});
    Key(Qt::Key_C, Qt::ControlModifier);
    ASSERT_TRUE(QGuiApplication::clipboard()->text().contains("controlID=\"a\""));
    Key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(Root()->Count(), 4);
}

TEST_F(EditCommandsTest, CatalogueShortcutsAndStatesFollowTheRules)
{
    // The shortcuts of the catalogue reach their actions.
    const std::pair<const char*, const char*> keys[] = {
        {"Act_BringToFront", "Ctrl+Shift+Up"}, {"Act_SendToBack", "Ctrl+Shift+Down"}, {"Act_MoveUpLayer", "Ctrl+Up"},
        {"Act_MoveDownLayer", "Ctrl+Down"}, {"Act_MoveComLeft", "Left"}, {"Act_MoveComSnapGridRight", "Shift+Right"},
        {"Act_SizeComByOnePixelUp", "Alt+Up"}, {"Act_SetComSizeLarge", "Ctrl+]"}, {"Act_SetComSizeSmall", "Ctrl+["},
        {"Act_TextComBold", "Ctrl+B"}, {"Act_ComLeftAlign", "Ctrl+Alt+L"}, {"Act_ComBottomAlign", "Ctrl+Alt+B"},
        {"Act_ComSpaceHori", "Ctrl+Shift+H"}, {"Act_ComSpaceVert", "Ctrl+Shift+U"}, {"Act_DeleteCom", "Del"},
        {"Act_SelAllCom", "Ctrl+A"}, {"Act_UnSelAllCom", "Ctrl+Shift+A"}, {"Act_LockCom", "Ctrl+K"},
        {"Act_Group", "Ctrl+G"}, {"Act_EditGroup", "Ctrl+Shift+G"}, {"Act_Remark", "Ctrl+M"}, {"Act_CopyCom", "Ctrl+C"},
        {"Act_CutCom", "Ctrl+X"}, {"Act_PasteCom", "Ctrl+V"}, {"Act_PasteStyle", "Ctrl+Shift+V"},
        {"Act_CloneCom", "Ctrl+D"}, {"Act_Undo", "Ctrl+Z"}, {"Act_Redo", "Ctrl+Y"}, {"Act_ZoomIn", "Ctrl+="},
        {"Act_ZoomOut", "Ctrl+-"}, {"Act_ZoomNone", "Ctrl+1"}, {"Act_DisplayGrid", "Ctrl+,"},
        {"Act_AlignGrid", "Ctrl+Shift+,"}, {"Act_ShowRuler", "Ctrl+R"}, {"Act_ShowGuideLines", "Ctrl+H"},
        {"Act_FullScreen", "F11"}, {"Act_Preview", "F5"}, {"Act_RightSwitchLib", "Ctrl+Tab"},
        {"Act_ProjectNew", "Ctrl+Shift+N"}, {"Act_ProjectOpen", "Ctrl+O"}, {"Act_ProjectSave", "Ctrl+S"},
        {"Act_ProjectSaveAs", "Ctrl+Shift+S"}, {"Act_ProjectClose", "Ctrl+W"}, {"Act_ExportImages", "Ctrl+E"},
        {"Act_PrintCurrentPage", "Ctrl+P"}, {"Act_PrintAllPages", "Ctrl+Shift+P"}, {"Act_CloudProjectSync", "Ctrl+F5"},
        {"Act_shortCuts", "Ctrl+F1"}, {"Act_Tutorial", "F1"}};
    for (const auto& [name, key] : keys) {
        QAction* a = W()->Action(QString::fromLatin1(name));
        ASSERT_TRUE(a) << name;
        EXPECT_EQ(a->shortcut(), QKeySequence(QString::fromLatin1(key))) << name;
    }

    // Enabled states by situation.
    enum State { NoSel, One, Several, Locked, InGroup, NoProject };
    struct Row {
        const char* Name;
        std::array<bool, 6> Enabled; // NoSel, One, Several, Locked, InGroup, NoProject
    };
    const std::vector<Row> rows = {
        {"Act_MoveComLeft", {false, true, true, false, true, false}},
        {"Act_SizeComByOnePixelRight", {false, true, true, false, true, false}},
        {"Act_ComLeftAlign", {false, false, true, false, true, false}},
        {"Act_ComSpaceHori", {false, false, true, false, true, false}},
        {"Act_DeleteCom", {false, true, true, false, true, false}},
        {"Act_CutCom", {false, true, true, false, true, false}},
        {"Act_CopyCom", {false, true, true, true, true, false}},
        {"Act_LockCom", {false, true, true, true, true, false}},
        {"Act_SelAllCom", {true, true, true, true, true, false}},
        {"Act_PasteCom", {true, true, true, true, true, false}},
        {"Act_Group", {false, false, true, false, false, false}}, // all of a group's children: no group
        {"Act_EditGroup", {false, false, false, false, true, false}},
        {"Act_Undo", {false, false, false, true, true, false}},
        {"Act_ProjectNew", {true, true, true, true, true, true}},
        {"Act_ProjectSave", {true, true, true, true, true, false}},
        {"Act_Preview", {true, true, true, true, true, false}},
    };
    const auto check = [&](State AState, const char* AName) {
        W()->UpdateActionStates();
        for (const Row& r : rows)
            EXPECT_EQ(W()->Action(QString::fromLatin1(r.Name))->isEnabled(), r.Enabled[AState]) << AName << ": " << r.Name;
    };
    Key(Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
    check(NoSel, "no selection");
    Click({60, 115});
    check(One, "one");
    Key(Qt::Key_A, Qt::ControlModifier);
    check(Several, "several");
    Key(Qt::Key_G, Qt::ControlModifier);
    Key(Qt::Key_G, Qt::ControlModifier | Qt::ShiftModifier);
    Key(Qt::Key_A, Qt::ControlModifier);
    check(InGroup, "a group being edited");
    Key(Qt::Key_G, Qt::ControlModifier | Qt::ShiftModifier);
    Key(Qt::Key_G, Qt::ControlModifier);
    Root()->SelOneItem(Com("a"));
    Key(Qt::Key_K, Qt::ControlModifier);
    Root()->SelOneItem(Com("a"));
    ASSERT_TRUE(Com("a")->Locked());
    check(Locked, "a locked component");
    ASSERT_TRUE(W()->Projects()->CloseProject(false));
    check(NoProject, "no project");
}

TEST_F(EditCommandsTest, LayoutToolBarFollowsTheSelectionAndActs)
{
    TLayoutPanel* panel = W()->Parts().LayoutPanel;
    ASSERT_TRUE(panel);
    const QStringList all = {"Spd_Left", "Spd_Center", "Spd_Right", "Spd_EqualSpaceHori", "Spd_Top", "Spd_Bottom",
                             "Spd_EqualSpaceVert", "Spd_Middle", "Spd_BringtoFront", "Spd_SendToBack",
                             "Spd_BringForward", "Spd_BackForward", "Spd_HoriShrink", "Spd_HoriGrow",
                             "Spd_VertShrink", "Spd_VertGrow"};
    const auto enabled = [&] {
        QStringList on;
        for (const QString& n : all)
            if (panel->Button(n)->isEnabled())
                on << n;
        return on;
    };
    EXPECT_TRUE(panel->Button("Spd_Left")->toolTip().startsWith("Align left ("));
    Key(Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(enabled(), QStringList()) << "no selection";
    Click({60, 115}); // a, at the back
    EXPECT_EQ(enabled(), (QStringList{"Spd_BringtoFront", "Spd_BringForward"}));
    QTest::mouseClick(panel->Button("Spd_BringtoFront"), Qt::LeftButton);
    EXPECT_EQ(Com("a")->ZOrder(), 2);
    EXPECT_EQ(enabled(), (QStringList{"Spd_SendToBack", "Spd_BackForward"})) << "follows the new place";
    Key(Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(enabled(), all);
    CheckUndoRedo("align left by the tool bar", [&] { QTest::mouseClick(panel->Button("Spd_Left"), Qt::LeftButton); });
    EXPECT_EQ(Com("b")->X(), Com("a")->X());
}

TEST_F(EditCommandsTest, PasteStylePaintsTheCopiedComponentsStyleInOneStep)
{
    W()->UpdateActionStates();
    EXPECT_FALSE(W()->Action("Act_PasteStyle")->isEnabled()) << "nothing copied yet";
    Com("a")->SetComponentPropValue(QStringLiteral("Color"), quint32(0xFFFF0000));
    Click({60, 115});
    Key(Qt::Key_C, Qt::ControlModifier);
    Click({150, 175});
    ASSERT_EQ(Selected(), QStringList{"b"});
    CheckUndoRedo("Ctrl+Shift+V", [&] { Key(Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier); });
    EXPECT_EQ(Com("b")->GetComponentPropValue(QStringLiteral("Color")).toUInt(), 0xFFFF0000u);
    EXPECT_EQ(Com("b")->Width(), 60) << "only style properties travel";
}

TEST_F(EditCommandsTest, ReturnEntersAGroupAndATextEditTakesTheEditingKeys)
{
    Key(Qt::Key_A, Qt::ControlModifier);
    Key(Qt::Key_G, Qt::ControlModifier);
    ASSERT_EQ(Root()->Count(), 1);
    CheckUndoRedo("Return enters the group", [&] { Key(Qt::Key_Return); });
    EXPECT_NE(Worker()->ActiveGroup(), Root());
    Key(Qt::Key_G, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_EQ(Worker()->ActiveGroup(), Root());

    // While a text edit has the keyboard, Del, the arrows, Ctrl+C and Ctrl+V are its own.
    Root()->SelOneItem(Root()->Items().first());
    auto* edit = new QLineEdit(W()->Parts().RightPanel);
    edit->show();
    edit->setFocus();
    QApplication::processEvents();
    EXPECT_TRUE(W()->Action("Act_DeleteCom")->shortcut().isEmpty());
    EXPECT_TRUE(W()->Action("Act_MoveComLeft")->shortcut().isEmpty());
    EXPECT_TRUE(W()->Action("Act_PasteCom")->shortcut().isEmpty());
    const QString page = PageDom(Worker());
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClick(edit, Qt::Key_Left);
    EXPECT_EQ(PageDom(Worker()), page);
    // Back on the canvas, the keys are the window's again.
    Area()->viewport()->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(W()->Action("Act_DeleteCom")->shortcut(), QKeySequence(QKeySequence::fromString("Del")));
    EXPECT_FALSE(W()->Action("Act_PasteCom")->shortcut().isEmpty());
    delete edit;
}

TEST_F(EditCommandsTest, SetAsMasterAndBreakAwayFromTheComponentMenu)
{
    TWireAbstractDocument* doc = W()->Parts().ProjectManager->GetDocument();
    // The component menu opens at the pointer on a right click, as on the page.
    const auto choose = [&](const QPointF& AAt, const char* AAction) {
        // Through the window, as the system delivers a click: only then does the right
        // button bring the context menu request.
        return ChooseFromMenu(
            [&] {
                QWidget* vp = Area()->viewport();
                QTest::mouseClick(W()->windowHandle(), Qt::RightButton, Qt::NoModifier,
                                  vp->mapTo(W(), ViewOf(AAt)));
            },
            QString::fromLatin1(AAction));
    };
    Click({60, 115});
    Click({150, 175}, Qt::ShiftModifier);
    ASSERT_EQ(Selected(), (QStringList{"a", "b"}));

    TWireComponent* master = nullptr;
    CheckUndoRedo("Set as master", [&] { ASSERT_TRUE(choose({150, 175}, "Act_Master")); });
    ASSERT_EQ(Worker()->ActiveGroup()->SelItems().size(), 1);
    master = Worker()->ActiveGroup()->SelItems().first();
    ASSERT_EQ(master->TypeID(), "Master");
    auto* instance = qobject_cast<TWireGroup*>(master);
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(instance->GetComByID("a", false) != nullptr, true) << "the master holds the selected components";
    EXPECT_NE(instance->GetComByID("b", false), nullptr);
    EXPECT_EQ(Root()->GetComByID("c", false)->ParentGroup(), Root()) << "what was not selected stays on the page";
    TWireMasterPage* masterPage = doc->FindMasterByID(instance->MasterID());
    ASSERT_NE(masterPage, nullptr) << "a master page holds the master's content";
    EXPECT_EQ(W()->Action("Act_Master")->isEnabled(), false) << "a master is not made a master again";
    EXPECT_TRUE(W()->Action("Act_UnMaster")->isEnabled());

    // Saved and reopened: the instance keeps its master page and content (its children
    // get fresh identifiers, as every instance read does).
    const QString masterID = instance->MasterID();
    const QRectF place(instance->X(), instance->Y(), instance->Width(), instance->Height());
    const int children = instance->Count();
    Key(Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(W()->Projects()->CloseProject(false));
    W()->OpenProjectFromFile(FFile, true);
    ASSERT_TRUE(Worker());
    doc = W()->Parts().ProjectManager->GetDocument();
    instance = nullptr;
    for (TWireComponent* c : Root()->Items())
        if (c->TypeID() == QLatin1String("Master"))
            instance = qobject_cast<TWireGroup*>(c);
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(instance->MasterID(), masterID);
    EXPECT_EQ(QRectF(instance->X(), instance->Y(), instance->Width(), instance->Height()), place);
    EXPECT_EQ(instance->Count(), children);
    EXPECT_NE(doc->FindMasterByID(masterID), nullptr);

    // Break away: the instance becomes its components again, selected; the master page stays.
    const QPointF inside(instance->X() + 10, instance->Y() + 10);
    Click(inside);
    ASSERT_EQ(Worker()->ActiveGroup()->SelItems().size(), 1);
    QStringList inInstance;
    for (TWireComponent* c : instance->Items())
        inInstance << c->ID();
    inInstance.sort();
    CheckUndoRedo("Break away from master", [&] { ASSERT_TRUE(choose(inside, "Act_UnMaster")); });
    EXPECT_EQ(Selected(), inInstance) << "the instance's components stand on the page, selected";
    for (const QString& id : inInstance)
        if (TWireComponent* c = Com(id)) {
            EXPECT_EQ(c->ParentGroup(), Root());
        }
    EXPECT_NE(doc->FindMasterByID(masterID), nullptr) << "the master page stays";

    // Inside a group being edited, no master is made.
    Key(Qt::Key_G, Qt::ControlModifier);
    Key(Qt::Key_G, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_NE(Worker()->ActiveGroup(), Root());
    Key(Qt::Key_A, Qt::ControlModifier);
    ASSERT_FALSE(Worker()->ActiveGroup()->SelItems().isEmpty());
    EXPECT_FALSE(W()->Action("Act_Master")->isEnabled());
}

TEST_F(EditCommandsTest, EnteringAMasterOtherPagesPlaceAsksAndLeavingItMakesItsContentTheMasters)
{
    TWireAbstractDocument* doc = W()->Parts().ProjectManager->GetDocument();
    TWirePage* first = Worker()->CurrentPage();
    TWirePage* second = nullptr;
    for (TWirePage* p : doc->GetAllPages())
        if (p->Title() == "Second")
            second = p;
    ASSERT_TRUE(first && second);
    Click({60, 115});
    Click({150, 175}, Qt::ShiftModifier);
    ASSERT_TRUE(ChooseFromMenu(
        [&] {
            QTest::mouseClick(W()->windowHandle(), Qt::RightButton, Qt::NoModifier,
                              Area()->viewport()->mapTo(W(), ViewOf({150, 175})));
        },
        QStringLiteral("Act_Master")));
    auto* instance = qobject_cast<TWireGroup*>(Worker()->ActiveGroup()->SelItems().value(0));
    ASSERT_TRUE(instance && instance->TypeID() == "Master");
    const QString instanceID = instance->ID();
    TWireMasterPage* master = doc->FindMasterByID(instance->MasterID());
    ASSERT_NE(master, nullptr);
    EXPECT_FALSE(master->Thumb().isNull()) << "the master page shows a picture of its content";
    // The second page places the master too.
    Key(Qt::Key_C, Qt::ControlModifier);
    ASSERT_TRUE(OpenPageFromTree(second));
    Area()->viewport()->setFocus();
    Key(Qt::Key_V, Qt::ControlModifier);
    ASSERT_TRUE(OpenPageFromTree(first));
    Area()->viewport()->setFocus();
    ASSERT_TRUE(master->HasPageReference(second->ID()));
    second->SetIsModified(false);

    const QPointF inside(Root()->GetComByID(instanceID, false)->X() + 10, Root()->GetComByID(instanceID, false)->Y() + 10);
    Click(inside);
    ASSERT_EQ(Selected(), QStringList{instanceID});
    // Cancel leaves it unentered; the question names the other page only.
    QString question;
    AnswerNextBox(&question, "BtnCancel");
    Key(Qt::Key_Return);   // Return enters the selected group
    EXPECT_EQ(Worker()->ActiveGroup(), Root());
    EXPECT_TRUE(question.contains("The master is using by the following page(s)")) << question.toStdString();
    EXPECT_TRUE(question.contains(second->GetTreePath("/"))) << question.toStdString();
    EXPECT_FALSE(question.contains(first->GetTreePath("/") + "\n")) << question.toStdString();

    // OK with "don't prompt again" enters it, and the next time nobody asks.
    testsupport::OnModal([](QDialog* ADialog) {
        if (auto* quiet = ADialog->findChild<QCheckBox*>("CheckBox"))
            QTest::mouseClick(quiet, Qt::LeftButton, Qt::NoModifier, QPoint(4, quiet->height() / 2));
        if (auto* ok = ADialog->findChild<QAbstractButton*>("BtnOk"))
            QTest::mouseClick(ok, Qt::LeftButton);
        else
            ADialog->reject();
    });
    Key(Qt::Key_Return);
    ASSERT_EQ(Worker()->ActiveGroup()->ID(), instanceID);
    EXPECT_FALSE(GetAppOption()->IsPromptUpdateMaster);
    // Back from the question, the window is active again (its shortcuts need that).
    ASSERT_TRUE(ActivateAnew(W()));
    Area()->viewport()->setFocus();

    // Inside: move a member 30 to the right, then leave.
    const auto masterPlaces = [&] {
        QStringList places;
        for (pugi::xml_node c : master->MasterDocument()->MasterCtrlData().child("groupChildrenDescriptors").children("control"))
            places << QStringLiteral("%1,%2").arg(c.attribute("x").value(), c.attribute("y").value());
        places.sort();
        return places;
    };
    const auto instancePlaces = [&] {
        QStringList places;
        if (auto* g = qobject_cast<TWireGroup*>(Root()->GetComByID(instanceID, false)))
            for (TWireComponent* c : g->Items())
                places << QStringLiteral("%1,%2").arg(c->X()).arg(c->Y());
        places.sort();
        return places;
    };
    const QStringList placesBefore = masterPlaces();
    TWireComponent* member = Worker()->ActiveGroup()->Items().last();
    const QString memberID = member->ID();
    Click({member->X() + 5, member->Y() + 5});
    ASSERT_EQ(Selected(), QStringList{memberID});
    for (int i = 0; i < 3; ++i)
        Key(Qt::Key_Right, Qt::ShiftModifier);
    Key(Qt::Key_G, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(Worker()->ActiveGroup(), Root());
    // The master's content is the instance's, and the page that places it must be saved.
    EXPECT_NE(masterPlaces(), placesBefore);
    EXPECT_EQ(masterPlaces(), instancePlaces());
    EXPECT_TRUE(master->IsModified());
    EXPECT_TRUE(second->IsModified());
    // The page is read again: the instance is selected once more.
    ASSERT_TRUE(testsupport::waitUntil([&] { return Selected() == QStringList{instanceID}; }, 5000));

    Key(Qt::Key_Return);
    EXPECT_EQ(Worker()->ActiveGroup()->ID(), instanceID) << "entered without a question";
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    Key(Qt::Key_G, Qt::ControlModifier | Qt::ShiftModifier);
}

// A focused page tree keeps its own keys: the arrows walk its rows, and the page's
// components stay where they are until the page has the focus again.
TEST_F(EditCommandsTest, ArrowKeysBelongToAFocusedPageTree)
{
    Click({60, 115});
    ASSERT_EQ(Selected(), QStringList{"a"});
    auto* tree = W()->findChild<TWireTreeView*>();
    ASSERT_NE(tree, nullptr);
    ASSERT_TRUE(tree->isVisible());
    QTreeWidgetItem* row = tree->topLevelItem(0);
    ASSERT_NE(row, nullptr);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, tree->visualItemRect(row).center());
    QApplication::processEvents();
    ASSERT_TRUE(tree->hasFocus());
    QTreeWidgetItem* current = tree->currentItem();
    const QRectF before = Bounds("a");
    QTest::keyClick(tree, Qt::Key_Down);
    QTest::keyClick(tree, Qt::Key_Right);
    QApplication::processEvents();
    EXPECT_EQ(Bounds("a"), before) << "the page's component did not move";
    EXPECT_NE(tree->currentItem(), current) << "the tree took the key";

    Area()->viewport()->setFocus();
    Click({60, 115});
    Key(Qt::Key_Right);
    EXPECT_EQ(Bounds("a").x(), before.x() + 1);
}

// Pictures on the clipboard: image files from a file manager (at most five, 12 apart, one
// step, too large refused) and a picture copied from another program (fitted to the page).
TEST_F(EditCommandsTest, PastingImageFilesAndAPicture)
{
    const auto picture = [](int AW, int AH, QRgb AColour) {
        QImage image(AW, AH, QImage::Format_ARGB32);
        image.fill(AColour);
        return image;
    };
    QList<QUrl> urls;
    for (int i = 0; i < 7; ++i) {
        const QString file = FFiles.file(QStringLiteral("shot%1.png").arg(i));
        ASSERT_TRUE(picture(40, 20, 0xFF3366CC).save(file));
        urls << QUrl::fromLocalFile(file);
    }
    const QString notes = FFiles.write("notes.txt", "not a picture");
    urls.prepend(QUrl::fromLocalFile(notes));
    auto* mime = new QMimeData;
    mime->setUrls(urls);
    QGuiApplication::clipboard()->setMimeData(mime);

    // The pictures land at the pointer: an earlier test may have left it anywhere.
    QCursor::setPos(Area()->viewport()->mapToGlobal(ViewOf({40, 40})));
    QTest::mouseMove(Area()->viewport(), ViewOf({40, 40}));
    const int count = Root()->Count();
    CheckUndoRedo("Ctrl+V pastes image files", [&] { Key(Qt::Key_V, Qt::ControlModifier); });
    ASSERT_EQ(Root()->Count(), count + 5) << "five of the seven pictures; the text file is skipped";
    const QList<TWireComponent*> images = Worker()->ActiveGroup()->SelItems();
    ASSERT_EQ(images.size(), 5);
    for (int i = 0; i < images.size(); ++i) {
        EXPECT_EQ(images[i]->TypeID(), "Image");
        EXPECT_EQ(QSizeF(images[i]->Width(), images[i]->Height()), QSizeF(40, 20)) << "the picture's own size";
        if (i > 0) {
            EXPECT_EQ(images[i]->pos() - images[i - 1]->pos(), QPointF(12, 12));
        }
    }
    bool toast = false;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        QList<TToast*> toasts = top->findChildren<TToast*>();
        toasts << qobject_cast<TToast*>(top);
        for (TToast* t : toasts)
            if (t && t->isVisible() && t->Label()->text() == "Paste no more than 5 images once.")
                toast = true;
    }
    EXPECT_TRUE(toast);
    Key(Qt::Key_Z, Qt::ControlModifier);

    // A JPEG over 1 MB is refused with the alert, and nothing is pasted.
    QImage noise(1400, 1400, QImage::Format_RGB32);
    quint32 seed = 7;
    for (int y = 0; y < noise.height(); ++y)
        for (int x = 0; x < noise.width(); ++x)
            noise.setPixel(x, y, (seed = seed * 1664525u + 1013904223u) | 0xFF000000u);
    const QString big = FFiles.file("big.jpg");
    ASSERT_TRUE(noise.save(big, "JPG", 100));
    ASSERT_GT(QFileInfo(big).size(), 1024 * 1024);
    mime = new QMimeData;
    mime->setUrls({QUrl::fromLocalFile(big)});
    QGuiApplication::clipboard()->setMimeData(mime);
    QString alert;
    AnswerNextBox(&alert, "BtnOk");
    Key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(alert, "The image cannot exceed 1MB. Please compress it and try again.");
    EXPECT_EQ(Root()->Count(), count);
    // Back from the alert, the window is active again (its shortcuts need that).
    ASSERT_TRUE(ActivateAnew(W()));
    Area()->viewport()->setFocus();

    // A picture larger than the page becomes an image scaled down to it.
    const QSizeF page = Worker()->GetContentSize();
    QGuiApplication::clipboard()->setImage(picture(int(page.width()) * 2, 50, 0xFF00AA00));
    CheckUndoRedo("Ctrl+V pastes a picture", [&] { Key(Qt::Key_V, Qt::ControlModifier); });
    ASSERT_EQ(Root()->Count(), count + 1);
    TWireComponent* image = Worker()->ActiveGroup()->SelItems().value(0);
    ASSERT_TRUE(image && image->TypeID() == "Image");
    EXPECT_EQ(image->Width(), float(page.width()));
    EXPECT_EQ(image->Height(), 25.0f);
}

TEST_F(EditCommandsTest, CopyAsPicturePutsTheSelectionsPictureOnTheClipboard)
{
    const auto choose = [&](const QPointF& AAt) { return ChooseFromComponentMenu(AAt, "Act_CopyComToBitmap"); };
    QGuiApplication::clipboard()->clear();
    Click({60, 115});
    Click({150, 175}, Qt::ShiftModifier);
    ASSERT_EQ(Selected(), (QStringList{"a", "b"}));
    const QString before = PageDom(Worker());
    ASSERT_TRUE(choose({150, 175}));
    QImage picture = QGuiApplication::clipboard()->image();
    // The two shapes' bounds, at scale 1: a at (20, 100) 80 x 30 and b at (120, 160) 60 x 30.
    ASSERT_EQ(picture.size(), QSize(160, 90));
    EXPECT_GT(qAlpha(picture.pixel(40, 15)), 0) << "a is drawn at its place";
    EXPECT_GT(qAlpha(picture.pixel(130, 75)), 0) << "b is drawn at its place";
    EXPECT_EQ(qAlpha(picture.pixel(140, 10)), 0) << "between them the picture stays clear";
    EXPECT_EQ(Selected(), (QStringList{"a", "b"})) << "the selection stays";
    EXPECT_EQ(DomDifference(before, PageDom(Worker())).toStdString(), "") << "the page is unchanged";

    // A hidden component is left out of the picture.
    Com("b")->SetIsShow(false);
    ASSERT_TRUE(choose({60, 115}));
    picture = QGuiApplication::clipboard()->image();
    EXPECT_EQ(picture.size(), QSize(80, 30));

    // Without a selection the command is not offered.
    Key(Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_TRUE(Selected().isEmpty());
    W()->UpdateActionStates();
    EXPECT_FALSE(W()->Action("Act_CopyComToBitmap")->isEnabled());
}

TEST_F(EditCommandsTest, TableCellsAreEditedInPlace)
{
    // A 3 x 3 table of rows 30 high and columns 100 wide at (40, 400).
    QString rows, cols;
    for (int i = 0; i < 3; ++i) {
        rows += QStringLiteral("<row height=\"30\"/>");
        cols += QStringLiteral("<col width=\"100\"/>");
    }
    Root()->CreateComItemsByXMLStr(
        QStringLiteral("<c><control controlID=\"t\" controlTypeID=\"Table\" x=\"40\" y=\"400\" w=\"300\" h=\"90\" "
                       "zOrder=\"3\"><thickness>1</thickness><cells/><rows>%1</rows><cols>%2</cols></control></c>")
            .arg(rows, cols),
        nullptr, {}, TCreateComFromXMLZOrderMode::zmForceEqual, false);
    // A shape lying over the table's cell (2, 2).
    Root()->CreateComItemsByXMLStr(QStringLiteral("<c><control controlID=\"s\" controlTypeID=\"Shape\" x=\"300\" "
                                                  "y=\"465\" w=\"30\" h=\"20\" zOrder=\"4\"/></c>"),
                                   nullptr, {}, TCreateComFromXMLZOrderMode::zmForceEqual, false);
    auto* table = qobject_cast<TWireTable*>(Com("t"));
    // The window idles between a user's keys, and its commands follow the page then.
    const auto idle = [] {
        QEventLoop loop;
        QTimer::singleShot(5, &loop, &QEventLoop::quit);
        loop.exec();
    };
    ASSERT_NE(table, nullptr);
    const QString empty = PageDom(Worker());
    // Table coordinates to page content.
    const auto at = [&](double AX, double AY) { return QPointF(40 + AX, 400 + AY); };
    const auto cellText = [&](int r, int c) { return table->Facade().GetCell(r, c)->Text(); };
    const auto selected = [&] {
        QStringList out;
        for (TCellWrapper* c : table->Selector().SelectedCells())
            out << QStringLiteral("%1,%2").arg(c->IndexBounds().Top).arg(c->IndexBounds().Left);
        out.sort();
        return out.join(QLatin1Char(' '));
    };

    // A click selects the table and, being a plain click, the cell under it: cell mode.
    Click(at(150, 45));
    ASSERT_EQ(Selected(), QStringList{"t"});
    EXPECT_FALSE(table->IsSelectTable());
    EXPECT_EQ(selected(), "1,1");
    auto* overlay = dynamic_cast<TTableEditor*>(Worker()->SelFrame()->TableEditor());
    ASSERT_NE(overlay, nullptr);
    EXPECT_TRUE(overlay->IsShown());
    // The cell under the pointer is marked.
    Mouse(QEvent::MouseMove, at(250, 75), Qt::NoButton);
    EXPECT_EQ(overlay->HoverRect(), QRectF(200, 60, 100, 30));
    Mouse(QEvent::MouseMove, at(100, -18), Qt::NoButton);
    EXPECT_EQ(Area()->viewport()->cursor().shape(), Qt::SizeHorCursor) << "on the border between A and B";
    EXPECT_TRUE(overlay->HoverRect().isEmpty());

    // Dragging over cells selects the range; Shift-click from the anchor too.
    Drag(at(20, 10), at(250, 40));
    EXPECT_EQ(selected().toStdString(), "0,0 0,1 0,2 1,0 1,1 1,2");
    Click(at(20, 10));
    Click(at(120, 70), Qt::ShiftModifier);
    EXPECT_EQ(selected(), "0,0 0,1 1,0 1,1 2,0 2,1");
    {
        // The bars show it: columns A and B whole, C not; every row holds selected cells.
        // The table with its bars, as the page's scene paints it.
        const QRectF source = overlay->mapRectToScene(QRectF(-48, -28, 348, 118));
        QImage shot(source.size().toSize(), QImage::Format_ARGB32);
        shot.fill(Qt::white);
        {
            QPainter painter(&shot);
            Area()->scene()->render(&painter, QRectF(QPointF(0, 0), source.size()), source);
        }
        const QString folder = QStringLiteral(WIREFOLD_BINARY_DIR "/test-artefacts");
        QDir().mkpath(folder);
        EXPECT_TRUE(shot.save(folder + QStringLiteral("/table-cell-editing.png")));
        const auto colour = [&](double AX, double AY) {
            const QPointF p = overlay->mapToScene(QPointF(AX, AY)) - source.topLeft();
            return shot.pixelColor(p.toPoint()).rgb() & 0xFFFFFF;
        };
        EXPECT_EQ(colour(8, -24), 0x41C7D6u) << "column A";
        EXPECT_EQ(colour(108, -24), 0x41C7D6u) << "column B";
        EXPECT_EQ(colour(208, -24), 0xEEEEEEu) << "column C";
        EXPECT_EQ(colour(-44, 4), 0xBEEDF3u) << "row 1 lighted";
    }

    // Typing into a cell: a character opens the inputer with it; Tab commits and moves on.
    Click(at(20, 10));
    CheckUndoRedo("type into a cell", [&] {
        Key(Qt::Key_X);
        ASSERT_TRUE(overlay->IsInputerPopup());
        QTest::keyClicks(overlay->TextInputer(), QStringLiteral("yz"));
        QTest::keyClick(overlay->TextInputer(), Qt::Key_Tab);
        idle();
        EXPECT_EQ(selected(), "0,1");
    });
    EXPECT_EQ(cellText(0, 0), "xyz");
    EXPECT_FALSE(overlay->IsInputerPopup());
    // Undo and redo read the table anew with nothing selected in it.
    EXPECT_EQ(selected(), "");
    // Enter opens the cell's text; Ctrl+Enter commits and moves down.
    Click(at(120, 10));
    Key(Qt::Key_Return);
    ASSERT_TRUE(overlay->IsInputerPopup());
    QTest::keyClicks(overlay->TextInputer(), QStringLiteral("b"));
    QTest::keyClick(overlay->TextInputer(), Qt::Key_Return, Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_EQ(cellText(0, 1), "b");
    EXPECT_EQ(selected(), "1,1");
    // Arrows move the single selected cell instead of the table.
    Key(Qt::Key_Left);
    EXPECT_EQ(selected(), "1,0");
    EXPECT_EQ(Bounds("t"), QRectF(40, 400, 300, 90));

    // The column handle on the border between A and B: the next column gives way.
    CheckUndoRedo("resize a column", [&] {
        Drag(at(100, -18), at(140, -18));
        idle();
    });
    EXPECT_EQ(table->Facade().GetColData(0)->ItemValue(), 140);
    EXPECT_EQ(table->Facade().GetColData(1)->ItemValue(), 60);

    // Copy a range out as text, change it in a plain text field, and paste it back.
    Click(at(20, 10));
    Click(at(160, 10), Qt::ShiftModifier);
    Key(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "xyz\tb");
    QLineEdit field;
    field.show();
    field.setFocus();
    QTest::keyClick(&field, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(field.text(), "xyz\tb");
    field.setText(field.text() + QStringLiteral("\tc"));
    field.selectAll();
    QTest::keyClick(&field, Qt::Key_C, Qt::ControlModifier);
    W()->activateWindow();
    QApplication::setActiveWindow(W());
    Click(at(20, 70));
    CheckUndoRedo("paste text into cells", [&] {
        Key(Qt::Key_V, Qt::ControlModifier);
        idle();
    });
    EXPECT_EQ(cellText(2, 0), "xyz");
    EXPECT_EQ(cellText(2, 1), "b");
    EXPECT_EQ(cellText(2, 2), "c");

    // The row bar's menu inserts a row below the pressed one.
    const auto chooseOnRowBar = [&](int ARow, const char* AAction) {
        return ChooseFromMenu(
            [&] {
                QWidget* vp = Area()->viewport();
                QTest::mouseClick(W()->windowHandle(), Qt::RightButton, Qt::NoModifier,
                                  vp->mapTo(W(), ViewOf(at(-28, 15 + 30 * ARow))));
            },
            QString::fromLatin1(AAction));
    };
    CheckUndoRedo("insert a row from the row bar", [&] {
        ASSERT_TRUE(chooseOnRowBar(2, "eaAppendRow"));
        idle();
    });
    EXPECT_EQ(table->Facade().TableGrid().RowCount(), 4);
    // A row picked alone on its bar shows the menu triangle, which opens the same menu.
    Click(at(-40, 15));
    EXPECT_EQ(table->SelectedRowIndexes(), std::vector<int>{0});
    ASSERT_TRUE(ChooseFromMenu([&] { Click(at(-12, 26)); }, QStringLiteral("eaPrependRow")));
    EXPECT_EQ(table->Facade().TableGrid().RowCount(), 5);

    // A press where the shape lies over the table is the shape's: the table leaves cell editing.
    Click(at(275, 75));
    EXPECT_EQ(Selected(), QStringList{"s"});
    EXPECT_TRUE(table->IsSelectTable());
    EXPECT_FALSE(overlay->IsShown());

    // Undo takes every step back to the page as it was.
    for (int i = 0; i < 10; ++i) {
        Key(Qt::Key_Z, Qt::ControlModifier);
        idle();
    }
    EXPECT_EQ(DomDifference(empty, PageDom(Worker())).toStdString(), "");
}

TEST_F(EditCommandsTest, ConvertToImageFromTheComponentMenu)
{
    // b sets a's text on one event and shows it and sets its text on another.
    TInteractiveEntries* entries = Com("b")->InteractiveEntries();
    ASSERT_GT(entries->Count(), 0);
    TInteractiveRecord record;
    entries->Item(0)->CreateNewTarget(QStringLiteral("Click"), QStringLiteral("a"), record, true);
    record.Target->AssignParam(QStringLiteral("Set Text"), QStringLiteral("Text"), QString(), QStringLiteral("hi"));
    entries->Item(0)->CreateNewTarget(QStringLiteral("DoubleClick"), QStringLiteral("a"), record, true);
    record.Target->AssignParam(QStringLiteral("Show"), QStringLiteral("Visible"), QString(), true);
    record.Target->AssignParam(QStringLiteral("Set Color"), QStringLiteral("Color"), QString(), 0xFF00FF00u);
    QString second;
    for (TWirePage* p : W()->Parts().ProjectManager->GetDocument()->GetAllPages())
        if (p->Title() == "Second")
            second = p->ID();
    ASSERT_FALSE(second.isEmpty());
    ASSERT_EQ(Com("a")->Links()->Count(), 1);
    Com("a")->Links()->Item(0)->SetTargetPageID(second);
    const int zOrder = Com("a")->ZOrder();

    const auto choose = [&](const QPointF& AAt) { return ChooseFromComponentMenu(AAt, "Act_TransToImg"); };
    Click({60, 115});
    CheckUndoRedo("convert a shape to an image", [&] {
        ASSERT_TRUE(choose({60, 115}));
        ASSERT_NE(Com("a"), nullptr);
        EXPECT_EQ(Com("a")->Links()->Item(0)->TargetPageID(), second) << "the single link goes along";
    });
    TWireComponent* image = Com("a");
    ASSERT_NE(image, nullptr) << "the picture keeps the identifier";
    EXPECT_EQ(image->TypeID(), "Image");
    EXPECT_EQ(image->ZOrder(), zOrder);
    EXPECT_EQ(Bounds("a"), QRectF(20, 100, 80, 30));
    EXPECT_EQ(image->Links()->Item(0)->TargetPageID(), second);
    EXPECT_EQ(Selected(), QStringList{"a"});
    // The text and colour commands aimed at it are gone, and the event left empty with them.
    const TInteractiveData& data = Com("b")->InteractiveEntries()->Item(0)->FData;
    EXPECT_EQ(data.FindTarget(QStringLiteral("Click"), QStringLiteral("a")), nullptr);
    TInteractiveTarget* shown = data.FindTarget(QStringLiteral("DoubleClick"), QStringLiteral("a"));
    ASSERT_NE(shown, nullptr);
    EXPECT_NE(shown->FCommandItems.FindByName(QStringLiteral("Show")), nullptr);
    EXPECT_EQ(shown->FCommandItems.FindByName(QStringLiteral("Set Color")), nullptr);

    // A group asks first; declining changes nothing.
    Click({150, 175});
    Click({60, 315}, Qt::ShiftModifier);
    Key(Qt::Key_G, Qt::ControlModifier);
    ASSERT_EQ(Worker()->ActiveGroup()->SelItems().size(), 1);
    TWireComponent* group = Worker()->ActiveGroup()->SelItems().first();
    const QString before = PageDom(Worker());
    QString question;
    AnswerNextBox(&question, "BtnNo");
    ASSERT_TRUE(choose(group->mapToItem(Worker()->Content(), QPointF(5, 5))));
    EXPECT_TRUE(question.contains(QStringLiteral("interactions and links"))) << question.toStdString();
    EXPECT_EQ(DomDifference(before, PageDom(Worker())).toStdString(), "");
}

TEST_F(EditCommandsTest, ConvertToAPopupPanelFromTheComponentMenu)
{
    Click({60, 115});
    Click({150, 175}, Qt::ShiftModifier);
    ASSERT_EQ(Selected(), (QStringList{"a", "b"}));
    CheckUndoRedo("convert to a pop-up panel",
                  [&] { ASSERT_TRUE(ChooseFromComponentMenu({150, 175}, "Act_TranstoPopupPanel")); });
    EXPECT_EQ(Com("a"), nullptr);
    EXPECT_EQ(Com("b"), nullptr);
    ASSERT_EQ(Worker()->ActiveGroup()->SelItems().size(), 1);
    auto* popup = qobject_cast<TWirePopupPanel*>(Worker()->ActiveGroup()->SelItems().first());
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->ParentGroup(), Root());
    EXPECT_EQ(popup->pos(), QPointF(20, 100)) << "at the selection's top-left corner";
    // The content covers the selection's place and holds copies under new identifiers,
    // where they stood relative to each other.
    auto* content = qobject_cast<TWireGroup*>(popup->Content());
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(QRectF(content->pos(), content->Size()), QRectF(20, 100, 160, 90));
    ASSERT_EQ(content->Count(), 2);
    QList<QRectF> places;
    for (TWireComponent* c : content->Items()) {
        EXPECT_NE(c->ID(), "a");
        EXPECT_NE(c->ID(), "b");
        EXPECT_EQ(c->TypeID(), "Shape");
        places << QRectF(c->X(), c->Y(), c->Width(), c->Height());
    }
    EXPECT_EQ(places, (QList<QRectF>{QRectF(0, 0, 80, 30), QRectF(100, 60, 60, 30)}));
    EXPECT_EQ(Com("c")->ParentGroup(), Root()) << "what was not selected stays";

    // A pop-up panel cannot become one: a message, and the page stays as it was.
    const QString before = PageDom(Worker());
    QString text;
    AnswerNextBox(&text, "BtnOk");
    ASSERT_TRUE(ChooseFromComponentMenu(popup->mapToItem(Worker()->Content(), QPointF(5, 5)), "Act_TranstoPopupPanel"));
    EXPECT_EQ(text, "Cannot convert current component to pop-up panel.");
    EXPECT_EQ(DomDifference(before, PageDom(Worker())).toStdString(), "");
    // The window has its commands back once the box is gone, as a desktop gives it the focus again.
    ASSERT_TRUE(ActivateAnew(W()));
    SaveAndReopenEqual();
}

TEST_F(EditCommandsTest, ProjectAndTeamRulesShowAndEnableTheProjectCommands)
{
    enum State { Personal, Preview, Team, NoProject };
    struct Row {
        const char* Name;
        bool Visible; // false: the row checks the enabled state
        std::array<bool, 4> Value; // Personal, Preview, Team, NoProject
    };
    // Data fill shows wherever its resources are installed (an earlier test may have done so).
    const bool fill = TAutoFitManager::I().ResourceCount() > 0;
    const std::vector<Row> rows = {
        {"Act_ProjectNew", false, {true, false, true, true}},
        {"Act_ProjectSaveAs", false, {true, false, false, false}},
        {"Act_PasteCom", false, {true, false, true, false}},
        {"Act_SelAllCom", false, {true, false, true, false}},
        // A personal project syncs with its cloud copy; team projects sync through the team.
        {"Act_CloudProjectSync", false, {true, false, false, false}},
        {"Act_ProjectClose", true, {true, true, true, false}},
        {"Act_PasteCom", true, {true, true, true, false}},
        {"Act_MindMap", true, {true, true, false, false}},
        {"Act_EnterpriseUpdateToTeamFile", true, {true, true, false, false}},
        {"Act_EnterpriseExportMP", true, {false, false, true, false}},
        {"Act_ShowFlowChart", true, {false, false, false, false}}, // a web project
        {"Act_AutoFit", true, {fill, fill, fill, fill}},
        {"Act_ProjectTemplateUpload", true, {true, true, false, false}},
        // Any open project goes to the hand-off service as its saved file.
        {"Act_UploadToVexo", true, {true, true, true, false}},
        {"Act_LinkedIn", true, {true, true, true, true}},
    };
    const auto check = [&](State AState, const char* AName) {
        W()->UpdateActionStates();
        for (const Row& r : rows) {
            QAction* a = W()->Action(QString::fromLatin1(r.Name));
            ASSERT_TRUE(a) << r.Name;
            EXPECT_EQ(r.Visible ? a->isVisible() : a->isEnabled(), r.Value[AState])
                << AName << ": " << r.Name << (r.Visible ? " shown" : " enabled");
        }
    };
    check(Personal, "a personal project");
    auto* flow = W()->findChild<QToolButton*>(QStringLiteral("Btn_ExportFlowChart"));
    ASSERT_NE(flow, nullptr);
    EXPECT_TRUE(flow->isHidden()) << "a web project shows no flow chart button";

    // While the prototype runs, no new project and no paste.
    StartPreviewRun();
    check(Preview, "the prototype running");
    StopPreviewRun();

    // A team project: saved on the team's side, without mind map or upgrade.
    W()->Parts().ProjectManager->GetDocument()->ProjectParam()->ProjectType = TWireProjectType::ptTeamProject;
    check(Team, "a team project");
    W()->Parts().ProjectManager->GetDocument()->ProjectParam()->ProjectType = TWireProjectType::ptPersonalProject;

    ASSERT_TRUE(W()->Projects()->CloseProject(false));
    check(NoProject, "no project");
    // Ctrl+W and Ctrl+V do nothing without a project.
    QTest::keyClick(W()->windowHandle(), Qt::Key_W, Qt::ControlModifier);
    QTest::keyClick(W()->windowHandle(), Qt::Key_V, Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_EQ(W()->Parts().PageWorker, nullptr);
}

namespace {
// Runs AAnswer on the add-to-library dialog once it is shown modally.
void AnswerAddToLibrary(std::function<void(TFrm_AddComToLibDlg*)> AAnswer)
{
    auto* timer = testsupport::NewModalWatch();
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, AAnswer] {
        auto* dialog = qobject_cast<TFrm_AddComToLibDlg*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        timer->stop();
        timer->deleteLater();
        AAnswer(dialog);
    });
    timer->start();
}
} // namespace

TEST_F(EditCommandsTest, AddingTheSelectionToAUserLibrary)
{
    testsupport::TempFolder libs;
    UserLibManager().SetRootFolder(libs.path());
    const std::shared_ptr<void> restore(nullptr, [](void*) { UserLibManager().SetRootFolder(QString()); });
    Click({60, 115});
    Click({150, 175}, Qt::ShiftModifier);
    const QString page = PageDom(Worker());
    const int steps = Steps();

    // No library yet: the dialog asks for a new one; a name with a dot is refused in place.
    bool offeredChoice = true, refusedDot = false;
    AnswerAddToLibrary([&](TFrm_AddComToLibDlg* ADialog) {
        offeredChoice = ADialog->Combo_UserLibs->isVisible();
        QTest::keyClicks(ADialog->Edt_AddUserLibName, QStringLiteral("My.lib"));
        QTest::keyClick(ADialog->Edt_Name, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(ADialog->Edt_Name, QStringLiteral("Pair"));
        refusedDot = !ADialog->Btn_Yes->isEnabled() && ADialog->Lbl_PopupContent->isVisible();
        QTest::keyClick(ADialog->Edt_AddUserLibName, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(ADialog->Edt_AddUserLibName, QStringLiteral("Mine"));
        QTest::mouseClick(ADialog->Btn_Yes, Qt::LeftButton);
    });
    ASSERT_TRUE(ChooseFromComponentMenu({150, 175}, "Act_AddComToUserlib"));
    EXPECT_FALSE(offeredChoice);
    EXPECT_TRUE(refusedDot);
    TWireUserLibGroup* group = UserLibManager().Group();
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(group->ShowUserLibList().size(), 1);
    TWireUserLibAsset* lib = group->ShowUserLibList().first();
    EXPECT_EQ(lib->Info.Name, "Mine");
    ASSERT_EQ(lib->AssetList().size(), 1u);
    const TWireUserLibComAsset* com = lib->AssetList().front().get();
    EXPECT_EQ(com->Info.Name, "Pair");
    EXPECT_EQ(com->Thumb.size(), QSize(100, 100));
    QFile sheet(com->SheetFile());
    ASSERT_TRUE(sheet.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(sheet.readAll());
    EXPECT_TRUE(text.contains("<ComponentLib")) << text.toStdString();
    EXPECT_TRUE(text.contains("controlID=\"a\"") && text.contains("controlID=\"b\"")) << text.toStdString();
    // Adding changes nothing on the page and records nothing.
    EXPECT_EQ(DomDifference(page, PageDom(Worker())).toStdString(), "");
    EXPECT_EQ(Steps(), steps);

    // Read again from the disk, the library lists its component.
    UserLibManager().SetRootFolder(libs.path());
    group = UserLibManager().Group();
    ASSERT_EQ(group->ShowUserLibList().size(), 1);
    EXPECT_EQ(group->ShowUserLibList().first()->AssetList().size(), 1u);

    // The next time the library is offered; a name of blanks keeps OK disabled.
    ASSERT_TRUE(ActivateAnew(W()));
    bool chosen = false, blanksRefused = false;
    AnswerAddToLibrary([&](TFrm_AddComToLibDlg* ADialog) {
        chosen = ADialog->Combo_UserLibs->isVisible() && ADialog->Combo_UserLibs->currentText() == "Mine";
        QTest::keyClick(ADialog->Edt_Name, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(ADialog->Edt_Name, QStringLiteral("   "));
        blanksRefused = !ADialog->Btn_Yes->isEnabled();
        QTest::keyClicks(ADialog->Edt_Name, QStringLiteral("Again"));
        QTest::keyClick(ADialog->Edt_Name, Qt::Key_Return);
    });
    ASSERT_TRUE(ChooseFromComponentMenu({150, 175}, "Act_AddComToUserlib"));
    EXPECT_TRUE(chosen);
    EXPECT_TRUE(blanksRefused);
    lib = UserLibManager().Group()->ShowUserLibList().first();
    ASSERT_EQ(lib->AssetList().size(), 2u);
    EXPECT_EQ(lib->GetAvailableComCount(), 2);
}

TEST_F(EditCommandsTest, PasteIntoAnotherProjectOpenedInTheWindow)
{
    Click({150, 175});
    Key(Qt::Key_C, Qt::ControlModifier);
    ASSERT_TRUE(W()->Projects()->CloseProject(false));
    FFile = OpenNewProject(QStringLiteral("Other.wf"));
    ASSERT_FALSE(FFile.isEmpty());
    FocusPage();
    ASSERT_EQ(Root()->Count(), 0);
    CheckUndoRedo("Ctrl+V in the other project", [&] { Key(Qt::Key_V, Qt::ControlModifier); });
    ASSERT_EQ(Root()->Count(), 1);
    TWireComponent* pasted = Root()->Items().first();
    EXPECT_EQ(pasted->TypeID(), "Shape");
    EXPECT_EQ(QRectF(pasted->X(), pasted->Y(), pasted->Width(), pasted->Height()), QRectF(120, 160, 60, 30))
        << "the first paste keeps the place";
    EXPECT_EQ(Worker()->ActiveGroup()->SelItems(), TWireComList{pasted});
    SaveAndReopenEqual();
}

// A group entered with Ctrl+Shift+G and left with Escape shows its link handle at the group;
// entered again after its deletion was undone, it behaves as it did the first time.
TEST_F(EditCommandsTest, AGroupLeftAfterEditingKeepsItsLinkHandleAlsoAfterItsDeletionIsUndone)
{
    Click({60, 115});
    Click({150, 175}, Qt::ShiftModifier);
    Key(Qt::Key_G, Qt::ControlModifier);
    ASSERT_EQ(Selected().size(), 1);
    const QString id = Worker()->ActiveGroup()->SelItems().first()->ID();
    // The handle stands at the group it belongs to (the areas follow the bounds).
    const auto handleAtGroup = [&] {
        const QList<TWireLinkDragButtonBar*>& bars = Worker()->LinkDragButtonbarList();
        return !bars.isEmpty() && Com(id)
               && bars.first()->sceneBoundingRect().intersects(Com(id)->sceneBoundingRect().adjusted(-20, -20, 20, 20));
    };
    const QRectF group = Com(id)->sceneBoundingRect();

    // What entering shows: the group active, the window's commands, the caption above the inspector.
    const auto entered = [&] {
        Key(Qt::Key_G, Qt::ControlModifier | Qt::ShiftModifier);
        QStringList state;
        state << (Worker()->ActiveGroup() == Com(id) ? QStringLiteral("in the group") : QStringLiteral("elsewhere"));
        for (const char* name : {"Act_Group", "Act_EditGroup", "Act_DeleteCom", "Act_PasteCom"})
            state << QStringLiteral("%1 %2").arg(QString::fromLatin1(name)).arg(W()->Action(name)->isEnabled());
        if (auto* caption = W()->findChild<QLabel*>(QStringLiteral("Tx_SelComName")))
            state << caption->text();
        return state;
    };
    const auto leftAndHandle = [&](const char* AWhen) {
        Key(Qt::Key_Escape);
        ASSERT_EQ(Worker()->ActiveGroup(), Root()) << AWhen;
        ASSERT_EQ(Selected(), QStringList{id}) << AWhen;
        EXPECT_TRUE(testsupport::waitUntil(handleAtGroup)) << AWhen << ": the handle stands away from the group";
        EXPECT_EQ(Com(id)->sceneBoundingRect(), group) << AWhen;
    };

    const QStringList first = entered();
    EXPECT_EQ(first.first(), "in the group");
    leftAndHandle("left the first time");

    Key(Qt::Key_Delete);
    ASSERT_EQ(Com(id), nullptr);
    Key(Qt::Key_Z, Qt::ControlModifier);
    ASSERT_TRUE(Com(id));
    ASSERT_EQ(Selected(), QStringList{id});
    EXPECT_EQ(entered(), first) << "entered after the undo as the first time";
    leftAndHandle("left after the undo");
}

// A command the user gives that fails on the way tells the user so in a message box,
// instead of ending without a word, and leaves what was on the page untouched.
namespace {
const char* const kShapeRefusal = "This shape cannot be read back.";

// A shape that cannot be read from its XML while Refusing is set: a copy made of a shape
// fails half way, the original already on the page stays as it is.
class TRefusingShape : public TWireShape {
public:
    static inline bool Refusing = false;
    void XMLToProperty(const pugi::xml_node& AComNode) override
    {
        if (Refusing)
            throw Exception(QString::fromLatin1(kShapeRefusal));
        TWireShape::XMLToProperty(AComNode);
    }
};

class CommandFailureTest : public CanvasWindowTest {
protected:
    void SetUp() override
    {
        OpenPageWith(QStringLiteral(R"(<control controlID="a" controlTypeID="Shape" x="20" y="100" w="80" h="30" zOrder="0"/>)"));
        // After the window's start, which registers the built-in kinds: copies of shapes
        // are made as refusing shapes from here on.
        TWireFactory::RegisterComponentClass<TRefusingShape>(QStringLiteral("Shape"));
    }
    void TearDown() override
    {
        TRefusingShape::Refusing = false;
        TWireFactory::RegisterComponentClass<TWireShape>(QStringLiteral("Shape"));
        CanvasWindowTest::TearDown();
    }
    // The texts of the next message box, answered with OK.
    QStringList* WatchMessageBox()
    {
        auto* texts = &FShown;
        testsupport::OnModal([texts](QDialog* ABox) {
            for (QLabel* l : ABox->findChildren<QLabel*>())
                *texts << l->text();
            ABox->accept();
        });
        return texts;
    }

private:
    QStringList FShown;
};
} // namespace

TEST_F(CommandFailureTest, ADuplicateThatFailsTellsTheUserAndKeepsTheOriginal)
{
    TWireComponent* original = Com(QStringLiteral("a"));
    ASSERT_NE(original, nullptr);
    const QRectF where = Bounds(QStringLiteral("a"));
    Click(where.center());
    ASSERT_EQ(Root()->SelItems(), TWireComList{original});
    TRefusingShape::Refusing = true;
    QStringList* shown = WatchMessageBox();
    Key(Qt::Key_D, Qt::ControlModifier);
    EXPECT_TRUE(shown->join(QLatin1Char('|')).contains(QString::fromLatin1(kShapeRefusal)))
        << shown->join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(Com(QStringLiteral("a")), original);
    EXPECT_EQ(Bounds(QStringLiteral("a")), where);
}

} // namespace
