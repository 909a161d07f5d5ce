/*
 * Checks a SimpleSlider, whose 101 positions 0..100 map to values from -1 to 1 and which brings a
 * caption and a value readout as sibling windows. Values arrive by dragging, by the TextEntered
 * signal or by an entry opened from the readout, and the tests compare value, position, readout
 * and emitted signals after each. The other tests check that the two siblings follow the slider
 * when it is moved, reparented, disabled or deleted, although they are not its children.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "QxBase/Util/LibraryModule.h"
#include "QxBase/Util/ResourceArchive.h"
#include "tests/ui/controls/ImageDrawRecorder.h"
#include "tests/ui/controls/InlineEntrySupport.h"
#include "ui/canvas/WindowFactory.h"
#include "ui/controls/LayoutWidgetTypes.h"
#include "ui/controls/SimpleSlider.h"
#include "ui/controls/Text.h"
#include "ui/core/Frame.h"
#include "ui/graphics/ImageCache.h"

namespace UI {
namespace {

struct SimpleSliders : ::testing::Test {
    TestSupport::EntryFrame f;
    Window root{&f.frame, nullptr, "Root"};
    std::vector<float> emitted;
    unsigned int moves = 0;

    void SetUp() override
    {
        // The archive is opened first, so a null image in the tests means that the name is not in
        // it and not that nothing could be loaded. A fatal failure here skips the test's body.
        ASSERT_TRUE(
            Util::ResourceArchive::Instance().Open(Util::LibraryModule(), Util::ResourceArchive::kEmbeddedName));
        root.SetBounds(0, 0, 400, 300);
    }
    // 100 positions: the track is the default handle's 15 pixels longer.
    std::unique_ptr<SimpleSlider> Make(const char* label = "Pan")
    {
        // The caller owns the slider through the unique_ptr, so it is destroyed at the end of the
        // test body, before the fixture's root and frame.
        auto slider = std::make_unique<SimpleSlider>(&f.frame, &root, "Pan", label);
        slider->SetBounds(60, 40, 115, 12);
        slider->ValueChanged.Connect(*slider, [this](float value) { emitted.push_back(value); });
        slider->PositionChanged.Connect(*slider, [this](unsigned int) { ++moves; });
        return slider;
    }
    static String Readout(const SimpleSlider& slider) { return slider.GetValueReadout()->GetText(); }
};

TEST_F(SimpleSliders, ItsImagesAreMissingSoItDrawsNothingWhileItsReadoutShowsTheValue)
{
    for (const char* name :
         {SimpleSlider::kBackgroundImage, SimpleSlider::kOverlayImage, SimpleSlider::kTrackLeftImage}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(LoadImageBits(name), nullptr);
    }
    auto slider = Make();
    EXPECT_EQ(slider->GetBackgroundBits(), nullptr);
    EXPECT_EQ(slider->GetOverlayBits(), nullptr);
    TestSupport::ImageDrawRecorder dc;
    slider->Paint(dc);
    // The message is evaluated only if the check fails, so front() is not called on an empty list.
    EXPECT_TRUE(dc.shapes.empty()) << dc.shapes.front();
    EXPECT_EQ(Readout(*slider), String("0.0"));
    EXPECT_TRUE(slider->GetValueReadout()->IsVisible());
    EXPECT_TRUE(slider->GetValueReadout()->IsEnabled()) << "a click on it edits the value";
}

// The value is position / 50 - 1: 75 gives 0.5 and 1 gives -0.98. The readout has one decimal, so
// -0.98 shows as "-1.0" while the value itself stays exact.
TEST_F(SimpleSliders, DraggedPositionsGiveValuesAcrossMinusOneToOne)
{
    auto slider = Make();
    ASSERT_EQ(slider->GetRange(), 100u);
    struct Case {
        unsigned int position;
        float value;
        const char* readout;
    };
    const Case cases[] = {
        {75, 0.5f, "0.5"}, {0, -1.0f, "-1.0"}, {100, 1.0f, "1.0"}, {50, 0.0f, "0.0"}, {1, -0.98f, "-1.0"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        emitted.clear();
        // The base's press point for a position: its left edge plus the handle length, less one.
        slider->MoveToPoint(Point(static_cast<int32_t>(c.position) + 14, 6));
        ASSERT_EQ(slider->GetPosition(), c.position);
        EXPECT_FLOAT_EQ(slider->GetValue(), c.value);
        // One drag step announces its value once.
        ASSERT_EQ(emitted.size(), 1u);
        EXPECT_FLOAT_EQ(emitted[0], c.value);
        EXPECT_EQ(Readout(*slider), String(c.readout));
    }
}

// The position is (value + 1) * 50, rounded: 0.25 gives 62.5 and so 63. The value keeps what was
// typed and is not snapped to the position, which would stand for 0.26. Text that is not a number
// changes nothing and emits nothing.
TEST_F(SimpleSliders, TypedTextClampsMovesOnlyOnAChangeAndAlwaysAnnounces)
{
    auto slider = Make();
    struct Case {
        const char* typed;
        float value;
        unsigned int position;
        unsigned int moves;
        std::vector<float> emitted;
        const char* readout;
    };
    // The order matters, as each row starts where the one before ended. The second "0.25" finds
    // the slider already at 63, so PositionChanged stays silent while ValueChanged is emitted
    // again. For -0.04 the readout drops the sign and shows "0.0", not "-0.0".
    const Case cases[] = {
        {"5", 1.0f, 100, 1, {1.0f}, "1.0"},
        // The readout's one decimal rounds the exact tie to even.
        {"0.25", 0.25f, 63, 1, {0.25f}, "0.2"},
        {"0.25", 0.25f, 63, 0, {0.25f}, "0.2"},
        {"-7", -1.0f, 0, 1, {-1.0f}, "-1.0"},
        // A valid zero, the middle of the range.
        {"0", 0.0f, 50, 1, {0.0f}, "0.0"},
        {"abc", 0.0f, 50, 0, {}, "0.0"},
        {"", 0.0f, 50, 0, {}, "0.0"},
        {"-0.04", -0.04f, 48, 1, {-0.04f}, "0.0"},
        {"-0.46", -0.46f, 27, 1, {-0.46f}, "-0.5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        emitted.clear();
        moves = 0;
        slider->TextEntered.Emit(String(c.typed));
        EXPECT_FLOAT_EQ(slider->GetValue(), c.value);
        EXPECT_EQ(slider->GetPosition(), c.position);
        EXPECT_EQ(moves, c.moves);
        EXPECT_EQ(emitted, c.emitted);
        EXPECT_EQ(Readout(*slider), String(c.readout));
    }
}

TEST_F(SimpleSliders, ClickingTheReadoutTypesAValueInPlace)
{
    auto slider = Make();
    // Set up before the click, since the entry is opened and answered within OnLeftDown. -0.5
    // lands at (-0.5 + 1) * 50 = 25.
    TestSupport::TypeAndAccept(u"-0.5");
    EXPECT_TRUE(slider->GetValueReadout()->OnLeftDown(Point(1, 1), 0));
    EXPECT_FLOAT_EQ(slider->GetValue(), -0.5f);
    EXPECT_EQ(slider->GetPosition(), 25u);
    EXPECT_EQ(emitted, std::vector<float>{-0.5f});
    EXPECT_EQ(Readout(*slider), String("-0.5"));
}

// Both keep a distance of 5 from the slider's edges: with the slider at 60..174 the caption ends
// at 55 and the readout starts at 179.
TEST_F(SimpleSliders, CaptionAndReadoutSitBesideTheSliderCentredAndFollowIt)
{
    auto slider = Make();
    const Text& label = *slider->GetLabel();
    const Text& readout = *slider->GetValueReadout();
    EXPECT_EQ(label.GetParent(), &root) << "siblings, not children";
    EXPECT_EQ(readout.GetParent(), &root);
    EXPECT_EQ(label.GetText(), String("Pan"));
    EXPECT_EQ(label.GetDesignerMode(), 4u);
    EXPECT_EQ(readout.GetDesignerMode(), 4u);
    // Two heights, 12 and 30, show that the vertical centring is worked out again when the bounds
    // change.
    for (const Rect& bounds : {Rect(60, 174, 40, 51), Rect(150, 264, 200, 229)}) {
        SCOPED_TRACE(bounds.x1);
        slider->SetBounds(bounds);
        // Both ends belong to the rectangle, hence the + 1: 40..51 is 12 high.
        const int32_t height = bounds.y2 - bounds.y1 + 1;
        EXPECT_EQ(label.GetBounds().x2, bounds.x1 - 5);
        EXPECT_EQ(label.GetBounds().y1, bounds.y1 + (height - label.GetHeight()) / 2);
        EXPECT_EQ(readout.GetBounds().x1, bounds.x2 + 5);
        EXPECT_EQ(readout.GetBounds().y1, bounds.y1 + (height - readout.GetHeight()) / 2);
    }
    auto bare = std::make_unique<SimpleSlider>(&f.frame, &root, "Bare", String(""));
    EXPECT_EQ(bare->GetLabel(), nullptr) << "no caption without a text";
    EXPECT_EQ(root.FindChild("Bare Label"), nullptr);
}

TEST_F(SimpleSliders, CaptionAndReadoutMoveWithTheSliderToAnotherParent)
{
    auto slider = Make();
    Window panel(&f.frame, &root, "Panel");
    panel.SetBounds(100, 100, 250, 100);
    // Only the slider is handed to the new parent; caption and readout have to follow by
    // themselves, since siblings do not move along as children would.
    Window::SetParent(slider.get(), &panel);
    EXPECT_EQ(slider->GetLabel()->GetParent(), &panel);
    EXPECT_EQ(slider->GetValueReadout()->GetParent(), &panel);
    EXPECT_EQ(slider->GetValueReadout()->GetBounds().x1, slider->GetBounds().x2 + 5) << "placed anew";
    EXPECT_EQ(root.FindChild("Pan Readout"), nullptr);
    // Deleted here while panel still exists. At the end of the scope panel would go first, being
    // declared after the slider.
    slider.reset();
    EXPECT_EQ(panel.FindChild("Pan Readout"), nullptr) << "still deleted with the slider";
}

// Siblings inherit no alpha from the slider, so each of the three has to carry the 180 itself. The
// effective alpha is 180 as well, which shows that it is not applied twice.
TEST_F(SimpleSliders, DisablingDimsSliderCaptionAndReadoutTogether)
{
    auto slider = Make();
    const Window* const windows[] = {slider.get(), slider->GetLabel(), slider->GetValueReadout()};
    slider->SetEnabled(false);
    for (const Window* window : windows) {
        SCOPED_TRACE(window->GetName().CString());
        EXPECT_EQ(window->GetSubtreeAlpha(), 180);
        EXPECT_EQ(window->GetEffectiveAlpha(), 180);
    }
    slider->SetEnabled(true);
    for (const Window* window : windows)
        EXPECT_EQ(window->GetEffectiveAlpha(), 255) << window->GetName().CString();
}

TEST_F(SimpleSliders, DeletingTheSliderTakesCaptionAndReadoutAlong)
{
    auto slider = Make();
    ASSERT_NE(root.FindChild("Pan Label"), nullptr);
    ASSERT_NE(root.FindChild("Pan Readout"), nullptr);
    slider.reset();
    EXPECT_EQ(root.FindChild("Pan Label"), nullptr);
    EXPECT_EQ(root.FindChild("Pan Readout"), nullptr);
}

// The factory makes the slider from a type name, as a layout does. Its caption is the fixed text
// "SimpleSlider" and not the window's name "Balance", and the type name it reports is "Slider",
// not the one it was created by.
TEST_F(SimpleSliders, ALayoutSliderIsTheHorizontalVariantCaptionedSimpleSlider)
{
    RegisterLayoutWidgetTypes(f.canvas.GetWindowFactory());
    // The window comes back as its design interface, so the slider is reached through GetWindow
    // and a checked cast. No unique_ptr holds it, hence the explicit delete at the end.
    Quendle::DesignInterface* made = f.canvas.GetWindowFactory().CreateWindow("CanvasSimpleSlider_Horizontal", &f.frame,
                                                                              root.GetDesignInterface(), "Balance");
    ASSERT_NE(made, nullptr);
    auto* slider = dynamic_cast<SimpleSlider*>(made->GetWindow());
    ASSERT_NE(slider, nullptr);
    EXPECT_FALSE(slider->IsVertical());
    ASSERT_NE(slider->GetLabel(), nullptr);
    EXPECT_EQ(slider->GetLabel()->GetText(), String("SimpleSlider"));
    EXPECT_EQ(slider->GetTypeName(), String("Slider"));
    delete slider;
}

}  // namespace
}  // namespace UI
