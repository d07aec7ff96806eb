/*
 * Copies values between presenter and control properties, using TSvRttiInfo to follow the paths.
 * AddBinding pushes the presenter's value into the control at once, and later announcements by
 * path push it again. In the other direction a control's commit reaches ValueChanged, then
 * SourcePropertyChanged, which marks the binding as working while ViewToPresenter runs. That mark
 * keeps a resulting announcement from writing back into the committing control, while the
 * suspended observer keeps a push from counting as a commit.
 */
#include "Tavren/Framework/Mvp.BindingList.h"

#include "Tavren/Serial/Tavren.SvSerializerRtti.h"
#include "Tavren/Tavren.SystemUtils.h"

namespace Mvp {

TPropertyBinding::TPropertyBinding(TBindingList* ABindingList, QObject* ASource, const QString& ASourcePropName,
                                   const QString& APresenterPropName, TBindingMode ABindMode,
                                   std::unique_ptr<TConverterValue> AConverter)
    : FBindingList(ABindingList),
      FSource(ASource),
      FSourcePropName(ASourcePropName),
      FPresenterPropName(APresenterPropName),
      FBindMode(ABindMode),
      FConverter(std::move(AConverter))
{
    if (FBindMode == TBindingMode::bmTwoWay && FSource) {
        FValueLinkObserver = std::make_unique<TBindControlValueLinkObserver>(this);
        FValueLinkObserver->Attach(FSource);
    }
    if (FSource) {
        // A source destroyed elsewhere is forgotten; its observers went with it.
        FSourceGone = QObject::connect(FSource, &QObject::destroyed, [this] {
            if (FValueLinkObserver)
                FValueLinkObserver->Detach();
            FSource = nullptr;
        });
    }
}

TPropertyBinding::~TPropertyBinding()
{
    // The lambda captures this, so the connection must end before the binding does; otherwise a
    // source that outlives it would call into freed memory.
    QObject::disconnect(FSourceGone);
    if (FValueLinkObserver)
        FValueLinkObserver->Detach();
}

void TPropertyBinding::PresenterToView()
{
    if (!FSource)
        return;
    QVariant value = TSvRttiInfo::GetPropertyPath(FBindingList->Presenter(), FPresenterPropName);
    if (FConverter)
        value = FConverter->Convert(value);
    // Controls such as spin boxes and check boxes signal a change set by code like an edit.
    if (FValueLinkObserver)
        FValueLinkObserver->Suspend();
    // The observer must be resumed on failure too, or one rejected value would leave the control's
    // later commits unheard.
    try {
        TSvRttiInfo::SetPropertyPath(FSource, FSourcePropName, value);
    } catch (...) {
        if (FValueLinkObserver)
            FValueLinkObserver->Resume();
        throw;
    }
    if (FValueLinkObserver)
        FValueLinkObserver->Resume();
}

void TPropertyBinding::ViewToPresenter()
{
    if (!FSource)
        return;
    QVariant value = TSvRttiInfo::GetPropertyPath(FSource, FSourcePropName);
    if (FConverter)
        value = FConverter->ConvertBack(value);
    TSvRttiInfo::SetPropertyPath(FBindingList->Presenter(), FPresenterPropName, value);
}

void TPropertyBinding::ValueChanged()
{
    if (FBindMode == TBindingMode::bmTwoWay)
        FBindingList->SourcePropertyChanged(this);
}

TPropertyBinding* TBindingList::AddBinding(QObject* ASource, const QString& ASourcePropName,
                                           const QString& APresenterPropName, TBindingMode ABindMode,
                                           std::unique_ptr<TConverterValue> AConverter)
{
    AssertCondition(ASource != nullptr, QStringLiteral("TBindingList.AddBinding: no source"));
    AssertCondition(!ASourcePropName.trimmed().isEmpty() && !APresenterPropName.trimmed().isEmpty(),
                    QStringLiteral("TBindingList.AddBinding: empty property path"));
    // Both paths are stored trimmed, and PresenterPropertyChanged compares exactly, so a binding
    // added as " Name " answers to "Name".
    auto binding = std::make_unique<TPropertyBinding>(this, ASource, ASourcePropName.trimmed(),
                                                      APresenterPropName.trimmed(), ABindMode, std::move(AConverter));
    TPropertyBinding* added = binding.get();
    FPropertyList.push_back(std::move(binding));
    // The binding is already listed here, so it stays in the list even if this first push throws.
    added->PresenterToView();
    return added;
}

void TBindingList::PresenterPropertyChanged(const QString& APresenterPropName)
{
    // The working binding counts as known although it is skipped, so a setter that announces its
    // property during a commit passes the check below even when no other binding shares the path.
    bool known = false;
    for (const auto& binding : FPropertyList) {
        if (binding->PresenterPropName() != APresenterPropName)
            continue;
        known = true;
        if (binding.get() != FWorkingPropertyBinding)
            binding->PresenterToView();
    }
    AssertCondition(known, APresenterPropName + QStringLiteral(" property not found."));
}

void TBindingList::SourcePropertyChanged(TPropertyBinding* ABinding)
{
    // Commits can nest when a presenter setter causes another control to commit. Restoring the
    // previous binding, rather than null, keeps the outer control protected from its own echo
    // until its copy ends.
    TPropertyBinding* previous = FWorkingPropertyBinding;
    FWorkingPropertyBinding = ABinding;
    try {
        ABinding->ViewToPresenter();
    } catch (...) {
        FWorkingPropertyBinding = previous;
        throw;
    }
    FWorkingPropertyBinding = previous;
}

} // namespace Mvp
