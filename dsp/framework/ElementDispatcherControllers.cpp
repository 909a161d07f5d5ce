/*
 * Builds the three controller kinds over their element parameters and answers the texts and the
 * flag that come from the parameter's description or value names. Construction just binds the
 * parameter; Create completes the set-up, so a controller made without it would not pass the
 * record's changes on to its own signal.
 */
#include "dsp/framework/ElementDispatcherControllers.h"

namespace Controller {

ElementDispatcherFloatController::ElementDispatcherFloatController(DSP::ElementDispatcherParam<float>* param)
    : ControllerBase(param)
{
}

std::shared_ptr<ElementDispatcherFloatController> ElementDispatcherFloatController::Create(
    DSP::ElementDispatcherParam<float>* param)
{
    auto controller = std::make_shared<ElementDispatcherFloatController>(param);
    // Set before following the record, so the range is in place when the first forwarded value
    // arrives.
    controller->SetRange(param->GetRange());
    controller->FollowRecord();
    return controller;
}

String ElementDispatcherFloatController::GetUnits() const
{
    // GetInfo() returns the address of a member of the parameter, so it needs no null check here.
    return GetElementParam()->GetInfo()->text;
}

bool ElementDispatcherFloatController::MinimumIsMinusInfinity() const
{
    return GetElementParam()->GetInfo()->flag;
}

ElementDispatcherBoolController::ElementDispatcherBoolController(DSP::ElementDispatcherParam<bool>* param)
    : ControllerBase(param)
{
}

std::shared_ptr<ElementDispatcherBoolController> ElementDispatcherBoolController::Create(
    DSP::ElementDispatcherParam<bool>* param)
{
    // No range is copied, because a bool parameter fixes its own to [false, true].
    auto controller = std::make_shared<ElementDispatcherBoolController>(param);
    controller->FollowRecord();
    return controller;
}

ElementDispatcherEnumController::ElementDispatcherEnumController(DSP::ElementDispatcherParamEnum* param)
    : ControllerBase(param)
{
}

std::shared_ptr<ElementDispatcherEnumController> ElementDispatcherEnumController::Create(
    DSP::ElementDispatcherParamEnum* param)
{
    auto controller = std::make_shared<ElementDispatcherEnumController>(param);
    controller->SetRange(param->GetRange());
    controller->FollowRecord();
    return controller;
}

String ElementDispatcherEnumController::GetValueName(unsigned int value) const
{
    // A value outside the parameter's range gives a null text.
    return GetElementParam()->GetValueName(value);
}

}  // namespace Controller
