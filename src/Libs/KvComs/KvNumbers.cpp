/*
 * Checks typed numbers and decides when an edit box reports a change. TNumberModel parses and
 * clamps the text, TNumberEditCore holds the rules for keys and focus, and the line edit and the
 * combo box pass their events to it. PutText has new text verified, shows the result and raises a
 * change only if it differs from FCommitted. The range has to be set before SetNumberType, since
 * the allowed characters depend on the minimum.
 */
#include "Libs/KvComs/KvNumbers.h"

#include <QAbstractItemView>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QWheelEvent>

#include "Tavren/Tavren.SystemUtils.h"

// ---------------------------------------------------------------- model

bool TNumberModel::ParseNumber(const QString& AText, double& AValue) const
{
    if (NumberType == TNumberKind::Integer) {
        bool ok = false;
        const int v = AText.trimmed().toInt(&ok);
        if (ok)
            AValue = v;
        return ok;
    }
    return TryStrToFloatInv(AText.trimmed(), AValue);
}

QString TNumberModel::NumberText(double AValue) const
{
    if (NumberType == TNumberKind::Integer)
        return QString::number(qint64(AValue));
    return FloatToStrInv(AValue);
}

// Turns the text into a number in range and keeps it in FText. With a range of 0 to 100 and an old
// text of "40", "250" gives FText "100" and false, and FOldText stays "40"; "abc" gives "40"
// again. An allowed empty text leaves FText as it was. Verified is emitted in every case.
bool TNumberModel::Verify(const QString& AText)
{
    bool valid = true;
    if (!AText.isEmpty()) {
        if (FOldText.isEmpty()) {
            FOldText = QString::number(DefaultValue);
            valid = false;
        }
        double number = 0;
        if (!ParseNumber(AText, number) && !ParseNumber(FOldText, number))
            number = DefaultValue;
        // A minimum that is not below the maximum switches the range check off.
        if (MinValue < MaxValue) {
            if (number < MinValue) {
                number = MinValue;
                valid = false;
            } else if (number > MaxValue) {
                number = MaxValue;
                valid = false;
            }
        }
        FText = NumberText(number);
        if (valid)
            FOldText = FText;
    } else if (!IsAllowEmpty) {
        FText = QString::number(DefaultValue);
        valid = false;
    }
    emit Verified(this, valid);
    return valid;
}

// toInt refuses a fraction, so "2.5" in FText makes this fall back to FOldText and then to the
// default.
int TNumberModel::Value() const
{
    bool ok = false;
    int v = FText.toInt(&ok);
    if (ok)
        return v;
    v = FOldText.toInt(&ok);
    return ok ? v : DefaultValue;
}

float TNumberModel::FloatValue() const
{
    double v = 0;
    if (TryStrToFloatInv(FText, v) || TryStrToFloatInv(FOldText, v))
        return float(v);
    return float(DefaultValue);
}

// ---------------------------------------------------------------- shared edit rules

void TNumberEditCore::SetNumberType(TNumberKind AKind)
{
    Model.NumberType = AKind;
    const bool negative = Model.MinValue < 0;
    // For integers only a combo box with a minimum of 0 or more loses the minus sign; the plain
    // edit keeps it.
    if (AKind == TNumberKind::Integer)
        FAllowedChars = (FIsCombo && !negative) ? QStringLiteral("0123456789") : QStringLiteral("-0123456789");
    else
        FAllowedChars = negative ? QStringLiteral("-.0123456789") : QStringLiteral(".0123456789");
}

QString TNumberEditCore::Validate(const QString& AText)
{
    Model.Verify(AText);
    // An allowed empty text is returned as it is, because Model.Text() still holds an earlier
    // value then.
    if (AText != Model.Text() && Model.IsAutoCorrect && !(AText.isEmpty() && Model.IsAllowEmpty))
        return Model.Text();
    return AText;
}

// Whether a typed key is refused by the allowed characters (editing keys always pass).
bool TNumberEditCore::RefusedKey(const QKeyEvent* AEvent) const
{
    const QString t = AEvent->text();
    // Backspace and the like bring no printable text, and shortcuts such as Ctrl+V carry a
    // modifier. Pasted text therefore skips this filter and is judged in Verify.
    if (t.isEmpty() || !t.at(0).isPrint() || (AEvent->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
        return false;
    for (QChar c : t)
        if (!FAllowedChars.contains(c))
            return true;
    return false;
}

void TNumberEditCore::PutText(const QString& AText, bool ARaiseChange)
{
    const QString kept = Validate(AText);
    ShowText(kept);
    if (kept != FCommitted) {
        // Stored before the change is raised, and also while changes are parked, so the same text
        // put again later raises nothing.
        FCommitted = kept;
        if (ARaiseChange && !FChangeParked)
            RaiseChange();
    }
}

void TNumberEditCore::SetText(const QString& AValue)
{
    Model.Verify(AValue);
    const QString shown = ShownText();
    if (Model.IsAutoCorrect && Model.IsAllowEmpty && !shown.isEmpty() && shown != Model.Text())
        PutText(Model.Text(), true);
    else
        PutText(AValue, true);
}

void TNumberEditCore::FocusGained()
{
    // The last good value, read in the box's own kind of number.
    double v = 0;
    if (!Model.ParseNumber(ShownText(), v))
        v = 0;
    // Nonsense typed during this stay falls back to the number shown on entry, or to 0 if that
    // could not be read.
    Model.SetOldText(Model.NumberText(v));
    // Ends the parking begun in FocusLost, so new text during this stay can raise a change.
    if (FChangeParked && !IsAcceptExit)
        FChangeParked = false;
}

void TNumberEditCore::FocusLost()
{
    if (IsAcceptExit)
        Commit();
    else {
        // Leaving without acceptance raises no change.
        FChangeParked = true;
        PutText(ShownText(), false);
    }
}

// ---------------------------------------------------------------- plain edit

TNumberEdit::TNumberEdit(QWidget* AParent) : QLineEdit(AParent), TNumberEditCore(false)
{
    setObjectName(QStringLiteral("editstyle"));
    Model.MinValue = 0;
    Model.MaxValue = 100;
    SetNumberType(TNumberKind::Integer);
}

void TNumberEdit::keyPressEvent(QKeyEvent* AEvent)
{
    if (RefusedKey(AEvent)) {
        AEvent->accept();
        return;
    }
    if (AEvent->key() == Qt::Key_Return || AEvent->key() == Qt::Key_Enter)
        Commit();
    QLineEdit::keyPressEvent(AEvent);
}

void TNumberEdit::focusInEvent(QFocusEvent* AEvent)
{
    QLineEdit::focusInEvent(AEvent);
    selectAll();
    FocusGained();
}

void TNumberEdit::focusOutEvent(QFocusEvent* AEvent)
{
    // Runs before the base handler, so that its editingFinished signal finds the text already
    // settled.
    FocusLost();
    QLineEdit::focusOutEvent(AEvent);
    deselect();
}

// ---------------------------------------------------------------- combo edit

TNumberComboEdit::TNumberComboEdit(QWidget* AParent) : QComboBox(AParent), TNumberEditCore(true)
{
    setObjectName(QStringLiteral("comboeditstyle"));
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    // The line edit exists only after setEditable(true). It receives the typing, so its keys and
    // focus are watched from here.
    lineEdit()->installEventFilter(this);
    Model.MinValue = 0;
    Model.MaxValue = 100;
    SetNumberType(TNumberKind::Integer);
}

QString TNumberComboEdit::ShownText() const { return lineEdit()->text(); }
void TNumberComboEdit::ShowText(const QString& AText) { lineEdit()->setText(AText); }

void TNumberComboEdit::hidePopup()
{
    QComboBox::hidePopup();
    Commit();
}

void TNumberComboEdit::wheelEvent(QWheelEvent* AEvent)
{
    const int step = AEvent->angleDelta().y() < 0 ? -1 : 1;
    const int n = count();
    // Stops at both ends: with 5 items and the last one current, a step up stays at 4. An empty
    // list gives -1.
    const int i = n == 0 ? -1 : std::clamp(currentIndex() + step, 0, n - 1);
    setCurrentIndex(i);
    AEvent->accept();
}

bool TNumberComboEdit::TakeKey(QKeyEvent* AEvent)
{
    if (RefusedKey(AEvent))
        return true;
    if (AEvent->key() == Qt::Key_Return || AEvent->key() == Qt::Key_Enter) {
        Commit();
        return true;
    }
    return false;
}

void TNumberComboEdit::keyPressEvent(QKeyEvent* AEvent)
{
    // With the list open its own keys choose from it.
    if (!view()->isVisible() && TakeKey(AEvent)) {
        AEvent->accept();
        return;
    }
    QComboBox::keyPressEvent(AEvent);
}

void TNumberComboEdit::focusInEvent(QFocusEvent* AEvent)
{
    QComboBox::focusInEvent(AEvent);
    FocusGained();
}

void TNumberComboEdit::focusOutEvent(QFocusEvent* AEvent)
{
    FocusLost();
    QComboBox::focusOutEvent(AEvent);
}

bool TNumberComboEdit::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    if (AWatched == lineEdit()) {
        switch (AEvent->type()) {
        case QEvent::KeyPress:
            // Returning true keeps the key from the line edit; keys that are not taken, and the
            // focus events, go on to it.
            if (TakeKey(static_cast<QKeyEvent*>(AEvent)))
                return true;
            break;
        case QEvent::FocusIn:
            FocusGained();
            break;
        case QEvent::FocusOut:
            FocusLost();
            break;
        default:
            break;
        }
    }
    return QComboBox::eventFilter(AWatched, AEvent);
}

#include "moc_KvNumbers.cpp"
