/*
 * Serves a render from vectors of samples: Read copies blocks out and Write copies blocks back
 * over the same vectors, so a read after a write sees the rendered samples. A test sets the
 * switches beforehand and inspects the counters, written range, progress and messages afterwards.
 * Cancelling depends on SetProgress, since IsCancelled looks at how many reports have arrived.
 */
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dsp/layouts/MultichannelBuffer.h"
#include "dsp/framework/Region.h"
#include "dsp/framework/RegionRenderSource.h"

namespace DSPTest {

// An offline render's source over audio in memory, with notes of what the render asked of it
// and switches that make it refuse a read or a write, or cancel, at a given call.
class MemoryRenderSource : public DSP::RegionRenderSource {
public:
    explicit MemoryRenderSource(std::vector<std::vector<float>> samples) : audio(std::move(samples)) {}

    std::vector<std::vector<float>> audio;
    std::shared_ptr<DSP::Region> region;
    unsigned selectionCount = 1;
    int cancelAtProgressCall = -1;
    int refuseReadCall = -1;
    int refuseWriteCall = -1;
    int reads = 0;
    int writes = 0;
    // Starts at the largest value so that the first accepted write lowers it.
    uint64_t firstWritten = UINT64_MAX;
    uint64_t lastWritten = 0;
    std::vector<std::string> messages;
    std::vector<double> progress;
    int blockSize = 0;
    bool blockFlag = false;
    // Without it the source has no side data; with it, it fills the side data of each block.
    std::function<void(DSP::MultichannelBuffer&, uint64_t, unsigned)> sideData;

    // The first channel sets the length for all, so the others need at least as many samples for
    // the copies to stay in bounds.
    uint64_t GetLength() override { return audio.empty() ? 0 : audio[0].size(); }
    void GetSelection(DSP::Region::TimeRange& range, unsigned& count, int) override
    {
        range = {0, GetLength() - 1};
        count = selectionCount;
    }
    std::shared_ptr<DSP::Region> GetRegion() override { return region; }
    void SetBlockOptions(int size, bool flag) override
    {
        blockSize = size;
        blockFlag = flag;
    }
    bool Read(uint64_t position, unsigned count, float* const* channels) override
    {
        // The index is zero-based and refused calls count too: refuseReadCall = 2 refuses the
        // third read, -1 matches none. A block reaching past the end is refused whole.
        if (reads++ == refuseReadCall || position + count > GetLength())
            return false;
        for (size_t c = 0; c < audio.size(); ++c)
            std::copy_n(audio[c].begin() + static_cast<long>(position), count, channels[c]);
        return true;
    }
    bool Write(uint64_t position, unsigned count, const float* const* channels) override
    {
        if (writes++ == refuseWriteCall || position + count > GetLength())
            return false;
        firstWritten = std::min(firstWritten, position);
        // Both ends are inclusive: 50 samples written at 100 leave 100 and 149.
        lastWritten = std::max(lastWritten, position + count - 1);
        for (size_t c = 0; c < audio.size(); ++c)
            std::copy_n(channels[c], count, audio[c].begin() + static_cast<long>(position));
        return true;
    }
    bool IsCancelled() override
    {
        // With cancelAtProgressCall = 2 this turns true once three reports are in.
        return cancelAtProgressCall >= 0 && static_cast<int>(progress.size()) > cancelAtProgressCall;
    }
    void SetProgress(double fraction, unsigned) override { progress.push_back(fraction); }
    void SetMessage(const String& text) override { messages.emplace_back(text.CString()); }
    bool HasSideData() override { return static_cast<bool>(sideData); }
    void GetSideData(DSP::MultichannelBuffer& out, uint64_t position, unsigned count) override
    {
        if (sideData)
            sideData(out, position, count);
    }
};

}  // namespace DSPTest
