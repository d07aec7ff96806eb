/*
 * Builds the small dialog that gathers a title and two choices for a new page, and hands them back
 * through plain getters. The constructor lays out the controls and then has the base dialog add
 * its OK and Cancel buttons. A caller sets the clone box's visibility and the starting values,
 * runs the dialog and reads the getters. One rule ties the parts together: OK is enabled only
 * while the title box holds text, and it is applied again at each change of that box.
 */
#include "app/FormCreateNewPageWithLink.h"

#include "PCommon/Language/UMessageID.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TFrm_CreateNewPageWithLink::TFrm_CreateNewPageWithLink(QWidget* AOwner) : TFrm_Dialog(AOwner)
{
    setObjectName(QStringLiteral("Frm_CreateNewPageWithLink"));
    auto* back = new QWidget(this);
    back->setObjectName(QStringLiteral("Lay_Background"));
    auto* column = new QVBoxLayout(back);
    column->setContentsMargins(24, 12, 24, 12);
    lab_Pagetitle = new QLabel(back);
    lab_Pagetitle->setObjectName(QStringLiteral("lab_Pagetitle"));
    column->addWidget(lab_Pagetitle);
    Edt_PageTitle = new QLineEdit(back);
    Edt_PageTitle->setObjectName(QStringLiteral("Edt_PageTitle"));
    Edt_PageTitle->setMaxLength(256);
    column->addWidget(Edt_PageTitle);
    Lab_info = new QLabel(back);
    Lab_info->setObjectName(QStringLiteral("Lab_info"));
    Lab_info->setWordWrap(true);
    column->addWidget(Lab_info);
    Chk_Clone = new QCheckBox(back);
    Chk_Clone->setObjectName(QStringLiteral("Chk_Clone"));
    column->addWidget(Chk_Clone);
    Chk_CreateNewPageAfterSkip = new QCheckBox(back);
    Chk_CreateNewPageAfterSkip->setObjectName(QStringLiteral("Chk_CreateNewPageAfterSkip"));
    column->addWidget(Chk_CreateNewPageAfterSkip);
    column->addStretch(1);
    resize(480, 300);
    // This call has to come before FBtnOk is touched below, because the base dialog makes its
    // buttons here.
    DoCreateInitia(TDialogButtonTypes(BtOk) | BtCancel, TDialogShortKeyTypes(StReturn) | StEscape, false);
    // Nothing to make a page of until a title is typed.
    FBtnOk->setEnabled(false);
    connect(Edt_PageTitle, &QLineEdit::textChanged, this, [this] { Edt_PageTitleChange(); });
}

void TFrm_CreateNewPageWithLink::InitStringResource()
{
    SetTitle(MessageTexts[msgProjectNewPage]);
    lab_Pagetitle->setText(MessageTexts[msgLinkCreateNewPageTitle]);
    Lab_info->setText(MessageTexts[msgLinkCreateNewPagePrompt]);
    Chk_Clone->setText(MessageTexts[msgLinkCreateNewPageByClone]);
    Chk_CreateNewPageAfterSkip->setText(MessageTexts[msgLinkCreateNewPageAndSkip]);
}

void TFrm_CreateNewPageWithLink::showEvent(QShowEvent* AEvent)
{
    TFrm_Dialog::showEvent(AEvent);
    Edt_PageTitle->setFocus(Qt::OtherFocusReason);
    Edt_PageTitle->selectAll();
}

void TFrm_CreateNewPageWithLink::SetValues(bool AIsClone, const QString& APageTitle, bool AIsAfterOpenPage)
{
    // isHidden() tells whether the box itself was hidden, so it also works before the dialog is on
    // screen, where isVisible() would be false for every child. SetShowClone therefore has to run
    // before this method.
    Chk_Clone->setChecked(AIsClone && !Chk_Clone->isHidden());
    Edt_PageTitle->setText(APageTitle);
    Chk_CreateNewPageAfterSkip->setChecked(AIsAfterOpenPage);
    // QLineEdit emits textChanged only when the text differs, so the OK button is brought up to
    // date here even if the same title is set again.
    Edt_PageTitleChange();
}

void TFrm_CreateNewPageWithLink::SetShowClone(bool AValue)
{
    Chk_Clone->setVisible(AValue);
    if (!AValue)
        Chk_Clone->setChecked(false);
}

bool TFrm_CreateNewPageWithLink::GetIsClone() const
{
    return Chk_Clone->isChecked();
}

bool TFrm_CreateNewPageWithLink::GetIsAfterOpenPage() const
{
    return Chk_CreateNewPageAfterSkip->isChecked();
}

QString TFrm_CreateNewPageWithLink::GetPageTitle() const
{
    return Edt_PageTitle->text().trimmed();
}

void TFrm_CreateNewPageWithLink::Edt_PageTitleChange()
{
    FBtnOk->setEnabled(!Edt_PageTitle->text().isEmpty());
}
