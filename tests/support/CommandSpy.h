/*
 * Adds a named command to a canvas's command manager and connects a handler that appends to two
 * vectors in step, so the same index in both describes one invocation.
 */
#pragma once

#include <string>
#include <vector>

#include "controller/Signal.h"
#include "controller/Trackable.h"
#include "ui/canvas/Canvas.h"
#include "ui/core/CommandManager.h"

namespace TestSupport {

// A command registered on a canvas that records every invocation's name and sender.
class CommandSpy : public Trackable {
public:
    CommandSpy(UI::Canvas& canvas, const String& name)
    {
        ConnectAdaptedSlot(canvas.GetCommandManager().AddCommand(name), *this,
                           [this](Command::CommandInvocation& invocation) {
                               names.push_back(invocation.name.CString());
                               senders.push_back(invocation.sender);
                               return true;
                           });
    }

    std::vector<std::string> names;
    // Borrowed pointers, kept for comparison; a window may be gone by the time they are read.
    std::vector<UI::Window*> senders;
};

}  // namespace TestSupport
