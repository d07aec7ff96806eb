#pragma once
// Kinds of property bindings between presenters and view controls.

namespace Mvp {

enum class TBindingMode {
    bmOneWay, // presenter to view only
    bmTwoWay, // also the values the user commits in the view back to the presenter
};

// The view side of a binding has a committed new value.
class IBindControlValue {
public:
    virtual ~IBindControlValue() = default;
    virtual void ValueChanged() = 0;
};

} // namespace Mvp
