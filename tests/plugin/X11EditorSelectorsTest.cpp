#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <X11/Xlib.h>

#include "host/ArgumentBlock.h"
#include "host/HostSide.h"
#include "host/ParameterAccess.h"
#include "host/PluginInstance.h"
#include "protocol/HostProtocol.h"
#include "tests/support/LoadedLibrary.h"
#include "tests/support/OpenCloseCycles.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/ui/platform/X11Client.h"
#include "tests/ui/platform/X11ServerErrors.h"

namespace {

using Host::ArgumentBlock;

constexpr uint32_t kUI = HostProtocol::kUIThread;

// Selector 29's three editor calls these tests make: open inside an X11 window, forward a paint
// (sub-operation 7, message 15; `answered` gets the editor's answer) and close.
int OpenEditorIn(Host::PluginInstance& instance, X11Client::WindowId window)
{
    ArgumentBlock open(sizeof(HostProtocol::EditorBlock));
    open.Put<uint64_t>(offsetof(HostProtocol::EditorBlock, parentWindow), window);
    return instance.Call(HostProtocol::Selector::EditorCommand, kUI, open.Data());
}

int PaintEditor(Host::PluginInstance& instance, uint32_t* answered = nullptr)
{
    ArgumentBlock paint(sizeof(HostProtocol::EditorBlock));
    paint.Put<uint32_t>(offsetof(HostProtocol::EditorBlock, operation), HostProtocol::kEditorHostMessage);
    paint.Put<uint32_t>(offsetof(HostProtocol::EditorBlock, message), 15);
    const int result = instance.Call(HostProtocol::Selector::EditorCommand, kUI, paint.Data());
    if (answered != nullptr)
        *answered = paint.Get<uint32_t>(offsetof(HostProtocol::EditorBlock, messageResult));
    return result;
}

int CloseEditor(Host::PluginInstance& instance)
{
    ArgumentBlock close(sizeof(HostProtocol::EditorBlock));
    close.Put<uint32_t>(offsetof(HostProtocol::EditorBlock, operation), HostProtocol::kEditorClose);
    return instance.Call(HostProtocol::Selector::EditorCommand, kUI, close.Data());
}

// Forwards a paint to the editor (selector 29, sub-operation 7, message 15) and waits until the
// editor's X window shows the header's colour.
void ExpectPaintedHeader(Host::PluginInstance& instance, X11Client::WindowId editor)
{
    uint32_t answered = 0;
    EXPECT_EQ(PaintEditor(instance, &answered), 0);
    EXPECT_EQ(answered, 1u);
    uint32_t header = 0;
    // The deadline only keeps a broken build from hanging: a busy machine may take seconds.
    for (const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
         header != 0x313A42u && std::chrono::steady_clock::now() < deadline;) {
        X11Client::Sync();
        header = X11Client::PixelAt(editor, 300, 10);
        if (header != 0x313A42u)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(header, 0x313A42u) << std::hex << header;
}

// The test's own X client, the host's side of the display: open for each test and closed after
// it, whatever the test's outcome.
class X11EditorSelectors : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (std::getenv("DISPLAY") == nullptr)
            GTEST_SKIP() << "no X server";
        ASSERT_TRUE(X11Client::Open());
        open_ = true;
    }
    void TearDown() override
    {
        if (open_)
            X11Client::Close();
    }

private:
    bool open_ = false;
};

// The library's editor inside a window of the test's own X client, as a Linux host embeds it: the
// parent goes to selector 29 as its X11 window id, paints come through sub-operation 7 and the
// pointer through selector 31.
TEST_F(X11EditorSelectors, TheEditorOpensPaintsTakesAClickAndClosesInsideTheHostsWindow)
{
    const X11Client::WindowId parent = X11Client::CreateWindow(720, 370);
    X11Client::Sync();
    {
        Host::HostSide host;
        std::unique_ptr<Host::PluginInstance> instance = PluginTest::MakeLibraryInstance(host);
        ASSERT_NE(instance, nullptr);
        ASSERT_EQ(OpenEditorIn(*instance, parent), 0);
        X11Client::Sync();
        ASSERT_FALSE(X11Client::Children(parent).empty()) << "the editor's window is inside the host's";
        const X11Client::WindowId editor = X11Client::Children(parent).back();
        X11Client::Attributes attributes;
        ASSERT_TRUE(X11Client::Query(editor, attributes));
        EXPECT_EQ(attributes.width, 720);
        EXPECT_EQ(attributes.height, 370);

        ExpectPaintedHeader(*instance, editor);

        // A click on Bypass (10 from the header content's right edge at x 614) through selector 31.
        const Host::ParameterAccess parameters(*instance, Host::ParameterList::kAutomatable);
        float before = -1.0f;
        ASSERT_EQ(parameters.Get(kUI, 0, before), 0);
        for (uint32_t kind : {6u, 0u, 1u}) {
            ArgumentBlock mouse(sizeof(HostProtocol::MouseBlock));
            mouse.Put<int32_t>(offsetof(HostProtocol::MouseBlock, x), 614 - 50);
            mouse.Put<int32_t>(offsetof(HostProtocol::MouseBlock, y), 25);
            mouse.Put<uint32_t>(offsetof(HostProtocol::MouseBlock, kind), kind);
            mouse.Put<uint32_t>(offsetof(HostProtocol::MouseBlock, flags), kind == 0 ? 1u : 0u);
            mouse.Put<uint32_t>(offsetof(HostProtocol::MouseBlock, handled), 9);
            EXPECT_EQ(instance->Call(HostProtocol::Selector::EditorMouseEvent, kUI, mouse.Data()), 0);
            EXPECT_LE(mouse.Get<uint32_t>(offsetof(HostProtocol::MouseBlock, handled)), 1u);
        }
        float after = -1.0f;
        ASSERT_EQ(parameters.Get(kUI, 0, after), 0);
        EXPECT_NE(after, before) << "Global Bypass flipped";

        ArgumentBlock key(sizeof(HostProtocol::KeyBlock));
        key.Put<uint32_t>(offsetof(HostProtocol::KeyBlock, kind), 0);
        key.Put<uint32_t>(offsetof(HostProtocol::KeyBlock, key), 0x41);
        EXPECT_EQ(instance->Call(HostProtocol::Selector::EditorKeyEvent, kUI, key.Data()), 0);

        EXPECT_EQ(CloseEditor(*instance), 0);
        X11Client::Sync();
        EXPECT_TRUE(X11Client::Children(parent).empty()) << "closing takes the editor's window away";
    }
    X11Client::DestroyWindow(parent);
}

// A host that makes the editor's window larger than the editor's limits (as a host window that
// forwards whatever size it got): the frame keeps to 1400 x 850 in the corner and the rest of the
// window shows the page's colour, on the software presenter and under the OpenGL overlay (which
// cleared it black), also after another window covered it.
// The pictures show no vectorscope: this host forwards paints but never runs the library's message
// loop (the test program shares no window system with the library), so no animation step runs on
// the software path, and the overlay's first frame may come after the capture. The scope at this
// size is seen through pellux-host, which runs the loop (X11EditorSizes).
TEST_F(X11EditorSelectors, AWindowLargerThanTheEditorsLimitsShowsThePageBeyondTheFrame)
{
    constexpr uint32_t kPage = 0x13161Au;
    constexpr int kWidth = 1560;
    constexpr int kHeight = 960;
    for (const char* overlay : {"off", "on"}) {
        SCOPED_TRACE(testing::Message() << "overlay " << overlay);
        const TestSupport::ScopedEnvironment choice("QX_GL_OVERLAY", overlay);
        const X11Client::WindowId parent = X11Client::CreateWindow(kWidth, kHeight);
        X11Client::Sync();
        {
            Host::HostSide host;
            std::unique_ptr<Host::PluginInstance> instance = PluginTest::MakeLibraryInstance(host);
            ASSERT_NE(instance, nullptr);
            ASSERT_EQ(OpenEditorIn(*instance, parent), 0);
            ArgumentBlock size(sizeof(HostProtocol::EditorBlock));
            size.Put<uint32_t>(offsetof(HostProtocol::EditorBlock, operation), HostProtocol::kEditorResize);
            size.Put<int32_t>(offsetof(HostProtocol::EditorBlock, width), kWidth);
            size.Put<int32_t>(offsetof(HostProtocol::EditorBlock, height), kHeight);
            ASSERT_EQ(instance->Call(HostProtocol::Selector::EditorCommand, kUI, size.Data()), 0);
            X11Client::Sync();
            ASSERT_FALSE(X11Client::Children(parent).empty());
            const X11Client::WindowId editor = X11Client::Children(parent).back();
            // Beside and below the frame, and the window's far corner.
            const auto beyondShowsThePage = [&] {
                uint32_t seen[3] = {};
                for (int attempt = 0; attempt < 100; ++attempt) {
                    EXPECT_EQ(PaintEditor(*instance), 0);
                    X11Client::Sync();
                    seen[0] = X11Client::PixelAt(editor, 1480, 400);
                    seen[1] = X11Client::PixelAt(editor, 700, 920);
                    seen[2] = X11Client::PixelAt(editor, kWidth - 1, kHeight - 1);
                    if (seen[0] == kPage && seen[1] == kPage && seen[2] == kPage)
                        return true;
                    std::this_thread::sleep_for(std::chrono::milliseconds(50));
                }
                ADD_FAILURE() << std::hex << seen[0] << " " << seen[1] << " " << seen[2];
                return false;
            };
            ExpectPaintedHeader(*instance, editor);
            EXPECT_TRUE(beyondShowsThePage());
            X11Client::SaveCapture(X11Client::Capture(editor, kWidth, kHeight), kWidth, kHeight,
                                   std::string("X11EditorInALargerWindow-overlay-") + overlay + ".png");
            // Covered and uncovered: the server forgets what the window showed there.
            const X11Client::WindowId cover = X11Client::CreateWindow(kWidth, kHeight);
            X11Client::Sync();
            X11Client::DestroyWindow(cover);
            X11Client::Sync();
            EXPECT_TRUE(beyondShowsThePage()) << "after an exposure";
            ExpectPaintedHeader(*instance, editor);
            EXPECT_EQ(CloseEditor(*instance), 0);
        }
        X11Client::DestroyWindow(parent);
    }
}

// A host that sizes its window, and the editor's with it, from nothing to the largest size X
// allows and back, over and over, with the OpenGL overlay on: the overlay's window never grows
// past the editor's limits (a software rasteriser died on a drawable of 32767 x 32767 once the
// window shrank again), and the editor still paints.
TEST_F(X11EditorSelectors, TheOverlayKeepsToTheEditorsLimitsWhateverSizeTheHostGives)
{
    const TestSupport::ScopedEnvironment choice("QX_GL_OVERLAY", "on");
    const X11Client::WindowId parent = X11Client::CreateWindow(720, 370);
    X11Client::Sync();
    {
        Host::HostSide host;
        std::unique_ptr<Host::PluginInstance> instance = PluginTest::MakeLibraryInstance(host);
        ASSERT_NE(instance, nullptr);
        ASSERT_EQ(OpenEditorIn(*instance, parent), 0);
        X11Client::Sync();
        ASSERT_FALSE(X11Client::Children(parent).empty());
        const X11Client::WindowId editor = X11Client::Children(parent).back();
        ExpectPaintedHeader(*instance, editor);
        const auto largestOverlay = [&] {
            std::pair<int, int> largest{0, 0};
            for (const X11Client::WindowId child : X11Client::Children(editor)) {
                X11Client::Attributes shown;
                if (X11Client::Query(child, shown))
                    largest = {std::max(largest.first, shown.width), std::max(largest.second, shown.height)};
            }
            return largest;
        };
        struct Size {
            int width;
            int height;
        };
        constexpr Size kSizes[] = {{1, 1}, {720, 370}, {4000, 3000}, {32767, 32767}, {4000, 3000}, {720, 370}};
        std::pair<int, int> largest{0, 0};
        for (int round = 0; round < 300; ++round) {
            for (const Size& size : kSizes) {
                X11Client::ResizeWindow(parent, size.width, size.height);
                ArgumentBlock resize(sizeof(HostProtocol::EditorBlock));
                resize.Put<uint32_t>(offsetof(HostProtocol::EditorBlock, operation), HostProtocol::kEditorResize);
                resize.Put<int32_t>(offsetof(HostProtocol::EditorBlock, width), size.width);
                resize.Put<int32_t>(offsetof(HostProtocol::EditorBlock, height), size.height);
                ASSERT_EQ(instance->Call(HostProtocol::Selector::EditorCommand, kUI, resize.Data()), 0);
                ASSERT_EQ(PaintEditor(*instance), 0);
                X11Client::Sync();
                const std::pair<int, int> now = largestOverlay();
                largest = {std::max(largest.first, now.first), std::max(largest.second, now.second)};
            }
        }
        EXPECT_GT(largest.first, 0) << "the overlay's window was there";
        EXPECT_LE(largest.first, 1400);
        EXPECT_LE(largest.second, 850);
        X11Client::ResizeWindow(parent, 720, 370);
        X11Client::Sync();
        ExpectPaintedHeader(*instance, editor);
        EXPECT_EQ(CloseEditor(*instance), 0);
    }
    X11Client::DestroyWindow(parent);
}

// The errors the host's own handler heard about that window.
X11Client::WindowId gProvoked = 0;
int gHostHeard = 0;

int HostErrorHandler(Display*, XErrorEvent* error)
{
    if (error->error_code == BadWindow && error->resourceid == gProvoked)
        ++gHostHeard;
    return 0;
}

// A host that set its X error handler before the library set its own: an error of the host's
// own connection (a request about a window it destroyed) reaches the host's handler, not ours.
// In a process of its own, so that the library sets its handler after the host's.
TEST(X11HostErrors, AnErrorOfTheHostsConnectionReachesTheHostsHandler)
{
    if (std::getenv("DISPLAY") == nullptr)
        GTEST_SKIP() << "no X server";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            if (!X11Client::Open())
                std::_Exit(10);
            XSetErrorHandler(&HostErrorHandler);
            const X11Client::WindowId parent = X11Client::CreateWindow(720, 370);
            X11Client::Sync();
            int code = 0;
            {
                Host::HostSide host;
                std::unique_ptr<Host::PluginInstance> instance = PluginTest::MakeLibraryInstance(host);
                if (instance == nullptr || OpenEditorIn(*instance, parent) != 0)
                    std::_Exit(11);
                gProvoked = X11Client::CreateWindow(10, 10);
                X11Client::DestroyWindow(gProvoked);
                X11Client::MoveWindow(gProvoked, 5, 5);
                X11Client::Sync();
                code = gHostHeard == 1 ? 0 : 20 + gHostHeard;
                if (CloseEditor(*instance) != 0)
                    code = 12;
            }
            X11Client::DestroyWindow(parent);
            X11Client::Close();
            std::exit(code);
        },
        testing::ExitedWithCode(0), "");
}

// The top-level window of that title that the library made since `before` was listed; 0 for none.
X11Client::WindowId NewTopLevelTitled(const std::vector<X11Client::WindowId>& before, const std::string& title)
{
    for (const X11Client::WindowId window : X11Client::StackingOrder()) {
        if (std::find(before.begin(), before.end(), window) == before.end() &&
            X11Client::Text(window, "_NET_WM_NAME") == title)
            return window;
    }
    return 0;
}

// Parents no editor can live in: another instance's editor window and the tool-tip window the
// first editor made (closing the second editor once destroyed the first one's), the root window
// (the editor became an unmanaged child of the desktop) and an InputOnly window. Each open is
// refused, the first editor's windows stay, and it still paints and closes.
TEST_F(X11EditorSelectors, ParentsThatCannotHoldAnEditorAreRefused)
{
    const X11Client::WindowId parent = X11Client::CreateWindow(720, 370);
    const X11Client::WindowId inputOnly = X11Client::CreateInputOnlyWindow(720, 370);
    X11Client::Sync();
    {
        Host::HostSide host;
        std::unique_ptr<Host::PluginInstance> first = PluginTest::MakeLibraryInstance(host);
        std::unique_ptr<Host::PluginInstance> second = PluginTest::MakeLibraryInstance(host);
        ASSERT_NE(first, nullptr);
        ASSERT_NE(second, nullptr);
        const std::vector<X11Client::WindowId> topLevels = X11Client::StackingOrder();
        ASSERT_EQ(OpenEditorIn(*first, parent), 0);
        X11Client::Sync();
        ASSERT_FALSE(X11Client::Children(parent).empty());
        const X11Client::WindowId editor = X11Client::Children(parent).back();
        const X11Client::WindowId toolTip = NewTopLevelTitled(topLevels, "ToolTip HostWindow");
        ASSERT_NE(toolTip, 0u) << "the editor's tool-tip window";

        for (const X11Client::WindowId refused : {editor, toolTip, X11Client::Root(), inputOnly}) {
            SCOPED_TRACE(refused);
            EXPECT_EQ(OpenEditorIn(*second, refused), 7);
            EXPECT_EQ(CloseEditor(*second), 0);
        }
        second.reset();
        X11Client::Sync();
        ASSERT_EQ(X11Client::Children(parent).size(), 1u);
        EXPECT_EQ(X11Client::Children(parent).back(), editor);
        X11Client::Attributes tip;
        EXPECT_TRUE(X11Client::Query(toolTip, tip)) << "the tool-tip window is still there";
        EXPECT_TRUE(X11Client::Children(toolTip).empty());

        ExpectPaintedHeader(*first, editor);

        EXPECT_EQ(CloseEditor(*first), 0);
        X11Client::Sync();
        EXPECT_TRUE(X11Client::Children(parent).empty());
    }
    X11Client::DestroyWindow(inputOnly);
    X11Client::DestroyWindow(parent);
}

// X errors of the whole process (Xlib has one handler), counted for the windows in `watched`, then
// handed on to the handler that was in place.
struct ErrorCount {
    static inline std::vector<X11Client::WindowId> watched;
    static inline int count = 0;
    static inline XErrorHandler previous = nullptr;

    static int Handle(Display* display, XErrorEvent* error)
    {
        if (std::find(watched.begin(), watched.end(), error->resourceid) != watched.end())
            ++count;
        return previous != nullptr ? previous(display, error) : 0;
    }
};

// The host destroys its window with the editor inside: the server destroys the editor's windows
// with it, while the library still holds them. Once the library has heard of it (from the first
// request that failed, or the server's own report) it sends nothing more about them: no error
// per paint, resize, move or click for as long as the host keeps talking to the editor, and no
// crash. The overlay, drawing on a thread and a connection of its own, stops too: the server
// sends no error about the windows to any connection, read or not (before, one or two a frame,
// which the next reader of the overlay's connection handed to whatever error handler the process
// had then). Another instance's editor meanwhile paints as before.
TEST_F(X11EditorSelectors, AnEditorWhoseWindowTheServerDestroyedMakesNoMoreRequests)
{
    const TestSupport::ScopedEnvironment overlay("QX_GL_OVERLAY", "on");
    X11Client::ServerErrors serverErrors;
    ASSERT_TRUE(serverErrors.Recording()) << "the X server's RECORD extension";
    const X11Client::WindowId doomed = X11Client::CreateWindow(720, 370);
    X11Client::Sync();
    // Made once the first is gone: above it, it would hide the picture read back from it.
    X11Client::WindowId other = 0;
    {
        Host::HostSide host;
        std::unique_ptr<Host::PluginInstance> orphan = PluginTest::MakeLibraryInstance(host);
        std::unique_ptr<Host::PluginInstance> witness = PluginTest::MakeLibraryInstance(host);
        ASSERT_NE(orphan, nullptr);
        ASSERT_NE(witness, nullptr);
        ASSERT_EQ(OpenEditorIn(*orphan, doomed), 0);
        X11Client::Sync();
        ASSERT_FALSE(X11Client::Children(doomed).empty());
        ExpectPaintedHeader(*orphan, X11Client::Children(doomed).back());
        ErrorCount::watched = {doomed};
        for (const X11Client::WindowId child : X11Client::Children(doomed)) {
            ErrorCount::watched.push_back(child);
            for (const X11Client::WindowId grandchild : X11Client::Children(child))
                ErrorCount::watched.push_back(grandchild);
        }
        ErrorCount::count = 0;
        ErrorCount::previous = XSetErrorHandler(&ErrorCount::Handle);

        X11Client::DestroyWindow(doomed);
        other = X11Client::CreateWindow(720, 370);
        X11Client::Sync();
        // What a host goes on sending to an editor it forgot it orphaned.
        const auto talk = [&](int round) {
            EXPECT_EQ(PaintEditor(*orphan), 0);
            ArgumentBlock size(sizeof(HostProtocol::EditorBlock));
            size.Put<uint32_t>(offsetof(HostProtocol::EditorBlock, operation), HostProtocol::kEditorResize);
            size.Put<int32_t>(offsetof(HostProtocol::EditorBlock, width), 800 + round);
            size.Put<int32_t>(offsetof(HostProtocol::EditorBlock, height), 400 + round);
            EXPECT_EQ(orphan->Call(HostProtocol::Selector::EditorCommand, kUI, size.Data()), 0);
            ArgumentBlock place(sizeof(HostProtocol::EditorBlock));
            place.Put<uint32_t>(offsetof(HostProtocol::EditorBlock, operation), HostProtocol::kEditorMove);
            place.Put<uint32_t>(offsetof(HostProtocol::EditorBlock, firstValue), static_cast<uint32_t>(round));
            EXPECT_EQ(orphan->Call(HostProtocol::Selector::EditorCommand, kUI, place.Data()), 0);
            ArgumentBlock mouse(sizeof(HostProtocol::MouseBlock));
            mouse.Put<int32_t>(offsetof(HostProtocol::MouseBlock, x), 100 + round);
            mouse.Put<int32_t>(offsetof(HostProtocol::MouseBlock, y), 100);
            mouse.Put<uint32_t>(offsetof(HostProtocol::MouseBlock, kind), 6);
            EXPECT_EQ(orphan->Call(HostProtocol::Selector::EditorMouseEvent, kUI, mouse.Data()), 0);
        };
        // The witness's opening asks the server about its parent and waits for the answer: by
        // then the library's connection has read every error of the requests before.
        const auto heardEverything = [&] {
            SCOPED_TRACE("the witness");
            EXPECT_EQ(OpenEditorIn(*witness, other), 0);
            X11Client::Sync();
            ExpectPaintedHeader(*witness, X11Client::Children(other).back());
            EXPECT_EQ(CloseEditor(*witness), 0);
            X11Client::Sync();
        };
        talk(0);
        heardEverything();
        const int afterFirst = ErrorCount::count;
        // The overlay's thread hears of it at its next frame: the server's errors stop coming.
        int sentAfterFirst = serverErrors.About(ErrorCount::watched);
        for (const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
             std::chrono::steady_clock::now() < deadline;) {
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
            const int later = serverErrors.About(ErrorCount::watched);
            if (later == sentAfterFirst)
                break;
            sentAfterFirst = later;
        }
        ASSERT_GE(sentAfterFirst, 0);
        for (int round = 1; round <= 20; ++round)
            talk(round);
        EXPECT_EQ(CloseEditor(*orphan), 0);
        heardEverything();
        EXPECT_EQ(ErrorCount::count, afterFirst) << "requests went on about the destroyed windows";
        EXPECT_EQ(serverErrors.About(ErrorCount::watched), sentAfterFirst)
            << "the server went on sending errors about the destroyed windows";
        std::cout << "errors about the destroyed windows: " << ErrorCount::count << " read here, " << sentAfterFirst
                  << " sent\n";

        // The orphaned instance opens again in a living window.
        SCOPED_TRACE("the orphan's next opening");
        EXPECT_EQ(OpenEditorIn(*orphan, other), 0);
        X11Client::Sync();
        ExpectPaintedHeader(*orphan, X11Client::Children(other).back());
        EXPECT_EQ(CloseEditor(*orphan), 0);
        XSetErrorHandler(ErrorCount::previous);
    }
    X11Client::DestroyWindow(other);
}

// Two hundred openings and closings inside a host's X11 window, with audio in between: each
// closing gives back what its opening made (the windows, the presenter's shared memory, the
// overlay's surface), so that memory after cycle 200 is within 5 MB of cycle 100; the leak check
// at exit covers the rest.
TEST_F(X11EditorSelectors, TwoHundredOpeningsInAHostsWindowKeepMemoryFlat)
{
    const X11Client::WindowId parent = X11Client::CreateWindow(720, 370);
    X11Client::Sync();
    {
        Host::HostSide host;
        std::unique_ptr<Host::PluginInstance> instance = PluginTest::MakeLibraryInstance(host);
        ASSERT_NE(instance, nullptr);
        TestSupport::SteadyAudio audio;
        TestSupport::ExpectHeldMemoryFlat(100, 200, [&](int cycle) {
            ASSERT_EQ(OpenEditorIn(*instance, parent), 0) << cycle;
            EXPECT_EQ(PaintEditor(*instance), 0);
            ASSERT_EQ(audio.Block(*instance), 0);
            ASSERT_EQ(CloseEditor(*instance), 0) << cycle;
        });
        X11Client::Sync();
        EXPECT_TRUE(X11Client::Children(parent).empty());
    }
    X11Client::DestroyWindow(parent);
}

}  // namespace
