// Prepares the editor's layers for every canvas a test program at the design tools' layer or above
// makes, as the plug-in does before it makes its editor's canvas: the classic controls' creators,
// the design tool of every frame, the palette editor and the Design Aid. Run before main, as the
// scratch home is, so that no test's canvas comes first.
#include "design/Design.h"

namespace {

struct DesignToolsEnvironment {
    DesignToolsEnvironment() { UI::InstallDesignTool(); }
};

const DesignToolsEnvironment environment;

}  // namespace
