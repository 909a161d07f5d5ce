#pragma once

#include <cstdint>
#include <optional>
#include <vector>

// A float value on the clipboard as the value controls copy and paste it: its four bytes, lowest
// first, under a format of the control's own, beside a text that other programs can read.
namespace UI {

// [any-thread] The format's number, the same for every caller that names it.
uint32_t RegisterFloatClipboardFormat(const char* name);
std::vector<uint8_t> FloatClipboardBytes(float value);
// The value of the first four bytes; nothing when there are fewer.
std::optional<float> FloatFromClipboardBytes(const std::vector<uint8_t>& bytes);

}  // namespace UI
