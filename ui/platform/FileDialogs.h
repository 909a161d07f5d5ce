#pragma once

#include <cstdint>
#include <vector>

#include "QxBase/Util/FilePath.h"
#include "QxBase/Util/String.h"
#include "platform/win/CommonDialogs.h"

// The system's file and folder pickers, modal on the UI thread: every other window of the thread
// is disabled while one is open. A cancel or a failure gives the null path.
namespace UI::Native {

// The folders a dialog offers in its recent-folder combo box, and that box's control id in the
// caller's template.
struct RecentFolderList {
    std::vector<FilePath> folders;
    int comboBoxId = 0;
};

struct FileDialogOptions {
    static constexpr uint32_t kMaxDefaultName = 1023;

    String defaultFileName;
    // Lists separated by line feeds; the n-th name goes with the n-th pattern.
    String filterNames;
    String filterPatterns;
    FilePath initialFolder;
    String title;
    Win::HWND owner = nullptr;
    // Receives the filter index (from 0) whenever the user changes the file type.
    int32_t* selectedFilter = nullptr;
    // When given, several files may be chosen; they are returned here.
    std::vector<FilePath>* multipleSelection = nullptr;
    RecentFolderList* recentFolders = nullptr;
    Win::OFNHOOKPROC hook = nullptr;
    Win::LPARAM hookData = 0;
    const char* templateName = nullptr;
    bool includeNotify = false;
};

// The dialog's filter text: each name and its pattern ended by a 0, one more 0 at the end; empty
// for no names. How many filters it holds is the second value.
std::pair<std::u16string, uint32_t> FilterText(const String& names, const String& patterns);
// The initial folder as the dialog takes it: normal, in directory form; empty for none.
std::u16string InitialFolderText(const FilePath& folder);
// A recent folder as the combo box shows it: the native directory form without its trailing
// separator, a root keeping it.
String RecentFolderText(const FilePath& folder);

// [ui-thread]
FilePath ChooseSaveFile(const FilePath& initialFolder, const String& defaultName, const String& filterNames,
                        const String& filterPatterns, const String& title, Win::HWND owner);
FilePath ChooseOpenFile(const FilePath& initialFolder, const String& defaultName, const String& filterNames,
                        const String& filterPatterns, const String& title, Win::HWND owner);
// [ui-thread] With multiple selection the result is the null path and the files are in the list.
FilePath ChooseOpenFileWithOptions(const FileDialogOptions& options);
FilePath ChooseFolder(const FilePath& initialFolder, const String& title, Win::HWND owner);

// The hook that serves the recent-folder combo box, then hands every message to the caller's hook.
uintptr_t RecentFolderHook(Win::HWND dialog, uint32_t message, Win::WPARAM wParam, Win::LPARAM lParam);

}  // namespace UI::Native
