/*
 * Drives the keyboard handler directly with key codes, without posting window messages. The
 * fixture registers commands that append their names to a list and counts the handler's signal for
 * keys passed to the host. One test walks a table of support levels, keys and modifiers through
 * HandleKey, the other enters one step earlier, through HandleKeyboardMessage.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "controller/ParamTypes.h"
#include "platform/win/Window.h"
#include "ui/canvas/Canvas.h"
#include "ui/core/CommandManager.h"
#include "ui/core/HostWindow.h"
#include "ui/core/PlatformSupport.h"
#include "views/options/PelluxKeyboardHandler.h"

namespace {

using Command::PelluxKeyboardHandler;

// The handler over a host window of a canvas whose commands record what runs.
class PelluxKeyboardHandlerTest : public ::testing::Test {
protected:
    PelluxKeyboardHandlerTest()
    {
        // Key state is kept by the platform layer rather than by this object, so it is cleared
        // before a test reads it.
        Win::ResetInputState();
        for (const char* name : {"File.History", "FIle.Options", "File.Help", "Audio.Bypass", "Edit.Undo", "Edit.Redo"})
            ConnectAdaptedSlot(canvas_.GetCommandManager().AddCommand(String(name)), tracker_,
                               [this, name](Command::CommandInvocation&) {
                                   // The slot keeps a pointer to a string literal, which outlives
                                   // the loop, so capturing the loop variable by value is enough.
                                   ran.push_back(name);
                                   return true;
                               });
        handler_.keyPassedToHost.Connect(tracker_, [this] { ++passed; });
    }

    UI::Canvas canvas_{"UI/Layouts"};
    std::unique_ptr<UI::Native::HostWindow> host_{
        UI::Native::PlatformSupportFactoryImpl::Get().CreateHostWindow(&canvas_, "Main", nullptr, nullptr)};
    Controller::EnumParamMemory support_{1, {String("None"), String("Minimal"), String("Full")}};
    // Takes pointers to the host window and the parameter, so both are declared above it and are
    // destroyed after it.
    PelluxKeyboardHandler handler_{host_.get(), &support_};
    Trackable tracker_;
    std::vector<std::string> ran;
    int passed = 0;
};

TEST_F(PelluxKeyboardHandlerTest, TheSupportLevelDecidesWhichKeysTheEditorTakes)
{
    // One key press and its expected outcome. A null command means that nothing may run, and alt
    // comes last with a default so that rows can omit it.
    struct Case {
        unsigned int level;
        uint32_t key;
        uint32_t modifiers;
        bool handled;
        bool toHost;
        const char* command;
        int signals;
        bool alt = false;
    };
    // Level 0 gives keys to the host and signals, level 1 gives it B and Z but not Tab or 0x1000,
    // and neither level runs a command. At level 2 nothing goes to the host: plain B runs
    // Audio.Bypass, while B with a modifier or Alt runs nothing, and Z runs Edit.Undo only with
    // exactly 0x08.
    const Case cases[] = {
        {0, 'H', 0, false, true, nullptr, 1},        {0, Win::VK_TAB, 0, false, true, nullptr, 1},
        {1, 'B', 0, false, true, nullptr, 0},        {1, Win::VK_TAB, 0, false, false, nullptr, 0},
        {1, 0x1000, 0, false, false, nullptr, 0},    {2, 'B', 0, true, false, "Audio.Bypass", 0},
        {2, 'B', 0x10, false, false, nullptr, 0},    {2, 'B', 0x08, false, false, nullptr, 0},
        {2, 'O', 0, true, false, "FIle.Options", 0}, {2, 0x70, 0, true, false, "File.Help", 0},
        {2, 'P', 0, false, false, nullptr, 0},       {2, 'M', 0, false, false, nullptr, 0},
        {2, 'Z', 0, false, false, nullptr, 0},       {2, 'B', 0, false, false, nullptr, 0, true},
        {2, 0xBE, 0, false, false, nullptr, 0},      {2, 0xBC, 0, false, false, nullptr, 0},
        {2, 'D', 0, false, false, nullptr, 0},       {2, 'F', 0, false, false, nullptr, 0},
        {2, 'Z', 0x08, true, false, "Edit.Undo", 0}, {2, 'Y', 0x08, true, false, "Edit.Redo", 0},
        {2, 'Z', 0x18, false, false, nullptr, 0},    {2, 'Y', 0, false, false, nullptr, 0},
        {1, 'Z', 0x08, false, true, nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.level << " key " << c.key << " modifiers " << c.modifiers
                                        << " alt " << c.alt);
        support_.SetValue(c.level);
        // Alt is asked of the platform's key state, not of the event's flags.
        Win::SetKeyDown(Win::VK_MENU, c.alt);
        ran.clear();
        passed = 0;
        bool toHost = false;
        EXPECT_EQ(handler_.HandleKey(c.key, c.modifiers, toHost), c.handled);
        EXPECT_EQ(toHost, c.toHost);
        // The null test comes first because a std::string must not be built from a null pointer.
        // Comparing whole lists also catches a command that ran twice.
        EXPECT_EQ(ran, c.command != nullptr ? std::vector<std::string>{c.command} : std::vector<std::string>{});
        EXPECT_EQ(passed, c.signals);
    }
}

TEST_F(PelluxKeyboardHandlerTest, OnlyPressesOutsideDesignModeReachTheBindings)
{
    support_.SetValue(PelluxKeyboardHandler::kFull);
    bool toHost = false;
    // This call and the next differ only in their first two arguments: 0, 1 must run nothing, and
    // 1, 0 must run File.History once.
    EXPECT_FALSE(handler_.HandleKeyboardMessage(0, 1, 'H', 'H', 0, false, toHost));
    EXPECT_TRUE(ran.empty());
    EXPECT_TRUE(handler_.HandleKeyboardMessage(1, 0, 'H', 'H', 0, false, toHost));
    EXPECT_EQ(ran, std::vector<std::string>{"File.History"});
}

}  // namespace
