#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "QxBase/Util/CriticalSection.h"
#include "tasks/TaskQueue.h"
#include "QxBase/Util/FilePath.h"
#include "QxBase/Util/QxUUID.h"
#include "controller/ContextBase.h"
#include "controller/HistoryDelegate.h"
#include "controller/Signal.h"
#include "controller/Trackable.h"
#include "dsp/chain/TransformHost.h"
#include "dsp/framework/ElementHostImpl.h"
#include "plugin/BackgroundCursor.h"
#include "plugin/HostParameters.h"
#include "plugin/InstanceDiagnostics.h"
#include "plugin/LatencyReporter.h"
#include "plugin/PluginCore.h"
#include "plugin/PluginEditorHost.h"
#include "plugin/PluginEditorSide.h"
#include "plugin/PluginHostCall.h"
#include "plugin/PluginParameters.h"
#include "plugin/SharedBlockTransport.h"
#include "plugin/StateChunk.h"
#include "plugin/SubBlockCutter.h"
#include "plugin/TransformLatency.h"
#include "plugin/UserFiles.h"
#include "protocol/HostProtocol.h"
#include "ui/core/SimpleTimer.h"
#include "ui/core/UIGuard.h"

namespace Controller {
class BypassAutoGainController;
}

namespace DSP {
class DSPSetBase;
class PerformanceProfiler;
class TransformBase;
}  // namespace DSP

namespace Util {
class ConfigFile;
}

namespace UI {
class Canvas;
class FileChangeChecker;
class MainPluginWindow;
struct MainPluginWindowNativeState;
}  // namespace UI

namespace Analytics {
class AnalyticsManager;
}

// The product's instance: made by the create selector through the factory, destroyed by
// selector 7. It owns what one instance of the plug-in needs and answers the selector operations
// it serves; the rest keep the core's answers.
class Plugin : public PluginCore,
               public DSP::ElementHostImpl,
               public DSP::TransformHost,
               public StateChunk::Instance,
               public Util::HistoryDelegate,
               public Trackable,
               public PluginEditorSide {
public:
    // The protocol side's answers keep these names; the editor reaches the instance through
    // PluginEditorSide's.
    using PluginCore::GetFormatName;
    using PluginCore::HostCanResizeWindow;
    using PluginCore::HostResizeWindow;

    // The open editor's texts and limits.
    static constexpr const char* kHelpNotFoundTitle = UserFiles::kHelpNotFoundTitle;
    static constexpr const char* kHelpNotFoundText = UserFiles::kHelpNotFoundText;
    static constexpr const char* kReinstantiateList = UserFiles::kReinstantiateList;

    // Codes of selector 41.
    static constexpr uint32_t kNoticeAcknowledge = 0x8070A002;
    static constexpr uint32_t kNoticeEditorText = 0x800523BC;

    // The rates the instance is prepared for: anything else is a damaged or hostile value (a NaN
    // or an infinity would size the transform's buffers without bound) and is refused before
    // anything is torn down.
    static constexpr float kMinSampleRate = 8000.0f;
    static constexpr float kMaxSampleRate = 768000.0f;
    static bool IsUsableSampleRate(float sampleRate);

    // [any-thread] Runs on the wrapper's thread without the thread controller's locks. Throws
    // when the host cannot be asked for its name (no host callback).
    Plugin(HostProtocol::HostCallback callback, void* hostHandle, const String& hostText,
           const HostProtocol::HostInfoBlock& hostInfo, float sampleRate, int32_t channelConfig, bool trackAllocations);
    ~Plugin() override;

    // How long selector 7 on another thread than the editor's waits for that thread to end the
    // instance; past it the call returns, and the editor's thread ends the instance when it next
    // pumps its messages (the instance's memory stays until then, its editor still shown).
    static constexpr uint32_t kDestroyHandoverMs = 1000;

    // One call of the host on this thread, from the entry's dispatch, around the call's locks.
    using HostCall = PluginHostCall;

    // [any-thread] Selector 7. The editor's windows go on the thread that opened them: from
    // another thread the end of the instance is handed to that thread and waited for up to
    // kDestroyHandoverMs. Inside a call of the host on the instance (a loop of the editor's that
    // dispatched the host's timer), the editor goes at once, which ends the loop, and the instance
    // when that call returns.
    static void Destroy(Plugin* plugin);
    // [ui-thread] Runs the step once the host's call that runs on this thread has left its locks,
    // before it returns (a box the user answers holds no lock meanwhile); at once outside a call.
    void RunOutsideLocks(std::function<void()> step) override;

    // [ui-thread] Host selector 3; the host's answer.
    int32_t SendHostNotice();
    // [any-thread] Host selector 17 with the value byte, on thread index 1 when `onUIThread`.
    int32_t SendHostFlag(bool onUIThread, bool value);

    // ---- DSP::TransformHost (and the editor side's sample rate and layout) ----
    float GetSampleRate() const override { return sampleRate_; }
    DSP::ChannelConfig GetChannelConfig() const override { return channelConfig_; }
    unsigned GetChannelCount() const override { return channelCount_; }
    DSP::ElementHost& GetElementHost() override { return *this; }
    uint32_t GetStateMessageId() const override;
    uint32_t GetStateSlotCount() const override;
    void SendHostFlag(bool value) override { SendHostFlag(false, value); }

    // ---- DSP::ElementHost: what only the instance answers ----
    // [any-thread] Kind is the thread index whose latency changed: it is reported at once, the
    // other index at once while nothing is processed, else later (end of the next block for 0,
    // the idle tick for 1). Ignored without a transform and while the transform is prepared or
    // replaced.
    void NotifyLatencyChanged(int kind) override;
    // Runs every task at once on the submitting thread.
    Util::TaskQueue* GetTaskQueue() override { return &taskQueue_; }
    bool IsEditorOpen() override { return editorHost_.IsOpen(); }
    // [ui-thread] Host selector 1 with kinds 0, 2 and 1 for an automatable parameter, with its
    // current value; nothing while the instance is built or re-prepared.
    void BeginParamGesture(DSP::Element* element, const String& paramName) override;
    void EndParamGesture(DSP::Element* element, const String& paramName) override;
    void NotifyParamValueChanged(DSP::Element* element, const String& paramName) override;
    // [any-thread] Also false on the thread of a parameter selector on thread index 0.
    bool IsOffProcessingThread() override;
    void RequestDeferredRefresh() override { paramRefreshRequested_.store(true); }

    DSP::TransformBase* GetTransform() const { return transform_.get(); }
    // The "Plugin" profiler that times every processing call, registered while the instance lives.
    DSP::PerformanceProfiler& GetProfiler() const { return *profiler_; }
    // [ui-thread] The instance context's (made by selector 5 for the transform's DSP set); null
    // before it, without a transform or when its DSP set is not the family's.
    std::shared_ptr<Controller::BypassAutoGainController> GetBypassAutoGainController() const;
    // [ui-thread] The instance's context, made by the factory while the instance is built; set up
    // by selector 5.
    Context::ContextBase& GetContext() const { return *context_; }
    bool IsReady() const { return ready_; }
    bool IsConstructing() const { return constructing_.load(); }
    bool HasTransform() const { return transform_ != nullptr; }
    // Emitted when the host stops the instance (selector 6).
    const Signal<>& StopSignal() const { return stopSignal_; }

    // [ui-thread] Takes over a transform made for this instance (the factory's at construction, or
    // another one later), under the processing and then the UI lock so that no block runs it
    // half-replaced. Latencies are worked out anew without telling the host. Null leaves none.
    void ReplaceTransform(std::unique_ptr<DSP::TransformBase> transform);

    // ---- selector operations ----
    void Initialize() override;
    void Uninitialize() override;
    int32_t GetAllocationLog(HostProtocol::AllocationLogBlock& block) override;
    // 6, with nothing changed, for a rate that IsUsableSampleRate refuses.
    int32_t SetSampleRateAndLayout(uint32_t threadIndex, float sampleRate, int32_t channelConfig) override;
    uint32_t GetLatency(uint32_t threadIndex) override;
    uint32_t GetTailLength(uint32_t threadIndex) override { return transformLatency_.TailLength(threadIndex); }
    uint32_t RecalculateLatency(uint32_t threadIndex) override;
    void SetProcessingActive(uint32_t threadIndex, bool active, bool keepState) override;
    void ResetProcessing() override;
    void PreProcessBlock(uint32_t word, void* data) override;
    // [processing-thread] Cuts the host block into sub-blocks of at most the largest block size
    // and runs each through the transform in place; allocates nothing and waits for no lock of the
    // UI side. A null buffer array runs nothing.
    void ProcessBlock(uint32_t frames, uint64_t buffers, void* transport, uint32_t groupCount, void* groups,
                      void* groupCounts, bool hostFlag1, bool hostFlag2) override;
    void PostProcessBlock() override;
    void ProcessSecondaryBlock(uint32_t frames, uint64_t first, uint64_t second) override;
    int32_t HostNotification(uint32_t threadIndex, uint32_t code, uint32_t size, uint64_t data) override;
    int32_t DebugControl(void* args) override;

    // ---- the editor (selectors 29 to 31 and 16): the editor host's ----
    int32_t EditorCommand(void* args) override { return editorHost_.EditorCommand(args); }
    void EditorKeyEvent(void* args) override { editorHost_.EditorKeyEvent(args); }
    void EditorMouseEvent(void* args) override { editorHost_.EditorMouseEvent(args); }
    int32_t FindParameterAtPoint(void* args) override { return editorHost_.FindParameterAtPoint(args); }
    bool OpenEditor(Win::HWND parent, uint32_t firstValue, uint32_t secondValue, uint32_t hostWindowValue,
                    uint32_t frameFlag, const std::shared_ptr<UI::MainPluginWindowNativeState>& nativeState,
                    bool trackAllocations)
    {
        return editorHost_.OpenEditor(parent, firstValue, secondValue, hostWindowValue, frameFlag, nativeState,
                                      trackAllocations);
    }
    void CloseEditor(bool save) { editorHost_.CloseEditor(save); }
    void RestorePendingState() { editorHost_.RestorePendingState(); }
    UI::MainPluginWindow* GetEditor() const { return editorHost_.GetEditor(); }
    const std::shared_ptr<UI::Canvas>& GetCanvas() const { return editorHost_.GetCanvas(); }
    Win::HWND GetHostWindowHandle() const { return editorHost_.GetHostWindowHandle(); }
    bool IsHostEventPosted() const { return editorHost_.IsHostEventPosted(); }

    // [ui-thread] The help document, or "Help Not Found" on the editor's host window (the desktop
    // without an editor) when it is missing: false then.
    bool OpenHelpFile();
    // [ui-thread] Watches the files that "reinstantiate.txt" in the canvas's resource-override
    // folder names; each change asks the host to make the instance anew.
    void WatchReinstantiateFiles() override;
    UI::FileChangeChecker* GetFileWatcher() const { return fileWatcher_.get(); }

    // ---- UI::EditorPlugin ----
    const UI::EditorProductDefinition& GetEditorProductDefinition() const override
    {
        return editorHost_.GetEditorProductDefinition();
    }
    int32_t GetFormatNumber() const override { return FormatKind(); }
    String GetPluginVersionText() const override { return GetVersionString(); }
    String GetEditionSuffix() const override { return String(""); }
    bool IsEditorRebuildPending() const override { return editorHost_.IsRebuildPending(); }
    void ClearEditorNotificationPending() override { historyActivityPosted_ = false; }
    Util::ConfigFile* GetSettings() override { return settings_.get(); }
    Controller::KeyValueCoding* GetRootController() override;
    void OnEditorCreated() override {}
    void OnEditorTick() override {}
    bool NotifyParameterGroup(uint32_t kind, uint32_t flags,
                              const std::vector<UI::ControllerRecord>& controllers) override
    {
        return editorHost_.NotifyParameterGroup(kind, flags, controllers);
    }

    // [ui-thread] Re-prepares the transform with the current rate and layout.
    void Reprepare();

    // ---- the host parameters (selectors 8 to 15 reach them through the core) ----
    // Null while the instance has no transform.
    const HostParameters* GetHostParameters() const override { return parameters_.Get(); }
    // [ui-thread] Asked before every host set of the automatable list (selector 11); an empty
    // function removes it.
    void SetHostSetInterceptor(HostParameters::SetInterceptor interceptor)
    {
        parameters_.SetInterceptor(std::move(interceptor));
    }
    // [ui-thread] The idle pass's refresh, when the processing side changed since the last one: a
    // host that reads a value or saves the state between a processing-thread set and the next
    // idle pass (or that never runs one) gets what the instance accepted. A UI-thread value
    // selector runs it first.
    void SettleProcessingChanges();

    // ---- the state chunk ----
    // Every getter and setter takes (size, data[, version]): `data` is the host's address word
    // where the selector passes one, the bytes themselves everywhere else.
    uint32_t GetStateChunkSize() override;
    bool GetDefaultStateChunk(uint32_t size, uint64_t data) override;
    bool GetStateChunk(uint32_t size, uint64_t data) override;
    bool SetStateChunk(uint32_t size, uint64_t data, uint32_t version) override;
    bool CompareStateChunk(uint32_t size, uint64_t data, float tolerance, bool& equal) override;
    // [ui-thread] The current state chunk, as the re-preparation keeps it across the transform's
    // rebuild; false, and the chunk empty, when there is none.
    virtual bool GetStateChunk(std::vector<uint8_t>& chunk);
    // [any-thread, the host call's] The one state setter: the selector's set, the re-preparation's
    // hand-over and the transform's record import all apply their chunk here; the transform hears
    // of a chunk that was applied. Versions above INT32_MAX count as INT32_MAX.
    bool SetStateChunk(uint32_t size, const uint8_t* data, uint32_t version) override;
    // [ui-thread] Selector 33: a state record {u32 identifier, u32 slot, u32 count n, n bytes} of
    // `size` bytes, through the transform's record import.
    bool ImportTransformData(uint32_t size, uint64_t record) override;

    // ---- Util::HistoryDelegate: the undo history's blocks are state chunks ----
    // The current state chunk (with "PT Default State" where this host asks for it).
    uint32_t GetStateSize() override;
    // The second state record's chunk, the one without "PT Default State".
    uint32_t GetStateSizeWithoutHostDefault() override;
    uint32_t GetStateVersion() override;
    void GetState(uint32_t size, uint8_t* buffer) override;
    bool SetState(uint32_t size, const uint8_t* bytes, uint32_t version) override;
    void GetStateWithoutHostDefault(uint32_t size, uint8_t* buffer) override;
    // [ui-thread] Posts "RiDurir_WM_QX_AUDIO_CUSTOM" (wParam 0, lParam 0) to the editor's native
    // window, at most once while the editor stays open.
    void NotifyHistoryActivity() override;
    // [ui-thread] The open editor's native window, or null when it closes (which lets the next
    // opening be told again).
    void SetEditorWindow(Win::HWND window) override;
    Win::HWND GetEditorWindow() const { return editorWindow_; }

    // ---- StateChunk::Instance ----
    DSP::DSPSetBase* GetStateDSPSet() override;
    // "Context State" is the instance context's own: written and read by it.
    Util::Dictionary WriteContextState() override;
    Util::Dictionary WriteDefaultContextState() override;
    void ReadContextState(const Util::Dictionary& state) override;
    void ReadDefaultContextState(const Util::Dictionary& state) override;
    uint32_t GetStateFormatVersion() override;
    int32_t GetStateIdentifier() override;
    bool KeepsSessionUUID() override;
    Util::QxUUID GetSessionUUID() override { return uuid_; }
    void SetSessionUUID(const Util::QxUUID& uuid) override { uuid_ = uuid; }
    bool WritesStillDefaultFlag() override;
    bool IsStillDefault() override { return PluginCore::IsStillDefault(); }

    // ---- latency ----
    // [any-thread, the index's] Works out the index's reportable latency and stores it; tells the host
    // (host selector 2) when `report` is set and the value changed. Indices above 1 store nothing.
    void UpdateLatency(uint32_t threadIndex, bool report) { transformLatency_.Update(threadIndex, report); }
    // [any-thread, the index's] Reports the index's latency when a report of it is pending.
    void FlushPendingLatency(uint32_t threadIndex) { transformLatency_.FlushPending(threadIndex); }
    // [ui-thread] The host parameters over the current transform, in place of the previous ones.
    void MakeHostParameters() { parameters_.Make(); }
    // [ui-thread] Freezes or releases the reported delay and keeps the choice in the settings.
    void SetFrozenSystemDelay(LatencyReporter::FrozenDelay delay)
    {
        transformLatency_.SetFrozenDelay(delay, *settings_);
    }
    // [ui-thread] Switches delay compensation and keeps the choice in the settings; acts on every
    // call, an unchanged flag included.
    void SetDelayCompensationEnabled(bool enabled) override
    {
        transformLatency_.SetCompensationEnabled(enabled, *settings_);
    }
    const LatencyReporter& GetLatencyReporter() const { return latency_; }

    // The instance's usage analytics; selector 6 flushes its queue.
    Analytics::AnalyticsManager& GetAnalytics() const override { return *analytics_; }

    // [ui-thread] The instance's idle work (deferred refreshes, the transform's and the DSP set's
    // idle work, a pending UI-side latency report); nothing before selector 5. The idle timer runs
    // it inside the UI critical section, so that it never overlaps a UI-thread selector.
    void IdleTick();

    // [ui-thread] The user's interface language from the settings ("Lang"); "en" for none or one
    // this product does not know.
    String GetLanguageCode() const;
    // [ui-thread] The product's folder in the user's application data, made when it is missing.
    FilePath GetUserDataFolder() const;
    // [ui-thread] Where the help document of the user's language is installed; the null path when
    // the product has none.
    FilePath GetHelpFilePath() const;

    // ---- what elements and the editor read while a block runs ----
    // [processing-thread] The auxiliary groups of the current sub-block; empty outside one.
    const AuxiliaryGroups& GetAuxiliaryGroups() const { return subBlocks_.GetAuxiliaryGroups(); }

    // The host's record as the element host's transport answers read it.
    static DSP::HostTransport ReadTransport(const HostProtocol::TransportBlock& record);

    // The allocation record (selector 2) and the block-size log of the buffer-size dialog.
    InstanceDiagnostics& GetDiagnostics() override { return diagnostics_; }

    // ---- UI::OptionsPlugin: what the host dialogs read and set ----
    bool IsDelayCompensationEnabled() const override { return latency_.IsCompensationEnabled(); }
    FrozenDelay GetFrozenDelay() const override;
    void SetFrozenDelay(FrozenDelay delay) override { SetFrozenSystemDelay({delay.samples, delay.frozen}); }
    uint32_t GetReportedLatency() const override { return latency_.Reported(HostProtocol::kUIThread); }
    uint32_t GetTotalSystemDelay() const override { return latency_.ElementSum(HostProtocol::kUIThread); }
    bool IsBlockSizeCaptureOn() const override { return diagnostics_.IsBlockSizeCaptureOn(); }
    void SetBlockSizeCapture(bool capture) override { diagnostics_.SetBlockSizeCapture(capture); }
    std::array<int32_t, kBlockSizeSlots> GetBlockSizeLog() const override { return diagnostics_.GetBlockSizeLog(); }
    void ClearBlockSizeLog() override { diagnostics_.ClearBlockSizeLog(); }
    // As the host delivered it, before the sub-blocks moved the position on.
    std::optional<DSP::HostTransport> GetLastBlockTransport() const override { return lastTransport_.Read(); }
    // [ui-thread] Host selector 17 on the UI thread's index; the host's answer is not needed.
    void RequestLowLatencyBuffers(bool on) override { SendHostFlag(true, on); }

    static constexpr const char* kDelayCompensationSetting = TransformLatency::kDelayCompensationSetting;
    static constexpr const char* kFrozenDelaySetting = TransformLatency::kFrozenDelaySetting;

protected:
    // [ui-thread] The main window that an opening puts in the parent: the factory's.
    virtual UI::MainPluginWindow* MakeMainWindow(
        Win::HWND parent, uint32_t firstValue, uint32_t secondValue,
        const std::shared_ptr<UI::MainPluginWindowNativeState>& nativeState) override;

private:
    // [the editor's thread, or any without an editor elsewhere] The end of selector 7.
    void FinishDestroy();

    // Stores a new rate and layout when they differ (or when forced) and rebuilds the transform
    // for them, under the processing and then the UI lock, keeping the state across.
    void Prepare(float sampleRate, int32_t channelConfig, bool force);
    bool IsCurrentFormat(float sampleRate, int32_t channelConfig) const;
    void ServiceBackground(DSP::DSPSetBase& set, uint32_t frames);
    void SaveRegistryParams() override;
    void LoadRegistryParams() override;
    // The transform rebuilt for a format; the format stays stored when it throws.
    void PrepareTransform(float sampleRate, int32_t channelConfig);
    // ---- PluginEditorSide ----
    String GetEditorFormatName() const override { return PluginCore::GetFormatName(); }
    bool EditorHostCanResize() override { return PluginCore::HostCanResizeWindow() != 0; }
    void EditorHostResize(int32_t width, int32_t height) override { PluginCore::HostResizeWindow(width, height); }
    Context::PelluxContextBase* GetEditorContext() override;
    const PluginDefinition& GetProductDefinition() const override { return Definition(); }
    Atomic::CriticalSection& GetUICriticalSection() const override { return *GetThreadController().GetUILock(); }
    const std::shared_ptr<UI::UIGuard>& GetUIGuard() const override { return uiGuard_; }
    const Trackable& GetEditorTracker() const override { return *this; }
    HostIdentity IdentifyHost() override;
    void AttachEditorCanvas(UI::Canvas& canvas) override;
    void DetachEditorCanvas() override;
    void AfterEditorClosed() override;
    int32_t SendParameterGroupNotice(HostProtocol::ParameterGroupNoticeBlock& notice) override;

    // The instance's analytics manager, over the product's analytics store.
    void MakeAnalytics();

    // Selector 1's events for an automatable parameter; none for another one.
    void SendParameterEventFor(ParameterEvent kind, DSP::Element* element, const String& paramName);

    Signal<> stopSignal_;
    bool trackAllocations_;
    std::atomic<bool> constructing_{true};
    bool ready_ = false;
    // Serialises the idle work (and later the editor's timer ticks) with the UI-thread selectors:
    // its lock is the UI critical section.
    std::shared_ptr<UI::UIGuard> uiGuard_;
    // The instance's idle timer (IdleTick): a plain window timer of the creating thread.
    std::unique_ptr<UI::SimpleTimer> idleTimer_;
    // Latency notifications are ignored while the transform is prepared or replaced.
    std::atomic<bool> preparingTransform_{false};
    // Parameter notifications to the host stay quiet while a re-preparation restores the state.
    std::atomic<bool> handover_{false};
    std::atomic<bool> paramRefreshRequested_{false};
    Util::TaskQueue taskQueue_{false};
    // Kept with the state only by a product that names its sessions.
    Util::QxUUID uuid_ = Util::QxUUID::Create();

    float sampleRate_;
    int32_t channelConfig_;
    unsigned channelCount_;

    InstanceDiagnostics diagnostics_;
    SharedBlockTransport lastTransport_;

    // Made before the settings store and the transform; the destructor deletes it before both,
    // since it keeps pointers to them from selector 5 on.
    std::unique_ptr<Context::ContextBase> context_;
    std::unique_ptr<Util::ConfigFile> settings_;
    std::shared_ptr<Analytics::AnalyticsManager> analytics_;
    // Times every processing call, with the transform's own profiler timing each sub-block within;
    // both idle, at one flag test per block, unless logging or dropout alerts are on.
    std::unique_ptr<DSP::PerformanceProfiler> profiler_;
    LatencyReporter latency_;
    TransformLatency transformLatency_{*this, latency_};
    BackgroundCursor background_;
    SubBlockCutter subBlocks_;

    StateChunk stateChunk_{*this};
    // Made by the factory while the instance is built; goes before everything above.
    std::unique_ptr<DSP::TransformBase> transform_;
    // Over the transform: made with it, gone before it.
    PluginParameters parameters_{*this};
    // The editor's native window while it is open; history activity was posted to it.
    Win::HWND editorWindow_ = nullptr;
    bool historyActivityPosted_ = false;

    std::unique_ptr<UI::FileChangeChecker> fileWatcher_;
    // The editor and its canvas; goes before everything above.
    PluginEditorHost editorHost_{*this};
};
