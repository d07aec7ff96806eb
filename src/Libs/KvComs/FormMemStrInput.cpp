/*
 * Holds a memo and a one-line edit side by side and shows one of them, as FIsMultiLine says; Text
 * and SetText go to that one. Changes in the memo pass through LimitMemo, and changes in the edit
 * through EditChanging, which can hold back OK.
 */
#include "Libs/KvComs/FormMemStrInput.h"

#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>

#include "PCommon/Language/UMessageID.h"

TFrm_Input::TFrm_Input(QWidget* AOwner)
    : TFrm_Dialog(AOwner)
{
    FText1 = new QLabel(this);
    FText1->setObjectName(QStringLiteral("Text1"));
    FText1->setContentsMargins(24, 0, 24, 0);
    FText1->hide();
    FMemo = new QPlainTextEdit(this);
    FMemo->setObjectName(QStringLiteral("Memo"));
    FEdit = new QLineEdit(this);
    FEdit->setObjectName(QStringLiteral("Edit"));
    FEdit->hide();
    connect(FMemo, &QPlainTextEdit::textChanged, this, &TFrm_Input::LimitMemo);
    connect(FEdit, &QLineEdit::textChanged, this, &TFrm_Input::EditChanging);
    setWindowTitle(MessageTexts[msgText]);
    resize(580, 410);
    DoCreateInitia(TDialogButtonTypes(BtOk) | BtCancel, TDialogShortKeyTypes(StReturn) | StEscape, false);
    ContentArea()->layout()->setContentsMargins(24, 12, 24, 0);
}

void TFrm_Input::InitStringResource()
{
    setWindowTitle(MessageTexts[msgText]);
}

void TFrm_Input::LimitMemo()
{
    // The memo holds at most KMemoMaxLength characters; extra typing or pasting is cut.
    const QString t = FMemo->toPlainText();
    if (t.length() <= KMemoMaxLength)
        return;
    // Setting the text would signal another change and enter this method again.
    const QSignalBlocker block(FMemo);
    FMemo->setPlainText(t.left(KMemoMaxLength));
    FMemo->moveCursor(QTextCursor::End);
}

// Choose the mode before calling SetText: text already set stays in the other editor and is not
// carried over.
void TFrm_Input::SetIsMultiLine(bool AValue)
{
    FIsMultiLine = AValue;
    if (!AValue)
        SetFormHeight(240);
    FMemo->setVisible(AValue);
    FEdit->setVisible(!AValue);
    if (AValue)
        FMemo->setFocus();
    else
        FEdit->setFocus();
}

QString TFrm_Input::Text() const
{
    return FIsMultiLine ? FMemo->toPlainText() : FEdit->text();
}

void TFrm_Input::SetText(const QString& AValue)
{
    if (FIsMultiLine)
        FMemo->setPlainText(AValue);
    else
        FEdit->setText(AValue);
}

QString TFrm_Input::LabelText() const
{
    return FText1->text();
}

void TFrm_Input::SetLabelText(const QString& AValue)
{
    FText1->setText(AValue);
    FText1->setVisible(true);
    // Allows 20 pixels a line and counts carriage returns only: "a\rb" has one, so 40 pixels; a
    // bare line feed adds nothing.
    FText1->setFixedHeight(20 * int(AValue.count(QLatin1Char('\r'))) + 20);
}

void TFrm_Input::EditChanging(const QString& AText)
{
    // Without an expected text the button is left alone. Otherwise each change compares the whole
    // entry, ignoring case: for "DELETE", "delete" enables OK and "delet" disables it.
    if (!FResultText.isEmpty())
        FBtnOk->setEnabled(AText.compare(FResultText, Qt::CaseInsensitive) == 0);
}

#include "moc_FormMemStrInput.cpp"
