/*
 * Builds a layout text from the module control table, loads it into a root window made in the open
 * editor's frame, and checks that each row became a window of the row's type that the canvas's
 * factory maps back to the same name. Afterwards it hands controller names to two of the views and
 * expects them to stay unbound, and expects the task list to be empty.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <typeinfo>

#include "tests/support/ScratchFolder.h"
#include "tests/views/main/ProductWindowScene.h"
#include "tests/ui/platform/LayoutPictureSupport.h"
#include "ui/canvas/WindowFactory.h"
#include "views/modules/BandEnableView.h"
#include "views/modules/ModuleControlTypes.h"
#include "views/modules/ProcessingModeView.h"
#include "views/modules/TaskListBox.h"

// The module controls as the product's own editor offers them: its main window fills the
// canvas's factory, so a layout of the override folder or the design tools may name them.
namespace {

class ModuleControlTypesProductPath : public ::testing::Test, protected MainTest::ProductWindowScene {};

TEST_F(ModuleControlTypesProductPath, ALayoutInTheEditorsFrameMakesEveryModuleControl)
{
    UI::MainWindow& window = Open();
    UI::Frame* const frame = window.GetDSPFrame();
    ASSERT_NE(frame, nullptr);
    const UI::WindowFactory& factory = canvas_->GetWindowFactory();

    std::string layout = "<?xml version=\"1.0\" standalone=\"yes\" ?>\n<QxCanvasLayout-1>\n";
    int y = 0;
    for (const ModuleControlType& row : ModuleControlTypeTable()) {
        // Each child is named after its type with " 1" appended, and the lookups below depend on
        // that suffix. Rows stack 40 apart, so the third one gets Y="80".
        layout += "<NewChild Name=\"" + std::string(row.name) + " 1\" Type=\"" + row.name + "\" X=\"0\" Y=\"" +
                  std::to_string(y) + "\" Width=\"200\" Height=\"40\" />\n";
        y += 40;
    }
    layout += "</QxCanvasLayout-1>\n";

    TestSupport::ScratchFolder folder;
    auto root = std::make_unique<UI::Window>(frame, nullptr, "Module Controls");
    root->SetBounds(0, 0, 400, 300);
    ASSERT_TRUE(TestSupport::LoadLayoutText(*frame, *root, folder, "UI/Layouts/ModuleControls.layout", layout));
    for (const ModuleControlType& row : ModuleControlTypeTable()) {
        SCOPED_TRACE(row.name);
        UI::Window* const made = root->FindChild(String(row.name) + " 1");
        ASSERT_NE(made, nullptr);
        // The dereferenced pointer yields the dynamic type, so a class derived from row.type would
        // fail too. The null check above must come first.
        EXPECT_EQ(typeid(*made), row.type);
        EXPECT_EQ(factory.GetRegisteredTypeName(made->GetDesignInterface()), String(row.name));
    }

    // The product's key-value roots hold nothing for the new views: they stay unbound.
    auto* modes = dynamic_cast<UI::ProcessingModeView*>(root->FindChild("Processing Mode View 1"));
    ASSERT_NE(modes, nullptr);
    modes->SetStringProperty(UI::ProcessingModeView::kSelectedModeController, "dsp.Equalizer.Processing Mode");
    EXPECT_EQ(modes->GetControlController(), nullptr);
    auto* bands = dynamic_cast<UI::BandEnableView*>(root->FindChild("Band Enable View 1"));
    ASSERT_NE(bands, nullptr);
    bands->SetStringProperty("Active Band Controller", "controller.Equalizer-Linked.Active Band");
    EXPECT_EQ(bands->GetActiveBandController(), nullptr);
    auto* tasks = dynamic_cast<UI::TaskListBox*>(root->FindChild("Task List Box 1"));
    ASSERT_NE(tasks, nullptr);
    EXPECT_TRUE(tasks->GetItems().empty());
    // Destroys the root while the frame it was made in still exists, since the fixture takes the
    // editor down only after this body.
    root.reset();
}

}  // namespace
