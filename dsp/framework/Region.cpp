/*
 * Stores a selection as edge loops plus polygons that refer to those loops by index, and answers
 * shape questions for the renderer. Loops go in before the polygons that name them, and loops are
 * only ever appended, so an index stays valid. The members x_ and y_ cache the extents of the
 * outer loops: AddPolygon, Read and Build recompute them, Offset shifts them and Clone copies
 * them, so new code that touches polygons or vertices has to keep them in step. Write and Read
 * mirror each other field by field, and Build regroups polygons into separate regions for distant
 * stretches of time.
 */
#include "dsp/framework/Region.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <map>
#include <utility>

#include "QxBase/Util/Exception.h"

namespace DSP {

namespace {

// Sample positions far beyond any recording, but small enough that sums and differences of two
// of them stay inside int64.
constexpr double kSampleLimit = 4611686018427387904.0;  // 2^62

// Converting a NaN or an out-of-range double to an integer is undefined, so both cases are settled
// before the cast. NaN needs its own test because std::clamp would hand it back unchanged.
int64_t ClampToSamples(double value)
{
    if (std::isnan(value))
        return 0;
    return static_cast<int64_t>(std::clamp(value, -kSampleLimit, kSampleLimit));
}

bool IsFinite(const Region::EdgeLoop& loop)
{
    return std::all_of(loop.begin(), loop.end(),
                       [](const Region::Vertex& v) { return std::isfinite(v.x) && std::isfinite(v.y); });
}

}  // namespace

void Region::GetBounds(TimeRange& time, FrequencyRange& frequency) const
{
    time = GetTimeRange();
    frequency = GetFrequencyRange();
}

Region::TimeRange Region::GetTimeRange() const
{
    // Rounds inwards, so only samples that lie inside the extent count: 10.2 to 20.7 gives 11 to
    // 20, ten samples. An extent between two samples, such as 10.2 to 10.8, gives first 11 and
    // last 10, which TimeRange also treats as empty although it is not the default (1, 0).
    if (x_.IsEmpty())
        return {};
    const int64_t first = std::max<int64_t>(ClampToSamples(std::ceil(x_.min)), 0);
    const int64_t last = ClampToSamples(std::floor(x_.max));
    // Wholly before the first sample: nothing of it can be rendered.
    if (last < 0)
        return {};
    return {static_cast<uint64_t>(first), static_cast<uint64_t>(last)};
}

Region::FrequencyRange Region::GetFrequencyRange() const
{
    // Without polygons this is the empty extent's (1, 0), the same values as a default
    // FrequencyRange.
    return {static_cast<float>(y_.min), static_cast<float>(y_.max)};
}

bool Region::CoversAllFrequencies(float sampleRate) const
{
    if (!IsSingleRectangle())
        return false;
    const float half = sampleRate / 2.0f;
    // Written as a negation so that a NaN rate lands here together with a negative one.
    if (!(half >= 0.0f))
        return true;
    // A rectangle may overshoot the band: at 48000 Hz, one from -100 to 30000 Hz still covers
    // everything. IsFullBandUnion, by contrast, wants exact edges.
    return y_.min <= y_.max && y_.min <= 0.0 && y_.max >= half;
}

bool Region::IsFullBandUnion(float sampleRate) const
{
    const double half = sampleRate / 2.0f;
    // A region without polygons passes, as no polygon fails the test. The extent is taken per
    // polygon because the cached y_ would hide one that covers less than the others.
    for (unsigned p = 0; p < polygons_.size(); ++p) {
        if (!IsEdgeLoopRectangle(p))
            return false;
        const Extent y = LoopExtentY(polygons_[p].outerLoop);
        if (y.min != 0.0 || y.max != half)
            return false;
    }
    return true;
}

void Region::Offset(int64_t dxSamples, float dyHz)
{
    const double dx = static_cast<double>(dxSamples);
    const double dy = dyHz;
    for (EdgeLoop& loop : edgeLoops_) {
        for (Vertex& v : loop) {
            v.x += dx;
            v.y += dy;
        }
    }
    // The outermost vertices got the same addition, so shifting the cache matches a recomputation
    // without another pass over the loops. An empty extent stays at (1, 0), which
    // GetFrequencyRange passes on to callers.
    if (!x_.IsEmpty()) {
        x_.min += dx;
        x_.max += dx;
    }
    if (!y_.IsEmpty()) {
        y_.min += dy;
        y_.max += dy;
    }
}

bool Region::IsSingleRectangle() const
{
    // The loop count matters too: a second loop disqualifies the region even if no polygon uses
    // it.
    return polygons_.size() == 1 && edgeLoops_.size() == 1 && IsEdgeLoopRectangle(0);
}

bool Region::Equals(const Region& other) const
{
    // Compares exactly and in order, so the same shapes added in a different order are unequal.
    // The header fields take no part, and the extents need no check because they follow from the
    // polygons and loops.
    return fadeMs_ == other.fadeMs_ && polygons_ == other.polygons_ && edgeLoops_ == other.edgeLoops_;
}

std::shared_ptr<Region> Region::Clone() const
{
    // The class is noncopyable, so each field is copied by hand; a new member must be added here
    // or clones lose it.
    auto copy = std::make_shared<Region>();
    copy->header_ = header_;
    copy->headerFlag_ = headerFlag_;
    copy->polygons_ = polygons_;
    copy->edgeLoops_ = edgeLoops_;
    copy->x_ = x_;
    copy->y_ = y_;
    copy->fadeMs_ = fadeMs_;
    return copy;
}

bool Region::Write(Util::DataStream& stream) const
{
    try {
        // The order and widths here are what Read expects. A lone rectangle takes 109 bytes: 13 up
        // to the loop count, 4 for the vertex count, 80 for five vertices, 4 for the polygon count
        // and 8 for the polygon. The extents are left out because Read derives them.
        stream.Insert(kMagic);
        stream.Insert(headerFlag_);
        stream.Insert(fadeMs_);
        stream.Insert(static_cast<uint32_t>(edgeLoops_.size()));
        for (const EdgeLoop& loop : edgeLoops_) {
            stream.Insert(static_cast<uint32_t>(loop.size()));
            for (const Vertex& v : loop) {
                stream.Insert(v.x);
                stream.Insert(v.y);
            }
        }
        stream.Insert(static_cast<uint32_t>(polygons_.size()));
        for (const Polygon& polygon : polygons_) {
            stream.Insert(static_cast<uint32_t>(polygon.outerLoop));
            stream.Insert(static_cast<uint32_t>(polygon.holes.size()));
            for (unsigned hole : polygon.holes)
                stream.Insert(static_cast<uint32_t>(hole));
        }
    } catch (const Util::Exception::DataStreamIO&) {
        return false;
    }
    return true;
}

void Region::Print() const
{
    std::printf("PolyRegion: ");
    for (size_t p = 0; p < polygons_.size(); ++p) {
        // Text goes out without a newline, hence the flush at the end. Coordinates are printed as
        // hexadecimal floats, which show the exact double.
        std::printf("\tPoly %d edgeloops: %d", static_cast<int>(p), static_cast<int>(polygons_[p].outerLoop));
        for (unsigned hole : polygons_[p].holes)
            std::printf(",%d", static_cast<int>(hole));
    }
    for (size_t l = 0; l < edgeLoops_.size(); ++l) {
        std::printf("\t edge loop %d vertices: ", static_cast<int>(l));
        for (size_t v = 0; v < edgeLoops_[l].size(); ++v)
            std::printf(v == 0 ? "%a,%a" : " %a,%a", edgeLoops_[l][v].x, edgeLoops_[l][v].y);
    }
    std::fflush(stdout);
}

Util::Result<std::shared_ptr<Region>, String> Region::Read(Util::DataStream& stream)
{
    // Remembered so that a refusal can rewind, leaving the caller free to try the same bytes as
    // something else.
    const uint32_t start = stream.Position();
    const auto fail = [&](const char* why) -> Util::Result<std::shared_ptr<Region>, String> {
        stream.Seek(start);
        return String(why);
    };
    // Each entry of a count takes at least `width` bytes, so a count that the bytes left cannot
    // hold is damage, found before anything is reserved for it.
    const auto fits = [&](uint32_t count, uint64_t width) { return uint64_t{count} * width <= stream.BytesLeft(); };

    try {
        // Magic 4, flag 1, fade 4 and loop count 4 make the 13 bytes read without further checks.
        if (stream.BytesLeft() < 13)
            return fail("Region record is truncated");
        if (stream.ExtractUInt() != kMagic)
            return fail("Not a region record");
        auto region = std::make_shared<Region>();
        region->headerFlag_ = stream.ExtractUChar();
        region->fadeMs_ = stream.ExtractFloat();

        const uint32_t loopCount = stream.ExtractUInt();
        if (!fits(loopCount, 4))
            return fail("Region edge-loop count exceeds the record");
        region->edgeLoops_.reserve(loopCount);
        for (uint32_t l = 0; l < loopCount; ++l) {
            // The loop count was checked against the minimum size only; the vertices of earlier
            // loops may have used up the bytes since.
            if (stream.BytesLeft() < 4)
                return fail("Region record is truncated");
            const uint32_t vertexCount = stream.ExtractUInt();
            // A vertex is two doubles, 16 bytes. The product is formed in 64 bits: a count of
            // 0x10000000 would wrap to 0 in 32 bits and pass.
            if (!fits(vertexCount, 16))
                return fail("Region vertex count exceeds the record");
            EdgeLoop loop(vertexCount);
            for (Vertex& v : loop) {
                v.x = stream.ExtractDouble();
                v.y = stream.ExtractDouble();
            }
            if (!IsFinite(loop))
                return fail("Region vertex is not a finite number");
            region->edgeLoops_.push_back(std::move(loop));
        }

        if (stream.BytesLeft() < 4)
            return fail("Region record is truncated");
        const uint32_t polygonCount = stream.ExtractUInt();
        if (!fits(polygonCount, 8))
            return fail("Region polygon count exceeds the record");
        region->polygons_.reserve(polygonCount);
        for (uint32_t p = 0; p < polygonCount; ++p) {
            if (stream.BytesLeft() < 8)
                return fail("Region record is truncated");
            Polygon polygon;
            polygon.outerLoop = stream.ExtractUInt();
            const uint32_t holeCount = stream.ExtractUInt();
            if (!fits(holeCount, 4))
                return fail("Region hole count exceeds the record");
            polygon.holes.resize(holeCount);
            for (unsigned& hole : polygon.holes) {
                hole = stream.ExtractUInt();
                if (hole >= loopCount)
                    return fail("Region hole refers to a missing edge loop");
            }
            // An outer loop needs a vertex because RecomputeExtents merges its extent without
            // testing for emptiness. A hole only has to exist.
            if (polygon.outerLoop >= loopCount || region->edgeLoops_[polygon.outerLoop].empty())
                return fail("Region polygon refers to a missing edge loop");
            region->polygons_.push_back(std::move(polygon));
        }
        region->RecomputeExtents();
        return region;
    } catch (const Util::Exception::DataStreamIO&) {
        // The checks above leave no read past the end; a stream of another kind may still refuse.
        return fail("Region record is truncated");
    }
}

bool Region::AddEdgeLoop(EdgeLoop loop, unsigned* index)
{
    if (!IsFinite(loop))
        return false;
    // The extents stay as they are: a loop counts towards them once a polygon names it as its
    // outer loop.
    edgeLoops_.push_back(std::move(loop));
    if (index != nullptr)
        *index = static_cast<unsigned>(edgeLoops_.size() - 1);
    return true;
}

bool Region::AddPolygon(unsigned outerLoop, std::vector<unsigned> holes)
{
    // All checks come before the first change, so a refused polygon leaves the region untouched.
    if (outerLoop >= edgeLoops_.size() || edgeLoops_[outerLoop].empty())
        return false;
    for (unsigned hole : holes) {
        if (hole >= edgeLoops_.size())
            return false;
    }
    polygons_.push_back({outerLoop, std::move(holes)});
    RecomputeExtents();
    return true;
}

void Region::AddRectangle(double x0, double x1, double y0, double y1)
{
    unsigned loop = 0;
    // Each side changes one coordinate and the first corner is repeated, which is the form
    // IsEdgeLoopRectangle recognises. Corners may come in either order, since extents take the
    // minimum and maximum. A non-finite corner adds nothing, so MakeRectangle then returns a
    // region without polygons, not null.
    if (AddEdgeLoop({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}}, &loop))
        AddPolygon(loop);
}

std::shared_ptr<Region> Region::MakeRectangle(double x0, double x1, double y0, double y1, float fadeMs)
{
    auto region = std::make_shared<Region>();
    region->AddRectangle(x0, x1, y0, y1);
    region->SetFadeMs(fadeMs);
    return region;
}

bool Region::IsEdgeLoopRectangle(unsigned polygon) const
{
    if (polygon >= polygons_.size())
        return false;
    const Polygon& p = polygons_[polygon];
    if (!p.holes.empty() || p.outerLoop >= edgeLoops_.size())
        return false;
    const EdgeLoop& loop = edgeLoops_[p.outerLoop];
    if (loop.size() != 5 || loop[4] != loop[0])
        return false;
    for (size_t i = 0; i < 4; ++i) {
        const Vertex& a = loop[i];
        const Vertex& b = loop[i + 1];
        // A side is aligned when one coordinate is exactly equal at both ends; there is no
        // tolerance, and a side of zero length passes.
        if (a.x != b.x && a.y != b.y)
            return false;
    }
    return true;
}

Region::Extent Region::LoopExtentX(unsigned loop) const
{
    Extent e;
    for (const Vertex& v : edgeLoops_[loop]) {
        // The first vertex replaces the empty (1, 0) instead of merging with it; otherwise a loop
        // from 5 to 9 would report a minimum of 1. The index is not checked here, so callers pass
        // one that exists.
        if (e.IsEmpty()) {
            e = {v.x, v.x};
        } else {
            e.min = std::min(e.min, v.x);
            e.max = std::max(e.max, v.x);
        }
    }
    return e;
}

Region::Extent Region::LoopExtentY(unsigned loop) const
{
    Extent e;
    for (const Vertex& v : edgeLoops_[loop]) {
        if (e.IsEmpty()) {
            e = {v.y, v.y};
        } else {
            e.min = std::min(e.min, v.y);
            e.max = std::max(e.max, v.y);
        }
    }
    return e;
}

void Region::RecomputeExtents()
{
    x_ = {};
    y_ = {};
    for (const Polygon& p : polygons_) {
        const Extent x = LoopExtentX(p.outerLoop);
        const Extent y = LoopExtentY(p.outerLoop);
        // The first polygon replaces the empty extent for the same reason as in LoopExtentX. Holes
        // are ignored, so they never shrink or widen the bounds.
        x_ = x_.IsEmpty() ? x : Extent{std::min(x_.min, x.min), std::max(x_.max, x.max)};
        y_ = y_.IsEmpty() ? y : Extent{std::min(y_.min, y.min), std::max(y_.max, y.max)};
    }
}

std::vector<std::shared_ptr<Region>> Region::Build(const Region& region, uint64_t gap)
{
    struct Entry {
        unsigned polygon;
        int64_t start;
        int64_t end;
    };
    std::vector<Entry> entries;
    entries.reserve(region.polygons_.size());
    for (unsigned p = 0; p < region.polygons_.size(); ++p) {
        const Extent x = region.LoopExtentX(region.polygons_[p].outerLoop);
        entries.push_back({p, ClampToSamples(std::ceil(x.min)), ClampToSamples(std::floor(x.max))});
    }
    // Sorting by start lets one pass form the groups; the stable sort keeps polygons with equal
    // starts in their original order.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.start < b.start; });

    std::vector<std::shared_ptr<Region>> pieces;
    std::shared_ptr<Region> piece;
    std::map<unsigned, unsigned> renumbered;
    int64_t groupEnd = 0;
    const auto loopIn = [&](unsigned oldLoop) {
        // Maps a loop's index in the source to its index in the current piece, so a loop used
        // twice is copied once. The size is read before the push, which makes it the new loop's
        // position. Unused loops stay behind, so a piece holding one rectangle can pass
        // IsSingleRectangle.
        const auto [it, added] = renumbered.try_emplace(oldLoop, static_cast<unsigned>(piece->edgeLoops_.size()));
        if (added)
            piece->edgeLoops_.push_back(region.edgeLoops_[oldLoop]);
        return it->second;
    };
    // With a gap of 10, polygons at 0-100, 20-30, 105-120 and 200-210 give two pieces: 105 is 5
    // past the end at 100 and joins, 200 is 80 past 120 and starts anew. A distance of exactly the
    // gap joins. The start must exceed the group's end before the subtraction is cast, as a
    // negative difference would become a huge unsigned one.
    for (const Entry& entry : entries) {
        // Measured from the farthest end of the group, not the last entry's: a short polygon
        // inside a long one must not close the long one's piece.
        const bool apart =
            piece != nullptr && entry.start > groupEnd && static_cast<uint64_t>(entry.start - groupEnd) > gap;
        if (piece == nullptr || apart) {
            piece = std::make_shared<Region>();
            piece->fadeMs_ = region.fadeMs_;
            pieces.push_back(piece);
            // Indices begin at 0 again in each piece, so the old mapping would point at loops the
            // new piece lacks.
            renumbered.clear();
            groupEnd = entry.end;
        } else {
            groupEnd = std::max(groupEnd, entry.end);
        }
        const Polygon& old = region.polygons_[entry.polygon];
        Polygon polygon;
        polygon.outerLoop = loopIn(old.outerLoop);
        for (unsigned hole : old.holes)
            polygon.holes.push_back(loopIn(hole));
        piece->polygons_.push_back(std::move(polygon));
    }
    // Polygons were pushed directly, bypassing AddPolygon, so the extents are still empty until
    // this pass.
    for (const auto& p : pieces)
        p->RecomputeExtents();
    return pieces;
}

float Region::ComputeCrossfadeLength(float sampleRate) const
{
    // Here b exceeds 1 for a polygon shorter than 0.8 seconds and a exceeds 1 for one narrower
    // than 640 Hz; the shortest and the narrowest may be different polygons. At 48000 Hz, 4800
    // samples by 100 Hz gives b = 8 and a = 6.4, so 0.05 x 6.4 / 8 = 0.04 seconds. Without
    // polygons the result is 0.05.
    double a = 1.0;
    double b = 1.0;
    for (const Polygon& p : polygons_) {
        const Extent x = LoopExtentX(p.outerLoop);
        const Extent y = LoopExtentY(p.outerLoop);
        b = std::max(b, 0.8 * sampleRate / (x.max - x.min));
        a = std::max(a, 32.0 / ((y.max - y.min) * 0.05));
    }
    const double seconds = 0.05 * a / b;
    // A polygon without width and another without height leave inf / inf; the shortest fade
    // fits a region that has no duration.
    if (std::isnan(seconds))
        return 0.001f;
    // Zero width alone makes b infinite and the result 0, raised to 0.001; zero height alone makes
    // it infinite, cut to 2. The bounds also limit the transform size that RegionRenderer derives
    // from this.
    return static_cast<float>(std::clamp(seconds, 0.001, 2.0));
}

}  // namespace DSP
