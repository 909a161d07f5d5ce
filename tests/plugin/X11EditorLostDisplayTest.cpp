#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/ScratchFolder.h"

// pellux-host editor on an X server of the test's own that goes away while the editor is open, its
// OpenGL overlay drawing and a file playing through it: the program ends in order, with its word
// for it and its state kept, and no destructor runs under a thread still running (which the
// sanitizers would report on its error output).
namespace {

using namespace std::chrono_literals;

// A child process with its output in a file; killed at the end if it still runs.
class Child {
public:
    Child(std::vector<std::string> argv, const std::vector<std::string>& environment, const std::string& output,
          int keepOpen = -1)
    {
        std::vector<char*> pointers;
        for (std::string& argument : argv)
            pointers.push_back(argument.data());
        pointers.push_back(nullptr);
        pid_ = fork();
        if (pid_ == 0) {
            for (const std::string& setting : environment)
                putenv(const_cast<char*>(setting.c_str()));
            const int out = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (out >= 0) {
                dup2(out, STDOUT_FILENO);
                dup2(out, STDERR_FILENO);
            }
            for (int fd = 3; fd < 256; ++fd) {
                if (fd != keepOpen)
                    close(fd);
            }
            execvp(pointers[0], pointers.data());
            _exit(127);
        }
    }
    ~Child()
    {
        if (pid_ > 0 && !ended_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    // The wait status once it ended within the (generous) time; none while it runs.
    std::optional<int> Wait(std::chrono::milliseconds limit)
    {
        for (const auto end = std::chrono::steady_clock::now() + limit; std::chrono::steady_clock::now() < end;) {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                ended_ = true;
                return status;
            }
            std::this_thread::sleep_for(20ms);
        }
        return std::nullopt;
    }
    void Stop() const { kill(pid_, SIGTERM); }
    bool Started() const { return pid_ > 0; }

private:
    pid_t pid_ = -1;
    bool ended_ = false;
};

std::string ReadText(const std::string& path)
{
    std::ifstream file(path);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Two seconds of a stereo tone, 16-bit PCM at 48 kHz, as a WAV file.
void WriteTone(const std::string& path)
{
    constexpr uint32_t kRate = 48000;
    constexpr uint32_t kFrames = 2 * kRate;
    std::vector<int16_t> samples;
    for (uint32_t i = 0; i < kFrames; ++i) {
        const double phase = 2.0 * M_PI * 440.0 * i / kRate;
        samples.push_back(static_cast<int16_t>(8000.0 * std::sin(phase)));
        samples.push_back(static_cast<int16_t>(8000.0 * std::cos(phase)));
    }
    const auto bytes = static_cast<uint32_t>(samples.size() * sizeof(int16_t));
    std::ofstream file(path, std::ios::binary);
    const auto u32 = [&file](uint32_t v) { file.write(reinterpret_cast<const char*>(&v), 4); };
    const auto u16 = [&file](uint16_t v) { file.write(reinterpret_cast<const char*>(&v), 2); };
    file.write("RIFF", 4);
    u32(36 + bytes);
    file.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(2);
    u32(kRate);
    u32(kRate * 4);
    u16(4);
    u16(16);
    file.write("data", 4);
    u32(bytes);
    file.write(reinterpret_cast<const char*>(samples.data()), bytes);
}

// The editor's window on the display, painted: the host's top-level window holds it.
bool EditorShows(Display* display)
{
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    bool shown = false;
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count) == 0)
        return false;
    for (unsigned i = 0; i < count && !shown; ++i) {
        XWindowAttributes attributes{};
        Window* inside = nullptr;
        unsigned insideCount = 0;
        if (XGetWindowAttributes(display, children[i], &attributes) == 0 || attributes.map_state != IsViewable ||
            attributes.width != 720 || XQueryTree(display, children[i], &root, &parent, &inside, &insideCount) == 0)
            continue;
        if (insideCount > 0) {
            // The header's colour at the top of the page, as the screen shows it (through the
            // overlay's window): the editor has drawn.
            int x = 0;
            int y = 0;
            Window child = 0;
            XTranslateCoordinates(display, inside[insideCount - 1], root, 300, 10, &x, &y, &child);
            if (XImage* image = XGetImage(display, root, x, y, 1, 1, AllPlanes, ZPixmap)) {
                shown = (XGetPixel(image, 0, 0) & 0xFFFFFFu) == 0x313A42u;
                XDestroyImage(image);
            }
        }
        if (inside != nullptr)
            XFree(inside);
    }
    if (children != nullptr)
        XFree(children);
    return shown;
}

TEST(X11EditorLostDisplay, AServerThatGoesAwayEndsTheEditorInOrderWithItsStateKept)
{
    const char* headless = std::getenv("QX_HEADLESS");
    if (std::getenv("DISPLAY") == nullptr || (headless != nullptr && *headless != '\0' && *headless != '0'))
        GTEST_SKIP() << "the X11 tests run under xvfb-run";
    TestSupport::ScratchFolder folder("qx-x11-lost-display");
    const std::string base = folder.Path().string();

    // The server tells its display's number on the pipe once it takes connections.
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    Child server({"Xvfb", "-displayfd", std::to_string(fds[1]), "-nolisten", "tcp", "-screen", "0", "1600x1000x24"}, {},
                 base + "/xvfb.log", fds[1]);
    close(fds[1]);
    std::string number;
    pollfd ready{fds[0], POLLIN, 0};
    for (char c = 0; poll(&ready, 1, 20000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n';)
        number += c;
    close(fds[0]);
    if (number.empty())
        GTEST_SKIP() << "no Xvfb to start: " << ReadText(base + "/xvfb.log");
    const std::string displayName = ":" + number;

    WriteTone(base + "/tone.wav");
    const std::string state = base + "/editor.state";
    Child host({QX_PELLUX_HOST, "editor", "--save-state", state, base + "/tone.wav"},
               {"DISPLAY=" + displayName, "QX_GL_OVERLAY=on", "HOME=" + base, "XDG_CONFIG_HOME=" + base + "/.config",
                "QX_REGISTRY_FOLDER=" + base + "/registry"},
               base + "/host.log");
    ASSERT_TRUE(host.Started());

    Display* display = XOpenDisplay(displayName.c_str());
    ASSERT_NE(display, nullptr);
    bool shown = false;
    // Generous: a sanitized host on a busy machine takes seconds to open its editor.
    for (const auto end = std::chrono::steady_clock::now() + 30s; !shown && std::chrono::steady_clock::now() < end;
         std::this_thread::sleep_for(50ms))
        shown = EditorShows(display);
    XCloseDisplay(display);
    ASSERT_TRUE(shown) << ReadText(base + "/host.log");
    // The overlay and the processing thread at work for a moment.
    std::this_thread::sleep_for(500ms);

    server.Stop();
    ASSERT_TRUE(server.Wait(10s)) << "the server did not end";
    const std::optional<int> status = host.Wait(30s);
    const std::string log = ReadText(base + "/host.log");
    ASSERT_TRUE(status) << "pellux-host went on without its display:\n" << log;
    ASSERT_TRUE(WIFEXITED(*status)) << "pellux-host ended by a signal:\n" << log;
    EXPECT_EQ(WEXITSTATUS(*status), 1) << log;
    EXPECT_NE(log.find("pellux-host: the connection to the display was lost"), std::string::npos) << log;
    EXPECT_EQ(log.find("Sanitizer"), std::string::npos) << log;
    EXPECT_EQ(log.find("runtime error"), std::string::npos) << log;
    EXPECT_NE(log.find("saved the state into"), std::string::npos) << "what was set was lost:\n" << log;
    std::ifstream kept(state, std::ios::binary | std::ios::ate);
    EXPECT_GT(static_cast<long>(kept.tellg()), 0L) << "no state file";
}

}  // namespace
