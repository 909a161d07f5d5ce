#pragma once

#include <cstdint>
#include <memory>

#include "QxBase/Util/String.h"
#include "dsp/layouts/MultichannelBuffer.h"
#include "dsp/framework/Region.h"

namespace DSP {

// What the caller of an offline render supplies: the audio, the selection and the progress
// display. Every operation is called on the rendering thread, never under the processing lock.
class RegionRenderSource {
public:
    virtual ~RegionRenderSource() = default;

    // Samples of the source, per channel.
    virtual uint64_t GetLength() = 0;
    // A count of 0 means there is nothing to render; the range and the argument are the
    // caller's own.
    virtual void GetSelection(Region::TimeRange& range, unsigned& count, int argument) = 0;
    // The selection to render; null when there is none.
    virtual std::shared_ptr<Region> GetRegion() = 0;
    // The element's preferred render block options.
    virtual void SetBlockOptions(int blockSize, bool flag) = 0;
    // Fills count samples of every channel from position on; false refuses.
    virtual bool Read(uint64_t position, unsigned count, float* const* channels) = 0;
    // Stores count rendered samples of every channel at position; false refuses.
    virtual bool Write(uint64_t position, unsigned count, const float* const* channels) = 0;
    virtual bool IsCancelled() = 0;
    virtual void SetProgress(double fraction, unsigned totalBlocks) = 0;
    virtual void SetMessage(const String& text) = 0;
    virtual bool HasSideData() = 0;
    virtual void GetSideData(MultichannelBuffer& out, uint64_t position, unsigned count) = 0;
};

}  // namespace DSP
