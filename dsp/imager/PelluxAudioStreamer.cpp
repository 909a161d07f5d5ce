#include "dsp/imager/PelluxAudioStreamer.h"

#include "dsp/imager/ResultStreams.h"

namespace DSP {

namespace {

const char* const kVectorscopeModeNames[] = {"Liss.", "Polar S", "Polar L"};
const char* const kDetectionMethodNames[] = {"Peak", "RMS", "Envelope"};

}  // namespace

PelluxAudioStreamer::PelluxAudioStreamer(ElementHost* host, float sampleRate, ChannelConfig config, bool streamerFlag)
    : ElementDispatcher(host, "AudioStreamer", sampleRate, config, 0, 0, 1), record_(std::make_unique<Record>())
{
    record_->streamerFlag = streamerFlag;
    record_->audioStreamer =
        std::make_unique<Meter::AudioStreamer::AudioStreamer>(host, sampleRate, config, "Audio Streamer");
    AddChild(record_->audioStreamer.get());
    record_->phaseMeter = std::make_unique<Meter::Phase::Phase>(host, sampleRate, config, "Phase", true);
    AddChild(record_->phaseMeter.get());
    // The vectorscope's stream, found under this element.
    PublishChildResultStreams(GetKeyValueMap(), GetKeyValueObjects(), *record_->phaseMeter, "Phase Smooth Data Stream");

    AddBoolParam(0, "Vectorscope History", false, &record_->vectorscopeHistory);
    AddEnumParam(2, "Vectorscope Mode", {0u, 2u}, 1u, kVectorscopeModeNames, &record_->vectorscopeMode);
    AddBoolParam(1, "Vectorscope Auto-Normalize", true, &record_->vectorscopeAutoNormalize);
    // Machine-wide: the detection method follows the user from instance to instance.
    AddEnumParam(3, "Vectorscope Detection Method", {0u, 2u}, 0u, kDetectionMethodNames,
                 &record_->vectorscopeDetectionMethod)
        .SetAttribute(1);
    FinishParamRegistration();
}

// The children go before the record and the dispatcher base.
PelluxAudioStreamer::~PelluxAudioStreamer()
{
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
}

void PelluxAudioStreamer::ProcessInPlace(unsigned frames, float* const* channels)
{
    record_->audioStreamer->Process(frames, channels);
    record_->phaseMeter->Process(frames, channels);
}

}  // namespace DSP
