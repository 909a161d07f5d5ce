#include "analytics/GoogleAnalyticsDispatcher.h"

#include <cmath>
#include <type_traits>
#include <utility>
#include <variant>

#include "QxBase/Network/ConnectionError.h"
#include "QxBase/Network/Http.h"
#include "QxBase/Util/Url.h"

namespace Analytics {

namespace {

// The dimensions an event may carry itself; 1 is always the user id.
constexpr uint32_t kFirstEventDimension = 2;
constexpr uint32_t kLastEventDimension = 20;
// A nested event's nested event is the deepest that is written.
constexpr unsigned kDeepestNesting = 2;

// Every value of a hit, blanks as "%20": nothing a value holds can add or split a form field.
String E(const String& text)
{
    return Util::UrlEncode(text, "%20");
}

void AppendNumberField(String& body, const String& digits)
{
    body += String("&%1=%2").Arg("ev").Arg(digits);
}

void AppendLabelField(String& body, const String& text)
{
    body += String("&%1=").Arg("el") + E(text);
}

// The nearest integer, halves away from zero; none when it lies outside the signed 32-bit range
// (where the truncating conversion would be undefined) or the value is not a number.
std::optional<int32_t> NearestInteger(float value)
{
    const double shifted = value >= 0.0f ? static_cast<double>(value) + 0.5 : static_cast<double>(value) - 0.5;
    if (!(shifted > -2147483649.0 && shifted < 2147483648.0))
        return std::nullopt;
    return static_cast<int32_t>(shifted);
}

}  // namespace

GoogleAnalyticsDispatcher::GoogleAnalyticsDispatcher(String serviceAddress) : serviceAddress_(std::move(serviceAddress))
{
}

GoogleAnalyticsDispatcher::~GoogleAnalyticsDispatcher()
{
    // A host that closes the editor and destroys the instance at once would cancel the closing
    // hits still on their way. They are handed over instead and go on without the instance, each
    // for what is left of its time-out, and the destruction waits for none of them.
    for (const std::shared_ptr<Network::Http>& request : requestPool_)
        request->LetFinish();
}

void GoogleAnalyticsDispatcher::Configure(const GoogleAnalyticsSettings& settings)
{
    settings_ = settings;
}

std::optional<String> GoogleAnalyticsDispatcher::BuildBody(const Event& event) const
{
    if (!event.IsValid())
        return std::nullopt;
    for (const String* setting : {&settings_.trackingId, &settings_.clientId, &settings_.userId,
                                  &settings_.applicationName, &settings_.applicationVersion}) {
        if (setting->IsEmpty())
            return std::nullopt;
    }
    String body;
    const std::optional<HitType> type = event.GetHitType();
    if (type == HitType::Event) {
        AppendCommonFields(body);
        AppendCustomDimensions(body, event);
        body += "&t=event";
        AppendEventFields(body, event);
        if (!AppendEventValue(body, event, 0))
            return std::nullopt;
    } else if (type == HitType::ScreenView) {
        AppendCommonFields(body);
        AppendCustomDimensions(body, event);
        body += "&t=screenview";
        AppendScreenName(body, event);
    } else {
        return std::nullopt;
    }
    return body;
}

bool GoogleAnalyticsDispatcher::Send(const Event& event)
{
    if (serviceAddress_.IsEmpty())
        return false;
    const std::optional<String> body = BuildBody(event);
    if (!body)
        return false;
    try {
        AcquireRequest().Post(serviceAddress_ + kCollectPath, *body, kTimeoutMs);
    } catch (const Network::Exception::ConnectionError&) {
        return false;
    }
    return true;
}

void GoogleAnalyticsDispatcher::AppendCommonFields(String& body) const
{
    body += String("v=%1").Arg(1);
    body += "&tid=" + E(settings_.trackingId);
    body += "&cid=" + E(settings_.clientId);
    body += "&uid=" + E(settings_.userId);
    body += "&an=" + E(settings_.applicationName);
    body += "&av=" + E(settings_.applicationVersion);
    // The service forgets the sender's address.
    body += "&aip=" + E("1");
}

void GoogleAnalyticsDispatcher::AppendCustomDimensions(String& body, const Event& event) const
{
    body += String("&cd%1=%2").Arg(1).Arg(E(settings_.userId));
    for (const auto& [index, text] : event.CustomDimensions()) {
        if (index >= kFirstEventDimension && index <= kLastEventDimension)
            body += String("&cd%1=%2").Arg(index).Arg(E(text));
    }
}

void GoogleAnalyticsDispatcher::AppendEventFields(String& body, const Event& event)
{
    body += String("&ec=%1").Arg(E(event.Category()));
    body += String("&ea=%1").Arg(E(event.Action()));
    if (event.Label())
        AppendLabelField(body, *event.Label());
}

bool GoogleAnalyticsDispatcher::AppendEventValue(String& body, const Event& event, unsigned depth)
{
    return std::visit(
        [&](const auto& value) {
            using T = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<T, int32_t> || std::is_same_v<T, uint32_t>) {
                AppendNumberField(body, String::Number(value));
            } else if constexpr (std::is_same_v<T, float>) {
                const std::optional<int32_t> nearest = NearestInteger(value);
                if (!nearest)
                    return false;
                AppendNumberField(body, String::Number(*nearest));
            } else if constexpr (std::is_same_v<T, String>) {
                // A text value is the label; a valid event has no other.
                AppendLabelField(body, value);
            } else if constexpr (std::is_same_v<T, bool>) {
                AppendNumberField(body, String::Number(value ? 1 : 0));
            } else {
                if (value == nullptr || depth >= kDeepestNesting)
                    return true;
                AppendEventFields(body, *value);
                return AppendEventValue(body, *value, depth + 1);
            }
            return true;
        },
        event.Value());
}

void GoogleAnalyticsDispatcher::AppendScreenName(String& body, const Event& event)
{
    if (const auto* name = std::get_if<String>(&event.Value()))
        body += "&cd=" + E(*name);
}

Network::Http& GoogleAnalyticsDispatcher::AcquireRequest()
{
    for (const std::shared_ptr<Network::Http>& request : requestPool_) {
        if (request->Poll())
            return *request;
    }
    requestPool_.push_back(std::make_shared<Network::Http>());
    return *requestPool_.back();
}

}  // namespace Analytics
