/*
 * Exercises the registry that maps command names to signals, and the way an invocation runs the
 * handlers connected to them. AddCommand creates a command or returns the existing one, so the
 * tests use it both to register and to reach the signal they connect to. Each handler's lifetime
 * is tied to a Trackable, and the handlers' log shows who ran and in what order. The last test
 * follows a command from a window to the canvas's manager.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "controller/Signal.h"
#include "controller/Trackable.h"
#include "tests/ui/core/WindowTestSupport.h"
#include "ui/core/CommandManager.h"

namespace {

using Command::CommandInvocation;
using Command::CommandManager;

// Has no behaviour of its own: it is the lifetime token that connections are bound to, and
// destroying it ends them.
struct Handler : Trackable {};

struct Commands : ::testing::Test {
    CommandManager manager;
    Handler owner;
    std::vector<std::string> calls;

    // Connects a handler that logs its tag and answers `result`.
    void Connect(const String& name, const std::string& tag, bool result, const Trackable& tracker)
    {
        // AddCommand returns the existing signal when the name is already known, so repeated calls
        // with one name add handlers to the same command.
        ConnectAdaptedSlot(manager.AddCommand(name), tracker, [this, tag, result](CommandInvocation&) {
            calls.push_back(tag);
            return result;
        });
    }
    void Connect(const String& name, const std::string& tag, bool result) { Connect(name, tag, result, owner); }
};

TEST_F(Commands, TheFirstRegistrationWinsAndBothHandlersRun)
{
    Command::CommandSignal& first = manager.AddCommand("Edit.Redo", {"Redo", true});
    // This label and the disabled state are dropped because the name already exists; the record
    // below still reads "Redo" and enabled.
    Command::CommandSignal& second = manager.AddCommand("Edit.Redo", {"Other", false});
    EXPECT_EQ(&first, &second);
    const auto record = manager.FindCommand("Edit.Redo");
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->kind, 0);
    EXPECT_EQ(record->label, "Redo");
    EXPECT_TRUE(record->has_label);
    EXPECT_TRUE(record->enabled.GetValue());

    manager.AddCommand("Launch Options Dialog");
    EXPECT_EQ(manager.FindCommand("Launch Options Dialog")->kind, 1);
    EXPECT_FALSE(manager.FindCommand("Launch Options Dialog")->has_label);

    Connect("Edit.Redo", "a", true);
    Connect("Edit.Redo", "b", true);
    EXPECT_TRUE(manager.InvokeCommand("Edit.Redo"));
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "b"}));
}

TEST_F(Commands, TheLastHandlerAnswers)
{
    struct Case {
        bool first;
        bool second;
        bool expected;
    };
    // The first two rows settle the rule: true then false gives false, so one success is not
    // enough, and false then true gives true, so one failure does not spoil the result.
    const Case cases[] = {{true, false, false}, {false, true, true}, {true, true, true}, {false, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.first) + std::to_string(c.second));
        // Handlers pile up on a command, so each case needs its own manager; with a shared one,
        // earlier rows' handlers would run again.
        CommandManager fresh;
        for (bool result : {c.first, c.second})
            ConnectAdaptedSlot(fresh.AddCommand("Audio.Bypass"), owner,
                               [result](CommandInvocation&) { return result; });
        EXPECT_EQ(fresh.InvokeCommand("Audio.Bypass"), c.expected);
    }
}

TEST_F(Commands, UnknownNamesAndCaseRunNothing)
{
    Connect("File.Help", "help", true);
    // Names are matched case-sensitively: "file.help" does not find "File.Help", and its handler
    // logs nothing.
    EXPECT_FALSE(manager.InvokeCommand("file.help"));
    EXPECT_FALSE(manager.InvokeCommand("Never Added"));
    // Removing or disabling a name that was never added must be a harmless no-op.
    manager.RemoveCommand("Never Added");
    manager.SetCommandEnabled("Never Added", false);
    EXPECT_TRUE(calls.empty());
    // A null name and an empty one are the same command.
    Connect(String(), "empty", true);
    EXPECT_TRUE(manager.InvokeCommand(""));
    EXPECT_EQ(calls, (std::vector<std::string>{"empty"}));
    // Without live handlers a command is handled by nobody.
    manager.AddCommand("Quiet");
    EXPECT_FALSE(manager.InvokeCommand("Quiet"));
}

TEST_F(Commands, AReentrantInvocationIsRefusedAndTheOuterGoesOn)
{
    std::vector<bool> inner;
    ConnectAdaptedSlot(manager.AddCommand("Edit.Undo"), owner, [&](CommandInvocation&) {
        // This asks for the command that is still running. The call returns false at once instead
        // of recursing without end.
        inner.push_back(manager.InvokeCommand("Edit.Undo"));
        // Other commands nest freely.
        inner.push_back(manager.InvokeCommand("Other"));
        return true;
    });
    Connect("Edit.Undo", "second", true);
    Connect("Other", "other", true);
    EXPECT_TRUE(manager.InvokeCommand("Edit.Undo"));
    EXPECT_EQ(inner, (std::vector<bool>{false, true}));
    // The refused inner call ran no handler, queued nothing.
    EXPECT_EQ(calls, (std::vector<std::string>{"other", "second"}));
}

TEST_F(Commands, AHandlerRemovingItsCommandLetsTheOthersRun)
{
    ConnectAdaptedSlot(manager.AddCommand("Session.Update Global Dirty Flag"), owner, [&](CommandInvocation&) {
        // The command goes while its own signal is still calling handlers. The running invocation
        // must survive that: "after" still runs, and its true becomes the result. Only later
        // lookups and invocations find nothing.
        manager.RemoveCommand("Session.Update Global Dirty Flag");
        calls.push_back("remover");
        return false;
    });
    Connect("Session.Update Global Dirty Flag", "after", true);
    EXPECT_TRUE(manager.InvokeCommand("Session.Update Global Dirty Flag"));
    EXPECT_EQ(calls, (std::vector<std::string>{"remover", "after"}));
    EXPECT_EQ(manager.FindCommand("Session.Update Global Dirty Flag"), nullptr);
    EXPECT_FALSE(manager.InvokeCommand("Session.Update Global Dirty Flag"));
}

TEST_F(Commands, ADeadOwnersHandlerIsSkipped)
{
    auto gone = std::make_unique<Handler>();
    Connect("Edit.Redo", "gone", true, *gone);
    Connect("Edit.Redo", "kept", false);
    // Destroying the tracker disconnects its handler. The invocation then answers false, from
    // "kept" alone, so the dead handler's true has no influence.
    gone.reset();
    EXPECT_FALSE(manager.InvokeCommand("Edit.Redo"));
    EXPECT_EQ(calls, (std::vector<std::string>{"kept"}));
}

TEST_F(Commands, EnablingGoesThroughTheParameter)
{
    manager.AddCommand("Audio.Bypass", {"Bypass", true});
    std::vector<bool> heard;
    // Listening on the parameter itself proves that SetCommandEnabled writes through it. The
    // command starts enabled, so setting false is a real change and is heard exactly once.
    manager.FindCommand("Audio.Bypass")->enabled.GetSignal().Connect(owner, [&](bool value) {
        heard.push_back(value);
    });
    manager.SetCommandEnabled("Audio.Bypass", false);
    EXPECT_FALSE(manager.FindCommand("Audio.Bypass")->enabled.GetValue());
    EXPECT_EQ(heard, (std::vector<bool>{false}));
}

TEST_F(Commands, DerivedInvocationsReachHandlersThatLookForThem)
{
    String key;
    ConnectAdaptedSlot(manager.AddCommand("Set Dynamic Help Layout Key"), owner, [&](CommandInvocation& invocation) {
        // Handlers receive the base type and have to look for the derived one. An invocation made
        // from the name alone carries no layout key, so the cast gives null and the handler
        // declines.
        auto* help = dynamic_cast<Command::SetDynamicHelpLayoutCommand*>(&invocation);
        if (help == nullptr)
            return false;
        key = help->helpLayoutKey;
        return true;
    });
    Command::SetDynamicHelpLayoutCommand help("Set Dynamic Help Layout Key", nullptr, "Help/Width");
    EXPECT_TRUE(manager.Invoke(help));
    EXPECT_EQ(key, "Help/Width");
    EXPECT_FALSE(manager.InvokeCommand("Set Dynamic Help Layout Key"));
}

// A window's command travels window -> frame -> the canvas's manager, with the window as sender.
TEST(WindowCommands, PostCommandReachesTheCanvasManagerWithItsSender)
{
    TestSupport::FrameOnCanvas f;
    Handler owner;
    UI::Window* sender = nullptr;
    ConnectAdaptedSlot(f.canvas.GetCommandManager().AddCommand("File.Help", {"Help", true}), owner,
                       [&](CommandInvocation& invocation) {
                           sender = invocation.sender;
                           return true;
                       });
    UI::Window window(&f.frame, nullptr, "Button");
    EXPECT_TRUE(window.PostCommand("File.Help", &window));
    EXPECT_EQ(sender, &window);
    // Posting straight from the frame with no sender overwrites the pointer recorded before, so
    // the null check below shows that the handler ran again.
    EXPECT_TRUE(f.frame.PostCommand("File.Help", nullptr));
    EXPECT_EQ(sender, nullptr);
    EXPECT_FALSE(window.PostCommand("File.Options", &window));

    // With no frame there is no route to a manager, so the command is not handled although its
    // name is registered on the canvas.
    UI::Window detached(nullptr, nullptr, "Detached");
    EXPECT_FALSE(detached.PostCommand("File.Help", &detached));
}

}  // namespace
