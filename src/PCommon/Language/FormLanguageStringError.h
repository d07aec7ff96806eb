#pragma once
// The small window that lists the missing texts of a language pack. It is a plain window,
// not one of the program's dialogs: it must work while no language is loaded.
#include <QDialog>
#include <QString>

class QLabel;
class QPlainTextEdit;
class QPushButton;

class TFrmLanguageStringError : public QDialog {
    Q_OBJECT
public:
    explicit TFrmLanguageStringError(QWidget* parent = nullptr);

    const QString& ErrorText() const { return FErrorText; }
    // The report: one missing key per line (CR LF or LF).
    void SetErrorText(const QString& text);
    void SetHeading(const QString& text);

    QLabel* Lab_Title;
    QPlainTextEdit* Memo_Error;
    QPushButton* Btn_Ok;

private:
    QString FErrorText;
};
