/*
 * Keeps the markers of a TScrollClipManager in step with the clip area stored in the page
 * document. SetPageWorker has to come first, because the load, resize and preview steps do nothing
 * without a bound worker. Storing depends on the manager's Enabled flag, which is off while a page
 * loads so that resetting the markers is not taken for an edit. A released marker goes through the
 * edit session, whereas resizing or turning the page writes the document directly.
 */
#include "editor/canvas/UScrollClipBands.h"

#include "PCommon/Pages/UWireAbstractDocument.h"
#include "PCommon/Pages/UWirePageDocument.h"
#include "components/model/UEditSession.h"
#include "editor/canvas/UScrollClipManager.h"
#include "editor/canvas/UWirePageWorker.h"

#include <algorithm>

namespace {
Pages::TWirePageDocument* PageDocOf(const TWirePageWorker* AWorker)
{
    return AWorker && AWorker->CurrentPage() ? AWorker->CurrentPage()->PageDocument() : nullptr;
}
} // namespace

TScrollClipBands::~TScrollClipBands()
{
    Unbind();
}

void TScrollClipBands::Unbind()
{
    for (const QMetaObject::Connection& c : FConnections)
        disconnect(c);
    FConnections.clear();
    FWorker = nullptr;
}

void TScrollClipBands::SetPageWorker(TWirePageWorker* AWorker)
{
    Unbind();
    if (!AWorker || !IsMobileProjectParams(AWorker->ProjectParams())) {
        if (FManager)
            FManager->SetPageWorker(nullptr);
        return;
    }
    if (!FManager) {
        FManager = new TScrollClipManager(this);
        // Connected once with the manager and kept out of FConnections, so it survives Unbind and
        // serves later workers too.
        connect(FManager, &TScrollClipManager::ClipAreaRectChanged, this,
                [this](TScrollClipManager* AManager, const QRectF&, const QRectF& ANew) {
                    if (AManager->Enabled())
                        StoreClipArea(ANew);
                });
    }
    FWorker = AWorker;
    FManager->SetPageWorker(AWorker);
    using W = TWirePageWorker;
    FConnections << connect(AWorker, &W::PageLoading, this, [this] { BeforePageLoad(); });
    FConnections << connect(AWorker, &W::PageLoaded, this, [this] { AfterPageLoad(); });
    FConnections << connect(AWorker, &W::ContentResized, this,
                            [this](TWirePageWorker*, float, float AOldHeight, float, float ANewHeight) {
        ContentSizeChanged(AOldHeight, ANewHeight);
    });
    FConnections << connect(AWorker, &W::OrientationChanged, this, [this] { OrientationChanged(); });
}

bool TScrollClipBands::HasBands() const
{
    // FManager outlives a switch to a project without bands, so its existence alone proves
    // nothing; FWorker becomes null when unbound or when the worker is destroyed.
    return FManager && FWorker && IsMobileProjectParams(FWorker->ProjectParams());
}

void TScrollClipBands::StoreClipArea(const QRectF& AValue)
{
    if (!FWorker || !FWorker->CurrentPage() || FWorker->IsPreview())
        return;
    Pages::TWirePageDocument* doc = PageDocOf(FWorker);
    if (!doc)
        return;
    const QRectF stored = doc->ClipArea();
    if (stored == AValue)
        return;
    // A page that never had bands keeps none while the markers stay at its ends.
    const QSizeF page = FWorker->GetContentSize();
    // On a page of 375 x 2000 without stored bands, markers at 0 and 2000 give (0, 0, 375, 2000),
    // which is not stored.
    if (stored.isNull() && AValue == QRectF(QPointF(0, 0), page))
        return;
    FWorker->EditSession()->SetPageClipArea(stored, AValue);
}

void TScrollClipBands::BeforePageLoad()
{
    if (HasBands())
        FManager->SetEnabled(false);
}

void TScrollClipBands::AfterPageLoad()
{
    if (!HasBands() || FManager->IsPreview())
        return;
    // Storing is still off, so the change that Reset reports is ignored. A null clip area then
    // passes 0 and 0, which the layout reads as no bands.
    FManager->Reset();
    if (Pages::TWirePageDocument* doc = PageDocOf(FWorker)) {
        const QRectF clip = doc->ClipArea();
        FManager->ChangeLayout(float(clip.top()), float(clip.bottom()));
    }
    FManager->SetEnabled(true);
}

void TScrollClipBands::SetPreview(bool AEntering)
{
    if (!HasBands())
        return;
    if (AEntering) {
        // The manager ignores this call once its preview flag is set, so the markers are hidden
        // first.
        FManager->SetIsCtrlPointVisible(false);
        FManager->SetIsPreview(true);
        return;
    }
    // The flag is cleared first because ChangeLayout and SetIsCtrlPointVisible return at once
    // while it is set.
    FManager->SetIsPreview(false);
    if (Pages::TWirePageDocument* doc = PageDocOf(FWorker)) {
        const QRectF clip = doc->ClipArea();
        FManager->ChangeLayout(float(clip.top()), float(clip.bottom()));
    }
    FManager->SetIsCtrlPointVisible(true);
    FManager->SetEnabled(true);
}

void TScrollClipBands::ContentSizeChanged(float AOldHeight, float ANewHeight)
{
    if (!HasBands() || !FManager->Enabled() || AOldHeight <= 0 || AOldHeight == ANewHeight || FManager->IsPreview())
        return;
    // The fixed bottom band keeps its height.
    const float oldBottom = FManager->BottomValue();
    // With an old height of 2000 and the marker at 1900, the band is 100 high, so a new height of
    // 2400 puts the marker at 2300. The minimum keeps it on the page if it lay below the old end.
    const float bottom = std::min(ANewHeight, ANewHeight - (AOldHeight - oldBottom));
    FManager->ChangeLayout(FManager->TopValue(), bottom);
    // Read after the layout, which decides whether the markers show: if the page now fits one
    // screen they are hidden and the rectangle is null.
    if (Pages::TWirePageDocument* doc = PageDocOf(FWorker))
        doc->SetClipArea(FManager->ClipAreaRect());
}

void TScrollClipBands::OrientationChanged()
{
    if (FManager)
        FManager->Reset();
    if (!FWorker || !FWorker->CurrentPage())
        return;
    if (Pages::TWirePageDocument* doc = PageDocOf(FWorker)) {
        const QSizeF page = FWorker->GetContentSize();
        doc->SetClipArea(QRectF(0, 0, page.width(), page.height()));
    }
}
