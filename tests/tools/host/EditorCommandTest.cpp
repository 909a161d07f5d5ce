#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/RunHost.h"
#include "tests/support/SavedPicture.h"
#include "tests/support/ScratchFolder.h"
#include "tests/tools/host/WaveFile.h"

namespace {

using HostTest::Outcome;
using HostTest::RunHost;

// A PNG as 0xRRGGBB pixels, row by row.
struct Picture {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint32_t> pixels;

    uint32_t At(uint32_t x, uint32_t y) const { return pixels[static_cast<size_t>(y) * width + x]; }
    // Pixels of the rectangle (inclusive corners) within `tolerance` of the colour in every channel.
    int Count(uint32_t x1, uint32_t y1, uint32_t x2, uint32_t y2, uint32_t colour, int tolerance) const
    {
        int count = 0;
        for (uint32_t y = y1; y <= y2; ++y)
            for (uint32_t x = x1; x <= x2; ++x)
                count += Near(At(x, y), colour, tolerance) ? 1 : 0;
        return count;
    }
    static bool Near(uint32_t a, uint32_t b, int tolerance)
    {
        for (int shift : {0, 8, 16}) {
            if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > tolerance)
                return false;
        }
        return true;
    }
};

// The picture the host wrote, read with the editor's own decoder.
std::optional<Picture> ReadPicture(const std::filesystem::path& path)
{
    const std::shared_ptr<UI::DIBits> bits = TestSupport::ReadPicture(path);
    if (bits == nullptr || !bits->pixels || bits->width < 0 || bits->height < 0)
        return std::nullopt;
    Picture picture;
    picture.width = static_cast<uint32_t>(bits->width);
    picture.height = static_cast<uint32_t>(bits->height);
    picture.pixels.reserve(static_cast<size_t>(picture.width) * picture.height);
    for (int y = 0; y < bits->height; ++y)
        for (int x = 0; x < bits->width; ++x)
            picture.pixels.push_back(
                bits->pixels[static_cast<size_t>(y) * static_cast<size_t>(bits->stride) + static_cast<size_t>(x)] &
                0xFFFFFFu);
    return picture;
}

// Two seconds of a stereo signal at 48 kHz: the right channel the left one times `sign`, or
// another tone for a wide picture.
void WriteSignal(const std::filesystem::path& path, float sign, bool wide)
{
    constexpr uint32_t kRate = 48000;
    std::vector<float> left(2 * kRate), right(2 * kRate);
    for (size_t i = 0; i < left.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        left[i] = static_cast<float>(0.5 * std::sin(2.0 * M_PI * 220.0 * t));
        right[i] = wide ? static_cast<float>(0.5 * std::sin(2.0 * M_PI * 331.0 * t)) : sign * left[i];
    }
    HostTest::WaveFile::Write(path, HostTest::WaveFile::FloatStereo(left, right, kRate));
}

class EditorPicture : public ::testing::Test {
protected:
    Picture Take(const std::vector<std::string>& extra, const std::string& name)
    {
        std::vector<std::string> arguments = {"editor", "--png", folder_.File(name).string()};
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        const Outcome outcome = RunHost(arguments);
        EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
        const std::optional<Picture> picture = ReadPicture(folder_.File(name));
        EXPECT_TRUE(picture) << name;
        return picture.value_or(Picture{});
    }
    std::string Signal(const char* name, float sign, bool wide)
    {
        WriteSignal(folder_.File(name), sign, wide);
        return folder_.File(name).string();
    }
    // The row of the correlation meter's tick: the brightest pixel of its column.
    static uint32_t TickRow(const Picture& picture)
    {
        uint32_t best = 0;
        int brightest = -1;
        for (uint32_t y = 85; y < 350; ++y) {
            const uint32_t p = picture.At(563, y);
            const int level =
                static_cast<int>((p >> 16) & 0xFF) + static_cast<int>((p >> 8) & 0xFF) + static_cast<int>(p & 0xFF);
            if (level > brightest) {
                brightest = level;
                best = y;
            }
        }
        return best;
    }

    TestSupport::ScratchFolder folder_;
};

TEST_F(EditorPicture, BothScalesGiveTheEditorsSizeInPixels)
{
    struct Case {
        const char* scale;
        uint32_t width, height;
    };
    for (const Case c : {Case{"1", 720, 370}, Case{"2", 1440, 740}}) {
        SCOPED_TRACE(c.scale);
        const Picture picture = Take({"--scale", c.scale}, std::string("scale") + c.scale + ".png");
        EXPECT_EQ(picture.width, c.width);
        EXPECT_EQ(picture.height, c.height);
        if (picture.pixels.empty())
            continue;
        const uint32_t s = c.width / 720;
        // The header strip in the shell's colour, the page below it in the plug-in's background.
        EXPECT_TRUE(Picture::Near(picture.At(300 * s, 10 * s), 0x313A42, 6)) << std::hex << picture.At(300 * s, 10 * s);
        EXPECT_TRUE(Picture::Near(picture.At(300 * s, 360 * s), 0x13161A, 6))
            << std::hex << picture.At(300 * s, 360 * s);
    }
}

TEST_F(EditorPicture, TheHeaderButtonsAndThePagesControlsStandInPlace)
{
    const Picture picture = Take({}, "silent.png");
    ASSERT_EQ(picture.width, 720u);
    // The header's content view ends at x 614, where the shell's own right part begins. Bypass is
    // 80 wide, 10 from its right edge; "Explore Pellux" 125 wide, 100 from it; both 10 from the
    // header's top and bottom. Their bodies are lighter than the strip.
    constexpr uint32_t kContentRight = 614;
    const auto button = [&](uint32_t x, uint32_t y) { return !Picture::Near(picture.At(x, y), 0x313A42, 4); };
    for (uint32_t y : {12u, 38u}) {
        SCOPED_TRACE(y);
        EXPECT_TRUE(button(kContentRight - 10 - 12, y)) << "Bypass";
        EXPECT_TRUE(button(kContentRight - 10 - 68, y)) << "Bypass";
        EXPECT_TRUE(button(kContentRight - 100 - 12, y)) << "Explore Pellux";
        EXPECT_TRUE(button(kContentRight - 100 - 113, y)) << "Explore Pellux";
        EXPECT_FALSE(button(kContentRight - 5, y)) << "right of Bypass";
        EXPECT_FALSE(button(kContentRight - 95, y)) << "the gap between them";
        EXPECT_FALSE(button(kContentRight - 100 - 135, y)) << "the strip left of them";
    }
    EXPECT_FALSE(button(kContentRight - 50, 4)) << "above Bypass";
    EXPECT_FALSE(button(kContentRight - 50, 46)) << "below Bypass";
    // The mode buttons at the page's top left, the sliders and the stereoizer's power button in the
    // right column: each shows pixels lighter than the page.
    const auto marks = [&](uint32_t x1, uint32_t y1, uint32_t x2, uint32_t y2) {
        int count = 0;
        for (uint32_t y = y1; y <= y2; ++y)
            for (uint32_t x = x1; x <= x2; ++x)
                count += ((picture.At(x, y) >> 8) & 0xFF) > 0x50 ? 1 : 0;
        return count;
    };
    EXPECT_GT(marks(16, 60, 132, 90), 20) << "mode buttons";
    EXPECT_EQ(marks(150, 60, 220, 90), 0) << "nothing beside them";
    EXPECT_GT(marks(598, 195, 622, 225), 20) << "width slider";
    EXPECT_GT(marks(668, 220, 692, 250), 20) << "stereoizer slider";
    EXPECT_GT(marks(634, 62, 652, 82), 10) << "stereoizer power button";
}

// The scope's dots are drawn in 1BAED8 at low alpha: over the page they keep its hue.
int ScopeDots(const Picture& picture)
{
    int count = 0;
    for (uint32_t y = 100; y <= 335; ++y) {
        for (uint32_t x = 40; x <= 520; ++x) {
            const uint32_t p = picture.At(x, y);
            const int r = static_cast<int>((p >> 16) & 0xFF), g = static_cast<int>((p >> 8) & 0xFF),
                      b = static_cast<int>(p & 0xFF);
            count += b - r >= 20 && g - r >= 14 ? 1 : 0;
        }
    }
    return count;
}

TEST_F(EditorPicture, TheVectorscopeShowsTheSignalAndOnlyItsFrameWithoutOne)
{
    const Picture silent = Take({}, "silent.png");
    const Picture wide = Take({Signal("wide.wav", 1.0f, true)}, "wide.png");
    ASSERT_EQ(silent.width, 720u);
    ASSERT_EQ(wide.width, 720u);
    EXPECT_EQ(ScopeDots(silent), 0);
    EXPECT_GT(silent.Count(20, 90, 540, 345, 0x313A42, 13), 300) << "the guide frame";
    EXPECT_GT(ScopeDots(wide), 2000) << "the signal's dots";
}

TEST_F(EditorPicture, TheCorrelationTickTellsInPhaseFromAntiphase)
{
    const Picture inPhase = Take({Signal("in.wav", 1.0f, false)}, "in.png");
    const Picture antiphase = Take({Signal("anti.wav", -1.0f, false)}, "anti.png");
    ASSERT_EQ(inPhase.width, 720u);
    ASSERT_EQ(antiphase.width, 720u);
    // +1 at the top of the meter, -1 at its foot.
    EXPECT_LT(TickRow(inPhase) + 150, TickRow(antiphase)) << TickRow(inPhase) << " " << TickRow(antiphase);
}

TEST(EditorCommandLine, WithoutADisplayTheWindowCannotOpen)
{
    const char* display = std::getenv("DISPLAY");
    const std::string saved = display != nullptr ? display : "";
    unsetenv("DISPLAY");
    const Outcome outcome = RunHost({"editor"});
    if (!saved.empty())
        setenv("DISPLAY", saved.c_str(), 1);
    EXPECT_NE(outcome.exitCode, 0);
    EXPECT_NE(outcome.err.find("DISPLAY"), std::string::npos) << outcome.err;
}

TEST(EditorCommandLine, TheEditorsOptionsAreCheckedBeforeAnythingOpens)
{
    struct Case {
        std::vector<std::string> arguments;
        const char* message;
    };
    const Case cases[] = {
        {{"editor", "--scale", "2", "--png"}, "--png needs a file"},
        {{"editor", "--png"}, "--png needs a file"},
        {{"editor", "--png", "x.png", "--scale", "3"}, "--scale needs 1 or 2"},
        {{"editor", "a.wav", "b.wav"}, "unexpected argument"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        const Outcome outcome = RunHost(c.arguments);
        EXPECT_EQ(outcome.exitCode, 2);
        EXPECT_NE(outcome.err.find(c.message), std::string::npos) << outcome.err;
    }
}

}  // namespace
