/*
 * Stores the set-up values and sends a larger block through the virtual Setup, so that a derived
 * class regrows its buffers too.
 */
#include "dsp/framework/AudioProcessor.h"

namespace DSP {

void AudioProcessor::Setup(int channels, int sampleRate, int maxBlockSize)
{
    channels_ = channels;
    sampleRate_ = sampleRate;
    maxBlockSize_ = maxBlockSize;
}

void AudioProcessor::EnsureMaxBlockSize(int frames)
{
    if (maxBlockSize_ < frames)
        SetMaxBlockSize(frames);
}

void AudioProcessor::SetMaxBlockSize(int frames)
{
    Setup(channels_, sampleRate_, frames);
}

}  // namespace DSP
