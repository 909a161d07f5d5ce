#pragma once

#include <boost/noncopyable.hpp>

#include <cstdint>
#include <memory>
#include <vector>

#include "QxBase/Util/String.h"
#include "platform/registry/Registry.h"

namespace Util {

// Typed settings in one registry key below the current user's root, such as "SOFTWARE/Tavrion".
// A value name may reach into sub-keys with '/' ("Window/Width" is Width in the sub-key Window);
// "\/" stands for a '/' that belongs to a name, and a name ending in '/' addresses the default
// value of the key it names.
//
// Nothing is kept open or cached: every operation resolves its key, acts on the store and is
// done, so any number of stores over the same key see each other's changes at once. Nothing
// throws and nothing is reported: a read that finds no usable value answers the caller's default,
// and a write, delete or copy that fails leaves the store as it was.
//
// Stored layouts, which stored settings and other programs rely on (numbers little-endian): text
// as kString (UTF-16 with its NUL unit), float as 4 kBinary bytes, bool and 32-bit integers as
// 4-byte kDword, 64-bit integers as 8-byte kQword, byte blocks as kBinary.
class ConfigFile : private boost::noncopyable {
public:
    // Over the current user's store (Registry::CurrentUser()). Nothing is opened or created.
    explicit ConfigFile(const String& keyPath);
    // Over the given store, which the settings then share with everyone holding it.
    ConfigFile(const String& keyPath, std::shared_ptr<Registry::Store> root);
    virtual ~ConfigFile();

    // [any-thread] Every operation below may be called from several threads at once.
    virtual Registry::Store& Root() const;
    // Carried over from the target platform's access rights; always 0 here.
    virtual uint32_t AccessFlags() const;
    // With '\' separators.
    virtual String KeyPath() const;

    // The names of the sub-keys, or values, of the key, or of its sub-key sub when sub is not
    // empty; the default value is listed as an empty text.
    virtual void SubkeyNames(std::vector<String>& list, const String& sub) const;
    virtual void ValueNames(std::vector<String>& list, const String& sub) const;

    // A copy of the default, null or not, when there is no kString value.
    virtual String GetString(const String& name, const String& defaultText) const;
    // A null text is written as an empty one.
    virtual void SetString(const String& name, const String& text);
    // Any kBinary value: its first four bytes, those a shorter value lacks taken as 0.
    virtual float GetFloat(const String& name, float defaultValue) const;
    virtual void SetFloat(const String& name, float value);
    // A 4-byte kDword value; anything but 0 is true.
    virtual bool GetBool(const String& name, bool defaultValue) const;
    virtual void SetBool(const String& name, bool value);
    virtual uint32_t GetUInt(const String& name, uint32_t defaultValue) const;
    virtual void SetUInt(const String& name, uint32_t value);
    virtual uint64_t GetUInt64(const String& name, uint64_t defaultValue) const;
    virtual void SetUInt64(const String& name, uint64_t value);
    // The same 4-byte kDword as GetUInt, read as two's complement.
    virtual int32_t GetInt(const String& name, int32_t defaultValue) const;
    virtual void SetInt(const String& name, int32_t value);
    // Any kBinary value, empty ones included; bytes is emptied when there is none.
    virtual void GetBinary(const String& name, std::vector<uint8_t>& bytes) const;
    virtual void SetBinary(const String& name, const std::vector<uint8_t>& bytes);
    virtual void SetBinary(const String& name, const void* data, uint32_t size);

    virtual void DeleteValue(const String& name);
    // Deletes the sub-key the name addresses, only when it has no sub-keys of its own.
    virtual void DeleteKey(const String& name);
    // Copies the value of that name from another store, keeping its type; nothing is written when
    // the source has no such value.
    virtual void CopyValueFrom(const String& name, const ConfigFile& source);
    // Every write is complete when it returns; nothing to do.
    virtual void Flush();

    // The steps every operation is made of, for callers that read one value without a store. The
    // access bits are those of AccessFlags(); this layer has no access rights to apply them to.

    // [any-thread] The key that a name addresses below the key path, with '\' separators.
    static String RegistryKeyFor(Registry::Store& root, const String& keyPath, const String& name, uint32_t access);
    // [any-thread] The value name that a name addresses; empty for the default value.
    static String RegistryValueNameFor(Registry::Store& root, const String& keyPath, const String& name,
                                       uint32_t access);
    // [any-thread] Each read answers false and leaves out alone when there is no usable value.
    static bool ReadRegistryString(Registry::Store& root, const String& keyPath, const String& name, String& out,
                                   uint32_t access);
    static bool ReadRegistryDword(Registry::Store& root, const String& keyPath, const String& name, uint32_t& out,
                                  uint32_t access);
    static bool ReadRegistryBinary(Registry::Store& root, const String& keyPath, const String& name,
                                   std::vector<uint8_t>& out, uint32_t access);
    // [any-thread] False when the value could not be stored.
    static bool WriteRegistryDword(Registry::Store& root, const String& keyPath, const String& name, uint32_t value,
                                   uint32_t access);
    static bool WriteRegistryBinary(Registry::Store& root, const String& keyPath, const String& name, const void* data,
                                    uint32_t size, uint32_t access);
    // [any-thread] The names of the sub-keys, or values, of the key path itself.
    static void EnumerateRegistrySubkeys(Registry::Store& root, const String& keyPath, std::vector<String>& list,
                                         uint32_t access);
    static void EnumerateRegistryValues(Registry::Store& root, const String& keyPath, std::vector<String>& list,
                                        uint32_t access);

private:
    std::shared_ptr<Registry::Store> root_;
    String keyPath_;
    uint32_t accessFlags_ = 0;
};

}  // namespace Util
