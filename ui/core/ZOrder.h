#pragma once

#include <algorithm>
#include <vector>

namespace UI::ZOrder {

// Paint-order lists (first painted first) of a parent's children or a frame's top-level windows.
// Each moves an item that is in the list and answers whether it did.

// Just above `anchor`, or to the top when the anchor is null or not in the list.
template <typename T>
bool MoveAbove(std::vector<T*>& list, T* item, T* anchor)
{
    const auto found = std::find(list.begin(), list.end(), item);
    if (found == list.end())
        return false;
    list.erase(found);
    const auto at = anchor != nullptr ? std::find(list.begin(), list.end(), anchor) : list.end();
    list.insert(at == list.end() ? at : at + 1, item);
    return true;
}

// Just below `anchor`, or to the bottom when the anchor is null or not in the list.
template <typename T>
bool MoveBelow(std::vector<T*>& list, T* item, T* anchor)
{
    const auto found = std::find(list.begin(), list.end(), item);
    if (found == list.end())
        return false;
    list.erase(found);
    const auto at = anchor != nullptr ? std::find(list.begin(), list.end(), anchor) : list.end();
    list.insert(at == list.end() ? list.begin() : at, item);
    return true;
}

}  // namespace UI::ZOrder
