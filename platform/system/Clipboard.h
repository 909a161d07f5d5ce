#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The clipboard as the editor uses it: one process-wide store of byte blocks by format number,
// opened by one owner window at a time, emptied (which makes the opener its owner), filled and
// read, then closed. Headless the store is the whole clipboard. On a display the window system's
// backend installs the desktop's clipboard (SetDesktopClipboard): what this process copies is then
// offered to other programs, and a read finds what another program copied, as on the target
// platform, where the clipboard is the desktop's.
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
//
// The reads find what the desktop's clipboard holds: while the clipboard is closed, each asks the
// desktop; an opening asks once, at its first read, unless its opener emptied it. Another
// program's clipboard comes as Unicode text alone, after a bounded wait for that program.
bool IsClipboardFormatAvailable(uint32_t format);
// [ui-thread] The block of that format copied out; false (output untouched) unless opened and present.
bool GetClipboardData(uint32_t format, std::vector<uint8_t>& output);
// [ui-thread] The size of the block of that format, 0 when there is none or the clipboard is not open.
std::size_t GetClipboardDataSize(uint32_t format);
// [ui-thread] True when it was open. Closing what the opener emptied hands it to the desktop.
bool CloseClipboard();

// ---- the desktop's clipboard ----

// The display's clipboard, shared with other programs; installed by the window system's backend,
// which answers other programs from the store and asks them for theirs.
class DesktopClipboard {
public:
    enum class Holder {
        kThisProcess,
        kNobody,
        kAnotherProgram,
    };
    struct Contents {
        Holder holder = Holder::kThisProcess;
        // Another program's text, when it gave one that could be read; no terminator.
        std::optional<std::u16string> text;
    };

    virtual ~DesktopClipboard() = default;
    // [any-thread] The store was emptied and filled by this process: the desktop's clipboard is
    // this process's now, answered from the store for as long as no other program takes it.
    virtual void Claim() = 0;
    // [any-thread] Who holds the desktop's clipboard, with another program's text. Waits for that
    // program a bounded, short time; never for a program that left an earlier request unanswered.
    virtual Contents Read() = 0;
};

// [any-thread, as a backend starts] The desktop's clipboard the store works with from now on.
void SetDesktopClipboard(DesktopClipboard* desktop);
// [any-thread, as a backend goes] The store works alone again, unless another desktop's clipboard
// was installed since.
void ForgetDesktopClipboard(DesktopClipboard* desktop);

// [any-thread] For the desktop's side, answering other programs: the block of that format as the
// store holds it, without opening the clipboard or asking the desktop; false when there is none.
bool PeekClipboardData(uint32_t format, std::vector<uint8_t>& output);
// [any-thread] For the desktop's side: another program took the desktop's clipboard, so what the
// store held is on it no more and goes; kept while the clipboard is open (a copy being made
// hands itself to the desktop when it closes, a read keeps what it read).
void DesktopClipboardTaken();

}  // namespace Win
