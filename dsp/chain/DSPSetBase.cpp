/*
 * Anchors the base destructors and supplies the default reader step, which takes no lock and
 * always succeeds.
 */
#include "dsp/chain/DSPSetBase.h"

#include "dsp/framework/ElementDispatcher.h"

namespace DSP {

DSPSetPresetScope::~DSPSetPresetScope() = default;

DSPSetBase::~DSPSetBase() = default;

bool DSPSetBase::ReadProcessingElements(ProcessingElementsReader& reader)
{
    reader.Read(GetProcessingElements());
    return true;
}

}  // namespace DSP
