/*
 * Runs modal dialogs and reports through the global AlertModalResult. The plain message boxes
 * first store in AlertCancelResult what Cancel should count as, then go through DoShowAlert, which
 * applies that value once and clears it. Input and prompt boxes skip that step and keep the raw
 * result of exec(). Each dialog is held by a unique_ptr, so text and flags are read from it before
 * the function returns.
 */
#include "Libs/KvComs/UAlert.h"

#include <QPointer>
#include <QPushButton>
#include <memory>

#include "Libs/KvComs/FormAlert.h"
#include "Libs/KvComs/FormConfirmDlg.h"
#include "Libs/KvComs/FormMemStrInput.h"
#include "Libs/KvComs/FormPromptAgain.h"
#include "PCommon/Language/UMessageID.h"

// Overwritten by the next box that reports a result, so read it right after the call.
int AlertModalResult = 0;
// Zero means that Cancel is reported as Cancel.
int AlertCancelResult = 0;

namespace {

// One input box and one prompt box at a time.
QPointer<TFrm_Input> GInputBox;
// QPointer turns null by itself once the box is destroyed, so after a finished call it does not
// keep a stale address.
QPointer<TFrm_PromptAgain> GPromptBox;

QString TitleOrPrompt(const QString& ATitle)
{
    return ATitle.isEmpty() ? MessageTexts[msgPrompt] : ATitle;
}

TFrm_Input* NewInputBox()
{
    delete GInputBox.data();
    GInputBox = new TFrm_Input(GetMainForm());
    GInputBox->SetTitle(MessageTexts[msgPleaseInput]);
    return GInputBox;
}

} // namespace

void TAlert::DoShowAlert(TDialogButtonTypes AButtonTypes, const QString& AText, const QString& ATitle, int AWidth,
                         int AHeight)
{
    auto dlg = std::make_unique<TFrm_ConfirmDlg>(nullptr);
    // Zero means keep the dialog's own size. Width and height are handled separately, so a caller
    // can fix one and leave the other.
    if (AWidth != 0)
        dlg->resize(AWidth, dlg->height());
    if (AHeight != 0)
        dlg->resize(dlg->width(), AHeight);
    dlg->ConfigDlg(AButtonTypes, AText, ATitle);
    AlertModalResult = dlg->exec();
    // A YesNo box ended by Cancel returns 2 from exec(); AlertCancelResult is 7, so the caller
    // sees 7 (No) and needs no third case.
    if (AlertModalResult == mrCancel && AlertCancelResult != 0)
        AlertModalResult = AlertCancelResult;
    // Cleared so that the substitute does not carry over to the next box.
    AlertCancelResult = 0;
}

void TAlert::Ok(const QString& AText, const QString& ATitle, int AWidth, int AHeight)
{
    // With a single button there is nothing to refuse, so closing the box also counts as OK.
    AlertCancelResult = mrOk;
    DoShowAlert(BtOk, AText, TitleOrPrompt(ATitle), AWidth, AHeight);
}

void TAlert::YesNo(const QString& AText, const QString& ATitle, int AWidth, int AHeight)
{
    AlertCancelResult = mrNo;
    DoShowAlert(TDialogButtonTypes(BtYes) | BtNo, AText, TitleOrPrompt(ATitle), AWidth, AHeight);
}

void TAlert::YesNoCanel(const QString& AText, const QString& ATitle)
{
    // Cancel is an answer of its own here, so any substitute left in the global is dropped first;
    // otherwise Cancel could be reported as No.
    AlertCancelResult = 0;
    DoShowAlert(TDialogButtonTypes(BtYes) | BtNo | BtCancel, AText, TitleOrPrompt(ATitle), 0, 0);
}

void TAlert::OkCanel(const QString& AText, const QString& ATitle)
{
    AlertCancelResult = 0;
    DoShowAlert(TDialogButtonTypes(BtOk) | BtCancel, AText, TitleOrPrompt(ATitle), 0, 0);
}

void TAlert::Show(TDialogButtonTypes AButtonTypes, const QString& AText, const QString& ATitle)
{
    // Also discards a value the caller put in AlertCancelResult beforehand, so Cancel comes back
    // unchanged.
    AlertCancelResult = 0;
    DoShowAlert(AButtonTypes, AText, ATitle, 0, 0);
}

void TAlert::ShowCallback(TDialogButtonTypes AButtonTypes, const QString& AText, const QString& ATitle,
                          const std::function<void()>& AProc)
{
    Show(AButtonTypes, AText, ATitle);
    // Runs after the box is closed and freed, whichever button was pressed, so the callback must
    // look at AlertModalResult itself. An empty function is skipped.
    if (AProc)
        AProc();
}

// Chosen over the other Ok by its four strings; none has a default, so all must be passed.
void TAlert::Ok(const QString& AText, const QString& ALinkText, const QString& ALinkURL, const QString& ATitle)
{
    auto dlg = std::make_unique<TFrmAlert>(nullptr);
    dlg->ConfigDlg(BtOk, AText, TitleOrPrompt(ATitle), ALinkText, ALinkURL);
    dlg->exec();
}

QString TAlert::InputText(bool AIsMultiLine, const QString& AText, const QString& ALabelText,
                          const QString& ACaption)
{
    const std::unique_ptr<TFrm_Input> box(NewInputBox());
    box->SetIsMultiLine(AIsMultiLine);
    box->SetText(AText);
    // Without a label the box keeps its own label and height; the height is changed only to go
    // with a label.
    if (!ALabelText.isEmpty()) {
        box->SetLabelText(ALabelText);
        box->SetFormHeight(300);
    }
    // An empty caption leaves the title that NewInputBox set.
    if (!ACaption.isEmpty())
        box->SetTitle(ACaption);
    AlertModalResult = box->exec();
    // Cancel does not blank the text, so callers check AlertModalResult to tell the two apart.
    return box->Text();
}

QString TAlert::InputText(const QString& AText, const QString& ALabelText, const QString& AResultText,
                          const QString& ACaption)
{
    const std::unique_ptr<TFrm_Input> box(NewInputBox());
    box->SetIsMultiLine(false);
    box->SetText(AText);
    box->SetLabelText(ALabelText);
    box->SetFormHeight(230);
    box->SetResultText(AResultText);
    // Starts disabled, so the button cannot confirm the box before the form enables it.
    box->ButtonOK()->setEnabled(false);
    box->SetTitle(TitleOrPrompt(ACaption));
    AlertModalResult = box->exec();
    // An empty result can mean Cancel or an empty text on OK; AlertModalResult tells which.
    return AlertModalResult == mrOk ? box->Text() : QString();
}

bool TAlert::CheckInput(const QString& AText, const QString& ALabelText, const QString& AResultText,
                        const QString& ACaption)
{
    Q_UNUSED(ACaption); // the box keeps its own title
    const QString typed = InputText(AText, ALabelText, AResultText, QString());
    // Outer spaces and case are ignored: " Delete " matches "DELETE". The result check is needed
    // because a cancelled box gives an empty string, which would match an empty AResultText.
    return typed.trimmed().toLower() == AResultText.trimmed().toLower() &&
           (AlertModalResult == mrOk || AlertModalResult == mrYes);
}

int TAlert::PromptAgain(TDialogButtonTypes AButtonTypes, const QString& AText, bool& AIsPromptAgain,
                        const QString& AHelpText, const QString& AHelpUrl, const QString& ATitle)
{
    delete GPromptBox.data();
    auto* box = new TFrm_PromptAgain(GetMainForm());
    GPromptBox = box;
    // Frees the box on every way out; the raw pointer is only for the calls below.
    std::unique_ptr<TFrm_PromptAgain> owner(box);
    if (!ATitle.isEmpty())
        box->setWindowTitle(ATitle);
    box->SetText(AText);
    box->SetHelpText(AHelpText);
    box->SetHelpUrl(AHelpUrl);
    box->IsPromptAgain = AIsPromptAgain;
    box->ConfigDlg(AButtonTypes);
    // The box sets its own caption while it is configured; the caller's title wins.
    if (!ATitle.isEmpty())
        box->SetTitle(ATitle);
    AlertModalResult = box->exec();
    // Copied back whichever button ended the box, so the flag can change even on Cancel.
    AIsPromptAgain = box->IsPromptAgain;
    return AlertModalResult;
}
