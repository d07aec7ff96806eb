// The window's own commands: the recent-projects menu, a team project saved as a personal
// file, save as, the account command, the application's dialogs and panels, fragments,
// and the links to the web pages of the help, support and samples.
#include "app/FormMain.h"

#include "app/FormShortCuts.h"
#include "app/FormSmallDialogs.h"
#include "app/FormTextSearchAndReplace.h"
#include "app/UComFragment.h"
#include "editor/canvas/UCommandCatalogue.h"
#include "editor/canvas/UMainManager.h"
#include "editor/canvas/UUndoManager.h"
#include "editor/canvas/UWirePageWorker.h"

#include "PCommon/Access/UUserManager.h"
#include "PCommon/Language/UMessageID.h"
#include "PCommon/Pages/UHistoryProjectManager.h"
#include "PCommon/Pages/UWirePages.h"
#include "PWirefold/Export/UFunctionModules.h"
#include "Libs/KvComs/UAlert.h"
#include "Tavren/Service/UURLHelper.h"
#include "Tavren/Tavren.Logger.h"
#include "Tavren/Tavren.SystemUtils.h"
#include "Tavren/USysUtils.h"

#include <QAction>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>

namespace {
const char* const KRecentPath = "recentPath";

// A team project's file stands for the project by its title.
bool IsTeamProjectPath(const QString& APath) { return APath.endsWith(QLatin1String("wft")); }

// Menus take "&" for a mnemonic: a path shows it as it is.
QString MenuText(QString AText) { return AText.replace(QLatin1Char('&'), QLatin1String("&&")); }
} // namespace

void TFrm_Main::AddApplicationCommands(TCommandCatalogue& ACatalogue)
{
    std::map<QString, std::function<void()>> ACommands;
    ACommands["Act_CleanRecent"] = [this] {
        HistoryProjectManager()->CleanAll();
        RebuildRecentMenu();
    };
    // A team project saved as a personal project file of its own.
    ACommands["Act_EnterpriseExportMP"] = [this] { SaveTeamProjectAsPersonal(); };
    ACommands["Act_Login"] = [this] {
        TUserManager* users = UserManager();
        if (users && users->CheckLogin(true))
            if (QAction* login = Action(QStringLiteral("Act_Login")))
                login->setVisible(false);
    };
    // The addresses follow the language's region, so each is read when the command runs.
    const auto page = [](TWireAddress AAddress) {
        return [AAddress] {
            if (const QString url = WireAddress(AAddress); !url.isEmpty())
                ShellOpenEx(url, false);
        };
    };
    ACommands["Act_Tutorial"] = page(TWireAddress::MainHelp);
    ACommands["Act_Support"] = page(TWireAddress::Support);
    ACommands["Act_Blog"] = page(TWireAddress::Blog);
    ACommands["Act_HomePage"] = page(TWireAddress::Website);
    ACommands["Act_Sample"] = page(TWireAddress::Sample);
    ACommands["Act_Slack"] = page(TWireAddress::SupportPage);
    ACommands["Act_Facebook"] = page(TWireAddress::SocialPage1);
    ACommands["Act_LinkedIn"] = page(TWireAddress::SocialPage2);
    ACommands["Act_ImportSketch"] = page(TWireAddress::ImportSketchHelp);
    ACommands["Act_CloudProjectHelp"] = page(TWireAddress::CloudProjectHelp);
    // The team help page is the signed-in user's own.
    ACommands["Act_EnterpriseHelp"] = [] {
        TUserInfo* user = UserManager() ? UserManager()->CurrentUser() : nullptr;
        if (!user || user->FSID.isEmpty() || !TURLHelper::IsBuilt())
            return;
        const QString pattern = WireAddress(TWireAddress::EnterpriseTeamHelp);
        if (!pattern.isEmpty())
            ShellOpenEx(FormatURL(pattern, {user->FSID}), false);
    };
    // The application's dialogs and panels.
    ACommands["Act_shortCuts"] = [this] {
        TFrm_ShortCuts dialog(this);
        dialog.exec();
    };
    ACommands["Act_Display_Setting"] = [this] { ShowAppSettings(); };
    ACommands["Act_Display_ProjectPanel"] = [this] { SwitchFuncPanel(TFuncPanelType::fpProject); };
    ACommands["Act_Display_Help"] = [this] {
        SwitchFuncPanel(FCurrentFuncPanelType == TFuncPanelType::fpHelp ? TFuncPanelType::fpProject
                                                                        : TFuncPanelType::fpHelp);
    };
    ACommands["Act_About"] = [this] {
        TFrm_About dialog(this);
        dialog.exec();
    };
    ACommands["Act_WireWechat"] = [this] {
        TFrm_WireWechat dialog(this);
        dialog.exec();
    };
    ACommands["Act_UserFeedback"] = [this] {
        // Feedback names its sender: without a signed-in user the login comes first.
        if (!UserManager()->CheckLogin(true))
            return;
        TFrm_UserFeedback dialog(this);
        dialog.SetUserInfo(UserManager()->CurrentUser());
        dialog.exec();
    };
    ACommands["Act_ShowPropWindow"] = [] {}; // the status bar's button carries no command
    for (auto& [name, run] : ACommands) {
        TWindowCommand command;
        command.Name = name;
        command.Run = [run = std::move(run)](const TCommandContext&) { run(); };
        ACatalogue.Add(std::move(command));
    }

    using S = TCommandSignal;
    TWindowCommand replace;
    replace.Name = QStringLiteral("Act_Replace");
    replace.Run = [this](const TCommandContext& C) {
        if (!C.Worker || !C.Project)
            return;
        TFrm_TextSearchAndReplace dialog(this);
        dialog.SetPageWorker(C.Worker);
        dialog.SetProjectManager(C.Project);
        dialog.exec();
    };
    replace.State = [](const TCommandContext& C) { return TCommandState::On(C.Worker && C.Project); };
    replace.Follows = S::Page;
    ACatalogue.Add(std::move(replace));

    // A team project is saved on the team's server only.
    TWindowCommand saveAs;
    saveAs.Name = QStringLiteral("Act_ProjectSaveAs");
    saveAs.Run = [this](const TCommandContext& C) {
        if (C.Worker && C.Worker->CurrentPage()) {
            C.Worker->SavePageComsData(true);
            if (MainManager().ProjectAction().SaveAs())
                C.Worker->GetUndoManager()->SetProjectSaveState();
            UpdateCaption();
        }
    };
    saveAs.State = [](const TCommandContext& C) { return TCommandState::On(C.Worker && C.Project && !C.TeamProject); };
    saveAs.Follows = S::Page;
    ACatalogue.Add(std::move(saveAs));

    // Fragments: the selection written to a file, and a file's components placed at the menu's point.
    const auto fragment = [this](TWirePageWorker* AWorker) {
        auto f = std::make_unique<TComFragment>();
        f->SetPageWorker(AWorker);
        f->SelectOpenFile = [this](const QString& AFilter) {
            return MainFormDialogs().SelectOpenFile ? MainFormDialogs().SelectOpenFile(AFilter)
                                                    : QFileDialog::getOpenFileName(this, QString(), QString(), AFilter);
        };
        f->SelectSaveFile = [this](const QString& AFilter, const QString& AProposed) {
            return MainFormDialogs().SelectSaveFile ? MainFormDialogs().SelectSaveFile(AFilter, AProposed)
                                                    : QFileDialog::getSaveFileName(this, QString(), AProposed, AFilter);
        };
        return f;
    };
    const TCommandSignals selection = TCommandSignals(S::Selection) | S::ActiveGroup | S::Page;
    ACatalogue.AddOnPage(QStringLiteral("Act_ExportControlFragment"),
                         [fragment](const TCommandContext& C) { fragment(C.Worker)->ExportFragment(); },
                         [](const TCommandContext& C) { return TCommandState::On(C.Count() > 0); }, selection);
    ACatalogue.AddOnPage(QStringLiteral("Act_ImportControlFragment"), [this, fragment](const TCommandContext& C) {
        fragment(C.Worker)->ImportFragment(FComPopupMenuMousePos);
    }, [](const TCommandContext& C) { return TCommandState::On(C.Worker != nullptr); }, S::Page);
}

void TFrm_Main::SaveTeamProjectAsPersonal()
{
    if (!FProjectManager || !FFunctionModules)
        return;
    if (FProjectManager->CanSaveAs()) {
        TAlert::Ok(MessageTexts[msgCloudSyncIsNewProjectAlert]);
        return;
    }
    if (FProjectManager->CanSave())
        SaveProject();
    const QString source = FProjectManager->FileName();
    const QString filter = QStringLiteral("Wirefold Project (*.wf)");
    const QString proposed = QFileInfo(source).absoluteDir().filePath(QFileInfo(source).completeBaseName())
                             + QStringLiteral(".wf");
    QString target;
    if (MainFormDialogs().SelectSaveFile) {
        target = MainFormDialogs().SelectSaveFile(filter, proposed);
    } else {
        QFileDialog dialog(this, QString(), proposed, filter);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(QStringLiteral("wf"));
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            target = dialog.selectedFiles().first();
    }
    if (!target.isEmpty())
        FFunctionModules->ExportWFFile(this, source, target);
}

void TFrm_Main::AddRecentMenu(QMenu* AMenu, QAction* AAfter)
{
    Mu_OpenRecent_Hot = new QMenu(MessageTexts[msgMainRecentProject], AMenu);
    Mu_OpenRecent_Hot->setObjectName(QStringLiteral("Mu_OpenRecent_Hot"));
    Mu_OpenRecent_Hot->menuAction()->setObjectName(QStringLiteral("Mu_OpenRecent_Hot"));
    const QList<QAction*> actions = AMenu->actions();
    const qsizetype at = actions.indexOf(AAfter);
    AMenu->insertMenu(at >= 0 && at + 1 < actions.size() ? actions.at(at + 1) : nullptr, Mu_OpenRecent_Hot);
    connect(Mu_OpenRecent_Hot, &QMenu::triggered, this, [this](QAction* AItem) {
        if (AItem->property(KRecentPath).isValid())
            OnMenuItem_Recent_Click(AItem);
    });
    // Other instances share the list: the menu is made anew each time the logo menu opens.
    connect(AMenu, &QMenu::aboutToShow, this, [this] { RebuildRecentMenu(); });
    RebuildRecentMenu();
}

void TFrm_Main::RebuildRecentMenu()
{
    if (!Mu_OpenRecent_Hot)
        return;
    QAction* clearAll = Action(QStringLiteral("Act_CleanRecent"));
    const auto finish = [this, clearAll] {
        Mu_OpenRecent_Hot->addSeparator();
        if (clearAll)
            Mu_OpenRecent_Hot->addAction(clearAll);
    };
    try {
        // Items of the last build go; the shared "Clear all" only leaves the menu.
        for (QAction* a : Mu_OpenRecent_Hot->actions()) {
            Mu_OpenRecent_Hot->removeAction(a);
            if (a != clearAll)
                a->deleteLater();
        }
        const THistoryProjectManager* history = HistoryProjectManager();
        const QStringList& list = history->HistoryList();
        const QString current = history->CurrentProjectFileName();
        const bool onlyCurrent = list.size() == 1 && list.first() == current;
        Mu_OpenRecent_Hot->menuAction()->setEnabled(!list.isEmpty() && !onlyCurrent);
        int number = 0;
        for (const QString& path : list) {
            if (path == current || !QFileInfo::exists(path))
                continue;
            ++number;
            const QString head = QString::number(number) + (number <= 9 ? QStringLiteral("  ") : QStringLiteral(" "));
            const QString body = IsTeamProjectPath(path)
                ? QStringLiteral("{ ") + QFileInfo(path).completeBaseName() + QStringLiteral(" }")
                : path;
            QAction* item = Mu_OpenRecent_Hot->addAction(MenuText(head + body));
            item->setProperty(KRecentPath, path);
        }
        finish();
    } catch (const std::exception& e) {
        TLogger::GetInstance()->Error(QStringLiteral("TFrm_Main.RebuildRecentMenu ") + QString::fromUtf8(e.what()));
        for (QAction* a : Mu_OpenRecent_Hot->actions())
            Mu_OpenRecent_Hot->removeAction(a);
        if (clearAll)
            Mu_OpenRecent_Hot->addAction(clearAll);
    }
}

void TFrm_Main::OnMenuItem_Recent_Click(QAction* AItem)
{
    const QString path = AItem->property(KRecentPath).toString();
    if (path.isEmpty() || !QFileInfo::exists(path))
        return;
    // A moment later, so that the menu has closed before the project opens.
    QMetaObject::invokeMethod(this, [this, path] { DoOpenProjectFromFile(path, true); }, Qt::QueuedConnection);
}
