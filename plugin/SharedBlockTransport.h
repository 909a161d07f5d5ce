#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>

#include "dsp/framework/HostTransport.h"

// The host's transport record of the last processed block, kept for the UI thread: the element
// host's own copy lives only during a processing call and belongs to the processing thread. Every
// field is a relaxed atomic, and a sequence count around each write lets the reader take one
// block's record whole.
class SharedBlockTransport {
public:
    // [processing-thread] Once per host block, before anything moves the position on; none
    // leaves an empty copy. Takes no lock and allocates nothing.
    void Publish(const std::optional<DSP::HostTransport>& transport);
    // [ui-thread] The last block's record; none before the first block and after a block without
    // one. While blocks keep arriving through every attempt, the record read before is answered.
    // Several UI-side threads may read at once (a host may close the editor on any of its threads).
    std::optional<DSP::HostTransport> Read() const;

private:
    enum Field : uint32_t {
        kTempo,
        kState,
        kNumerator,
        kDenominator,
        kSamplePosition,
        kTickPosition,
        kAbsolutePosition,
        kMeasurePosition,
        kSamplesToNextBeat,
        kSamplesToNextBar,
        kLooping,
        kLoopStart,
        kLoopEnd,
        kFieldCount,
    };
    // Beside the fields' bits: the block had a record.
    static constexpr uint32_t kRecordBit = 1u << kFieldCount;
    static constexpr int kReadAttempts = 16;

    bool TryRead(std::optional<DSP::HostTransport>& transport) const;

    // Odd while a block writes.
    std::atomic<uint32_t> sequence_{0};
    std::atomic<uint32_t> present_{0};
    std::array<std::atomic<uint64_t>, kFieldCount> values_{};
    // The UI side's last whole read, under its own lock: the processing thread never takes it.
    mutable std::mutex lastReadLock_;
    mutable std::optional<DSP::HostTransport> lastRead_;
};
