#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include <cairo.h>
#include <gtest/gtest.h>

#include "dsp/meter/DataStreamResult.h"
#include "tests/support/AllocationCounter.h"
#include "tests/ui/core/WindowTestSupport.h"
#include "tests/views/meters/MeterTestSupport.h"
#include "tests/views/meters/ScopeWindow.h"
#include "ui/graphics/MemoryDrawContext.h"
#include "ui/platform/DIBSection.h"
#include "views/imager/SmoothVectorscope.h"

namespace UI {
namespace {

using DSP::Meter::DataStreamResult;
using Calculator = DSP::SmoothVectorscopeCalculator;

constexpr float kRate = 48000.0f;
const String kStream("SmoothNDimAudioDataStream 0");

// (left, right) of frame n.
using Signal = std::pair<float, float> (*)(int64_t);

// A scope of a size of its own on a frame, fed by a fake streamer.
struct SizedScope {
    SizedScope(int32_t w, int32_t h) : scope(&f.frame, nullptr, "Vectorscope", kRate, 2, {kStream})
    {
        scope.SetBounds(0, 0, w, h);
        scope.Layout();
        scope.GetReceiver().SetResultDelegate(&provider);
    }

    TestSupport::FrameOnCanvas f;
    MeterUITest::FakeProvider<DataStreamResult> provider{"Streamer"};
    SmoothVectorscope scope;
};

struct ScopeFixture : ::testing::Test {
    ScopeFixture()
    {
        scope->SetBounds(0, 0, 300, 200);
        scope->Layout();
        scope->GetReceiver().SetResultDelegate(&provider);
        context.Resize(Size(300, 200), 1.0f);
    }
    ~ScopeFixture() override { delete scope; }

    // Frames as the audio streamer delivers them.
    void Deliver(uint32_t frames, Signal signal)
    {
        DataStreamResult result;
        result.streamNames = {{0, kStream}};
        auto& buffer = result.buffers.try_emplace(0, 2u, frames).first->second;
        for (uint32_t i = 0; i < frames; ++i)
            std::tie(buffer.GetChannelPointers()[0][i], buffer.GetChannelPointers()[1][i]) = signal(written + i);
        written += frames;
        provider.Deliver({&result});
    }
    // Steps until the FIFO is empty, drawing at the last step.
    void Drain()
    {
        while (scope->GetReceiver().GetFifo().Backlog() > 0) {
            AnimationRenderResult result;
            scope->RenderAnimation(result, context, 1.0f / 60.0f, scope->GetReceiver().GetFifo().Backlog() < 2000);
        }
    }
    uint32_t Pixel(int32_t x, int32_t y) const
    {
        const std::shared_ptr<Native::DIBSection> section = context.GetDIBSection();
        return section->pixels[static_cast<size_t>(y) * static_cast<size_t>(section->stride) + static_cast<size_t>(x)];
    }

    TestSupport::FrameOnCanvas f;
    MeterUITest::FakeProvider<DataStreamResult> provider{"Streamer"};
    SmoothVectorscope* scope = new SmoothVectorscope(&f.frame, nullptr, "Vectorscope", kRate, 2, {kStream});
    OffscreenMemoryDrawContext context{String("Vectorscope Animation")};
    int64_t written = 0;
};

std::pair<float, float> Mono(int64_t n)
{
    const float v = 0.5f * std::sin(0.05f * static_cast<float>(n));
    return {v, v};
}
std::pair<float, float> Silence(int64_t)
{
    return {0.0f, 0.0f};
}
std::pair<float, float> Clipped(int64_t)
{
    return {1.5f, 1.5f};
}
// Uncorrelated noise with a clipped sample now and then: dots of every alpha, many touching.
std::pair<float, float> Noise(int64_t n)
{
    const auto value = [](double x) {
        const double h = std::sin(x) * 43758.5453;
        return static_cast<float>(h - std::floor(h)) - 0.5f;
    };
    if (n % 997 == 0)
        return {1.2f, 1.1f};
    return {0.6f * value(static_cast<double>(n) * 12.9898), 0.6f * value(static_cast<double>(n) * 78.233 + 1.0)};
}

TEST(SmoothVectorscopeGeometry, ThePictureIsTheLargestHalfDiscThatFits)
{
    struct Case {
        int32_t w, h;
        float size, x0, y0;
    };
    const Case cases[] = {
        {300, 200, 296.0f, 2.0f, 26.0f}, {300, 100, 196.0f, 52.0f, 1.0f}, {421, 229, 417.0f, 2.0f, 10.25f},
        {4, 100, 1.0f, 1.5f, 49.75f},    {100, 2, 1.0f, 49.5f, 0.75f},    {3, 1, 1.0f, 1.0f, 0.25f},
    };
    TestSupport::FrameOnCanvas f;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << " x " << c.h);
        SmoothVectorscope scope(&f.frame, nullptr, "Vectorscope", kRate, 2, {kStream});
        scope.SetBounds(0, 0, c.w, c.h);
        scope.Layout();
        EXPECT_EQ(scope.GetPictureSize(), c.size);
        EXPECT_EQ(scope.GetPictureX(), c.x0);
        EXPECT_EQ(scope.GetPictureY(), c.y0);
        EXPECT_EQ(scope.GetCalculator(0).GetGridWidth(), static_cast<int>(c.size));
        EXPECT_EQ(scope.GetCalculator(0).GetGridHeight(), static_cast<int>(c.size) / 2);
    }
}

TEST_F(ScopeFixture, PropertiesRecolourAndSetTheMode)
{
    EXPECT_EQ(scope->GetMode(), Calculator::kPolarSample);
    EXPECT_EQ(scope->GetMeterColor(0), 0xFFBFFF80u);
    EXPECT_EQ(scope->GetBorderColor(), 0xFFCFCFCFu);
    EXPECT_EQ(scope->GetClipColor(), 0xFFFF0000u);

    ASSERT_TRUE(scope->SetUIntProperty("Mode", 0));
    EXPECT_EQ(scope->GetMode(), Calculator::kLissajous);
    ASSERT_TRUE(scope->SetUIntProperty("Mode", 3));
    EXPECT_EQ(scope->GetMode(), Calculator::kLissajous) << "3 names no mode";

    // A mono signal lights the Lissajous figure's vertical centre line in the meter colour.
    ASSERT_TRUE(scope->SetUIntProperty("Meter Color 0", 0xFF1BAED8u));
    for (int k = 0; k < 4; ++k)
        Deliver(1024, Mono);
    Drain();
    const Calculator& calculator = scope->GetCalculator(0);
    const int column = 2 * (calculator.GetGridHeight() / 2);
    int lit = 0;
    for (int row = 0; row < calculator.GetGridHeight(); ++row)
        lit += calculator.GetGridRow(row)[column] > 0.0f ? 1 : 0;
    ASSERT_GT(lit, 20);
    // The dot under the picture's centre column: cairo's premultiplied pixel of 1BAED8 at some
    // coverage, so its colour's proportions are the meter colour's.
    // Above the frame's small cross, and far from the diamond's edges.
    const int32_t x = 2 + column;
    const int32_t y = 26 + calculator.GetGridHeight() / 2 - 20;
    const uint32_t p = Pixel(x, y);
    ASSERT_GT(p >> 24, 0u);
    const double alpha = (p >> 24) / 255.0;
    EXPECT_NEAR(((p >> 16) & 0xFF) / alpha, 0x1B, 4);
    EXPECT_NEAR(((p >> 8) & 0xFF) / alpha, 0xAE, 4);
    EXPECT_NEAR((p & 0xFF) / alpha, 0xD8, 4);
}

TEST(SmoothVectorscopeDots, ADotFadesFromOpaqueTo55)
{
    struct Case {
        float value;
        int alpha;
    };
    const Case cases[] = {
        {1.0f, 255},
        {0.995f, 254},
        {0.985f, 252},
        {0.98f, 192},
        {0.5f, 125},
        {1e-3f, 55},
        {2e-4f, 55},
        {1e-4f, 0},
        {0.0f, 0},
        // Past full scale a dot stays opaque, however far.
        {1.5f, 255},
        {1e30f, 255},
        {std::numeric_limits<float>::infinity(), 255},
        {std::numeric_limits<float>::quiet_NaN(), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(SmoothVectorscope::DotAlpha(c.value), c.alpha);
    }
}

// A picture's pass over a grid row gives every cell the fill DotAlpha gives it, whatever the
// row's length (the pass takes cells in fours): a sweep through the fade's range, every rounding
// tie near it, the thresholds, clip markers and values no cell should hold.
TEST(SmoothVectorscopeDots, ARowsFillsAreTheDotAlphasOfItsCells)
{
    std::vector<float> values = {0.0f,
                                 -0.0f,
                                 1e-4f,
                                 1.0001e-4f,
                                 0.98f,
                                 0.9800001f,
                                 0.99f,
                                 0.9900001f,
                                 1.0f,
                                 2.0f,
                                 -1.0f,
                                 -1e-9f,
                                 std::numeric_limits<float>::infinity(),
                                 -std::numeric_limits<float>::infinity(),
                                 std::numeric_limits<float>::quiet_NaN()};
    for (int k = 0; k <= 20000; ++k)
        values.push_back(static_cast<float>(k) / 20000.0f);
    // Where 200 - 140 v comes out at a half: the fade rounds up there.
    for (int half = 1; half < 400; half += 2) {
        const float v = (200.0f - static_cast<float>(half) / 2.0f) / 140.0f;
        values.insert(values.end(), {std::nextafter(v, 0.0f), v, std::nextafter(v, 1.0f)});
    }
    for (const size_t length : {values.size(), values.size() - 1, size_t{3}, size_t{0}}) {
        std::vector<uint16_t> fills(length, 999);
        SmoothVectorscope::DotFills(values.data(), fills.data(), static_cast<int32_t>(length));
        for (size_t k = 0; k < length; ++k) {
            const uint16_t expected = values[k] < 0.0f ? 256 : SmoothVectorscope::DotAlpha(values[k]);
            ASSERT_EQ(fills[k], expected) << "value " << values[k] << " at " << k << " of " << length;
        }
    }
}

TEST_F(ScopeFixture, AClipMarkerDrawsInTheClipColourOpaque)
{
    scope->SetUIntProperty("Mode", 0);
    scope->SetUIntProperty("Clip Color", 0xFF00FF00u);
    // The marker lies on the diamond's top corner: no frame, so that only the marker shows.
    scope->SetUIntProperty("Border Color", 0u);
    Deliver(1024, Clipped);
    Drain();
    const Calculator& calculator = scope->GetCalculator(0);
    const int h = calculator.GetGridHeight();
    // L = R = 1 at full scale: the top of the vertical line.
    int clipRow = -1;
    const int column = 2 * (h / 2);
    for (int row = 0; row < h; ++row)
        if (calculator.GetGridRow(row)[column] < 0.0f)
            clipRow = row;
    ASSERT_GE(clipRow, 0);
    // The marker's square straddles four pixels, a quarter in each: opaque green over a cleared
    // context leaves a quarter of 255 in alpha and green.
    const uint32_t p = Pixel(2 + column, 26 + clipRow);
    EXPECT_NEAR(static_cast<int>(p >> 24), 64, 2);
    EXPECT_NEAR(static_cast<int>((p >> 8) & 0xFF), 64, 2);
    EXPECT_EQ((p >> 16) & 0xFF, 0u);
}

// A clip marker does not fade: through ten seconds of silence it stays in the clip colour, opaque,
// until a press clears it; an unclipped frame that lands on its cell once the decay has touched
// it turns it into an ordinary dot, which fades as dots do.
TEST_F(ScopeFixture, AClipMarkerHoldsUntilAPressOrALaterDotOnItsCell)
{
    scope->SetUIntProperty("Mode", 0);
    scope->SetUIntProperty("Clip Color", 0xFF00FF00u);
    scope->SetUIntProperty("Meter Color 0", 0xFF0000FFu);
    // The marker lies on the diamond's top corner: no frame, so that only the marker shows.
    scope->SetUIntProperty("Border Color", 0u);
    const int h = scope->GetCalculator(0).GetGridHeight();
    const int column = 2 * (h / 2);
    // L = R at full scale: the top of the vertical line. Its square straddles four pixels.
    const auto markerPixel = [&](int row) { return Pixel(2 + column, 26 + row); };
    const auto silence = [&](int seconds) {
        for (int k = 0; k < seconds * 10; ++k) {
            Deliver(4800, Silence);
            Drain();
        }
    };
    const auto fullScale = [](int64_t) { return std::pair{1.0f, 1.0f}; };
    for (const bool pressed : {true, false}) {
        SCOPED_TRACE(pressed ? "cleared by a press" : "replaced by a later dot");
        Deliver(256, Clipped);
        Drain();
        int row = -1;
        for (int r = 0; r < h; ++r)
            if (scope->GetCalculator(0).GetGridRow(r)[column] < 0.0f)
                row = r;
        ASSERT_GE(row, 0);
        silence(10);
        const float decayed = scope->GetCalculator(0).GetGridRow(row)[column];
        EXPECT_LT(decayed, 0.0f) << "still a clip marker";
        EXPECT_GT(decayed, -1e-6f) << "which the decay has worn down";
        const uint32_t held = markerPixel(row);
        EXPECT_NEAR(static_cast<int>(held >> 24), 64, 2) << std::hex << held << ": opaque, as when it was set";
        EXPECT_NEAR(static_cast<int>((held >> 8) & 0xFF), 64, 2) << "in the clip colour";
        if (pressed) {
            scope->OnLeftDown(Point(10, 10), 0);
            silence(1);
            EXPECT_EQ(markerPixel(row), 0u) << "the press cleared it";
            continue;
        }
        Deliver(256, fullScale);
        Drain();
        ASSERT_EQ(scope->GetCalculator(0).GetGridRow(row)[column], 1.0f) << "the frame landed on the marker";
        const uint32_t dot = markerPixel(row);
        EXPECT_EQ((dot >> 8) & 0xFF, 0u) << std::hex << dot << ": no longer in the clip colour";
        EXPECT_GT(dot & 0xFF, 0u) << "a dot in the meter colour";
        silence(1);
        EXPECT_LT(markerPixel(row) >> 24, dot >> 24) << "the dot fades";
    }
}

TEST_F(ScopeFixture, RaysLongerThanOneReachTheRadiusAndSilenceSettlesNear0_0059)
{
    scope->SetMode(Calculator::kPolarLevel);
    // The frame's arc has the same radius: left out, only the rays show.
    scope->SetUIntProperty("Border Color", 0u);
    for (int k = 0; k < 30; ++k)
        Deliver(1024, [](int64_t n) {
            const float v = 0.9f * std::sin(0.05f * static_cast<float>(n));
            return std::make_pair(v, v);
        });
    Drain();
    const Calculator& calculator = scope->GetCalculator(0);
    ASSERT_GT(calculator.GetRayLengths()[254], 1.0f);
    // Straight up from the base line's centre (150, 174) by S / 2 = 148, and no further.
    EXPECT_GT(Pixel(150, 174 - 140) >> 24, 200u) << "inside the ray";
    EXPECT_GT(Pixel(150, 174 - 147) >> 24, 0u) << "the ray's tip at the radius";
    EXPECT_EQ(Pixel(150, 174 - 151) >> 24, 0u) << "nothing beyond the radius";

    // Half a minute of silence, analysed while the window cannot be seen.
    scope->Hide();
    for (int k = 0; k < 300; ++k)
        Deliver(4800, Silence);
    for (float ray : calculator.GetRayLengths())
        ASSERT_NEAR(ray, 0.0059f, 0.0003f);
}

TEST_F(ScopeFixture, AStepAllocatesAtMostThePolygonsTwoVectorsInAnyMode)
{
    for (const uint32_t mode : {0u, 1u, 2u}) {
        SCOPED_TRACE(mode);
        scope->SetMode(mode);
        for (int k = 0; k < 3; ++k) {
            Deliver(800, Mono);
            AnimationRenderResult result;
            size_t counted = 0;
            {
                TestSupport::AllocationCounter counter;
                scope->RenderAnimation(result, context, 1.0f / 60.0f, true);
                counted = counter.Count();
            }
            EXPECT_LE(counted, 2u);
            ASSERT_EQ(result.patches.size(), 1u) << "it drew";
        }
    }
}

// A host playing silence keeps the samples coming: once the picture has faded to what silence
// shows, a step reports nothing, so that the renderer presents nothing new; a sound that moves
// the picture is drawn again within a block or two, a press at once.
TEST_F(ScopeFixture, SilenceDrawsUntilThePictureStandsStillAndThenNothing)
{
    const auto step = [this](Signal signal) {
        Deliver(800, signal);
        AnimationRenderResult result;
        scope->RenderAnimation(result, context, 1.0f / 60.0f, true);
        return result.patches.size();
    };
    for (const uint32_t mode : {0u, 1u, 2u}) {
        SCOPED_TRACE(mode);
        scope->SetMode(mode);
        for (int k = 0; k < 10; ++k)
            ASSERT_EQ(step(Mono), 1u) << "a moving picture draws at every step";
        // Two minutes of silence at most (the polar peak hold falls for more than one), until ten
        // steps in a row report nothing.
        int quiet = 0;
        for (int k = 0; k < 7200 && quiet < 10; ++k)
            quiet = step(Silence) == 0 ? quiet + 1 : 0;
        EXPECT_EQ(quiet, 10) << "the picture of silence stands still";
        // Within the next blocks the sound reaches the picture.
        size_t drawn = 0;
        for (int k = 0; k < 4; ++k)
            drawn += step(Mono);
        EXPECT_GE(drawn, 3u) << "a sound draws again";
        for (int k = 0; k < 7200 && quiet < 20; ++k)
            quiet = step(Silence) == 0 ? quiet + 1 : 0;
        scope->OnLeftDown(Point(10, 10), 0);
        EXPECT_EQ(step(Silence), 1u) << "a press draws the cleared picture";
    }
}

TEST_F(ScopeFixture, EachPressClearsThePictureAndPassesThePressOn)
{
    scope->SetUIntProperty("Mode", 0);
    for (int press = 0; press < 2; ++press) {
        SCOPED_TRACE(press);
        Deliver(2048, Mono);
        Drain();
        ASSERT_FALSE(MeterUITest::LitCells(scope->GetCalculator(0)).empty());
        EXPECT_FALSE(scope->OnLeftDown(Point(10, 10), 0));
        EXPECT_TRUE(MeterUITest::LitCells(scope->GetCalculator(0)).empty());
    }
}

// While no samples arrive no step draws by itself: a change that no sample brings (another mode,
// a press) is drawn at the next step, over an empty layer, and only once.
TEST_F(ScopeFixture, AModeChangeOrAPressIsDrawnAtTheNextStepWithoutSamples)
{
    const auto step = [this] {
        AnimationRenderResult result;
        scope->RenderAnimation(result, context, 1.0f / 60.0f, false);
        return result.patches.size();
    };
    // Ink near a point: an anti-aliased line or a dot's square straddles pixels.
    const auto inked = [this](Point at) {
        uint32_t most = 0;
        for (int32_t dy = -1; dy <= 1; ++dy)
            for (int32_t dx = -1; dx <= 1; ++dx)
                most = std::max(most, Pixel(at.x + dx, at.y + dy) >> 24);
        return most > 40u;
    };
    // A point of one frame each (S = 296 at (2, 26)): on the polar base line, and in the middle of
    // the Lissajous diamond's upper right edge.
    const Point polar(100, 174);
    const Point lissajous(187, 63);
    // As the frame hands a layer's context over: empty.
    context.Clear();
    ASSERT_EQ(step(), 1u) << "the first step draws";
    ASSERT_TRUE(inked(polar));
    ASSERT_FALSE(inked(lissajous));

    struct Case {
        const char* what;
        uint32_t mode;
        size_t drawn;
        bool polarFrame;
    };
    const Case cases[] = {
        {"the mode it is in", 1, 0, true}, {"no mode", 3, 0, true},          {"Lissajous", 0, 1, false},
        {"Polar Level", 2, 1, true},       {"Lissajous again", 0, 1, false}, {"Polar Sample", 1, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        scope->SetMode(c.mode);
        EXPECT_EQ(step(), c.drawn);
        EXPECT_EQ(inked(polar), c.polarFrame);
        EXPECT_EQ(inked(lissajous), !c.polarFrame) << "the other frame is gone";
        EXPECT_EQ(step(), 0u) << "drawn once";
    }

    // A mono signal's dots rise from the base line's centre; once the stream has stopped, a press
    // leaves the frame alone on the screen.
    Deliver(2048, Mono);
    Drain();
    const std::vector<Point> lit = MeterUITest::LitCells(scope->GetCalculator(0));
    ASSERT_FALSE(lit.empty());
    // The dot nearest the picture's middle height, clear of the arc and the base line.
    const auto fromMiddle = [](Point cell) { return std::abs(cell.y - 74); };
    const Point middle =
        *std::min_element(lit.begin(), lit.end(), [&](Point a, Point b) { return fromMiddle(a) < fromMiddle(b); });
    const Point dot(2 + middle.x, 26 + middle.y);
    ASSERT_LT(fromMiddle(middle), 40) << "clear of the frame";
    ASSERT_TRUE(inked(dot));
    EXPECT_FALSE(scope->OnLeftDown(dot, 0));
    EXPECT_EQ(step(), 1u);
    EXPECT_FALSE(inked(dot));
    EXPECT_TRUE(inked(polar));
    EXPECT_EQ(step(), 0u);
}

TEST_F(ScopeFixture, AStreamTheDataLacksLeavesItsCalculatorAlone)
{
    // The FIFO counts frames by its first stream in name order: the lacking one sorts after.
    SmoothVectorscope two(&f.frame, nullptr, "Two", kRate, 2, {kStream, String("Zeta")});
    two.SetBounds(0, 0, 300, 200);
    two.Layout();
    two.SetMode(Calculator::kLissajous);
    two.GetReceiver().SetResultDelegate(&provider);
    Deliver(2048, Mono);
    while (two.GetReceiver().GetFifo().Backlog() > 0) {
        AnimationRenderResult result;
        two.RenderAnimation(result, context, 1.0f / 60.0f, true);
    }
    EXPECT_FALSE(MeterUITest::LitCells(two.GetCalculator(0)).empty());
    EXPECT_TRUE(MeterUITest::LitCells(two.GetCalculator(1)).empty());
    EXPECT_EQ(two.GetUIntProperty("Meter Color 1"), 0xFFBFFF80u);
}

// The polar guide (its arc, its 45-degree lines, its base line) at every size the imager page can
// give the scope, up to the editor's largest (1191 x 729), at both display scales: at the first
// step without samples and, over a cleared layer, at a step that brings silence.
TEST(SmoothVectorscopePicture, ThePolarGuideShowsAtEverySize)
{
    struct Case {
        int32_t w, h;
    };
    const Case cases[] = {{511, 249}, {700, 400}, {771, 421}, {1000, 540}, {1030, 555}, {1191, 729}, {1400, 850}};
    for (const Case& c : cases) {
        for (const float scale : {1.0f, 2.0f}) {
            for (const bool withSamples : {false, true}) {
                SCOPED_TRACE(testing::Message() << c.w << " x " << c.h << " at scale " << scale
                                                << (withSamples ? ", with silence" : ", without samples"));
                SizedScope sized(c.w, c.h);
                SmoothVectorscope& scope = sized.scope;
                MeterUITest::FakeProvider<DataStreamResult>& provider = sized.provider;
                OffscreenMemoryDrawContext layer{String("Vectorscope Animation")};
                layer.Resize(Size(c.w, c.h), scale);
                layer.Clear();
                if (withSamples) {
                    DataStreamResult result;
                    result.streamNames = {{0, kStream}};
                    result.buffers.try_emplace(0, 2u, 2048u);
                    provider.Deliver({&result});
                }
                AnimationRenderResult rendered;
                scope.RenderAnimation(rendered, layer, 1.0f / 60.0f, true);
                EXPECT_EQ(rendered.patches.size(), 1u) << "the step reports its picture";

                // The half disc of radius R stands on the base line at y = h / 2 + R / 2.
                const float radius = SmoothVectorscope::PictureSizeFor(c.w, c.h) / 2.0f;
                const auto cx = static_cast<float>(c.w / 2);
                const float base = static_cast<float>(c.h / 2) + radius / 2.0f;
                const float diagonal = radius / std::sqrt(2.0f);
                const std::pair<float, float> guide[] = {
                    {cx, base - radius},                               // the arc's top
                    {cx - diagonal, base - diagonal},                  // the arc at 45 degrees
                    {cx + radius * 0.5f, base - radius * 0.8660254f},  // the arc at 30 degrees
                    {cx - diagonal / 2.0f, base - diagonal / 2.0f},    // the left line
                    {cx + diagonal / 2.0f, base - diagonal / 2.0f},    // the right line
                    {cx - radius * 0.75f, base},                       // the base line
                    {cx + radius * 0.75f, base},
                };
                const std::shared_ptr<Native::DIBSection> section = layer.GetDIBSection();
                ASSERT_NE(section, nullptr);
                for (const auto& [x, y] : guide) {
                    // A line of one unit falls on one or two rows and columns of pixels around it.
                    bool drawn = false;
                    const auto px = static_cast<int32_t>(std::lround(x * scale));
                    const auto py = static_cast<int32_t>(std::lround(y * scale));
                    for (int32_t dy = -2; dy <= 2; ++dy)
                        for (int32_t dx = -2; dx <= 2; ++dx) {
                            const int32_t sx = std::clamp(px + dx, 0, section->width - 1);
                            const int32_t sy = std::clamp(py + dy, 0, section->height - 1);
                            const uint32_t p =
                                section->pixels[static_cast<size_t>(sy) * static_cast<size_t>(section->stride) +
                                                static_cast<size_t>(sx)];
                            drawn = drawn || ((p >> 16) & 0xFFu) > 0x20u;
                        }
                    EXPECT_TRUE(drawn) << "no guide near " << x << ", " << y;
                }
            }
        }
    }
}

// The dots written straight into the layer are the picture the vectorscope drew through cairo,
// pixel for pixel: the frame, then one path of squares per alpha and the clip markers, in the
// meter and clip colours, at either display scale and with squares on and between pixels.
TEST(SmoothVectorscopePicture, TheDotsAreWhatCairosFillsOfTheSameCellsDraw)
{
    struct Case {
        int32_t w, h;
        float scale;
    };
    const Case cases[] = {{300, 200, 1.0f}, {301, 150, 1.0f}, {300, 200, 2.0f}, {421, 229, 2.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << " x " << c.h << " at scale " << c.scale);
        SizedScope sized(c.w, c.h);
        SmoothVectorscope& scope = sized.scope;
        MeterUITest::FakeProvider<DataStreamResult>& provider = sized.provider;
        scope.SetUIntProperty("Meter Color 0", 0xFF3A9BE2u);
        OffscreenMemoryDrawContext drawn{String("Vectorscope Animation")};
        drawn.Resize(Size(c.w, c.h), c.scale);
        int64_t written = 0;
        for (int step = 0; step < 20; ++step) {
            DataStreamResult result;
            result.streamNames = {{0, kStream}};
            auto& buffer = result.buffers.try_emplace(0, 2u, 1600u).first->second;
            for (uint32_t i = 0; i < 1600; ++i)
                std::tie(buffer.GetChannelPointers()[0][i], buffer.GetChannelPointers()[1][i]) = Noise(written++);
            provider.Deliver({&result});
            while (scope.GetReceiver().GetFifo().Backlog() > 0) {
                AnimationRenderResult rendered;
                scope.RenderAnimation(rendered, drawn, 1.0f / 60.0f, true);
            }
        }
        const Calculator& calculator = scope.GetCalculator(0);
        const int width = calculator.GetGridWidth();
        const int height = calculator.GetGridHeight();
        std::vector<float> cells;
        for (int row = 0; row < height; ++row)
            cells.insert(cells.end(), calculator.GetGridRow(row), calculator.GetGridRow(row) + width);
        const auto lit = static_cast<size_t>(std::count_if(
            cells.begin(), cells.end(), [](float v) { return v < 0.0f || SmoothVectorscope::DotAlpha(v) > 0; }));
        ASSERT_GT(lit, 1000u) << "a picture full of dots";
        ASSERT_TRUE(std::any_of(cells.begin(), cells.end(), [](float v) { return v < 0.0f; })) << "clip markers";

        // The same frame through cairo (the calculator cleared draws nothing else), then the dots
        // of the cells as they were.
        OffscreenMemoryDrawContext expected{String("Reference")};
        expected.Resize(Size(c.w, c.h), c.scale);
        expected.Clear();
        expected.SetClipRect(Rect(0, 9999, 0, 99999));
        scope.GetCalculator(0).Reset();
        scope.DrawPicture(expected);
        {
            const Quendle::SkiaDrawTarget target(expected);
            cairo_t* canvas = target.Canvas();
            ASSERT_NE(canvas, nullptr);
            for (int bucket = 1; bucket <= 256; ++bucket) {
                cairo_new_path(canvas);
                bool any = false;
                for (size_t k = 0; k < cells.size(); ++k) {
                    const float v = cells[k];
                    if ((v < 0.0f ? 256 : SmoothVectorscope::DotAlpha(v)) != bucket || v == 0.0f)
                        continue;
                    const auto column = static_cast<float>(k % static_cast<size_t>(width));
                    const auto row = static_cast<float>(k / static_cast<size_t>(width));
                    cairo_rectangle(canvas, scope.GetPictureX() + column - 0.5, scope.GetPictureY() + row - 0.5, 1.0,
                                    1.0);
                    any = true;
                }
                if (!any)
                    continue;
                const uint32_t rgb = bucket == 256 ? scope.GetClipColor() : scope.GetMeterColor(0);
                cairo_set_source_rgba(canvas, ((rgb >> 16) & 0xFFu) / 255.0, ((rgb >> 8) & 0xFFu) / 255.0,
                                      (rgb & 0xFFu) / 255.0, bucket == 256 ? 1.0 : bucket / 255.0);
                cairo_fill(canvas);
            }
            cairo_surface_flush(cairo_get_target(canvas));
        }
        const std::shared_ptr<Native::DIBSection> a = drawn.GetDIBSection();
        const std::shared_ptr<Native::DIBSection> b = expected.GetDIBSection();
        ASSERT_EQ(a->width, b->width);
        ASSERT_EQ(a->height, b->height);
        size_t differing = 0, shown = 0;
        for (int32_t y = 0; y < a->height; ++y)
            for (int32_t x = 0; x < a->width; ++x) {
                const uint32_t p =
                    a->pixels[static_cast<size_t>(y) * static_cast<size_t>(a->stride) + static_cast<size_t>(x)];
                const uint32_t q =
                    b->pixels[static_cast<size_t>(y) * static_cast<size_t>(b->stride) + static_cast<size_t>(x)];
                differing += p != q ? 1 : 0;
                shown += p != 0 ? 1 : 0;
            }
        EXPECT_EQ(differing, 0u);
        EXPECT_GT(shown, lit) << "the picture drawn";
    }
}

}  // namespace
}  // namespace UI
