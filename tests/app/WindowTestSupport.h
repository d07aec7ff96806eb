#pragma once
// The main window under test: the program's start-up registrations, a signed-in user (or
// none), a temporary folder for project files, a stand-in for the shared state of other
// instances, and helpers that answer the modal boxes the window shows.
#include "PCommon/Access/UUserManager.h"
#include "PCommon/Pages/UWirePages.h"
#include "Tavren/UWireServices.h"
#include "Libs/KvComs/WireColorboxs.h"
#include "app/FormMain.h"
#include "editor/canvas/UPageController.h"
#include "support/TestSupport.h"

class TFrm_NewProject2;

#include <QAction>
#include <QEvent>
#include <QDesktopServices>
#include <QListWidget>
#include <QObject>
#include <QUrl>
#include <QSet>
#include <QStringList>
#include <QUrl>
#include <gtest/gtest.h>
#include <functional>
#include <memory>

// What other running instances would share: their count and the files they hold.
class TFakeInstances : public IMultiInstanceService {
public:
    int ProcessCount = 1;
    QSet<QString> HeldElsewhere;
    QStringList Opened, Closed, HandedOver;
    IUserInfoChange* UserNotification = nullptr;

    void RefreshServiceState() override {}
    int GetAvailablePort() override { return 0; }
    void SetUsePort(int) override {}
    void ReleaseProt(int) override {}
    bool IsProjectOpened(const QString& APath) override { return HeldElsewhere.contains(APath); }
    void SetOpenProject(const QString& APath) override { Opened << APath; }
    void SetCloseProject(const QString& APath) override { Closed << APath; }
    void OpenProjectByExternalInstance(const QString& APath) override { HandedOver << APath; }
    void IncrementProcessCount() override {}
    void DecrementProcessCount() override {}
    bool IsNeedCleanTemp() override { return ProcessCount <= 1; }
    int GetProcessCount() override { return ProcessCount; }
    bool GetUserLogin() override { return true; }
    void SetUserLogin(bool) override {}
    void RegisterUserNotification(IUserInfoChange* AValue) override { UserNotification = AValue; }
};

// The program's registrations that a test process needs once (catalogue, kinds, the
// desktop project managers with backups and the recent list).
void EnsureWindowEnvironment();

// Answers the next modal box: its text goes to AText (when given), then the named
// button ("BtnOk", "BtnYes", "BtnNo", "BtnCancel") is clicked.
void AnswerNextBox(QString* AText, const char* AButton);
// Answers the next box that is not a dialog of the class AUnder (that one stays open under
// the boxes it asks): its text goes to AText, ABeforeClick runs, then the button is clicked.
void AnswerBoxOver(const QMetaObject& AUnder, QString* AText, const char* AButton,
                   std::function<void()> ABeforeClick = nullptr);
// The longest word-wrapped label of a dialog: the message of a box.
QString BoxText(QWidget* ADialog);
// Clicks the window's logo button and, in the menu it pops up, the entry of the action
// named, with the mouse as a user does; false when the menu or the entry did not show.
bool ChooseFromLogoMenu(QWidget* AWindow, const QString& AActionName);
// Clicks through the logo menu into its sub-menu of that name and there on the entry that
// AMatch picks (by default the action of that object name), as a user does; AInspect sees
// the sub-menu first. False when the sub-menu or the entry did not show (both menus close).
bool ChooseFromLogoSubMenu(QWidget* AWindow, const QString& ASubMenu, const QString& AActionName);
bool ChooseFromLogoSubMenu(QWidget* AWindow, const QString& ASubMenu, const std::function<bool(QAction*)>& AMatch,
                           const std::function<void(QMenu*)>& AInspect = nullptr);
// Waits for the next modal dialog: the team project list is closed with its Close button
// once its list has come (*AListed becomes true), any other dialog is rejected at once.
void CloseTeamProjectListWhenShown(bool* AListed);
// Catches the addresses handed to the desktop instead of opening a browser.
class TOpenedUrls : public QObject {
    Q_OBJECT
public:
    TOpenedUrls();
    ~TOpenedUrls() override;
    QStringList Urls;
public Q_SLOTS:
    void Open(const QUrl& AUrl) { Urls << AUrl.toString(); }
};
// Opens a menu (AOpen clicks what shows it) and clicks its entry of that name, as a
// user does; false when no menu came up or the entry was hidden or disabled.
bool ChooseFromMenu(const std::function<void()>& AOpen, const QString& AActionName);
// Opens a colour box's drop-down with the mouse and clicks the swatch of the colour.
void ChooseColour(TKvComboColorBox* ABox, TColorRef AColor);
// A mouse event sent to the widget at a screen point (moves carry no button of their own).
void SendMouse(QWidget* ATo, QEvent::Type AType, const QPoint& AGlobal, Qt::MouseButtons AButtons);
// Presses on the list's item, moves away with the button down (the window's drag starts)
// and lets go at the screen point; false when no drag started.
bool DragListItemTo(TFrm_Main* AWindow, QListWidget* AList, QListWidgetItem* AItem, const QPoint& AGlobalTarget);
// The same drag from a point of any control: press, moves, release; whether the window's
// drag started.
bool DragFromTo(TFrm_Main* AWindow, QWidget* AFrom, const QPoint& AGlobalStart, const QPoint& AGlobalTarget);
// Makes the window, initialises it and shows it at 1280x800; waits for its first-show tasks
// and for it to become active. False when it did not come up so.
bool ShowActiveWindow(std::unique_ptr<TFrm_Main>& AWindow);
// Gives the window the activation anew (another window first, then it), as a desktop
// does when the user comes back to it: the window takes its commands back. False when
// it did not become active.
bool ActivateAnew(QWidget* AWindow);
// Ctrl+Shift+N on the window, the new-project dialog starting on APlatform; AUser works
// the dialog while it shows. Whether the dialog showed.
bool RunNewProjectDialog(TFrm_Main* AWindow, TWirePlatform APlatform,
                         const std::function<void(TFrm_NewProject2*)>& AUser);

// Opens the page as the user does, by a click on its caption in the window's project tree;
// true once the canvas shows it (false when the tree shows no row for it or it did not open).
bool OpenPageFromTree(TFrm_Main* AWindow, TWirePage* APage);

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Signs the test user in (as a profile from an earlier run would).
    void SignIn();
    // Makes the window, initialises it and shows it; waits for the first-show tasks.
    TFrm_Main* StartWindow();
    void RegisterInstances();
    // The usual start: a signed-in user, the other instances' stand-in, the window shown.
    TFrm_Main* StartSignedInWindow();
    // A saved project file with the page titles given (a default home page first).
    QString WriteProject(const QString& AName, const QStringList& APageTitles);
    // A saved project with a second page "Second", opened in the shown window; empty when
    // it could not be written or opened.
    QString OpenNewProject(const QString& AName);
    // The window active and its page view focused, as after the user clicked into it.
    void FocusPage();
    bool OpenPageFromTree(TWirePage* APage) { return ::OpenPageFromTree(FWindow.get(), APage); }
    // The file name the save-as dialog answers with, empty to cancel it.
    void AnswerSaveAs(const QString& AFileName);

    testsupport::TempFolder FFiles;
    std::unique_ptr<TFrm_Main> FWindow;
    std::shared_ptr<TFakeInstances> FInstances;
    QString FSaveAsName;
};
