// A stand-in plug-in library for the command-line host's tests: a stereo delay of a fixed number
// of frames that reports its latency as the real library does, so that the host's latency
// compensation can be seen to line output up with input. It also checks what a host owes it: a
// transport position that follows the blocks, and timers and window messages that run on the thread
// that created the instance. Settings come from the environment, read when an instance is created:
//   QX_TEST_DELAY   frames of delay (default 0)
//   QX_TEST_REPORT  "callback" (host callback 2 from selector 17, the default) or "query" (only
//                   selector 18 tells)
//   QX_TEST_FAIL_AT selector 23 answers 9 from this block on (counted from 0)
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/win/Timer.h"
#include "platform/win/Window.h"
#include "protocol/HostProtocol.h"

namespace {

using namespace HostProtocol;
using enum HostProtocol::Selector;

constexpr int32_t kFailed = 9;

struct Instance {
    HostCallback callback = nullptr;
    void* handle = nullptr;
    uint32_t delay = 0;
    bool reportByCallback = true;
    long failAt = -1;
    long blocks = 0;
    std::vector<float> history[2];
    size_t cursor = 0;
    double expectedPosition = 0.0;
    uint32_t timer = 0;
    int ticks = 0;
    // A hidden window, as the real library's timers have: a message posted to it at selector 5
    // must have been handled by selector 6.
    Win::HWND window = nullptr;
    int handled = 0;
};

Win::LRESULT WindowProc(Win::HWND window, uint32_t message, Win::WPARAM wParam, Win::LPARAM lParam)
{
    if (message != Win::WM_USER)
        return Win::DefWindowProcW(window, message, wParam, lParam);
    if (auto* instance = reinterpret_cast<Instance*>(Win::GetWindowLongPtrW(window, Win::GWLP_USERDATA)))
        ++instance->handled;
    return 0;
}

Win::HWND MakeWindow(Instance& instance)
{
    constexpr const char* kClass = "QxDelayingPluginWindow";
    Win::WNDCLASSEXA info;
    if (!Win::GetClassInfoExA(Win::GetModuleHandleA(nullptr), kClass, &info)) {
        info = Win::WNDCLASSEXA{};
        info.cbSize = sizeof info;
        info.lpfnWndProc = &WindowProc;
        info.hInstance = Win::GetModuleHandleA(nullptr);
        info.lpszClassName = kClass;
        Win::RegisterClassExA(info);
    }
    Win::HWND window = Win::CreateWindowExW(0, kClass, nullptr, 0, 0, 0, 0, 0, Win::HWND_MESSAGE,
                                            Win::GetModuleHandleA(nullptr), nullptr);
    Win::SetWindowLongPtrW(window, Win::GWLP_USERDATA, reinterpret_cast<intptr_t>(&instance));
    Win::PostMessageW(window, Win::WM_USER, 0, 0);
    return window;
}

void DestroyWindow(Instance& instance)
{
    if (instance.window != nullptr)
        Win::DestroyWindow(instance.window);
    instance.window = nullptr;
}

uint32_t EnvironmentNumber(const char* name, uint32_t fallback)
{
    const char* text = std::getenv(name);
    return text != nullptr ? static_cast<uint32_t>(std::strtoul(text, nullptr, 10)) : fallback;
}

template <typename T>
T Read(const void* block, size_t offset)
{
    T value;
    std::memcpy(&value, static_cast<const uint8_t*>(block) + offset, sizeof value);
    return value;
}

int32_t CreateInstance(void* block)
{
    auto* instance = new Instance;
    instance->callback = Read<HostCallback>(block, offsetof(CreateBlock, hostCallback));
    instance->handle = Read<void*>(block, offsetof(CreateBlock, hostHandle));
    instance->delay = EnvironmentNumber("QX_TEST_DELAY", 0);
    const char* report = std::getenv("QX_TEST_REPORT");
    instance->reportByCallback = report == nullptr || std::string(report) != "query";
    if (std::getenv("QX_TEST_FAIL_AT") != nullptr)
        instance->failAt = static_cast<long>(EnvironmentNumber("QX_TEST_FAIL_AT", 0));
    for (auto& channel : instance->history)
        channel.assign(instance->delay, 0.0f);
    *Read<void**>(block, offsetof(CreateBlock, instanceOut)) = instance;
    return 0;
}

int32_t Process(Instance& instance, void* block)
{
    const uint32_t frames = Read<uint32_t>(block, offsetof(ProcessBlockArgs, frameCount));
    if (frames == 0)
        return 0;
    if (instance.failAt >= 0 && instance.blocks >= instance.failAt)
        return kFailed;
    ++instance.blocks;
    auto** channels = Read<float**>(block, offsetof(ProcessBlockArgs, channels));
    const void* transport = Read<const void*>(block, offsetof(ProcessBlockArgs, transport));
    if (channels == nullptr || transport == nullptr ||
        Read<int32_t>(transport, offsetof(TransportBlock, samplePositionValid)) == 0 ||
        Read<double>(transport, offsetof(TransportBlock, samplePosition)) != instance.expectedPosition)
        return kFailed;
    instance.expectedPosition += frames;
    if (instance.delay == 0)
        return 0;
    for (uint32_t i = 0; i < frames; ++i) {
        for (int c = 0; c < 2; ++c) {
            float& slot = instance.history[c][instance.cursor];
            const float delayed = slot;
            slot = channels[c][i];
            channels[c][i] = delayed;
        }
        instance.cursor = (instance.cursor + 1) % instance.delay;
    }
    return 0;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int32_t PluginCoreCallback(int32_t magic, uint32_t selector,
                                                                             uint32_t threadIndex, void* plugin,
                                                                             void* block)
{
    if (magic != kMagic)
        return kWrongMagic;
    if (selector == ToNumber(Create))
        return block != nullptr ? CreateInstance(block) : kNullBlock;
    if (plugin == nullptr)
        return kNullInstance;
    auto& instance = *static_cast<Instance*>(plugin);
    switch (static_cast<Selector>(selector)) {
    case Initialize:
        // Due at every pump, so that even a short run sees it tick before it stops.
        instance.timer = Win::SetTimer(0, [&instance] { ++instance.ticks; });
        instance.window = MakeWindow(instance);
        return 0;
    case Uninitialize:
        // The host pumps the queue of the thread that created the instance while the processing
        // thread runs.
        Win::KillTimer(instance.timer);
        DestroyWindow(instance);
        return instance.ticks > 0 && instance.handled > 0 ? 0 : kFailed;
    case Destroy:
        Win::KillTimer(instance.timer);
        DestroyWindow(instance);
        delete &instance;
        return 0;
    case SetSampleRateAndLayout:
        if (instance.reportByCallback && instance.callback != nullptr) {
            uint32_t samples = instance.delay;
            instance.callback(kMagic, kHostSetLatency, kProcessingThread, instance.handle, &samples);
        }
        return 0;
    case GetLatency: {
        const uint32_t samples = threadIndex < Util::kHostThreadCount ? instance.delay : 0;
        std::memcpy(block, &samples, sizeof samples);
        return 0;
    }
    case ProcessBlock:
        return threadIndex == kProcessingThread ? Process(instance, block) : kThreadNotAllowed;
    default:
        return kOutOfRange;
    }
}
