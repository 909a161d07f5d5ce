#pragma once

#include <cmath>
#include <numbers>
#include <vector>

// A running Hann-window smoother per channel: each output is the Hann-weighted sum of the last
// N = 2w + 1 inputs, at a constant cost per sample whatever N is. The window is kept as a
// sliding cosine/sine pair (A, B) plus a plain sum S; multiplying the output by GetScale() gives
// the weighted mean.
//
// Every accumulator has four lanes. Lane 0 is the sliding window. Lane 2 sums the plain inputs
// from zero since the last wrap of the tap position, so at the wrap it holds the same window
// computed afresh and replaces lane 0: the rounding drift of the sliding update never builds up.
// Lanes 1 and 3 ride along so the update is one four-wide step.
template <typename T>
class RunningHanns {
public:
    struct Channel {
        bool pristine = false;
        unsigned halfWidth = 0;
        unsigned position = 0;
        std::vector<T> taps;
        T initialValue = 0;
        T scale = 1;
        // c1, s1, c2, s2, A, B, S; four lanes each.
        alignas(16) T lanes[7][4] = {};
    };

    // [ui-thread] Sizes the channel list and (re)initialises every channel to a window of
    // 2 * halfWidth + 1 taps that all hold initialValue.
    void Setup(unsigned channels, unsigned halfWidth, T initialValue)
    {
        channels_.resize(channels);
        const unsigned n = 2 * halfWidth + 1;
        for (Channel& channel : channels_) {
            channel.initialValue = initialValue;
            channel.scale = T(1) / static_cast<T>(n);
            channel.pristine = false;
            channel.halfWidth = halfWidth;
            T c1 = 0, s1 = 0, c2 = -T(0), s2 = 0;
            if (halfWidth > 0) {
                const double step = 2.0 * std::numbers::pi / n;
                c1 = static_cast<T>(std::cos(step));
                s1 = static_cast<T>(std::sin(step));
                c2 = static_cast<T>(-std::cos(step / 2.0));
                s2 = static_cast<T>(std::sin(step / 2.0));
            }
            for (int lane = 0; lane < 4; ++lane) {
                channel.lanes[kC1][lane] = c1;
                channel.lanes[kS1][lane] = s1;
                channel.lanes[kC2][lane] = c2;
                channel.lanes[kS2][lane] = s2;
            }
            InitChannel(channel);
        }
    }

    // [ui-thread] Restarts a channel as if its last N inputs had been the initial value. A
    // channel that has not processed a sample since its last start is left alone (so a caller
    // may restart on every transport start without cost).
    void InitChannel(unsigned channel) { InitChannel(channels_[channel]); }

    // [processing-thread] One input; answers the unscaled weighted sum. Allocates nothing.
    T ProcessSample(unsigned channel, T x)
    {
        Channel& ch = channels_[channel];
        const unsigned n = static_cast<unsigned>(ch.taps.size());
        const T old = ch.taps[ch.position];
        const T delta[4] = {x - old, x, x, x};
        Step(ch, delta);
        ch.taps[ch.position] = x;
        const T result = ch.lanes[kS][0] + ch.lanes[kA][0];
        if (++ch.position >= n) {
            ch.position = 0;
            for (int row : {kA, kB, kS}) {
                ch.lanes[row][0] = ch.lanes[row][2];
                ch.lanes[row][1] = ch.lanes[row][3];
                ch.lanes[row][2] = 0;
                ch.lanes[row][3] = 0;
            }
        }
        ch.pristine = false;
        return result;
    }

    unsigned GetNumChannels() const { return static_cast<unsigned>(channels_.size()); }
    T GetScale(unsigned channel) const { return channels_[channel].scale; }
    const Channel& GetChannel(unsigned channel) const { return channels_[channel]; }

private:
    enum Row { kC1 = 0, kS1, kC2, kS2, kA, kB, kS };

    static void Step(Channel& ch, const T (&delta)[4])
    {
        auto& l = ch.lanes;
        for (int lane = 0; lane < 4; ++lane) {
            const T a = l[kA][lane];
            const T b = l[kB][lane];
            l[kS][lane] += delta[lane];
            l[kA][lane] = l[kC1][lane] * a + l[kS1][lane] * b + l[kC2][lane] * delta[lane];
            l[kB][lane] = l[kC1][lane] * b - l[kS1][lane] * a + l[kS2][lane] * delta[lane];
        }
    }

    static void InitChannel(Channel& ch)
    {
        if (ch.pristine)
            return;
        const unsigned n = 2 * ch.halfWidth + 1;
        const T v = ch.initialValue;
        ch.taps.assign(n, v);
        for (int row : {kA, kB, kS})
            ch.lanes[row][0] = 0;
        ch.position = 0;
        if (v != T(0)) {
            auto& l = ch.lanes;
            for (unsigned i = 0; i < n; ++i) {
                const T a = l[kA][0];
                const T b = l[kB][0];
                l[kA][0] = l[kC1][0] * a + l[kS1][0] * b + l[kC2][0] * v;
                l[kB][0] = l[kC1][0] * b - l[kS1][0] * a + l[kS2][0] * v;
            }
            l[kS][0] = static_cast<T>(n) * v;
        }
        for (int row : {kA, kB, kS})
            ch.lanes[row][2] = 0;
        ch.pristine = true;
    }

    std::vector<Channel> channels_;
};

extern template class RunningHanns<float>;
