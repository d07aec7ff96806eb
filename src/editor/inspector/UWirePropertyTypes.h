#pragma once
// One shown property of the inspector: its row of the property map, the editor bound to
// it, the value the editor holds and, inside the state popup, the interaction state the
// value belongs to.
#include <QList>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QWidget>
#include <functional>
#include <memory>

#include "Tavren/UWireTypes.h"
#include "components/model/UWireComStates.h"
#include "components/model/UWirePropConsts.h"

class QLabel;
class TWireComponent;

// Enumeration ordinals a property's drop-down leaves out.
struct TPropHiddenEnumRecord {
    QString PropName;
    QList<int> Ids;
};

// A hidden-entry request: ordinals as comma text.
struct THiddenEnumEntry {
    QString PropName;
    QString Ids;
};

class TWirePropObject {
public:
    explicit TWirePropObject(const QString& APropName) : FPropName(APropName) {}
    QString PropName() const { return FPropName; }
    TPropMapEntry Entry;
    QPointer<QWidget> PropControl;
    QLabel* TitleControl = nullptr;
    bool Visible = true;
    bool Enabled = true;
    TPropHiddenEnumRecord PropHiddenEnumRecord;
    std::unique_ptr<TWireComState> FState;
    QVariant FValue;

    // Applies only when the entry names this property (or begins with its name).
    void SetPropHiddenEnumEntry(const THiddenEnumEntry& AHiddenEntry);

private:
    QString FPropName;
};

// The inspector's one change event: the components, the property, the new value, the
// interaction state (none for a plain edit), the old values when the editor kept them,
// and whether the selection display is refreshed afterwards.
using TWirePropValueChangeEvent =
    std::function<void(const QList<TWireComponent*>& AComList, const QString& APropName, const QVariant& AValue,
                       TWireComState* AState, const IUndoValuePtr& AUndoValue, bool AIsUpdateSelection)>;
