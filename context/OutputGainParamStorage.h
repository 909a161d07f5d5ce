#pragma once

#include "controller/ParamStorage.h"
#include "controller/Trackable.h"

namespace Controller {
template <typename T>
class Param;
}  // namespace Controller

namespace Context {

// The storage of the published "outputGain": it forwards every set to another float parameter
// (the output gain element's), which it references without owning, and reports every change of
// that parameter as its own, so that a parameter built on it follows the target.
class OutputGainParamStorage : public Controller::ParamStorage<float> {
public:
    // [ui-thread] The target outlives the storage, or the storage's report of it ends with it.
    explicit OutputGainParamStorage(Controller::Param<float>& target);
    ~OutputGainParamStorage() override;

    // [ui-thread] Through the target's SetValue (its filters, hooks and path to the processing
    // thread).
    void Set(float value) override;
    // [ui-thread] The target's current value.
    float Get() const override;

private:
    Controller::Param<float>& target_;
    Trackable tracker_;
};

}  // namespace Context
