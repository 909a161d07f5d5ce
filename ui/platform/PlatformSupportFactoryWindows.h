#pragma once

#include "ui/core/PlatformSupport.h"

namespace UI::Native {

// The platform support over platform/win.
class PlatformSupportFactoryWindows final : public PlatformSupportFactoryImpl {
public:
    HostWindow* CreateHostWindow(Canvas* canvas, const String& name, Frame* frame, Util::ConfigFile* settings) override;
    Rect ClientToWindowRect(const Rect& client, bool hasMenu, const HostWindowOptions& options,
                            const String& title) override;
    Rect WindowToClientRect(const Rect& outer, bool hasMenu, const HostWindowOptions& options,
                            const String& title) override;
    bool HasFocus(Win::HWND window) override;
    void SetFocus(Win::HWND window) override;
    Point GetCursorPosInFrame(Frame* frame) override;
    Point GetFrameScreenOrigin(Frame* frame) override;
    bool PostNativeMessage(Win::HWND window, uint32_t message, Win::WPARAM wParam, Win::LPARAM lParam) override;
    Win::LRESULT SendNativeMessage(Win::HWND window, uint32_t message, Win::WPARAM wParam, Win::LPARAM lParam) override;
    Win::HWND WindowFromPoint(const Point& screen) override;
    Win::HWND GetActiveNativeWindow() override;
    bool IsControlDown() override;
    bool IsShiftDown() override;
    bool IsAltDown() override;
    bool IsWindowsKeyDown() override;
    bool IsCapsLockOn() override;
    bool IsScrollLockDown() override;
    Menu* CreateMenu() override;
    PopupMenu* CreatePopupMenu() override;
    bool BlitDIBSectionToDC(const DIBSection& section, Win::HWND window, Win::DeviceContextHandle dc,
                            const Point& destination, const Rect& source, const Point& offset) override;
    bool EditTextInline(Frame* frame, const Point& centre, String& text, std::optional<int32_t> width,
                        const std::vector<char>& replacedCharacters, int32_t alignment) override;
    bool CaptureKeyInline(Frame* frame, const Point& centre, bool& ctrl, bool& shift, bool& alt, bool& win,
                          int32_t& key, std::optional<int32_t> width) override;

    // The platform's window styles of the options: the style and the extended style.
    static std::pair<uint32_t, uint32_t> StylesOf(const HostWindowOptions& options);
};

// [ui-thread] The frame's native window, null without one.
Win::HWND NativeWindowOf(const Frame* frame);

}  // namespace UI::Native
