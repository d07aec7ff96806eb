/*
 * Shows a report of missing language texts in a fixed-size modal-style dialog with a heading, a
 * read-only memo and an OK button. The constructor builds the widgets and leaves heading and memo
 * empty; the owner fills them through SetHeading and SetErrorText, in either order.
 */
#include "PCommon/Language/FormLanguageStringError.h"
#include "PCommon/Language/UMessageID.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TFrmLanguageStringError::TFrmLanguageStringError(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    // The window paints its own background from the palette, so it stays white whatever the system
    // theme sets.
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);

    Lab_Title = new QLabel(this);
    Lab_Title->setWordWrap(true);
    Memo_Error = new QPlainTextEdit(this);
    Memo_Error->setReadOnly(true);
    // In the user's language, as every other OK button.
    Btn_Ok = new QPushButton(MessageTexts[msgOK], this);
    connect(Btn_Ok, &QPushButton::clicked, this, &QDialog::accept);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Btn_Ok);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Lab_Title);
    layout->addWidget(Memo_Error, 1);
    layout->addLayout(buttons);
    setFixedSize(480, 320);
}

void TFrmLanguageStringError::SetHeading(const QString& text)
{
    Lab_Title->setText(text);
}

void TFrmLanguageStringError::SetErrorText(const QString& text)
{
    // ErrorText returns this unchanged copy, CR characters included; only the memo gets the
    // stripped text. "A\r\nB\r\n" shows as A, B and an empty line.
    FErrorText = text;
    // One memo line per report line; a final line break leaves a last empty line.
    QString lines = text;
    lines.remove(QLatin1Char('\r'));
    Memo_Error->setPlainText(lines);
}

#include "moc_FormLanguageStringError.cpp"
