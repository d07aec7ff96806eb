/*
 * Checks the behaviour wireframe components share: creation through the factory, access to
 * properties by name, links and interaction entries, states, option-driven defaults and geometry.
 * A test builds a Page for a platform, lets its Add put small test kinds into the Root group,
 * drives them through setters, names or XML, and compares getters, recorded notices or written
 * elements with literal values. The factory's registrations, the model catalogue, the message
 * table and the worker options live outside the pages. A test that changes the catalogue or the
 * options therefore puts them back before it ends, or the components of later tests would start
 * from different defaults.
 */
#include "PageTestSupport.h"

#include "PCommon/Consts/UWirefoldOptions.h"
#include "PCommon/Language/UMessageID.h"
#include "Tavren/LogCapture.h"
#include "components/model/UComDataDefault.h"
#include "components/model/UWireComStates.h"
#include "components/model/UWireTextComponent.h"
#include "Tavren/Tavren.Error.h"

#include <QFile>
#include <QPointF>
#include <cmath>
#include <functional>
#include <pugixml.hpp>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include "support/MessageOverride.h"

namespace {

using testsupport::MessageOverride;

// Keeps the order of the list, so a comparison with the result checks the order in which events
// are offered as well as which ones are there.
QStringList EventTypes(const std::vector<std::unique_ptr<TEventReco>>& AEvents)
{
    QStringList types;
    for (const auto& e : AEvents)
        types << e->EventType;
    return types;
}

using Page = TestPage;

} // namespace

TEST(ComponentConstruction, IdentityAndPlaceAmongSiblings)
{
    Page page;
    EXPECT_EQ(page.Root->ID(), TWireComponent::RootGroupID);
    // These three siblings are the ground for the z-order cases below, which depend on there being
    // exactly three children already.
    for (int i = 0; i < 3; ++i)
        page.Add();
    struct Case { int zOrder; int expectedIndex; };
    // A z-order past the end is cut to the end: 5 with three children gives index 3. Then -1 means
    // append, giving index 4. Last, 0 inserts at the bottom and pushes the five others up by one.
    for (const Case c : {Case{5, 3}, Case{-1, 4}, Case{0, 0}}) {
        TWireComponent* com = page.Add(QStringLiteral("TestKind"), c.zOrder);
        EXPECT_EQ(page.Root->IndexOf(com), c.expectedIndex) << c.zOrder;
        EXPECT_EQ(com->ZOrder(), c.expectedIndex);
    }
    {
        // Belonging to the group but left out of its children: the caller owns it.
        std::unique_ptr<TWireComponent> outside =
            TWireFactory::CreateComponent(QStringLiteral("TestKind"), &page.Layer, page.Root.get());
        EXPECT_EQ(outside->ParentGroup(), page.Root.get());
        EXPECT_EQ(page.Root->IndexOf(outside.get()), -1);
        // Three plain adds and three cases make six; had the component above joined the group,
        // this would be seven.
        EXPECT_EQ(page.Root->Count(), 6);
    }
    // The insertion at 0 shifted the siblings already there, so their stored orders had to be
    // renumbered. An order that lags behind its index shows up here.
    for (int i = 0; i < page.Root->Count(); ++i)
        EXPECT_EQ(page.Root->Items()[i]->ZOrder(), i);

    const TWireComponent* com = page.Root->Items().front();
    EXPECT_EQ(com->ID().size(), 36);
    EXPECT_EQ(com->ID(), com->ID().toUpper());
    EXPECT_NE(com->ID(), page.Root->Items().back()->ID());
    EXPECT_FALSE(com->IsCreateRuning());
    // The kind's override ran during construction.
    EXPECT_TRUE(com->InteractiveCmdsSupported()->FindByName(QStringLiteral("Set Text")));
    EXPECT_EQ(com->InteractiveCmdsSupported()->Items.front()->FCmdName, QStringLiteral("Change Visibility"));
    // A new component already answers with one link and one entry. Other tests rely on this when
    // they use Item(0) without adding anything first.
    EXPECT_EQ(com->Links()->Count(), 1);
    EXPECT_EQ(com->InteractiveEntries()->Count(), 1);
    EXPECT_EQ(com->StatesSupported().size(), 2u);

    try {
        // The delete matters only when the call wrongly returns: the component is then freed
        // before FAIL ends the test, and is not left behind in the root group.
        delete CreateWireComponent<TTestKindCom>(page.Root.get(), QString(), &page.Layer, -1);
        FAIL() << "an empty type ID must raise";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Com type ID error. "));
    }
    EXPECT_THROW(page.Add(QStringLiteral("NoSuchKind")), Exception);
}

TEST(ComponentConstruction, KindsFollowLaterRegistrationsAndTheCatalogueAsItIsReloaded)
{
    // The factory finds each kind's creator, defaults and catalogue entry once for all its
    // components: a type registered (or registered again) after components were made is
    // made by its new creator.
    Page page;
    page.Add();
    // Shared ownership is needed because the creators stay registered in the factory after this
    // test has ended, and they still append to the list whenever they are called.
    auto made = std::make_shared<QStringList>();
    // Builds a creator that notes its own name and then makes the same class as the other one. The
    // component made cannot tell which registration served it, so the list has to.
    const auto creator = [made](const QString& AName) {
        return [made, AName](TWireGroup* p, const QString& id, IPageWorkerLayer* l, int z) -> TWireComponent* {
            made->append(AName);
            return CreateWireComponent<TTestKindCom>(p, id, l, z);
        };
    };
    TWireFactory::RegisterComponentClass(QStringLiteral("LateKind"), creator(QStringLiteral("first")));
    EXPECT_EQ(page.Add(QStringLiteral("LateKind"))->TypeID(), QStringLiteral("LateKind"));
    // Registering a known name again replaces its creator. The list then reads first, second: one
    // call of each, with the old creator not asked again.
    TWireFactory::RegisterComponentClass(QStringLiteral("LateKind"), creator(QStringLiteral("second")));
    page.Add(QStringLiteral("LateKind"));
    EXPECT_EQ(*made, QStringList({QStringLiteral("first"), QStringLiteral("second")}));
    EXPECT_TRUE(TWireFactory::IsRegistered(QStringLiteral("LateKind")));

    // A type without defaults of its own reads and writes against the common ones.
    const TWireComKind* kind = TWireFactory::FindKind(QStringLiteral("LateKind"));
    ASSERT_NE(kind, nullptr);
    // The kind and the data map must give the same object, not merely equal defaults; the next
    // line shows that it is the one held for ComBase.
    EXPECT_EQ(kind->Defaults(), GetComDefaultDataMaps().GetComDefaultData(QStringLiteral("LateKind")));
    EXPECT_EQ(kind->Defaults()->ComTypeID(), QStringLiteral("ComBase"));

    // The entry follows the catalogue: none before it is listed, the listed one after it
    // is loaded, none again once the catalogue is read afresh without it.
    TWireComModelManager& m = TWireComModelManager::Instance();
    // The component is a temporary that is gone when the lambda returns, but the pointer handed
    // back belongs to the catalogue, so it can still be compared with what GetModel gives.
    const auto modelOfNew = [&page] {
        return TWireFactory::CreateComponent(QStringLiteral("LateKind"), &page.Layer)->Model();
    };
    EXPECT_EQ(modelOfNew(), nullptr);
    // Components of this kind were made while the catalogue had no such entry. The kind must not
    // hold on to that earlier answer once the entry has been loaded.
    ASSERT_TRUE(m.LoadFromText(R"({"comModels": [{"ID": "LateKind", "title": "Late"}]})"));
    ASSERT_NE(m.GetModel(QStringLiteral("LateKind")), nullptr);
    EXPECT_EQ(modelOfNew(), m.GetModel(QStringLiteral("LateKind")));
    EXPECT_EQ(TWireFactory::CreateComponent(QStringLiteral("LateKind"), &page.Layer)->DisplayName(),
              QStringLiteral("Late"));
    // This has to come before the catalogue is read again: LateKind loses its entry there, and no
    // living component may still point to it.
    page.Root.reset(); // its components keep the entries they were made with
    // Init followed by Load reads the standard wireframe catalogue, which drops the entry loaded
    // from text and leaves the catalogue as other tests expect it.
    m.Init(TWireComponentSkinType::WcWireframe);
    ASSERT_TRUE(m.Load());
    EXPECT_EQ(m.GetModel(QStringLiteral("LateKind")), nullptr);
    // Works without the root group, because the lambda creates its component with no parent and
    // needs nothing but the page's layer.
    EXPECT_EQ(modelOfNew(), nullptr);
}

// Runs the size getters once per platform on a page of that platform, then checks two more things
// a component reads from its surroundings: the document's orientation and the catalogue's
// measures.
TEST(ComponentConstruction, DefaultSizesFollowThePagePlatform)
{
    struct Case { TWirePlatform platform; float button, checkBox, input, item; int text; };
    // Mobile and pad share one set of larger sizes. Web and desktop differ just in the check box,
    // 19 against 16, and in the text, 14 against 12; a blank platform follows the desktop.
    const Case cases[] = {
        {TWirePlatform::WtMobile, 48, 36, 39, 48, 14},
        {TWirePlatform::WtPad, 48, 36, 39, 48, 14},
        {TWirePlatform::WtWeb, 28, 19, 24, 25, 14},
        {TWirePlatform::WtDesktop, 28, 16, 24, 25, 12},
        {TWirePlatform::WtBlank, 28, 16, 24, 25, 12},
    };
    for (const Case& c : cases) {
        Page page(c.platform);
        const TWireComponent* com = page.Add();
        EXPECT_EQ(com->GetDefaultButtonHeight(), c.button);
        EXPECT_EQ(com->GetDefaultCheckBoxHeight(), c.checkBox);
        // Radio buttons have no column of their own in the table, because they must match the
        // check box on each platform.
        EXPECT_EQ(com->GetDefaultRadioButtonHeight(), c.checkBox);
        EXPECT_EQ(com->GetDefaultInputHeight(), c.input);
        EXPECT_EQ(com->GetDefaultItemHeight(), c.item);
        EXPECT_EQ(com->GetDefaultTextSize(), c.text);
        // The bar height does not depend on the platform, so it is a literal here and not a
        // column.
        EXPECT_EQ(com->GetDefaultBarHeight(), 48);
    }
    Page page;
    // The orientation belongs to the document, and the component reaches it through the layer it
    // was created with.
    page.Layer.Doc.Orientation = TWireScreenOrientation::WoLandscape;
    EXPECT_TRUE(page.Add()->IsLandscapeDocument());
    // The catalogue measure of the page's platform.
    const TWireComponent* label = page.Add(QStringLiteral("Label"));
    const TWireComModel* model = TWireComModelManager::Instance().GetModel(QStringLiteral("Label"));
    ASSERT_TRUE(model);
    // A Page made without an argument is a web page, hence the web measure. The label was added
    // without a size, so its measured width has to come from the catalogue.
    EXPECT_EQ(label->MeasuredW(), model->GetMeasureWidthByPlatform(TWirePlatform::WtWeb));
    EXPECT_EQ(label->Caption(), label->DisplayName());
}

TEST(ComponentPropertiesByName, ReadAndWriteThroughPublishedNames)
{
    Page page;
    TWireComponent* com = page.Add();
    // A known starting size, so that the write of 120 below is a real change of width.
    com->SetSize(QSizeF(100, 40));

    // Case does not matter; the graphics item's own properties are not reachable.
    com->SetComponentPropValue(QStringLiteral("width"), 120);
    // Values are converted to the property's type, so a number may arrive as text. 12.5 has an
    // exact binary form, which allows the plain comparison two lines down.
    com->SetComponentPropValue(QStringLiteral("X"), QStringLiteral("12.5"));
    EXPECT_EQ(com->Width(), 120);
    EXPECT_EQ(com->X(), 12.5f);
    EXPECT_EQ(com->GetComponentPropValue(QStringLiteral("WIDTH")).toDouble(), 120);
    EXPECT_FALSE(com->HasPublishedProperty(QStringLiteral("opacity")));
    EXPECT_FALSE(com->HasPublishedProperty(QStringLiteral("pos")));
    EXPECT_FALSE(com->GetComponentPropValue(QStringLiteral("NotAProperty")).isValid());
    com->SetComponentPropValue(QStringLiteral("NotAProperty"), 1); // nothing happens

    // Ranges pass through their undo value.
    EXPECT_DOUBLE_EQ(com->GetComponentPropValue(QStringLiteral("Alpha100")).toDouble(), 100);
    com->SetComponentPropValue(QStringLiteral("alpha100"), 50);
    EXPECT_FLOAT_EQ(com->Alpha()->Value(), 0.5f);
    EXPECT_FLOAT_EQ(float(com->opacity()), 0.5f);
    TRange a(0.3f, 0, 1, 0.1f);
    com->SetAlpha(&a);
    // A float cannot hold 0.3 exactly, so multiplying by 100 gives a value only close to 30; the
    // comparison needs a tolerance.
    EXPECT_NEAR(com->GetComponentPropValue(QStringLiteral("Alpha100")).toDouble(), 30, 1e-4);
    com->SetComponentPropValue(QStringLiteral("Alpha100"), QStringLiteral("not a number")); // swallowed
    // Still the 0.3 set through the range: text that is no number must leave the old value alone
    // and not turn it into zero.
    EXPECT_NEAR(com->Alpha()->Value(), 0.3f, 1e-6);

    // Enumerations by name, colours from texts above the signed 32-bit range.
    EXPECT_EQ(com->GetComponentPropValue(QStringLiteral("LinkEvent")).toString(), QStringLiteral("AtClick"));
    com->SetComponentPropValue(QStringLiteral("LinkEvent"), QStringLiteral("atdoubleclick"));
    EXPECT_EQ(com->Links()->EventType(), TPageLinkEventType::AtDoubleClick);
    // 0xFFFF0000 is 4294901760 as decimal text, more than the 2147483647 a signed 32-bit integer
    // can hold. The text has to be read as an unsigned number or the colour is lost.
    com->SetComponentPropValue(QStringLiteral("Color"), QString::number(0xFFFF0000u));
    EXPECT_EQ(com->GetColor(), 0xFFFF0000u);
    // A fractional value is rounded for an integer property: 749.6 becomes 750, where cutting it
    // off would give 749.
    com->SetComponentPropValue(QStringLiteral("LinkAniDuration"), 749.6);
    EXPECT_EQ(com->Links()->AnimateDuration(), 750);
    // Malformed link text raises inside the setter; by name that is swallowed and the links stay.
    const QString links = com->GetComponentPropValue(QStringLiteral("LinkContent")).toString();
    EXPECT_TRUE(links.startsWith(QStringLiteral("<links"))) << links.toStdString();
    // The same text is tried both ways: called directly, the setter lets the exception through,
    // while the write by name must catch it. Comparing with the text saved above shows that a
    // failed parse has not already removed the links.
    EXPECT_THROW(com->SetLinkContent(QStringLiteral("<links><link")), Exception);
    com->SetComponentPropValue(QStringLiteral("LinkContent"), QStringLiteral("<links><link"));
    EXPECT_EQ(com->GetComponentPropValue(QStringLiteral("LinkContent")).toString(), links);
    com->SetComponentPropValue(QStringLiteral("IsShow"), false);
    EXPECT_FALSE(com->IsShow());
    // The parent group is still shown, so it is the component's own flag that decides the answer
    // here.
    EXPECT_FALSE(com->IsShowInParent());

    // The list holds the declared spellings, and contains compares with regard to case, so the
    // names below must be written exactly.
    QStringList names = com->PublishedPropertyNames();
    for (const char* n : {"LinkEvent", "Alpha100", "Caption", "LinkContent", "RotationCenter", "SizeLocked"})
        EXPECT_TRUE(names.contains(QString::fromLatin1(n))) << n;
}

namespace {
// Keeps what it hears as name=value texts. The two notice handlers differ just in their prefix, so
// one list shows which listener was called and in which order.
struct Recorder : QObject {
    QStringList Messages;
    QStringList Notices;
    void OnMessage(TWireComPropertyChangeMessage* m)
    {
        // A bool variant turns into the text true or false, which is why the expected entries read
        // SizeLocked=true and not 1.
        Messages << m->PropName() + QLatin1Char('=') + m->PropValue().toString();
    }
    void OnNoticeA(TWireComponent*, const QString& n, const QVariant& v) { Notices << "A:" + n + "=" + v.toString(); }
    void OnNoticeB(TWireComponent*, const QString& n, const QVariant& v) { Notices << "B:" + n + "=" + v.toString(); }
};
} // namespace

TEST(ComponentPropertiesByName, ChangesAnnounceMessagesAndUndoValues)
{
    Page page;
    TWireComponent* com = page.Add();
    Recorder rec;
    com->AddEventListener<TWireComPropertyChangeMessage>(&rec, &Recorder::OnMessage);
    com->AddPropertyChangeNotify(MakePropertyChangeEvent(&rec, &Recorder::OnNoticeA));
    com->AddPropertyChangeNotify(MakePropertyChangeEvent(&rec, &Recorder::OnNoticeB));
    com->AddPropertyChangeNotify(MakePropertyChangeEvent(&rec, &Recorder::OnNoticeA)); // held once

    const TComSizeModes before = com->SizeModes();
    // Creating the component may already have left calls in the editor's record; clearing it ties
    // the entries checked below to the size lock.
    page.Layer.Editor.Calls.clear();
    // Written in lower case, yet announced as SizeLocked: listeners get the declared name
    // whichever spelling the caller used.
    com->SetComponentPropValue(QStringLiteral("sizelocked"), true);
    com->SetComponentPropValue(QStringLiteral("SizeLocked"), true); // unchanged: silent
    EXPECT_EQ(rec.Messages, QStringList{QStringLiteral("SizeLocked=true")});
    // Locking the size takes all size modes away and disables the width in the editor. Unlocking
    // must bring back the saved set, not some fixed default.
    EXPECT_EQ(com->SizeModes(), TComSizeModes());
    EXPECT_TRUE(page.Layer.Editor.Calls.contains(QStringLiteral("changed:SizeLocked")));
    EXPECT_TRUE(page.Layer.Editor.Calls.contains(QStringLiteral("enable:Width=0")));
    com->SetComponentPropValue(QStringLiteral("SizeLocked"), false);
    EXPECT_EQ(com->SizeModes(), before);

    rec.Messages.clear();
    com->SetComponentPropValue(QStringLiteral("Locked"), true);
    EXPECT_TRUE(com->Locked());
    // Listeners hear the lock first (last registered first), then the message goes out.
    EXPECT_EQ(rec.Notices, (QStringList{QStringLiteral("B:Locked=true"), QStringLiteral("A:Locked=true")}));
    EXPECT_EQ(rec.Messages, QStringList{QStringLiteral("Locked=true")});

    // The inspector path: the change event carries the undo value recorded before the edit.
    struct Seen { QString name; QVariant value; QList<QVariant> undo; bool updateSel = true; } seen;
    com->OnPropChanged = [&](TWireComponent*, const QString& n, const QVariant& v, TWireComState*,
                             IUndoValuePtr u, bool sel) {
        // The undo value may be null, as in the Alpha100 call further down; an empty list then
        // stands for it.
        seen = {n, v, u ? u->GetValues() : QList<QVariant>(), sel};
    };
    auto undo = std::make_shared<TUndoValueImpl>(QStringLiteral("Caption"));
    // Must be read before the write below, since an undo value holds the state to go back to. A
    // TestKind starts with an empty caption, which is why the event is expected to carry an empty
    // string.
    undo->AddValue(com->GetComponentPropValue(QStringLiteral("Caption")));
    com->SetComponentPropValue(QStringLiteral("Caption"), QStringLiteral("New"));
    rec.Notices.clear();
    // Setting the property and announcing the edit are two separate calls on this path: the value
    // is already New when the event goes out.
    com->PropChangedProc(QStringLiteral("Caption"), QStringLiteral("New"), nullptr, undo);
    EXPECT_EQ(seen.name, QStringLiteral("Caption"));
    EXPECT_EQ(seen.value.toString(), QStringLiteral("New"));
    EXPECT_EQ(seen.undo, QList<QVariant>{QString()});
    EXPECT_FALSE(seen.updateSel);
    // The same call reaches the registered listeners too, A and B once each.
    EXPECT_EQ(rec.Notices.size(), 2);

    // An object-valued property passes the object itself on.
    com->PropChangedProc(QStringLiteral("Alpha100"), 40, nullptr, nullptr);
    // The 40 that was passed in does not arrive. The event carries the address of the range
    // object, read here as an unsigned integer, so a handler has to fetch the number from the
    // object.
    EXPECT_EQ(seen.value.toULongLong(), quintptr(com->GetAlpha100()));

    // The event is built afresh and still removes the right listener: two events count as equal
    // when they name the same receiver and the same method.
    com->RemovePropertyChangeNotify(MakePropertyChangeEvent(&rec, &Recorder::OnNoticeB));
    rec.Notices.clear();
    com->NotifyPropertyChange(QStringLiteral("X"), 1);
    EXPECT_EQ(rec.Notices, QStringList{QStringLiteral("A:X=1")});
}

TEST(ComponentSetters, SizingAndUrlRules)
{
    Page page;
    TWireComponent* com = page.Add();
    com->SetSize(QSizeF(50, 50));
    com->SetWidth(2);
    EXPECT_EQ(com->Width(), 50); // below the 4 x 4 minimum: ignored
    // With a zero side in the minimum, the width of 2 that was refused a moment ago is accepted.
    com->SetMinSize(QSizeF(0, 4));
    com->SetWidth(2);
    EXPECT_EQ(com->Width(), 2); // a zero side lifts the rule

    com->SetIsAutoSize(true);
    com->SetSizeLocked(true);
    // Normally unlocking brings the size modes back; a component that sizes itself must not regain
    // them.
    com->SetSizeLocked(false);
    EXPECT_EQ(com->SizeModes(), TComSizeModes()); // auto-size keeps them empty

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("page.html"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    QString backslashed = file;
    backslashed.replace(QLatin1Char('/'), QLatin1Char('\\'));
    struct Case { QString in; QString out; };
    // Besides adding a scheme, the setter turns backslashes into slashes and drops the user name,
    // the password and port 80 of http. Port 8443 stays, since leaving it out would change the
    // address, and the blank in a path is kept as it is and not encoded.
    const Case cases[] = {
        {QString(), QString()},
        {QStringLiteral("file:///C:\\docs\\a.html"), QStringLiteral("file:///C:/docs/a.html")},
        {file, QStringLiteral("file:///") + file},
        {QStringLiteral("example.com/a b"), QStringLiteral("http://example.com/a b")},
        {QStringLiteral("http://user:pw@example.com:80/p?q=1#top"), QStringLiteral("http://example.com/p?q=1#top")},
        {QStringLiteral("https://example.com:8443/x"), QStringLiteral("https://example.com:8443/x")},
    };
    for (const Case& c : cases) {
        com->SetExternalURL(c.in);
        EXPECT_EQ(com->ExternalURL(), c.out) << c.in.toStdString();
    }
    Q_UNUSED(backslashed);
}

TEST(ComponentSetters, ZOrderContainmentAndTheWayUp)
{
    Page page;
    TWireComponent* a = page.Add();
    TWireComponent* b = page.Add();
    TWireComponent* c = page.Add();
    // A step beyond either end changes nothing: the component neither wraps round to the other end
    // nor raises.
    a->SendBackwardSelf(-1); // already at the bottom
    c->BringForwardSelf(1);  // already on top
    EXPECT_EQ(page.Root->Items(), (QList<TWireComponent*>{a, b, c}));
    // Lists run from bottom to top. From a b c, moving a to the front gives b c a, one step back
    // gives b a c, and sending c to the back gives c b a.
    a->BringtoFrontSelf();
    EXPECT_EQ(page.Root->Items(), (QList<TWireComponent*>{b, c, a}));
    EXPECT_EQ(a->ZOrder(), 2);
    // Qt paints siblings by their z value, so it has to follow the index or the picture would
    // disagree with the list.
    EXPECT_EQ(a->zValue(), 2);
    a->SendBackwardSelf(-1);
    EXPECT_EQ(page.Root->Items(), (QList<TWireComponent*>{b, a, c}));
    c->SendToBackSelf();
    EXPECT_EQ(page.Root->Items(), (QList<TWireComponent*>{c, b, a}));

    // With a parent the factory returns a plain pointer, because the parent owns the child; group,
    // inner and leaf go with the page and must not be deleted here.
    auto* group = static_cast<TWireGroup*>(TWireFactory::CreateComponent(QStringLiteral("__group__"), page.Root.get(), &page.Layer, -1));
    auto* inner = static_cast<TWireGroup*>(TWireFactory::CreateComponent(QStringLiteral("__group__"), group, &page.Layer, -1));
    TWireComponent* leaf = TWireFactory::CreateComponent(QStringLiteral("TestKind"), inner, &page.Layer, -1);
    // The path runs from the outermost group inward and names neither the root group nor the
    // component itself. A component directly in the root therefore has an empty path.
    EXPECT_EQ(leaf->GetGroupPathToRootGroup(), group->ID() + QLatin1Char(',') + inner->ID());
    EXPECT_EQ(a->GetGroupPathToRootGroup(), QString());
    // The search climbs past inner and group until it reaches the root, not just to the nearest
    // parent.
    EXPECT_EQ(leaf->GetGroupGroup(), page.Root.get());
    // Masters and pop-up menus are accepted by the root group and refused by a nested one, while
    // an ordinary label may go into a nested group.
    EXPECT_TRUE(page.Root->CanContainComType(QStringLiteral("Master")));
    EXPECT_FALSE(group->CanContainComType(QStringLiteral("Master")));
    EXPECT_TRUE(page.Root->CanContainComType(QStringLiteral("PopupMenu")));
    EXPECT_FALSE(group->CanContainComType(QStringLiteral("PopupMenu")));
    EXPECT_TRUE(group->CanContainComType(QStringLiteral("Label")));

    // A component whose chain ends in no root group.
    std::unique_ptr<TWireGroup> loose(CreateWireComponent<TWireGroup>(nullptr, QStringLiteral("__group__"), &page.Layer, -1));
    // Gives the group an ID other than the one a page's root carries, so the climb from the orphan
    // runs out of parents without finding a root.
    loose->_ResetID_(QStringLiteral("NOT-ROOT"));
    std::unique_ptr<TWireComponent> orphan(CreateWireComponent<TTestKindCom>(loose.get(), QStringLiteral("TestKind"), &page.Layer, -1));
    EXPECT_THROW(orphan->GetGroupGroup(), Exception);
    orphan.reset(); // leaves the group's children before the group goes

    // The factory's result has one owner: the parent it joined, or the caller.
    EXPECT_THROW(TWireFactory::CreateComponent(QStringLiteral("TestKind"), page.Root.get(), &page.Layer, -2), Exception);
    EXPECT_THROW(TWireFactory::CreateComponent(QStringLiteral("TestKind"), nullptr, &page.Layer, -1), Exception);
    const int before = page.Root->Count();
    // Without a parent argument the factory hands over a unique_ptr: the component belongs to no
    // group and the root's count does not move.
    std::unique_ptr<TWireComponent> own = TWireFactory::CreateComponent(QStringLiteral("TestKind"), &page.Layer);
    ASSERT_TRUE(own);
    EXPECT_EQ(own->ParentGroup(), nullptr);
    EXPECT_EQ(page.Root->Count(), before);
}

TEST(ComponentLinksAndEntries, MembersStayAlignedAndAnswerQueries)
{
    Page page(TWirePlatform::WtMobile);
    TWireComponent* com = page.Add();
    TWireComponent* target = page.Add();
    com->SetSize(QSizeF(80, 30));
    TWireLinkArea area;
    // The area covers the whole component, so a point inside the component is also inside the
    // link.
    area.SetCoords(0, 0, 80, 30);
    com->Links()->Item(0)->FArea.Assign(area);
    com->Links()->Item(0)->SetTargetPageID(QStringLiteral("PAGE-9"));
    // Links and entries are paired by index: entry 0 takes over the area of link 0, and an index
    // beyond the lists raises std::out_of_range.
    com->SyncEntryAreaFromLink(0);
    EXPECT_EQ(com->InteractiveEntries()->Item(0)->FArea.Right, 80);
    EXPECT_THROW(com->SyncEntryAreaFromLink(3), std::out_of_range);

    TInteractiveEntry* entry = com->InteractiveEntries()->Item(0);
    EXPECT_THROW(com->AddInteractiveCmd(nullptr, QStringLiteral("atClick"), target, QStringLiteral("Move"), true),
                 Exception);
    // The record says where the command ended up: the entry's index, the target created for it and
    // the command itself. The last argument arrives as the command's checked mark.
    const TInteractiveRecord rec = com->AddInteractiveCmd(entry, QStringLiteral("atClick"), target, QStringLiteral("Move"), true);
    ASSERT_TRUE(rec.Command);
    EXPECT_EQ(rec.EntryIndex, 0);
    EXPECT_EQ(rec.Target->FTargetID, target->ID());
    EXPECT_EQ(rec.Command->GetValue(QStringLiteral("ByX")).toInt(), 200); // a copy of the target's default
    EXPECT_TRUE(rec.Command->FIsChecked);

    TTriggerRecord trigger;
    // The point (10,10) lies inside the area of 80 by 30 that link and entry now share, so both
    // are found.
    com->FillTrigger(trigger, QPointF(10, 10));
    EXPECT_EQ(trigger.Link, com->Links()->Item(0));
    EXPECT_EQ(trigger.Entry, entry);
    EXPECT_TRUE(com->HasPageLinkOrComInteraction(trigger));

    // An empty ID must not be taken as matching everything: the link to PAGE-9 survives it. The
    // matching ID clears the target page and the area but leaves the link in the list, so the
    // lists stay paired.
    com->EmptyLink(QString());
    EXPECT_EQ(com->Links()->Item(0)->TargetPageID(), QStringLiteral("PAGE-9"));
    com->EmptyLink(QStringLiteral("PAGE-9"));
    EXPECT_TRUE(com->Links()->Item(0)->TargetPageID().isEmpty());
    EXPECT_TRUE(com->Links()->Item(0)->FArea.IsZero());

    // An entry counts as valid only while it has something to act on; removing its one target
    // makes it invalid without removing the entry.
    com->RemoveInteractiveTargetByID(target->ID());
    EXPECT_FALSE(entry->IsValidEntry());
    com->ClearInteractiveDatas();
    // Clearing the interactions does not leave the list empty. One entry remains, still covering
    // the width of 80, so link 0 keeps its partner.
    EXPECT_EQ(com->InteractiveEntries()->Count(), 1);
    EXPECT_EQ(com->InteractiveEntries()->Item(0)->FArea.Right, 80);

    std::vector<std::unique_ptr<TEventReco>> events;
    com->QueryInteractiveEventsSupported(events, nullptr);
    QStringList types;
    for (const auto& e : events)
        types << e->EventType;
    EXPECT_EQ(types, (QStringList{"atClick", "atLongPress", "atLoad"}));
    Page web(TWirePlatform::WtWeb);
    // The vector from the mobile query is passed in again without being cleared. Finding just the
    // web events afterwards shows that the query replaces the content and does not append to it.
    web.Add()->QueryInteractiveEventsSupported(events, nullptr);
    types.clear();
    for (const auto& e : events)
        types << e->EventType;
    EXPECT_EQ(types, (QStringList{"atClick", "atRightClick", "atDoubleClick", "atLoad"}));

    target->SetIsSupportSetAsTarget(false);
    // The answer is the reason for a refusal, so an empty text means that the target is allowed.
    EXPECT_FALSE(com->QueryCanSetAsInteractiveTarget(entry, QStringLiteral("atClick"), target, QStringLiteral("Move")).isEmpty());
    target->SetIsSupportSetAsTarget(true);
    EXPECT_TRUE(com->QueryCanSetAsInteractiveTarget(entry, QStringLiteral("atClick"), target, QStringLiteral("Move")).isEmpty());
}

TEST(ComponentPropertiesByName, PickerModelsAndObjectsWithoutValueForm)
{
    Page page;
    auto* com = static_cast<TTestKindCom*>(page.Add());
    // A picker passes the name of its first enumeration or set value, whatever comes before.
    EXPECT_EQ(com->GetComponentPropValue(QStringLiteral("Shape")).toString(), QStringLiteral("ShCircle"));
    EXPECT_EQ(com->GetComponentPropValue(QStringLiteral("Styles")).toString(), QStringLiteral("[StBold,StUnderline]"));
    com->SetComponentPropValue(QStringLiteral("shape"), QStringLiteral("shstar"));
    EXPECT_EQ(com->Shape()->Shape, TTestShapeEnum::ShStar);
    // The text may contain blanks and name the values in any order; the result is a set, so the
    // comparison does not depend on the order.
    com->SetComponentPropValue(QStringLiteral("Styles"), QStringLiteral("[StItalic, StBold]"));
    EXPECT_EQ(com->Styles()->Styles, TTestStylesEnum::TStyles(TTestStylesEnum::StBold) | TTestStylesEnum::StItalic);
    EXPECT_EQ(com->PickerAssignments, 2); // each write assigned the model again
    // Names the type does not know change nothing and do not escape.
    com->SetComponentPropValue(QStringLiteral("Styles"), QStringLiteral("[StBold,Nope]"));
    com->SetComponentPropValue(QStringLiteral("Shape"), QStringLiteral("Hexagon"));
    EXPECT_EQ(com->Styles()->Styles, TTestStylesEnum::TStyles(TTestStylesEnum::StBold) | TTestStylesEnum::StItalic);
    EXPECT_EQ(com->Shape()->Shape, TTestShapeEnum::ShStar);
    EXPECT_EQ(com->PickerAssignments, 2);
    // An empty pair of brackets is a valid value, the set with nothing in it, unlike the unknown
    // names above.
    com->SetComponentPropValue(QStringLiteral("Styles"), QStringLiteral("[]"));
    EXPECT_EQ(com->GetComponentPropValue(QStringLiteral("Styles")).toString(), QStringLiteral("[]"));

    // An object with no value form gives nothing and leaves the error in the log; an
    // unknown name logs nothing.
    TLogCapture log;
    EXPECT_FALSE(com->GetComponentPropValue(QStringLiteral("Helper")).isValid());
    EXPECT_FALSE(com->GetComponentPropValue(QStringLiteral("NoSuchProperty")).isValid());
    com->SetComponentPropValue(QStringLiteral("Helper"), 1); // left alone
    EXPECT_EQ(log.Messages(),
              QStringList{QStringLiteral("GetComponentPropValue error: TypeID = TestKind PropName = Helper")});
    // The factory logs a type it does not know before it raises.
    EXPECT_THROW(page.Add(QStringLiteral("NoSuchKind")), Exception);
    // The capture was not cleared, so the Helper message is the first entry and the factory's is
    // the second. The assertion also makes sure that last() has something to return.
    ASSERT_EQ(log.Messages().size(), 2);
    EXPECT_EQ(log.Messages().last(), QStringLiteral("NoSuchKind not found"));
}

TEST(ComponentTexts, CaptionsAndRefusalsComeFromTheMessageTable)
{
    // Called directly because the message table is read before the first Page of this test exists.
    EnsureComponentEnvironment();
    // The start language is the built-in English pack.
    EXPECT_EQ(MessageTexts[msgStateMouseOver], QStringLiteral("Mouse over"));
    EXPECT_EQ(MessageTexts[msgEventLongPress], QStringLiteral("Long press"));

    // These replacements are in place before the component is made and cannot be mistaken for the
    // English texts, so a caption not taken from the table would show.
    const MessageOverride over(msgStateMouseOver, QStringLiteral("Survol"));
    const MessageOverride load(msgEventLoad, QStringLiteral("Au chargement"));
    const MessageOverride link(msgLink, QStringLiteral("Lien"));
    Page page;
    TWireComponent* com = page.Add();
    ASSERT_EQ(com->StatesSupported().size(), 2u);
    EXPECT_EQ(com->StatesSupported()[0].StateType, QStringLiteral("state_mouseOver"));
    EXPECT_EQ(com->StatesSupported()[0].Caption, QStringLiteral("Survol"));
    EXPECT_EQ(com->StatesSupported()[1].Caption, MessageTexts[msgStateMouseDown]);
    {
        // A language chosen after the component was made captions its states too.
        const MessageOverride later(msgStateMouseDown, QStringLiteral("Appui"));
        EXPECT_EQ(com->StatesSupported()[1].StateType, QStringLiteral("state_mouseDown"));
        EXPECT_EQ(com->StatesSupported()[1].Caption, QStringLiteral("Appui"));
    }
    // The title of the empty link comes from the table as well. The links are first asked for
    // here, while the replacement is in force.
    EXPECT_EQ(com->Links()->Item(0)->FTitle, QStringLiteral("Lien"));

    std::vector<std::unique_ptr<TEventReco>> events;
    com->QueryInteractiveEventsSupported(events, nullptr);
    QStringList captions;
    for (const auto& e : events)
        captions << e->EventCaption;
    EXPECT_EQ(captions, (QStringList{MessageTexts[msgEventClick], MessageTexts[msgEventRightClick],
                                     MessageTexts[msgEventDoubleClick], QStringLiteral("Au chargement")}));

    // A target that accepts clicks only: the click stays, and so does the event the source
    // keeps offered whatever the target.
    TWireComponent* clickOnly = page.Add(QStringLiteral("ClickOnlyTarget"));
    // The target narrows the offer: right click and double click disappear because this target
    // does not accept them.
    com->QueryInteractiveEventsSupported(events, clickOnly);
    EXPECT_EQ(EventTypes(events), (QStringList{"atClick", "atLoad"}));
    // With the roles exchanged all four events return, so the restriction applies to this
    // component as a target and not as a source.
    clickOnly->QueryInteractiveEventsSupported(events, com);
    EXPECT_EQ(EventTypes(events), (QStringList{"atClick", "atRightClick", "atDoubleClick", "atLoad"}));

    // Refusals: a component that cannot be a target, and a pop-up panel that an entry
    // already opens on that event (named by the source, and by the entry when there are
    // several).
    TInteractiveEntry* entry = com->InteractiveEntries()->Item(0);
    clickOnly->SetIsSupportSetAsTarget(false);
    EXPECT_EQ(com->QueryCanSetAsInteractiveTarget(entry, QStringLiteral("atClick"), clickOnly, QStringLiteral("Move")),
              MessageTexts[msgInteractionNotSuportAsTarget]);
    TWireComponent* popup = page.Add(QStringLiteral("PopupPanel"));
    EXPECT_TRUE(com->QueryCanSetAsInteractiveTarget(entry, QStringLiteral("atClick"), popup, QStringLiteral("Move")).isEmpty());
    // Before this command the panel was an allowed target. From now on any further use of it on
    // atClick is refused, even from the same entry and with a different command, while atLoad
    // remains free.
    com->AddInteractiveCmd(entry, QStringLiteral("atClick"), popup, QStringLiteral("Change Visibility"), true);
    const QString unique = MessageTexts[msgInteractionNotSupportPopupPanelUnique].arg(com->DisplayName());
    EXPECT_EQ(com->QueryCanSetAsInteractiveTarget(entry, QStringLiteral("atClick"), popup, QStringLiteral("Move")), unique);
    EXPECT_TRUE(com->QueryCanSetAsInteractiveTarget(entry, QStringLiteral("atLoad"), popup, QStringLiteral("Move")).isEmpty());
    entry->FTitle = QStringLiteral("Top half");
    // The second entry is what changes the wording. With a single entry the component's name is
    // enough; with two, the text must also say which entry holds the panel.
    com->AddEntry();
    EXPECT_EQ(com->QueryCanSetAsInteractiveTarget(entry, QStringLiteral("atClick"), popup, QStringLiteral("Move")),
              MessageTexts[msgInteractionNotSupportPopupPanelUniqueEntry].arg(com->DisplayName(), QStringLiteral("Top half")));
    // Without this check a text lacking its second placeholder would pass unnoticed: both sides of
    // the comparison above would leave out the entry's title and still be equal.
    EXPECT_TRUE(MessageTexts[msgInteractionNotSupportPopupPanelUniqueEntry].contains(QStringLiteral("%2")));
}

TEST(ComponentOptions, LinkFlagsAndTransitionFollowTheOptions)
{
    EnsureComponentEnvironment();
    TWorkerData* worker = GetAppOption()->Worker;
    // The worker's options are shared by all pages, so the old values are kept here and written
    // back at the end.
    const bool oldFlag = worker->IsShowComLinkFlag;
    const TWireLinkAnimateType oldAnimate = worker->LastLinkAnimateType;
    worker->IsShowComLinkFlag = false;
    worker->LastLinkAnimateType = TWireLinkAnimateType::AmFade;
    // Components see a change once it is published.
    {
        Page page;
        EXPECT_EQ(page.Add()->LinkFlagVisible(), oldFlag);
    }
    // Publishing is a step of its own: the fields were changed above, but the component made in
    // the block before still answered with the old flag.
    PublishComponentOptions();
    // The child column is the transition a new component starts with: the user's last choice on
    // mobile and pad, none on web and desktop.
    struct Case { TWirePlatform platform; TWireLinkAnimateType child; };
    for (const Case c : {Case{TWirePlatform::WtMobile, TWireLinkAnimateType::AmFade},
                         Case{TWirePlatform::WtPad, TWireLinkAnimateType::AmFade},
                         Case{TWirePlatform::WtWeb, TWireLinkAnimateType::AmNone},
                         Case{TWirePlatform::WtDesktop, TWireLinkAnimateType::AmNone}}) {
        Page page(c.platform);
        TWireComponent* com = page.Add();
        com->SetSize(QSizeF(20, 20));
        com->Links()->Item(0)->FArea.SetCoords(0, 0, 20, 20);
        EXPECT_FALSE(com->LinkFlagVisible());
        EXPECT_FALSE(com->InteractiveFlagVisible());
        EXPECT_FALSE(com->RemarkFlagVisible());
        EXPECT_EQ(com->Links()->Animate(), c.child);
        // The link added after the setting keeps its own until it is picked (or the setting
        // is written again); a picked link takes the component's transition.
        TTriggerRecord trigger;
        com->FillTrigger(trigger, QPointF(1, 1));
        // The point (1,1) is inside the area already, so the missing target page is the one reason
        // that no link is found. Setting the target makes the same query succeed.
        EXPECT_FALSE(trigger.Link); // no target yet
        com->Links()->Item(0)->SetTargetPageID(QStringLiteral("P"));
        com->FillTrigger(trigger, QPointF(1, 1));
        ASSERT_TRUE(trigger.Link);
        EXPECT_EQ(trigger.Link->FAnimate, c.child);
        // A page's root group keeps the last transition the user chose.
        EXPECT_EQ(page.Root->Links()->Animate(), TWireLinkAnimateType::AmFade);
    }
    worker->IsShowComLinkFlag = oldFlag;
    worker->LastLinkAnimateType = oldAnimate;
    // Writing the fields back is not enough; without publishing them, later components would go on
    // using the values of this test.
    PublishComponentOptions();
    Page page;
    EXPECT_EQ(page.Add()->LinkFlagVisible(), oldFlag);
}

TEST(ComponentLinksAndEntries, FirstUseFindsTheEmptyItemsOfCreationTime)
{
    // One component is asked for its links and entries as soon as it is made, the other
    // only after its size and options changed: both hold the same single empty items,
    // covering the component as it was made.
    Page page(TWirePlatform::WtMobile);
    TWireComponent* early = page.Add();
    TWireLinks* earlyLinks = early->Links();
    TInteractiveEntries* earlyEntries = early->InteractiveEntries();
    TWireComponent* late = page.Add();
    // Taken before the resize below. The empty items must match this rectangle, not the size the
    // component has when it is first asked.
    const QRectF made(QPointF(0, 0), late->Size());
    for (TWireComponent* c : {early, late})
        c->SetSize(QSizeF(made.width() + 70, made.height() + 30));
    TWorkerData* worker = GetAppOption()->Worker;
    const TWireLinkAnimateType oldAnimate = worker->LastLinkAnimateType;
    // Picks a transition certain to differ from the current one, whatever that is. Otherwise the
    // comparison of the two components could succeed without the option having changed at all.
    worker->LastLinkAnimateType = oldAnimate == TWireLinkAnimateType::AmFade ? TWireLinkAnimateType::AmNone
                                                                             : TWireLinkAnimateType::AmFade;
    PublishComponentOptions();
    // The late component is asked for its links here for the first time, after both its size and
    // the options have moved on.
    ASSERT_EQ(late->Links()->Count(), 1);
    ASSERT_EQ(late->InteractiveEntries()->Count(), 1);
    EXPECT_EQ(earlyLinks->Count(), 1);
    const TWireLink* a = earlyLinks->Item(0);
    const TWireLink* b = late->Links()->Item(0);
    EXPECT_TRUE(b->TargetPageID().isEmpty());
    EXPECT_EQ(b->FLinkType, TWireLinkType::ltPageLink);
    EXPECT_EQ(b->FArea.Coords(), a->FArea.Coords());
    // Comparing the two areas with each other would not be enough, since both might have grown
    // with the component. This ties them to the size at creation, without the extra 70 by 30.
    EXPECT_EQ(b->FArea.Coords(), made);
    // The late links must show the transition that was in force when the component was made,
    // although a different one has been published since.
    EXPECT_EQ(late->Links()->Animate(), earlyLinks->Animate());
    EXPECT_EQ(late->Links()->AnimateDuration(), earlyLinks->AnimateDuration());
    EXPECT_EQ(late->InteractiveEntries()->Item(0)->FArea.Coords(), earlyEntries->Item(0)->FArea.Coords());
    EXPECT_EQ(late->InteractiveEntries()->Item(0)->FArea.Coords(), made);
    EXPECT_FALSE(late->InteractiveEntries()->Item(0)->IsValidEntry());
    worker->LastLinkAnimateType = oldAnimate;
    PublishComponentOptions();

    // A link added to a component never asked joins the empty one.
    TWireComponent* added = page.Add();
    // Adding first creates the pending empty link and then appends, so the new link is at index 1
    // and not at 0.
    added->AddLink(QStringLiteral("PAGE-1"));
    ASSERT_EQ(added->Links()->Count(), 2);
    EXPECT_TRUE(added->Links()->Item(0)->TargetPageID().isEmpty());
    EXPECT_EQ(added->Links()->Item(1)->TargetPageID(), QStringLiteral("PAGE-1"));
}

TEST(ComponentLinksAndEntries, ReadAndWrittenAsTheElementHoldsThem)
{
    Page page;
    pugi::xml_document doc;
    // The element is 50 by 20 and its links share it as two halves. The coordinates are left, top,
    // right and bottom: (0,0,25,20) is the left half and (25,0,50,20) the right one.
    doc.load_string(R"x(<control controlID="C1" controlTypeID="TestKind" x="0" y="0" w="50" h="20" zOrder="0">)x"
                    R"x(<links eventType="AtClick" animate="AmNone" animateAutoDelay="0" animateDuration="300">)x"
                    R"x(<link targetPageID="P1" linkType="ltPageLink" isApplyIncludePage="False" title="A">)x"
                    R"x(<area shape="0" alt="" ID="{A}" coords="(0,0,25,20)"/></link>)x"
                    R"x(<link targetPageID="P2" linkType="ltPageLink" isApplyIncludePage="False" title="B">)x"
                    R"x(<area shape="0" alt="" ID="{B}" coords="(25,0,50,20)"/></link></links></control>)x");
    TWireComponent* read = page.Read(doc.child("control"));
    ASSERT_EQ(read->Links()->Count(), 2); // the element's links only, no empty one before them
    EXPECT_EQ(read->Links()->Item(1)->TargetPageID(), QStringLiteral("P2"));
    EXPECT_EQ(read->Links()->AnimateDuration(), 300);
    EXPECT_EQ(read->InteractiveEntries()->Count(), 1); // none in the element: the empty one

    // Written again, the links come back; a component whose links and entries were never
    // asked for writes neither.
    pugi::xml_document out;
    read->PropertyToXML(out.append_child("control"));
    // The range pugixml returns has no size of its own, so its elements are counted from begin to
    // end.
    EXPECT_EQ(std::distance(out.child("control").child("links").children("link").begin(),
                            out.child("control").child("links").children("link").end()),
              2);
    // The entries were asked for a few lines above, so the empty one exists by now; it is still
    // not written, as it holds no interaction.
    EXPECT_FALSE(out.child("control").child("interactiveData"));
    TWireComponent* plain = page.Add();
    pugi::xml_document plainOut;
    plain->PropertyToXML(plainOut.append_child("control"));
    EXPECT_FALSE(plainOut.child("control").child("links"));
    EXPECT_FALSE(plainOut.child("control").child("interactiveData"));
    // Reading an element without links keeps the links a component has.
    plain->Links()->Item(0)->SetTargetPageID(QStringLiteral("P9"));
    plain->Links()->Item(0)->FArea.SetCoords(0, 0, 10, 10);
    pugi::xml_document again;
    plain->PropertyToXML(again.append_child("control"));
    // Only the links are taken out and the rest of the element stays as written, so their absence
    // is the one thing the component can react to.
    again.child("control").remove_child("links");
    plain->XMLToProperty(again.child("control"));
    ASSERT_EQ(plain->Links()->Count(), 1);
    EXPECT_EQ(plain->Links()->Item(0)->TargetPageID(), QStringLiteral("P9"));
}

TEST(ComponentStates, ListMadeOnFirstUseAndEmptiedByAnElementWithoutStates)
{
    Page page;
    TWireComponent* com = page.Add();
    // StatesSupported lists the states a kind knows, while States holds the values set for them.
    // Asking for the first must not bring the second into being, which the XML written below
    // confirms.
    ASSERT_EQ(com->StatesSupported().size(), 2u);
    EXPECT_EQ(com->StatesSupported()[0].StateType, kStateMouseOver);
    EXPECT_EQ(com->StatesSupported()[0].Caption, MessageTexts[msgStateMouseOver]);
    EXPECT_EQ(com->StatesSupported()[1].StateType, kStateMouseDown);
    EXPECT_EQ(com->StatesSupported()[1].Caption, MessageTexts[msgStateMouseDown]);

    // A component never asked writes no states and reads an element without them.
    pugi::xml_document plain;
    com->PropertyToXML(plain.append_child("control"));
    EXPECT_FALSE(plain.child("control").child("states"));
    com->XMLToProperty(plain.child("control"));
    // After reading, the list exists, is empty and is tied to this component. That differs from
    // the links, which survive an element that does not mention them.
    ASSERT_TRUE(com->States());
    EXPECT_EQ(com->States()->SourceCom(), com);
    EXPECT_EQ(com->States()->Count(), 0);

    // One value for one state: the component is hidden while the mouse is over it. It is enough to
    // make the list worth writing.
    TWireComState over(QStringLiteral("IsShow"), kStateMouseOver);
    over.SetValue(false);
    over.SetIsChecked(true);
    com->States()->UpdateItem(&over);
    pugi::xml_document withStates;
    // Has to be written before the next read, which empties the list; the last step then brings
    // the state back from this document.
    com->PropertyToXML(withStates.append_child("control"));
    EXPECT_TRUE(withStates.child("control").child("states"));
    // Reading an element without states leaves none, whatever the component had.
    com->XMLToProperty(plain.child("control"));
    EXPECT_EQ(com->States()->Count(), 0);
    com->XMLToProperty(withStates.child("control"));
    EXPECT_EQ(com->States()->Count(), 1);
}

TEST(ComponentPropertiesByName, PickerValuesDeclaredWithANamespaceTypeAreFound)
{
    // The text pickers name their enumeration and set without its namespace, which the
    // meta system alone cannot place: found by the types' own registration.
    const struct {
        const QMetaObject* meta;
        const char* prop;
        bool isFlag;
        int value;
        const char* key;
    } cases[] = {
        {&TTextHAlignEnum::staticMetaObject, "TextAlign", false, 1, "HaCenter"},
        {&TTextVAlignEnum::staticMetaObject, "TextVAlign", false, 2, "VaBottom"},
        {&TFontStylesEnum::staticMetaObject, "FontStyles", true, 0x2, "fsItalic"},
    };
    for (const auto& c : cases) {
        // The lookup goes from name to index to property and then to the enumeration. The
        // assertion on the next line stops the test before an invalid one is asked for its keys.
        const QMetaEnum e = PropertyEnum(c.meta->property(c.meta->indexOfProperty(c.prop)));
        ASSERT_TRUE(e.isValid()) << c.prop;
        EXPECT_EQ(e.isFlag(), c.isFlag) << c.prop;
        EXPECT_STREQ(e.valueToKey(c.value), c.key) << c.prop;
    }
    EXPECT_FALSE(PropertyEnum(TWireComponent::staticMetaObject.property(
                                  TWireComponent::staticMetaObject.indexOfProperty("Alpha100")))
                     .isValid())
        << "an object property has none";
}

// The hooks and the pointer's state are made only when used: a new component answers as
// one with nothing set, a hook cleared by an empty function or nullptr is not called, and
// a set one is.
TEST(ComponentConstruction, HooksAndPointerStateAnswerAsUnsetUntilSet)
{
    // The first half asks a fresh component for its hooks and pointer state; the second sets and
    // clears one hook repeatedly and counts which functions run on deletion.
    Page page;
    TWireComponent* com = page.Add();
    EXPECT_FALSE(com->OnBeforeDestroy);
    EXPECT_FALSE(com->OnPropChanged);
    EXPECT_FALSE(com->OnTriggerLinkEvent);
    EXPECT_EQ(com->MousePos(), QPointF());
    EXPECT_EQ(com->LongPressTimer(), nullptr);
    EXPECT_FALSE(com->IsIgnoreLongPress());
    com->SetIsIgnoreLongPress(true);
    EXPECT_TRUE(com->IsIgnoreLongPress());

    // Both components are deleted within the test, while the counter their hooks refer to still
    // exists; the page itself is destroyed after the counter.
    int destroyed = 0;
    com->OnBeforeDestroy = [&](TWireComponent*) { ++destroyed; };
    EXPECT_TRUE(com->OnBeforeDestroy);
    com->OnBeforeDestroy = std::function<void(TWireComponent*)>();
    EXPECT_FALSE(com->OnBeforeDestroy);
    com->OnBeforeDestroy = [&](TWireComponent*) { destroyed += 10; };
    com->OnBeforeDestroy = nullptr;
    EXPECT_FALSE(com->OnBeforeDestroy);
    // The amounts tell the outcomes apart: 1 for the right component, 100 for a wrong one, and 10
    // if the cleared hook had survived. The total of 1 rules out the others.
    com->OnBeforeDestroy = [&](TWireComponent* ACom) { destroyed += ACom == com ? 1 : 100; };
    TWireComponent* other = page.Add();
    other->OnBeforeDestroy = [&](TWireComponent*) { destroyed += 1000; };
    delete com;
    EXPECT_EQ(destroyed, 1);
    delete other;
    // 1 from the first component plus 1000 from the second: a hook belongs to the component it was
    // set on and runs once.
    EXPECT_EQ(destroyed, 1001);
}

// Scale, angle, rotation centre and size in any order give the item the transform they
// describe: scaled about its position, turned about the centre of its size as it is now.
TEST(ComponentGeometry, ScaleAngleAndCentreInAnyOrderGiveTheirTransform)
{
    // One setter call. A and B are width and height for a size or x and y for a centre; the other
    // kinds use A alone.
    struct Step {
        enum Kind { Size, Angle, ScaleX, ScaleY, Centre } What;
        double A, B;
    };
    struct Case {
        const char* Name;
        std::vector<Step> Steps;
    };
    // The cases vary the order on purpose. An origin worked out when the angle is set would be out
    // of date after a later resize, and one set while unturned must still count when the turn
    // comes.
    const std::vector<Case> cases{
        {"plain", {}},
        {"resized, unturned", {{Step::Size, 80, 30}}},
        {"turned after a resize", {{Step::Size, 80, 30}, {Step::Angle, 90, 0}}},
        {"resized after a turn", {{Step::Angle, 30, 0}, {Step::Size, 80, 30}}},
        {"turned back to zero, then resized", {{Step::Angle, 45, 0}, {Step::Angle, 0, 0}, {Step::Size, 60, 50}}},
        {"scaled, then unscaled and turned", {{Step::ScaleX, 2, 0}, {Step::ScaleY, 3, 0}, {Step::ScaleX, 1, 0},
                                              {Step::ScaleY, 1, 0}, {Step::Size, 70, 20}, {Step::Angle, 15, 0}}},
        {"centre moved while unturned", {{Step::Centre, 0, 1}, {Step::Size, 40, 40}, {Step::Angle, 90, 0}}},
    };
    for (const Case& c : cases) {
        Page page;
        TWireComponent* com = page.Add();
        com->SetSize(QSizeF(100, 40));
        com->SetPoisition(10, 20);
        // Track what has been asked for, starting from the values of a new component: scale 1, no
        // angle, and the centre in the middle at (0.5,0.5).
        double sx = 1, sy = 1, angle = 0;
        QPointF centre(0.5, 0.5);
        for (const Step& s : c.Steps) {
            switch (s.What) {
            case Step::Size: com->SetSize(QSizeF(s.A, s.B)); break;
            case Step::Angle: com->SetRotateAngle(float(s.A)); angle = s.A; break;
            case Step::ScaleX: com->SetScaleX(float(s.A)); sx = s.A; break;
            case Step::ScaleY: com->SetScaleY(float(s.A)); sy = s.A; break;
            case Step::Centre: com->SetRotationCenter(QPointF(s.A, s.B)); centre = QPointF(s.A, s.B); break;
            }
        }
        // The centre is a fraction of the size, so it is computed after the last step. Resizing to
        // 80 by 30 after a turn gives (40,15), not the (50,20) of the starting size.
        const QPointF origin(centre.x() * com->Width(), centre.y() * com->Height());
        // QTransform applies the operation added last first: a point is moved so that the centre
        // is at zero, turned, moved back and then scaled. The multiplication below adds the
        // position at the very end, so the scale does not affect it.
        QTransform expected = QTransform::fromScale(sx, sy);
        expected.translate(origin.x(), origin.y());
        expected.rotate(angle);
        expected.translate(-origin.x(), -origin.y());
        expected *= QTransform::fromTranslate(com->pos().x(), com->pos().y());
        // With the centre at (0,1), a size of 40 by 40 and a quarter turn, the origin is (0,40).
        // The corner (0,0) goes to (40,40) and, with the position (10,20), ends at (50,60).
        for (const QPointF p : {QPointF(0, 0), QPointF(com->Width(), 0), QPointF(0, com->Height()),
                                QPointF(com->Width(), com->Height())}) {
            const QPointF got = com->mapToParent(p);
            const QPointF want = expected.map(p);
            EXPECT_NEAR(got.x(), want.x(), 1e-9) << c.Name;
            EXPECT_NEAR(got.y(), want.y(), 1e-9) << c.Name;
        }
        // Qt's own rotation value must agree with the angle last set, including the case that was
        // turned back to zero.
        EXPECT_DOUBLE_EQ(com->rotation(), angle) << c.Name;
    }
}

// Turning goes about the rotation centre however the angle arrives (the property, the range
// the inspector sets, a stored file), and the centre follows later size changes; an unturned
// component maps its own corner onto its position, scaled about it.
TEST(ComponentGeometry, TurnsAboutItsRotationCentreHoweverTheAngleArrives)
{
    Page page;
    // Maps the rotation centre to the page. It is the one point a turn leaves in place, so its
    // position there must not depend on the angle.
    const auto centreOnPage = [](TWireComponent* c) {
        return c->mapToParent(QPointF(c->RotationCenter().x() * c->Width(), c->RotationCenter().y() * c->Height()));
    };
    const auto near = [](QPointF a, QPointF b) { return std::abs(a.x() - b.x()) < 1e-4 && std::abs(a.y() - b.y()) < 1e-4; };
    // Three routes to the same quarter turn. They go through different code, so one of them could
    // set the angle and forget to update the origin.
    const struct {
        const char* How;
        std::function<void(TWireComponent*)> Turn;
    } ways[] = {
        {"angle property", [](TWireComponent* c) { c->SetRotateAngle(90); }},
        {"range", [](TWireComponent* c) {
             TRange r(90, -360, 360, 1);
             c->SetRotation(&r);
         }},
        {"stored file", [](TWireComponent* c) {
             pugi::xml_document doc;
             // Position and size repeat what the setters established, so after reading, the angle
             // is the intended difference.
             doc.load_string(R"(<control controlID="T" controlTypeID="TestKind" x="100" y="50" w="80" h="40"><rotation>90</rotation></control>)");
             c->XMLToProperty(doc.child("control"));
         }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.How);
        TWireComponent* c = page.Add();
        c->SetSize(QSizeF(80, 40));
        c->SetPoisition(100, 50);
        c->SetRotationCenter(QPointF(0.25, 0.5));
        EXPECT_EQ(c->mapToParent(QPointF(0, 0)), QPointF(100, 50)); // unturned
        way.Turn(c);
        ASSERT_EQ(c->RotateAngle(), 90);
        for (const double width : {80.0, 120.0}) { // as turned, then the centre follows a new width
            // The first pass does not resize, because a resize could set the origin and hide a
            // turn that had failed to do so.
            if (c->Width() != width)
                c->SetSize(QSizeF(width, 40));
            // With the centre at (0.25,0.5), a width of 80 puts it at (120,70) and a width of 120
            // at (130,70). The fractions are read back from the component because the stored
            // element names no centre.
            const QPointF centre(100 + c->RotationCenter().x() * width, 50 + c->RotationCenter().y() * 40);
            EXPECT_TRUE(near(centreOnPage(c), centre)) << width;
            // A quarter turn clockwise about the centre: the top-left corner goes to the top right.
            const QPointF corner = centre + QPointF(c->RotationCenter().y() * 40, -c->RotationCenter().x() * width);
            EXPECT_TRUE(near(c->mapToParent(QPointF(0, 0)), corner)) << width;
        }
    }
    TWireComponent* scaled = page.Add();
    scaled->SetPoisition(10, 20);
    scaled->SetScaleX(2);
    // Only x is scaled, starting from the component's corner: 10 + 2 * 5 = 20, while y stays 20 +
    // 5 = 25. Scaling about the middle would have moved the corner off the position.
    EXPECT_EQ(scaled->mapToParent(QPointF(5, 5)), QPointF(20, 25));
}
