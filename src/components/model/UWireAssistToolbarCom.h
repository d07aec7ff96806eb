#pragma once
// What a component offers on the small tool bar beside it while it is the one selection:
// the tools it wants now, the value a tool shows (the chosen item, a colour), and the
// tool's action or new value.
#include <QList>
#include <QVariant>

#include "Tavren/UWireTypes.h"

class IAssistToolbarCom {
public:
    virtual ~IAssistToolbarCom() = default;
    virtual QList<TWireComAssistActionKind> GetAssistActionKinds() const = 0;
    // No value by default: the tool is a plain button.
    virtual QVariant GetAssistValue(TWireComAssistActionKind) const { return QVariant(); }
    // Runs the tool, or applies its new value (an item index, a colour), as one undo step.
    virtual void SetAssistValue(TWireComAssistActionKind AKind, const QVariant& AValue = QVariant()) = 0;
};
