#pragma once
// What the interaction commands that act on container kinds ask of them. The container
// kinds implement these; the command parsers reach them through dynamic_cast.
#include <QVariant>

class TWireComponent;
class TInteractiveEntry;

// A scroll view ("Scroll Position").
class IInteractiveScrollView {
public:
    virtual ~IInteractiveScrollView() = default;
    virtual bool CanScrollVert() const = 0;
    // The height of the view's content panel; the view's own height is the component's.
    virtual float ContentHeight() const = 0;
    virtual float VertPosition() const = 0;
    virtual void SetVertPosition(float AValue) = 0;
};

// A panel that a command drives through its own "atFire" interaction: it keeps the
// running command's value for it.
class IInteractiveCmdPanel {
public:
    virtual ~IInteractiveCmdPanel() = default;
    virtual void SetCurrentCmdParamValue(const QVariant& AValue) = 0;
    // The component whose interaction runs the command (placing relative to it).
    virtual void SetCommandSource(TWireComponent*) {}
};

// A stack panel ("Switch Stack Panel").
class IInteractiveStackPanel : public IInteractiveCmdPanel {
public:
    virtual int ItemCount() const = 0;
    virtual int ItemIndex() const = 0;
};

// A content panel ("Switch Stack Panel").
class IInteractiveContentPanel {
public:
    virtual ~IInteractiveContentPanel() = default;
    virtual int ItemCount() const = 0;
    virtual int SelectedIndex() const = 0;
    // In the run, selecting builds the switch into SwitchEntry for the command to start.
    virtual void SetSelectedIndex(int AValue) = 0;
    // The entry that holds the built switch; none: the panel's first entry.
    virtual TInteractiveEntry* SwitchEntry() { return nullptr; }
};

// The pop-up panel kinds ("Popup State Change").
class IInteractivePopupPanel : public IInteractiveCmdPanel {};

// The hover panel ("Hover").
class IInteractiveHoverPanel : public IInteractiveCmdPanel {};
