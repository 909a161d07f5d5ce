#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/plugin/X11RunningHost.h"
#include "tests/support/RunHost.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/SavedPicture.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/XTestInput.h"
#include "tests/ui/platform/X11Client.h"

// The vectorscope of pellux-host editor in its X11 window, with the OpenGL overlay forced on, next
// to the picture that `editor --png` writes headless: what a click on a mode button shows, at
// display scale 1 and 2, while no audio flows.
namespace {

using namespace std::chrono_literals;

constexpr uint32_t kHeaderColour = 0x313A42u;
constexpr uint32_t kPageColour = 0x13161Au;

struct PagePoint {
    int x;
    int y;
};
// The scope's picture with its L and R, in the page's units at scale 1: below the mode label,
// above the page's bottom edge.
constexpr int kScopeLeft = 16;
constexpr int kScopeRight = 548;
constexpr int kScopeTop = 94;
constexpr int kScopeBottom = 352;
constexpr int kShownWidth = 560;
// A point of the page with no control and no tip, where the pointer rests after a click.
constexpr PagePoint kRest{300, 362};

// 0xRRGGBB pixels, row by row.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
    uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + x]; }
};

// The PNG's pixels as the editor's decoder reads them, without their alpha.
std::optional<Picture> ReadPng(const std::filesystem::path& path)
{
    const std::shared_ptr<UI::DIBits> bits = TestSupport::ReadPicture(path);
    if (bits == nullptr || !bits->pixels || bits->width < 0 || bits->height < 0)
        return std::nullopt;
    Picture picture{bits->width, bits->height, {}};
    picture.pixels.reserve(static_cast<size_t>(bits->width) * static_cast<size_t>(bits->height));
    for (int y = 0; y < bits->height; ++y)
        for (int x = 0; x < bits->width; ++x)
            picture.pixels.push_back(bits->pixels[static_cast<size_t>(y) * static_cast<size_t>(bits->stride) +
                                                  static_cast<size_t>(x)] &
                                     0xFFFFFFu);
    return picture;
}

bool Near(uint32_t a, uint32_t b, int tolerance)
{
    for (const int shift : {0, 8, 16}) {
        if (std::abs(static_cast<int>((a >> shift) & 0xFFu) - static_cast<int>((b >> shift) & 0xFFu)) > tolerance)
            return false;
    }
    return true;
}

// How the scope's area of two pictures of one scale compares: the pixels that either draws on
// the page (the frame's lines, the labels) and how many of those both draw alike.
struct Comparison {
    int inked = 0;
    int alike = 0;
    bool Same() const { return inked > 0 && alike >= inked - inked / 50; }
};

Comparison CompareScope(const Picture& shown, const Picture& expected, int scale)
{
    Comparison c;
    if (shown.width != kShownWidth * scale || shown.height != 370 * scale || expected.width != 720 * scale ||
        expected.height != 370 * scale)
        return c;
    for (int y = kScopeTop * scale; y < kScopeBottom * scale; ++y) {
        for (int x = kScopeLeft * scale; x < kScopeRight * scale; ++x) {
            const uint32_t a = shown.At(x, y);
            const uint32_t b = expected.At(x, y);
            if (Near(a, kPageColour, 6) && Near(b, kPageColour, 6))
                continue;
            ++c.inked;
            c.alike += Near(a, b, 24) ? 1 : 0;
        }
    }
    return c;
}

struct Mode {
    const char* name;
    PagePoint button;
    int value;
    const char* stored;
};
// Left to right on the page; the editor opens in Polar Sample.
constexpr Mode kPolarLevel{"Polar Level", {35, 75}, 2, "PolarPeak (2)"};
constexpr Mode kPolarSample{"Polar Sample", {74, 75}, 1, "PolarSample (1)"};
constexpr Mode kLissajous{"Lissajous", {113, 75}, 0, "Rectangular (0)"};

class X11EditorVectorscope : public HostTest::X11HostTest, public ::testing::WithParamInterface<int> {
protected:
    int Scale() const { return GetParam(); }
    std::string State() const { return folder_.File("editor.state").string(); }

    // What `editor --png` draws at this scale with the mode stored.
    Picture Headless(const Mode& mode)
    {
        const std::string file = folder_.File(std::string(mode.name) + ".png").string();
        const HostTest::Outcome outcome =
            HostTest::RunHost({"editor", "--png", file, "--scale", std::to_string(Scale()), "--set",
                               "SmoothVectorscope Mode=" + std::to_string(mode.value)});
        EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
        std::optional<Picture> picture = ReadPng(file);
        EXPECT_TRUE(picture && picture->width == 720 * Scale() && picture->height == 370 * Scale()) << file;
        return picture.value_or(Picture{});
    }

    void Start()
    {
        const std::vector<X11Client::WindowId> before = X11Client::StackingOrder();
        host_.emplace(std::vector<std::string>{"editor", "--save-state", State(), "--scale", std::to_string(Scale())});
        window_ = HostTest::FindEditorWindow(before, 720 * Scale(), 370 * Scale());
        ASSERT_NE(window_, 0u) << "no editor window was mapped";
        editor_ = X11Client::Children(window_).back();
        ASSERT_EQ(HostTest::WaitForPixel(editor_, 300 * Scale(), 10 * Scale(), kHeaderColour), kHeaderColour)
            << "not painted";
    }
    // The mode's value text in the saved state, as `params --all` prints it.
    std::string StoredMode() const
    {
        const HostTest::Outcome params = HostTest::RunHost({"params", "--all", "--load-state", State()});
        EXPECT_EQ(params.exitCode, 0) << params.err;
        const std::string key = " SmoothVectorscope Mode  ";
        const size_t at = params.out.find(key);
        if (at == std::string::npos)
            return "(no row)";
        std::string row = params.out.substr(at + key.size(), params.out.find('\n', at) - at - key.size());
        row.erase(0, row.find_first_not_of(' '));
        return row.substr(0, row.find("  "));
    }
    void MoveTo(PagePoint p) const { XTestInput::MoveTo(editor_, p.x * Scale(), p.y * Scale()); }
    // The editor's left part, the mode buttons and the scope, as the display shows it: on a screen
    // narrower than the editor at scale 2 the server refuses to read the rest.
    Picture Shown() const
    {
        const int w = kShownWidth * Scale();
        const int h = 370 * Scale();
        std::vector<uint32_t> pixels = X11Client::Capture(editor_, w, h);
        // The server refuses the read while the window is not yet its size.
        if (pixels.size() != static_cast<size_t>(w) * static_cast<size_t>(h))
            return Picture{};
        return Picture{w, h, std::move(pixels)};
    }
    // The window's scope once it is the expected one's, or the last one seen when the time is up;
    // each look is saved for a look at the end.
    ::testing::AssertionResult ShowsLike(const Picture& expected, const std::string& name) const
    {
        const auto end = std::chrono::steady_clock::now() + 10s;
        Picture shown = Shown();
        Comparison c = CompareScope(shown, expected, Scale());
        while (!c.Same() && std::chrono::steady_clock::now() < end) {
            std::this_thread::sleep_for(50ms);
            shown = Shown();
            c = CompareScope(shown, expected, Scale());
        }
        X11Client::SaveCapture(shown.pixels, shown.width, shown.height, name);
        if (c.Same())
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << name << ": " << c.alike << " of the " << c.inked
                                             << " drawn pixels of the scope are the headless picture's";
    }

    TestSupport::ScopedEnvironment overlay_{"QX_GL_OVERLAY", std::string("on")};
    TestSupport::ScratchFolder folder_;
    X11Client::WindowId window_ = 0;
    X11Client::WindowId editor_ = 0;
};

TEST_P(X11EditorVectorscope, EachModeButtonShowsItsFrameAtOnceWithoutAudio)
{
    const std::string suffix = "@" + std::to_string(Scale()) + "x.png";
    std::map<int, Picture> headless;
    for (const Mode& mode : {kPolarLevel, kPolarSample, kLissajous})
        headless[mode.value] = Headless(mode);
    ASSERT_NO_FATAL_FAILURE(Start());
    EXPECT_TRUE(ShowsLike(headless[kPolarSample.value], "X11VectorscopeOpened" + suffix));
    // From the polar frame the editor opens with to the Lissajous one and back, through each
    // button: no audio flows, so only the click can bring the new frame.
    int step = 0;
    for (const Mode& mode : {kPolarLevel, kLissajous, kPolarSample, kLissajous, kPolarLevel}) {
        SCOPED_TRACE(mode.name);
        MoveTo(mode.button);
        XTestInput::Click();
        MoveTo(kRest);
        XTestInput::Sync();
        std::string name = mode.name;
        name.erase(std::remove(name.begin(), name.end(), ' '), name.end());
        EXPECT_TRUE(ShowsLike(headless[mode.value], "X11Vectorscope" + std::to_string(++step) + name + suffix));
    }
    X11Client::SendDeleteWindow(window_);
    X11Client::Sync();
    ASSERT_EQ(host_->Wait(10s), std::optional<int>(0));
    EXPECT_EQ(StoredMode(), kPolarLevel.stored) << "the last click is kept";
}

INSTANTIATE_TEST_SUITE_P(X11, X11EditorVectorscope, ::testing::Values(1, 2),
                         [](const ::testing::TestParamInfo<int>& scale) {
                             return "Scale" + std::to_string(scale.param);
                         });

}  // namespace
