#pragma once

#include "controller/ParamTypes.h"
#include "controller/ValueRange.h"

namespace TestSupport {

// A float parameter as the host sees it: each edit gesture, and each set outside one, is a begin
// and an end.
class GestureCountingParam : public Controller::FloatParamMemory {
public:
    GestureCountingParam(float value, value_range<float> range) : Controller::FloatParamMemory(value, range) {}
    void OnBeginChange() override { ++begins; }
    void OnEndChange() override { ++ends; }
    int begins = 0;
    int ends = 0;
};

}  // namespace TestSupport
