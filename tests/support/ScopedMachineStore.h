#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/registry/MachineStore.h"

namespace TestSupport {

// Plants a machine store (by default an empty installed-fonts list with no folders) for a test's
// life; afterwards the fontconfig list serves again. Header-only.
class ScopedMachineStore {
public:
    explicit ScopedMachineStore(std::shared_ptr<Registry::Store> store = nullptr,
                                std::vector<std::string> fontFolders = {})
    {
        if (!store)
            store = std::make_shared<Registry::ReadOnlyStore>(Registry::Tree());
        Registry::SetLocalMachine(std::move(store), std::move(fontFolders));
    }
    ~ScopedMachineStore() { Registry::SetLocalMachine(nullptr); }
    ScopedMachineStore(const ScopedMachineStore&) = delete;
    ScopedMachineStore& operator=(const ScopedMachineStore&) = delete;
};

}  // namespace TestSupport
