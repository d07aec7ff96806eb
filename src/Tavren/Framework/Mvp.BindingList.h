#pragma once
// Property bindings between a presenter and view components, both sides given as dotted
// property paths. Presenter changes are pushed into the view when the presenter announces
// them; two-way bindings copy the values the user commits in a control back into the
// presenter, without echoing them into the control that caused them.
#include "Tavren/Framework/Mvp.Bind.Converter.h"
#include "Tavren/Framework/Mvp.Bind.ObserverLinks.h"
#include "Tavren/Framework/Mvp.Bind.Types.h"

#include <QObject>
#include <QPointer>
#include <memory>
#include <vector>

namespace Mvp {

class TBindingList;

class TPropertyBinding : public IBindControlValue {
public:
    TPropertyBinding(TBindingList* ABindingList, QObject* ASource, const QString& ASourcePropName,
                     const QString& APresenterPropName, TBindingMode ABindMode,
                     std::unique_ptr<TConverterValue> AConverter);
    ~TPropertyBinding() override;

    QObject* Source() const { return FSource; }
    const QString& SourcePropName() const { return FSourcePropName; }
    const QString& PresenterPropName() const { return FPresenterPropName; }
    TBindingMode BindMode() const { return FBindMode; }
    // The control-value observer of a two-way binding (null for one-way bindings).
    TBindControlValueLinkObserver* ValueLinkObserver() const { return FValueLinkObserver.get(); }

    void PresenterToView();
    void ViewToPresenter();
    void ValueChanged() override;

private:
    TBindingList* FBindingList;
    QPointer<QObject> FSource;
    QString FSourcePropName;
    QString FPresenterPropName;
    TBindingMode FBindMode;
    std::unique_ptr<TConverterValue> FConverter;
    std::unique_ptr<TBindControlValueLinkObserver> FValueLinkObserver;
    QMetaObject::Connection FSourceGone;
};

class TBindingList {
public:
    explicit TBindingList(QObject* APresenter) : FPresenter(APresenter) {}
    TBindingList(const TBindingList&) = delete;
    TBindingList& operator=(const TBindingList&) = delete;

    QObject* Presenter() const { return FPresenter; }
    TPropertyBinding* AddBinding(QObject* ASource, const QString& ASourcePropName, const QString& APresenterPropName,
                                 TBindingMode ABindMode, std::unique_ptr<TConverterValue> AConverter = nullptr);
    // The presenter changed the property at the path: push every binding of it into the view.
    void PresenterPropertyChanged(const QString& APresenterPropName);
    // A two-way binding's control committed a value: copy it into the presenter.
    void SourcePropertyChanged(TPropertyBinding* ABinding);
    int Count() const { return int(FPropertyList.size()); }
    TPropertyBinding* Binding(int AIndex) const { return FPropertyList.at(size_t(AIndex)).get(); }

private:
    QObject* FPresenter;
    std::vector<std::unique_ptr<TPropertyBinding>> FPropertyList;
    TPropertyBinding* FWorkingPropertyBinding = nullptr;
};

} // namespace Mvp
