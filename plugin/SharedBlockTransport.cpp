/*
 * Hands one block's optional transport record from the processing thread to UI-side readers
 * through atomics guarded by a sequence count. Publish makes the count odd, stores the fields and
 * a presence mask, then makes it even again. TryRead copies everything out and accepts the copy
 * only if the count was even and has not changed. Read repeats that and remembers the last whole
 * record, its answer when every attempt collides with a write.
 */
#include "plugin/SharedBlockTransport.h"

#include <cstring>

namespace {

uint64_t Bits(double value)
{
    uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

double FromBits(uint64_t bits)
{
    double value = 0.0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

}  // namespace

// Relies on a single writer: the count is loaded and stored in separate steps, so two overlapping
// calls could make it even while fields are still being written.
void SharedBlockTransport::Publish(const std::optional<DSP::HostTransport>& transport)
{
    const uint32_t sequence = sequence_.load(std::memory_order_relaxed);
    sequence_.store(sequence + 1, std::memory_order_relaxed);
    // Keeps the field stores from being seen ahead of the odd count: a reader that picked up a new
    // field also finds the count changed when it loads it again.
    std::atomic_thread_fence(std::memory_order_release);
    uint32_t present = 0;
    if (transport) {
        present = kRecordBit;
        // A field that is not put keeps an earlier block's bits in values_, and only the mask
        // tells the reader to ignore them. A record with just a tempo (bit 0) and a loop flag (bit
        // 10) publishes 8192 + 1 + 1024 = 9217.
        const auto put = [&](Field field, uint64_t bits) {
            values_[field].store(bits, std::memory_order_relaxed);
            present |= 1u << field;
        };
        const auto putDouble = [&](Field field, const std::optional<double>& value) {
            if (value)
                put(field, Bits(*value));
        };
        // Widening through int64_t keeps the sign: -1 is stored as 64 one bits and narrows back to
        // -1 in TryRead.
        const auto putInt = [&](Field field, const std::optional<int>& value) {
            if (value)
                put(field, static_cast<uint64_t>(static_cast<int64_t>(*value)));
        };
        putDouble(kTempo, transport->tempo);
        putInt(kState, transport->transportState);
        putInt(kNumerator, transport->timeSignatureNumerator);
        putInt(kDenominator, transport->timeSignatureDenominator);
        putDouble(kSamplePosition, transport->samplePosition);
        putDouble(kTickPosition, transport->tickPosition);
        putDouble(kAbsolutePosition, transport->absolutePosition);
        putDouble(kMeasurePosition, transport->measurePosition);
        putDouble(kSamplesToNextBeat, transport->samplesToNextBeat);
        putDouble(kSamplesToNextBar, transport->samplesToNextBar);
        if (transport->looping)
            put(kLooping, *transport->looping ? 1 : 0);
        putDouble(kLoopStart, transport->loopStart);
        putDouble(kLoopEnd, transport->loopEnd);
    }
    present_.store(present, std::memory_order_relaxed);
    sequence_.store(sequence + 2, std::memory_order_release);
}

bool SharedBlockTransport::TryRead(std::optional<DSP::HostTransport>& transport) const
{
    const uint32_t before = sequence_.load(std::memory_order_acquire);
    if ((before & 1u) != 0)
        return false;
    const uint32_t present = present_.load(std::memory_order_relaxed);
    std::array<uint64_t, kFieldCount> values{};
    for (uint32_t field = 0; field < kFieldCount; ++field)
        values[field] = values_[field].load(std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_acquire);
    if (sequence_.load(std::memory_order_relaxed) != before)
        return false;

    // The output is touched only once the copy is known to be whole, so a failed attempt leaves it
    // as it was.
    transport.reset();
    if ((present & kRecordBit) == 0)
        return true;
    DSP::HostTransport& record = transport.emplace();
    const auto has = [&](Field field) { return (present & (1u << field)) != 0; };
    const auto getDouble = [&](Field field, std::optional<double>& value) {
        if (has(field))
            value = FromBits(values[field]);
    };
    const auto getInt = [&](Field field, std::optional<int>& value) {
        if (has(field))
            value = static_cast<int>(static_cast<int64_t>(values[field]));
    };
    getDouble(kTempo, record.tempo);
    getInt(kState, record.transportState);
    getInt(kNumerator, record.timeSignatureNumerator);
    getInt(kDenominator, record.timeSignatureDenominator);
    getDouble(kSamplePosition, record.samplePosition);
    getDouble(kTickPosition, record.tickPosition);
    getDouble(kAbsolutePosition, record.absolutePosition);
    getDouble(kMeasurePosition, record.measurePosition);
    getDouble(kSamplesToNextBeat, record.samplesToNextBeat);
    getDouble(kSamplesToNextBar, record.samplesToNextBar);
    if (has(kLooping))
        record.looping = values[kLooping] != 0;
    getDouble(kLoopStart, record.loopStart);
    getDouble(kLoopEnd, record.loopEnd);
    return true;
}

std::optional<DSP::HostTransport> SharedBlockTransport::Read() const
{
    for (int attempt = 0; attempt < kReadAttempts; ++attempt) {
        std::optional<DSP::HostTransport> transport;
        if (TryRead(transport)) {
            // Readers share lastRead_, so they take turns here. A whole read that found no record
            // is remembered too.
            const std::lock_guard<std::mutex> lock(lastReadLock_);
            lastRead_ = transport;
            return transport;
        }
    }
    const std::lock_guard<std::mutex> lock(lastReadLock_);
    return lastRead_;
}
