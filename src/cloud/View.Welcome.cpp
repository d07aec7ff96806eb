/*
 * Builds the welcome, nickname and account dialogs and opens them, along with the login dialog,
 * for the user manager. Each dialog forwards clicks to its presenter, the presenter calls the
 * shared UserManager(), and results come back through callbacks or an observer message that update
 * the dialog if it still exists. TDesktopUserDisplay keeps each presenter in an inner scope, so
 * Show() must not return before the dialog is finished, and the caller's back procedure runs after
 * the presenter is destroyed. RegisterAccountDisplays connects all this to the user and access
 * managers.
 */
#include "cloud/View.Welcome.h"

#include "Libs/KvComs/UAlert.h"
#include "Libs/KvComs/UPromptWindows.h"
#include "PCommon/Access/UAccessManager.h"
#include "PCommon/Language/UMessageID.h"
#include "PCommon/Language/UWireLanguage.h"
#include "Tavren/Tavren.SystemUtils.h"
#include "Tavren/USysUtils.h"
#include "Tavren/Service/UURLHelper.h"
#include "cloud/FrameAllNotices.h"
#include "cloud/UNoticesManager.h"
#include "cloud/View.EnterpriseLoginRegister.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Read afresh on each call, but the constructors below ask only once, so the widths and visibility
// they choose stay as they are for the life of a dialog.
TWireLanguageLocale Locale() { return LanguageManager()->CurrentLocale(); }

// Plain text format makes an e-mail address or nickname appear literally, even if it contains
// characters that look like markup.
QLabel* Text(QWidget* AParent, const QString& AName)
{
    auto* label = new QLabel(AParent);
    label->setObjectName(AName);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

QPushButton* Button(QWidget* AParent, const char* AName)
{
    auto* b = new QPushButton(AParent);
    b->setObjectName(QString::fromLatin1(AName));
    return b;
}

// Together with the listener's pointer this identifies the badge registration, so registering and
// unregistering must use the same value.
constexpr int KNoticeListenerId = 1;
// The side of the account dialog's avatar (the built-in avatar's own size): any picture the
// user chose is shown whole in it.
constexpr int KAvatarSide = 80;

// The avatar as it is when it fits the avatar's square, else shrunk into it.
QPixmap AvatarPicture(const QImage& AImage)
{
    // A 60 x 40 picture passes unchanged and is never enlarged. A null image has size 0 x 0, so it
    // also leaves here, as a null pixmap.
    if (AImage.width() <= KAvatarSide && AImage.height() <= KAvatarSide)
        return QPixmap::fromImage(AImage);
    // The longer side becomes 80 and the other follows in proportion: 200 x 100 gives 80 x 40.
    return QPixmap::fromImage(AImage.scaled(KAvatarSide, KAvatarSide, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

} // namespace

// ---------------------------------------------------------------- welcome

TFormWelcome1::TFormWelcome1(QWidget* AOwner) : TFrm_Dialog(AOwner)
{
    setObjectName(QStringLiteral("FormWelcome"));
    FPages = new QStackedWidget(this);
    auto* home = new QWidget(FPages);
    auto* homeLayout = new QVBoxLayout(home);
    for (int i = 0; i < 3; ++i) {
        FHome[i] = Text(home, QStringLiteral("Home%1").arg(i));
        homeLayout->addWidget(FHome[i]);
    }
    FBtnRegister = Button(home, "BtnRegister");
    FBtnLogin = Button(home, "BtnLogin");
    FBtnContact = Button(home, "BtnContact");
    auto* homeButtons = new QHBoxLayout;
    homeButtons->addWidget(FBtnRegister);
    homeButtons->addWidget(FBtnLogin);
    homeLayout->addLayout(homeButtons);
    homeLayout->addWidget(FBtnContact);
    // The support button is offered in English only; its click handler is connected regardless of
    // the language.
    FBtnContact->setVisible(Locale() == mslEnglish);

    auto* start = new QWidget(FPages);
    auto* startLayout = new QVBoxLayout(start);
    FGreeting = Text(start, QStringLiteral("Greeting"));
    startLayout->addWidget(FGreeting);
    for (int i = 0; i < 2; ++i) {
        FStart[i] = Text(start, QStringLiteral("Start%1").arg(i));
        startLayout->addWidget(FStart[i]);
    }
    FGroupLink = Button(start, "GroupLink");
    FGroupLink->setFlat(true);
    FGroupLink->setVisible(Locale() == mslChinese);
    startLayout->addWidget(FGroupLink);
    FBtnStart = Button(start, "BtnStart");
    startLayout->addWidget(FBtnStart);
    // The order matters: SwitchPanel selects home as index 0 and start as index 1.
    FPages->addWidget(home);
    FPages->addWidget(start);
    ContentArea()->layout()->addWidget(FPages);

    // No standard buttons are requested because the pages carry their own, which is also why the
    // bottom bar is hidden next.
    DoCreateInitia(TDialogButtonTypes(), TDialogShortKeyTypes(StReturn) | StEscape, true);
    BottomBar()->hide();
    SetFormCanClose(true);
    SetFormWidth(630);
    SetFormHeight(440);
    connect(FBtnLogin, &QPushButton::clicked, this, [this] {
        if (FPresenter)
            FPresenter->UserLogin();
    });
    connect(FBtnRegister, &QPushButton::clicked, this, [this] {
        if (FPresenter)
            FPresenter->UserRegister();
    });
    connect(FBtnContact, &QPushButton::clicked, this,
            [] { ShellOpenEx(WireAddress(TWireAddress::SupportPage), false); });
    connect(FGroupLink, &QPushButton::clicked, this, [] { UserManager()->OpenQQGroupUrl(); });
    connect(FBtnStart, &QPushButton::clicked, this, [this] { SetModalResult(mrOk); });
}

void TFormWelcome1::SetPresenter(MvpFirst::IMVPPresenter* APresenter)
{
    // A presenter of another type gives null here, which is why the click handlers and done() test
    // FPresenter before using it.
    FPresenter = dynamic_cast<TWelcomePresenter*>(APresenter);
}

// Writes to controls without null checks, so it may run only after the constructor has created
// them. The greeting is absent because SwitchPanel composes it from the current user.
void TFormWelcome1::InitStringResource()
{
    SetTitle(MessageTexts[msgUserWelcomeCaption]);
    FHome[0]->setText(MessageTexts[msgUserWelcomHomeFirst]);
    FHome[1]->setText(MessageTexts[msgUserWelcomeHomeSecond]);
    FHome[2]->setText(MessageTexts[msgUserWelcomeHomeThrid]);
    FBtnRegister->setText(MessageTexts[msgUserWelcomeRegister]);
    FBtnLogin->setText(MessageTexts[msgUserWelcomeLogin]);
    FBtnContact->setText(MessageTexts[msgAttentionSlack]);
    FStart[0]->setText(MessageTexts[msgUserWelcomeStartSecond]);
    FStart[1]->setText(MessageTexts[msgUserWelcomeStartThrid]);
    FGroupLink->setText(MessageTexts[msgUserWelcomeStartContent]);
    FBtnStart->setText(MessageTexts[msgYesIKnow]);
}

void TFormWelcome1::SwitchPanel(TWelcomeType AWelcomeType)
{
    // The greeting is composed at each switch to the start page, since the account may have been
    // registered while this dialog was open. The replacement works on a copy, leaving the shared
    // message text with its %s; without a user the placeholder becomes empty.
    if (AWelcomeType == WtStartUse) {
        const TUserInfo* user = UserManager()->CurrentUser();
        FGreeting->setText(QString(MessageTexts[msgUserWelcomeStartFirst]).replace(QStringLiteral("%s"), user ? user->Email() : QString()));
    }
    FPages->setCurrentIndex(AWelcomeType == WtStartUse ? 1 : 0);
}

void TFormWelcome1::done(int AResult)
{
    // Without an account the program cannot be used: ask before leaving.
    if (FPresenter && !FPresenter->GetCanClose()) {
        // The alert leaves its answer in AlertModalResult, which is therefore read straight after
        // the call. Any answer but mrOk returns before the base done(), so the dialog stays open.
        TAlert::OkCanel(MessageTexts[msgUserNotLoginAppQuit]);
        if (AlertModalResult != mrOk)
            return;
    }
    TFrm_Dialog::done(AResult);
}

QWidget* TWelcomePresenter::CreateViewInstance(QWidget* AParent)
{
    auto* view = new TFormWelcome1(AParent);
    view->SetPresenter(this);
    // Applies a type chosen before the view existed, as ShowWelcome does; without this the dialog
    // would stay on its first page.
    view->SwitchPanel(FWelcomeType);
    return view;
}

void TWelcomePresenter::SetWelcomeType(TWelcomeType AValue)
{
    // Stored even when there is no view yet, so that CreateViewInstance can pick it up later.
    FWelcomeType = AValue;
    if (auto* view = WelcomeView())
        view->SwitchPanel(AValue);
}

void TWelcomePresenter::UserLogin()
{
    // The settings are shared by the whole user manager, so they are reset first and adjusted
    // afterwards; in the other order the reset could undo the adjustment.
    UserManager()->ResetLoginModeSetting();
    UserManager()->LoginSetting().IsCloseBeforeAlert = false;
    // The callback may run after this presenter is gone. The QPointer then reads null and nothing
    // is touched.
    QPointer<TWelcomePresenter> self(this);
    UserManager()->Login([self] {
        if (self && self->WelcomeView())
            self->WelcomeView()->CloseView();
    });
}

void TWelcomePresenter::UserRegister()
{
    UserManager()->ResetLoginModeSetting();
    // A reference, not a copy: the assignments below must reach the manager's own settings before
    // RegisterUsers is called.
    TLoginSetting& setting = UserManager()->LoginSetting();
    setting.IsCloseBeforeAlert = false;
    setting.ShowRegisterPanel = true;
    setting.RegisterCompleteAlert = false;
    QPointer<TWelcomePresenter> self(this);
    UserManager()->RegisterUsers([self] {
        // Unlike a login, a registration keeps the dialog open and turns it to the start page,
        // whose button then ends it with mrOk.
        if (self)
            self->SetWelcomeType(WtStartUse);
    });
}

// ---------------------------------------------------------------- nick name

TFormNickName::TFormNickName(QWidget* AOwner) : TFrm_Dialog(AOwner)
{
    setObjectName(QStringLiteral("FormNickName"));
    FLabel = new QLabel(this);
    FLabel->setObjectName(QStringLiteral("NameLabel"));
    FEdit = new QLineEdit(this);
    FEdit->setObjectName(QStringLiteral("NameEdit"));
    auto* row = new QHBoxLayout;
    row->addWidget(FLabel);
    row->addWidget(FEdit, 1);
    // Only box layouts have addLayout, hence the cast; the content area must therefore have a
    // QBoxLayout, or the cast yields null.
    qobject_cast<QBoxLayout*>(ContentArea()->layout())->addLayout(row);
    DoCreateInitia(TDialogButtonTypes(BtOk) | BtCancel, TDialogShortKeyTypes(StReturn) | StEscape, false);
    SetFormCanClose(true);
    SetFormWidth(350);
    SetFormHeight(140);
}

void TFormNickName::InitStringResource()
{
    SetTitle(MessageTexts[msgUserRsetNickName]);
    FLabel->setText(MessageTexts[msgUserNewName]);
    if (Locale() == mslJapanese)
        FLabel->setFixedWidth(110);
}

// Surrounding blanks are dropped, so a name made only of spaces comes back empty.
QString TFormNickName::NickName() const { return FEdit->text().trimmed(); }
void TFormNickName::SetNickName(const QString& AValue) { FEdit->setText(AValue); }

// Selecting the text at show time lets the first typed character replace the name that SetNickName
// put in beforehand.
void TFormNickName::showEvent(QShowEvent* AEvent)
{
    TFrm_Dialog::showEvent(AEvent);
    FEdit->selectAll();
    FEdit->setFocus();
}

// ---------------------------------------------------------------- user info

std::function<int(QString&)>& TFormUserInfo1::NickNameDialogProc()
{
    // Kept in a static and returned by reference, so a caller can put another function in its
    // place. AName carries the current name in and the edited one out, even when the dialog was
    // cancelled; only the returned modal result tells whether to use it.
    static std::function<int(QString&)> proc = [](QString& AName) {
        TFormNickName dialog;
        dialog.SetNickName(AName);
        dialog.exec();
        AName = dialog.NickName();
        return dialog.ModalResult();
    };
    return proc;
}

TFormUserInfo1::TFormUserInfo1(QWidget* AOwner) : TFrm_Dialog(AOwner)
{
    setObjectName(QStringLiteral("FormUserInfo"));
    FBar = new QTabBar(this);
    FBar->setObjectName(QStringLiteral("TabBar"));
    // Both tabs start without text and are named in InitStringResource. Their order must match the
    // pages added to FPages, because tab index and page index are linked directly.
    FBar->addTab(QString());
    FBar->addTab(QString());
    FBar->setFixedWidth(Locale() == mslJapanese ? 240 : 200);
    // As a child of the tab bar the badge is placed in the bar's own coordinates, which
    // UpdateBadge relies on.
    FBadge = new QLabel(FBar);
    FBadge->setObjectName(QStringLiteral("Badge"));
    FBadge->setAlignment(Qt::AlignCenter);
    FBadge->setStyleSheet(QStringLiteral("background:#FE4066;color:white;border-radius:8px;"));
    FBadge->setFixedSize(16, 16);
    FBadge->hide();
    FPages = new QStackedWidget(this);
    auto* profile = new QWidget(FPages);
    FAvatar = new QLabel(profile);
    FAvatar->setObjectName(QStringLiteral("Avatar"));
    FAvatar->setCursor(Qt::PointingHandCursor);
    FAvatar->setFixedSize(KAvatarSide, KAvatarSide);
    FAvatar->setAlignment(Qt::AlignCenter);
    // A QLabel has no clicked signal, so mouse releases on the avatar are caught in eventFilter.
    FAvatar->installEventFilter(this);
    FEmail = Text(profile, QStringLiteral("Email"));
    FNickName = Text(profile, QStringLiteral("NickName"));
    FNickName->setWordWrap(false);
    FHonour = Text(profile, QStringLiteral("Honour"));
    FHonour->setWordWrap(false);
    FMedal1 = new QLabel(profile);
    FMedal1->setObjectName(QStringLiteral("Medal1"));
    FMedal1->setPixmap(QPixmap::fromImage(LoadBitmapFromResourceKey(QStringLiteral("userMedal1"))));
    FMedal2 = new QLabel(profile);
    FMedal2->setObjectName(QStringLiteral("Medal2"));
    FMedal2->setPixmap(QPixmap::fromImage(LoadBitmapFromResourceKey(QStringLiteral("userMedal2"))));
    // Hidden until DisplayMedals has a user's medal bits to decide from.
    for (QLabel* l : { FHonour, FMedal1, FMedal2 })
        l->hide();
    FBtnEdit = Button(profile, "BtnEdit");
    FBtnEdit->setText(QStringLiteral("✎"));
    FBtnRefresh = Button(profile, "BtnRefresh");
    FBtnClose = Button(profile, "BtnClose");
    FBtnProfile = Button(profile, "BtnProfile");
    FBtnProfile->setFlat(true);
    FBtnLogout = Button(profile, "BtnLogout");
    FBtnLogout->setFlat(true);
    auto* profileLayout = new QVBoxLayout(profile);
    profileLayout->addWidget(FAvatar);
    profileLayout->addWidget(FEmail);
    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(FNickName);
    nameRow->addWidget(FBtnEdit);
    nameRow->addStretch();
    profileLayout->addLayout(nameRow);
    auto* medalRow = new QHBoxLayout;
    medalRow->addWidget(FHonour);
    medalRow->addWidget(FMedal1);
    medalRow->addWidget(FMedal2);
    medalRow->addStretch();
    profileLayout->addLayout(medalRow);
    auto* links = new QHBoxLayout;
    links->addWidget(FBtnProfile);
    links->addWidget(FBtnLogout);
    profileLayout->addLayout(links);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(FBtnRefresh);
    buttons->addWidget(FBtnClose);
    profileLayout->addLayout(buttons);
    auto* noticesPage = new QWidget(FPages);
    FNoticePanel = new TFrame_Notices(noticesPage);
    (new QVBoxLayout(noticesPage))->addWidget(FNoticePanel);
    FPages->addWidget(profile);
    FPages->addWidget(noticesPage);
    ContentArea()->layout()->addWidget(FBar);
    ContentArea()->layout()->addWidget(FPages);
    DoCreateInitia(TDialogButtonTypes(), TDialogShortKeyTypes(StEscape), true);
    BottomBar()->hide();
    SetFormCanClose(true);

    // Must be connected before UpdateBadge runs below, since that may already switch to the
    // notices tab and the page has to follow.
    connect(FBar, &QTabBar::currentChanged, FPages, &QStackedWidget::setCurrentIndex);
    connect(FBtnRefresh, &QPushButton::clicked, this, &TFormUserInfo1::StartRefresh);
    connect(FBtnClose, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });
    connect(FBtnProfile, &QPushButton::clicked, this, [] { UserManager()->OpenPersonInfoUrl(); });
    connect(FBtnLogout, &QPushButton::clicked, this, [this] {
        if (FPresenter)
            FPresenter->LogoutUser();
    });
    connect(FBtnEdit, &QPushButton::clicked, this, &TFormUserInfo1::EditNickName);
    FBar->setCurrentIndex(0);
    // The callback captures this, so the registration must not outlive the dialog; the destructor
    // removes it.
    TNoticesManager::I()->RegisterNotifiction(this, KNoticeListenerId, [this](TNoticesManager*) { UpdateBadge(); });
    // Shows notices that were already unread before the listener was registered.
    UpdateBadge();
}

TFormUserInfo1::~TFormUserInfo1()
{
    // The manager is tested for null here because the dialog may be destroyed when it is no longer
    // available.
    if (auto* notices = TNoticesManager::I())
        notices->UnRegisterNotification(this, KNoticeListenerId);
}

void TFormUserInfo1::SetPresenter(MvpFirst::IMVPPresenter* APresenter)
{
    FPresenter = dynamic_cast<TUserInfoPresenter*>(APresenter);
}

void TFormUserInfo1::InitStringResource()
{
    SetTitle(MessageTexts[msgUserInfo]);
    FBar->setTabText(0, MessageTexts[msgUserBaseInfo]);
    FBar->setTabText(1, MessageTexts[msgUserSystemNotice]);
    FBtnRefresh->setText(MessageTexts[msgRefresh]);
    FBtnClose->setText(MessageTexts[msgClose]);
    FBtnProfile->setText(MessageTexts[msgUserPersonalDetailInfo]);
    FBtnLogout->setText(MessageTexts[msgUserLogout]);
    FHonour->setText(MessageTexts[msgUserHonour]);
}

bool TFormUserInfo1::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    if (AWatched == FAvatar && AEvent->type() == QEvent::MouseButtonRelease) {
        UserManager()->OpenPersonInfoUrl();
        // The release is consumed here; other events go on to the base class.
        return true;
    }
    return TFrm_Dialog::eventFilter(AWatched, AEvent);
}

void TFormUserInfo1::showEvent(QShowEvent* AEvent)
{
    TFrm_Dialog::showEvent(AEvent);
    // What is already known about the user appears at once, then a refresh is started to replace
    // it. This happens on every show event.
    DisplayUser();
    StartRefresh();
}

void TFormUserInfo1::StartRefresh()
{
    // The indicator and the disabled button hold off a second request until RefreshSuccess or
    // RefreshFailure undoes both.
    ProgressIndicator()->Show(this);
    FBtnRefresh->setEnabled(false);
    if (FPresenter)
        FPresenter->RefreshUserInfo();
}

void TFormUserInfo1::DisplayUser()
{
    const TUserInfo* user = UserManager()->CurrentUser();
    // Without a current user the controls keep what they last showed.
    if (!user)
        return;
    FEmail->setText(user->Email());
    FNickName->setText(user->FNickName);
    // Leaves room for the edit button beside a long name: a parent 350 wide and a button 30 wide
    // allow 310. In a very narrow parent the difference would be negative, which is no valid
    // maximum width, so it stops at 0.
    FNickName->setMaximumWidth(qMax(0, FNickName->parentWidget()->width() - FBtnEdit->width() - 10));
    FAvatar->setPixmap(AvatarPicture(user->AvatarBitmap()));
    DisplayMedals(Locale(), user->FMedal);
}

void TFormUserInfo1::DisplayMedals(TWireLanguageLocale ALocale, quint32 AMedal)
{
    // Medals appear in Chinese only. Bit 0 stands for FMedal2 and bit 1 for FMedal1: a value of 1
    // shows FMedal2 alone, 3 shows both, 0 none.
    const bool shown = ALocale == mslChinese;
    FMedal2->setVisible(shown && (AMedal & 1u) != 0);
    FMedal1->setVisible(shown && (AMedal & 2u) != 0);
    // isHidden() tells whether a label itself was hidden. isVisible() would also be false while
    // the window or its page is not on screen, and the caption would then be lost.
    FHonour->setVisible(!FMedal1->isHidden() || !FMedal2->isHidden());
}

// Reached through the presenter's observer message, so it can also run when this dialog did not
// start a refresh.
void TFormUserInfo1::RefreshSuccess()
{
    ProgressIndicator()->Hide();
    FBtnRefresh->setEnabled(true);
    DisplayUser();
}

// Serves failed refreshes and failed nickname changes alike; the data on display stays as it was.
void TFormUserInfo1::RefreshFailure(const QString& AFailureInfo)
{
    ProgressIndicator()->Hide();
    FBtnRefresh->setEnabled(true);
    TToast::ShowToast(AFailureInfo);
}

void TFormUserInfo1::ShowNickName(const QString& AName)
{
    FNickName->setText(AName);
}

void TFormUserInfo1::EditNickName()
{
    QString name = FNickName->text();
    const int result = NickNameDialogProc()(name);
    // Trimmed again because the dialog procedure can be replaced by one that does not trim. "  abc
    // " is sent as "abc", while blanks alone send nothing. The label is not changed here; it waits
    // for the presenter to confirm the name.
    name = name.trimmed();
    if ((result == mrOk || result == mrYes) && !name.isEmpty() && FPresenter)
        FPresenter->UpdateNickName(name);
}

void TFormUserInfo1::UpdateBadge()
{
    const int unread = TNoticesManager::I()->NotReadedCount();
    FBadge->setText(QString::number(unread));
    FBadge->setVisible(unread > 0);
    const QRect tab = FBar->tabRect(1);
    // Centres the badge 15 pixels left of the tab's right edge: with right at 199 and a badge 16
    // wide, x is 199 - 15 - 8 = 176. The top is kept from going negative, where the bar would clip
    // the badge.
    FBadge->move(tab.right() - 15 - FBadge->width() / 2, qMax(0, tab.top() - 5));
    // Unread notices bring their tab forward just once. The flag is cleared first, so later
    // notices do not pull the user away from the profile.
    if (unread > 0 && FAutoSwitch) {
        FAutoSwitch = false;
        FBar->setCurrentIndex(1);
    }
    FNoticePanel->LoadNotices();
}

TUserInfoPresenter::TUserInfoPresenter(QObject* AOwner) : TMVPPresenter(AOwner)
{
    // Paired with the destructor: the observable holds this presenter's pointer, so it must be
    // taken out before the object goes.
    UserManager()->Observable()->RegObserver(this);
}

TUserInfoPresenter::~TUserInfoPresenter()
{
    UserManager()->Observable()->UnRegObserver(this);
}

QWidget* TUserInfoPresenter::CreateViewInstance(QWidget* AParent)
{
    auto* view = new TFormUserInfo1(AParent);
    view->SetPresenter(this);
    return view;
}

void TUserInfoPresenter::RefreshUserInfo()
{
    QPointer<TUserInfoPresenter> self(this);
    // Success asks for the avatar next and does not touch the view; the view is updated from
    // DoObserverNotify when the manager notifies its observers. Only a failure is passed on
    // directly.
    UserManager()->RefreshUserInfo(this, [] { UserManager()->RefreshUserAvatar(); },
        [self](const QString& AMessage) {
            if (self && self->InfoView())
                self->InfoView()->RefreshFailure(AMessage);
        });
}

void TUserInfoPresenter::UpdateNickName(const QString& ANewName)
{
    TFormUserInfo1* view = InfoView();
    if (!view)
        return;
    // An unchanged name needs no request and is simply shown again.
    if (UserInfo() && ANewName == UserInfo()->FNickName) {
        view->ShowNickName(ANewName);
        return;
    }
    QPointer<TUserInfoPresenter> self(this);
    // The failure callback comes first, the success callback second. The new name is captured by
    // value because the reference parameter may be gone by the time the answer arrives.
    UserManager()->ResetUserNickName(view->RequestOwner(), ANewName,
        [self](const QString& AMessage) {
            if (self && self->InfoView())
                self->InfoView()->RefreshFailure(AMessage);
        },
        [self, ANewName] {
            if (self && self->InfoView())
                self->InfoView()->ShowNickName(ANewName);
        });
}

void TUserInfoPresenter::Hide()
{
    if (auto* view = InfoView())
        view->HideView();
}

// Every message counts as fresh user data, whatever its content. The view can be missing, since
// the presenter observes from its construction on, before CreateView.
void TUserInfoPresenter::DoObserverNotify(TMessageBase*)
{
    if (auto* view = InfoView())
        view->RefreshSuccess();
}

// ---------------------------------------------------------------- the desktop display

void TDesktopUserDisplay::ShowLogin(TLoginCallFrom ACallForm, TLoginDialogType ALoginType,
                                    const std::function<void(bool)>& ABackProc, bool ACloseBeforeAlert)
{
    bool isNew = false;
    {
        TLoginRegisterPresenter presenter(UserManager());
        // The options are set before CreateView so that they are in place while the view is being
        // set up.
        presenter.FLoginCallFrom = ACallForm;
        presenter.FLoginType = ALoginType;
        presenter.FCloseBeforeAlert = ACloseBeforeAlert;
        presenter.CreateView(GetMainForm());
        presenter.Show();
        // Copied out while the presenter still exists; the back procedure runs after the scope has
        // closed and may then open another dialog.
        isNew = presenter.FIsNewRegisterUser;
    }
    if (ABackProc)
        ABackProc(isNew);
}

void TDesktopUserDisplay::ShowSessionEnded(const std::function<void()>& ABackProc)
{
    // Asked over the window, once the box that told of the refused request is closed.
    if (QApplication::activeModalWidget()) {
        // Looks again every 50 ms while a modal window is open. The user manager is the timer's
        // context, so a pending call is dropped if it is destroyed; this display must live until
        // the call runs.
        QTimer::singleShot(50, UserManager(), [this, ABackProc] { ShowSessionEnded(ABackProc); });
        return;
    }
    TAlert::YesNo(MessageTexts[msgUserSessionEnded]);
    if (AlertModalResult == mrYes || AlertModalResult == mrOk) {
        // The wrapper drops the new-user flag, which this caller has no use for. ABackProc runs
        // once on either answer, after the login dialog if one was opened, and must hold a
        // function because it is not tested.
        ShowLogin(CfSingleRegist, stLogin, [ABackProc](bool) { ABackProc(); }, true);
        return;
    }
    ABackProc();
}

void TDesktopUserDisplay::ShowUserInfo(const std::function<void(QObject*)>& ABeforeProc, const std::function<void()>& ABackProc)
{
    {
        TUserInfoPresenter presenter;
        presenter.CreateView(GetMainForm());
        // Hands out the presenter once its view exists but before the dialog is shown. It lives on
        // the stack, so the receiver must not keep the pointer beyond this call to ShowUserInfo.
        if (ABeforeProc)
            ABeforeProc(&presenter);
        presenter.Show();
    }
    if (ABackProc)
        ABackProc();
}

void TDesktopUserDisplay::ShowWelcome(TWelcomeType AWelcomeType, const std::function<void()>& ABackProc)
{
    {
        TWelcomePresenter presenter;
        // Set before the view exists; CreateViewInstance then opens the right page from the start.
        presenter.SetWelcomeType(AWelcomeType);
        presenter.CreateView(GetMainForm());
        presenter.Show();
    }
    if (ABackProc)
        ABackProc();
}

void RegisterAccountDisplays()
{
    // Registers a factory, not an object: each call creates a new display that the receiver owns.
    TUserManager::RegisterDisplayClass([] { return std::make_unique<TDesktopUserDisplay>(); });
    TAccessManager::SetAlertProc([](const QString& AText) { TAlert::Ok(AText); });
}

#include "moc_View.Welcome.cpp"
