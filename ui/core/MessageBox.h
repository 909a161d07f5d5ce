#pragma once

#include <cstdint>
#include <vector>

#include "QxBase/Util/String.h"
#include "platform/win/Window.h"

// Message boxes that are modal to the whole thread. The editor shares the host's UI thread with the
// host's windows and other editors, and a system box disables only its owner: every other enabled
// top-level window of the thread is disabled while a box is open, and exactly those are enabled
// again after.
namespace UI {

using WindowList = std::vector<Win::HWND>;

// Icon kinds as callers pass them.
enum MessageBoxIcon : int32_t {
    kIconNone = 0,
    kIconError = 1,
    kIconWarning = 2,
    kIconQuestion = 3,
    kIconInformation = 4,
};

// Modality as callers pass it: the platform's modality bits, shifted right by 12.
enum MessageBoxModality : int32_t {
    kApplicationModal = 0,
    kSystemModal = 1,
    kTaskModal = 2,
};

// [ui-thread] Disables every enabled top-level window of the calling thread but `except`; the
// windows it disabled, in the order they were listed.
WindowList DisableThreadWindows(Win::HWND except);

// [ui-thread] Enables each listed window that still exists, then empties the list.
void EnableWindows(WindowList& windows);

// Disables the thread's windows for a scope and enables them again however it is left.
class ThreadWindowsDisabled {
public:
    explicit ThreadWindowsDisabled(Win::HWND except) : windows_(DisableThreadWindows(except)) {}
    ~ThreadWindowsDisabled() { EnableWindows(windows_); }
    ThreadWindowsDisabled(const ThreadWindowsDisabled&) = delete;
    ThreadWindowsDisabled& operator=(const ThreadWindowsDisabled&) = delete;

private:
    WindowList windows_;
};

// [ui-thread] A box with one OK button, owned by `owner` (may be null), with every other window of
// the thread disabled; returns when it is closed.
void ShowMessageBox(Win::HWND owner, const String& caption, const String& text, int32_t modality, int32_t icon);

// [ui-thread] The same with Yes and No, application-modal, No the default with `defaultNo`; true
// for Yes.
bool ShowMessageBoxResult(Win::HWND owner, const String& caption, const String& text, bool defaultNo, int32_t icon);

}  // namespace UI
