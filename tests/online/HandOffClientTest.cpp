// The hand-off client: the project tree read and searched level by level, the tree
// drop-down box, and the presenter's chain against the stand-in (sign-in, teams, projects,
// prototypes, remembered choices, uploads that send nothing for an unchanged file, the
// client header on every call and the bearer token on all but the sign-in).
#include "AccountService.h"
#include "HandOffRoutes.h"
#include "support/AccountFixture.h"

#include "PCommon/Consts/UWirefoldOptions.h"
#include "Tavren/Service/UHttpUtilsEx.h"
#include "online/UVexoControls.h"
#include "online/UVexoPresenter.h"

#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

namespace {

// [A(A1(A11), A2), B(B1)], with app sets marked by a leading "+".
TVexoProjectList SampleTree()
{
    // X carries no "type", so the parser must leave it out together with X1 below it; the search
    // cases further down rely on X1 being out of reach. A, A1 and B are app sets, while A11, A2
    // and B1 are plain projects.
    const TWireJson apps = TWireJson::parse(R"([
        {"_id":"A","name":"A","isAppSet":true,"type":"set","children":[
            {"_id":"A1","name":"A1","isAppSet":true,"type":"set","children":[{"_id":"A11","name":"A11","type":"app"}]},
            {"_id":"A2","name":"A2","type":"app"}]},
        {"_id":"B","name":"B","isAppSet":true,"type":"set","children":[{"_id":"B1","name":"B1","type":"app"}]},
        {"_id":"X","name":"no type","children":[{"_id":"X1","name":"X1","type":"app"}]}
    ])");
    return ParseVexoProjects(apps);
}

QStringList IDs(const std::vector<TVexoProject*>& AList)
{
    QStringList out;
    for (const TVexoProject* p : AList)
        out << p->ID;
    return out;
}

} // namespace

TEST(HandOffTree, ReadsTheTreeAndSkipsElementsWithoutAType)
{
    const TVexoProjectList tree = SampleTree();
    ASSERT_EQ(tree.size(), 2u);
    EXPECT_TRUE(tree[0]->IsAppSet);
    EXPECT_EQ(tree[0]->Children[1]->Name, QStringLiteral("A2"));
    EXPECT_FALSE(tree[0]->Children[1]->IsAppSet);
    // Each level in turn, a node's children after all the nodes of its own list.
    EXPECT_EQ(IDs(LevelOrder(tree)), QStringList({"A", "B", "A1", "A2", "A11", "B1"}));
}

TEST(HandOffTree, FindByWalksLevelByLevelAndNamesTheFirstProjectMetOnTheWay)
{
    const TVexoProjectList tree = SampleTree();
    // The walk is A, B, A1, A2, A11, B1. A11 is met after A2, the first node that is no app set,
    // so First is A2; looking for A2 itself leaves First empty, because the match is not counted.
    // A miss such as Z walks the whole tree and still reports A2.
    const struct {
        const char* ID;
        const char* Found;   // empty: none
        const char* First;   // the first project (no app set) before the match
    } cases[] = {{"A", "A", ""},       {"B", "B", ""},   {"A1", "A1", ""}, {"A2", "A2", ""},
                 {"A11", "A11", "A2"}, {"B1", "B1", "A2"}, {"Z", "", "A2"}, {"X1", "", "A2"}};
    for (const auto& c : cases) {
        // The pointer starts out non-null and useless. Where the match comes first, as with A,
        // FindBy must store null itself; if it left the value alone, the check below would follow
        // a bad pointer.
        TVexoProject* first = reinterpret_cast<TVexoProject*>(&first);   // must be overwritten
        TVexoProject* found = FindBy(tree, QString::fromLatin1(c.ID), &first);
        EXPECT_EQ(found ? found->ID : QString(), QString::fromLatin1(c.Found)) << c.ID;
        EXPECT_EQ(first ? first->ID : QString(), QString::fromLatin1(c.First)) << c.ID;
    }
}

TEST(HandOffTree, TheTransferFillsNinetyPercentRoundingHalvesToEven)
{
    // Ninety percent of 5 is 4.5 and goes down to 4, of 15 is 13.5 and goes up to 14, of 25 is
    // 22.5 and goes down to 22. Rounding halves upward would give 5 and 23 for the first and
    // third, so these inputs tell the two rules apart.
    const std::pair<int, int> cases[] = {{0, 0}, {5, 4}, {15, 14}, {25, 22}, {50, 45}, {55, 50}, {100, 90}};
    for (const auto& [given, shown] : cases)
        EXPECT_EQ(TVexoPersenter::TransferPercent(given), shown) << given;
}

namespace {

TTreeDataList Nodes(int ACount)
{
    TTreeDataList list;
    for (int i = 0; i < ACount; ++i) {
        auto node = std::make_unique<TTreeData>();
        node->Text = QStringLiteral("N%1").arg(i);
        list.push_back(std::move(node));
    }
    return list;
}

} // namespace

TEST(TreeViewComboBox, FlattensLevelByLevelAndSizesItsPopupByRows)
{
    TTreeDataList list;
    // The tree is A(A1(A11), A2), B. Each node gets its children before it is moved into its
    // parent, because the local pointer is null after std::move.
    auto a = std::make_unique<TTreeData>();
    a->Text = QStringLiteral("A");
    auto a1 = std::make_unique<TTreeData>();
    a1->Text = QStringLiteral("A1");
    auto a11 = std::make_unique<TTreeData>();
    a11->Text = QStringLiteral("A11");
    a1->Children.push_back(std::move(a11));
    a->Children.push_back(std::move(a1));
    auto a2 = std::make_unique<TTreeData>();
    a2->Text = QStringLiteral("A2");
    a->Children.push_back(std::move(a2));
    auto b = std::make_unique<TTreeData>();
    b->Text = QStringLiteral("B");
    list.push_back(std::move(a));
    list.push_back(std::move(b));
    QStringList order;
    for (const TTreeData* node : FlattenTreeData(list))
        order << node->Text;
    EXPECT_EQ(order, QStringList({"A", "B", "A1", "A2", "A11"}));

    TTreeViewComboBox box;
    // The heights fit 26 for each row plus 4: three rows give 3 * 26 + 4 = 82 and no rows give 4.
    // Fifteen rows give 264 = 10 * 26 + 4, as tall as ten rows would be, so the height is capped.
    const std::pair<int, int> heights[] = {{3, 82}, {15, 264}, {0, 4}};
    for (const auto& [count, height] : heights) {
        box.SetData(Nodes(count));
        EXPECT_EQ(box.PopupHeight(), height) << count;
    }
}

TEST(TreeViewComboBox, APickByTheUserReportsOnlyAChange)
{
    QWidget form;
    form.resize(300, 200);
    auto* box = new TTreeViewComboBox(&form);
    box->setGeometry(10, 10, 200, 26);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    box->SetData(Nodes(3));
    std::vector<QString> changes;
    box->OnChange = [&](TTreeViewComboBox*, TTreeData* ANode) { changes.push_back(ANode->Text); };
    box->SelectBy([](const TTreeDataList& AData) { return AData[1].get(); });
    EXPECT_EQ(box->Caption()->text(), QStringLiteral("N1"));
    EXPECT_TRUE(changes.empty());   // the program chose, not the user

    // Picks a row as a user would: a click on the box opens the popup, a click on the row closes
    // it. Both waits are needed because the popup may show and hide only after events have been
    // handled. visualItemRect() is in viewport coordinates, so the second click goes to the
    // viewport and not to the tree widget.
    const auto pick = [&](int ARow) {
        QTest::mouseClick(box, Qt::LeftButton);
        EXPECT_TRUE(testsupport::waitUntil([&] { return box->IsPopupVisible(); }, 5000));
        EXPECT_EQ(box->Popup()->height(), 82);
        QTreeWidget* tree = box->TreeView();
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, tree->visualItemRect(tree->topLevelItem(ARow)).center());
        EXPECT_TRUE(testsupport::waitUntil([&] { return !box->IsPopupVisible(); }, 5000));
    };
    pick(1);   // the chosen one: the popup closes, nothing reported
    EXPECT_TRUE(changes.empty());
    pick(2);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0], QStringLiteral("N2"));
    EXPECT_EQ(box->Selected()->Text, QStringLiteral("N2"));
    EXPECT_EQ(box->Caption()->text(), QStringLiteral("N2"));
    // New data frees the old nodes; the choice is made afresh.
    box->SetData(Nodes(2));
    EXPECT_EQ(box->Selected(), nullptr);
    EXPECT_TRUE(box->Caption()->text().isEmpty());
}

namespace {

// What the presenter asked of its view.
class TRecordingVexoView : public IVexoView {
public:
    // Refresh calls in the order they came, with "idle" added when a wait ends, so one list shows
    // both what was loaded and that the chain came to its end after it.
    QStringList Calls;
    QList<int> Progress;
    QString Notice, Error, UploadError, Success;
    bool Waiting = false;
    void RefreshTeamList() override { Calls << QStringLiteral("teams"); }
    void RefreshProjectList() override { Calls << QStringLiteral("projects"); }
    void RefreshSubProjectList() override { Calls << QStringLiteral("prototypes"); }
    void ShowUploadProgress(int APercent) override { Progress << APercent; }
    void ShowUploadSuccess(const QString& AText) override { Success = AText; }
    void ShowNotice(const QString& AText) override { Notice = AText; }
    void ShowUploadError(const QString& AText) override { UploadError = AText; }
    void ShowError(const QString& AText) override { Error = AText; }
    void ShowWaiting(bool AWaiting) override
    {
        Waiting = AWaiting;
        if (!AWaiting)
            Calls << QStringLiteral("idle");
    }
};

} // namespace

class HandOffPresenterTest : public AccountTest {
protected:
    void SetUp() override
    {
        AccountTest::SetUp();
        // A fatal failure in the base SetUp() returns from that function alone, so it has to be
        // asked for here before FServer and the accounts are used.
        if (HasFatalFailure())
            return;
        SetServiceAddress(TServiceAddress::saHandOffApiHost, FServer->baseUrl() + QStringLiteral("/vexo/api"));
        Ann = Accounts()->AddUser("ann@example.com", "secret1", "Ann");
        ASSERT_TRUE(SignIn(QStringLiteral("ann@example.com"), QStringLiteral("secret1")).ok);
        // The remembered choices belong to the program's options and outlive a presenter, which
        // the chain test builds on. They are cleared here so that a team chosen in one test does
        // not decide where the next one starts.
        TVexoData* data = GetAppOption()->GetVexoData();
        data->LastSelectedTeamID.clear();
        data->GetLastSelectProjectID()->Clear();
        ASSERT_TRUE(FFiles.isValid());
    }
    void TearDown() override
    {
        SetServiceAddress(TServiceAddress::saHandOffApiHost, QString());
        AccountTest::TearDown();
    }
    // A presenter that signed in and loaded every level.
    std::unique_ptr<TVexoPersenter> Opened(TRecordingVexoView& AView)
    {
        auto presenter = std::make_unique<TVexoPersenter>(&AView, &FOwner);
        // Just the call list is emptied. Texts and progress from an earlier presenter stay in the
        // view, so a test that reuses it must reset them itself.
        AView.Calls.clear();
        presenter->SignIn();
        EXPECT_TRUE(Settled(AView));
        return presenter;
    }
    // Waits until no step of the chain runs any more.
    bool Settled(TRecordingVexoView& AView)
    {
        // Events already queued are handled first, so that a step about to start can raise the
        // waiting flag or enter the service group before the two are looked at. Both must be clear
        // at the same moment for the chain to count as finished.
        QCoreApplication::processEvents();
        return testsupport::waitUntil([&] { return !AView.Waiting && TNetworkServiceGroup::Instance().Count() == 0; }, 10000);
    }
    QString File(const QByteArray& AContent)
    {
        // The name is fixed, so a second call overwrites the same file: a test changes the content
        // and uploads the path it already has. The QFile closes as the method returns, which puts
        // the content on disk before the caller uses the path.
        const QString path = FFiles.filePath(QStringLiteral("Shop.wf"));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(AContent);
        return path;
    }
    std::vector<StandInRequest> HandOffCalls() const
    {
        std::vector<StandInRequest> out;
        // rfind() with position 0 can match at the start alone, so this keeps the requests whose
        // path begins with the hand-off prefix and drops those to the account service, which
        // shares the server.
        for (const StandInRequest& r : FServer->recorded())
            if (r.path.rfind("/vexo/api/", 0) == 0)
                out.push_back(r);
        return out;
    }

    QObject FOwner;
    QTemporaryDir FFiles;
    std::int64_t Ann = 0;
};

TEST_F(HandOffPresenterTest, TheChainLoadsEveryLevelAndRemembersTheChoicesPerTeam)
{
    const std::string acme = handoff::AddTeam(*Accounts(), Ann, "Acme");
    const std::string beta = handoff::AddTeam(*Accounts(), Ann, "Beta");
    // Acme holds the app set Web with Shop inside, and Blog beside Web; Beta holds News. The last
    // argument marks an app set, the one before the name is the set to put the entry in.
    const std::string set = handoff::AddApp(*Accounts(), acme, {}, "Web", true);
    const std::string shop = handoff::AddApp(*Accounts(), acme, set, "Shop", false);
    const std::string blog = handoff::AddApp(*Accounts(), acme, {}, "Blog", false);
    const std::string news = handoff::AddApp(*Accounts(), beta, {}, "News", false);

    TRecordingVexoView view;
    {
        auto p = Opened(view);
        EXPECT_TRUE(view.Error.isEmpty()) << view.Error.toStdString();
        EXPECT_EQ(view.Calls, QStringList({"teams", "projects", "prototypes", "idle"}));
        ASSERT_EQ(p->Teams().size(), 2);
        // The service's default team (the first), and the first project that is no app set:
        // Blog at the top comes before Shop inside Web.
        EXPECT_EQ(p->CurrentTeamID(), QString::fromStdString(acme));
        EXPECT_EQ(p->CurrentProjectID(), QString::fromStdString(blog));
        // The list has a single root node with KRootID, and the team's top level, here Web and
        // Blog, lies below it.
        ASSERT_EQ(p->ProjectList().size(), 1u);
        EXPECT_EQ(p->ProjectList()[0]->ID, TVexoPersenter::KRootID);
        EXPECT_EQ(p->ProjectList()[0]->Children.size(), 2u);
        EXPECT_EQ(p->SelectedProject()->Name, QStringLiteral("Blog"));

        // This choice is stored for Acme, and the switch to Beta must not disturb it: the second
        // presenter comes back to Acme and expects Shop again.
        p->SwitchProject(QString::fromStdString(shop));
        EXPECT_TRUE(Settled(view));
        EXPECT_EQ(p->SelectedProject()->Name, QStringLiteral("Shop"));
        p->SwitchTeam(QString::fromStdString(beta));
        EXPECT_TRUE(Settled(view));
        EXPECT_EQ(p->CurrentProjectID(), QString::fromStdString(news));
    }
    // The next dialog starts with the last team and, there, its last project.
    {
        auto p = Opened(view);
        EXPECT_EQ(p->CurrentTeamID(), QString::fromStdString(beta));
        EXPECT_EQ(p->CurrentProjectID(), QString::fromStdString(news));
        p->SwitchTeam(QString::fromStdString(acme));
        EXPECT_TRUE(Settled(view));
        EXPECT_EQ(p->CurrentProjectID(), QString::fromStdString(shop));
    }
    // A remembered team that is gone falls back to the default; a project that is gone to
    // the first project.
    GetAppOption()->GetVexoData()->LastSelectedTeamID = QStringLiteral("0123456789abcdef01234567");
    GetAppOption()->GetVexoData()->SetLastSelectProjectID(QString::fromStdString(acme), QStringLiteral("gone"));
    auto p = Opened(view);
    EXPECT_EQ(p->CurrentTeamID(), QString::fromStdString(acme));
    EXPECT_EQ(p->CurrentProjectID(), QString::fromStdString(blog));

    // Every call named the client; all but the sign-in carried the bearer token.
    const auto calls = HandOffCalls();
    ASSERT_FALSE(calls.empty());
    for (const StandInRequest& r : calls) {
        EXPECT_EQ(r.header("X-WIREFOLD-APP"), "vexo-for-wirefold|3.6.2.1|linux") << r.path;
        // Comparing two truth values checks both directions: a sign-in with a bearer token fails
        // just as another call without one does.
        EXPECT_EQ(r.header("Authorization").rfind("Bearer ", 0) == 0, r.path != "/vexo/api/user/signin") << r.path;
        // The account service's token stays with the account service.
        EXPECT_FALSE(r.hasQuery("Token")) << r.path;
    }
}

// The hand-off token is taken under the editor's session, named by the hash of its token
// alone: the service ties the token to that session, and the session's token itself never
// travels there.
TEST_F(HandOffPresenterTest, TheSignInNamesTheEditorsSessionByItsHashAlone)
{
    TRecordingVexoView view;
    auto p = Opened(view);
    const std::string session = GetHttpToken().toStdString();
    ASSERT_FALSE(session.empty());
    const std::string hash = TAccountService::TokenHash(session);
    int signIns = 0;
    for (const StandInRequest& r : HandOffCalls()) {
        if (r.path != "/vexo/api/user/signin")
            continue;
        ++signIns;
        EXPECT_EQ(r.fieldValue("session"), hash);
        EXPECT_FALSE(r.hasField("Token"));
        EXPECT_EQ(r.body.find(session), std::string::npos) << "the session's token went to the hand-off service";
    }
    // Without this the loop would pass with no sign-in recorded at all.
    EXPECT_GT(signIns, 0);
    TStandInStore& s = Accounts()->Store();
    std::int64_t tied = 0;
    s.Transaction([&] { tied = TStandInStore::Int((*s.QueryOne("SELECT COUNT(*) FROM vexo_tokens WHERE session = ?", { hash }))[0]); });
    EXPECT_EQ(tied, signIns);
}

TEST_F(HandOffPresenterTest, AnUnchangedFileSendsNothingAndAChangedOneANewVersion)
{
    const std::string acme = handoff::AddTeam(*Accounts(), Ann, "Acme");
    const std::string shop = handoff::AddApp(*Accounts(), acme, {}, "Shop", false);
    TRecordingVexoView view;
    auto p = Opened(view);
    ASSERT_EQ(p->CurrentProjectID(), QString::fromStdString(shop));
    EXPECT_TRUE(p->SubProjectList().isEmpty());

    const QString file = File("first version");
    p->StartUpload(file, QStringLiteral("Home"));
    // Waiting for either outcome lets a refused upload end the wait at once with its own text,
    // instead of running into the time limit.
    ASSERT_TRUE(testsupport::waitUntil([&] { return !view.Success.isEmpty() || !view.UploadError.isEmpty(); }, 20000));
    EXPECT_TRUE(view.UploadError.isEmpty()) << view.UploadError.toStdString();
    ASSERT_FALSE(view.Progress.isEmpty());
    EXPECT_EQ(view.Progress.last(), 100);
    // The transfer itself is shown as at most 90, as TransferPercent() maps it, so a sent 50
    // appears as 45. Nothing between 91 and 99 may appear, and 100 comes once the upload is
    // through.
    for (int shown : view.Progress)
        EXPECT_TRUE(shown <= 90 || shown == 100) << shown;
    EXPECT_EQ(handoff::VersionCount(*Accounts(), shop, "Home"), 1);
    EXPECT_FALSE(p->CurrentSubProjectID().isEmpty());

    // Again, unchanged, from a new dialog: the check says so and no file goes.
    view = TRecordingVexoView();
    // The new presenter is opened before the assignment destroys the old one, so both share the
    // view for a while. The view object was assigned to, not replaced, and the old presenter's
    // pointer to it stays valid.
    p = Opened(view);
    ASSERT_EQ(p->SubProjectList().size(), 1);
    FServer->clearRecorded();
    p->StartUpload(file, QStringLiteral("Home"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return !view.Notice.isEmpty() || !view.UploadError.isEmpty(); }, 10000));
    EXPECT_EQ(view.Notice, MessageTexts[msgVexoProjectNoModify]);
    EXPECT_TRUE(view.Progress.isEmpty());
    ASSERT_EQ(HandOffCalls().size(), 1u);
    EXPECT_EQ(HandOffCalls()[0].path.rfind("/vexo/api/app/prototype/shouldUpdate/", 0), 0u);
    EXPECT_EQ(handoff::VersionCount(*Accounts(), shop, "Home"), 1);

    // Changed: a new version of the same prototype.
    File("second version");
    p->StartUpload(file, QStringLiteral("Home"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return !view.Success.isEmpty() || !view.UploadError.isEmpty(); }, 20000));
    EXPECT_TRUE(view.UploadError.isEmpty()) << view.UploadError.toStdString();
    EXPECT_EQ(handoff::VersionCount(*Accounts(), shop, "Home"), 2);
    EXPECT_EQ(p->SubProjectList().size(), 1);
}

TEST_F(HandOffPresenterTest, ANewProjectBecomesTheTargetAndFailuresSayWhichStep)
{
    const std::string acme = handoff::AddTeam(*Accounts(), Ann, "Acme");
    const std::string set = handoff::AddApp(*Accounts(), acme, {}, "Web", true);
    TRecordingVexoView view;
    auto p = Opened(view);
    EXPECT_TRUE(p->CurrentProjectID().isEmpty());   // an app set alone is no target

    bool created = false;
    p->CreateNewProject(QStringLiteral("Shop"), QString::fromStdString(set), [&] { created = true; });
    EXPECT_TRUE(Settled(view));
    EXPECT_TRUE(created);
    ASSERT_NE(p->SelectedProject(), nullptr);
    EXPECT_EQ(p->SelectedProject()->Name, QStringLiteral("Shop"));
    EXPECT_TRUE(p->SubProjectList().isEmpty());
    EXPECT_EQ(GetAppOption()->GetVexoData()->GetLastSelectProjectID(QString::fromStdString(acme)), p->CurrentProjectID());

    // A project at the top level goes with an empty "appSetID".
    p->CreateNewProject(QStringLiteral("Blog"), QString(), {});
    EXPECT_TRUE(Settled(view));
    // Three outcomes stay apart: no PUT seen, a PUT without the field, and the field's value. The
    // last PUT wins, so Blog's request replaces the set ID that Shop's had left in appSet.
    std::string appSet = "none sent";
    for (const StandInRequest& r : FServer->recorded())
        if (r.method == "PUT")
            appSet = r.hasField("appSetID") ? r.fieldValue("appSetID") : "missing";
    EXPECT_EQ(appSet, "");
    EXPECT_EQ(p->ProjectList()[0]->Children.back()->Name, QStringLiteral("Blog"));

    // The service's refusal is shown as it said it; a failed sign-in with our text.
    p->CreateNewProject(QStringLiteral("  "), QString(), {});
    EXPECT_TRUE(Settled(view));
    EXPECT_EQ(view.Error, QStringLiteral("A project needs a name."));
    view.Error.clear();
    // The presenter signs in with the password kept for the current user, so changing it here
    // makes the service refuse the sign-in.
    UserManager()->CurrentUser()->FPassword = QStringLiteral("wrong");
    p->SignIn();
    EXPECT_TRUE(Settled(view));
    EXPECT_EQ(view.Error, MessageTexts[msgVexoSignInFail]);
}

TEST_F(HandOffPresenterTest, ThePasswordGoesNowhereButHttpsOrLoopback)
{
    SetServiceAddress(TServiceAddress::saHandOffApiHost, QStringLiteral("http://handoff.example.org/vexo/api"));
    TRecordingVexoView view;
    TVexoPersenter p(&view, &FOwner);
    FServer->clearRecorded();
    p.SignIn();
    EXPECT_TRUE(Settled(view));
    EXPECT_EQ(view.Error, MessageTexts[msgVexoSignInFail]);
    EXPECT_EQ(TNetworkServiceGroup::Instance().Count(), 0u);
    const struct {
        const char* URL;
        bool Safe;
    } cases[] = {{"https://handoff.example.org/api", true}, {"http://127.0.0.1:8080/vexo/api", true},
                 {"http://localhost/x", true},              {"http://[::1]:80/x", true},
                 {"http://handoff.example.org/api", false}, {"ftp://127.0.0.1/x", false},
                 {"https:///nohost", false},                {"http://127.0.0.1.example.org/x", false}};
    for (const auto& c : cases)
        EXPECT_EQ(CanCarrySecrets(QString::fromLatin1(c.URL)), c.Safe) << c.URL;
}
