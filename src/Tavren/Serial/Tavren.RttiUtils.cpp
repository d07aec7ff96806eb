/*
 * Lets a serializer handle properties, attributes and collections it knows only through Qt
 * meta-objects. Attribute lookups read a class's Q_CLASSINFO entries and build each attribute
 * through a mutex-guarded registry of factories, so an attribute class must be registered before
 * it is looked up. Reading a collection goes through TEnumerableFactory, which picks an enumerator
 * for a class or for a sequential container. Filling one goes through TElementAddFactory: call Add
 * for each element, then AddFinalize, because arrays are updated only in that last step.
 * TTavrenObjectList supplies an owning list whose enumerator TEnumerableFactory can use.
 */
#include "Tavren/Serial/Tavren.RttiUtils.h"

#include "Tavren/Tavren.SystemUtils.h"

#include <QAssociativeIterable>
#include <QHash>
#include <QMetaClassInfo>
#include <QMutex>
#include <QSequentialIterable>

// ---- members ----

QMetaType TRttiMemberHelper::MemberTypeOf(const TRttiMember& AMember)
{
    AssertCondition(AMember.IsValid(), QStringLiteral("TRttiMemberHelper.MemberTypeOf: no member"));
    return AMember.Type();
}

// Reads properties only; any other kind of member raises an exception that names its class.
QVariant TRttiMemberHelper::GetMemberValue(const TRttiMember& AMember, const QVariant& AInstance)
{
    if (!AMember.IsProperty())
        throw ERttiMemberHelperException(
            QStringLiteral("Expecting Property or Field, found: %1").arg(AMember.ClassName()));
    return TSvRttiInfo::GetValue(AMember, AInstance);
}

void TRttiMemberHelper::SetMemberValue(const TRttiMember& AMember, QVariant& AInstance, const QVariant& AValue)
{
    if (!AMember.IsProperty())
        throw ERttiMemberHelperException(QStringLiteral("Expecting Property or Field"));
    TSvRttiInfo::SetValue(AMember, AInstance, AValue);
}

// ---- attributes ----

namespace {

// Factories by attribute class name. Lock guards every access to the hash.
struct TAttributeRegistry {
    QMutex Lock;
    QHash<QString, TAttributeFactory> Factories;
};

TAttributeRegistry& Attributes()
{
    // Built on the first call, so a registration that runs during static initialization still
    // finds a live registry.
    static TAttributeRegistry registry;
    return registry;
}

// Tries the key as written, then with the suffix: "tvRoot" matches a factory registered as
// "tvRoot" first and one registered as "tvRootAttribute" second. An unknown key gives an empty
// function. The factory is returned by value, so the caller runs it after the lock is released; a
// factory may therefore use the registry itself without deadlocking on the non-recursive mutex.
TAttributeFactory FactoryOf(const QString& AKey)
{
    TAttributeRegistry& reg = Attributes();
    QMutexLocker lock(&reg.Lock);
    auto it = reg.Factories.constFind(AKey);
    if (it == reg.Factories.constEnd())
        it = reg.Factories.constFind(AKey + QStringLiteral("Attribute"));
    return it == reg.Factories.constEnd() ? TAttributeFactory() : it.value();
}

// The attributes one class declares itself: for the class (empty member) or for a member.
QList<TAttributePtr> DeclaredAttributes(const QMetaObject* AType, const QString& AMember)
{
    QList<TAttributePtr> result;
    if (!AType)
        return result;
    // Starting at the offset leaves out entries inherited from base classes: with an offset of 2
    // and a count of 5, only entries 2, 3 and 4 are read.
    for (int i = AType->classInfoOffset(); i < AType->classInfoCount(); ++i) {
        const QMetaClassInfo info = AType->classInfo(i);
        const QString key = QString::fromUtf8(info.name());
        // Splits at the first colon: "tvElement:Code" gives class "tvElement" and member "Code". A
        // key without a colon gives an empty member, which is what the lookup for the class itself
        // asks for.
        const qsizetype colon = key.indexOf(QLatin1Char(':'));
        const QString className = colon < 0 ? key : key.left(colon);
        const QString member = colon < 0 ? QString() : key.mid(colon + 1);
        if (member != AMember)
            continue;
        // An unregistered name and a factory that returns null both leave the entry out, so the
        // result holds no null pointers.
        if (TAttributeFactory factory = FactoryOf(className))
            if (TAttributePtr attr = factory(QString::fromUtf8(info.value())))
                result.append(attr);
    }
    return result;
}

} // namespace

void TAttrUtils::RegisterAttributeClass(const QString& AClassName, TAttributeFactory AFactory)
{
    TAttributeRegistry& reg = Attributes();
    QMutexLocker lock(&reg.Lock);
    // Registering a name again replaces its earlier factory.
    reg.Factories.insert(AClassName, std::move(AFactory));
}

QList<TAttributePtr> TAttrUtils::AllAttributes(const QMetaObject* AType)
{
    return DeclaredAttributes(AType, QString());
}

QList<TAttributePtr> TAttrUtils::AllAttributes(const TRttiMember& AMember)
{
    if (!AMember.IsValid())
        return {};
    // Looks in the class that declares the member, so an entry for an inherited member has no
    // effect when a subclass declares it.
    return DeclaredAttributes(AMember.DeclaringType(), AMember.Name());
}

const QMetaObject* TAttrUtils::Checked(const QMetaObject* AType)
{
    AssertCondition(AType != nullptr, QStringLiteral("TAttrUtils: no type information"));
    return AType;
}

// Reduces a type to its meta-object, so a type without one fails the same assertion as a null
// pointer.
const QMetaObject* TAttrUtils::Checked(QMetaType AType)
{
    return Checked(TSvRttiInfo::MetaObjectOf(AType));
}

const TRttiMember& TAttrUtils::Checked(const TRttiMember& AMember)
{
    AssertCondition(AMember.IsValid(), QStringLiteral("TAttrUtils: no member"));
    return AMember;
}

// ---- enumeration ----

bool IsDynArrayType(QMetaType AType)
{
    // Texts are viewable as sequences of characters, but they are single values.
    if (AType.id() == QMetaType::QString || AType.id() == QMetaType::QByteArray)
        return false;
    // canView asks about the type alone and needs no value.
    return AType.isValid() && QMetaType::canView(AType, QMetaType::fromType<QSequentialIterable>());
}

bool IsDictionaryType(QMetaType AType)
{
    return AType.isValid() && QMetaType::canView(AType, QMetaType::fromType<QAssociativeIterable>());
}

TRttiEnumerator::TRttiEnumerator(QObject* AInstance, const QMetaMethod& AMoveNext,
                                 const QMetaProperty& ACurrentValue)
    : FCurrentValue(ACurrentValue), FMoveNext(AMoveNext), FInstance(AInstance)
{
}

TRttiEnumerator::~TRttiEnumerator()
{
    // This object is the sole owner of the enumerator that GetEnumerator handed over.
    delete FInstance;
}

bool TRttiEnumerator::MoveNext()
{
    QVariant result;
    // A call that fails ends the walk just as a false result does.
    if (!TSvRttiInfo::Invoke(FInstance, FMoveNext, {}, &result))
        return false;
    return result.toBool();
}

QVariant TRttiEnumerator::GetCurrent()
{
    return FCurrentValue.read(FInstance);
}

// Copies all elements into FItems up front, so the walk no longer depends on the view. A value
// that cannot be viewed as a sequence leaves the list empty and the first MoveNext returns false.
TArrayEnumerator::TArrayEnumerator(const QVariant& AArray) : FArray(AArray)
{
    QSequentialIterable iterable;
    if (QMetaType::view(FArray.metaType(), FArray.data(), QMetaType::fromType<QSequentialIterable>(), &iterable))
        for (const QVariant& v : iterable)
            FItems.append(v);
}

bool TArrayEnumerator::MoveNext()
{
    ++FIndex;
    return FIndex < FItems.size();
}

QVariant TArrayEnumerator::GetCurrent()
{
    // value() returns an invalid QVariant for an index out of range, which covers a call before
    // the first MoveNext or after the last.
    return FItems.value(FIndex);
}

std::unique_ptr<TValueEnumerator> TEnumerableFactory::GetEnumerator() const
{
    if (!FValue.isValid())
        throw EEnumerableFactoryException(
            QStringLiteral("Value Specified is Empty, DoGetEnumerator requires an assigned TValue"));
    const QMetaType type = FValue.metaType();
    if (TSvRttiInfo::IsClassType(type)) {
        QObject* obj = TSvRttiInfo::ObjectOf(FValue);
        // The object's runtime class is preferred, so a GetEnumerator declared only in a subclass
        // of the static type is found.
        const QMetaObject* mo = obj ? obj->metaObject() : type.metaObject();
        const QMetaMethod getEnumerator = TSvRttiInfo::GetBasicMethod(QStringLiteral("GetEnumerator"), mo);
        if (!obj || !getEnumerator.isValid() || getEnumerator.parameterCount() != 0)
            throw EEnumerableFactoryException(
                QStringLiteral("No Enumerator Adapter avalable for Value Specified: %1")
                    .arg(QString::fromLatin1(type.name())));
        QVariant ret;
        TSvRttiInfo::Invoke(obj, getEnumerator, {}, &ret);
        QObject* enumerator = TSvRttiInfo::ObjectOf(ret);
        // Holds the enumerator from here on, so the exceptions below free it.
        std::unique_ptr<QObject> owned(enumerator);
        // With no enumerator object, the declared return type is examined instead. A missing
        // MoveNext or Current is then reported as such, and the null object itself is reported
        // last.
        const QMetaObject* emo = enumerator ? enumerator->metaObject()
                                            : TSvRttiInfo::MetaObjectOf(getEnumerator.returnMetaType());
        const QMetaMethod moveNext = TSvRttiInfo::GetBasicMethod(QStringLiteral("MoveNext"), emo);
        if (!moveNext.isValid())
            throw EEnumerableFactoryException(QStringLiteral("GetEnumerator did not return a method named MoveNext"));
        const int current = emo ? emo->indexOfProperty("Current") : -1;
        if (current < 0)
            throw EEnumerableFactoryException(
                QStringLiteral("GetEnumerator did not return a property named Current"));
        if (!enumerator)
            throw EEnumerableFactoryException(
                QStringLiteral("No Enumerator Adapter avalable for Value Specified: %1")
                    .arg(QString::fromLatin1(type.name())));
        // Ownership passes from the local pointer to the TRttiEnumerator.
        return std::make_unique<TRttiEnumerator>(owned.release(), moveNext, emo->property(current));
    }
    if (IsDynArrayType(type))
        return std::make_unique<TArrayEnumerator>(FValue);
    throw EEnumerableFactoryException(QStringLiteral("No Enumerator Adapter avalable for Value Type Specified: %1")
                                          .arg(QString::fromLatin1(type.name())));
}

// Judges by the static type, since there is no object to ask. GetEnumerator looks at the runtime
// class, so it may accept an object whose static type is refused here.
bool TEnumerableFactory::IsTypeSupported(QMetaType AType)
{
    if (TSvRttiInfo::IsClassType(AType)) {
        const QMetaMethod getEnumerator = TSvRttiInfo::GetBasicMethod(QStringLiteral("GetEnumerator"), AType.metaObject());
        const QMetaObject* emo = TSvRttiInfo::MetaObjectOf(getEnumerator.returnMetaType());
        return emo && TSvRttiInfo::GetBasicMethod(QStringLiteral("MoveNext"), emo).isValid()
            && emo->indexOfProperty("Current") >= 0;
    }
    return IsDynArrayType(AType);
}

// ---- adding elements ----

TElementAdd::TElementAdd(const QVariant& AList) : FList(AList)
{
    if (!AList.isValid())
        throw EElementAddException(QStringLiteral("Empty TValue passed to TElementAdd.Create"));
}

// Requires exactly one parameter, because GetAddType reports the type of parameter 0 as the
// element type.
QMetaMethod TRttiElementAdd::AddMethodOf(QMetaType AType)
{
    const QMetaMethod add = TSvRttiInfo::GetBasicMethod(QStringLiteral("Add"), AType.metaObject());
    if (!add.isValid())
        throw ERttiElementAddException(QStringLiteral("Expected Add Method not found"));
    if (add.parameterCount() != 1)
        throw ERttiElementAddException(QStringLiteral("Add Method with only one Parameter expected"));
    return add;
}

TRttiElementAdd::TRttiElementAdd(const QVariant& AList) : TElementAdd(AList)
{
    QObject* obj = TSvRttiInfo::ObjectOf(AList);
    // Resolves Add on the runtime class when there is an object, and on the static type when the
    // pointer is null.
    FAddMethod = AddMethodOf(obj ? TSvRttiInfo::GetType(obj->metaObject()) : AList.metaType());
}

void TRttiElementAdd::Add(const QVariant& AValue)
{
    // The element goes straight into the object that FList points to, so this adder needs no work
    // in AddFinalize.
    TSvRttiInfo::Invoke(TSvRttiInfo::ObjectOf(FList), FAddMethod, {AValue});
}

bool TRttiElementAdd::TypeSupported(QMetaType AType)
{
    if (!TSvRttiInfo::IsClassType(AType))
        return false;
    const QMetaMethod add = TSvRttiInfo::GetBasicMethod(QStringLiteral("Add"), AType.metaObject());
    return add.isValid() && add.parameterCount() == 1;
}

QMetaType TRttiElementAdd::GetAddType(QMetaType AType)
{
    return AddMethodOf(AType).parameterMetaType(0);
}

TArrayElementAdd::TArrayElementAdd(const QVariant& AList) : TElementAdd(AList)
{
    if (!IsDynArrayType(AList.metaType()))
        throw EArrayElementAddException(QStringLiteral("Expected an Dynamic array Type"));
}

void TArrayElementAdd::Add(const QVariant& AValue)
{
    // Only collected here; List() keeps returning the old array until AddFinalize runs.
    FTempList.append(AValue);
}

// Works on a copy and assigns it to FList at the end. The collected items are cleared, so a second
// call adds nothing twice.
void TArrayElementAdd::AddFinalize()
{
    QVariant result = FList;
    QSequentialIterable iterable;
    if (!QMetaType::view(result.metaType(), result.data(), QMetaType::fromType<QSequentialIterable>(), &iterable))
        return;
    const QMetaType elementType = iterable.metaContainer().valueMetaType();
    // Iterates by value because convert changes the item in place. For a list of int, the text
    // "12" is added as 12, while "abc" does not convert and is left out.
    for (QVariant item : FTempList) {
        if (item.metaType() != elementType && !item.convert(elementType))
            continue;
        iterable.addValue(item);
    }
    FTempList.clear();
    FList = result;
}

bool TArrayElementAdd::TypeSupported(QMetaType AType)
{
    if (!IsDynArrayType(AType))
        return false;
    // The container's operations are reached through a view, and a view needs a value, so an empty
    // container is built for the question.
    QVariant probe(AType);
    QSequentialIterable iterable;
    return QMetaType::view(AType, probe.data(), QMetaType::fromType<QSequentialIterable>(), &iterable)
        && iterable.metaContainer().canAddValue();
}

QMetaType TArrayElementAdd::GetAddType(QMetaType AType)
{
    if (!IsDynArrayType(AType))
        return QMetaType();
    QVariant probe(AType);
    QSequentialIterable iterable;
    if (!QMetaType::view(AType, probe.data(), QMetaType::fromType<QSequentialIterable>(), &iterable))
        return QMetaType();
    return iterable.metaContainer().valueMetaType();
}

// The three methods of this factory test arrays first and classes second. Keep that order the same
// in all of them, so that GetAddType describes the adder that CreateElementAdd returns.
bool TElementAddFactory::TypeSupported(QMetaType AType)
{
    return TArrayElementAdd::TypeSupported(AType) || TRttiElementAdd::TypeSupported(AType);
}

QMetaType TElementAddFactory::GetAddType(QMetaType AType)
{
    if (TArrayElementAdd::TypeSupported(AType))
        return TArrayElementAdd::GetAddType(AType);
    if (TRttiElementAdd::TypeSupported(AType))
        return TRttiElementAdd::GetAddType(AType);
    return QMetaType();
}

std::unique_ptr<TElementAdd> TElementAddFactory::CreateElementAdd(const QVariant& AValue)
{
    const QMetaType type = AValue.metaType();
    if (TArrayElementAdd::TypeSupported(type))
        return std::make_unique<TArrayElementAdd>(AValue);
    if (TRttiElementAdd::TypeSupported(type))
        return std::make_unique<TRttiElementAdd>(AValue);
    // An invalid type has no name, so the message gets an empty text in its place.
    throw EElementAddException(
        QStringLiteral("Unsupported TValue type: %1").arg(QString::fromLatin1(type.isValid() ? type.name() : "")));
}

// ---- signals known by their meta-method ----

TSignalRelay::TSignalRelay(QObject* ASender, std::function<void()> AFunction)
    : QObject(ASender), FFunction(std::move(AFunction))
{
}

// Returns null when the sender is null, the method is not a signal or the connection fails. The
// returned relay belongs to the sender.
TSignalRelay* TSignalRelay::Connect(QObject* ASender, const QMetaMethod& ASignal, std::function<void()> AFunction)
{
    if (!ASender || !ASignal.isValid() || ASignal.methodType() != QMetaMethod::Signal)
        return nullptr;
    auto* relay = new TSignalRelay(ASender, std::move(AFunction));
    // The slot is found by its text signature, so renaming Fire or giving it parameters means
    // changing this string too.
    const QMetaMethod fire = relay->metaObject()->method(relay->metaObject()->indexOfSlot("Fire()"));
    if (!QObject::connect(ASender, ASignal, relay, fire)) {
        delete relay;
        return nullptr;
    }
    return relay;
}

void TSignalRelay::Fire()
{
    // Calling an empty std::function would throw.
    if (FFunction)
        FFunction();
}

// ---- owning object lists ----

TTavrenListEnumerator::TTavrenListEnumerator(const QList<QObject*>& AItems)
{
    // Stored as QPointer, so an item deleted during the walk reads as null instead of dangling. It
    // still counts as a step: MoveNext returns true and Current is null.
    for (QObject* item : AItems)
        FItems.append(item);
}

bool TTavrenListEnumerator::MoveNext()
{
    ++FIndex;
    return FIndex < FItems.size();
}

QObject* TTavrenListEnumerator::GetCurrent() const
{
    return FIndex >= 0 && FIndex < FItems.size() ? FItems[FIndex].data() : nullptr;
}

TTavrenObjectList::TTavrenObjectList(QObject* AParent) : QObject(AParent) {}

TTavrenObjectList::~TTavrenObjectList()
{
    Clear();
}

TTavrenListEnumerator* TTavrenObjectList::GetEnumerator() const
{
    // The enumerator has no parent, so the caller must delete it.
    return new TTavrenListEnumerator(FItems);
}

void TTavrenObjectList::Clear()
{
    // Empties the list before deleting, so an item's destructor that looks back at the list finds
    // it empty.
    const QList<QObject*> items = std::exchange(FItems, {});
    for (QObject* item : items)
        delete item;
}

void TTavrenObjectList::Append(QObject* AItem)
{
    if (!AItem)
        return;
    // Detaching the item from its parent keeps that parent from deleting it as well. The list
    // deletes every entry, so an object may be appended only once and must not be deleted
    // elsewhere.
    AItem->setParent(nullptr);
    FItems.append(AItem);
}

void TTavrenObjectList::Delete(int AIndex)
{
    if (AIndex < 0 || AIndex >= FItems.size())
        return;
    // takeAt removes the entry before the object is destroyed, so the list does not hold a
    // dangling pointer meanwhile.
    delete FItems.takeAt(AIndex);
}

#include "moc_Tavren.RttiUtils.cpp"
