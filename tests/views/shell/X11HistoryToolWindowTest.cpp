/*
 * Clicks the history button of the header toolbar in an editor that stands in an X11 parent, and
 * asks the X server whether a separate window appears and goes away again. SetUp moves the history
 * window into the frame of a tool host and connects the toolbar's signal to its toggle. The
 * fixture owns both through raw pointers, so TearDown has an order to keep.
 */
#include <gtest/gtest.h>

#include <memory>

#include "QxBase/Util/ConfigFile.h"
#include "controller/ParamTypes.h"
#include "platform/win/Window.h"
#include "platform/win/X11Backend.h"
#include "tests/support/HistoryDepthElement.h"
#include "tests/support/NumberHistoryInstance.h"
#include "tests/ui/platform/X11Client.h"
#include "tests/ui/platform/X11Parent.h"
#include "tests/views/shell/ShellControlsTestSupport.h"
#include "tests/views/shell/ShellTestSupport.h"
#include "ui/core/Frame.h"
#include "ui/core/PlatformSupport.h"
#include "views/shell/DSPFrame.h"
#include "views/shell/MainPluginWindow.h"
#include "views/shell/PelluxHistoryWindow.h"
#include "views/shell/ShellControlsShared.h"
#include "ui/styled/PelluxPushButton.h"

namespace {

// The editor in an X11 parent, with the header toolbar in its root frame and the history window in
// a tool host window of its own, connected as the component main window connects them.
class X11HistoryToolWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A skip still runs TearDown, which copes because the raw pointers start as null and
        // deleting null does nothing.
        if (!parent_.Open(900, 500))
            GTEST_SKIP() << "no X display";
        Win::ResetInputState();
        ShellTest::PrepareCanvas(*canvas_);
        editor_ = std::make_unique<UI::MainPluginWindow>(canvas_, parent_.Handle(), 0, 0, &plugin_,
                                                         std::shared_ptr<UI::MainPluginWindowNativeState>());
        // The factory hands back a raw pointer, which toolHost_ takes over.
        toolHost_.reset(UI::Native::PlatformSupportFactoryImpl::Get().CreateHostWindow(
            canvas_.get(), String("HistoryTool HostWindow"), nullptr, &store_));
        history_ =
            new UI::PelluxHistoryWindow(editor_->GetDSPFrame(), &instance_, &adaptor_, nullptr, {true, nullptr, 7u});
        // The history window is built on the editor's frame and then moved to the tool host's,
        // without a parent window, so that it shows in a native window of its own.
        UI::Window::SetParent(history_, nullptr, toolHost_->GetFrame());
        toolbar_ = new UI::ShellControlsShared(editor_->GetDSPFrame(), nullptr, String(""), nullptr);
        toolbar_->LoadLayout(String("HeaderControls_Component"));
        // The lambda reads history_ at the time of the click, so the pointer must stay valid for
        // as long as the toolbar can raise the signal.
        toolbar_->historyRequested.Connect(*history_, [this] { history_->ToggleToolWindow(); });
    }
    void TearDown() override
    {
        // The toolbar goes before the history window that its signal calls, and both go before the
        // hosts whose frames they were placed in.
        delete toolbar_;
        delete history_;
        toolHost_.reset();
        editor_.reset();
        Win::PumpMessages();
    }

    TestSupport::X11Parent parent_;
    std::shared_ptr<UI::Canvas> canvas_ = std::make_shared<UI::Canvas>("UI/Layouts");
    ShellTest::FakePlugin plugin_;
    TestSupport::NumberInstance instance_;
    // Declared before adaptor_, which is built with the address of its element.
    TestSupport::HistoryDepthElement depth_;
    UI::PelluxHistoryAdaptor adaptor_{&depth_.element};
    Util::ConfigFile store_{String("SOFTWARE/QxTest/X11History")};
    std::unique_ptr<UI::MainPluginWindow> editor_;
    std::unique_ptr<UI::Native::HostWindow> toolHost_;
    UI::PelluxHistoryWindow* history_ = nullptr;
    UI::ShellControlsShared* toolbar_ = nullptr;
};

TEST_F(X11HistoryToolWindow, TheToolbarOpensItAsAnOwnedWindowAndClosesIt)
{
    toolbar_->GetHistoryButton()->Click();
    Win::PumpMessages();
    toolHost_->RequestUpdate();
    TestSupport::SettleX11(2);
    const X11Client::WindowId tool = Win::X11WindowOf(toolHost_->GetNativeHandle());
    const X11Client::WindowId editor = Win::X11WindowOf(editor_->GetHostWindow()->GetNativeHandle());
    ASSERT_NE(tool, 0u);
    ASSERT_NE(tool, editor);
    X11Client::Attributes attributes;
    ASSERT_TRUE(X11Client::Query(tool, attributes));
    EXPECT_TRUE(attributes.viewable);
    EXPECT_EQ(attributes.width, 370);
    EXPECT_EQ(attributes.height, 460);
    // The transient-for hint names the editor's window as the owner, which lets a window manager
    // keep the tool in front of it.
    EXPECT_EQ(X11Client::TransientFor(tool), editor);
    // The close button's picture at its place, read back from the server.
    EXPECT_EQ(0xFF000000u | X11Client::PixelAt(tool, 294, 424), 0xFF5A5F66u);

    toolbar_->GetHistoryButton()->Click();
    Win::PumpMessages();
    TestSupport::SettleX11(2);
    // Either outcome counts as closed, a destroyed window or an unmapped one. When the query
    // fails, the && keeps the old attributes from being read.
    EXPECT_FALSE(X11Client::Query(tool, attributes) && attributes.viewable) << "closed from the toolbar";
}

}  // namespace
