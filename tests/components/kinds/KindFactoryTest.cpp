/*
 * Checks the table of component kinds and the TWireFactory that builds from it: which identifiers
 * exist, which class each one yields, and how unknown ones fail. Further tests build small
 * component trees on a page and ask whether their members may become a popup panel, a master or a
 * repeater. The last test sends each text kind through its own XML and compares the item index.
 * Every test gets a new fixture with an empty page, but within a test the tree, edit modes and
 * selections build up, so the order of the steps matters.
 */
#include "KindsTestSupport.h"

#include "Tavren/LogCapture.h"
#include "Tavren/Tavren.Error.h"
#include "components/model/UWireGroupExtensions.h"
#include "components/model/UWireTextComponent.h"
#include "components/model/UWorkerCanvas.h"
#include "support/TestSupport.h"

#include <QSet>
#include <pugixml.hpp>
#include <gtest/gtest.h>

namespace {
// A container that, like a scroll area, must become neither a popup panel nor a master.
class TFactoryClosedContainer : public TWireCreateChildableGroup, public ICompositeCom {
    Q_OBJECT
public:
    bool AllowTransToPopup() const override { return false; }
    bool AllowTransToMaster() const override { return false; }
};

// Adds no answers of its own, so the conversion tests see the inherited ones, which must allow
// both popup and master. Q_OBJECT in a source file needs the generated .moc included at the end,
// or the meta-object code would be missing at link time.
class TFactoryOpenContainer : public TWireCreateChildableGroup, public ICompositeCom {
    Q_OBJECT
};

class KindFactoryFixture : public ::testing::Test {
protected:
    void SetUp() override { EnsureKindEnvironment(); }
    // As a member, the page is constructed before SetUp runs, and it is destroyed with the
    // fixture, so components made in one test never reach another.
    KindPageLayer Page;

    // Unlike Page.Add, which goes by the type ID alone, this lets the test pair any class with any
    // type ID. That is how the two local containers can pose as ScrollArea and Panel.
    template <typename T = TWireGroup>
    T* Make(const QString& ATypeID, TWireGroup* AParent)
    {
        return CreateWireComponent<T>(AParent, ATypeID, &Page, -1);
    }
};

TEST_F(KindFactoryFixture, TableHoldsEveryStoredIdentifierOnceAndExactly)
{
    // A set drops duplicates, so equal sizes prove that each identifier occurs once. The fixed 148
    // means that adding or removing a row must be matched here.
    QSet<QString> ids;
    for (const TWireKindRow& r : WireKindTable())
        ids.insert(r.TypeID);
    EXPECT_EQ(ids.size(), WireKindTable().size());
    EXPECT_EQ(ids.size(), 148);
    // Identifiers are matched as stored, with their spaces, brackets, uneven capitals and the
    // spelling "Contexual". Tidying one in the table would make it a different identifier and fail
    // here.
    for (const char* tricky : {"Top ActionBar", "Contexual ActionBar", "Control PopOver", "Avatar(Mobile)",
                               "StatusBar(IOS)", "StatusBar(Android)", "Media_Control", "VerticalScrollbar",
                               "HorizontalScrollBar", "CompositeComboBox", "Triangle", "__group__"})
        EXPECT_TRUE(ids.contains(QString::fromLatin1(tricky))) << tricky;
    const auto classOf = [](const char* id) {
        for (const TWireKindRow& r : WireKindTable())
            if (r.TypeID == QLatin1String(id))
                return r.ClassName;
        // An identifier that is not in the table yields an empty name, which fails the comparisons
        // below instead of going unnoticed.
        return QString();
    };
    // These class names cannot be worked out from the identifier: IconBar maps to a lower-case
    // "bar", and Webcam shares the avatar class.
    EXPECT_EQ(classOf("IconBar"), QStringLiteral("TWireIconbar"));
    EXPECT_EQ(classOf("Webcam"), QStringLiteral("TWireAvatar"));
    EXPECT_EQ(classOf("AvatarEx2"), QStringLiteral("TWireAvatarEx"));
    EXPECT_EQ(classOf("Avatar(Mobile)"), QStringLiteral("TWireAvatarMobile"));
}

TEST_F(KindFactoryFixture, EveryRowIsBuiltAndCreatesItsClass)
{
    // Comparing with an empty list, not just testing for emptiness, makes a failure print the
    // identifiers concerned.
    EXPECT_EQ(UnbuiltWireKindTypeIDs(), QStringList());
    for (const TWireKindRow& r : WireKindTable()) {
        SCOPED_TRACE(r.TypeID.toStdString());
        EXPECT_TRUE(r.Built);
        EXPECT_TRUE(TWireFactory::IsRegistered(r.TypeID));
        TWireComponent* c = Page.Add(r.TypeID);
        ASSERT_NE(c, nullptr);
        // className() gives the nearest class that has Q_OBJECT, so a kind declared without the
        // macro would report its base class and fail here.
        EXPECT_EQ(QString::fromLatin1(c->metaObject()->className()), r.ClassName);
        EXPECT_EQ(c->TypeID(), r.TypeID);
        EXPECT_EQ(c->ParentGroup(), Page.Root.get());
        // The page is not cleared between rows, so this also shows that each component goes behind
        // all those made before it.
        EXPECT_EQ(Page.Root->Items().last(), c);
    }
}

TEST_F(KindFactoryFixture, NearMissesAndTheEmptyIdentifierAreUnknown)
{
    // Capturing must start before the first failing call, as the complete list of messages is
    // compared at the end.
    TLogCapture log;
    QStringList expectedLog;
    // The four differ from real identifiers by case, a trailing space, a leading space and by
    // being empty, so lookup must neither fold case nor trim.
    for (const QString& id : {QStringLiteral("border"), QStringLiteral("Border "), QStringLiteral(" __group__"),
                              QString()}) {
        // The exception text ends with a full stop and the log line does not; for the empty
        // identifier both begin with the space.
        EXPECT_EQ(testsupport::MessageOf<Exception>([&] { Page.Add(id); }), id + QStringLiteral(" not found."))
            << id.toStdString();
        expectedLog << id + QStringLiteral(" not found");
    }
    EXPECT_EQ(log.Messages(), expectedLog);
    // A refused identifier must leave nothing half-made on the page.
    EXPECT_EQ(Page.Root->Count(), 0);
}

TEST_F(KindFactoryFixture, ZOrderPlacesTheNewComponent)
{
    TWireComponent* a = Page.Add(QStringLiteral("Border"));
    TWireComponent* b = Page.Add(QStringLiteral("Border"));
    TWireComponent* first = TWireFactory::CreateComponent(QStringLiteral("__group__"), Page.Root.get(), &Page, 0);
    TWireComponent* beyond = TWireFactory::CreateComponent(QStringLiteral("Border"), Page.Root.get(), &Page, 99);
    // Position 0 turns a, b into first, a, b; position 99 lies past the end and is treated as an
    // append, not an error.
    EXPECT_EQ(Page.Root->Items(), (TWireComList{first, a, b, beyond}));
}

TEST_F(KindFactoryFixture, GroupDisplayNamesAndKindQuestions)
{
    EXPECT_EQ(TWireFactory::GetGroupDisplayName(QStringLiteral("__group__")), QStringLiteral("Group"));
    EXPECT_EQ(TWireFactory::GetGroupDisplayName(QStringLiteral("Master")), QStringLiteral("Master"));
    // RepeaterItem is a group without a display name of its own, so it gets the fallback text and
    // not its identifier.
    EXPECT_EQ(TWireFactory::GetGroupDisplayName(QStringLiteral("RepeaterItem")), QStringLiteral("Unknown..."));
    EXPECT_EQ(TWireFactory::GetComDescription(QStringLiteral("Button")), QString());
    for (const char* id : {"PopupPanel", "HoverPanel", "AlertWindow", "PopupMenu", "SlidingDrawer", "Timer"})
        EXPECT_TRUE(TWireFactory::IsInvisualInteractiveCom(QString::fromLatin1(id))) << id;
    // Near misses, some as long as a listed type.
    for (const char* id : {"Panel", "timer", "StackPanel", "", "PopupMenX", "popupPanel", "HoverPanes", "AlertWindoW",
                           "SlidingDrawers", "Slidingdrawer", "Timers", "PopupPanel "})
        EXPECT_FALSE(TWireFactory::IsInvisualInteractiveCom(QString::fromLatin1(id))) << id;
    EXPECT_TRUE(TWireFactory::IsContentIncludePageLinkCom(QStringLiteral("ContentPanel")));
    EXPECT_FALSE(TWireFactory::IsContentIncludePageLinkCom(QStringLiteral("ContentPanel ")));
    EXPECT_FALSE(TWireFactory::IsContentIncludePageLinkCom(QStringLiteral("Panel")));
}

TEST_F(KindFactoryFixture, PopupAndMasterConversionFollowPlaceAndKind)
{
    // This border sits directly on the page and passes both questions. It is the baseline that the
    // refusals further down are measured against.
    TWireComponent* onPage = Page.Add(QStringLiteral("Border"));
    EXPECT_TRUE(TWireFactory::CanTranstlateToPopup(onPage));
    EXPECT_TRUE(TWireFactory::CanTranstlateToMaster(onPage));

    // Two levels deep inside a group on the page: no master, but a popup panel may be made.
    TWireGroup* outer = Make(QStringLiteral("__group__"), Page.Root.get());
    TWireGroup* inner = Make(QStringLiteral("__group__"), outer);
    TWireComponent* deep = Page.Add(QStringLiteral("Border"), inner);
    EXPECT_FALSE(TWireFactory::CanTranstlateToMaster(deep));
    EXPECT_TRUE(TWireFactory::CanTranstlateToPopup(deep));

    // Inside a popup panel nested in a master.
    TWireGroup* master = Make(QStringLiteral("Master"), Page.Root.get());
    TWireGroup* popup = Make<TWireCanEmptyGroup>(QStringLiteral("PopupPanel"), master);
    TWireComponent* inPopup = Page.Add(QStringLiteral("Border"), popup);
    // The popup panel is the direct parent and the master lies one level further up, so the master
    // is found only by walking up the chain of parents.
    EXPECT_TRUE(TWireFactory::HasPopupParentGroup(inPopup));
    EXPECT_TRUE(TWireFactory::HasMasterParent(inPopup));
    EXPECT_FALSE(TWireFactory::CanTranstlateToPopup(inPopup));
    // Inside a master only.
    TWireComponent* inMaster = Page.Add(QStringLiteral("Border"), master);
    EXPECT_FALSE(TWireFactory::HasPopupParentGroup(inMaster));
    EXPECT_FALSE(TWireFactory::CanTranstlateToPopup(inMaster));
    // The master is asked about itself here, not about its content: it can be turned neither into
    // a popup panel nor into another master.
    EXPECT_FALSE(TWireFactory::CanTranstlateToPopup(master));
    EXPECT_FALSE(TWireFactory::CanTranstlateToMaster(master));
    EXPECT_FALSE(TWireFactory::HasMasterParent(onPage));

    // A composite kind answers for itself.
    auto* closed = Make<TFactoryClosedContainer>(QStringLiteral("ScrollArea"), Page.Root.get());
    auto* open = Make<TFactoryOpenContainer>(QStringLiteral("Panel"), Page.Root.get());
    // Both containers lie directly on the page, where a plain border is allowed both conversions,
    // so the refusal comes from the container's own answers.
    EXPECT_FALSE(TWireFactory::CanTranstlateToPopup(closed));
    EXPECT_FALSE(TWireFactory::CanTranstlateToMaster(closed));
    EXPECT_TRUE(TWireFactory::CanTranstlateToPopup(open));
    EXPECT_TRUE(TWireFactory::CanTranstlateToMaster(open));

    // The component's own flag and repeat ID.
    onPage->SetIsCanTransToOtherCom(false);
    EXPECT_FALSE(TWireFactory::CanTranstlateToPopup(onPage));
    EXPECT_FALSE(TWireFactory::CanTranstlateToMaster(onPage));
    // A new border is needed, since onPage is already refused by its flag and could not show the
    // effect of the repeat ID.
    TWireComponent* cell = Page.Add(QStringLiteral("Border"));
    cell->SetRepeatID(QStringLiteral("r1"));
    EXPECT_FALSE(TWireFactory::CanTranstlateToPopup(cell));
    // Hidden-until-opened kinds never become masters.
    TWireGroup* drawer = Make<TWireCanEmptyGroup>(QStringLiteral("SlidingDrawer"), Page.Root.get());
    EXPECT_FALSE(TWireFactory::CanTranstlateToMaster(drawer));
}

TEST_F(KindFactoryFixture, RepeaterConversionChecksEverySelectedComponentAndItsChildren)
{
    // With nothing selected the answer must be no, although a loop over the components would find
    // nothing to object to.
    EXPECT_FALSE(TWireFactory::CanTranstlateToRepeater({}));
    TWireComponent* a = Page.Add(QStringLiteral("Border"));
    TWireComponent* b = Page.Add(QStringLiteral("Border"));
    EXPECT_TRUE(TWireFactory::CanTranstlateToRepeater({a, b}));

    TWireGroup* panel = Make<TFactoryOpenContainer>(QStringLiteral("Panel"), Page.Root.get());
    // One unsuitable member refuses the whole selection: border a was accepted just above and
    // fails only through the panel beside it.
    EXPECT_FALSE(TWireFactory::CanTranstlateToRepeater({panel, a}));
    // All of these are made as plain TWireGroup, the same class that passes as __group__ further
    // down, so the class cannot be what sets them apart.
    for (const char* id : {"ScrollView", "ContentPanel", "ImageCarousel", "ImageSlider", "StackPanel", "Table",
                           "Repeater", "Master", "Timer"})
        EXPECT_FALSE(TWireFactory::CanTranstlateToRepeater({Make(QString::fromLatin1(id), Page.Root.get())})) << id;

    // A group in emDeleteLastChildDeny must keep two children unselected.
    TWireGroup* holder = Make(QStringLiteral("__group__"), Page.Root.get());
    TWireComponent* c1 = Page.Add(QStringLiteral("Border"), holder);
    TWireComponent* c2 = Page.Add(QStringLiteral("Border"), holder);
    Page.Add(QStringLiteral("Border"), holder);
    holder->SetEditMode(TModeGroupEditMode::emDeleteLastChildDeny);
    // The rule counts against the holder's own selection, so that has to be updated along with the
    // argument. Of three children, one selected leaves two and passes; two selected leave one and
    // fail.
    holder->AddComToSelItems(c1);
    EXPECT_TRUE(TWireFactory::CanTranstlateToRepeater({c1}));
    holder->AddComToSelItems(c2);
    EXPECT_FALSE(TWireFactory::CanTranstlateToRepeater({c1, c2}));
    // Here the mode of the parent alone refuses c1, the component accepted by itself a few lines
    // earlier.
    for (TModeGroupEditMode deny : {TModeGroupEditMode::emCreateDeleteChildDeny, TModeGroupEditMode::emReadonly}) {
        holder->SetEditMode(deny);
        EXPECT_FALSE(TWireFactory::CanTranstlateToRepeater({c1}));
    }

    // A group's children are checked unless the group denies child changes.
    TWireGroup* group = Make(QStringLiteral("__group__"), Page.Root.get());
    TWireComponent* child = Page.Add(QStringLiteral("Border"), group);
    EXPECT_TRUE(TWireFactory::CanTranstlateToRepeater({group}));
    // The repeat ID is set on the child while only the group is passed in, so the refusal shows
    // that the check goes down into the group.
    child->SetRepeatID(QStringLiteral("cell"));
    EXPECT_FALSE(TWireFactory::CanTranstlateToRepeater({group}));
    group->SetEditMode(TModeGroupEditMode::emReadonly);
    // A read-only mode works in opposite ways: on the parent of a selected component it refuses
    // the conversion, but on the selected group itself it skips the children, so the child's
    // repeat ID no longer counts.
    EXPECT_TRUE(TWireFactory::CanTranstlateToRepeater({group}));
    // Anything inside a master.
    TWireGroup* master = Make(QStringLiteral("Master"), Page.Root.get());
    EXPECT_FALSE(TWireFactory::CanTranstlateToRepeater({Page.Add(QStringLiteral("Border"), master)}));
}


// Each kind with text, made new and read back from the element it wrote, holds the same item
// index and writes it the same way: undo, redo and reopening a page leave it alone (a kind
// without items read its index cut to -1 where a new one holds the default 0).
TEST_F(KindFactoryFixture, ATextKindReadBackFromItsElementKeepsItsItemIndex)
{
    // Returns the index as written, or "(default)" if the key was left out, so that an omitted key
    // and a written 0 count as different.
    const auto storedIndex = [](TWireComponent* ACom) {
        pugi::xml_document doc;
        doc.load_string(ComponentXmlText(ACom).toUtf8().constData());
        const pugi::xml_node index = doc.document_element().child("selectedIndex");
        return index ? std::string(index.text().get()) : std::string("(default)");
    };
    // Most of the loop is skipped for kinds without text, so these counters make sure at the end
    // that enough kinds were really compared, with and without items.
    int checked = 0, withoutItems = 0;
    for (const TWireKindRow& r : WireKindTable()) {
        auto* made = qobject_cast<TWireTextComponent*>(Page.Add(r.TypeID));
        if (!made)
            continue;
        SCOPED_TRACE(r.TypeID.toStdString());
        ++checked;
        withoutItems += made->ItemList().isEmpty() ? 1 : 0;
        // Reading into a page of its own keeps the copy apart from the original and from the
        // components of earlier rows.
        KindPageLayer other;
        TWireComList read;
        other.Root->CreateComItemsByXMLStr(QStringLiteral("<c>") + ComponentXmlText(made) + QStringLiteral("</c>"),
                                           &read, QPointF(), TCreateComFromXMLZOrderMode::zmForceEqual, false);
        // Must stop the test here, because first() on an empty list is not allowed.
        ASSERT_EQ(read.size(), 1);
        auto* back = qobject_cast<TWireTextComponent*>(read.first());
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->SelectedIndex(), made->SelectedIndex());
        // Compares the written form as well as the value: two components can hold the same index
        // while one leaves the key out and the other writes it.
        EXPECT_EQ(storedIndex(back), storedIndex(made));
    }
    EXPECT_GT(checked, 20);
    EXPECT_GT(withoutItems, 5) << "labels, buttons and the like have no items";
}

} // namespace

#include "KindFactoryTest.moc"
