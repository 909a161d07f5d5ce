#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "dsp/framework/CommandMailbox.h"
#include "dsp/framework/CrossfadeDelayLine.h"
#include "dsp/framework/CrossfadeRamp.h"
#include "dsp/framework/DSPCommand.h"
#include "dsp/framework/Element.h"
#include "dsp/framework/ElementHost.h"
#include "dsp/framework/FixedBlockAdapter.h"
#include "dsp/framework/Region.h"
#include "dsp/framework/RenderPosition.h"
#include "dsp/layouts/MultichannelBufferView.h"

namespace DSP {

class ElementHostImpl;

// The common machinery of every element: name, host and format, children, the command mailbox,
// the processing entry and the nested suspend. Concrete elements override the protected hooks.
//
// Block processing: under the host's processing lock the element runs its queued commands, then
// sees the host block in pieces of at most the host's largest block, or in whole blocks of a
// fixed size through its adapter (N - 1 frames late). With the crossfade enabled it also keeps a
// dry copy of its input, delayed by its own latency, and fades between its processed output and
// that copy when its activity changes. All scratch comes from the host's pool, reserved on the UI
// thread, so a block allocates nothing.
//
// The mailbox (CommandMailbox): a command's locked step runs under the host's processing lock in
// posting order, at the latest at the start of the element's next block (children flushed before
// their parent); its completion step runs on the UI thread in the drain (parents drained before
// their children).
class ElementImpl : public Element, public DSPCommandMailbox {
public:
    struct Settings {
        float crossfadeSeconds = 0.01f;
        unsigned extraInputBuses = 0;
        unsigned extraOutputBuses = 0;
        unsigned numInputs = 1;
        bool reportsLatency = false;
    };

    // [ui-thread]
    ElementImpl(ElementHost* host, String name, float sampleRate, ChannelConfig config, Settings settings);
    // [ui-thread, while not processed] Deletes (and untracks) every command still queued, unrun.
    ~ElementImpl() override;

    ElementHost* GetHost() const { return host_; }
    // [ui-thread, while not processed] Not owned; this element becomes the child's parent.
    void AddChild(ElementImpl* child);
    ElementImpl* GetParent() const { return parent_; }

    // [processing-thread, under the processing lock] Runs the locked step of every queued command,
    // children first; never blocks, never allocates. A subtree where nothing was left queued is
    // passed over, with one load of its mark, here in the caller.
    void FlushCommands()
    {
        if (commandsQueued_.load(std::memory_order_acquire))
            FlushQueuedCommands();
    }

    // [any-thread, under the processing lock] Every adapter whose size differs gets the new one and restarts.
    void SetFixedBlockSize(unsigned blockSize);
    // [ui-thread] Sizes every adapter for fixed blocks up to `capacity` frames.
    void ResizeFixedBlockAdapters(unsigned capacity);
    const FixedBlockAdapter& GetAdapter(unsigned input) const { return *adapters_.at(input); }
    const CrossfadeRamp& GetCrossfadeRamp() const { return *ramp_; }
    bool IsCrossfadeEnabled() const { return crossfadeEnabled_; }
    // One line per channel of the input; empty until the crossfade is first enabled.
    const std::vector<CrossfadeDelayLine<float>>& GetDryDelayLines(unsigned input) const
    {
        return dryDelayLines_.at(input);
    }
    // [processing-thread, under the processing lock]
    void SetRenderPosition(const RenderPosition& position) { renderPosition_ = position; }
    // [ui-thread, while the host initializes] Reserves with the host what one block of this
    // element and its children can take, counting the crossfade of a root element even before it
    // is enabled: the host takes reservations only while it initializes, and enabling the
    // crossfade later must not send the processing thread to the heap.
    void ReserveBlockMemory();
    // True when this element and every element above it report latency changes.
    bool ReportsLatencyOnPath() const;
    void SetLatencyReporting(bool reports) { reportsLatency_ = reports; }

    // Element
    String GetName() const override { return name_; }
    bool HasInput() const override { return true; }
    bool HasOutput() const override { return true; }
    // [ui-thread] Completes what the last flush ran, then, when the host is idle and the lock is
    // free, runs what is still queued; then the children's drains.
    void DrainCommands() override;
    unsigned GetNumChildren() const override { return static_cast<unsigned>(children_.size()); }
    Element* GetChild(unsigned index) override;
    const Element* GetChild(unsigned index) const override;
    bool AcceptsSetup(float, ChannelConfig) override { return false; }
    void Setup(float sampleRate, ChannelConfig config) override;
    float GetSampleRate() const override { return sampleRate_; }
    ChannelConfig GetChannelConfig() const override { return config_; }
    unsigned GetNumChannels() const override { return channels_; }
    unsigned GetLatency(int mode) override { return DoGetLatency(mode); }
    unsigned GetMaxLatency() override { return DoGetMaxLatency(); }
    unsigned GetTailLength(int mode) override { return DoGetTailLength(mode); }
    unsigned GetPreferredBlockSize() override { return DoGetPreferredBlockSize(); }
    void SetTag(int tag) override { tag_ = tag; }
    int GetTag() const override { return tag_; }
    unsigned GetNumInputs() const override { return numInputs_; }
    int GetParamVersion() override { return 0; }
    void Suspend() override;
    void Resume() override;
    // [ui-thread] How many Suspend calls are still waiting for their Resume.
    int GetSuspendDepth() const { return suspendCount_; }
    bool HasExtraBytes() override { return false; }
    unsigned GetExtraBytesSize() override { return 0; }
    void WriteDefaultExtraBytes(std::span<uint8_t>) override {}
    unsigned GetDefaultExtraBytesSize() override;
    void WriteExtraBytes(std::span<uint8_t>) override {}
    void ReadExtraBytes(std::span<const uint8_t>) override {}
    String GetNumBandsParamName() override { return String(); }
    String GetCrossoverParamName(unsigned) override { return String(); }
    // How many bands the element processes by itself through ProcessBand; 1 when it knows no
    // bands, so that a multiband owner runs one instance per band.
    virtual unsigned GetBandCount() const { return 1; }
    // [processing-thread] One band of a band-split block in place, through the block entry; an
    // element without bands processes it as any block.
    virtual void ProcessBand(unsigned, unsigned frames, float* const* channels) { Process(frames, channels); }
    void Reset() override;
    // [processing-thread] Input 0, through ProcessInput.
    void Process(unsigned frames, float* const* channels) override { ProcessInput(0, frames, channels); }
    // [processing-thread] Enters the processing lock (blocking), flushes the mailbox and runs the
    // element's own processing in place, in pieces of at most the host's largest block or in
    // fixed blocks, with the bypass crossfade when enabled. Never allocates. With no frames or no
    // channels it only flushes and follows the activity.
    void ProcessInput(unsigned input, unsigned frames, float* const* channels) override;
    // [ui-thread] Never waits: when the host is idle and its lock is free the command runs at once
    // (after the commands queued before it); otherwise it is queued.
    bool PostCommand(DSPCommand* command) override;
    void FinishCancelledCommand(DSPCommand* command) override { DoFinishCancelledCommand(command); }
    bool IsActive(int) override { return true; }
    // [ui-thread, while set up] Ignored for a child. Enabling creates the dry delay lines (one of
    // GetMaxLatency() + 1 samples per channel and input) and reserves the scratch it needs.
    void SetCrossfadeEnabled(bool enabled) override;
    void OnProcessedAudio(unsigned, float* const*) override {}
    void OnDryAudio(unsigned, float* const*) override {}
    void ForceReset() override;

    // Scratch bytes that one block of this element and its children takes from the host's pool.
    virtual unsigned GetProcessingMemorySize();
    virtual void ResetAdapters();
    virtual unsigned GetMaxBlockSize() { return host_->GetMaxBlockSize(); }

    // ---- offline region rendering (ElementImplRegion.cpp) ----
    // [any-thread, the offline render's] Holds the host's processing lock for the whole render: the host's real-time
    // blocks of this element wait until it ends.
    bool ProcessRegion(RegionRenderSource& source, int argument) override;
    // [any-thread] The source samples that rendering each piece of the region reads and writes.
    virtual void GetRegionRanges(std::vector<Region::TimeRange>& results, const Region& region, uint64_t sourceLength);
    // [any-thread, the offline render's] The side data of the block an offline render is about to
    // process, when its source has some; valid until that block has been processed.
    virtual void ProcessBufferView(MultichannelBufferView<float> sideData) { static_cast<void>(sideData); }
    // [processing-thread] Set by an offline render for each block it processes.
    const RenderPosition& GetRenderPosition() const { return renderPosition_; }
    // At which frame of the block a stream starts, and after how many frames it ends (counted
    // from the start when that is present).
    StreamMarker GetStreamStart() const { return streamStart_; }
    StreamMarker GetStreamEnd() const { return streamEnd_; }

    // ---- parameter visiting (ElementParamVisitor.cpp) ----
    // [ui-thread] Every parameter of GetParams, in name order, by its type.
    void VisitParams(ParamVisitor& visitor);
    // [ui-thread] Enters the saved-state parameters that are off their defaults (UI side).
    virtual void GetChangedParams(std::map<String, float>& floats, std::map<String, bool>& bools,
                                  std::map<String, String>& texts);

protected:
    virtual unsigned DoGetLatency(int) { return 0; }
    virtual unsigned DoGetMaxLatency() { return 0; }
    virtual unsigned DoGetTailLength(int) { return 0; }
    virtual void OnReset() {}
    // [processing-thread] The element's own processing of one piece of a block, in place: ProcessInput cuts the
    // block and holds the processing lock around it (so does an offline render). Never blocks,
    // never allocates.
    virtual void ProcessInPlace(unsigned, float* const*) {}
    // [processing-thread] The same for one input: input 0 runs ProcessInPlace, the others nothing.
    virtual void ProcessInputInPlace(unsigned input, unsigned frames, float* const* channels);
    virtual void OnSetup() {}
    virtual float* const* GetExtraInputChannels() { return nullptr; }
    virtual float* const* GetExtraOutputChannels() { return nullptr; }
    virtual bool ModifiesAudio() { return true; }
    virtual void OnResetAdapters() {}
    virtual bool ShouldProcess() { return true; }
    virtual bool DefersCommandFlush() { return false; }
    virtual void OnParamsChanged(bool) {}
    virtual void OnCommandsDrained() {}
    // After a flush that ran this element's queued commands and left none (not at a flush that
    // found nothing posted since the last one).
    virtual void OnCommandsFlushed() {}
    virtual void DoFinishCancelledCommand(DSPCommand*) {}
    virtual void OnSuspend() {}
    virtual void OnResume() {}
    virtual unsigned DoGetPreferredBlockSize() { return 0; }
    virtual unsigned GetExtraProcessingMemorySize() { return 0; }

    // [processing-thread, inside this element's own processing] `child` processes the block as
    // child.Process would. For a child added with AddChild, on this element's host, whose class
    // keeps the framework's block entries, while this element's block flushed the subtree's
    // mailboxes, the child's block runs at once: its entry would only enter the lock this block
    // holds again and flush nothing.
    void ProcessChild(ElementImpl& child, unsigned frames, float* const* channels);
    // [processing-thread, called from the parent's processing] This element's block as Process
    // runs it, handed over as the parent's ProcessChild would: for a class whose band entry
    // chooses what to process and then processes the block itself.
    void ProcessInParentsBlock(unsigned frames, float* const* channels);

    // [processing-thread] Valid only inside ProcessInputInPlace: the arrays it was given (inputs)
    // and the separate outputs, null when the element works in place.
    float* const* GetCurrentSubBlockInputs() const { return currentInputs_; }
    float* const* GetCurrentSideOutputs() const { return currentSideOutputs_; }
    // [processing-thread] Valid only inside ProcessInputInPlace: the stream markers as the current
    // sub-block sees them, and the frames of the current block processed before it.
    const BlockTiming& GetSubBlockTiming() const { return subBlockTiming_; }
    // [processing-thread] GetLatency(kDSPSide); the first call inside ProcessInputInPlace after the
    // crossfade's dry line was aligned takes the answer the alignment asked for just before, so
    // that a block asks a deep element's latency once instead of twice.
    unsigned GetProcessingLatency();
    unsigned GetSubBlockFramesDone() const { return subBlockFramesDone_; }

    // ---- offline region rendering (ElementImplRegion.cpp) ----
    // True: the element is reset between the pieces of a region; false: only its adapters.
    virtual bool ResetsBetweenRegions() { return true; }
    virtual void GetRegionBlockOptions(int& blockSize, bool& flag);
    virtual bool DoProcessRegion(RegionRenderSource& source, int argument);
    virtual void GetRegionRange(Region::TimeRange& out, const Region& region, uint64_t sourceLength);
    virtual bool RenderRegion(RegionRenderSource& source, const Region& region, double progressStart,
                              double progressEnd, const String& label);
    // Samples: the largest gap at which the pieces of a region are rendered as one.
    virtual uint64_t GetRegionPadding();

private:
    // [ui-thread] Marks this element and the ones above it when its mailbox kept a command queued.
    void MarkIfQueued();
    // [processing-thread, under the processing lock] FlushCommands of a subtree found marked.
    void FlushQueuedCommands();
    friend class RegionRenderer;

    std::unique_ptr<FixedBlockAdapter> MakeAdapter() const;
    void SizePointerArrays();
    int RampLength(bool nearest) const;
    unsigned GetCrossfadeMemorySize();
    void CreateDryDelayLines();
    // Stores the activity and moves the ramp's target with it (crossfade only).
    void FollowActivity();
    // [under the processing lock] After the adapters' block sizes were set.
    void UpdateBlockPath();
    class DryChunk;
    // [processing-thread, under the processing lock, mailboxes flushed] What ProcessInput does
    // after its flush: the block through the element's path.
    void RunBlock(unsigned input, unsigned frames, float* const* channels);
    struct BlockEntries;
    // [processing-thread] At the first block, when the element's class is complete: which of the
    // framework's own answers and hooks the class keeps, so that blocks need not ask them.
    void DecideBlockHooks();
    // [processing-thread] GetMaxBlockSize, read from the host directly where it is the host's.
    unsigned MaxBlockSizeForBlock();
    // [processing-thread] ProcessInputInPlace, or ProcessInPlace straight where the class keeps
    // the framework's forwarding of input 0.
    void RunOwnProcessing(unsigned input, unsigned frames, float* const* channels);
    // [processing-thread] The host block in one piece, straight from the caller's channels: the
    // element's own processing alone, and with the crossfade's dry side around it.
    void RunWhole(unsigned input, unsigned frames, float* const* channels, bool process);
    void ProcessWholeFaded(unsigned input, unsigned frames, float* const* channels, bool process);
    // [processing-thread] In chunks of at most the largest block, through the adapter and the
    // element's own pointer arrays; apart from ProcessInput, so that the common path stays small.
    void ProcessInPieces(unsigned input, unsigned frames, float* const* channels, bool process, unsigned largest);
    // [processing-thread] Side buses through pass-through adapters, the host block in one piece:
    // what ProcessInPieces does for one chunk, without moving pointers that no chunk follows.
    void ProcessWholeWithBuses(unsigned input, unsigned frames, float* const* channels, bool process);
    // Fills the combined input and output arrays for a block; true when the outputs are separate.
    bool CombineBuses(float* const* channels);
    // `largest`: GetMaxBlockSize, asked once per block by the caller.
    void ProcessChunk(unsigned input, unsigned frames, bool separate, bool process, unsigned hostFrames,
                      unsigned largest, unsigned& offset);
    // [processing-thread] One piece of the adapter's current block through the element, with its
    // inputs and side outputs where the element reads them only while it runs.
    void RunPiece(unsigned input, unsigned frames, float** sideOutputs, bool process);
    void DelayDry(unsigned input, unsigned frames, float* const* channels, float* dry, float** dryPointers);

    ElementHost* const host_;
    // host_ when it is the host machinery of this library, whose per-block answers are final and
    // inline; null for any other host.
    ElementHostImpl* const ownHost_;
    const String name_;
    float sampleRate_;
    ChannelConfig config_;
    unsigned channels_;
    const unsigned extraInputBuses_;
    const unsigned extraOutputBuses_;
    const unsigned numInputs_;
    std::vector<std::unique_ptr<FixedBlockAdapter>> adapters_;
    std::vector<float*> subBlockInputs_;
    std::vector<float*> subBlockSideOutputs_;
    std::vector<float*> combinedInputs_;
    std::vector<float*> combinedOutputs_;
    int suspendCount_ = 0;
    bool resetFlag_ = false;
    int tag_ = 0;
    std::vector<ElementImpl*> children_;
    StreamMarker streamStart_;
    StreamMarker streamEnd_;
    BlockTiming subBlockTiming_;
    unsigned subBlockFramesDone_ = 0;
    float* const* currentInputs_ = nullptr;
    float* const* currentSideOutputs_ = nullptr;
    RenderPosition renderPosition_;
    bool crossfadeEnabled_ = false;
    std::vector<std::vector<CrossfadeDelayLine<float>>> dryDelayLines_;
    // Every dry line is one sample long (the element never has latency): its dry side is a copy.
    bool dryLinesPassThrough_ = false;
    std::unique_ptr<CrossfadeRamp> ramp_;
    const float crossfadeSeconds_;
    bool active_ = true;
    ElementImpl* parent_ = nullptr;
    // Under the processing lock: true while a block of this element runs whose start flushed the
    // mailboxes of this element and of every element below it (its own flush or an ancestor's),
    // so that a child's block inside it flushes nothing again.
    bool subtreeFlushed_ = false;
    // Set by AddChild: the parent's ProcessChild may run this element's block directly.
    bool entersDirectly_ = false;
    enum class MaxBlockFrom : uint8_t { Unknown, Host, Element };
    MaxBlockFrom maxBlockFromHost_ = MaxBlockFrom::Unknown;
    // Decided with maxBlockFromHost_: the class answers ShouldProcess itself; it processes input
    // 0 through a ProcessInputInPlace of its own.
    bool asksShouldProcess_ = true;
    bool ownsInputInPlace_ = true;
    // And the class answers DefersCommandFlush itself.
    bool asksDefersFlush_ = true;
    // What DelayDry asked GetLatency for, until GetProcessingLatency takes it.
    unsigned dryLatency_ = 0;
    bool dryLatencyFresh_ = false;
    // Channels, no side buses and no fixed blocks on any input: a host block that fits goes
    // through whole.
    // Kept beside the other fields of every block, where the adapters' own sizes lie elsewhere.
    bool takesWholeBlocks_ = false;
    // Channels and no fixed blocks on any input, side buses or not.
    bool passesThrough_ = false;
    // Set (on this element and every one above it) after a command was left queued in this
    // element's mailbox or below it, cleared by the flush that goes to run them: a flush of a
    // tree with nothing queued touches no mailbox below its top.
    std::atomic<bool> commandsQueued_{false};
    bool reportsLatency_;
    // Last, so that it is destroyed first: the commands it still holds are deleted while the rest
    // of the element is intact.
    CommandMailbox mailbox_;
};

}  // namespace DSP
