#pragma once

#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "context/messaging/MessageClient_Plexhub.h"
#include "context/messaging/Plexhub.h"
#include "platform/datamux/DataMux.h"

namespace BenchSupport {

// A meeting folder of the benchmark's own for the shared-data library of this build, so that it
// meets no other instance; removed when the program ends.
struct DataMuxSandbox {
    explicit DataMuxSandbox(const char* name)
    {
        std::string pattern = std::string("/tmp/") + name + "-XXXXXX";
        if (::mkdtemp(pattern.data()) != nullptr) {
            folder = pattern;
            ::setenv(DataMux::kFolderVariable, folder.c_str(), 1);
        }
    }
    ~DataMuxSandbox()
    {
        std::error_code ignored;
        if (!folder.empty())
            std::filesystem::remove_all(folder, ignored);
    }
    std::string folder;
};

// A registry of the message clients' name over the library this build made.
inline std::shared_ptr<Plexhub::Registry> BuiltRegistry()
{
    static const auto library = std::make_shared<const Plexhub::Library>(String(QX_DATAMUX_LIBRARY));
    return std::make_shared<Plexhub::Registry>(IPC::MessageClient_Plexhub::kRegistryName,
                                               IPC::MessageClient_Plexhub::kRegistryKind, library);
}

}  // namespace BenchSupport
