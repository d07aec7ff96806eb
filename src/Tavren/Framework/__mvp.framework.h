#pragma once
// The first presenter framework: a presenter owns one view (a dialog or a widget), creates it
// on demand, shows and hides it, pushes its own properties into properties of the view's
// controls by name, wires click handlers to controls, and can be released for destruction
// shortly afterwards (the purgatory), which is safe inside the view's own event handlers.
#include "Tavren/Tavren.Error.h"

#include <QDialog>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QVariant>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

namespace MvpFirst {

class TMVPPresenter;

// An operation that the current state does not allow.
class EInvalidOperation : public Exception {
public:
    using Exception::Exception;
};

class IMVPPresenter {
public:
    virtual ~IMVPPresenter() = default;
    virtual void CreateView(QWidget* AParent) = 0;
};

// Implemented by every view of this framework (next to QWidget).
class IMVPView {
public:
    virtual ~IMVPView() = default;
    virtual void SetPresenter(IMVPPresenter* APresenter) = 0;
};

// Objects waiting to be freed: all of them go on the first timer tick after the main thread
// is idle. One process-wide instance serves each framework generation.
class TPurgatory : public QObject {
    Q_OBJECT
public:
    explicit TPurgatory(QObject* AParent = nullptr);
    ~TPurgatory() override;

    void Add(QObject* AInstance);
    void Remove(QObject* AInstance);
    bool Contains(QObject* AInstance) const;
    // Frees every listed object now.
    void Clear();
    int Count() const { return int(FInstanceList.size()); }

private:
    void Forget(QObject* AInstance);
    void StopTimerWhenEmpty();

    std::vector<QPointer<QObject>> FInstanceList;
    QTimer* FTimer = nullptr;
    bool FDestroying = false;
};

// The purgatory of this framework; null while there is no application object.
TPurgatory* Purgatory();
// Hands an object to a purgatory; without one raises "Instance of "TPurgatory" not created".
void ReleaseTo(TPurgatory* APurgatory, QObject* AInstance);
// A purgatory kept in the slot, made on first use while an application object exists and
// freed with it.
TPurgatory* ProcessPurgatory(QPointer<TPurgatory>& ASlot);

class TConverterValue {
public:
    virtual ~TConverterValue() = default;
    virtual QVariant Convert(const QVariant& AValue) = 0;
};

// One presenter property pushed into a property path of a view component.
class TPropertyBinding {
public:
    TPropertyBinding(QObject* ASource, const QString& APropName, const QString& ABindPropName,
                     std::unique_ptr<TConverterValue> AConverter);
    QObject* Source() const { return FSource; }
    const QString& PropName() const { return FPropName; }
    const QString& BindPropName() const { return FBindPropName; }
    // Presenter property into the source; nothing once the source is gone.
    void Push(QObject* APresenter);

private:
    QPointer<QObject> FSource;
    QString FPropName;
    QString FBindPropName;
    std::unique_ptr<TConverterValue> FConverter;
};

class TBindingList {
public:
    explicit TBindingList(QObject* APresenter) : FPresenter(APresenter) {}
    TPropertyBinding* Add(QObject* ASource, const QString& APropName, const QString& ABindPropName,
                          std::unique_ptr<TConverterValue> AConverter);
    // Pushes every binding of the presenter property, in the order they were added.
    void PropertyChanged(const QString& ABindPropName);
    int Count() const { return int(FPropertyList.size()); }

private:
    QObject* FPresenter;
    std::vector<std::unique_ptr<TPropertyBinding>> FPropertyList;
};

// A handler tied to a control's click.
class TAbstractBindingEvent : public std::enable_shared_from_this<TAbstractBindingEvent> {
public:
    virtual ~TAbstractBindingEvent() = default;
    // Ties the event to the control's clicked() signal; the event owns the parameter object
    // and lives as long as the control.
    static void Binding(const std::shared_ptr<TAbstractBindingEvent>& AEvent, QObject* AControl,
                        std::unique_ptr<QObject> AParameter);
    virtual void Execute() = 0;
    QObject* Control() const { return FControl; }
    QObject* Parameter() const { return FParameter.get(); }

private:
    QPointer<QObject> FControl;
    std::unique_ptr<QObject> FParameter;
};

using TBindFunc = std::function<void(QObject* AParameter)>;

class TBindingEvent : public TAbstractBindingEvent {
public:
    // The method (a member function bound to its object) and/or the closure; both run, the
    // method first.
    TBindingEvent(TBindFunc ABindEvent, TBindFunc ABindFunc) : FBindEvent(std::move(ABindEvent)), FBindFunc(std::move(ABindFunc)) {}
    static std::shared_ptr<TBindingEvent> WithMethod(TBindFunc AMethod) { return std::make_shared<TBindingEvent>(std::move(AMethod), nullptr); }
    static std::shared_ptr<TBindingEvent> WithFunc(TBindFunc AFunc) { return std::make_shared<TBindingEvent>(nullptr, std::move(AFunc)); }
    void Execute() override;

private:
    TBindFunc FBindEvent;
    TBindFunc FBindFunc;
};

class TMVPPresenter : public QObject, public IMVPPresenter {
    Q_OBJECT
public:
    explicit TMVPPresenter(QObject* AOwner = nullptr);
    ~TMVPPresenter() override;

    void CreateView(QWidget* AParent) override;
    QWidget* View() const { return FView; }
    void Show() { DoShow(); }
    void Hide();
    void CloseView();
    // Hands the presenter to the purgatory; it is freed on the purgatory's next tick.
    void Release();
    bool Released() const { return FDestroying || FReleased; }

    void Binding(QObject* ASource, const QString& APropName, const QString& ABindPropName,
                 std::unique_ptr<TConverterValue> AConverter = nullptr);
    // Announces a change of a bound presenter property.
    void PropertyChanged(const QString& ABindPropName);
    const TBindingList& Bindings() const { return FBindingList; }

    virtual bool CanExecuteKeyEvent(int AKey);

protected:
    virtual QWidget* CreateViewInstance(QWidget* AParent) = 0;
    // A dialog view runs modally; a widget view becomes visible.
    virtual void DoShow();
    virtual void DoViewCreated() {}
    virtual void GoBack();

private:
    QPointer<QWidget> FView;
    TBindingList FBindingList;
    bool FDestroying = false;
    bool FReleased = false;
};

} // namespace MvpFirst
