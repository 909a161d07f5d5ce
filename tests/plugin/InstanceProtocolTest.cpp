#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "QxBase/Util/ThreadRoles.h"
#include "host/ArgumentBlock.h"
#include "host/HostSide.h"
#include "host/ParameterAccess.h"
#include "host/PluginInstance.h"
#include "host/ProcessCall.h"
#include "host/StateChunkAccess.h"
#include "protocol/HostProtocol.h"
#include "tests/support/ForeignChunk.h"
#include "tests/support/LoadedLibrary.h"

namespace {

using Host::ArgumentBlock;

constexpr uint32_t kUI = Util::kUIThread;
constexpr uint32_t kProcessing = Util::kProcessingThread;
constexpr int32_t kRefused = 6;
constexpr uint32_t kSavedByThisVersion = 2000;
// "Width" in the automatable list: the imager's "Band 1 Width Percent".
constexpr uint32_t kWidth = 3;

const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInfinity = std::numeric_limits<float>::infinity();

// The product's instance as a host holds it through the shared library.
class InstanceProtocolTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        library_ = PluginTest::LoadedLibrary();
        instance_ = PluginTest::MakeLibraryInstance(host_);
        ASSERT_NE(instance_, nullptr);
    }

    int32_t SetFormat(uint32_t threadIndex, float sampleRate)
    {
        return PluginTest::SetFormat(*instance_, threadIndex, sampleRate);
    }

    Host::ParameterAccess Automatable() const
    {
        return Host::ParameterAccess(*instance_, Host::ParameterList::kAutomatable);
    }
    Host::StateChunkAccess State() const { return Host::StateChunkAccess(*instance_); }

    float Width()
    {
        float value = kNaN;
        EXPECT_EQ(Automatable().Get(kUI, kWidth, value), 0);
        return value;
    }

    std::vector<uint8_t> Chunk()
    {
        std::vector<uint8_t> chunk;
        bool failed = true;
        EXPECT_EQ(State().Get(chunk, failed), 0);
        EXPECT_FALSE(failed);
        return chunk;
    }

    // 0 when applied; 1 when the error flag was set.
    int SetChunk(const std::vector<uint8_t>& chunk)
    {
        bool failed = false;
        EXPECT_EQ(State().Set(chunk, kSavedByThisVersion, failed), 0);
        return failed ? 1 : 0;
    }

    // One stereo block of quiet noise through selector 23; false when the entry refused it or the
    // output is not finite.
    bool ProcessesABlock()
    {
        std::vector<float> left(512), right(512);
        for (size_t i = 0; i < left.size(); ++i) {
            left[i] = 0.1f * std::sin(0.05f * static_cast<float>(i));
            right[i] = -left[i];
        }
        float* channels[2] = {left.data(), right.data()};
        Host::ProcessCall call;
        if (call.Run(*instance_, 512, channels, 2, 0) != 0)
            return false;
        for (size_t i = 0; i < left.size(); ++i) {
            if (!std::isfinite(left[i]) || !std::isfinite(right[i]))
                return false;
        }
        return true;
    }

    Host::HostSide host_;
    const Host::PluginLibrary* library_ = nullptr;
    std::unique_ptr<Host::PluginInstance> instance_;
};

// A rate the instance cannot be prepared for is refused at once, from either thread, and leaves
// the instance as it was: the user's settings, the state chunk to the byte, and processing.
TEST_F(InstanceProtocolTest, AnUnusableSampleRateIsRefusedAndChangesNothing)
{
    ASSERT_EQ(Automatable().Set(kUI, kWidth, 42.0f), 0);
    const std::vector<uint8_t> before = Chunk();
    const float rates[] = {kNaN, kInfinity, -kInfinity, 0.0f, -48000.0f, 1e9f, 7999.0f, 768001.0f};
    for (const float rate : rates) {
        for (const uint32_t threadIndex : {kUI, kProcessing}) {
            SCOPED_TRACE(testing::Message() << rate << " on thread index " << threadIndex);
            EXPECT_EQ(SetFormat(threadIndex, rate), kRefused);
            EXPECT_EQ(Chunk(), before);
            EXPECT_FLOAT_EQ(Width(), 42.0f);
            EXPECT_TRUE(ProcessesABlock());
        }
    }
    // The ends of the range are rates like any other.
    for (const float rate : {8000.0f, 768000.0f, 44100.0f}) {
        SCOPED_TRACE(rate);
        EXPECT_EQ(SetFormat(kUI, rate), 0);
        EXPECT_FLOAT_EQ(Width(), 42.0f);
        EXPECT_TRUE(ProcessesABlock());
    }
}

TEST_F(InstanceProtocolTest, AnInstanceIsNotMadeForAnUnusableSampleRate)
{
    for (const float rate : {kNaN, kInfinity, 0.0f, -48000.0f, 1e9f}) {
        SCOPED_TRACE(rate);
        Host::HostSide host;
        Host::CreateSettings settings;
        settings.sampleRate = rate;
        void* made = reinterpret_cast<void*>(uintptr_t{1});
        ArgumentBlock block = Host::MakeCreateBlock(settings, host, &made);
        EXPECT_EQ(library_->Call(HostProtocol::Selector::Create, kUI, nullptr, block.Data()), kRefused);
        EXPECT_EQ(made, nullptr);
        // Refused before the instance asked the host anything.
        EXPECT_TRUE(host.Calls().empty());
    }
}

// ---- state chunks from another writer ----

using PluginTest::ChunkOf;

// The imager's record in compact typed JSON, with the width given as its text.
std::string ImagerRecord(const std::string& width)
{
    return R"({"Type":"Dictionary","Value":{"Stereo Imager":{"Type":"Dictionary","Value":{)"
           R"("Element Name":{"Type":"String","Value":"Stereo Imager"},"Param Version":{"Type":"UInt","Value":0},)"
           R"("Band 1 Width Percent":{"Type":"Float","Value":)" +
           width + "}}}}}";
}

// The current layout: the element records under "DSP State", the versions beside them.
std::string VersionOneText(const std::string& width)
{
    return R"({"DSP State":{"Type":"Dictionary","Value":{"DSP Elements":)" + ImagerRecord(width) +
           R"(}},"Major Version":{"Type":"UInt","Value":1},"Minor Version":{"Type":"UInt","Value":1}})";
}

// The layout from before the versions: the element records at the top.
std::string LegacyText(const std::string& width)
{
    return R"({"DSP Elements":)" + ImagerRecord(width) + "}";
}

TEST_F(InstanceProtocolTest, ChunksOfAnotherWriterAreReadWithOrWithoutTheClosingNul)
{
    struct Case {
        const char* name;
        std::string text;
        float width;
    };
    const std::string nul(1, '\0');
    const Case cases[] = {
        {"version 1 without NUL", VersionOneText("-12.5"), -12.5f},
        {"version 1 with NUL", VersionOneText("33") + nul, 33.0f},
        {"legacy without NUL", LegacyText("71.25"), 71.25f},
        {"legacy with NUL", LegacyText("-5") + nul, -5.0f},
        {"version 1 spread over lines", "\n" + VersionOneText("18") + "\r\n", 18.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SetChunk(ChunkOf(c.text)), 0);
        EXPECT_FLOAT_EQ(Width(), c.width);
    }
}

// Mutated and truncated chunks, of our writer and of another, through the library: never a crash
// or a hang, the entry always answers, and a chunk that is refused leaves the state to the byte.
TEST_F(InstanceProtocolTest, RandomlyDamagedChunksKeepTheCurrentState)
{
    ASSERT_EQ(Automatable().Set(kUI, kWidth, 42.0f), 0);
    const std::vector<std::string> texts = {VersionOneText("42"), LegacyText("42")};
    const std::vector<uint8_t> ours = Chunk();
    std::vector<uint8_t> current = ours;

    std::mt19937 random(15122026);
    auto below = [&](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(random); };
    for (int round = 0; round < 2000; ++round) {
        SCOPED_TRACE(round);
        std::vector<uint8_t> bytes;
        switch (round % 4) {
        case 0:  // our chunk with a few bytes changed, the length word included
            bytes = ours;
            for (size_t n = 1 + below(4); n > 0; --n)
                bytes[below(bytes.size())] ^= static_cast<uint8_t>(1 + below(255));
            break;
        case 1:  // our chunk cut short
            bytes.assign(ours.begin(), ours.begin() + static_cast<ptrdiff_t>(below(ours.size())));
            break;
        default: {  // a damaged text of the other writer in a sound stream
            std::string text = texts[below(texts.size())];
            for (size_t n = 1 + below(5); n > 0; --n)
                text[below(text.size())] = "{}[]\":,0a\\ "[below(11)];
            if (below(3) == 0)
                text.resize(below(text.size()) + 1);
            bytes = ChunkOf(text);
            break;
        }
        }
        if (SetChunk(bytes) == 0) {
            // A damaged text may still be a readable state; the next round starts from ours again.
            ASSERT_EQ(SetChunk(ours), 0);
            current = Chunk();
        } else {
            ASSERT_EQ(Chunk(), current);
        }
    }
    EXPECT_FLOAT_EQ(Width(), 42.0f);
}

}  // namespace
