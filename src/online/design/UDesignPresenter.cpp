/*
 * Runs the panel's work as requests with callbacks: a user action takes a mask, sends a request
 * through TDesignUtils, and the reply changes the cache first or the view first, whichever keeps
 * the view's pointers alive. Sign-in leads to the cached libraries, then the server's list, then
 * the selected library's data. Adding runs through SendResource, which appends the answer and
 * reports the outcome to its caller. The callbacks hold the presenter by QPointer, so a late reply
 * finds it gone and does nothing. The selected library ID in the cache is the shared state that
 * decides whether a reply still has a target.
 */
#include "online/design/UDesignPresenter.h"

#include "PCommon/Access/UUserManager.h"
#include "PCommon/Language/UMessageID.h"
#include "Tavren/Tavren.HandledException.h"
#include "components/model/UWireGroup.h"
#include "editor/canvas/UWirePageWorker.h"
#include "online/design/UDesignResources.h"
#include "online/design/UDesignSystemPluginManager.h"
#include "online/design/UDesignCache.h"
#include "online/design/UDesignSystemUtils.h"

#include <QFileInfo>
#include <nlohmann/json.hpp>

// ---- the mask ---------------------------------------------------------------------------

class TDesignPersenter::TMaskGuard {
public:
    // Counts holds rather than setting a flag, so requests can overlap: the first hold covers the
    // panel and later ones just raise the count.
    explicit TMaskGuard(TDesignPersenter* AOwner) : FOwner(AOwner)
    {
        if (FOwner->FMaskCount++ == 0)
            FOwner->FView->SetReady(false);
    }
    // Dropping the last reference to the guard ends the hold too, which covers early returns and
    // requests whose callbacks never run.
    ~TMaskGuard() { Release(); }
    // Ends this hold at once (the callbacks that own the guard may live on a while).
    void Release()
    {
        // A second call, or the destructor after an explicit release, finds no owner and leaves
        // the count alone. Without this one hold would be subtracted twice and the panel uncovered
        // under another request.
        if (!FOwner)
            return;
        if (--FOwner->FMaskCount == 0)
            FOwner->FView->SetReady(true);
        FOwner = nullptr;
    }

private:
    // Becomes null when the presenter is destroyed, so a guard that outlives it in a callback does
    // not touch its count or view.
    QPointer<TDesignPersenter> FOwner;
};

// Shows the design system's notices (a missing font, say) as toasts.
class TDesignMessageObserver : public IObserver {
public:
    // Registration lasts exactly as long as the object. The view is not owned and must stay valid
    // until the observer is destroyed.
    explicit TDesignMessageObserver(IDesignView* AView) : FView(AView) { DesignMessages().RegObserver(this); }
    ~TDesignMessageObserver() override { DesignMessages().UnRegObserver(this); }
    void DoObserverNotify(TMessageBase* AMessage) override
    {
        // Messages of other types can arrive through the same interface and are passed over.
        if (auto* m = dynamic_cast<TDesignMessage*>(AMessage))
            FView->ShowToast(m->MessageText());
    }

private:
    IDesignView* FView;
};

namespace {

// Gives an empty text when nobody is signed in, so it can be compared with FCurrentUser without a
// null check.
QString SignedInEmail()
{
    TUserInfo* user = UserManager()->CurrentUser();
    return user ? user->Email() : QString();
}

} // namespace

// ---- life ---------------------------------------------------------------------------------

TDesignPersenter::TDesignPersenter(IDesignView* AView, QObject* AParent)
    : QObject(AParent), FView(AView), FCache(std::make_unique<TDesignResourceCache>())
{
    // Remembers the user but loads nothing. As the email now matches, SwitchUser(true) for the
    // same user does nothing, so the first load needs a call of SignInDesign.
    FCurrentUser = SignedInEmail();
    TDesignImgCache::I()->SetUserName(FCurrentUser);
    FMessages = std::make_unique<TDesignMessageObserver>(AView);
}

// Saves the library list, with its selection; the library's own data is saved by SaveLib where it
// changes. The observer goes here, while the presenter's other members still exist.
TDesignPersenter::~TDesignPersenter()
{
    FCache->SaveLibs();
    FMessages.reset();
}

// Each call is a new hold. Copies of the returned pointer share that one hold, so a Release
// through one copy ends it for all of them.
TDesignPersenter::TMask TDesignPersenter::Mask() { return std::make_shared<TMaskGuard>(this); }

void TDesignPersenter::Status(int AMessage, bool AIsError)
{
    FView->ShowStatus(MessageTexts[TWireMessageID(AMessage)], AIsError);
}

// Both IDs must match because they can differ: when B is chosen while A's data is still loaded,
// the selected ID is B and the library is A. A request for A then gets none since A is no longer
// chosen, and one for B gets none since its data is not there yet.
TLibData* TDesignPersenter::LibFor(const QString& ALibID) const
{
    // The chosen library counts, also while its data is still on the way.
    TLibData* lib = FCache->SelectedLib();
    if (!lib || ALibID.isEmpty() || FCache->SelectedLibID() != ALibID || lib->LibID() != ALibID)
        return nullptr;
    return lib;
}

// Runs on a loaded library before ShowLib gets it, so that the view already finds the right to
// edit set. None is accepted, as the cache may have no selected library.
void TDesignPersenter::UpdateLibCanEdit(TLibData* ALib) const
{
    if (!ALib)
        return;
    // Only a team guest may not add to a library.
    ALib->SetCanEdit(!UserManager()->IsCurrentUserTeamGuest());
}

// ---- sign-in and loading ------------------------------------------------------------------

void TDesignPersenter::SignInDesign()
{
    // The stored token is taken up before the request, so it is in place if the sign-in fails or
    // while its reply is awaited.
    FToken = TDesignUtils::StoredToken();
    FCurrentUser = SignedInEmail();
    TDesignImgCache::I()->SetUserName(FCurrentUser);
    Status(msgDesignSystemLoading);
    TMask mask = Mask();
    TUserInfo* user = UserManager()->CurrentUser();
    if (!user) {
        // With nobody signed in there is no request. The local mask is the only reference to its
        // guard, so returning uncovers the panel.
        LoadLibsFromLocalCache();
        return;
    }
    const QPointer<TDesignPersenter> self(this);
    TDesignUtils::Sigin(
        this, user->Email(), user->FPassword,
        [self, mask](const TWireJson& APayload) {
            if (!self)
                return;
            self->FToken = JsonMemberString(APayload, "token");
            TDesignUtils::StoreToken(self->FToken);
            // The local cache comes first: it gives the panel something to show and restores the
            // selected ID, which the server's list is then matched against.
            self->LoadLibsFromLocalCache();
            self->LoadLibsFromServer(false);
            // Released after LoadLibsFromServer has taken its own hold, so the count goes 1, 2, 1
            // and does not touch 0 between the steps. The panel stays covered until the libraries
            // have arrived.
            mask->Release();
        },
        [self, mask](const QString&) {
            // Offline: the cached libraries and the stored token, without a word.
            if (self)
                self->LoadLibsFromLocalCache();
            mask->Release();
        });
}

// False empties the panel. True signs in again just when the email differs from the remembered
// one; after Clear that one is empty, so any user with an email counts as new, while nobody signed
// in still changes nothing.
void TDesignPersenter::SwitchUser(bool AIsNeedLoad)
{
    if (!AIsNeedLoad) {
        Clear();
        return;
    }
    if (FCurrentUser != SignedInEmail())
        SignInDesign();
}

void TDesignPersenter::Clear()
{
    // Both saves must come before the cache is emptied, or changes since the last save would be
    // lost.
    FCache->SaveLibs();
    FCache->SaveLib();
    FCache->Clear();
    FView->ClearView();
    TDesignImgCache::I()->Clear();
    FCurrentUser.clear();
    FToken.clear();
}

// Writes the local state out, then asks for the list with force, so the selected library's data is
// fetched again even when it is already loaded. LoadLibsFromServer takes its own hold before this
// one ends.
void TDesignPersenter::Refresh()
{
    TMask mask = Mask();
    FCache->SaveLibs();
    FCache->SaveLib();
    LoadLibsFromServer(true);
}

void TDesignPersenter::LoadLibsFromLocalCache()
{
    // Loads the list, selected kind and selected library together; the view then gets them in the
    // order kind, list, library. A cache without a selected library shows the list alone.
    FCache->Load();
    UpdateLibCanEdit(FCache->SelectedLib());
    FView->SelectEntity(FCache->SelectedType());
    FView->ShowLibs(FCache->Libs());
    if (TLibData* lib = FCache->SelectedLib()) {
        ResetImageUpdateFlags(lib);
        // The image cache is pointed at this library before the view is given it, so that pictures
        // asked for while it is drawn belong to the right library.
        TDesignImgCache::I()->SetLibID(FCache->SelectedLibID());
        FView->ShowLib(lib);
    }
    Status(msgDesignSystemLoaded);
}

// Replaces the list and keeps the selection if the server still lists it. AForce fetches the
// selected library's data even when it is loaded; otherwise it is fetched just when missing.
void TDesignPersenter::LoadLibsFromServer(bool AForce)
{
    Status(msgDesignSystemUpdating);
    TMask mask = Mask();
    const QPointer<TDesignPersenter> self(this);
    TDesignUtils::RequestMyLibs(
        this, FToken,
        [self, mask, AForce](const TWireJson& AReply) {
            if (!self)
                return;
            TDesignResourceCache& cache = *self->FCache;
            std::vector<TLibRec> libs;
            // With "b" selected, a reply of a, b, c leaves b checked. A reply of a, c matches
            // nothing, so a is checked and selected instead. An empty list leaves the selection
            // empty.
            QString selected = cache.SelectedLibID();
            bool matched = false;
            if (const TWireJson* list = FindJsonMember(AReply, "payload"); list && list->is_array())
                for (const TWireJson& item : *list) {
                    if (!item.is_object())
                        continue;
                    TLibRec rec;
                    rec.ID = JsonMemberString(item, "_id");
                    rec.Name = JsonMemberString(item, "name");
                    rec.UpdateAt = ParseDesignDateTime(JsonMemberString(item, "updateAt"));
                    // The test for an empty ID keeps an entry without one from matching when
                    // nothing is selected.
                    rec.IsChecked = !rec.ID.isEmpty() && rec.ID == selected;
                    matched = matched || rec.IsChecked;
                    libs.push_back(rec);
                }
            if (!matched) {
                selected.clear();
                if (!libs.empty()) {
                    libs.front().IsChecked = true;
                    selected = libs.front().ID;
                }
            }
            self->FView->ShowLibs(libs);
            // The list and the selected ID go into the cache before LoadLibDataFromServer starts,
            // because its reply is dropped unless the cached ID equals the requested one.
            cache.SetLibs(libs);
            cache.SetSelectedLibID(selected);
            // The library on show is no longer listed: it goes with its folder.
            if (cache.SelectedLib() && cache.SelectedLib()->LibID() != selected) {
                // The view lets go of the library's resources before the library goes.
                self->FView->ShowLib(nullptr);
                cache.SetSelectedLib(nullptr);
                // The ID is set again after the library is dropped, so the new choice holds
                // whatever dropping the old library did to it.
                cache.SetSelectedLibID(selected);
            }
            if (!selected.isEmpty() && (!cache.SelectedLib() || AForce)) {
                self->LoadLibDataFromServer(selected);
            } else {
                // The success text is given here when no data is fetched; otherwise
                // LoadLibDataFromServer reports at its own end.
                self->Status(msgDesignSystemUpdateResSuccessful);
            }
            cache.SaveLibs();
            mask->Release();
        },
        [self, mask](const QString&) {
            if (self)
                self->Status(msgDesignSystemUpdateResFailure, true);
            mask->Release();
        });
}

// Shows a library the user picked, from disk when it is there and else from the server. The list
// is saved afterwards because the selection is part of it.
void TDesignPersenter::LoadLibDataFromLocalCache(const QString& ALibID)
{
    TDesignImgCache::I()->SetLibID(ALibID);
    if (FCache->LoadLib(ALibID)) {
        TLibData* lib = FCache->SelectedLib();
        ResetImageUpdateFlags(lib);
        UpdateLibCanEdit(lib);
        FView->ShowLib(lib);
        FCache->SaveLibs();
        return;
    }
    // The choice is recorded before the request: the reply checks it, and until then LibFor finds
    // no target under this ID.
    FCache->SetSelectedLibID(ALibID);
    LoadLibDataFromServer(ALibID);
}

// Fetches one library and swaps it in for the one on show. It expects ALibID to be the cache's
// selected ID already, since the reply is dropped otherwise.
void TDesignPersenter::LoadLibDataFromServer(const QString& ALibID)
{
    TDesignImgCache::I()->SetLibID(ALibID);
    TMask mask = Mask();
    const QPointer<TDesignPersenter> self(this);
    // Read, and kept in the cache, off the window's thread; the mask shows how far.
    TDesignUtils::RequestLibInfoByID(
        this, FToken, ALibID,
        [self, mask, ALibID](std::unique_ptr<TLibData> ALib) {
            if (!self)
                return;
            TDesignResourceCache& cache = *self->FCache;
            // Another library was chosen while this one travelled: it is not shown.
            if (cache.SelectedLibID() != ALibID) {
                mask->Release();
                return;
            }
            // The comparison needs the old library and the new one side by side, so it must run
            // before the cache takes the new one. It collects the IDs whose cached pictures are to
            // be cleared.
            QStringList gone;
            CompareLibImages(cache.SelectedLib(), ALib.get(), gone);
            TDesignImgCache::I()->ClearCacheByDelIDs(gone);
            self->UpdateLibCanEdit(ALib.get());
            // The view lets go of the old library's resources before the old library goes.
            self->FView->ShowLib(ALib.get());
            // Moving the pointer hands over ownership but leaves the object where it is, so what
            // the view was just given stays valid.
            cache.SetSelectedLib(std::move(ALib));
            self->Status(msgDesignSystemUpdateResSuccessful);
            mask->Release();
        },
        [self, mask](const QString&) {
            if (self)
                self->Status(msgDesignSystemUpdateResFailure, true);
            mask->Release();
        },
        [self](int APercent) {
            if (self)
                self->FView->ShowProgress(APercent);
        });
}

// Changes the cache alone. Replies to later adds read it to decide whether the new item also goes
// into the panel.
void TDesignPersenter::SetSelectedEntity(TEntityType AType) { FCache->SetSelectedType(AType); }

// ---- adding -------------------------------------------------------------------------------

void TDesignPersenter::AddNewSection(const QString& ALibID, TEntityType AType)
{
    // The view supplies the name; the library and kind are set over whatever it returned. An empty
    // name means cancelled and ends before any status or mask.
    TSectionRec rec = FView->InputNewSection();
    rec.LibID = ALibID;
    rec.EntityType = AType;
    if (rec.SectionName.isEmpty())
        return;
    Status(msgDesignSystemDataSending);
    TMask mask = Mask();
    const QPointer<TDesignPersenter> self(this);
    TDesignUtils::ResponseNewSection(
        this, FToken, rec,
        [self, mask, ALibID, AType](const TWireJson& APayload) {
            if (!self)
                return;
            if (TLibData* lib = self->LibFor(ALibID)) {
                auto section = std::make_unique<TSectionData>(lib, AType, ALibID);
                section->Parse(APayload, TDesignJsonSource::Reply);
                // The bare pointer is taken before the move, since the library owns the section
                // afterwards and the view merely refers to it.
                TSectionData* added = section.get();
                lib->GetEntity(AType)->AppendSection(std::move(section));
                // Only the kind on show gets the new section in the panel.
                if (self->FCache->SelectedType() == AType)
                    self->FView->AppendSection(added);
                self->FCache->SaveLib();
            }
            // Success is reported even when the library is no longer selected: the service
            // accepted the section, and just the local copy is left out.
            self->Status(msgDesignSystemDataSendSuccessful);
            mask->Release();
        },
        [self, mask](const QString& AError) {
            mask->Release();
            if (!self)
                return;
            self->FView->ShowError(AError);
            self->Status(msgDesignSystemDataSendFailure, true);
        });
}

// Gives none when there is no page worker, no active group, or a selection of zero or several
// components, so callers need a single test.
TWireComponent* TDesignPersenter::SingleSelectedCom() const
{
    TWirePageWorker* worker = TDesignSystemPluginManager::I()->PageWorker();
    TWireGroup* group = worker ? worker->ActiveGroup() : nullptr;
    if (!group || group->SelItems().size() != 1)
        return nullptr;
    return group->SelItems().front();
}

void TDesignPersenter::AddNewResourceFromCom(const QString& ASectionID, const QString& ALibID, TEntityType AType)
{
    if (!SingleSelectedCom()) {
        FView->PromptNoSelection(MessageTexts[msgDesignSystemNoSelectionCom]);
        return;
    }
    switch (AType) {
    case TEntityType::rtColor: DoAddColorRes(ASectionID, ALibID, AType); break;
    // The mask is taken as the call is made and handed over. If the method returns without
    // sending, its parameter dies and the panel is uncovered.
    case TEntityType::rtFontStyle: DoAddFontStyleRes(ASectionID, ALibID, AType, Mask()); break;
    case TEntityType::rtComponent: DoAddComponentRes(ASectionID, ALibID, Mask()); break;
    case TEntityType::rtLogo:
    case TEntityType::rtIcon:
    case TEntityType::rtImage: DoAddImageRes(ASectionID, ALibID, AType, Mask()); break;
    }
}

// The outcome reaches AOnDone as a text, where empty means success. It is not called once the
// presenter is gone; masks held inside it then end with the callbacks that own them.
void TDesignPersenter::SendResource(const QString& ASectionID, const QString& ALibID, TEntityType AType,
                                    const QString& AData, TResDataType AClass,
                                    std::function<void(const QString&)> AOnDone)
{
    TResponseResDataRec rec;
    rec.LibID = ALibID;
    rec.SectionID = ASectionID;
    rec.EntityType = AType;
    rec.Data = AData;
    const QPointer<TDesignPersenter> self(this);
    // Both callbacks need the same function, so it is moved once into shared storage and lives
    // until the last of them is gone.
    auto done = std::make_shared<std::function<void(const QString&)>>(std::move(AOnDone));
    TDesignUtils::ResponseRes(
        this, FToken, rec,
        [self, done, ASectionID, ALibID, AType, AClass](const TWireJson& APayload) {
            if (!self)
                return;
            // The answer goes to the library it was made for, or nowhere.
            if (TLibData* lib = self->LibFor(ALibID)) {
                std::unique_ptr<TResDataBase> res = CreateResData(AClass);
                res->SetLib(lib);
                res->AssignedFromJSON(APayload, TDesignJsonSource::Reply);
                TResDataBase* added = res.get();
                // The bare pointer is used only after AppendRes has taken the resource. When it
                // refuses, neither the saved library nor the panel changes.
                if (lib->GetEntity(AType)->AppendRes(ASectionID, std::move(res))) {
                    self->FCache->SaveLib();
                    if (self->FCache->SelectedType() == AType)
                        self->FView->AppendResource(added, ASectionID);
                }
            }
            (*done)(QString());
        },
        [self, done](const QString& AError) {
            if (self)
                (*done)(AError.isEmpty() ? MessageTexts[msgDesignSystemDataSendFailure] : AError);
        });
}

// Sends the ticked colours the section does not hold yet. With red and blue ticked and red
// present, just blue is sent. If the library is not the loaded one, nothing is known to be present
// and all ticked colours go out.
void TDesignPersenter::DoAddColorRes(const QString& ASectionID, const QString& ALibID, TEntityType AType)
{
    const std::vector<TAlphaColor> chosen = FView->SelectColors();
    std::vector<TAlphaColor> present;
    if (TLibData* lib = LibFor(ALibID))
        if (TSectionData* section = lib->GetEntity(TEntityType::rtColor)->GetSection(ASectionID))
            for (const auto& r : section->Resources())
                if (auto* c = dynamic_cast<TColorResData*>(r.get()))
                    present.push_back(c->Color());
    std::vector<TAlphaColor> fresh;
    for (TAlphaColor c : chosen)
        if (std::find(present.begin(), present.end(), c) == present.end())
            fresh.push_back(c);
    if (fresh.empty())
        return;
    // One batch: its counters live with its callbacks; the panel stays usable meanwhile.
    struct TBatch {
        size_t Count = 0, ErrCount = 0, Total = 0;
        QString LError;
    };
    auto batch = std::make_shared<TBatch>();
    // The total is fixed before the first send, so an early answer cannot be taken for the last
    // one.
    batch->Total = fresh.size();
    Status(msgDesignSystemDataSending);
    const QPointer<TDesignPersenter> self(this);
    for (TAlphaColor color : fresh) {
        const QString data = QString::fromStdString(
            TWireJson{{"name", ColorToHex(color, QString()).toStdString()}, {"value", ColorToRGBA(color).toStdString()}}
                .dump());
        // Each colour is its own request, and the one that completes the count reports for all.
        // With three sent and one refused, Count is 3 and ErrCount 1, so the last error is shown
        // and the status says 2 were added.
        SendResource(ASectionID, ALibID, AType, data, TResDataType::dtCOLOR, [self, batch](const QString& AError) {
            ++batch->Count;
            if (!AError.isEmpty()) {
                ++batch->ErrCount;
                batch->LError = AError;
            }
            if (!self || batch->Count != batch->Total)
                return;
            if (batch->ErrCount == 0) {
                self->Status(msgDesignSystemDataSendSuccessful);
                return;
            }
            self->FView->ShowError(batch->LError);
            self->FView->ShowStatus(
                MessageTexts[msgDesignSystemDataSendSuccessfulCount].replace(
                    QStringLiteral("%d"), QString::number(batch->Count - batch->ErrCount)),
                false);
        });
    }
}

void TDesignPersenter::DoAddFontStyleRes(const QString& ASectionID, const QString& ALibID, TEntityType AType,
                                         TMask AMask)
{
    QString json;
    // The style is read before anything is sent. A component without font properties ends here,
    // and AMask is released as the parameter goes.
    if (!DesignResources::GetFontStyleData(SingleSelectedCom(), json)) {
        FView->ShowError(MessageTexts[msgDesignSystemComNoSupportFontStyle]);
        return;
    }
    Status(msgDesignSystemDataSending);
    const QPointer<TDesignPersenter> self(this);
    SendResource(ASectionID, ALibID, AType, json, TResDataType::dtTEXT, [self, AMask](const QString& AError) {
        AMask->Release();
        if (!self)
            return;
        if (AError.isEmpty()) {
            self->Status(msgDesignSystemDataSendSuccessful);
            return;
        }
        self->FView->ShowError(AError);
        self->Status(msgDesignSystemDataSendFailure, true);
    });
}

// Works in two requests: the component's source is uploaded, then the upload's answer becomes the
// data of the new resource. One hold spans both, and both share the same failure handler.
void TDesignPersenter::DoAddComponentRes(const QString& ASectionID, const QString& ALibID, TMask AMask)
{
    const QPointer<TDesignPersenter> self(this);
    const auto failed = [self, AMask](const QString& AError) {
        AMask->Release();
        if (!self)
            return;
        self->FView->ShowError(AError);
        self->Status(msgDesignSystemDataSendFailure, true);
    };
    TDesignUtils::UploadComSource(
        this, FToken, SingleSelectedCom(),
        [self, AMask, failed, ASectionID, ALibID](const TWireJson& APayload) {
            if (!self)
                return;
            self->Status(msgDesignSystemDataSending);
            self->SendResource(ASectionID, ALibID, TEntityType::rtComponent, QString::fromStdString(APayload.dump()),
                               TResDataType::dtCOM, [self, AMask, failed](const QString& AError) {
                                   if (!AError.isEmpty())
                                       return failed(AError);
                                   AMask->Release();
                                   if (self)
                                       self->Status(msgDesignSystemDataSendSuccessful);
                               });
        },
        failed);
}

void TDesignPersenter::DoAddImageRes(const QString& ASectionID, const QString& ALibID, TEntityType AType, TMask AMask)
{
    Status(msgDesignSystemDataSending);
    const QPointer<TDesignPersenter> self(this);
    const auto failed = [self, AMask](const QString& AError) {
        // The panel is uncovered before the error is shown, so the message does not appear over a
        // masked panel.
        AMask->Release();
        if (!self)
            return;
        self->Status(msgDesignSystemDataSendFailure, true);
        self->FView->ShowError(AError);
    };
    TDesignUtils::UploadComImage(
        this, FToken, SingleSelectedCom(),
        [self, AMask, failed, ASectionID, ALibID, AType](const TWireJson& APayload) {
            if (!self)
                return;
            // The reply is read-only, so a copy is changed. A name such as "a/b/c.png" becomes
            // "c.png"; a reply without a text under "fileName" is passed on as it came.
            TWireJson payload = APayload;
            // Only the bare name of the uploaded file is kept.
            if (payload.is_object() && payload.contains("fileName") && payload["fileName"].is_string())
                payload["fileName"] =
                    QFileInfo(QString::fromStdString(payload["fileName"].get<std::string>())).fileName().toStdString();
            self->SendResource(ASectionID, ALibID, AType, QString::fromStdString(payload.dump()),
                               TResDataType::dtPNG, [self, AMask, failed](const QString& AError) {
                                   if (!AError.isEmpty())
                                       return failed(AError);
                                   AMask->Release();
                                   if (self)
                                       self->Status(msgDesignSystemDataSendSuccessful);
                               });
        },
        failed);
}

// ---- applying -----------------------------------------------------------------------------

void TDesignPersenter::ApplyResToComponent(TResDataBase* AData, const QString& APropName)
{
    // Applies to the whole selection, unlike the adding methods, which want exactly one component.
    // Without a page, a group or a resource it does nothing.
    TWirePageWorker* worker = TDesignSystemPluginManager::I()->PageWorker();
    if (!worker || !worker->ActiveGroup() || !AData)
        return;
    try {
        DesignResources::ApplyResToComs(AData, worker->ActiveGroup()->SelItems(), APropName);
    } catch (const std::exception& e) {
        // A resource that cannot be applied changes nothing; the user hears why.
        LogHandledException(QStringLiteral("TDesignPersenter.ApplyResToComponent"));
        FView->ShowToast(QString::fromUtf8(e.what()));
    }
}

void TDesignPersenter::GotoWeb() { TDesignSystemPluginManager::I()->GoHome(true); }

#include "moc_UDesignPresenter.cpp"
