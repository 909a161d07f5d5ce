/*
 * Exercises the preset window on a real file system: presets are captured from a test DSP set,
 * written to a scratch folder and found again through the window. The tests then set the
 * selection, the modified state or the current path and check what the window makes of them: which
 * buttons are enabled, what the comment field shows, which entries are selected or marked and
 * which signals are sent. A preset counts as unmodified as long as its settings equal those of the
 * set, so the order of writing a preset and changing a parameter matters.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dsp/chain/Preset.h"
#include "dsp/chain/PresetManager.h"
#include "ui/fileview/FileExplorerView.h"
#include "platform/win/CommonDialogs.h"
#include "tests/support/PresetBridge.h"
#include "tests/support/ScratchFolder.h"
#include "tests/views/options/TestPresetWindow.h"
#include "ui/canvas/Canvas.h"
#include "ui/controls/Edit.h"
#include "ui/core/Frame.h"
#include "ui/core/FrameFocus.h"

namespace {

using OptionsTest::TestPresetWindow;
using UI::PresetWindowBase;

// A preset window over the test set, its preset folder a scratch folder.
class PresetWindow : public ::testing::Test {
protected:
    PresetWindow()
    {
        // The manager builds its presets through this function, so the counter shows whether a
        // lookup went as far as creating one.
        auto manager = std::make_unique<Preset::PresetManager>([this] {
            ++made;
            return std::make_shared<Preset::Preset>();
        });
        window = new TestPresetWindow(&frame, &panel, std::move(manager), &f.Bridge());
        window->GetFileView()->SetRootFolderText(String(scratch.Path().string().c_str()));
    }

    // Gives the full path, so files land in the scratch folder whatever the working directory is.
    String PathOf(const std::string& name) const { return String(scratch.File(name).string().c_str()); }
    // A preset of the set's current settings with these properties.
    void WritePreset(const std::string& name, const char* readOnly, const char* comments)
    {
        // A null argument leaves the property out of the file, while an empty string writes it
        // with no text. The settings are captured at the moment of the call, so the preset matches
        // the set until a parameter changes.
        Preset::Preset preset;
        if (readOnly != nullptr)
            preset.SetProperty("ReadOnly", readOnly);
        if (comments != nullptr)
            preset.SetProperty("Comments", comments);
        f.Bridge().Capture(preset.settings);
        ASSERT_TRUE(preset.Write(FilePath(PathOf(name))));
    }
    bool Enabled(const char* name) const { return window->FindChild(name)->IsEnabled(); }
    String Comment() const
    {
        return static_cast<UI::Edit*>(window->FindChild(PresetWindowBase::kCommentEdit))->GetText();
    }

    TestSupport::BridgeFixture f;
    TestSupport::ScratchFolder scratch{"qx-presets"};
    UI::Canvas canvas{"UI/Layouts"};
    // The canvas, the frame and the panel are each built on the one before, so their order of
    // declaration must stay.
    UI::Frame frame{&canvas, UI::Point(0, 0), UI::Rect(0, 399, 0, 299)};
    UI::Window panel{&frame, nullptr, "Panel"};
    TestPresetWindow* window = nullptr;
    int made = 0;
};

TEST_F(PresetWindow, BuiltInNamesNeverReachTheDisk)
{
    // Files of those names in the working directory would be read if the names went through.
    const std::filesystem::path previous = std::filesystem::current_path();
    // The built-in names are relative paths, so a disk lookup would search the working directory.
    // Moving it to the scratch folder puts the decoy files exactly there.
    std::filesystem::current_path(scratch.Path());
    WritePreset("<Default>", nullptr, "from disk");
    WritePreset("<Working Settings>", nullptr, "from disk");
    const std::shared_ptr<Preset::Preset> builtIn = window->FindPreset(PresetWindowBase::kDefaultPath);
    const std::shared_ptr<Preset::Preset> working = window->FindPreset(PresetWindowBase::kWorkingSettingsPath);
    // The working directory belongs to the whole process, so it is put back before anything is
    // checked.
    std::filesystem::current_path(previous);

    EXPECT_EQ(builtIn, window->GetDefaultPreset());
    EXPECT_EQ(working, window->GetWorkingSettingsPreset());
    EXPECT_TRUE(builtIn->isFactory && working->isFactory);
    // No preset was created for either name, so the decoys were not loaded.
    EXPECT_EQ(made, 0);

    // The failed lookup must not be remembered, or the file written next would stay invisible.
    EXPECT_EQ(window->FindPreset(PathOf("Late.xyz")), nullptr);
    WritePreset("Late.xyz", nullptr, nullptr);
    EXPECT_NE(window->FindPreset(PathOf("Late.xyz")), nullptr) << "a missing preset is looked for again";
}

TEST_F(PresetWindow, ButtonsAndCommentFollowThePreset)
{
    WritePreset("User.xyz", "0", "Warm and wide");
    WritePreset("Locked.xyz", "1", "Warm and wide");
    WritePreset("Plain.xyz", nullptr, "");
    // A copy, because clearing the flag on the preset the window returned could change the other
    // cases that use it.
    auto library = std::make_shared<Preset::Preset>(*window->FindPreset(PathOf("User.xyz")));
    library->isDeletable = false;
    // Delete needs a preset that is deletable and not read-only. Update needs one that is modified
    // and not read-only, so the undeletable preset can still be updated. The comment can be edited
    // whenever the preset is not read-only, and a missing ReadOnly property counts as writable.
    // The built-in preset refuses all three even when modified.
    const struct {
        const char* name;
        std::shared_ptr<Preset::Preset> preset;
        bool modified;
        bool remove;
        bool update;
        bool comment;
        const char* shown;
    } cases[] = {
        {"user", window->FindPreset(PathOf("User.xyz")), false, true, false, true, "Warm and wide"},
        {"user, modified", window->FindPreset(PathOf("User.xyz")), true, true, true, true, "Warm and wide"},
        {"read-only", window->FindPreset(PathOf("Locked.xyz")), true, false, false, false, "Warm and wide"},
        {"no comment", window->FindPreset(PathOf("Plain.xyz")), false, true, false, true,
         PresetWindowBase::kNoCommentText},
        {"built-in", window->GetDefaultPreset(), true, false, false, false, PresetWindowBase::kNoCommentText},
        {"not deletable", library, true, false, true, true, "Warm and wide"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(c.preset, nullptr);
        window->SetModified(c.modified);
        window->UpdateCommentAndButtons(c.preset, false);
        EXPECT_EQ(Enabled(PresetWindowBase::kDeleteButton), c.remove);
        EXPECT_EQ(Enabled(PresetWindowBase::kUpdateButton), c.update);
        EXPECT_EQ(Enabled(PresetWindowBase::kCommentEdit), c.comment);
        EXPECT_EQ(Comment(), String(c.shown));
        // The placeholder for an empty comment is only display text and must not be reported as a
        // comment.
        EXPECT_EQ(window->HasComment(), String(c.shown) != String(PresetWindowBase::kNoCommentText));
    }
}

TEST_F(PresetWindow, WithoutAPresetTheSelectionDecidesDeleteAndTheCommentExplains)
{
    UI::FileExplorerView& view = *window->GetFileView();
    // Delete is refused for paths on this list, which is how the selected default entry differs
    // from an ordinary folder.
    view.GetTreeContext().builtInEntries = {{PresetWindowBase::kDefaultPath}};
    // Without a preset, update and comment are always off, and delete depends on the entries: one
    // selected or marked path is enough, unless it is empty or built in. The text is blank when
    // clearing is asked for; otherwise it is the manager's last error, or the no-selection text
    // when there is none.
    const struct {
        const char* name;
        std::vector<String> selection;
        std::vector<String> marked;
        std::optional<String> lastError;
        bool clear;
        bool remove;
        const char* shown;
    } cases[] = {
        {"nothing", {}, {}, std::nullopt, false, false, "No preset selected"},
        {"a built-in entry", {PresetWindowBase::kDefaultPath}, {}, std::nullopt, false, false, "No preset selected"},
        {"an empty path", {""}, {}, std::nullopt, true, false, ""},
        {"a folder", {"/presets/Folder"}, {}, String("Unreadable"), false, true, "Unreadable"},
        {"a marked entry", {}, {"/presets/a.xyz"}, std::nullopt, true, true, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Selection and marks live on in the view, so the previous case has to be wiped from both.
        view.ClearSelection();
        view.ClearMarked();
        for (const String& path : c.selection)
            view.AddSelectedPath(path);
        for (const String& path : c.marked)
            view.AddMarkedPath(path);
        // Passing no value also removes the error that an earlier case left behind.
        window->GetManager().SetLastError(c.lastError);
        window->UpdateCommentAndButtons(nullptr, c.clear);
        EXPECT_EQ(Enabled(PresetWindowBase::kDeleteButton), c.remove);
        EXPECT_FALSE(Enabled(PresetWindowBase::kUpdateButton));
        EXPECT_FALSE(Enabled(PresetWindowBase::kCommentEdit));
        EXPECT_EQ(Comment(), String(c.shown));
    }
}

// A true is sent when the view's modified marker changes, in either direction, and a false follows
// on the return to unmodified. Setting the same state again sends nothing.
TEST_F(PresetWindow, ModifiedChangesAreSignalledOncePerMarkerChange)
{
    WritePreset("User.xyz", "0", "");
    std::vector<bool> emitted;
    Trackable tracker;
    window->ModifiedChanged.Connect(tracker, [&emitted](bool& modified) { emitted.push_back(modified); });

    window->GetFileView()->SetSelectedPath(PathOf("User.xyz"));
    window->SetModified(true);
    window->SetModified(true);
    EXPECT_EQ(emitted, (std::vector<bool>{true}));
    EXPECT_EQ(window->GetFileView()->GetModifiedEntry(), PathOf("User.xyz"));
    EXPECT_TRUE(Enabled(PresetWindowBase::kUpdateButton));
    window->SetModified(false);
    // The return adds two entries: true for the marker being taken away, then false for the new
    // state.
    EXPECT_EQ(emitted, (std::vector<bool>{true, true, false}));
    EXPECT_FALSE(window->GetFileView()->GetModifiedEntry());
    EXPECT_FALSE(Enabled(PresetWindowBase::kUpdateButton));

    // A built-in preset carries no marker: only the return to unmodified is told.
    emitted.clear();
    window->GetFileView()->SetSelectedPath(String(PresetWindowBase::kDefaultPath));
    window->SetModified(true);
    window->SetModified(false);
    EXPECT_EQ(emitted, (std::vector<bool>{false}));

    // While the manager applies a preset, nothing is followed.
    emitted.clear();
    // Applying a preset changes parameters itself, and that must not mark the preset as modified.
    window->GetManager().SetBusy(true);
    window->SetModified(true);
    EXPECT_TRUE(emitted.empty());
    EXPECT_FALSE(window->IsModified());
}

// Sync takes the current path, selects it, drops old marks and compares the preset's settings with
// those of the set. It also decides about the new-folder button: 19 folders leave it enabled, the
// twentieth disables it.
TEST_F(PresetWindow, SyncComparesTheSettingsAndCountsTheFolders)
{
    WritePreset("User.xyz", "0", "Mine");
    for (int i = 0; i < 19; ++i)
        std::filesystem::create_directory(scratch.File("Folder " + std::to_string(i)));
    window->GetFileView()->Refresh();
    window->currentPath = PathOf("User.xyz");
    // A mark on an unrelated path shows that sync clears marks and does not merely add a
    // selection.
    window->GetFileView()->AddMarkedPath("/elsewhere/a.xyz");

    window->SyncWithCurrentPreset();
    EXPECT_EQ(window->GetFileView()->GetSelectedPaths(), (std::vector<String>{PathOf("User.xyz")}));
    EXPECT_TRUE(window->GetFileView()->GetMarkedPaths().empty());
    EXPECT_FALSE(window->IsModified());
    EXPECT_EQ(Comment(), String("Mine"));
    EXPECT_TRUE(Enabled(PresetWindowBase::kNewFolderButton));

    // The file keeps the earlier value, so this one parameter is enough to make the next
    // comparison fail.
    f.Element("Global").SetParamValue(DSP::kUISide, "Width", 12.5f);
    // The loop above made folders 0 to 18, so this is the twentieth. The test does not refresh the
    // view again before syncing.
    std::filesystem::create_directory(scratch.File("Folder 19"));
    window->SyncWithCurrentPreset();
    EXPECT_TRUE(window->IsModified());
    EXPECT_FALSE(Enabled(PresetWindowBase::kNewFolderButton)) << "20 folders";

    // A current preset that cannot be read: nothing selected, the no-selection text.
    window->currentPath = PathOf("Missing.xyz");
    window->SyncWithCurrentPreset();
    EXPECT_TRUE(window->GetFileView()->GetSelectedPaths().empty());
    EXPECT_EQ(Comment(), String("No preset selected"));
}

// The first call, with the display state off, scans the folder, selects the current preset, gives
// the file view the focus and runs the after-show step. The second, with the state on, must
// neither scan again nor repeat that step.
TEST_F(PresetWindow, PrepareToShowScansOnceAndSelectsTheCurrentPreset)
{
    std::filesystem::create_directory(scratch.File("Sub"));
    WritePreset("Sub/Deep.xyz", "0", "");
    // The preset lies one folder down, so selecting it visibly means opening its parent: the two
    // rows are the folder and the preset.
    window->currentPath = PathOf("Sub/Deep.xyz");
    int refreshed = 0;
    Trackable tracker;
    window->GetFileView()->Refreshed.Connect(tracker, [&refreshed] { ++refreshed; });

    window->displayState = false;
    window->PrepareToShow();
    EXPECT_EQ(window->afterShows, 1);
    EXPECT_TRUE(window->IsVisible());
    EXPECT_EQ(window->GetFileView()->GetSelectedPaths(), (std::vector<String>{PathOf("Sub/Deep.xyz")}));
    EXPECT_EQ(frame.GetFocus().GetFocusWindow(), window->GetFileView());
    ASSERT_EQ(window->GetFileView()->GetRows().size(), 2u) << "the way to the preset is open";

    // Changed between the two calls, so the final comparison shows that the working settings hold
    // the new value and not the one from the first call.
    f.Element("Global").SetParamValue(DSP::kUISide, "Width", 3.0f);
    window->displayState = true;
    window->PrepareToShow();
    EXPECT_EQ(window->afterShows, 1);
    EXPECT_EQ(refreshed, 1);
    Preset::PresetDSPValues now;
    f.Bridge().Capture(now);
    EXPECT_TRUE(f.Bridge().Equals(window->GetWorkingSettingsPreset()->settings, now));
}

TEST_F(PresetWindow, TheFolderPickerRescansOnlyWhenAFolderIsChosen)
{
    std::filesystem::create_directories(scratch.File("Other/Inner"));
    WritePreset("Top.xyz", nullptr, nullptr);
    window->GetFileView()->Refresh();
    // A selection that must survive a cancelled dialog and vanish after a real choice.
    window->GetFileView()->AddSelectedPath(PathOf("Top.xyz"));
    const size_t rowsBefore = window->GetFileView()->GetRows().size();

    std::vector<std::u16string> titles;
    std::optional<std::u16string> answer;
    // The script answers in place of the dialog and records its title. It holds the answer by
    // reference: empty now, which means cancelled, and a folder once it is assigned below.
    const Win::FolderDialogScript previous = Win::SetFolderDialogScript([&](Win::FolderDialog& dialog) {
        titles.push_back(dialog.GetRequest().lpszTitle);
        return answer;
    });
    window->ChoosePresetFolder();
    EXPECT_TRUE(window->storedFolders.empty());
    EXPECT_TRUE(window->GetFileView()->IsScanned());
    EXPECT_EQ(window->GetFileView()->GetSelectedPaths().size(), 1u);
    EXPECT_EQ(window->GetFileView()->GetRows().size(), rowsBefore);

    // The path goes into a subfolder and back out, so the window has to resolve it to the parent
    // before storing it.
    answer = std::u16string(String((scratch.Path() / "Other" / "Inner" / "..").string().c_str()).ToWide().get());
    window->ChoosePresetFolder();
    // The script refers to local variables, so the previous one is restored before the checks, one
    // of which can leave the test early.
    Win::SetFolderDialogScript(previous);

    EXPECT_EQ(titles, (std::vector<std::u16string>(2, u"Choose a preset folder")));
    // The stored folder ends in a slash, while the view's root text is the same path without it.
    const String chosen = String((scratch.Path() / "Other").string().c_str()) + "/";
    EXPECT_EQ(window->storedFolders, (std::vector<String>{chosen}));
    EXPECT_EQ(window->GetFileView()->GetRootFolderText(), chosen.Left(chosen.Length() - 1));
    EXPECT_TRUE(window->GetFileView()->IsScanned());
    EXPECT_TRUE(window->GetFileView()->GetSelectedPaths().empty());
    // The preset beside the chosen folder is now outside the root, so only the inner folder is
    // listed.
    ASSERT_EQ(window->GetFileView()->GetRows().size(), 1u);
    EXPECT_EQ(window->GetFileView()->GetRows()[0].name, String("Inner"));
}

}  // namespace
