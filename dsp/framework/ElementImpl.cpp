#include "dsp/framework/ElementImpl.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "dsp/framework/ElementHostImpl.h"
#include "dsp/framework/PooledBuffer.h"

namespace DSP {

// The block entries an element's class answers with: a class of its own overriding either keeps
// them, so that its parent calls them rather than running its block directly.
struct ElementImpl::BlockEntries {
    using Process = void (*)(ElementImpl*, unsigned, float* const*);
    using ProcessInput = void (*)(ElementImpl*, unsigned, unsigned, float* const*);
    using MaxBlockSize = unsigned (*)(ElementImpl*);
    using ShouldProcess = bool (*)(ElementImpl*);
    using DefersCommandFlush = bool (*)(ElementImpl*);
    Process process;
    ProcessInput processInput;
    MaxBlockSize maxBlockSize;
    // The framework's own hooks around an element's processing: a class that keeps them has its
    // in-place processing called straight, without asking or forwarding.
    ProcessInput processInputInPlace;
    ShouldProcess shouldProcess;
    DefersCommandFlush defersCommandFlush;

    static BlockEntries Of(ElementImpl& element)
    {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpmf-conversions"
        return {reinterpret_cast<Process>(element.*(&ElementImpl::Process)),
                reinterpret_cast<ProcessInput>(element.*(&ElementImpl::ProcessInput)),
                reinterpret_cast<MaxBlockSize>(element.*(&ElementImpl::GetMaxBlockSize)),
                reinterpret_cast<ProcessInput>(element.*(&ElementImpl::ProcessInputInPlace)),
                reinterpret_cast<ShouldProcess>(element.*(&ElementImpl::ShouldProcess)),
                reinterpret_cast<DefersCommandFlush>(element.*(&ElementImpl::DefersCommandFlush))};
#pragma GCC diagnostic pop
    }
    bool operator==(const BlockEntries&) const = default;

    // What ElementImpl's own entries are, taken from the first element while its constructor
    // runs, before any derived class's overrides are in place.
    static std::atomic<const BlockEntries*> framework;
};

std::atomic<const ElementImpl::BlockEntries*> ElementImpl::BlockEntries::framework{nullptr};

namespace {

void Advance(std::vector<float*>& pointers, unsigned frames)
{
    for (float*& pointer : pointers) {
        if (pointer != nullptr)
            pointer += frames;
    }
}

}  // namespace

ElementImpl::ElementImpl(ElementHost* host, String name, float sampleRate, ChannelConfig config, Settings settings)
    : host_(host), ownHost_(dynamic_cast<ElementHostImpl*>(host)), name_(std::move(name)), sampleRate_(sampleRate),
      config_(config), channels_(GetChannelCount(config)), extraInputBuses_(settings.extraInputBuses),
      extraOutputBuses_(settings.extraOutputBuses), numInputs_(settings.numInputs),
      crossfadeSeconds_(settings.crossfadeSeconds), reportsLatency_(settings.reportsLatency), mailbox_(host, this)
{
    SizePointerArrays();
    ramp_ = std::make_unique<CrossfadeRamp>(channels_, RampLength(true));
    // Nothing processed has been heard yet, as after a reset: an element switched inactive before
    // its first block (a session restored bypassed) gives its input from the first sample.
    ramp_->SetImmediate(true);
    adapters_.reserve(numInputs_);
    for (unsigned i = 0; i < numInputs_; ++i)
        adapters_.push_back(MakeAdapter());
    dryDelayLines_.resize(numInputs_);
    static const BlockEntries own = BlockEntries::Of(*this);
    BlockEntries::framework.store(&own, std::memory_order_relaxed);
    UpdateBlockPath();
    ReserveBlockMemory();
}

ElementImpl::~ElementImpl() = default;

std::unique_ptr<FixedBlockAdapter> ElementImpl::MakeAdapter() const
{
    auto adapter =
        std::make_unique<FixedBlockAdapter>((extraInputBuses_ + 1) * channels_, (extraOutputBuses_ + 1) * channels_);
    adapter->Configure(host_->GetMaxBlockSize(), 0);
    return adapter;
}

void ElementImpl::SizePointerArrays()
{
    subBlockInputs_.assign(static_cast<size_t>(extraInputBuses_ + 1) * channels_, nullptr);
    subBlockSideOutputs_.assign(static_cast<size_t>(extraOutputBuses_ + 1) * channels_, nullptr);
    combinedInputs_.assign(static_cast<size_t>(extraInputBuses_ + 1) * channels_, nullptr);
    combinedOutputs_.assign(static_cast<size_t>(extraOutputBuses_ + 1) * channels_, nullptr);
}

int ElementImpl::RampLength(bool nearest) const
{
    // A single-precision product, as the ramp has always been sized: 22050 Hz x 0.01 s is
    // 220.5 in float, so the nearest integer (a new ramp) and the integer part (a resized one)
    // differ by one sample.
    const float samples = sampleRate_ * crossfadeSeconds_;
    if (!std::isfinite(samples) || samples < 1.0f)
        return 1;
    return static_cast<int>(nearest ? std::lround(samples) : static_cast<long>(samples));
}

void ElementImpl::AddChild(ElementImpl* child)
{
    if (child == nullptr)
        return;
    children_.push_back(child);
    child->parent_ = this;
    // Decided once here: whether ProcessChild may run the child's block without its entry.
    const BlockEntries entries = BlockEntries::Of(*child);
    const BlockEntries& framework = *BlockEntries::framework.load(std::memory_order_relaxed);
    child->entersDirectly_ = child->host_ == host_ && child->numInputs_ > 0 && entries.process == framework.process &&
                             entries.processInput == framework.processInput;
    // What a block of the whole tree takes grows with the child; the root's block holds it.
    ElementImpl* root = this;
    while (root->parent_ != nullptr)
        root = root->parent_;
    root->ReserveBlockMemory();
}

Element* ElementImpl::GetChild(unsigned index)
{
    return index < children_.size() ? children_[index] : nullptr;
}

const Element* ElementImpl::GetChild(unsigned index) const
{
    return index < children_.size() ? children_[index] : nullptr;
}

bool ElementImpl::ReportsLatencyOnPath() const
{
    for (const ElementImpl* element = this; element != nullptr; element = element->parent_) {
        if (!element->reportsLatency_)
            return false;
    }
    return true;
}

void ElementImpl::Setup(float sampleRate, ChannelConfig config)
{
    if (!AcceptsSetup(sampleRate, config))
        return;
    if (sampleRate == sampleRate_ && config == config_)
        return;
    const unsigned channels = GetChannelCount(config);
    const bool channelsChange = channels != channels_;
    sampleRate_ = sampleRate;
    config_ = config;
    if (channelsChange)
        ramp_ = std::make_unique<CrossfadeRamp>(channels, RampLength(true));
    else
        ramp_->SetLength(RampLength(false));
    channels_ = channels;
    for (auto& adapter : adapters_) {
        std::unique_ptr<FixedBlockAdapter> replacement = MakeAdapter();
        replacement->Configure(adapter->GetLargestHostBlock(), adapter->GetBlockSizeCapacity());
        if (adapter->GetBlockSize() > 0) {
            replacement->SetBlockSize(adapter->GetBlockSize());
            replacement->MarkDirty();
            replacement->Reset();
        }
        adapter = std::move(replacement);
    }
    UpdateBlockPath();
    SizePointerArrays();
    if (crossfadeEnabled_)
        CreateDryDelayLines();
    OnSetup();
    ReserveBlockMemory();
}

void ElementImpl::Suspend()
{
    if (++suspendCount_ != 1)
        return;
    OnSuspend();
    for (ElementImpl* child : children_)
        child->Suspend();
}

void ElementImpl::Resume()
{
    if (suspendCount_ == 0)
        suspendCount_ = 1;
    if (--suspendCount_ != 0)
        return;
    OnResume();
    for (ElementImpl* child : children_)
        child->Resume();
}

unsigned ElementImpl::GetDefaultExtraBytesSize()
{
    static_cast<void>(HasExtraBytes());
    return GetExtraBytesSize();
}

void ElementImpl::SetFixedBlockSize(unsigned blockSize)
{
    Atomic::CriticalSection::ScopedLock lock(host_->GetProcessingLock());
    for (auto& adapter : adapters_) {
        if (adapter->GetBlockSize() == blockSize)
            continue;
        adapter->SetBlockSize(blockSize);
        adapter->Configure(adapter->GetLargestHostBlock(), blockSize);
        adapter->MarkDirty();
        adapter->Reset();
    }
    UpdateBlockPath();
}

void ElementImpl::UpdateBlockPath()
{
    // Without channels the adapter's path hands the element a null array, which stays its own.
    passesThrough_ = channels_ > 0 && std::all_of(adapters_.begin(), adapters_.end(),
                                                  [](const std::unique_ptr<FixedBlockAdapter>& adapter) {
                                                      return adapter->GetBlockSize() == 0;
                                                  });
    takesWholeBlocks_ = passesThrough_ && extraInputBuses_ == 0 && extraOutputBuses_ == 0;
}

void ElementImpl::ResizeFixedBlockAdapters(unsigned capacity)
{
    for (auto& adapter : adapters_)
        adapter->Configure(GetMaxBlockSize(), capacity);
}

void ElementImpl::Reset()
{
    Atomic::CriticalSection::ScopedLock lock(host_->GetProcessingLock());
    for (auto& adapter : adapters_)
        adapter->Reset();
    streamStart_ = {};
    streamEnd_ = {};
    if (!resetFlag_)
        OnReset();
    for (auto& lines : dryDelayLines_) {
        for (auto& line : lines)
            line.Clear();
    }
    // The ramp snaps to the activity as it is now; the first block after this switches at once.
    active_ = IsActive(0);
    if (ramp_->SetBypassTarget(!active_))
        ramp_->UpdateState();
    ramp_->SetImmediate(true);
    ramp_->Snap();
    resetFlag_ = true;
}

void ElementImpl::ForceReset()
{
    resetFlag_ = false;
    for (auto& adapter : adapters_)
        adapter->MarkDirty();
    Reset();
}

void ElementImpl::ResetAdapters()
{
    Atomic::CriticalSection::ScopedLock lock(host_->GetProcessingLock());
    for (auto& adapter : adapters_)
        adapter->Reset();
    streamStart_ = {};
    streamEnd_ = {};
    OnResetAdapters();
}

void ElementImpl::SetCrossfadeEnabled(bool enabled)
{
    // A child is faded with its parent, never on its own.
    if (parent_ != nullptr)
        return;
    if (enabled && (dryDelayLines_.empty() || dryDelayLines_[0].size() != channels_))
        CreateDryDelayLines();
    {
        Atomic::CriticalSection::ScopedLock lock(host_->GetProcessingLock());
        crossfadeEnabled_ = enabled;
    }
    if (enabled)
        ReserveBlockMemory();
}

void ElementImpl::CreateDryDelayLines()
{
    // Built off the lock; only the swap happens under it, so that a block running meanwhile
    // never sees half-built lines.
    const uint32_t length = GetMaxLatency() + 1;
    std::vector<std::vector<CrossfadeDelayLine<float>>> lines(numInputs_);
    for (auto& input : lines)
        input.assign(channels_, CrossfadeDelayLine<float>(length));
    {
        Atomic::CriticalSection::ScopedLock lock(host_->GetProcessingLock());
        dryDelayLines_.swap(lines);
        dryLinesPassThrough_ = length == 1;
    }
}

unsigned ElementImpl::GetCrossfadeMemorySize()
{
    const unsigned samples = channels_ * GetMaxBlockSize();
    return (samples > 0 ? samples * 4 + 4 : 0) + (channels_ > 0 ? channels_ * 8 + 8 : 0);
}

unsigned ElementImpl::GetProcessingMemorySize()
{
    unsigned children = 0;
    for (ElementImpl* child : children_)
        children = std::max(children, child->GetProcessingMemorySize());
    const unsigned own = crossfadeEnabled_ ? GetCrossfadeMemorySize() : 0;
    return own + GetExtraProcessingMemorySize() + children;
}

void ElementImpl::ReserveBlockMemory()
{
    unsigned bytes = GetProcessingMemorySize();
    if (!crossfadeEnabled_ && parent_ == nullptr)
        bytes += GetCrossfadeMemorySize();
    host_->ReserveProcessingMemory(bytes);
}

void ElementImpl::ProcessInputInPlace(unsigned input, unsigned frames, float* const* channels)
{
    if (input == 0)
        ProcessInPlace(frames, channels);
}

void ElementImpl::FollowActivity()
{
    const bool active = IsActive(0);
    if (active == active_)
        return;
    active_ = active;
    if (ramp_->SetBypassTarget(!active))
        ramp_->UpdateState();
}

inline void ElementImpl::RunWhole(unsigned input, unsigned frames, float* const* channels, bool process)
{
    subBlockTiming_ = {streamStart_, streamEnd_};
    currentInputs_ = channels;
    if (process)
        RunOwnProcessing(input, frames, channels);
    currentInputs_ = nullptr;
    if (renderPosition_.valid && renderPosition_.advances)
        renderPosition_.samplePosition += frames;
    subBlockFramesDone_ = frames;
}

void ElementImpl::DecideBlockHooks()
{
    // Asked once, at the first block, when the element's class is complete; the framework's own
    // answer of GetMaxBlockSize on this library's host is the host's field.
    const BlockEntries entries = BlockEntries::Of(*this);
    const BlockEntries& framework = *BlockEntries::framework.load(std::memory_order_relaxed);
    const bool own = ownHost_ != nullptr && ownHost_->AnswersMaxBlockSizeFromField() &&
                     entries.maxBlockSize == framework.maxBlockSize;
    maxBlockFromHost_ = own ? MaxBlockFrom::Host : MaxBlockFrom::Element;
    asksShouldProcess_ = entries.shouldProcess != framework.shouldProcess;
    ownsInputInPlace_ = entries.processInputInPlace != framework.processInputInPlace;
    asksDefersFlush_ = entries.defersCommandFlush != framework.defersCommandFlush;
}

inline unsigned ElementImpl::MaxBlockSizeForBlock()
{
    return maxBlockFromHost_ == MaxBlockFrom::Host ? ownHost_->GetMaxBlockSizeField() : GetMaxBlockSize();
}

inline void ElementImpl::RunOwnProcessing(unsigned input, unsigned frames, float* const* channels)
{
    if (input == 0 && !ownsInputInPlace_)
        ProcessInPlace(frames, channels);
    else
        ProcessInputInPlace(input, frames, channels);
}

[[gnu::always_inline]] inline void ElementImpl::RunBlock(unsigned input, unsigned frames, float* const* channels)
{
    ElementHost& host = *host_;
    ElementHostImpl* const own = ownHost_;
    if (frames == 0 || channels == nullptr) {
        if (crossfadeEnabled_)
            FollowActivity();
        return;
    }
    if (maxBlockFromHost_ == MaxBlockFrom::Unknown)
        DecideBlockHooks();
    const bool process = !asksShouldProcess_ || ShouldProcess();
    if (process)
        resetFlag_ = false;
    if (own != nullptr ? own->IsNewStreamPosition() : host.IsNewStreamPosition()) {
        streamStart_ = {0, true};
        streamEnd_ = {0, true};
    }
    if (own != nullptr)
        own->SetSubBlockOffset(0);
    else
        host.SetSubBlockOffset(0);
    subBlockFramesDone_ = 0;

    const unsigned largest = MaxBlockSizeForBlock();
    // The path of most elements in most blocks: no side buses, no fixed blocks and the host block
    // in one piece. A pass-through adapter would hand out the caller's own channel pointers, once,
    // with the element's markers, so the element takes them from the caller directly. Without the
    // crossfade there is no dry side to take from the pool or to fade, and the block runs here,
    // with no further call around the element's own processing.
    if (takesWholeBlocks_ && (largest == 0 || frames <= largest)) {
        if (crossfadeEnabled_) {
            ProcessWholeFaded(input, frames, channels, process);
            return;
        }
        RunWhole(input, frames, channels, process);
        return;
    }
    if (passesThrough_ && (largest == 0 || frames <= largest)) {
        ProcessWholeWithBuses(input, frames, channels, process);
        return;
    }
    ProcessInPieces(input, frames, channels, process, largest);
}

void ElementImpl::ProcessInput(unsigned input, unsigned frames, float* const* channels)
{
    if (input >= numInputs_)
        return;
    ElementHost& host = *host_;
    ElementHostImpl* const own = ownHost_;
    Atomic::CriticalSection::ScopedLock lock(own != nullptr ? own->GetProcessingLock() : host.GetProcessingLock());
    // A chain's mailboxes are flushed once per block, at the top: the flag is read under the lock,
    // and an ancestor sets it only for a block that runs on this thread, around this one.
    bool flushed = parent_ != nullptr && parent_->subtreeFlushed_;
    if (maxBlockFromHost_ == MaxBlockFrom::Unknown)
        DecideBlockHooks();
    if (!flushed && !(asksDefersFlush_ && DefersCommandFlush())) {
        FlushCommands();
        flushed = true;
    }
    struct FlushedForBlock {
        bool& flag;
        const bool before;
        ~FlushedForBlock() { flag = before; }
    } const flushedForBlock{subtreeFlushed_, std::exchange(subtreeFlushed_, flushed)};
    RunBlock(input, frames, channels);
}

void ElementImpl::ProcessChild(ElementImpl& child, unsigned frames, float* const* channels)
{
    // Inside this element's block, which entered the host's lock on this thread and flushed the
    // mailboxes of the whole subtree: a child's own entry would only enter the lock once more and
    // flush nothing, so its block runs at once. A child that is not this element's, lives on
    // another host, or has its own entry goes through that entry.
    if (!subtreeFlushed_ || child.parent_ != this || !child.entersDirectly_) {
        child.Process(frames, channels);
        return;
    }
    const bool before = std::exchange(child.subtreeFlushed_, true);
    child.RunBlock(0, frames, channels);
    child.subtreeFlushed_ = before;
}

void ElementImpl::ProcessInParentsBlock(unsigned frames, float* const* channels)
{
    if (parent_ != nullptr)
        parent_->ProcessChild(*this, frames, channels);
    else
        Process(frames, channels);
}

bool ElementImpl::CombineBuses(float* const* channels)
{
    float* const* extraInputs = extraInputBuses_ > 0 ? GetExtraInputChannels() : nullptr;
    float* const* extraOutputs = extraOutputBuses_ > 0 ? GetExtraOutputChannels() : nullptr;
    // Both arrays begin with the element's channels (there are at least that many entries): the
    // side buses follow, or nulls without them; without side outputs the output array is all null.
    float** inputs = combinedInputs_.data();
    const size_t inputCount = combinedInputs_.size();
    for (size_t c = 0; c < channels_; ++c)
        inputs[c] = channels[c];
    for (size_t c = channels_; c < inputCount; ++c)
        inputs[c] = extraInputs != nullptr ? extraInputs[c - channels_] : nullptr;
    float** outputs = combinedOutputs_.data();
    const size_t outputCount = combinedOutputs_.size();
    if (extraOutputs == nullptr) {
        for (size_t c = 0; c < outputCount; ++c)
            outputs[c] = nullptr;
        return false;
    }
    for (size_t c = 0; c < channels_; ++c)
        outputs[c] = channels[c];
    for (size_t c = channels_; c < outputCount; ++c)
        outputs[c] = extraOutputs[c - channels_];
    return true;
}

void ElementImpl::ProcessInPieces(unsigned input, unsigned frames, float* const* channels, bool process,
                                  unsigned largest)
{
    const FixedBlockAdapter& adapter = *adapters_[input];

    // A host block longer than the host's largest block goes through in chunks of that size: the
    // pool's scratch and the adapter's FIFOs were sized for it, and every stage here streams, so
    // the result is the same as in one go.
    unsigned limit = largest;
    if (adapter.GetBlockSize() > 0 && adapter.GetLargestHostBlock() > 0)
        limit = limit > 0 ? std::min(limit, adapter.GetLargestHostBlock()) : adapter.GetLargestHostBlock();
    if (limit == 0)
        limit = frames;

    // The chunks move through the element's own pointer arrays, so cutting allocates nothing.
    const bool separate = CombineBuses(channels);
    unsigned offset = 0;
    for (unsigned done = 0; done < frames;) {
        const unsigned chunk = std::min(frames - done, limit);
        ProcessChunk(input, chunk, separate, process, frames, largest, offset);
        Advance(combinedInputs_, chunk);
        Advance(combinedOutputs_, chunk);
        done += chunk;
    }
}

// The dry side of one chunk while the crossfade is enabled: the input delayed by the element's
// latency, taken before the element processes in place and faded against its output after. The
// channel pointers and the samples share one piece of the host's scratch: pointers first, so that
// the samples after them keep the pointers' alignment, which is more than floats need.
class ElementImpl::DryChunk {
public:
    DryChunk(ElementImpl& element, unsigned input, unsigned frames, float* const* channels)
        : element_(element), enabled_(element.crossfadeEnabled_),
          scratch_(element.host_, enabled_ ? ScratchEntries(element.channels_, frames) : 0)
    {
        if (!enabled_)
            return;
        float** pointers = scratch_.GetData();
        float* samples = reinterpret_cast<float*>(pointers + element_.channels_);
        element_.DelayDry(input, frames, channels, samples, pointers);
    }
    DryChunk(const DryChunk&) = delete;
    DryChunk& operator=(const DryChunk&) = delete;

    void Fade(unsigned frames, float* const* channels)
    {
        if (!enabled_)
            return;
        float* const* pointers = scratch_.GetData();
        // The latency the line was aligned to serves only the processing of this chunk.
        element_.dryLatencyFresh_ = false;
        element_.OnProcessedAudio(frames, channels);
        element_.OnDryAudio(frames, pointers);
        element_.FollowActivity();
        CrossfadeRamp& ramp = *element_.ramp_;
        ramp.SetImmediate(false);
        // An idle ramp leaves the processed output as it is, whatever the dry side holds.
        if (ramp.GetState() != CrossfadeRamp::State::Idle)
            ramp.Process(frames, pointers, channels);
    }

private:
    // Pointer-sized entries for `channels` pointers and then channels x frames floats: no more
    // bytes than GetCrossfadeMemorySize counts for the two apart.
    static unsigned ScratchEntries(unsigned channels, unsigned frames)
    {
        const unsigned samples = channels * frames;
        constexpr unsigned kPointerBytes = sizeof(float*);
        constexpr unsigned kFloatsPerEntry = kPointerBytes / sizeof(float);
        return channels + (samples + kFloatsPerEntry - 1) / kFloatsPerEntry;
    }

    ElementImpl& element_;
    const bool enabled_;
    PooledPointerArray scratch_;
};

void ElementImpl::ProcessWholeFaded(unsigned input, unsigned frames, float* const* channels, bool process)
{
    DryChunk dry(*this, input, frames, channels);
    RunWhole(input, frames, channels, process);
    dry.Fade(frames, channels);
}

inline void ElementImpl::RunPiece(unsigned input, unsigned frames, float** sideOutputs, bool process)
{
    currentInputs_ = subBlockInputs_.data();
    currentSideOutputs_ = sideOutputs;
    if (process)
        RunOwnProcessing(input, frames, subBlockInputs_.data());
    if (renderPosition_.valid && renderPosition_.advances)
        renderPosition_.samplePosition += frames;
    currentInputs_ = nullptr;
    currentSideOutputs_ = nullptr;
}

void ElementImpl::ProcessWholeWithBuses(unsigned input, unsigned frames, float* const* channels, bool process)
{
    // ProcessChunk's steps for a pass-through adapter handing out the one chunk whole: the piece
    // is the host block, so the host's sub-block offset stays 0. Such an adapter would only copy
    // the combined arrays into the sub-block arrays, pointer for pointer (its mono rule drops a
    // second channel that is null already), so the element is given the combined arrays.
    const bool separate = CombineBuses(channels);
    float* const* combined = combinedInputs_.data();
    DryChunk dry(*this, input, frames, combined);
    adapters_[input]->PassWhole(streamStart_, streamEnd_);
    subBlockTiming_ = {streamStart_, streamEnd_};
    currentInputs_ = combined;
    currentSideOutputs_ = separate ? combinedOutputs_.data() : nullptr;
    if (process)
        RunOwnProcessing(input, frames, combined);
    if (renderPosition_.valid && renderPosition_.advances)
        renderPosition_.samplePosition += frames;
    currentInputs_ = nullptr;
    currentSideOutputs_ = nullptr;
    subBlockFramesDone_ += frames;
    dry.Fade(frames, combined);
}

void ElementImpl::ProcessChunk(unsigned input, unsigned frames, bool separate, bool process, unsigned hostFrames,
                               unsigned largest, unsigned& offset)
{
    // The main channels come first in the combined array, followed by the side inputs.
    float* const* channels = combinedInputs_.data();
    DryChunk dry(*this, input, frames, channels);

    FixedBlockAdapter& adapter = *adapters_[input];
    const bool fixed = adapter.GetBlockSize() > 0;
    float** sideOutputs = separate ? subBlockSideOutputs_.data() : nullptr;
    adapter.BeginBlock(frames, channels, separate ? combinedOutputs_.data() : nullptr, streamStart_, streamEnd_);
    // The timing goes straight where the element reads it: a copy through a local cost a stalled
    // load per block.
    while (const unsigned block = adapter.NextBlock(subBlockInputs_.data(), sideOutputs, subBlockTiming_)) {
        for (unsigned done = 0; done < block;) {
            const unsigned rest = block - done;
            const unsigned piece = !fixed && largest > 0 && largest < rest ? largest : rest;
            RunPiece(input, piece, sideOutputs, process);
            if (piece != hostFrames) {
                offset += piece;
                host_->SetSubBlockOffset(offset);
            }
            Advance(subBlockInputs_, piece);
            if (separate)
                Advance(subBlockSideOutputs_, piece);
            done += piece;
            subBlockFramesDone_ += piece;
        }
        // Pass-through gives the host block once, whole: asking again would only answer 0.
        if (!fixed)
            break;
    }
    if (fixed)
        adapter.EndBlock(ModifiesAudio());
    adapter.ClearBlock();

    dry.Fade(frames, channels);
}

void ElementImpl::DelayDry(unsigned input, unsigned frames, float* const* channels, float* dry, float** dryPointers)
{
    // The dry signal is the input delayed by the element's own latency, so that it lines up with
    // the processed output it is faded against. An element that never has latency has lines of
    // one sample, which only pass their input through: its latency is not even asked.
    std::vector<CrossfadeDelayLine<float>>& lines = dryDelayLines_[input];
    dryLatencyFresh_ = false;
    if (dryLinesPassThrough_ && lines.size() >= channels_) {
        for (unsigned c = 0; c < channels_; ++c) {
            const float* source = channels[c];
            float* target = dry + static_cast<size_t>(c) * frames;
            dryPointers[c] = source != nullptr ? target : nullptr;
            if (source != nullptr)
                lines[c].PassThrough(source, target, frames);
        }
        return;
    }
    unsigned latency = 0;
    bool latencyKnown = false;
    for (unsigned c = 0; c < channels_; ++c) {
        const float* source = channels[c];
        float* target = dry + static_cast<size_t>(c) * frames;
        dryPointers[c] = source != nullptr ? target : nullptr;
        if (source == nullptr)
            continue;
        if (c >= lines.size()) {
            std::copy_n(source, frames, target);
            continue;
        }
        CrossfadeDelayLine<float>& line = lines[c];
        if (line.PassesThrough()) {
            line.PassThrough(source, target, frames);
            continue;
        }
        if (!latencyKnown) {
            latency = GetLatency(kDSPSide);
            latencyKnown = true;
            dryLatency_ = latency;
            dryLatencyFresh_ = true;
        }
        if (latency != line.GetDelay() && latency <= line.GetLength() - 1)
            line.SetDelay(latency);
        if (line.NeedsCrossfade()) {
            std::copy_n(source, frames, target);
            line.ProcessBlockWithCrossfade(frames, target);
        } else if (frames < line.GetLength()) {
            line.ProcessShortBlock(source, target, frames);
        } else {
            line.ProcessLongBlock(source, target, frames);
        }
    }
}

unsigned ElementImpl::GetProcessingLatency()
{
    // Nothing runs between the dry line's alignment and the element's processing that could
    // change the latency; the element's own processing may, so the answer serves once.
    if (std::exchange(dryLatencyFresh_, false))
        return dryLatency_;
    return GetLatency(kDSPSide);
}

// ---- mailbox ----

bool ElementImpl::PostCommand(DSPCommand* command)
{
    const bool posted = mailbox_.Post(command, [this] { FlushCommands(); });
    MarkIfQueued();
    return posted;
}

void ElementImpl::MarkIfQueued()
{
    // After the push, which the mailbox releases: a flush that sees the mark sees the command.
    if (!mailbox_.HasQueued())
        return;
    for (ElementImpl* element = this; element != nullptr; element = element->parent_)
        element->commandsQueued_.store(true, std::memory_order_release);
}

void ElementImpl::FlushQueuedCommands()
{
    // Most blocks find nothing posted: FlushCommands's plain load spares them the exchange's
    // locked write. Cleared before the mailboxes are read, so that a post meanwhile marks the tree
    // again.
    if (!commandsQueued_.exchange(false, std::memory_order_acq_rel))
        return;
    bool left = false;
    for (ElementImpl* child : children_) {
        child->FlushCommands();
        left = left || child->commandsQueued_.load(std::memory_order_relaxed);
    }
    if (mailbox_.Flush())
        OnCommandsFlushed();
    else
        left = true;
    // Something stays queued below (a full completion queue): the next flush must come here again.
    if (left)
        commandsQueued_.store(true, std::memory_order_relaxed);
}

void ElementImpl::DrainCommands()
{
    mailbox_.Drain();
    // A command that circulates again went back into the locked queue.
    MarkIfQueued();
    for (ElementImpl* child : children_)
        child->DrainCommands();
    OnCommandsDrained();
}

}  // namespace DSP
