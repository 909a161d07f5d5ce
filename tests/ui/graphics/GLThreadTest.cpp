#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

#include "tests/ui/graphics/GLTestPixels.h"
#include "tests/ui/graphics/RecordingDrawing.h"
#include "ui/graphics/gl/CommandQueue.h"
#include "ui/graphics/gl/GLPlatform.h"
#include "ui/graphics/gl/LumavaneImpl.h"

// Two real threads: these run under the thread sanitizer too, with a drawing
// that only records, so that Mesa's own threads stay out of them.
namespace {

TEST(GLThreadTest, TwoThreadsPass100000CommandsInOrder)
{
    constexpr uint32_t kCount = 100000;
    Lumavane::CommandQueue<std::unique_ptr<uint32_t>> queue;
    EXPECT_EQ(queue.Capacity(), 511u);
    std::atomic<bool> inOrder{true};
    std::thread consumer([&] {
        uint32_t expected = 0;
        std::unique_ptr<uint32_t> command;
        while (expected < kCount) {
            if (!queue.TryDequeue(command)) {
                std::this_thread::yield();
                continue;
            }
            if (command == nullptr || *command != expected)
                inOrder.store(false);
            ++expected;
        }
    });
    for (uint32_t i = 0; i < kCount; ++i)
        ASSERT_TRUE(queue.Enqueue(std::make_unique<uint32_t>(i)));
    consumer.join();
    EXPECT_TRUE(inOrder.load());
    std::unique_ptr<uint32_t> left;
    EXPECT_FALSE(queue.TryDequeue(left));
}

// The window and context of a render thread that has neither; it tells the test
// about swaps.
class CountingDelegate final : public Lumavane::LumavaneImpl::DrawingDelegate {
public:
    void MakeCurrent() override {}
    void SwapBuffers() override
    {
        {
            const std::lock_guard<std::mutex> held(lock_);
            ++swaps_;
        }
        swapped_.notify_all();
        std::this_thread::yield();
    }
    std::pair<int32_t, int32_t> GetSize() override { return {64, 32}; }
    // Waits until `more` swaps after the ones counted now; a generous bound keeps
    // a broken thread from hanging the run.
    bool WaitForSwaps(uint64_t more)
    {
        std::unique_lock<std::mutex> held(lock_);
        const uint64_t target = swaps_ + more;
        return swapped_.wait_for(held, std::chrono::seconds(20), [&] { return swaps_ >= target; });
    }

private:
    std::mutex lock_;
    std::condition_variable swapped_;
    uint64_t swaps_ = 0;
};

class SolidRenderer final : public Lumavane::LumavaneInterface::AnimationRenderer {
public:
    void RenderAnimationFrames(Lumavane::AnimationFrames& frames, float) override
    {
        Lumavane::AnimationFrame frame;
        frame.content = TestSupport::FilledPixels(8, 8, 0xFF00FF00u);
        frames[id] = std::move(frame);
    }
    int32_t id = 0;
};

TEST(GLThreadTest, RenderThreadStartsAppliesCommandsAndStops)
{
    double now = 0.0;
    std::function<void()> tick;
    Lumavane::LumavaneImpl service(
        [&](std::function<void()> callback, float) {
            tick = std::move(callback);
            return boost::any(0);
        },
        [&] { return now; }, 60.0f);
    SolidRenderer renderer;
    service.SetAnimationRenderer(&renderer);
    CountingDelegate delegate;
    Lumavane::RenderLoop loop;
    loop.Start(&service, &delegate, [] { return std::make_unique<TestSupport::RecordingDrawing>(); });
    EXPECT_TRUE(loop.IsRunning());
    auto animation = service.CreateAnimation();
    renderer.id = animation->GetId();
    std::vector<std::unique_ptr<Lumavane::LumavaneInterface::OverlayInterface>> overlays;
    for (int i = 0; i < 200; ++i) {
        overlays.push_back(service.CreateOverlay());
        overlays.back()->SetContent(TestSupport::FilledPixels(16, 16, 0xFF0000FFu));
        overlays.back()->SetPosition(static_cast<float>(i), 1.0f);
        service.UpdateBackground(TestSupport::FilledPixels(64, 32, 0xFFFF0000u));
        now += 0.02;
        tick();
        // The published rate is the render thread's; the UI thread reads it at
        // every tick.
        EXPECT_GT(service.GetFrameRate(), 0.0f);
    }
    overlays.resize(50);
    ASSERT_TRUE(delegate.WaitForSwaps(2));
    loop.Stop();
    EXPECT_FALSE(loop.IsRunning());
    const Lumavane::LumavaneImpl::RenderSideView view = service.InspectRenderSide();
    EXPECT_EQ(view.overlays, 50u);
    EXPECT_EQ(view.animations, 1u);
    EXPECT_TRUE(view.hasBackground);
    // A loop started again runs on.
    loop.Start(&service, &delegate, [] { return std::make_unique<TestSupport::RecordingDrawing>(); });
    ASSERT_TRUE(delegate.WaitForSwaps(1));
}

}  // namespace
