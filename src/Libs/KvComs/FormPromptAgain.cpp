/*
 * Shows a message, an optional help link and a check box that clears IsPromptAgain when ticked.
 * The label and the help row come from the constructor, but the check box exists only after
 * ConfigDlg, which puts it in the bottom bar.
 */
#include "Libs/KvComs/FormPromptAgain.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>

#include "PCommon/Language/UMessageID.h"
#include "Tavren/Tavren.SystemUtils.h"

TFrm_PromptAgain::TFrm_PromptAgain(QWidget* AOwner)
    : TFrm_Dialog(AOwner)
{
    FText1 = NewMessageLabel(this, QStringLiteral("Text1"), 4);
    FLay_Help = new QWidget(this);
    FLay_Help->setObjectName(QStringLiteral("Lay_Help"));
    auto* row = new QHBoxLayout(FLay_Help);
    row->setContentsMargins(24, 0, 24, 4);
    FImg_help = new QLabel(FLay_Help);
    FImg_help->setObjectName(QStringLiteral("Img_help"));
    FImg_help->setText(QStringLiteral("?"));
    FLab_Help = new QLabel(FLay_Help);
    FLab_Help->setObjectName(QStringLiteral("Lab_Help"));
    FLab_Help->setCursor(Qt::PointingHandCursor);
    row->addWidget(FImg_help);
    row->addWidget(FLab_Help);
    row->addStretch();
    FLay_Help->hide();
    connect(FLab_Help, &QLabel::linkActivated, this, [this] { ShellOpen(FHelpUrl); });
    resize(500, 200);
}

void TFrm_PromptAgain::InitStringResource()
{
    setWindowTitle(MessageTexts[msgPrompt]);
    // The box is null until ConfigDlg has run, and this method may be called earlier.
    if (FCheckBox) {
        FCheckBox->setText(MessageTexts[msgDontPromptAgain]);
        // Another language's text takes its own width.
        FCheckBox->adjustSize();
    }
}

void TFrm_PromptAgain::SetText(const QString& AValue)
{
    FText1->setText(AValue);
}

// Sets only the visible text, escaped so that markup in it shows as typed; a click opens FHelpUrl,
// which is set apart from it. Empty text hides the row.
void TFrm_PromptAgain::SetHelpText(const QString& AValue)
{
    FHelpText = AValue;
    FLab_Help->setText(QStringLiteral("<a href=\"#\" style=\"color:#41C7D6;\">%1</a>").arg(AValue.toHtmlEscaped()));
    FLay_Help->setVisible(!AValue.isEmpty());
}

void TFrm_PromptAgain::ConfigDlg(TDialogButtonTypes AButtonTypes)
{
    DoCreateInitia(AButtonTypes, TDialogShortKeyTypes(StReturn) | StEscape, false);
    // A second call replaces the check box instead of adding another; on the first call the
    // pointer is null and nothing is deleted.
    delete FCheckBox;
    FCheckBox = new QCheckBox(MessageTexts[msgDontPromptAgain], FLay_Bottom);
    FCheckBox->setObjectName(QStringLiteral("CheckBox"));
    FCheckBox->setChecked(false);
    FCheckBox->adjustSize();
    // Centres the box vertically: in a bar 50 high, a box 20 high sits at 15.
    FCheckBox->move(0, (FLay_Bottom->height() - FCheckBox->height()) / 2);
    FCheckBox->show();
    // Connected after the box is unticked, so IsPromptAgain keeps its value until the user toggles
    // it.
    connect(FCheckBox, &QCheckBox::toggled, this, [this](bool checked) { IsPromptAgain = !checked; });
    SetFormWidth(520);
    SetFormHeight(220);
}

#include "moc_FormPromptAgain.cpp"
