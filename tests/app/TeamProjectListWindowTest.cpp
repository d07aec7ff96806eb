// "Replace local copy" in the team project list, opened from the start page of the real
// window against the stand-in: what the service sends replaces the local copy only when
// it opens as that team project; anything else leaves the copy byte for byte as it was
// and says why. The cloud version that opens replaces it and opens in the window.
#include "CloudEditorDriver.h"
#include "WindowTestSupport.h"
#include "support/AccountFixture.h"
#include "support/CloudFixture.h"
#include "support/HeapBytes.h"
#include "support/ProjectFixture.h"
#include "support/RawZip.h"

#include "Libs/KvComs/UAppStatus.h"
#include "PCommon/Pages/UHistoryProjectManager.h"
#include "PCommon/Pages/UWireDocument.h"
#include "PCommon/Pages/UWireDocumentReader.h"
#include "Tavren/Tavren.MappedFile.h"
#include "Tavren/Tavren.ZipRaw.h"
#include "cloud/personal/FormCloudProjectInfoDlg.h"
#include "cloud/teamsync/Form.TeamProjectRevision.h"
#include "cloud/teamsync/UEnterprise.TeamManager.h"
#include "cloud/teamsync/UEnterpriseFileManager.h"
#include "cloud/personal/UCloudUtils.h"

#include <QDir>
#include <QScopeGuard>
#include <QTimer>
#include <algorithm>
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

// A project archive written straight to a file, every entry stored: AEntries, then a
// picture of ABigBytes bytes made of one incompressible megabyte over and over. Neither
// the picture nor the archive is ever held in memory.
bool WriteStoredArchive(const QString& APath, const QList<QPair<QString, QByteArray>>& AEntries, const QString& ABigName,
                        qint64 ABigBytes)
{
    using namespace testsupport;
    QFile out(APath);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    const QByteArray block = Incompressible(qsizetype(1) << 20, 7);
    const qint64 blocks = ABigBytes / block.size();
    uLong bigCrc = crc32(0, nullptr, 0);
    for (qint64 i = 0; i < blocks; ++i)
        bigCrc = crc32(bigCrc, reinterpret_cast<const Bytef*>(block.constData()), uInt(block.size()));
    QByteArray central;
    quint16 count = 0;
    const auto entry = [&](const QByteArray& AName, quint32 ACrc, qint64 ASize) {
        const quint32 offset = quint32(out.pos());
        QByteArray head;
        PutU32(head, 0x04034b50); PutU16(head, 20); PutU16(head, 0); PutU16(head, 0);
        PutU32(head, 0); PutU32(head, ACrc); PutU32(head, quint32(ASize)); PutU32(head, quint32(ASize));
        PutU16(head, quint16(AName.size())); PutU16(head, 0);
        head.append(AName);
        out.write(head);
        PutU32(central, 0x02014b50); PutU16(central, 20); PutU16(central, 20); PutU16(central, 0);
        PutU16(central, 0); PutU32(central, 0); PutU32(central, ACrc); PutU32(central, quint32(ASize));
        PutU32(central, quint32(ASize)); PutU16(central, quint16(AName.size())); PutU16(central, 0); PutU16(central, 0);
        PutU16(central, 0); PutU16(central, 0); PutU32(central, 0); PutU32(central, offset);
        central.append(AName);
        ++count;
    };
    for (const auto& [name, data] : AEntries) {
        entry(name.toUtf8(), quint32(crc32(0, reinterpret_cast<const Bytef*>(data.constData()), uInt(data.size()))),
              data.size());
        out.write(data);
    }
    entry(ABigName.toUtf8(), quint32(bigCrc), blocks * block.size());
    for (qint64 i = 0; i < blocks; ++i)
        out.write(block);
    const quint32 centralAt = quint32(out.pos());
    out.write(central);
    QByteArray end;
    PutU32(end, 0x06054b50); PutU16(end, 0); PutU16(end, 0); PutU16(end, count); PutU16(end, count);
    PutU32(end, quint32(central.size())); PutU32(end, centralAt); PutU16(end, 0);
    out.write(end);
    return out.error() == QFileDevice::NoError;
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

    // "Replace local copy" while the service sends ASent: refused with ATold, the local
    // copy byte for byte as it was (ABefore), nothing left beside it, no project opened.
    void ExpectReplaceRefused(const QByteArray& ASent, const QString& ATold, const QByteArray& ABefore)
    {
        ServiceSends(ASent);
        const auto [told, opened] = Replace();
        EXPECT_FALSE(opened);
        EXPECT_EQ(told, ATold);
        EXPECT_EQ(clouddriver::ReadFile(FLocal), ABefore) << "the local copy stays byte for byte";
        EXPECT_EQ(QDir(EnterpriseFileManager().GetFileFolder()).entryList(QDir::Files | QDir::Hidden).size(), 1)
            << "nothing is left beside it";
        EXPECT_EQ(FWindow->Parts().PageWorker, nullptr) << "no project opened";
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
        ExpectReplaceRefused(c.sent, MessageTexts[msgEnterpriseReplaceNotProject], before);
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

// A cloud version that lists pages or a master it does not bring would open with each of
// them blank: it is refused as incomplete, the local copy stays byte for byte and the user
// reads why.
TEST_F(TeamProjectListWindowTest, ACloudVersionLackingListedPagesIsRefusedAsIncomplete)
{
    using namespace testsupport::fixture;
    const QByteArray before = clouddriver::ReadFile(FLocal);
    const QString syncID = QString::fromStdString(KServed);
    const QString home = QStringLiteral("WFX/") + Home + QStringLiteral(".wfx");
    const QString header = QStringLiteral("Master/") + Header + QStringLiteral(".wfx");
    const auto without = [syncID](const std::function<bool(const QString&)>& ADrop) {
        return TeamArchive(syncID, [ADrop](TZipArchive& AZip) {
            for (const QString& name : AZip.Names())
                if (ADrop(name))
                    AZip.Remove(name);
        });
    };
    const struct {
        const char* what;
        QByteArray sent;
    } cases[] = {
        {"only the index", without([](const QString& AName) { return AName != QLatin1String("Main.wfk"); })},
        {"every entry but one page", without([home](const QString& AName) { return AName == home; })},
        {"every entry but the master", without([header](const QString& AName) { return AName == header; })},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ExpectReplaceRefused(c.sent, MessageTexts[msgDownloadIncompleteProject], before);
    }
}

// A revision of 256 MB downloaded from the team's revision history, opened from the cloud
// menu of the open team project, comes to the chosen file through a file of its own:
// the memory the process holds never grows by more than a fraction of it meanwhile, and
// the file is the revision as a personal project, every entry there, the picture whole.
TEST_F(TeamProjectListWindowTest, ALargeRevisionIsDownloadedWithoutBeingHeldInMemory)
{
    const QString syncID = QString::fromStdString(KServed);
    QList<QPair<QString, QByteArray>> entries;
    {
        const TZipArchive team(TeamArchive(syncID), false);
        for (const QString& name : team.Names())
            entries.append({name, team.Read(name)});
    }
    const QString picture = AssetFolderName + QStringLiteral("/0123456789ABCDEF0123456789ABCDEF.png");
    const qint64 size = qint64(256) << 20;
    const QString served = FFiles.file(QStringLiteral("served/revision.wf"));
    QDir().mkpath(QFileInfo(served).absolutePath());
    ASSERT_TRUE(WriteStoredArchive(served, entries, picture, size));
    FServer->addRoute("GET", "/hostile/revision", {[served](const StandInRequest&, StandInServer&) {
        StandInReply reply;
        reply.contentType = "application/zip";
        reply.file = std::make_shared<QFile>(served);
        reply.file->open(QIODevice::ReadOnly);
        return reply;
    }});
    const std::string url = FServer->baseUrl().toStdString() + "/hostile/revision";
    FServer->addRoute("GET", "/coprojectsync/revisions", {[url](const StandInRequest&, StandInServer&) {
        return StandInServer::envelope(nlohmann::json::array({{{"AddTime", "2026-01-02T03:04:05.000Z"}, {"URL", url},
                                                               {"Author", "Sam"}, {"Message", "large"}, {"PreviewURL", "-"}}}));
    }});
    FWindow->OpenProjectFromFile(FLocal, true);
    ASSERT_NE(FWindow->Parts().PageWorker, nullptr);
    const QString target = FFiles.file(QStringLiteral("chosen/Large revision.wf"));
    QDir().mkpath(QFileInfo(target).absolutePath());
    const auto hook = SelectCloudDownloadFileHook();
    SelectCloudDownloadFileHook() = [target](const QString&) { return target; };
    const auto restore = qScopeGuard([hook] { SelectCloudDownloadFileHook() = hook; });

    // What the allocator holds, looked at every few milliseconds from before the click
    // until the dialog has closed.
    const size_t before = testsupport::AllocatedBytes();
    size_t most = before;
    QTimer sample;
    sample.setInterval(2);
    QObject::connect(&sample, &QTimer::timeout, [&most] { most = std::max(most, testsupport::AllocatedBytes()); });
    bool closed = false;
    testsupport::OnModal([&](QDialog* ADialog) {
        auto* history = qobject_cast<TFormTeamProjectRevisions*>(ADialog);
        if (!history) {
            ADD_FAILURE() << ADialog->metaObject()->className();
            ADialog->reject();
            return;
        }
        if (!testsupport::waitUntil([&] { return !history->IsBusy() && !history->Rows().empty(); }, 20000)) {
            ADD_FAILURE() << "the revision is listed";
            history->SetModalResult(mrCancel);
            return;
        }
        TFrame_CloudProjectInfoRender* row = history->Rows().front();
        QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(4, row->height() / 2));
        EXPECT_TRUE(testsupport::waitUntil([&] { return row->Btn_Download->isVisible(); }, 5000));
        sample.start();
        QTest::mouseClick(row->Btn_Download, Qt::LeftButton);
        closed = testsupport::waitUntil([&] { return history->ModalResult() == mrOk; }, 120000);
        // The window opens the file next: that is no longer the download.
        sample.stop();
        if (!closed)
            history->SetModalResult(mrCancel);
    });
    ASSERT_TRUE(clouddriver::ComeBackTo(FWindow.get()));
    ASSERT_TRUE(ChooseFromLogoSubMenu(FWindow.get(), QStringLiteral("Mu_CloudHot"), QStringLiteral("Act_EnterpriseRevision")));
    ASSERT_TRUE(testsupport::waitUntil([&] { return closed && !QApplication::activeModalWidget(); }, 150000));
    EXPECT_LT(qint64(most) - qint64(before), qint64(48) << 20) << "held of a 256 MB download";

    // The chosen file: the revision as a personal project, the picture stored as it came.
    ASSERT_TRUE(QFileInfo::exists(target));
    EXPECT_GT(QFileInfo(target).size(), size);
    const TMappedFile file(target);
    const TZipArchive zip(file.Bytes(), false);
    QStringList names = zip.Names();
    QStringList expected{picture};
    for (const auto& e : entries)
        expected << e.first;
    names.sort();
    expected.sort();
    EXPECT_EQ(names, expected);
    pugi::xml_document index;
    LoadProjectXml(index, zip.Read(IndexEntryName));
    EXPECT_FALSE(index.document_element().child("enterprise")) << "no team data left";
    EXPECT_STREQ(index.document_element().child("params").child("projectParam").attribute("projectType").value(),
                 "ptPersonalProject");
    const std::vector<TZipEntryDigest> digests = ZipEntryDigests(file.Bytes());
    const auto big = std::find_if(digests.begin(), digests.end(), [&](const TZipEntryDigest& d) { return d.Name == picture; });
    ASSERT_NE(big, digests.end());
    const TMappedFile sentFile(served);
    const std::vector<TZipEntryDigest> sent = ZipEntryDigests(sentFile.Bytes());
    const auto sentBig = std::find_if(sent.begin(), sent.end(), [&](const TZipEntryDigest& d) { return d.Name == picture; });
    ASSERT_NE(sentBig, sent.end());
    EXPECT_EQ(big->MD5, sentBig->MD5);
}
