#pragma once

#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/log/log.h>
#include <lv2/options/options.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>
#include <lv2/worker/worker.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>
#include <vector>

// A small LV2 host over lilv, as the tests play one: it finds the bundle of this build through
// LV2_PATH, offers a URID map, a log that keeps what it is told, and the largest block.
namespace Lv2Test {

inline constexpr const char* kUri = "urn:tavrion:pellux-imager-2";
// The ports' indices, as the bundle's description gives them.
enum Port : uint32_t { kInL, kInR, kOutL, kOutR, kLatency, kEnabled, kStereoize, kStereoizeAmount, kWidth, kPortCount };

class Features {
public:
    // Without the worker the plug-in sets the controls' changes on the audio thread, as in a
    // host that offers none (lv2apply).
    explicit Features(int32_t maxBlock = 4096, bool worker = true) : maxBlock_(maxBlock)
    {
        map_ = {this, &Features::Map};
        unmap_ = {this, &Features::Unmap};
        log_ = {this, &Features::Printf, &Features::VPrintf};
        options_[0] = {LV2_OPTIONS_INSTANCE,     0,         Map(this, LV2_BUF_SIZE__maxBlockLength), sizeof(int32_t),
                       Map(this, LV2_ATOM__Int), &maxBlock_};
        options_[1] = {LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr};
        features_[0] = {LV2_URID__map, &map_};
        features_[1] = {LV2_URID__unmap, &unmap_};
        features_[2] = {LV2_LOG__log, &log_};
        features_[3] = {LV2_OPTIONS__options, options_};
        features_[4] = {LV2_BUF_SIZE__boundedBlockLength, nullptr};
        schedule_ = {this, &Features::Schedule};
        features_[5] = {LV2_WORKER__schedule, &schedule_};
        const int count = worker ? 6 : 5;
        for (int i = 0; i < count; ++i)
            list_[i] = &features_[i];
        list_[count] = nullptr;
    }
    Features(const Features&) = delete;
    Features& operator=(const Features&) = delete;

    const LV2_Feature* const* List() const { return list_; }
    LV2_URID_Map* UridMap() { return &map_; }
    LV2_URID_Unmap* UridUnmap() { return &unmap_; }
    std::string Logged()
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        return logged_;
    }
    LV2_URID Urid(const char* uri) { return Map(this, uri); }
    // Work the plug-in asked for since the last call; the host runs it between blocks.
    bool TakeWork() { return scheduled_.exchange(0) != 0; }

private:
    static LV2_Worker_Status Schedule(LV2_Worker_Schedule_Handle handle, uint32_t, const void*)
    {
        static_cast<Features*>(handle)->scheduled_.fetch_add(1);
        return LV2_WORKER_SUCCESS;
    }
    static LV2_URID Map(LV2_URID_Map_Handle handle, const char* uri)
    {
        auto* self = static_cast<Features*>(handle);
        const std::lock_guard<std::mutex> lock(self->mutex_);
        auto [it, added] = self->ids_.try_emplace(uri, static_cast<LV2_URID>(self->ids_.size() + 1));
        if (added)
            self->uris_.push_back(uri);
        return it->second;
    }
    static const char* Unmap(LV2_URID_Unmap_Handle handle, LV2_URID urid)
    {
        auto* self = static_cast<Features*>(handle);
        const std::lock_guard<std::mutex> lock(self->mutex_);
        return urid >= 1 && urid <= self->uris_.size() ? self->uris_[urid - 1].c_str() : nullptr;
    }
    static int VPrintf(LV2_Log_Handle handle, LV2_URID, const char* format, va_list arguments)
    {
        auto* self = static_cast<Features*>(handle);
        char text[1024];
        const int n = std::vsnprintf(text, sizeof text, format, arguments);
        const std::lock_guard<std::mutex> lock(self->mutex_);
        self->logged_ += text;
        return n;
    }
    static int Printf(LV2_Log_Handle handle, LV2_URID type, const char* format, ...)
    {
        va_list arguments;
        va_start(arguments, format);
        const int n = VPrintf(handle, type, format, arguments);
        va_end(arguments);
        return n;
    }

    std::mutex mutex_;
    std::map<std::string, LV2_URID> ids_;
    std::vector<std::string> uris_;
    std::string logged_;
    int32_t maxBlock_;
    LV2_URID_Map map_{};
    LV2_URID_Unmap unmap_{};
    LV2_Log_Log log_{};
    LV2_Options_Option options_[2]{};
    LV2_Worker_Schedule schedule_{};
    std::atomic<int> scheduled_{0};
    LV2_Feature features_[6]{};
    const LV2_Feature* list_[7]{};
};

// The world of every LV2 bundle on LV2_PATH, pointed at this build's bundle folder.
class World {
public:
    World()
    {
        setenv("LV2_PATH", QX_LV2_PATH, 1);
        world_ = lilv_world_new();
        lilv_world_load_all(world_);
        LilvNode* uri = lilv_new_uri(world_, kUri);
        plugin_ = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(world_), uri);
        lilv_node_free(uri);
    }
    ~World() { lilv_world_free(world_); }
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    LilvWorld* Get() const { return world_; }
    const LilvPlugin* Plugin() const { return plugin_; }

private:
    LilvWorld* world_ = nullptr;
    const LilvPlugin* plugin_ = nullptr;
};

// One instance with its ports connected to buffers of the largest block and control values.
class Instance {
public:
    Instance(const World& world, Features& features, double rate, uint32_t largestBlock = 65536)
        : features_(features), left_(largestBlock), right_(largestBlock), outLeft_(largestBlock),
          outRight_(largestBlock)
    {
        instance_ = lilv_plugin_instantiate(world.Plugin(), rate, features.List());
        if (instance_ == nullptr)
            return;
        lilv_instance_connect_port(instance_, kInL, left_.data());
        lilv_instance_connect_port(instance_, kInR, right_.data());
        lilv_instance_connect_port(instance_, kOutL, outLeft_.data());
        lilv_instance_connect_port(instance_, kOutR, outRight_.data());
        for (uint32_t p = kLatency; p < kPortCount; ++p)
            lilv_instance_connect_port(instance_, p, &controls_[p]);
        controls_[kEnabled] = 1.0f;
        controls_[kStereoizeAmount] = 6.0f;
    }
    ~Instance()
    {
        if (instance_ != nullptr) {
            if (active_)
                lilv_instance_deactivate(instance_);
            lilv_instance_free(instance_);
        }
    }
    // After the controls' first values, as a host activates before it plays.
    void Activate()
    {
        lilv_instance_activate(instance_);
        active_ = true;
    }
    Instance(const Instance&) = delete;
    Instance& operator=(const Instance&) = delete;

    bool Valid() const { return instance_ != nullptr; }
    LilvInstance* Get() const { return instance_; }
    float& Control(Port port) { return controls_[port]; }

    // [processing-thread] The frames from `from` on through the plug-in in one run() call, the
    // result appended to the outputs; then Work(). RunBlock alone allocates nothing once the
    // outputs have room.
    void Run(const std::vector<float>& left, const std::vector<float>& right, size_t from, uint32_t frames,
             std::vector<float>& outLeft, std::vector<float>& outRight)
    {
        RunBlock(left, right, from, frames, outLeft, outRight);
        Work();
    }
    void RunBlock(const std::vector<float>& left, const std::vector<float>& right, size_t from, uint32_t frames,
                  std::vector<float>& outLeft, std::vector<float>& outRight)
    {
        std::copy(left.begin() + static_cast<std::ptrdiff_t>(from),
                  left.begin() + static_cast<std::ptrdiff_t>(from + frames), left_.begin());
        std::copy(right.begin() + static_cast<std::ptrdiff_t>(from),
                  right.begin() + static_cast<std::ptrdiff_t>(from + frames), right_.begin());
        lilv_instance_run(instance_, frames);
        outLeft.insert(outLeft.end(), outLeft_.begin(), outLeft_.begin() + frames);
        outRight.insert(outRight.end(), outRight_.begin(), outRight_.begin() + frames);
    }
    // The work the plug-in asked for, as a host's worker runs it between blocks.
    void Work()
    {
        if (features_.TakeWork()) {
            const auto* worker = static_cast<const LV2_Worker_Interface*>(
                lilv_instance_get_extension_data(instance_, LV2_WORKER__interface));
            worker->work(lilv_instance_get_handle(instance_), nullptr, nullptr, 0, nullptr);
        }
    }

private:
    Features& features_;
    LilvInstance* instance_ = nullptr;
    std::vector<float> left_, right_, outLeft_, outRight_;
    float controls_[kPortCount] = {};
    bool active_ = false;
};

}  // namespace Lv2Test
