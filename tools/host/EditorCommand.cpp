#include "tools/host/EditorCommand.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "QxBase/Util/ThreadRoles.h"
#include "host/ArgumentBlock.h"
#include "host/HostSide.h"
#include "host/PluginInstance.h"
#include "host/PluginLibrary.h"
#include "host/ProcessCall.h"
#include "platform/system/LazyLibrary.h"
#include "platform/win/DisplayBackend.h"
#include "platform/win/Timer.h"
#include "platform/win/Window.h"
#include "platform/win/WindowMessage.h"
#include "platform/win/X11Backend.h"
#include "protocol/HostProtocol.h"
#include "tools/host/CallFailures.h"
#include "tools/host/InstanceOptions.h"
#include "tools/host/SoundFile.h"
#include "tools/images/Figures.h"

namespace HostTool {

namespace {

using Util::kProcessingThread;
using Util::kUIThread;

constexpr uint32_t kBlockFrames = 512;
// The editor's size when it opens, in its points (the description record's editor size).
constexpr std::pair<int32_t, int32_t> kOpeningSize{720, 370};
// How long the headless editor runs its timers after the last block before its picture is taken:
// long enough for the meters' and the vectorscope's animations to show the signal.
constexpr auto kSettleTime = std::chrono::milliseconds(700);
constexpr const char* kWindowClass = "PelluxHostEditorWindow";
// The product badge's colour (the archive's "UI/png/branding/pellux-logo.png").
constexpr uint32_t kIconColor = 0x1BAED8;

using HostProtocol::EditorBlock;

// A stereo file in memory, as two channel buffers.
struct StereoSignal {
    std::vector<float> left;
    std::vector<float> right;
    uint32_t sampleRate = 48000;
};

bool ReadStereo(const std::string& path, StereoSignal& signal, std::ostream& err)
{
    std::unique_ptr<SoundFile> file = OpenStereoToRead(path, err);
    if (!file)
        return false;
    const SoundFile::Format format = file->GetFormat();
    std::vector<float> interleaved(static_cast<size_t>(format.frames) * 2);
    const int64_t read = file->Read(interleaved.data(), format.frames);
    if (read != format.frames) {
        err << "pellux-host: reading '" << path << "' failed after " << std::max<int64_t>(read, 0) << " frames\n";
        return false;
    }
    signal.sampleRate = format.sampleRate;
    signal.left.resize(static_cast<size_t>(read));
    signal.right.resize(static_cast<size_t>(read));
    for (size_t i = 0; i < signal.left.size(); ++i) {
        signal.left[i] = interleaved[2 * i];
        signal.right[i] = interleaved[2 * i + 1];
    }
    return true;
}

// Blocks of the signal through the instance, from `position` on, wrapping at its end.
class BlockFeeder {
public:
    explicit BlockFeeder(const StereoSignal& signal) : signal_(signal), left_(kBlockFrames), right_(kBlockFrames)
    {
        call_.Transport().SetState(Host::TransportRecord::kPlaying);
        call_.Transport().SetTempo(120.0);
        call_.Transport().SetTimeSignature(4, 4);
    }

    // [processing-thread] One block; false when the instance refused it.
    bool Next(const Host::PluginInstance& instance, bool wrap)
    {
        const size_t length = signal_.left.size();
        // In runs up to the file's end: wrapping starts it again, else zeros follow.
        uint32_t filled = 0;
        while (filled < kBlockFrames) {
            const size_t from = length > 0 ? next_ % length : 0;
            const bool inside = length > 0 && (wrap || next_ < length);
            const size_t run = std::min<size_t>(kBlockFrames - filled, inside ? length - from : kBlockFrames - filled);
            if (inside) {
                std::copy_n(signal_.left.begin() + static_cast<std::ptrdiff_t>(from), run, left_.begin() + filled);
                std::copy_n(signal_.right.begin() + static_cast<std::ptrdiff_t>(from), run, right_.begin() + filled);
            } else {
                std::fill_n(left_.begin() + filled, run, 0.0f);
                std::fill_n(right_.begin() + filled, run, 0.0f);
            }
            filled += static_cast<uint32_t>(run);
            next_ += run;
        }
        if (wrap && length > 0)
            next_ %= length;
        float* channels[2] = {left_.data(), right_.data()};
        const int32_t result = call_.Run(instance, kBlockFrames, channels, 2, position_);
        position_ += kBlockFrames;
        return result == 0;
    }
    bool Done() const { return next_ >= signal_.left.size(); }

private:
    const StereoSignal& signal_;
    std::vector<float> left_;
    std::vector<float> right_;
    Host::ProcessCall call_;
    size_t next_ = 0;
    int64_t position_ = 0;
};

int32_t EditorCall(const Host::PluginInstance& instance, Host::ArgumentBlock& block,
                   HostProtocol::EditorOperation operation)
{
    block.Put<uint32_t>(offsetof(EditorBlock, operation), operation);
    return instance.Call(HostProtocol::Selector::EditorCommand, kUIThread, block.Data());
}

// The size of a resize request held to the editor's limits (sub-operation 10), in its points.
std::pair<int32_t, int32_t> ClampedSize(const Host::PluginInstance& instance, int32_t width, int32_t height)
{
    Host::ArgumentBlock block(kEditorBlockSize);
    block.Put<int32_t>(offsetof(EditorBlock, width), width);
    block.Put<int32_t>(offsetof(EditorBlock, height), height);
    EditorCall(instance, block, HostProtocol::kEditorClampSize);
    return {block.Get<int32_t>(offsetof(EditorBlock, width)), block.Get<int32_t>(offsetof(EditorBlock, height))};
}

// ---- the window of `pellux-host editor` ----

// How often the program's display is read, while a loop of the library runs as well as while
// this program's own loop waits.
constexpr uint32_t kDisplayPollMs = 10;
// How late a timer may run so that timers due close together run in one pump: no later than the
// loop's former 5 ms sleeps let them run.
constexpr uint32_t kTimerSlackMs = 4;
// How long the loop waits at the most without a timer or a message.
constexpr uint32_t kLoopBoundMs = 50;

// What the top-level window's procedure shares with the loop.
struct WindowState {
    bool closed = false;
    std::optional<std::pair<int32_t, int32_t>> resized;
};
WindowState* g_window = nullptr;

Win::LRESULT EditorWindowProc(Win::HWND window, uint32_t message, Win::WPARAM wParam, Win::LPARAM lParam)
{
    switch (message) {
    case Win::WM_CLOSE:
        if (g_window != nullptr)
            g_window->closed = true;
        return 0;
    case Win::WM_SIZE:
        if (g_window != nullptr) {
            Win::RECT client{};
            if (Win::GetClientRect(window, &client))
                g_window->resized = std::make_pair(client.right - client.left, client.bottom - client.top);
        }
        return 0;
    default:
        return Win::DefWindowProcW(window, message, wParam, lParam);
    }
}

// The host window's XdndProxy points at the editor's window, so that files dropped anywhere on the
// host's window reach the embedded editor; the editor's window names itself, as XDND asks.
void SetDropProxy(Win::HWND topLevel)
{
    const Win::X11WindowId top = Win::X11WindowOf(topLevel);
    if (top == 0)
        return;
    Win::SyncX11Display();
    Win::WithX11Display([top](void* handle) {
        auto* display = static_cast<Display*>(handle);
        Window root = 0;
        Window parent = 0;
        Window* children = nullptr;
        unsigned count = 0;
        if (XQueryTree(display, top, &root, &parent, &children, &count) == 0 || count == 0) {
            if (children != nullptr)
                XFree(children);
            return;
        }
        Window editor = children[count - 1];
        XFree(children);
        const Atom proxy = XInternAtom(display, "XdndProxy", False);
        XChangeProperty(display, top, proxy, XA_WINDOW, 32, PropModeReplace, reinterpret_cast<unsigned char*>(&editor),
                        1);
        XChangeProperty(display, editor, proxy, XA_WINDOW, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(&editor), 1);
        XFlush(display);
    });
}

// The product's icon, drawn as the editor's header badge is, at the sizes a task bar and a
// switcher ask for: _NET_WM_ICON's list of width, height and rows of ARGB pixels, one long each.
std::vector<unsigned long> ProductIconList()
{
    std::vector<unsigned long> list;
    for (const int size : {16, 32, 48}) {
        ImageTool::ImageEntry entry;
        entry.path = "pellux-host icon";
        entry.width = size;
        entry.height = size;
        entry.figure = "badge";
        entry.color = kIconColor;
        const ImageTool::RgbaImage image = ImageTool::DrawFigure(entry, 1);
        list.push_back(static_cast<unsigned long>(image.width));
        list.push_back(static_cast<unsigned long>(image.height));
        for (size_t i = 0; i + 3 < image.rgba.size(); i += 4)
            list.push_back(static_cast<unsigned long>(image.rgba[i + 3]) << 24 |
                           static_cast<unsigned long>(image.rgba[i]) << 16 |
                           static_cast<unsigned long>(image.rgba[i + 1]) << 8 | image.rgba[i + 2]);
    }
    return list;
}

// Says whose the top-level window is, as ICCCM and EWMH ask: its class (a task bar groups by it),
// the process and the machine (a window manager can offer to end a program that hangs) and the
// icon. Only this window: the editor's own windows inside it are no top-level windows.
void SetWindowIdentity(Win::HWND topLevel)
{
    const Win::X11WindowId top = Win::X11WindowOf(topLevel);
    if (top == 0)
        return;
    const std::vector<unsigned long> icon = ProductIconList();
    Win::WithX11Display([top, &icon](void* handle) {
        auto* display = static_cast<Display*>(handle);
        char name[] = "pellux-host";
        char className[] = "Pellux-host";
        XClassHint hint{name, className};
        XSetClassHint(display, top, &hint);
        const unsigned long pid = static_cast<unsigned long>(getpid());
        XChangeProperty(display, top, XInternAtom(display, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&pid), 1);
        char host[256] = {};
        if (gethostname(host, sizeof host - 1) == 0 && host[0] != '\0') {
            char* list[] = {host};
            XTextProperty machine{};
            if (XStringListToTextProperty(list, 1, &machine) != 0) {
                XSetWMClientMachine(display, top, &machine);
                XFree(machine.value);
            }
        }
        XChangeProperty(display, top, XInternAtom(display, "_NET_WM_ICON", False), XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(icon.data()), static_cast<int>(icon.size()));
        XFlush(display);
    });
}

// The editor at the display scale, through the picture message that the headless picture uses.
// False when the editor refuses it.
bool ShowAtScale(const Host::PluginInstance& instance, int scale)
{
    if (scale == 1)
        return true;
    Host::ArgumentBlock query(kEditorBlockSize);
    EditorCall(instance, query, HostProtocol::kEditorGetHostWindow);
    const auto editorWindow =
        reinterpret_cast<Win::HWND>(static_cast<uintptr_t>(query.Get<uint64_t>(offsetof(EditorBlock, hostWindow))));
    const uint32_t pictureMessage = Win::RegisterWindowMessageA(HostProtocol::kPictureMessageName);
    return editorWindow != nullptr && Win::SendMessageW(editorWindow, pictureMessage, HostProtocol::kPictureScale,
                                                        static_cast<Win::LPARAM>(scale * 100)) == 1;
}

// The window's client area for an editor size in points (the protocol's unit) at the scale.
void SizeWindowFor(Win::HWND window, std::pair<int32_t, int32_t> points, int scale)
{
    Win::RECT outer{0, 0, points.first * scale, points.second * scale};
    Win::AdjustWindowRectEx(&outer, Win::WS_OVERLAPPEDWINDOW, false, 0);
    Win::SetWindowPos(window, nullptr, 0, 0, outer.right - outer.left, outer.bottom - outer.top,
                      Win::SWP_NOMOVE | Win::SWP_NOZORDER);
}

// A size of the window's client area, in pixels, as the editor's points at the scale: halves
// round up, as the editor rounds its frame's size from its window's.
int32_t PointsOf(int32_t pixels, int scale)
{
    return (pixels + scale / 2) / scale;
}

int RunWindow(const Host::PluginInstance& instance, Host::HostSide& host, const StereoSignal* signal, int scale,
              std::ostream& out, std::ostream& err)
{
    WindowState state;
    g_window = &state;
    struct Forget {
        ~Forget() { g_window = nullptr; }
    } forget;
    Win::EnsureWindowClass(kWindowClass, &EditorWindowProc);
    Win::RECT frame{0, 0, kOpeningSize.first, kOpeningSize.second};
    Win::AdjustWindowRectEx(&frame, Win::WS_OVERLAPPEDWINDOW, false, 0);
    const Win::HWND window = Win::CreateWindowExW(0, kWindowClass, u"Pellux Imager", Win::WS_OVERLAPPEDWINDOW, 0, 0,
                                                  frame.right - frame.left, frame.bottom - frame.top, nullptr,
                                                  Win::GetModuleHandleA(nullptr), nullptr);
    const Win::X11WindowId x11 = window != nullptr ? Win::X11WindowOf(window) : 0;
    if (x11 == 0) {
        err << "pellux-host: the editor's window could not be made on the display\n";
        if (window != nullptr)
            Win::DestroyWindow(window);
        return 1;
    }

    // Selector 11 resizes the window; the editor hears of it from the loop (sub-operation 9). Both
    // sizes are in the editor's points, the window's are those times the scale.
    std::mutex resizeLock;
    std::optional<std::pair<int32_t, int32_t>> requested;
    host.SetResizeListener([&](int32_t width, int32_t height) {
        const std::lock_guard<std::mutex> guard(resizeLock);
        requested = std::make_pair(width, height);
    });

    // The editor checks the parent on a display connection of its own: the server must have made
    // the window before its id is handed over.
    Win::SyncX11Display();
    Host::ArgumentBlock block(kEditorBlockSize);
    block.Put<uint64_t>(offsetof(EditorBlock, parentWindow), x11);
    if (const int32_t result = EditorCall(instance, block, HostProtocol::kEditorOpen); result != 0) {
        host.SetResizeListener({});
        Win::DestroyWindow(window);
        return CallFailed("opening the editor (selector 29)", result, err);
    }
    if (!ShowAtScale(instance, scale)) {
        err << "pellux-host: the editor cannot be shown at scale " << scale << "\n";
        host.SetResizeListener({});
        Host::ArgumentBlock close(kEditorBlockSize);
        EditorCall(instance, close, HostProtocol::kEditorClose);
        Win::DestroyWindow(window);
        return 1;
    }
    const auto takeRequest = [&] {
        const std::lock_guard<std::mutex> guard(resizeLock);
        std::optional<std::pair<int32_t, int32_t>> wanted;
        wanted.swap(requested);
        return wanted;
    };
    // The window maps at the editor's size: the one it asked for while it opened (a stored one),
    // else the one it opened at, at the scale.
    {
        const std::optional<std::pair<int32_t, int32_t>> wanted = takeRequest();
        SizeWindowFor(window, wanted ? ClampedSize(instance, wanted->first, wanted->second) : kOpeningSize, scale);
    }
    // Before the window is mapped, so that nothing that sees it mapped finds it without its proxy
    // or without its class and icon.
    SetDropProxy(window);
    SetWindowIdentity(window);
    Win::ShowWindow(window, Win::SW_SHOW);
    out << "editor open; close its window to end\n" << std::flush;

    // The library's modal loops (an inline entry, a message box) pump the process's timers, not
    // this program's copy of the display: through a timer, the window manager's close and the
    // rest of this window's events still arrive while one runs, as the library's do meanwhile.
    const uint32_t displayPoll = Win::SetTimer(kDisplayPollMs, &Win::PollDisplayBackend);
    struct StopPolling {
        uint32_t id;
        ~StopPolling() { Win::KillTimer(id); }
    } stopPolling{displayPoll};

    // With an input: the processing thread runs the file in a loop at its own rate.
    std::atomic<bool> stop{false};
    std::atomic<bool> failed{false};
    std::thread processing;
    if (signal != nullptr && !signal->left.empty()) {
        processing = std::thread([&] {
            BlockFeeder feeder(*signal);
            const auto period = std::chrono::duration<double>(static_cast<double>(kBlockFrames) / signal->sampleRate);
            auto due = std::chrono::steady_clock::now();
            while (!stop.load()) {
                if (!feeder.Next(instance, true)) {
                    failed.store(true);
                    return;
                }
                due += std::chrono::duration_cast<std::chrono::steady_clock::duration>(period);
                std::this_thread::sleep_until(due);
            }
        });
    }

    // A display that went away ends the editor as closing its window does, the processing thread
    // stopped and the instance told, but with an error: nothing is shown any more.
    while (!state.closed && !failed.load() && !Win::X11DisplayLost()) {
        Win::PumpMessages();
        if (const std::optional<std::pair<int32_t, int32_t>> wanted = takeRequest())
            SizeWindowFor(window, ClampedSize(instance, wanted->first, wanted->second), scale);
        if (state.resized) {
            Host::ArgumentBlock size(kEditorBlockSize);
            size.Put<int32_t>(offsetof(EditorBlock, width), PointsOf(state.resized->first, scale));
            size.Put<int32_t>(offsetof(EditorBlock, height), PointsOf(state.resized->second, scale));
            state.resized.reset();
            EditorCall(instance, size, HostProtocol::kEditorResize);
        }
        // Until the next timer (both displays are read by timers of their own), a message from
        // another thread, or the loop's own bound for the flags above.
        Win::WaitMessageOrTimer(kLoopBoundMs, kTimerSlackMs);
    }
    stop.store(true);
    if (processing.joinable())
        processing.join();
    host.SetResizeListener({});
    Host::ArgumentBlock close(kEditorBlockSize);
    EditorCall(instance, close, HostProtocol::kEditorClose);
    Win::DestroyWindow(window);
    Win::PumpMessages();
    if (failed.load()) {
        err << "pellux-host: processing a block (selector 23) failed\n";
        return 1;
    }
    if (!state.closed && Win::X11DisplayLost()) {
        err << "pellux-host: the connection to the display was lost\n";
        return 1;
    }
    return 0;
}

// ---- the headless picture ----

int RunPicture(const Host::PluginInstance& instance, const EditorOptions& options, const StereoSignal* signal,
               std::ostream& out, std::ostream& err)
{
    // The host's own window, headless, holds the editor as a host's window would: its client
    // area is the editor's at the scale.
    Win::EnsureWindowClass(kWindowClass, &Win::DefWindowProcW);
    const Win::HWND parent = Win::CreateWindowExW(
        0, kWindowClass, u"Pellux Imager", Win::WS_POPUP | Win::WS_VISIBLE, 0, 0, kOpeningSize.first * options.scale,
        kOpeningSize.second * options.scale, nullptr, Win::GetModuleHandleA(nullptr), nullptr);
    struct DestroyParent {
        Win::HWND window;
        ~DestroyParent()
        {
            if (window != nullptr)
                Win::DestroyWindow(window);
        }
    } destroyParent{parent};
    Host::ArgumentBlock block(kEditorBlockSize);
    block.Put<uint64_t>(offsetof(EditorBlock, parentWindow), reinterpret_cast<uintptr_t>(parent));
    if (const int32_t result = EditorCall(instance, block, HostProtocol::kEditorOpen); result != 0) {
        return CallFailed("opening the editor (selector 29)", result, err);
    }
    Host::ArgumentBlock query(kEditorBlockSize);
    EditorCall(instance, query, HostProtocol::kEditorGetHostWindow);
    const auto editorWindow =
        reinterpret_cast<Win::HWND>(static_cast<uintptr_t>(query.Get<uint64_t>(offsetof(EditorBlock, hostWindow))));
    const uint32_t pictureMessage = Win::RegisterWindowMessageA(HostProtocol::kPictureMessageName);
    int code = 0;
    if (editorWindow == nullptr || Win::SendMessageW(editorWindow, pictureMessage, HostProtocol::kPictureScale,
                                                     static_cast<Win::LPARAM>(options.scale * 100)) != 1) {
        err << "pellux-host: the editor cannot be shown at scale " << options.scale << "\n";
        code = 1;
    }

    if (code == 0) {
        // The blocks go through on this thread, as `process` sends them, with the editor's timers
        // running between them, at the file's own rate so that the meters move as they would.
        if (signal != nullptr) {
            BlockFeeder feeder(*signal);
            const auto period = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                std::chrono::duration<double>(static_cast<double>(kBlockFrames) / signal->sampleRate));
            auto due = std::chrono::steady_clock::now();
            while (!feeder.Done()) {
                if (!feeder.Next(instance, false)) {
                    err << "pellux-host: processing a block (selector 23) failed\n";
                    code = 1;
                    break;
                }
                due += period;
                do {
                    Win::PumpMessages();
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                } while (std::chrono::steady_clock::now() < due);
            }
        } else {
            const auto end = std::chrono::steady_clock::now() + kSettleTime;
            while (std::chrono::steady_clock::now() < end) {
                Win::PumpMessages();
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        }
    }
    if (code == 0 && Win::SendMessageW(editorWindow, pictureMessage, HostProtocol::kPictureWrite,
                                       reinterpret_cast<Win::LPARAM>(options.png.c_str())) != 1) {
        err << "pellux-host: cannot write '" << options.png << "'\n";
        code = 1;
    }
    Host::ArgumentBlock close(kEditorBlockSize);
    EditorCall(instance, close, HostProtocol::kEditorClose);
    Win::PumpMessages();
    if (code == 0)
        out << "wrote the editor at scale " << options.scale << " to '" << options.png << "'\n";
    return code;
}

}  // namespace

int EditorCommand(const Host::PluginLibrary& library, const EditorOptions& options, std::ostream& out,
                  std::ostream& err)
{
    const bool headless = !options.png.empty();
    // The program's X11, cairo and font libraries are opened at their first call: here, before any.
    if (std::string missing; !Platform::LazyLibrary::OpenAll(missing)) {
        err << "pellux-host: the editor cannot start: " << missing << "\n";
        return 2;
    }
    if (!headless && !Win::IsX11BackendOn()) {
        err << "pellux-host: editor needs an X11 display: DISPLAY is not set or names no display that opens\n";
        return 2;
    }
    StereoSignal signal;
    if (!options.input.empty() && !ReadStereo(options.input, signal, err))
        return 1;

    Host::HostSide host;
    Host::CreateSettings settings;
    settings.hostText = "pellux-host";
    settings.sampleRate = static_cast<float>(signal.sampleRate);
    settings.channelConfig = HostProtocol::kChannelStereo;
    Host::PluginInstance instance(library, host, settings);
    if (instance.CreateResult() != 0)
        return CallFailed("creating the instance (selector 1)", instance.CreateResult(), err);
    if (const int code = StartStereoInstance(instance, static_cast<float>(signal.sampleRate), err); code != 0)
        return code;
    if (const int code = ApplyInstanceOptions(library, instance, options.instance, out, err); code != 0)
        return code;
    const StereoSignal* input = options.input.empty() ? nullptr : &signal;
    int code = headless ? RunPicture(instance, options, input, out, err)
                        : RunWindow(instance, host, input, options.scale, out, err);
    // What was set before the display went away is kept as well.
    if ((code == 0 || (!headless && Win::X11DisplayLost())) && !options.instance.saveState.empty()) {
        const int saved = SaveInstanceState(instance, options.instance.saveState, out, err);
        code = code != 0 ? code : saved;
    }
    return StopInstance(instance, code, err);
}

}  // namespace HostTool
