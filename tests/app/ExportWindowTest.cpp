// The window's picture export, print and save-as-image commands, driven as a user does:
// Ctrl+E opens the export-image dialog whose controls are clicked and typed into, Ctrl+P the
// print dialog (printing to a PDF file through the print path), and the component menu
// saves the selection as a PNG.
#include <QDir>
#include <QDirIterator>
#include <QImage>
#include <QLineEdit>
#include <QRegularExpression>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include "CanvasWindowFixture.h"
#include "PCommon/Consts/UWirefoldOptions.h"
#include "PWirefold/Export/FormExportImage.h"
#include "PWirefold/Export/FormPrinter.h"
#include "PWirefold/Export/UExportUtils.h"
#include "Libs/KvComs/KVControls.h"
#include "Libs/KvComs/UAppStatus.h"
#include "Libs/KvComs/UPromptWindows.h"
#include <QFile>
#include <cerrno>
#include "Tavren/Tavren.SystemUtils.h"
#include "components/model/UAppRuntimeOptions.h"

namespace {

// Gathers the names of PNG and JPEG files at any depth, without their folders: "sub/Home.png"
// gives "Home.png". JPEG is included so that a picture in the wrong format shows up. Sorting is
// needed because the iterator promises no order.
QStringList Pictures(const QString& AFolder)
{
    QStringList files;
    QDirIterator it(AFolder, {QStringLiteral("*.png"), QStringLiteral("*.jpg")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QFileInfo(it.next()).fileName();
    files.sort();
    return files;
}

// Opens a page with one button and replaces the outside parts of the export, namely the folder
// chooser, the folder opening and the print target, so the tests run without system dialogs or a
// printer.
class ExportWindowTest : public CanvasWindowTest {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no test exports without a
        // valid target folder.
        ASSERT_TRUE(Target.isValid());
        // The button covers x 40 to 200 and y 60 to 110; the last test relies on these numbers for
        // its clicks and for the picture size.
        OpenPageWith(QStringLiteral(R"(<control controlID="B1" controlTypeID="Button" x="40" y="60" w="160" h="50" zOrder="0"/>)"));
        // Both hooks capture the fixture and are kept outside it, so TearDown has to remove them
        // before the fixture is destroyed.
        ExportImage::SetFolderChooser([this](QWidget*, const QString&, const QString&) { return Target.path(); });
        ExportPictures::SetShowFolder([this](const QString& AFolder) { Shown << AFolder; });
    }
    void TearDown() override
    {
        ExportImage::SetFolderChooser(nullptr);
        ExportPictures::SetShowFolder(nullptr);
        // Only the print test sets this factory, but it is cleared here so that a test that
        // returns early on a failed ASSERT can't leave it behind.
        TWirePrinter::SetTargetFactory(nullptr);
        CanvasWindowTest::TearDown();
    }
    // Finds a child by both type and object name. A miss is reported with the name that was asked
    // for, and null is returned.
    template <class T>
    static T* Child(QWidget* AParent, const char* AName)
    {
        T* w = AParent->findChild<T*>(QString::fromLatin1(AName));
        EXPECT_TRUE(w) << AName;
        return w;
    }

    // Removed with its contents when the fixture is destroyed, so each test starts with an empty
    // folder.
    QTemporaryDir Target;
    // Folders the export asked to open; an empty list means that none was.
    QStringList Shown;
};

TEST_F(ExportWindowTest, CtrlEExportsThePagesWithTheChoicesMadeInTheDialog)
{
    // Each start value is the opposite of what the test reaches: a folder that doesn't exist
    // forces the fallback, a narrower scope makes the click on the whole project a real change,
    // and folder opening is on so that it has to be unticked.
    GetAppOption()->GetExportData()->PicTargetDir = QStringLiteral("/no/such/folder");
    GetAppOption()->GetExportData()->IsPicAllProject = false;
    GetAppOption()->GetExportData()->IsPicAfterOpenFolder = true;
    bool shown = false;
    QString doneText;
    // Runs while the Ctrl+E key call below is still inside the dialog. A failed ASSERT in here
    // leaves only the lambda, so the test body checks "shown" itself.
    testsupport::OnModal([&](QDialog* ADialog) {
        auto* dialog = qobject_cast<TFrm_ExportImage*>(ADialog);
        ASSERT_TRUE(dialog);
        shown = true;
        auto* path = Child<QLineEdit>(dialog, "edt_FilePath");
        QPushButton* ok = dialog->ButtonOK();
        // Before anything ran the caption counts the pages to export, not exported ones.
        EXPECT_TRUE(QRegularExpression(QStringLiteral(" - Pages to export: [1-9][0-9]*$"))
                        .match(dialog->windowTitle())
                        .hasMatch())
            << dialog->windowTitle().toStdString();
        // A remembered folder that has gone gives way to Documents.
        EXPECT_EQ(path->text(), GetDocumentsFolder());
        EXPECT_TRUE(ok->isEnabled());
        // Emptied, the target refuses OK; Browse... fills it in again.
        path->setFocus();
        path->selectAll();
        QTest::keyClick(path, Qt::Key_Backspace);
        EXPECT_TRUE(path->text().isEmpty());
        EXPECT_FALSE(ok->isEnabled());
        QTest::mouseClick(Child<QPushButton>(dialog, "btn_OpenFile"), Qt::LeftButton);
        EXPECT_EQ(path->text(), Target.path());
        EXPECT_TRUE(ok->isEnabled());
        // JPEG takes transparency away; back on PNG the box is free again but stays off.
        auto* transparent = Child<TKvCheckBox>(dialog, "chk_Transparent");
        auto* frame = Child<TKvCheckBox>(dialog, "Chk_ShowFrame");
        // A click toggles, so the box is clicked only if it is ticked; it ends up off whatever was
        // remembered.
        if (frame->isChecked())
            QTest::mouseClick(frame, Qt::LeftButton, {}, QPoint(5, frame->height() / 2));
        EXPECT_TRUE(transparent->isEnabled());
        // The reverse of the frame box: it must be on before JPEG is chosen, or its being cleared
        // would prove nothing.
        if (!transparent->isChecked())
            QTest::mouseClick(transparent, Qt::LeftButton, {}, QPoint(5, transparent->height() / 2));
        EXPECT_TRUE(transparent->isChecked());
        auto* jpg = Child<TKvRadioButton>(dialog, "Rb_JPG");
        QTest::mouseClick(jpg, Qt::LeftButton, {}, QPoint(5, jpg->height() / 2));
        EXPECT_FALSE(transparent->isEnabled());
        EXPECT_FALSE(transparent->isChecked());
        auto* png = Child<TKvRadioButton>(dialog, "Rb_PNG");
        QTest::mouseClick(png, Qt::LeftButton, {}, QPoint(5, png->height() / 2));
        EXPECT_TRUE(transparent->isEnabled());
        EXPECT_FALSE(transparent->isChecked());
        // The whole project: child pages always, so their box goes.
        auto* child = Child<TKvCheckBox>(dialog, "Chk_ContianChildPage");
        EXPECT_TRUE(child->isVisible());
        auto* whole = Child<TKvRadioButton>(dialog, "RadioButton_AllProject");
        QTest::mouseClick(whole, Qt::LeftButton, {}, QPoint(5, whole->height() / 2));
        EXPECT_FALSE(child->isVisible());
        EXPECT_EQ(dialog->Setting().Scope, TProjectTreeScope::esWhole);
        // The child page box is hidden by now, so the setting has to follow from the scope and not
        // from what the user can see.
        EXPECT_TRUE(dialog->Setting().IncludeChildPage);
        // The project's pages are Home and Second, the same two that are looked for as files after
        // the export.
        EXPECT_EQ(dialog->PageNumbers(), 2);
        // The preview shows the page with the choices.
        EXPECT_FALSE(dialog->PreviewImage().isNull());
        // No folder opening: the end is told in a box.
        auto* open = Child<TKvCheckBox>(dialog, "chk_OpenFolder");
        if (open->isChecked())
            QTest::mouseClick(open, Qt::LeftButton, {}, QPoint(5, open->height() / 2));
        // Set up before Return, which accepts the dialog and starts the export that ends in this
        // box. The text lives in the test body because it is filled in after this handler has
        // finished.
        AnswerNextBox(&doneText, "BtnOk");
        QTest::keyClick(dialog, Qt::Key_Return);
    });
    QTest::keyClick(W(), Qt::Key_E, Qt::ControlModifier);
    ASSERT_TRUE(shown);
    // Covers an export that is still finishing when the key call returns.
    EXPECT_TRUE(testsupport::waitUntil([&] { return !doneText.isEmpty(); }));
    EXPECT_EQ(doneText, QStringLiteral("Image exporting is done."));
    EXPECT_EQ(Pictures(Target.path()), (QStringList{"Home.png", "Second.png"}));
    EXPECT_TRUE(Shown.isEmpty());
    EXPECT_FALSE(TAppRuntimeOptions::IsTrue(QStringLiteral("isFreezedWorker")));
    // The choices are remembered for the next export.
    EXPECT_EQ(GetAppOption()->GetExportData()->PicTargetDir, Target.path());
    EXPECT_TRUE(GetAppOption()->GetExportData()->IsPicAllProject);
    // PNG was chosen last, after the switch to JPEG and back, so that is the extension to be kept.
    EXPECT_EQ(GetAppOption()->GetExportData()->PicPictureExtension, QStringLiteral(".png"));
    // The page the editor showed is still the one open.
    EXPECT_TRUE(Com(QStringLiteral("B1")));
}

TEST_F(ExportWindowTest, TheProgressPromptsCancelButtonStopsTheExportAndLeavesNothing)
{
    // With scope and folder set beforehand the dialog needs little more than OK. The whole project
    // has two pages, so there is still one to export when the first picture is written.
    GetAppOption()->GetExportData()->IsPicAllProject = true;
    GetAppOption()->GetExportData()->PicTargetDir = Target.path();
    bool clicked = false;
    QStringList failures;
    // The user presses the prompt's Cancel once the first picture is written.
    ExportPictures::SetFileWriter([&](const QString& AFile, const QByteArray& AData) {
        // Only the first write presses Cancel. The flag is set even if the button wasn't found, so
        // a failure is noted once and later writes go straight to the file.
        if (!clicked) {
            auto* prompt = W()->findChild<TFullScreenAlertWindow*>();
            QPushButton* stop = prompt ? prompt->StopBtn() : nullptr;
            // Collected instead of asserted, because this lambda must return an error code and a
            // fatal ASSERT can't be used in it.
            if (!stop || !stop->isVisible())
                failures << QStringLiteral("no cancel button on the prompt");
            else
                QTest::mouseClick(stop, Qt::LeftButton);
            clicked = true;
        }
        QFile f(AFile);
        // The writer returns 0 for success and an error number otherwise; a file that can't be
        // opened or a short write, say 10 of 20 bytes, gives EIO. The picture is really written,
        // so the empty folder expected below means it was removed again.
        return f.open(QIODevice::WriteOnly) && f.write(AData) == AData.size() ? 0 : EIO;
    });
    testsupport::OnModal([&](QDialog* ADialog) {
        auto* open = Child<TKvCheckBox>(ADialog, "chk_OpenFolder");
        if (open->isChecked())
            QTest::mouseClick(open, Qt::LeftButton, {}, QPoint(5, open->height() / 2));
        QTest::mouseClick(qobject_cast<TFrm_ExportImage*>(ADialog)->ButtonOK(), Qt::LeftButton);
    });
    QTest::keyClick(W(), Qt::Key_E, Qt::ControlModifier);
    // The writer refers to local variables of this test and TearDown doesn't reset it, so it is
    // taken out before any check.
    ExportPictures::SetFileWriter(nullptr);
    EXPECT_TRUE(clicked);
    EXPECT_TRUE(failures.isEmpty()) << failures.join(", ").toStdString();
    // No picture, no staging folder; no box either (a cancel is not a failure).
    EXPECT_TRUE(QDir(Target.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
    EXPECT_FALSE(W()->findChild<TFullScreenAlertWindow*>());
    EXPECT_FALSE(TAppRuntimeOptions::IsTrue(QStringLiteral("isFreezedWorker")));
    // Cancelling has to bring the application back to its normal state, with the prompt gone and
    // the worker no longer marked as frozen.
    EXPECT_EQ(AppStatusManager()->AppStatus(), TWireAppStatus::asNormal);
}

TEST_F(ExportWindowTest, EscapeCancelsTheExportDialog)
{
    bool shown = false;
    testsupport::OnModal([&](QDialog* ADialog) {
        shown = true;
        QTest::keyClick(ADialog, Qt::Key_Escape);
    });
    QTest::keyClick(W(), Qt::Key_E, Qt::ControlModifier);
    EXPECT_TRUE(shown);
    EXPECT_TRUE(Pictures(Target.path()).isEmpty());
    // The flag must be off on this path too, where the dialog closes without an export.
    EXPECT_FALSE(TAppRuntimeOptions::IsTrue(QStringLiteral("isFreezedWorker")));
}

TEST_F(ExportWindowTest, CtrlPPrintsTheOpenPageThroughThePrintDialog)
{
    const QString pdf = QDir(Target.path()).filePath(QStringLiteral("page.pdf"));
    // The PDF target takes the printer's place, while the rest of the print path runs as usual.
    // The path is captured by value, so the factory doesn't depend on the local variable.
    TWirePrinter::SetTargetFactory([pdf] { return NewQtPrintTarget(pdf); });
    // The number of copies is an application option, so it is set to a known value for this run.
    GetAppOption()->GetPrint()->Copies = 1;
    bool shown = false;
    testsupport::OnModal([&](QDialog* ADialog) {
        auto* form = qobject_cast<TPrintForm*>(ADialog);
        ASSERT_TRUE(form);
        shown = true;
        // The preview shows the open page on the sheet.
        EXPECT_FALSE(form->Preview()->Bitmap().isNull());
        QTest::mouseClick(Child<QPushButton>(form, "Btn_OK"), Qt::LeftButton);
    });
    QTest::keyClick(W(), Qt::Key_P, Qt::ControlModifier);
    EXPECT_TRUE(shown);
    // The size of a file that doesn't exist is 0, so this covers both that the PDF was made and
    // that it has content.
    EXPECT_GT(QFileInfo(pdf).size(), 0);
    EXPECT_FALSE(TWirePrinter::IsPrinting());
}

TEST_F(ExportWindowTest, TheComponentMenuSavesTheSelectionAsAPicture)
{
    // Given without an extension on purpose: the picture is looked for as "button.png", so the
    // command has to add it.
    const QString file = QDir(Target.path()).filePath(QStringLiteral("button"));
    QString filter, proposed;
    TMainFormDialogs dialogs;
    // Stands in for the save dialog and keeps what it was offered, so that the filter and the
    // proposed name can be checked afterwards.
    dialogs.SelectSaveFile = [&](const QString& AFilter, const QString& AProposed) {
        filter = AFilter;
        proposed = AProposed;
        return file;
    };
    SetMainFormDialogs(dialogs);
    // The point (100, 80) lies inside the button, so exactly one component gets selected.
    Click(QPointF(100, 80));
    ASSERT_EQ(Worker()->ActiveGroup()->SelItems().size(), 1);
    ASSERT_TRUE(ChooseFromMenu(
        [&] {
            // The click is sent to the native window and not to the viewport, since Qt creates the
            // context menu event at that level. The position therefore has to be mapped to the
            // window's coordinates.
            QWidget* vp = Area()->viewport();
            QTest::mouseClick(W()->windowHandle(), Qt::RightButton, Qt::NoModifier, vp->mapTo(W(), ViewOf(QPointF(100, 80))));
        },
        QStringLiteral("Act_SaveAsComsToImage")));
    const QImage saved(file + QStringLiteral(".png"));
    ASSERT_FALSE(saved.isNull());
    // The picture has the button's own width and height, one pixel per unit, with no margin around
    // it.
    EXPECT_EQ(saved.size(), QSize(160, 50));
    EXPECT_TRUE(filter.contains(QStringLiteral("*.png")));
    EXPECT_TRUE(proposed.endsWith(QStringLiteral(".png")));
    // ".png" takes 4 of the 40 characters, which leaves exactly 36 for the rest of the proposal.
    EXPECT_EQ(proposed.size(), 36 + 4);
}

} // namespace
