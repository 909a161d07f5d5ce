#pragma once

#include <cstdint>
#include <ostream>
#include <string>

#include "protocol/HostProtocol.h"
#include "tools/host/InstanceOptions.h"

namespace Host {
class PluginLibrary;
}

namespace HostTool {

struct EditorOptions {
    // A stereo file processed in a loop while the editor is shown; none for silence.
    std::string input;
    // Headless: the editor's picture goes to this PNG file instead of a window.
    std::string png;
    // The display scale of the picture, 1 or 2.
    int scale = 1;
    // A state and parameters applied before the editor opens; the state saved after it closed.
    InstanceOptions instance;
};

// The editor selector's block as this host fills it (selector 29).
constexpr uint32_t kEditorBlockSize = sizeof(HostProtocol::EditorBlock);

// [ui-thread] `pellux-host editor`: one stereo instance at the input's rate (48 kHz without one)
// opens its editor, through selector 29, in a top-level X11 window of this host's on DISPLAY, and
// the program runs until the window is closed; with an input its frames go through the instance
// in a loop, at their own rate, on a processing thread. With `png` the editor opens headless
// instead, the input is processed once block by block while the editor's timers run, and the
// editor's picture is written to the file. The exit code: 0 done, 1 a failure (one line on `err`),
// 2 no display for the window.
int EditorCommand(const Host::PluginLibrary& library, const EditorOptions& options, std::ostream& out,
                  std::ostream& err);

}  // namespace HostTool
