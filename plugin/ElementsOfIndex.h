#pragma once

#include <cstdint>

#include "dsp/chain/DSPSetBase.h"
#include "protocol/HostProtocol.h"

// The element map of a thread index (0 the processing view, else the shared one), walked with a
// callable (name, element) that sees no null element; false, and nothing walked, where the
// processing thread found the view being published into.
template <class Visit>
bool ForEachElementOfIndex(DSP::DSPSetBase& set, uint32_t threadIndex, Visit&& visit)
{
    if (threadIndex == HostProtocol::kProcessingThread) {
        // The processing view may be published into while it is walked.
        return set.ForEachProcessingElement(visit);
    }
    for (const auto& [name, element] : set.GetElements()) {
        if (element)
            visit(name, *element);
    }
    return true;
}
