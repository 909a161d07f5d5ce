/*
 * Runs StateChunk against two small fakes: an element that saves a few parameters and bytes, and
 * an instance that notes what the codec hands back. The fixture joins them: its lazily loading set
 * creates the elements, the instance points to the set, and the codec reaches the elements through
 * the instance. The tests save or build a chunk, move the elements to other values, then apply or
 * compare the chunk and look at the elements and the notes. Helpers pack and unpack chunks with
 * zlib directly, independently of the codec's own reading and writing.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include <zlib.h>

#include "QxBase/Util/Value.h"
#include "dsp/chain/LazyLoadingDSPSet.h"
#include "dsp/framework/ElementDispatcher.h"
#include "plugin/StateChunk.h"
#include "tests/support/TestElementHost.h"

namespace {

using DSP::kUISide;
using Util::Dictionary;

// SetStateChunk chooses its path by the version it is given: 0 goes to the legacy reader, while 1
// and this value are read by the codec itself.
constexpr uint32_t kCurrentVersion = 2000;

// An element with a saved parameter of every kind, one that is not saved (kind 2) and extra bytes
// of its own; a set of the parameter named `throwOn` throws, as an element failing half way would.
class StateElement : public DSP::ElementDispatcher {
public:
    static constexpr uint8_t kDefaultExtra[3] = {1, 2, 3};

    // The defaults registered here (100, false, 1 and 0) are what the default chunk must hold for
    // the saved parameters, and what several tests put back by hand between cases. Changing one
    // means changing the expected values below.
    StateElement(DSP::ElementHost* host, String name, float sampleRate, DSP::ChannelConfig config)
        : DSP::ElementDispatcher(host, std::move(name), sampleRate, config)
    {
        AddFloatParam(0, "Width", {0.0f, 200.0f}, 100.0f, &width);
        AddBoolParam(1, "Bypass", false, &bypass);
        AddEnumParam(2, "Mode", {0u, 2u}, 1u, nullptr, &mode);
        AddFloatParam(3, "Meter", {0.0f, 1.0f}, 0.0f, &meter);
        // This keeps Meter out of saved records, default records and comparisons. Without it the
        // round trip would bring the old meter value back.
        GetParamInfo("Meter").kind = 2;
        FinishParamRegistration();
        extra.assign(std::begin(kDefaultExtra), std::end(kDefaultExtra));
    }

    bool HasExtraBytes() override { return true; }
    // The size follows the current bytes, so it changes whenever extra does. It must agree with
    // what WriteExtraBytes copies.
    unsigned GetExtraBytesSize() override { return static_cast<unsigned>(extra.size()); }
    unsigned GetDefaultExtraBytesSize() override { return sizeof(kDefaultExtra); }
    void WriteDefaultExtraBytes(std::span<uint8_t> buffer) override
    {
        std::copy(std::begin(kDefaultExtra), std::end(kDefaultExtra), buffer.begin());
    }
    // std::copy does not check the target, so the buffer must hold at least the size reported by
    // GetExtraBytesSize. Reading, in contrast, takes any length and replaces the old bytes whole,
    // an empty span included.
    void WriteExtraBytes(std::span<uint8_t> buffer) override { std::copy(extra.begin(), extra.end(), buffer.begin()); }
    void ReadExtraBytes(std::span<const uint8_t> buffer) override { extra.assign(buffer.begin(), buffer.end()); }
    void SetParamValue(unsigned int side, const String& name, const DSP::ElementParamValue& value) override
    {
        // The throw comes before the base class stores anything: the refused parameter keeps its
        // value, while those set earlier keep their new ones. That is the half applied state the
        // codec has to undo. A null throwOn refuses nothing.
        if (!throwOn.IsNull() && name == throwOn)
            throw std::runtime_error("refused");
        DSP::ElementDispatcher::SetParamValue(side, name, value);
    }

    float Width() const { return GetParamValue(kUISide, "Width").Get<float>(); }
    bool Bypass() const { return GetParamValue(kUISide, "Bypass").Get<bool>(); }
    unsigned Mode() const { return GetParamValue(kUISide, "Mode").Get<unsigned int>(); }
    float Meter() const { return GetParamValue(kUISide, "Meter").Get<float>(); }
    // The parameters go through SetParamValue and so meet throwOn, while the extra bytes are
    // assigned directly. Meter is left out, so a test that needs it must set it itself.
    void Set(float w, bool b, unsigned m, std::vector<uint8_t> bytes)
    {
        SetParamValue(kUISide, "Width", w);
        SetParamValue(kUISide, "Bypass", b);
        SetParamValue(kUISide, "Mode", m);
        extra = std::move(bytes);
    }

    float width = 0.0f;
    bool bypass = false;
    unsigned mode = 0;
    float meter = 0.0f;
    std::vector<uint8_t> extra;
    String throwOn;
};

// The instance's side: a context with a dictionary of its own, the session id and the host flag
// as the test sets them, and notes of what came back.
class FakeInstance : public StateChunk::Instance {
public:
    // Not owned. The fixture owns the set, and whoever replaces the set there must point this to
    // the new one before the codec is used again.
    DSP::DSPSetBase* set = nullptr;
    // The two contexts hold different widths, 900 and 700, so a chunk shows which of them was
    // written into it.
    Dictionary context{{"Editor Width", Util::Value(uint32_t{900})}};
    Dictionary defaultContext{{"Editor Width", Util::Value(uint32_t{700})}};
    std::vector<Dictionary> readContexts;
    std::vector<Dictionary> readDefaultContexts;
    bool keepsUUID = false;
    Util::QxUUID uuid;
    // Stays empty until the codec hands over an id, which tells a call from no call.
    std::optional<Util::QxUUID> setUUID;
    bool writesStillDefault = false;
    bool stillDefault = true;
    int legacyReads = 0;
    std::vector<uint8_t> legacyBytes;
    uint32_t legacyVersion = 0;
    // Left empty, it stands for an instance that knows no older format: ReadLegacyState still
    // takes its notes and then answers false.
    std::function<bool(std::span<const uint8_t>, uint32_t)> legacyReader;

    DSP::DSPSetBase* GetStateDSPSet() override { return set; }
    Dictionary WriteContextState() override { return context; }
    Dictionary WriteDefaultContextState() override { return defaultContext; }
    // Reading only notes the dictionary and leaves context as it is, so the number of entries
    // tells how often the codec called, and later chunks still carry what the test put into
    // context.
    void ReadContextState(const Dictionary& state) override { readContexts.push_back(state); }
    void ReadDefaultContextState(const Dictionary& state) override { readDefaultContexts.push_back(state); }
    uint32_t GetStateFormatVersion() override { return 1; }
    int32_t GetStateIdentifier() override { return 6851294; }
    bool KeepsSessionUUID() override { return keepsUUID; }
    Util::QxUUID GetSessionUUID() override { return uuid; }
    void SetSessionUUID(const Util::QxUUID& value) override { setUUID = value; }
    bool WritesStillDefaultFlag() override { return writesStillDefault; }
    bool IsStillDefault() override { return stillDefault; }
    bool ReadLegacyState(std::span<const uint8_t> bytes, uint32_t version) override
    {
        ++legacyReads;
        // The bytes are copied because the span is only a view, and the test looks at them after
        // the codec has returned.
        legacyBytes.assign(bytes.begin(), bytes.end());
        legacyVersion = version;
        return legacyReader ? legacyReader(bytes, version) : false;
    }
};

// A lazily loading set of two state elements, prepared, with the instance and the chunk codec.
struct StateFixture : ::testing::Test {
    StateFixture()
    {
        DSP::LazyLoadingDSPSet::Setup setup;
        for (const char* name : {"Gain Input", "Stereo Imager"}) {
            // The lambda runs later, when the set needs the element. It may keep the name pointer
            // because the names are string literals, which outlive the loop.
            setup.entries.push_back({name,
                                     [this, name](float rate, DSP::ChannelConfig config, DSP::LazyLoadingDSPSet&) {
                                         return std::make_shared<StateElement>(&host, name, rate, config);
                                     },
                                     {},
                                     {},
                                     {},
                                     {}});
        }
        set = std::make_unique<DSP::LazyLoadingDSPSet>(&host, std::move(setup));
        set->Prepare(44100.0f, 1);
        instance.set = set.get();
    }

    // Neither the pointer nor the cast is checked: the name must be one from the set's setup,
    // whose factories make nothing but StateElement.
    StateElement& Element(const char* name) { return static_cast<StateElement&>(*set->GetElement(name)); }

    // The size is asked for first and must still be exact when the chunk is written, so nothing
    // may change the elements or the context between the two calls.
    std::vector<uint8_t> CurrentChunk()
    {
        const uint32_t size = chunk.GetStateChunkSize();
        std::vector<uint8_t> bytes(size);
        EXPECT_TRUE(chunk.GetStateChunk(size, bytes.data()));
        return bytes;
    }

    // Everything a chunk can change, to see that a failed one changed nothing.
    Dictionary Snapshot()
    {
        Dictionary all = StateChunk::WriteElementStates(*set);
        // The elements' states would not show that the codec handed over a context, so the number
        // of those calls is put beside them. Adding both lists makes either kind of call visible.
        all["Context Reads"] =
            static_cast<uint32_t>(instance.readContexts.size() + instance.readDefaultContexts.size());
        return all;
    }

    // The order of these members matters, since they are built from top to bottom and destroyed in
    // reverse: the elements hold a pointer to host, so host outlives set, and the codec is built
    // on instance, which must exist before it.
    DSPTest::TestHost host;
    std::unique_ptr<DSP::LazyLoadingDSPSet> set;
    FakeInstance instance;
    StateChunk chunk{instance};
};

std::vector<uint8_t> Compress(const std::string& text)
{
    // compressBound gives the largest size the stream can need; compress then lowers length to the
    // bytes really written, and the vector is cut to that.
    uLongf length = compressBound(static_cast<uLong>(text.size()));
    std::vector<uint8_t> stream(length);
    EXPECT_EQ(compress(stream.data(), &length, reinterpret_cast<const Bytef*>(text.data()), text.size()), Z_OK);
    stream.resize(length);
    return stream;
}

// A chunk made independently of the codec: the length word, then the zlib stream of the text.
std::vector<uint8_t> ChunkOf(const std::string& text, std::optional<uint32_t> lengthWord = std::nullopt)
{
    // A given length word replaces the true one, which lets a test announce a wrong length over a
    // sound stream. The text is taken as it is, so its closing NUL must already be in it.
    const uint32_t length = lengthWord.value_or(static_cast<uint32_t>(text.size()));
    // Lowest byte first: a length of 300, which is 0x12C, gives 2C 01 00 00.
    std::vector<uint8_t> bytes{static_cast<uint8_t>(length), static_cast<uint8_t>(length >> 8),
                               static_cast<uint8_t>(length >> 16), static_cast<uint8_t>(length >> 24)};
    const std::vector<uint8_t> stream = Compress(text);
    bytes.insert(bytes.end(), stream.begin(), stream.end());
    return bytes;
}

std::string Inflate(const std::vector<uint8_t>& chunk)
{
    // The bytes are widened to int before shifting. A top byte of 0x80 or more shifted by 24 would
    // not fit a signed int, so that one is made unsigned first. The chunk must have at least these
    // four bytes.
    const uint32_t length = chunk[0] | chunk[1] << 8 | chunk[2] << 16 | static_cast<uint32_t>(chunk[3]) << 24;
    std::string text(length, '\0');
    uLongf produced = length;
    EXPECT_EQ(uncompress(reinterpret_cast<Bytef*>(text.data()), &produced, chunk.data() + 4, chunk.size() - 4), Z_OK);
    EXPECT_EQ(produced, length);
    return text;
}

// The typed JSON text of a tree, with its stored NUL, as a chunk carries it.
std::string TextOf(const Dictionary& tree)
{
    return Util::ValueToJsonText(tree);
}

Dictionary TreeOf(const std::vector<uint8_t>& chunk)
{
    const std::string text = Inflate(chunk);
    auto tree = Util::ValueFromJsonText(text.data(), text.size());
    EXPECT_TRUE(tree.has_value());
    // After a failed parse the caller gets an empty tree, so the test goes on to report its own
    // mismatches instead of dereferencing an empty optional.
    return tree.value_or(Dictionary());
}

// An element is found by "Element Name", not by the key its record is stored under. Passing
// nullopt leaves "Param Version" out, and the codec skips such a record both when applying and
// when comparing.
Dictionary Record(const char* name, float width, std::optional<uint32_t> version = 0u)
{
    Dictionary record{{"Element Name", Util::Value(name)}, {"Width", Util::Value(width)}};
    if (version)
        record["Param Version"] = *version;
    return record;
}

// The result serves in two places: as the whole tree of the legacy layout, or as the value of "DSP
// State" in version 1.
Dictionary Elements(Dictionary records)
{
    Dictionary state;
    state["DSP Elements"] = std::move(records);
    return state;
}

TEST_F(StateFixture, RoundTripRestoresSavedParametersExtraBytesAndContext)
{
    Element("Stereo Imager").Set(150.0f, true, 2, {9, 8, 7, 6});
    Element("Gain Input").Set(12.5f, false, 0, {});
    // Meter is 0.5 when the chunk is saved and 0.25 when it is applied, so a chunk that carried it
    // would show below.
    Element("Stereo Imager").SetParamValue(kUISide, "Meter", 0.5f);
    const std::vector<uint8_t> saved = CurrentChunk();

    // Each saved value is moved away from what the chunk holds, so nothing can pass just by having
    // been left alone.
    Element("Stereo Imager").Set(10.0f, false, 0, {1});
    Element("Gain Input").Set(90.0f, true, 1, {4, 4});
    Element("Stereo Imager").SetParamValue(kUISide, "Meter", 0.25f);
    instance.context["Editor Width"] = uint32_t{1200};

    ASSERT_TRUE(chunk.SetStateChunk(static_cast<uint32_t>(saved.size()), saved.data(), kCurrentVersion));

    StateElement& imager = Element("Stereo Imager");
    EXPECT_FLOAT_EQ(imager.Width(), 150.0f);
    EXPECT_TRUE(imager.Bypass());
    EXPECT_EQ(imager.Mode(), 2u);
    EXPECT_EQ(imager.extra, (std::vector<uint8_t>{9, 8, 7, 6}));
    // Not saved with the state, so the chunk leaves it alone.
    EXPECT_FLOAT_EQ(imager.Meter(), 0.25f);
    StateElement& gain = Element("Gain Input");
    EXPECT_FLOAT_EQ(gain.Width(), 12.5f);
    EXPECT_FALSE(gain.Bypass());
    EXPECT_EQ(gain.Mode(), 0u);
    // An empty byte list is saved state too: it has to replace the two bytes set after saving.
    EXPECT_TRUE(gain.extra.empty());

    ASSERT_EQ(instance.readContexts.size(), 1u);
    // 900 is the width at the time of saving, not the 1200 set afterwards.
    EXPECT_EQ(instance.readContexts[0].GetUInt("Editor Width"), 900u);
    EXPECT_TRUE(instance.readDefaultContexts.empty());
}

TEST_F(StateFixture, ChunkIsLengthWordAndZlibStreamOfTypedJson)
{
    // From here until instance.set is assigned again, the instance points to a destroyed set, so
    // the codec must not be called in between.
    set = nullptr;
    DSP::LazyLoadingDSPSet::Setup setup;
    setup.entries.push_back({"Stereo Imager",
                             [this](float rate, DSP::ChannelConfig config, DSP::LazyLoadingDSPSet&) {
                                 return std::make_shared<StateElement>(&host, "Stereo Imager", rate, config);
                             },
                             {},
                             {},
                             {},
                             {}});
    set = std::make_unique<DSP::LazyLoadingDSPSet>(&host, std::move(setup));
    set->Prepare(44100.0f, 1);
    instance.set = set.get();
    instance.context = Dictionary();
    // The bytes 255 and 0 make the bit groups 111111, 110000 and 0000 filled up with two zero
    // bits, which Base64 writes as "/wA=".
    Element("Stereo Imager").Set(50.0f, true, 2, {255, 0});

    const std::vector<uint8_t> bytes = CurrentChunk();
    // The text is compared to the byte: keys in alphabetical order, three spaces for each level, a
    // newline at the end. The NUL is appended separately because the literal's own terminator does
    // not become part of the string, and it counts in the length word.
    const std::string expected = std::string(R"({
   "Context State" : {
      "Type" : "Dictionary",
      "Value" : {}
   },
   "DSP State" : {
      "Type" : "Dictionary",
      "Value" : {
         "DSP Elements" : {
            "Type" : "Dictionary",
            "Value" : {
               "Stereo Imager" : {
                  "Type" : "Dictionary",
                  "Value" : {
                     "Bypass" : {
                        "Type" : "Bool",
                        "Value" : true
                     },
                     "Element Name" : {
                        "Type" : "String",
                        "Value" : "Stereo Imager"
                     },
                     "Extra Bytes" : {
                        "Type" : "Base64",
                        "Value" : "/wA="
                     },
                     "Mode" : {
                        "Type" : "UInt",
                        "Value" : 2
                     },
                     "Param Version" : {
                        "Type" : "UInt",
                        "Value" : 0
                     },
                     "Width" : {
                        "Type" : "Float",
                        "Value" : 50.0
                     }
                  }
               }
            }
         }
      }
   },
   "Major Version" : {
      "Type" : "UInt",
      "Value" : 1
   },
   "Minor Version" : {
      "Type" : "UInt",
      "Value" : 1
   }
}
)") + '\0';

    // Bytes up to index 5 are read below. More than six bytes means there is a stream after the
    // length word and the two header bytes.
    ASSERT_GT(bytes.size(), 6u);
    const uint32_t length = static_cast<uint32_t>(expected.size());
    // The two upper bytes are expected to be zero, which holds as long as the text stays under
    // 65536 bytes.
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 4),
              (std::vector<uint8_t>{static_cast<uint8_t>(length), static_cast<uint8_t>(length >> 8), 0, 0}));
    // The zlib header of the default compression level.
    EXPECT_EQ(bytes[4], 0x78);
    EXPECT_EQ(bytes[5], 0x9C);
    EXPECT_EQ(Inflate(bytes), expected);
    EXPECT_EQ(bytes.size(), Compress(expected).size() + 4);
}

TEST_F(StateFixture, OptionalKeysFollowTheInstance)
{
    instance.uuid = Util::QxUUID::FromString("0123456789ABCDEF0123456789ABCDEF0123");
    struct Case {
        bool keepsUUID;
        bool writesStillDefault;
        bool stillDefault;
        bool expectUUID;
        std::optional<bool> expectStillDefault;
    };
    // The last column tells a missing key from a stored false: nullopt means that the flag is
    // absent, while the fourth case writes it with the value false.
    const Case cases[] = {
        {false, false, true, false, std::nullopt},
        {true, false, true, true, std::nullopt},
        {false, true, true, false, true},
        {false, true, false, false, false},
        {true, true, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.keepsUUID << c.writesStillDefault << c.stillDefault);
        instance.keepsUUID = c.keepsUUID;
        instance.writesStillDefault = c.writesStillDefault;
        instance.stillDefault = c.stillDefault;

        const Dictionary current = TreeOf(CurrentChunk());
        EXPECT_EQ(current.GetString("Session UUID").has_value(), c.expectUUID);
        if (c.expectUUID) {
            EXPECT_EQ(*current.GetString("Session UUID"), instance.uuid.ToString());
        }
        EXPECT_EQ(current.GetBool("PT Default State"), c.expectStillDefault);

        std::vector<uint8_t> defaults(4096);
        const std::string defaultText = TextOf(chunk.BuildDefaultStateTree());
        // The buffer must have the exact size of the default chunk, which is worked out from the
        // same tree that the codec is about to write.
        defaults.resize(StateChunk::ChunkSizeOf(defaultText));
        ASSERT_TRUE(chunk.GetDefaultStateChunk(static_cast<uint32_t>(defaults.size()), defaults.data()));
        const Dictionary defaultTree = TreeOf(defaults);
        EXPECT_EQ(defaultTree.GetString("Session UUID").has_value(), c.expectUUID);
        // A default chunk leaves this flag out even when the instance writes it into current
        // chunks, whereas the session id appears in both.
        EXPECT_EQ(defaultTree.count("PT Default State"), 0u);
        EXPECT_EQ(defaultTree.GetUInt("Major Version"), 1u);
        EXPECT_EQ(defaultTree.GetUInt("Minor Version"), 1u);
    }
}

TEST_F(StateFixture, DefaultChunkHoldsDefaultValuesAndDefaultContext)
{
    // Moves the element off its defaults first; a default chunk built from current values would
    // then hold 150 instead of 100.
    Element("Stereo Imager").Set(150.0f, true, 2, {9});
    const std::string text = TextOf(chunk.BuildDefaultStateTree());
    std::vector<uint8_t> bytes(StateChunk::ChunkSizeOf(text));
    ASSERT_TRUE(chunk.GetDefaultStateChunk(static_cast<uint32_t>(bytes.size()), bytes.data()));
    const Dictionary tree = TreeOf(bytes);
    const Dictionary record =
        *tree.GetDictionary("DSP State")->GetDictionary("DSP Elements")->GetDictionary("Stereo Imager");
    EXPECT_EQ(record.GetFloat("Width"), 100.0f);
    EXPECT_EQ(record.GetBool("Bypass"), false);
    EXPECT_EQ(record.GetUInt("Mode"), 1u);
    EXPECT_EQ(record.GetBytes("Extra Bytes"), (Util::Bytes{1, 2, 3}));
    EXPECT_EQ(record.count("Meter"), 0u);
    EXPECT_EQ(tree.GetDictionary("Context State")->GetUInt("Editor Width"), 700u);
}

// The host's buffer must be exactly the chunk's size; otherwise not a byte of it is written.
TEST_F(StateFixture, WritingIntoAWrongSizedBufferWritesNothing)
{
    const uint32_t size = chunk.GetStateChunkSize();
    ASSERT_GT(size, 4u);
    // One byte too many, one too few, the length word alone, and nothing at all.
    for (const uint32_t given : {size + 1, size - 1, 4u, 0u}) {
        SCOPED_TRACE(given);
        // The buffer is longer than any size passed in, and its filling shows a stray write even
        // behind the announced end.
        std::vector<uint8_t> buffer(size + 8, 0xEE);
        EXPECT_FALSE(chunk.GetStateChunk(given, buffer.data()));
        EXPECT_FALSE(chunk.GetDefaultStateChunk(given, buffer.data()));
        EXPECT_TRUE(std::all_of(buffer.begin(), buffer.end(), [](uint8_t b) { return b == 0xEE; }));
    }
    EXPECT_FALSE(chunk.GetStateChunk(size, nullptr));
}

TEST(StateChunkBytes, TextTooLongToSaveIsAFailureNotAnEmptyChunk)
{
    const std::string huge(StateChunk::kMaxStateTextLength + 1, ' ');
    EXPECT_EQ(StateChunk::ChunkSizeOf(huge), 0u);
    uint8_t buffer[8] = {};
    // ChunkSizeOf answers 0 for a text over the limit. That 0 means failure and is not a size, so
    // a caller who passes it on as the buffer size must be refused as well.
    EXPECT_FALSE(StateChunk::WriteChunk(huge, 4, buffer));
    EXPECT_FALSE(StateChunk::WriteChunk(huge, 0, buffer));
}

TEST_F(StateFixture, ComparisonUsesTheFloatTolerance)
{
    Element("Stereo Imager").Set(150.0f, true, 2, {9, 8});
    const std::vector<uint8_t> saved = CurrentChunk();
    const auto size = static_cast<uint32_t>(saved.size());

    struct Case {
        float moveBy;
        float tolerance;
        bool equal;
    };
    // The tolerance works in both directions. With tolerance 0 a move of 0.001 must count; floats
    // near 150 lie about 0.000015 apart, so 150.001 is a different value.
    const Case cases[] = {
        {0.0f, 0.0f, true},  {0.5f, 1.0f, true},   {-0.5f, 1.0f, true},
        {2.0f, 1.0f, false}, {-2.0f, 1.0f, false}, {0.001f, 0.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.moveBy << " within " << c.tolerance);
        Element("Stereo Imager").SetParamValue(kUISide, "Width", 150.0f + c.moveBy);
        // Starts as the opposite of the expected answer, so a comparison that never writes its
        // result fails the check.
        bool equal = !c.equal;
        EXPECT_TRUE(chunk.CompareStateChunk(size, saved.data(), c.tolerance, equal));
        EXPECT_EQ(equal, c.equal);
    }
}

TEST_F(StateFixture, ComparisonSeesOtherKindsOfChange)
{
    const std::vector<uint8_t> saved = CurrentChunk();
    const auto size = static_cast<uint32_t>(saved.size());
    const std::vector<std::pair<const char*, std::function<void(StateElement&)>>> changes = {
        {"bool", [](StateElement& e) { e.SetParamValue(kUISide, "Bypass", true); }},
        {"enum", [](StateElement& e) { e.SetParamValue(kUISide, "Mode", 0u); }},
        {"extra bytes content",
         [](StateElement& e) {
             e.extra = {1, 2, 4};
         }},
        {"extra bytes size",
         [](StateElement& e) {
             e.extra = {1, 2};
         }},
    };
    for (const auto& [what, change] : changes) {
        SCOPED_TRACE(what);
        StateElement& element = Element("Gain Input");
        // Puts back the values the chunk was saved with, as the previous round has changed one of
        // them.
        element.Set(100.0f, false, 1, {1, 2, 3});
        bool equal = false;
        // With a tolerance of 1000 no width could make the difference here. It must not reach the
        // other kinds: Mode going from 1 to 0 moves by far less than 1000 and still counts as a
        // change.
        ASSERT_TRUE(chunk.CompareStateChunk(size, saved.data(), 1000.0f, equal));
        EXPECT_TRUE(equal);
        change(element);
        EXPECT_TRUE(chunk.CompareStateChunk(size, saved.data(), 1000.0f, equal));
        EXPECT_FALSE(equal);
    }
    // A parameter that is not saved is not compared either.
    Element("Gain Input").Set(100.0f, false, 1, {1, 2, 3});
    Element("Gain Input").SetParamValue(kUISide, "Meter", 0.75f);
    bool equal = false;
    EXPECT_TRUE(chunk.CompareStateChunk(size, saved.data(), 0.0f, equal));
    EXPECT_TRUE(equal);
}

TEST_F(StateFixture, ComparisonTakesRecordsFromWhereApplyingDoes)
{
    Element("Stereo Imager").SetParamValue(kUISide, "Width", 150.0f);
    struct Case {
        const char* what;
        Dictionary tree;
        bool valid;
        bool equal;
    };
    Dictionary record = Record("Stereo Imager", 150.0f);
    record["Extra Bytes"] = Util::Bytes{1, 2, 3};
    const Dictionary matching = Elements({{"x", record}});
    const Dictionary differing = Elements({{"x", Record("Stereo Imager", 10.0f)}});
    // Where no record is taken there is nothing to differ, so the comparison answers equal
    // although the width in the chunk is 10 and the element's is 150. This covers root records
    // under version 1, unknown elements and records without a parameter version. Versions the
    // codec cannot read make the call itself fail, and equal is then not looked at.
    const std::vector<Case> cases = {
        {"legacy root, equal", matching, true, true},
        {"legacy root, unequal", differing, true, false},
        {"version 1, equal", {{"DSP State", matching}, {"Major Version", uint32_t{1}}}, true, true},
        {"version 1, unequal", {{"DSP State", differing}, {"Major Version", uint32_t{1}}}, true, false},
        {"version 1 reads no root records",
         {{"DSP Elements", differing.at("DSP Elements")}, {"Major Version", uint32_t{1}}},
         true,
         true},
        {"unknown element", Elements({{"x", Record("Nobody", 10.0f)}}), true, true},
        {"no parameter version", Elements({{"x", Record("Stereo Imager", 10.0f, std::nullopt)}}), true, true},
        {"version 2", {{"DSP State", differing}, {"Major Version", uint32_t{2}}}, false, false},
        {"version as text", {{"DSP State", differing}, {"Major Version", "1"}}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<uint8_t> bytes = ChunkOf(TextOf(c.tree));
        bool equal = !c.equal;
        EXPECT_EQ(chunk.CompareStateChunk(static_cast<uint32_t>(bytes.size()), bytes.data(), 0.0f, equal), c.valid);
        if (c.valid) {
            EXPECT_EQ(equal, c.equal);
        }
    }
}

// What a chunk's text holds decides what is applied; a text this product cannot read is a failure
// and applies nothing.
TEST_F(StateFixture, AppliesByVersion)
{
    struct Case {
        const char* what;
        std::string text;
        bool answer;
        float imagerWidth;
        float gainWidth;
        size_t contextReads;
        size_t defaultContextReads;
    };
    const Dictionary records =
        Elements({{"Any Key", Record("Stereo Imager", 42.0f)}, {"Gain Input", Record("Gain Input", 7.0f)}});
    const Dictionary context{{"Editor Width", Util::Value(uint32_t{333})}};
    // A width of 100 in the expected columns means that the element was left alone. An entry that
    // cannot be used is skipped without stopping the rest: of the entries a to d only d is
    // applied. A readable text with nothing to apply still answers true. With "PT Default State"
    // true, the context goes to ReadDefaultContextState instead of ReadContextState.
    const std::vector<Case> cases = {
        {"legacy layout", TextOf(records), true, 42.0f, 7.0f, 0, 0},
        {"version 1", TextOf({{"DSP State", records}, {"Context State", context}, {"Major Version", uint32_t{1}}}),
         true, 42.0f, 7.0f, 1, 0},
        {"version 1 saved while default",
         TextOf({{"DSP State", records},
                 {"Context State", context},
                 {"Major Version", uint32_t{1}},
                 {"PT Default State", true}}),
         true, 42.0f, 7.0f, 0, 1},
        {"version 1 without default flag set",
         TextOf({{"Context State", context}, {"Major Version", uint32_t{1}}, {"PT Default State", false}}), true,
         100.0f, 100.0f, 1, 0},
        {"DSP State not a dictionary", TextOf({{"DSP State", uint32_t{3}}, {"Major Version", uint32_t{1}}}), true,
         100.0f, 100.0f, 0, 0},
        {"entry not a dictionary, unknown element, no version",
         TextOf(Elements({{"a", uint32_t{5}},
                          {"b", Record("Nobody", 1.0f)},
                          {"c", Record("Gain Input", 9.0f, std::nullopt)},
                          {"d", Record("Stereo Imager", 8.0f)}})),
         true, 8.0f, 100.0f, 0, 0},
        {"version 2", TextOf({{"DSP State", records}, {"Context State", context}, {"Major Version", uint32_t{2}}}),
         false, 100.0f, 100.0f, 0, 0},
        {"version as text", TextOf({{"DSP State", records}, {"Major Version", "1"}}), false, 100.0f, 100.0f, 0, 0},
        {"not JSON", std::string("not json") + '\0', false, 100.0f, 100.0f, 0, 0},
        {"not a dictionary", std::string("[1, 2]") + '\0', false, 100.0f, 100.0f, 0, 0},
        {"mistyped value", std::string(R"({"DSP State": {"Type": "Float", "Value": "x"}})") + '\0', false, 100.0f,
         100.0f, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases run on the same elements, so each starts again from the defaults; otherwise a
        // width applied by an earlier case could pass for this one's.
        Element("Stereo Imager").Set(100.0f, false, 1, {1, 2, 3});
        Element("Gain Input").Set(100.0f, false, 1, {1, 2, 3});
        instance.readContexts.clear();
        instance.readDefaultContexts.clear();

        const std::vector<uint8_t> bytes = ChunkOf(c.text);
        EXPECT_EQ(chunk.SetStateChunk(static_cast<uint32_t>(bytes.size()), bytes.data(), kCurrentVersion), c.answer);
        EXPECT_FLOAT_EQ(Element("Stereo Imager").Width(), c.imagerWidth);
        EXPECT_FLOAT_EQ(Element("Gain Input").Width(), c.gainWidth);
        EXPECT_EQ(instance.readContexts.size(), c.contextReads);
        EXPECT_EQ(instance.readDefaultContexts.size(), c.defaultContextReads);
        for (const Dictionary& read : instance.readContexts)
            EXPECT_EQ(read, context);
        // The legacy layout is handled by the codec as well. Only the version passed to
        // SetStateChunk leads to the legacy reader, not what the text looks like.
        EXPECT_EQ(instance.legacyReads, 0);
    }
}

TEST_F(StateFixture, SessionUUIDIsTakenOnlyWhenKeptAndReadable)
{
    const String text = "00112233-4455-6677-8899-AABBCCDDEEFF";
    struct Case {
        bool keeps;
        Util::Value value;
        std::optional<Util::QxUUID> taken;
    };
    // An id that cannot be read, or is not text at all, is passed over without failing the chunk:
    // the call below answers true in each case.
    const std::vector<Case> cases = {
        {true, Util::Value(text), Util::QxUUID::FromString(text)},
        {false, Util::Value(text), std::nullopt},
        {true, Util::Value("not a uuid"), std::nullopt},
        {true, Util::Value(uint32_t{7}), std::nullopt},
        {true, Util::Value("00000000-0000-0000-0000-000000000000"), Util::QxUUID()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keeps);
        instance.keepsUUID = c.keeps;
        // The note from the case before would otherwise look like an id taken now.
        instance.setUUID.reset();
        const std::vector<uint8_t> bytes = ChunkOf(TextOf({{"Session UUID", c.value}, {"Major Version", uint32_t{1}}}));
        EXPECT_TRUE(chunk.SetStateChunk(static_cast<uint32_t>(bytes.size()), bytes.data(), kCurrentVersion));
        EXPECT_EQ(instance.setUUID, c.taken);
    }
}

// The length word and the stream are outside input: anything that does not decompress to exactly
// the announced length is refused before an element is touched.
TEST_F(StateFixture, DamagedChunksAreRefusedAndChangeNothing)
{
    Element("Stereo Imager").Set(150.0f, true, 2, {9, 8});
    const std::vector<uint8_t> good = CurrentChunk();
    const std::string text = Inflate(good);
    const auto length = static_cast<uint32_t>(text.size());
    // Moves the element away from what the good chunk holds, so that applying even part of a
    // damaged one would show in the snapshot.
    Element("Stereo Imager").Set(10.0f, false, 0, {});
    const Dictionary before = Snapshot();

    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    // A zlib stream ends with a checksum of four bytes, so cutting five also removes a byte of the
    // compressed data.
    std::vector<uint8_t> truncated(good.begin(), good.end() - 5);
    std::vector<uint8_t> flipped = good;
    flipped[flipped.size() / 2] ^= 0x40;
    // The cases with a changed length word carry a sound stream, so the length alone must get them
    // refused: one less leaves no room for the last byte, one more leaves a byte unfilled.
    const std::vector<Case> cases = {
        {"empty", {}},
        {"shorter than the length word", {1, 0, 0}},
        {"length word only", {1, 0, 0, 0}},
        {"length word smaller than the text", ChunkOf(text, length - 1)},
        {"length word larger than the text", ChunkOf(text, length + 1)},
        {"length word zero", ChunkOf(text, 0)},
        {"length word at the limit's edge", ChunkOf(text, StateChunk::kMaxStateTextLength + 1)},
        {"length word all ones", ChunkOf(text, 0xFFFFFFFFu)},
        {"truncated stream", truncated},
        {"flipped byte in the stream", flipped},
        {"not a zlib stream", {20, 0, 0, 0, 'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto size = static_cast<uint32_t>(c.bytes.size());
        EXPECT_FALSE(chunk.SetStateChunk(size, c.bytes.data(), kCurrentVersion));
        bool equal = true;
        EXPECT_FALSE(chunk.CompareStateChunk(size, c.bytes.data(), 0.0f, equal));
        EXPECT_EQ(Snapshot(), before);
    }
    EXPECT_FALSE(chunk.SetStateChunk(static_cast<uint32_t>(good.size()), nullptr, kCurrentVersion));
    // A chunk that fails to decompress must not be offered to the legacy reader as a second try.
    EXPECT_EQ(instance.legacyReads, 0);
}

// An element that throws half way through must not leave the state half applied.
TEST_F(StateFixture, FailingElementPutsTheStateBack)
{
    Element("Gain Input").Set(11.0f, true, 2, {5});
    Element("Stereo Imager").Set(22.0f, true, 2, {6});
    const std::vector<uint8_t> saved = CurrentChunk();
    Element("Gain Input").Set(33.0f, false, 0, {7});
    Element("Stereo Imager").Set(44.0f, false, 0, {8});
    const Dictionary before = Snapshot();

    // "Gain Input" comes first in the map and is applied before "Stereo Imager" fails.
    Element("Stereo Imager").throwOn = "Mode";
    EXPECT_FALSE(chunk.SetStateChunk(static_cast<uint32_t>(saved.size()), saved.data(), kCurrentVersion));
    // throwOn stays set until SetStateChunk has returned, so it is also in force while the old
    // state is put back: setting Mode on this element through SetParamValue would throw there as
    // well.
    Element("Stereo Imager").throwOn = String();
    EXPECT_EQ(Snapshot(), before);
    // The context must not be handed over before the elements have taken their state, because the
    // instance's reading of it is not undone.
    EXPECT_TRUE(instance.readContexts.empty());
}

TEST_F(StateFixture, OlderFormatsGoToTheLegacyReaderWhichCannotReenter)
{
    Element("Stereo Imager").Set(150.0f, true, 2, {9});
    const std::vector<uint8_t> saved = CurrentChunk();
    const std::string text = Inflate(saved);
    Element("Stereo Imager").Set(10.0f, false, 0, {});
    const Dictionary before = Snapshot();

    // No older format is known: the reader answers false and nothing changes.
    EXPECT_FALSE(chunk.SetStateChunk(static_cast<uint32_t>(saved.size()), saved.data(), 0));
    EXPECT_EQ(instance.legacyReads, 1);
    EXPECT_EQ(instance.legacyVersion, 0u);
    // The reader gets the decompressed text with its closing NUL, not the chunk with its length
    // word.
    EXPECT_EQ(instance.legacyBytes, std::vector<uint8_t>(text.begin(), text.end()));
    EXPECT_EQ(Snapshot(), before);

    // A reader that hands the bytes back, as the old one did, is refused instead of recursing.
    bool inner = true;
    // The lambda holds references to locals of this test and passes on the version it got, 0,
    // which would lead straight back to the reader if the nested call were let through.
    instance.legacyReader = [&](std::span<const uint8_t>, uint32_t version) {
        inner = chunk.SetStateChunk(static_cast<uint32_t>(saved.size()), saved.data(), version);
        return inner;
    };
    EXPECT_FALSE(chunk.SetStateChunk(static_cast<uint32_t>(saved.size()), saved.data(), 0));
    EXPECT_FALSE(inner);
    // One call from each outer SetStateChunk; the nested call was refused before it reached the
    // reader.
    EXPECT_EQ(instance.legacyReads, 2);
    EXPECT_EQ(Snapshot(), before);

    // Afterwards a current chunk applies as before.
    EXPECT_TRUE(chunk.SetStateChunk(static_cast<uint32_t>(saved.size()), saved.data(), 1));
    // Shows that the refusal ends with the outer call, and that version 1 is already read by the
    // codec itself.
    EXPECT_FLOAT_EQ(Element("Stereo Imager").Width(), 150.0f);
}

// Mutated and truncated chunks never crash or hang, answer failure and keep the current state. At
// the text level, a mutation may still be a readable state; then it is applied whole or not at all.
TEST_F(StateFixture, RandomlyDamagedChunksKeepTheCurrentState)
{
    Element("Stereo Imager").Set(150.0f, true, 2, {9, 8, 7});
    Element("Gain Input").Set(3.0f, false, 0, {1});
    const std::vector<uint8_t> good = CurrentChunk();
    const std::string text = Inflate(good);
    Element("Stereo Imager").Set(10.0f, false, 1, {});
    Element("Gain Input").Set(20.0f, true, 1, {2, 2});

    // A fixed seed makes a failing round come back on the next run with the same standard library.
    std::mt19937 random(20261215);
    // Gives a number from 0 to n - 1. n must not be 0, since n - 1 would then wrap to the largest
    // size_t.
    auto below = [&](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(random); };
    for (int round = 0; round < 3000; ++round) {
        SCOPED_TRACE(round);
        std::vector<uint8_t> bytes = good;
        bool textLevel = false;
        switch (round % 5) {
        case 0:  // a few bytes anywhere, the length word included
            for (size_t n = 1 + below(4); n > 0; --n)
                bytes[below(bytes.size())] ^= static_cast<uint8_t>(1 + below(255));
            break;
        case 1:  // cut short
            // The new size is at most one less than the old, so at least one byte is missing.
            bytes.resize(below(bytes.size()));
            break;
        case 2:  // another length word
            bytes[below(4)] = static_cast<uint8_t>(below(256));
            // The random byte may happen to equal the old one. Flipping the lowest bit then makes
            // sure that the length word really differs.
            if (bytes == good)
                bytes[0] ^= 1;
            break;
        case 3:  // noise behind a plausible length word
            for (size_t i = 4; i < bytes.size(); ++i)
                bytes[i] = static_cast<uint8_t>(below(256));
            break;
        default: {  // a damaged text in a sound stream
            std::string damaged = text;
            // Puts in characters that mean something to a JSON parser, which breaks the structure
            // more often than random bytes would. The literal has eleven characters, so the index
            // stays off its terminator.
            for (size_t n = 1 + below(6); n > 0; --n)
                damaged[below(damaged.size())] = "{}[]\":,0a\\ "[below(11)];
            // One round in four on average also cuts the text; the + 1 keeps at least one
            // character.
            if (below(4) == 0)
                damaged.resize(below(damaged.size()) + 1);
            // Length word and checksum are made anew to fit the damaged text, so the damage gets
            // past decompression and reaches the parser.
            bytes = ChunkOf(damaged);
            textLevel = true;
            break;
        }
        }

        // Taken anew in each round, because a text that was still readable may have been applied
        // and become the state to keep. It comes before the comparison, so that one is checked for
        // side effects too.
        const Dictionary before = Snapshot();
        const auto size = static_cast<uint32_t>(bytes.size());
        bool equal = false;
        const bool compared = chunk.CompareStateChunk(size, bytes.data(), 0.0f, equal);
        const bool applied = chunk.SetStateChunk(size, bytes.data(), kCurrentVersion);
        // In the other four kinds of round the damage lies in the length word or the stream, so
        // both calls must fail. A damaged text may still parse, and then either answer is
        // accepted.
        if (!textLevel) {
            EXPECT_FALSE(compared);
            EXPECT_FALSE(applied);
        }
        if (!applied) {
            EXPECT_EQ(Snapshot(), before);
        }
        // Stops at the first round that fails, whose number is in the trace; later rounds would
        // start from a state that is already wrong.
        if (HasFailure())
            break;
    }
}

}  // namespace
