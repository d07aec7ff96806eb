// The window's part of the application's commands (app/UApplicationCommands.h): the
// recent-projects menu and a team project saved as a personal file.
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
#include "PCommon/Pages/UWireDocument.h"
#include "PCommon/Pages/UWirePages.h"
#include "PWirefold/Export/UFunctionModules.h"
#include "Libs/KvComs/UAlert.h"
#include "Tavren/Service/UURLHelper.h"
#include "Tavren/Tavren.Logger.h"
#include "Tavren/Tavren.SystemUtils.h"
#include "Tavren/USysUtils.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QStandardPaths>
#include <QTimer>

namespace {
const char* const KRecentPath = "recentPath";

// A team project's file stands for the project by its title.
bool IsTeamProjectPath(const QString& APath) { return APath.endsWith(QLatin1String("wft")); }

// Menus take "&" for a mnemonic: a path shows it as it is.
QString MenuText(QString AText) { return AText.replace(QLatin1Char('&'), QLatin1String("&&")); }
} // namespace

void TFrm_Main::SaveTeamProjectAsPersonal()
{
    SaveTeamProjectAsPersonalFile(false);
}

bool TFrm_Main::SaveTeamProjectAsPersonalFile(bool AOpen)
{
    if (!FProjectManager || !FFunctionModules)
        return false;
    if (FProjectManager->CanSaveAs()) {
        TAlert::Ok(MessageTexts[msgCloudSyncIsNewProjectAlert]);
        return false;
    }
    if (FProjectManager->CanSave())
        FProjects->SaveProject();
    const QString source = FProjectManager->FileName();
    const QString filter = QStringLiteral("Wirefold Project (*.wf)");
    // The work kept from a team the user was taken out of is proposed in the user's
    // documents under the project's own name: the team store is the editor's own folder
    // and its file names are internal.
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString proposed =
        AOpen ? QDir(documents.isEmpty() || !QDir(documents).exists() ? QDir::homePath() : documents)
                    .filePath(SafeFileComponent(FProjectManager->GetName()) + QStringLiteral(".wf"))
              : QFileInfo(source).absoluteDir().filePath(QFileInfo(source).completeBaseName()) + QStringLiteral(".wf");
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
    if (target.isEmpty())
        return false;
    const QString written = FFunctionModules->ExportWFFile(this, source, target);
    if (written.isEmpty())
        return false;
    if (AOpen) {
        // The team project's changes live on in the personal file: closing it asks no
        // sync the service would refuse.
        if (TWireDocument* document = FProjectManager->GetDocument())
            if (document->EnterpriseParams())
                document->EnterpriseParams()->FIsModified = false;
        // Once the sync that offered this has ended: the open replaces the project it runs on.
        QTimer::singleShot(0, this, [this, written] { OpenProjectFromFile(written, true); });
    }
    return true;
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
            const QString body = IsTeamProjectPath(path) ? RecentTeamProjectText(path) : path;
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
    QMetaObject::invokeMethod(this, [this, path] { FProjects->DoOpenProjectFromFile(path, true); }, Qt::QueuedConnection);
}
