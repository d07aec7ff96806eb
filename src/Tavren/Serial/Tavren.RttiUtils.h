#pragma once
// Operations on members, attributes of types and members, enumerators over any collection and
// adders that fill collections, on top of the meta-object system (see Tavren.SvSerializerRtti).
//
// Attributes are declared with Q_CLASSINFO, in declaration order:
//   Q_CLASSINFO("tvRoot", "options")           an attribute of the class itself
//   Q_CLASSINFO("tvElement:Code", "code")      an attribute of the member Code
// The key names a registered attribute class (with or without its "Attribute" suffix); the
// value is the constructor's argument. Keys that name no registered class are ignored.
//
// Collections: a sequential container type (QList<T>, ...) is a dynamic array; a class is a
// collection when it has an invokable GetEnumerator returning an enumerator object (invokable
// bool MoveNext(), property Current) and an invokable Add with one parameter (the element
// type). TTavrenObjectList gives both to owning lists of objects.
#include "Tavren/Serial/Tavren.SvSerializerRtti.h"
#include "Tavren/Tavren.Error.h"

#include <QObject>
#include <QPointer>
#include <memory>

class ERttiMemberHelperException : public Exception {
public:
    using Exception::Exception;
};
class EEnumerableFactoryException : public Exception {
public:
    using Exception::Exception;
};
class EElementAddException : public Exception {
public:
    using Exception::Exception;
};
class ERttiElementAddException : public EElementAddException {
public:
    using EElementAddException::EElementAddException;
};
class EArrayElementAddException : public EElementAddException {
public:
    using EElementAddException::EElementAddException;
};

// ---- members ----

class TRttiMemberHelper {
public:
    // The property's type; invalid for any other member. A missing member fails an assertion.
    static QMetaType MemberTypeOf(const TRttiMember& AMember);
    static QVariant GetMemberValue(const TRttiMember& AMember, const QVariant& AInstance);
    static void SetMemberValue(const TRttiMember& AMember, QVariant& AInstance, const QVariant& AValue);
};

// ---- attributes ----

// Base of every attribute class that types and members can carry.
class TCustomAttribute {
public:
    virtual ~TCustomAttribute() = default;
    // The registered class name of the attribute.
    virtual QString ClassName() const = 0;
};
using TAttributePtr = std::shared_ptr<TCustomAttribute>;
using TAttributeFactory = std::function<TAttributePtr(const QString& AArgument)>;

class TAttrUtils {
public:
    static void RegisterAttributeClass(const QString& AClassName, TAttributeFactory AFactory);

    // Every attribute of a type or of a member, in declaration order.
    static QList<TAttributePtr> AllAttributes(const QMetaObject* AType);
    static QList<TAttributePtr> AllAttributes(const TRttiMember& AMember);

    // The first attribute of class A (or a descendant), or none.
    template <class A, class Target>
    static std::shared_ptr<A> GetAttribute(const Target& ATarget)
    {
        for (const TAttributePtr& attr : AllAttributes(Checked(ATarget)))
            if (auto found = std::dynamic_pointer_cast<A>(attr))
                return found;
        return nullptr;
    }

    template <class A, class Target>
    static QList<std::shared_ptr<A>> GetAttributes(const Target& ATarget)
    {
        QList<std::shared_ptr<A>> result;
        for (const TAttributePtr& attr : AllAttributes(Checked(ATarget)))
            if (auto found = std::dynamic_pointer_cast<A>(attr))
                result.append(found);
        return result;
    }

    template <class A, class Target>
    static bool HasAttribute(const Target& ATarget, std::shared_ptr<A>& AAttribute)
    {
        AAttribute = GetAttribute<A>(ATarget);
        return AAttribute != nullptr;
    }

    template <class A, class Target>
    static bool HasAttributes(const Target& ATarget, QList<std::shared_ptr<A>>& AAttributes)
    {
        AAttributes = GetAttributes<A>(ATarget);
        return !AAttributes.isEmpty();
    }

private:
    static const QMetaObject* Checked(const QMetaObject* AType);
    static const QMetaObject* Checked(QMetaType AType);
    static const TRttiMember& Checked(const TRttiMember& AMember);
};

// ---- enumeration ----

class TValueEnumerator {
public:
    virtual ~TValueEnumerator() = default;
    virtual bool MoveNext() = 0;
    virtual QVariant GetCurrent() = 0;
};

// Wraps the enumerator object that a collection's GetEnumerator returned (owned).
class TRttiEnumerator : public TValueEnumerator {
public:
    TRttiEnumerator(QObject* AInstance, const QMetaMethod& AMoveNext, const QMetaProperty& ACurrentValue);
    ~TRttiEnumerator() override;
    bool MoveNext() override;
    QVariant GetCurrent() override;

private:
    QMetaProperty FCurrentValue;
    QMetaMethod FMoveNext;
    QObject* FInstance;
};

// Walks a dynamic array (a sequential container value).
class TArrayEnumerator : public TValueEnumerator {
public:
    explicit TArrayEnumerator(const QVariant& AArray);
    bool MoveNext() override;
    QVariant GetCurrent() override;

private:
    QVariant FArray;
    QVariantList FItems;
    int FIndex = -1;
};

class TEnumerableFactory {
public:
    explicit TEnumerableFactory(const QVariant& AValue) : FValue(AValue) {}
    // A new enumerator over the value; the caller owns it.
    std::unique_ptr<TValueEnumerator> GetEnumerator() const;
    static bool IsTypeSupported(QMetaType AType);

private:
    QVariant FValue;
};

// Whether a type is a sequential container (what the serializer treats as a dynamic array).
bool IsDynArrayType(QMetaType AType);
// Whether a type is an associative container (a dictionary).
bool IsDictionaryType(QMetaType AType);

// ---- adding elements ----

class TElementAdd {
public:
    explicit TElementAdd(const QVariant& AList);
    virtual ~TElementAdd() = default;
    virtual void Add(const QVariant& AValue) = 0;
    virtual void AddFinalize() {}
    // The collection or array, as filled so far.
    const QVariant& List() const { return FList; }

protected:
    QVariant FList;
};

class TRttiElementAdd : public TElementAdd {
public:
    explicit TRttiElementAdd(const QVariant& AList);
    void Add(const QVariant& AValue) override;
    static bool TypeSupported(QMetaType AType);
    static QMetaType GetAddType(QMetaType AType);

private:
    static QMetaMethod AddMethodOf(QMetaType AType);
    QMetaMethod FAddMethod;
};

class TArrayElementAdd : public TElementAdd {
public:
    explicit TArrayElementAdd(const QVariant& AList);
    void Add(const QVariant& AValue) override;
    // Builds a new array: the old elements followed by the collected ones.
    void AddFinalize() override;
    static bool TypeSupported(QMetaType AType);
    static QMetaType GetAddType(QMetaType AType);

private:
    QVariantList FTempList;
};

class TElementAddFactory {
public:
    static bool TypeSupported(QMetaType AType);
    static QMetaType GetAddType(QMetaType AType);
    static std::unique_ptr<TElementAdd> CreateElementAdd(const QVariant& AValue);
};

// ---- signals known by their meta-method ----

// Runs a closure whenever a signal fires (its arguments are dropped). The relay is a child of
// the sender, so it ends with it; deleting the relay ends the connection earlier.
class TSignalRelay : public QObject {
    Q_OBJECT
public:
    static TSignalRelay* Connect(QObject* ASender, const QMetaMethod& ASignal, std::function<void()> AFunction);
public Q_SLOTS:
    void Fire();

private:
    explicit TSignalRelay(QObject* ASender, std::function<void()> AFunction);
    std::function<void()> FFunction;
};

// ---- owning object lists ----

// The enumerator object of a TTavrenObjectList: walks a snapshot of its items.
class TTavrenListEnumerator : public QObject {
    Q_OBJECT
    Q_PROPERTY(QObject* Current READ GetCurrent)
public:
    explicit TTavrenListEnumerator(const QList<QObject*>& AItems);
    Q_INVOKABLE bool MoveNext();
    QObject* GetCurrent() const;

private:
    QList<QPointer<QObject>> FItems;
    int FIndex = -1;
};

// An owning list of objects in insertion order. A subclass names its element class with
// Q_INVOKABLE void Add(TElement* AItem) { Append(AItem); } so that the serializer can fill it.
class TTavrenObjectList : public QObject {
    Q_OBJECT
public:
    explicit TTavrenObjectList(QObject* AParent = nullptr);
    ~TTavrenObjectList() override;

    Q_INVOKABLE TTavrenListEnumerator* GetEnumerator() const;
    Q_INVOKABLE void Clear();
    int Count() const { return FItems.size(); }
    QObject* Item(int AIndex) const { return FItems.value(AIndex); }
    const QList<QObject*>& Items() const { return FItems; }
    // Takes ownership of the item (null is ignored).
    void Append(QObject* AItem);
    // Frees the item at the index.
    void Delete(int AIndex);

private:
    QList<QObject*> FItems;
};
