// Style libraries shared between two users through their windows against the real
// stand-in on loopback. Editor A (Ann) is the window of this process; editor B (Bob) is a
// second process with its own home and data folders and its own window. A makes a
// library, saves a style into it, uploads it from the library list and shares it with B,
// a member of A's team picked in the share dialog; B's sync brings it and B applies the
// style; A replaces the style and syncs, B syncs and has the new one; both add styles and
// sync, and both end with every style; A unshares and B's library list marks the library
// as gone.
#include "SecondEditorProcess.h"
#include "StyleEditorDriver.h"
#include "WindowTestSupport.h"
#include "support/AccountFixture.h"

#include "Libs/KvComs/UAppStatus.h"
#include "PCommon/Pages/UWirePages.h"
#include "Tavren/Tavren.AppFolders.h"
#include "cloud/personal/UCloudUtils.h"

#include <QJsonArray>

// A namespace of its own: the drivers' names stay out of the files built beside this one.
namespace stylecloudtest {

using namespace styledriver;
using namespace secondeditor;

namespace {

const char* const KStyleEditorVariable = "WIREFOLD_STYLE_SECOND_EDITOR";
const char* const KStyleEditorHostVariable = "WIREFOLD_STYLE_SECOND_EDITOR_HOST";
const QString KLibrary = QStringLiteral("Team look");

// A new web project in the file, opened in the window, with buttons of the given colours
// on its first page; the page view focused as after the user clicked into it.
bool OpenButtonsProject(TFrm_Main* AWindow, const QString& AFile, const QList<quint32>& AColors)
{
    {
        TProjectManager manager;
        IProjectEvents listener;   // agrees to every save
        manager.Events()->RegisterEvents(&listener);
        TWireProjectParams params;
        params.Create(TWirePlatform::WtWeb, QSizeF());
        params.FDefaultPageSize = QSize(1000, 600);
        if (!manager.CreateNew(nullptr, nullptr, params) || !manager.SaveAsTo(AFile))
            return false;
    }
    AWindow->OpenProjectFromFile(AFile, true);
    if (!AWindow->Parts().PageWorker)
        return false;
    PlaceButtons(AWindow, AColors);
    AWindow->activateWindow();
    QApplication::setActiveWindow(AWindow);
    AWindow->Parts().PageWorkArea->viewport()->setFocus();
    QApplication::processEvents();
    return QTest::qWaitForWindowActive(AWindow);
}

std::unique_ptr<TFrm_Main> OpenWindow()
{
    auto window = std::make_unique<TFrm_Main>();
    window->Initialize();
    window->resize(1280, 800);
    window->show();
    EXPECT_TRUE(testsupport::waitUntil([] { return IsFirstShowDone(); }, 20000));
    return window;
}

// The second editor's side: signs in, opens its window on a project of buttons, and
// carries out the style commands its parent writes.
class StyleSecondEditor : public ::testing::Test {
public:
    void TestBody() override
    {
        const QString folder = PrepareSecondEditorSide(KStyleEditorVariable, KStyleEditorHostVariable);
        std::unique_ptr<TFrm_Main> window;
        ServeCommands(folder, [&](const QStringList& words) {
            const QString rest = words.mid(1).join(QLatin1Char(' '));
            QJsonObject reply;
            if (words[0] == QLatin1String("signin") && words.size() == 3) {
                reply[QStringLiteral("ok")] = SignInThroughManager(words[1], words[2]).ok;
                window = OpenWindow();
                reply[QStringLiteral("opened")] = OpenButtonsProject(window.get(), folder + QStringLiteral("/Page.wf"),
                                                                     {0xFF000000u, 0xFF000000u, 0xFF8E44ADu});
            } else if (words[0] == QLatin1String("syncall")) {
                reply[QStringLiteral("text")] = SyncAll(window.get());
            } else if (words[0] == QLatin1String("choose")) {
                reply[QStringLiteral("ok")] = ChooseLibrary(window.get(), rest);
            } else if (words[0] == QLatin1String("apply") && words.size() == 3) {
                reply[QStringLiteral("color")] = double(ApplyStyle(window.get(), words[1], words[2]));
            } else if (words[0] == QLatin1String("save") && words.size() == 2) {
                reply[QStringLiteral("style")] = SaveStyle(window.get(), words[1]);
            } else if (words[0] == QLatin1String("tiles") && words.size() == 2) {
                reply[QStringLiteral("ok")] = ClickCom(window.get(), words[1]);
                reply[QStringLiteral("tiles")] = QJsonArray::fromStringList(TileStyleIDs(window.get()));
            } else if (words[0] == QLatin1String("state")) {
                WithLibraryList(window.get(), [&](TFormComStyleLibrarys* AForm) {
                    const TRowState state = RowState(AForm, rest);
                    reply[QStringLiteral("found")] = state.Found;
                    reply[QStringLiteral("color")] = double(state.Color);
                    reply[QStringLiteral("struck")] = state.StruckOut;
                });
            } else if (words[0] == QLatin1String("quit")) {
                window.reset();
            } else {
                ADD_FAILURE() << "unknown command " << words.join(QLatin1Char(' ')).toStdString();
            }
            return reply;
        });
    }
};

// Registered only in the process started as the second editor.
const bool KStyleEditorRegistered = RegisterSecondEditorTest(KStyleEditorVariable, "StyleSecondEditor",
                                                             []() -> ::testing::Test* { return new StyleSecondEditor; });

} // namespace

class StyleCloudWindowTest : public AccountTest {
protected:
    void SetUp() override
    {
        AccountTest::SetUp();
        if (HasFatalFailure())
            return;
        EnsureWindowEnvironment();
        ReleaseAppStatusManager();
        TComStyleLibraryManager::FreeInstance();
        QDir(GetComStyleLibrarysFolder() + UserFolderKey(QStringLiteral("ann@example.com"))).removeRecursively();
        GetAppOption()->GetComStyleLibrary()->GetLastUsedLibrary()->Clear();
        const std::int64_t ann = Accounts()->AddUser("ann@example.com", "ann-pw-1", "Ann");
        const std::int64_t bob = Accounts()->AddUser("bob@example.com", "bob-pw-1", "Bob");
        // Styles are shared with members of one's team.
        SeedTeamProject(Accounts(), "P-styles", {{ann, "owner"}, {bob, "member"}});
        ASSERT_TRUE(SignIn("ann@example.com", "ann-pw-1").ok);
        FWindow = OpenWindow();
        ASSERT_TRUE(OpenButtonsProject(W(), FFiles.file(QStringLiteral("Page.wf")),
                                       {0xFF2E8B57u, 0xFF000000u, 0xFFD35400u, 0xFF1ABC9Cu}));
    }
    void TearDown() override
    {
        FEditorB.reset();
        FWindow.reset();
        TComStyleLibraryManager::FreeInstance();
        ReleaseAppStatusManager();
        AccountTest::TearDown();
    }
    TFrm_Main* W() const { return FWindow.get(); }
    QJsonObject B(const QString& ACommand) { return FEditorB->Command(ACommand); }

    testsupport::TempFolder FFiles;
    std::unique_ptr<TFrm_Main> FWindow;
    std::unique_ptr<TSecondEditor> FEditorB;
};

TEST_F(StyleCloudWindowTest, AStyleLibrarySharedWithAnotherUserTravelsBothWaysUntilUnshared)
{
    // A: a library of its own with the look of B1 in it, uploaded from the list and
    // shared with Bob in the share dialog.
    ASSERT_TRUE(ClickCom(W(), QStringLiteral("B1")));
    ASSERT_TRUE(NewLibrary(W(), KLibrary));
    const QString a1 = SaveStyle(W(), QStringLiteral("B1"));
    ASSERT_FALSE(a1.isEmpty());
    WithLibraryList(W(), [&](TFormComStyleLibrarys* AForm) {
        EXPECT_EQ(RowState(AForm, KLibrary).Color, 0xFF003366u);   // only here so far
        ClickRow(AForm, KLibrary, "sync");
        EXPECT_EQ(RowState(AForm, KLibrary).Color, 0xFF33CC00u);
        WithShareDialog(AForm, KLibrary, [](TFrm_EnterpriseStyleShareDlg* ADialog) {
            EXPECT_EQ(ADialog->ShareCount(), 0);
            EXPECT_EQ(ShareTo(ADialog, QStringLiteral("bob@example.com")), QStringList({QStringLiteral("bob@example.com")}));
        });
        EXPECT_EQ(AForm->RecordOf(RowNamed(AForm, KLibrary))->SharedCount, 1);
    });

    // B: its sync brings the library; a click on the style's tile gives B2 its look.
    FEditorB = std::make_unique<TSecondEditor>(FServer->baseUrl(), KStyleEditorVariable, KStyleEditorHostVariable,
                                               "StyleSecondEditor.Run");
    const QJsonObject signedIn = B(QStringLiteral("signin bob@example.com bob-pw-1"));
    ASSERT_TRUE(signedIn.value(QStringLiteral("ok")).toBool());
    ASSERT_TRUE(signedIn.value(QStringLiteral("opened")).toBool());
    EXPECT_EQ(B(QStringLiteral("syncall")).value(QStringLiteral("text")).toString(), QStringLiteral("Sync complete."));
    ASSERT_TRUE(B(QStringLiteral("choose ") + KLibrary).value(QStringLiteral("ok")).toBool());
    EXPECT_EQ(quint32(B(QStringLiteral("apply %1 B2").arg(a1)).value(QStringLiteral("color")).toDouble()), 0xFF2E8B57u);

    // A replaces its style by the look of B3 and syncs; B's sync brings the change.
    ASSERT_TRUE(ClickCom(W(), QStringLiteral("B1")));
    ASSERT_TRUE(DeleteStyle(W(), a1));
    const QString a2 = SaveStyle(W(), QStringLiteral("B3"));
    ASSERT_FALSE(a2.isEmpty());
    EXPECT_EQ(SyncAll(W()), QStringLiteral("Sync complete."));
    EXPECT_EQ(B(QStringLiteral("syncall")).value(QStringLiteral("text")).toString(), QStringLiteral("Sync complete."));
    EXPECT_EQ(B(QStringLiteral("tiles B1")).value(QStringLiteral("tiles")).toArray(), QJsonArray({a2}));
    EXPECT_EQ(quint32(B(QStringLiteral("apply %1 B1").arg(a2)).value(QStringLiteral("color")).toDouble()), 0xFFD35400u);

    // Both add a style before either syncs: after two rounds both have every style.
    const QString b1 = B(QStringLiteral("save B3")).value(QStringLiteral("style")).toString();
    ASSERT_FALSE(b1.isEmpty());
    const QString a3 = SaveStyle(W(), QStringLiteral("B4"));
    ASSERT_FALSE(a3.isEmpty());
    EXPECT_EQ(B(QStringLiteral("syncall")).value(QStringLiteral("text")).toString(), QStringLiteral("Sync complete."));
    EXPECT_EQ(SyncAll(W()), QStringLiteral("Sync complete."));
    EXPECT_EQ(B(QStringLiteral("syncall")).value(QStringLiteral("text")).toString(), QStringLiteral("Sync complete."));
    QStringList all = {a2, a3, b1};
    all.sort();
    ASSERT_TRUE(ClickCom(W(), QStringLiteral("B2")));
    EXPECT_EQ(TileStyleIDs(W()), all);
    EXPECT_EQ(B(QStringLiteral("tiles B1")).value(QStringLiteral("tiles")).toArray(), QJsonArray::fromStringList(all));
    EXPECT_EQ(ApplyStyle(W(), b1, QStringLiteral("B2")), 0xFF8E44ADu);

    // A unshares; B's list marks the library as gone from the cloud.
    WithLibraryList(W(), [&](TFormComStyleLibrarys* AForm) {
        WithShareDialog(AForm, KLibrary, [](TFrm_EnterpriseStyleShareDlg* ADialog) {
            EXPECT_EQ(ADialog->ShareCount(), 1);
            EXPECT_EQ(Unshare(ADialog, QStringLiteral("bob@example.com")), 0);
        });
    });
    const QJsonObject state = B(QStringLiteral("state ") + KLibrary);
    EXPECT_TRUE(state.value(QStringLiteral("found")).toBool());
    EXPECT_EQ(quint32(state.value(QStringLiteral("color")).toDouble()), 0xFF990000u);
    EXPECT_TRUE(state.value(QStringLiteral("struck")).toBool());
    EXPECT_TRUE(FEditorB->Finish()) << "the second editor's own checks failed";
}

} // namespace stylecloudtest
