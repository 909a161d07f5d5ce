#pragma once

#include "dsp/framework/ElementHostImpl.h"

namespace Bench {

// The host machinery alone; nothing here is asked for while processing.
class BenchHost : public DSP::ElementHostImpl {
public:
    BenchHost() : DSP::ElementHostImpl("Bench Processing CritSec") {}
    void NotifyLatencyChanged(int) override {}
    Util::TaskQueue* GetTaskQueue() override { return nullptr; }
    bool IsEditorOpen() override { return false; }
    void BeginParamGesture(DSP::Element*, const String&) override {}
    void EndParamGesture(DSP::Element*, const String&) override {}
    void NotifyParamValueChanged(DSP::Element*, const String&) override {}
};

}  // namespace Bench
