#pragma once

#include "QxBase/Util/String.h"
#include "ui/core/Window.h"

namespace UI {

class DesignAid;

// What the Design Aid's three tool windows share: each is the root window of the frame of a host
// window of its own, excluded from design mode, and serves the Design Aid that opened it. The
// tools themselves (the window maker's type list, the window tree, the property table) grow on
// these. The window maker lives in WindowMaker.h, the window tree in WindowTree.h. UI thread only.
class DesignToolWindow : public Window {
public:
    DesignToolWindow(Frame* frame, DesignAid* designAid, const String& name)
        : Window(frame, nullptr, name), designAid_(designAid)
    {
    }
    DesignAid* GetDesignAid() const { return designAid_; }

private:
    DesignAid* designAid_;
};

}  // namespace UI
