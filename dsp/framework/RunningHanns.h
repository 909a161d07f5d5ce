#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

// A running Hann-window smoother: each Push answers the Hann-weighted sum of the last
// L = 2h + 1 inputs, sum of x[n-k] (1 - cos(2 pi (k + 1/2) / L)) over k < L, at a constant cost per
// value whatever L is. The window is kept as a sliding cosine/sine pair (X, Y) plus a plain sum Z;
// the weights sum to L, so Mean (the sum times 1/L) has unit gain at DC and its centre lies h
// values back.
//
// Every state has one lane pair per SIMD register half (two lanes for double, four for float).
// Lane 0 slides: it adds the new value and takes out the one leaving the window. The upper lanes
// sum the plain inputs from zero since the last wrap of the ring position, so at the wrap they hold
// the same window computed afresh and move down to replace the sliding lane: the rounding drift of
// the sliding update never builds up. A plain record: copying it copies the ring and the lanes.
template <typename T>
struct RunningHann {
    static constexpr int kLanes = 16 / static_cast<int>(sizeof(T));
    // The lanes that rebuild the window from zero; they move down by this many at each wrap.
    static constexpr int kShift = kLanes / 2;

    bool primed = false;
    uint32_t halfWidth = 0;
    uint32_t position = 0;
    std::vector<T> ring;
    T initialValue = 0;
    T scale = 1;
    // C, S, U, V (the rotation by 2 pi / L and the half-step input weights), then X, Y, Z.
    alignas(16) T lanes[7][kLanes] = {};

    // [ui-thread] A window of 2h + 1 values that all hold a; allocates the ring.
    void Configure(uint32_t h, T a)
    {
        halfWidth = h;
        initialValue = a;
        const uint32_t length = 2 * h + 1;
        scale = T(1) / static_cast<T>(length);
        T c = 0, s = 0, u = 0, v = 0;
        if (h > 0) {
            const double step = 2.0 * std::numbers::pi / length;
            c = static_cast<T>(std::cos(step));
            s = static_cast<T>(std::sin(step));
            u = static_cast<T>(-std::cos(step / 2.0));
            v = static_cast<T>(std::sin(step / 2.0));
        }
        for (int lane = 0; lane < kLanes; ++lane) {
            lanes[kC][lane] = c;
            lanes[kS][lane] = s;
            lanes[kU][lane] = u;
            lanes[kV][lane] = v;
        }
        primed = false;
        Prime();
    }

    // [processing-thread] Restarts as if the last L inputs had been the initial value. Does
    // nothing when nothing was pushed since the last prime, so an idle smoother restarts for free;
    // the ring keeps its size, so nothing is allocated.
    void Prime()
    {
        if (primed)
            return;
        const uint32_t length = 2 * halfWidth + 1;
        const T a = initialValue;
        ring.assign(length, a);
        position = 0;
        for (int row : {kX, kY, kZ})
            std::fill(lanes[row], lanes[row] + kLanes, T(0));
        if (a != T(0)) {
            for (uint32_t i = 0; i < length; ++i) {
                const T x = lanes[kX][0];
                const T y = lanes[kY][0];
                lanes[kX][0] = lanes[kC][0] * x + lanes[kS][0] * y + a * lanes[kU][0];
                lanes[kY][0] = lanes[kC][0] * y - lanes[kS][0] * x + a * lanes[kV][0];
            }
            lanes[kZ][0] = static_cast<T>(length) * a;
        }
        primed = true;
    }

    // [processing-thread] One value in; the Hann-weighted window sum out.
    T Push(T x)
    {
        const T old = ring[position];
        ring[position] = x;
        T d[kLanes];
        d[0] = x - old;
        for (int lane = 1; lane < kLanes; ++lane)
            d[lane] = x;
        for (int lane = 0; lane < kLanes; ++lane) {
            const T px = lanes[kX][lane];
            const T py = lanes[kY][lane];
            lanes[kX][lane] = lanes[kC][lane] * px + lanes[kS][lane] * py + d[lane] * lanes[kU][lane];
            lanes[kY][lane] = lanes[kC][lane] * py - lanes[kS][lane] * px + d[lane] * lanes[kV][lane];
            lanes[kZ][lane] += d[lane];
        }
        const T result = lanes[kZ][0] + lanes[kX][0];
        if (++position >= ring.size()) {
            position = 0;
            for (int row : {kX, kY, kZ}) {
                for (int lane = 0; lane < kLanes; ++lane)
                    lanes[row][lane] = lane + kShift < kLanes ? lanes[row][lane + kShift] : T(0);
            }
        }
        primed = false;
        return result;
    }

    // [processing-thread] The weighted mean.
    T Mean(T x) { return Push(x) * scale; }
    // [processing-thread] The weighted mean with the denormal range and tiny rounding residues
    // of a decayed window flushed to 0.
    T FlooredMean(T x)
    {
        const T mean = Mean(x);
        return mean < T(1e-30) ? T(0) : mean;
    }
    // [processing-thread] n means, each at least `floor`; output may be input. With h = 0 the
    // window is the value itself and the input is copied.
    void SmoothBlock(const T* input, T* output, uint32_t n, T floor)
    {
        primed = false;
        if (halfWidth == 0) {
            if (output != input)
                std::copy(input, input + n, output);
            return;
        }
        for (uint32_t j = 0; j < n; ++j)
            output[j] = std::max(scale * Push(input[j]), floor);
    }

private:
    enum Row { kC = 0, kS, kU, kV, kX, kY, kZ };
};

// One smoother per channel, all of one width.
template <typename T>
class RunningHanns {
public:
    // [ui-thread] count smoothers of half width h, primed at the initial value.
    void Setup(uint32_t count, uint32_t halfWidth, T initialValue)
    {
        averages_.resize(count);
        for (RunningHann<T>& average : averages_)
            average.Configure(halfWidth, initialValue);
    }
    uint32_t HalfWidth() const { return averages_.empty() ? 0 : averages_.front().halfWidth; }
    uint32_t Size() const { return static_cast<uint32_t>(averages_.size()); }
    RunningHann<T>& operator[](uint32_t channel) { return averages_[channel]; }
    const RunningHann<T>& operator[](uint32_t channel) const { return averages_[channel]; }

private:
    std::vector<RunningHann<T>> averages_;
};

extern template struct RunningHann<float>;
extern template struct RunningHann<double>;
extern template class RunningHanns<float>;
extern template class RunningHanns<double>;
