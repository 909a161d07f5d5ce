/*
 * Checks how a Snapshot element stores its curves: each becomes a typed JSON text, compressed and
 * padded into a blob, and the blobs go one after another into the element's extra bytes. The
 * helpers rebuild that layout independently with zlib and JsonCpp, so the product's writer and
 * reader are each measured against something other than themselves. Two fallbacks recur and must
 * be kept apart: a blob that cannot be unpacked gives a default Curve, while a blob that unpacks
 * to an unusable document gives EmptyDocumentCurve. Entries carry no index, so position alone ties
 * them to snapshots, and excluding snapshot 0 makes the first entry belong to snapshot 1.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <json/reader.h>
#include <json/value.h>

#include "controller/Trackable.h"
#include "dsp/spectrum/Snapshot.h"
#include "tests/support/ElementExpectations.h"
#include "tests/support/TestElementHost.h"

namespace {

using DSP::Meter::Snapshot::Snapshot;
using Curve = Snapshot::Curve;
using Bytes = std::vector<uint8_t>;

uint32_t LoadU32(const uint8_t* at)
{
    // Each byte is widened before its shift because a uint8_t would promote to signed int, where a
    // high byte of 0x80 or more does not fit after a shift by 24. Bytes 01 02 00 00 read as 513 on
    // any host.
    return static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 | static_cast<uint32_t>(at[2]) << 16 |
           static_cast<uint32_t>(at[3]) << 24;
}

void AppendU32(Bytes& bytes, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

size_t BlobSize(size_t textLength)
{
    // Four bytes of length prefix, the text, and an allowance that grows with it. The divisions
    // truncate: 5000 bytes of text give 4 + 5000 + 0 + 1 + 11 = 5016, and 20000 give 4 + 20000 + 1
    // + 4 + 11 = 20020.
    return 4 + textLength + textLength / 16384 + textLength / 4096 + 11;
}

// The text a blob holds, inflated here with zlib alone.
std::string InflateText(const Bytes& blob)
{
    const uint32_t length = LoadU32(blob.data());
    std::string text(length, '\0');
    // An in/out argument: it enters as the room available and returns as the bytes written, so the
    // check below it also catches a text shorter than its prefix claims.
    uLongf produced = length;
    // The input runs to the end of the blob, padding included; zlib stops at the stream's own end
    // and ignores what follows.
    EXPECT_EQ(uncompress(reinterpret_cast<Bytef*>(text.data()), &produced, blob.data() + 4, blob.size() - 4), Z_OK);
    EXPECT_EQ(produced, length);
    return text;
}

// A blob of the writer's layout around any text, for documents the writer would not make.
Bytes BlobOfText(const std::string& text)
{
    Bytes blob;
    AppendU32(blob, static_cast<uint32_t>(text.size()));
    // Also in/out: compress() replaces the bound with the true stream length, and only that many
    // bytes are copied into the blob.
    uLongf size = compressBound(text.size());
    Bytes stream(size);
    EXPECT_EQ(compress(stream.data(), &size, reinterpret_cast<const Bytef*>(text.data()), text.size()), Z_OK);
    blob.insert(blob.end(), stream.begin(), stream.begin() + static_cast<long>(size));
    // Zero padding brings the blob to the length the text length dictates, so a reader's size
    // checks see the same proportions as in a written blob.
    blob.resize(BlobSize(text.size()), 0);
    return blob;
}

// Bytes of the compressed stream proper (the rest of a blob is padding).
size_t StreamLength(const Bytes& blob)
{
    z_stream stream{};
    inflateInit(&stream);
    // The 16 spare bytes leave inflate room beyond the text, so it can reach the end of the stream
    // in the single Z_FINISH call.
    std::vector<uint8_t> out(LoadU32(blob.data()) + 16);
    stream.next_in = const_cast<Bytef*>(blob.data() + 4);
    stream.avail_in = static_cast<uInt>(blob.size() - 4);
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(inflate(&stream, Z_FINISH), Z_STREAM_END);
    // total_in counts the input consumed up to the stream's end, its header and trailing checksum
    // included and the padding left out.
    const size_t used = stream.total_in;
    inflateEnd(&stream);
    return used;
}

// Builds a curve that differs with the seed in name, points, colour and opacity, so an entry
// loaded into the wrong snapshot shows up. Seed 3 gives freqs 23, 43, 63..., amps -0.75, -4.25...,
// both switches off and opacity 103. The points are multiples of a quarter, which floats hold
// exactly, so comparisons after a trip through text can demand equality.
Curve SampleCurve(int seed, size_t points = 5)
{
    Curve curve;
    curve.m_name = String("Mix %1").Arg(static_cast<int32_t>(seed));
    curve.m_freqs.clear();
    curve.m_amps.clear();
    for (size_t k = 0; k < points; ++k) {
        curve.m_freqs.push_back(20.0f * static_cast<float>(k + 1) + static_cast<float>(seed));
        curve.m_amps.push_back(-3.5f * static_cast<float>(k) - 0.25f * static_cast<float>(seed));
    }
    curve.m_visible = seed % 2 == 0;
    curve.m_enabled = seed % 3 != 0;
    curve.m_color = 0xFF102030u + static_cast<uint32_t>(seed);
    curve.m_opacity = 100u + static_cast<uint32_t>(seed);
    return curve;
}

// What every key falls back to when the document gives nothing.
Curve EmptyDocumentCurve()
{
    // Name, switches and colour stay at Curve's own defaults; the point lists and the opacity are
    // what differ from a default Curve, which lets a test tell the two fallbacks apart.
    Curve curve;
    curve.m_freqs.clear();
    curve.m_amps.clear();
    curve.m_opacity = 0;
    return curve;
}

// Extra bytes for snapshots 1..7 (the product excludes 0).
Bytes ExtraBytes(const std::vector<Bytes>& blobs)
{
    Bytes bytes;
    for (const Bytes& blob : blobs) {
        // The size in front counts the blob without these four bytes, so a walker advances by 4 +
        // size per entry.
        AppendU32(bytes, static_cast<uint32_t>(blob.size()));
        bytes.insert(bytes.end(), blob.begin(), blob.end());
    }
    return bytes;
}

// An element set up with snapshot 0 excluded, counting its change signals. The host is declared
// first because the element takes its address on construction and must be destroyed before it.
struct SnapshotFixture {
    SnapshotFixture() : element(&host, 48000.0f, 1, nullptr)
    {
        element.ExcludeSnapshot(0);
        // Connected after the exclusion, so the count covers only what a test does afterwards.
        element.GetChangedSignal().Connect(tracker, [this] { ++changes; });
    }
    Bytes Save()
    {
        // Prefilled with a non-zero pattern, so a byte that the writer leaves untouched differs
        // from the expected data instead of passing as zero padding.
        Bytes bytes(element.GetExtraBytesSize(), 0xAB);
        element.WriteExtraBytes(bytes);
        return bytes;
    }
    DSPTest::TestHost host;
    Snapshot element;
    Trackable tracker;
    int changes = 0;
};

TEST(Snapshot, RegistersTheCurveSwitchesAndMatchingSettings)
{
    DSPTest::TestHost host;
    Snapshot element(&host, 48000.0f, 1, nullptr);
    EXPECT_EQ(element.GetName(), String("Snapshot"));
    const std::vector<const char*> slots = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"};
    MeterTest::ExpectParams(
        element, {
                     {0, "Snapshot Guide 0 Visible", 1, 0, 1, 0, 1}, {1, "Snapshot Guide 1 Visible", 1, 0, 1, 0, 1},
                     {2, "Snapshot Guide 0 Enabled", 1, 0, 1, 0, 0}, {3, "Snapshot Guide 1 Enabled", 1, 0, 1, 0, 0},
                     {4, "Snapshot 0 Visible", 1, 0, 1, 0, 2},       {5, "Snapshot 1 Visible", 1, 0, 1, 0, 2},
                     {6, "Snapshot 2 Visible", 1, 0, 1, 0, 2},       {7, "Snapshot 3 Visible", 1, 0, 1, 0, 2},
                     {8, "Snapshot 4 Visible", 1, 0, 1, 0, 2},       {9, "Snapshot 5 Visible", 1, 0, 1, 0, 2},
                     {10, "Snapshot 6 Visible", 1, 0, 1, 0, 2},      {11, "Snapshot 7 Visible", 1, 0, 1, 0, 2},
                     {12, "Snapshot 0 Enabled", 1, 0, 1, 0, 0},      {13, "Snapshot 1 Enabled", 1, 0, 1, 0, 0},
                     {14, "Snapshot 2 Enabled", 1, 0, 1, 0, 0},      {15, "Snapshot 3 Enabled", 1, 0, 1, 0, 0},
                     {16, "Snapshot 4 Enabled", 1, 0, 1, 0, 0},      {17, "Snapshot 5 Enabled", 1, 0, 1, 0, 0},
                     {18, "Snapshot 6 Enabled", 1, 0, 1, 0, 0},      {19, "Snapshot 7 Enabled", 1, 0, 1, 0, 0},
                     {20, "EQ: Matching Amount", 0, 0, 100, 10, 0},  {21, "EQ: Smoothing Amount", 0, 0, 1, 0.5, 0},
                     {22, "Snapshot Target", 2, 0, 9, 0, 1, slots},  {23, "Snapshot Source", 2, 0, 9, 0, 1, slots},
                 });
    // The guides' slopes above 1 kHz, 6 and 3 dB per octave, as stored.
    EXPECT_EQ(element.GetGuide(0).m_freqs, (std::vector<float>{20.0f, 1000.0f, 20000.0f}));
    // From 1 kHz to 20 kHz is log2(20), about 4.32 octaves: at 6 dB each the level falls by about
    // 25.93 from -50, and at 3 dB by about 12.97. The comparison is exact, so a recomputed slope
    // that rounds differently fails.
    EXPECT_EQ(element.GetGuide(0).m_amps, (std::vector<float>{-50.0f, -50.0f, -75.931396484375f}));
    EXPECT_EQ(element.GetGuide(1).m_amps, (std::vector<float>{-50.0f, -50.0f, -62.9656982421875f}));
    EXPECT_TRUE(element.GetGuide(1).m_name.IsNull());
    EXPECT_EQ(element.GetSnapshot(6).m_name, String("Snapshot 6"));
    EXPECT_EQ(element.GetSnapshot(6).m_opacity, 191u);
}

TEST(Snapshot, DefaultEntriesStartWithTheFirstSavedSnapshotAsATypedDocument)
{
    SnapshotFixture f;
    Bytes bytes(f.element.GetDefaultExtraBytesSize());
    f.element.WriteDefaultExtraBytes(bytes);
    size_t offset = 0;
    for (int i = 1; i < 8; ++i) {
        SCOPED_TRACE(i);
        // Stops the test before a length prefix would be read past the end of the buffer.
        ASSERT_LE(offset + 4, bytes.size());
        const uint32_t size = LoadU32(bytes.data() + offset);
        const Bytes blob(bytes.begin() + static_cast<long>(offset + 4),
                         bytes.begin() + static_cast<long>(offset + 4 + size));
        const std::string text = InflateText(blob);
        EXPECT_EQ(size, BlobSize(text.size()));
        // The terminating zero is part of the stored text and counts in its length, which is why
        // parsing through c_str() sees the whole document.
        ASSERT_EQ(text.back(), '\0');
        Json::Value root;
        ASSERT_TRUE(Json::Reader().parse(text.c_str(), root));
        EXPECT_EQ(root["Type"].asString(), "Dictionary");
        const Json::Value& value = root["Value"];
        EXPECT_EQ(value["name"]["Type"].asString(), "String");
        EXPECT_EQ(value["name"]["Value"].asString(), "Snapshot " + std::to_string(i));
        EXPECT_EQ(value["visible"]["Type"].asString(), "Bool");
        EXPECT_FALSE(value["enabled"]["Value"].asBool());
        EXPECT_EQ(value["color"]["Type"].asString(), "UInt");
        EXPECT_EQ(value["opacity"]["Value"].asUInt(), 191u);
        EXPECT_EQ(value["freqs"]["Type"].asString(), "Array");
        EXPECT_EQ(value["freqs"]["Value"][1]["Type"].asString(), "Float");
        EXPECT_EQ(value["freqs"]["Value"][1]["Value"].asDouble(), 20000.0);
        EXPECT_EQ(value["amps"]["Value"][0]["Value"].asDouble(), -200.0);
        offset += 4 + size;
    }
    // The seven entries fill the buffer exactly, with nothing after the last one.
    EXPECT_EQ(offset, bytes.size());
}

TEST(Snapshot, TheBlobLengthFollowsFromTheTextLengthAlone)
{
    // Small, past 4096 and past 16384 bytes of text.
    for (size_t points : {size_t{2}, size_t{200}, size_t{900}}) {
        SCOPED_TRACE(points);
        const Bytes blob = Snapshot::WriteCurveBlob(SampleCurve(3, points));
        const uint32_t length = LoadU32(blob.data());
        EXPECT_EQ(blob.size(), BlobSize(length));
        EXPECT_EQ(InflateText(blob).size(), length);
        EXPECT_EQ(Snapshot::ReadCurveBlob(blob), SampleCurve(3, points));
    }
}

TEST(Snapshot, CurvesRoundTripThroughTheExtraBytesAndTheExcludedOneIsLeftAlone)
{
    std::vector<Bytes> blobs;
    // Each curve also has its own number of points, 4 to 10, so the entries differ in length and a
    // wrong step from one to the next cannot land on a valid prefix by luck.
    for (int i = 1; i < 8; ++i)
        blobs.push_back(Snapshot::WriteCurveBlob(SampleCurve(i, 3 + static_cast<size_t>(i))));
    const Bytes saved = ExtraBytes(blobs);
    SnapshotFixture f;
    f.element.ReadExtraBytes(saved);
    // One signal for the whole load, not one per curve.
    EXPECT_EQ(f.changes, 1);
    EXPECT_EQ(f.element.GetSnapshot(0).m_name, String("Snapshot 0"));
    for (int i = 1; i < 8; ++i)
        EXPECT_EQ(f.element.GetSnapshot(i), SampleCurve(i, 3 + static_cast<size_t>(i))) << i;
    // Saving again reproduces the input byte for byte, padding included.
    EXPECT_EQ(f.Save(), saved);

    // A second element with nothing excluded reads snapshot 0 from the first entry.
    DSPTest::TestHost host;
    // Here the same seven entries shift down by one: seed 1 lands in snapshot 0 and seed 7 in
    // snapshot 6. Snapshot 7 finds no entry left and keeps its name.
    Snapshot all(&host, 48000.0f, 1, nullptr);
    all.ReadExtraBytes(saved);
    EXPECT_EQ(all.GetSnapshot(0), SampleCurve(1, 4));
    EXPECT_EQ(all.GetSnapshot(6), SampleCurve(7, 10));
    EXPECT_EQ(all.GetSnapshot(7).m_name, String("Snapshot 7"));
}

TEST(Snapshot, LengthsThatTheBlobCannotHoldGiveTheDefaultCurve)
{
    const Bytes good = Snapshot::WriteCurveBlob(SampleCurve(2));
    const uint32_t length = LoadU32(good.data());
    struct Case {
        const char* name;
        uint32_t length;
    };
    // The writer's blobs hold at least 15 bytes more than their text; a length beyond that
    // would size the inflation buffer from outside data, up to 4 GiB.
    const Case cases[] = {
        {"one beyond the largest possible", static_cast<uint32_t>(good.size()) - 14},
        {"the largest u32", 0xFFFFFFFFu},
        {"shorter than the text", length - 1},
        {"zero", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes blob = good;
        std::memcpy(blob.data(), &c.length, 4);
        EXPECT_EQ(Snapshot::ReadCurveBlob(blob), Curve());
    }
    // Too short to hold even the length prefix.
    EXPECT_EQ(Snapshot::ReadCurveBlob(Bytes{1, 2, 3}), Curve());
}

TEST(Snapshot, DocumentsFallBackKeyByKey)
{
    auto point = [](double v) { return "{\"Type\": \"Float\", \"Value\": " + std::to_string(v) + "}"; };
    auto array = [](const std::vector<std::string>& items) {
        std::string text = "{\"Type\": \"Array\", \"Value\": [";
        for (size_t i = 0; i < items.size(); ++i)
            text += (i ? ", " : "") + items[i];
        return text + "]}";
    };
    auto document = [](const std::string& members) {
        // The zero is appended as a counted one-character string, because a "\0" literal would add
        // nothing.
        return "{\"Type\": \"Dictionary\", \"Value\": {" + members + "}}" + std::string(1, '\0');
    };
    struct Case {
        const char* name;
        std::string text;
        Curve expected;
    };
    Curve threeTwo = EmptyDocumentCurve();
    // Lists of unequal length are kept as they are; the longer one is not cut to match.
    threeTwo.m_freqs = {100.0f, 200.0f, 300.0f};
    threeTwo.m_amps = {-1.0f, -2.0f};
    Curve twoThree = EmptyDocumentCurve();
    twoThree.m_freqs = {100.0f, 200.0f};
    // The amps keep their count of three, but the third has no matching frequency and reads 0
    // instead of the document's -3.
    twoThree.m_amps = {-1.0f, -2.0f, 0.0f};
    Curve mistyped = EmptyDocumentCurve();
    // A mistyped point keeps its place as 0, so the points after it do not move. A mistyped list,
    // like the amps here, becomes empty.
    mistyped.m_freqs = {0.0f, 50.0f};
    mistyped.m_amps = {};
    Curve named = EmptyDocumentCurve();
    named.m_name = String("Kept");
    named.m_enabled = true;
    named.m_color = 7;
    const Case cases[] = {
        {"three freqs, two amps",
         document("\"freqs\": " + array({point(100), point(200), point(300)}) +
                  ", \"amps\": " + array({point(-1), point(-2)})),
         threeTwo},
        {"two freqs, three amps",
         document("\"freqs\": " + array({point(100), point(200)}) +
                  ", \"amps\": " + array({point(-1), point(-2), point(-3)})),
         twoThree},
        {"mistyped keys and points",
         document("\"name\": {\"Type\": \"UInt\", \"Value\": 3}, \"visible\": {\"Type\": \"UInt\", \"Value\": 1}, "
                  "\"opacity\": {\"Type\": \"Float\", \"Value\": 1.5}, \"freqs\": " +
                  array({"{\"Type\": \"String\", \"Value\": \"x\"}", point(50)}) +
                  ", \"amps\": {\"Type\": \"Float\", \"Value\": 2.0}"),
         mistyped},
        {"some keys only",
         document("\"name\": {\"Type\": \"String\", \"Value\": \"Kept\"}, \"enabled\": {\"Type\": \"Bool\", \"Value\": "
                  "true}, \"color\": {\"Type\": \"UInt\", \"Value\": 7}"),
         named},
        {"not JSON", std::string("{\"Type\": \"Dictionary\", \"Val") + '\0', EmptyDocumentCurve()},
        {"an untyped object", std::string("{\"name\": \"plain\"}") + '\0', EmptyDocumentCurve()},
        {"a typed node of another kind", std::string("{\"Type\": \"UInt\", \"Value\": 4}") + '\0',
         EmptyDocumentCurve()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Snapshot::ReadCurveBlob(BlobOfText(c.text)), c.expected);
    }
}

// A snapshot whose curve cannot be compressed.
class FailingSnapshot : public Snapshot {
public:
    using Snapshot::Snapshot;
    // Index of the snapshot whose compression fails; it is matched through the default name, since
    // MakeBlob receives a curve and no index.
    int failing = 3;

protected:
    std::vector<uint8_t> MakeBlob(const Curve& curve) const override
    {
        return curve.m_name == String("Snapshot %1").Arg(static_cast<int32_t>(failing)) ? std::vector<uint8_t>()
                                                                                        : Snapshot::MakeBlob(curve);
    }
};

TEST(Snapshot, AFailedCompressionIsReportedAndKeepsItsZeroLengthEntry)
{
    DSPTest::TestHost host;
    FailingSnapshot element(&host, 48000.0f, 1, nullptr);
    element.ExcludeSnapshot(0);
    // Excluding the same snapshot twice must leave it listed once, or the entry positions would no
    // longer match.
    element.ExcludeSnapshot(0);
    EXPECT_EQ(element.GetExcluded(), std::vector<int32_t>{0});
    Trackable tracker;
    std::vector<int32_t> reported;
    element.GetCurveNotSavedSignal().Connect(tracker, [&](int32_t index) { reported.push_back(index); });
    Bytes bytes(element.GetExtraBytesSize());
    element.WriteExtraBytes(bytes);
    EXPECT_EQ(reported, std::vector<int32_t>{3});

    // Entries 1 and 2, then snapshot 3's empty one, then the rest in their places.
    size_t offset = 0;
    for (int i = 1; i < 3; ++i)
        offset += 4 + LoadU32(bytes.data() + offset);
    EXPECT_EQ(LoadU32(bytes.data() + offset), 0u);
    // Skips 8 bytes: the empty entry's zero prefix and snapshot 4's own prefix, which sits at
    // offset + 4 and gives the length.
    const Bytes four(bytes.begin() + static_cast<long>(offset + 8),
                     bytes.begin() + static_cast<long>(offset + 8 + LoadU32(bytes.data() + offset + 4)));
    EXPECT_EQ(Snapshot::ReadCurveBlob(four).m_name, String("Snapshot 4"));

    SnapshotFixture f;
    f.element.ReadExtraBytes(bytes);
    // An entry of length zero is still an entry: it resets the snapshot to a default Curve, unlike
    // a missing entry, which leaves the snapshot as it was.
    EXPECT_EQ(f.element.GetSnapshot(3), Curve());
    EXPECT_EQ(f.element.GetSnapshot(4).m_name, String("Snapshot 4"));
    EXPECT_EQ(f.element.GetSnapshot(7).m_name, String("Snapshot 7"));
}

TEST(Snapshot, CorruptionNeverCrashesAndFallsBackAsFarAsItReaches)
{
    // A fixed seed, so a failing round can be repeated with the same standard library.
    std::mt19937 random(2024);
    // Draws from 0 to below - 1, both included; below must be at least 1, or the subtraction wraps
    // around.
    auto pick = [&random](size_t below) { return std::uniform_int_distribution<size_t>(0, below - 1)(random); };

    // Corrupt compressed data: the curve is the default one.
    const Bytes good = Snapshot::WriteCurveBlob(SampleCurve(5, 12));
    // Flips are confined to the stream, since a change in the padding after it would leave the
    // curve intact and fail the check. XOR with 1 to 255 alters the byte it hits, and zlib's
    // checksum over the text catches damage that still decodes.
    const size_t stream = StreamLength(good);
    for (int round = 0; round < 1500; ++round) {
        Bytes blob = good;
        const size_t changes = 1 + pick(4);
        for (size_t c = 0; c < changes; ++c)
            blob[4 + pick(stream)] ^= static_cast<uint8_t>(1 + pick(255));
        ASSERT_EQ(Snapshot::ReadCurveBlob(blob), Curve()) << "round " << round;
    }

    // Malformed JSON: whatever no longer parses gives every key's fallback.
    const std::string text = InflateText(good);
    for (int round = 0; round < 1500; ++round) {
        // The terminating zero is taken off so that mutations hit the JSON itself, and is put back
        // when the blob is built.
        std::string mutated = text.substr(0, text.size() - 1);
        const size_t changes = 1 + pick(3);
        for (size_t c = 0; c < changes; ++c) {
            const size_t at = pick(mutated.size());
            switch (pick(3)) {
            case 0:
                mutated[at] = "{}[]\":,x0-"[pick(10)];
                break;
            case 1:
                mutated.erase(at, 1 + pick(8));
                break;
            default:
                mutated.insert(at, 1, "{}[]\":,"[pick(7)]);
                break;
            }
        }
        const Curve curve = Snapshot::ReadCurveBlob(BlobOfText(mutated + '\0'));
        Json::Value root;
        // JsonCpp acts as the judge of what counts as malformed. A mutation may leave a valid
        // object, for which no particular curve is predictable; such rounds only require that
        // reading returns.
        if (!Json::Reader().parse(mutated, root, false) || !root.isObject()) {
            ASSERT_EQ(curve, EmptyDocumentCurve()) << mutated;
        }
    }

    // Extra bytes cut short: the entries that are whole load, the others keep what they held.
    std::vector<Bytes> blobs;
    for (int i = 1; i < 8; ++i)
        blobs.push_back(Snapshot::WriteCurveBlob(SampleCurve(10 + i)));
    const Bytes saved = ExtraBytes(blobs);
    std::vector<size_t> ends;
    size_t end = 0;
    // Records where each entry ends. If every blob were 100 bytes, the ends would be 104, 208,
    // 312..., and a cut at 250 would load snapshots 1 and 2 and leave the rest alone.
    for (const Bytes& blob : blobs)
        ends.push_back(end += 4 + blob.size());
    DSPTest::TestHost host;
    const Snapshot fresh(&host, 48000.0f, 1, nullptr);
    for (int round = 0; round < 300; ++round) {
        // The + 1 lets the cut fall anywhere from no bytes to the complete data.
        const size_t cut = pick(saved.size() + 1);
        SnapshotFixture f;
        f.element.ReadExtraBytes(std::span<const uint8_t>(saved.data(), cut));
        EXPECT_EQ(f.changes, 1);
        for (int i = 1; i < 8; ++i) {
            const bool whole = ends[static_cast<size_t>(i - 1)] <= cut;
            const Curve expected = whole ? SampleCurve(10 + i) : fresh.GetSnapshot(i);
            ASSERT_EQ(f.element.GetSnapshot(i), expected) << "cut " << cut << " snapshot " << i;
        }
    }
}

TEST(Snapshot, EmptyExtraBytesLoadNothingAndStillAnnounceTheChange)
{
    SnapshotFixture f;
    const Bytes before = f.Save();
    f.element.ReadExtraBytes({});
    EXPECT_EQ(f.changes, 1);
    // Compared through a save, which covers all the saved curves at once.
    EXPECT_EQ(f.Save(), before);
}

}  // namespace
