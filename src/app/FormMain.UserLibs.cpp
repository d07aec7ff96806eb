// The signed-in user's component libraries in the window: the "My Libraries" panel made
// once they load, and what the user does in it (components dragged or double-clicked onto
// the page, found by search, pictures imported into a library).
#include "app/FormMain.h"
#include "app/UPageInserter.h"

#include "PCommon/Access/UUserManager.h"
#include "Tavren/UAppMode.h"
#include "app/FrameLibButtonBar.h"
#include "editor/canvas/UWirePageWorker.h"
#include "libraries/userlibs/FrameUserLibs.h"
#include "libraries/userlibs/UUserLibAssets.h"
#include "libraries/userlibs/UUserLibManager.h"

bool TFrm_Main::LoadUserLibs()
{
    if (IsPreviewAppMode())
        return false;
    TUserManager* users = UserManager();
    TUserInfo* user = users ? users->CurrentUser() : nullptr;
    if (!user || user->Email().isEmpty())
        return false;
    TWireUserLibManager& manager = UserLibManager();
    manager.Load(user->Email());
    if (!manager.LoadedGroup())
        return false;
    if (!FUserLibPanel) {
        FUserLibPanel = manager.CreateUserLibPanel(Pnl_MyLibs);
        TWireUserLibEvent& events = FUserLibPanel->Event;
        // A found or double-clicked component goes near the top left of the active group.
        events.OnComSearchEvent = [this](TWireUserLibComAsset* ACom) {
            FInserter->InsertUserLibComponent(ACom, std::nullopt, 0);
        };
        events.OnComDbClickEvent = [this](TWireUserLibComAsset* ACom) {
            FInserter->InsertUserLibComponent(ACom, std::nullopt, 4);
        };
        events.OnComStartDragEvent = [this](QObject*, TWireUserLibComAsset*) {
            if (FPageWorker)
                FPageWorker->ShowTopLayer();
        };
        events.OnComEndDragEvent = [this](QObject*, TWireUserLibComAsset*) {
            if (FPageWorker && !IsDragDrop())
                FPageWorker->HideTopLayer();
        };
        // Pictures become image components of the library through the open page.
        events.OnImportImageToLibEvent = [this](TWireUserLibAsset* ALib) {
            if (!FPageWorker || !ALib || !ALib->CheckPermission())
                return;
            const QStringList files = UserLibManager().ChoosePictureFiles(this);
            if (ALib->ImportPictures(files, [this, ALib](const QString& AFile) {
                    FPageWorker->AddImageToUserLib(ALib, AFile);
                }) > 0)
                UserLibManager().BuildLibrary(true, ALib->Info.ID);
        };
        FUserLibPanel->CanImportImages = [this] { return FPageWorker && FPageWorker->CurrentPage(); };
    }
    FUserLibHasLoaded = true;
    return true;
}

void TFrm_Main::ShowAddedUserLib(TWireUserLibAsset* ALib)
{
    if (!ALib || !ALib->Info.IsShow)
        return;
    UserLibManager().BuildLibrary(false, ALib->Info.ID);
    SwitchLibrary(TLibType::LtUserLibs);
    if (!Rect_LeftPanel->isVisible())
        SetLeftPanelHidden(false);
}
