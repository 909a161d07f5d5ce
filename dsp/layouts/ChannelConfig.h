#pragma once

#include "QxBase/Util/String.h"

namespace DSP {

// The integer code of a speaker layout, as the host gives it and as elements keep it. Codes that
// name no layout have 0 channels and the name "?".
using ChannelConfig = int;

// [any-thread]
unsigned GetChannelCount(ChannelConfig config);
// [any-thread] The text shown for the layout; 15 to 36 are discrete layouts named "n->n".
String GetChannelConfigName(ChannelConfig config);

}  // namespace DSP
