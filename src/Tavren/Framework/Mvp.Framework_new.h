#pragma once
// The newest presenter base: a presenter with two-way property bindings to its views.
// Presenters publish their bound values as Q_PROPERTYs and announce changes through
// Bindings().PresenterPropertyChanged.
#include "Tavren/Framework/Mvp.BindingList.h"

#include <QObject>

namespace MvpNew {

// Marker interfaces of views and models built on this presenter.
class IMvpView {
public:
    virtual ~IMvpView() = default;
};
class IMvpModel {
public:
    virtual ~IMvpModel() = default;
};

class TMvpPresenter : public QObject {
    Q_OBJECT
public:
    explicit TMvpPresenter(QObject* AParent = nullptr);
    ~TMvpPresenter() override;

    Mvp::TPropertyBinding* BindingProperty(QObject* ASource, const QString& ASourcePropName,
                                           const QString& APresenterPropName, Mvp::TBindingMode ABindMode,
                                           std::unique_ptr<Mvp::TConverterValue> AConverter = nullptr);
    Mvp::TBindingList& Bindings() { return *FBindingList; }

private:
    std::unique_ptr<Mvp::TBindingList> FBindingList;
};

} // namespace MvpNew
