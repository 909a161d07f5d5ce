/*
 * Exercises MessageBoxW in two modes: with no script installed, where the box goes to stderr as
 * text and is answered from its type bits, and with a script that records the request and supplies
 * the answer. The second test gives the box a real owner window, so that the script can look at
 * the owner while the box is up.
 */
#include <gtest/gtest.h>

#include <optional>

#include "platform/win/MessageBox.h"
#include "platform/win/Window.h"

namespace {

using namespace Win;

TEST(MessageBoxTest, WithoutAScriptTheBoxWritesOneLineAndAnswersItsDefaultButton)
{
    struct Case {
        uint32_t type;
        int expected;
    };
    // MB_DEFBUTTON2 moves the answer to the second button: MB_YESNO gives IDYES without it and
    // IDNO with it.
    const Case cases[] = {
        {MB_OK | MB_ICONERROR, IDOK},
        {MB_YESNO | MB_ICONQUESTION, IDYES},
        {MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2, IDNO},
        {MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(MessageBoxW(nullptr, u"Two\nlines \u00e9", u"Pellux", c.type), c.expected);
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Pellux: Two lines \xc3\xa9\n");
    }
}

LRESULT Plain(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcW(window, message, wParam, lParam);
}

TEST(MessageBoxTest, TheScriptSeesTheBoxWhileItsOwnerIsDisabled)
{
    WNDCLASSEXA info;
    info.cbSize = sizeof info;
    info.lpfnWndProc = &Plain;
    info.lpszClassName = "QxMessageBoxTestOwner";
    ASSERT_NE(RegisterClassExA(info), 0);
    HWND owner =
        CreateWindowExW(0, "QxMessageBoxTestOwner", nullptr, WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr);
    std::optional<MessageBoxRequest> seen;
    bool ownerEnabled = true;
    const MessageBoxScript previous = SetMessageBoxScript([&](const MessageBoxRequest& request) {
        seen = request;
        // Sampled inside the script, because the owner is enabled again by the time MessageBoxW
        // returns.
        ownerEnabled = IsWindowEnabled(owner);
        return IDNO;
    });
    EXPECT_EQ(MessageBoxW(owner, u"Really?", u"Question", MB_YESNO | MB_ICONQUESTION), IDNO);
    // The script refers to this test's locals, so it must not stay installed after they are gone.
    SetMessageBoxScript(previous);
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->owner, owner);
    EXPECT_EQ(seen->text, u"Really?");
    EXPECT_EQ(seen->caption, u"Question");
    EXPECT_EQ(seen->type, MB_YESNO | MB_ICONQUESTION);
    EXPECT_FALSE(ownerEnabled);
    EXPECT_TRUE(IsWindowEnabled(owner));
    DestroyWindow(owner);
    EXPECT_TRUE(UnregisterClassA("QxMessageBoxTestOwner", nullptr));
}

}  // namespace
