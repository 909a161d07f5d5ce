#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/win/Com.h"
#include "platform/win/Window.h"

// The common file dialogs and the folder picker. Each runs a message loop of its own while it is
// open, as the platform's dialogs do: the thread's other messages are dispatched meanwhile (its
// windows paint, its timers fire, the host's windows on the thread go on), and a dialog whose
// owner is destroyed meanwhile is cancelled. One file or folder dialog at a time per thread: one
// asked for while another is open is cancelled. A test installs a script that plays the user:
// the dialog is a real window of this window system, with a file-name box, the current folder,
// the caller's hook in a child dialog (with the combo boxes of the caller's template) and the
// notifications the hook expects. Without a script the desktop's own picker runs (zenity, when
// a display is there and the program is installed); otherwise the dialog is cancelled, with one
// line on the error stream, so that a program without a display never waits for a user.
namespace Win {

struct NMHDR {
    HWND hwndFrom = nullptr;
    uintptr_t idFrom = 0;
    uint32_t code = 0;
};

using OFNHOOKPROC = uintptr_t (*)(HWND, uint32_t, WPARAM, LPARAM);

struct OPENFILENAMEW {
    uint32_t lStructSize = sizeof(OPENFILENAMEW);
    HWND hwndOwner = nullptr;
    HINSTANCE hInstance = nullptr;
    // Pairs of name and pattern, each ended by a 0, and one more 0.
    const char16_t* lpstrFilter = nullptr;
    uint32_t nFilterIndex = 0;
    // In: the default name; out: the path, or with multiple selection the folder and the names,
    // each ended by a 0, and one more 0.
    char16_t* lpstrFile = nullptr;
    uint32_t nMaxFile = 0;
    const char16_t* lpstrInitialDir = nullptr;
    const char16_t* lpstrTitle = nullptr;
    uint32_t Flags = 0;
    const char16_t* lpstrDefExt = nullptr;
    LPARAM lCustData = 0;
    OFNHOOKPROC lpfnHook = nullptr;
    const char* lpTemplateName = nullptr;
};

struct OFNOTIFYW {
    NMHDR hdr;
    OPENFILENAMEW* lpOFN = nullptr;
    char16_t* pszFile = nullptr;
};

constexpr uint32_t OFN_HIDEREADONLY = 0x00000004;
constexpr uint32_t OFN_ENABLEHOOK = 0x00000020;
constexpr uint32_t OFN_ENABLETEMPLATE = 0x00000040;
constexpr uint32_t OFN_ALLOWMULTISELECT = 0x00000200;
constexpr uint32_t OFN_EXPLORER = 0x00080000;
constexpr uint32_t OFN_ENABLEINCLUDENOTIFY = 0x00400000;
constexpr uint32_t OFN_ENABLESIZING = 0x00800000;

constexpr uint32_t CDN_FIRST = 0u - 601u;
constexpr uint32_t CDN_INITDONE = CDN_FIRST;
constexpr uint32_t CDN_SELCHANGE = CDN_FIRST - 1;
constexpr uint32_t CDN_FOLDERCHANGE = CDN_FIRST - 2;
constexpr uint32_t CDN_TYPECHANGE = CDN_FIRST - 6;

// Sent to the dialog (the hook's parent). Texts: wParam the buffer's characters, lParam the
// buffer; the answer is the text's length with its 0.
constexpr uint32_t CDM_GETSPEC = WM_USER + 100;
constexpr uint32_t CDM_GETFOLDERPATH = WM_USER + 102;
// wParam the control id, lParam the text.
constexpr uint32_t CDM_SETCONTROLTEXT = WM_USER + 104;
// The file-name box.
constexpr int kFileNameBox = 1148;

// Combo boxes.
constexpr uint32_t CB_ADDSTRING = 0x0143;
constexpr uint32_t CB_DELETESTRING = 0x0144;
constexpr uint32_t CB_GETCOUNT = 0x0146;
constexpr uint32_t CB_GETCURSEL = 0x0147;
constexpr uint32_t CB_GETLBTEXT = 0x0148;
constexpr uint32_t CB_GETLBTEXTLEN = 0x0149;
constexpr uint32_t CB_RESETCONTENT = 0x014B;
constexpr uint32_t CB_SELECTSTRING = 0x014D;
constexpr uint32_t CB_SETCURSEL = 0x014E;
constexpr LRESULT CB_ERR = -1;
constexpr uint32_t CBN_SELCHANGE = 1;

constexpr uint32_t FNERR_BUFFERTOOSMALL = 0x3003;

// [any-thread] The control of that id in the dialog; null for none.
HWND GetDlgItem(HWND dialog, int id);

// [ui-thread] Modal, its own loop dispatching the thread's messages meanwhile; true when the user
// chose, false when cancelled or failed (then CommDlgExtendedError tells which: 0 for a cancel).
bool GetOpenFileNameW(OPENFILENAMEW* request);
bool GetSaveFileNameW(OPENFILENAMEW* request);
// [ui-thread] The calling thread's last dialog error.
uint32_t CommDlgExtendedError();

// [any-thread] The combo boxes a dialog template of the module holds, by control id: what the
// template resource would describe.
void RegisterDialogTemplate(HINSTANCE module, const char* name, std::vector<int> comboBoxIds);

// The running file dialog, as the script's user sees it.
class FileDialog {
public:
    virtual ~FileDialog() = default;
    virtual const OPENFILENAMEW& GetRequest() const = 0;
    virtual bool IsSave() const = 0;
    // The dialog window and the child dialog that runs the caller's hook (null without a hook).
    virtual HWND GetDialog() const = 0;
    virtual HWND GetChildDialog() const = 0;
    virtual std::u16string GetFolder() const = 0;
    virtual std::u16string GetFileName() const = 0;
    // The user types into the file-name box.
    virtual void SetFileName(const std::u16string& text) = 0;
    // The user picks the file type (from 1).
    virtual void ChooseType(uint32_t index) = 0;
    // The user goes to a folder.
    virtual void OpenFolder(const std::u16string& folder) = 0;
    // The user picks an entry of a combo box of the template.
    virtual void SelectComboEntry(int controlId, int index) = 0;
    // The user presses Open or Save: a folder in the file-name box is opened, anything else is
    // chosen (false then: the dialog stays open).
    virtual bool PressOk() = 0;
    // The user chose these names in the current folder (several with multiple selection).
    virtual void Choose(const std::vector<std::u16string>& names) = 0;
    virtual void Cancel() = 0;
    // The dialog stays open after the script returned, running its loop, until it is answered
    // (Choose or Cancel later, its window's OK or Cancel command, its close), its owner is
    // destroyed or the thread's loop is asked to quit. A test keeps the dialog meanwhile.
    virtual void KeepOpen() = 0;
};
// Plays the user; a dialog the script neither chose in nor cancelled, nor kept open, is cancelled.
using FileDialogScript = std::function<void(FileDialog&)>;
// [any-thread] The process's script (empty: none); the previous one.
FileDialogScript SetFileDialogScript(FileDialogScript script);

// ---- the folder picker ----

struct ITEMIDLIST;
using PIDLIST_ABSOLUTE = ITEMIDLIST*;
using BFFCALLBACK = int (*)(HWND, uint32_t, LPARAM, LPARAM);

struct BROWSEINFOW {
    HWND hwndOwner = nullptr;
    PIDLIST_ABSOLUTE pidlRoot = nullptr;
    char16_t* pszDisplayName = nullptr;
    const char16_t* lpszTitle = nullptr;
    uint32_t ulFlags = 0;
    BFFCALLBACK lpfn = nullptr;
    LPARAM lParam = 0;
    int iImage = 0;
};

constexpr uint32_t BIF_RETURNONLYFSDIRS = 0x0001;
constexpr uint32_t BIF_NEWDIALOGSTYLE = 0x0040;
constexpr uint32_t BFFM_INITIALIZED = 1;
// wParam TRUE: lParam is the folder's text.
constexpr uint32_t BFFM_SETSELECTIONW = WM_USER + 103;
constexpr uint32_t kMaxPath = 260;

class FolderDialog {
public:
    virtual ~FolderDialog() = default;
    virtual const BROWSEINFOW& GetRequest() const = 0;
    virtual HWND GetDialog() const = 0;
    // What the callback selected; empty for the system's default place.
    virtual std::u16string GetSelection() const = 0;
};
// The chosen folder, none to cancel.
using FolderDialogScript = std::function<std::optional<std::u16string>(FolderDialog&)>;
FolderDialogScript SetFolderDialogScript(FolderDialogScript script);

// [ui-thread] Modal as the file dialogs are; the chosen folder's item list (free it through
// SHGetMalloc), null when cancelled.
PIDLIST_ABSOLUTE SHBrowseForFolderW(BROWSEINFOW* request);
// [any-thread] At most kMaxPath characters with the 0; false for a null list or a longer path.
bool SHGetPathFromIDListW(PIDLIST_ABSOLUTE list, char16_t* path);

class IMalloc : public IUnknown {
public:
    virtual void* Alloc(size_t size) = 0;
    virtual void Free(void* memory) = 0;

protected:
    ~IMalloc() = default;
};
// [any-thread] The shell's allocator, one reference for the caller.
HRESULT SHGetMalloc(IMalloc** allocator);

}  // namespace Win
