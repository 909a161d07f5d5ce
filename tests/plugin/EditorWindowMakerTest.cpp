/*
 * Drives design mode's window maker through one whole use, from the key that opens it to the click
 * that places the new window. The fixture holds a running editor and removes the settings values
 * of the maker's window when it ends. The test goes in the order a developer would: the key makes
 * the tool, a type and a name arm a pending command, and a click in the editor's frame completes
 * it. Each stage relies on the state the one before it left, so the steps can't be reordered.
 */
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "QxBase/Util/ConfigFile.h"
#include "design/Design.h"
#include "design/DesignAid.h"
#include "design/WindowMaker.h"
#include "protocol/HostProtocol.h"
#include "tests/plugin/DesignedEditor.h"
#include "tests/support/PictureFolder.h"
#include "ui/canvas/Canvas.h"
#include "ui/canvas/WindowFactory.h"
#include "ui/controls/ComboBox.h"
#include "ui/controls/ScrollView.h"
#include "ui/controls/SimpleEdit.h"
#include "ui/controls/SimplePushButton.h"
#include "ui/controls/Text.h"
#include "ui/core/HostWindow.h"
#include "ui/core/WindowDesignInterface.h"
#include "ui/platform/HostWindowWindows.h"
#include "views/shell/DSPFrame.h"
#include "views/shell/MainPluginWindow.h"

// The window maker over the product editor's own window types, with design mode opened as a host
// opens it: every registered type builds its example (or none), and a type chosen, named and
// created lands where the developer clicks in the editor.
namespace {

class EditorWindowMaker : public ::testing::Test {
protected:
    ~EditorWindowMaker() override
    {
        // The values are addressed as key/window.value, so the first one deleted ends in
        // ".Geometry" behind the maker's host name. Without this, a size or state stored by one
        // run could shape the window of the next.
        Util::ConfigFile settings{UI::Canvas::kSettingsKey};
        for (const char* value : {"Geometry", "Maximized", "FullScreen"})
            settings.DeleteValue(String("%1/%2.%3")
                                     .Arg(UI::Native::HostWindow::kGeometryKey)
                                     .Arg(UI::DesignAid::kWindowMakerHostName)
                                     .Arg(value));
    }

    PluginTest::DesignedEditor editor;
};

TEST_F(EditorWindowMaker, ListsTheEditorsTypesAndPlacesTheChosenOneAtTheClick)
{
    ASSERT_TRUE(editor.started);
    ASSERT_TRUE(editor.OpenDesigned());
    UI::DSPFrame* const frame = editor.Frame();
    UI::Canvas* const canvas = frame->GetCanvas();
    UI::DesignAid* const aid = canvas->GetDesignAid().get();
    ASSERT_NE(aid, nullptr);
    ASSERT_EQ(aid->GetLiveDesignFrame(), frame);

    // M, as the developer presses it in the designed editor, opens the maker.
    ASSERT_EQ(aid->GetWindowMaker(), nullptr);
    // The maker doesn't exist until this key arrives, so the pointers to it and to its host window
    // are fetched afterwards.
    ASSERT_TRUE(editor.PressKey('M'));
    UI::WindowMaker* const maker = aid->GetWindowMaker();
    ASSERT_NE(maker, nullptr);
    auto* const host = dynamic_cast<UI::Native::HostWindowWindows*>(aid->GetWindowMakerHost());
    ASSERT_NE(host, nullptr);
    EXPECT_TRUE(host->IsVisible());

    // One item per registered type, in the factory's order; the examples are never designed.
    const UI::WindowFactory::Creators& types = canvas->GetWindowFactory().GetTypeNames();
    ASSERT_FALSE(types.empty());
    ASSERT_EQ(maker->GetItems().size(), types.size());
    // Walks the items beside the factory's map. The size check above must come first, as it keeps
    // this index inside the item list.
    size_t index = 0;
    size_t examples = 0;
    for (const auto& [name, creator] : types) {
        (void)creator;
        UI::ExampleWindowItem* const item = maker->GetItems()[index++];
        EXPECT_EQ(item->GetWindowTypeName(), name);
        if (UI::Window* const example = item->GetExampleWindow()) {
            ++examples;
            EXPECT_EQ(example->GetDesignerMode(), 0u) << name.Bytes();
            EXPECT_LE(example->GetWidth(), UI::ExampleWindowItem::kMaxExampleWidth) << name.Bytes();
            EXPECT_LE(example->GetHeight(), UI::ExampleWindowItem::kMaxExampleHeight) << name.Bytes();
        } else {
            // A type without an example still has its row, held at the minimum height.
            EXPECT_EQ(item->GetHeight(), UI::ExampleWindowItem::kMinimumHeight) << name.Bytes();
        }
    }
    // Guards against a run in which no type built an example, where the size and design mode
    // checks above would pass without having tested anything.
    EXPECT_GT(examples, 0u);

    // Taller, as a developer drags it, the list shows the examples one under the other.
    const UI::Rect outer = host->GetWindowRect();
    // The top left corner stays and the height grows by 300. The update and the pumped messages
    // have to follow before the layout is measured and the picture written.
    host->SetBounds(outer.x1, outer.y1, static_cast<int32_t>(outer.Width()),
                    static_cast<int32_t>(outer.Height()) + 300);
    host->RequestUpdate();
    Win::PumpMessages();
    // The list takes what 115 units of the maker's height leave: a maker 500 high has a list of
    // 385, and one 300 higher a list of 685.
    EXPECT_EQ(maker->GetScrollView()->GetHeight(), maker->GetHeight() - 115);
    EXPECT_EQ(host->WritePresentedImage(String((TestSupport::PictureFolder() / "window-maker-types.png").string())),
              std::nullopt);
    host->SetBounds(outer.x1, outer.y1, static_cast<int32_t>(outer.Width()), static_cast<int32_t>(outer.Height()));
    EXPECT_EQ(maker->GetParentText()->GetText(), String(UI::WindowMaker::kNoneSelectedText));

    // A push button, named and created, then placed by a click in the editor's frame.
    const std::vector<String>& names = maker->GetTypeComboBox()->GetItemNames();
    // The combo box is committed by index, so the name is turned into its position in the list;
    // the check for the end keeps a missing type from becoming an index past the last item.
    const auto button = std::find(names.begin(), names.end(), String("SimplePushButton"));
    ASSERT_NE(button, names.end());
    maker->GetTypeComboBox()->CommitSelection(static_cast<unsigned int>(button - names.begin()));
    EXPECT_EQ(maker->GetSelectedType(), String("SimplePushButton"));
    maker->GetNameEdit()->SetText("Made Button");
    // The text is set from code, so the test emits the commit itself before it expects the create
    // button to be enabled.
    maker->GetNameEdit()->editCommitted.Emit();
    ASSERT_TRUE(maker->GetCreateButton()->IsEnabled());
    maker->GetCreateButton()->GetClickedSignal().Emit();
    // Creating makes no window yet: it leaves a pending placement, which the click further down
    // uses up.
    EXPECT_EQ(GetDesign(*frame).GetPendingCommand(), std::optional<int>(UI::Design::kPlaceNewWindow));
    EXPECT_EQ(maker->GetParentText()->GetText(), String("Click to place the new SimplePushButton 'Made Button'"));

    host->RequestUpdate();
    Win::PumpMessages();
    EXPECT_EQ(host->WritePresentedImage(String((TestSupport::PictureFolder() / "window-maker-editor.png").string())),
              std::nullopt);

    ASSERT_TRUE(editor.Click(120, 90));
    EXPECT_FALSE(GetDesign(*frame).GetPendingCommand());
    ASSERT_EQ(GetDesign(*frame).GetSelection().size(), 1u) << "the new window is selected";
    UI::Window* const made = GetDesign(*frame).GetSelection().front()->GetWindow();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetName(), String("Made Button"));
    EXPECT_NE(dynamic_cast<UI::SimplePushButton*>(made), nullptr);
    EXPECT_EQ(made->GetFrame(), frame);
    // The window's corner lies exactly at the clicked point, with no offset or rounding to a grid.
    EXPECT_EQ(made->GetFrameRect().TopLeft(), UI::Point(120, 90));
    // The placed window is now the selection and so the parent offered for the next one. The name
    // is emptied and the button disabled, so another window needs a new name first.
    EXPECT_EQ(maker->GetParentText()->GetText(), String("Parent: Made Button"));
    EXPECT_TRUE(maker->GetNameEdit()->GetText().IsEmpty());
    EXPECT_FALSE(maker->GetCreateButton()->IsEnabled());
    EXPECT_EQ(editor.Editor(1), 0);
}

}  // namespace
