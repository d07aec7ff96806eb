// "Export to HTML" from the shown window: the logo menu's entry opens the dialog, Browse
// takes the folder, OK writes the package and says so; an existing package is replaced
// only after the user agrees, and the choices are kept for the next export.
#include "WindowTestSupport.h"

#include <QCheckBox>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include "PCommon/Consts/UWirefoldOptions.h"
#include "PCommon/Language/UMessageID.h"
#include "PCommon/Pages/UWireZipArchive.h"
#include "PWirefold/Export/FormExportHtml.h"

namespace {

class HtmlExportWindowTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        TWireExportHtmlResource::SetTemplatePath(QStringLiteral(WIREFOLD_HTML_TEMPLATE));
        TFrm_ExportHtml::SelectFolderHook() = [this](const QString&) { return FOut.path(); };
        GetAppOption()->GetExportData()->IsHtmlAfterOpenFolder = false;
        GetAppOption()->GetExportData()->IsHtmlScopeAll = true;
    }
    void TearDown() override
    {
        MainWindowTest::TearDown();
        TWireExportHtmlResource::SetTemplatePath(QString());
        TFrm_ExportHtml::SelectFolderHook() = nullptr;
    }
    // Runs the logo menu's command; ADialog works the dialog and ends it.
    void RunExport(const std::function<void(TFrm_ExportHtml*)>& ADialog)
    {
        testsupport::OnModal([ADialog](QDialog* AD) {
            auto* dialog = qobject_cast<TFrm_ExportHtml*>(AD);
            ASSERT_TRUE(dialog) << AD->objectName().toStdString();
            ADialog(dialog);
        });
        ASSERT_TRUE(ChooseFromLogoSubMenu(FWindow.get(), QStringLiteral("Mu_Export"), QStringLiteral("Act_ExportHtml")));
    }
    QString Package() const { return FOut.file(FWindow->Parts().ProjectManager->GetName() + QStringLiteral(".zip")); }

    testsupport::TempFolder FOut;
};

TEST_F(HtmlExportWindowTest, TheLogoMenuExportsThePackageIntoTheChosenFolder)
{
    StartSignedInWindow();
    ASSERT_FALSE(OpenNewProject(QStringLiteral("Shop.wf")).isEmpty());
    QString note;
    RunExport([&note](TFrm_ExportHtml* ADialog) {
        EXPECT_EQ(ADialog->Title(), MessageTexts[msgExportHtml]);
        EXPECT_TRUE(ADialog->RadioButton_AllProject->isChecked());
        QTest::mouseClick(ADialog->Btn_OpenFloder, Qt::LeftButton);
        EXPECT_TRUE(ADialog->ButtonOK()->isEnabled());
        AnswerBoxOver(TFrm_ExportHtml::staticMetaObject, &note, "BtnOk");
        QTest::mouseClick(ADialog->ButtonOK(), Qt::LeftButton);
    });
    EXPECT_EQ(note, MessageTexts[msgExportHtmlSuccess]);
    ASSERT_TRUE(QFile::exists(Package())) << Package().toStdString();
    TZipArchive zip(testsupport::readFile(Package()), false);
    EXPECT_TRUE(zip.Contains(QStringLiteral("index.html")));
    EXPECT_TRUE(zip.Contains(QStringLiteral("app/Main.xml")));
    // Both pages as pictures in the player's index.
    const QByteArray index = zip.Read(QStringLiteral("app/pages/index.js"));
    EXPECT_EQ(index.count("\"pageW\""), 2) << index.left(400).toStdString();
    EXPECT_TRUE(zip.Read(QStringLiteral("js/config.js")).startsWith("window.config={"));
    EXPECT_EQ(GetAppOption()->GetExportData()->HtmlTargetDir, FOut.path());
}

TEST_F(HtmlExportWindowTest, AnExistingPackageIsReplacedOnlyAfterYes)
{
    StartSignedInWindow();
    ASSERT_FALSE(OpenNewProject(QStringLiteral("Shop.wf")).isEmpty());
    GetAppOption()->GetExportData()->HtmlTargetDir = FOut.path();
    FOut.write(FWindow->Parts().ProjectManager->GetName() + QStringLiteral(".zip"), "the previous package");
    QString question;
    RunExport([&question](TFrm_ExportHtml* ADialog) {
        // No keeps the dialog open and the old file; then the dialog is cancelled by Escape.
        AnswerBoxOver(TFrm_ExportHtml::staticMetaObject, &question, "BtnNo");
        QTest::mouseClick(ADialog->ButtonOK(), Qt::LeftButton);
        EXPECT_TRUE(ADialog->isVisible());
        QTest::mouseClick(ADialog->ButtonCancel(), Qt::LeftButton);
    });
    EXPECT_TRUE(question.contains(FWindow->Parts().ProjectManager->GetName() + QStringLiteral(".zip")))
        << question.toStdString();
    EXPECT_EQ(testsupport::readFile(Package()), QByteArray("the previous package"));

    ASSERT_TRUE(ActivateAnew(FWindow.get()));
    QString note, again;
    RunExport([&](TFrm_ExportHtml* ADialog) {
        // Yes to the question; the notice comes once the package is written.
        AnswerBoxOver(TFrm_ExportHtml::staticMetaObject, &again, "BtnYes",
                      [&note] { AnswerBoxOver(TFrm_ExportHtml::staticMetaObject, &note, "BtnOk"); });
        QTest::mouseClick(ADialog->ButtonOK(), Qt::LeftButton);
    });
    EXPECT_EQ(again, question);
    EXPECT_EQ(note, MessageTexts[msgExportHtmlSuccess]);
    EXPECT_TRUE(testsupport::readFile(Package()).startsWith("PK"));
}

// A first export (no launcher icon chosen yet) into a folder the user types: a path that
// names no usable folder is refused with a message and the dialog stays; a good one is
// taken, and the package's logo is the picture the player shows.
TEST_F(HtmlExportWindowTest, ATypedFolderIsCheckedThenTakenAndTheLogoIsAPicture)
{
    GetAppOption()->GetExportData()->HtmlBrowserIcon.clear();
    GetAppOption()->GetExportData()->HtmlTargetDir.clear();
    TFrm_ExportHtml::SelectFolderHook() = [](const QString&) {
        ADD_FAILURE() << "Browse was not used";
        return QString();
    };
    StartSignedInWindow();
    ASSERT_FALSE(OpenNewProject(QStringLiteral("Shop.wf")).isEmpty());
    testsupport::TempFolder typed;
    const QString file = typed.write(QStringLiteral("plain.txt"), "not a folder");
    QStringList refusals;
    QString note;
    RunExport([&](TFrm_ExportHtml* ADialog) {
        QLineEdit* field = ADialog->Edt_ExportFolder;
        const auto type = [&](const QString& AText) {
            QTest::mouseClick(field, Qt::LeftButton);
            QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(field, AText);
        };
        for (const QString& bad : {QStringLiteral("exports/html"), typed.file(QStringLiteral("missing")), file}) {
            type(bad);
            EXPECT_EQ(field->text(), bad) << "the field takes what is typed";
            QString message;
            AnswerBoxOver(TFrm_ExportHtml::staticMetaObject, &message, "BtnOk");
            QTest::mouseClick(ADialog->ButtonOK(), Qt::LeftButton);
            refusals << message;
            EXPECT_TRUE(ADialog->isVisible()) << bad.toStdString();
        }
        type(QStringLiteral("  ") + typed.path() + QStringLiteral("/ "));
        AnswerBoxOver(TFrm_ExportHtml::staticMetaObject, &note, "BtnOk");
        QTest::mouseClick(ADialog->ButtonOK(), Qt::LeftButton);
    });
    ASSERT_EQ(refusals.size(), 3);
    EXPECT_EQ(refusals[0], QString(MessageTexts[msgExportTargetFolderInvalid]).replace("%s", "exports/html"));
    EXPECT_TRUE(refusals[1].contains(typed.file(QStringLiteral("missing")))) << refusals[1].toStdString();
    EXPECT_TRUE(refusals[2].contains(file)) << refusals[2].toStdString();
    EXPECT_EQ(note, MessageTexts[msgExportHtmlSuccess]);
    const QString package = typed.file(FWindow->Parts().ProjectManager->GetName() + QStringLiteral(".zip"));
    ASSERT_TRUE(QFile::exists(package)) << package.toStdString();
    EXPECT_EQ(GetAppOption()->GetExportData()->HtmlTargetDir, QDir::cleanPath(typed.path()));
    TZipArchive zip(testsupport::readFile(package), false);
    const QByteArray logo = zip.Read(QStringLiteral("assets/logo.png"));
    EXPECT_FALSE(QImage::fromData(logo).isNull()) << "the logo is a picture (" << logo.size() << " bytes)";
}

} // namespace
