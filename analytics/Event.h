#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <variant>

#include "QxBase/Util/String.h"

namespace Analytics {

class Event;

// What an event carries as its value; the alternative's index travels with it (0 signed, 1
// unsigned, 2 float, 3 text, 4 bool, 5 a nested event shared, not cloned, by copies).
using EventValue = std::variant<int32_t, uint32_t, float, String, bool, std::shared_ptr<Event>>;

enum class HitType : int32_t { Event = 0, ScreenView = 1 };

// One analytics hit.
class Event {
public:
    // The custom dimension every event carries: when it was made, as UTC "%FT%T%z".
    static constexpr uint32_t kTimeStampDimension = 10;

    // [any-thread] Hit type Event, stamped with the current time.
    Event(String category, String action, EventValue value, std::optional<String> label = std::nullopt);

    // False without an action or a hit type, for a label beside a text value (both would be the
    // label), and for a nested event that is not valid itself (or is missing).
    bool IsValid() const;
    // Inserts the dimension or replaces its text.
    void SetCustomDimension(uint32_t index, const String& text);

    const String& Category() const { return category_; }
    const String& Action() const { return action_; }
    const EventValue& Value() const { return value_; }
    std::optional<HitType> GetHitType() const { return hitType_; }
    void SetHitType(std::optional<HitType> type) { hitType_ = type; }
    const std::map<uint32_t, String>& CustomDimensions() const { return customDimensions_; }
    const std::optional<String>& Label() const { return label_; }

private:
    String category_;
    String action_;
    EventValue value_;
    std::optional<HitType> hitType_;
    std::map<uint32_t, String> customDimensions_;
    std::optional<String> label_;
};

}  // namespace Analytics
