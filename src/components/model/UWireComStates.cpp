/*
 * Keeps property values keyed by the pair of property name and state type, in a vector the list
 * owns and searches linearly. UpdateItem is the main way in: it goes through FindItem to overwrite
 * an entry, or through RemoveItem to drop it, so a pair is stored at most once and stored entries
 * start out checked.
 */
#include "components/model/UWireComStates.h"
#include "Tavren/Tavren.Error.h"
#include "Tavren/Tavren.SystemUtils.h"

#include <QObject>
#include <algorithm>

static bool IsWireComponent(const QObject* AObject)
{
    // Matches the class name through Qt's meta-object, subclasses included; null gives false.
    return AObject && AObject->inherits("TWireComponent");
}

TWireComStateList::TWireComStateList(QObject* ASourceCom) : FSourceCom(ASourceCom) {}

TWireComStateList::~TWireComStateList() = default;

// The list keeps ownership of the result. Adding entries leaves the pointer valid, since the
// vector holds unique_ptrs; removing the entry ends it.
TWireComState* TWireComStateList::FindItem(const QString& APropName, const QString& AStateType) const
{
    for (const auto& s : FItems)
        if (s->PropName() == APropName && s->StateType() == AStateType)
            return s.get();
    return nullptr;
}

bool TWireComStateList::ExistItem(const QString& APropName) const
{
    return std::any_of(FItems.begin(), FItems.end(), [&](const auto& s) { return s->PropName() == APropName; });
}

void TWireComStateList::UpdateItem(const TWireComState* AState)
{
    if (!IsWireComponent(FSourceCom))
        throw Exception(QStringLiteral("Acom must be a TWireComponent type."));
    if (!AState)
        throw Exception(QStringLiteral("AState can not be nil."));
    if (AState->IsChecked()) {
        if (TWireComState* existing = FindItem(AState->PropName(), AState->StateType())) {
            // Only the value and the checked flag are taken over; the entry's OldValue and
            // PropValue stay as they were.
            existing->SetValue(AState->Value());
            existing->SetIsChecked(AState->IsChecked());
            return;
        }
        auto item = std::make_unique<TWireComState>(AState->PropName(), AState->StateType());
        item->SetValue(AState->Value());
        item->SetIsChecked(true);
        FItems.push_back(std::move(item));
        return;
    }
    RemoveItem(AState->PropName(), AState->StateType());
}

void TWireComStateList::RemoveItem(const QString& APropName, const QString& AStateType)
{
    FItems.erase(std::remove_if(FItems.begin(), FItems.end(),
                                [&](const auto& s) { return s->PropName() == APropName && s->StateType() == AStateType; }),
                 FItems.end());
}

void TWireComStateList::DisposeAll()
{
    FItems.clear();
}

void TWireComStateList::Load(QObject* ACom)
{
    if (!IsWireComponent(ACom))
        throw Exception(QStringLiteral("Acom must be a TWireComponent type."));
}
