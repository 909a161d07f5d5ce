#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "lv2/PortLayout.h"
#include "host/ArgumentBlock.h"
#include "host/HostSide.h"
#include "host/PluginInstance.h"
#include "host/ProcessCall.h"

namespace Host {
class PluginLibrary;
}

// The LV2 plug-in: one instance of the product library, driven through its exported entry as
// any host of ours drives it, behind LV2's ports, state and editor.
namespace Lv2Bridge {

// What the host tells at instantiation, read from its features by the plug-in's entry.
struct HostFeatures {
    // The largest block the host announced (bufsz:maxBlockLength); 0 when it announced none.
    uint32_t maxBlockLength = 0;
    // Where warnings go (the host's log:log when offered, else the standard error).
    std::function<void(const std::string&)> warn;
    // Where trace messages go (the host's log:Trace); empty without a log.
    std::function<void(const std::string&)> trace;
    // [audio-class] Asks the host's worker for a call of Adapter::Work on its own thread
    // (worker:schedule); false, or empty, when the host cannot.
    std::function<bool()> scheduleWork;
};

class Adapter {
public:
    // Lowest and highest sample rate the plug-in takes.
    static constexpr double kLowestRate = 8000.0;
    static constexpr double kHighestRate = 384000.0;
    // Frames of each call into the library when the host announced no largest block.
    static constexpr uint32_t kDefaultSlice = 4096;

    // [instantiation] The instance at `sampleRate`, with its rate and stereo layout set; null with
    // `error` set (one line) when the library refuses it or the rate is outside the plug-in's.
    static std::unique_ptr<Adapter> Create(const Host::PluginLibrary& library, double sampleRate, HostFeatures features,
                                           std::string& error);
    ~Adapter();
    Adapter(const Adapter&) = delete;
    Adapter& operator=(const Adapter&) = delete;

    // [audio-class] LV2's connect_port: a port out of range is ignored.
    void Connect(uint32_t port, void* data);
    // [instantiation] Starts the instance, or stops it; activating again starts from silence.
    void Activate();
    void Deactivate();
    // [audio-class] Any number of frames: the control ports that changed go to the library,
    // then the audio, in slices of the largest announced block; the latency port follows the
    // library's report. Allocates nothing and waits for no lock.
    void Run(uint32_t frames);

    // [instantiation or a thread of the host's, beside run()] The state chunk of the instance;
    // false when the library gives none. The ports' values that the processing side took first
    // reach the side the chunk is made from, as the editor's idle pass would bring them.
    bool SaveChunk(std::vector<uint8_t>& chunk);
    // [instantiation] Applies a saved chunk; a chunk that the library refuses leaves the
    // instance at its defaults (the ports' last values taken as the defaults' too), says so
    // through the warning, and answers false.
    bool RestoreChunk(const std::vector<uint8_t>& chunk);

    // [the host's worker thread] What the editor's idle pass would do for changes of the control
    // ports, which no LV2 host without our editor runs: the editor's side of each changed
    // parameter is set to the port's value, so that what follows from that side (the bypass of
    // every element behind "Global Bypass") happens. Each control value that arrived since is told
    // to the host's trace log ("control width = 50").
    void Work();

    const std::vector<ControlPort>& Ports() const { return ports_; }
    const Host::PluginInstance& Instance() const { return *instance_; }
    Host::HostSide& Side() { return host_; }
    // [any-thread] The latency the latency port shows, in frames.
    uint32_t Latency() const { return latency_.load(std::memory_order_relaxed); }

private:
    Adapter(const Host::PluginLibrary& library, HostFeatures features);
    // The control ports that changed since they were last sent, through the thread index's side.
    void ApplyControls(uint32_t threadIndex);
    // [instantiation] The value the control port's change last sent, for every port, set from the
    // library's current values.
    void ReadAppliedValues();
    // [not the audio thread] Sets the editor's side of every parameter whose value differs from
    // its port's last value; the processing side gets the port's value again at the next block,
    // so that a change run() made meanwhile is not undone by an older one.
    void SyncEditorSide();

    const Host::PluginLibrary& library_;
    HostFeatures features_;
    Host::HostSide host_{Host::HostSide::Unrecorded{}};
    std::unique_ptr<Host::PluginInstance> instance_;
    std::unique_ptr<Host::ProcessCall> call_;
    std::vector<ControlPort> ports_;
    // Per control port: its buffer, and the value last sent to the library.
    std::vector<const float*> controls_;
    std::unique_ptr<std::atomic<float>[]> applied_;
    // Per control port: send its value again at the next block (the editor's side was set to it).
    std::unique_ptr<std::atomic<bool>[]> resend_;
    const float* inputs_[2] = {nullptr, nullptr};
    float* outputs_[2] = {nullptr, nullptr};
    float* latencyPort_ = nullptr;
    std::vector<uint8_t> defaultChunk_;
    uint32_t version_ = 0;
    uint32_t slice_ = kDefaultSlice;
    int64_t position_ = 0;
    std::atomic<uint32_t> latency_{0};
    bool active_ = false;
    // [worker] The control values last told to the host's trace log.
    std::vector<float> traced_;
    // A worker call is asked for and not yet done.
    std::atomic<bool> workPending_{false};
    // [not the audio thread] Held by the worker's call, a save and a restore: a host may save on
    // its own thread while the worker runs, and a worker's change between the chunk's size and the
    // chunk itself would make the chunk no longer fit.
    std::mutex editorSide_;
};

}  // namespace Lv2Bridge
