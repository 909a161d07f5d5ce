/*
 * Turns an instance's state into a compressed chunk for the host, and applies or compares such
 * chunks. Writing builds a dictionary tree of element states, context and version numbers, renders
 * it as JSON text, deflates that and puts the text's length in front. Reading undoes these steps;
 * DecodeState finishes the parsing before Apply changes the instance, and Apply puts the old
 * values back when applying throws a standard exception. Chunks of an older format version bypass
 * the tree and go to the instance's legacy reader. The applying_ flag makes a nested SetStateChunk
 * fail while a state is being applied.
 */
#include "plugin/StateChunk.h"

#include <cstring>
#include <exception>
#include <limits>
#include <utility>

#include <zlib.h>

#include "QxBase/Util/LittleEndian.h"
#include "QxBase/Util/ScopedFlag.h"
#include "dsp/chain/DSPSetBase.h"
#include "dsp/framework/ElementDispatcher.h"

namespace {

const char* const kDSPStateKey = "DSP State";
const char* const kDSPElementsKey = "DSP Elements";
const char* const kContextStateKey = "Context State";
const char* const kSessionUUIDKey = "Session UUID";
const char* const kMajorVersionKey = "Major Version";
const char* const kMinorVersionKey = "Minor Version";
const char* const kStillDefaultKey = "PT Default State";

// Deflate cannot expand a stream by more than this factor (a 258-byte match in under two bits), so
// a length word beyond it can never be met and is refused before anything is allocated.
constexpr uint64_t kMaxInflateRatio = 1032;

// Names are compared by their bytes: String's own equality stops at a NUL.
bool SameName(const String& a, const String& b)
{
    return !a.IsNull() && !b.IsNull() && a.Bytes() == b.Bytes();
}

// Searches by the name the element itself reports, not by its key in the set, since that is what a
// record's name is matched against. A null name on either side matches nothing.
DSP::ElementDispatcher* ElementNamed(DSP::DSPSetBase& set, const String& name)
{
    for (const auto& [key, element] : set.GetElements()) {
        if (element && SameName(element->GetName(), name))
            return element.get();
    }
    return nullptr;
}

// Current and default states share one shape, a dictionary whose "DSP Elements" entry maps each
// element's key to its record, which is the shape ReadElementStates expects. Null elements get no
// entry.
Util::Dictionary ElementStates(DSP::DSPSetBase& set, bool defaults)
{
    Util::Dictionary elements;
    for (const auto& [name, element] : set.GetElements()) {
        if (!element)
            continue;
        elements[name] =
            defaults ? DSP::ElementParamData::WriteDefaultState(*element) : DSP::ElementParamData::WriteState(*element);
    }
    Util::Dictionary state;
    state[kDSPElementsKey] = std::move(elements);
    return state;
}

}  // namespace

StateChunk::Instance::~Instance() = default;

// ---- the state selector ----

uint32_t StateChunk::GetStateChunkSize()
{
    // Serialises and compresses the whole state just to measure it. GetStateChunk builds it anew,
    // so a state that changed in between can compress to another size and make that write fail.
    return ChunkSizeOf(SerialiseState(BuildStateTree()));
}

bool StateChunk::GetDefaultStateChunk(uint32_t size, uint8_t* buffer)
{
    return WriteDefaultChunk(size, buffer);
}

bool StateChunk::GetStateChunk(uint32_t size, uint8_t* buffer)
{
    return WriteCurrentChunk(size, buffer);
}

bool StateChunk::SetStateChunk(uint32_t size, const uint8_t* data, uint32_t version)
{
    if (applying_)
        return false;
    const auto text = DecompressChunk(size, data);
    if (!text)
        return false;
    Util::ScopedFlag applying(applying_);
    // If the instance's format version were 5, a chunk of version 5 or 6 would be parsed as a
    // state tree and one of version 4 would go to the legacy import.
    if (version >= instance_.GetStateFormatVersion())
        return ApplyStateBytes(*text);
    return ImportRecordBytes(*text, version);
}

// Only element records count; the context, the session identifier and the default flag are not
// compared. The return value tells whether a comparison could be made, so look at it before equal,
// which stays true when the chunk cannot be read. Without a DSP set, a readable chunk counts as
// equal.
bool StateChunk::CompareStateChunk(uint32_t size, const uint8_t* data, float tolerance, bool& equal)
{
    equal = true;
    const auto text = DecompressChunk(size, data);
    if (!text)
        return false;
    const auto root = ParseState(*text);
    if (!root)
        return false;
    const auto dspState = ElementStatesOf(*root);
    if (!dspState)
        return false;
    DSP::DSPSetBase* set = instance_.GetStateDSPSet();
    const Comparison comparison =
        set != nullptr ? CompareElementStates(*set, *dspState, tolerance) : Comparison{true, true};
    equal = comparison.valid && comparison.equal;
    return comparison.valid;
}

// ---- the state tree ----

std::string StateChunk::SerialiseState(const Util::Dictionary& state)
{
    return Util::ValueToJsonText(state);
}

std::optional<Util::Dictionary> StateChunk::ParseState(std::span<const uint8_t> text)
{
    // An empty block would read as an empty dictionary; no state is written that way.
    if (text.empty())
        return std::nullopt;
    // The reader drops the last byte as the stored NUL. Our writer stores one; a chunk that holds
    // the bare text (another writer's) is read by giving it one.
    if (text.back() == 0)
        return Util::ValueFromJsonText(text.data(), text.size());
    std::vector<uint8_t> terminated(text.begin(), text.end());
    terminated.push_back(0);
    return Util::ValueFromJsonText(terminated.data(), terminated.size());
}

Util::Dictionary StateChunk::BuildStateTree()
{
    Util::Dictionary root;
    root[kDSPStateKey] = BuildDSPState();
    root[kContextStateKey] = BuildContextState();
    if (instance_.KeepsSessionUUID())
        root[kSessionUUIDKey] = instance_.GetSessionUUID().ToString();
    root[kMajorVersionKey] = kMajorVersion;
    root[kMinorVersionKey] = kMinorVersion;
    if (instance_.WritesStillDefaultFlag())
        root[kStillDefaultKey] = instance_.IsStillDefault();
    return root;
}

Util::Dictionary StateChunk::BuildDSPState()
{
    DSP::DSPSetBase* set = instance_.GetStateDSPSet();
    // With no set the element map is written empty rather than left out, so the tree keeps its
    // shape.
    if (set == nullptr) {
        Util::Dictionary state;
        state[kDSPElementsKey] = Util::Dictionary();
        return state;
    }
    return WriteElementStates(*set);
}

Util::Dictionary StateChunk::BuildContextState()
{
    return instance_.WriteContextState();
}

// Mirrors BuildStateTree except for the still-default flag, which is left out; DecodeState takes a
// missing flag as false.
Util::Dictionary StateChunk::BuildDefaultStateTree()
{
    Util::Dictionary root;
    root[kDSPStateKey] = BuildDefaultDSPState();
    root[kContextStateKey] = BuildDefaultContextState();
    if (instance_.KeepsSessionUUID())
        root[kSessionUUIDKey] = instance_.GetSessionUUID().ToString();
    root[kMajorVersionKey] = kMajorVersion;
    root[kMinorVersionKey] = kMinorVersion;
    return root;
}

Util::Dictionary StateChunk::BuildDefaultDSPState()
{
    DSP::DSPSetBase* set = instance_.GetStateDSPSet();
    if (set == nullptr) {
        Util::Dictionary state;
        state[kDSPElementsKey] = Util::Dictionary();
        return state;
    }
    return WriteDefaultElementStates(*set);
}

Util::Dictionary StateChunk::BuildDefaultContextState()
{
    return instance_.WriteDefaultContextState();
}

// ---- the chunk bytes ----

bool StateChunk::WriteCurrentChunk(uint32_t size, uint8_t* buffer)
{
    return WriteChunk(SerialiseState(BuildStateTree()), size, buffer);
}

bool StateChunk::WriteDefaultChunk(uint32_t size, uint8_t* buffer)
{
    return WriteChunk(SerialiseState(BuildDefaultStateTree()), size, buffer);
}

bool StateChunk::WriteChunk(const std::string& text, uint32_t size, uint8_t* buffer)
{
    if (buffer == nullptr || text.size() > kMaxStateTextLength)
        return false;
    const std::vector<uint8_t> compressed = CompressState(text);
    // Nothing goes into the host's buffer unless the whole chunk fits it exactly.
    if (compressed.empty() || compressed.size() + kLengthWordSize != size)
        return false;
    // The word in front holds the length of the uncompressed text, which DecompressChunk needs to
    // size its output before inflating.
    Util::LittleEndian::Write(buffer, static_cast<uint32_t>(text.size()));
    std::memcpy(buffer + kLengthWordSize, compressed.data(), compressed.size());
    return true;
}

// Answers 0 when the text is too long or compression fails. WriteChunk applies the same limits, so
// a state sized 0 here cannot be written either.
uint32_t StateChunk::ChunkSizeOf(const std::string& text)
{
    if (text.size() > kMaxStateTextLength)
        return 0;
    const std::vector<uint8_t> compressed = CompressState(text);
    return compressed.empty() ? 0 : static_cast<uint32_t>(compressed.size() + kLengthWordSize);
}

std::vector<uint8_t> StateChunk::CompressState(const std::string& text)
{
    // uLong has 32 bits on some platforms, where a larger size would be cut by the casts below.
    if (text.size() > std::numeric_limits<uLong>::max())
        return {};
    // compressBound gives the worst case, so the buffer is large enough for any text of this size;
    // compress then lowers length to the bytes it really wrote. Even an empty text yields a
    // non-empty zlib stream, which is why callers can take an empty vector as failure.
    uLongf length = compressBound(static_cast<uLong>(text.size()));
    std::vector<uint8_t> compressed(length);
    if (compress(compressed.data(), &length, reinterpret_cast<const Bytef*>(text.data()),
                 static_cast<uLong>(text.size())) != Z_OK)
        return {};
    compressed.resize(length);
    return compressed;
}

std::optional<std::vector<uint8_t>> StateChunk::DecompressChunk(uint32_t size, const uint8_t* data)
{
    if (data == nullptr || size <= kLengthWordSize)
        return std::nullopt;
    const uint32_t length = Util::LittleEndian::Read<uint32_t>(data);
    const uint32_t streamSize = size - static_cast<uint32_t>(kLengthWordSize);
    // The claimed length is tested before the allocation it decides: a stream of 100 bytes may
    // claim at most 103200. The product is taken in 64 bits because it passes the 32-bit range at
    // about 4.2 million stream bytes.
    if (length == 0 || length > kMaxStateTextLength || length > uint64_t{streamSize} * kMaxInflateRatio)
        return std::nullopt;
    std::vector<uint8_t> text(length);
    uLongf produced = length;
    // The stream must yield exactly the claimed length. A longer one does not fit the buffer and
    // makes uncompress fail; a shorter one leaves produced below length.
    if (uncompress(text.data(), &produced, data + kLengthWordSize, streamSize) != Z_OK || produced != length)
        return std::nullopt;
    return text;
}

// ---- element records ----

Util::Dictionary StateChunk::WriteElementStates(DSP::DSPSetBase& set)
{
    return ElementStates(set, false);
}

Util::Dictionary StateChunk::WriteDefaultElementStates(DSP::DSPSetBase& set)
{
    return ElementStates(set, true);
}

// A missing or mistyped element map gives no records, and an entry that is not a dictionary is
// skipped, so damaged parts do not stop the rest from being read. The map's keys are ignored:
// later matching uses the name held in each record.
std::vector<DSP::ElementParamData> StateChunk::ReadElementStates(const Util::Dictionary& dspState)
{
    std::vector<DSP::ElementParamData> records;
    const auto found = dspState.find(kDSPElementsKey);
    if (found == dspState.end())
        return records;
    const Util::Dictionary* elements = found->second.AsDictionary();
    if (elements == nullptr)
        return records;
    for (const auto& [name, value] : *elements) {
        if (const Util::Dictionary* record = value.AsDictionary()) {
            Util::Dictionary copy = *record;
            records.emplace_back(copy);
        }
    }
    return records;
}

// Records without a version or without a matching element are passed over, so a state from a
// different set of elements still applies where it fits. Elements that no record names keep their
// values.
void StateChunk::ApplyElementStates(DSP::DSPSetBase& set, std::vector<DSP::ElementParamData>& records)
{
    for (DSP::ElementParamData& record : records) {
        if (!record.HasVersion())
            continue;
        if (DSP::ElementDispatcher* element = ElementNamed(set, record.GetElementName()))
            DSP::ElementParamData::ReadState(*element, record);
    }
}

// Stops at the first record that cannot be compared or that differs, so an early difference hides
// a later record that is not comparable. Skipped records, and elements without a record, do not
// count as differences.
StateChunk::Comparison StateChunk::CompareElementStates(DSP::DSPSetBase& set, const Util::Dictionary& dspState,
                                                        float tolerance)
{
    for (const DSP::ElementParamData& record : ReadElementStates(dspState)) {
        if (!record.HasVersion())
            continue;
        DSP::ElementDispatcher* element = ElementNamed(set, record.GetElementName());
        if (element == nullptr)
            continue;
        const DSP::ElementStateComparison comparison = DSP::ElementParamData::CompareState(*element, record, tolerance);
        if (!comparison.comparable)
            return {false, false};
        if (!comparison.equal)
            return {false, true};
    }
    return {true, true};
}

// ---- applying ----

std::optional<Util::Dictionary> StateChunk::ElementStatesOf(const Util::Dictionary& root)
{
    // A tree without a major version is itself the element state, so the root is returned in place
    // of a nested entry.
    if (root.find(kMajorVersionKey) == root.end())
        return root;
    // A version of another type is as unreadable as another version.
    if (root.GetUInt(kMajorVersionKey) != kMajorVersion)
        return std::nullopt;
    // A versioned tree that lacks its DSP state is accepted as one with no records.
    return root.GetDictionary(kDSPStateKey).value_or(Util::Dictionary());
}

std::optional<StateChunk::DecodedState> StateChunk::DecodeState(std::span<const uint8_t> text)
{
    const auto root = ParseState(text);
    if (!root)
        return std::nullopt;
    const auto dspState = ElementStatesOf(*root);
    if (!dspState)
        return std::nullopt;

    DecodedState state;
    state.records = ReadElementStates(*dspState);
    // A tree without a version is the element states alone, from before the context was saved.
    if (root->find(kMajorVersionKey) == root->end())
        return state;

    // The context stays empty when the tree has none, and Apply then leaves the instance's context
    // alone.
    state.context = root->GetDictionary(kContextStateKey);
    state.contextIsDefault = root->GetBool(kStillDefaultKey).value_or(false);
    if (instance_.KeepsSessionUUID()) {
        if (const auto uuidText = root->GetString(kSessionUUIDKey)) {
            // The reader answers the all-zero identifier for any text it cannot read.
            const Util::QxUUID uuid = Util::QxUUID::FromString(*uuidText);
            // The all-zero result is accepted only when the text really spells that identifier.
            // Any other unreadable text, or one that is not 36 characters long, leaves sessionUUID
            // empty and the instance's identifier unchanged.
            if (uuidText->Length() == 36 && (uuid != Util::QxUUID() || *uuidText == Util::QxUUID().ToString()))
                state.sessionUUID = uuid;
        }
    }
    return state;
}

// Without a DSP set the records are ignored, but the context and the session identifier are still
// applied.
bool StateChunk::Apply(DecodedState& state)
{
    DSP::DSPSetBase* set = instance_.GetStateDSPSet();
    if (set != nullptr)
        set->Refresh();

    // What the records and the context replace, put back if applying them throws half way.
    std::vector<DSP::ElementParamData> previousRecords;
    // The snapshot is taken after the refresh and before the first change, and only when there are
    // records to apply. It covers the whole set, since a throw can come after any number of
    // elements have been changed.
    if (set != nullptr && !state.records.empty()) {
        Util::Dictionary previous = WriteElementStates(*set);
        previousRecords = ReadElementStates(previous);
    }
    std::optional<Util::Dictionary> previousContext;
    if (state.context)
        previousContext = instance_.WriteContextState();

    try {
        if (set != nullptr)
            ApplyElementStates(*set, state.records);
        if (state.context) {
            if (state.contextIsDefault)
                instance_.ReadDefaultContextState(*state.context);
            else
                instance_.ReadContextState(*state.context);
        }
    } catch (const std::exception&) {
        try {
            // Elements go back first and the context second, the order in which they were applied.
            // Nothing is restored for the session identifier, as it has not been set yet.
            if (set != nullptr)
                ApplyElementStates(*set, previousRecords);
            if (previousContext)
                instance_.ReadContextState(*previousContext);
        } catch (const std::exception&) {
            // The first failure is the one reported; what could be put back has been.
        }
        return false;
    }
    // Set last, so a state that failed to apply never leaves its identifier on the instance.
    if (state.sessionUUID)
        instance_.SetSessionUUID(*state.sessionUUID);
    return true;
}

bool StateChunk::ApplyStateBytes(std::span<const uint8_t> text)
{
    auto state = DecodeState(text);
    // A text that cannot be decoded returns false before Apply runs, with the instance unchanged.
    return state && Apply(*state);
}

bool StateChunk::ImportRecordBytes(std::span<const uint8_t> bytes, uint32_t version)
{
    // A record import counts as applying too: its reader cannot come back into SetStateChunk.
    Util::ScopedFlag applying(applying_);
    return instance_.ReadLegacyState(bytes, version);
}
