#pragma once
// One editor of a personal cloud project, driven through its window as a user does: the
// sync command from its shortcut and the progress dialog's buttons, a page chosen in the
// page tree, a label placed from the catalogue and named, and the project saved with Ctrl+S. The window tests use it for the editor in their own
// process and the second editor's process uses it for its window.
#include "WindowTestSupport.h"

#include "PCommon/PageTree/UWireProjectTree.h"
#include "PCommon/Pages/UWireDocument.h"
#include "PCommon/Pages/UWireZipArchive.h"
#include "Tavren/USysUtils.h"
#include "cloud/FormCloudProgress.h"
#include "cloud/UPersonalCloudManager.h"
#include "app/FrameComCatalog.h"
#include "components/model/UWireComBase.h"
#include "components/model/UWireGroup.h"
#include "editor/canvas/UWirePageWorker.h"
#include "editor/canvas/UWireTextInputer.h"

#include <QAbstractButton>
#include <QFile>
#include <QJsonObject>
#include <QLabel>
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

// What the user saw and did in one showing of the progress dialog.
struct TDialogRun {
    bool shown = false;
    bool upload = false, download = false, finish = false, conflict = false;
    QString completion;
    QString error;

    QJsonObject ToJson() const
    {
        return {{QStringLiteral("shown"), shown},         {QStringLiteral("upload"), upload},
                {QStringLiteral("download"), download},   {QStringLiteral("finish"), finish},
                {QStringLiteral("conflict"), conflict},   {QStringLiteral("completion"), completion},
                {QStringLiteral("error"), error}};
    }
    static TDialogRun FromJson(const QJsonObject& AObject)
    {
        TDialogRun run;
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

// Answers the next progress dialog: presses ADecision ("BtnUpload" or "BtnDownload"),
// waits for the end, reads the completion text and presses Finish. An error box on the
// way is answered and recorded; then the dialog is cancelled.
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
        errors.start();
        QTest::mouseClick(form->findChild<QPushButton*>(decision), Qt::LeftButton);
        testsupport::waitUntil([&] { return form->FinishButton()->isVisible() || !run->error.isEmpty(); }, 20000);
        errors.stop();
        if (form->FinishButton()->isVisible()) {
            run->finish = true;
            run->completion = form->SyncMessage()->text();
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
        && testsupport::waitUntil([AWindow] { return !AWindow->IsActionListSuspended(); }, 10000);
}

// The sync command from its shortcut; waits until the check ended.
inline std::shared_ptr<TDialogRun> Sync(TFrm_Main* AWindow, const char* ADecision)
{
    auto run = AnswerProgress(ADecision);
    EXPECT_TRUE(ComeBackTo(AWindow));
    QTest::keyClick(AWindow, Qt::Key_F5, Qt::ControlModifier);
    EXPECT_TRUE(testsupport::waitUntil([AWindow] { return !AWindow->PersonalCloudManager()->IsRuning(); }, 30000));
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

// Opens the page of that title by a click on its caption in the page tree, places a label
// by a double click in the catalogue, types AText into it (F2, the text, Return) and saves
// with Ctrl+S. Returns the label's identifier (empty when a step failed).
inline QString EditPage(TFrm_Main* AWindow, const QString& APageTitle, const QString& AText)
{
    QString placedId;
    [&] {
        auto* tree = dynamic_cast<TWireProjectTree*>(AWindow->ProjectManager()->Display());
        ASSERT_TRUE(tree);
        TWireAbstractNode* page = nullptr;
        for (TWirePage* p : AWindow->ProjectManager()->GetDocument()->GetAllPages())
            if (p->Title() == APageTitle)
                page = p;
        ASSERT_TRUE(page) << APageTitle.toStdString();
        ASSERT_TRUE(ComeBackTo(AWindow));
        if (AWindow->PageWorker()->CurrentPage() != page) {
            TWireTreeViewItem* item = tree->FindTreeViewItem(page);
            ASSERT_TRUE(item);
            const QRect text = tree->ItemLayout(item).Text;
            QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier,
                              QPoint(text.left() + 4, text.center().y()));
            ASSERT_TRUE(testsupport::waitUntil([&] { return AWindow->PageWorker()->CurrentPage() == page; }, 10000));
        }
        TComCatalogList* basic = AWindow->ComCatalog()->BasicList();
        QListWidgetItem* label = nullptr;
        for (int i = 0; i < basic->count(); ++i)
            if (TFrame_ComCatalog::TypeIDOfItem(basic->item(i)) == QLatin1String("Label"))
                label = basic->item(i);
        ASSERT_TRUE(label);
        basic->scrollToItem(label);
        QApplication::processEvents();
        basic->setFocus();
        QTest::mouseDClick(basic->viewport(), Qt::LeftButton, Qt::NoModifier, basic->visualItemRect(label).center());
        TWireGroup* group = AWindow->PageWorker()->GetActiveGroup();
        ASSERT_TRUE(testsupport::waitUntil([&] { return group->SelItems().size() == 1; }, 10000));
        TWireComponent* placed = group->SelItems().first();
        ASSERT_EQ(placed->TypeID(), "Label");
        QWidget* focus = QApplication::focusWidget();
        ASSERT_TRUE(focus);
        QTest::keyClick(focus, Qt::Key_F2);
        TWireTextInputer* inputer = AWindow->PageWorker()->TextInputer();
        ASSERT_TRUE(testsupport::waitUntil([&] { return inputer->isVisible(); }, 5000));
        QTest::keyClicks(inputer->CurrentEditor(), AText);
        QTest::keyClick(inputer->CurrentEditor(), Qt::Key_Return);
        QApplication::processEvents();
        ASSERT_TRUE(ComeBackTo(AWindow));
        QTest::keyClick(AWindow, Qt::Key_S, Qt::ControlModifier);
        ASSERT_FALSE(AWindow->ProjectManager()->GetDocument()->IsModified());
        placedId = placed->ID();
    }();
    return placedId;
}

} // namespace clouddriver
