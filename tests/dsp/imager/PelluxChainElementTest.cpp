#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "dsp/imager/PelluxChainElement.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/TestElementHost.h"

namespace {

using DSP::PelluxChainElement;

// A child whose extra bytes are a fixed pattern, and that notes what it was asked to read.
class BytesChild : public DSP::ElementImpl {
public:
    BytesChild(DSP::ElementHost* host, unsigned size, uint8_t pattern, bool variable)
        : DSP::ElementImpl(host, "Child", 48000.0f, 2, Settings{}), size_(size), pattern_(pattern), variable_(variable)
    {
    }
    bool HasExtraBytes() override { return variable_; }
    unsigned GetExtraBytesSize() override { return size_; }
    unsigned GetDefaultExtraBytesSize() override { return size_; }
    void WriteExtraBytes(std::span<uint8_t> buffer) override
    {
        for (uint8_t& byte : buffer)
            byte = pattern_;
    }
    void WriteDefaultExtraBytes(std::span<uint8_t> buffer) override
    {
        for (uint8_t& byte : buffer)
            byte = static_cast<uint8_t>(pattern_ + 1);
    }
    void ReadExtraBytes(std::span<const uint8_t> buffer) override { read.assign(buffer.begin(), buffer.end()); }

    std::vector<uint8_t> read;
    bool readCalled() const { return !read.empty(); }

private:
    unsigned size_;
    uint8_t pattern_;
    bool variable_;
};

// A chain element whose module is nothing but children with extra bytes.
class BytesModule : public PelluxChainElement {
public:
    BytesModule(DSP::ElementHost* host, std::vector<BytesChild*> children)
        : PelluxChainElement(host, "Module", 48000.0f, 2, ChainSettings{0, 0, 0, 0, 1, true})
    {
        for (BytesChild* child : children)
            AddChild(child);
        FinishParamRegistration();
    }
};

// A module whose latency the test sets, up to a fixed maximum.
class LatencyModule : public PelluxChainElement {
public:
    explicit LatencyModule(DSP::ElementHost* host)
        : PelluxChainElement(host, "Module", 48000.0f, 2, ChainSettings{0, 0, 0, 0, 1, true})
    {
        FinishParamRegistration();
        SizePreMeterDelays();
    }
    unsigned latency = 0;

protected:
    unsigned DoGetLatency(int) override { return latency; }
    unsigned DoGetMaxLatency() override { return 2048; }
};

TEST(PelluxChainElement, PreElementMeterFollowsTheModuleLatencyUpToItsMaximum)
{
    DSPTest::TestHost host;
    LatencyModule module(&host);
    const unsigned maximum = module.GetPreElementMeter().GetDelays().front().GetMaxSamples();
    EXPECT_GE(maximum, 2048u);
    struct Case {
        unsigned latency;
        unsigned expected;
    };
    const Case cases[] = {{1024, 1024}, {0, 0}, {1 << 20, maximum}, {5, 5}};
    std::vector<float> left(64, 0.25f), right(64, 0.5f);
    float* channels[] = {left.data(), right.data()};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.latency);
        module.latency = c.latency;
        TestSupport::AllocationCounter counter;
        module.Process(64, channels);
        EXPECT_EQ(counter.Count(), 0u);
        for (const DSP::DelayLine& delay : module.GetPreElementMeter().GetDelays())
            EXPECT_EQ(delay.GetDelaySamples(), c.expected);
        // The meter after the module measures the output as it is.
        EXPECT_EQ(module.GetPostElementMeter().GetDelays().front().GetDelaySamples(), 0u);
    }
    EXPECT_EQ(left, std::vector<float>(64, 0.25f));
    EXPECT_EQ(right, std::vector<float>(64, 0.5f));
}

TEST(PelluxChainElement, DefaultLayoutPutsSoloFirstAndTheCommonSwitchesAfter)
{
    DSPTest::TestHost host;
    BytesModule module(&host, {});
    const char* const names[] = {
        "Solo", "Solo Mute", "Bypass", "Global Bypass", "Preset Changing Bypass", "Auto Gain Enable"};
    for (unsigned i = 0; i < std::size(names); ++i)
        EXPECT_EQ(module.GetParamName(i), String(names[i]));
    EXPECT_EQ(module.GetNumParams(), 6u);
}

TEST(PelluxChainElement, ExtraBytesAreTheChildrenSlicesInChildOrder)
{
    DSPTest::TestHost host;
    BytesChild first(&host, 3, 0x11, false);
    BytesChild empty(&host, 0, 0x99, false);
    BytesChild second(&host, 2, 0x22, false);
    BytesModule module(&host, {&first, &empty, &second});

    EXPECT_FALSE(module.HasExtraBytes());
    EXPECT_EQ(module.GetExtraBytesSize(), 5u);
    EXPECT_EQ(module.GetDefaultExtraBytesSize(), 5u);

    std::vector<uint8_t> written(5, 0xEE);
    module.WriteExtraBytes(written);
    EXPECT_EQ(written, (std::vector<uint8_t>{0x11, 0x11, 0x11, 0x22, 0x22}));
    module.WriteDefaultExtraBytes(written);
    EXPECT_EQ(written, (std::vector<uint8_t>{0x12, 0x12, 0x12, 0x23, 0x23}));
}

TEST(PelluxChainElement, ShortBufferIsZeroedAndNeverWrittenPast)
{
    DSPTest::TestHost host;
    BytesChild first(&host, 3, 0x11, false);
    BytesChild second(&host, 2, 0x22, false);
    BytesModule module(&host, {&first, &second});
    std::vector<uint8_t> written(4, 0xEE);
    module.WriteExtraBytes(written);
    EXPECT_EQ(written, (std::vector<uint8_t>{0x11, 0x11, 0x11, 0x00}));
}

TEST(PelluxChainElement, OnlyTheFirstChildWithBytesReads)
{
    struct Case {
        bool variable;
        size_t expectedLength;
    };
    // A variable-sized child reads the whole buffer, a fixed one its own size.
    const Case cases[] = {{false, 3}, {true, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.variable);
        DSPTest::TestHost host;
        BytesChild empty(&host, 0, 0, false);
        BytesChild first(&host, 3, 0x11, c.variable);
        BytesChild second(&host, 2, 0x22, false);
        BytesModule module(&host, {&empty, &first, &second});
        EXPECT_EQ(module.HasExtraBytes(), c.variable);
        const std::vector<uint8_t> stored{1, 2, 3, 4, 5};
        module.ReadExtraBytes(stored);
        EXPECT_EQ(first.read, std::vector<uint8_t>(stored.begin(), stored.begin() + c.expectedLength));
        EXPECT_FALSE(second.readCalled());
        EXPECT_FALSE(empty.readCalled());
    }
}

}  // namespace
