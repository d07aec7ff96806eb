// The style panel in the window's property column: a style saved from one button by a
// click on the add tile, applied by a click to two selected buttons as one undo step, and
// still listed after a restart.
#include "CanvasWindowFixture.h"

#include "Tavren/Tavren.AppFolders.h"
#include "editor/inspector/UPropPanelContainer.h"
#include "libraries/styles/UComStyleLibrarysManager.h"
#include "libraries/styles/View.ComStyleLibrary.h"
#include "libraries/styles/View.ComStyleLibraryList.h"
#include "support/LayoutCheck.h"
#include "Libs/KvComs/KvElidedLabel.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

namespace {

const char* const KLongDescription =
    "Buttons, labels and inputs in the colours of the team, for every screen of the shop and the app";

QString ButtonXml(const QString& AID, int AX, quint32 AColor, int AZ)
{
    return QStringLiteral(R"(<control controlID="%1" controlTypeID="Button" x="%2" y="40" w="90" h="30" zOrder="%4">)"
                          R"(<color>%3</color><radius>2</radius></control>)")
        .arg(AID)
        .arg(AX)
        .arg(AColor)
        .arg(AZ);
}

class StylePanelWindowTest : public CanvasWindowTest {
protected:
    void SetUp() override
    {
        QDir(GetComStyleLibrarysFolder() + UserFolderKey(QStringLiteral("ann@example.org"))).removeRecursively();
        GetAppOption()->GetComStyleLibrary()->GetLastUsedLibrary()->Clear();
        OpenPageWith(ButtonXml(QStringLiteral("B1"), 20, 0xFF2E8B57u, 0) + ButtonXml(QStringLiteral("B2"), 160, 0xFF000000u, 1)
                     + ButtonXml(QStringLiteral("B3"), 300, 0xFF000000u, 2));
    }
    TFrameComStyleLibrary* Panel() const
    {
        return dynamic_cast<TFrameComStyleLibrary*>(W()->Parts().PropContainer->ComStylePanel());
    }
    QPointF CenterOf(const QString& AID) const { return Bounds(AID).center(); }
    void ClickTile(QListWidgetItem* AItem)
    {
        QListWidget* list = Panel()->StyleList();
        list->scrollToItem(AItem);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->visualItemRect(AItem).center());
        QApplication::processEvents();
    }
    QList<QListWidgetItem*> StyleTiles() const
    {
        QList<QListWidgetItem*> tiles;
        QListWidget* list = Panel()->StyleList();
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i) != Panel()->AddItem())
                tiles << list->item(i);
        return tiles;
    }
    quint32 ColorOf(const QString& AID) const { return Com(AID)->GetComponentPropValue(QStringLiteral("Color")).toUInt(); }
};

TEST_F(StylePanelWindowTest, SaveAStyleApplyItToTwoButtonsInOneStepAndFindItAfterARestart)
{
    ASSERT_NE(Panel(), nullptr);

    // One button selected: its type's (empty) styles and the add tile.
    Click(CenterOf(QStringLiteral("B1")));
    ASSERT_TRUE(Panel()->isVisibleTo(W()));
    ASSERT_EQ(Root()->SelItems().size(), 1);
    EXPECT_EQ(Panel()->ComTypeID(), QStringLiteral("Button"));
    ASSERT_NE(Panel()->AddItem(), nullptr);
    EXPECT_FALSE(Panel()->AddItem()->isHidden());
    EXPECT_TRUE(StyleTiles().isEmpty());
    EXPECT_EQ(Panel()->LibraryCombo()->currentText(), QStringLiteral("Default style library"));

    ClickTile(Panel()->AddItem());
    ASSERT_EQ(StyleTiles().size(), 1);
    const TComStyleEntry* saved = Panel()->StyleOf(StyleTiles().first());
    ASSERT_NE(saved, nullptr);
    EXPECT_TRUE(QFile::exists(saved->FileName()));
    EXPECT_FALSE(StyleTiles().first()->icon().isNull());

    // Two buttons: no add tile; a click on the style changes both in one step.
    Click(CenterOf(QStringLiteral("B2")));
    Click(CenterOf(QStringLiteral("B3")), Qt::ShiftModifier);
    ASSERT_EQ(Root()->SelItems().size(), 2);
    EXPECT_TRUE(Panel()->AddItem()->isHidden());
    ASSERT_EQ(StyleTiles().size(), 1);
    CheckUndoRedo("apply style", [&] { ClickTile(StyleTiles().first()); });
    EXPECT_EQ(ColorOf(QStringLiteral("B2")), 0xFF2E8B57u);
    EXPECT_EQ(ColorOf(QStringLiteral("B3")), 0xFF2E8B57u);

    SaveAndReopenEqual();

    // A restart: the window and the libraries' manager made anew.
    ASSERT_TRUE(W()->Projects()->CloseProject(false));
    FWindow.reset();
    TComStyleLibraryManager::FreeInstance();
    // The running-instances service of the first start stays registered.
    SignIn();
    StartWindow();
    W()->OpenProjectFromFile(FFile, true);
    ASSERT_TRUE(Worker());
    FocusPage();
    Click(CenterOf(QStringLiteral("B2")));
    ASSERT_EQ(Root()->SelItems().size(), 1);
    ASSERT_EQ(StyleTiles().size(), 1);
    EXPECT_EQ(ColorOf(QStringLiteral("B2")), 0xFF2E8B57u);
}

TEST_F(StylePanelWindowTest, ANewLibraryFromTheButtonIsOpenedAndADamagedStyleIsReported)
{
    Click(CenterOf(QStringLiteral("B1")));
    ClickTile(Panel()->AddItem());
    ASSERT_EQ(StyleTiles().size(), 1);
    const QString file = Panel()->StyleOf(StyleTiles().first())->FileName();

    // A damaged style file: the click changes nothing and leaves the file alone.
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("<style><color>1");
    }
    Click(CenterOf(QStringLiteral("B2")));
    const int steps = Steps();
    ClickTile(StyleTiles().first());
    EXPECT_EQ(ColorOf(QStringLiteral("B2")), 0xFF000000u);
    EXPECT_EQ(Steps(), steps);
    EXPECT_EQ(testsupport::readFile(file), QByteArray("<style><color>1"));

    // A new library, named in its dialog, becomes the open one and is empty.
    testsupport::OnModal([](QDialog* ADialog) {
        auto* name = ADialog->findChild<QLineEdit*>(QStringLiteral("Edt_Name"));
        auto* memo = ADialog->findChild<QPlainTextEdit*>(QStringLiteral("Memo_Description"));
        auto* ok = ADialog->findChild<QPushButton*>(QStringLiteral("BtnOk"));
        ASSERT_TRUE(name && memo && ok);
        // One row of buttons, OK and Cancel, and fields of their full height.
        QStringList shown;
        for (QPushButton* b : ADialog->findChildren<QPushButton*>())
            if (b->isVisible())
                shown << b->text();
        shown.sort();
        EXPECT_EQ(shown, QStringList({QStringLiteral("Cancel"), QStringLiteral("OK")}));
        EXPECT_GE(name->height(), name->sizeHint().height());
        EXPECT_GE(memo->height(), memo->minimumSizeHint().height());
        EXPECT_FALSE(ok->isEnabled());
        QTest::keyClicks(name, QStringLiteral("  "));
        EXPECT_FALSE(ok->isEnabled());   // blanks are no name
        QTest::keyClicks(name, QStringLiteral("Brand"));
        EXPECT_TRUE(ok->isEnabled());
        QTest::mouseClick(ok, Qt::LeftButton);
    });
    QTest::mouseClick(Panel()->AddLibraryButton(), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(Panel()->LibraryCombo()->currentText(), QStringLiteral("Brand"));
    EXPECT_TRUE(StyleTiles().isEmpty());
    // "All styles" lists the style of the first library again.
    Panel()->LibraryCombo()->setCurrentIndex(0);
    EXPECT_EQ(StyleTiles().size(), 1);
}

TEST_F(StylePanelWindowTest, TheLibraryListEditsAndDeletesLibrariesAndTheStyleTileDeletesAStyle)
{
    Click(CenterOf(QStringLiteral("B1")));
    ClickTile(Panel()->AddItem());
    ASSERT_EQ(StyleTiles().size(), 1);
    const QString file = Panel()->StyleOf(StyleTiles().first())->FileName();

    // The hovered tile's delete button asks first; Cancel keeps the style.
    QListWidget* list = Panel()->StyleList();
    QTest::mouseMove(list->viewport(), list->visualItemRect(StyleTiles().first()).center());
    QApplication::processEvents();
    ASSERT_TRUE(Panel()->DeleteButton()->isVisible());
    QString asked;
    AnswerNextBox(&asked, "BtnCancel");
    QTest::mouseClick(Panel()->DeleteButton(), Qt::LeftButton);
    EXPECT_EQ(asked, QStringLiteral("Are you sure you want to delete the style?"));
    EXPECT_EQ(StyleTiles().size(), 1);
    QTest::mouseMove(list->viewport(), list->visualItemRect(StyleTiles().first()).center() + QPoint(1, 1));
    QApplication::processEvents();
    AnswerNextBox(nullptr, "BtnOk");
    QTest::mouseClick(Panel()->DeleteButton(), Qt::LeftButton);
    EXPECT_TRUE(StyleTiles().isEmpty());
    EXPECT_FALSE(QFile::exists(file));

    // The list: one local library, shown as only local; renamed through its row.
    testsupport::OnModal([](QDialog* ADialog) {
        auto* form = qobject_cast<TFormComStyleLibrarys*>(ADialog);
        ASSERT_NE(form, nullptr);
        ASSERT_EQ(form->LibList()->count(), 1);
        EXPECT_EQ(LibraryStateColor(*form->RecordOf(0)), 0xFF003366u);
        testsupport::OnModal([](QDialog* AInfo) {
            auto* name = AInfo->findChild<QLineEdit*>(QStringLiteral("Edt_Name"));
            ASSERT_NE(name, nullptr);
            EXPECT_EQ(name->text(), QStringLiteral("Default style library"));
            name->selectAll();
            QTest::keyClicks(name, QStringLiteral("Team look"));
            auto* description = AInfo->findChild<QPlainTextEdit*>(QStringLiteral("Memo_Description"));
            ASSERT_NE(description, nullptr);
            description->setFocus();
            description->selectAll();
            QTest::keyClicks(description, QString::fromLatin1(KLongDescription));
            QTest::mouseClick(AInfo->findChild<QPushButton*>(QStringLiteral("BtnOk")), Qt::LeftButton);
        });
        QTest::mouseClick(form->RowButton(0, QStringLiteral("edit")), Qt::LeftButton);
        EXPECT_EQ(form->RecordOf(0)->Name, QStringLiteral("Team look"));
        QWidget* row = form->LibList()->itemWidget(form->LibList()->item(0));
        auto* label = row->findChild<QLabel*>(QStringLiteral("libname"));
        EXPECT_EQ(label->text(), QStringLiteral("Team look"));
        // A description longer than the row is cut with a mark and named whole in its hint.
        auto* description = row->findChild<QLabel*>(QStringLiteral("description"));
        ASSERT_NE(description, nullptr);
        EXPECT_TRUE(description->text().endsWith(QChar(0x2026))) << description->text().toStdString();
        EXPECT_EQ(description->toolTip(), QString::fromLatin1(KLongDescription));
        EXPECT_GE(description->height() + 2, description->fontMetrics().height()) << "its line shows whole";
        const QStringList faults = testsupport::LayoutFaults(form);
        for (const QString& fault : faults)
            EXPECT_FALSE(fault.contains(QStringLiteral("cuts its text"))) << fault.toStdString();
        // Deleting the only library (after its question) lists the new one made in its place.
        AnswerBoxOver(TFormComStyleLibrarys::staticMetaObject, nullptr, "BtnOk");
        QTest::mouseClick(form->RowButton(0, QStringLiteral("del")), Qt::LeftButton);
        ASSERT_EQ(form->LibList()->count(), 1);
        EXPECT_TRUE(form->RecordOf(0)->Name.startsWith(QStringLiteral("New style library ")));
        QTest::mouseClick(form->findChild<QPushButton*>(QStringLiteral("Btn_Ok")), Qt::LeftButton);
    });
    QTest::mouseClick(Panel()->ManagerButton(), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_TRUE(Panel()->LibraryCombo()->currentText().startsWith(QStringLiteral("New style library ")));
}

// The library list's owner line: a library whose owner is recorded names them after
// "Owner:"; one whose owner is not recorded (made signed out) shows no bare "Owner:".
TEST_F(StylePanelWindowTest, TheLibraryListNamesTheOwnerOrLeavesTheOwnerLineOut)
{
    struct TCase {
        const char* Name;
        QString Owner;
    };
    const TCase cases[] = {{"owner known", QStringLiteral("ann@example.org")}, {"owner unknown", QString()}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        bool seen = false;
        testsupport::OnModal([&](QDialog* ADialog) {
            auto* form = qobject_cast<TFormComStyleLibrarys*>(ADialog);
            ASSERT_NE(form, nullptr);
            ASSERT_GE(form->LibList()->count(), 1);
            seen = true;
            QWidget* row = form->LibList()->itemWidget(form->LibList()->item(0));
            auto* owner = row->findChild<TKvElidedLabel*>(QStringLiteral("owneremail"));
            ASSERT_NE(owner, nullptr);
            if (c.Owner.isEmpty()) {
                EXPECT_FALSE(owner->isVisible() && !owner->FullText().isEmpty()) << owner->FullText().toStdString();
            } else {
                EXPECT_TRUE(owner->isVisible());
                EXPECT_EQ(owner->FullText(), QStringLiteral("Owner: ") + c.Owner);
            }
            QTest::mouseClick(form->findChild<QPushButton*>(QStringLiteral("Btn_Ok")), Qt::LeftButton);
        });
        // The library's record as its index keeps it: with its owner's address, or none.
        TStyleLibraryIndex* index = TComStyleLibraryManager::I()->LibraryIndex();
        ASSERT_GE(index->Count(), 1);
        index->Items(0)->OwnerEmail = c.Owner;
        QTest::mouseClick(Panel()->ManagerButton(), Qt::LeftButton);
        QApplication::processEvents();
        EXPECT_TRUE(seen);
    }
}

} // namespace
