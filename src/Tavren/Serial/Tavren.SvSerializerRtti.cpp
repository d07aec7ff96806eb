/*
 * Maps Qt's meta-object system onto one reflection interface over QObject classes and gadgets.
 * Members are copies of a QMetaProperty or QMetaMethod together with the class they were asked
 * for, and values travel as QVariants that hold either an object pointer or a gadget itself. Reads
 * and writes branch on which of the two the variant holds, and a missing type, member or object
 * mostly gives an empty result. Only the dotted property paths raise EPropertyError instead. The
 * one shared state is a table of registered constructors, which CreateType consults before Qt's
 * own ways of making a value.
 */
#include "Tavren/Serial/Tavren.SvSerializerRtti.h"

#include <QCoreApplication>
#include <QHash>
#include <QMutex>

namespace {

// Keyed by meta type id. Each access in this file takes Lock first, so types can be registered and
// created from different threads.
struct TConstructorTable {
    QMutex Lock;
    QHash<int, TConstructorMethod> Constructors;
};

TConstructorTable& Constructors()
{
    // A function-local static is built on first use, so a registration made during static
    // initialization finds the table ready whatever the order of the source files.
    static TConstructorTable table;
    return table;
}

bool IsQObjectClass(const QMetaObject* AType)
{
    return AType && AType->inherits(&QObject::staticMetaObject);
}

// QObject's own properties (objectName) are no members of the program's classes.
int FirstMemberIndex(const QMetaObject* AType)
{
    // Property indices run from the base class down, so QObject's own come first and starting at
    // its count skips exactly those. A gadget has no such base and starts at 0.
    return IsQObjectClass(AType) ? QObject::staticMetaObject.propertyCount() : 0;
}

} // namespace

// ---- TRttiMember ----

TRttiMember TRttiMember::OfProperty(const QMetaObject* AOwner, const QMetaProperty& AProperty)
{
    TRttiMember m;
    // A null owner or an invalid property gives a member left in its default state, which callers
    // can test instead of handling an error.
    if (AOwner && AProperty.isValid()) {
        m.FKind = TMemberKind::mkProperty;
        m.FOwner = AOwner;
        m.FProperty = AProperty;
    }
    return m;
}

TRttiMember TRttiMember::OfMethod(const QMetaObject* AOwner, const QMetaMethod& AMethod)
{
    TRttiMember m;
    if (AOwner && AMethod.isValid()) {
        m.FKind = TMemberKind::mkMethod;
        m.FOwner = AOwner;
        m.FMethod = AMethod;
    }
    return m;
}

QString TRttiMember::ClassName() const
{
    switch (FKind) {
    case TMemberKind::mkProperty: return QStringLiteral("TRttiProperty");
    case TMemberKind::mkMethod: return QStringLiteral("TRttiMethod");
    default: return QStringLiteral("TRttiMember");
    }
}

QString TRttiMember::Name() const
{
    switch (FKind) {
    case TMemberKind::mkProperty: return QString::fromLatin1(FProperty.name());
    case TMemberKind::mkMethod: return QString::fromLatin1(FMethod.name());
    default: return QString();
    }
}

QMetaType TRttiMember::Type() const
{
    return FKind == TMemberKind::mkProperty ? FProperty.metaType() : QMetaType();
}

bool TRttiMember::IsReadable() const
{
    return FKind == TMemberKind::mkProperty && FProperty.isReadable();
}

bool TRttiMember::IsWritable() const
{
    return FKind == TMemberKind::mkProperty && FProperty.isWritable();
}

const QMetaObject* TRttiMember::DeclaringType() const
{
    if (FKind == TMemberKind::mkProperty)
        return FProperty.enclosingMetaObject();
    if (FKind == TMemberKind::mkMethod) {
        const QMetaObject* mo = FOwner;
        // methodOffset is the index of the first method a class declares itself, so the climb ends
        // at the class whose own range holds the method. With offsets 9 for the derived class and
        // 5 for its base, method 6 skips the derived class and stops at the base.
        while (mo && mo->methodOffset() > FMethod.methodIndex())
            mo = mo->superClass();
        return mo;
    }
    return nullptr;
}

// ---- TSvRttiInfo ----

QMetaType TSvRttiInfo::FindType(const QString& AQualifiedName)
{
    const QByteArray name = AQualifiedName.trimmed().toLatin1();
    if (name.isEmpty())
        return QMetaType();
    QMetaType t = QMetaType::fromName(name);
    // The second lookup lets a caller name a class without the star. A name that already ends in
    // one is not tried again, and an unknown name gives an invalid type.
    if (!t.isValid() && !name.endsWith('*'))
        t = QMetaType::fromName(name + '*'); // a class is known by its pointer type
    return t;
}

QMetaType TSvRttiInfo::GetType(const QMetaObject* AClass)
{
    if (!AClass)
        return QMetaType();
    if (IsQObjectClass(AClass))
        return FindType(QString::fromLatin1(AClass->className()) + QLatin1Char('*'));
    return AClass->metaType();
}

QList<QMetaType> TSvRttiInfo::GetTypes()
{
    QList<QMetaType> types;
    // Built-in ids have holes, so each one is tested before it is wrapped.
    for (int id = 1; id <= QMetaType::HighestInternalId; ++id)
        if (QMetaType::isRegistered(id))
            types.append(QMetaType(id));
    // Custom types are numbered upwards from QMetaType::User; a run of free numbers ends them.
    for (int id = QMetaType::User, gap = 0; gap < 16; ++id) {
        // A registered type resets the gap, so up to 15 free ids in a row are stepped over and the
        // sixteenth ends the scan.
        if (QMetaType::isRegistered(id)) {
            types.append(QMetaType(id));
            gap = 0;
        } else {
            ++gap;
        }
    }
    return types;
}

QStringList TSvRttiInfo::GetPackages()
{
    if (!QCoreApplication::instance())
        return {};
    return {QCoreApplication::applicationFilePath()};
}

bool TSvRttiInfo::IsClassType(QMetaType AType)
{
    // The flag alone is not enough: callers go on to use the meta-object, so a pointer type
    // without one does not count as a class.
    return AType.isValid() && (AType.flags() & QMetaType::PointerToQObject) && AType.metaObject();
}

bool TSvRttiInfo::IsRecordType(QMetaType AType)
{
    return AType.isValid() && (AType.flags() & QMetaType::IsGadget) && AType.metaObject();
}

const QMetaObject* TSvRttiInfo::MetaObjectOf(QMetaType AType)
{
    return IsStructuredType(AType) ? AType.metaObject() : nullptr;
}

QObject* TSvRttiInfo::ObjectOf(const QVariant& AValue)
{
    if (!AValue.isValid() || !(AValue.metaType().flags() & QMetaType::PointerToQObject))
        return nullptr;
    // The variant stores the pointer itself, so constData gives the address of a pointer. Reading
    // it as QObject* relies on moc's rule that QObject is the first base class. The result is null
    // when the variant holds a null pointer.
    return *static_cast<QObject* const*>(AValue.constData());
}

QVariant TSvRttiInfo::ObjectValue(QMetaType AClassType, QObject* AObject)
{
    if (!IsClassType(AClassType))
        return QVariant::fromValue(AObject);
    // The variant copies the pointer from the given address and keeps the class's own pointer
    // type, so its meta-object can still be found from the value. The object is not copied and its
    // ownership does not change.
    return QVariant(AClassType, &AObject);
}

QList<TRttiMember> TSvRttiInfo::GetMembers(const QMetaObject* AType)
{
    QList<TRttiMember> members;
    if (!AType)
        return members;
    // Inherited properties are included and come before those of the derived class, since indices
    // run from the base down.
    for (int i = FirstMemberIndex(AType); i < AType->propertyCount(); ++i)
        members.append(TRttiMember::OfProperty(AType, AType->property(i)));
    return members;
}

QVariant TSvRttiInfo::GetValue(const TRttiMember& AMember, const QVariant& AInstance)
{
    if (!AMember.IsProperty() || !AInstance.isValid())
        return QVariant();
    const QMetaProperty& p = AMember.Property();
    if (AInstance.metaType().flags() & QMetaType::PointerToQObject) {
        QObject* obj = ObjectOf(AInstance);
        return obj ? p.read(obj) : QVariant();
    }
    return p.readOnGadget(AInstance.constData());
}

void TSvRttiInfo::SetValue(const TRttiMember& AMember, QVariant& AInstance, const QVariant& AValue)
{
    if (!AMember.IsProperty() || !AInstance.isValid())
        return;
    const QMetaProperty& p = AMember.Property();
    if (AInstance.metaType().flags() & QMetaType::PointerToQObject) {
        if (QObject* obj = ObjectOf(AInstance))
            p.write(obj, AValue);
        return;
    }
    // data() detaches the variant before the write, so copies that shared the gadget keep their
    // old value. In the object branch above, the variant is untouched and the object it points to
    // changes.
    p.writeOnGadget(AInstance.data(), AValue);
}

namespace {
TRttiMember MemberByExactName(const QMetaObject* AType, const QString& AName)
{
    if (!AType)
        return {};
    const int index = AType->indexOfProperty(AName.toLatin1().constData());
    // One comparison covers two cases: indexOfProperty gives -1 for an unknown name, and a
    // property of QObject itself, such as objectName, lies below the first member index. Both give
    // an empty member, which GetValue and SetValue then ignore.
    if (index < FirstMemberIndex(AType))
        return {};
    return TRttiMember::OfProperty(AType, AType->property(index));
}
} // namespace

QVariant TSvRttiInfo::GetFieldValue(const QMetaObject* AType, const QString& AName, const QVariant& AInstance)
{
    return GetValue(MemberByExactName(AType, AName), AInstance);
}

void TSvRttiInfo::SetFieldValue(const QMetaObject* AType, const QString& AName, QVariant& AInstance,
                                const QVariant& AValue)
{
    SetValue(MemberByExactName(AType, AName), AInstance, AValue);
}

QVariant TSvRttiInfo::GetPropertyValue(const QMetaObject* AType, const QString& AName, const QVariant& AInstance)
{
    return GetValue(MemberByExactName(AType, AName), AInstance);
}

void TSvRttiInfo::SetPropertyValue(const QMetaObject* AType, const QString& AName, QVariant& AInstance,
                                   const QVariant& AValue)
{
    SetValue(MemberByExactName(AType, AName), AInstance, AValue);
}

TRttiMember TSvRttiInfo::GetPropertyByName(const QString& AName, const QMetaObject* AType)
{
    // Case is ignored, so two names that differ only in case both match; the first in index order
    // wins, which favours the base class.
    for (const TRttiMember& m : GetMembers(AType))
        if (m.Name().compare(AName, Qt::CaseInsensitive) == 0)
            return m;
    return {};
}

QMetaMethod TSvRttiInfo::GetBasicMethod(const QString& AMethodName, const QMetaObject* AType)
{
    if (!AType)
        return QMetaMethod();
    QMetaMethod result;
    int counter = 0;
    int previousCount = 0;
    for (int i = 0; i < AType->methodCount(); ++i) {
        const QMetaMethod m = AType->method(i);
        if (QString::fromLatin1(m.name()).compare(AMethodName, Qt::CaseInsensitive) != 0)
            continue;
        const int count = m.parameterCount();
        // An overload without parameters ends the search at once. With overloads taking 1, 2 and 1
        // parameters in that order, counter is 2 at the third, so 1 < 2 returns it.
        if (count == 0 || count < counter)
            return m;
        if (count > previousCount)
            ++counter;
        previousCount = count;
        result = m;
    }
    return result;
}

QMetaProperty TSvRttiInfo::GetEnumeratorType(const QMetaObject* AType)
{
    const QMetaMethod getEnumerator = GetBasicMethod(QStringLiteral("GetEnumerator"), AType);
    if (!getEnumerator.isValid())
        return QMetaProperty();
    // The return type must be a class or gadget known to the meta-type system; otherwise there is
    // no Current to look up. Unlike the method name, Current is matched with exact case.
    const QMetaObject* enumType = MetaObjectOf(getEnumerator.returnMetaType());
    if (!enumType)
        return QMetaProperty();
    const int index = enumType->indexOfProperty("Current");
    return index >= 0 ? enumType->property(index) : QMetaProperty();
}

void TSvRttiInfo::RegisterConstructor(QMetaType AType, TConstructorMethod AConstructor)
{
    TConstructorTable& table = Constructors();
    QMutexLocker lock(&table.Lock);
    // A second registration for the same type replaces the first.
    table.Constructors.insert(AType.id(), std::move(AConstructor));
}

void TSvRttiInfo::UnregisterConstructor(QMetaType AType)
{
    TConstructorTable& table = Constructors();
    QMutexLocker lock(&table.Lock);
    table.Constructors.remove(AType.id());
}

QVariant TSvRttiInfo::CreateType(QMetaType AType)
{
    if (!AType.isValid())
        return QVariant();
    TConstructorMethod ctor;
    {
        TConstructorTable& table = Constructors();
        QMutexLocker lock(&table.Lock);
        ctor = table.Constructors.value(AType.id());
    }
    // The lock is already released here, so a constructor may itself create or register types;
    // QMutex is not recursive, and calling it under the lock would deadlock.
    if (ctor)
        return ctor();
    if (AType.flags() & QMetaType::PointerToQObject) {
        const QMetaObject* mo = AType.metaObject();
        // newInstance succeeds only for a class with a Q_INVOKABLE constructor that takes no
        // arguments. Otherwise the result is an invalid value, not a variant with a null pointer.
        QObject* obj = mo ? mo->newInstance() : nullptr;
        return obj ? ObjectValue(AType, obj) : QVariant();
    }
    // For other pointers there is no known way to make the target, so no value is returned. What
    // remains below is default-constructed by its meta type.
    if (AType.flags() & QMetaType::IsPointer)
        return QVariant();
    return QVariant(AType);
}

bool TSvRttiInfo::Invoke(QObject* AObject, const QMetaMethod& AMethod, const QVariantList& AArguments,
                         QVariant* AResult)
{
    if (!AObject || !AMethod.isValid() || AArguments.size() != AMethod.parameterCount()
        || AArguments.size() > 10)
        return false;
    // The generic arguments point into these variants, so this copy must stay alive and unchanged
    // until the call returns. It also lets conversions happen without touching the caller's list.
    QVariantList args = AArguments;
    QGenericArgument generic[10];
    for (int i = 0; i < args.size(); ++i) {
        const QMetaType want = AMethod.parameterMetaType(i);
        if (args[i].metaType() != want && !args[i].convert(want))
            return false;
        generic[i] = QGenericArgument(want.name(), args[i].constData());
    }
    QVariant ret;
    QGenericReturnArgument retArg;
    const QMetaType retType = AMethod.returnMetaType();
    if (retType.isValid() && retType.id() != QMetaType::Void) {
        // The method writes its result straight into this variant's storage, so it must already
        // hold a constructed value of the return type. For a void method ret stays invalid.
        ret = QVariant(retType);
        retArg = QGenericReturnArgument(retType.name(), ret.data());
    }
    // A direct connection runs the method in the calling thread before invoke returns, which the
    // pointers to local arguments and the return value need.
    const bool ok = AMethod.invoke(AObject, Qt::DirectConnection, retArg, generic[0], generic[1], generic[2],
                                   generic[3], generic[4], generic[5], generic[6], generic[7], generic[8],
                                   generic[9]);
    if (ok && AResult)
        *AResult = ret;
    return ok;
}

namespace {
// The object that holds the last part of the path, and that part's property.
QMetaProperty ResolvePath(QObject*& AObject, const QString& APath)
{
    // For "A.B.Size" the loop reads A, then B, moving AObject along, and returns the property Size
    // with AObject at the object B. An empty path still gives one empty part, which fails as an
    // unknown property.
    const QStringList parts = APath.split(QLatin1Char('.'));
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (!AObject)
            throw EPropertyError(QStringLiteral("Property path %1 leads to no object").arg(APath));
        const QMetaObject* mo = AObject->metaObject();
        const int index = mo->indexOfProperty(parts[i].trimmed().toLatin1().constData());
        if (index < 0)
            throw EPropertyError(QStringLiteral("Property %1 does not exist in %2")
                                     .arg(parts[i].trimmed(), QString::fromLatin1(mo->className())));
        const QMetaProperty p = mo->property(index);
        if (i == parts.size() - 1)
            return p;
        const QVariant next = p.read(AObject);
        if (!(next.metaType().flags() & QMetaType::PointerToQObject))
            throw EPropertyError(QStringLiteral("Property %1 of %2 is not an object")
                                     .arg(parts[i].trimmed(), QString::fromLatin1(mo->className())));
        // This may be null; the check at the start of the next round then raises, as it does for a
        // null starting object.
        AObject = TSvRttiInfo::ObjectOf(next);
    }
    return QMetaProperty();
}
} // namespace

QVariant TSvRttiInfo::GetPropertyPath(QObject* AObject, const QString& APath)
{
    // ResolvePath moves its argument to the object holding the last part, and the property must be
    // read from that one.
    QObject* target = AObject;
    const QMetaProperty p = ResolvePath(target, APath);
    if (!p.isReadable())
        throw EPropertyError(QStringLiteral("Property %1 cannot be read").arg(APath));
    return p.read(target);
}

void TSvRttiInfo::SetPropertyPath(QObject* AObject, const QString& APath, const QVariant& AValue)
{
    QObject* target = AObject;
    const QMetaProperty p = ResolvePath(target, APath);
    // write is tried only on a writable property, and its refusal of a value raises the same
    // error, so a failed assignment is never silent here.
    if (!p.isWritable() || !p.write(target, AValue))
        throw EPropertyError(QStringLiteral("Property %1 cannot take the value").arg(APath));
}

#include "moc_Tavren.SvSerializerRtti.cpp"
