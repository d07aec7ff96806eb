// The parameter frames of interaction commands: each loads its command without writing,
// and each change typed, clicked or chosen is written into the command in the kind the
// files keep, with one change notice.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QToolButton>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include "Libs/KvComs/KVControls.h"
#include "components/kinds/KindsTestSupport.h"
#include "editor/interaction/UWireInteractiveCommands.h"
#include "editor/interaction/UWireInteractiveData.h"
#include "editor/interaction/editors/FrameCmdParams.h"

namespace {

// Binds frames to commands and counts what they report. Each Bind leaves FCommand at the newest
// command, and the tests drive the frame's controls and then read that command to see what was
// written. The counters are not reset between binds.
class CmdParamFramesTest : public ::testing::Test {
protected:
    // Bind finds frames by command name, which works only after this registration. It runs before
    // every test, so both calls have to stand being repeated.
    void SetUp() override
    {
        EnsureKindEnvironment();
        RegisterInteractiveCommandFrames();
    }
    // A frame bound as the interaction panel binds it, counting its two notices.
    template <class T>
    T* Bind(const QString& ACmdName, TWireComponent* ATarget)
    {
        TInteractiveCommandList* supported = ATarget->InteractiveCmdsSupported();
        ASSERT_FRAME(supported->FindByName(ACmdName));
        FCommand = FCommands.Append(std::make_unique<TInteractiveCommand>(ACmdName));
        // The new command starts as a copy of the one the target supports, so a test can choose
        // the starting parameters by changing the supported command before it binds.
        FCommand->Assign(*supported->FindByName(ACmdName));
        FCommand->FTargetCom = ATarget;
        FTarget.SetTargetCom(ATarget);
        // With the host as parent the host owns the frame; the caller gets a pointer it must not
        // delete.
        QWidget* made = FindInteractiveCommandFrameClass(ACmdName)(&FHost);
        auto* frame = qobject_cast<T*>(made);
        EXPECT_NE(frame, nullptr) << ACmdName.toStdString();
        // The panel interface is no base of QWidget, so it takes a dynamic cast to get from the
        // widget to it.
        auto* panel = dynamic_cast<IInteractiveCmdParamPanel*>(made);
        // Changes are barred while the controls are filled, so loading is not taken for an edit.
        // The counters are attached after loading and changes allowed last, which leaves a first
        // bind with both counts at 0.
        panel->SetIsChangeAllow(false);
        panel->SetCommandValue(&FTarget, FCommand);
        panel->SetOnCmdValueChange([this](QObject*) { ++FChanged; });
        panel->SetOnCommandValueChangeBefore([this](QObject*) { ++FBefore; });
        panel->SetIsChangeAllow(true);
        // Host and frame have to be visible before the tests can give focus to a control and send
        // it keys or clicks.
        FHost.show();
        made->show();
        QApplication::processEvents();
        return frame;
    }
    // ASSERT_NE returns without a value when it fails, so it compiles only in a function returning
    // void. Bind returns a pointer and has to go through this member.
    void ASSERT_FRAME(const TInteractiveCommand* ACmd) { ASSERT_NE(ACmd, nullptr); }
    // Enters a number as a user does. Selecting all first makes the text replace the old number
    // instead of extending it, and Return commits it.
    static void Type(TKvSpinBox* ABox, const QString& AText)
    {
        QLineEdit* edit = ABox->Edit();
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, AText);
        QTest::keyClick(edit, Qt::Key_Return);
        QApplication::processEvents();
    }
    // Reads the bound command and not the control, so a test sees what the frame has written
    // rather than what it shows.
    QVariant Param(const char* AName) const { return FCommand->GetValue(QString::fromLatin1(AName)); }

    // Members are destroyed in reverse order of declaration. The page stands first and so outlives
    // the commands, which point at its components through FTargetCom.
    KindPageLayer FPage;
    // The commands outlive the frames bound to them (the host goes first).
    TInteractiveCommandList FCommands;
    QWidget FHost;
    TInteractiveCommand* FCommand = nullptr;
    TInteractiveTarget FTarget;
    int FChanged = 0;
    int FBefore = 0;
};

TEST_F(CmdParamFramesTest, EveryCommandButTerminateHasAFrameThatLoadsWithoutWriting)
{
    TWireComponent* label = FPage.Add(QStringLiteral("Label"));
    int frames = 0;
    for (int i = 0; i < InteractiveCommandCount(); ++i) {
        const QString name = InteractiveCommandAt(i).Name;
        const TInteractiveFrameFactory factory = FindInteractiveCommandFrameClass(name);
        // The factory has to be missing for "Terminate" and present for each other name, so a
        // command added without a frame fails here.
        EXPECT_EQ(bool(factory), name != QLatin1String("Terminate")) << name.toStdString();
        if (!factory || name == QLatin1String("Switch Stack Panel"))
            continue;
        // Created without a parent, so the unique pointer is the only owner.
        std::unique_ptr<QWidget> frame(factory(nullptr));
        auto* panel = dynamic_cast<IInteractiveCmdParamPanel*>(frame.get());
        ASSERT_NE(panel, nullptr) << name.toStdString();
        TInteractiveCommand cmd(name);
        // A command the label does not support keeps the parameters it was constructed with, and
        // its frame has to load those as well.
        if (const TInteractiveCommand* supported = label->InteractiveCmdsSupported()->FindByName(name))
            cmd.Assign(*supported);
        cmd.FTargetCom = label;
        int notices = 0;
        // Unlike in Bind, the notice is attached before loading, because here the loading itself
        // must stay silent.
        panel->SetOnCmdValueChange([&](QObject*) { ++notices; });
        panel->SetIsChangeAllow(false);
        panel->SetCommandValue(&FTarget, &cmd);
        EXPECT_EQ(notices, 0) << name.toStdString() << ": loading wrote into the command";
        // cmd is declared after the frame and so is destroyed first. Unbinding here keeps the
        // frame from holding a pointer to a dead command while it is destroyed.
        panel->SetCommandValue(nullptr, nullptr);
        ++frames;
    }
    // Leaves out "Terminate", which has no frame, and "Switch Stack Panel", which has one but is
    // skipped above. A further command with a frame raises this number.
    EXPECT_EQ(frames, 11);
}

TEST_F(CmdParamFramesTest, TheMoveFrameShowsItsModeAndWritesNumbersAsTheFilesKeepThem)
{
    TWireComponent* shape = FPage.Add(QStringLiteral("Shape"));
    TInteractiveCommand* supported = shape->InteractiveCmdsSupported()->FindByName(QStringLiteral("Move"));
    // Set on the shape's own supported command, which Bind copies. The frame therefore opens in
    // mode 2, with the horizontal direction shown and the distance boxes hidden.
    supported->FParams.Find(QStringLiteral("MoveMode"))->Value = 2;
    auto* frame = Bind<TFrame_CmdMove>(QStringLiteral("Move"), shape);
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->Lay_Direction_Hori->isVisibleTo(frame));
    EXPECT_FALSE(frame->Lay_Direction_vert->isVisibleTo(frame));
    EXPECT_FALSE(frame->Lay_Move->isVisibleTo(frame));
    EXPECT_EQ(FChanged, 0);

    // Back to "By": the mode as an integer and both boxes as numbers.
    frame->Cmb_MoveMode->setFocus();
    // Home picks the first entry, so the mode changes through the keyboard as it would for a user,
    // not by a call that sets the index.
    QTest::keyClick(frame->Cmb_MoveMode, Qt::Key_Home);
    EXPECT_EQ(Param("MoveMode"), QVariant(0));
    EXPECT_EQ(Param("ByX").metaType().id(), QMetaType::Double);
    // An equal value is no change (nor an undo step): the stored 0 stays as it is.
    EXPECT_EQ(Param("ByY").toDouble(), 0.0);
    EXPECT_TRUE(frame->Lay_Move->isVisibleTo(frame));
    // Changing the mode can write more than one parameter, so the number of notices is left open
    // here, whereas the typed distance below must give exactly one.
    EXPECT_GE(FChanged, 1);

    // A typed distance is kept as text, in the file's notation, in one change.
    const int changes = FChanged;
    Type(frame->Spn_X, QStringLiteral("75"));
    EXPECT_EQ(Param("ByX"), QVariant(QStringLiteral("75")));
    // Two digits and Return make one change, so the 7 on the way to 75 must not be written by
    // itself.
    EXPECT_EQ(FChanged, changes + 1);
    EXPECT_EQ(FBefore, FChanged) << "a before-notice precedes every change";
}

TEST_F(CmdParamFramesTest, TheBoundScaleBoxesWriteBothRatiosAndCoarsenTheirStepAbove200)
{
    TWireComponent* shape = FPage.Add(QStringLiteral("Shape"));
    auto* frame = Bind<TFrame_CmdScale>(QStringLiteral("Scale"), shape);
    ASSERT_NE(frame, nullptr);
    // A check box reacts only on its indicator and label, and the middle of a wide one may be
    // empty. Clicking 6 pixels from the left edge hits the indicator.
    QTest::mouseClick(frame->Chk_Bind, Qt::LeftButton, {}, QPoint(6, frame->Chk_Bind->height() / 2));
    ASSERT_TRUE(frame->Chk_Bind->isChecked());
    // The boxes hold percent and the command holds ratios, so 150 is stored as 1.5. With the boxes
    // bound, the height follows both in the command and in its own box.
    Type(frame->Spn_ScaleX, QStringLiteral("150"));
    EXPECT_DOUBLE_EQ(Param("ToScaleX").toDouble(), 1.5);
    EXPECT_DOUBLE_EQ(Param("ToScaleY").toDouble(), 1.5);
    EXPECT_EQ(frame->Spn_ScaleY->value(), 150);
    EXPECT_EQ(frame->Spn_ScaleX->singleStep(), 10);
    Type(frame->Spn_ScaleX, QStringLiteral("250"));
    // 150 still steps by 10; at 250, past 200, a step is 100.
    EXPECT_EQ(frame->Spn_ScaleX->singleStep(), 100);
}

TEST_F(CmdParamFramesTest, ResizeFromRelativeToAbsoluteTakesTheTargetsSize)
{
    TWireComponent* shape = FPage.Add(QStringLiteral("Shape"));
    shape->SetWidth(80);
    shape->SetHeight(40);
    auto* frame = Bind<TFrame_CmdResize>(QStringLiteral("Resize"), shape);
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(frame->Chk_ValueMode->isChecked()) << "new resize commands are relative";
    // In relative mode the boxes hold a difference, so 0 leaves the size as it is.
    EXPECT_EQ(frame->Spn_W->value(), 0);
    // Clearing the box turns the command absolute. Keeping the zeros would then mean a size of
    // nothing, so the target's present 80 x 40 is written instead.
    QTest::mouseClick(frame->Chk_ValueMode, Qt::LeftButton, {}, QPoint(6, frame->Chk_ValueMode->height() / 2));
    EXPECT_EQ(Param("ValueMode").toInt(), 1);
    EXPECT_DOUBLE_EQ(Param("ToWidth").toDouble(), 80);
    EXPECT_DOUBLE_EQ(Param("ToHeight").toDouble(), 40);
    // A picked point is the direction of the same name, in the stored resize order.
    QTest::mouseClick(frame->Picker->Button(TPointType::ptBottomRight), Qt::LeftButton);
    EXPECT_EQ(Param("ResizeDirection").toInt(), 3);
    QTest::mouseClick(frame->Picker->Button(TPointType::ptTop), Qt::LeftButton);
    EXPECT_EQ(Param("ResizeDirection").toInt(), 7);
}

// Each command numbers the same nine points in its own way: the centre is 0 for scaling but 4 for
// rotating. A frame that mixed the orders up would show and store a different point.
TEST_F(CmdParamFramesTest, ScaleAndRotatePickersReadAndWriteTheirOwnOrders)
{
    TWireComponent* shape = FPage.Add(QStringLiteral("Shape"));
    auto* scale = Bind<TFrame_CmdScale>(QStringLiteral("Scale"), shape);
    ASSERT_NE(scale, nullptr);
    EXPECT_EQ(scale->Picker->SelPointType(), TPointType::ptCenter) << "scale direction 0 is the centre";
    EXPECT_EQ(scale->Picker->ButtonsMode(), TPointButtonsMode::pbArrow);
    // The counter runs on across binds and earlier clicks, so only the difference counts.
    const int before = FChanged;
    QTest::mouseClick(scale->Picker->Button(TPointType::ptTopLeft), Qt::LeftButton);
    EXPECT_EQ(Param("ScaleDirection").toInt(), 1);
    EXPECT_EQ(FChanged, before + 1);
    QTest::mouseClick(scale->Picker->Button(TPointType::ptCenter), Qt::LeftButton);
    EXPECT_EQ(Param("ScaleDirection").toInt(), 0);

    // From here on Param reads the rotate command. The scale frame stays bound to its own command,
    // which the list keeps alive.
    auto* rotate = Bind<TFrame_CmdRotate>(QStringLiteral("Rotate"), shape);
    ASSERT_NE(rotate, nullptr);
    EXPECT_EQ(rotate->Picker->ButtonsMode(), TPointButtonsMode::pbRotate);
    EXPECT_EQ(rotate->Picker->SelPointType(), TPointType::ptCenter) << "centre mode 4 is the centre";
    for (int i = 0; i < 9; ++i)
        EXPECT_TRUE(rotate->Picker->Button(static_cast<TPointType>(i))->Arrow().isNull()) << "rotate cells show no arrows";
    QTest::mouseClick(rotate->Picker->Button(TPointType::ptLeft), Qt::LeftButton);
    EXPECT_EQ(Param("CenterMode").toInt(), 5);
}

TEST_F(CmdParamFramesTest, VisibilityHasNoAutoReverseAndTextPicksAMemoForMultilineTargets)
{
    TWireComponent* shape = FPage.Add(QStringLiteral("Shape"));
    auto* visibility = Bind<TFrame_CmdVisibility>(QStringLiteral("Change Visibility"), shape);
    ASSERT_NE(visibility, nullptr);
    TAniFrameControl* ani = visibility->Manager()->AnimateFrame();
    EXPECT_FALSE(ani->Lay_AutoRevers->isVisibleTo(ani));
    // A fresh control still has the auto reverse row. Being taller, it shows that the visibility
    // frame gives the row's space back and does not just hide it.
    TAniFrameControl withReverse(nullptr);
    EXPECT_LT(ani->height(), withReverse.height());
    // As with the check boxes, the click aims at the indicator near the left edge. Hiding is
    // stored as 1.
    QTest::mouseClick(visibility->Rad_Hide, Qt::LeftButton, {}, QPoint(6, visibility->Rad_Hide->height() / 2));
    EXPECT_EQ(Param("Value").toInt(), 1);

    TWireComponent* label = FPage.Add(QStringLiteral("Label"));
    auto* line = Bind<TFrame_CmdText>(QStringLiteral("Set Text"), label);
    ASSERT_NE(line, nullptr);
    EXPECT_TRUE(line->Edit1->isVisibleTo(line));
    EXPECT_FALSE(line->Memo1->isVisibleTo(line));
    line->Edit1->setFocus();
    line->Edit1->selectAll();
    QTest::keyClicks(line->Edit1, QStringLiteral("Hi"));
    // No Return is sent and the focus stays, so the text has to reach the command while it is
    // being typed.
    EXPECT_EQ(Param("ToValue"), QVariant(QStringLiteral("Hi")));

    TWireComponent* area = FPage.Add(QStringLiteral("TextArea"));
    // This published property is what sets the area apart from the label. Without it the memo
    // checks below would test the wrong kind of target.
    ASSERT_TRUE(area->HasPublishedProperty(QStringLiteral("MultilineText")));
    auto* memo = Bind<TFrame_CmdText>(QStringLiteral("Set Text"), area);
    ASSERT_NE(memo, nullptr);
    EXPECT_TRUE(memo->Memo1->isVisibleTo(memo));
    EXPECT_FALSE(memo->Edit1->isVisibleTo(memo));
}

} // namespace
