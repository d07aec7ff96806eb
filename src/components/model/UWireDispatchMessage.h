/*
 * Each message is filled by its constructor and read through getters; the dispatcher sets the
 * sender and picks the listeners by the message's exact class. Strings, variants, points and lists
 * are held by value, while components, groups and states are plain pointers the message does not
 * own. The dispatcher destroys the message when delivery ends, so a listener must copy whatever it
 * wants to keep.
 */
#pragma once
// Change messages that components dispatch to listeners registered on them.
#include <QVariant>
#include <QPointF>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class QObject;
class TWireComState;
class TWireComponent;
class TWireGroup;

// How the z-orders of components created from XML are chosen.
enum class TCreateComFromXMLZOrderMode { zmForceEqual, zmReference, zmAuto, zmReferenceEx, zmForceEqualEx };
// The request carried by TWireGroupChangeComsZOrderMessage; it names a direction and holds no
// z-order number.
enum class TComsZOrderMode { CzBringToFront, CzSendToBack, CzBringForward, CzBringBackward };

// Base of the messages. A listener registered for this class does not hear the derived ones,
// because delivery goes by the exact class and not by inheritance.
class TWireCustomMessage {
public:
    // The virtual destructor lets the dispatcher free a message through a base pointer, and it
    // makes the class polymorphic, which typeid needs to find the derived class.
    virtual ~TWireCustomMessage() = default;
    QObject* Sender() const { return FSender; }
private:
    // Only the dispatcher may write the sender, so a listener can rely on it being the control
    // that dispatched the message.
    friend class TWireDispatcherControl;
    // Null until DispatchEvent sets it; a message that was only constructed has no sender.
    QObject* FSender = nullptr;
};

// Names one property and its value, together with the state it was given for. The value is a
// variant, so one class serves properties of any type and the listener converts it.
class TWireComPropertyChangeMessage : public TWireCustomMessage {
public:
    TWireComPropertyChangeMessage(const QString& APropName, const QVariant& APropValue, TWireComState* AState,
                                  bool AIsForceApply)
        : FPropValue(APropValue), FState(AState), FPropName(APropName), FIsForceApply(AIsForceApply) {}
    const QVariant& PropValue() const { return FPropValue; }
    TWireComState* State() const { return FState; }
    const QString& PropName() const { return FPropName; }
    bool IsForceApply() const { return FIsForceApply; }
private:
    QVariant FPropValue;
    // Not owned: the state must outlive the dispatch, and a listener must not delete it.
    TWireComState* FState;
    QString FPropName;
    bool FIsForceApply;
};

// Carries no data of its own: the class alone tells what happened, and a listener goes to Sender()
// for the rest. It must stay a separate class, since listeners are looked up by class.
class TWireComBoundsChangeMessage : public TWireCustomMessage {};

// Pairs a new component with a group. Both are plain pointers, so freeing the message leaves the
// two objects untouched.
class TWireCreateNewComMessage : public TWireCustomMessage {
public:
    TWireCreateNewComMessage(TWireGroup* AGroup, TWireComponent* ANewCom) : FGroup(AGroup), FNewCom(ANewCom) {}
    TWireGroup* Group() const { return FGroup; }
    TWireComponent* NewCom() const { return FNewCom; }
private:
    TWireGroup* FGroup;
    TWireComponent* FNewCom;
};

// Keeps its own copy of the XML text and the position, so the strings of the dispatching code need
// not outlive the call.
class TWireCreateComsFromXMLMessage : public TWireCustomMessage {
public:
    TWireCreateComsFromXMLMessage(const QString& AXMLStr, TCreateComFromXMLZOrderMode AZorderMode, const QPointF& APos)
        : FXMLStr(AXMLStr), FPoint(APos), FZorderMode(AZorderMode) {}
    const QString& XMLStr() const { return FXMLStr; }
    QPointF Point() const { return FPoint; }
    TCreateComFromXMLZOrderMode ZorderMode() const { return FZorderMode; }
private:
    QString FXMLStr;
    QPointF FPoint;
    TCreateComFromXMLZOrderMode FZorderMode;
};

// Names the components by ID text instead of by pointer, so the list stays readable even when the
// components themselves are gone.
class TWireComRemovedMessage : public TWireCustomMessage {
public:
    explicit TWireComRemovedMessage(const QStringList& AComRepeatIDList) : FComRepeatIDList(AComRepeatIDList) {}
    const QStringList& ComRepeatIDList() const { return FComRepeatIDList; }
private:
    QStringList FComRepeatIDList;
};

// Unlike TWireComRemovedMessage this hands over the components themselves; the list is a copy, but
// its pointers are good only while those components live.
class TWireComRemovedFromRepeaterMessage : public TWireCustomMessage {
public:
    explicit TWireComRemovedFromRepeaterMessage(const QList<TWireComponent*>& AComList) : FComList(AComList) {}
    const QList<TWireComponent*>& ComList() const { return FComList; }
private:
    QList<TWireComponent*> FComList;
};

// The list is the message's own copy, so changing the source list during delivery does not alter
// what later listeners read.
class TWireGroupMessage : public TWireCustomMessage {
public:
    TWireGroupMessage(TWireGroup* ANewGroup, const QList<TWireComponent*>& AComList)
        : FComList(AComList), FNewGroup(ANewGroup) {}
    const QList<TWireComponent*>& ComList() const { return FComList; }
    TWireGroup* NewGroup() const { return FNewGroup; }
private:
    QList<TWireComponent*> FComList;
    TWireGroup* FNewGroup;
};

// Both groups are given by ID, so a listener needs no live pointer to the group being dissolved.
class TWireUnGroupMessage : public TWireCustomMessage {
public:
    TWireUnGroupMessage(const QString& AParentGroupRepeatID, const QString& AUnGroupRepeatID)
        : FParentGroupRepeatID(AParentGroupRepeatID), FUnGroupRepeatID(AUnGroupRepeatID) {}
    const QString& ParentGroupRepeatID() const { return FParentGroupRepeatID; }
    const QString& UnGroupRepeatID() const { return FUnGroupRepeatID; }
private:
    QString FParentGroupRepeatID;
    QString FUnGroupRepeatID;
};

class TWireGroupChangeComsZOrderMessage : public TWireCustomMessage {
public:
    explicit TWireGroupChangeComsZOrderMessage(TComsZOrderMode AZorderMode) : FZorderMode(AZorderMode) {}
    TComsZOrderMode ZorderMode() const { return FZorderMode; }
private:
    TComsZOrderMode FZorderMode;
};

// Carries the new z-order only; a listener that needs the old one must have kept it.
class TWireComZOrderChangedMessage : public TWireCustomMessage {
public:
    explicit TWireComZOrderChangedMessage(qint32 ANewZOrder) : FNewZOrder(ANewZOrder) {}
    qint32 NewZOrder() const { return FNewZOrder; }
private:
    qint32 FNewZOrder;
};

// The state is const here, unlike in TWireComPropertyChangeMessage: listeners may read it but not
// change it through the message.
class TWireComStateChangedMessage : public TWireCustomMessage {
public:
    explicit TWireComStateChangedMessage(const TWireComState* AState) : FState(AState) {}
    const TWireComState* State() const { return FState; }
private:
    const TWireComState* FState;
};

class TWireGroupEditChangedMessage : public TWireCustomMessage {
public:
    TWireGroupEditChangedMessage(bool AIsEdit, TWireGroup* ANextGroup) : FIsEdit(AIsEdit), FNextGroup(ANextGroup) {}
    bool IsEdit() const { return FIsEdit; }
    TWireGroup* NextGroup() const { return FNextGroup; }
private:
    bool FIsEdit;
    TWireGroup* FNextGroup;
};

// Holds all three points by value, so a listener gets one consistent set even if an earlier
// listener moves the line.
class TWireArrowPointChangedMessage : public TWireCustomMessage {
public:
    TWireArrowPointChangedMessage(const QPointF& AStartPoint, const QPointF& AEndPoint, const QPointF& AControlPoint)
        : FStartPoint(AStartPoint), FEndPoint(AEndPoint), FControlPoint(AControlPoint) {}
    QPointF StartPoint() const { return FStartPoint; }
    QPointF EndPoint() const { return FEndPoint; }
    QPointF ControllPoint() const { return FControlPoint; }
private:
    QPointF FStartPoint;
    QPointF FEndPoint;
    QPointF FControlPoint;
};

// Carries the auto-fill tool's parameters and the routine that fills one component.
// The parameter record belongs to the editing canvas; it travels here as a variant copy.
class TWireAutoFitMessage : public TWireCustomMessage {
public:
    using TAutoFitMethod = std::function<void(TWireComponent*, const QVariant&)>;
    // The routine is taken by value and moved in, so whatever it captured lives as long as the
    // message.
    TWireAutoFitMessage(TAutoFitMethod AAutoFitMethod, const QVariant& AAutoFitParams)
        : FAutoFitParams(AAutoFitParams), FAutoFitMethod(std::move(AAutoFitMethod)) {}
    const QVariant& AutoFitParams() const { return FAutoFitParams; }
    // May be an empty function if it was built from one; calling it then throws, so test it first
    // where that can happen.
    const TAutoFitMethod& AutoFitMethod() const { return FAutoFitMethod; }
private:
    QVariant FAutoFitParams;
    TAutoFitMethod FAutoFitMethod;
};
