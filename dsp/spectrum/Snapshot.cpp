/*
 * Saves curves to a byte block and restores them, and registers the parameters that show and
 * enable the curves. On saving, a curve becomes a dictionary, then JSON text, then a deflated blob
 * behind the text's length; the entry loop puts the blob's own length in front. Loading runs the
 * same chain backwards and signals m_loaded, which the constructor forwards to m_changed. Entries
 * carry no index, so reader and writer must walk the curves in the same order with the same
 * exclusions. The size call comes before its matching write call, because it tells how large the
 * buffer must be.
 */
#include "dsp/spectrum/Snapshot.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>

#include <json/reader.h>
#include <json/value.h>
#include <json/writer.h>

#include "QxBase/Util/Value.h"

namespace DSP {
namespace Meter {
namespace Snapshot {

namespace {

// The two enum parameters accept 0 to 9, so this table needs ten labels; value 0 shows as "1".
const char* const kSlotNames[] = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"};

constexpr size_t kLengthField = 4;

// The deflate output area for a text of `length` bytes: the blob's size less its length field.
// Two bytes short of zlib's own bound, and kept so, since it fixes the size of every saved blob.
uint64_t OutputArea(uint64_t length)
{
    // For a text of 20000 bytes this gives 20000 + 1 + 4 + 11 = 20016, and with the length field a
    // blob of 20020 bytes.
    return length + length / 16384 + length / 4096 + 11;
}

void StoreU32(uint8_t* at, uint32_t value)
{
    // Low byte first whatever the host's byte order: 258 is stored as 2, 1, 0, 0.
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<uint8_t>(value >> (8 * i));
}

uint32_t LoadU32(const uint8_t* at)
{
    // Widening before the shift matters: a plain uint8_t promotes to int, and a top byte of 128 or
    // more shifted by 24 would reach the sign bit.
    return static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 | static_cast<uint32_t>(at[2]) << 16 |
           static_cast<uint32_t>(at[3]) << 24;
}

Util::Array FloatArray(const std::vector<float>& values)
{
    Util::Array items;
    items.reserve(values.size());
    for (float v : values)
        items.emplace_back(v);
    return items;
}

// The document's text: the typed node of the dictionary itself, as the styled writer gives it,
// with the NUL that the house's stored texts end with.
std::string CurveText(const Snapshot::Curve& curve)
{
    // These keys are the saved format. ReadCurveBlob looks up the same strings, and a renamed key
    // would make older data fall back to the default for that field.
    Util::Dictionary document;
    document[String("name")] = Util::Value(curve.m_name);
    document[String("visible")] = Util::Value(curve.m_visible);
    document[String("enabled")] = Util::Value(curve.m_enabled);
    document[String("color")] = Util::Value(curve.m_color);
    document[String("opacity")] = Util::Value(curve.m_opacity);
    document[String("freqs")] = Util::Value(FloatArray(curve.m_freqs));
    document[String("amps")] = Util::Value(FloatArray(curve.m_amps));
    Json::StyledWriter writer;
    std::string text = writer.write(Util::ValueToJson(Util::Value(std::move(document))));
    text.push_back('\0');
    return text;
}

// The dictionary of a document's text; empty when the text is not a typed dictionary node.
Util::Dictionary ParseCurveText(const std::vector<uint8_t>& text)
{
    if (text.empty())
        return {};
    // The last byte is the stored NUL.
    const char* begin = reinterpret_cast<const char*>(text.data());
    try {
        Json::Reader reader;
        Json::Value root;
        if (!reader.parse(begin, begin + text.size() - 1, root, false) || !root.isObject())
            return {};
        // A missing key yields a null value here, so it fails the isString test instead of
        // throwing.
        const Json::Value& type = root["Type"];
        if (!type.isString())
            return {};
        const std::optional<Util::Value> value = Util::ValueFromTypedJson(type.asString(), root["Value"]);
        if (!value)
            return {};
        return value->GetDictionary().value_or(Util::Dictionary());
    } catch (const Json::Exception&) {
        return {};
    }
}

}  // namespace

Snapshot::Snapshot(ElementHost* host, float sampleRate, ChannelConfig config,
                   std::shared_ptr<ElementDispatcher> spectrum)
    : ElementDispatcher(host, String("Snapshot"), sampleRate, config), m_spectrum(std::move(spectrum))
{
    for (int32_t i = 0; i < kSnapshotCount; ++i)
        m_snapshots[static_cast<size_t>(i)] = DefaultSnapshot(i);
    // Loading replaces the curves without going through the parameters, so this link is what turns
    // a finished load into a change notification.
    m_loaded.Connect(m_loadedTracker, [this] { m_changed.Emit(); });

    for (unsigned i = 0; i < kSnapshotCount; ++i) {
        Curve& snapshot = m_snapshots[i];
        // The parameter is given the address of a field inside m_snapshots, so a curve is replaced
        // by assigning to its slot. The Visible ids start at 4, the Enabled ids at 12 and the next
        // group at 20, which leaves room for eight snapshots before ids collide.
        AddBoolParam(i + 4, String("Snapshot %1 Visible").Arg(i), false, &snapshot.m_visible).SetAttribute(2);
        AddBoolParam(i + 12, String("Snapshot %1 Enabled").Arg(i), false, &snapshot.m_enabled);
    }
    for (unsigned j = 0; j < kGuideCount; ++j) {
        Curve& guide = m_guides[j];
        AddBoolParam(j, String("Snapshot Guide %1 Visible").Arg(j), false, &guide.m_visible).SetAttribute(1);
        AddBoolParam(j + 2, String("Snapshot Guide %1 Enabled").Arg(j), false, &guide.m_enabled);
    }
    AddEnumParam(22, "Snapshot Target", {0u, 9u}, 0u, kSlotNames, &m_snapshotTarget).SetAttribute(1);
    AddEnumParam(23, "Snapshot Source", {0u, 9u}, 0u, kSlotNames, &m_snapshotSource).SetAttribute(1);
    AddFloatParam(20, "EQ: Matching Amount", {0.0f, 100.0f}, 10.0f, &m_matchingAmount);
    AddFloatParam(21, "EQ: Smoothing Amount", {0.0f, 1.0f}, 0.5f, &m_smoothingAmount);
    FinishParamRegistration();

    // Reference slopes above 1 kHz: 6 and 3 dB per octave, as exact floats.
    for (Curve& guide : m_guides)
        guide.m_freqs = {20.0f, 1000.0f, 20000.0f};
    // From 1 kHz to 20 kHz is log2(20) = 4.3219 octaves. At 6 dB each that is a drop of 25.93 dB,
    // from -50 to -75.93; at 3 dB it is 12.97 dB, to -62.97.
    m_guides[0].m_amps = {-50.0f, -50.0f, -75.931396484375f};
    m_guides[1].m_amps = {-50.0f, -50.0f, -62.9656982421875f};
}

Snapshot::~Snapshot() = default;

Snapshot::Curve Snapshot::DefaultSnapshot(int32_t index)
{
    Curve curve;
    curve.m_name = String("Snapshot %1").Arg(index);
    return curve;
}

std::vector<uint8_t> Snapshot::WriteCurveBlob(const Curve& curve)
{
    const std::string text = CurveText(curve);
    const uint64_t area = OutputArea(text.size());
    // The length field and zlib's counters are 32 bits wide.
    if (kLengthField + area > std::numeric_limits<uint32_t>::max())
        return {};
    // The blob keeps its full size after compression. The bytes behind the deflate stream stay
    // zero, so the size depends on the text's length and not on how well it compresses. Allocating
    // before deflateInit2 also means that a failed allocation leaves no zlib state behind.
    std::vector<uint8_t> blob(kLengthField + area, 0);
    StoreU32(blob.data(), static_cast<uint32_t>(text.size()));
    z_stream stream{};
    if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return {};
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    stream.avail_in = static_cast<uInt>(text.size());
    stream.next_out = blob.data() + kLengthField;
    stream.avail_out = static_cast<uInt>(area);
    // The whole input goes through one call, so anything but Z_STREAM_END means the stream did not
    // finish within the area. deflateEnd runs before either result is tested, so the zlib state is
    // released on failure too.
    const int finished = deflate(&stream, Z_FINISH);
    const int ended = deflateEnd(&stream);
    if (finished != Z_STREAM_END || ended != Z_OK)
        return {};
    return blob;
}

Snapshot::Curve Snapshot::ReadCurveBlob(std::span<const uint8_t> blob)
{
    if (blob.size() < kLengthField)
        return Curve();
    // The comparison below is made in 64 bits: in 32 bits a length of 4294967288 plus 15 would
    // wrap to 7 and pass.
    const uint32_t length = LoadU32(blob.data());
    // The writer's blob holds at least 15 bytes more than its text: a larger length is not one of
    // ours, and must not size the buffer it would inflate into.
    if (length == 0 || uint64_t{length} + 15 > blob.size())
        return Curve();
    std::vector<uint8_t> text(length);
    // uncompress takes the capacity in this variable and fails if the text would exceed it. It
    // stops at the end of the stream, so the zero padding behind it does no harm.
    uLongf produced = length;
    if (uncompress(text.data(), &produced, blob.data() + kLengthField,
                   static_cast<uLong>(blob.size() - kLengthField)) != Z_OK)
        return Curve();

    // Text that cannot be parsed gives an empty dictionary, and the lookups then produce a
    // nameless, hidden, disabled curve with no points.
    const Util::Dictionary document = ParseCurveText(text);
    Curve curve;
    curve.m_name = document.GetString(String("name")).value_or(String());
    curve.m_visible = document.GetBool(String("visible")).value_or(false);
    curve.m_enabled = document.GetBool(String("enabled")).value_or(false);
    curve.m_color = document.GetUInt(String("color")).value_or(0u);
    curve.m_opacity = document.GetUInt(String("opacity")).value_or(0u);
    const Util::Array freqs = document.GetArray(String("freqs")).value_or(Util::Array());
    const Util::Array amps = document.GetArray(String("amps")).value_or(Util::Array());
    // Points pair up by index; levels beyond the frequencies stay 0, and a point that is no
    // Float reads as 0.
    curve.m_freqs.assign(freqs.size(), 0.0f);
    // Both vectors keep their stored lengths: five frequencies with three levels load as five and
    // three.
    curve.m_amps.assign(amps.size(), 0.0f);
    for (size_t k = 0; k < freqs.size(); ++k) {
        curve.m_freqs[k] = freqs[k].GetFloat().value_or(0.0f);
        if (k < amps.size())
            curve.m_amps[k] = amps[k].GetFloat().value_or(0.0f);
    }
    return curve;
}

void Snapshot::ExcludeSnapshot(int32_t index)
{
    // An index already in the list is not added again.
    if (!IsSaved(index))
        return;
    m_excluded.push_back(index);
}

bool Snapshot::IsSaved(int32_t index) const
{
    return std::find(m_excluded.begin(), m_excluded.end(), index) == m_excluded.end();
}

unsigned Snapshot::EntriesSize(const std::array<Curve, kSnapshotCount>& curves) const
{
    uint64_t size = 0;
    for (int32_t i = 0; i < kSnapshotCount; ++i) {
        // An entry is a length field plus the blob, so a 20020-byte blob takes 20024 bytes. The
        // blob is built here just to be measured and is built again when written.
        if (IsSaved(i))
            size += kLengthField + MakeBlob(curves[static_cast<size_t>(i)]).size();
    }
    return static_cast<unsigned>(std::min<uint64_t>(size, std::numeric_limits<unsigned>::max()));
}

void Snapshot::WriteEntries(std::span<uint8_t> buffer, const std::array<Curve, kSnapshotCount>& curves, bool report)
{
    size_t offset = 0;
    for (int32_t i = 0; i < kSnapshotCount; ++i) {
        if (!IsSaved(i))
            continue;
        const std::vector<uint8_t> blob = MakeBlob(curves[static_cast<size_t>(i)]);
        if (blob.empty() && report)
            m_curveNotSaved.Emit(i);
        // A buffer sized before the curves changed takes the entries that still fit whole.
        if (buffer.size() - offset < kLengthField + blob.size())
            return;
        // A curve that could not be packed still gets an entry, with length 0. Without it the
        // reader would give the following entries to the wrong curves; with it, ReadCurveBlob
        // returns a plain Curve for that slot.
        StoreU32(buffer.data() + offset, static_cast<uint32_t>(blob.size()));
        if (!blob.empty())
            std::memcpy(buffer.data() + offset + kLengthField, blob.data(), blob.size());
        // The offset grows only after the fit test has passed, so it never exceeds the buffer's
        // size and the unsigned subtraction above cannot wrap.
        offset += kLengthField + blob.size();
    }
}

unsigned Snapshot::GetExtraBytesSize()
{
    return EntriesSize(m_snapshots);
}

void Snapshot::WriteExtraBytes(std::span<uint8_t> buffer)
{
    WriteEntries(buffer, m_snapshots, true);
}

unsigned Snapshot::GetDefaultExtraBytesSize()
{
    // Sizes the same freshly built defaults that WriteDefaultExtraBytes stores, leaving the
    // current curves untouched.
    std::array<Curve, kSnapshotCount> defaults;
    for (int32_t i = 0; i < kSnapshotCount; ++i)
        defaults[static_cast<size_t>(i)] = DefaultSnapshot(i);
    return EntriesSize(defaults);
}

void Snapshot::WriteDefaultExtraBytes(std::span<uint8_t> buffer)
{
    std::array<Curve, kSnapshotCount> defaults;
    for (int32_t i = 0; i < kSnapshotCount; ++i)
        defaults[static_cast<size_t>(i)] = DefaultSnapshot(i);
    WriteEntries(buffer, defaults, true);
}

void Snapshot::ReadExtraBytes(std::span<const uint8_t> buffer)
{
    size_t offset = 0;
    for (int32_t i = 0; i < kSnapshotCount; ++i) {
        // Excluded curves consume no entry and keep their present contents. With curve 2 excluded,
        // the third entry belongs to curve 3.
        if (!IsSaved(i))
            continue;
        if (buffer.size() - offset < kLengthField)
            break;
        const uint32_t length = LoadU32(buffer.data() + offset);
        // The stored length is compared with the bytes left, not added to the offset, so a huge
        // value cannot overflow. A cut-off entry ends the loop, and the curves from there on stay
        // as they were.
        if (buffer.size() - offset - kLengthField < length)
            break;
        m_snapshots[static_cast<size_t>(i)] = ReadCurveBlob(buffer.subspan(offset + kLengthField, length));
        offset += kLengthField + length;
    }
    // Reached after an early end as well, since the curves before the break may already have been
    // replaced.
    m_loaded.Emit();
}

}  // namespace Snapshot
}  // namespace Meter
}  // namespace DSP
