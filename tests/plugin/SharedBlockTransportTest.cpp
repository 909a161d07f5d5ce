/*
 * Checks that SharedBlockTransport hands a reader the record of the last published block, first
 * step by step on one thread, then with a second thread publishing while the test reads. Both
 * tests build records with Full and judge them with Same. In the threaded test the record itself
 * shows whether it is whole, so the reader need not know which block it got.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <thread>

#include "dsp/framework/HostTransport.h"
#include "plugin/SharedBlockTransport.h"
#include "tests/support/AllocationCounter.h"

namespace {

// The base can be read back from tempo, and the offsets then tell what the other fields must hold.
// With base 7, loopEnd is 14, so a record with tempo 7 and loopEnd 15 mixes two blocks.
DSP::HostTransport Full(double base)
{
    DSP::HostTransport t;
    t.tempo = base;
    t.transportState = 2;
    t.timeSignatureNumerator = 7;
    t.timeSignatureDenominator = 8;
    t.samplePosition = -512.0;
    t.tickPosition = base + 1.0;
    t.absolutePosition = base + 2.0;
    t.measurePosition = base + 3.0;
    t.samplesToNextBeat = base + 4.0;
    t.samplesToNextBar = base + 5.0;
    t.looping = false;
    t.loopStart = base + 6.0;
    t.loopEnd = base + 7.0;
    return t;
}

bool Same(const DSP::HostTransport& a, const DSP::HostTransport& b)
{
    return a.tempo == b.tempo && a.transportState == b.transportState &&
           a.timeSignatureNumerator == b.timeSignatureNumerator &&
           a.timeSignatureDenominator == b.timeSignatureDenominator && a.samplePosition == b.samplePosition &&
           a.tickPosition == b.tickPosition && a.absolutePosition == b.absolutePosition &&
           a.measurePosition == b.measurePosition && a.samplesToNextBeat == b.samplesToNextBeat &&
           a.samplesToNextBar == b.samplesToNextBar && a.looping == b.looping && a.loopStart == b.loopStart &&
           a.loopEnd == b.loopEnd;
}

TEST(SharedBlockTransport, TheReaderGetsTheLastBlocksRecordFieldByFieldWithItsGaps)
{
    SharedBlockTransport shared;
    EXPECT_EQ(shared.Read(), std::nullopt) << "before the first block";

    const DSP::HostTransport full = Full(120.0);
    DSP::HostTransport sparse;
    sparse.transportState = 1;
    sparse.looping = true;
    // The order matters: a sparse record after a full one shows that old values do not fill its
    // gaps, and an empty record after none shows that the two stay distinct.
    const std::optional<DSP::HostTransport> records[] = {full, sparse, std::nullopt, DSP::HostTransport{}};
    for (const std::optional<DSP::HostTransport>& record : records) {
        shared.Publish(record);
        const std::optional<DSP::HostTransport> read = shared.Read();
        ASSERT_EQ(read.has_value(), record.has_value());
        if (record) {
            EXPECT_TRUE(Same(*read, *record));
        }
    }
}

// One block's record is read whole, never mixed with the next one's, while the processing thread
// publishes without allocating.
TEST(SharedBlockTransport, AReadBesideThePublishingThreadNeverMixesTwoBlocks)
{
    SharedBlockTransport shared;
    std::atomic<bool> stop{false};
    std::atomic<size_t> allocations{0};
    std::thread processing([&] {
        TestSupport::AllocationCounter counter;
        // Block 4 publishes no record, nor does each fifth block after it; block 1007 publishes
        // Full(7).
        for (int block = 0; !stop.load(); ++block)
            shared.Publish(block % 5 == 4 ? std::nullopt : std::optional<DSP::HostTransport>(Full(block % 1000)));
        allocations.store(counter.Count());
    });
    int mixed = 0;
    for (int read = 0; read < 20000; ++read) {
        const std::optional<DSP::HostTransport> record = shared.Read();
        if (record && !Same(*record, Full(*record->tempo)))
            ++mixed;
    }
    stop.store(true);
    // stop must be set first, or join would not return. The allocation count is stored when the
    // loop has ended, so it is read after the join.
    processing.join();
    EXPECT_EQ(mixed, 0);
    EXPECT_EQ(allocations.load(), 0u);
}

}  // namespace
