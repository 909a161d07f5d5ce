#pragma once

#include "platform/system/Resource.h"

// The handle of the loaded plug-in library, which the resource archive is opened from. The
// library's load notification stores it; code linked into a program of its own (the test
// programs) has none stored and uses the module of the linked archive instead.
namespace PluginModule {

// [any-thread] Called once while the library loads: the loaded library gets the linked archive
// as its resource, the way the target platform's loader finds it in the library file, and the
// handle is kept.
void Attach(Win::ModuleHandle handle);

// [any-thread]
Win::ModuleHandle Handle();

}  // namespace PluginModule
