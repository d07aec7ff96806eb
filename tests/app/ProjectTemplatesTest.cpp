// Templates and contributors on the shown window: the new-project dialog's template page
// makes a project from the chosen template; the project panel's page-template button offers
// the page templates that fit a phone project (and stays off for the web); its contributors
// button belongs to team projects and lists the team record.
#include "WindowTestSupport.h"

#include "online/FrameTemplateZoomer.h"
#include "Libs/KvComs/UPromptWindows.h"
#include "PCommon/PageTree/FrameHelp.h"
#include "PCommon/PageTree/FrameProjectPanel.h"
#include "PCommon/Pages/UWireAbstractDocument.h"
#include "PCommon/Pages/UWirePageDocument.h"
#include "Tavren/Service/UURLHelper.h"
#include "Tavren/Tavren.AppFolders.h"
#include "app/FormNewProject.h"
#include "app/FormNewTemplatePage.h"
#include "cloud/teamadmin/View.EnterpriseProjectContributors.h"
#include "components/model/UWireGroup.h"
#include "components/model/UWireRootGroup.h"
#include "editor/canvas/UWirePageWorker.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QUrl>
#include <QUrlQuery>

using testsupport::OnModal;

namespace {

QStringList ItemTexts(QListWidget* AList)
{
    QStringList out;
    for (int i = 0; i < AList->count(); ++i)
        out << AList->item(i)->text();
    return out;
}

QStringList ComboTexts(QComboBox* ABox)
{
    QStringList out;
    for (int i = 0; i < ABox->count(); ++i)
        out << ABox->itemText(i);
    return out;
}

void ClickRow(QListWidget* AList, int ARow)
{
    const QPoint at = AList->visualItemRect(AList->item(ARow)).center();
    QTest::mouseClick(AList->viewport(), Qt::LeftButton, Qt::NoModifier, at);
}

// Steps a combo box with the keys to the entry of that text.
void ChooseEntry(QComboBox* ABox, const QString& AText)
{
    ABox->setFocus();
    QTest::keyClick(ABox, Qt::Key_Home);
    for (int i = 0; i < ABox->count() && ABox->currentText() != AText; ++i)
        QTest::keyClick(ABox, Qt::Key_Down);
}

class ProjectTemplatesTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        StartSignedInWindow();
    }
    void TearDown() override
    {
        SetCurrentProjectType(TWireProjectType::ptPersonalProject);
        if (FWindow)
            FWindow->Projects()->CloseProject(false);
        MainWindowTest::TearDown();
    }
    TFrm_Main* W() const { return FWindow.get(); }
    TWireAbstractDocument* Doc() const { return W()->Parts().ProjectManager->GetDocument(); }
    TFrame_ProjectPanel* Panel() const { return W()->Parts().ProjectPanel; }
    QStringList PageTitles() const
    {
        QStringList out;
        for (TWirePage* page : Doc()->GetAllPages())
            if (!page->IsTrashNode())
                out << page->Title();
        return out;
    }

    // Ctrl+Shift+N with the platform given as the last one chosen; AUser works the dialog.
    // With ALetGo the open project, which has no file yet, is closed without saving.
    bool NewProject(TWirePlatform APlatform, const std::function<void(TFrm_NewProject2*)>& AUser, bool ALetGo = false)
    {
        return RunNewProjectDialog(W(), APlatform, [&](TFrm_NewProject2* d) {
            if (ALetGo)
                AnswerBoxOver(TFrm_NewProject2::staticMetaObject, nullptr, "BtnNo");
            AUser(d);
            if (d->isVisible()) {
                ADD_FAILURE() << "the dialog stayed open";
                d->SetModalResult(mrCancel);
            }
        });
    }
};

TEST_F(ProjectTemplatesTest, TheTemplatePageMakesTheProjectFromTheChosenTemplate)
{
    const struct {
        const char* Name;
        TWirePlatform Platform;
        QString Category; // chosen before the template; empty keeps "All"
        QStringList Categories;
        QStringList Listed;
        QStringList Pages;
        QSize Size;
    } cases[] = {
        {"phone", TWirePlatform::WtMobile, QString(), {"All", "Apps"}, {"Blank", "Sign-in app"},
         {"Welcome", "Sign in", "Home", "Settings"}, QSize(375, 667)},
        {"web, by its category", TWirePlatform::WtWeb, QStringLiteral("Websites"), {"All", "Websites"},
         {"Blank", "Landing site"}, {"Home", "Pricing", "Contact"}, QSize(1100, 1200)},
        {"tablet", TWirePlatform::WtPad, QString(), {"All", "Dashboards"}, {"Blank", "Tablet dashboard"},
         {"Overview", "Reports"}, QSize(768, 1024)},
    };
    bool first = true;
    for (const auto& c : cases) {
        QStringList categories, listed, tip;
        ASSERT_TRUE(NewProject(c.Platform, [&](TFrm_NewProject2* d) {
            QTest::mouseClick(d->BtnCancel(), Qt::LeftButton);
            categories = ComboTexts(d->CmbCategory());
            if (!c.Category.isEmpty())
                ChooseEntry(d->CmbCategory(), c.Category);
            listed = ItemTexts(d->LstTemplate());
            ASSERT_EQ(listed.size(), 2);
            EXPECT_FALSE(d->LabTemplateNone()->isVisible());
            // The pointer resting on the entry shows who made it and where it is filed.
            QListWidget* list = d->LstTemplate();
            // (From elsewhere: the pointer may rest there still from the case before.)
            QTest::mouseMove(d->windowHandle(), QPoint(1, 1));
            QTest::mouseMove(d->windowHandle(), list->viewport()->mapTo(d, list->visualItemRect(list->item(1)).center()));
            if (d->TemplateZoomer()->isVisible())
                tip = QStringList({d->TemplateZoomer()->TxtAuthor()->text(), d->TemplateZoomer()->TxtDetails()->text()});
            ClickRow(d->LstTemplate(), 1);
            QTest::mouseClick(d->BtnOK(), Qt::LeftButton);
        }, !first)) << c.Name;
        first = false;
        EXPECT_EQ(categories, c.Categories) << c.Name;
        EXPECT_EQ(listed, c.Listed) << c.Name;
        EXPECT_EQ(tip, QStringList({"Author: Wirefold", "Category: " + c.Categories.last()})) << c.Name;
        ASSERT_NE(W()->Parts().PageWorker, nullptr) << c.Name;
        EXPECT_EQ(PageTitles(), c.Pages) << c.Name;
        EXPECT_EQ(Doc()->ProjectParam()->Params.WirePlatform, c.Platform) << c.Name;
        EXPECT_EQ(Doc()->ProjectParam()->Params.FDefaultPageSize, c.Size) << c.Name;
        // A new project: saved under a name the user gives, never over the template; until
        // then it goes by the template's name.
        EXPECT_TRUE(W()->Parts().ProjectManager->FileName().isEmpty()) << c.Name;
        EXPECT_EQ(W()->windowTitle(), c.Listed.last()) << c.Name;
        // The first page shows what the template drew on it.
        EXPECT_GT(W()->Parts().PageWorker->RootGroup()->Count(), 2) << c.Name;
    }
    // A desktop project has no template: the blank entry and the note only.
    QStringList listed;
    bool note = false;
    ASSERT_TRUE(NewProject(TWirePlatform::WtDesktop, [&](TFrm_NewProject2* d) {
        QTest::mouseClick(d->BtnCancel(), Qt::LeftButton);
        listed = ItemTexts(d->LstTemplate());
        note = d->LabTemplateNone()->isVisible();
        QTest::mouseClick(d->BtnOK(), Qt::LeftButton);
    }, true));
    EXPECT_EQ(listed, QStringList({"Blank"}));
    EXPECT_TRUE(note);
    EXPECT_EQ(Doc()->ProjectParam()->Params.WirePlatform, TWirePlatform::WtDesktop);
}

TEST_F(ProjectTemplatesTest, ATemplateThatCannotBeWrittenSaysSoAndTheDialogStays)
{
    // Something that is no folder stands where the templates go (the window made the
    // folder for the template index when it showed).
    QDir(GetTemplatesFolder()).removeRecursively();
    QDir().mkpath(QFileInfo(GetTemplatesFolder()).absolutePath());
    QFile blocker(GetTemplatesFolder());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QString alert;
    bool stayed = false;
    ASSERT_TRUE(NewProject(TWirePlatform::WtMobile, [&](TFrm_NewProject2* d) {
        QTest::mouseClick(d->BtnCancel(), Qt::LeftButton);
        ClickRow(d->LstTemplate(), 1);
        AnswerNextBox(&alert, "BtnOk");
        QTest::mouseClick(d->BtnOK(), Qt::LeftButton);
        stayed = d->isVisible() && d->LayTemplate()->isEnabled();
        d->SetModalResult(mrCancel);
    }));
    QFile::remove(GetTemplatesFolder());
    EXPECT_EQ(alert, QStringLiteral("The template could not be written to the templates folder."));
    EXPECT_TRUE(stayed);
    EXPECT_EQ(W()->Parts().PageWorker, nullptr) << "nothing was created";
}

TEST_F(ProjectTemplatesTest, ThePageTemplateButtonOffersTheTemplatesThatFitAPhoneProject)
{
    // A phone project 375 wide, made as a user makes one (the first device, Return).
    ASSERT_TRUE(NewProject(TWirePlatform::WtMobile, [](TFrm_NewProject2* d) {
        QTest::keyClick(d->CmbMobilePageSize(), Qt::Key_Home);
        QTest::keyClick(d->CmbMobilePageSize(), Qt::Key_Return);
    }));
    ASSERT_NE(W()->Parts().PageWorker, nullptr);
    ASSERT_EQ(Doc()->ProjectParam()->Params.FDefaultPageSize.width(), 375);
    W()->UpdateActionStates();
    QToolButton* button = Panel()->Button(QStringLiteral("Btn_PageTemplate"));
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->isEnabled());
    EXPECT_EQ(button->toolTip(), QStringLiteral("New page from template"));
    const QStringList before = PageTitles();

    struct {
        QStringList Categories, All, Found;
        bool SearchOffWhenEmpty = false;
        QString Question;
    } seen;
    OnModal([&](QDialog* ADialog) {
        auto* d = qobject_cast<TFrm_NewTemplatePage*>(ADialog);
        ASSERT_NE(d, nullptr);
        seen.Categories = ComboTexts(d->CmbCategory());
        seen.All = ItemTexts(d->LstTemplate());
        seen.SearchOffWhenEmpty = !d->BtnSearch()->isEnabled();
        // The search ignores the function chosen and the case of the title.
        ChooseEntry(d->CmbCategory(), QStringLiteral("Sign-in"));
        d->EdtSearch()->setFocus();
        QTest::keyClicks(d->EdtSearch(), QStringLiteral("SETTINGS"));
        QTest::keyClick(d->EdtSearch(), Qt::Key_Return);
        seen.Found = ItemTexts(d->LstTemplate());
        QTest::mouseClick(d->BtnCancel(), Qt::LeftButton);
    });
    QTest::mouseClick(button, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(seen.Categories, QStringList({"All", "Sign-in", "Settings"}));
    EXPECT_EQ(seen.All, QStringList({"Sign-in page", "Settings page"}));
    EXPECT_TRUE(seen.SearchOffWhenEmpty);
    EXPECT_EQ(seen.Found, QStringList({"Settings page"}));
    EXPECT_EQ(PageTitles(), before) << "cancelled: nothing added";

    // Chosen and confirmed: the template's page joins the project after the page selected.
    OnModal([&](QDialog* ADialog) {
        auto* d = qobject_cast<TFrm_NewTemplatePage*>(ADialog);
        ASSERT_NE(d, nullptr);
        ChooseEntry(d->CmbCategory(), QStringLiteral("Settings"));
        ASSERT_EQ(ItemTexts(d->LstTemplate()), QStringList({"Settings page"}));
        ClickRow(d->LstTemplate(), 0);
        // Importing asks where the pages go.
        AnswerNextBox(&seen.Question, "BtnYes");
        QTest::mouseClick(d->BtnOK(), Qt::LeftButton);
    });
    QTest::mouseClick(button, Qt::LeftButton);
    testsupport::waitUntil([&] { return PageTitles().size() > before.size(); }, 3000);
    EXPECT_FALSE(seen.Question.isEmpty());
    const QStringList after = PageTitles();
    ASSERT_EQ(after.size(), before.size() + 1);
    EXPECT_TRUE(after.contains(QStringLiteral("Settings")));
    TWirePage* added = nullptr;
    for (TWirePage* page : Doc()->GetAllPages())
        if (page->Title() == QLatin1String("Settings"))
            added = page;
    ASSERT_NE(added, nullptr);
    int controls = 0;
    for (pugi::xml_node n : added->PageDocument()->GetControlsData().children("control"))
        controls += n ? 1 : 0;
    EXPECT_EQ(controls, 7);
    EXPECT_TRUE(Doc()->IsModified());

    // Answered No, nothing is added.
    seen.Question.clear();
    OnModal([&](QDialog* ADialog) {
        auto* d = qobject_cast<TFrm_NewTemplatePage*>(ADialog);
        ASSERT_NE(d, nullptr);
        ClickRow(d->LstTemplate(), 0);
        AnswerNextBox(&seen.Question, "BtnNo");
        QTest::mouseClick(d->BtnOK(), Qt::LeftButton);
    });
    QTest::mouseClick(button, Qt::LeftButton);
    testsupport::waitUntil([&] { return !seen.Question.isEmpty(); }, 3000);
    EXPECT_FALSE(seen.Question.isEmpty());
    EXPECT_EQ(PageTitles(), after);

    // A web project takes no page template (the changed phone project is let go unsaved).
    ASSERT_TRUE(NewProject(TWirePlatform::WtWeb, [](TFrm_NewProject2* d) {
        QTest::keyClick(d->EdtWidth(), Qt::Key_Return);
    }, true));
    ASSERT_EQ(Doc()->ProjectParam()->Params.WirePlatform, TWirePlatform::WtWeb);
    W()->UpdateActionStates();
    EXPECT_FALSE(Panel()->Button(QStringLiteral("Btn_PageTemplate"))->isEnabled());
}

TEST_F(ProjectTemplatesTest, TheContributorsButtonBelongsToTeamProjectsAndOpensTheContributorsView)
{
    ASSERT_TRUE(NewProject(TWirePlatform::WtWeb, [](TFrm_NewProject2* d) {
        QTest::keyClick(d->EdtWidth(), Qt::Key_Return);
    }));
    QToolButton* contributors = Panel()->Button(QStringLiteral("Btn_Contributors"));
    ASSERT_NE(contributors, nullptr);
    EXPECT_FALSE(contributors->isVisibleTo(Panel())) << "a personal project has none";
    EXPECT_TRUE(Panel()->Button(QStringLiteral("Btn_MindMap"))->isVisibleTo(Panel()));

    // The same project as a team project, as the window sets it up after opening one.
    SetCurrentProjectType(TWireProjectType::ptTeamProject);
    Doc()->ProjectParam()->ProjectType = TWireProjectType::ptTeamProject;
    Panel()->AfterCreateProjectAction();
    EXPECT_TRUE(contributors->isVisibleTo(Panel()));
    EXPECT_FALSE(Panel()->Button(QStringLiteral("Btn_MindMap"))->isVisibleTo(Panel()));
    EXPECT_EQ(contributors->toolTip(), QStringLiteral("Contributors"));

    // Never synchronised: the team service has no contributors for it yet.
    // A dialog here would be a fault: the watch closes it, and stands down afterwards.
    auto watching = std::make_shared<bool>(true);
    auto dialog = std::make_shared<bool>(false);
    OnModal([watching, dialog](QDialog* ADialog) {
        if (!*watching)
            return;
        *dialog = true;
        ADialog->reject();
    });
    QTest::mouseClick(contributors, Qt::LeftButton);
    QTest::qWait(30);
    *watching = false;
    EXPECT_FALSE(*dialog);

    TWireEnterpriseParam* team = Doc()->EnterpriseParams();
    team->FSyncID = QStringLiteral("S-1");
    team->FAuthor = 7;
    Doc()->ProjectParam()->Title = QStringLiteral("Shop");
    // Synchronised: the contributors view opens for the project as the service knows it
    // (its sync ID and its author as owner) and asks the service for the list.
    struct {
        QString Title, ServerID, Project;
        qint32 Owner = 0;
    } seen;
    OnModal([&](QDialog* ADialog) {
        auto* d = qobject_cast<TFrm_EnterpriseProjectContributors*>(ADialog);
        ASSERT_NE(d, nullptr);
        seen.Title = d->Title();
        seen.ServerID = d->Presenter()->ProjectInfo().FServerID;
        seen.Project = d->Presenter()->ProjectInfo().FTitle;
        seen.Owner = d->Presenter()->ProjectInfo().FOwner;
        QTest::keyClick(d, Qt::Key_Escape);
    });
    QTest::mouseClick(contributors, Qt::LeftButton);
    EXPECT_EQ(seen.Title, QStringLiteral("Contributors"));
    EXPECT_EQ(seen.ServerID, QStringLiteral("S-1"));
    EXPECT_EQ(seen.Project, QStringLiteral("Shop"));
    EXPECT_EQ(seen.Owner, 7);
}

TEST_F(ProjectTemplatesTest, TheHelpFrameTakesTheRightColumnAndOpensTheHelpAddresses)
{
    ASSERT_TRUE(NewProject(TWirePlatform::WtWeb, [](TFrm_NewProject2* d) {
        QTest::keyClick(d->EdtWidth(), Qt::Key_Return);
    }));
    // The user comes back to the window from the dialog: its commands are theirs again.
    ASSERT_TRUE(ActivateAnew(W()));
    TFrame_Help* help = W()->Parts().HelpFrame;
    ASSERT_NE(help, nullptr);
    EXPECT_FALSE(W()->Parts().HelpPanel->isVisible());

    ASSERT_TRUE(ChooseFromLogoMenu(W(), QStringLiteral("Act_Display_Help")));
    EXPECT_TRUE(W()->Parts().HelpPanel->isVisible());
    EXPECT_FALSE(W()->findChild<QWidget*>(QStringLiteral("Pnl_Props"))->isVisible());
    EXPECT_EQ(help->findChild<QLabel*>(QStringLiteral("Label1"))->text(), QStringLiteral("Help"));

    TOpenedUrls opened;
    EXPECT_TRUE(help->Placeholder()->isVisible());
    QTest::mouseClick(help->EdtInput(), Qt::LeftButton);
    QTest::keyClicks(help->EdtInput(), QStringLiteral("rename a page & more"));
    EXPECT_FALSE(help->Placeholder()->isVisible());
    QTest::keyClick(help->EdtInput(), Qt::Key_Return);
    for (QPushButton* link : {help->LabTutorial(), help->LabHomepage(), help->LabGetSupport()})
        QTest::mouseClick(link, Qt::LeftButton);
    ASSERT_EQ(opened.Urls.size(), 4);
    // The words stay words: encoded into the query, not joined to the address.
    const QUrl search(opened.Urls[0]);
    EXPECT_EQ(search.toString(QUrl::RemoveQuery).toStdString(),
              (WireAddress(TWireAddress::HelpBase) + QStringLiteral("/")).toStdString());
    const QUrlQuery query(search);
    EXPECT_EQ(query.queryItems(QUrl::FullyDecoded).size(), 1) << "the & does not start another item";
    EXPECT_EQ(query.queryItemValue(QStringLiteral("s"), QUrl::FullyDecoded).toStdString(), "rename a page & more");
    EXPECT_EQ(opened.Urls[1], WireAddress(TWireAddress::HelpBase));
    EXPECT_EQ(opened.Urls[2], WireAddress(TWireAddress::Website));
    EXPECT_TRUE(opened.Urls[3].startsWith(
        WireAddress(TWireAddress::SupportRedirect).left(WireAddress(TWireAddress::SupportRedirect).indexOf(u'%'))));
    EXPECT_EQ(help->LabGetSupport()->text(), QStringLiteral("Discuss on the Wirefold community"));

    // Emptied, the prompt comes back; the entry again gives the property panels back.
    QTest::keyClick(help->EdtInput(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(help->EdtInput(), Qt::Key_Delete);
    EXPECT_TRUE(help->Placeholder()->isVisible());
    // The links opened the browser: the user comes back to the window.
    ASSERT_TRUE(ActivateAnew(W()));
    ASSERT_TRUE(ChooseFromLogoMenu(W(), QStringLiteral("Act_Display_Help")));
    EXPECT_FALSE(W()->Parts().HelpPanel->isVisible());
    EXPECT_TRUE(W()->findChild<QWidget*>(QStringLiteral("Pnl_Props"))->isVisible());
}

} // namespace
