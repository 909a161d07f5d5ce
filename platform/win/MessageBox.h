#pragma once

#include <cstdint>
#include <functional>
#include <string>

// The platform's message box, scripted: a test installs a script that sees each box and answers
// it (and may act meanwhile, as a user or another window would while the box is open). With no
// script, the box writes its caption and text to the error stream as one line; on a display it
// then shows as a dialog window that the user answers (MessageBoxWindow.h), and headless it
// answers its default button, so that a program without a display never waits for a user.
namespace Win {

struct NativeWindowTag;

constexpr uint32_t MB_OK = 0x00000000;
constexpr uint32_t MB_OKCANCEL = 0x00000001;
constexpr uint32_t MB_YESNO = 0x00000004;
constexpr uint32_t MB_TYPEMASK = 0x0000000F;
constexpr uint32_t MB_ICONHAND = 0x00000010;
constexpr uint32_t MB_ICONERROR = MB_ICONHAND;
constexpr uint32_t MB_ICONQUESTION = 0x00000020;
constexpr uint32_t MB_ICONEXCLAMATION = 0x00000030;
constexpr uint32_t MB_ICONWARNING = MB_ICONEXCLAMATION;
constexpr uint32_t MB_ICONASTERISK = 0x00000040;
constexpr uint32_t MB_ICONINFORMATION = MB_ICONASTERISK;
constexpr uint32_t MB_ICONMASK = 0x000000F0;
constexpr uint32_t MB_DEFBUTTON1 = 0x00000000;
constexpr uint32_t MB_DEFBUTTON2 = 0x00000100;
constexpr uint32_t MB_DEFMASK = 0x00000F00;
constexpr uint32_t MB_APPLMODAL = 0x00000000;
constexpr uint32_t MB_SYSTEMMODAL = 0x00001000;
constexpr uint32_t MB_TASKMODAL = 0x00002000;
constexpr uint32_t MB_MODEMASK = 0x00003000;

constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

struct MessageBoxRequest {
    NativeWindowTag* owner = nullptr;
    std::u16string text;
    std::u16string caption;
    uint32_t type = 0;
};

// Answers a box with the id of the button pressed.
using MessageBoxScript = std::function<int(const MessageBoxRequest&)>;

// [any-thread] Installs the process's script (empty: none); the previous one.
MessageBoxScript SetMessageBoxScript(MessageBoxScript script);

// [ui-thread] Shows the box and returns the button pressed. While it is open its owner is disabled
// (and enabled again after, when it was enabled before).
int MessageBoxW(NativeWindowTag* owner, const char16_t* text, const char16_t* caption, uint32_t type);

}  // namespace Win
