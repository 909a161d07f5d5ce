#pragma once

#include <optional>
#include <type_traits>
#include <utility>

#include <boost/function.hpp>

#include "dsp/framework/ElementDispatcher.h"
#include "dsp/framework/ParamChangeFlags.h"

namespace DSP {

// Installs flags into one of a registry's flags overrides and puts back what was there when it
// goes, also when the call it covers throws. No allocation: links run on the processing thread.
class ParamFlagsOverrideScope {
public:
    ParamFlagsOverrideScope(std::optional<ParamChangeFlags>& slot, ParamChangeFlags flags) : slot_(slot), saved_(slot)
    {
        slot_ = flags;
    }
    ~ParamFlagsOverrideScope() { slot_ = saved_; }
    ParamFlagsOverrideScope(const ParamFlagsOverrideScope&) = delete;
    ParamFlagsOverrideScope& operator=(const ParamFlagsOverrideScope&) = delete;

private:
    std::optional<ParamChangeFlags>& slot_;
    std::optional<ParamChangeFlags> saved_;
};

// A set listener that passes each change of its source on to a parameter of another element (or
// of the same one), by index, on the side where the change started and with its flags: a UI-side
// edit reaches the target as a UI-side edit, which the target delivers to its own DSP side; when
// the source's command later applies the edit on the DSP side, its flags still name the UI side
// and the link stays quiet. A mapped link passes the value through its function; an empty
// function raises boost::bad_function_call.
template <typename T>
class ParamLink {
public:
    ParamLink(ElementDispatcher* target, unsigned targetIndex) : target_(target), targetIndex_(targetIndex) {}
    ParamLink(ElementDispatcher* target, unsigned targetIndex, boost::function<T(T)> mapping)
        : target_(target), targetIndex_(targetIndex), mapping_(std::move(mapping))
    {
    }

    void operator()(unsigned side, T value, ParamChangeFlags flags) const
    {
        if (static_cast<int>(side) != flags.originSide)
            return;
        ParamFlagsOverrideScope scope(target_->FlagsOverride(side), flags);
        const T targetValue = mapping_ ? (*mapping_)(value) : value;
        if constexpr (std::is_same_v<T, float>)
            target_->SetFloatParamValue(side, targetIndex_, targetValue);
        else if constexpr (std::is_same_v<T, bool>)
            target_->SetBoolParamValue(side, targetIndex_, targetValue);
        else
            target_->SetEnumParamValue(side, targetIndex_, targetValue);
    }

private:
    ElementDispatcher* target_;
    unsigned targetIndex_;
    std::optional<boost::function<T(T)>> mapping_;
};

// Wraps an element's DSP change callback or UI delivery override so that, while it runs, the
// override of its side holds the flags of the change that triggered it: whatever it sets by index
// on that side carries them on.
template <typename T>
class ParamFlagsGuard {
public:
    ParamFlagsGuard(boost::function<void(T)> callback, std::optional<ParamChangeFlags>& slot)
        : callback_(std::move(callback)), slot_(&slot)
    {
    }

    void operator()(T value, ParamChangeFlags flags) const
    {
        ParamFlagsOverrideScope scope(*slot_, flags);
        callback_(value);
    }

private:
    boost::function<void(T)> callback_;
    std::optional<ParamChangeFlags>* slot_;
};

}  // namespace DSP
