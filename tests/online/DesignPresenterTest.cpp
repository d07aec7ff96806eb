// The design-system presenter against the stand-in's design service, with a view that
// records what it is told: the wait mask ends on every path, a reply belongs to the
// library it was made for, the stored token is enciphered, and a team guest may not add.
#include "online/design/UDesignPresenter.h"

#include "PCommon/Consts/UWirefoldOptions.h"
#include "online/design/UDesignCache.h"
#include "support/AccountFixture.h"
#include "support/ReplyGate.h"

#include <QDir>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

class TRecordingView : public IDesignView {
public:
    std::vector<TLibRec> Libs;
    // A borrowed pointer to what was shown last; ClearView sets it back to null, so tests must not
    // assume it survives every operation.
    TLibData* Lib = nullptr;
    int LibsShown = 0, LibShown = 0;
    std::vector<TSectionData*> Sections;
    std::vector<std::pair<TResDataBase*, QString>> Resources;
    QStringList Errors, Toasts, Prompts;
    QString Status;
    bool StatusIsError = false;
    // Keeps the whole sequence of ready states; Settled looks at the last one.
    std::vector<bool> Ready;
    std::vector<int> Progress;
    QString NewSectionName = QStringLiteral("Brand");

    void ShowLibs(const std::vector<TLibRec>& ALibs) override
    {
        Libs = ALibs;
        ++LibsShown;
    }
    void ShowLib(TLibData* ALib) override
    {
        Lib = ALib;
        ++LibShown;
    }
    void SelectEntity(TEntityType) override {}
    std::vector<TAlphaColor> SelectColors() override { return {}; }
    // Answers at once with a name, as if the user had confirmed the box; the other fields keep
    // their defaults.
    TSectionRec InputNewSection() override
    {
        TSectionRec rec;
        rec.SectionName = NewSectionName;
        return rec;
    }
    void AppendSection(TSectionData* ASection) override { Sections.push_back(ASection); }
    void AppendResource(TResDataBase* AData, const QString& ASectionID) override
    {
        Resources.emplace_back(AData, ASectionID);
    }
    void ShowError(const QString& AText) override { Errors << AText; }
    void PromptNoSelection(const QString& AText) override { Prompts << AText; }
    void ShowToast(const QString& AText) override { Toasts << AText; }
    void ShowStatus(const QString& AText, bool AIsError) override
    {
        Status = AText;
        StatusIsError = AIsError;
    }
    void ClearView() override { Lib = nullptr; }
    QWidget* GetControl() override { return nullptr; }
    void SetReady(bool AReady) override { Ready.push_back(AReady); }
    void ShowProgress(int APercent) override { Progress.push_back(APercent); }
};

class DesignPresenter : public AccountTest {
protected:
    void SetUp() override
    {
        // The base class goes first because the address below is built from its running server.
        AccountTest::SetUp();
        SetServiceAddress(TServiceAddress::saDesignApiHost, FServer->baseUrl() + QStringLiteral("/design"));
        // A token left by an earlier test must not influence this sign-in.
        GetAppOption()->GetDesign()->LastToken.clear();
        Accounts()->AddUser("dana@example.com", "dana-pw1", "Dana");
        ASSERT_TRUE(SignIn(QStringLiteral("dana@example.com"), QStringLiteral("dana-pw1")).ok);
        // Known only while someone is signed in; an empty path would name the working folder.
        FPluginFolder = GetPluginFolder();
        ASSERT_FALSE(FPluginFolder.isEmpty());
        // Starts without files from an earlier run, so libraries come from the server and not from
        // a stored copy.
        QDir(FPluginFolder).removeRecursively();
    }
    void TearDown() override
    {
        // The presenter goes first, while the folder, the service address and the server it uses
        // are still there.
        FPresenter.reset();
        // TearDown also runs when an ASSERT stopped SetUp early, and then the path was never
        // filled in.
        if (!FPluginFolder.isEmpty())
            QDir(FPluginFolder).removeRecursively();
        SetServiceAddress(TServiceAddress::saDesignApiHost, QString());
        AccountTest::TearDown();
    }
    // Signs in to the design service and waits until the first library arrived.
    void Start()
    {
        FPresenter = std::make_unique<TDesignPersenter>(&FView);
        FPresenter->SignInDesign();
        // Both conditions are needed: a library can be shown while another request still holds the
        // mask.
        ASSERT_TRUE(testsupport::waitUntil([&] { return FView.Lib && FPresenter->MaskCount() == 0; }, 20000));
    }
    bool Settled()
    {
        // No mask may be open, and the last thing the view heard must be ready. Clear Ready before
        // an operation, or an old entry can satisfy this.
        return testsupport::waitUntil([&] { return FPresenter->MaskCount() == 0; }, 20000)
               && !FView.Ready.empty() && FView.Ready.back();
    }

    TRecordingView FView;
    // Declared after FView, whose address it holds, so it is destroyed before the view.
    std::unique_ptr<TDesignPersenter> FPresenter;
    QString FPluginFolder;
};

TEST_F(DesignPresenter, SignsInKeepsTheTokenEncipheredAndShowsTheFirstLibrary)
{
    Start();
    ASSERT_FALSE(FView.Libs.empty());
    EXPECT_TRUE(FView.Libs.front().IsChecked);
    EXPECT_EQ(FView.Lib->LibID(), FView.Libs.front().ID);
    EXPECT_TRUE(FView.Lib->CanEdit()) << "a member may add to the library";
    const QString stored = GetAppOption()->GetDesign()->LastToken;
    EXPECT_FALSE(FPresenter->Token().isEmpty());
    EXPECT_FALSE(stored.isEmpty());
    // Looks for the token anywhere in the stored text, so a plain token with something added
    // around it fails too.
    EXPECT_FALSE(stored.contains(FPresenter->Token())) << "the options file holds no plain token";
}

TEST_F(DesignPresenter, EveryWaitMaskEndsWhateverTheServiceAnswers)
{
    Start();
    // A copy, because the operations below may replace or clear FView.Lib while the ID is still
    // needed.
    const QString libID = FView.Lib->LibID();
    struct Case {
        const char* Name;
        std::function<void()> Run;
        std::string Path;
    };
    // Pairs each operation with the request path it uses, so the fault hits that request and no
    // other.
    const std::vector<Case> operations = {
        {"sign-in", [&] { FPresenter->SignInDesign(); }, "/design/v1/user/signin"},
        {"refresh", [&] { FPresenter->Refresh(); }, "/design/v1/lib/libList"},
        {"library", [&] { FPresenter->LoadLibDataFromServer(libID); }, "/design/v1/lib/" + libID.toStdString()},
        {"new section", [&] { FPresenter->AddNewSection(libID, TEntityType::rtLogo); },
         "/design/v1/lib/" + libID.toStdString() + "/add/logo"},
    };
    const std::vector<std::pair<const char*, StandInFault::Kind>> faults = {
        {"dropped", StandInFault::Drop}, {"garbled", StandInFault::Garble}, {"status 500", StandInFault::Status}};
    // Four operations meet three faults each and then run once undisturbed, which makes 16 runs.
    // The clean sign-in also comes before the operations that follow it.
    for (const Case& op : operations) {
        for (const auto& [faultName, kind] : faults) {
            StandInFault f = MakeFault(kind, 0, 500);
            f.path = op.Path;
            FServer->injectFault(f);
            // Forgets the ready states of the previous run, so the operation has to report ready
            // itself.
            FView.Ready.clear();
            op.Run();
            EXPECT_TRUE(Settled()) << op.Name << ", " << faultName;
            // Removes a fault that was not used up, so it cannot hit the next run.
            FServer->clearFaults();
        }
        FView.Ready.clear();
        op.Run();
        EXPECT_TRUE(Settled()) << op.Name << " answered";
    }
}

TEST_F(DesignPresenter, AReplyForALibraryNoLongerShownIsDropped)
{
    Start();
    TLibData* first = FView.Lib;
    const QString firstID = first->LibID();
    // The section's reply is held while the user chooses another library.
    auto gate = std::make_shared<testsupport::ReplyGate>();
    // Opens the gate even if an ASSERT ends the test early; otherwise the handler would wait on
    // and hold up the server.
    testsupport::OpenGateAtEnd openAtEnd{gate};
    const std::string path = "/design/v1/lib/" + firstID.toStdString() + "/add/logo";
    // Captures by value, since the handler runs on the server's side and not in step with the
    // test. The reply is a valid new section, so only its library can be the reason to drop it.
    FServer->addRoute("PUT", path, {[gate, firstID](const StandInRequest&, StandInServer&) {
                          gate->Wait();
                          return StandInServer::envelope(nlohmann::ordered_json{
                              {"_id", "64b0c0ffee00000000000123"},
                              {"name", "Brand"},
                              {"libID", firstID.toStdString()},
                              {"items", nlohmann::ordered_json::array()}});
                      }});
    // Taken before the call, so that one request more proves that the section request reached the
    // server.
    const size_t asked = FServer->recorded().size();
    const size_t sectionsBefore = first->GetEntity(TEntityType::rtLogo)->Sections().size();
    FPresenter->AddNewSection(firstID, TEntityType::rtLogo);
    // The order matters: the request must be out before the selection changes, and the selection
    // must change before the gate opens. Otherwise the reply would not be late.
    ASSERT_TRUE(FServer->waitForRequests(asked + 1, 10000));
    // Another library is chosen: the cache holds no such library, so it becomes the selected ID.
    FPresenter->Cache().SetSelectedLibID(QStringLiteral("64b0c0ffee0000000000ffff"));
    gate->Open();
    // Dropping the reply must still end the wait mask.
    ASSERT_TRUE(Settled());
    EXPECT_TRUE(FView.Sections.empty()) << "the reply reached no view";
    // The library's own data is checked as well as the view, since a section could be added there
    // without being shown.
    EXPECT_EQ(first->GetEntity(TEntityType::rtLogo)->Sections().size(), sectionsBefore);
}

TEST_F(DesignPresenter, ATeamGuestMayNotAddToALibrary)
{
    // The role is set before Start, so the library is already loaded for a guest. With the default
    // role the same library can be edited, as the first test shows.
    UserManager()->CurrentUser()->FEnterpriseInfo.FRole = erGuest;
    Start();
    EXPECT_FALSE(FView.Lib->CanEdit());
}

} // namespace
