#pragma once

#include "platform/system/Resource.h"

namespace Util {

// [any-thread] The handle of the library that holds this code, as its entry point keeps it: the
// module that the resource archive is opened from. The archive that the build links into the
// library is registered as its resource ("QXRESEMBED", "QxResEmbed") before the handle is first
// handed out.
Win::ModuleHandle LibraryModule();

}  // namespace Util
