#include "dsp/framework/HostTransport.h"

#include <cmath>
#include <limits>

namespace DSP::Transport {

std::optional<int64_t> GetSamplePosition(const HostTransport* record)
{
    if (record == nullptr || !record->samplePosition)
        return std::nullopt;
    const double position = *record->samplePosition;
    if (!std::isfinite(position))
        return std::nullopt;
    // A position that no signed 64-bit count holds is no position: 2^63 and beyond (and its
    // negative counterpart's far side) would overflow the conversion.
    constexpr double kLimit = 9223372036854775808.0;  // 2^63
    const double rounded = std::trunc(position >= 0.0 ? position + 0.5 : position - 0.5);
    if (!(rounded < kLimit && rounded >= -kLimit))
        return std::nullopt;
    return static_cast<int64_t>(rounded);
}

int GetTransportState(const HostTransport* record)
{
    return record != nullptr ? record->transportState.value_or(0) : 0;
}

PlayState GetPlayState(const HostTransport* record)
{
    PlayState state;
    state.samplePosition = GetSamplePosition(record);
    switch (GetTransportState(record)) {
    case 1:
    case 4:
        state.known = true;
        break;
    case 2:
    case 3:
        state.playing = true;
        state.known = true;
        break;
    default:
        break;
    }
    return state;
}

std::optional<double> GetTempo(const HostTransport* record)
{
    // An infinite tempo has no beat length either.
    if (record == nullptr || !record->tempo || !(*record->tempo > 0.0) || !std::isfinite(*record->tempo))
        return std::nullopt;
    return record->tempo;
}

TimeSignature GetTimeSignature(const HostTransport* record)
{
    if (record == nullptr || !record->timeSignatureNumerator || !record->timeSignatureDenominator)
        return {};
    const int numerator = *record->timeSignatureNumerator;
    const int denominator = *record->timeSignatureDenominator;
    if (numerator <= 0 || denominator <= 0)
        return {};
    return {static_cast<unsigned>(numerator), static_cast<unsigned>(denominator)};
}

LoopRange GetLoop(const HostTransport* record)
{
    if (record == nullptr)
        return {};
    // Narrowed to float; a value beyond the float range has no float, and is left out.
    const auto narrowed = [](const std::optional<double>& value) -> std::optional<float> {
        if (!value || std::fabs(*value) > static_cast<double>(std::numeric_limits<float>::max()))
            return std::nullopt;
        return static_cast<float>(*value);
    };
    LoopRange loop;
    loop.looping = record->looping;
    loop.start = narrowed(record->loopStart);
    loop.end = narrowed(record->loopEnd);
    return loop;
}

std::optional<double> GetSamplesToNextBeat(const HostTransport* record, double sampleRate)
{
    if (record == nullptr)
        return std::nullopt;
    if (record->samplesToNextBeat)
        return record->samplesToNextBeat;
    // Without a usable tempo there is no beat length: the answer stays absent rather than
    // dividing by zero.
    const std::optional<double> tempo = GetTempo(record);
    if (!record->samplePosition || !tempo || !(sampleRate > 0.0))
        return std::nullopt;
    const double samplesPerBeat = (1.0 / *tempo) * 60.0 * sampleRate;
    const double rest = std::fmod(*record->samplePosition, samplesPerBeat);
    return rest != 0.0 ? samplesPerBeat - rest : 0.0;
}

}  // namespace DSP::Transport
