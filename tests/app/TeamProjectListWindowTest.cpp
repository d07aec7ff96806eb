// "Replace local copy" in the team project list, opened from the start page of the real
// window against the stand-in: what the service sends replaces the local copy only when
// it opens as that team project; anything else leaves the copy byte for byte as it was
// and says why. The cloud version that opens replaces it and opens in the window.
#include "CloudEditorDriver.h"
#include "WindowTestSupport.h"
#include "support/AccountFixture.h"
#include "support/CloudFixture.h"
#include "support/ProjectFixture.h"

#include "Libs/KvComs/UAppStatus.h"
#include "PCommon/Pages/UHistoryProjectManager.h"
#include "PCommon/Pages/UWireDocumentReader.h"
#include "cloud/teamsync/UEnterprise.TeamManager.h"
#include "cloud/teamsync/UEnterpriseFileManager.h"
#include "cloud/personal/UCloudUtils.h"

#include <QDir>
#include <pugixml.hpp>

namespace {

const std::string KServed = "cccccccccccccccccccccc01";

// The fixture project as the team service keeps it: a team project of that sync ID, with
// AChange applied to its entries first.
QByteArray TeamArchive(const QString& ASyncID, const std::function<void(TZipArchive&)>& AChange = nullptr)
{
    TZipArchive zip(testsupport::FixtureProjectArchive(), true);
    pugi::xml_document index;
    LoadProjectXml(index, zip.Read(QStringLiteral("Main.wfk")));
    pugi::xml_node root = index.document_element();
    pugi::xml_node team = root.append_child("enterprise");
    team.append_attribute("syncid").set_value(ASyncID.toUtf8().constData());
    team.append_attribute("syncversion").set_value("1");
    root.child("params").child("projectParam").attribute("projectType").set_value("ptTeamProject");
    zip.Write(QStringLiteral("Main.wfk"), SaveProjectXml(index));
    if (AChange)
        AChange(zip);
    return zip.Commit();
}

QByteArray ArchiveOf(const QList<QPair<QString, QByteArray>>& AEntries)
{
    TZipArchive zip;
    for (const auto& [name, data] : AEntries)
        zip.Write(name, data);
    return zip.Commit();
}

} // namespace

class TeamProjectListWindowTest : public AccountTest {
protected:
    void SetUp() override
    {
        AccountTest::SetUp();
        if (HasFatalFailure())
            return;
        EnsureWindowEnvironment();
        ReleaseAppStatusManager();
        const std::int64_t sam = Accounts()->AddUser("sam@example.com", "sam-pw-1", "Sam");
        SeedTeamProject(Accounts(), KServed, {{sam, "owner"}});
        Accounts()->Store().Transaction([&] {
            Accounts()->Store().Exec("UPDATE projects SET title = 'Shop', platform = 'WtMobile' WHERE id = ?", {KServed});
        });
        ASSERT_TRUE(SignIn("sam@example.com", "sam-pw-1").ok);
        TTeamManager::Instance().SetOpenProjectID(QString());
        TTeamManager::Instance().SetOpenProjectFileName(QString());
        // Sam's local copy, an older state of the project that works.
        FLocal = EnterpriseFileManager().MakeFilePath(QStringLiteral("Shop"), QString(), QString::fromStdString(KServed));
        ASSERT_FALSE(FLocal.isEmpty());
        QDir().mkpath(QFileInfo(FLocal).absolutePath());
        ASSERT_TRUE(SaveFileAtomically(FLocal, TeamArchive(QString::fromStdString(KServed), [](TZipArchive& AZip) {
            AZip.Write(QStringLiteral("local-note.txt"), "the local copy");
        })));
        ASSERT_TRUE(ShowActiveWindow(FWindow));
    }
    void TearDown() override
    {
        FWindow.reset();
        HistoryProjectManager()->CleanAll();
        ReleaseAppStatusManager();
        AccountTest::TearDown();
    }
    // The service's download of the project brings these bytes.
    void ServiceSends(const QByteArray& ABytes)
    {
        const std::string url = personalcloud::FileUrl(*FServer, personalcloud::KeepFile(*FServer, "t", ABytes));
        FServer->addRoute("GET", "/coprojectsync/download",
                          {[url](const StandInRequest&, StandInServer&) { return StandInServer::envelope(url); }});
    }
    // Opens the team project list from the start page, picks the project's row with the
    // mouse, presses its "Replace" button and answers Yes. Answers the box that told the
    // outcome (empty when none came) and whether the list closed to open the project.
    std::pair<QString, bool> Replace()
    {
        QString told;
        bool opened = false;
        [&] {
            QPushButton* button = clouddriver::ShownTeamProjectsButton(FWindow.get());
            ASSERT_TRUE(button);
            bool shown = false;
            testsupport::OnModal([&](QDialog* ADialog) {
                auto* list = qobject_cast<TFormTeamProjectList*>(ADialog);
                if (!list) {
                    ADD_FAILURE() << ADialog->metaObject()->className();
                    ADialog->reject();
                    return;
                }
                shown = true;
                TFrameProjectItemRender* row = nullptr;
                testsupport::waitUntil([&] {
                    for (TFrameProjectItemRender* r : list->Rows())
                        if (!list->IsBusy() && r->ProjectInfo() && r->ProjectInfo()->FID == QString::fromStdString(KServed))
                            row = r;
                    return row != nullptr;
                }, 20000);
                if (!row) {
                    ADD_FAILURE() << "the list shows the project";
                    list->SetModalResult(mrCancel);
                    return;
                }
                QListWidget* rows = list->Lst_Project;
                const int index = int(list->Rows().indexOf(row));
                QTest::mouseClick(rows->viewport(), Qt::LeftButton, {},
                                  rows->visualItemRect(rows->item(index)).topLeft() + QPoint(5, 5));
                testsupport::OnModal([](QDialog* ATips) {
                    auto* tips = qobject_cast<TFormForceDownloadTips*>(ATips);
                    if (!tips) {
                        ADD_FAILURE() << ATips->metaObject()->className();
                        ATips->reject();
                        return;
                    }
                    QTest::mouseClick(tips->Btn_Yes, Qt::LeftButton);
                });
                // The box that tells the outcome is read and confirmed.
                QTimer boxes;
                boxes.setInterval(5);
                QObject::connect(&boxes, &QTimer::timeout, [&boxes, &told] {
                    auto* box = qobject_cast<TFrm_ConfirmDlg*>(QApplication::activeModalWidget());
                    if (!box || !box->isVisible())
                        return;
                    boxes.stop();
                    told = BoxText(box);
                    QTest::mouseClick(box->ButtonOK(), Qt::LeftButton);
                });
                boxes.start();
                QTest::mouseClick(row->Btn_Replace, Qt::LeftButton);
                testsupport::waitUntil([&] { return list->result() == mrOk || (!told.isEmpty() && !list->IsBusy()); }, 30000);
                opened = list->result() == mrOk;
                if (!opened)
                    QTest::mouseClick(list->Btn_Close, Qt::LeftButton);
            });
            QTest::mouseClick(button, Qt::LeftButton);
            ASSERT_TRUE(testsupport::waitUntil([&] { return shown && !QApplication::activeModalWidget(); }, 30000));
        }();
        return {told, opened};
    }

    testsupport::TempFolder FFiles;
    QString FLocal;
    std::unique_ptr<TFrm_Main> FWindow;
};

TEST_F(TeamProjectListWindowTest, ACloudVersionThatDoesNotOpenLeavesTheLocalCopyAsItWas)
{
    const QByteArray before = clouddriver::ReadFile(FLocal);
    const QString syncID = QString::fromStdString(KServed);
    const QByteArray damaged = QByteArrayLiteral("<page>\x01\x02 not a page");
    const struct {
        const char* what;
        QByteArray sent;
    } cases[] = {
        {"a web page", QByteArrayLiteral("<html><body>Service unavailable</body></html>")},
        {"an archive holding only an empty Main.wfk", ArchiveOf({{QStringLiteral("Main.wfk"), QByteArray()}})},
        {"an archive whose Main.wfk is garbage",
         TeamArchive(syncID, [](TZipArchive& AZip) { AZip.Write(QStringLiteral("Main.wfk"), "\x89garbage<<"); })},
        {"an archive whose pages are garbage",
         TeamArchive(syncID, [damaged](TZipArchive& AZip) {
             for (const QString& name : AZip.Names())
                 if (name.startsWith(QLatin1String("WFX/")))
                     AZip.Write(name, damaged);
         })},
        {"another team project", TeamArchive(QStringLiteral("dddddddddddddddddddddd02"))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ServiceSends(c.sent);
        const auto [told, opened] = Replace();
        EXPECT_FALSE(opened);
        EXPECT_EQ(told, MessageTexts[msgEnterpriseReplaceNotProject]);
        EXPECT_EQ(clouddriver::ReadFile(FLocal), before) << "the local copy stays byte for byte";
        EXPECT_EQ(QDir(EnterpriseFileManager().GetFileFolder()).entryList(QDir::Files | QDir::Hidden).size(), 1)
            << "nothing is left beside it";
        EXPECT_EQ(FWindow->Parts().PageWorker, nullptr) << "no project opened";
    }

    // The cloud version that opens replaces the copy and opens in the window.
    const QByteArray fresh = TeamArchive(syncID);
    ServiceSends(fresh);
    const auto [told, opened] = Replace();
    EXPECT_TRUE(told.isEmpty()) << told.toStdString();
    EXPECT_TRUE(opened);
    EXPECT_EQ(clouddriver::ReadFile(FLocal), fresh);
    ASSERT_TRUE(testsupport::waitUntil([this] { return FWindow->Parts().PageWorker != nullptr; }, 30000));
    EXPECT_EQ(FWindow->Parts().ProjectManager->FileName(), FLocal);
    EXPECT_TRUE(FWindow->Parts().ProjectManager->GetIsTeamProject());
}
