/*
 * Runs the dialog in which a user settles a cloud sync, driven by one checked state. Setting the
 * state picks the visible buttons and marks, and showing the dialog fills in the title and texts,
 * so the project infos, the state and the OnPull and OnPush handlers belong before the show. A
 * start locks the dialog and calls the handler. From then on the dialog waits for OnProgress and
 * for Complete or Failed, which unlock it. AskAgain brings it back to the question with a new
 * state.
 */
#include "cloud/personal/FormCloudProgress.h"

#include "PCommon/Language/UMessageID.h"
#include "PCommon/Language/UWireLanguage.h"
#include "Tavren/USysUtils.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace {

// Writes the month first and a 24-hour clock: 5 March 2024, 2:07 pm gives 03/05/2024 14:07. An
// invalid time, such as the modification time of a file that does not exist, gives an empty
// string.
QString TimeText(const QDateTime& ATime)
{
    return ATime.isValid() ? ATime.toString(QStringLiteral("MM/dd/yyyy HH:mm")) : QString();
}

} // namespace

TForm_CloudProgress::TForm_CloudProgress(QWidget* AOwner) : TFrm_Dialog(AOwner)
{
    setObjectName(QStringLiteral("Form_CloudProgress"));
    // The content area's layout must be a QBoxLayout: the cast gives null for another kind, and
    // the calls below use box functions.
    auto* column = qobject_cast<QBoxLayout*>(ContentArea()->layout());
    // Room around the controls and between their rows: none touches the dialog's edges.
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(8);
    FStateIcon = new QLabel(this);
    FStateIcon->setObjectName(QStringLiteral("StateIcon"));
    FStateIcon->setAlignment(Qt::AlignCenter);
    FConflict = new QLabel(this);
    FConflict->setObjectName(QStringLiteral("ConflictMarker"));
    FConflict->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32, 32));
    FMessage = new QLabel(this);
    FMessage->setObjectName(QStringLiteral("SyncMessage"));
    FMessage->setWordWrap(true);
    auto* messageRow = new QHBoxLayout;
    messageRow->addWidget(FConflict);
    messageRow->addWidget(FMessage, 1);
    FViewDetails = new QPushButton(this);
    FViewDetails->setObjectName(QStringLiteral("BtnViewDetails"));
    FViewDetails->setFlat(true);
    FDetails = new QWidget(this);
    FDetails->setObjectName(QStringLiteral("Details"));
    auto* sides = new QHBoxLayout(FDetails);
    FCloudSide = new QLabel(FDetails);
    FCloudSide->setObjectName(QStringLiteral("CloudSide"));
    FLocalSide = new QLabel(FDetails);
    FLocalSide->setObjectName(QStringLiteral("LocalSide"));
    sides->addWidget(FCloudSide);
    sides->addWidget(FLocalSide);
    FDetails->hide();
    FComment = new QLineEdit(this);
    FComment->setObjectName(QStringLiteral("CommentEdit"));
    FProgress = new QProgressBar(this);
    FProgress->setObjectName(QStringLiteral("ProgressBar"));
    FProgress->setRange(0, 100);
    FProgress->hide();
    FButtonBar = new QWidget(this);
    auto* buttons = new QHBoxLayout(FButtonBar);
    buttons->setSpacing(10);
    buttons->addStretch(1);
    // The stretch added before the buttons pushes them to the end of the bar, and the order of
    // these calls is their order on screen.
    auto makeButton = [this, buttons](const char* AName) {
        auto* b = new QPushButton(FButtonBar);
        b->setObjectName(QString::fromLatin1(AName));
        buttons->addWidget(b);
        return b;
    };
    FBtnUpload = makeButton("BtnUpload");
    FBtnDownload = makeButton("BtnDownload");
    FBtnFinish = makeButton("BtnFinish");
    FBtnCancel2 = makeButton("BtnCancelSync");
    column->addWidget(FStateIcon);
    column->addLayout(messageRow);
    column->addWidget(FViewDetails, 0, Qt::AlignLeft);
    column->addWidget(FDetails);
    column->addWidget(FComment);
    column->addWidget(FProgress);
    column->addWidget(FButtonBar);
    DoCreateInitia(TDialogButtonTypes(), TDialogShortKeyTypes(StEscape) | StReturn, false);
    SetFormCanClose(true);
    resize(650 + KMarginLeft + KMarginRight, 360 + KMarginTop + KMarginBottom);

    // This works one way: once the details are open the link stays hidden, because UpdateLayout
    // also tests whether they are visible.
    connect(FViewDetails, &QPushButton::clicked, this, [this] {
        FDetails->show();
        FViewDetails->hide();
    });
    connect(FBtnDownload, &QPushButton::clicked, this, &TForm_CloudProgress::StartDownload);
    // The title is set here and not in StartPush, so a push that showEvent starts keeps the title
    // that UpdateTitle has just given it.
    connect(FBtnUpload, &QPushButton::clicked, this, [this] {
        SetTitle(MessageTexts[FIsAutoStart ? msgCloudPublishing : msgCloudPushing]);
        StartPush();
    });
    // Finish and Cancel end with different results, so a caller can tell a completed transfer from
    // an abandoned one.
    connect(FBtnFinish, &QPushButton::clicked, this, [this] { SetModalResult(mrClose); });
    connect(FBtnCancel2, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });
    // Brings the new widgets in line with the initial state, csNone, in which Finish is the only
    // button not hidden.
    UpdateButtons();
    UpdateLayout();
}

void TForm_CloudProgress::InitStringResource()
{
    FBtnCancel2->setText(MessageTexts[msgCancel]);
    FBtnDownload->setText(MessageTexts[msgDownload]);
    FBtnUpload->setText(MessageTexts[msgUpload]);
    FBtnFinish->setText(MessageTexts[msgFinish]);
    FViewDetails->setText(MessageTexts[msgViewDetail]);
    FComment->setPlaceholderText(MessageTexts[msgCloudProjectComment]);
}

// Changes buttons and layout only. Title and message follow when the dialog is shown, so on a
// dialog already open AskAgain is the call that refreshes everything.
void TForm_CloudProgress::SetCheckedState(TCloudCheckedState AState)
{
    FCheckedState = AState;
    UpdateButtons();
    UpdateLayout();
}

// Has to be set before the dialog is shown, because showEvent decides there whether to start the
// push.
void TForm_CloudProgress::SetAutoStart(bool AValue)
{
    FIsAutoStart = AValue;
    UpdateLayout();
}

// A conflict offers both directions and Cancel, a push or a pull offers its own direction and
// Cancel, and csNone leaves just Finish.
void TForm_CloudProgress::UpdateButtons()
{
    using S = TCloudCheckedState;
    const S s = FCheckedState;
    FBtnUpload->setVisible(s == S::csPush || s == S::csConflict);
    FBtnDownload->setVisible(s == S::csPull || s == S::csConflict);
    FBtnFinish->setVisible(s == S::csNone);
    FBtnCancel2->setVisible(s != S::csNone);
}

// An automatic start strips the dialog down: icon, comment, details link, message and button bar
// are hidden, which leaves the progress bar to tell the story. The comment field belongs to a
// plain push, so a conflict settled by uploading sends no comment.
void TForm_CloudProgress::UpdateLayout()
{
    using S = TCloudCheckedState;
    FConflict->setVisible(FCheckedState == S::csConflict);
    // The other states leave the picture as it was. In a conflict that does not show, since the
    // icon gives way to the warning marker.
    if (FCheckedState == S::csPush || FCheckedState == S::csPull)
        FStateIcon->setPixmap(style()
                                  ->standardIcon(FCheckedState == S::csPush ? QStyle::SP_ArrowUp : QStyle::SP_ArrowDown)
                                  .pixmap(48, 48));
    FStateIcon->setVisible(FCheckedState != S::csConflict && !FIsAutoStart);
    FComment->setVisible(FCheckedState == S::csPush && !FIsAutoStart);
    FViewDetails->setVisible(!FIsAutoStart && !FDetails->isVisible()
                             && (FCheckedState == S::csPull || FCheckedState == S::csPush));
    FMessage->setVisible(!FIsAutoStart);
    FButtonBar->setVisible(!FIsAutoStart);
}

void TForm_CloudProgress::UpdateTitle()
{
    using S = TCloudCheckedState;
    switch (FCheckedState) {
    case S::csPull: SetTitle(MessageTexts[msgDownload]); break;
    case S::csPush: SetTitle(MessageTexts[FIsAutoStart ? msgCloudPublishing : msgUpload]); break;
    case S::csConflict: SetTitle(MessageTexts[msgCloudSync]); break;
    case S::csNone: break;
    }
}

void TForm_CloudProgress::UpdateSyncMessage()
{
    using S = TCloudCheckedState;
    // Without a local path there is no file to take a time from, so the texts stay as they are.
    if (FCloudProjectInfo.Path.isEmpty())
        return;
    const QString cloudTime = TimeText(FCloudProjectInfo.LatestVersionTime());
    const QString localTime = TimeText(QFileInfo(FCloudProjectInfo.Path).lastModified());
    QString text = FQuestion;
    // A question set by the caller wins: the switch then runs as csNone and text keeps FQuestion.
    // With no question, csNone leaves the message empty.
    switch (FQuestion.isEmpty() ? FCheckedState : S::csNone) {
    case S::csPull: text = MessageTexts[msgCloudAlarmBeforeDownload]; break;
    case S::csPush:
        text = MessageTexts[msgCloudAlarmBeforeUpload];
        // In English the two sentences stand on separate lines. In the other languages the second
        // follows directly.
        if (LanguageManager()->CurrentLocale() == mslEnglish)
            text += QLatin1Char('\n');
        text += MessageTexts[msgCloudAlarmBeforeUploadContinue];
        break;
    case S::csConflict: text = FillPercent(MessageTexts[msgCloudConflictTitle], { cloudTime, localTime }); break;
    case S::csNone: break;
    }
    FMessage->setText(text);
    if (FCheckedState == S::csPull || FCheckedState == S::csPush) {
        // A page count of 0 is taken as no cloud copy, and the cloud time is then left out. The
        // local side has no such case and would show 0 pages.
        FCloudSide->setText(FCloudProjectInfo.PageCount == 0
                                ? MessageTexts[msgCloudNoCloudData]
                                : FillPercent(MessageTexts[msgCloudSyncDetail],
                                              { MessageTexts[msgCloudCloudData], cloudTime,
                                                QString::number(FCloudProjectInfo.PageCount) }));
        FLocalSide->setText(FillPercent(MessageTexts[msgCloudSyncDetail],
                                        { MessageTexts[msgCloudLocalData], localTime,
                                          QString::number(FLocalProjectInfo.PageCount) }));
    }
}

// The texts are built here and not in the setters, so the infos, question and state can be set in
// any order beforehand. FStarted keeps a second showing of the same dialog from pushing again.
void TForm_CloudProgress::showEvent(QShowEvent* AEvent)
{
    TFrm_Dialog::showEvent(AEvent);
    UpdateSyncMessage();
    UpdateTitle();
    if (FIsAutoStart && FCheckedState == TCloudCheckedState::csPush && !FStarted)
        StartPush();
    // An upload waits for its comment: the keys typed at once go there, never to a button.
    else if (FComment->isVisible() && FComment->isEnabled())
        FComment->setFocus(Qt::OtherFocusReason);
}

void TForm_CloudProgress::keyPressEvent(QKeyEvent* AEvent)
{
    const bool isReturn = AEvent->key() == Qt::Key_Return || AEvent->key() == Qt::Key_Enter;
    if (!isReturn || FBtnFinish->isVisible() || !FButtonBar->isVisible()) {
        TFrm_Dialog::keyPressEvent(AEvent);
        return;
    }
    // Return does what the dialog offers (a comment typed, Return uploads): it never closes
    // the dialog with nothing transferred. A conflict waits for the user's choice.
    AEvent->accept();
    // The key is already accepted at this point, so in a conflict it is swallowed here and does
    // not reach the base dialog.
    if (FCheckedState == TCloudCheckedState::csConflict)
        return;
    // Outside a conflict at most one of the two is visible. During a transfer both are disabled,
    // so Return does nothing. click() takes the same path as the mouse, title change included.
    for (QPushButton* action : { FBtnUpload, FBtnDownload })
        if (action->isVisible() && action->isEnabled()) {
            action->click();
            return;
        }
}

// Locks or frees the three action buttons and the closing of the form together, so the dialog
// cannot go away while a transfer reports to it. The comment field is handled apart, by StartPush
// and Failed.
void TForm_CloudProgress::SetTransferring(bool AValue)
{
    FBtnUpload->setEnabled(!AValue);
    FBtnDownload->setEnabled(!AValue);
    FBtnCancel2->setEnabled(!AValue);
    SetFormCanClose(!AValue);
}

// All state is set before OnPull is called, so a handler that answers at once finds the right
// FSyncAction in Complete. OnPull must be assigned by then, since only its answer ends the locked
// state.
void TForm_CloudProgress::StartDownload()
{
    SetTransferring(true);
    SetTitle(MessageTexts[msgCloudPulling]);
    FProgress->setValue(0);
    FProgress->show();
    FSyncAction = TSyncAction::saDownload;
    FStarted = true;
    if (OnPull)
        OnPull(this, FCloudProjectInfo);
}

// Follows the same order as StartDownload. The comment field is disabled so that the text cannot
// change after it was sent. A hidden field, as in an automatic start, sends an empty comment.
void TForm_CloudProgress::StartPush()
{
    SetTransferring(true);
    FProgress->setValue(0);
    FProgress->show();
    FSyncAction = TSyncAction::saUpload;
    FComment->setEnabled(false);
    FStarted = true;
    if (OnPush)
        OnPush(this, FCloudProjectInfo, FComment->isVisible() ? FComment->text() : QString());
}

// Values outside the bar's range are clamped: 130 shows as 100 and -5 as 0.
void TForm_CloudProgress::OnProgress(int APercent)
{
    FProgress->setValue(qBound(0, APercent, 100));
}

// The closing text depends on the action that ran and not on the checked state, because a conflict
// may have ended either way. The message is shown explicitly, since an automatic start had hidden
// it.
void TForm_CloudProgress::Complete()
{
    FBtnCancel2->hide();
    FBtnUpload->hide();
    FBtnDownload->hide();
    FBtnFinish->show();
    FProgress->hide();
    SetTitle(MessageTexts[msgFinish]);
    FMessage->setText(MessageTexts[FSyncAction == TSyncAction::saDownload ? msgCloudDownloadFinish : msgCloudUploadFinish]);
    FMessage->show();
    FComment->hide();
    FDetails->hide();
    FViewDetails->hide();
    FConflict->hide();
    SetFormCanClose(true);
}

// Frees the dialog for another try: buttons and comment work again, with the typed text kept, and
// the title returns from the transfer's to the state's. FStarted stays true, so showing the dialog
// again does not repeat an automatic push.
void TForm_CloudProgress::Failed()
{
    SetTransferring(false);
    FComment->setEnabled(true);
    FProgress->hide();
    UpdateTitle();
}

// Call it after Complete, UpdateSyncMessage or a show, since each of those can write its own text
// over this one.
void TForm_CloudProgress::SetSyncMessage(const QString& AText)
{
    FMessage->setText(AText);
}

// The order matters. Automatic start is switched off first so that the layout brings back the
// message and the buttons, the new state is set next, and Failed then unlocks the dialog and takes
// the title from that state.
void TForm_CloudProgress::AskAgain(TCloudCheckedState AState)
{
    FIsAutoStart = false;
    FStarted = false;
    SetCheckedState(AState);
    Failed();
    UpdateSyncMessage();
}

#include "moc_FormCloudProgress.cpp"
