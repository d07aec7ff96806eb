// The page-tree export from the window: the logo menu opens the dialog; the user picks
// kinds, scope and picture options with the mouse and exports; the files are checked and
// the choices come back at the next opening.
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>
#include <pugixml.hpp>

#include "PCommon/Consts/UWirefoldOptions.h"
#include "PCommon/PageTree/UWireProjectTree.h"
#include "PWirefold/Export/FormExportTree.h"
#include "WindowTestSupport.h"

using FormExportTree::TExportKind;

namespace {

// Drives the page-tree export dialog with real mouse and key events, then checks the written files
// and the stored options. RunDialog opens the dialog and hands it to a callback; ClickKind, Click
// and Export are the steps used inside that callback.
class ExportTreeWindowTest : public MainWindowTest {
protected:
    void TearDown() override
    {
        // The save chooser is static on the dialog class, so it would outlive the test that
        // installed it; it is taken out before the window goes.
        TFrm_ExportTree::SetSaveChooser(nullptr);
        MainWindowTest::TearDown();
    }

    // The enum value doubles as the row number, so the list must keep its rows in the order of
    // TExportKind. The click goes to the viewport because item rectangles are given in its
    // coordinates.
    static void ClickKind(TFrm_ExportTree* ADialog, TExportKind AKind)
    {
        QListWidget* list = ADialog->Lst_Type();
        QListWidgetItem* item = list->item(int(AKind));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
        QApplication::processEvents();
    }

    // Clicks 6 pixels from the left edge at half height, which hits the indicator of a check box
    // or radio button. The centre of a widget wider than its label could be empty space that
    // ignores clicks.
    static void Click(QAbstractButton* AButton)
    {
        QTest::mouseClick(AButton, Qt::LeftButton, {}, QPoint(6, AButton->height() / 2));
        QApplication::processEvents();
    }

    // Exports the current kind to AFile, answering the chooser and the message box.
    static QString Export(TFrm_ExportTree* ADialog, const QString& AFile)
    {
        // AFile is captured by value because the chooser stays installed after this method
        // returns, until the next Export or TearDown replaces it.
        TFrm_ExportTree::SetSaveChooser([AFile](QWidget*, const QString&, const QString&) { return AFile; });
        QString message;
        // The answer is set up before the click, since the box comes up while the click or the
        // event pass after it is being handled.
        AnswerNextBox(&message, "BtnOk");
        QTest::mouseClick(ADialog->Btn_Export(), Qt::LeftButton);
        QApplication::processEvents();
        return message;
    }

    // Opens the dialog from the logo menu and runs ADrive on it while it is shown.
    bool RunDialog(const std::function<void(TFrm_ExportTree*)>& ADrive)
    {
        // Tells the caller whether the dialog came up at all; without it the expectations inside
        // ADrive could be skipped unnoticed.
        bool ran = false;
        // Registered before the menu is used, because a modal dialog holds the menu call until it
        // is closed. A dialog of another type is reported and still gets the Escape, so the run
        // doesn't hang on it.
        testsupport::OnModal([&](QDialog* ADialog) {
            auto* dialog = qobject_cast<TFrm_ExportTree*>(ADialog);
            EXPECT_TRUE(dialog) << ADialog->objectName().toStdString();
            if (dialog) {
                ran = true;
                ADrive(dialog);
            }
            // Escape closes it, as a user leaves it.
            QTest::keyClick(ADialog, Qt::Key_Escape);
        });
        // EXPECT rather than ASSERT, as the fatal form can only be used in functions that return
        // void.
        EXPECT_TRUE(ChooseFromLogoSubMenu(FWindow.get(), QStringLiteral("Mu_Export"), QStringLiteral("Act_ExportTree")));
        return ran;
    }
};

TEST_F(ExportTreeWindowTest, ExportsEachKindFromTheDialogAndKeepsTheChoices)
{
    StartSignedInWindow();
    // The titles carry what the formats treat specially: ampersand and angle brackets for XML,
    // comma and quotes for CSV, and a letter outside ASCII for the encoding.
    const QString project = WriteProject("Tree.wf", {"R&D <team>", "Caf\u00e9, \"menu\""});
    ASSERT_FALSE(project.isEmpty());
    FWindow->OpenProjectFromFile(project, true);
    ASSERT_TRUE(FWindow->Parts().ProjectManager->GetDocument());
    TExportData* options = GetAppOption()->GetExportData();
    // The options belong to the application, not to the dialog, so a known start is set here.
    // Opening the file starts as true so that unticking it is a visible change.
    options->IsTreeAfterOpenFolder = false;
    options->IsTreeAfterOpenFile = true;
    options->TreeExportScope = TProjectTreeScope::esWhole;

    const QString xmlFile = FFiles.file("tree.xml"), csvFile = FFiles.file("tree.csv"), pngFile = FFiles.file("tree.png");
    QString xmlMessage, pngMessage, info;
    const bool ran = RunDialog([&](TFrm_ExportTree* dialog) {
        EXPECT_EQ(dialog->Lst_Type()->currentRow(), 0);
        EXPECT_TRUE(dialog->Chk_OpenFile()->isChecked());
        // No program opens the file in this run.
        Click(dialog->Chk_OpenFile());
        EXPECT_FALSE(dialog->Chk_OpenFile()->isChecked());

        ClickKind(dialog, TExportKind::etXML);
        // The diagram options are hidden for a text kind and come back for the mind map picture
        // below.
        EXPECT_FALSE(dialog->Lay_Options_Diagram()->isVisible());
        EXPECT_EQ(dialog->Lab_DemoInfo()->text(), "XML");
        xmlMessage = Export(dialog, xmlFile);

        ClickKind(dialog, TExportKind::etCsv);
        EXPECT_EQ(dialog->Lab_DemoInfo()->text(), "CSV (Can open with Excel)");
        Export(dialog, csvFile);

        ClickKind(dialog, TExportKind::etMindMapImage);
        EXPECT_TRUE(dialog->Lay_Options_Diagram()->isVisible());
        // Read before the background, theme and gradient are changed. The size check further down
        // therefore also requires that these choices leave the picture's size alone.
        info = dialog->Lab_DemoInfo()->text();
        // Transparent background, black theme, no gradient.
        Click(dialog->Chk_ShowBackground());
        QComboBox* themes = dialog->Cmb_Theme();
        QTest::mouseClick(themes, Qt::LeftButton);
        QApplication::processEvents();
        // End goes to the last theme and Return takes it; the stored index is expected to be 5, so
        // the list holds six themes.
        QTest::keyClick(themes, Qt::Key_End);
        QTest::keyClick(themes, Qt::Key_Return);
        QApplication::processEvents();
        Click(dialog->Chk_Gradient());
        pngMessage = Export(dialog, pngFile);
    });
    ASSERT_TRUE(ran);
    EXPECT_EQ(xmlMessage, "Export completed.");
    EXPECT_EQ(pngMessage, "Export completed.");

    // XML: well-formed with the titles as they are in the project.
    QFile xml(xmlFile);
    ASSERT_TRUE(xml.open(QIODevice::ReadOnly));
    const QByteArray bytes = xml.readAll();
    // Checked on the raw bytes, as the parser would skip the UTF-8 byte order mark without a word.
    ASSERT_TRUE(bytes.startsWith("\xEF\xBB\xBF<?xml"));
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_buffer(bytes.constData(), size_t(bytes.size())));
    QStringList titles;
    for (pugi::xml_node page : doc.child("Project").children("Page"))
        titles << QString::fromUtf8(page.attribute("Title").value());
    // The parser undoes the escaping, so the title only matches if its special characters were
    // escaped exactly once.
    EXPECT_TRUE(titles.contains("R&D <team>")) << titles.join('|').toStdString();
    EXPECT_TRUE(titles.contains("Caf\u00e9, \"menu\""));

    QFile csv(csvFile);
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(csv.readAll()).contains(",Caf\u00e9\",\" \"\"\"\"menu\"\"\"\"\r\n"));

    // The picture: its size is the one the info line named; transparent around the nodes,
    // black-theme links.
    const QImage png(pngFile);
    ASSERT_FALSE(png.isNull());
    // A picture 640 wide and 480 high needs an info line ending in "(640 * 480)".
    EXPECT_TRUE(info.endsWith(QStringLiteral("(%1 * %2)").arg(png.width()).arg(png.height()))) << info.toStdString();
    // The corner lies outside the nodes, so with the background off its alpha must be 0.
    EXPECT_EQ(qAlpha(png.pixel(0, 0)), 0);
    // Saving an image doesn't create missing folders, so the folder is made first. No check
    // depends on this copy.
    QDir().mkpath(QStringLiteral(WIREFOLD_BINARY_DIR "/test-artefacts"));
    png.save(QStringLiteral(WIREFOLD_BINARY_DIR "/test-artefacts/page-tree-export-window.png"));

    // The choices are kept for the next opening.
    EXPECT_FALSE(options->IsTreeAfterOpenFile);
    // A click toggles, so false here also requires that the box was ticked when the dialog opened;
    // the same goes for the gradient.
    EXPECT_FALSE(options->IsTreeShowBackgrondColor);
    EXPECT_EQ(options->TreeBackgroundTheme, 5);
    EXPECT_FALSE(options->IsTreeGradient);
    // Back in the window, as after any dialog, the user opens it again.
    ASSERT_TRUE(ActivateAnew(FWindow.get()));
    // This run only reads the controls and leaves by Escape, so what it sees comes from the stored
    // options.
    const bool again = RunDialog([&](TFrm_ExportTree* dialog) {
        EXPECT_FALSE(dialog->Chk_OpenFile()->isChecked());
        EXPECT_FALSE(dialog->Chk_ShowBackground()->isChecked());
        EXPECT_EQ(dialog->Cmb_Theme()->currentIndex(), 5);
        EXPECT_FALSE(dialog->Chk_Gradient()->isChecked());
    });
    EXPECT_TRUE(again);
}

TEST_F(ExportTreeWindowTest, SelectionScopeTakesTheSelectedPageOrNothing)
{
    StartSignedInWindow();
    const QString project = WriteProject("Scope.wf", {"Alpha", "Beta"});
    ASSERT_FALSE(project.isEmpty());
    FWindow->OpenProjectFromFile(project, true);
    TWireAbstractDocument* doc = FWindow->Parts().ProjectManager->GetDocument();
    ASSERT_TRUE(doc);
    auto* tree = dynamic_cast<TWireProjectTree*>(FWindow->Parts().ProjectManager->Display());
    ASSERT_TRUE(tree);
    // Looked up by title, so the test doesn't depend on the order in which the document lists its
    // pages.
    TWireAbstractNode* beta = nullptr;
    for (TWirePage* page : doc->GetAllPages())
        if (page->Title() == "Beta")
            beta = page;
    ASSERT_TRUE(beta);
    // The user clicks Beta in the page tree.
    const QRect caption = tree->ItemLayout(tree->FindTreeViewItem(beta)).Text;
    // Aimed 4 pixels into the caption's text, so that the click selects the row and doesn't land
    // on something drawn to the left of it.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, QPoint(caption.left() + 4, caption.center().y()));
    QApplication::processEvents();

    // Both stay empty if the dialog never opens, and the checks after the run then fail; that is
    // why RunDialog's result isn't needed.
    QString whole, selection;
    RunDialog([&](TFrm_ExportTree* dialog) {
        ClickKind(dialog, TExportKind::etText);
        // The whole scope is clicked first to give a text to compare with. The demo is fetched
        // again after each scope change, and the cast to TTextDemo holds only while the text kind
        // is selected.
        Click(dialog->Rad_Whole());
        whole = static_cast<TTextDemo*>(dialog->CurrentDemo())->Text();
        Click(dialog->Rad_Sel());
        EXPECT_EQ(dialog->Scope(), TProjectTreeScope::esSelNodes);
        selection = static_cast<TTextDemo*>(dialog->CurrentDemo())->Text();
    });
    EXPECT_TRUE(whole.contains("\tAlpha\r\n")) << whole.toStdString();
    // In the whole tree Alpha is indented by a tab. A selected page starts at the left edge
    // instead, without its parent or its neighbour Alpha.
    EXPECT_EQ(selection, "Beta\r\n");
    // No export ran and the dialog was left by Escape, so choosing the scope is enough to store
    // it.
    EXPECT_EQ(GetAppOption()->GetExportData()->TreeExportScope, TProjectTreeScope::esSelNodes);
}

} // namespace
