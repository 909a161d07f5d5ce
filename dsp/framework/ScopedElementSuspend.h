#pragma once

#include "dsp/framework/Element.h"

namespace DSP {

// [ui-thread] Keeps an element suspended for the scope and resumes it however the scope is left,
// so that a throw while its state is being changed cannot leave it suspended for good.
class ScopedElementSuspend {
public:
    explicit ScopedElementSuspend(Element& element) : element_(element) { element_.Suspend(); }
    ~ScopedElementSuspend() { element_.Resume(); }
    ScopedElementSuspend(const ScopedElementSuspend&) = delete;
    ScopedElementSuspend& operator=(const ScopedElementSuspend&) = delete;

private:
    Element& element_;
};

}  // namespace DSP
