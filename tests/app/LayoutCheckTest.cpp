// The layout of the main window, its panels and every dialog, as a user meets it on a small
// (1024x700), a large (1920x1080) and a double-density (1920x1080 at 200 %) screen, with
// the English texts and with longer translated-like texts: no visible controls on top of
// each other, none below its minimum size, no text cut without a mark or tooltip, no
// window past the screen. Each view's picture is saved under <build>/screenshots.
//
// The screens come from the offscreen platform's configuration (ctest's tests_app_layout
// entry starts the suite with it); without them the cases are skipped. On an X display with
// a window manager (ctest's tests_app_layout_wm_* entries) the check runs on the display's
// one screen, and a window's frame, as the manager draws and places it, must stay on it.
#include "CanvasWindowFixture.h"

#include "PCommon/Language/UMessageID.h"
#include "PCommon/Language/UWireLanguage.h"
#include "PWirefold/Export/FormExportApp.h"
#include "PWirefold/Export/FormExportHtml.h"
#include "PWirefold/Export/FormExportImage.h"
#include "PWirefold/Export/FormExportTree.h"
#include "PWirefold/Export/View.LocalWebServer.h"
#include "Libs/KvComs/FormAlert.h"
#include "Libs/KvComs/FormConfirmDlg.h"
#include "Libs/KvComs/FormMemStrInput.h"
#include "Libs/KvComs/FormPromptAgain.h"
#include "PCommon/PageTree/FormProjectRenameDlg.h"
#include "app/FormAppSetting.h"
#include "app/FormBackups.h"
#include "app/FormCreateNewPageWithLink.h"
#include "app/FormErrorFeedback.h"
#include "app/FormNewProject.h"
#include "app/FormNewTemplatePage.h"
#include "app/FormProjectExamples.h"
#include "online/UWireProjectTemplate.h"
#include "app/FormShortCuts.h"
#include "app/FormSmallDialogs.h"
#include "app/FormTextSearchAndReplace.h"
#include "cloud/teamsync/Form.TeamProjectList.h"
#include "cloud/personal/FormCloudProgress.h"
#include "cloud/teamsync/FormEnterpriseSyncDlg.h"
#include "cloud/personal/FormShareOptions.h"
#include "cloud/FormProxy.h"
#include "cloud/teamadmin/FormEnterpriseProjectContributors.h"
#include "cloud/teamadmin/FormEnterpriseSelectMemberDlg.h"
#include "cloud/teamadmin/View.EnterpriseProjectContributors.h"
#include "components/kinds/factory/UWireKindTable.h"
#include "editor/inspector/FramePageProperty.h"
#include "editor/inspector/UPropPanelContainer.h"
#include "flowchart/FormFlowChartSetting.h"
#include "libraries/icons/FormImportImage.h"
#include "libraries/styles/View.ComStyleLibrary.h"
#include "libraries/styles/View.ComStyleLibraryInfo.h"
#include "libraries/styles/View.ComStyleLibraryList.h"
#include "libraries/userlibs/FormAddComToLibDlg.h"
#include "libraries/userlibs/FormAddLibDlg.h"
#include "Libs/KvComs/UDialogForm.h"
#include "libraries/userlibs/FormUserLibManagerDlg.h"
#include "PCommon/Language/FormLanguageStringError.h"
#include "PCommon/PageTree/FormProjectPaste.h"
#include "PCommon/PageTree/UWireProjectTree.h"
#include "Libs/KvComs/UKvQRCode.h"
#include "cloud/View.AbnormalAccount.h"
#include "cloud/View.EnterpriseLoginRegister.h"
#include "cloud/View.Welcome.h"
#include "cloud/personal/FormCloudProjectInfoDlg.h"
#include "cloud/personal/FormCloudProjects.h"
#include "cloud/personal/FormCloudPublish.h"
#include "cloud/personal/UCloudUtils.h"
#include "cloud/personal/UPublishManager.h"
#include "cloud/teamadmin/UWireEnterpriseItems.h"
#include "cloud/teamadmin/View.EnterpriseGroup.h"
#include "cloud/teamadmin/View.EnterpriseMemberManager.h"
#include "cloud/teamsync/Form.TeamProjectRevision.h"
#include "components/kinds/FormMultiImgSelected.h"
#include "editor/interaction/editors/FormInteractionSet.h"
#include "editor/preview/FramePageRemark.h"
#include "flowchart/UFlowChartPageRemark.h"
#include "libraries/ULibraryShareDialogs.h"
#include "libraries/userlibs/FormPublicLibManagerDlg.h"
#include "online/FormTemplateUpload.h"
#include "online/ViewUploadToVexo.h"
#include "online/design/FormColorSelect.h"
#include "online/design/FormNewSection.h"
#include "support/LayoutCheck.h"

#include <QCheckBox>
#include <QDir>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QScrollArea>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>
#include <cctype>
#include <functional>

namespace {

// A screen of the layout run: its name in the pictures' file names and in messages.
struct TLayoutScreen {
    QScreen* Screen;
    QString Name;
    QString Label;
};

// The run is on a display whose window manager frames and places the windows.
bool UnderWindowManager()
{
    return QGuiApplication::platformName() == QLatin1String("xcb") &&
           qEnvironmentVariableIsSet("WIREFOLD_TEST_WINDOW_MANAGER");
}

// A longer text in the manner of a translation: every word grows by about 40 % (letters
// with diacritics, as other languages write them); placeholders, tags and entities stay.
QString Lengthened(const QString& AText)
{
    static const QString KExtra = QStringLiteral("äöüéßñåø");
    QString out;
    int i = 0;
    while (i < AText.size()) {
        const QChar c = AText.at(i);
        if (c == QLatin1Char('<') || c == QLatin1Char('&') || c == QLatin1Char('%')) {
            // A tag, an entity or a placeholder is copied as it is.
            const QChar end = c == QLatin1Char('<') ? QLatin1Char('>') : c == QLatin1Char('&') ? QLatin1Char(';') : QChar();
            int j = i + 1;
            if (end.isNull())
                while (j < AText.size() && AText.at(j).isLetterOrNumber())
                    ++j;
            else {
                const int close = AText.indexOf(end, j);
                j = close < 0 ? AText.size() : close + 1;
            }
            out += AText.mid(i, j - i);
            i = j;
            continue;
        }
        if (!c.isLetter()) {
            out += c;
            ++i;
            continue;
        }
        int j = i;
        while (j < AText.size() && AText.at(j).isLetter())
            ++j;
        const int length = j - i;
        out += AText.mid(i, length);
        for (int k = 0; k < (length * 2 + 4) / 5; ++k)
            out += KExtra.at((i + k) % KExtra.size());
        i = j;
    }
    return out;
}

// The longer texts in place while it lives, every text shown again when it goes.
class TLongTexts {
public:
    TLongTexts() : FOld(*MessageTexts.Snapshot())
    {
        TWireMessageTexts longer = FOld;
        for (QString& t : longer)
            t = Lengthened(t);
        MessageTexts.Replace(longer);
        emit GetLanguageNotifier()->LanguageChanged();
    }
    ~TLongTexts()
    {
        MessageTexts.Replace(FOld);
        emit GetLanguageNotifier()->LanguageChanged();
    }

private:
    TWireMessageTexts FOld;
};

QScreen* ScreenNamed(const char* AName)
{
    for (QScreen* s : QGuiApplication::screens())
        if (s->name() == QLatin1String(AName))
            return s;
    return nullptr;
}

// The screens the run checks: the offscreen platform's three of its configuration, or the
// display's screen under a window manager; none elsewhere.
std::vector<TLayoutScreen> LayoutScreens()
{
    if (UnderWindowManager()) {
        QScreen* s = QGuiApplication::primaryScreen();
        const QString size = QStringLiteral("%1x%2").arg(s->size().width()).arg(s->size().height());
        return {{s, QStringLiteral("wm-") + size, size + QStringLiteral(" with a window manager")}};
    }
    const std::pair<const char*, const char*> named[] = {{"small", "1024x700"}, {"large", "1920x1080"}, {"double", "1920x1080@2x"}};
    std::vector<TLayoutScreen> out;
    for (const auto& [name, label] : named)
        if (QScreen* s = ScreenNamed(name))
            out.push_back({s, QString::fromLatin1(name), QString::fromLatin1(label)});
    return out.size() == std::size(named) ? out : std::vector<TLayoutScreen>{};
}

class LayoutCheckTest;

// One row of the table: what the user opens (the window itself or a dialog over it).
struct TLayoutCase {
    const char* Name;
    // Opens the view on the shown window and gives the window to check (the main window
    // for its panels, else a dialog the test closes and deletes afterwards).
    std::function<QWidget*(LayoutCheckTest&)> Open;
    // A known fault that is not mended yet: the case still opens the view and saves its
    // pictures, and is skipped naming the fault instead of failing.
    const char* KnownFault = nullptr;
    // A card floating over the window (no window of its own): checked like a dialog for
    // controls touching its edges.
    bool Card = false;
};

std::ostream& operator<<(std::ostream& AOut, const TLayoutCase& ACase) { return AOut << ACase.Name; }

QString ButtonXml(const QString& AID, int AX, int AY)
{
    return QStringLiteral(R"(<control controlID="%1" controlTypeID="Button" x="%2" y="%3" w="90" h="30" zOrder="0">)"
                          R"(<color>4281240407</color></control>)")
        .arg(AID)
        .arg(AX)
        .arg(AY);
}

class LayoutCheckTest : public CanvasWindowTest, public ::testing::WithParamInterface<TLayoutCase> {
public:
    using CanvasWindowTest::W;
    using CanvasWindowTest::Click;
    using CanvasWindowTest::Bounds;
    using CanvasWindowTest::Root;
    using CanvasWindowTest::FocusPage;
    using CanvasWindowTest::Worker;
    QString File() const { return FFile; }

    // A dialog shown over the window without a modal loop, as exec would show it.
    template <class TDialog, class... TArgs>
    static QWidget* Show(TFrm_Main* AWindow, TArgs... AArgs)
    {
        auto* d = new TDialog(AWindow, AArgs...);
        d->show();
        return d;
    }

protected:
    void SetUp() override
    {
        if (LayoutScreens().empty())
            GTEST_SKIP() << "needs the screens of the layout run (ctest's tests_app_layout entries)";
        OpenPageWith(ButtonXml(QStringLiteral("B1"), 40, 40) + ButtonXml(QStringLiteral("B2"), 40, 120));
        // The manager starts beside the suite: its frame around the window shows it runs.
        if (UnderWindowManager())
            ASSERT_TRUE(testsupport::waitUntil([this] { return W()->frameGeometry() != W()->geometry(); }, 60000))
                << "no window manager framed the window";
    }

    // The window on the screen, filling its available area as a maximised window does.
    void PlaceOn(QScreen* AScreen)
    {
        if (UnderWindowManager()) {
            // The manager maximises the window to the free area, its frame included.
            const QRect area = AScreen->availableGeometry();
            W()->showMaximized();
            ASSERT_TRUE(testsupport::waitUntil([&] { return W()->isMaximized() && W()->frameGeometry() == area; }, 20000))
                << "frame " << W()->frameGeometry().width() << "x" << W()->frameGeometry().height() << " at "
                << W()->frameGeometry().x() << "," << W()->frameGeometry().y() << " on " << area.width() << "x"
                << area.height();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(W()));
            return;
        }
        // The platform answers the state change later with the normal geometry: that answer
        // is taken first, or it would undo the geometry asked for below (the window opens
        // maximised on the small screen, so the geometry asked for there is no change yet).
        W()->setWindowState(Qt::WindowNoState);
        QApplication::processEvents();
        W()->windowHandle()->setScreen(AScreen);
        const QRect area = AScreen->availableGeometry();
        W()->setGeometry(area);
        ASSERT_TRUE(testsupport::waitUntil([&] { return W()->geometry() == area; }))
            << AScreen->name().toStdString() << ": " << W()->width() << "x" << W()->height();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(W()));
    }

    // Opens the case's view, checks it and saves its picture; closes a dialog again.
    void CheckCase(const TLayoutScreen& AScreen, const char* ALanguage)
    {
        QPointer<QWidget> view = GetParam().Open(*this);
        ASSERT_NE(view, nullptr) << GetParam().Name << " did not open";
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view->window()));
        QApplication::processEvents();
        const QString where = QStringLiteral("%1 on %2, %3").arg(QString::fromLatin1(GetParam().Name),
                                                                 AScreen.Label,
                                                                 QString::fromLatin1(ALanguage));
        QStringList faults = testsupport::LayoutFaults(view);
        if (GetParam().Card)
            faults << testsupport::DialogEdgeFaults(view);
        FFaultCount += faults.size();
        if (GetParam().KnownFault && !faults.isEmpty())
            FKnownFaults << where + QStringLiteral(": ") + faults.first();
        if (!GetParam().KnownFault) {
            EXPECT_TRUE(faults.isEmpty()) << where.toStdString() << ":\n  "
                                          << faults.join(QStringLiteral("\n  ")).toStdString();
        }
        EXPECT_TRUE(testsupport::SaveScreenshot(view, QStringLiteral("%1-%2-%3")
                                                          .arg(QString::fromLatin1(GetParam().Name),
                                                               AScreen.Name,
                                                               QString::fromLatin1(ALanguage))));
        if (view->isWindow() && view != W()) {
            view->close();
            delete view.data();
        }
        QApplication::processEvents();
    }

    int FFaultCount = 0;
    // The first fault of each view of a case with a known fault, shown with its skip.
    QStringList FKnownFaults;
};

TEST_P(LayoutCheckTest, HoldsOnEveryScreenInBothLanguages)
{
    for (const TLayoutScreen& screen : LayoutScreens()) {
        PlaceOn(screen.Screen);
        CheckCase(screen, "en");
        {
            TLongTexts longer;
            CheckCase(screen, "long");
        }
    }
    if (GetParam().KnownFault)
        GTEST_SKIP() << (FFaultCount == 0 ? "the known fault no longer shows, remove its mark: " : "known fault: ")
                     << GetParam().KnownFault << "\n  " << FKnownFaults.join(QStringLiteral("\n  ")).toStdString();
}

// The page with nothing selected: the page inspector.
QWidget* PageView(LayoutCheckTest& T)
{
    T.Click(QPointF(160, 300));
    QApplication::processEvents();
    return T.W()->Parts().RightPanel;
}

// A button selected: the component inspector.
QWidget* ComponentView(LayoutCheckTest& T)
{
    T.Click(T.Bounds(QStringLiteral("B1")).center());
    QApplication::processEvents();
    return T.W()->Parts().RightPanel;
}

// A label selected: the position and size boxes, its Caption row and the style library's
// buttons in the inspector's column.
QWidget* LabelView(LayoutCheckTest& T)
{
    if (!T.Root()->GetComByID(QStringLiteral("L1"), true))
        T.Root()->CreateComItemsByXMLStr(
            QStringLiteral(R"(<c><control controlID="L1" controlTypeID="Label" x="40" y="200" w="120" h="30" zOrder="2">)"
                           R"(<text>Hello</text></control></c>)"),
            nullptr, {}, TCreateComFromXMLZOrderMode::zmForceEqual, false);
    T.Click(T.Bounds(QStringLiteral("L1")).center());
    QApplication::processEvents();
    return T.W()->Parts().RightPanel;
}

// The style panel used (a style saved from the selected button), then another selected.
QWidget* AfterStylePanel(LayoutCheckTest& T)
{
    T.Click(T.Bounds(QStringLiteral("B1")).center());
    QApplication::processEvents();
    auto* panel = dynamic_cast<TFrameComStyleLibrary*>(T.W()->Parts().PropContainer->ComStylePanel());
    if (!panel || !panel->AddItem())
        return nullptr;
    QListWidget* list = panel->StyleList();
    list->scrollToItem(panel->AddItem());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->visualItemRect(panel->AddItem()).center());
    QApplication::processEvents();
    T.Click(T.Bounds(QStringLiteral("B2")).center());
    QApplication::processEvents();
    return T.W()->Parts().RightPanel;
}

// A page holding a component of every kind the catalogue offers, in rows.
QWidget* EveryKindPage(LayoutCheckTest& T)
{
    if (T.Root()->Count() < 3) {
        QString controls;
        int n = 0;
        for (const TWireKindRow& r : WireKindTable()) {
            // Kinds that live only inside their own container come with it.
            if (r.TypeID == QLatin1String("RepeaterItem") || r.TypeID.startsWith(QLatin1String("__")) ||
                r.TypeID == QLatin1String("CanEmptyGroup"))
                continue;
            controls += QStringLiteral(R"(<control controlID="k%1" controlTypeID="%2" x="%3" y="%4" w="120" h="80" zOrder="%1"/>)")
                            .arg(n)
                            .arg(r.TypeID.toHtmlEscaped())
                            .arg(220 + (n % 8) * 140)
                            .arg(20 + (n / 8) * 100);
            ++n;
        }
        T.Root()->CreateComItemsByXMLStr("<c>" + controls + "</c>", nullptr, {}, TCreateComFromXMLZOrderMode::zmForceEqual,
                                         false);
    }
    T.W()->Parts().PageWorker->ActiveGroup()->SelNone(true);
    QApplication::processEvents();
    return T.W()->Parts().WorkMain;
}

// A message box with a link, configured as the program's alerts are.
QWidget* AlertView(LayoutCheckTest& T)
{
    auto* d = new TFrmAlert(T.W());
    d->ConfigDlg(BtOk, MessageTexts[msgAssetErrorByImageMissing], MessageTexts[msgPrompt], MessageTexts[msgHelp],
                 QStringLiteral("https://example.com/help"));
    d->show();
    return d;
}

// The question asked until the user ticks "don't ask again", with a help link and the
// pages it concerns listed under the question.
QWidget* PromptAgainView(LayoutCheckTest& T)
{
    auto* d = new TFrm_PromptAgain(T.W());
    d->SetText(MessageTexts[msgProjectUpdateMasterMessages] + QStringLiteral("\nPage 1/Login\nPage 2/Sign up"));
    d->SetHelpText(MessageTexts[msgHelp]);
    d->ConfigDlg(TDialogButtonTypes(BtYes) | BtNo | BtCancel);
    d->SetTitle(MessageTexts[msgProjectUpdateMasterPrompt]);
    d->show();
    return d;
}

// "Publish and share" as it shows after a phone project was published: the address, its
// buttons, the QR code and the view code.
TFrm_ReleaseAlert* NewPublishAndShare(QWidget* AOwner, TProjectManager* AProject)
{
    auto* d = new TFrm_ReleaseAlert(AOwner, AProject);
    d->Apply(TPublishProjectParam(QStringLiteral("p1"), QStringLiteral("K7Q2"), QStringLiteral("https://example.com/p/p1"),
                                  QStringLiteral("https://example.com/s/p1"), QString(), TWirePlatform::WtMobile),
             {});
    return d;
}

// The question before the first upload of a personal project to the cloud.
TForm_CloudProgress* NewFirstUpload(QWidget* AOwner, const QString& AFile)
{
    auto* d = new TForm_CloudProgress(AOwner);
    TCloudProjectInfo cloud;
    cloud.Name = QStringLiteral("Canvas");
    cloud.Path = AFile;
    d->SetCheckedState(TCloudCheckedState::csPush);
    d->SetCloudProjectInfo(cloud);
    d->SetLocalProjectInfo({});
    return d;
}

// The comment asked before the first upload of a team project.
TFrm_EnterpriseSyncDlg* NewTeamFirstUpload(QWidget* AOwner)
{
    auto* d = new TFrm_EnterpriseSyncDlg(AOwner);
    d->SetSyncState(TEnterpriseSyncState::ssPush);
    d->SetProjectName(QStringLiteral("Canvas"));
    return d;
}

template <class TDialog>
QWidget* Shown(TDialog* ADialog)
{
    ADialog->show();
    return ADialog;
}


// A few members of a team, as the service lists them.
std::vector<TEnterpriseMember> SomeMembers()
{
    const char* names[][2] = {{"Ann Lee", "ann@example.com"}, {"Ben Okafor", "ben.okafor@example.com"}, {"Cid", "cid@example.com"}};
    std::vector<TEnterpriseMember> out;
    qint32 id = 101;
    for (const auto& n : names) {
        TEnterpriseMember m;
        m.FName = QString::fromLatin1(n[0]);
        m.FEmail = QString::fromLatin1(n[1]);
        m.FRole = id == 101 ? erOwner : erMember;
        m.FID = id++;
        out.push_back(m);
    }
    return out;
}

// The member picker with the team's members in its rows, as it lists them once they came.
QWidget* MemberPickerView(LayoutCheckTest& T)
{
    auto* d = new TFrm_EnterpriseSelectMemberDlg(T.W());
    for (const TEnterpriseMember& m : SomeMembers()) {
        auto* row = new TMemberListBoxItem(d->Lst_Members);
        row->SetItemType(itMember);
        row->SetMemberInfo(m);
    }
    return Shown(d);
}

QWidget* ProjectContributorsView(LayoutCheckTest& T)
{
    auto* d = new TFrm_EnterpriseProjectContributors(T.W());
    d->RefreshMemberList(SomeMembers());
    return Shown(d);
}

QWidget* MemberManagerView(LayoutCheckTest& T)
{
    auto* d = new TFrm_EnterpriseMemberManager(T.W());
    d->Presenter()->Model()->RefreshMemberList(SomeMembers());
    d->InitMemberList(SomeMembers());
    return Shown(d);
}

std::vector<TEnterpriseGroupInfo> SomeGroups() { return {{1, QStringLiteral("Design")}, {2, QStringLiteral("Research")}}; }

// A library's sharing dialog whose service answers with the members shared with.
class TShareWithSomeMembers : public TFrm_LibraryShareDlg {
public:
    TShareWithSomeMembers(QWidget* AOwner, bool AByEmail)
        : TFrm_LibraryShareDlg(AOwner, MessageTexts[msgShare], QStringLiteral("Buttons"), AByEmail)
    {
        TLibraryShareService service;
        service.GetMembers = [](QObject*, TLibraryShareService::TMembers ASuccess, TLibraryShareService::TFail) {
            ASuccess(SomeMembers());
        };
        SetService(service);
        RequestMembers();
    }
};

// The team's project list with two projects in its rows, as they come once the list it
// asks for on showing answered (here without a service: the rows are put in then).
QWidget* TeamProjectListView(LayoutCheckTest& T)
{
    auto* d = new TFormTeamProjectList(T.W());
    d->show();
    if (!testsupport::waitUntil([d] { return !d->IsBusy(); }, 20000))
        return nullptr;
    for (const char* title : {"Shop app", "Onboarding flow with a rather long project name"}) {
        auto info = std::make_unique<TProjectInfo>();
        info->FID = QString::fromLatin1(title).left(4);
        info->FTitle = QString::fromLatin1(title);
        info->FLastUpdatTime = QDateTime(QDate(2026, 3, 4), QTime(10, 30));
        auto* item = new QListWidgetItem(d->Lst_Project);
        auto* row = new TFrameProjectItemRender(d->Lst_Project);
        row->SetProjectInfo(std::move(info));
        item->setSizeHint(QSize(row->minimumSizeHint().width(), 44));
        d->Lst_Project->setItemWidget(item, row);
    }
    return d;
}

QWidget* CloudProjectInfoView(LayoutCheckTest& T)
{
    auto* d = new TFrm_CloudProjectInfoDlg(T.W(), new TCloudProjectNet(T.W()));
    d->SetProjectName(QStringLiteral("Canvas"));
    d->SetIsDemo(true);
    return Shown(d);
}

QWidget* ProjectPasteView(LayoutCheckTest& T)
{
    auto* tree = T.W()->findChild<TWireProjectTree*>();
    if (!tree)
        return nullptr;
    return Shown(new TFrmProjectPaste(T.W(), TClipboardType::CtCut, tree));
}

QWidget* MultiImageView(LayoutCheckTest& T)
{
    QStringList pictures;
    for (int i = 0; i < 3; ++i) {
        QImage picture(120 + 20 * i, 90, QImage::Format_ARGB32);
        picture.fill(QColor::fromHsv(i * 90, 160, 220));
        const QString path = QDir(QDir::tempPath()).filePath(QStringLiteral("layout-picture-%1.png").arg(i));
        picture.save(path);
        pictures << path;
    }
    auto* d = new TForm_MultiImgSelected(T.W());
    d->SetImgList(pictures);
    d->SetItemIndex(0);
    return Shown(d);
}

QWidget* LanguageStringErrorView(LayoutCheckTest& T)
{
    auto* d = new TFrmLanguageStringError(T.W());
    d->SetErrorText(QStringLiteral("MobilePreview\r\nWebServerScanQRCode\r\nEnterpriseSelectMemberTitle"));
    return Shown(d);
}

QWidget* InteractionSetView(LayoutCheckTest& T)
{
    auto* d = new TFrm_InteractionSet(T.W());
    d->SetCom(T.Root()->GetComByID(QStringLiteral("B1"), true), T.Root()->GetComByID(QStringLiteral("B2"), true));
    return Shown(d);
}

// The phone preview's card over the window, showing the code to scan.
QWidget* PhonePreviewCardView(LayoutCheckTest& T)
{
    auto* card = T.W()->findChild<TFrameLocalWebServer*>(QString(), Qt::FindDirectChildrenOnly);
    if (!card)
        card = new TFrameLocalWebServer(T.W());
    card->UpdateWebServerStatus(TLocalWebServerStatus::lwLaunchSuccess, QString());
    card->QRCode()->SetText(QStringLiteral("http://192.168.1.20:8080/Zx81q/mobilepreview"));
    card->move(card->RestingPos());
    card->show();
    card->raise();
    return card;
}

// The upload dialog once its sign-in failed (no service here): the form, after the
// message about the failure was answered.
QWidget* UploadView(LayoutCheckTest& T)
{
    auto* d = new TForm_UploadVexo(T.W());
    d->SetProjectManager(T.W()->Parts().ProjectManager);
    testsupport::OnModal([](QDialog* AMessage) { AMessage->reject(); });
    d->show();
    auto* wait = d->findChild<QWidget*>(QStringLiteral("Lay_Wait"));
    if (!wait || !testsupport::waitUntil([wait] { return !wait->isVisible(); }, 20000))
        return nullptr;
    return d;
}

// The page's note beside the running prototype.
QWidget* PageRemarkView(LayoutCheckTest& T)
{
    auto* remark = T.W()->findChild<TFrm_PageRemark*>(QString(), Qt::FindDirectChildrenOnly);
    if (!remark)
        remark = new TFrm_PageRemark(T.W());
    remark->SetText(QStringLiteral("Sign-up page: the user types an address and a password twice."));
    remark->setGeometry(T.W()->width() - TFrm_PageRemark::KWidth - 20, 80, TFrm_PageRemark::KWidth, 360);
    remark->show();
    remark->raise();
    return remark;
}

// The page's note in the flow chart's remark area.
QWidget* FlowChartRemarkView(LayoutCheckTest& T)
{
    auto* area = T.W()->findChild<QWidget*>(QStringLiteral("LayoutRemarkArea"), Qt::FindDirectChildrenOnly);
    if (!area) {
        area = new QWidget(T.W());
        area->setObjectName(QStringLiteral("LayoutRemarkArea"));
        auto* presenter = new TFlowChartPageRemarkPresenter(area);
        presenter->CreateBinding(area);
        presenter->SetPageRemarkText(QStringLiteral("Shows the basket and the way to pay."));
    }
    area->setGeometry(40, 80, 300, 240);
    area->show();
    area->raise();
    return area;
}

// The whole window with the page open.
QWidget* MainWindow(LayoutCheckTest& T)
{
    return T.W();
}

const TLayoutCase KCases[] = {
    {"MainWindow", MainWindow},
    {"PageInspector", PageView},
    {"EveryKindPage", EveryKindPage},
    {"ComponentInspector", ComponentView},
    {"LabelInspector", LabelView},
    {"InspectorAfterStylePanel", AfterStylePanel},
    {"NewStyleLibrary", [](LayoutCheckTest& T) { return LayoutCheckTest::Show<TFormComStyleLibraryInfo>(T.W()); }},
    {"StyleLibraryManager", [](LayoutCheckTest& T) { return LayoutCheckTest::Show<TFormComStyleLibrarys>(T.W()); }},
    {"Settings", [](LayoutCheckTest& T) { return LayoutCheckTest::Show<TFrmAppSetting>(T.W()); }},
    {"NewProject", [](LayoutCheckTest& T) { return LayoutCheckTest::Show<TFrm_NewProject2>(T.W()); }},
    {"NewTemplatePage", [](LayoutCheckTest& T) { return LayoutCheckTest::Show<TFrm_NewTemplatePage>(T.W()); }},
    {"NewPageOfALink", [](LayoutCheckTest& T) { return LayoutCheckTest::Show<TFrm_CreateNewPageWithLink>(T.W()); }},
    {"ErrorFeedback", [](LayoutCheckTest& T) { return LayoutCheckTest::Show<TFrm_ErrorFeedback>(T.W()); }},
    {"FindAndReplace", [](LayoutCheckTest& T) { return LayoutCheckTest::Show<TFrm_TextSearchAndReplace>(T.W()); }},
    {"ProjectHistory", [](LayoutCheckTest& T) { return LayoutCheckTest::Show<TFrmProjectHistory>(T.W()); }},
    {"CleanBackups", [](LayoutCheckTest& T) { return LayoutCheckTest::Show<TFrmCleanBackup>(T.W()); }},
    {"BackupSizeAlert", [](LayoutCheckTest& T) { return LayoutCheckTest::Show<TFrmCheckAlert>(T.W()); }},
    {"About", [](LayoutCheckTest& T) { return LayoutCheckTest::Show<TFrm_About>(T.W()); }},
    {"UserFeedback", [](LayoutCheckTest& T) { return LayoutCheckTest::Show<TFrm_UserFeedback>(T.W()); }},
    {"PageErrorHint", [](LayoutCheckTest& T) { return LayoutCheckTest::Show<TFrmPageErrorHint>(T.W()); }},
    {"ShortcutList", [](LayoutCheckTest& T) { return LayoutCheckTest::Show<TFrm_ShortCuts>(T.W()); }},
    {"AddLibrary", [](LayoutCheckTest& T) { return LayoutCheckTest::Show<TFrm_AddLibDlg>(T.W()); }},
    {"AddComponentToLibrary", [](LayoutCheckTest& T) { return LayoutCheckTest::Show<TFrm_AddComToLibDlg>(T.W()); }},
    {"LibraryManager", [](LayoutCheckTest& T) { return LayoutCheckTest::Show<TFrm_UserLibManagerDlg>(T.W()); }},
    {"ImportImage", [](LayoutCheckTest& T) { return LayoutCheckTest::Show<TFrm_ImportImage>(T.W()); }},
    {"FlowChartSettings", [](LayoutCheckTest& T) { return LayoutCheckTest::Show<TFrm_FlowChartSetting>(T.W()); }},
    {"Alert", AlertView},
    {"PromptAgain", PromptAgainView},
    {"Input", [](LayoutCheckTest& T) { return LayoutCheckTest::Show<TFrm_Input>(T.W()); }},
    {"Confirm", [](LayoutCheckTest& T) { return LayoutCheckTest::Show<TFrm_ConfirmDlg>(T.W()); }},
    {"RenameProject", [](LayoutCheckTest& T) { return LayoutCheckTest::Show<TFrm_ProjectRenameDlg>(T.W()); }},
    {"NetworkProxy", [](LayoutCheckTest& T) { return LayoutCheckTest::Show<TFrmNetworkProxy>(T.W()); }},
    {"PhonePreviewSettings", [](LayoutCheckTest& T) { return LayoutCheckTest::Show<TFrm_WebPreviewSetting>(T.W()); }},
    {"ExportTree", [](LayoutCheckTest& T) { return LayoutCheckTest::Show<TFrm_ExportTree>(T.W()); }},
    {"ExportImages", [](LayoutCheckTest& T) { return LayoutCheckTest::Show<TFrm_ExportImage>(T.W()); }},
    {"ExportApp", [](LayoutCheckTest& T) { return LayoutCheckTest::Show<TFrmExportApp>(T.W()); }},
    {"ExportHtml", [](LayoutCheckTest& T) { return LayoutCheckTest::Show<TFrm_ExportHtml>(T.W(), T.W()->Parts().ProjectManager); }},
    {"ProjectContributors", ProjectContributorsView},
    {"ProjectMembers", [](LayoutCheckTest& T) { return LayoutCheckTest::Show<TFrm_EnterpriseContributorsDlg>(T.W()); }},
    {"AddContributor", [](LayoutCheckTest& T) { return LayoutCheckTest::Show<TFrm_EnterpriseAddContributorDlg>(T.W()); }},
    {"MemberPicker", MemberPickerView},
    {"PublishAndShare", [](LayoutCheckTest& T) { return Shown(NewPublishAndShare(T.W(), T.W()->Parts().ProjectManager)); }},
    {"FirstUpload", [](LayoutCheckTest& T) { return Shown(NewFirstUpload(T.W(), T.File())); }},
    {"TeamFirstUpload", [](LayoutCheckTest& T) { return Shown(NewTeamFirstUpload(T.W())); }},
    {"TeamMembers", MemberManagerView},
    {"AddTeamMember", [](LayoutCheckTest& T) { return Shown(new TFrm_EnterpriseAddMemberDlg(SomeGroups(), T.W())); }},
    {"InviteTeamMember", [](LayoutCheckTest& T) { return LayoutCheckTest::Show<TFormInviteMember>(T.W()); }},
    {"TeamGroups", [](LayoutCheckTest& T) { return LayoutCheckTest::Show<TFrm_EnterpriseGroupInfoDlg>(T.W()); }},
    {"TeamInfo", [](LayoutCheckTest& T) { return LayoutCheckTest::Show<TFrm_EnterpriseCompanyInfoDlg>(T.W()); }},
    {"SetContributorName", [](LayoutCheckTest& T) { return LayoutCheckTest::Show<TFormSetContributorName>(T.W()); }},
    {"ShareLibraryByEmail", [](LayoutCheckTest& T) { return Shown(new TShareWithSomeMembers(T.W(), true)); }},
    {"ShareLibrary", [](LayoutCheckTest& T) { return Shown(new TShareWithSomeMembers(T.W(), false)); }},
    {"ShareTeamLibrary",
     [](LayoutCheckTest& T) { return Shown(new TFrm_EnterpriseLibShareDlg(T.W(), QStringLiteral("L1"), QStringLiteral("Buttons"))); }},
    {"ShareTeamStyles",
     [](LayoutCheckTest& T) {
         TLibraryRec lib;
         lib.ID = QStringLiteral("S1");
         lib.LibID = QStringLiteral("S1");
         lib.Name = QStringLiteral("Brand styles");
         return Shown(new TFrm_EnterpriseStyleShareDlg(T.W(), lib));
     }},
    {"TeamProjects", TeamProjectListView},
    {"TeamProjectRevisions",
     [](LayoutCheckTest& T) {
         auto* d = new TFormTeamProjectRevisions(T.W());
         d->SetProjectName(QStringLiteral("Canvas"));
         d->SetIsDemo(true);
         return Shown(d);
     }},
    {"ForceDownloadTips", [](LayoutCheckTest& T) { return LayoutCheckTest::Show<TFormForceDownloadTips>(T.W()); }},
    {"TeamSync",
     [](LayoutCheckTest& T) {
         auto* d = new TFrm_EnterpriseSyncDlg(T.W());
         d->SetSyncState(TEnterpriseSyncState::ssSync);
         d->SetProjectName(QStringLiteral("Canvas"));
         return Shown(d);
     }},
    {"CloudProjects",
     [](LayoutCheckTest& T) { return Shown(new TFrm_CloudProjects(T.W(), new TCloudProjectsManager)); }},
    {"CloudProjectInfo", CloudProjectInfoView},
    {"ShareOptions",
     [](LayoutCheckTest& T) {
         auto* d = new TForm_ShareOptions(T.W());
         d->SetProjectManager(T.W()->Parts().ProjectManager);
         return Shown(d);
     }},
    {"SharePassword", [](LayoutCheckTest& T) { return LayoutCheckTest::Show<TForm_SetSharePassword>(T.W()); }},
    {"SendReview", [](LayoutCheckTest& T) { return LayoutCheckTest::Show<TForm_SendReview>(T.W()); }},
    {"Upload", UploadView},
    {"Welcome", [](LayoutCheckTest& T) { return LayoutCheckTest::Show<TFormWelcome1>(T.W()); }},
    {"SignInOrRegister", [](LayoutCheckTest& T) { return LayoutCheckTest::Show<TFrm_EnterpriseLoginRegister>(T.W()); }},
    {"UserInfo", [](LayoutCheckTest& T) { return LayoutCheckTest::Show<TFormUserInfo1>(T.W()); }},
    {"NickName",
     [](LayoutCheckTest& T) {
         auto* d = new TFormNickName(T.W());
         d->SetNickName(QStringLiteral("Ann Lee"));
         return Shown(d);
     }},
    {"AbnormalAccount",
     [](LayoutCheckTest& T) {
         auto* d = new TFormAbnormalAccount1(T.W());
         d->SetAlertText(MessageTexts[msgAssetErrorByImageMissing]);
         return Shown(d);
     }},
    {"DownloadPhoneApp",
     [](LayoutCheckTest& T) { return Shown(new TForm_DownloadApp(T.W(), T.W()->Parts().ProjectManager, {})); }},
    {"PhonePreviewCard", PhonePreviewCardView, nullptr, true},
    {"PhonePreviewCardAfterASave",
     [](LayoutCheckTest& T) {
         auto* card = static_cast<TFrameLocalWebServer*>(PhonePreviewCardView(T));
         card->NotifyRefresh();
         return static_cast<QWidget*>(card);
     },
     nullptr, true},
    {"WeChat", [](LayoutCheckTest& T) { return LayoutCheckTest::Show<TFrm_WireWechat>(T.W()); }},
    {"NewSection", [](LayoutCheckTest& T) { return LayoutCheckTest::Show<TForm_NewSection>(T.W()); }},
    {"MultiImageSelect", MultiImageView},
    {"ColourSelector",
     [](LayoutCheckTest& T) {
         // The colours of the selected button in its rows of swatches.
         auto* d = new TForm_ColorSelector(T.W());
         d->SetSelCom(T.Root()->GetComByID(QStringLiteral("B1"), true));
         return Shown(d);
     }},
    {"TemplateUpload", [](LayoutCheckTest& T) { return LayoutCheckTest::Show<TFrm_TemplateUpload>(T.W()); }},
    {"ProjectExamples", [](LayoutCheckTest& T) { return LayoutCheckTest::Show<TFrm_ProjectExamples>(T.W()); }},
    {"InteractionSet", InteractionSetView},
    {"PublicLibraries", [](LayoutCheckTest& T) { return LayoutCheckTest::Show<TFrm_PublicLibManagerDlg>(T.W()); }},
    {"ProjectPaste", ProjectPasteView},
    {"LanguageStringError", LanguageStringErrorView},
    {"PageRemark", PageRemarkView, nullptr, true},
    {"FlowChartRemark", FlowChartRemarkView},
};

// The page inspector on its own at the width the inspector column has on a large screen:
// every row fits, nothing scrolls sideways, the Apply button shows whole.
class PageInspectorWidthTest : public MainWindowTest {};

TEST_F(PageInspectorWidthTest, EveryRowFitsTheColumnWithoutScrollingSideways)
{
    for (const int width : {259, 320}) {
        QWidget column;
        column.setObjectName(QStringLiteral("Column"));
        auto* layout = new QVBoxLayout(&column);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* panel = new TFrame_PageProperty(&column);
        layout->addWidget(panel);
        column.resize(width, 640);
        column.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&column));
        QApplication::processEvents();
        const QStringList faults = testsupport::LayoutFaults(&column);
        EXPECT_TRUE(faults.isEmpty()) << width << " px:\n  " << faults.join(QStringLiteral("\n  ")).toStdString();
        // Nothing of Apply is clipped away by the scrolled panel around it.
        EXPECT_EQ(panel->Btn_Apply->visibleRegion().boundingRect(), panel->Btn_Apply->rect()) << width << " px";
    }
}

// The column headers of the team's project list show their names whole, or cut with an
// ellipsis and named whole by their hint, in the English texts and in longer ones.
class ProjectListHeaderTest : public MainWindowTest {};

TEST_F(ProjectListHeaderTest, ColumnHeadersAreWholeOrMarked)
{
    for (const bool longer : {false, true}) {
        std::unique_ptr<TLongTexts> texts = longer ? std::make_unique<TLongTexts>() : nullptr;
        TFormTeamProjectList list;
        list.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
        QWidget* head = list.findChild<QWidget*>(QStringLiteral("Lay_Head"));
        ASSERT_NE(head, nullptr);
        int named = 0;
        for (QLabel* label : head->findChildren<QLabel*>()) {
            if (label->text().isEmpty())
                continue;
            ++named;
            const bool whole = label->fontMetrics().horizontalAdvance(label->text()) <= label->contentsRect().width();
            EXPECT_TRUE(whole) << "\"" << label->text().toStdString() << "\" is cut by its column";
            if (!longer) {
                EXPECT_FALSE(label->text().endsWith(QChar(0x2026))) << "the English name fits: " << label->text().toStdString();
            }
            if (label->text().endsWith(QChar(0x2026)))
                EXPECT_TRUE(label->toolTip().startsWith(label->text().chopped(1))) << label->text().toStdString();
            else
                EXPECT_TRUE(label->toolTip().isEmpty() || label->toolTip() == label->text());
        }
        EXPECT_EQ(named, 8) << (longer ? "longer texts" : "English");
        if (!longer) {
            const QStringList faults = testsupport::LayoutFaults(head);
            for (const QString& fault : faults)
                EXPECT_FALSE(fault.contains(QStringLiteral("cuts its text"))) << fault.toStdString();
        }
    }
}

// The library dialogs keep room between their controls and their edges (a control at the
// very edge of a dialog looks cramped).
class LibraryDialogRoomTest : public MainWindowTest {};

TEST_F(LibraryDialogRoomTest, ControlsKeepRoomFromTheDialogsEdges)
{
    TFrm_AddLibDlg library;
    TFrm_AddComToLibDlg component;
    for (TFrm_Dialog* d : std::initializer_list<TFrm_Dialog*>{&library, &component}) {
        d->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(d));
        for (const QString& fault : testsupport::EdgeRoomFaults(d->ContentArea()))
            ADD_FAILURE() << d->objectName().toStdString() << " " << fault.toStdString();
        d->hide();
    }
}

// "Publish and share" and the dialogs of a first upload (personal and team) keep the same
// room between their controls and their edges, in the English texts and in longer ones.
class PublishDialogRoomTest : public CanvasWindowTest {};

TEST_F(PublishDialogRoomTest, ControlsKeepRoomFromTheDialogsEdges)
{
    OpenPageWith(QString());
    for (const bool longer : {false, true}) {
        std::unique_ptr<TLongTexts> texts = longer ? std::make_unique<TLongTexts>() : nullptr;
        const std::pair<const char*, std::unique_ptr<TFrm_Dialog>> dialogs[] = {
            {"Publish and share", std::unique_ptr<TFrm_Dialog>(NewPublishAndShare(W(), W()->Parts().ProjectManager))},
            {"first upload", std::unique_ptr<TFrm_Dialog>(NewFirstUpload(W(), FFile))},
            {"team first upload", std::unique_ptr<TFrm_Dialog>(NewTeamFirstUpload(W()))}};
        for (const auto& [name, d] : dialogs) {
            d->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(d.get()));
            QApplication::processEvents();
            for (const QString& fault : testsupport::EdgeRoomFaults(d->ContentArea()))
                ADD_FAILURE() << name << (longer ? " (longer texts) " : " ") << fault.toStdString();
            // The screens the dialogs must fit are the layout run's; this one is the test's own.
            for (const QString& fault : testsupport::LayoutFaults(d.get()))
                if (!fault.contains(QStringLiteral("reaches past the screen")))
                    ADD_FAILURE() << name << (longer ? " (longer texts) " : " ") << fault.toStdString();
            d->hide();
        }
    }
}

// The layout check itself: each fixture shows a fault the check must name, and the same
// fixture mended shows none of that kind.
struct TCheckFixture {
    const char* Name;
    // Builds the fixture into the window, faulty or mended.
    std::function<void(QWidget* AWindow, bool AFaulty)> Build;
    // What the check says of the fault.
    const char* Says;
};

// A list "Members" of one row whose widget "MemberRow" holds a tick box, AMargin from the
// row's left: the list's item and the row widget.
std::pair<QListWidgetItem*, QWidget*> MemberRowWithTickBox(QWidget* AWindow, int AMargin)
{
    auto* list = new QListWidget(AWindow);
    list->setObjectName(QStringLiteral("Members"));
    list->setGeometry(10, 10, 300, 200);
    auto* item = new QListWidgetItem(list);
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("MemberRow"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(AMargin, 2, 4, 2);
    layout->addWidget(new QCheckBox(QStringLiteral("Ann"), row));
    item->setSizeHint(QSize(200, 30));
    list->setItemWidget(item, row);
    return {item, row};
}

const TCheckFixture KCheckFixtures[] = {
    {"a panel wider than a scrolled area that does not scroll sideways",
     [](QWidget* AWindow, bool AFaulty) {
         auto* area = new QScrollArea(AWindow);
         area->setObjectName(QStringLiteral("Area"));
         area->setGeometry(10, 10, 200, 200);
         area->setWidgetResizable(true);
         area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
         auto* content = new QWidget;
         content->setObjectName(QStringLiteral("Rows"));
         content->setMinimumSize(AFaulty ? 320 : 120, 100);
         area->setWidget(content);
     },
     "is cut by Area"},
    {"a list row widget over the row's own text",
     [](QWidget* AWindow, bool AFaulty) {
         auto* list = new QListWidget(AWindow);
         list->setObjectName(QStringLiteral("Members"));
         list->setGeometry(10, 10, 300, 200);
         auto* item = new QListWidgetItem(AFaulty ? QStringLiteral("Ann") : QString(), list);
         auto* row = new QLabel(QStringLiteral("Ann"));
         row->setObjectName(QStringLiteral("MemberRow"));
         item->setSizeHint(QSize(200, 30));
         list->setItemWidget(item, row);
     },
     "lies over what Members draws itself in its row: its text \"Ann\""},
    {"the view's tick box and the row widget's own in one list row",
     [](QWidget* AWindow, bool AFaulty) {
         QListWidgetItem* item = MemberRowWithTickBox(AWindow, 30).first;
         // A check state has the view draw a box of its own under the row widget.
         if (AFaulty)
             item->setCheckState(Qt::Unchecked);
     },
     "MemberRow: shows 2 tick boxes in one row"},
    {"two tick boxes in one list row widget",
     [](QWidget* AWindow, bool AFaulty) {
         QWidget* row = MemberRowWithTickBox(AWindow, 4).second;
         auto* second = new QCheckBox(row);
         second->setObjectName(QStringLiteral("check"));
         row->layout()->addWidget(second);
         second->setVisible(AFaulty);
     },
     "MemberRow: shows 2 tick boxes in one row"},
    {"two labels of a list row widget drawn over each other",
     [](QWidget* AWindow, bool AFaulty) {
         auto* list = new QListWidget(AWindow);
         list->setGeometry(10, 10, 300, 200);
         auto* item = new QListWidgetItem(list);
         auto* row = new QWidget;
         auto* name = new QLabel(QStringLiteral("Ann"), row);
         name->setObjectName(QStringLiteral("Name"));
         name->setGeometry(4, 4, 120, 20);
         auto* email = new QLabel(QStringLiteral("ann@example.com"), row);
         email->setGeometry(4, AFaulty ? 8 : 26, 120, 20);
         item->setSizeHint(QSize(200, 50));
         list->setItemWidget(item, row);
     },
     "Name \"Ann\": overlaps"},
    {"a label on a dialog's left edge",
     [](QWidget* AWindow, bool AFaulty) {
         auto* label = new QLabel(QStringLiteral("Save to:"), AWindow);
         label->setObjectName(QStringLiteral("Lab_Folder"));
         label->adjustSize();
         label->move(AFaulty ? 0 : 16, 40);
     },
     "Lab_Folder \"Save to:\": touches the dialog's left edge"},
    {"a field and its button on a dialog's right edge",
     [](QWidget* AWindow, bool AFaulty) {
         auto* field = new QLineEdit(QStringLiteral("/home/ann"), AWindow);
         field->setObjectName(QStringLiteral("Edt_Folder"));
         auto* browse = new QPushButton(QStringLiteral("Browse"), AWindow);
         browse->setObjectName(QStringLiteral("Btn_Browse"));
         const int right = AFaulty ? 400 : 384;
         browse->setGeometry(right - 90, 40, 90, 28);
         field->setGeometry(16, 40, right - 90 - 8 - 16, 28);
     },
     "Btn_Browse \"Browse\": touches the dialog's right edge"},
    {"buttons on a dialog's bottom edge",
     [](QWidget* AWindow, bool AFaulty) {
         auto* close = new QPushButton(QStringLiteral("Close"), AWindow);
         close->setObjectName(QStringLiteral("Btn_Close"));
         close->setGeometry(290, AFaulty ? 300 - 28 : 300 - 28 - 16, 90, 28);
     },
     "Btn_Close \"Close\": touches the dialog's bottom edge"},
    {"text on the left border of a dialog's panel",
     [](QWidget* AWindow, bool AFaulty) {
         // A dialog drawn as a panel inside a shadow margin: the panel's border counts.
         auto* panel = new QFrame(AWindow);
         panel->setObjectName(QStringLiteral("RectBack"));
         panel->setGeometry(36, 10, 328, 230);
         auto* text = new QLabel(QStringLiteral("Scan the code with your phone."), panel);
         text->setObjectName(QStringLiteral("Lab_Tip"));
         text->adjustSize();
         text->move(AFaulty ? 0 : 16, 60);
     },
     "Lab_Tip \"Scan the code with your phone.\": touches the dialog's left edge"},
    {"a label cut without a mark",
     [](QWidget* AWindow, bool AFaulty) {
         const QString text = QStringLiteral("A description far longer than its row has room for");
         auto* label = new QLabel(AWindow);
         label->setObjectName(QStringLiteral("Lab_Description"));
         label->setGeometry(16, 40, 120, 20);
         label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
         if (AFaulty) {
             label->setText(text);
         } else {
             label->setText(label->fontMetrics().elidedText(text, Qt::ElideRight, 120));
             label->setToolTip(text);
         }
     },
     "Lab_Description \"A description far longer than its row ha\": cuts its text"},
    {"a dialog whose see-through margin reaches past the screen",
     [](QWidget* AWindow, bool AFaulty) {
         // Its panel stays on the screen; the frame a window manager keeps on it does not.
         AWindow->setAttribute(Qt::WA_TranslucentBackground);
         auto* panel = new QFrame(AWindow);
         panel->setObjectName(QStringLiteral("RectBack"));
         panel->setGeometry(36, 10, 328, 230);
         const QRect area = AWindow->screen()->availableGeometry();
         // Mended, it keeps room for a frame the platform may draw around it.
         AWindow->move(area.right() + 1 - AWindow->width() + (AFaulty ? 30 : -20), area.top() + 20);
     },
     "Window: reaches past the screen"},
    {"a label showing half of its picture",
     [](QWidget* AWindow, bool AFaulty) {
         auto* label = new QLabel(AWindow);
         label->setObjectName(QStringLiteral("Avatar"));
         QPixmap picture(64, 64);
         picture.fill(Qt::darkCyan);
         label->setPixmap(picture);
         label->setGeometry(10, 10, 64, AFaulty ? 32 : 64);
         label->setMinimumSize(0, 0);
         label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
     },
     "Avatar: shows 64x32 of its 64x64 picture"},
};

std::ostream& operator<<(std::ostream& AOut, const TCheckFixture& AFixture) { return AOut << AFixture.Name; }

class LayoutCheckFindsTest : public ::testing::TestWithParam<TCheckFixture> {};

TEST_P(LayoutCheckFindsTest, NamesTheFaultAndNothingOnceMended)
{
    for (const bool faulty : {true, false}) {
        QDialog window;
        window.setObjectName(QStringLiteral("Window"));
        window.resize(400, 300);
        GetParam().Build(&window, faulty);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        QApplication::processEvents();
        const QStringList faults = testsupport::LayoutFaults(&window);
        const QString says = QString::fromUtf8(GetParam().Says);
        const bool named = std::any_of(faults.begin(), faults.end(), [&](const QString& F) { return F.contains(says); });
        EXPECT_EQ(named, faulty) << (faulty ? "faulty" : "mended") << ":\n  "
                                 << faults.join(QStringLiteral("\n  ")).toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, LayoutCheckFindsTest, ::testing::ValuesIn(KCheckFixtures),
                         [](const ::testing::TestParamInfo<TCheckFixture>& AInfo) {
                             std::string name;
                             for (const char c : std::string(AInfo.param.Name))
                                 if (std::isalnum(static_cast<unsigned char>(c)))
                                     name += c;
                             return name;
                         });

// The template and sample lists show their pictures at the size they are drawn, not at
// the list's default icon size.
class TemplatePictureSizeTest : public MainWindowTest {};

TEST_F(TemplatePictureSizeTest, TemplateAndSampleListsShowLargePictures)
{
    const QSize least(120, 150);
    TFrm_NewProject2 project;
    TFrm_NewTemplatePage page;
    TFrm_ProjectExamples samples;
    const std::pair<const char*, QListWidget*> lists[] = {
        {"new project", project.LstTemplate()}, {"page template", page.LstTemplate()}, {"sample", samples.LstExamples()}};
    for (const auto& [name, list] : lists) {
        EXPECT_GE(list->iconSize().width(), least.width()) << name;
        EXPECT_GE(list->iconSize().height(), least.height()) << name;
        // A row holding a picture of the size the thumbnails are drawn shows it that large.
        auto* row = new QListWidgetItem(QIcon(QPixmap::fromImage(TTemplateListItem::PlaceholderPicture())),
                                        QStringLiteral("Row"), list);
        list->window()->resize(900, 700);
        list->window()->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(list->window()));
        EXPECT_GE(list->visualItemRect(row).width(), least.width()) << name;
        EXPECT_GE(list->visualItemRect(row).height(), least.height()) << name;
        list->window()->hide();
    }
}

// A row of the team's project list: every button that shows a character for its picture
// shows one a font has (no blank button).
class TeamProjectRowTest : public MainWindowTest {};

TEST_F(TeamProjectRowTest, EveryActionButtonShowsItsPicture)
{
    TFrameProjectItemRender row;
    row.resize(900, 40);
    row.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&row));
    int buttons = 0;
    for (QPushButton* b : row.findChildren<QPushButton*>()) {
        if (b->text().isEmpty())
            continue;
        ++buttons;
        EXPECT_FALSE(testsupport::TextDrawsNoGlyph(b->text(), b->font()))
            << b->objectName().toStdString() << " (" << b->toolTip().toStdString() << ") shows nothing";
    }
    EXPECT_GE(buttons, 7);
    for (const QString& fault : testsupport::LayoutFaults(&row))
        EXPECT_FALSE(fault.contains(QStringLiteral("shows nothing"))) << fault.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Views, LayoutCheckTest, ::testing::ValuesIn(KCases),
                         [](const ::testing::TestParamInfo<TLayoutCase>& AInfo) {
                             return std::string(AInfo.param.Name);
                         });

} // namespace
