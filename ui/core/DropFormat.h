#pragma once

#include <utility>

#include "QxBase/Util/String.h"

namespace UI {

// A drop format a window publishes: whether it is a file kind, and its name.
using DropFormat = std::pair<bool, String>;

}  // namespace UI
