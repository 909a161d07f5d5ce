// pellux-test-signal OUT.wav [SECONDS]: writes a short stereo test signal for the demo, a 16-bit
// wave at 44100 Hz with a different tone on each side (440 Hz left, 660 Hz right) and a slow pan of
// a third tone between them, so that a stereo imager has something to widen or narrow.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <iostream>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "tools/host/SoundFile.h"

namespace {

constexpr const char* kUsage = "usage: pellux-test-signal OUT.wav [SECONDS]";

}  // namespace

int main(int argc, char** argv)
{
    // An option (--help among them) is never taken for the file to write.
    if ((argc != 2 && argc != 3) || argv[1][0] == '-' || argv[1][0] == '\0') {
        std::cerr << "pellux-test-signal: " << kUsage << "\n";
        return 2;
    }
    double seconds = 3.0;
    if (argc == 3) {
        const std::string text = argv[2];
        const auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), seconds);
        if (failure != std::errc() || end != text.data() + text.size() || !(seconds > 0.0) || seconds > 600.0) {
            std::cerr << "pellux-test-signal: SECONDS must be a number above 0 and at most 600\n";
            return 2;
        }
    }

    constexpr int kRate = 44100;
    const HostTool::SoundFile::Format format{SF_FORMAT_WAV | SF_FORMAT_PCM_16, kRate, 2, 0};
    std::string error;
    std::unique_ptr<HostTool::SoundFile> file = HostTool::SoundFile::OpenToWrite(argv[1], format, error);
    if (!file) {
        std::cerr << "pellux-test-signal: cannot write '" << argv[1] << "': " << error << "\n";
        return 1;
    }
    const auto frames = static_cast<int64_t>(seconds * kRate);
    const double twoPi = 2.0 * std::numbers::pi;
    std::vector<float> samples;
    samples.reserve(static_cast<size_t>(frames) * 2);
    for (int64_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / kRate;
        // Fades of 10 ms at both ends keep the start and the end free of clicks.
        const double fade = std::min({1.0, t / 0.01, (seconds - t) / 0.01});
        const double pan = 0.5 + 0.5 * std::sin(twoPi * 0.5 * t);
        const double middle = 0.2 * std::sin(twoPi * 550.0 * t);
        samples.push_back(static_cast<float>(fade * (0.3 * std::sin(twoPi * 440.0 * t) + middle * (1.0 - pan))));
        samples.push_back(static_cast<float>(fade * (0.3 * std::sin(twoPi * 660.0 * t) + middle * pan)));
    }
    if (!file->Write(samples.data(), frames))
        error = "writing the samples failed";
    if (!error.empty() || !file->Close(error)) {
        std::cerr << "pellux-test-signal: cannot write '" << argv[1] << "': " << error << "\n";
        return 1;
    }
    return 0;
}
