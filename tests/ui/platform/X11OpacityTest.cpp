/*
 * Gives windows a layered alpha and reads back, through the test's own X client, which X11 window
 * carries the opacity property and with what value. The fixture creates windows on both sides, the
 * window system's own and the client's, and can adopt a client window into the window system. The
 * test first builds every arrangement of holder and layered window, then takes each through the
 * same cycle: layered style on, several alphas, style off. TearDown unwinds both sets of windows,
 * newest first.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/win/DisplayBackend.h"
#include "platform/win/Window.h"
#include "platform/win/WindowPlacement.h"
#include "platform/win/X11Backend.h"
#include "tests/ui/platform/X11Client.h"
#include "tests/ui/platform/X11Parent.h"

// The layered-window alpha on an X server: the top-level X11 window that holds a layered window
// carries _NET_WM_WINDOW_OPACITY (0xFFFFFFFF opaque), by which compositing window managers dim
// it; once the window is no longer layered, it carries none.
namespace {

class X11Opacity : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (Win::GetDisplayBackend() == nullptr || !X11Client::Open())
            GTEST_SKIP() << "no X display";
        // TearDown runs even when SetUp skips, so this flag keeps it from closing a client that
        // was never opened.
        open_ = true;
        Win::EnsureWindowClass("QxOpacityTestWindow", &Win::DefWindowProcW);
    }
    void TearDown() override
    {
        // Ours go before theirs, so that an adopted window is destroyed while the X11 window under
        // it still exists.
        for (Win::HWND window : ours_)
            Win::DestroyWindow(window);
        Win::PumpMessages();
        // Children were created after their parents, so walking backwards destroys a slot before
        // its host.
        for (auto at = theirs_.rbegin(); at != theirs_.rend(); ++at)
            X11Client::DestroyWindow(*at);
        if (open_)
            X11Client::Close();
        Win::ResetInputState();
    }

    Win::HWND Own(Win::HWND parent, uint32_t style)
    {
        const Win::HWND window = Win::CreateWindowExW(0, "QxOpacityTestWindow", u"Opacity", style | Win::WS_VISIBLE, 10,
                                                      10, 300, 200, parent, nullptr, nullptr);
        // Inserting at the front makes TearDown's forward loop destroy a child before its parent.
        ours_.insert(ours_.begin(), window);
        return window;
    }
    X11Client::WindowId Theirs(X11Client::WindowId parent)
    {
        // A parent of 0 asks for a top-level window; any other gets a child inset by 5 pixels.
        const X11Client::WindowId window =
            parent == 0 ? X11Client::CreateWindow(400, 300) : X11Client::CreateChildWindow(parent, 5, 5, 350, 250);
        theirs_.push_back(window);
        return window;
    }
    Win::HWND Adopted(X11Client::WindowId window)
    {
        const Win::HWND adopted = Win::AdoptX11Window(window);
        ours_.insert(ours_.begin(), adopted);
        return adopted;
    }

    std::vector<Win::HWND> ours_;
    std::vector<X11Client::WindowId> theirs_;
    bool open_ = false;
};

// An empty result stands for a window without the property, which the test tells apart from one
// that carries the opaque value.
std::vector<unsigned long> OpacityOf(X11Client::WindowId window)
{
    return X11Client::Values(window, "_NET_WM_WINDOW_OPACITY");
}

TEST_F(X11Opacity, TheTopLevelThatHoldsALayeredWindowCarriesItsAlpha)
{
    struct Case {
        const char* what;
        Win::HWND layered;
        X11Client::WindowId holder;
        // Windows on the way up that must stay without the property.
        std::vector<X11Client::WindowId> others;
    };
    std::vector<Case> cases;
    {
        const Win::HWND top = Own(nullptr, Win::WS_OVERLAPPED);
        const Win::HWND child = Own(top, Win::WS_CHILD);
        // The child is listed to show that the alpha stays on the top-level and is not repeated on
        // windows inside it.
        cases.push_back({"a top-level of ours", top, Win::X11WindowOf(top), {Win::X11WindowOf(child)}});
    }
    {
        const X11Client::WindowId host = Theirs(0);
        cases.push_back({"a host's top-level", Adopted(host), host, {}});
    }
    {
        const X11Client::WindowId host = Theirs(0);
        const X11Client::WindowId slot = Theirs(host);
        cases.push_back({"a host's window inside its top-level", Adopted(slot), host, {slot}});
    }
    {
        // As a reparenting window manager has it: its frame around the host's client window,
        // which alone says it is managed.
        const X11Client::WindowId frame = Theirs(0);
        const X11Client::WindowId client = Theirs(frame);
        // Without WM_STATE here this case would look like a plain nested one, with the frame as
        // the outermost window; the property makes the client the expected holder.
        X11Client::SetValues(client, "WM_STATE", {1, 0});
        const X11Client::WindowId slot = Theirs(client);
        cases.push_back({"a managed host's window", Adopted(slot), client, {frame, slot}});
    }
    TestSupport::SettleX11();

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NE(c.layered, nullptr);
        ASSERT_NE(c.holder, 0u);
        // The style is kept from before the layered bit is added, so that writing it back below
        // takes the layering away.
        const auto style = static_cast<uint32_t>(Win::GetWindowLongPtrW(c.layered, Win::GWL_EXSTYLE));
        Win::SetWindowLongPtrW(c.layered, Win::GWL_EXSTYLE, static_cast<intptr_t>(style | Win::WS_EX_LAYERED));
        struct Step {
            uint8_t alpha;
            unsigned long shown;
        };
        // The 8-bit alpha is repeated in all four bytes: 51 is 0x33 and gives 0x33333333. At 255
        // the window is still layered, so the property must be present with its opaque value, not
        // removed.
        for (const Step step : {Step{128, 0x80808080ul}, Step{51, 0x33333333ul}, Step{255, 0xFFFFFFFFul}}) {
            ASSERT_TRUE(Win::SetLayeredWindowAttributes(c.layered, 0, step.alpha, Win::LWA_ALPHA));
            TestSupport::SettleX11();
            EXPECT_EQ(OpacityOf(c.holder), std::vector<unsigned long>{step.shown}) << int{step.alpha};
            for (const X11Client::WindowId other : c.others)
                EXPECT_TRUE(OpacityOf(other).empty()) << other;
        }
        Win::SetWindowLongPtrW(c.layered, Win::GWL_EXSTYLE, static_cast<intptr_t>(style));
        TestSupport::SettleX11();
        EXPECT_TRUE(OpacityOf(c.holder).empty()) << "opaque again";
    }
}

}  // namespace
