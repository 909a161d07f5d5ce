#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "QxBase/Util/LibraryModule.h"
#include "platform/win/CommonDialogs.h"
#include "platform/win/Menu.h"
#include "platform/win/MessageBox.h"
#include "platform/win/Window.h"
#include "tests/support/ScratchFolder.h"
#include "ui/platform/FileDialogs.h"

namespace {

using UI::Native::FileDialogOptions;

std::u16string Wide(const std::string& text)
{
    const String::Wide wide = String(text.c_str()).ToWide();
    return wide.get();
}

// Plays the user of every file dialog while it lives.
class DialogUser {
public:
    explicit DialogUser(Win::FileDialogScript script) : previous_(Win::SetFileDialogScript(std::move(script))) {}
    ~DialogUser() { Win::SetFileDialogScript(previous_); }

private:
    Win::FileDialogScript previous_;
};

// The combo box entries of the child dialog.
std::vector<std::u16string> ComboEntries(Win::HWND combo)
{
    std::vector<std::u16string> entries;
    const auto count = Win::SendMessageW(combo, Win::CB_GETCOUNT, 0, 0);
    for (Win::LRESULT i = 0; i < count; ++i) {
        std::u16string text(static_cast<size_t>(Win::SendMessageW(combo, Win::CB_GETLBTEXTLEN, i, 0)) + 1, u'\0');
        Win::SendMessageW(combo, Win::CB_GETLBTEXT, i, reinterpret_cast<Win::LPARAM>(text.data()));
        text.pop_back();
        entries.push_back(text);
    }
    return entries;
}

TEST(FileDialogFilters, EachNameTakesItsPatternAndAMissingOneIsEmpty)
{
    struct Case {
        const char* names;
        const char* patterns;
        std::u16string text;
        uint32_t count;
    };
    const Case cases[] = {
        {"Wave\nAll", "*.wav\n*.*", std::u16string(u"Wave\0*.wav\0All\0*.*\0\0", 20), 2},
        {"Wave\nAll\nNone", "*.wav\n*.*", std::u16string(u"Wave\0*.wav\0All\0*.*\0None\0\0\0", 26), 3},
        {"", "*.wav", u"", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.names);
        const auto [text, count] = UI::Native::FilterText(c.names, c.patterns);
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(count, c.count);
    }
    EXPECT_EQ(UI::Native::RecentFolderText(FilePath("/")), String("/")) << "a root keeps its separator";
    EXPECT_EQ(UI::Native::RecentFolderText(FilePath("/a/b/")), String("/a/b"));
}

TEST(FileDialogs, TheDialogGetsTheRequestAndAnswersTheChosenPath)
{
    const std::string longName(2000, 'n');
    DialogUser user([&](Win::FileDialog& dialog) {
        const Win::OPENFILENAMEW& request = dialog.GetRequest();
        EXPECT_EQ(dialog.GetFileName().size(), 1023u) << "the default name is cut";
        EXPECT_EQ(request.nFilterIndex, 1u) << "the first filter is selected";
        EXPECT_EQ(request.Flags, Win::OFN_ENABLESIZING | Win::OFN_HIDEREADONLY);
        EXPECT_EQ(dialog.GetFolder(), u"/music/takes");
        EXPECT_EQ(std::u16string(request.lpstrTitle), u"Open a take");
        dialog.SetFileName(u"b.wav");
        EXPECT_TRUE(dialog.PressOk());
    });
    EXPECT_EQ(UI::Native::ChooseOpenFile(FilePath("/music/./takes"), longName.c_str(), "Wave\nAll", "*.wav\n*.*",
                                         "Open a take", nullptr)
                  .Text(),
              String("/music/takes/b.wav"));
}

TEST(FileDialogs, CancelAndAnOverlongChoiceGiveTheNullPathAndOtherWindowsAreDisabledMeanwhile)
{
    Win::EnsureWindowClass("QxTestPlainWindow", &Win::DefWindowProcW);
    const Win::HWND other = Win::CreateWindowExW(0, "QxTestPlainWindow", u"Other", Win::WS_POPUP | Win::WS_VISIBLE, 0,
                                                 0, 10, 10, nullptr, nullptr, nullptr);
    bool disabledInside = false;
    {
        DialogUser user([&](Win::FileDialog& dialog) {
            disabledInside = other == nullptr || !Win::IsWindowEnabled(other);
            dialog.Cancel();
        });
        EXPECT_TRUE(UI::Native::ChooseSaveFile(FilePath(), "x.png", "", "", "Save", nullptr).IsEmpty());
    }
    EXPECT_TRUE(disabledInside);
    if (other != nullptr) {
        EXPECT_TRUE(Win::IsWindowEnabled(other));
        Win::DestroyWindow(other);
    }
    DialogUser user([&](Win::FileDialog& dialog) {
        EXPECT_EQ(dialog.GetRequest().Flags, 0u) << "no overwrite prompt";
        dialog.Choose({std::u16string(1100, u'z')});
    });
    EXPECT_TRUE(UI::Native::ChooseSaveFile(FilePath("/tmp"), "x.png", "", "", "Save", nullptr).IsEmpty());
}

TEST(FileDialogs, WithoutAScriptOrADisplayTheDialogIsCancelled)
{
    const char* display = std::getenv("DISPLAY");
    const std::string saved = display != nullptr ? display : "";
    ::unsetenv("DISPLAY");
    EXPECT_TRUE(UI::Native::ChooseOpenFile(FilePath("/tmp"), "", "", "", "Nobody", nullptr).IsEmpty());
    EXPECT_TRUE(UI::Native::ChooseFolder(FilePath("/tmp"), "Nobody", nullptr).IsEmpty());
    if (display != nullptr)
        ::setenv("DISPLAY", saved.c_str(), 1);
}

TEST(FileDialogs, AMultipleSelectionGivesEveryPath)
{
    struct Case {
        std::vector<std::u16string> names;
        std::vector<String> paths;
    };
    const Case cases[] = {
        {{u"a.wav"}, {"/takes/a.wav"}},
        {{u"a.wav", u"b.wav", u"c.wav"}, {"/takes/a.wav", "/takes/b.wav", "/takes/c.wav"}},
        {{}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.names.size());
        DialogUser user([&](Win::FileDialog& dialog) {
            EXPECT_NE(dialog.GetRequest().Flags & Win::OFN_ALLOWMULTISELECT, 0u);
            if (c.names.empty())
                dialog.Cancel();
            else
                dialog.Choose(c.names);
        });
        std::vector<FilePath> chosen{FilePath("/stale")};
        FileDialogOptions options;
        options.initialFolder = FilePath("/takes");
        options.multipleSelection = &chosen;
        EXPECT_TRUE(UI::Native::ChooseOpenFileWithOptions(options).IsEmpty());
        std::vector<String> texts;
        for (const FilePath& path : chosen)
            texts.push_back(path.Text());
        EXPECT_EQ(texts, c.paths);
    }
}

// Two recent folders that exist and one that was deleted, in a template whose combo box is 1000;
// the caller's hook logs what it gets.
class RecentFolders : public ::testing::Test {
protected:
    static constexpr int kCombo = 1000;
    RecentFolders()
    {
        std::filesystem::create_directory(scratch_.File("first"));
        std::filesystem::create_directory(scratch_.File("second"));
        recent_.comboBoxId = kCombo;
        recent_.folders = {FilePath(Folder("first").c_str()), FilePath(Folder("gone").c_str()),
                           FilePath((Folder("second") + "/").c_str())};
        Win::RegisterDialogTemplate(Util::LibraryModule(), "RecentFolderDialog", {kCombo});
        options_.templateName = "RecentFolderDialog";
        options_.recentFolders = &recent_;
        options_.initialFolder = FilePath(Folder("first").c_str());
        options_.defaultFileName = "take.wav";
        options_.filterNames = "Wave\nAll";
        options_.filterPatterns = "*.wav\n*.*";
        options_.selectedFilter = &filter_;
        options_.hook = &Hook;
        hookLog().clear();
        boxes_ = Win::SetMessageBoxScript([this](const Win::MessageBoxRequest& box) {
            messages_.push_back(box.caption + u": " + box.text);
            return Win::IDOK;
        });
    }
    ~RecentFolders() override { Win::SetMessageBoxScript(boxes_); }

    std::string Folder(const std::string& name) const { return scratch_.File(name).string(); }

    static std::vector<uint32_t>& hookLog()
    {
        static std::vector<uint32_t> log;
        return log;
    }
    static uintptr_t Hook(Win::HWND, uint32_t message, Win::WPARAM, Win::LPARAM)
    {
        hookLog().push_back(message);
        return 7;
    }

    TestSupport::ScratchFolder scratch_;
    UI::Native::RecentFolderList recent_;
    FileDialogOptions options_;
    int32_t filter_ = -1;
    std::vector<std::u16string> messages_;
    Win::MessageBoxScript boxes_;
};

TEST_F(RecentFolders, OpeningOneGoesThereThroughTheDialogAndKeepsTheTypedName)
{
    // A window with the keyboard focus: a key pressed for the dialog through the desktop would reach it.
    static int keys = 0;
    keys = 0;
    Win::EnsureWindowClass("QxTestKeyProbe", [](Win::HWND w, uint32_t m, Win::WPARAM wp, Win::LPARAM lp) {
        if (m == 0x0100 || m == 0x0101)
            ++keys;
        return Win::DefWindowProcW(w, m, wp, lp);
    });
    const Win::HWND probe = Win::CreateWindowExW(0, "QxTestKeyProbe", u"Probe", Win::WS_POPUP | Win::WS_VISIBLE, 0, 0,
                                                 10, 10, nullptr, nullptr, nullptr);
    Win::SetFocus(probe);
    DialogUser user([&](Win::FileDialog& dialog) {
        const Win::HWND combo = Win::GetDlgItem(dialog.GetChildDialog(), kCombo);
        ASSERT_NE(combo, nullptr);
        EXPECT_EQ(ComboEntries(combo),
                  (std::vector<std::u16string>{Wide(Folder("first")), Wide(Folder("gone")), Wide(Folder("second"))}));
        EXPECT_EQ(Win::SendMessageW(combo, Win::CB_GETCURSEL, 0, 0), 0) << "the current folder is selected";
        dialog.SetFileName(u"mine.wav");
        dialog.SelectComboEntry(kCombo, 2);
        EXPECT_EQ(dialog.GetFolder(), Wide(Folder("second")));
        EXPECT_EQ(dialog.GetFileName(), u"mine.wav") << "the typed name comes back";
        EXPECT_EQ(Win::SendMessageW(combo, Win::CB_GETCURSEL, 0, 0), 2);
        dialog.ChooseType(2);
        dialog.Choose({u"mine.wav"});
    });
    EXPECT_EQ(UI::Native::ChooseOpenFileWithOptions(options_).Text(), String((Folder("second") + "/mine.wav").c_str()));
    Win::PumpMessages();
    EXPECT_EQ(keys, 0) << "no input went through the desktop";
    EXPECT_EQ(filter_, 1);
    EXPECT_TRUE(messages_.empty());
    ASSERT_FALSE(hookLog().empty());
    EXPECT_EQ(hookLog().front(), Win::WM_INITDIALOG) << "the caller's hook sees every message";
    EXPECT_EQ(std::count(hookLog().begin(), hookLog().end(), Win::WM_COMMAND), 1) << "the selection";
    EXPECT_GE(std::count(hookLog().begin(), hookLog().end(), Win::WM_NOTIFY), 4);
    EXPECT_EQ(options_.hook, &Hook) << "the caller's options stay as they were";
    Win::DestroyWindow(probe);
}

TEST_F(RecentFolders, ADeletedOneIsReportedOnceAndLeavesBothLists)
{
    DialogUser user([&](Win::FileDialog& dialog) {
        const Win::HWND combo = Win::GetDlgItem(dialog.GetChildDialog(), kCombo);
        dialog.SelectComboEntry(kCombo, 1);
        EXPECT_EQ(dialog.GetFolder(), Wide(Folder("first"))) << "the dialog stays where it was";
        EXPECT_EQ(ComboEntries(combo), (std::vector<std::u16string>{Wide(Folder("first")), Wide(Folder("second"))}));
        dialog.Cancel();
    });
    EXPECT_TRUE(UI::Native::ChooseOpenFileWithOptions(options_).IsEmpty());
    EXPECT_EQ(messages_, (std::vector<std::u16string>{u"Error: This folder is no longer accessible."}));
    ASSERT_EQ(recent_.folders.size(), 2u);
    EXPECT_EQ(recent_.folders[1].Text(), String((Folder("second") + "/").c_str()));
}

TEST(FolderPicker, TheInitialFolderIsSelectedAndTheChoiceComesBackAsADirectory)
{
    struct Case {
        const char* initial;
        std::u16string selection;
    };
    const Case cases[] = {{"/music/../takes", u"/takes/"}, {"", u""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.initial);
        const Win::FolderDialogScript previous = Win::SetFolderDialogScript([&](Win::FolderDialog& dialog) {
            EXPECT_EQ(dialog.GetSelection(), c.selection);
            EXPECT_EQ(dialog.GetRequest().ulFlags, Win::BIF_NEWDIALOGSTYLE | Win::BIF_RETURNONLYFSDIRS);
            return std::optional<std::u16string>(u"/chosen/folder");
        });
        EXPECT_EQ(UI::Native::ChooseFolder(FilePath(c.initial), "Pick", nullptr).Text(), String("/chosen/folder/"));
        Win::SetFolderDialogScript(previous);
    }
}

}  // namespace
