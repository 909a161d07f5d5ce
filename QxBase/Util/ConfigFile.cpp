#include "QxBase/Util/ConfigFile.h"

#include <bit>
#include <cstring>
#include <optional>
#include <span>
#include <utility>

#include "QxBase/Util/LittleEndian.h"

namespace Util {

namespace {

// Stands for a '/' that belongs inside a name ("\/") while the separators are sorted out.
constexpr char kSlashPlaceholder = '\x07';

std::pair<String, String> Resolve(const String& keyPath, const String& name)
{
    auto prepare = [](const String& text) { return text.Replace(String("\\/"), String("\x07")).Replace('\\', '/'); };
    const String path = prepare(keyPath);
    const String relative = prepare(name);

    String key = path;
    String valueName = relative;
    std::optional<uint32_t> lastSlash;
    for (uint32_t i = 0; i < relative.Length(); ++i) {
        if (relative.CharAt(i) == '/')
            lastSlash = i;
    }
    if (lastSlash) {
        if (!key.EndsWith(String("/")))
            key += String("/");
        key += relative.Left(*lastSlash);
        valueName = relative.Mid(*lastSlash + 1);
    }
    key = key.Replace('/', '\\').Replace(kSlashPlaceholder, '/');
    valueName = valueName.Replace(kSlashPlaceholder, '/');
    return {key, valueName};
}

std::optional<Registry::Data> Read(Registry::Store& root, const String& keyPath, const String& name)
{
    const auto [key, valueName] = Resolve(keyPath, name);
    return root.ReadValue(key.Bytes(), valueName.Bytes());
}

bool Write(Registry::Store& root, const String& keyPath, const String& name, uint32_t type, const void* data,
           std::size_t size)
{
    const auto [key, valueName] = Resolve(keyPath, name);
    Registry::Data stored{type, {}};
    if (size > 0) {
        const auto* bytes = static_cast<const uint8_t*>(data);
        stored.bytes.assign(bytes, bytes + size);
    }
    return root.WriteValue(key.Bytes(), valueName.Bytes(), stored);
}

std::optional<uint64_t> ReadQword(Registry::Store& root, const String& keyPath, const String& name)
{
    const auto data = Read(root, keyPath, name);
    if (!data || data->type != Registry::kQword || data->bytes.size() != 8)
        return std::nullopt;
    return LittleEndian::ReadPartial<uint64_t>(data->bytes);
}

std::vector<String> ToStrings(std::vector<std::string> names)
{
    std::vector<String> list;
    list.reserve(names.size());
    for (auto& name : names)
        list.emplace_back(std::move(name));
    return list;
}

}  // namespace

ConfigFile::ConfigFile(const String& keyPath) : ConfigFile(keyPath, Registry::CurrentUser())
{
}

ConfigFile::ConfigFile(const String& keyPath, std::shared_ptr<Registry::Store> root)
    : root_(std::move(root)), keyPath_(keyPath.Replace('/', '\\'))
{
}

ConfigFile::~ConfigFile() = default;

Registry::Store& ConfigFile::Root() const
{
    return *root_;
}

uint32_t ConfigFile::AccessFlags() const
{
    return accessFlags_;
}

String ConfigFile::KeyPath() const
{
    return keyPath_;
}

String ConfigFile::RegistryKeyFor(Registry::Store&, const String& keyPath, const String& name, uint32_t)
{
    return Resolve(keyPath, name).first;
}

String ConfigFile::RegistryValueNameFor(Registry::Store&, const String& keyPath, const String& name, uint32_t)
{
    return Resolve(keyPath, name).second;
}

bool ConfigFile::ReadRegistryString(Registry::Store& root, const String& keyPath, const String& name, String& out,
                                    uint32_t)
{
    const auto data = Read(root, keyPath, name);
    if (!data || data->type != Registry::kString)
        return false;
    // A stored text need not end with its NUL unit, nor be a whole number of units: the units are
    // copied into a zeroed buffer one unit longer than they need, so the text always ends.
    std::vector<char16_t> units((data->bytes.size() + 1) / 2 + 1, u'\0');
    const std::span<const uint8_t> bytes(data->bytes);
    for (std::size_t i = 0; i < bytes.size(); i += 2)
        units[i / 2] = static_cast<char16_t>(LittleEndian::ReadPartial<uint16_t>(bytes.subspan(i)));
    out = String::FromWide(units.data());
    return true;
}

bool ConfigFile::ReadRegistryDword(Registry::Store& root, const String& keyPath, const String& name, uint32_t& out,
                                   uint32_t)
{
    const auto data = Read(root, keyPath, name);
    if (!data || data->type != Registry::kDword || data->bytes.size() != 4)
        return false;
    out = LittleEndian::ReadPartial<uint32_t>(data->bytes);
    return true;
}

bool ConfigFile::ReadRegistryBinary(Registry::Store& root, const String& keyPath, const String& name,
                                    std::vector<uint8_t>& out, uint32_t)
{
    auto data = Read(root, keyPath, name);
    if (!data || data->type != Registry::kBinary)
        return false;
    out = std::move(data->bytes);
    return true;
}

bool ConfigFile::WriteRegistryDword(Registry::Store& root, const String& keyPath, const String& name, uint32_t value,
                                    uint32_t)
{
    const auto bytes = LittleEndian::Bytes(value);
    return Write(root, keyPath, name, Registry::kDword, bytes.data(), bytes.size());
}

bool ConfigFile::WriteRegistryBinary(Registry::Store& root, const String& keyPath, const String& name, const void* data,
                                     uint32_t size, uint32_t)
{
    return Write(root, keyPath, name, Registry::kBinary, data, size);
}

void ConfigFile::EnumerateRegistrySubkeys(Registry::Store& root, const String& keyPath, std::vector<String>& list,
                                          uint32_t)
{
    list = ToStrings(root.SubkeyNames(Resolve(keyPath, String("")).first.Bytes()));
}

void ConfigFile::EnumerateRegistryValues(Registry::Store& root, const String& keyPath, std::vector<String>& list,
                                         uint32_t)
{
    list = ToStrings(root.ValueNames(Resolve(keyPath, String("")).first.Bytes()));
}

void ConfigFile::SubkeyNames(std::vector<String>& list, const String& sub) const
{
    list.clear();
    const String path = sub.IsEmpty() ? keyPath_ : keyPath_ + String("/") + sub;
    EnumerateRegistrySubkeys(*root_, path, list, accessFlags_);
}

void ConfigFile::ValueNames(std::vector<String>& list, const String& sub) const
{
    list.clear();
    const String path = sub.IsEmpty() ? keyPath_ : keyPath_ + String("/") + sub;
    EnumerateRegistryValues(*root_, path, list, accessFlags_);
}

String ConfigFile::GetString(const String& name, const String& defaultText) const
{
    String text;
    return ReadRegistryString(*root_, keyPath_, name, text, accessFlags_) ? text : defaultText;
}

void ConfigFile::SetString(const String& name, const String& text)
{
    const String::Wide wide = text.ToWide();
    std::vector<uint8_t> bytes;
    for (std::size_t i = 0;; ++i) {
        const char16_t unit = wide[i];
        LittleEndian::Append(bytes, static_cast<uint16_t>(unit));
        if (unit == u'\0')
            break;
    }
    Write(*root_, keyPath_, name, Registry::kString, bytes.data(), bytes.size());
}

float ConfigFile::GetFloat(const String& name, float defaultValue) const
{
    std::vector<uint8_t> bytes;
    if (!ReadRegistryBinary(*root_, keyPath_, name, bytes, accessFlags_))
        return defaultValue;
    return std::bit_cast<float>(LittleEndian::ReadPartial<uint32_t>(bytes));
}

void ConfigFile::SetFloat(const String& name, float value)
{
    const auto bytes = LittleEndian::Bytes(std::bit_cast<uint32_t>(value));
    WriteRegistryBinary(*root_, keyPath_, name, bytes.data(), static_cast<uint32_t>(bytes.size()), accessFlags_);
}

bool ConfigFile::GetBool(const String& name, bool defaultValue) const
{
    uint32_t value = 0;
    return ReadRegistryDword(*root_, keyPath_, name, value, accessFlags_) ? value != 0 : defaultValue;
}

void ConfigFile::SetBool(const String& name, bool value)
{
    WriteRegistryDword(*root_, keyPath_, name, value ? 1u : 0u, accessFlags_);
}

uint32_t ConfigFile::GetUInt(const String& name, uint32_t defaultValue) const
{
    uint32_t value = 0;
    return ReadRegistryDword(*root_, keyPath_, name, value, accessFlags_) ? value : defaultValue;
}

void ConfigFile::SetUInt(const String& name, uint32_t value)
{
    WriteRegistryDword(*root_, keyPath_, name, value, accessFlags_);
}

uint64_t ConfigFile::GetUInt64(const String& name, uint64_t defaultValue) const
{
    return ReadQword(*root_, keyPath_, name).value_or(defaultValue);
}

void ConfigFile::SetUInt64(const String& name, uint64_t value)
{
    const auto bytes = LittleEndian::Bytes(value);
    Write(*root_, keyPath_, name, Registry::kQword, bytes.data(), bytes.size());
}

int32_t ConfigFile::GetInt(const String& name, int32_t defaultValue) const
{
    uint32_t value = 0;
    return ReadRegistryDword(*root_, keyPath_, name, value, accessFlags_) ? static_cast<int32_t>(value) : defaultValue;
}

void ConfigFile::SetInt(const String& name, int32_t value)
{
    WriteRegistryDword(*root_, keyPath_, name, static_cast<uint32_t>(value), accessFlags_);
}

void ConfigFile::GetBinary(const String& name, std::vector<uint8_t>& bytes) const
{
    if (!ReadRegistryBinary(*root_, keyPath_, name, bytes, accessFlags_))
        bytes.clear();
}

void ConfigFile::SetBinary(const String& name, const std::vector<uint8_t>& bytes)
{
    SetBinary(name, bytes.empty() ? nullptr : bytes.data(), static_cast<uint32_t>(bytes.size()));
}

void ConfigFile::SetBinary(const String& name, const void* data, uint32_t size)
{
    WriteRegistryBinary(*root_, keyPath_, name, data, size, accessFlags_);
}

void ConfigFile::DeleteValue(const String& name)
{
    const auto [key, valueName] = Resolve(keyPath_, name);
    root_->DeleteValue(key.Bytes(), valueName.Bytes());
}

void ConfigFile::DeleteKey(const String& name)
{
    // The name addresses a value of the parent; that value's name is the sub-key's. An empty one
    // (a name ending in '/') is the key that the rest of the name reaches.
    const auto [parent, child] = Resolve(keyPath_, name);
    root_->DeleteKey(child.IsEmpty() ? parent.Bytes() : (parent + String("\\") + child).Bytes());
}

void ConfigFile::CopyValueFrom(const String& name, const ConfigFile& source)
{
    const auto data = Read(source.Root(), source.keyPath_, name);
    if (!data)
        return;
    Write(*root_, keyPath_, name, data->type, data->bytes.data(), data->bytes.size());
}

void ConfigFile::Flush()
{
}

}  // namespace Util
