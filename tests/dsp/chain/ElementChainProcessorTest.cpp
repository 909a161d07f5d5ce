/*
 * Runs small graphs of elements computing y = x * scale + offset through the chain processor and
 * compares the output with sums worked out by hand. Build makes the elements, adds them as nodes
 * and replaces the automatic edges with those of the case. The processor must be prepared first,
 * since that call fills the buffer pool used for branches. After a block neither the pool nor the
 * nodes may still hold a buffer, which ExpectIdle checks, also for blocks that were given up
 * halfway. Further tests cover the serial shortcut, long and empty blocks, and the absence of
 * allocations.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "dsp/chain/ElementChainProcessor.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/TestElementHost.h"

namespace {

using DSP::ElementChain;
using DSP::ElementChainProcessor;

constexpr DSP::ChannelConfig kStereo = 1;

// y = x * scale + offset on every channel, with the frames of each call noted.
class Affine : public DSPTest::PlainElement {
public:
    Affine(DSPTest::TestHost* host, const char* name, float scale, float offset)
        : PlainElement(host, name, 44100.0f, kStereo), scale_(scale), offset_(offset)
    {
        // Room for 16 entries keeps push_back from allocating while the allocation test is
        // counting. No element there sees more than six calls: one for 16 frames, one for an empty
        // block and four for 64 frames in pieces of 16.
        calls.reserve(16);
    }

    // Noted here rather than in the in-place hook, which the framework skips for empty blocks.
    void Process(unsigned frames, float* const* channels) override
    {
        calls.push_back(frames);
        PlainElement::Process(frames, channels);
    }

    // One entry per call, in call order, so a test can tell a single call of 4 frames from several
    // calls or none.
    std::vector<unsigned> calls;

protected:
    void ProcessInPlace(unsigned frames, float* const* channels) override
    {
        for (unsigned c = 0; c < GetNumChannels(); ++c) {
            for (unsigned i = 0; i < frames; ++i)
                channels[c][i] = channels[c][i] * scale_ + offset_;
        }
    }

private:
    const float scale_;
    const float offset_;
};

// Left 1, 2, 3 ...; right 10, 20, 30 ...
struct Block {
    // Right is ten times left, so swapped or mixed channels give wrong numbers and not a lucky
    // match.
    explicit Block(unsigned frames) : left(frames), right(frames)
    {
        for (unsigned i = 0; i < frames; ++i) {
            left[i] = static_cast<float>(i + 1);
            right[i] = static_cast<float>(10 * (i + 1));
        }
    }
    float* const* Channels() { return pointers; }

    std::vector<float> left;
    std::vector<float> right;
    // These pointers are taken from the vectors above, so they must stay declared after them:
    // members are initialised in order of declaration.
    float* pointers[2] = {left.data(), right.data()};
};

class ElementChainProcessorTest : public ::testing::Test {
protected:
    std::shared_ptr<Affine> Make(const char* name, float scale, float offset)
    {
        auto element = std::make_shared<Affine>(&host, name, scale, offset);
        // The map keeps the latest element per name. Tests that loop over cases and then walk the
        // map clear it first, or elements of an earlier case would be checked as well.
        elements[name] = element;
        return element;
    }

    // One node per name, each holding an element made from `nodes`; edges as given.
    void Build(ElementChain& chain, const std::vector<std::tuple<const char*, float, float>>& nodes,
               const std::vector<std::pair<const char*, const char*>>& edges)
    {
        for (const auto& [name, scale, offset] : nodes)
            chain.AddNode({Make(name, scale, offset)}, name);
        // AddNode joins each new node to the chain already there, so the automatic edges are
        // removed before the wanted ones are made. Otherwise a case with two separate sources
        // would turn into a serial chain.
        chain.ClearAllEdges();
        // A failed ASSERT leaves only this helper, not the calling test, so the caller goes on
        // with a chain that lacks the remaining edges and the rebuild.
        for (const auto& [from, to] : edges)
            ASSERT_TRUE(chain.Connect(from, to));
        chain.Rebuild();
    }

    // A run leaves marks in two places, the inUse flags of the pool and the buffer pointer in each
    // node. Both must be cleared by the end of a block, or the next one would find too few buffers
    // or a stale pointer.
    static void ExpectIdle(const ElementChain& chain, const ElementChainProcessor& processor)
    {
        for (const auto& buffer : processor.GetPool())
            EXPECT_FALSE(buffer.inUse);
        for (const auto node : boost::make_iterator_range(boost::vertices(chain.GetGraph())))
            EXPECT_EQ(chain.GetNode(node).currentBuffer, nullptr);
    }

    DSPTest::TestHost host;
    std::map<std::string, std::shared_ptr<Affine>> elements;
};

// The pool holds the branch limit plus two buffers and never fewer than none: limit 1 gives 3, -1
// gives 1 and -5 gives 0. The channel count follows from the layout alone, so it is 2 even where
// the pool is empty.
TEST_F(ElementChainProcessorTest, PrepareFillsThePoolForTheLayout)
{
    struct Case {
        int branchLimit;
        DSP::ChannelConfig config;
        std::size_t poolSize;
        unsigned channels;
    };
    const Case cases[] = {{1, kStereo, 3, 2}, {0, 0, 2, 1}, {3, 8, 5, 6}, {-1, kStereo, 1, 2}, {-5, kStereo, 0, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.branchLimit);
        ElementChainProcessor processor(64, c.branchLimit);
        // Nothing is allocated for the pool before Prepare.
        EXPECT_TRUE(processor.GetPool().empty());
        processor.Prepare(c.config);
        EXPECT_EQ(processor.GetNumChannels(), c.channels);
        ASSERT_EQ(processor.GetPool().size(), c.poolSize);
        for (const auto& buffer : processor.GetPool()) {
            ASSERT_EQ(buffer.samples.size(), c.channels);
            ASSERT_EQ(buffer.channelPointers.size(), c.channels);
            for (unsigned ch = 0; ch < c.channels; ++ch) {
                EXPECT_EQ(buffer.samples[ch].size(), 64u);
                // The pointer array is what elements receive as their channels, so each entry must
                // lead to the samples of its own buffer.
                EXPECT_EQ(buffer.channelPointers[ch], buffer.samples[ch].data());
            }
            EXPECT_FALSE(buffer.inUse);
        }
    }
}

TEST_F(ElementChainProcessorTest, RoutesTheBlockAlongTheGraph)
{
    // Inputs: left x = 1..4, right 10x. Every case writes the expected output as a function of x.
    struct Case {
        const char* what;
        int branchLimit;
        std::vector<std::tuple<const char*, float, float>> nodes;
        std::vector<std::pair<const char*, const char*>> edges;
        float scale;  // output = input * scale + offset
        float offset;
    };
    // The split that joins again shows why order matters: Z must run once on the sum 2x + 3x and
    // add its 1 once, giving 5x + 1. Running it for each incoming edge would give 5x + 2. With a
    // parallel edge, B gets x + 1 twice, hence 2x + 2.
    const Case cases[] = {
        {"serial: each node works on its predecessor's result",
         1,
         {{"A", 1, 1}, {"B", 2, 0}, {"C", 1, 3}},
         {{"A", "B"}, {"B", "C"}},
         2,
         5},
        {"serial needs one buffer only", -1, {{"A", 1, 1}, {"B", 2, 0}, {"C", 1, 3}}, {{"A", "B"}, {"B", "C"}}, 2, 5},
        {"two end nodes are summed", 1, {{"A", 1, 1}, {"B", 2, 0}}, {}, 3, 1},
        {"one node feeding two ends gives each a copy",
         1,
         {{"A", 1, 1}, {"X", 2, 0}, {"Y", 3, 0}},
         {{"A", "X"}, {"A", "Y"}},
         5,
         5},
        {"a split that joins again is added before the join runs",
         1,
         {{"A", 1, 0}, {"X", 2, 0}, {"Y", 3, 0}, {"Z", 1, 1}},
         {{"A", "X"}, {"A", "Y"}, {"X", "Z"}, {"Y", "Z"}},
         5,
         1},
        {"two sources meeting in one node", 1, {{"A", 2, 0}, {"B", 1, 1}, {"C", 1, 2}}, {{"A", "C"}, {"B", "C"}}, 3, 3},
        {"a parallel edge delivers twice", 1, {{"A", 1, 1}, {"B", 1, 0}}, {{"A", "B"}, {"A", "B"}}, 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        elements.clear();
        // The chain and the processor are given the same branch limit, so the pool is sized for
        // the graphs that the chain is meant to hold.
        ElementChain chain(c.branchLimit);
        Build(chain, c.nodes, c.edges);
        ElementChainProcessor processor(64, c.branchLimit);
        processor.Prepare(kStereo);

        Block block(4);
        processor.RunChain(chain, 4, block.Channels());
        for (unsigned i = 0; i < 4; ++i) {
            const float x = static_cast<float>(i + 1);
            EXPECT_FLOAT_EQ(block.left[i], x * c.scale + c.offset) << "frame " << i;
            EXPECT_FLOAT_EQ(block.right[i], 10 * x * c.scale + c.offset) << "frame " << i;
        }
        // Exactly one call of 4 frames is expected per element, even for a node with several
        // incoming edges.
        for (const auto& [name, element] : elements)
            EXPECT_EQ(element->calls, std::vector<unsigned>{4}) << name;
        ExpectIdle(chain, processor);
    }
}

TEST_F(ElementChainProcessorTest, TheEndsAreSummedOntoSilenceSampleForSample)
{
    // Samples whose sum with silence is not the sample itself (a negative zero) or that carry no
    // number: the output is bit for bit what adding the ends to a silent block gives.
    const std::vector<float> inputs = {-0.0f,
                                       0.0f,
                                       std::numeric_limits<float>::denorm_min(),
                                       -std::numeric_limits<float>::denorm_min(),
                                       std::numeric_limits<float>::quiet_NaN(),
                                       std::numeric_limits<float>::infinity(),
                                       -std::numeric_limits<float>::infinity(),
                                       -3.5f};
    struct Case {
        const char* what;
        std::vector<std::tuple<const char*, float, float>> nodes;
        std::vector<std::pair<const char*, const char*>> edges;
        int ends;  // identity elements whose outputs are summed
    };
    const Case cases[] = {
        {"one node", {{"A", 1, 0}}, {}, 1},
        {"a serial chain", {{"A", 1, 0}, {"B", 1, 0}}, {{"A", "B"}}, 1},
        {"two end nodes", {{"A", 1, 0}, {"B", 1, 0}}, {}, 2},
    };
    // Bit patterns are compared because == cannot tell -0.0f from 0.0f and is false for two NaNs.
    // The copy through memcpy reads the bits without breaking the aliasing rules.
    const auto bits = [](float value) {
        uint32_t word = 0;
        std::memcpy(&word, &value, sizeof word);
        return word;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        elements.clear();
        ElementChain chain(1);
        Build(chain, c.nodes, c.edges);
        ElementChainProcessor processor(64, 1);
        processor.Prepare(kStereo);
        std::vector<float> left = inputs;
        // The right channel holds the same samples in reverse, so each frame carries different
        // values in the two channels.
        std::vector<float> right(inputs.rbegin(), inputs.rend());
        float* channels[2] = {left.data(), right.data()};
        const auto frames = static_cast<unsigned>(inputs.size());
        processor.RunChain(chain, frames, channels);
        for (unsigned i = 0; i < frames; ++i) {
            // The expected value starts from silence and adds one input per end node. For the
            // first frame on the left, 0.0f + -0.0f is 0.0f, so the sign of the zero is lost; on
            // the right two ends give -3.5 twice, which is -7.
            float expectedLeft = 0.0f;
            float expectedRight = 0.0f;
            for (int e = 0; e < c.ends; ++e) {
                expectedLeft += inputs[i];
                expectedRight += inputs[frames - 1 - i];
            }
            EXPECT_EQ(bits(left[i]), bits(expectedLeft)) << "frame " << i;
            EXPECT_EQ(bits(right[i]), bits(expectedRight)) << "frame " << i;
        }
        ExpectIdle(chain, processor);
    }
}

// In a serial chain each node can overwrite its input, so the samples need no copy. Both elements
// must see the caller's own left channel and not a pool buffer.
TEST_F(ElementChainProcessorTest, ASerialChainRunsOnTheBlockItself)
{
    // Records the channel array it was handed.
    class Probe : public Affine {
    public:
        using Affine::Affine;
        void Process(unsigned frames, float* const* channels) override
        {
            // Only the address is noted, and before the base class runs. The base call still does
            // the arithmetic, so the output can be checked too.
            seen = channels == nullptr ? nullptr : channels[0];
            Affine::Process(frames, channels);
        }
        float* seen = nullptr;
    };
    ElementChain chain(1);
    auto first = std::make_shared<Probe>(&host, "A", 2.0f, 0.0f);
    auto second = std::make_shared<Probe>(&host, "B", 1.0f, 1.0f);
    chain.AddNode({first}, "A");
    chain.AddNode({second}, "B");
    // No edge was made by hand here; adding the second node joined it to the first.
    ASSERT_TRUE(chain.IsSerialPath());
    ElementChainProcessor processor(64, 1);
    processor.Prepare(kStereo);
    Block block(4);
    processor.RunChain(chain, 4, block.Channels());
    EXPECT_EQ(first->seen, block.left.data());
    EXPECT_EQ(second->seen, block.left.data());
    EXPECT_EQ(block.left, (std::vector<float>{3, 5, 7, 9}));
    ExpectIdle(chain, processor);
}

// The choice between the serial shortcut and full routing has to follow the current edges, not the
// state at the last rebuild. A stale answer would run B on the result of A and give 2x + 1 where
// the sum 3x + 1 is due.
TEST_F(ElementChainProcessorTest, AnEditWithoutARebuildRoutesTheGraphAsItStands)
{
    // A serial chain A -> B whose edges go without a rebuild has two sources again, summed: left
    // x goes to 2x + (x + 1). After a rebuild that reconnects them it is serial once more.
    ElementChain chain(1);
    Build(chain, {{"A", 2, 0}, {"B", 1, 1}}, {{"A", "B"}});
    ASSERT_TRUE(chain.IsSerialPath());
    ElementChainProcessor processor(64, 1);
    processor.Prepare(kStereo);

    chain.ClearNodeEdges(*chain.FindNode("B"));
    EXPECT_FALSE(chain.IsSerialPath());
    Block split(4);
    processor.RunChain(chain, 4, split.Channels());
    // For x = 1 the two sources give 2 and 2, together 4; for x = 4 they give 8 and 5, together
    // 13.
    EXPECT_EQ(split.left, (std::vector<float>{4, 7, 10, 13}));

    // Connecting is enough to make the chain serial again, with no Rebuild call in between. The
    // output is back to 2x + 1.
    ASSERT_TRUE(chain.Connect("A", "B"));
    EXPECT_TRUE(chain.IsSerialPath());
    Block serial(4);
    processor.RunChain(chain, 4, serial.Channels());
    EXPECT_EQ(serial.left, (std::vector<float>{3, 5, 7, 9}));
}

// Serial means one source, one end and single edges between them. The order in which nodes were
// added does not count: B>C with C>A is the path B, C, A. A parallel edge disqualifies a chain
// because it has to deliver its signal twice, and an empty chain has no path at all.
TEST_F(ElementChainProcessorTest, OnlyOnePathCountsAsSerial)
{
    struct Case {
        const char* what;
        std::vector<std::tuple<const char*, float, float>> nodes;
        std::vector<std::pair<const char*, const char*>> edges;
        bool serial;
    };
    const Case cases[] = {
        {"no nodes", {}, {}, false},
        {"one node", {{"A", 1, 0}}, {}, true},
        {"a path", {{"A", 1, 0}, {"B", 1, 0}, {"C", 1, 0}}, {{"A", "B"}, {"B", "C"}}, true},
        {"a path given out of order", {{"A", 1, 0}, {"B", 1, 0}, {"C", 1, 0}}, {{"C", "A"}, {"B", "C"}}, true},
        {"two sources", {{"A", 1, 0}, {"B", 1, 0}}, {}, false},
        {"a parallel edge", {{"A", 1, 0}, {"B", 1, 0}}, {{"A", "B"}, {"A", "B"}}, false},
        {"a split", {{"A", 1, 0}, {"B", 1, 0}, {"C", 1, 0}}, {{"A", "B"}, {"A", "C"}}, false},
        {"a join", {{"A", 1, 0}, {"B", 1, 0}, {"C", 1, 0}}, {{"A", "C"}, {"B", "C"}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        elements.clear();
        ElementChain chain(2);
        Build(chain, c.nodes, c.edges);
        EXPECT_EQ(chain.IsSerialPath(), c.serial);
        // A copy, as the processing side gets, decides the same.
        EXPECT_EQ(ElementChain(chain).IsSerialPath(), c.serial);
    }
}

// A chain without nodes has no ends to sum, and summing nothing onto silence would mute the
// signal. The input has to come through instead.
TEST_F(ElementChainProcessorTest, AnEmptyChainLeavesTheBlockUnchanged)
{
    ElementChain chain(1);
    ElementChainProcessor processor(64, 1);
    processor.Prepare(kStereo);
    Block block(4);
    const Block original(4);
    processor.RunChain(chain, 4, block.Channels());
    EXPECT_EQ(block.left, original.left);
    EXPECT_EQ(block.right, original.right);
}

// When a buffer is needed and none is free, the whole block is given up and the input stays as it
// was; there is no partial mix. Four sources each need their own copy of the input, and four
// successors need four results at once, one more than the pool holds.
TEST_F(ElementChainProcessorTest, AnExhaustedPoolPassesTheBlockThroughDry)
{
    // Branch limit 1 gives three buffers.
    struct Case {
        const char* what;
        std::vector<std::tuple<const char*, float, float>> nodes;
        std::vector<std::pair<const char*, const char*>> edges;
    };
    const Case cases[] = {
        {"four sources", {{"A", 2, 0}, {"B", 2, 0}, {"C", 2, 0}, {"D", 2, 0}}, {}},
        {"a node copying to four successors",
         {{"A", 2, 0}, {"W", 2, 0}, {"X", 2, 0}, {"Y", 2, 0}, {"Z", 2, 0}},
         {{"A", "W"}, {"A", "X"}, {"A", "Y"}, {"A", "Z"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ElementChain chain(1);
        Build(chain, c.nodes, c.edges);
        ElementChainProcessor processor(64, 1);
        processor.Prepare(kStereo);

        Block block(4);
        const Block original(4);
        processor.RunChain(chain, 4, block.Channels());
        EXPECT_EQ(block.left, original.left);
        EXPECT_EQ(block.right, original.right);
        // Giving up halfway still has to return the buffers that were already taken and clear the
        // nodes that held them.
        ExpectIdle(chain, processor);
    }

    // An unprepared processor has no buffers at all.
    ElementChain chain(1);
    // A single node is a serial path, yet without any buffers it is not run either: the output is
    // the input and not twice the input.
    chain.AddNode({Make("A", 2, 0)}, "A");
    ElementChainProcessor unprepared(64, 1);
    Block block(4);
    const Block original(4);
    unprepared.RunChain(chain, 4, block.Channels());
    EXPECT_EQ(block.left, original.left);
}

// Three sources do not fit into two buffers, so the first block stays dry. If it left a buffer
// marked as used, the second block would run short as well and stay dry, although its two sources
// fit.
TEST_F(ElementChainProcessorTest, AnAbandonedBlockDoesNotSpoilTheNext)
{
    ElementChain chain(0);  // two buffers
    Build(chain, {{"A", 2, 0}, {"B", 3, 0}, {"C", 5, 0}}, {});
    ElementChainProcessor processor(64, 0);
    processor.Prepare(kStereo);
    Block dry(4);
    processor.RunChain(chain, 4, dry.Channels());
    EXPECT_EQ(dry.left, Block(4).left);

    // With one source fewer the same processor sums the two that remain.
    chain.RemoveNode(*chain.FindNode("C"));
    Block wet(4);
    processor.RunChain(chain, 4, wet.Channels());
    for (unsigned i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(wet.left[i], 5.0f * static_cast<float>(i + 1));
}

// A block of zero frames changes no samples but must still call each element once, including those
// behind a split. One entry of 0 stands for one call; an element that was skipped would have an
// empty list.
TEST_F(ElementChainProcessorTest, AnEmptyBlockStillReachesEveryElement)
{
    ElementChain chain(1);
    Build(chain, {{"A", 2, 1}, {"X", 2, 1}, {"Y", 2, 1}}, {{"A", "X"}, {"A", "Y"}});
    ElementChainProcessor processor(64, 1);
    processor.Prepare(kStereo);
    Block block(4);
    const Block original(4);
    processor.RunChain(chain, 0, block.Channels());
    EXPECT_EQ(block.left, original.left);
    EXPECT_EQ(block.right, original.right);
    for (const auto& [name, element] : elements)
        EXPECT_EQ(element->calls, std::vector<unsigned>{0}) << name;
    ExpectIdle(chain, processor);
}

// The buffers hold 4 frames, so 10 frames run as 4, 4 and 2. The two separate sources force the
// route through the pool. Each piece has to continue where the last one ended, which the
// frame-by-frame check of 3x + 1 confirms.
TEST_F(ElementChainProcessorTest, ABlockLongerThanTheBuffersRunsInPieces)
{
    ElementChain chain(1);
    Build(chain, {{"A", 1, 1}, {"B", 2, 0}}, {});
    ElementChainProcessor processor(4, 1);
    processor.Prepare(kStereo);
    Block block(10);
    processor.RunChain(chain, 10, block.Channels());
    for (unsigned i = 0; i < 10; ++i) {
        const float x = static_cast<float>(i + 1);
        EXPECT_FLOAT_EQ(block.left[i], 3 * x + 1) << "frame " << i;
        EXPECT_FLOAT_EQ(block.right[i], 30 * x + 1) << "frame " << i;
    }
    EXPECT_EQ(elements["A"]->calls, (std::vector<unsigned>{4, 4, 2}));
}

// Finding a buffer does not reserve it; the caller sets inUse itself. Without that, the second
// search would return the first buffer again.
TEST_F(ElementChainProcessorTest, ReleasingABufferFreesAndZeroesIt)
{
    ElementChainProcessor processor(8, 1);
    processor.Prepare(kStereo);
    ElementChainProcessor::PooledBuffer* first = processor.FindFreeBuffer();
    ASSERT_NE(first, nullptr);
    first->inUse = true;
    ElementChainProcessor::PooledBuffer* second = processor.FindFreeBuffer();
    ASSERT_NE(second, nullptr);
    // The search goes from the front of the pool, so with the first buffer taken the second one is
    // next.
    EXPECT_EQ(second, &processor.GetPool()[1]);
    second->inUse = true;
    for (auto& channel : second->samples)
        std::fill(channel.begin(), channel.end(), 7.0f);

    // The buffer is identified by its channel pointers, the form in which nodes hold it. Only the
    // frames given are zeroed: 5 of 8 become silent, and the last 3 keep their 7s.
    processor.ReleaseBuffer(5, second->channelPointers.data());
    EXPECT_FALSE(second->inUse);
    EXPECT_TRUE(first->inUse);
    for (const auto& channel : second->samples)
        EXPECT_EQ(channel, (std::vector<float>{0, 0, 0, 0, 0, 7, 7, 7}));
    // The first buffer is still in use, so the released one is the first free buffer again.
    EXPECT_EQ(processor.FindFreeBuffer(), second);
}

TEST_F(ElementChainProcessorTest, RunningAChainAllocatesNothing)
{
    ElementChain chain(1);
    Build(chain, {{"A", 1, 0}, {"X", 2, 0}, {"Y", 3, 0}, {"Z", 1, 1}, {"E", 1, 0}},
          {{"A", "X"}, {"A", "Y"}, {"X", "Z"}, {"Y", "Z"}});
    // Four sources against three buffers make the processor give the block up, so that way out is
    // counted as well.
    ElementChain exhausted(1);
    Build(exhausted, {{"P", 1, 0}, {"Q", 1, 0}, {"R", 1, 0}, {"S", 1, 0}}, {});
    ElementChainProcessor processor(16, 1);
    processor.Prepare(kStereo);
    // The block is four times as long as the buffers, so the runs of 64 frames cover the splitting
    // into pieces.
    Block block(64);
    ElementChain emptyChain(1);
    ElementChain serial(1);
    Build(serial, {{"U", 2, 0}, {"V", 1, 1}}, {{"U", "V"}});

    // Counting starts here, so the chains, the elements and the block must all be built above. The
    // runs below cover a branching graph, an empty block, a long one, an exhausted pool, an empty
    // chain and the serial shortcut, none of which may allocate.
    TestSupport::AllocationCounter counter;
    processor.RunChain(chain, 16, block.Channels());
    processor.RunChain(chain, 0, block.Channels());
    processor.RunChain(chain, 64, block.Channels());
    processor.RunChain(exhausted, 16, block.Channels());
    processor.RunChain(emptyChain, 16, block.Channels());
    processor.RunChain(serial, 16, block.Channels());
    processor.RunChain(serial, 64, block.Channels());
    EXPECT_EQ(counter.Count(), 0u);
}

}  // namespace
