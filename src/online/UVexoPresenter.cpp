/*
 * Drives the hand-off upload dialog: it holds the chosen team, project and prototype, asks the
 * model for data and tells the view what to refresh or show. Loading is a chain in which each
 * success starts the next step: SignIn, LoadTeams, LoadProjects, LoadSubProjects. Each step
 * settles a valid choice before the next one uses it, and switching a team or project enters the
 * chain further down. The team and project choices are also kept in the application options, so
 * that the next sign-in can return to them. Uploading starts at StartUpload, which decides by name
 * between a new prototype and a new version of an existing one.
 */
#include "online/UVexoPresenter.h"

#include "PCommon/Consts/UWirefoldOptions.h"
#include "PCommon/Language/UMessageID.h"
#include "Tavren/Service/UURLHelper.h"
#include "Tavren/Tavren.SystemUtils.h"
#include "cloud/personal/UPublishManager.h"

#include <algorithm>
#include <cmath>

namespace {

TVexoData* Remembered() { return GetAppOption()->GetVexoData(); }

void SaveOptions() { GetAppOption()->Save(); }

} // namespace

// The model becomes a child of the view component, while the view itself is only referred to and
// never freed here.
TVexoPersenter::TVexoPersenter(IVexoView* AView, QObject* AViewComponent)
    : FView(AView), FModel(new TVexoModel(AViewComponent))
{
}

// The callbacks given to the model hold a bare pointer to this presenter, so the model must not
// outlive it.
TVexoPersenter::~TVexoPersenter()
{
    // Pending requests go with the model: none of them calls back any more.
    delete FModel.data();
}

// A message of nothing but spaces counts as empty and gives way to the program's own text; any
// other message is returned untrimmed.
QString TVexoPersenter::Or(const QString& AMessage, int AOurText)
{
    return AMessage.trimmed().isEmpty() ? MessageTexts[size_t(AOurText)] : AMessage;
}

// Maps the transfer onto the first 90 percent of the bar, leaving the rest until the service has
// confirmed the upload. 100 gives 90 and 50 gives 45; the halves 4.5 (from 5) and 13.5 (from 15)
// become 4 and 14.
int TVexoPersenter::TransferPercent(int APercent)
{
    return int(std::nearbyint(APercent * 0.9));   // the default rounding mode: halves to even
}

// Looks through the projects below the root and, for app sets, one level further down; the root
// itself is never returned. The result belongs to FProjectList and becomes invalid when
// LoadProjects clears that list.
TVexoProject* TVexoPersenter::SelectedProject() const
{
    if (FProjectList.empty() || FSelectedProjectID.isEmpty())
        return nullptr;
    for (const auto& top : FProjectList.front()->Children) {
        if (top->ID == FSelectedProjectID)
            return top.get();
        if (top->IsAppSet)
            for (const auto& child : top->Children)
                if (child->ID == FSelectedProjectID)
                    return child.get();
    }
    return nullptr;
}

// The project is remembered per team, so returning to a team brings back the project last used
// there.
void TVexoPersenter::RememberProject()
{
    Remembered()->SetLastSelectProjectID(FSelectedTeamID, FSelectedProjectID);
    SaveOptions();
}

void TVexoPersenter::SignIn()
{
    // Shown before the model is called, because SignIn can report a failure at once and its
    // handler then has to hide the wait state again.
    FView->ShowWaiting(true);
    FModel->SignIn(
        [this](const TVexoUserInfo& AUser) {
            FCurrentUserInfo = AUser;
            // The team used last time takes precedence over the account's default. It is only a
            // proposal at this point: LoadTeams checks it against the teams the user really has.
            FSelectedTeamID = Remembered()->LastSelectedTeamID;
            if (FSelectedTeamID.isEmpty())
                FSelectedTeamID = AUser.DefaultVexoTeamID;
            LoadTeams();
        },
        [this](const QString&, int) {
            // The service's own message is dropped here, unlike in the other loading steps, and
            // one fixed sign-in text is shown for every cause.
            FView->ShowWaiting(false);
            FView->ShowError(MessageTexts[msgVexoSignInFail]);
        });
}

void TVexoPersenter::LoadTeams()
{
    FView->ShowWaiting(true);
    FModel->LoadTeams(
        [this](const QList<TTeam>& ATeams) {
            FTeams = ATeams;
            // An empty ID never counts as present, even if a team in the list had no ID.
            const auto has = [this](const QString& AID) {
                return !AID.isEmpty() && std::any_of(FTeams.begin(), FTeams.end(), [&](const TTeam& t) { return t.ID == AID; });
            };
            // Keeps the proposed team if it is in the list, then tries the account's default, then
            // the first team. With a remembered "t9", the default "t2" and the teams "t1" and
            // "t2", the choice is "t2"; without "t2" in the list it is "t1", and with no teams it
            // is empty.
            if (!has(FSelectedTeamID))
                FSelectedTeamID = has(FCurrentUserInfo.DefaultVexoTeamID) ? FCurrentUserInfo.DefaultVexoTeamID
                                  : FTeams.isEmpty()                       ? QString()
                                                                           : FTeams.first().ID;
            Remembered()->LastSelectedTeamID = FSelectedTeamID;
            SaveOptions();
            FView->RefreshTeamList();
            // The wait state is left on here, since LoadProjects goes on with it and ends it
            // itself when there is no team.
            LoadProjects();
        },
        [this](const QString& AMessage, int) {
            FView->ShowWaiting(false);
            FView->ShowError(Or(AMessage, msgVexoLoadTeamsFail));
        });
}

void TVexoPersenter::LoadProjects()
{
    // Read before the request so that the answer handler can check the remembered project against
    // the new tree.
    FSelectedProjectID = FSelectedTeamID.isEmpty() ? QString() : Remembered()->GetLastSelectProjectID(FSelectedTeamID);
    FProjectList.clear();
    // Without a team there is nothing to ask the service for; the view is refreshed with the
    // emptied list and the chain ends here.
    if (FSelectedTeamID.isEmpty()) {
        FView->RefreshProjectList();
        FSelectedProjectID.clear();
        FView->ShowWaiting(false);
        return;
    }
    FView->ShowWaiting(true);
    FModel->LoadProjects(
        FSelectedTeamID,
        [this](TVexoProjectList& AProjects) {
            // The team's projects are hung below one artificial app set named "/", so the list has
            // a single top node. SelectedProject and CreateNewProject rely on finding it at the
            // front.
            auto root = std::make_unique<TVexoProject>();
            root->Name = QStringLiteral("/");
            root->ID = KRootID;
            root->IsAppSet = true;
            root->Children = std::move(AProjects);
            FProjectList.clear();
            FProjectList.push_back(std::move(root));
            TVexoProject* first = nullptr;
            // The remembered project stays chosen only if it is still in the tree. Otherwise the
            // project that FindBy hands back through first is taken, or none if that is null. This
            // replacement is not written to the options here.
            if (!FindBy(FProjectList.front()->Children, FSelectedProjectID, &first) || FSelectedProjectID.isEmpty())
                FSelectedProjectID = first ? first->ID : QString();
            // The choice is settled before the refresh, so the view can mark the right node while
            // it rebuilds its tree.
            FView->RefreshProjectList();
            LoadSubProjects();
        },
        [this](const QString& AMessage, int) {
            FView->ShowWaiting(false);
            FView->ShowError(Or(AMessage, msgEnterpriseProjectGetListFailedHint));
        });
}

void TVexoPersenter::LoadSubProjects()
{
    if (FSelectedProjectID.isEmpty()) {
        FSubProjectList.clear();
        FSelectSubProjectID.clear();
        FView->ShowWaiting(false);
        return;
    }
    FView->ShowWaiting(true);
    FModel->LoadSubProjects(
        FSelectedProjectID,
        [this](const QList<TVexoSubProject>& AList) {
            FSubProjectList = AList;
            // The chosen prototype survives a reload if its ID is still listed; otherwise the
            // first entry is taken, or none for an empty list. After a change of project this is
            // what replaces the previous project's prototype.
            const bool kept = std::any_of(AList.begin(), AList.end(),
                                          [this](const TVexoSubProject& s) { return s.ID == FSelectSubProjectID; });
            if (!kept)
                FSelectSubProjectID = AList.isEmpty() ? QString() : AList.first().ID;
            FView->RefreshSubProjectList();
            FView->ShowWaiting(false);
        },
        [this](const QString& AMessage, int) {
            FView->ShowWaiting(false);
            FView->ShowError(Or(AMessage, msgEnterpriseProjectGetListFailedHint));
        });
}

void TVexoPersenter::SwitchTeam(const QString& ATeamID)
{
    // Choosing the current team again neither saves nor reloads anything.
    if (ATeamID == FSelectedTeamID)
        return;
    // Has to be set before LoadProjects, which reads it both for the remembered project and for
    // the request.
    FSelectedTeamID = ATeamID;
    Remembered()->LastSelectedTeamID = ATeamID;
    SaveOptions();
    LoadProjects();
}

void TVexoPersenter::SwitchProject(const QString& AProjectID)
{
    // An empty ID means that no project is chosen: the dependent choices are dropped without a
    // request, and the project remembered for the team is left alone.
    if (AProjectID.isEmpty()) {
        FSubProjectList.clear();
        FSelectSubProjectID.clear();
        FSelectedProjectID.clear();
        return;
    }
    if (AProjectID == FSelectedProjectID)
        return;
    FSelectedProjectID = AProjectID;
    RememberProject();
    LoadSubProjects();
}

// APath is the ID of the parent app set and not a file path; empty means the top level. The new
// project is added to the local tree directly, without loading the list again.
void TVexoPersenter::CreateNewProject(const QString& AName, const QString& APath, std::function<void()> ASuccess)
{
    FView->ShowWaiting(true);
    FModel->CreateProject(
        AName, FSelectedTeamID, APath,
        [this, APath, ASuccess](std::unique_ptr<TVexoProject>& AProject) {
            // The bare pointer is taken before ownership moves into the tree. Moving a unique_ptr
            // leaves the object where it is, so created is still valid below, while AProject is
            // empty by then.
            TVexoProject* created = AProject.get();
            TVexoProject* parent = APath.isEmpty() ? nullptr : FindBy(FProjectList, APath);
            // Also catches a parent ID that is not in the tree: the project then appears under the
            // root.
            if (!parent && !FProjectList.empty())
                parent = FProjectList.front().get();   // the top level
            if (parent)
                parent->Children.push_back(std::move(AProject));
            else
                FProjectList.push_back(std::move(AProject));
            FSelectedProjectID = created->ID;
            RememberProject();
            // The caller's callback runs when the new project is already in the tree and chosen,
            // but before the view is refreshed.
            if (ASuccess)
                ASuccess();
            FView->RefreshProjectList();
            FView->ShowWaiting(false);
            LoadSubProjects();
        },
        [this](const QString& AMessage, int) {
            FView->ShowWaiting(false);
            FView->ShowError(Or(AMessage, msgProjectCreateError));
        });
}

void TVexoPersenter::StartUpload(const QString& AFileName, const QString& AModelName)
{
    // Names are compared exactly, including case: with "Shop" in the list, uploading "Shop" leads
    // to the update check, while "shop" makes a new prototype. The list is that of the chosen
    // project as last loaded, and the first match wins.
    for (const TVexoSubProject& sub : FSubProjectList)
        if (sub.Name == AModelName) {
            FSelectSubProjectID = sub.ID;
            CheckShouldUpdate(AFileName, AModelName);
            return;
        }
    CreateNewSubProject(AFileName, AModelName);
}

void TVexoPersenter::CheckShouldUpdate(const QString& AFileName, const QString& AModelName)
{
    Q_UNUSED(AModelName);
    FView->ShowWaiting(true);
    // A copy is kept for the answer, so the update names the prototype that was checked even if
    // another one has been chosen meanwhile.
    const QString subProject = FSelectSubProjectID;
    // The file's MD5 is computed now and sent for comparison. The file itself is uploaded only if
    // the service reports a difference; otherwise the user just gets a notice.
    FModel->CheckShouldUpdate(
        FSelectedProjectID, subProject, GetFileMD5(AFileName),
        [this, AFileName, subProject](bool AShouldUpdate) {
            FView->ShowWaiting(false);
            if (AShouldUpdate)
                UpdataExistSubProject(subProject, AFileName);
            else
                FView->ShowNotice(MessageTexts[msgVexoProjectNoModify]);
        },
        [this](const QString& AMessage, int) {
            FView->ShowWaiting(false);
            FView->ShowUploadError(Or(AMessage, msgVexoCheckUpdateFail));
        });
}

// Builds the same set of handlers for new prototypes and new versions, so both uploads end alike.
TUploadFileEvents TVexoPersenter::UploadEvents()
{
    TUploadFileEvents events;
    events.Progress = [this](int APercent) { FView->ShowUploadProgress(TransferPercent(APercent)); };
    events.Success = [this](const TVexoSubProject& ASubProject) {
        // Fills the last tenth that TransferPercent holds back; the bar reaches the end only after
        // the service has accepted the file.
        FView->ShowUploadProgress(100);
        FView->ShowUploadSuccess(MessageTexts[msgVexoUploadSuccess]);
        // The ID is empty when the answer was no object; the choice and the list then stay as they
        // were.
        if (!ASubProject.ID.isEmpty()) {
            FSelectSubProjectID = ASubProject.ID;
            // A new version may come back under an ID already listed, so the prototype is added
            // only if it is missing. StartUpload then finds a new prototype by name on the next
            // upload without a reload.
            if (std::none_of(FSubProjectList.begin(), FSubProjectList.end(),
                             [&](const TVexoSubProject& s) { return s.ID == ASubProject.ID; }))
                FSubProjectList.append(ASubProject);
        }
    };
    events.Fail
        = [this](const QString& AMessage, int) { FView->ShowUploadError(Or(AMessage, msgConnectionNetworkError)); };
    return events;
}

void TVexoPersenter::CreateNewSubProject(const QString& AFileName, const QString& AModelName)
{
    TUploadNewSubProjectData data;
    data.AppID = FSelectedProjectID;
    data.FileName = AFileName;
    data.ModuleName = AModelName;
    FModel->UploadNewSubProject(data, UploadEvents());
}

// No name is set, because the prototype is addressed by its ID and the update request sends none.
void TVexoPersenter::UpdataExistSubProject(const QString& AModelID, const QString& AFileName)
{
    TUpdateExistSubProjectData data;
    data.AppID = FSelectedProjectID;
    data.ModuleID = AModelID;
    data.FileName = AFileName;
    FModel->UpdateExistSubProject(data, UploadEvents());
}

// Uploads as a new prototype straight away, without StartUpload's search by name or the check for
// changes; the hash is not used.
void TVexoPersenter::UploadNewSubProject(const QString& AFileName, const QString& AModelName, const QString& AClientHash)
{
    Q_UNUSED(AClientHash);
    CreateNewSubProject(AFileName, AModelName);
}

void TVexoPersenter::OpenProjectURL()
{
    // The token signs the user in on the web site, as the account page's address does.
    OpenWebAddress(FormatURL(FModel->CheckURL(), {FSelectedProjectID, FSelectSubProjectID, FModel->Token()}));
}

void TVexoPersenter::OpenActiveTeamURL()
{
    OpenWebAddress(FormatURL(FModel->ActiveTeamURL(), {FModel->Token()}));
}
