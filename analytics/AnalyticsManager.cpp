#include "analytics/AnalyticsManager.h"

#include <utility>

namespace Analytics {

AnalyticsManager::AnalyticsManager(std::shared_ptr<AnalyticsDispatcher> dispatcher) : dispatcher_(std::move(dispatcher))
{
}

void AnalyticsManager::Send(const Event& event)
{
    if (dispatcher_)
        dispatcher_->Send(event);
}

void AnalyticsManager::PostEvent(const Event& event, bool immediate)
{
    if (!enabled_)
        return;
    if (immediate)
        Send(event);
    else
        queue_.push_back(event);
}

void AnalyticsManager::Flush()
{
    if (!enabled_)
        return;
    for (const Event& event : queue_)
        Send(event);
    queue_.clear();
}

}  // namespace Analytics
