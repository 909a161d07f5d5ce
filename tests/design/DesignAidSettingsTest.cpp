/*
 * Drives the Design Aid panel's settings controls and checks what reaches the settings store, the
 * design state and the hot draw mode. The fixture sizes the root and turns design mode on, so a
 * test starts with a live panel, and Commit stands for a finished entry in one of its edits.
 * Message boxes, the folder dialog and the cursor are scripted through the Win layer, so a test
 * never waits for a user. The scripts and the hot draw mode are shared beyond one test and are put
 * back at the end.
 */
#include <algorithm>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "QxBase/Util/Base64.h"
#include "controller/ParamConfigFileStorage.h"
#include "platform/win/CommonDialogs.h"
#include "platform/win/MessageBox.h"
#include "tests/design/DesignScene.h"
#include "tests/support/ScratchFolder.h"
#include "ui/controls/Button.h"
#include "ui/controls/SimpleComboBox.h"
#include "ui/controls/SimpleEdit.h"
#include "ui/controls/SimplePushButton.h"
#include "ui/controls/SimpleSliderGroup.h"
#include "ui/graphics/HotDraw.h"
#include "ui/graphics/Image.h"

namespace {

using DesignTest::DesignScene;
using UI::DesignAid;

// Turns each byte into one UTF-16 unit, which is right for ASCII only, so the paths and texts
// passed in must stay ASCII.
std::u16string Wide(const std::string& text)
{
    return std::u16string(text.begin(), text.end());
}

// The boxes the panel showed, and a script that answers each with OK.
class ShownBoxes {
public:
    // The script captures this, so the object must stay where it is until the destructor puts the
    // former script back.
    ShownBoxes()
        : previous_(Win::SetMessageBoxScript([this](const Win::MessageBoxRequest& request) {
              boxes.push_back(request);
              return 1;
          }))
    {
    }
    ~ShownBoxes() { Win::SetMessageBoxScript(previous_); }
    std::vector<Win::MessageBoxRequest> boxes;

private:
    // Initialised after boxes, because it is declared after it, so the vector already exists when
    // the script that fills it is installed.
    Win::MessageBoxScript previous_;
};

class DesignAidSettings : public DesignScene {
protected:
    DesignAidSettings()
    {
        root->SetBounds(0, 0, 400, 300);
        DesignOn();
    }
    // The mode is set by a free function, not held by the fixture, and would otherwise carry over
    // into the next test.
    ~DesignAidSettings() override { UI::SetHotDrawMode(UI::kHotDrawOff); }
    Controller::StringParamConfigFile& Folder() { return *canvas->GetResourceOverrideSetting(); }
    UI::SimplePushButton* SaveAll() const { return Aid()->GetCommandButtons()[DesignAid::kSaveLayoutButton]; }
    UI::SimplePushButton* SaveCurrent() const
    {
        return Aid()->GetCommandButtons()[DesignAid::kSaveCurrentLayoutButton];
    }
    // A missing property and an empty tooltip both read as empty text here.
    static String ToolTip(const UI::Window* window) { return window->GetStringProperty("ToolTip").value_or(""); }
    // Opens the canvas's settings key anew on each call, so a check reads what was stored and not
    // what the panel holds.
    static Util::ConfigFile Store() { return Util::ConfigFile{UI::Canvas::kSettingsKey}; }
    void Commit(UI::SimpleEdit* edit, const String& text)
    {
        // The text goes in before the signal, because the handlers of editCommitted read it from
        // the edit.
        edit->SetText(text);
        edit->editCommitted.Emit();
    }

    TestSupport::ScratchFolder scratch{"qx-design-settings"};
};

TEST_F(DesignAidSettings, TheResourceFolderIsStoredAndDecidesTheSaveButtons)
{
    Commit(Aid()->GetResourcePathEdit(), String("/tmp/typed/"));
    EXPECT_EQ(Store().GetString("ResourceOverridePath.QXDESIGNTEST", ""), String("/tmp/typed/"));
    EXPECT_TRUE(SaveAll()->IsEnabled());
    EXPECT_EQ(ToolTip(SaveAll()), String(DesignAid::kSaveAllToolTip));
    EXPECT_EQ(ToolTip(SaveCurrent()), String(DesignAid::kSaveCurrentToolTip));

    // An empty folder is the "not set" state: Save all goes off and both tooltips change to the
    // same hint.
    Commit(Aid()->GetResourcePathEdit(), String(""));
    EXPECT_FALSE(SaveAll()->IsEnabled());
    EXPECT_EQ(ToolTip(SaveAll()), String("Set Resource Override Folder to specify where to save layout files"));
    EXPECT_EQ(ToolTip(SaveCurrent()), String("Set Resource Override Folder to specify where to save layout files"));

    // The picker: a chosen folder is stored normal, with backslashes and one trailing one.
    const std::string picked = (scratch.Path() / "Res" / "Layouts").string();
    // The dialog script holds this by reference, so resetting it further down turns the same
    // script into a cancelled dialog.
    std::optional<std::u16string> answer = Wide(picked);
    const Win::FolderDialogScript previous =
        Win::SetFolderDialogScript([&answer](Win::FolderDialog&) { return answer; });
    Aid()->BrowseResourceFolder();
    std::string expected = picked + "/";
    std::replace(expected.begin(), expected.end(), '/', '\\');
    EXPECT_EQ(Folder().GetValue(), String(expected.c_str()));
    EXPECT_EQ(Aid()->GetResourcePathEdit()->GetText(), String(expected.c_str())) << "the edit follows the setting";
    answer.reset();
    Aid()->BrowseResourceFolder();
    EXPECT_EQ(Folder().GetValue(), String(expected.c_str())) << "cancelling changes nothing";
    Win::SetFolderDialogScript(previous);

    Aid()->ClearResourceFolder();
    EXPECT_EQ(Folder().GetValue(), String(""));
    EXPECT_FALSE(SaveAll()->IsEnabled());
}

TEST_F(DesignAidSettings, WithoutALiveDesignFrameAStoredFolderStillEnablesSaveAll)
{
    // Save all depends on the stored folder and not on a live frame, so it must stay on after both
    // design mode and the frame are gone.
    Folder().SetValue(String("/tmp/stored/"));
    DesignOff();
    Aid()->SetLiveDesignFrame(nullptr);
    Aid()->UpdateStatusText();
    EXPECT_TRUE(SaveAll()->IsEnabled());
}

TEST_F(DesignAidSettings, TheGuideImageLoadsOrSaysWhyNotAndTheSliderSetsItsAlpha)
{
    ShownBoxes shown;
    UI::SimpleEdit* const edit = Aid()->GetGuideImagePathEdit();
    // Nothing is written at this path, which leads to the "File Not Found" box.
    const std::string missing = scratch.File("missing.png").string();
    Commit(edit, String(missing.c_str()));
    ASSERT_EQ(shown.boxes.size(), 1u);
    EXPECT_EQ(shown.boxes[0].caption, u"File Not Found");
    EXPECT_EQ(shown.boxes[0].text, u"The image " + Wide(missing) + u" does not exist.");
    EXPECT_EQ(Design().GetGuideImage(), nullptr);

    const std::string garbage = scratch.File("not-a.png").string();
    // The temporary stream closes at the end of the statement, so the bytes are on disk before the
    // path is committed.
    std::ofstream(garbage) << "not a picture";
    Commit(edit, String(garbage.c_str()));
    // An ASSERT, since the next lines index the second box.
    ASSERT_EQ(shown.boxes.size(), 2u);
    EXPECT_EQ(shown.boxes[1].caption, u"Image Load Failed");
    EXPECT_EQ(shown.boxes[1].text,
              u"The image " + Wide(garbage) + u" failed to load. (the file could not be decoded as a PNG image)");
    EXPECT_EQ(Design().GetGuideImage(), nullptr);
    EXPECT_TRUE(Design().IsDesignOn());

    // A 1 x 1 PNG.
    const std::string good = scratch.File("guide.png").string();
    const std::vector<uint8_t> png = Util::Base64DecodeToBytes(
        "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNkYPhfDwAChwGA60e6kgAAAABJRU5ErkJggg==");
    // Binary mode matters: on Windows, text mode would turn each 0x0A byte into two bytes and
    // spoil the picture.
    std::ofstream(good, std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    Commit(edit, String(good.c_str()));
    EXPECT_EQ(shown.boxes.size(), 2u);
    ASSERT_NE(Design().GetGuideImage(), nullptr);
    EXPECT_EQ(Design().GetGuideImage()->GetSize1x(), UI::Size(1, 1));

    Commit(edit, String(""));
    EXPECT_EQ(Design().GetGuideImage(), nullptr) << "an empty text removes it without a message";
    EXPECT_EQ(shown.boxes.size(), 2u);

    // Alpha is the percentage of 255, rounded and not cut off: 50 gives 127.5 and so 128, while 20
    // gives exactly 51.
    for (const auto& [percent, alpha] : std::vector<std::pair<float, int>>{{100, 255}, {50, 128}, {0, 0}, {20, 51}}) {
        SCOPED_TRACE(percent);
        Aid()->GetGuideImageOpacityParam().SetValue(percent);
        EXPECT_EQ(Design().GetGuideImageAlpha(), alpha);
    }
}

TEST_F(DesignAidSettings, TheHotdrawComboBoxSetsTheModeThatFramePaintingReads)
{
    UI::SimpleComboBox* const combo = Aid()->GetHotdrawComboBox();
    ASSERT_EQ(combo->GetItemNames().size(), 4u);
    // Selections count from 0, so this is the third of the four items. It takes effect through the
    // SetHotdrawMode call that follows.
    combo->SetSelection(2u);
    Aid()->SetHotdrawMode();
    EXPECT_EQ(UI::GetHotDrawMode(), UI::kHotDrawScreenCorner);
    // These two points test the edge of the corner: 19 is still inside on both axes, while x 20 is
    // outside even at y 0.
    Win::SetCursorPos(19, 19);
    EXPECT_TRUE(UI::IsHotDrawActive());
    Win::SetCursorPos(20, 0);
    EXPECT_FALSE(UI::IsHotDrawActive());
}

TEST_F(DesignAidSettings, TheSmoothAnimationBoxesFollowTheLiveFramesService)
{
    // The host may or may not offer the service, so the boxes are compared with what it reports.
    const bool service = frame->GetHostWindow()->GetAnimationService() != nullptr;
    for (UI::CheckBox* box : Aid()->GetSmoothAnimationBoxes()) {
        EXPECT_EQ(box->IsEnabled(), service);
        EXPECT_FALSE(box->IsChecked());
    }
    Aid()->SetLiveDesignFrame(nullptr);
    for (UI::CheckBox* box : Aid()->GetSmoothAnimationBoxes()) {
        EXPECT_FALSE(box->IsEnabled()) << "no live frame, no service";
        EXPECT_FALSE(box->IsChecked());
    }
}

}  // namespace
