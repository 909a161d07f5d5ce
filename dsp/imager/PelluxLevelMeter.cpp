/*
 * Wraps an inner level meter as a module element and, for the input meter, can delay what the
 * meter sees to make up for latency. The constructor creates the inner meter, publishes its result
 * streams, mirrors its parameters and sets up the delay lines. SetLatency chooses the delay,
 * either through a posted command or at once, and ProcessInPlace reads it with every block. The
 * audio itself is never altered by the delay.
 */
#include "dsp/imager/PelluxLevelMeter.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "dsp/imager/ResultStreams.h"
#include "dsp/imager/SetIOMeterLatencyCommand.h"

namespace DSP {

namespace {

// Mirrored under the same names; index 11 is "Display Type", which has names of its own.
const char* const kMirroredNames[] = {
    "Peak/RMS Scale Type",
    "K-System Scale Type",
    "Enable",
    "Detect Intersample Peaks",
    "Show Peak Hold",
    "Readout Type",
    "LUFS Scale Type",
    "Meter Source",
    "LUFS Target Type",
    "Peak Target",
    "Loudness Target",
    "Display Type",
    "Peak Hold Time",
    "RMS Time",
    "RMS Standard",
    "Enable LUFS",
};
// Must be the position of "Display Type" in the table above, as the constructor treats that entry
// differently.
constexpr unsigned kDisplayTypeIndex = 11;

// Runs parallel to kDisplayTypeMapping, nine entries each: name 8, "Short Term + Max Peak",
// selects the inner meter's value 9.
const char* const kDisplayTypeNames[] = {"RMS",        "Peak",        "RMS + Peak",
                                         "K-System",   "Single Peak", "Momentary",
                                         "Short Term", "Integrated",  "Short Term + Max Peak"};
// The inner meter's "Integrated (Dia)" (8) is never offered here.
constexpr unsigned kDisplayTypeMapping[] = {0, 1, 2, 3, 4, 5, 6, 7, 9};

}  // namespace

Meter::Level::LevelConfig PelluxLevelMeter::MakeLevelConfig()
{
    Meter::Level::LevelConfig config;
    config.streamCount = 2;
    config.consumerCount = 1;
    config.parameterKind = true;
    config.noLoudness = false;
    config.sampleStatistics = false;
    config.rmsStatistics = false;
    config.countClips = true;
    config.basicTruePeak = false;
    config.enableLUFS = true;
    return config;
}

PelluxLevelMeter::PelluxLevelMeter(ElementHost* host, String name, float sampleRate, ChannelConfig config,
                                   const MeterSettings& settings)
    : ElementDispatcher(host, name, sampleRate, config, ElementImpl::Settings{}), record_(std::make_unique<Record>())
{
    record_->kind = settings.kind;
    record_->compensationLimit = settings.compensationLimit;
    record_->meter = std::make_unique<Meter::Level::Level>(host, sampleRate, config, name, MakeLevelConfig());
    AddChild(record_->meter.get());
    // The inner meter's result streams are found under this element's name.
    PublishChildResultStreams(GetKeyValueMap(), GetKeyValueObjects(), *record_->meter);

    for (unsigned i = 0; i < std::size(kMirroredNames); ++i) {
        if (i == kDisplayTypeIndex) {
            std::optional<unsigned> displayDefault = 0u;
            AddForwardedParamEnum(
                i, kMirroredNames[i], record_->meter.get(), kMirroredNames[i],
                [](unsigned value) {
                    // Values 0 to 7 pass unchanged and 8 becomes 9. Anything larger is held at the
                    // last entry, so 12 gives 9 too.
                    return kDisplayTypeMapping[std::min<size_t>(value, std::size(kDisplayTypeMapping) - 1)];
                },
                value_range<unsigned>(0, static_cast<unsigned>(std::size(kDisplayTypeNames)) - 1), displayDefault,
                kDisplayTypeNames);
        } else {
            AddForwardedParam(i, kMirroredNames[i], record_->meter.get(), kMirroredNames[i]);
        }
    }
    FinishParamRegistration();

    // Other kinds keep a null scratch buffer, which is how ProcessInPlace knows to measure the
    // block directly.
    if (record_->kind == kInputMeter) {
        const unsigned channels = GetNumChannels();
        record_->scratch = std::make_unique<MultichannelBuffer>(channels, host->GetMaxBlockSize());
        // Converts the limit from samples to the milliseconds the delay lines take: 4800 samples
        // at 48000 Hz are 100 ms. A rate of zero gives 0 ms instead of a division by zero.
        const float milliseconds =
            sampleRate > 0.0f ? 1000.0f / sampleRate * static_cast<float>(record_->compensationLimit) : 0.0f;
        record_->delays.reserve(channels);
        for (unsigned c = 0; c < channels; ++c)
            record_->delays.emplace_back(sampleRate, milliseconds);
    }
}

PelluxLevelMeter::~PelluxLevelMeter() = default;

void PelluxLevelMeter::SetLatency(int mode, uint32_t samples)
{
    Record& record = *record_;
    // An unchanged value returns before anything is posted, so repeated calls cost no command.
    if (record.kind != kInputMeter || samples == record.compensation)
        return;
    if (mode == kPostCommand) {
        PostCommand(new SetIOMeterLatencyCommand(this, samples));
        return;
    }
    if (mode != kApplyNow)
        return;
    // Keeps the value as requested, not as limited, so that repeating it returns early. With a
    // limit of 4800, a request for 6000 is stored as 6000 and delays by at most 4800.
    record.compensation = samples;
    const uint32_t wanted = std::min(samples, record.compensationLimit);
    for (DelayLine& delay : record.delays) {
        const unsigned d = std::min(delay.GetMaxSamples(), wanted);
        if (d != delay.GetDelaySamples())
            delay.SetDelaySamples(d);
    }
}

void PelluxLevelMeter::ProcessInPlace(unsigned frames, float* const* channels)
{
    Record& record = *record_;
    // With nothing to compensate, the meter reads the block itself and the copy is saved.
    if (record.compensation == 0 || !record.scratch) {
        ProcessChild(*record.meter, frames, channels);
        return;
    }
    // The meter measures a delayed copy; the block itself goes on undelayed.
    float* const* scratch = record.scratch->GetChannelPointers();
    // The scratch buffer was sized for the host's maximum block, and the count is held to that so
    // the copy cannot run past its end.
    const unsigned count = std::min<unsigned>(frames, record.scratch->GetCapacity());
    for (unsigned c = 0; c < GetNumChannels() && c < record.delays.size(); ++c) {
        std::copy_n(channels[c], count, scratch[c]);
        record.delays[c].Process(count, scratch[c]);
    }
    ProcessChild(*record.meter, count, scratch);
}

}  // namespace DSP
