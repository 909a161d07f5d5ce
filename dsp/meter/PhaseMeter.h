#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "dsp/framework/ElementDispatcher.h"
#include "dsp/framework/RunningExp.h"
#include "dsp/layouts/ZeroPageAllocator.h"
#include "dsp/meter/DataStreamResult.h"
#include "dsp/meter/MeterResultDelegate.h"
#include "dsp/meter/PhaseMeterResults.h"
#include "dsp/meter/StreamTapState.h"

namespace DSP {
namespace Meter {
namespace Phase {

// The correlation and balance meter behind the correlation meter, the balance meter and the
// vectorscope's correlation trace. For every pair of channels it keeps the normalised
// correlation of 50 ms averages, decimated to 50 values a second; from the first two channels
// it measures the stereo balance of 30 ms mean squares. It never writes its input. Its values
// leave through five result streams, published in the element under their names, and in
// smooth-stream mode through a sixth, the data stream of the vectorscope.
class Phase : public ElementDispatcher {
public:
    // Mean squares and mean product of one channel pair (r <= c).
    struct PairStats {
        float meanSquareR = 0.0f;
        float meanSquareC = 0.0f;
        float meanProduct = 0.0f;
        uint32_t counter = 0;
    };

    // [ui-thread] With smoothStream the meter also streams the per-sample correlation and the
    // input's minimum and maximum ("Phase Smooth Data Stream").
    Phase(ElementHost* host, float sampleRate, ChannelConfig config, String name, bool smoothStream);
    ~Phase() override;

    // [ui-thread] The streams: every pair's decimated correlation, the balance (one result per 50
    // computations), and the main pair's correlation as a trace and as single values, and the
    // balance as single values.
    MeterResultDelegate<CorrelationResult>& GetCorrelationResults() { return *correlationResults_; }
    MeterResultDelegate<BalanceResult>& GetBalanceResults() { return *balanceResults_; }
    MeterResultDelegate<TraceResult>& GetCorrelationTrace() { return *correlationTrace_; }
    MeterResultDelegate<SingleValueResult>& GetCorrelation() { return *correlation_; }
    MeterResultDelegate<SingleValueResult>& GetStereoBalance() { return *stereoBalance_; }

    bool HasSmoothStream() const { return smoothStream_; }
    // [ui-thread] "Phase Smooth Data Stream": per sample, the main pair's correlation ("Smooth
    // Correlation Trace") and the minimum and maximum over the channels ("Input Audio Min",
    // "Input Audio Max"), in blocks of 1024 frames. Only in smooth-stream mode.
    MeterResultDelegate<DataStreamResult>* GetSmoothDataStream() { return smoothDataStream_.get(); }
    const StreamTapState* GetSmoothTapState() const { return smoothTap_ ? &*smoothTap_ : nullptr; }
    // 50 ms one-pole coefficient of the correlation averages.
    float GetCorrelationCoefficient() const { return alpha_; }
    // Samples per decimated correlation value: 50 values per second.
    uint32_t GetDecimation() const { return decimation_; }
    float GetBalance() const { return balance_; }
    // [processing-thread] The statistics of the pair (r, c), r <= c.
    const PairStats& GetPairStats(unsigned r, unsigned c) const { return pairStats_[r * channels_ + c]; }
    // Processing-side values.
    bool IsBalanceEnabled() const { return balanceEnabled_; }
    bool IsCorrelationEnabled() const { return correlationEnabled_; }
    bool IsTraceEnabled() const { return traceEnabled_; }
    // How a block of one or two channels is measured: by the per-pair scalar loops (the
    // reference), or fused, all averages in one pass, in SSE2 or, where the processor has it, AVX2
    // (the default). The tests compare them; more channels always take the scalar loops.
    enum class Pass { kScalarReference, kBaselineLanes, kWideLanes };
    // [ui-thread] kWideLanes falls back to kBaselineLanes on a processor without AVX2.
    void UsePass(Pass pass);
    // [ui-thread, while it does not process] On demand, the meter measures only while one of its
    // streams has a subscriber; a block that nobody would read leaves every average as it is,
    // and the first block read after such blocks finds the meter reset, as a new one reads.
    // Off (the default), every block is measured.
    void MeasureOnDemand(bool onDemand) { onDemand_ = onDemand; }
    // [processing-thread] Whether a block now is measured.
    bool IsRead() const;

protected:
    // [processing-thread] Every average back to silence: the meter then reads as a new one.
    void OnReset() override;
    // [processing-thread] Reads the block; never writes it, never allocates while frames does not
    // exceed the host's largest block. NaN and infinite samples count as silence.
    void ProcessInPlace(unsigned frames, float* const* channels) override;

private:
    // The measurement of a block whose samples are all finite.
    void Measure(unsigned frames, const float* const* channels);
    // Runs the pair's averages over the block, collecting its decimated values (and, for the
    // main pair in smooth-stream mode, its per-sample values).
    void ProcessPair(unsigned frames, const float* const* channels, unsigned r, unsigned c);
    void ProcessBalance(unsigned frames, const float* const* channels);
    // The same steps with one or two channels, every average of the block in one pass (the pairs
    // of a channel with itself are its mean square, which every pair shares); false, having done
    // nothing, where it does not apply.
    bool MeasureLanes(unsigned frames, const float* const* channels);
    // Both passes post through these, so that they cannot drift apart. The balance from the
    // block's maxima of the two balance averages (mean squares).
    void PostBalance(float peakLeft, float peakRight);
    // The main pair's value at frame i to its trace and single-value streams.
    void PostMainCorrelation(unsigned i, float value);
    // The pair's decimated values of the block to the correlation results.
    void PostCorrelations(unsigned r, unsigned c);
    // With a smooth stream: stages the block in its tap and opens the scope, then streams 1 and 2
    // of it: the per-sample minimum and maximum over the channels.
    void StageSmooth(unsigned frames, const float* const* channels);
    void StageMinMax(unsigned frames, const float* const* channels);
    bool IsMainPair(unsigned r, unsigned c) const;

    // Declared in the order they go last to first: the single values before the trace and the
    // result streams.
    std::unique_ptr<MeterResultDelegate<CorrelationResult>> correlationResults_;
    std::unique_ptr<MeterResultDelegate<BalanceResult>> balanceResults_;
    std::unique_ptr<MeterResultDelegate<TraceResult>> correlationTrace_;
    std::unique_ptr<MeterResultDelegate<SingleValueResult>> correlation_;
    std::unique_ptr<MeterResultDelegate<SingleValueResult>> stereoBalance_;
    const bool smoothStream_;
    const unsigned channels_;
    bool correlationEnabled_ = true;
    bool balanceEnabled_ = true;
    // Saved with the element; no step reads it: the trace follows the correlation switch.
    bool traceEnabled_ = true;
    // C x C, of which the entries (r, c) with r <= c are used.
    std::vector<PairStats> pairStats_;
    std::vector<float> decimatedValues_;
    std::vector<float> sampleValues_;
    float alpha_ = 0.0f;
    uint32_t decimation_ = 0;
    float balance_ = 0.0f;
    // Channels 0 and 1.
    RunningExps<double> balanceAverages_;
    // Sized for the host's largest block, which short blocks never fill: zeroed pages from the
    // system, resident only where a block writes them.
    using ZeroFloats = ZeroedVector<float>;
    // A block with a NaN or infinite sample is measured from this copy, where they are 0: channel
    // by channel, the host's largest block each.
    ZeroFloats clean_;
    std::vector<float*> cleanChannels_;
    unsigned cleanFrames_ = 0;
    // The fused pass: per frame the three 50 ms averages (four floats), and the main pair's
    // correlation; the host's largest block each.
    ZeroFloats laneStates_;
    ZeroFloats laneCorrelation_;
    Pass pass_ = Pass::kBaselineLanes;
    bool onDemand_ = false;
    // On demand: blocks went unmeasured since the last one measured.
    bool resting_ = false;
    // Smooth-stream mode only. Declared last: the scope goes first, then the tap, then the
    // stream the tap hands its blocks to.
    std::unique_ptr<MeterResultDelegate<DataStreamResult>> smoothDataStream_;
    std::optional<StreamTapState> smoothTap_;
    // Open only while Process fills the staged block.
    BufferScope scope_;
};

}  // namespace Phase
}  // namespace Meter
}  // namespace DSP
