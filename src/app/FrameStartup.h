#pragma once
// The start page: what fills the main window while no project is open. It offers new and
// open commands for personal and collaboration projects, the recently opened projects,
// the demo project, help links, and a blog news item kept in a small cache so that it
// shows without a request.
#include <QImage>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

#include "Tavren/Tavren.Types.h"
#include "PCommon/Pages/UWirePagesTypes.h"
#include "Tavren/UWireTypes.h"

class QLabel;
class QMenu;
class QPushButton;
class QTabBar;
class QVBoxLayout;
class QAction;

struct TBlogItem {
    QString URL;
    QString Title;
    QString Description;
    QString ImageURL;
    QString Language;
};

// The last blog item fetched, kept in "index.xml" of the blog folder, and the built-in one.
class TBlogInfoManager {
public:
    // Makes the blog folder when missing and reads the cache; a bad cache is ignored.
    TBlogInfoManager();
    const TBlogItem& DefaultItem() const { return FDefaultItem; }
    const TBlogItem& LastServerItem() const { return FLastServerItem; }
    // Keeps the item (language "en") and writes the cache; write errors are ignored.
    void Save(const QString& ATitle, const QString& ADescription, const QString& AImagePath, const QString& AURL);
    static QString CacheFileName();

private:
    TBlogItem FDefaultItem;
    TBlogItem FLastServerItem;
};

// The downloaded blog picture, in the temp folder.
QString BlogPictureFileName();
// The centred square of the picture whose side is its smaller side.
QImage CentredSquare(const QImage& AImage);
// How the recent lists name a team project file: its title in braces.
QString RecentTeamProjectText(const QString& APath);
// A recent project's row text: a team file's title in braces, a project file's name
// without its extension, any other file's name.
QString RecentProjectRowText(const QString& APath);

// What the page asks of the main window.
struct TStartupCommands {
    std::function<void(TWireProjectType)> NewProject;
    std::function<void()> OpenProjectFile;          // asks for a file
    std::function<void(const QString&)> OpenProject; // a path, with an alert when missing
    std::function<void()> TeamProjects;
    std::function<void()> TeamMembers;
    std::function<void()> CloudProjects;
    std::function<void()> SampleProjects;   // the sample-projects dialog
};

class TFrameStartup : public QWidget, public IObserver {
    Q_OBJECT
public:
    static constexpr int KMaxRecentRows = 10;

    TFrameStartup(const TStartupCommands& ACommands, QWidget* AParent);
    ~TFrameStartup() override;

    void RefreshHistoryProjectList();
    // With AFirstTime or nobody signed in, the cached or built-in item; else a request.
    void RefreshBlogInfo(bool AFirstTime);
    // A sign-in: the blog is asked for once per run.
    void DoUserLogin();
    void DoObserverNotify(TMessageBase* AMessage) override;

    // ---- what tests and the window reach ----
    QList<QLabel*> HistoryRows() const;
    QTabBar* ProjectTypeTabs() const { return FTabs; }
    QWidget* PersonalLayout() const { return FPersonal; }
    QWidget* CollaborationLayout() const { return FCollaboration; }
    QMenu* RowMenu() const { return FRowMenu; }
    QMenu* OpenMenu() const { return FOpenMenu; }
    QWidget* DemoLayout() const { return FDemo; }
    bool IsShowBlog() const { return FIsShowBlog; }
    const QString& BlogURL() const { return FBlogURL; }
    const QString& BlogTitle() const { return FBlogTitle; }
    const QImage& BlogImage() const { return FBlogImage; }
    // The demo project ("Demo.wf" in the demo folder).
    static QString DemoProjectFile();

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    void BuildLayout();
    void SetTexts();
    void SelectTab(int AIndex);
    void ShowRowMenu(QLabel* ARow, const QPoint& AGlobalPos);
    void OpenDemo();
    void ShowOpenMenu(QWidget* AButton);
    void RequestBlog();
    void DownloadBlogPicture();
    void ShowCachedItem();
    void ShowDefaultItem();
    void ShowDownloadedPicture();

    TStartupCommands FCommands;
    std::unique_ptr<TBlogInfoManager> FBlogInfoManager;
    bool FIsShowBlog = false;
    QString FBlogURL, FBlogTitle, FBlogComments, FBlogImageURL;
    QImage FBlogImage;
    QPointer<QLabel> FMenuRow;

    QTabBar* FTabs = nullptr;
    QWidget* FPersonal = nullptr;
    QWidget* FCollaboration = nullptr;
    QPushButton* FBtnNewPersonal = nullptr;
    QPushButton* FBtnOpenPersonal = nullptr;
    QPushButton* FBtnNewCollaboration = nullptr;
    QPushButton* FBtnOpenCollaboration = nullptr;
    QPushButton* FBtnTeamManager = nullptr;
    QLabel* FLabRecent = nullptr;
    QWidget* FHistory = nullptr;
    QVBoxLayout* FHistoryLayout = nullptr;
    QWidget* FDemo = nullptr;
    QLabel* FTxtOpenDemo = nullptr;
    QList<QLabel*> FLinks;
    QLabel* FTxtVersion = nullptr;
    QWidget* FVideo = nullptr;
    QWidget* FBlog = nullptr;
    QLabel* FImgBlog = nullptr;
    QLabel* FTxtBlogTitle = nullptr;
    QLabel* FTxtBlogComments = nullptr;
    QMenu* FRowMenu = nullptr;
    QAction* FMemOpenProject = nullptr;
    QAction* FMemOpenDir = nullptr;
    QAction* FMemRemoveProject = nullptr;
    QAction* FMemCleanAll = nullptr;
    QMenu* FOpenMenu = nullptr;
    QAction* FMuLocal = nullptr;
    QAction* FMuCloud = nullptr;
    QAction* FMuSamples = nullptr;
    QObject* FBlogRequestOwner = nullptr;
};
