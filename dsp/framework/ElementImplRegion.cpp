// The offline region rendering of ElementImpl: splitting a region into pieces, their source
// ranges, and the render of each piece through RegionRenderer.

#include <algorithm>
#include <cmath>
#include <vector>

#include "dsp/framework/ElementImpl.h"
#include "dsp/framework/RegionRenderSource.h"
#include "dsp/framework/RegionRenderer.h"

namespace DSP {

bool ElementImpl::ProcessRegion(RegionRenderSource& source, int argument)
{
    // Held for the whole render: the render runs the element's own filter state, adapters,
    // stream markers and render position, which a real-time block of the same element would
    // share and corrupt in between. The host's real-time processing of this element waits until
    // the render ends. The lock is recursive, so a source whose reads, writes or progress calls
    // come back into the element or its host on this thread keeps working.
    Atomic::CriticalSection::ScopedLock lock(host_->GetProcessingLock());
    FlushCommands();
    int blockSize = 0;
    bool flag = false;
    GetRegionBlockOptions(blockSize, flag);
    source.SetBlockOptions(blockSize, flag);
    if (ShouldProcess())
        resetFlag_ = false;

    const bool result = DoProcessRegion(source, argument);

    renderPosition_ = {};
    streamStart_ = {};
    streamEnd_ = {};
    return result;
}

void ElementImpl::GetRegionBlockOptions(int& blockSize, bool& flag)
{
    blockSize = 32;
    flag = true;
}

uint64_t ElementImpl::GetRegionPadding()
{
    const double twoSeconds = 2.0 * static_cast<double>(sampleRate_);
    const uint64_t samples = twoSeconds > 0.0 ? static_cast<uint64_t>(std::min(twoSeconds, 1.0e18)) : 0;
    return GetLatency(kDSPSide) + samples;
}

bool ElementImpl::DoProcessRegion(RegionRenderSource& source, int argument)
{
    Region::TimeRange selection;
    unsigned count = 0;
    source.GetSelection(selection, count, argument);
    if (count == 0)
        return true;
    const std::shared_ptr<Region> region = source.GetRegion();
    if (region == nullptr || !region->HasPolygons())
        return false;

    const std::vector<std::shared_ptr<Region>> pieces = Region::Build(*region, GetRegionPadding());
    // A piece that cannot be rendered fails the region before any piece is written, so that a
    // refused render leaves the source as it was.
    const RegionSplitterFactory* splitters = host_->GetRegionSplitters();
    for (const auto& piece : pieces) {
        if (!RegionRenderer::IsModeAvailable(RegionRenderer::ChooseMode(*piece, sampleRate_, ModifiesAudio()),
                                             splitters))
            return false;
    }

    const double latency = GetLatency(kDSPSide);
    std::vector<double> starts(pieces.size() + 1, 0.0);
    for (size_t i = 0; i < pieces.size(); ++i)
        starts[i + 1] = starts[i] + static_cast<double>(pieces[i]->GetLength());
    const double total = latency * static_cast<double>(pieces.size()) + starts[pieces.size()];

    for (size_t u = 0; u < pieces.size(); ++u) {
        if (u > 0) {
            if (ResetsBetweenRegions())
                Reset();
            else
                ResetAdapters();
        }
        const auto at = [&](size_t i) {
            return total > 0.0 ? (starts[i] + latency * static_cast<double>(i)) / total
                               : static_cast<double>(i) / static_cast<double>(pieces.size());
        };
        const String label =
            pieces.size() == 1
                ? String("")
                : String(" (region %1/%2)").Arg(static_cast<uint32_t>(u + 1)).Arg(static_cast<uint32_t>(pieces.size()));
        if (!RenderRegion(source, *pieces[u], at(u), at(u + 1), label))
            return false;
    }
    return true;
}

void ElementImpl::GetRegionRange(Region::TimeRange& out, const Region& region, uint64_t sourceLength)
{
    out = RegionRenderer::PaddedRange(region, sampleRate_, sourceLength);
}

void ElementImpl::GetRegionRanges(std::vector<Region::TimeRange>& results, const Region& region, uint64_t sourceLength)
{
    results.clear();
    for (const auto& piece : Region::Build(region, GetRegionPadding())) {
        Region::TimeRange range;
        GetRegionRange(range, *piece, sourceLength);
        results.push_back(range);
    }
}

bool ElementImpl::RenderRegion(RegionRenderSource& source, const Region& region, double progressStart,
                               double progressEnd, const String& label)
{
    return RegionRenderer(*this).Render(source, region, progressStart, progressEnd, label);
}

}  // namespace DSP
