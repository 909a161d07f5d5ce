// Scanning a region along x: which frequencies its polygons cover at one time position.

#include <algorithm>

#include "dsp/framework/Region.h"

namespace DSP {

Region::EdgeTable Region::BuildEdgeTable(const Region& region)
{
    EdgeTable table;
    const std::vector<EdgeLoop>& loops = region.GetEdgeLoops();
    for (const Polygon& polygon : region.GetPolygons()) {
        std::vector<EdgeTable::Edge>& edges = table.polygons.emplace_back();
        std::vector<unsigned> members{polygon.outerLoop};
        members.insert(members.end(), polygon.holes.begin(), polygon.holes.end());
        for (unsigned index : members) {
            if (index >= loops.size())
                continue;
            const EdgeLoop& loop = loops[index];
            const size_t n = loop.size();
            for (size_t i = 0; i + 1 < n; ++i)
                edges.push_back({loop[i].x, loop[i].y, loop[i + 1].x, loop[i + 1].y});
            // A loop that does not repeat its first vertex is closed all the same.
            if (n > 2 && !(loop.front() == loop.back()))
                edges.push_back({loop.back().x, loop.back().y, loop.front().x, loop.front().y});
        }
    }
    return table;
}

void Region::ScanIntervals(double x, EdgeTable& scan, std::vector<Interval>& intervals)
{
    intervals.clear();
    std::vector<double>& crossings = scan.crossings;
    for (const std::vector<EdgeTable::Edge>& edges : scan.polygons) {
        crossings.clear();
        for (const EdgeTable::Edge& e : edges) {
            const bool rising = e.x0 <= x && x < e.x1;
            const bool falling = e.x1 <= x && x < e.x0;
            if (rising || falling)
                crossings.push_back(e.y0 + (x - e.x0) * (e.y1 - e.y0) / (e.x1 - e.x0));
        }
        // Even-odd: inside between the first and second crossing, the third and fourth, ...;
        // a hole's edges fall between its polygon's and cut it out.
        std::sort(crossings.begin(), crossings.end());
        for (size_t i = 0; i + 1 < crossings.size(); i += 2)
            intervals.push_back({crossings[i], crossings[i + 1]});
    }
    std::sort(intervals.begin(), intervals.end(), [](const Interval& a, const Interval& b) { return a.low < b.low; });
    size_t kept = 0;
    for (size_t i = 0; i < intervals.size(); ++i) {
        if (kept > 0 && intervals[i].low <= intervals[kept - 1].high)
            intervals[kept - 1].high = std::max(intervals[kept - 1].high, intervals[i].high);
        else
            intervals[kept++] = intervals[i];
    }
    intervals.resize(kept);
}

}  // namespace DSP
