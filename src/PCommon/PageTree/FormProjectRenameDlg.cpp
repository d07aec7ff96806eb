/*
 * Asks for a new project title and keeps OK disabled until the title is usable. The caller presets
 * the old title through SetProjectTilte and reads the new one from GetProjectTilte. Each change of
 * the text in between runs Validate.
 */
#include "PCommon/PageTree/FormProjectRenameDlg.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "Libs/KvComs/UPromptWindows.h"
#include "PCommon/Language/UMessageID.h"
#include "Tavren/USysUtils.h"

TFrm_ProjectRenameDlg::TFrm_ProjectRenameDlg(QWidget* AOwner) : TFrm_Dialog(AOwner)
{
    FLay_Background = new QWidget(this);
    FLay_Background->setObjectName(QStringLiteral("Lay_Background"));
    auto* layout = new QVBoxLayout(FLay_Background);
    layout->setContentsMargins(24, 12, 24, 12);
    FTxt_InputHint = new QLabel(FLay_Background);
    FTxt_InputHint->setObjectName(QStringLiteral("Txt_InputHint"));
    layout->addWidget(FTxt_InputHint);
    FEdt_ProjectTitle = new QLineEdit(FLay_Background);
    FEdt_ProjectTitle->setObjectName(QStringLiteral("Edt_ProjectTitle"));
    FEdt_ProjectTitle->setMaxLength(KMaxTitleLength);
    layout->addWidget(FEdt_ProjectTitle);
    layout->addStretch();
    connect(FEdt_ProjectTitle, &QLineEdit::textChanged, this, &TFrm_ProjectRenameDlg::Validate);
    resize(480, 260);
    DoCreateInitia(TDialogButtonTypes(BtOk) | BtCancel, TDialogShortKeyTypes(StReturn) | StEscape, false);
    // The field starts empty and has sent no textChanged yet, so this call is what disables OK at
    // first.
    Validate();
}

void TFrm_ProjectRenameDlg::InitStringResource()
{
    SetTitle(MessageTexts[msgEnterpriseProjectTreeProjectRename]);
    FTxt_InputHint->setText(MessageTexts[msgEnterpriseProjectTreePleaseInputNewProjectName]);
}

// A changed text reaches Validate through textChanged. Selecting it lets the first typed character
// replace the old title.
void TFrm_ProjectRenameDlg::SetProjectTilte(const QString& AValue)
{
    FEdt_ProjectTitle->setText(AValue);
    FEdt_ProjectTitle->selectAll();
    FEdt_ProjectTitle->setFocus();
}

// Validate judges this same trimmed text, so what was checked is what the caller gets: " Demo "
// gives "Demo".
QString TFrm_ProjectRenameDlg::GetProjectTilte() const { return FEdt_ProjectTitle->text().trimmed(); }

void TFrm_ProjectRenameDlg::Validate()
{
    const QString title = GetProjectTilte();
    const bool valid = !title.isEmpty() && IsValidFileName(title, false);
    FBtnOk->setEnabled(valid);
    // An empty title, or one of spaces only, disables OK without a prompt, so the user is not
    // warned before typing anything.
    if (!title.isEmpty() && !valid)
        TPromptMessage::ShowPrompt(FEdt_ProjectTitle, MessageTexts[msgEnterpriseProjectTreeRenameInvalid], 0xFFFACF4E,
                                   0xFF725603);
    else
        TPromptMessage::HidePrompt();
}

#include "moc_FormProjectRenameDlg.cpp"
