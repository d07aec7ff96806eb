/*
 * Asks for a section name and accepts OK only when something other than blanks was typed.
 * SectionName() trims the text and is the single test behind both guards: the text handler that
 * enables the OK button, and done(), which stops an accepting result that arrives by another way,
 * such as the Return key.
 */
#include "online/design/FormNewSection.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "PCommon/Language/UMessageID.h"

TForm_NewSection::TForm_NewSection(QWidget* AOwner) : TFrm_Dialog(AOwner)
{
    FLay_Content = new QWidget(this);
    FLay_Content->setObjectName(QStringLiteral("Lay_Content"));
    auto* outer = new QVBoxLayout(FLay_Content);
    outer->setContentsMargins(20, 20, 20, 20);
    auto* row = new QHBoxLayout;
    FLab_Name = new QLabel(FLay_Content);
    FLab_Name->setObjectName(QStringLiteral("Lab_Name"));
    FLab_Name->setMinimumWidth(80);
    FEdt_SectionName = new QLineEdit(FLay_Content);
    FEdt_SectionName->setObjectName(QStringLiteral("Edt_SectionName"));
    // The limit counts characters as typed, including outer blanks that SectionName() later
    // removes.
    FEdt_SectionName->setMaxLength(KMaxNameLength);
    FEdt_SectionName->setFixedHeight(30);
    row->addWidget(FLab_Name);
    row->addWidget(FEdt_SectionName, 1);
    outer->addStretch();
    outer->addLayout(row);
    outer->addStretch();
    resize(410, 140);
    DoCreateInitia(TDialogButtonTypes(BtOk) | BtCancel, TDialogShortKeyTypes(StReturn) | StEscape, false);
    // FBtnOk comes from the base class, so it is used only after DoCreateInitia has been asked for
    // the standard buttons. The field starts empty, hence disabled.
    FBtnOk->setEnabled(false);
    connect(FEdt_SectionName, &QLineEdit::textChanged, this, [this] { FBtnOk->setEnabled(!SectionName().isEmpty()); });
}

void TForm_NewSection::InitStringResource()
{
    SetTitle(MessageTexts[msgDesignSystemCreateNewSection]);
    FLab_Name->setText(MessageTexts[msgDesignSystemSectionName]);
}

QString TForm_NewSection::SectionName() const { return FEdt_SectionName->text().trimmed(); }

void TForm_NewSection::showEvent(QShowEvent* AEvent)
{
    TFrm_Dialog::showEvent(AEvent);
    // Lets the user type at once without clicking into the field.
    FEdt_SectionName->setFocus();
}

void TForm_NewSection::done(int AResult)
{
    // A name of blanks never closes the box with OK.
    if ((AResult == mrOk || AResult == mrYes) && SectionName().isEmpty())
        return;
    TFrm_Dialog::done(AResult);
}

#include "moc_FormNewSection.cpp"
