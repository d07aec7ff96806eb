// Shared value types: ranges, project parameter comparisons, radius, name tables.
#include <gtest/gtest.h>

#include "Tavren/UWireTypes.h"
#include "components/model/UWorker.Types.h"
#include "Tavren/Tavren.Error.h"
#include "Tavren/Tavren.SystemUtils.h"
#include "components/model/UWireComBase.h"
#include "components/model/UWorkerInterface.h"
#include "FakeComponent.h"

#include <QObject>
#include <type_traits>

// The constructor takes value, minimum, maximum and frequency in that order. 150 against a maximum
// of 100 reads back as 150, so a caller that needs the value inside its bounds has to clamp it, as
// the radius further down does.
TEST(Range, StoresWithoutClampingAndCopiesAllFour)
{
    TRange r(150, 0, 100, 4);
    EXPECT_EQ(r.Value(), 150.0f);
    TRange target(1, 2, 3, 4);
    // A null source is a no-op: the value 1 and frequency 4 from the constructor are still there
    // before the real copy.
    target.CopyFrom(nullptr);
    EXPECT_EQ(target.Value(), 1.0f);
    EXPECT_EQ(target.Frequency(), 4.0f);
    target.CopyFrom(&r);
    EXPECT_EQ(target.Value(), 150.0f);
    EXPECT_EQ(target.Min(), 0.0f);
    EXPECT_EQ(target.Max(), 100.0f);
    EXPECT_EQ(target.Frequency(), 4.0f);
}

// ParseValue takes what ToValue produced as well as plain numeric text, so 2.5 and then "7.25"
// both arrive as floats.
TEST(Range, UndoValueRoundTripAndErrors)
{
    TRange r(2.5f, 0, 10, 1);
    const QVariant v = r.ToValue();
    TRange other;
    other.ParseValue(v);
    EXPECT_EQ(other.Value(), 2.5f);
    other.ParseValue(QVariant(QStringLiteral("7.25")));
    EXPECT_EQ(other.Value(), 7.25f);
    // The failed parse has to throw before it stores anything, which is why 7.25 is still expected
    // afterwards.
    EXPECT_THROW(other.ParseValue(QVariant(QStringLiteral("abc"))), Exception);
    EXPECT_EQ(other.Value(), 7.25f);
    try {
        (void)r.ToString();
        // Reached only when ToString returns normally. The try block is used because the message
        // is checked too, which EXPECT_THROW cannot do.
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("UnKnown Error."));
    }
}

namespace {
// Builds a record for the comparisons. Page size and orientation are written after Create, so they
// hold whatever Create puts there for the platform.
TWireProjectParams Params(TWirePlatform p, double w, double h,
                          TWireScreenOrientation o = TWireScreenOrientation::WoPortrait)
{
    TWireProjectParams r;
    r.Create(p, QSizeF());
    r.FDefaultPageSize = QSize(int(w), int(h));
    r.ScreenOrientation = o;
    return r;
}

// A record as the open project has it: the page's frame measured into the shell size.
TWireProjectParams Shown(TWireProjectParams r, double w, double h)
{
    // The record comes in by value, so only the copy gets the shell size and the page size stays
    // as Params set it.
    r.PageShellSize = QSizeF(w, h);
    return r;
}
} // namespace

TEST(ProjectParams, SamePageSize)
{
    using P = TWirePlatform;
    using O = TWireScreenOrientation;
    struct Case {
        const char* name;
        TWireProjectParams a, b;
        bool same;
    };
    // Platform decides before size does: desktop and web agree although 1x2 is far from 1200x800,
    // while mobile and web disagree at equal sizes. For mobile and pad, 375x667 portrait matches
    // 667x375 landscape, because the sides swap along with the orientation; the same swap with
    // both in portrait is a different page.
    const Case cases[] = {
        {"mobile vs web with equal sizes", Params(P::WtMobile, 375, 667), Params(P::WtWeb, 375, 667), false},
        {"desktop vs web, other sizes", Params(P::WtDesktop, 1, 2), Params(P::WtWeb, 1200, 800), true},
        {"mobile portrait vs landscape, swapped", Params(P::WtMobile, 375, 667, O::WoPortrait),
         Params(P::WtPad, 667, 375, O::WoLandscape), true},
        {"mobile both portrait, swapped", Params(P::WtMobile, 375, 667), Params(P::WtMobile, 667, 375), false},
        {"web equal", Params(P::WtWeb, 1200, 800), Params(P::WtWeb, 1200, 800), true},
        {"web differs", Params(P::WtWeb, 1200, 800), Params(P::WtWeb, 1200, 801), false},
        {"the shell's size does not count", Shown(Params(P::WtMobile, 375, 667), 395, 707),
         Params(P::WtMobile, 375, 667), true},
        {"nor hides another page size", Shown(Params(P::WtMobile, 375, 667), 395, 707),
         Shown(Params(P::WtMobile, 414, 896), 395, 707), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IsSamePageSize(c.a, c.b), c.same);
    }
}

// Each check changes a copy of a in one respect, apart from the first, which changes title and
// ratio together and must still count as the same. Font family names compare with case, so "Arial"
// and "arial" differ.
TEST(ProjectParams, SameParamsIgnoresTitleAndTinyRatioDifference)
{
    TWireProjectParams a = Params(TWirePlatform::WtWeb, 1200, 800);
    a.FDefaultFontFamily = "Arial";
    a.PageRatio = 1.5f;
    TWireProjectParams b = a;
    b.FProjectTitle = "Other";
    // Floats near 1.5 lie about 1.2e-7 apart, so adding 1e-6 moves the ratio by some eight steps:
    // a real difference that only a tolerant comparison accepts. The 1.6 below lies outside the
    // tolerance.
    b.PageRatio = 1.5f + 1e-6f;
    EXPECT_TRUE(IsSameProjectParams(a, b));
    b.FDefaultFontFamily = "arial";
    EXPECT_FALSE(IsSameProjectParams(a, b));
    // Starts again from a; otherwise the font difference above would make the next check pass by
    // itself.
    b = a;
    b.FIsShowIndexTitle = true;
    EXPECT_FALSE(IsSameProjectParams(a, b));
    b = a;
    b.PageRatio = 1.6f;
    EXPECT_FALSE(IsSameProjectParams(a, b));
}

TEST(WireTypes, SmallMappings)
{
    EXPECT_EQ(GetPlatformDefaultFontSize(TWirePlatform::WtWeb), 14);
    EXPECT_EQ(GetPlatformDefaultFontSize(TWirePlatform::WtPad), 14);
    // Web and pad get 14; the custom platform shows that the size is not the same for each
    // platform.
    EXPECT_EQ(GetPlatformDefaultFontSize(TWirePlatform::WtCustom), 12);
    EXPECT_TRUE(IsBuiltInIconFontName("TVIONICONS"));
    EXPECT_TRUE(IsBuiltInIconFontName("tvfontawesome"));
    EXPECT_FALSE(IsBuiltInIconFontName("tviconfontC"));
    EXPECT_EQ(DashModeToStrokeDash(TWireStrokeDash::SdDashDot), Qt::DashDotLine);
    EXPECT_EQ(HoriAlignToTextAlign(THoriAlign::HaRight), Qt::AlignRight);
    EXPECT_EQ(VertAlignToTextAlign(TVertAlign::VaMiddle), Qt::AlignVCenter);
    // Stored names, typos included, and unknown names reading as ordinal 0.
    EXPECT_EQ(WireEnumName(TCheckBoxCheckeState::HalfCheacked), "HalfCheacked");
    EXPECT_EQ(WireEnumFromName<TWirePlatform>("WtBlank"), TWirePlatform::WtBlank);
    EXPECT_EQ(WireEnumFromName<TWirePlatform>("Nope"), TWirePlatform::WtMobile);
    EXPECT_EQ(WireEnumFromName<TWireComsClassify>(""), TWireComsClassify::WcBasic);
    // Names match without regard to case.
    const struct { const char* name; TWireComStatus2 status; bool found; } names[] = {
        {"WsDisabled", TWireComStatus2::WsDisabled, true},  {"wsdisabled", TWireComStatus2::WsDisabled, true},
        {"WSDISABLED", TWireComStatus2::WsDisabled, true},  {"wsEnabled", TWireComStatus2::WsEnabled, true},
        {"wsdisable", TWireComStatus2::WsEnabled, false},
        // Blanks around a name do not count, other characters do.
        {" WsDisabled\t", TWireComStatus2::WsDisabled, true}, {"\xA0wsDisabled", TWireComStatus2::WsDisabled, true},
        {"WsDisabledX", TWireComStatus2::WsEnabled, false},   {"Ws Disabled", TWireComStatus2::WsEnabled, false},
        {"WsDis\xE4" "bled", TWireComStatus2::WsEnabled, false}, {"  ", TWireComStatus2::WsEnabled, false},
    };
    for (const auto& n : names) {
        bool found = false;
        // The fallback is WsEnabled, so "wsEnabled" and the unknown "wsdisable" return the same
        // status and only the found flag tells them apart. fromLatin1 turns each byte into one
        // character, which makes \xA0 a no-break space and \xE4 a letter.
        EXPECT_EQ(WireEnumFromName<TWireComStatus2>(QString::fromLatin1(n.name), TWireComStatus2::WsEnabled, &found),
                  n.status) << n.name;
        EXPECT_EQ(found, n.found) << n.name;
    }
}

namespace {
// Just enough of a component for the radius: a named class with a size and a layer.
class FakeRadiusEditor : public IWorkerEditor {
public:
    void DisplayPropertiesInInspector(const QString&, bool, bool) override {}
    void EnabledPropertiesInInspector(const QString&, bool) override {}
    void UpdateSelection(bool) override {}
    void NotifyPropertiesChange(TWireComponent*, const QStringList& names, bool force) override
    {
        // Names pile up over all calls, while forced keeps just the flag of the latest one.
        notified += names;
        forced = force;
    }
    QStringList notified;
    bool forced = false;
};
class FakeLayer : public IPageWorkerLayer {
public:
    bool GetIsPreview() const override { return false; }
    TWirePlatform GetPageDocumentPlatform() const override { return TWirePlatform::WtWeb; }
    TWirePageDocument* GetPageDocument() const override { return nullptr; }
    float GetScaleValue() const override { return 1; }
    IWorkerEditor* GetWorkerEditor() const override { return editor; }
    TWirePage* GetCurrentPage() const override { return nullptr; }
    // Borrowed, not owned: the test sets it and must keep the editor alive as long as the layer is
    // used.
    IWorkerEditor* editor = nullptr;
};
} // namespace

// A component kind with a corner radius.
class RadiusTestCom : public TWireComponent {
    Q_OBJECT
    Q_PROPERTY(double Radius MEMBER r)
public:
    // Storage behind the Radius property; MEMBER lets the meta-object read and write it without
    // accessor functions.
    double r = 0;
};

// A 60x50 component allows 25, half its shorter side, so 40 is cut to 25. Switching to percent
// keeps the number 25 but raises the maximum to 100, and the radius in use becomes 25 percent of
// 25, which is 6.25.
TEST(RadiusObject, ClampsToLargestRadiusAndPercent)
{
    FakeRadiusEditor editor;
    FakeLayer layer;
    layer.editor = &editor;
    // Declared after the editor and the layer, so it is destroyed before them; the radius below is
    // in turn destroyed before its component.
    std::unique_ptr<RadiusTestCom> com(CreateWireComponent<RadiusTestCom>(nullptr, QStringLiteral("RadiusKind"), &layer, -1));
    com->SetSize(QSizeF(60, 50));
    TRadiusObject radius(com.get());
    radius.InitValue(40, false);
    EXPECT_EQ(radius.Radius()->Value(), 25.0f);
    EXPECT_EQ(radius.Radius()->Max(), 25.0f);
    radius.SetIsPercent(true);
    EXPECT_EQ(radius.Radius()->Value(), 25.0f);
    EXPECT_EQ(radius.Radius()->Max(), 100.0f);
    EXPECT_FLOAT_EQ(radius.UsedRadiusValue(), 6.25f);
    // The notice went from the component's layer to the editor set on it above, under the
    // property's name and with the force flag.
    EXPECT_TRUE(editor.notified.contains("Radius"));
    EXPECT_TRUE(editor.forced);

    QObject notACom;
    // An owner that is not a component is refused in the constructor, so no half-made radius is
    // left behind.
    EXPECT_THROW(TRadiusObject bad(&notACom), Exception);
}


#include "WireTypesTest.moc"

// Checked at compile time, for construction and assignment alike, so making either one available
// stops the build.
static_assert(!std::is_copy_constructible_v<TRadiusObject> && !std::is_copy_assignable_v<TRadiusObject>,
              "a radius owns its range: a copy would free it twice");
