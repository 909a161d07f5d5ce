#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/win/DisplayBackend.h"
#include "platform/win/Window.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/ui/graphics/GLTestPixels.h"
#include "ui/graphics/gl/GLPlatform.h"

namespace {

TEST(GLPlatformTest, RefreshRateOfTheDisplay)
{
    EXPECT_EQ(Lumavane::RefreshRateOf(59), 59.0f);
    EXPECT_EQ(Lumavane::RefreshRateOf(144), 144.0f);
    EXPECT_EQ(Lumavane::RefreshRateOf(2), 2.0f);
    EXPECT_EQ(Lumavane::RefreshRateOf(1), 60.0f);
    EXPECT_EQ(Lumavane::RefreshRateOf(0), 60.0f);
    EXPECT_EQ(Lumavane::RefreshRateOf(std::nullopt), 60.0f);
}

Win::LRESULT PlainProc(Win::HWND window, uint32_t message, Win::WPARAM wParam, Win::LPARAM lParam)
{
    return Win::DefWindowProcW(window, message, wParam, lParam);
}

// A parent window of 64 x 32 for the overlay, headless. The real-OpenGL cases
// run on llvmpipe; under the thread sanitizer they are left out, as Mesa's own
// threads are not built for it (the thread tests cover the render thread there
// with a recording drawing).
class GLPlatformHeadlessTest : public ::testing::Test {
protected:
    void SetUp() override
    {
#if defined(__SANITIZE_THREAD__)
        GTEST_SKIP() << "real OpenGL is not run under the thread sanitizer";
#endif
        if (Win::GetDisplayBackend() != nullptr)
            GTEST_SKIP() << "a display is open: these cases are headless";
        ASSERT_TRUE(Win::EnsureWindowClass("QxGLPlatformTestParent", &PlainProc));
        parent_ = Win::CreateWindowExW(0, "QxGLPlatformTestParent", u"", Win::WS_VISIBLE, 0, 0, 64, 32, nullptr,
                                       Win::GetModuleHandleA(nullptr), nullptr);
        ASSERT_NE(parent_, nullptr);
    }
    void TearDown() override
    {
        service_.reset();
        if (parent_ != nullptr && Win::IsWindow(parent_))
            Win::DestroyWindow(parent_);
    }
    // The platform over the parent; skips the case when this machine gives no EGL
    // display.
    bool Create()
    {
        service_ = Lumavane::CreateGLPlatform(parent_, [this](std::function<void()> callback, float) {
            tick_ = std::move(callback);
            return boost::any(0);
        });
        return service_ != nullptr;
    }
    // Waits until the render thread has finished two more frames (drawn or kept), so
    // that one whole frame saw every command sent so far; the copy of what it shows.
    Lumavane::GLFrameImage NextFrames()
    {
        const Lumavane::GLSurface* surface = Lumavane::GetHeadlessSurface(service_.get());
        EXPECT_NE(surface, nullptr);
        if (surface == nullptr)
            return {};
        const uint64_t seen = surface->CopyImage().seen;
        EXPECT_TRUE(surface->WaitForFrames(seen + 2, 20000));
        return surface->CopyImage();
    }

    Win::HWND parent_ = nullptr;
    std::shared_ptr<Lumavane::LumavaneInterface> service_;
    std::function<void()> tick_;
};

#define REQUIRE_GL()                                                                      \
    if (!Create())                                                                        \
    GTEST_SKIP() << "no EGL display with OpenGL 2.0 here (Mesa's surfaceless platform); " \
                    "the host window falls back to the software service"

TEST_F(GLPlatformHeadlessTest, OverlayOverTheBackground)
{
    REQUIRE_GL();
    EXPECT_TRUE(service_->IsHardwareAccelerated());
    EXPECT_EQ(service_->GetNominalFrameRate(), 60.0f);
    service_->UpdateBackground(TestSupport::FilledPixels(64, 32, 0xFFFF0000u));
    auto overlay = service_->CreateOverlay();
    overlay->SetContent(TestSupport::FilledPixels(16, 16, 0xFF0000FFu));
    overlay->SetPosition(8.0f, 8.0f);
    const Lumavane::GLFrameImage image = NextFrames();
    ASSERT_EQ(image.width, 64);
    ASSERT_EQ(image.height, 32);
    EXPECT_EQ(image.At(10, 10), 0xFF0000FFu);
    EXPECT_EQ(image.At(40, 10), 0xFFFF0000u);
    EXPECT_EQ(image.At(7, 7), 0xFFFF0000u);
    EXPECT_EQ(image.At(23, 23), 0xFF0000FFu);
    EXPECT_EQ(image.At(24, 24), 0xFFFF0000u);
}

TEST_F(GLPlatformHeadlessTest, ViewOriginScrollsTheLayerAround)
{
    REQUIRE_GL();
    service_->UpdateBackground(TestSupport::FilledPixels(64, 32, 0xFF000000u));
    // Left half green, right half white; scrolled by half its width the halves
    // swap.
    Lumavane::PixelBuffer halves = TestSupport::FilledPixels(16, 16, 0xFF00FF00u);
    for (int32_t row = 0; row < 16; ++row)
        for (int32_t column = 8; column < 16; ++column)
            halves.pixels[row * 16 + column] = 0xFFFFFFFFu;
    auto overlay = service_->CreateOverlay();
    Lumavane::OverlayProperties properties;
    properties.content = std::move(halves);
    properties.viewOrigin = std::make_pair(8 + 16 * 3, 0);
    overlay->Update(std::move(properties));
    const Lumavane::GLFrameImage image = NextFrames();
    EXPECT_EQ(image.At(2, 4), 0xFFFFFFFFu);
    EXPECT_EQ(image.At(12, 4), 0xFF00FF00u);
}

TEST_F(GLPlatformHeadlessTest, ChildWindowFollowsTheBackground)
{
    REQUIRE_GL();
    service_->UpdateBackground(TestSupport::FilledPixels(40, 20, 0xFF102030u));
    // The render thread asks the UI thread to resize the window; this thread
    // pumps for it.
    const Lumavane::GLSurface* surface = Lumavane::GetHeadlessSurface(service_.get());
    Lumavane::GLFrameImage image;
    for (int i = 0; i < 200 && image.width != 40; ++i) {
        Win::MSG message;
        while (Win::PeekMessageW(&message, nullptr, 0, 0, Win::PM_REMOVE))
            Win::DispatchMessageW(message);
        image = NextFrames();
    }
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(image.width, 40);
    EXPECT_EQ(image.height, 20);
    EXPECT_EQ(image.At(5, 5), 0xFF102030u);
}

// The host window was resized: the overlay takes the new size at once, and a frame drawn from an
// older picture meanwhile does not size it back; the picture of the new size fills it.
TEST_F(GLPlatformHeadlessTest, ChildWindowFollowsItsResizedParentAtOnce)
{
    REQUIRE_GL();
    service_->UpdateBackground(TestSupport::FilledPixels(64, 32, 0xFF102030u));
    // The render thread asks for a picture's size at the start of the frame after the one that
    // took the picture, which can be the third frame from here: the older picture's ask is made
    // and handled before the host resizes.
    NextFrames();
    NextFrames();
    Win::PumpMessages();
    Win::HWND overlay = nullptr;
    Win::EnumDirectChildWindows(parent_, [&overlay](Win::HWND child) {
        overlay = child;
        return false;
    });
    ASSERT_NE(overlay, nullptr);
    ASSERT_TRUE(Win::SetWindowPos(parent_, nullptr, 0, 0, 100, 50, Win::SWP_NOMOVE | Win::SWP_NOZORDER));
    Lumavane::FollowParentSize(parent_);
    const auto sizeOf = [](Win::HWND window) {
        Win::RECT rect{};
        Win::GetWindowRect(window, &rect);
        return std::make_pair(rect.right - rect.left, rect.bottom - rect.top);
    };
    EXPECT_EQ(sizeOf(overlay), std::make_pair(100, 50));
    for (int i = 0; i < 3; ++i) {
        NextFrames();
        Win::PumpMessages();
    }
    EXPECT_EQ(sizeOf(overlay), std::make_pair(100, 50)) << "sized back to the older picture";
    // A picture painted while the host resized, at a size between, then the one of the new size:
    // both are shown before this thread takes the render thread's asks, and the window ends at
    // the last one's size, not at the one whose ask was still on its way.
    service_->UpdateBackground(TestSupport::FilledPixels(80, 40, 0xFF708090u));
    NextFrames();
    NextFrames();
    service_->UpdateBackground(TestSupport::FilledPixels(100, 50, 0xFF405060u));
    NextFrames();
    NextFrames();
    Win::PumpMessages();
    EXPECT_EQ(sizeOf(overlay), std::make_pair(100, 50)) << "sized to a picture older than the last";
    Lumavane::GLFrameImage image = NextFrames();
    ASSERT_EQ(image.width, 100);
    ASSERT_EQ(image.height, 50);
    EXPECT_EQ(image.At(95, 45), 0xFF405060u);
}

TEST_F(GLPlatformHeadlessTest, TheOverlayTurnedOffNeverStarts)
{
    const TestSupport::ScopedEnvironment off("QX_GL_OVERLAY", std::string("off"));
    EXPECT_EQ(Lumavane::CreateGLPlatform(parent_, [](std::function<void()>, float) { return boost::any(0); }), nullptr);
}

TEST(GLOverlayChoiceTest, TheVariableAndTheRendererDecide)
{
    struct Choice {
        const char* value;
        Lumavane::GLOverlayChoice expected;
    };
    const Choice choices[] = {
        {nullptr, Lumavane::GLOverlayChoice::kAutomatic}, {"", Lumavane::GLOverlayChoice::kAutomatic},
        {"on", Lumavane::GLOverlayChoice::kOn},           {"ON", Lumavane::GLOverlayChoice::kOn},
        {"off", Lumavane::GLOverlayChoice::kOff},         {"Off", Lumavane::GLOverlayChoice::kOff},
        {"1", Lumavane::GLOverlayChoice::kAutomatic},     {"auto", Lumavane::GLOverlayChoice::kAutomatic},
    };
    for (const Choice& c : choices) {
        SCOPED_TRACE(c.value != nullptr ? c.value : "(unset)");
        EXPECT_EQ(Lumavane::GLOverlayChoiceOf(c.value), c.expected);
    }
    struct Renderer {
        const char* text;
        bool software;
    };
    const Renderer renderers[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
        {"softpipe", true},
        {"Mesa swrast", true},
        {"Software Rasterizer", true},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
        {"AMD Radeon RX 580 Series (polaris10, LLVM 15.0.6, DRM 3.49, 6.1.0-13-amd64)", false},
        {"NVIDIA GeForce GTX 1080/PCIe/SSE2", false},
        {"", false},
    };
    for (const Renderer& r : renderers) {
        SCOPED_TRACE(r.text);
        EXPECT_EQ(Lumavane::IsSoftwareRenderer(r.text), r.software);
    }
}

// Only a machine whose every EGL device is Mesa's software one is known to have no acceleration;
// whatever EGL cannot say leaves the decision to the renderer, as on a real GPU.
TEST(GLOverlayChoiceTest, TheDevicesRefuseOnlyWhenEveryOneIsSoftware)
{
    const std::string enumerating = "EGL_EXT_device_base EGL_EXT_device_enumeration EGL_EXT_device_query "
                                    "EGL_EXT_platform_base EGL_KHR_platform_x11";
    const std::string software = "EGL_MESA_device_software EGL_EXT_device_drm_render_node";
    const std::string drm = "EGL_EXT_device_drm EGL_EXT_device_drm_render_node";
    struct Case {
        const char* what;
        std::string clientExtensions;
        std::optional<std::vector<std::string>> devices;
        bool mayTry;
    };
    const Case cases[] = {
        {"no EGL at all", "", std::nullopt, true},
        {"no device enumeration at all", "EGL_EXT_platform_base EGL_KHR_platform_x11", std::nullopt, true},
        {"enumeration without the query", "EGL_EXT_device_enumeration", std::vector<std::string>{software}, true},
        {"the query without enumeration", "EGL_EXT_device_query", std::vector<std::string>{software}, true},
        {"both, named apart", "EGL_EXT_device_enumeration EGL_EXT_device_query", std::vector<std::string>{software},
         false},
        {"both, by their older name", "EGL_EXT_device_base", std::vector<std::string>{software}, false},
        {"a longer name is not the extension", "EGL_EXT_device_basement", std::vector<std::string>{software}, true},
        {"enumeration whose query failed", enumerating, std::nullopt, true},
        {"no device listed", enumerating, std::vector<std::string>{}, true},
        {"Mesa's software device alone", enumerating, std::vector<std::string>{software}, false},
        {"the software device marked alone", enumerating, std::vector<std::string>{"EGL_MESA_device_software"}, false},
        {"two software devices", enumerating, std::vector<std::string>{software, software}, false},
        {"a render node beside the software device", enumerating, std::vector<std::string>{software, drm}, true},
        {"a render node first", enumerating, std::vector<std::string>{drm, software}, true},
        {"a vendor's device", enumerating, std::vector<std::string>{"EGL_NV_device_cuda EGL_EXT_device_drm"}, true},
        {"a device that names no extension", enumerating, std::vector<std::string>{software, ""}, true},
        {"a longer name is not the software mark", enumerating,
         std::vector<std::string>{"EGL_MESA_device_software2"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Lumavane::MayHaveAcceleratedDevice({c.clientExtensions, c.devices}), c.mayTry);
    }
}

TEST_F(GLPlatformHeadlessTest, DestroyingTheParentStopsTheThreadBeforeTheContextGoes)
{
    REQUIRE_GL();
    service_->UpdateBackground(TestSupport::FilledPixels(64, 32, 0xFFFF0000u));
    NextFrames();
    ASSERT_TRUE(Win::DestroyWindow(parent_));
    parent_ = nullptr;
    // The thread is joined and the context gone; the service still takes calls
    // until released.
    EXPECT_EQ(Lumavane::GetHeadlessSurface(service_.get()), nullptr);
    auto overlay = service_->CreateOverlay();
    overlay->SetContent(TestSupport::FilledPixels(4, 4, 1));
    service_->UpdateBackground(TestSupport::FilledPixels(64, 32, 0xFFFF0000u));
}

TEST_F(GLPlatformHeadlessTest, ReregistersAClassLeftWithAnotherProcedure)
{
    const std::string name = "QxLumavaneWindow_" + std::to_string(reinterpret_cast<uintptr_t>(&Lumavane::GLWindowProc));
    const Win::HINSTANCE module = Win::GetModuleHandleA(nullptr);
    Win::UnregisterClassA(name.c_str(), module);
    Win::WNDCLASSEXA stale;
    stale.cbSize = sizeof stale;
    stale.lpfnWndProc = &PlainProc;
    stale.hInstance = module;
    stale.lpszClassName = name.c_str();
    ASSERT_NE(Win::RegisterClassExA(stale), 0);
    REQUIRE_GL();
    Win::WNDCLASSEXA info;
    ASSERT_TRUE(Win::GetClassInfoExA(module, name.c_str(), &info));
    EXPECT_EQ(info.lpfnWndProc, &Lumavane::GLWindowProc);
}

TEST_F(GLPlatformHeadlessTest, NoPlatformWithoutAParentWindow)
{
    EXPECT_EQ(Lumavane::CreateGLPlatform(nullptr, nullptr), nullptr);
}

}  // namespace
