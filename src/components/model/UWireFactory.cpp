#include "components/model/UWireFactory.h"

#include "Tavren/Tavren.Error.h"
#include "Tavren/Tavren.Logger.h"
#include "PCommon/Language/UMessageID.h"
#include "components/model/UWireGroup.h"
#include "components/model/UWireGroupExtensions.h"

#include <QHash>
#include <QMutex>

namespace {
struct Registry {
    QMutex Lock;
    QHash<QString, TWireFactory::TCreator> Creators;
};

Registry& GetRegistry()
{
    static Registry r;
    return r;
}

bool IsPopupPanelTypeID(const QString& ATypeID)
{
    static const QStringList ids{QStringLiteral("PopupPanel"), QStringLiteral("HoverPanel"),
                                 QStringLiteral("AlertWindow"), QStringLiteral("PopupMenu"),
                                 QStringLiteral("SlidingDrawer")};
    return ids.contains(ATypeID);
}
} // namespace

void TWireFactory::RegisterComponentClass(const QString& ATypeID, TCreator ACreator)
{
    Registry& r = GetRegistry();
    QMutexLocker lock(&r.Lock);
    r.Creators.insert(ATypeID, std::move(ACreator));
}

bool TWireFactory::IsRegistered(const QString& ATypeID)
{
    Registry& r = GetRegistry();
    QMutexLocker lock(&r.Lock);
    return r.Creators.contains(ATypeID);
}

namespace {
TWireFactory::TCreator CreatorOf(const QString& ATypeID)
{
    TWireFactory::TCreator creator;
    {
        Registry& r = GetRegistry();
        QMutexLocker lock(&r.Lock);
        creator = r.Creators.value(ATypeID);
    }
    if (!creator) {
        TLogger::GetInstance()->Error(ATypeID + QStringLiteral(" not found"));
        throw Exception(ATypeID + QStringLiteral(" not found."));
    }
    return creator;
}
} // namespace

TWireComponent* TWireFactory::CreateComponent(const QString& ATypeID, TWireGroup* AParent, IPageWorkerLayer* ALayer,
                                              int AZOrder)
{
    if (!AParent || AZOrder < -1)
        throw Exception(QStringLiteral("TWireFactory.CreateComponent: %1 needs a parent group and a z-order from -1 up.")
                            .arg(ATypeID));
    return CreatorOf(ATypeID)(AParent, ATypeID, ALayer, AZOrder);
}

std::unique_ptr<TWireComponent> TWireFactory::CreateComponent(const QString& ATypeID, IPageWorkerLayer* ALayer,
                                                              TWireGroup* AGroup)
{
    return std::unique_ptr<TWireComponent>(CreatorOf(ATypeID)(AGroup, ATypeID, ALayer, AGroup ? -2 : -1));
}

bool TWireFactory::HasPopupParentGroup(const TWireComponent* ACom)
{
    if (!ACom || !ACom->ParentGroup())
        return false;
    if (ACom->ParentGroup()->TypeID() == QLatin1String("CompositeComboBox"))
        return true;
    for (const TWireGroup* g = ACom->ParentGroup(); g; g = g->ParentGroup())
        if (IsPopupPanelTypeID(g->TypeID()))
            return true;
    return false;
}

bool TWireFactory::IsInvisualInteractiveCom(const QString& ATypeID)
{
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
    return dynamic_cast<const TWireInvisualInteractiveCom*>(ACom)
           || TWireFactory::IsInvisualInteractiveCom(ACom->TypeID());
}

bool DeniesChildChanges(TModeGroupEditMode AMode)
{
    return AMode == TModeGroupEditMode::emCreateDeleteChildDeny || AMode == TModeGroupEditMode::emReadonly;
}

bool PassesRepeaterCheck(const TWireComponent* ACom)
{
    if (IsInvisualCom(ACom) || IsMasterCom(ACom) || IsRepeaterCom(ACom) || ACom->TypeID() == QLatin1String("Table"))
        return false;
    static const QStringList containers{QStringLiteral("ScrollView"), QStringLiteral("ContentPanel"),
                                        QStringLiteral("ImageCarousel"), QStringLiteral("Panel"),
                                        QStringLiteral("ImageSlider"), QStringLiteral("StackPanel")};
    if (containers.contains(ACom->TypeID()) || !ACom->RepeatID().isEmpty())
        return false;
    const TWireGroup* parent = ACom->ParentGroup();
    if (!parent || DeniesChildChanges(parent->EditMode()))
        return false;
    if (parent->EditMode() == TModeGroupEditMode::emDeleteLastChildDeny
        && !(parent->SelItems().size() < parent->Items().size() - 1))
        return false;
    if (TWireFactory::HasMasterParent(ACom))
        return false;
    if (const auto* group = dynamic_cast<const TWireGroup*>(ACom); group && !DeniesChildChanges(group->EditMode()))
        for (const TWireComponent* child : group->Items())
            if (!PassesRepeaterCheck(child))
                return false;
    return true;
}
} // namespace

bool TWireFactory::HasMasterParent(const TWireComponent* ACom)
{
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
    for (const TWireGroup* g = ACom->ParentGroup(); g && !g->IsRootGroup(); g = g->ParentGroup())
        if (IsMasterCom(g))
            return false;
    if (const auto* composite = dynamic_cast<const ICompositeCom*>(ACom))
        return composite->AllowTransToPopup();
    return true;
}

bool TWireFactory::CanTranstlateToMaster(const TWireComponent* ACom)
{
    if (!ACom || IsInvisualCom(ACom) || IsRepeaterCom(ACom))
        return false;
    if (!ACom->IsCanTransToOtherCom() || IsMasterCom(ACom) || !ACom->ParentGroup() || !ACom->ParentGroup()->IsRootGroup())
        return false;
    if (const auto* composite = dynamic_cast<const ICompositeCom*>(ACom))
        return composite->AllowTransToMaster();
    return true;
}

bool TWireFactory::CanTranstlateToRepeater(const QList<TWireComponent*>& ASelComs)
{
    if (ASelComs.isEmpty())
        return false;
    for (const TWireComponent* c : ASelComs)
        if (!c || !PassesRepeaterCheck(c))
            return false;
    return true;
}
