#pragma once

#include <memory>
#include <utility>

#include <boost/any.hpp>

#include "controller/ParamTypes.h"
#include "dsp/framework/ElementDispatcherParam.h"

namespace Controller {

// The storage of an element-dispatcher controller: the element parameter's UI copy. Writes are
// clamped, compared and posted to the element by the parameter's record; this storage's own
// signal never fires (the controller follows the record's value signal instead).
template <typename T>
class ElementDispatcherParamStorage : public ParamStorage<T> {
public:
    explicit ElementDispatcherParamStorage(DSP::ElementParamImplBase<T>* param) : param_(param) {}

    // [ui-thread]
    void Set(T value) override { param_->SetValue(DSP::kUISide, value, DSP::ParamChangeFlags::ForSide(DSP::kUISide)); }
    T Get() const override { return param_->GetValue(DSP::kUISide); }

private:
    DSP::ElementParamImplBase<T>* param_;
};

namespace ElementDispatcher_detail {

// The answers shared by the three controllers: binding, gestures, range and default all come
// from the element parameter; a default set on the controller is ignored.
template <typename Base, typename T, typename P>
class ControllerBase : public Base {
public:
    explicit ControllerBase(P* param) : Base(std::make_unique<ElementDispatcherParamStorage<T>>(param)), param_(param)
    {
    }

    P* GetElementParam() const { return param_; }

    // The element and the parameter's name: what the plug-in maps to a host parameter.
    boost::any GetElementBinding() const override
    {
        return boost::any(std::pair<DSP::Element*, String>(param_->GetElement(), param_->GetName()));
    }
    value_range<T> GetRange() const override { return param_->GetRange(); }
    void SetDefault(T) override {}
    T GetDefault() const override { return param_->GetDefault(); }

protected:
    void OnBeginChange() override { param_->BeginGesture(); }
    void OnEndChange() override { param_->EndGesture(); }

    // Every change of the UI copy (from the editor, the host or the DSP side) reaches the views.
    // The forwarding is tracked by the controller's own value signal, so it ends with it.
    void FollowRecord()
    {
        const std::shared_ptr<Signal<T>> record = param_->GetValueSignal();
        if (!record)
            return;
        auto* const target = this->GetSignal().GetInternals().get();
        record->ConnectOwned(this->GetSignal().GetInternals(), [target](T value) { target->Emit(value); });
    }

private:
    P* param_;
};

}  // namespace ElementDispatcher_detail

// [ui-thread] The editor's float parameter for one element parameter.
class ElementDispatcherFloatController
    : public ElementDispatcher_detail::ControllerBase<FloatParam, float, DSP::ElementDispatcherParam<float>> {
public:
    explicit ElementDispatcherFloatController(DSP::ElementDispatcherParam<float>* param);

    // Made as the element's controller set makes it: the range copied from the parameter, the
    // value signal following the parameter's record.
    static std::shared_ptr<ElementDispatcherFloatController> Create(DSP::ElementDispatcherParam<float>* param);

    // The parameter description's text (a null text when none was declared) and flag.
    String GetUnits() const override;
    bool MinimumIsMinusInfinity() const override;
};

// [ui-thread] The editor's bool parameter for one element parameter; its range is [false, true].
class ElementDispatcherBoolController
    : public ElementDispatcher_detail::ControllerBase<BoolParam, bool, DSP::ElementDispatcherParam<bool>> {
public:
    explicit ElementDispatcherBoolController(DSP::ElementDispatcherParam<bool>* param);

    static std::shared_ptr<ElementDispatcherBoolController> Create(DSP::ElementDispatcherParam<bool>* param);
};

// [ui-thread] The editor's enumeration parameter for one element parameter.
class ElementDispatcherEnumController
    : public ElementDispatcher_detail::ControllerBase<EnumParam, unsigned int, DSP::ElementDispatcherParamEnum> {
public:
    explicit ElementDispatcherEnumController(DSP::ElementDispatcherParamEnum* param);

    static std::shared_ptr<ElementDispatcherEnumController> Create(DSP::ElementDispatcherParamEnum* param);

    String GetValueName(unsigned int value) const override;
};

}  // namespace Controller
