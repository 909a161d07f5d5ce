#pragma once

#include "QxBase/Util/String.h"

namespace Util {

// [any-thread] The file name of the host process's executable (the program, not this library);
// a null text when the system cannot tell. Never throws.
String HostExecutableName();

}  // namespace Util
