#include "QxBase/Util/Clipboard.h"

#include <algorithm>
#include <cstring>

namespace Util {

void SetClipboard(Win::WindowHandle owner, std::optional<uint32_t> format, const std::vector<uint8_t>& bytes,
                  const String& text)
{
    if (!Win::OpenClipboard(owner))
        return;
    if (Win::EmptyClipboard()) {
        if (format && !bytes.empty() && !Win::SetClipboardData(*format, bytes.data(), bytes.size())) {
            Win::CloseClipboard();
            return;
        }
        if (!text.IsEmpty()) {
            // Unicode, so that other applications read the same characters the UTF-8 text holds.
            const String::Wide wide = text.ToWide();
            size_t units = 0;
            while (wide[units] != 0)
                ++units;
            Win::SetClipboardData(Win::CF_UNICODETEXT, wide.get(), (units + 1) * sizeof(char16_t));
        }
    }
    Win::CloseClipboard();
}

int GetClipboardData(Win::WindowHandle owner, uint32_t format, std::vector<uint8_t>& output, uint32_t maxBytes)
{
    if (!Win::OpenClipboard(owner))
        return 0;
    if (!Win::IsClipboardFormatAvailable(format)) {
        Win::CloseClipboard();
        return 0;
    }
    const size_t size = Win::GetClipboardDataSize(format);
    if (size >= 1 && size <= maxBytes)
        Win::GetClipboardData(format, output);
    return Win::CloseClipboard() ? 1 : 0;
}

String GetClipboardText(Win::WindowHandle owner, uint32_t maxBytes)
{
    if (!Win::IsClipboardFormatAvailable(Win::CF_UNICODETEXT))
        return String();
    std::vector<uint8_t> data;
    // The limit counts characters, as it did for one-byte text.
    const uint64_t limit = static_cast<uint64_t>(maxBytes) * sizeof(char16_t);
    GetClipboardData(owner, Win::CF_UNICODETEXT, data, static_cast<uint32_t>(std::min<uint64_t>(limit, 0xFFFFFFFFu)));
    const size_t units = data.size() / sizeof(char16_t);
    if (units == 0)
        return String();
    std::vector<char16_t> text(units);
    std::memcpy(text.data(), data.data(), units * sizeof(char16_t));
    // Whatever the block holds, the text ends inside it.
    text[units - 1] = 0;
    return String::FromWide(text.data(), 1);
}

}  // namespace Util
