#pragma once
// Small interfaces shared by the kit's controls.

class QWidget;

// A control the overflow panel can offer in its list: checkable ones toggle there.
class IPanelChild {
public:
    virtual ~IPanelChild() = default;
    virtual bool GetCanCheck() const = 0;
    virtual bool GetIsChecked() const = 0;
    virtual void SetIsChecked(bool AValue) = 0;
};

enum class TCalloutSide { Top, Bottom, Left, Right };

// A panel with a pointer on one side, which a button can keep aimed at itself.
class ICalloutPanel {
public:
    virtual ~ICalloutPanel() = default;
    virtual QWidget* CalloutWidget() = 0;
    virtual TCalloutSide CalloutSide() const = 0;
    virtual double CalloutWidth() const = 0;
    virtual void SetCalloutOffset(double AValue) = 0;
};
