/*
 * Gives the tests meta-object data to walk: properties, class infos, and constructors and methods
 * that can be called by name. Plain values go straight into public fields. Nested objects come in
 * two forms: those with a setter belong to the holder, which deletes the old one on replacement
 * and the last one in its destructor, while those with only a getter are made in the constructor
 * as Qt children and can only be filled in place. The later classes cover the edges: attributes,
 * self-reference, overloads and members that a lookup will not find.
 */
#pragma once
// Classes and records the serializer tests walk: every value kind, nested objects and
// records, lists, collections and dictionaries, and the member attributes.
#include "Tavren/Serial/Tavren.RttiUtils.h"

#include <QDateTime>
#include <QMap>
#include <QObject>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

struct TSpot {
    Q_GADGET
    Q_PROPERTY(int X MEMBER X)
    Q_PROPERTY(QString Label MEMBER Label)
    Q_PROPERTY(QPointF Where MEMBER Where)
public:
    int X = 0;
    QString Label;
    QPointF Where;
    // Compares X, Label and Where in turn. QPointF compares its coordinates approximately, so tiny
    // rounding differences in Where still count as equal.
    bool operator==(const TSpot&) const = default;
};

class TInner : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString Title MEMBER Title)
    Q_PROPERTY(double Ratio MEMBER Ratio)
public:
    // Q_INVOKABLE puts the constructor into the meta-object, and the default argument lets it be
    // called with no arguments. Without the macro, QMetaObject::newInstance could not create the
    // class.
    Q_INVOKABLE explicit TInner(QObject* AParent = nullptr) : QObject(AParent) {}
    QString Title;
    double Ratio = 0;
};

class TPair : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString Key MEMBER Key)
    Q_PROPERTY(QString Value MEMBER Value)
public:
    Q_INVOKABLE explicit TPair(QObject* AParent = nullptr) : QObject(AParent) {}
    // For test code only: it is not invokable, and it leaves the pair without a parent.
    TPair(const QString& AKey, const QString& AValue) : Key(AKey), Value(AValue) {}
    QString Key;
    QString Value;
};

class TPairList : public TTavrenObjectList {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TPairList(QObject* AParent = nullptr) : TTavrenObjectList(AParent) {}
    Q_INVOKABLE void Add(TPair* AItem) { Append(AItem); }
    // The cast yields null when the stored item is not a TPair, so callers have to check before
    // using the result.
    TPair* At(int AIndex) const { return qobject_cast<TPair*>(Item(AIndex)); }
};

using TIntMap = QMap<QString, int>;
using TSpotMap = QMap<QString, TSpot>;

class TAllKinds : public QObject {
    Q_OBJECT
public:
    enum TColorKind { ckNone, ckSolid, ckGradient };
    // Registers the key names, so that a value can be turned into text such as "ckSolid" and back
    // through QMetaEnum.
    Q_ENUM(TColorKind)
    enum TFontStyle { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
    // Each style is a bit of its own, so a set is a sum: fsBold with fsUnderline is 1 + 4 = 5.
    Q_DECLARE_FLAGS(TFontStyles, TFontStyle)
    Q_FLAG(TFontStyles)

    Q_PROPERTY(int Count MEMBER Count)
    Q_PROPERTY(qint64 Big MEMBER Big)
    Q_PROPERTY(uint Unsigned MEMBER Unsigned)
    Q_PROPERTY(double Ratio MEMBER Ratio)
    Q_PROPERTY(float Small MEMBER Small)
    Q_PROPERTY(bool Enabled MEMBER Enabled)
    Q_PROPERTY(QString Title MEMBER Title)
    Q_PROPERTY(QChar Letter MEMBER Letter)
    Q_PROPERTY(TColorKind Kind MEMBER Kind)
    Q_PROPERTY(TFontStyles Styles READ GetStyles WRITE SetStyles)
    Q_PROPERTY(QDateTime Stamp MEMBER Stamp)
    Q_PROPERTY(QDate Day MEMBER Day)
    Q_PROPERTY(QTime Clock MEMBER Clock)
    Q_PROPERTY(QSize Size MEMBER Size)
    Q_PROPERTY(QSizeF SizeF MEMBER SizeF)
    Q_PROPERTY(QPoint Point MEMBER Point)
    Q_PROPERTY(QPointF PointF MEMBER PointF)
    Q_PROPERTY(QRect Rect MEMBER Rect)
    Q_PROPERTY(QRectF RectF MEMBER RectF)
    Q_PROPERTY(TSpot Spot MEMBER Spot)
    Q_PROPERTY(TInner* Inner READ GetInner WRITE SetInner)
    Q_PROPERTY(TInner* Fixed READ GetFixed)
    Q_PROPERTY(QList<int> Numbers MEMBER Numbers)
    Q_PROPERTY(QStringList Names MEMBER Names)
    Q_PROPERTY(QList<TSpot> Spots MEMBER Spots)
    Q_PROPERTY(QList<TColorKind> Kinds MEMBER Kinds)
    Q_PROPERTY(TPairList* Pairs READ GetPairs)
    Q_PROPERTY(TIntMap Counts MEMBER Counts)
    Q_PROPERTY(TSpotMap SpotsByName MEMBER SpotsByName)

public:
    // FFixed and FPairs get this object as parent, so QObject frees them. FInner stays null until
    // SetInner is called.
    Q_INVOKABLE explicit TAllKinds(QObject* AParent = nullptr)
        : QObject(AParent), FFixed(new TInner(this)), FPairs(new TPairList(this))
    {
    }
    // FInner need not be a child, so it is deleted here. If it is one, deleting it also takes it
    // off the child list, and QObject does not free it twice.
    ~TAllKinds() override { delete FInner; }

    TFontStyles GetStyles() const { return FStyles; }
    void SetStyles(TFontStyles AValue) { FStyles = AValue; }
    TInner* GetInner() const { return FInner; }
    // Takes the object over.
    void SetInner(TInner* AValue)
    {
        // Without this test, setting the current object again would delete it and then store the
        // dead pointer. Passing null frees the old object and leaves the property empty.
        if (AValue != FInner) {
            delete FInner;
            FInner = AValue;
        }
    }
    TInner* GetFixed() const { return FFixed; }
    TPairList* GetPairs() const { return FPairs; }

    int Count = 0;
    qint64 Big = 0;
    uint Unsigned = 0;
    double Ratio = 0;
    float Small = 0;
    bool Enabled = false;
    QString Title;
    QChar Letter;
    TColorKind Kind = ckNone;
    QDateTime Stamp;
    QDate Day;
    QTime Clock;
    // A default QSize is -1 by -1, not 0 by 0 as the coordinates of a default QPoint are, so an
    // untouched Size is not a zero value.
    QSize Size;
    QSizeF SizeF;
    QPoint Point;
    QPointF PointF;
    QRect Rect;
    QRectF RectF;
    TSpot Spot;
    QList<int> Numbers;
    QStringList Names;
    QList<TSpot> Spots;
    QList<TColorKind> Kinds;
    TIntMap Counts;
    TSpotMap SpotsByName;

private:
    TFontStyles FStyles;
    TInner* FInner = nullptr;
    TInner* FFixed;
    TPairList* FPairs;
};

// Makes fsBold | fsItalic yield a TFontStyles instead of a plain int. It has to stand outside the
// class, after the flags type is declared.
Q_DECLARE_OPERATORS_FOR_FLAGS(TAllKinds::TFontStyles)

// The shape of the documents: a text, an integer and a nested object, then a list.
class TFoo : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString Name MEMBER Name)
    Q_PROPERTY(int Size MEMBER Size)
    Q_PROPERTY(TInner* Inner READ GetInner WRITE SetInner)
    Q_PROPERTY(TPairList* Items READ GetItems)
public:
    Q_INVOKABLE explicit TFoo(QObject* AParent = nullptr) : QObject(AParent), FItems(new TPairList(this)) {}
    ~TFoo() override { delete FInner; }
    TInner* GetInner() const { return FInner; }
    void SetInner(TInner* AValue)
    {
        // Same ownership rule as TAllKinds::SetInner: the old object dies only when a different
        // pointer, or null, replaces it.
        if (AValue != FInner) {
            delete FInner;
            FInner = AValue;
        }
    }
    TPairList* GetItems() const { return FItems; }
    QString Name;
    int Size = 0;

private:
    TInner* FInner = nullptr;
    TPairList* FItems;
};

// Member attributes: a renamed member, an ignored one, a root name, read-only members.
class TTagged : public QObject {
    Q_OBJECT
    Q_CLASSINFO("tvRoot", "tagged")
    Q_CLASSINFO("tvElement:Code", "code")
    Q_CLASSINFO("tvIgnore:Secret", "")
    Q_PROPERTY(QString Code MEMBER Code)
    Q_PROPERTY(QString Secret MEMBER Secret)
    Q_PROPERTY(QString ReadOnly READ GetReadOnly)
    Q_PROPERTY(int Plain MEMBER Plain)
public:
    Q_INVOKABLE explicit TTagged(QObject* AParent = nullptr) : QObject(AParent) {}
    // The property has no WRITE, so this constant text can be read but never stored back.
    QString GetReadOnly() const { return QStringLiteral("fixed"); }
    QString Code;
    QString Secret;
    int Plain = 0;
};

// A member carrying an attribute that only types may carry.
class TMisTagged : public QObject {
    Q_OBJECT
    Q_CLASSINFO("tvRoot:Name", "x")
    Q_PROPERTY(QString Name MEMBER Name)
public:
    Q_INVOKABLE explicit TMisTagged(QObject* AParent = nullptr) : QObject(AParent) {}
    // The class info names this member after its colon, "tvRoot:Name", whereas the "tvRoot" of
    // TTagged has no member part.
    QString Name;
};

// An object that may contain an object of its own class.
class TChain : public QObject {
    Q_OBJECT
    Q_PROPERTY(int Level MEMBER Level)
    Q_PROPERTY(TChain* Next READ GetNext WRITE SetNext)
public:
    Q_INVOKABLE explicit TChain(QObject* AParent = nullptr) : QObject(AParent) {}
    ~TChain() override
    {
        // Each link owns the next, so deleting the head deletes the ones behind it. A link that
        // points to itself is left out, since it would otherwise delete itself again inside its
        // own destructor.
        if (FNext && FNext != this)
            delete FNext;
    }
    TChain* GetNext() const { return FNext; }
    void SetNext(TChain* AValue)
    {
        if (AValue != FNext) {
            // Replacing a self-link must not delete the object whose setter is still running.
            if (FNext != this)
                delete FNext;
            FNext = AValue;
        }
    }
    int Level = 0;

private:
    TChain* FNext = nullptr;
};

// No constructor without arguments: the type information cannot create it.
class TNeedsArgument : public QObject {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TNeedsArgument(int AValue) : Value(AValue) {}
    int Value;
};

// Methods looked up by name, with overloads.
class TMethods : public QObject {
    Q_OBJECT
public:
    Q_INVOKABLE void Clear() { ++Cleared; }
    Q_INVOKABLE void Add(int AValue) { Added.append(AValue); }
    // Differs from the other Add only by its argument count, so a lookup by name alone is
    // ambiguous. Add(7, 3) appends 7 three times; zero or a negative ATimes appends nothing.
    Q_INVOKABLE void Add(int AValue, int ATimes)
    {
        for (int i = 0; i < ATimes; ++i)
            Added.append(AValue);
    }
    int Cleared = 0;
    QList<int> Added;
};

// A class with GetEnumerator whose enumerator lacks MoveNext.
class TBrokenEnumerator : public QObject {
    Q_OBJECT
    Q_PROPERTY(int Current READ GetCurrent)
public:
    int GetCurrent() const { return 0; }
};
class TBrokenCollection : public QObject {
    Q_OBJECT
public:
    // Each call allocates an enumerator without a parent, so whoever calls this has to delete it.
    Q_INVOKABLE TBrokenEnumerator* GetEnumerator() const { return new TBrokenEnumerator; }
};
