/*
 * Gives tests an element whose parameters are added one call at a time. Each Add method first
 * registers a record for the caller's variable in the dispatch table, then stores under the name a
 * parameter object made with that record's index. Sets made by name go through the map to the
 * parameter object, and DispatchParamChanges later runs the table's pass, which reports to
 * OnParamsChanged. Host notifications go out by parameter name through the notifier that Record
 * installs.
 */
#pragma once

#include <memory>
#include <type_traits>
#include <utility>

#include <boost/function.hpp>

#include "dsp/framework/DispatchTable.h"
#include "dsp/framework/ElementDispatcherControllerSet.h"
#include "dsp/framework/ElementDispatcherParam.h"
#include "dsp/framework/ElementParamVisitor.h"
#include "tests/support/TestElementHost.h"

namespace DSPTest {

// An element with registered parameters, wired as a parameter registry wires them: one dispatch
// record per parameter, the parameter object in the name map, the host notifier, a controller
// set made on demand and the dispatch pass (children first, pull, hook, publish).
class ParamTestElement : public PlainElement {
public:
    explicit ParamTestElement(DSP::ElementHost* host, String name = "Params") : PlainElement(host, std::move(name)) {}

    template <typename T>
    using Callback = typename DispatchInfo<T>::ChangeCallback;

    // The variable stays the caller's, and the element keeps working with its address, so it has
    // to outlive the element's use. Adding a name twice registers a second record and replaces the
    // map entry, leaving the first index out of reach by name.
    unsigned int AddFloat(const String& name, float* variable, value_range<float> range, float defaultValue,
                          const DSP::ElementParamInfo& info = {}, Callback<float> onDSPChange = {},
                          Callback<float> uiDelivery = {})
    {
        // The record comes first because the parameter object needs its index.
        const unsigned int index = Record(name, variable, range, onDSPChange, uiDelivery);
        params_[name] = DSP::ElementParam<float>(
            std::make_shared<DSP::ElementDispatcherParam<float>>(name, this, table_, index, range, defaultValue, info));
        return index;
    }
    unsigned int AddBool(const String& name, bool* variable, bool defaultValue, const DSP::ElementParamInfo& info = {},
                         Callback<bool> onDSPChange = {}, Callback<bool> uiDelivery = {})
    {
        const unsigned int index = Record(name, variable, {false, true}, onDSPChange, uiDelivery);
        params_[name] = DSP::ElementParam<bool>(std::make_shared<DSP::ElementDispatcherParam<bool>>(
            name, this, table_, index, value_range<bool>(false, true), defaultValue, info));
        return index;
    }
    unsigned int AddEnum(const String& name, unsigned int* variable, value_range<unsigned int> range,
                         unsigned int defaultValue, const char* const* valueNames,
                         const DSP::ElementParamInfo& info = {}, Callback<unsigned int> onDSPChange = {},
                         Callback<unsigned int> uiDelivery = {})
    {
        const unsigned int index = Record(name, variable, range, onDSPChange, uiDelivery);
        params_[name] = DSP::ElementParamEnum(std::make_shared<DSP::ElementDispatcherParamEnum>(
            name, this, table_, index, range, defaultValue, info, valueNames));
        return index;
    }

    DSP::DispatchTable& GetTable() { return table_; }
    template <typename T>
    DispatchInfo<T>& GetRecord(unsigned int index)
    {
        // T has to be the type the parameter was added with: float, bool, or unsigned int for an
        // enumeration.
        return *table_.GetRecord<T>(index);
    }

    // [ui-thread] What the UI thread's idle pass does for this element.
    void DispatchParamChanges()
    {
        // Recursing before this element's own table is what puts children first. A child of
        // another class is skipped together with everything below it.
        for (unsigned i = 0; i < GetNumChildren(); ++i) {
            if (auto* child = dynamic_cast<ParamTestElement*>(GetChild(i)))
                child->DispatchParamChanges();
        }
        table_.DispatchChanges([this](bool changed) { OnParamsChanged(changed); });
    }

    boost::function<void(bool)> onParamsChanged;

    const DSP::ElementParamMap& GetParams() const override { return params_; }
    DSP::ElementParamMap& GetParams() override { return params_; }
    // As the dispatcher answers them: the registered parameter's own info record, and a set on a
    // known name only when the value has the parameter's kind.
    DSP::ElementParamInfo& GetParamInfo(const String& name) override
    {
        const auto found = params_.find(name);
        // An unknown name gets the answer of the base Element class.
        if (found == params_.end())
            return DSP::Element::GetParamInfo(name);
        // The records live in the parameter objects, which this element made and does not share.
        return const_cast<DSP::ElementParamInfo&>(boost::apply_visitor(
            [](const auto& handle) -> const DSP::ElementParamInfo& { return handle.GetInfo(); }, found->second));
    }
    void SetParamValue(unsigned int side, const String& name, const DSP::ElementParamValue& value) override
    {
        const auto found = params_.find(name);
        // which() is the zero-based position of the held alternative, so this comparison relies on
        // value kinds being numbered in the order of the variant's alternatives. A bool value sent
        // to a float parameter is dropped without an error.
        if (found == params_.end() || static_cast<int>(found->second.which()) != value.GetKind())
            return;
        // The visitor takes T from the handle's own GetValue, so one body serves all parameter
        // types. The kind check above is what makes value.Get<T> match.
        boost::apply_visitor(
            [&](const auto& handle) {
                using T = std::decay_t<decltype(handle.GetValue(side))>;
                handle.SetValue(side, value.Get<T>(), DSP::ParamChangeFlags::ForSide(side));
            },
            found->second);
    }

    Controller::ControllerSet& GetControllerSet() override
    {
        // Later calls return the same set, so references to it stay good for as long as the
        // element lives.
        if (!controllers_)
            controllers_ = std::make_unique<Controller::ElementDispatcherControllerSet>(this);
        return *controllers_;
    }

protected:
    void OnParamsChanged(bool changed) override
    {
        // Calling an empty boost::function throws, so a test that sets no hook needs this check.
        if (onParamsChanged)
            onParamsChanged(changed);
    }

private:
    template <typename T>
    unsigned int Record(const String& name, T* variable, value_range<T> range, Callback<T> onDSPChange,
                        Callback<T> uiDelivery)
    {
        const unsigned int index = table_.Register<T>(variable, range, std::move(onDSPChange), std::move(uiDelivery));
        // The name is copied into the notifier because the reference passed in may be gone when it
        // runs. The host is looked up at call time and is told which parameter changed, not its
        // new value.
        table_.SetHostNotifier<T>(index, [this, name](T) { GetHost()->NotifyParamValueChanged(this, name); });
        return index;
    }

    // Members are destroyed in reverse order, so the controller set goes first, then the parameter
    // map, and last the table that the parameter objects were made with. Keep this order.
    DSP::DispatchTable table_{this};
    DSP::ElementParamMap params_;
    std::unique_ptr<Controller::ElementDispatcherControllerSet> controllers_;
};

}  // namespace DSPTest
