// The "My Libraries" panel of the left panel, driven by real mouse and key events on the
// shown window: a component added to a library is found in the panel after the window
// starts again and dragged onto a page as one undo step; pictures imported into a library
// come onto the page as images; a damaged library index or component is reported and the
// panel goes on working. Components are renamed in place and deleted with the keys and
// the menu; libraries are created, edited, hidden, exported, deleted and imported through
// the panel's menu and the library manager dialog.
#include "CanvasWindowFixture.h"

#include "Libs/KvComs/KvSearchEdit.h"
#include "Libs/KvComs/UPromptWindows.h"
#include "PCommon/Language/UMessageID.h"
#include "PCommon/Pages/UWireZipArchive.h"
#include "app/FrameLibButtonBar.h"
#include "components/kinds/UWireImages.h"
#include "components/model/UWireGroup.h"
#include "editor/canvas/UUndoManager.h"
#include "libraries/userlibs/FormAddComToLibDlg.h"
#include "libraries/userlibs/FormAddLibDlg.h"
#include "libraries/userlibs/FormUserLibManagerDlg.h"
#include "libraries/userlibs/FrameUserLibItem.h"
#include "libraries/userlibs/FrameUserLibs.h"
#include "libraries/userlibs/UUserLibAssets.h"
#include "libraries/userlibs/UUserLibManager.h"
#include "support/PageDom.h"
#include "support/ToastSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QMenu>
#include <QPlainTextEdit>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <condition_variable>
#include <csignal>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

const QString kControls =
    QStringLiteral(R"(<control controlID="a" controlTypeID="Shape" x="20" y="100" w="80" h="30" zOrder="0"/>)");
const QString kEmail = QStringLiteral("ann@example.org");

class UserLibPanelTest : public CanvasWindowTest {
protected:
    void SetUp() override {}
    void Open() { OpenPageWith(kControls); }
    // The user's library folder, as the window reads it.
    QString GroupFolder() const
    {
        return QDir(FFiles.file(QStringLiteral("user_libs"))).filePath(TWireUserLibGroup::GroupFolderOf(kEmail));
    }
    TFrame_UserLibs* Panel() const { return W()->Parts().UserLibPanel; }
    void OpenMyLibraries()
    {
        QFrame* tab = W()->Parts().LibButtonBar->Tab(TLibType::LtUserLibs);
        QTest::mouseClick(tab, Qt::LeftButton, Qt::NoModifier, tab->rect().center());
        QApplication::processEvents();
    }
    TUserLibComList* OpenList() const { return Panel() ? Panel()->CurrentListBox() : nullptr; }
    QStringList Names(QListWidget* AList) const
    {
        QStringList names;
        for (int i = 0; AList && i < AList->count(); ++i)
            names << AList->item(i)->text();
        return names;
    }
    void DragItemTo(QListWidget* AList, int ARow, const QPointF& AContent)
    {
        QListWidgetItem* item = AList->item(ARow);
        ASSERT_NE(item, nullptr);
        const QPoint target = Area()->viewport()->mapToGlobal(ViewOf(AContent));
        EXPECT_TRUE(DragListItemTo(W(), AList, item, target)) << "the drag started";
    }
    QList<TWireComponent*> Selection() const { return Worker()->ActiveGroup()->SelItems(); }
    // A right click through the window on the component, then the named entry of its menu.
    bool ChooseFromComponentMenu(const QPointF& AAt, const char* AAction)
    {
        return ChooseFromMenu(
            [&] { QTest::mouseClick(W()->windowHandle(), Qt::RightButton, Qt::NoModifier, Area()->viewport()->mapTo(W(), ViewOf(AAt))); },
            QString::fromLatin1(AAction));
    }
    // Answers the add-to-library dialog: a new library (or the one offered) and the name.
    static void AnswerAddToLibrary(const QString& ANewLibrary, const QString& AName)
    {
        auto* timer = new QTimer;
        timer->setInterval(20);
        QObject::connect(timer, &QTimer::timeout, [timer, ANewLibrary, AName] {
            auto* dialog = qobject_cast<TFrm_AddComToLibDlg*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            timer->stop();
            timer->deleteLater();
            if (dialog->Edt_AddUserLibName->isVisible())
                QTest::keyClicks(dialog->Edt_AddUserLibName, ANewLibrary);
            QTest::keyClick(dialog->Edt_Name, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(dialog->Edt_Name, AName);
            QTest::mouseClick(dialog->Btn_Yes, Qt::LeftButton);
        });
        timer->start();
    }
    // Pictures imported through the panel's menu, the file dialog answering with AFiles.
    bool ImportThroughMenu(const QStringList& AFiles)
    {
        UserLibManager().PictureChooser = [AFiles](QWidget*) { return AFiles; };
        return ChooseFromMenu([&] { QTest::mouseClick(Panel()->MenuButton(), Qt::LeftButton); },
                              QStringLiteral("MenuItem_ImportImages"));
    }
    // Runs AAnswer on the next modal dialog of the class T, from the event loop it runs in.
    template <class T>
    static void WhenModal(std::function<void(T*)> AAnswer)
    {
        auto* timer = new QTimer;
        timer->setInterval(20);
        QObject::connect(timer, &QTimer::timeout, [timer, AAnswer] {
            auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible())
                return;
            timer->stop();
            timer->deleteLater();
            AAnswer(dialog);
        });
        timer->start();
    }
    bool ChooseFromLibraryMenu(const char* AAction)
    {
        return ChooseFromMenu([&] { QTest::mouseClick(Panel()->MenuButton(), Qt::LeftButton); }, QString::fromLatin1(AAction));
    }
    // A right click on the grid's item, then the entry of the component menu.
    bool ChooseFromItemMenu(QListWidget* AList, int ARow, const char* AAction)
    {
        const QPoint at = AList->visualItemRect(AList->item(ARow)).center();
        return ChooseFromMenu(
            [&] { QTest::mouseClick(W()->windowHandle(), Qt::RightButton, Qt::NoModifier, AList->viewport()->mapTo(W(), at)); },
            QString::fromLatin1(AAction));
    }
    void ClickItem(QListWidget* AList, int ARow, Qt::KeyboardModifiers AModifiers = Qt::NoModifier)
    {
        QTest::mouseClick(AList->viewport(), Qt::LeftButton, AModifiers, AList->visualItemRect(AList->item(ARow)).center());
        QApplication::processEvents();
    }
    int RowOf(QListWidget* AList, const QString& AName) const
    {
        for (int i = 0; AList && i < AList->count(); ++i)
            if (AList->item(i)->text() == AName)
                return i;
        return -1;
    }
    QStringList DrawerTitles() const
    {
        QStringList titles;
        for (TWireDrawerItem* item : Panel()->Drawer()->Items())
            titles << item->TitleText();
        return titles;
    }
    // Libraries of the signed-in user with the shapes named, made before the window starts.
    QStringList MakeOwnLibrary(const QString& AName, const QStringList& AComs, const QString& AOwner = kEmail)
    {
        TWireUserLibGroup group(GroupFolder());
        group.OwnerEmail = AOwner;
        group.OwnerID = QStringLiteral("0");
        TWireUserLibAsset* lib = MakeLibrary(group, AName);
        QStringList sheets;
        for (const QString& com : AComs)
            sheets << lib->Add(ShapeEntry(com, com))->SheetFile();
        return sheets;
    }
    // A library made on disk before the window starts, as an earlier run left it.
    TWireUserLibAsset* MakeLibrary(TWireUserLibGroup& AGroup, const QString& AName)
    {
        TWireUserLibAsset* lib = AGroup.CreateLib(AName, QString());
        EXPECT_NE(lib, nullptr);
        return lib;
    }
    static TWireUserLibComAssetEntry ShapeEntry(const QString& AName, const QString& AID)
    {
        TWireUserLibComAssetEntry e;
        e.Name = AName;
        e.Source = QStringLiteral(R"(<ComponentLib version="5.3" minAllowVersion="5.3" platform="WtWeb">)"
                                  R"(<control controlID="%1" controlTypeID="Shape" x="300" y="300" w="50" h="40" zOrder="0"/>)"
                                  R"(</ComponentLib>)")
                       .arg(AID);
        e.Thumb = QImage(100, 100, QImage::Format_ARGB32);
        e.Thumb.fill(Qt::blue);
        return e;
    }
};

TEST_F(UserLibPanelTest, AnAddedComponentIsListedAfterARestartAndDragsOntoThePageAsOneStep)
{
    Open();
    Click({60, 115});
    AnswerAddToLibrary(QStringLiteral("Mine"), QStringLiteral("Box"));
    ASSERT_TRUE(ChooseFromComponentMenu({60, 115}, "Act_AddComToUserlib"));
    // The panel comes up open on the library that took it.
    EXPECT_EQ(W()->Parts().CurrentLibType, TLibType::LtUserLibs);
    ASSERT_NE(Panel(), nullptr);
    EXPECT_TRUE(Panel()->isVisible());
    ASSERT_EQ(Panel()->Drawer()->Items().size(), 1);
    EXPECT_EQ(Panel()->Drawer()->Items().first()->TitleText(), "Mine");
    EXPECT_EQ(Names(OpenList()), QStringList{"Box"});

    // The window starts again: the library is read from the disk.
    ASSERT_TRUE(W()->Projects()->CloseProject(false));
    FWindow.reset();
    UserLibManager().SetRootFolder(FFiles.file(QStringLiteral("user_libs")));
    StartWindow();
    ASSERT_FALSE(OpenNewProject(QStringLiteral("Again.wf")).isEmpty());
    FocusPage();
    OpenMyLibraries();
    ASSERT_NE(Panel(), nullptr);
    ASSERT_TRUE(Panel()->isVisible());
    TUserLibComList* list = OpenList();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(Names(list), QStringList{"Box"});
    EXPECT_FALSE(list->item(0)->icon().isNull()) << "the thumbnail shows";

    const QString empty = PageDom(Worker());
    const int steps = Steps();
    DragItemTo(list, 0, QPointF(200, 220));
    ASSERT_EQ(Selection().size(), 1);
    TWireComponent* placed = Selection().first();
    EXPECT_EQ(placed->TypeID(), "Shape");
    EXPECT_EQ(QPointF(placed->X(), placed->Y()), QPointF(200, 220));
    EXPECT_EQ(QSizeF(placed->Width(), placed->Height()), QSizeF(80, 30));
    EXPECT_EQ(Steps(), steps + 1);
    const QString dropped = PageDom(Worker());
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(DomDifference(empty, PageDom(Worker())).toStdString(), "");
    Key(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(DomDifference(dropped, PageDom(Worker())).toStdString(), "");

    // A double click places it near the top left, also as one step.
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->visualItemRect(list->item(0)).center());
    QApplication::processEvents();
    ASSERT_EQ(Selection().size(), 1);
    EXPECT_EQ(QPointF(Selection().first()->X(), Selection().first()->Y()), QPointF(12, 12));
    EXPECT_EQ(Steps(), steps + 2);

    // Found by typing in the panel's search box and chosen with the keys.
    TKvSearchEdit* search = Panel()->SearchEdit();
    search->setFocus();
    QTest::keyClicks(search, QStringLiteral("bo"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return search->SearchResults().size() == 1; }));
    QTest::keyClick(search, Qt::Key_Down);
    QTest::keyClick(search, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(Steps(), steps + 3);
    EXPECT_EQ(Root()->Count(), 3);
}

TEST_F(UserLibPanelTest, PicturesImportedIntoALibraryLeaveThePageAsItWasAndDropAsImages)
{
    {
        TWireUserLibGroup group(GroupFolder());
        MakeLibrary(group, QStringLiteral("Pictures"));
    }
    Open();
    OpenMyLibraries();
    ASSERT_NE(Panel(), nullptr);
    ASSERT_NE(OpenList(), nullptr);
    QImage picture(40, 30, QImage::Format_ARGB32);
    picture.fill(Qt::green);
    const QString file = FFiles.file(QStringLiteral("photo.v2.png"));
    ASSERT_TRUE(picture.save(file));

    // More than 100 pictures at once are refused whole.
    QStringList many;
    for (int i = 0; i < 101; ++i)
        many << file;
    QString refusal;
    AnswerNextBox(&refusal, "BtnOk");
    ASSERT_TRUE(ImportThroughMenu(many));
    ASSERT_TRUE(testsupport::waitUntil([&] { return !refusal.isEmpty(); }));
    EXPECT_TRUE(refusal.contains("no more than 100")) << refusal.toStdString();
    EXPECT_EQ(OpenList()->count(), 0);

    const QString page = PageDom(Worker());
    const int steps = Steps();
    ASSERT_TRUE(ImportThroughMenu({file}));
    ASSERT_TRUE(testsupport::waitUntil([&] { return OpenList() && OpenList()->count() == 1; }));
    // Named after the file without its last extension; the page keeps nothing of it.
    EXPECT_EQ(Names(OpenList()), QStringList{"photo.v2"});
    EXPECT_EQ(DomDifference(page, PageDom(Worker())).toStdString(), "");
    EXPECT_EQ(Steps(), steps);
    // The library keeps its own copy of the picture.
    TWireUserLibComAsset* com = TFrame_UserLibs::ComAssetOfItem(OpenList()->item(0));
    ASSERT_NE(com, nullptr);
    QFile sheet(com->SheetFile());
    ASSERT_TRUE(sheet.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(sheet.readAll());
    EXPECT_TRUE(text.contains("<URL>images/")) << text.toStdString();
    QFile::remove(file);

    DragItemTo(OpenList(), 0, QPointF(150, 160));
    ASSERT_EQ(Selection().size(), 1);
    auto* image = qobject_cast<TWireImage*>(Selection().first());
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(QPointF(image->X(), image->Y()), QPointF(150, 160));
    EXPECT_EQ(QSizeF(image->Width(), image->Height()), QSizeF(40, 30));
    // The page has a copy of its own, not the library's file.
    EXPECT_FALSE(image->URL().startsWith(GroupFolder())) << image->URL().toStdString();
    EXPECT_TRUE(QFile::exists(image->URL())) << image->URL().toStdString();
    EXPECT_EQ(Steps(), steps + 1);
    // The file dialog and the wait window took the activation; the user comes back.
    ASSERT_TRUE(ActivateAnew(W()));
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(DomDifference(page, PageDom(Worker())).toStdString(), "");
}

TEST_F(UserLibPanelTest, AFullLibraryStopsAnImportBeforeTheNextPicture)
{
    {
        TWireUserLibGroup group(GroupFolder());
        TWireUserLibAsset* lib = MakeLibrary(group, QStringLiteral("Full"));
        const TWireUserLibAsset::TAddBatch batch(lib);
        for (int i = 0; i < TWireUserLibAsset::kMaxComs - 1; ++i)
            ASSERT_NE(lib->Add(ShapeEntry(QStringLiteral("S%1").arg(i), QStringLiteral("s"))), nullptr);
    }
    Open();
    OpenMyLibraries();
    ASSERT_NE(OpenList(), nullptr);
    ASSERT_EQ(OpenList()->count(), TWireUserLibAsset::kMaxComs - 1);
    QImage picture(10, 10, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    const QString file = FFiles.file(QStringLiteral("dot.png"));
    ASSERT_TRUE(picture.save(file));
    QString full;
    AnswerNextBox(&full, "BtnOk");
    ASSERT_TRUE(ImportThroughMenu({file, file, file}));
    ASSERT_TRUE(testsupport::waitUntil([&] { return !full.isEmpty(); }));
    EXPECT_TRUE(full.contains("No more than 500")) << full.toStdString();
    ASSERT_TRUE(testsupport::waitUntil([&] { return OpenList() && OpenList()->count() == TWireUserLibAsset::kMaxComs; }));
}

TEST_F(UserLibPanelTest, ADamagedLibraryIndexIsReportedAndThePanelGoesOnWorking)
{
    QDir().mkpath(GroupFolder());
    {
        QFile index(QDir(GroupFolder()).filePath(QStringLiteral("index.xml")));
        ASSERT_TRUE(index.open(QIODevice::WriteOnly));
        index.write("<libs><lib id=");
    }
    QString report;
    AnswerNextBox(&report, "BtnOk");
    Open();
    ASSERT_TRUE(testsupport::waitUntil([&] { return !report.isEmpty(); }));
    EXPECT_TRUE(report.contains("could not be read")) << report.toStdString();
    const QStringList backups = QDir(GroupFolder()).entryList({QStringLiteral("Index_*.xml")});
    ASSERT_EQ(backups.size(), 1);
    EXPECT_TRUE(report.contains(backups.first())) << report.toStdString();

    OpenMyLibraries();
    ASSERT_NE(Panel(), nullptr);
    ASSERT_TRUE(Panel()->isVisible());
    EXPECT_EQ(Panel()->Drawer()->Items().size(), 0);
    // Adding works on the fresh list.
    Click({60, 115});
    AnswerAddToLibrary(QStringLiteral("Fresh"), QStringLiteral("Box"));
    ASSERT_TRUE(ChooseFromComponentMenu({60, 115}, "Act_AddComToUserlib"));
    EXPECT_EQ(Names(OpenList()), QStringList{"Box"});
}

TEST_F(UserLibPanelTest, ADamagedOrVanishedComponentIsReportedAndChangesNothing)
{
    QString damagedSheet, goneSheet;
    {
        TWireUserLibGroup group(GroupFolder());
        TWireUserLibAsset* lib = MakeLibrary(group, QStringLiteral("Mixed"));
        damagedSheet = lib->Add(ShapeEntry(QStringLiteral("Broken"), QStringLiteral("x")))->SheetFile();
        goneSheet = lib->Add(ShapeEntry(QStringLiteral("Gone"), QStringLiteral("y")))->SheetFile();
        lib->Add(ShapeEntry(QStringLiteral("Fine"), QStringLiteral("z")));
    }
    Open();
    OpenMyLibraries();
    TUserLibComList* list = OpenList();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count(), 3);
    // Broken after the panel listed them: one sheet garbled, one deleted.
    {
        QFile f(damagedSheet);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<ComponentLib><control");
    }
    ASSERT_TRUE(QFile::remove(goneSheet));
    const QString page = PageDom(Worker());
    const int steps = Steps();
    const struct {
        const char* Name;
        const char* Said;
    } cases[] = {{"Broken", "is damaged"}, {"Gone", "has been deleted"}};
    for (const auto& c : cases) {
        int row = -1;
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i)->text() == QLatin1String(c.Name))
                row = i;
        ASSERT_GE(row, 0) << c.Name;
        QString said;
        AnswerNextBox(&said, "BtnOk");
        DragItemTo(list, row, QPointF(200, 200));
        ASSERT_TRUE(testsupport::waitUntil([&] { return !said.isEmpty(); })) << c.Name;
        EXPECT_TRUE(said.contains(c.Said) && said.contains(c.Name)) << said.toStdString();
        EXPECT_EQ(DomDifference(page, PageDom(Worker())).toStdString(), "") << c.Name;
        EXPECT_EQ(Steps(), steps) << c.Name;
    }
    // The sound one still drops.
    int fine = -1;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->text() == QLatin1String("Fine"))
            fine = i;
    ASSERT_GE(fine, 0);
    DragItemTo(list, fine, QPointF(200, 200));
    EXPECT_EQ(Steps(), steps + 1);
    ASSERT_EQ(Selection().size(), 1);
    EXPECT_EQ(QSizeF(Selection().first()->Width(), Selection().first()->Height()), QSizeF(50, 40));
}

TEST_F(UserLibPanelTest, ComponentsAreRenamedInPlaceAndDeletedWithTheKeysAndTheMenu)
{
    const QStringList sheets = MakeOwnLibrary(QStringLiteral("Mine"), {"Alpha", "Beta", "Gamma", "Delta"});
    Open();
    OpenMyLibraries();
    TUserLibComList* list = OpenList();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count(), 4);
    const int page = Steps();

    // F2 opens the editor on the item; Enter applies the trimmed name a moment later.
    ClickItem(list, RowOf(list, "Alpha"));
    QTest::keyClick(list, Qt::Key_F2);
    QLineEdit* edit = Panel()->RenameEdit();
    ASSERT_TRUE(edit->isVisible());
    EXPECT_EQ(edit->text(), "Alpha");
    EXPECT_EQ(edit->selectedText(), "Alpha");
    QTest::keyClicks(edit, QStringLiteral("  First "));
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_FALSE(edit->isVisible());
    ASSERT_TRUE(testsupport::waitUntil([&] { return RowOf(OpenList(), "First") >= 0; }));
    list = OpenList();
    EXPECT_EQ(RowOf(list, "Alpha"), -1);
    EXPECT_FALSE(QFileInfo::exists(sheets.at(0))) << "the component moved to a new identity";

    // Escape leaves the name; so does the same name with blanks around it.
    ClickItem(list, RowOf(list, "Beta"));
    QTest::keyClick(list, Qt::Key_F2);
    QTest::keyClicks(edit, QStringLiteral("Nope"));
    QTest::keyClick(edit, Qt::Key_Escape);
    ClickItem(list, RowOf(list, "Beta"));
    QTest::keyClick(list, Qt::Key_F2);
    QTest::keyClicks(edit, QStringLiteral("Beta  "));
    QTest::keyClick(edit, Qt::Key_Return);
    QTest::qWait(40);
    EXPECT_TRUE(QFileInfo::exists(sheets.at(1))) << "nothing was renamed";
    EXPECT_EQ(RowOf(OpenList(), "Nope"), -1);

    // Through the menu, the name applied when the editor loses the focus.
    list = OpenList();
    ClickItem(list, RowOf(list, "Gamma"));
    ASSERT_TRUE(ChooseFromItemMenu(list, RowOf(list, "Gamma"), "MenuItem_RenameLibCom"));
    ASSERT_TRUE(edit->isVisible());
    QTest::keyClicks(edit, QStringLiteral("Third"));
    Panel()->SearchEdit()->setFocus();
    ASSERT_TRUE(testsupport::waitUntil([&] { return RowOf(OpenList(), "Third") >= 0; }));

    // Two selected: F2 does nothing, Delete removes both without a question (and leaves
    // the component selected on the page alone).
    Click({60, 115});
    ASSERT_EQ(Selection().size(), 1);
    const QString pageBefore = PageDom(Worker());
    list = OpenList();
    ClickItem(list, RowOf(list, "Beta"));
    ClickItem(list, RowOf(list, "Delta"), Qt::ControlModifier);
    ASSERT_EQ(list->selectedItems().size(), 2);
    QTest::keyClick(list, Qt::Key_F2);
    EXPECT_FALSE(edit->isVisible());
    QTest::keyClick(list, Qt::Key_Delete);
    ASSERT_TRUE(testsupport::waitUntil([&] { return OpenList() && OpenList()->count() == 2; }));
    EXPECT_EQ(Names(OpenList()).size(), 2);
    EXPECT_FALSE(QFileInfo::exists(sheets.at(1)));
    EXPECT_FALSE(QFileInfo::exists(sheets.at(3)));
    EXPECT_EQ(DomDifference(pageBefore, PageDom(Worker())).toStdString(), "");

    // The menu's Delete on one item.
    list = OpenList();
    ClickItem(list, RowOf(list, "Third"));
    ASSERT_TRUE(ChooseFromItemMenu(list, RowOf(list, "Third"), "MenuItem_DeleteLibCom"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return OpenList() && OpenList()->count() == 1; }));
    EXPECT_EQ(Names(OpenList()), QStringList{"First"});
    EXPECT_EQ(Steps(), page) << "the page's history is not touched";

    // What is left reads back so after a restart of the libraries.
    TWireUserLibGroup again(GroupFolder());
    again.Load();
    ASSERT_EQ(again.ShowUserLibList().size(), 1);
    ASSERT_EQ(again.ShowUserLibList().first()->AssetList().size(), 1u);
    EXPECT_EQ(again.ShowUserLibList().first()->AssetList().front()->Info.Name, "First");
}

TEST_F(UserLibPanelTest, KeysDoNothingInALibraryOfSomeoneElse)
{
    const QStringList sheets = MakeOwnLibrary(QStringLiteral("Theirs"), {"Kept"}, QStringLiteral("bo@example.org"));
    Open();
    OpenMyLibraries();
    TUserLibComList* list = OpenList();
    ASSERT_NE(list, nullptr);
    ClickItem(list, 0);
    QTest::keyClick(list, Qt::Key_F2);
    EXPECT_FALSE(Panel()->RenameEdit()->isVisible());
    QTest::keyClick(list, Qt::Key_Delete);
    QTest::qWait(30);
    EXPECT_TRUE(QFileInfo::exists(sheets.first()));
    EXPECT_EQ(Names(OpenList()), QStringList{"Kept"});
}

TEST_F(UserLibPanelTest, ALibraryIsCreatedEditedAndHiddenFromThePanelMenu)
{
    Open();
    OpenMyLibraries();
    ASSERT_NE(Panel(), nullptr);
    QImage thumb(300, 200, QImage::Format_ARGB32);
    thumb.fill(Qt::yellow);
    const QString thumbFile = FFiles.file(QStringLiteral("cover.png"));
    ASSERT_TRUE(thumb.save(thumbFile));
    UserLibManager().FileChooser = [thumbFile](TWireUserLibManager::TFileChoice AKind, const QString&) {
        return AKind == TWireUserLibManager::TFileChoice::fcThumbnail ? thumbFile : QString();
    };

    bool refused = false, callout = false, answered = false;
    WhenModal<TFrm_AddLibDlg>([&](TFrm_AddLibDlg* ADialog) {
        // Dots and blanks only are refused in place.
        QTest::keyClicks(ADialog->Edt_Name, QStringLiteral("v1.2"));
        refused = !ADialog->Btn_Yes->isEnabled();
        callout = ADialog->Lbl_PopupContent->isVisible();
        ADialog->Edt_Name->selectAll();
        QTest::keyClicks(ADialog->Edt_Name, QStringLiteral("   "));
        refused = refused && !ADialog->Btn_Yes->isEnabled() && !ADialog->Lbl_PopupContent->isVisible();
        ADialog->Edt_Name->selectAll();
        QTest::keyClicks(ADialog->Edt_Name, QStringLiteral("Forms"));
        QTest::mouseClick(ADialog->Memo_Description, Qt::LeftButton);
        QTest::keyClicks(ADialog->Memo_Description, QStringLiteral("Sign-in forms"));
        QTest::mouseClick(ADialog->Img_Thumb, Qt::LeftButton);
        answered = ADialog->IsThumbMotified();
        QTest::mouseClick(ADialog->Btn_Yes, Qt::LeftButton);
    });
    ASSERT_TRUE(ChooseFromLibraryMenu("MenuItem_CreateNewLib"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return Panel()->Drawer() && Panel()->Drawer()->Items().size() == 1; }));
    EXPECT_TRUE(refused);
    EXPECT_TRUE(callout);
    EXPECT_TRUE(answered);
    EXPECT_EQ(DrawerTitles(), QStringList{"Forms"});
    TWireUserLibAsset* lib = Panel()->OpenLibrary();
    ASSERT_NE(lib, nullptr) << "the new library is open";
    EXPECT_EQ(lib->Info.Description, "Sign-in forms");
    // The picked picture, made square.
    EXPECT_EQ(QImage(lib->GetThumbFile()).size(), QSize(TFrm_AddLibDlg::kThumbSide, TFrm_AddLibDlg::kThumbSide));

    // Edited: confirming without a change changes nothing, a new name renames it.
    WhenModal<TFrm_AddLibDlg>([](TFrm_AddLibDlg* ADialog) { QTest::keyClick(ADialog->Edt_Name, Qt::Key_Return); });
    ASSERT_TRUE(ChooseFromLibraryMenu("MenuItem_EditLibInfo"));
    EXPECT_FALSE(lib->Info.IsThumbMotified);
    QString shownName;
    WhenModal<TFrm_AddLibDlg>([&](TFrm_AddLibDlg* ADialog) {
        shownName = ADialog->Edt_Name->text();
        ADialog->Edt_Name->selectAll();
        QTest::keyClicks(ADialog->Edt_Name, QStringLiteral("Auth forms"));
        QTest::keyClick(ADialog->Edt_Name, Qt::Key_Return);
    });
    ASSERT_TRUE(ChooseFromLibraryMenu("MenuItem_EditLibInfo"));
    EXPECT_EQ(shownName, "Forms");
    ASSERT_TRUE(testsupport::waitUntil([&] { return DrawerTitles() == QStringList{"Auth forms"}; }));
    // A new thumbnail alone is a change too.
    WhenModal<TFrm_AddLibDlg>([](TFrm_AddLibDlg* ADialog) {
        QTest::mouseClick(ADialog->Img_Thumb, Qt::LeftButton);
        QTest::mouseClick(ADialog->Btn_Yes, Qt::LeftButton);
    });
    ASSERT_TRUE(ChooseFromLibraryMenu("MenuItem_EditLibInfo"));
    EXPECT_TRUE(lib->Info.IsThumbMotified);

    // Hidden from the panel.
    ASSERT_TRUE(ChooseFromLibraryMenu("MenuItem_DisplayLib"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return Panel()->Drawer()->Items().isEmpty(); }));
    TWireUserLibGroup again(GroupFolder());
    again.Load();
    ASSERT_EQ(again.UserLibList().size(), 1);
    EXPECT_EQ(again.UserLibList().first()->Info.Name, "Auth forms");
    EXPECT_FALSE(again.UserLibList().first()->Info.IsShow);
}

TEST_F(UserLibPanelTest, TheManagerDialogShowsExportsAndDeletesLibrariesAndAnExportImportsAgain)
{
    MakeOwnLibrary(QStringLiteral("Alpha"), {"One", "Two"});
    MakeOwnLibrary(QStringLiteral("Beta"), {"Three"});
    MakeOwnLibrary(QStringLiteral("Gamma"), {});
    Open();
    OpenMyLibraries();
    ASSERT_EQ(DrawerTitles(), (QStringList{"Alpha", "Beta", "Gamma"}));
    const QString exported = FFiles.file(QStringLiteral("out/Alpha copy"));
    QDir().mkpath(FFiles.file(QStringLiteral("out")));
    QString proposed;
    UserLibManager().FileChooser = [&](TWireUserLibManager::TFileChoice AKind, const QString& AProposed) {
        if (AKind == TWireUserLibManager::TFileChoice::fcExportLib) {
            proposed = AProposed;
            return exported;
        }
        return AKind == TWireUserLibManager::TFileChoice::fcImportLib ? exported + QStringLiteral(".wfl") : QString();
    };

    // Synchronising and the public libraries are offered.
    auto* sync = Panel()->findChild<QToolButton*>(QStringLiteral("Btn_Sync"));
    ASSERT_NE(sync, nullptr);
    EXPECT_TRUE(sync->isEnabled());
    auto* subscribe = Panel()->findChild<QToolButton*>(QStringLiteral("Btn_Subscribe"));
    ASSERT_NE(subscribe, nullptr);
    EXPECT_TRUE(subscribe->isEnabled());
    EXPECT_EQ(subscribe->toolTip(), MessageTexts[msgUserLibDownloadPublicLibs]);
    QStringList rowsBefore, rowsAfter;
    QString question;
    bool hiddenInPanel = false, uploadOffered = false;
    WhenModal<TFrm_UserLibManagerDlg>([&](TFrm_UserLibManagerDlg* ADialog) {
        for (TFrame_UserLibItem* row : ADialog->Rows())
            rowsBefore << row->objectName() + QLatin1Char('=') + row->Lab_Name->text();
        TFrame_UserLibItem* alpha = ADialog->Rows().at(0);
        uploadOffered = alpha->Btn_Publish->isVisible() && alpha->Btn_Publish->isEnabled() && alpha->Btn_Edit->isVisible()
            && alpha->Btn_Export->isVisible() && alpha->Btn_Delete->isEnabled() && !alpha->Btn_Sync->isVisible();
        // Hiding Beta takes it out of the panel at once.
        TFrame_UserLibItem* beta = ADialog->Rows().at(1);
        QTest::mouseClick(beta->Chk_LibShow, Qt::LeftButton);
        hiddenInPanel = DrawerTitles() == QStringList{"Alpha", "Gamma"};
        // Exported under the name the user gives; the library's name is proposed.
        QTest::mouseClick(ADialog->Rows().at(0)->Btn_Export, Qt::LeftButton);
        // Alpha deleted after the question: the rows below move up and are renamed.
        AnswerBoxOver(TFrm_UserLibManagerDlg::staticMetaObject, &question, "BtnYes");
        QTest::mouseClick(ADialog->Rows().at(0)->Btn_Delete, Qt::LeftButton);
        QApplication::processEvents();
        for (TFrame_UserLibItem* row : ADialog->Rows())
            rowsAfter << row->objectName() + QLatin1Char('=') + row->Lab_Name->text();
        QTest::mouseClick(ADialog->Btn_Cancel, Qt::LeftButton);
    });
    QTest::mouseClick(Panel()->ManagerButton(), Qt::LeftButton);
    ASSERT_TRUE(testsupport::waitUntil([&] { return !rowsAfter.isEmpty(); }));
    EXPECT_EQ(rowsBefore, (QStringList{"Item_0=Alpha", "Item_1=Beta", "Item_2=Gamma"}));
    EXPECT_TRUE(hiddenInPanel);
    EXPECT_TRUE(uploadOffered);
    EXPECT_EQ(proposed, "Alpha.wfl");
    EXPECT_TRUE(question.contains("delete this library")) << question.toStdString();
    EXPECT_EQ(rowsAfter, (QStringList{"Item_0=Beta", "Item_1=Gamma"}));
    ASSERT_TRUE(testsupport::waitUntil([&] { return DrawerTitles() == QStringList{"Gamma"}; }));
    ASSERT_TRUE(QFileInfo::exists(exported + QStringLiteral(".wfl")));

    // The exported file comes back as a library of its own, named after the file.
    ASSERT_TRUE(ChooseFromLibraryMenu("MenuItem_ImportExistLibs"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return DrawerTitles() == QStringList{"Alpha copy", "Gamma"}; }));
    ASSERT_NE(Panel()->OpenLibrary(), nullptr);
    EXPECT_EQ(Panel()->OpenLibrary()->Info.Name, "Alpha copy");
    EXPECT_EQ(Names(OpenList()).size(), 2);
    // A damaged file is refused and changes nothing.
    QFile damaged(exported + QStringLiteral(".wfl"));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write("not a library");
    damaged.close();
    const QStringList files = QDir(GroupFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    // The refusal is told in a toast over the active window: the user is back in it after
    // the manager dialog (the offscreen desktop hands the activation back only so).
    ASSERT_TRUE(ActivateAnew(W()));
    testsupport::ClearToasts();
    ASSERT_TRUE(ChooseFromLibraryMenu("MenuItem_ImportExistLibs"));
    QStringList toasts;
    EXPECT_TRUE(testsupport::waitUntil([&] {
        toasts.clear();
        for (const testsupport::TToastSeen& t : testsupport::ShownToasts())
            toasts << t.Text;
        return toasts.contains("File corrupted, failed to import.");
    })) << toasts.join('|').toStdString();
    EXPECT_EQ(DrawerTitles(), (QStringList{"Alpha copy", "Gamma"}));
    EXPECT_EQ(QDir(GroupFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), files);

    // The imported library's components drop onto the page.
    ASSERT_NE(Panel()->OpenLibrary(), nullptr);
    const int steps = Steps();
    DragItemTo(OpenList(), 0, QPointF(200, 200));
    EXPECT_EQ(Steps(), steps + 1);
}

// A library file is read, checked and unpacked on a worker: the window goes on with its
// events under the wait window meanwhile. The file is a pipe that the test fills only
// once it saw the wait window from the window's own event loop; an import on the window's
// thread would sit in the read with the window frozen until the test gave up waiting.
// A file that lacks a component's sheet is refused with a message that names it.
TEST_F(UserLibPanelTest, ALibraryFileImportsWhileTheWindowGoesOnAndAnIncompleteOneIsRefusedByName)
{
    MakeOwnLibrary(QStringLiteral("Alpha"), {"One", "Two"});
    QByteArray bytes;
    QString twoSheet;
    {
        TWireUserLibGroup group(GroupFolder());
        group.Load();
        ASSERT_EQ(group.UserLibList().size(), 1);
        TWireUserLibAsset* alpha = group.UserLibList().first();
        for (const auto& com : alpha->AssetList())
            if (com->Info.Name == "Two")
                twoSheet = com->Info.ID + QStringLiteral(".xml");
        const QString exported = FFiles.file(QStringLiteral("alpha.wfl"));
        ASSERT_TRUE(group.ExportLib(alpha->Info.ID, exported));
        QFile f(exported);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        bytes = f.readAll();
    }
    ASSERT_FALSE(twoSheet.isEmpty());
    const QString piped = FFiles.file(QStringLiteral("Piped.wfl"));
    const QByteArray pipePath = QFile::encodeName(piped);
    ASSERT_EQ(::mkfifo(pipePath.constData(), 0600), 0);
    Open();
    OpenMyLibraries();
    ASSERT_EQ(DrawerTitles(), QStringList{"Alpha"});
    QString chosen = piped;
    UserLibManager().FileChooser = [&chosen](TWireUserLibManager::TFileChoice AKind, const QString&) {
        return AKind == TWireUserLibManager::TFileChoice::fcImportLib ? chosen : QString();
    };
    const auto waitWindow = []() -> TFullScreenAlertWindow* {
        for (QWidget* w : QApplication::allWidgets())
            if (auto* wait = qobject_cast<TFullScreenAlertWindow*>(w); wait && wait->isVisible())
                return wait;
        return nullptr;
    };

    std::mutex lock;
    std::condition_variable seen;
    bool waitSeen = false;
    QString prompt, detail;
    // Fires only while the window's event loop turns.
    QTimer watch;
    watch.setInterval(10);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (TFullScreenAlertWindow* wait = waitWindow()) {
            prompt = wait->InfoTitle()->text();
            detail = wait->PromptDetail()->text();
            watch.stop();
            {
                const std::lock_guard<std::mutex> hold(lock);
                waitSeen = true;
            }
            seen.notify_all();
        }
    });
    watch.start();
    std::thread writer([&] {
        // A reader gone early must fail the write, not end the process.
        sigset_t pipeSignal;
        sigemptyset(&pipeSignal);
        sigaddset(&pipeSignal, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);
        {
            std::unique_lock<std::mutex> hold(lock);
            seen.wait_for(hold, std::chrono::seconds(30), [&] { return waitSeen; });
        }
        // Opens once the import has the pipe open for reading (or gives up after a while).
        int fd = -1;
        for (int tries = 0; fd < 0 && tries < 6000; ++tries) {
            fd = ::open(pipePath.constData(), O_WRONLY | O_NONBLOCK);
            if (fd < 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (fd < 0)
            return;
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        for (qsizetype done = 0; done < bytes.size();) {
            const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
            if (n <= 0)
                break;
            done += n;
        }
        ::close(fd);
    });
    testsupport::ClearToasts();
    const bool chose = ChooseFromLibraryMenu("MenuItem_ImportExistLibs");
    const bool imported = testsupport::waitUntil([&] { return DrawerTitles() == QStringList{"Alpha", "Piped"}; }, 60000);
    writer.join();
    ASSERT_TRUE(chose);
    EXPECT_TRUE(waitSeen) << "the window ran its events while the file was read";
    EXPECT_EQ(prompt, "Importing the library...");
    EXPECT_EQ(detail, "Piped.wfl");
    ASSERT_TRUE(imported);
    EXPECT_EQ(waitWindow(), nullptr);
    ASSERT_NE(Panel()->OpenLibrary(), nullptr);
    EXPECT_EQ(Panel()->OpenLibrary()->Info.Name, "Piped");
    EXPECT_EQ(Names(OpenList()).size(), 2);
    EXPECT_TRUE(testsupport::waitUntil([] {
        const QList<testsupport::TToastSeen> toasts = testsupport::ShownToasts();
        return !toasts.isEmpty() && toasts.first().Text == "Library import complete.";
    }));

    // Without the sheet of "Two" the file is refused as a whole, with a message naming it.
    {
        TZipArchive zip(bytes, true);
        zip.Remove(twoSheet);
        const QByteArray lacking = zip.Commit();
        chosen = FFiles.write(QStringLiteral("Lacking.wfl"), lacking);
    }
    const QStringList files = QDir(GroupFolder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    QString message;
    AnswerNextBox(&message, "BtnOk");
    ASSERT_TRUE(ChooseFromLibraryMenu("MenuItem_ImportExistLibs"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return !message.isEmpty(); }, 30000));
    EXPECT_TRUE(message.contains("lacks the component \"Two\"")) << message.toStdString();
    EXPECT_EQ(DrawerTitles(), (QStringList{"Alpha", "Piped"}));
    EXPECT_EQ(QDir(GroupFolder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), files);
}

} // namespace
