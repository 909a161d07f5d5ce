#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/registry/MachineStore.h"

namespace TestSupport {

// A face that scripts/setup installs.
constexpr const char* kLiberationSansFile = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";

// A kString value as the registry keeps it: UTF-16 little-endian with the terminating NUL unit.
inline Registry::Data RegistryText(const std::u16string& text)
{
    Registry::Data data{Registry::kString, {}};
    for (char16_t unit : text + u'\0') {
        data.bytes.push_back(static_cast<uint8_t>(unit & 0xff));
        data.bytes.push_back(static_cast<uint8_t>(unit >> 8));
    }
    return data;
}

// Plants a machine store (by default an empty installed-fonts list with no folders) for a test's
// life; afterwards the list made by the installed query serves again. Header-only.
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
