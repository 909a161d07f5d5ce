#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "platform/win/Window.h"
#include "ui/canvas/Canvas.h"
#include "ui/core/CommandManager.h"
#include "ui/core/Frame.h"
#include "ui/core/HostWindow.h"
#include "ui/core/PlatformSupport.h"
#include "ui/core/Window.h"

namespace {

using UI::Window;

// A host window at (100, 100) whose frame holds a panel with a help key and, inside it, a button
// with one of its own and a label without.
struct DynamicHelp : ::testing::Test {
    UI::Canvas canvas{"UI/Layouts"};
    std::unique_ptr<UI::Native::HostWindow> host{
        UI::Native::PlatformSupportFactoryImpl::Get().CreateHostWindow(&canvas, "Main", nullptr, nullptr)};
    Window* panel = nullptr;
    Window* button = nullptr;
    std::vector<String> sent;
    std::vector<Window*> senders;
    Trackable owner;

    DynamicHelp()
    {
        Win::ResetInputState();
        Win::SetMonitors({{Win::RECT{0, 0, 1920, 1080}, Win::RECT{0, 0, 1920, 1040}}});
        host->OpenAt(nullptr, nullptr, "Main", UI::Rect(100, 499, 100, 399), true, UI::Native::HostWindowOptions(),
                     false);
        UI::Frame* frame = host->GetFrame();
        panel = new Window(frame, nullptr, "panel");
        panel->SetBounds(0, 0, 200, 200);
        panel->SetStringProperty("HelpLayoutKey", "Help/Panel");
        button = new Window(frame, panel, "button");
        button->SetBounds(10, 10, 50, 20);
        button->SetStringProperty("HelpLayoutKey", "Help/Button");
        (new Window(frame, panel, "label"))->SetBounds(10, 100, 50, 20);
    }
    ~DynamicHelp() override
    {
        host->Close();
        host.reset();
        Win::PumpMessages();
        Win::ResetInputState();
    }
    void Listen()
    {
        ConnectAdaptedSlot(canvas.GetCommandManager().AddCommand(UI::Canvas::kSetDynamicHelpLayoutKeyCommand), owner,
                           [this](Command::CommandInvocation& invocation) {
                               auto* help = dynamic_cast<Command::SetDynamicHelpLayoutCommand*>(&invocation);
                               EXPECT_NE(help, nullptr);
                               if (help == nullptr)
                                   return false;
                               sent.push_back(help->helpLayoutKey);
                               senders.push_back(help->sender);
                               return true;
                           });
    }
    // The cursor at a point of the frame.
    void PointAt(int32_t x, int32_t y)
    {
        const UI::Point origin = UI::Native::PlatformSupportFactoryImpl::Get().GetFrameScreenOrigin(host->GetFrame());
        Win::SetCursorPos(origin.x + x, origin.y + y);
        canvas.Tick();
    }
};

TEST_F(DynamicHelp, TheKeyOfTheWindowUnderTheMouseIsSentOnceWhenItChanges)
{
    PointAt(20, 15);
    EXPECT_TRUE(sent.empty()) << "nobody listens";
    Listen();
    PointAt(21, 15);
    PointAt(22, 16);
    EXPECT_EQ(sent, std::vector<String>{"Help/Button"});
    EXPECT_EQ(senders, std::vector<Window*>{button});
    // Over the label the panel's key holds; back on the button it is sent again.
    PointAt(20, 105);
    PointAt(20, 15);
    EXPECT_EQ(sent, (std::vector<String>{"Help/Button", "Help/Panel", "Help/Button"}));
    // Outside every keyed window, and outside the frame, nothing is sent.
    PointAt(300, 250);
    Win::SetCursorPos(5, 5);
    canvas.Tick();
    EXPECT_EQ(sent.size(), 3u);

    // A destroyed window is forgotten: a new one at the same place is announced.
    delete button;
    button = new Window(host->GetFrame(), panel, "button2");
    button->SetBounds(10, 10, 50, 20);
    button->SetStringProperty("HelpLayoutKey", "Help/Button");
    PointAt(20, 15);
    EXPECT_EQ(sent.size(), 4u);
    EXPECT_EQ(senders.back(), button);
}

}  // namespace
