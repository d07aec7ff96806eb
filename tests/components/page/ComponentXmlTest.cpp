/*
 * Checks how components are written to XML and read back: bare defaults, a full round trip,
 * copying through the node setter, malformed input and a stored fixture page. The usual path is to
 * write a component into a fresh element, read that element into another component and compare the
 * texts of the two. The text comparison catches a written value that is lost or altered, and the
 * getter checks show that it reached the component as well. Customise supplies the values for the
 * round trip and for part of the setter test. Nodes are handles into their pugi document, so a
 * document must outlive the nodes taken from it.
 */
#include "PageTestSupport.h"

#include "support/TestSupport.h"
#include "components/model/UWireComStates.h"
#include "Tavren/Tavren.Error.h"

#include <gtest/gtest.h>

namespace {

using Page = TestPage;

// Returns a handle into doc, which the caller must keep alive while using the node. The local
// bytes may go, because load_buffer works on its own copy. A parse error is recorded as a
// non-fatal failure, so the caller still goes on with whatever was parsed.
pugi::xml_node ParseControl(pugi::xml_document& doc, const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    EXPECT_TRUE(doc.load_buffer(bytes.constData(), size_t(bytes.size()))) << text.toStdString();
    return doc.document_element();
}

// Writes into a new, empty element each time, so the text holds just what this one call to
// PropertyToXML produced. That makes two results comparable as plain strings.
QString Written(TWireComponent* com)
{
    pugi::xml_document doc;
    pugi::xml_node node = doc.append_child("control");
    com->PropertyToXML(node);
    return NodeText(node);
}

// A component with every base value away from its default, states, a valid link and a
// valid interaction entry that targets the component itself.
void Customise(TWireComponent* com, TWireComponent* other)
{
    com->SetSize(QSizeF(120.5, 41.5)); // halves round to even: 120 x 42
    com->SetPoisition(10.5f, 7);
    com->SetRepeatID(QStringLiteral("REP-1"));
    com->SetCaption(QStringLiteral("Hello world & co"));
    com->SetIsLocked(true, false);
    com->SetSizeLocked(true);
    com->SetColor(0x80FF0000u);
    com->SetBorderColor(0xFF00FF00u);
    com->SetBorderVisible(false);
    com->SetIsAutoSize(true);
    com->SetStatus(TWireComStatus2::WsDisabled);
    TRange alpha(0.3f, 0, 1, 0.1f);
    com->SetAlpha(&alpha);
    com->SetIsCommentCom(true);
    com->SetCanMove(false);
    com->SetAlias(QStringLiteral("名前 one"));
    TRange rotation(-12.25f, -360, 360, 1);
    com->SetRotation(&rotation);
    com->SetExternalURL(QStringLiteral("https://example.com/a?b=c"));
    com->SetRemarkText(QStringLiteral("line one\nline two"));
    com->SetShowVerticalScrollBar(true);
    // The fraction is there on purpose: progress is cut to a whole number when written, 37.9
    // becoming 37, whereas positions and sizes are rounded.
    TRange progress(37.9f, 0, 100, 10);
    com->SetVScrollProgress(&progress);
    com->SetShowHorizontalScrollBar(true);
    com->SetHScrollProgress(&progress);
    com->SetUseShadowEffect(true);
    com->SetShadowColor(0xFF123456u);
    TRange offset(7, 0, 10, 1), angle(90, 0, 360, 45), blur(0.25f, 0, 1, 0.1f);
    com->SetShadowOffset(&offset);
    com->SetShadowAngle(&angle);
    com->SetShadowBlur(&blur);

    // The three states hold a string, a boolean and a float, so that the round trip meets three
    // different varType values.
    TWireComState text(QStringLiteral("Text"), QStringLiteral("state_mouseOver"));
    text.SetValue(QStringLiteral("a b"));
    text.SetIsChecked(true);
    com->States()->UpdateItem(&text);
    TWireComState show(QStringLiteral("IsShow"), QStringLiteral("state_mouseDown"));
    show.SetValue(false);
    show.SetIsChecked(true);
    com->States()->UpdateItem(&show);
    TWireComState width(QStringLiteral("Width"), QStringLiteral("state_mouseOver"));
    width.SetValue(12.5f);
    width.SetIsChecked(true);
    com->States()->UpdateItem(&width);

    TWireLinkArea area;
    // The area has the size of the component after rounding, 120 x 42, not the 120.5 x 41.5 passed
    // in above.
    area.SetCoords(0, 0, 120, 42);
    com->Links()->Item(0)->FArea.Assign(area);
    com->Links()->Item(0)->SetTargetPageID(QStringLiteral("PAGE-2"));
    // Comes after the link's area is set, since the entry takes its area from that link.
    com->SyncEntryAreaFromLink(0);
    TInteractiveEntry* entry = com->InteractiveEntries()->Item(0);
    // Two commands under one event: the first targets the component itself, the second a different
    // one. Between them they cover both values of the last argument.
    com->AddInteractiveCmd(entry, QStringLiteral("atClick"), com, QStringLiteral("Rotate"), true);
    com->AddInteractiveCmd(entry, QStringLiteral("atClick"), other, QStringLiteral("Set Color"), false);
}

} // namespace

// Values equal to their defaults are left out of the XML, so a new component must give an element
// with seven attributes and no children.
TEST(ComponentXml, NewComponentIsTheBareElement)
{
    Page page;
    // Kinds whose defaults are the base's (kinds with other defaults set them when built).
    for (const char* type : {"TestKind", "HotSpot"}) {
        TWireComponent* com = page.Add(QString::fromLatin1(type));
        com->SetSize(QSizeF(60, 30));
        pugi::xml_node node = com->XmlNode();
        EXPECT_FALSE(node.first_child()) << type << ": " << NodeText(node).toStdString();
        QStringList attrs;
        for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute())
            attrs << QString::fromLatin1(a.name());
        // The comparison fixes the order of the attributes as well as their names. repeatID is
        // missing because it is unset; the round trip below shows it written once it has a value.
        EXPECT_EQ(attrs, (QStringList{"controlID", "controlTypeID", "x", "y", "w", "h", "zOrder"}));
        EXPECT_EQ(TInteractiveText::Attr(node, "controlID"), com->ID());
    }
    // Locking writes the flag; unlocking removes it again on the next write.
    TWireComponent* com = page.Add();
    com->SetIsLocked(true, false);
    EXPECT_TRUE(Written(com).contains(QStringLiteral("<locked>True</locked>")));
    com->SetIsLocked(false, false);
    EXPECT_FALSE(Written(com).contains(QStringLiteral("locked")));
}

TEST(ComponentXml, RoundTripKeepsEveryValueLinkAndInteraction)
{
    Page page;
    TWireComponent* other = page.Add();
    TWireComponent* com = page.Add();
    Customise(com, other);
    const QString first = Written(com);
    EXPECT_TRUE(first.contains(QStringLiteral("x=\"10\""))) << first.toStdString(); // half to even
    EXPECT_TRUE(first.contains(QStringLiteral("h=\"42\"")));
    EXPECT_TRUE(first.contains(QStringLiteral("repeatID=\"REP-1\"")));
    // Text is form-encoded on writing: a space becomes + and the ampersand becomes %26.
    EXPECT_TRUE(first.contains(QStringLiteral("<caption>Hello+world+%26+co</caption>")));
    // The value is stored as a float and written with double precision, so 0.3f appears as its
    // nearest float, 0.300000011920929, not as 0.3.
    EXPECT_TRUE(first.contains(QStringLiteral("<opacity>0.300000011920929</opacity>")));
    // varType records the type of a state's value so that reading can restore it: here 256 goes
    // with the string, 11 with the boolean and 4 with the float.
    EXPECT_TRUE(first.contains(QStringLiteral("value=\"a+b\" varType=\"256\"")));
    EXPECT_TRUE(first.contains(QStringLiteral("value=\"False\" varType=\"11\"")));
    EXPECT_TRUE(first.contains(QStringLiteral("value=\"12.5\" varType=\"4\"")));
    EXPECT_TRUE(first.contains(QStringLiteral("<verticalScrollbarProgress>37</verticalScrollbarProgress>")));
    EXPECT_TRUE(first.contains(QStringLiteral("IsNeedReplaceAsSelfID=\"True\"")));
    // Element order is part of the format checked here: states come before locked, and links
    // before interactiveData.
    EXPECT_LT(first.indexOf(QStringLiteral("<states>")), first.indexOf(QStringLiteral("<locked>")));
    EXPECT_LT(first.indexOf(QStringLiteral("<links")), first.indexOf(QStringLiteral("<interactiveData>")));

    pugi::xml_document doc;
    pugi::xml_node node = ParseControl(doc, first);
    TWireComponent* back = page.Read(node);
    // One comparison covers everything that is written. The getters below are still needed,
    // because a value could be written back correctly without having reached the property that
    // callers use.
    EXPECT_EQ(Written(back), first);
    EXPECT_EQ(back->Caption(), com->Caption());
    EXPECT_EQ(back->Alias(), com->Alias());
    EXPECT_EQ(back->RemarkText(), com->RemarkText());
    EXPECT_EQ(back->ExternalURL(), com->ExternalURL());
    EXPECT_EQ(back->GetColor(), com->GetColor());
    EXPECT_EQ(back->Status(), TWireComStatus2::WsDisabled);
    EXPECT_TRUE(back->Locked());
    EXPECT_TRUE(back->SizeLocked());
    EXPECT_FLOAT_EQ(back->Alpha()->Value(), 0.3f);
    // Opacity can be read in two places, the Alpha range and the item's own opacity, and reading
    // the XML must set both.
    EXPECT_FLOAT_EQ(float(back->opacity()), 0.3f);
    EXPECT_FLOAT_EQ(back->RotateAngle(), -12.25f);
    EXPECT_EQ(back->Size(), QSizeF(120, 42));
    EXPECT_EQ(back->States()->Count(), 3);
    EXPECT_EQ(back->States()->FindItem(QStringLiteral("Text"), QStringLiteral("state_mouseOver"))->Value().toString(),
              QStringLiteral("a b"));
    EXPECT_EQ(back->Links()->Item(0)->TargetPageID(), QStringLiteral("PAGE-2"));
    EXPECT_TRUE(back->InteractiveEntries()->HasAvailableEntry());
    // The second command was addressed to the other component, so its target has to be found under
    // that component's ID after reading.
    EXPECT_TRUE(back->InteractiveEntries()->Item(0)->FindTarget(QStringLiteral("atClick"), other->ID()));

    // Reading the same element again keeps one copy of each state.
    back->XMLToProperty(node);
    // A state is matched by its property name and state type. If reading simply appended, the
    // second pass would leave 3 + 3 = 6 states.
    EXPECT_EQ(back->States()->Count(), 3);
    EXPECT_EQ(Written(back), first);
}

TEST(ComponentXml, XmlNodeSetterChecksTypeAndKeepsIdentity)
{
    Page page;
    TWireComponent* source = page.Add();
    source->SetSize(QSizeF(70, 20));
    source->SetCaption(QStringLiteral("From source"));
    TWireComponent* com = page.Add();
    com->SetSize(QSizeF(33, 33));
    const QString before = Written(com);

    TWireComponent* label = page.Add(QStringLiteral("Label"));
    // A try block is used in place of EXPECT_THROW so that the message can be compared too. If
    // nothing is thrown, FAIL leaves the test at once.
    try {
        com->SetXmlNode(label->XmlNode());
        FAIL() << "a different type must raise";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Type different, cannot set this value to component xml data."));
    }
    // A refused element must change nothing, so the type has to be checked before the first
    // property is touched.
    EXPECT_EQ(Written(com), before);

    com->SetXmlNode(source->XmlNode());
    EXPECT_EQ(com->Caption(), QStringLiteral("From source"));
    EXPECT_EQ(com->Size(), QSizeF(70, 20));
    // The setter copies the values but not the identity: the component keeps its own ID, and its
    // element carries that ID rather than the source's.
    EXPECT_NE(com->ID(), source->ID());
    EXPECT_EQ(TInteractiveText::Attr(com->XmlNode(), "controlID"), com->ID());
    // Drawing must be enabled again by the time the setter returns, or the component would stay
    // unpainted after a copy.
    EXPECT_TRUE(com->IsDrawingEnabled());

    // Handing a component its own element back keeps every value.
    Customise(com, source);
    const QString customised = Written(com);
    // Here the source and the target of the copy are the same component, so values must not be
    // lost by resetting it before they have been read.
    com->SetXmlNode(com->XmlNode());
    EXPECT_EQ(Written(com), customised);
    EXPECT_EQ(com->Caption(), QStringLiteral("Hello world & co"));
}

TEST(ComponentXml, BadInputKeepsTheComponentReadable)
{
    Page page;
    const TWireComModel* label = TWireComModelManager::Instance().GetModel(QStringLiteral("Label"));
    ASSERT_TRUE(label);
    // One row of the table: a label for failure messages, the kind of component to create, the
    // element to read into it, and the checks to run afterwards.
    struct Case {
        const char* name;
        const char* type;
        const char* xml;
        std::function<void(TWireComponent*)> check;
    };
    const Case cases[] = {
        {"unknown attributes and nested garbage", "HotSpot",
         R"X(<control controlID="A" controlTypeID="HotSpot" x="5" y="6" w="30" h="40" zOrder="0" bogus="1">
              <junk><deeper a="b"><deepest/></deeper></junk><color><b>1</b></color><links><x/></links>
            </control>)X",
         [](TWireComponent* c) {
             // A color element that holds a child instead of text leaves the default, opaque
             // white. The next case differs: text that is not a number gives 0.
             EXPECT_EQ(c->GetColor(), 0xFFFFFFFFu);
             EXPECT_EQ(c->Size(), QSizeF(30, 40));
             EXPECT_EQ(c->X(), 5);
             EXPECT_FALSE(c->Links()->HasAvailablePageLink());
         }},
        {"malformed values read as zero and false", "HotSpot",
         R"X(<control controlTypeID="HotSpot" x="abc" y="1e3" w="30" h="40" zOrder="z">
              <isShow>maybe</isShow><opacity>x</opacity><color>blue</color><rotation>--</rotation></control>)X",
         [](TWireComponent* c) {
             EXPECT_EQ(c->X(), 0);
             // Coordinates are read as plain integers, so 1e3 is not taken as 1000 but counts as
             // malformed and gives 0.
             EXPECT_EQ(c->Y(), 0);
             EXPECT_EQ(c->ZOrder(), 0);
             // An unreadable boolean becomes false even though the default is true. The
             // missing-attributes case shows the other side: with no isShow element, the default
             // stays.
             EXPECT_FALSE(c->IsShow());
             EXPECT_EQ(c->Alpha()->Value(), 0);
             EXPECT_EQ(c->GetColor(), 0u);
             EXPECT_EQ(c->RotateAngle(), 0);
         }},
        {"unknown enumeration name", "HotSpot",
         R"X(<control controlTypeID="HotSpot" x="0" y="0" w="30" h="40" zOrder="0"><status>WsNope</status></control>)X",
         [](TWireComponent* c) { EXPECT_EQ(c->Status(), TWireComStatus2::WsEnabled); }},
        {"missing attributes", "HotSpot", R"X(<control/>)X",
         [](TWireComponent* c) {
             EXPECT_EQ(c->Size(), QSizeF(0, 0)); // zero is below the minimum: the size stays
             EXPECT_TRUE(c->IsShow());
             // With no caption element, the caption falls back to the display name.
             EXPECT_EQ(c->Caption(), c->DisplayName());
         }},
        {"catalogue size for -1", "Label",
         R"X(<control controlTypeID="Label" x="0" y="0" w="-1" h="-1" zOrder="0"/>)X",
         [label](TWireComponent* c) {
             // A size of -1 asks for the measure that the Label's catalogue entry gives for the
             // web platform.
             EXPECT_EQ(c->Width(), label->GetMeasureWidthByPlatform(TWirePlatform::WtWeb));
             EXPECT_EQ(c->Height(), label->GetMeasureHeightByPlatform(TWirePlatform::WtWeb));
             EXPECT_TRUE(c->IsAutoSize()); // the type's own default
             EXPECT_EQ(c->GetColor(), 0u);
         }},
        {"garbage interactions", "HotSpot",
         R"X(<control controlTypeID="HotSpot" x="0" y="0" w="30" h="40" zOrder="0">
              <interactiveData><entry><area coords="(1,2)"/><events><event><behaviour><target><command>
              <param name="p" value="oops" varType="20"/></command></target></behaviour></event></events></entry>
              <entry title="%zz"/></interactiveData></control>)X",
         [](TWireComponent* c) {
             ASSERT_EQ(c->InteractiveEntries()->Count(), 1); // the unreadable entry is skipped
             // %zz is not a valid percent escape, so the title is kept as it stands and the entry
             // survives. The entry before it is dropped, its parameter value "oops" not fitting
             // the declared varType.
             EXPECT_EQ(c->InteractiveEntries()->Item(0)->FTitle, QStringLiteral("%zz"));
             EXPECT_FALSE(c->InteractiveEntries()->HasAvailableEntry());
         }},
    };
    for (const Case& c : cases) {
        // Names the case in failures raised inside the shared check functions, whose line alone
        // would not tell which input was being read.
        SCOPED_TRACE(c.name);
        pugi::xml_document doc;
        pugi::xml_node node = ParseControl(doc, QString::fromUtf8(c.xml));
        TWireComponent* com = page.Add(QString::fromLatin1(c.type));
        com->XMLToProperty(node);
        c.check(com);
        // Whatever was read writes out again and reads back the same.
        const QString written = Written(com);
        pugi::xml_document again;
        TWireComponent* copy = page.Read(ParseControl(again, written));
        // The comparison is with the first written text, not with the case's input, because
        // reading normalises bad values: x="abc" is written as x="0". From then on the text must
        // be stable.
        EXPECT_EQ(Written(copy), written);
    }

    // A state value that does not convert raises, as the reader names it.
    pugi::xml_document doc;
    pugi::xml_node node = ParseControl(doc, QStringLiteral(
        "<control controlTypeID='HotSpot' x='0' y='0' w='30' h='40' zOrder='0'>"
        "<states><state propName='Width' stateType='state_mouseOver' isChecked='True' value='wide' varType='4'/></states>"
        "</control>"));
    // States are stricter than plain properties: "wide" cannot become the float that varType 4
    // asks for, and this raises instead of giving 0.
    EXPECT_THROW(page.Add(QStringLiteral("HotSpot"))->XMLToProperty(node), Exception);
}

TEST(ComponentXml, FixturePageReadsAndWritesBackEquivalent)
{
    Page page;
    pugi::xml_document doc;
    const QByteArray bytes = testsupport::readFile(testsupport::fixturePath(QStringLiteral("pages/basic-page.xml")));
    ASSERT_TRUE(doc.load_buffer(bytes.constData(), size_t(bytes.size())));
    pugi::xml_node root = doc.child("wireup");
    ASSERT_EQ(TInteractiveText::Attr(root, "version"), QStringLiteral("5.3"));
    pugi::xml_node controls = root.child("controls");
    // Keeps the input elements in reading order, so that index i here matches item i of the root
    // group.
    std::vector<pugi::xml_node> inputs;
    for (pugi::xml_node c = controls.child("control"); c; c = c.next_sibling("control")) {
        page.Read(c);
        inputs.push_back(c);
    }
    // Fatal on purpose: the code below indexes the items and the saved inputs directly, and a
    // wrong count could run past the end.
    ASSERT_EQ(page.Root->Count(), 4);
    // Both sides are turned into text by NodeText, so the nodes are compared and not the raw bytes
    // of the file. The fixture must therefore already use the writer's element order and encoding.
    for (int i = 0; i < page.Root->Count(); ++i)
        EXPECT_EQ(Written(page.Root->Items()[i]), NodeText(inputs[size_t(i)])) << i;

    const TWireComponent* hot = page.Root->Items()[0];
    EXPECT_EQ(hot->Caption(), QStringLiteral("Save now"));
    EXPECT_EQ(hot->Alias(), QStringLiteral("save&go"));
    EXPECT_TRUE(hot->Links()->HasAvailablePageLink());
    const TWireComponent* label = page.Root->Items()[1];
    EXPECT_FALSE(label->IsShow());
    EXPECT_EQ(label->RepeatID(), QStringLiteral("R-1"));
    EXPECT_EQ(label->RemarkText(), QStringLiteral("first line\nsecond"));
    const TWireComponent* image = page.Root->Items()[2];
    EXPECT_TRUE(image->UseShadowEffect());
    // The image's command refers to the first component by ID, so the lookup works only if reading
    // keeps the IDs from the page.
    const TInteractiveTarget* t = image->InteractiveEntries()->Item(0)->FindTarget(QStringLiteral("atClick"), hot->ID());
    ASSERT_TRUE(t);
    // A parameter is found by command name and then parameter name. The stored value must convert
    // to the number 2.
    EXPECT_EQ(t->FCommandItems.GetCmdParamValue(QStringLiteral("Change Visibility"), QStringLiteral("Value")).toInt(), 2);
}
