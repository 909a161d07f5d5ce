#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <optional>

// The latency an instance tells its host, per thread index (0 the host's processing thread, 1 its
// UI thread): the user's compensation switch and frozen delay decide what is reported instead of
// the elements' sum, the value last reported is kept so that an unchanged one is never sent
// again, and a pending flag per index marks a report still to be made on that index's side.
class LatencyReporter {
public:
    struct FrozenDelay {
        int32_t samples = 0;
        bool frozen = false;
    };

    static constexpr uint32_t kIndexCount = 2;

    // [any-thread] 0 with compensation off, the frozen samples while frozen, else the sum.
    uint32_t Reportable(uint32_t elementSum) const;

    // [any-thread, the index's] Stores the value as reported for index 0 or 1 and answers it when it
    // differs from the one stored before (the value to tell the host); nothing for an unchanged
    // value or another index.
    std::optional<uint32_t> Store(uint32_t index, uint32_t value);
    // 0 for an index other than 0 and 1.
    uint32_t Reported(uint32_t index) const;
    // [any-thread, the index's] The elements' sum as last worked out for the index, whatever was
    // reported instead of it; nothing for another index.
    void StoreElementSum(uint32_t index, uint32_t sum);
    // 0 for an index other than 0 and 1, and before the first sum.
    uint32_t ElementSum(uint32_t index) const;

    // [any-thread] Marks a report of the index as pending (exchange); further marks add nothing.
    void MarkPending(uint32_t index);
    // [any-thread] True for exactly one caller after a mark (compare-exchange from 1 to 0).
    bool TakePending(uint32_t index);
    bool IsPending(uint32_t index) const;

    bool IsCompensationEnabled() const { return enabled_.load(); }
    void SetCompensationEnabled(bool enabled) { enabled_.store(enabled); }

    FrozenDelay GetFrozenDelay() const { return {frozenSamples_.load(), frozen_.load()}; }
    // [ui-thread] False, with nothing stored, when it changes nothing: the same flag and, while
    // frozen, the same samples. A negative sample count is kept as 0.
    bool SetFrozenDelay(FrozenDelay delay);
    // The stored form of the "FrozenSystemDelay" setting: the samples when frozen, else -1.
    int32_t FrozenSetting() const;
    // [ui-thread] From that stored form: 0 or more freezes at that many samples, negative releases.
    void LoadFrozenSetting(int32_t stored);

private:
    std::atomic<bool> enabled_{true};
    std::atomic<int32_t> frozenSamples_{0};
    std::atomic<bool> frozen_{false};
    std::array<std::atomic<uint32_t>, kIndexCount> reported_{};
    std::array<std::atomic<uint32_t>, kIndexCount> elementSum_{};
    std::array<std::atomic<int32_t>, kIndexCount> pending_{};
};
