#pragma once

#include <cstdint>
#include <optional>

namespace DSP {

// The host's transport record of one processing call, each field with its presence.
struct HostTransport {
    std::optional<double> tempo;
    // 1 stopped, 2 playing, 3 recording, 4 paused; absent reads as 0 (none given).
    std::optional<int> transportState;
    std::optional<int> timeSignatureNumerator;
    std::optional<int> timeSignatureDenominator;
    std::optional<double> samplePosition;
    std::optional<double> tickPosition;
    std::optional<double> absolutePosition;
    std::optional<double> measurePosition;
    std::optional<double> samplesToNextBeat;
    std::optional<double> samplesToNextBar;
    std::optional<bool> looping;
    std::optional<double> loopStart;
    std::optional<double> loopEnd;
};

struct PlayState {
    bool playing = false;
    bool known = false;
    std::optional<int64_t> samplePosition;
};

struct TimeSignature {
    std::optional<unsigned> numerator;
    std::optional<unsigned> denominator;
};

struct LoopRange {
    std::optional<bool> looping;
    std::optional<float> start;
    std::optional<float> end;
};

// The answers that elements get about the host's transport, computed from one record. Without a
// record (outside a processing call) every answer is absent.
namespace Transport {

// Rounded half away from zero; absent when not finite or beyond the signed 64-bit range.
std::optional<int64_t> GetSamplePosition(const HostTransport* record);
int GetTransportState(const HostTransport* record);
PlayState GetPlayState(const HostTransport* record);
// Present only above 0 and finite.
std::optional<double> GetTempo(const HostTransport* record);
// Both present only for a numerator and a denominator above 0.
TimeSignature GetTimeSignature(const HostTransport* record);
// The start and end narrowed to float; absent beyond the float range (a NaN stays a NaN).
LoopRange GetLoop(const HostTransport* record);
// The record's value, or else worked out from the position and the tempo at the sample rate.
std::optional<double> GetSamplesToNextBeat(const HostTransport* record, double sampleRate);

}  // namespace Transport

}  // namespace DSP
