#pragma once

#include <memory>
#include <vector>

#include "analytics/Event.h"

namespace Analytics {

// Delivers one hit.
class AnalyticsDispatcher {
public:
    // True when the hit was handed to the network.
    virtual bool Send(const Event& event) = 0;
    virtual ~AnalyticsDispatcher() = default;
};

// One instance's analytics: the user's opt-in decides whether anything is sent or queued; a post
// goes out at once or waits for the next flush. No lock: the instance calls it from its
// serialised host calls only.
class AnalyticsManager {
public:
    // Built disabled. A null dispatcher sends nothing.
    explicit AnalyticsManager(std::shared_ptr<AnalyticsDispatcher> dispatcher);

    // Nothing while disabled; immediate: sent now (the result is not looked at); else queued.
    void PostEvent(const Event& event, bool immediate);
    // While enabled: sends the queue in posting order and empties it; disabled: the queue stays.
    void Flush();
    void SetEnabled(bool on) { enabled_ = on; }
    bool IsEnabled() const { return enabled_; }
    const std::vector<Event>& Queue() const { return queue_; }

private:
    void Send(const Event& event);

    std::shared_ptr<AnalyticsDispatcher> dispatcher_;
    std::vector<Event> queue_;
    bool enabled_ = false;
};

}  // namespace Analytics
