// signal-file OUT SECONDS [RATE]: writes a stereo 32-bit float wave of noise under three tones,
// different on each side, so that the host and the copy of bench/process-vs-copy read and write
// samples that no encoder can shortcut and that the imager has width to work on.
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

int main(int argc, char** argv)
{
    if (argc < 3 || argc > 4) {
        std::fprintf(stderr, "usage: signal-file OUT SECONDS [RATE]\n");
        return 2;
    }
    const double seconds = std::strtod(argv[2], nullptr);
    const long rate = argc == 4 ? std::strtol(argv[3], nullptr, 10) : 48000;
    if (!(seconds > 0.0) || seconds > 3600.0 || rate < 8000 || rate > 384000) {
        std::fprintf(stderr, "signal-file: SECONDS must lie in (0, 3600] and RATE in [8000, 384000]\n");
        return 2;
    }
    SF_INFO info{};
    info.samplerate = static_cast<int>(rate);
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* out = sf_open(argv[1], SFM_WRITE, &info);
    if (out == nullptr) {
        std::fprintf(stderr, "signal-file: cannot write '%s': %s\n", argv[1], sf_strerror(nullptr));
        return 1;
    }
    const auto frames = static_cast<sf_count_t>(seconds * static_cast<double>(rate));
    constexpr sf_count_t kBlock = 4096;
    std::vector<float> samples(2 * kBlock);
    std::mt19937 generator(1);
    std::uniform_real_distribution<float> noise(-0.1f, 0.1f);
    const double step = 2.0 * 3.14159265358979323846 / static_cast<double>(rate);
    int status = 0;
    for (sf_count_t start = 0; start < frames && status == 0; start += kBlock) {
        const sf_count_t n = std::min(kBlock, frames - start);
        for (sf_count_t i = 0; i < n; ++i) {
            const double t = static_cast<double>(start + i) * step;
            const double middle = 0.2 * std::sin(550.0 * t);
            samples[static_cast<size_t>(2 * i)] =
                static_cast<float>(0.3 * std::sin(440.0 * t) + middle) + noise(generator);
            samples[static_cast<size_t>(2 * i + 1)] =
                static_cast<float>(0.3 * std::sin(660.0 * t) + middle) + noise(generator);
        }
        if (sf_writef_float(out, samples.data(), n) != n) {
            std::fprintf(stderr, "signal-file: writing '%s' failed\n", argv[1]);
            status = 1;
        }
    }
    if (sf_close(out) != 0)
        status = 1;
    return status;
}
