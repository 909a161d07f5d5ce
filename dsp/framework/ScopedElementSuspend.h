#pragma once

#include <boost/noncopyable.hpp>

#include "dsp/framework/Element.h"

namespace DSP {

// [ui-thread] Holds one suspension of the element for its own lifetime, so that an exception
// between the two calls cannot leave the element suspended for good.
class ScopedElementSuspend : private boost::noncopyable {
public:
    explicit ScopedElementSuspend(Element& element) : element_(element) { element_.Suspend(); }
    ~ScopedElementSuspend() { element_.Resume(); }

private:
    Element& element_;
};

}  // namespace DSP
