/*
 * Runs a small concrete transform, built over test elements and a fake host, through preparation,
 * automation, block processing, reset and timer ticks. The fixture opens the embedded resource
 * archive but leaves Prepare to the tests, because the parameter table, the profiler and the delay
 * lines are empty or null before it. Prepare turns the product lists into an indexed table bound
 * to the elements, and automation by index travels through that table to an element's own
 * parameter. Journals, counters and generation numbers record what the transform and elements did,
 * and the tests compare those.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "QxBase/Util/LibraryModule.h"
#include "QxBase/Util/ResourceArchive.h"
#include "controller/Trackable.h"
#include "dsp/layouts/MultichannelBuffer.h"
#include "dsp/chain/StudioTransformBase.h"
#include "dsp/chain/TransformHost.h"
#include "dsp/framework/DelayLine.h"
#include "dsp/framework/PerformanceMonitor.h"
#include "dsp/framework/PerformanceProfiler.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/AutomatableTestSet.h"

namespace {

using DSP::ElementParamValue;

// The order matters: it fixes the automation indices the tests use. The Global list supplies index
// 0 (Global Bypass), and the imager list supplies 1 to 3 (Enable Stereoize, Stereoize Amt, Width).
const std::vector<String> kProductLists = {"DSP/AutomatableParamList_Global.txt",
                                           "DSP/AutomatableParamList_Imager_Free.txt"};

// Reports whatever its two public fields hold at the moment of the call, so a test can change the
// format before it builds or prepares a transform. The element host is only referenced and must
// outlive this object.
class FakeTransformHost : public DSP::TransformHost {
public:
    explicit FakeTransformHost(DSP::ElementHost& elementHost) : elementHost_(elementHost) {}
    float GetSampleRate() const override { return sampleRate; }
    DSP::ChannelConfig GetChannelConfig() const override { return config; }
    // Derived from the configuration, which is a code and not a count: configuration 8 has 6
    // channels in the delay buffer test.
    unsigned GetChannelCount() const override { return DSP::GetChannelCount(config); }
    DSP::ElementHost& GetElementHost() override { return elementHost_; }

    float sampleRate = 48000.0f;
    DSP::ChannelConfig config = 2;

private:
    DSP::ElementHost& elementHost_;
};

// Counts in an integer that belongs to someone else, so the total carries on when a preparation
// replaces the worker with a new one.
class CountingIdleWorker : public DSP::TransformIdleWorker {
public:
    explicit CountingIdleWorker(int& idles) : idles_(idles) {}
    void Idle() override { ++idles_; }

private:
    int& idles_;
};

// A concrete transform over the test set: a block runs the imager between the two steps around
// it, and every step leaves a letter in a fixed journal so that the block path stays free of
// allocations.
class TestTransform : public DSP::StudioTransformBase {
public:
    // The 400 is the longest delay in milliseconds, which the delay lines report back after
    // Prepare. The base is constructed before set_ is bound, so GetDSPSet can answer only once
    // this constructor has got past the base.
    TestTransform(DSP::TransformHost& host, DSP::DSPSetBase& set, std::vector<String> lists = kProductLists)
        : DSP::StudioTransformBase(host, 400, std::move(lists)), set_(set)
    {
    }

    DSP::DSPSetBase& GetDSPSet() override { return set_; }
    bool CountsLatencyOf(int, const String&) override { return true; }
    bool StudioQueryA() override { return false; }
    void StudioHook() override {}
    void PreProcess(unsigned, float* const*) override { Note('<'); }
    void Process(unsigned frames, float* const* channels) override
    {
        Note('P');
        // The lookup is repeated for each block, so no pointer is kept that a new preparation
        // could make stale. A set without an imager leaves the audio as it is.
        if (DSP::ElementDispatcher* imager = set_.FindElement("Stereo Imager"))
            imager->Process(frames, channels);
    }
    void PostProcess(unsigned, float* const*) override { Note('>'); }
    std::unique_ptr<DSP::TransformCompanion> CreateCompanion() override
    {
        // Counted before the choice, so a test can tell a hook that was called and answered null
        // from one that was never called.
        ++companionsMade;
        return withAuxiliaries ? std::make_unique<DSP::TransformCompanion>() : nullptr;
    }
    std::unique_ptr<DSP::TransformIdleWorker> CreateIdleWorker() override
    {
        ++idleWorkersMade;
        return withAuxiliaries ? std::make_unique<CountingIdleWorker>(idles) : nullptr;
    }

    // Builds a string and so may allocate; call it outside a stretch whose allocations are being
    // counted.
    std::string Steps() const { return std::string(steps_.data(), stepCount_); }
    void ClearSteps() { stepCount_ = 0; }

    bool withAuxiliaries = false;
    int companionsMade = 0;
    int idleWorkersMade = 0;
    int idles = 0;
    // Messages about parameter lines that could not be bound, in the order they were reported.
    // Empty after a Prepare in which every line found its element.
    std::vector<String> skipped;

protected:
    void OnAutomatableParamSkipped(const String& message) override { skipped.push_back(message); }

private:
    void Note(char step)
    {
        // Letters past the 32nd are dropped rather than written out of bounds. One block leaves
        // three, so ten blocks fit between two calls of ClearSteps.
        if (stepCount_ < steps_.size())
            steps_[stepCount_++] = step;
    }

    DSP::DSPSetBase& set_;
    std::array<char, 32> steps_{};
    size_t stepCount_ = 0;
};

// Owns everything a transform needs. It is Trackable because the signals' Connect takes the
// fixture as its first argument.
struct TransformFixture : Trackable {
    explicit TransformFixture(std::vector<const char*> names = {"Global", "Stereo Imager"})
        : elements(std::move(names)), host(elements.host), transform(host, *elements.set)
    {
        // Has to happen before the first Prepare, which needs the product lists from the archive.
        // It is an EXPECT because gtest's fatal assertions return from the function and cannot be
        // used in a constructor.
        EXPECT_TRUE(
            Util::ResourceArchive::Instance().Open(Util::LibraryModule(), Util::ResourceArchive::kEmbeddedName));
    }

    // Declaration order is construction order here: the host refers to elements.host, and the
    // transform refers to both the host and the element set. Destruction runs the other way, so
    // the transform goes first.
    DSPTest::AutomatableSet elements;
    FakeTransformHost host;
    TestTransform transform;
};

std::vector<std::string> HostNames(const DSP::TransformBase& transform)
{
    std::vector<std::string> names;
    for (const auto& record : transform.GetAutomatableParams())
        names.push_back(record.GetHostName());
    return names;
}

TEST(StudioTransformBase, PrepareBuildsTheTableOnceAndRebindsTheHandlesEveryTime)
{
    TransformFixture fixture;
    std::vector<std::string> events;
    // The three handlers write into one list, which gives the order of the signals as well as the
    // state at each: the set is still unprepared at the first, and the table already has its 4
    // entries at the last.
    fixture.transform.PrepareBeginSignal.Connect(fixture, [&] {
        events.push_back(std::string("begin ") + (fixture.elements.set->IsPrepared() ? "prepared" : "unprepared"));
    });
    fixture.transform.BuffersReadySignal.Connect(fixture, [&] { events.push_back("buffers"); });
    fixture.transform.PrepareEndSignal.Connect(
        fixture, [&] { events.push_back("end " + std::to_string(fixture.transform.GetAutomatableParams().size())); });
    EXPECT_TRUE(fixture.transform.GetAutomatableParams().empty());

    fixture.transform.Prepare(48000.0f, 2);
    EXPECT_EQ(events, (std::vector<std::string>{"begin unprepared", "buffers", "end 4"}));
    const std::vector<std::string> expected = {"Global Bypass", "Enable Stereoize", "Stereoize Amt", "Width"};
    EXPECT_EQ(HostNames(fixture.transform), expected);
    // Kept as a number and not as a pointer, because the next Prepare may replace the element. The
    // element is looked up again afterwards for the same reason.
    const int firstImager = fixture.elements.Element("Stereo Imager")->generation;

    fixture.transform.Prepare(48000.0f, 2);
    EXPECT_EQ(HostNames(fixture.transform), expected);
    DSPTest::AutomatableElement* imager = fixture.elements.Element("Stereo Imager");
    // Fatal, since with an unchanged generation the checks below could not tell a rebound handle
    // from one left over from the first preparation.
    ASSERT_NE(imager->generation, firstImager);

    // Index 3 on the DSP side reaches the element of the second preparation.
    EXPECT_TRUE(fixture.transform.SetAutomatableParam(DSP::kDSPSide, 3, 150.0f));
    // The host name and the element's own name differ: index 3 is "Width" in the table and "Band 1
    // Width Percent" in the imager.
    EXPECT_EQ(imager->GetParamValue(DSP::kDSPSide, "Band 1 Width Percent"), ElementParamValue(150.0f));
    EXPECT_EQ(fixture.transform.GetAutomatableParam(DSP::kDSPSide, 3), ElementParamValue(150.0f));
    EXPECT_TRUE(fixture.transform.skipped.empty());
}

// SetAutomatableParam answers true only when the stored value really changed. An equal value, a
// value of another type and an index past the table all answer false and leave the parameter
// alone.
TEST(StudioTransformBase, AutomationByIndexAnswersWhetherItChanged)
{
    TransformFixture fixture;
    fixture.transform.Prepare(44100.0f, 2);
    DSPTest::AutomatableElement* global = fixture.elements.Element("Global");
    struct Case {
        const char* name;
        unsigned side;
        size_t index;
        ElementParamValue value;
        bool changed;
    };
    // In sequence: each case starts where the one before left off.
    const Case cases[] = {
        {"bypass to its current value", DSP::kUISide, 0, false, false},
        {"bypass on", DSP::kUISide, 0, true, true},
        {"bypass on again", DSP::kUISide, 0, true, false},
        {"stereoizer to its default", DSP::kUISide, 1, true, false},
        {"amount of the wrong kind", DSP::kUISide, 2, 5u, false},
        {"amount", DSP::kUISide, 2, 5.0f, true},
        {"index past the table", DSP::kUISide, 4, 1.0f, false},
        {"index past the table on the DSP side", DSP::kDSPSide, 4, 1.0f, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(fixture.transform.SetAutomatableParam(c.side, c.index, c.value), c.changed);
    }
    EXPECT_EQ(global->GetParamValue(DSP::kUISide, "Global Bypass"), ElementParamValue(true));
    EXPECT_EQ(fixture.transform.GetAutomatableParam(DSP::kUISide, 0), ElementParamValue(true));
    EXPECT_EQ(fixture.transform.GetAutomatableParam(DSP::kUISide, 2), ElementParamValue(5.0f));
    // Reading past the table gives an empty value instead of failing.
    EXPECT_EQ(fixture.transform.GetAutomatableParam(DSP::kUISide, 4), ElementParamValue());
    // The host made these changes, so it is not told of them.
    EXPECT_TRUE(fixture.elements.host.gestures.empty());
}

// A skipped line leaves no gap in the table, so the later entries move down by one: Width, index 3
// in the full table, is read at index 2 here and still has its default of 100.
TEST(StudioTransformBase, ALineNamingAMissingElementIsSkippedAndReported)
{
    TransformFixture fixture({"Stereo Imager"});
    fixture.transform.Prepare(48000.0f, 2);
    EXPECT_EQ(HostNames(fixture.transform), (std::vector<std::string>{"Enable Stereoize", "Stereoize Amt", "Width"}));
    // Fatal because the next check reads element 0 of the list.
    ASSERT_EQ(fixture.transform.skipped.size(), 1u);
    EXPECT_TRUE(fixture.transform.skipped[0].IndexOf("\"Global\"").has_value());
    EXPECT_EQ(fixture.transform.GetAutomatableParam(DSP::kDSPSide, 2), ElementParamValue(100.0f));
}

TEST(StudioTransformBase, EveryPrepareInstallsAFreshPluginProfiler)
{
    TransformFixture fixture;
    EXPECT_EQ(fixture.transform.GetProfiler(), nullptr);
    fixture.transform.Prepare(48000.0f, 2);
    DSP::PerformanceProfiler* first = fixture.transform.GetProfiler();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetName(), "Plugin");
    fixture.transform.Prepare(48000.0f, 2);
    DSP::PerformanceProfiler* second = fixture.transform.GetProfiler();
    // The monitor's list as it is at each point: the monitor hands out a copy.
    const auto listed = [] { return DSP::PerformanceMonitor::Instance().GetProfilers(); };
    // Compares addresses only and never looks inside a profiler, so it may be given the first one
    // after that has been replaced.
    const auto countOf = [](const auto& list, DSP::PerformanceProfiler* profiler) {
        return std::count(list.begin(), list.end(), profiler);
    };
    EXPECT_EQ(countOf(listed(), second), 1);
    // The second profiler may be allocated at the address the first one had. The two pointers are
    // then equal, and looking for the first would find the second.
    if (second != first) {
        EXPECT_EQ(countOf(listed(), first), 0);
    }
    fixture.transform.ClearProfiler();
    EXPECT_EQ(fixture.transform.GetProfiler(), nullptr);
    EXPECT_EQ(countOf(listed(), second), 0);
}

// The buffer holds the longest delay plus one frame: 400 ms at 48000 Hz is 19200 frames, hence
// 19201; 44100 Hz gives 17640 + 1 and 96000 Hz gives 38400 + 1.
TEST(StudioTransformBase, DelayBuffersFollowTheFormat)
{
    struct Case {
        float sampleRate;
        DSP::ChannelConfig config;
        int delayFrames;
        unsigned channels;
    };
    const Case cases[] = {{48000.0f, 2, 19201, 2}, {44100.0f, 2, 17641, 2}, {96000.0f, 8, 38401, 6}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sampleRate);
        TransformFixture fixture;
        fixture.host.sampleRate = c.sampleRate;
        fixture.host.config = c.config;
        // A transform of its own, because the fixture's was constructed while the host still had
        // its default format, and the delay buffer is sized during construction already.
        TestTransform transform(fixture.host, *fixture.elements.set);
        EXPECT_EQ(transform.GetDelayFrames(), c.delayFrames);
        EXPECT_EQ(transform.GetDelayBuffer().GetNumFrames(), static_cast<uint32_t>(c.delayFrames));
        EXPECT_EQ(transform.GetDelayBuffer().GetNumChannels(), c.channels);
        // The buffer exists from construction on, but the delay lines, one per channel, come with
        // Prepare.
        EXPECT_TRUE(transform.GetDelayLines().empty());

        transform.Prepare(c.sampleRate, c.config);
        EXPECT_EQ(transform.GetDelayFrames(), c.delayFrames);
        EXPECT_EQ(transform.GetDelayBuffer().GetNumFrames(), static_cast<uint32_t>(c.delayFrames));
        ASSERT_EQ(transform.GetDelayLines().size(), c.channels);
        EXPECT_EQ(transform.GetDelayLines()[0]->GetMaxMilliseconds(), 400.0f);
        EXPECT_EQ(transform.GetDelayLines()[0]->GetSampleRate(), c.sampleRate);
    }
}

TEST(StudioTransformBase, ResetGoesThroughTheCallbackInNameOrder)
{
    struct Case {
        const char* name;
        bool withCallback;
        bool force;
        std::vector<std::string> journal;
    };
    const Case cases[] = {
        {"no callback", false, true, {"reset Global", "reset Stereo Imager"}},
        {"callback",
         true,
         false,
         {"start Global", "reset Global", "end Global", "start Stereo Imager", "reset Stereo Imager",
          "end Stereo Imager"}},
        {"callback and force",
         true,
         true,
         {"start Global", "force reset Global", "end Global", "start Stereo Imager", "force reset Stereo Imager",
          "end Stereo Imager"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TransformFixture fixture;
        fixture.transform.Prepare(48000.0f, 2);
        // Drops what construction and Prepare may have logged, so that the comparison sees the
        // reset alone.
        fixture.elements.journal.clear();
        // Captures nothing, so it converts to a plain function pointer; the journal arrives
        // through the user argument. The elements write to the same journal, which is what puts
        // each reset between its start and end.
        auto callback = [](void* user, DSP::Element* element, bool starting) {
            static_cast<std::vector<std::string>*>(user)->push_back((starting ? "start " : "end ") +
                                                                    std::string(element->GetName().CString()));
        };
        if (c.withCallback)
            fixture.transform.SetResetCallback(callback, &fixture.elements.journal, c.force);
        // Makes the frame count nonzero, so that the 0 read below can only come from
        // ResetElements.
        fixture.transform.AddFramesProcessed(512);
        fixture.transform.ResetElements();
        EXPECT_EQ(fixture.elements.journal, c.journal);
        EXPECT_EQ(fixture.transform.GetFramesProcessed(), 0u);
        EXPECT_TRUE(fixture.transform.GetResetMarker());
    }
}

// Covers automation as well as audio, since both must stay free of allocations. A block of 0
// frames still runs all three steps and still reaches the imager.
TEST(StudioTransformBase, ABlockRunsTheThreeStepsInPlaceWithoutAllocating)
{
    TransformFixture fixture;
    fixture.transform.Prepare(48000.0f, 2);
    DSPTest::AutomatableElement* imager = fixture.elements.Element("Stereo Imager");
    std::vector<float> left(512), right(512);
    float* channels[] = {left.data(), right.data()};

    for (unsigned frames : {0u, 64u, 512u}) {
        SCOPED_TRACE(frames);
        fixture.transform.ClearSteps();
        const int blocks = imager->blocks;
        // Starts after the buffers and the element lookup, and is read before the other checks, so
        // that only the three transform calls fall in between.
        TestSupport::AllocationCounter counter;
        fixture.transform.ProcessBlock(frames, channels);
        // The frame count doubles as a new width. From the default of 100 it goes to 0, 64 and
        // 512, a different value each time, so every call must report a change.
        const bool changed = fixture.transform.SetAutomatableParam(DSP::kDSPSide, 3, static_cast<float>(frames));
        const ElementParamValue read = fixture.transform.GetAutomatableParam(DSP::kDSPSide, 0);
        EXPECT_EQ(counter.Count(), 0u);
        EXPECT_EQ(fixture.transform.Steps(), "<P>");
        EXPECT_EQ(imager->blocks, blocks + 1);
        EXPECT_EQ(imager->lastFrames, frames);
        // The same pointer array, not a copy of it: the imager works directly on the caller's
        // buffers.
        EXPECT_EQ(imager->lastChannels, channels);
        EXPECT_TRUE(changed);
        EXPECT_EQ(read, ElementParamValue(false));
    }
}

// Initialize calls each factory hook once and accepts null from it. Timer ticks then do nothing
// without a worker, and reach Idle once per tick with one.
TEST(StudioTransformBase, AuxiliaryObjectsComeFromTheFactoryHooks)
{
    struct Case {
        bool withAuxiliaries;
        int idlesAfterTwoTicks;
    };
    for (const Case c : {Case{false, 0}, Case{true, 2}}) {
        SCOPED_TRACE(c.withAuxiliaries);
        TransformFixture fixture;
        TestTransform& transform = fixture.transform;
        // Must be set before Initialize, which is when the hooks read it.
        transform.withAuxiliaries = c.withAuxiliaries;
        transform.Initialize();
        EXPECT_EQ(transform.companionsMade, 1);
        EXPECT_EQ(transform.idleWorkersMade, 1);
        EXPECT_EQ(transform.GetCompanion() != nullptr, c.withAuxiliaries);
        transform.OnTimer();
        transform.OnTimer();
        EXPECT_EQ(transform.idles, c.idlesAfterTwoTicks);

        // A preparation replaces an idle worker that exists and makes none otherwise.
        transform.Prepare(48000.0f, 2);
        EXPECT_EQ(transform.idleWorkersMade, c.withAuxiliaries ? 2 : 1);
        EXPECT_EQ(transform.GetIdleWorker() != nullptr, c.withAuxiliaries);
    }
}

TEST(StudioTransformBase, StudioHooksSignalAndKeepTheBypass)
{
    TransformFixture fixture;
    TestTransform& transform = fixture.transform;
    int stateRequests = 0;
    int selector5 = 0;
    transform.StateRequestSignal.Connect(fixture, [&] { ++stateRequests; });
    transform.HostSelector5Signal.Connect(fixture, [&] { ++selector5; });
    transform.OnStateRequest(0, nullptr);
    transform.OnHostSelector5(0, 0, nullptr);
    transform.OnHostSelector5(0, 0, nullptr);
    EXPECT_EQ(stateRequests, 1);
    EXPECT_EQ(selector5, 2);

    // Turning on the bypass for a preset change is enough to make the overall bypass active.
    EXPECT_FALSE(transform.IsBypassActive());
    transform.SetPresetChangingBypass(true);
    EXPECT_TRUE(transform.IsPresetChangingBypassed());
    EXPECT_TRUE(transform.IsBypassActive());
    // Both answers come from the base class, as TestTransform overrides neither.
    EXPECT_EQ(transform.GetFixedLatency(), 0);
    EXPECT_EQ(transform.GetName(), "Studio Transform Base");
}

}  // namespace
