#include "ui/core/MessageBox.h"

#include "platform/win/MessageBox.h"
#include "ui/core/ModalLoop.h"

namespace UI {

namespace {

uint32_t IconBits(int32_t icon)
{
    switch (icon) {
    case kIconError:
        return Win::MB_ICONERROR;
    case kIconWarning:
        return Win::MB_ICONWARNING;
    case kIconQuestion:
        return Win::MB_ICONQUESTION;
    case kIconInformation:
        return Win::MB_ICONINFORMATION;
    default:
        return 0;
    }
}

int Show(Win::HWND owner, const String& caption, const String& text, uint32_t type)
{
    const ThreadWindowsDisabled disabled(owner);
    const ModalLoopScope loop;
    const String::Wide wideText = text.ToWide();
    const String::Wide wideCaption = caption.ToWide();
    return Win::MessageBoxW(owner, wideText.get(), wideCaption.get(), type);
}

}  // namespace

WindowList DisableThreadWindows(Win::HWND except)
{
    WindowList disabled;
    Win::EnumThreadWindows(Win::GetCurrentThreadId(), [&](Win::HWND window) {
        if (window != except && Win::IsWindowEnabled(window)) {
            Win::EnableWindow(window, false);
            disabled.push_back(window);
        }
        return true;
    });
    return disabled;
}

void EnableWindows(WindowList& windows)
{
    for (Win::HWND window : windows) {
        if (Win::IsWindow(window))
            Win::EnableWindow(window, true);
    }
    windows.clear();
}

void ShowMessageBox(Win::HWND owner, const String& caption, const String& text, int32_t modality, int32_t icon)
{
    const uint32_t mode = (static_cast<uint32_t>(modality) << 12) & Win::MB_MODEMASK;
    Show(owner, caption, text, Win::MB_OK | mode | IconBits(icon));
}

bool ShowMessageBoxResult(Win::HWND owner, const String& caption, const String& text, bool defaultNo, int32_t icon)
{
    const uint32_t type =
        Win::MB_YESNO | Win::MB_APPLMODAL | IconBits(icon) | (defaultNo ? Win::MB_DEFBUTTON2 : Win::MB_DEFBUTTON1);
    return Show(owner, caption, text, type) == Win::IDYES;
}

}  // namespace UI
