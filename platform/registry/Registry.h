#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The current user's registry: keys, sub-keys and typed values, as the settings store needs it.
namespace Registry {

// The registry's own type codes. Stored files keep them, so they never change.
enum ValueType : uint32_t {
    kNone = 0,
    kString = 1,        // UTF-16 text with its terminating NUL unit
    kExpandString = 2,  // never usable for a read of the settings store; kept when copied
    kBinary = 3,
    kDword = 4,  // little-endian
    kMultiString = 7,
    kQword = 11,  // little-endian
};

// Access rights of the target platform, asked for with every open; this layer grants all of them.
constexpr uint32_t kKeyRead = 0x20019;
constexpr uint32_t kKeyWrite = 0x20006;

// A value as it is stored: its type code and its bytes, of any size.
struct Data {
    uint32_t type = kNone;
    std::vector<uint8_t> bytes;

    bool operator==(const Data&) const = default;
};

// Key paths are key names below the current user's root joined by '\'; empty names between
// separators are skipped, so a leading or trailing '\' is harmless and the empty path is the root
// itself. Key and value names are UTF-8 and compare without regard to ASCII case, keeping the
// case they were created with. A value name may hold any byte; the empty name is the key's
// default value.
class Store {
public:
    virtual ~Store() = default;

    // [any-thread] None when the key or the value is missing.
    virtual std::optional<Data> ReadValue(const std::string& key, const std::string& name) = 0;
    // [any-thread] Creates the key and every missing key above it, then creates or replaces the
    // value. False when the value could not be stored; the store is then as it was.
    virtual bool WriteValue(const std::string& key, const std::string& name, const Data& data) = 0;
    // [any-thread] False when the value is missing or could not be removed.
    virtual bool DeleteValue(const std::string& key, const std::string& name) = 0;
    // [any-thread] Deletes a key that has no sub-keys, with its values. False for the root, a
    // missing key, a key with sub-keys, or a failure.
    virtual bool DeleteKey(const std::string& key) = 0;
    // [any-thread] Sorted by name; empty for a missing key.
    virtual std::vector<std::string> SubkeyNames(const std::string& key) = 0;
    // [any-thread] Sorted by name; empty for a missing key.
    virtual std::vector<std::string> ValueNames(const std::string& key) = 0;
};

// [any-thread] The store of the current user that settings use unless given another one: the
// file store in FileStore::DefaultFolder(), made on first use, or what SetCurrentUser installed.
std::shared_ptr<Store> CurrentUser();

// [any-thread] Replaces the store CurrentUser() answers; null returns to the file store. Stores
// already handed out stay with their holders.
void SetCurrentUser(std::shared_ptr<Store> store);

}  // namespace Registry
