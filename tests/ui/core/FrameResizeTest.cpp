#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "QxBase/Util/ConfigFile.h"
#include "platform/win/Window.h"
#include "tests/support/FakeRegistry.h"
#include "tests/ui/core/WindowTestSupport.h"
#include "tests/ui/platform/HostWindowTestSupport.h"
#include "ui/canvas/Canvas.h"
#include "ui/core/Frame.h"
#include "ui/core/Window.h"
#include "ui/platform/HostWindowWindows.h"

namespace {

using UI::Frame;
using UI::Rect;
using UI::Window;

// What each resized signal saw: the frame's size and the root window's size at that moment.
struct ResizeLog {
    struct Entry {
        int32_t width;
        int32_t height;
        int32_t rootWidth;
        int32_t rootHeight;
        friend bool operator==(const Entry&, const Entry&) = default;
    };

    void Listen(Frame& frame)
    {
        frame.GetResizedSignal().Connect(tracker, [this, &frame] {
            const Window* root = frame.GetRootWindow();
            entries.push_back({frame.GetWidth(), frame.GetHeight(), root != nullptr ? root->GetWidth() : -1,
                               root != nullptr ? root->GetHeight() : -1});
        });
    }

    Trackable tracker;
    std::vector<Entry> entries;
};

TEST(FrameResize, OnlyASizeChangeIsSignalledAndTheRootHasTheNewSizeByThen)
{
    TestSupport::FrameOnCanvas f;
    auto* root = new Window(&f.frame, nullptr, "Root");
    f.frame.SetRootWindow(root);
    ResizeLog log;
    log.Listen(f.frame);

    f.frame.SetRect(Rect(0, 499, 0, 249));
    // The same size at another place, and the same rectangle again: no news.
    f.frame.SetRect(Rect(10, 509, 20, 269));
    f.frame.SetRect(Rect(10, 509, 20, 269));
    f.frame.SetRect(Rect(0, 99, 0, 299));
    EXPECT_EQ(log.entries, (std::vector<ResizeLog::Entry>{{500, 250, 500, 250}, {100, 300, 100, 300}}));
}

// Every way a host window's client area changes reaches the signal: its own bounds, a native size
// message, a new display scale.
class HostFrameResize : public ::testing::Test {
protected:
    HostFrameResize()
    {
        Win::ResetInputState();
        host_ = TestSupport::OpenPopupHostWindow(canvas_, settings_, Rect(0, 299, 0, 199));
        root_ = new Window(host_->GetFrame(), nullptr, "Root");
        host_->GetFrame()->SetRootWindow(root_);
        log_.Listen(*host_->GetFrame());
    }
    ~HostFrameResize() override
    {
        host_.reset();
        Win::PumpMessages();
    }

    std::shared_ptr<TestSupport::FakeRegistry> registry_ = std::make_shared<TestSupport::FakeRegistry>();
    Util::ConfigFile settings_{"SOFTWARE/QxTest/FrameResize", registry_};
    UI::Canvas canvas_{"UI/Layouts"};
    std::unique_ptr<UI::Native::HostWindowWindows> host_;
    Window* root_ = nullptr;
    ResizeLog log_;
};

TEST_F(HostFrameResize, TheHostsBoundsANativeSizeMessageAndTheDisplayScaleReachTheSignal)
{
    host_->SetBounds(0, 0, 400, 220);
    EXPECT_EQ(log_.entries, (std::vector<ResizeLog::Entry>{{400, 220, 400, 220}}));

    // Sized natively, as a host sizes its editor's window: WM_SIZE through the window procedure.
    Win::MoveWindow(host_->GetNativeHandle(), 0, 0, 360, 240, true);
    Win::PumpMessages();
    ASSERT_EQ(log_.entries.size(), 2u);
    EXPECT_EQ(log_.entries.back(), (ResizeLog::Entry{360, 240, 360, 240}));

    // Twice the scale halves the frame's size in its own units.
    host_->SetDisplayScale(2.0f);
    ASSERT_EQ(log_.entries.size(), 3u);
    EXPECT_EQ(log_.entries.back(), (ResizeLog::Entry{180, 120, 180, 120}));

    // Moved only: the size is the same, nothing to tell.
    Win::MoveWindow(host_->GetNativeHandle(), 30, 40, 360, 240, true);
    Win::PumpMessages();
    EXPECT_EQ(log_.entries.size(), 3u);
}

}  // namespace
