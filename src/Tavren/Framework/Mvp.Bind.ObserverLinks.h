#pragma once
// How a two-way binding learns that the user edited and committed a value in a control.
// Qt widgets carry no such protocol, so a table names, per widget class, the signal of an
// edit in progress, the signal of a committed edit and the property holding the value; the
// most derived registered class of a control decides. Kit controls register their own.
#include "Tavren/Framework/Mvp.Bind.Types.h"
#include "Tavren/Tavren.Error.h"

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

namespace Mvp {

// A control class without an entry in the table cannot be bound two-way.
class EObserverNotSupported : public Exception {
public:
    using Exception::Exception;
};

struct TControlValueAdapter {
    const QMetaObject* ControlClass = nullptr;
    QByteArray ModifiedSignal;  // normalized signature, e.g. "textEdited(QString)"
    QByteArray CommittedSignal; // e.g. "editingFinished()"; the same signal for instant controls
    QByteArray ValueProperty;   // e.g. "text"
};

class TControlValueAdapters {
public:
    // Adds or replaces the entry of a control class.
    static void Register(const QMetaObject* AControlClass, const char* AModifiedSignal, const char* ACommittedSignal,
                         const char* AValueProperty);
    // The entry of the control's most derived registered class; null when there is none.
    static const TControlValueAdapter* Find(const QObject* AControl);
};

class TBindObserver {
public:
    using TObserverToggleEvent = std::function<void(TBindObserver* AObserver, bool AValue)>;
    virtual ~TBindObserver() = default;
    bool GetActive() const { return true; }
    void SetActive(bool AValue)
    {
        if (FOnToggle)
            FOnToggle(this, AValue);
    }
    void Removed() {}
    void SetOnToggle(TObserverToggleEvent AEvent) { FOnToggle = std::move(AEvent); }
    virtual bool IsMultiCast() const { return false; }

private:
    TObserverToggleEvent FOnToggle;
};

class TBindMultiCastObserver : public TBindObserver {
public:
    bool IsMultiCast() const override { return true; }
};

// Watches one control: an edit marks it modified (and tracking), a commit after an edit
// reports the value once.
class TBindControlValueLinkObserver : public TBindMultiCastObserver {
public:
    explicit TBindControlValueLinkObserver(IBindControlValue* ABindControlValue) : FBindControlValue(ABindControlValue) {}
    ~TBindControlValueLinkObserver() override;

    void ValueModified();
    void ValueUpdate();
    bool GetTrack() const { return FTrack; }
    void SetTrack(bool AValue) { FTrack = AValue; }
    bool Modified() const { return FModified; }
    // While the binding itself writes the control, the control's signals are no user edits.
    void Suspend() { ++FSuspended; }
    void Resume() { --FSuspended; }

    // Connects the observer to the control's signals as its class's table entry names them;
    // raises EObserverNotSupported for a control class without an entry.
    void Attach(QObject* AControl);
    // Disconnects from the control, when it still exists.
    void Detach();

private:
    IBindControlValue* FBindControlValue;
    bool FModified = false;
    bool FTrack = false;
    int FSuspended = 0;
    QList<QPointer<QObject>> FRelays;
};

} // namespace Mvp
