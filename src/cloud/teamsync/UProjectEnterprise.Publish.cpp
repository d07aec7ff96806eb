/*
 * Publishes the open team project through the sync manager, and turns an open personal project
 * into a team project. The conversion saves the personal file, resets the team data of the
 * document in memory, writes the document as an archive into the team store and then points the
 * project manager at that archive and reloads it. The personal file is the way back: if writing or
 * reloading fails, file name, team flag and document are restored from it. Both operations cover
 * the main form with a wait window that must be gone before a dialog shows.
 */
#include "cloud/teamsync/UProjectEnterprise.Publish.h"

#include "Libs/KvComs/UAlert.h"
#include "Libs/KvComs/UDialogForm.h"
#include "Libs/KvComs/UPromptWindows.h"
#include "Libs/KvLib/UGlobalTypes.h"
#include "PCommon/Access/UUserManager.h"
#include "PCommon/Consts/UWirefoldOptions.h"
#include "PCommon/Language/UMessageID.h"
#include "PCommon/Pages/UDocumentParams.h"
#include "PCommon/Pages/UWireDocument.h"
#include "PCommon/Pages/UWirePages.h"
#include "Tavren/Service/UURLHelper.h"
#include "Tavren/Service/UUserAccess.h"
#include "Tavren/Tavren.HandledException.h"
#include "Tavren/USysUtils.h"
#include "cloud/personal/UCloudUtils.h"
#include "cloud/teamsync/UEnterprise.SyncManager.h"
#include "cloud/teamsync/UEnterpriseFileManager.h"
#include "cloud/personal/UPublishManager.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <memory>

namespace teamproject {
namespace {

// The wait window over the main form while a team operation runs.
class TWaitWindow {
public:
    // Without a main form no window is made; FWindow stays null and Hide does nothing.
    explicit TWaitWindow(const QString& AText)
    {
        if (QWidget* form = GetMainForm()) {
            FWindow = new TFullScreenAlertWindow(form);
            FWindow->SetPrompt(AText, QString());
            FWindow->show();
        }
    }
    ~TWaitWindow() { Hide(); }
    // May be called more than once: the callers hide the window early, and the destructor calls
    // this again. Clearing the pointer turns the second call into a no-op.
    void Hide()
    {
        if (FWindow)
            FWindow->deleteLater();
        FWindow = nullptr;
    }

private:
    // The main form is the window's parent and may delete it first; the QPointer then reads as
    // null, so Hide does not touch a dead window.
    QPointer<TFullScreenAlertWindow> FWindow;
};

// Every page and master, children before their parents.
void ResetNodes(TWireAbstractNode* ANode, const QDateTime& ANow, int AAuthor)
{
    for (TWireAbstractNode* child : ANode->AllNodeItems())
        ResetNodes(child, ANow, AAuthor);
    ANode->SetCreateDate(ANow);
    ANode->SetModifiedDate(ANow);
    ANode->SetAuthor(AAuthor);
    ANode->SetIsDeleted(false);
    // Modified together with sync version 0 gives the node a fresh start: no revision from an
    // earlier team project is carried over.
    ANode->SetIsDataModified(true);
    ANode->SetSyncVersion(0);
    ANode->SetLastEditor(AAuthor);
}

} // namespace

// Project info and wait window are held by shared pointers that both callbacks capture, because
// the call gets just a raw pointer to the info and this function may return before the answer
// comes.
void EnterprisePublish(TProjectManager* AManager, QWidget* AOwner)
{
    TWireDocument* document = AManager ? AManager->GetDocument() : nullptr;
    if (!document || !document->EnterpriseParams())
        return;
    auto project = std::make_shared<TProjectInfo>();
    project->FID = document->EnterpriseParams()->FSyncID;
    project->FTitle = AManager->GetName();
    project->FPlatform = document->ProjectParam()->Params.WirePlatform;
    auto wait = std::make_shared<TWaitWindow>(MessageTexts[msgEnterpriseProjectPublishHint]);
    // The manager or the owner may be destroyed while the request runs, so the success callback
    // holds them weakly.
    QPointer<TProjectManager> manager(AManager);
    QPointer<QWidget> owner(AOwner);
    TSyncManager::PublishedProject(
        AManager, project.get(),
        [project, wait, manager, owner](TProjectInfo*) {
            wait->Hide();
            TCloudProjectInfo info;
            // Key, share address and password are read here and not before the call, so the dialog
            // shows them as they stand after publishing.
            info.ID = project->FID;
            info.Name = project->FTitle;
            info.key = project->Key();
            info.ShareURL = project->ShareURL();
            info.Password = project->Password();
            info.platform = project->FPlatform;
            info.PublishedState = true;
            TPublishManager::ShowPublishCompleteForm(owner, info, manager, true);
        },
        [project, wait](const QString& AMessage, TProjectInfo*) {
            wait->Hide();
            TToast::ShowToast(AMessage);
        });
}

QString EnterpriseUpdateToTeamFile(TProjectManager* AManager, bool AIsAlert)
{
    TWireDocument* document = AManager ? AManager->GetDocument() : nullptr;
    if (!document || !document->EnterpriseParams())
        return {};
    // The way back after a failure is to reload the personal file, so a project that has not been
    // saved to a file of its own is turned away before anything changes.
    if (AManager->CanSaveAs()) {
        TToast::ShowToast(MessageTexts[msgCloudSyncIsNewProjectAlert]);
        return {};
    }
    TAppOption* options = GetAppOption();
    std::unique_ptr<TWaitWindow> wait;
    if (AIsAlert) {
        if (options->IsPromptUpdateToTeamFile) {
            bool again = true;
            const int answer = TAlert::PromptAgain(TDialogButtonTypes(BtYes) | BtNo,
                                                   MessageTexts[msgEnterpriseProjectHelperProjectUpdateToTeamFileHint],
                                                   again);
            if (answer != mrYes)
                return {};
            // Stored after a Yes alone: a No returns above, so the question comes back next time
            // whatever was chosen about asking again.
            options->IsPromptUpdateToTeamFile = again;
        }
        wait = std::make_unique<TWaitWindow>(MessageTexts[msgEnterpriseProjectHelperProjectUpdatingHint]);
    }
    // Pending edits go into the personal file before the document is altered, so that a reload of
    // it gives back the user's latest work. A failed save ends here with the document untouched.
    if (AManager->CanSave() && !AManager->Save())
        return {};
    const QString personalFile = AManager->FileName();
    const int author = SignedInUser().NumericID();
    const QDateTime now = QDateTime::currentDateTime();
    TWireEnterpriseParam* team = document->EnterpriseParams();
    team->FAuthor = author;
    // An empty sync ID is what makes the next EnterpriseSync take the path of the first upload
    // instead of the check.
    team->FSyncID.clear();
    team->FSyncVersion = 0;
    team->FIsModified = true;
    team->FCreateTime = now;
    for (TWireAbstractNode* module : {static_cast<TWireAbstractNode*>(document->MainModule()),
                                      static_cast<TWireAbstractNode*>(document->MasterModule())})
        if (module)
            for (TWireAbstractNode* node : module->AllNodeItems())
                ResetNodes(node, now, author);
    TWireProjectParam* params = document->ProjectParam();
    // Set before the team file's path is made, as the path is built from this ID.
    params->ID = NewGuidStr();
    params->ProjectType = TWireProjectType::ptTeamProject;
    // The document writes its team data (the project's and every page's) only while the
    // open project counts as a team project; a failed write reloads the personal file,
    // which counts it as personal again.
    SetTeamProject(true);
    // The team file goes to the local team store; the personal file is not touched.
    const QString teamFile = EnterpriseFileManager().MakeFilePath(AManager->GetName(), params->ID, QString());
    // Written whole into its own file; the project manager then holds that file.
    bool saved = false;
    // Writing and reloading share one try block, so a failure of either leads to the same restore
    // below.
    try {
        if (!teamFile.isEmpty()) {
            QByteArray archive;
            document->Write(&archive, true, true);
            QDir().mkpath(QFileInfo(teamFile).absolutePath());
            // The format is tested first; an archive that fails it is not written to disk.
            saved = TProjectManager::ValidateFileFormat(archive) && SaveFileAtomically(teamFile, archive);
        }
        if (saved) {
            AManager->SetFileName(teamFile);
            AManager->ReloadProjectThrowException(false);
        }
    } catch (...) {
        // The personal file is opened again below, whatever was written.
        LogHandledException(QStringLiteral("EnterpriseUpdateToTeamFile"));
        // The flag is already true when the reload throws, and must be false for the restore to
        // run.
        saved = false;
    }
    if (!saved) {
        // Nothing of the conversion stays: the open project is the personal file again,
        // so a later save cannot turn that file into a team file.
        AManager->SetFileName(personalFile);
        SetTeamProject(false);
        try {
            AManager->ReloadProjectThrowException(false);
        } catch (...) {
            // A second failure is just logged: the user still gets the alert below and the caller
            // an empty path.
            LogHandledException(QStringLiteral("EnterpriseUpdateToTeamFile reload"));
        }
        if (wait)
            wait->Hide();
        TAlert::Ok(MessageTexts[msgEnterpriseProjectConvertFailedHint]);
        return {};
    }
    if (wait)
        wait->Hide();
    if (AIsAlert && options->IsPromptUpdateToTeamFileSucceed) {
        bool again = true;
        const TUserInfo* user = UserManager() ? UserManager()->CurrentUser() : nullptr;
        // Without a user, an address builder or the user's FSID no help address can be formed, and
        // the prompt gets an empty one.
        const QString help = user && TURLHelper::IsBuilt() && !user->FSID.isEmpty()
            ? WireAddress(TWireAddress::EnterpriseTeamHelp, { user->FSID })
            : QString();
        TAlert::PromptAgain(TDialogButtonTypes(BtOk), MessageTexts[msgEnterpriseProjectHelperProjectUpdateSucceedHint],
                            again, MessageTexts[msgEnterpriseProjectHelperKnowMore], help);
        options->IsPromptUpdateToTeamFileSucceed = again;
    }
    return teamFile;
}

} // namespace teamproject
