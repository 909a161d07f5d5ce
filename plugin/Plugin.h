#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "QxBase/Atomic/CriticalSection.h"
#include "controller/Signal.h"
#include "controller/Trackable.h"
#include "dsp/chain/TransformHost.h"
#include "dsp/framework/ElementHostImpl.h"
#include "plugin/PluginCore.h"

namespace DSP {
class TransformBase;
}

// The product's instance: made by the create selector through the factory, destroyed by
// selector 7. It owns what one instance of the plug-in needs and answers the selector operations
// it serves; the rest keep the core's answers.
class Plugin : public PluginCore, public DSP::ElementHostImpl, public DSP::TransformHost, public Trackable {
public:
    // Handed to the wrapper beside the record's 8-byte entries.
    static constexpr int32_t kAllocationEntrySize = 200;
    static constexpr size_t kTrackedAllocationCapacity = 100000;

    // Codes of selector 41.
    static constexpr uint32_t kNoticeAcknowledge = 0x8070A002;
    static constexpr uint32_t kNoticeEditorText = 0x800523BC;

    // [any-thread] Runs on the wrapper's thread without the thread controller's locks. Throws
    // when the host cannot be asked for its name (no host callback).
    Plugin(HostProtocol::HostCallback callback, void* hostHandle, const String& hostText,
           const HostProtocol::HostInfoBlock& hostInfo, float sampleRate, int32_t channelConfig,
           bool trackAllocations);
    ~Plugin() override;

    // [any-thread] Adds an entry to the allocation record that selector 2 hands over.
    void RecordAllocation(uint64_t entry);

    // [ui-thread] Host selector 3; the host's answer.
    int32_t SendHostNotice();
    // [any-thread] Host selector 17 with the value byte, on thread index 1 when `onUIThread`.
    int32_t SendHostFlag(bool onUIThread, bool value);

    // ---- DSP::TransformHost ----
    float GetSampleRate() const override { return sampleRate_; }
    DSP::ChannelConfig GetChannelConfig() const override { return channelConfig_; }
    unsigned GetChannelCount() const override { return channelCount_; }
    DSP::ElementHost& GetElementHost() override { return *this; }
    uint32_t GetStateMessageId() const override;
    uint32_t GetStateSlotCount() const override;
    void SendHostFlag(bool value) override { SendHostFlag(false, value); }

    // ---- DSP::ElementHost: what only the instance answers ----
    void NotifyLatencyChanged(int) override {}
    Util::TaskQueue* GetTaskQueue() override { return nullptr; }
    bool IsEditorOpen() override { return false; }
    void BeginParamGesture(DSP::Element*, const String&) override {}
    void EndParamGesture(DSP::Element*, const String&) override {}
    void NotifyParamValueChanged(DSP::Element*, const String&) override {}

    DSP::TransformBase* GetTransform() const { return transform_.get(); }
    bool IsReady() const { return ready_; }
    bool IsConstructing() const { return constructing_.load(); }
    bool HasTransform() const { return transform_ != nullptr; }
    // Emitted when the host stops the instance (selector 6).
    const Signal<>& StopSignal() const { return stopSignal_; }

    void Initialize() override;
    void Uninitialize() override;
    int32_t GetAllocationLog(HostProtocol::AllocationLogBlock& block) override;
    void SetSampleRateAndLayout(uint32_t threadIndex, float sampleRate, int32_t channelConfig) override;
    int32_t HostNotification(uint32_t threadIndex, uint32_t code, uint32_t size, uint64_t data) override;
    int32_t DebugControl(void* args) override;

private:
    // Stores a new rate and layout when they differ (or when forced), under the processing and
    // then the UI lock.
    void Prepare(float sampleRate, int32_t channelConfig, bool force);

    Signal<> stopSignal_;
    bool trackAllocations_;
    std::atomic<bool> constructing_{true};
    bool ready_ = false;
    std::atomic<bool> suspended_{false};

    float sampleRate_;
    int32_t channelConfig_;
    unsigned channelCount_;

    // The allocation record of selector 2, under its own lock: entries go in from any thread.
    Atomic::CriticalSection allocationLock_{"Plugin Memory Allocs"};
    std::vector<uint64_t> allocationEntries_;
    int32_t allocationCounter_ = 0;
    uint64_t creationAddress_ = 0;
    uint64_t editorAddress_ = 0;

    // Made by the factory while the instance is built; last member, so it goes first.
    std::unique_ptr<DSP::TransformBase> transform_;
};
