/*
 * Drives a presenter with one view, from creating it to freeing both. CreateView makes the view
 * and hands it the presenter, bindings push presenter values into its controls, and click events
 * call back through a signal relay. Values travel one way here; nothing reads a control back.
 * Release passes the presenter to the purgatory, whose timer deletes it from the event loop, after
 * the handler that asked for it can return.
 */
#include "Tavren/Framework/__mvp.framework.h"

#include "Tavren/Serial/Tavren.RttiUtils.h"
#include "Tavren/Tavren.SystemUtils.h"

#include <QCoreApplication>

namespace MvpFirst {

// ---- purgatory ----

TPurgatory::TPurgatory(QObject* AParent) : QObject(AParent) {}

TPurgatory::~TPurgatory()
{
    // The flag makes Add refuse objects that the destructors below try to queue. Emptying the list
    // first leaves Forget nothing to change while the loop runs, and an instance deleted along
    // with an earlier one reads as null, which delete ignores.
    FDestroying = true;
    delete FTimer;
    FTimer = nullptr;
    const auto pending = std::exchange(FInstanceList, {});
    for (const QPointer<QObject>& instance : pending)
        delete instance.data();
}

void TPurgatory::Add(QObject* AInstance)
{
    if (!AInstance || Contains(AInstance) || FDestroying)
        return;
    // An object destroyed by someone else before the tick must leave the list, and may leave the
    // timer without work.
    connect(AInstance, &QObject::destroyed, this, [this](QObject* gone) { Forget(gone); });
    FInstanceList.emplace_back(AInstance);
    // The first object starts the timer and later ones share its tick: one added 4 ms after the
    // first waits about 6 ms, not 10.
    if (!FTimer) {
        FTimer = new QTimer(this);
        FTimer->setInterval(10);
        connect(FTimer, &QTimer::timeout, this, &TPurgatory::Clear);
        FTimer->start();
    }
}

void TPurgatory::Remove(QObject* AInstance)
{
    if (!AInstance || !Contains(AInstance))
        return;
    disconnect(AInstance, &QObject::destroyed, this, nullptr);
    Forget(AInstance);
}

bool TPurgatory::Contains(QObject* AInstance) const
{
    for (const QPointer<QObject>& p : FInstanceList)
        if (p.data() == AInstance)
            return true;
    return false;
}

void TPurgatory::Clear()
{
    // Each object leaves the list before it is deleted, because its destructor may add or remove
    // others. Testing the list again on each round also frees objects queued meanwhile within this
    // same call.
    while (!FInstanceList.empty()) {
        QPointer<QObject> first = FInstanceList.front();
        FInstanceList.erase(FInstanceList.begin());
        if (first) {
            disconnect(first.data(), &QObject::destroyed, this, nullptr);
            delete first.data();
        }
    }
    StopTimerWhenEmpty();
}

void TPurgatory::Forget(QObject* AInstance)
{
    for (auto it = FInstanceList.begin(); it != FInstanceList.end(); ++it)
        if (it->data() == AInstance || it->isNull()) {
            FInstanceList.erase(it);
            break;
        }
    StopTimerWhenEmpty();
}

void TPurgatory::StopTimerWhenEmpty()
{
    if (FInstanceList.empty() && FTimer) {
        // This can run inside the timer's own timeout signal by way of Clear, so the timer is not
        // deleted directly. Clearing the pointer lets the next Add start a fresh one.
        FTimer->deleteLater();
        FTimer->stop();
        FTimer = nullptr;
    }
}

TPurgatory* ProcessPurgatory(QPointer<TPurgatory>& ASlot)
{
    if (!ASlot && QCoreApplication::instance()) {
        // Freed with the application object, which frees what is still waiting.
        ASlot = new TPurgatory(QCoreApplication::instance());
    }
    return ASlot;
}

TPurgatory* Purgatory()
{
    static QPointer<TPurgatory> instance;
    return ProcessPurgatory(instance);
}

void ReleaseTo(TPurgatory* APurgatory, QObject* AInstance)
{
    // Only a missing purgatory raises; a null or already queued object is quietly ignored by Add.
    if (!APurgatory)
        throw EInvalidOperation(QStringLiteral("Instance of \"%1\" not created").arg(QStringLiteral("TPurgatory")));
    APurgatory->Add(AInstance);
}

// ---- bindings ----

TPropertyBinding::TPropertyBinding(QObject* ASource, const QString& APropName, const QString& ABindPropName,
                                   std::unique_ptr<TConverterValue> AConverter)
    : FSource(ASource), FPropName(APropName), FBindPropName(ABindPropName), FConverter(std::move(AConverter))
{
}

void TPropertyBinding::Push(QObject* APresenter)
{
    if (!FSource)
        return;
    QVariant value = TSvRttiInfo::GetPropertyPath(APresenter, FBindPropName);
    if (FConverter)
        value = FConverter->Convert(value);
    TSvRttiInfo::SetPropertyPath(FSource, FPropName, value);
}

TPropertyBinding* TBindingList::Add(QObject* ASource, const QString& APropName, const QString& ABindPropName,
                                    std::unique_ptr<TConverterValue> AConverter)
{
    AssertCondition(ASource != nullptr, QStringLiteral("TBindingList.Add: no source"));
    AssertCondition(!APropName.trimmed().isEmpty() && !ABindPropName.trimmed().isEmpty(),
                    QStringLiteral("TBindingList.Add: empty property name"));
    FPropertyList.push_back(std::make_unique<TPropertyBinding>(ASource, APropName.trimmed(), ABindPropName.trimmed(),
                                                               std::move(AConverter)));
    // The list holds pointers, so the returned binding keeps its address when the vector grows.
    // The push gives the control its starting value.
    TPropertyBinding* binding = FPropertyList.back().get();
    binding->Push(FPresenter);
    return binding;
}

void TBindingList::PropertyChanged(const QString& ABindPropName)
{
    // The name must match exactly, and a name without bindings is no error here, unlike in
    // Mvp::TBindingList.
    for (const auto& binding : FPropertyList)
        if (binding->BindPropName() == ABindPropName)
            binding->Push(FPresenter);
}

// ---- click events ----

void TAbstractBindingEvent::Binding(const std::shared_ptr<TAbstractBindingEvent>& AEvent, QObject* AControl,
                                    std::unique_ptr<QObject> AParameter)
{
    AssertCondition(AEvent != nullptr && AControl != nullptr, QStringLiteral("TAbstractBindingEvent.Binding: no control"));
    AEvent->FControl = AControl;
    AEvent->FParameter = std::move(AParameter);
    // The signature without arguments also fits Qt buttons, whose clicked(bool) has a default
    // argument and is therefore listed as clicked() too.
    const int signal = AControl->metaObject()->indexOfSignal("clicked()");
    AssertCondition(signal >= 0, QStringLiteral("TAbstractBindingEvent.Binding: the control has no click"));
    // The control keeps the event alive through its click relay; the control's end drops both.
    std::shared_ptr<TAbstractBindingEvent> event = AEvent;
    TSignalRelay::Connect(AControl, AControl->metaObject()->method(signal), [event] { event->Execute(); });
}

void TBindingEvent::Execute()
{
    // Either handler may be empty and is then skipped; the parameter passed on is null if none was
    // given.
    if (FBindEvent)
        FBindEvent(Parameter());
    if (FBindFunc)
        FBindFunc(Parameter());
}

// ---- presenter ----

TMVPPresenter::TMVPPresenter(QObject* AOwner) : QObject(AOwner), FBindingList(this) {}

TMVPPresenter::~TMVPPresenter()
{
    // From here Release does nothing, so view code running during the deletion cannot queue this
    // presenter. A view already destroyed by its parent reads as null.
    FDestroying = true;
    delete FView.data();
}

void TMVPPresenter::CreateView(QWidget* AParent)
{
    QWidget* view = CreateViewInstance(AParent);
    AssertCondition(view != nullptr, QStringLiteral("TMVPPresenter.CreateView: no view"));
    IMVPView* mvpView = dynamic_cast<IMVPView*>(view);
    AssertCondition(mvpView != nullptr, QStringLiteral("TMVPPresenter.CreateView: the view is no IMVPView"));
    // The view is stored only after both checks pass, and DoViewCreated runs last, so an override
    // can use View() and a view that knows its presenter.
    FView = view;
    mvpView->SetPresenter(this);
    DoViewCreated();
}

void TMVPPresenter::DoShow()
{
    if (!FView)
        return;
    if (auto* dialog = qobject_cast<QDialog*>(FView.data()))
        dialog->exec();
    else
        FView->setVisible(true);
}

void TMVPPresenter::Hide()
{
    // A dialog is left alone here; CloseView is the call that ends its modal run.
    if (FView && !qobject_cast<QDialog*>(FView.data()))
        FView->setVisible(false);
}

void TMVPPresenter::CloseView()
{
    if (!FView)
        return;
    if (qobject_cast<QDialog*>(FView.data()))
        FView->close();
    else
        FView->setVisible(false);
}

void TMVPPresenter::GoBack()
{
    // Deletes at once, without the purgatory's delay, so nothing may use the presenter after this
    // call.
    delete this;
}

void TMVPPresenter::Release()
{
    if (FDestroying)
        return;
    // FReleased is set after the hand-over, so it stays false if ReleaseTo throws.
    ReleaseTo(Purgatory(), this);
    FReleased = true;
}

void TMVPPresenter::Binding(QObject* ASource, const QString& APropName, const QString& ABindPropName,
                            std::unique_ptr<TConverterValue> AConverter)
{
    FBindingList.Add(ASource, APropName, ABindPropName, std::move(AConverter));
}

void TMVPPresenter::PropertyChanged(const QString& ABindPropName)
{
    AssertCondition(!ABindPropName.isEmpty(), QStringLiteral("TMVPPresenter.PropertyChanged: empty name"));
    FBindingList.PropertyChanged(ABindPropName);
}

bool TMVPPresenter::CanExecuteKeyEvent(int)
{
    return true;
}

} // namespace MvpFirst

#include "moc___mvp.framework.cpp"
