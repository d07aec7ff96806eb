// A new user's first project, made from the logo button's menu with the mouse: its first
// page is drawn at once at its platform's size, the status bar says so, and the saved
// file keeps that size.
#include "WindowTestSupport.h"

#include "PCommon/Consts/UWirefoldOptions.h"
#include "PCommon/Pages/UWireDocument.h"
#include "PCommon/Pages/UWireZipArchive.h"
#include "editor/canvas/UWirePageWorkScrollArea.h"
#include "editor/canvas/UWirePageWorker.h"

#include <QFile>
#include <QImage>
#include <QLabel>
#include <QTest>

class NewProjectRoadTest : public MainWindowTest {};

TEST_F(NewProjectRoadTest, ANewProjectShowsItsFirstPageAtThePlatformSizeAtOnce)
{
    const struct {
        TWirePlatform platform;
        QSize size;
        const char* name;
    } cases[] = {
        {TWirePlatform::WtMobile, QSize(375, 667), "Phone.wf"},   // the first device of the list
        {TWirePlatform::WtWeb, QSize(1100, 6000), "Web.wf"},
        {TWirePlatform::WtDesktop, QSize(800, 600), "Desktop.wf"},
        {TWirePlatform::WtBlank, QSize(6000, 6000), "Blank.wf"},
    };
    TFrm_Main* w = StartSignedInWindow();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(ActivateAnew(w));
        GetAppOption()->GetProject()->LastChoosedPlatform = c.platform;
        // The new-project dialog proposes the platform chosen last; Return takes it.
        bool asked = false;
        testsupport::OnModal([&](QDialog* ADialog) {
            asked = true;
            QTest::keyClick(ADialog, Qt::Key_Return);
        });
        ASSERT_TRUE(ChooseFromLogoMenu(w, QStringLiteral("Act_ProjectNew")));
        ASSERT_TRUE(asked);
        ASSERT_NE(w->Parts().PageWorker, nullptr);
        ASSERT_NE(w->Parts().PageWorker->CurrentPage(), nullptr);
        EXPECT_EQ(w->Parts().PageWorker->GetContentSize(), QSizeF(c.size));
        auto* status = w->findChild<QLabel*>(QStringLiteral("Lab_PageWokeStatus"));
        ASSERT_NE(status, nullptr);
        // The project, the page's path and its size; a phone's is the device's, with a times sign.
        const QString head = w->Parts().ProjectManager->GetName() + " - " + w->Parts().PageWorker->CurrentPage()->GetTreePath(" - ");
        const QString times = c.platform == TWirePlatform::WtMobile ? QStringLiteral("\u00D7") : QStringLiteral("x");
        EXPECT_EQ(status->text().toStdString(),
                  (c.platform == TWirePlatform::WtBlank
                       ? head
                       : QStringLiteral("%1 [ %2 %3 %4 ]").arg(head).arg(c.size.width()).arg(times).arg(c.size.height()))
                      .toStdString());

        // Drawn: inside the page its white, just beyond its right edge something else (the
        // device's frame; the work area around it is white as well).
        QTest::qWait(50);
        TWirePageWorkScrollArea* area = w->Parts().PageWorkArea;
        const QImage shot = area->viewport()->grab().toImage();
        const auto pixel = [&](QPointF AContent) {
            const QPoint at = area->SceneToView(w->Parts().PageWorker->ContentToScene(AContent)).toPoint();
            return shot.pixelColor(at * shot.devicePixelRatio()).rgb() & 0xFFFFFF;
        };
        EXPECT_EQ(pixel(QPointF(20, 20)), 0xFFFFFFu);
        if (c.size.width() + 5 < area->viewport()->width()) {
            EXPECT_NE(pixel(QPointF(c.size.width() + 5, 20)), 0xFFFFFFu);
        }

        // Saved with Ctrl+S: the file holds the size, not a size of nothing.
        AnswerSaveAs(FFiles.file(QString::fromLatin1(c.name)));
        ASSERT_TRUE(ActivateAnew(w));
        ASSERT_FALSE(w->Parts().ActionListSuspended);
        QTest::keyClick(w, Qt::Key_S, Qt::ControlModifier);
        ASSERT_EQ(w->Parts().ProjectManager->FileName(), FFiles.file(QString::fromLatin1(c.name)));
        const QByteArray index = TZipArchive(testsupport::readFile(w->Parts().ProjectManager->FileName()), false).Read(IndexEntryName);
        EXPECT_TRUE(index.contains(QStringLiteral("pageSize=\"(%1,%2)\"").arg(c.size.width()).arg(c.size.height()).toUtf8()))
            << index.left(600).toStdString();
        ASSERT_TRUE(w->Projects()->CloseProject(true));
    }
}
