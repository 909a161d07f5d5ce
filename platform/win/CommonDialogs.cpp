/*
 * Answers the open, save and folder dialogs in one of two ways: an installed script plays the user
 * against windows made here, or else a zenity process asks on the desktop. While zenity runs, or a
 * scripted file dialog is kept open, DispatchUntil goes on serving the thread's messages, and
 * DialogTurn refuses a second dialog on that thread. File results go into the caller's buffer as a
 * null-separated list, a folder comes back as an item list to be freed through the shell
 * allocator. Scripts, templates and the control table share one mutex, which is let go before
 * scripts, hooks or window calls run, because GetDlgItem takes it again.
 */
#include "platform/win/CommonDialogs.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <set>

#include "platform/system/ProgramOutput.h"
#include "platform/win/Menu.h"
#include "platform/win/Utf8.h"

namespace Win {

// Carries nothing but the chosen path: SHBrowseForFolderW allocates it with new, and
// SHGetPathFromIDListW copies the path out.
struct ITEMIDLIST {
    std::u16string path;
};

namespace {

// State shared by all threads and touched only under the mutex. The mutex is not recursive, so a
// function that holds it must not call another that locks it.
struct Scripts {
    std::mutex mutex;
    FileDialogScript file;
    FolderDialogScript folder;
    // The combo box ids a template brings, by module and template name, so that two modules can
    // use the same name.
    std::map<std::pair<HINSTANCE, std::string>, std::vector<int>> templates;
    // Controls by dialog and id.
    std::map<std::pair<HWND, int>, HWND> controls;
};

Scripts& State()
{
    static Scripts state;
    return state;
}

// Each thread's own, as the caller asks after its own call. RunFileDialog resets it first and sets
// it only for a buffer that is too small, so 0 after a false answer includes the user's
// cancelling.
thread_local uint32_t lastDialogError = 0;
// Set while one of this thread's dialogs runs its loop.
thread_local bool dialogOpen = false;

// Dispatches the thread's messages until `answered` holds, the owner is destroyed (false) or a
// quit comes (false, the quit posted again for the loop that waits for it).
bool DispatchUntil(const std::function<bool()>& answered, HWND owner)
{
    // The condition is looked at only between messages, so whatever makes it true from outside
    // this thread must also post a message; GetMessageW would sleep on otherwise.
    MSG message;
    while (!answered()) {
        // Asked again every round, since the message just dispatched may have destroyed the owner.
        if (owner != nullptr && !IsWindow(owner))
            return false;
        if (!GetMessageW(&message, nullptr, 0, 0)) {
            PostQuitMessage(static_cast<int>(message.wParam));
            return false;
        }
        TranslateMessage(message);
        DispatchMessageW(message);
    }
    return true;
}

// One dialog at a time on a thread: while one is open its owner still takes input, which could ask
// for another.
class DialogTurn {
public:
    // The initializer reads the flag before the body sets it. A first turn finds false and is
    // taken; a nested one finds true, is not taken, and leaves the flag alone when it ends, so the
    // outer dialog still counts as open.
    DialogTurn() : taken_(!dialogOpen) { dialogOpen = true; }
    ~DialogTurn()
    {
        if (taken_)
            dialogOpen = false;
    }
    DialogTurn(const DialogTurn&) = delete;
    DialogTurn& operator=(const DialogTurn&) = delete;
    bool Taken() const { return taken_; }

private:
    bool taken_;
};

// This copy's classes: another loaded copy of the platform has its own procedures.
const char* ClassName(const char* kind)
{
    // The suffix is an address inside this copy, so two loaded copies get different names. It is
    // worked out once per kind and kept, because lastDialogError has another address on each
    // thread. Map entries stay where they are and a name never changes once made, so the pointer
    // returned outlives the lock.
    static std::mutex mutex;
    static std::map<std::string, std::string> names;
    const std::lock_guard<std::mutex> held(mutex);
    std::string& name = names[kind];
    if (name.empty())
        name = std::string(kind) + "_" + std::to_string(reinterpret_cast<uintptr_t>(&lastDialogError));
    return name.c_str();
}

// Either slash separates, as the dialogs take both.
std::filesystem::path PathOf(const std::u16string& text)
{
    std::string bytes = Utf8FromUtf16(text);
    for (char& c : bytes) {
        if (c == '\\')
            c = '/';
    }
    return std::filesystem::path(bytes);
}

// A drive letter is recognized by the colon in second place alone, so "C:\docs" and "C:docs" both
// count as absolute.
bool IsAbsolute(const std::u16string& text)
{
    return !text.empty() && (text[0] == u'/' || text[0] == u'\\' || (text.size() > 1 && text[1] == u':'));
}

// "/home" and "a.txt" give "/home/a.txt", and "/home/" gives the same without a second slash. An
// absolute name replaces the folder altogether.
std::u16string Joined(const std::u16string& folder, const std::u16string& name)
{
    if (IsAbsolute(name) || folder.empty())
        return name;
    const char16_t last = folder.back();
    return last == u'/' || last == u'\\' ? folder + name : folder + u'/' + name;
}

// The folder without one trailing separator, a root excepted.
std::u16string WithoutTrailing(std::u16string folder)
{
    // "/" and "C:/" stay as they are, because without the slash they would no longer name the
    // root; "/home/" becomes "/home".
    const bool root = folder.size() == 1 || (folder.size() == 3 && folder[1] == u':');
    if (!root && !folder.empty() && (folder.back() == u'/' || folder.back() == u'\\'))
        folder.pop_back();
    return folder;
}

// Answers the room the whole text needs, terminator included, however much was copied. For "abcd"
// and a capacity of 3 the buffer gets "ab" and a terminator and the answer is 5, so a caller can
// notice the cut; a null buffer or a capacity of 0 just asks for the size.
LRESULT CopyText(const std::u16string& text, WPARAM capacity, LPARAM buffer)
{
    auto* out = reinterpret_cast<char16_t*>(buffer);
    if (out != nullptr && capacity > 0) {
        const size_t copied = std::min<size_t>(text.size(), capacity - 1);
        std::memcpy(out, text.data(), copied * sizeof(char16_t));
        out[copied] = 0;
    }
    return static_cast<LRESULT>(text.size() + 1);
}

// ---- the combo box ----

struct Combo {
    std::vector<std::u16string> entries;
    // Either -1 or the index of an existing entry; the cases that remove entries keep it so.
    int selected = -1;
};

LRESULT ComboProc(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam)
{
    // Null before Open has attached the Combo and again after WM_NCDESTROY, so messages that come
    // with creation take the default path.
    auto* combo = reinterpret_cast<Combo*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (combo == nullptr)
        return DefWindowProcW(window, message, wParam, lParam);
    // Worked out for every message but meaningful only where wParam is an index. The signed casts
    // bring a -1 from the caller back as -1.
    const auto index = static_cast<int>(static_cast<intptr_t>(wParam));
    const bool valid = index >= 0 && static_cast<size_t>(index) < combo->entries.size();
    switch (message) {
    case CB_RESETCONTENT:
        combo->entries.clear();
        combo->selected = -1;
        return 0;
    case CB_ADDSTRING:
        combo->entries.emplace_back(reinterpret_cast<const char16_t*>(lParam));
        return static_cast<LRESULT>(combo->entries.size() - 1);
    case CB_DELETESTRING:
        if (!valid)
            return CB_ERR;
        combo->entries.erase(combo->entries.begin() + index);
        // The selection follows its entry: with entry 3 selected, deleting entry 1 leaves 2
        // selected, and deleting the selected entry leaves none.
        if (combo->selected == index)
            combo->selected = -1;
        else if (combo->selected > index)
            --combo->selected;
        return static_cast<LRESULT>(combo->entries.size());
    case CB_GETCOUNT:
        return static_cast<LRESULT>(combo->entries.size());
    case CB_GETCURSEL:
        return combo->selected;
    case CB_SETCURSEL:
        // An index out of range, -1 included, clears the selection and answers CB_ERR, so CB_ERR
        // here can also mean that clearing worked.
        combo->selected = valid ? index : -1;
        return valid ? index : CB_ERR;
    case CB_GETLBTEXTLEN:
        return valid ? static_cast<LRESULT>(combo->entries[static_cast<size_t>(index)].size()) : CB_ERR;
    case CB_GETLBTEXT: {
        if (!valid)
            return CB_ERR;
        const std::u16string& text = combo->entries[static_cast<size_t>(index)];
        // The message carries no capacity: the caller must have room for the length
        // CB_GETLBTEXTLEN answers plus the terminator.
        std::memcpy(reinterpret_cast<char16_t*>(lParam), text.c_str(), (text.size() + 1) * sizeof(char16_t));
        return static_cast<LRESULT>(text.size());
    }
    case CB_SELECTSTRING: {
        // A case-blind prefix match from the entry after wParam (-1: from the start).
        const std::u16string wanted(reinterpret_cast<const char16_t*>(lParam));
        // Folds ASCII letters only; other characters must match exactly.
        const auto fold = [](char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; };
        const size_t count = combo->entries.size();
        for (size_t step = 0; step < count; ++step) {
            // Wraps around, so the entry at wParam is tried last: with 4 entries and wParam 2 the
            // order is 3, 0, 1, 2. An empty combo never gets here, which keeps the remainder from
            // dividing by zero.
            const size_t i = (static_cast<size_t>(index + 1) + step) % count;
            const std::u16string& entry = combo->entries[i];
            // The size goes first because std::equal reads as many characters from the entry as
            // wanted has.
            if (entry.size() >= wanted.size() &&
                std::equal(wanted.begin(), wanted.end(), entry.begin(),
                           [&](char16_t a, char16_t b) { return fold(a) == fold(b); })) {
                combo->selected = static_cast<int>(i);
                return static_cast<LRESULT>(i);
            }
        }
        return CB_ERR;
    }
    case WM_NCDESTROY:
        // Cleared before the delete, so a later message finds null instead of a freed Combo.
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        delete combo;
        return 0;
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

// ---- the file dialog ----

class RunningDialog final : public FileDialog {
public:
    // The request is the caller's own structure, held by reference: the filter choice and the
    // result are written straight into it, so it must outlive the dialog.
    RunningDialog(OPENFILENAMEW& request, bool save) : request_(request), save_(save) {}
    // Done in the destructor's body, while the members are still alive, because the messages of
    // destruction still reach Handle and the caller's hook through the window's user data. The
    // table entries go first, so GetDlgItem finds no control of a dialog that is going away.
    ~RunningDialog() override
    {
        if (child_ != nullptr)
            Forget(child_);
        if (dialog_ != nullptr)
            DestroyWindow(dialog_);
    }

    bool Open();
    // True when the user chose; the request's file buffer holds the result then.
    bool Finish();

    const OPENFILENAMEW& GetRequest() const override { return request_; }
    bool IsSave() const override { return save_; }
    HWND GetDialog() const override { return dialog_; }
    HWND GetChildDialog() const override { return child_; }
    std::u16string GetFolder() const override { return folder_; }
    std::u16string GetFileName() const override { return fileName_; }
    void SetFileName(const std::u16string& text) override { fileName_ = text; }
    // Stored before the notification, as the hook receives this same request and may read the new
    // index from it.
    void ChooseType(uint32_t index) override
    {
        request_.nFilterIndex = index;
        Notify(CDN_TYPECHANGE);
    }
    void OpenFolder(const std::u16string& folder) override
    {
        // Set before the notification, so a hook that answers it with CDM_GETFOLDERPATH gets the
        // new folder.
        folder_ = folder;
        Notify(CDN_FOLDERCHANGE);
    }
    void SelectComboEntry(int controlId, int index) override
    {
        const HWND combo = GetDlgItem(child_, controlId);
        if (combo == nullptr)
            return;
        // ComboProc tells nobody about a new selection, so the WM_COMMAND a user's click would
        // cause is sent by hand: the notification code in the high word and the control id in the
        // low one. With CBN_SELCHANGE as 1, control 0x470 gives 0x10470.
        SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
        SendMessageW(child_, WM_COMMAND, static_cast<WPARAM>(CBN_SELCHANGE) << 16 | static_cast<uint16_t>(controlId),
                     reinterpret_cast<LPARAM>(combo));
    }
    // True when the dialog ends with a choice. The name of a folder opens that folder instead: in
    // "/home", with "docs" a folder, the folder becomes "/home/docs", the name box is emptied and
    // the dialog stays open. A path that does not exist is simply not a folder, so a new file's
    // name is accepted for saving.
    bool PressOk() override
    {
        if (fileName_.empty())
            return false;
        const std::u16string target = Joined(folder_, fileName_);
        std::error_code error;
        if (std::filesystem::is_directory(PathOf(target), error)) {
            fileName_.clear();
            OpenFolder(WithoutTrailing(target));
            return false;
        }
        Choose({fileName_});
        return true;
    }
    void Choose(const std::vector<std::u16string>& names) override
    {
        chosen_ = names;
        done_ = true;
    }
    void Cancel() override
    {
        // Done with nothing chosen is what Finish takes as cancelled.
        chosen_.clear();
        done_ = true;
    }
    // Makes RunFileDialog go on dispatching after the script returns, until something chooses or
    // cancels. Without it a script that returns undecided leaves the dialog cancelled.
    void KeepOpen() override { keepOpen_ = true; }
    bool IsKeptOpen() const { return keepOpen_; }
    bool IsDone() const { return done_; }

    // Serves the messages a hook sends to the dialog to read or change its folder and name,
    // besides the commands and the close request. The name box is the one control whose text can
    // be set; other ids are ignored.
    LRESULT Handle(uint32_t message, WPARAM wParam, LPARAM lParam)
    {
        switch (message) {
        case CDM_GETFOLDERPATH:
            return CopyText(folder_, wParam, lParam);
        case CDM_GETSPEC:
            return CopyText(fileName_, wParam, lParam);
        case CDM_SETCONTROLTEXT:
            if (static_cast<int>(wParam) == kFileNameBox)
                fileName_ = reinterpret_cast<const char16_t*>(lParam);
            return 0;
        case WM_COMMAND:
            if ((wParam & 0xFFFFu) == 1)
                PressOk();
            else if ((wParam & 0xFFFFu) == 2)
                Cancel();
            return 0;
        case WM_CLOSE:
            Cancel();
            return 0;
        default:
            return DefWindowProcW(dialog_, message, wParam, lParam);
        }
    }

private:
    static LRESULT DialogProc(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam)
    {
        auto* self = reinterpret_cast<RunningDialog*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        return self == nullptr ? DefWindowProcW(window, message, wParam, lParam)
                               : self->Handle(message, wParam, lParam);
    }
    // The child dialog runs the caller's hook, as a dialog procedure would.
    static LRESULT ChildProc(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam)
    {
        // Finds the dialog through the parent's user data, which leaves the child's own user data
        // free for the hook.
        const HWND parent = GetParent(window);
        auto* self =
            parent != nullptr ? reinterpret_cast<RunningDialog*>(GetWindowLongPtrW(parent, GWLP_USERDATA)) : nullptr;
        // A dialog procedure never sees its window's creation.
        if (self == nullptr || self->request_.lpfnHook == nullptr || message == WM_NCCREATE || message == WM_CREATE)
            return DefWindowProcW(window, message, wParam, lParam);
        return static_cast<LRESULT>(self->request_.lpfnHook(window, message, wParam, lParam));
    }
    // Goes over the whole table, since the entries of one child dialog differ in their control
    // ids.
    static void Forget(HWND dialog)
    {
        const std::lock_guard<std::mutex> held(State().mutex);
        for (auto it = State().controls.begin(); it != State().controls.end();)
            it = it->first.first == dialog ? State().controls.erase(it) : std::next(it);
    }

    void Notify(uint32_t code)
    {
        // Without a hook there is no child dialog and nobody to tell.
        if (child_ == nullptr)
            return;
        // Can live on the stack because SendMessageW returns only after the hook has handled it;
        // the hook must not keep the pointer.
        OFNOTIFYW notify;
        notify.hdr.hwndFrom = dialog_;
        notify.hdr.code = code;
        notify.lpOFN = &request_;
        SendMessageW(child_, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&notify));
    }

    OPENFILENAMEW& request_;
    bool save_;
    HWND dialog_ = nullptr;
    HWND child_ = nullptr;
    std::u16string folder_;
    std::u16string fileName_;
    std::vector<std::u16string> chosen_;
    bool done_ = false;
    bool keepOpen_ = false;
};

// Builds the dialog, then the child for the hook, then the template's combo boxes, and only then
// tells the hook. On failure it just answers false: windows already made are left to the
// destructor.
bool RunningDialog::Open()
{
    const HINSTANCE module = GetModuleHandleA(nullptr);
    if (!EnsureWindowClass(ClassName("QxFileDialog"), &DialogProc) ||
        !EnsureWindowClass(ClassName("QxFileDialogChild"), &ChildProc) ||
        !EnsureWindowClass(ClassName("QxComboBox"), &ComboProc))
        return false;
    dialog_ = CreateWindowExW(0, ClassName("QxFileDialog"), request_.lpstrTitle, WS_POPUP | WS_CAPTION, 100, 100, 600,
                              400, request_.hwndOwner, module, nullptr);
    if (dialog_ == nullptr)
        return false;
    // Stored before the child is made, because ChildProc finds this object through it.
    SetWindowLongPtrW(dialog_, GWLP_USERDATA, reinterpret_cast<intptr_t>(this));
    if (request_.lpstrInitialDir != nullptr && request_.lpstrInitialDir[0] != 0) {
        folder_ = WithoutTrailing(request_.lpstrInitialDir);
    } else {
        std::error_code error;
        folder_ = Utf16FromUtf8(std::filesystem::current_path(error).string());
    }
    if (request_.lpstrFile != nullptr) {
        size_t length = 0;
        // Bounded by the buffer's size, so a buffer without a terminator is not read past its end.
        while (length < request_.nMaxFile && request_.lpstrFile[length] != 0)
            ++length;
        fileName_.assign(request_.lpstrFile, length);
    }
    // A template counts only together with a hook.
    if ((request_.Flags & OFN_ENABLEHOOK) == 0 || request_.lpfnHook == nullptr)
        return true;
    child_ = CreateWindowExW(0, ClassName("QxFileDialogChild"), u"", WS_CHILD | WS_VISIBLE, 0, 0, 600, 60, dialog_,
                             module, nullptr);
    if (child_ == nullptr)
        return false;
    if ((request_.Flags & OFN_ENABLETEMPLATE) != 0 && request_.lpTemplateName != nullptr) {
        std::vector<int> combos;
        {
            // The ids are copied out so that the lock is not held while windows are created.
            const std::lock_guard<std::mutex> held(State().mutex);
            const auto found = State().templates.find({request_.hInstance, request_.lpTemplateName});
            if (found != State().templates.end())
                combos = found->second;
        }
        for (const int id : combos) {
            const HWND combo = CreateWindowExW(0, ClassName("QxComboBox"), u"", WS_CHILD | WS_VISIBLE, 0, 0, 300, 20,
                                               child_, module, nullptr);
            if (combo == nullptr)
                continue;
            // The window owns the Combo from here on; ComboProc deletes it at WM_NCDESTROY.
            SetWindowLongPtrW(combo, GWLP_USERDATA, reinterpret_cast<intptr_t>(new Combo));
            const std::lock_guard<std::mutex> held(State().mutex);
            State().controls[{child_, id}] = combo;
        }
    }
    // Sent after the combo boxes are in the table, so the hook can find them with GetDlgItem and
    // fill them. The two notifications follow, once the hook has had its chance to set itself up.
    SendMessageW(child_, WM_INITDIALOG, 0, reinterpret_cast<LPARAM>(&request_));
    Notify(CDN_INITDONE);
    Notify(CDN_FOLDERCHANGE);
    return true;
}

// One name gives a full path, several give the folder and then the bare names. From "/d", choosing
// "a" writes "/d/a" and two terminators, 6 characters; choosing "a" and "b" writes "/d", "a" and
// "b", each terminated, and a last terminator, 8 characters.
bool RunningDialog::Finish()
{
    if (!done_ || chosen_.empty() || request_.lpstrFile == nullptr)
        return false;
    std::u16string result;
    if (chosen_.size() == 1) {
        result = Joined(folder_, chosen_[0]);
        result.push_back(0);
    } else {
        result = folder_;
        result.push_back(0);
        for (const std::u16string& name : chosen_) {
            result += name;
            result.push_back(0);
        }
    }
    // The list's own terminator.
    result.push_back(0);
    // Checked before anything is copied, so a buffer that is too small keeps its old content.
    if (result.size() > request_.nMaxFile) {
        lastDialogError = FNERR_BUFFERTOOSMALL;
        return false;
    }
    std::memcpy(request_.lpstrFile, result.data(), result.size() * sizeof(char16_t));
    return true;
}

// The filter text's pairs as zenity's "name | patterns" filters.
std::vector<std::string> ZenityFilters(const char16_t* filter)
{
    std::vector<std::string> arguments;
    if (filter == nullptr)
        return arguments;
    // Names and patterns alternate, each terminated, and an empty name ends the list. The pair
    // "Text" and "*.txt;*.md" becomes "--file-filter=Text | *.txt *.md", as zenity separates
    // patterns by spaces.
    for (const char16_t* p = filter; *p != 0;) {
        const std::u16string name(p);
        p += name.size() + 1;
        const std::u16string pattern(p);
        p += pattern.size() + 1;
        std::string patterns = Utf8FromUtf16(pattern);
        for (char& c : patterns) {
            if (c == ';')
                c = ' ';
        }
        arguments.push_back("--file-filter=" + Utf8FromUtf16(name) + " | " + (patterns.empty() ? "*" : patterns));
        if (*p == 0 && pattern.empty())
            break;
    }
    return arguments;
}

// The desktop's picker; none when there is no display, no zenity, or the user cancelled.
std::optional<std::string> RunZenity(std::vector<std::string> arguments, const char16_t* title, HWND owner)
{
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || display[0] == 0)
        return std::nullopt;
    if (title != nullptr)
        arguments.push_back("--title=" + Utf8FromUtf16(title));
    // The picker is a process of its own: the thread's loop goes on until it answers, and a
    // destroyed owner or a quit stops it.
    const uint32_t thread = GetCurrentThreadId();
    // The empty message wakes GetMessageW, so DispatchUntil looks at IsDone again even when the
    // thread has nothing else to do. The thread id is taken beforehand because, asked inside the
    // callback, it would name whichever thread runs that.
    ProgramRun run("zenity", arguments, 1 << 20, [thread] { PostThreadMessageW(thread, WM_NULL, 0, 0); });
    if (!DispatchUntil([&run] { return run.IsDone(); }, owner))
        return std::nullopt;
    std::optional<std::string> output = run.GetOutput();
    // Zenity ends its answer with a line break, which is not part of the path.
    if (output && !output->empty() && output->back() == '\n')
        output->pop_back();
    if (output && output->empty())
        return std::nullopt;
    return output;
}

void ReportCancelled(const char* kind, const char16_t* title)
{
    std::fprintf(stderr, "%s \"%s\": cancelled\n", kind, title != nullptr ? Utf8FromUtf16(title).c_str() : "");
}

bool RunFileDialog(OPENFILENAMEW* request, bool save)
{
    // Before the checks below, so a refused request does not leave an earlier call's error
    // standing.
    lastDialogError = 0;
    if (request == nullptr || request->lpstrFile == nullptr || request->nMaxFile == 0)
        return false;
    const DialogTurn turn;
    if (!turn.Taken()) {
        ReportCancelled("File dialog (another is open)", request->lpstrTitle);
        return false;
    }
    FileDialogScript script;
    {
        const std::lock_guard<std::mutex> held(State().mutex);
        // Copied, so the script runs without the mutex and may itself call GetDlgItem or install
        // another script.
        script = State().file;
    }
    if (script) {
        RunningDialog dialog(*request, save);
        if (!dialog.Open())
            return false;
        script(dialog);
        // A kept-open dialog waits for its answer here. If the loop ends because the owner is gone
        // or a quit came, the dialog is cancelled and Finish answers false.
        if (dialog.IsKeptOpen() && !dialog.IsDone() &&
            !DispatchUntil([&dialog] { return dialog.IsDone(); }, request->hwndOwner))
            dialog.Cancel();
        return dialog.Finish();
    }
    std::vector<std::string> arguments{"--file-selection"};
    if (save)
        arguments.push_back("--save");
    const bool multiple = (request->Flags & OFN_ALLOWMULTISELECT) != 0;
    if (multiple) {
        arguments.push_back("--multiple");
        // The separator that the loop below splits at, in place of zenity's own "|".
        arguments.push_back("--separator=\n");
    }
    std::u16string start = request->lpstrInitialDir != nullptr ? std::u16string(request->lpstrInitialDir) : u"";
    // The closing slash makes zenity start inside the folder when no file name follows.
    if (!start.empty() && start.back() != u'/' && start.back() != u'\\')
        start.push_back(u'/');
    start += request->lpstrFile;
    if (!start.empty())
        arguments.push_back("--filename=" + Utf8FromUtf16(start));
    for (std::string& filter : ZenityFilters(request->lpstrFilter))
        arguments.push_back(std::move(filter));
    const std::optional<std::string> output = RunZenity(std::move(arguments), request->lpstrTitle, request->hwndOwner);
    if (!output) {
        ReportCancelled("File dialog", request->lpstrTitle);
        return false;
    }
    std::vector<std::u16string> paths;
    size_t from = 0;
    // Each round takes the text up to the next line break; the last path has none after it, so the
    // search fails and the rest is taken. "/d/a" and "/d/b" on two lines give two paths.
    for (size_t at = output->find('\n');; at = output->find('\n', from)) {
        paths.push_back(Utf16FromUtf8(output->substr(from, at == std::string::npos ? std::string::npos : at - from)));
        if (at == std::string::npos)
            break;
        from = at + 1;
    }
    // The same list form that Finish writes, so callers read both kinds of dialog alike.
    std::u16string result;
    if (paths.size() == 1) {
        result = paths[0];
        result.push_back(0);
    } else {
        // Zenity gives full paths: their common folder, then the names.
        result = Utf16FromUtf8(PathOf(paths[0]).parent_path().string());
        result.push_back(0);
        for (const std::u16string& path : paths) {
            result += Utf16FromUtf8(PathOf(path).filename().string());
            result.push_back(0);
        }
    }
    result.push_back(0);
    if (result.size() > request->nMaxFile) {
        lastDialogError = FNERR_BUFFERTOOSMALL;
        return false;
    }
    std::memcpy(request->lpstrFile, result.data(), result.size() * sizeof(char16_t));
    return true;
}

// ---- the folder picker ----

class RunningFolderDialog final : public FolderDialog {
public:
    explicit RunningFolderDialog(const BROWSEINFOW& request) : request_(request) {}
    ~RunningFolderDialog() override
    {
        if (dialog_ != nullptr)
            DestroyWindow(dialog_);
    }
    bool Open()
    {
        if (!EnsureWindowClass(ClassName("QxFolderDialog"), &Proc))
            return false;
        dialog_ = CreateWindowExW(0, ClassName("QxFolderDialog"), request_.lpszTitle, WS_POPUP | WS_CAPTION, 100, 100,
                                  400, 500, request_.hwndOwner, GetModuleHandleA(nullptr), nullptr);
        if (dialog_ == nullptr)
            return false;
        // Attached before the callback runs: a callback usually answers BFFM_INITIALIZED by
        // sending BFFM_SETSELECTIONW, which Proc can store only once it finds this object.
        SetWindowLongPtrW(dialog_, GWLP_USERDATA, reinterpret_cast<intptr_t>(this));
        if (request_.lpfn != nullptr)
            request_.lpfn(dialog_, BFFM_INITIALIZED, 0, request_.lParam);
        return true;
    }
    const BROWSEINFOW& GetRequest() const override { return request_; }
    HWND GetDialog() const override { return dialog_; }
    std::u16string GetSelection() const override { return selection_; }

private:
    static LRESULT Proc(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam)
    {
        auto* self = reinterpret_cast<RunningFolderDialog*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        // A nonzero wParam says that lParam is a path as text; the form with an item list goes to
        // the default procedure.
        if (self != nullptr && message == BFFM_SETSELECTIONW && wParam != 0 && lParam != 0) {
            self->selection_ = reinterpret_cast<const char16_t*>(lParam);
            return 1;
        }
        return DefWindowProcW(window, message, wParam, lParam);
    }

    const BROWSEINFOW& request_;
    HWND dialog_ = nullptr;
    std::u16string selection_;
};

class ShellAllocator final : public IMalloc {
public:
    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        if (object == nullptr)
            return E_POINTER;
        *object = iid == IID_IUnknown ? static_cast<IUnknown*>(this) : nullptr;
        return *object != nullptr ? S_OK : E_NOINTERFACE;
    }
    // One allocator for the process, never deleted.
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
    void* Alloc(size_t size) override { return std::malloc(size == 0 ? 1 : size); }
    // Item lists are the only memory handed out through it here.
    void Free(void* memory) override { delete static_cast<ITEMIDLIST*>(memory); }
};

}  // namespace

// Finds only the combo boxes that Open made from a template. The IsWindow test covers one that was
// destroyed while the table still lists it.
HWND GetDlgItem(HWND dialog, int id)
{
    const std::lock_guard<std::mutex> held(State().mutex);
    const auto found = State().controls.find({dialog, id});
    return found == State().controls.end() || !IsWindow(found->second) ? nullptr : found->second;
}

bool GetOpenFileNameW(OPENFILENAMEW* request)
{
    return RunFileDialog(request, false);
}

bool GetSaveFileNameW(OPENFILENAMEW* request)
{
    return RunFileDialog(request, true);
}

uint32_t CommDlgExtendedError()
{
    return lastDialogError;
}

// Registering a name again for the same module replaces its ids, and a null name is kept as the
// empty one. Dialogs that are already open keep their controls.
void RegisterDialogTemplate(HINSTANCE module, const char* name, std::vector<int> comboBoxIds)
{
    const std::lock_guard<std::mutex> held(State().mutex);
    State().templates[{module, name != nullptr ? name : ""}] = std::move(comboBoxIds);
}

// Answers the script that was installed before, so a caller can put it back; an empty one brings
// zenity back. A dialog already running keeps the copy it started with.
FileDialogScript SetFileDialogScript(FileDialogScript script)
{
    const std::lock_guard<std::mutex> held(State().mutex);
    std::swap(State().file, script);
    return script;
}

FolderDialogScript SetFolderDialogScript(FolderDialogScript script)
{
    const std::lock_guard<std::mutex> held(State().mutex);
    std::swap(State().folder, script);
    return script;
}

PIDLIST_ABSOLUTE SHBrowseForFolderW(BROWSEINFOW* request)
{
    if (request == nullptr)
        return nullptr;
    const DialogTurn turn;
    if (!turn.Taken()) {
        ReportCancelled("Folder dialog (another is open)", request->lpszTitle);
        return nullptr;
    }
    FolderDialogScript script;
    {
        const std::lock_guard<std::mutex> held(State().mutex);
        script = State().folder;
    }
    std::optional<std::u16string> chosen;
    if (script) {
        RunningFolderDialog dialog(*request);
        if (!dialog.Open())
            return nullptr;
        // The script's answer alone decides; the selection set through the callback counts only if
        // the script reads it and returns it.
        chosen = script(dialog);
    } else {
        if (const std::optional<std::string> output =
                RunZenity({"--file-selection", "--directory"}, request->lpszTitle, request->hwndOwner))
            chosen = Utf16FromUtf8(*output);
        else
            ReportCancelled("Folder dialog", request->lpszTitle);
    }
    if (!chosen)
        return nullptr;
    return new ITEMIDLIST{*chosen};
}

bool SHGetPathFromIDListW(PIDLIST_ABSOLUTE list, char16_t* path)
{
    // The longest path copied has kMaxPath - 1 characters besides its terminator, so the caller's
    // buffer needs room for kMaxPath.
    if (list == nullptr || path == nullptr || list->path.size() + 1 > kMaxPath)
        return false;
    std::memcpy(path, list->path.c_str(), (list->path.size() + 1) * sizeof(char16_t));
    return true;
}

HRESULT SHGetMalloc(IMalloc** allocator)
{
    if (allocator == nullptr)
        return E_POINTER;
    // Lives until the process ends, so the pointer stays valid whether or not the caller releases
    // it.
    static ShellAllocator shell;
    *allocator = &shell;
    return S_OK;
}

}  // namespace Win
