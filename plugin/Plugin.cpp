#include "plugin/Plugin.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>

#include "QxBase/Util/ConfigFile.h"
#include "QxBase/Util/FloatModeGuard.h"
#include "QxBase/Util/GlobalSelection.h"
#include "QxBase/Util/ResourceArchive.h"
#include "QxBase/Util/ScopedFlag.h"
#include "QxBase/Util/SystemInfo.h"
#include "analytics/AnalyticsManager.h"
#include "context/PelluxContextBase.h"
#include "controller/ParamConfigFileStorage.h"
#include "dsp/chain/DSPSetBase.h"
#include "dsp/layouts/ChannelConfig.h"
#include "dsp/chain/TransformBase.h"
#include "dsp/crossover/RegionSplitterFilters.h"
#include "dsp/framework/ElementDispatcher.h"
#include "dsp/framework/PerformanceProfiler.h"
#include "dsp/framework/RegistryParam.h"
#include "dsp/imager/BypassAutoGainController.h"
#include "dsp/imager/PelluxDSPSet.h"
#include "platform/registry/FileStore.h"
#include "platform/system/Event.h"
#include "plugin/DebugControl.h"
#include "plugin/ElementsOfIndex.h"
#include "plugin/HostParameters.h"
#include "plugin/HostProgram.h"
#include "plugin/PluginFactoryImpl.h"
#include "plugin/PluginModule.h"
#include "plugin/ProductConstants.h"
#include "plugin/UserFiles.h"
#include "ui/canvas/Canvas.h"
#include "ui/core/FileChangeChecker.h"
#include "ui/core/ModalLoop.h"
#include "views/shell/MainPluginWindow.h"

namespace {

// The plug-in's UI guard: the UI critical section of its thread controller.
class PluginUIGuard final : public UI::UIGuard {
public:
    explicit PluginUIGuard(std::shared_ptr<Atomic::CriticalSection> lock) : lock_(std::move(lock)) {}
    Atomic::CriticalSection* GetLock() override { return lock_.get(); }

private:
    std::shared_ptr<Atomic::CriticalSection> lock_;
};

}  // namespace

Plugin::Plugin(HostProtocol::HostCallback callback, void* hostHandle, const String& hostText,
               const HostProtocol::HostInfoBlock& hostInfo, float sampleRate, int32_t channelConfig,
               bool trackAllocations)
    : PluginCore(callback, hostHandle, hostText, hostInfo), DSP::ElementHostImpl(
                                                                GetThreadController().GetProcessingLock()),
      trackAllocations_(trackAllocations), sampleRate_(sampleRate), channelConfig_(channelConfig),
      channelCount_(std::min<unsigned>(DSP::GetChannelCount(channelConfig), HostProtocol::kMaxChannels))
{
    // Everything is selected while a tracked instance is built; nothing once it is, however the
    // construction ends.
    struct SelectNoneAtEnd {
        ~SelectNoneAtEnd() { Util::GlobalSelection::Set(Util::GlobalSelection::None{}); }
    } selectNoneAtEnd;
    // The editor's token does not exist yet: the context is made without one.
    context_.reset(PluginFactoryImpl::GetInstance()->CreateContext(nullptr));
    context_->SetHistoryDelegate(this);
    // A second open after a successful one returns at once.
    Util::ResourceArchive::Instance().Open(PluginModule::Handle(), Util::ResourceArchive::kEmbeddedName);
    settings_ = std::make_unique<Util::ConfigFile>(
        String("SOFTWARE/%1/%2").Arg(Definition().GetCompanyName()).Arg(Definition().GetProductCode()));
    profiler_ = std::make_unique<DSP::PerformanceProfiler>("Plugin", std::nullopt, sampleRate_, String());
    if (trackAllocations_) {
        diagnostics_.ReserveAllocationEntries();
        Util::GlobalSelection::Set(Util::GlobalSelection::All{});
        // The second is where the code that creates the instance returns to.
        void* callers[3] = {};
        if (Util::CaptureCallerAddresses(callers) >= 2)
            diagnostics_.SetCreationAddress(reinterpret_cast<uint64_t>(callers[1]));
    }
    transformLatency_.ReadSettings(*settings_);

    SetSampleRate(sampleRate_);
    // Before the elements exist: their offline region renders split bands and mask bins with these.
    SetRegionSplitters(std::make_shared<DSP::RegionSplitterFilters>());
    SetInitializing(true);
    transform_.reset(PluginFactoryImpl::GetInstance()->CreateTransform(*this));
    if (transform_)
        transform_->Initialize();
    MakeHostParameters();

    // The usage report names the host; ask once while the instance is built.
    if (HostName().IsEmpty())
        GetHostName();
    MakeAnalytics();

    // Known from the start; told to the host only when it asks or when they change.
    UpdateLatency(HostProtocol::kUIThread, false);
    UpdateLatency(HostProtocol::kProcessingThread, false);
    // The context's bypass controller, made by selector 5, comes after these machine-wide
    // values: its first relink gives every auto-gain switch the flag's value, so that a new
    // instance starts with them equal and off, whatever the settings keep of a previous
    // instance's element switches (the link would otherwise follow the first of them).
    LoadRegistryParams();

    SetInitializing(false);
    constructing_.store(false);
    trackAllocations_ = false;

    // The idle work runs on the thread that made the instance, the host's UI thread, when its
    // message loop dispatches the timer; inside the UI section, as a UI-thread selector runs,
    // since the host may call those from another thread meanwhile. A tick that finds a selector
    // running is skipped rather than blocking the host's UI thread.
    uiGuard_ = std::make_shared<PluginUIGuard>(GetThreadController().GetUILock());
    UI::SetModalLoopLeave(&HostCall::LeaveLocksForLoop);
    idleTimer_ = std::make_unique<UI::SimpleTimer>(
        [this] { IdleTick(); }, static_cast<uint32_t>(std::max<int32_t>(1, Definition().GetIdleTimerInterval())), true,
        uiGuard_, 0);
}

Plugin::~Plugin()
{
    idleTimer_.reset();
    // The watcher, then the editor, then the canvas: each holds on to the next.
    fileWatcher_.reset();
    editorHost_.Teardown();
    SetReconfiguring(true);
    // Settings-kept parameters outlive the instance; a failing store must not stop the teardown.
    try {
        SaveRegistryParams();
    } catch (...) {
    }
    parameters_.Clear();
    // It holds the DSP set and the settings store from selector 5 on: it goes first.
    context_.reset();
    transform_.reset();
}

void Plugin::RunOutsideLocks(std::function<void()> step)
{
    if (HostCall* call = HostCall::OutermostOf(*this))
        call->RunAtEnd(std::move(step));
    else
        step();
}

void Plugin::Destroy(Plugin* plugin)
{
    auto done = std::make_shared<Win::Event>();
    const bool handed = plugin->editorHost_.PostToEditorThread([plugin, done] {
        plugin->FinishDestroy();
        done->Set();
    });
    if (handed) {
        done->Wait(kDestroyHandoverMs);
        return;
    }
    // This is the editor's thread, there never was an editor, or its thread ended and took its
    // windows with it.
    plugin->FinishDestroy();
}

void Plugin::FinishDestroy()
{
    HostCall* call = HostCall::OutermostOf(*this);
    if (call == nullptr) {
        delete this;
        return;
    }
    // Inside a call on the instance, whose frames still use it: the editor goes now, which ends
    // the loop that ran the host's timer; the rest (the canvas, whose tools may be what runs the
    // loop) once that call is out of its locks.
    call->DestroyInstanceAtEnd();
    editorHost_.TeardownEditor();
}

uint32_t Plugin::GetStateMessageId() const
{
    return static_cast<uint32_t>(Definition().GetStateIdentifier());
}

// The definition's state format version doubles as the number of state slots a message may name.
uint32_t Plugin::GetStateSlotCount() const
{
    return static_cast<uint32_t>(std::max<int32_t>(0, Definition().GetStateFormatVersion()));
}

int32_t Plugin::SendHostNotice()
{
    return CallHost(kHostNotice, HostProtocol::kUIThread, nullptr);
}

int32_t Plugin::SendHostFlag(bool onUIThread, bool value)
{
    uint8_t byte = value ? 1 : 0;
    return CallHost(kHostFlag, onUIThread ? HostProtocol::kUIThread : HostProtocol::kProcessingThread, &byte);
}

void Plugin::Initialize()
{
    if (transform_)
        transform_->OnHostSelector5(0, 0, nullptr);
    context_->Initialize(transform_ ? &transform_->GetDSPSet() : nullptr, settings_.get());
    ready_ = true;
}

void Plugin::Uninitialize()
{
    if (transform_)
        transform_->OnHostSelector6(0, 0, nullptr);
    stopSignal_.Emit();
    analytics_->Flush();
}

int32_t Plugin::GetAllocationLog(HostProtocol::AllocationLogBlock& block)
{
    return diagnostics_.GetAllocationLog(block);
}

bool Plugin::IsUsableSampleRate(float sampleRate)
{
    return std::isfinite(sampleRate) && sampleRate >= kMinSampleRate && sampleRate <= kMaxSampleRate;
}

int32_t Plugin::SetSampleRateAndLayout(uint32_t, float sampleRate, int32_t channelConfig)
{
    if (!IsUsableSampleRate(sampleRate))
        return HostProtocol::kOutOfRange;
    Prepare(sampleRate, channelConfig, false);
    return HostProtocol::kDone;
}

bool Plugin::IsCurrentFormat(float sampleRate, int32_t channelConfig) const
{
    return sampleRate == sampleRate_ && channelConfig == channelConfig_;
}

void Plugin::Reprepare()
{
    Prepare(sampleRate_, channelConfig_, true);
}

void Plugin::SettleProcessingChanges()
{
    // The refresh tells the editor's controls: never from beside the thread that owns them, whose
    // own idle pass brings the change.
    if (editorHost_.IsOpen() && editorHost_.EditorOfThisThread() == nullptr)
        return;
    if (paramRefreshRequested_.exchange(false) && transform_)
        transform_->GetDSPSet().Refresh();
}

bool Plugin::GetStateChunk(std::vector<uint8_t>& chunk)
{
    // What waits to be saved (an edit in progress, say) is settled before the state is taken.
    SettleProcessingChanges();
    if (transform_)
        transform_->OnStateRequest(0, nullptr);
    chunk.assign(stateChunk_.GetStateChunkSize(), 0);
    if (chunk.empty() || !stateChunk_.GetStateChunk(static_cast<uint32_t>(chunk.size()), chunk.data())) {
        chunk.clear();
        return false;
    }
    return true;
}

bool Plugin::SetStateChunk(uint32_t size, const uint8_t* data, uint32_t version)
{
    const bool applied = stateChunk_.SetStateChunk(size, data, std::min<uint32_t>(version, INT32_MAX));
    if (applied && transform_)
        transform_->OnStateApplied();
    return applied;
}

uint32_t Plugin::GetStateChunkSize()
{
    SettleProcessingChanges();
    return stateChunk_.GetStateChunkSize();
}

bool Plugin::GetDefaultStateChunk(uint32_t size, uint64_t data)
{
    return stateChunk_.GetDefaultStateChunk(size, reinterpret_cast<uint8_t*>(data));
}

bool Plugin::GetStateChunk(uint32_t size, uint64_t data)
{
    // Settled when the host asked for the size: the chunk must be the one that size was told for.
    if (transform_)
        transform_->OnStateRequest(0, nullptr);
    return stateChunk_.GetStateChunk(size, reinterpret_cast<uint8_t*>(data));
}

bool Plugin::SetStateChunk(uint32_t size, uint64_t data, uint32_t version)
{
    return SetStateChunk(size, reinterpret_cast<const uint8_t*>(data), version);
}

bool Plugin::CompareStateChunk(uint32_t size, uint64_t data, float tolerance, bool& equal)
{
    SettleProcessingChanges();
    return stateChunk_.CompareStateChunk(size, reinterpret_cast<const uint8_t*>(data), tolerance, equal);
}

bool Plugin::ImportTransformData(uint32_t size, uint64_t record)
{
    if (!transform_)
        return false;
    // The transform's record import checks the record against the size the host gives for it,
    // then hands its bytes to the state setter (SetStateChunk).
    const bool applied =
        transform_->ApplyStateMessage(0, reinterpret_cast<const void*>(static_cast<uintptr_t>(record)), 0, size);
    transform_->OnStateApplied();
    return applied;
}

Util::Dictionary Plugin::WriteContextState()
{
    return context_->GetState();
}

Util::Dictionary Plugin::WriteDefaultContextState()
{
    return context_->GetDefaultState();
}

void Plugin::ReadContextState(const Util::Dictionary& state)
{
    context_->SetState(state);
}

// The context's slot for a state the host marks as its default one.
void Plugin::ReadDefaultContextState(const Util::Dictionary& state)
{
    context_->SetDefaultState(state);
}

DSP::DSPSetBase* Plugin::GetStateDSPSet()
{
    return transform_ ? &transform_->GetDSPSet() : nullptr;
}

uint32_t Plugin::GetStateSize()
{
    return stateChunk_.GetStateChunkSize();
}

uint32_t Plugin::GetStateSizeWithoutHostDefault()
{
    return StateChunk::ChunkSizeOf(StateChunk::SerialiseState(stateChunk_.BuildDefaultStateTree()));
}

uint32_t Plugin::GetStateVersion()
{
    return GetStateFormatVersion();
}

void Plugin::GetState(uint32_t size, uint8_t* buffer)
{
    stateChunk_.WriteCurrentChunk(size, buffer);
}

bool Plugin::SetState(uint32_t size, const uint8_t* bytes, uint32_t version)
{
    return SetStateChunk(size, bytes, version);
}

void Plugin::GetStateWithoutHostDefault(uint32_t size, uint8_t* buffer)
{
    stateChunk_.WriteDefaultChunk(size, buffer);
}

void Plugin::NotifyHistoryActivity()
{
    if (editorWindow_ == nullptr || historyActivityPosted_)
        return;
    historyActivityPosted_ = true;
    Win::PostMessageW(editorWindow_, ProductConstants::AudioCustomMessage, 0, 0);
}

void Plugin::SetEditorWindow(Win::HWND window)
{
    editorWindow_ = window;
    if (window == nullptr)
        historyActivityPosted_ = false;
}

uint32_t Plugin::GetStateFormatVersion()
{
    return static_cast<uint32_t>(std::max<int32_t>(0, Definition().GetStateFormatVersion()));
}

int32_t Plugin::GetStateIdentifier()
{
    return Definition().GetStateIdentifier();
}

// The definition's mode in which a session's identifier travels with its state.
bool Plugin::KeepsSessionUUID()
{
    return Definition().GetSessionIdMode() == 2;
}

// The host that keeps a session's first state apart from the user's own.
bool Plugin::WritesStillDefaultFlag()
{
    return HostProgram::DetectHostProgram() == 2;
}

void Plugin::Prepare(float sampleRate, int32_t channelConfig, bool force)
{
    if (!force && IsCurrentFormat(sampleRate, channelConfig))
        return;
    // Set while the instance is built and while another re-preparation runs: restoring the state
    // may come back here, and must not rebuild what is being rebuilt.
    if (constructing_.exchange(true))
        return;
    const Util::ScopedFlag constructing(constructing_, true, false);
    const auto setInitializing = [this](bool on) { SetInitializing(on); };
    const Util::ScopedFlag initializing(setInitializing, true, false);
    if (!force && IsCurrentFormat(sampleRate, channelConfig))
        return;

    ThreadController& threads = GetThreadController();
    // Processing before UI on every path that holds both (the entry does the same for selectors 17
    // and 21), so that two threads can never hold one each.
    const Atomic::CriticalSection::ScopedLock processing(*threads.GetProcessingLock());
    const Atomic::CriticalSection::ScopedLock ui(*threads.GetUILock());
    const auto setReconfiguring = [this](bool on) { SetReconfiguring(on); };
    const Util::ScopedFlag reconfiguring(setReconfiguring, true, false);
    const Util::ScopedFlag handover(handover_, true, false);

    StopBusy();
    std::vector<uint8_t> saved;
    if (!GetStateChunk(saved))
        saved.clear();
    SaveRegistryParams();
    if (transform_)
        transform_->OnBeforeReconfigure();
    // The editor's controls hold the elements being rebuilt: an editor of this thread closes now
    // and opens again after; one of another thread is opened anew by the idle tick.
    const std::optional<PluginEditorHost::OpenValues> reopen = editorHost_.CloseForRebuild();

    // A format the transform cannot be prepared for leaves the instance as it was: prepared for
    // the previous format again, with the saved state given back, and the failure passed on.
    const float previousRate = sampleRate_;
    const int32_t previousConfig = channelConfig_;
    std::exception_ptr failure;
    try {
        PrepareTransform(sampleRate, channelConfig);
    } catch (...) {
        failure = std::current_exception();
        try {
            PrepareTransform(previousRate, previousConfig);
        } catch (...) {
            // The first failure is the one reported.
        }
    }

    LoadRegistryParams();
    if (!saved.empty())
        SetStateChunk(static_cast<uint32_t>(saved.size()), saved.data(),
                      static_cast<uint32_t>(std::max<int32_t>(0, Definition().GetVersionNumber())));
    if (transform_)
        transform_->OnAfterReconfigure();
    if (reopen)
        editorHost_.Reopen(*reopen);
    if (failure)
        std::rethrow_exception(failure);
}

void Plugin::PrepareTransform(float sampleRate, int32_t channelConfig)
{
    sampleRate_ = sampleRate;
    channelConfig_ = channelConfig;
    channelCount_ = std::min<unsigned>(DSP::GetChannelCount(channelConfig), HostProtocol::kMaxChannels);
    SetSampleRate(sampleRate);
    // No block runs meanwhile: the processing lock is held.
    profiler_->SetSamplingRate(sampleRate);

    if (transform_) {
        const Util::ScopedFlag preparing(preparingTransform_, true, false);
        transform_->Prepare(sampleRate, channelConfig);
    }
    NotifyLatencyChanged(HostProtocol::kProcessingThread);
}

void Plugin::ReplaceTransform(std::unique_ptr<DSP::TransformBase> transform)
{
    ThreadController& threads = GetThreadController();
    const Atomic::CriticalSection::ScopedLock processing(*threads.GetProcessingLock());
    const Atomic::CriticalSection::ScopedLock ui(*threads.GetUILock());
    {
        const Util::ScopedFlag replacing(preparingTransform_, true, false);
        // The context's controller and roots hold the old DSP set: they let go before it goes.
        auto* const context = dynamic_cast<Context::PelluxContextBase*>(context_.get());
        if (context != nullptr)
            context->DetachDspRoot();
        transform_ = std::move(transform);
        background_ = BackgroundCursor();
        MakeHostParameters();
        // After the host parameters: the new controller's first relink may tell the host.
        if (context != nullptr && transform_)
            context->AttachDspRoot(&transform_->GetDSPSet());
    }
    UpdateLatency(HostProtocol::kUIThread, false);
    UpdateLatency(HostProtocol::kProcessingThread, false);
}

std::shared_ptr<Controller::BypassAutoGainController> Plugin::GetBypassAutoGainController() const
{
    if (auto* const context = dynamic_cast<Context::PelluxContextBase*>(context_.get()))
        return context->GetBypassAutoGainController();
    return nullptr;
}

// ---- host parameters ----

bool Plugin::IsOffProcessingThread()
{
    if (parameters_.IsParameterCallThread())
        return false;
    return DSP::ElementHostImpl::IsOffProcessingThread();
}

void Plugin::SendParameterEventFor(ParameterEvent kind, DSP::Element* element, const String& paramName)
{
    // The instance's own changes while it is built or while a re-preparation gives the state back
    // are not the user's: the host hears nothing of them.
    if (constructing_.load() || handover_.load() || parameters_.Get() == nullptr)
        return;
    const HostParameters& parameters = *parameters_.Get();
    const std::optional<uint32_t> index = parameters.FindAutomatableIndex(element, paramName);
    if (index)
        SendParameterEvent(kind, *index, parameters.GetAutomatableHostValue(*index));
}

void Plugin::BeginParamGesture(DSP::Element* element, const String& paramName)
{
    SendParameterEventFor(kGestureBegin, element, paramName);
}

void Plugin::EndParamGesture(DSP::Element* element, const String& paramName)
{
    SendParameterEventFor(kGestureEnd, element, paramName);
}

void Plugin::NotifyParamValueChanged(DSP::Element* element, const String& paramName)
{
    SendParameterEventFor(kValueChanged, element, paramName);
}

// ---- latency ----

uint32_t Plugin::GetLatency(uint32_t threadIndex)
{
    return latency_.Reported(threadIndex);
}

uint32_t Plugin::RecalculateLatency(uint32_t threadIndex)
{
    transformLatency_.Recalculate();
    return GetLatency(threadIndex);
}

void Plugin::NotifyLatencyChanged(int kind)
{
    if (!transform_ || preparingTransform_.load())
        return;
    transformLatency_.OnLatencyChanged(kind);
}

UI::OptionsPlugin::FrozenDelay Plugin::GetFrozenDelay() const
{
    const LatencyReporter::FrozenDelay delay = latency_.GetFrozenDelay();
    return {delay.samples, delay.frozen};
}

void Plugin::IdleTick()
{
    if (!ready_)
        return;
    editorHost_.RunPendingRebuild();
    if (paramRefreshRequested_.exchange(false) && transform_)
        transform_->GetDSPSet().Refresh();
    if (transform_) {
        transform_->OnTimer();
        transform_->GetDSPSet().ServiceMainContext();
    }
    context_->OnTimer();
    if (latency_.TakePending(HostProtocol::kUIThread)) {
        if (transform_)
            transform_->GetDSPSet().Refresh();
        UpdateLatency(HostProtocol::kUIThread, true);
    }
}

// ---- the user's folders and language ----

String Plugin::GetLanguageCode() const
{
    return UserFiles(Definition(), *settings_).GetLanguageCode();
}

FilePath Plugin::GetUserDataFolder() const
{
    return UserFiles(Definition(), *settings_).GetUserDataFolder();
}

FilePath Plugin::GetHelpFilePath() const
{
    return UserFiles(Definition(), *settings_).GetHelpFilePath();
}

// ---- settings-kept element parameters ----

void Plugin::SaveRegistryParams()
{
    if (!transform_)
        return;
    // Every parameter's value in one save of the settings, not one save a value.
    const Registry::Burst burst(settings_->Root());
    ForEachElementOfIndex(transform_->GetDSPSet(), HostProtocol::kUIThread,
                          [&](const String& name, DSP::ElementDispatcher& element) {
                              for (const auto& [paramName, param] : element.GetParams())
                                  DSP::WriteRegistryParam({name, paramName, *settings_}, param);
                          });
}

void Plugin::LoadRegistryParams()
{
    if (!transform_)
        return;
    ForEachElementOfIndex(transform_->GetDSPSet(), HostProtocol::kUIThread,
                          [&](const String& name, DSP::ElementDispatcher& element) {
                              for (const auto& [paramName, param] : element.GetParams())
                                  DSP::ReadRegistryParam({name, paramName, *settings_}, param);
                          });
}

// ---- processing ----

DSP::HostTransport Plugin::ReadTransport(const HostProtocol::TransportBlock& record)
{
    DSP::HostTransport transport;
    transport.tempo = record.tempo;
    if (record.state >= 1 && record.state <= 4)
        transport.transportState = record.state;
    transport.timeSignatureNumerator = record.numerator;
    transport.timeSignatureDenominator = record.denominator;
    if (record.samplePositionValid != 0)
        transport.samplePosition = record.samplePosition;
    if (record.valueAValid != 0)
        transport.tickPosition = static_cast<double>(record.valueA);
    if (record.valueBValid != 0)
        transport.absolutePosition = static_cast<double>(record.valueB);
    if (record.valueCValid != 0)
        transport.measurePosition = static_cast<double>(record.valueC);
    if (record.samplesToNextBeatValid != 0)
        transport.samplesToNextBeat = record.samplesToNextBeat;
    if (record.valueDValid != 0)
        transport.samplesToNextBar = static_cast<double>(record.valueD);
    if (record.loopValid != 0) {
        transport.looping = record.loopEnabled != 0;
        if (record.loopStartValid != 0)
            transport.loopStart = record.loopStart;
        if (record.loopEndValid != 0)
            transport.loopEnd = record.loopEnd;
    }
    return transport;
}

void Plugin::PreProcessBlock(uint32_t word, void* data)
{
    if (transform_)
        transform_->OnBeforeBlock(static_cast<int32_t>(word), 0, data);
}

void Plugin::PostProcessBlock()
{
    if (transform_)
        transform_->OnAfterBlock(0, 0, nullptr);
}

void Plugin::ProcessBlock(uint32_t frames, uint64_t buffers, void* transportRecord, uint32_t groupCount, void* groups,
                          void* groupCounts, bool hostFlag1, bool hostFlag2)
{
    // Outside everything else, so that it times the whole call.
    const DSP::ScopedProfilerBlock timed(*profiler_, frames);
    const Util::FloatModeGuard floatMode;
    std::optional<DSP::HostTransport> transport;
    if (transportRecord != nullptr)
        transport = ReadTransport(*static_cast<const HostProtocol::TransportBlock*>(transportRecord));
    lastTransport_.Publish(transport);
    BeginProcessingCall(transport, hostFlag1, hostFlag2);
    {
        // Ends the call however the block ends; an exception passes on.
        struct EndCall {
            Plugin& plugin;
            ~EndCall()
            {
                plugin.subBlocks_.End();
                plugin.EndProcessingCall();
            }
        } endCall{*this};

        diagnostics_.RecordBlockSize(frames);
        if (transform_) {
            DSP::DSPSetBase& set = transform_->GetDSPSet();
            // Only tries its lock: the UI side never holds a block up.
            set.ServiceProcessingContext();
            ServiceBackground(set, frames);
            subBlocks_.Begin(frames, reinterpret_cast<float* const*>(static_cast<uintptr_t>(buffers)), channelCount_,
                             GetMaxBlockSize(), groupCount, static_cast<float** const*>(groups),
                             static_cast<const uint32_t*>(groupCounts));
            while (subBlocks_.Next()) {
                const uint32_t n = subBlocks_.GetFrames();
                {
                    const DSP::ScopedProfilerBlock timedSubBlock(transform_->GetProfiler(), n);
                    transform_->ProcessBlock(n, subBlocks_.GetChannels());
                }
                transform_->AddFramesProcessed(n);
                AddProcessedFrames(n);
                SetSubBlockOffset(0);
            }
        }
        // Still inside the call: its walk of the processing view takes no lock.
        if (latency_.TakePending(HostProtocol::kProcessingThread))
            UpdateLatency(HostProtocol::kProcessingThread, true);
    }
}

void Plugin::ServiceBackground(DSP::DSPSetBase& set, uint32_t frames)
{
    // Most small blocks only count down to the next visit: that needs the view's size alone, not
    // the view, so its lock is not even tried.
    if (background_.PassWithoutVisit(static_cast<int>(set.GetProcessingElementCount()), frames))
        return;
    // Skipped for a block in which the idle UI thread is still publishing into the view.
    set.WithProcessingElements([&](const DSP::DSPSetBase::ElementMap& elements) {
        const int count = static_cast<int>(elements.size());
        const BackgroundCursor::Visit visit = background_.Advance(count, frames);
        if (visit.count == 0)
            return;
        auto element = std::next(elements.begin(), visit.first);
        for (int i = 0; i < visit.count; ++i) {
            if (element->second)
                element->second->Process(0, nullptr);
            if (++element == elements.end())
                element = elements.begin();
        }
    });
}

void Plugin::ProcessSecondaryBlock(uint32_t frames, uint64_t first, uint64_t second)
{
    const Util::FloatModeGuard floatMode;
    BeginProcessingCall(std::nullopt, false, false);
    struct EndCall {
        Plugin& plugin;
        ~EndCall() { plugin.EndProcessingCall(); }
    } endCall{*this};
    uint64_t values[2] = {first, second};
    if (transform_)
        transform_->OnHostSelector24(static_cast<int32_t>(frames), 0, values);
}

void Plugin::ResetProcessing()
{
    if (!transform_)
        return;
    transform_->ResetElements();
    ResetSampleCounter();
}

void Plugin::SetProcessingActive(uint32_t threadIndex, bool active, bool keepState)
{
    if (active && !keepState) {
        if (threadIndex == HostProtocol::kProcessingThread) {
            ResetProcessing();
        } else {
            // The entry already holds the processing lock before the UI lock for this selector;
            // taking it again here keeps direct callers safe too.
            const Atomic::CriticalSection::ScopedLock processing(*GetThreadController().GetProcessingLock());
            const auto setReconfiguring = [this](bool on) { SetReconfiguring(on); };
            const Util::ScopedFlag reconfiguring(setReconfiguring, true, false);
            ResetProcessing();
        }
    }
    if (!active && !keepState)
        StopBusy();
    if (!transform_)
        return;
    if (threadIndex == HostProtocol::kProcessingThread)
        transform_->OnHostSelector21A(active);
    else
        transform_->OnHostSelector21B(active);
}

int32_t Plugin::HostNotification(uint32_t, uint32_t code, uint32_t size, uint64_t data)
{
    if (code == kNoticeAcknowledge)
        return HostProtocol::kDone;
    // A console line goes to the open editor's console; there is none without one.
    if (code == kNoticeEditorText) {
        UI::MainPluginWindow* editor = editorHost_.EditorOfThisThread();
        if (editor == nullptr)
            return HostProtocol::kNoEditor;
        const auto* bytes = reinterpret_cast<const char*>(static_cast<uintptr_t>(data));
        const String text(bytes != nullptr ? std::string(bytes, size).c_str() : "");
        // A command may ask the user in a box: it runs once the call has left the UI lock, as a
        // line typed into the console does, so that the host's other calls go on meanwhile.
        RunOutsideLocks([this, text] {
            if (UI::MainPluginWindow* open = editorHost_.EditorOfThisThread())
                open->ExecuteConsoleCommand(text);
        });
        return HostProtocol::kDone;
    }
    if (transform_ && transform_->HandleHostMessage(static_cast<int32_t>(code), size, 0,
                                                    reinterpret_cast<const void*>(static_cast<uintptr_t>(data))))
        return HostProtocol::kDone;
    return HostProtocol::kOutOfRange;
}

int32_t Plugin::DebugControl(void* args)
{
    return AnswerDebugControl(*static_cast<HostProtocol::DebugControlBlock*>(args), transform_.get(),
                              *GetThreadController().GetProcessingLock());
}

// ---- the editor side's answers (the editor host does the rest) ----

Controller::KeyValueCoding* Plugin::GetRootController()
{
    // The product window finds the DSP set behind its root controller.
    return transform_ ? &transform_->GetDSPSet() : nullptr;
}

Context::PelluxContextBase* Plugin::GetEditorContext()
{
    return dynamic_cast<Context::PelluxContextBase*>(context_.get());
}

PluginEditorSide::HostIdentity Plugin::IdentifyHost()
{
    if (!HostVersion())
        GetHostName();
    return {HostName(), HostVersion()};
}

void Plugin::AttachEditorCanvas(UI::Canvas& canvas)
{
    if (Context::PelluxContextBase* context = GetEditorContext())
        context->RegisterKeyValueRoots(&canvas);
    else
        context_->SetCanvas(&canvas);
}

void Plugin::DetachEditorCanvas()
{
    if (Context::PelluxContextBase* context = GetEditorContext())
        context->UnregisterKeyValueRoots();
    context_->SetCanvas(nullptr);
}

void Plugin::AfterEditorClosed()
{
    if (transform_)
        transform_->GetDSPSet().Refresh();
    // No answer of a command the editor started may reach it now.
    CancelTrackedCommands(false);
    // The commands stopped or cancelled here (the editor's meter shuttles among them) wait in the
    // mailboxes for their UI-side step, which a host that never pumps the UI timer would not run:
    // every opening would leave its own behind.
    if (transform_)
        transform_->GetDSPSet().CompleteCommands();
}

int32_t Plugin::SendParameterGroupNotice(HostProtocol::ParameterGroupNoticeBlock& notice)
{
    return CallHost(HostProtocol::kHostParameterGroupNotice, HostProtocol::kUIThread, &notice);
}

UI::MainPluginWindow* Plugin::MakeMainWindow(Win::HWND parent, uint32_t firstValue, uint32_t secondValue,
                                             const std::shared_ptr<UI::MainPluginWindowNativeState>& nativeState)
{
    return PluginFactoryImpl::GetInstance()->CreateMainWindow(
        *editorHost_.GetCanvas(), parent, {static_cast<int32_t>(firstValue), static_cast<int32_t>(secondValue)}, *this,
        nativeState);
}

void Plugin::MakeAnalytics()
{
    const PluginDefinition& product = Definition();
    const PluginDefinition::AnalyticsSettingsKey key = product.GetAnalyticsSettingsKey();
    std::unique_ptr<Util::ConfigFile> separate;
    if (key.separate)
        separate = std::make_unique<Util::ConfigFile>(key.key);
    // Nothing is sent unless the user opted in, and then only to a service the store names.
    analytics_ = Analytics::CreateAnalyticsManager(
        product.GetProductCode(), String("%1.%2").Arg(product.GetVersionText()).Arg(product.GetBuildNumber()),
        product.GetAnalyticsTrackingId(), separate ? *separate : *settings_, product.IsAnalyticsAllowed());
}

// ---- help and the developer's re-instantiation ----

bool Plugin::OpenHelpFile()
{
    return UserFiles(Definition(), *settings_)
        .OpenHelpFile(editorHost_.IsOpen() ? editorHost_.GetHostWindowHandle() : nullptr);
}

void Plugin::WatchReinstantiateFiles()
{
    fileWatcher_.reset();
    const std::shared_ptr<UI::Canvas>& canvas = editorHost_.GetCanvas();
    if (!canvas || canvas->GetResourceOverrideSetting() == nullptr)
        return;
    String folder = canvas->GetResourceOverrideSetting()->GetValue().Replace('\\', '/');
    if (folder.IsEmpty())
        return;
    fileWatcher_ = std::make_unique<UI::FileChangeChecker>(UserFiles::ReadReinstantiateList(folder));
    fileWatcher_->GetChangeSignal().Connect(*this, [this](FilePath) { HostRequest(kReinstantiateRequest); });
}
