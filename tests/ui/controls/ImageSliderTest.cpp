/*
 * Checks a slider drawn from images, and the group that adds captions to it, by setting
 * properties, sending mouse calls and comparing positions, rectangles and recorded draw calls. The
 * first fixture opens the image archive, sets up a root window and builds sliders with a 120 pixel
 * track and a 12 pixel handle, which gives the 108 positions that the expected numbers rest on.
 * The second fixture derives from it and binds a group to a float parameter. Where a loop builds
 * its own slider the rows are independent; where the slider is made before the loop, the order of
 * the rows counts.
 */
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "QxBase/Util/LibraryModule.h"
#include "QxBase/Util/ResourceArchive.h"
#include "controller/ParamTypes.h"
#include "controller/PropertySerializer.h"
#include "tests/ui/controls/ImageDrawRecorder.h"
#include "tests/ui/controls/InlineEntrySupport.h"
#include "ui/canvas/WindowFactory.h"
#include "ui/canvas/DefaultFont.h"
#include "ui/controls/ImageSlider.h"
#include "ui/controls/ImageSliderGroup.h"
#include "ui/controls/LayoutWidgetTypes.h"
#include "ui/controls/Text.h"
#include "ui/core/FontDescription.h"
#include "ui/core/Frame.h"
#include "ui/core/FrameFocus.h"
#include "ui/graphics/Image.h"

namespace UI {
namespace {

// From the archive: the track and the fill 120 x 8, the handles 12 x 16; the vertical ones turned.
constexpr const char* kTrack = "UI/png/ImageSlider/Track.png";
constexpr const char* kFill = "UI/png/ImageSlider/Fill.png";
constexpr const char* kHandle = "UI/png/ImageSlider/Handle.png";
constexpr const char* kDisabledHandle = "UI/png/ImageSlider/Handle Disabled.png";
constexpr const char* kVerticalTrack = "UI/png/ImageSlider/Vertical/Track.png";
constexpr const char* kVerticalFill = "UI/png/ImageSlider/Vertical/Fill.png";
constexpr const char* kVerticalHandle = "UI/png/ImageSlider/Vertical/Handle.png";

using Mode = ImageSlider::TrackFillMode;

// Members are destroyed in reverse order, so root goes before the frame it lives in. The sliders
// are locals of the tests and go before both.
struct ImageSliders : ::testing::Test {
    TestSupport::EntryFrame f;
    Window root{&f.frame, nullptr, "Root"};

    void SetUp() override
    {
        // A fatal failure here keeps the test body from running, so no test goes on without the
        // archive that the image paths are read from.
        ASSERT_TRUE(
            Util::ResourceArchive::Instance().Open(Util::LibraryModule(), Util::ResourceArchive::kEmbeddedName));
        f.canvas.CreateFont(DEFAULTFONT_NORMAL, FontDescription("Arial", 12.0f));
        root.SetBounds(0, 0, 400, 300);
    }
    // 120 pixels of track less the 12 of the handle: 108 positions.
    std::unique_ptr<ImageSlider> Make(bool vertical = false)
    {
        auto slider = std::make_unique<ImageSlider>(&f.frame, &root, "Width");
        if (vertical) {
            // The upright slider swaps width and height, so its length along the track is again
            // 120 and the same 108 positions hold for both orientations.
            slider->SetTypedProperty(ImageSlider::kOrientation, kVertical);
            slider->SetBounds(40, 20, 16, 120);
        } else {
            slider->SetBounds(40, 20, 120, 16);
        }
        slider->SetStringProperty(ImageSlider::kTrackImage, vertical ? kVerticalTrack : kTrack);
        slider->SetStringProperty(ImageSlider::kTrackFillImage, vertical ? kVerticalFill : kFill);
        slider->SetStringProperty(ImageSlider::kHandleImage, vertical ? kVerticalHandle : kHandle);
        return slider;
    }
    // Sets the mode from text through the registered property type, the path on which letter case
    // and unknown words are dealt with, instead of passing the enum.
    void SetMode(ImageSlider& slider, const char* text)
    {
        f.canvas.GetPropertyTypeRegistry()
            .DeserializeProperty(slider, ImageSlider::kTrackFillMode, ImageSlider::kTrackFillModeTypeName, text)
            .Emit();
    }
};

// The handle's length follows from its image: 0 with none, 12 with the 12 x 16 one on a horizontal
// slider, and 0 again once the path is cleared.
TEST_F(ImageSliders, ItLoadsNoImageUntilAPropertyNamesOneAndKeepsAFixedReadout)
{
    ImageSlider slider(&f.frame, &root, "Width");
    EXPECT_EQ(slider.GetHandleImage(), nullptr);
    EXPECT_EQ(slider.GetTrackImage(), nullptr);
    EXPECT_EQ(slider.GetHandleLength(), 0u);
    EXPECT_EQ(slider.GetDesignerMode(), 0u);
    EXPECT_EQ(slider.GetTypeName(), String("Slider"));
    const Text& readout = *slider.GetReadout();
    EXPECT_TRUE(readout.IsEnabled());
    EXPECT_FALSE(readout.IsAutoSize());
    EXPECT_EQ(readout.GetWidth(), 36);
    EXPECT_EQ(readout.GetDesignerMode(), 0u);
    // An empty optional is not equal to one that holds false, so a save flag that the readout does
    // not have fails here just like one that is true.
    for (const char* save : {"SaveXPosition", "SaveYPosition", "SaveWidth", "SaveHeight"})
        EXPECT_EQ(readout.GetBoolProperty(save), std::optional<bool>(false)) << save;

    slider.SetUIntProperty(ImageSlider::kReadoutFixedWidth, 50);
    EXPECT_EQ(readout.GetWidth(), 50);
    slider.SetStringProperty(ImageSlider::kHandleImage, kHandle);
    EXPECT_EQ(slider.GetHandleLength(), 12u);
    slider.SetStringProperty(ImageSlider::kHandleImage, "");
    EXPECT_EQ(slider.GetHandleImage(), nullptr) << "an empty path clears it";
    EXPECT_EQ(slider.GetHandleLength(), 0u);
}

// Along the track a horizontal offset equals the position, while a vertical one is the range less
// the position, because rows count downwards: position 0 gives 108 - 0 = 108, the bottom, and
// position 108 gives 0, the top.
TEST_F(ImageSliders, TheHandleRunsTheFreeLengthLeftToRightOrBottomToTop)
{
    struct Case {
        bool vertical;
        unsigned int position;
        int32_t offset;
    };
    const Case cases[] = {
        {false, 0, 0},  {false, 54, 54}, {false, 108, 108}, {false, 1, 1},
        {true, 0, 108}, {true, 54, 54},  {true, 108, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.vertical) + " " + std::to_string(c.position));
        auto slider = Make(c.vertical);
        ASSERT_EQ(slider->GetRange(), 108u);
        slider->SetPosition(c.position);
        EXPECT_EQ(slider->HandleOffset(), c.offset);
    }
    // No room at all: the handle stays at the start.
    auto full = Make();
    // The slider is now exactly as long as its handle, 12 - 12 = 0 positions, and the offset has
    // to be 0 in both orientations.
    full->SetBounds(40, 20, 12, 16);
    EXPECT_EQ(full->GetRange(), 0u);
    EXPECT_EQ(full->HandleOffset(), 0);
    auto vertical = Make(true);
    vertical->SetBounds(40, 20, 16, 12);
    EXPECT_EQ(vertical->HandleOffset(), 0);
}

// The fill ends at the grab point, which is the handle's offset plus the centre offset. The source
// says which part of the fill image is used, and the other point where it lands: the source's
// first column and row moved by the track offset.
TEST_F(ImageSliders, TheFillRunsFromTheStartOrTheMiddleToTheGrabPoint)
{
    struct Case {
        const char* what;
        bool vertical;
        const char* mode;
        unsigned int position;
        unsigned int centre;
        Point trackOffset;
        // The order is x1, x2, y1, y2 with inclusive edges, so {0, 0, 0, 7} is one column of eight
        // rows and not an empty rectangle.
        Rect source;
        Point at;
    };
    // Horizontally the last column is the position plus what the centre offset exceeds the track
    // offset by, never less than the position: 54 + (6 - 4) = 56, but 54 for a track offset of 10.
    // Bipolar fills lie between column 60 and the grab point, so position 0 gives 6 to 60 and
    // position 108 gives 60 to 114. Vertically position 0 puts the handle at row 108 and the grab
    // point at 114, and the unipolar fill runs from there down to row 119.
    const Case cases[] = {
        {"unipolar at 0 draws column 0", false, "Unipolar", 0, 0, {0, 0}, {0, 0, 0, 7}, {0, 0}},
        {"unipolar to the grab point", false, "Unipolar", 54, 6, {0, 0}, {0, 60, 0, 7}, {0, 0}},
        {"a track offset beyond the grab offset", false, "Unipolar", 54, 6, {10, 2}, {0, 54, 0, 7}, {10, 2}},
        {"a track offset within it", false, "Unipolar", 54, 6, {4, 0}, {0, 56, 0, 7}, {4, 0}},
        {"bipolar at the middle: one column", false, "Bipolar", 54, 6, {0, 0}, {60, 60, 0, 7}, {60, 0}},
        {"bipolar right of the middle", false, "Bipolar", 108, 6, {0, 0}, {60, 114, 0, 7}, {60, 0}},
        {"bipolar left of the middle", false, "Bipolar", 0, 6, {0, 0}, {6, 60, 0, 7}, {6, 0}},
        {"vertical unipolar from the bottom", true, "Unipolar", 0, 6, {0, 0}, {0, 7, 114, 119}, {0, 114}},
        {"vertical unipolar half way", true, "Unipolar", 54, 6, {0, 0}, {0, 7, 60, 119}, {0, 60}},
        {"vertical bipolar at the middle: one row", true, "Bipolar", 54, 6, {0, 0}, {0, 7, 60, 60}, {0, 60}},
        {"vertical bipolar above the middle", true, "Bipolar", 108, 6, {0, 0}, {0, 7, 6, 60}, {0, 6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto slider = Make(c.vertical);
        SetMode(*slider, c.mode);
        slider->SetUIntProperty(ImageSlider::kHandleCenterOffset, c.centre);
        slider->SetPointProperty(ImageSlider::kTrackOffset, c.trackOffset);
        slider->SetPosition(c.position);
        const std::optional<ImageSlider::FillPart> part = slider->GetTrackFillPart();
        ASSERT_TRUE(part.has_value());
        EXPECT_EQ(part->source, c.source);
        EXPECT_EQ(part->at, c.at);
    }
}

// The recorded list is compared as a whole, so the order counts too: the track lies at the bottom,
// then the fill, then the handle. The window's alpha reaches only the fill; with 200 set, the
// track and the handle are still drawn at 255.
TEST_F(ImageSliders, PaintDrawsTrackFillAndHandleAndTheDisabledLookHidesTheFill)
{
    const std::string track = std::string("image ") + kTrack + " 0,119 0,7 at 0,0 a255";
    // The text stops after the "a" because each case appends its own alpha. No centre offset is
    // set, so the fill ends at column 54, the position itself.
    const std::string fill = std::string("part ") + kFill + " 0,54 0,7 at 0,0 a";
    const std::string handle = std::string("image ") + kHandle + " 0,11 0,15 at 54,0 a255";
    const std::string disabledHandle = std::string("image ") + kDisabledHandle + " 0,11 0,15 at 54,0 a255";
    struct Case {
        const char* what;
        bool enabled;
        bool fillWhenDisabled;
        bool disabledImage;
        uint8_t alpha;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"enabled: the fill at the window's alpha", true, false, false, 200, {track, fill + "200", handle}},
        {"disabled without its own handle", false, false, false, 255, {track, handle}},
        {"disabled with the fill kept", false, true, false, 255, {track, fill + "255", handle}},
        {"disabled with its own handle", false, false, true, 255, {track, disabledHandle}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto slider = Make();
        slider->SetPosition(54);
        slider->SetAlpha(c.alpha);
        slider->SetBoolProperty(ImageSlider::kDrawTrackFillWhenDisabled, c.fillWhenDisabled);
        if (c.disabledImage)
            slider->SetStringProperty(ImageSlider::kDisabledHandleImage, kDisabledHandle);
        slider->SetEnabled(c.enabled);
        // A new recorder for each case, as the lines pile up in shapes and nothing here clears
        // them.
        TestSupport::ImageDrawRecorder dc;
        slider->Paint(dc);
        EXPECT_EQ(dc.shapes, c.expected);
    }
}

// The slider passes its enabled state on to the readout, which shows it by its alpha of 90, while
// the slider's own alpha stays 255. Enabling it again must bring both back.
TEST_F(ImageSliders, DisablingDimsOnlyTheReadout)
{
    auto slider = Make();
    Text& readout = *slider->GetReadout();
    slider->SetEnabled(false);
    EXPECT_FALSE(readout.IsEnabled());
    EXPECT_EQ(readout.GetEffectiveAlpha(), 90);
    EXPECT_EQ(slider->GetEffectiveAlpha(), 255) << "the disabled handle and the hidden fill show it";
    slider->SetEnabled(true);
    EXPECT_TRUE(readout.IsEnabled());
    EXPECT_EQ(readout.GetEffectiveAlpha(), 255);
}

// A press counts when it is at most 6 from the grab point: 54 and 66 are both 6 away and are
// taken, 53 and 67 are 7 away and are not. Column 66 is thus taken although the image ends at 65.
// Without the restriction, a press at 30 is taken as well.
TEST_F(ImageSliders, WithOnlyTheHandleClickableAPressBesideItFallsThrough)
{
    // Handle image at 54..65, its grab point at 60; the hit zone reaches 6 positions both ways.
    struct Case {
        int32_t x;
        bool onlyHandle;
        bool handled;
    };
    const Case cases[] = {
        {30, true, false}, {53, true, false}, {54, true, true},  {60, true, true},
        {66, true, true},  {67, true, false}, {30, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + (c.onlyHandle ? " only the handle" : ""));
        auto slider = Make();
        slider->SetUIntProperty(ImageSlider::kHandleCenterOffset, 6);
        slider->SetBoolProperty(ImageSlider::kOnlyHandleIsClickable, c.onlyHandle);
        slider->SetPosition(54);
        EXPECT_EQ(slider->OnLeftDown(Point(c.x, 8), 0), c.handled);
        // The release ends the press before the double click is sent, so the second answer does
        // not come from a drag that is still going on.
        slider->OnLeftUp(Point(c.x, 8), 0);
        EXPECT_EQ(slider->OnLeftDoubleClick(Point(c.x, 8), 0), c.handled);
        slider->OnLeftUp(Point(c.x, 8), 0);
    }
}

// The new position is the mouse's place along the track less the centre offset of 6, turned round
// for a vertical slider.
TEST_F(ImageSliders, TheMouseHoldsTheHandleByItsGrabPoint)
{
    struct Case {
        bool vertical;
        Point press;
        Point to;
        unsigned int position;
    };
    // For the third row the grab point goes to row 40, so the handle's offset is 40 - 6 = 34 and
    // the position 108 - 34 = 74. For the last one it is 100 - 6 = 94, and 108 - 94 = 14.
    const Case cases[] = {
        // Pressed on the grab point and moved 20 pixels along.
        {false, {60, 8}, {80, 8}, 74},
        // A press beside the handle puts the grab point under the mouse.
        {false, {100, 8}, {100, 8}, 94},
        // Vertical, position 54: the handle at rows 54..65, its grab point at 60; up is more.
        {true, {8, 60}, {8, 40}, 74},
        {true, {8, 100}, {8, 100}, 14},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.vertical) + " " + std::to_string(c.press.x) + "," + std::to_string(c.press.y));
        auto slider = Make(c.vertical);
        slider->SetUIntProperty(ImageSlider::kHandleCenterOffset, 6);
        slider->SetPosition(54);
        // Fatal on failure: with a press that is not taken, the move and the release below would
        // say nothing about dragging.
        ASSERT_TRUE(slider->OnLeftDown(c.press, 0));
        slider->OnMouseMove(c.to, 0x01);
        slider->OnLeftUp(c.to, 0);
        EXPECT_EQ(slider->GetPosition(), c.position);
    }
}

TEST_F(ImageSliders, TrackFillModeTextIsReadWithoutRegardToCase)
{
    auto slider = Make();
    struct Case {
        const char* text;
        Mode expected;
    };
    // The rows share one slider, so each starts from the mode the row before it left. Only the
    // letter case is ignored: the blank at the end of "Unipolar " is enough to miss the name, and
    // text that matches no name ends as Bipolar, as does empty text.
    const Case cases[] = {
        {"bipolar", Mode::Bipolar},   {"UNIPOLAR", Mode::Unipolar}, {"Bipolar", Mode::Bipolar},
        {"Unipolar ", Mode::Bipolar}, {"sideways", Mode::Bipolar},  {"", Mode::Bipolar},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        SetMode(*slider, c.text);
        EXPECT_EQ(slider->GetTrackFillMode(), c.expected);
    }
    // The type is already in the canvas's registry, which the SetMode calls above depend on, and a
    // second registration is refused with false.
    EXPECT_FALSE(ImageSlider::RegisterTrackFillModeType(f.canvas.GetPropertyTypeRegistry())) << "registered once";
}

TEST_F(ImageSliders, TheFillColourTintsTheFillImageNowAndWhenItChanges)
{
    auto slider = Make();
    slider->SetCheckedUIntProperty(ImageSlider::kTrackFillColor, checked_value<unsigned int>(0xFF00FF00u));
    ASSERT_TRUE(slider->GetTrackFillImage()->IsTinted());
    EXPECT_EQ(slider->GetTrackFillImage()->GetTintColor(), 0xFF00FF00u);
    // Any other image will do here; the track's is used to show that the colour belongs to the
    // slider and is applied to whatever fill image is loaded later.
    slider->SetStringProperty(ImageSlider::kTrackFillImage, kTrack);
    EXPECT_EQ(slider->GetTrackFillImage()->GetTintColor(), 0xFF00FF00u) << "a new image takes the colour";
    // A default-constructed checked value holds nothing, which is how the property is cleared. The
    // image that is already loaded is left as it was.
    slider->SetCheckedUIntProperty(ImageSlider::kTrackFillColor, checked_value<unsigned int>());
    EXPECT_TRUE(slider->GetTrackFillImage()->IsTinted()) << "clearing the colour keeps the tint";
}

// The placement is given in the slider's own coordinates, and its width stays 36 even when the
// readout is made 60 wide.
TEST_F(ImageSliders, DoubleClickingTheReadoutEditsTheValueIn36PixelsCentredOnIt)
{
    auto slider = Make();
    const Text& readout = *slider->GetReadout();
    int width = 0;
    Point centre;
    slider->GetInlineEditPlacement(width, centre);
    EXPECT_EQ(width, 36);
    // The readout's place is taken relative to the slider by subtracting the two frame positions;
    // half its size then leads to its middle.
    EXPECT_EQ(centre, readout.GetFramePosition() - slider->GetFramePosition() +
                          Point(readout.GetWidth() / 2, readout.GetHeight() / 2));
    slider->SetUIntProperty(ImageSlider::kReadoutFixedWidth, 60);
    slider->GetInlineEditPlacement(width, centre);
    EXPECT_EQ(width, 36) << "whatever the readout's width";

    std::vector<std::string> typed;
    slider->TextEntered.Connect(*slider, [&](const String& text) { typed.push_back(text.CString()); });
    // The keys have to be queued before the double click, since the entry opens, reads them and
    // closes within that call. The check after it finds the text already delivered.
    TestSupport::TypeAndAccept(u"42");
    EXPECT_TRUE(slider->GetReadout()->OnLeftDoubleClick(Point(2, 2), 0));
    EXPECT_EQ(typed, std::vector<std::string>{"42"});
}

TEST_F(ImageSliders, AVerticalReadoutIsCentredInItsBox)
{
    auto slider = Make(true);
    const Text& readout = *slider->GetReadout();
    // The box comes in the slider's coordinates and is moved into the frame's, where the readout's
    // position is given.
    const Rect box = slider->GetVerticalReadoutRect().Translated(slider->GetFramePosition());
    const Point at = readout.GetFramePosition();
    // Both edges belong to the box, so its width is x2 - x1 + 1. Half of what the readout leaves
    // free goes before it, in whole pixels.
    EXPECT_EQ(at.x, box.x1 + ((box.x2 - box.x1 + 1) - readout.GetWidth()) / 2);
    EXPECT_EQ(at.y, box.y1 + ((box.y2 - box.y1 + 1) - readout.GetHeight()) / 2);
}

// The group gets the parameter's address, so the parameter has to live longer. It does: groups are
// locals of the tests, and the fixture's members go after them.
struct ImageSliderGroups : ImageSliders {
    Controller::FloatParamMemory param{0.0f, value_range<float>(0.0f, 1.0f)};

    std::unique_ptr<ImageSliderGroup> MakeGroup(bool vertical)
    {
        auto group = std::make_unique<ImageSliderGroup>(&f.frame, &root, "Depth");
        group->BindParam(&param);
        if (vertical)
            group->SetTypedProperty(SliderGroup::kOrientation, kVertical);
        // As the edges are inclusive, these are 16 x 120 and 120 x 16, the same sizes as the
        // single sliders, so the range is 108 here too.
        group->SetBounds(vertical ? Rect(100, 115, 60, 179) : Rect(100, 219, 60, 75));
        ImageSlider& slider = *group->GetImageSlider();
        slider.SetStringProperty(ImageSlider::kTrackImage, vertical ? kVerticalTrack : kTrack);
        slider.SetStringProperty(ImageSlider::kHandleImage, vertical ? kVerticalHandle : kHandle);
        group->SetStringProperty(ImageSliderGroup::kLabelText, "Depth");
        group->SetStringProperty(ImageSliderGroup::kUnitLabelText, "%");
        return group;
    }
};

TEST_F(ImageSliderGroups, TheGroupHoldsAnImageSliderAndCaptionsBesideIt)
{
    // The factory can make a window by its type name only after the type has been registered, so
    // this comes first.
    RegisterLayoutWidgetTypes(f.canvas.GetWindowFactory());
    Quendle::DesignInterface* made =
        f.canvas.GetWindowFactory().CreateWindow("ImageSliderGroup", &f.frame, root.GetDesignInterface(), "Focus");
    ASSERT_NE(made, nullptr);
    // The window made by the factory belongs to the caller; the pointer taken here lets the test
    // choose the moment of its destruction.
    std::unique_ptr<Window> window(made->GetWindow());
    auto* group = dynamic_cast<ImageSliderGroup*>(window.get());
    ASSERT_NE(group, nullptr);
    ASSERT_NE(group->GetImageSlider(), nullptr);
    EXPECT_EQ(group->GetSlider()->GetName(), String("Focus Slider"));
    EXPECT_EQ(group->GetSlider()->GetParent(), group);
    EXPECT_EQ(group->GetSlider()->GetReadout()->GetParent(), &root) << "the readout beside the group";
    EXPECT_EQ(group->GetSecondLabel(), nullptr);
    // The captions are found under root by names built from the group's own. They are the group's
    // siblings and not its children, so destroying the group's child windows would not remove
    // them.
    Text* label = dynamic_cast<Text*>(root.FindChild("Focus Label"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->GetToolTipSource(), group);
    EXPECT_TRUE(label->IsEnabled());
    ASSERT_NE(root.FindChild("Focus Unit Label"), nullptr);
    group->SetStringProperty(ImageSliderGroup::kLabelText, "Focus");
    EXPECT_EQ(group->GetLabelText(), String("Focus"));
    // The group, its slider and the label pointer are all gone after this line; the checks below
    // go only through root.
    window.reset();
    EXPECT_EQ(root.FindChild("Focus Label"), nullptr) << "the group deletes its captions";
    EXPECT_EQ(root.FindChild("Focus Unit Label"), nullptr);
}

TEST_F(ImageSliderGroups, CaptionsLieByTheOrientationAndTheOffsets)
{
    struct Case {
        bool vertical;
        int labelX;
        int labelY;
        int unitX;
        int unitY;
    };
    // The offsets differ from each other within a row, so a swapped pair shows up. The rows with
    // zeros give the plain places.
    const Case cases[] = {{false, 0, 0, 0, 0}, {false, 7, -3, 30, 4}, {true, 0, 0, 0, 0}, {true, -2, 5, 3, 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.vertical) + " " + std::to_string(c.labelX));
        auto group = MakeGroup(c.vertical);
        group->SetIntProperty(SliderGroup::kLabelXOffset, c.labelX);
        group->SetIntProperty(SliderGroup::kLabelYOffset, c.labelY);
        group->SetIntProperty(SliderGroup::kUnitLabelXOffset, c.unitX);
        group->SetIntProperty(SliderGroup::kUnitLabelYOffset, c.unitY);
        const Rect bounds = group->GetBounds();
        const int32_t w = bounds.x2 - bounds.x1 + 1;
        const int32_t h = bounds.y2 - bounds.y1 + 1;
        const Rect label = group->GetLabel()->GetBounds();
        const Rect unit = group->GetUnitLabel()->GetBounds();
        // A caption without a measured width would make the centring below hold for nothing.
        ASSERT_GT(label.Width(), 1);
        EXPECT_EQ(group->GetSlider()->GetBounds(), Rect(0, w - 1, 0, h - 1)) << "the slider fills the group";
        // Above, the label is centred on the group and starts at its top edge. Below, the unit
        // starts one row after the last: with y2 = 179 and an offset of 6 that is 179 + 1 + 6 =
        // 186.
        if (c.vertical) {
            EXPECT_EQ(label.x1, bounds.x1 + w / 2 - static_cast<int32_t>(label.Width()) / 2 + c.labelX);
            EXPECT_EQ(label.y1, bounds.y1 + c.labelY);
            EXPECT_EQ(unit.x1, bounds.x1 + c.unitX + w / 2 - static_cast<int32_t>(unit.Width()) / 2);
            EXPECT_EQ(unit.y1, bounds.y2 + 1 + c.unitY) << "just below the group";
        } else {
            // Sideways the captions are not centred but start at the group's middle: 100 + 120 / 2
            // + 7 = 167 for a label offset of 7. Only their height is centred.
            EXPECT_EQ(label.x1, bounds.x1 + w / 2 + c.labelX) << "from the group's centre";
            EXPECT_EQ(label.y1, bounds.y1 + h / 2 + c.labelY - static_cast<int32_t>(label.Height()) / 2);
            EXPECT_EQ(unit.x1, bounds.x1 + w / 2 + c.unitX);
            EXPECT_EQ(unit.y1, bounds.y1 + h / 2 + c.unitY - static_cast<int32_t>(unit.Height()) / 2);
        }
    }
}

TEST_F(ImageSliderGroups, ANewLabelTextKeepsTheCaptionCentred)
{
    auto group = MakeGroup(true);
    const Rect bounds = group->GetBounds();
    group->SetStringProperty(ImageSliderGroup::kLabelText, "A much longer caption");
    const Rect label = group->GetLabel()->GetBounds();
    // 16 is the vertical group's width. Each half is rounded on its own, so a width of 7 gives 8 -
    // 3 = 5 and not (16 - 7) / 2 = 4. The cast keeps the sum signed, as a long caption starts left
    // of the group.
    EXPECT_EQ(label.x1, bounds.x1 + 16 / 2 - static_cast<int32_t>(label.Width()) / 2);
    EXPECT_EQ(group->GetLabelText(), String("A much longer caption"));
}

// Disabling goes from the group down to the slider and its label, and from the slider to the
// readout. Only the readout's alpha of 90 is expected to change, as for a slider on its own.
TEST_F(ImageSliderGroups, ADisabledGroupLeavesTheSliderUndimmedAndDimsItsReadout)
{
    auto group = MakeGroup(false);
    group->SetEnabled(false);
    const ImageSlider& slider = *group->GetImageSlider();
    EXPECT_FALSE(slider.IsEnabled());
    EXPECT_EQ(slider.GetEffectiveAlpha(), 255);
    EXPECT_EQ(slider.GetReadout()->GetEffectiveAlpha(), 90);
    EXPECT_FALSE(group->GetLabel()->IsEnabled());
}

TEST_F(ImageSliderGroups, ClickingTheCaptionFocusesTheSliderAndDraggingSetsTheValue)
{
    auto group = MakeGroup(false);
    EXPECT_TRUE(group->GetLabel()->OnLeftDown(Point(1, 1), 0));
    EXPECT_EQ(f.frame.GetFocus().GetFocusWindow(), group->GetSlider());

    ImageSlider& slider = *group->GetImageSlider();
    ASSERT_EQ(slider.GetRange(), 108u);
    EXPECT_EQ(slider.GetReadout()->GetText(), String("0.0")) << "the value shows from the start";
    // The handle stands at position 0, so this press lies beside it and moves it. With no centre
    // offset set the position becomes 54, and 54 / 108 is the 0.5 below.
    ASSERT_TRUE(slider.OnLeftDown(Point(54, 8), 0));
    slider.OnLeftUp(Point(54, 8), 0);
    EXPECT_NEAR(param.GetValue(), 0.5f, 0.01f);
    EXPECT_EQ(slider.GetPosition(), 54u);
    // The other direction: a change made in the parameter, without the mouse, has to reach the
    // slider.
    param.SetValue(1.0f);
    EXPECT_EQ(slider.GetPosition(), 108u) << "the parameter moves the handle";
}

}  // namespace
}  // namespace UI
