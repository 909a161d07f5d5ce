/*
 * Tests a horizontal or vertical slider, alone and inside the group that adds labels, a readout
 * and a unit text to it. A fixture builds a frame on a canvas with known colours and fonts; the
 * tests then set properties, a bound parameter or pointer input and compare rectangles, texts,
 * colours and painted pixels with numbers worked out by hand. Rectangles are written x1, x2, y1,
 * y2 with both ends included, so a bar from 7 to 6 is empty. The group puts its texts into its own
 * parent, beside itself, so their bounds are in that parent's coordinates.
 */
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "QxBase/Util/Clipboard.h"
#include "QxBase/Util/LibraryModule.h"
#include "QxBase/Util/ResourceArchive.h"
#include "controller/ParamTypes.h"
#include "platform/system/Clipboard.h"
#include "tests/ui/controls/InlineEntrySupport.h"
#include "tests/ui/core/WindowTestSupport.h"
#include "ui/canvas/Canvas.h"
#include "ui/styled/EditorTypes.h"
#include "ui/styled/ProductControlFactories.h"
#include "ui/styled/ProductWindowTypes.h"
#include "ui/canvas/WindowFactory.h"
#include "ui/canvas/DefaultFont.h"
#include "ui/controls/Menu.h"
#include "ui/controls/Text.h"
#include "ui/core/Frame.h"
#include "ui/core/FrameFocus.h"
#include "ui/core/FrameInput.h"
#include "ui/core/WindowDesignInterface.h"
#include "ui/graphics/Font.h"
#include "ui/graphics/Image.h"
#include "ui/graphics/MemoryDrawContext.h"
#include "ui/palette/Palette.h"
#include "ui/platform/DIBSection.h"
#include "ui/proper/CorvelProperMenu.h"
#include "ui/styled/PelluxSlider.h"

namespace UI {
namespace {

// The six colours differ from each other, so a comparison that passes also tells which palette
// entry was used. They are opaque because At() forces the alpha byte to 0xFF before a pixel is
// compared.
constexpr uint32_t kBase = 0xFFEBEBEBu;
constexpr uint32_t kBand = 0xFF09B2DEu;
constexpr uint32_t kGrey = 0xFF313A42u;
constexpr uint32_t kInactive = 0xFF52585Du;
constexpr uint32_t kLabel = 0xFF566068u;
constexpr uint32_t kReadout = 0xFFF0E0D0u;
constexpr uint32_t kControl = 8;
constexpr uint32_t kShift = 16;

// What a layout names for the slider's colours, and what the group's texts read.
std::shared_ptr<Palette> TestPalette()
{
    auto palette = std::make_shared<Palette>();
    palette->SetColor("BaseColor", kBase);
    palette->SetColor("Band1Color", kBand);
    palette->SetColor("DialogGreyButtons", kGrey);
    palette->SetColor("BandViewInactiveButtonColor", kInactive);
    palette->SetColor("SliderLabelColor", kLabel);
    palette->SetColor("SliderReadoutColor", kReadout);
    return palette;
}

// Each test gets a fresh frame, root and palette, while the opened archive and the static keep are
// shared by the suite. The inline entry test at the end builds its own frame instead.
struct PelluxSliders : ::testing::Test {
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(
            Util::ResourceArchive::Instance().Open(Util::LibraryModule(), Util::ResourceArchive::kEmbeddedName));
    }

    // root holds a pointer to f.frame, so f is declared first and outlives it.
    TestSupport::FrameOnCanvas f;
    std::unique_ptr<Window> root;

    PelluxSliders()
    {
        // Palette and fonts are in place before the first window exists: sliders look up their
        // colours by entry name and the texts are measured with these fonts.
        f.canvas.SetPalette(TestPalette());
        f.canvas.CreateFont(DEFAULTFONT_NORMAL, FontDescription("Arial", 12.0f));
        f.canvas.CreateFont(DEFAULTFONT_LARGE, FontDescription("Arial", 12.0f));
        root = std::make_unique<Window>(&f.frame, nullptr, "Root");
        root->SetBounds(0, 0, 400, 300);
        // The right-click test leaves 72.5 on the clipboard and expects no number there when it
        // starts, so each fixture begins by emptying it.
        Win::OpenClipboard(this);
        Win::EmptyClipboard();
        Win::CloseClipboard();
    }
    ~PelluxSliders() override { root.reset(); }

    // The slider stands at (20, 20) in the root, but its rectangles and Painted() work in its own
    // coordinates, so the expected numbers leave that offset out. The returned pointer is a local
    // of the test and so goes before the root.
    std::unique_ptr<PelluxSlider> MakeSlider(int orientation, int32_t w, int32_t h)
    {
        auto slider = std::make_unique<PelluxSlider>(&f.frame, root.get(), "Slider", orientation);
        slider->SetBounds(20, 20, w, h);
        return slider;
    }
    // The window name stays "Width" whatever label is passed, and names such as "WidthSlider" and
    // "Width Label" are built from it. The group keeps the address of param, which may be null;
    // declare a parameter before the group so that it outlives it.
    std::unique_ptr<PelluxSliderGroup> MakeGroup(Controller::FloatParam* param, int orientation,
                                                 const char* label = "Width")
    {
        return std::make_unique<PelluxSliderGroup>(&f.frame, root.get(), "Width", label, orientation, param);
    }

    // The window painted alone on transparent black.
    static std::shared_ptr<Native::DIBSection> Painted(Window& window)
    {
        // The buffer has the window's size at scale 1 and is cleared first, so a pixel's place
        // equals the window's own coordinate and what the window leaves unpainted stays 0.
        auto dc = std::make_shared<OffscreenMemoryDrawContext>("Slider");
        dc->Resize(Size(window.GetWidth(), window.GetHeight()), 1);
        dc->Clear();
        window.Paint(*dc);
        // Holds the context past the return, until the next call replaces it. Compare the pixels
        // of one painting before making the next.
        keep = dc;
        return dc->GetDIBSection();
    }
    // The stride counts pixels here, not bytes. Setting the alpha byte lets a pixel be compared
    // with the opaque constants, but it also makes an unpainted pixel read as 0xFF000000.
    static uint32_t At(const Native::DIBSection& s, int32_t x, int32_t y)
    {
        return s.pixels[y * s.stride + x] | 0xFF000000u;
    }
    static String Readout(const SliderGroup& group) { return group.GetSlider()->GetReadout()->GetText(); }
    // Items that are not texts are skipped, so an index in this list matches one in GetItems() as
    // long as the menu holds nothing but texts. The right-click test relies on that.
    static std::vector<String> MenuTexts(const Menu& menu)
    {
        std::vector<String> texts;
        for (const Menu::Item& item : menu.GetItems()) {
            if (auto* text = dynamic_cast<Text*>(item.window.get()))
                texts.push_back(text->GetText());
        }
        return texts;
    }
    static inline std::shared_ptr<OffscreenMemoryDrawContext> keep;
};

// A position is a number of pixels of travel. Horizontally the dot starts at 4 + position and the
// fill ends at 6 + position: at 40 that is 44 and 46. Vertically the dot's top is 163 - position,
// so 13 at 150. The image starts 6 pixels before the dot both ways, which gives 44 - 6 = 38 and 13
// - 6 = 7.
TEST_F(PelluxSliders, TrackFillDotAndImageStandWhereTheHandleIs)
{
    struct Case {
        int orientation;
        int32_t w, h;
        unsigned int position;
        Rect track, fill, dot;
        Point image;
    };
    const Case cases[] = {
        // Vertical 24 x 175 without a fill origin: the fill reaches down to the track's end.
        {1, 24, 175, 0, Rect(8, 14, 4, 164), Rect(8, 14, 163, 169), Rect(7, 13, 163, 169), Point(1, 157)},
        {1, 24, 175, 150, Rect(8, 14, 4, 164), Rect(8, 14, 13, 169), Rect(7, 13, 13, 19), Point(1, 7)},
        // Horizontal 100 x 18: at pixel 0 the fill bar is empty.
        {0, 100, 18, 0, Rect(7, 92, 5, 11), Rect(7, 6, 5, 11), Rect(4, 10, 4, 10), Point(-2, -2)},
        {0, 100, 18, 40, Rect(7, 92, 5, 11), Rect(7, 46, 5, 11), Rect(44, 50, 4, 10), Point(38, -2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " at " << c.position);
        auto slider = MakeSlider(c.orientation, c.w, c.h);
        slider->SetPosition(c.position);
        // Stops the test if the slider did not take the position, since the rectangles below are
        // worked out from it.
        ASSERT_EQ(slider->GetPosition(), c.position);
        EXPECT_EQ(slider->GetTrackBar(), c.track);
        EXPECT_EQ(slider->GetFillBar(), c.fill);
        EXPECT_EQ(slider->GetHandleDot(), c.dot);
        EXPECT_EQ(slider->GetImageOrigin(), c.image);

        const auto pixels = Painted(*slider);
        const Rect& dot = c.dot;
        EXPECT_EQ(At(*pixels, (dot.x1 + dot.x2) / 2, (dot.y1 + dot.y2) / 2), kBase) << "the dot";
        if (c.orientation == 1) {
            // Row 34 is bare track while the handle is far below it. At position 150 the dot
            // starts at row 13 and the fill already covers row 34. Column 11 is the middle of the
            // bar from 8 to 14.
            if (c.position < 100) {
                EXPECT_EQ(At(*pixels, 11, 4 + 30), kGrey) << "the track above the handle";
            }
            // At position 0 the fill begins at row 163, so row 150 still shows the track and is
            // not compared.
            if (c.position > 20) {
                EXPECT_EQ(At(*pixels, 11, 150), kBase) << "the fill below it";
            }
        } else {
            // Column 85 lies past the dot in both horizontal cases, as the dot ends at 50 at the
            // furthest, and before the track's end at 92.
            EXPECT_EQ(At(*pixels, 85, 8), kGrey) << "the track right of the handle";
            if (c.position > 20) {
                EXPECT_EQ(At(*pixels, 20, 8), kBase) << "the fill left of it";
            }
        }
    }
}

// Horizontally the origin is a position: 40 stands for pixel 7 + 40 = 47. With the handle at 60
// the bar runs from 47 to 66, with the handle at 20 from 27 to 46. It stops one pixel short of the
// origin on the lower side, so the two sides meet without overlapping.
TEST_F(PelluxSliders, AFillOriginPutsTheBarBetweenItAndTheDotOnEitherSide)
{
    struct Case {
        int orientation;
        unsigned int origin, position;
        Rect fill;
    };
    // The vertical rows follow the same rule with origin row 87. A dot top at 13 gives a bar from
    // 13 to 86; a dot top at 153 gives one from 87 to 152, ending one row above the dot.
    const Case cases[] = {
        {0, 40, 60, Rect(47, 66, 5, 11)},
        {0, 40, 20, Rect(27, 46, 5, 11)},
        // Vertical: the origin is a row; the dot's top is 175 - 12 - position.
        {1, 87, 150, Rect(8, 14, 13, 86)},
        {1, 87, 10, Rect(8, 14, 87, 152)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.origin << " to " << c.position);
        auto slider = c.orientation == 0 ? MakeSlider(0, 100, 18) : MakeSlider(1, 24, 175);
        slider->fillOrigin = c.origin;
        slider->SetPosition(c.position);
        EXPECT_EQ(slider->GetFillBar(), c.fill);
    }
}

// Image 1 is the vertical picture for the enabled state and image 3 the one for the disabled
// state. A slider disabled on its own changes colours and picture but keeps its alpha; the dimming
// seen in a disabled group is set by the group.
TEST_F(PelluxSliders, DisabledShowsTrackColourFillInactiveDotLabelColourReadoutAndInactiveImage)
{
    auto slider = MakeSlider(1, 24, 175);
    slider->SetPosition(100);
    Text& readout = *slider->GetReadout();
    EXPECT_EQ(readout.GetUIntProperty("Color"), kReadout);
    EXPECT_EQ(slider->GetCurrentImage(), slider->GetImage(1));

    slider->SetEnabled(false);
    EXPECT_EQ(slider->GetSubtreeAlpha(), 255) << "no dimming of its own";
    EXPECT_EQ(readout.GetUIntProperty("Color"), kLabel);
    ASSERT_NE(slider->GetCurrentImage(), nullptr);
    EXPECT_EQ(slider->GetCurrentImage(), slider->GetImage(3));
    EXPECT_EQ(slider->GetCurrentImage()->GetName(), String("UI/png/slider_parentheses_vertical_disabled.png"));
    const auto pixels = Painted(*slider);
    const Rect dot = slider->GetHandleDot();
    EXPECT_EQ(At(*pixels, (dot.x1 + dot.x2) / 2, (dot.y1 + dot.y2) / 2), kInactive);
    // At position 100 the dot's top is at row 63, so row 150 is well inside the fill bar.
    EXPECT_EQ(At(*pixels, 11, 150), kGrey) << "the fill bar in the track's colour";

    // A press on its readout does nothing while disabled.
    int pressed = 0;
    slider->GetReadoutPressedSignal().Connect(*slider, [&pressed] { ++pressed; });
    slider->ReadoutPress();
    EXPECT_EQ(pressed, 0);
    EXPECT_EQ(slider->GetPosition(), 100u);
    EXPECT_EQ(f.frame.GetInput().GetCaptureWindow(), nullptr);

    // Turned on again, the slider has to go back to its enabled colours; one left over from the
    // disabled state would show in the readout or the handle.
    slider->SetEnabled(true);
    EXPECT_EQ(readout.GetUIntProperty("Color"), kReadout);
    EXPECT_EQ(slider->GetHandleColor(), kBase);
}

// Even a horizontal slider holds four loaded images, the vertical ones at 1 and 3, so a change of
// the overlay has to reach the ones not on show as well.
TEST_F(PelluxSliders, TheOverlayTintsAllFourImagesAndUnsetLoadsThemAsStored)
{
    auto slider = MakeSlider(0, 100, 18);
    for (int i = 0; i < 4; ++i) {
        ASSERT_NE(slider->GetImage(i), nullptr) << i;
        EXPECT_EQ(slider->GetImage(i)->GetSize1x(), Size(21, 21));
        EXPECT_FALSE(slider->GetImage(i)->IsTinted());
        EXPECT_NE(slider->GetImage(i)->GetBits(2.0f), nullptr) << "with its @2x variant";
    }
    slider->SetCheckedUIntProperty(PelluxSlider::kHandleColorOverlay, checked_value<unsigned int>(0xFFFF0000u));
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(slider->GetImage(i)->IsTinted()) << i;
        EXPECT_EQ(slider->GetImage(i)->GetTintColor(), 0xFFFF0000u);
    }
    // A new image takes the overlay too.
    slider->SetStringProperty(PelluxSlider::kParenthesesVertical, "UI/png/slider_parentheses_horizontal.png");
    EXPECT_TRUE(slider->GetImage(1)->IsTinted());
    // A default-built checked value holds nothing. It takes the tint off the four images,
    // including the one replaced above.
    slider->SetCheckedUIntProperty(PelluxSlider::kHandleColorOverlay, checked_value<unsigned int>());
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(slider->GetImage(i)->IsTinted()) << i;

    // A missing file leaves the picture out.
    slider->SetStringProperty(PelluxSlider::kParenthesesHorizontal, "UI/png/no_such_parentheses.png");
    // A horizontal slider shows the horizontal picture, so without that file it has no current
    // image, and painting has to cope with the null.
    EXPECT_EQ(slider->GetCurrentImage(), nullptr);
    const auto pixels = Painted(*slider);
    // At position 0 the dot covers 4 to 10 in both directions, so (7, 7) is its centre.
    EXPECT_EQ(At(*pixels, 7, 7), kBase) << "the dot still drawn";
}

// A palette id takes precedence over a colour set directly: after the explicit green the handle
// still has the entry's colour. Handle and fill share one id, yet they part ways on an unknown
// name, where the handle becomes 0 and the fill bar falls back on its default.
TEST_F(PelluxSliders, ColoursComeFromTheNamedEntriesAndFollowAnEditedPalette)
{
    auto slider = MakeSlider(0, 100, 18);
    slider->SetPosition(50);
    slider->SetStringProperty(PelluxSlider::kFillColorPaletteId, "Band1Color");
    EXPECT_EQ(slider->GetHandleColor(), kBand);
    EXPECT_EQ(slider->GetFillBarColor(), kBand);
    slider->SetUIntProperty(PelluxSlider::kFillColor, 0xFF00FF00u);
    EXPECT_EQ(slider->GetHandleColor(), kBand) << "the palette entry wins again";

    // Entries the palette lacks: the dot is 0, track and fill the defaults.
    slider->SetStringProperty(PelluxSlider::kFillColorPaletteId, "NoSuchColor");
    slider->SetStringProperty(PelluxSlider::kTrackColorPaletteId, "NoSuchColor");
    EXPECT_EQ(slider->GetHandleColor(), 0u);
    EXPECT_EQ(slider->GetFillBarColor(), kBase);
    EXPECT_EQ(slider->GetTrackColor(), kGrey);

    // An edited palette reaches the fill bar and the track as it reaches the dot.
    slider->SetStringProperty(PelluxSlider::kFillColorPaletteId, "Band1Color");
    slider->SetStringProperty(PelluxSlider::kTrackColorPaletteId, "DialogGreyButtons");
    // Editing the entries is one step and UpdatePaletteColors() the next, which passes the new
    // values on. The painted pixels then show whether fill and track took them.
    f.canvas.GetPalette()->SetColor("Band1Color", 0xFF102030u);
    f.canvas.GetPalette()->SetColor("DialogGreyButtons", 0xFF405060u);
    f.canvas.UpdatePaletteColors();
    const auto pixels = Painted(*slider);
    // At position 50 the dot covers 54 to 60, so 57 is its middle. Column 30 lies in the fill from
    // 7 to 56 and column 85 in the bare track.
    EXPECT_EQ(At(*pixels, 57, 7), 0xFF102030u) << "the dot";
    EXPECT_EQ(At(*pixels, 30, 8), 0xFF102030u) << "the fill";
    EXPECT_EQ(At(*pixels, 85, 8), 0xFF405060u) << "the track";
}

// The readout is a sibling of the group, not its child. Its bounds are therefore in the root's
// coordinates, and it does not move along by itself when the group changes parent.
TEST_F(PelluxSliders, TheReadoutStandsBesideTheGroupAndFollowsItToAnotherParent)
{
    Controller::FloatParamMemory param(50.0f, {0.0f, 100.0f});
    auto group = MakeGroup(&param, 1, "Band 1\nWidth");
    group->SetBounds(49, 40, 24, 175);
    PelluxSlider& slider = *group->GetPelluxSlider();
    Text& readout = *slider.GetReadout();
    EXPECT_EQ(slider.GetName(), String("WidthSlider"));
    EXPECT_EQ(slider.GetParent(), group.get());
    EXPECT_EQ(readout.GetParent(), root.get());
    EXPECT_EQ(readout.GetName(), String("WidthSlider Readout Text"));
    // Left alignment: its left edge at the slider's right edge plus the readout offset (5); its
    // bottom two rows above the slider's bottom.
    EXPECT_EQ(readout.GetBounds().x1, 49 + 24 + 5);
    // The slider's last row is 40 + 174 = 214, so the readout ends at row 212.
    EXPECT_EQ(readout.GetBounds().y2, 40 + 174 - 2);
    // The alignment decides which edge stands at 49 + 24 + 5 = 78. With Right the text fills the
    // columns up to 77 and ends just before that line.
    slider.SetTypedProperty(Slider::kReadoutHorizontalAlignment, HAlignment::Right);
    slider.PlaceReadoutVertical();
    EXPECT_EQ(readout.GetBounds().x2, 49 + 24 + 5 - 1);

    Window other(&f.frame, root.get(), "Other");
    other.SetBounds(200, 10, 150, 250);
    // Just the group is moved here; its four texts have to follow by the group's own doing.
    Window::SetParent(group.get(), &other);
    EXPECT_EQ(readout.GetParent(), &other);
    EXPECT_EQ(group->GetLabelWindow()->GetParent(), &other);
    EXPECT_EQ(group->GetUnitLabel()->GetParent(), &other);
    ASSERT_NE(group->GetSecondLabel(), nullptr);
    EXPECT_EQ(group->GetSecondLabel()->GetParent(), &other) << "the second line goes along";
    // Position plus width is the column after the text: 200 + 78 = 278, the same right alignment
    // as before, shifted by the new parent's left edge.
    EXPECT_EQ(readout.GetFramePosition().x + readout.GetWidth(), 200 + 49 + 24 + 5) << "placed there again";
    // The group goes now because other, declared after it, would otherwise be destroyed first with
    // the group still inside.
    group.reset();
    EXPECT_TRUE(other.GetChildren().empty()) << "the labels and the readout went with the group";
}

// What stands before the line feed goes to the label and the rest to a second label, which exists
// while the text has a line feed. An empty rest still makes that second label, but its text is
// null, not an empty string.
TEST_F(PelluxSliders, TheLabelSplitsAtTheFirstLineFeed)
{
    Controller::FloatParamMemory param(0.5f, {0.0f, 1.0f});
    struct Case {
        int orientation;
        const char* label;
        const char* first;
        std::optional<const char*> second;  // nothing: no second label; null: a null text
    };
    const Case cases[] = {
        {1, "Band 1\nWidth", "Band 1", "Width"},
        {0, "Band 1\nWidth", "Band 1", "Width"},
        {1, "Width", "Width", std::nullopt},
        {0, "Band 1\n", "Band 1", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        auto group = MakeGroup(&param, c.orientation);
        group->SetBounds(49, 40, c.orientation == 1 ? 24 : 100, c.orientation == 1 ? 175 : 18);
        // The label is set through the property rather than the constructor, so the split is
        // checked on a group that already stands with the single line "Width".
        group->SetStringProperty(PelluxSliderGroup::kLabel, c.label);
        Text& label = *group->GetLabelWindow();
        EXPECT_EQ(label.GetName(), String("Width Label"));
        EXPECT_EQ(label.GetText(), String(c.first));
        Text* const second = group->GetSecondLabel();
        // This tests the optional, not the pointer in it. An empty optional means no second label;
        // one that holds a null pointer goes on to the check for a null text.
        if (!c.second) {
            EXPECT_EQ(second, nullptr);
            continue;
        }
        ASSERT_NE(second, nullptr);
        EXPECT_EQ(second->GetName(), String("Width Second Label"));
        if (*c.second == nullptr) {
            EXPECT_TRUE(second->GetText().IsNull());
        } else {
            EXPECT_EQ(second->GetText(), String(*c.second));
        }
        // A newly made second label is disabled. Switching the group off and on again enables it,
        // as the test of the disabled group shows.
        EXPECT_FALSE(second->IsEnabled());
        if (c.orientation == 1) {
            EXPECT_EQ(second->GetBounds().y1, label.GetBounds().y2) << "right below the label";
        } else {
            EXPECT_EQ(second->GetBounds().y1, 40 + 9) << "from the group's middle line";
        }
        EXPECT_EQ(second->GetBounds().x1, label.GetBounds().x1);

        // A text without a line feed drops the second label, so second must not be used from here
        // on. The first label remains the same window.
        group->SetStringProperty(PelluxSliderGroup::kLabel, "One line");
        EXPECT_EQ(group->GetSecondLabel(), nullptr);
        EXPECT_EQ(label.GetText(), String("One line"));
    }
}

// The label's x offset counts from the group's middle when vertical, 49 + 12 + 13 = 74, and from
// its left edge when horizontal, 100 - 60 = 40. Vertically the y offset places the label's middle,
// counted from the group's top: 40 - 10 = 30.
TEST_F(PelluxSliders, TheLabelsStandWhereTheOffsetsPutThem)
{
    Controller::FloatParamMemory param(0.5f, {0.0f, 1.0f});
    auto vertical = MakeGroup(&param, 1);
    vertical->SetBounds(49, 40, 24, 175);
    vertical->SetIntProperty(SliderGroup::kLabelXOffset, 13);
    vertical->SetIntProperty(SliderGroup::kLabelYOffset, -10);
    Text& label = *vertical->GetLabelWindow();
    EXPECT_EQ(label.GetBounds().x1, 74) << "49 + 24 / 2 + 13: the left edge, not the centre";
    EXPECT_EQ(label.GetBounds().y1 + label.GetHeight() / 2, 30);
    vertical->SetStringProperty(PelluxSliderGroup::kUnits, "%");
    const Text& readout = *vertical->GetSlider()->GetReadout();
    EXPECT_EQ(vertical->GetUnitLabel()->GetBounds().x1, readout.GetBounds().x2 + 1);
    // The group's last row is 214, so the unit stands directly below the group.
    EXPECT_EQ(vertical->GetUnitLabel()->GetBounds().y1, 40 + 175);

    auto horizontal = MakeGroup(&param, 0);
    horizontal->SetBounds(100, 200, 100, 18);
    horizontal->SetIntProperty(SliderGroup::kLabelXOffset, -60);
    horizontal->SetStringProperty(PelluxSliderGroup::kUnits, "dB");
    const Text& hLabel = *horizontal->GetLabelWindow();
    EXPECT_EQ(hLabel.GetBounds().x1, 40);
    EXPECT_EQ(hLabel.GetBounds().y1, 200 + 9 - hLabel.GetHeight() / 2);
    const Text& unit = *horizontal->GetUnitLabel();
    const Text& hReadout = *horizontal->GetSlider()->GetReadout();
    EXPECT_EQ(unit.GetBounds().x1, hReadout.GetBounds().x2 + 1);
    // A longer readout pushes the unit along.
    horizontal->SetUIntProperty(PelluxSliderGroup::kNumDecimalPlaces, 3);
    // Three decimals turn the value into 0.500. The expected place is taken from the readout's new
    // bounds, so a unit left where it was would fail.
    EXPECT_EQ(unit.GetBounds().x1, hReadout.GetBounds().x2 + 1);
}

// The ends are those of the parameter's range, 0 and 100. The last row returns to 0 from 50, so
// the decimals are seen to come back and to go again.
TEST_F(PelluxSliders, IgnoringDecimalsAtTheEndsReadsWholeNumbersThere)
{
    Controller::FloatParamMemory param(0.0f, {0.0f, 100.0f});
    auto group = MakeGroup(&param, 1);
    group->SetBounds(49, 40, 24, 175);
    group->SetUIntProperty(PelluxSliderGroup::kNumDecimalPlaces, 1);
    EXPECT_EQ(Readout(*group), String("0.0"));
    group->SetBoolProperty(PelluxSliderGroup::kIgnoreDecimalsAtEnds, true);
    const struct {
        float value;
        const char* text;
    } cases[] = {{0.0f, "0"}, {100.0f, "100"}, {50.0f, "50.0"}, {0.0f, "0"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        param.SetValue(c.value);
        EXPECT_EQ(Readout(*group), String(c.text));
    }
}

// Without a delta the step is 10, divided by ten for each decimal place: 10 with none, 1 with one.
// A delta replaces that; Control makes the step a tenth and Shift ten times as large, so 5 becomes
// 0.5 or 50.
TEST_F(PelluxSliders, TheWheelStepsByTheDeltaOrTheDecimalsUnlessRefusedOrDisabled)
{
    Controller::FloatParamMemory param(50.0f, {0.0f, 100.0f});
    auto group = MakeGroup(&param, 0);
    group->SetBounds(10, 10, 100, 18);
    struct Case {
        unsigned int decimals;
        float delta;
        uint32_t modifiers;
        float step;
    };
    // The rows share one group and their order matters. The last one sets the delta to 0 after 5
    // and still expects a step of 5, so a 0 does not take an earlier delta away.
    const Case cases[] = {
        {0, 0.0f, 0, 10.0f},       {1, 0.0f, 0, 1.0f},       {1, 5.0f, 0, 5.0f},
        {1, 5.0f, kControl, 0.5f}, {1, 5.0f, kShift, 50.0f}, {1, 0.0f, 0, 5.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.decimals << " decimals, delta " << c.delta << ", flags " << c.modifiers);
        group->SetUIntProperty(PelluxSliderGroup::kNumDecimalPlaces, c.decimals);
        group->SetFloatProperty(PelluxSliderGroup::kMouseWheelScrollDelta, c.delta);
        // Starting from 30 leaves room for the largest step: 30 + 50 = 80 is still inside the
        // range.
        param.SetValue(30.0f);
        // 120 is one notch of the wheel, and the true result says that the group has used it.
        EXPECT_TRUE(group->OnMouseWheelDelta(Point(5, 5), 120, c.modifiers));
        EXPECT_FLOAT_EQ(param.GetValue(), 30.0f + c.step);
    }

    param.SetValue(30.0f);
    group->SetBoolProperty(PelluxSliderGroup::kRefuseMouseWheels, true);
    EXPECT_FALSE(group->OnMouseWheelDelta(Point(5, 5), 120, 0));
    group->SetBoolProperty(PelluxSliderGroup::kRefuseMouseWheels, false);
    group->SetEnabled(false);
    EXPECT_FALSE(group->OnMouseWheelDelta(Point(5, 5), 120, 0));
    EXPECT_EQ(param.GetValue(), 30.0f);
}

// The menu's items depend on the clipboard at the moment it opens: Edit is item 1 at first and
// item 2 once Paste stands before it. The clipboard keeps its number after the paste, so Edit is
// still item 2 further down.
TEST_F(PelluxSliders, ARightClickOnTheHandleOffersCopyPasteWhenItCanAndEdit)
{
    Controller::FloatParamMemory param(50.0f, {0.0f, 100.0f});
    auto group = MakeGroup(&param, 0);
    group->SetBounds(150, 100, 100, 18);
    Menu& menu = *group->GetContextMenu();
    EXPECT_EQ(menu.GetName(), String("PelluxSlider Context Menu"));
    // The family's palette-coloured menu, not the plain one.
    EXPECT_NE(dynamic_cast<CorvelProperMenu*>(&menu), nullptr);
    EXPECT_EQ(menu.GetParent(), nullptr);
    const Rect handle = group->GetSlider()->GetHandleRect();
    Point onHandle((handle.x1 + handle.x2) / 2, 8);

    // Away from the handle and outside the label's box at the group's corner: nothing.
    const int32_t labelWidth = group->GetLabelWindow()->GetWidth();
    EXPECT_FALSE(group->OnRightDown(Point(std::max(labelWidth + 2, handle.x2 + 5), 8), 0));
    EXPECT_FALSE(menu.IsVisible());

    EXPECT_TRUE(group->OnRightDown(onHandle, 0));
    ASSERT_TRUE(menu.IsVisible());
    EXPECT_EQ(MenuTexts(menu), (std::vector<String>{"Copy", "Edit"})) << "the clipboard holds no number";
    // Emitting the item's signal stands for choosing the item with the mouse.
    menu.GetItems()[0].chosen->Emit();
    EXPECT_FALSE(menu.IsVisible());
    // Five decimals are copied although the readout shows none, so a copy keeps more of the value
    // than is on display.
    EXPECT_EQ(Util::GetClipboardText(nullptr, 1000), String("50.00000"));

    // A number as text: "Paste" sets it as one change.
    Util::SetClipboard(nullptr, std::nullopt, {}, String("72.5"));
    std::vector<String> undo;
    group->SetStringProperty("UndoPrefix", "Width");
    group->GetUndoTextSignal().Connect(*group, [&undo](String& text) { undo.push_back(text); });
    EXPECT_TRUE(group->OnRightDown(onHandle, 0));
    ASSERT_EQ(MenuTexts(menu), (std::vector<String>{"Copy", "Paste", "Edit"}));
    menu.GetItems()[1].chosen->Emit();
    EXPECT_FALSE(menu.IsVisible());
    EXPECT_EQ(param.GetValue(), 72.5f);
    EXPECT_EQ(undo.size(), 1u);
    EXPECT_EQ(group->GetRememberedValue(), 50.0f) << "the value before the paste";

    // "Edit" closes the menu and asks for the inline entry; the handle moved with the paste.
    const Rect moved = group->GetSlider()->GetHandleRect();
    onHandle = Point((moved.x1 + moved.x2) / 2, 8);
    int edits = 0;
    group->GetEditRequestedSignal().Connect(*group, [&edits] { ++edits; });
    // With inline editing off, Edit is left with the signal alone and no entry opens in this
    // fixture's frame.
    group->GetSlider()->inlineEditingEnabled = false;
    EXPECT_TRUE(group->OnRightDown(onHandle, 0));
    menu.GetItems()[2].chosen->Emit();
    EXPECT_FALSE(menu.IsVisible());
    EXPECT_EQ(edits, 1);

    // While something holds the mouse the press is taken and nothing opens.
    f.frame.SetMouseCapture(root.get());
    EXPECT_TRUE(group->OnRightDown(onHandle, 0));
    EXPECT_FALSE(menu.IsVisible());
    // The window that took the mouse gives it back before the group and the root are destroyed.
    f.frame.ReleaseMouseCapture(root.get());
}

// The bar's own middle is (4 + 164) / 2 = 84. The origin starts out as a value that is turned into
// a place on the slider, so it can differ from 84 by a few rows, hence the tolerance of 3.
TEST_F(PelluxSliders, FillFromCenterRunsFromTheTracksMiddleToTheHandle)
{
    Controller::FloatParamMemory param(100.0f, {0.0f, 100.0f});
    auto group = MakeGroup(&param, 1);
    group->SetBounds(49, 40, 24, 175);
    PelluxSlider& slider = *group->GetPelluxSlider();
    const Rect track = slider.GetTrackBar();
    const int32_t middle = (track.y1 + track.y2) / 2;
    EXPECT_EQ(slider.GetFillBar().y2, 169) << "off: from the bottom";

    group->SetBoolProperty(PelluxSliderGroup::kFillFromCenter, true);
    ASSERT_TRUE(group->GetFillOriginValue().has_value());
    Rect fill = slider.GetFillBar();
    EXPECT_EQ(fill.y1, slider.GetHandleDot().y1) << "up to the handle at the top";
    EXPECT_NEAR(fill.y2, middle, 3);
    param.SetValue(0.0f);
    fill = slider.GetFillBar();
    EXPECT_NEAR(fill.y1, middle, 3) << "down from the middle";
    // Below the middle the bar ends one row above the dot, while above the middle it includes the
    // dot's top row.
    EXPECT_EQ(fill.y2, slider.GetHandleDot().y1 - 1);

    group->SetBoolProperty(PelluxSliderGroup::kFillFromCenter, false);
    // Switching off clears the origin in both places, the value in the group and the position in
    // the slider, and the bar reaches row 169 again.
    EXPECT_FALSE(group->GetFillOriginValue().has_value());
    EXPECT_FALSE(slider.fillOrigin.IsValid());
    EXPECT_EQ(slider.GetFillBar().y2, 169);
}

// A group can be made by its layout type, by the product's creator or by its constructor. The
// three have to agree on 100 by 18, turned round to 18 by 100 when vertical.
TEST_F(PelluxSliders, MadeByItsLayoutTypeOrInCodeTheGroupHasItsSize)
{
    RegisterProductWindowTypes(f.canvas.GetWindowFactory());
    Quendle::DesignInterface* made =
        f.canvas.GetWindowFactory().CreateWindow("PelluxSliderGroup", &f.frame, root->GetDesignInterface(), "Band");
    ASSERT_NE(made, nullptr);
    auto* group = dynamic_cast<PelluxSliderGroup*>(made->GetWindow());
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->GetWidth(), 100);
    EXPECT_EQ(group->GetHeight(), 18);
    // The group reports "SliderGroup", not the name it is registered and created under.
    EXPECT_EQ(group->GetTypeName(), String("SliderGroup"));
    EXPECT_EQ(group->GetLabelText(), String(""));
    EXPECT_EQ(group->GetUIntProperty(SliderGroup::kInlineEditPrecision), 5u);
    EXPECT_NE(dynamic_cast<PelluxSlider*>(group->GetSlider()), nullptr);
    delete group;

    // The product's slider-group creator passes the label and the orientation through.
    RegisterEditorTypes();
    Controller::FloatParamMemory param(0.25f, {0.0f, 1.0f});
    // Held by the base type; the cast below shows that the creator made the product's own class.
    std::unique_ptr<SliderGroupBase> fromCreator(
        ProductControlFactories().sliderGroup(&f.frame, root.get(), "Band", "Band 1\nWidth", kVertical, &param));
    auto* product = dynamic_cast<PelluxSliderGroup*>(fromCreator.get());
    ASSERT_NE(product, nullptr);
    EXPECT_EQ(product->GetParam(), &param);
    EXPECT_EQ(product->GetWidth(), 18);
    EXPECT_EQ(product->GetHeight(), 100);
    ASSERT_NE(product->GetSecondLabel(), nullptr);
    EXPECT_EQ(product->GetSecondLabel()->GetText(), String("Width"));

    // A group works without a parameter: it is laid out as usual and its readout shows 0.
    auto vertical = MakeGroup(nullptr, 1);
    EXPECT_EQ(vertical->GetWidth(), 18);
    EXPECT_EQ(vertical->GetHeight(), 100);
    EXPECT_TRUE(vertical->GetSlider()->IsVertical());
    EXPECT_EQ(Readout(*vertical), String("0")) << "no decimals by default";
    // The layout's later orientation keeps the size until bounds come.
    vertical->SetTypedProperty(SliderGroup::kOrientation, kHorizontal);
    EXPECT_EQ(vertical->GetWidth(), 18);
}

// A press on the label has two effects, the signal and the focus, and the focus goes to the slider
// inside the group, not to the group.
TEST_F(PelluxSliders, APressOnTheLabelFocusesTheSliderAndOnTheUnitWorksAsOnTheReadout)
{
    Controller::FloatParamMemory param(50.0f, {0.0f, 100.0f});
    auto group = MakeGroup(&param, 0);
    group->SetBounds(150, 100, 100, 18);
    int labelPresses = 0;
    group->GetLabelPressedSignal().Connect(*group, [&labelPresses] { ++labelPresses; });
    Text& label = *group->GetLabelWindow();
    EXPECT_TRUE(label.IsEnabled());
    label.OnLeftDown(Point(1, 1), 0);
    EXPECT_EQ(labelPresses, 1);
    EXPECT_EQ(f.frame.GetFocus().GetFocusWindow(), group->GetSlider());

    PelluxSlider& slider = *group->GetPelluxSlider();
    int readoutPresses = 0;
    slider.GetReadoutPressedSignal().Connect(slider, [&readoutPresses] { ++readoutPresses; });
    // The unit hands its press to the slider, which takes the mouse itself and starts dragging.
    // OnLeftUp() has to end that and release the capture, or the slider would go on receiving the
    // mouse.
    group->GetUnitLabel()->OnLeftDown(Point(1, 1), 0);
    EXPECT_EQ(readoutPresses, 1);
    EXPECT_EQ(f.frame.GetInput().GetCaptureWindow(), &slider) << "a drag follows the pointer from the readout";
    EXPECT_EQ(slider.GetMode(), Slider::kDragging);
    slider.OnLeftUp(Point(0, 0), 0);
    EXPECT_EQ(f.frame.GetInput().GetCaptureWindow(), nullptr);
}

// Labels, unit and readout are siblings of the group, so its alpha of 120 does not reach them and
// each needs one of its own: 120 for the readout, 90 for the others.
TEST_F(PelluxSliders, ADisabledGroupDimsItsTextsAndColoursTheUnitAsTheLabel)
{
    Controller::FloatParamMemory param(50.0f, {0.0f, 100.0f});
    auto group = MakeGroup(&param, 0, "Band 1\nWidth");
    group->SetBounds(150, 100, 100, 18);
    // A unit colour unlike the label's makes the switch to the label's colour visible, and the way
    // back too.
    group->SetUIntProperty(PelluxSliderGroup::kUnitsColor, 0xFF112233u);
    EXPECT_EQ(group->GetLabelWindow()->GetUIntProperty("Color"), kLabel);
    EXPECT_EQ(group->GetUnitLabel()->GetUIntProperty("Color"), 0xFF112233u);

    group->SetEnabled(false);
    EXPECT_FALSE(group->GetSlider()->IsEnabled());
    EXPECT_EQ(group->GetSubtreeAlpha(), 120);
    EXPECT_EQ(group->GetSlider()->GetReadout()->GetUIntProperty("Alpha"), 120u);
    for (Text* text : {group->GetLabelWindow(), group->GetSecondLabel(), group->GetUnitLabel()}) {
        SCOPED_TRACE(text->GetName().CString());
        EXPECT_FALSE(text->IsEnabled());
        EXPECT_EQ(text->GetUIntProperty("Alpha"), 90u);
    }
    EXPECT_EQ(group->GetUnitLabel()->GetUIntProperty("Color"), kLabel);

    group->SetEnabled(true);
    EXPECT_EQ(group->GetSubtreeAlpha(), 255);
    EXPECT_EQ(group->GetSlider()->GetReadout()->GetUIntProperty("Alpha"), 255u);
    EXPECT_TRUE(group->GetSecondLabel()->IsEnabled());
    EXPECT_EQ(group->GetUnitLabel()->GetUIntProperty("Color"), 0xFF112233u);
}

// The inline entry needs a frame without a stand-in host: a fixture of its own.
TEST(PelluxSliderEntry, ADoubleClickOnTheUnitOpensTheEntryOverTheReadout)
{
    // This test does not use the fixture, whose suite setup opens the archive, so it opens the
    // archive itself.
    ASSERT_TRUE(Util::ResourceArchive::Instance().Open(Util::LibraryModule(), Util::ResourceArchive::kEmbeddedName));
    TestSupport::EntryFrame f;
    f.canvas.SetPalette(TestPalette());
    f.canvas.CreateFont(DEFAULTFONT_NORMAL, FontDescription("Arial", 12.0f));
    // At 16 against 12 the large font makes the editing text wider than the readout, which the
    // check on measured further down depends on.
    f.canvas.CreateFont(DEFAULTFONT_LARGE, FontDescription("Arial", 16.0f));
    Window root(&f.frame, nullptr, "Root");
    root.SetBounds(0, 0, 400, 300);
    Controller::FloatParamMemory param(50.0f, {0.0f, 100.0f});
    PelluxSliderGroup group(&f.frame, &root, "Width", "Width", 1, &param);
    group.SetBounds(49, 40, 24, 175);
    group.SetStringProperty(PelluxSliderGroup::kUnits, "%");
    Slider& slider = *group.GetSlider();
    const Text& readout = *slider.GetReadout();

    // As wide as the editing text in the large font (the readout is narrower), centred on the
    // readout, in slider coordinates.
    int width = 0;
    Point centre;
    // The call fills width and centre and also leaves behind the text it measured, the value with
    // five decimals.
    slider.GetInlineEditPlacement(width, centre);
    ASSERT_TRUE(slider.inlineEditMeasuringText.IsValid());
    EXPECT_EQ(slider.inlineEditMeasuringText.Get(), String("50.00000"));
    const int measured = f.canvas.GetFont(DEFAULTFONT_LARGE)->GetStringWidth("50.00000", 1.0f);
    // Guards the next check: with a wider readout the editing text would not be what decides the
    // width.
    ASSERT_GT(measured, readout.GetWidth());
    EXPECT_EQ(width, measured);
    // The readout is not inside the slider, so its place in slider coordinates is the difference
    // of the two frame positions.
    const Point offset = readout.GetFramePosition() - slider.GetFramePosition();
    EXPECT_EQ(centre, offset + Point(readout.GetWidth() / 2, readout.GetHeight() / 2));

    // Prepared before the double click, because the entry has opened, taken the text and closed by
    // the time OnLeftDoubleClick() returns.
    TestSupport::TypeAndAccept(u"72.75");
    EXPECT_TRUE(group.GetUnitLabel()->OnLeftDoubleClick(Point(1, 1), 0));
    EXPECT_FLOAT_EQ(param.GetValue(), 72.75f);
    // The parameter takes 72.75 in full; the rounding to 73 happens in the readout's text.
    EXPECT_EQ(readout.GetText(), String("73")) << "no decimals by default";
}

}  // namespace
}  // namespace UI
