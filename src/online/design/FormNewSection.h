#pragma once
// The box that asks for the name of a new section of a design library.
#include "Libs/KvComs/UDialogForm.h"

#include <QString>

class QLabel;
class QLineEdit;

class TForm_NewSection : public TFrm_Dialog {
    Q_OBJECT
public:
    static constexpr int KMaxNameLength = 20;

    explicit TForm_NewSection(QWidget* AOwner = nullptr);

    // The name typed, without blanks around it (empty until OK can be pressed).
    QString SectionName() const;
    QLineEdit* Edit() const { return FEdt_SectionName; }

protected:
    void InitStringResource() override;
    void showEvent(QShowEvent* AEvent) override;
    void done(int AResult) override;

private:
    QWidget* FLay_Content = nullptr;
    QLabel* FLab_Name = nullptr;
    QLineEdit* FEdt_SectionName = nullptr;
};
