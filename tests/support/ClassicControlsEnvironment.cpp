// Prepares the classic controls for every canvas a test program of their layer makes, as the
// plug-in does before it makes its editor's canvas: the code-drawn creators that a canvas copies
// when it is made. Run before main, as the scratch home is, so that no test's canvas comes first.
#include "ui/controls/ClassicControls.h"

namespace {

struct ClassicControlsEnvironment {
    ClassicControlsEnvironment() { UI::InstallClassicControls(); }
};

const ClassicControlsEnvironment environment;

}  // namespace
