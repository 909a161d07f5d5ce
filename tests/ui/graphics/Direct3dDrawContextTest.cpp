/*
 * Checks how a drawing surface reaches a window through a Direct3D device, and when it goes
 * through GDI instead. Most tests use fake devices steered by a script, which sets the failures
 * and records uploads, scenes, presents and the numbers of devices and textures. The window has a
 * surface of its own that records what is put on it, so the tests can tell the two routes apart. A
 * paint pass runs in a fixed order: size the surface, draw, then present the dirty rectangles. The
 * last two tests use the headless device, which really puts its pixels in the window.
 */
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/win/DeviceContext.h"
#include "platform/win/PresentDevice.h"
#include "platform/win/Window.h"
#include "tests/support/FakePresentDevice.h"
#include "ui/graphics/Direct3dDrawContext.h"
#include "ui/platform/DIBSection.h"

namespace Win {

// For the messages of failed expectations.
inline void PrintTo(const RECT& r, std::ostream* out)
{
    *out << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}

}  // namespace Win

namespace {

using TestSupport::PresentScript;
using UI::Direct3dDrawContext;
using UI::Rect;
using UI::Size;

constexpr uint32_t kBlack = 0xFF000000u;
constexpr uint32_t kRed = 0xFFFF0000u;
constexpr uint32_t kBlue = 0xFF0000FFu;

// What the window's device context put on it, as the screen would show it.
struct ShownImage final : Win::WindowSurface {
    // Large enough for the 100 x 50 surface at scale 2, and larger than it at scale 1, so pixels
    // beyond the picture can be checked.
    static constexpr int32_t kWidth = 200;
    static constexpr int32_t kHeight = 100;
    // The fill of 0 differs from opaque black, so a pixel never put can be told from one put as
    // black.
    ShownImage() : pixels(kWidth * kHeight, 0) {}
    void PutPixels(int32_t x, int32_t y, const uint32_t* source, int32_t stride, int32_t width, int32_t height) override
    {
        ++puts;
        // Recorded before the copy cuts anything at the window's edge, with right and bottom
        // excluded as usual for RECT.
        areas.push_back(Win::RECT{x, y, x + width, y + height});
        for (int32_t row = 0; row < height; ++row)
            for (int32_t column = 0; column < width; ++column)
                if (x + column < kWidth && y + row < kHeight)
                    pixels[int64_t{y + row} * kWidth + x + column] = source[int64_t{row} * stride + column];
    }
    uint32_t At(int32_t x, int32_t y) const { return pixels[int64_t{y} * kWidth + x]; }
    std::vector<uint32_t> pixels;
    int puts = 0;
    std::vector<Win::RECT> areas;
};

Win::LRESULT Plain(Win::HWND window, uint32_t message, Win::WPARAM wParam, Win::LPARAM lParam)
{
    return Win::DefWindowProcW(window, message, wParam, lParam);
}

// A window whose surface records what reaches it, and a script for the devices made for it.
class Direct3dDrawContextTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Win::EnsureWindowClass("QxDirect3dTest", &Plain));
        window_ = Win::CreateWindowExW(0, "QxDirect3dTest", u"presenter", 0, 0, 0, ShownImage::kWidth,
                                       ShownImage::kHeight, nullptr, Win::GetModuleHandleA(nullptr), nullptr);
        ASSERT_NE(window_, nullptr);
        Win::SetWindowSurface(window_, &shown_);
    }
    void TearDown() override
    {
        // One test destroys the window itself, so it may be gone already. Otherwise the surface is
        // taken off first, since it is a member of this fixture and the window must not use it
        // later.
        if (Win::IsWindow(window_)) {
            Win::SetWindowSurface(window_, nullptr);
            Win::DestroyWindow(window_);
        }
        // Handles messages still in the queue so that they don't reach the next test.
        Win::PumpMessages();
    }

    // The context works with the script held at this moment. A test that wants a fresh one has to
    // replace script_ before calling this.
    std::unique_ptr<Direct3dDrawContext> MakeContext(Win::HWND window)
    {
        return std::make_unique<Direct3dDrawContext>("Main Memory DrawContext", window,
                                                     TestSupport::FakePresentDevices(script_));
    }

    // A new script and a context over it that presented its first frame, counts cleared.
    std::unique_ptr<Direct3dDrawContext> PresentedOnce()
    {
        script_ = std::make_shared<PresentScript>();
        auto dc = MakeContext(window_);
        Pass(*dc, {Rect(0, 99, 0, 49)});
        // Only uploads and presents are cleared. Devices, textures and scenes made by the first
        // frame stay counted, so tests compare those with an earlier value or include them.
        script_->uploads.clear();
        script_->presents = 0;
        return dc;
    }

    // One paint pass: the surface sized, a red square drawn, the rectangles presented.
    void Pass(Direct3dDrawContext& dc, const std::vector<Rect>& rects, Size size = Size(100, 50), float scale = 1.0f)
    {
        // Sizing comes first in every pass, because a finished present leaves the context without
        // a size, as a test below shows.
        dc.Resize(size, scale);
        dc.DrawRect(Rect(10, 19, 10, 19), UI::DrawContext::kFill, kRed, 255);
        dc.Present(rects, window_);
    }

    Win::HWND window_ = nullptr;
    ShownImage shown_;
    std::shared_ptr<PresentScript> script_ = std::make_shared<PresentScript>();
};

TEST_F(Direct3dDrawContextTest, WithoutAWindowThereIsNoDeviceAndPresentsGoThroughGdi)
{
    // The context gets no window, though the present below names one: the choice of route is made
    // when the context is built.
    auto dc = MakeContext(nullptr);
    EXPECT_FALSE(dc->IsDirect3dEnabled());
    Pass(*dc, {Rect(0, 99, 0, 49)});
    EXPECT_EQ(script_->devicesMade, 0);
    EXPECT_TRUE(script_->uploads.empty());
    // Red at the square and opaque black beside it, not the 0 of an untouched window, show that
    // the whole picture arrived through GDI.
    EXPECT_EQ(shown_.At(15, 15), kRed);
    EXPECT_EQ(shown_.At(5, 5), kBlack);
}

TEST_F(Direct3dDrawContextTest, ANewSurfaceIsUploadedWholeThenOnlyTheDirtyRectangles)
{
    for (const float scale : {1.0f, 2.0f}) {
        SCOPED_TRACE(scale);
        script_ = std::make_shared<PresentScript>();
        {
            auto dc = MakeContext(window_);
            ASSERT_TRUE(dc->IsDirect3dEnabled());
            // Building the context already makes one device, to find out whether Direct3D can be
            // used.
            EXPECT_EQ(script_->devicesMade, 1);
            const int32_t w = static_cast<int32_t>(100 * scale);
            const int32_t h = static_cast<int32_t>(50 * scale);

            // The first present after the surface was made: a new device (the usable one made
            // anew), a texture of the surface's pixels, and all of them uploaded.
            Pass(*dc, {Rect(12, 13, 12, 13)}, Size(100, 50), scale);
            EXPECT_EQ(script_->devicesMade, 2);
            EXPECT_EQ(script_->textureWidth, w);
            EXPECT_EQ(script_->textureHeight, h);
            // The dirty rectangle was just 2 x 2 pixels, but a new texture holds nothing yet, so
            // everything is uploaded.
            EXPECT_EQ(script_->uploads, (std::vector<Win::RECT>{{0, 0, w, h}}));
            EXPECT_EQ(script_->presents, 1);
            EXPECT_FALSE(dc->IsResetPending());
            // A finished present resets the size, so the next pass has to call Resize before
            // drawing.
            EXPECT_EQ(dc->GetSize(), Size(-1, -1));
            EXPECT_EQ(shown_.puts, 0) << "nothing through GDI";
            const auto texel = [&](int32_t x, int32_t y) {
                return script_->texels[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)];
            };
            EXPECT_EQ(texel(static_cast<int32_t>(15 * scale), static_cast<int32_t>(15 * scale)), kRed);

            // The quad covers the surface texel for texel, the first row at the top.
            const float fw = static_cast<float>(w);
            const float fh = static_cast<float>(h);
            // Each row is x, y, z, u, v. Direct3D 9 has pixel centres at whole coordinates, so the
            // corners are moved by half a pixel to put texels exactly on pixels. The texture's v
            // runs from 1 at the low y to 0 at the high y.
            const float quad[4][5] = {{-0.5f, -0.5f, 0, 0, 1},
                                      {-0.5f, fh - 0.5f, 0, 0, 0},
                                      {fw - 0.5f, -0.5f, 0, 1, 1},
                                      {fw - 0.5f, fh - 0.5f, 0, 1, 0}};
            for (int i = 0; i < 4; ++i) {
                const Win::QuadVertex& v = script_->quad[static_cast<size_t>(i)];
                EXPECT_EQ((std::vector<float>{v.x, v.y, v.z, v.u, v.v}), std::vector<float>(quad[i], quad[i] + 5));
            }
            // Maps pixel coordinates to the -1 to 1 range, with the translation in the last row.
            // For 100 x 50, x = -0.5 gives -1.01 and the high y of 49.5 gives 1.02: both lie half
            // a pixel beyond the left and top edges, which places the picture exactly. The high y
            // is the top, where v = 0 shows the first row.
            EXPECT_EQ(script_->world,
                      (Win::Matrix{2 / fw, 0, 0, 0, 0, 2 / fh, 0, 0, 0, 0, 1, 0, -1, 2 / fh - 1, 0, 1}));

            // The same size again: only the dirty rectangles, cut to the surface and scaled; what
            // was drawn outside them stays out of the texture.
            script_->uploads.clear();
            dc->Resize(Size(100, 50), scale);
            dc->DrawRect(Rect(0, 99, 40, 49), UI::DrawContext::kFill, kBlue, 255);
            dc->Present({Rect(2, 5, 1, 3), Rect(90, 120, 45, 60)}, window_);
            // Rect includes its last pixel and RECT doesn't, so 2 to 5 becomes 2 to 6. The second
            // rectangle is cut at 100 x 50, and at scale 2 all the edges double.
            const Win::RECT first = scale == 1.0f ? Win::RECT{2, 1, 6, 4} : Win::RECT{4, 2, 12, 8};
            const Win::RECT second = scale == 1.0f ? Win::RECT{90, 45, 100, 50} : Win::RECT{180, 90, 200, 100};
            EXPECT_EQ(script_->uploads, (std::vector<Win::RECT>{first, second}));
            EXPECT_EQ(texel(w - 1, h - 1), kBlue);
            // The surface is blue here too, but this pixel was in neither rectangle, so the
            // texture keeps the black of the first upload.
            EXPECT_EQ(texel(0, h - 1), kBlack) << "outside the dirty rectangles";
            EXPECT_EQ(script_->devicesMade, 2);
            EXPECT_EQ(script_->texturesMade, 1);
            EXPECT_EQ(script_->presents, 2);

            // A window resized: the next present builds a texture of the new size and uploads it.
            script_->uploads.clear();
            // A single dirty pixel is given, yet the new size forces a whole upload; one live
            // texture afterwards means the former one was released.
            Pass(*dc, {Rect(0, 0, 0, 0)}, Size(60, 40), scale);
            const int32_t w2 = static_cast<int32_t>(60 * scale);
            const int32_t h2 = static_cast<int32_t>(40 * scale);
            EXPECT_EQ(script_->uploads, (std::vector<Win::RECT>{{0, 0, w2, h2}}));
            EXPECT_EQ(script_->textureWidth, w2);
            EXPECT_EQ(script_->texturesLive, 1);
        }
        // The context went out of scope just above and must have released its device and texture.
        EXPECT_EQ(script_->devicesLive, 0);
        EXPECT_EQ(script_->texturesLive, 0);
    }
}

TEST_F(Direct3dDrawContextTest, ALostDeviceRepeatsThePresentOnceWithTheWholeSurface)
{
    struct Case {
        const char* name;
        // Results handed out one for each present, in order.
        std::deque<Win::HRESULT> presentResults;
        // What the lost device says when it is tested at the repeat.
        Win::HRESULT cooperativeLevel;
        int presents;
        int newDevices;
        int resets;
        bool resetPending;
    };
    // After a loss the device's state decides the remedy: still lost means a new device, while
    // DEVICENOTRESET means that the same one can be reset. A second loss in the repeat isn't tried
    // a third time in the same call but stays pending. INVALIDCALL is no loss, so there is neither
    // a repeat nor a reset.
    const Case cases[] = {
        {"lost, made anew", {Win::D3DERR_DEVICELOST}, Win::D3DERR_DEVICELOST, 2, 1, 0, false},
        {"lost, can be reset", {Win::D3DERR_DEVICELOST}, Win::D3DERR_DEVICENOTRESET, 2, 0, 1, false},
        {"lost again in the repeat",
         {Win::D3DERR_DEVICELOST, Win::D3DERR_DEVICELOST},
         Win::D3DERR_DEVICELOST,
         2,
         1,
         0,
         true},
        {"any other failure is not a loss", {Win::D3DERR_INVALIDCALL}, Win::D3DERR_DEVICELOST, 1, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto dc = PresentedOnce();
        // The first frame has already made devices, so the test counts only those made after this
        // point.
        const int devices = script_->devicesMade;

        script_->presentResults = c.presentResults;
        script_->cooperativeLevel = c.cooperativeLevel;
        Pass(*dc, {Rect(12, 13, 12, 13)});
        EXPECT_EQ(script_->presents, c.presents);
        EXPECT_EQ(script_->devicesMade - devices, c.newDevices);
        EXPECT_EQ(script_->resets, c.resets);
        EXPECT_EQ(dc->IsResetPending(), c.resetPending);
        // The first try uploads just the dirty square. The repeat works on a texture whose content
        // was lost, so it adds the full surface.
        std::vector<Win::RECT> uploads{{12, 12, 14, 14}};
        if (c.presents == 2)
            uploads.push_back({0, 0, 100, 50});
        EXPECT_EQ(script_->uploads, uploads);
        EXPECT_TRUE(dc->IsDirect3dEnabled());

        // Whatever is pending is done by the next present, which uploads everything again.
        script_->uploads.clear();
        Pass(*dc, {Rect(12, 13, 12, 13)});
        // If the reset is still pending, the texture has to be filled anew; otherwise its content
        // is intact and the dirty part is enough.
        const Win::RECT expected = c.resetPending ? Win::RECT{0, 0, 100, 50} : Win::RECT{12, 12, 14, 14};
        EXPECT_EQ(script_->uploads.front(), expected);
        EXPECT_FALSE(dc->IsResetPending());
    }
}

TEST_F(Direct3dDrawContextTest, ADeviceThatCannotBeHadIsTriedAgainAtEveryPresent)
{
    struct Case {
        const char* name;
        // A pointer to member, so that each case can switch a different failure of the script on
        // and off.
        bool PresentScript::*failure;
    };
    const Case cases[] = {
        {"no device", &PresentScript::failCreate},
        {"no vertex buffer", &PresentScript::failVertexBuffer},
        {"no texture", &PresentScript::failTexture},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        script_ = std::make_shared<PresentScript>();
        // Built before the failure is switched on, so the first device check succeeds and Direct3D
        // starts enabled.
        auto dc = MakeContext(window_);
        (*script_).*c.failure = true;
        // The second pass shows that a failed attempt neither gives up nor clears the pending
        // reset.
        for (int i = 0; i < 2; ++i) {
            Pass(*dc, {Rect(0, 99, 0, 49)});
            EXPECT_TRUE(dc->IsResetPending());
            EXPECT_TRUE(dc->IsDirect3dEnabled()) << "not off for good";
            EXPECT_EQ(script_->presents, 0);
        }
        // The failed frames aren't sent through GDI; the window gets nothing until a device can be
        // had.
        EXPECT_EQ(shown_.puts, 0);
        (*script_).*c.failure = false;
        // Two frames were never uploaded, so the first working present takes the whole surface and
        // not just its small rectangle.
        Pass(*dc, {Rect(12, 13, 12, 13)});
        EXPECT_EQ(script_->uploads, (std::vector<Win::RECT>{{0, 0, 100, 50}}));
        EXPECT_EQ(script_->presents, 1);
    }
}

TEST_F(Direct3dDrawContextTest, ATextureInAnotherFormatMeansGdiForGood)
{
    // Tried with a format that has no alpha channel and with no format at all.
    for (const std::optional<uint32_t> format :
         {std::optional<uint32_t>(Win::D3DFMT_X8R8G8B8), std::optional<uint32_t>()}) {
        SCOPED_TRACE(format.value_or(0));
        script_ = std::make_shared<PresentScript>();
        // A clean window image for each round, so that red left by the round before can't pass the
        // check.
        shown_ = ShownImage();
        auto dc = MakeContext(window_);
        script_->textureFormat = format;
        Pass(*dc, {Rect(0, 99, 0, 49)});
        EXPECT_FALSE(dc->IsDirect3dEnabled());
        EXPECT_EQ(shown_.At(15, 15), kRed) << "the frame that found the format is shown through GDI";
        EXPECT_EQ(script_->presents, 0);

        const int devices = script_->devicesMade;
        const int textures = script_->texturesMade;
        // From here the script would give the right format, but the decision is final: neither
        // another present nor a new size makes a device or texture.
        script_->textureFormat = Win::D3DFMT_A8R8G8B8;
        dc->Resize(Size(100, 50), 1.0f);
        dc->DrawRect(Rect(30, 39, 30, 39), UI::DrawContext::kFill, kBlue, 255);
        dc->Present({Rect(30, 39, 30, 39)}, window_);
        dc->Resize(Size(120, 60), 1.0f);
        dc->Present({Rect(0, 119, 0, 59)}, window_);
        // The GDI present before put blue at this pixel. Black shows that the new, still empty
        // surface replaced it.
        EXPECT_EQ(shown_.At(35, 35), kBlack) << "the new surface, through GDI";
        EXPECT_EQ(script_->devicesMade, devices);
        EXPECT_EQ(script_->texturesMade, textures);
        EXPECT_EQ(script_->presents, 0);
    }
}

TEST_F(Direct3dDrawContextTest, AFailedUploadShowsNothingAndTheNextPresentUploadsEverything)
{
    struct Case {
        const char* name;
        int PresentScript::*failing;
    };
    const Case cases[] = {{"lock", &PresentScript::failingLocks}, {"unlock", &PresentScript::failingUnlocks}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto dc = PresentedOnce();

        (*script_).*c.failing = 1;
        // Two rectangles are given so that it shows whether the loop goes on after the first one
        // fails.
        Pass(*dc, {Rect(12, 13, 12, 13), Rect(40, 41, 40, 41)});
        EXPECT_EQ(script_->uploads, (std::vector<Win::RECT>{{12, 12, 14, 14}})) << "the present ends at the failure";
        EXPECT_EQ(script_->presents, 0) << "stale texels are not shown";
        // That one scene belongs to the first frame in PresentedOnce; the failed present never
        // began its own.
        EXPECT_EQ(script_->scenesBegun, 1);
        EXPECT_TRUE(dc->IsResetPending());
        // A finished present would have left (-1, -1) here, so the size tells the two outcomes
        // apart.
        EXPECT_EQ(dc->GetSize(), Size(100, 50)) << "an ended present keeps the size";

        script_->uploads.clear();
        Pass(*dc, {Rect(12, 13, 12, 13)});
        // After a failure it isn't known which texels are current, so the next present replaces
        // them all.
        EXPECT_EQ(script_->uploads, (std::vector<Win::RECT>{{0, 0, 100, 50}}));
        EXPECT_EQ(script_->presents, 1);
        EXPECT_FALSE(dc->IsResetPending());
    }
}

TEST_F(Direct3dDrawContextTest, EveryBegunSceneIsEndedAndAFailedSceneIsNotPresented)
{
    struct Case {
        const char* name;
        Win::HRESULT PresentScript::*result;
        int begun;
        int ended;
    };
    // A scene that failed to begin must not be ended, while one that began must be ended even when
    // the draw inside it fails, or the device would be left within a scene.
    const Case cases[] = {
        {"begin fails", &PresentScript::beginSceneResult, 0, 0},
        {"draw fails", &PresentScript::drawResult, 1, 1},
        {"end fails", &PresentScript::endSceneResult, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        script_ = std::make_shared<PresentScript>();
        auto dc = MakeContext(window_);
        (*script_).*c.result = Win::D3DERR_INVALIDCALL;
        Pass(*dc, {Rect(0, 99, 0, 49)});
        EXPECT_EQ(script_->scenesBegun, c.begun);
        EXPECT_EQ(script_->scenesEnded, c.ended);
        EXPECT_EQ(script_->presents, 0);
        // A failed scene is no lost device, so the frame is dropped without asking for a reset.
        EXPECT_FALSE(dc->IsResetPending());
    }
}

TEST_F(Direct3dDrawContextTest, TheHeadlessDeviceShowsInTheWindowExactlyWhatWasPresented)
{
    UI::Direct3dDrawContext dc("Main Memory DrawContext", window_, &Win::CreateHeadlessPresentDevice);
    ASSERT_TRUE(dc.IsDirect3dEnabled());
    Pass(dc, {Rect(12, 13, 12, 13)});
    EXPECT_EQ(shown_.At(15, 15), kRed) << "the first present shows the whole surface";
    EXPECT_EQ(shown_.At(99, 49), kBlack);
    // The window's own initial 0, not black: the picture ends at column 99 and row 49.
    EXPECT_EQ(shown_.At(100, 50), 0u) << "nothing beyond it";

    // Only the dirty rectangle reaches the texture; the whole texture reaches the window.
    dc.Resize(Size(100, 50), 1.0f);
    dc.DrawRect(Rect(0, 99, 0, 49), UI::DrawContext::kFill, kBlue, 255);
    dc.Present({Rect(40, 49, 20, 29)}, window_);
    EXPECT_EQ(shown_.At(45, 25), kBlue);
    // The surface is blue here by now, but the texture still holds the red of the first frame, as
    // only the dirty rectangle was uploaded.
    EXPECT_EQ(shown_.At(15, 15), kRed);

    // The window gone: the device is lost, and no device can be made for it any more.
    Win::SetWindowSurface(window_, nullptr);
    Win::DestroyWindow(window_);
    dc.Resize(Size(100, 50), 1.0f);
    dc.Present({Rect(0, 99, 0, 49)}, window_);
    // The reset stays pending since no device can be made for a destroyed window, yet Direct3D
    // isn't switched off.
    EXPECT_TRUE(dc.IsResetPending());
    EXPECT_TRUE(dc.IsDirect3dEnabled());
}

// A present of a few dirty rectangles puts only those in the window, and the window then shows
// what a present of the whole picture would: the rest stays as the last present put it. A window
// of another size, or a new picture, takes the whole picture again.
TEST_F(Direct3dDrawContextTest, TheHeadlessDevicePutsOnlyWhatChangedAndTheWindowShowsTheWholePicture)
{
    UI::Direct3dDrawContext dc("Main Memory DrawContext", window_, &Win::CreateHeadlessPresentDevice);
    Pass(dc, {Rect(0, 99, 0, 49)});
    // The first frame must have gone out as a single put of the whole picture, because the smaller
    // puts below rely on it being in the window.
    ASSERT_EQ(shown_.areas, (std::vector<Win::RECT>{{0, 0, 100, 50}}));

    const Rect dirty[] = {Rect(40, 49, 20, 29), Rect(70, 71, 0, 3)};
    shown_.areas.clear();
    dc.Resize(Size(100, 50), 1.0f);
    dc.DrawRect(Rect(0, 99, 0, 49), UI::DrawContext::kFill, kBlue, 255);
    dc.Present({dirty[0], dirty[1]}, window_);
    // Each dirty rectangle gives one put with right and bottom moved one up, so 40 to 49 becomes
    // 40 to 50; nothing around or between them is sent.
    EXPECT_EQ(shown_.areas, (std::vector<Win::RECT>{{40, 20, 50, 30}, {70, 0, 72, 4}}));
    for (int32_t y = 0; y < 50; ++y) {
        for (int32_t x = 0; x < 100; ++x) {
            const bool repainted = dirty[0].Contains(UI::Point(x, y)) || dirty[1].Contains(UI::Point(x, y));
            const bool square = x >= 10 && x <= 19 && y >= 10 && y <= 19;
            // Blue appears only where it was presented; elsewhere the red square and the black
            // ground of the first frame remain, though the surface itself is all blue.
            ASSERT_EQ(shown_.At(x, y), repainted ? kBlue : square ? kRed : kBlack) << x << ", " << y;
        }
    }

    struct Case {
        const char* what;
        std::function<void()> change;
        Size size;
    };
    // The cases run in this order on one context, so the second starts with the window already
    // enlarged by the first.
    const Case cases[] = {
        {"the window's client size changed",
         [this] { Win::SetWindowPos(window_, nullptr, 0, 0, 120, 60, Win::SWP_NOZORDER | Win::SWP_NOMOVE); },
         Size(100, 50)},
        {"a new picture of another size", [] {}, Size(90, 50)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.change();
        shown_.areas.clear();
        dc.Resize(c.size, 1.0f);
        dc.Present({Rect(1, 2, 1, 2)}, window_);
        // The put has the size of the picture and not of the window, for example 100 x 50 in a
        // window of 120 x 60, even though only 2 x 2 pixels were given as dirty.
        EXPECT_EQ(shown_.areas, (std::vector<Win::RECT>{{0, 0, c.size.width, c.size.height}}));
    }
}

}  // namespace
