#pragma once
// A small text input box: one line or several, with an optional label above and an
// optional expected text that must be typed before OK is enabled.
#include "Libs/KvComs/UDialogForm.h"

class QLineEdit;
class QPlainTextEdit;

class TFrm_Input : public TFrm_Dialog {
    Q_OBJECT
public:
    explicit TFrm_Input(QWidget* AOwner = nullptr);

    static constexpr int KMemoMaxLength = 5120;

    bool IsMultiLine() const { return FIsMultiLine; }
    void SetIsMultiLine(bool AValue);
    QString Text() const;
    void SetText(const QString& AValue);
    QString LabelText() const;
    void SetLabelText(const QString& AValue);
    QString ResultText() const { return FResultText; }
    void SetResultText(const QString& AValue) { FResultText = AValue; }

    QPlainTextEdit* Memo() const { return FMemo; }
    QLineEdit* Edit() const { return FEdit; }
    QLabel* Text1() const { return FText1; }

protected:
    void InitStringResource() override;

private:
    void EditChanging(const QString& AText);
    void LimitMemo();
    QPlainTextEdit* FMemo = nullptr;
    QLineEdit* FEdit = nullptr;
    QLabel* FText1 = nullptr;
    bool FIsMultiLine = true;
    QString FResultText;
};
