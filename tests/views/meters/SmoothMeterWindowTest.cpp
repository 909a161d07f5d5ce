/*
 * Drives a SmoothMeterWindow one animation step at a time and compares which drawing hooks each
 * step calls and how many frames they see. A recording subclass logs the hooks; the fixture feeds
 * it through a fake provider and renders it straight into an offscreen context. Delivered samples
 * wait in the receiver's FIFO until a step takes its share. With samples waiting, a step draws if
 * the window changed or is forced and otherwise just consumes them; without samples, a change is
 * needed. The last test goes through the frame's renderer instead.
 */
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dsp/meter/DataStreamResult.h"
#include "tests/support/RecordingOverlayPlatform.h"
#include "tests/ui/core/WindowTestSupport.h"
#include "tests/views/meters/MeterTestSupport.h"
#include "ui/core/FrameOverlays.h"
#include "ui/core/SmoothAnimationRenderer.h"
#include "ui/graphics/MemoryDrawContext.h"
#include "views/meters/SmoothMeterWindow.h"

namespace UI {
namespace {

using DSP::Meter::DataStreamResult;
using Provider = MeterUITest::FakeProvider<DataStreamResult>;

constexpr float kRate = 44100.0f;

// Remembers which of its operations a step called, with the frames each one saw.
class Recorder final : public SmoothMeterWindow {
public:
    Recorder(Frame* frame, Window* parent) : SmoothMeterWindow(frame, parent, "Recorder", {kRate, {String("S")}}) {}

    std::vector<std::string> calls;
    std::vector<uint32_t> frames;
    // Counted apart from calls, because Step() clears calls while a reset happens between steps,
    // when the delegate is replaced.
    int resets = 0;

protected:
    void DrawWithData(AnimationRenderResult& result, OffscreenMemoryDrawContext&, const StreamViews& streams) override
    {
        calls.push_back("with data");
        frames.push_back(streams.at("S").GetNumFrames());
        // Both drawing hooks report the whole window as updated, which gives the step its patch.
        // ConsumeData gets no result to fill, so a consuming step leaves the patches empty.
        result = GetFullUpdateRegion();
    }
    void ConsumeData(const StreamViews& streams) override
    {
        calls.push_back("consume");
        frames.push_back(streams.at("S").GetNumFrames());
    }
    void DrawWithoutData(AnimationRenderResult& result, OffscreenMemoryDrawContext&) override
    {
        calls.push_back("without data");
        result = GetFullUpdateRegion();
    }
    void OnDataStreamReset() override { ++resets; }
};

struct SmoothMeterWindowTest : ::testing::Test {
    SmoothMeterWindowTest()
    {
        parent->SetBounds(0, 0, 200, 100);
        meter->SetBounds(10, 10, 120, 60);
        // Matches the meter's bounds at scale 1. Size and scale both belong to the geometry that
        // decides on a redraw, so a change of either makes the next step draw.
        context.Resize(Size(120, 60), 1.0f);
        meter->GetReceiver().SetResultDelegate(&provider);
    }
    // The parent goes first, while the context, the provider and the frame still exist. The
    // fixture does not delete meter, a child of parent, itself.
    ~SmoothMeterWindowTest() override { parent.reset(); }

    void Deliver(uint32_t frames)
    {
        // The result lives just for this call, so the receiver has to take its samples before
        // Deliver() returns. The tests look at frame counts, not at sample values.
        DataStreamResult result;
        result.streamNames = {{0, String("S")}};
        result.buffers.try_emplace(0, 2u, frames);
        provider.Deliver({&result});
    }
    void Restore()
    {
        meter->SetBounds(10, 10, 120, 60);
        context.Resize(Size(120, 60), 1.0f);
    }
    // One step of 1/60 s; the calls it made.
    std::vector<std::string> Step(bool full = false)
    {
        // Cleared first, so that the returned list holds this step's calls alone. Whatever a
        // Deliver() logged before is dropped too, which is why the hidden-window test reads calls
        // directly.
        meter->calls.clear();
        meter->frames.clear();
        last = AnimationRenderResult();
        meter->RenderAnimation(last, context, 1.0f / 60.0f, full);
        return meter->calls;
    }

    TestSupport::FrameOnCanvas f;
    Provider provider{"Stream"};
    std::unique_ptr<Window> parent = std::make_unique<Window>(&f.frame, nullptr, "Parent");
    Recorder* meter = new Recorder(&f.frame, parent.get());
    OffscreenMemoryDrawContext context{String("Test Animation")};
    AnimationRenderResult last;
};

using Calls = std::vector<std::string>;

TEST_F(SmoothMeterWindowTest, TheFirstStepDrawsAndAQuietStepCallsNothing)
{
    EXPECT_EQ(Step(), Calls{"without data"}) << "nothing drawn yet, no samples";
    ASSERT_TRUE(meter->GetLastDrawnGeometry());
    EXPECT_EQ(*meter->GetLastDrawnGeometry(), (SmoothMeterWindow::Geometry{120, 60, 1.0f}));
    ASSERT_EQ(last.patches.size(), 1u);

    // The geometry is unchanged and the FIFO empty, so no hook runs and the fresh result keeps
    // neither patches nor a position.
    EXPECT_TRUE(Step().empty());
    EXPECT_TRUE(last.patches.empty());
    EXPECT_FALSE(last.position);
    EXPECT_TRUE(Step(true).empty()) << "forcing without samples draws nothing either";
}

TEST_F(SmoothMeterWindowTest, TheFirstStepWithSamplesDrawsThemThenTheyAreOnlyConsumed)
{
    Deliver(4000);
    EXPECT_EQ(Step(), Calls{"with data"});
    // The rate controller holds the nominal rate over its first updates: 44100 / 60.
    EXPECT_EQ(meter->frames, std::vector<uint32_t>{735});
    EXPECT_EQ(Step(), Calls{"consume"});
    EXPECT_EQ(meter->frames, std::vector<uint32_t>{735});
    EXPECT_TRUE(last.patches.empty()) << "consuming reports nothing";
    EXPECT_EQ(Step(true), Calls{"with data"});
    // Each of the three steps took its share, drawn or not: 4000 - 2205 = 1795 frames are left.
    EXPECT_EQ(meter->GetReceiver().GetFifo().Backlog(), 4000 - 3 * 735);
}

TEST_F(SmoothMeterWindowTest, ChangesOfTheWindowMakeTheNextStepDraw)
{
    struct Case {
        const char* what;
        void (*change)(SmoothMeterWindowTest&);
        // Another delegate empties the FIFO: its next step has nothing to draw with.
        bool keepsSamples = true;
    };
    const Case cases[] = {
        {"resized", [](SmoothMeterWindowTest& t) { t.meter->SetBounds(10, 10, 100, 60); }},
        {"display scale", [](SmoothMeterWindowTest& t) { t.context.Resize(Size(120, 60), 2.0f); }},
        {"ancestor hidden and shown",
         [](SmoothMeterWindowTest& t) {
             t.parent->Hide();
             t.parent->Show();
         }},
        {"another delegate", [](SmoothMeterWindowTest& t) { t.meter->GetReceiver().SetResultDelegate(nullptr); },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // This step uses up a redraw that is still due, such as the very first one; the next
        // proves that the window is quiet before the change.
        Step();
        ASSERT_TRUE(Step().empty());
        c.change(*this);
        EXPECT_EQ(Step(), Calls{"without data"});
        EXPECT_TRUE(Step().empty()) << "once only";
        Restore();
        // Restoring bounds and scale can itself be a change. This step draws for it, so that the
        // one after Deliver() just consumes.
        Step();
        // With samples waiting, the same change draws them.
        Deliver(1000);
        // Takes 735 of the 1000 frames; the other 265 are what the step after the change can draw
        // with.
        EXPECT_EQ(Step(), Calls{"consume"});
        c.change(*this);
        EXPECT_EQ(Step(), Calls{c.keepsSamples ? "with data" : "without data"});
        // Asks for far more than is pending, which empties the FIFO so that the next case starts
        // without samples.
        meter->GetReceiver().GetFifo().Read(100000);
        Restore();
    }
}

TEST_F(SmoothMeterWindowTest, AnotherDelegateEmptiesTheFifoAndResetsOnce)
{
    Step();
    Deliver(2000);
    // Attaching the provider in the fixture may have counted a reset already, so the test compares
    // with the count at this point.
    const int before = meter->resets;
    Provider other{"Other"};
    meter->GetReceiver().SetResultDelegate(&other);
    EXPECT_EQ(meter->resets, before + 1);
    EXPECT_EQ(meter->GetReceiver().GetFifo().Backlog(), 0);
    EXPECT_TRUE(meter->NeedsFullRedraw());
    EXPECT_EQ(Step(), Calls{"without data"});
    EXPECT_FALSE(meter->NeedsFullRedraw());
    EXPECT_EQ(meter->resets, before + 1);
}

TEST_F(SmoothMeterWindowTest, WhatOverflowsWhileHiddenIsConsumedWithoutDrawing)
{
    Step();
    parent->Hide();
    // The step above logged its own draw, which the loop below would otherwise find among the
    // calls.
    meter->calls.clear();
    // These are three chunks of 44100 / 30 = 1470 frames, so at least two must be handed out
    // during the write to leave no more than one.
    Deliver(4410);
    ASSERT_FALSE(meter->calls.empty()) << "a hidden write hands its chunks to the window";
    for (const std::string& call : meter->calls)
        EXPECT_EQ(call, "consume");
    EXPECT_LE(meter->GetReceiver().GetFifo().Backlog(), 1470) << "at most one chunk at 30 steps per second";
}

// Through the frame's renderer: the window registers with it, also after joining another frame,
// and is stepped only while it can be seen.
TEST(SmoothMeterWindowRenderer, TheFramesRendererStepsTheWindowInEveryFrameItJoins)
{
    TestSupport::FrameOnCanvas first;
    TestSupport::RecordingOverlayPlatform platform;
    first.frame.GetOverlays().SetOverlayPlatform(&platform);
    auto* meter = new Recorder(&first.frame, nullptr);
    meter->SetBounds(0, 0, 40, 20);
    ASSERT_NE(first.frame.GetOverlays().FindOverlayRecord(meter), nullptr);
    EXPECT_EQ(first.frame.GetOverlays().FindOverlayRecord(meter)->animationWindow, meter);
    uint64_t now = 0;
    // Each reading moves the clock on by 1000, so time passes for the renderer without the test
    // waiting.
    first.frame.GetOverlays().GetRenderer().SetClock([&now] { return now += 1000; });
    Lumavane::AnimationFrames frames;
    first.frame.GetOverlays().GetRenderer().RenderAnimationFrames(frames, 1.0f / 60.0f);
    EXPECT_EQ(meter->calls, Calls{"without data"});
    EXPECT_EQ(frames.size(), 1u);

    TestSupport::FrameOnCanvas second;
    second.frame.GetOverlays().SetOverlayPlatform(&platform);
    Window holder(&second.frame, nullptr, "Holder");
    Window::SetParent(meter, &holder);
    ASSERT_NE(second.frame.GetOverlays().FindOverlayRecord(meter), nullptr);
    EXPECT_EQ(second.frame.GetOverlays().FindOverlayRecord(meter)->animationWindow, meter) << "registered on joining";
    meter->Hide();
    meter->Show();
    // Drops what was logged in the first frame, so the list compared below comes from the second
    // renderer.
    meter->calls.clear();
    second.frame.GetOverlays().GetRenderer().SetClock([&now] { return now += 1000; });
    Lumavane::AnimationFrames again;
    second.frame.GetOverlays().GetRenderer().RenderAnimationFrames(again, 1.0f / 60.0f);
    EXPECT_EQ(meter->calls, Calls{"without data"});
    // The meter is deleted while its parent holder and the second frame still exist. The platform
    // is declared after first and so is destroyed before it, which is why first must let go of it
    // here.
    delete meter;
    second.frame.GetOverlays().SetOverlayPlatform(nullptr);
    first.frame.GetOverlays().SetOverlayPlatform(nullptr);
}

}  // namespace
}  // namespace UI
