#pragma once
// The main window's small modal dialogs: the about box, the user feedback form, the hint
// that a page could not be loaded and the box of the official WeChat account. Their
// openers create them, show them modally and free them.
#include "Libs/KvComs/UDialogForm.h"

#include <QString>
#include <QStringList>
#include <QWidget>

class QLabel;
class QPlainTextEdit;
class QLineEdit;
class QPushButton;
class TUserInfo;

// A contributor's name in the about box: grey, on one line, cut at its bounds.
class TNameLabel : public QWidget {
    Q_OBJECT
public:
    explicit TNameLabel(QWidget* AParent = nullptr) : QWidget(AParent) {}
    QString Text() const { return FText; }
    void SetText(const QString& AValue);

protected:
    void paintEvent(QPaintEvent* AEvent) override;

private:
    QString FText;
};

class TFrm_About : public TFrm_Dialog {
    Q_OBJECT
public:
    explicit TFrm_About(QWidget* AOwner = nullptr);

    QLabel* LabTitle_() const { return Lab_WirefoldTitle; }
    QPushButton* LabHomepage() const { return Lab_homepage; }
    QLabel* LabEmail() const { return lab_email; }
    QLabel* LabQQGroup() const { return Lab_qqGroup; }
    QLabel* LabVer() const { return Lab_ver; }
    QLabel* LabIntro() const { return Lab_Intro; }
    QLabel* LabAttributeTitle() const { return Lab_AttributeTitle; }
    QPushButton* LabJoinAtributors() const { return Lab_JoinAtributors; }
    QWidget* LayName() const { return Lay_Name; }
    QWidget* Separator2() const { return Rectangle2; }

protected:
    void InitStringResource() override;
    void resizeEvent(QResizeEvent* AEvent) override;

private:
    // The contributors' names, four to a row.
    void PlaceNames();

    QLabel* Lab_WirefoldTitle = nullptr;
    QPushButton* Lab_homepage = nullptr;
    QLabel* lab_email = nullptr;
    QLabel* Lab_qqGroup = nullptr;
    QLabel* Lab_ver = nullptr;
    QLabel* Lab_Intro = nullptr;
    QWidget* Rectangle1 = nullptr;
    QWidget* Rectangle2 = nullptr;
    QLabel* Lab_AttributeTitle = nullptr;
    QPushButton* Lab_JoinAtributors = nullptr;
    QWidget* Lay_Name = nullptr;
};

class TFrm_UserFeedback : public TFrm_Dialog {
    Q_OBJECT
public:
    explicit TFrm_UserFeedback(QWidget* AOwner = nullptr);

    void SetUserInfo(TUserInfo* AUser);
    // More than 10 and fewer than 1000 characters.
    static bool IsValidDescription(const QString& AText);
    // The attachment the user chose (empty when none); tests answer the file dialog here.
    std::function<QString()> ChooseFile;

    QLabel* LabWelcom() const { return Lab_Welcom; }
    QPlainTextEdit* MemDescription() const { return Mem_Description; }
    QLabel* LabDescriptionHint() const { return Lab_DescriptionHint; }
    QLineEdit* EdtContact() const { return Edt_Contact; }
    QLabel* LabContactHint() const { return Lab_ContactHint; }
    QPushButton* BtnFileChoice() const { return Btn_FileChoice; }
    QLabel* LabFilePath() const { return Lab_FilePath; }
    QPushButton* BtnSubmit() const { return Btn_Submit; }
    QPushButton* BtnClose() const { return Btn_Close; }
    // What the last Submit took: the attachment's path.
    QString SubmittedAttachment() const { return FSubmittedAttachment; }

protected:
    void InitStringResource() override;

private:
    void UpdateState();
    void Btn_FileChoiceClick();
    void Btn_SubmitClick();

    TUserInfo* FUserInfo = nullptr;
    QLabel* Lab_Welcom = nullptr;
    QPlainTextEdit* Mem_Description = nullptr;
    QLabel* Lab_DescriptionHint = nullptr;
    QLabel* Lab_WordLimit = nullptr;
    QLabel* Lab_Contact = nullptr;
    QLineEdit* Edt_Contact = nullptr;
    QLabel* Lab_ContactHint = nullptr;
    QLabel* Lab_FileUpload = nullptr;
    QPushButton* Btn_FileChoice = nullptr;
    QLabel* Lab_FilePath = nullptr;
    QPushButton* Btn_Submit = nullptr;
    QPushButton* Btn_Close = nullptr;
    QString FSubmittedAttachment;
};

class TFrmPageErrorHint : public TFrm_Dialog {
    Q_OBJECT
public:
    explicit TFrmPageErrorHint(QWidget* AOwner = nullptr);

    QLabel* Label1_() const { return Label1; }
    QPushButton* Label2_() const { return Label2; }
    QPushButton* Label3_() const { return Label3; }

protected:
    void InitStringResource() override;

private:
    QLabel* Label1 = nullptr;
    QPushButton* Label2 = nullptr;
    QPushButton* Label3 = nullptr;
};

class TFrm_WireWechat : public TFrm_Dialog {
    Q_OBJECT
public:
    explicit TFrm_WireWechat(QWidget* AOwner = nullptr);
    QLabel* Text1_() const { return Text1; }
    QLabel* Text2_() const { return Text2; }

protected:
    void InitStringResource() override;

private:
    QLabel* Image1 = nullptr;
    QLabel* Text1 = nullptr;
    QLabel* Text2 = nullptr;
};

// True while the program speaks Chinese: the about box and the page error hint then
// name the support chat group.
bool IsChineseInterface();
