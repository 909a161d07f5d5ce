#pragma once

// The zeroed-page storage lives with the buffers of dsp/layouts, the lowest layer that uses it.
#include "dsp/layouts/ZeroPageAllocator.h"
