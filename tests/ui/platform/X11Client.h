#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A client of the X server of its own, as a host is: it makes the editor's parent window, reads
// back pixels and plays the user with events it sends. Kept apart from the tests, whose headers
// Xlib's macros would break.
namespace X11Client {

using WindowId = unsigned long;

struct Attributes {
    int width = 0;
    int height = 0;
    bool viewable = false;
    WindowId parent = 0;
    // Placed and stacked by the client itself, past any window manager (menus, tips).
    bool overrideRedirect = false;
    int x = 0;
    int y = 0;
    // Drawn around the window, outside its width and height.
    int border = 0;
};

bool Open();
void Close();

// While one lives, an error the server answers a request of the process with (a window that went
// between two requests, say) fails that request instead of ending the program.
class ErrorsIgnored {
public:
    ErrorsIgnored();
    ~ErrorsIgnored();
    ErrorsIgnored(const ErrorsIgnored&) = delete;
    ErrorsIgnored& operator=(const ErrorsIgnored&) = delete;

private:
    void* previous_ = nullptr;
};
// A mapped top-level window, black.
WindowId CreateWindow(int width, int height);
// A mapped child window of the parent at the place, black.
WindowId CreateChildWindow(WindowId parent, int x, int y, int width, int height);
void DestroyWindow(WindowId window);
// The keyboard to the (viewable) window, as a window manager gives it to a program's top level.
void GiveFocus(WindowId window);
// A mapped top-level InputOnly window: it takes input and shows nothing.
WindowId CreateInputOnlyWindow(int width, int height);
// The screen's root window.
WindowId Root();
// Resizes the window as its owner does: the server tells every client that listens.
void ResizeWindow(WindowId window, int width, int height);
// Moves the window in its parent as its owner (or any other client) does.
void MoveWindow(WindowId window, int x, int y);
// False when the window cannot be asked about.
bool Query(WindowId window, Attributes& attributes);
// Where the window's top-left pixel is on the screen, through any window manager's frame; false
// when the window cannot be asked about.
bool ScreenPosition(WindowId window, int& x, int& y);
// Whether a client (a window manager) has taken the root window's substructure: it is asked
// before any other top-level window is mapped, moved or sized.
bool RootRedirected();
// The window it is a transient (owned) window of; 0 for none.
WindowId TransientFor(WindowId window);
// The pixel's 24-bit colour, 0xRRGGBB.
uint32_t PixelAt(WindowId window, int x, int y);
// The 24-bit colours of the window's top-left width x height pixels, row by row, read back in one
// request; empty when the window cannot be read.
std::vector<uint32_t> Capture(WindowId window, int width, int height);
// Captured pixels as a PNG of that name beside the test program (TestSupport::PictureFolder), for
// a look; nothing when the pixels are not width x height.
void SaveCapture(std::vector<uint32_t> pixels, int width, int height, const std::string& name);
// The root window's children from the bottom of the stack to its top.
std::vector<WindowId> StackingOrder();
// The window's children from the bottom of its stack to its top.
std::vector<WindowId> Children(WindowId window);
// The first 32-bit value of the window's property of the name; 0 without one.
WindowId Property(WindowId window, const char* name);
// Every 32-bit value of the property; empty without one.
std::vector<unsigned long> Values(WindowId window, const char* name);
// Sets the property to 32-bit values, its type the atom of its name (as WM_STATE's is).
void SetValues(WindowId window, const char* name, const std::vector<unsigned long>& values);
// The bytes of an 8-bit property (a text, or a list of texts each ending in NUL); empty without one.
std::string Text(WindowId window, const char* name);
// Waits until the server has handled every request of this client.
void Sync();

void SendButton(WindowId window, bool press, unsigned button, int x, int y, int xRoot, int yRoot);
// The root position is where the pointer is on the screen.
void SendMotion(WindowId window, int x, int y, int xRoot = 0, int yRoot = 0);
void SendLeave(WindowId window);
// A press of the key that carries the symbol, without modifiers.
void SendKeyPress(WindowId window, unsigned long keySym);
// The window manager's close: WM_PROTOCOLS with WM_DELETE_WINDOW.
void SendDeleteWindow(WindowId window);
// What a window manager tells a client whose top-level window it moved: a synthetic
// ConfigureNotify with the window's place on the screen and its size as they are now.
void SendMovedNotify(WindowId window);

}  // namespace X11Client
