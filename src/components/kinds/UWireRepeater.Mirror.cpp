// Repeating the edits of the open cell in the other attached cells, and the history of
// those edits: each edit (with its repeats) is one step that restores every cell.
#include <QPointer>
#include <QTimer>
#include <algorithm>

#include "Tavren/Tavren.Logger.h"
#include "Tavren/USysUtils.h"
#include "components/kinds/UWireArrows.h"
#include "components/kinds/UWireRepeater.h"
#include "components/model/UWireComStates.h"
#include "components/model/UWireControlXmlFixup.h"
#include "components/model/UWireTextComponent.h"
#include "components/model/UWorkerCanvas.h"
#include "editor/canvas/UUndoManager.h"
#include "editor/canvas/UWirePageWorker.h"

namespace {
// While it lives, the control does not deliver messages of that class (so a repeated change
// is not repeated again); a throw never leaves the control deaf.
template <typename TMsg>
class TMute {
public:
    // A null control is accepted and makes the guard do nothing.
    explicit TMute(TWireDispatcherControl* AControl) : FControl(AControl)
    {
        if (FControl)
            FControl->DisabledExecuteBy<TMsg>();
    }
    // The QPointer turns null if the control is deleted while muted, for instance by the very
    // change being repeated, so nothing is called on a dead object.
    ~TMute()
    {
        if (FControl)
            FControl->EnabledExecuteBy<TMsg>();
    }
    // A copy would enable the messages again when it died, ending the mute before the original
    // guard goes.
    TMute(const TMute&) = delete;
    TMute& operator=(const TMute&) = delete;

private:
    QPointer<TWireDispatcherControl> FControl;
};

// Texts, icons, addresses and remarks stay per cell unless forced.
bool IsPerItemProperty(const QString& AName)
{
    static const QStringList names = {QStringLiteral("Text"),      QStringLiteral("MultilineText"),
                                      QStringLiteral("RemarkText"), QStringLiteral("IconData"),
                                      QStringLiteral("IconAsset"), QStringLiteral("URL"),
                                      QStringLiteral("ExternalURL"), QStringLiteral("AlarmText")};
    // The comparison is exact and case-sensitive, so a property that is to stay per cell must be
    // listed under its full name.
    return names.contains(AName);
}

// Position and size travel through OnComBoundsChanged, which converts coordinates between groups.
// Repeating them as plain properties too would apply them twice, the second time unconverted.
bool IsBoundsName(const QString& AName)
{
    return AName == QLatin1String("X") || AName == QLatin1String("Y") || AName == QLatin1String("Width")
        || AName == QLatin1String("Height");
}

// One root element wraps the components in list order, giving text that CreateComItemsByXMLStr can
// read back. An empty list still gives a Sheet element, so an emptied cell has a state of its own
// in the history.
QString SheetOf(const TWireComList& AComs)
{
    QString text = QStringLiteral("<Sheet>");
    for (TWireComponent* c : AComs)
        text += ComponentXmlText(c);
    return text + QStringLiteral("</Sheet>");
}

// A component counts as inside itself, so an edit sent by the open cell passes the test as well. A
// null on either side gives false.
bool IsInside(const TWireComponent* ACom, const TWireComponent* AAncestor)
{
    for (const QGraphicsItem* p = ACom; p; p = p->parentItem())
        if (p == AAncestor)
            return true;
    return false;
}

// Anything but auto-sized text takes the rectangle as it is. Auto-sized text keeps its own size
// and is aligned within it: in a rectangle from x = 10 that is 100 wide, a text of 40 goes to 10,
// 40 or 70 for left, centre or right.
void PlaceAutoSizedInRect(TWireComponent* ACom, const QRectF& ARect)
{
    auto* text = qobject_cast<TWireTextComponent*>(ACom);
    if (!text || !ACom->IsAutoSize()) {
        ACom->SetPoisition(float(ARect.x()), float(ARect.y()));
        ACom->SetSize(ARect.size());
        return;
    }
    float x = float(ARect.left()), y = float(ARect.top());
    switch (text->GetTextHAlign()) {
    case THoriAlign::HaLeft: break;
    case THoriAlign::HaCenter: x = float(std::nearbyint(ARect.center().x() - ACom->Width() / 2)); break;
    case THoriAlign::HaRight: x = float(ARect.right()) - ACom->Width(); break;
    }
    switch (text->GetTextVAlign()) {
    case TVertAlign::VaTop: break;
    case TVertAlign::VaMiddle: y = float(std::nearbyint(ARect.center().y() - ACom->Height() / 2)); break;
    case TVertAlign::VaBottom: y = float(ARect.bottom()) - ACom->Height(); break;
    }
    ACom->SetPoisition(x, y);
}
} // namespace

// ---- listeners ----

void TWireRepeater::HookComponent(TWireComponent* ACom)
{
    // Listens to the component and, for a group, to everything below it. Handlers pass whole
    // groups here again after adding to them, so subtrees that were hooked before are visited
    // repeatedly.
    if (!ACom)
        return;
    auto* g = qobject_cast<TWireGroup*>(ACom);
    // The repeater and its cells are left out here: their own moves and property changes are not
    // edits of cell content.
    if (!qobject_cast<TWireRepeaterItem*>(ACom) && ACom != this) {
        ACom->AddEventListener<TWireComPropertyChangeMessage>(this, &TWireRepeater::OnComPropertyChanged);
        ACom->AddEventListener<TWireComStateChangedMessage>(this, &TWireRepeater::OnComStateChanged);
        ACom->AddEventListener<TWireComZOrderChangedMessage>(this, &TWireRepeater::OnComZOrderChanged);
        ACom->AddEventListener<TWireComBoundsChangeMessage>(this, &TWireRepeater::OnComBoundsChanged);
    }
    if (qobject_cast<TWireArrowBase*>(ACom))
        ACom->AddEventListener<TWireArrowPointChangedMessage>(this, &TWireRepeater::OnArrowPointChanged);
    if (g) {
        for (TWireComponent* c : g->Items())
            HookComponent(c);
        // The repeater is walked only to reach its cells. Cells do get the group listeners below,
        // since components are created, grouped and removed directly in them.
        if (ACom == this)
            return;
        g->AddEventListener<TWireCreateNewComMessage>(this, &TWireRepeater::OnNewComCreated);
        g->AddEventListener<TWireGroupMessage>(this, &TWireRepeater::OnComsGrouped);
        g->AddEventListener<TWireUnGroupMessage>(this, &TWireRepeater::OnComsUnGrouped);
        g->AddEventListener<TWireGroupChangeComsZOrderMessage>(this, &TWireRepeater::OnComsZOrderChanged);
        g->AddEventListener<TWireComRemovedFromRepeaterMessage>(this, &TWireRepeater::OnComsRemoved);
        g->AddEventListener<TWireCreateComsFromXMLMessage>(this, &TWireRepeater::OnComsAddFromXML);
        g->AddEventListener<TWireGroupEditChangedMessage>(this, &TWireRepeater::OnGroupEditChanged);
    }
    if (dynamic_cast<IAutoFitCom*>(ACom))
        ACom->AddEventListener<TWireAutoFitMessage>(this, &TWireRepeater::OnComAutoFit);
}

// Undoes HookComponent for the whole subtree. It removes every kind of listener without asking
// which were added, so a listener added there needs its counterpart here.
void TWireRepeater::UnhookComponent(TWireComponent* ACom)
{
    if (!ACom)
        return;
    ACom->RemoveEventListener<TWireComPropertyChangeMessage>(this, &TWireRepeater::OnComPropertyChanged);
    ACom->RemoveEventListener<TWireComStateChangedMessage>(this, &TWireRepeater::OnComStateChanged);
    ACom->RemoveEventListener<TWireComZOrderChangedMessage>(this, &TWireRepeater::OnComZOrderChanged);
    ACom->RemoveEventListener<TWireComBoundsChangeMessage>(this, &TWireRepeater::OnComBoundsChanged);
    ACom->RemoveEventListener<TWireArrowPointChangedMessage>(this, &TWireRepeater::OnArrowPointChanged);
    ACom->RemoveEventListener<TWireAutoFitMessage>(this, &TWireRepeater::OnComAutoFit);
    if (auto* g = qobject_cast<TWireGroup*>(ACom)) {
        g->RemoveEventListener<TWireCreateNewComMessage>(this, &TWireRepeater::OnNewComCreated);
        g->RemoveEventListener<TWireGroupMessage>(this, &TWireRepeater::OnComsGrouped);
        g->RemoveEventListener<TWireUnGroupMessage>(this, &TWireRepeater::OnComsUnGrouped);
        g->RemoveEventListener<TWireGroupChangeComsZOrderMessage>(this, &TWireRepeater::OnComsZOrderChanged);
        g->RemoveEventListener<TWireComRemovedFromRepeaterMessage>(this, &TWireRepeater::OnComsRemoved);
        g->RemoveEventListener<TWireCreateComsFromXMLMessage>(this, &TWireRepeater::OnComsAddFromXML);
        g->RemoveEventListener<TWireGroupEditChangedMessage>(this, &TWireRepeater::OnGroupEditChanged);
        for (TWireComponent* c : g->Items())
            UnhookComponent(c);
    }
}

// ---- the history of cell edits ----

QStringList TWireRepeater::CellContents() const
{
    // The repeater's place first: leaving a cell moves it with the content's origin.
    QStringList contents{QStringLiteral("%1,%2").arg(double(X())).arg(double(Y()))};
    // One entry per cell follows the place, in the order of Cells(): a 1 or 0 for detached, then
    // the sheet. RestoreCellContents reads exactly this layout, so the two must change together.
    for (TWireRepeaterItem* cell : Cells())
        contents << (cell->IsDetached() ? QStringLiteral("1") : QStringLiteral("0")) + SheetOf(cell->Items());
    return contents;
}

// Replaces the content of the cells by a snapshot taken with CellContents, in this order: close
// nested groups, set the place, rebuild each cell, lay out again, and take the result as the new
// baseline for FinishCellEdit.
void TWireRepeater::RestoreCellContents(const QStringList& AContents)
{
    // While set, NoteCellEdit and FinishCellEdit return at once, so the rebuilding is not recorded
    // as an edit.
    FRestoring = true;
    // The state given is exact: no re-basing of the content on the way.
    FNeedAdjustItemPos = false;
    TWirePageWorker* w = Worker();
    // A group opened inside a cell goes with the content: editing steps back to the cell.
    if (w)
        for (int guard = 0; guard < 64; ++guard) {
            // Each pass closes one nested group. The loop ends at a cell, at the repeater or
            // outside it; the limit of 64 and the check for an unchanged active group keep it from
            // running on when a group does not close.
            TWireGroup* active = w->ActiveGroup();
            if (!active || qobject_cast<TWireRepeaterItem*>(active) || !IsInside(active, this) || active == this)
                break;
            w->DoEndEditGroup(active, nullptr);
            if (w->ActiveGroup() == active)
                break;
        }
    if (!AContents.isEmpty()) {
        const QStringList at = AContents.first().split(QLatin1Char(','));
        if (at.size() == 2)
            SetPoisition(at[0].toFloat(), at[1].toFloat());
    }
    const QList<TWireRepeaterItem*> cells = Cells();
    // Entry 0 is the place, so cell i takes entry i + 1. If the counts differ, cells without an
    // entry keep their content and surplus entries are ignored.
    for (int i = 0; i < cells.size() && i + 1 < AContents.size(); ++i) {
        TWireRepeaterItem* cell = cells[i];
        const QString& text = AContents[i + 1];
        // The listeners come off before the old components are deleted and go back on once the new
        // ones exist; otherwise the handlers would see the rebuild as edits of the open cell.
        UnhookComponent(cell);
        cell->SelNone(false);
        // Deleting changes the cell's own list, so the loop runs over a copy, from the last
        // component to the first.
        const TWireComList old = cell->Items();
        for (int k = int(old.size()) - 1; k >= 0; --k)
            cell->DeleteCom2(old[k], false, false);
        TWireComList made;
        {
            // Restored components are to come back under their old control identifiers, unlike
            // repeats, whose text goes through RenewControlIDsInXML. The guard covers this
            // creation only.
            TKeepControlIDs keep;
            cell->CreateComItemsByXMLStr(text.mid(1), &made, QPointF(0, 0), TCreateComFromXMLZOrderMode::zmForceEqual,
                                         false);
        }
        // Only the cell open for editing lets its components be hit, and locked ones stay out of
        // reach even there.
        const bool editing = w && w->ActiveGroup() == cell;
        for (TWireComponent* c : made)
            c->SetHitTest(editing && !c->Locked());
        cell->FIsDetached = text.startsWith(QLatin1Char('1'));
        HookComponent(cell);
        cell->update();
    }
    RelayoutWithoutCreating();
    UpdateSeedXML();
    // Read back from the cells and not copied from AContents: FinishCellEdit compares texts, so
    // the baseline has to be what the rebuilt cells produce now.
    FRecordedContents = CellContents();
    FRestoring = false;
}

// Marks the content as changed and puts off the recording. Handlers may call it many times during
// one event; the first call sets the flag and starts the timer, the others return, and a single
// step results.
void TWireRepeater::NoteCellEdit()
{
    if (FRestoring || FEditPending || !IsOnPageWorker())
        return;
    // What undo and redo replay is no edit of the user's.
    if (TUndoManager* undo = Worker()->GetUndoManager(); undo && undo->IsStepping())
        return;
    // The timer has the repeater as its context object, so the call is dropped if the repeater is
    // destroyed first.
    FEditPending = true;
    // The edit and everything it causes (its repeats, the relayout) is done when the event
    // that made it has been handled.
    QTimer::singleShot(0, this, [this] { FinishCellEdit(); });
}

// Compares the cells with the last recorded contents and hands the difference to the edit session.
// It may be called before the timer fires; the flag is then already cleared and the late timer
// call does nothing.
void TWireRepeater::FinishCellEdit()
{
    if (!FEditPending)
        return;
    FEditPending = false;
    TWirePageWorker* w = Worker();
    if (!w || FRestoring)
        return;
    const QStringList after = CellContents();
    // An event that left the contents as they were adds no step to the history.
    if (after == FRecordedContents)
        return;
    const QStringList before = FRecordedContents;
    FRecordedContents = after;
    // An empty baseline means nothing was recorded yet, so there is no earlier state to return to
    // and the contents only become the baseline.
    if (!before.isEmpty())
        w->EditSession()->SetContent(this, MakeContentState(before), MakeContentState(after), true);
}

// Recorded at once from two snapshots and not through NoteCellEdit. The detached flag is part of
// CellContents, so the first snapshot must be taken before the flag changes.
void TWireRepeater::SetItemDetached(IRepeaterItem* AItem, bool AValue)
{
    auto* cell = dynamic_cast<TWireRepeaterItem*>(AItem);
    // An item of another repeater, or one that already has the value, is left alone and makes no
    // step.
    if (!cell || cell->Repeater() != this || cell->IsDetached() == AValue)
        return;
    const QStringList before = CellContents();
    cell->SetIsDetached(AValue);
    UpdateSeedXML();
    const QStringList after = CellContents();
    if (TWirePageWorker* w = Worker(); w && before != after) {
        w->EditSession()->SetContent(this, MakeContentState(before), MakeContentState(after));
        w->SetCurrentPageModified();
    }
}

void TWireRepeater::RestoreContentState(const TContentState& AState)
{
    // The way back for the states handed to SetContent; a state that holds no string list is
    // ignored.
    if (const auto* contents = ContentValue<QStringList>(AState))
        RestoreCellContents(*contents);
}

// ---- entering and leaving a cell ----

QList<TWireRepeaterItem*> TWireRepeater::OtherAttachedCells() const
{
    // The cells an edit is repeated in: neither the open cell, which has the change already, nor
    // detached ones, which keep their own content.
    QList<TWireRepeaterItem*> cells;
    for (TWireRepeaterItem* c : Cells())
        if (c != FEditingItem && !c->IsDetached())
            cells.append(c);
    return cells;
}

// Gives the position a component would have if its group were closed. The children of an open
// group are offset by the place kept from before the edit, while the counterparts sit in closed
// groups: (30, 20) with an offset of (10, 5) becomes (20, 15). Cells have no such offset to take
// off.
QPointF TWireRepeater::GetPosInEditedGroup(TWireComponent* ACom) const
{
    QPointF p = ACom->pos();
    if (TWireGroup* parent = ACom->ParentGroup(); parent && parent->IsEditing() && !qobject_cast<TWireRepeaterItem*>(parent))
        p -= parent->ItemsOldAvailablePosBeforeEdit();
    return p;
}

// Sets the rectangle of the component with the same repeat identifier in another cell. ARect is in
// the coordinates of the counterpart's parent group. A missing counterpart is skipped, and the
// cell itself is never resized.
void TWireRepeater::ApplyBoundsToCounterpart(TWireGroup* ACell, const QString& ARepeatID, const QRectF& ARect,
                                             bool AChildrenFollow)
{
    TWireComponent* cp = FindByRepeatID(ACell, ARepeatID);
    if (!cp || cp == ACell)
        return;
    auto* g = qobject_cast<TWireGroup*>(cp);
    const bool follow = g ? g->IsAllowChildChangeByResize() : true;
    // Resizing a group may change its children. With AChildrenFollow false that is switched off
    // during the resize and the former setting is put back afterwards.
    if (g && !AChildrenFollow)
        g->SetIsAllowChildChangeByResize(false);
    {
        TMute<TWireComBoundsChangeMessage> mute(cp);
        const QString type = cp->TypeID();
        // These types can size themselves to their text, which differs from cell to cell, so they
        // are aligned in the rectangle and not forced to its size.
        if (type == QLatin1String("Label") || type == QLatin1String("Link") || type == QLatin1String("Button")) {
            PlaceAutoSizedInRect(cp, ARect);
        } else {
            cp->SetPoisition(float(ARect.x()), float(ARect.y()));
            cp->SetSize(ARect.size());
        }
    }
    if (g)
        g->SetIsAllowChildChangeByResize(follow);
}

// Handles three events: a cell is opened, a cell is left, or a group nested in the open cell is
// closed.
void TWireRepeater::OnGroupEditChanged(TWireGroupEditChangedMessage* AMsg)
{
    auto* G = qobject_cast<TWireGroup*>(AMsg->Sender());
    if (!G)
        return;
    auto* cell = qobject_cast<TWireRepeaterItem*>(G);
    if (cell && AMsg->IsEdit()) {
        FEditingItem = cell;
        FIsOpen = true;
        FNeedAdjustItemPos = true;
        // The contents at opening are the state that the first undo of an edit in this cell
        // returns to.
        FRecordedContents = CellContents();
        Repaint();
        return;
    }
    if (G->IsEditing())
        return;
    if (cell) {
        if (!cell->Items().isEmpty()) {
            // The content is moved so that it starts at (0, 0) again, and the repeater takes up
            // the shift. With p = (5, -3) a component at x = 5 goes to 0 and a repeater at x = 100
            // goes to 105, so the component stays where it was on the page.
            const QPointF p = cell->GetAvailableComsRect(cell->Items()).topLeft();
            if (p != QPointF(0, 0)) {
                for (TWireComponent* c : cell->Items()) {
                    TMute<TWireComBoundsChangeMessage> mute(c);
                    c->SetPoisition(float(c->X() - p.x()), float(c->Y() - p.y()));
                }
                // While the repeater is itself being edited, the shift goes into the bounds kept
                // from before the edit and not into its current position.
                if (IsEditing()) {
                    QRectF old = OldBoundBeforeEdit();
                    old.translate(p);
                    SetOldBoundBeforeEdit(old);
                } else {
                    SetPoisition(float(X() + p.x()), float(Y() + p.y()));
                }
                // The other attached cells receive the shifted rectangles too, so that their
                // content starts at the same origin.
                if (IsAttachedItem(cell))
                    for (TWireRepeaterItem* other : Cells()) {
                        if (other == cell || other->IsDetached())
                            continue;
                        for (TWireComponent* c : cell->Items())
                            ApplyBoundsToCounterpart(other, c->RepeatID(), QRectF(c->pos(), c->Size()), false);
                    }
            }
        }
        UpdateSeedXML();
        FIsOpen = false;
        FEditingItem = nullptr;
        RelayoutWithoutCreating();
        // The last edit of the cell is recorded before its leaving is; the move of the
        // content's origin (the repeater takes its place when its own editing ends) after.
        FinishCellEdit();
        NoteCellEdit();
        return;
    }
    // Closing a nested group settles its final bounds, so the group and its direct children are
    // written to the counterparts once more, now in closed coordinates.
    if (IsAttachedItem(FEditingItem) && IsInside(G, FEditingItem)) {
        NoteCellEdit();
        for (TWireRepeaterItem* other : OtherAttachedCells()) {
            TWireComponent* cp = FindByRepeatID(other, G->RepeatID());
            if (!cp)
                continue;
            {
                TMute<TWireComBoundsChangeMessage> mute(cp);
                const QPointF p = GetPosInEditedGroup(G);
                cp->SetPoisition(float(p.x()), float(p.y()));
                cp->SetSize(G->Size());
            }
            for (TWireComponent* c : G->Items())
                ApplyBoundsToCounterpart(other, c->RepeatID(), QRectF(c->pos(), c->Size()), false);
        }
        RelayoutWithoutCreating();
    }
}

// ---- mirroring ----

TWireComponent* TWireRepeater::CellSender(TWireCustomMessage* AMsg)
{
    // Returns the sender if it lies in the open cell, otherwise null. A successful call also notes
    // an edit, even in a detached cell, so a handler should call it only for a message that counts
    // as a change.
    auto* X = qobject_cast<TWireComponent*>(AMsg->Sender());
    if (!X || !FEditingItem || !IsInside(X, FEditingItem))
        return nullptr;
    NoteCellEdit();
    return X;
}

void TWireRepeater::OnComPropertyChanged(TWireComPropertyChangeMessage* AMsg)
{
    TWireComponent* X = CellSender(AMsg);
    if (!X || !IsAttachedItem(FEditingItem))
        return;
    const QString& name = AMsg->PropName();
    // A forced change overrides the per-cell list but not the bounds: typing a Text stays in its
    // cell, the same change sent with force reaches the others.
    if (IsBoundsName(name) || (IsPerItemProperty(name) && !AMsg->IsForceApply()))
        return;
    // The value is read from the edited component, as the message is used for the name only.
    // Locked and SizeLocked have their own getters and setters and bypass the general property
    // access.
    QVariant value;
    if (name == QLatin1String("Locked"))
        value = X->Locked();
    else if (name == QLatin1String("SizeLocked"))
        value = X->SizeLocked();
    else
        value = X->GetComponentPropValue(name);
    for (TWireRepeaterItem* other : OtherAttachedCells()) {
        TWireComponent* cp = FindByRepeatID(other, X->RepeatID());
        if (!cp)
            continue;
        // Each cell has its own try block, so a counterpart that rejects the value is logged and
        // the remaining cells still receive it.
        try {
            TMute<TWireComPropertyChangeMessage> mute(cp);
            if (name == QLatin1String("Locked"))
                cp->SetIsLocked(value.toBool(), false);
            else if (name == QLatin1String("SizeLocked"))
                cp->SetSizeLocked(value.toBool());
            else
                cp->SetComponentPropValue(name, value);
        } catch (const std::exception& e) {
            TLogger::GetInstance()->Warn(QStringLiteral("TWireRepeater.OnComPropertyChanged: %1").arg(QString::fromUtf8(e.what())));
        }
    }
    RelayoutWithoutCreating();
    UpdateSeedXML();
}

void TWireRepeater::OnComStateChanged(TWireComStateChangedMessage* AMsg)
{
    auto* X = qobject_cast<TWireComponent*>(AMsg->Sender());
    // CellSender is not used here, because a message without a state must not be noted as an edit.
    if (!X || !FEditingItem || !IsInside(X, FEditingItem) || !AMsg->State())
        return;
    NoteCellEdit();
    if (!IsAttachedItem(FEditingItem))
        return;
    for (TWireRepeaterItem* other : OtherAttachedCells())
        if (TWireComponent* cp = FindByRepeatID(other, X->RepeatID()))
            cp->States()->UpdateItem(AMsg->State());
}

void TWireRepeater::OnComZOrderChanged(TWireComZOrderChangedMessage* AMsg)
{
    TWireComponent* X = CellSender(AMsg);
    if (!X || !IsAttachedItem(FEditingItem))
        return;
    for (TWireRepeaterItem* other : OtherAttachedCells()) {
        TWireComponent* cp = FindByRepeatID(other, X->RepeatID());
        if (!cp || !cp->ParentGroup())
            continue;
        TMute<TWireComZOrderChangedMessage> mute(cp);
        // The new position counts within the counterpart's own group, which may lie deeper than
        // the cell.
        cp->ParentGroup()->MoveComToZOrder(cp, AMsg->NewZOrder());
    }
}

void TWireRepeater::OnComBoundsChanged(TWireComBoundsChangeMessage* AMsg)
{
    auto* X = qobject_cast<TWireComponent*>(AMsg->Sender());
    // A change of the open cell's own bounds is no edit of its content, so it is dropped before
    // NoteCellEdit; CellSender would have noted it.
    if (!X || !FEditingItem || !IsInside(X, FEditingItem) || X == FEditingItem)
        return;
    NoteCellEdit();
    if (!IsAttachedItem(FEditingItem))
        return;
    // For a parent that sizes itself to its children, the bounds kept from before the edit take
    // the children's present size; setSize leaves the top-left corner in place.
    if (TWireGroup* parent = X->ParentGroup(); parent && parent->IsChildrenLayoutAutoSize() && !parent->Items().isEmpty()) {
        QRectF old = parent->OldBoundBeforeEdit();
        old.setSize(parent->GetAvailableComsRect(parent->Items()).size());
        parent->SetOldBoundBeforeEdit(old);
    }
    QRectF r(X->pos(), X->Size());
    const QPointF p = GetPosInEditedGroup(X);
    // The only component of a cell is kept at (0, 0) and the repeater moves in its stead. Dragged
    // to (8, 4), it goes back to the origin while a repeater at (100, 50) goes to (108, 54). p was
    // read before the reset, which would otherwise have made it zero.
    if (X->ParentGroup() == FEditingItem && FEditingItem->Count() == 1) {
        {
            // Without the mute, putting the component back would call this handler again.
            TMute<TWireComBoundsChangeMessage> mute(X);
            X->SetPoisition(0, 0);
        }
        SetPoisition(float(pos().x() + p.x()), float(pos().y() + p.y()));
        QRectF old = OldBoundBeforeEdit();
        old.translate(p);
        SetOldBoundBeforeEdit(old);
        r.moveTopLeft(QPointF(0, 0));
    } else {
        r.moveTopLeft(p);
    }
    for (TWireRepeaterItem* other : OtherAttachedCells())
        ApplyBoundsToCounterpart(other, X->RepeatID(), r, true);
    RelayoutWithoutCreating();
    UpdateSeedXML();
}

void TWireRepeater::OnArrowPointChanged(TWireArrowPointChangedMessage* AMsg)
{
    TWireComponent* X = CellSender(AMsg);
    if (!X || !IsAttachedItem(FEditingItem))
        return;
    // Points are written as whole numbers: (12.4, -2.6) becomes (12,-3).
    const auto text = [](const QPointF& P) {
        return QStringLiteral("(%1,%2)").arg(qint64(std::nearbyint(P.x()))).arg(qint64(std::nearbyint(P.y())));
    };
    for (TWireRepeaterItem* other : OtherAttachedCells()) {
        auto* arrow = qobject_cast<TWireArrowBase*>(FindByRepeatID(other, X->RepeatID()));
        if (!arrow)
            continue;
        TMute<TWireArrowPointChangedMessage> mute(arrow);
        // The three points are written into the arrow's XML and the arrow is loaded from it again.
        // A child that exists is overwritten and a missing one is appended, so no point appears
        // twice.
        pugi::xml_node node = arrow->XmlNode();
        for (const auto& [key, point] : {std::pair{"controlPoint", AMsg->ControllPoint()},
                                         std::pair{"startPoint", AMsg->StartPoint()},
                                         std::pair{"endPoint", AMsg->EndPoint()}}) {
            pugi::xml_node child = node.child(key);
            if (!child)
                child = node.append_child(key);
            child.text().set(text(point).toUtf8().constData());
        }
        arrow->Reload(node);
    }
}

void TWireRepeater::OnNewComCreated(TWireCreateNewComMessage* AMsg)
{
    TWireGroup* group = AMsg->Group();
    TWireComponent* com = AMsg->NewCom();
    if (!group || !com || !FEditingItem || !IsInside(group, FEditingItem))
        return;
    NoteCellEdit();
    if (!IsAttachedItem(FEditingItem))
        return;
    // The identifiers must be given before the sheet text is taken: the copies carry them, and
    // later edits find their counterparts by them alone.
    AssignMissingRepeatIDs(group);
    HookComponent(com);
    // Taken in the cell's coordinates, which all cells share; each target then converts it to its
    // own below.
    const QPointF pos = FEditingItem->mapFromItem(com, QPointF(0, 0));
    const QSizeF size = com->Size();
    const QString rid = com->RepeatID();
    const QString sheet = SheetOf({com});
    const QString groupRid = group->RepeatID();
    for (TWireRepeaterItem* other : OtherAttachedCells()) {
        // If the group has no counterpart in this cell, the copy goes into the cell itself and not
        // into a group.
        TWireGroup* target = other;
        if (group != FEditingItem)
            if (auto* g = qobject_cast<TWireGroup*>(FindByRepeatID(other, groupRid)))
                target = g;
        TMute<TWireCreateNewComMessage> mute(target);
        const QPointF p = target == other ? pos : target->mapFromItem(other, pos);
        try {
            // Every cell starts from a fresh copy of the sheet and renews the control identifiers
            // in it, so the copies do not share them with the original or with each other.
            QString text = sheet;
            RenewControlIDsInXML(text, -1);
            TWireComList made;
            target->CreateComItemsByXMLStr(text, &made, QPointF(0, 0), TCreateComFromXMLZOrderMode::zmAuto, false);
            for (TWireComponent* c : made)
                c->SetHitTest(false);
            if (TWireComponent* cp = FindByRepeatID(target, rid)) {
                TMute<TWireComBoundsChangeMessage> quiet(cp);
                cp->SetPoisition(float(p.x()), float(p.y()));
                cp->SetSize(size);
            }
        } catch (const std::exception& e) {
            TLogger::GetInstance()->Warn(QStringLiteral("TWireRepeater.OnNewComCreated: %1").arg(QString::fromUtf8(e.what())));
        }
        // Hooked only after the creation, so that the new copies are listened to as well.
        HookComponent(target);
    }
    RelayoutWithoutCreating();
    UpdateSeedXML();
}

void TWireRepeater::OnComsAddFromXML(TWireCreateComsFromXMLMessage* AMsg)
{
    auto* S = qobject_cast<TWireGroup*>(AMsg->Sender());
    if (!S || !FEditingItem || !IsInside(S, FEditingItem))
        return;
    NoteCellEdit();
    // Comes before the test for an attached cell, since components added to a detached cell have
    // to be listened to as well for their edits to be recorded.
    HookComponent(S);
    if (!IsAttachedItem(FEditingItem))
        return;
    AssignMissingRepeatIDs(S);
    int failed = 0;
    for (TWireRepeaterItem* other : OtherAttachedCells()) {
        // Here a cell without a counterpart of the group is passed over, where OnNewComCreated
        // falls back to the cell.
        TWireGroup* T = S == FEditingItem ? other : qobject_cast<TWireGroup*>(FindByRepeatID(other, S->RepeatID()));
        if (!T)
            continue;
        // The created components carry the repeat identifiers the edited cell gave them.
        QString text = SheetOf(S->SelItems());
        RenewControlIDsInXML(text, T->Count());
        // A failure is only counted at first, so the other cells are still filled and laid out;
        // the exception is thrown at the end.
        try {
            TWireComList made;
            TMute<TWireCreateComsFromXMLMessage> mute(T);
            TMute<TWireCreateNewComMessage> quiet(T);
            T->CreateComItemsByXMLStr(text, &made, QPointF(0, 0), TCreateComFromXMLZOrderMode::zmForceEqual, false);
        } catch (...) {
            ++failed;
        }
        HookComponent(T);
        for (TWireComponent* c : T->Items())
            c->SetHitTest(false);
        for (TWireComponent* c : S->SelItems()) {
            TWireComponent* cp = FindByRepeatID(other, c->RepeatID());
            if (!cp || !cp->ParentGroup())
                continue;
            // The position goes through cell coordinates, because the two parent groups may lie at
            // different places in their cells.
            QPointF p = FEditingItem->mapFromItem(c, QPointF(0, 0));
            if (cp->ParentGroup() != other)
                p = cp->ParentGroup()->mapFromItem(other, p);
            TMute<TWireComBoundsChangeMessage> quiet(cp);
            cp->SetPoisition(float(p.x()), float(p.y()));
            cp->SetSize(c->Size());
        }
    }
    RelayoutWithoutCreating();
    UpdateSeedXML();
    if (failed > 0)
        throw Exception(QStringLiteral("TWireRepeater.OnComsAddFromXML : The XML data is too old !!!"));
}

void TWireRepeater::OnComsGrouped(TWireGroupMessage* AMsg)
{
    auto* S = qobject_cast<TWireGroup*>(AMsg->Sender());
    TWireGroup* made = AMsg->NewGroup();
    if (!S || !made || !FEditingItem || !IsInside(S, FEditingItem))
        return;
    NoteCellEdit();
    if (!IsAttachedItem(FEditingItem))
        return;
    // The new group gets one fresh identifier, which every group made in the other cells takes
    // over below; that links them for later edits.
    made->SetRepeatID(NewGuidStr());
    HookComponent(made);
    TWirePageWorker* w = Worker();
    if (!w)
        return;
    for (TWireRepeaterItem* other : OtherAttachedCells()) {
        TWireGroup* target = other;
        if (S != FEditingItem && !S->RepeatID().isEmpty())
            if (auto* g = qobject_cast<TWireGroup*>(FindByRepeatID(other, S->RepeatID())))
                target = g;
        QList<TWireComponent*> counterparts;
        // Only counterparts lying directly in the target are grouped; those that sit in another
        // group, or are missing, are left out.
        for (TWireComponent* c : AMsg->ComList())
            if (TWireComponent* cp = FindByRepeatID(target, c->RepeatID()); cp && cp->ParentGroup() == target)
                counterparts.append(cp);
        if (counterparts.isEmpty())
            continue;
        // Grouping can send messages about the group, the new component and the components taken
        // out, so the target is muted for all three.
        TMute<TWireGroupMessage> a(target);
        TMute<TWireCreateNewComMessage> b(target);
        TMute<TWireComRemovedFromRepeaterMessage> c(target);
        if (TWireGroup* g = w->GroupItem(counterparts, QString())) {
            g->SetRepeatID(made->RepeatID());
            g->SetHitTest(false);
            HookComponent(g);
        }
    }
    RelayoutWithoutCreating();
}

void TWireRepeater::OnComsUnGrouped(TWireUnGroupMessage* AMsg)
{
    auto* S = qobject_cast<TWireGroup*>(CellSender(AMsg));
    if (!S || !IsAttachedItem(FEditingItem))
        return;
    TWirePageWorker* w = Worker();
    if (!w)
        return;
    for (TWireRepeaterItem* other : OtherAttachedCells()) {
        // The message names the dissolved group by its repeat identifier, which is what finds the
        // group still standing in the other cells.
        auto* g = qobject_cast<TWireGroup*>(FindByRepeatID(other, AMsg->UnGroupRepeatID()));
        if (!g || g == other || !g->ParentGroup())
            continue;
        // Fetched before the ungrouping, because g should not be used once it has been dissolved.
        TWireGroup* parent = g->ParentGroup();
        TMute<TWireUnGroupMessage> a(parent);
        TMute<TWireComRemovedFromRepeaterMessage> b(parent);
        TMute<TWireCreateNewComMessage> c(parent);
        w->UnGroupItem(g, false);
        for (TWireComponent* child : parent->Items())
            child->SetHitTest(false);
    }
    RelayoutWithoutCreating();
}

void TWireRepeater::OnComsZOrderChanged(TWireGroupChangeComsZOrderMessage* AMsg)
{
    auto* S = qobject_cast<TWireGroup*>(CellSender(AMsg));
    if (!S || !IsAttachedItem(FEditingItem))
        return;
    for (TWireRepeaterItem* other : OtherAttachedCells()) {
        auto* T = S == FEditingItem ? other : qobject_cast<TWireGroup*>(FindByRepeatID(other, S->RepeatID()));
        if (!T)
            continue;
        TMute<TWireGroupChangeComsZOrderMessage> mute(T);
        // ChangeComsZOrder takes no list and works on the group's selection, so the counterparts
        // are selected for the call and the selection is emptied again afterwards.
        T->SelNone(false);
        for (TWireComponent* c : S->SelItems())
            if (TWireComponent* cp = FindByRepeatID(T, c->RepeatID()); cp && cp->ParentGroup() == T)
                T->AddComToSelItems(cp);
        T->ChangeComsZOrder(AMsg->ZorderMode());
        T->SelNone(false);
    }
}

void TWireRepeater::OnComsRemoved(TWireComRemovedFromRepeaterMessage* AMsg)
{
    auto* S = qobject_cast<TWireGroup*>(AMsg->Sender());
    if (!S || !FEditingItem || !IsInside(S, FEditingItem))
        return;
    NoteCellEdit();
    QStringList ids;
    for (TWireComponent* c : AMsg->ComList())
        if (c && !c->RepeatID().isEmpty())
            ids << c->RepeatID();
    // Removes at most one component per identifier. The break is required: the deletion changes
    // the list the inner loop is running over.
    const auto removeIn = [&ids](TWireGroup* T) {
        for (const QString& id : ids)
            for (TWireComponent* c : T->Items())
                if (c->RepeatID() == id) {
                    T->DeleteCom2(c, false, true);
                    break;
                }
    };
    if (!IsAttachedItem(FEditingItem)) {
        S->SelNone(false);
        removeIn(S);
    } else {
        // Goes through all attached cells, the open one included, so the components that were
        // named are deleted there as well.
        for (TWireRepeaterItem* cell : Cells()) {
            if (cell->IsDetached())
                continue;
            auto* T = S == FEditingItem ? static_cast<TWireGroup*>(cell)
                                        : qobject_cast<TWireGroup*>(FindByRepeatID(cell, S->RepeatID()));
            if (!T)
                continue;
            try {
                TMute<TWireUnGroupMessage> a(T);
                TMute<TWireComRemovedFromRepeaterMessage> b(T);
                TMute<TWireCreateNewComMessage> c(T);
                T->SelNone(false);
                removeIn(T);
            } catch (const std::exception& e) {
                TLogger::GetInstance()->Warn(QStringLiteral("TWireRepeater.OnComsRemoved: %1").arg(QString::fromUtf8(e.what())));
            }
        }
    }
    TWirePageWorker* w = Worker();
    if (IsAttachedItem(FEditingItem) && FEditingItem->Items().isEmpty() && w) {
        // The repeater goes with its last content. It is removed once the deletion that
        // reached it has returned (the cell that sent this is still on the stack), as one step
        // with the emptied cells, so one undo brings everything back.
        QPointer<TWireRepeater> self(this);
        QPointer<TWirePageWorker> worker(w);
        // The emptied cells are recorded in the same step as the removal, not before it.
        FEditPending = false;
        QTimer::singleShot(0, w, [self, worker] {
            if (!self || !worker)
                return;
            // The step spans the recording of the emptied cells and the removal of the repeater.
            TUndoStep step(worker->GetUndoManager());
            // The flag was cleared above to stop an earlier recording and is set again here, as
            // FinishCellEdit does nothing without it.
            self->FEditPending = true;
            self->FinishCellEdit();
            // Editing climbs out to the repeater's parent before the repeater is deleted. The loop
            // also stops at the root group, after 64 passes, or when a group does not close.
            for (int guard = 0; guard < 64 && worker->ActiveGroup() != self->ParentGroup(); ++guard) {
                TWireGroup* active = worker->ActiveGroup();
                if (!active || active == worker->RootGroup())
                    break;
                worker->EndEditGroup(active);
                if (worker->ActiveGroup() == active)
                    break;
            }
            // Ending an edit can run other code, so the pointer is tested again before use.
            if (!self)
                return;
            TWireGroup* parent = self->ParentGroup();
            if (!parent)
                return;
            parent->SelNone(false);
            parent->DeleteChild(self, false, true);
            worker->UpdateSelection(true);
        });
        return;
    }
    // After a removal the components left in the active group pass their rectangles on, so the
    // counterparts match them again.
    if (IsAttachedItem(FEditingItem) && w)
        if (TWireGroup* active = w->ActiveGroup())
            for (TWireRepeaterItem* other : OtherAttachedCells())
                for (TWireComponent* Y : active->Items())
                    ApplyBoundsToCounterpart(other, Y->RepeatID(), QRectF(GetPosInEditedGroup(Y), Y->Size()), false);
    RelayoutWithoutCreating();
}

void TWireRepeater::OnComAutoFit(TWireAutoFitMessage* AMsg)
{
    auto* X = qobject_cast<TWireComponent*>(AMsg->Sender());
    if (!X || !FEditingItem || !IsInside(X, FEditingItem))
        return;
    NoteCellEdit();
    if (!AMsg->AutoFitMethod())
        return;
    // The fitting method itself runs on each counterpart with the same parameters, so every cell
    // is fitted by its own content and not given the size of the open one.
    for (TWireRepeaterItem* other : OtherAttachedCells())
        if (TWireComponent* cp = FindByRepeatID(other, X->RepeatID()); cp && dynamic_cast<IAutoFitCom*>(cp))
            AMsg->AutoFitMethod()(cp, AMsg->AutoFitParams());
}
