// The page work container: the scroll area with the rulers and guide lines around it.
#include "editor/canvas/UWirePageWorkScrollArea.h"

#include <QGridLayout>
#include <QMenu>
#include <QScrollBar>
#include <cmath>

#include "Libs/KvLib/UGlobalTypes.h"
#include "PCommon/Language/UMessageID.h"
#include "PCommon/Pages/UWireAbstractDocument.h"
#include "Tavren/UWireNotices.h"
#include "editor/canvas/UMainManager.h"
#include "editor/canvas/UWirePageWorker.h"
#include "editor/canvas/UWireLockLayer.h"
#include "editor/canvas/UWireRulers.h"

namespace {
// Under the default rounding mode a tie goes to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
double Whole(double AValue)
{
    return std::nearbyint(AValue);
}

// The page's platform puts the horizontal ruler's zero at the page's left edge.
bool IsOriginRuler(const TWirePageWorker* AWorker, bool AIsHori)
{
    // The vertical ruler, and a container without a worker, keep the plain scaled values.
    if (!AIsHori || !AWorker)
        return false;
    const TWirePlatform p = AWorker->ProjectParams().WirePlatform;
    return p == TWirePlatform::WtMobile || p == TWirePlatform::WtPad || p == TWirePlatform::WtWeb;
}
} // namespace

TWirePageWorkContainer::TWirePageWorkContainer(QWidget* AParent, TWirePageWorkScrollArea* AScrollArea)
    : QWidget(AParent)
{
    // The corner and the horizontal ruler form the top row, the vertical ruler and the scroll area
    // the second; only the scroll area's cell is meant to take the spare room.
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    FScrollArea = AScrollArea ? AScrollArea : new TWirePageWorkScrollArea(this);
    // A scroll area handed in is reparented, so the container owns it from here on.
    FScrollArea->setParent(this);
    grid->addWidget(FScrollArea, 1, 1);
    FRulerManager = std::make_unique<TWireRulerManager>(this);
    grid->addWidget(FRulerManager->Corner(), 0, 0);
    grid->addWidget(FRulerManager->HoriRuler(), 0, 1);
    grid->addWidget(FRulerManager->VertRuler(), 1, 0);
    FDefaultHoriButton = new TGuideLineDefaultButton(this, true);
    FDefaultVertButton = new TGuideLineDefaultButton(this, false);
    FGuideLineValueShower = new TGuideLineValueShower(this);
    FRulerManager->SetIsShow(false);
    // The layer's parent is the viewport, so it covers neither the rulers nor the scroll bars;
    // ApplyPageLock locks the rulers separately.
    FLockLayer = new TWirePageWorkerLockLayer(FScrollArea->viewport());
    // A new layer starts locked; the page stays open until a lock notice says otherwise.
    FLockLayer->SetIsLocked(false);
    // "Click here to edit." asks for the page's lock as the page tree's lock command does.
    FLockLayer->OnChangeLock = [](QObject*) { MainManager().ProjectAction().LockEditorCurrentPage(); };
    connect(WireNotices(), &TWireNotices::PageLocked, this,
            [this](const TWirePageLockedMessage& AMessage) { ApplyPageLock(IsTeamProject(), AMessage.IsCanEdit); });
    // Rulers and lines are placed before the signal goes on, so listeners find them in their new
    // positions.
    connect(FScrollArea, &TWirePageWorkScrollArea::Scrolled, this, [this](TWirePageWorkScrollArea* a) {
        LayoutRulers();
        LayoutGuideLines();
        emit Scrolled(a);
    });
    connect(FScrollArea, &TWirePageWorkScrollArea::Resized, this, [this](TWirePageWorkScrollArea* a) {
        LayoutRulers();
        LayoutGuideLines();
        emit ViewResized(a);
    });
    // Attaching hangs on the scroll area's signal and not on SetWorker, so a worker set on the
    // scroll area directly is picked up as well.
    connect(FScrollArea, &TWirePageWorkScrollArea::WorkerChanged, this,
            [this](TWirePageWorkScrollArea* a) { AttachWorker(a->Worker()); });
}

TWirePageWorkContainer::~TWirePageWorkContainer()
{
    if (FAttached)
        disconnect(FAttached, nullptr, this, nullptr);
    // The view goes after this body: a worker it lets go of is no news to a container going too.
    disconnect(FScrollArea, &TWirePageWorkScrollArea::WorkerChanged, this, nullptr);
    // The handles own their lines on the view: both go while the view is whole.
    for (int i = int(FButtons.size()) - 1; i >= 0; --i)
        delete FButtons[i];
    FButtons.clear();
}

TWirePageWorker* TWirePageWorkContainer::Worker() const
{
    return FScrollArea->Worker();
}

void TWirePageWorkContainer::SetWorker(TWirePageWorker* AWorker)
{
    FScrollArea->SetWorker(AWorker);
}

// Moves the container's connections from the former worker to the new one. With null it only
// detaches; the guide lines are left as they are.
void TWirePageWorkContainer::AttachWorker(TWirePageWorker* AWorker)
{
    // Connecting the same worker twice would run each handler twice per signal.
    if (FAttached == AWorker)
        return;
    if (FAttached)
        disconnect(FAttached, nullptr, this, nullptr);
    FAttached = AWorker;
    if (!AWorker)
        return;
    // A worker being destroyed may still move: its rulers and lines are going with it.
    const auto alive = [AWorker] { return AWorker->WorkerStatus() != TPageWorkerStatus::WsDestroy; };
    // A zoom changes the ruler position of each line, so the centres are recomputed first and only
    // then laid out.
    connect(AWorker, &TWirePageWorker::ZoomChanged, this, [this, alive] {
        if (!alive())
            return;
        ResetGuideLines();
        LayoutRulers();
        LayoutGuideLines();
        FRulerManager->Repaint();
    });
    // Ruler values do not depend on the scroll position, so the lines keep theirs and only the
    // widgets move.
    connect(AWorker, &TWirePageWorker::Scrolled, this, [this, alive] {
        if (!alive())
            return;
        LayoutRulers();
        LayoutGuideLines();
    });
    // The lines stay until the next page is in: the page being left still saves them.
    connect(AWorker, &TWirePageWorker::PageLoading, this, [this, alive] {
        if (alive())
            SavePageGuideLines();
    });
    // Rulers come first, since the lines about to be created sit on their content strips.
    connect(AWorker, &TWirePageWorker::PageLoaded, this, [this, alive] {
        if (!alive())
            return;
        LayoutRulers();
        LoadPageGuideLines();
        FRulerManager->Repaint();
    });
    connect(AWorker, &TWirePageWorker::PageDataSaving, this, [this] { SavePageGuideLines(); });
}

// Writes the lines to the current page's document in page units. Does nothing without a worker, a
// page or a document.
void TWirePageWorkContainer::SavePageGuideLines()
{
    TWirePageWorker* w = Worker();
    TWirePage* page = w ? w->CurrentPage() : nullptr;
    if (!page || !page->PageDocument())
        return;
    const QList<TGuideLineValue> values = GuideLineValues();
    // A page that never had guide lines keeps no empty list.
    if (values.isEmpty() && !page->PageDocument()->GuideLineValueList())
        return;
    page->PageDocument()->SetGuideLineValueList(values);
}

void TWirePageWorkContainer::LoadPageGuideLines()
{
    // Done before the checks, so the former page's lines go even when there is no new page to read
    // from.
    DeleteAllGuideLines();
    TWirePageWorker* w = Worker();
    TWirePage* page = w ? w->CurrentPage() : nullptr;
    if (!page || !page->PageDocument())
        return;
    if (const auto values = page->PageDocument()->GuideLineValueList())
        LoadGuideLines(*values);
    // Applies the current setting again, because each line's visibility also depends on whether it
    // lies inside the content.
    SetIsShowGuideLines(FIsShowGuideLines);
}

void TWirePageWorkContainer::ShowWorker()
{
    if (Worker())
        Worker()->setVisible(true);
}

QSizeF TWirePageWorkContainer::GetViewAreaSize() const
{
    // The whole widget, scroll bars included; ContentAreaSize can leave them out.
    return QSizeF(FScrollArea->width(), FScrollArea->height());
}

QRectF TWirePageWorkContainer::GetViewRect() const
{
    const QPointF p = FScrollArea->PosValue();
    return QRectF(p, GetViewAreaSize());
}

QSizeF TWirePageWorkContainer::GetWorkerVirtualZoomSize() const
{
    TWirePageWorker* w = Worker();
    // Without a worker the size is the invalid one, -1 by -1, not zero.
    return w ? w->GetContentSize() * w->ScaleValue() : QSizeF();
}

QSizeF TWirePageWorkContainer::ContentAreaSize(bool AIsIncludeScrollBar) const
{
    TWirePageWorker* w = Worker();
    const QSizeF zoomed = w ? FScrollArea->ContentSize() * w->ScaleValue() : QSizeF();
    const double aw = AIsIncludeScrollBar ? FScrollArea->width() : FScrollArea->ClientWidth();
    const double ah = AIsIncludeScrollBar ? FScrollArea->height() : FScrollArea->ClientHeight();
    // The larger of view and zoomed content, per axis: in a client 800 wide, content of 1000 gives
    // 800 at zoom 0.5 and 2000 at zoom 2. The invalid size of a missing worker loses to the view
    // here.
    return QSizeF(std::max(aw, zoomed.width()), std::max(ah, zoomed.height()));
}

void TWirePageWorkContainer::resizeEvent(QResizeEvent* AEvent)
{
    QWidget::resizeEvent(AEvent);
    LayoutRulers();
    LayoutGuideLines();
}

// ---- rulers ----

bool TWirePageWorkContainer::IsShowRuler() const
{
    return FRulerManager->IsShow();
}

void TWirePageWorkContainer::SetIsShowRuler(bool AValue)
{
    FRulerManager->SetIsShow(AValue);
    // Makes the grid place the shown or hidden rulers at once; LayoutRulers measures their
    // positions and would otherwise work from the old ones.
    if (QLayout* l = layout())
        l->activate();
    LayoutRulers();
    LayoutGuideLines();
}

void TWirePageWorkContainer::LayoutRulers()
{
    // A layout may be asked for before the manager exists.
    if (!FRulerManager)
        return;
    const QSizeF area = ContentAreaSize(false);
    const int H = FScrollArea->horizontalScrollBar()->value();
    const int V = FScrollArea->verticalScrollBar()->value();
    // The strips start where the view does, less the scrolled part, so that their
    // coordinates along the ruler are the scene's.
    TRuler* hori = FRulerManager->HoriRuler();
    TRuler* vert = FRulerManager->VertRuler();
    const QPoint view = FScrollArea->viewport()->mapTo(this, QPoint(0, 0));
    // The first difference is the gap between the view and the ruler, such as a frame. With no gap
    // and a scroll of 150 the strip starts at -150, so its coordinate 150 stands at the view's
    // left edge.
    const int hx = view.x() - hori->mapTo(this, QPoint(0, 0)).x() - H;
    const int vy = view.y() - vert->mapTo(this, QPoint(0, 0)).y() - V;
    // The strip is at least the scroll value plus the ruler's width long, so after the shift it
    // still reaches the ruler's far end.
    hori->Content()->setGeometry(hx, 0, int(std::max<double>(area.width(), H + hori->width())), hori->height());
    vert->Content()->setGeometry(0, vy, vert->width(), int(std::max<double>(area.height(), V + vert->height())));
    FRulerManager->Repaint();
}

double TWirePageWorkContainer::RulerOrigin(bool AIsHori) const
{
    TWirePageWorker* w = Worker();
    if (!w)
        return 0;
    // The content's zero point in scene coordinates, which are also those along the ruler strips.
    const QPointF o = w->ContentToScene(QPointF(0, 0));
    return AIsHori ? o.x() : o.y();
}

double TWirePageWorkContainer::PageToRulerValue(bool AIsHori, double AValue) const
{
    TWirePageWorker* w = Worker();
    const double z = w ? w->ScaleValue() : 1;
    // Example with zoom 2 and page value 50: the plain ruler gives 100. With the page's corner at
    // 300 the other branch gives 400.
    if (!IsOriginRuler(w, AIsHori))
        return AValue * z;
    // ox is the page's corner in the view; the scrolled part is added back so that this
    // is the inverse of RulerToPageValue (the stored lines drifted by it when scrolled).
    const double Hz = FScrollArea->horizontalScrollBar()->value();
    const double ox = RulerOrigin(true) - Hz;
    return AValue * z + ox + Hz;
}

// Ruler coordinate to page units, rounded to a whole number. With zoom 2, the corner at 300 and a
// scroll of 40, 400 becomes (400 - 260 - 40) / 2 = 50. The rounding means that a position between
// two units does not come back exactly.
double TWirePageWorkContainer::RulerToPageValue(bool AIsHori, double AValue) const
{
    TWirePageWorker* w = Worker();
    const double z = w ? w->ScaleValue() : 1;
    if (!IsOriginRuler(w, AIsHori))
        return Whole(AValue / z);
    const double Hz = FScrollArea->horizontalScrollBar()->value();
    const double ox = RulerOrigin(true) - Hz;
    return Whole((AValue - ox - Hz) / z);
}

double TWirePageWorkContainer::GlobalToRuler(bool AIsHori, const QPointF& AGlobal) const
{
    TRuler* r = AIsHori ? FRulerManager->HoriRuler() : FRulerManager->VertRuler();
    // The strip is already shifted by the scroll, so the mapped point needs no correction for it.
    const QPointF p = r->Content()->mapFromGlobal(AGlobal);
    return AIsHori ? p.x() : p.y();
}

// ---- guide lines ----

void TWirePageWorkContainer::SetGuideLineColor(TAlphaColor AValue)
{
    FGuideLineColor = AValue;
    for (TGuideLineButton* b : FButtons)
        b->SetLineColor(AValue);
}

// Shows or hides the lines with their handles. A line outside the content stays hidden but remains
// in the list, so it is still saved. The signal is sent even when the value is the same as before.
void TWirePageWorkContainer::SetIsShowGuideLines(bool AValue)
{
    FIsShowGuideLines = AValue;
    for (TGuideLineButton* b : FButtons) {
        const bool inside = b->Line()->IsInsideContent();
        b->SetIsShow(AValue && inside);
        b->setVisible(AValue && inside);
        b->Line()->setVisible(AValue && inside);
    }
    LayoutGuideLines();
    emit GuideLinesShownChanged(this, AValue);
}

// Expects the value in ruler coordinates, not page units; LoadGuideLines converts before it adds.
TGuideLineButton* TWirePageWorkContainer::CreateGuideLine(const TGuideLineValue& AValue, bool AShowAfterCreate)
{
    TRuler* ruler = AValue.IsHori ? FRulerManager->HoriRuler() : FRulerManager->VertRuler();
    auto* button = new TGuideLineButton(ruler->Content(), this, AValue.IsHori);
    button->SetCentre(AValue.Value);
    // The line takes its value from the handle's centre, so the two agree from the start.
    button->Line()->SetValue(button->Centre());
    button->SetIsLocked(AValue.IsLocked);
    button->SetLineColor(FGuideLineColor);
    // The handle must be in the list before the sync, which builds the worker's list from it.
    FButtons.append(button);
    SyncGuideLineList();
    button->UpdateAbsoluteOffset();
    button->setVisible(FIsShowGuideLines);
    button->Line()->setVisible(FIsShowGuideLines);
    // A line created by request while lines are hidden turns all of them on, so that the new one
    // can be seen.
    if (AShowAfterCreate && !FIsShowGuideLines)
        SetIsShowGuideLines(true);
    LayoutGuideLines();
    return button;
}

void TWirePageWorkContainer::LoadGuideLines(const QList<TGuideLineValue>& AValues)
{
    // Each value is a copy, so the conversion to ruler coordinates leaves the caller's list in
    // page units.
    for (TGuideLineValue v : AValues) {
        v.Value = float(PageToRulerValue(v.IsHori, v.Value));
        AddGuideLine(v);
    }
}

// Returns page units, the form in which the document stores them and from which ResetGuideLines
// computes positions at a new zoom.
QList<TGuideLineValue> TWirePageWorkContainer::GuideLineValues() const
{
    QList<TGuideLineValue> out;
    for (TGuideLineButton* b : FButtons)
        out.append({b->IsHori(), b->IsLocked(), b->AbsoluteOffsetValue()});
    return out;
}

TGuideLineButton* TWirePageWorkContainer::CurrentGuidelineButton() const
{
    // Casting null gives null, so callers must be ready for no current handle.
    return qobject_cast<TGuideLineButton*>(FCurrentGuideLineButton.data());
}

void TWirePageWorkContainer::SetCurrentGuidelineButton(TGuideLineButton* AValue)
{
    FCurrentGuideLineButton = AValue;
}

void TWirePageWorkContainer::DeleteGuideLine()
{
    if (TGuideLineButton* b = CurrentGuidelineButton())
        RemoveGuideLine(b);
}

void TWirePageWorkContainer::LockGuideLine()
{
    TGuideLineButton* b = CurrentGuidelineButton();
    // A handle taken out by RemoveGuideLine lives on until its deferred deletion and may still be
    // the current one; it must not be locked or mark the page.
    if (!b || !FButtons.contains(b))
        return;
    b->SetIsLocked(!b->IsLocked());
    SyncGuideLineList();
    GuideLinesChanged();
}

// Deletes at once and does not mark the page as modified, since loading another page runs through
// here.
void TWirePageWorkContainer::DeleteAllGuideLines()
{
    for (int i = int(FButtons.size()) - 1; i >= 0; --i)
        delete FButtons[i];
    FButtons.clear();
    SyncGuideLineList();
}

void TWirePageWorkContainer::RemoveGuideLine(TGuideLineButton* AButton)
{
    // A null, a foreign or an already removed handle ends here, so the page is not marked as
    // modified for nothing.
    if (!FButtons.removeOne(AButton))
        return;
    AButton->hide();
    AButton->Line()->hide();
    // Hidden now but deleted later, so a caller still inside one of the handle's own event
    // handlers can return.
    AButton->deleteLater();
    SyncGuideLineList();
    GuideLinesChanged();
}

// Positions are derived from the stored page value, not from the former centre, so repeated
// zooming adds up no error. On a plain ruler, page value 120 at zoom 1.5 gives 180.
void TWirePageWorkContainer::ResetGuideLines()
{
    for (TGuideLineButton* b : FButtons) {
        b->SetCentre(PageToRulerValue(b->IsHori(), b->AbsoluteOffsetValue()));
        b->Line()->SetValue(b->Centre());
    }
    SyncGuideLineList();
}

void TWirePageWorkContainer::LayoutGuideLines()
{
    QWidget* vp = FScrollArea->viewport();
    const int H = FScrollArea->horizontalScrollBar()->value();
    const int V = FScrollArea->verticalScrollBar()->value();
    for (int i = int(FButtons.size()) - 1; i >= 0; --i) {
        TGuideLine* line = FButtons[i]->Line();
        const int half = TGuideLine::kBand / 2;
        // A line of the horizontal ruler stands upright: it spans the view's height, and its band
        // is centred on the value less the scroll. Value 500 with a scroll of 200 puts the centre
        // at 300.
        if (line->IsHori())
            line->setGeometry(int(Whole(line->Value() - H)) - half, 0, TGuideLine::kBand, vp->height());
        else
            line->setGeometry(0, int(Whole(line->Value() - V)) - half, vp->width(), TGuideLine::kBand);
        line->raise();
    }
    // Both handles are created together, so one test serves for the two.
    if (FDefaultHoriButton) {
        FDefaultHoriButton->raise();
        FDefaultVertButton->raise();
    }
}

// Hands the worker a fresh copy of all lines, so it has to follow each change of a position, a
// lock or the list itself.
void TWirePageWorkContainer::SyncGuideLineList()
{
    TWirePageWorker* w = Worker();
    if (!w)
        return;
    const double z = w->ScaleValue();
    TGuideLineList list;
    for (TGuideLineButton* b : FButtons) {
        // Content coordinates, unrounded, with the origin taken off for both rulers on every
        // platform: value 400 with the origin at 300 and zoom 2 gives 50. RulerToPageValue
        // differs, as on a plain ruler it leaves the origin in.
        const double page = (b->Line()->Value() - RulerOrigin(b->IsHori())) / z;
        list.append({b->IsHori(), b->IsLocked(), float(page)});
    }
    w->SetGuideLineList(list);
}

void TWirePageWorkContainer::GuideLinesChanged()
{
    // Without a current page there is nothing to mark.
    if (TWirePageWorker* w = Worker(); w && w->CurrentPage())
        w->SetCurrentPageModified();
}

// ---- the team page lock ----

void TWirePageWorkContainer::ApplyPageLock(bool AIsTeamProject, bool AIsCanEdit)
{
    // Outside a team project the page is never closed, whatever the second flag says.
    const bool locked = AIsTeamProject && !AIsCanEdit;
    FRulerManager->HoriRuler()->SetIsLocked(locked);
    FRulerManager->VertRuler()->SetIsLocked(locked);
    // The same flag as the user's own lock of a line: the notice overwrites it. The hint of
    // the handles new lines are pulled from says why none comes out while the page is closed.
    for (TGuideLineDefaultButton* b : {FDefaultHoriButton, FDefaultVertButton}) {
        b->SetIsLocked(locked);
        b->setToolTip(MessageTexts[locked ? msgEnterpriseProjectCanNotEdit : msgMainGuideLineDragPrompt]);
    }
    for (TGuideLineButton* b : FButtons)
        b->SetIsLocked(locked);
    // The lock flag is part of the worker's list, so it has to be handed over again.
    SyncGuideLineList();
    // Only a page that nobody holds can be taken; the sign says which it is.
    const TWirePage* page = Worker() ? Worker()->CurrentPage() : nullptr;
    // Without a page the sign shows that the lock cannot be taken.
    FLockLayer->SetIsCanUnlock(page && page->LockEidtorInfo().UserID == 0);
    // Also closes an open info panel, even if the lock state is the same as before.
    FLockLayer->SetIsLocked(locked);
}
