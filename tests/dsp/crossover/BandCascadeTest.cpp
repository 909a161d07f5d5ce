#include <gtest/gtest.h>

#include <cmath>
#include <limits>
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

// Bands run together as ProcessBandSet runs them (with two-lane vectors, and with four and eight
// lanes where the processor has them) against each band alone; bands with and without their second pair, odd channel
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
        Run alone = makeRun(), narrow = makeRun(), wide = makeRun(), widest = makeRun();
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
            std::vector<std::vector<float*>> narrowOut, wideOut, widestOut;
            BandCascade::Job narrowJobs[BandCascade::kMaxJobs], wideJobs[BandCascade::kMaxJobs],
                widestJobs[BandCascade::kMaxJobs];
            for (unsigned b = 0; b < bands; ++b) {
                const float gain = 0.5f + 0.25f * static_cast<float>(b);
                std::vector<float*> o = pointers(alone, b);
                alone.cascades[b]->ProcessBand(n, in.data(), o.data(), gain, 1e-3f, counter, second(b));
                narrowOut.push_back(pointers(narrow, b));
                wideOut.push_back(pointers(wide, b));
                widestOut.push_back(pointers(widest, b));
                const bool takesPart = static_cast<int>(b) != c.absent;
                narrowJobs[b] = {takesPart ? narrow.cascades[b].get() : nullptr, narrowOut[b].data(), gain, second(b)};
                wideJobs[b] = {takesPart ? wide.cascades[b].get() : nullptr, wideOut[b].data(), gain, second(b)};
                widestJobs[b] = {takesPart ? widest.cascades[b].get() : nullptr, widestOut[b].data(), gain, second(b)};
            }
            const uint8_t next = static_cast<uint8_t>(counter + n);
            EXPECT_EQ(BandCascade::ProcessBandSet(n, in.data(), narrowJobs, bands, 1e-3f, counter, 2), next);
            EXPECT_EQ(BandCascade::ProcessBandSet(n, in.data(), wideJobs, bands, 1e-3f, counter, 4), next);
            EXPECT_EQ(BandCascade::ProcessBandSet(n, in.data(), widestJobs, bands, 1e-3f, counter, 8), next);
            counter = next;
            done += n;
        }
        for (unsigned b = 0; b < bands; ++b) {
            for (unsigned ch = 0; ch < c.channels; ++ch) {
                for (unsigned t = 0; t < kFrames; ++t) {
                    if (static_cast<int>(b) == c.absent) {
                        ASSERT_EQ(narrow.out[b][ch][t], 0.0f) << "nothing written for it";
                        ASSERT_EQ(wide.out[b][ch][t], 0.0f) << "nothing written for it";
                        ASSERT_EQ(widest.out[b][ch][t], 0.0f) << "nothing written for it";
                        continue;
                    }
                    ASSERT_EQ(narrow.out[b][ch][t], alone.out[b][ch][t]) << b << " " << ch << " " << t;
                    ASSERT_NEAR(wide.out[b][ch][t], alone.out[b][ch][t], 1e-6) << b << " " << ch << " " << t;
                    // Four and eight lanes do the same arithmetic lane for lane.
                    ASSERT_EQ(widest.out[b][ch][t], wide.out[b][ch][t]) << b << " " << ch << " " << t;
                }
            }
        }
    }
}

// A NaN or infinite sample in one channel comes out of the pass it came in with, in every band of
// that channel; from the next pass on the channel is what cascades started from silence give,
// and the other channels (its lane partner among them) never notice. Bands alone, and bands run
// together with two, four and eight lanes.
TEST(BandCascade, ANonFiniteSampleClearsTheStateOfItsOwnChannelOnly)
{
    constexpr unsigned kChannels = 3;
    // Channel 1 shares its lane pair with channel 0.
    constexpr unsigned kBad = 1;
    constexpr unsigned kBlock = 256;
    constexpr unsigned kBlocks = 4;
    constexpr unsigned kAt = kBlock + 50;
    constexpr uint8_t kFirstCounter = 100;
    const bool second[] = {false, true, true, false};
    const double cutoffs[] = {150.0, 900.0, 4000.0, 12000.0};
    struct Case {
        const char* name;
        unsigned lanes;  // 0: every band through ProcessBand
        float bad;
    };
    const float inf = std::numeric_limits<float>::infinity();
    const Case cases[] = {
        {"bands alone, NaN", 0, std::numeric_limits<float>::quiet_NaN()},
        {"two lanes, NaN", 2, std::numeric_limits<float>::quiet_NaN()},
        {"four lanes, +inf", 4, inf},
        {"eight lanes, -inf", 8, -inf},
    };
    std::vector<std::vector<float>> clean;
    for (unsigned ch = 0; ch < kChannels; ++ch)
        clean.push_back(DSPTest::Noise(kBlock * kBlocks, 60 + ch, 0.7f));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::vector<float>> dirty = clean;
        dirty[kBad][kAt] = c.bad;
        struct Run {
            std::vector<std::unique_ptr<BandCascade>> cascades;
            std::vector<std::vector<std::vector<float>>> out;
        };
        const auto makeRun = [&] {
            Run run;
            for (unsigned b = 0; b < 4; ++b) {
                run.cascades.push_back(std::make_unique<BandCascade>(kChannels));
                const auto low = LinkwitzRileyBiquads(ButterworthKind::LowPass, cutoffs[b] / 48000.0);
                const auto high = LinkwitzRileyBiquads(ButterworthKind::HighPass, cutoffs[b] / 4 / 48000.0);
                run.cascades[b]->SetPair(0, low.data(), false);
                run.cascades[b]->SetPair(1, high.data(), false);
                run.out.emplace_back(kChannels, std::vector<float>(kBlock * kBlocks, 0.0f));
            }
            return run;
        };
        const auto block = [&](Run& run, const std::vector<std::vector<float>>& signal, unsigned k) {
            const unsigned done = k * kBlock;
            const auto counter = static_cast<uint8_t>(kFirstCounter + done);
            const float* in[kChannels];
            for (unsigned ch = 0; ch < kChannels; ++ch)
                in[ch] = signal[ch].data() + done;
            float* out[4][kChannels];
            BandCascade::Job jobs[4];
            for (unsigned b = 0; b < 4; ++b) {
                for (unsigned ch = 0; ch < kChannels; ++ch)
                    out[b][ch] = run.out[b][ch].data() + done;
                jobs[b] = {run.cascades[b].get(), out[b], 0.75f, second[b]};
                if (c.lanes == 0)
                    run.cascades[b]->ProcessBand(kBlock, in, out[b], 0.75f, 1e-3f, counter, second[b]);
            }
            if (c.lanes != 0)
                BandCascade::ProcessBandSet(kBlock, in, jobs, 4, 1e-3f, counter, c.lanes);
        };
        Run reference = makeRun(), hit = makeRun(), restarted = makeRun();
        for (unsigned k = 0; k < kBlocks; ++k) {
            block(reference, clean, k);
            block(hit, dirty, k);
            if (k >= 2)
                block(restarted, dirty, k);
        }
        for (unsigned b = 0; b < 4; ++b) {
            SCOPED_TRACE(b);
            for (unsigned ch = 0; ch < kChannels; ++ch) {
                if (ch != kBad) {
                    ASSERT_EQ(hit.out[b][ch], reference.out[b][ch]) << ch;
                }
            }
            EXPECT_FALSE(std::isfinite(hit.out[b][kBad][kAt]));
            for (unsigned t = 2 * kBlock; t < kBlock * kBlocks; ++t)
                ASSERT_EQ(hit.out[b][kBad][t], restarted.out[b][kBad][t]) << t;
        }
    }
}

}  // namespace
