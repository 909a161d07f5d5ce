#include "dsp/crossover/PartConvNoLock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "tests/support/AllocationCounter.h"
#include "tests/support/TestElementHost.h"

namespace {

using Signal = std::vector<float>;
using Channels = std::vector<Signal>;

Signal RandomSignal(size_t length, unsigned seed)
{
    std::mt19937 generator(seed);
    std::uniform_real_distribution<float> value(-1.0f, 1.0f);
    Signal signal(length);
    for (float& sample : signal)
        sample = value(generator);
    return signal;
}

// y[t] = sum of h[j] x[t - j], in double: the reference every form of the convolver must meet.
std::vector<double> DirectConvolution(const Signal& x, const Signal& h)
{
    std::vector<double> y(x.size(), 0.0);
    for (size_t t = 0; t < x.size(); ++t) {
        double sum = 0.0;
        const size_t taps = std::min(h.size(), t + 1);
        for (size_t j = 0; j < taps; ++j)
            sum += static_cast<double>(h[j]) * x[t - j];
        y[t] = sum;
    }
    return y;
}

// The largest deviation relative to the reference's peak.
double RelativeError(const Signal& y, const std::vector<double>& reference)
{
    double peak = 0.0;
    double error = 0.0;
    for (size_t t = 0; t < y.size(); ++t) {
        peak = std::max(peak, std::abs(reference[t]));
        error = std::max(error, std::abs(y[t] - reference[t]));
    }
    return peak > 0.0 ? error / peak : error;
}

// Runs the inputs through the convolver in calls of the given sizes (cycled) and answers the
// outputs [kernel][input]. In place, kernel 0's output arrays are the input arrays, as the
// crossover runs it.
std::vector<Channels> RunCalls(DSP::PartConvNoLock& convolver, const Channels& inputs, uint32_t kernelCount,
                               const std::vector<uint32_t>& calls, bool inPlace)
{
    const size_t length = inputs[0].size();
    std::vector<Channels> outputs(kernelCount, Channels(inputs.size(), Signal(length, 0.0f)));
    if (inPlace)
        outputs[0] = inputs;
    size_t done = 0;
    for (size_t call = 0; done < length; ++call) {
        const auto n = static_cast<uint32_t>(std::min<size_t>(calls[call % calls.size()], length - done));
        std::vector<const float*> in;
        std::vector<std::vector<float*>> out(kernelCount);
        for (size_t i = 0; i < inputs.size(); ++i) {
            in.push_back(inPlace ? outputs[0][i].data() + done : inputs[i].data() + done);
            for (uint32_t k = 0; k < kernelCount; ++k)
                out[k].push_back(outputs[k][i].data() + done);
        }
        std::vector<float* const*> table;
        for (auto& channels : out)
            table.push_back(channels.data());
        convolver.Process(n, in.data(), table.data());
        done += n;
    }
    return outputs;
}

std::vector<const float*> Pointers(const Channels& kernels)
{
    std::vector<const float*> pointers;
    for (const Signal& kernel : kernels)
        pointers.push_back(kernel.data());
    return pointers;
}

// A host whose memory stack can be reserved: hosts reserve only while they initialize.
class ReservingHost : public DSPTest::TestHost {
public:
    ReservingHost() { SetInitializing(true); }
};

std::unique_ptr<DSP::PartConvNoLock> MakeConvolver(DSP::ElementHost* host, uint32_t length, uint32_t inputs,
                                                   uint32_t kernels, uint32_t minimumOrder, uint32_t maximumOrder)
{
    if (host == nullptr) {
        EXPECT_EQ(kernels, 1u) << "the standalone form has one kernel";
        return std::make_unique<DSP::PartConvNoLock>(length, inputs, minimumOrder, maximumOrder);
    }
    return std::make_unique<DSP::PartConvNoLock>(length, inputs, kernels, minimumOrder, maximumOrder, host, true);
}

TEST(PartConvNoLock, PlansPartitionsThatGrowToTheLargestSizeAndThenStayUniform)
{
    struct Case {
        uint32_t minimumOrder;
        uint32_t maximumOrder;
        uint32_t length;
        std::vector<uint32_t> partitions;
        std::vector<uint32_t> levels;
        uint32_t uniform;
    };
    const Case cases[] = {
        {6, 9, 2000, {64, 64, 128, 256, 512, 512, 512}, {64, 128, 256, 512}, 3},
        {6, 9, 1, {64}, {}, 0},
        {6, 9, 64, {64}, {}, 0},
        {6, 9, 65, {64, 64}, {64}, 0},
        {6, 9, 200, {64, 64, 128}, {64, 128}, 0},
        {6, 9, 1024, {64, 64, 128, 256, 512}, {64, 128, 256, 512}, 1},
        {10, 10, 1024, {1024}, {}, 0},
        {10, 10, 3000, {1024, 1024, 1024}, {1024}, 2},
        {9, 7, 1500, {512, 512, 512}, {512}, 2},  // a maximum below the minimum is the minimum
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.minimumOrder << "/" << c.maximumOrder << " L " << c.length);
        DSP::PartConvNoLock convolver(c.length, 1, c.minimumOrder, c.maximumOrder);
        convolver.Plan(c.length);
        EXPECT_EQ(convolver.GetPlannedLength(), c.length);
        EXPECT_EQ(convolver.GetPartitionSizes(), c.partitions);
        EXPECT_EQ(convolver.GetLevelSizes(), c.levels);
        EXPECT_EQ(convolver.GetUniformCount(), c.uniform);
    }
}

TEST(PartConvNoLock, EqualsDirectConvolutionForRandomKernelsAndSignals)
{
    struct Case {
        const char* name;
        uint32_t minimumOrder;
        uint32_t maximumOrder;
        uint32_t length;
        uint32_t inputs;
        uint32_t kernels;
        std::vector<uint32_t> calls;
        bool host;
        bool inPlace;
    };
    const Case cases[] = {
        {"B 64, M 512, L 2000 in blocks", 6, 9, 2000, 2, 3, {64}, true, false},
        {"B 64, M 512, L 2000 in odd calls", 6, 9, 2000, 2, 1, {1, 7, 64, 100, 513}, false, false},
        {"in place, several kernels", 6, 9, 2000, 2, 3, {37, 200}, true, true},
        {"kernel shorter than B", 6, 9, 50, 2, 1, {64, 3}, false, false},
        {"kernel of exactly B", 6, 9, 64, 1, 2, {30, 64}, true, true},
        {"uniform partitions only (B = M)", 6, 6, 1000, 1, 2, {64, 10}, true, false},
        {"B = M in whole blocks, in place", 6, 6, 1000, 2, 2, {64, 128}, true, true},
        {"the digital crossover's form", 10, 10, 1024, 2, 4, {512, 1024, 300}, true, true},
        {"long kernel, small blocks", 4, 8, 5000, 1, 1, {16, 50}, false, false},
        {"one-sample grid", 0, 3, 40, 1, 1, {1, 5}, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReservingHost host;
        auto convolver =
            MakeConvolver(c.host ? &host : nullptr, c.length, c.inputs, c.kernels, c.minimumOrder, c.maximumOrder);
        Channels kernels;
        for (uint32_t k = 0; k < c.kernels; ++k)
            kernels.push_back(RandomSignal(c.length, 100 + k));
        convolver->SetImpulseResponses(c.length, Pointers(kernels).data(), true);
        Channels inputs;
        for (uint32_t i = 0; i < c.inputs; ++i)
            inputs.push_back(RandomSignal(c.length + 3000, 200 + i));

        const auto outputs = RunCalls(*convolver, inputs, c.kernels, c.calls, c.inPlace);
        for (uint32_t k = 0; k < c.kernels; ++k)
            for (uint32_t i = 0; i < c.inputs; ++i)
                EXPECT_LT(RelativeError(outputs[k][i], DirectConvolution(inputs[i], kernels[k])), 1e-5)
                    << "kernel " << k << " input " << i;
    }
}

TEST(PartConvNoLock, OneSampleCallsGiveTheOutputOfOneWholeCall)
{
    for (bool host : {false, true}) {
        SCOPED_TRACE(host ? "host" : "standalone");
        ReservingHost elementHost;
        const Signal kernel = RandomSignal(2000, 7);
        const Channels input{RandomSignal(4096, 8), RandomSignal(4096, 9)};
        std::vector<Channels> outputs;
        for (uint32_t call : {4096u, 1u}) {
            auto convolver = MakeConvolver(host ? &elementHost : nullptr, 2000, 2, 1, 6, 9);
            const float* kernels[] = {kernel.data()};
            convolver->SetImpulseResponses(2000, kernels, true);
            outputs.push_back(RunCalls(*convolver, input, 1, {call}, false)[0]);
        }
        for (size_t i = 0; i < input.size(); ++i) {
            std::vector<double> whole(outputs[0][i].begin(), outputs[0][i].end());
            EXPECT_LT(RelativeError(outputs[1][i], whole), 1e-5);
        }
    }
}

TEST(PartConvNoLock, AnUnconfiguredConvolverPassesItsInputToEveryOutput)
{
    for (bool host : {false, true}) {
        for (bool inPlace : {false, true}) {
            SCOPED_TRACE(testing::Message() << (host ? "host" : "standalone") << (inPlace ? ", in place" : ""));
            ReservingHost elementHost;
            const uint32_t kernels = host ? 3 : 1;
            auto convolver = MakeConvolver(host ? &elementHost : nullptr, 2000, 2, kernels, 6, 9);
            const Channels input{RandomSignal(3000, 1), RandomSignal(3000, 2)};
            const auto outputs = RunCalls(*convolver, input, kernels, {100, 1, 700}, inPlace);
            for (uint32_t k = 0; k < kernels; ++k)
                for (size_t i = 0; i < input.size(); ++i)
                    for (size_t t = 0; t < input[i].size(); ++t)
                        ASSERT_NEAR(outputs[k][i][t], input[i][t], 1e-6f) << "kernel " << k << " at " << t;
        }
    }
}

TEST(PartConvNoLock, ResetSilencesTheTailAndNullKernelsAreSilent)
{
    ReservingHost host;
    const Signal kernel = RandomSignal(3000, 3);
    const float* kernels[] = {kernel.data(), nullptr};
    const Channels first{RandomSignal(2500, 4)};
    const Channels second{RandomSignal(2500, 5)};

    DSP::PartConvNoLock used(3000, 1, 2, 6, 9, &host, true);
    used.SetImpulseResponses(3000, kernels, true);
    RunCalls(used, first, 2, {256}, false);
    used.Reset();
    const auto afterReset = RunCalls(used, second, 2, {256}, false);

    DSP::PartConvNoLock fresh(3000, 1, 2, 6, 9, &host, true);
    fresh.SetImpulseResponses(3000, kernels, true);
    EXPECT_EQ(afterReset[0][0], RunCalls(fresh, second, 2, {256}, false)[0][0])
        << "nothing of the first signal is left";
    EXPECT_EQ(afterReset[1][0], Signal(second[0].size(), 0.0f));
}

TEST(PartConvNoLock, ProcessingAndSwappingKernelsOfThePlannedLengthAllocateNothing)
{
    ReservingHost host;
    DSP::PartConvNoLock convolver(2000, 2, 2, 6, 9, &host, true);
    host.SetInitializing(false);
    const Channels kernels{RandomSignal(2000, 1), RandomSignal(2000, 2)};
    const std::vector<const float*> kernelTable = Pointers(kernels);
    Channels channels{RandomSignal(1024, 3), RandomSignal(1024, 4)};
    Channels second{Signal(1024), Signal(1024)};
    float* bands[2][2] = {{channels[0].data(), channels[1].data()}, {second[0].data(), second[1].data()}};
    float* const* table[] = {bands[0], bands[1]};

    {
        TestSupport::AllocationCounter counter;
        convolver.SetImpulseResponses(2000, kernelTable.data(), true);
        for (uint32_t n : {1u, 63u, 64u, 512u, 384u})
            convolver.Process(n, bands[0], table);
        convolver.Reset();
        convolver.Process(1024, bands[0], table);
        EXPECT_EQ(counter.Count(), 0u);
    }
    EXPECT_EQ(host.GetUsedProcessingMemory(), 0u) << "every scratch block went back";

    const Signal longer = RandomSignal(3000, 5);
    const float* longerKernels[] = {longer.data(), longer.data()};
    {
        TestSupport::AllocationCounter counter;
        convolver.SetImpulseResponses(3000, longerKernels, true);
        EXPECT_GT(counter.Count(), 0u) << "a longer kernel plans anew";
    }
    {
        TestSupport::AllocationCounter counter;
        convolver.SetImpulseResponses(3000, longerKernels, false);
        EXPECT_GT(counter.Count(), 0u) << "without the host's FFT pool a temporary pool is made";
    }

    DSP::PartConvNoLock standalone(2000, 2, 6, 9);
    {
        TestSupport::AllocationCounter counter;
        standalone.Process(1024, bands[0], table);
        EXPECT_EQ(counter.Count(), 0u);
    }
    {
        TestSupport::AllocationCounter counter;
        standalone.SetImpulseResponses(2000, kernelTable.data(), false);
        EXPECT_GT(counter.Count(), 0u) << "the standalone form makes a temporary pool";
    }
}

}  // namespace
