// Turning a blank phone or tablet page between portrait and landscape; the fixed bands of
// long pages follow the page themselves (editor/canvas/UScrollClipBands.h).
#include "app/FormMain.h"

#include "Libs/KvComs/UAlert.h"
#include "PCommon/Language/UMessageID.h"
#include "components/model/UWireRootGroup.h"
#include "editor/canvas/UScrollClipBands.h"
#include "editor/canvas/UWirePageWorker.h"

void TFrm_Main::ChangeScreenOrientation()
{
    if (!FPageWorker || !FPageWorker->CurrentPage() || !IsMobilePlatform(FPageWorker->ProjectParams().WirePlatform))
        return;
    const bool portrait = FPageWorker->GetScreenOrientation() == TWireScreenOrientation::WoPortrait;
    if (!FPageWorker->GetRootGroup()->Items().isEmpty()) {
        TAlert::Ok(MessageTexts[portrait ? msgMainRotateToLandscape : msgMainRotateToPortrait]);
        return;
    }
    FPageWorker->SetScreenOrientation(portrait ? TWireScreenOrientation::WoLandscape : TWireScreenOrientation::WoPortrait);
}
