#pragma once
// One editor's style libraries driven through its window as a user does: buttons chosen
// on the canvas with the mouse, a style saved from the add tile and applied from its tile,
// a tile deleted from its hover button, the library picked in the panel's box with the
// keyboard, a full sync from the panel's sync button (its closing box read and closed),
// and the library list's row buttons: upload and sync, the share dialog (a team member
// picked and added, a member checked and removed), and each row's state mark.
#include "WindowTestSupport.h"
#include "support/MemberPickerDriver.h"

#include "PCommon/Consts/UWirefoldOptions.h"
#include "PCommon/Pages/UWireDocument.h"
#include "components/model/UWireComBase.h"
#include "components/model/UWireGroup.h"
#include "editor/canvas/UWirePageWorkScrollArea.h"
#include "editor/canvas/UWirePageWorker.h"
#include "editor/inspector/UPropPanelContainer.h"
#include "libraries/ULibraryShareDialogs.h"
#include "libraries/styles/UComStyleLibrarysManager.h"
#include "libraries/styles/View.ComStyleLibrary.h"
#include "libraries/styles/View.ComStyleLibraryInfo.h"
#include "libraries/styles/View.ComStyleLibraryList.h"

#include <QComboBox>
#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace styledriver {

inline TFrameComStyleLibrary* Panel(TFrm_Main* AWindow)
{
    return dynamic_cast<TFrameComStyleLibrary*>(AWindow->Parts().PropContainer->ComStylePanel());
}

// Buttons of the given colours, "B1", "B2", ... from the left, on the open page: what the
// page held before the user's steps.
inline void PlaceButtons(TFrm_Main* AWindow, const QList<quint32>& AColors)
{
    QString xml;
    for (int i = 0; i < AColors.size(); ++i)
        xml += QStringLiteral(R"(<control controlID="B%1" controlTypeID="Button" x="%2" y="40" w="90" h="30" zOrder="%3">)"
                              R"(<color>%4</color><radius>2</radius></control>)")
                   .arg(i + 1)
                   .arg(20 + i * 140)
                   .arg(i)
                   .arg(AColors[i]);
    AWindow->Parts().PageWorker->RootGroup()->CreateComItemsByXMLStr("<c>" + xml + "</c>", nullptr, {},
                                                               TCreateComFromXMLZOrderMode::zmForceEqual, false);
}

inline TWireComponent* Com(TFrm_Main* AWindow, const QString& AID)
{
    return AWindow->Parts().PageWorker->RootGroup()->GetComByID(AID, true);
}

inline quint32 ColorOf(TFrm_Main* AWindow, const QString& AID)
{
    TWireComponent* c = Com(AWindow, AID);
    return c ? c->GetComponentPropValue(QStringLiteral("Color")).toUInt() : 0;
}

// A click on the component in the page view.
inline bool ClickCom(TFrm_Main* AWindow, const QString& AID)
{
    TWireComponent* c = Com(AWindow, AID);
    if (!c)
        return false;
    const QPointF center(c->X() + c->Width() / 2, c->Y() + c->Height() / 2);
    TWirePageWorkScrollArea* area = AWindow->Parts().PageWorkArea;
    const QPoint at = area->SceneToView(AWindow->Parts().PageWorker->ContentToScene(center)).toPoint();
    QTest::mouseClick(area->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QApplication::processEvents();
    const QList<TWireComponent*> sel = AWindow->Parts().PageWorker->RootGroup()->SelItems();
    return sel.size() == 1 && sel.first() == c;
}

inline void ClickTile(TFrm_Main* AWindow, QListWidgetItem* AItem)
{
    QListWidget* list = Panel(AWindow)->StyleList();
    list->scrollToItem(AItem);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->visualItemRect(AItem).center());
    QApplication::processEvents();
}

// The styles the panel shows for the selection, by identifier.
inline QStringList TileStyleIDs(TFrm_Main* AWindow)
{
    QStringList ids;
    QListWidget* list = Panel(AWindow)->StyleList();
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i) != Panel(AWindow)->AddItem())
            if (const TComStyleEntry* e = Panel(AWindow)->StyleOf(list->item(i)))
                ids << e->StyleID;
    ids.sort();
    return ids;
}

inline QListWidgetItem* TileOf(TFrm_Main* AWindow, const QString& AStyleID)
{
    QListWidget* list = Panel(AWindow)->StyleList();
    for (int i = 0; i < list->count(); ++i)
        if (const TComStyleEntry* e = Panel(AWindow)->StyleOf(list->item(i)); e && e->StyleID == AStyleID)
            return list->item(i);
    return nullptr;
}

// Selects the component and saves its look from the add tile; the new style's identifier.
inline QString SaveStyle(TFrm_Main* AWindow, const QString& AComID)
{
    if (!ClickCom(AWindow, AComID) || !Panel(AWindow)->AddItem() || Panel(AWindow)->AddItem()->isHidden())
        return {};
    const QStringList before = TileStyleIDs(AWindow);
    ClickTile(AWindow, Panel(AWindow)->AddItem());
    for (const QString& id : TileStyleIDs(AWindow))
        if (!before.contains(id))
            return id;
    return {};
}

// Selects the component and clicks the style's tile; the component's colour afterwards.
inline quint32 ApplyStyle(TFrm_Main* AWindow, const QString& AStyleID, const QString& AComID)
{
    if (!ClickCom(AWindow, AComID))
        return 0;
    QListWidgetItem* tile = TileOf(AWindow, AStyleID);
    if (!tile)
        return 0;
    ClickTile(AWindow, tile);
    return ColorOf(AWindow, AComID);
}

// Hovers the style's tile and clicks its delete button (the question answered OK).
inline bool DeleteStyle(TFrm_Main* AWindow, const QString& AStyleID)
{
    QListWidgetItem* tile = TileOf(AWindow, AStyleID);
    if (!tile)
        return false;
    QListWidget* list = Panel(AWindow)->StyleList();
    QToolButton* remove = Panel(AWindow)->DeleteButton();
    // The button shows once the hover has reached the list; a loaded machine may deliver
    // it late, so the hover is repeated until it has.
    const QPoint centre = list->visualItemRect(tile).center();
    for (int nudge = 1; nudge <= 20 && !remove->isVisible(); ++nudge) {
        QTest::mouseMove(list->viewport(), centre + QPoint(nudge % 2, 1));
        testsupport::waitUntil([remove] { return remove->isVisible(); }, 500);
    }
    if (!remove->isVisible())
        return false;
    if (GetAppOption()->GetComStyleLibrary()->IsPromptRemoveComStyle)
        AnswerNextBox(nullptr, "BtnOk");
    QTest::mouseClick(remove, Qt::LeftButton);
    return testsupport::waitUntil([&] { return !TileOf(AWindow, AStyleID); }, 10000);
}

// Picks the library in the panel's box with the arrow keys.
inline bool ChooseLibrary(TFrm_Main* AWindow, const QString& AName)
{
    QComboBox* box = Panel(AWindow)->LibraryCombo();
    const int target = box->findText(AName);
    if (target < 0)
        return false;
    box->setFocus();
    for (int guard = 0; box->currentIndex() != target && guard < 50; ++guard)
        QTest::keyClick(box, box->currentIndex() < target ? Qt::Key_Down : Qt::Key_Up);
    QApplication::processEvents();
    return box->currentIndex() == target;
}

// A new library from the panel's button, named in its dialog; true once it is open.
inline bool NewLibrary(TFrm_Main* AWindow, const QString& AName)
{
    testsupport::OnModal([AName](QDialog* ADialog) {
        auto* name = ADialog->findChild<QLineEdit*>(QStringLiteral("Edt_Name"));
        auto* ok = ADialog->findChild<QPushButton*>(QStringLiteral("BtnOk"));
        ASSERT_TRUE(name && ok);
        QTest::keyClicks(name, AName);
        QTest::mouseClick(ok, Qt::LeftButton);
    });
    QTest::mouseClick(Panel(AWindow)->AddLibraryButton(), Qt::LeftButton);
    QApplication::processEvents();
    return Panel(AWindow)->LibraryCombo()->currentText() == AName;
}

// The panel's sync button; the text of the box that ends the sync (closed with OK).
inline QString SyncAll(TFrm_Main* AWindow)
{
    QString text;
    AnswerNextBox(&text, "BtnOk");
    QTest::mouseClick(Panel(AWindow)->SyncButton(), Qt::LeftButton);
    EXPECT_TRUE(testsupport::waitUntil([&] { return !text.isEmpty(); }, 60000));
    QApplication::processEvents();
    return text;
}

inline int RowNamed(TFormComStyleLibrarys* AForm, const QString& AName)
{
    for (int i = 0; i < AForm->LibList()->count(); ++i)
        if (AForm->RecordOf(i) && AForm->RecordOf(i)->Name == AName)
            return i;
    return -1;
}

// Opens the library list from the panel, waits for the cloud's list and runs AWork on it;
// the list is closed with its OK button afterwards.
inline void WithLibraryList(TFrm_Main* AWindow, const std::function<void(TFormComStyleLibrarys*)>& AWork)
{
    bool ran = false;
    testsupport::OnModal([&](QDialog* ADialog) {
        auto* form = qobject_cast<TFormComStyleLibrarys*>(ADialog);
        ASSERT_TRUE(form);
        EXPECT_TRUE(testsupport::waitUntil([form] { return !form->IsWaiting(); }, 30000));
        AWork(form);
        EXPECT_TRUE(testsupport::waitUntil([form] { return !form->IsWaiting(); }, 30000));
        ran = true;
        QTest::mouseClick(form->findChild<QPushButton*>(QStringLiteral("Btn_Ok")), Qt::LeftButton);
    });
    QTest::mouseClick(Panel(AWindow)->ManagerButton(), Qt::LeftButton);
    EXPECT_TRUE(testsupport::waitUntil([&] { return ran; }, 60000));
    QApplication::processEvents();
}

// A row's button clicked and its cloud request waited for.
inline void ClickRow(TFormComStyleLibrarys* AForm, const QString& ALibrary, const char* AButton)
{
    const int row = RowNamed(AForm, ALibrary);
    ASSERT_GE(row, 0) << ALibrary.toStdString();
    QToolButton* b = AForm->RowButton(row, QString::fromLatin1(AButton));
    ASSERT_TRUE(b && b->isVisible() && b->isEnabled()) << AButton;
    QTest::mouseClick(b, Qt::LeftButton);
    EXPECT_TRUE(testsupport::waitUntil([AForm] { return !AForm->IsWaiting(); }, 30000));
}

// The row's share dialog: AWork runs once the member list has arrived; it is closed after.
inline void WithShareDialog(TFormComStyleLibrarys* AForm, const QString& ALibrary,
                            const std::function<void(TFrm_EnterpriseStyleShareDlg*)>& AWork)
{
    bool ran = false;
    testsupport::OnModal([&](QDialog* ADialog) {
        auto* dialog = qobject_cast<TFrm_EnterpriseStyleShareDlg*>(ADialog);
        ASSERT_TRUE(dialog);
        EXPECT_TRUE(testsupport::waitUntil([dialog] { return !dialog->IsBusy(); }, 30000));
        AWork(dialog);
        EXPECT_TRUE(testsupport::waitUntil([dialog] { return !dialog->IsBusy(); }, 30000));
        ran = true;
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("Btn_Close")), Qt::LeftButton);
    });
    ClickRow(AForm, ALibrary, "share");
    EXPECT_TRUE(ran);
}

// In the share dialog: "Add", the team member picked in the member picker; the members
// listed afterwards.
inline QStringList ShareTo(TFrm_EnterpriseStyleShareDlg* ADialog, const QString& AEmail)
{
    pickerdriver::PickMembersOnModal({AEmail});
    QTest::mouseClick(ADialog->findChild<QPushButton*>(QStringLiteral("Btn_Add")), Qt::LeftButton);
    EXPECT_TRUE(testsupport::waitUntil([ADialog] { return !ADialog->IsBusy(); }, 30000));
    QStringList members;
    for (int i = 0; i < ADialog->MemberList()->count(); ++i)
        members << ADialog->MemberList()->item(i)->data(Qt::UserRole).toString();
    return members;
}

// In the share dialog: the member's row checked by a click, then Remove.
inline int Unshare(TFrm_EnterpriseStyleShareDlg* ADialog, const QString& AEmail)
{
    QListWidget* list = ADialog->MemberList();
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->data(Qt::UserRole).toString() == AEmail)
            QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->visualItemRect(list->item(i)).center());
    QTest::mouseClick(ADialog->findChild<QPushButton*>(QStringLiteral("Btn_Remove")), Qt::LeftButton);
    EXPECT_TRUE(testsupport::waitUntil([ADialog] { return !ADialog->IsBusy(); }, 30000));
    return ADialog->ShareCount();
}

// What the list shows of a library: its state colour and whether its name is struck out.
struct TRowState {
    quint32 Color = 0;
    bool StruckOut = false;
    bool Found = false;
};

inline TRowState RowState(TFormComStyleLibrarys* AForm, const QString& ALibrary)
{
    TRowState state;
    const int row = RowNamed(AForm, ALibrary);
    if (row < 0)
        return state;
    state.Found = true;
    state.Color = LibraryStateColor(*AForm->RecordOf(row));
    QWidget* w = AForm->LibList()->itemWidget(AForm->LibList()->item(row));
    state.StruckOut = w->findChild<QLabel*>(QStringLiteral("libname"))->font().strikeOut();
    return state;
}

} // namespace styledriver
