/*
 * Gives a presenter its own Mvp::TBindingList and forwards new bindings to it, so value copying in
 * both directions follows that list's rules.
 */
#include "Tavren/Framework/Mvp.Framework_new.h"

#include "Tavren/Tavren.SystemUtils.h"

namespace MvpNew {

// The list only stores the pointer here, so passing this before a derived constructor has run
// reads no property yet.
TMvpPresenter::TMvpPresenter(QObject* AParent) : QObject(AParent), FBindingList(std::make_unique<Mvp::TBindingList>(this))
{
}

TMvpPresenter::~TMvpPresenter() = default;

Mvp::TPropertyBinding* TMvpPresenter::BindingProperty(QObject* ASource, const QString& ASourcePropName,
                                                      const QString& APresenterPropName, Mvp::TBindingMode ABindMode,
                                                      std::unique_ptr<Mvp::TConverterValue> AConverter)
{
    AssertCondition(FBindingList != nullptr, QStringLiteral("TMvpPresenter.BindingProperty: no binding list"));
    return FBindingList->AddBinding(ASource, ASourcePropName, APresenterPropName, ABindMode, std::move(AConverter));
}

} // namespace MvpNew

#include "moc_Mvp.Framework_new.cpp"
