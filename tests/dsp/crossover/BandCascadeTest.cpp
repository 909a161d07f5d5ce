#include <gtest/gtest.h>

#include <vector>

#include "dsp/crossover/BandCascade.h"
#include "dsp/crossover/ButterworthDesign.h"
#include "dsp/crossover/IIRFilter.h"
#include "tests/support/TestSignals.h"

namespace {

using DSP::CrossOver::BandCascade;

// Every channel of a cascade against its own IIRFilter of the same taps, over blocks of uneven
// length, with an odd channel count so that one channel runs without a lane partner.
TEST(BandCascade, MatchesOneRecursiveFilterPerChannel)
{
    constexpr unsigned kChannels = 3;
    const std::array<double, 12> low = LinkwitzRileyBiquads(ButterworthKind::LowPass, 2000.0 / 48000.0);
    std::array<double, 12> high = LinkwitzRileyBiquads(ButterworthKind::HighPass, 300.0 / 48000.0);
    for (unsigned k : {0u, 1u, 2u, 6u, 7u, 8u})
        high[k] *= 2.0;  // an unnormalised numerator stays as it is
    BandCascade cascade(kChannels);
    cascade.SetPair(0, low.data(), false);
    cascade.SetPair(1, high.data(), false);
    std::vector<std::vector<float>> signal;
    std::vector<DSP::IIRFilter> first(kChannels);
    std::vector<DSP::IIRFilter> second(kChannels);
    for (unsigned c = 0; c < kChannels; ++c) {
        signal.push_back(DSPTest::Noise(3000, 10 + c, 0.7f));
        first[c].Init(2, low.data(), 2, 1);
        second[c].Init(2, high.data(), 2, 1);
    }
    std::vector<std::vector<float>> expected = signal;
    for (unsigned c = 0; c < kChannels; ++c) {
        first[c].ProcessSingle(3000, expected[c].data());
        second[c].ProcessSingle(3000, expected[c].data());
    }
    std::vector<std::vector<float>> out(kChannels, std::vector<float>(3000));
    for (unsigned done = 0; done < 3000;) {
        const unsigned n = std::min(3000u - done, 1 + done % 700);
        const float* in[kChannels];
        float* o[kChannels];
        for (unsigned c = 0; c < kChannels; ++c) {
            in[c] = signal[c].data() + done;
            o[c] = out[c].data() + done;
        }
        cascade.ProcessBand(n, in, o, 1.0f, 0.0f, 0, true);
        done += n;
    }
    for (unsigned c = 0; c < kChannels; ++c)
        for (unsigned t = 0; t < 3000; ++t)
            ASSERT_NEAR(out[c][t], expected[c][t], 1e-6) << c << " " << t;

    // New taps keep or clear the state as asked; Reset clears all of it.
    const float one = 1.0f;
    float y = 0.0f;
    const float* in[] = {&one, &one, &one};
    float* o[] = {&y, &y, &y};
    cascade.Reset();
    cascade.ProcessBand(1, in, o, 1.0f, 0.0f, 0, false);
    const float fromSilence = y;
    cascade.SetPair(0, low.data(), true);
    cascade.ProcessBand(1, in, o, 1.0f, 0.0f, 0, false);
    EXPECT_NE(y, fromSilence);
    cascade.SetPair(0, low.data(), false);
    cascade.ProcessBand(1, in, o, 1.0f, 0.0f, 0, false);
    EXPECT_EQ(y, fromSilence);
}

}  // namespace
