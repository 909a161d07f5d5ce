#pragma once

#include <cstdint>

#include "dsp/framework/DSPCommand.h"
#include "dsp/framework/ElementDispatcher.h"

namespace DSP {

template <typename T>
class SetParamWithoutCallbacksCommand;

// Sets a bool parameter's processing-side value without its callbacks, listeners or value
// signal: for an element that applies the change to its processing by other means (a band's
// activity, which the crossover wrapper fades itself). Whoever posts it raises the parameter's
// pending-update count first (AddPendingUpdate), so that the UI side's pulls leave the parameter
// alone until the command has run; the locked step lowers it again.
template <>
class SetParamWithoutCallbacksCommand<bool> : public DSPCommand {
public:
    SetParamWithoutCallbacksCommand(ElementDispatcher* element, uint32_t index, bool value)
        : element_(element), index_(index), value_(value)
    {
    }

    // [any-thread, under the processing lock] Clamps and writes the value (an index outside the
    // table, or of another kind, writes nothing), lowers the pending count of an index inside the
    // table, and is done.
    bool ExecuteLocked() override
    {
        DispatchTable& table = element_->GetDispatchTable();
        table.WriteDSPValueDirect(index_, value_);
        // After the write, so that a UI-side pull that sees no update in flight also sees the
        // value.
        if (index_ < table.GetSize())
            element_->RemovePendingUpdate(index_);
        return false;
    }

    ElementDispatcher* GetElement() const { return element_; }
    uint32_t GetIndex() const { return index_; }
    bool GetValue() const { return value_; }

private:
    ElementDispatcher* element_;
    uint32_t index_;
    bool value_;
};

}  // namespace DSP
