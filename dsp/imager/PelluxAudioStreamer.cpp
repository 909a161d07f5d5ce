#include "dsp/imager/PelluxAudioStreamer.h"

#include <stdexcept>

#include "dsp/imager/ResultStreams.h"

namespace DSP {

namespace {

const char* const kVectorscopeModeNames[] = {"Liss.", "Polar S", "Polar L"};
const char* const kDetectionMethodNames[] = {"Peak", "RMS", "Envelope"};
const char* const kSmoothDataStream = "Phase Smooth Data Stream";
const char* const kPhaseMeterPath = "Phase.";

}  // namespace

PelluxAudioStreamer::PelluxAudioStreamer(ElementHost* host, float sampleRate, ChannelConfig config, bool streamerFlag)
    : ElementDispatcher(host, "AudioStreamer", sampleRate, config, 0, 0, 1), record_(std::make_unique<Record>())
{
    record_->audioStreamer =
        std::make_unique<Meter::AudioStreamer::AudioStreamer>(host, sampleRate, config, "Audio Streamer");
    AddChild(record_->audioStreamer.get());
    // One stream: the block as it leaves the chain. Its stream registers itself in this element.
    if (streamerFlag)
        record_->streamTap = std::make_unique<Meter::AudioStreamer::StreamTap>(this, 1);
    record_->phaseMeter = std::make_unique<Meter::Phase::Phase>(host, sampleRate, config, "Phase", true);
    // The meter is only ever read through its streams: without a subscriber it rests.
    record_->phaseMeter->MeasureOnDemand(true);
    AddChild(record_->phaseMeter.get());
    // The vectorscope's stream, found under this element. The vectorscope cannot work without
    // it: a phase meter that lacks it is a broken set, refused here rather than shown blank.
    if (record_->phaseMeter->GetKeyValueObjects().count(kSmoothDataStream) == 0)
        throw std::out_of_range("the phase meter has no \"Phase Smooth Data Stream\"");
    PublishChildResultStreams(GetKeyValueMap(), GetKeyValueObjects(), *record_->phaseMeter, kSmoothDataStream);
    // The phase meter is no element of the set, so its other streams ("Correlation", "Stereo
    // Balance" ...) are reached through its key path under this element, "AudioStreamer.Phase.".
    PublishChildResultStreams(GetKeyValueMap(), GetKeyValueObjects(), *record_->phaseMeter, String(),
                              String(kPhaseMeterPath));

    AddBoolParam(0, "Vectorscope History", false, &record_->vectorscopeHistory);
    AddEnumParam(2, "Vectorscope Mode", {0u, 2u}, 1u, kVectorscopeModeNames, &record_->vectorscopeMode);
    AddBoolParam(1, "Vectorscope Auto-Normalize", true, &record_->vectorscopeAutoNormalize);
    // Machine-wide: the detection method follows the user from instance to instance.
    AddEnumParam(3, "Vectorscope Detection Method", {0u, 2u}, 0u, kDetectionMethodNames,
                 &record_->vectorscopeDetectionMethod)
        .SetAttribute(1);
    FinishParamRegistration();
}

// The tap and the children go before the record and the dispatcher base.
PelluxAudioStreamer::~PelluxAudioStreamer()
{
    record_->streamTap.reset();
    record_->phaseMeter.reset();
    record_->audioStreamer.reset();
}

ElementParamValue PelluxAudioStreamer::GetParamValue(unsigned int side, const String& name) const
{
    if (GetParamIndex(name) != kNoParamIndex)
        return ElementDispatcher::GetParamValue(side, name);
    return record_->phaseMeter->GetParamValue(side, name);
}

void PelluxAudioStreamer::SetParamValue(unsigned int side, const String& name, const ElementParamValue& value)
{
    if (GetParamIndex(name) != kNoParamIndex)
        ElementDispatcher::SetParamValue(side, name, value);
    else
        record_->phaseMeter->SetParamValue(side, name, value);
}

void PelluxAudioStreamer::OnReset()
{
    record_->audioStreamer->Reset();
    record_->phaseMeter->Reset();
    if (record_->streamTap)
        record_->streamTap->Reset();
}

void PelluxAudioStreamer::ProcessInPlace(unsigned frames, float* const* channels)
{
    ProcessChild(*record_->audioStreamer, frames, channels);
    ProcessChild(*record_->phaseMeter, frames, channels);
    if (record_->streamTap)
        record_->streamTap->Process(frames, channels);
}

}  // namespace DSP
