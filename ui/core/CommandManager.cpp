#include "ui/core/CommandManager.h"

namespace Command {

CommandManager::command_struct::command_struct(const String& commandName, const Registration& registration)
    : name(commandName), kind(registration.has_label ? 0 : 1), label(registration.label),
      has_label(registration.has_label)
{
}

CommandSignal& CommandManager::AddCommand(const String& name, const Registration& registration)
{
    auto found = commands_.find(name);
    if (found == commands_.end())
        found = commands_.emplace(name, std::make_shared<command_struct>(name, registration)).first;
    return found->second->signal;
}

void CommandManager::RemoveCommand(const String& name)
{
    commands_.erase(name);
}

void CommandManager::SetCommandEnabled(const String& name, bool value)
{
    if (const std::shared_ptr<command_struct> command = FindCommand(name))
        command->enabled.SetValue(value);
}

bool CommandManager::Invoke(CommandInvocation& invocation)
{
    const std::shared_ptr<command_struct> command = FindCommand(invocation.name);
    if (!command)
        return false;
    bool handled = false;
    // The signal would queue a nested emission and run it after this one; a command that runs
    // itself again is refused instead, so the inner caller learns at once that nothing ran.
    if (command->signal.GetInternals()->IsEmitting())
        return false;
    // The record is held for the call: a handler may remove its own command (or the manager's
    // entry may go) while the remaining handlers still run.
    command->signal.Emit(invocation, &handled);
    return handled;
}

bool CommandManager::InvokeCommand(const String& name)
{
    CommandInvocation invocation(name, nullptr);
    return Invoke(invocation);
}

std::shared_ptr<CommandManager::command_struct> CommandManager::FindCommand(const String& name) const
{
    const auto found = commands_.find(name);
    return found != commands_.end() ? found->second : nullptr;
}

}  // namespace Command
