/*
 * Opens a 340 by 200 popup host window with a list, a combo box and a threshold group, then checks
 * the pixels it presents. The fixture's constructor builds everything and pumps messages, so a
 * first image exists when the test body starts. The test samples that image at points worked out
 * from the controls' own positions, sends a Tab key and samples again for the focus indicator. At
 * the end it writes the image to a PNG file and prints its path.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <memory>

#include "QxBase/Util/ConfigFile.h"
#include "QxBase/Util/LibraryModule.h"
#include "QxBase/Util/ResourceArchive.h"
#include "controller/ParamTypes.h"
#include "platform/win/Window.h"
#include "tests/support/FakeRegistry.h"
#include "tests/support/PictureFolder.h"
#include "tests/ui/platform/HostWindowTestSupport.h"
#include "ui/canvas/Canvas.h"
#include "ui/canvas/ProductControlFactories.h"
#include "ui/canvas/ProductWindowTypes.h"
#include "ui/canvas/WindowFactory.h"
#include "ui/controls/DefaultFont.h"
#include "ui/controls/ListBox.h"
#include "ui/controls/Text.h"
#include "ui/controls/ScrollView.h"
#include "ui/core/Frame.h"
#include "ui/core/WindowDesignInterface.h"
#include "ui/graphics/DrawContext.h"
#include "ui/palette/CorvelProperFocusIndicator.h"
#include "ui/palette/CorvelThresholdSlider.h"
#include "ui/palette/PelluxPalette.h"
#include "ui/platform/DIBSection.h"
#include "ui/platform/HostWindowWindows.h"
#include "ui/proper/CorvelProperControls.h"
#include "ui/styled/PelluxControls.h"

// An editor's canvas prepared as the plug-in prepares it, with the product's types and palette: a
// list of presets, a product combo box and a threshold slider beside where its meter would be.
namespace {

using UI::Point;
using UI::Rect;

// The reference for "nothing is drawn here": samples are compared with it to tell a mark from bare
// background.
constexpr uint32_t kBackground = 0xFF13161Au;

class Background : public UI::Window {
public:
    explicit Background(UI::Frame* frame) : UI::Window(frame, nullptr, "Main") {}
    void Paint(UI::DrawContext& dc) override
    {
        // Filled before the base class paints, so that whatever it draws lies on top.
        dc.FillRect(GetClientRect(), UI::DrawContext::kFill, GetPaletteColor("DialogBackgroundColor").value_or(0), 255);
        UI::Window::Paint(dc);
    }
};

class ProductControlsPicture : public ::testing::Test {
protected:
    // Runs once, before the first fixture is constructed, so the embedded resources are open when
    // the palette and controls are made.
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(
            Util::ResourceArchive::Instance().Open(Util::LibraryModule(), Util::ResourceArchive::kEmbeddedName));
    }
    ProductControlsPicture()
    {
        // What the editor-opening step does before any window exists.
        UI::InstallProductCreatorsIntoCanvas(&canvas_);
        // The palette and both type registrations come before the host window and before Make,
        // which looks controls up by their registered names.
        canvas_.SetPalette(std::make_shared<UI::PelluxPalette>());
        UI::RegisterLayoutWidgetTypes(canvas_.GetWindowFactory());
        UI::RegisterProductWindowTypes(canvas_.GetWindowFactory());

        // Inclusive edges: 0 to 339 by 0 to 199 is the same 340 by 200 that the root window gets
        // below.
        host_ = TestSupport::OpenPopupHostWindow(canvas_, settings_, Rect(0, 339, 0, 199), 1);
        UI::Frame* frame = host_->GetFrame();
        root_ = new Background(frame);
        root_->SetBounds(0, 0, 340, 200);
        frame->SetRootWindow(root_);

        list_ = dynamic_cast<UI::ListBox*>(Make("ListBox", "Presets ListBox"));
        list_->SetBounds(10, 10, 150, 170);
        for (int i = 0; i < 40; ++i)
            list_->InsertItem(String("Preset %1").Arg(i + 1));
        list_->SelectItem(2, false);
        combo_ = dynamic_cast<UI::PelluxComboBox*>(Make("PelluxComboBox", "Mode ComboBox"));
        combo_->SetItemNames({"Velvet", "Haas"});
        combo_->Select(0);
        combo_->SetBounds(180, 10, 90, 20);
        // The group is handed the address of level_, a fixture member that outlives the host
        // window.
        threshold_ = new UI::CorvelThresholdSliderGroup(frame, root_, "Threshold", &level_, false);
        threshold_->SetBounds(250, 40, 80, 150);
        threshold_->SetTypedProperty(UI::CorvelThresholdSliderGroup::kReadoutFont, UI::DEFAULTFONT_SMALLER);

        // The list comes first, so the first Tab must land on it. The combo box is not in the
        // chain.
        frame->SetFocusChain({list_, threshold_->GetSlider()});
        // Colours are refreshed once all the controls exist, and the pump comes last so that the
        // test reads an image with everything in it.
        UI::Window::UpdatePaletteColors(root_);
        Win::PumpMessages();
    }
    ~ProductControlsPicture() override
    {
        // Closed here and not left to member destruction, so that the messages it leaves behind
        // are pumped while canvas_ is still alive.
        host_.reset();
        Win::PumpMessages();
    }
    // Creates a child of the root from a registered type name. It needs host_ and root_ to be set,
    // and gives null when the factory makes nothing.
    UI::Window* Make(const char* type, const char* name)
    {
        Quendle::DesignInterface* made =
            canvas_.GetWindowFactory().CreateWindow(type, host_->GetFrame(), root_->GetDesignInterface(), name);
        return made != nullptr ? made->GetWindow() : nullptr;
    }
    // Takes frame coordinates, which must lie inside the image. The stride counts pixels, not
    // bytes: with a stride of 340, point (10, 2) is at index 690. Alpha is forced to opaque so
    // that results compare equal to 0xFF colours.
    uint32_t Presented(int32_t x, int32_t y) const
    {
        const UI::Native::DIBSection* image = host_->GetPresentedImage();
        return image->pixels[y * image->stride + x] | 0xFF000000u;
    }
    // Goes through the native window's message queue, so the key takes the host window's own path
    // to the frame.
    void Tab()
    {
        Win::PostMessageW(host_->GetNativeHandle(), Win::WM_KEYDOWN, UI::Frame::kTabKey, 0);
        Win::PumpMessages();
    }

    // The order of these members matters: settings_ is built from registry_, and canvas_ is
    // declared before host_ so that it is destroyed after it.
    std::shared_ptr<TestSupport::FakeRegistry> registry_ = std::make_shared<TestSupport::FakeRegistry>();
    Util::ConfigFile settings_{"SOFTWARE/QxTest/ProductControlsPicture", registry_};
    Controller::FloatParamMemory level_{-20.0f, {-60.0f, 0.0f}, "dB"};
    UI::Canvas canvas_{"UI/Layout"};
    std::unique_ptr<UI::Native::HostWindowWindows> host_;
    UI::Window* root_ = nullptr;
    UI::ListBox* list_ = nullptr;
    UI::PelluxComboBox* combo_ = nullptr;
    UI::CorvelThresholdSliderGroup* threshold_ = nullptr;
};

TEST_F(ProductControlsPicture, TabShowsTheProductMarksOverTheProductBarsTicksAndLine)
{
    ASSERT_NE(list_, nullptr);
    ASSERT_NE(combo_, nullptr);
    UI::Frame* frame = host_->GetFrame();
    ASSERT_NE(dynamic_cast<UI::CorvelProperFocusIndicator*>(frame->GetFocusIndicator()), nullptr);

    auto* bar = dynamic_cast<UI::PelluxScrollBar*>(list_->GetScrollView()->GetVerticalScrollBar());
    ASSERT_NE(bar, nullptr) << "the list's bar came from the product creator";
    const Point barAt = bar->GetFramePosition();
    EXPECT_EQ(Presented(barAt.x + 8, barAt.y + 8), bar->GetArrowColor()) << "the arrow in the palette's colour";
    EXPECT_EQ(Presented(barAt.x + 1, barAt.y + 1), bar->GetFillColor());

    // The ticks left of the tab and the metering line across the meter's side.
    const auto& slider = static_cast<UI::CorvelThresholdSlider&>(*threshold_->GetSlider());
    const Point groupAt = threshold_->GetFramePosition();
    // HandleRect is relative to the slider, so it is moved into frame coordinates before sampling.
    const Rect tab = slider.HandleRect().Translated(slider.GetFramePosition());
    // ValueToPosition counts upwards from the group's bottom, while rows count downwards. With the
    // group at y 40 and 150 high, the row is 183 minus the position of 0 dB.
    const int32_t topTick = groupAt.y + threshold_->GetHeight() - threshold_->ValueToPosition(0.0f) - 7;
    EXPECT_NE(Presented(groupAt.x + 23, topTick), kBackground) << "the 0 dB tick";
    EXPECT_NE(Presented(groupAt.x + 1, topTick), kBackground) << "its twin on the far side";
    const int32_t lineRow = tab.y1 + 7;
    EXPECT_NE(Presented(tab.x1 - 10, lineRow), kBackground) << "the threshold line";
    // Two rows higher the background shows again, so the sample above hit a thin line and not a
    // filled area.
    EXPECT_EQ(Presented(tab.x1 - 10, lineRow - 2), kBackground);
    EXPECT_EQ(Presented(tab.x1 + 1, tab.y1 + 1), 0xFF17140Fu) << "inside the tab";
    EXPECT_EQ(slider.GetReadout()->GetFontId(), std::optional<unsigned int>(UI::DEFAULTFONT_SMALLER));

    const Rect listRing = list_->GetFocusRect();
    // Sampled before the Tab, two pixels outside the corner of the focus rectangle, where the
    // indicator will draw.
    const uint32_t before = Presented(listRing.x1 - 2, listRing.y1 - 2);
    Tab();
    UI::Window* indicator = frame->GetFocusIndicatorWindow();
    ASSERT_TRUE(indicator->IsVisible());
    EXPECT_EQ(frame->GetFocusWindow(), list_);
    // The indicator window is the list's focus rectangle grown by two pixels on each side.
    EXPECT_EQ(indicator->GetBounds(), Rect(listRing.x1 - 2, listRing.x2 + 2, listRing.y1 - 2, listRing.y2 + 2));
    // The tick and the pump let the repaint reach the presented image before the corner is sampled
    // again.
    canvas_.Tick();
    Win::PumpMessages();
    EXPECT_NE(Presented(listRing.x1 - 2, listRing.y1 - 2), before) << "a corner mark of the product's indicator";

    // The creator returns a raw pointer that the test owns. The popup is only checked for its type
    // and is destroyed before the picture is written.
    std::unique_ptr<UI::ComboBoxPopup> popup(canvas_.GetBasicWindowCreators().comboBoxPopup(nullptr, combo_));
    EXPECT_NE(dynamic_cast<UI::CorvelProperComboBoxPopup*>(popup.get()), nullptr);
    popup.reset();

    const std::filesystem::path picture = TestSupport::PictureFolder() / "ProductControlsPicture.png";
    // An empty optional means the file was written.
    ASSERT_EQ(host_->WritePresentedImage(picture.string().c_str()), std::nullopt);
    std::cout << "picture: " << picture.string() << "\n";
}

}  // namespace
