#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The clipboard as the editor uses it: one process-wide store of byte blocks by format number,
// opened by one owner window at a time, emptied (which makes the opener its owner), filled and
// read, then closed. It lives in this process only; nothing leaves it for other programs.
namespace Win {

// Identifies the window on whose behalf the clipboard is opened; never dereferenced.
using WindowHandle = const void*;

// The standard formats of the target platform; private formats are registered by name.
constexpr uint32_t CF_TEXT = 1;
// A packed device-independent bitmap: its 40-byte header, then the pixel rows.
constexpr uint32_t CF_DIB = 8;
constexpr uint32_t CF_UNICODETEXT = 13;
constexpr uint32_t kFirstPrivateFormat = 0xC000;

// [any-thread] The number of a private format: the same for the same name (ASCII case ignored)
// for the life of the process, from 0xC000 up; 0 for a null or empty name.
uint32_t RegisterClipboardFormatW(const char16_t* name);

// [ui-thread] True when the clipboard was free or already open for this owner.
bool OpenClipboard(WindowHandle owner);
// [ui-thread] Removes every block and makes the opener the owner; false unless opened.
bool EmptyClipboard();
// [ui-thread] Replaces the block of that format; false unless opened and emptied by this owner.
bool SetClipboardData(uint32_t format, const void* data, std::size_t size);
// [any-thread] Whether a block of that format is on the clipboard; needs no opening.
bool IsClipboardFormatAvailable(uint32_t format);
// [ui-thread] The block of that format copied out; false (output untouched) unless opened and present.
bool GetClipboardData(uint32_t format, std::vector<uint8_t>& output);
// [ui-thread] The size of the block of that format, 0 when there is none or the clipboard is not open.
std::size_t GetClipboardDataSize(uint32_t format);
// [ui-thread] True when it was open.
bool CloseClipboard();

}  // namespace Win
