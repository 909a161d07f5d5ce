#include "platform/win/MessageBox.h"

#include <cstdio>
#include <string>

#include "platform/win/DisplayBackend.h"
#include "platform/win/MessageBoxWindow.h"
#include "platform/win/Utf8.h"
#include "platform/win/Window.h"
#include "platform/win/WindowSystem.h"

namespace Win {

namespace {

int DefaultButton(uint32_t type)
{
    const bool second = (type & MB_DEFMASK) == MB_DEFBUTTON2;
    switch (type & MB_TYPEMASK) {
    case MB_YESNO:
        return second ? IDNO : IDYES;
    case MB_OKCANCEL:
        return second ? IDCANCEL : IDOK;
    default:
        return IDOK;
    }
}

// One line on the stream: line breaks of the text become spaces.
std::string Utf8(const std::u16string& text)
{
    std::string out = Utf8FromUtf16(text);
    for (char& c : out) {
        if (c == '\n' || c == '\r')
            c = ' ';
    }
    return out;
}

}  // namespace

MessageBoxScript SetMessageBoxScript(MessageBoxScript script)
{
    WindowSystem& system = ProcessWindows();
    const std::lock_guard<std::mutex> lock(system.mutex);
    std::swap(system.messageBoxScript, script);
    return script;
}

int MessageBoxW(NativeWindowTag* owner, const char16_t* text, const char16_t* caption, uint32_t type)
{
    MessageBoxRequest request{owner, text != nullptr ? text : u"", caption != nullptr ? caption : u"Error", type};
    MessageBoxScript script;
    {
        WindowSystem& system = ProcessWindows();
        const std::lock_guard<std::mutex> lock(system.mutex);
        script = system.messageBoxScript;
    }
    // The box is modal to its owner.
    const bool disabledOwner = owner != nullptr && IsWindowEnabled(owner);
    if (disabledOwner)
        EnableWindow(owner, false);
    int answer = 0;
    if (script) {
        answer = script(request);
    } else {
        // The line goes to the error stream also where the user sees the box: it is the record a
        // program run from a terminal keeps.
        const std::string line = Utf8(request.caption) + ": " + Utf8(request.text) + "\n";
        std::fputs(line.c_str(), stderr);
        std::fflush(stderr);
        answer = GetDisplayBackend() != nullptr ? RunMessageBoxWindow(request) : DefaultButton(type);
    }
    if (disabledOwner && IsWindow(owner))
        EnableWindow(owner, true);
    return answer;
}

}  // namespace Win
