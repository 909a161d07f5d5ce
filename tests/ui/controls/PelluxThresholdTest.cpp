/*
 * Tests a threshold slider with its handle picture on the left or right, the group that carries
 * it, and the larger group that joins two such groups with a meter and a caption. The fixture
 * builds a root window and a level from -60 to 0. The tests change properties, the level or the
 * enabled state, or drag with mouse events sent through the frame, and compare the result. A
 * slider group's texts lie in its parent, so their bounds are in that parent's coordinates. The
 * root must go before the level its windows refer to.
 */
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "QxBase/Util/LibraryModule.h"
#include "QxBase/Util/ResourceArchive.h"
#include "controller/ParamTypes.h"
#include "tests/ui/controls/ImageDrawRecorder.h"
#include "tests/ui/core/WindowTestSupport.h"
#include "ui/canvas/Canvas.h"
#include "ui/styled/ProductWindowTypes.h"
#include "ui/canvas/WindowFactory.h"
#include "ui/canvas/DefaultFont.h"
#include "ui/controls/Text.h"
#include "ui/controls/ThresholdMeterBase.h"
#include "ui/core/Frame.h"
#include "ui/core/WindowDesignInterface.h"
#include "ui/graphics/Font.h"
#include "ui/graphics/Image.h"
#include "ui/palette/Palette.h"
#include "ui/styled/PelluxControls.h"
#include "ui/styled/PelluxThresholdSlider.h"
#include "ui/styled/PelluxThresholdSliderGroup.h"

namespace UI {
namespace {

constexpr uint32_t kLabel = 0xFF566068u;
constexpr uint32_t kReadout = 0xFFF0E0D0u;
constexpr uint32_t kDisabled = 0xC8313A42u;
constexpr uint8_t kDisabledAlpha = 128;

std::shared_ptr<Palette> TestPalette()
{
    auto palette = std::make_shared<Palette>();
    palette->SetColor("SliderLabelColor", kLabel);
    palette->SetColor("SliderReadoutColor", kReadout);
    palette->SetColor("DisabledButtonColor", kDisabled);
    // Alphas are entries of their own, beside the alpha byte that a colour carries. A disabled
    // text is checked for kDisabled with its 0xC8 and, apart from that, for 128 as its own alpha.
    palette->SetAlpha("LabelTextEnabledAlpha", 255);
    palette->SetAlpha("LabelTextDisabledAlpha", kDisabledAlpha);
    return palette;
}

// A level whose bottom reads as minus infinity.
class DecibelParam : public Controller::FloatParamMemory {
public:
    using FloatParamMemory::FloatParamMemory;
    // The flag changes how the bottom of the range is written, so in the readout test below -120
    // appears as -Inf.
    bool MinimumIsMinusInfinity() const override { return true; }
};

struct PelluxThreshold : ::testing::Test {
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(
            Util::ResourceArchive::Instance().Open(Util::LibraryModule(), Util::ResourceArchive::kEmbeddedName));
    }

    TestSupport::FrameOnCanvas f;
    std::unique_ptr<Window> root;
    Controller::FloatParamMemory level{-30.0f, {-60.0f, 0.0f}};

    PelluxThreshold()
    {
        f.canvas.SetPalette(TestPalette());
        f.canvas.CreateFont(DEFAULTFONT_NORMAL, FontDescription("Arial", 12.0f));
        f.canvas.CreateFont(DEFAULTFONT_LARGE, FontDescription("Arial", 14.0f));
        root = std::make_unique<Window>(&f.frame, nullptr, "Root");
        root->SetBounds(0, 0, 400, 300);
    }
    // The reset is needed for the order: level is declared after root and would be destroyed
    // before it, leaving the groups bound to a dead parameter. Clearing the root in the body ends
    // the windows while level still exists.
    ~PelluxThreshold() override { root.reset(); }

    // A group of 60 x 200 at (50, 20) over the level.
    PelluxThresholdSliderGroup* MakeGroup(bool handleOnLeft, Controller::FloatParam* param = nullptr)
    {
        // The group is a child of the root and is not held by a smart pointer. Tests that build
        // one group per pass delete it themselves at the end of the pass.
        auto* group =
            new PelluxThresholdSliderGroup(&f.frame, root.get(), "G", param != nullptr ? param : &level, handleOnLeft);
        group->SetBounds(50, 20, 60, 200);
        return group;
    }
    static PelluxThresholdSlider& SliderOf(PelluxThresholdSliderGroup* group) { return *group->GetThresholdSlider(); }
    static std::string ImageName(const PelluxThresholdSlider& slider)
    {
        // A missing picture gives "none", so a failed comparison prints that instead of reading
        // through null.
        return slider.GetHandleImage() != nullptr ? slider.GetHandleImage()->GetName().CString() : "none";
    }
    // Both points are in frame coordinates, and the events go through the frame, so it finds the
    // window under the pointer as in real use. There is a single move between press and release,
    // so one drag amounts to one move of the handle.
    void Drag(const Point& from, const Point& to)
    {
        f.frame.HandleMouseEvent(Frame::kLeftDown, from, Frame::kLeftButton, 0, 0);
        f.frame.HandleMouseEvent(Frame::kMouseMove, to, Frame::kLeftButton, 0, 0);
        f.frame.HandleMouseEvent(Frame::kLeftUp, to, 0, 0, 0);
    }
    // The centre of the slider's click area, in frame coordinates.
    static Point ClickAreaCentre(const PelluxThresholdSlider& slider)
    {
        // The area is in the slider's own coordinates; adding the slider's place in the frame
        // gives a point that Drag() can use.
        const Rect area = slider.GetVerticalReadoutRect();
        return slider.GetFramePosition() + Point((area.x1 + area.x2) / 2, (area.y1 + area.y2) / 2);
    }
};

// The width follows the readout but stays within 35 to 200: 34 becomes 35 and 250 becomes 200. In
// the last row a starting text is set, and its width decides instead of the readout's 30.
TEST_F(PelluxThreshold, TheValueEditorIsHeldBetween35And200PixelsWide)
{
    PelluxThresholdSlider& slider = SliderOf(MakeGroup(false));
    Text* const readout = slider.GetReadout();
    struct Case {
        int32_t readoutWidth;
        const char* editText;
        int expected;
    };
    // An expected width of -1 marks the row that depends on the font and is therefore measured in
    // the loop.
    const Case cases[] = {
        {30, nullptr, 35}, {34, nullptr, 35}, {120, nullptr, 120}, {250, nullptr, 200}, {30, "-888.88888", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.readoutWidth);
        // Automatic and fixed sizing are both switched off first, so that the readout keeps the
        // width the row gives it.
        readout->SetAutoSize(false);
        readout->ReleaseFixedSize();
        readout->SetBounds(readout->GetBounds().x1, readout->GetBounds().y1, c.readoutWidth, readout->GetHeight());
        // Set in each pass, to nothing in the first four, because the rows share one slider and a
        // text left over would decide the width.
        slider.inlineEditMeasuringText =
            c.editText != nullptr ? checked_value<String>(String(c.editText)) : checked_value<String>();
        int width = 0;
        Point centre;
        slider.GetInlineEditPlacement(width, centre);
        if (c.expected > 0) {
            EXPECT_EQ(width, c.expected);
        } else {
            // The starting text is measured in the large font, at scale 1.
            const int measured = f.canvas.GetFont(DEFAULTFONT_LARGE)->GetTextWidth(String(c.editText), 1.0f);
            ASSERT_GT(measured, 35);
            EXPECT_EQ(width, measured);
        }
        // Right-handed: halfway between the picture's right edge and the slider's.
        const Rect handle = slider.GetHandleImageRect();
        // For a picture ending at column 17 in a slider 60 wide, the centre is 17 + (59 - 17) / 2
        // = 38.
        EXPECT_EQ(centre, Point(handle.x2 + (slider.GetWidth() - 1 - handle.x2) / 2, handle.y1 + handle.Height() / 2));
    }
}

// The slider is disabled here, not its group. It shows this by another picture and by the colour
// and alpha of its texts, while its own alpha stays at 255.
TEST_F(PelluxThreshold, DisabledTheSliderShowsItsSidesGreyPictureAndGreyTexts)
{
    for (const bool left : {true, false}) {
        SCOPED_TRACE(left ? "left" : "right");
        PelluxThresholdSliderGroup* const group = MakeGroup(left);
        PelluxThresholdSlider& slider = SliderOf(group);
        // The texts are fetched once, so the same three windows have to change in place when the
        // slider is disabled and again when it is enabled.
        const std::vector<Text*> texts = {slider.GetReadout(), slider.GetUnitText(), slider.GetLabelText()};
        EXPECT_EQ(ImageName(slider), left ? PelluxThresholdSlider::kLeftImage : PelluxThresholdSlider::kRightImage);
        EXPECT_EQ(slider.GetReadout()->GetColor(), kReadout);
        EXPECT_EQ(slider.GetUnitText()->GetColor(), kReadout);
        EXPECT_EQ(slider.GetLabelText()->GetColor(), kLabel);

        slider.SetEnabled(false);
        EXPECT_EQ(ImageName(slider),
                  left ? PelluxThresholdSlider::kDisabledLeftImage : PelluxThresholdSlider::kDisabledRightImage);
        for (const Text* text : texts) {
            EXPECT_EQ(text->GetColor(), kDisabled);
            EXPECT_EQ(text->GetOwnAlpha(), kDisabledAlpha);
            EXPECT_FALSE(text->IsEnabled());
        }
        EXPECT_EQ(slider.GetOwnAlpha(), 255) << "the grey picture is drawn whole";
        EXPECT_EQ(slider.GetEffectiveAlpha(), 255) << "and not dimmed either";

        slider.SetEnabled(true);
        EXPECT_EQ(ImageName(slider), left ? PelluxThresholdSlider::kLeftImage : PelluxThresholdSlider::kRightImage);
        EXPECT_EQ(slider.GetLabelText()->GetColor(), kLabel);
        for (const Text* text : texts) {
            EXPECT_EQ(text->GetOwnAlpha(), 255);
            EXPECT_TRUE(text->IsEnabled());
        }
        // Deleted before the other hand's turn, because both groups would stand at the same place
        // in the root.
        delete group;
    }
}

// A handle path is a temporary override of the side's picture. Whatever makes the slider load its
// pictures again replaces it, while moving the picture by an offset does not.
TEST_F(PelluxThreshold, AHandlePathShowsUntilTheStateOrASideImageChanges)
{
    PelluxThresholdSlider& slider = SliderOf(MakeGroup(true));
    const char* const custom = "UI/png/Alert.png";
    slider.SetStringProperty(PelluxThresholdSlider::kHandlePngPath, String(custom));
    EXPECT_EQ(ImageName(slider), custom);
    slider.SetIntProperty(PelluxThresholdSlider::kHandleXOffset, 3);
    EXPECT_EQ(ImageName(slider), custom) << "an offset keeps it";
    slider.SetEnabled(false);
    EXPECT_EQ(ImageName(slider), PelluxThresholdSlider::kDisabledLeftImage);
    slider.SetEnabled(true);
    // The path is given again because the change of state has dropped it, and the next line needs
    // a custom picture to replace.
    slider.SetStringProperty(PelluxThresholdSlider::kHandlePngPath, String(custom));
    slider.SetStringProperty(PelluxThresholdSlider::kSliderImageRight, String(PelluxThresholdSlider::kRightImage));
    EXPECT_EQ(ImageName(slider), PelluxThresholdSlider::kLeftImage) << "any side image reloads the own side's";
}

// A recorded line gives the file, its columns and rows, the place and the alpha, with %1 for the
// top row. On the right side, width - 1 - offset of the 18 columns fit and the rest is cut on the
// left: width 10 shows 9 columns, 9 to 17, and width 20 with offset 4 shows 15, 3 to 17.
TEST_F(PelluxThreshold, ThePictureIsDrawnAtItsSideAndANarrowRightSliderCutsItsLeftPart)
{
    level.SetValue(-60.0f);
    struct Case {
        bool left;
        int32_t width;
        int offset;
        const char* expected;
    };
    // The pictures are 18 x 14; at the bottom of the travel the picture's top is the height less
    // the readout's.
    const Case cases[] = {
        {true, 60, 3, "part UI/png/ThresholdSlider_Handle_Left.png 0,17 0,13 at 3,%1 a255"},
        {false, 60, 0, "part UI/png/ThresholdSlider_Handle_Right.png 0,17 0,13 at 0,%1 a255"},
        {false, 10, 0, "part UI/png/ThresholdSlider_Handle_Right.png 9,17 0,13 at 0,%1 a255"},
        {false, 20, 4, "part UI/png/ThresholdSlider_Handle_Right.png 3,17 0,13 at 0,%1 a255"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        PelluxThresholdSliderGroup* const group = MakeGroup(c.left);
        group->SetIntProperty(PelluxThresholdSliderGroup::kSliderHandleXOffset, c.offset);
        PelluxThresholdSlider& slider = SliderOf(group);
        // The group's fixed size is released so that SetBounds() can make the slider narrow; the
        // assertion on the width confirms that it did.
        slider.ReleaseFixedSize();
        slider.SetBounds(0, 0, c.width, 200);
        ASSERT_EQ(slider.GetWidth(), c.width);
        // The expected top row holds for the bottom of the travel, which the level of -60 set
        // above stands for.
        ASSERT_EQ(slider.GetPosition(), 0u);
        // The recorder notes the draw calls as text. Paint() is called on the slider alone, so the
        // group and the texts add no lines.
        TestSupport::ImageDrawRecorder dc;
        slider.Paint(dc);
        const int32_t y = 200 - slider.GetReadoutBoxHeight();
        // Comparing the whole list also shows that the picture is the one thing recorded.
        EXPECT_EQ(dc.shapes, std::vector<std::string>{String(c.expected).Arg(y).CString()});
        delete group;
    }
}

TEST_F(PelluxThreshold, TheTextsStandAroundTheValueByTheGroupsOffsets)
{
    level.SetValue(-30.0f);
    // The indices below rely on this order: readout 0, unit 1, label 2.
    const auto place = [](const PelluxThresholdSlider& slider) {
        std::vector<Rect> rects;
        for (const Text* text : {slider.GetReadout(), slider.GetUnitText(), slider.GetLabelText()})
            rects.push_back(text->GetBounds());
        return rects;
    };
    for (const bool left : {true, false}) {
        SCOPED_TRACE(left ? "left" : "right");
        PelluxThresholdSliderGroup* const group = MakeGroup(left);
        // The readout's x offset is a column in the parent, not a distance from the group at 50.
        // Left-handed the text ends just before column 100, right-handed it starts there.
        group->SetIntProperty(SliderGroup::kReadoutXOffset, 100);
        group->SetStringProperty(PelluxThresholdSliderGroup::kReadoutUnitLabelText, String("dB"));
        group->SetStringProperty(PelluxThresholdSliderGroup::kLabelText, String("Threshold Level"));
        PelluxThresholdSlider& slider = SliderOf(group);
        // Called directly so that the bounds are read after the last property has been set; the
        // second call below does the same for the offsets.
        slider.LayoutTexts();
        EXPECT_EQ(slider.GetUnitText()->GetText(), String("dB"));
        EXPECT_EQ(slider.GetLabelText()->GetText(), String("Threshold Level"));
        const std::vector<Rect> plain = place(slider);
        const Rect& readout = plain[0];
        const Rect& unit = plain[1];
        const Rect& label = plain[2];
        // The expected columns use the text's measured width, so they hold whatever the font
        // gives.
        const int32_t tw = slider.GetReadout()->MeasureText(slider.GetReadout()->GetText());
        EXPECT_EQ(readout.x1, left ? 100 - tw : 100) << "the readout offset as it stands, in the group's parent";
        EXPECT_EQ(unit.x1, readout.x1 + tw + 4);
        EXPECT_EQ(unit.y2, readout.y2 - 2);
        EXPECT_EQ(label.y2, readout.y1 - 1) << "the label stands on the readout";
        EXPECT_EQ(left ? label.x2 : label.x1, left ? unit.x2 : readout.x1);
        // The value text rides with the handle.
        EXPECT_EQ(readout.y1,
                  slider.GetVerticalReadoutRect().y1 + 20 + 25 + (slider.GetReadoutBoxHeight() - readout.Height()) / 2);

        struct Offset {
            const char* name;
            int value;
        };
        // The offsets add up from readout to unit to label. The readout's 4 rows move the three of
        // them, so the unit goes down 4 + 1 = 5 and the label 4 - 3 = 1. Left-handed the label
        // also takes on the unit's 2 columns, 7 + 2 = 9; right-handed it moves by its own 7.
        const Offset offsets[] = {{SliderGroup::kReadoutYOffset, 4},
                                  {SliderGroup::kUnitLabelXOffset, 2},
                                  {SliderGroup::kUnitLabelYOffset, 1},
                                  {SliderGroup::kLabelXOffset, 7},
                                  {SliderGroup::kLabelYOffset, -3}};
        for (const Offset& o : offsets)
            group->SetIntProperty(o.name, o.value);
        slider.LayoutTexts();
        const std::vector<Rect> moved = place(slider);
        EXPECT_EQ(moved[0].Translated(Point(0, -4)), readout);
        EXPECT_EQ(moved[1].Translated(Point(-2, -5)), unit);
        // Left-handed, the label ends where the unit text ends, and so follows it too.
        EXPECT_EQ(moved[2].Translated(Point(left ? -9 : -7, -1)), label);
        delete group;
    }

    // Without a slider group around it the offsets count as 0: a slider placed alone keeps the
    // same arrangement.
    auto* alone = new PelluxThresholdSlider(&f.frame, root.get(), "Alone", false);
    alone->SetBounds(10, 10, 60, 200);
    alone->SetStringProperty(PelluxThresholdSlider::kReadoutUnitLabelText, String("dB"));
    alone->LayoutTexts();
    const std::vector<Rect> rects = place(*alone);
    // Alone, the slider takes the readout's column from its own field, as there is no group to
    // supply one.
    EXPECT_EQ(rects[0].x1, alone->readoutOffsetX);
    EXPECT_EQ(rects[1].y2, rects[0].y2 - 2);
    EXPECT_EQ(rects[2].y2, rects[0].y1 - 1);
    EXPECT_EQ(alone->GetUnitText()->GetParent(), root.get());
}

TEST_F(PelluxThreshold, TheClickAreaGrabsTheHandleAndTheGroupSignalsTheMove)
{
    PelluxThresholdSliderGroup* const group = MakeGroup(false);
    PelluxThresholdSlider& slider = SliderOf(group);
    int moves = 0;
    // Counts moves made by the user. Setting the parameter below moves the handle too but must
    // leave the counter at 0, and the single mouse move in Drag() raises it to 1.
    group->SliderMoved.Connect(*group, [&] { ++moves; });
    level.SetValue(-45.0f);
    EXPECT_EQ(moves, 0) << "a parameter change is no user move";
    const unsigned int before = slider.GetPosition();
    const Point press = ClickAreaCentre(slider);
    // 20 pixels up have to give exactly 20 positions, so one pixel is one position and the handle
    // does not jump to centre itself on the pointer.
    Drag(press, Point(press.x, press.y - 20));
    EXPECT_EQ(slider.GetPosition(), before + 20) << "grabbed where it was pressed: no jump";
    EXPECT_EQ(moves, 1);
    // The value is linear in the position: -60 at 0, -40 after a third of the range, 0 at its end.
    // That holds although the group names MirroredLog as its scale type, as the next test reads.
    EXPECT_FLOAT_EQ(level.GetValue(), -60.0f + 60.0f * static_cast<float>(before + 20) / slider.GetRange())
        << "the value follows the ticks' straight scale";
}

TEST_F(PelluxThreshold, TheGroupsScaleIsMirroredLogAndItsReadoutDropsDecimalsPastThreeDigits)
{
    DecibelParam decibels(-20.0f, {-120.0f, 0.0f});
    PelluxThresholdSliderGroup* const group = MakeGroup(true, &decibels);
    EXPECT_EQ(group->GetScaleType(), SliderScaleType::MirroredLog);
    EXPECT_EQ(group->GetTypedProperty<SliderScaleType>(SliderGroup::kScaleType), SliderScaleType::MirroredLog);
    struct Case {
        float value;
        const char* text;
    };
    // The readout has one decimal until the rounded number reaches three digits: -99.4 keeps it,
    // while -99.5 already reads -100. The bottom of the range is written as -Inf and not as -120.
    const Case cases[] = {
        {-120.0f, "-Inf"}, {-99.4f, "-99.4"}, {-99.5f, "-100"}, {-100.0f, "-100"}, {-9.0f, "-9.0"}, {0.0f, "0.0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        decibels.SetValue(c.value);
        EXPECT_EQ(group->GetSlider()->GetReadout()->GetText(), String(c.text));
    }
}

TEST_F(PelluxThreshold, TheGroupHandsItsPropertiesToItsSlider)
{
    PelluxThresholdSliderGroup* const group = MakeGroup(true);
    PelluxThresholdSlider& slider = SliderOf(group);
    const Rect before = slider.GetHandleImageRect();
    group->SetIntProperty(PelluxThresholdSliderGroup::kSliderHandleXOffset, 6);
    EXPECT_EQ(slider.GetHandleXOffset(), 6);
    // On the left side an offset of 6 moves the picture 6 columns to the right and leaves its row
    // alone.
    EXPECT_EQ(slider.GetHandleImageRect(), before.Translated(Point(6, 0)));
    group->SetTypedProperty(PelluxThresholdSliderGroup::kReadoutUnitLabelFont, DEFAULTFONT_LARGE);
    EXPECT_EQ(slider.GetUnitText()->GetFontId(), std::optional<unsigned int>(DEFAULTFONT_LARGE));
    group->SetStringProperty(PelluxThresholdSliderGroup::kLabelText, String("Limit"));
    EXPECT_EQ(slider.GetStringProperty(PelluxThresholdSlider::kLabelText), String("Limit"));
    EXPECT_EQ(slider.GetLabelText()->GetText(), String("Limit"));

    // A snap step while dragging lands the dragged value on its multiples.
    group->SetFloatProperty(PelluxThresholdSliderGroup::kSnapStepWhileDragging, 5.0f);
    const Point press = ClickAreaCentre(slider);
    Drag(press, Point(press.x, press.y - 13));
    // -30 is itself a multiple of 5, so without this check a drag that changed nothing would pass
    // the next one.
    EXPECT_NE(level.GetValue(), -30.0f);
    // Asks for some multiple of 5 rather than a certain one, because the value reached by 13
    // pixels depends on the slider's range.
    EXPECT_FLOAT_EQ(level.GetValue() / 5.0f, std::round(level.GetValue() / 5.0f));
}

// Adds a window factory, so that these tests build the larger group by its registered type name
// and not through its constructor.
struct PelluxThresholdGroups : PelluxThreshold {
    WindowFactory factory;

    // The group as the product registry makes it, in the root, at (20, 10), 160 x 220.
    PelluxThresholdGroup* MakeByType()
    {
        RegisterProductWindowTypes(factory);
        String name("Limiter");
        Quendle::DesignInterface* const design =
            factory.CreateWindow("PelluxThresholdGroup", &f.frame, root->GetDesignInterface(), name);
        // Null is returned when no window was made or when it is of another class; the callers
        // assert on that before using the pointer.
        auto* group = design != nullptr ? dynamic_cast<PelluxThresholdGroup*>(design->GetWindow()) : nullptr;
        if (group != nullptr)
            group->SetBounds(20, 10, 160, 220);
        return group;
    }
};

TEST_F(PelluxThresholdGroups, MadeByItsTypeItHasTwoSliderGroupsAMeterAndACaption)
{
    PelluxThresholdGroup* const group = MakeByType();
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->GetSecondLeftSliderGroup(), nullptr);
    PelluxThresholdSliderGroup* const left = group->GetLeftThresholdGroup();
    PelluxThresholdSliderGroup* const right = group->GetRightThresholdGroup();
    ASSERT_NE(dynamic_cast<PelluxThresholdSliderGroup*>(group->GetLeftSliderGroup()), nullptr);
    ASSERT_NE(dynamic_cast<PelluxThresholdSliderGroup*>(group->GetRightSliderGroup()), nullptr);
    // The parts take their names from the group's, "Limiter" here, followed by their role.
    EXPECT_EQ(left->GetName(), String("Limiter Left Slider"));
    EXPECT_EQ(right->GetName(), String("Limiter Right Slider"));
    EXPECT_TRUE(left->GetThresholdSlider()->IsHandleOnLeft());
    EXPECT_FALSE(right->GetThresholdSlider()->IsHandleOnLeft());
    EXPECT_EQ(left->GetInlineEditPrecision(), std::optional<unsigned int>(5u));
    EXPECT_EQ(right->GetInlineEditPrecision(), std::optional<unsigned int>(5u));
    EXPECT_NE(dynamic_cast<ThresholdMeterBase*>(group->GetMeter()), nullptr);
    EXPECT_EQ(group->GetMeter()->GetName(), String("Limiter Meter"));
    ASSERT_NE(group->GetTextLabel(), nullptr);
    EXPECT_EQ(group->GetTextLabel()->GetName(), String("Limiter Text Label"));
    std::vector<Window*> groups;
    group->CollectSliderGroups(groups);
    // The order counts as well as the content: left comes before right.
    EXPECT_EQ(groups, (std::vector<Window*>{left, right}));
    const std::vector<Window*>& children = group->GetChildren();
    EXPECT_EQ(std::count_if(children.begin(), children.end(),
                            [](const Window* child) { return dynamic_cast<const SliderGroupBase*>(child) != nullptr; }),
              2)
        << "the groups' texts are children too, beside their groups";

    group->SetStringProperty(PelluxThresholdGroup::kLabelText, String("Threshold"));
    EXPECT_EQ(group->GetTextLabel()->GetText(), String("Threshold"));
    EXPECT_EQ(group->GetTextLabel()->GetColor(), kLabel);
    // 3 is the margin that holds until the property is set.
    EXPECT_EQ(group->GetBottomMargin(), 3);
    group->SetIntProperty(PelluxThresholdGroup::kBottomMargin, 9);
    EXPECT_EQ(group->GetBottomMargin(), 9);
}

TEST_F(PelluxThresholdGroups, ShowRightSliderHidesAndShowsTheRightGroup)
{
    PelluxThresholdGroup* const group = MakeByType();
    ASSERT_NE(group, nullptr);
    // Hidden, shown and hidden again, so the property is seen to work both ways, and the left
    // group has to stay visible throughout.
    for (const bool shown : {false, true, false}) {
        group->SetBoolProperty(PelluxThresholdGroup::kShowRightSlider, shown);
        EXPECT_EQ(group->GetRightSliderGroup()->IsVisible(), shown);
        EXPECT_TRUE(group->GetLeftSliderGroup()->IsVisible());
    }
}

TEST_F(PelluxThresholdGroups, NothingMovesTheChildrenTheLayoutPlaced)
{
    PelluxThresholdGroup* const group = MakeByType();
    ASSERT_NE(group, nullptr);
    const std::vector<Window*> children = {group->GetLeftSliderGroup(), group->GetRightSliderGroup(), group->GetMeter(),
                                           group->GetTextLabel()};
    // Puts the four children side by side at x 0, 35, 70 and 105, in place of what a layout would
    // set.
    int32_t x = 0;
    for (Window* child : children) {
        child->SetBounds(x, 30, 30, 150);
        x += 35;
    }
    const auto bounds = [&] {
        std::vector<Rect> rects;
        for (const Window* child : children)
            rects.push_back(child->GetBounds());
        return rects;
    };
    const std::vector<Rect> placed = bounds();
    // The group is moved and enlarged. Children's bounds are relative to their parent, so they
    // have to come out exactly as they were.
    group->SetBounds(0, 0, 300, 260);
    EXPECT_EQ(bounds(), placed);
    // Auto geometry goes on and off again; the comparison that follows shows that the children
    // keep their places through the pair of changes.
    group->SetBoolProperty(ThresholdGroup::kAutoGeometry, true);
    group->SetBoolProperty(ThresholdGroup::kAutoGeometry, false);
    EXPECT_EQ(bounds(), placed);
}

// A later child is drawn over an earlier one, so bringing a group to the front means moving it
// behind the other in the child list.
TEST_F(PelluxThresholdGroups, TheMovedHandlesGroupIsDrawnOverTheOther)
{
    PelluxThresholdGroup* const group = MakeByType();
    ASSERT_NE(group, nullptr);
    Window* const left = group->GetLeftSliderGroup();
    Window* const right = group->GetRightSliderGroup();
    // The two cover columns 0 to 59 and 100 to 159, so a press reaches the intended one whichever
    // is on top.
    left->SetBounds(0, 10, 60, 200);
    right->SetBounds(100, 10, 60, 200);
    // Gives the place in the child list; a window that is not in the list would give the list's
    // length.
    const auto index = [&](const Window* child) {
        const std::vector<Window*>& c = group->GetChildren();
        return std::find(c.begin(), c.end(), child) - c.begin();
    };
    const auto drag = [&](Window* sliderGroup) {
        const auto& slider = *static_cast<PelluxThresholdSliderGroup*>(sliderGroup)->GetThresholdSlider();
        const Point press = ClickAreaCentre(slider);
        Drag(press, Point(press.x, press.y - 10));
    };
    drag(left);
    // The two groups are compared with each other and not with the end of the list, which also
    // holds their texts.
    EXPECT_EQ(index(left), index(right) + 1);
    drag(right);
    EXPECT_EQ(index(right), index(left) + 1) << "the right one, moved last, is on top";
    EXPECT_EQ(index(group->GetMeter()), 0) << "the meter stays at the back";
}

}  // namespace
}  // namespace UI
