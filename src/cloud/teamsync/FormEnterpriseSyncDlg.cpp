/*
 * Builds the sync dialog in code and decides when it may close with OK. The constructor creates
 * the widgets and starts in the small layout, and InitStringResource fills in the texts.
 * SetSyncState and SetSyncCheckInfo both show or hide the conflict area, so the later call decides
 * the layout. SyncClicked, reached from the button and from Return in the description, goes by the
 * conflicts in FSyncCheckInfo and not by FSyncState. With conflicts the dialog ends with mrOk once
 * the word for the checked side has been typed.
 */
#include "cloud/teamsync/FormEnterpriseSyncDlg.h"

#include "Libs/KvComs/UAlert.h"
#include "PCommon/Language/UMessageID.h"
#include "Tavren/USysUtils.h"
#include "cloud/personal/UPublishManager.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <stdexcept>

TFrm_EnterpriseSyncDlg::TFrm_EnterpriseSyncDlg(QWidget* AOwner) : TFrm_Dialog(AOwner)
{
    setObjectName(QStringLiteral("Frm_EnterpriseSyncDlg"));
    auto* box = qobject_cast<QBoxLayout*>(ContentArea()->layout());
    auto* rows = new QVBoxLayout;
    rows->setContentsMargins(30, 20, 30, 16);
    rows->setSpacing(10);
    Txt_Project = new QLabel(this);
    Txt_Project->setObjectName(QStringLiteral("Txt_Project"));
    rows->addWidget(Txt_Project);

    Lay_Conflict = new QWidget(this);
    Lay_Conflict->setObjectName(QStringLiteral("Lay_Conflict"));
    auto* conflict = new QVBoxLayout(Lay_Conflict);
    conflict->setContentsMargins(0, 0, 0, 0);
    FConflictHeading = new QLabel(Lay_Conflict);
    conflict->addWidget(FConflictHeading);
    Lst_Conflict = new QListWidget(Lay_Conflict);
    Lst_Conflict->setObjectName(QStringLiteral("Lst_Conflict"));
    conflict->addWidget(Lst_Conflict, 1);
    FQuestion = new QLabel(Lay_Conflict);
    conflict->addWidget(FQuestion);
    auto* choice = new QHBoxLayout;
    Radio_Mine = new QRadioButton(Lay_Conflict);
    Radio_Mine->setObjectName(QStringLiteral("Radio_Mine"));
    Radio_Theris = new QRadioButton(Lay_Conflict);
    Radio_Theris->setObjectName(QStringLiteral("Radio_Theris"));
    auto* group = new QButtonGroup(this);
    group->addButton(Radio_Mine);
    group->addButton(Radio_Theris);
    // The exclusive group keeps exactly one side checked from here on, so IsMineSelected alone
    // answers for both radio buttons.
    Radio_Mine->setChecked(true);
    choice->addWidget(Radio_Mine);
    choice->addWidget(Radio_Theris);
    choice->addStretch();
    Lab_Preview = new QPushButton(Lay_Conflict);
    Lab_Preview->setObjectName(QStringLiteral("Lab_Preview"));
    Lab_Preview->setFlat(true);
    Lab_Preview->setAutoDefault(false);
    choice->addWidget(Lab_Preview);
    conflict->addLayout(choice);
    rows->addWidget(Lay_Conflict, 1);

    Rect_Bottom = new QFrame(this);
    Rect_Bottom->setObjectName(QStringLiteral("Rect_Bottom"));
    Rect_Bottom->setFrameShape(QFrame::HLine);
    Rect_Bottom->setFixedHeight(1);
    rows->addWidget(Rect_Bottom);

    Memo_Comments = new QPlainTextEdit(this);
    Memo_Comments->setObjectName(QStringLiteral("Memo_Comments"));
    // Tab moves on to the next widget instead of putting a tab character into the comment.
    Memo_Comments->setTabChangesFocus(true);
    rows->addWidget(Memo_Comments);
    Txt_Sync = new QLabel(this);
    Txt_Sync->setObjectName(QStringLiteral("Txt_Sync"));
    rows->addWidget(Txt_Sync);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    Btn_Cancel = new QPushButton(this);
    Btn_Cancel->setObjectName(QStringLiteral("Btn_Cancel"));
    // An auto-default button in a dialog can take Return for itself; here Return belongs to the
    // description, see eventFilter.
    Btn_Cancel->setAutoDefault(false);
    Btn_Sync = new QPushButton(this);
    Btn_Sync->setObjectName(QStringLiteral("Btn_Sync"));
    Btn_Sync->setAutoDefault(false);
    // A click leaves the keyboard in the description: a Space typed next never presses a
    // button (Tab still reaches them).
    for (QPushButton* b : {Btn_Cancel, Btn_Sync, Lab_Preview})
        b->setFocusPolicy(Qt::TabFocus);
    buttons->addWidget(Btn_Cancel);
    buttons->addWidget(Btn_Sync);
    rows->addLayout(buttons);
    box->addLayout(rows, 1);

    // The dialog brings its own Btn_Cancel and Btn_Sync, so it passes an empty set of standard
    // buttons and hides the bottom bar below.
    DoCreateInitia(TDialogButtonTypes(), TDialogShortKeyTypes(StEscape), false);
    BottomBar()->hide();
    SetFormCanClose(true);
    // Needs Lay_Conflict and Rect_Bottom to exist, so it comes after the layout is built.
    SetConflictVisible(false);
    connect(Btn_Cancel, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });
    connect(Btn_Sync, &QPushButton::clicked, this, &TFrm_EnterpriseSyncDlg::SyncClicked);
    connect(Memo_Comments, &QPlainTextEdit::textChanged, this, &TFrm_EnterpriseSyncDlg::LimitComment);
    // The address is read at the click, not at connect time, so the button opens the one from the
    // latest SetSyncCheckInfo.
    connect(Lab_Preview, &QPushButton::clicked, this, [this] { OpenWebAddress(FSyncCheckInfo.ShareURL); });
}

void TFrm_EnterpriseSyncDlg::InitStringResource()
{
    SetTitle(MessageTexts[msgEnterpriseSyncTitle]);
    Txt_Sync->setText(MessageTexts[msgEnterpriseSyncClickSyncToContinue]);
    FConflictHeading->setText(MessageTexts[msgEnterpriseSyncPagesHavaConflictHint]);
    FQuestion->setText(MessageTexts[msgEnterpriseSyncHowToSolveConflictHint]);
    Radio_Mine->setText(MessageTexts[msgEnterpriseSyncConflictUseMine]);
    Radio_Theris->setText(MessageTexts[msgEnterpriseSyncConflictUseTheirs]);
    Memo_Comments->setPlaceholderText(MessageTexts[msgEnterpriseSyncInputComments]);
    Btn_Sync->setText(MessageTexts[msgEnterpriseSync]);
    Btn_Cancel->setText(MessageTexts[msgCancel]);
    Lab_Preview->setText(MessageTexts[msgEnterpriseSyncViewLastestVersion]);
    // This label mixes a translated template with the project name, so it is rebuilt from the
    // stored name rather than set to a fixed text.
    SetProjectName(FProjectName);
}

void TFrm_EnterpriseSyncDlg::showEvent(QShowEvent* AEvent)
{
    TFrm_Dialog::showEvent(AEvent);
    // Comes after the base class, so the description has the last word on the focus.
    Memo_Comments->setFocus(Qt::OtherFocusReason);
}

// The base class sees each event first and may consume it. Only key presses in the description are
// looked at after that; everything else passes through with false.
bool TFrm_EnterpriseSyncDlg::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    if (TFrm_Dialog::eventFilter(AWatched, AEvent))
        return true;
    if (AWatched != Memo_Comments || AEvent->type() != QEvent::KeyPress)
        return false;
    const auto* key = static_cast<QKeyEvent*>(AEvent);
    // Key_Enter is the keypad key. Only Shift is excluded, so Return with Ctrl, for instance,
    // confirms as well.
    if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) || key->modifiers().testFlag(Qt::ShiftModifier))
        return false;
    SyncClicked();
    // Consuming the key keeps the editor from adding a line break to the comment.
    return true;
}

// Shows or hides the conflict area with its separator line and resizes the dialog to match: the
// height without margins is 675 with conflicts and 425 without, so the window changes by 250
// pixels.
void TFrm_EnterpriseSyncDlg::SetConflictVisible(bool AVisible)
{
    Lay_Conflict->setVisible(AVisible);
    Rect_Bottom->setVisible(AVisible);
    resize(560 + KMarginLeft + KMarginRight, (AVisible ? KLargeHeight : KSmallHeight) + KMarginTop + KMarginBottom);
}

void TFrm_EnterpriseSyncDlg::SetSyncState(TEnterpriseSyncState AValue)
{
    switch (AValue) {
    case TEnterpriseSyncState::ssPush: SetConflictVisible(false); break;
    case TEnterpriseSyncState::ssCheck: break;
    case TEnterpriseSyncState::ssSync: SetConflictVisible(true); break;
    default: throw std::invalid_argument("FormEnterpriseSyncDlg state missed");
    }
    // Stored last, so a value that throws above leaves the previous state in place.
    FSyncState = AValue;
}

void TFrm_EnterpriseSyncDlg::SetSyncCheckInfo(const TSyncCheckInfo& AValue)
{
    // Stored before anything else, because HasConflicts reads this field.
    FSyncCheckInfo = AValue;
    // Cleared before the early return, so lines of an earlier check do not stay behind when the
    // new one has no conflicts.
    Lst_Conflict->clear();
    if (!HasConflicts()) {
        SetConflictVisible(false);
        return;
    }
    // Pages first, then masters, each in the service's order.
    for (const QString& line : FSyncCheckInfo.PageConflictInfo.ServerMessage + FSyncCheckInfo.MasterConflictInfo.ServerMessage)
        Lst_Conflict->addItem(line);
    // Without an address there is nothing to open, so the button is hidden.
    Lab_Preview->setVisible(!FSyncCheckInfo.ShareURL.isEmpty());
    SetConflictVisible(true);
}

void TFrm_EnterpriseSyncDlg::SetProjectName(const QString& AValue)
{
    // Kept besides the label, so InitStringResource can build the text again.
    FProjectName = AValue;
    Txt_Project->setText(FillPercent(MessageTexts[msgEnterpriseSyncCurrentProject], { AValue }));
}

QString TFrm_EnterpriseSyncDlg::SyncComments() const
{
    return Memo_Comments->toPlainText().trimmed();
}

bool TFrm_EnterpriseSyncDlg::IsMineSelected() const
{
    return Radio_Mine->isChecked();
}

// The word is not translated and has to stay lower case, since SyncClicked compares it with
// lower-cased input.
QString TFrm_EnterpriseSyncDlg::ExpectedWord() const
{
    return IsMineSelected() ? QStringLiteral("mine") : QStringLiteral("theirs");
}

// Cuts the description back to KMaxComment after each change, whether typed or pasted: of 103
// characters the first 100 stay. The length counts QString's UTF-16 units and includes surrounding
// blanks, which SyncComments trims later.
void TFrm_EnterpriseSyncDlg::LimitComment()
{
    const QString text = Memo_Comments->toPlainText();
    if (text.size() <= KMaxComment)
        return;
    // setPlainText emits textChanged, which would call this method again from within itself.
    QSignalBlocker block(Memo_Comments);
    Memo_Comments->setPlainText(text.left(KMaxComment));
    // setPlainText puts the cursor at the start; without this the next character typed would land
    // in front of the text.
    Memo_Comments->moveCursor(QTextCursor::End);
}

void TFrm_EnterpriseSyncDlg::SyncClicked()
{
    // Nothing gets overwritten without conflicts, so no confirmation is asked for.
    if (!HasConflicts()) {
        SetModalResult(mrOk);
        return;
    }
    // Choosing a side throws the other side's changes away: the user types the word.
    const QString word = ExpectedWord();
    const QString hint = MessageTexts[IsMineSelected() ? msgEnterpriseSyncConflictMineHint : msgEnterpriseSyncConflictTheirHint];
    const QString typed = TAlert::InputText(QString(), hint, word, MessageTexts[msgEnterpriseSyncTitle]);
    // Blanks around the word and its case do not matter: " Mine " passes for "mine". Any other
    // input sets no result, and the dialog stays open for another try.
    if (typed.trimmed().toLower() == word)
        SetModalResult(mrOk);
}
