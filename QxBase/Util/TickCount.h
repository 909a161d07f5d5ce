#pragma once

#include "platform/system/TickCount.h"

namespace Util {

// The millisecond clock that times claims, time-outs and waits (see Win::TickCount): the
// platform's own type, so that any clock a test makes can also be installed as the platform's
// (Win::SetTickClock).
using TickCount = Win::TickCount;

}  // namespace Util
