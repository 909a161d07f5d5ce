/*
 * Checks how an element is built, set up, suspended, reset, run and destroyed, alone and as part
 * of a parent and child tree. Noted writes a line to a shared log for each hook it receives, so a
 * test can compare both which hooks ran and in which order across several elements. Calls made on
 * a parent travel down to its children, while the latency question travels up from a leaf to the
 * root. Hosts and logs are declared before the elements that refer to them, and so outlive them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/TestElementHost.h"

namespace {

using DSPTest::PlainElement;
using DSPTest::TestHost;
using Log = std::vector<std::string>;

// Notes its hooks; answers set-up as told.
class Noted : public PlainElement {
public:
    Noted(TestHost* host, const char* name, Log& log, float rate = 44100.0f, DSP::ChannelConfig config = 1,
          Settings settings = {})
        : PlainElement(host, name, rate, config, settings), log_(log)
    {
    }
    // Read when Setup asks; false must leave the old format fully in place.
    bool accepts = true;
    unsigned extraMemory = 0;

    bool AcceptsSetup(float, DSP::ChannelConfig) override { return accepts; }

protected:
    void OnSetup() override { Note("setup"); }
    void OnSuspend() override { Note("suspend"); }
    void OnResume() override { Note("resume"); }
    void OnReset() override { Note("reset"); }
    unsigned GetExtraProcessingMemorySize() override { return extraMemory; }

private:
    // Entries have the form "p suspend", the element's name and then the hook, which keeps parent
    // and child apart in one log.
    void Note(const char* what) { log_.push_back(std::string(GetName().CString()) + " " + what); }
    Log& log_;
};

TEST(ElementLifecycleTest, ConstructionSizesTheElementForItsLayout)
{
    TestHost host;
    DSP::ElementImpl::Settings settings;
    settings.extraInputBuses = 1;
    settings.numInputs = 2;
    PlainElement element(&host, "Surround", 48000.0f, 8, settings);
    EXPECT_EQ(element.GetName(), String("Surround"));
    EXPECT_EQ(element.GetNumChannels(), 6u);
    EXPECT_EQ(element.GetNumInputs(), 2u);
    // Configuration 8 has 6 channels here, and the extra input bus brings 6 more, hence 12 in. The
    // output side has no extra bus and stays at 6.
    EXPECT_EQ(element.GetAdapter(1).GetNumInputChannels(), 12u) << "main and side-input channels";
    EXPECT_EQ(element.GetAdapter(1).GetNumOutputChannels(), 6u);
    EXPECT_EQ(element.GetAdapter(0).GetLargestHostBlock(), 8192u);
    // The ramp lasts a hundredth of a second: 48000 / 100 = 480.
    EXPECT_EQ(element.GetCrossfadeRamp().GetLength(), 480u);
    EXPECT_EQ(element.GetChild(0), nullptr);
}

TEST(ElementLifecycleTest, SetupRebuildsTheRampAndAdaptersOnlyWhenAccepted)
{
    struct Case {
        const char* name;
        float rate;
        DSP::ChannelConfig config;
        float newRate;
        DSP::ChannelConfig newConfig;
        bool accepts;
        // The two ways of building a ramp differ only when the length has a fraction. 22050 / 100
        // = 220.5 becomes 220 after a rate change but 221 after a channel change; at 44100 both
        // give 441.
        unsigned rampLength;
        unsigned channels;
        // The hook runs when the rate or the configuration differs, even if the channel count does
        // not: going from 1 to 2 keeps two channels and still calls it.
        bool setupCalled;
    };
    const Case cases[] = {
        // A new rate keeps the ramp and takes the integer part of the float product (220.5).
        {"rate change", 44100.0f, 1, 22050.0f, 1, true, 220, 2, true},
        // A new channel count builds a new ramp rounded to the nearest integer.
        {"channel change", 22050.0f, 0, 22050.0f, 1, true, 221, 2, true},
        {"both at 44.1 kHz, rate", 48000.0f, 1, 44100.0f, 1, true, 441, 2, true},
        {"both at 44.1 kHz, channels", 44100.0f, 0, 44100.0f, 8, true, 441, 6, true},
        {"same format", 44100.0f, 1, 44100.0f, 1, true, 441, 2, false},
        {"layout with the same count", 44100.0f, 1, 44100.0f, 2, true, 441, 2, true},
        {"refused", 44100.0f, 1, 22050.0f, 8, false, 441, 2, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestHost host;
        Log log;
        Noted element(&host, "e", log, c.rate, c.config);
        element.accepts = c.accepts;
        element.Setup(c.newRate, c.newConfig);
        EXPECT_EQ(element.GetCrossfadeRamp().GetLength(), c.rampLength);
        EXPECT_EQ(element.GetCrossfadeRamp().GetNumChannels(), c.channels);
        EXPECT_EQ(element.GetNumChannels(), c.channels);
        EXPECT_EQ(element.GetAdapter(0).GetNumInputChannels(), c.channels);
        EXPECT_EQ(element.GetSampleRate(), c.accepts ? c.newRate : c.rate);
        EXPECT_EQ(element.GetChannelConfig(), c.accepts ? c.newConfig : c.config);
        // The log is compared as a whole, so an empty one also shows that construction calls no
        // hook.
        EXPECT_EQ(log, c.setupCalled ? Log{"e setup"} : Log{});
    }
}

TEST(ElementLifecycleTest, SetupCarriesTheAdaptersBlockSettings)
{
    TestHost host;
    Log log;
    Noted element(&host, "e", log);
    // The capacity is raised before a block size within it is chosen; both must survive the setup
    // below.
    element.ResizeFixedBlockAdapters(1024);
    element.SetFixedBlockSize(256);
    // The rate is unchanged, but going from 2 to 6 channels forces new adapters, which would lose
    // their settings if these were not carried over.
    element.Setup(44100.0f, 8);
    const DSP::FixedBlockAdapter& adapter = element.GetAdapter(0);
    EXPECT_EQ(adapter.GetNumInputChannels(), 6u);
    EXPECT_EQ(adapter.GetBlockSize(), 256u);
    EXPECT_EQ(adapter.GetBlockSizeCapacity(), 1024u);
    EXPECT_EQ(adapter.GetLargestHostBlock(), 8192u);
    // An adapter for blocks of 256 holds back up to 255 samples, so its latency is the block size
    // minus one.
    EXPECT_EQ(adapter.GetLatency(), 255u);
}

TEST(ElementLifecycleTest, SuspendAndResumeNestAndReachTheChildrenOnce)
{
    struct Case {
        const char* name;
        std::vector<char> calls;  // 's' Suspend, 'r' Resume
        Log expected;
    };
    // Only the first Suspend and the Resume that matches it reach the hooks: 's', 's', 'r' leaves
    // the count at 1, so no resume is logged. A Resume at zero does call the hook, but the count
    // must stay at zero. At -1 the next Suspend would only bring it back to 0 and be missed.
    const Case cases[] = {
        {"resume without suspend", {'r'}, {"p resume", "c resume"}},
        {"one pair", {'s', 'r'}, {"p suspend", "c suspend", "p resume", "c resume"}},
        {"nested", {'s', 's', 'r'}, {"p suspend", "c suspend"}},
        {"nested pairs", {'s', 's', 'r', 'r'}, {"p suspend", "c suspend", "p resume", "c resume"}},
        // A stray resume must not leave the count below zero.
        {"stray resume first",
         {'r', 's', 'r'},
         {"p resume", "c resume", "p suspend", "c suspend", "p resume", "c resume"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestHost host;
        Log log;
        Noted parent(&host, "p", log);
        Noted child(&host, "c", log);
        // Only the parent is called below, so every "c" entry has come through it, after its own.
        parent.AddChild(&child);
        for (char call : c.calls)
            call == 's' ? parent.Suspend() : parent.Resume();
        EXPECT_EQ(log, c.expected);
    }
}

TEST(ElementLifecycleTest, ResetCallsTheHookOnceUntilABlockIsProcessed)
{
    TestHost host;
    Log log;
    Noted element(&host, "e", log);
    element.Reset();
    element.Reset();
    EXPECT_EQ(log, Log{"e reset"});
    element.ForceReset();
    EXPECT_EQ(log, (Log{"e reset", "e reset"}));
    float samples[2][4] = {};
    float* channels[] = {samples[0], samples[1]};
    // Processing a block makes the element dirty again, so the next Reset reaches the hook for a
    // third entry.
    element.Process(4, channels);
    element.Reset();
    EXPECT_EQ(log.size(), 3u);
}

TEST(ElementLifecycleTest, ProcessingMemoryCoversTheCrossfadeAndTheLargestChild)
{
    TestHost host;
    Log log;
    Noted parent(&host, "p", log);
    Noted small(&host, "s", log);
    Noted large(&host, "l", log);
    parent.extraMemory = 10;
    EXPECT_EQ(parent.GetProcessingMemorySize(), 10u) << "no crossfade, no children";
    small.extraMemory = 100;
    large.extraMemory = 300;
    parent.AddChild(&small);
    parent.AddChild(&large);
    // Children count with their largest need, not their sum: 10 + 300, not 10 + 400.
    EXPECT_EQ(parent.GetProcessingMemorySize(), 310u);

    // The dry copy (2 x 8192 floats) and its pointer array, each with alignment slack.
    host.SetInitializing(true);
    // Enabling the crossfade also reserves the memory, which the host accepts only while
    // initializing.
    parent.SetCrossfadeEnabled(true);
    EXPECT_TRUE(parent.IsCrossfadeEnabled());
    // 65540 for the samples, 24 for the two pointers and the earlier 310 make 65874 bytes.
    const unsigned expected = (2 * 8192 * 4 + 4) + (2 * 8 + 8) + 10 + 300;
    EXPECT_EQ(parent.GetProcessingMemorySize(), expected);
    EXPECT_EQ(host.GetMemoryStack().GetSize(), expected) << "reserved with the host";

    small.SetCrossfadeEnabled(true);
    EXPECT_FALSE(small.IsCrossfadeEnabled()) << "a child fades with its parent";
}

TEST(ElementLifecycleTest, LatencyIsReportedOnlyWhenTheWholePathReportsIt)
{
    struct Case {
        const char* name;
        bool root, middle, leaf;
        bool expected;
    };
    const Case cases[] = {
        {"all", true, true, true, true},
        {"root silent", false, true, true, false},
        {"middle silent", true, false, true, false},
        {"leaf silent", true, true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestHost host;
        PlainElement root(&host), middle(&host), leaf(&host);
        root.SetLatencyReporting(c.root);
        middle.SetLatencyReporting(c.middle);
        leaf.SetLatencyReporting(c.leaf);
        root.AddChild(&middle);
        middle.AddChild(&leaf);
        // Asked at the leaf, the answer needs a yes from every element up to the root; one silent
        // element anywhere is enough for a no.
        EXPECT_EQ(leaf.ReportsLatencyOnPath(), c.expected);
        EXPECT_EQ(middle.GetParent(), &root);
        EXPECT_EQ(root.GetChild(0), &middle);
        EXPECT_EQ(root.GetChild(1), nullptr);
    }
}

TEST(ElementLifecycleTest, LongBlocksAreCutIntoPiecesOfTheHostsLargestBlock)
{
    class Pieces : public PlainElement {
    public:
        using PlainElement::PlainElement;
        std::vector<unsigned> frames;
        std::vector<unsigned> offsets;
        std::vector<float> firstSamples;

    protected:
        void ProcessInPlace(unsigned count, float* const* channels) override
        {
            frames.push_back(count);
            offsets.push_back(GetHost()->GetSubBlockOffset());
            // The right channel holds its own index in each sample, so the first value of a piece
            // tells where its channel pointer stands. It matches the offset only if the pointers
            // were moved on along with it.
            firstSamples.push_back(channels[1][0]);
        }
    };
    struct Case {
        const char* name;
        unsigned hostFrames;
        unsigned input;
        std::vector<unsigned> expectedFrames;
        // The host's offset after each piece. A block that fits in one piece leaves it at 0 rather
        // than at its length.
        std::vector<unsigned> expectedOffsetsAfter;
    };
    const Case cases[] = {
        {"longer than the largest block", 20000, 0, {8192, 8192, 3616}, {8192, 16384, 20000}},
        {"one piece", 100, 0, {100}, {0}},
        {"no frames", 0, 0, {}, {}},
        {"input out of range", 100, 1, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestHost host;
        Pieces element(&host);
        // One extra sample keeps the vectors, and so the channel pointers, non-empty for the case
        // with no frames.
        std::vector<float> left(c.hostFrames + 1), right(c.hostFrames + 1);
        for (size_t i = 0; i < right.size(); ++i)
            right[i] = static_cast<float>(i);
        float* channels[] = {left.data(), right.data()};
        element.ProcessInput(c.input, c.hostFrames, channels);
        EXPECT_EQ(element.frames, c.expectedFrames);
        // The offset each piece sees is where the previous one ended.
        for (size_t i = 0; i < element.offsets.size(); ++i) {
            EXPECT_EQ(element.offsets[i], i == 0 ? 0u : c.expectedOffsetsAfter[i - 1]);
            EXPECT_EQ(element.firstSamples[i], static_cast<float>(element.offsets[i]));
        }
        // Calling back() on an empty vector is undefined, so the cases without pieces skip this
        // check.
        if (!c.expectedFrames.empty()) {
            EXPECT_EQ(host.GetSubBlockOffset(), c.expectedOffsetsAfter.back());
        }
    }
}

TEST(ElementLifecycleTest, DestructionEmitsTheDestroyedSignal)
{
    TestHost host;
    int emitted = 0;
    // Declared outside the inner scope, like the counter, so that the connection is still there
    // when the element's destructor emits.
    Trackable tracker;
    {
        PlainElement element(&host);
        element.GetDestroyedSignal().Connect(tracker, [&] { ++emitted; });
    }
    EXPECT_EQ(emitted, 1);
}

}  // namespace
