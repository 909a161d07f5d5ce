#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "QxBase/Util/String.h"
#include "platform/system/Clipboard.h"

namespace Util {

// [ui-thread] Replaces the clipboard's contents by the bytes under the caller's private format
// (when one is given and there are bytes) and the text as Unicode text (when it is not empty).
// Does nothing when the clipboard cannot be opened.
void SetClipboard(Win::WindowHandle owner, std::optional<uint32_t> format, const std::vector<uint8_t>& bytes,
                  const String& text);

// [ui-thread] Copies the clipboard's block of that format into the output when it is there and
// holds 1 to maxBytes bytes, leaving the output unchanged otherwise. The result of closing the
// clipboard (1), or 0 when the format is not there or the clipboard cannot be opened.
int GetClipboardData(Win::WindowHandle owner, uint32_t format, std::vector<uint8_t>& output, uint32_t maxBytes);

// [ui-thread] The clipboard's text, of up to maxBytes - 1 characters (UTF-16 units); null when
// there is none or it cannot be read.
String GetClipboardText(Win::WindowHandle owner, uint32_t maxBytes);

}  // namespace Util
