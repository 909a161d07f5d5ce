#pragma once

#include <memory>

#include "dsp/framework/ElementDispatcher.h"
#include "dsp/meter/AudioStreamer.h"
#include "dsp/meter/AudioStreamerTap.h"
#include "dsp/meter/PhaseMeter.h"

namespace DSP {

// The DSP set's "AudioStreamer": the metering that the imager's screen shows from the output
// signal. Its children are the audio streamer ("Audio Streamer", child 0) and the phase meter
// ("Phase", child 1, with its smooth data stream, published here as well, and every stream of
// it under "Phase.<stream>", the phase meter's key path below this element); it holds the
// vectorscope's settings, which only the display reads. Built with the streamer flag it also
// copies every block into "SmoothNDimAudioDataStream" for other listeners.
//
// The phase meter's switches are reached through this element by name as well: a name that this
// element has no parameter of is looked up in the phase meter, so the set can switch the meters
// on the element it knows.
class PelluxAudioStreamer : public ElementDispatcher {
public:
    // [ui-thread] streamerFlag: also copy every block into a stream tap for other listeners.
    // Throws std::out_of_range when the phase meter lacks its smooth data stream.
    PelluxAudioStreamer(ElementHost* host, float sampleRate, ChannelConfig config, bool streamerFlag);
    ~PelluxAudioStreamer() override;

    Meter::AudioStreamer::AudioStreamer& GetAudioStreamer() { return *record_->audioStreamer; }
    Meter::Phase::Phase& GetPhaseMeter() { return *record_->phaseMeter; }
    bool HasStreamTap() const { return record_->streamTap != nullptr; }
    // Only with the streamer flag.
    Meter::AudioStreamer::StreamTap* GetStreamTap() { return record_->streamTap.get(); }

    // Processing-side values.
    bool IsVectorscopeHistory() const { return record_->vectorscopeHistory; }
    bool IsVectorscopeAutoNormalize() const { return record_->vectorscopeAutoNormalize; }
    unsigned GetVectorscopeMode() const { return record_->vectorscopeMode; }
    unsigned GetVectorscopeDetectionMethod() const { return record_->vectorscopeDetectionMethod; }

    // Own parameters first, then the phase meter's.
    ElementParamValue GetParamValue(unsigned int side, const String& name) const override;
    void SetParamValue(unsigned int side, const String& name, const ElementParamValue& value) override;

protected:
    // [processing-thread] Resets both children and drops the tap's block in progress.
    void OnReset() override;
    // [processing-thread] Runs both children on the block, then the tap; the audio leaves
    // unchanged and nothing is allocated.
    void ProcessInPlace(unsigned frames, float* const* channels) override;

private:
    struct Record {
        std::unique_ptr<Meter::AudioStreamer::AudioStreamer> audioStreamer;
        std::unique_ptr<Meter::Phase::Phase> phaseMeter;
        bool vectorscopeHistory = false;
        bool vectorscopeAutoNormalize = false;
        unsigned vectorscopeMode = 0;
        unsigned vectorscopeDetectionMethod = 0;
        std::unique_ptr<Meter::AudioStreamer::StreamTap> streamTap;
    };

    std::unique_ptr<Record> record_;
};

}  // namespace DSP
