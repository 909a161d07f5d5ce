#pragma once

#include <exception>
#include <memory>
#include <variant>
#include <vector>

#include <boost/function.hpp>

#include "dsp/framework/DispatchInfo.h"
#include "dsp/framework/ElementParamValue.h"

namespace DSP {

// The dispatch records of one element, one per registered parameter in registration order; a
// parameter's index is its position here. Records are never removed while the element lives and
// never move, so that commands in flight can point at them. An index outside the table, or a
// record of another kind than an operation's, makes that operation do nothing (or answer false).
// The element's parameter registry owns the table.
class DispatchTable {
public:
    // The alternative's index is the record's kind (0 float, 1 bool, 2 unsigned).
    using Slot = std::variant<std::unique_ptr<DispatchInfo<float>>, std::unique_ptr<DispatchInfo<bool>>,
                              std::unique_ptr<DispatchInfo<unsigned int>>>;

    // The mailbox is the element's, not owned.
    explicit DispatchTable(DSPCommandMailbox* mailbox) : mailbox_(mailbox) {}
    DispatchTable(const DispatchTable&) = delete;
    DispatchTable& operator=(const DispatchTable&) = delete;

    // [any-thread, the constructor's] Appends a record over the element's variable (never null) and answers
    // its index. Its UI copy starts as the variable holds it.
    template <typename T>
    unsigned int Register(T* variable, value_range<T> range, typename DispatchInfo<T>::ChangeCallback onDSPChange = {},
                          typename DispatchInfo<T>::ChangeCallback uiDelivery = {})
    {
        const auto index = static_cast<unsigned int>(slots_.size());
        slots_.emplace_back(std::make_unique<DispatchInfo<T>>(variable, range, mailbox_, std::move(onDSPChange),
                                                              std::move(uiDelivery)));
        return index;
    }

    unsigned int GetSize() const { return static_cast<unsigned int>(slots_.size()); }
    // Null outside the table.
    const Slot* GetSlot(unsigned int index) const { return index < slots_.size() ? &slots_[index] : nullptr; }
    // Null outside the table or for a record of another kind.
    template <typename T>
    DispatchInfo<T>* GetRecord(unsigned int index) const
    {
        if (index >= slots_.size())
            return nullptr;
        const auto* record = std::get_if<std::unique_ptr<DispatchInfo<T>>>(&slots_[index]);
        return record != nullptr ? record->get() : nullptr;
    }
    DispatchInfoBase* GetRecordBase(unsigned int index) const;

    // [any-thread, the constructor's]
    template <typename T>
    void AddSetListener(unsigned int index, typename DispatchInfo<T>::SetListener listener)
    {
        if (DispatchInfo<T>* record = GetRecord<T>(index))
            record->AddSetListener(std::move(listener));
    }
    template <typename T>
    void SetHostNotifier(unsigned int index, typename DispatchInfo<T>::HostNotifier notifier)
    {
        if (DispatchInfo<T>* record = GetRecord<T>(index))
            record->SetHostNotifier(std::move(notifier));
    }

    // [ui-thread] For values that the element carries to its processing in a command of its own:
    // shows the value (unclamped) and tells the host, without posting anything.
    template <typename T>
    void UpdateUIValue(unsigned int index, T value)
    {
        if (DispatchInfo<T>* record = GetRecord<T>(index))
            record->UpdateUIValue(value);
    }
    // [processing-thread, under the processing lock] Bool parameters only: clamps and writes the
    // DSP copy, with no callback, listener, flags or change test.
    void WriteDSPValueDirect(unsigned int index, bool value);

    // [any-thread, the side's] DispatchInfo::Set when the value's kind is
    // the record's; false without effect otherwise.
    bool SetValue(unsigned int index, unsigned int side, ElementParamValue value, ParamChangeFlags flags);
    // [ui-thread] DispatchInfo::PostToDSP when the kinds match; false otherwise.
    bool PostValue(unsigned int index, ElementParamValue value, ParamChangeFlags flags);
    // The value of one side tagged with the record's kind; float 0 outside the table.
    ElementParamValue ReadValue(unsigned int index, unsigned int side) const;

    // [ui-thread] One dispatch pass of the element: pull every record in index order, tell the
    // element whether anything changed, then publish every record. The publish pass runs in full
    // even when the hook or a publish throws; the first exception then leaves afterwards.
    void DispatchChanges(const boost::function<void(bool)>& onParamsChanged);
    // [any-thread, the constructor's] ApplyInitialValue on every record in index order.
    void ApplyInitialValues();

private:
    DSPCommandMailbox* mailbox_;
    std::vector<Slot> slots_;
};

// [ui-thread, for the UI side] The kind of the slot with its UI copy (side 1) or its DSP value (side 0).
ElementParamValue ReadDispatchInfoValue(const DispatchTable::Slot& slot, unsigned int side);

}  // namespace DSP
