#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "QxBase/Util/QxUUID.h"
#include "QxBase/Util/Value.h"
#include "dsp/framework/ElementParamData.h"

namespace DSP {
class DSPSetBase;
}

// The plug-in's saved state as the host keeps it: the chunk bytes, the value tree behind them and
// the operations of the state selector on them.
//
// Chunk bytes, little-endian: a uint32 with the length of the state text, then the zlib stream
// (default level) of that text. The text is the typed JSON of the root dictionary; this writer
// stores it with a NUL at its end, and a text without one reads as well. The root holds, in key
// order of writing:
//   "DSP State"        {"DSP Elements": {map name -> element record}}
//   "Context State"    the instance context's own dictionary
//   "Session UUID"     String, only for a product that keeps its session id in the state
//   "Major Version"    UInt 1
//   "Minor Version"    UInt 1
//   "PT Default State" Bool, the current state only, and only under the host that asks for it
//
// A chunk comes from outside (a saved session, possibly damaged or hostile): it is bounded,
// decompressed to exactly its stated length, parsed and checked as a whole before any element or
// the context is touched, so that a chunk that fails leaves the current state as it was.
class StateChunk {
public:
    // What the instance adds to the element states, and where it takes back what a chunk holds.
    class Instance {
    public:
        virtual ~Instance();

        // The set whose elements are saved; null while the instance has none.
        virtual DSP::DSPSetBase* GetStateDSPSet() = 0;
        virtual Util::Dictionary WriteContextState() = 0;
        virtual Util::Dictionary WriteDefaultContextState() = 0;
        virtual void ReadContextState(const Util::Dictionary& state) = 0;
        // A state the host saved while the instance was still at its defaults.
        virtual void ReadDefaultContextState(const Util::Dictionary& state) = 0;

        // The format version this product writes; chunks saved by an older one go to
        // ReadLegacyState.
        virtual uint32_t GetStateFormatVersion() = 0;
        // The identifier that the state records of the record import must carry (besides the old
        // range 9000 to 9030).
        virtual int32_t GetStateIdentifier() = 0;

        // "Session UUID" is written and read only when this answers true.
        virtual bool KeepsSessionUUID() { return false; }
        virtual Util::QxUUID GetSessionUUID() { return {}; }
        virtual void SetSessionUUID(const Util::QxUUID& /*uuid*/) {}

        // "PT Default State" is written only when this answers true.
        virtual bool WritesStillDefaultFlag() { return false; }
        virtual bool IsStillDefault() { return false; }

        // [ui-thread] Bytes of an older state format (the decompressed text of an old chunk, or
        // the bytes of a state record). None is known to this product, so the base reads none.
        // Whatever reads them must not hand them back to SetStateChunk: a set inside a set is
        // refused.
        virtual bool ReadLegacyState(std::span<const uint8_t> /*bytes*/, uint32_t /*version*/) { return false; }
    };

    struct Comparison {
        bool equal = false;
        bool valid = false;

        friend bool operator==(const Comparison&, const Comparison&) = default;
    };

    static constexpr uint32_t kMajorVersion = 1;
    static constexpr uint32_t kMinorVersion = 1;
    // The largest state text a chunk may announce. The product's own states are a few kilobytes;
    // this only keeps a damaged length word from asking for gigabytes.
    static constexpr uint32_t kMaxStateTextLength = 64u << 20;
    static constexpr size_t kLengthWordSize = 4;

    explicit StateChunk(Instance& instance) : instance_(instance) {}

    // ---- the state selector ----
    // [ui-thread] Size of the current-state chunk; 0 when it cannot be made.
    uint32_t GetStateChunkSize();
    // [ui-thread] Writes the default-state chunk into the host's buffer of `size` bytes; false,
    // with nothing written, unless the chunk is exactly that long.
    bool GetDefaultStateChunk(uint32_t size, uint8_t* buffer);
    // [ui-thread] The same for the current state (the caller emits the before-save signal first).
    bool GetStateChunk(uint32_t size, uint8_t* buffer);
    // [ui-thread] Decodes and applies a chunk saved by a plug-in of `version`. False when it does
    // not decode, when its text is not a state this product reads, or when applying it failed;
    // then nothing has changed.
    bool SetStateChunk(uint32_t size, const uint8_t* data, uint32_t version);
    // [ui-thread] True when the chunk could be compared with the current state; `equal` tells the
    // outcome (floats within the tolerance).
    bool CompareStateChunk(uint32_t size, const uint8_t* data, float tolerance, bool& equal);

    // ---- the state tree ----
    static std::string SerialiseState(const Util::Dictionary& state);
    // Present when the text, with or without a NUL at its end, parses as typed JSON of a
    // dictionary.
    static std::optional<Util::Dictionary> ParseState(std::span<const uint8_t> text);
    Util::Dictionary BuildStateTree();
    Util::Dictionary BuildDSPState();
    Util::Dictionary BuildContextState();
    Util::Dictionary BuildDefaultStateTree();
    Util::Dictionary BuildDefaultDSPState();
    Util::Dictionary BuildDefaultContextState();

    // ---- the chunk bytes ----
    bool WriteCurrentChunk(uint32_t size, uint8_t* buffer);
    bool WriteDefaultChunk(uint32_t size, uint8_t* buffer);
    static bool WriteChunk(const std::string& text, uint32_t size, uint8_t* buffer);
    // Compressed length + 4; 0 when the text cannot be compressed.
    static uint32_t ChunkSizeOf(const std::string& text);
    // The zlib stream of the text; empty when compression fails.
    static std::vector<uint8_t> CompressState(const std::string& text);
    // The state text of a chunk: none when the chunk is shorter than its length word, announces
    // an empty or implausibly long text, or does not decompress to exactly the announced length.
    static std::optional<std::vector<uint8_t>> DecompressChunk(uint32_t size, const uint8_t* data);

    // ---- element records ----
    static Util::Dictionary WriteElementStates(DSP::DSPSetBase& set);
    static Util::Dictionary WriteDefaultElementStates(DSP::DSPSetBase& set);
    // One record per dictionary entry of "DSP Elements", in key order; other entries are skipped.
    static std::vector<DSP::ElementParamData> ReadElementStates(const Util::Dictionary& dspState);
    // Each record with a parameter version goes to the first element of the set whose own name
    // it carries; the others are skipped.
    static void ApplyElementStates(DSP::DSPSetBase& set, std::vector<DSP::ElementParamData>& records);
    static Comparison CompareElementStates(DSP::DSPSetBase& set, const Util::Dictionary& dspState, float tolerance);

private:
    // A chunk's content, read and checked, not yet applied.
    struct DecodedState {
        std::vector<DSP::ElementParamData> records;
        std::optional<Util::Dictionary> context;
        bool contextIsDefault = false;
        std::optional<Util::QxUUID> sessionUUID;
    };

    // None for a text that is no dictionary or carries a major version this product cannot read.
    std::optional<DecodedState> DecodeState(std::span<const uint8_t> text);
    // The dictionary that holds a decoded tree's element records; none as DecodeState.
    static std::optional<Util::Dictionary> ElementStatesOf(const Util::Dictionary& root);
    bool Apply(DecodedState& state);
    bool ApplyStateBytes(std::span<const uint8_t> text);
    bool ImportRecordBytes(std::span<const uint8_t> bytes, uint32_t version);

    Instance& instance_;
    // Set while a chunk is applied: a legacy reader that hands bytes back cannot recurse.
    bool applying_ = false;
};
