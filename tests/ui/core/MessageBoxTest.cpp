#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <vector>

#include "platform/win/MessageBox.h"
#include "platform/win/Window.h"
#include "ui/core/MessageBox.h"

namespace {

Win::LRESULT Plain(Win::HWND window, uint32_t message, Win::WPARAM wParam, Win::LPARAM lParam)
{
    return Win::DefWindowProcW(window, message, wParam, lParam);
}

// Three top-level windows of this thread (the second one disabled), and a script that records
// which windows were enabled while the box was open.
class MessageBoxTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Win::WNDCLASSEXA info;
        info.cbSize = sizeof info;
        info.lpfnWndProc = &Plain;
        info.lpszClassName = "QxUIMessageBoxTest";
        ASSERT_NE(Win::RegisterClassExA(info), 0);
        for (Win::HWND& window : windows_)
            window = Win::CreateWindowExW(0, "QxUIMessageBoxTest", nullptr, Win::WS_POPUP, 0, 0, 10, 10, nullptr,
                                          nullptr, nullptr);
        Win::EnableWindow(windows_[1], false);
        previous_ = Win::SetMessageBoxScript([this](const Win::MessageBoxRequest& request) {
            request_ = request;
            enabledDuring_.clear();
            for (Win::HWND window : windows_)
                enabledDuring_.push_back(Win::IsWindowEnabled(window));
            if (during_)
                during_();
            return answer_;
        });
    }

    void TearDown() override
    {
        Win::SetMessageBoxScript(previous_);
        for (Win::HWND window : windows_)
            Win::DestroyWindow(window);
        EXPECT_TRUE(Win::UnregisterClassA("QxUIMessageBoxTest", nullptr));
    }

    std::vector<bool> EnabledNow() const
    {
        std::vector<bool> enabled;
        for (Win::HWND window : windows_)
            enabled.push_back(Win::IsWindowEnabled(window));
        return enabled;
    }

    Win::HWND windows_[3] = {};
    Win::MessageBoxScript previous_;
    std::optional<Win::MessageBoxRequest> request_;
    std::vector<bool> enabledDuring_;
    std::function<void()> during_;
    int answer_ = Win::IDOK;
};

TEST_F(MessageBoxTest, EveryOtherWindowIsDisabledWhileTheBoxIsOpenAndOnlyThoseAreEnabledAfter)
{
    UI::ShowMessageBox(windows_[0], "Pellux", "Could not load the preset.", UI::kTaskModal, UI::kIconError);
    ASSERT_TRUE(request_);
    // The owner is disabled by the box itself, as the platform does, and enabled again after it.
    EXPECT_EQ(enabledDuring_, (std::vector<bool>{false, false, false}));
    EXPECT_EQ(EnabledNow(), (std::vector<bool>{true, false, true}));
    EXPECT_EQ(request_->owner, windows_[0]);
    EXPECT_EQ(request_->caption, u"Pellux");
    EXPECT_EQ(request_->text, u"Could not load the preset.");
    EXPECT_EQ(request_->type, Win::MB_OK | Win::MB_TASKMODAL | Win::MB_ICONERROR);
}

TEST_F(MessageBoxTest, AWindowDestroyedWhileTheBoxIsOpenIsSkipped)
{
    during_ = [this] {
        Win::DestroyWindow(windows_[2]);
        windows_[2] = nullptr;
    };
    UI::ShowMessageBox(nullptr, "Pellux", "Gone", UI::kApplicationModal, UI::kIconNone);
    EXPECT_EQ(EnabledNow(), (std::vector<bool>{true, false, false}));
    EXPECT_TRUE(Win::IsWindowEnabled(windows_[0]));
}

TEST_F(MessageBoxTest, AQuestionAnsweredNoGivesFalse)
{
    struct Case {
        bool defaultNo;
        int32_t icon;
        int answer;
        bool expected;
        uint32_t type;
    };
    const Case cases[] = {
        {false, UI::kIconQuestion, Win::IDNO, false, Win::MB_YESNO | Win::MB_ICONQUESTION},
        {true, UI::kIconQuestion, Win::IDYES, true, Win::MB_YESNO | Win::MB_ICONQUESTION | Win::MB_DEFBUTTON2},
        {false, UI::kIconWarning, Win::IDYES, true, Win::MB_YESNO | Win::MB_ICONWARNING},
        {false, UI::kIconInformation, Win::IDNO, false, Win::MB_YESNO | Win::MB_ICONINFORMATION},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        answer_ = c.answer;
        EXPECT_EQ(UI::ShowMessageBoxResult(windows_[2], "Pellux", "Discard the changes?", c.defaultNo, c.icon),
                  c.expected);
        EXPECT_EQ(request_->type, c.type);
        EXPECT_EQ(EnabledNow(), (std::vector<bool>{true, false, true}));
    }
}

TEST_F(MessageBoxTest, TheWindowsAreEnabledAgainWhenTheScopeIsLeftByAnException)
{
    try {
        const UI::ThreadWindowsDisabled disabled(windows_[1]);
        EXPECT_EQ(EnabledNow(), (std::vector<bool>{false, false, false}));
        throw std::runtime_error("dialog failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(EnabledNow(), (std::vector<bool>{true, false, true}));
}

}  // namespace
