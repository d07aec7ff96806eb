#pragma once
// One editor of a personal cloud or team project, driven through its window as a user does:
// the sync command from its shortcut and the progress or sync dialog's buttons, a page
// chosen in the page tree and its team lock taken on the canvas, a label placed from the
// catalogue and named, the project saved with Ctrl+S, a team project opened from the start
// page's list. The window tests use it for the editor in their own process and the second
// editor's process uses it for its window.
#include "WindowTestSupport.h"
#include "support/ComboSupport.h"
#include "support/ToastSupport.h"

#include "PCommon/PageTree/FrameMasterDisplay.h"
#include "PCommon/PageTree/UWireProjectTree.h"
#include "PCommon/Pages/UWireDocument.h"
#include "PCommon/Pages/UWireZipArchive.h"
#include "Tavren/Tavren.HttpUtils.h"
#include "Tavren/USysUtils.h"
#include "Libs/KvComs/FormConfirmDlg.h"
#include "Libs/KvComs/FormMemStrInput.h"
#include "Libs/KvComs/FormPromptAgain.h"
#include "PCommon/Consts/UWirefoldOptions.h"
#include "cloud/teamsync/Form.TeamProjectList.h"
#include "cloud/personal/FormCloudProgress.h"
#include "cloud/teamsync/FormEnterpriseSyncDlg.h"
#include "cloud/teamsync/UProjectEnterprise.Sync.h"
#include "cloud/teamadmin/FormEnterpriseProjectContributors.h"
#include "cloud/teamadmin/UWireEnterpriseItems.h"
#include "cloud/teamadmin/View.EnterpriseMemberManager.h"
#include "cloud/teamadmin/View.EnterpriseProjectContributors.h"
#include "PCommon/PageTree/FrameProjectPanel.h"
#include "cloud/personal/UPersonalCloudManager.h"
#include "app/FrameComCatalog.h"
#include "app/FrameLibButtonBar.h"
#include "editor/inspector/UInteractiveTargetComTreeSelector.h"
#include "libraries/ULibraryShareDialogs.h"
#include "libraries/userlibs/FormPublicLibManagerDlg.h"
#include "libraries/userlibs/FormUserLibManagerDlg.h"
#include "libraries/userlibs/FramePublicLibItem.h"
#include "support/MemberPickerDriver.h"
#include "libraries/userlibs/FrameUserLibItem.h"
#include "libraries/userlibs/FrameUserLibs.h"
#include "libraries/userlibs/UUserLibAssets.h"
#include "libraries/userlibs/UUserLibManager.h"
#include "components/model/UWireComBase.h"
#include "components/model/UWireGroup.h"
#include "editor/canvas/USyncButton.h"
#include "editor/canvas/UWireLockLayer.h"
#include "editor/canvas/UWirePageWorkScrollArea.h"
#include "editor/canvas/UWirePageWorker.h"
#include "editor/canvas/UWireTextInputer.h"

#include <QAbstractButton>
#include <QFile>
#include <QJsonArray>
#include <QToolButton>
#include <QTimer>
#include <QJsonObject>
#include <QListWidget>
#include <QMenu>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTabBar>
#include <QToolButton>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <memory>

namespace clouddriver {

const QString KHome = QStringLiteral("WFX/A0000000-0000-4000-8000-000000000001.wfx");
const QString KCart = QStringLiteral("WFX/A0000000-0000-4000-8000-000000000003.wfx");

inline QByteArray ReadFile(const QString& AName)
{
    QFile f(AName);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// One entry of a project file (empty when the file or the entry is missing).
inline QByteArray Entry(const QString& AFile, const QString& AName)
{
    const QByteArray bytes = ReadFile(AFile);
    if (bytes.isEmpty())
        return {};
    const TZipArchive zip(bytes, false);
    return zip.Contains(AName) ? zip.Read(AName) : QByteArray();
}

// How long a sync is given to end: a pull of tens of thousands of pages takes a minute
// under AddressSanitizer on a loaded machine, and several under ThreadSanitizer. A sync
// that hangs still fails, by its state.
inline constexpr int KSyncEndMs = 300000;

// What the user saw and did in one showing of the progress dialog.
struct TDialogRun {
    bool shown = false;
    bool upload = false, download = false, finish = false, conflict = false;
    QString completion;
    QString error;
    // The message it opened with, every text it showed (its details opened), and the texts
    // that had less room than they need.
    QString message;
    QStringList texts, cut;

    QJsonObject ToJson() const
    {
        return {{QStringLiteral("shown"), shown},         {QStringLiteral("upload"), upload},
                {QStringLiteral("download"), download},   {QStringLiteral("finish"), finish},
                {QStringLiteral("conflict"), conflict},   {QStringLiteral("completion"), completion},
                {QStringLiteral("error"), error},         {QStringLiteral("message"), message},
                {QStringLiteral("texts"), QJsonArray::fromStringList(texts)},
                {QStringLiteral("cut"), QJsonArray::fromStringList(cut)}};
    }
    static TDialogRun FromJson(const QJsonObject& AObject)
    {
        TDialogRun run;
        run.message = AObject.value(QStringLiteral("message")).toString();
        for (const QJsonValue& v : AObject.value(QStringLiteral("texts")).toArray())
            run.texts << v.toString();
        for (const QJsonValue& v : AObject.value(QStringLiteral("cut")).toArray())
            run.cut << v.toString();
        run.shown = AObject.value(QStringLiteral("shown")).toBool();
        run.upload = AObject.value(QStringLiteral("upload")).toBool();
        run.download = AObject.value(QStringLiteral("download")).toBool();
        run.finish = AObject.value(QStringLiteral("finish")).toBool();
        run.conflict = AObject.value(QStringLiteral("conflict")).toBool();
        run.completion = AObject.value(QStringLiteral("completion")).toString();
        run.error = AObject.value(QStringLiteral("error")).toString();
        return run;
    }
};

// The texts of a dialog's visible labels, and those shown in less room than they need
// (narrower or lower than their text, or reaching out of the dialog's content).
inline void ReadLabels(TFrm_Dialog* ADialog, QStringList& ATexts, QStringList& ACut)
{
    QApplication::processEvents();
    QWidget* content = ADialog->ContentArea();
    for (QLabel* label : ADialog->findChildren<QLabel*>()) {
        if (!label->isVisible() || label->text().isEmpty() || !content->isAncestorOf(label))
            continue;
        ATexts << label->text();
        const QSize hint = label->sizeHint();
        const bool lacking = label->wordWrap() ? label->height() < label->heightForWidth(label->width())
                                               : label->width() < hint.width() || label->height() < hint.height();
        const QRect inContent(label->mapTo(content, QPoint(0, 0)), label->size());
        if (lacking || !content->rect().contains(inContent))
            ACut << label->text();
    }
}

// Answers the next progress dialog: presses ADecision ("BtnUpload" or "BtnDownload"),
// waits for the end, reads the completion text and presses Finish. An error box on the
// way is answered and recorded; then the dialog is cancelled. "BtnCancelSync" cancels it
// at once.
inline std::shared_ptr<TDialogRun> AnswerProgress(const char* ADecision)
{
    auto run = std::make_shared<TDialogRun>();
    const QString decision = QString::fromLatin1(ADecision);
    auto* poll = testsupport::NewModalWatch();
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, [poll, run, decision] {
        auto* form = qobject_cast<TForm_CloudProgress*>(QApplication::activeModalWidget());
        if (!form || !form->isVisible())
            return;
        poll->stop();
        poll->deleteLater();
        run->shown = true;
        run->upload = form->UploadButton()->isVisible();
        run->download = form->DownloadButton()->isVisible();
        run->conflict = form->ConflictMarker()->isVisible();
        run->message = form->SyncMessage()->text();
        // The user reads the details first when the dialog offers them.
        if (auto* details = form->findChild<QPushButton*>(QStringLiteral("BtnViewDetails")); details && details->isVisible())
            QTest::mouseClick(details, Qt::LeftButton);
        ReadLabels(form, run->texts, run->cut);
        // An error box over the dialog is read and confirmed.
        QTimer errors;
        errors.setInterval(5);
        QObject::connect(&errors, &QTimer::timeout, [&errors, run] {
            auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible() || qobject_cast<TForm_CloudProgress*>(box))
                return;
            errors.stop();
            run->error = BoxText(box);
            if (auto* ok = box->findChild<QAbstractButton*>(QStringLiteral("BtnOk")))
                QTest::mouseClick(ok, Qt::LeftButton);
            else
                box->reject();
        });
        if (decision == QLatin1String("BtnCancelSync")) {
            QTest::mouseClick(form->CancelButton(), Qt::LeftButton);
            return;
        }
        errors.start();
        QTest::mouseClick(form->findChild<QPushButton*>(decision), Qt::LeftButton);
        testsupport::waitUntil([&] { return form->FinishButton()->isVisible() || !run->error.isEmpty(); }, KSyncEndMs);
        errors.stop();
        if (form->FinishButton()->isVisible()) {
            run->finish = true;
            run->completion = form->SyncMessage()->text();
            ReadLabels(form, run->texts, run->cut);
            QTest::mouseClick(form->FinishButton(), Qt::LeftButton);
        } else {
            // Back to its buttons after the failure: the user gives up for now.
            testsupport::waitUntil([&] { return form->CancelButton()->isEnabled(); }, 10000);
            QTest::mouseClick(form->CancelButton(), Qt::LeftButton);
        }
    });
    poll->start();
    return run;
}

// The user comes back to the window (after dialogs took the focus) and finds its commands
// listening again.
inline bool ComeBackTo(TFrm_Main* AWindow)
{
    AWindow->activateWindow();
    return QTest::qWaitForWindowActive(AWindow)
        && testsupport::waitUntil([AWindow] { return !AWindow->Parts().ActionListSuspended; }, 10000);
}

// The entries the menu under the arrow beside the sync button shows, separators as "-";
// the menu is closed again.
inline QStringList SyncArrowEntries(TFrm_Main* AWindow)
{
    QStringList entries;
    auto* poll = testsupport::NewModalWatch();
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, [poll, &entries] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu || !menu->isVisible())
            return;
        poll->stop();
        for (QAction* a : menu->actions())
            if (a->isVisible())
                entries << (a->isSeparator() ? QStringLiteral("-") : a->objectName());
        menu->close();
    });
    poll->start();
    if (auto* arrow = AWindow->findChild<QToolButton*>(QStringLiteral("Btn_SyncMenu")))
        QTest::mouseClick(arrow, Qt::LeftButton);
    testsupport::waitUntil([&entries] { return !entries.isEmpty(); }, 10000);
    return entries;
}

// The sync command from its shortcut; waits until the check ended.
inline std::shared_ptr<TDialogRun> Sync(TFrm_Main* AWindow, const char* ADecision)
{
    auto run = AnswerProgress(ADecision);
    EXPECT_TRUE(ComeBackTo(AWindow));
    QTest::keyClick(AWindow, Qt::Key_F5, Qt::ControlModifier);
    EXPECT_TRUE(testsupport::waitUntil([AWindow] { return !AWindow->PersonalCloud()->PersonalCloudManager()->IsRuning(); }, KSyncEndMs));
    return run;
}

// The sync command when the project is in step with the cloud: the box's text.
inline QString SyncInStep(TFrm_Main* AWindow)
{
    QString text;
    AnswerNextBox(&text, "BtnOk");
    EXPECT_TRUE(ComeBackTo(AWindow));
    QTest::keyClick(AWindow, Qt::Key_F5, Qt::ControlModifier);
    EXPECT_TRUE(testsupport::waitUntil([&] { return !text.isEmpty(); }, 20000));
    return text;
}

// Opens the page of that title by a click on its caption in the page tree; the page, or
// null when a step failed.
inline TWireAbstractNode* OpenPage(TFrm_Main* AWindow, const QString& APageTitle)
{
    TWireAbstractNode* opened = nullptr;
    [&] {
        auto* tree = dynamic_cast<TWireProjectTree*>(AWindow->Parts().ProjectManager->Display());
        ASSERT_TRUE(tree);
        TWireAbstractNode* page = nullptr;
        for (TWirePage* p : AWindow->Parts().ProjectManager->GetDocument()->GetAllPages())
            if (p->Title() == APageTitle)
                page = p;
        ASSERT_TRUE(page) << APageTitle.toStdString();
        ASSERT_TRUE(ComeBackTo(AWindow));
        if (AWindow->Parts().PageWorker->CurrentPage() != page) {
            TWireTreeViewItem* item = tree->FindTreeViewItem(page);
            ASSERT_TRUE(item);
            const QRect text = tree->ItemLayout(item).Text;
            QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier,
                              QPoint(text.left() + 4, text.center().y()));
            ASSERT_TRUE(testsupport::waitUntil([&] { return AWindow->Parts().PageWorker->CurrentPage() == page; }, 10000));
        }
        opened = page;
    }();
    return opened;
}

// The page card the page tree shows over the page of that title when the pointer rests
// on it: the page is opened first (its picture is made when the pointer enters the tree),
// then hovered. Answers the card's author line, empty when no card showed.
inline QString PageCardAuthor(TFrm_Main* AWindow, const QString& APageTitle)
{
    QString author;
    [&] {
        TWireAbstractNode* page = OpenPage(AWindow, APageTitle);
        ASSERT_TRUE(page);
        auto* tree = dynamic_cast<TWireProjectTree*>(AWindow->Parts().ProjectManager->Display());
        ASSERT_TRUE(tree);
        QTest::mouseMove(tree->viewport(), QPoint(2, tree->viewport()->height() - 2));
        QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
        QApplication::sendEvent(tree, &enter);
        TWireTreeViewItem* item = tree->FindTreeViewItem(page);
        ASSERT_TRUE(item);
        const QRect text = tree->ItemLayout(item).Text;
        const QPoint at(text.left() + 4, text.center().y());
        QTest::mouseMove(tree->viewport(), at + QPoint(1, 0));
        QTest::mouseMove(tree->viewport(), at);
        TPageZoomer* card = tree->PageZoomer();
        ASSERT_TRUE(card && card->isVisible()) << "the card of " << APageTitle.toStdString() << " shows";
        EXPECT_EQ(card->Title(), APageTitle);
        author = card->Author();
    }();
    return author;
}

// Opens the page of that title, places a label by a double click in the catalogue, types
// AText into it (F2, the text, Return) and saves with Ctrl+S. Returns the label's
// identifier (empty when a step failed).
inline QString EditPage(TFrm_Main* AWindow, const QString& APageTitle, const QString& AText)
{
    QString placedId;
    [&] {
        ASSERT_TRUE(OpenPage(AWindow, APageTitle));
        TComCatalogList* basic = AWindow->Parts().ComCatalog->BasicList();
        QListWidgetItem* label = nullptr;
        for (int i = 0; i < basic->count(); ++i)
            if (TFrame_ComCatalog::TypeIDOfItem(basic->item(i)) == QLatin1String("Label"))
                label = basic->item(i);
        ASSERT_TRUE(label);
        basic->scrollToItem(label);
        QApplication::processEvents();
        basic->setFocus();
        QTest::mouseDClick(basic->viewport(), Qt::LeftButton, Qt::NoModifier, basic->visualItemRect(label).center());
        TWireGroup* group = AWindow->Parts().PageWorker->GetActiveGroup();
        ASSERT_TRUE(testsupport::waitUntil([&] { return group->SelItems().size() == 1; }, 10000));
        TWireComponent* placed = group->SelItems().first();
        ASSERT_EQ(placed->TypeID(), "Label");
        QWidget* focus = QApplication::focusWidget();
        ASSERT_TRUE(focus);
        QTest::keyClick(focus, Qt::Key_F2);
        TWireTextInputer* inputer = AWindow->Parts().PageWorker->TextInputer();
        ASSERT_TRUE(testsupport::waitUntil([&] { return inputer->isVisible(); }, 5000));
        QTest::keyClicks(inputer->CurrentEditor(), AText);
        QTest::keyClick(inputer->CurrentEditor(), Qt::Key_Return);
        QApplication::processEvents();
        ASSERT_TRUE(ComeBackTo(AWindow));
        QTest::keyClick(AWindow, Qt::Key_S, Qt::ControlModifier);
        ASSERT_FALSE(AWindow->Parts().ProjectManager->GetDocument()->IsModified());
        placedId = placed->ID();
    }();
    return placedId;
}

// ---- team projects ----------------------------------------------------------------------

// The start page's button that opens the team project list, in view: the window brought
// back to its start page and the page's team tab clicked when another tab shows. Null,
// with a failure, when there is none.
inline QPushButton* ShownTeamProjectsButton(TFrm_Main* AWindow)
{
    QPushButton* shown = nullptr;
    [&] {
        ASSERT_TRUE(ComeBackTo(AWindow));
        QWidget* startup = AWindow->findChild<QWidget*>(QStringLiteral("FrameStartup"));
        ASSERT_TRUE(startup);
        auto* button = startup->findChild<QPushButton*>(QStringLiteral("Btn_OpenCollaboration"));
        ASSERT_TRUE(button);
        if (!button->isVisible())
            if (auto* bar = startup->findChild<QTabBar*>(QStringLiteral("Tab_Collaboration")))
                QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(1).center());
        ASSERT_TRUE(testsupport::waitUntil([button] { return button->isVisible(); }, 5000));
        shown = button;
    }();
    return shown;
}

// Opens the team project of that title from the start page's "team projects" list: its row
// clicked, Return. True once the window shows it.
inline bool OpenTeamProject(TFrm_Main* AWindow, const QString& ATitle)
{
    bool opened = false;
    [&] {
        QPushButton* button = ShownTeamProjectsButton(AWindow);
        ASSERT_TRUE(button);
        bool listed = false;
        testsupport::OnModal([&listed, ATitle](QDialog* ADialog) {
            auto* list = qobject_cast<TFormTeamProjectList*>(ADialog);
            if (!list) {
                ADD_FAILURE() << ADialog->metaObject()->className();
                ADialog->reject();
                return;
            }
            int index = -1;
            testsupport::waitUntil([&] {
                const QList<TFrameProjectItemRender*> rows = list->Rows();
                for (int i = 0; i < rows.size(); ++i)
                    if (!list->IsBusy() && rows[i]->Lab_Name->text() == ATitle)
                        index = i;
                return index >= 0;
            }, 20000);
            if (index < 0) {
                ADD_FAILURE() << "the team project list has no " << ATitle.toStdString();
                list->SetModalResult(mrCancel);
                return;
            }
            listed = true;
            QListWidget* rows = list->Lst_Project;
            QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, rows->visualItemRect(rows->item(index)).topLeft() + QPoint(5, 5));
            QTest::keyClick(rows, Qt::Key_Return);
        });
        QTest::mouseClick(button, Qt::LeftButton);
        ASSERT_TRUE(testsupport::waitUntil([&] {
            return listed && AWindow->Parts().PageWorker && AWindow->Parts().ProjectManager->GetIsTeamProject()
                && AWindow->Parts().ProjectManager->GetName() == ATitle;
        }, 30000));
        // The check after opening ends with the badge showing its finding; the page locks
        // it refreshed on the way are in place by then.
        auto* badge = AWindow->findChild<TSyncButton*>(QStringLiteral("FSyncStateBtn"));
        ASSERT_TRUE(badge);
        ASSERT_TRUE(testsupport::waitUntil([badge] {
            return badge->SyncState() != TSyncState::SyNone && TNetworkServiceGroup::Instance().Count() == 0;
        }, 30000));
        opened = true;
    }();
    return opened;
}

// Takes the lock of the page of that title as a user does: the page opened, a click on its
// covered canvas, then on "Click here to edit.". True once the service gave it.
inline bool TakePageLock(TFrm_Main* AWindow, const QString& APageTitle)
{
    bool held = false;
    [&] {
        TWireAbstractNode* page = OpenPage(AWindow, APageTitle);
        ASSERT_TRUE(page);
        if (!page->IsLockedEditor()) {
            TWirePageWorkerLockLayer* layer = AWindow->Parts().PageWorkContainer->LockLayer();
            ASSERT_TRUE(testsupport::waitUntil([layer] { return layer->IsLocked() && layer->IsCanUnLock(); }, 10000))
                << "the page is covered and free to take";
            const auto click = [AWindow](QWidget* AWidget) {
                QTest::mouseClick(AWindow->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                                  AWidget->mapTo(AWindow, AWidget->rect().center()));
                QApplication::processEvents();
            };
            click(layer);
            ASSERT_TRUE(testsupport::waitUntil([layer] { return layer->IsInfoShown(); }, 5000));
            // Once the lock is given the editor says so (unless the user turned that off):
            // the note is confirmed with its OK.
            const bool noted = GetAppOption()->IsPromptLockPage;
            bool confirmed = false;
            auto* poll = testsupport::NewModalWatch();
            poll->setInterval(5);
            QObject::connect(poll, &QTimer::timeout, [poll, &confirmed] {
                auto* note = qobject_cast<TFrm_PromptAgain*>(QApplication::activeModalWidget());
                if (!note || !note->isVisible())
                    return;
                poll->stop();
                confirmed = true;
                if (auto* ok = note->findChild<QAbstractButton*>(QStringLiteral("BtnOk")))
                    QTest::mouseClick(ok, Qt::LeftButton);
                else
                    ADD_FAILURE() << "the note has no OK";
            });
            poll->start();
            const auto stopPoll = qScopeGuard([poll] { poll->stop(); poll->deleteLater(); });
            QLabel* lockText = layer->LockText();
            ASSERT_TRUE(testsupport::waitUntil([lockText] { return lockText->isVisible(); }, 5000));
            click(lockText);
            const bool taken = testsupport::waitUntil(
                [&] { return page->IsLockedEditor() && !page->IsLockRequest() && (confirmed || !noted); }, 20000);
            // What the editor told instead shows with the failure.
            QStringList told;
            for (const testsupport::TToastSeen& toast : testsupport::ShownToasts())
                told << toast.Text;
            ASSERT_TRUE(taken) << told.join(QLatin1String(" | ")).toStdString() << " locked " << page->IsLockedEditor()
                               << " asking " << page->IsLockRequest() << " noted " << confirmed;
        }
        held = true;
    }();
    return held;
}

// Renames the master of that title as a user does: the masters tab, its tile clicked, F2,
// the new title typed, Return; then Ctrl+S saves. True once the master carries the title.
inline bool RenameMaster(TFrm_Main* AWindow, const QString& AOld, const QString& ANew)
{
    bool renamed = false;
    [&] {
        ASSERT_TRUE(ComeBackTo(AWindow));
        QFrame* tab = AWindow->Parts().LibButtonBar->Tab(TLibType::LtMaster);
        ASSERT_TRUE(tab);
        QTest::mouseClick(tab, Qt::LeftButton, Qt::NoModifier, tab->rect().center());
        auto* masters = dynamic_cast<TFrame_MasterDisplay*>(AWindow->Parts().ProjectManager->Masters());
        ASSERT_TRUE(masters);
        TKVListBox* list = masters->List();
        ASSERT_TRUE(testsupport::waitUntil([list] { return list->isVisible(); }, 5000));
        QListWidgetItem* tile = nullptr;
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i)->text() == AOld)
                tile = list->item(i);
        ASSERT_TRUE(tile) << AOld.toStdString();
        TWireMasterPage* master = TFrame_MasterDisplay::MasterOfItem(tile);
        ASSERT_TRUE(master);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->visualItemRect(tile).center());
        QTest::keyClick(list, Qt::Key_F2);
        QLineEdit* edit = masters->EditControl();
        ASSERT_TRUE(testsupport::waitUntil([edit] { return edit->isVisible(); }, 5000));
        edit->selectAll();
        QTest::keyClicks(edit, ANew);
        QTest::keyClick(edit, Qt::Key_Return);
        ASSERT_TRUE(testsupport::waitUntil([&] { return master->Title() == ANew; }, 10000));
        ASSERT_TRUE(ComeBackTo(AWindow));
        QTest::keyClick(AWindow, Qt::Key_S, Qt::ControlModifier);
        ASSERT_FALSE(AWindow->Parts().ProjectManager->GetDocument()->IsModified());
        renamed = true;
    }();
    return renamed;
}

// What one team sync showed and how it ended.
struct TTeamSyncRun {
    bool asked = false, conflict = false, ok = false;
    QStringList conflicts;
    // The sync's closing message, the backup it wrote, the box that refused it.
    QString message, backup, alert;
    // How long the toast that told the closing message stays (0: no such toast).
    int toastMs = 0;

    QJsonObject ToJson() const
    {
        return {{QStringLiteral("asked"), asked}, {QStringLiteral("conflict"), conflict}, {QStringLiteral("ok"), ok},
                {QStringLiteral("conflicts"), QJsonArray::fromStringList(conflicts)}, {QStringLiteral("message"), message},
                {QStringLiteral("backup"), backup}, {QStringLiteral("alert"), alert}, {QStringLiteral("toastMs"), toastMs}};
    }
    static TTeamSyncRun FromJson(const QJsonObject& AObject)
    {
        TTeamSyncRun run;
        run.asked = AObject.value(QStringLiteral("asked")).toBool();
        run.conflict = AObject.value(QStringLiteral("conflict")).toBool();
        run.ok = AObject.value(QStringLiteral("ok")).toBool();
        for (const QJsonValue& v : AObject.value(QStringLiteral("conflicts")).toArray())
            run.conflicts << v.toString();
        run.message = AObject.value(QStringLiteral("message")).toString();
        run.backup = AObject.value(QStringLiteral("backup")).toString();
        run.alert = AObject.value(QStringLiteral("alert")).toString();
        run.toastMs = AObject.value(QStringLiteral("toastMs")).toInt();
        return run;
    }
};

// The team sync from its shortcut (Ctrl+F5), or as AStart starts it (a button, a menu).
// When the sync dialog shows, its button is pressed; when it lists conflicts, AChoice
// ("mine" or "theirs") is chosen with its radio button and typed into the confirmation the
// dialog asks for.
inline TTeamSyncRun TeamSync(TFrm_Main* AWindow, const QString& AChoice = QString(),
                             const std::function<void()>& AStart = nullptr)
{
    TTeamSyncRun run;
    [&] {
        TTeamProjectSync* sync = TTeamProjectSync::Of(AWindow->Parts().ProjectManager);
        ASSERT_TRUE(sync);
        QSignalSpy finished(sync, &TTeamProjectSync::SyncFinished);
        auto* poll = testsupport::NewModalWatch();
        poll->setInterval(5);
        QObject::connect(poll, &QTimer::timeout, [poll, &run, AChoice] {
            QWidget* modal = QApplication::activeModalWidget();
            // A refusal before the dialog (the service's reason in a box): read, then OK.
            if (auto* box = qobject_cast<TFrm_ConfirmDlg*>(modal); box && box->isVisible()) {
                run.alert = BoxText(box);
                if (auto* ok = box->findChild<QAbstractButton*>(QStringLiteral("BtnOk")))
                    QTest::mouseClick(ok, Qt::LeftButton);
                else
                    static_cast<QDialog*>(box)->reject();
                return;
            }
            auto* dialog = qobject_cast<TFrm_EnterpriseSyncDlg*>(modal);
            if (!dialog || !dialog->isVisible())
                return;
            poll->stop();
            run.asked = true;
            run.conflict = dialog->Lay_Conflict->isVisible();
            for (int i = 0; i < dialog->Lst_Conflict->count(); ++i)
                run.conflicts << dialog->Lst_Conflict->item(i)->text();
            if (run.conflict && !AChoice.isEmpty()) {
                QTest::mouseClick(AChoice == QLatin1String("theirs") ? static_cast<QWidget*>(dialog->Radio_Theris)
                                                                     : static_cast<QWidget*>(dialog->Radio_Mine),
                                  Qt::LeftButton);
                // The confirmation asks for the word: typed, then OK.
                testsupport::OnModal([AChoice](QDialog* ABox) {
                    auto* box = qobject_cast<TFrm_Input*>(ABox);
                    if (!box) {
                        ADD_FAILURE() << ABox->metaObject()->className();
                        ABox->reject();
                        return;
                    }
                    QTest::keyClicks(box->Edit(), AChoice);
                    if (box->ButtonOK()->isEnabled())
                        QTest::mouseClick(box->ButtonOK(), Qt::LeftButton);
                    else
                        box->SetModalResult(mrCancel);
                });
            }
            QTest::mouseClick(dialog->Btn_Sync, Qt::LeftButton);
        });
        poll->start();
        const auto stopPoll = qScopeGuard([poll] { poll->stop(); poll->deleteLater(); });
        ASSERT_TRUE(ComeBackTo(AWindow));
        testsupport::ClearToasts();
        if (AStart)
            AStart();
        else
            QTest::keyClick(AWindow, Qt::Key_F5, Qt::ControlModifier);
        ASSERT_TRUE(testsupport::waitUntil([&] { return finished.count() > 0; }, 60000)) << "the sync ends";
        run.ok = finished.first().at(0).toBool();
        run.message = sync->LastMessage();
        run.backup = sync->LastBackup();
        for (const testsupport::TToastSeen& toast : testsupport::ShownToasts())
            if (toast.Text == run.message)
                run.toastMs = toast.Duration;
        // The requests that follow a sync (the locks taken again) end before the next step.
        testsupport::waitUntil([sync] { return !sync->IsSyncing() && TNetworkServiceGroup::Instance().Count() == 0; }, 10000);
        QApplication::processEvents();
    }();
    return run;
}

// Opens the open team project's contributors view from the project panel's button and runs
// AAction on it once its list has loaded; Escape closes it afterwards. True when it showed.
inline bool WithContributorsView(TFrm_Main* AWindow, std::function<void(TFrm_EnterpriseProjectContributors*)> AAction)
{
    bool shown = false;
    [&] {
        ASSERT_TRUE(ComeBackTo(AWindow));
        ASSERT_TRUE(AWindow->Parts().ProjectPanel);
        QToolButton* button = AWindow->Parts().ProjectPanel->Button(QStringLiteral("Btn_Contributors"));
        ASSERT_TRUE(button && button->isVisible());
        testsupport::OnModal([&shown, AAction](QDialog* ADialog) {
            auto* view = qobject_cast<TFrm_EnterpriseProjectContributors*>(ADialog);
            if (!view) {
                ADD_FAILURE() << ADialog->metaObject()->className();
                ADialog->reject();
                return;
            }
            shown = testsupport::waitUntil([view] { return !view->IsBusy() && view->Lst_Members->count() > 0; }, 20000);
            if (shown)
                AAction(view);
            QTest::keyClick(view, Qt::Key_Escape);
        });
        QTest::mouseClick(button, Qt::LeftButton);
    }();
    return shown;
}

// Team management from the logo menu's team sub-menu, as the team's owner uses it: "Add",
// the new member's address, name and password typed, the role and the group chosen by
// keys, OK. True when the member's row came into the list.
inline bool AddTeamMember(TFrm_Main* AWindow, const QString& AEmail, const QString& AName, const QString& APassword,
                          const QString& ARole, const QString& AGroup)
{
    bool added = false;
    [&] {
        ASSERT_TRUE(ComeBackTo(AWindow));
        testsupport::OnModal([&](QDialog* ADialog) {
            auto* dialog = qobject_cast<TFrm_EnterpriseMemberManager*>(ADialog);
            if (!dialog) {
                ADD_FAILURE() << ADialog->metaObject()->className();
                ADialog->reject();
                return;
            }
            const auto close = qScopeGuard([dialog] { QTest::mouseClick(dialog->ButtonCancel(), Qt::LeftButton); });
            if (!testsupport::waitUntil([dialog] { return !dialog->IsBusy() && dialog->Lst_Members->count() > 0; }, 20000)) {
                ADD_FAILURE() << "the team's member list loads";
                return;
            }
            const int before = dialog->Lst_Members->count();
            testsupport::OnModal([&](QDialog* AAdd) {
                auto* add = qobject_cast<TFrm_EnterpriseAddMemberDlg*>(AAdd);
                if (!add) {
                    ADD_FAILURE() << AAdd->metaObject()->className();
                    AAdd->reject();
                    return;
                }
                QTest::keyClicks(add->Edt_Email, AEmail);
                QTest::keyClicks(add->Edt_Name, AName);
                QTest::keyClicks(add->Edt_Password, APassword);
                EXPECT_TRUE(testsupport::ChooseByKeys(add->Cmb_Role, ARole)) << ARole.toStdString();
                EXPECT_TRUE(testsupport::ChooseByKeys(add->Cmb_Group, AGroup)) << AGroup.toStdString();
                QTest::mouseClick(add->ButtonOK(), Qt::LeftButton);
            });
            QTest::mouseClick(dialog->Btn_Add, Qt::LeftButton);
            added = testsupport::waitUntil(
                [dialog, before] { return !dialog->IsBusy() && dialog->Lst_Members->count() == before + 1; }, 20000);
        });
        ASSERT_TRUE(ChooseFromLogoSubMenu(AWindow, QStringLiteral("Mu_TeamProject"), QStringLiteral("Act_EnterpriseMember")));
    }();
    return added;
}

// The row of the contributor with that address in the contributors view (-1: none).
inline int ContributorRow(TFrm_EnterpriseProjectContributors* AView, const QString& AEmail)
{
    for (int i = 0; i < AView->Lst_Members->count(); ++i)
        if (TFrm_EnterpriseProjectContributors::MemberOf(AView->Lst_Members->item(i)).FEmail == AEmail)
            return i;
    return -1;
}

// ---- component libraries ----

// The "My Libraries" tab of the left panel, opened with a click.
inline TFrame_UserLibs* OpenMyLibraries(TFrm_Main* AWindow)
{
    QFrame* tab = AWindow->Parts().LibButtonBar->Tab(TLibType::LtUserLibs);
    QTest::mouseClick(tab, Qt::LeftButton, Qt::NoModifier, tab->rect().center());
    QApplication::processEvents();
    return AWindow->Parts().UserLibPanel;
}

// The library's components as the panel's grid lists them, opened with a click on its
// title when it is closed; empty when the panel shows no such library.
inline QListWidget* OpenLibraryGrid(TFrm_Main* AWindow, const QString& ALibrary)
{
    TFrame_UserLibs* panel = OpenMyLibraries(AWindow);
    if (!panel || !panel->Drawer())
        return nullptr;
    for (TWireDrawerItem* item : panel->Drawer()->Items()) {
        if (item->TitleText() != ALibrary)
            continue;
        if (!item->IsOpen())
            QTest::mouseClick(item->Title(), Qt::LeftButton, Qt::NoModifier, QPoint(20, item->Title()->height() / 2));
        testsupport::waitUntil([&] { return item->IsOpen(); }, 5000);
        return panel->CurrentListBox();
    }
    return nullptr;
}

inline QStringList GridNames(QListWidget* AList)
{
    QStringList names;
    for (int i = 0; AList && i < AList->count(); ++i)
        names << AList->item(i)->text();
    names.sort();
    return names;
}

// The loaded libraries with their component names (also of the hidden ones).
inline QJsonObject LibraryContents()
{
    QJsonObject libs;
    TWireUserLibGroup* group = UserLibManager().LoadedGroup();
    for (TWireUserLibAsset* lib : group ? group->UserLibList() : QList<TWireUserLibAsset*>()) {
        lib->Load();
        QStringList names;
        for (const auto& com : lib->AssetList())
            names << com->Info.Name;
        names.sort();
        libs[lib->Info.Name] = QJsonArray::fromStringList(names);
    }
    return libs;
}

// The panel's sync button: every library in one run. Waits for its end; a report box
// (failures) is read and closed. Answers the report ("report") and the libraries.
inline QJsonObject SyncLibraries(TFrm_Main* AWindow)
{
    QJsonObject reply;
    [&] {
        TFrame_UserLibs* panel = OpenMyLibraries(AWindow);
        ASSERT_TRUE(panel);
        QString report;
        QTimer watch;
        watch.setInterval(20);
        QObject::connect(&watch, &QTimer::timeout, [&report, AWindow] {
            QWidget* box = QApplication::activeModalWidget();
            if (!box || box == AWindow)
                return;
            report = BoxText(box);
            if (auto* ok = box->findChild<QAbstractButton*>(QStringLiteral("BtnOk")))
                QTest::mouseClick(ok, Qt::LeftButton);
        });
        watch.start();
        QTest::mouseClick(panel->SyncButton(), Qt::LeftButton);
        EXPECT_TRUE(panel->IsSyncing()) << "the run covers the window";
        ASSERT_TRUE(testsupport::waitUntil([&] { return !panel->IsSyncing(); }, 60000)) << "the run ends";
        testsupport::waitUntil([] { return TNetworkServiceGroup::Instance().Count() == 0; }, 10000);
        QApplication::processEvents();
        reply[QStringLiteral("report")] = report;
    }();
    reply[QStringLiteral("libs")] = LibraryContents();
    return reply;
}

// A double click on the component in the library's grid places it on the page: answers
// the type of what got selected, empty when nothing did.
inline QString UseLibraryComponent(TFrm_Main* AWindow, const QString& ALibrary, const QString& AComponent)
{
    QListWidget* list = OpenLibraryGrid(AWindow, ALibrary);
    if (!list)
        return QString();
    for (int i = 0; i < list->count(); ++i) {
        if (list->item(i)->text() != AComponent)
            continue;
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->visualItemRect(list->item(i)).center());
        QApplication::processEvents();
        const QList<TWireComponent*> selection = AWindow->Parts().PageWorker->ActiveGroup()->SelItems();
        return selection.size() == 1 ? selection.first()->TypeID() : QString();
    }
    return QString();
}

// Renames a component in the library's grid: a click, F2, the new name and Return.
inline bool RenameLibraryComponent(TFrm_Main* AWindow, const QString& ALibrary, const QString& AOld, const QString& ANew)
{
    QListWidget* list = OpenLibraryGrid(AWindow, ALibrary);
    const int row = GridNames(list).contains(AOld) ? [&] {
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i)->text() == AOld)
                return i;
        return -1;
    }() : -1;
    if (row < 0)
        return false;
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->visualItemRect(list->item(row)).center());
    QTest::keyClick(list, Qt::Key_F2);
    QLineEdit* edit = AWindow->Parts().UserLibPanel->RenameEdit();
    if (!edit->isVisible())
        return false;
    QTest::keyClicks(edit, ANew);
    QTest::keyClick(edit, Qt::Key_Return);
    return testsupport::waitUntil([&] { return GridNames(OpenLibraryGrid(AWindow, ALibrary)).contains(ANew); }, 5000);
}

// Opens the library manager from the panel's gear button and runs AAct on the row of the
// library once the cloud's list has come; the dialog is closed with its Close button.
inline bool WithLibraryRow(TFrm_Main* AWindow, const QString& ALibrary, const std::function<void(TFrame_UserLibItem*)>& AAct)
{
    TFrame_UserLibs* panel = OpenMyLibraries(AWindow);
    if (!panel)
        return false;
    bool found = false;
    testsupport::OnModal([&](QDialog* ADialog) {
        auto* dialog = qobject_cast<TFrm_UserLibManagerDlg*>(ADialog);
        if (!dialog) {
            ADD_FAILURE() << ADialog->metaObject()->className();
            ADialog->reject();
            return;
        }
        const auto row = [&]() -> TFrame_UserLibItem* {
            for (TFrame_UserLibItem* r : dialog->Rows())
                if (r->isVisible() && r->isEnabled() && r->Lab_Name->text() == ALibrary)
                    return r;
            return nullptr;
        };
        if (testsupport::waitUntil([&] { return row() != nullptr; }, 20000)) {
            found = true;
            AAct(row());
        }
        QTest::mouseClick(dialog->Btn_Cancel, Qt::LeftButton);
    });
    QTest::mouseClick(panel->ManagerButton(), Qt::LeftButton);
    testsupport::waitUntil([] { return !qobject_cast<TFrm_UserLibManagerDlg*>(QApplication::activeModalWidget()); }, 30000);
    return found;
}

// "Upload" on the library's row of the manager; answers the toast it ends with.
inline QString UploadLibrary(TFrm_Main* AWindow, const QString& ALibrary)
{
    QString toast;
    WithLibraryRow(AWindow, ALibrary, [&](TFrame_UserLibItem* ARow) {
        testsupport::ClearToasts();
        if (!ARow->Btn_Publish->isVisible())
            return;
        QTest::mouseClick(ARow->Btn_Publish, Qt::LeftButton);
        testsupport::waitUntil([&] { return !testsupport::ShownToasts().isEmpty(); }, 30000);
        if (!testsupport::ShownToasts().isEmpty())
            toast = testsupport::ShownToasts().first().Text;
    });
    return toast;
}

// What the library's row of the manager shows: its name struck out, the name's hint and
// the buttons offered.
inline QJsonObject LibraryRowState(TFrm_Main* AWindow, const QString& ALibrary)
{
    QJsonObject state;
    state[QStringLiteral("found")] = WithLibraryRow(AWindow, ALibrary, [&](TFrame_UserLibItem* ARow) {
        state[QStringLiteral("struck")] = ARow->Lab_Name->font().strikeOut();
        state[QStringLiteral("hint")] = ARow->Lab_Name->toolTip();
        state[QStringLiteral("sync")] = ARow->Btn_Sync->isVisible();
        state[QStringLiteral("delete")] = ARow->Btn_Delete->isVisible();
        state[QStringLiteral("shares")] = ARow->Lab_Sharecount->text();
    });
    return state;
}

// The library's row of the manager: "Share to...", and in its share dialog the members
// picked from the team ("Add members") or, with ARemove, the members' rows checked and
// deleted. Answers the members the dialog lists at the end, empty when it never showed.
inline QStringList ShareLibrary(TFrm_Main* AWindow, const QString& ALibrary, const QStringList& AEmails, bool ARemove = false)
{
    QStringList members;
    WithLibraryRow(AWindow, ALibrary, [&](TFrame_UserLibItem* ARow) {
        if (!ARow->Btn_Share->isVisible() || !ARow->Btn_Share->isEnabled()) {
            ADD_FAILURE() << "no share button";
            return;
        }
        testsupport::OnModal([&](QDialog* ADialog) {
            auto* dialog = qobject_cast<TFrm_EnterpriseLibShareDlg*>(ADialog);
            if (!dialog) {
                ADD_FAILURE() << "not the share dialog: " << ADialog->metaObject()->className();
                ADialog->reject();
                return;
            }
            EXPECT_TRUE(testsupport::waitUntil([dialog] { return !dialog->IsBusy(); }, 30000));
            QListWidget* list = dialog->MemberList();
            if (ARemove) {
                for (int i = 0; i < list->count(); ++i)
                    if (AEmails.contains(list->item(i)->data(Qt::UserRole).toString()))
                        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(i)).center());
                QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("Btn_Remove")), Qt::LeftButton);
            } else {
                pickerdriver::PickMembersOnModal(AEmails);
                QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("Btn_RecentAdd")), Qt::LeftButton);
            }
            EXPECT_TRUE(testsupport::waitUntil([dialog] { return !dialog->IsBusy(); }, 30000));
            for (int i = 0; i < list->count(); ++i)
                members << list->item(i)->data(Qt::UserRole).toString();
            QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("Btn_Close")), Qt::LeftButton);
        });
        QTest::mouseClick(ARow->Btn_Share, Qt::LeftButton);
        members.sort();
    });
    return members;
}

// What the public library browser showed of a library and did with it.
struct TPublicLibRun {
    bool Listed = false;
    bool ThumbShown = false;   // the downloaded thumbnail replaced the built-in picture
    QSize ThumbKept;           // the size of the picture the row keeps for it
    QString Toast;             // after the click on the subscribe link
    QString Link;              // the link's text afterwards
    bool Badge = false;        // the subscribed badge afterwards
    QString Note;              // the browser's note when it lists no library
    QStringList Opened;        // the addresses handed to the web browser
};
enum class TPublicLibClick { None, Subscribe, Preview };

// The panel's "Subscribe" button opens the public library browser; once its list has
// come, the library's row waits for its thumbnail and its subscribe or preview link is
// clicked; the browser is closed with its Close button.
inline TPublicLibRun BrowsePublicLibrary(TFrm_Main* AWindow, const QString& ALibrary,
                                         TPublicLibClick AClick = TPublicLibClick::Subscribe)
{
    TPublicLibRun run;
    const auto restore = qScopeGuard([old = TFrame_PublicLibItem::OpenURLHook()] { TFrame_PublicLibItem::OpenURLHook() = old; });
    TFrame_PublicLibItem::OpenURLHook() = [&run](const QString& AURL) { run.Opened << AURL; };
    TFrame_UserLibs* panel = OpenMyLibraries(AWindow);
    if (!panel)
        return run;
    bool shown = false;
    testsupport::OnModal([&](QDialog* ADialog) {
        auto* browser = qobject_cast<TFrm_PublicLibManagerDlg*>(ADialog);
        if (!browser) {
            ADD_FAILURE() << "not the public library browser: " << ADialog->metaObject()->className();
            ADialog->reject();
            return;
        }
        shown = true;
        EXPECT_TRUE(testsupport::waitUntil([browser] { return !browser->IsBusy(); }, 30000));
        TFrame_PublicLibItem* row = nullptr;
        for (TFrame_PublicLibItem* r : browser->Rows())
            if (r->Lab_Name->text() == ALibrary)
                row = r;
        run.Listed = row != nullptr;
        if (row) {
            const QImage before = row->Img_Thumb->pixmap().toImage();
            run.ThumbShown = testsupport::waitUntil([row] { return !row->IsWaitingForThumb(); }, 30000)
                && row->Img_Thumb->pixmap().toImage() != before;
            run.ThumbKept = row->Img_Thumb->pixmap().size();
            if (AClick == TPublicLibClick::Preview)
                QTest::mouseClick(row->Lab_Preview, Qt::LeftButton, {}, row->Lab_Preview->rect().center());
            if (AClick == TPublicLibClick::Subscribe) {
                testsupport::ClearToasts();
                QTest::mouseClick(row->Lab_Subscrib, Qt::LeftButton, {}, row->Lab_Subscrib->rect().center());
                EXPECT_TRUE(testsupport::waitUntil([browser] { return !browser->IsBusy(); }, 30000));
                if (!testsupport::ShownToasts().isEmpty())
                    run.Toast = testsupport::ShownToasts().last().Text;
            }
            run.Link = row->Lab_Subscrib->text();
            run.Badge = row->Img_IsDownload->isVisible();
        }
        if (browser->Lab_NoLibs->isVisible())
            run.Note = browser->Lab_NoLibs->text();
        QTest::mouseClick(browser->Btn_Cancel, Qt::LeftButton);
    });
    QTest::mouseClick(panel->SubscribeButton(), Qt::LeftButton);
    EXPECT_TRUE(shown);
    testsupport::waitUntil([] { return !qobject_cast<TFrm_PublicLibManagerDlg*>(QApplication::activeModalWidget()); }, 30000);
    return run;
}

} // namespace clouddriver
