#include "dsp/chain/DSPSetBase.h"

namespace DSP {

DSPSetPresetScope::~DSPSetPresetScope() = default;

DSPSetBase::~DSPSetBase() = default;

}  // namespace DSP
