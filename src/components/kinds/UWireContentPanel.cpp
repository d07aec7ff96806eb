/*
 * Keeps a stack of items that share one rectangle, shows the selected one, and animates the change
 * in the preview. The selection is held twice, as an index and as a pointer to the item, so code
 * that changes one must bring the other in line and then call ShowSelectedOnly. SetSelectedIndex
 * runs a hook before the change and one after it; TWireContentPanel uses them to load scroll areas
 * and to mirror the shown item's colour and page link. A preview switch fills FSwitchEntry with
 * commands, and doAfterInteractionFinish tidies the items once they have run. Recorded additions
 * and removals carry the selection in the same TWorkedOutStep, so undo restores both together.
 */
#include "components/kinds/UWireContentPanel.h"
#include "components/model/UEditSession.h"

#include "PCommon/Language/UMessageID.h"
#include "components/kinds/UWireContainers.h"
#include "components/kinds/UWireItemKinds.h"
#include "components/kinds/UWireScrollArea.h"
#include "components/kinds/UWireStackPanels.h"
#include "components/model/UBasicComReader.h"
#include "components/model/UWorkerCanvas.h"
#include "editor/interaction/UWireInteractiveData.h"
#include "editor/interaction/UWireLinksData.h"
#include "PCommon/Pages/UWireAbstractDocument.h"

#include <algorithm>
#include <cmath>

namespace {
IPageWorkerCanvas* CanvasOfPanel(const TWireComponent* ACom)
{
    // Gives null without a layer, and also when the layer does not implement the canvas interface,
    // so callers test the result.
    IPageWorkerLayer* layer = ACom->PageLayer();
    return layer ? dynamic_cast<IPageWorkerCanvas*>(layer) : nullptr;
}

// The step's redo makes the change that stands (the items made are made anew).
void AddToHistory(const TWireComponent* ACom, TWorkedOutStep& AStep)
{
    // A step that was not applied leaves the page's modified mark alone. Because the commit may
    // make items anew, item pointers taken before it must be looked up again by identifier, as
    // AddItem does.
    if (AStep.Commit() == TEditResult::Applied)
        if (IPageWorkerCanvas* canvas = CanvasOfPanel(ACom))
            canvas->SetCurrentPageModified();
}
} // namespace

// ---- base ----

TWireContentPanelBase::TWireContentPanelBase() = default;
TWireContentPanelBase::~TWireContentPanelBase() = default;

void TWireContentPanelBase::Initialize(TWireGroup* AParentGroup, const QString& AComTypeID,
                                       IPageWorkerLayer* APageLayer, int AZOrder)
{
    FPlayInterval = std::make_unique<TRange>(6000, 1000, 1000000, 500);
    TWirePanelGroupBase::Initialize(AParentGroup, AComTypeID, APageLayer, AZOrder);
    SetBorderVisible(false);
    SetBorderColor(0xFF666666u);
}

// An index out of range is ignored and the selection stays; passing -1 therefore does not clear
// it, while SetSelectedItem(nullptr) does.
void TWireContentPanelBase::SetSelectedIndex(int AValue)
{
    if (AValue < 0 || AValue >= Count())
        return;
    const int old = SelectedIndex();
    // A switch needs an item shown before (a panel being read has none yet).
    const bool wasShowing = FSelectedItem;
    // Runs while the former item is still selected. The content panel loads the incoming area
    // here, so its content is there before the item is made visible.
    DoBeforeSelectItem(AValue);
    FSelectedIndex = AValue;
    FSelectedItem = Items().at(AValue);
    ShowSelectedOnly();
    DoAfterSelectItem(FSelectedIndex);
    // Choosing the same index again still runs both hooks, but starts no switch and emits no
    // signal.
    if (IsPreview() && wasShowing && old != FSelectedIndex)
        DoBuildPreviewSwitch(old, FSelectedIndex);
    // A selection made in the preview does not mark the page as modified.
    if (old != FSelectedIndex && !IsPreview())
        if (IPageWorkerCanvas* canvas = CanvasOfPanel(this))
            canvas->SetCurrentPageModified();
    // Emitted last, so that listeners find the index, the pointer and the visibility already in
    // agreement.
    if (old != FSelectedIndex)
        emit SelectedIndexChanged(old, FSelectedIndex);
}

void TWireContentPanelBase::ShowSelectedOnly()
{
    // The items share the panel's rectangle: the selected one is the one shown. (Their order
    // stays, so the stored index names the same item when the page is read again.)
    for (TWireComponent* c : Items())
        c->setVisible(c == FSelectedItem);
}

// The plain way to select: unlike SetSelectedIndex it runs no hooks, starts no preview switch and
// does not mark the page. Callers that need the after hook call it themselves. Null clears the
// selection and sets the index to -1.
void TWireContentPanelBase::SetSelectedItem(TWireComponent* AItem)
{
    const int old = FSelectedIndex;
    FSelectedItem = AItem;
    FSelectedIndex = AItem ? IndexOf(AItem) : -1;
    ShowSelectedOnly();
    if (old != FSelectedIndex)
        emit SelectedIndexChanged(old, FSelectedIndex);
}

// History steps name the shown item by identifier, because an index shifts when items are added,
// removed or reordered. An unknown identifier leaves the selection as it is.
void TWireContentPanelBase::SetSelectedItemID(const QString& AID)
{
    if (TWireComponent* item = GetComByID(AID, false))
        SetSelectedIndex(IndexOf(item));
}

void TWireContentPanelBase::SetSelectedItemAlias(const QString& AAlias)
{
    if (FSelectedItem)
        FSelectedItem->SetAlias(AAlias);
}

void TWireContentPanelBase::MoveSelectedItem(bool AForward)
{
    if (!FSelectedItem)
        return;
    if (AForward)
        FSelectedItem->BringForwardSelf(1);
    else
        FSelectedItem->SendBackwardSelf(1);
    SelNone(false);
    // The same item stays selected but its place has changed, so the index is derived again. It is
    // assigned directly, without SelectedIndexChanged.
    FSelectedIndex = IndexOf(FSelectedItem);
    ShowSelectedOnly();
}

TWireComponent* TWireContentPanelBase::CreateItem(const QString& ATypeID)
{
    // Uses the forced creation, since a panel in read-only mode may refuse new children. A null
    // result is passed on to the caller.
    TWireComponent* item = CreateFixedChild(this, ATypeID, QString());
    if (item)
        item->SetIsShow(true);
    return item;
}

void TWireContentPanelBase::RemoveContentItem(TWireComponent* AItem)
{
    // Null stands for the item shown now.
    TWireComponent* item = AItem ? AItem : FSelectedItem.data();
    const QString oldSelected = SelectedItemID();
    const int old = SelectedIndex();
    // Undone, the item comes back first and is then shown again: the item shown before is
    // noted on both sides of the removal.
    TWorkedOutStep step(this);
    // Without an item, or with one that belongs to another group, nothing is deleted or recorded,
    // but the selection below is still brought into range.
    const bool removing = item && item->ParentGroup() == this;
    if (removing) {
        step.Value(this, QStringLiteral("SelectedItemID"), oldSelected, oldSelected);
        step.PanelItemRemoving(this, item);
        // Cleared before the deletion, so code that runs during it cannot reach the departing item
        // through the selection.
        if (item == FSelectedItem)
            FSelectedItem = nullptr;
        DeleteCom2(item, false, true);
    }
    // The index is kept where possible and pulled back at the end. With three items and index 2
    // removed, two remain and min(2, 1) selects index 1; with index 0 removed, the next item moves
    // into place 0. An emptied panel gets -1.
    FSelectedIndex = Count() == 0 ? -1 : std::min(std::max(old, 0), Count() - 1);
    FSelectedItem = FSelectedIndex >= 0 ? Items().at(FSelectedIndex) : nullptr;
    ShowSelectedOnly();
    // Also called with -1 for an emptied panel, so an override has to cope with having no selected
    // item.
    DoAfterSelectItem(FSelectedIndex);
    if (removing) {
        step.Value(this, QStringLiteral("SelectedItemID"), oldSelected, SelectedItemID());
        AddToHistory(this, step);
    }
}

// Only describes the switch as data and changes no item; BuildSwitchInteraction prepares the items
// and hands these rows on. An invalid new index gives an empty list.
QList<TStackSwitchCommand> TWireContentPanelBase::SwitchCommands(int AOld, int ANew) const
{
    QList<TStackSwitchCommand> rows;
    if (ANew < 0 || ANew >= Count())
        return rows;
    TWireComponent* incoming = Items().at(ANew);
    // Null when the old index is out of range or equals the new one; the list then holds a row for
    // the incoming item alone.
    TWireComponent* outgoing = AOld >= 0 && AOld < Count() && AOld != ANew ? Items().at(AOld) : nullptr;
    const double w = Width();
    // Gives the direction. At width 300, going from 0 to 1 moves the incoming item from 300 to 0
    // and a pushed one from 0 to -300; going from 2 to 1 uses -300 to 0 and 0 to 300.
    const double sign = AOld < ANew ? 1 : -1;
    const QVariant duration = FAniDuration;
    auto row = [](TWireComponent* ATarget, const char* ACmd, std::vector<std::pair<QString, QVariant>> AParams) {
        return TStackSwitchCommand{ATarget->ID(), QString::fromLatin1(ACmd), std::move(AParams)};
    };
    switch (FAniType) {
    case TStackPanelAniType::spaPush:
    case TStackPanelAniType::spaSlide:
        // Push and slide treat the incoming item alike. With slide the outgoing item gets no row,
        // so it stays in place while the other moves over the panel.
        rows << row(incoming, "Move",
                    {{QStringLiteral("MoveMode"), 1}, {QStringLiteral("ValueFromCurrent"), false},
                     {QStringLiteral("FromX"), sign * w}, {QStringLiteral("ToX"), 0},
                     {QStringLiteral("AniInterpolation"), 1}, {QStringLiteral("AniDuration"), duration}});
        if (outgoing && FAniType == TStackPanelAniType::spaPush)
            rows << row(outgoing, "Move",
                        {{QStringLiteral("MoveMode"), 1}, {QStringLiteral("ValueFromCurrent"), false},
                         {QStringLiteral("FromX"), 0}, {QStringLiteral("ToX"), -sign * w},
                         {QStringLiteral("AniInterpolation"), 1}, {QStringLiteral("AniAutoReverse"), false},
                         {QStringLiteral("AniDuration"), duration}});
        break;
    case TStackPanelAniType::spaFade:
        // Value 0 goes to the item that appears and 1 to the item that disappears, here and in the
        // case without animation.
        rows << row(incoming, "Change Visibility",
                    {{QStringLiteral("ForceFromInitValue"), true}, {QStringLiteral("Value"), 0},
                     {QStringLiteral("AniInterpolation"), 1}, {QStringLiteral("AniDuration"), duration}});
        if (outgoing)
            rows << row(outgoing, "Change Visibility",
                        {{QStringLiteral("ForceFromInitValue"), true}, {QStringLiteral("Value"), 1},
                         {QStringLiteral("AniInterpolation"), 1}, {QStringLiteral("AniDuration"), duration}});
        break;
    case TStackPanelAniType::spaNone:
        // The same pair of visibility commands as for the fade, but without a duration or a forced
        // start value.
        rows << row(incoming, "Change Visibility", {{QStringLiteral("Value"), 0}, {QStringLiteral("AniInterpolation"), 0}});
        if (outgoing)
            rows << row(outgoing, "Change Visibility",
                        {{QStringLiteral("Value"), 1}, {QStringLiteral("AniInterpolation"), 0}});
        break;
    }
    return rows;
}

void TWireContentPanelBase::BuildSwitchInteraction(int AOld, int ANew, TInteractiveEntry* AEntry)
{
    if (ANew < 0 || ANew >= Count())
        return;
    TWireComponent* incoming = Items().at(ANew);
    TWireComponent* outgoing = AOld >= 0 && AOld < Count() && AOld != ANew ? Items().at(AOld) : nullptr;
    // Both items are put back to the panel's full rectangle first, so an offset left by an earlier
    // move is not carried into this switch.
    for (TWireComponent* c : {incoming, outgoing})
        if (c) {
            c->SetPoisition(0, 0);
            c->SetSize(Size());
        }
    if (FAniType == TStackPanelAniType::spaPush || FAniType == TStackPanelAniType::spaSlide) {
        // ShowSelectedOnly has already hidden the outgoing item by the time SetSelectedIndex gets
        // here, yet both have to be visible for the movement.
        for (TWireComponent* c : {incoming, outgoing})
            if (c)
                c->setVisible(true);
        // Parks the incoming item outside the panel until its command starts. The movement itself
        // begins at FromX, not here, because ValueFromCurrent is false.
        incoming->SetPoisition(Width(), 0);
    }
    // The outgoing item stays shown until its own command hides it.
    if (outgoing && FAniType != TStackPanelAniType::spaNone)
        outgoing->setVisible(true);
    FillSwitchEntry(this, SwitchCommands(AOld, ANew), AEntry);
}

// Repairs the selection after items have changed behind its back. A lost item, one moved to
// another group or an index out of range leads to the last item; a sound selection is kept.
void TWireContentPanelBase::Refresh()
{
    if (Count() == 0) {
        FSelectedIndex = -1;
        FSelectedItem = nullptr;
    } else if (FSelectedIndex >= Count() || FSelectedIndex < 0 || !FSelectedItem || FSelectedItem->ParentGroup() != this) {
        SetSelectedIndex(Count() - 1);
    }
    if (IPageWorkerCanvas* canvas = CanvasOfPanel(this))
        canvas->RefreshSelFrame();
}

void TWireContentPanelBase::SetColor(TAlphaColor AValue)
{
    TWirePanelGroupBase::SetColor(AValue);
    // The colour goes to the shown item as well; code that wants to change the panel's colour
    // alone must call the TWirePanelGroupBase version.
    if (FSelectedItem)
        FSelectedItem->SetColor(AValue);
}

void TWireContentPanelBase::doAfterNewComCreated()
{
    TWirePanelGroupBase::doAfterNewComCreated();
    for (TWireComponent* c : Items()) {
        // Items take hits in the preview only; while the page is edited, the panel is handled as a
        // whole.
        c->SetHitTest(IsPreview());
        c->SetCanEdited(false);
        c->SetCanMove(false);
    }
    // Falls back to the first item when the index is unusable. An index within range is left for
    // the derived class to turn into a shown item.
    if ((FSelectedIndex < 0 || FSelectedIndex >= Count()) && Count() > 0)
        SetSelectedIndex(0);
}

void TWireContentPanelBase::PropertyToXML(pugi::xml_node AComNode)
{
    TWirePanelGroupBase::PropertyToXML(AComNode);
    TWireComXmlReader& r = *XmlReader();
    r.SetComXmlNode(AComNode);
    // An empty panel shows nothing: it stores the index a new one starts with.
    r.WriteXmlInteger(QStringLiteral("selectedIndex"), Count() == 0 ? 0 : SelectedIndex());
    r.WriteXmlString(QStringLiteral("aniType"), WireEnumName(FAniType));
    // Stored as a whole number with the fraction cut off, matching the integer read in
    // XMLToProperty.
    r.WriteXmlInteger(QStringLiteral("playInterval"), qint64(std::trunc(FPlayInterval->Value())));
}

void TWireContentPanelBase::XMLToProperty(const pugi::xml_node& AComNode)
{
    TWirePanelGroupBase::XMLToProperty(AComNode);
    TWireComXmlReader& r = *XmlReader();
    r.SetComXmlNode(AComNode);
    // Just the number is taken over, without SetSelectedIndex, which would reject it while the
    // items are not there yet. doAfterNewComCreated resolves it to an item later.
    FSelectedIndex = int(r.ReadXmlInteger(QStringLiteral("selectedIndex")));
    FAniType = r.ReadXmlEnum<TStackPanelAniType>(QStringLiteral("aniType"), TStackPanelAniType::spaNone);
    FPlayInterval->SetValue(float(r.ReadXmlInteger(QStringLiteral("playInterval"))));
}

// ---- content panel ----

TWireContentPanel::TWireContentPanel() : FSwitchEntry(std::make_unique<TInteractiveEntry>()) {}
TWireContentPanel::~TWireContentPanel() = default;

void TWireContentPanel::Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                                   int AZOrder)
{
    TWireContentPanelBase::Initialize(AParentGroup, AComTypeID, APageLayer, AZOrder);
    SetColor(0xFFFFFFFFu);
    SetEditMode(TModeGroupEditMode::emReadonly);
    SetIsSupportSetAsTarget(true);
    SetSize(QSizeF(300, 300));
    // Without a layer the panel is treated as one on a web page. Horizontal scrolling starts
    // switched off on the mobile and pad platforms.
    const TWirePlatform platform = APageLayer ? APageLayer->GetPageDocumentPlatform() : TWirePlatform::WtWeb;
    FCanHoriScroll = platform != TWirePlatform::WtMobile && platform != TWirePlatform::WtPad;
}

void TWireContentPanel::SetContentLayout(TWireContentLayout AValue)
{
    // The value is kept for items added later, which receive it in SetUpItem, and is passed at
    // once to the existing ones. The three setters below follow the same pattern.
    FContentLayout = AValue;
    for (TWireComponent* c : Items())
        if (auto* area = qobject_cast<TWireScrollArea*>(c))
            area->SetContentLayout(AValue);
}

void TWireContentPanel::SetCanHoriScroll(bool AValue)
{
    FCanHoriScroll = AValue;
    for (TWireComponent* c : Items())
        if (auto* area = qobject_cast<TWireScrollArea*>(c))
            area->SetCanHoriScroll(AValue);
}

void TWireContentPanel::SetCanVertScroll(bool AValue)
{
    FCanVertScroll = AValue;
    for (TWireComponent* c : Items())
        if (auto* area = qobject_cast<TWireScrollArea*>(c))
            area->SetCanVertScroll(AValue);
}

void TWireContentPanel::SetShowScrollBars(bool AValue)
{
    FShowScrollBars = AValue;
    for (TWireComponent* c : Items())
        if (auto* area = qobject_cast<TWireScrollArea*>(c))
            area->SetShowScrollBars(AValue);
}

// Shared by AddItem and doAfterNewComCreated, so an item gets the same settings whichever way it
// arrived. A component that is not a scroll area is left untouched.
void TWireContentPanel::SetUpItem(TWireComponent* AItem)
{
    auto* area = qobject_cast<TWireScrollArea*>(AItem);
    if (!area)
        return;
    area->SetEditMode(TModeGroupEditMode::emReadonly);
    area->SetIsSupportSetAsTarget(false);
    area->SetCanMove(false);
    area->SetCanEdited(false);
    area->SetHitTest(IsPreview());
    area->SetBorderVisible(false);
    area->SetCanHoriScroll(FCanHoriScroll);
    area->SetCanVertScroll(FCanVertScroll);
    area->SetShowScrollBars(FShowScrollBars);
    area->SetContentLayout(FContentLayout);
}

TWireComponent* TWireContentPanel::AddItem(bool ARecord)
{
    const QString oldSelected = SelectedItemID();
    TWireComponent* item = CreateItem(QStringLiteral("ScrollArea"));
    if (!item)
        return nullptr;
    item->SetPoisition(0, 0);
    item->SetSize(Size());
    // Count() already includes the new item, so the first one is numbered 1 and the third 3.
    const QString name = MessageTexts[msgLayer] + QLatin1Char(' ') + QString::number(Count());
    item->SetAlias(name);
    item->SetCaption(name);
    SetUpItem(item);
    SetSelectedItem(item);
    // SetSelectedItem runs no hooks, so the colour and link are taken over from the new item by
    // this call.
    DoAfterSelectItem(SelectedIndex());
    if (ARecord) {
        // Undone, the former item is shown again before the new one goes.
        TWorkedOutStep step(this);
        step.PanelItemAdded(this, item);
        step.Value(this, QStringLiteral("SelectedItemID"), oldSelected, item->ID());
        // The identifier is read before the commit, which may replace the object; afterwards the
        // item is fetched again, so the caller gets the one that now exists.
        const QString id = item->ID();
        AddToHistory(this, step);
        item = GetComByID(id, false);
    }
    return item;
}

void TWireContentPanel::DoAddItem()
{
    AddItem(true);
}

void TWireContentPanel::DoRemoveItem()
{
    // With at least two items the shown one is removed and the panel stays.
    if (Count() >= 2) {
        RemoveContentItem(nullptr);
        return;
    }
    // The last item takes the panel with it. Only this panel goes (not whatever happens to
    // be selected by then), and only while it still exists.
    TWireGroup* parent = ParentGroup();
    if (!parent)
        return;
    // Either object may be destroyed before the deferred call runs, so both are held weakly.
    // Deferring also means the panel is not deleted while its own method is still on the stack.
    QPointer<TWireContentPanel> self(this);
    QPointer<TWireGroup> owner(parent);
    CallWireDeferred(1, [self, owner] {
        if (self && owner && self->ParentGroup() == owner)
            owner->DeleteChild(self, false, true);
    }, parent);
}

void TWireContentPanel::FitItems()
{
    // Hidden items are fitted too, so one that is selected later already has the panel's size.
    for (TWireComponent* c : Items()) {
        c->SetPoisition(0, 0);
        c->SetSize(Size());
    }
}

void TWireContentPanel::doCreateNewComChildren()
{
    TWireContentPanelBase::doCreateNewComChildren();
    // A new panel starts with one item, part of the step that placed the panel.
    if (Count() == 0)
        AddItem(false);
}

void TWireContentPanel::DoAfterSelectItem(int AIndex)
{
    TWireContentPanelBase::DoAfterSelectItem(AIndex);
    TWireComponent* item = SelectedItem();
    if (!item)
        return;
    // Bypasses the class's direct base on purpose: its SetColor would write the colour back to the
    // item, while here the panel only copies it.
    TWirePanelGroupBase::SetColor(item->GetColor());
    if (IsPreview())
        return;
    auto* area = qobject_cast<TWireScrollArea*>(item);
    // Outside the preview each item's viewport holds its own page link. Selecting an item copies
    // that target to the panel's link, if it has one, so the panel's link names the page of the
    // item shown.
    if (area && area->ViewPort() && area->ViewPort()->Links()->Count() > 0) {
        const QString target = area->ViewPort()->Links()->Item(0)->TargetPageID();
        if (Links()->Count() > 0)
            Links()->Item(0)->SetTargetPageID(target);
        UpdateItemTexts(area, target);
    }
}

void TWireContentPanel::DoBeforeSelectItem(int AIndex)
{
    TWireContentPanelBase::DoBeforeSelectItem(AIndex);
    if (!IsPreview() || AIndex < 0 || AIndex >= Count())
        return;
    if (auto* area = qobject_cast<TWireScrollArea*>(Items().at(AIndex))) {
        area->LoadContent();
        // The area may not appear while the panel itself is hidden, so the hidden state is passed
        // on after loading.
        if (!IsShow())
            area->SetIsShow(false);
    }
}

void TWireContentPanel::DoBuildPreviewSwitch(int AOld, int ANew)
{
    BuildSwitchInteraction(AOld, ANew, FSwitchEntry.get());
}

void TWireContentPanel::InitInteractiveCmdsSupported()
{
    InitSwitchStackPanelCmd(this);
}

void TWireContentPanel::doAfterInteractionFinish(bool AIsByTerminate)
{
    TWireContentPanelBase::doAfterInteractionFinish(AIsByTerminate);
    if (!IsPreview())
        return;
    // The switch has run: only the selected item stays, where the panel is.
    for (TWireComponent* c : Items()) {
        const bool shown = c == SelectedItem();
        // Items that are no longer shown also give up their loaded content; DoBeforeSelectItem
        // loads it again when one is selected.
        c->setVisible(shown);
        if (!shown)
            if (auto* area = qobject_cast<TWireScrollArea*>(c))
                area->ClearContent();
    }
    // Removes the offsets that a push or slide leaves on the items.
    FitItems();
    // Makes sure the shown item ends fully opaque, even if a fade did not reach its end.
    if (TWireComponent* shown = SelectedItem())
        shown->setOpacity(1);
}

// Passes the panel's link down to the viewport of the shown item, whose own link includes the
// page. A missing viewport link is created on the way.
void TWireContentPanel::SetLinktoChildren(TWireLink* ALink)
{
    auto* area = qobject_cast<TWireScrollArea*>(SelectedItem());
    TWireScrollViewPort* port = area ? area->ViewPort() : nullptr;
    if (!ALink || !port)
        return;
    TWireLink* own = port->Links()->Count() > 0 ? port->Links()->Item(0) : port->AddLink(QString());
    own->FLinkType = TWireLinkType::ltIncludePage;
    own->FIsApplyIncludePage = true;
    IPageWorkerLayer* layer = PageLayer();
    TWirePage* editing = layer ? layer->GetCurrentPage() : nullptr;
    const QString editingID = editing ? editing->ID() : QString();
    // The normal case is a target other than the page being edited. When no current page is known,
    // the target is accepted as well.
    if (ALink->TargetPageID() != editingID || editingID.isEmpty()) {
        own->SetTargetPageID(ALink->TargetPageID());
        UpdateItemTexts(area, ALink->TargetPageID());
        area->LayoutContent();
        return;
    }
    // A page cannot show itself: the panel keeps showing what it showed.
    if (own->TargetPageID() == editingID)
        own->SetTargetPageID(QString());
    // The refused target is overwritten in the caller's link, so both links again name the same
    // page, or none.
    ALink->SetTargetPageID(own->TargetPageID());
}

void TWireContentPanel::SetLinkContent(const QString& AValue)
{
    TWireContentPanelBase::SetLinkContent(AValue);
    auto* area = qobject_cast<TWireScrollArea*>(SelectedItem());
    TWireScrollViewPort* port = area ? area->ViewPort() : nullptr;
    if (!port || Links()->Count() == 0)
        return;
    const QString target = Links()->Item(0)->TargetPageID();
    // Without a viewport link and without a target there is nothing to include, so no link is
    // created.
    if (port->Links()->Count() == 0 && target.isEmpty())
        return;
    TWireLink* own = port->Links()->Count() > 0 ? port->Links()->Item(0) : port->AddLink(QString());
    // An unchanged target ends the call here and saves a new layout.
    if (own->TargetPageID() == target)
        return;
    own->FLinkType = TWireLinkType::ltIncludePage;
    own->FIsApplyIncludePage = true;
    own->SetTargetPageID(target);
    UpdateItemTexts(area, target);
    area->LayoutContent();
}

void TWireContentPanel::UpdateItemTexts(TWireComponent* AItem, const QString& APageID)
{
    auto* area = qobject_cast<TWireScrollArea*>(AItem);
    if (!area || IsPreview())
        return;
    IPageWorkerLayer* layer = PageLayer();
    TWirePage* editing = layer ? layer->GetCurrentPage() : nullptr;
    const TWireAbstractDocument* project = editing ? editing->GetDocument() : nullptr;
    TWirePage* page = project && !APageID.isEmpty() ? project->FindPageByID(APageID) : nullptr;
    // A page found elsewhere gives the item its title as prompt, alias and caption. If no page is
    // found, the prompt is cleared and an alias is made up just where none exists, such as number
    // 2 for the item at index 1. If the target is the edited page itself, the texts stay as they
    // are.
    if (page && page != editing) {
        area->SetPromptTextWhenEmpty(page->Title());
        area->SetAlias(page->Title());
        area->SetCaption(page->Title());
    } else if (!page) {
        area->SetPromptTextWhenEmpty(QString());
        if (area->Alias().isEmpty())
            area->SetAlias(MessageTexts[msgLayer] + QLatin1Char(' ') + QString::number(IndexOf(area) + 1));
    }
    area->update();
}

void TWireContentPanel::DoInitNewLink(TWireLink* ALink)
{
    ALink->FLinkType = TWireLinkType::ltIncludePage;
    // The panel's own link only records the target; the flag that applies the page is set on the
    // viewport's link.
    ALink->FIsApplyIncludePage = false;
}

void TWireContentPanel::DoSetIsPreview(bool AValue)
{
    TWireContentPanelBase::DoSetIsPreview(AValue);
    for (TWireComponent* c : Items()) {
        c->SetHitTest(AValue);
        if (auto* area = qobject_cast<TWireScrollArea*>(c))
            area->SetContentLayout(FContentLayout);
    }
    DoSetIsShowInParent(IsShowInParent());
    if (auto* area = qobject_cast<TWireScrollArea*>(SelectedItem())) {
        if (AValue) {
            // Entering the preview loads the shown area alone; the others are loaded when they are
            // selected.
            area->LoadContent();
            FitItems();
            area->setOpacity(1);
        } else {
            area->ClearContent();
        }
    }
    if (!AValue)
        FSwitchEntry->Clear();
}

void TWireContentPanel::DoSizeChanged()
{
    TWireContentPanelBase::DoSizeChanged();
    FitItems();
}

void TWireContentPanel::DoSetPropInitiaToInspector()
{
    TWireContentPanelBase::DoSetPropInitiaToInspector();
    // The panel's colour merely mirrors the shown item's, which is changed through the assist
    // action instead.
    EnablePropertyInInspector(QStringLiteral("Color"), false);
    EnablePropertyInInspector(QStringLiteral("Alpha100"), false);
}

void TWireContentPanel::doAfterNewComCreated()
{
    TWireContentPanelBase::doAfterNewComCreated();
    for (TWireComponent* c : Items())
        SetUpItem(c);
    DoSetIsShowInParent(IsShowInParent());
    FitItems();
    // Resolves an index read from a page: with 2 stored and three items, the base accepts the
    // number but selects nothing, and this call makes item 2 the shown one.
    if (!SelectedItem() && Count() > 0)
        SetSelectedIndex(SelectedIndex() < 0 ? 0 : SelectedIndex());
}

void TWireContentPanel::PropertyToXML(pugi::xml_node AComNode)
{
    // The panel's colour is its shown item's, also after that item's colour was undone.
    if (TWireComponent* item = SelectedItem(); item && item->GetColor() != GetColor())
        TWirePanelGroupBase::SetColor(item->GetColor());
    TWireContentPanelBase::PropertyToXML(AComNode);
    TWireComXmlReader& r = *XmlReader();
    r.SetComXmlNode(AComNode);
    r.WriteXmlString(QStringLiteral("contentLayout"), WireEnumName(FContentLayout));
    r.WriteXmlBoolean(QStringLiteral("canHoriScroll"), FCanHoriScroll);
    r.WriteXmlBoolean(QStringLiteral("canVertScroll"), FCanVertScroll);
    r.WriteXmlBoolean(QStringLiteral("showScrollBars"), FShowScrollBars);
}

void TWireContentPanel::XMLToProperty(const pugi::xml_node& AComNode)
{
    TWireContentPanelBase::XMLToProperty(AComNode);
    TWireComXmlReader& r = *XmlReader();
    r.SetComXmlNode(AComNode);
    FContentLayout = r.ReadXmlEnum<TWireContentLayout>(QStringLiteral("contentLayout"), TWireContentLayout::clRelatively);
    // Assigned directly; doAfterNewComCreated hands these settings to the items through SetUpItem.
    FCanHoriScroll = r.ReadXmlBoolean(QStringLiteral("canHoriScroll"));
    FCanVertScroll = r.ReadXmlBoolean(QStringLiteral("canVertScroll"));
    SetShowScrollBars(r.ReadXmlBoolean(QStringLiteral("showScrollBars")));
}

#include "moc_UWireContentPanel.cpp"

// ---- the tool bar beside the panel ----

QList<TWireComAssistActionKind> TWireContentPanel::GetAssistActionKinds() const
{
    using K = TWireComAssistActionKind;
    return {K::asList, K::asAdd, K::asColor, K::asDelete, K::asUp, K::asDown};
}

QVariant TWireContentPanel::GetAssistValue(TWireComAssistActionKind AKind) const
{
    switch (AKind) {
    case TWireComAssistActionKind::asList: return SelectedIndex();
    case TWireComAssistActionKind::asColor:
        // Without a shown item the result is an invalid QVariant, which differs from any real
        // colour value.
        return SelectedItem() ? QVariant::fromValue<quint32>(SelectedItem()->GetColor()) : QVariant();
    default: return QVariant();
    }
}

void TWireContentPanel::SetAssistValue(TWireComAssistActionKind AKind, const QVariant& AValue)
{
    using K = TWireComAssistActionKind;
    switch (AKind) {
    case K::asList: {
        // The shown item by identifier (a panel read from a page knows only its index).
        const int at = AValue.toInt();
        // A row outside the list is ignored, since Items().at() needs a valid index.
        if (at >= 0 && at < Count())
            ChangeProperties(this, {{QStringLiteral("SelectedItemID"), Items().at(at)->ID()}});
        break;
    }
    case K::asAdd: DoAddItem(); break;
    case K::asColor: {
        TWireComponent* item = SelectedItem();
        // Read as a 64-bit number because an opaque colour such as 0xFFFFFFFF (4294967295) does
        // not fit a signed 32-bit integer.
        const quint32 value = quint32(AValue.toLongLong());
        // Choosing the colour the item already has makes no history step.
        if (!item || item->GetColor() == value)
            break;
        // The item keeps the colour (the panel only mirrors the item shown).
        if (ChangeColor(item, value) == TEditResult::Applied)
            TWirePanelGroupBase::SetColor(item->GetColor());
        break;
    }
    case K::asDelete: DoRemoveItem(); break;
    case K::asUp:
    case K::asDown: {
        // One step forward or back among the items, as one step of the history.
        TWireComponent* item = SelectedItem();
        // Without an item the target becomes -1 and is refused below. With three items, moving the
        // one at 2 up gives 3, which equals Count() and is refused too.
        const int to = item ? item->ZOrder() + (AKind == K::asUp ? 1 : -1) : -1;
        if (!item || to < 0 || to >= Count())
            break;
        MoveComToZOrder(item, to);
        SelNone(false);
        // The item is the same but its index is new; selecting it again derives the index and
        // emits the change signal.
        SetSelectedItem(item);
        break;
    }
    default: break;
    }
}
