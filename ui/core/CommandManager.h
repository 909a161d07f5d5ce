#pragma once

#include <cstdint>
#include <map>
#include <memory>

#include "QxBase/Util/String.h"
#include "controller/ParamTypes.h"
#include "controller/Signal.h"

namespace UI {
class Window;
}

namespace Command {

// One call of a named command. Derived records carry the data of particular commands; a handler
// recognises them by a dynamic_cast and answers false for a record it does not expect.
class CommandInvocation {
public:
    CommandInvocation(String commandName, UI::Window* commandSender)
        : name(std::move(commandName)), sender(commandSender)
    {
    }
    CommandInvocation(const CommandInvocation&) = delete;
    CommandInvocation& operator=(const CommandInvocation&) = delete;
    virtual ~CommandInvocation() = default;

    String name;
    // Null when the command was run by name (a shortcut, program code).
    UI::Window* sender = nullptr;
};

// The record the canvas sends "Set Dynamic Help Layout Key" with when the window under the mouse
// changes.
class SetDynamicHelpLayoutCommand : public CommandInvocation {
public:
    SetDynamicHelpLayoutCommand(String commandName, UI::Window* commandSender, String key)
        : CommandInvocation(std::move(commandName), commandSender), helpLayoutKey(std::move(key))
    {
    }

    String helpLayoutKey;
};

using CommandSignal = Signal<CommandInvocation&, bool*>;

// What AddCommand is told about a new command: its display label, when it has one.
struct CommandRegistration {
    String label;
    bool has_label = false;
};

// Each canvas's registry of named commands. Names are case-sensitive and compared byte-wise; a
// null name and an empty one are the same command. UI thread only.
class CommandManager {
public:
    using Registration = CommandRegistration;

    struct command_struct {
        explicit command_struct(const String& commandName, const Registration& registration);

        String name;
        // 0 for a command registered with a display label, 1 for one without.
        int32_t kind = 0;
        Controller::BoolParamMemory enabled{true};
        String label;
        bool has_label = false;
        CommandSignal signal;
    };

    CommandManager() = default;
    CommandManager(const CommandManager&) = delete;
    CommandManager& operator=(const CommandManager&) = delete;

    // [ui-thread] The command's signal, made on the first call; later calls return the same signal
    // and ignore their registration (the first one wins). Handlers connect with
    // ConnectAdaptedSlot.
    CommandSignal& AddCommand(const String& name, const Registration& registration = {});
    // [ui-thread] Unknown names do nothing. A running invocation of the command completes.
    void RemoveCommand(const String& name);
    // [ui-thread] Through the parameter's SetValue, so its listeners hear of it; unknown names do
    // nothing.
    void SetCommandEnabled(const String& name, bool value);

    // [ui-thread] Runs every connected handler in connection order; the last one's answer is the
    // result. False for an unknown name, and false at once (no handler runs) when the command is
    // already running further up the stack.
    bool Invoke(CommandInvocation& invocation);
    // [ui-thread] Invoke with a null sender.
    bool InvokeCommand(const String& name);

    // The record of a registered command, or null.
    std::shared_ptr<command_struct> FindCommand(const String& name) const;

private:
    struct ByteOrder {
        bool operator()(const String& a, const String& b) const { return a.Bytes() < b.Bytes(); }
    };

    std::map<String, std::shared_ptr<command_struct>, ByteOrder> commands_;
};

}  // namespace Command
