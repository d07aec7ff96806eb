#pragma once
// Service notices while a user is signed in: fetched 5 s after the start and then every
// half hour, kept in memory and in "notices.xml", the most important unread one popped up
// as a small panel at the bottom right of the main window, marked read at the service,
// and every change told to the listeners.
#include "cloud/UNoticeData.h"

#include <QDateTime>
#include <QFrame>
#include <QObject>
#include <QPointer>
#include <functional>
#include <vector>

class QCheckBox;
class QLabel;
class QPushButton;
class QTimer;
class TNoticesManager;

// One popped-up notice.
class TFrame_Notice : public QFrame {
    Q_OBJECT
public:
    explicit TFrame_Notice(QWidget* AParent);
    const TCustomNotice& Notice() const { return FNotice; }
    void SetNotice(const TCustomNotice& AValue);
    QString NoticeID() const { return FNoticeID; }
    bool IsReaded() const { return FIsReaded; }
    // Opens the notice's address and closes the panel.
    void OpenNotice();
    void ClosePanel();

    std::function<void(TFrame_Notice* ASender)> FOnClose;

    QLabel* TitleLabel() const { return FTitle; }
    QCheckBox* DontPromptBox() const { return FDontPrompt; }
    QPushButton* CloseButton() const { return FBtnClose; }

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    TCustomNotice FNotice;
    QString FNoticeID;
    QString FURL;
    bool FIsReaded = false;
    bool FClosing = false;
    QLabel* FPicture = nullptr;
    QLabel* FTitle = nullptr;
    QLabel* FContent = nullptr;
    QLabel* FLink = nullptr;
    QCheckBox* FDontPrompt = nullptr;
    QPushButton* FBtnClose = nullptr;
};

class TNoticesManager : public QObject {
    Q_OBJECT
public:
    static constexpr int KFirstFetchMs = 5000;
    static constexpr int KFetchIntervalMs = 1800000;

    // Made on first use, owned by the main window (or the application before there is one).
    static TNoticesManager* I();
    static void FreeInstance();

    void Start();
    void Stop();
    void Refresh(bool IsNeedSave);
    void RegisterNotifiction(QObject* AObject, int AId, std::function<void(TNoticesManager*)> AEvent);
    void UnRegisterNotification(QObject* AObject, int AId);

    int NotReadedCount() const;
    bool HasNotReaded() const { return NotReadedCount() > 0; }
    int GetLevelCount(TNoticeLevel ALevel) const;
    bool HasNoticeByLevels(std::initializer_list<TNoticeLevel> ALevels) const;
    TCustomNotice* NewImportantAndNotReadedNotice() const;
    // Marks the notice read at the service; on success it is read here too.
    void TagReaded(TCustomNotice* ANotice, std::function<void(TCustomNotice*)> ASuccess,
                   std::function<void(const QString&)> AFail);

    bool IsStarted() const { return FIsStart; }
    QTimer* Timer() const { return FTimer; }
    const TCustomNotices& Notices() const { return FNotices; }
    const std::vector<QPointer<TFrame_Notice>>& Panels() const { return FNoticePanels; }
    QString CacheFile() const { return FLocalCacheFile; }
    // The timer's work: the next tick in half an hour, and a fetch now.
    void OnTimer();

private:
    explicit TNoticesManager(QObject* AOwner);
    void Fetch();
    void FetchSucceeded(const nlohmann::ordered_json& APayload);
    void FetchFailed();
    void ShowNoticePanel(TCustomNotice* ANotice);
    void PanelClosed(TFrame_Notice* APanel);
    void StackPanels();
    void Notify();

    bool FIsStart = false;
    QTimer* FTimer = nullptr;
    QString FLocalCacheFile;
    QDateTime FBeforLocalFileUpdateTime;
    std::vector<QPointer<TFrame_Notice>> FNoticePanels;
    TCustomNotices FNotices;
    struct TListener { QPointer<QObject> Object; int Id; std::function<void(TNoticesManager*)> Event; };
    std::vector<TListener> FNotifictions;
};
