#include <gtest/gtest.h>
#include <png.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <dlfcn.h>
#include <lv2/instance-access/instance-access.h>
#include <lv2/ui/ui.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "lv2/PluginHandle.h"
#include "tests/support/Lv2Host.h"
#include "tests/support/PictureFolder.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/XTestInput.h"

// The plug-in with its editor in jalv, an LV2 host no one here wrote, on the test's X server: the
// editor shows inside jalv's window, the host's Width control shows on the editor's slider, and a
// click on the editor's Bypass reaches the host's bypass port.
namespace {

using namespace std::chrono_literals;

// A child process, killed at the end if it still runs.
class Child {
public:
    Child(std::vector<std::string> argv, const std::string& output)
    {
        std::vector<char*> pointers;
        for (std::string& argument : argv)
            pointers.push_back(argument.data());
        pointers.push_back(nullptr);
        pid_ = fork();
        if (pid_ == 0) {
            FILE* out = std::fopen(output.c_str(), "w");
            if (out != nullptr) {
                dup2(fileno(out), STDOUT_FILENO);
                dup2(fileno(out), STDERR_FILENO);
            }
            execvp(pointers[0], pointers.data());
            _exit(127);
        }
    }
    ~Child()
    {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            for (int i = 0; i < 50 && waitpid(pid_, nullptr, WNOHANG) == 0; ++i)
                std::this_thread::sleep_for(20ms);
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

private:
    pid_t pid_ = -1;
};

std::string ReadText(const std::string& path)
{
    std::ifstream file(path);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The first window below `window` that is mapped and at least the editor's smallest size, depth
// first: jalv's window holds its menu bar, the toolkit's socket, and the editor inside that.
Window FindEditor(Display* display, Window window, int depth = 0)
{
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    Window found = 0;
    if (depth < 6 && XQueryTree(display, window, &root, &parent, &children, &count) != 0) {
        for (unsigned i = 0; i < count && found == 0; ++i) {
            XWindowAttributes attributes{};
            if (XGetWindowAttributes(display, children[i], &attributes) == 0 || attributes.map_state != IsViewable)
                continue;
            // The editor's own window: the product's, inside a parent the host made.
            if (depth > 0 && attributes.width >= 500 && attributes.height == 370 && attributes.c_class == InputOutput) {
                Window below = FindEditor(display, children[i], depth + 1);
                found = below != 0 ? below : children[i];
            } else {
                found = FindEditor(display, children[i], depth + 1);
            }
        }
    }
    if (children != nullptr)
        XFree(children);
    return found;
}

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> rgb;
    uint32_t At(int x, int y) const { return rgb[static_cast<size_t>(y) * static_cast<size_t>(width) + x]; }
};

Picture Capture(Display* display, Window window)
{
    Picture picture;
    XWindowAttributes attributes{};
    XGetWindowAttributes(display, window, &attributes);
    XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(attributes.width),
                              static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    if (image == nullptr)
        return picture;
    picture.width = attributes.width;
    picture.height = attributes.height;
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x)
            picture.rgb.push_back(static_cast<uint32_t>(XGetPixel(image, x, y)) & 0xFFFFFFu);
    }
    XDestroyImage(image);
    return picture;
}

void SavePng(const Picture& picture, const std::string& name)
{
    std::vector<uint8_t> bytes;
    for (const uint32_t c : picture.rgb) {
        bytes.push_back(static_cast<uint8_t>(c >> 16));
        bytes.push_back(static_cast<uint8_t>(c >> 8));
        bytes.push_back(static_cast<uint8_t>(c));
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(picture.width);
    image.height = static_cast<png_uint_32>(picture.height);
    image.format = PNG_FORMAT_RGB;
    png_image_write_to_file(&image, (TestSupport::PictureFolder() / name).c_str(), 0, bytes.data(), 0, nullptr);
}

// The topmost row, in the column, of the Width slider's white knob.
int KnobRow(const Picture& picture, int x)
{
    for (int y = picture.height / 4; y < picture.height - 10; ++y) {
        const uint32_t c = picture.At(x, y);
        if ((c >> 16) > 0xD8 && ((c >> 8) & 0xFF) > 0xD8 && (c & 0xFF) > 0xD8)
            return y;
    }
    return -1;
}

TEST(X11Jalv, TheEditorShowsInJalvFollowsItsWidthAndItsBypassReachesTheHost)
{
#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "a sanitized plug-in loads only into a sanitized program, which jalv is not";
#endif
    const char* headless = std::getenv("QX_HEADLESS");
    if (std::getenv("DISPLAY") == nullptr || (headless != nullptr && *headless != '\0' && *headless != '0'))
        GTEST_SKIP() << "no X server";
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    ASSERT_TRUE(XTestInput::Open());

    // A JACK server of the test's own, on the dummy driver: jalv is a JACK program.
    const std::string server = "qx-lv2-" + std::to_string(getpid());
    setenv("JACK_DEFAULT_SERVER", server.c_str(), 1);
    setenv("JACK_NO_AUDIO_RESERVATION", "1", 1);
    setenv("LV2_PATH", QX_LV2_PATH, 1);
    const std::string folder = TestSupport::PictureFolder().string();
    const Child jack({"jackd", "-n", server, "-d", "dummy", "-r", "48000", "-p", "512"}, folder + "/lv2-jackd.log");
    std::this_thread::sleep_for(500ms);
    const std::string log = folder + "/lv2-jalv.log";
    const Child jalv({"jalv.gtk3", "-t", "-c", "width=80", "urn:tavrion:pellux-imager-2"}, log);

    Window editor = 0;
    for (auto end = std::chrono::steady_clock::now() + 20s; editor == 0 && std::chrono::steady_clock::now() < end;) {
        std::this_thread::sleep_for(100ms);
        editor = FindEditor(display, DefaultRootWindow(display));
    }
    ASSERT_NE(editor, 0u) << ReadText(log);
    // Its first pictures.
    std::this_thread::sleep_for(1500ms);
    const Picture before = Capture(display, editor);
    ASSERT_GT(before.width, 0);
    SavePng(before, "lv2-jalv-editor.png");

    // The editor's layout scales with its width; its Width slider's column and Bypass button
    // stand where they stand in the product's 720 x 370 layout, scaled.
    const int sliderX = before.width * 609 / 720;
    const int knob = KnobRow(before, sliderX);
    EXPECT_GT(knob, 0);
    EXPECT_LT(knob, before.height * 45 / 100) << "the knob stands for +80 %, near the top";

    XTestInput::ClickAt(editor, before.width * 564 / 720, 25);
    bool bypassed = false;
    for (auto end = std::chrono::steady_clock::now() + 10s; !bypassed && std::chrono::steady_clock::now() < end;) {
        std::this_thread::sleep_for(100ms);
        const std::string text = ReadText(log);
        // The plug-in tells its trace log each control value the host's port brought.
        bypassed = text.find("control enabled = 0") != std::string::npos;
    }
    const Picture after = Capture(display, editor);
    SavePng(after, "lv2-jalv-bypassed.png");
    EXPECT_TRUE(bypassed) << ReadText(log);

    XTestInput::Close();
    XCloseDisplay(display);
}

}  // namespace

namespace {

// The editor's binary run the way a host runs it, beside the plug-in's instance in this process,
// inside a window of the test's own: what the editor tells the host, and what it shows of the
// host's changes.
struct EditorHost {
    struct Write {
        uint32_t port;
        float value;
    };
    std::vector<Write> writes;
    std::vector<std::pair<uint32_t, bool>> touches;
    std::vector<std::pair<int, int>> sizes;

    static void WriteFunction(LV2UI_Controller controller, uint32_t port, uint32_t size, uint32_t format,
                              const void* buffer)
    {
        auto* self = static_cast<EditorHost*>(controller);
        if (format == 0 && size == sizeof(float)) {
            float value;
            std::memcpy(&value, buffer, sizeof value);
            self->writes.push_back({port, value});
        }
    }
    static void Touch(LV2UI_Feature_Handle handle, uint32_t port, bool grabbed)
    {
        static_cast<EditorHost*>(handle)->touches.emplace_back(port, grabbed);
    }
    static int Resize(LV2UI_Feature_Handle handle, int width, int height)
    {
        static_cast<EditorHost*>(handle)->sizes.emplace_back(width, height);
        return 0;
    }
};

// The editor's binary instantiated in a window of the test's own, with the instance beside it;
// pumped through its idle interface.
class X11Lv2Editor : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* headless = std::getenv("QX_HEADLESS");
        if (std::getenv("DISPLAY") == nullptr || (headless != nullptr && *headless != '\0' && *headless != '0'))
            GTEST_SKIP() << "no X server";
        display_ = XOpenDisplay(nullptr);
        ASSERT_NE(display_, nullptr);
        ASSERT_TRUE(XTestInput::Open());
        // The host's window for the editor sits in its top-level window, as a toolkit's does.
        top_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 720, 400, 0, 0, 0);
        parent_ = XCreateSimpleWindow(display_, top_, 0, 30, 720, 370, 0, 0, 0);
        // Where it goes is the host's to say: a window manager (twm) would ask the user otherwise.
        XSizeHints* hints = XAllocSizeHints();
        ASSERT_NE(hints, nullptr);
        hints->flags = USPosition | PPosition;
        XSetWMNormalHints(display_, top_, hints);
        XFree(hints);
        XMapWindow(display_, parent_);
        XMapWindow(display_, top_);
        XSync(display_, False);
        ASSERT_NE(world_.Plugin(), nullptr);
        instance_.emplace(world_, features_, 48000.0);
        ASSERT_TRUE(instance_->Valid());
        instance_->Activate();

        module_ = dlopen(QX_LV2_EDITOR_BINARY, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(module_, nullptr) << dlerror();
        const auto entry = reinterpret_cast<const LV2UI_Descriptor* (*)(uint32_t)>(dlsym(module_, "lv2ui_descriptor"));
        ASSERT_NE(entry, nullptr);
        descriptor_ = entry(0);
        ASSERT_NE(descriptor_, nullptr);

        const LV2_Feature access{LV2_INSTANCE_ACCESS_URI, lilv_instance_get_handle(instance_->Get())};
        const LV2_Feature parentFeature{LV2_UI__parent, reinterpret_cast<void*>(static_cast<uintptr_t>(parent_))};
        const LV2_Feature touchFeature{LV2_UI__touch, &touch_};
        const LV2_Feature resizeFeature{LV2_UI__resize, &resize_};
        const LV2_Feature* list[] = {&access, &parentFeature, &touchFeature, &resizeFeature, nullptr};
        LV2UI_Widget widget = nullptr;
        ui_ = descriptor_->instantiate(descriptor_, Lv2Test::kUri, QX_LV2_PATH, &EditorHost::WriteFunction, &host_,
                                       &widget, list);
        ASSERT_NE(ui_, nullptr);
        idle_ = static_cast<const LV2UI_Idle_Interface*>(descriptor_->extension_data(LV2_UI__idleInterface));
        ASSERT_NE(idle_, nullptr);
        Pump(1500ms);
        ASSERT_NE(widget, nullptr);
        editor_ = static_cast<Window>(reinterpret_cast<uintptr_t>(widget));
    }
    void TearDown() override
    {
        if (ui_ != nullptr)
            descriptor_->cleanup(ui_);
        if (module_ != nullptr)
            dlclose(module_);
        instance_.reset();
        if (top_ != 0)
            XDestroyWindow(display_, top_);
        XTestInput::Close();
        if (display_ != nullptr)
            XCloseDisplay(display_);
    }

    // The host's idle calls for the time.
    void Pump(std::chrono::milliseconds time) const
    {
        for (auto end = std::chrono::steady_clock::now() + time; std::chrono::steady_clock::now() < end;) {
            EXPECT_EQ(idle_->idle(ui_), 0);
            std::this_thread::sleep_for(10ms);
        }
    }

    Display* display_ = nullptr;
    Window top_ = 0;
    Window parent_ = 0;
    Lv2Test::World world_;
    Lv2Test::Features features_;
    std::optional<Lv2Test::Instance> instance_;
    void* module_ = nullptr;
    const LV2UI_Descriptor* descriptor_ = nullptr;
    EditorHost host_;
    LV2UI_Touch touch_{&host_, &EditorHost::Touch};
    LV2UI_Resize resize_{&host_, &EditorHost::Resize};
    LV2UI_Handle ui_ = nullptr;
    const LV2UI_Idle_Interface* idle_ = nullptr;
    Window editor_ = 0;
};

TEST_F(X11Lv2Editor, ADragIsOneGestureOnTheHostsPortAndAHostChangeMovesTheSlider)
{
    ASSERT_FALSE(host_.sizes.empty());
    EXPECT_EQ(host_.sizes.front(), std::make_pair(720, 370));
    const Picture before = Capture(display_, editor_);
    ASSERT_EQ(before.width, 720);
    const int sliderX = 609;
    const int start = KnobRow(before, sliderX);
    ASSERT_GT(start, 0);

    // A drag of the Width knob upwards: one gesture around the values.
    XTestInput::MoveTo(editor_, sliderX, start + 5);
    Pump(100ms);
    XTestInput::Press(1);
    Pump(100ms);
    for (int step = 0; step < 6; ++step) {
        XTestInput::MoveBy(0, -10);
        Pump(60ms);
    }
    XTestInput::Release(1);
    Pump(300ms);
    ASSERT_GE(host_.touches.size(), 2u);
    EXPECT_EQ(host_.touches.front(), std::make_pair(uint32_t{Lv2Test::kWidth}, true));
    EXPECT_EQ(host_.touches.back(), std::make_pair(uint32_t{Lv2Test::kWidth}, false));
    EXPECT_EQ(host_.touches.size(), 2u) << "one gesture";
    ASSERT_FALSE(host_.writes.empty());
    for (const EditorHost::Write& write : host_.writes)
        EXPECT_EQ(write.port, static_cast<uint32_t>(Lv2Test::kWidth));
    EXPECT_GT(host_.writes.back().value, 10.0f) << "the knob went up";

    // The host sets Width back to -60 %: the knob goes below the middle.
    const float value = -60.0f;
    descriptor_->port_event(ui_, Lv2Test::kWidth, sizeof value, 0, &value);
    Pump(500ms);
    const Picture after = Capture(display_, editor_);
    SavePng(after, "lv2-editor-host-width.png");
    EXPECT_GT(KnobRow(after, sliderX), before.height / 2) << "the knob stands for -60 %";
}

// A drag of the editor's resize handle asks the host (ui:resize) for a window grown by what the
// pointer moved: an LV2 host shows the editor at display scale 1, where its points, the protocol's
// unit of sizes, are the host's pixels. The editor takes the size the host then gives its window.
TEST_F(X11Lv2Editor, TheResizeHandleAsksTheHostForTheDraggedSizeInItsPixels)
{
    ASSERT_FALSE(host_.sizes.empty());
    EXPECT_EQ(host_.sizes.front(), std::make_pair(720, 370));
    XTestInput::MoveTo(editor_, 713, 363);
    Pump(100ms);
    XTestInput::Press(1);
    Pump(100ms);
    for (int step = 0; step < 4; ++step) {
        XTestInput::MoveBy(15, 10);
        Pump(60ms);
    }
    XTestInput::Release(1);
    Pump(300ms);
    ASSERT_EQ(host_.sizes.back(), std::make_pair(780, 410));

    XResizeWindow(display_, top_, 780, 440);
    XResizeWindow(display_, parent_, 780, 410);
    XSync(display_, False);
    XWindowAttributes shown{};
    for (auto end = std::chrono::steady_clock::now() + 5s; std::chrono::steady_clock::now() < end;) {
        Pump(50ms);
        if (XGetWindowAttributes(display_, editor_, &shown) != 0 && shown.width == 780 && shown.height == 410)
            break;
    }
    EXPECT_EQ(shown.width, 780);
    EXPECT_EQ(shown.height, 410);
    Pump(300ms);
    const Picture resized = Capture(display_, editor_);
    SavePng(resized, "lv2-editor-resized.png");
    ASSERT_EQ(resized.width, 780);
    EXPECT_NE(resized.At(770, 400), 0u) << "the page is drawn out to the new corner";
}

// ---- the host's keys and the windows the editor made ----

// The host's window as a toolkit's top level is: it has the keyboard, and it counts the key events
// that reach it, handed back by the editor or typed while the pointer is elsewhere. Under twm
// (which frames the host's top level and gives it the keyboard while the pointer is over it) as
// well as without a window manager.
class X11Lv2EditorKeysBase : public X11Lv2Editor {
protected:
    void SetUp() override
    {
        if (managed_ && std::getenv("DISPLAY") != nullptr) {
            std::ofstream(folder_.File("twmrc")) << "NoGrabServer\n"
                                                    "TitleFont \"fixed\"\nResizeFont \"fixed\"\nMenuFont \"fixed\"\n"
                                                    "IconFont \"fixed\"\nIconManagerFont \"fixed\"\n";
            twm_.emplace(std::vector<std::string>{"twm", "-f", folder_.File("twmrc").string()},
                         folder_.File("twm.log").string());
            Display* probe = XOpenDisplay(nullptr);
            ASSERT_NE(probe, nullptr);
            bool redirected = false;
            for (auto end = std::chrono::steady_clock::now() + 10s;
                 !redirected && std::chrono::steady_clock::now() < end; std::this_thread::sleep_for(20ms)) {
                XWindowAttributes root{};
                redirected = XGetWindowAttributes(probe, DefaultRootWindow(probe), &root) != 0 &&
                             (root.all_event_masks & SubstructureRedirectMask) != 0;
            }
            XCloseDisplay(probe);
            ASSERT_TRUE(redirected) << "twm did not start";
        }
        X11Lv2Editor::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(PumpUntil([&] {
            XWindowAttributes shown{};
            return XGetWindowAttributes(display_, parent_, &shown) != 0 && shown.map_state == IsViewable;
        })) << "the host's window was not shown";
        XSelectInput(display_, parent_, KeyPressMask | KeyReleaseMask | StructureNotifyMask);
        XSetInputFocus(display_, parent_, RevertToParent, CurrentTime);
        XSync(display_, False);
        before_ = ShownTopLevels();
    }

    struct Counted {
        int presses = 0;
        int releases = 0;
    };
    // The key events of the key's code the host's window received since the last call.
    Counted TakeHostKeys(unsigned long keySym)
    {
        const KeyCode code = XKeysymToKeycode(display_, keySym);
        XSync(display_, False);
        XEvent event;
        while (XCheckWindowEvent(display_, parent_, KeyPressMask | KeyReleaseMask, &event)) {
            if (event.xkey.keycode == code)
                (event.type == KeyPress ? taken_[code].presses : taken_[code].releases)++;
            else
                (event.type == KeyPress ? taken_[0].presses : taken_[0].releases)++;
        }
        const Counted counted = taken_[code];
        taken_[code] = {};
        return counted;
    }
    // Pumps the editor until the condition holds, for at most the (generous) time.
    bool PumpUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit = 5s) const
    {
        for (auto end = std::chrono::steady_clock::now() + limit; !condition();) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            Pump(20ms);
        }
        return true;
    }
    // The override-redirect windows on the screen (tips, the inline entry), mapped, not in `before`.
    std::vector<Window> Popups(const std::vector<Window>& before = {}) const
    {
        std::vector<Window> found;
        for (Window window : ShownTopLevels()) {
            XWindowAttributes attributes{};
            if (std::find(before.begin(), before.end(), window) == before.end() &&
                XGetWindowAttributes(display_, window, &attributes) != 0 && attributes.override_redirect &&
                attributes.width > 1 && attributes.height > 1)
                found.push_back(window);
        }
        return found;
    }
    // The mapped children of the root but the host's top-level window: what the editor shows
    // beside it.
    std::vector<Window> ShownTopLevels() const
    {
        std::vector<Window> shown;
        Window root = 0, up = 0;
        Window* children = nullptr;
        unsigned count = 0;
        XSync(display_, False);
        if (XQueryTree(display_, DefaultRootWindow(display_), &root, &up, &children, &count) == 0)
            return shown;
        for (unsigned i = 0; i < count; ++i) {
            XWindowAttributes attributes{};
            if (children[i] != top_ && XGetWindowAttributes(display_, children[i], &attributes) != 0 &&
                attributes.map_state == IsViewable)
                shown.push_back(children[i]);
        }
        if (children != nullptr)
            XFree(children);
        return shown;
    }
    // Rests the pointer on Bypass until its tip shows; the tip's window.
    std::optional<Window> ShowBypassTip()
    {
        XTestInput::MoveTo(editor_, 300, 200);
        Pump(100ms);
        XTestInput::MoveTo(editor_, 560, 25);
        Pump(50ms);
        XTestInput::MoveBy(4, 0, 4);
        std::vector<Window> tips;
        if (!PumpUntil([&] { return !(tips = Popups(before_)).empty(); }, 15s))
            return std::nullopt;
        return tips.front();
    }

    // Whether the host's keyboard is where the host (or its window manager) keeps it: on the
    // host's window, or, under a manager that gives the keyboard to the pointer's window (twm, as
    // the pointer comes and goes), with the pointer (PointerRoot) - never on a window of ours.
    bool HostHasTheKeyboard() const
    {
        constexpr XTestInput::WindowId kPointerRoot = 1;
        const XTestInput::WindowId focus = XTestInput::FocusWindow();
        return focus == parent_ || focus == top_ || (managed_ && focus == kPointerRoot);
    }

    std::map<unsigned, Counted> taken_;
    // What was on the screen beside the host's window before the test touched the editor.
    std::vector<Window> before_;
    bool managed_ = false;
    TestSupport::ScratchFolder folder_{"qx-lv2-keys"};
    std::optional<Child> twm_;
};

class X11Lv2EditorKeys : public X11Lv2EditorKeysBase, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override
    {
        managed_ = GetParam();
        X11Lv2EditorKeysBase::SetUp();
    }
};
INSTANTIATE_TEST_SUITE_P(X11, X11Lv2EditorKeys, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& param) {
                             return param.param ? "UnderTwm" : "WithoutWindowManager";
                         });

// A key the editor does not use (all but Tab, the arrows and the keypad's Enter at the default
// keyboard support) goes back to the host after a click in the editor, press and release; the
// click leaves the host the keyboard, so that its own keys work wherever the pointer is.
TEST_P(X11Lv2EditorKeys, AKeyTheEditorDoesNotUseReachesTheHostsWindowAfterAClick)
{
    XTestInput::ClickAt(editor_, 300, 200);
    Pump(300ms);
    EXPECT_TRUE(HostHasTheKeyboard()) << "the click took the host's keyboard";
    struct Case {
        const char* what;
        unsigned long key;
        std::vector<unsigned long> held;
    };
    const Case cases[] = {
        {"the space bar", XK_space, {}},
        {"Ctrl+S", XK_s, {XK_Control_L}},
        {"B", XK_b, {}},
        {"F5", XK_F5, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        XTestInput::MoveTo(editor_, 300, 200);
        XTestInput::KeyWith(c.key, c.held);
        Counted got;
        PumpUntil([&] {
            const Counted now = TakeHostKeys(c.key);
            got.presses += now.presses;
            got.releases += now.releases;
            return got.releases > 0;
        });
        EXPECT_EQ(got.presses, 1);
        EXPECT_EQ(got.releases, 1);
    }
}

// A key the editor uses still works after a click: Up on the Width slider that the click gave the
// focus raises it, and the host hears nothing of it.
TEST_P(X11Lv2EditorKeys, AKeyTheEditorUsesMovesTheClickedSliderAndStaysWithTheEditor)
{
    const Picture before = Capture(display_, editor_);
    const int knob = KnobRow(before, 609);
    ASSERT_GT(knob, 0);
    XTestInput::ClickAt(editor_, 609, knob + 5);
    Pump(300ms);
    host_.writes.clear();
    TakeHostKeys(XK_Up);
    for (int press = 0; press < 3; ++press)
        XTestInput::Key(XK_Up);
    EXPECT_TRUE(PumpUntil([&] { return !host_.writes.empty() && host_.writes.back().value >= 3.0f; }))
        << "Up did not reach the slider";
    for (const EditorHost::Write& write : host_.writes)
        EXPECT_EQ(write.port, static_cast<uint32_t>(Lv2Test::kWidth));
    EXPECT_EQ(TakeHostKeys(XK_Up).presses, 0) << "the editor's key reached the host";
}

// What the user types into the editor's inline entry is the entry's, not the host's; the entry has
// the keyboard while it is open. The entry runs its own
// loop inside the host's idle call, as a modal entry does: the user's side types from a thread of
// its own, with a connection of its own.
TEST_P(X11Lv2EditorKeys, TypingIntoTheInlineEntryReachesOnlyTheEntry)
{
    XTestInput::ClickAt(editor_, 644, 73);
    Pump(300ms);
    XTestInput::MoveTo(editor_, 681, 302);
    XTestInput::MoveBy(1, 0);
    Pump(400ms);
    std::atomic<bool> typed{false};
    std::atomic<bool> focused{false};
    std::atomic<bool> opened{false};
    const std::vector<Window> before = before_;
    std::thread user([&] {
        Display* own = XOpenDisplay(nullptr);
        if (own == nullptr)
            return;
        const auto popup = [&]() -> Window {
            Window root = 0, up = 0;
            Window* children = nullptr;
            unsigned count = 0;
            Window found = 0;
            if (XQueryTree(own, DefaultRootWindow(own), &root, &up, &children, &count) != 0) {
                for (unsigned i = 0; i < count; ++i) {
                    XWindowAttributes attributes{};
                    if (std::find(before.begin(), before.end(), children[i]) == before.end() &&
                        XGetWindowAttributes(own, children[i], &attributes) != 0 &&
                        attributes.map_state == IsViewable && attributes.override_redirect && attributes.width > 1)
                        found = children[i];
                }
            }
            if (children != nullptr)
                XFree(children);
            return found;
        };
        Window entry = 0;
        for (auto end = std::chrono::steady_clock::now() + 10s; entry == 0 && std::chrono::steady_clock::now() < end;
             std::this_thread::sleep_for(20ms))
            entry = popup();
        opened = entry != 0;
        for (auto end = std::chrono::steady_clock::now() + 5s;
             entry != 0 && !focused && std::chrono::steady_clock::now() < end; std::this_thread::sleep_for(20ms)) {
            Window focus = 0;
            int revert = 0;
            XGetInputFocus(own, &focus, &revert);
            focused = focus == entry;
        }
        if (entry != 0) {
            XTestInput::Type("12");
            std::this_thread::sleep_for(300ms);
            typed = true;
            XTestInput::Key(XK_Return);
        }
        XCloseDisplay(own);
    });
    XTestInput::DoubleClick();
    // The entry's loop returns once Enter ended it.
    const bool ended = PumpUntil([&] { return typed && Popups(before_).empty(); }, 20s);
    user.join();
    ASSERT_TRUE(opened) << "no inline entry opened";
    EXPECT_TRUE(focused) << "the entry had no keyboard";
    EXPECT_TRUE(ended) << "Enter did not end the entry";
    EXPECT_EQ(TakeHostKeys(XK_1).presses + TakeHostKeys(XK_2).presses, 0) << "typed keys reached the host";
    EXPECT_EQ(TakeHostKeys(XK_Return).presses, 0);
    EXPECT_TRUE(PumpUntil([&] { return HostHasTheKeyboard(); })) << "the keyboard did not go back to the host";
    // The typed delay reached the host's port.
    ASSERT_FALSE(host_.writes.empty());
    EXPECT_FLOAT_EQ(host_.writes.back().value, 12.0f);
}

// A tip shown over the editor goes with it: when the host hides its window or its top-level
// window, when the top-level window moves (the tip would stay where it was), and when the host
// closes the editor. Nothing of ours stays on the screen. Each editor of the process shows its tips
// (the fixture's is not the process's first).
using X11Lv2EditorTips = X11Lv2EditorKeysBase;
TEST_F(X11Lv2EditorTips, HidingMovingOrClosingTheEditorTakesItsTipOffTheScreen)
{
    struct Case {
        const char* what;
        std::function<void()> act;
        std::function<void()> undo;
    };
    const Case cases[] = {
        {"the host hides its window", [&] { XUnmapWindow(display_, parent_); }, [&] { XMapWindow(display_, parent_); }},
        {"the host hides its top-level window", [&] { XUnmapWindow(display_, top_); },
         [&] { XMapWindow(display_, top_); }},
        {"the top-level window moves", [&] { XMoveWindow(display_, top_, 200, 150); },
         [&] { XMoveWindow(display_, top_, 0, 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<Window> tip = ShowBypassTip();
        ASSERT_TRUE(tip) << "no tip was shown";
        c.act();
        XSync(display_, False);
        EXPECT_TRUE(PumpUntil([&] { return ShownTopLevels() == before_; })) << "the tip stayed";
        c.undo();
        XSync(display_, False);
        Pump(300ms);
    }

    // Moved, the editor's tips show beside the pointer at its new place.
    XMoveWindow(display_, top_, 300, 200);
    XSync(display_, False);
    Pump(300ms);
    const std::optional<Window> moved = ShowBypassTip();
    ASSERT_TRUE(moved) << "no tip once the editor moved";
    Window child = 0;
    int bypassX = 0;
    int bypassY = 0;
    XTranslateCoordinates(display_, editor_, DefaultRootWindow(display_), 564, 25, &bypassX, &bypassY, &child);
    XWindowAttributes shown{};
    ASSERT_NE(XGetWindowAttributes(display_, *moved, &shown), 0);
    EXPECT_LT(std::abs(shown.x - bypassX), 40) << "the tip is not beside the pointer";
    EXPECT_LT(std::abs(shown.y - bypassY), 60) << "the tip is not beside the pointer";

    const auto pump = static_cast<Lv2Bridge::PluginHandle*>(lilv_instance_get_handle(instance_->Get()))->pumpWindows;
    descriptor_->cleanup(ui_);
    ui_ = nullptr;
    const auto end = std::chrono::steady_clock::now() + 5s;
    while (ShownTopLevels() != before_ && std::chrono::steady_clock::now() < end) {
        pump();
        std::this_thread::sleep_for(20ms);
    }
    EXPECT_EQ(ShownTopLevels(), before_) << "a window stayed after the editor closed";
    Window root = 0, up = 0;
    Window* children = nullptr;
    unsigned count = 0;
    ASSERT_NE(XQueryTree(display_, parent_, &root, &up, &children, &count), 0);
    for (unsigned i = 0; i < count; ++i) {
        XWindowAttributes attributes{};
        EXPECT_FALSE(XGetWindowAttributes(display_, children[i], &attributes) != 0 &&
                     attributes.map_state == IsViewable)
            << "a window of the editor stayed in the host's";
    }
    if (children != nullptr)
        XFree(children);
}

}  // namespace
