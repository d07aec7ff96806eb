/*
 * Shows a message dialog made of a title label and a word-wrapped text, driven by a presenter that
 * lives only for the one call. The message travels from the free function through the presenter to
 * the label, so the view must be created before the text is set.
 */
#include "cloud/View.AbnormalAccount.h"

#include "PCommon/Language/UMessageID.h"

#include <QBoxLayout>
#include <QLabel>

TFormAbnormalAccount1::TFormAbnormalAccount1(QWidget* AOwner) : TFrm_Dialog(AOwner)
{
    setObjectName(QStringLiteral("FormAbnormalAccount"));
    FTitleLabel = new QLabel(this);
    FTitleLabel->setObjectName(QStringLiteral("TitleLabel"));
    FText = new QLabel(this);
    FText->setObjectName(QStringLiteral("AlertText"));
    FText->setWordWrap(true);
    // Markup in the message is shown literally instead of being rendered.
    FText->setTextFormat(Qt::PlainText);
    ContentArea()->layout()->addWidget(FTitleLabel);
    ContentArea()->layout()->addWidget(FText);
    DoCreateInitia(TDialogButtonTypes(BtOk), TDialogShortKeyTypes(StReturn) | StEscape, true);
    SetFormCanClose(true);
    SetFormWidth(600);
    SetFormHeight(400);
}

void TFormAbnormalAccount1::InitStringResource()
{
    SetTitle(MessageTexts[msgUserAbnormalAccountCaption]);
    FTitleLabel->setText(MessageTexts[msgUserAbnormalAccountTitle]);
}

void TFormAbnormalAccount1::SetAlertText(const QString& AText)
{
    FText->setText(AText);
}

QWidget* TAbnormalAccountPresenter::CreateViewInstance(QWidget* AParent)
{
    auto* view = new TFormAbnormalAccount1(AParent);
    view->SetPresenter(this);
    return view;
}

void TAbnormalAccountPresenter::SetAlertText(const QString& AText)
{
    // With no view of this type the text is dropped, hence the order of calls in
    // ShowAbnormalAccount.
    if (auto* view = qobject_cast<TFormAbnormalAccount1*>(View()))
        view->SetAlertText(AText);
}

void ShowAbnormalAccount(const QString& AText)
{
    TAbnormalAccountPresenter presenter;
    presenter.CreateView(nullptr);
    presenter.SetAlertText(AText);
    presenter.Show();
}

#include "moc_View.AbnormalAccount.cpp"
