// The main window's own dialogs in its logo menu (settings, shortcut list, about box) and
// the logo menu's help entries.
#include "app/FormMain.h"
#include "app/UMainToolbar.h"
#include "app/FormAppSetting.h"
#include "app/FormNewTemplatePage.h"
#include "app/FormSmallDialogs.h"

#include "PCommon/Consts/UWirefoldOptions.h"
#include "PWirefold/Caches/UWireCache.h"

#include "PCommon/Language/UMessageID.h"
#include "PCommon/Pages/UWirePages.h"
#include "cloud/teamsync/UEnterprise.TeamManager.h"
#include "cloud/teamadmin/View.EnterpriseProjectContributors.h"
#include "editor/canvas/UMainManager.h"

#include <QAction>
#include <QMenu>
#include <QToolButton>

// Fills the help part of the logo menu and runs the window's modal dialogs for settings, a new
// template page and a team project's contributors. Menu entries are looked up by object name
// through Action, and a name without an action is skipped. The dialogs live on the stack and block
// in exec, so what they work on is handed over before that call, and results are read or synced
// after it. The template and contributor dialogs do not open without a document.
void TFrm_Main::AddHelpMenuEntries(QMenu* AMenu)
{
    QAction* exit = Action(QStringLiteral("Act_Exit"));
    if (!exit)
        return;
    // One helper fills both menus. In the logo menu each entry goes in just before exit, which
    // keeps the listed order; in a sub-menu the null position means append. A "-" stands for a
    // separator.
    const auto insert = [this, AMenu, exit](QMenu* AInto, std::initializer_list<const char*> ANames) {
        for (const char* name : ANames) {
            if (qstrcmp(name, "-") == 0)
                AInto->insertSeparator(AInto == AMenu ? exit : nullptr);
            else if (QAction* a = Action(QString::fromLatin1(name)))
                AInto->insertAction(AInto == AMenu ? exit : nullptr, a);
        }
    };
    insert(AMenu, {"Act_Display_Setting", "-", "Act_Tutorial", "Act_shortCuts", "Act_Display_Help", "Act_Sample", "-",
                   "Act_Slack"});
    // Checked while the right column shows help instead of the property panels.
    if (QAction* help = Action(QStringLiteral("Act_Display_Help")))
        help->setCheckable(true);
    auto* classic = new QMenu(MessageTexts[msgWirefoldBrandWords], AMenu);
    classic->setObjectName(QStringLiteral("Mn_WirefoldClassic"));
    classic->menuAction()->setObjectName(QStringLiteral("Mn_WirefoldClassic"));
    insert(classic, {"Act_CheckForUpdate", "-", "Act_Support", "Act_Blog", "Act_HomePage", "Act_WireWechat", "-",
                     "Act_About"});
    // The official account is a Chinese one, the contact page is not; without a shortcut
    // their actions may hide.
    connect(AMenu, &QMenu::aboutToShow, this, [this] {
        // The language is asked at each opening, not once when the menu is built.
        if (QAction* contact = Action(QStringLiteral("Act_Slack")))
            contact->setVisible(!IsChineseInterface());
    });
    connect(classic, &QMenu::aboutToShow, this, [this] {
        if (QAction* wechat = Action(QStringLiteral("Act_WireWechat")))
            wechat->setVisible(IsChineseInterface());
    });
    // Inserted after the entries above, so the sub-menu lands between them and exit, and the
    // separator then sets exit apart.
    AMenu->insertMenu(exit, classic);
    AMenu->insertSeparator(exit);
}

void TFrm_Main::ShowAppSettings()
{
    TFrmAppSetting dialog(this);
    dialog.SetPageWorker(FPageWorker);
    dialog.SetProjectManager(FProjectManager.get());
    dialog.SetPageWorkerContainer(FPageWorkContainer);
    dialog.SetPageImageCache(FCacheManager.get());
    // The status bar's link-mark button follows the option.
    const auto syncButton = [this] {
        const bool on = GetAppOption()->GetWorker()->IsShowComLinkFlag;
        if (Btn_ShowComLinksFlag->isChecked() != on)
            Btn_ShowComLinksFlag->setChecked(on);
    };
    dialog.OnComLinkFlagVisibleChanged = syncButton;
    dialog.SwitchAppSetting(TSettingType::StPage);
    dialog.exec();
    // Runs once more after closing, so the button matches the option even if it changed without
    // the callback.
    syncButton();
    FToolbar->SyncGroupBackgroundToggle();
}

void TFrm_Main::ShowNewTemplatePage()
{
    if (!FProjectManager || !FProjectManager->GetDocument())
        return;
    TFrm_NewTemplatePage dialog(this);
    dialog.SetProjectManager(FProjectManager.get());
    if (dialog.exec() != mrOk || dialog.FilePath().isEmpty())
        return;
    // The path is read while the dialog still exists, and only after OK with a file chosen.
    MainManager().ProjectAction().ImportFromTemplate(dialog.FilePath());
}

void TFrm_Main::ShowProjectContributors(const QString& ASyncID, const QString& ATitle, int AAuthor)
{
    if (!FProjectManager || !FProjectManager->GetDocument())
        return;
    TEnterpriseProjectInfo info;
    info.FServerID = ASyncID;
    info.FTitle = ATitle;
    info.FOwner = AAuthor;
    // An author of 0 is never the user's own: without the first test, a NumericID of 0 would match
    // it.
    info.FIsMine = AAuthor != 0 && AAuthor == SignedInUser().NumericID();
    {
        // The inner block destroys the view before the contributors are requested below.
        TFrm_EnterpriseProjectContributors view(this);
        view.SetProjectInfo(info);
        view.exec();
    }
    // What changed there reaches the document's contributor list too.
    TProjectInfo project;
    project.FID = ASyncID;
    // Called however the view was closed, since its result is not looked at; the project is
    // identified by FID alone.
    TTeamManager::Instance().EnterpriseContributors(this, project, false, FProjectManager.get());
}
