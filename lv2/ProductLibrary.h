#pragma once

#include <cstddef>
#include <string>

namespace Host {
class PluginLibrary;
}

namespace Lv2Bridge {

// [instantiation] The product library of the bundle at `bundlePath` (its folder, with or without
// the closing "/"), loaded on first use and kept until the process ends, as a host keeps a
// plug-in it has run: the libraries that came with it keep process-wide caches. Null with
// `error` set when it cannot be loaded.
const Host::PluginLibrary* BundleLibrary(const std::string& bundlePath, std::string& error);

// [any-thread] The windows and timers of the loaded library become this module's, as a program of
// ours shares its window system with the library it loads: this module's symbols are made global
// before the library is loaded, so that the library finds the module's window system (see
// QxWinShareWindows). Only then can the host's thread pump the library's editor and timers.
// Called by BundleLibrary before the first load.
void ShareWindowSystem();

// [the instance's creating thread] One pass of that thread's messages and due timers, the
// library's among them: what the editor's idle call runs. The number of messages dispatched.
size_t PumpWindows();

// The path of a file of the bundle.
std::string BundleFile(const std::string& bundlePath, const std::string& file);

}  // namespace Lv2Bridge
