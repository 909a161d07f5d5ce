#pragma once

#include <optional>
#include <string>
#include <vector>

// The X server's screens as a test sets them, on a connection of its own, the way a user's display
// settings, a docking station or a window manager change them: the screen's size and its monitors
// through RandR, and the window manager's work area. Whatever one object changed it undoes when it
// goes, so that the next test finds the server as it started. Kept apart from the tests, whose
// headers Xlib's macros would break.
namespace X11Screens {

struct Area {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

class Layout {
public:
    Layout();
    ~Layout();
    Layout(const Layout&) = delete;
    Layout& operator=(const Layout&) = delete;

    // Whether the server can be changed so: a display with RandR 1.5 and one output showing.
    bool Available() const;
    // The most the screen can be: the size the server started with, under Xvfb.
    Area Largest() const;
    // The screen width x height, shown whole by its output, as a display set to that resolution;
    // false when the server refuses.
    bool SetScreen(int width, int height);
    // The screen cut into these monitors, the first one the primary one (it takes the output);
    // false when the server refuses.
    bool SetMonitors(const std::vector<Area>& monitors);
    // _NET_WORKAREA with one area per desktop and _NET_CURRENT_DESKTOP (unset when none), as a
    // window manager with panels sets them on the root window.
    void SetWorkAreas(const std::vector<Area>& areas, std::optional<int> currentDesktop);
    // Every request made is done, and every client the server tells of it has been sent the news.
    void Sync();

private:
    struct State;
    State* state_;
};

}  // namespace X11Screens
