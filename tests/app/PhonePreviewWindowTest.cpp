// The phone preview and the demo package from the window: the tool bar's QR button shows
// the phone-app hint, then the floating panel with the code of the run address, served by
// the local server; saving offers a refresh, the options icon rebinds to another address,
// the close icon stops the server and returns the port. The logo menu's demo-package
// command writes the Linux package, and a missing template fails without a package.
#include "app/WindowTestSupport.h"
#include "app/UWindowPreview.h"

#include "Libs/KvComs/UAlert.h"
#include "Libs/KvComs/UKvQRCode.h"
#include "PCommon/Consts/UWirefoldOptions.h"
#include "PCommon/Language/UMessageID.h"
#include "PCommon/Pages/UWireZipArchive.h"
#include "PWirefold/Export/FormExportApp.h"
#include "PWirefold/Export/ULocalWbSvr.h"
#include "PWirefold/Export/UWireExportApp.h"
#include "PWirefold/Export/View.LocalWebServer.h"
#include "Tavren/Tavren.AppFolders.h"
#include "PCommon/Pages/UWireDocument.h"
#include "PCommon/Pages/UWirePages.h"
#include "editor/canvas/UWirePageWorker.h"
#include "editor/canvas/UWirePageWorkScrollArea.h"
#include "editor/canvas/UWireShellFrame.h"
#include "editor/preview/FramePreviewControllerPanel.h"
#include "editor/preview/UWirePreviewController.h"
#include <QComboBox>
#include <QLayout>

#include <QCheckBox>
#include <QTimer>
#include <QListWidget>
#include <QPushButton>
#include <QTcpServer>
#include <QTest>
#include <QToolButton>
#include <QUrl>
#include <httplib.h>
#include <zip.h>

namespace {

// Other instances' shared state, handing out a free port of this machine.
class TPortInstances : public TFakeInstances {
public:
    int Port = testsupport::FreePort();
    QList<int> Used, Released;
    int GetAvailablePort() override { return Port; }
    void SetUsePort(int APort) override { Used << APort; }
    void ReleaseProt(int APort) override { Released << APort; }
};

class PhonePreviewWindowTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        TLocalWebServerManager::SetAddressSource([this] { return FAddresses; });
        GetAppOption()->IsShowDownloadAppForm = true;
    }
    void TearDown() override
    {
        MainWindowTest::TearDown();
        TLocalWebServerManager::SetAddressSource({});
        TWireExportAppResource::DefaultTemplateFolder().clear();
        TFrmExportApp::SelectFolderHook() = nullptr;
        SetIconsBaseFolder(QString());
    }
    // The window with a saved project of the platform opened in it.
    void OpenProject(TWirePlatform APlatform)
    {
        StartSignedInWindow();
        TWireServices::UnRegisterService(std::static_pointer_cast<IServiceBase>(FInstances));
        FPorts = std::make_shared<TPortInstances>();
        FInstances = FPorts;
        TWireServices::RegisterService(std::static_pointer_cast<IServiceBase>(FInstances));
        FFile = FFiles.file(QStringLiteral("phone.wf"));
        {
            TProjectManager manager;
            IProjectEvents listener;
            manager.Events()->RegisterEvents(&listener);
            TWireProjectParams params;
            params.Create(APlatform, QSizeF());
            params.FDefaultPageSize = QSize(375, 667);
            ASSERT_TRUE(manager.CreateNew(nullptr, nullptr, params));
            AnswerSaveAs(FFile);
            ASSERT_TRUE(manager.Save());
        }
        FWindow->OpenProjectFromFile(FFile, true);
        ASSERT_TRUE(FWindow->Parts().PageWorker);
    }
    // The user comes back to the window after the boxes (a dialog of the window holds
    // its commands until then) and clicks the button, not so soon that it would count
    // as a double click.
    void ClickQR()
    {
        ASSERT_TRUE(ActivateAnew(FWindow.get()));
        QTest::qWait(QApplication::doubleClickInterval() + 20);
        QTest::mouseClick(QRButton(), Qt::LeftButton);
    }
    QToolButton* QRButton() const { return FWindow->findChild<QToolButton*>(QStringLiteral("Btn_QRCode")); }
    TFrameLocalWebServer* Panel() const { return FWindow->findChild<TFrameLocalWebServer*>(); }
    // Clicks the QR button and lets the hint go on to the preview.
    void StartPreview()
    {
        ASSERT_TRUE(testsupport::waitUntil([this] { return QRButton() && QRButton()->isEnabled(); }));
        testsupport::OnModal([](QDialog* ADialog) {
            auto* ok = ADialog->findChild<QPushButton*>(QStringLiteral("Btn_OK"));
            ASSERT_TRUE(ok) << ADialog->objectName().toStdString();
            QTest::mouseClick(ok, Qt::LeftButton);
        });
        QTest::mouseClick(QRButton(), Qt::LeftButton);
        ASSERT_TRUE(testsupport::waitUntil([this] { return Panel() && Panel()->isVisible(); }));
    }
    // The copy through the address the code shows, as the phone asks for it.
    static std::string Download(const QString& AHost, int APort, const QString& ARunURL)
    {
        httplib::Client c(AHost.toStdString(), APort);
        c.set_connection_timeout(3, 0);
        auto r = c.Get(QUrl(ARunURL).path(QUrl::FullyEncoded).toStdString(), {{"Referer", "Wirefold"}});
        return r && r->status == 200 ? r->body : std::string("<none>");
    }
    // The panel's key: the path's first segment in the code it shows.
    QString ShownKey() const { return QUrl(Panel()->QRCode()->Text()).path().section(u'/', 1, 1); }

    QStringList FAddresses {QStringLiteral("127.0.0.1")};
    std::shared_ptr<TPortInstances> FPorts;
    QString FFile;
};

TEST_F(PhonePreviewWindowTest, TheQRButtonShowsTheCodeOfTheServedCopyAndCloseStopsIt)
{
    OpenProject(TWirePlatform::WtMobile);
    StartPreview();
    TFrameLocalWebServer* panel = Panel();
    // The code carries the session's key; the address without it serves nothing.
    const QString key = ShownKey();
    EXPECT_GE(key.size(), 43);
    const QString url = QStringLiteral("http://127.0.0.1:%1/%2/mobilepreview").arg(FPorts->Port).arg(key);
    EXPECT_EQ(panel->QRCode()->Text(), url);
    EXPECT_EQ(Download(QStringLiteral("127.0.0.1"), FPorts->Port, QStringLiteral("http://127.0.0.1/mobilepreview")),
              "<none>");
    EXPECT_FALSE(panel->QRCode()->Bitmap().isNull());
    EXPECT_TRUE(panel->Lay_QRCode->isVisible());
    EXPECT_FALSE(panel->Lay_Error->isVisible());
    EXPECT_EQ(panel->Lab_Info->text(), MessageTexts[msgWebServerScanQRCode]);
    EXPECT_FALSE(panel->Img_Set->isVisible()); // one address: nothing to choose
    EXPECT_EQ(FPorts->Used, QList<int>{FPorts->Port});
    EXPECT_EQ(QByteArray::fromStdString(Download(QStringLiteral("127.0.0.1"), FPorts->Port, url)), testsupport::readFile(FFile));
    // The card rests at the window's lower right once it slid in.
    ASSERT_TRUE(testsupport::waitUntil([panel] { return panel->pos() == panel->RestingPos(); }));

    // A change saved with Ctrl+S: the panel offers a refresh, which copies the new file.
    FWindow->Parts().PageWorker->SetCurrentPageModified();
    FocusPage();
    QTest::keyClick(FWindow.get(), Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(testsupport::waitUntil([panel] { return panel->Btn_OK->isVisible(); }));
    EXPECT_EQ(panel->Btn_OK->text(), MessageTexts[msgRefresh]);
    QTest::mouseClick(panel->Btn_OK, Qt::LeftButton);
    EXPECT_FALSE(panel->Btn_OK->isVisible());
    EXPECT_EQ(QByteArray::fromStdString(Download(QStringLiteral("127.0.0.1"), FPorts->Port, url)), testsupport::readFile(FFile));

    QTest::mouseClick(panel->Img_Close, Qt::LeftButton);
    ASSERT_TRUE(testsupport::waitUntil([this] { return !Panel(); }));
    EXPECT_EQ(Download(QStringLiteral("127.0.0.1"), FPorts->Port, url), "<none>");
    EXPECT_EQ(FPorts->Released, QList<int>{FPorts->Port});
    // A second click starts a new preview, with a key of its own.
    StartPreview();
    EXPECT_TRUE(Panel()->QRCode()->Text().startsWith(QLatin1String("http://127.0.0.1:")));
    EXPECT_NE(ShownKey(), key);
}

TEST_F(PhonePreviewWindowTest, ChoosingAnotherAddressRebindsAndRedrawsTheCode)
{
    FAddresses = {QStringLiteral("127.0.0.1"), QStringLiteral("127.0.0.2")};
    OpenProject(TWirePlatform::WtPad);
    StartPreview();
    TFrameLocalWebServer* panel = Panel();
    ASSERT_TRUE(panel->Img_Set->isVisible());
    testsupport::OnModal([](QDialog* ADialog) {
        auto* list = ADialog->findChild<QListWidget*>(QStringLiteral("Lst_IPList"));
        ASSERT_TRUE(list);
        ASSERT_EQ(list->count(), 2);
        EXPECT_EQ(list->currentItem()->text(), QStringLiteral("127.0.0.1"));
        QListWidgetItem* second = list->item(1);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(second).center());
        QTest::mouseClick(ADialog->findChild<QPushButton*>(QStringLiteral("BtnOk")), Qt::LeftButton);
    });
    const QString key = ShownKey();
    QTest::mouseClick(panel->Img_Set, Qt::LeftButton);
    // Another address, the same session and key.
    const QString url = QStringLiteral("http://127.0.0.2:%1/%2/mobilepreview").arg(FPorts->Port).arg(key);
    EXPECT_EQ(panel->QRCode()->Text(), url);
    EXPECT_EQ(QByteArray::fromStdString(Download(QStringLiteral("127.0.0.2"), FPorts->Port, url)), testsupport::readFile(FFile));
    EXPECT_EQ(Download(QStringLiteral("127.0.0.1"), FPorts->Port, url), "<none>");
}

TEST_F(PhonePreviewWindowTest, PublishingFromTheHintShowsNoPanelAndWebProjectsHaveNoPreview)
{
    OpenProject(TWirePlatform::WtMobile);
    ASSERT_TRUE(testsupport::waitUntil([this] { return QRButton()->isEnabled(); }));
    QString note;
    testsupport::OnModal([&note](QDialog* ADialog) {
        AnswerNextBox(&note, "BtnOk");
        QTest::mouseClick(ADialog->findChild<QPushButton*>(QStringLiteral("Btn_Publish")), Qt::LeftButton);
    });
    ClickQR();
    // Publishing goes to the cloud, which asks for an account first.
    EXPECT_EQ(note, MessageTexts[msgCloudUploadNotSignedIn]);
    QApplication::processEvents();
    EXPECT_FALSE(Panel());
    // "Don't prompt again" goes straight to the panel the next time.
    testsupport::OnModal([](QDialog* ADialog) {
        QTest::mouseClick(ADialog->findChild<QCheckBox*>(QStringLiteral("Chk_NoShow")), Qt::LeftButton);
        QTest::mouseClick(ADialog->findChild<QPushButton*>(QStringLiteral("Btn_OK")), Qt::LeftButton);
    });
    ClickQR();
    ASSERT_TRUE(testsupport::waitUntil([this] { return Panel() != nullptr; }));
    EXPECT_FALSE(GetAppOption()->IsShowDownloadAppForm);
    // Closing the project ends the preview.
    FWindow->Projects()->CloseProject(false);
    EXPECT_TRUE(testsupport::waitUntil([this] { return !Panel(); }));
    GetAppOption()->IsShowDownloadAppForm = true;
}

TEST_F(PhonePreviewWindowTest, AWebProjectCannotStartThePhonePreview)
{
    OpenProject(TWirePlatform::WtWeb);
    QApplication::processEvents();
    FWindow->UpdateActionStates();
    EXPECT_FALSE(QRButton()->isEnabled());
    EXPECT_FALSE(FWindow->Action(QStringLiteral("Act_Run"))->isEnabled());
}

// ---- the demo package -------------------------------------------------------------------

class DemoPackageWindowTest : public PhonePreviewWindowTest {
protected:
    void SetUp() override
    {
        PhonePreviewWindowTest::SetUp();
        // A template of our own and a small icon library.
        TZipArchive linux;
        linux.Write(QStringLiteral("Wirefold"), FPlayer, 0100755);
        FTemplates.write(QStringLiteral("LinuxApp.zip"), linux.Commit());
        TWireExportAppResource::DefaultTemplateFolder() = FTemplates.path();
        FTemplates.write(QStringLiteral("libs/icons/svg/star.svg"), "<svg/>");
        SetIconsBaseFolder(FTemplates.file(QStringLiteral("libs")));
        TFrmExportApp::SelectFolderHook() = [this] { return FOut.path(); };
    }
    // Runs the logo menu's command; ADialog sets the dialog up and ends it.
    void RunExport(const std::function<void(TFrmExportApp*)>& ADialog)
    {
        testsupport::OnModal([ADialog](QDialog* AD) {
            auto* dialog = qobject_cast<TFrmExportApp*>(AD);
            ASSERT_TRUE(dialog) << AD->objectName().toStdString();
            QTest::mouseClick(dialog->btn_OpenFile, Qt::LeftButton);
            const auto set = [](QCheckBox* ABox, bool AOn) {
                if (ABox->isChecked() != AOn)
                    QTest::mouseClick(ABox, Qt::LeftButton, {}, QPoint(4, ABox->height() / 2));
            };
            set(dialog->chk_CompleteOpenFile, false);
            set(dialog->Chk_ExportMacApp, false);
            ADialog(dialog);
        });
        ASSERT_TRUE(ChooseFromLogoSubMenu(FWindow.get(), QStringLiteral("Mu_Export"), QStringLiteral("Act_ExportApp")));
    }

    QByteArray FPlayer = QByteArray("\x7F" "ELF player bytes of our own ", 29).repeated(40);
    testsupport::TempFolder FTemplates;
    testsupport::TempFolder FOut;
};

TEST_F(DemoPackageWindowTest, TheLinuxPackageCarriesThePlayerTheIconsAndTheProject)
{
    OpenProject(TWirePlatform::WtWeb);
    const QString name = FWindow->Parts().ProjectManager->GetName();
    QString note;
    RunExport([&note](TFrmExportApp* ADialog) {
        EXPECT_TRUE(ADialog->ButtonOK()->isEnabled());
        if (ADialog->Chk_ExportWinExe->isChecked())
            QTest::mouseClick(ADialog->Chk_ExportWinExe, Qt::LeftButton, {}, QPoint(4, 8));
        if (!ADialog->Chk_ExportLinuxApp->isChecked())
            QTest::mouseClick(ADialog->Chk_ExportLinuxApp, Qt::LeftButton, {}, QPoint(4, 8));
        AnswerBoxOver(TFrmExportApp::staticMetaObject, &note, "BtnOk");
        QTest::mouseClick(ADialog->ButtonOK(), Qt::LeftButton);
    });
    EXPECT_EQ(note, MessageTexts[msgExportAppSuccess]);
    const QString package = FOut.file(name + QStringLiteral("-Linux.zip"));
    ASSERT_TRUE(QFile::exists(package)) << package.toStdString();
    EXPECT_EQ(QDir(FOut.path()).entryList(QDir::Files), QStringList{name + QStringLiteral("-Linux.zip")});

    // The entry is a program, and its tail unpacks to the saved project.
    int error = 0;
    zip_t* z = zip_open(QFile::encodeName(package).constData(), ZIP_RDONLY, &error);
    ASSERT_TRUE(z);
    const zip_int64_t index = zip_name_locate(z, name.toUtf8().constData(), 0);
    ASSERT_GE(index, 0);
    zip_uint8_t os = 0;
    zip_uint32_t attributes = 0;
    zip_file_get_external_attributes(z, zip_uint64_t(index), 0, &os, &attributes);
    zip_close(z);
    EXPECT_EQ(os, ZIP_OPSYS_UNIX);
    EXPECT_EQ((attributes >> 16) & 0777, 0755u);
    const QByteArray player = TZipArchive(testsupport::readFile(package), false).Read(name);
    EXPECT_TRUE(player.startsWith(FPlayer));
    const QString exe = FOut.write(QStringLiteral("unpacked/player"), player);
    const TAppRestoreParams r = RestoreDemoPackage(exe, FOut.file(QStringLiteral("preview")));
    EXPECT_EQ(testsupport::readFile(r.ProjectPath), testsupport::readFile(FFile));
    EXPECT_EQ(r.ProjectPath.section(u'/', -1), name + QStringLiteral(".wf"));
    EXPECT_EQ(testsupport::readFile(r.PreviewDir + QStringLiteral("/icons/svg/star.svg")), QByteArray("<svg/>"));
    // The choices are kept for the next export.
    EXPECT_FALSE(GetAppOption()->GetExportData()->IsAppExportWinApp);
    EXPECT_EQ(GetAppOption()->GetExportData()->AppTargetDir, FOut.path());
}

TEST_F(DemoPackageWindowTest, AMissingTemplateFailsAndLeavesThePreviousPackageAsItWas)
{
    OpenProject(TWirePlatform::WtWeb);
    const QString name = FWindow->Parts().ProjectManager->GetName();
    const QString previous = FOut.write(name + QStringLiteral("-Win.zip"), "the previous package");
    QString overwrite, failure;
    RunExport([&](TFrmExportApp* ADialog) {
        if (!ADialog->Chk_ExportWinExe->isChecked())
            QTest::mouseClick(ADialog->Chk_ExportWinExe, Qt::LeftButton, {}, QPoint(4, 8));
        if (ADialog->Chk_ExportLinuxApp->isChecked())
            QTest::mouseClick(ADialog->Chk_ExportLinuxApp, Qt::LeftButton, {}, QPoint(4, 8));
        // The package exists: the question names it; No keeps the dialog, then Yes goes on.
        AnswerBoxOver(TFrmExportApp::staticMetaObject, &overwrite, "BtnNo");
        QTest::mouseClick(ADialog->ButtonOK(), Qt::LeftButton);
        EXPECT_TRUE(ADialog->isVisible());
        EXPECT_TRUE(overwrite.contains(name + QStringLiteral("-Win.zip"))) << overwrite.toStdString();
        // Yes to the same question; the failure box comes once the dialog has closed.
        testsupport::OnModal([&failure](QDialog* ABox) {
            AnswerBoxOver(TFrmExportApp::staticMetaObject, &failure, "BtnOk");
            QTest::mouseClick(ABox->findChild<QAbstractButton*>(QStringLiteral("BtnYes")), Qt::LeftButton);
        });
        QTest::mouseClick(ADialog->ButtonOK(), Qt::LeftButton);
    });
    EXPECT_EQ(failure, MessageTexts[msgExportAppTemplateFileMissing]);
    EXPECT_EQ(testsupport::readFile(previous), QByteArray("the previous package"));
    EXPECT_EQ(QDir(FOut.path()).entryList(QDir::Files), QStringList{name + QStringLiteral("-Win.zip")});
}

TEST_F(PhonePreviewWindowTest, ThePreviewsDeviceIsKeptWithThePhoneProject)
{
    OpenProject(TWirePlatform::WtMobile);
    if (HasFatalFailure())
        return;
    TPreviewData* options = GetAppOption()->GetPreview();
    options->PreviewShellOS = TShellOS::SoIOS;
    options->IsShowControllerPanel = true;
    options->IsPreviewSwitchPanel = false;
    const auto run = [&] {
        FocusPage();
        QTest::keyClick(FWindow->Parts().PageWorkArea->viewport(), Qt::Key_F5);
        TWirePreviewController* preview = FWindow->Parts().Preview->Controller();
        EXPECT_TRUE(preview && QTest::qWaitFor([&] { return !preview->Prompt(); }, 5000));
        return preview;
    };
    const auto stop = [&] {
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : FWindow.get(), Qt::Key_Escape);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !FWindow->Parts().Preview->Controller(); }, 5000));
    };
    TWirePreviewController* preview = run();
    ASSERT_TRUE(preview);
    {
        // The phone sits centred in the room the panel leaves, across and down.
        TWirePageWorkScrollArea* area = FWindow->Parts().PageWorkArea;
        QWidget* room = area->parentWidget();
        const QRect page(area->viewport()->mapTo(room, area->SceneToView(FWindow->Parts().PageWorker->mapToScene(QPointF(0, 0))).toPoint()),
                         (FWindow->Parts().PageWorker->SmSize() * FWindow->Parts().PageWorker->ScaleValue()).toSize());
        const QRect free = room->layout()->contentsRect();
        if (page.height() < free.height()) {
            EXPECT_LE(std::abs((page.top() - free.top()) - (free.bottom() - page.bottom())), 2)
                << page.top() << " " << page.bottom() << " in " << free.top() << " " << free.bottom();
        }
        if (page.width() < free.width()) {
            EXPECT_LE(std::abs((page.left() - free.left()) - (free.right() - page.right())), 2)
                << page.left() << " " << page.right() << " in " << free.left() << " " << free.right();
        }
    }
    QComboBox* os = preview->ControllerPanel()->OSBox();
    ASSERT_TRUE(os->isVisibleTo(preview->ControllerPanel()));
    EXPECT_EQ(os->currentIndex(), int(TShellOS::SoIOS));
    QTest::keyClick(os, Qt::Key_Down);
    EXPECT_EQ(os->currentIndex(), int(TShellOS::SoAndroid));
    EXPECT_EQ(FWindow->Parts().PageWorker->ShellFrame()->OS(), TShellOS::SoAndroid);
    stop();
    TWireDocument* doc = FWindow->Parts().ProjectManager->GetDocument();
    EXPECT_EQ(doc->PreviewParam()->ShellOS(), TShellOS::SoAndroid);
    EXPECT_TRUE(doc->IsModified()) << "the project keeps the choice";

    // The next run of this project starts on its device, whatever the last run elsewhere chose.
    options->PreviewShellOS = TShellOS::SoIOS;
    // A run may start again a moment after the last one ended: its command says when.
    ASSERT_TRUE(QTest::qWaitFor([&] { return FWindow->Action(QStringLiteral("Act_Preview"))->isEnabled(); }, 10000));
    preview = run();
    ASSERT_TRUE(preview);
    EXPECT_EQ(preview->ControllerPanel()->OSBox()->currentIndex(), int(TShellOS::SoAndroid));
    stop();
}

} // namespace
