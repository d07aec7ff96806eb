#pragma once
// Asks how the page a link is to lead to is made: its title, whether it clones the open
// page, and whether the editor goes to it afterwards.
#include "Libs/KvComs/UDialogForm.h"

class QCheckBox;
class QLabel;
class QLineEdit;

class TFrm_CreateNewPageWithLink : public TFrm_Dialog {
    Q_OBJECT
public:
    explicit TFrm_CreateNewPageWithLink(QWidget* AOwner = nullptr);

    // The values the dialog opens with.
    void SetValues(bool AIsClone, const QString& APageTitle, bool AIsAfterOpenPage);
    // A hidden clone box is unchecked: a page that is included somewhere is never a clone.
    void SetShowClone(bool AValue);
    bool GetIsClone() const;
    bool GetIsAfterOpenPage() const;
    // The title without leading and trailing blanks.
    QString GetPageTitle() const;

    QLineEdit* EdtPageTitle() const { return Edt_PageTitle; }
    QCheckBox* ChkClone() const { return Chk_Clone; }
    QCheckBox* ChkCreateNewPageAfterSkip() const { return Chk_CreateNewPageAfterSkip; }

protected:
    void InitStringResource() override;
    // The whole title selected, ready to be typed over.
    void showEvent(QShowEvent* AEvent) override;

private:
    void Edt_PageTitleChange();

    QLabel* lab_Pagetitle = nullptr;
    QLineEdit* Edt_PageTitle = nullptr;
    QLabel* Lab_info = nullptr;
    QCheckBox* Chk_Clone = nullptr;
    QCheckBox* Chk_CreateNewPageAfterSkip = nullptr;
};
