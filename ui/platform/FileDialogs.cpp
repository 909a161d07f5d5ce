/*
 * Shows the common open, save and folder dialogs modally and hands back the chosen path, or the
 * null path when nothing was chosen. The file choosers build a Request, whose structure points
 * into the Request's own buffers, and pass it to Run, which blocks until the dialog closes. When
 * the caller supplies recent folders, a HookState on that call's stack frame travels through
 * lCustData to RecentFolderHook, which fills a combo box and keeps it in step with the dialog.
 * Picking a recent folder is a two-part exchange: OpenRecentFolder borrows the name box to
 * navigate, and FolderChanged later restores what the user had typed there.
 */
#include "ui/platform/FileDialogs.h"

#include <algorithm>
#include <memory>
#include <string>
#include <tuple>

#include "QxBase/Util/LibraryModule.h"
#include "platform/win/Menu.h"
#include "platform/win/MessageBox.h"
#include "ui/core/MessageBox.h"
#include "ui/core/ModalLoop.h"
#include "ui/platform/WideText.h"

namespace UI::Native {

namespace {

// Buffer sizes count UTF-16 units, not bytes, because nMaxFile does.
constexpr size_t kSaveBuffer = 1024;
// Large because a multiple selection returns every file name in this one buffer; at two bytes a
// unit it takes about 2 MB of heap for the length of the call.
constexpr size_t kOpenBuffer = 1000000;
constexpr size_t kMaxSelection = 100000;
// Capacity in characters, terminating zero included, for folder and name box texts read from the
// dialog.
constexpr uint32_t kFolderText = 260;

// Owned by ChooseOpenFileWithOptions and reached from the hook by raw pointer, so it must outlive
// the dialog. recentFolders and selectedFilter point to the caller's objects, which are changed
// while the dialog is up; selectedFilter may be null. savedName is null unless a typed name is
// waiting to be put back.
struct HookState {
    RecentFolderList* recentFolders = nullptr;
    Win::OFNHOOKPROC hook = nullptr;
    Win::LPARAM hookData = 0;
    String savedName;
    int32_t* selectedFilter = nullptr;
};

// The file buffer, holding the default name cut to what the name box takes.
std::vector<char16_t> FileBuffer(size_t size, const String& defaultName)
{
    // Zero-filled, so the copied name is terminated as long as size exceeds kMaxDefaultName.
    std::vector<char16_t> buffer(size, 0);
    const std::u16string name = WideText(defaultName);
    std::copy_n(name.begin(), std::min<size_t>(name.size(), FileDialogOptions::kMaxDefaultName), buffer.begin());
    return buffer;
}

// Works for messages that take the capacity in wParam and the buffer in lParam, such as
// CDM_GETSPEC and CDM_GETFOLDERPATH. The buffer starts as zeros, so a message that writes nothing
// yields an empty text.
String ReadText(Win::HWND window, uint32_t message, uint32_t capacity)
{
    std::u16string text(capacity, u'\0');
    Win::SendMessageW(window, message, capacity, reinterpret_cast<Win::LPARAM>(text.data()));
    return String::FromWide(text.c_str());
}

// The request's common part: filters, initial folder, title, owner.
struct Request {
    // Holds raw pointers into the strings and the vector below. Copying or moving a Request, or
    // changing those members after construction, would leave the pointers aimed at the wrong
    // storage.
    Win::OPENFILENAMEW dialog;
    std::u16string filters;
    std::u16string folder;
    std::u16string title;
    std::vector<char16_t> file;

    Request(const FilePath& initialFolder, const String& defaultName, const String& names, const String& patterns,
            const String& titleText, Win::HWND owner, size_t bufferSize)
        : folder(InitialFolderText(initialFolder)), title(WideText(titleText)),
          file(FileBuffer(bufferSize, defaultName))
    {
        uint32_t count = 0;
        // Assigned before lpstrFilter takes its address; filters is the one text not set in the
        // initializer list.
        std::tie(filters, count) = FilterText(names, patterns);
        dialog.hwndOwner = owner;
        dialog.lpstrFilter = count != 0 ? filters.c_str() : nullptr;
        // Filter indexes are one-based here, so 1 preselects the first pair.
        dialog.nFilterIndex = count != 0 ? 1 : 0;
        dialog.lpstrFile = file.data();
        dialog.nMaxFile = static_cast<uint32_t>(file.size());
        dialog.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
        dialog.lpstrTitle = title.c_str();
    }
};

// Runs the dialog with the thread's other windows disabled; the chosen path, or the null path.
FilePath Run(Request& request, bool save)
{
    bool chosen = false;
    {
        // The inner scope ends the modal state and enables the windows again before the result is
        // looked at.
        const ThreadWindowsDisabled disabled(request.dialog.hwndOwner);
        const ModalLoopScope loop;
        chosen = save ? Win::GetSaveFileNameW(&request.dialog) : Win::GetOpenFileNameW(&request.dialog);
    }
    if (!chosen) {
        // Cancel and failure look alike to the caller.
        (void)Win::CommDlgExtendedError();
        return FilePath();
    }
    // Stops at the first zero. For a multiple selection that is just the folder, so
    // ChooseOpenFileWithOptions reads the rest of the buffer itself.
    return FilePath(String::FromWide(request.file.data()));
}

// The combo box sits in the hook's child dialog, while the CDM_ messages must go to its parent,
// the file dialog proper.
void OpenRecentFolder(Win::HWND dialog, HookState& state)
{
    const Win::HWND combo = Win::GetDlgItem(dialog, state.recentFolders->comboBoxId);
    const Win::HWND fileDialog = Win::GetParent(dialog);
    const Win::LRESULT selected = Win::SendMessageW(combo, Win::CB_GETCURSEL, 0, 0);
    // CB_ERR is negative, so the single check below covers both no selection and a failed length
    // query.
    const Win::LRESULT length =
        selected < 0 ? Win::CB_ERR
                     : Win::SendMessageW(combo, Win::CB_GETLBTEXTLEN, static_cast<Win::WPARAM>(selected), 0);
    if (length < 0)
        return;
    // One more than the reported length, since CB_GETLBTEXT also writes a terminating zero that
    // its return value does not count.
    std::u16string text(static_cast<size_t>(length) + 1, u'\0');
    if (Win::SendMessageW(combo, Win::CB_GETLBTEXT, static_cast<Win::WPARAM>(selected),
                          reinterpret_cast<Win::LPARAM>(text.data())) != length)
        return;
    const String folderText = String::FromWide(text.c_str());
    const FilePath folder = FilePath::FromDirectoryText(folderText);
    if (folder.DirectoryExists()) {
        // Reselecting the current folder must stop here: the name box would otherwise be
        // overwritten with no folder change to trigger its restoration.
        const FilePath current = FilePath::FromDirectoryText(ReadText(fileDialog, Win::CDM_GETFOLDERPATH, kFolderText));
        if (folder == current)
            return;
        // Must be read before the name box is overwritten with the folder; FolderChanged writes it
        // back once the dialog has moved.
        state.savedName = ReadText(fileDialog, Win::CDM_GETSPEC, kFolderText);
        Win::SendMessageW(fileDialog, Win::CDM_SETCONTROLTEXT, Win::kFileNameBox,
                          reinterpret_cast<Win::LPARAM>(text.c_str()));
        // The dialog's own Open command takes the folder in the name box: no key goes through
        // the desktop's input, where another window could get it.
        Win::SendMessageW(fileDialog, Win::WM_COMMAND, Win::IDOK, 0);
        return;
    }
    ShowMessageBox(dialog, "Error", "This folder is no longer accessible.", kApplicationModal, kIconNone);
    std::vector<FilePath>& folders = state.recentFolders->folders;
    // Index i serves both the vector and the combo box, which the hook fills in vector order, so
    // the control must not sort its entries. The vector is the caller's, so the removal outlasts
    // the dialog. Just the first match goes.
    for (size_t i = 0; i < folders.size(); ++i) {
        if (FilePath::FromDirectoryText(folders[i].Text()) == folder) {
            folders.erase(folders.begin() + static_cast<std::ptrdiff_t>(i));
            Win::SendMessageW(combo, Win::CB_DELETESTRING, i, 0);
            break;
        }
    }
}

void FolderChanged(Win::HWND dialog, HookState& state)
{
    const Win::HWND fileDialog = Win::GetParent(dialog);
    const String current = ReadText(fileDialog, Win::CDM_GETFOLDERPATH, kFolderText);
    const Win::HWND combo = Win::GetDlgItem(dialog, state.recentFolders->comboBoxId);
    // Must be formed by RecentFolderText, as the combo entries were, or the search would not find
    // them.
    const std::u16string shown = WideText(RecentFolderText(FilePath::FromDirectoryText(current)));
    if (Win::SendMessageW(combo, Win::CB_SELECTSTRING, static_cast<Win::WPARAM>(-1),
                          reinterpret_cast<Win::LPARAM>(shown.c_str())) == Win::CB_ERR)
        Win::SendMessageW(combo, Win::CB_SETCURSEL, static_cast<Win::WPARAM>(-1), 0);
    if (!state.savedName.IsNull()) {
        const std::u16string name = WideText(state.savedName);
        Win::SendMessageW(fileDialog, Win::CDM_SETCONTROLTEXT, Win::kFileNameBox,
                          reinterpret_cast<Win::LPARAM>(name.c_str()));
        // Reset to null so that later folder changes leave the name box alone.
        state.savedName = String();
    }
}

}  // namespace

// Pairs the lines of both lists in the zero-separated form the dialog expects, closed by an extra
// zero. Names "Text\nAll" with patterns "*.txt\n*.*" give Text, 0, *.txt, 0, All, 0, *.*, 0, 0 and
// the count 2. Patterns beyond the last name are dropped.
std::pair<std::u16string, uint32_t> FilterText(const String& names, const String& patterns)
{
    const std::vector<String> nameList = SplitString('\n', names);
    const std::vector<String> patternList = SplitString('\n', patterns);
    std::u16string text;
    for (size_t i = 0; i < nameList.size(); ++i) {
        text += WideText(nameList[i]);
        text.push_back(0);
        if (i < patternList.size())
            text += WideText(patternList[i]);
        text.push_back(0);
    }
    if (!nameList.empty())
        text.push_back(0);
    return {text, static_cast<uint32_t>(nameList.size())};
}

// An empty result makes Request pass a null initial folder and ChooseFolder skip its preselection.
std::u16string InitialFolderText(const FilePath& folder)
{
    if (folder.IsEmpty())
        return std::u16string();
    return WideText(FilePath::AsDirectory(folder.LexicallyNormal()));
}

String RecentFolderText(const FilePath& folder)
{
    const String text = FilePath::AsDirectory(folder.LexicallyNormal());
    // A root keeps its separator, because "C:" alone means the current directory of that drive.
    // "C:\" has length 3 with a colon at index 1 and stays whole; "C:\Work\" loses its last
    // character.
    const bool root = text.Length() == 1 || (text.Length() == 3 && text.CString()[1] == ':');
    return root ? text : text.Left(text.Length() - 1);
}

FilePath ChooseSaveFile(const FilePath& initialFolder, const String& defaultName, const String& filterNames,
                        const String& filterPatterns, const String& title, Win::HWND owner)
{
    Request request(initialFolder, defaultName, filterNames, filterPatterns, title, owner, kSaveBuffer);
    return Run(request, true);
}

FilePath ChooseOpenFile(const FilePath& initialFolder, const String& defaultName, const String& filterNames,
                        const String& filterPatterns, const String& title, Win::HWND owner)
{
    Request request(initialFolder, defaultName, filterNames, filterPatterns, title, owner, kOpenBuffer);
    request.dialog.Flags = Win::OFN_ENABLESIZING | Win::OFN_HIDEREADONLY;
    return Run(request, false);
}

// With multipleSelection set, the paths go into that list and the return value is the null path
// even on success; the caller has to look at the list.
FilePath ChooseOpenFileWithOptions(const FileDialogOptions& options)
{
    Request request(options.initialFolder, options.defaultFileName, options.filterNames, options.filterPatterns,
                    options.title, options.owner, kOpenBuffer);
    Win::OPENFILENAMEW& dialog = request.dialog;
    // The caller's options stay as they are: the recent-folder hook is this call's own.
    std::unique_ptr<HookState> state;
    Win::OFNHOOKPROC hook = options.hook;
    Win::LPARAM hookData = options.hookData;
    if (options.recentFolders != nullptr) {
        // Replaces the caller's hook in the request; RecentFolderHook forwards messages to the one
        // kept here.
        state = std::make_unique<HookState>();
        state->recentFolders = options.recentFolders;
        state->hook = options.hook;
        state->hookData = options.hookData;
        state->selectedFilter = options.selectedFilter;
        hook = &RecentFolderHook;
        hookData = reinterpret_cast<Win::LPARAM>(state.get());
    }
    dialog.Flags = Win::OFN_HIDEREADONLY | Win::OFN_ENABLESIZING;
    // OFN_EXPLORER matters for the parsing below: it separates the names by zeros, where the
    // old-style dialog uses spaces.
    if (options.multipleSelection != nullptr)
        dialog.Flags |= Win::OFN_ALLOWMULTISELECT | Win::OFN_EXPLORER;
    if (hook != nullptr || options.templateName != nullptr) {
        dialog.Flags |= Win::OFN_EXPLORER;
        // The module in which templateName is looked up.
        dialog.hInstance = Util::LibraryModule();
    }
    if (hook != nullptr) {
        dialog.Flags |= Win::OFN_ENABLEHOOK;
        dialog.lpfnHook = hook;
        dialog.lCustData = hookData;
    }
    if (options.templateName != nullptr) {
        dialog.Flags |= Win::OFN_ENABLETEMPLATE;
        dialog.lpTemplateName = options.templateName;
    }
    if (options.includeNotify)
        dialog.Flags |= Win::OFN_ENABLEINCLUDENOTIFY;
    const FilePath chosen = Run(request, false);
    if (options.multipleSelection == nullptr)
        return chosen;
    std::vector<FilePath>& list = *options.multipleSelection;
    // Cleared before the cancel check, so a cancelled dialog leaves an empty list, not the
    // previous selection.
    list.clear();
    if (chosen.IsEmpty())
        return FilePath();
    std::vector<String> strings;
    // An empty piece marks the end of the list. The <= admits kMaxSelection + 1 strings, 100001,
    // because the first may be the folder and not a file.
    for (const char16_t* p = request.file.data(); *p != 0 && strings.size() <= kMaxSelection;) {
        const std::u16string piece(p);
        strings.push_back(String::FromWide(piece.c_str()));
        p += piece.size() + 1;
    }
    // A single chosen file arrives as one full path, without a separate folder. Several arrive as
    // the folder, then bare names: "C:\Docs", "a.txt", "b.txt" become two paths under C:\Docs.
    if (strings.size() == 1) {
        list.push_back(FilePath(strings[0]));
        return FilePath();
    }
    const String folder = FilePath::AsDirectory(strings[0]);
    for (size_t i = 1; i < strings.size() && list.size() < kMaxSelection; ++i)
        list.push_back(FilePath(folder + strings[i]));
    return FilePath();
}

FilePath ChooseFolder(const FilePath& initialFolder, const String& title, Win::HWND owner)
{
    const std::u16string folder = InitialFolderText(initialFolder);
    const std::u16string titleText = WideText(title);
    Win::BROWSEINFOW browse;
    browse.hwndOwner = owner;
    browse.lpszTitle = titleText.c_str();
    browse.ulFlags = Win::BIF_NEWDIALOGSTYLE | Win::BIF_RETURNONLYFSDIRS;
    // Points to a local, which is valid because SHBrowseForFolderW returns only after the dialog
    // has closed.
    browse.lParam = reinterpret_cast<Win::LPARAM>(&folder);
    // A captureless lambda, as the callback must be a plain function pointer; the start folder
    // therefore comes in through data. The selection can be set only once the dialog reports
    // BFFM_INITIALIZED, and wParam 1 says that lParam is a path, not an item list.
    browse.lpfn = [](Win::HWND window, uint32_t message, Win::LPARAM, Win::LPARAM data) {
        const auto* start = reinterpret_cast<const std::u16string*>(data);
        if (message == Win::BFFM_INITIALIZED && start != nullptr && !start->empty())
            Win::SendMessageW(window, Win::BFFM_SETSELECTIONW, 1, reinterpret_cast<Win::LPARAM>(start->c_str()));
        return 0;
    };
    Win::PIDLIST_ABSOLUTE list = nullptr;
    {
        const ThreadWindowsDisabled disabled(owner);
        const ModalLoopScope loop;
        list = Win::SHBrowseForFolderW(&browse);
    }
    if (list == nullptr)
        return FilePath();
    char16_t path[Win::kMaxPath] = {};
    // Read before the item list is freed below; the list belongs to this function and goes back to
    // the shell's allocator.
    const bool read = Win::SHGetPathFromIDListW(list, path);
    Win::IMalloc* allocator = nullptr;
    if (Win::SUCCEEDED(Win::SHGetMalloc(&allocator)) && allocator != nullptr) {
        allocator->Free(list);
        allocator->Release();
    }
    if (!read || path[0] == 0)
        return FilePath();
    return FilePath::FromDirectoryText(String::FromWide(path));
}

uintptr_t RecentFolderHook(Win::HWND dialog, uint32_t message, Win::WPARAM wParam, Win::LPARAM lParam)
{
    if (message == Win::WM_INITDIALOG) {
        const auto* request = reinterpret_cast<const Win::OPENFILENAMEW*>(lParam);
        auto* state = request != nullptr ? reinterpret_cast<HookState*>(request->lCustData) : nullptr;
        // Later messages do not carry the request, so the state is kept in the window's user data.
        // A forwarded hook must leave that slot alone.
        Win::SetWindowLongPtrW(dialog, Win::GWLP_USERDATA, reinterpret_cast<intptr_t>(state));
        if (state == nullptr)
            return 0;
        const Win::HWND combo = Win::GetDlgItem(dialog, state->recentFolders->comboBoxId);
        Win::SendMessageW(combo, Win::CB_RESETCONTENT, 0, 0);
        for (const FilePath& folder : state->recentFolders->folders) {
            const std::u16string shown = WideText(RecentFolderText(folder));
            Win::SendMessageW(combo, Win::CB_ADDSTRING, 0, reinterpret_cast<Win::LPARAM>(shown.c_str()));
        }
        return state->hook != nullptr ? state->hook(dialog, message, wParam, lParam) : 1;
    }
    // Null for messages that arrive before WM_INITDIALOG; they get default handling.
    auto* state = reinterpret_cast<HookState*>(Win::GetWindowLongPtrW(dialog, Win::GWLP_USERDATA));
    if (state == nullptr)
        return 0;
    // The high word of wParam is the notification and the low word the control: 0x000103E9 is code
    // 1 from control 1001.
    if (message == Win::WM_COMMAND && (wParam >> 16) == Win::CBN_SELCHANGE &&
        static_cast<int>(wParam & 0xFFFFu) == state->recentFolders->comboBoxId) {
        OpenRecentFolder(dialog, *state);
    } else if (message == Win::WM_NOTIFY && lParam != 0) {
        const auto* notify = reinterpret_cast<const Win::OFNOTIFYW*>(lParam);
        if (notify->hdr.code == Win::CDN_FOLDERCHANGE)
            FolderChanged(dialog, *state);
        else if (notify->hdr.code == Win::CDN_TYPECHANGE && state->selectedFilter != nullptr &&
                 notify->lpOFN != nullptr)
            *state->selectedFilter = static_cast<int32_t>(notify->lpOFN->nFilterIndex) - 1;
    }
    // The caller's hook also sees the messages acted on above, and its result decides.
    if (state->hook != nullptr)
        return state->hook(dialog, message, wParam, lParam);
    return message == Win::WM_COMMAND || message == Win::WM_NOTIFY ? 1 : 0;
}

}  // namespace UI::Native
