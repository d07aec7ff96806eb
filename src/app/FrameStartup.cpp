/*
 * Builds the start page: project commands under two tabs, help links, the recent projects, the
 * demo link and a blog panel. BuildLayout creates the widgets without texts, SetTexts fills them
 * in and runs again on each language change, and RefreshHistoryProjectList rebuilds the rows.
 * Clicks on labels come through one event filter, which finds the project path or address in a
 * property of the label; the project commands themselves are callbacks passed in by the owner.
 * Blog data goes from the service reply into the cache file, then the picture is downloaded, and
 * the cached or built-in item stands in when a step fails.
 */
#include "app/FrameStartup.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabBar>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <pugixml.hpp>

#include "Libs/KvComs/UAlert.h"
#include "PCommon/Access/UUserManager.h"
#include "PCommon/Consts/UWirefoldOptions.h"
#include "PCommon/Language/UMessageID.h"
#include "PCommon/Language/ULanguageTypes.h"
#include "PCommon/Language/UWireLanguage.h"
#include "PCommon/Pages/UHistoryProjectManager.h"
#include "PCommon/Pages/UWirePagesTypes.h"
#include "Tavren/Service/UServiceClient.h"
#include "Tavren/Service/UURLHelper.h"
#include "Tavren/Tavren.AppFolders.h"
#include "Tavren/Tavren.HttpUtils.h"
#include "Tavren/Tavren.JsonMembers.h"
#include "Tavren/Tavren.SystemUtils.h"
#include "Tavren/USysUtils.h"
#include "Tavren/Tavren.HandledException.h"
#include "cloud/teamsync/UEnterpriseFileManager.h"

namespace {
// Each recent row carries its full path under this property, because its text is shortened and
// cannot be turned back into a path.
const char* const KPathProperty = "projectPath";

QString JsonText(const TWireJson& AObject, const char* AName)
{
    // A missing member or one that is not a string gives an empty text, so an odd reply from the
    // service does not throw here.
    const TWireJson* v = FindJsonMember(AObject, AName);
    return v && v->is_string() ? QString::fromStdString(v->get<std::string>()) : QString();
}

bool IsTeamProjectFile(const QString& APath)
{
    // Only the last three letters are compared, and in lower case: "Plan.wft" is a team project,
    // "Plan.wf" is not.
    return APath.endsWith(QLatin1String("wft"));
}

QString SignedInToken()
{
    // No user manager and no current user both give an empty token, which the callers take as
    // signed out.
    TUserInfo* user = UserManager() ? UserManager()->CurrentUser() : nullptr;
    return user ? user->FSID : QString();
}

QLabel* LinkLabel(QWidget* AParent, const char* AName)
{
    auto* label = new QLabel(AParent);
    label->setObjectName(QString::fromLatin1(AName));
    label->setCursor(Qt::PointingHandCursor);
    label->setStyleSheet(QStringLiteral("QLabel { color: #1A73E8; } QLabel:hover { color: #FE4066; }"));
    // Has the label repainted when the mouse enters or leaves, which the hover colour relies on.
    // The label has no click signal here: the caller installs the event filter that handles it.
    label->setAttribute(Qt::WA_Hover);
    return label;
}
} // namespace

// ---- blog cache ----

QString TBlogInfoManager::CacheFileName()
{
    return QDir(GetBlogFolder()).filePath(QStringLiteral("index.xml"));
}

QString BlogPictureFileName()
{
    return QDir(GetTempFolder()).filePath(QStringLiteral("Blog.png"));
}

// Sets up the built-in item first, then tries to read the last server item from the cache. Each
// early return leaves the server item as it was, so the built-in one is ready whatever the state
// of the file.
TBlogInfoManager::TBlogInfoManager()
{
    QDir().mkpath(GetBlogFolder());
    FDefaultItem.URL = WireAddress(TWireAddress::Blog).isEmpty() ? WireAddress(TWireAddress::Website)
                                                                 : WireAddress(TWireAddress::Blog);
    FDefaultItem.Title = QStringLiteral("Wirefold v3.2 Released!");
    FDefaultItem.Description = QStringLiteral("See the 5 major new features in it.");
    // This is the name of a built-in resource, to which ShowDefaultItem adds the ":/" prefix; in a
    // server item the same field holds a file path.
    FDefaultItem.ImageURL = QStringLiteral("Resource_images_blog_logo");
    FDefaultItem.Language = QStringLiteral("en");
    try {
        pugi::xml_document doc;
        // The order matters: the file is read only after it is known to exist.
        if (!QFileInfo::exists(CacheFileName()) || !ParseBoundedXml(doc, ReadFileBytes(CacheFileName()), pugi::parse_default))
            return;
        const pugi::xml_node item = doc.document_element().child("Item");
        if (!item)
            return;
        // An attribute that is not there reads as an empty string, so a partial item loads without
        // an error.
        const auto attr = [&](const char* AName) { return QString::fromUtf8(item.attribute(AName).value()); };
        FLastServerItem.URL = attr("URL");
        // Title and description are stored percent-encoded: "100% new" is written by Save as
        // "100%25%20new" and comes back here. The two sides have to change together.
        FLastServerItem.Title = QUrl::fromPercentEncoding(attr("title").toUtf8());
        FLastServerItem.Description = QUrl::fromPercentEncoding(attr("description").toUtf8());
        FLastServerItem.ImageURL = attr("imageURL");
        FLastServerItem.Language = attr("language");
    } catch (...) {
        // A damaged cache leaves the built-in item.
        LogHandledException(QStringLiteral("TBlogInfoManager.TBlogInfoManager"));
    }
}

void TBlogInfoManager::Save(const QString& ATitle, const QString& ADescription, const QString& AImagePath,
                            const QString& AURL)
{
    // The item in memory is replaced before the file is written, so this session uses the new item
    // even if writing throws. The values follow the field order of TBlogItem, with the address
    // first, not the order of the parameters.
    FLastServerItem = {AURL, ATitle, ADescription, AImagePath, QStringLiteral("en")};
    try {
        QDir().mkpath(GetBlogFolder());
        pugi::xml_document doc;
        pugi::xml_node item = doc.append_child("ServerBlog").append_child("Item");
        // pugixml copies the value, so the temporary byte array may go at the end of the
        // statement.
        item.append_attribute("URL") = AURL.toUtf8().constData();
        item.append_attribute("title") = QUrl::toPercentEncoding(ATitle).constData();
        item.append_attribute("description") = QUrl::toPercentEncoding(ADescription).constData();
        item.append_attribute("imageURL") = AImagePath.toUtf8().constData();
        // ShowCachedItem uses a cached item only when its language is "en", so without this mark
        // the saved item would be passed over after a restart.
        item.append_attribute("language") = "en";
        doc.save_file(QFile::encodeName(CacheFileName()).constData());
    } catch (...) {
        // The cache is a convenience: the page works without it.
        LogHandledException(QStringLiteral("TBlogInfoManager.Save"));
    }
}

// Cuts the largest square from the middle of the picture: 120 x 80 gives a side of 80 taken from x
// = 20, y = 0. The blog label stretches its picture to 80 x 80, which would distort one that is
// not square.
QImage CentredSquare(const QImage& AImage)
{
    const int side = std::min(AImage.width(), AImage.height());
    return AImage.copy((AImage.width() - side) / 2, (AImage.height() - side) / 2, side, side);
}

QString RecentTeamProjectText(const QString& APath)
{
    // A team project's file is named by its encoded title and IDs: the title stands for it.
    QString title = TEnterpriseFileManager::GetFileTitleName(APath).trimmed();
    // A name that yields no title falls back to the file name without its last extension, so the
    // braces are not left empty.
    if (title.isEmpty())
        title = QFileInfo(APath).completeBaseName();
    return QStringLiteral("{ ") + title + QStringLiteral(" }");
}

// Gives the text of a recent row. Team projects are shown by title in braces, and other project
// files lose their extension.
QString RecentProjectRowText(const QString& APath)
{
    const QString name = QFileInfo(APath).fileName().trimmed();
    if (IsTeamProjectFile(APath))
        return RecentTeamProjectText(APath);
    // Only the part after the last dot goes: "Plan.v2.wf" becomes "Plan.v2". A name without a dot,
    // such as "mywf", is kept whole, as is one with another ending.
    if (name.endsWith(QLatin1String("wf"), Qt::CaseInsensitive) && name.contains(QLatin1Char('.')))
        return name.left(name.lastIndexOf(QLatin1Char('.'))).trimmed();
    return name;
}

namespace {
// A recent project's row: its name cut with an ellipsis where the row is narrower than it
// (the row's hint names the file whole).
class TRecentRow : public QLabel {
public:
    TRecentRow(const QString& AName, QWidget* AParent) : QLabel(AName, AParent), FName(AName) {}
    // A plain label asks for the full width of its text as its minimum; a minimum of 1 lets the
    // layout make the row narrower than the name, so that the ellipsis can come in.
    QSize minimumSizeHint() const override { return {1, QLabel::minimumSizeHint().height()}; }

protected:
    void resizeEvent(QResizeEvent* AEvent) override
    {
        QLabel::resizeEvent(AEvent);
        // Cut afresh from the full name each time, not from the text on show, so the name grows
        // back when the row widens.
        setText(fontMetrics().elidedText(FName, Qt::ElideRight, contentsRect().width()));
    }

private:
    QString FName;
};
} // namespace

// ---- the page ----

TFrameStartup::TFrameStartup(const TStartupCommands& ACommands, QWidget* AParent)
    : QWidget(AParent), FCommands(ACommands)
{
    // The order of the steps counts: SetTexts and the history list use widgets that BuildLayout
    // creates, and the observers are registered last, so that no message reaches a half-built
    // page.
    setObjectName(QStringLiteral("FrameStartup"));
    setAutoFillBackground(true);
    FBlogInfoManager = std::make_unique<TBlogInfoManager>();
    // A child of the page, so it is destroyed with it. The blog request and the picture download
    // are both tied to this object.
    FBlogRequestOwner = new QObject(this);
    BuildLayout();
    SetTexts();
    RefreshHistoryProjectList();
    connect(GetLanguageNotifier(), &TLanguageNotifier::LanguageChanged, this, [this] { SetTexts(); });
    HistoryProjectManager()->Observable()->RegObserver(this);
    if (UserManager())
        UserManager()->Observable()->RegObserver(this);
}

TFrameStartup::~TFrameStartup()
{
    // Undoes the registrations of the constructor; the observables would otherwise be left with a
    // pointer to a destroyed page.
    HistoryProjectManager()->Observable()->UnRegObserver(this);
    if (UserManager())
        UserManager()->Observable()->UnRegObserver(this);
}

QString TFrameStartup::DemoProjectFile()
{
    return QDir(GetDemoFolder()).filePath(QStringLiteral("Demo.wf"));
}

void TFrameStartup::BuildLayout()
{
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(60, 40, 60, 40);
    outer->setSpacing(40);

    // Left: the project commands under the personal and collaboration tabs, then help.
    auto* left = new QWidget(this);
    left->setObjectName(QStringLiteral("Lay_Left"));
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    // Tab 0 is the personal one and tab 1 the team one. SetTexts, SelectTab and the stored
    // StartupProjectTypeIndex all count on this order.
    FTabs = new QTabBar(left);
    FTabs->setObjectName(QStringLiteral("Tab_Collaboration"));
    FTabs->addTab(QString());
    FTabs->addTab(QString());
    FTabs->setDrawBase(true);
    FTabs->setStyleSheet(QStringLiteral("QTabBar::tab { background: transparent; border: 1px solid #E0E0E0; "
                                        "padding: 6px 14px; } QTabBar::tab:selected { background: #E0E0E0; }"));
    leftLayout->addWidget(FTabs);
    const auto button = [](QWidget* AParent, const char* AName) {
        auto* b = new QPushButton(AParent);
        b->setObjectName(QString::fromLatin1(AName));
        b->setMinimumHeight(36);
        return b;
    };
    FPersonal = new QWidget(left);
    FPersonal->setObjectName(QStringLiteral("Lay_PersonalProject"));
    auto* personal = new QHBoxLayout(FPersonal);
    personal->setContentsMargins(0, 10, 0, 10);
    FBtnNewPersonal = button(FPersonal, "Btn_NewPersonal");
    FBtnOpenPersonal = button(FPersonal, "Btn_OpenPersonal");
    personal->addWidget(FBtnNewPersonal);
    personal->addWidget(FBtnOpenPersonal);
    personal->addStretch(1);
    FCollaboration = new QWidget(left);
    FCollaboration->setObjectName(QStringLiteral("Lay_CollaborationProject"));
    auto* collaboration = new QHBoxLayout(FCollaboration);
    collaboration->setContentsMargins(0, 10, 0, 10);
    FBtnNewCollaboration = button(FCollaboration, "Btn_NewCollaboration");
    FBtnOpenCollaboration = button(FCollaboration, "Btn_OpenCollaboration");
    FBtnTeamManager = button(FCollaboration, "Btn_TeamManager");
    collaboration->addWidget(FBtnNewCollaboration);
    collaboration->addWidget(FBtnOpenCollaboration);
    collaboration->addWidget(FBtnTeamManager);
    collaboration->addStretch(1);
    leftLayout->addWidget(FPersonal);
    leftLayout->addWidget(FCollaboration);

    // The help links open the addresses their tags hold.
    for (const char* name : {"Lab_popup_help", "Lab_stack_help", "Lab_scroll_page_help", "Lab_Tutorial",
                             "Lab_Team_Help", "Lab_SampleProjects"}) {
        QLabel* link = LinkLabel(left, name);
        link->installEventFilter(this);
        leftLayout->addWidget(link);
        // The position in this list pairs a link with its text and address in SetTexts, whatever
        // the object name, so a link added or moved here needs the same change there.
        FLinks << link;
    }
    leftLayout->addStretch(1);
    FVideo = new QWidget(left);
    FVideo->setObjectName(QStringLiteral("Lay_Video"));
    leftLayout->addWidget(FVideo);
    FBlog = new QWidget(left);
    FBlog->setObjectName(QStringLiteral("Lay_Blog"));
    FBlog->setCursor(Qt::PointingHandCursor);
    // The picture and the texts inside are plain labels, which leave mouse events to their parent,
    // so a click on them arrives here too.
    FBlog->installEventFilter(this);
    auto* blog = new QHBoxLayout(FBlog);
    FImgBlog = new QLabel(FBlog);
    FImgBlog->setObjectName(QStringLiteral("Img_Blog"));
    FImgBlog->setFixedSize(80, 80);
    FImgBlog->setScaledContents(true);
    auto* blogText = new QVBoxLayout;
    FTxtBlogTitle = new QLabel(FBlog);
    FTxtBlogTitle->setObjectName(QStringLiteral("Txt_BlogTitle"));
    FTxtBlogComments = new QLabel(FBlog);
    FTxtBlogComments->setObjectName(QStringLiteral("Txt_BlogComments"));
    FTxtBlogComments->setWordWrap(true);
    blogText->addWidget(FTxtBlogTitle);
    blogText->addWidget(FTxtBlogComments);
    blog->addWidget(FImgBlog);
    blog->addLayout(blogText, 1);
    FBlog->hide();
    leftLayout->addWidget(FBlog);
    FTxtVersion = new QLabel(left);
    FTxtVersion->setObjectName(QStringLiteral("Txt_Version"));
    FTxtVersion->setStyleSheet(QStringLiteral("color: #999999;"));
    leftLayout->addWidget(FTxtVersion);
    outer->addWidget(left, 1);

    // Right: the recent projects and the demo.
    auto* right = new QWidget(this);
    right->setObjectName(QStringLiteral("Lay_Right"));
    // The fixed width bounds the recent rows: longer names are cut, and the left side takes the
    // rest of the window.
    right->setFixedWidth(400);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    FLabRecent = new QLabel(right);
    FLabRecent->setObjectName(QStringLiteral("Lab_recent"));
    QFont bold = FLabRecent->font();
    bold.setBold(true);
    FLabRecent->setFont(bold);
    rightLayout->addWidget(FLabRecent);
    FHistory = new QWidget(right);
    FHistory->setObjectName(QStringLiteral("Lay_History"));
    FHistoryLayout = new QVBoxLayout(FHistory);
    FHistoryLayout->setContentsMargins(0, 0, 0, 0);
    FHistoryLayout->setSpacing(0);
    rightLayout->addWidget(FHistory);
    rightLayout->addStretch(1);
    FDemo = new QWidget(right);
    FDemo->setObjectName(QStringLiteral("Lay_Demo"));
    FDemo->setFixedWidth(200);
    auto* demo = new QHBoxLayout(FDemo);
    demo->setContentsMargins(0, 0, 0, 0);
    FTxtOpenDemo = LinkLabel(FDemo, "Txt_OpenDemo");
    FTxtOpenDemo->installEventFilter(this);
    auto* close = new QPushButton(QStringLiteral("×"), FDemo);
    close->setObjectName(QStringLiteral("Btn_DemoClose"));
    close->setFlat(true);
    close->setFixedSize(20, 20);
    demo->addWidget(FTxtOpenDemo, 1);
    demo->addWidget(close);
    rightLayout->addWidget(FDemo);
    outer->addWidget(right);

    // The row menu and the open menu.
    FRowMenu = new QMenu(this);
    FRowMenu->setObjectName(QStringLiteral("PopupMenu1"));
    FMemOpenProject = FRowMenu->addAction(QString());
    FMemOpenProject->setObjectName(QStringLiteral("Mem_OpenProject"));
    FMemOpenDir = FRowMenu->addAction(QString());
    FMemOpenDir->setObjectName(QStringLiteral("Mem_OpenDir"));
    FMemRemoveProject = FRowMenu->addAction(QString());
    FMemRemoveProject->setObjectName(QStringLiteral("Mem_RemoveProject"));
    FRowMenu->addSeparator();
    FMemCleanAll = FRowMenu->addAction(QString());
    FMemCleanAll->setObjectName(QStringLiteral("Mem_CleanAll"));
    FOpenMenu = new QMenu(this);
    FOpenMenu->setObjectName(QStringLiteral("Pop_OpenProject"));
    FMuLocal = FOpenMenu->addAction(QString());
    FMuLocal->setObjectName(QStringLiteral("Mu_Local"));
    FMuCloud = FOpenMenu->addAction(QString());
    FMuCloud->setObjectName(QStringLiteral("Mu_Cloud"));
    QAction* separator = FOpenMenu->addSeparator();
    separator->setObjectName(QStringLiteral("Mu_Sp_Open"));
    separator->setVisible(false);
    // The sample projects of the template service (the entry shows where a window offers them).
    FMuSamples = FOpenMenu->addAction(QString());
    FMuSamples->setObjectName(QStringLiteral("Mu_Samples"));
    // Decided once, from the callbacks given to the constructor.
    FMuSamples->setVisible(bool(FCommands.SampleProjects));

    // Wraps a callback that may be empty, since calling an empty std::function throws. The
    // callback is copied while the page is built; the handlers for new projects and for opening a
    // given project read FCommands at the click instead.
    const auto call = [](const std::function<void()>& AProc) {
        return [AProc] {
            if (AProc)
                AProc();
        };
    };
    // Connected only after the tabs were added. Adding the first tab already makes it current and
    // emits currentChanged(0), which would store 0 as the start tab before SetTexts has read the
    // saved one.
    connect(FTabs, &QTabBar::currentChanged, this, [this](int AIndex) { SelectTab(AIndex); });
    connect(FBtnNewPersonal, &QPushButton::clicked, this, [this] {
        if (FCommands.NewProject)
            FCommands.NewProject(TWireProjectType::ptPersonalProject);
    });
    connect(FBtnNewCollaboration, &QPushButton::clicked, this, [this] {
        if (FCommands.NewProject)
            FCommands.NewProject(TWireProjectType::ptTeamProject);
    });
    connect(FBtnOpenPersonal, &QPushButton::clicked, this, [this] { ShowOpenMenu(FBtnOpenPersonal); });
    connect(FBtnOpenCollaboration, &QPushButton::clicked, this, call(FCommands.TeamProjects));
    connect(FBtnTeamManager, &QPushButton::clicked, this, call(FCommands.TeamMembers));
    connect(FMuLocal, &QAction::triggered, this, call(FCommands.OpenProjectFile));
    connect(FMuCloud, &QAction::triggered, this, call(FCommands.CloudProjects));
    connect(FMuSamples, &QAction::triggered, this, call(FCommands.SampleProjects));
    connect(close, &QPushButton::clicked, FDemo, &QWidget::hide);
    // The entries of the row menu act on FMenuRow, which ShowRowMenu sets before the menu opens.
    connect(FMemOpenProject, &QAction::triggered, this, [this] {
        if (FMenuRow && FCommands.OpenProject)
            FCommands.OpenProject(FMenuRow->property(KPathProperty).toString());
    });
    connect(FMemOpenDir, &QAction::triggered, this, [this] {
        if (FMenuRow)
            ShowInExplorer(FMenuRow->property(KPathProperty).toString());
    });
    connect(FMemRemoveProject, &QAction::triggered, this, [this] {
        // Changes the history only. The rows on the page are rebuilt when a history message
        // reaches DoObserverNotify.
        if (FMenuRow)
            HistoryProjectManager()->Clean(FMenuRow->property(KPathProperty).toString());
    });
    connect(FMemCleanAll, &QAction::triggered, this, [] { HistoryProjectManager()->CleanAll(); });
}

void TFrameStartup::SetTexts()
{
    FTabs->setTabText(0, MessageTexts[msgProjectTypePersonal]);
    FTabs->setTabText(1, MessageTexts[msgProjectTypeTeam]);
    FBtnNewPersonal->setText(MessageTexts[msgMainNewProject]);
    FBtnNewCollaboration->setText(MessageTexts[msgMainNewProject]);
    FBtnOpenPersonal->setText(MessageTexts[msgMainOpenProject]);
    FBtnOpenCollaboration->setText(MessageTexts[msgMainOpenProject]);
    FBtnTeamManager->setText(MessageTexts[msgEnterpriseTeamManagerHint]);
    // English gets wider buttons, 160 against 130 pixels; without a language manager the narrower
    // width is used.
    const int width = LanguageManager() && LanguageManager()->CurrentLocale() == mslEnglish ? 160 : 130;
    FBtnNewPersonal->setFixedWidth(width);
    FBtnNewCollaboration->setFixedWidth(width);
    FMemOpenProject->setText(MessageTexts[msgMainOpenProject]);
    FMemOpenDir->setText(MessageTexts[msgStartupMenuOpenDir]);
    FMemRemoveProject->setText(MessageTexts[msgStartupMenuRemoveProject]);
    FMemCleanAll->setText(MessageTexts[msgStartupMenuClearAll]);
    FLabRecent->setText(MessageTexts[msgMainRecentProject]);
    FTxtOpenDemo->setText(MessageTexts[msgStartupOpenDemo]);
    FMuLocal->setText(MessageTexts[msgStartupOpenProjectFromLocal] + QStringLiteral("..."));
    FMuSamples->setText(MessageTexts[msgStartupOpenProjectFromExamples] + QStringLiteral("..."));
    FMuCloud->setText(MessageTexts[msgStartupOpenCloudProject] + QStringLiteral("..."));
    // In the order in which BuildLayout fills FLinks, because the loop below pairs the two lists
    // by index and stops at the end of the shorter one.
    const QList<std::pair<TWireMessageID, QString>> links = {
        { msgStartupHelpPopup, WireAddress(TWireAddress::HelpBase) + QStringLiteral("/popup-panel") },
        { msgStartupHelpContentPanel, WireAddress(TWireAddress::HelpBase) + QStringLiteral("/repeater") },
        { msgStartupHelpFormatPainter, WireAddress(TWireAddress::HelpBase) + QStringLiteral("/auto-fill") },
        { msgTutorials, WireAddress(TWireAddress::HelpBase) + QStringLiteral("/tutorials") },
        { msgStartupWhatNew, WireAddress(TWireAddress::HelpBase) + QStringLiteral("/whats-new") },
        // The same samples page as the logo menu's samples entry.
        { msgStartupSampleProjets, WireAddress(TWireAddress::Sample) },
    };
    for (int i = 0; i < FLinks.size() && i < links.size(); ++i) {
        FLinks[i]->setText(MessageTexts[links[i].first]);
        // The event filter reads the address from this property when the link is clicked.
        FLinks[i]->setProperty("tagString", links[i].second);
    }
    FVideo->show();
    FBlog->hide();
    FTxtVersion->setText(ClientVersion());
    // Brings a stored index into the range of the two tabs: -1 becomes 0 and 5 becomes 1.
    const int tab = std::clamp(GetAppOption()->StartupProjectTypeIndex, 0, 1);
    FTabs->setCurrentIndex(tab);
    // The tab bar emits currentChanged only when the index really changes. A stored 0 on a new
    // page would emit nothing and leave both panels visible, hence the direct call; when the
    // signal did come, the second run sets the same state again.
    SelectTab(tab);
}

void TFrameStartup::SelectTab(int AIndex)
{
    // QTabBar reports -1 when no tab is current; that must not be stored or hide both panels.
    if (AIndex < 0)
        return;
    FPersonal->setVisible(AIndex == 0);
    FCollaboration->setVisible(AIndex == 1);
    GetAppOption()->StartupProjectTypeIndex = AIndex;
}

QList<QLabel*> TFrameStartup::HistoryRows() const
{
    // Every label directly inside FHistory counts as a row and is deleted on a refresh, so nothing
    // else that is a QLabel may be placed there.
    return FHistory->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly);
}

void TFrameStartup::RefreshHistoryProjectList()
{
    // Deleted at once, not later: HistoryRows goes by the children of FHistory and would still
    // find old rows waiting for deletion. This must therefore not run from inside an event of one
    // of the rows.
    for (QLabel* row : HistoryRows())
        delete row;
    // Counts the rows made, not the paths looked at, so a missing file does not use up a place:
    // with the first of three files gone, the other two still give two rows.
    int count = 0;
    for (const QString& path : HistoryProjectManager()->HistoryList()) {
        if (count >= KMaxRecentRows)
            break;
        // Missing files stay in the list but take no row.
        if (!QFileInfo(path).isFile())
            continue;
        auto* row = new TRecentRow(RecentProjectRowText(path), FHistory);
        row->setObjectName(QStringLiteral("HistoryRow"));
        row->setProperty(KPathProperty, path);
        row->setFixedHeight(26);
        row->setMinimumWidth(1);
        row->setCursor(Qt::PointingHandCursor);
        row->setAttribute(Qt::WA_Hover);
        row->setStyleSheet(QStringLiteral("QLabel { color: #000000; } QLabel:hover { color: #FE4066; }"));
        // The hint gives the full path, which tells apart projects of the same name in different
        // folders.
        row->setToolTip(path);
        row->setContextMenuPolicy(Qt::DefaultContextMenu);
        row->installEventFilter(this);
        FHistoryLayout->addWidget(row);
        ++count;
    }
}

void TFrameStartup::ShowRowMenu(QLabel* ARow, const QPoint& AGlobalPos)
{
    // Set before the menu opens, because popup returns at once and the chosen entry reads the row
    // later.
    FMenuRow = ARow;
    // A team project's entry does not offer to open its folder. The visibility is set on every
    // call, as all rows share one menu.
    FMemOpenDir->setVisible(!IsTeamProjectFile(ARow->property(KPathProperty).toString()));
    FRowMenu->popup(AGlobalPos);
}

void TFrameStartup::ShowOpenMenu(QWidget* AButton)
{
    // The point (0, height) is the lower left corner of the button, so the menu drops down just
    // below it.
    FOpenMenu->popup(AButton->mapToGlobal(QPoint(0, AButton->height())));
}

void TFrameStartup::OpenDemo()
{
    const QString demo = DemoProjectFile();
    if (QFileInfo(demo).isFile()) {
        if (FCommands.OpenProject)
            FCommands.OpenProject(demo);
        return;
    }
    // The text is copied first, as replace changes the string it is called on; "%s" gives way to
    // the bare file name, Demo.wf.
    TAlert::Ok(QString(MessageTexts[msgProjectFileNotFound]).replace(QLatin1String("%s"), QFileInfo(demo).fileName()));
}

bool TFrameStartup::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    // One filter serves the recent rows, the demo link, the blog panel and the help links. Rows
    // are known by their parent, the others by pointer. Returning true ends the handling of the
    // event; what is not dealt with here goes on to QWidget.
    auto* label = qobject_cast<QLabel*>(AWatched);
    if (AEvent->type() == QEvent::ContextMenu && label && label->parent() == FHistory) {
        ShowRowMenu(label, static_cast<QContextMenuEvent*>(AEvent)->globalPos());
        return true;
    }
    // Past this point there are only releases of the left button, so the cast to a mouse event
    // below is valid.
    if (AEvent->type() != QEvent::MouseButtonRelease
        || static_cast<QMouseEvent*>(AEvent)->button() != Qt::LeftButton)
        return QWidget::eventFilter(AWatched, AEvent);
    if (label && label->parent() == FHistory) {
        // Opened a moment later: the row may go with the page when the project opens.
        const QString path = label->property(KPathProperty).toString();
        QPointer<TFrameStartup> self(this);
        // The path was copied out of the row, so the row may be deleted before the timer fires.
        // With the page as context, the call is dropped if the page itself has gone.
        QTimer::singleShot(20, this, [self, path] {
            if (self && self->FCommands.OpenProject)
                self->FCommands.OpenProject(path);
        });
        return true;
    }
    if (AWatched == FTxtOpenDemo) {
        OpenDemo();
        return true;
    }
    if (AWatched == FBlog) {
        // A click without an address opens nothing but still counts as handled.
        if (!FBlogURL.isEmpty())
            ShellOpenEx(FBlogURL, false);
        return true;
    }
    if (label && FLinks.contains(label)) {
        const QString target = label->property("tagString").toString();
        if (!target.isEmpty())
            ShellOpenEx(target, false);
        return true;
    }
    return QWidget::eventFilter(AWatched, AEvent);
}

void TFrameStartup::DoObserverNotify(TMessageBase* AMessage)
{
    if (dynamic_cast<THistoryProjectChangeMessage*>(AMessage)) {
        // While the page is hidden its rows stay as they are until RefreshHistoryProjectList runs
        // again.
        if (isVisible())
            RefreshHistoryProjectList();
    } else if (dynamic_cast<TUserInfoMessage*>(AMessage)) {
        DoUserLogin();
    }
}

// ---- blog ----

void TFrameStartup::DoUserLogin()
{
    // User messages can come more than once. After the first request FIsShowBlog stays set, so
    // later ones do not fetch another article, and a message that leaves no user signed in is
    // ignored.
    if (FIsShowBlog || SignedInToken().isEmpty())
        return;
    RequestBlog();
}

void TFrameStartup::RefreshBlogInfo(bool AFirstTime)
{
    // The first call gets by without the network and shows what is stored, as does a call with
    // nobody signed in. Other calls send a request even if one was made before.
    if (AFirstTime || SignedInToken().isEmpty()) {
        ShowCachedItem();
        return;
    }
    RequestBlog();
}

void TFrameStartup::RequestBlog()
{
    // Set before sending, so that a user message arriving while the reply is awaited does not
    // start a second request.
    FIsShowBlog = true;
    QPointer<TFrameStartup> self(this);
    TServiceClient::Send(FBlogRequestOwner,
                         TServiceRequest(TWireAddress::RandomArticle)
                             .Auth(TServiceAuth::None)
                             .Query(QStringLiteral("Token"), SignedInToken())
                             .Busy(false),
                         [self](const TServiceResult& AResult) {
                             // The reply may come after the page has been destroyed, so the
                             // guarded pointer is checked before anything is touched.
                             if (!self)
                                 return;
                             if (!AResult.Succeeded() || !AResult.Payload.is_object()) {
                                 self->ShowCachedItem();
                                 return;
                             }
                             self->FBlogURL = JsonText(AResult.Payload, "URL");
                             self->FBlogTitle = JsonText(AResult.Payload, "title");
                             self->FBlogComments = JsonText(AResult.Payload, "description");
                             self->FBlogImageURL = JsonText(AResult.Payload, "image");
                             // The cache gets the path of the local picture file, not the address
                             // on the server. It is saved before the download starts, so a failed
                             // download finds this new item in ShowCachedItem.
                             self->FBlogInfoManager->Save(self->FBlogTitle, self->FBlogComments, BlogPictureFileName(),
                                                          self->FBlogURL);
                             // The new title and description are only held in the fields so far;
                             // they reach the labels together with the picture.
                             self->DownloadBlogPicture();
                         });
}

void TFrameStartup::DownloadBlogPicture()
{
    // Both handlers are set before Start, so an early end cannot miss them, and each checks that
    // the page still exists.
    auto* download = new TFileDownloader(FBlogImageURL);
    download->AddParameter(QStringLiteral("clientversion"), ClientVersion());
    download->SetSavePath(BlogPictureFileName());
    // Kept only when it is a picture of a picture's weight.
    ExpectPicture(download);
    download->AddFreeNotifySelf(FBlogRequestOwner);
    QPointer<TFrameStartup> self(this);
    download->OnCompleteProc = [self] {
        // Completion without a file in place changes nothing on the page.
        if (self && QFileInfo::exists(BlogPictureFileName()))
            self->ShowDownloadedPicture();
    };
    download->OnFailedProc = [self] {
        if (self)
            self->ShowCachedItem();
    };
    download->Start();
}

void TFrameStartup::ShowCachedItem()
{
    const TBlogItem& cached = FBlogInfoManager->LastServerItem();
    // A cache file without a language attribute gives an empty language and so leads to the
    // built-in item.
    if (cached.Language != QLatin1String("en")) {
        ShowDefaultItem();
    } else if (!cached.ImageURL.isEmpty()) {
        // The fields are filled first because ShowDownloadedPicture takes the title and
        // description from them.
        FBlogURL = cached.URL;
        FBlogTitle = cached.Title;
        FBlogComments = cached.Description;
        FBlogImageURL = cached.ImageURL;
        ShowDownloadedPicture();
    } else if (!FBlogInfoManager->DefaultItem().ImageURL.isEmpty()) {
        ShowDefaultItem();
    }
}

void TFrameStartup::ShowDefaultItem()
{
    const TBlogItem& item = FBlogInfoManager->DefaultItem();
    // The name becomes a resource path, here ":/Resource_images_blog_logo", so this item needs
    // neither the network nor the temporary folder.
    FBlogImage = QImage(QStringLiteral(":/") + item.ImageURL);
    FImgBlog->setPixmap(QPixmap::fromImage(FBlogImage));
    FBlogTitle = item.Title;
    FBlogComments = item.Description;
    FTxtBlogTitle->setText(FBlogTitle);
    FTxtBlogComments->setText(FBlogComments);
    FBlogURL = item.URL;
    FBlog->update();
}

void TFrameStartup::ShowDownloadedPicture()
{
    const QString file = BlogPictureFileName();
    // The picture lies in the temporary folder and may be gone although the cached item is still
    // there; the whole built-in item is then shown, replacing the fields the caller has set.
    if (!QFileInfo::exists(file)) {
        ShowDefaultItem();
        return;
    }
    const QImage picture(file);
    // A file that cannot be decoded as a picture leaves the previous picture and texts on the
    // labels.
    if (!picture.isNull()) {
        FBlogImage = CentredSquare(picture);
        FImgBlog->setPixmap(QPixmap::fromImage(FBlogImage));
        FTxtBlogTitle->setText(FBlogTitle);
        FTxtBlogComments->setText(FBlogComments);
    }
    FBlog->update();
}
