/*
 * Packs channels into one 32-bit colour, and writes and reads such colours as text. The parser
 * passes its channels through the same packing as the other callers, so text written here reads
 * back as the same value.
 */
#include "ui/core/Color.h"

namespace UI {

uint32_t ColorFromRGB(uint32_t red, uint32_t green, uint32_t blue)
{
    return ColorFromRGBA(red, green, blue, 0xFFu);
}

uint32_t ColorFromRGBA(uint32_t red, uint32_t green, uint32_t blue, uint32_t alpha)
{
    return ((alpha & 0xFFu) << 24) | ((red & 0xFFu) << 16) | ((green & 0xFFu) << 8) | (blue & 0xFFu);
}

String ColorToString(uint32_t color, bool withHash)
{
    const uint32_t alpha = color >> 24;
    String text = String("%1%2%3%4")
                      .Arg(withHash ? "#" : "")
                      .Arg((color >> 16) & 0xFFu, 16, 2)
                      .Arg((color >> 8) & 0xFFu, 16, 2)
                      .Arg(color & 0xFFu, 16, 2);
    if (alpha < 0xFFu)
        text += String(".%1").Arg(alpha, 16, 2);
    return text.ToUpper();
}

checked_value<uint32_t> ColorFromString(const String& text)
{
    String rest = text.Trimmed();
    if (rest.StartsWith("#"))
        rest = rest.Mid(1);
    if (rest.Length() != 6 && rest.Length() != 9)
        return {};
    // Alpha starts at 0xFF because a six-digit text fills three channels only and must come out
    // opaque.
    uint32_t channels[4] = {0, 0, 0, 0xFFu};
    // In "E0F0FF.80" the pairs start at 0, 2, 4 and 7, passing over the separator at 6; the result
    // is 0x80E0F0FF.
    const uint32_t starts[4] = {0, 2, 4, 7};
    const int count = rest.Length() == 9 ? 4 : 3;
    for (int i = 0; i < count; ++i) {
        const std::optional<uint32_t> value = rest.Mid(starts[i], 2).ToUInt(16);
        if (!value)
            return {};
        channels[i] = *value;
    }
    return checked_value<uint32_t>(ColorFromRGBA(channels[0], channels[1], channels[2], channels[3]));
}

}  // namespace UI
