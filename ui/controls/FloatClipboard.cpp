#include "ui/controls/FloatClipboard.h"

#include <cstring>
#include <string>

#include "platform/system/Clipboard.h"

namespace UI {

uint32_t RegisterFloatClipboardFormat(const char* name)
{
    const std::string text = name;
    const std::u16string wide(text.begin(), text.end());
    return Win::RegisterClipboardFormatW(wide.c_str());
}

std::vector<uint8_t> FloatClipboardBytes(float value)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return {static_cast<uint8_t>(bits), static_cast<uint8_t>(bits >> 8), static_cast<uint8_t>(bits >> 16),
            static_cast<uint8_t>(bits >> 24)};
}

std::optional<float> FloatFromClipboardBytes(const std::vector<uint8_t>& bytes)
{
    if (bytes.size() < 4)
        return std::nullopt;
    const uint32_t bits =
        uint32_t{bytes[0]} | uint32_t{bytes[1]} << 8 | uint32_t{bytes[2]} << 16 | uint32_t{bytes[3]} << 24;
    float value = 0.0f;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

}  // namespace UI
