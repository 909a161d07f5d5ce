#include "lv2/Adapter.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>

#include "QxBase/Util/ThreadRoles.h"
#include "host/ParameterAccess.h"
#include "host/PluginLibrary.h"
#include "host/ProductDescription.h"
#include "host/StateChunkAccess.h"
#include "protocol/HostProtocol.h"

namespace Lv2Bridge {

namespace {

using Util::kProcessingThread;
using Util::kUIThread;

using HostProtocol::kChannelStereo;
using HostProtocol::SampleRateAndLayoutBlock;
using HostProtocol::WordBlock;
using enum HostProtocol::Selector;

}  // namespace

Adapter::Adapter(const Host::PluginLibrary& library, HostFeatures features)
    : library_(library), features_(std::move(features))
{
    if (!features_.warn)
        features_.warn = [](const std::string&) {};
}

Adapter::~Adapter()
{
    if (active_)
        Deactivate();
    instance_.reset();
}

std::unique_ptr<Adapter> Adapter::Create(const Host::PluginLibrary& library, double sampleRate, HostFeatures features,
                                         std::string& error)
{
    if (!(sampleRate >= kLowestRate && sampleRate <= kHighestRate)) {
        error = "the sample rate " + std::to_string(sampleRate) + " Hz is outside the plug-in's 8 to 384 kHz";
        return nullptr;
    }
    std::unique_ptr<Adapter> adapter(new Adapter(library, std::move(features)));
    Host::CreateSettings settings;
    settings.hostText = "LV2 host";
    settings.sampleRate = static_cast<float>(sampleRate);
    settings.channelConfig = kChannelStereo;
    adapter->instance_ = std::make_unique<Host::PluginInstance>(library, adapter->host_, settings);
    if (adapter->instance_->CreateResult() != 0) {
        error = "the library refused the instance (code " + std::to_string(adapter->instance_->CreateResult()) + ")";
        adapter->instance_.reset();
        return nullptr;
    }
    Host::ArgumentBlock layout(sizeof(SampleRateAndLayoutBlock));
    layout.Put<float>(offsetof(SampleRateAndLayoutBlock, sampleRate), static_cast<float>(sampleRate));
    layout.Put<int32_t>(offsetof(SampleRateAndLayoutBlock, channelConfig), kChannelStereo);
    if (const int32_t result = adapter->instance_->Call(SetSampleRateAndLayout, kUIThread, layout.Data());
        result != 0) {
        error = "the library refused the sample rate " + std::to_string(sampleRate) + " Hz (code " +
                std::to_string(result) + ")";
        return nullptr;
    }

    std::vector<Host::ParameterInfo> parameters;
    const Host::ParameterAccess access(*adapter->instance_, Host::ParameterList::kAutomatable);
    if (const int32_t result = access.Describe(parameters); result != 0) {
        error = "the library describes no host parameters (code " + std::to_string(result) + ")";
        return nullptr;
    }
    adapter->ports_ = ControlPorts(parameters);
    adapter->controls_.assign(adapter->ports_.size(), nullptr);
    adapter->applied_ = std::make_unique<std::atomic<float>[]>(adapter->ports_.size());
    adapter->resend_ = std::make_unique<std::atomic<bool>[]>(adapter->ports_.size());
    adapter->ReadAppliedValues();
    for (size_t i = 0; i < adapter->ports_.size(); ++i)
        adapter->traced_.push_back(adapter->applied_[i].load());

    // The defaults, for a restore that the library refuses.
    bool failed = false;
    const Host::StateChunkAccess chunks(*adapter->instance_);
    if (chunks.Get(adapter->defaultChunk_, failed) != 0 || failed)
        adapter->defaultChunk_.clear();
    Host::ArgumentBlock record(Host::ProductDescription::kRecordSize);
    if (Host::DescribeInto(library, {}, settings.formatKind, record) == 0)
        adapter->version_ = static_cast<uint32_t>(Host::ProductDescription::FromRecord(record).versionNumber);

    adapter->call_ = std::make_unique<Host::ProcessCall>();
    if (adapter->features_.maxBlockLength > 0)
        adapter->slice_ = adapter->features_.maxBlockLength;
    return adapter;
}

void Adapter::ReadAppliedValues()
{
    const Host::ParameterAccess access(*instance_, Host::ParameterList::kAutomatable);
    for (size_t i = 0; i < ports_.size(); ++i) {
        float value = 0.0f;
        applied_[i].store(access.Get(kUIThread, ports_[i].parameter, value) == 0 ? ports_[i].PortValue(value)
                                                                                 : ports_[i].defaultValue);
    }
}

void Adapter::Connect(uint32_t port, void* data)
{
    switch (port) {
    case kInLeft:
    case kInRight:
        inputs_[port - kInLeft] = static_cast<const float*>(data);
        return;
    case kOutLeft:
    case kOutRight:
        outputs_[port - kOutLeft] = static_cast<float*>(data);
        return;
    case kLatency:
        latencyPort_ = static_cast<float*>(data);
        return;
    default:
        if (port >= kFirstControl && port - kFirstControl < controls_.size())
            controls_[port - kFirstControl] = static_cast<const float*>(data);
        return;
    }
}

void Adapter::Activate()
{
    if (active_)
        return;
    Host::ArgumentBlock words(16);
    if (instance_->Call(Initialize, kUIThread, words.Data()) != 0)
        features_.warn("starting the instance failed; it passes silence");
    // What earlier blocks left in delays and filters goes, as after a transport jump. The host
    // runs no block meanwhile, so the processing side's call is safe here.
    instance_->Call(ResetProcessing, kProcessingThread, nullptr);
    // The ports' values as the host set them before the first block count from the start, as a
    // host's settings before it plays do: no ramp from the defaults.
    ApplyControls(kUIThread);
    Host::ArgumentBlock query(8);
    if (instance_->Call(GetLatency, kUIThread, query.Data()) == 0)
        latency_.store(query.Get<uint32_t>(offsetof(WordBlock, value)), std::memory_order_relaxed);
    position_ = 0;
    active_ = true;
}

void Adapter::Deactivate()
{
    if (!active_)
        return;
    Host::ArgumentBlock words(16);
    instance_->Call(Uninitialize, kUIThread, words.Data());
    active_ = false;
}

void Adapter::ApplyControls(uint32_t threadIndex)
{
    const Host::ParameterAccess access(*instance_, Host::ParameterList::kAutomatable);
    const bool worker = threadIndex == kProcessingThread && static_cast<bool>(features_.scheduleWork);
    bool changed = false;
    for (size_t i = 0; i < ports_.size(); ++i) {
        if (controls_[i] == nullptr)
            continue;
        const float value = *controls_[i];
        const float last = applied_[i].load(std::memory_order_relaxed);
        // Equal values, and a NaN that stays NaN, send nothing.
        const bool same = value == last || (std::isnan(value) && std::isnan(last));
        if (resend_[i].exchange(false, std::memory_order_relaxed) == false && same)
            continue;
        applied_[i].store(value, std::memory_order_relaxed);
        // With the host's worker the change goes through the editor's side, from the worker's
        // thread: a setting on the processing side reaches the editor's side (what the state
        // chunk and the editor read) only at the editor's idle pass, which no LV2 host without
        // our editor runs. Without a worker it is set here, on the processing side.
        if (!worker)
            access.Set(threadIndex, ports_[i].parameter, ports_[i].ParameterValue(value));
        changed = true;
    }
    if (changed && worker && !workPending_.exchange(true)) {
        if (!features_.scheduleWork())
            workPending_.store(false);
    }
}

void Adapter::Run(uint32_t frames)
{
    if (outputs_[0] == nullptr || outputs_[1] == nullptr || inputs_[0] == nullptr || inputs_[1] == nullptr) {
        return;
    }
    ApplyControls(kProcessingThread);
    // The library processes in place: the input goes to the output first, unless the host gave
    // one buffer for both.
    for (int c = 0; c < 2; ++c) {
        if (inputs_[c] != outputs_[c])
            std::memmove(outputs_[c], inputs_[c], sizeof(float) * frames);
    }
    for (uint32_t done = 0; done < frames;) {
        const uint32_t n = std::min(slice_, frames - done);
        float* channels[2] = {outputs_[0] + done, outputs_[1] + done};
        if (call_->Run(*instance_, n, channels, 2, position_) != 0) {
            // A block the library refuses is silence, never the input passed on unprocessed.
            std::fill(channels[0], channels[0] + n, 0.0f);
            std::fill(channels[1], channels[1] + n, 0.0f);
        }
        position_ += n;
        done += n;
    }
    if (const std::optional<uint32_t> reported = host_.ReportedLatency(kProcessingThread))
        latency_.store(*reported, std::memory_order_relaxed);
    if (latencyPort_ != nullptr)
        *latencyPort_ = static_cast<float>(latency_.load(std::memory_order_relaxed));
}

void Adapter::SyncEditorSide()
{
    const Host::ParameterAccess access(*instance_, Host::ParameterList::kAutomatable);
    for (size_t i = 0; i < ports_.size(); ++i) {
        const float wanted = ports_[i].ParameterValue(applied_[i].load(std::memory_order_relaxed));
        float current = 0.0f;
        if (access.Get(kUIThread, ports_[i].parameter, current) == 0 && current != wanted) {
            access.Set(kUIThread, ports_[i].parameter, wanted);
            resend_[i].store(true, std::memory_order_relaxed);
        }
    }
}

void Adapter::Work()
{
    const std::lock_guard editorSide(editorSide_);
    workPending_.store(false);
    SyncEditorSide();
    if (!features_.trace)
        return;
    for (size_t i = 0; i < ports_.size(); ++i) {
        const float value = applied_[i].load(std::memory_order_relaxed);
        if (value == traced_[i])
            continue;
        traced_[i] = value;
        char text[32];
        std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
        features_.trace("control " + ports_[i].symbol + " = " + text);
    }
}

bool Adapter::SaveChunk(std::vector<uint8_t>& chunk)
{
    const std::lock_guard editorSide(editorSide_);
    SyncEditorSide();
    // The chunk's size is asked first: a change that run() makes meanwhile can make it larger
    // than the buffer then made for it, and the chunk is asked for again.
    constexpr int kAttempts = 4;
    const Host::StateChunkAccess chunks(*instance_);
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        bool failed = false;
        if (chunks.Get(chunk, failed) == 0 && !failed)
            return true;
    }
    return false;
}

bool Adapter::RestoreChunk(const std::vector<uint8_t>& chunk)
{
    const std::lock_guard editorSide(editorSide_);
    bool failed = false;
    const Host::StateChunkAccess chunks(*instance_);
    const int32_t result = chunks.Set(chunk, version_, failed);
    // The ports keep the values last sent: a host restores their values with the state, and one
    // that restores the state alone keeps what the chunk set until a port changes.
    if (result == 0 && !failed)
        return true;
    bool defaultFailed = true;
    if (!defaultChunk_.empty())
        chunks.Set(defaultChunk_, version_, defaultFailed);
    ReadAppliedValues();
    features_.warn("the saved state (" + std::to_string(chunk.size()) +
                   " bytes) is damaged or from another version; the instance is at its defaults" +
                   (defaultFailed ? " as far as the library restored them" : ""));
    return false;
}

}  // namespace Lv2Bridge
