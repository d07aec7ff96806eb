/*
 * Maps type IDs to registered kinds, makes components by running a kind's creator, and answers
 * which components may be turned into a popup, a master or a repeater. Creation finds the kind in
 * a published table, marks it as the one being made on this thread, and then calls the creator,
 * which can read the mark through CreatingKind. The conversion checks only read the component
 * tree: they climb through the parent groups, and the repeater check also goes down into children.
 */
#include "components/model/UWireFactory.h"

#include "Tavren/Tavren.Error.h"
#include "Tavren/Tavren.Logger.h"
#include "PCommon/Language/UMessageID.h"
#include "components/model/UComDataDefault.h"
#include "components/model/UWireComModels.h"
#include "components/model/UWireGroup.h"
#include "components/model/UWireGroupExtensions.h"

#include <QHash>
#include <QMutex>
#include <atomic>
#include <vector>

namespace {
using TKindMap = QHash<QString, const TWireComKind*>;

// Registration writes under the lock; creation reads a published copy of the table
// without one. A registration withdraws the copy (the next read publishes a new one).
// Every copy and every kind stay while the process lives, as a reader on another thread
// may still be looking at them; kinds are registered as the program starts, so there
// are few of either.
struct Registry {
    QMutex Lock;
    // Holds the latest kind for each type ID. Registering an ID again replaces the entry here,
    // while the earlier kind stays in AllKinds, so pointers to it remain good.
    TKindMap Kinds;
    std::vector<std::unique_ptr<TWireComKind>> AllKinds;
    std::vector<std::unique_ptr<const TKindMap>> Copies;
    // Null means the table has changed or was not read yet, and the next reader must make a copy.
    std::atomic<const TKindMap*> Published{nullptr};
};

Registry& GetRegistry()
{
    // Built on first use, so registrations run by static initializers in other source files work
    // whatever their order.
    static Registry r;
    return r;
}

const TKindMap& PublishedKinds()
{
    Registry& r = GetRegistry();
    // The acquire pairs with the release store below: a thread that sees the pointer also sees the
    // finished table behind it.
    if (const TKindMap* map = r.Published.load(std::memory_order_acquire))
        return *map;
    QMutexLocker lock(&r.Lock);
    // Another thread may have published while this one waited for the lock; without this second
    // look each waiting thread would add a copy of its own.
    if (const TKindMap* map = r.Published.load(std::memory_order_acquire))
        return *map;
    r.Copies.push_back(std::make_unique<const TKindMap>(r.Kinds));
    // Published only after Copies owns the table, so the pointer readers get is one that stays.
    r.Published.store(r.Copies.back().get(), std::memory_order_release);
    return *r.Copies.back();
}

// One per thread, so creations on different threads do not see each other's kind. Null while
// nothing is being made.
thread_local const TWireComKind* tCreatingKind = nullptr;

// Names the kind being made on this thread while its creator runs (creations nest: a
// group's default children are made inside its own creation).
class TCreatingKindScope {
public:
    explicit TCreatingKindScope(const TWireComKind* AKind) : FOuter(tCreatingKind) { tCreatingKind = AKind; }
    // Puts the outer kind back also when the creator throws; after a child is made, its group's
    // kind is current again.
    ~TCreatingKindScope() { tCreatingKind = FOuter; }
    TCreatingKindScope(const TCreatingKindScope&) = delete;
    TCreatingKindScope& operator=(const TCreatingKindScope&) = delete;

private:
    const TWireComKind* FOuter;
};

bool IsPopupPanelTypeID(QStringView ATypeID)
{
    // Every component added to a group is asked about: the length rules out most types
    // before any text is compared.
    switch (ATypeID.size()) {
    // Each case is the length of the IDs it compares, as "PopupMenu" has 9 characters. A new ID
    // must go under its own length or it will not be found.
    case 9: return ATypeID == u"PopupMenu";
    case 10: return ATypeID == u"PopupPanel" || ATypeID == u"HoverPanel";
    case 11: return ATypeID == u"AlertWindow";
    case 13: return ATypeID == u"SlidingDrawer";
    default: return false;
    }
}

void CheckPlacement(const QString& ATypeID, const TWireGroup* AParent, int AZOrder)
{
    // A z-order of -1 passes and -2 is refused, the value the parentless overload uses on purpose.
    if (!AParent || AZOrder < -1)
        throw Exception(QStringLiteral("TWireFactory.CreateComponent: %1 needs a parent group and a z-order from -1 up.")
                            .arg(ATypeID));
}

const TWireComKind& KindOf(const QString& ATypeID)
{
    const TWireComKind* kind = TWireFactory::FindKind(ATypeID);
    // A kind registered with an empty creator counts as not found, since calling it would throw
    // anyway.
    if (!kind || !kind->Creator()) {
        TLogger::GetInstance()->Error(ATypeID + QStringLiteral(" not found"));
        throw Exception(ATypeID + QStringLiteral(" not found."));
    }
    return *kind;
}
} // namespace

const TWireComDefaultData* TWireComKind::Defaults() const
{
    // Two threads may both find null and both look the defaults up; each then stores what it
    // found. A null result is not remembered, so the next call asks again.
    const TWireComDefaultData* d = FDefaults.load(std::memory_order_acquire);
    if (!d) {
        d = GetComDefaultDataMaps().GetComDefaultData(FTypeID);
        FDefaults.store(d, std::memory_order_release);
    }
    return d;
}

TWireComModel* TWireComKind::Model() const
{
    return TWireComModelManager::Instance().GetModel(FTypeID, FModelSlot);
}

void TWireFactory::RegisterComponentClass(const QString& ATypeID, TCreator ACreator)
{
    Registry& r = GetRegistry();
    QMutexLocker lock(&r.Lock);
    // The kind gets its owner first, and the map then takes a plain pointer to it. The object is
    // on the heap, so growing the vector does not move it.
    r.AllKinds.push_back(std::make_unique<TWireComKind>(ATypeID, std::move(ACreator)));
    r.Kinds.insert(ATypeID, r.AllKinds.back().get());
    // Without this, readers would go on using the old copy and the new kind would not be found.
    r.Published.store(nullptr, std::memory_order_release);
}

bool TWireFactory::IsRegistered(const QString& ATypeID)
{
    const TWireComKind* kind = FindKind(ATypeID);
    return kind && kind->Creator();
}

const TWireComKind* TWireFactory::FindKind(const QString& ATypeID)
{
    return PublishedKinds().value(ATypeID, nullptr);
}

const TWireComKind* TWireFactory::CreatingKind(const QString& ATypeID)
{
    // The creator hands the kind's own type ID on: mostly the very text, not compared.
    const TWireComKind* kind = tCreatingKind;
    // Comparing addresses first spares the text comparison when the creator passes on the kind's
    // own ID. Asking for another ID while a kind is being made gives null.
    return kind && (&kind->TypeID() == &ATypeID || kind->TypeID() == ATypeID) ? kind : nullptr;
}

TWireComponent* TWireFactory::CreateComponent(const QString& ATypeID, TWireGroup* AParent, IPageWorkerLayer* ALayer,
                                              int AZOrder)
{
    // Placement is checked before the lookup, so a bad parent or z-order is reported even when the
    // type ID is unknown too.
    CheckPlacement(ATypeID, AParent, AZOrder);
    return CreateComponent(KindOf(ATypeID), AParent, ALayer, AZOrder);
}

TWireComponent* TWireFactory::CreateComponent(const TWireComKind& AKind, TWireGroup* AParent, IPageWorkerLayer* ALayer,
                                              int AZOrder)
{
    CheckPlacement(AKind.TypeID(), AParent, AZOrder);
    TCreatingKindScope scope(&AKind);
    // Hands on the kind's own ID text, which is what lets CreatingKind match by address.
    return AKind.Creator()(AParent, AKind.TypeID(), ALayer, AZOrder);
}

std::unique_ptr<TWireComponent> TWireFactory::CreateComponent(const QString& ATypeID, IPageWorkerLayer* ALayer,
                                                              TWireGroup* AGroup)
{
    const TWireComKind& kind = KindOf(ATypeID);
    TCreatingKindScope scope(&kind);
    // Goes to the creator directly, because CheckPlacement would refuse both a missing group and
    // -2. With a group, -2 keeps the component out of its children; without one, -1 is passed.
    return std::unique_ptr<TWireComponent>(kind.Creator()(AGroup, ATypeID, ALayer, AGroup ? -2 : -1));
}

bool TWireFactory::HasPopupParentGroup(const TWireComponent* ACom)
{
    if (!ACom || !ACom->ParentGroup())
        return false;
    // Only the direct parent counts for the combo box, while the pop-up kinds below are looked for
    // all the way up.
    if (ACom->ParentGroup()->TypeID() == QLatin1String("CompositeComboBox"))
        return true;
    for (const TWireGroup* g = ACom->ParentGroup(); g; g = g->ParentGroup())
        if (IsPopupPanelTypeID(g->TypeID()))
            return true;
    return false;
}

bool TWireFactory::IsInvisualInteractiveCom(const QString& ATypeID)
{
    // A Timer counts here but not in IsPopupPanelTypeID, so a component under one is not taken to
    // be inside a popup.
    return IsPopupPanelTypeID(ATypeID) || ATypeID == QLatin1String("Timer");
}

bool TWireFactory::IsContentIncludePageLinkCom(const QString& ATypeID)
{
    return ATypeID == QLatin1String("ContentPanel");
}

QString TWireFactory::GetGroupDisplayName(const QString& ATypeID)
{
    if (ATypeID == QLatin1String("__group__"))
        return MessageTexts[msgGroup];
    if (ATypeID == QLatin1String("Master"))
        return MessageTexts[msgMaster];
    return MessageTexts[msgUnknown] + QStringLiteral("...");
}

QString TWireFactory::GetComDescription(const QString&)
{
    return QString();
}

namespace {
bool IsMasterCom(const TWireComponent* ACom)
{
    return ACom->TypeID() == QLatin1String("Master");
}

bool IsRepeaterCom(const TWireComponent* ACom)
{
    return ACom->TypeID() == QLatin1String("Repeater");
}

bool IsInvisualCom(const TWireComponent* ACom)
{
    // Either sign is enough: the class it derives from or its type ID.
    return dynamic_cast<const TWireInvisualInteractiveCom*>(ACom)
           || TWireFactory::IsInvisualInteractiveCom(ACom->TypeID());
}

bool DeniesChildChanges(TModeGroupEditMode AMode)
{
    return AMode == TModeGroupEditMode::emCreateDeleteChildDeny || AMode == TModeGroupEditMode::emReadonly;
}

// Decides for one component and, through recursion, for what it contains. The checks on the
// component itself come first, so a refused type is settled without walking its children.
bool PassesRepeaterCheck(const TWireComponent* ACom)
{
    if (IsInvisualCom(ACom) || IsMasterCom(ACom) || IsRepeaterCom(ACom) || ACom->TypeID() == QLatin1String("Table"))
        return false;
    static const QStringList containers{QStringLiteral("ScrollView"), QStringLiteral("ContentPanel"),
                                        QStringLiteral("ImageCarousel"), QStringLiteral("Panel"),
                                        QStringLiteral("ImageSlider"), QStringLiteral("StackPanel")};
    // A component that already has a repeat ID is refused, as are these container types, even when
    // empty.
    if (containers.contains(ACom->TypeID()) || !ACom->RepeatID().isEmpty())
        return false;
    const TWireGroup* parent = ACom->ParentGroup();
    if (!parent || DeniesChildChanges(parent->EditMode()))
        return false;
    // With 4 items in the parent, 2 selected pass (2 < 3) and 3 do not, so in this mode at least
    // two must stay unselected.
    if (parent->EditMode() == TModeGroupEditMode::emDeleteLastChildDeny
        && !(parent->SelItems().size() < parent->Items().size() - 1))
        return false;
    if (TWireFactory::HasMasterParent(ACom))
        return false;
    // A group that denies child changes is judged as a whole: its children are not visited, since
    // each would fail the parent edit mode check above. In other groups one refused descendant
    // refuses the group.
    if (const auto* group = dynamic_cast<const TWireGroup*>(ACom); group && !DeniesChildChanges(group->EditMode()))
        for (const TWireComponent* child : group->Items())
            if (!PassesRepeaterCheck(child))
                return false;
    return true;
}
} // namespace

bool TWireFactory::HasMasterParent(const TWireComponent* ACom)
{
    // Starts at the parent, so a master that lies in no other master gives false, as does null.
    for (const TWireGroup* g = ACom ? ACom->ParentGroup() : nullptr; g; g = g->ParentGroup())
        if (IsMasterCom(g))
            return true;
    return false;
}

bool TWireFactory::CanTranstlateToPopup(const TWireComponent* ACom)
{
    if (!ACom || !ACom->IsCanTransToOtherCom() || IsMasterCom(ACom) || IsRepeaterCom(ACom))
        return false;
    if (!ACom->RepeatID().isEmpty() || HasPopupParentGroup(ACom))
        return false;
    // Stops at the root group without testing it, unlike HasMasterParent, which climbs to the very
    // top.
    for (const TWireGroup* g = ACom->ParentGroup(); g && !g->IsRootGroup(); g = g->ParentGroup())
        if (IsMasterCom(g))
            return false;
    // A composite decides for itself, but only after the general checks have passed; it cannot
    // override a refusal.
    if (const auto* composite = dynamic_cast<const ICompositeCom*>(ACom))
        return composite->AllowTransToPopup();
    return true;
}

bool TWireFactory::CanTranstlateToMaster(const TWireComponent* ACom)
{
    if (!ACom || IsInvisualCom(ACom) || IsRepeaterCom(ACom))
        return false;
    // Only a direct child of the root group can become a master; a component nested one group
    // deeper is refused.
    if (!ACom->IsCanTransToOtherCom() || IsMasterCom(ACom) || !ACom->ParentGroup() || !ACom->ParentGroup()->IsRootGroup())
        return false;
    if (const auto* composite = dynamic_cast<const ICompositeCom*>(ACom))
        return composite->AllowTransToMaster();
    return true;
}

bool TWireFactory::CanTranstlateToRepeater(const QList<TWireComponent*>& ASelComs)
{
    // Without this an empty selection would pass, as the loop would find nothing to refuse.
    if (ASelComs.isEmpty())
        return false;
    // The selection is taken whole or not at all: one null or refused component is enough for
    // false.
    for (const TWireComponent* c : ASelComs)
        if (!c || !PassesRepeaterCheck(c))
            return false;
    return true;
}
