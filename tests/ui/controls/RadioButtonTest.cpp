/*
 * Checks how radio buttons share one enumerated parameter, react to modifier keys, lay out their
 * labels and draw themselves. A button counts as checked when its parameter's value equals its
 * number, so buttons bound to the same parameter exclude each other without knowing of one
 * another; an unbound button works on a private parameter. The fixture publishes a parameter under
 * the key path dsp.Mode, and Make builds buttons that report selections and undo texts into shared
 * counters. Drawing is checked through recorded shapes, image tints and the label's colour.
 */
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "QxBase/Util/LibraryModule.h"
#include "QxBase/Util/ResourceArchive.h"
#include "controller/KeyValueCoding.h"
#include "controller/ParamTypes.h"
#include "platform/win/Window.h"
#include "tests/support/RecordingDrawContext.h"
#include "tests/ui/core/WindowTestSupport.h"
#include "ui/controls/Button.h"
#include "ui/controls/RadioButton.h"
#include "ui/controls/Text.h"
#include "ui/graphics/Image.h"
#include "ui/palette/Palette.h"

namespace UI {
namespace {

// Generated into the library's archive by the images tool.
constexpr const char* kOnImage = "UI/png/RadioButton/On.png";
constexpr const char* kOffImage = "UI/png/RadioButton/Off.png";
// Used for the case of an image that cannot be loaded.
constexpr const char* kMissingImage = "UI/png/RadioButton/NoSuchFace.png";

struct RadioButtons : ::testing::Test {
    TestSupport::FrameOnCanvas f;
    Window root{&f.frame, nullptr, "Root"};
    // The parameter and this map are destroyed before root and f, being declared after them. A
    // button still bound at that point has to fall back to its private parameter.
    Controller::KeyValueCodingMap dsp;
    // Values 0 to 2, default 0.
    Controller::EnumParamMemory mode{0, std::vector<String>{"Stereo", "Left", "Right"}};
    // Both records are shared by the buttons of a test, so a count of 1 means one event among them
    // together.
    std::vector<std::string> undo;
    int selected = 0;

    RadioButtons()
    {
        // The key state is global to the process. Resetting it before and after keeps a modifier
        // that one test left down from changing the clicks of the next.
        Win::ResetInputState();
        root.SetBounds(0, 0, 400, 300);
        // boost::any gives a value back only under the exact type it was stored as, so both
        // pointers are cast to their interface types; a pointer to the concrete class would not be
        // found as an EnumParam.
        dsp.SetValueForKey("Mode", boost::any(static_cast<Controller::EnumParam*>(&mode)));
        f.canvas.AddKeyValueCodingChild("dsp", boost::any(static_cast<Controller::KeyValueCoding*>(&dsp)));
    }
    ~RadioButtons() override { Win::ResetInputState(); }

    // Without a number the property is left alone and the button keeps number 0. Binding goes
    // through the key path property, as opposed to a direct BindParam call, so it also exercises
    // the lookup through the canvas.
    RadioButton* Make(const char* name, std::optional<unsigned int> number = std::nullopt, bool bind = false)
    {
        auto* radio = new RadioButton(&f.frame, &root, name, "");
        radio->SetBounds(20, 30, 12, 12);
        if (number)
            radio->SetUIntProperty(RadioButton::kButtonNumber, *number);
        if (bind)
            radio->SetStringProperty("Controller Key Path", "dsp.Mode");
        // The button itself is the tracked owner of both connections.
        radio->GetSelectedSignal().Connect(*radio, [this] { ++selected; });
        radio->GetUndoTextSignal().Connect(*radio, [this](String& text) { undo.push_back(text.CString()); });
        return radio;
    }
};

TEST_F(RadioButtons, BoundToOneParameterTheyAreExclusive)
{
    RadioButton* const left = Make("Left", 1, true);
    RadioButton* const right = Make("Right", 2, true);
    left->SetStringProperty("UndoPrefix", "Channel");
    right->SetStringProperty("UndoPrefix", "Channel");
    // Shows that the key path was resolved to the fixture's own parameter. Its value is 0, which
    // is neither button's number, so both start unchecked.
    ASSERT_EQ(left->GetParam(), &mode);
    EXPECT_TRUE(left->IsBound());
    EXPECT_FALSE(left->IsChecked());
    EXPECT_FALSE(right->IsChecked());

    EXPECT_TRUE(right->Click());
    EXPECT_EQ(mode.GetValue(), 2u);
    EXPECT_TRUE(right->IsChecked());
    EXPECT_FALSE(left->IsChecked());
    EXPECT_EQ(selected, 1);
    // The prefix, a colon and the name of value 2 in the parameter's list.
    EXPECT_EQ(undo, std::vector<std::string>{"Channel: Right"}) << "the newly chosen value";

    right->Click();
    EXPECT_EQ(selected, 1) << "a click on the checked one does nothing";
    EXPECT_EQ(undo.size(), 1u);

    left->Click();
    EXPECT_EQ(mode.GetValue(), 1u);
    EXPECT_TRUE(left->IsChecked());
    EXPECT_FALSE(right->IsChecked()) << "unchecked through its parameter";

    // The parameter changed elsewhere: both follow, and each says it looked again.
    int refreshed = 0;
    right->GetCheckedRefreshedSignal().Connect(*right, [&refreshed] { ++refreshed; });
    // No button has number 0, so both must lose their check without a click.
    mode.SetValue(0);
    EXPECT_FALSE(left->IsChecked());
    EXPECT_FALSE(right->IsChecked());
    EXPECT_EQ(refreshed, 1);
}

TEST_F(RadioButtons, AnEmptyUndoPrefixEmitsNoUndoText)
{
    RadioButton* const right = Make("Right", 2, true);
    right->Click();
    EXPECT_TRUE(right->IsChecked());
    EXPECT_TRUE(undo.empty());
}

// The bound pass takes the parameter from 2 to 1 by the click and then to 0 by the Alt click. The
// three values differ, so the final 0 can only be the reset.
TEST_F(RadioButtons, AltClickResetsABoundParameterAndLeavesAnUnboundOneAlone)
{
    for (const bool bind : {true, false}) {
        SCOPED_TRACE(bind ? "bound" : "unbound");
        mode.SetValue(2);
        RadioButton* const right = Make("Right", 2, bind);
        RadioButton* const left = Make("Left", 1, bind);
        left->Click();
        // Read after the plain click, so that in the unbound pass the Alt click alone could change
        // it.
        const unsigned int before = left->GetParam()->GetValue();
        // Alt is held from before the press until after the release, so both halves of the click
        // see it.
        Win::SetKeyDown(Win::VK_MENU, true);
        EXPECT_TRUE(left->OnLeftDown(Point(5, 5), 0));
        left->OnLeftUp(Point(5, 5), 0);
        Win::SetKeyDown(Win::VK_MENU, false);
        if (bind) {
            EXPECT_EQ(mode.GetValue(), 0u) << "the default";
            EXPECT_FALSE(left->IsChecked());
            EXPECT_FALSE(right->IsChecked());
        } else {
            EXPECT_EQ(left->GetParam()->GetValue(), before);
            EXPECT_TRUE(left->IsChecked());
        }
        delete left;
        delete right;
    }
}

TEST_F(RadioButtons, ShiftClickIsIgnoredOnlyWhenAsked)
{
    for (const bool ignore : {true, false}) {
        SCOPED_TRACE(ignore ? "ignoring" : "taking");
        // The second pass must start unchecked too, or its click would have nothing to change.
        mode.SetValue(0);
        RadioButton* const left = Make("Left", 1, true);
        left->SetBoolProperty(RadioButton::kIgnoreShiftClick, ignore);
        Win::SetKeyDown(Win::VK_SHIFT, true);
        // An ignored press returns false and does not enter the pressed state, so the release that
        // follows finds no press to complete.
        EXPECT_EQ(left->OnLeftDown(Point(5, 5), 0), !ignore);
        EXPECT_EQ(left->IsPressed(), !ignore);
        left->OnLeftUp(Point(5, 5), 0);
        Win::SetKeyDown(Win::VK_SHIFT, false);
        EXPECT_EQ(left->IsChecked(), !ignore);
        EXPECT_EQ(mode.GetValue(), ignore ? 0u : 1u);
        delete left;
    }
}

TEST_F(RadioButtons, TheLabelIsASiblingPlacedBesideTheSquareAndTheButtonSizesAroundIt)
{
    struct Case {
        int32_t labelHeight;
        Rect button;
        Point label;
    };
    // The button starts as a 20 by 20 square at 20, 30. Its width becomes height + 4 + label width
    // = 20 + 4 + 40 = 64, that is x 20 to 83. With the 14 pixel label the height then drops to 14:
    // the width of 64 stays, but the label moves to 20 + 14 + 4 = 38.
    const Case cases[] = {
        {20, Rect(20, 83, 30, 49), Point(44, 31)},
        // The second layout pass runs with the new height.
        {14, Rect(20, 83, 30, 43), Point(38, 31)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.labelHeight);
        auto* radio = new RadioButton(&f.frame, &root, "Wide", "");
        radio->SetBounds(20, 30, 20, 20);
        Text* const label = radio->GetLabel();
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->GetName(), String("RadioButton Wide Label Text"));
        EXPECT_EQ(label->GetParent(), &root);
        // Auto-size is turned off on the label so that setting the text cannot replace the fixed
        // size the expected numbers are built on.
        label->SetAutoSize(false);
        label->SetSize(40, c.labelHeight);
        // Setting the text is what runs the layout here, so the label's size must be in place
        // before it.
        radio->SetStringProperty(RadioButton::kButtonText, "Wide stereo");
        EXPECT_EQ(label->GetText(), String("Wide stereo"));
        EXPECT_EQ(radio->GetBounds(), c.button);
        EXPECT_EQ(label->GetBounds().x1, c.label.x);
        EXPECT_EQ(label->GetBounds().y1, c.label.y);
        EXPECT_TRUE(radio->IsFixedWidth() && radio->IsFixedHeight()) << "later layout passes keep the size";

        // Without auto-size the label still moves, the button keeps its size.
        radio->SetBoolProperty(RadioButton::kAutoSize, false);
        // With auto-size on, a label 80 wide would stretch the button to 20 + 4 + 80 or 14 + 4 +
        // 80; the bounds must stay as they were.
        label->SetSize(80, c.labelHeight);
        radio->LayoutLabel();
        EXPECT_EQ(radio->GetBounds(), c.button);
        EXPECT_EQ(label->GetBounds().x1, c.label.x);

        // The label stays with the parent.
        delete radio;
        EXPECT_EQ(root.FindChild("RadioButton Wide Label Text"), label);
        // Both passes use the same label name, so a leftover label could be the one FindChild
        // returns in the next pass.
        delete label;
    }
}

TEST_F(RadioButtons, ALabelGivenInCodeSizesTheButtonAtOnce)
{
    // The text's size depends on the font, so the checks below compare the button with its label
    // and use no fixed numbers: the square is as wide as the button is high, followed by a gap of
    // 4.
    RadioButton radio(&f.frame, &root, "Solo", "Solo");
    ASSERT_NE(radio.GetLabel(), nullptr);
    EXPECT_EQ(radio.GetLabel()->GetText(), String("Solo"));
    EXPECT_EQ(radio.GetHeight(), radio.GetLabel()->GetHeight());
    EXPECT_EQ(radio.GetWidth(), 4 + radio.GetLabel()->GetWidth() + radio.GetHeight());
}

TEST_F(RadioButtons, WithoutImagesItDrawsTheSquareInThePalettesColours)
{
    RadioButton* const radio = Make("Small", 4);
    radio->SetBounds(0, 0, 10, 10);
    TestSupport::RecordingDrawContext dc;
    radio->Paint(dc);
    // Shapes give x1,x2 then y1,y2, both ends included, so 0,9 covers the 10 pixels. Number 4
    // differs from the private parameter's 0, so the button is unchecked and has no inner square
    // yet.
    EXPECT_EQ(dc.shapes,
              (std::vector<std::string>{"rect fill 0,9 0,9 #ff000000 a255", "rect frame 0,9 0,9 #ffeeeeee a255"}))
        << "the fallbacks without palette entries";

    radio->SetChecked(true);
    // Set between two paints, and the second one must already use it.
    f.canvas.GetPalette()->SetColor("RadioButtonSelectedColor", 0x80102030u);
    dc.shapes.clear();
    radio->OnMouseEnter(Point(1, 1), 0);
    radio->Paint(dc);
    ASSERT_EQ(dc.shapes.size(), 3u);
    // The inner square is inset by 2 on each side: 2 to 7 is 6 pixels. Alpha 80 in hex is 128. The
    // hover entered above adds no shape of its own.
    EXPECT_EQ(dc.shapes[2], "rect fill 2,7 2,7 #80102030 a128") << "6 x 6, the colour's own alpha";

    // One image is not enough for the image look.
    radio->SetStringProperty(RadioButton::kOnBits, kOnImage);
    dc.shapes.clear();
    radio->Paint(dc);
    EXPECT_EQ(dc.shapes.size(), 3u);
}

TEST_F(RadioButtons, ANewUnboundUnnumberedOneIsCheckedUntilItGetsANumber)
{
    RadioButton* const radio = Make("Plain");
    EXPECT_FALSE(radio->IsBound());
    EXPECT_TRUE(radio->IsChecked()) << "its private parameter and its number are both 0";
    radio->SetUIntProperty(RadioButton::kButtonNumber, 4);
    EXPECT_FALSE(radio->IsChecked());

    // A click checks it although the private parameter cannot hold 4.
    radio->Click();
    EXPECT_TRUE(radio->IsChecked());
    EXPECT_EQ(selected, 1);
}

TEST_F(RadioButtons, AParameterWithAnEmptyRangeOrThePrivateOneBindsNothing)
{
    Controller::EnumParamMemory empty{0, std::vector<String>{}};
    RadioButton* const radio = Make("Plain", 1);
    radio->BindParam(&empty);
    EXPECT_FALSE(radio->IsBound());
    radio->Click();
    EXPECT_TRUE(radio->IsChecked()) << "clicks still check it";

    // Held by a unique_ptr so that the parameter can be destroyed while the button is still bound
    // to it.
    auto outside = std::make_unique<Controller::EnumParamMemory>(1, std::vector<String>{"A", "B"});
    radio->BindParam(outside.get());
    EXPECT_TRUE(radio->IsBound());
    outside.reset();
    EXPECT_FALSE(radio->IsBound()) << "back on a private parameter";
    // Unchecks it first, since a click on a checked button does nothing and would prove nothing.
    radio->SetChecked(false);
    radio->Click();
    EXPECT_TRUE(radio->IsChecked());
}

TEST_F(RadioButtons, ImagesGrowTheButtonAndTakeTheOverlayColours)
{
    // The archive has to be open before the image properties are set, as that is when the images
    // are loaded and the button resized.
    ASSERT_TRUE(Util::ResourceArchive::Instance().Open(Util::LibraryModule(), Util::ResourceArchive::kEmbeddedName));
    RadioButton* const radio = Make("Faces", 1);
    radio->SetBounds(20, 30, 10, 30);
    radio->SetStringProperty(RadioButton::kOnBits, kMissingImage);
    // These are the bounds set above in x1, x2, y1, y2 form: 10 wide from 20, 30 high from 30.
    EXPECT_EQ(radio->GetBounds(), Rect(20, 29, 30, 59)) << "an image that does not load resizes nothing";
    radio->SetStringProperty(RadioButton::kOnBits, kOnImage);
    radio->SetStringProperty(RadioButton::kOffBits, kOffImage);
    ASSERT_EQ(radio->GetOnImage()->GetSize1x(), Size(12, 12));
    EXPECT_EQ(radio->GetBounds(), Rect(20, 31, 30, 59)) << "as wide as the image, the height kept";

    TestSupport::RecordingDrawContext dc;
    radio->Paint(dc);
    // Number 1 differs from the private parameter's 0, so the button is unchecked and the off
    // image is the one painted.
    EXPECT_FALSE(radio->GetOffImage()->IsTinted()) << "no overlay: drawn as it is";
    EXPECT_TRUE(dc.shapes.empty()) << "no square";

    struct Case {
        bool checked;
        bool hovered;
        uint32_t tint;
    };
    // Hover has a colour for the checked state alone, which is what the last two cases tell apart.
    // With overlays passed to the label, its colour must equal the image's tint in all four cases.
    radio->SetCheckedUIntProperty(RadioButton::kColorOverlayChecked, 0xFF00FF00u);
    radio->SetCheckedUIntProperty(RadioButton::kColorOverlayUnchecked, 0xFF0000FFu);
    radio->SetCheckedUIntProperty(RadioButton::kOnHoverColor, 0xFFFFFF00u);
    radio->SetBoolProperty(RadioButton::kOverlaysToLabel, true);
    const Case cases[] = {
        {false, false, 0xFF0000FFu},
        {true, false, 0xFF00FF00u},
        {true, true, 0xFFFFFF00u},
        // No hover colour for the unchecked state: its overlay stays.
        {false, true, 0xFF0000FFu},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.checked ? "checked" : "unchecked") + (c.hovered ? " hovered" : ""));
        radio->SetChecked(c.checked);
        // Check and hover state carry over from one case to the next, so both are set anew each
        // time.
        if (c.hovered)
            radio->MouseEnter(Point(1, 1), 0);
        else
            radio->MouseLeave(Point(-1, -1), 0);
        EXPECT_EQ(radio->IsHovered(), c.hovered);
        radio->Paint(dc);
        const std::shared_ptr<Image>& face = c.checked ? radio->GetOnImage() : radio->GetOffImage();
        EXPECT_TRUE(face->IsTinted());
        EXPECT_EQ(face->GetTintColor(), c.tint);
        EXPECT_EQ(radio->GetLabel()->GetColor(), c.tint);
    }

    // An unset overlay tints nothing and leaves the label's colour.
    radio->SetCheckedUIntProperty(RadioButton::kColorOverlayChecked, checked_value<unsigned int>());
    // A colour that none of the overlays has, so a paint that still coloured the label would show.
    radio->GetLabel()->SetColorProperty(0xFF123456u);
    radio->SetChecked(true);
    // The checked hover colour is still set, so the pointer must be off the button for the unset
    // overlay to decide.
    radio->MouseLeave(Point(-1, -1), 0);
    radio->Paint(dc);
    EXPECT_EQ(radio->GetLabel()->GetColor(), 0xFF123456u);

    // The image look needs both images, so losing one is enough to bring back the drawn square.
    radio->SetStringProperty(RadioButton::kOffBits, "");
    EXPECT_EQ(radio->GetOffImage(), nullptr);
    radio->Paint(dc);
    EXPECT_FALSE(dc.shapes.empty()) << "code-drawn again";
}

// The label is a sibling of the button, not its child, so it inherits nothing from it. The button
// has to pass on visibility, the disabled dimming and its own alpha itself.
TEST_F(RadioButtons, TheLabelFollowsVisibilityEnablingAndAlpha)
{
    RadioButton* const radio = Make("Follow");
    Text* const label = radio->GetLabel();
    radio->Hide();
    EXPECT_FALSE(label->IsVisible());
    radio->Show();
    EXPECT_TRUE(label->IsVisible());
    radio->SetEnabled(false);
    EXPECT_EQ(label->GetSubtreeAlpha(), Button::kDisabledAlpha);
    EXPECT_EQ(label->GetEffectiveAlpha(), Button::kDisabledAlpha);
    radio->SetEnabled(true);
    EXPECT_EQ(label->GetEffectiveAlpha(), 255);
    radio->SetAlpha(200);
    EXPECT_EQ(label->GetOwnAlpha(), 200);
}

}  // namespace
}  // namespace UI
