#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/host/PluginLibrary.h"

namespace PluginTest {

// The shared library of this build, loaded once per test program as a host loads it; null (with
// a test failure) when it cannot be loaded.
inline const Host::PluginLibrary* LoadedLibrary()
{
    static const std::unique_ptr<Host::PluginLibrary> library = [] {
        std::string error;
        auto loaded = Host::PluginLibrary::Load(QX_PLUGIN_LIBRARY, error);
        if (!loaded)
            ADD_FAILURE() << error;
        return loaded;
    }();
    return library.get();
}

}  // namespace PluginTest
