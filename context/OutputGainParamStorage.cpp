/*
 * Get and Set go straight to the target, so no value is cached here; the constructor's connection
 * re-emits the target's changes through this storage's own signal.
 */
#include "context/OutputGainParamStorage.h"

#include "controller/Param.h"

namespace Context {

OutputGainParamStorage::OutputGainParamStorage(Controller::Param<float>& target) : target_(target)
{
    target_.GetSignal().Connect(tracker_, [this](float&) {
        float value = target_.GetValue();
        GetSignal().Emit(value);
    });
}

OutputGainParamStorage::~OutputGainParamStorage() = default;

void OutputGainParamStorage::Set(float value)
{
    target_.SetValue(value);
}

float OutputGainParamStorage::Get() const
{
    return target_.GetValue();
}

}  // namespace Context
