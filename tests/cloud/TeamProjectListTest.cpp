// Team projects in the user interface: the team manager's open project, team data taken
// out of an archive, the list of team projects (local and service rows, search, open,
// replace, remove) and the revision dialog, against the in-process stand-in and driven
// with clicks and keys.
#include <gtest/gtest.h>

#include "Libs/KvComs/FormConfirmDlg.h"
#include "Libs/KvComs/FormMemStrInput.h"
#include "PCommon/Language/UMessageID.h"
#include "PCommon/Language/UWireStrArrays.h"
#include "PCommon/Pages/UWireBackup.h"
#include "PCommon/Pages/UWireDocumentDefaultFactory.h"
#include "PCommon/Pages/UWireDocumentReader.h"
#include "PCommon/Pages/UWirePages.h"
#include "PCommon/Pages/UWireZipArchive.h"
#include "cloud/teamsync/Form.TeamProjectList.h"
#include "cloud/teamsync/Form.TeamProjectRevision.h"
#include "cloud/teamsync/UEnterprise.TeamManager.h"
#include "cloud/teamsync/UEnterpriseFileManager.h"
#include "support/AccountFixture.h"
#include "support/CloudFixture.h"
#include "support/LayoutCheck.h"
#include "support/TestSupport.h"
#include "support/ToastSupport.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QPushButton>
#include <QApplication>
#include <QTest>
#include <QTimer>
#include <pugixml.hpp>

using testsupport::OnModal;

namespace {

// A file that cannot be opened reads as empty, so a missing file shows up as a failed comparison
// of contents.
QByteArray ReadListFile(const QString& APath)
{
    QFile f(APath);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The fixture project's index with a team element and the team project type: what the
// team service keeps.
QByteArray FixtureTeamArchive(const QString& ASyncID = QStringLiteral("team-1"))
{
    // The archive is opened for writing here; IndexRoot passes false, as it only reads.
    TZipArchive zip(testsupport::FixtureProjectArchive(), true);
    pugi::xml_document index;
    LoadProjectXml(index, zip.Read(QStringLiteral("Main.wfk")));
    pugi::xml_node root = index.document_element();
    // The sync ID is what ties the archive to a project of the service; tests that serve it under
    // Served pass that ID.
    root.append_child("enterprise").append_attribute("syncid").set_value(ASyncID.toUtf8().constData());
    // pugixml ignores a value set on an attribute that does not exist, so this works only as long
    // as the fixture's index has the projectType attribute.
    root.child("params").child("projectParam").attribute("projectType").set_value("ptTeamProject");
    zip.Write(QStringLiteral("Main.wfk"), SaveProjectXml(index));
    // Gives back the bytes of the changed archive.
    return zip.Commit();
}

// The caller supplies the document because the returned node is just a handle into it: the
// document has to live as long as the node is used.
pugi::xml_node IndexRoot(pugi::xml_document& ADocument, const QByteArray& AArchive)
{
    const TZipArchive zip(AArchive, false);
    LoadProjectXml(ADocument, zip.Read(QStringLiteral("Main.wfk")));
    return ADocument.document_element();
}

// Runs AAction on the next shown modal dialog of the class T (the list stays open under it).
template <class T>
void OnModalOf(std::function<void(T*)> AAction)
{
    // Polls with a timer, since a modal dialog runs its own event loop and the code that opened it
    // is blocked until it closes. The watch must therefore be started before the click that opens
    // the dialog.
    auto* poll = testsupport::NewModalWatch();
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, [poll, AAction] {
        // The class decides, so several watches can wait side by side and the list, itself modal,
        // does not set off one meant for a box above it.
        auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        // Stopped before the action runs: the action may run the event loop again, and the timer
        // would then fire a second time for the same dialog. It is deleted later because this code
        // is running in the timer's own signal.
        poll->stop();
        poll->deleteLater();
        AAction(dialog);
    });
    poll->start();
}

} // namespace

// ---- the team manager and the local store --------------------------------------------------

TEST(TeamManagerTest, AListedProjectIsTheOpenOneByItsIDOrWithoutOneByItsFile)
{
    // The manager is a single shared object, so the open project set here would be seen by other
    // tests; the end of this test sets it back to none.
    TTeamManager& team = TTeamManager::Instance();
    team.SetOpenProjectID(QStringLiteral("abc"));
    team.SetOpenProjectFileName(QStringLiteral("/data/enterprise/Shop__abc.wft"));
    struct Case {
        const char* ID;
        const char* Path;
        bool Open;
    };
    // With "abc" open, an ID that is present decides and the path is not looked at: "xyz" with the
    // open file's path is still another project. The path counts only for a record with an empty
    // ID.
    const Case cases[] = {
        {"abc", "/elsewhere.wft", true},
        {"ABC", "/data/enterprise/Shop__abc.wft", false}, // IDs compare with case
        {"xyz", "/data/enterprise/Shop__abc.wft", false}, // an ID decides alone
        {"", "/data/enterprise/Shop__abc.wft", true},
        {"", "/data/enterprise/Other__.wft", false},
    };
    for (const Case& c : cases) {
        TProjectInfo p;
        p.FID = QString::fromLatin1(c.ID);
        p.FLocalPath = QString::fromLatin1(c.Path);
        EXPECT_EQ(team.IsOpenProject(p), c.Open) << c.ID << " " << c.Path;
    }
    // No open team project: a record without ID and path is not taken for it.
    team.SetOpenProjectID(QString());
    // Now the ID and path of the manager are as empty as those of the record. A plain comparison
    // would call them equal, so this case has to be ruled out on its own.
    team.SetOpenProjectFileName(QString());
    EXPECT_FALSE(team.IsOpenProject(TProjectInfo()));
}

TEST(TeamArchiveTest, RemovingTeamDataGivesANewProjectIDWithOrWithoutTeamData)
{
    // The personal archive has no team element to remove, yet it must come out with a new ID too.
    for (const bool team : {true, false}) {
        SCOPED_TRACE(team ? "team archive" : "personal archive");
        QByteArray archive = team ? FixtureTeamArchive() : testsupport::FixtureProjectArchive();
        pugi::xml_document before;
        const std::string oldID = IndexRoot(before, archive).attribute("ID").value();
        // Changes the byte array in place, so the index has to be read again into a second
        // document.
        RemoveEnterpriseInfoFromZip(archive);
        pugi::xml_document after;
        pugi::xml_node root = IndexRoot(after, archive);
        EXPECT_FALSE(root.child("enterprise"));
        EXPECT_STRNE(root.attribute("ID").value(), oldID.c_str());
        // pugixml gives an empty string for a missing attribute, which would also differ from the
        // old ID; the ID must have been replaced and not dropped.
        EXPECT_FALSE(std::string(root.attribute("ID").value()).empty());
        // The result must still be accepted as a project file.
        EXPECT_TRUE(TProjectManager::ValidateFileFormat(archive));
    }
}

// ---- the dialogs against the stand-in --------------------------------------------------------

class TeamProjectListTest : public AccountTest {
protected:
    // Prepares one project on the service, "Served Shop", owned by the user Pat who is signed in.
    // Local files are added by the tests that need them.
    void SetUp() override
    {
        AccountTest::SetUp();
        // A fatal failure in the base SetUp does not stop this function by itself.
        if (HasFatalFailure())
            return;
        FHost.resize(400, 300);
        FHost.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&FHost));
        EnumStrManager()->RegisterEnumTexts();
        // A download is checked by opening it as a project, whichever test ran before.
        TProjectManagerFactory::RegisterFactoryClass<TProjectDefaultFactory>();
        User = Accounts()->AddUser("pat@example.com", "pat-pw1", "Pat");
        SeedTeamProject(Accounts(), Served, {{User, "owner"}});
        // The seeded project gets a title and a platform of its own, by which the tests find its
        // row and check its type text.
        Accounts()->Store().Transaction([&] {
            Accounts()->Store().Exec("UPDATE projects SET title = 'Served Shop', platform = 'WtMobile' WHERE id = ?",
                                     {Served});
        });
        ASSERT_TRUE(SignIn(QStringLiteral("pat@example.com"), QStringLiteral("pat-pw1")).ok);
        testsupport::ClearToasts();
        // The open project is kept in a shared object and may be left from another test, which
        // would change what can be removed.
        TTeamManager::Instance().SetOpenProjectID(QString());
        TTeamManager::Instance().SetOpenProjectFileName(QString());
    }
    void TearDown() override
    {
        testsupport::ClearToasts();
        AccountTest::TearDown();
    }
    // The address of a file the stand-in serves.
    QString Serve(const QByteArray& ABytes)
    {
        return QString::fromStdString(personalcloud::FileUrl(*FServer, personalcloud::KeepFile(*FServer, "t", ABytes)));
    }
    // The project's download address answers with AURL.
    void DownloadAnswers(const QString& AURL)
    {
        // A copy that the route takes by value, because the route answers long after this function
        // has returned.
        const std::string url = AURL.toStdString();
        FServer->addRoute("GET", "/coprojectsync/download",
                          {[url](const StandInRequest&, StandInServer&) { return StandInServer::envelope(url); }});
    }
    // Writes a file that was never uploaded: the last argument of MakeFilePath, the project ID, is
    // empty. The default contents are no project archive, which is enough for listing, opening by
    // path and removing.
    QString LocalFile(const QString& ATitle, const QByteArray& ABytes = "local")
    {
        const QString path = EnterpriseFileManager().MakeFilePath(ATitle, QStringLiteral("G1"), QString());
        // Opening a file for writing does not create its folder, so that is made first.
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(ABytes);
        return path;
    }
    // The names in the order of the rows, so comparisons also check the sorting.
    static QStringList Names(TFormTeamProjectList* ADialog)
    {
        QStringList out;
        for (TFrameProjectItemRender* row : ADialog->Rows())
            out << row->Lab_Name->text();
        return out;
    }
    // Shows the list, waits until the service's rows came, runs AWhile on it; the file the
    // list handed on to be opened comes back.
    QString RunList(const std::function<void(TFormTeamProjectList*)>& AWhile)
    {
        // Set up before the list is shown, because the call that shows it returns only after the
        // list has closed.
        OnModal([this, AWhile](QDialog* ADialog) {
            auto* list = qobject_cast<TFormTeamProjectList*>(ADialog);
            ASSERT_TRUE(list);
            // The local rows can be there before the service has answered; AWhile must see both.
            ASSERT_TRUE(testsupport::waitUntil([list] { return !list->IsBusy(); }, 10000));
            AWhile(list);
            // Closes a list that AWhile has left open. A failed ASSERT in AWhile returns from that
            // function alone, so this also keeps such a failure from hanging the test.
            if (list->isVisible() && list->result() == 0)
                list->SetModalResult(mrCancel);
        });
        // Stays empty when the list is cancelled, as then no file is handed on.
        QString opened;
        TTeamManager::Instance().ShowTeamProjectList([&opened](const QString& AFile) { opened = AFile; });
        return opened;
    }
    // Gives the first row with this name, or null. Rows are looked up again after a search, as the
    // list may have built new ones.
    TFrameProjectItemRender* Row(TFormTeamProjectList* ADialog, const QString& AName)
    {
        for (TFrameProjectItemRender* row : ADialog->Rows())
            if (row->Lab_Name->text() == AName)
                return row;
        return nullptr;
    }
    void Select(TFormTeamProjectList* ADialog, TFrameProjectItemRender* ARow)
    {
        const QList<TFrameProjectItemRender*> rows = ADialog->Rows();
        // The position among the rows is used as the item index of the list, so the two must run
        // in the same order; the check of the current row confirms it.
        const int index = int(rows.indexOf(ARow));
        ASSERT_GE(index, 0);
        QListWidget* list = ADialog->Lst_Project;
        // Clicks 5 pixels in from the row's top left corner.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(index)).topLeft() + QPoint(5, 5));
        ASSERT_EQ(list->currentRow(), index);
    }

    // The account that SetUp creates and makes the owner of the served project.
    std::int64_t User = 0;
    // The ID of the project on the service; a local copy whose file path is made with it belongs
    // to that project.
    const std::string Served = "bbbbbbbbbbbbbbbbbbbbbbb1";
    QMainWindow FHost;
};

// Uses one local file without an ID beside the served project, so that each check on a row has its
// opposite in the other one.
TEST_F(TeamProjectListTest, ListsLocalAndServiceProjectsSearchesAndOpensWithEnter)
{
    const QString local = LocalFile(QStringLiteral("Local_Draft"));
    const QString opened = RunList([this, local](TFormTeamProjectList* list) {
        EXPECT_EQ(Names(list), (QStringList{QStringLiteral("Local_Draft"), QStringLiteral("Served Shop")}));
        TFrameProjectItemRender* draft = Row(list, QStringLiteral("Local_Draft"));
        TFrameProjectItemRender* served = Row(list, QStringLiteral("Served Shop"));
        ASSERT_TRUE(draft && served);
        // The never-uploaded file: marked, no type, nothing to publish, share or review.
        EXPECT_FALSE(draft->Img_NoSync->isHidden());
        EXPECT_TRUE(draft->Lab_Platform->text().isEmpty());
        // The buttons are checked after the row is selected, so a disabled one is disabled by the
        // kind of project and not for want of a selection.
        Select(list, draft);
        EXPECT_TRUE(draft->Btn_Download->isEnabled());
        EXPECT_TRUE(draft->Btn_Del->isEnabled());
        for (QPushButton* b : {draft->Btn_Team, draft->Btn_Copy, draft->Btn_Review, draft->Btn_Setting,
                               draft->Btn_HistoryVersion, draft->Btn_Replace})
            EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
        EXPECT_TRUE(draft->Btn_Publish->isHidden());
        EXPECT_TRUE(served->Img_NoSync->isHidden());
        EXPECT_FALSE(served->Lab_Platform->text().isEmpty());
        // Lower-case letters find a title written in capitals; nothing found says so.
        QTest::keyClicks(list->Edt_Search, QStringLiteral("served"));
        // Waited for, because the rows need not change at the same moment as the typed text.
        ASSERT_TRUE(testsupport::waitUntil([list] { return list->Rows().size() == 1; }, 5000));
        EXPECT_EQ(Names(list), QStringList{QStringLiteral("Served Shop")});
        // The letters are added to those already there, so the search is now for "servedzz" and
        // finds nothing.
        QTest::keyClicks(list->Edt_Search, QStringLiteral("zz"));
        ASSERT_TRUE(testsupport::waitUntil([list] { return list->Rows().isEmpty(); }, 5000));
        EXPECT_FALSE(list->Lab_Msg->isHidden());
        list->Edt_Search->clear();
        ASSERT_TRUE(testsupport::waitUntil([list] { return list->Rows().size() == 2; }, 5000));
        // Enter on the local row opens its file.
        Select(list, Row(list, QStringLiteral("Local_Draft")));
        QTest::keyClick(list->Lst_Project, Qt::Key_Return);
        // The list ends with OK by itself; RunList then leaves the result alone and returns the
        // file.
        ASSERT_TRUE(testsupport::waitUntil([list] { return list->result() == mrOk; }, 5000));
    });
    EXPECT_EQ(opened, local);
}

// Each row's name is drawn once, by its row: the list draws nothing of its own under the
// row widgets (the title stays there for accessibility), and no cell or button of a row
// lies over another, however narrow the list.
TEST_F(TeamProjectListTest, EachRowShowsItsNameOnce)
{
    LocalFile(QStringLiteral("Local_Draft"));
    bool listed = false;
    RunList([&listed](TFormTeamProjectList* list) {
        // The local file and the served project, so both kinds of row are looked at.
        ASSERT_EQ(list->Rows().size(), 2);
        listed = true;
        QListWidget* rows = list->Lst_Project;
        for (int i = 0; i < rows->count(); ++i) {
            QListWidgetItem* item = rows->item(i);
            auto* row = qobject_cast<TFrameProjectItemRender*>(rows->itemWidget(item));
            ASSERT_TRUE(row);
            // Text left on the item would be painted by the list beneath the row widget and show
            // the name twice.
            EXPECT_TRUE(item->text().isEmpty()) << "the list draws \"" << item->text().toStdString()
                                                << "\" under the row that shows " << row->Lab_Name->text().toStdString();
            EXPECT_EQ(item->data(Qt::AccessibleTextRole).toString(), row->Lab_Name->text());
        }
        // (The test's own screen is narrower than the list's columns: the dialog passing it is
        // no fault of the rows.)
        for (const QString& fault : testsupport::LayoutFaults(list))
            EXPECT_TRUE(fault.contains(QStringLiteral("reaches past the screen"))) << fault.toStdString();
    });
    // Fails if the list was never shown, in which case none of the checks above would have run.
    EXPECT_TRUE(listed);
}

TEST_F(TeamProjectListTest, ReplacingTheLocalCopyKeepsItUntilTheServiceVersionArrivedWhole)
{
    // Made with the project's ID, unlike the files from LocalFile, so the list takes it as the
    // local copy of the served project and not as a project of its own.
    const QString local = EnterpriseFileManager().MakeFilePath(QStringLiteral("Served Shop"), QString(),
                                                               QString::fromStdString(Served));
    // The block closes the file before it is read back below, so all its bytes are on disk.
    QDir().mkpath(QFileInfo(local).absolutePath());
    {
        QFile f(local);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(testsupport::FixtureProjectArchive());
    }
    const QByteArray before = ReadListFile(local);
    // A download that is no project archive replaces nothing.
    DownloadAnswers(Serve("<html>not a project</html>"));
    QString alert;
    RunList([this, &alert](TFormTeamProjectList* list) {
        TFrameProjectItemRender* served = Row(list, QStringLiteral("Served Shop"));
        ASSERT_TRUE(served);
        Select(list, served);
        // Both watches are set before the click on replace: first comes the question whether to
        // replace, then the message about the bad download. Each answers the dialog of its own
        // class.
        OnModalOf<TFormForceDownloadTips>([](TFormForceDownloadTips* tips) {
            EXPECT_EQ(tips->Lab_Tips->text(), MessageTexts[msgEnterpriseReplaceTips]);
            QTest::mouseClick(tips->Btn_Yes, Qt::LeftButton);
        });
        OnModalOf<TFrm_ConfirmDlg>([&alert](TFrm_ConfirmDlg* box) {
            alert = box->Label1()->text();
            QTest::mouseClick(box->ButtonOK(), Qt::LeftButton);
        });
        QTest::mouseClick(served->Btn_Replace, Qt::LeftButton);
        // The message must have come and the list must be idle again before RunList closes it.
        ASSERT_TRUE(testsupport::waitUntil([&alert, list] { return !alert.isEmpty() && !list->IsBusy(); }, 10000));
    });
    EXPECT_EQ(alert, MessageTexts[msgEnterpriseReplaceNotProject]);
    EXPECT_EQ(ReadListFile(local), before) << "the local copy stays as it was";

    // The service's version replaces it and opens.
    const QByteArray fresh = FixtureTeamArchive(QString::fromStdString(Served));
    // From here on the address leads to the good archive in place of the bad page.
    DownloadAnswers(Serve(fresh));
    const QString opened = RunList([this](TFormTeamProjectList* list) {
        TFrameProjectItemRender* served = Row(list, QStringLiteral("Served Shop"));
        ASSERT_TRUE(served);
        Select(list, served);
        OnModalOf<TFormForceDownloadTips>(
            [](TFormForceDownloadTips* tips) { QTest::mouseClick(tips->Btn_Yes, Qt::LeftButton); });
        QTest::mouseClick(served->Btn_Replace, Qt::LeftButton);
        ASSERT_TRUE(testsupport::waitUntil([list] { return list->result() == mrOk; }, 10000));
    });
    EXPECT_EQ(opened, local);
    // The file holds the served bytes unchanged and keeps its path, so whatever had the path
    // before still finds the project.
    EXPECT_EQ(ReadListFile(local), fresh);
    // One file in the folder is the replaced copy; anything stored during the download must be
    // gone.
    EXPECT_EQ(QDir(EnterpriseFileManager().GetFileFolder()).entryList(QDir::Files).size(), 1)
        << "no side file is left behind";
}

// Two local files show the two outcomes: the open one is refused with a message, the other asks
// for a typed word before it goes.
TEST_F(TeamProjectListTest, TheOpenProjectIsNotRemovedAndALocalOneGoesAfterTypingDelete)
{
    const QString draft = LocalFile(QStringLiteral("Draft"));
    const QString other = LocalFile(QStringLiteral("Other"));
    // Only the path is set. The file has no project ID, so the path is what marks it as open.
    TTeamManager::Instance().SetOpenProjectFileName(draft);
    QString refusal;
    QStringList left;
    RunList([&](TFormTeamProjectList* list) {
        Select(list, Row(list, QStringLiteral("Draft")));
        // Waits for the refusal box; had the list asked for the typed word instead, the refusal
        // text would stay empty and the wait below would fail.
        OnModalOf<TFrm_ConfirmDlg>([&refusal](TFrm_ConfirmDlg* box) {
            refusal = box->Label1()->text();
            QTest::mouseClick(box->ButtonOK(), Qt::LeftButton);
        });
        QTest::keyClick(list->Lst_Project, Qt::Key_Delete);
        ASSERT_TRUE(testsupport::waitUntil([&refusal] { return !refusal.isEmpty(); }, 5000));
        // Another word than "delete" keeps the file; " Delete " removes it.
        for (const QString& typed : {QStringLiteral("remove"), QStringLiteral(" Delete ")}) {
            // Selected in each round: the first round ends with a cancel and must leave the row in
            // the list.
            Select(list, Row(list, QStringLiteral("Other")));
            bool asked = false;
            OnModalOf<TFrm_Input>([&asked, typed](TFrm_Input* input) {
                asked = true;
                // The field receives "remove" and then "Delete", so the word is accepted with a
                // capital letter.
                QTest::keyClicks(input->Edit(), typed.trimmed());
                // The button tells whether the word was accepted: OK is clicked when it is
                // enabled, otherwise cancel, so the input box closes in either case.
                QTest::mouseClick(input->ButtonOK()->isEnabled() ? input->ButtonOK() : input->ButtonCancel(),
                                  Qt::LeftButton);
            });
            QTest::keyClick(list->Lst_Project, Qt::Key_Delete);
            // Can be checked at once, since the key press returns only after the modal input has
            // closed.
            EXPECT_TRUE(asked);
        }
        // Three rows were listed; the removed file leaves the open draft and the served project.
        ASSERT_TRUE(testsupport::waitUntil([list] { return list->Rows().size() == 2; }, 5000));
        left = Names(list);
    });
    EXPECT_EQ(refusal, MessageTexts[msgEnterpriseProjectDontDeleteWhenOpen]);
    EXPECT_TRUE(QFile::exists(draft));
    EXPECT_FALSE(QFile::exists(other));
    EXPECT_EQ(left, (QStringList{QStringLiteral("Draft"), QStringLiteral("Served Shop")}));
}

// Serves three made-up revisions that all lead to the same team archive, reads their rows and
// downloads the last one. The saved file must have lost its team data.
TEST_F(TeamProjectListTest, RevisionsCountDownWithAuthorsAndOneIsSavedAsAPersonalProject)
{
    const QString url = Serve(FixtureTeamArchive(QString::fromStdString(Served)));
    nlohmann::ordered_json revisions = nlohmann::ordered_json::array();
    for (const char* author : {"Cleo", "Bo", "Al"}) {
        nlohmann::ordered_json r;
        // One row's date does not read: that row shows no date, the list stays whole.
        r["AddTime"] = std::string(author) == "Bo" ? "the day before" : "2024-03-01T10:00:00Z";
        // The address from which the chosen revision is downloaded.
        r["URL"] = url.toStdString();
        r["Author"] = author;
        r["Message"] = std::string("by ") + author + "\r\nsecond line";
        // A dash stands for no preview, which is why the row below hides its preview button.
        r["PreviewURL"] = "-";
        revisions.push_back(r);
    }
    FServer->addRoute("GET", "/coprojectsync/revisions",
                      {[revisions](const StandInRequest&, StandInServer&) { return StandInServer::envelope(revisions); }});
    testsupport::TempFolder files;
    const QString target = files.file(QStringLiteral("old.wf"));
    // The hook is shared by the whole program, so the old one is kept and put back after the
    // dialog has closed.
    const auto keptHook = SelectCloudDownloadFileHook();
    // Stands in for the question where to save and answers with the target at once, so no file
    // dialog opens.
    SelectCloudDownloadFileHook() = [target](const QString&) { return target; };
    QStringList shown, owners, comments;
    OnModal([&](QDialog* ADialog) {
        auto* dialog = qobject_cast<TFormTeamProjectRevisions*>(ADialog);
        ASSERT_TRUE(dialog);
        // All three rows are expected although one of the dates cannot be read.
        ASSERT_TRUE(testsupport::waitUntil([dialog] { return dialog->Rows().size() == 3; }, 10000));
        for (TFrame_CloudProjectInfoRender* row : dialog->Rows()) {
            shown << row->Lab_Version->text();
            owners << row->Lab_Owner->text();
            comments << row->Lab_Comment->text();
            EXPECT_FALSE(row->Lab_Owner->isHidden());
        }
        TFrame_CloudProjectInfoRender* last = dialog->Rows().back();
        // The row with index 2 is the last of the three; it is selected before its download button
        // is used.
        QTest::mouseClick(dialog->List->viewport(), Qt::LeftButton, {},
                          dialog->List->visualItemRect(dialog->List->item(2)).topLeft() + QPoint(5, 5));
        EXPECT_TRUE(last->Btn_Preview->isHidden()) << "a revision without preview offers no copy";
        QTest::mouseClick(last->Btn_Download, Qt::LeftButton);
        ASSERT_TRUE(testsupport::waitUntil([dialog] { return dialog->result() == mrOk; }, 10000));
    });
    QString saved;
    // Returns after the dialog has closed; the callback has then received the path of the saved
    // file.
    ShowTeamProjectRevisions(QString::fromStdString(Served), QStringLiteral("Served Shop"),
                             [&saved](const QString& AFile) { saved = AFile; });
    SelectCloudDownloadFileHook() = keptHook;
    // The rows are numbered by the count of revisions downwards: the first of three is 3, the last
    // is 1.
    EXPECT_EQ(shown, (QStringList{"3", "2", "1"}));
    EXPECT_EQ(owners, (QStringList{"Cleo", "Bo", "Al"}));
    // The line break is taken out without a blank in its place, so "by Cleo" and "second line" run
    // together on one line.
    EXPECT_EQ(comments.first(), QStringLiteral("by Cleosecond line"));
    ASSERT_EQ(saved, target);
    pugi::xml_document index;
    pugi::xml_node root = IndexRoot(index, ReadListFile(target));
    EXPECT_FALSE(root.child("enterprise")) << "the saved revision is a personal project";
    // The archive was served as ptTeamProject, so the type was changed when it was saved.
    EXPECT_STREQ(root.child("params").child("projectParam").attribute("projectType").value(), "ptPersonalProject");
    // The served archive still had the fixture's ID; the saved copy gets a new one and counts as a
    // project of its own.
    EXPECT_STRNE(root.attribute("ID").value(), testsupport::fixture::ProjectID.toUtf8().constData());
}
