/*
 * Converts a preset to and from a typed dictionary and stores that dictionary as JSON text in a
 * file. Writing goes from Write through ToDictionary and SettingsDictionary to one EntryDictionary
 * per value; reading goes back through Read, FromDictionary, SettingsFrom and ReadEntry. The
 * reading helpers return an empty optional at the first member that is missing or of the wrong
 * kind, and FromDictionary turns that into a ValueError. The preset's own members are assigned
 * only after everything has parsed.
 */
#include "dsp/chain/Preset.h"

#include <algorithm>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace Preset {

namespace {

// Wraps an entry's value in the Value type that Typed reads back: unsigned entries are stored as
// 32-bit unsigned, float and bool as they are.
template <typename T>
Util::Value ValueOf(T value)
{
    if constexpr (std::is_same_v<T, unsigned int>)
        return Util::Value(static_cast<uint32_t>(value));
    else
        return Util::Value(value);
}

// Gives an empty optional when the stored value is of another type than T, which ReadEntry treats
// as a malformed entry.
template <typename T>
std::optional<T> Typed(const Util::Value& value)
{
    if constexpr (std::is_same_v<T, float>)
        return value.GetFloat();
    else if constexpr (std::is_same_v<T, bool>)
        return value.GetBool();
    else
        return value.GetUInt();
}

// These texts are part of the file format: SettingsFrom compares against the same three to choose
// the type, so a change here has to be made there too.
template <typename T>
const char* KindName()
{
    if constexpr (std::is_same_v<T, float>)
        return "Float";
    else if constexpr (std::is_same_v<T, bool>)
        return "Bool";
    else
        return "Enum";
}

template <typename T>
Util::Dictionary EntryDictionary(const PresetDSPValues::Key& key, const PresetDSPValues::ValueEntry<T>& entry)
{
    Util::Dictionary out;
    out["Element"] = key.element;
    out["Param"] = key.param;
    out["Kind"] = KindName<T>();
    // A value that was not captured is left out rather than stored as a placeholder, so ReadEntry
    // can tell it from a captured zero or false.
    if (entry.value)
        out["Value"] = ValueOf(*entry.value);
    out["Default"] = ValueOf(entry.defaultValue);
    out["Minimum"] = ValueOf(entry.range.minimum);
    out["Maximum"] = ValueOf(entry.range.maximum);
    out["Scope Entry"] = entry.scopeEntry;
    return out;
}

template <typename T>
std::optional<PresetDSPValues::Entry> ReadEntry(const Util::Dictionary& in)
{
    PresetDSPValues::ValueEntry<T> entry;
    // Looks a member up and converts it to T; a missing member and one of another type both come
    // back empty.
    const auto member = [&in](const char* name) -> std::optional<T> {
        const auto found = in.find(name);
        return found == in.end() ? std::nullopt : Typed<T>(found->second);
    };
    const std::optional<T> defaultValue = member("Default");
    const std::optional<T> minimum = member("Minimum");
    const std::optional<T> maximum = member("Maximum");
    const std::optional<String> scopeEntry = in.GetString("Scope Entry");
    if (!defaultValue || !minimum || !maximum || !scopeEntry)
        return std::nullopt;
    // An absent value is allowed and leaves the entry without one. A value that is present but of
    // the wrong type fails the whole entry.
    if (in.count("Value") != 0) {
        entry.value = member("Value");
        if (!entry.value)
            return std::nullopt;
    }
    entry.defaultValue = *defaultValue;
    entry.range = value_range<T>(*minimum, *maximum);
    entry.scopeEntry = *scopeEntry;
    return PresetDSPValues::Entry(std::move(entry));
}

Util::Dictionary SettingsDictionary(const PresetDSPValues& settings)
{
    // Keys in a fixed order, so that the same settings always give the same file.
    std::vector<const std::pair<const PresetDSPValues::Key, PresetDSPValues::Entry>*> ordered;
    // The pointers avoid copying the entries; they stay valid because the settings are const and
    // not changed here.
    for (const auto& item : settings.values)
        ordered.push_back(&item);
    // Sorts by element, then by parameter, so ("A", "Z") comes before ("B", "A").
    std::sort(ordered.begin(), ordered.end(), [](const auto* a, const auto* b) {
        return std::tie(a->first.element, a->first.param) < std::tie(b->first.element, b->first.param);
    });
    Util::Array values;
    // The visit picks EntryDictionary's type from the entry's active alternative, and that type
    // decides the stored "Kind".
    for (const auto* item : ordered)
        values.emplace_back(
            std::visit([&](const auto& entry) { return EntryDictionary(item->first, entry); }, item->second));
    Util::Array extraBytes;
    for (const auto& [element, entry] : settings.extraBytes) {
        Util::Dictionary out;
        out["Element"] = element;
        out["Bytes"] = Util::Bytes(entry.bytes);
        out["Has Extra Bytes"] = entry.hasExtraBytes;
        out["Scope Entry"] = entry.scopeEntry;
        extraBytes.emplace_back(std::move(out));
    }
    Util::Dictionary scopeEntries;
    for (const auto& [name, taken] : settings.scopeEntries)
        scopeEntries[name] = taken;
    Util::Dictionary out;
    out["Values"] = std::move(values);
    out["Extra Bytes"] = std::move(extraBytes);
    out["Scope Entries"] = std::move(scopeEntries);
    return out;
}

// Rebuilds the settings from their dictionary, all or nothing: one bad entry in any of the three
// sections discards the rest as well.
std::optional<PresetDSPValues> SettingsFrom(const Util::Dictionary& in)
{
    // A section that is missing and one of the wrong type both end as a null pointer, so a single
    // check below rejects either. An empty section is accepted.
    const Util::Array* values = in.count("Values") != 0 ? in.at("Values").AsArray() : nullptr;
    const Util::Array* extraBytes = in.count("Extra Bytes") != 0 ? in.at("Extra Bytes").AsArray() : nullptr;
    const Util::Dictionary* scopeEntries =
        in.count("Scope Entries") != 0 ? in.at("Scope Entries").AsDictionary() : nullptr;
    if (values == nullptr || extraBytes == nullptr || scopeEntries == nullptr)
        return std::nullopt;

    PresetDSPValues settings;
    for (const Util::Value& item : *values) {
        const Util::Dictionary* entry = item.AsDictionary();
        if (entry == nullptr)
            return std::nullopt;
        const std::optional<String> element = entry->GetString("Element");
        const std::optional<String> param = entry->GetString("Param");
        const std::optional<String> kind = entry->GetString("Kind");
        if (!element || !param || !kind)
            return std::nullopt;
        // Stays empty when the kind is none of the three texts, so an unknown kind is rejected by
        // the same test as a malformed entry.
        std::optional<PresetDSPValues::Entry> read;
        if (*kind == String("Float"))
            read = ReadEntry<float>(*entry);
        else if (*kind == String("Bool"))
            read = ReadEntry<bool>(*entry);
        else if (*kind == String("Enum"))
            read = ReadEntry<unsigned int>(*entry);
        // emplace reports false for a key already present, so two entries for the same element and
        // parameter make the settings malformed instead of one silently winning.
        if (!read || !settings.values.emplace(PresetDSPValues::Key{*element, *param}, std::move(*read)).second)
            return std::nullopt;
    }
    for (const Util::Value& item : *extraBytes) {
        const Util::Dictionary* entry = item.AsDictionary();
        if (entry == nullptr)
            return std::nullopt;
        const std::optional<String> element = entry->GetString("Element");
        std::optional<Util::Bytes> bytes = entry->GetBytes("Bytes");
        const std::optional<bool> hasExtraBytes = entry->GetBool("Has Extra Bytes");
        const std::optional<String> scopeEntry = entry->GetString("Scope Entry");
        if (!element || !bytes || !hasExtraBytes || !scopeEntry)
            return std::nullopt;
        PresetDSPValues::ExtraBytesEntry read{std::move(*bytes), *hasExtraBytes, *scopeEntry};
        // Each element may have one extra-bytes entry; a second one rejects the settings.
        if (!settings.extraBytes.emplace(*element, std::move(read)).second)
            return std::nullopt;
    }
    for (const auto& [name, taken] : *scopeEntries) {
        const std::optional<bool> flag = taken.GetBool();
        if (!flag)
            return std::nullopt;
        settings.scopeEntries[name] = *flag;
    }
    return settings;
}

}  // namespace

bool Preset::IsReadOnly() const
{
    // Only the exact text "1" counts; a value such as "true" leaves the preset editable by this
    // test.
    return GetProperty("ReadOnly") == String("1");
}

String Preset::GetProperty(const String& name) const
{
    const auto found = properties.find(name);
    return found != properties.end() ? found->second : String();
}

Util::Dictionary Preset::ToDictionary() const
{
    Util::Dictionary props;
    for (const auto& [name, value] : properties)
        props[name] = value;
    Util::Dictionary out;
    out["Format"] = kFormat;
    out["Properties"] = std::move(props);
    out["Settings"] = SettingsDictionary(settings);
    return out;
}

std::optional<ValueError> Preset::FromDictionary(const Util::Dictionary& entries)
{
    // A missing or non-UInt format gives an empty optional, which also compares unequal to kFormat
    // and is refused here.
    if (entries.GetUInt("Format") != kFormat)
        return ValueError("No preset of a known format");
    const Util::Dictionary* props =
        entries.count("Properties") != 0 ? entries.at("Properties").AsDictionary() : nullptr;
    const Util::Dictionary* stored = entries.count("Settings") != 0 ? entries.at("Settings").AsDictionary() : nullptr;
    if (props == nullptr || stored == nullptr)
        return ValueError("A preset's properties or settings are missing");
    // Properties and settings are read into locals first, so an error further down leaves the
    // preset's current members untouched.
    std::map<String, String> readProperties;
    for (const auto& [name, value] : *props) {
        std::optional<String> text = value.GetString();
        if (!text)
            return ValueError("A preset property is no text");
        readProperties[name] = std::move(*text);
    }
    std::optional<PresetDSPValues> readSettings = SettingsFrom(*stored);
    if (!readSettings)
        return ValueError("The stored settings are malformed");
    // Nothing below can report an error, so both members are replaced together. Properties that
    // were set before but are not in the dictionary are gone afterwards.
    properties = std::move(readProperties);
    settings = std::move(*readSettings);
    return std::nullopt;
}

// Returns nothing on success. The error's type tells the stage that failed: the file error for
// reading, ParseError for the JSON text, ValueError for the content.
std::optional<ReadError> Preset::Read(const FilePath& path)
{
    auto bytes = Util::File::ReadWholeFileOrError(path);
    if (!bytes)
        return ReadError(std::move(bytes).Error());
    const Util::File::Bytes& content = bytes.Value();
    const std::optional<Util::Dictionary> entries = Util::ValueFromJsonText(content.data(), content.size());
    if (!entries)
        return ReadError(ParseError("No typed JSON text"));
    if (std::optional<ValueError> error = FromDictionary(*entries))
        return ReadError(std::move(*error));
    return std::nullopt;
}

Util::Result<void, Util::File::Error> Preset::Write(const FilePath& path) const
{
    // The text is built before the file is opened, so the file is touched only once there is
    // something complete to write.
    const std::string text = Util::ValueToJsonText(ToDictionary());
    Util::File file(path);
    if (auto opened = file.Open(Util::File::OpenWrite); !opened)
        return std::move(opened).Error();
    // The write error is the one reported; the result of closing is dropped on purpose so that it
    // cannot replace it.
    if (auto written = file.Write(text.data(), static_cast<uint32_t>(text.size())); !written) {
        (void)file.Close();
        return std::move(written).Error();
    }
    // A failure to close is returned as a failure of the whole write.
    return file.Close();
}

}  // namespace Preset
