/*
 * Drives a toggle button bound to a boolean parameter and checks which face, caption colour,
 * overlay, size and label result. The fixture owns the frame, the root window and the parameter,
 * and its factory makes buttons whose two signals write into the fixture's undo list and change
 * counter. Tests push state in through the parameter, the properties or a click, then read it back
 * through getters or rendered pixels. The embedded archive has to be open before a face path is
 * set, and the key state, which lives outside the fixture, is reset around each test.
 */
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "QxBase/Util/LibraryModule.h"
#include "QxBase/Util/ResourceArchive.h"
#include "controller/CheckedValue.h"
#include "controller/ParamTypes.h"
#include "platform/win/Window.h"
#include "tests/support/WindowPixels.h"
#include "tests/ui/core/WindowTestSupport.h"
#include "ui/controls/OnOffButton.h"
#include "ui/graphics/DIBits.h"
#include "ui/graphics/Image.h"

namespace UI {
namespace {

// From the archive, each 20 x 20.
constexpr const char* kOn = "UI/png/Buttons/OnOff/On.png";
constexpr const char* kOff = "UI/png/Buttons/OnOff/Off.png";
constexpr const char* kOnPressed = "UI/png/Buttons/OnOff/On Pressed.png";
constexpr const char* kOffPressed = "UI/png/Buttons/OnOff/Off Pressed.png";
constexpr const char* kDisabled = "UI/png/Buttons/OnOff/Disabled.png";
constexpr const char* kDisabledOff = "UI/png/Buttons/OnOff/Disabled Off.png";
// Not in the archive.
constexpr const char* kMissing = "UI/png/Buttons/OnOff/Missing.png";

// Opens the caption colour to the tests.
class Switch : public OnOffButton {
public:
    using OnOffButton::GetCaptionColor;
    using OnOffButton::OnOffButton;
};

// Declaration order matters: the root is built on the frame, and buttons point at the root and the
// parameter. Tests hold their buttons in locals, so those are gone before the fixture's members
// are destroyed.
struct OnOffButtons : ::testing::Test {
    TestSupport::FrameOnCanvas f;
    Window root{&f.frame, nullptr, "Root"};
    Controller::BoolParamMemory link{false};
    std::vector<std::string> undo;
    int onChanged = 0;

    void SetUp() override
    {
        // A fatal failure here makes GoogleTest skip the test body, so no test runs with faces
        // that could not be found.
        ASSERT_TRUE(
            Util::ResourceArchive::Instance().Open(Util::LibraryModule(), Util::ResourceArchive::kEmbeddedName));
        Win::ResetInputState();
        root.SetBounds(0, 0, 400, 300);
    }
    void TearDown() override { Win::ResetInputState(); }

    // Pass false for a button without any face, when a test needs its own size, a missing face or
    // nothing but the caption in the pixels.
    std::unique_ptr<Switch> Make(bool withFaces = true)
    {
        auto button = std::make_unique<Switch>(&f.frame, &root, "Link", &link);
        button->SetPosition(10, 10);
        if (withFaces) {
            for (const auto& [property, path] :
                 {std::pair{OnOffButton::kOnBits, kOn}, std::pair{OnOffButton::kOffBits, kOff},
                  std::pair{OnOffButton::kOnBitsPressed, kOnPressed},
                  std::pair{OnOffButton::kOffBitsPressed, kOffPressed}})
                button->SetStringProperty(property, path);
        }
        // The prefix goes in front of the new value in the undo text, giving "Link: On" or "Link:
        // Off".
        button->SetStringProperty("UndoPrefix", "Link");
        // Both handlers write to the fixture, not to the button, so results of several buttons
        // made in one test add up unless the test clears them.
        button->GetUndoTextSignal().Connect(*button, [this](String& text) { undo.push_back(text.CString()); });
        button->GetOnChangedSignal().Connect(*button, [this] { ++onChanged; });
        return button;
    }
};

String FaceName(OnOffButton& button)
{
    // A null image is a valid answer, meaning no face is set for the current state; it becomes
    // "none" so that it can be compared like a path.
    const std::shared_ptr<Image> face = button.GetCurrentImage();
    return face ? face->GetName() : String("none");
}

TEST_F(OnOffButtons, TheFaceFollowsValueInversionPressAndTheDisabledImages)
{
    struct Case {
        const char* what;
        bool value;
        bool inverted;
        bool pressed;
        bool enabled;
        const char* disabled;
        const char* disabledOff;
        const char* expected;
    };
    // Inversion is applied first, then the press: value true, inverted and pressed gives the
    // pressed off face. A disabled image outranks the press, as the row "both disabled: on" shows,
    // and the disabled off image counts only when the plain disabled one is set too.
    const Case cases[] = {
        {"on", true, false, false, true, nullptr, nullptr, kOn},
        {"off", false, false, false, true, nullptr, nullptr, kOff},
        {"on, pressed", true, false, true, true, nullptr, nullptr, kOnPressed},
        {"off, pressed", false, false, true, true, nullptr, nullptr, kOffPressed},
        {"inverted: true shows off", true, true, false, true, nullptr, nullptr, kOff},
        {"inverted: false shows on", false, true, false, true, nullptr, nullptr, kOn},
        {"inverted and pressed", true, true, true, true, nullptr, nullptr, kOffPressed},
        {"disabled, no disabled image", true, false, false, false, nullptr, nullptr, kOn},
        {"disabled only: on", true, false, false, false, kDisabled, nullptr, kDisabled},
        {"disabled only: off", false, false, false, false, kDisabled, nullptr, kDisabled},
        {"both disabled: on", true, false, true, false, kDisabled, kDisabledOff, kDisabled},
        {"both disabled: off", false, false, false, false, kDisabled, kDisabledOff, kDisabledOff},
        {"only the off one is no disabled face", false, false, false, false, nullptr, kDisabledOff, kOff},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new button for each row, because disabled images set by one row would otherwise still
        // be there in the next. The parameter is shared, so each row sets it again.
        std::unique_ptr<Switch> button = Make();
        link.SetValue(c.value);
        button->SetBoolProperty(OnOffButton::kInverted, c.inverted);
        // Null leaves the property untouched, which is how a row expresses "no such image".
        if (c.disabled != nullptr)
            button->SetStringProperty(OnOffButton::kDisabledBits, c.disabled);
        if (c.disabledOff != nullptr)
            button->SetStringProperty(OnOffButton::kDisabledOffBits, c.disabledOff);
        button->SetPressed(c.pressed);
        button->SetEnabled(c.enabled);
        EXPECT_EQ(FaceName(*button), String(c.expected));
    }

    // No fallback from a missing pressed face to the released one.
    std::unique_ptr<Switch> bare = Make(false);
    // Only the released on face is set, so pressing the button leaves it with no face at all.
    bare->SetStringProperty(OnOffButton::kOnBits, kOn);
    link.SetValue(true);
    bare->SetPressed(true);
    EXPECT_EQ(FaceName(*bare), String("none"));
}

TEST_F(OnOffButtons, InvertedSwapsOnlyTheFaceNotCaptionOverlayOrUndoText)
{
    std::unique_ptr<Switch> button = Make();
    button->SetBoolProperty(OnOffButton::kInverted, true);
    button->SetCheckedUIntProperty(OnOffButton::kCaptionColorOn, 0xFF00FF00u);
    button->SetCheckedUIntProperty(OnOffButton::kCaptionColorOff, 0xFFFF0000u);
    // The two overlays differ in size, so the size alone tells which one was picked.
    const std::shared_ptr<DIBits> off = DIBits::Create(Size(4, 4), 0xFF000000u);
    const std::shared_ptr<DIBits> on = DIBits::Create(Size(6, 6), 0xFFFFFFFFu);
    // The first bitmap is the off overlay, the second the on overlay.
    button->SetOverlayBits(off, on, Point(0, 0), Point(1, 0));
    link.SetValue(true);

    EXPECT_EQ(FaceName(*button), String(kOff));
    EXPECT_EQ(button->GetCaptionColor(), 0xFF00FF00u);
    Point at;
    const std::shared_ptr<Image> overlay = button->GetOverlayImage(at);
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(overlay->GetSize1x(), Size(6, 6));
    // Centred on the 20 x 20 face: 10 minus half of 6 is 7 on both axes, and the on overlay's own
    // offset (1, 0) moves it to (8, 7).
    EXPECT_EQ(at, Point(20 / 2 - 3 + 1, 20 / 2 - 3));
    button->SetPressed(true);
    // Called only for the position it writes to its argument; the image was checked above.
    button->GetOverlayImage(at);
    EXPECT_EQ(at.y, 20 / 2 - 3 + 1) << "one pixel lower while pressed";
    button->SetPressed(false);

    // A click toggles the parameter itself, and the undo text names its new value.
    EXPECT_TRUE(button->Click());
    // The value is now false, so inversion shows the on face while caption colour and undo text
    // both say off.
    EXPECT_FALSE(link.GetValue());
    EXPECT_EQ(FaceName(*button), String(kOn));
    EXPECT_EQ(button->GetCaptionColor(), 0xFFFF0000u);
    EXPECT_EQ(undo, std::vector<std::string>{"Link: Off"});
    EXPECT_EQ(onChanged, 1);
    button->Click();
    EXPECT_EQ(undo.back(), "Link: On");
}

TEST_F(OnOffButtons, CaptionColoursFollowValueAndPressAndFallBackToTheWindowColour)
{
    std::unique_ptr<Switch> button = Make();
    button->SetColorProperty(0xFF123456u);
    EXPECT_EQ(button->GetCaptionColor(), 0xFF123456u) << "unset";
    // The on colour comes first, the off colour second; the parameter is still false, so the
    // second one shows.
    button->SetCaptionColors(0xFF00FF00u, 0xFFFF0000u);
    EXPECT_EQ(button->GetCaptionColor(), 0xFFFF0000u);
    button->SetPressed(true);
    EXPECT_EQ(button->GetCaptionColor(), 0xFFFF0000u);
    link.SetValue(true);
    EXPECT_EQ(button->GetCaptionColor(), 0xFF00FF00u);
    // SetCaptionColors changes the colours in use without writing the properties, so the on colour
    // property still reads as unset.
    EXPECT_FALSE(button->GetCheckedUIntProperty(OnOffButton::kCaptionColorOn)->IsValid())
        << "the properties keep their values";
    // A default-constructed checked value is the unset state. The button is still pressed with the
    // value true, so the next check reads the pressed on colour.
    button->SetCheckedUIntProperty(OnOffButton::kCaptionColorOn, checked_value<unsigned int>());
    EXPECT_EQ(button->GetCaptionColor(), 0xFF123456u) << "an unset property unsets both on colours";
}

TEST_F(OnOffButtons, AltClickResetsToTheDefaultAndReportsOnlyAChange)
{
    for (const bool before : {false, true}) {
        SCOPED_TRACE(before);
        std::unique_ptr<Switch> button = Make();
        link.SetValue(before);
        // The fixture outlives both passes, so what the first one recorded must not count in the
        // second.
        undo.clear();
        onChanged = 0;
        // Alt is held only for the click and released before the checks, so the next pass starts
        // without it.
        Win::SetKeyDown(Win::VK_MENU, true);
        button->Click();
        Win::ResetInputState();
        EXPECT_FALSE(link.GetValue()) << "the default";
        // From true the reset changes the value and reports "Link: Off"; from false nothing
        // changes and nothing is reported.
        EXPECT_EQ(undo, before ? std::vector<std::string>{"Link: Off"} : std::vector<std::string>{});
        EXPECT_EQ(onChanged, 0) << "the reset is no SetOn";
    }
}

TEST_F(OnOffButtons, SetOnReportsOnlyAChangeAndChangesFromElsewhereRepaint)
{
    std::unique_ptr<Switch> button = Make();
    // The parameter starts as false, so this call changes nothing and must not signal.
    button->SetOn(false);
    EXPECT_EQ(onChanged, 0);
    button->SetOn(true);
    EXPECT_TRUE(link.GetValue());
    EXPECT_EQ(onChanged, 1);
    EXPECT_TRUE(undo.empty()) << "only a user's change has an undo text";

    // Drops the dirty areas left by the earlier changes, so whatever is found below comes from the
    // parameter change alone.
    f.ClearDirty();
    link.SetValue(false);
    EXPECT_FALSE(f.frame.GetDirtyRects().empty());
    // Still 1 from SetOn(true): a change made on the parameter repaints the button but does not
    // raise its signal.
    EXPECT_EQ(onChanged, 1);

    // Without an undo prefix the value still changes.
    button->SetStringProperty("UndoPrefix", "");
    button->Click();
    EXPECT_TRUE(link.GetValue());
    EXPECT_TRUE(undo.empty());
}

TEST_F(OnOffButtons, TheClickableAreaExtendsTheOffFaceAndAMissingFaceKeepsTheSize)
{
    std::unique_ptr<Switch> button = Make(false);
    // A size unlike the face's, so that any resizing by the button would show.
    button->SetBounds(10, 10, 33, 17);
    button->SetUIntProperty(OnOffButton::kClickableAreaExtension, 4);
    EXPECT_EQ(button->GetWidth(), 33) << "no off face yet";
    button->SetStringProperty(OnOffButton::kOffBits, kOff);
    // Rect takes x1, x2, y1, y2 with both ends included: 10 to 33 is 24 pixels, the face's 20 plus
    // the extension of 4, added once per axis with the top left corner kept.
    EXPECT_EQ(button->GetBounds(), Rect(10, 33, 10, 33));
    button->SetSize(50, 50);
    button->SetStringProperty(OnOffButton::kOffBits, kOff);
    EXPECT_EQ(button->GetWidth(), 24) << "setting the face again applies it again";
    // With an off face present, a new extension resizes the button at once: 20 + 0.
    button->SetUIntProperty(OnOffButton::kClickableAreaExtension, 0);
    EXPECT_EQ(button->GetWidth(), 20);
    button->SetStringProperty(OnOffButton::kOffBits, kMissing);
    EXPECT_EQ(button->GetWidth(), 20);
    EXPECT_EQ(button->GetHeight(), 20);
}

TEST_F(OnOffButtons, ATintStaysOnTheFaceUntilItsImageIsSetAgain)
{
    std::unique_ptr<Switch> button = Make();
    button->SetBoolProperty(OnOffButton::kDrawColorOverlay, true);
    // The parameter is false, so the off face is the current one and takes the off colour.
    button->SetUIntProperty(OnOffButton::kOverlayOffColor, 0xFF0000FFu);
    std::shared_ptr<Image> face = button->GetCurrentImage();
    ASSERT_TRUE(face->IsTinted());
    EXPECT_EQ(face->GetTintColor(), 0xFF0000FFu);
    const std::shared_ptr<DIBits> bits = face->GetBits(1.0f);
    // The stride counts pixels, not bytes; this is column 10 of row 10, in the middle of the 20 x
    // 20 face.
    const uint32_t centre = bits->pixels[10 * bits->stride + 10];
    EXPECT_EQ(centre & 0xFFFFFFu, 0x0000FFu);

    // Switching the overlay off does not remove a tint already applied; setting the face's path
    // again brings in an untinted image.
    button->SetBoolProperty(OnOffButton::kDrawColorOverlay, false);
    EXPECT_TRUE(button->GetCurrentImage()->IsTinted());
    button->SetStringProperty(OnOffButton::kOffBits, kOff);
    face = button->GetCurrentImage();
    EXPECT_FALSE(face->IsTinted());
    EXPECT_NE(face->GetBits(1.0f)->pixels[10 * bits->stride + 10] & 0xFFFFFFu, 0x0000FFu)
        << "the archive's bitmap was never coloured";
}

TEST_F(OnOffButtons, TheCaptionIsCentredInTheColourOfTheValueAndThePress)
{
    std::unique_ptr<Switch> button = Make(false);
    button->SetBounds(10, 10, 60, 20);
    button->SetCaption("Link");
    button->SetCaptionColors(0xFF00FF00u, 0xFFFF0000u);
    const Rect client(0, 59, 0, 19);
    const TestSupport::WindowPixels off(*button);
    const Rect ink = off.InkBounds(0xFF000000u, client);
    ASSERT_FALSE(ink.IsEmpty());
    // In a client area from 0 to 59, the ends of a centred span add up to 59, for example 20 and
    // 39. Comparing the sum avoids halving, so a tolerance of 2 allows the centre to be one pixel
    // off.
    EXPECT_LE(std::abs((ink.x1 + ink.x2) - 59), 2) << "centred across";
    EXPECT_LE(std::abs((ink.y1 + ink.y2) - 19), 4) << "centred down";
    // Some pixel must reach full brightness, because the loop below reads the colour from such
    // pixels only.
    EXPECT_EQ(off.Brightest(ink), 255u);
    struct Case {
        bool value;
        bool inverted;
        bool pressed;
        uint32_t shown;
    };
    // The value itself picks the colour, whatever "Inverted" shows.
    button->SetCheckedUIntProperty(OnOffButton::kCaptionColorOn, 0xFF0000FFu);
    // The on colour is blue by now, no longer the green set at first, and setting the property
    // covers the pressed state as well.
    const Case cases[] = {
        {false, false, false, 0xFF0000u},
        {true, false, false, 0x0000FFu},
        {true, true, false, 0x0000FFu},
        {true, false, true, 0x0000FFu},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << c.inverted << c.pressed);
        link.SetValue(c.value);
        button->SetBoolProperty(OnOffButton::kInverted, c.inverted);
        button->SetPressed(c.pressed);
        const TestSupport::WindowPixels pixels(*button);
        // Edge pixels blend with the background, so only fully bright ones count. If there are
        // none this stays 0, which matches no row and fails the check.
        uint32_t strongest = 0;
        for (int32_t y = ink.y1; y <= ink.y2; ++y)
            for (int32_t x = ink.x1; x <= ink.x2; ++x)
                if (pixels.Brightest(Rect(x, x, y, y)) == 255u)
                    strongest = pixels.Rgb(x, y);
        EXPECT_EQ(strongest, c.shown);
    }
}

TEST_F(OnOffButtons, TheAccessibleTextIsTheCaptionElseTheName)
{
    std::unique_ptr<Switch> button = Make();
    // No caption is set yet, so the label falls back to the window name given in Make.
    EXPECT_EQ(button->GetAccessibleLabel(), String("Link"));
    button->SetCaption("Bypass");
    EXPECT_EQ(button->GetCaption(), String("Bypass"));
    EXPECT_EQ(button->GetAccessibleLabel(), String("Bypass"));
}

}  // namespace
}  // namespace UI
