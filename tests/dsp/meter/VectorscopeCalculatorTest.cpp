/*
 * Feeds synthetic signals to the vectorscope calculator and compares the resulting picture with
 * positions and levels worked out by hand. A signal is built as a buffer and passed in as a view;
 * the calculator gathers frames into blocks of 256 and updates its picture once a block is
 * complete. The dot modes are read through the grid of cells, the level mode through its rays and
 * peak hold, and the normaliser level is read beside them. Exact comparisons of whole pictures
 * check reset, copying and split input, and the last test covers the peak follower alone.
 */
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <numbers>
#include <vector>

#include <gtest/gtest.h>

#include "dsp/layouts/MultichannelBuffer.h"
#include "dsp/layouts/MultichannelBufferView.h"
#include "dsp/meter/SmoothVectorscopeCalculator.h"
#include "tests/support/AllocationCounter.h"

namespace DSP {
namespace {

using Calculator = SmoothVectorscopeCalculator;
using ConstView = MultichannelBufferView<const float>;

constexpr int kWidth = 296;
// The grid is half as high as it is wide, so this must change together with the width that Make
// uses by default.
constexpr int kHeight = kWidth / 2;

// Samples of `channels` channels, sample j of channel c being f(c, j).
struct Signal {
    MultichannelBuffer buffer;
    // The buffer must be constructed with its size before the body runs, since the loops write
    // through its channel pointers. The function is called channel by channel, with samples in
    // rising order.
    Signal(uint32_t channels, uint32_t frames, const std::function<float(uint32_t, uint32_t)>& f)
        : buffer(channels, frames)
    {
        for (uint32_t c = 0; c < channels; ++c) {
            for (uint32_t j = 0; j < frames; ++j)
                buffer.GetChannelPointers()[c][j] = f(c, j);
        }
    }
    // The view refers to this buffer, so the signal has to outlive it. That is why the tests keep
    // signals in named variables rather than viewing a temporary.
    ConstView View() { return ConstView(MultichannelBufferView<float>(buffer)); }
};

Signal Silence(uint32_t channels, uint32_t frames)
{
    return Signal(channels, frames, [](uint32_t, uint32_t) { return 0.0f; });
}

// A 1 kHz sine at 44,100 Hz, scaled per channel.
Signal Sine(std::vector<float> gains, uint32_t frames)
{
    // The phase is formed in double precision and narrowed only at the end. One period is 44.1
    // samples, so a single block of 256 holds nearly six periods and comes close to the full gain.
    // The sine always assumes 44,100 Hz, even where a test gives the calculator another rate.
    return Signal(static_cast<uint32_t>(gains.size()), frames, [gains](uint32_t c, uint32_t j) {
        return gains[c] * static_cast<float>(std::sin(2.0 * std::numbers::pi * 1000.0 * j / 44100.0));
    });
}

struct Cell {
    int row;
    int column;
    float value;
};

// Cells come out row by row from the top, so the first one is also among the highest. Callers that
// compare a whole line against its first cell need only that the list is not empty, which they
// check first.
std::vector<Cell> LitCells(const Calculator& calculator)
{
    std::vector<Cell> cells;
    for (int r = 0; r < calculator.GetGridHeight(); ++r) {
        for (int c = 0; c < calculator.GetGridWidth(); ++c) {
            // The test is against zero rather than for a positive value because a clip marker is
            // negative and has to be listed as well.
            if (calculator.GetGridRow(r)[c] != 0.0f)
                cells.push_back({r, c, calculator.GetGridRow(r)[c]});
        }
    }
    return cells;
}

float ValueAt(const Calculator& calculator, int row, int column)
{
    return calculator.GetGridRow(row)[column];
}

// Returns a calculator that has seen no audio. The defaults give a grid of 296 x 148 cells; tests
// that depend on the rate or on odd widths pass their own.
Calculator Make(int mode, uint8_t channels = 2, float rate = 44100.0f, int width = kWidth)
{
    Calculator calculator(rate, channels);
    calculator.SetMode(mode);
    calculator.SetGridWidth(width);
    return calculator;
}

// Everything a picture is drawn from, to compare two calculators or one before and after.
std::vector<float> Picture(const Calculator& calculator)
{
    std::vector<float> all;
    for (int r = 0; r < calculator.GetGridHeight(); ++r)
        all.insert(all.end(), calculator.GetGridRow(r), calculator.GetGridRow(r) + calculator.GetGridWidth());
    all.insert(all.end(), calculator.GetRayLengths().begin(), calculator.GetRayLengths().end());
    all.insert(all.end(), calculator.GetPeakHold().begin(), calculator.GetPeakHold().end());
    // The normaliser level must stay the last element, because IsBlank leaves out exactly that
    // one.
    all.push_back(calculator.GetNormalizerLevel());
    return all;
}

bool IsBlank(const Calculator& calculator)
{
    const std::vector<float> all = Picture(calculator);
    // The normaliser level is skipped since it is 0.25 after a reset, not zero; a cleared picture
    // would otherwise never count as blank.
    return std::all_of(all.begin(), all.end() - 1, [](float v) { return v == 0.0f; });
}

int LongestRay(const Calculator& calculator)
{
    const auto& rays = calculator.GetRayLengths();
    // With equal rays the lowest bin wins, so a picture without any level gives 0. An expected bin
    // above 0 therefore also shows that something was drawn.
    return static_cast<int>(std::max_element(rays.begin(), rays.end()) - rays.begin());
}

TEST(VectorscopeCalculator, SilenceLightsTheCentreOfEachDotPicture)
{
    struct Case {
        int mode;
        int width;
        int row;
        int column;
    };
    // Width 296 gives a height of 148. The diamond's centre is then row 148 - 74 - 1 = 73 and
    // column 2 x 74 = 148, while the polar origin is on the bottom row, 147. Width 297 has the
    // same height after integer halving, so the expected cells do not move.
    const Case cases[] = {
        {Calculator::kLissajous, 296, 148 - 74 - 1, 2 * 74},
        {Calculator::kLissajous, 297, 148 - 74 - 1, 2 * 74},
        {Calculator::kPolarSample, 296, 147, 148},
        // An odd width puts the origin one row below the grid; it stays on the bottom row.
        {Calculator::kPolarSample, 297, 147, 148},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "mode " << c.mode << ", width " << c.width);
        Calculator calculator = Make(c.mode, 2, 44100.0f, c.width);
        Signal silence = Silence(2, 256);
        calculator.Process(silence.View());
        const std::vector<Cell> lit = LitCells(calculator);
        ASSERT_EQ(lit.size(), 1u);
        EXPECT_EQ(lit[0].row, c.row);
        EXPECT_EQ(lit[0].column, c.column);
        // Exactly 1 is possible because a block's decay comes before its dots are drawn: what was
        // just drawn has not faded yet.
        EXPECT_EQ(lit[0].value, 1.0f);
    }
}

TEST(VectorscopeCalculator, TheNormalizerFallsToZeroAbout8Point1SecondsAfterAReset)
{
    for (const float rate : {22050.0f, 44100.0f, 96000.0f}) {
        SCOPED_TRACE(rate);
        Calculator calculator = Make(Calculator::kLissajous, 2, rate);
        Signal loud = Sine({0.9f, 0.9f}, 256);
        calculator.Process(loud.View());
        // The level follows a loud block at once, so the reset below starts from a value clearly
        // different from 0.25.
        EXPECT_GT(calculator.GetNormalizerLevel(), 0.8f);
        calculator.Reset();
        EXPECT_EQ(calculator.GetNormalizerLevel(), 0.25f);
        Signal silence = Silence(2, 256);
        uint32_t frames = 0;
        // The limit of 20 seconds ends the loop if the level never reaches zero; the expectation
        // below then fails instead of the test hanging.
        while (calculator.GetNormalizerLevel() > 0.0f && frames < 20 * static_cast<uint32_t>(rate)) {
            calculator.Process(silence.View());
            frames += 256;
        }
        // 0.8 s x ln(0.25 / 1e-5), to within a block and the float release's rounding.
        EXPECT_NEAR(frames / rate, 8.1, 0.05);
    }
}

TEST(VectorscopeCalculator, AClippedFrameKeepsItsMarkerUntilTheDecay)
{
    // A mono frame over full scale, then mono frames at full scale land on the same cell.
    for (const int mode : {Calculator::kLissajous, Calculator::kPolarSample}) {
        SCOPED_TRACE(mode);
        Calculator calculator = Make(mode);
        // Only frame 0 clips. The other 255 fall on the same cell within the same block, with no
        // decay between them, so they must not overwrite the marker of -1.
        Signal clipThenFull(2, 256, [](uint32_t, uint32_t j) { return j == 0 ? 2.0f : 1.0f; });
        calculator.Process(clipThenFull.View());
        std::vector<Cell> lit = LitCells(calculator);
        ASSERT_EQ(lit.size(), 1u) << "the clipped and the full-scale frames share one cell";
        EXPECT_EQ(lit[0].value, -1.0f) << "a later unclipped frame leaves the marker";
        const int row = lit[0].row;
        const int column = lit[0].column;

        // This is a second block, so the decay runs first and the cell no longer holds exactly -1.
        // The unclipped frames may then turn it back into a dot.
        Signal full(2, 256, [](uint32_t, uint32_t) { return 1.0f; });
        calculator.Process(full.View());
        EXPECT_EQ(ValueAt(calculator, row, column), 1.0f) << "the decay changed the marker, so it is a dot again";

        // Both polarities have to be checked: a test for clipping that compared only against +1
        // would miss these frames. The marker may be in another cell than before, so the whole
        // grid is searched.
        Signal low(2, 256, [](uint32_t, uint32_t) { return -3.0f; });
        calculator.Process(low.View());
        lit = LitCells(calculator);
        const bool marked = std::any_of(lit.begin(), lit.end(), [](const Cell& cell) { return cell.value == -1.0f; });
        EXPECT_TRUE(marked) << "below -1 clips too";
    }
}

TEST(VectorscopeCalculator, DotShapesFollowTheBalanceOfTheChannels)
{
    // Which quantity is the same for every lit cell: the column (a vertical line), the row (a
    // horizontal one) or a diagonal.
    enum Shape { kColumn, kRow, kFalling, kRising };
    struct Case {
        const char* name;
        uint8_t channels;
        std::vector<float> gains;
        Shape shape;
    };
    const Case cases[] = {
        {"one channel", 1, {0.7f}, kColumn},      {"mono", 2, {0.7f, 0.7f}, kColumn},
        {"antiphase", 2, {0.7f, -0.7f}, kRow},    {"left only", 2, {0.7f, 0.0f}, kFalling},
        {"right only", 2, {0.0f, 0.7f}, kRising},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Calculator calculator = Make(Calculator::kLissajous, c.channels);
        Signal sine = Sine(c.gains, 1024);
        calculator.Process(sine.View());
        const std::vector<Cell> lit = LitCells(calculator);
        // A handful of cells would satisfy the shape test by chance; more than 20 make it a real
        // line.
        ASSERT_GT(lit.size(), 20u);
        // Reduces a cell to the number that is constant along the expected line. Rows count
        // downwards, so a line falling to the right keeps column - row: through the centre at row
        // 73, column 148 that is 75. The rising line keeps column + row, there 221.
        const auto key = [&](const Cell& cell) {
            switch (c.shape) {
            case kColumn:
                return cell.column;
            case kRow:
                return cell.row;
            case kFalling:
                return cell.column - cell.row;
            case kRising:
                return cell.column + cell.row;
            }
            return 0;
        };
        for (const Cell& cell : lit)
            EXPECT_EQ(key(cell), key(lit[0])) << "row " << cell.row << ", column " << cell.column;
        // Around the centre of the diamond.
        EXPECT_NE(
            std::find_if(lit.begin(), lit.end(), [](const Cell& cell) { return cell.row == 73 && cell.column == 148; }),
            lit.end());
    }
}

TEST(VectorscopeCalculator, LissajousRoundsHalvesAwayFromZero)
{
    // Clipped frames stay at full scale, so with a height of 10 (a quarter of it 2.5) they land
    // on exact halves.
    struct Case {
        float left;
        float right;
        int row;
        int column;
    };
    // The centre of this 20 x 10 grid is row 10 - 5 - 1 = 4, column 2 x 5 = 10. Left at -2 is
    // drawn 2.5 cells right and 2.5 down; rounded to 3 each, that is row 7, column 13. Rounding
    // halves to even would give 2 and land on row 6, column 12.
    const Case cases[] = {
        {-2.0f, 0.0f, 7, 13},  // x = 3 + 5, y = 4 + 3
        {0.0f, -2.0f, 7, 7},   // x = -3 + 5, y = 4 + 3
        {2.0f, 0.0f, 1, 7},    // x = -3 + 5, y = 4 - 3
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.left << ", " << c.right);
        Calculator calculator = Make(Calculator::kLissajous, 2, 44100.0f, 20);
        Signal frames(2, 256, [&c](uint32_t channel, uint32_t) { return channel == 0 ? c.left : c.right; });
        calculator.Process(frames.View());
        const std::vector<Cell> lit = LitCells(calculator);
        // A constant signal has one position, so one lit cell also shows that the 256 frames were
        // rounded alike.
        ASSERT_EQ(lit.size(), 1u);
        EXPECT_EQ(lit[0].row, c.row);
        EXPECT_EQ(lit[0].column, c.column);
        EXPECT_EQ(lit[0].value, -1.0f);
    }
}

TEST(VectorscopeCalculator, PolarSampleRaysStartAtTheBottomMiddle)
{
    struct Case {
        const char* name;
        uint8_t channels;
        std::vector<float> gains;
        int lean;  // -1 to the left, 0 straight up, 1 to the right
    };
    const Case cases[] = {
        {"one channel", 1, {0.7f}, 0},
        {"mono", 2, {0.7f, 0.7f}, 0},
        {"left only", 2, {0.7f, 0.0f}, -1},
        {"right only", 2, {0.0f, 0.7f}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Calculator calculator = Make(Calculator::kPolarSample, c.channels);
        Signal sine = Sine(c.gains, 1024);
        calculator.Process(sine.View());
        const std::vector<Cell> lit = LitCells(calculator);
        ASSERT_GT(lit.size(), 20u);
        int highest = kHeight;
        // Positions are taken relative to the origin at row 147, column 148, with up counted as
        // positive. A left-only cell 50 rows up should be 50 columns to the left, give or take one
        // for rounding both coordinates.
        for (const Cell& cell : lit) {
            const int across = cell.column - kWidth / 2;
            const int up = kHeight - 1 - cell.row;
            highest = std::min(highest, cell.row);
            if (c.lean == 0) {
                EXPECT_EQ(across, 0) << "row " << cell.row;
            } else {
                EXPECT_NEAR(across, c.lean * up, 1) << "45 degrees; row " << cell.row;
            }
        }
        // The normalised peak reaches the rim, half the width from the origin.
        const int rim = c.lean == 0 ? 0 : kHeight - 1 - static_cast<int>(std::lround(kWidth / 2 / std::sqrt(2.0)));
        EXPECT_NEAR(highest, rim, 1);
    }
}

TEST(VectorscopeCalculator, PolarLevelPointsTheLongestRayAtTheBalance)
{
    struct Case {
        const char* name;
        uint8_t channels;
        std::vector<float> gains;
        int bin;
    };
    // The bins cover the half circle from 0 at the left end of the base line to 508 at the right,
    // 254 to a quarter turn. For gains 0.5 and -0.25 the sum and difference are 0.25 and 0.75;
    // atan(0.25 / 0.75) is 18.4 degrees, or 18.4 / 90 x 254 = 52 bins. Swapping the channels
    // mirrors that to 508 - 52 = 456.
    const Case cases[] = {
        {"one channel", 1, {0.5f}, 254},
        {"mono", 2, {0.5f, 0.5f}, 254},
        {"left only", 2, {0.5f, 0.0f}, 127},
        {"right only", 2, {0.0f, 0.5f}, 381},
        // A side stronger than the mid folds to the louder channel's end of the base line.
        {"antiphase, left louder", 2, {0.5f, -0.25f}, 52},
        {"antiphase, right louder", 2, {-0.25f, 0.5f}, 456},
        // The far end of the base line; its lobe wraps round to bin 0.
        {"antiphase", 2, {0.5f, -0.5f}, 508},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Calculator calculator = Make(Calculator::kPolarLevel, c.channels);
        Signal sine = Sine(c.gains, 256 * 20);
        calculator.Process(sine.View());
        const int longest = LongestRay(calculator);
        EXPECT_NEAR(longest, c.bin, 1);
        const auto& rays = calculator.GetRayLengths();
        // One lobe: the smoothing spreads the bin over its four neighbours on either side, round
        // the ends of the bins.
        for (int j = 0; j < Calculator::kBins; ++j) {
            // Distance is measured round the ring of bins. With the longest ray at 508, bin 0 is
            // 508 away counted directly but only one step across the end, and so belongs to the
            // lobe.
            const int apart = std::abs(j - longest);
            if (std::min(apart, Calculator::kBins - apart) > 4) {
                EXPECT_LT(rays[j], 0.01f * rays[longest]) << "bin " << j;
            } else {
                EXPECT_GT(rays[j], 0.5f * rays[longest]) << "bin " << j;
            }
        }
        EXPECT_GE(calculator.GetPeakHold()[longest], rays[longest]);
    }
}

TEST(VectorscopeCalculator, PolarLevelStartsFromAFullScaleLevel)
{
    // One block of mono at 0.5: energy (0.25 + 0.25)^4 in bin 254, of which the kernel's middle
    // weight 2/9 stays there; its sixteenth root is 0.7655. The running level starts at 1 and
    // falls slowly, so the first ray is about 1.1 x 0.7655.
    Calculator calculator = Make(Calculator::kPolarLevel);
    Signal sine = Sine({0.5f, 0.5f}, 256);
    calculator.Process(sine.View());
    EXPECT_NEAR(calculator.GetRayLengths()[254], 0.843f, 0.005f);
    // With no earlier block to hold, the first peak is the ray itself, so the two are equal
    // exactly.
    EXPECT_EQ(calculator.GetPeakHold()[254], calculator.GetRayLengths()[254]);
}

TEST(VectorscopeCalculator, PolarLevelHoldsPeaksAndSettlesInSilence)
{
    Calculator calculator = Make(Calculator::kPolarLevel);
    Signal left = Sine({0.5f, 0.0f}, 256 * 20);
    calculator.Process(left.View());
    const float ray = calculator.GetRayLengths()[127];
    // 80 blocks are 20,480 frames or 0.46 s. A 0.1 s decay leaves exp(-4.64) of a bin, and the
    // sixteenth root turns that into exp(-0.29), about 0.75 of the ray. The bounds of 0.5 and 0.85
    // leave room for the running level, which scales the rays too.
    Signal right = Sine({0.0f, 0.5f}, 256 * 80);
    calculator.Process(right.View());
    // The sixteenth root makes the bins' 0.1 s decay a slow fade of the ray; the hold fades slower.
    const float faded = calculator.GetRayLengths()[127];
    EXPECT_LT(faded, 0.85f * ray);
    EXPECT_GT(faded, 0.5f * ray);
    EXPECT_GT(calculator.GetPeakHold()[127], 0.95f * ray);
    EXPECT_GT(calculator.GetRayLengths()[381], faded) << "the right lobe has taken over";

    // After a long silence every ray ends near 0.0059: the floor of the compressed bins under
    // the level's own normalisation.
    Signal silence = Silence(2, 256);
    // About 172 blocks make one second at 44,100 Hz, so this is 40 seconds of silence, fed through
    // a view of the same block again and again.
    for (int block = 0; block < 172 * 40; ++block)
        calculator.Process(silence.View());
    for (const float length : calculator.GetRayLengths())
        EXPECT_NEAR(length, 0.0059f, 0.0002f);
}

TEST(VectorscopeCalculator, PolarSampleLeavesAGridWiderThan2500Alone)
{
    // The two widths lie on either side of the limit, so an off-by-one in the comparison would be
    // caught.
    for (const int width : {2500, 2501}) {
        SCOPED_TRACE(width);
        Calculator calculator = Make(Calculator::kPolarSample, 2, 44100.0f, width);
        Signal sine = Sine({0.7f, 0.3f}, 256);
        calculator.Process(sine.View());
        if (width <= Calculator::kMaxPolarSampleWidth) {
            EXPECT_FALSE(LitCells(calculator).empty());
            // Any change from the starting 0.25 proves that the normaliser took in the block; the
            // other branch relies on the same value staying put.
            EXPECT_NE(calculator.GetNormalizerLevel(), 0.25f);
        } else {
            EXPECT_TRUE(LitCells(calculator).empty());
            EXPECT_EQ(calculator.GetNormalizerLevel(), 0.25f) << "not even the normaliser ran";
        }
    }
}

TEST(VectorscopeCalculator, OnlyAnotherModeClearsThePicture)
{
    for (const int mode : {Calculator::kLissajous, Calculator::kPolarSample, Calculator::kPolarLevel}) {
        SCOPED_TRACE(mode);
        Calculator calculator = Make(mode);
        Signal sine = Sine({0.7f, 0.3f}, 512);
        calculator.Process(sine.View());
        // Without something in the picture, both the unchanged and the cleared comparison below
        // would pass for nothing.
        ASSERT_FALSE(IsBlank(calculator));
        const std::vector<float> before = Picture(calculator);
        // Setting the current mode again must be a no-op, and -1 and 3 lie just outside the valid
        // range of 0 to 2. None of them may clear the picture or change the mode.
        for (const int ignored : {mode, -1, 3})
            calculator.SetMode(ignored);
        EXPECT_EQ(calculator.GetMode(), mode);
        EXPECT_EQ(Picture(calculator), before);
        calculator.SetMode((mode + 1) % 3);
        EXPECT_EQ(calculator.GetMode(), (mode + 1) % 3);
        EXPECT_TRUE(IsBlank(calculator));
        EXPECT_EQ(calculator.GetNormalizerLevel(), 0.25f);
    }
}

TEST(VectorscopeCalculator, AResetCalculatorDrawsAsANewOne)
{
    // Whole blocks only: frames waiting for a block are not part of the picture and stay.
    Signal loud = Sine({0.9f, -0.6f}, 256 * 30);
    Signal soft = Sine({0.1f, 0.2f}, 256 * 3);
    for (const int mode : {Calculator::kLissajous, Calculator::kPolarSample, Calculator::kPolarLevel}) {
        SCOPED_TRACE(mode);
        Calculator used = Make(mode);
        used.Process(loud.View());
        used.Reset();
        used.Process(soft.View());
        Calculator fresh = Make(mode);
        fresh.Process(soft.View());
        // The comparison is exact, not approximate: after a reset the calculator has to run
        // through the same arithmetic as a new one.
        EXPECT_EQ(Picture(used), Picture(fresh));
    }
}

TEST(VectorscopeCalculator, NothingChangesUntilABlockIsComplete)
{
    for (const int mode : {Calculator::kLissajous, Calculator::kPolarSample, Calculator::kPolarLevel}) {
        SCOPED_TRACE(mode);
        Signal sine = Sine({0.7f, 0.3f}, 256);
        Calculator whole = Make(mode);
        whole.Process(sine.View());

        Calculator pieces = Make(mode);
        const std::vector<float> blank = Picture(pieces);
        // 100 and 155 frames make 255, one short of a block. The last piece starts at frame 255
        // and holds the single frame that completes it.
        pieces.Process(sine.View().Truncated(100));
        pieces.Process(sine.View().Offset(100).Truncated(155));
        EXPECT_EQ(Picture(pieces), blank) << "255 frames wait";
        pieces.Process(sine.View().Offset(255));
        EXPECT_EQ(Picture(pieces), Picture(whole)) << "the pieces make the same block, in order";
    }
}

TEST(VectorscopeCalculator, ADotCellFadesLinearlyPerBlock)
{
    struct Case {
        float rate;
        float loss;
    };
    // The loss per block is 256 / (0.1 x rate): 256 / 4410 = 0.05805 at 44,100 Hz. An exponential
    // step, 1 - exp(-0.05805) = 0.0564, would miss the tolerance of 1e-4. Three blocks leave
    // 0.94195 cubed, about 0.836.
    const Case cases[] = {{44100.0f, 0.05805f}, {48000.0f, 0.05333f}, {96000.0f, 0.02667f}};
    for (const int mode : {Calculator::kLissajous, Calculator::kPolarSample}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(::testing::Message() << "mode " << mode << ", " << c.rate << " Hz");
            Calculator calculator = Make(mode, 2, c.rate);
            Signal silence = Silence(2, 256);
            calculator.Process(silence.View());
            const std::vector<Cell> lit = LitCells(calculator);
            ASSERT_EQ(lit.size(), 1u);
            // A steady mono signal draws at the top, away from the centre dot.
            Signal steady(2, 256, [](uint32_t, uint32_t) { return 0.5f; });
            float expected = 1.0f;
            for (int block = 0; block < 3; ++block) {
                calculator.Process(steady.View());
                expected *= 1.0f - c.loss;
                EXPECT_NEAR(ValueAt(calculator, lit[0].row, lit[0].column), expected, 1e-4f);
            }
        }
    }
}

// A host playing silence after a sound: the sound's dots fade and, once none of them shows, their
// rows are cleared and leave the decay for good, while the centre dot of silence and a clip marker
// stay. No row reads clear while a cell of it holds anything.
TEST(VectorscopeCalculator, DotsThatFadePastSightAreClearedAndClipMarkersStay)
{
    for (const int mode : {Calculator::kLissajous, Calculator::kPolarSample}) {
        SCOPED_TRACE(mode);
        Calculator calculator = Make(mode, 2, 48000.0f);
        for (int row = 0; row < calculator.GetGridHeight(); ++row)
            ASSERT_TRUE(calculator.IsRowClear(row)) << "nothing marked yet";
        Signal sound = Sine({0.9f, -0.3f}, 4 * 256);
        calculator.Process(sound.View());
        // One frame clips and the rest are silent, so this block leaves both a marker and a fresh
        // centre dot, in different rows.
        Signal clip(2, 256, [](uint32_t, uint32_t j) { return j == 0 ? 2.0f : 0.0f; });
        calculator.Process(clip.View());
        const std::vector<Cell> lit = LitCells(calculator);
        ASSERT_GT(lit.size(), 20u);
        // The iterator points into the list of lit cells and is read again at the end of the test,
        // so that list must stay alive and unmodified.
        const auto marker = std::find_if(lit.begin(), lit.end(), [](const Cell& cell) { return cell.value < 0.0f; });
        ASSERT_NE(marker, lit.end());

        // Checks one direction only: a row reported clear must hold nothing but zeros, while a row
        // not reported clear may hold anything. A failed assertion leaves just this lambda, and
        // the block loop goes on.
        const auto expectClearRowsEmpty = [&calculator] {
            for (int row = 0; row < calculator.GetGridHeight(); ++row) {
                if (!calculator.IsRowClear(row))
                    continue;
                const float* cells = calculator.GetGridRow(row);
                ASSERT_TRUE(std::all_of(cells, cells + calculator.GetGridWidth(), [](float v) { return v == 0.0f; }))
                    << "row " << row;
            }
        };
        Signal silence = Silence(2, 256);
        // At 48 kHz a block takes 5.3 % off: after 100 blocks a dot is at 0.4 %, still lit.
        for (int block = 0; block < 100; ++block) {
            calculator.Process(silence.View());
            expectClearRowsEmpty();
        }
        EXPECT_GT(LitCells(calculator).size(), 20u) << "the sound's dots still show";
        // After 400 blocks every one of them is far below what shows.
        for (int block = 0; block < 300; ++block) {
            calculator.Process(silence.View());
            expectClearRowsEmpty();
        }
        // (The two rows that still decay keep the sound's cells as tiny values that show nothing.)
        std::vector<Cell> left = LitCells(calculator);
        // Only positive values up to the dark level are dropped. A faded marker is negative and
        // passes the filter whatever its size, so it is still there to be counted.
        left.erase(
            std::remove_if(left.begin(), left.end(),
                           [](const Cell& cell) { return cell.value > 0.0f && cell.value <= Calculator::kDarkLevel; }),
            left.end());
        ASSERT_EQ(left.size(), 2u);
        int unclearRows = 0;
        for (int row = 0; row < calculator.GetGridHeight(); ++row)
            unclearRows += calculator.IsRowClear(row) ? 0 : 1;
        // Clearing works on whole rows: one cell that is still needed keeps its entire row in the
        // decay.
        EXPECT_EQ(unclearRows, 2) << "only the centre dot's and the marker's rows still decay";
        for (const Cell& cell : left) {
            SCOPED_TRACE(::testing::Message() << cell.row << "/" << cell.column);
            if (cell.row == marker->row && cell.column == marker->column)
                EXPECT_LT(cell.value, 0.0f) << "the clip marker stays a clip marker";
            else
                EXPECT_EQ(cell.value, 1.0f) << "silence's centre dot";
        }

        calculator.Reset();
        for (int row = 0; row < calculator.GetGridHeight(); ++row)
            EXPECT_TRUE(calculator.IsRowClear(row)) << "a reset clears every row";
    }
}

// Once the normaliser has fallen silent it scales the smallest samples up by 1e5: the crossover's
// anti-denormal offset lands within half a cell of the centre and draws the centre dot, while a
// level that lands three quarters of a cell out draws the neighbouring cell its angle points to.
TEST(VectorscopeCalculator, PolarSampleDrawsNearSilenceAtTheCentreAndLittleMoreBesideIt)
{
    struct Case {
        float left;
        float right;
        int rowOffset;
        int columnOffset;
    };
    // The scale of 1e5 turns 5e-8 into 0.005, which is 0.74 of a cell at a radius of 148. On the
    // left channel alone that is 0.52 up and 0.52 to the left, rounding to one each. 3e-8 gives
    // 0.44 of a cell and stays at the centre.
    const Case cases[] = {
        {2e-10f, 2e-10f, 0, 0}, {2e-10f, -2e-10f, 0, 0}, {-2e-10f, -2e-10f, 0, 0}, {3e-10f, 0.0f, 0, 0},
        {0.0f, -3e-10f, 0, 0},  {3e-8f, 0.0f, 0, 0},     {0.0f, -3e-8f, 0, 0},     {5e-8f, 0.0f, -1, -1},
        {0.0f, 5e-8f, -1, 1},   {-5e-8f, -5e-8f, -1, 0}, {5e-8f, 5e-8f, -1, 0},
    };
    const int centreRow = kWidth - kWidth / 2 - 1;
    const int centreColumn = kWidth / 2;
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.left << " / " << c.right);
        Calculator calculator = Make(Calculator::kPolarSample, 2, 44100.0f);
        // Ten seconds take the normaliser from its start-up level down to silence.
        Signal silence = Silence(2, 256);
        // 1800 blocks are 10.4 seconds, beyond the 8.1 the normaliser needs to fall from 0.25 to
        // zero.
        for (int block = 0; block < 1800; ++block)
            calculator.Process(silence.View());
        ASSERT_EQ(calculator.GetNormalizerLevel(), 0.0f);
        Signal quiet(2, 256, [&c](uint32_t channel, uint32_t) { return channel == 0 ? c.left : c.right; });
        calculator.Process(quiet.View());
        std::vector<Cell> marked = LitCells(calculator);
        // Only cells drawn by the last block hold exactly 1. The centre dot left by the silence
        // has decayed once since, so it drops out unless this block drew it again.
        marked.erase(std::remove_if(marked.begin(), marked.end(), [](const Cell& cell) { return cell.value != 1.0f; }),
                     marked.end());
        ASSERT_EQ(marked.size(), 1u);
        EXPECT_EQ(marked[0].row, centreRow + c.rowOffset);
        EXPECT_EQ(marked[0].column, centreColumn + c.columnOffset);
    }
}

TEST(VectorscopeCalculator, TheGridFollowsTheWidth)
{
    struct Case {
        int width;
        int height;
    };
    // The height is half the width rounded down, so a width of 1 has no rows. Widths of zero and
    // below give an empty grid, and processing has to cope with it.
    const Case cases[] = {{296, 148}, {297, 148}, {3, 1}, {1, 0}, {0, 0}, {-5, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        for (const int mode : {Calculator::kLissajous, Calculator::kPolarSample}) {
            Calculator calculator = Make(mode, 2, 44100.0f, c.width);
            EXPECT_EQ(calculator.GetGridHeight(), c.height);
            Signal sine = Sine({0.9f, -0.2f}, 512);
            calculator.Process(sine.View());
            for (const Cell& cell : LitCells(calculator)) {
                EXPECT_LT(cell.row, c.height);
                EXPECT_LT(cell.column, std::max(c.width, 0));
            }
        }
    }

    Calculator calculator = Make(Calculator::kLissajous);
    Signal sine = Sine({0.7f, 0.3f}, 256);
    calculator.Process(sine.View());
    const std::vector<float> before = Picture(calculator);
    calculator.SetGridWidth(kWidth);
    EXPECT_EQ(Picture(calculator), before) << "a layout of the same size keeps the picture";
    // A real change of size discards the dots, since cell positions depend on the grid.
    calculator.SetGridWidth(kWidth + 2);
    EXPECT_EQ(calculator.GetGridWidth(), kWidth + 2);
    EXPECT_TRUE(LitCells(calculator).empty());
}

TEST(VectorscopeCalculator, PolarLevelDrawsBeforeTheFirstLayout)
{
    // Built without Make, so that no grid width is ever set. The rays have a fixed number of bins
    // and do not need a grid.
    Calculator calculator(44100.0f, 2);
    calculator.SetMode(Calculator::kPolarLevel);
    Signal sine = Sine({0.5f, 0.5f}, 256 * 4);
    calculator.Process(sine.View());
    EXPECT_EQ(calculator.GetGridWidth(), 0);
    EXPECT_EQ(LongestRay(calculator), 254);
}

TEST(VectorscopeCalculator, ExtraChannelsAreIgnoredAndMissingOnesIgnoreTheInput)
{
    Signal stereo = Sine({0.7f, 0.3f}, 512);
    // The third channel is louder than the other two, so if it reached the normaliser or the dots,
    // the pictures would differ.
    Signal withThird(3, 512,
                     [&](uint32_t c, uint32_t j) { return c < 2 ? stereo.buffer.GetChannelPointers()[c][j] : 0.9f; });
    for (const int mode : {Calculator::kLissajous, Calculator::kPolarSample, Calculator::kPolarLevel}) {
        SCOPED_TRACE(mode);
        Calculator two = Make(mode);
        two.Process(stereo.View());
        Calculator three = Make(mode);
        three.Process(withThird.View());
        EXPECT_EQ(Picture(three), Picture(two));

        Calculator short_of_one = Make(mode);
        // The calculator was made for two channels and gets one. It must draw nothing rather than
        // read a channel that is not there.
        Signal mono = Sine({0.7f}, 512);
        short_of_one.Process(mono.View());
        EXPECT_TRUE(IsBlank(short_of_one));
    }
}

TEST(VectorscopeCalculator, BadSamplesDoNotStayInThePicture)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    for (const float bad : {nan, inf, -inf}) {
        for (const int mode : {Calculator::kLissajous, Calculator::kPolarSample, Calculator::kPolarLevel}) {
            SCOPED_TRACE(::testing::Message() << bad << ", mode " << mode);
            // One bad sample sits among zeros in the first channel, early in a block that is then
            // completed, so it goes through the full path of drawing and levels.
            Signal spoiled(2, 256, [bad](uint32_t c, uint32_t j) { return c == 0 && j == 7 ? bad : 0.0f; });
            Calculator calculator = Make(mode);
            calculator.Process(spoiled.View());
            Signal sine = Sine({0.5f, 0.2f}, 256 * 20);
            calculator.Process(sine.View());
            for (const float v : Picture(calculator))
                ASSERT_TRUE(std::isfinite(v));
            if (mode == Calculator::kPolarLevel) {
                // The envelopes took the bad sample as silence.
                Calculator clean = Make(mode);
                Signal silence = Silence(2, 256);
                clean.Process(silence.View());
                // The reference gets a block of real silence where the other had the bad sample.
                // Exact equality then shows that no trace of it is left in the level mode.
                clean.Process(sine.View());
                EXPECT_EQ(Picture(calculator), Picture(clean));
            }
        }
    }
}

TEST(VectorscopeCalculator, ACopyCarriesOnWhereItsOriginalIs)
{
    Signal sine = Sine({0.7f, 0.3f}, 512);
    Calculator original = Make(Calculator::kLissajous);
    // 300 frames are one block and 44 waiting frames. The copies must take those along: only with
    // them do the remaining 212 frames complete the second block.
    original.Process(sine.View().Truncated(300));
    Calculator copied(original);
    // Mode, rate and width all differ from the original, so the assignment has to replace each of
    // them and resize the grid.
    Calculator assigned = Make(Calculator::kPolarLevel, 2, 48000.0f, 100);
    assigned = original;
    for (Calculator* calculator : {&original, &copied, &assigned})
        calculator->Process(sine.View().Offset(300));
    EXPECT_EQ(Picture(copied), Picture(original));
    EXPECT_EQ(Picture(assigned), Picture(original));
    EXPECT_EQ(assigned.GetGridWidth(), kWidth);
}

TEST(VectorscopeCalculator, ProcessingAllocatesNothing)
{
    Signal sine = Sine({0.7f, 0.3f}, 1000);
    const ConstView view = sine.View();
    for (const int mode : {Calculator::kLissajous, Calculator::kPolarSample, Calculator::kPolarLevel}) {
        SCOPED_TRACE(mode);
        Calculator calculator = Make(mode);
        const std::vector<float> blank = Picture(calculator);
        // The counter starts after the reference picture was taken, and it is read before the last
        // comparison, because Picture itself allocates.
        const TestSupport::AllocationCounter counter;
        calculator.Process(view);
        // The first call leaves 1000 - 3 x 256 = 232 frames waiting. These 100 complete a block
        // across two calls, so that path is covered too.
        calculator.Process(view.Truncated(100));
        EXPECT_EQ(counter.Count(), 0u);
        EXPECT_NE(Picture(calculator), blank);
    }
}

TEST(FollowPeakEnvelope, AttacksAtOnceAndReleasesPerSample)
{
    struct Case {
        const char* name;
        std::vector<float> samples;
        float stateBefore;
        float peak;
        float stateAfter;
    };
    // With a release of 0.5 the state is the larger of the sample's size and half the previous
    // state: 0.5, 0.25, 0.125 in the second case. The result is the highest state after a sample,
    // so a carried 0.6 counts as 0.3. An empty input returns 0 and leaves the state alone.
    const Case cases[] = {
        {"no samples", {}, 0.3f, 0.0f, 0.3f},
        {"attack, then release", {0.5f, 0.0f, 0.0f}, 0.0f, 0.5f, 0.125f},
        {"negative samples count by size", {-0.8f, 0.1f}, 0.0f, 0.8f, 0.4f},
        {"the state carries over", {0.0f}, 0.6f, 0.3f, 0.3f},
        {"a state under 1e-30 is dropped", {0.0f}, 1.5e-30f, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The state is read and written by the call, so it starts as a copy and the table stays
        // constant.
        float state = c.stateBefore;
        EXPECT_FLOAT_EQ(FollowPeakEnvelope(c.samples, 0.5f, state), c.peak);
        EXPECT_FLOAT_EQ(state, c.stateAfter);
    }
}

}  // namespace
}  // namespace DSP
