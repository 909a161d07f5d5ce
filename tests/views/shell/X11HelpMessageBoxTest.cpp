#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/system/Shell.h"
#include "platform/win/MessageBox.h"
#include "platform/win/MessageBoxWindow.h"
#include "platform/win/Timer.h"
#include "platform/win/Window.h"
#include "platform/win/X11Backend.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/XTestInput.h"
#include "tests/ui/platform/X11Client.h"
#include "tests/ui/platform/X11Parent.h"
#include "ui/help/HelpManager.h"

namespace {

constexpr uint32_t kBoxBackground = 0x13161Au;

// Help opened with no program to open it, on a display: the user is told in a dialog window of
// the display, which the user answers; meanwhile the thread's windows wait.
class X11HelpMessageBox : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!parent_.Open(400, 300))
            GTEST_SKIP() << "no X display";
        if (!XTestInput::Open())
            GTEST_SKIP() << "the X server has no XTest extension";
        std::filesystem::create_directories(home_.Path() / "Documents");
        previousLauncher_ =
            Win::SetProgramLauncher([](const std::string&, const std::vector<std::string>&) { return false; });
        // No script: the box is the display's.
        previousScript_ = Win::SetMessageBoxScript({});
    }
    void TearDown() override
    {
        Win::SetMessageBoxWindowObserver({});
        Win::SetMessageBoxScript(previousScript_);
        Win::SetProgramLauncher(previousLauncher_);
        XTestInput::Close();
    }

    TestSupport::X11Parent parent_;
    TestSupport::ScratchFolder home_{"qx-help-x11"};
    TestSupport::ScopedEnvironment homeVariable_{"HOME", home_.Path().string()};
    TestSupport::ScopedEnvironment configVariable_{"XDG_CONFIG_HOME", (home_.Path() / ".config").string()};
    Win::ProgramLauncher previousLauncher_;
    Win::MessageBoxScript previousScript_;
};

// At the display scale of the thread's window it stands in front of.
class X11HelpMessageBoxAtScale : public X11HelpMessageBox, public ::testing::WithParamInterface<int> {};

TEST_P(X11HelpMessageBoxAtScale, TheFailureMapsAWindowWithTheCaptionAndTextAndItsOKAnswersIt)
{
    // A top-level window of the thread, as the editor's host window is, drawn at the scale.
    const int scale = GetParam();
    const Win::HWND editor = parent_.Handle();
    ASSERT_TRUE(Win::IsWindowEnabled(editor));
    Win::SetWindowDpi(editor, static_cast<uint32_t>(scale) * Win::USER_DEFAULT_SCREEN_DPI);
    const std::u16string text =
        u"Pellux Help Documentation could not be loaded because the necessary files are not located in the "
        u"expected directory. Please re-install Pellux to restore the help files.";
    const Win::MessageBoxRequest request{nullptr, text, u"Unable to Launch Help", Win::MB_OK | Win::MB_ICONWARNING};
    EXPECT_EQ(Win::MessageBoxScale(request), static_cast<float>(scale));
    const Win::MessageBoxLayout layout = Win::LayOutMessageBox(request, static_cast<float>(scale));
    ASSERT_EQ(layout.buttons.size(), 1u);
    EXPECT_EQ(layout.buttons[0].id, Win::IDOK);
    EXPECT_GT(layout.lines.size(), 1u) << "the text broken into lines";

    // What the display shows of the box: its window's attributes, the page colour around, the
    // warning sign, lines of light text and the OK button's face.
    const auto lookAt = [&](X11Client::WindowId x) {
        X11Client::Attributes attributes;
        ASSERT_TRUE(X11Client::Query(x, attributes));
        EXPECT_TRUE(attributes.viewable) << "mapped on the display";
        EXPECT_EQ(attributes.width, layout.client.right);
        EXPECT_EQ(attributes.height, layout.client.bottom);
        EXPECT_EQ(X11Client::Text(x, "_NET_WM_NAME"), "Unable to Launch Help");
        EXPECT_NE(X11Client::Property(x, "WM_PROTOCOLS"), 0u) << "the window manager may close it";
        const std::vector<uint32_t> pixels = X11Client::Capture(x, attributes.width, attributes.height);
        ASSERT_EQ(pixels.size(), static_cast<size_t>(attributes.width * attributes.height))
            << "at " << attributes.x << "," << attributes.y;
        X11Client::SaveCapture(pixels, attributes.width, attributes.height,
                               "X11HelpMessageBox@" + std::to_string(scale) + "x.png");
        const auto at = [&](int px, int py) {
            return pixels[static_cast<size_t>(py * attributes.width + px)] & 0xFFFFFFu;
        };
        EXPECT_EQ(at(2, 2), kBoxBackground);
        const auto& icon = layout.icon;
        EXPECT_EQ(at(icon.left + 6 * scale, icon.bottom - 2 * scale), 0xE8B32Eu) << "the warning sign, beside its mark";
        int light = 0;
        for (int py = layout.text.y; py < layout.text.y + layout.lineHeight * static_cast<int>(layout.lines.size());
             ++py)
            for (int px = layout.text.x; px < attributes.width; ++px)
                light += (at(px, py) & 0xFF) > 0xA0 ? 1 : 0;
        EXPECT_GT(light, 200 * scale * scale) << "the text";
        const Win::RECT& ok = layout.buttons[0].rect;
        EXPECT_EQ(at((ok.left + ok.right) / 2, ok.top + 3 * scale), 0x313A42u) << "the button's face";
    };

    int shown = 0;
    bool editorWaited = false;
    bool closedByTimer = false;
    uint32_t closeTimer = 0;
    Win::SetMessageBoxWindowObserver([&](Win::HWND box) {
        ++shown;
        editorWaited = !Win::IsWindowEnabled(editor);
        const X11Client::WindowId x = Win::X11WindowOf(box);
        X11Client::Sync();
        EXPECT_NE(x, 0u);
        if (x != 0)
            lookAt(x);
        // The user clicks OK, through the X server, which picks the window under the pointer. A
        // click that misses is told by the close the timer makes instead, which a hang would hide.
        const Win::RECT& ok = layout.buttons[0].rect;
        if (x != 0)
            XTestInput::ClickAt(x, (ok.left + ok.right) / 2, (ok.top + ok.bottom) / 2);
        XTestInput::Sync();
        closeTimer = Win::SetTimer(10000, [&closedByTimer, box] {
            closedByTimer = true;
            Win::PostMessageW(box, Win::WM_CLOSE, 0, 0);
        });
    });
    Help::HelpManager manager;
    manager.OpenHelp(0);
    Win::KillTimer(closeTimer);

    EXPECT_EQ(shown, 1);
    EXPECT_FALSE(closedByTimer) << "the click on OK answered the box";
    EXPECT_TRUE(editorWaited) << "modal for the thread";
    EXPECT_TRUE(Win::IsWindowEnabled(editor)) << "the editor takes input again";
}

INSTANTIATE_TEST_SUITE_P(X11, X11HelpMessageBoxAtScale, ::testing::Values(1, 2));

// Headless, or on a display, a script still answers the box without a window.
TEST_F(X11HelpMessageBox, AScriptStillAnswersTheBoxWithoutAWindow)
{
    int shown = 0;
    Win::SetMessageBoxWindowObserver([&](Win::HWND) { ++shown; });
    std::vector<std::u16string> captions;
    Win::SetMessageBoxScript([&](const Win::MessageBoxRequest& box) {
        captions.push_back(box.caption);
        return Win::IDNO;
    });
    EXPECT_EQ(Win::MessageBoxW(nullptr, u"Keep it?", u"Question", Win::MB_YESNO), Win::IDNO);
    EXPECT_EQ(captions, std::vector<std::u16string>{u"Question"});
    EXPECT_EQ(shown, 0);
}

}  // namespace
