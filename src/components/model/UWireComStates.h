#pragma once
// Per-component lists of property values that apply while the component is in a state
// such as "mouse over" or "pressed" in preview.
#include <QList>
#include <QString>
#include <QVariant>
#include <memory>
#include <vector>

// The state types of the pointer: hovered and pressed.
inline const QString kStateMouseOver = QStringLiteral("state_mouseOver");
inline const QString kStateMouseDown = QStringLiteral("state_mouseDown");

class QObject;

class TWireComState {
public:
    TWireComState(const QString& APropName, const QString& AStateType) : FPropName(APropName), FStateType(AStateType) {}
    QString PropName() const { return FPropName; }
    QString StateType() const { return FStateType; }
    bool IsChecked() const { return FIsChecked; }
    void SetIsChecked(bool AValue) { FIsChecked = AValue; }
    QVariant Value() const { return FValue; }
    void SetValue(const QVariant& AValue) { FValue = AValue; }
    QVariant OldValue() const { return FOldValue; }
    void SetOldValue(const QVariant& AValue) { FOldValue = AValue; }
    QVariant PropValue() const { return FPropValue; }
    void SetPropValue(const QVariant& AValue) { FPropValue = AValue; }

private:
    QString FPropName;
    QString FStateType;
    QVariant FOldValue;
    bool FIsChecked = false;
    QVariant FValue;
    QVariant FPropValue;
};

// A state a component supports, with the caption shown for it.
struct TWireComStateReco {
    QString StateType;
    QString Caption;
};

class TWireComStateList {
public:
    // ASourceCom is the component the list belongs to (a TWireComponent).
    explicit TWireComStateList(QObject* ASourceCom);
    ~TWireComStateList();

    QObject* SourceCom() const { return FSourceCom; }
    TWireComState* FindItem(const QString& APropName, const QString& AStateType) const;
    bool ExistItem(const QString& APropName) const;
    // A checked state sets (or adds) its entry; an unchecked one removes the entries.
    void UpdateItem(const TWireComState* AState);
    void RemoveItem(const QString& APropName, const QString& AStateType);
    void DisposeAll();
    // Checks that ACom is a component.
    void Load(QObject* ACom);

    int Count() const { return int(FItems.size()); }
    TWireComState* Item(int AIndex) const { return FItems[size_t(AIndex)].get(); }

private:
    QObject* FSourceCom;
    std::vector<std::unique_ptr<TWireComState>> FItems;
};
