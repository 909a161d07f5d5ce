/*
 * Turns stereo audio into one of three pictures: two grids of fading dots, or a fan of level rays
 * with held peaks. Process cuts the input into blocks through accumulator_ and passes each to the
 * method of the current mode. In the dot modes DecayGrid dims the old picture, NormalizeSample
 * scales each frame and Mark sets its cell. The level mode reduces a block to one angle and one
 * energy, adds that to a decaying histogram and derives rays_ and hold_ from it.
 */
#include "dsp/meter/SmoothVectorscopeCalculator.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

#include "dsp/meter/FiniteSamples.h"
#include "platform/vmath/VMath.h"

namespace DSP {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
// Below these the normaliser's level, a cell's coordinate or a level bin counts as nothing.
constexpr float kSilentLevel = 1e-5f;
constexpr float kTiny = 1e-20f;
constexpr double kEmptyBin = 1e-100;
constexpr float kClipMarker = -1.0f;

// exp(-1 / (seconds x rate)): the factor that takes a value to 1/e after `seconds`, applied
// `rate` times a second.
float FallFactor(double seconds, double rate)
{
    return static_cast<float>(std::exp(-1.0 / (seconds * rate)));
}

int RoundHalfAway(float x)
{
    return static_cast<int>(std::lround(x));
}

// Ties to even, the default rounding mode.
int RoundNearest(float x)
{
    return static_cast<int>(std::lrint(x));
}

}  // namespace

float FollowPeakEnvelope(std::span<const float> samples, float release, float& state)
{
    float peak = 0.0f;
    for (const float x : samples) {
        // Rises at once, falls by release per sample: from 0.8 with release 0.5, samples 0.1 and
        // 0.6 give 0.4, then 0.6. The state carries over to the next call, and the result is the
        // block's highest envelope value, not the last.
        state = std::max(state * release, std::fabs(x));
        if (state < 1e-30f)
            state = 0.0f;
        else
            peak = std::max(peak, state);
    }
    return peak;
}

// Factors built from sampleRate / kBlockFrames belong to steps taken once per block, those from
// sampleRate to steps per sample; swapping them changes the fall time by a factor of kBlockFrames.
// levelAttack_ and levelRelease_ are the share of the gap closed per block.
SmoothVectorscopeCalculator::SmoothVectorscopeCalculator(float sampleRate, uint8_t channels)
    : sampleRate_(sampleRate), channels_(channels), normalizerRelease_(FallFactor(0.8, sampleRate)),
      binDecay_(FallFactor(0.1, sampleRate / static_cast<double>(kBlockFrames))),
      holdDecay_(FallFactor(15.0, sampleRate / static_cast<double>(kBlockFrames))),
      accumulator_(channels, kBlockFrames, Meter::DoubleBlockBuffer::Layout{0, 0, 0, true}),
      levelRelease_(1.0f - FallFactor(1.0, sampleRate / static_cast<double>(kBlockFrames))),
      levelAttack_(1.0f - FallFactor(0.05, sampleRate / static_cast<double>(kBlockFrames))),
      envelopeRelease_(FallFactor(0.1, sampleRate))
{
    // A raised-cosine window over nine bins; its weights sum to 1.
    for (size_t i = 0; i < kernel_.size(); ++i)
        kernel_[i] =
            static_cast<float>((1.0 - std::cos(2.0 * std::numbers::pi * (static_cast<double>(i) + 0.5) / 9.0)) / 9.0);
}

SmoothVectorscopeCalculator& SmoothVectorscopeCalculator::operator=(const SmoothVectorscopeCalculator& other)
{
    if (this != &other) {
        // The copy is made first: if it throws for lack of memory, this object still holds its old
        // state.
        SmoothVectorscopeCalculator copy(other);
        *this = std::move(copy);
    }
    return *this;
}

void SmoothVectorscopeCalculator::Process(const MultichannelBufferView<const float>& input)
{
    if (channels_ == 0)
        return;
    accumulator_.ProcessBlocks(input.Channels(0, channels_), [this](const MultichannelBufferView<const float>& block,
                                                                    const Meter::DoubleBlockBuffer::BlockContext&) {
        switch (mode_) {
        case kLissajous:
            ProcessLissajous(block);
            break;
        case kPolarSample:
            ProcessPolarSample(block);
            break;
        case kPolarLevel:
            ProcessPolarLevel(block);
            break;
        default:
            break;
        }
    });
}

void SmoothVectorscopeCalculator::SetMode(int mode)
{
    // Setting the current mode again keeps the picture. A real change needs the Reset below, as
    // the dot modes share one grid and normaliser.
    if (mode < kLissajous || mode > kPolarLevel || mode == mode_)
        return;
    mode_ = mode;
    Reset();
}

void SmoothVectorscopeCalculator::SetGridWidth(int width)
{
    width = std::max(width, 0);
    if (width == allocatedWidth_)
        return;
    width_ = width;
    // Half the width suits a half circle: width 400 gives 200 rows. The two row lists are sized
    // along with the grid because Mark indexes them by row without a check.
    height_ = width / 2;
    allocatedWidth_ = width;
    grid_ = MultichannelBuffer(static_cast<uint32_t>(height_), static_cast<uint32_t>(width_));
    rowBounds_.assign(static_cast<size_t>(height_), 0.0f);
    rowClips_.assign(static_cast<size_t>(height_), 0);
}

void SmoothVectorscopeCalculator::Reset()
{
    for (const std::span<float>& row : grid_.GetChannelSpans())
        std::fill(row.begin(), row.end(), 0.0f);
    std::fill(rowBounds_.begin(), rowBounds_.end(), 0.0f);
    std::fill(rowClips_.begin(), rowClips_.end(), uint8_t{0});
    for (MultichannelBuffer* work : {&leftRight_, &midSide_}) {
        for (const std::span<float>& channel : work->GetChannelSpans())
            std::fill(channel.begin(), channel.end(), 0.0f);
    }
    rays_.fill(0.0f);
    hold_.fill(0.0f);
    bins_.fill(0.0);
    envelopes_.fill(0.0f);
    smoothedPeak_ = 1.0f;
    // Not zero: from 0.25 the first quiet samples are raised about 4 times at most, so 0.01 draws
    // near 0.04 rather than at full scale.
    normalizerLevel_ = 0.25f;
}

SmoothVectorscopeCalculator::NormalizedFrame SmoothVectorscopeCalculator::NormalizeSample(
    const MultichannelBufferView<const float>& block, uint32_t frame)
{
    float left = block.GetChannel(0)[frame];
    float right = block.GetNumChannels() >= 2 ? block.GetChannel(1)[frame] : left;
    // A NaN has no place on the grid (and would make the rounding undefined): it draws as silence.
    if (std::isnan(left))
        left = 0.0f;
    if (std::isnan(right))
        right = 0.0f;
    bool clip = false;
    for (float* sample : {&left, &right}) {
        if (*sample > 1.0f) {
            *sample = 1.0f;
            clip = true;
        } else if (*sample < -1.0f) {
            *sample = -1.0f;
            clip = true;
        }
    }
    // The level takes in this frame before the division, so neither side can pass 1 afterwards: at
    // a level of 0.5, a sample of 0.25 becomes about 0.5. A clipped frame skips the gain, as it
    // already sits at full scale.
    normalizerLevel_ = std::max({normalizerLevel_ * normalizerRelease_, std::fabs(left), std::fabs(right)});
    if (normalizerLevel_ < kSilentLevel)
        normalizerLevel_ = 0.0f;
    if (!clip) {
        const float gain = 1.0f / (normalizerLevel_ + kSilentLevel);
        left *= gain;
        right *= gain;
        if (std::fabs(left) < kTiny)
            left = 0.0f;
        if (std::fabs(right) < kTiny)
            right = 0.0f;
    }
    return {left, right, clip};
}

void SmoothVectorscopeCalculator::DecayGrid(uint32_t frames)
{
    // Linear per block: 256 frames at 44,100 Hz take 5.8 % off every cell. Very low rates would
    // give a negative factor, which would turn dots into clip markers; they empty the grid.
    const float factor = std::max(
        0.0f, static_cast<float>(1.0 - static_cast<double>(frames) / (0.1 * static_cast<double>(sampleRate_))));
    const std::vector<std::span<float>>& rows = grid_.GetChannelSpans();
    for (size_t r = 0; r < rows.size() && r < rowBounds_.size(); ++r) {
        float& bound = rowBounds_[r];
        if (bound == 0.0f || rows[r].empty())
            continue;
        // The bound never lies below the magnitude of any cell in its row, since Mark sets it to 1
        // and both then shrink by the same factor. It lets dark rows be skipped without looking at
        // their cells.
        bound *= factor;
        if (bound <= kDarkLevel && rowClips_[r] == 0) {
            std::fill(rows[r].begin(), rows[r].end(), 0.0f);
            bound = 0.0f;
            continue;
        }
        VMath::MulC32fInPlace(factor, rows[r].data(), static_cast<int>(rows[r].size()));
    }
}

void SmoothVectorscopeCalculator::Mark(int row, int column, bool clip)
{
    // Row and column must already be clamped. A clip marker beats an ordinary dot only until the
    // next DecayGrid, which makes it differ from kClipMarker; a later dot then replaces it.
    rowBounds_[static_cast<size_t>(row)] = 1.0f;
    float& cell = grid_.GetChannelPointers()[row][column];
    if (clip) {
        cell = kClipMarker;
        rowClips_[static_cast<size_t>(row)] = 1;
    } else if (cell != kClipMarker)
        cell = 1.0f;
}

void SmoothVectorscopeCalculator::ProcessLissajous(const MultichannelBufferView<const float>& block)
{
    DecayGrid(block.GetNumFrames());
    if (!HasGrid())
        return;
    const int half = height_ / 2;
    const float q = static_cast<float>(height_) * 0.25f;
    for (uint32_t i = 0; i < block.GetNumFrames(); ++i) {
        const NormalizedFrame frame = NormalizeSample(block, i);
        // With width 400, half is 100 and q 50: left 1 and right 0 give x = 50 and y = 49, drawn
        // at row 49, column 150. Silence lands at row 99, column 200, because adding half to x
        // puts the square in the middle of the wider grid.
        const int x = std::clamp(RoundHalfAway(q * (frame.right - frame.left)) + half, 1, width_ - 1);
        const int y = std::clamp(height_ - half - 1 - RoundHalfAway(q * (frame.left + frame.right)), 1, width_ - 1);
        Mark(std::min(y, height_ - 1), std::min(x + half, width_ - 1), frame.clip);
    }
}

void SmoothVectorscopeCalculator::ProcessPolarSample(const MultichannelBufferView<const float>& block)
{
    if (width_ > kMaxPolarSampleWidth || !HasGrid())
        return;
    DecayGrid(block.GetNumFrames());
    const float quarter = static_cast<float>(width_) * 0.25f;
    for (uint32_t i = 0; i < block.GetNumFrames(); ++i) {
        const NormalizedFrame frame = NormalizeSample(block, i);
        const float side = frame.right - frame.left;
        const float mid = frame.left + frame.right;
        // |mid| + |side| equals twice the louder channel, so the radius is at most half the width.
        // With width 400, left 1 and right 0 give radius 200 at -45 degrees: column 200 - 141 =
        // 59, row 199 - 141 = 58.
        const float radius = quarter * (std::fabs(mid) + std::fabs(side));
        if (radius < 0.5f) {
            // Silence, or nearly (the crossover's anti-denormal offset, normalised): the centre
            // cell, without the angle's trigonometry. Below half a cell both offsets below round
            // to 0 whatever the angle: |radius x sin| and |radius x cos| stay under 0.5.
            Mark(std::clamp(width_ - width_ / 2 - 1, 0, height_ - 1), std::clamp(width_ / 2, 0, width_ - 1),
                 frame.clip);
            continue;
        }
        // Left -1 and right 0 give 135 degrees, folded to -45: the same cell as left 1 and right
        // 0. Taking off pi serves negative angles as well, since only sine and cosine use the
        // result.
        float angle = std::atan2(side, mid);
        // A negative mid goes through the centre into the upper half.
        if (std::fabs(angle) > kPi / 2)
            angle -= kPi;
        const int column = std::clamp(RoundNearest(radius * std::sin(angle)) + width_ / 2, 0, width_ - 1);
        const int row = std::clamp(width_ - width_ / 2 - RoundNearest(radius * std::cos(angle)) - 1, 0, height_ - 1);
        Mark(row, column, frame.clip);
    }
}

void SmoothVectorscopeCalculator::ProcessPolarLevel(const MultichannelBufferView<const float>& block)
{
    const uint32_t frames = std::min(block.GetNumFrames(), kBlockFrames);
    const bool stereo = block.GetNumChannels() >= 2;
    float* const* lr = leftRight_.GetChannelPointers();
    float* const* ms = midSide_.GetChannelPointers();
    // The envelopes would keep a NaN or infinite sample for good: such samples count as silence.
    Meter::CopyFinite(block.GetChannel(0), lr[0], frames);
    if (stereo) {
        Meter::CopyFinite(block.GetChannel(1), lr[1], frames);
        for (uint32_t i = 0; i < frames; ++i) {
            ms[0][i] = (lr[0][i] + lr[1][i]) * 0.5f;
            // Mid minus right is half the difference: 0.8 and 0.2 give mid 0.5 and side 0.3.
            ms[1][i] = ms[0][i] - lr[1][i];
        }
    } else {
        std::copy_n(lr[0], frames, ms[0]);
        std::copy_n(lr[0], frames, ms[1]);
    }
    const auto follow = [&](const float* samples, float& state) {
        return FollowPeakEnvelope(std::span<const float>(samples, frames), envelopeRelease_, state);
    };
    const float pL = follow(lr[0], envelopes_[0]);
    const float pR = stereo ? follow(lr[1], envelopes_[1]) : pL;
    const float pM = follow(ms[0], envelopes_[2]);
    const float pS = stereo ? follow(ms[1], envelopes_[3]) : pM;

    // Straight up for mono, 45 degrees aside for one channel; a stronger side folds to the
    // louder channel's end of the base line.
    float angle;
    if (pM >= pS)
        angle = std::atan2(pR, pL);
    else if (pL > pR)
        angle = std::atan2(-pR, pL);
    else
        angle = std::atan2(pR, -pL);
    // The eighth power of the combined level: a block at half the level adds 1/256 as much, so the
    // loudest recent blocks decide a bin. After the sixteenth root that 1/256 reads 0.71.
    const double energy = std::pow(static_cast<double>(pL) * pL + static_cast<double>(pR) * pR, 4.0);

    for (double& bin : bins_)
        bin = bin < kEmptyBin ? 0.0 : bin * binDecay_;
    const int last = kBins - 1;
    // The angle runs from -45 to 135 degrees, so adding 45 spreads it over all bins: left alone
    // falls a quarter of the way along, mono in the middle, right alone at three quarters.
    const int k = std::clamp(RoundNearest((angle + kPi / 4) * static_cast<float>(last) / kPi), 0, last);
    bins_[static_cast<size_t>(k)] += energy;

    const int reach = static_cast<int>(kernel_.size()) / 2;
    for (int j = 0; j < kBins; ++j) {
        // The window wraps round: for j = 0 it starts at bin kBins - 4, and adding kBins keeps the
        // index from going negative. The sums go to smoothed_, since smoothing bins_ itself would
        // widen the histogram further with each block.
        double sum = 0.0;
        for (int t = 0; t < static_cast<int>(kernel_.size()); ++t)
            sum += kernel_[static_cast<size_t>(t)] * bins_[static_cast<size_t>((j - reach + t + kBins) % kBins)];
        smoothed_[static_cast<size_t>(j)] = sum;
    }
    // The sixteenth root brings the eighth power of the energy back to a level.
    for (int j = 0; j < kBins; ++j)
        compressed_[static_cast<size_t>(j)] =
            static_cast<float>(std::pow(std::max(smoothed_[static_cast<size_t>(j)], kEmptyBin), 1.0 / 16.0));

    const float loudest = *std::max_element(compressed_.begin(), compressed_.end());
    smoothedPeak_ += (loudest - smoothedPeak_) * (loudest > smoothedPeak_ ? levelAttack_ : levelRelease_);
    // Lifts quiet passages without levelling them fully: a steady loudest bin of 1 draws at 1.1,
    // one of 0.1 at 0.69. kSilentLevel keeps the power finite if the peak reaches 0.
    const float scale = 1.1f * std::pow(smoothedPeak_ + kSilentLevel, -0.8f);
    for (int j = 0; j < kBins; ++j) {
        const size_t b = static_cast<size_t>(j);
        rays_[b] = compressed_[b] * scale;
        // The held value fades slowly until a ray reaches it, then takes that ray's value.
        const float held = hold_[b] * holdDecay_;
        hold_[b] = held > rays_[b] ? held : rays_[b];
    }
}

}  // namespace DSP
