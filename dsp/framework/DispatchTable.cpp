/*
 * Reads, sets, posts and announces an element's parameters by index, whatever their value type.
 * The typed operations first look up a record by index and type, so a wrong index or kind ends
 * before a record is touched. DSP-side changes travel in two sweeps, first the pulls into the UI
 * copies and then the announcements, so a listener that reads another parameter finds it already
 * pulled.
 */
#include "dsp/framework/DispatchTable.h"

namespace DSP {

ElementParamValue ReadDispatchInfoValue(const DispatchTable::Slot& slot, unsigned int side)
{
    return std::visit(
        [side](const auto& record) -> ElementParamValue {
            // Any side other than kDSPSide reads the UI copy.
            return side == kDSPSide ? record->GetDSPValue() : record->GetUIValue();
        },
        slot);
}

DispatchInfoBase* DispatchTable::GetRecordBase(unsigned int index) const
{
    if (index >= slots_.size())
        return nullptr;
    return std::visit([](const auto& record) -> DispatchInfoBase* { return record.get(); }, slots_[index]);
}

void DispatchTable::WriteDSPValueDirect(unsigned int index, bool value)
{
    if (DispatchInfo<bool>* record = GetRecord<bool>(index))
        record->WriteDSPValueDirect(value);
}

bool DispatchTable::SetValue(unsigned int index, unsigned int side, ElementParamValue value, ParamChangeFlags flags)
{
    switch (value.GetKind()) {
    case kFloatParamKind:
        if (auto* record = GetRecord<float>(index))
            return record->Set(side, value.Get<float>(), flags);
        return false;
    case kBoolParamKind:
        if (auto* record = GetRecord<bool>(index))
            return record->Set(side, value.Get<bool>(), flags);
        return false;
    default:
        if (auto* record = GetRecord<unsigned int>(index))
            return record->Set(side, value.Get<unsigned int>(), flags);
        return false;
    }
}

bool DispatchTable::PostValue(unsigned int index, ElementParamValue value, ParamChangeFlags flags)
{
    switch (value.GetKind()) {
    case kFloatParamKind:
        if (auto* record = GetRecord<float>(index)) {
            record->PostToDSP(value.Get<float>(), flags);
            // True means that a matching record took the value, not that the mailbox accepted the
            // command: PostToDSP reports no refusal.
            return true;
        }
        return false;
    case kBoolParamKind:
        if (auto* record = GetRecord<bool>(index)) {
            record->PostToDSP(value.Get<bool>(), flags);
            return true;
        }
        return false;
    default:
        if (auto* record = GetRecord<unsigned int>(index)) {
            record->PostToDSP(value.Get<unsigned int>(), flags);
            return true;
        }
        return false;
    }
}

ElementParamValue DispatchTable::ReadValue(unsigned int index, unsigned int side) const
{
    const Slot* slot = GetSlot(index);
    return slot != nullptr ? ReadDispatchInfoValue(*slot, side) : ElementParamValue();
}

void DispatchTable::DispatchChanges(const boost::function<void(bool)>& onParamsChanged)
{
    bool changed = false;
    // The pull stands left of the ||, so it also runs after an earlier record has answered true.
    // The other way round, copying would stop at the first change.
    for (unsigned int i = 0; i < slots_.size(); ++i)
        changed = GetRecordBase(i)->PullFromDSP() || changed;

    std::exception_ptr failure;
    try {
        if (onParamsChanged)
            onParamsChanged(changed);
    } catch (...) {
        failure = std::current_exception();
    }
    for (unsigned int i = 0; i < slots_.size(); ++i) {
        try {
            GetRecordBase(i)->PublishToUI();
        } catch (...) {
            if (!failure)
                failure = std::current_exception();
        }
    }
    if (failure)
        std::rethrow_exception(failure);
}

void DispatchTable::ApplyInitialValues()
{
    // Index order matters when callbacks touch other records: if record 0's callback sets record
    // 1, record 1 then starts from that new value.
    for (unsigned int i = 0; i < slots_.size(); ++i)
        GetRecordBase(i)->ApplyInitialValue();
}

}  // namespace DSP
