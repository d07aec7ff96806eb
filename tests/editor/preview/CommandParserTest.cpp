// The command table and the geometry of the command parsers, as pure functions.
#include <QtTest/QTest>
#include <gtest/gtest.h>
#include <map>
#include <sstream>

#include "PreviewTestSupport.h"
#include "Tavren/Tavren.Error.h"
#include "editor/interaction/UWireInteractiveCommands.h"
#include "editor/preview/UWireInteractiveCmdParse.h"
#include "support/MessageOverride.h"

namespace {

// Parameters of a table row; a name not given is missing (the reader raises for it).
TParamReader Params(std::map<std::string, double> AValues)
{
    // The map is captured by value, so the reader owns its numbers and stays usable after the
    // temporary list passed to Params has gone. A plan that asks for a name outside the map
    // throws, which is how the tests notice that a parser reads more than it needs.
    return [AValues](const char* AName) {
        const auto it = AValues.find(AName);
        if (it == AValues.end())
            throw Exception(QStringLiteral("missing %1").arg(QLatin1String(AName)));
        return it->second;
    };
}

} // namespace

// Holds the registered command table against a literal copy of it: order, titles, fire flags and
// parser classes.
TEST(InteractiveCommandTable, RowsTitlesAndLookUps)
{
    EnsurePreviewEnvironment();
    GetInteractiveManager(); // registers the parsers
    struct Row {
        const char* Name;
        const char* Title;
        bool IsFire;
    };
    const Row rows[] = {
        {"Change Visibility", "Show / Hide", false}, {"Move", "Move", false},
        {"Resize", "Resize", false},                 {"Scale", "Zoom", false},
        {"Rotate", "Rotate", false},                 {"Terminate", "Terminate", false},
        // Hover reports its finish first as well: its panel, still the running target,
        // would refuse its own run otherwise (PopupStackPreview.AHoverPanelOpens... shows it).
        {"Popup State Change", "Popup / Close", true}, {"Hover", "Hover", true},
        {"Switch Stack Panel", "Switch content", true}, {"Scroll Position", "Scroll to", false},
        {"Set Color", "Set Color", false},           {"Set Text Color", "Set Text Color", false},
        {"Set Text", "Set Text", false},
    };
    // The loop below indexes both the table and the rows up to 13, so a wrong count has to stop
    // the test here. A new command needs a row above and this number raised in both places.
    ASSERT_EQ(InteractiveCommandCount(), 13);
    for (int i = 0; i < 13; ++i) {
        const Row& r = rows[i];
        const QString name = QLatin1String(r.Name);
        // Compares by position, so the order of the table is fixed as well as its content. The
        // other look-ups go by name.
        EXPECT_EQ(InteractiveCommandAt(i).Name, name) << i;
        EXPECT_EQ(FindInteractiveCommand(name), QString::fromUtf8(r.Title)) << r.Name;
        EXPECT_EQ(FindInteractiveCommandIsFire(name), r.IsFire) << r.Name;
        // Fatal on purpose: the next line calls what this look-up returns, and an empty one must
        // not be called.
        ASSERT_TRUE(FindInteractiveCommandParserClass(name)) << r.Name;
        EXPECT_TRUE(FindInteractiveCommandParserClass(name)()) << r.Name;
    }
    // Exact names only.
    for (const char* bad : {"move", "MOVE", "Move ", "", "Fly"}) {
        // An unknown name gives an empty title, no fire flag and no parser class instead of an
        // error. Case and a trailing blank count: "move" and "Move " both miss "Move".
        EXPECT_EQ(FindInteractiveCommand(QLatin1String(bad)), QString()) << bad;
        EXPECT_FALSE(FindInteractiveCommandIsFire(QLatin1String(bad))) << bad;
        EXPECT_FALSE(FindInteractiveCommandParserClass(QLatin1String(bad))) << bad;
    }
    // Titles follow the language's texts when they are read.
    testsupport::MessageOverride other(msgVisibility, QStringLiteral("Anzeigen / Ausblenden"));
    // The same look-up gave "Show / Hide" in the loop above, so a title copied once at
    // registration would fail here.
    EXPECT_EQ(FindInteractiveCommand(QStringLiteral("Change Visibility")), QStringLiteral("Anzeigen / Ausblenden"));
}

TEST(InteractiveCommandTable, DefaultCommandsResetAndKeepTheirKinds)
{
    TInteractiveCommandList list;
    list.InitMoveCmd();
    list.SetCmdParamValue(QStringLiteral("Move"), QStringLiteral("ByX"), 5);
    list.SetCmdParamValue(QStringLiteral("Move"), QStringLiteral("Delay"), 700);
    // The second call has to replace the edited command, not append another: the count stays 1,
    // ByX goes from 5 back to 200 and Delay from 700 back to 0.
    list.InitMoveCmd();
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list.GetCmdParamValue(QStringLiteral("Move"), QStringLiteral("ByX")).toInt(), 200);
    EXPECT_EQ(list.GetCmdParamValue(QStringLiteral("Move"), QStringLiteral("Delay")).toInt(), 0);
    list.InitSetColorCmd(0xFF00FF00u);
    // A colour change carries no easing by default; 0 is the value with which the player tests get
    // a change applied in one step.
    EXPECT_EQ(list.GetCmdParamValue(QStringLiteral("Set Color"), QStringLiteral("AniInterpolation")).toInt(), 0);

    // Written and read back, "MoveMode" is an integer again, ready for the parser.
    TInteractiveEntries entries;
    auto entry = std::make_unique<TInteractiveEntry>();
    entry->FArea.SetCoords(0, 0, 10, 10);
    TInteractiveRecord rec;
    // Fills rec, whose Target is then used to give the new target its default Move command.
    entry->CreateNewTarget(QStringLiteral("atClick"), QStringLiteral("T"), rec, true);
    rec.Target->FCommandItems.InitMoveCmd();
    // Ownership passes to the list, so entry is empty from here on.
    entries.Add(std::move(entry));
    pugi::xml_document doc;
    entries.ExportXml(doc.append_child("interactiveData"), QStringLiteral("SELF"));
    TInteractiveEntries back;
    back.ImportXml(doc.document_element(), QStringLiteral("SELF"));
    // The pointer belongs to the imported list and is valid only while that list lives.
    const TInteractiveTarget* t = back.Item(0)->FindTarget(QStringLiteral("atClick"), QStringLiteral("T"));
    ASSERT_TRUE(t);
    const QVariant mode = t->FCommandItems.GetCmdParamValue(QStringLiteral("Move"), QStringLiteral("MoveMode"));
    // The type needs its own check: InteractiveNumber also reads numeric text, so a mode that came
    // back as the string "0" would still pass the comparison with 0 below.
    EXPECT_TRUE(mode.metaType().id() != QMetaType::QString) << mode.typeName();
    EXPECT_EQ(InteractiveNumber(mode, QStringLiteral("MoveMode")), 0);
}

TEST(InteractiveNumbers, ReadInvariantlyAndRefuseMissingValues)
{
    EXPECT_EQ(InteractiveNumber(QVariant(12.5), QStringLiteral("a")), 12.5);
    // Text may have blanks around it and uses a point for decimals whatever the locale; the comma
    // form "40,25" is among the refused values below.
    EXPECT_EQ(InteractiveNumber(QStringLiteral(" 40.25 "), QStringLiteral("a")), 40.25);
    // The top bit of this colour is set, so a detour through a signed 32-bit integer would turn it
    // negative. The unsigned value has to arrive whole.
    EXPECT_EQ(InteractiveNumber(QVariant::fromValue<quint32>(0xFF102030u), QStringLiteral("a")), double(0xFF102030u));
    EXPECT_EQ(InteractiveNumber(true, QStringLiteral("a")), 1);
    // An empty variant, a decimal comma and plain words all throw. None of them may quietly become
    // 0, since 0 is a valid coordinate.
    for (const QVariant& bad : {QVariant(), QVariant(QStringLiteral("40,25")), QVariant(QStringLiteral("abc"))})
        EXPECT_THROW(InteractiveNumber(bad, QStringLiteral("a")), Exception) << bad.toString().toStdString();
}

// Covers the four move modes: 0 adds ByX and ByY, 1 goes to ToX and ToY, 2 shifts by one own width
// and 3 by one own height.
TEST(InteractiveGeometry, MovePlans)
{
    const QRectF r(10, 20, 100, 50);
    struct Case {
        const char* Name;
        // When true the start is the rectangle's top left, here (10, 20); otherwise it is read
        // from FromX and FromY.
        bool FromCurrent;
        int Mode;
        std::map<std::string, double> P;
        TMovePlan Want;
    };
    // The place modes use the size of r, 100 x 50. Hori 1 gives 10 + 100 = 110 and Hori 0 gives 10
    // - 100 = -90; Vert 2 gives 20 - 50 = -30 and Vert 3 gives 20 + 50 = 70.
    const Case cases[] = {
        {"by, from current", true, 0, {{"ByX", 200}, {"ByY", -5}}, {10, 20, 210, 15}},
        {"by, from given", false, 0, {{"FromX", 1}, {"FromY", 2}, {"ByX", 3}, {"ByY", 4}}, {1, 2, 4, 6}},
        {"to", true, 1, {{"ToX", 300}, {"ToY", 400}}, {10, 20, 300, 400}},
        {"one width right", true, 2, {{"MovePlaceHori", 1}}, {10, 20, 110, 20}},
        {"one width left", true, 2, {{"MovePlaceHori", 0}}, {10, 20, -90, 20}},
        {"one height up", true, 3, {{"MovePlaceVert", 2}}, {10, 20, 10, -30}},
        {"one height down", true, 3, {{"MovePlaceVert", 3}}, {10, 20, 10, 70}},
    };
    for (const Case& c : cases) {
        const TMovePlan p = PlanMove(r, c.FromCurrent, c.Mode, Params(c.P));
        EXPECT_EQ(std::make_tuple(p.FromX, p.FromY, p.ToX, p.ToY),
                  std::make_tuple(c.Want.FromX, c.Want.FromY, c.Want.ToX, c.Want.ToY))
            << c.Name;
    }
    // A missing number is an error, not a flight to the origin.
    EXPECT_THROW(PlanMove(r, false, 0, Params({{"ByX", 1}, {"ByY", 1}})), Exception);
}

TEST(InteractiveGeometry, ResizePlansKeepTheirAnchor)
{
    const QRectF r(100, 100, 100, 60); // centre (150, 130)
    // In mode 0 these are increments to the current size: 100 + 40 = 140 wide and 60 + 20 = 80
    // high.
    const std::map<std::string, double> grow{{"ToWidth", 40}, {"ToHeight", 20}};
    struct Case {
        int Dir;
        double ToX, ToY;
    };
    // Growing by 40 x 20 from the current size: the anchor of each direction stays put.
    const Case fromCurrent[] = {{0, 100, 100}, {1, 60, 100}, {2, 100, 80}, {3, 60, 80}, {4, 80, 90},
                                {5, 100, 90},  {6, 60, 90},  {7, 80, 100}, {8, 80, 80}};
    // Directions 0 to 3 hold the top left, top right, bottom left and bottom right corner, 4 the
    // centre, 5 to 8 the middle of the left, right, top and bottom edge. Direction 3 moves by the
    // full growth, to (100 - 40, 100 - 20) = (60, 80); direction 4 by half of it, to (80, 90).
    for (const Case& c : fromCurrent) {
        const TResizePlan p = PlanResize(r, true, c.Dir, 0, QSizeF(4, 4), Params(grow));
        EXPECT_EQ(p.ToW, 140) << c.Dir;
        EXPECT_EQ(p.ToH, 80) << c.Dir;
        EXPECT_EQ(p.ToX, c.ToX) << c.Dir;
        EXPECT_EQ(p.ToY, c.ToY) << c.Dir;
        // Only 4, 7 and 8 keep the horizontal middle, 80 + 140 / 2 = 150. With the left edge held
        // it lies at 170, with the right edge held at 130.
        EXPECT_EQ(p.ToX + p.ToW / 2 == 150, c.Dir == 4 || c.Dir == 7 || c.Dir == 8) << c.Dir;
    }
    // Given start sizes: the positions come from the current bounds.
    const TResizePlan given = PlanResize(r, false, 4, 1, QSizeF(4, 4),
                                         Params({{"FromWidth", 20}, {"FromHeight", 10}, {"ToWidth", 60}, {"ToHeight", 30}}));
    // Mode 1 takes the sizes as absolute. Both ends are centred in the current bounds: 20 x 10
    // starts at 100 + (100 - 20) / 2 = 140 and 100 + (60 - 10) / 2 = 125, and 60 x 30 ends at 120
    // and 115.
    EXPECT_EQ(std::make_tuple(given.FromX, given.FromY, given.ToX, given.ToY), std::make_tuple(140., 125., 120., 115.));
    // Shrinking below the minimum stops at it.
    const TResizePlan small = PlanResize(r, true, 4, 0, QSizeF(30, 20), Params({{"ToWidth", -200}, {"ToHeight", -200}}));
    EXPECT_EQ(small.ToW, 30);
    EXPECT_EQ(small.ToH, 20);
    // The position has to follow from the limited width: 100 + (100 - 30) / 2 = 135. The raw
    // result of 100 - 200 = -100 would put it at 200.
    EXPECT_EQ(small.ToX, 135);
}

// Scale numbers its directions differently from resize: 0 is the centre, 1 to 4 are the corners, 5
// to 8 the edge middles and 9 a custom position.
TEST(InteractiveGeometry, ScalePlans)
{
    const QRectF r(100, 50, 100, 40);
    const std::map<std::string, double> doubleIt{{"ToScaleX", 1}, {"ToScaleY", 1}};
    struct Case {
        int Dir;
        double ToX, ToY;
    };
    // From scale 1 to 2 (relative +1) on 100 x 40.
    const Case cases[] = {{0, 50, 30},  {1, 100, 50}, {2, 0, 50},  {3, 100, 10}, {4, 0, 10},
                          {5, 100, 30}, {6, 0, 30},   {7, 50, 50}, {8, 50, 10}};
    // Doubling adds 100 x 40. The centre moves back by half, to (100 - 50, 50 - 20) = (50, 30);
    // holding the bottom right corner (4) moves back by all of it, to (0, 10).
    for (const Case& c : cases) {
        const TScalePlan p = PlanScale(r, QPointF(1, 1), true, c.Dir, 0, Params(doubleIt));
        EXPECT_EQ(p.ToScaleX, 2) << c.Dir;
        EXPECT_EQ(p.ToX, c.ToX) << c.Dir;
        EXPECT_EQ(p.ToY, c.ToY) << c.Dir;
    }
    const TScalePlan custom = PlanScale(r, QPointF(1, 1), true, 9, 1,
                                        Params({{"ToScaleX", 3}, {"ToScaleY", 3}, {"ToX", 7}, {"ToY", 8}}));
    // Direction 9 takes the end position from ToX and ToY as given, and mode 1 takes 3 as the
    // scale itself, not as an addition to 1.
    EXPECT_EQ(std::make_tuple(custom.ToX, custom.ToY, custom.ToScaleX), std::make_tuple(7., 8., 3.));
    // Not from the current scale: the start position is derived, the end is where it is.
    const TScalePlan back = PlanScale(r, QPointF(2, 2), false, 0, 1,
                                      Params({{"FromScaleX", 1}, {"FromScaleY", 1}, {"ToScaleX", 2}, {"ToScaleY", 2}}));
    // The rectangle holds the unscaled size. At scale 2 it covers 200 x 80 from (100, 50), so at
    // scale 1 the same centre needs a start of 100 + 50 = 150 and 50 + 20 = 70.
    EXPECT_EQ(std::make_tuple(back.FromX, back.FromY, back.ToX, back.ToY), std::make_tuple(150., 70., 100., 50.));
    // The custom direction without a given start position is refused, not sent to 0.
    EXPECT_THROW(PlanScale(r, QPointF(1, 1), false, 9, 1,
                           Params({{"FromScaleX", 1}, {"FromScaleY", 1}, {"ToScaleX", 2}, {"ToScaleY", 2}})),
                 Exception);
}

TEST(InteractiveGeometry, RotatePlansAndCentres)
{
    // One reader serves both parts of the test: the plans use the angles, the custom centre uses
    // the two centre values.
    const auto p = Params({{"ToAngle", 90}, {"FromAngle", 10}, {"RotateCenterX", 25}, {"RotateCenterY", 10}});
    struct Case {
        double Current;
        bool FromCurrent;
        int Dir, Mode;
        double From, To;
    };
    // Mode 0 turns by ToAngle: 30 + 90 = 120 for direction 0, 30 - 90 = -60 for direction 1, and
    // an end of 0 for the unknown direction 7. Mode 1 turns to ToAngle itself, so its direction
    // has no effect on the end.
    const Case cases[] = {{30, true, 0, 0, 30, 120}, {30, true, 1, 0, 30, -60}, {30, true, 0, 1, 30, 90},
                          {30, false, 1, 1, 10, 90}, {30, true, 7, 0, 30, 0}};
    for (const Case& c : cases) {
        const TRotatePlan r = PlanRotate(c.Current, c.FromCurrent, c.Dir, c.Mode, p);
        EXPECT_EQ(std::make_pair(r.From, r.To), std::make_pair(c.From, c.To)) << c.Dir << "/" << c.Mode;
    }
    const QSizeF size(100, 40);
    // Fractions of the size, numbered like the resize anchors. Mode 9 divides the given point by
    // the size, 25 / 100 and 10 / 40, both 0.25; the unknown mode 42 falls back to the middle.
    const std::pair<int, QPointF> centres[] = {{0, {0, 0}},     {1, {1, 0}},   {2, {0, 1}},     {3, {1, 1}},
                                               {4, {0.5, 0.5}}, {5, {0, 0.5}}, {6, {1, 0.5}},   {7, {0.5, 0}},
                                               {8, {0.5, 1}},   {9, {0.25, 0.25}}, {42, {0.5, 0.5}}};
    for (const auto& [mode, want] : centres)
        EXPECT_EQ(RotateCenterFraction(mode, size, p), want) << mode;
}

TEST(InteractiveGeometry, DelayRotationMirrorsTheGaps)
{
    struct Case {
        std::vector<int> In, Forward;
    };
    const Case cases[] = {{{}, {}}, {{5}, {5}}, {{100, 300}, {300, 100}}, {{1, 2, 3, 4}, {2, 3, 4, 1}}};
    for (const Case& c : cases) {
        std::vector<int> d = c.In;
        // The first delay moves to the end. Played from the last command to the first, {2, 3, 4,
        // 1} then waits 1, 4, 3, 2: the initial wait stays in front and the gaps between commands
        // come in reverse order.
        RotateDelaysForward(d);
        EXPECT_EQ(d, c.Forward);
        // Must be the exact inverse, because the delays are rotated in place. Empty and
        // single-entry lists pass through both unchanged.
        RotateDelaysBack(d);
        EXPECT_EQ(d, c.In);
    }
}

TEST(InteractiveAnimations, EasingAndPropertyNames)
{
    // Types 0 and 1 are both linear here. From 2 on, the flag picks the out form of the curve when
    // true and the in form when false.
    EXPECT_EQ(ToInterpolationType(1, false).type(), QEasingCurve::Linear);
    EXPECT_EQ(ToInterpolationType(0, true).type(), QEasingCurve::Linear);
    EXPECT_EQ(ToInterpolationType(2, true).type(), QEasingCurve::OutCirc);
    EXPECT_EQ(ToInterpolationType(3, false).type(), QEasingCurve::InBack);
    EXPECT_EQ(ToInterpolationType(4, true).type(), QEasingCurve::OutElastic);
    EXPECT_EQ(ToInterpolationType(5, false).type(), QEasingCurve::InBounce);
    // Names match without regard to case and map to the animated property; one without a mapping,
    // such as "Width", comes back as it is.
    const std::pair<const char*, const char*> names[] = {{"x", "Position.X"}, {"Y", "Position.Y"}, {"scalex", "Scale.X"},
                                                         {"ScaleY", "Scale.Y"}, {"alpha", "Opacity"}, {"Width", "Width"}};
    for (const auto& [in, out] : names)
        EXPECT_EQ(ToAnimationPropName(QLatin1String(in)), QLatin1String(out)) << in;
}
