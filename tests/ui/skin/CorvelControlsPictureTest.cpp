/*
 * Shows a list box with its scroll bar, and a separate horizontal bar, in a real host window, and
 * compares single presented pixels with the colours the controls report. The fixture first gives
 * the canvas its palette and scroll bar creator, then opens the host, builds the controls under
 * one root and pumps the messages so that the picture is complete. The test reads pixels at places
 * worked out from the controls' own positions and finally writes the image to the picture folder.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <memory>

#include "QxBase/Util/ConfigFile.h"
#include "QxBase/Util/LibraryModule.h"
#include "QxBase/Util/ResourceArchive.h"
#include "platform/win/Window.h"
#include "tests/support/FakeRegistry.h"
#include "tests/support/PictureFolder.h"
#include "tests/ui/platform/HostWindowTestSupport.h"
#include "ui/canvas/Canvas.h"
#include "ui/controls/ScrollView.h"
#include "ui/core/Frame.h"
#include "ui/graphics/DrawContext.h"
#include "ui/skin/CorvelProperListBox.h"
#include "ui/skin/CorvelProperScrollBar.h"
#include "ui/palette/PelluxPalette.h"
#include "ui/platform/DIBSection.h"
#include "ui/platform/HostWindowWindows.h"

// The product's list box and scroll bar in the product palette, in a host window whose presented
// image is written out for a look.
namespace {

using UI::Point;
using UI::Rect;

// A root in the palette's dialog background.
class Background : public UI::Window {
public:
    explicit Background(UI::Frame* frame) : UI::Window(frame, nullptr, "Main") {}
    // The fill comes first, so that whatever the base class paints lies over it. Without a palette
    // entry the colour falls back to 0.
    void Paint(UI::DrawContext& dc) override
    {
        dc.FillRect(GetClientRect(), UI::DrawContext::kFill, GetPaletteColor("DialogBackgroundColor").value_or(0), 255);
        UI::Window::Paint(dc);
    }
};

class CorvelControlsPicture : public ::testing::Test {
protected:
    // Opens the embedded archive once for the whole suite, before the first control is built.
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(
            Util::ResourceArchive::Instance().Open(Util::LibraryModule(), Util::ResourceArchive::kEmbeddedName));
    }
    CorvelControlsPicture()
    {
        // The palette and the creator below must be in place before the list is built, as the
        // list's bar is made through the canvas.
        canvas_.SetPalette(std::make_shared<UI::PelluxPalette>());
        // As the product's creators will: every scroll view of the canvas gets the Corvel bar.
        canvas_.GetBasicWindowCreators().scrollBar = [](UI::Frame* frame, UI::Window* parent, const String& name,
                                                        UI::Orientation orientation) -> UI::ScrollBar* {
            return new UI::CorvelProperScrollBar(frame, parent, name, orientation);
        };
        // The rectangle is given as left, right, top, bottom with both ends included, so 0 to 299
        // by 0 to 239 is the 300 by 240 of the root.
        host_ = TestSupport::OpenPopupHostWindow(canvas_, settings_, Rect(0, 299, 0, 239), 1);
        UI::Frame* frame = host_->GetFrame();
        root_ = new Background(frame);
        root_->SetBounds(0, 0, 300, 240);
        frame->SetRootWindow(root_);
        list_ = new UI::CorvelProperListBox(frame, root_, "Presets ListBox");
        list_->drawFrame = true;
        list_->SetBounds(10, 10, 160, 180);
        // Forty items are more than 180 pixels can show, which brings up the vertical bar the test
        // looks at.
        for (int i = 0; i < 40; ++i)
            list_->InsertItem(String("Preset %1").Arg(i + 1));
        // Indexes start at 0, so this selects "Preset 3".
        list_->SelectItem(2, false);
        across_ = new UI::CorvelProperScrollBar(frame, root_, "Across", UI::kHorizontal);
        across_->SetBounds(10, 210, 200, 16);
        // Position 40 in 0 to 100 with a page of 20 puts the handle away from the start of its
        // track.
        across_->SetRange(0, 100, 40, 20);
        // Handles the pending paint messages; the pixels are read from the presented image.
        Win::PumpMessages();
    }
    ~CorvelControlsPicture() override
    {
        // The host goes while the canvas and the settings it was opened with still exist, and the
        // messages left by its closing are handled before they go.
        host_.reset();
        Win::PumpMessages();
    }
    uint32_t Presented(int32_t x, int32_t y) const { return TestSupport::PresentedPixel(*host_, x, y); }

    // Declared before the settings, which are built on it. The canvas likewise comes before the
    // host and so outlives it.
    std::shared_ptr<TestSupport::FakeRegistry> registry_ = std::make_shared<TestSupport::FakeRegistry>();
    Util::ConfigFile settings_{"SOFTWARE/QxTest/CorvelControlsPicture", registry_};
    UI::Canvas canvas_{"UI/Layout"};
    std::unique_ptr<UI::Native::HostWindowWindows> host_;
    UI::Window* root_ = nullptr;
    UI::CorvelProperListBox* list_ = nullptr;
    UI::CorvelProperScrollBar* across_ = nullptr;
};

TEST_F(CorvelControlsPicture, TheListAndItsBarShowThePaletteColoursAndTheRecolouredArrows)
{
    // The cast gives null if the list made some other bar than the canvas's creator does.
    auto* bar = dynamic_cast<UI::CorvelProperScrollBar*>(list_->GetScrollView()->GetVerticalScrollBar());
    ASSERT_NE(bar, nullptr) << "the canvas's creator made the list's bar";
    ASSERT_TRUE(list_->GetScrollView()->IsVerticalBarShown());
    // Positions are in the frame, as the presented pixels are, so offsets inside the bar are added
    // to them.
    const Point barAt = bar->GetFramePosition();
    EXPECT_EQ(bar->GetWidth(), 16);

    // The list's frame runs over the bar's top row and right column.
    EXPECT_EQ(Presented(barAt.x, barAt.y + 5), bar->GetOutlineColor()) << "the up button's outline";
    EXPECT_EQ(Presented(barAt.x + 1, barAt.y + 1), bar->GetFillColor());
    EXPECT_EQ(Presented(barAt.x + 8, barAt.y + 8), bar->GetArrowColor()) << "the arrow in the palette's colour";
    // The bar's last row. The lower button takes 16 rows up from it and a gap of two follows, so 8
    // rows up is the arrow's middle and 20 rows up is in the track. The list is at its start,
    // which keeps the handle away from there.
    const int32_t bottom = barAt.y + bar->GetHeight() - 1;
    EXPECT_EQ(Presented(barAt.x + 8, bottom - 8), bar->GetArrowColor());
    EXPECT_EQ(Presented(barAt.x + 8, bottom - 20), bar->GetTrackColor()) << "the track above the lower button";
    EXPECT_EQ(Presented(10, 10), 0xFF13161Au) << "the list's frame in the border colour";
    // The list ends at column 169 and the horizontal bar starts at row 210, so only the root
    // paints here.
    EXPECT_EQ(Presented(250, 100), 0xFF13161Au) << "the dialog background";

    const Point acrossAt = across_->GetFramePosition();
    EXPECT_EQ(Presented(acrossAt.x + 8, acrossAt.y + 8), across_->GetArrowColor());
    // The thumb offset counts from the start of the track, not of the bar; the sum is the handle's
    // first column, where its outline runs.
    const int32_t handle = acrossAt.x + across_->GetTrackRect().x1 + across_->GetThumbOffset();
    EXPECT_EQ(Presented(handle, acrossAt.y + 8), across_->GetOutlineColor()) << "the handle's outline";

    // Written last: a failed EXPECT above does not stop the test, so the picture is still there to
    // show what went wrong.
    const std::filesystem::path picture = TestSupport::PictureFolder() / "CorvelControlsPicture.png";
    ASSERT_EQ(host_->WritePresentedImage(picture.string().c_str()), std::nullopt);
    std::cout << "picture: " << picture.string() << "\n";
}

}  // namespace
