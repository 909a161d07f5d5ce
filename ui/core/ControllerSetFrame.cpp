/*
 * Defines the destructor of the frame that also answers parameter requests.
 */
#include "ui/core/ControllerSetFrame.h"

namespace UI {

ControllerSetFrame::~ControllerSetFrame() = default;

}  // namespace UI
