#include "ui/controls/PulseOverlayTimer.h"

#include <algorithm>
#include <cmath>

#include "ui/core/WindowAnimator.h"
#include "ui/core/WindowRef.h"

namespace UI {

PulseOverlayTimerClient::~PulseOverlayTimerClient()
{
    // A copy: leaving a timer edits the list.
    const std::vector<PulseOverlayTimer*> timers = timers_;
    for (PulseOverlayTimer* timer : timers)
        timer->RemoveClient(this);
}

PulseOverlayTimer::PulseOverlayTimer(Frame* frame, Window* parent, const String& name) : Window(frame, parent, name)
{
}

PulseOverlayTimer::~PulseOverlayTimer()
{
    if (WindowAnimator* const animator = GetFrameAnimator())
        animator->CancelWindow(this);
    const std::vector<Entry> clients = std::move(clients_);
    clients_.clear();
    for (const Entry& entry : clients) {
        auto& timers = entry.client->timers_;
        timers.erase(std::remove(timers.begin(), timers.end(), this), timers.end());
    }
    for (const Entry& entry : clients)
        entry.client->OnPulseTimerDestroyed(this);
}

const PulseOverlayTimer::Entry* PulseOverlayTimer::Find(const PulseOverlayTimerClient* client) const
{
    const auto found =
        std::find_if(clients_.begin(), clients_.end(), [client](const Entry& entry) { return entry.client == client; });
    return found != clients_.end() ? &*found : nullptr;
}

void PulseOverlayTimer::AddClient(PulseOverlayTimerClient* client, bool startClear)
{
    if (client == nullptr || Find(client) != nullptr)
        return;
    const bool late = !clients_.empty() && (phase_ == kFadingOut || phase_ == kClear || phase_ == kFadingIn);
    clients_.push_back(Entry{client, late});
    client->timers_.push_back(this);
    if (clients_.size() == 1)
        SetPhase(startClear ? kClear : kOpaque);
}

void PulseOverlayTimer::RemoveClient(PulseOverlayTimerClient* client)
{
    const auto found =
        std::find_if(clients_.begin(), clients_.end(), [client](const Entry& entry) { return entry.client == client; });
    if (found == clients_.end())
        return;
    clients_.erase(found);
    auto& timers = client->timers_;
    timers.erase(std::remove(timers.begin(), timers.end(), this), timers.end());
    if (!clients_.empty())
        return;
    if (WindowAnimator* const animator = GetFrameAnimator())
        animator->CancelWindow(this);
    SetPhase(kStopped);
}

int PulseOverlayTimer::GetPulseState(const PulseOverlayTimerClient* client) const
{
    if (phase_ == kStopped)
        return kStopped;
    const Entry* const entry = Find(client);
    return entry != nullptr && entry->late ? kOpaque : phase_;
}

uint8_t PulseOverlayTimer::GetOverlayAlpha(const PulseOverlayTimerClient* client) const
{
    if (phase_ == kStopped)
        return 0;
    const Entry* const entry = Find(client);
    return entry != nullptr && entry->late ? 255 : alpha_;
}

void PulseOverlayTimer::SetPhase(int phase)
{
    if (phase == phase_)
        return;
    phase_ = phase;
    float from = 0.0f;
    float to = 0.0f;
    switch (phase) {
    case kOpaque:
        from = to = 255.0f;
        break;
    case kFadingOut:
        from = 255.0f;
        for (Entry& entry : clients_)
            entry.late = false;
        break;
    case kFadingIn:
        to = 255.0f;
        break;
    default:
        break;
    }
    alpha_ = static_cast<uint8_t>(from);
    if (phase != kStopped && GetFrame() != nullptr) {
        // The completion may outlive the timer until the animator's next tick.
        const WindowRef self(this);
        GetFrameAnimator()->StartValue(kAnimationKey, this, from, to, std::nullopt, [self] {
            if (auto* timer = static_cast<PulseOverlayTimer*>(self.Get()))
                timer->OnPhaseFinished();
        });
    }
    NotifyClients();
}

void PulseOverlayTimer::OnPhaseFinished()
{
    switch (phase_) {
    case kOpaque:
        SetPhase(kFadingOut);
        break;
    case kFadingOut:
        SetPhase(kClear);
        break;
    case kClear:
        SetPhase(kFadingIn);
        break;
    case kFadingIn:
        SetPhase(kOpaque);
        break;
    default:
        break;
    }
}

void PulseOverlayTimer::OnAnimationValue()
{
    const float value = std::clamp(std::round(GetAnimationValue()), 0.0f, 255.0f);
    alpha_ = static_cast<uint8_t>(value);
    NotifyClients();
}

void PulseOverlayTimer::NotifyClients()
{
    // A copy: a client may leave from its own notification.
    std::vector<PulseOverlayTimerClient*> clients;
    for (const Entry& entry : clients_)
        clients.push_back(entry.client);
    for (PulseOverlayTimerClient* client : clients) {
        const Entry* const entry = Find(client);
        if (entry == nullptr)
            continue;
        if (phase_ != kStopped && entry->late)
            client->OnPulse(kOpaque, 255);
        else
            client->OnPulse(phase_, alpha_);
    }
}

}  // namespace UI
