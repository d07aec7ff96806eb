// The backups as a user meets them: the backups dialog from the logo button's menu
// (restoring a lost project as a new file, restoring the open project over itself), the
// size check's prompt and the clean-up dialog, all driven with the mouse and keys.
#include "WindowTestSupport.h"

#include "Libs/KvComs/FormMemStrInput.h"
#include "Libs/KvComs/UAlert.h"
#include "PCommon/Consts/UWirefoldOptions.h"
#include "PCommon/Language/UMessageID.h"
#include "PCommon/Pages/UWireBackup.h"
#include "Tavren/Tavren.AppFolders.h"
#include "Tavren/Tavren.HttpUtils.h"
#include "app/FormBackups.h"
#include "editor/canvas/UWirePageWorker.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

void Click(QWidget* AWidget) { QTest::mouseClick(AWidget, Qt::LeftButton); }

// Clicks a row of a list as a user does.
void ClickRow(QListWidget* AList, int ARow)
{
    const QRect place = AList->visualItemRect(AList->item(ARow));
    QTest::mouseClick(AList->viewport(), Qt::LeftButton, Qt::NoModifier, place.center());
}

// Answers the typed confirmation: types the text into its box and presses its OK.
void TypeIntoNextInputBox(const QString& AText, QString* AQuestion)
{
    testsupport::OnModal([AText, AQuestion](QDialog* ADialog) {
        if (AQuestion)
            for (QLabel* label : ADialog->findChildren<QLabel*>())
                if (label->text().size() > AQuestion->size())
                    *AQuestion = label->text();
        auto* edit = ADialog->findChild<QLineEdit*>();
        if (!edit) {
            ADialog->reject();
            return;
        }
        QTest::keyClicks(edit, AText);
        auto* ok = ADialog->findChild<QPushButton*>(QStringLiteral("BtnOk"));
        if (ok && ok->isEnabled())
            Click(ok);
        else
            ADialog->reject();
    });
}

// While it lives, answers every typed confirmation that comes up with the text and
// counts them.
class TInputAnswerer {
public:
    explicit TInputAnswerer(const QString& AText)
    {
        QObject::connect(&FPoll, &QTimer::timeout, [this, AText] {
            auto* box = qobject_cast<TFrm_Input*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            ++Count;
            QTest::keyClicks(box->Edit(), AText);
            auto* ok = box->findChild<QPushButton*>(QStringLiteral("BtnOk"));
            if (ok && ok->isEnabled())
                Click(ok);
            else
                static_cast<QDialog*>(box)->reject();
        });
        FPoll.start(5);
    }
    int Count = 0;

private:
    QTimer FPoll;
};

// While it lives, counts and closes every modal dialog that comes up.
class TModalCounter {
public:
    TModalCounter()
    {
        QObject::connect(&FPoll, &QTimer::timeout, [this] {
            if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()); dialog && dialog->isVisible()) {
                ++Count;
                dialog->reject();
            }
        });
        FPoll.start(5);
    }
    int Count = 0;

private:
    QTimer FPoll;
};

} // namespace

class BackupDialogsTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        QDir(GetBackupFolder()).removeRecursively();
        TBackupUtils::HelpPageOpener() = [this](const QString& AURL) { FHelpPages << AURL; };
    }
    void TearDown() override
    {
        TFrmProjectHistory::SaveAsChooser() = nullptr;
        TBackupUtils::HelpPageOpener() = [](const QString&) {};
        TBackupManager::SetClock(nullptr);
        MainWindowTest::TearDown();
        testsupport::waitUntil([] { return TNetworkServiceGroup::Instance().Count() == 0; }, 10000);
        QDir(GetBackupFolder()).removeRecursively();
    }
    // The window, active as a user's window is (its commands run only then).
    TFrm_Main* StartActiveWindow()
    {
        TFrm_Main* w = StartSignedInWindow();
        EXPECT_TRUE(ActivateAnew(w));
        return w;
    }
    // A project file with the pages named, opened in the window and backed up.
    QString BackedUpProject(const QString& AName, const QStringList& APages)
    {
        const QString file = WriteProject(AName, APages);
        FWindow->OpenProjectFromFile(file, true);
        EXPECT_NE(FWindow->Parts().ProjectManager, nullptr);
        if (!FWindow->Parts().ProjectManager)
            return file;
        auto* backups = dynamic_cast<TBackupManager*>(FWindow->Parts().ProjectManager->BackupManager());
        EXPECT_NE(backups, nullptr);
        if (!backups)
            return file;
        EXPECT_TRUE(backups->ForceBackup(TBackupMode::bmNormal).has_value());
        EXPECT_TRUE(testsupport::waitUntil([backups] { return !backups->IsProjectLoading(); }, 10000));
        return file;
    }
    // Waits for the dialog's backups to be read and shown.
    static bool WaitFilled(TFrmProjectHistory* ADialog)
    {
        return testsupport::waitUntil([ADialog] {
            return ADialog->Lay_Content()->isVisible() || !ADialog->Lab_None()->text().contains(QLatin1String("Loading"));
        }, 10000);
    }
    QStringList FHelpPages;
};

TEST_F(BackupDialogsTest, ALostProjectIsRestoredFromTheMenuAsANewFileAndOpens)
{
    TFrm_Main* w = StartActiveWindow();
    const QString file = BackedUpProject("Lost.wf", {"Second"});
    ASSERT_TRUE(w->Projects()->CloseProject(true));
    ASSERT_TRUE(QFile::remove(file)) << "the project file is lost";

    QString proposed;
    TFrmProjectHistory::SaveAsChooser() = [&](const QString& AProposed) {
        proposed = AProposed;
        return FFiles.file(QStringLiteral("Found"));   // no extension typed
    };
    struct {
        bool filled = false;
        QStringList projects;
        int records = 0;
        bool switchShown = false;
        QString name, info, kind, okText, question;
        QStringList pages;
    } seen;
    testsupport::OnModal([&](QDialog* ADialog) {
        auto* dialog = qobject_cast<TFrmProjectHistory*>(ADialog);
        if (!dialog) {
            ADialog->reject();
            return;
        }
        seen.filled = WaitFilled(dialog);
        for (int i = 0; i < dialog->Cmb_SwitchProject()->count(); ++i)
            seen.projects << dialog->Cmb_SwitchProject()->itemText(i);
        seen.switchShown = dialog->Layout4()->isVisible();
        seen.records = dialog->Lst_HistoryRecord()->count();
        seen.name = dialog->Txt_Name()->text();
        seen.info = dialog->Txt_Info()->text();
        if (seen.records > 0)
            ClickRow(dialog->Lst_HistoryRecord(), 0);
        seen.kind = dialog->Lab_BackupProperites()->text();
        for (int i = 0; i < dialog->Lst_HistoryThumb()->count(); ++i)
            seen.pages << dialog->Lst_HistoryThumb()->item(i)->text();
        seen.okText = dialog->ButtonOK()->text();
        TypeIntoNextInputBox(QStringLiteral("Ok"), &seen.question);   // any case
        Click(dialog->ButtonOK());
    });
    ASSERT_TRUE(ChooseFromLogoMenu(w, QStringLiteral("Act_ProjectHistory")));

    EXPECT_TRUE(seen.filled);
    EXPECT_EQ(seen.projects, QStringList{"Lost"});
    EXPECT_TRUE(seen.switchShown) << "without an open project every project is offered";
    EXPECT_EQ(seen.records, 1);
    EXPECT_EQ(seen.name, "Lost");
    EXPECT_TRUE(seen.info.startsWith("1 backup. The earliest backup was created at ")) << seen.info.toStdString();
    EXPECT_EQ(seen.kind, "Backup type: Timed backup");
    EXPECT_EQ(seen.pages.size(), 2);
    EXPECT_EQ(seen.okText, "Restore");
    EXPECT_TRUE(seen.question.startsWith("Are you sure you want to restore project \"Lost\" from backup?"))
        << seen.question.toStdString();
    EXPECT_EQ(proposed, file) << "Save As starts at the project's own file";

    // The restored file opens (and ends in ".wf" though the user typed no extension).
    const QString restored = FFiles.file(QStringLiteral("Found.wf"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return w->Parts().ProjectManager != nullptr; }, 10000));
    EXPECT_EQ(w->Parts().ProjectManager->FileName(), restored);
    EXPECT_EQ(w->Parts().ProjectManager->GetDocument()->GetAllPageCount(), 2);
    EXPECT_NE(w->Parts().PageWorker->CurrentPage(), nullptr);
    EXPECT_TRUE(QFileInfo::exists(restored));
}

TEST_F(BackupDialogsTest, TheOpenProjectIsRestoredOverItselfOnlyAfterTypingOk)
{
    TFrm_Main* w = StartActiveWindow();
    const QString file = BackedUpProject("Kept.wf", {"Second"});
    ASSERT_NE(w->Parts().ProjectManager, nullptr);
    // Changed and saved after the backup: a third page.
    w->Parts().ProjectManager->GetDocument()->AddPage(w->Parts().ProjectManager->GetDocument()->MainModule(), QStringLiteral("Third"));
    ASSERT_TRUE(w->Projects()->SaveProject());
    ASSERT_EQ(w->Parts().ProjectManager->GetDocument()->GetAllPageCount(), 3);

    // Return from the OK button (the button answers it) and from the list (the dialog
    // answers it): either way the confirmation is asked for once.
    struct Case {
        QString typed;
        bool okFocused;
    };
    for (const Case& c : {Case{QStringLiteral("no"), true}, Case{QStringLiteral("OK"), false}}) {
        SCOPED_TRACE(c.typed.toStdString());
        // Back from a dialog, the window is active again and takes its commands back.
        ASSERT_TRUE(ActivateAnew(w));
        ASSERT_FALSE(w->Parts().ActionListSuspended);
        bool switchShown = true;
        int records = 0;
        int prompts = -1;
        testsupport::OnModal([&](QDialog* ADialog) {
            auto* dialog = qobject_cast<TFrmProjectHistory*>(ADialog);
            if (!dialog) {
                ADialog->reject();
                return;
            }
            WaitFilled(dialog);
            switchShown = dialog->Layout4()->isVisible();
            records = dialog->Lst_HistoryRecord()->count();
            QWidget* focused = c.okFocused ? static_cast<QWidget*>(dialog->ButtonOK()) : dialog->Lst_HistoryRecord();
            focused->setFocus();
            TInputAnswerer answerer(c.typed);
            QTest::keyClick(focused, Qt::Key_Return);
            prompts = answerer.Count;
            if (dialog->isVisible())
                Click(dialog->ButtonCancel());   // a wrong word leaves the dialog open
        });
        ASSERT_TRUE(ChooseFromLogoMenu(w, QStringLiteral("Act_ProjectHistory")));
        EXPECT_FALSE(switchShown) << "the open project's backups only";
        EXPECT_GE(records, 1);
        EXPECT_EQ(prompts, 1);
    }
    // Typing "OK" restored the backup over the open project and shows it again.
    ASSERT_NE(w->Parts().ProjectManager, nullptr);
    EXPECT_EQ(w->Parts().ProjectManager->FileName(), file);
    EXPECT_EQ(w->Parts().ProjectManager->GetDocument()->GetAllPageCount(), 2);
    ASSERT_NE(w->Parts().PageWorker, nullptr);
    EXPECT_NE(w->Parts().PageWorker->CurrentPage(), nullptr);
}

TEST_F(BackupDialogsTest, TheCrashNoteLeadsToTheBackups)
{
    SignIn();
    RegisterInstances();
    GetAppOption()->OpenProjectFilename = FFiles.file("crashed.wf");
    GetAppOption()->IsPromptProjectExceptionSave = true;
    bool historyShown = false;
    AnswerNextBox(nullptr, "BtnYes");
    // The backups dialog follows the note once the window is up.
    auto* poll = testsupport::NewModalWatch();
    QObject::connect(poll, &QTimer::timeout, [&historyShown, poll] {
        if (auto* dialog = qobject_cast<TFrmProjectHistory*>(QApplication::activeModalWidget())) {
            historyShown = true;
            poll->stop();
            poll->deleteLater();
            QTest::keyClick(dialog, Qt::Key_Escape);
        }
    });
    poll->start(10);
    StartWindow();
    EXPECT_TRUE(testsupport::waitUntil([&] { return historyShown; }, 10000));
    if (!historyShown)
        delete poll;
}

TEST_F(BackupDialogsTest, TheSizeCheckPromptsAtTheLimitAndLeadsToTheCleanUp)
{
    TProjectData* options = GetAppOption()->GetProject();
    options->CleanBackupDirSize = 1;
    options->IsCleanBackupMoreThanSettingSize = true;
    const QDateTime now(QDate(2026, 12, 14), QTime(12, 0));
    TBackupManager::SetClock([now] { return now; });
    QDir().mkpath(GetBackupFolder());
    const auto write = [](const QString& AName, qint64 ASize) {
        QFile f(QDir(GetBackupFolder()).filePath(AName));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.resize(ASize);
    };
    // Two projects, 1 MiB less one byte in all: below the limit, nothing asks.
    write(TBackupManager::BackupFileName("P-OLD", "Old", now.addDays(-30)), 1048575 - 10);
    write(TBackupManager::BackupFileName("P-NEW", "New", now.addDays(-29)), 10);
    {
        TModalCounter dialogs;
        TBackupUtils::CheckBackupDiskSizeAndClean();
        ASSERT_TRUE(testsupport::waitUntil([] { return TNetworkServiceGroup::Instance().Count() == 0; }, 10000));
        QTest::qWait(100);
        EXPECT_EQ(dialogs.Count, 0);
    }

    // One byte more: exactly the limit asks. "Do not prompt cleanup" and No: never again.
    write(TBackupManager::BackupFileName("P-NEW", "New", now.addDays(-29).addSecs(1)), 1);
    QString text;
    testsupport::OnModal([&text](QDialog* ADialog) {
        auto* alert = qobject_cast<TFrmCheckAlert*>(ADialog);
        if (!alert) {
            ADialog->reject();
            return;
        }
        text = alert->Text()->text();
        Click(alert->Chk_NoAlert());
        Click(alert->Lab_MoreClean());
        Click(alert->ButtonNo());
    });
    TBackupUtils::CheckBackupDiskSizeAndClean();
    ASSERT_TRUE(testsupport::waitUntil([&] { return !text.isEmpty(); }, 10000));
    EXPECT_EQ(text, "Backup file is over 1M in size. Clear now?");
    EXPECT_FALSE(options->IsCleanBackupMoreThanSettingSize);
    EXPECT_EQ(FHelpPages.size(), 1);
    {
        TModalCounter dialogs;
        TBackupUtils::CheckBackupDiskSizeAndClean();   // switched off: nothing runs
        QTest::qWait(100);
        EXPECT_EQ(TNetworkServiceGroup::Instance().Count(), 0);
        EXPECT_EQ(dialogs.Count, 0);
    }

    // Switched on again, Yes opens the clean-up: the 30-day-old project is checked, the
    // 29-day-old one not; cleaning deletes the checked project's backups only.
    options->IsCleanBackupMoreThanSettingSize = true;
    struct {
        QStringList names, dates;
        QList<bool> checked;
        QString confirm;
        int after = -1;
    } clean;
    testsupport::OnModal([&](QDialog* ADialog) {
        auto* alert = qobject_cast<TFrmCheckAlert*>(ADialog);
        if (!alert) {
            ADialog->reject();
            return;
        }
        testsupport::OnModal([&](QDialog* ACleanUp) {
            auto* dialog = qobject_cast<TFrmCleanBackup*>(ACleanUp);
            if (!dialog) {
                ACleanUp->reject();
                return;
            }
            testsupport::waitUntil([dialog] { return !dialog->BusyPanel()->isVisible(); }, 10000);
            for (int i = 0; i < dialog->List()->count(); ++i) {
                clean.names << dialog->ItemName(i);
                clean.dates << dialog->ItemDate(i);
                clean.checked << dialog->ItemChecked(i);
            }
            AnswerNextBox(&clean.confirm, "BtnYes");
            Click(dialog->ButtonOK());
            clean.after = dialog->List()->count();
            Click(dialog->ButtonCancel());
        });
        Click(alert->ButtonYes());
    });
    TBackupUtils::CheckBackupDiskSizeAndClean();
    ASSERT_TRUE(testsupport::waitUntil([&] { return clean.after >= 0; }, 10000));
    EXPECT_EQ(clean.names, (QStringList{"New", "Old"}));
    EXPECT_EQ(clean.dates.value(1), "Latest backup time: 11/14/2026");
    EXPECT_EQ(clean.checked, (QList<bool>{false, true}));
    EXPECT_EQ(clean.confirm, "Are you sure you want to delete the selected item(s)?");
    EXPECT_EQ(clean.after, 1);
    const QStringList left = QDir(GetBackupFolder()).entryList(QDir::Files);
    EXPECT_EQ(left.size(), 2);
    for (const QString& name : left)
        EXPECT_TRUE(name.contains("P-NEW")) << name.toStdString();
}

// Opened for the open project (as the settings' "Clear now" opens it): only that project
// is listed, and cleaning it empties the project's own list of backups.
TEST_F(BackupDialogsTest, CleaningTheOpenProjectListsOnlyItAndEmptiesItsBackupList)
{
    TFrm_Main* w = StartActiveWindow();
    TBackupManager::SetClock([] { return QDateTime(QDate(2026, 12, 14), QTime(12, 0)); });
    QDir().mkpath(GetBackupFolder());
    {
        QFile other(QDir(GetBackupFolder()).filePath(
            TBackupManager::BackupFileName("OTHER", "Other", QDateTime(QDate(2026, 1, 1), QTime(9, 0)))));
        ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    }
    BackedUpProject("Mine.wf", {});
    auto* backups = dynamic_cast<TBackupManager*>(w->Parts().ProjectManager->BackupManager());
    ASSERT_NE(backups, nullptr);
    ASSERT_EQ(backups->BackupList().size(), 1);

    QStringList names;
    bool checkedAtFirst = true;
    testsupport::OnModal([&](QDialog* ADialog) {
        auto* dialog = qobject_cast<TFrmCleanBackup*>(ADialog);
        if (!dialog) {
            ADialog->reject();
            return;
        }
        testsupport::waitUntil([dialog] { return !dialog->BusyPanel()->isVisible(); }, 10000);
        for (int i = 0; i < dialog->List()->count(); ++i)
            names << dialog->ItemName(i);
        checkedAtFirst = dialog->ItemChecked(0);   // made today: not offered
        Click(dialog->ButtonOK());                 // nothing checked: nothing happens
        Click(dialog->Chk_SelectAll());
        AnswerNextBox(nullptr, "BtnYes");
        Click(dialog->ButtonOK());
        Click(dialog->ButtonCancel());
    });
    ShowCleanBackupDialog(w->Parts().ProjectManager);
    EXPECT_EQ(names, QStringList{"Mine"});
    EXPECT_FALSE(checkedAtFirst);
    ASSERT_TRUE(testsupport::waitUntil([backups] { return !backups->IsProjectLoading(); }, 10000));
    EXPECT_TRUE(backups->BackupList().isEmpty()) << "the open project's list was read again";
    const QStringList left = QDir(GetBackupFolder()).entryList(QDir::Files);
    ASSERT_EQ(left.size(), 1);
    EXPECT_TRUE(left.first().contains("OTHER"));
}
