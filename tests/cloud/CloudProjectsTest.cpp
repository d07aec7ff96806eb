// The user's cloud projects and a project's revisions against the in-process stand-in,
// driven with clicks and keys: rows and their shown data, search, publishing from the list,
// deleting after typing "delete", downloads written whole while the dialog stays busy,
// revisions newest first, a failed revision list, and the built-in demo project.
#include <gtest/gtest.h>

#include "Libs/KvComs/FormConfirmDlg.h"
#include "Libs/KvComs/FormMemStrInput.h"
#include "PCommon/Language/UMessageID.h"
#include "PCommon/Language/UWireStrArrays.h"
#include "PCommon/Pages/UWireDocumentDefaultFactory.h"
#include "Tavren/UWireTypes.h"
#include "cloud/personal/FormCloudProjectInfoDlg.h"
#include "cloud/personal/FormCloudProjects.h"
#include "cloud/personal/UCloudUtils.h"
#include "cloud/personal/UPublishManager.h"
#include "support/AccountFixture.h"
#include "support/CloudFixture.h"
#include "support/SchemeRecorder.h"
#include "support/TestSupport.h"
#include "support/ToastSupport.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QMainWindow>
#include <QTest>
#include <QTimeZone>

using testsupport::OnModal;
using TElement = TCloudProjectRowDelegate::TElement;

namespace {

// Answers the next message box with the button of that result.
void AnswerBox(int AResult, QString* AText = nullptr)
{
    // The handler is armed here and runs when the box shows, so callers call this before the
    // action that opens the box. AText is written at that later moment, so the string it points to
    // must still be alive then.
    OnModal([AResult, AText](QDialog* ABox) {
        auto* box = qobject_cast<TFrm_ConfirmDlg*>(ABox);
        ASSERT_TRUE(box);
        // The text is read before the click, since the click closes the box. Tests also use the
        // filled string as the sign that the box has been shown, so it must be empty beforehand.
        if (AText)
            *AText = box->Label1()->text();
        // Only mrYes and mrNo pick their own buttons; any other result, such as mrOk after a
        // failed download, presses OK.
        QPushButton* button = AResult == mrYes ? box->ButtonYes() : AResult == mrNo ? box->ButtonNo() : box->ButtonOK();
        ASSERT_TRUE(button);
        QTest::mouseClick(button, Qt::LeftButton);
    });
}

} // namespace

class CloudProjectsTest : public AccountTest {
protected:
    void SetUp() override
    {
        // The base goes first, since adding the user and signing in below build on what it sets
        // up.
        AccountTest::SetUp();
        FHost.resize(400, 300);
        FHost.show();
        // The window must really be on screen before a test starts, or toasts would have nothing
        // to show over.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&FHost));
        EnumStrManager()->RegisterEnumTexts(); // the rows name each project's type
        // A downloaded project is kept only when it reads as one, with the program's document
        // classes.
        TProjectManagerFactory::RegisterFactoryClass<TProjectDefaultFactory>();
        // The ID is kept because Seed stores each project under this user; a project of someone
        // else would not come back in this user's list.
        User = Accounts()->AddUser("pat@example.com", "pat-pw1", "Pat");
        ASSERT_TRUE(SignIn(QStringLiteral("pat@example.com"), QStringLiteral("pat-pw1")).ok);
        // The hook is shared by the whole process and is changed through the reference returned
        // here. The old one is kept so that TearDown can put it back.
        FSaveHook = SelectCloudDownloadFileHook();
        SelectCloudDownloadFileHook() = [this](const QString& AProposed) {
            // The proposed name is recorded for the test to check, and SaveAs is returned as if
            // the user had chosen it. The function holds this, so it must not stay installed after
            // the fixture is gone.
            Proposed = AProposed;
            return SaveAs;
        };
        SaveAs = FFiles.file(QStringLiteral("download.wf"));
        // Toasts left by an earlier test would otherwise satisfy ToastShown at once.
        testsupport::ClearToasts();
    }
    void TearDown() override
    {
        // The hook goes back before the fixture is destroyed, because the installed one writes to
        // its members.
        SelectCloudDownloadFileHook() = FSaveHook;
        testsupport::ClearToasts();
        AccountTest::TearDown();
    }
    // Stores one project for the signed-in user without going through the publishing calls. The
    // key and link are stored just as given, so a test can build states such as a published
    // project with no link.
    void Seed(const std::string& AID, const std::string& ATitle, const std::string& APlatform, bool APublished,
              const std::string& AKey = {}, const std::string& AURL = {}, int ARevisions = 1)
    {
        testsupport::TSeedCloudProject p;
        p.ID = AID;
        p.Title = ATitle;
        p.Platform = APlatform;
        p.Published = APublished;
        p.ShareKey = AKey;
        p.ShareURL = AURL;
        // Only a published project gets a password, which lets the row test tell a shown password
        // from a hidden one.
        p.Password = APublished ? "pw" : "";
        p.Revisions = ARevisions;
        testsupport::SeedCloudProject(*FServer, User, p);
    }
    bool ToastShown(const QString& AText)
    {
        // The whole text must match, and any toast shown since the last clearing counts, not just
        // the latest.
        for (const auto& t : testsupport::ShownToasts())
            if (t.Text == AText)
                return true;
        return false;
    }
    QStringList RowNames(const TFrm_CloudProjects& ADialog)
    {
        QStringList out;
        for (const TCloudProjectInfo& p : ADialog.Rows())
            out << p.Name;
        return out;
    }
    // Clicks one element of a row in two steps: the first click selects the row, the second hits
    // the element. Actions such as download have an empty rectangle on a row that is not selected,
    // so the selection cannot be left out.
    void ClickElement(TFrm_CloudProjects& ADialog, int ARow, TElement AElement)
    {
        QListWidget* list = ADialog.List;
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(ARow)).center());
        // The rectangle is asked for only after the row is selected. It is in viewport
        // coordinates, which is why the second click also goes to the viewport.
        const QRect r = ADialog.ElementRect(ARow, AElement);
        ASSERT_FALSE(r.isEmpty()) << int(AElement);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
    }

    std::int64_t User = 0;
    testsupport::TempFolder FFiles;
    QString SaveAs, Proposed;
    std::function<QString(const QString&)> FSaveHook;
    const std::string Shop = "aaaaaaaaaaaaaaaaaaaaaaa1", Portal = "aaaaaaaaaaaaaaaaaaaaaaa2",
                      Notes = "aaaaaaaaaaaaaaaaaaaaaaa3";
    QMainWindow FHost; // toasts show over the main form
};

TEST(CloudProjectAge, VersionsAreComparedAsNumbers)
{
    struct Case {
        const char* Version;
        const char* PageVersion;
        bool Old;
    };
    // A project is old when its version is at most 2.0 and its page version at most 4.1; one
    // higher number is enough to make it new. Compared as text, "10.0" would sort before "2.0" and
    // count as old, so the two cases with a 10 catch that. Missing versions count as old, and "2"
    // equals "2.0".
    const Case cases[] = {{"2.0", "4.1", true},  {"1.9", "3.0", true},   {"2.0", "4.2", false},
                          {"2.1", "4.1", false}, {"10.0", "4.1", false}, {"2.0", "10.1", false},
                          {"", "", true},        {"2", "4.1", true}};
    for (const Case& c : cases) {
        TCloudProjectInfo info;
        info.Version = QString::fromLatin1(c.Version);
        info.PageVersion = QString::fromLatin1(c.PageVersion);
        EXPECT_EQ(IsOldCloudProject(info), c.Old) << c.Version << " " << c.PageVersion;
    }
}

TEST_F(CloudProjectsTest, RowsShowTheSharedDataOnlyWhenThereIsALinkAndSearchFiltersThem)
{
    // The three projects cover a published one with a link, an unpublished one, and a published
    // one that has a view code but no link.
    Seed(Shop, "Demo Shop", "WtMobile", true, "ABC123", "http://127.0.0.1/demo/ABC123");
    Seed(Portal, "WEB Portal", "WtWeb", false);
    Seed(Notes, "Notes", "WtMobile", true, "NOT123", "");
    TFrm_CloudProjects dialog(nullptr, new TCloudProjectsManager);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    // The list is loaded by a request after the dialog shows, so the rows are waited for, not read
    // at once.
    ASSERT_TRUE(testsupport::waitUntil([&] { return dialog.Rows().size() == 3; }, 20000));
    EXPECT_EQ(dialog.List->currentRow(), 0);
    TCloudProjectRowDelegate* d = dialog.Delegate();
    // Cells are addressed by row number, so each number is looked up by name and does not depend
    // on the order of seeding.
    const int shop = int(RowNames(dialog).indexOf(QStringLiteral("Demo Shop")));
    const int notes = int(RowNames(dialog).indexOf(QStringLiteral("Notes")));
    const int portal = int(RowNames(dialog).indexOf(QStringLiteral("WEB Portal")));
    struct Cell {
        int Row;
        const char* Name;
        QString Text;
    };
    // "Notes" has a code and a password in its record, yet its cells are empty because the link is
    // missing. The button follows the published state alone: unpublish for "Demo Shop", publish
    // for "WEB Portal".
    const Cell cells[] = {{shop, "url.text", QStringLiteral("http://127.0.0.1/demo/ABC123")},
                          {shop, "code.text", QStringLiteral("ABC123")},
                          {shop, "password.text", QStringLiteral("pw")},
                          {shop, "btn.text", MessageTexts[msgCloudUnRelease]},
                          {notes, "url.text", QString()},
                          {notes, "code.text", QString()},
                          {notes, "password.text", QString()},
                          {portal, "btn.text", MessageTexts[msgCloudRelease]},
                          {portal, "code.text", QString()}};
    for (const Cell& c : cells)
        EXPECT_EQ(d->CellText(c.Row, QString::fromLatin1(c.Name)), c.Text) << c.Row << c.Name;
    // These five elements work on the shared link or its data, so they are off both for the
    // unpublished project and for the published one without a link.
    for (TElement e : {TElement::ElUrl, TElement::ElCopy, TElement::ElCheck, TElement::ElKey, TElement::ElReview}) {
        EXPECT_TRUE(d->ElementEnabled(shop, e)) << int(e);
        EXPECT_FALSE(d->ElementEnabled(notes, e)) << int(e);
        EXPECT_FALSE(d->ElementEnabled(portal, e)) << int(e);
    }
    // The actions show on the selected row only.
    EXPECT_FALSE(dialog.ElementRect(0, TElement::ElDownload).isEmpty());
    // Row 0 is the current row after loading, as checked above, so row 1 must have no place for
    // the action.
    EXPECT_TRUE(dialog.ElementRect(1, TElement::ElDownload).isEmpty());

    // "/" on the list goes to the search box; the search waits for typing to pause.
    dialog.List->setFocus();
    QTest::keyClick(dialog.List, Qt::Key_Slash, Qt::NoModifier);
    EXPECT_TRUE(dialog.Edt_Search->hasFocus());
    struct Search {
        const char* Text;
        QStringList Names;
    };
    // "web" finds "WEB Portal", so case is ignored. Three spaces count as no search and bring all
    // the rows back. "o" occurs in all three names, and "zzz" in none. The names are compared in
    // order as well.
    const Search searches[] = {{"web", {QStringLiteral("WEB Portal")}},
                               {"   ", {QStringLiteral("Demo Shop"), QStringLiteral("WEB Portal"), QStringLiteral("Notes")}},
                               {"o", {QStringLiteral("Demo Shop"), QStringLiteral("WEB Portal"), QStringLiteral("Notes")}},
                               {"zzz", {}}};
    for (const Search& s : searches) {
        dialog.Edt_Search->clear();
        QTest::keyClicks(dialog.Edt_Search, QString::fromLatin1(s.Text));
        // Right after typing the rows still show the previous result, so the wait is for the
        // expected names and not for a fixed time.
        ASSERT_TRUE(testsupport::waitUntil([&] { return RowNames(dialog) == s.Names; }, 10000))
            << s.Text << " " << RowNames(dialog).join(QLatin1Char(',')).toStdString();
        // The message takes the place of rows: it shows for "zzz" and must be gone again whenever
        // something was found.
        EXPECT_EQ(dialog.Lab_Message->isVisible(), s.Names.isEmpty()) << s.Text;
    }
    // "zzz" was the last search, so its message is still the one in the label.
    EXPECT_EQ(dialog.Lab_Message->text(), MessageTexts[msgCloudNoSearchedProject]);
}

TEST_F(CloudProjectsTest, PublishingFromTheListAndAnUnsafeLinkNeverOpened)
{
    Seed(Portal, "WEB Portal", "WtWeb", false);
    // The project is published and has a link, so its open element is enabled and the click really
    // reaches the check of the address.
    Seed(Shop, "Demo Shop", "WtMobile", true, "BAD123", "javascript:alert(1)");
    TFrm_CloudProjects dialog(nullptr, new TCloudProjectsManager);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    ASSERT_TRUE(testsupport::waitUntil([&] { return dialog.Rows().size() == 2; }, 20000));
    const int portal = int(RowNames(dialog).indexOf(QStringLiteral("WEB Portal")));
    // With two rows the other index is 1 minus this one: 0 gives 1, and 1 gives 0.
    const int shop = 1 - portal;

    // The link "javascript:..." is shown but never reaches the desktop.
    {
        // The recorder lives only for this block, so it covers just the click on the bad link.
        testsupport::SchemeRecorder opened;
        ClickElement(dialog, shop, TElement::ElCheck);
        // The toast shows that the click was fully handled. Looking at the recorder before it
        // appeared would prove nothing.
        ASSERT_TRUE(testsupport::waitUntil([&] { return ToastShown(MessageTexts[msgCloudUnsafeAddress]); }, 10000));
        EXPECT_TRUE(opened.Urls.isEmpty());
    }

    // Publishing a web project: the row shows its new link, without a view code.
    ClickElement(dialog, portal, TElement::ElBtn);
    // Publishing is a request to the service, and the row changes only when the reply is in.
    ASSERT_TRUE(testsupport::waitUntil([&] { return dialog.Rows()[size_t(portal)].PublishedState; }, 20000));
    // This is a copy and not a reference, because the row is about to change and the link is
    // compared with this state after unpublishing and after the search.
    const TCloudProjectInfo published = dialog.Rows()[size_t(portal)];
    EXPECT_EQ(published.ShareURL.toStdString(), testsupport::CloudProjectColumn(*FServer, Portal, "share_url"));
    EXPECT_FALSE(published.ShareURL.isEmpty());
    // A web project has no view code; reading its record leaves the key empty even if the service
    // sends one.
    EXPECT_TRUE(published.key.isEmpty());
    EXPECT_EQ(dialog.Delegate()->CellText(portal, QStringLiteral("btn.text")), MessageTexts[msgCloudUnRelease]);
    // Unpublishing keeps the link in the record but shows it empty; a search shows the
    // changed state too.
    ClickElement(dialog, portal, TElement::ElBtn);
    ASSERT_TRUE(testsupport::waitUntil([&] { return !dialog.Rows()[size_t(portal)].PublishedState; }, 20000));
    // The stored column is read too, so the change is known to have reached the service and not
    // only the row.
    EXPECT_EQ(testsupport::CloudProjectColumn(*FServer, Portal, "published"), "0");
    EXPECT_EQ(dialog.Rows()[size_t(portal)].ShareURL, published.ShareURL);
    // The record still holds the link at this point, so the empty cell comes from the published
    // state.
    EXPECT_TRUE(dialog.Delegate()->CellText(portal, QStringLiteral("url.text")).isEmpty());
    QTest::keyClicks(dialog.Edt_Search, QStringLiteral("portal"));
    // Going from two rows to one shows that the search result has replaced the old rows, so the
    // state below comes from fresh data.
    ASSERT_TRUE(testsupport::waitUntil([&] { return dialog.Rows().size() == 1; }, 10000));
    EXPECT_FALSE(dialog.Rows()[0].PublishedState);
    EXPECT_EQ(dialog.Rows()[0].ShareURL, published.ShareURL);
}

TEST_F(CloudProjectsTest, DeletingNeedsTheWordAndDownloadsKeepTheDialogBusy)
{
    Seed(Shop, "Demo Shop", "WtMobile", false);
    Seed(Portal, "WEB Portal", "WtWeb", false);
    TFrm_CloudProjects dialog(nullptr, new TCloudProjectsManager);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    ASSERT_TRUE(testsupport::waitUntil([&] { return dialog.Rows().size() == 2; }, 20000));
    dialog.List->setCurrentRow(1);
    dialog.List->setFocus();
    // Name and ID are copied now, because the row they come from is gone once the deletion is
    // done.
    const QString last = dialog.Rows()[1].Name;
    const std::string lastID = dialog.Rows()[1].ID.toStdString();

    // Another word does not confirm; " DELETE " does.
    for (const QString& typed : {QStringLiteral("remove"), QStringLiteral(" DELETE ")}) {
        bool okEnabled = false;
        // The handler fills okEnabled while the box is open inside the key press below, so the
        // variable is declared anew for each round and outlives the box.
        OnModal([&](QDialog* ABox) {
            auto* box = qobject_cast<TFrm_Input*>(ABox);
            ASSERT_TRUE(box);
            // The keys are sent without surrounding spaces, so the second round enters DELETE in
            // capitals and shows that case does not matter.
            QTest::keyClicks(box->Edit(), typed.trimmed());
            okEnabled = box->ButtonOK()->isEnabled();
            // The box must be closed in both rounds or the key press would not return, so Cancel
            // is used when OK is disabled.
            QTest::mouseClick(okEnabled ? box->ButtonOK() : box->ButtonCancel(), Qt::LeftButton);
        });
        QTest::keyClick(dialog.List, Qt::Key_Delete);
        // No wait is needed here: the box has opened and closed within the key press.
        EXPECT_EQ(okEnabled, typed != QStringLiteral("remove"));
    }
    ASSERT_TRUE(testsupport::waitUntil([&] { return dialog.Rows().size() == 1; }, 20000));
    EXPECT_FALSE(RowNames(dialog).contains(last));
    EXPECT_EQ(dialog.List->currentRow(), 0); // the new last row
    // An empty result for the ID column means that the record no longer exists.
    EXPECT_EQ(testsupport::CloudProjectColumn(*FServer, lastID, "id"), "");

    // A slow download: busy, the list off and the dialog not closable until it ends.
    StandInFault slow = MakeFault(StandInFault::Slow, 30);
    // Small pieces stretch the transfer, so that the download does not finish in one go.
    slow.chunkBytes = 64;
    // The fault is tied to the path of the file itself, so the request that asks for the download
    // address is answered normally.
    slow.path = "/files/cloud";
    FServer->injectFault(slow);
    QString asked;
    // Armed before the key press, since the box opens on its own when the transfer ends, during
    // the wait below.
    AnswerBox(mrNo, &asked);
    dialog.List->setFocus();
    QTest::keyClick(dialog.List, Qt::Key_Return);
    // The name was proposed before the transfer started, so it can be checked without waiting. It
    // is the project's own name.
    EXPECT_EQ(Proposed, dialog.Rows()[0].Name);
    ASSERT_TRUE(testsupport::waitUntil([&] { return !asked.isEmpty(); }, 30000));
    EXPECT_EQ(asked, MessageTexts[msgCloudProjectIsDownloaded]);
    EXPECT_TRUE(dialog.isVisible()); // "No": the dialog stays
    EXPECT_FALSE(dialog.IsBusy());
    EXPECT_EQ(testsupport::readFile(SaveAs), testsupport::FixtureProjectArchive());
}

TEST_F(CloudProjectsTest, ADownloadInProgressCannotBeClosedAndAFailedOneLeavesTheFile)
{
    Seed(Shop, "Demo Shop", "WtMobile", false);
    TFrm_CloudProjects dialog(nullptr, new TCloudProjectsManager);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    ASSERT_TRUE(testsupport::waitUntil([&] { return dialog.Rows().size() == 1; }, 20000));
    // While the file comes, the list is off and neither Escape nor the button closes.
    StandInFault slow = MakeFault(StandInFault::Delay, 1500);
    // The delay holds back only the file, which leaves time to look at the busy state before the
    // first byte comes.
    slow.path = "/files/cloud";
    FServer->injectFault(slow);
    QString told;
    AnswerBox(mrNo, &told);
    ClickElement(dialog, 0, TElement::ElDownload);
    ASSERT_TRUE(testsupport::waitUntil([&] { return dialog.IsBusy(); }, 10000));
    EXPECT_FALSE(dialog.List->isEnabled());
    EXPECT_FALSE(dialog.Btn_Close->isEnabled());
    EXPECT_TRUE(dialog.Lay_Progress->isVisible());
    // The key goes to the dialog itself, as the list is disabled and the button cannot be used
    // either.
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_TRUE(dialog.isVisible());
    ASSERT_TRUE(testsupport::waitUntil([&] { return !told.isEmpty(); }, 30000));
    EXPECT_EQ(told, MessageTexts[msgCloudProjectIsDownloaded]);
    EXPECT_FALSE(dialog.IsBusy());
    EXPECT_TRUE(dialog.List->isEnabled());

    // A transfer cut short is never written over the file that was there.
    {
        // The block ends the file's life, which writes out and closes it before the next download
        // starts. Opening for writing also drops the archive saved by the first download.
        QFile keep(SaveAs);
        ASSERT_TRUE(keep.open(QIODevice::WriteOnly));
        keep.write("the user's own file");
    }
    StandInFault cut = MakeFault(StandInFault::Truncate);
    cut.path = "/files/cloud";
    FServer->injectFault(cut);
    // The wait below ends when this string is filled; with the old text still in it, it would end
    // at once.
    told.clear();
    // The failure message asks no question, so it is answered with OK.
    AnswerBox(mrOk, &told);
    ClickElement(dialog, 0, TElement::ElDownload);
    ASSERT_TRUE(testsupport::waitUntil([&] { return !told.isEmpty(); }, 30000));
    EXPECT_EQ(told, MessageTexts[msgCloudProjectDownloadFailedHint]);
    EXPECT_EQ(testsupport::readFile(SaveAs), QByteArray("the user's own file"));
    EXPECT_FALSE(dialog.IsBusy());
    // The same key that was refused during the download closes the dialog now, so the refusal came
    // from the busy state.
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_FALSE(dialog.isVisible());
}

TEST_F(CloudProjectsTest, ATransportFailureOffersToLoadAgain)
{
    Seed(Shop, "Demo Shop", "WtMobile", false);
    // The fault is set before the dialog is made, because the list is requested as soon as it
    // shows.
    StandInFault drop = MakeFault(StandInFault::Drop);
    drop.path = "/sync/list";
    FServer->injectFault(drop);
    TFrm_CloudProjects dialog(nullptr, new TCloudProjectsManager);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    ASSERT_TRUE(testsupport::waitUntil([&] { return dialog.Lab_Message->isVisible(); }, 20000));
    EXPECT_EQ(dialog.Lab_Message->text(), MessageTexts[msgCloudGetProjectListError]);
    EXPECT_TRUE(dialog.Rows().empty());
    // The message itself is what the user clicks to try again. The fault was used up by the first
    // request, so this one succeeds without clearing it.
    QTest::mouseClick(dialog.Lab_Message, Qt::LeftButton);
    ASSERT_TRUE(testsupport::waitUntil([&] { return dialog.Rows().size() == 1; }, 20000));
    EXPECT_FALSE(dialog.Lab_Message->isVisible());
}

TEST_F(CloudProjectsTest, RevisionsComeNewestFirstAndOneIsDownloadedIntoItsOwnFile)
{
    Seed(Shop, "Demo Shop", "WtMobile", false, {}, {}, 4);
    Accounts()->Store().Transaction([&] {
        // The message is changed directly in the stored data, because Seed takes no text. It holds
        // a real carriage return and line feed.
        Accounts()->Store().Exec("UPDATE cloud_revisions SET message = 'line one\r\nline two' WHERE rev = 2");
    });
    // The dialog gets only a pointer to this object, so it is declared first and destroyed last.
    TCloudProjectNet net;
    TFrm_CloudProjectInfoDlg dialog(nullptr, &net);
    dialog.SetProjectName(QStringLiteral("Demo Shop"));
    // The ID is set before showing, since the revisions are requested for it then.
    dialog.SetProjectCloudID(QString::fromStdString(Shop));
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    ASSERT_TRUE(testsupport::waitUntil([&] { return !dialog.IsBusy(); }, 20000));
    const auto rows = dialog.Rows();
    // The checks below index the rows directly, so a wrong count must end the test here.
    ASSERT_EQ(rows.size(), 4u);
    QStringList numbers;
    for (auto* r : rows)
        numbers << r->Lab_Version->text();
    EXPECT_EQ(numbers, (QStringList{"4", "3", "2", "1"}));
    // With four revisions newest first, index 2 is revision 2. Its line break is removed with
    // nothing put in its place, which joins "one" and "line".
    EXPECT_EQ(rows[2]->Lab_Comment->text(), QStringLiteral("line oneline two"));
    EXPECT_EQ(dialog.List->currentRow(), 0);
    EXPECT_FALSE(rows[0]->Btn_Download->isHidden());
    EXPECT_TRUE(rows[1]->Btn_Download->isHidden());
    EXPECT_TRUE(rows[0]->Btn_Preview->isHidden()); // the service has no preview: "-"
    EXPECT_FALSE(dialog.Lab_NoRevision->isVisible());

    QTest::mouseClick(dialog.List->viewport(), Qt::LeftButton, {},
                      dialog.List->visualItemRect(dialog.List->item(2)).center());
    EXPECT_TRUE(rows[0]->Btn_Download->isHidden());
    // The button appears only once its row is selected, and it must be there before the click
    // below means anything.
    ASSERT_FALSE(rows[2]->Btn_Download->isHidden());
    QString asked;
    AnswerBox(mrYes, &asked);
    QTest::mouseClick(rows[2]->Btn_Download, Qt::LeftButton);
    // Answering Yes ends the dialog with mrOk, so the caller can take the file name from it. The
    // wait covers the transfer and the answer.
    ASSERT_TRUE(testsupport::waitUntil([&] { return dialog.ModalResult() == mrOk; }, 20000)) << asked.toStdString();
    EXPECT_EQ(asked, MessageTexts[msgCloudProjectIsDownloaded]);
    EXPECT_EQ(dialog.ProjectFileName(), SaveAs);
    EXPECT_EQ(testsupport::readFile(SaveAs), testsupport::FixtureProjectArchive());
}

TEST_F(CloudProjectsTest, AFailedRevisionListEndsTheBusyState)
{
    Seed(Shop, "Demo Shop", "WtMobile", false, {}, {}, 2);
    struct Case {
        const char* Why;
        std::string CloudID;
        bool Drop;
    };
    // The first case loses the connection; the second gets a reply from the service for an ID that
    // this user does not have. Both must end in the same state.
    const Case cases[] = {{"transport", Shop, true}, {"another user's project", "bbbbbbbbbbbbbbbbbbbbbbbb", false}};
    for (const Case& c : cases) {
        // Nothing injected for an earlier case may reach the next one, whose request is meant to
        // arrive.
        FServer->clearFaults();
        if (c.Drop) {
            StandInFault drop = MakeFault(StandInFault::Drop);
            drop.path = "/sync/revisions2";
            FServer->injectFault(drop);
        }
        TCloudProjectNet net;
        TFrm_CloudProjectInfoDlg dialog(nullptr, &net);
        dialog.SetProjectCloudID(QString::fromStdString(c.CloudID));
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        ASSERT_TRUE(testsupport::waitUntil([&] { return !dialog.IsBusy(); }, 20000)) << c.Why;
        // An empty list and the hint are all the user sees, whichever way the request failed; the
        // list itself stays visible.
        EXPECT_TRUE(dialog.Lab_NoRevision->isVisible()) << c.Why;
        EXPECT_EQ(dialog.Lab_NoRevision->text(), MessageTexts[msgCloudProjectNoRevisionsHint]);
        EXPECT_TRUE(dialog.Rows().empty()) << c.Why;
        EXPECT_TRUE(dialog.List->isVisible()) << c.Why;
    }
}

TEST_F(CloudProjectsTest, TheDemoProjectHasOneRevisionCopiedFromItsFileAndOneDialogShowsAtATime)
{
    // The folder for the demo file may not exist yet, and opening a file for writing does not
    // create it.
    QDir().mkpath(QFileInfo(GetDemoProjectFileName()).path());
    {
        QFile demo(GetDemoProjectFileName());
        ASSERT_TRUE(demo.open(QIODevice::WriteOnly));
        demo.write(testsupport::FixtureProjectArchive());
    }
    int dialogs = 0;
    QString opened;
    // The manager is shared and outlives this test, while the function refers to a local string.
    // That is why it is reset right after the dialog closes.
    CloudProjectManager()->FOpenDownloadProject = [&](const QString& AFile) { opened = AFile; };
    // The checks run inside the dialog's own modal loop, because the call that shows it returns
    // only after it has closed.
    OnModal([&](QDialog* ADialog) {
        ++dialogs;
        auto* dialog = qobject_cast<TFrm_CloudProjectInfoDlg*>(ADialog);
        ASSERT_TRUE(dialog);
        ASSERT_TRUE(testsupport::waitUntil([&] { return !dialog->IsBusy(); }, 10000));
        // A second request while it shows does nothing.
        CloudProjectManager()->ShowCloudProjectInfo(true, QString(), QStringLiteral("Other"));
        const auto rows = dialog->Rows();
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0]->Lab_Version->text(), QStringLiteral("1"));
        // The date is a fixed one in UTC and does not come from the file, which was written a
        // moment ago.
        EXPECT_EQ(rows[0]->ProjectInfo().SyncTime, QDateTime(QDate(2016, 12, 19), QTime(12, 0), QTimeZone::utc()));
        EXPECT_TRUE(rows[0]->Btn_Preview->isHidden());
        // The question about the downloaded file opens on top of this dialog, so a second handler
        // is armed from within the first.
        AnswerBox(mrYes);
        QTest::mouseClick(rows[0]->Btn_Download, Qt::LeftButton);
    });
    // The empty cloud ID is enough here, as the first argument asks for the demo project. The call
    // blocks until the dialog is closed, so the results can be checked right after it.
    CloudProjectManager()->ShowCloudProjectInfo(true, QString(), QStringLiteral("Demo"));
    CloudProjectManager()->FOpenDownloadProject = nullptr;
    EXPECT_EQ(dialogs, 1);
    EXPECT_FALSE(CloudProjectManager()->IsShown());
    // Yes hands the saved copy to the opening function, not the demo file it was copied from.
    EXPECT_EQ(opened, SaveAs);
    EXPECT_EQ(testsupport::readFile(SaveAs), testsupport::FixtureProjectArchive());
}
