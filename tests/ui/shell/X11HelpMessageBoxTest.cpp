/*
 * Checks the message box that appears on an X11 display when the help cannot be opened, and the
 * scripted answer that replaces it. The fixture makes every program launch fail and clears the
 * message box script, so opening the help ends in a real window. An observer gets that window
 * while the call is still waiting, compares its properties and pixels with a layout computed
 * beforehand, and clicks OK to let the call return. Without a display the tests are skipped.
 */
#include <gtest/gtest.h>
#include <png.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/win/MessageBox.h"
#include "platform/win/MessageBoxWindow.h"
#include "platform/win/Shell.h"
#include "platform/win/Window.h"
#include "platform/win/X11Backend.h"
#include "tests/support/PictureFolder.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/ScratchFolder.h"
#include "tests/ui/platform/X11Client.h"
#include "tests/ui/platform/X11Parent.h"
#include "ui/help/HelpManager.h"

namespace {

// Red, green and blue only: the captured pixels are masked to 24 bits before they are compared.
constexpr uint32_t kBoxBackground = 0x13161Au;

// Help opened with no program to open it, on a display: the user is told in a dialog window of
// the display, which the user answers; meanwhile the thread's windows wait.
class X11HelpMessageBox : public ::testing::Test {
protected:
    // A skip returns from here and the test body does not run, so the rest of the setup may rely
    // on the display.
    void SetUp() override
    {
        if (!parent_.Open(400, 300))
            GTEST_SKIP() << "no X display";
        std::filesystem::create_directories(home_.Path() / "Documents");
        // The launcher reports failure without starting anything, which is what leads the help
        // manager to its message box.
        previousLauncher_ =
            Win::SetProgramLauncher([](const std::string&, const std::vector<std::string>&) { return false; });
        // No script: the box is the display's.
        previousScript_ = Win::SetMessageBoxScript({});
    }
    // The observer and the script capture locals of the test body by reference, so they must not
    // stay installed once it has ended. The launcher and script found at setup are put back.
    void TearDown() override
    {
        Win::SetMessageBoxWindowObserver({});
        Win::SetMessageBoxScript(previousScript_);
        Win::SetProgramLauncher(previousLauncher_);
    }

    TestSupport::X11Parent parent_;
    // Declared before the two variables because their values are built from its path; in reverse
    // order, the variables go before the folder does.
    TestSupport::ScratchFolder home_{"qx-help-x11"};
    TestSupport::ScopedEnvironment homeVariable_{"HOME", home_.Path().string()};
    TestSupport::ScopedEnvironment configVariable_{"XDG_CONFIG_HOME", (home_.Path() / ".config").string()};
    Win::ProgramLauncher previousLauncher_;
    Win::MessageBoxScript previousScript_;
};

TEST_F(X11HelpMessageBox, TheFailureMapsAWindowWithTheCaptionAndTextAndItsOKAnswersIt)
{
    // A top-level window of the thread, as the editor's host window is.
    const Win::HWND editor = parent_.Handle();
    ASSERT_TRUE(Win::IsWindowEnabled(editor));
    // The caption and text have to equal those the help manager uses, since the layout made from
    // them gives the size and positions expected of the real window.
    const std::u16string text =
        u"Pellux Help Documentation could not be loaded because the necessary files are not located in the "
        u"expected directory. Please re-install Pellux to restore the help files.";
    const Win::MessageBoxRequest request{nullptr, text, u"Unable to Launch Help", Win::MB_OK | Win::MB_ICONWARNING};
    const Win::MessageBoxLayout layout = Win::LayOutMessageBox(request);
    ASSERT_EQ(layout.buttons.size(), 1u);
    EXPECT_EQ(layout.buttons[0].id, Win::IDOK);
    EXPECT_GT(layout.lines.size(), 1u) << "the text broken into lines";

    int shown = 0;
    bool editorWaited = false;
    // Runs inside OpenHelp, while the box is open; afterwards there would be no window to look at.
    // A failing ASSERT here returns from the observer, not from the test.
    Win::SetMessageBoxWindowObserver([&](Win::HWND box) {
        ++shown;
        // Taken now, because the editor window is enabled again by the time OpenHelp returns.
        editorWaited = !Win::IsWindowEnabled(editor);
        const X11Client::WindowId x = Win::X11WindowOf(box);
        ASSERT_NE(x, 0u);
        // Lets the server handle the requests sent so far, so that the query sees the window as
        // mapped.
        X11Client::Sync();
        X11Client::Attributes attributes;
        ASSERT_TRUE(X11Client::Query(x, attributes));
        EXPECT_TRUE(attributes.viewable) << "mapped on the display";
        EXPECT_EQ(attributes.width, layout.client.right);
        EXPECT_EQ(attributes.height, layout.client.bottom);
        EXPECT_EQ(X11Client::Text(x, "_NET_WM_NAME"), "Unable to Launch Help");
        EXPECT_NE(X11Client::Property(x, "WM_PROTOCOLS"), 0u) << "the window manager may close it";

        // What the display shows: the page colour around, the warning sign, lines of light text
        // and the OK button's face.
        const std::vector<uint32_t> pixels = X11Client::Capture(x, attributes.width, attributes.height);
        ASSERT_EQ(pixels.size(), static_cast<size_t>(attributes.width * attributes.height));
        {
            // For a look.
            std::vector<uint32_t> rgba(pixels);
            // Swaps red and blue and makes the pixel opaque, as the PNG format wants the bytes in
            // the order R, G, B, A. For example 0x13161A becomes 0xFF1A1613, which a little-endian
            // machine stores as 13 16 1A FF.
            for (uint32_t& p : rgba)
                p = 0xFF000000u | ((p & 0xFFu) << 16) | (p & 0xFF00u) | ((p >> 16) & 0xFFu);
            png_image image{};
            image.version = PNG_IMAGE_VERSION;
            image.width = static_cast<png_uint_32>(attributes.width);
            image.height = static_cast<png_uint_32>(attributes.height);
            image.format = PNG_FORMAT_RGBA;
            // A row stride of 0 tells libpng that the rows are packed without padding.
            png_image_write_to_file(&image, (TestSupport::PictureFolder() / "X11HelpMessageBox.png").c_str(), 0,
                                    rgba.data(), 0, nullptr);
        }
        const auto at = [&](int px, int py) {
            return pixels[static_cast<size_t>(py * attributes.width + px)] & 0xFFFFFFu;
        };
        EXPECT_EQ(at(2, 2), kBoxBackground);
        const auto& icon = layout.icon;
        EXPECT_EQ(at(icon.left + 6, icon.bottom - 2), 0xE8B32Eu) << "the warning sign, beside its mark";
        // Counts pixels whose blue byte is above 0xA0, from the text's left edge to the window's
        // right edge over all lines. The background's blue is 0x1A, so it adds nothing; the exact
        // glyph shapes do not matter.
        int light = 0;
        for (int py = layout.text.y; py < layout.text.y + layout.lineHeight * static_cast<int>(layout.lines.size());
             ++py)
            for (int px = layout.text.x; px < attributes.width; ++px)
                light += (at(px, py) & 0xFF) > 0xA0 ? 1 : 0;
        EXPECT_GT(light, 200) << "the text";
        const Win::RECT& ok = layout.buttons[0].rect;
        // Three rows below the button's top edge, to stay clear of the outline and of the label in
        // the middle.
        EXPECT_EQ(at((ok.left + ok.right) / 2, ok.top + 3), 0x313A42u) << "the button's face";

        // The user clicks OK.
        Win::POINT origin{0, 0};
        // A button event carries its position both in the window and on the screen, so the client
        // origin is added for the second pair.
        Win::ClientToScreen(box, &origin);
        const int cx = (ok.left + ok.right) / 2;
        const int cy = (ok.top + ok.bottom) / 2;
        // Press and release fall on the same point, the middle of the button, to make one click.
        X11Client::SendButton(x, true, 1, cx, cy, origin.x + cx, origin.y + cy);
        X11Client::SendButton(x, false, 1, cx, cy, origin.x + cx, origin.y + cy);
        X11Client::Sync();
    });
    Help::HelpManager manager;
    // Returns once the click has answered the box, so the counts and flags below are final.
    manager.OpenHelp(0);

    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(editorWaited) << "modal for the thread";
    EXPECT_TRUE(Win::IsWindowEnabled(editor)) << "the editor takes input again";
}

// Headless, or on a display, a script still answers the box without a window.
TEST_F(X11HelpMessageBox, AScriptStillAnswersTheBoxWithoutAWindow)
{
    // Counts windows rather than answers: it has to stay 0 although a display is there.
    int shown = 0;
    Win::SetMessageBoxWindowObserver([&](Win::HWND) { ++shown; });
    std::vector<std::u16string> captions;
    Win::SetMessageBoxScript([&](const Win::MessageBoxRequest& box) {
        captions.push_back(box.caption);
        // The script's own answer must come back from MessageBoxW, and the caption it records
        // shows that it got the request.
        return Win::IDNO;
    });
    EXPECT_EQ(Win::MessageBoxW(nullptr, u"Keep it?", u"Question", Win::MB_YESNO), Win::IDNO);
    EXPECT_EQ(captions, std::vector<std::u16string>{u"Question"});
    EXPECT_EQ(shown, 0);
}

}  // namespace
