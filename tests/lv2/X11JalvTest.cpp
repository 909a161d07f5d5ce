#include <gtest/gtest.h>
#include <png.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dlfcn.h>
#include <lv2/instance-access/instance-access.h>
#include <lv2/ui/ui.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/Lv2Host.h"
#include "tests/support/PictureFolder.h"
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
        parent_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 720, 370, 0, 0, 0);
        XMapWindow(display_, parent_);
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
        if (parent_ != 0)
            XDestroyWindow(display_, parent_);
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

}  // namespace
