// Team projects through the window against the real stand-in: the team commands are
// built, the start page's "team projects" button opens the team project list, and the
// open personal project becomes a team project from the logo menu, its personal file left
// as it was; a conversion that cannot be written leaves the open project personal.
#include "WindowTestSupport.h"
#include "support/AccountFixture.h"
#include "support/ProjectFixture.h"

#include "Libs/KvComs/UAppStatus.h"
#include "PCommon/Pages/UDocumentParams.h"
#include "PCommon/Pages/UHistoryProjectManager.h"
#include "PCommon/Pages/UWireDocument.h"
#include "PCommon/Pages/UWireDocumentReader.h"
#include "PCommon/Pages/UWireZipArchive.h"
#include "app/FrameStartup.h"
#include "cloud/Form.TeamProjectList.h"
#include "cloud/UCloudUtils.h"
#include "cloud/UEnterprise.TeamManager.h"
#include "cloud/UEnterpriseFileManager.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <pugixml.hpp>

namespace {

QByteArray ReadFile(const QString& AName)
{
    QFile f(AName);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

std::string ProjectTypeOf(const QByteArray& AArchive)
{
    const TZipArchive zip(AArchive, false);
    pugi::xml_document index;
    LoadProjectXml(index, zip.Read(QStringLiteral("Main.wfk")));
    return index.document_element().child("params").child("projectParam").attribute("projectType").value();
}

// Answers the boxes that come one after the other: each one's text is kept and its named
// button clicked; the next answer waits for the next box.
void AnswerBoxesInTurn(std::shared_ptr<QStringList> ATexts, QStringList AButtons)
{
    if (AButtons.isEmpty())
        return;
    const QString button = AButtons.takeFirst();
    testsupport::OnModal([ATexts, AButtons, button](QDialog* ADialog) {
        ATexts->append(BoxText(ADialog));
        QAbstractButton* b = ADialog->findChild<QAbstractButton*>(button);
        AnswerBoxesInTurn(ATexts, AButtons);
        if (b)
            QTest::mouseClick(b, Qt::LeftButton);
        else
            ADialog->reject();
    });
}

} // namespace

class TeamProjectWindowTest : public AccountTest {
protected:
    void SetUp() override
    {
        AccountTest::SetUp();
        if (HasFatalFailure())
            return;
        EnsureWindowEnvironment();
        ReleaseAppStatusManager();
        TProjectManager::TUserInterface ui;
        ui.ShowSaveError = [this](const QString& AText, const QString&, const QString&) { FSaveError = AText; };
        TProjectManager::SetUserInterface(ui);
        Accounts()->AddUser("sam@example.com", "sam-pw-1", "Sam");
        ASSERT_TRUE(SignIn("sam@example.com", "sam-pw-1").ok);
        FPersonal = FFiles.file(QStringLiteral("Shop.wf"));
        ASSERT_TRUE(testsupport::WriteFixtureProject(FPersonal));
        ASSERT_TRUE(ShowActiveWindow(FWindow));
    }
    void TearDown() override
    {
        FWindow.reset();
        TProjectManager::SetUserInterface({});
        HistoryProjectManager()->CleanAll();
        ReleaseAppStatusManager();
        AccountTest::TearDown();
    }
    TProjectManager* Project() const { return FWindow->ProjectManager(); }
    QStringList StoreFiles() const
    {
        return QDir(EnterpriseFileManager().GetFileFolder()).entryList(QDir::Files);
    }

    testsupport::TempFolder FFiles;
    QString FPersonal, FSaveError;
    std::unique_ptr<TFrm_Main> FWindow;
};

TEST_F(TeamProjectWindowTest, TheStartPageOpensTheTeamProjectListAndTheTeamCommandsAreBuilt)
{
    for (const char* name : {"Act_EnterpriseNew", "Act_EnterpriseProjects", "Act_EnterpriseSync", "Act_EnterpriseShare",
                             "Act_EnterpriseRevision", "Act_EnterpriseContributors", "Act_EnterpriseUpdateToTeamFile"}) {
        QAction* action = FWindow->Action(QString::fromLatin1(name));
        ASSERT_TRUE(action) << name;
        EXPECT_FALSE(action->property("comesLater").toBool()) << name;
    }
    auto* startup = FWindow->findChild<QWidget*>(QStringLiteral("FrameStartup"));
    ASSERT_TRUE(startup);
    auto* button = startup->findChild<QPushButton*>(QStringLiteral("Btn_OpenCollaboration"));
    ASSERT_TRUE(button);
    if (!button->isVisible())
        if (auto* tabs = startup->findChild<QTabWidget*>(QStringLiteral("Tab_Collaboration")))
            tabs->setCurrentIndex(1);
    bool listed = false;
    testsupport::OnModal([&listed](QDialog* ADialog) {
        auto* list = qobject_cast<TFormTeamProjectList*>(ADialog);
        listed = list != nullptr;
        if (!list) {
            ADialog->reject();
            return;
        }
        // Close closes once the list has come (a user without a team gets it empty).
        EXPECT_TRUE(testsupport::waitUntil([list] { return !list->IsBusy(); }, 10000));
        QTest::mouseClick(list->Btn_Close, Qt::LeftButton);
    });
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(testsupport::waitUntil([&listed] { return listed; }, 10000));
}

TEST_F(TeamProjectWindowTest, AFailedConversionLeavesTheProjectPersonalAndALaterOneWritesATeamFile)
{
    FWindow->OpenProjectFromFile(FPersonal, true);
    ASSERT_NE(FWindow->PageWorker(), nullptr);
    const QByteArray personal = ReadFile(FPersonal);
    const QString oldID = Project()->GetID();
    QAction* convert = FWindow->Action(QStringLiteral("Act_EnterpriseUpdateToTeamFile"));
    ASSERT_TRUE(convert && convert->isEnabled());

    // The team store cannot be written (a file stands where its folder belongs): the
    // question is answered Yes, the failure told.
    const QString store = EnterpriseFileManager().GetFileFolder();
    ASSERT_TRUE(QDir(store).removeRecursively());
    {
        QFile blocker(store);
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    auto texts = std::make_shared<QStringList>();
    AnswerBoxesInTurn(texts, {QStringLiteral("BtnYes"), QStringLiteral("BtnOk")});
    ASSERT_TRUE(ChooseFromLogoMenu(FWindow.get(), QStringLiteral("Act_EnterpriseUpdateToTeamFile")));
    ASSERT_TRUE(testsupport::waitUntil([texts] { return texts->size() == 2; }, 10000));
    EXPECT_EQ(texts->at(1), MessageTexts[msgEnterpriseProjectConvertFailedHint]);
    EXPECT_FALSE(Project()->GetIsTeamProject());
    EXPECT_EQ(Project()->GetDocument()->ProjectParam()->ProjectType, TWireProjectType::ptPersonalProject);
    EXPECT_EQ(Project()->GetID(), oldID);
    EXPECT_EQ(Project()->FileName(), FPersonal);
    // A later save (after any change) still writes the personal project it always was.
    Project()->GetDocument()->SetIsModified(true);
    ASSERT_TRUE(FWindow->SaveProject());
    EXPECT_EQ(ProjectTypeOf(ReadFile(FPersonal)), "ptPersonalProject");

    // With the store writable the project becomes a team project in a file of its own.
    ASSERT_TRUE(QFile::remove(store));
    ASSERT_TRUE(QDir().mkpath(store));
    const QByteArray saved = ReadFile(FPersonal);
    texts->clear();
    AnswerBoxesInTurn(texts, {QStringLiteral("BtnYes"), QStringLiteral("BtnOk")});
    ASSERT_TRUE(ChooseFromLogoMenu(FWindow.get(), QStringLiteral("Act_EnterpriseUpdateToTeamFile")));
    ASSERT_TRUE(testsupport::waitUntil([texts] { return texts->size() == 2; }, 10000));
    EXPECT_EQ(texts->at(1), MessageTexts[msgEnterpriseProjectHelperProjectUpdateSucceedHint]);
    ASSERT_EQ(StoreFiles().size(), 1);
    const QString teamFile = QDir(store).filePath(StoreFiles().first());
    EXPECT_TRUE(teamFile.endsWith(QLatin1String(".wft")));
    EXPECT_EQ(ProjectTypeOf(ReadFile(teamFile)), "ptTeamProject");
    EXPECT_TRUE(Project()->GetIsTeamProject());
    EXPECT_EQ(Project()->FileName(), teamFile);
    EXPECT_NE(Project()->GetID(), oldID);
    EXPECT_EQ(TTeamManager::Instance().OpenProjectFileName(), teamFile);
    EXPECT_TRUE(TTeamManager::Instance().OpenProjectID().isEmpty()) << "not uploaded yet";
    EXPECT_EQ(ReadFile(FPersonal), saved) << "the personal file stays for normal use";
    EXPECT_FALSE(convert->isVisible()) << "a team project is not converted again";
    // The team commands follow the open team project: sync and publish now, revisions and
    // contributors only once it is on the service.
    FWindow->UpdateActionStates();
    EXPECT_TRUE(FWindow->Action(QStringLiteral("Act_EnterpriseSync"))->isEnabled());
    EXPECT_TRUE(FWindow->Action(QStringLiteral("Act_EnterpriseShare"))->isEnabled());
    EXPECT_FALSE(FWindow->Action(QStringLiteral("Act_EnterpriseRevision"))->isEnabled());
    EXPECT_FALSE(FWindow->Action(QStringLiteral("Act_CloudProjectSync"))->isEnabled());
}
