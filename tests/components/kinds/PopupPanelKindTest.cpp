// The pop-up kinds: what each creates when placed, the generated show and hide commands,
// toggling, placing the content, the stored keys (defaults left out, damaged values
// harmless), the refusal on blank pages, and pages of pop-ups painted on a worker thread.
#include "InputKindsTestSupport.h"
#include "PictureKindsTestSupport.h"

#include "PCommon/Language/UMessageID.h"
#include "Tavren/Tavren.Error.h"
#include "components/kinds/UWireContainers.h"
#include "components/kinds/UWireHotSpots.h"
#include "components/kinds/UWireListMenus.h"
#include "components/kinds/UWirePopupPanels.h"
#include "editor/interaction/UWireInteractiveData.h"
#include "support/TestSupport.h"

#include <QDialog>
#include <QLabel>
#include <gtest/gtest.h>

namespace {

// Adds placing and command reading to the shared fixture. A test places a pop-up, changes its
// settings, sets the command value and then reads back what the pop-up generated. Those commands
// live in the pop-up's own interactive entry 0, under the event "atFire", grouped by the component
// they act on.
class PopupKinds : public KindFixture {
protected:
    template <typename T>
    T* Place(const char* AType, KindPageLayer* APage = nullptr)
    {
        // Tests that need another platform or page size pass their own layer; the rest share the
        // fixture's page.
        KindPageLayer* page = APage ? APage : &Page;
        // The cast gives null both when nothing was created and when another kind came back. The
        // check is an EXPECT because gtest's ASSERT macros need a function returning void, so
        // callers that use the pointer have to assert it themselves.
        auto* p = qobject_cast<T*>(
            page->Root->CreateNewCom(QString::fromLatin1(AType), QPointF(20, 20), QString()));
        EXPECT_NE(p, nullptr) << AType;
        return p;
    }
    // Entry 0's "atFire" commands on one target, by name.
    static QStringList CommandsOn(TWireComponent* AOwner, TWireComponent* ATarget)
    {
        QStringList names;
        // Entry 0 is used unchecked, so the owner must already have it. A component without
        // commands has no target, which gives an empty list and makes the comparison with the
        // expected names fail.
        TInteractiveTarget* t = AOwner->InteractiveEntries()->Item(0)->FindTarget(QStringLiteral("atFire"), ATarget->ID());
        if (t)
            for (const auto& c : t->FCommandItems.Items)
                names << c->FCmdName;
        return names;
    }
    static TInteractiveCommand* Command(TWireComponent* AOwner, TWireComponent* ATarget, int AIndex)
    {
        // The result is borrowed from the smart pointer in the target's list, so fetch it again
        // after each change of the command value instead of keeping it. An index past the end
        // gives null; a negative index is not caught.
        TInteractiveTarget* t = AOwner->InteractiveEntries()->Item(0)->FindTarget(QStringLiteral("atFire"), ATarget->ID());
        return t && AIndex < int(t->FCommandItems.Items.size()) ? t->FCommandItems.Items[size_t(AIndex)].get() : nullptr;
    }
    static double Num(TInteractiveCommand* ACmd, const char* AName)
    {
        // No test expects -99999, so a missing command shows up as a failed comparison and not as
        // a crash. A value that does not convert to a number reads as 0, which a row expecting 0
        // cannot tell apart.
        return ACmd ? ACmd->GetValue(QString::fromLatin1(AName)).toDouble() : -99999;
    }
};

TEST_F(PopupKinds, APlacedPopupPanelHoldsAPageSizedBackgroundAndACentredEmptyContent)
{
    // The content is listed with the pop-ups because it is a kind with its own type identifier,
    // created along with its pop-up.
    for (const char* id : {"PopupPanel", "HoverPanel", "AlertWindow", "PopupMenu", "SlidingDrawer", "PopupPanelContent"})
        EXPECT_FALSE(UnbuiltWireKindTypeIDs().contains(QString::fromLatin1(id))) << id;
    auto* popup = Place<TWirePopupPanel>("PopupPanel");
    ASSERT_NE(popup, nullptr);
    // 46 x 46 is the size of the closed pop-up on the page; the background and the content keep
    // their full sizes inside it.
    EXPECT_EQ(popup->Size(), QSizeF(46, 46));
    EXPECT_EQ(popup->EditMode(), TModeGroupEditMode::emCreateDeleteChildDeny);
    EXPECT_FALSE(popup->IsSupportSetAsSource());
    EXPECT_FALSE(popup->AllowTransToPopup());
    EXPECT_FALSE(popup->AllowTransToMaster());
    // The top byte is the alpha: 0x70 is 112 of 255, a black that lets a little over half of the
    // page through.
    EXPECT_EQ(popup->GetColor(), 0x70000000u);
    ASSERT_EQ(popup->Count(), 2);
    ASSERT_NE(popup->Background(), nullptr);
    EXPECT_EQ(popup->Background()->Alias(), QStringLiteral("background"));
    EXPECT_EQ(popup->Background()->Size(), QSizeF(1200, 800));
    EXPECT_TRUE(popup->Background()->Locked());
    auto* content = qobject_cast<TWirePopupPanelContent*>(popup->Content());
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(content->Alias(), QStringLiteral("content"));
    EXPECT_EQ(content->Size(), QSizeF(300, 200));
    // Centred on the 1200 x 800 page: (1200 - 300) / 2 = 450 and (800 - 200) / 2 = 300. Later
    // tests count on this place.
    EXPECT_EQ(content->pos(), QPointF(450, 300));
    // White with alpha 0, so fully transparent. The dashed outline and the invitation text appear
    // only while the content has no visible fill.
    EXPECT_EQ(content->GetColor(), 0x00FFFFFFu);
    EXPECT_TRUE(content->Locked());
    EXPECT_FALSE(content->IsSupportSetAsTarget());
    // Closed, the children do not show; nobody adds more children to the pop-up itself.
    EXPECT_FALSE(content->isVisible());
    EXPECT_EQ(popup->CreateNewCom(QStringLiteral("Button"), QPointF(), QString()), nullptr);
    // The only command it offers.
    ASSERT_EQ(popup->InteractiveCmdsSupported()->Count(), 1);
    // The default 2 is the toggling value; 0 shows and 1 hides.
    EXPECT_EQ(popup->InteractiveCmdsSupported()->GetCmdParamValue(QStringLiteral("Popup State Change"),
                                                                 QStringLiteral("Value")).toInt(),
              2);
}

TEST_F(PopupKinds, EditingOpensThePopupOverThePageAndLeavingClosesIt)
{
    auto* popup = Place<TWirePopupPanel>("PopupPanel");
    ASSERT_NE(popup, nullptr);
    // Opening puts the pop-up at the page's origin with the page's size, so the content's own
    // place inside the pop-up is also its place on the page.
    popup->SetIsEditing(true);
    EXPECT_TRUE(popup->IsOpened());
    EXPECT_EQ(popup->pos(), QPointF(0, 0));
    EXPECT_EQ(popup->Size(), QSizeF(1200, 800));
    EXPECT_TRUE(popup->Content()->isVisible());
    // Leaving must bring back both the place given on creation and the closed size. If either were
    // lost, each editing session would move or enlarge the pop-up on the page.
    popup->SetIsEditing(false);
    EXPECT_FALSE(popup->IsOpened());
    EXPECT_EQ(popup->pos(), QPointF(20, 20));
    EXPECT_EQ(popup->Size(), QSizeF(46, 46));
    EXPECT_FALSE(popup->Content()->isVisible());
}

TEST_F(PopupKinds, EachKindMakesItsOwnContent)
{
    // An alert window on a portrait page 360 wide: two thirds of the width, 0.65 as high.
    KindPageLayer phone(TWirePlatform::WtMobile);
    // The page gets its size before anything is placed, because each kind works out its content's
    // size and place from the page when it is created.
    phone.Root->SetSize(QSizeF(360, 640));
    auto* alert = Place<TWireAlertWindow>("AlertWindow", &phone);
    ASSERT_NE(alert, nullptr);
    ASSERT_NE(alert->Alert(), nullptr);
    // 360 * 2 / 3 = 240 wide and 240 * 0.65 = 156 high. Centring on 360 x 640 then gives (360 -
    // 240) / 2 = 60 and (640 - 156) / 2 = 242.
    EXPECT_EQ(alert->Content()->Size(), QSizeF(240, 156));
    EXPECT_EQ(alert->Alert()->Size(), QSizeF(240, 156));
    EXPECT_EQ(alert->Content()->pos(), QPointF(60, 242));
    EXPECT_TRUE(alert->IsShowBackground());
    EXPECT_TRUE(alert->IsBackgroundFade());
    // Its one child stays: the content accepts neither removal nor newcomers.
    auto* alertContent = qobject_cast<TWireGroup*>(alert->Content());
    ASSERT_NE(alertContent, nullptr);
    EXPECT_EQ(alertContent->EditMode(), TModeGroupEditMode::emCreateDeleteChildDeny);
    EXPECT_EQ(alertContent->CreateNewCom(QStringLiteral("Button"), QPointF(), QString()), nullptr);

    // A pop-up menu: a List on phones (light grey), a Menu elsewhere, at the top right.
    auto* phoneMenu = Place<TWirePopupMenu>("PopupMenu", &phone);
    ASSERT_NE(phoneMenu, nullptr);
    auto* list = qobject_cast<TWireList*>(phoneMenu->Menu());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetColor(), 0xFFF0F0F0u);
    EXPECT_FALSE(list->IsInterlace());
    // The x is computed from the content's actual width, since that width comes from the list
    // created inside and is not fixed by this test.
    EXPECT_EQ(phoneMenu->Content()->pos(), QPointF(360 - phoneMenu->Content()->Width(), 0));
    // These defaults belong to the menu. A drawer loaded without the keys has cmClickOutSizeArea
    // and aniFade instead, so the kinds cannot share one set of defaults.
    EXPECT_EQ(phoneMenu->CloseByClickMode(), TPopupPanelCloseByClickMode::cmClickAllArea);
    EXPECT_EQ(phoneMenu->AniType_Mobile(), TPopupPanelAniType_Mobile::aniNone);
    auto* webMenu = Place<TWirePopupMenu>("PopupMenu");
    ASSERT_NE(webMenu, nullptr);
    EXPECT_NE(qobject_cast<TWireMenu*>(webMenu->Menu()), nullptr);
    // The content is wrapped exactly around the menu, so its width also decides how far left of
    // the page's right edge it starts.
    EXPECT_EQ(webMenu->Content()->Size(), webMenu->Menu()->Size());
    EXPECT_EQ(webMenu->Content()->pos(), QPointF(1200 - webMenu->Content()->Width(), 0));

    // A sliding drawer: a panel four fifths of the page wide, full height, at the left edge.
    auto* drawer = Place<TWireSlidingDrawer>("SlidingDrawer", &phone);
    ASSERT_NE(drawer, nullptr);
    EXPECT_NE(qobject_cast<TWirePanel*>(drawer->Content()), nullptr);
    // 360 * 4 / 5 = 288, and the full page height of 640.
    EXPECT_EQ(drawer->Content()->Size(), QSizeF(288, 640));
    EXPECT_EQ(drawer->Content()->pos(), QPointF(0, 0));
    EXPECT_EQ(drawer->DrawerSlideDirection(), TDrawerSlideDirecton::sdLeft);

    // Elsewhere the drawer is refused, and nothing half-made stays on the page.
    const int before = Page.Root->Count();
    // The refusal is an exception with a message for the user. The count taken beforehand shows
    // that the drawer is off the page again by the time the exception reaches the caller.
    EXPECT_EQ(testsupport::MessageOf<Exception>([&] {
                  Page.Root->CreateNewCom(QStringLiteral("SlidingDrawer"), QPointF(20, 20), QString());
              }),
              QStringLiteral("Can not a create slidingDrawer in this project."));
    EXPECT_EQ(Page.Root->Count(), before);
}

TEST_F(PopupKinds, ToggleShowAndHideValuesFollowTheToggledState)
{
    auto* popup = Place<TWirePopupPanel>("PopupPanel");
    ASSERT_NE(popup, nullptr);
    TWireComponent* bg = popup->Background();
    // Each row: the command value, then whether it shows, and the background's "Value".
    struct TStep {
        int Value;
        bool Shows;
    };
    // The last step matters most: after two explicit hides a toggle shows again, so toggling
    // starts from the state that 0 and 1 leave behind and not from the last toggle. The repeated 0
    // and 1 show that explicit values do not flip anything.
    const TStep steps[] = {{2, true}, {2, false}, {0, true}, {0, true}, {1, false}, {1, false}, {2, true}};
    for (const TStep& s : steps) {
        SCOPED_TRACE(s.Value);
        // Setting the value is what generates the commands, so it comes before any reading. Each
        // list then holds exactly one name, which shows that a new set replaces the old one and is
        // not appended to it.
        popup->SetCurrentCmdParamValue(s.Value);
        EXPECT_EQ(popup->IsShowCommand(), s.Shows);
        ASSERT_EQ(CommandsOn(popup, bg), QStringList{QStringLiteral("Change Visibility")});
        // In the generated command 0 means visible and 1 hidden, the same sense as the pop-up's
        // own show and hide values.
        EXPECT_EQ(Num(Command(popup, bg, 0), "Value"), s.Shows ? 0 : 1);
        EXPECT_TRUE(Command(popup, bg, 0)->GetValue(QStringLiteral("ForceSetVisible")).toBool());
        // The hide commands are built again even when the pop-up is hidden already.
        EXPECT_EQ(CommandsOn(popup, popup->Content()), QStringList{QStringLiteral("Change Visibility")});
        EXPECT_EQ(Num(Command(popup, popup->Content(), 0), "Value"), s.Shows ? 0 : 1);
    }
}

TEST_F(PopupKinds, ShowAnimationsBuildTheirCommandSequences)
{
    KindPageLayer phone(TWirePlatform::WtMobile);
    phone.Root->SetSize(QSizeF(400, 700));
    auto* popup = Place<TWirePopupPanel>("PopupPanel", &phone);
    ASSERT_NE(popup, nullptr);
    TWireComponent* c = popup->Content();
    const QPointF at = c->pos(); // (50, 250), 300 x 200
    // (400 - 300) / 2 = 50 and (700 - 200) / 2 = 250. The distances in the table below come from
    // this page size and the content's 300 x 200, so a change to either means recalculating the
    // rows.
    ASSERT_EQ(at, QPointF(50, 250));
    TRange duration(350, 0, 1000000, 100);
    popup->SetAniDuration(&duration);
    TRange delay(100, 0, 1000000, 100);
    popup->SetDelayBeforePopup(&delay);
    struct TRow {
        TPopupPanelAniType_Mobile Ani;
        QStringList Names;
        const char* Key; // of the first command
        double Expected;
        const char* LastKey; // of the last command
        double LastExpected;
    };
    const QString vis = QStringLiteral("Change Visibility"), move = QStringLiteral("Move");
    const QString scale = QStringLiteral("Scale"), resize = QStringLiteral("Resize");
    // An animated show takes three commands: bring the hidden content to its starting state, make
    // it visible, then animate it. For aniMoveUp it starts at y 700, just below the page, and
    // moves by -200 to 500, where its lower edge meets the page's. aniExpandDown has the full
    // width of 300 from the first Resize, and the last one brings the height to 200.
    const TRow rows[] = {
        {TPopupPanelAniType_Mobile::aniNone, {vis}, "Delay", 100, "AniInterpolation", 0},
        {TPopupPanelAniType_Mobile::aniFade, {vis}, "Delay", 100, "AniDuration", 350},
        {TPopupPanelAniType_Mobile::aniZoomIn, {scale, vis, scale}, "ToScaleX", 0, "ToScaleX", 1},
        {TPopupPanelAniType_Mobile::aniMoveUp, {move, vis, move}, "ToY", 700, "ByY", -200},
        {TPopupPanelAniType_Mobile::aniMoveDown, {move, vis, move}, "ToY", -200, "ByY", 200},
        {TPopupPanelAniType_Mobile::aniMoveLeft, {move, vis, move}, "ToX", 400, "ByX", -300},
        {TPopupPanelAniType_Mobile::aniMoveRight, {move, vis, move}, "ToX", -300, "ByX", 300},
        {TPopupPanelAniType_Mobile::aniExpandDown, {resize, vis, resize}, "ToWidth", 300, "ToHeight", 200},
        {TPopupPanelAniType_Mobile::aniExpandRight, {resize, vis, resize}, "ToHeight", 200, "ToWidth", 300},
    };
    for (const TRow& r : rows) {
        SCOPED_TRACE(int(r.Ani));
        popup->SetAniType_Mobile(r.Ani);
        // The value 0 is set for every row, not 2, because toggling would build hide commands on
        // every second row.
        popup->SetCurrentCmdParamValue(0);
        ASSERT_EQ(CommandsOn(popup, c), r.Names);
        EXPECT_EQ(Num(Command(popup, c, 0), r.Key), r.Expected);
        // In the rows with a single command the first and the last are the same object, so both
        // keys are read from it.
        EXPECT_EQ(Num(Command(popup, c, int(r.Names.size()) - 1), r.LastKey), r.LastExpected);
        // The delay goes on the first command only.
        EXPECT_EQ(Num(Command(popup, c, 0), "Delay"), 100);
        if (r.Names.size() > 1) {
            // A delay repeated on the later commands would leave gaps inside the animation. The
            // duration is on the third command, the one the viewer sees moving.
            EXPECT_EQ(Num(Command(popup, c, 1), "Delay"), 0);
            EXPECT_EQ(Num(Command(popup, c, 2), "AniDuration"), 350);
        }
    }
    // Other pages play their own three animations (the phone's are not used there).
    auto* web = Place<TWirePopupPanel>("PopupPanel");
    ASSERT_NE(web, nullptr);
    // The two settings are made to disagree on purpose: a Move sequence would mean that the
    // phone's setting was used, a Scale sequence that the page's own was.
    web->SetAniType_Mobile(TPopupPanelAniType_Mobile::aniMoveUp);
    web->SetAniType(TPopupPanelAniType::dnZoomIn);
    web->SetCurrentCmdParamValue(0);
    EXPECT_EQ(CommandsOn(web, web->Content()), (QStringList{scale, vis, scale}));
}

TEST_F(PopupKinds, TheDrawerSlidesInFromItsEdgeAndBack)
{
    KindPageLayer phone(TWirePlatform::WtMobile);
    phone.Root->SetSize(QSizeF(400, 700));
    auto* drawer = Place<TWireSlidingDrawer>("SlidingDrawer", &phone);
    ASSERT_NE(drawer, nullptr);
    TWireComponent* c = drawer->Content();
    // 400 * 4 / 5 = 320, the distance for every slide below.
    ASSERT_EQ(c->Width(), 320);
    drawer->SetDrawerSlideDirection(TDrawerSlideDirecton::sdRight);
    drawer->SetCurrentCmdParamValue(0);
    ASSERT_EQ(CommandsOn(drawer, c), (QStringList{QStringLiteral("Move"), QStringLiteral("Change Visibility"),
                                                  QStringLiteral("Move")}));
    // The content is first put at x 400, just outside the right edge. Sliding by -320 ends at 80,
    // where its right side lies on the edge again, because 80 + 320 = 400.
    EXPECT_EQ(Num(Command(drawer, c, 0), "ToX"), 400);
    EXPECT_EQ(Num(Command(drawer, c, 2), "FromX"), 400);
    EXPECT_EQ(Num(Command(drawer, c, 2), "ByX"), -320);
    EXPECT_EQ(Num(Command(drawer, c, 2), "AniDuration"), 200);
    drawer->SetCurrentCmdParamValue(1);
    // Hiding the drawer is a single Move back out by its own width, with no visibility command for
    // the content.
    ASSERT_EQ(CommandsOn(drawer, c), QStringList{QStringLiteral("Move")});
    EXPECT_EQ(Num(Command(drawer, c, 0), "ByX"), 320);
    EXPECT_EQ(Num(Command(drawer, c, 0), "ByY"), 0);

    drawer->SetDrawerSlideDirection(TDrawerSlideDirecton::sdLeft);
    drawer->SetCurrentCmdParamValue(0);
    // From the left the start is -320, fully outside the page, and moving by 320 ends at x 0.
    EXPECT_EQ(Num(Command(drawer, c, 0), "ToX"), -320);
    EXPECT_EQ(Num(Command(drawer, c, 2), "ByX"), 320);
}

TEST_F(PopupKinds, TheHoverPanelTakesOnlyTheHoverEventOffPhones)
{
    auto* hover = Place<TWireHoverPanel>("HoverPanel");
    auto* button = Page.Add(QStringLiteral("Button"));
    ASSERT_TRUE(hover && button);
    ASSERT_EQ(hover->InteractiveCmdsSupported()->Count(), 1);
    EXPECT_NE(hover->InteractiveCmdsSupported()->FindByName(QStringLiteral("Hover")), nullptr);
    std::vector<std::unique_ptr<TEventReco>> events;
    // The button is asked for the events it can offer with the hover panel as the target, so the
    // kind of the target decides the list and not the button alone.
    button->QueryInteractiveEventsSupported(events, hover);
    QStringList types;
    for (const auto& e : events)
        types << e->EventType;
    EXPECT_FALSE(types.contains(QStringLiteral("atClick")));

    KindPageLayer phone(TWirePlatform::WtMobile);
    auto* phoneHover = Place<TWireHoverPanel>("HoverPanel", &phone);
    auto* phoneButton = phone.Add(QStringLiteral("Button"));
    phoneButton->QueryInteractiveEventsSupported(events, phoneHover);
    for (const auto& e : events)
        EXPECT_TRUE(e->IsMust) << e->EventType.toStdString();

    // Without a defaults entry every key is written.
    TKindXml written(hover);
    for (const char* key : {"isBackgroundFade", "aniType_Mobile", "aniType", "closeByClickMode", "isShowBackground",
                            "delayBeforePopup", "aniDuration", "positionPolicy", "positionMargin",
                            "positionScreenMode", "positionComMode"})
        EXPECT_NE(written.Value(key), nullptr) << key;
}

TEST_F(PopupKinds, PlacesForScreenAndSourcePolicies)
{
    auto* popup = Place<TWirePopupPanel>("PopupPanel");
    auto* source = Page.Add(QStringLiteral("Button"));
    ASSERT_TRUE(popup && source);
    source->SetPoisition(100, 120);
    source->SetSize(QSizeF(80, 30));
    TWireComponent* c = popup->Content();
    // The odd size shows whether halves are rounded: (1200 - 301) / 2 = 449.5 and (800 - 201) / 2
    // = 299.5. Resizing leaves the content at (450, 300), the place to which closing must return
    // it.
    c->SetSize(QSizeF(301, 201));
    TRange margin(7, 0, 10000, 1);
    popup->SetPositionMargin(&margin);
    // The pop-up has to know its source before it opens, because the ppSourceCom rows measure from
    // that component's edges.
    popup->SetCommandSource(source);
    Page.Preview = true;
    popup->SetIsPreview(true);
    struct TRow {
        TPopupPanelPositionPolicy Policy;
        int Mode;
        QPointF Expected;
    };
    // The page is 1200 x 800; an odd free space centres on a half pixel.
    const TRow rows[] = {
        {TPopupPanelPositionPolicy::ppScreenFix, int(TPopupPositoinScreenMode::psCenter), QPointF(449.5, 299.5)},
        {TPopupPanelPositionPolicy::ppScreenFix, int(TPopupPositoinScreenMode::psTop), QPointF(450, 7)},
        {TPopupPanelPositionPolicy::ppScreenFix, int(TPopupPositoinScreenMode::psBottom), QPointF(450, 592)},
        {TPopupPanelPositionPolicy::ppSourceCom, int(TPopupPositoinComMode::pcBottom), QPointF(450, 157)},
        {TPopupPanelPositionPolicy::ppSourceCom, int(TPopupPositoinComMode::pcTop), QPointF(450, -88)},
        {TPopupPanelPositionPolicy::ppSourceCom, int(TPopupPositoinComMode::pcRight), QPointF(187, 300)},
        {TPopupPanelPositionPolicy::ppSourceCom, int(TPopupPositoinComMode::pcLeft), QPointF(-208, 300)},
    };
    for (const TRow& r : rows) {
        SCOPED_TRACE(int(r.Policy) * 10 + r.Mode);
        // Both modes get the row's number, and the policy decides which of them places the
        // content.
        popup->SetPositionPolicy(r.Policy);
        popup->SetPositionScreenMode(TPopupPositoinScreenMode(r.Mode));
        popup->SetPositionComMode(TPopupPositoinComMode(r.Mode));
        popup->Open();
        EXPECT_EQ(c->pos(), r.Expected);
        popup->Close();
        EXPECT_EQ(c->pos(), QPointF(450, 300)) << "closing puts the content back";
    }
    popup->SetIsPreview(false);
    Page.Preview = false;
}

TEST_F(PopupKinds, PhonePopupsStayOnTheDefaultPage)
{
    KindPageLayer phone(TWirePlatform::WtMobile);
    auto* popup = Place<TWirePopupPanel>("PopupPanel", &phone);
    ASSERT_NE(popup, nullptr);
    TWireComponent* c = popup->Content();
    phone.Preview = true;
    popup->SetIsPreview(true);
    // The fake project's pages are 800 high: a content reaching below is pulled up.
    c->SetPoisition(10, 700);
    popup->Open();
    // 800 - 200 = 600 is the lowest place at which the content still fits. The x is left alone.
    EXPECT_EQ(c->pos(), QPointF(10, 600));
    popup->Close();
    c->SetSize(QSizeF(300, 900));
    popup->Open();
    // 800 - 900 would be -100. The place stops at 0, so the top of a content taller than the page
    // stays in view and the excess runs off the bottom.
    EXPECT_EQ(c->pos(), QPointF(10, 0));
    popup->Close();
    popup->SetIsPreview(false);
}

TEST_F(PopupKinds, KeysRoundTripAndDamagedValuesKeepDefaults)
{
    auto* fresh = Place<TWirePopupPanel>("PopupPanel");
    ASSERT_NE(fresh, nullptr);
    TKindXml freshXml(fresh);
    for (const char* key : {"isBackgroundFade", "aniType_Mobile", "aniType", "closeByClickMode", "isShowBackground",
                            "delayBeforePopup", "aniDuration", "positionPolicy", "positionMargin",
                            "positionScreenMode", "positionComMode", "color", "borderVisible"})
        EXPECT_EQ(freshXml.Value(key), nullptr) << key;

    // None of these values is a default. Defaults are left out on writing, so a default value here
    // would be missing from the second element and fail the comparison.
    const std::vector<TKindKey> keys = {{"isBackgroundFade", "True"},       {"aniType_Mobile", "aniMoveLeft"},
                                        {"aniType", "dnZoomIn"},            {"closeByClickMode", "cmNone"},
                                        {"isShowBackground", "True"},       {"delayBeforePopup", "300"},
                                        {"aniDuration", "600"},             {"positionPolicy", "ppSourceCom"},
                                        {"positionMargin", "12"},           {"positionScreenMode", "psBottom"},
                                        {"positionComMode", "pcRight"}};
    TKindXml fixture;
    FillKindElement(fixture, keys, 46);
    auto* read = Place<TWirePopupPanel>("PopupPanel");
    read->XMLToProperty(fixture.Node);
    EXPECT_TRUE(read->IsShowBackground());
    EXPECT_EQ(read->AniType_Mobile(), TPopupPanelAniType_Mobile::aniMoveLeft);
    EXPECT_EQ(read->PositionPolicy(), TPopupPanelPositionPolicy::ppSourceCom);
    EXPECT_EQ(read->DelayBeforePopup()->Value(), 300);
    TKindXml written(read);
    for (const TKindKey& k : keys)
        EXPECT_STREQ(written.Value(k.Key), k.Value) << k.Key;

    // A drawer keeps its direction; the pop-up's children survive the trip with it.
    KindPageLayer phone(TWirePlatform::WtMobile);
    auto* drawer = Place<TWireSlidingDrawer>("SlidingDrawer", &phone);
    drawer->SetDrawerSlideDirection(TDrawerSlideDirecton::sdRight);
    EXPECT_STREQ(TKindXml(drawer).Value("drawerSlideDirection"), "sdRight");
    TWireComList made;
    // The whole drawer goes through its XML text and comes back as a second drawer on the same
    // page. Its background and content must be found again among the stored children and not be
    // created afresh.
    phone.Root->CreateComItemsByXMLStr(QStringLiteral("<c>%1</c>").arg(ComponentXmlText(drawer)), &made, QPointF(),
                                       TCreateComFromXMLZOrderMode::zmAuto, false);
    ASSERT_EQ(made.size(), 1);
    auto* again = qobject_cast<TWireSlidingDrawer*>(made.first());
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->DrawerSlideDirection(), TDrawerSlideDirecton::sdRight);
    ASSERT_NE(again->Background(), nullptr);
    ASSERT_NE(again->Content(), nullptr);
    EXPECT_EQ(again->Content()->Size(), drawer->Content()->Size());

    // Damaged values: each leaves the default and the pop-up loads.
    struct TDamaged {
        const char* Key;
        const char* Value;
    };
    const TDamaged damaged[] = {{"aniType_Mobile", "aniSpin"},   {"aniType", ""},
                                {"closeByClickMode", "42"},      {"positionPolicy", "ppEverywhere"},
                                {"positionScreenMode", "\xC3\xA9"}, {"positionComMode", "pcInside"},
                                {"isShowBackground", "maybe"},   {"delayBeforePopup", "soon"},
                                {"drawerSlideDirection", "sdUp"}};
    for (const TDamaged& d : damaged) {
        SCOPED_TRACE(d.Key);
        // The element holds a single key and no child descriptors, so every other property shows
        // its default and the drawer has neither background nor content. The value is converted as
        // UTF-8 because one of them is not ASCII.
        const QString page = QStringLiteral(
                                 R"(<c><control controlID="D" controlTypeID="SlidingDrawer" x="5" y="5" w="46" h="46" zOrder="0"><%1>%2</%1></control></c>)")
                                 .arg(QString::fromLatin1(d.Key), QString::fromUtf8(d.Value));
        TWireComList loaded;
        phone.Root->CreateComItemsByXMLStr(page, &loaded, QPointF(), TCreateComFromXMLZOrderMode::zmAuto, false);
        ASSERT_EQ(loaded.size(), 1);
        auto* d2 = qobject_cast<TWireSlidingDrawer*>(loaded.first());
        ASSERT_NE(d2, nullptr);
        // A name that is no value reads as the first value; unreadable text as false or 0.
        EXPECT_EQ(d2->AniType_Mobile(), QLatin1String(d.Key) == QLatin1String("aniType_Mobile")
                                            ? TPopupPanelAniType_Mobile::aniNone
                                            : TPopupPanelAniType_Mobile::aniFade);
        EXPECT_EQ(d2->AniType(), TPopupPanelAniType::dnNone);
        EXPECT_EQ(d2->CloseByClickMode(), QLatin1String(d.Key) == QLatin1String("closeByClickMode")
                                              ? TPopupPanelCloseByClickMode::cmNone
                                              : TPopupPanelCloseByClickMode::cmClickOutSizeArea);
        EXPECT_EQ(d2->PositionPolicy(), TPopupPanelPositionPolicy::ppFree);
        EXPECT_EQ(d2->PositionScreenMode(), QLatin1String(d.Key) == QLatin1String("positionScreenMode")
                                                ? TPopupPositoinScreenMode::psTop
                                                : TPopupPositoinScreenMode::psCenter);
        EXPECT_EQ(d2->PositionComMode(), QLatin1String(d.Key) == QLatin1String("positionComMode")
                                             ? TPopupPositoinComMode::pcTop
                                             : TPopupPositoinComMode::pcBottom);
        // A drawer shows its background by default, so "maybe" read as false is visible here. For
        // the delay an unreadable text and the default both give 0.
        EXPECT_EQ(d2->IsShowBackground(), QLatin1String(d.Key) != QLatin1String("isShowBackground"));
        EXPECT_EQ(d2->DelayBeforePopup()->Value(), 0);
        EXPECT_EQ(d2->DrawerSlideDirection(), TDrawerSlideDirecton::sdLeft);
        // Without stored children it simply has none to bind: commands do nothing.
        d2->SetCurrentCmdParamValue(0);
        EXPECT_EQ(d2->InteractiveEntries()->Item(0)->FData.FEventItems.Items.size(), 0u);
    }
}

TEST_F(PopupKinds, BlankPagesRefuseScreenPlacingWithAnAlertEveryOtherTime)
{
    KindPageLayer blank(TWirePlatform::WtBlank);
    auto* popup = Place<TWirePopupPanel>("PopupPanel", &blank);
    ASSERT_NE(popup, nullptr);
    int alerts = 0;
    QString text;
    for (int i = 0; i < 3; ++i) {
        if (i != 1)
            testsupport::OnModal([&](QDialog* d) {
                ++alerts;
                for (QLabel* l : d->findChildren<QLabel*>())
                    text += l->text();
                d->accept();
            });
        popup->SetPositionPolicy(TPopupPanelPositionPolicy::ppScreenFix);
        EXPECT_EQ(popup->PositionPolicy(), TPopupPanelPositionPolicy::ppFree);
        // The running total is 1, 1, 2: the first and third refusals show the alert and the second
        // is silent. The value is refused every time, whether or not the user is told.
        EXPECT_EQ(alerts, i == 0 ? 1 : (i == 1 ? 1 : 2));
    }
    EXPECT_TRUE(text.contains(MessageTexts[msgComPopupPanelPositionPolicyIsIllegal])) << text.toStdString();
    // The editor is told, so that the inspector shows the value kept.
    EXPECT_TRUE(blank.Editor.Calls.contains(QStringLiteral("changed:PositionPolicy")));
    // A page read with the refused value keeps the pop-up free and asks nothing.
    TKindXml stored;
    stored.Set("positionPolicy", "ppScreenFix");
    popup->XMLToProperty(stored.Node);
    EXPECT_EQ(popup->PositionPolicy(), TPopupPanelPositionPolicy::ppFree);
    EXPECT_EQ(alerts, 2);
    // Other policies are taken.
    popup->SetPositionPolicy(TPopupPanelPositionPolicy::ppSourceCom);
    EXPECT_EQ(popup->PositionPolicy(), TPopupPanelPositionPolicy::ppSourceCom);
}

TEST_F(PopupKinds, AnEmptyTransparentContentInvitesEditing)
{
    auto* popup = Place<TWirePopupPanel>("PopupPanel");
    ASSERT_NE(popup, nullptr);
    auto* content = qobject_cast<TWirePopupPanelContent*>(popup->Content());
    // The content of a closed pop-up is hidden, so it is made visible before painting.
    content->setVisible(true);
    const QImage dashed = PaintKind(content);
    EXPECT_GT(CountPixels(dashed, 0xFFC0C0C0u, 8), 200) << "the dashed outline";
    EXPECT_GT(CountPixels(dashed, 0xFF000000u, 60), 20) << "the invitation text";
    // An opaque colour that is near neither the outline's grey nor the text's black, so any such
    // pixel left over would come from the invitation.
    content->SetColor(0xFF3366CCu);
    const QImage filled = PaintKind(content);
    EXPECT_EQ(CountPixels(filled, 0xFFC0C0C0u, 8), 0);
    EXPECT_EQ(CountPixels(filled, 0xFF000000u, 60), 0);
}

TEST(PopupKindPictures, ClosedPopupsPaintTheirPlaceholderOnAWorkerThreadOnEveryPlatform)
{
    EnsureKindEnvironment();
    for (const TKindTestPlatform& p : KindTestPlatforms) {
        SCOPED_TRACE(p.Name);
        QString page;
        {
            // The layer lives only in this block. It is gone before painting starts, so the worker
            // builds its picture from the XML text alone.
            KindPageLayer layer(p.Platform);
            TWireComponent* popup = layer.Root->CreateNewCom(QStringLiteral("PopupPanel"), QPointF(40, 30), QString());
            ASSERT_NE(popup, nullptr);
            popup->SetCaption(QStringLiteral("Menu"));
            page = QStringLiteral("<controls>%1</controls>").arg(ComponentXmlText(popup));
        }
        std::string failure;
        const QImage img = PaintGroupXmlOnWorker(page, p.Platform, QSize(160, 140), false, failure);
        ASSERT_TRUE(failure.empty()) << failure;
        img.save(QStringLiteral("%1/popuppanel-%2.png").arg(QLatin1String(WIREFOLD_BINARY_DIR), QLatin1String(p.Name)));
        // The placeholder's shade near its bottom, its caption below it, and none of the
        // hidden content (centred far below) or the dark background.
        EXPECT_TRUE(IsNearColor(img.pixel(63, 72), QColor(0xD0, 0xD0, 0xD0), 14)) << std::hex << img.pixel(63, 72);
        EXPECT_GT(InkRuns(img, 88, 0, 159), 0);
        EXPECT_TRUE(IsNearColor(img.pixel(150, 130), Qt::white, 2)) << std::hex << img.pixel(150, 130);
    }
}

} // namespace
