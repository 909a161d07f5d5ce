#include "dsp/framework/Element.h"

namespace DSP {

Element::~Element() { destroyed_.Emit(); }

}  // namespace DSP
