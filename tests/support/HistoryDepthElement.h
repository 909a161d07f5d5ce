#pragma once

#include "controller/ControllerSet.h"
#include "controller/ParamTypes.h"
#include "tests/support/ParamTestElement.h"

namespace TestSupport {

// A "Global" element with the machine-wide "Global History Depth" choice, as the history
// adaptors read it through the element's controller set.
struct HistoryDepthElement {
    static constexpr const char* kNames[] = {"50", "100", "500", "Unlimited"};

    explicit HistoryDepthElement(unsigned int choice = 1) : depth(choice)
    {
        element.AddEnum("Global History Depth", &depth, {0, 3}, 1, kNames);
    }
    Controller::EnumParam& Choice() { return *element.GetControllerSet().GetEnumController("Global History Depth"); }

    DSPTest::TestHost host;
    unsigned int depth;
    DSPTest::ParamTestElement element{&host, "Global"};
};

}  // namespace TestSupport
