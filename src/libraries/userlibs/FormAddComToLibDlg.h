#pragma once
// Asks which user library receives the selected components and under what name. With no
// library the user may change, it asks for the name of a new library instead.
#include "Libs/KvComs/UDialogForm.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TWireUserLibGroup;

class TFrm_AddComToLibDlg : public TFrm_Dialog {
    Q_OBJECT
public:
    explicit TFrm_AddComToLibDlg(QWidget* AOwner = nullptr);
    // Fills the choice with the shown libraries the user may change; the one stored as the
    // last target is chosen, else the first.
    void SetUserLibGroup(TWireUserLibGroup* AGroup);
    // The proposed name, selected and focused.
    void SetComName(const QString& AName);
    // The chosen library's identifier; empty when none is chosen.
    QString GetUserLibID() const;
    // After OK: a new library is wanted under this name when its edit shows.
    bool IsNewLibrary() const;
    QString NewLibraryName() const;
    QString ComName() const;

    QComboBox* Combo_UserLibs = nullptr;
    QLineEdit* Edt_AddUserLibName = nullptr;
    QLineEdit* Edt_Name = nullptr;
    QPushButton* Btn_Yes = nullptr;
    QPushButton* Btn_Cancel = nullptr;
    // The callout that says why a library name is refused.
    QLabel* Lbl_PopupContent = nullptr;

protected:
    void InitStringResource() override;
    void FormKeyDown(int AKey, const QString& AText, Qt::KeyboardModifiers AShift) override;

private:
    void UpdateYes();
    void Confirm();
    QLabel* FLab_AddTo = nullptr;
    QLabel* FLab_Name = nullptr;
};
