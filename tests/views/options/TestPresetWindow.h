/*
 * Gives PresetWindowBase a concrete window for tests: the constructor adds the buttons and the
 * comment edit, and the overrides answer from public fields or constants. StorePresetFolder and
 * AfterShow record their calls, so a test can see what the base asked for.
 */
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "dsp/chain/PresetManager.h"
#include "ui/controls/Button.h"
#include "ui/controls/Edit.h"
#include "views/options/PresetWindowBase.h"

namespace OptionsTest {

// The product has no preset window: this one gives the base its controls and answers its
// questions from fields the tests set.
class TestPresetWindow : public UI::PresetWindowBase {
public:
    // The manager's ownership moves on into the base; the bridge is passed as a plain pointer.
    TestPresetWindow(UI::Frame* frame, UI::Window* parent, std::unique_ptr<Preset::PresetManager> manager,
                     Preset::PresetDSPInterfaceBase* bridge)
        : PresetWindowBase(frame, parent, "Preset Window", std::move(manager), bridge)
    {
        new UI::PushButton(frame, this, kNewFolderButton, String("New Folder"));
        new UI::PushButton(frame, this, kDeleteButton, String("Delete"));
        new UI::PushButton(frame, this, kUpdateButton, String("Update"));
        new UI::Edit(frame, this, kCommentEdit);
        GetFileView()->SetBounds(0, 0, 300, 200);
        // The window starts hidden, so a test has to show it first.
        Hide();
    }

    String GetCurrentPresetPath() const override { return currentPath; }
    // Appends instead of replacing, so repeated folders stay visible, in call order.
    void StorePresetFolder(const String& folder) override { storedFolders.push_back(folder); }
    UI::Size GetPreferredSize() const override { return UI::Size(320, 480); }
    String GetNoSelectionText() const override { return "No preset selected"; }
    bool QueryDisplayState() const override { return displayState; }
    void AfterShow() override { ++afterShows; }

    String currentPath;
    std::vector<String> storedFolders;
    bool displayState = false;
    int afterShows = 0;
};

}  // namespace OptionsTest
