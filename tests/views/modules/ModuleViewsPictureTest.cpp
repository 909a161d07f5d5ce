/*
 * Builds a layout as text, loads it into a panel and checks the painted result by sampling pixels.
 * The string helpers nest into each other up to PanelLayout, whose key paths tie the controls to
 * the scene's equalizer parameters. The fixture registers the control types and sizes the panel;
 * the test then loads, sets the parameters and the tasks, paints into memory and writes the PNG
 * before it looks at single pixels. Positions in the checks follow from the numbers in the layout
 * text, so the two have to change together.
 */
#include <filesystem>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/PictureFolder.h"
#include "tests/support/ScratchFolder.h"
#include "tests/views/modules/ModuleViewsTestSupport.h"
#include "tests/ui/platform/LayoutPictureSupport.h"
#include "ui/controls/LayoutWidgetTypes.h"
#include "ui/styled/ProductWindowTypes.h"
#include "ui/canvas/WindowFactory.h"
#include "ui/controls/Bitmap.h"
#include "ui/controls/Text.h"
#include "ui/graphics/MemoryDrawContext.h"
#include "views/modules/BandEnableView.h"
#include "views/modules/ModuleControlTypes.h"
#include "views/modules/ProcessingModeView.h"
#include "views/modules/TaskListBox.h"
#include "ui/palette/PelluxPalette.h"
#include "ui/platform/DIBSection.h"
#include "ui/platform/PNGWriter.h"
#include "ui/proper/CorvelControlTypes.h"
#include "ui/styled/PelluxControls.h"

// A module panel's strip of views loaded from a layout over the test equalizer's parameters and
// painted headless into a PNG beside the test program: the processing mode view in Mid/Side, the
// band tabs with band 3 active and band 5 disabled, and a task list whose middle step is working.
namespace UI {
namespace {

// Opaque ground under the panel, and the colour against which Ink tells painted pixels from
// untouched ones.
constexpr uint32_t kGround = 0xFF1E2429u;

// Without properties the element closes itself, otherwise they are nested inside it. Child("A", 1,
// 2, 3, 4) gives Name="A" X="1" Y="2" Width="3" Height="4" and a closing slash. The text goes in
// unescaped, so names must already be valid inside an XML attribute. No Type is written, unlike in
// the NewChild elements of PanelLayout.
std::string Child(const std::string& name, int x, int y, int w, int h, const std::string& properties = "")
{
    std::ostringstream out;
    out << "<Child Name=\"" << name << "\" X=\"" << x << "\" Y=\"" << y << "\" Width=\"" << w << "\" Height=\"" << h
        << "\"";
    if (properties.empty()) {
        out << " />\n";
        return out.str();
    }
    out << ">\n" << properties << "</Child>\n";
    return out.str();
}
std::string Property(const std::string& name, const std::string& type, const std::string& value)
{
    return "<Property Name=\"" + name + "\" Type=\"" + type + "\" Value=\"" + value + "\" />\n";
}
std::string Bound(const std::string& path)
{
    return Property("Controller Key Path", "KeyPath", path);
}
// Both states get the same image, so the button has something to draw whatever value its parameter
// holds.
std::string Bits(const char* image)
{
    return Property("Bits On", "Image", image) + Property("Bits Off", "Image", image);
}

// The processing mode view's children for one mode, as the equalizer panel places them.
std::string ModeChildren(const std::string& mode, unsigned int index, const char* selection, const char* icon)
{
    const std::string eq = "dsp.Equalizer.";
    // The selection buttons stack 20 pixels apart, at y 4, 24 and 44 for the indices 0 to 2. They
    // share one parameter, and ButtonNumber tells which of its values a button stands for.
    std::string out = Child(mode + " Mode Selection", 14, 4 + static_cast<int>(index) * 20, 16, 16,
                            Bound(eq + "Processing Mode") + Property("ButtonNumber", "UInt", std::to_string(index)));
    // The modes' icons all lie in the same place, so the panel is readable only while a single one
    // of them is visible.
    out += Child(mode + " Icon", 6, 172, 32, 20, Property("Image", "Image", icon));
    // Index 0 has no main and aux pair, so it ends here and its selection argument is never used.
    if (index == 0)
        return out;
    // From here on main sits in the left column at x 3 and aux in the right one at x 24; with a
    // width of 18 they leave a gap of three pixels.
    out += Child(mode + " Main Power Button", 3, 70, 18, 18,
                 Bound(eq + "Bypass Main") + Bits("UI/png/Crossover/powerbutton_white.png"));
    out += Child(mode + " Aux Power Button", 24, 70, 18, 18,
                 Bound(eq + "Bypass Aux") + Bits("UI/png/Crossover/powerbutton_white.png"));
    out += Child(mode + " Main Solo Button", 3, 94, 18, 18,
                 Bound(eq + "Solo Main") + Bits("UI/png/Crossover/solobutton_white.png"));
    out += Child(mode + " Aux Solo Button", 24, 94, 18, 18,
                 Bound(eq + "Solo Aux") + Bits("UI/png/Crossover/solobutton_white.png"));
    // This pair is bound to one parameter as well: the aux button carries number 1, while the main
    // button leaves the property out.
    out += Child(mode + " Main Control Button", 4, 122, 16, 16, Bound(eq + selection));
    out += Child(mode + " Aux Control Button", 25, 122, 16, 16,
                 Bound(eq + selection) + Property("ButtonNumber", "UInt", "1"));
    out += Child(mode + " Link Controls Button", 13, 146, 18, 18,
                 Bound(eq + "Link Processing Mode Controls") + Bits("UI/png/CheckboxLinkOverlay.png"));
    return out;
}

std::string PanelLayout()
{
    std::string bands;
    // Bands count from 1 in names and image files, up to the 8 that Num Bands states below.
    for (int band = 1; band <= 8; ++band) {
        const std::string n = std::to_string(band);
        bands += Property("Band " + n + " Active Image", "Image",
                          "UI/png/Panel/Equalizer/tabs/band" + n + "_tab_selected.png");
        bands += Property("Band " + n + " Disabled Image", "Image",
                          "UI/png/Panel/Equalizer/tabs/band" + n + "_tab_disabled.png");
        bands += Property("Band " + n + " Enable Controller", "KeyPath",
                          "controller.Equalizer-Linked.Band " + n + " Enable");
    }
    // Kept apart from the properties because the buttons are child elements and follow the view's
    // last property. Each button is 8 pixels into its tab: band 1 at x 8, band 3 at 218, band 8 at
    // 743. The 105 has to match Band Button Width. A button shares its key path with the view's
    // controller for that band, so both follow the same parameter.
    std::string buttons;
    for (int band = 1; band <= 8; ++band) {
        const std::string n = std::to_string(band);
        buttons += "<NewChild Name=\"Band " + n + " Enable Button\" Type=\"On Off Button\" X=\"" +
                   std::to_string((band - 1) * 105 + 8) + "\" Y=\"3\" Width=\"20\" Height=\"19\">\n" +
                   Bound("controller.Equalizer-Linked.Band " + n + " Enable") + "</NewChild>\n";
    }
    return "<?xml version=\"1.0\" standalone=\"yes\" ?>\n<QxCanvasLayout-1>\n"
           "<NewChild Name=\"Processing Mode View\" Type=\"Processing Mode View\" X=\"10\" Y=\"20\" Width=\"45\" "
           "Height=\"200\">\n" +
           ModeChildren("Stereo", 0, "", "UI/png/Panel/ProcessingMode/stereo_icon.png") +
           ModeChildren("Mid/Side", 1, "Mid/Side Selection", "UI/png/Panel/ProcessingMode/midside_icon.png") +
           ModeChildren("Left/Right", 2, "Left/Right Selection", "UI/png/Panel/ProcessingMode/leftright_icon.png") +
           "</NewChild>\n"
           "<NewChild Name=\"Band Enable View\" Type=\"Band Enable View\" X=\"70\" Y=\"20\" Width=\"300\" "
           "Height=\"26\">\n" +
           Property("Num Bands", "UInt", "8") + Property("Band Button Width", "UInt", "105") + bands +
           Property("Active Band Controller", "KeyPath", "controller.Equalizer-Linked.Active Band") + buttons +
           "</NewChild>\n"
           "<NewChild Name=\"Task List Box\" Type=\"Task List Box\" X=\"70\" Y=\"70\" Width=\"370\" Height=\"200\">\n" +
           Property("Color Text Done", "Color", "EBEBEB") + Property("Color Text Future", "Color", "566068") +
           Property("Color Text Working", "Color", "EBEBEB") + Property("Task Item Height", "UInt", "24") +
           Property("Task Item Layout Key", "String", "Layout_TaskListItem") +
           "</NewChild>\n"
           "</QxCanvasLayout-1>\n";
}

// The scene is a base class, so its canvas and frame exist before the panel that is built on the
// frame.
struct ModuleViewsPicture : ::testing::Test, ModuleViewsTest::Scene {
    TestSupport::ScratchFolder folder;
    Window panel{&frame, nullptr, "Panel"};

    ModuleViewsPicture()
    {
        canvas.InstallDefaultFonts();
        canvas.SetPalette(std::make_shared<PelluxPalette>());
        // The main window's four registrations, in its order.
        RegisterCorvelControlTypes(canvas.GetWindowFactory());
        // The order decides clashes: the factory keeps the first row for a name and refuses a
        // class it already has, so swapping calls could change what a layout name creates.
        RegisterLayoutWidgetTypes(canvas.GetWindowFactory());
        RegisterProductWindowTypes(canvas.GetWindowFactory());
        RegisterModuleControlTypes(canvas.GetWindowFactory());
        // Wide enough for the band tabs, which end at 70 + 840 = 910, and high enough for the task
        // list, which ends at 70 + 200 = 270.
        panel.SetBounds(0, 0, 930, 280);
    }

    // The stride counts pixels, not bytes, as it indexes the pixel array directly. The mask drops
    // the alpha, so results compare with plain RGB values. Coordinates are not checked and must
    // lie inside the picture.
    static uint32_t At(const OffscreenMemoryDrawContext& dc, int32_t x, int32_t y)
    {
        const Native::DIBSection& s = *dc.GetDIBSection();
        return s.pixels[static_cast<ptrdiff_t>(y) * s.stride + x] & 0xFFFFFFu;
    }
    // The ground loses its alpha here just as At drops it; otherwise no pixel would equal it and
    // untouched area would count as ink.
    static int Ink(const OffscreenMemoryDrawContext& dc, const Window& window)
    {
        return TestSupport::InkPixels(
            window, [&dc](Point p) { return At(dc, p.x, p.y); }, kGround & 0xFFFFFFu);
    }
};

TEST_F(ModuleViewsPicture, MidSideWithItsCompanionsBandThreeActiveAndTheMiddleStepWorking)
{
    ASSERT_TRUE(TestSupport::LoadLayoutText(frame, panel, folder, "UI/Layouts/ModuleViews.layout", PanelLayout()));
    auto* modes = dynamic_cast<ProcessingModeView*>(panel.FindChild("Processing Mode View"));
    auto* bands = dynamic_cast<BandEnableView*>(panel.FindChild("Band Enable View"));
    auto* tasks = dynamic_cast<TaskListBox*>(panel.FindChild("Task List Box"));
    ASSERT_NE(modes, nullptr);
    ASSERT_NE(bands, nullptr);
    ASSERT_NE(tasks, nullptr);
    // The layout asks for a width of 300, but the view takes its width from its tabs: 8 times 105.
    EXPECT_EQ(bands->GetWidth(), 840);

    // The parameters count from 0 and the view's bands from 1: mode 1 is Mid/Side, active band 2
    // is band 3, and enable entry 4 is band 5. They are set after the load, so the bound controls
    // have to follow a change.
    eq.processingMode.SetValue(1u);
    eq.activeBand.SetValue(checked_value<unsigned int>(2u));
    eq.bandEnable[4].SetValue(false);
    // Step 1 is the working one, which makes step 0 done and leaves step 2 for later.
    tasks->SetTasks({"Analyse the mix", "Match the reference", "Render the result"}, 1u);
    EXPECT_EQ(bands->GetActiveBand(), 3u);
    EXPECT_FALSE(bands->IsBandEnabled(5));

    OffscreenMemoryDrawContext picture("Picture");
    picture.Resize(Size(930, 280), 1.0f);
    // The edges are inclusive, so 0 to 929 and 0 to 279 cover the whole picture. The fill must
    // precede the paint, or Ink would have no known ground to compare with.
    picture.FillRect(Rect(0, 929, 0, 279), DrawContext::kFill, kGround, 255);
    panel.Paint(picture);
    const std::filesystem::path path = TestSupport::PictureFolder() / "ModuleViews.png";
    // Written ahead of the pixel checks, so the picture is there to look at when one of them
    // fails.
    ASSERT_EQ(Native::WritePNG(*picture.GetDIBSection(), path.string().c_str()), std::nullopt);

    const ProcessingModeView::ModeControls& midSide = modes->GetModes()[1];
    EXPECT_GT(Ink(picture, *midSide.icon), 20) << "the Mid/Side icon shows";
    EXPECT_GT(Ink(picture, *midSide.mainPower), 10);
    EXPECT_GT(Ink(picture, *midSide.link), 10);
    EXPECT_FALSE(modes->GetModes()[0].icon->IsVisible());

    // Band tabs: the divider runs under band 1, not under the active band 3; band 5's tab is the
    // disabled one's colour, band 4's the enabled one's.
    const int32_t y = 20 + 25;
    // The band view starts at 70, 20 and is 26 high, so y is its last row. Tab 1 covers the
    // offsets 0 to 104 and tab 3 the offsets 210 to 314, which puts 50 and 260 inside them.
    EXPECT_EQ(At(picture, 70 + 50, y), 0xA5ACB2u);
    EXPECT_NE(At(picture, 70 + 260, y), 0xA5ACB2u);
    EXPECT_EQ(At(picture, 70 + 210, 20 + 10), 0xA5ACB2u) << "the active tab's left side";
    // Tabs 5 and 4 start at the offsets 420 and 315; 60 pixels further in, the sample is well
    // clear of the enable button, which takes up 8 to 27.
    EXPECT_EQ(At(picture, 70 + 4 * 105 + 60, 20 + 12), 0x3A3F45u);
    EXPECT_EQ(At(picture, 70 + 3 * 105 + 60, 20 + 12), 0x2E5F86u);

    const std::vector<TaskListItem*> items = tasks->GetItems();
    ASSERT_EQ(items.size(), 3u);
    // Covers the done, the working and the future text colour at once, as the three items are in
    // different states.
    for (TaskListItem* item : items)
        EXPECT_GT(Ink(picture, *item->GetTextWindow()), 30) << item->GetName().CString();
    EXPECT_GT(Ink(picture, *items[1]->GetIcon(TaskItemState::WORKING)), 5) << "the working step's spinner";
    // An item has a separate icon window for each state, so the finished step has to hide one and
    // show the other.
    EXPECT_FALSE(items[0]->GetIcon(TaskItemState::WORKING)->IsVisible());
    EXPECT_TRUE(items[0]->GetIcon(TaskItemState::DONE)->IsVisible());
}

}  // namespace
}  // namespace UI
