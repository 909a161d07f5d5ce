#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/registry/Registry.h"
#include "platform/registry/Tree.h"

namespace TestSupport {

// An in-memory current-user registry for tests of code that keeps settings. Its content is open
// (tree), so a test can plant values of any type and size; failWrites makes every change fail as a
// full disk would. One thread at a time. Header-only, so that programs which never use it need no
// registry library.
class FakeRegistry : public Registry::Store {
public:
    Registry::Tree tree;
    bool failWrites = false;

    std::optional<Registry::Data> ReadValue(const std::string& key, const std::string& name) override
    {
        const Registry::Data* data = tree.Find(key, name);
        return data ? std::optional<Registry::Data>(*data) : std::nullopt;
    }
    bool WriteValue(const std::string& key, const std::string& name, const Registry::Data& data) override
    {
        return !failWrites && tree.Write(key, name, data);
    }
    bool DeleteValue(const std::string& key, const std::string& name) override
    {
        return !failWrites && tree.DeleteValue(key, name);
    }
    bool DeleteKey(const std::string& key) override { return !failWrites && tree.DeleteKey(key); }
    std::vector<std::string> SubkeyNames(const std::string& key) override { return tree.SubkeyNames(key); }
    std::vector<std::string> ValueNames(const std::string& key) override { return tree.ValueNames(key); }
};

}  // namespace TestSupport
