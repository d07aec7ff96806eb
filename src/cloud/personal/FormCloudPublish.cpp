/*
 * Two dialogs that each gather one entry, send it through an asynchronous call and close with mrOk
 * once the service has accepted it. The caller hands over the project before showing the dialog,
 * because the fields and the review text are filled from that copy. A refused or failed request
 * leaves the dialog open with the entry intact, so the user can correct it and try again. Replies
 * reach the dialog through a QPointer, since it may have been destroyed while the request was
 * running.
 */
#include "cloud/personal/FormCloudPublish.h"

#include "Libs/KvComs/UAlert.h"
#include "Libs/KvComs/UPromptWindows.h"
#include "PCommon/Access/UInputChecks.h"
#include "PCommon/Access/UWireEnterpriseType.h"
#include "PCommon/Language/UMessageID.h"
#include "Tavren/USysUtils.h"
#include "cloud/personal/UCloudUtils.h"
#include "cloud/personal/UPublishManager.h"
#include "cloud/teamadmin/UWireEnterpriseNetManager.h"

#include <QBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>

// ---- share password ----------------------------------------------------------------------

TForm_SetSharePassword::TForm_SetSharePassword(QWidget* AOwner) : TFrm_Dialog(AOwner)
{
    setObjectName(QStringLiteral("Form_SetSharePassword"));
    auto* box = qobject_cast<QBoxLayout*>(ContentArea()->layout());
    auto* rows = new QVBoxLayout;
    rows->setContentsMargins(30, 20, 30, 10);
    rows->setSpacing(12);
    auto* nameRow = new QHBoxLayout;
    FLabProject = new QLabel(this);
    Lab_Name = new QLabel(this);
    Lab_Name->setObjectName(QStringLiteral("Lab_Name"));
    nameRow->addWidget(FLabProject);
    nameRow->addWidget(Lab_Name, 1);
    rows->addLayout(nameRow);
    auto* pwdRow = new QHBoxLayout;
    FLabPassword = new QLabel(this);
    Edt_Password = new QLineEdit(this);
    Edt_Password->setObjectName(QStringLiteral("Edt_Password"));
    // The personal limit of 12 characters; SetTeamMode raises it to 50.
    Edt_Password->setMaxLength(KMaxLength);
    pwdRow->addWidget(FLabPassword);
    pwdRow->addWidget(Edt_Password, 1);
    rows->addLayout(pwdRow);
    auto* buttonRow = new QHBoxLayout;
    buttonRow->addStretch();
    Btn_Setting = new QPushButton(this);
    Btn_Setting->setObjectName(QStringLiteral("Btn_Setting"));
    // Enter is handled in keyPressEvent, so the button must not also act as the dialog's automatic
    // default.
    Btn_Setting->setAutoDefault(false);
    buttonRow->addWidget(Btn_Setting);
    rows->addLayout(buttonRow);
    rows->addStretch();
    box->addLayout(rows, 1);
    // No standard buttons are requested and the bottom bar is hidden, because Btn_Setting takes
    // the place of OK. Escape is the one shortcut left to the base class.
    DoCreateInitia(TDialogButtonTypes(), TDialogShortKeyTypes(StEscape), false);
    BottomBar()->hide();
    SetFormCanClose(true);
    resize(500 + KMarginLeft + KMarginRight, 300 + KMarginTop + KMarginBottom);
    connect(Btn_Setting, &QPushButton::clicked, this, &TForm_SetSharePassword::Submit);
}

void TForm_SetSharePassword::InitStringResource()
{
    SetTitle(MessageTexts[msgCloudSharePasswordProtect]);
    FLabProject->setText(MessageTexts[msgCloudShareProjectName]);
    FLabPassword->setText(MessageTexts[msgCloudSharePassword]);
    Edt_Password->setPlaceholderText(MessageTexts[msgCloudSharePasswordLengthHint]);
    Btn_Setting->setText(MessageTexts[msgOK]);
}

// QLineEdit cuts text to its current maximum length. For a team project call SetTeamMode first: a
// stored password of 20 characters set under the limit of 12 would lose its last 8, and raising
// the limit afterwards does not bring them back.
void TForm_SetSharePassword::SetProject(const TCloudProjectInfo& AValue)
{
    FProject = AValue;
    Lab_Name->setText(AValue.Name);
    Edt_Password->setText(AValue.Password);
}

// A non-empty FSubmit also serves as the team flag: Submit picks both the route and the wording of
// the format error by it.
void TForm_SetSharePassword::SetTeamMode(TSubmitProc ASubmit)
{
    FSubmit = std::move(ASubmit);
    Edt_Password->setMaxLength(50);
}

void TForm_SetSharePassword::showEvent(QShowEvent* AEvent)
{
    TFrm_Dialog::showEvent(AEvent);
    Edt_Password->setFocus();
    Edt_Password->selectAll();
}

// Enter goes to Submit and stops here, so the base class cannot close the dialog before the
// password is checked and stored.
void TForm_SetSharePassword::keyPressEvent(QKeyEvent* AEvent)
{
    if (AEvent->key() == Qt::Key_Return || AEvent->key() == Qt::Key_Enter) {
        Submit();
        AEvent->accept();
        return;
    }
    TFrm_Dialog::keyPressEvent(AEvent);
}

// Checks and sends the trimmed text, so " abc " is stored as "abc". FSending turns away a second
// click or Enter until one of the two callbacks clears it.
void TForm_SetSharePassword::Submit()
{
    if (FSending)
        return;
    const QString password = Edt_Password->text().trimmed();
    if (!IsValidSharePassword(password)) {
        TToast::ShowToast(MessageTexts[FSubmit ? msgEnterpriseSharePasswordError : msgCloudSharePasswordFormatError]);
        return;
    }
    // Project() returns the entered password from here on, whereas NewPassword() changes only
    // after the service accepts it.
    FProject.Password = password;
    // Set before the call, so that a callback running inside submit can already clear it.
    FSending = true;
    QPointer<TForm_SetSharePassword> self(this);
    const TSubmitProc submit = FSubmit ? FSubmit : TSubmitProc(&TPublishManager::SetSharePassword);
    submit(
        this, FProject.ID, password,
        [self, password] {
            if (!self)
                return;
            self->FSending = false;
            // Stored before the dialog closes, because the caller reads NewPassword() once the
            // modal loop has ended.
            self->FNewPassword = password;
            self->SetModalResult(mrOk);
        },
        [self](const QString& AMessage) {
            if (!self)
                return;
            self->FSending = false;
            TAlert::Ok(AMessage);
        });
}

// ---- review note -------------------------------------------------------------------------

TForm_SendReview::TForm_SendReview(QWidget* AOwner) : TFrm_Dialog(AOwner)
{
    setObjectName(QStringLiteral("Form_SendReview"));
    auto* box = qobject_cast<QBoxLayout*>(ContentArea()->layout());
    auto* rows = new QVBoxLayout;
    rows->setContentsMargins(20, 10, 20, 10);
    FLabMsg = new QLabel(this);
    FLabMsg->setObjectName(QStringLiteral("Lab_Msg"));
    Memo_Msg = new QPlainTextEdit(this);
    Memo_Msg->setObjectName(QStringLiteral("Memo_Msg"));
    Memo_Msg->setReadOnly(true);
    FLabEmail = new QLabel(this);
    FLabEmail->setObjectName(QStringLiteral("Lab_Email"));
    FLabEmail->setWordWrap(true);
    Memo_Email = new QPlainTextEdit(this);
    Memo_Email->setObjectName(QStringLiteral("Memo_Email"));
    // Tab moves on instead of writing a tab into the addresses.
    Memo_Email->setTabChangesFocus(true);
    Memo_Msg->setTabChangesFocus(true);
    rows->addWidget(FLabMsg);
    rows->addWidget(Memo_Msg, 1);
    rows->addWidget(FLabEmail);
    rows->addWidget(Memo_Email, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    Btn_Send = new QPushButton(this);
    Btn_Send->setObjectName(QStringLiteral("Btn_Send"));
    Btn_Cancel = new QPushButton(this);
    Btn_Cancel->setObjectName(QStringLiteral("Btn_Cancel"));
    for (QPushButton* b : {Btn_Send, Btn_Cancel}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    rows->addLayout(buttons);
    box->addLayout(rows, 1);
    DoCreateInitia(TDialogButtonTypes(), TDialogShortKeyTypes(StEscape), false);
    BottomBar()->hide();
    SetFormCanClose(true);
    resize(530 + KMarginLeft + KMarginRight, 450 + KMarginTop + KMarginBottom);
    // The signal also fires when the member list fills the box in showEvent, so offered addresses
    // enable the button without any typing.
    connect(Memo_Email, &QPlainTextEdit::textChanged, this, &TForm_SendReview::UpdateSendButton);
    connect(Btn_Send, &QPushButton::clicked, this, &TForm_SendReview::Send);
    connect(Btn_Cancel, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });
    // The box starts empty and has sent no signal yet, so the button's first state is set by hand.
    UpdateSendButton();
}

void TForm_SendReview::InitStringResource()
{
    SetTitle(MessageTexts[msgEnterpriseProjectNotifyReview]);
    FLabMsg->setText(MessageTexts[msgEnterpriseReviewContent]);
    FLabEmail->setText(MessageTexts[msgEnterpriseNotifyEmails]);
    Btn_Send->setText(MessageTexts[msgEnterpriseReviewSend]);
    Btn_Cancel->setText(MessageTexts[msgCancel]);
}

// Builds the title, a blank line and the address; a password adds one more line. Without a
// password that line is left out rather than shown empty.
QString TForm_SendReview::ReviewMessage(const TCloudProjectInfo& AInfo)
{
    QString text = FillPercent(MessageTexts[msgEnterpriseReviewTitle], {AInfo.Name}) + QStringLiteral("\n\n")
                   + FillPercent(MessageTexts[msgEnterpriseReviewURL], {AInfo.ShareURL});
    if (!AInfo.Password.isEmpty())
        text += QStringLiteral("\n") + FillPercent(MessageTexts[msgEnterpriseReviewPassword], {AInfo.Password});
    return text;
}

// Each line counts as one address. A valid address, a blank line and a second valid address with
// spaces around it give the two addresses joined by one comma. Invalid lines are dropped silently,
// duplicates are kept, and no valid line at all gives an empty string.
QString TForm_SendReview::ValidEmails(const QString& ALines)
{
    QStringList kept;
    for (const QString& line : ALines.split(QLatin1Char('\n'))) {
        const QString address = line.trimmed();
        if (IsValidEmail(address))
            kept << address;
    }
    return kept.join(QLatin1Char(','));
}

void TForm_SendReview::SetCloudProjectInfo(const TCloudProjectInfo& AValue)
{
    FInfo = AValue;
}

// Nothing switches FIsTeam back, so a dialog that has been given a team project stays in team
// mode.
void TForm_SendReview::SetTeamProjectInfo(const TCloudProjectInfo& AValue)
{
    FInfo = AValue;
    FIsTeam = true;
}

// Composes the message from FInfo, so the project must be set before the dialog is shown.
void TForm_SendReview::showEvent(QShowEvent* AEvent)
{
    TFrm_Dialog::showEvent(AEvent);
    Memo_Msg->setPlainText(ReviewMessage(FInfo));
    // A personal project has no team whose new contributors could be offered: the user
    // types the addresses. A team project's contributors are offered; a failure leaves
    // the box as it is.
    if (FIsTeam) {
        QPointer<TForm_SendReview> self(this);
        EnterpriseNetManager()->GetProjectMembers(
            this, FInfo.ID,
            [self](const std::vector<TEnterpriseMember>& AMembers, qint32) {
                // The reply may come after the user has begun typing; text already in the box wins
                // and the member list is dropped.
                if (!self || !self->Memo_Email->toPlainText().isEmpty())
                    return;
                QStringList emails;
                for (const TEnterpriseMember& m : AMembers)
                    if (!m.FEmail.isEmpty())
                        emails << m.FEmail;
                self->Memo_Email->setPlainText(emails.join(QLatin1Char('\n')));
                self->Memo_Email->moveCursor(QTextCursor::End);
            },
            nullptr);
    }
    Memo_Email->moveCursor(QTextCursor::End);
    Memo_Email->setFocus();
}

// Asks only for text that is not blank. Whether the lines are addresses is decided by ValidEmails
// at sending.
void TForm_SendReview::UpdateSendButton()
{
    Btn_Send->setEnabled(!Memo_Email->toPlainText().trimmed().isEmpty());
}

// Enter inside either text box belongs to that box, where it starts a new line in the addresses,
// so it sends only when the focus is elsewhere.
void TForm_SendReview::keyReleaseEvent(QKeyEvent* AEvent)
{
    if ((AEvent->key() == Qt::Key_Return || AEvent->key() == Qt::Key_Enter) && !Memo_Msg->hasFocus()
        && !Memo_Email->hasFocus() && Btn_Send->isEnabled()) {
        Send();
        AEvent->accept();
        return;
    }
    TFrm_Dialog::keyReleaseEvent(AEvent);
}

// The button's enabled state is the gate for clicks and for Enter alike. It is switched off before
// the request, and a failure sets it again from the current text.
void TForm_SendReview::Send()
{
    if (!Btn_Send->isEnabled())
        return;
    Btn_Send->setEnabled(false);
    QPointer<TForm_SendReview> self(this);
    TCloudRequest::NotifyReview(
        this, FInfo.ID, Memo_Msg->toPlainText(), ValidEmails(Memo_Email->toPlainText()),
        [self](const TWireJson&) {
            if (!self)
                return;
            TAlert::Ok(MessageTexts[msgEnterpriseReviewNodifySuccess]);
            // The alert can process events while it is open, so the dialog may be gone by the time
            // it returns and is checked again.
            if (self)
                self->SetModalResult(mrOk);
        },
        [self](const QString& AMessage) {
            if (!self)
                return;
            // Restored before the alert, so nothing touches the dialog after the alert returns.
            self->UpdateSendButton();
            TAlert::Ok(AMessage);
        });
}

#include "moc_FormCloudPublish.cpp"
