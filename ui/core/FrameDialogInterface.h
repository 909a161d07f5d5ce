#pragma once

// What the frame asks of the dialog shown in it and of the shared context menu: the classes
// that implement these live above the window core, which routes input by these answers alone.

namespace UI {

class Menu;
class Window;

// The dialog active in a frame, as the frame routes input around it. UI thread only.
class FrameDialogInterface {
public:
    // The dialog as a window: keys go to it, the mouse hits only it while it is modal.
    virtual Window* GetDialogWindow() = 0;
    // Showing or closing: input is held back meanwhile.
    virtual bool IsDialogTransitioning() const = 0;
    virtual bool IsDialogModal() const = 0;

protected:
    ~FrameDialogInterface() = default;
};

// The context menu a frame shares among its controls. UI thread only.
class FrameMenuInterface {
public:
    // The window whose going makes the frame forget the menu.
    virtual Window* GetMenuWindow() = 0;
    virtual Menu* GetMenu() = 0;

protected:
    ~FrameMenuInterface() = default;
};

}  // namespace UI
