#pragma once
// Converts bound values between the presenter's form and the view's form.
#include <QVariant>

namespace Mvp {

class TConverterValue {
public:
    virtual ~TConverterValue() = default;
    // Presenter value to view value.
    virtual QVariant Convert(const QVariant& AValue) = 0;
    // View value to presenter value.
    virtual QVariant ConvertBack(const QVariant& AValue) = 0;
};

} // namespace Mvp
