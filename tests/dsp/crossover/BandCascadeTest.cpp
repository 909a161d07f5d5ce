#include <gtest/gtest.h>

#include <memory>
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

// Bands run together as ProcessBandSet runs them (four-lane where the processor has it, two-lane
// always) against each band alone; bands with and without their second pair, odd channel
// counts, uneven blocks, a sign flip of the offset in the middle of a block, and a band whose
// second pair is switched off and on again, so that its unused state must stay where it was.
TEST(BandCascade, BandSetsMatchEachBandAlone)
{
    struct Case {
        const char* name;
        std::vector<bool> second;  // per band: whether it runs its second pair
        unsigned channels;
        bool toggle;      // band 1's second pair off for every other block
        int absent = -1;  // a band whose job has no cascade: it takes no part
    };
    const Case cases[] = {
        {"two bands", {false, false}, 2, false},
        {"three bands as the crossover runs them", {false, true, false}, 2, false},
        {"four bands as the crossover runs them", {false, true, true, false}, 2, false},
        {"four bands, three channels", {false, true, true, false}, 3, false},
        {"one band of four sections, mono", {true}, 1, false},
        {"four short bands", {false, false, false, false}, 2, false},
        {"three long bands and a short one", {true, true, false, true}, 3, false},
        {"second pair switched on and off", {false, true, true, false}, 2, true},
        {"the first job without a band", {false, true, true, false}, 2, false, 0},
    };
    constexpr unsigned kFrames = 2500;
    const double cutoffs[] = {150.0, 900.0, 4000.0, 12000.0};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const unsigned bands = static_cast<unsigned>(c.second.size());
        std::vector<std::vector<float>> signal;
        for (unsigned ch = 0; ch < c.channels; ++ch)
            signal.push_back(DSPTest::Noise(kFrames, 40 + ch, 0.7f));
        // Per band: one cascade for each run, its own gain, outputs per channel.
        struct Run {
            std::vector<std::unique_ptr<BandCascade>> cascades;
            std::vector<std::vector<std::vector<float>>> out;
        };
        const auto makeRun = [&] {
            Run run;
            for (unsigned b = 0; b < bands; ++b) {
                run.cascades.push_back(std::make_unique<BandCascade>(c.channels));
                const auto low = LinkwitzRileyBiquads(ButterworthKind::LowPass, cutoffs[b] / 48000.0);
                const auto high = LinkwitzRileyBiquads(ButterworthKind::HighPass, cutoffs[b] / 4 / 48000.0);
                run.cascades[b]->SetPair(0, low.data(), false);
                run.cascades[b]->SetPair(1, high.data(), false);
                run.out.emplace_back(c.channels, std::vector<float>(kFrames));
            }
            return run;
        };
        Run alone = makeRun(), narrow = makeRun(), wide = makeRun();
        uint8_t counter = 100;
        for (unsigned done = 0, block = 0; done < kFrames; ++block) {
            const unsigned n = std::min(kFrames - done, 37 + (block * 211) % 700);
            std::vector<const float*> in;
            for (unsigned ch = 0; ch < c.channels; ++ch)
                in.push_back(signal[ch].data() + done);
            const auto second = [&](unsigned b) { return c.second[b] && !(c.toggle && b == 1 && block % 2 == 1); };
            const auto pointers = [&](Run& run, unsigned b) {
                std::vector<float*> o;
                for (unsigned ch = 0; ch < c.channels; ++ch)
                    o.push_back(run.out[b][ch].data() + done);
                return o;
            };
            std::vector<std::vector<float*>> narrowOut, wideOut;
            BandCascade::Job narrowJobs[BandCascade::kMaxJobs], wideJobs[BandCascade::kMaxJobs];
            for (unsigned b = 0; b < bands; ++b) {
                const float gain = 0.5f + 0.25f * static_cast<float>(b);
                std::vector<float*> o = pointers(alone, b);
                alone.cascades[b]->ProcessBand(n, in.data(), o.data(), gain, 1e-3f, counter, second(b));
                narrowOut.push_back(pointers(narrow, b));
                wideOut.push_back(pointers(wide, b));
                const bool takesPart = static_cast<int>(b) != c.absent;
                narrowJobs[b] = {takesPart ? narrow.cascades[b].get() : nullptr, narrowOut[b].data(), gain, second(b)};
                wideJobs[b] = {takesPart ? wide.cascades[b].get() : nullptr, wideOut[b].data(), gain, second(b)};
            }
            const uint8_t next = static_cast<uint8_t>(counter + n);
            EXPECT_EQ(BandCascade::ProcessBandSet(n, in.data(), narrowJobs, bands, 1e-3f, counter, false), next);
            EXPECT_EQ(BandCascade::ProcessBandSet(n, in.data(), wideJobs, bands, 1e-3f, counter, true), next);
            counter = next;
            done += n;
        }
        for (unsigned b = 0; b < bands; ++b) {
            for (unsigned ch = 0; ch < c.channels; ++ch) {
                for (unsigned t = 0; t < kFrames; ++t) {
                    if (static_cast<int>(b) == c.absent) {
                        ASSERT_EQ(narrow.out[b][ch][t], 0.0f) << "nothing written for it";
                        ASSERT_EQ(wide.out[b][ch][t], 0.0f) << "nothing written for it";
                        continue;
                    }
                    ASSERT_EQ(narrow.out[b][ch][t], alone.out[b][ch][t]) << b << " " << ch << " " << t;
                    ASSERT_NEAR(wide.out[b][ch][t], alone.out[b][ch][t], 1e-6) << b << " " << ch << " " << t;
                }
            }
        }
    }
}

}  // namespace
