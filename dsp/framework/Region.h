#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <boost/noncopyable.hpp>

#include "QxBase/Util/DataStream.h"
#include "QxBase/Util/Result.h"
#include "QxBase/Util/String.h"

namespace DSP {

// A selection in the time-frequency plane: polygons with optional holes, x in samples and y in Hz,
// plus the length of the time fades at its edges. Offline rendering reads it to decide which
// source samples change and how (RegionRenderer).
//
// Regions are built and read on whatever thread renders; they carry no lock.
class Region : private boost::noncopyable {
public:
    struct Vertex {
        double x;
        double y;
        bool operator==(const Vertex&) const = default;
    };
    // A closed polyline; a rectangle repeats its first vertex at the end.
    using EdgeLoop = std::vector<Vertex>;
    struct Polygon {
        unsigned outerLoop = 0;
        std::vector<unsigned> holes;
        bool operator==(const Polygon&) const = default;
    };
    // Inclusive sample positions; empty is (1, 0).
    struct TimeRange {
        uint64_t first = 1;
        uint64_t last = 0;
        bool IsEmpty() const { return last < first; }
        uint64_t Length() const { return IsEmpty() ? 0 : last - first + 1; }
        bool operator==(const TimeRange&) const = default;
    };
    struct FrequencyRange {
        float min = 1.0f;
        float max = 0.0f;
        bool operator==(const FrequencyRange&) const = default;
    };

    // The first four bytes of every serialised region.
    static constexpr uint32_t kMagic = 0x00A7EA00;

    Region() = default;
    virtual void GetBounds(TimeRange& time, FrequencyRange& frequency) const;
    virtual ~Region() = default;
    // Whole samples inside the outer loops' x extent, never before sample 0.
    virtual TimeRange GetTimeRange() const;
    virtual FrequencyRange GetFrequencyRange() const;
    virtual uint64_t GetLength() const { return GetTimeRange().Length(); }
    // A single rectangle spanning 0 Hz to half the rate (any such rectangle when the half rate is
    // not a usable number).
    virtual bool CoversAllFrequencies(float sampleRate) const;
    // Every polygon a rectangle from exactly 0 Hz to half the rate.
    virtual bool IsFullBandUnion(float sampleRate) const;
    virtual float GetFadeMs() const { return fadeMs_; }
    virtual void SetFadeMs(float fadeMs) { fadeMs_ = fadeMs; }
    // Moves every vertex (and the extents, unless empty).
    virtual void Offset(int64_t dxSamples, float dyHz);
    virtual bool HasPolygons() const { return !polygons_.empty(); }
    // One polygon, one edge loop, and that polygon a rectangle.
    virtual bool IsSingleRectangle() const;
    // Same fade, polygons and vertices.
    virtual bool Equals(const Region& other) const;
    virtual std::shared_ptr<Region> Clone() const;
    // False when the stream reports an I/O failure; what was written before it stays written.
    virtual bool Write(Util::DataStream& stream) const;
    // The text form on stdout, for diagnosis.
    virtual void Print() const;

    // Reads what Write wrote. Every count and length is checked against the bytes left and every
    // index against the loops read, so a damaged record is refused before anything is allocated
    // for it; the stream is then back where it was.
    static Util::Result<std::shared_ptr<Region>, String> Read(Util::DataStream& stream);

    // Building. A loop with a non-finite coordinate is refused (answers false).
    bool AddEdgeLoop(EdgeLoop loop, unsigned* index = nullptr);
    // The loops must exist and the outer loop must have a vertex; answers false otherwise.
    bool AddPolygon(unsigned outerLoop, std::vector<unsigned> holes = {});
    // A closed axis-aligned rectangle as one polygon.
    void AddRectangle(double x0, double x1, double y0, double y1);
    static std::shared_ptr<Region> MakeRectangle(double x0, double x1, double y0, double y1, float fadeMs = 0.0f);

    const std::vector<Polygon>& GetPolygons() const { return polygons_; }
    const std::vector<EdgeLoop>& GetEdgeLoops() const { return edgeLoops_; }

    // No holes, and an outer loop of five vertices, the last equal to the first, with
    // axis-aligned sides.
    bool IsEdgeLoopRectangle(unsigned polygon) const;

    // Splits the region into pieces that lie at least `gap` samples apart, in time order. A piece
    // takes every polygon whose x extent starts within `gap` of the farthest end seen in its
    // group, so overlapping polygons always share a piece.
    static std::vector<std::shared_ptr<Region>> Build(const Region& region, uint64_t gap);

    // The edges of every polygon's loops, prepared for scanning the region along x.
    struct EdgeTable {
        struct Edge {
            double x0, y0, x1, y1;
        };
        // Per polygon, the edges of its outer loop and its holes together.
        std::vector<std::vector<Edge>> polygons;
        // Scratch of ScanIntervals, kept so that a scan allocates only until it has seen the most
        // crossings.
        std::vector<double> crossings;
    };
    // A y interval in Hz, low <= high.
    struct Interval {
        double low;
        double high;
        bool operator==(const Interval&) const = default;
    };
    // [any-thread] The scan state of the region's polygons.
    static EdgeTable BuildEdgeTable(const Region& region);
    // [any-thread] The y intervals that the polygons cover at x (holes excluded), ascending and
    // merged where they touch. An edge counts from its smaller x up to, not including, its
    // larger one, so a vertical line through a vertex crosses the loop once per side.
    static void ScanIntervals(double x, EdgeTable& scan, std::vector<Interval>& intervals);

    // Seconds of the filterbank crossfade: short for short regions, long for narrow bands, in
    // [0.001, 2].
    float ComputeCrossfadeLength(float sampleRate) const;

private:
    struct Extent {
        double min = 1.0;
        double max = 0.0;
        bool IsEmpty() const { return !(min <= max); }
    };

    Extent LoopExtentX(unsigned loop) const;
    Extent LoopExtentY(unsigned loop) const;
    void RecomputeExtents();

    int header_ = 0;
    uint8_t headerFlag_ = 0;
    std::vector<Polygon> polygons_;
    std::vector<EdgeLoop> edgeLoops_;
    Extent x_;
    Extent y_;
    float fadeMs_ = 0.0f;
};

}  // namespace DSP
