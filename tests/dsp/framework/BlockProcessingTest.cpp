/*
 * Runs small elements through Process and compares their samples, recorded pieces and logs with
 * values worked out by hand. Probe multiplies its input by a gain and reports a latency it does
 * not apply; with a gain of 0 the output is the dry signal times its fade weight, which makes the
 * crossfade directly readable. Signals that count 1, 2, 3 show a delay in the sample values
 * themselves. Later tests nest elements in parents, cut the same signal into random blocks, and
 * count allocations during processing. State carries over between calls to Process, so tests call
 * Reset where they need a defined start.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <memory>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "dsp/framework/DSPCommand.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/TestElementHost.h"

namespace {

using DSP::StreamMarker;
using DSPTest::TestHost;
using State = DSP::CrossfadeRamp::State;

// A host whose largest block the test chooses.
class SizedHost : public TestHost {
public:
    explicit SizedHost(unsigned maxBlock) : maxBlock_(maxBlock) {}
    unsigned GetMaxBlockSize() override { return maxBlock_; }

private:
    unsigned maxBlock_;
};

// Multiplies its input by `gain` (in place), delays nothing itself but reports `latency`, and
// notes what it was given.
class Probe : public DSP::ElementImpl {
public:
    // At the default rate of 1000 Hz a millisecond is one sample, so a fade of 0.008 s lasts 8
    // samples. Config 0 makes the element mono and the default 1 makes it stereo; a test that uses
    // RunMono has to pass 0 or accept one channel pointer.
    Probe(DSP::ElementHost* host, float rate = 1000.0f, DSP::ChannelConfig config = 1, Settings settings = {})
        : DSP::ElementImpl(host, "Probe", rate, config, settings)
    {
    }

    float gain = 1.0f;
    // Reported but never applied to the samples: it sets the delay of the dry signal, which a test
    // can then see apart from the processing.
    unsigned latency = 0;
    // Decides how long the dry lines are: 16 gives lines of 17 samples, enough for delays of 0 to
    // 16.
    unsigned maxLatency = 16;
    bool active = true;
    bool modifies = true;
    int resets = 0;
    // When false, the vectors below stay empty; the long random runs switch it off.
    bool record = true;
    std::vector<unsigned> pieces;
    std::vector<unsigned> offsets;
    std::vector<bool> secondChannelGiven;
    std::vector<float> processedSeen;
    std::vector<float> drySeen;

    bool IsActive(int) override { return active; }
    // Keeps the first channel alone, as the other hook does, so entry i of either vector belongs
    // to frame i of the whole run.
    void OnProcessedAudio(unsigned frames, float* const* channels) override
    {
        if (record)
            processedSeen.insert(processedSeen.end(), channels[0], channels[0] + frames);
    }
    void OnDryAudio(unsigned frames, float* const* channels) override
    {
        if (record)
            drySeen.insert(drySeen.end(), channels[0], channels[0] + frames);
    }

protected:
    unsigned DoGetLatency(int) override { return latency; }
    unsigned DoGetMaxLatency() override { return maxLatency; }
    bool ModifiesAudio() override { return modifies; }
    void OnReset() override { ++resets; }
    void ProcessInPlace(unsigned frames, float* const* channels) override
    {
        if (record) {
            pieces.push_back(frames);
            // Read while the piece is being processed, so it is the offset the host holds for this
            // piece.
            offsets.push_back(GetHost()->GetSubBlockOffset());
            secondChannelGiven.push_back(GetNumChannels() > 1 && channels[1] != nullptr);
        }
        for (unsigned c = 0; c < GetNumChannels(); ++c) {
            // A stereo element may be handed a null second channel, which must be skipped and not
            // dereferenced.
            if (channels[c] == nullptr)
                continue;
            for (unsigned i = 0; i < frames; ++i)
                channels[c][i] *= gain;
        }
    }
};

// 1, 2, 3, ...
std::vector<float> Counting(size_t count)
{
    std::vector<float> samples(count);
    // Starting at 1 keeps silence distinct from the first sample. A value also tells its delay: 5
    // sits at index 4, so finding it at index 7 means 3 samples late.
    for (size_t i = 0; i < count; ++i)
        samples[i] = static_cast<float>(i + 1);
    return samples;
}

// Runs a mono signal through `element` in host blocks of `block` frames (the last one shorter)
// and answers the output.
std::vector<float> RunMono(DSP::ElementImpl& element, std::vector<float> signal, unsigned block)
{
    for (size_t at = 0; at < signal.size(); at += block) {
        // The last block takes what is left: 2000 samples in blocks of 7 make 285 full calls and
        // one of 5 frames.
        const auto frames = static_cast<unsigned>(std::min<size_t>(block, signal.size() - at));
        float* channels[] = {signal.data() + at};
        element.Process(frames, channels);
    }
    // The signal came in by value and was processed in place, so the caller's vector still holds
    // the input to compare with.
    return signal;
}

TEST(BlockProcessingTest, AHostBlockLongerThanTheLargestComesInPiecesAndMovesTheSubBlockOffset)
{
    SizedHost host(256);
    Probe element(&host);
    std::vector<float> left(1024), right(1024);
    float* channels[] = {left.data(), right.data()};
    element.Process(1024, channels);
    EXPECT_EQ(element.pieces, (std::vector<unsigned>{256, 256, 256, 256}));
    EXPECT_EQ(element.offsets, (std::vector<unsigned>{0, 256, 512, 768}));
    // The offset is left at the number of frames processed and does not go back to 0 after the
    // last piece.
    EXPECT_EQ(host.GetSubBlockOffset(), 1024u);
}

TEST(BlockProcessingTest, AFixedBlockSizeDelaysTheElementsOutputByOneBlockLessAFrame)
{
    struct Case {
        const char* name;
        unsigned blockSize;
        unsigned hostBlock;
    };
    const Case cases[] = {
        {"N 4, one frame per call", 4, 1},
        {"N 4, uneven host blocks", 4, 7},
        {"N 64, host blocks of 256", 64, 256},
        {"N 512, host blocks of 100", 512, 100},
        // Longer than the host's largest block, which the FIFOs were sized for.
        {"N 64, host blocks of 700", 64, 700},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SizedHost host(256);
        Probe element(&host, 1000.0f, 0);
        element.gain = 2.0f;
        element.ResizeFixedBlockAdapters(c.blockSize);
        element.SetFixedBlockSize(c.blockSize);
        const std::vector<float> input = Counting(2000);
        const std::vector<float> output = RunMono(element, input, c.hostBlock);
        // The call that brings the Nth frame completes the block and can already hand out its
        // first sample, so the delay is N - 1. With N = 4, output 3 is 2 * input 0 = 2, and
        // outputs 0 to 2 are silent.
        const unsigned delay = c.blockSize - 1;
        for (size_t i = 0; i < input.size(); ++i)
            ASSERT_EQ(output[i], i >= delay ? 2.0f * input[i - delay] : 0.0f) << i;
        // The element must see whole blocks alone. With N = 64, the 2000 samples make 31 blocks,
        // and the last 16 frames stay waiting.
        for (unsigned frames : element.pieces)
            ASSERT_EQ(frames, c.blockSize);
    }
}

TEST(BlockProcessingTest, FedOneFramePerCallAFixedBlockElementFirstRunsOnTheFourthCall)
{
    TestHost host;
    Probe element(&host, 1000.0f, 0);
    element.SetFixedBlockSize(4);
    std::vector<size_t> piecesAfterCall;
    std::vector<float> outputs;
    for (int call = 1; call <= 5; ++call) {
        // The same variable carries the input in and the output back, so it has to be pushed to
        // the outputs after the call.
        float sample = static_cast<float>(call);
        float* channels[] = {&sample};
        element.Process(1, channels);
        piecesAfterCall.push_back(element.pieces.size());
        outputs.push_back(sample);
    }
    // The count rises during the fourth call, and that same call already returns sample 1; the
    // fifth returns sample 2 without another run.
    EXPECT_EQ(piecesAfterCall, (std::vector<size_t>{0, 0, 0, 1, 1}));
    EXPECT_EQ(outputs, (std::vector<float>{0, 0, 0, 1, 2}));
}

TEST(BlockProcessingTest, AnAnalysisElementWithAFixedBlockSizeLeavesTheHostBufferUnchanged)
{
    TestHost host;
    Probe element(&host);
    element.modifies = false;
    // A gain of 0 would silence the host's buffers if the element worked in them or its result
    // were written back, so unchanged buffers prove that neither happened.
    element.gain = 0.0f;
    element.SetFixedBlockSize(32);
    const std::vector<float> input = Counting(300);
    std::vector<float> left = input, right = input;
    for (unsigned at = 0; at < 300; at += 50) {
        float* channels[] = {left.data() + at, right.data() + at};
        element.Process(50, channels);
    }
    EXPECT_EQ(left, input);
    EXPECT_EQ(right, input);
    // Six calls of 50 frames bring 300, which is 9 whole blocks of 32; the remaining 12 frames
    // never reach the element.
    EXPECT_EQ(element.pieces.size(), 300u / 32);
}

TEST(BlockProcessingTest, AStereoElementGivenNoSecondChannelIsFedAsMono)
{
    struct Case {
        const char* name;
        unsigned blockSize;
        bool crossfade;
    };
    const Case cases[] = {
        {"pass-through", 0, false}, {"fixed blocks", 8, false}, {"fixed blocks with the crossfade", 8, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestHost host;
        Probe element(&host);
        element.gain = 3.0f;
        element.SetFixedBlockSize(c.blockSize);
        element.SetCrossfadeEnabled(c.crossfade);
        element.Reset();
        const std::vector<float> input = Counting(64);
        std::vector<float> left = input;
        // The element is stereo by its config, yet its second pointer is null, and that null must
        // arrive at the element unchanged on each path.
        float* channels[] = {left.data(), nullptr};
        element.Process(64, channels);
        ASSERT_FALSE(element.pieces.empty());
        for (bool given : element.secondChannelGiven)
            EXPECT_FALSE(given);
        // In fixed blocks of 8 the first output comes at index 7 and is 3 * 1 = 3; without fixed
        // blocks it comes at index 0.
        const unsigned delay = c.blockSize > 0 ? c.blockSize - 1 : 0;
        for (size_t i = 0; i < input.size(); ++i)
            ASSERT_EQ(left[i], i >= delay ? 3.0f * input[i - delay] : 0.0f) << i;
    }
}

TEST(BlockProcessingTest, TurningInactiveFadesFromProcessedToTheLatencyAlignedDrySignal)
{
    // A ramp of 8 samples (1000 Hz, 8 ms); the element silences its input, so the output is the
    // dry weight times the dry signal, which is the input delayed by the reported latency.
    TestHost host;
    Probe element(&host, 1000.0f, 0, {0.008f, 0, 0, 1, false});
    element.gain = 0.0f;
    element.latency = 3;
    element.SetCrossfadeEnabled(true);
    element.Reset();
    const std::vector<float> input = Counting(40);
    // A first block while active is needed, because a change of activity before anything was
    // processed would switch at once and not fade.
    std::vector<float> output = RunMono(element, std::vector<float>(input.begin(), input.begin() + 10), 10);
    EXPECT_EQ(output, std::vector<float>(10, 0.0f)) << "active: the processed signal";

    element.active = false;
    std::vector<float> rest(input.begin() + 10, input.end());
    // Blocks of 6 split the fade of 8 samples over two calls, so the ramp's position has to carry
    // over.
    rest = RunMono(element, rest, 6);
    output.insert(output.end(), rest.begin(), rest.end());
    const std::vector<float>& table = element.GetCrossfadeRamp().GetTable();
    ASSERT_EQ(table.size(), 8u);
    for (size_t i = 10; i < 40; ++i) {
        // The reported latency of 3 shifts the dry signal: output 10 is weighted on input 7, whose
        // value is 8.
        const float dry = input[i - 3];
        // Samples 10 to 17 take the eight table entries, and from sample 18 on the dry signal has
        // its full weight.
        const float weight = i - 10 < 8 ? table[i - 10] : 1.0f;
        ASSERT_FLOAT_EQ(output[i], weight * dry) << i;
    }
    EXPECT_EQ(element.GetCrossfadeRamp().GetState(), State::Dry);
    // The hooks saw the processed block and the dry copy before the fade.
    ASSERT_EQ(element.drySeen.size(), 40u);
    // The hooks are called for all 40 frames, before the fade starts and after the ramp has
    // reached Dry. The dry copy at 39 is input 36, the value 37, already delayed but not yet
    // weighted.
    EXPECT_EQ(element.drySeen[39], input[36]);
    EXPECT_EQ(element.processedSeen[39], 0.0f);
}

// The dry side is taken before the element processes in place, so that it is there whenever the
// activity changes: between blocks, or inside the element's own block (an element that bypasses
// itself while it processes). An element without latency has dry lines of one sample, whose copy
// takes a shorter path than lines that can delay: both fade to the block's own input.
TEST(BlockProcessingTest, AnActivityChangeFadesToTheBlocksOwnInputWhereverItHappens)
{
    // Turns itself inactive at the end of a chosen block, after its samples are already
    // overwritten. The dry signal for that block can then come only from a copy made before the
    // processing.
    class SelfBypassing : public Probe {
    public:
        using Probe::Probe;
        // Counted from 0, so 2 means the third block, and -1 never matches.
        int bypassInBlock = -1;
        int blocks = 0;

    protected:
        void ProcessInPlace(unsigned frames, float* const* channels) override
        {
            Probe::ProcessInPlace(frames, channels);
            if (blocks++ == bypassInBlock)
                active = false;
        }
    };
    struct Case {
        const char* name;
        unsigned maxLatency;
        bool insideTheBlock;
    };
    const Case cases[] = {
        {"one-sample lines, between blocks", 0, false},
        {"one-sample lines, inside the block", 0, true},
        {"delaying lines, between blocks", 16, false},
        {"delaying lines, inside the block", 16, true},
    };
    constexpr unsigned kBlock = 5;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestHost host;
        // A ramp of 8 samples; the element silences its input, so the output is the dry weight
        // times the dry signal.
        SelfBypassing element(&host, 1000.0f, 0, {0.008f, 0, 0, 1, false});
        element.gain = 0.0f;
        element.maxLatency = c.maxLatency;
        element.SetCrossfadeEnabled(true);
        element.Reset();
        // With a maximum latency of 0 the lines hold one sample and pass the signal through; with
        // 16 they can delay. The check makes sure each case really takes the path it is named for.
        ASSERT_EQ(element.GetDryDelayLines(0).front().PassesThrough(), c.maxLatency == 0);
        const std::vector<float> input = Counting(40);
        std::vector<float> signal = input;
        for (unsigned at = 0; at < signal.size(); at += kBlock) {
            // The fade starts with the third block either way.
            if (!c.insideTheBlock && at == 2 * kBlock)
                element.active = false;
            element.bypassInBlock = c.insideTheBlock ? 2 : -1;
            float* channels[] = {signal.data() + at};
            element.Process(kBlock, channels);
        }
        const std::vector<float>& table = element.GetCrossfadeRamp().GetTable();
        for (size_t i = 0; i < input.size(); ++i) {
            const size_t start = 2 * kBlock;
            // The fade starts at sample 10, the third block of 5, and its 8 steps end at sample 17
            // in the middle of the fourth. Latency is 0, so the dry signal is the input at the
            // same index.
            const float weight = i < start ? 0.0f : i - start < table.size() ? table[i - start] : 1.0f;
            ASSERT_FLOAT_EQ(signal[i], weight * input[i]) << i;
        }
        EXPECT_EQ(element.GetCrossfadeRamp().GetState(), State::Dry);
        EXPECT_EQ(element.drySeen, input);
    }
}

TEST(BlockProcessingTest, TurningActiveMidFadeKeepsTheGainContinuous)
{
    TestHost host;
    Probe element(&host, 1000.0f, 0, {0.032f, 0, 0, 1, false});
    element.gain = 0.0f;
    element.SetCrossfadeEnabled(true);
    element.Reset();
    // One active block has to come first, or the change below would switch without a fade.
    RunMono(element, std::vector<float>(4, 1.0f), 4);
    element.active = false;
    // The input is a constant 1 and the element silences it, so each output sample is the dry
    // weight itself. Ten samples into a ramp of 32 the fade is still under way.
    std::vector<float> weights = RunMono(element, std::vector<float>(10, 1.0f), 10);
    EXPECT_TRUE(element.GetCrossfadeRamp().IsRunning());
    element.active = true;
    // Forty samples are more than a full ramp of 32, so the way back is certain to finish,
    // wherever it started.
    const std::vector<float> back = RunMono(element, std::vector<float>(40, 1.0f), 5);
    weights.insert(weights.end(), back.begin(), back.end());
    // The largest step allowed between two neighbouring weights, about 0.147 for 32 samples. A
    // ramp that restarted from an end, and not from its present weight, would jump by more than
    // one step of the curve.
    const float steepest = static_cast<float>(3.0 * M_PI / (2.0 * 32));
    for (size_t i = 1; i < weights.size(); ++i)
        ASSERT_LE(std::fabs(weights[i] - weights[i - 1]), steepest) << i;
    // A weight of 0 means the processed signal is back alone, and the ramp is Idle and not merely
    // near its end.
    EXPECT_EQ(weights.back(), 0.0f);
    EXPECT_EQ(element.GetCrossfadeRamp().GetState(), State::Idle);
}

// A new element has played nothing processed either: like a reset one, it switches at once when
// it is made inactive before its first block (a session restored bypassed).
TEST(BlockProcessingTest, OnlyTheFirstBlockAfterAResetOrTheConstructionSwitchesWithoutAFade)
{
    struct Case {
        const char* name;
        bool reset;
        bool blockBeforeTheChange;
        // The dry weight of the first sample after the change: 1 when the element switches at
        // once, 0 when a fade begins, since the fade starts from the processed signal.
        float firstWeight;
    };
    const Case cases[] = {
        {"first block after the reset", true, false, 1.0f},
        {"a later block", true, true, 0.0f},
        {"first block of a new element", false, false, 1.0f},
        {"a later block of a new element", false, true, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestHost host;
        Probe element(&host, 1000.0f, 0, {0.016f, 0, 0, 1, false});
        element.gain = 0.0f;
        element.SetCrossfadeEnabled(true);
        if (c.reset)
            element.Reset();
        if (c.blockBeforeTheChange)
            RunMono(element, std::vector<float>(4, 1.0f), 4);
        element.active = false;
        const std::vector<float> weights = RunMono(element, std::vector<float>(4, 1.0f), 4);
        EXPECT_EQ(weights[0], c.firstWeight);
        // Four samples are a quarter of the 16-sample ramp, so a fade that did begin is still
        // running here.
        EXPECT_EQ(element.GetCrossfadeRamp().IsRunning(), c.blockBeforeTheChange);
    }
}

TEST(BlockProcessingTest, AResetSnapsTheRampToTheActivityAndSilencesTheDryHistory)
{
    TestHost host;
    Probe element(&host, 1000.0f, 0, {0.016f, 0, 0, 1, false});
    element.gain = 0.0f;
    element.latency = 2;
    element.SetCrossfadeEnabled(true);
    element.Reset();
    RunMono(element, Counting(8), 8);
    element.active = false;
    // Puts 4 of the 16 ramp samples behind it and leaves the values 3 and 4 as the newest in the
    // dry line, which the reset then has to clear.
    RunMono(element, Counting(4), 4);
    ASSERT_TRUE(element.GetCrossfadeRamp().IsRunning());

    element.Reset();
    EXPECT_EQ(element.GetCrossfadeRamp().GetState(), State::Dry);
    EXPECT_FALSE(element.GetCrossfadeRamp().IsRunning());
    // The delay is in place right after the reset, before any new block has run.
    EXPECT_EQ(element.GetDryDelayLines(0)[0].GetDelay(), 2u);
    // Dry at once and 2 samples late: the line gives two zeros where the old 3 and 4 would
    // otherwise come out.
    EXPECT_EQ(RunMono(element, Counting(4), 4), (std::vector<float>{0, 0, 1, 2}));
}

TEST(BlockProcessingTest, WithoutAudioTheCallStillRunsCommandsAndFollowsTheActivity)
{
    TestHost host;
    Probe element(&host);
    element.SetCrossfadeEnabled(true);
    element.Reset();
    float left[4] = {}, right[4] = {};
    float* channels[] = {left, right};
    // Something must have been processed, so that the change of activity below starts a fade and
    // does not just switch.
    element.Process(4, channels);
    const size_t pieces = element.pieces.size();

    host.busy = true;
    bool ran = false;
    element.PostCommand(new DSPTest::RanFlagCommand(ran));
    element.active = false;
    // The channels are valid but there are no frames: the command and the new activity must be
    // taken up all the same, without a call to the element's processing.
    element.Process(0, channels);
    EXPECT_TRUE(ran);
    EXPECT_EQ(element.pieces.size(), pieces) << "nothing processed";
    EXPECT_TRUE(element.GetCrossfadeRamp().GetBypassTarget());
    // The fade is started though no sample has moved it on.
    EXPECT_EQ(element.GetCrossfadeRamp().GetState(), State::FadingToDry);
    element.active = true;
    // With no frames even the channel table may be null; the call still notes that the element is
    // active again.
    element.ProcessInput(0, 0, nullptr);
    EXPECT_FALSE(element.GetCrossfadeRamp().GetBypassTarget());
    host.busy = false;
    element.DrainCommands();
}

TEST(BlockProcessingTest, TheDryLineFollowsTheLatencyAndIgnoresWhatItCannotHold)
{
    struct Case {
        const char* name;
        unsigned latency;
        unsigned expectedDelay;
    };
    // A line of 17 samples can delay by up to 16. A reported 17 does not fit, and the delay stays
    // at 0.
    const Case cases[] = {{"within the line", 9, 9}, {"the longest it holds", 16, 16}, {"too long", 17, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestHost host;
        Probe element(&host, 1000.0f, 0);
        element.SetCrossfadeEnabled(true);  // lines of maxLatency + 1 = 17 samples
        ASSERT_EQ(element.GetDryDelayLines(0).size(), 1u);
        EXPECT_EQ(element.GetDryDelayLines(0)[0].GetLength(), 17u);
        element.latency = c.latency;
        element.Reset();
        RunMono(element, Counting(64), 64);
        EXPECT_EQ(element.GetDryDelayLines(0)[0].GetDelay(), c.expectedDelay);
        // Input 20 has the value 21, so a delay of 9 shows 12 there, 16 shows 5, and the refused
        // 17 shows 21 itself.
        EXPECT_EQ(element.drySeen[20], 21.0f - static_cast<float>(c.expectedDelay));
    }
}

TEST(BlockProcessingTest, SideInputsAndSeparateOutputsReachTheElement)
{
    // One side-input bus and one side-output bus on a mono element: the element adds the side
    // input into the main channel and writes its negation to the side output.
    class Buses : public DSP::ElementImpl {
    public:
        // The two ones after the fade time ask for one side-input and one side-output bus.
        Buses(DSP::ElementHost* host) : DSP::ElementImpl(host, "Buses", 1000.0f, 0, {0.01f, 1, 1, 1, false}) {}
        std::vector<float> sideInput = std::vector<float>(16, 100.0f);
        std::vector<float> sideOutput = std::vector<float>(16, 0.0f);
        // Must stay declared after the two vectors, because members are initialised in order and
        // these take the vectors' addresses. Resizing a vector later would leave its pointer
        // dangling.
        float* sideIn[1] = {sideInput.data()};
        float* sideOut[1] = {sideOutput.data()};

    protected:
        float* const* GetExtraInputChannels() override { return sideIn; }
        float* const* GetExtraOutputChannels() override { return sideOut; }
        void ProcessInPlace(unsigned frames, float* const* channels) override
        {
            float* const* outputs = GetCurrentSideOutputs();
            ASSERT_NE(outputs, nullptr);
            // Without fixed blocks the main output is the main input's own buffer.
            for (unsigned i = 0; i < frames; ++i) {
                // Read into a local first: outputs[0] can be the same buffer as channels[0], and
                // the side output below still needs the value from before the write.
                const float x = channels[0][i];
                // Side inputs follow the main channels in the same table, so on a mono element the
                // side input is channel 1.
                outputs[0][i] = x + channels[1][i];
                outputs[1][i] = -x;
            }
        }
    };
    struct Case {
        const char* name;
        unsigned blockSize;
    };
    for (const Case& c : {Case{"pass-through", 0}, Case{"fixed blocks", 4}}) {
        SCOPED_TRACE(c.name);
        TestHost host;
        Buses element(&host);
        element.SetFixedBlockSize(c.blockSize);
        std::vector<float> main = Counting(16);
        std::vector<float> expectedMain(16), expectedSide(16);
        const unsigned delay = c.blockSize > 0 ? c.blockSize - 1 : 0;
        for (unsigned i = 0; i < 16; ++i) {
            // In blocks of 4, output 3 is 1 + 100 = 101 on the main channel and -1 on the side.
            // The side input is constant, so it adds the same 100 at any delay.
            expectedMain[i] = i >= delay ? static_cast<float>(i - delay + 1) + 100.0f : 0.0f;
            expectedSide[i] = i >= delay ? -static_cast<float>(i - delay + 1) : 0.0f;
        }
        float* channels[] = {main.data()};
        // A new stream position: the adapter keeps the block's markers, whichever path it took.
        host.BeginProcessingCall(std::nullopt, false, true);
        element.Process(16, channels);
        host.EndProcessingCall();
        EXPECT_EQ(main, expectedMain);
        EXPECT_EQ(element.sideOutput, expectedSide);
        const DSP::FixedBlockAdapter& adapter = element.GetAdapter(0);
        EXPECT_FALSE(adapter.IsInBlock());
        EXPECT_EQ(adapter.GetStreamStart(), (StreamMarker{0, true}));
        EXPECT_EQ(adapter.GetStreamEnd(), (StreamMarker{0, true}));
    }
}

TEST(BlockProcessingTest, MarkersRestartWithANewStreamPositionAndEndWithAReset)
{
    TestHost host;
    Probe element(&host);
    std::vector<float> left(8), right(8);
    float* channels[] = {left.data(), right.data()};
    element.Process(8, channels);
    // Without a new position announced by the host, a processed block leaves the marker in its
    // default state.
    EXPECT_EQ(element.GetStreamStart(), StreamMarker{});
    host.BeginProcessingCall(std::nullopt, false, true);
    element.Process(8, channels);
    host.EndProcessingCall();
    EXPECT_EQ(element.GetStreamStart(), (StreamMarker{0, true}));
    EXPECT_EQ(element.GetStreamEnd(), (StreamMarker{0, true}));
    // This block runs outside any processing call of the host, and the markers of the previous one
    // must survive it.
    element.Process(8, channels);
    EXPECT_EQ(element.GetStreamStart(), (StreamMarker{0, true})) << "kept until something resets them";
    element.ResetAdapters();
    EXPECT_EQ(element.GetStreamStart(), StreamMarker{});
    EXPECT_EQ(element.GetStreamEnd(), StreamMarker{});
}

// A host that is not the library's own host machinery: its lock, stream-position answer and
// sub-block offset are asked through the interface.
TEST(BlockProcessingTest, AHostOfAnotherKindIsAskedThroughItsInterface)
{
    // Answers the interface directly and counts or records what it is asked, so the test sees how
    // the framework behaves when it cannot rely on the library's own host.
    class OtherHost : public DSP::ElementHost {
    public:
        Atomic::CriticalSection lock{"Other host CritSec"};
        bool newStream = false;
        int lockAsked = 0;
        std::vector<unsigned> offsetsSet;

        bool IsBusy() override { return true; }
        Atomic::CriticalSection& GetProcessingLock() override
        {
            ++lockAsked;
            return lock;
        }
        bool IsNewStreamPosition() override { return newStream; }
        void NotifyLatencyChanged(int) override {}
        bool IsInitializing() override { return false; }
        bool IsOffProcessingThread() override { return false; }
        bool IsDirectAccessSafe() override { return false; }
        bool IsReconfiguring() override { return false; }
        void TrackCommand(DSP::Element*, DSP::DSPCommand*) override {}
        void UntrackCommand(DSP::Element*, DSP::DSPCommand*) override {}
        Util::TaskQueue* GetTaskQueue() override { return nullptr; }
        unsigned GetMaxBlockSize() override { return 256; }
        void SetSubBlockOffset(unsigned offset) override { offsetsSet.push_back(offset); }
        bool IsEditorOpen() override { return false; }
        void BeginParamGesture(DSP::Element*, const String&) override {}
        void EndParamGesture(DSP::Element*, const String&) override {}
        void NotifyParamValueChanged(DSP::Element*, const String&) override {}
        void ReserveProcessingMemory(uint32_t) override {}
        // Paired with the operator delete below: memory handed out here has to come back through
        // FreeProcessingMemory.
        void* AllocateProcessingMemory(uint32_t bytes) override { return ::operator new(bytes); }
        void FreeProcessingMemory(void* block, uint32_t) override { ::operator delete(block); }
        uint32_t GetUsedProcessingMemory() override { return 0; }
        void PrepareFFT(unsigned) override {}
        const VMath::RealFFTSetup* GetFFT(unsigned) override { return nullptr; }
        uint8_t* GetWorkBuffer() override { return nullptr; }
    };
    OtherHost host;
    Probe element(&host);
    element.gain = 2.0f;
    std::vector<float> left = Counting(600), right = Counting(600);
    float* channels[] = {left.data(), right.data()};
    // Building the element may have asked for the lock already; from here the count belongs to
    // Process.
    host.lockAsked = 0;
    element.Process(100, channels);
    EXPECT_EQ(element.GetStreamStart(), StreamMarker{});
    // A block that fits in one piece sets the offset once, to its start, and is not followed by a
    // closing value.
    EXPECT_EQ(host.offsetsSet, (std::vector<unsigned>{0}));
    EXPECT_EQ(host.lockAsked, 1);
    host.newStream = true;
    host.offsetsSet.clear();
    // Longer than the host's largest block: in pieces of 256, the offset following them.
    element.Process(500, channels);
    EXPECT_EQ(element.GetStreamStart(), (StreamMarker{0, true}));
    // In a block that is cut, the offset is 0 for the first piece and moves on after each one, to
    // 256 and then to the full 500.
    EXPECT_EQ(host.offsetsSet, (std::vector<unsigned>{0, 256, 500}));
    EXPECT_EQ(element.pieces, (std::vector<unsigned>{100, 256, 244}));
    // Sample 0 went through both calls, 1 * 2 * 2 = 4, while sample 599 lies beyond the 500 frames
    // of the longer one and keeps its value.
    EXPECT_EQ(left[0], 4.0f);
    EXPECT_EQ(left[599], 600.0f);
}

TEST(BlockProcessingTest, AValidRenderPositionMovesOnWithEveryPiece)
{
    struct Case {
        const char* name;
        bool valid;
        bool advances;
        uint64_t expected;
    };
    const Case cases[] = {
        {"valid", true, true, 1000 + 700}, {"invalid", false, true, 1000}, {"not advancing", true, false, 1000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SizedHost host(256);
        Probe element(&host);
        DSP::RenderPosition position;
        position.samplePosition = 1000;
        position.advances = c.advances;
        position.valid = c.valid;
        element.SetRenderPosition(position);
        std::vector<float> left(700), right(700);
        float* channels[] = {left.data(), right.data()};
        // Cut into 256, 256 and 188 frames, which together have to move the position by 700, from
        // 1000 to 1700.
        element.Process(700, channels);
        EXPECT_EQ(element.GetRenderPosition().samplePosition, c.expected);
    }
}

TEST(BlockProcessingTest, ASetupToMoreChannelsGivesTheCrossfadeALineForEach)
{
    class Flexible : public Probe {
    public:
        using Probe::Probe;
        // Lets the test set the element up for a channel config other than the one it was built
        // with.
        bool AcceptsSetup(float, DSP::ChannelConfig) override { return true; }
    };
    TestHost host;
    Flexible element(&host);
    element.gain = 0.0f;
    // Enabled while the element is still stereo, so the set-up that follows has to add dry lines
    // to a crossfade already in use.
    element.SetCrossfadeEnabled(true);
    element.Setup(1000.0f, 8);
    ASSERT_EQ(element.GetNumChannels(), 6u);
    EXPECT_EQ(element.GetDryDelayLines(0).size(), 6u);
    element.Reset();
    element.active = false;
    // The second reset makes the ramp take on the inactive state at once, so the whole block below
    // is dry and not partly faded.
    element.Reset();
    std::vector<std::vector<float>> buffers(6, Counting(32));
    std::vector<float*> channels;
    for (auto& buffer : buffers)
        channels.push_back(buffer.data());
    element.Process(32, channels.data());
    // The processed signal is silent at a gain of 0, so a full count on the last channel can come
    // only from its own dry line.
    EXPECT_EQ(buffers[5], Counting(32)) << "bypassed: the dry signal on every channel";
}

// The no-op element the allocation proofs run: the base processing throughout.
// A probe that runs a child probe inside its own processing, as a module runs its parts.
class Nest : public Probe {
public:
    Nest(DSP::ElementHost* host, Probe& child) : Probe(host, 1000.0f, 1, {0.016f, 0, 0, 1, false}), child_(child)
    {
        AddChild(&child_);
    }

protected:
    void ProcessInPlace(unsigned frames, float* const* channels) override
    {
        // The parent's gain is applied first and the child then works on the same buffers, so the
        // result is the product of both gains, and the parent's fade covers it as a whole.
        Probe::ProcessInPlace(frames, channels);
        child_.Process(frames, channels);
    }

private:
    // Held by reference, so the child has to outlive this element; a test declares it first.
    Probe& child_;
};

// A Probe with a side-input and a side-output bus: the side input (a constant) is added into the
// main channels, and the side output gets the main output halved. The frames it was given and the
// render position it saw are noted.
class BusProbe : public Probe {
public:
    explicit BusProbe(DSP::ElementHost* host) : Probe(host, 1000.0f, 1, {0.016f, 1, 1, 1, false}) {}
    std::vector<float> sideInput = std::vector<float>(16384, 0.25f);
    std::vector<float> sideOutput = std::vector<float>(16384, 0.0f);
    uint64_t framesSeen = 0;

protected:
    float* const* GetExtraInputChannels() override
    {
        // Both side channels may share one buffer because it is read and never written.
        sideIn_[0] = sideInput.data();
        sideIn_[1] = sideInput.data();
        return sideIn_;
    }
    float* const* GetExtraOutputChannels() override
    {
        sideOut_[0] = sideOutput.data();
        // The two side outputs split one vector into halves of 8192 frames, more than the longest
        // stretch of 6000 that the random test hands over in one call.
        sideOut_[1] = sideOutput.data() + sideOutput.size() / 2;
        return sideOut_;
    }
    void ProcessInPlace(unsigned frames, float* const* channels) override
    {
        Probe::ProcessInPlace(frames, channels);
        float* const* outputs = GetCurrentSideOutputs();
        ASSERT_NE(outputs, nullptr);
        const unsigned n = GetNumChannels();
        for (unsigned c = 0; c < n; ++c) {
            if (channels[c] == nullptr)
                continue;
            for (unsigned i = 0; i < frames; ++i) {
                // The table lists the main channels first and the side inputs after them, so the
                // side input of channel c is at n + c. A sample of 1 at a gain of 2 becomes 2.25
                // on the main channel and 1.125 on the side output.
                channels[c][i] += channels[n + c][i];
                if (outputs[n + c] != nullptr)
                    outputs[n + c][i] = channels[c][i] * 0.5f;
            }
        }
        framesSeen += frames;
        // Checked on each piece: the timing handed out for the sub-block must agree with the
        // element's own stream markers.
        EXPECT_EQ(GetSubBlockTiming(), (DSP::BlockTiming{GetStreamStart(), GetStreamEnd()}));
    }

private:
    float* sideIn_[2] = {};
    float* sideOut_[2] = {};
};

// Host blocks of any length between the same changes give the same samples as one block per
// stretch between changes: whatever the host cuts, the crossfade with its dry lines (of one
// sample and longer, their delays changing), fixed blocks in and below a faded element, side
// buses (host blocks longer than the largest cut in pieces, the others whole) and the adapter's
// analysis path continue exactly.
TEST(BlockProcessingTest, RandomHostBlocksGiveWhatOneBlockBetweenTheSameChangesGives)
{
    struct Case {
        const char* name;
        unsigned maxLatency;
        unsigned blockSize;
        bool crossfade;
        bool modifies;
        bool nested;
        bool buses = false;
    };
    const Case cases[] = {
        {"crossfade, lines of one sample", 0, 0, true, true, false},
        {"crossfade, latency changing on long lines", 40, 0, true, true, false},
        {"fixed blocks with the crossfade", 12, 8, true, true, false},
        {"fixed blocks analysing only", 0, 24, false, false, false},
        {"a child in fixed blocks inside a faded element", 20, 0, true, true, true},
        {"side buses with the crossfade, latency changing", 30, 0, true, true, false, true},
        {"side buses in fixed blocks", 0, 16, false, true, false, true},
    };
    constexpr size_t kFrames = 40000;
    struct Change {
        size_t at;
        bool active;
        unsigned latency;
        float gain;
    };
    // A fixed seed makes a failure repeatable. The generator runs on from case to case, so adding
    // or reordering cases changes the random numbers of the later ones.
    std::mt19937 random(111);
    std::vector<float> left(kFrames), right(kFrames);
    std::uniform_real_distribution<float> sample(-1.0f, 1.0f);
    for (size_t i = 0; i < kFrames; ++i) {
        left[i] = sample(random);
        right[i] = sample(random);
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Change> changes;
        for (size_t at = 0; at < kFrames;) {
            // The element is active about two times in three, the latency lies between 0 and the
            // case's maximum, and the gain is one of eight steps from 0.25 to 2.
            changes.push_back({at, random() % 3 != 0, static_cast<unsigned>(random() % (c.maxLatency + 1)),
                               0.25f + static_cast<float>(random() % 8) * 0.25f});
            at += 1 + random() % 6000;
        }
        std::vector<unsigned> blocks;
        // Between 1 and 4096 frames, so in the cut run the host never has to divide a block
        // further, whereas an uncut stretch of up to 6000 frames can exceed its limit.
        for (size_t i = 0; i < 64; ++i)
            blocks.push_back(1 + static_cast<unsigned>(random() % 4096));

        // Builds a new host and new elements for each run, so nothing carries over from the whole
        // run to the cut one. It must not draw random numbers, or the two runs would differ.
        const auto run = [&](bool cut) {
            SizedHost host(4096);
            // Declared ahead of the nest, which refers to it, and so destroyed after it.
            Probe child(&host, 1000.0f, 1);
            child.record = false;
            Nest nest(&host, child);
            Probe single(&host, 1000.0f, 1, {0.016f, 0, 0, 1, false});
            BusProbe buses(&host);
            Probe& element = c.nested ? nest : c.buses ? buses : single;
            Probe& fixed = c.nested ? child : single;
            element.record = false;
            element.maxLatency = c.maxLatency;
            element.modifies = c.modifies;
            fixed.SetFixedBlockSize(c.nested ? 16 : c.blockSize);
            element.SetCrossfadeEnabled(c.crossfade);
            element.Reset();
            std::vector<float> outLeft = left, outRight = right;
            size_t next = 0;
            for (size_t k = 0; k < changes.size(); ++k) {
                element.active = changes[k].active;
                element.latency = changes[k].latency;
                element.gain = changes[k].gain;
                // Moves against the parent's gain: at 0.5 the child gets 1.5 and the product is
                // 0.75, so a missing stage or a stale gain shows up in the samples.
                child.gain = 2.0f - changes[k].gain;
                const size_t end = k + 1 < changes.size() ? changes[k + 1].at : kFrames;
                for (size_t at = changes[k].at; at < end;) {
                    // The cut run takes the next length from the list, starting over at its end;
                    // the other run takes the whole stretch.
                    const size_t want = cut ? blocks[next++ % blocks.size()] : end - at;
                    // Clamped so that a block never reaches past a change: both runs must apply
                    // the settings at exactly the same sample.
                    const auto frames = static_cast<unsigned>(std::min(want, end - at));
                    float* channels[] = {outLeft.data() + at, outRight.data() + at};
                    element.Process(frames, channels);
                    at += frames;
                }
            }
            return std::tuple{outLeft, outRight, buses.framesSeen};
        };
        const auto whole = run(false);
        const auto cut = run(true);
        // Analysing leaves the host's samples alone; anything else changes them.
        EXPECT_EQ(std::get<0>(whole) == left, !c.modifies);
        // The blocks must make no difference at all, so the samples are compared for exact
        // equality and without a tolerance.
        EXPECT_TRUE(std::get<0>(whole) == std::get<0>(cut)) << "left";
        EXPECT_TRUE(std::get<1>(whole) == std::get<1>(cut)) << "right";
        EXPECT_EQ(std::get<2>(whole), std::get<2>(cut));
        if (c.buses) {
            EXPECT_EQ(std::get<2>(whole), c.blockSize > 0 ? kFrames / c.blockSize * c.blockSize : kFrames);
        }
    }
}

class NoOp : public DSP::ElementImpl {
public:
    explicit NoOp(DSP::ElementHost* host) : DSP::ElementImpl(host, "NoOp", 48000.0f, 1, {}) {}
    bool active = true;
    bool IsActive(int) override { return active; }
};

TEST(BlockProcessingTest, BlockProcessingAllocatesNothing)
{
    struct Case {
        const char* name;
        bool crossfade;
        unsigned blockSize;
        bool crossfadeEnabledDuringInitialisation;
    };
    const Case cases[] = {
        {"pass-through", false, 0, true},
        {"fixed block size", false, 64, true},
        {"crossfade", true, 0, true},
        {"crossfade and fixed block size", true, 64, true},
        // Enabling the crossfade once the host no longer takes reservations: the element's
        // construction reserved for it already.
        {"crossfade enabled after initialisation", true, 0, false},
        {"crossfade and fixed blocks enabled after initialisation", true, 512, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SizedHost host(1024);
        // The host takes memory reservations while it initialises, so the element is built and its
        // adapters are sized in this phase.
        host.SetInitializing(true);
        NoOp element(&host);
        // Sized for 512, the longest block any case chooses, so that setting the block size later
        // needs no larger adapter.
        element.ResizeFixedBlockAdapters(512);
        if (c.crossfadeEnabledDuringInitialisation)
            element.SetCrossfadeEnabled(c.crossfade);
        host.SetInitializing(false);
        if (!c.crossfadeEnabledDuringInitialisation)
            element.SetCrossfadeEnabled(c.crossfade);
        element.SetFixedBlockSize(c.blockSize);
        element.Reset();

        std::vector<float> left(3000, 0.5f), right(3000, 0.5f);
        float* channels[] = {left.data(), right.data()};
        // Created after the element and the buffers, so whatever is counted comes from the
        // processing, the changes of activity and the reset below.
        TestSupport::AllocationCounter counter;
        // Blocks up to the host's largest and beyond it, and a change of activity that fades.
        for (unsigned frames : {1u, 64u, 1024u, 100u, 3000u}) {
            element.Process(frames, channels);
            // Flips after each block, so with the crossfade on the next block starts a fade or
            // turns one round; both have to work in memory already held.
            element.active = !element.active;
        }
        element.Reset();
        element.Process(1024, channels);
        EXPECT_EQ(counter.Count(), 0u);
        // Processing memory is counted by the host on its own, so work memory taken for a block
        // must have been given back by now.
        EXPECT_EQ(host.GetUsedProcessingMemory(), 0u);
    }
}

// True when a thread other than the caller cannot enter `lock` now.
bool HeldForTheCaller(Atomic::CriticalSection& lock)
{
    bool held = false;
    std::thread other([&] {
        // Tries without waiting. A waiting attempt would hang: the caller holds the lock and sits
        // in the join below until this thread ends.
        Atomic::CriticalSection::ScopedLock attempt(lock, Atomic::CriticalSection::ScopedLock::Try);
        held = !attempt.IsEntered();
    });
    // The join also makes it safe to read the plain bool, since the thread that writes it has
    // finished.
    other.join();
    return held;
}

// A child doubles the samples of its first channel and notes each piece it processes and whether its host's lock was
// held for it; its commands note their locked step. The parent hands its block to the child from
// its own processing.
class Child : public DSP::ElementImpl {
public:
    Child(DSP::ElementHost* host, std::vector<std::string>& log)
        : DSP::ElementImpl(host, "Child", 1000.0f, 1, {}), log_(log)
    {
    }
    // Off by default, because the probe starts a thread, which takes time and allocates.
    bool probeLock = false;

protected:
    void ProcessInPlace(unsigned frames, float* const* channels) override
    {
        // Notes the lock only when it is missing, so a correct run leaves nothing but commands and
        // pieces in the log.
        if (probeLock && !HeldForTheCaller(GetHost()->GetProcessingLock()))
            log_.push_back("lock not held");
        log_.push_back("child " + std::to_string(frames));
        for (unsigned i = 0; i < frames; ++i)
            channels[0][i] *= 2.0f;
    }
    std::vector<std::string>& log_;
};

// A child whose class answers the block entry itself.
class ChildWithItsOwnEntry : public Child {
public:
    using Child::Child;
    // Overrides the public entry, so a parent that went straight to the inner processing would
    // skip the note and the test would see it.
    void Process(unsigned frames, float* const* channels) override
    {
        log_.push_back("own entry");
        Child::Process(frames, channels);
    }
};

class Parent : public DSP::ElementImpl {
public:
    Parent(DSP::ElementHost* host, DSP::ElementImpl& child, bool defersFlush)
        : DSP::ElementImpl(host, "Parent", 1000.0f, 1, {}), child_(child), defersFlush_(defersFlush)
    {
    }

protected:
    bool DefersCommandFlush() override { return defersFlush_; }
    // Hands the block over through ProcessChild and not through the child's own Process; that path
    // is the one under test.
    void ProcessInPlace(unsigned frames, float* const* channels) override { ProcessChild(child_, frames, channels); }

private:
    DSP::ElementImpl& child_;
    const bool defersFlush_;
};

class Noted : public DSP::DSPCommand {
public:
    // Keeps a reference to the log, which therefore has to exist until the command has run.
    Noted(std::vector<std::string>& log, std::string text) : log_(log), text_(std::move(text)) {}
    bool ExecuteLocked() override
    {
        log_.push_back(text_);
        return false;
    }

private:
    std::vector<std::string>& log_;
    std::string text_;
};

// Whichever way a parent's block reaches its child, the child sees what its own entry would give
// it: its queued commands run before its first piece of the block in which they are due, its
// pieces are the parent's, its host's lock is held while it processes, and an entry of its own
// class is called; and none of it allocates.
TEST(BlockProcessingTest, AChildsBlockInsideItsParentsIsTheOneItsOwnEntryWouldRun)
{
    struct Case {
        const char* name;
        bool added;
        bool ownEntry;
        bool otherHost;
        bool parentDefersFlush;
        unsigned largest;  // 0: the host's own answer
    };
    const Case cases[] = {
        {"an added child", true, false, false, false, 0},
        {"an added child, the host cutting blocks", true, false, false, false, 16},
        {"a child that was not added", false, false, false, false, 0},
        {"a child with its own entry", true, true, false, false, 0},
        {"a child on another host", true, false, true, false, 0},
        {"a parent that defers its flush", true, false, false, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<TestHost> host;
        if (c.largest > 0)
            host = std::make_unique<SizedHost>(c.largest);
        else
            host = std::make_unique<TestHost>();
        TestHost otherHost;
        host->busy = true;
        otherHost.busy = true;
        DSP::ElementHost* childHost = c.otherHost ? &otherHost : host.get();
        std::vector<std::string> log;
        // Reserved up front, and clear() keeps the capacity, so adding notes during the counted
        // block does not make the vector grow.
        log.reserve(64);
        std::unique_ptr<Child> child = c.ownEntry ? std::make_unique<ChildWithItsOwnEntry>(childHost, log)
                                                  : std::make_unique<Child>(childHost, log);
        Parent parent(host.get(), *child, c.parentDefersFlush);
        // Without this the parent still hands its blocks to the child, but has not been told that
        // it is a child.
        if (c.added)
            parent.AddChild(child.get());
        child->probeLock = true;

        // Both of the elements' channels: the child doubles the first and leaves the second.
        std::vector<float> samples(40, 1.0f);
        std::vector<float> second(40, 1.0f);
        float* channels[] = {samples.data(), second.data()};
        child->PostCommand(new Noted(log, "first"));
        parent.Process(40, channels);
        child->PostCommand(new Noted(log, "second"));
        parent.Process(40, channels);

        using Log = std::vector<std::string>;
        // A block of 40 frames with a largest size of 16 becomes 16, 16 and 8.
        const Log pieces = c.largest > 0 ? Log{"child 16", "child 16", "child 8"} : Log{"child 40"};
        std::vector<std::string> expected;
        for (const char* command : {"first", "second"}) {
            // The command comes once per block, ahead of the first piece, and is not repeated for
            // the pieces after it.
            expected.push_back(command);
            for (const std::string& piece : pieces) {
                // The child's own entry is called for each piece, so its note stands before every
                // one.
                if (c.ownEntry)
                    expected.push_back("own entry");
                expected.push_back(piece);
            }
        }
        EXPECT_EQ(log, expected);
        // Two blocks have doubled the first channel twice, 1 * 2 * 2 = 4, in each of the cases.
        EXPECT_EQ(samples, std::vector<float>(40, 4.0f));
        EXPECT_EQ(second, std::vector<float>(40, 1.0f));

        // The probe's thread would be counted as an allocation, so it is switched off before the
        // counter exists.
        child->probeLock = false;
        log.clear();
        TestSupport::AllocationCounter counter;
        parent.Process(40, channels);
        EXPECT_EQ(counter.Count(), 0u);
        parent.DrainCommands();
        child->DrainCommands();
    }
}

// Answers ShouldProcess itself: as told, counting the questions.
class AsksWhetherToProcess : public Probe {
public:
    using Probe::Probe;
    bool answer = true;
    int asked = 0;

protected:
    // Each question is counted, so the test sees that the hook is asked once per block and its
    // answer is not remembered.
    bool ShouldProcess() override
    {
        ++asked;
        return answer;
    }
};

// Takes its inputs through ProcessInputInPlace of its own, noting each, and processes input 0.
class TakesItsInputs : public Probe {
public:
    using Probe::Probe;
    std::vector<unsigned> inputs;

protected:
    // Processing for input 0 happens only through the call made here, so a correct sample also
    // proves that this override was used.
    void ProcessInputInPlace(unsigned input, unsigned frames, float* const* channels) override
    {
        inputs.push_back(input);
        if (input == 0)
            ProcessInPlace(frames, channels);
    }
};

// A class's own ShouldProcess and ProcessInputInPlace are called at every block, whether the
// element is entered by itself or run inside its parent's block; the framework's own are not
// needed to process.
TEST(BlockProcessingTest, AnElementsOwnHooksAroundItsProcessingAreCalledAtEveryBlock)
{
    struct Case {
        const char* name;
        bool child;
    };
    const Case cases[] = {{"entered by itself", false}, {"inside its parent's block", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestHost host;
        host.busy = true;
        AsksWhetherToProcess asks(&host);
        TakesItsInputs takes(&host);
        Probe plain(&host);
        // Three parents are built in both cases, but they take part only when the elements run as
        // children.
        asks.gain = takes.gain = plain.gain = 3.0f;
        Parent asksParent(&host, asks, false);
        Parent takesParent(&host, takes, false);
        Parent plainParent(&host, plain, false);
        if (c.child) {
            asksParent.AddChild(&asks);
            takesParent.AddChild(&takes);
            plainParent.AddChild(&plain);
        }
        const auto run = [&](DSP::ElementImpl& element, DSP::ElementImpl& parent) {
            std::vector<float> samples(8, 1.0f);
            std::vector<float> second(8, 1.0f);
            float* channels[] = {samples.data(), second.data()};
            (c.child ? parent : element).Process(8, channels);
            // The input is 1, so the answer is 3 when the element processed its block and 1 when
            // it left the block alone.
            return samples.front();
        };
        asks.answer = false;
        EXPECT_EQ(run(asks, asksParent), 1.0f);
        asks.answer = true;
        EXPECT_EQ(run(asks, asksParent), 3.0f);
        EXPECT_EQ(asks.asked, 2);
        EXPECT_EQ(run(takes, takesParent), 3.0f);
        EXPECT_EQ(run(takes, takesParent), 3.0f);
        EXPECT_EQ(takes.inputs, (std::vector<unsigned>{0, 0}));
        EXPECT_EQ(run(plain, plainParent), 3.0f);
        // The element without hooks of its own is processed all the same, and just once, in a
        // single piece of 8 frames.
        EXPECT_EQ(plain.pieces, std::vector<unsigned>{8});
    }
}

// Posts a noted command to another element from inside its own block.
class PostsFromItsBlock : public Child {
public:
    PostsFromItsBlock(DSP::ElementHost* host, std::vector<std::string>& log, DSP::ElementImpl& target)
        : Child(host, log), target_(target)
    {
    }
    // Null means that nothing is posted. While it is set, each piece posts the command again.
    const char* post = nullptr;

protected:
    void ProcessInPlace(unsigned frames, float* const* channels) override
    {
        // Posted before the element's own processing, so the command is already waiting when this
        // block's note is written. It must still not run until the target is entered.
        if (post != nullptr)
            target_.PostCommand(new Noted(log_, post));
        Child::ProcessInPlace(frames, channels);
    }

private:
    DSP::ElementImpl& target_;
};

// Two root elements of one host block, entered one after the other: a command posted to the second
// while the first processes runs at the second's entry in the same block, and one posted
// between blocks at the next; whether the second was a child of another parent or not.
TEST(BlockProcessingTest, ACommandPostedDuringOneRootsBlockRunsAtTheNextRootsEntry)
{
    struct Case {
        const char* name;
        bool secondUnderAParent;
    };
    const Case cases[] = {{"the second entered by itself", false}, {"the second inside its parent", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestHost host;
        host.busy = true;
        std::vector<std::string> log;
        Child second(&host, log);
        Parent parent(&host, second, false);
        if (c.secondUnderAParent)
            parent.AddChild(&second);
        PostsFromItsBlock first(&host, log, second);
        // The cast gives both branches of the conditional a common type, so that the reference
        // binds to the element itself.
        DSP::ElementImpl& secondRoot = c.secondUnderAParent ? static_cast<DSP::ElementImpl&>(parent) : second;

        std::vector<float> samples(4, 1.0f);
        std::vector<float> secondChannel(4, 1.0f);
        float* channels[] = {samples.data(), secondChannel.data()};
        const auto hostBlock = [&] {
            log.push_back("block");
            first.Process(4, channels);
            secondRoot.Process(4, channels);
        };
        first.post = "posted inside";
        hostBlock();
        first.post = nullptr;
        // Posted after the first host block is complete, so it has to wait for the second root's
        // entry in the next one and must not run at the first root's.
        second.PostCommand(new Noted(log, "posted between"));
        hostBlock();
        // In each block the first "child 4" comes from the posting element and the second from its
        // target, and the command stands between the two.
        EXPECT_EQ(log, (std::vector<std::string>{"block", "child 4", "posted inside", "child 4", "block",
                                                 "child 4", "posted between", "child 4"}));
        parent.DrainCommands();
        second.DrainCommands();
    }
}

}  // namespace
