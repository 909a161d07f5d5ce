/*
 * Routes parameter writes and pending-update counts, addressed by index, to the records in the
 * registry's dispatch table, and hands out variables that the registry stores. A write picks its
 * flags, looks up the record of the value's own type and lets that record do the work. An index
 * without a matching record turns the call into a no-op, with nothing reported to the caller.
 */
#include "dsp/framework/ElementDispatcher.h"

namespace DSP {

template <typename T>
void ElementDispatcher::SetByIndex(unsigned side, unsigned index, T value)
{
    // An override replaces the side's default flags as a whole; the two are not merged.
    const std::optional<ParamChangeFlags>& override = FlagsOverride(side);
    const ParamChangeFlags flags = override ? *override : ParamChangeFlags::ForSide(side);
    // The lookup is by type as well as index: a float written to the index of a bool record finds
    // null and is dropped.
    if (DispatchInfo<T>* record = registry_->dispatchTable->GetRecord<T>(index))
        record->Set(side, value, flags);
}

template <typename T>
void ElementDispatcher::PostByIndex(unsigned index, T value)
{
    // There is no side argument on this path, so the UI override is read directly and the fallback
    // is fixed to kUISide.
    const std::optional<ParamChangeFlags>& override = registry_->uiFlagsOverride;
    const ParamChangeFlags flags = override ? *override : ParamChangeFlags::ForSide(kUISide);
    if (DispatchInfo<T>* record = registry_->dispatchTable->GetRecord<T>(index))
        record->PostToDSP(value, flags);
}

void ElementDispatcher::SetFloatParamValue(unsigned side, unsigned index, float value)
{
    SetByIndex<float>(side, index, value);
}

void ElementDispatcher::SetBoolParamValue(unsigned side, unsigned index, bool value)
{
    SetByIndex<bool>(side, index, value);
}

void ElementDispatcher::SetEnumParamValue(unsigned side, unsigned index, unsigned value)
{
    SetByIndex<unsigned>(side, index, value);
}

void ElementDispatcher::SetFloatParamFromUI(unsigned index, float value)
{
    PostByIndex<float>(index, value);
}

void ElementDispatcher::SetEnumParamFromUI(unsigned index, unsigned value)
{
    PostByIndex<unsigned>(index, value);
}

void ElementDispatcher::AddPendingUpdate(unsigned index)
{
    // Pending updates do not depend on the value type, so the slot is visited whatever kind of
    // record it holds.
    if (const DispatchTable::Slot* slot = registry_->dispatchTable->GetSlot(index))
        std::visit([](const auto& record) { record->AddPendingUpdate(); }, *slot);
}

void ElementDispatcher::RemovePendingUpdate(unsigned index)
{
    if (const DispatchTable::Slot* slot = registry_->dispatchTable->GetSlot(index))
        std::visit([](const auto& record) { record->RemovePendingUpdate(); }, *slot);
}

bool ElementDispatcher::HasPendingUpdate(unsigned index) const
{
    const DispatchTable::Slot* slot = registry_->dispatchTable->GetSlot(index);
    // The null test must come first, since the visit dereferences the slot; an index without a
    // slot reports false.
    return slot != nullptr && std::visit([](const auto& record) { return record->GetPendingUpdates() != 0; }, *slot);
}

float* ElementDispatcher::NewFloatVariable()
{
    // The caller keeps a pointer into the registry's container, so stored variables must stay at
    // their address while later ones are added.
    return &registry_->floatVariables.emplace_back(0.0f);
}

bool* ElementDispatcher::NewBoolVariable()
{
    return &registry_->boolVariables.emplace_back(false);
}

unsigned* ElementDispatcher::NewUnsignedVariable()
{
    return &registry_->unsignedVariables.emplace_back(0u);
}

}  // namespace DSP
