#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "QxBase/Util/String.h"
#include "analytics/AnalyticsManager.h"

namespace Network {
class Http;
}

namespace Analytics {

// Who sends: every field must be non-empty for a hit to go out.
struct GoogleAnalyticsSettings {
    String trackingId;
    String clientId;
    // Also sent as custom dimension 1.
    String userId;
    String applicationName;
    String applicationVersion;
};

// Sends each event as one measurement-protocol (version 1) hit: a form-encoded POST to the
// service's "/collect", started in the background and never waited for. Its reply is not looked
// at, and nothing is retried. Called from one thread at a time (the instance's serialised host
// calls); each transfer runs on a thread of its own.
class GoogleAnalyticsDispatcher : public AnalyticsDispatcher {
public:
    static constexpr int32_t kTimeoutMs = 5000;
    static constexpr const char* kCollectPath = "/collect";

    // serviceAddress: the scheme and host of the collection service; empty, nothing is sent.
    explicit GoogleAnalyticsDispatcher(String serviceAddress);
    // Hits still being sent finish on their own (Network::Http::LetFinish); nothing waits for them.
    ~GoogleAnalyticsDispatcher() override;

    // Taken over once, right after construction.
    void Configure(const GoogleAnalyticsSettings& settings);

    // True when the request was started. False, with nothing sent, for an invalid event, an
    // empty setting, no service address, a hit type other than event and screen view, a float
    // value without a signed 32-bit nearest integer, or a request object that could not start.
    bool Send(const Event& event) override;
    // The form body of the hit; none when the event or the settings are refused as Send refuses
    // them (the service address aside).
    std::optional<String> BuildBody(const Event& event) const;

    const GoogleAnalyticsSettings& Settings() const { return settings_; }
    const String& ServiceAddress() const { return serviceAddress_; }
    // Request objects, reused once idle; the pool grows while all are busy and never shrinks.
    const std::vector<std::shared_ptr<Network::Http>>& RequestPool() const { return requestPool_; }

private:
    void AppendCommonFields(String& body) const;
    void AppendCustomDimensions(String& body, const Event& event) const;
    static void AppendEventFields(String& body, const Event& event);
    // False when the value cannot be written (a float without a signed 32-bit nearest integer).
    static bool AppendEventValue(String& body, const Event& event, unsigned depth);
    static void AppendScreenName(String& body, const Event& event);
    Network::Http& AcquireRequest();

    GoogleAnalyticsSettings settings_;
    String serviceAddress_;
    std::vector<std::shared_ptr<Network::Http>> requestPool_;
};

}  // namespace Analytics
