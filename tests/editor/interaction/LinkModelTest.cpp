/*
 * Checks the link model from a single link up to a whole collection read back from XML. A table
 * first fixes which mixes of type, target, area and include flag make a link valid. The collection
 * tests then follow settings from the collection to its links, into copies, and through text and
 * back. Links are handed over to the collection in a unique pointer and used afterwards through
 * the raw pointer that Add returns, so such a pointer is good only while the collection keeps the
 * link.
 */
#include "editor/interaction/UWireLinksData.h"

#include <gtest/gtest.h>

// The two validity answers part in one row: "command:back" with an area is a valid link but no
// page link, because its target is a command and not a page.
TEST(WireLink, Validity)
{
    struct Case { const char* name; TWireLinkType type; const char* target; bool area; bool include; bool valid; bool page; };
    const Case cases[] = {
        {"page link", TWireLinkType::ltPageLink, "P1", true, false, true, true},
        {"no area", TWireLinkType::ltPageLink, "P1", false, false, false, false},
        {"no target", TWireLinkType::ltPageLink, "", true, false, false, false},
        {"back", TWireLinkType::ltPageLink, "command:back", true, false, true, false},
        {"include applied", TWireLinkType::ltIncludePage, "P1", false, true, true, true},
        {"include not applied", TWireLinkType::ltIncludePage, "P1", true, false, false, false},
    };
    for (const Case& c : cases) {
        TWireLink link;
        link.FLinkType = c.type;
        link.SetTargetPageID(QString::fromLatin1(c.target));
        // Without this call the link keeps the area it was built with, which has to count as none.
        // The include rows turn the rule round: the applied one is valid without an area, the
        // unapplied one is invalid although it has one.
        if (c.area)
            link.FArea.SetCoords(0, 0, 10, 10);
        link.FIsApplyIncludePage = c.include;
        EXPECT_EQ(link.IsValidLink(), c.valid) << c.name;
        EXPECT_EQ(link.IsValidPageLink(), c.page) << c.name;
    }
}

TEST(WireLinks, CollectionSettingsAndCopies)
{
    TWireLinks links;
    // A new collection without links answers 500, while a cleared one is expected to answer 0 at
    // the end of this test, so the two are not the same state.
    EXPECT_EQ(links.AnimateDuration(), 500);
    int changes = 0;
    TWireLink* a = links.Add(std::make_unique<TWireLink>());
    // Attached before the target is set, so the single change counted next comes from
    // SetTargetPageID.
    a->FonLinkChange = [&](TWireLink*) { ++changes; };
    a->SetTargetPageID(QStringLiteral("P1"));
    EXPECT_EQ(changes, 1);
    a->FArea.SetCoords(0, 0, 20, 20);
    // Type and flag are moved off the values a fresh link has, which lets the copy below show that
    // it does not take them over.
    a->FLinkType = TWireLinkType::ltIncludePage;
    a->FIsApplyIncludePage = true;
    // Reaches the links that are in the collection at this moment. A link added later keeps
    // AmNone, so the order of adding and setting matters.
    links.SetAnimate(TWireLinkAnimateType::AmFade);
    TWireLink* later = links.Add(std::make_unique<TWireLink>());
    EXPECT_EQ(a->FAnimate, TWireLinkAnimateType::AmFade);
    EXPECT_EQ(later->FAnimate, TWireLinkAnimateType::AmNone); // until the next collection write

    TWireLink copy;
    // A link's Assign is a partial copy: the area comes over, but the include type and the applied
    // flag do not.
    copy.Assign(*a);
    EXPECT_EQ(copy.FLinkType, TWireLinkType::ltPageLink);
    EXPECT_FALSE(copy.FIsApplyIncludePage);
    EXPECT_EQ(copy.FArea, a->FArea);

    TWireLinks dup;
    dup.Assign(links);
    EXPECT_EQ(dup.Count(), 2);
    EXPECT_EQ(dup.FAnimate, TWireLinkAnimateType::AmFade);
    dup.Clear();
    EXPECT_EQ(dup.AnimateDuration(), 0);
    EXPECT_FALSE(dup.HasLinks());
}

TEST(WireLinks, XmlRoundTripAndBadInput)
{
    TWireLinks links;
    links.SetEventType(TPageLinkEventType::AtDoubleClick);
    // The duration of 750, the slide and the double click all differ from what unreadable values
    // fall back to (500, AmNone, AtClick), so a value lost on the way shows up.
    links.FAnimateDuration = 750;
    links.FAnimateAutoDelay = 40;
    links.FAnimate = TWireLinkAnimateType::AmSlideUp;
    TWireLink* a = links.Add(std::make_unique<TWireLink>());
    a->SetTargetPageID(QStringLiteral("PAGE-1"));
    // The ampersand has to be escaped when written and restored when read, or the title comes back
    // changed.
    a->FTitle = QStringLiteral("Go home & back");
    // 1.5 has a fraction but is exact in binary, so the area can be compared for equality after
    // its trip through text.
    a->FArea.SetCoords(1.5f, 2, 30, 40);
    TWireLink* b = links.Add(std::make_unique<TWireLink>());
    b->FLinkType = TWireLinkType::ltIncludePage;
    b->FIsApplyIncludePage = true;
    b->SetTargetPageID(QStringLiteral("PAGE-2"));

    const QString text = links.ToXmlStr();
    TWireLinks back;
    back.ImportFromXMLStr(text);
    // Writing the read links again compares all that was written at once. The checks on single
    // fields below catch what both passes would lose in the same way.
    EXPECT_EQ(back.ToXmlStr(), text);
    ASSERT_EQ(back.Count(), 2);
    EXPECT_EQ(back.FEventType, TPageLinkEventType::AtDoubleClick);
    EXPECT_EQ(back.FAnimate, TWireLinkAnimateType::AmSlideUp);
    EXPECT_EQ(back.AnimateDuration(), 750);
    EXPECT_EQ(back.Item(0)->FTitle, a->FTitle);
    EXPECT_EQ(back.Item(0)->FArea, a->FArea);
    EXPECT_EQ(back.Item(0)->FAnimateAutoDelay, 40u);
    EXPECT_EQ(back.Item(0)->FAnimateDuration, 500); // a link's own transition keeps its default
    EXPECT_EQ(back.Item(1)->FLinkType, TWireLinkType::ltIncludePage);
    // The point lies just inside the first link's area, whose corner is at (1.5, 2). The second
    // link was given no area.
    EXPECT_EQ(back.GetLinkByPoint(QPointF(2, 3)), back.Item(0));
    EXPECT_TRUE(back.HasAvailabelSkipPageLink());

    // Bad values fall back one by one instead of failing the import. The child counts as a link
    // whatever its element name, while the loose text and the XML comment add none, so one link
    // replaces the two from before.
    back.ImportFromXMLStr(QStringLiteral(
        "<links animate='AmWobble' eventType='atrightclick' animateDuration='x'>"
        "<anything targetPageID='P' linkType='nope'><area coords='(1,2)'/></anything>junk<!-- c --></links>"));
    EXPECT_EQ(back.FAnimate, TWireLinkAnimateType::AmNone);
    EXPECT_EQ(back.FEventType, TPageLinkEventType::AtRightClick);
    EXPECT_EQ(back.AnimateDuration(), 500);
    ASSERT_EQ(back.Count(), 1);
    EXPECT_EQ(back.Item(0)->FLinkType, TWireLinkType::ltPageLink);
    EXPECT_TRUE(back.Item(0)->FTitle.isEmpty());
    // The link has a target and reads as a page link, yet it does not count as available: its area
    // gives only one pair of coordinates.
    EXPECT_FALSE(back.HasAvailablePageLink());

    // No element at all, a tag cut short and a closing tag of another name are not well-formed
    // XML. Import has to throw before it drops the links it already holds.
    for (const char* bad : {"", "<links", "<links></link>"})
        EXPECT_ANY_THROW(back.ImportFromXMLStr(QString::fromLatin1(bad))) << bad;
    EXPECT_EQ(back.Count(), 1); // unchanged after a failed parse
}

TEST(WireLinks, StoredNamesReadWithoutRegardToCase)
{
    // Transition, trigger and link type as files may spell them; names that are no value,
    // and names beyond ASCII, read as the first value.
    struct Case {
        const char* animate;
        const char* eventType;
        const char* linkType;
        TWireLinkAnimateType wantAnimate;
        TPageLinkEventType wantEvent;
        TWireLinkType wantType;
    };
    // Only case is forgiven. "AtClickX" and "ltInclude" show that a longer or shorter name does
    // not match, and the leading space shows that names are not trimmed. The escaped bytes are the
    // UTF-8 form of an A with an umlaut, which must not pass for a plain A.
    const Case cases[] = {
        {"AmFade", "AtDoubleClick", "ltIncludePage", TWireLinkAnimateType::AmFade, TPageLinkEventType::AtDoubleClick,
         TWireLinkType::ltIncludePage},
        {"amfade", "ATRIGHTCLICK", "LTINCLUDEPAGE", TWireLinkAnimateType::AmFade, TPageLinkEventType::AtRightClick,
         TWireLinkType::ltIncludePage},
        {"", "AtClickX", "ltInclude", TWireLinkAnimateType::AmNone, TPageLinkEventType::AtClick, TWireLinkType::ltPageLink},
        {"\xC3\x84mFade", " AtRightClick", "ltincludepage", TWireLinkAnimateType::AmNone, TPageLinkEventType::AtClick,
         TWireLinkType::ltIncludePage},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.animate);
        pugi::xml_document doc;
        // A pugi node is only a handle into its document, so doc has to live until the import is
        // done. Building the nodes here enters the import past the text parser.
        pugi::xml_node links = doc.append_child("links");
        links.append_attribute("animate").set_value(c.animate);
        links.append_attribute("eventType").set_value(c.eventType);
        links.append_child("link").append_attribute("linkType").set_value(c.linkType);
        TWireLinks read;
        read.ImportFromXML(links);
        EXPECT_EQ(read.FAnimate, c.wantAnimate);
        EXPECT_EQ(read.FEventType, c.wantEvent);
        ASSERT_EQ(read.Count(), 1);
        EXPECT_EQ(read.Item(0)->FLinkType, c.wantType);
    }
}
