/*
 * Turns typed text, chosen steps and wheel turns into a whole percentage held in FValue. Value
 * reads the shown text through NormaliseText and Clamp, and ShowValue writes a number back with
 * its percent sign. ValueChosen goes out for a chosen step, Enter and the wheel, while leaving the
 * box only tidies the text. FShowing is set while the code itself changes the text, which keeps
 * RaiseChange silent.
 */
#include "Libs/KvComs/KvPercentCombo.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpressionValidator>
#include <QTimer>
#include <QWheelEvent>

namespace {
// "33%" gives 33; a step that holds no number gives 0.
int NumberOf(const QString& AItem)
{
    QString digits = AItem;
    digits.remove(QLatin1Char('%'));
    return digits.trimmed().toInt();
}
} // namespace

TPercentComboEdit::TPercentComboEdit(QWidget* AParent) : QComboBox(AParent)
{
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    // What is typed is the number meant: no completion from the steps ("3" is 3 %, not 33 %).
    setCompleter(nullptr);
    // Digits and "%" only, at most four characters.
    lineEdit()->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9%]{0,4}")), this));
    lineEdit()->setMaxLength(4);
    SetItems({QStringLiteral("6%"), QStringLiteral("12%"), QStringLiteral("16%"), QStringLiteral("25%"),
              QStringLiteral("33%"), QStringLiteral("50%"), QStringLiteral("66%"), QStringLiteral("80%"),
              QStringLiteral("100%"), QStringLiteral("125%"), QStringLiteral("150%"), QStringLiteral("200%"),
              QStringLiteral("300%"), QStringLiteral("400%")});
    // Comes after SetItems, which sets the bounds of 6 and 400 that the value is held to.
    SetValue(100);
    // A step chosen from the list, and a number committed with Enter, are changes.
    connect(this, qOverload<int>(&QComboBox::activated), this, [this](int) {
        FValue = Value();
        ShowValue(FValue);
        RaiseChange();
    });
}

// " 050%x" is trimmed to "050%x", cut to "050%" and ends as "50%". "0%" loses its zero and, having
// no digit left, becomes empty, so a typed zero counts as no input.
QString TPercentComboEdit::NormaliseText(const QString& AText)
{
    QString t = AText.trimmed();
    const int percent = int(t.indexOf(QLatin1Char('%')));
    if (percent >= 0)
        t = t.left(percent + 1);
    while (t.startsWith(QLatin1Char('0')))
        t.remove(0, 1);
    bool digit = false;
    for (const QChar c : t)
        digit = digit || c.isDigit();
    return digit ? t : QString();
}

// The upper bound is applied last and wins if the two ever cross.
int TPercentComboEdit::Clamp(int AValue) const
{
    if (FMinValue != -1 && AValue < FMinValue)
        AValue = FMinValue;
    if (FMaxValue != -1 && AValue > FMaxValue)
        AValue = FMaxValue;
    return AValue;
}

// With the default steps "5" gives 6 and "999" gives 400. An empty text fails to convert and gives
// 100, so callers wanting to keep the held value test for empty text first.
int TPercentComboEdit::Value() const
{
    QString t = NormaliseText(currentText());
    t.remove(QLatin1Char('%'));
    t.remove(QLatin1Char(' '));
    bool ok = false;
    const int n = t.toInt(&ok);
    return ok ? Clamp(n) : 100;
}

void TPercentComboEdit::ShowValue(int AValue)
{
    const QString text = QString::number(AValue) + QLatin1Char('%');
    // Leaving an equal text alone also keeps the cursor and selection.
    if (currentText() == text)
        return;
    FShowing = true;
    setEditText(text);
    FShowing = false;
}

void TPercentComboEdit::SetValue(int AValue)
{
    FValue = Clamp(AValue);
    ShowValue(FValue);
}

QStringList TPercentComboEdit::Items() const
{
    QStringList items;
    for (int i = 0; i < count(); ++i)
        items << itemText(i);
    return items;
}

void TPercentComboEdit::SetItems(const QStringList& AItems)
{
    // Clearing the list empties the edit as well, so the text is kept and put back.
    const QString text = currentText();
    FShowing = true;
    clear();
    addItems(AItems);
    setEditText(text);
    FShowing = false;
    setMaxVisibleItems(qMax(1, int(AItems.size())));
    // Takes the bounds from the ends of the list, so the steps must run from smallest to largest.
    // Limits set by SetMinValue or SetMaxValue are replaced and must be set again afterwards.
    FMinValue = AItems.isEmpty() ? 0 : NumberOf(AItems.first());
    FMaxValue = AItems.isEmpty() ? 100 : NumberOf(AItems.last());
}

void TPercentComboEdit::RaiseChange()
{
    if (!FAllowCauseChange || FShowing)
        return;
    emit ValueChosen(FValue);
}

void TPercentComboEdit::SelectAllLater(int AMs)
{
    QPointer<TPercentComboEdit> self(this);
    // Delayed because the mouse press that brings the focus is handled after the focus event and
    // would undo the selection. The focus may be gone by then, hence the check.
    QTimer::singleShot(AMs, this, [self] {
        if (self && self->hasFocus())
            self->lineEdit()->selectAll();
    });
}

void TPercentComboEdit::focusInEvent(QFocusEvent* AEvent)
{
    QComboBox::focusInEvent(AEvent);
    SelectAllLater(10);
}

// Raises no change, unlike Enter.
void TPercentComboEdit::focusOutEvent(QFocusEvent* AEvent)
{
    QComboBox::focusOutEvent(AEvent);
    // Leaving keeps what was typed (or the value held when nothing was), within bounds.
    FValue = NormaliseText(currentText()).isEmpty() ? FValue : Value();
    ShowValue(FValue);
}

void TPercentComboEdit::keyPressEvent(QKeyEvent* AEvent)
{
    if (AEvent->key() == Qt::Key_Return || AEvent->key() == Qt::Key_Enter) {
        // An empty text falls back to the held value rather than to the 100 that Value would give.
        FValue = NormaliseText(currentText()).isEmpty() ? FValue : Value();
        ShowValue(FValue);
        RaiseChange();
        SelectAllLater(1);
        AEvent->accept();
        return;
    }
    QComboBox::keyPressEvent(AEvent);
}

void TPercentComboEdit::wheelEvent(QWheelEvent* AEvent)
{
    QComboBox::wheelEvent(AEvent);
    QPointer<TPercentComboEdit> self(this);
    // Reads the text once the combo box has dealt with the wheel turn. The change is raised even
    // if the step stayed the same, as at either end of the list.
    QTimer::singleShot(1, this, [self] {
        if (!self)
            return;
        self->FValue = self->Value();
        self->RaiseChange();
    });
}

#include "moc_KvPercentCombo.cpp"
