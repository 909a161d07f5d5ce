#include "dsp/chain/DSPSetBase.h"

#include "dsp/framework/ElementDispatcher.h"

namespace DSP {

DSPSetPresetScope::~DSPSetPresetScope() = default;

DSPSetBase::~DSPSetBase() = default;

void DSPSetBase::VisitProcessingElements(ProcessingElementVisitor& visitor)
{
    for (const auto& [name, element] : GetProcessingElements()) {
        if (element)
            visitor.Visit(name, *element);
    }
}

}  // namespace DSP
