#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

#include "QxBase/Util/ConfigFile.h"
#include "platform/win/Window.h"
#include "platform/win/WindowPlacement.h"
#include "tests/support/FakeRegistry.h"
#include "ui/canvas/Canvas.h"
#include "ui/core/Frame.h"
#include "ui/core/HostWindow.h"
#include "ui/core/Window.h"
#include "ui/platform/PlatformSupportFactoryWindows.h"

// The canvas's display scale reaches every host window of its frames: a window opened with its
// client area at the scale keeps that frame size when the scale changes while it is open, takes
// its size limits at the scale, and reopens a stored geometry at the same size in the frame's
// units.
namespace {

using UI::Rect;
using UI::Native::HostWindow;
using UI::Native::HostWindowOptions;
using UI::Native::PlatformSupportFactoryImpl;

// The sizing frame round a plain window and its caption, in pixels at every scale.
constexpr int32_t kFrameWidth = 2 * Win::kSizingFrame;
constexpr int32_t kFrameHeight = 2 * Win::kSizingFrame + Win::kCaptionHeight;

// A canvas with a settings store and a plain window named Tool on a 1920 x 1080 display.
class HostWindowScale : public ::testing::Test {
protected:
    HostWindowScale() { Win::SetMonitors({{Win::RECT{0, 0, 1920, 1080}, Win::RECT{0, 0, 1920, 1040}}}); }
    ~HostWindowScale() override
    {
        window_.reset();
        Win::PumpMessages();
    }
    std::unique_ptr<HostWindow> MakeWindow(const char* name, Util::ConfigFile* settings)
    {
        return std::unique_ptr<HostWindow>(
            PlatformSupportFactoryImpl::Get().CreateHostWindow(&canvas_, name, nullptr, settings));
    }
    static Rect FrameOf(int32_t width, int32_t height) { return Rect(0, width - 1, 0, height - 1); }

    std::shared_ptr<TestSupport::FakeRegistry> registry_ = std::make_shared<TestSupport::FakeRegistry>();
    Util::ConfigFile settings_{"SOFTWARE/QxTest/HostWindowScale", registry_};
    UI::Canvas canvas_{"UI/Layouts"};
    std::unique_ptr<HostWindow> window_ = MakeWindow("Tool", &settings_);
};

TEST_F(HostWindowScale, AtScaleTwoAWindowKeepsItsFramesSizeWhereverItsSizeComesFrom)
{
    // The default: 200 x 200 outside at scale 1, so a frame of 184 x 161.
    const Rect defaultRect(100, 299, 50, 249);
    struct Case {
        const char* what;
        const char* stored;  // the geometry text, or none
        std::optional<float> storedScale;
        bool fixedSize;
        std::optional<UI::Size> minimum;
        Rect window;
        Rect frame;
    };
    const Case cases[] = {
        {"the default", nullptr, std::nullopt, false, std::nullopt,
         Rect(100, 100 + 368 + kFrameWidth - 1, 50, 50 + 322 + kFrameHeight - 1), FrameOf(184, 161)},
        {"a geometry stored at scale 1", "[(10,10)-(109,209) 100x200]", std::nullopt, false, std::nullopt,
         Rect(10, 10 + 168 + kFrameWidth - 1, 10, 10 + 322 + kFrameHeight - 1), FrameOf(84, 161)},
        {"a geometry stored at scale 2", "[(10,10)-(115,212) 106x203]", 2.0f, false, std::nullopt,
         Rect(10, 115, 10, 212), FrameOf(45, 82)},
        {"a fixed size at its stored place", "[(10,10)-(109,209) 100x200]", std::nullopt, true, std::nullopt,
         Rect(10, 10 + 368 + kFrameWidth - 1, 10, 10 + 322 + kFrameHeight - 1), FrameOf(184, 161)},
        {"a minimum beyond the default", nullptr, std::nullopt, false, UI::Size(300, 200),
         Rect(100, 100 + 600 + kFrameWidth - 1, 50, 50 + 400 + kFrameHeight - 1), FrameOf(300, 200)},
    };
    canvas_.SetDisplayScale(2.0f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        window_ = MakeWindow("Tool", &settings_);
        settings_.DeleteValue(window_->SettingName("Geometry"));
        settings_.DeleteValue(window_->SettingName("Scale"));
        if (c.stored != nullptr)
            settings_.SetString(window_->SettingName("Geometry"), c.stored);
        if (c.storedScale)
            settings_.SetFloat(window_->SettingName("Scale"), *c.storedScale);
        if (c.minimum)
            window_->SetMinimumSize(c.minimum->width, c.minimum->height);
        EXPECT_EQ(window_->GetDisplayScale(), 2.0f) << "made at the canvas's scale";
        const HostWindowOptions options;
        window_->Open(nullptr, "Tool", window_->AtDisplayScale(defaultRect, options, "Tool"), false, options,
                      c.fixedSize);
        ASSERT_NE(window_->GetNativeHandle(), nullptr);
        EXPECT_EQ(window_->GetWindowRect(), c.window);
        EXPECT_EQ(window_->GetFrame()->GetRect(), c.frame);
        window_->Close();
    }
}

TEST_F(HostWindowScale, AGeometryClosedAtScaleTwoReopensAtScaleOneWithTheSameFrameSize)
{
    canvas_.SetDisplayScale(2.0f);
    const HostWindowOptions options;
    window_->Open(nullptr, "Tool", window_->AtDisplayScale(Rect(100, 299, 50, 249), options, "Tool"), false, options,
                  false);
    window_->Close();
    EXPECT_EQ(settings_.GetString(window_->SettingName("Geometry"), String("")), "[(100,50)-(483,410) 384x361]");
    EXPECT_EQ(settings_.GetFloat(window_->SettingName("Scale"), 0.0f), 2.0f);

    canvas_.SetDisplayScale(1.0f);
    window_ = MakeWindow("Tool", &settings_);
    window_->Open(nullptr, "Tool", Rect(500, 599, 500, 599), false, HostWindowOptions(), false);
    EXPECT_EQ(window_->GetWindowRect(), Rect(100, 299, 50, 249)) << "its place, at half its pixels";
    EXPECT_EQ(window_->GetFrame()->GetRect(), FrameOf(184, 161));
    window_->Close();
    EXPECT_EQ(settings_.GetFloat(window_->SettingName("Scale"), 0.0f), 0.0f) << "scale 1 is said by no value";
}

TEST_F(HostWindowScale, ANewScaleKeepsAnOpenWindowsFrameAndAWindowInsideAnotherItsPixels)
{
    window_->OpenAt(nullptr, nullptr, "Tool", Rect(100, 499, 100, 399), true, HostWindowOptions(), false);
    const Rect frame = FrameOf(400 - kFrameWidth, 300 - kFrameHeight);
    ASSERT_EQ(window_->GetFrame()->GetRect(), frame);
    const std::unique_ptr<HostWindow> inside = MakeWindow("Inside", nullptr);
    inside->OpenAt(window_->GetNativeHandle(), nullptr, "Inside", Rect(0, 99, 0, 49), true, HostWindowOptions(), false);
    ASSERT_EQ(inside->GetFrame()->GetRect(), FrameOf(100, 50));
    const std::unique_ptr<HostWindow> unopened = MakeWindow("Unopened", nullptr);

    struct Step {
        float scale;
        Rect window;
        Rect inside;
    };
    const Step steps[] = {
        {2.0f, Rect(100, 100 + 2 * frame.Width() + kFrameWidth - 1, 100, 100 + 2 * frame.Height() + kFrameHeight - 1),
         FrameOf(50, 25)},
        {1.0f, Rect(100, 499, 100, 399), FrameOf(100, 50)},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.scale);
        canvas_.SetDisplayScale(step.scale);
        for (HostWindow* window : {window_.get(), inside.get(), unopened.get()})
            EXPECT_EQ(window->GetDisplayScale(), step.scale);
        EXPECT_EQ(window_->GetWindowRect(), step.window);
        Win::RECT native;
        ASSERT_TRUE(Win::GetWindowRect(window_->GetNativeHandle(), &native));
        EXPECT_EQ(UI::Native::FromNative(native), step.window) << "the native window took the size";
        EXPECT_EQ(window_->GetFrame()->GetRect(), frame) << "the frame keeps its size";
        EXPECT_EQ(inside->GetFrame()->GetRect(), step.inside) << "the window inside keeps its pixels";
    }
    EXPECT_EQ(MakeWindow("Later", nullptr)->GetDisplayScale(), 1.0f);
    canvas_.SetDisplayScale(2.0f);
    const std::unique_ptr<HostWindow> later = MakeWindow("Later", nullptr);
    EXPECT_EQ(later->GetDisplayScale(), 2.0f) << "a window made later takes the scale";
    EXPECT_EQ(later->PixelSize(UI::Size(31, 18)), UI::Size(62, 36));
}

// A window that notes the display-scale news its frame gives it.
class ScaleProbe : public UI::Window {
public:
    using UI::Window::Window;
    void OnDisplayScaleChanged() override { scales.push_back(GetFrame()->GetDisplayScale()); }
    std::vector<float> scales;
};

// A tool window's frame is built (its texts measured) long before the window first opens; a
// scale that changes meanwhile reaches its windows then, as the attachment later takes the new
// scale as its own and lays nothing out again.
TEST_F(HostWindowScale, AWindowNotOpenYetHearsOfTheNewScaleOnceBeforeItOpens)
{
    UI::Frame* frame = window_->GetFrame();
    frame->SetPaintEnabled(true);
    auto* probe = new ScaleProbe(frame, nullptr, "Probe");
    probe->SetBounds(0, 0, 50, 20);
    probe->scales.clear();
    canvas_.SetDisplayScale(2.0f);
    EXPECT_EQ(probe->scales, std::vector<float>{2.0f});
    window_->Open(nullptr, "Tool", Rect(100, 299, 50, 249), true, HostWindowOptions(), false);
    Win::PumpMessages();
    frame->Paint(true);
    EXPECT_EQ(probe->scales, std::vector<float>{2.0f}) << "once";
}

// The size limits are in the frame's units: the window system is told them in pixels.
TEST_F(HostWindowScale, TheTrackingLimitsAreTheLimitsAtTheScale)
{
    canvas_.SetDisplayScale(2.0f);
    window_->OpenAt(nullptr, nullptr, "Tool", Rect(100, 499, 100, 399), true, HostWindowOptions(), false);
    HostWindow::SizeLimits limits;
    limits.minWidth = 200;
    limits.maxHeight = 300;
    window_->SetSizeLimits(limits);
    Win::MINMAXINFO info;
    info.ptMinTrackSize = Win::POINT{-1, -1};
    info.ptMaxTrackSize = Win::POINT{-1, -1};
    Win::SendMessageW(window_->GetNativeHandle(), Win::WM_GETMINMAXINFO, 0, reinterpret_cast<Win::LPARAM>(&info));
    EXPECT_EQ(info.ptMinTrackSize, (Win::POINT{400 + kFrameWidth, -1}));
    EXPECT_EQ(info.ptMaxTrackSize, (Win::POINT{-1, 600 + kFrameHeight}));
}

}  // namespace
