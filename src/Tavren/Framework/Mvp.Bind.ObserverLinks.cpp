/*
 * Tells a binding when the user has changed and then committed a value in a Qt control. Attach
 * finds the control's table entry by its class and connects its two signals to ValueModified and
 * ValueUpdate. The first sets a flag, and the second reports to the bound value if the flag is
 * set, so each edit is reported once. While the observer is suspended, both signals are ignored.
 */
#include "Tavren/Framework/Mvp.Bind.ObserverLinks.h"

#include "Tavren/Serial/Tavren.RttiUtils.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDoubleSpinBox>
#include <QHash>
#include <QLineEdit>
#include <QMetaMethod>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTextEdit>

namespace Mvp {

namespace {

QHash<const QMetaObject*, TControlValueAdapter>& Table()
{
    // Built on first use with the Qt widgets already in it, so a class registered later can
    // replace a built-in entry.
    static QHash<const QMetaObject*, TControlValueAdapter> table = [] {
        QHash<const QMetaObject*, TControlValueAdapter> t;
        const auto add = [&t](const QMetaObject* mo, const char* modified, const char* committed, const char* value) {
            t.insert(mo, {mo, QMetaObject::normalizedSignature(modified), QMetaObject::normalizedSignature(committed), value});
        };
        // Typing edits; leaving the field or pressing Return commits.
        add(&QLineEdit::staticMetaObject, "textEdited(QString)", "editingFinished()", "text");
        // Spin boxes also emit valueChanged when code sets the value, which is why a binding
        // suspends the observer while writing.
        add(&QSpinBox::staticMetaObject, "valueChanged(int)", "editingFinished()", "value");
        add(&QDoubleSpinBox::staticMetaObject, "valueChanged(double)", "editingFinished()", "value");
        add(&QDateTimeEdit::staticMetaObject, "dateTimeChanged(QDateTime)", "editingFinished()", "dateTime");
        // A click or a choice is an edit and its commit at once.
        add(&QAbstractButton::staticMetaObject, "toggled(bool)", "toggled(bool)", "checked");
        // Unlike currentIndexChanged, activated is emitted for the user's choices and not when
        // code sets the index.
        add(&QComboBox::staticMetaObject, "activated(int)", "activated(int)", "currentIndex");
        add(&QAbstractSlider::staticMetaObject, "valueChanged(int)", "valueChanged(int)", "value");
        // Multi-line texts have no commit of their own: every change is committed.
        add(&QPlainTextEdit::staticMetaObject, "textChanged()", "textChanged()", "plainText");
        add(&QTextEdit::staticMetaObject, "textChanged()", "textChanged()", "plainText");
        return t;
    }();
    return table;
}

} // namespace

void TControlValueAdapters::Register(const QMetaObject* AControlClass, const char* AModifiedSignal,
                                     const char* ACommittedSignal, const char* AValueProperty)
{
    if (!AControlClass)
        return;
    // Signatures are normalized to match indexOfSignal in Attach. Inserting may move entries, so
    // don't keep a pointer from Find across a call.
    Table().insert(AControlClass, {AControlClass, QMetaObject::normalizedSignature(AModifiedSignal),
                                   QMetaObject::normalizedSignature(ACommittedSignal), AValueProperty});
}

const TControlValueAdapter* TControlValueAdapters::Find(const QObject* AControl)
{
    if (!AControl)
        return nullptr;
    const auto& table = Table();
    // Goes from the control's own class up to its bases, so the nearest entry wins. A QCheckBox
    // has none and gets that of QAbstractButton.
    for (const QMetaObject* mo = AControl->metaObject(); mo; mo = mo->superClass()) {
        auto it = table.constFind(mo);
        if (it != table.constEnd())
            return &it.value();
    }
    return nullptr;
}

TBindControlValueLinkObserver::~TBindControlValueLinkObserver()
{
    // The relays call back into this object, so they must not outlive it.
    Detach();
}

void TBindControlValueLinkObserver::ValueModified()
{
    if (FSuspended > 0)
        return;
    // A commit clears FModified, while FTrack stays set until SetTrack changes it.
    FModified = true;
    FTrack = true;
}

void TBindControlValueLinkObserver::ValueUpdate()
{
    // Leaving a field without typing also emits editingFinished; with no edit before it, nothing
    // is reported.
    if (FSuspended > 0 || !FModified)
        return;
    // Cleared before the call, so a commit signal raised inside ValueChanged is not reported
    // again.
    FModified = false;
    if (FBindControlValue)
        FBindControlValue->ValueChanged();
}

void TBindControlValueLinkObserver::Attach(QObject* AControl)
{
    const TControlValueAdapter* adapter = TControlValueAdapters::Find(AControl);
    if (!adapter)
        throw EObserverNotSupported(QStringLiteral("%1 does not support the control-value observer")
                                        .arg(QString::fromLatin1(AControl ? AControl->metaObject()->className() : "nil")));
    const QMetaObject* mo = AControl->metaObject();
    const int modified = mo->indexOfSignal(adapter->ModifiedSignal.constData());
    const int committed = mo->indexOfSignal(adapter->CommittedSignal.constData());
    if (modified < 0 || committed < 0)
        throw EObserverNotSupported(QStringLiteral("%1 lacks the signals of its control-value observer")
                                        .arg(QString::fromLatin1(mo->className())));
    // Old connections go only after the checks above have passed, so a failed Attach leaves them
    // in place.
    Detach();
    // Connected in this order, a signal that is both edit and commit reports at once.
    FRelays.append(TSignalRelay::Connect(AControl, mo->method(modified), [this] { ValueModified(); }));
    // In reverse order, a check box's toggle would find FModified still false and go unreported
    // until the next toggle.
    FRelays.append(TSignalRelay::Connect(AControl, mo->method(committed), [this] { ValueUpdate(); }));
}

void TBindControlValueLinkObserver::Detach()
{
    // A relay that is already gone reads as null here, and deleting null does nothing.
    for (const QPointer<QObject>& relay : std::as_const(FRelays))
        delete relay.data();
    FRelays.clear();
}

} // namespace Mvp
