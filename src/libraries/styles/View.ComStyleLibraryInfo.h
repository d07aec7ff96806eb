#pragma once
// Asks for the name and description of a new style library, or edits those of one.
#include <QString>
#include <memory>

#include "Libs/KvComs/UDialogForm.h"
#include "libraries/styles/UComStyleLibraryDatas.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;

class TFormComStyleLibraryInfo : public TFrm_Dialog {
    Q_OBJECT
public:
    explicit TFormComStyleLibraryInfo(QWidget* AOwner = nullptr);

    // Edit mode for the record.
    void ModifyLibRec(const TLibraryRec* ARec);
    // After OK: a new record with the trimmed name and description (in edit mode also the
    // identifiers and the modified mark); none otherwise.
    std::unique_ptr<TLibraryRec> Lib() const;
    void InitStringResource();

    QLineEdit* NameEdit() const { return Edt_Name; }
    QPlainTextEdit* DescriptionMemo() const { return Memo_Description; }
    QPushButton* OkButton() const { return ButtonOK(); }

    void done(int AResult) override;

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;
    void showEvent(QShowEvent* AEvent) override;

private:
    bool NameMissing() const;
    void ShowNamePrompt();

    QLabel* Lab_Name;
    QLineEdit* Edt_Name;
    QLabel* Lab_Description;
    QPlainTextEdit* Memo_Description;
    bool FIsModify = false;
    QString FCloudID;
    QString FLocalID;
    bool FWasModified = false;
    QString FOldName;
    QString FOldDescription;
};
