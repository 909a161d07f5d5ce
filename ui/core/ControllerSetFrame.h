#pragma once

#include "controller/ControllerSet.h"
#include "ui/core/Frame.h"

namespace UI {

// A window-tree root that is at the same time a set of controllers: it answers the editor's
// requests for float, bool and enum parameters by name. The frame of the main plug-in window
// derives from it and implements the answers.
class ControllerSetFrame : public Frame, public Controller::ControllerSet {
public:
    using Frame::Frame;
    ~ControllerSetFrame() override;
};

}  // namespace UI
