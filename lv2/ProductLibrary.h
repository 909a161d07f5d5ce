#pragma once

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

// The path of a file of the bundle.
std::string BundleFile(const std::string& bundlePath, const std::string& file);

}  // namespace Lv2Bridge
