/*
 * Picks the latency figure to report and keeps, per thread index, the last one stored and a
 * pending flag. Nothing here calls the host; Store only answers what changed. State sits in
 * separate atomics with no lock, so two fields are never read as one snapshot.
 */
#include "plugin/LatencyReporter.h"

#include <algorithm>

uint32_t LatencyReporter::Reportable(uint32_t elementSum) const
{
    // Compensation off wins even over a frozen delay.
    if (!enabled_.load())
        return 0;
    if (frozen_.load())
        return static_cast<uint32_t>(std::max<int32_t>(0, frozenSamples_.load()));
    return elementSum;
}

std::optional<uint32_t> LatencyReporter::Store(uint32_t index, uint32_t value)
{
    if (index >= kIndexCount)
        return std::nullopt;
    // Slots start at 0, so a first 0 answers nothing; 64 then answers 64, and a second 64 nothing.
    if (reported_[index].exchange(value) == value)
        return std::nullopt;
    return value;
}

uint32_t LatencyReporter::Reported(uint32_t index) const
{
    return index < kIndexCount ? reported_[index].load() : 0;
}

void LatencyReporter::StoreElementSum(uint32_t index, uint32_t sum)
{
    if (index < kIndexCount)
        elementSum_[index].store(sum);
}

uint32_t LatencyReporter::ElementSum(uint32_t index) const
{
    return index < kIndexCount ? elementSum_[index].load() : 0;
}

void LatencyReporter::MarkPending(uint32_t index)
{
    if (index < kIndexCount)
        pending_[index].exchange(1);
}

bool LatencyReporter::TakePending(uint32_t index)
{
    if (index >= kIndexCount)
        return false;
    int32_t expected = 1;
    // Test and clear are one step, so two callers cannot both take one mark.
    return pending_[index].compare_exchange_strong(expected, 0);
}

bool LatencyReporter::IsPending(uint32_t index) const
{
    return index < kIndexCount && pending_[index].load() == 1;
}

bool LatencyReporter::SetFrozenDelay(FrozenDelay delay)
{
    delay.samples = std::max<int32_t>(0, delay.samples);
    const FrozenDelay current = GetFrozenDelay();
    // While released, a differing sample count alone is ignored and not stored.
    if (delay.frozen == current.frozen && (!delay.frozen || delay.samples == current.samples))
        return false;
    // Samples go in before the flag, so Reportable, on seeing a fresh freeze, finds its count.
    frozenSamples_.store(delay.samples);
    frozen_.store(delay.frozen);
    return true;
}

int32_t LatencyReporter::FrozenSetting() const
{
    return frozen_.load() ? frozenSamples_.load() : -1;
}

void LatencyReporter::LoadFrozenSetting(int32_t stored)
{
    // 480 freezes at 480, 0 freezes at zero; -1 releases and resets the count to 0.
    frozenSamples_.store(std::max<int32_t>(0, stored));
    frozen_.store(stored >= 0);
}
