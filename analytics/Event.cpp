/*
 * Builds events already stamped with their time and decides, in IsValid, whether one may be sent;
 * the dispatcher asks that before it writes a hit body.
 */
#include "analytics/Event.h"

#include <ctime>
#include <iomanip>
#include <sstream>
#include <utility>

namespace Analytics {

namespace {

String TimeStamp()
{
    const std::time_t now = std::time(nullptr);
    std::tm calendar{};
    gmtime_r(&now, &calendar);
    std::ostringstream text;
    text << std::put_time(&calendar, "%FT%T%z");
    return String(text.str().c_str());
}

}  // namespace

Event::Event(String category, String action, EventValue value, std::optional<String> label)
    : category_(std::move(category)), action_(std::move(action)), value_(std::move(value)), hitType_(HitType::Event),
      label_(std::move(label))
{
    // Stamped here rather than on sending, so a queued event keeps the time it was made.
    SetCustomDimension(kTimeStampDimension, TimeStamp());
}

bool Event::IsValid() const
{
    if (action_.IsEmpty())
        return false;
    if (!hitType_)
        return false;
    if (label_ && std::holds_alternative<String>(value_))
        return false;
    // Recurses down the chain, so one bad event at any depth makes the outer one invalid.
    if (const auto* nested = std::get_if<std::shared_ptr<Event>>(&value_))
        return *nested != nullptr && (*nested)->IsValid();
    return true;
}

void Event::SetCustomDimension(uint32_t index, const String& text)
{
    customDimensions_[index] = text;
}

}  // namespace Analytics
