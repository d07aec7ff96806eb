/*
 * Polls the service for notices on a timer, merges unseen ones into a list in memory, and shows
 * the most urgent unread one as a panel whose closing marks it read. Start arms the timer, a tick
 * runs Fetch, and the answer ends in FetchSucceeded or in FetchFailed, which falls back on the
 * cache file. A closing panel reports through FOnClose to PanelClosed, which calls TagReaded; the
 * read flag is set once the service has agreed. Panels keep a copy of their notice and are matched
 * by ID, because the list can be cleared while they are on screen.
 */
#include "cloud/UNoticesManager.h"

#include "Libs/KvComs/UDialogForm.h"
#include "PCommon/Consts/UWirefoldOptions.h"
#include "PCommon/Language/UMessageID.h"
#include "Tavren/Tavren.AppFolders.h"
#include "Tavren/Tavren.JsonMembers.h"
#include "Tavren/Tavren.SystemUtils.h"
#include "Tavren/UAppMode.h"
#include "Tavren/Service/UServiceClient.h"
#include "Tavren/Service/UURLHelper.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The single instance. It goes back to null through FreeInstance or through the destroyed signal,
// whichever way the object ends.
TNoticesManager* gNotices = nullptr;
// Pixels between a panel and the window's edges, and between two stacked panels.
constexpr int KPanelMargin = 20;

} // namespace

// ---------------------------------------------------------------- the panel

TFrame_Notice::TFrame_Notice(QWidget* AParent) : QFrame(AParent)
{
    setObjectName(QStringLiteral("FrameNotice"));
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    // Without a main window the panel is a window of its own, so the system frame has to be taken
    // off.
    if (!AParent)
        setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    FPicture = new QLabel(this);
    FPicture->setObjectName(QStringLiteral("Picture"));
    FTitle = new QLabel(this);
    FTitle->setObjectName(QStringLiteral("Title"));
    // QLabel guesses the format by default; plain text shows markup in a notice literally.
    FTitle->setTextFormat(Qt::PlainText);
    FContent = new QLabel(this);
    FContent->setObjectName(QStringLiteral("Content"));
    FContent->setTextFormat(Qt::PlainText);
    FContent->setWordWrap(true);
    FLink = new QLabel(this);
    FLink->setObjectName(QStringLiteral("Link"));
    FDontPrompt = new QCheckBox(this);
    FDontPrompt->setObjectName(QStringLiteral("DontPrompt"));
    FBtnClose = new QPushButton(QStringLiteral("×"), this);
    FBtnClose->setObjectName(QStringLiteral("BtnClose"));
    FBtnClose->setFlat(true);
    auto* top = new QHBoxLayout;
    top->addWidget(FTitle, 1);
    top->addWidget(FBtnClose);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(FPicture);
    layout->addWidget(FContent);
    layout->addWidget(FLink);
    layout->addWidget(FDontPrompt);
    // Labels have no clicked signal, so an event filter makes these four open the notice. The
    // check box and the close button stay out of the list to keep their own clicks.
    for (QWidget* w : std::initializer_list<QWidget*> { FPicture, FTitle, FContent, FLink }) {
        w->installEventFilter(this);
        w->setCursor(Qt::PointingHandCursor);
    }
    connect(FBtnClose, &QPushButton::clicked, this, &TFrame_Notice::ClosePanel);
    // The box says "don't" while the option says "do", hence the negation. Saving at once makes
    // the choice count for the next Level2 notice.
    connect(FDontPrompt, &QCheckBox::toggled, this, [](bool AChecked) {
        GetAppOption()->IsPromptNotices = !AChecked;
        GetAppOption()->Save();
    });
    setFixedWidth(300);
}

// Fills the panel from a copy of the record, so it does not depend on the manager's list
// afterwards.
void TFrame_Notice::SetNotice(const TCustomNotice& AValue)
{
    FNotice = AValue;
    FNoticeID = AValue.FID;
    FURL = AValue.FURL;
    // ShowNoticePanel lets the option mute Level2 alone, so the box is offered for that level and
    // hidden for the others.
    FDontPrompt->setVisible(AValue.FLevel == Level2);
    FDontPrompt->setText(MessageTexts[msgDontPromptAgain]);
    FTitle->setText(AValue.FTitle);
    FContent->setText(AValue.FContent);
    FLink->setText(MessageTexts[msgLearnMore]);
    FPicture->setVisible(!AValue.FThumb.isEmpty());
    if (!AValue.FThumb.isEmpty()) {
        // The image can arrive after the panel was closed and deleted; the guarded pointer is null
        // by then. A failed load is ignored and leaves the label without a picture.
        QPointer<QLabel> picture(FPicture);
        (new TImageLoader(this))->Load(AValue.FThumb, [picture](const QImage& AImage) {
            if (picture)
                picture->setPixmap(QPixmap::fromImage(AImage));
        }, [](const QString&) {});
    }
    adjustSize();
}

bool TFrame_Notice::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    if (AEvent->type() == QEvent::MouseButtonRelease) {
        OpenNotice();
        // ClosePanel defers the deletion, so the label that received this event still exists here.
        return true;
    }
    return QFrame::eventFilter(AWatched, AEvent);
}

// A notice without an address still closes and counts as read.
void TFrame_Notice::OpenNotice()
{
    if (!FURL.isEmpty())
        ShellOpenEx(FURL, false);
    FIsReaded = true;
    ClosePanel();
}

// Hides the panel, tells the owner, then asks for deletion. FOnClose is empty when the manager
// closes the panel itself.
void TFrame_Notice::ClosePanel()
{
    // The panel lives on until the event loop deletes it; a second call in that time would report
    // the closing twice.
    if (FClosing)
        return;
    FClosing = true;
    hide();
    if (FOnClose)
        FOnClose(this);
    // The call can come from the close button's own signal or from the event filter, where a
    // direct delete would destroy the sender in mid-call.
    deleteLater();
}

// ---------------------------------------------------------------- the manager

TNoticesManager* TNoticesManager::I()
{
    if (!gNotices) {
        // The owner is chosen once: an instance made before the main window exists stays with the
        // application.
        QObject* owner = GetMainForm();
        gNotices = new TNoticesManager(owner ? owner : static_cast<QObject*>(qApp));
    }
    return gNotices;
}

void TNoticesManager::FreeInstance()
{
    delete gNotices;
    gNotices = nullptr;
}

TNoticesManager::TNoticesManager(QObject* AOwner) : QObject(AOwner)
{
    const QString folder = QDir(GetUserDataFolder()).filePath(QStringLiteral("notice"));
    QDir().mkpath(folder);
    FLocalCacheFile = QDir(folder).filePath(QStringLiteral("notices.xml"));
    FTimer = new QTimer(this);
    FTimer->setSingleShot(false);
    connect(FTimer, &QTimer::timeout, this, &TNoticesManager::OnTimer);
    // The owner may delete the manager without FreeInstance; clearing the pointer here keeps I()
    // from returning a dead object.
    connect(this, &QObject::destroyed, [] { gNotices = nullptr; });
}

// Does nothing when already started. No fetch happens here; the first one comes with the first
// tick.
void TNoticesManager::Start()
{
    // A demo player shows one exported project to someone without an account.
    if (FIsStart || IsPreviewAppMode())
        return;
    FIsStart = true;
    FTimer->setInterval(KFirstFetchMs);
    FTimer->start();
}

// Switches from the short first delay to the long interval. After a Start at 0 s the fetches come
// at 5 s, 1805 s, 3605 s and so on.
void TNoticesManager::OnTimer()
{
    FTimer->stop();
    FTimer->setInterval(KFetchIntervalMs);
    FTimer->start();
    Fetch();
}

void TNoticesManager::Fetch()
{
    QPointer<TNoticesManager> self(this);
    TServiceClient::Send(this, TServiceRequest(TWireAddress::NoticeAllNotices).Busy(false),
                         [self](const TServiceResult& AResult) {
                             if (!self)
                                 return;
                             if (!AResult.Succeeded())
                                 self->FetchFailed();
                             else
                                 self->FetchSucceeded(AResult.Payload.is_null() ? TWireJson::array() : AResult.Payload);
                         });
}

// Adds the notices whose ID is not yet known. With A and B in the list, an answer of B and C adds
// only C; B keeps its record here, read flag included.
void TNoticesManager::FetchSucceeded(const nlohmann::ordered_json& APayload)
{
    bool added = false;
    if (APayload.is_array())
        for (const auto& item : APayload) {
            TCustomNotice notice = TCustomNotice::FromJSON(item);
            if (FNotices.HasNoticeByID(notice.FID))
                continue;
            FNotices.Items.push_back(std::make_unique<TCustomNotice>(notice));
            added = true;
        }
    // With nothing new there is no signal to listeners, no panel and no write to the cache.
    if (!added)
        return;
    Notify();
    // The search covers the whole list, so an older unread notice can be the one shown. One fetch
    // opens at most one panel.
    ShowNoticePanel(NewImportantAndNotReadedNotice());
    FNotices.SaveToFile(FLocalCacheFile);
}

// Reads the cache file only if its time differs from the last one read here, so repeated failures
// do not reload an unchanged file. No panel pops up on this path.
void TNoticesManager::FetchFailed()
{
    const QFileInfo info(FLocalCacheFile);
    if (!info.exists() || info.lastModified() == FBeforLocalFileUpdateTime)
        return;
    FBeforLocalFileUpdateTime = info.lastModified();
    FNotices.LoadFromFile(FLocalCacheFile);
    Notify();
}

// Looks for Level1 first, then Level2, each in list order; Level3 and Level4 are not considered.
// For unread notices a (Level2), b (Level3), c (Level1) it returns c. The list owns the result,
// which dies when the list is cleared.
TCustomNotice* TNoticesManager::NewImportantAndNotReadedNotice() const
{
    for (TNoticeLevel level : { Level1, Level2 })
        for (const auto& n : FNotices.Items)
            if (!n->FReaded && n->FLevel == level)
                return n.get();
    return nullptr;
}

void TNoticesManager::ShowNoticePanel(TCustomNotice* ANotice)
{
    if (!ANotice)
        return;
    // A notice stays unread while its panel is open, so a later fetch can pick it again; this
    // prevents a second panel for it.
    for (const auto& panel : FNoticePanels)
        if (panel && panel->NoticeID() == ANotice->FID)
            return;
    if (ANotice->FLevel == Level2 && !GetAppOption()->IsPromptNotices)
        return;
    auto* panel = new TFrame_Notice(GetMainForm());
    panel->SetNotice(*ANotice);
    // Refresh and Stop clear this callback first, so panels they close send no read request.
    panel->FOnClose = [this](TFrame_Notice* APanel) { PanelClosed(APanel); };
    FNoticePanels.emplace_back(panel);
    panel->show();
    panel->raise();
    StackPanels();
}

// Places the panels from the bottom right upwards. In an 800 high window the inner bottom is 799 -
// 20 = 779; a panel 100 high gets y = 680, the next starts from 779 - 120 = 659 and gets y = 560,
// leaving 20 free pixels between them.
void TNoticesManager::StackPanels()
{
    FNoticePanels.erase(std::remove_if(FNoticePanels.begin(), FNoticePanels.end(), [](const auto& p) { return !p; }),
                        FNoticePanels.end());
    QWidget* form = GetMainForm();
    const QRect area = form ? form->rect() : QRect(QPoint(0, 0), QSize(1280, 800));
    int bottom = area.bottom() - KPanelMargin;
    // The latest panel lowest, each earlier one above the one after it.
    for (auto it = FNoticePanels.rbegin(); it != FNoticePanels.rend(); ++it) {
        TFrame_Notice* panel = *it;
        const QSize size = panel->sizeHint().expandedTo(panel->size());
        panel->move(area.right() - KPanelMargin - size.width() + 1, bottom - size.height() + 1);
        bottom -= size.height() + KPanelMargin;
    }
}

// Any closing reported here counts as reading, whether by the button or by opening the link. If
// the notice has left the list, only the panels are tidied.
void TNoticesManager::PanelClosed(TFrame_Notice* APanel)
{
    if (TCustomNotice* notice = FNotices.GetNoticeByID(APanel->NoticeID())) {
        QPointer<TNoticesManager> self(this);
        // The empty failure callback leaves the notice unread when the request fails, so it can
        // pop up again later.
        TagReaded(notice, [self](TCustomNotice*) {
            if (self) {
                self->FNotices.SaveToFile(self->FLocalCacheFile);
                self->Notify();
            }
        }, {});
    }
    // The closing panel still exists at this point, so its pointer is not null and it must be
    // removed by address before the rest move down.
    FNoticePanels.erase(std::remove_if(FNoticePanels.begin(), FNoticePanels.end(),
                                       [APanel](const auto& p) { return !p || p == APanel; }),
                        FNoticePanels.end());
    StackPanels();
}

void TNoticesManager::TagReaded(TCustomNotice* ANotice, std::function<void(TCustomNotice*)> ASuccess,
                                std::function<void(const QString&)> AFail)
{
    // The ID is kept instead of the pointer, which may be dead when the answer comes.
    const QString id = ANotice->FID;
    QPointer<TNoticesManager> self(this);
    TServiceClient::Send(
        this, TServiceRequest(TWireAddress::NoticeTagReaded).Post().Param(QStringLiteral("messageID"), id).Busy(false),
        ServiceAnswer(
            [self, id, ASuccess](const TWireJson&) {
                // The notice may have gone with a Stop meanwhile: find it again.
                TCustomNotice* notice = self ? self->FNotices.GetNoticeByID(id) : nullptr;
                // A notice that is gone ends the call quietly: neither callback runs.
                if (!notice)
                    return;
                notice->FReaded = true;
                if (ASuccess)
                    ASuccess(notice);
            },
            MessageOnly(AFail)));
}

// Closes the panels whose notices have become read, after writing the cache if asked, and tells
// the listeners in either case.
void TNoticesManager::Refresh(bool IsNeedSave)
{
    if (IsNeedSave)
        FNotices.SaveToFile(FLocalCacheFile);
    // Walks a copy, so a change to the panel list during closing cannot upset the loop.
    for (const auto& panel : std::vector<QPointer<TFrame_Notice>>(FNoticePanels)) {
        if (!panel)
            continue;
        const TCustomNotice* notice = FNotices.GetNoticeByID(panel->NoticeID());
        if (notice && notice->FReaded) {
            panel->FOnClose = nullptr;
            panel->ClosePanel();
        }
    }
    StackPanels();
    Notify();
}

// Ends the session: no more ticks, no panels, an empty list. The listeners stay registered and are
// told, and the cache file is left as it is.
void TNoticesManager::Stop()
{
    FTimer->stop();
    FIsStart = false;
    for (const auto& panel : FNoticePanels)
        if (panel) {
            panel->FOnClose = nullptr;
            delete panel.data();
        }
    FNoticePanels.clear();
    // Read requests still under way will not find their notice by ID and do nothing.
    FNotices.ClearNotices();
    Notify();
}

// A listener is known by object and ID together; registering the same pair again keeps the first
// callback and drops the new one.
void TNoticesManager::RegisterNotifiction(QObject* AObject, int AId, std::function<void(TNoticesManager*)> AEvent)
{
    for (const auto& l : FNotifictions)
        if (l.Object == AObject && l.Id == AId)
            return;
    FNotifictions.push_back({ AObject, AId, std::move(AEvent) });
}

void TNoticesManager::UnRegisterNotification(QObject* AObject, int AId)
{
    FNotifictions.erase(std::remove_if(FNotifictions.begin(), FNotifictions.end(),
                                       [&](const TListener& l) { return l.Object == AObject && l.Id == AId; }),
                        FNotifictions.end());
}

void TNoticesManager::Notify()
{
    // Callbacks may register or unregister listeners; with the copy, such changes count from the
    // next call on. Listeners whose object has been destroyed are skipped.
    const auto listeners = FNotifictions;
    for (const auto& l : listeners)
        if (l.Object && l.Event)
            l.Event(this);
}

int TNoticesManager::NotReadedCount() const
{
    int n = 0;
    for (const auto& notice : FNotices.Items)
        n += notice->FReaded ? 0 : 1;
    return n;
}

// Counts unread notices only, despite the general name.
int TNoticesManager::GetLevelCount(TNoticeLevel ALevel) const
{
    int n = 0;
    for (const auto& notice : FNotices.Items)
        n += (!notice->FReaded && notice->FLevel == ALevel) ? 1 : 0;
    return n;
}

// True if at least one of the levels has an unread notice; an empty set of levels gives false.
bool TNoticesManager::HasNoticeByLevels(std::initializer_list<TNoticeLevel> ALevels) const
{
    for (TNoticeLevel level : ALevels)
        if (GetLevelCount(level) > 0)
            return true;
    return false;
}

#include "moc_UNoticesManager.cpp"
