// The type-information layer: members by name, methods, creation, attributes, enumerators
// and adders, with the error messages other code relies on.
#include "SerialTestTypes.h"

#include "Tavren/Serial/Tavren.Serial.h"

#include <gtest/gtest.h>
#include "support/TestSupport.h"

namespace {

// MoveNext comes before the first GetCurrent: an enumerator starts in front of its first item. An
// empty source thus gives an empty list without GetCurrent being called.
QList<QVariant> Drain(TValueEnumerator& AEnumerator)
{
    QList<QVariant> items;
    while (AEnumerator.MoveNext())
        items.append(AEnumerator.GetCurrent());
    return items;
}

using testsupport::MessageOf;

// Attribute classes of a test's own: a descendant must match its ancestor class.
class TMarkAttribute : public TCustomAttribute {
public:
    // The text comes from the value part of a Q_CLASSINFO entry, passed on by the factory that the
    // attribute test registers.
    explicit TMarkAttribute(const QString& AText) : Text(AText) {}
    QString ClassName() const override { return QStringLiteral("TMarkAttribute"); }
    QString Text;
};
// Derives from TMarkAttribute so that a search for the ancestor has a descendant to find.
class TStrongMarkAttribute : public TMarkAttribute {
public:
    using TMarkAttribute::TMarkAttribute;
    QString ClassName() const override { return QStringLiteral("TStrongMarkAttribute"); }
};

} // namespace

// Carries attributes as class info. A key is an attribute class alone for the type itself, or
// class and member joined by a colon. The ending "Attribute" may be left out: "TMark:Value" and
// "TStrongMarkAttribute:Value" both reach the property Value.
class TMarked : public QObject {
    Q_OBJECT
    Q_CLASSINFO("TStrongMark", "type-level")
    Q_CLASSINFO("TMark:Value", "first")
    Q_CLASSINFO("UnknownThing:Value", "ignored")
    Q_CLASSINFO("TStrongMarkAttribute:Value", "second")
    Q_PROPERTY(int Value MEMBER Value)
public:
    int Value = 0;
};

TEST(RttiTest, MembersAreFoundReadAndWrittenByNameOnObjectsAndRecords)
{
    TAllKinds obj;
    // The variant holds a pointer, so writes through it change obj itself.
    QVariant instance = QVariant::fromValue(&obj);
    const QMetaObject* type = &TAllKinds::staticMetaObject;

    TSvRttiInfo::SetPropertyValue(type, QStringLiteral("Count"), instance, 42);
    TSvRttiInfo::SetFieldValue(type, QStringLiteral("Title"), instance, QStringLiteral("Grüße"));
    EXPECT_EQ(obj.Count, 42);
    EXPECT_EQ(TSvRttiInfo::GetFieldValue(type, QStringLiteral("Title"), instance).toString(), QStringLiteral("Grüße"));

    // Here the variant holds the record by value. The setter has to change the copy inside rec,
    // and reading X back from rec as 7 proves that it did.
    QVariant rec = QVariant::fromValue(TSpot{});
    TSvRttiInfo::SetFieldValue(&TSpot::staticMetaObject, QStringLiteral("X"), rec, 7);
    EXPECT_EQ(rec.value<TSpot>().X, 7) << "a record is written in place";

    // The lookup ignores case but reports the name as declared. A name that isn't found gives an
    // invalid member, not an exception.
    EXPECT_EQ(TSvRttiInfo::GetPropertyByName(QStringLiteral("cOuNt"), type).Name(), QStringLiteral("Count"));
    EXPECT_FALSE(TSvRttiInfo::GetPropertyByName(QStringLiteral("objectName"), type).IsValid())
        << "QObject's own name is no member";
    EXPECT_FALSE(TSvRttiInfo::GetPropertyByName(QStringLiteral("Missing"), type).IsValid());

    const QList<TRttiMember> members = TSvRttiInfo::GetMembers(type);
    // Must stop the test on failure, because the lines below index into the list.
    ASSERT_GE(members.size(), 3);
    EXPECT_EQ(members[0].Name(), QStringLiteral("Count")) << "declaration order";
    EXPECT_EQ(members[1].Name(), QStringLiteral("Big"));
}

TEST(RttiTest, MemberHelperAcceptsOnlyFieldsAndProperties)
{
    TMethods obj;
    QVariant instance = QVariant::fromValue(&obj);
    const QMetaObject* type = &TMethods::staticMetaObject;
    // Wraps a method as a member, a kind the helper can neither read nor write. The two error
    // texts differ: reading names the kind it found, writing does not.
    const TRttiMember method = TRttiMember::OfMethod(type, TSvRttiInfo::GetBasicMethod(QStringLiteral("Clear"), type));
    EXPECT_EQ(MessageOf<ERttiMemberHelperException>([&] { TRttiMemberHelper::GetMemberValue(method, instance); }),
              QStringLiteral("Expecting Property or Field, found: TRttiMethod"));
    EXPECT_EQ(MessageOf<ERttiMemberHelperException>([&] { TRttiMemberHelper::SetMemberValue(method, instance, 1); }),
              QStringLiteral("Expecting Property or Field"));
    // An empty member is a caller's error and raises an assertion, whereas a method merely has no
    // value type and gives an invalid one.
    EXPECT_THROW(TRttiMemberHelper::MemberTypeOf(TRttiMember()), EAssertionFailed);
    EXPECT_FALSE(TRttiMemberHelper::MemberTypeOf(method).isValid());
}

TEST(RttiTest, BasicMethodPrefersTheSimplestOverload)
{
    const QMetaObject* type = &TMethods::staticMetaObject;
    // The names are spelled in other cases than the declared ones, as with "clear" for Clear, so
    // each found row also checks that case is ignored.
    struct TCase {
        const char* Name;
        int Parameters; // -1: not found
    } cases[] = {{"clear", 0}, {"ADD", 2}, {"Remove", -1}}; // the last of growing overloads wins
    for (const TCase& c : cases) {
        const QMetaMethod m = TSvRttiInfo::GetBasicMethod(QString::fromLatin1(c.Name), type);
        if (c.Parameters < 0) {
            // A missing method comes back as an invalid QMetaMethod, which must be tested before
            // its parameter count means anything.
            EXPECT_FALSE(m.isValid()) << c.Name;
        } else {
            ASSERT_TRUE(m.isValid()) << c.Name;
            EXPECT_EQ(m.parameterCount(), c.Parameters) << c.Name;
        }
    }
}

TEST(RttiTest, CreateTypeUsesRegisteredOrArgumentFreeConstructors)
{
    // Before a constructor is registered this type can't be made, and CreateType answers with an
    // invalid variant instead of throwing.
    const QMetaType needsArg = QMetaType::fromType<TNeedsArgument*>();
    EXPECT_FALSE(TSvRttiInfo::CreateType(needsArg).isValid());

    TSvRttiInfo::RegisterConstructor(needsArg, [] { return QVariant::fromValue(new TNeedsArgument(5)); });
    const QVariant made = TSvRttiInfo::CreateType(needsArg);
    // The registry is shared by the whole program, so the entry goes before the first assertion
    // that could leave the test early.
    TSvRttiInfo::UnregisterConstructor(needsArg);
    // CreateType hands back a raw pointer inside a variant. The unique_ptr takes it over so that
    // the object is freed on every way out.
    std::unique_ptr<QObject> owned(TSvRttiInfo::ObjectOf(made));
    ASSERT_TRUE(owned);
    EXPECT_EQ(qobject_cast<TNeedsArgument*>(owned.get())->Value, 5);

    // Nothing is registered for TInner in this test; its constructor without arguments is enough.
    const QVariant inner = TSvRttiInfo::CreateType(QMetaType::fromType<TInner*>());
    std::unique_ptr<QObject> innerOwned(TSvRttiInfo::ObjectOf(inner));
    EXPECT_TRUE(qobject_cast<TInner*>(innerOwned.get()));
    // The variant must keep the exact pointer type TInner*, not QObject*, since later lookups go
    // by its meta type.
    EXPECT_EQ(inner.metaType(), QMetaType::fromType<TInner*>());

    // The plain class name and the meta object both lead to the pointer type, because objects are
    // handled through pointers.
    EXPECT_EQ(TSvRttiInfo::FindType(QStringLiteral("TInner")), QMetaType::fromType<TInner*>());
    EXPECT_EQ(TSvRttiInfo::GetType(&TInner::staticMetaObject), QMetaType::fromType<TInner*>());
    EXPECT_TRUE(TSvRttiInfo::GetTypes().contains(QMetaType::fromType<TInner*>()));
}

TEST(RttiTest, AttributesMatchTheirClassAndDescendantsInDeclarationOrder)
{
    // Links a class name to a factory that receives the attribute text. Without an entry the
    // matching class info is skipped, as happens to UnknownThing on TMarked.
    TAttrUtils::RegisterAttributeClass(QStringLiteral("TMarkAttribute"),
                                       [](const QString& a) { return std::make_shared<TMarkAttribute>(a); });
    TAttrUtils::RegisterAttributeClass(QStringLiteral("TStrongMarkAttribute"),
                                       [](const QString& a) { return std::make_shared<TStrongMarkAttribute>(a); });
    const QMetaObject* type = &TMarked::staticMetaObject;
    const TRttiMember value = TSvRttiInfo::GetPropertyByName(QStringLiteral("Value"), type);

    // The pointer's element type selects the attribute class to look for. The only type-level
    // entry is a TStrongMark, so it is found through its ancestor.
    std::shared_ptr<TMarkAttribute> mark;
    ASSERT_TRUE(TAttrUtils::HasAttribute(type, mark)) << "a descendant matches the ancestor class";
    EXPECT_EQ(mark->Text, QStringLiteral("type-level"));

    QList<std::shared_ptr<TMarkAttribute>> marks;
    ASSERT_TRUE(TAttrUtils::HasAttributes(value, marks));
    ASSERT_EQ(marks.size(), 2) << "unregistered attribute classes are ignored";
    // Order follows the Q_CLASSINFO lines, not the class: the plain mark comes first and the
    // descendant second.
    EXPECT_EQ(marks[0]->Text, QStringLiteral("first"));
    EXPECT_EQ(marks[1]->Text, QStringLiteral("second"));
    // Asking for the descendant passes over "first", which is only a TMarkAttribute.
    EXPECT_EQ(TAttrUtils::GetAttribute<TStrongMarkAttribute>(value)->Text, QStringLiteral("second"));

    // Absence is an ordinary answer and gives false, while a null type is an error and raises an
    // assertion. The cast picks the overload that takes a type rather than a member.
    std::shared_ptr<TStrongMarkAttribute> none;
    EXPECT_FALSE(TAttrUtils::HasAttribute(&TInner::staticMetaObject, none));
    EXPECT_THROW(TAttrUtils::GetAttribute<TMarkAttribute>(static_cast<const QMetaObject*>(nullptr)), EAssertionFailed);
}

TEST(RttiTest, EnumeratorsWalkArraysAndCollectionsInOrder)
{
    TEnumerableFactory three(QVariant::fromValue(QList<int>{4, 5, 6}));
    EXPECT_EQ(Drain(*three.GetEnumerator()), (QList<QVariant>{4, 5, 6}));
    TEnumerableFactory empty(QVariant::fromValue(QList<int>{}));
    EXPECT_TRUE(Drain(*empty.GetEnumerator()).isEmpty());

    TPairList list;
    list.Add(new TPair(QStringLiteral("a"), QStringLiteral("1")));
    list.Add(new TPair(QStringLiteral("b"), QStringLiteral("2")));
    // The factory is a temporary that lives until the end of this statement, and Drain finishes
    // inside it. The items hold pointers to the pairs in list, so list has to outlive them.
    const QList<QVariant> items = Drain(*TEnumerableFactory(QVariant::fromValue(&list)).GetEnumerator());
    ASSERT_EQ(items.size(), 2);
    // Compares addresses: the enumerator yields the collection's own objects, not copies.
    EXPECT_EQ(TSvRttiInfo::ObjectOf(items[1]), list.Item(1));

    // Support is judged from the type alone, without a value. A collection class and a list pass;
    // a plain object, a number and a collection whose enumerator has no MoveNext do not.
    EXPECT_TRUE(TEnumerableFactory::IsTypeSupported(QMetaType::fromType<TPairList*>()));
    EXPECT_TRUE(TEnumerableFactory::IsTypeSupported(QMetaType::fromType<QList<TSpot>>()));
    EXPECT_FALSE(TEnumerableFactory::IsTypeSupported(QMetaType::fromType<TInner*>()));
    EXPECT_FALSE(TEnumerableFactory::IsTypeSupported(QMetaType::fromType<int>()));
    EXPECT_FALSE(TEnumerableFactory::IsTypeSupported(QMetaType::fromType<TBrokenCollection*>()));
}

TEST(RttiTest, EnumeratorFactoryRejectsWhatItCannotWalk)
{
    TInner inner;
    TBrokenCollection broken;
    // The messages are compared letter for letter, so any change of wording breaks a row. Objects
    // are reported as "Value Specified", other values as "Value Type Specified", both with the
    // type name at the end.
    struct TCase {
        QVariant Value;
        QString Message;
    } cases[] = {
        {QVariant(), QStringLiteral("Value Specified is Empty, DoGetEnumerator requires an assigned TValue")},
        {QVariant::fromValue(&inner), QStringLiteral("No Enumerator Adapter avalable for Value Specified: TInner*")},
        {QVariant::fromValue(&broken), QStringLiteral("GetEnumerator did not return a method named MoveNext")},
        {QVariant(3), QStringLiteral("No Enumerator Adapter avalable for Value Type Specified: int")},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(MessageOf<EEnumerableFactoryException>([&] { TEnumerableFactory(c.Value).GetEnumerator(); }),
                  c.Message);
}

TEST(RttiTest, AddersFillCollectionsAndArrays)
{
    TPairList list;
    auto adder = TElementAddFactory::CreateElementAdd(QVariant::fromValue(&list));
    // The new pair is handed to the collection through the adder; the test keeps no pointer to
    // delete.
    adder->Add(QVariant::fromValue(new TPair(QStringLiteral("k"), QStringLiteral("v"))));
    adder->AddFinalize();
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list.At(0)->Key, QStringLiteral("k"));
    // The element type is read from the collection's type, so a reader can create an element
    // before it has one to look at.
    EXPECT_EQ(TElementAddFactory::GetAddType(QMetaType::fromType<TPairList*>()), QMetaType::fromType<TPair*>());

    // The adder keeps its own list, starting from the one it was given. 2 and 3 are set aside,
    // List() still shows {1}, and only AddFinalize makes it {1, 2, 3}. Whoever fills an array must
    // finalize it and then fetch the result from List().
    auto arrayAdder = TElementAddFactory::CreateElementAdd(QVariant::fromValue(QList<int>{1}));
    arrayAdder->Add(2);
    arrayAdder->Add(3);
    EXPECT_EQ(arrayAdder->List().value<QList<int>>(), QList<int>{1}) << "collected until finalized";
    arrayAdder->AddFinalize();
    EXPECT_EQ(arrayAdder->List().value<QList<int>>(), (QList<int>{1, 2, 3}));
    EXPECT_EQ(TElementAddFactory::GetAddType(QMetaType::fromType<QList<TSpot>>()), QMetaType::fromType<TSpot>());

    // The Add of TMethods takes two parameters, as the overload test shows, so it can't serve to
    // add one element.
    TMethods methods;
    EXPECT_FALSE(TRttiElementAdd::TypeSupported(QMetaType::fromType<TMethods*>()));
    EXPECT_EQ(MessageOf<ERttiElementAddException>([&] { TRttiElementAdd add{QVariant::fromValue(&methods)}; }),
              QStringLiteral("Add Method with only one Parameter expected"));

    TInner inner;
    // The braces matter: with round brackets, add(QVariant()) would declare a function and
    // construct nothing, so no exception would come.
    EXPECT_EQ(MessageOf<EElementAddException>([] { TRttiElementAdd add{QVariant()}; }),
              QStringLiteral("Empty TValue passed to TElementAdd.Create"));
    EXPECT_EQ(MessageOf<ERttiElementAddException>([&] { TRttiElementAdd add{QVariant::fromValue(&inner)}; }),
              QStringLiteral("Expected Add Method not found"));
    EXPECT_EQ(MessageOf<EArrayElementAddException>([] { TArrayElementAdd add{QVariant(1)}; }),
              QStringLiteral("Expected an Dynamic array Type"));
    // The factory refuses a type that neither the collection adder nor the array adder can handle,
    // and names it in the message.
    EXPECT_EQ(MessageOf<EElementAddException>([&] { TElementAddFactory::CreateElementAdd(QVariant::fromValue(&inner)); }),
              QStringLiteral("Unsupported TValue type: TInner*"));
}

#include "RttiTest.moc"
