// Page fragments: what an export holds, that a failed export leaves the chosen file, the
// platform and size rules of an import, and hostile fragments refused.
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include "PCommon/Language/UMessageID.h"
#include "PCommon/Pages/UWirePageDocument.h"
#include "PCommon/Pages/UWirePages.h"
#include "PCommon/Pages/UWireProjectFragment.h"
#include "ProjectFilesTestSupport.h"

using namespace pagestest;

namespace {

// The alert objects are made inside the project code where a test can't reach them, so their texts
// are gathered in one list that outlives them. It is shared by the whole program and must be
// cleared between checks.
QStringList& Alerts()
{
    static QStringList texts;
    return texts;
}

class TAlertRecorder : public TProjectDefaultAlert {
public:
    void Alert(const QString& AContent) override { Alerts().append(AContent); }
};

// A new recorder is made on each call, which is why the texts are not kept in the recorder itself.
class TAlertFactory : public TProjectDefaultFactory {
public:
    std::unique_ptr<IProjectAlert> CreateProjectAlert() override { return std::make_unique<TAlertRecorder>(); }
};

// A page tree of no widget whose selection the test sets.
class TSelectionDisplay : public IProjectDisplay {
public:
    // The manager creates its display through the registered creator, so a test steers and reads
    // it through static members. They hold bare pointers to nodes of an open document: set
    // Selection anew for each project, and read LastAdded right after an import.
    static inline QList<TWireAbstractNode*> Selection;
    static inline QList<TWireAbstractNode*> LastAdded;
    static inline int Imports = 0;
    void LoadProject(bool) override {}
    TWireAbstractNode* GetCurrentOpenPage() override { return nullptr; }
    TProjectStatus GetProjectStatus() const override { return TProjectStatus::psNormal; }
    void SetProjectStatus(TProjectStatus) override {}
    void UpdatePageModified(TWireAbstractNode*) override {}
    void BeforeSave() override {}
    void AfterSave() override {}
    void UpdatePageItemIndex() override {}
    void UpdatePageItemTitle(TWireAbstractNode*) override {}
    void UpdateItemLockInfo(TWireAbstractNode*) override {}
    void UpdateLastOpenPage() override {}
    QList<TWireAbstractNode*> GetSelectedPages() const override { return Selection; }
    void AfterImportFragment(TWireAbstractNode*, const QList<TWireAbstractNode*>& AAdded) override
    {
        LastAdded = AAdded;
        ++Imports;
    }
};

// Registers the recording alert, the display and the question handler after the base class has set
// up, and withdraws the handler and the display before the base class tears down. Tests then open
// a project with Open, set the selection and run a fragment operation.
class FragmentTest : public ProjectFilesTest {
protected:
    void SetUp() override
    {
        ProjectFilesTest::SetUp();
        TProjectManagerFactory::RegisterFactoryClass<TAlertFactory>();
        TProjectManager::RegisterDisplayCreators(
            [](TProjectManager*, QWidget*) { return std::make_unique<TSelectionDisplay>(); }, nullptr, nullptr);
        TProjectFragment::TUserInterface ui;
        // Each question is recorded and answered with Answer, which stays true unless a test
        // changes it. The handler captures the fixture, so TearDown has to replace it before the
        // fixture is destroyed.
        ui.AskYesNo = [this](const QString& AText) {
            Questions.append(AText);
            return Answer;
        };
        TProjectFragment::SetUserInterface(ui);
        Alerts().clear();
        TSelectionDisplay::Selection.clear();
        TSelectionDisplay::Imports = 0;
    }
    void TearDown() override
    {
        TProjectFragment::SetUserInterface({});
        TProjectManager::RegisterDisplayCreators(nullptr, nullptr, nullptr);
        ProjectFilesTest::TearDown();
    }

    // Writes the archive into the temporary folder and opens it from there. A failed opening is
    // reported with the alerts gathered so far, but the manager is still returned and the test
    // goes on.
    std::unique_ptr<TProjectManager> Open(const QString& AName, const QByteArray& AArchive)
    {
        auto manager = std::make_unique<TProjectManager>();
        EXPECT_TRUE(manager->OpenProject(nullptr, nullptr, Folder.write(AName, AArchive), false)) << Alerts().join('|').toStdString();
        return manager;
    }
    // Reads a written fragment back through a document of its own, apart from the project that
    // exported it. The document type is set before Open.
    std::unique_ptr<TWireDocument> Read(const QString& APath)
    {
        auto document = std::make_unique<TWireDocument>();
        document->SetDocumentType(TDocumentType::dtFragment);
        document->Open(APath);
        return document;
    }
    // Flattens the tree to two levels so that it can be compared as a list: a page Cart in folder
    // Shop gives "Shop" and then "Shop>Cart". Anything deeper is left out.
    static QStringList Titles(const TWireAbstractNode* AModule)
    {
        QStringList titles;
        for (const TWireAbstractNode* n : AModule->NodeItems()) {
            titles.append(n->Title());
            for (const TWireAbstractNode* c : n->NodeItems())
                titles.append(n->Title() + QLatin1Char('>') + c->Title());
        }
        return titles;
    }

    testsupport::TempFolder Folder;
    QStringList Questions;
    bool Answer = true;
};

TEST_F(FragmentTest, ExportsHoldTheSelectedNodesAndTheMastersTheyUseOnce)
{
    auto manager = Open(QStringLiteral("Demo Shop.wf"), FixtureArchive());
    TWireDocument* document = manager->GetDocument();
    TProjectFragment fragment(manager.get());

    struct TCase {
        const char* Name;
        QList<TWireAbstractNode*> Selection;
        QStringList Tree;
        int Masters;
    };
    // Selecting the main module exports the whole tree. Home brings the master it uses, while Shop
    // and its Cart use none, which gives the counts 1, 0 and 1.
    const TCase cases[] = {
        {"main module alone", {document->MainModule()}, {QStringLiteral("Home"), QStringLiteral("Shop"), QStringLiteral("Shop>Cart")}, 1},
        {"folder", {document->FindNodeByID(fx::Shop)}, {QStringLiteral("Shop"), QStringLiteral("Shop>Cart")}, 0},
        {"page with its master", {document->FindNodeByID(fx::Home)}, {QStringLiteral("Home")}, 1},
    };
    for (const TCase& c : cases) {
        TSelectionDisplay::Selection = c.Selection;
        // The same file is written in every round, so the later exports also replace an existing
        // fragment.
        const QString file = Folder.file(QStringLiteral("out.wz"));
        fragment.ExportFragmentThrowError(file);
        const auto written = Read(file);
        EXPECT_EQ(Titles(written->MainModule()), c.Tree) << c.Name;
        EXPECT_EQ(written->MasterModule()->NodeItems().size(), c.Masters) << c.Name;
        if (c.Masters == 1) {
            EXPECT_NE(written->MasterModule()->FindNodeByID(fx::Header), nullptr) << c.Name << ": masters keep their IDs";
        }
        // Home's old ID must be absent even in the cases that export Home, whereas the master
        // above is found under its old ID.
        EXPECT_EQ(written->FindNodeByID(fx::Home), nullptr) << c.Name << ": pages get new IDs";
        EXPECT_EQ(manager->WorkerStatus(), TWorkerStatus::psNormal);
    }

    // A failed export leaves the chosen file as it was.
    const QString existing = Folder.write(QStringLiteral("keep.wz"), QByteArray("the user's file"));
    // A non-zero result makes the write stage fail, and 0 lets the other stages pass. The fault is
    // not tied to one file, so it is lifted right after the export, before anything else is
    // written.
    SetFileWriteFault([](TFileWriteStage AStage, const QString&) { return AStage == TFileWriteStage::Write ? 28 : 0; });
    EXPECT_ANY_THROW(fragment.ExportFragmentThrowError(existing));
    SetFileWriteFault(nullptr);
    EXPECT_EQ(testsupport::readFile(existing), QByteArray("the user's file"));
    EXPECT_EQ(manager->WorkerStatus(), TWorkerStatus::psNormal);
}

// One exported page is turned into variants that differ in a single attribute, so each outcome can
// be put down to that attribute. The project's orientation is changed too, while the fragments
// stay portrait.
TEST_F(FragmentTest, ImportsFollowThePlatformAndSizeRulesAndRollBackOnRefusal)
{
    // A fragment of the fixture's Home page, written as a tablet, desktop and landscape copy.
    auto source = Open(QStringLiteral("Source.wf"), FixtureArchive());
    TSelectionDisplay::Selection = {source->GetDocument()->FindNodeByID(fx::Home)};
    const QString phone = Folder.file(QStringLiteral("phone.wz"));
    TProjectFragment(source.get()).ExportFragmentThrowError(phone);
    // The source project can be closed here because the fragment is already on disk and the
    // variants are made from that file.
    source.reset();
    // Unpacks the phone fragment, replaces one piece of text in its index and packs it again, for
    // example WtMobile by WtPad. If the text to replace is not found, the copy silently remains a
    // phone fragment.
    const auto variant = [&](const QString& AName, const char* AFrom, const char* ATo) {
        QByteArray bytes = testsupport::readFile(phone);
        TZipArchive zip(bytes, true);
        QByteArray index = zip.Read(IndexEntryName);
        index.replace(AFrom, ATo);
        zip.Write(IndexEntryName, index);
        return Folder.write(AName, zip.Commit());
    };
    const QString tablet = variant(QStringLiteral("tablet.wz"), "platform=\"WtMobile\"", "platform=\"WtPad\"");
    const QString desktop = variant(QStringLiteral("desktop.wz"), "platform=\"WtMobile\"", "platform=\"WtDesktop\"");

    auto target = Open(QStringLiteral("Target.wf"),
                       FixtureArchive([](TEntries& e) { ReplaceIn(e, IndexEntryName, "orientation=\"WoPortrait\"", "orientation=\"WoLandscape\""); }));
    TWireDocument* document = target->GetDocument();
    TProjectFragment fragment(target.get());
    // Imported pages go below the selected node, so the folder's child count shows whether
    // anything was added.
    TSelectionDisplay::Selection = {document->FindNodeByID(fx::Shop)};
    // Both later counts refer to this number: unchanged after the desktop fragment, and one more
    // at the end for the tablet's page.
    const qsizetype before = document->FindNodeByID(fx::Shop)->NodeItems().size();

    // A desktop fragment doesn't fit this mobile project. It is turned down with a single alert
    // that names the platform, and the folder stays as it was.
    fragment.ImportFragment(desktop);
    EXPECT_EQ(document->FindNodeByID(fx::Shop)->NodeItems().size(), before);
    ASSERT_EQ(Alerts().size(), 1);
    EXPECT_TRUE(Alerts().first().contains(QStringLiteral("WtDesktop"))) << Alerts().first().toStdString();

    Alerts().clear();
    // A tablet fragment is accepted by the same mobile project, without an alert.
    fragment.ImportFragment(tablet);
    EXPECT_TRUE(Alerts().isEmpty()) << Alerts().join('|').toStdString();
    ASSERT_EQ(TSelectionDisplay::LastAdded.size(), 1);
    // The cast relies on the added node being a page, and first() on the size asserted just above.
    auto* imported = static_cast<TWirePage*>(TSelectionDisplay::LastAdded.first());
    EXPECT_EQ(imported->ParentNode(), document->FindNodeByID(fx::Shop));
    EXPECT_EQ(imported->Title(), QStringLiteral("Home"));
    // A portrait page in a landscape project takes the project's height as its width.
    EXPECT_EQ(imported->PageDocument()->PageSize().width(), 667);
    // The fragment carries Home's master under its old ID. The target was built from the same
    // fixture and already has that master, so a second one must not appear.
    EXPECT_EQ(document->MasterModule()->NodeItems().size(), 1) << "the project's own master is kept";
    // Where the pages go (asked for both imports), then, for the tablet's, the page size: the
    // target's 375 x 667 turned landscape is not the portrait 375 x 667 of the fragment.
    ASSERT_EQ(Questions.size(), 3);
    EXPECT_EQ(Questions[2], MessageTexts[msgProjectFragmentPageSizeNotEqual]);

    // Only pages and folders take imports; a hostile fragment adds nothing.
    Alerts().clear();
    // The alerts are emptied in every round, so each refused module has to produce exactly one
    // message of its own.
    for (TWireAbstractNode* refused : QList<TWireAbstractNode*>{document->TrashModule(), document->MasterModule()}) {
        Alerts().clear();
        TSelectionDisplay::Selection = {refused};
        fragment.ImportFragment(tablet);
        EXPECT_EQ(Alerts(), QStringList{MessageTexts[msgFragmentImportFailure]});
    }
    Alerts().clear();
    TSelectionDisplay::Selection = {document->FindNodeByID(fx::Shop)};
    // The index comes from the tablet fragment that was accepted above. What is new is the second
    // entry, whose name climbs out of the folder with "../../".
    const QString hostile = Folder.write(QStringLiteral("hostile.wz"),
                                        RawZip({StoredEntry("Main.wfk", EntryOf(testsupport::readFile(tablet), IndexEntryName)),
                                                StoredEntry("../../evil.wfx", "<wireup/>")}));
    fragment.ImportFragment(hostile);
    ASSERT_EQ(Alerts().size(), 1);
    // The one extra child is the tablet's page from before; the refused fragment added none.
    EXPECT_EQ(document->FindNodeByID(fx::Shop)->NodeItems().size(), before + 1);
    EXPECT_FALSE(QFileInfo::exists(Folder.path() + QStringLiteral("/../evil.wfx")));
    EXPECT_EQ(target->WorkerStatus(), TWorkerStatus::psNormal);
}

// The hooks take the place of the dialog, the network and the browser, so the whole upload runs
// inside the call and its results can be read straight afterwards.
TEST_F(FragmentTest, TemplateUploadSendsOneFragmentAndPicturePerPageWithTheirIndex)
{
    auto manager = Open(QStringLiteral("Demo Shop.wf"), FixtureArchive());
    QStringList messages;
    QString uploaded;
    QByteArray zipBytes;
    TTemplateUploadOptions sent;
    // The upload hook reads this variable by reference at the time of the call, so the test can
    // change the reply for a later upload without setting the hooks again.
    int replyCode = 0;
    QString opened;
    TTemplateUpload::THooks hooks;
    hooks.ShowMessage = [&](const QString& AText) { messages.append(AText); };
    // Returning true lets the upload go on, and the title set here has to arrive in the options
    // that are sent.
    hooks.ShowDialog = [](TTemplateUploadOptions& AOptions) {
        AOptions.Title = QStringLiteral("Shop kit");
        return true;
    };
    // The zip must be read before ADone is called, because the file is gone once the upload has
    // finished. Only this copy of its bytes can be checked later.
    hooks.Upload = [&](const QString& AZip, const TTemplateUploadOptions& AOptions, TTemplateUpload::TUploadDone ADone) {
        uploaded = AZip;
        zipBytes = testsupport::readFile(AZip);
        sent = AOptions;
        ADone(AZip, QStringLiteral("http://127.0.0.1/template/view?name=t1"), replyCode, QStringLiteral("refused"));
    };
    hooks.OpenAddress = [&](const QString& AAddress) { opened = AAddress; };
    TTemplateUpload::SetHooks(hooks);

    TTemplateUpload::UploadTemplate(manager.get(), TWireTemplateType::ttPageTemplate);
    EXPECT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();
    EXPECT_EQ(opened, QStringLiteral("http://127.0.0.1/template/view?name=t1"));
    EXPECT_FALSE(QFileInfo::exists(uploaded)) << "the zip goes once it was sent";
    EXPECT_EQ(sent.Title, QStringLiteral("Shop kit"));
    EXPECT_EQ(sent.TemplateType, TWireTemplateType::ttPageTemplate);
    // Home and Cart are counted; the folder Shop is not a page.
    EXPECT_EQ(sent.PageCount, 2);
    EXPECT_EQ(sent.Width, 375);
    // Pages in tree order, each after those below it; trash pages stay out.
    EXPECT_EQ(EntryNamesOf(zipBytes).join(QLatin1Char(' ')),
              (QStringList{QStringLiteral("pages/") + fx::Home + QStringLiteral(".wz"), QStringLiteral("pages/") + fx::Cart + QStringLiteral(".wz"),
                           QStringLiteral("pages/") + fx::Home + QStringLiteral(".png"), QStringLiteral("pages/") + fx::Cart + QStringLiteral(".png"),
                           QStringLiteral("pages/pages.xml"), QStringLiteral("data.wf")})
                  .join(QLatin1Char(' ')));
    const QString index = QString::fromUtf8(EntryOf(zipBytes, QStringLiteral("pages/pages.xml")));
    EXPECT_TRUE(index.contains(QStringLiteral("<pageitem title=\"Cart\" width=\"375\" height=\"667\" filename=\"") + fx::Cart
                               + QStringLiteral(".wz\" thumbfile=\"") + fx::Cart + QStringLiteral(".png\" islandscape=\"False\" />")))
        << index.toStdString();
    // The project goes along as the saved file, byte for byte.
    EXPECT_EQ(EntryOf(zipBytes, QStringLiteral("data.wf")), testsupport::readFile(manager->FileName()));
    // Each page is a fragment of its own: Cart stands at the top level here, although it lies
    // under Shop in the project.
    QByteArray cart = EntryOf(zipBytes, QStringLiteral("pages/") + fx::Cart + QStringLiteral(".wz"));
    TWireDocument page;
    page.SetDocumentType(TDocumentType::dtFragment);
    page.Open(&cart, TDocumentOpenMode::omRead, QString());
    EXPECT_EQ(Titles(page.MainModule()), QStringList{QStringLiteral("Cart")});

    // The hook passes the same address as before, so it is the code alone that decides: 0 opens
    // the address, 7 shows the reply's text and opens nothing.
    replyCode = 7;
    opened.clear();
    TTemplateUpload::UploadTemplate(manager.get(), TWireTemplateType::ttProjectTemplate);
    EXPECT_EQ(messages, QStringList{QStringLiteral("refused")});
    EXPECT_TRUE(opened.isEmpty());

    messages.clear();
    // This project has no file yet, so the upload ends with the request to save. The reply code is
    // still 7, so a call of the upload hook would have added "refused" to the messages.
    TProjectManager unsaved;
    ASSERT_TRUE(unsaved.CreateNew(nullptr, nullptr, TWireProjectParams()));
    TTemplateUpload::UploadTemplate(&unsaved, TWireTemplateType::ttProjectTemplate);
    EXPECT_EQ(messages, QStringList{QStringLiteral("#上传项目前请先保存。")});
    // The hooks refer to local variables of this test and must not be called after it ends.
    TTemplateUpload::SetHooks({});
}

} // namespace
