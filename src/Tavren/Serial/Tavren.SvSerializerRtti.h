#pragma once
// Cached access to the meta-object system for the serializer: members read and written by
// name on objects (Q_OBJECT classes, held by pointer) and records (Q_GADGET values), methods
// found by name, and objects created by type.
//
// Conventions of the type information:
// - a class is a QObject subclass with Q_OBJECT; a value of it travels as a QVariant holding
//   the typed pointer (TFoo*); a record is a Q_GADGET travelling by value;
// - fields and properties are Q_PROPERTYs (MEMBER for fields), in declaration order, base
//   class first; QObject's own objectName is not a member;
// - methods are Q_INVOKABLE; objects are created through a registered constructor or a
//   Q_INVOKABLE constructor callable without arguments.
#include <QMetaMethod>
#include <QMetaObject>
#include <QMetaProperty>
#include <QMetaType>
#include <QStringList>
#include <QVariant>
#include <functional>

#include "Tavren/Tavren.Error.h"

// A property that does not exist, or that cannot take a value.
class EPropertyError : public Exception {
public:
    using Exception::Exception;
};

// A closure that returns a new object (a QVariant holding the typed pointer).
using TConstructorMethod = std::function<QVariant()>;

// One member of a type: a field or property (Q_PROPERTY) or a method (Q_INVOKABLE).
class TRttiMember {
public:
    enum class TMemberKind { mkNone, mkProperty, mkMethod };

    TRttiMember() = default;
    static TRttiMember OfProperty(const QMetaObject* AOwner, const QMetaProperty& AProperty);
    static TRttiMember OfMethod(const QMetaObject* AOwner, const QMetaMethod& AMethod);

    bool IsValid() const { return FKind != TMemberKind::mkNone; }
    TMemberKind Kind() const { return FKind; }
    bool IsProperty() const { return FKind == TMemberKind::mkProperty; }
    // The class name of the member kind, as error messages name it.
    QString ClassName() const;
    QString Name() const;
    // The type of a property; invalid for any other member.
    QMetaType Type() const;
    bool IsReadable() const;
    bool IsWritable() const;
    // The type the member was looked up in, and the type that declares it.
    const QMetaObject* Owner() const { return FOwner; }
    const QMetaObject* DeclaringType() const;
    const QMetaProperty& Property() const { return FProperty; }
    const QMetaMethod& Method() const { return FMethod; }

private:
    TMemberKind FKind = TMemberKind::mkNone;
    const QMetaObject* FOwner = nullptr;
    QMetaProperty FProperty;
    QMetaMethod FMethod;
};

class TSvRttiInfo {
public:
    // Look-ups in the registered types: a type's name ("TFoo", "TFoo*", "QList<int>").
    static QMetaType FindType(const QString& AQualifiedName);
    static QMetaType GetType(const QMetaObject* AClass);
    static QMetaType GetType(const QVariant& AValue) { return AValue.metaType(); }
    static QList<QMetaType> GetTypes();
    // The modules that carry type information: everything is linked into the executable.
    static QStringList GetPackages();

    // What kind of type: a class (pointer to a QObject subclass) or a record (gadget).
    static bool IsClassType(QMetaType AType);
    static bool IsRecordType(QMetaType AType);
    static bool IsStructuredType(QMetaType AType) { return IsClassType(AType) || IsRecordType(AType); }
    // The meta-object of a class or record type (null for other types).
    static const QMetaObject* MetaObjectOf(QMetaType AType);
    // The object a value holds (null when it holds no object or a null pointer).
    static QObject* ObjectOf(const QVariant& AValue);
    // A value holding the object with the given class type.
    static QVariant ObjectValue(QMetaType AClassType, QObject* AObject);

    // The fields and properties of a type, in order (QObject's own are left out).
    static QList<TRttiMember> GetMembers(const QMetaObject* AType);

    // Reading and writing a member: the instance is the object the value holds, or the
    // value's own data for a record (written in place).
    static QVariant GetValue(const TRttiMember& AMember, const QVariant& AInstance);
    static void SetValue(const TRttiMember& AMember, QVariant& AInstance, const QVariant& AValue);
    static QVariant GetFieldValue(const QMetaObject* AType, const QString& AName, const QVariant& AInstance);
    static void SetFieldValue(const QMetaObject* AType, const QString& AName, QVariant& AInstance,
                              const QVariant& AValue);
    static QVariant GetPropertyValue(const QMetaObject* AType, const QString& AName, const QVariant& AInstance);
    static void SetPropertyValue(const QMetaObject* AType, const QString& AName, QVariant& AInstance,
                                 const QVariant& AValue);

    // The first property whose name equals the name without regard to case.
    static TRttiMember GetPropertyByName(const QString& AName, const QMetaObject* AType);
    // The method of that name (without regard to case) that best fits a basic call.
    static QMetaMethod GetBasicMethod(const QString& AMethodName, const QMetaObject* AType);
    // The Current property of the enumerator that the type's GetEnumerator returns.
    static QMetaProperty GetEnumeratorType(const QMetaObject* AType);

    static void RegisterConstructor(QMetaType AType, TConstructorMethod AConstructor);
    static void UnregisterConstructor(QMetaType AType);
    // A new object of a class type (an invalid value when it has no usable constructor); for
    // any other type a new default value.
    static QVariant CreateType(QMetaType AType);

    // A dotted property path on an object: every part but the last names an object-valued
    // property followed from the object, the last part is read or written on the object
    // reached. A part that names no property, or does not lead to an object, or a value the
    // property cannot take, raises EPropertyError.
    static QVariant GetPropertyPath(QObject* AObject, const QString& APath);
    static void SetPropertyPath(QObject* AObject, const QString& APath, const QVariant& AValue);

    // Invokes a method with already typed arguments; false when the call is impossible.
    static bool Invoke(QObject* AObject, const QMetaMethod& AMethod, const QVariantList& AArguments,
                       QVariant* AResult = nullptr);
};
