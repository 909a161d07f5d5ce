#pragma once

#include <cstdint>

namespace UI {

// The key codes that windows receive in OnKeyDown and OnKeyUp: the window system's virtual keys,
// except the numeric keypad's Enter, which shares Return's virtual key and which the host window
// hands on as a code of its own.
constexpr uint32_t kReturnKey = 13;
constexpr uint32_t kEscapeKey = 27;
constexpr uint32_t kPageUpKey = 33;
constexpr uint32_t kPageDownKey = 34;
constexpr uint32_t kEndKey = 35;
constexpr uint32_t kHomeKey = 36;
constexpr uint32_t kLeftKey = 37;
constexpr uint32_t kUpKey = 38;
constexpr uint32_t kRightKey = 39;
constexpr uint32_t kDownKey = 40;
constexpr uint32_t kF2Key = 0x71;
constexpr uint32_t kKeypadEnterKey = 4096;

}  // namespace UI
