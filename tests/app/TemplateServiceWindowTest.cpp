// Templates and updates through the window, against the real stand-in seeded with our
// templates: a new project from a listed template (downloaded once, then taken from the
// templates folder), pages from a page template, the open project uploaded as a template
// and found in the list afterwards; a sample project opened from the start page; and the
// update dialog when the stand-in announces a
// newer version, its "skip" remembered by the check at start-up, and the answer of a check
// that finds nothing newer.
#include "WindowTestSupport.h"
#include "support/PaintedBounds.h"
#include "support/HeapBytes.h"
#include "support/SchemeRecorder.h"

#include "AccountService.h"
#include "PCommon/PageTree/FrameProjectPanel.h"
#include "PCommon/Pages/UWireAbstractDocument.h"
#include "StandInServer.h"
#include "TemplateRoutes.h"
#include "UpdateRoutes.h"
#include "PCommon/Consts/UWirefoldOptions.h"
#include "Tavren/Service/UHttpUtilsEx.h"
#include "Tavren/Tavren.AppFolders.h"
#include "Tavren/Tavren.HttpUtils.h"
#include "online/FormUpdate.h"
#include "online/UUpdateManager.h"
#include "PCommon/Language/UMessageID.h"
#include "Tavren/Service/UURLHelper.h"
#include "app/FormNewProject.h"
#include "app/FormNewTemplatePage.h"
#include "app/FormProjectExamples.h"
#include "app/FrameStartup.h"
#include "online/FormTemplateUpload.h"
#include "online/UWireProjectTemplate.h"
#include "Libs/KvLib/UScaledPicture.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <map>
#include <set>
#include <nlohmann/json.hpp>

using testsupport::OnModal;

namespace {

// The titles of the list's entries that the service listed (not our built-in ones).
QStringList ServedTitles(QListWidget* AList)
{
    QStringList out;
    for (int i = 0; i < AList->count(); ++i)
        if (auto* item = dynamic_cast<TTemplateListItem*>(AList->item(i));
            item && !item->Template().FIsEmpty && !IsBuiltInTemplate(item->Template()))
            out << item->text();
    return out;
}

int ServedRowOf(QListWidget* AList, const QString& ATitle)
{
    for (int i = 0; i < AList->count(); ++i)
        if (AList->item(i)->text() == ATitle)
            return i;
    return -1;
}

void ClickServedRow(QListWidget* AList, int ARow)
{
    ASSERT_GE(ARow, 0);
    AList->scrollToItem(AList->item(ARow));
    QTest::mouseClick(AList->viewport(), Qt::LeftButton, Qt::NoModifier, AList->visualItemRect(AList->item(ARow)).center());
}

} // namespace

class TemplateServiceWindowTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        FreeTemplateManager();
        FServer = std::make_unique<StandInServer>(FData.path());
        AddStandardRoutes(*FServer);
        FServer->setControlEnabled(true);
        ASSERT_GT(FServer->start(0), 0);
        ASSERT_TRUE(FSeed.isValid());
        WriteTemplateSeed(FSeed.path());
        PrepareSeed(FSeed.path());
        ASSERT_GT(SeedTemplates(*FServer, *FServer->accounts(), FSeed.path()), 0);
        // The window's user has an account at the stand-in, which its sign-in check asks.
        FServer->accounts()->SetPasswordRounds(1000);
        FServer->accounts()->AddUser("ann@example.org", "ann-pw1", "Ann");
        SetServiceAddress(TServiceAddress::saIntlApiHost, FServer->baseUrl());
        TURLHelper::RefreshURLs(mslEnglish);
        StartSignedInWindow();
        ASSERT_TRUE(W()->isVisible());
    }
    void TearDown() override
    {
        if (FWindow)
            FWindow->Projects()->CloseProject(false);
        MainWindowTest::TearDown();
        testsupport::waitUntil([] { return TNetworkServiceGroup::Instance().Count() == 0; }, 10000);
        FServer->stop();
        SetServiceAddress(TServiceAddress::saIntlApiHost, QString());
        TURLHelper::RefreshURLs(mslEnglish);
    }
    // A fixture's change to the catalogue before the stand-in takes it in.
    virtual void PrepareSeed(const QString&) {}
    TFrm_Main* W() const { return FWindow.get(); }
    QStringList PageTitles() const
    {
        QStringList out;
        for (TWirePage* page : W()->Parts().ProjectManager->GetDocument()->GetAllPages())
            if (!page->IsTrashNode())
                out << page->Title();
        return out;
    }
    size_t Requests(const std::string& APath) const
    {
        size_t n = 0;
        for (const StandInRequest& r : FServer->recorded())
            n += r.path == APath || r.path.rfind(APath + "/", 0) == 0 ? 1 : 0;
        return n;
    }
    // The window's update check at start-up, run to its answer: whether it showed a dialog.
    bool StartUpCheckShowsADialog()
    {
        bool shown = false;
        OnModal([&](QDialog* ADialog) {
            shown = true;
            ADialog->reject();
        });
        auto* updates = W()->findChild<TUpdateManager*>();
        EXPECT_NE(updates, nullptr);
        if (updates) {
            const size_t before = Requests("/software/checkNewerVersionForWireupV2");
            updates->CheckUpdate(true);
            EXPECT_TRUE(testsupport::waitUntil([&] { return Requests("/software/checkNewerVersionForWireupV2") > before; }, 10000));
            EXPECT_TRUE(testsupport::waitUntil([] { return TNetworkServiceGroup::Instance().Count() == 0; }, 10000));
            QCoreApplication::processEvents();
        }
        testsupport::StopModalWatches();
        return shown;
    }
    // Ctrl+Shift+N for APlatform; the template page once the service's list is in, the
    // template of that title chosen with the mouse and OK pressed. AServed gets what the
    // service listed.
    // AThumb (when given) gets the picture the list shows for the template.
    bool NewProjectFromTemplate(TWirePlatform APlatform, const QString& ATitle, QStringList* AServed, bool ALetGo,
                                QImage* AThumb = nullptr)
    {
        return RunNewProjectDialog(W(), APlatform, [&](TFrm_NewProject2* d) {
            if (ALetGo)
                AnswerBoxOver(TFrm_NewProject2::staticMetaObject, nullptr, "BtnNo");
            QTest::mouseClick(d->BtnCancel(), Qt::LeftButton);
            testsupport::waitUntil([&] { return ServedRowOf(d->LstTemplate(), ATitle) > 0 && !ServedTitles(d->LstTemplate()).isEmpty(); },
                                   10000);
            *AServed = ServedTitles(d->LstTemplate());
            if (AThumb) {
                // The thumbnail comes after the list: the placeholder shows until then.
                auto* item = dynamic_cast<TTemplateListItem*>(d->LstTemplate()->item(ServedRowOf(d->LstTemplate(), ATitle)));
                const QImage placeholder = TTemplateListItem::PlaceholderPicture();
                testsupport::waitUntil([&] { return item && item->Bitmap() != placeholder; }, 10000);
                if (item)
                    *AThumb = item->Bitmap();
            }
            ClickServedRow(d->LstTemplate(), ServedRowOf(d->LstTemplate(), ATitle));
            QTest::mouseClick(d->BtnOK(), Qt::LeftButton);
            testsupport::waitUntil([&] { return !d->isVisible(); }, 10000);
            if (d->isVisible()) {
                ADD_FAILURE() << "the dialog stayed open";
                d->SetModalResult(mrCancel);
            }
        });
    }

    // A blank phone project 375 wide, made as a user makes one (the first device, Return);
    // the project panel's page-template button, null when something failed.
    QToolButton* NewBlankPhoneProject()
    {
        QToolButton* button = nullptr;
        [&] {
            GetAppOption()->GetProject()->LastChoosedPlatform = TWirePlatform::WtMobile;
            OnModal([](QDialog* ADialog) {
                auto* d = qobject_cast<TFrm_NewProject2*>(ADialog);
                ASSERT_NE(d, nullptr);
                QTest::keyClick(d->CmbMobilePageSize(), Qt::Key_Home);
                QTest::keyClick(d->CmbMobilePageSize(), Qt::Key_Return);
            });
            ASSERT_TRUE(ActivateAnew(W()));
            QTest::keyClick(W(), Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier);
            ASSERT_NE(W()->Parts().PageWorker, nullptr);
            ASSERT_EQ(W()->Parts().ProjectManager->GetDocument()->ProjectParam()->Params.FDefaultPageSize.width(), 375);
            W()->UpdateActionStates();
            button = W()->Parts().ProjectPanel->Button(QStringLiteral("Btn_PageTemplate"));
            ASSERT_NE(button, nullptr);
        }();
        return button;
    }

    testsupport::TempFolder FData;
    QTemporaryDir FSeed;
    std::unique_ptr<StandInServer> FServer;
};

TEST_F(TemplateServiceWindowTest, ANewProjectFromAServedTemplateIsDownloadedOnceThenTakenFromTheFolder)
{
    // The window asked for the categories once it showed.
    EXPECT_TRUE(testsupport::waitUntil([this] { return Requests("/template/categories") >= 3; }, 10000));
    QStringList served;
    ASSERT_TRUE(NewProjectFromTemplate(TWirePlatform::WtMobile, QStringLiteral("Sign-in app"), &served, false));
    EXPECT_EQ(served, QStringList({"Sign-in app"}));
    ASSERT_NE(W()->Parts().PageWorker, nullptr);
    EXPECT_EQ(PageTitles(), QStringList({"Welcome", "Sign in", "Home", "Settings"}));
    EXPECT_EQ(W()->Parts().ProjectManager->GetDocument()->ProjectParam()->Params.FDefaultPageSize, QSize(375, 667));
    EXPECT_TRUE(W()->Parts().ProjectManager->FileName().isEmpty()) << "a new project, never the template's file";
    EXPECT_EQ(Requests("/template/download"), 1u);

    // Again: the file in the templates folder serves, nothing is downloaded.
    ASSERT_TRUE(NewProjectFromTemplate(TWirePlatform::WtMobile, QStringLiteral("Sign-in app"), &served, true));
    EXPECT_EQ(PageTitles(), QStringList({"Welcome", "Sign in", "Home", "Settings"}));
    EXPECT_EQ(Requests("/template/download"), 1u);
}

TEST_F(TemplateServiceWindowTest, APageFromAServedPageTemplateJoinsTheProject)
{
    QToolButton* button = nullptr;
    ASSERT_NO_FATAL_FAILURE(button = NewBlankPhoneProject());
    const QStringList before = PageTitles();
    QString question;
    QStringList listed;
    OnModal([&](QDialog* ADialog) {
        auto* d = qobject_cast<TFrm_NewTemplatePage*>(ADialog);
        ASSERT_NE(d, nullptr);
        testsupport::waitUntil([&] { return ServedTitles(d->LstTemplate()).size() == 2; }, 10000);
        listed = ServedTitles(d->LstTemplate());
        ClickServedRow(d->LstTemplate(), ServedRowOf(d->LstTemplate(), QStringLiteral("Settings page")));
        QTest::mouseClick(d->BtnOK(), Qt::LeftButton);
        // The download ends the dialog; then importing asks where the pages go.
        testsupport::waitUntil([&] { return !d->isVisible(); }, 10000);
        AnswerNextBox(&question, "BtnYes");
    });
    QTest::mouseClick(button, Qt::LeftButton);
    testsupport::waitUntil([&] { return PageTitles().size() > before.size(); }, 10000);
    // The phone 375 wide takes the two 375-wide page templates, not the tablet's.
    listed.sort();
    EXPECT_EQ(listed, QStringList({"Settings page", "Sign-in page"}));
    EXPECT_FALSE(question.isEmpty());
    EXPECT_EQ(PageTitles().size(), before.size() + 1);
    EXPECT_TRUE(PageTitles().contains(QStringLiteral("Settings")));
    EXPECT_EQ(Requests("/samplepage/download"), 1u);
    EXPECT_GE(Requests("/samplepage/pages"), 1u);
}

TEST_F(TemplateServiceWindowTest, TheOpenProjectUploadedAsATemplateIsListedAfterwards)
{
    testsupport::SchemeRecorder opened;
    const QString file = OpenNewProject(QStringLiteral("Shop.wf"));
    ASSERT_FALSE(file.isEmpty());
    QAction* upload = W()->Action(QStringLiteral("Act_ProjectTemplateUpload"));
    ASSERT_NE(upload, nullptr);
    W()->UpdateActionStates();
    EXPECT_TRUE(upload->isVisible());
    bool offOnBlanks = false;
    QString unexpected;
    OnModal([&](QDialog* ADialog) {
        auto* d = qobject_cast<TFrm_TemplateUpload*>(ADialog);
        ASSERT_NE(d, nullptr);
        d->EdtTitle()->setFocus();
        QTest::keyClicks(d->EdtTitle(), QStringLiteral("   "));
        offOnBlanks = !d->BtnUpload()->isEnabled();
        QTest::keyClicks(d->EdtTitle(), QStringLiteral("My shop "));
        d->CmbType()->setFocus();
        QTest::keyClick(d->CmbType(), Qt::Key_End);
        QTest::mouseClick(d->MemDescription()->viewport(), Qt::LeftButton);
        QTest::keyClicks(d->MemDescription(), QStringLiteral("Pages of a shop"));
        QTest::mouseClick(d->BtnUpload(), Qt::LeftButton);
        // Nothing else should ask; a box that does is answered and shown.
        AnswerNextBox(&unexpected, "BtnOk");
    });
    ASSERT_TRUE(ChooseFromLogoMenu(W(), QStringLiteral("Act_ProjectTemplateUpload")));
    ASSERT_TRUE(testsupport::waitUntil([&] { return !opened.Urls.isEmpty() || !unexpected.isEmpty(); }, 20000))
        << "uploads " << Requests("/template/upload") << " modal "
        << (QApplication::activeModalWidget() ? QApplication::activeModalWidget()->metaObject()->className() : "none")
        << " blanks " << offOnBlanks;
    ASSERT_TRUE(unexpected.isEmpty()) << unexpected.toStdString();
    testsupport::StopModalWatches();
    EXPECT_TRUE(offOnBlanks);
    EXPECT_TRUE(opened.Urls.first().toString().startsWith(FServer->baseUrl() + QStringLiteral("/template/view")));
    const auto uploads = FServer->recorded();
    const StandInRequest* sent = nullptr;
    for (const StandInRequest& r : uploads)
        if (r.path == "/template/upload")
            sent = &r;
    ASSERT_NE(sent, nullptr);
    EXPECT_EQ(sent->fieldValue("name"), "My shop");
    EXPECT_EQ(sent->fieldValue("type"), "ttProjectTemplate");
    EXPECT_EQ(sent->fieldValue("platform"), "WtWeb");
    EXPECT_EQ(sent->fieldValue("categoryID"), "3") << "the last category, Dashboards";
    EXPECT_EQ(sent->fieldValue("description"), "Pages of a shop");
    EXPECT_EQ(sent->fieldValue("islandscape"), "False");
    EXPECT_EQ(sent->fieldValue("author"), "0");

    // The new-project dialog lists it beside the seeded web template, and makes a project of it.
    QStringList served;
    QImage thumb;
    ASSERT_TRUE(NewProjectFromTemplate(TWirePlatform::WtWeb, QStringLiteral("My shop"), &served, false, &thumb));
    EXPECT_EQ(served.size(), 2);
    // Listed with the picture of its first page, not the placeholder.
    EXPECT_FALSE(thumb.isNull());
    EXPECT_NE(thumb, TTemplateListItem::PlaceholderPicture());
    EXPECT_TRUE(served.contains(QStringLiteral("Landing site")));
    ASSERT_NE(W()->Parts().PageWorker, nullptr);
    EXPECT_TRUE(PageTitles().contains(QStringLiteral("Second")));
}

TEST_F(TemplateServiceWindowTest, TheUpdateDialogOffersANewerVersionAndItsSkipIsRemembered)
{
    testsupport::SchemeRecorder opened;
    GetAppOption()->GetUpdate()->NoneAlertVersion.clear();
    GetAppOption()->GetUpdate()->IsCheckUpdate = true;
    TUpdateRelease release;
    release.version = "3.10.0.0";
    release.notes = "Faster pages";
    PublishUpdate(*FServer, *FServer->accounts(), release);
    struct {
        int shown = 0;
        QString label, notes;
    } seen;
    OnModal([&](QDialog* ADialog) {
        auto* d = qobject_cast<TUpdateForm*>(ADialog);
        ASSERT_NE(d, nullptr);
        ++seen.shown;
        seen.label = d->LblVersion()->text();
        seen.notes = d->MemContent()->toPlainText();
        QTest::mouseClick(d->BtnSkipThisVersion(), Qt::LeftButton);
    });
    ASSERT_TRUE(ChooseFromLogoSubMenu(W(), QStringLiteral("Mn_WirefoldClassic"), QStringLiteral("Act_CheckForUpdate")));
    ASSERT_TRUE(testsupport::waitUntil([&] { return seen.shown == 1; }, 10000));
    EXPECT_TRUE(seen.label.contains(QStringLiteral("3.10.0.0")));
    EXPECT_TRUE(seen.notes.contains(QStringLiteral("Faster pages")));
    EXPECT_EQ(GetAppOption()->GetUpdate()->NoneAlertVersion, QStringLiteral("3.10.0.0"));

    // The window's check at start-up passes over the skipped version.
    EXPECT_FALSE(StartUpCheckShowsADialog());

    // Asked by the user, it is offered again; "Update now" fetches it, checks its digest and
    // shows it in its folder: nothing is run.
    QString question;
    OnModal([&](QDialog* ADialog) {
        auto* d = qobject_cast<TUpdateForm*>(ADialog);
        ASSERT_NE(d, nullptr);
        QTest::mouseClick(d->BtnUpdateNow(), Qt::LeftButton);
        // The checked download ends the dialog; then the window asks to show it.
        testsupport::waitUntil([&] { return !d->isVisible(); }, 20000);
        AnswerNextBox(&question, "BtnYes");
    });
    const size_t asked = Requests("/software/checkNewerVersionForWireupV2");
    ASSERT_TRUE(ActivateAnew(W()));
    ASSERT_TRUE(ChooseFromLogoSubMenu(W(), QStringLiteral("Mn_WirefoldClassic"), QStringLiteral("Act_CheckForUpdate")));
    EXPECT_TRUE(testsupport::waitUntil([&] { return Requests("/software/checkNewerVersionForWireupV2") > asked; }, 10000));
    ASSERT_TRUE(testsupport::waitUntil([&] { return !opened.Urls.isEmpty(); }, 20000))
        << "files " << Requests("/files/update") << " checks " << Requests("/software/checkNewerVersionForWireupV2")
        << " modal "
        << (QApplication::activeModalWidget() ? QApplication::activeModalWidget()->metaObject()->className() : "none")
        << " question " << question.toStdString();
    EXPECT_EQ(opened.Urls.first(), QUrl::fromLocalFile(QFileInfo(GetUpdateFolder()).absoluteFilePath()));
    const QString file = QDir(GetUpdateFolder()).filePath(QStringLiteral("wirefold-3.10.0.0.bin"));
    EXPECT_TRUE(QFileInfo(file).isFile());
    EXPECT_EQ(Requests("/files/update"), 1u);
}

// Asked from the menu with nothing newer announced (none at all, or the running version
// again), the check says the running version is current; the check at start-up stays quiet.
TEST_F(TemplateServiceWindowTest, CheckForUpdatesWithNothingNewerSaysTheVersionIsCurrent)
{
    GetAppOption()->GetUpdate()->IsCheckUpdate = true;
    const QString current = MessageTexts[msgUpdateVersionIsCurrent].arg(ClientVersion());
    ASSERT_TRUE(current.contains(ClientVersion()));
    for (const bool announced : {false, true}) {
        SCOPED_TRACE(announced ? "the running version announced" : "nothing announced");
        if (announced) {
            TUpdateRelease release;
            release.version = ClientVersion().toStdString();
            PublishUpdate(*FServer, *FServer->accounts(), release);
        }
        QString said;
        AnswerNextBox(&said, "BtnOk");
        const size_t asked = Requests("/software/checkNewerVersionForWireupV2");
        ASSERT_TRUE(ActivateAnew(W()));
        ASSERT_TRUE(ChooseFromLogoSubMenu(W(), QStringLiteral("Mn_WirefoldClassic"), QStringLiteral("Act_CheckForUpdate")));
        ASSERT_TRUE(testsupport::waitUntil([&] { return Requests("/software/checkNewerVersionForWireupV2") > asked; }, 10000));
        EXPECT_TRUE(testsupport::waitUntil([&] { return !said.isEmpty(); }, 10000)) << "the check said nothing";
        testsupport::StopModalWatches();
        EXPECT_EQ(said, current);

        // At start-up nothing is said.
        EXPECT_FALSE(StartUpCheckShowsADialog());
    }
}

TEST_F(TemplateServiceWindowTest, ASampleProjectOpensFromTheStartPageAsANewProject)
{
    TFrameStartup* page = W()->Parts().StartPage;
    ASSERT_NE(page, nullptr);
    auto* open = page->findChild<QPushButton*>(QStringLiteral("Btn_OpenPersonal"));
    ASSERT_NE(open, nullptr);
    struct {
        QStringList phone, pad, sizes;
        bool sizeShownForWeb = true;
    } seen;
    OnModal([&](QDialog* ADialog) {
        auto* d = qobject_cast<TFrm_ProjectExamples*>(ADialog);
        ASSERT_NE(d, nullptr);
        testsupport::waitUntil([&] { return !ServedTitles(d->LstExamples()).isEmpty(); }, 10000);
        seen.phone = ServedTitles(d->LstExamples());
        // A tablet: its sizes, and the tablet sample of the first one.
        QTest::mouseClick(d->PlatformGroup()->Item(1), Qt::LeftButton);
        seen.pad = ServedTitles(d->LstExamples());
        for (int i = 0; i < d->CmbPageSize()->count(); ++i)
            seen.sizes << d->CmbPageSize()->itemText(i);
        QTest::mouseClick(d->PlatformGroup()->Item(2), Qt::LeftButton);
        seen.sizeShownForWeb = d->LaySize()->isVisible();
        QTest::mouseClick(d->PlatformGroup()->Item(0), Qt::LeftButton);
        ClickServedRow(d->LstExamples(), ServedRowOf(d->LstExamples(), QStringLiteral("Sign-in app")));
        QTest::mouseClick(d->BtnOK(), Qt::LeftButton);
        testsupport::waitUntil([&] { return !d->isVisible(); }, 10000);
    });
    ASSERT_TRUE(ChooseFromMenu([open] { QTest::mouseClick(open, Qt::LeftButton); }, QStringLiteral("Mu_Samples")));
    ASSERT_TRUE(testsupport::waitUntil([this] { return W()->Parts().PageWorker != nullptr; }, 10000));
    EXPECT_EQ(seen.phone, QStringList({"Sign-in app"}));
    EXPECT_EQ(seen.pad, QStringList({"Tablet dashboard"}));
    EXPECT_EQ(seen.sizes.size(), 3);
    EXPECT_FALSE(seen.sizeShownForWeb);
    EXPECT_EQ(PageTitles(), QStringList({"Welcome", "Sign in", "Home", "Settings"}));
    EXPECT_TRUE(W()->Parts().ProjectManager->FileName().isEmpty()) << "never saved over the sample";
}

// Served thumbnails far smaller than the room the list gives a template's picture, in one
// colour: a tall one for the phone template, a wide one for the web template.
class SmallTemplatePicturesTest : public TemplateServiceWindowTest {
protected:
    static inline const QColor KColour{0xD0, 0x20, 0xB0};
    void PrepareSeed(const QString& AFolder) override
    {
        QFile file(AFolder + QStringLiteral("/seed.json"));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const nlohmann::json seed = nlohmann::json::parse(file.readAll().toStdString());
        const std::map<std::string, QSize> sizes{{"Sign-in app", QSize(40, 50)}, {"Landing site", QSize(100, 25)}};
        std::set<std::string> written;
        for (const auto& entry : seed["templates"])
            if (const auto found = sizes.find(entry["name"].get<std::string>()); found != sizes.end()) {
                QFile picture(AFolder + QLatin1Char('/') + QString::fromStdString(entry["thumb"].get<std::string>()));
                ASSERT_TRUE(picture.open(QIODevice::WriteOnly | QIODevice::Truncate));
                ASSERT_GT(picture.write(testsupport::SolidPngBytes(KColour, found->second)), 0);
                written.insert(found->first);
            }
        ASSERT_EQ(written.size(), sizes.size());
    }
};

// The list gives each template's picture a room of 160 x 200: a small picture is enlarged
// to fill it as far as its shape allows, in the dialog as shown.
TEST_F(SmallTemplatePicturesTest, ATemplatesPictureFillsItsRoomInTheList)
{
    const struct {
        TWirePlatform Platform;
        const char* Title;
        QSize Painted;
    } cases[] = {
        {TWirePlatform::WtMobile, "Sign-in app", QSize(160, 200)},
        {TWirePlatform::WtWeb, "Landing site", QSize(160, 40)},
    };
    ASSERT_EQ(TTemplateListItem::ThumbSize(), QSize(160, 200));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Title);
        QRect painted, room;
        const bool shown = RunNewProjectDialog(W(), c.Platform, [&](TFrm_NewProject2* d) {
            // The template page, once the service's list and the template's picture are in.
            QTest::mouseClick(d->BtnCancel(), Qt::LeftButton);
            QListWidget* list = d->LstTemplate();
            const QString title = QString::fromLatin1(c.Title);
            TTemplateListItem* item = nullptr;
            const QImage placeholder = TTemplateListItem::PlaceholderPicture();
            EXPECT_TRUE(testsupport::waitUntil([&] {
                const int row = ServedRowOf(list, title);
                item = row < 0 ? nullptr : dynamic_cast<TTemplateListItem*>(list->item(row));
                return item && item->Bitmap() != placeholder;
            }, 10000));
            if (item) {
                list->scrollToItem(item);
                const QRect cell = list->visualItemRect(item);
                room = cell;
                painted = testsupport::PaintedBounds(list->viewport(), cell, KColour);
            }
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : d, Qt::Key_Escape);
            // Escape closes the dialog (the row above may only have stepped back a page).
            if (d->isVisible())
                d->SetModalResult(mrCancel);
        });
        ASSERT_TRUE(shown);
        ASSERT_FALSE(painted.isEmpty()) << "the picture shows in its cell";
        EXPECT_TRUE(room.contains(painted));
        EXPECT_NEAR(painted.width(), c.Painted.width(), 1);
        EXPECT_NEAR(painted.height(), c.Painted.height(), 1);
    }
}

// Twenty phone templates, twenty page templates and twenty samples more, each with the
// same small file of a large picture (4096 x 4096, inside every bound) as its thumbnail.
class LargeTemplatePicturesTest : public TemplateServiceWindowTest {
protected:
    static constexpr int KCopies = 20;
    static inline const QColor KColour{0x30, 0x90, 0xD0};
    void PrepareSeed(const QString& AFolder) override
    {
        QFile file(AFolder + QStringLiteral("/seed.json"));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        nlohmann::json seed = nlohmann::json::parse(file.readAll().toStdString());
        file.close();
        {
            QFile picture(AFolder + QStringLiteral("/large.png"));
            ASSERT_TRUE(picture.open(QIODevice::WriteOnly | QIODevice::Truncate));
            ASSERT_GT(picture.write(testsupport::SolidPngBytes(KColour, QSize(4096, 4096))), 0);
        }
        const std::map<std::pair<std::string, std::string>, std::string> copied{
            {{"template", "Sign-in app"}, "Large app"}, {{"page", "Settings page"}, "Large page"}, {{"sample", "Sign-in app"}, "Large sample"}};
        nlohmann::json more = nlohmann::json::array();
        for (const auto& entry : seed["templates"])
            if (const auto found = copied.find({entry["kind"].get<std::string>(), entry["name"].get<std::string>()});
                found != copied.end())
                for (int i = 1; i <= KCopies; ++i) {
                    nlohmann::json copy = entry;
                    copy["name"] = found->second + " " + std::to_string(i);
                    copy["thumb"] = "large.png";
                    more.push_back(copy);
                }
        ASSERT_EQ(more.size(), copied.size() * KCopies);
        for (auto& entry : more)
            seed["templates"].push_back(entry);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QByteArray::fromStdString(seed.dump(2)));
    }
    // The served entries of the list whose titles start so, once every one of them shows
    // its own picture; empty when they did not all come.
    static std::vector<TTemplateListItem*> LargeItemsShown(QListWidget* AList, const QString& AStart)
    {
        const QImage placeholder = TTemplateListItem::PlaceholderPicture();
        std::vector<TTemplateListItem*> items;
        const bool came = testsupport::waitUntil(
            [&] {
                items.clear();
                for (int i = 0; i < AList->count(); ++i)
                    if (auto* item = dynamic_cast<TTemplateListItem*>(AList->item(i)); item && item->text().startsWith(AStart))
                        items.push_back(item);
                return items.size() == size_t(KCopies)
                    && std::all_of(items.begin(), items.end(), [&](TTemplateListItem* AItem) { return AItem->Bitmap() != placeholder; });
            },
            120000);
        return came ? items : std::vector<TTemplateListItem*>();
    }
    // Each keeps a picture of the list's size, in the picture's colour; none was decoded
    // on the window's thread.
    static void ExpectListSizedPictures(const std::vector<TTemplateListItem*>& AItems, qint64 AMainThreadReadsBefore)
    {
        ASSERT_EQ(AItems.size(), size_t(KCopies)) << "every large template shows its picture";
        for (TTemplateListItem* item : AItems) {
            SCOPED_TRACE(item->text().toStdString());
            const QImage& kept = item->Bitmap();
            EXPECT_LE(kept.width(), TTemplateListItem::ThumbSize().width());
            EXPECT_LE(kept.height(), TTemplateListItem::ThumbSize().height());
            EXPECT_EQ(kept.pixelColor(kept.width() / 2, kept.height() / 2), KColour);
        }
        EXPECT_EQ(PicturesReadOnMainThread(), AMainThreadReadsBefore) << "a picture was decoded on the window's thread";
    }
};

// The new-project dialog's template page: the twenty large pictures add far less than
// the 1.3 GB their whole pixels take.
TEST_F(LargeTemplatePicturesTest, TheNewProjectListKeepsEachLargePictureAtTheListsSize)
{
    const qint64 mainThreadReads = PicturesReadOnMainThread();
    size_t before = 0, after = 0;
    const bool shown = RunNewProjectDialog(W(), TWirePlatform::WtMobile, [&](TFrm_NewProject2* d) {
        before = testsupport::AllocatedBytes();
        QTest::mouseClick(d->BtnCancel(), Qt::LeftButton);
        const std::vector<TTemplateListItem*> items = LargeItemsShown(d->LstTemplate(), QStringLiteral("Large app "));
        after = testsupport::AllocatedBytes();
        ExpectListSizedPictures(items, mainThreadReads);
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : d, Qt::Key_Escape);
        if (d->isVisible())
            d->SetModalResult(mrCancel);
    });
    ASSERT_TRUE(shown);
    const double addedMB = (double(after) - double(before)) / (1024.0 * 1024.0);
    EXPECT_LT(addedMB, 100.0) << "twenty large thumbnails";
}

// The sample projects list and the page-template button's list keep the large pictures
// at their size too.
TEST_F(LargeTemplatePicturesTest, TheSampleAndPageTemplateListsKeepEachLargePictureAtTheListsSize)
{
    const qint64 mainThreadReads = PicturesReadOnMainThread();
    TFrameStartup* page = W()->Parts().StartPage;
    ASSERT_NE(page, nullptr);
    auto* open = page->findChild<QPushButton*>(QStringLiteral("Btn_OpenPersonal"));
    ASSERT_NE(open, nullptr);
    bool samplesSeen = false;
    OnModal([&](QDialog* ADialog) {
        auto* d = qobject_cast<TFrm_ProjectExamples*>(ADialog);
        ASSERT_NE(d, nullptr);
        samplesSeen = true;
        ExpectListSizedPictures(LargeItemsShown(d->LstExamples(), QStringLiteral("Large sample ")), mainThreadReads);
        QTest::keyClick(d, Qt::Key_Escape);
        if (d->isVisible())
            d->SetModalResult(mrCancel);
    });
    ASSERT_TRUE(ChooseFromMenu([open] { QTest::mouseClick(open, Qt::LeftButton); }, QStringLiteral("Mu_Samples")));
    EXPECT_TRUE(samplesSeen);

    // A blank phone project, for the page templates.
    QToolButton* button = nullptr;
    ASSERT_NO_FATAL_FAILURE(button = NewBlankPhoneProject());
    bool pagesSeen = false;
    OnModal([&](QDialog* ADialog) {
        auto* d = qobject_cast<TFrm_NewTemplatePage*>(ADialog);
        ASSERT_NE(d, nullptr);
        pagesSeen = true;
        ExpectListSizedPictures(LargeItemsShown(d->LstTemplate(), QStringLiteral("Large page ")), mainThreadReads);
        QTest::mouseClick(d->BtnCancel(), Qt::LeftButton);
        if (d->isVisible())
            d->SetModalResult(mrCancel);
    });
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_TRUE(pagesSeen);
}
