// The window's project, export and help commands as a user reaches them: the logo menu's
// "Reopen" with the recent project files and "Clear all", the help and web pages, and the
// export hub behind the export and phone-preview commands with its failure reporting.
#include "Libs/KvLib/UGlobalTypes.h"
#include "PCommon/Pages/UWirePages.h"
#include "app/WindowTestSupport.h"
#include "app/FrameStartup.h"

#include "Libs/KvComs/UAlert.h"
#include "PCommon/Consts/UWirefoldOptions.h"
#include "PCommon/Language/UMessageID.h"
#include "PCommon/Pages/UHistoryProjectManager.h"
#include "PCommon/Pages/UWireDocument.h"
#include "PCommon/Pages/UWireZipArchive.h"
#include "PWirefold/Export/FormExportApp.h"
#include "PWirefold/Export/FormExportHtml.h"
#include "PWirefold/Export/FormExportTree.h"
#include "PWirefold/Export/UFunctionModules.h"
#include "PWirefold/Export/UWireExportApp.h"
#include "PWirefold/Export/UWireExportHtml.h"
#include "Tavren/LogCapture.h"
#include "Tavren/Service/UURLHelper.h"
#include "editor/canvas/UWirePageWorkScrollArea.h"
#include "editor/canvas/UWirePageWorker.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace {

// Drives the main window through its menus, buttons and shortcuts, then checks the result in the
// dialogs shown, the addresses opened, the log and the files written. The tests share one fixture,
// whose helper reads the recent menu while it is open. Dialogs that would block a test are
// answered by callbacks set up before the command is given. The recent list, the dialog callbacks,
// the options and the export hooks live outside the fixture, so the teardowns put back what a
// later test could trip over. The failure tests derive from the same fixture and add export
// folders and missing templates.
const char* const KRecentMenu = "Mu_OpenRecent_Hot";

class ProjectCommandsWindowTest : public MainWindowTest {
protected:
    // The base teardown runs first, then the shared state is reset. The dialog callbacks have to
    // go because a test may have set ones that refer to its own local variables, and the history
    // has to go because the next test would otherwise start with these files in its list.
    void TearDown() override
    {
        MainWindowTest::TearDown();
        SetMainFormDialogs({});
        HistoryProjectManager()->CleanAll();
        HistoryProjectManager()->SetCurrentProjectFileName(QString());
    }
    // The texts of the recent menu's project entries, as the logo menu shows them; empty
    // when the menu could not be opened.
    QStringList RecentTexts(bool* AEnabled = nullptr)
    {
        // The texts are collected by the second callback while the menu is open. The first
        // callback turns down every action, so reading the menu never triggers an entry.
        QStringList texts;
        bool opened = false;
        ChooseFromLogoSubMenu(FWindow.get(), QString::fromLatin1(KRecentMenu), [](QAction*) { return false; },
                              [&](QMenu* AMenu) {
                                  // Set only from inside the open menu, so a menu that cannot be
                                  // opened leaves it false. That lets a caller tell a disabled
                                  // menu from one that merely has no project entries.
                                  opened = true;
                                  for (QAction* a : AMenu->actions())
                                      if (!a->isSeparator() && a->objectName() != QLatin1String("Act_CleanRecent"))
                                          texts << a->text();
                                  // The menu ends with a separator and "Clear all".
                                  const QList<QAction*> all = AMenu->actions();
                                  EXPECT_GE(all.size(), 2);
                                  // The EXPECT above does not stop the callback, so this guard
                                  // keeps the index size - 2 from going below zero on a shorter
                                  // menu.
                                  if (all.size() >= 2) {
                                      EXPECT_TRUE(all.at(all.size() - 2)->isSeparator());
                                      EXPECT_EQ(all.last()->objectName(), QStringLiteral("Act_CleanRecent"));
                                      EXPECT_EQ(all.last()->text(), MessageTexts[msgCleanAll]);
                                  }
                              });
        if (AEnabled)
            *AEnabled = opened;
        return texts;
    }
    // Gives an empty string for a file that does not exist, so it has to be called while the file
    // is there. Comparing canonical paths keeps a symbolic link in the temporary folder's path
    // from making two names of one file look different.
    static QString Canonical(const QString& APath) { return QFileInfo(APath).canonicalFilePath(); }
};

TEST_F(ProjectCommandsWindowTest, ReopenListsTheOtherExistingFilesNumberedAndOpensTheOneChosen)
{
    StartSignedInWindow();
    const QString open = Canonical(OpenNewProject(QStringLiteral("Open.wf")));
    ASSERT_FALSE(open.isEmpty());
    THistoryProjectManager* history = HistoryProjectManager();

    // Only the open project in the list: nothing to reopen.
    history->CleanAll();
    history->SetCurrentProjectFileName(QString());
    history->AddProject(open);
    // Shows that the open project really is in the history, so the empty menu below comes from the
    // menu leaving it out and not from an empty list.
    ASSERT_EQ(history->HistoryList(), QStringList{open});
    // Starts as the opposite of the expected result, so the check fails if the helper does not
    // write to it.
    bool enabled = true;
    EXPECT_TRUE(RecentTexts(&enabled).isEmpty());
    EXPECT_FALSE(enabled);
    EXPECT_FALSE(FWindow->Parts().RecentMenu->menuAction()->isEnabled());

    // Another project, eleven more files, a team project and a file that has gone since.
    const QString other = Canonical(WriteProject(QStringLiteral("Other.wf"), {}));
    ASSERT_FALSE(other.isEmpty());
    history->AddProject(other);
    QStringList files;
    // Eleven files take the numbering past 9, where the gap after the number changes.
    for (int i = 1; i <= 11; ++i)
        files << Canonical(FFiles.write(QStringLiteral("p%1.wf").arg(i), "a project"));
    for (const QString& f : files)
        history->AddProject(f);
    const QString team = Canonical(FFiles.write(QStringLiteral("Team Plan.wft"), "a team project"));
    history->AddProject(team);
    // The path is taken before the file is removed, since a missing file has no canonical path.
    const QString gone = Canonical(FFiles.write(QStringLiteral("gone.wf"), "soon gone"));
    history->AddProject(gone);
    ASSERT_TRUE(QFile::remove(gone));
    history->SetCurrentProjectFileName(open);

    // Newest first; the gone file and the open project are left out.
    QStringList shown = {QStringLiteral("{ Team Plan }")};
    // With the team project at 1, file i stands at 13 - i: p11 is number 2 and p1 is number 12.
    // The other project, added before them all, comes last as number 13.
    for (int i = 11; i >= 1; --i)
        shown << files.at(i - 1);
    shown << other;
    QStringList expected;
    // One digit is followed by two spaces and two digits by one, so the names line up: "9  "
    // stands before p4 and "10 " before p3, both three characters wide.
    for (int n = 1; n <= shown.size(); ++n)
        expected << QString::number(n) + (n <= 9 ? QStringLiteral("  ") : QStringLiteral(" ")) + shown.at(n - 1);
    EXPECT_EQ(RecentTexts(&enabled), expected);
    EXPECT_TRUE(enabled);

    // Choosing the other project opens it once the menu has closed.
    ASSERT_TRUE(ChooseFromLogoSubMenu(FWindow.get(), QString::fromLatin1(KRecentMenu),
                                      [&](QAction* A) { return A->text().endsWith(other); }));
    // The switch happens after the menu call has returned, so the test polls. The project manager
    // is checked for null first because the condition may run while one project is giving way to
    // the next.
    ASSERT_TRUE(testsupport::waitUntil([&] {
        return FWindow->Parts().ProjectManager && Canonical(FWindow->Parts().ProjectManager->FileName()) == other;
    }));
    EXPECT_TRUE(FWindow->Parts().PageWorker);
}

// A team file's name holds its encoded title and IDs: the Reopen menu names it by its
// title, exactly as the start page's row does.
TEST_F(ProjectCommandsWindowTest, ReopenNamesATeamFileByItsTitleAsTheStartPageDoes)
{
    // The first name is a title followed by two IDs, joined by underscores. In the second,
    // "{-}{-}{-}" in the title comes out as one underscore, and the last ID is empty, leaving a
    // trailing underscore. The third has no IDs, so the whole name without its extension is the
    // title.
    const struct {
        const char* File;
        const char* Shown;
    } cases[] = {
        {"Road map_A0000000-0000-4000-8000-000000000001_A0000000-0000-4000-8000-0000000000ff.wft", "{ Road map }"},
        {"Price{-}{-}{-}list_A0000000-0000-4000-8000-000000000002_.wft", "{ Price_list }"},
        {"Loose notes.wft", "{ Loose notes }"},
    };
    THistoryProjectManager* history = HistoryProjectManager();
    history->CleanAll();
    QStringList expected;
    int number = 0;
    for (const auto& c : cases) {
        history->AddProject(Canonical(FFiles.write(QString::fromUtf8(c.File), "a team project")));
        // The list holds the newest first.
        expected.prepend(QString::fromUtf8(c.Shown));
    }
    // The window starts only after the history is filled, so that the start page has these rows to
    // show.
    StartSignedInWindow();
    QStringList rows;
    for (QLabel* row : FWindow->Parts().StartPage->HistoryRows())
        rows << row->text();
    EXPECT_EQ(rows, expected);

    // The logo menu is read with a project open. That project gets no number of its own below: the
    // expected entries are just the three team titles, from "1  { Loose notes }" to "3  { Road map
    // }".
    ASSERT_FALSE(OpenNewProject(QStringLiteral("Open.wf")).isEmpty());
    QStringList numbered;
    for (const QString& title : expected)
        numbered << QString::number(++number) + QStringLiteral("  ") + title;
    bool enabled = false;
    EXPECT_EQ(RecentTexts(&enabled), numbered);
    EXPECT_TRUE(enabled);
}

TEST_F(ProjectCommandsWindowTest, ClearAllEmptiesTheListAndTheMenu)
{
    StartSignedInWindow();
    const QString open = Canonical(OpenNewProject(QStringLiteral("Open.wf")));
    ASSERT_FALSE(open.isEmpty());
    HistoryProjectManager()->CleanAll();
    const QString other = Canonical(FFiles.write(QStringLiteral("Other.wf"), "a project"));
    HistoryProjectManager()->AddProject(other);
    HistoryProjectManager()->SetCurrentProjectFileName(open);
    // Proves the menu had an entry and could be opened before the clearing, so the disabled menu
    // afterwards is the work of the command.
    ASSERT_EQ(RecentTexts(), QStringList{QStringLiteral("1  ") + other});

    ASSERT_TRUE(ChooseFromLogoSubMenu(FWindow.get(), QString::fromLatin1(KRecentMenu), QStringLiteral("Act_CleanRecent")));
    EXPECT_TRUE(HistoryProjectManager()->HistoryList().isEmpty());
    bool enabled = true;
    RecentTexts(&enabled);
    EXPECT_FALSE(enabled);
    // The open project stays open.
    EXPECT_EQ(Canonical(FWindow->Parts().ProjectManager->FileName()), open);
}

TEST_F(ProjectCommandsWindowTest, TheHelpEntriesOpenTheirPagesOfTheLanguagesRegion)
{
    // Fixes the language the addresses are made for, so the expected pages do not depend on what
    // was set before.
    TURLHelper::RefreshURLs(mslEnglish);
    StartSignedInWindow();
    TOpenedUrls opened;
    const struct {
        const char* How;
        std::function<bool()> Choose;
        TWireAddress Url;
    } cases[] = {
        { "F1",
          [this] {
              // A key press has no result to hand back, so this entry reports true and leaves the
              // proof to the wait for an opened address.
              FocusPage();
              QTest::keyClick(FWindow.get(), Qt::Key_F1);
              return true;
          },
          TWireAddress::MainHelp },
        { "logo menu, samples", [this] { return ChooseFromLogoMenu(FWindow.get(), QStringLiteral("Act_Sample")); },
          TWireAddress::Sample },
        { "logo menu, tutorials", [this] { return ChooseFromLogoMenu(FWindow.get(), QStringLiteral("Act_Tutorial")); },
          TWireAddress::MainHelp },
        { "logo menu, contact", [this] { return ChooseFromLogoMenu(FWindow.get(), QStringLiteral("Act_Slack")); },
          TWireAddress::SupportPage },
        { "classic menu, support",
          [this] {
              return ChooseFromLogoSubMenu(FWindow.get(), QStringLiteral("Mn_WirefoldClassic"),
                                           QStringLiteral("Act_Support"));
          },
          TWireAddress::Support },
        { "classic menu, blog",
          [this] {
              return ChooseFromLogoSubMenu(FWindow.get(), QStringLiteral("Mn_WirefoldClassic"),
                                           QStringLiteral("Act_Blog"));
          },
          TWireAddress::Blog },
        { "classic menu, home page",
          [this] {
              return ChooseFromLogoSubMenu(FWindow.get(), QStringLiteral("Mn_WirefoldClassic"),
                                           QStringLiteral("Act_HomePage"));
          },
          TWireAddress::Website },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.How);
        // An empty expected address would make the comparison below say nothing about the page.
        ASSERT_FALSE(WireAddress(c.Url).isEmpty());
        // Without this the wait below would end at once on the previous entry's address. That
        // matters most for F1 and the tutorials, which expect the same page.
        opened.Urls.clear();
        ASSERT_TRUE(ActivateAnew(FWindow.get()));
        ASSERT_TRUE(c.Choose());
        ASSERT_TRUE(testsupport::waitUntil([&opened] { return !opened.Urls.isEmpty(); }));
        // Comparing the whole list also catches an entry that has opened two pages by then.
        EXPECT_EQ(opened.Urls, QStringList { QUrl(WireAddress(c.Url)).toString() });
    }
    // The update check works now (its own tests follow it through the window).
    QAction* update = FWindow->Action(QStringLiteral("Act_CheckForUpdate"));
    ASSERT_TRUE(update);
    EXPECT_TRUE(update->isEnabled());
    EXPECT_TRUE(FWindow->Parts().Commands->Contains(update->objectName()));
}

// ---- the export hub ----------------------------------------------------------------------

TEST_F(ProjectCommandsWindowTest, TheHubListsTheExportDialogItOpenedAndClosesItOnRequest)
{
    StartSignedInWindow();
    ASSERT_FALSE(OpenNewProject(QStringLiteral("Tree.wf")).isEmpty());
    TFunctionModules* hub = FunctionModules();
    ASSERT_TRUE(hub && hub->Adapter());
    // A QPointer turns null when its widget is destroyed, so the wait further down checks that the
    // dialog is really deleted and not just hidden.
    QPointer<QWidget> shown;
    bool listed = false;
    // Set up before the command, because the dialog runs modally inside the menu call and the test
    // cannot act on it from the lines that follow.
    testsupport::OnModal([&](QDialog* ADialog) {
        shown = ADialog;
        // True only if the dialog is of the expected class and is the single form the hub lists.
        // It is read here because the list is empty again once the dialog has closed.
        listed = qobject_cast<TFrm_ExportTree*>(ADialog) && hub->ModalForms() == QList<QWidget*>{ADialog};
        // The window closes every dialog the hub opened, as before it opens a demo project.
        hub->CloseModalForms();
    });
    ASSERT_TRUE(ChooseFromLogoSubMenu(FWindow.get(), QStringLiteral("Mu_Export"), QStringLiteral("Act_ExportTree")));
    EXPECT_TRUE(listed);
    EXPECT_TRUE(testsupport::waitUntil([&shown] { return shown.isNull(); }));
    EXPECT_TRUE(hub->ModalForms().isEmpty());
    // Closing the project takes the adapter away.
    FWindow->Projects()->CloseProject(false);
    EXPECT_EQ(hub->Adapter(), nullptr);
}

TEST_F(ProjectCommandsWindowTest, ThePhonePreviewOfANeverSavedProjectOnlyAsksForASave)
{
    StartSignedInWindow();
    GetAppOption()->IsShowDownloadAppForm = true;
    TWireProjectParams params;
    params.Create(TWirePlatform::WtMobile, QSizeF());
    params.FDefaultPageSize = QSize(375, 667);
    // Creates the project from parameters alone, so it has no file yet; the CanSaveAs check below
    // confirms the state this test depends on.
    FWindow->Projects()->CreateProjectFromParams(params, false, TWireProjectType::ptPersonalProject);
    ASSERT_TRUE(FWindow->Parts().PageWorker);
    ASSERT_TRUE(FWindow->Parts().ProjectManager->CanSaveAs());
    auto* qr = FWindow->findChild<QToolButton*>(QStringLiteral("Btn_QRCode"));
    ASSERT_TRUE(qr);
    ASSERT_TRUE(testsupport::waitUntil([qr] { return qr->isEnabled(); }));
    QString note;
    QString dialogClass;
    testsupport::OnModal([&](QDialog* ADialog) {
        dialogClass = QString::fromLatin1(ADialog->metaObject()->className());
        note = BoxText(ADialog);
        // If some other dialog appears, it has no such button and is rejected instead, so the test
        // goes on to fail with that dialog's class name rather than hang in its modal loop.
        if (auto* ok = ADialog->findChild<QAbstractButton*>(QStringLiteral("BtnOk")))
            QTest::mouseClick(ok, Qt::LeftButton);
        else
            ADialog->reject();
    });
    QTest::mouseClick(qr, Qt::LeftButton);
    EXPECT_EQ(note, MessageTexts[msgMainPreviewBeforeSaveProject]) << dialogClass.toStdString();
    QApplication::processEvents();
    // The message has to be the whole effect: no phone preview may have been created behind it.
    EXPECT_EQ(FunctionModules()->MobilePreview(), nullptr);
}

// Ctrl+S on a project never saved asks for the file; the log names the file written, on
// that first save and on the next.
TEST_F(ProjectCommandsWindowTest, TheLogNamesTheFileEverySaveWrites)
{
    StartSignedInWindow();
    TWireProjectParams params;
    params.Create(TWirePlatform::WtWeb, QSizeF());
    FWindow->Projects()->CreateProjectFromParams(params, false, TWireProjectType::ptPersonalProject);
    ASSERT_TRUE(FWindow->Parts().PageWorker);
    ASSERT_TRUE(FWindow->Parts().ProjectManager->CanSaveAs());
    // The name the fixture gives as the answer when the window asks where to save.
    FSaveAsName = FFiles.file(QStringLiteral("First.wf"));
    FocusPage();
    TLogCapture log;
    // The dot and space in the filter keep the "project SaveAs. " lines out, so the two kinds can
    // be counted apart although the first save writes both.
    const auto saveLines = [&] { return log.Messages().filter(QStringLiteral("project Save. ")); };
    QTest::keyClick(FWindow->Parts().PageWorkArea->viewport(), Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(testsupport::waitUntil([&] { return QFileInfo::exists(FSaveAsName); }));
    EXPECT_EQ(saveLines(), QStringList{QStringLiteral("project Save. Filename: ") + FSaveAsName});
    EXPECT_EQ(log.Messages().filter(QStringLiteral("project SaveAs. ")),
              QStringList{QStringLiteral("project SaveAs. Filename: ") + FSaveAsName});

    // Marks the page as changed so that the second Ctrl+S has something to save.
    FWindow->Parts().PageWorker->SetCurrentPageModified();
    QTest::keyClick(FWindow->Parts().PageWorkArea->viewport(), Qt::Key_S, Qt::ControlModifier);
    // The file already exists from the first save, so its presence can no longer signal the end of
    // this one; the second log line does.
    ASSERT_TRUE(testsupport::waitUntil([&] { return saveLines().size() == 2; }));
    EXPECT_EQ(saveLines().last(), QStringLiteral("project Save. Filename: ") + FSaveAsName);
}

TEST_F(ProjectCommandsWindowTest, ATeamProjectIsSavedAsAPersonalProjectFileOfItsOwn)
{
    StartSignedInWindow();
    int asked = 0;
    QString proposed, answer;
    TMainFormDialogs dialogs;
    // Counts the calls and keeps the proposed name. The answer is captured by reference, so the
    // cases below can change it without setting the dialogs again.
    dialogs.SelectSaveFile = [&](const QString&, const QString& AProposed) {
        ++asked;
        proposed = AProposed;
        return answer;
    };
    SetMainFormDialogs(dialogs);
    TWireProjectParams params;
    params.Create(TWirePlatform::WtWeb, QSizeF());
    params.FDefaultPageSize = QSize(800, 600);
    FWindow->Projects()->CreateProjectFromParams(params, false, TWireProjectType::ptTeamProject);
    ASSERT_TRUE(FWindow->Parts().PageWorker);
    ASSERT_TRUE(FWindow->Parts().ProjectManager->GetIsTeamProject());

    // Never saved: the save comes first, and no file dialog shows.
    QString note;
    AnswerNextBox(&note, "BtnOk");
    ASSERT_TRUE(ChooseFromLogoSubMenu(FWindow.get(), QStringLiteral("Mu_Export"), QStringLiteral("Act_EnterpriseExportMP")));
    EXPECT_EQ(note, MessageTexts[msgCloudSyncIsNewProjectAlert]);
    EXPECT_EQ(asked, 0);

    // A team project file: the copy is a personal project with an ID of its own, and a
    // name without ".wf" gets it.
    const auto indexOf = [](const QString& AFile) {
        return QString::fromUtf8(TZipArchive(testsupport::readFile(AFile), false).Read(QStringLiteral("Main.wfk")));
    };
    // The team file is made from a personal one by changing the project type in its index and
    // packing the archive again under a team file's extension.
    const QString personal = WriteProject(QStringLiteral("Plan.wf"), {});
    ASSERT_FALSE(personal.isEmpty());
    TZipArchive team(testsupport::readFile(personal), true);
    QByteArray index = team.Read(QStringLiteral("Main.wfk"));
    index.replace("projectType=\"ptPersonalProject\"", "projectType=\"ptTeamProject\"");
    // A replace that finds nothing changes nothing and reports no error, so without this check the
    // test could run on a personal project.
    ASSERT_TRUE(index.contains("projectType=\"ptTeamProject\""));
    team.Write(QStringLiteral("Main.wfk"), index);
    const QString teamFile = FFiles.write(QStringLiteral("Plan.wft"), team.Commit());
    FWindow->Projects()->CloseProject(false);
    FWindow->OpenProjectFromFile(teamFile, true);
    ASSERT_TRUE(FWindow->Parts().PageWorker);
    ASSERT_TRUE(FWindow->Parts().ProjectManager->GetIsTeamProject());
    // Kept for two uses: each copy's ID must differ from the one in here, and the team file must
    // still hold exactly this text at the end.
    const QString teamIndex = indexOf(teamFile);
    // A dot in the name does not count as the extension: "copy.b" becomes "copy.b.wf", while
    // "mine.wf" is kept and does not get a second ending.
    const struct {
        const char* Answer;
        const char* Written;
    } cases[] = {{"copy.b", "copy.b.wf"}, {"mine.wf", "mine.wf"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Answer);
        answer = FFiles.file(QString::fromLatin1(c.Answer));
        ASSERT_TRUE(ActivateAnew(FWindow.get()));
        ASSERT_TRUE(ChooseFromLogoSubMenu(FWindow.get(), QStringLiteral("Mu_Export"), QStringLiteral("Act_EnterpriseExportMP")));
        // The proposal is the team file's own name with the personal project's extension, so
        // "Plan.wft" gives "Plan.wf".
        EXPECT_EQ(QFileInfo(proposed).fileName(), QStringLiteral("Plan.wf"));
        const QString written = FFiles.file(QString::fromLatin1(c.Written));
        ASSERT_TRUE(QFile::exists(written)) << written.toStdString();
        const QString index = indexOf(written);
        EXPECT_TRUE(index.contains(QLatin1String("ptPersonalProject"))) << index.left(300).toStdString();
        EXPECT_FALSE(index.contains(QLatin1String("ptTeamProject")));
        // Takes the value of the first ID attribute. The leading space keeps names that merely end
        // in ID from matching, and 5 is the length of the searched text: in ' ID="AB"' found at 0,
        // the value starts at 5, the closing quote is at 7, and 7 - 0 - 5 gives two characters.
        const auto idOf = [](const QString& AIndex) {
            const qsizetype at = AIndex.indexOf(QLatin1String(" ID=\""));
            return at < 0 ? QString() : AIndex.mid(at + 5, AIndex.indexOf(QLatin1Char('"'), at + 5) - at - 5);
        };
        // Must hold before the comparison below means anything, since a missing ID comes back
        // empty and would differ from the team's as well.
        EXPECT_FALSE(idOf(index).isEmpty());
        EXPECT_NE(idOf(index), idOf(teamIndex));
    }
    // One question for each of the two copies; the attempt on the unsaved project added none.
    EXPECT_EQ(asked, 2);
    // The team project itself stays as it was.
    EXPECT_EQ(indexOf(teamFile), teamIndex);

    // A personal project made next is no team project for the page and document layers
    // either (a new document takes its type from them).
    FWindow->Projects()->CreateProjectFromParams(params, false, TWireProjectType::ptPersonalProject);
    ASSERT_TRUE(FWindow->Parts().PageWorker);
    EXPECT_FALSE(IsTeamProject());
    // A second manager made without the window shows that the document layer, too, has left the
    // team type behind.
    TProjectManager other;
    ASSERT_TRUE(other.CreateNew(nullptr, nullptr, params));
    EXPECT_FALSE(other.GetIsTeamProject());
}

// Each export command that fails shows its own message, whichever engine failed.
class HubFailureWindowTest : public ProjectCommandsWindowTest {
protected:
    void SetUp() override
    {
        ProjectCommandsWindowTest::SetUp();
        TFrm_ExportHtml::SelectFolderHook() = [this](const QString&) { return FOut.path(); };
        TFrmExportApp::SelectFolderHook() = [this] { return FOut.path(); };
        GetAppOption()->GetExportData()->IsHtmlAfterOpenFolder = false;
        GetAppOption()->GetExportData()->IsHtmlScopeAll = true;
    }
    void TearDown() override
    {
        ProjectCommandsWindowTest::TearDown();
        TWireExportHtmlResource::SetTemplatePath(QString());
        TWireExportAppResource::DefaultTemplateFolder().clear();
        TFrm_ExportHtml::SelectFolderHook() = nullptr;
        TFrmExportApp::SelectFolderHook() = nullptr;
    }
    testsupport::TempFolder FOut;
    testsupport::TempFolder FNoTemplates;
};

TEST_F(HubFailureWindowTest, AFailedExportShowsItsMessageAndLeavesNoPackage)
{
    StartSignedInWindow();
    ASSERT_FALSE(OpenNewProject(QStringLiteral("Shop.wf")).isEmpty());
    // Clicks only when the state has to change, since a click on a box already in the wanted state
    // would turn it over. The click lands near the left edge, on the box itself, because the
    // middle of a wide check box may lie outside the part that takes clicks.
    const auto checkBox = [](QCheckBox* ABox, bool AOn) {
        if (ABox->isChecked() != AOn)
            QTest::mouseClick(ABox, Qt::LeftButton, {}, QPoint(4, ABox->height() / 2));
    };
    // Each entry first takes the templates away, then fills in and confirms its own dialog. The
    // HTML export is given a path that does not exist, the app export a folder with nothing in it.
    const struct {
        const char* Command;
        std::function<void()> Arrange;
        std::function<void(QDialog*)> Confirm;
        QString Message;
    } cases[] = {
        {"Act_ExportHtml",
         [] { TWireExportHtmlResource::SetTemplatePath(QStringLiteral("/no/such/folder/Html.zip")); },
         [](QDialog* ADialog) {
             auto* d = qobject_cast<TFrm_ExportHtml*>(ADialog);
             // An ASSERT leaves only this callback, not the test, so the clicks below are skipped
             // and the checks after the menu call report the failure.
             ASSERT_TRUE(d);
             // This button asks for the folder, which the hook answers with the output folder, so
             // it has to be pressed before OK.
             QTest::mouseClick(d->Btn_OpenFloder, Qt::LeftButton);
             QTest::mouseClick(d->ButtonOK(), Qt::LeftButton);
         },
         MessageTexts[msgExportAppTemplateFileMissing]},
        {"Act_ExportApp",
         [this] { TWireExportAppResource::DefaultTemplateFolder() = FNoTemplates.path(); },
         [checkBox](QDialog* ADialog) {
             auto* d = qobject_cast<TFrmExportApp*>(ADialog);
             ASSERT_TRUE(d);
             QTest::mouseClick(d->btn_OpenFile, Qt::LeftButton);
             checkBox(d->chk_CompleteOpenFile, false);
             // Narrows the export to one target, so the run does not depend on which targets were
             // ticked before.
             checkBox(d->Chk_ExportMacApp, false);
             checkBox(d->Chk_ExportWinExe, false);
             checkBox(d->Chk_ExportLinuxApp, true);
             QTest::mouseClick(d->ButtonOK(), Qt::LeftButton);
         },
         MessageTexts[msgExportAppTemplateFileMissing]},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Command);
        c.Arrange();
        ASSERT_TRUE(ActivateAnew(FWindow.get()));
        QString failure;
        bool dialogShown = false;
        testsupport::OnModal([&](QDialog* ADialog) {
            dialogShown = true;
            // The answer to the failure message is prepared before the dialog is confirmed,
            // because the message comes up during the click on OK and would otherwise block there.
            AnswerBoxOver(*ADialog->metaObject(), &failure, "BtnOk");
            c.Confirm(ADialog);
        });
        ASSERT_TRUE(ChooseFromLogoSubMenu(FWindow.get(), QStringLiteral("Mu_Export"), QString::fromLatin1(c.Command)));
        // The message text alone could not tell a dialog that never opened from an export that
        // failed silently, as both leave it empty.
        EXPECT_TRUE(dialogShown);
        EXPECT_EQ(failure, c.Message);
        // Folders count as well as files. Both cases export to the same place, so anything left by
        // the first would also show up in the second.
        EXPECT_TRUE(QDir(FOut.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot).isEmpty())
            << QDir(FOut.path()).entryList(QDir::Files).join(u',').toStdString();
        // The project is as it was and the window takes commands again.
        EXPECT_TRUE(FWindow->Parts().PageWorker);
        EXPECT_TRUE(FunctionModules()->ModalForms().isEmpty());
    }
}

} // namespace
