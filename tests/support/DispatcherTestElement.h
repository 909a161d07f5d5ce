#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "dsp/framework/ElementDispatcher.h"
#include "tests/support/TestElementHost.h"

namespace DSPTest {

// A dispatcher whose parameters a test declares from outside before finishing registration, as a
// constructor would; it keeps the diagnostics that registration composes and counts its hooks.
class DispatcherTestElement : public DSP::ElementDispatcher {
public:
    explicit DispatcherTestElement(DSP::ElementHost* host, String name = "Dispatcher")
        : DSP::ElementDispatcher(host, std::move(name), 44100.0f, 1)
    {
    }
    DispatcherTestElement(DSP::ElementHost* host, String name, Settings settings)
        : DSP::ElementDispatcher(host, std::move(name), 44100.0f, 1, settings)
    {
    }

    std::vector<std::string> diagnostics;
    std::vector<bool> paramsChanged;
    int suspends = 0;
    int resumes = 0;
    unsigned extraMemory = 0;
    std::function<std::unique_ptr<Controller::ControllerSet>()> makeControllerSet;

    using DSP::ElementDispatcher::CreateControllerSet;

protected:
    void OnParamDiagnostic(const String& text) override { diagnostics.emplace_back(text.CString()); }
    void OnParamsChanged(bool changed) override { paramsChanged.push_back(changed); }
    void OnSuspend() override { ++suspends; }
    void OnResume() override { ++resumes; }
    unsigned GetExtraProcessingMemorySize() override { return extraMemory; }
    std::unique_ptr<Controller::ControllerSet> CreateControllerSet() override
    {
        return makeControllerSet ? makeControllerSet() : DSP::ElementDispatcher::CreateControllerSet();
    }
};

// Notes the values that a DSP change callback is given.
template <typename T>
struct ChangeLog {
    std::vector<T> values;

    boost::function<void(T)> Callback()
    {
        return [this](T value) { values.push_back(value); };
    }
};

}  // namespace DSPTest
