#include "dsp/framework/HostTransport.h"

#include <cmath>

namespace DSP::Transport {

std::optional<int64_t> GetSamplePosition(const HostTransport* record)
{
    if (record == nullptr || !record->samplePosition)
        return std::nullopt;
    const double position = *record->samplePosition;
    if (!std::isfinite(position))
        return std::nullopt;
    return static_cast<int64_t>(position >= 0.0 ? position + 0.5 : position - 0.5);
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
    if (record == nullptr || !record->tempo || !(*record->tempo > 0.0))
        return std::nullopt;
    return record->tempo;
}

TimeSignature GetTimeSignature(const HostTransport* record)
{
    if (record == nullptr || !record->timeSignatureNumerator || !record->timeSignatureDenominator)
        return {};
    const int numerator = *record->timeSignatureNumerator;
    const int denominator = *record->timeSignatureDenominator;
    if (numerator == 0 || denominator <= 0)
        return {};
    return {static_cast<unsigned>(numerator), static_cast<unsigned>(denominator)};
}

LoopRange GetLoop(const HostTransport* record)
{
    if (record == nullptr)
        return {};
    LoopRange loop;
    loop.looping = record->looping;
    if (record->loopStart)
        loop.start = static_cast<float>(*record->loopStart);
    if (record->loopEnd)
        loop.end = static_cast<float>(*record->loopEnd);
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
