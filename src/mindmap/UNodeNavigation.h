#pragma once
// Moving between the nodes of a drawn page tree (the mind map's and the page-tree
// diagram's): the parent, the first child, and the siblings.
#include <algorithm>

namespace UNodeNavigation {

// The node AOffset places from ANode among its parent's children; none past either end
// or without a parent.
template <class TNodeT>
TNodeT* Sibling(TNodeT* ANode, int AOffset)
{
    if (!ANode || !ANode->ParentNode())
        return nullptr;
    const auto& items = ANode->ParentNode()->Items();
    const auto at = std::find(items.begin(), items.end(), ANode);
    const auto index = (at - items.begin()) + AOffset;
    return index >= 0 && index < decltype(index)(items.size()) ? items[size_t(index)] : nullptr;
}

// The first (or last) child of ANode's parent; none without a parent.
template <class TNodeT>
TNodeT* EndSibling(TNodeT* ANode, bool ALast)
{
    if (!ANode || !ANode->ParentNode() || ANode->ParentNode()->Items().empty())
        return nullptr;
    const auto& items = ANode->ParentNode()->Items();
    return ALast ? items.back() : items.front();
}

template <class TNodeT>
TNodeT* FirstChild(TNodeT* ANode)
{
    return ANode && !ANode->Items().empty() ? ANode->Items().front() : nullptr;
}

} // namespace UNodeNavigation
