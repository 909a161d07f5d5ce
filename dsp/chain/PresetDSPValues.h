#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <unordered_map>
#include <variant>
#include <vector>

#include "QxBase/Util/String.h"
#include "controller/ValueRange.h"

namespace Preset {

// One captured preset state of a DSP set. Once captured it no longer refers to the set, so it can
// be kept, compared and checked after the set has changed.
struct PresetDSPValues {
    struct Key {
        String element;
        String param;

        bool operator==(const Key& other) const { return element == other.element && param == other.param; }
    };
    struct KeyHash {
        size_t operator()(const Key& key) const
        {
            const size_t first = std::hash<std::string>()(key.element.Bytes());
            const size_t second = std::hash<std::string>()(key.param.Bytes());
            return first ^ (second + 0x9e3779b97f4a7c15ULL + (first << 6) + (first >> 2));
        }
    };

    // Unset until the capture reads the parameter's value.
    template <typename T>
    struct ValueEntry {
        std::optional<T> value;
        T defaultValue{};
        value_range<T> range;
        String scopeEntry;
    };
    using FloatEntry = ValueEntry<float>;
    using BoolEntry = ValueEntry<bool>;
    using EnumEntry = ValueEntry<unsigned int>;
    using Entry = std::variant<FloatEntry, BoolEntry, EnumEntry>;

    struct ExtraBytesEntry {
        std::vector<uint8_t> bytes;
        // Set when the element keeps extra bytes, so that the vector carries them.
        bool hasExtraBytes = false;
        String scopeEntry;
    };

    std::unordered_map<Key, Entry, KeyHash> values;
    std::map<String, ExtraBytesEntry> extraBytes;
    // Scope entry name -> whether the capture took it in.
    std::map<String, bool> scopeEntries;
};

}  // namespace Preset
