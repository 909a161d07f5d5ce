#include "platform/win/MessageBox.h"

#include <cstdio>
#include <string>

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

std::string Utf8(const std::u16string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        uint32_t c = text[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c < 0xE000) {
            c = 0xFFFD;
        }
        // One line on the stream: line breaks of the text become spaces.
        if (c == '\n' || c == '\r')
            c = ' ';
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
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
        const std::string line = Utf8(request.caption) + ": " + Utf8(request.text) + "\n";
        std::fputs(line.c_str(), stderr);
        std::fflush(stderr);
        answer = DefaultButton(type);
    }
    if (disabledOwner && IsWindow(owner))
        EnableWindow(owner, true);
    return answer;
}

}  // namespace Win
