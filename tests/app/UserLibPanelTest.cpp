// The "My Libraries" panel of the left panel, driven by real mouse and key events on the
// shown window: a component added to a library is found in the panel after the window
// starts again and dragged onto a page as one undo step; pictures imported into a library
// come onto the page as images; a damaged library index or component is reported and the
// panel goes on working.
#include "CanvasWindowFixture.h"

#include "Libs/KvComs/KvSearchEdit.h"
#include "app/FrameLibButtonBar.h"
#include "components/kinds/UWireImages.h"
#include "components/model/UWireGroup.h"
#include "editor/canvas/UUndoManager.h"
#include "libraries/userlibs/FormAddComToLibDlg.h"
#include "libraries/userlibs/FrameUserLibs.h"
#include "libraries/userlibs/UUserLibAssets.h"
#include "libraries/userlibs/UUserLibManager.h"
#include "support/PageDom.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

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
    TFrame_UserLibs* Panel() const { return W()->UserLibPanel(); }
    void OpenMyLibraries()
    {
        QFrame* tab = W()->LibButtonBar()->Tab(TLibType::LtUserLibs);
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

} // namespace

TEST_F(UserLibPanelTest, AnAddedComponentIsListedAfterARestartAndDragsOntoThePageAsOneStep)
{
    Open();
    Click({60, 115});
    AnswerAddToLibrary(QStringLiteral("Mine"), QStringLiteral("Box"));
    ASSERT_TRUE(ChooseFromComponentMenu({60, 115}, "Act_AddComToUserlib"));
    // The panel comes up open on the library that took it.
    EXPECT_EQ(W()->CurrentLibType(), TLibType::LtUserLibs);
    ASSERT_NE(Panel(), nullptr);
    EXPECT_TRUE(Panel()->isVisible());
    ASSERT_EQ(Panel()->Drawer()->Items().size(), 1);
    EXPECT_EQ(Panel()->Drawer()->Items().first()->TitleText(), "Mine");
    EXPECT_EQ(Names(OpenList()), QStringList{"Box"});

    // The window starts again: the library is read from the disk.
    ASSERT_TRUE(W()->CloseProject(false));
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
