/*
 * Exercises the region type, whose polygons lie over sample time and frequency: its extents, shape
 * tests, byte record, text form, splitting and scanning. Edge loops are added first and yield an
 * index, and polygons then name their outer loop and holes by such indices. Reading and splitting
 * must keep those indices pointing at existing loops. The helpers at the top build a small
 * triangle and turn a region into bytes, and the reading tests damage or cut those bytes.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "QxBase/Util/ByteStream.h"
#include "QxBase/Util/Exception.h"
#include "dsp/framework/Region.h"

namespace {

using DSP::Region;
using Range = Region::TimeRange;

// A triangle: a polygon that is not a rectangle.
std::shared_ptr<Region> Triangle(double x0, double x1, double y0, double y1)
{
    // The right angle sits at (x0, y0) and the height shrinks linearly from y1 - y0 at x0 to
    // nothing at x1. The last vertex repeats the first, which closes the loop.
    auto region = std::make_shared<Region>();
    unsigned loop = 0;
    // A fatal assertion returns without a value and so cannot be used in a function that returns
    // something.
    EXPECT_TRUE(region->AddEdgeLoop({{x0, y0}, {x1, y0}, {x0, y1}, {x0, y0}}, &loop));
    EXPECT_TRUE(region->AddPolygon(loop));
    return region;
}

std::vector<uint8_t> Bytes(const Region& region)
{
    Util::ByteStream stream;
    EXPECT_TRUE(region.Write(stream));
    // Back to the first byte, so that the read below covers the whole record.
    stream.Seek(0);
    std::vector<uint8_t> bytes(stream.Size());
    stream.Read(stream.Size(), bytes.data());
    return bytes;
}

TEST(RegionTest, TimeRangeTakesWholeSamplesFromSampleZeroOn)
{
    struct Case {
        double x0, x1;
        Range expected;
        uint64_t length;
    };
    // The start is rounded up and the end down, after which negative times are cut off at 0. From
    // -3.5 to 10.2 that leaves 0 .. 10, eleven samples. Between 3.2 and 3.8 lies no whole sample,
    // so the start, 4, passes the end, 3, and the length is 0. Huge values are held at 2^62, which
    // keeps the length from overflowing.
    const Case cases[] = {
        {-3.5, 10.2, {0, 10}, 11},
        {2.0, 2.0, {2, 2}, 1},
        {3.2, 3.8, {4, 3}, 0},
        {-10.0, -5.0, {1, 0}, 0},
        {1e30, 2e30, {uint64_t{1} << 62, uint64_t{1} << 62}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x0);
        const auto region = Region::MakeRectangle(c.x0, c.x1, 0.0, 100.0);
        EXPECT_EQ(region->GetTimeRange(), c.expected);
        EXPECT_EQ(region->GetLength(), c.length);
    }
    Region empty;
    EXPECT_EQ(empty.GetTimeRange(), (Range{1, 0}));
    EXPECT_EQ(empty.GetLength(), 0u);
    EXPECT_EQ(empty.GetFrequencyRange(), (Region::FrequencyRange{1.0f, 0.0f}));
}

TEST(RegionTest, ShapeQueries)
{
    struct Case {
        const char* name;
        std::shared_ptr<Region> region;
        bool singleRectangle;
        bool coversAll;  // at 48 kHz
        // Stricter than coversAll in one respect: a rectangle from -5 to 30000 Hz covers the whole
        // band but does not count here. It is also wider, as it accepts several rectangles.
        bool fullBandUnion;
    };
    auto twoFullBand = Region::MakeRectangle(0, 100, 0, 24000);
    twoFullBand->AddRectangle(500, 600, 0, 24000);
    auto withHole = std::make_shared<Region>();
    unsigned outer = 0;
    unsigned hole = 0;
    withHole->AddEdgeLoop({{0, 0}, {100, 0}, {100, 24000}, {0, 24000}, {0, 0}}, &outer);
    withHole->AddEdgeLoop({{10, 10}, {20, 10}, {20, 20}, {10, 20}, {10, 10}}, &hole);
    withHole->AddPolygon(outer, {hole});
    auto open = std::make_shared<Region>();
    // The last vertex is {0, 1} and not {0, 0}, so the loop does not close and is not taken for a
    // rectangle.
    open->AddEdgeLoop({{0, 0}, {100, 0}, {100, 24000}, {0, 24000}, {0, 1}}, &outer);
    open->AddPolygon(outer);
    auto diamond = std::make_shared<Region>();
    // Five vertices, closed, and with the same bounding box as the full-band rectangle. The edges
    // themselves have to be examined to tell the two apart.
    diamond->AddEdgeLoop({{50, 0}, {100, 12000}, {50, 24000}, {0, 12000}, {50, 0}}, &outer);
    diamond->AddPolygon(outer);

    const Case cases[] = {
        {"full band", Region::MakeRectangle(0, 100, 0, 24000), true, true, true},
        {"beyond full band", Region::MakeRectangle(0, 100, -5, 30000), true, true, false},
        {"band", Region::MakeRectangle(0, 100, 100, 2000), true, false, false},
        {"top missing", Region::MakeRectangle(0, 100, 0, 23999), true, false, false},
        {"two full band", twoFullBand, false, false, true},
        {"with hole", withHole, false, false, false},
        {"not closed", open, false, false, false},
        {"diamond", diamond, false, false, false},
        {"triangle", Triangle(0, 100, 0, 24000), false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(c.region->HasPolygons());
        EXPECT_EQ(c.region->IsSingleRectangle(), c.singleRectangle);
        EXPECT_EQ(c.region->CoversAllFrequencies(48000.0f), c.coversAll);
        EXPECT_EQ(c.region->IsFullBandUnion(48000.0f), c.fullBandUnion);
    }
    // A half rate that is not a usable number leaves every single rectangle covering.
    const auto band = Region::MakeRectangle(0, 100, 100, 2000);
    EXPECT_TRUE(band->CoversAllFrequencies(-1.0f));
    EXPECT_TRUE(band->CoversAllFrequencies(std::numeric_limits<float>::quiet_NaN()));
    EXPECT_FALSE(Triangle(0, 100, 0, 24000)->CoversAllFrequencies(-1.0f));
    // The region has just loop 0. An index that names no loop is answered with false.
    EXPECT_FALSE(band->IsEdgeLoopRectangle(1));
    EXPECT_FALSE(Region().HasPolygons());
}

TEST(RegionTest, BuildingRefusesWhatCannotBeRendered)
{
    Region region;
    EXPECT_FALSE(region.AddEdgeLoop({{0, 0}, {std::nan(""), 1}}));
    EXPECT_FALSE(region.AddEdgeLoop({{0, 0}, {std::numeric_limits<double>::infinity(), 1}}));
    unsigned empty = 0;
    // A loop without vertices may be stored, but it cannot be an outer loop. As a hole it is
    // accepted, as the last line of this test shows.
    ASSERT_TRUE(region.AddEdgeLoop({}, &empty));
    EXPECT_FALSE(region.AddPolygon(empty));
    EXPECT_FALSE(region.AddPolygon(7));
    unsigned loop = 0;
    ASSERT_TRUE(region.AddEdgeLoop({{0, 0}, {1, 1}}, &loop));
    EXPECT_FALSE(region.AddPolygon(loop, {9}));
    // None of the refused calls left a polygon behind, not even the one with a valid outer loop
    // and a missing hole.
    EXPECT_FALSE(region.HasPolygons());
    EXPECT_TRUE(region.AddPolygon(loop, {empty}));
}

TEST(RegionTest, OffsetMovesVerticesAndExtents)
{
    auto region = Region::MakeRectangle(10, 20, 100, 200);
    // The first argument moves time and the second frequency: 10 .. 20 becomes 5 .. 15 and 100 ..
    // 200 becomes 150 .. 250. The extents and the vertices are checked separately because both
    // have to move.
    region->Offset(-5, 50.0f);
    EXPECT_EQ(region->GetTimeRange(), (Range{5, 15}));
    EXPECT_EQ(region->GetFrequencyRange(), (Region::FrequencyRange{150.0f, 250.0f}));
    EXPECT_TRUE(region->Equals(*Region::MakeRectangle(5, 15, 150, 250)));

    Region empty;
    // An empty region has no vertices to move, and its empty range must not be shifted into one
    // that looks occupied.
    empty.Offset(100, 100.0f);
    EXPECT_EQ(empty.GetTimeRange(), (Range{1, 0}));
}

TEST(RegionTest, EqualsAndClone)
{
    const auto region = Region::MakeRectangle(0, 100, 0, 1000, 5.0f);
    const auto clone = region->Clone();
    EXPECT_NE(clone.get(), region.get());
    EXPECT_TRUE(clone->Equals(*region));
    EXPECT_EQ(clone->GetTimeRange(), region->GetTimeRange());
    // Each of these pairs differs in a single respect: the fade, one time edge, or the height of
    // one vertex.
    EXPECT_FALSE(Region::MakeRectangle(0, 100, 0, 1000, 6.0f)->Equals(*region));
    EXPECT_FALSE(Region::MakeRectangle(0, 101, 0, 1000, 5.0f)->Equals(*region));
    EXPECT_FALSE(Triangle(0, 100, 0, 1000)->Equals(*Triangle(0, 100, 0, 1001)));
}

TEST(RegionTest, WritesTheRecordByteForByte)
{
    auto region = std::make_shared<Region>();
    region->SetFadeMs(2.0f);
    unsigned outer = 0;
    unsigned hole = 0;
    // Single-vertex loops keep the record short enough to write out by hand. Such a loop is still
    // valid as an outer loop.
    region->AddEdgeLoop({{1.0, 2.0}}, &outer);
    region->AddEdgeLoop({{-2.0, 0.5}}, &hole);
    region->AddPolygon(outer, {hole});
    // Numbers are stored low byte first, so 2.0f, which is 0x40000000, ends in 0x40. A loop takes
    // 4 bytes plus 16 for each vertex, and a polygon takes 8 plus 4 for each hole. That makes 13 +
    // 20 + 20 + 4 + 12 = 69 bytes.
    const std::vector<uint8_t> expected = {
        0x00, 0xEA, 0xA7, 0x00,                    // magic
        0x00,                                      // header flag
        0x00, 0x00, 0x00, 0x40,                    // fade 2.0f
        0x02, 0x00, 0x00, 0x00,                    // two edge loops
        0x01, 0x00, 0x00, 0x00,                    // one vertex
        0,    0,    0,    0,    0, 0, 0xF0, 0x3F,  // 1.0
        0,    0,    0,    0,    0, 0, 0x00, 0x40,  // 2.0
        0x01, 0x00, 0x00, 0x00,                    // one vertex
        0,    0,    0,    0,    0, 0, 0x00, 0xC0,  // -2.0
        0,    0,    0,    0,    0, 0, 0xE0, 0x3F,  // 0.5
        0x01, 0x00, 0x00, 0x00,                    // one polygon
        0x00, 0x00, 0x00, 0x00,                    // outer loop 0
        0x01, 0x00, 0x00, 0x00,                    // one hole
        0x01, 0x00, 0x00, 0x00,                    // hole loop 1
    };
    EXPECT_EQ(Bytes(*region), expected);

    // 17 bytes: 13 of header including a loop count of zero, then a polygon count of zero.
    const std::vector<uint8_t> empty = {0x00, 0xEA, 0xA7, 0x00, 0x00, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(Bytes(Region()), empty);
}

// Refuses every insert once `room` bytes have gone in.
class FullStream : public Util::ByteStream {
public:
    explicit FullStream(uint32_t room) : room_(room) {}
    using Util::ByteStream::Insert;
    // Each override passes its value's width on to Take. Declaring them would hide the other
    // overloads of the base class, which the using declaration brings back.
    ByteStream& Insert(unsigned int value) override
    {
        return Take(4, [&] { ByteStream::Insert(value); });
    }
    ByteStream& Insert(unsigned char value) override
    {
        return Take(1, [&] { ByteStream::Insert(value); });
    }
    ByteStream& Insert(float value) override
    {
        return Take(4, [&] { ByteStream::Insert(value); });
    }
    ByteStream& Insert(double value) override
    {
        return Take(8, [&] { ByteStream::Insert(value); });
    }

private:
    template <typename F>
    ByteStream& Take(uint32_t width, F insert)
    {
        // Checked before the insert, so a value goes in whole or not at all. Filling the room
        // exactly is allowed. The exception must not leave Region::Write, which has to turn it
        // into false.
        if (Size() + width > room_)
            throw Util::Exception::DataStreamIO("stream full");
        insert();
        return *this;
    }
    uint32_t room_;
};

TEST(RegionTest, WriteAnswersFalseWhenTheStreamFails)
{
    const auto region = Triangle(0, 100, 0, 1000);
    const uint32_t size = static_cast<uint32_t>(Bytes(*region).size());
    // The record is 93 bytes long. No room fails on the magic, 4 bytes on the flag after it, 13 on
    // the first vertex count, and 92 on the final hole count.
    for (uint32_t room : {0u, 4u, 13u, size - 1}) {
        SCOPED_TRACE(room);
        FullStream stream(room);
        EXPECT_FALSE(region->Write(stream));
    }
    FullStream roomy(size);
    EXPECT_TRUE(region->Write(roomy));
}

TEST(RegionTest, ReadGivesBackWhatWasWritten)
{
    auto region = std::make_shared<Region>();
    region->SetFadeMs(12.5f);
    unsigned outer = 0;
    unsigned hole = 0;
    region->AddEdgeLoop({{0, 0}, {1000, 0}, {1000, 5000}, {0, 5000}, {0, 0}}, &outer);
    region->AddEdgeLoop({{10, 10}, {20, 10}, {20, 20}, {10, 10}}, &hole);
    region->AddPolygon(outer, {hole});
    // Fractions of a sample have to survive the round trip, and they would be lost if times were
    // stored as whole samples.
    region->AddRectangle(3000.25, 4000.75, 100, 200);

    // The empty region is the shortest record and shows that reading does not insist on a loop or
    // a polygon.
    for (const auto& original : {region, std::make_shared<Region>()}) {
        Util::ByteStream stream;
        ASSERT_TRUE(original->Write(stream));
        stream.Insert(uint32_t{0xDEADBEEF});  // whatever follows the record stays for its reader
        stream.Seek(0);
        const auto read = Region::Read(stream);
        ASSERT_TRUE(read.IsOk());
        EXPECT_TRUE(read.Value()->Equals(*original));
        // The record holds vertices but no extents, so reading has to work these out again.
        EXPECT_EQ(read.Value()->GetTimeRange(), original->GetTimeRange());
        EXPECT_EQ(read.Value()->GetFrequencyRange(), original->GetFrequencyRange());
        EXPECT_EQ(stream.ExtractUInt(), 0xDEADBEEFu);
    }
}

// Gives the error text if the record was refused and nothing if it was accepted.
std::optional<std::string> ReadFailure(const std::vector<uint8_t>& bytes)
{
    Util::ByteStream stream(bytes.data(), static_cast<uint32_t>(bytes.size()));
    const auto result = Region::Read(stream);
    if (result.IsOk())
        return std::nullopt;
    EXPECT_EQ(stream.Position(), 0u);  // a refused record leaves the stream where it was
    // Copied into a string of its own, because the result that holds the text ends with this
    // function.
    return std::string(result.Error().CString());
}

TEST(RegionTest, ReadRefusesDamagedRecords)
{
    const std::vector<uint8_t> good = Bytes(*Triangle(0, 100, 0, 1000));
    // Overwrites bytes in a copy of the good record without changing its length, so just the
    // patched value is wrong.
    const auto patched = [&](size_t at, std::vector<uint8_t> with) {
        std::vector<uint8_t> bytes = good;
        std::copy(with.begin(), with.end(), bytes.begin() + static_cast<long>(at));
        return bytes;
    };
    // Layout of the triangle: 13 header bytes, loop (4 + 4 x 16), polygon count at 81, outer
    // index at 85, hole count at 89.
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    // With a loop count of 2 the polygon count, 1, is taken for a vertex count, and its 16 bytes
    // do not fit in the 8 that are left. A fifth vertex would likewise run from 81 past the end at
    // 93. A vertex count of 0x0FFFFFFF times 16 is 0xFFFFFFF0, so adding the read position would
    // wrap in 32 bits.
    const Case cases[] = {
        {"wrong magic", patched(0, {0x01})},
        {"huge loop count", patched(9, {0xFF, 0xFF, 0xFF, 0xFF})},
        {"loop count one too many", patched(9, {0x02})},
        {"huge vertex count", patched(13, {0xFF, 0xFF, 0xFF, 0x0F})},
        {"vertex count one too many", patched(13, {0x05})},
        {"not a number", patched(17, {0, 0, 0, 0, 0, 0, 0xF8, 0x7F})},
        {"huge polygon count", patched(81, {0xFF, 0xFF, 0xFF, 0xFF})},
        {"missing outer loop", patched(85, {0x01})},
        {"huge hole count", patched(89, {0xFF, 0xFF, 0xFF, 0x3F})},
        {"empty", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(ReadFailure(c.bytes).has_value());
    }
    EXPECT_FALSE(ReadFailure(good).has_value());

    // A hole that names a loop the record does not have.
    auto region = std::make_shared<Region>();
    unsigned loop = 0;
    region->AddEdgeLoop({{0, 0}, {1, 1}}, &loop);
    region->AddPolygon(loop, {loop});
    std::vector<uint8_t> bytes = Bytes(*region);
    // The last four bytes are the hole's loop index with its low byte first. This turns index 0
    // into 1 while the record holds one loop.
    bytes[bytes.size() - 4] = 0x01;
    EXPECT_TRUE(ReadFailure(bytes).has_value());
}

TEST(RegionTest, ReadRefusesEveryTruncation)
{
    auto region = Triangle(0, 100, 0, 1000);
    region->AddRectangle(200, 300, 0, 100);
    const std::vector<uint8_t> good = Bytes(*region);
    // Runs from no bytes at all to one byte short. The complete record is left out because that
    // one must be accepted.
    for (size_t size = 0; size < good.size(); ++size) {
        SCOPED_TRACE(size);
        EXPECT_TRUE(ReadFailure({good.begin(), good.begin() + static_cast<long>(size)}).has_value());
    }
}

TEST(RegionTest, ReadSurvivesRandomDamage)
{
    auto region = Triangle(0, 100, 0, 1000);
    region->AddRectangle(200, 300, 0, 100);
    const std::vector<uint8_t> good = Bytes(*region);
    // A fixed seed repeats the same damage on each run with the same standard library, so a
    // failure can be reproduced.
    std::mt19937 random(20261215);
    std::uniform_int_distribution<size_t> position(0, good.size() - 1);
    std::uniform_int_distribution<int> byte(0, 255);
    for (int round = 0; round < 4000; ++round) {
        std::vector<uint8_t> bytes = good;
        const int flips = 1 + round % 4;
        // A position may be drawn twice or receive the byte it already had, so some rounds can
        // leave the record intact. Both outcomes of Read are therefore acceptable below.
        for (int f = 0; f < flips; ++f)
            bytes[position(random)] = static_cast<uint8_t>(byte(random));
        // Every third round also cuts the record, to a length from 0 to one byte short.
        if (round % 3 == 0)
            bytes.resize(position(random));
        Util::ByteStream stream(bytes.data(), static_cast<uint32_t>(bytes.size()));
        const auto result = Region::Read(stream);
        if (!result.IsOk()) {
            EXPECT_EQ(stream.Position(), 0u);
            continue;
        }
        // What is accepted is whole: every index names a loop, and the queries stay defined.
        const Region& read = *result.Value();
        EXPECT_LE(stream.Position(), bytes.size());
        for (const auto& polygon : read.GetPolygons()) {
            ASSERT_LT(polygon.outerLoop, read.GetEdgeLoops().size());
            ASSERT_FALSE(read.GetEdgeLoops()[polygon.outerLoop].empty());
            for (unsigned hole : polygon.holes)
                ASSERT_LT(hole, read.GetEdgeLoops().size());
        }
        static_cast<void>(read.GetLength());
        static_cast<void>(read.ComputeCrossfadeLength(48000.0f));
        // The results are of no interest here. The calls just have to come back for whatever
        // vertices the damage produced.
        static_cast<void>(Region::Build(read, 100));
    }
}

TEST(RegionTest, PrintWritesTheTextForm)
{
    testing::internal::CaptureStdout();
    Region().Print();
    // The captured text is fetched before the comparison, so output from a failing check cannot
    // mix with it.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "PolyRegion: ");

    auto region = std::make_shared<Region>();
    unsigned outer = 0;
    unsigned hole = 0;
    region->AddEdgeLoop({{0.0, 1.0}, {2.0, 0.5}}, &outer);
    region->AddEdgeLoop({{1.0, 1.0}}, &hole);
    region->AddPolygon(outer, {hole});
    testing::internal::CaptureStdout();
    region->Print();
    // Coordinates appear as hexadecimal floating point, which loses no digits: 0x1p+1 is 2 and
    // 0x1p-1 is 0.5. The outer loop comes first in the list, followed by its hole.
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "PolyRegion: \tPoly 0 edgeloops: 0,1"
              "\t edge loop 0 vertices: 0x0p+0,0x1p+0 0x1p+1,0x1p-1"
              "\t edge loop 1 vertices: 0x1p+0,0x1p+0");
}

TEST(RegionTest, BuildGroupsPolygonsByTheirDistance)
{
    struct Case {
        const char* name;
        std::vector<std::pair<double, double>> spans;  // x extents of rectangles, in this order
        // The largest distance that still joins two polygons, measured from the end so far to the
        // next start. With 100, a start at 1100 after an end at 1000 joins and 1101 does not.
        uint64_t gap;
        std::vector<Range> pieces;
    };
    // In the nested case the end so far must remain 10000 after the span 10 .. 20. Measured from
    // 20, the next start at 5000 would be 4980 away and would wrongly open a second piece.
    const Case cases[] = {
        {"10 apart", {{0, 1000}, {1010, 2000}}, 96000, {{0, 2000}}},
        {"further than the gap", {{0, 1000}, {98000, 99000}}, 96000, {{0, 1000}, {98000, 99000}}},
        {"exactly the gap", {{0, 1000}, {1100, 1200}}, 100, {{0, 1200}}},
        {"one more than the gap", {{0, 1000}, {1101, 1200}}, 100, {{0, 1000}, {1101, 1200}}},
        {"sorted by start", {{5000, 6000}, {0, 100}}, 10, {{0, 100}, {5000, 6000}}},
        {"short one inside a long one", {{0, 10000}, {10, 20}, {5000, 5100}}, 100, {{0, 10000}}},
        {"single", {{-3.5, 10.2}}, 0, {{0, 10}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Region region;
        // Every piece must carry the fade of the region it came from.
        region.SetFadeMs(7.0f);
        for (const auto& [x0, x1] : c.spans)
            region.AddRectangle(x0, x1, 0, 100);
        const auto pieces = Region::Build(region, c.gap);
        ASSERT_EQ(pieces.size(), c.pieces.size());
        for (size_t i = 0; i < pieces.size(); ++i) {
            EXPECT_EQ(pieces[i]->GetTimeRange(), c.pieces[i]);
            EXPECT_EQ(pieces[i]->GetFadeMs(), 7.0f);
        }
    }
    EXPECT_TRUE(Region::Build(Region(), 10).empty());
}

TEST(RegionTest, BuildRenumbersLoopsAndHolesPerPiece)
{
    Region region;
    unsigned farLoop = 0;
    unsigned nearOuter = 0;
    unsigned nearHole = 0;
    // The later rectangle is stored first, so its piece comes out second. The loops of the earlier
    // piece then have to change from indices 1 and 2 to 0 and 1.
    region.AddEdgeLoop({{5000, 0}, {6000, 0}, {6000, 100}, {5000, 100}, {5000, 0}}, &farLoop);
    region.AddEdgeLoop({{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}}, &nearOuter);
    region.AddEdgeLoop({{10, 10}, {20, 10}, {20, 20}, {10, 10}}, &nearHole);
    region.AddPolygon(farLoop);
    region.AddPolygon(nearOuter, {nearHole});

    const auto pieces = Region::Build(region, 10);
    ASSERT_EQ(pieces.size(), 2u);
    auto nearPiece = std::make_shared<Region>();
    unsigned outer = 0;
    unsigned hole = 0;
    nearPiece->AddEdgeLoop(region.GetEdgeLoops()[nearOuter], &outer);
    nearPiece->AddEdgeLoop(region.GetEdgeLoops()[nearHole], &hole);
    nearPiece->AddPolygon(outer, {hole});
    // Equality with a region built from the same loops in order shows that the hole still points
    // at its own loop and that the far loop was left out.
    EXPECT_TRUE(pieces[0]->Equals(*nearPiece));
    EXPECT_TRUE(pieces[1]->Equals(*Region::MakeRectangle(5000, 6000, 0, 100)));
    EXPECT_TRUE(pieces[1]->IsSingleRectangle());
}

TEST(RegionTest, CrossfadeLengthFollowsWidthAndHeight)
{
    struct Case {
        const char* name;
        double width;
        double height;
        float seconds;
    };
    // The result is 0.05 s times a divided by b, neither factor being below 1, held between 0.001
    // and 2 s. A width of 1 gives b = 38400 and ends at the lower limit. A height of 0.01 gives a
    // = 64000 and ends at the upper one.
    const Case cases[] = {
        // Long and wide: a = 1 and b = 1.
        {"long, wide band", 480000, 24000, 0.05f},
        // b = 0.8 x 48000 / 4800 = 8.
        {"short", 4800, 24000, 0.05f / 8.0f},
        // a = 32 / (100 x 0.05) = 6.4.
        {"narrow band", 480000, 100, 0.05f * 6.4f},
        {"very short", 1, 24000, 0.001f},
        {"very narrow", 480000, 0.01, 2.0f},
        {"neither width nor height", 0, 0, 0.001f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto region = Triangle(0, c.width, 0, c.height);
        EXPECT_FLOAT_EQ(region->ComputeCrossfadeLength(48000.0f), c.seconds);
    }
    // With no polygons to measure, the base length of 0.05 s comes back unchanged.
    EXPECT_FLOAT_EQ(Region().ComputeCrossfadeLength(48000.0f), 0.05f);
}

TEST(RegionTest, ScanningFindsTheFrequenciesCoveredAtATime)
{
    using Intervals = std::vector<Region::Interval>;
    // A rectangle with a hole, and a second rectangle overlapping its top.
    auto framed = std::make_shared<Region>();
    unsigned outer = 0;
    unsigned hole = 0;
    framed->AddEdgeLoop({{0, 100}, {100, 100}, {100, 1000}, {0, 1000}, {0, 100}}, &outer);
    framed->AddEdgeLoop({{20, 300}, {20, 500}, {80, 500}, {80, 300}, {20, 300}}, &hole);
    framed->AddPolygon(outer, {hole});
    // It overlaps the frame between 900 and 1000 Hz for times from 50 to 100 and reaches beyond it
    // in both directions.
    framed->AddRectangle(50, 150, 900, 2000);
    // An open loop (no repeated first vertex) is closed all the same.
    auto open = std::make_shared<Region>();
    unsigned loop = 0;
    open->AddEdgeLoop({{0, 0}, {100, 0}, {0, 1000}}, &loop);
    open->AddPolygon(loop);

    struct Case {
        const char* name;
        std::shared_ptr<Region> region;
        double x;
        Intervals intervals;
    };
    // The start of a shape counts as inside and its end does not: the triangle gives 0 .. 1000 at
    // time 0 and nothing at 100. At 60 the hole takes out 300 .. 500, and the overlapping parts
    // 500 .. 1000 and 900 .. 2000 merge into one interval.
    const Case cases[] = {
        {"triangle at its start", Triangle(0, 100, 0, 1000), 0, {{0, 1000}}},
        {"triangle halfway", Triangle(0, 100, 0, 1000), 50, {{0, 500}}},
        {"open triangle halfway", open, 50, {{0, 500}}},
        {"past the end", Triangle(0, 100, 0, 1000), 100, {}},
        {"before the start", Triangle(0, 100, 0, 1000), -0.5, {}},
        {"beside the hole", framed, 10, {{100, 1000}}},
        {"through the hole", framed, 30, {{100, 300}, {500, 1000}}},
        {"through the hole and the overlap", framed, 60, {{100, 300}, {500, 2000}}},
        {"past the frame", framed, 120, {{900, 2000}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Built anew for each case, so that no result depends on where an earlier scan left off.
        Region::EdgeTable scan = Region::BuildEdgeTable(*c.region);
        // The stray interval must be gone afterwards, above all in the cases that expect an empty
        // list.
        Intervals intervals{{-1, -1}};
        Region::ScanIntervals(c.x, scan, intervals);
        EXPECT_EQ(intervals, c.intervals);
    }
}

}  // namespace
