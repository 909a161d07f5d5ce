/*
 * Renders regions of in-memory audio through small test elements and compares the outcome with
 * values computed from sample positions. ProcessRegion reads from the source, hands the element
 * blocks no longer than the host allows, and writes the result back, while the source and the
 * element record what passed through them. The tests follow fades, latency, markers, side data,
 * splitting into pieces and refusals, and also call the renderer's mode, range and size
 * calculations directly. One test pits a render against a real-time block on another thread, and
 * the last drives the chunked cache over the same kind of source.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

#include "dsp/framework/ReadaheadCache.h"
#include "dsp/framework/Region.h"
#include "dsp/framework/RegionRenderSource.h"
#include "dsp/framework/RegionRenderer.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/MemoryRenderSource.h"
#include "tests/support/TestElementHost.h"

namespace {

using DSP::Region;
using Range = Region::TimeRange;

// The expected sample counts below rest on this rate: 100 ms is 4800 samples, and a full band ends
// at 24000 Hz.
constexpr float kRate = 48000.0f;

class RenderHost : public DSPTest::TestHost {
public:
    // Set by a test before it builds its element. With 8192 the short regions pass in one block,
    // while 256 cuts a range of 600 samples into 256, 256 and 88.
    unsigned maxBlock = 8192;
    unsigned GetMaxBlockSize() override { return maxBlock; }
};

// Audio in memory whose samples are known from their position alone.
class MemorySource : public DSPTest::MemoryRenderSource {
public:
    MemorySource(unsigned channels, uint64_t length) : MemoryRenderSource(Make(channels, length)) {}

    // The values lie between 0.25 and about 1.24, so a sample that was lost or zeroed shows up.
    // Neighbouring samples and the two channels differ, which exposes a shift or a swap: channel 1
    // at n = 10 gives 73 / 101 + 0.25, about 0.973. The pattern repeats after 101 samples.
    static float Original(unsigned channel, uint64_t n)
    {
        return 0.25f + static_cast<float>((n * 7 + channel * 3) % 101) / 101.0f;
    }

private:
    // Static because it runs while the base class is still being constructed, before there is an
    // object to call it on.
    static std::vector<std::vector<float>> Make(unsigned channels, uint64_t length)
    {
        std::vector<std::vector<float>> audio(channels, std::vector<float>(length));
        for (unsigned c = 0; c < channels; ++c) {
            for (uint64_t n = 0; n < length; ++n)
                audio[c][n] = Original(c, n);
        }
        return audio;
    }
};

// One entry is added per ProcessInPlace call, so the number of entries is the number of blocks.
// The markers and the position are copied during the block because the element no longer reports
// them once the render is over.
struct Seen {
    unsigned frames;
    DSP::StreamMarker a;
    DSP::StreamMarker b;
    DSP::RenderPosition position;
};

// Doubles the signal, late by `latency` samples; notes what it saw for each block.
class Doubler : public DSPTest::PlainElement {
public:
    Doubler(DSP::ElementHost* host, unsigned latency = 0, bool modifies = true)
        : PlainElement(host, "Doubler", kRate), latency_(latency), modifies_(modifies),
          delay_(GetNumChannels(), std::vector<float>(latency, 0.0f))
    {
    }

    // Zero states no preference. The "whole blocks only" case sets 64 against a host limit of 256.
    unsigned preferredBlock = 0;
    // Decides which counter moves between two separate pieces: true leads to OnReset, false to
    // OnResetAdapters.
    bool resetsBetweenRegions = true;
    int resets = 0;
    int adapterResets = 0;
    std::vector<Seen> seen;
    std::vector<std::vector<float>> input;  // what reached the element, per channel

protected:
    unsigned DoGetLatency(int) override { return latency_; }
    bool ModifiesAudio() override { return modifies_; }
    unsigned DoGetPreferredBlockSize() override { return preferredBlock; }
    bool ResetsBetweenRegions() override { return resetsBetweenRegions; }
    // The ring index stays where it is. With the whole line zeroed, the output after a reset is
    // the same from any starting slot.
    void OnReset() override
    {
        ++resets;
        for (auto& line : delay_)
            std::fill(line.begin(), line.end(), 0.0f);
    }
    void OnResetAdapters() override { ++adapterResets; }
    void ProcessInPlace(unsigned frames, float* const* channels) override
    {
        seen.push_back({frames, GetStreamStart(), GetStreamEnd(), GetRenderPosition()});
        input.resize(GetNumChannels());
        for (unsigned c = 0; c < GetNumChannels(); ++c) {
            // The input is saved before the loop below overwrites the same buffer with the output.
            input[c].insert(input[c].end(), channels[c], channels[c] + frames);
            for (unsigned n = 0; n < frames; ++n) {
                float x = channels[c][n];
                // The swap stores the new sample and takes out the one put there latency_ samples
                // ago. With a latency of 37 the first 37 outputs are zero and output 37 is input
                // 0. Without latency the delay line is empty, so neither the index nor the modulo
                // may be evaluated.
                if (latency_ > 0) {
                    std::swap(x, delay_[c][position_[c]]);
                    position_[c] = (position_[c] + 1) % latency_;
                }
                // An element that claims not to modify audio leaves zeros here, so a render that
                // wrote its output back would be noticed in the source.
                channels[c][n] = modifies_ ? 2.0f * x : 0.0f;
            }
        }
    }

private:
    unsigned latency_;
    bool modifies_;
    std::vector<std::vector<float>> delay_;
    // One ring index for each channel, with room for two: an element with latency must not have
    // more channels than that.
    unsigned position_[2] = {0, 0};
};

// The weight of the unprocessed signal k samples into a fade-in, taken at the middle of each
// sample. For a fade of 4 the weights are about 0.962, 0.691, 0.309 and 0.038, and weights at
// mirrored positions add up to 1. The fade must be longer than zero.
float DryWeightIn(uint64_t k, uint64_t fade)
{
    return static_cast<float>(0.5 + 0.5 * std::cos((static_cast<double>(k) + 0.5) * std::numbers::pi / fade));
}

// What a doubling render of `range` with fades of F samples leaves at source sample n.
float Expected(uint64_t n, Range range, uint64_t fade, bool fadeIn, bool fadeOut, unsigned channel)
{
    const float x = MemorySource::Original(channel, n);
    // An empty range given as {1, 0} returns here for every n, since n < 1 or n > 0 holds. That
    // lets the same helper check a source that must stay untouched.
    if (n < range.first || n > range.last)
        return x;
    const uint64_t w = n - range.first;
    // Zero means fully processed. For the range 9750 .. 11249 with a fade of 500, w = 0 .. 499
    // fades in, 500 .. 999 is plainly doubled, and 1000 .. 1499 fades back towards the original.
    // With a flag off, that side stays doubled right up to the end of the range.
    float dry = 0.0f;
    if (fadeIn && w < fade)
        dry = DryWeightIn(w, fade);
    else if (fadeOut && w >= range.Length() - fade)
        dry = 1.0f - DryWeightIn(w - (range.Length() - fade), fade);
    return dry * x + (1.0f - dry) * 2.0f * x;
}

void ExpectRendered(const MemorySource& source, Range range, uint64_t fade, bool fadeIn, bool fadeOut)
{
    for (unsigned c = 0; c < source.audio.size(); ++c) {
        // The whole source is walked and not just the range, so a change outside the range fails
        // too.
        for (uint64_t n = 0; n < source.audio[c].size(); ++n) {
            const float expected = Expected(n, range, fade, fadeIn, fadeOut, c);
            if (std::abs(source.audio[c][n] - expected) > 1e-5f) {
                ADD_FAILURE() << "channel " << c << " sample " << n << ": " << source.audio[c][n] << " instead of "
                              << expected;
                // Stops at the first wrong sample, since a shifted render would otherwise report
                // thousands of failures.
                return;
            }
        }
    }
}

TEST(RegionRenderTest, FullBandRectangleIsProcessedWithRaisedCosineFades)
{
    // 1000 samples with a 100 ms fade at 48 kHz: the fade is half the region, 500 samples, and
    // the range reaches 250 samples out on either side.
    struct Case {
        const char* name;
        unsigned latency;
        unsigned maxBlock;
        unsigned preferredBlock;
    };
    // A latency of 300 is longer than a block of 256, so the first block of output comes entirely
    // from the empty delay line and holds nothing to write. The render has to carry the delay
    // across block borders.
    const Case cases[] = {
        {"one block", 0, 8192, 0},           {"latency", 37, 8192, 0},
        {"small blocks", 0, 256, 0},         {"small blocks with latency", 300, 256, 0},
        {"whole blocks only", 300, 256, 64},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RenderHost host;
        host.maxBlock = c.maxBlock;
        Doubler element(&host, c.latency);
        element.preferredBlock = c.preferredBlock;
        MemorySource source(2, 30000);
        source.region = Region::MakeRectangle(10000, 10999, 0, 24000, 100.0f);

        ASSERT_TRUE(element.ProcessRegion(source, 0));
        const Range range{9750, 11249};
        ExpectRendered(source, range, 500, true, true);
        // The sample comparison cannot see a write that puts back an unchanged value, so the
        // outermost written positions are checked on their own.
        EXPECT_EQ(source.firstWritten, range.first);
        EXPECT_EQ(source.lastWritten, range.last);
        EXPECT_EQ(source.messages, std::vector<std::string>{"Running Doubler"});
        EXPECT_EQ(source.blockSize, 32);
        EXPECT_TRUE(source.blockFlag);
        ASSERT_FALSE(source.progress.empty());
        EXPECT_EQ(source.progress.front(), 0.0);
        EXPECT_EQ(source.progress.back(), 1.0);
        // The position is valid only while a render is running.
        EXPECT_FALSE(element.GetRenderPosition().valid);
    }
}

TEST(RegionRenderTest, NoFadeWhereTheRegionMeetsTheSourceEdges)
{
    struct Case {
        const char* name;
        double x0, x1;
        Range range;
        bool fadeIn, fadeOut;
    };
    // Whether a side fades depends on where the region itself begins and ends, not on the clipped
    // range. A start at sample 1 with a reach of 250 is cut to 0 and yet fades in, while a start
    // at 0 does not.
    const Case cases[] = {
        {"starts at sample 0", 0, 999, {0, 1249}, false, true},
        {"reaches the end", 2000, 2999, {1750, 2999}, true, false},
        {"the whole source", 0, 2999, {0, 2999}, false, false},
        {"starts just after 0", 1, 1000, {0, 1250}, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RenderHost host;
        Doubler element(&host);
        MemorySource source(2, 3000);
        source.region = Region::MakeRectangle(c.x0, c.x1, 0, 24000, 100.0f);
        ASSERT_TRUE(element.ProcessRegion(source, 0));
        // The shorter of 100 ms and half the region. For 0 .. 999 that is min(4800, 1000 / 2) =
        // 500, so the range ends 250 samples past 999. The whole source gives 1500, which goes
        // unused because neither side fades.
        const uint64_t fade = std::min<uint64_t>(4800, (static_cast<uint64_t>(c.x1 - c.x0) + 1) / 2);
        ExpectRendered(source, c.range, fade, c.fadeIn, c.fadeOut);
    }
}

TEST(RegionRenderTest, AnAnalysisElementIsFedTheRegionAndWritesNothing)
{
    RenderHost host;
    host.maxBlock = 256;
    // The last argument makes this an element that reads the audio without changing it.
    Doubler element(&host, 0, false);
    MemorySource source(2, 3000);
    source.region = Region::MakeRectangle(1000, 1999, 0, 24000, 100.0f);
    ASSERT_TRUE(element.ProcessRegion(source, 0));
    EXPECT_EQ(source.writes, 0);
    ExpectRendered(source, {1, 0}, 0, false, false);
    // The time range itself, without the fade's reach.
    ASSERT_EQ(element.input.size(), 2u);
    // Four blocks of at most 256 samples add up to exactly the region. A fade's reach would have
    // brought 1500 samples, and with no latency there is no tail of zeros either.
    ASSERT_EQ(element.input[0].size(), 1000u);
    for (uint64_t n = 0; n < 1000; ++n)
        ASSERT_EQ(element.input[1][n], MemorySource::Original(1, 1000 + n)) << n;
}

TEST(RegionRenderTest, BlocksCarryMarkersAndTheRenderPosition)
{
    RenderHost host;
    host.maxBlock = 256;
    Doubler element(&host, 100);
    MemorySource source(2, 5000);
    // Range 1000 .. 1599 (no fade): 600 samples plus 100 of latency, in blocks of 256.
    source.region = Region::MakeRectangle(1000, 1599, 0, 24000);
    ASSERT_TRUE(element.ProcessRegion(source, 0));

    struct Block {
        unsigned frames;
        DSP::StreamMarker a, b;
        uint64_t position;
    };
    // 700 samples split into 256 + 256 + 188. The range ends after 600 samples, which is 600 - 512
    // = 88 into the third block, so its end marker sits there. The 100 samples behind it push the
    // delayed output out of the element.
    const Block expected[] = {
        {256, {0, true}, {0, false}, 1000},
        {256, {0, false}, {0, false}, 1256},
        {188, {0, false}, {88, true}, 1512},
    };
    ASSERT_EQ(element.seen.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(element.seen[i].frames, expected[i].frames);
        EXPECT_EQ(element.seen[i].a, expected[i].a);
        EXPECT_EQ(element.seen[i].b, expected[i].b);
        EXPECT_TRUE(element.seen[i].position.valid);
        EXPECT_TRUE(element.seen[i].position.advances);
        EXPECT_EQ(element.seen[i].position.samplePosition, expected[i].position);
    }
    // The markers and the position belong to the render and must be gone once it returns, or a
    // later real-time block would take itself for part of it.
    EXPECT_FALSE(element.GetRenderPosition().valid);
    EXPECT_FALSE(element.GetStreamStart().present);
    EXPECT_FALSE(element.GetStreamEnd().present);
    // Every input sample past the range is zero.
    for (size_t n = 600; n < element.input[0].size(); ++n)
        ASSERT_EQ(element.input[0][n], 0.0f) << n;
}

// Notes the side data each block was handed before it ran.
class SideDataElement : public DSPTest::PlainElement {
public:
    explicit SideDataElement(DSP::ElementHost* host) : PlainElement(host, "Side", kRate) {}

    // What one block found in the view it was handed, together with the block's own position and
    // length, so that the two can be compared.
    struct Block {
        uint64_t position;
        unsigned frames;
        unsigned sideChannels;
        unsigned sideFrames;
        float first;  // of each channel, its first and last side sample
        float last;
        float secondFirst;
    };
    std::vector<Block> blocks;
    int views = 0;

    void ProcessBufferView(DSP::MultichannelBufferView<float> sideData) override
    {
        ++views;
        // Held until the ProcessInPlace that follows, which reads the view and clears it. A block
        // that received no side data therefore records an empty view and not the one of the block
        // before.
        pending_ = sideData;
    }

protected:
    void ProcessInPlace(unsigned frames, float* const*) override
    {
        // The sample fields start at -1, a value the test's side data cannot contain since it is
        // made of positions from 1000 up. A field left unfilled is thus easy to tell apart.
        Block block{GetRenderPosition().samplePosition,
                    frames,
                    pending_.GetNumChannels(),
                    pending_.GetNumFrames(),
                    -1.0f,
                    -1.0f,
                    -1.0f};
        // An empty view has no first sample, and with zero frames the unsigned index
        // GetNumFrames() - 1 would wrap around.
        if (!pending_.IsEmpty()) {
            block.first = pending_.GetChannel(0)[0];
            block.last = pending_.GetChannel(0)[pending_.GetNumFrames() - 1];
            if (pending_.GetNumChannels() > 1)
                block.secondFirst = pending_.GetChannel(1)[0];
        }
        blocks.push_back(block);
        pending_.clear();
    }

private:
    DSP::MultichannelBufferView<float> pending_;
};

TEST(RegionRenderTest, EveryBlockIsHandedItsSideDataBeforeItRuns)
{
    RenderHost host;
    host.maxBlock = 256;
    SideDataElement element(&host);
    MemorySource source(2, 5000);
    source.region = Region::MakeRectangle(1000, 1599, 0, 24000);
    // Side sample j of a block at position p is p + j on channel 0 and 10000 more on channel 1.
    source.sideData = [](DSP::MultichannelBuffer& out, uint64_t position, unsigned count) {
        // The buffer may be longer than the block. Only the first count frames are filled, and the
        // element's view must still have the block's own length, as the last block with its 88
        // frames shows.
        ASSERT_LE(count, out.GetNumFrames());
        for (unsigned c = 0; c < out.GetNumChannels(); ++c) {
            for (unsigned j = 0; j < count; ++j)
                out.GetChannelPointers()[c][j] = static_cast<float>(position + j + 10000 * c);
        }
    };
    ASSERT_TRUE(element.ProcessRegion(source, 0));
    // The element has no latency, so 600 samples take blocks of 256, 256 and 88 with no tail after
    // the range.
    const uint64_t positions[] = {1000, 1256, 1512};
    const unsigned frames[] = {256, 256, 88};
    ASSERT_EQ(element.blocks.size(), std::size(positions));
    for (size_t i = 0; i < std::size(positions); ++i) {
        SCOPED_TRACE(i);
        const SideDataElement::Block& b = element.blocks[i];
        EXPECT_EQ(b.position, positions[i]);
        EXPECT_EQ(b.frames, frames[i]);
        EXPECT_EQ(b.sideChannels, 2u);
        EXPECT_EQ(b.sideFrames, frames[i]);
        EXPECT_EQ(b.first, static_cast<float>(positions[i]));
        // For the second block this is 1256 + 256 - 1 = 1511, which shows that the data follows
        // the block's position and does not start over.
        EXPECT_EQ(b.last, static_cast<float>(positions[i] + frames[i] - 1));
        EXPECT_EQ(b.secondFirst, static_cast<float>(positions[i] + 10000));
    }
}

TEST(RegionRenderTest, SideDataGoesOnlyWhereTheSourceHasItAndFitsAView)
{
    struct Case {
        const char* name;
        unsigned sideChannels;  // 0: the source has none
        bool result;
        int views;
    };
    // Three views means one for each block of the 600-sample range. 24 channels still fit and 25
    // do not.
    const Case cases[] = {
        {"no side data", 0, true, 0},
        {"one channel", 1, true, 3},
        {"as many channels as a view holds", 24, true, 3},
        // More than a view can carry: the render stops before the first block runs.
        {"more channels than a view holds", 25, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RenderHost host;
        host.maxBlock = 256;
        SideDataElement element(&host);
        MemorySource source(2, 5000);
        source.region = Region::MakeRectangle(1000, 1599, 0, 24000);
        if (c.sideChannels > 0) {
            // Replaces the buffer it is given, so the number of side channels is the source's
            // choice and need not match the element's two.
            source.sideData = [&](DSP::MultichannelBuffer& out, uint64_t, unsigned count) {
                out = DSP::MultichannelBuffer(c.sideChannels, count);
            };
        }
        EXPECT_EQ(element.ProcessRegion(source, 0), c.result);
        EXPECT_EQ(element.views, c.views);
        if (!c.result) {
            EXPECT_TRUE(element.blocks.empty());
            // UINT64_MAX is what the source holds as long as nothing has been written.
            EXPECT_EQ(source.firstWritten, UINT64_MAX);
        }
    }
}

TEST(RegionRenderTest, PiecesFartherApartThanThePaddingRenderOneAfterAnother)
{
    struct Case {
        const char* name;
        // The first rectangle ends at 999, so 1009 is a distance of 10 and 999 + 96010 is exactly
        // the padding, which still makes one piece. One sample more splits the region in two.
        double secondStart;
        bool modifies;
        bool resetsBetween;
        bool result;
        std::vector<std::string> messages;
        // Two pieces expect a single reset between them, with none ahead of the first or after the
        // last. Pieces that are joined expect no reset at all.
        int resets;
        int adapterResets;
    };
    // The padding is the latency (10) plus two seconds (96000 samples). Two rectangles in one
    // piece are no single rectangle: an element that changes the audio would need the mask.
    const Case cases[] = {
        {"10 apart", 1009, false, true, true, {"Running Doubler"}, 0, 0},
        {"a padding apart", 999 + 96010, false, true, true, {"Running Doubler"}, 0, 0},
        {"10 apart, changing the audio", 1009, true, true, false, {}, 0, 0},
        {"farther",
         999 + 96011,
         true,
         true,
         true,
         {"Running Doubler (region 1/2)", "Running Doubler (region 2/2)"},
         1,
         0},
        {"farther, adapters only",
         999 + 96011,
         true,
         false,
         true,
         {"Running Doubler (region 1/2)", "Running Doubler (region 2/2)"},
         0,
         1},
        {"farther, analysis only",
         999 + 96011,
         false,
         true,
         true,
         {"Running Doubler (region 1/2)", "Running Doubler (region 2/2)"},
         1,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RenderHost host;
        Doubler element(&host, 10, c.modifies);
        element.resetsBetweenRegions = c.resetsBetween;
        MemorySource source(2, 200000);
        source.region = Region::MakeRectangle(0, 999, 0, 24000);
        source.region->AddRectangle(c.secondStart, c.secondStart + 999, 0, 24000);
        ASSERT_EQ(element.ProcessRegion(source, 0), c.result);
        EXPECT_EQ(source.messages, c.messages);
        EXPECT_EQ(element.resets, c.resets);
        EXPECT_EQ(element.adapterResets, c.adapterResets);
        // A refused render may have reported no progress, and back() on an empty vector is
        // undefined.
        if (!c.result)
            continue;
        // Progress must not fall when the second piece begins, so both pieces have to share one
        // scale from 0 to 1.
        for (size_t i = 1; i < source.progress.size(); ++i)
            ASSERT_LE(source.progress[i - 1], source.progress[i]);
        EXPECT_EQ(source.progress.back(), 1.0);
    }
}

TEST(RegionRenderTest, TwoPiecesShareTheProgressByTheirLengthAndLatency)
{
    RenderHost host;
    Doubler element(&host, 1000);
    MemorySource source(2, 300000);
    source.region = Region::MakeRectangle(0, 2999, 0, 24000);  // 3000 samples
    // It starts 197001 samples after the first rectangle's end. That is more than the padding of
    // 1000 + 96000 = 97000, so it becomes a piece of its own.
    source.region->AddRectangle(200000, 200999, 0, 24000);     // 1000 samples
    ASSERT_TRUE(element.ProcessRegion(source, 0));
    // T = 2 x 1000 + 4000; the second piece starts at (3000 + 1000) / 6000.
    const double boundary = 4000.0 / 6000.0;
    ASSERT_EQ(source.progress.size(), 4u);  // one block each, then each piece's end
    EXPECT_DOUBLE_EQ(source.progress[0], 0.0);
    // The end of the first piece and the start of the second report the same value. Leaving out
    // the latency would give 3000 / 4000 = 0.75 here and not two thirds.
    EXPECT_DOUBLE_EQ(source.progress[1], boundary);
    EXPECT_DOUBLE_EQ(source.progress[2], boundary);
    EXPECT_DOUBLE_EQ(source.progress[3], 1.0);
}

TEST(RegionRenderTest, FailuresAndNothingToDo)
{
    struct Case {
        const char* name;
        std::shared_ptr<Region> region;
        unsigned selectionCount;
        // Zero-based index of the call that is to fail, or -1 for none. Read 0 is one of the edge
        // reads, while read 2 already belongs to the block loop.
        int cancelAt, refuseRead, refuseWrite;
        bool result;
        bool touchesSource;  // any read or write happened
    };
    auto bandSecond = Region::MakeRectangle(0, 999, 0, 24000);
    // The first rectangle alone could be rendered. The second lies 149001 samples away and needs a
    // band filter, so the availability of every piece has to be settled before the first one is
    // written.
    bandSecond->AddRectangle(150000, 150999, 100, 2000);
    auto triangle = std::make_shared<Region>();
    unsigned loop = 0;
    triangle->AddEdgeLoop({{1000, 0}, {2000, 0}, {1000, 24000}, {1000, 0}}, &loop);
    triangle->AddPolygon(loop);
    // Range 1000 .. 9999 with a fade of 480 samples reaches 240 further on both sides. Those 9480
    // samples need two blocks of at most 8192.
    const auto fullBand = [] { return Region::MakeRectangle(1000, 9999, 0, 24000, 10.0f); };

    // An empty selection counts as success with nothing to do, whereas a missing or an empty
    // region is a failure.
    const Case cases[] = {
        {"nothing selected", fullBand(), 0, -1, -1, -1, true, false},
        {"no region", nullptr, 1, -1, -1, -1, false, false},
        {"empty region", std::make_shared<Region>(), 1, -1, -1, -1, false, false},
        // A host without the band split and the filterbank: refused before any audio moves.
        {"band-limited rectangle", Region::MakeRectangle(1000, 9999, 100, 2000), 1, -1, -1, -1, false, false},
        {"polygon", triangle, 1, -1, -1, -1, false, false},
        {"band-limited second piece", bandSecond, 1, -1, -1, -1, false, false},
        {"cancelled", fullBand(), 1, 0, -1, -1, false, true},
        {"edge read refused", fullBand(), 1, -1, 0, -1, false, true},
        {"block read refused", fullBand(), 1, -1, 2, -1, false, true},
        {"write refused", fullBand(), 1, -1, -1, 0, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RenderHost host;
        Doubler element(&host);
        MemorySource source(2, 200000);
        source.region = c.region;
        source.selectionCount = c.selectionCount;
        source.cancelAtProgressCall = c.cancelAt;
        source.refuseReadCall = c.refuseRead;
        source.refuseWriteCall = c.refuseWrite;
        EXPECT_EQ(element.ProcessRegion(source, 0), c.result);
        // The cancelled case is stopped at its very first progress call and has still touched the
        // source, because the edges are read before that.
        EXPECT_EQ(source.reads + source.writes > 0, c.touchesSource);
        EXPECT_EQ(source.firstWritten, UINT64_MAX);  // no refused render changed a sample
        EXPECT_FALSE(element.GetRenderPosition().valid);
    }
}

TEST(RegionRenderTest, ARenderRunsQueuedCommandsAndCountsAsProcessing)
{
    RenderHost host;
    Doubler element(&host);
    host.busy = true;  // the post only queues
    bool ran = false;
    ASSERT_TRUE(element.PostCommand(new DSPTest::RanFlagCommand(ran)));
    EXPECT_FALSE(ran);
    // Uses up the reset that a new element accepts, so that a second one can reach it only after
    // some processing.
    element.Reset();
    EXPECT_EQ(element.resets, 1);

    MemorySource source(2, 1000);
    // No block runs when nothing is selected. The call must nevertheless run the queued command
    // and mark the element as having processed.
    source.selectionCount = 0;
    EXPECT_TRUE(element.ProcessRegion(source, 0));
    EXPECT_TRUE(ran);
    // The render counts as processing: the next reset reaches the element again.
    element.Reset();
    EXPECT_EQ(element.resets, 2);
    element.DrainCommands();
}

TEST(RegionRenderTest, ModeFollowsTheRegionShape)
{
    struct Case {
        const char* name;
        std::shared_ptr<Region> region;
        bool modifies;
        DSP::RegionRenderMode mode;
    };
    // Together these rectangles still span the full band, but they are two, so an element that
    // changes the audio must take the mask mode.
    auto two = Region::MakeRectangle(0, 10, 0, 24000);
    two->AddRectangle(20, 30, 0, 24000);
    // At 48 kHz the full band is 0 .. 24000 Hz, so a lower edge at 10 Hz is enough to need the
    // band mode. The analysis cases stay plain whatever the shape, since they have no output to
    // confine to the region.
    const Case cases[] = {
        {"full band", Region::MakeRectangle(0, 10, 0, 24000), true, DSP::RegionRenderMode::Plain},
        {"band", Region::MakeRectangle(0, 10, 10, 24000), true, DSP::RegionRenderMode::Band},
        {"two rectangles", two, true, DSP::RegionRenderMode::Mask},
        {"band, analysis only", Region::MakeRectangle(0, 10, 10, 24000), false, DSP::RegionRenderMode::Plain},
        {"two, analysis only", two, false, DSP::RegionRenderMode::Plain},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DSP::RegionRenderer::ChooseMode(*c.region, kRate, c.modifies), c.mode);
    }
    // Without the host's filters only the plain mode renders.
    EXPECT_TRUE(DSP::RegionRenderer::IsModeAvailable(DSP::RegionRenderMode::Plain, nullptr));
    // Both modes depend on what the host supplies, and the null pointer stands for a host that
    // supplies nothing.
    EXPECT_FALSE(DSP::RegionRenderer::IsModeAvailable(DSP::RegionRenderMode::Band, nullptr));
    EXPECT_FALSE(DSP::RegionRenderer::IsModeAvailable(DSP::RegionRenderMode::Mask, nullptr));
}

TEST(RegionRenderTest, RegionRangesReachAsFarAsTheFades)
{
    auto triangle = std::make_shared<Region>();
    unsigned loop = 0;
    triangle->AddEdgeLoop({{10000, 0}, {58000, 0}, {10000, 24000}, {10000, 0}}, &loop);
    triangle->AddPolygon(loop);
    triangle->SetFadeMs(10.0f);
    // The fade belongs to the region, so the rectangle added next gets it as well. Both are 1000
    // samples long and reach out by 250.
    auto twoPieces = Region::MakeRectangle(1000, 1999, 0, 24000, 100.0f);
    twoPieces->AddRectangle(150000, 150999, 0, 24000);

    struct Case {
        const char* name;
        std::shared_ptr<Region> region;
        uint64_t sourceLength;
        std::vector<Range> ranges;
    };
    // Clipping turns 100 - 250 into 0, and 1099 + 250 = 1349 into the last sample, 1199. A region
    // wholly past the source's end still yields one entry, the empty range {1, 0}.
    const Case cases[] = {
        {"rectangle without fade", Region::MakeRectangle(1000, 1999, 0, 24000), 10000, {{1000, 1999}}},
        // F = 500, reach 250.
        {"rectangle with fade", Region::MakeRectangle(10000, 10999, 0, 24000, 100.0f), 100000, {{9750, 11249}}},
        {"clipped at both ends", Region::MakeRectangle(100, 1099, 0, 24000, 100.0f), 1200, {{0, 1199}}},
        // F = 480; 0.05 s gives N = 2048 and a hop of 256; 4 x 480 / 256 = 7.5 rounds to 8;
        // reach = 256 x 10 / 4 = 640.
        {"polygon", triangle, 100000, {{9360, 58640}}},
        {"past the source", Region::MakeRectangle(5000, 5999, 0, 24000), 4000, {{1, 0}}},
        {"two pieces", twoPieces, 200000, {{750, 2249}, {149750, 151249}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RenderHost host;
        Doubler element(&host);
        // Starts with a stray entry to show that the call replaces the contents of the vector and
        // does not append to them.
        std::vector<Range> ranges{{7, 7}};
        element.GetRegionRanges(ranges, *c.region, c.sourceLength);
        EXPECT_EQ(ranges, c.ranges);
    }
}

TEST(RegionRenderTest, TransformSizeIsThePowerOfTwoThatHoldsTheCrossfade)
{
    struct Case {
        float seconds;
        uint64_t size;
    };
    // The result is a power of two near the crossfade, on either side of it: 0.05 s is 2400
    // samples and gives 2048, 0.001 s is 48 samples and gives 64. The smallest is 8, even for no
    // crossfade at all.
    const Case cases[] = {{0.0f, 8}, {0.0001f, 8}, {0.05f, 2048}, {0.001f, 64}, {2.0f, 131072}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(DSP::RegionRenderer::TransformSize(c.seconds, kRate), c.size);
    }
}

// A source that stops in its first block read until the test lets it go on.
class PausingSource : public MemorySource {
public:
    using MemorySource::MemorySource;
    // Guards paused and release, which the render thread and the test thread both use. The
    // condition variable announces changes to either one.
    std::mutex mutex;
    std::condition_variable changed;
    bool paused = false;
    bool release = false;

    bool Read(uint64_t position, unsigned count, float* const* channels) override
    {
        if (!messages.empty()) {  // past the edge reads: inside the block loop
            std::unique_lock lock(mutex);
            // The pause happens once, and later reads pass straight through.
            if (!paused) {
                paused = true;
                changed.notify_all();
                // Waiting gives up the mutex, so the test can take it to set release. The time
                // limit keeps a failed test from hanging, and the predicate ignores spurious
                // wakeups.
                changed.wait_for(lock, std::chrono::seconds(20), [&] { return release; });
            }
        }
        return MemorySource::Read(position, count, channels);
    }
};

// An element of the real-time path: allocation-free, it notes how far the render had come when
// its block ran.
class RealTimeElement : public DSPTest::PlainElement {
public:
    RealTimeElement(DSP::ElementHost* host, const Doubler& rendered)
        : PlainElement(host, "Real Time", kRate), rendered_(rendered)
    {
    }
    // These are atomic because they are written on the thread that runs the block and read by the
    // test.
    std::atomic<int> blocks{0};
    std::atomic<size_t> renderedBlocksBefore{0};
    std::atomic<bool> sawRenderPosition{false};

protected:
    void ProcessInPlace(unsigned, float* const*) override
    {
        // Inside the host's processing lock, as every rendered block is.
        renderedBlocksBefore = rendered_.seen.size();
        ++blocks;
        if (GetRenderPosition().valid)
            sawRenderPosition = true;
    }

private:
    // Its list of blocks is a plain vector that grows on the render's thread. It may be read here
    // only because the host's processing lock keeps the two apart.
    const Doubler& rendered_;
};

TEST(RegionRenderTest, RealTimeBlocksOfTheHostWaitUntilTheRenderEnds)
{
    RenderHost host;
    // Short blocks make the render take about ten of them for its 9480 samples, so plenty is left
    // to do when the first block read pauses.
    host.maxBlock = 1024;
    Doubler rendered(&host);
    RealTimeElement realTime(&host, rendered);
    PausingSource source(2, 20000);
    source.region = Region::MakeRectangle(1000, 9999, 0, 24000, 10.0f);

    // The async policy forces a thread of its own. A deferred call would not start before get(),
    // and the wait below would run into its time limit.
    std::future<bool> render = std::async(std::launch::async, [&] { return rendered.ProcessRegion(source, 0); });
    {
        std::unique_lock lock(source.mutex);
        ASSERT_TRUE(source.changed.wait_for(lock, std::chrono::seconds(20), [&] { return source.paused; }));
    }
    // A block of another element of the same host, on its own thread, while the render is
    // inside its source's read: it must not run before the render has ended.
    std::vector<float> left(64, 1.0f), right(64, 1.0f);
    float* channels[] = {left.data(), right.data()};
    std::future<size_t> block = std::async(std::launch::async, [&] {
        // Created on the block's own thread right around Process, so that a block which has to
        // wait is also held to zero allocations.
        TestSupport::AllocationCounter counter;
        realTime.Process(64, channels);
        return counter.Count();
    });
    // A block that nothing held back would finish well within 200 ms. A very slow machine could at
    // worst hide a failure and not cause one.
    const bool ranDuringRender = block.wait_for(std::chrono::milliseconds(200)) == std::future_status::ready;
    {
        // The flag changes under the mutex, so the change cannot slip in between the reader's
        // check of the predicate and its going to sleep.
        std::lock_guard lock(source.mutex);
        source.release = true;
    }
    source.changed.notify_all();
    EXPECT_FALSE(ranDuringRender);
    // Waits for the render to end, which is what allows its list of blocks to be read below.
    EXPECT_TRUE(render.get());
    EXPECT_EQ(block.get(), 0u);
    EXPECT_EQ(realTime.blocks, 1);
    // Every rendered block came before the real-time one: none ran in between.
    EXPECT_GT(rendered.seen.size(), 1u);
    EXPECT_EQ(realTime.renderedBlocksBefore, rendered.seen.size());
    EXPECT_FALSE(realTime.sawRenderPosition);
}

TEST(ReadaheadCacheTest, ReadsTheSourceInChunks)
{
    MemorySource source(2, 100000);
    DSP::ReadaheadCache cache(source, 2, 65536, 100000);
    // Large enough for the longest request in the table, 70000 samples, even though that one is
    // refused.
    std::vector<float> left(70000), right(70000);
    float* out[] = {left.data(), right.data()};

    struct Step {
        uint64_t first;
        unsigned count;
        bool ok;
        // The count runs on from step to step, because the steps share one cache and depend on the
        // chunk their predecessor left.
        int reads;  // source reads so far
    };
    // The first read loads 0 .. 65535, and the third ends exactly on 65535, so it needs no reload.
    // 64999 lies one sample before the chunk that starts at 65000 and forces one. 70000 samples
    // exceed a chunk and fail after a load, while a request at the source's end fails without one.
    const Step steps[] = {
        {0, 1000, true, 1},
        {1000, 8192, true, 1},
        {65000, 536, true, 1},
        // Starts inside the chunk but ends past it: the chunk is reloaded from 65000.
        {65000, 600, true, 2},
        {64999, 1, true, 3},
        // The last chunk is short: what lies past the source's end cannot be read.
        {99990, 20, false, 4},
        {100000, 1, false, 4},
        {0, 70000, false, 5},
        {0, 0, true, 5},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.first);
        EXPECT_EQ(cache.Read(s.first, s.count, out), s.ok);
        EXPECT_EQ(source.reads, s.reads);
        if (s.ok && s.count > 0) {
            EXPECT_EQ(left[0], MemorySource::Original(0, s.first));
            EXPECT_EQ(right[s.count - 1], MemorySource::Original(1, s.first + s.count - 1));
        }
    }
    // The second and third steps are the hits. The empty request succeeds but is not counted.
    EXPECT_EQ(cache.GetHits(), 2u);
}

}  // namespace
