// The fixed top and bottom bands of long phone and tablet pages: the window keeps what the
// markers set in the page document, one step of the history per change. Turning a blank
// page between portrait and landscape starts it again without bands.
#include "app/FormMain.h"

#include "PCommon/Pages/UWireAbstractDocument.h"
#include "PCommon/Pages/UWirePageDocument.h"
#include "Libs/KvComs/UAlert.h"
#include "PCommon/Language/UMessageID.h"
#include "components/model/UWireRootGroup.h"
#include "components/model/UUndoCommands.h"
#include "editor/canvas/UScrollClipManager.h"
#include "editor/canvas/UUndoManager.h"
#include "editor/canvas/UWirePageWorker.h"

#include <algorithm>

namespace {
Pages::TWirePageDocument* PageDocOf(const TWirePageWorker* AWorker)
{
    return AWorker && AWorker->CurrentPage() ? AWorker->CurrentPage()->PageDocument() : nullptr;
}

bool HasClipBands(const TWirePageWorker* AWorker)
{
    return AWorker && IsMobileProjectParams(AWorker->ProjectParams());
}
} // namespace

void TFrm_Main::BindScrollClipManager(const TWireProjectParams& AParams)
{
    if (!IsMobileProjectParams(AParams)) {
        if (FScrollClipMananger)
            FScrollClipMananger->SetPageWorker(nullptr);
        return;
    }
    if (!FScrollClipMananger) {
        FScrollClipMananger = new TScrollClipManager(this);
        connect(FScrollClipMananger, &TScrollClipManager::ClipAreaRectChanged, this,
                [this](TScrollClipManager* AManager, const QRectF&, const QRectF& ANew) {
                    if (AManager->Enabled())
                        StoreScrollClipArea(ANew);
                });
    }
    FScrollClipMananger->SetPageWorker(FPageWorker);
}

void TFrm_Main::StoreScrollClipArea(const QRectF& AValue)
{
    if (!FPageWorker || !FPageWorker->CurrentPage() || FPageWorker->IsPreview())
        return;
    Pages::TWirePageDocument* doc = PageDocOf(FPageWorker);
    if (!doc)
        return;
    const QRectF stored = doc->ClipArea();
    if (stored == AValue)
        return;
    // A page that never had bands keeps none while the markers stay at its ends.
    const QSizeF page = FPageWorker->GetContentSize();
    if (stored.isNull() && AValue == QRectF(QPointF(0, 0), page))
        return;
    FPageWorker->EditSession()->SetPageClipArea(stored, AValue);
}

void TFrm_Main::ScrollClipBeforePageLoad()
{
    if (FScrollClipMananger && HasClipBands(FPageWorker))
        FScrollClipMananger->SetEnabled(false);
}

void TFrm_Main::ScrollClipAfterPageLoad()
{
    if (!FScrollClipMananger || !HasClipBands(FPageWorker) || FScrollClipMananger->IsPreview())
        return;
    FScrollClipMananger->Reset();
    if (Pages::TWirePageDocument* doc = PageDocOf(FPageWorker)) {
        const QRectF clip = doc->ClipArea();
        FScrollClipMananger->ChangeLayout(float(clip.top()), float(clip.bottom()));
    }
    FScrollClipMananger->SetEnabled(true);
}

void TFrm_Main::ScrollClipPreview(bool AEntering)
{
    if (!FScrollClipMananger || !HasClipBands(FPageWorker))
        return;
    if (AEntering) {
        FScrollClipMananger->SetIsCtrlPointVisible(false);
        FScrollClipMananger->SetIsPreview(true);
        return;
    }
    FScrollClipMananger->SetIsPreview(false);
    if (Pages::TWirePageDocument* doc = PageDocOf(FPageWorker)) {
        const QRectF clip = doc->ClipArea();
        FScrollClipMananger->ChangeLayout(float(clip.top()), float(clip.bottom()));
    }
    FScrollClipMananger->SetIsCtrlPointVisible(true);
    FScrollClipMananger->SetEnabled(true);
}

void TFrm_Main::ScrollClipContentSizeChanged(float AOldHeight, float ANewHeight)
{
    if (!FScrollClipMananger || !HasClipBands(FPageWorker) || !FScrollClipMananger->Enabled() || AOldHeight <= 0
        || AOldHeight == ANewHeight || FScrollClipMananger->IsPreview())
        return;
    // The fixed bottom band keeps its height.
    const float oldBottom = FScrollClipMananger->BottomValue();
    const float bottom = std::min(ANewHeight, ANewHeight - (AOldHeight - oldBottom));
    FScrollClipMananger->ChangeLayout(FScrollClipMananger->TopValue(), bottom);
    if (Pages::TWirePageDocument* doc = PageDocOf(FPageWorker))
        doc->SetClipArea(FScrollClipMananger->ClipAreaRect());
}

void TFrm_Main::ScrollClipOrientationChanged()
{
    if (FScrollClipMananger)
        FScrollClipMananger->Reset();
    if (!FPageWorker || !FPageWorker->CurrentPage())
        return;
    if (Pages::TWirePageDocument* doc = PageDocOf(FPageWorker)) {
        const QSizeF page = FPageWorker->GetContentSize();
        doc->SetClipArea(QRectF(0, 0, page.width(), page.height()));
    }
}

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
