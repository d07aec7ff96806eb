#pragma once
// The dialog that follows an unhandled failure: an apology, a box for what the user was
// doing, a link to the support page, a button that copies the description and one that
// sends the error report (message, throw-site stack, description, client and machine).
#include "Libs/KvComs/UDialogForm.h"
#include "Tavren/Service/UWireLoggers.h"
struct TServiceResult;

#include <QString>
#include <functional>

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

class TFrm_ErrorFeedback : public TFrm_Dialog {
    Q_OBJECT
public:
    explicit TFrm_ErrorFeedback(QWidget* AOwner = nullptr);

    // The failure's message and its stack (one line per frame, as taken where it was thrown).
    void SetErrorStr(const QString& AValue, const QString& ATrace);
    QString ErrorMessage() const { return FErrorMessage; }
    QString JCLErrorMessage() const { return FJCLErrorMessage; }

    // The report's form fields, in the order the service reads them.
    TReportFields ReportFields() const;

    void Btn_submitClick();
    void Btn_CopyClick();
    void Lab_supportClick();
    void DoSubmitAnswer(const TServiceResult& AResult);

    // How the support page is opened; tests replace it.
    static std::function<void(const QString& AURL)>& SupportPageOpener();

    QPlainTextEdit* Mem_ErrorScript() const { return FMem_ErrorScript; }
    QLabel* Lab_ErrorScript() const { return FLab_ErrorScript; }
    QLabel* Lab_Prompt() const { return FLab_Prompt; }
    QLabel* Image1() const { return FImage1; }
    QPushButton* lab_support() const { return Flab_support; }
    QPushButton* Btn_submit() const { return FBtn_submit; }
    QPushButton* Btn_Copy() const { return FBtn_Copy; }
    QProgressBar* AniIndicator1() const { return FAniIndicator1; }

protected:
    void InitStringResource() override;
    void showEvent(QShowEvent* AEvent) override;

private:
    QString FErrorMessage;
    QString FJCLErrorMessage;
    QPlainTextEdit* FMem_ErrorScript = nullptr;
    QLabel* FLab_ErrorScript = nullptr;
    QLabel* FImage1 = nullptr;
    QLabel* FLab_Prompt = nullptr;
    QPushButton* Flab_support = nullptr;
    QPushButton* FBtn_submit = nullptr;
    QPushButton* FBtn_Copy = nullptr;
    QProgressBar* FAniIndicator1 = nullptr;
};
