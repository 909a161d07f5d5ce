#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "protocol/HostProtocol.h"

namespace Host {

class PluginInstance;

// Which of the plug-in's two numbered parameter lists a host works on: the automatable one
// (selectors 8 to 11) or the full one of every element parameter (selectors 12 to 15).
enum class ParameterList { kAutomatable, kFull };

// One host parameter as its description entry tells it.
struct ParameterInfo {
    // Parameter kinds.
    static constexpr int32_t kFloat = 0;
    static constexpr int32_t kBool = 1;
    static constexpr int32_t kEnum = 2;
    // Storage kinds: saved in the state chunk, kept in the machine-wide settings (shared by every
    // instance and every later run), or neither.
    static constexpr int32_t kSavedInState = 0;
    static constexpr int32_t kKeptInSettings = 1;
    static constexpr int32_t kNotStored = 2;

    std::string name;
    // The second text; a float parameter's unit.
    std::string text;
    // An enumeration's texts, one per value from the minimum up; empty when it names none.
    std::vector<std::string> valueTexts;
    int32_t kind = kFloat;
    int32_t storage = 0;
    bool automatable = false;
    // Full list only: where the parameter sits in the automatable list.
    std::optional<uint32_t> automatableIndex;
    float minimum = 0.0f;
    float maximum = 0.0f;
    float defaultValue = 0.0f;
    bool flag = false;
    int32_t code = 0;
};

// The host's side of the parameter selectors of one instance, as a wrapper lays out their
// blocks. Every call answers the entry's result; values out are written only when it is 0.
class ParameterAccess {
public:
    // Bytes of one description entry of each list.
    static constexpr size_t kEntrySize = sizeof(HostProtocol::ParameterDescription);
    static constexpr size_t kFullEntrySize = sizeof(HostProtocol::FullParameterDescription);
    // Most entries a host makes room for; a larger count is answered 6 without asking for them.
    static constexpr uint32_t kMaxCount = 65536;

    ParameterAccess(const PluginInstance& instance, ParameterList list) : instance_(instance), list_(list) {}

    // [any-thread, the index's] Selector 8 or 12.
    int32_t Count(uint32_t threadIndex, uint32_t& count) const;
    // [ui-thread] Selector 8 or 12, then 9 or 13 for that many entries.
    int32_t Describe(std::vector<ParameterInfo>& parameters) const;
    // [any-thread, the index's] Selector 10 or 14.
    int32_t Get(uint32_t threadIndex, uint32_t index, float& value) const;
    // [any-thread, the index's] Selector 11 or 15.
    int32_t Set(uint32_t threadIndex, uint32_t index, float value) const;

    // Reads one entry of the list's layout from `entry`.
    static ParameterInfo FromEntry(const uint8_t* entry, ParameterList list);

private:
    // The selector of the list for the automatable list's one.
    uint32_t ListSelector(HostProtocol::Selector automatable) const;

    const PluginInstance& instance_;
    ParameterList list_;
};

// What selector 16 answers for a point of the editor: the entry's result and the automatable
// index of the parameter under it, when there is one.
struct ParameterAtPoint {
    int32_t result = 0;
    std::optional<uint32_t> index;
};

// [any-thread, the index's] Selector 16.
ParameterAtPoint FindParameterAtPoint(const PluginInstance& instance, uint32_t threadIndex, int32_t x, int32_t y);

// How a host shows a value: "On"/"Off", an enumeration's text (its index when it has none), or
// the number followed by the unit.
std::string ParameterValueText(const ParameterInfo& parameter, float value);

}  // namespace Host
