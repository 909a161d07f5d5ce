/*
 * Builds three sliders whose controllers are looked up by key path in nested maps, shows them in a
 * window, and checks parameter values, readout text and single pixels against each other. Input
 * goes in at the window end, as posted messages or X events aimed at points computed from the
 * track itself, and comes out as changed parameters and repainted pixels. The fixture's tests read
 * the presented image and skip when a display backend is active; the last test needs that backend
 * and reads the server's pixels instead. In each test the row of sliders is built first, then
 * shown, and a repaint has to come between input and the pixel checks.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <cairo.h>
#include <fmt/format.h>

#include "controller/KeyValueCoding.h"
#include "controller/ParamTypes.h"
#include "flex/EnumOrFloatController.h"
#include "flex/Flex.h"
#include "flex/FlexEnums.h"
#include "flex/FlexWindow.h"
#include "flex/Image.h"
#include "flex/PrimitiveSlider.h"
#include "flex/Slider.h"
#include "flex/View.h"
#include "platform/system/TickCount.h"
#include "platform/win/DisplayBackend.h"
#include "platform/win/EditBox.h"
#include "platform/win/TimerQueue.h"
#include "platform/win/Window.h"
#include "platform/win/X11Backend.h"
#include "tests/flex/FlexHostPicture.h"
#include "tests/flex/ViewTestSupport.h"
#include "tests/support/ManualTickCount.h"
#include "tests/ui/platform/HostWindowTestSupport.h"
#include "tests/ui/platform/X11Client.h"
#include "tests/ui/platform/X11Parent.h"
#include "ui/canvas/Canvas.h"
#include "ui/core/Frame.h"
#include "ui/core/PlatformSupport.h"
#include "ui/core/SimpleTimer.h"
#include "ui/platform/InlineEdit.h"
#include "ui/platform/PNGWriter.h"

// Two flex sliders bound by key path to an instance's parameters: a width that fills from the
// start and a balance that fills from the middle. Drags move the parameters, and the handles, the
// fills and the readouts follow.
namespace {

using Brisvel::FlexEdge;
using Rect = Brisvel::View::Rect;

// The colours are opaque ARGB values, and the pixel readers below force the alpha byte to 0xFF so
// that a plain equality works.
constexpr uint32_t kFrameBackground = 0xFF101418u;
constexpr uint32_t kTrack = 0xFF566068u;   // 86, 96, 104
constexpr uint32_t kFill = 0xFF1BAED8u;    // 27, 174, 216
constexpr uint32_t kHandle = 0xFFEBEBEBu;  // 235 grey
constexpr int kWidth = 380;
constexpr int kHeight = 100;

// The model and the views of one row, kept together because they point at each other. The maps
// hold raw pointers to members of this object, so it must stay where it was built: a copy's maps
// would still point into the original.
struct SliderRow {
    SliderRow()
    {
        // boost::any gives back only the exact type it was given, so each object goes in as a
        // pointer to the base class and not to its own type. All the entries are in place before
        // the paths below are parsed against root.
        root.SetValueForKey("Stereo Imager", boost::any(static_cast<Controller::KeyValueCoding*>(&imager)));
        imager.SetValueForKey("Width", boost::any(static_cast<Controller::KVCObject*>(&width)));
        imager.SetValueForKey("Balance", boost::any(static_cast<Controller::KVCObject*>(&balance)));
        imager.SetValueForKey("Delay", boost::any(static_cast<Controller::KVCObject*>(&delay)));

        Brisvel::Flex& flex = view->GetFlex();
        flex.SetFlexDirection(Brisvel::FlexDirection::Row);
        flex.SetAlignItems(Brisvel::FlexAlignment::FlexStart);
        flex.SetPadding(FlexEdge::All, 10.0f);
        const char* paths[] = {"Stereo Imager.Width", "Stereo Imager.Balance", "Stereo Imager.Delay"};
        for (const char* path : paths) {
            auto slider = Brisvel::Slider::Create(Rect{});
            // A path is walked from root with the dot as separator: "Stereo Imager.Width" finds
            // imager in root, then width in imager. The space is part of the key.
            auto parsed = Brisvel::EnumOrFloatControllerPropertyType::FromText(
                path, boost::any(static_cast<Controller::KeyValueCoding*>(&root)));
            EXPECT_TRUE(parsed.has_value()) << path;
            // A path that does not parse fails the test but still leaves a slider in the row,
            // without a controller, so the indices used below and in the tests stay valid.
            if (parsed)
                slider->SetProperty("Controller", boost::any_cast<Brisvel::EnumOrFloatController>(parsed->value));
            slider->SetProperty("Label Text Color", Brisvel::Color{1.0f, 1.0f, 1.0f, 1.0f});
            slider->GetFlex().SetMargin(FlexEdge::Right, 30.0f);
            view->InsertChild(slider);
            // The view and this vector share the slider. The move has to come after InsertChild,
            // since it empties the local pointer.
            sliders.push_back(std::move(slider));
        }
        // With 1 the fill runs between the middle and the value: at -50, which is 0.25 of the
        // track, the part from 0.25 to 0.5 is filled and both sides of it show the bare track.
        sliders[1]->SetProperty("Fill Direction", 1);
        sliders[1]->SetProperty("Display Leading Plus", true);
        // Upright: the track runs from the bottom up.
        sliders[2]->SetProperty("Angle", Brisvel::Primitive::Slider::kHalfPi);
        // Shorter than the other two tracks: at 40 units the handle at 0.75 stands 30 units above
        // the lower end, and a probe at 0.97 is about 9 units further up.
        sliders[2]->SetProperty("Length", 40.0f);
    }

    // The starting values fix the fractions that the tests probe. Width is 75 / 100 = 0.75,
    // balance is (-50 + 100) / 200 = 0.25, and delay is (15.25 - 1) / 19 = 0.75.
    Controller::FloatParamMemory width{75.0f, value_range<float>(0.0f, 100.0f), String("%")};
    Controller::FloatParamMemory balance{-50.0f, value_range<float>(-100.0f, 100.0f)};
    Controller::FloatParamMemory delay{15.25f, value_range<float>(1.0f, 20.0f), String("ms")};
    // Members are destroyed in reverse order, so the row's own references to the sliders and the
    // view go first, then the maps, and last the parameters that the maps point to.
    Controller::KeyValueCodingMap root;
    Controller::KeyValueCodingMap imager;
    std::shared_ptr<Brisvel::View> view = FlexTestSupport::MakeView<Brisvel::View>(Rect{});
    std::vector<std::shared_ptr<Brisvel::Slider>> sliders;
};

// A point of a slider's track at a fraction, in the frame.
UI::Point OnTrack(const Brisvel::Slider& slider, float t, float dy = 0.0f)
{
    // PositionAt answers in the coordinates of the slider's primitive, so the frame position of
    // its backing window is added. Taking the point from the live layout keeps the tests free of
    // fixed coordinates. The result is cut to whole pixels, and dy shifts it down before the cut.
    const UI::Point origin = slider.GetPrimitive()->GetBackingWindow()->GetFramePosition();
    const Brisvel::Point at = slider.GetPrimitive()->PositionAt(t);
    return UI::Point(origin.x + static_cast<int32_t>(at.x), origin.y + static_cast<int32_t>(at.y + dy));
}

// Each test gets a fresh fixture, so a drag in one test cannot change the starting values of the
// next. The row exists before ShowRow is called, which lets a test set properties ahead of the
// first layout and paint.
class FlexSliderPicture : public FlexTestSupport::FlexHostPicture {
protected:
    void Post(uint32_t message, uint32_t keys, UI::Point at)
    {
        // The message is only queued here, so a test must call Present or pump messages before it
        // looks at the outcome. MAKELPARAM packs x into the low and y into the high 16 bits.
        Win::PostMessageW(host_->GetNativeHandle(), message, keys, Win::MAKELPARAM(at.x, at.y));
    }
    uint32_t Pixel(UI::Point at) const { return Presented(at.x, at.y) | 0xFF000000u; }
    // The row in a popup window of its own on the frame's background, presented once.
    void ShowRow()
    {
        UI::Native::HostWindowOptions options;
        options.popup = true;
        window_ = Brisvel::Window::Create({0, 0, kWidth, kHeight}, canvas_, host_, options);
        window_->GetFrame()->SetBackground(kFrameBackground, true);
        window_->SetRootView(row_.view);
        Present();
    }

    SliderRow row_;
};

TEST_F(FlexSliderPicture, TracksFillsHandlesAndReadoutsFollowADrag)
{
    if (Win::GetDisplayBackend() != nullptr)
        GTEST_SKIP() << "the headless presenter writes no image under an X display; X11FlexSliderPicture shows it";
    ShowRow();
    const Brisvel::Slider& width = *row_.sliders[0];
    const Brisvel::Slider& balance = *row_.sliders[1];
    // The point (2, 2) lies inside the 10-unit padding, where no slider reaches. Later it also
    // serves as the place to park the pointer.
    EXPECT_EQ(Pixel(UI::Point(2, 2)), kFrameBackground);
    EXPECT_EQ(Pixel(OnTrack(width, 0.4f)), kFill) << "filled from the start up to 0.75";
    EXPECT_EQ(Pixel(OnTrack(width, 0.75f)), kHandle);
    EXPECT_EQ(Pixel(OnTrack(width, 0.95f)), kTrack);
    EXPECT_EQ(Pixel(OnTrack(balance, 0.1f)), kTrack);
    EXPECT_EQ(Pixel(OnTrack(balance, 0.4f)), kFill) << "filled from the middle down to 0.25";
    EXPECT_EQ(Pixel(OnTrack(balance, 0.7f)), kTrack);
    const Brisvel::Slider& delay = *row_.sliders[2];
    EXPECT_EQ(Pixel(OnTrack(delay, 0.2f)), kFill) << "filled from the bottom";
    EXPECT_EQ(Pixel(OnTrack(delay, 0.75f)), kHandle);
    EXPECT_EQ(Pixel(OnTrack(delay, 0.97f)), kTrack);
    // Frame coordinates grow downwards, so the end of an upright track has the smaller y.
    EXPECT_LT(OnTrack(delay, 1.0f).y, OnTrack(delay, 0.0f).y);
    EXPECT_GE(delay.GetReadout()->GetFrame().width, delay.GetReadout()->IntrinsicSize().width)
        << "the column is as wide as its widest text";
    EXPECT_EQ(width.GetReadout()->GetText(), String("75.00 %"));
    EXPECT_EQ(balance.GetReadout()->GetText(), String("-50.00"));
    EXPECT_EQ(delay.GetReadout()->GetText(), String("15.25 ms"));
    Write("flex_slider_start.png");

    // Grab the width's handle off its centre and drag it to a quarter; the balance's up to 0.9.
    const UI::Point grab = OnTrack(width, 0.75f, 3.0f);
    Post(Win::WM_MOUSEMOVE, 0, grab);
    Post(Win::WM_LBUTTONDOWN, Win::MK_LBUTTON, grab);
    // The track lies flat, so only the 50 pixels to the left count: half of a track about 100
    // pixels long, which takes 75 to 25. The 6 pixels down must not change the value.
    Post(Win::WM_MOUSEMOVE, Win::MK_LBUTTON, UI::Point(grab.x - 50, grab.y + 6));
    Post(Win::WM_LBUTTONUP, 0, UI::Point(grab.x - 50, grab.y + 6));
    const UI::Point other = OnTrack(balance, 0.25f);
    Post(Win::WM_MOUSEMOVE, 0, other);
    Post(Win::WM_LBUTTONDOWN, Win::MK_LBUTTON, other);
    // 65 pixels are 0.65 of the track, so the handle goes from 0.25 to 0.9, and -100 + 0.9 * 200 =
    // 80.
    Post(Win::WM_MOUSEMOVE, Win::MK_LBUTTON, UI::Point(other.x + 65, other.y));
    Post(Win::WM_LBUTTONUP, 0, UI::Point(other.x + 65, other.y));
    Post(Win::WM_MOUSEMOVE, 0, UI::Point(2, 2));
    Present();
    // The tolerances allow for one pixel of rounding: a pixel is worth about 1 on the width's
    // range of 100 and about 2 on the balance's range of 200.
    EXPECT_NEAR(row_.width.GetValue(), 25.0f, 1.0f);
    EXPECT_NEAR(row_.balance.GetValue(), 80.0f, 2.0f);
    // The expected text is formed from the value the drag really reached, as rounding to pixels
    // may leave it slightly off 25. The plus in the next check comes from "Display Leading Plus"
    // and holds because the balance is now positive.
    EXPECT_EQ(width.GetReadout()->GetText(), String(fmt::format("{:.2f} %", row_.width.GetValue())));
    EXPECT_EQ(balance.GetReadout()->GetText(), String(fmt::format("+{:.2f}", row_.balance.GetValue())));
    EXPECT_EQ(Pixel(OnTrack(width, 0.1f)), kFill);
    // This point was filled while the value stood at 0.75, so finding the bare track shows that
    // the old fill was painted over.
    EXPECT_EQ(Pixel(OnTrack(width, 0.5f)), kTrack);
    EXPECT_EQ(Pixel(OnTrack(balance, 0.3f)), kTrack);
    EXPECT_EQ(Pixel(OnTrack(balance, 0.7f)), kFill);
    Write("flex_slider_dragged.png");

    // F2's release opens the editor over the readout with the value; Enter commits what is typed.
    for (const char16_t unit : std::u16string(u"42"))
        Win::EditBox::PostKeyboardInput(Win::WM_CHAR, unit, 0);
    // The keys are queued before the editor exists, because the OnKeyUp call below returns only
    // once the edit is finished: the next statement already expects 42. Queued any later, nothing
    // would be there to end the edit.
    Win::EditBox::PostKeyboardInput(Win::WM_KEYDOWN, Win::EditBox::VK_RETURN, 0);
    Brisvel::KeyboardCompositeEvent f2;
    f2.key = Brisvel::Slider::kF2;
    row_.sliders[0]->OnKeyDown(f2);
    EXPECT_NE(row_.width.GetValue(), 42.0f) << "the press changes nothing";
    row_.sliders[0]->OnKeyUp(f2);
    EXPECT_FLOAT_EQ(row_.width.GetValue(), 42.0f);
    EXPECT_EQ(width.GetReadout()->GetText(), String("42.00 %"));

    // The host moves the value while the editor is open: the editor shows the new value, and
    // Enter on it keeps that value.
    std::optional<std::u16string> shown;
    // The timer is the way to act while OnKeyUp is busy with the open editor. Being optional, it
    // can be stopped by hand before the results are checked.
    std::optional<UI::SimpleTimer> host;
    host.emplace(
        [this, &shown] {
            // The timer may fire again before the editor has closed; only the first call may set
            // the value and post Enter.
            if (shown)
                return;
            row_.width.SetValue(12.5f);
            Win::EditBox::EditDisplay display;
            // The text is read in the same callback as SetValue, so the editor has to take over
            // the new value at once. If there is no entry to read, a marker text is stored and
            // Enter is still posted, so the test ends with a plain mismatch against "12.50".
            shown = Win::EditBox::GetEditDisplay(Win::GetFocus(), &display) ? display.text : u"(no entry)";
            Win::EditBox::PostKeyboardInput(Win::WM_KEYDOWN, Win::EditBox::VK_RETURN, 0);
        },
        10, false, nullptr, UI::SimpleTimer::kNormalPriorityMode);
    row_.sliders[0]->OnKeyDown(f2);
    row_.sliders[0]->OnKeyUp(f2);
    // Stops the timer, whose callback writes to the local variable shown, before that variable is
    // examined.
    host.reset();
    ASSERT_TRUE(shown.has_value());
    // The entry shows the number with two decimals and without the unit that the readout adds.
    EXPECT_EQ(*shown, u"12.50");
    EXPECT_FLOAT_EQ(row_.width.GetValue(), 12.5f);
    const UI::Native::InlineEditView& entry = UI::Native::GetLastInlineEditView();
    EXPECT_EQ(entry.display.text, u"12.50") << "the entry painted the new text";
    if (entry.image != nullptr) {
        const std::filesystem::path png = TestSupport::PictureFolder() / "flex_slider_entry_followed.png";
        EXPECT_EQ(UI::Native::WritePNG(*entry.image, String(png.string())), std::nullopt);
        std::cout << "picture: " << png.string() << "\n";
    }
}

// Pictures drawn here, served under paths of their own: a layout's authored slider images. The
// bytes stay for the whole process, as the image cache wants.
const Brisvel::ImageLoader& AuthoredImages()
{
    // Built once, on the first call, and never deleted. The loader hands out pointers into these
    // strings, so the map must not change after this point.
    static std::map<std::string, std::string>* const files = [] {
        auto* made = new std::map<std::string, std::string>;
        // width, height, colour, and an inner square of a second colour (0: none)
        const struct {
            const char* path;
            int w, h;
            uint32_t color, inner;
        } pictures[] = {
            {"Test/SliderTrack.png", 40, 8, 0xFF803040u, 0},
            {"Test/SliderFill.png", 40, 8, 0xFF30A050u, 0},
            {"Test/SliderHandle.png", 14, 14, 0xFF202020u, 0xFFF0C020u},
            {"Test/SliderHandlePressed.png", 14, 14, 0xFF202020u, 0xFFE040E0u},
        };
        for (const auto& picture : pictures) {
            cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, picture.w, picture.h);
            cairo_t* cr = cairo_create(surface);
            // Splits an ARGB value into the 0 to 1 channels cairo takes: 0x80 becomes 128 / 255,
            // about 0.502, and is stored as 0x80 again, so the tests can compare exact colours.
            const auto source = [cr](uint32_t argb) {
                cairo_set_source_rgba(cr, (argb >> 16 & 0xFF) / 255.0, (argb >> 8 & 0xFF) / 255.0,
                                      (argb & 0xFF) / 255.0, (argb >> 24) / 255.0);
            };
            source(picture.color);
            cairo_paint(cr);
            if (picture.inner != 0) {
                source(picture.inner);
                // Leaves a border of 3 pixels: in a 14 by 14 picture the inner square is 8 by 8
                // and covers the centre, which is where the handle's pixel is probed.
                cairo_rectangle(cr, 3, 3, picture.w - 6, picture.h - 6);
                cairo_fill(cr);
            }
            cairo_destroy(cr);
            std::string& bytes = (*made)[picture.path];
            // cairo delivers the PNG in pieces, so each call appends. The callback is a plain C
            // function pointer and cannot capture, hence the string travels through the closure
            // argument.
            cairo_surface_write_to_png_stream(
                surface,
                [](void* closure, const unsigned char* data, unsigned int length) {
                    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
                    return CAIRO_STATUS_SUCCESS;
                },
                &bytes);
            cairo_surface_destroy(surface);
        }
        return made;
    }();
    static const Brisvel::ImageLoader loader = [](const std::string& path) -> std::pair<const uint8_t*, uint32_t> {
        const auto found = files->find(path);
        // An unknown path yields a null pointer with size 0.
        if (found == files->end())
            return {nullptr, 0};
        return {reinterpret_cast<const uint8_t*>(found->second.data()), static_cast<uint32_t>(found->second.size())};
    };
    return loader;
}

TEST_F(FlexSliderPicture, ImageTracksAndHandlesDrawTheirPicturesAlongTheTrack)
{
    if (Win::GetDisplayBackend() != nullptr)
        GTEST_SKIP() << "headless only";
    using Primitive = Brisvel::Primitive::Slider;
    const auto load = [](const char* path) {
        // The check inside is EXPECT because ASSERT cannot be used in a function that returns a
        // value. On failure an empty image is returned and the test runs on.
        std::optional<Brisvel::Image> image = Brisvel::LoadImage(path, AuthoredImages());
        EXPECT_TRUE(image.has_value()) << path;
        return image.value_or(Brisvel::Image{});
    };
    Brisvel::Image background = load("Test/SliderTrack.png");
    Brisvel::Image fill = load("Test/SliderFill.png");
    // Stretched along the track past their 40 pixels, their 4-pixel ends kept.
    background.centerInsets = fill.centerInsets = Brisvel::Image::CenterInsets{4, 0, 4, 0};
    const Primitive::Track track{Primitive::ImageTrack{background, fill}};
    const Primitive::Handle handle{
        Primitive::ImageHandle{load("Test/SliderHandle.png"), load("Test/SliderHandlePressed.png")}};
    // The width lies, the delay stands: the pictures turn with the track.
    for (const size_t i : {size_t{0}, size_t{2}}) {
        row_.sliders[i]->SetProperty("Track", track);
        row_.sliders[i]->SetProperty("Handle", handle);
    }
    ShowRow();

    constexpr uint32_t kImageTrack = 0xFF803040u;
    constexpr uint32_t kImageFill = 0xFF30A050u;
    constexpr uint32_t kImageHandle = 0xFFF0C020u;
    constexpr uint32_t kImagePressed = 0xFFE040E0u;
    const Brisvel::Slider& width = *row_.sliders[0];
    const Brisvel::Slider& delay = *row_.sliders[2];
    // Stops here if the slider did not take the pictures, since the colour checks below would then
    // say nothing about them.
    ASSERT_TRUE(width.GetPrimitive()->GetImageTrack().has_value());
    ASSERT_TRUE(width.GetPrimitive()->GetImageHandle().has_value());
    struct Case {
        const Brisvel::Slider* slider;
        float t;
        uint32_t expected;
        const char* what;
    };
    // On the width's track of about 100 pixels, 0.5 is some 50 pixels along, past the 40 pixels of
    // the fill picture, so that case fails unless the picture is stretched.
    const Case cases[] = {
        {&width, 0.1f, kImageFill, "the fill picture up to the value"},
        {&width, 0.5f, kImageFill, "stretched past its own width"},
        {&width, 0.75f, kImageHandle, "the handle picture at the value"},
        {&width, 0.95f, kImageTrack, "the track picture beyond it"},
        {&delay, 0.2f, kImageFill, "upright: filled from the bottom"},
        {&delay, 0.75f, kImageHandle, "upright: the handle at the value"},
        {&delay, 0.97f, kImageTrack, "upright: the track above"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Pixel(OnTrack(*c.slider, c.t)), c.expected);
    }
    // The track picture is 8 pixels high, 4 on each side of the centre line, so 6 pixels below the
    // line is outside it. At 0.5 the handle, 14 pixels wide around 0.75, is not in the way.
    EXPECT_EQ(Pixel(OnTrack(width, 0.5f, 6.0f)), kFrameBackground) << "the track is as high as its picture";
    Write("flex_slider_images.png");

    // Held down, the handle shows its pressed picture; let go, the plain one again.
    const UI::Point grab = OnTrack(width, 0.75f);
    Post(Win::WM_MOUSEMOVE, 0, grab);
    Post(Win::WM_LBUTTONDOWN, Win::MK_LBUTTON, grab);
    // Painted while the button is still down, as the release that follows brings the plain picture
    // back.
    Present();
    EXPECT_EQ(Pixel(grab), kImagePressed);
    Write("flex_slider_images_pressed.png");
    Post(Win::WM_LBUTTONUP, 0, grab);
    Post(Win::WM_MOUSEMOVE, 0, UI::Point(2, 2));
    Present();
    EXPECT_EQ(Pixel(grab), kImageHandle);
    EXPECT_NEAR(row_.width.GetValue(), 75.0f, 0.5f) << "a press on the handle does not move it";
}

TEST_F(FlexSliderPicture, WithTheReadoutOnDemandTheLabelShowsUntilThePointerRestsOnTheTrack)
{
    if (Win::GetDisplayBackend() != nullptr)
        GTEST_SKIP() << "headless only";
    // Time stands still unless the test advances this clock, so the hover delays do not depend on
    // how fast the machine runs.
    TestSupport::ManualTickCount clock{1000};
    const Win::ScopedTickClock installed{clock};
    Brisvel::Slider& width = *row_.sliders[0];
    // Set before the row is shown, so that the very first paint already has the label in place of
    // the readout.
    width.alwaysShowReadout = false;
    width.SetProperty("Label Text", String("Width"));
    ShowRow();
    EXPECT_TRUE(width.GetLabel()->GetBackingWindow()->IsVisible());
    EXPECT_FALSE(width.GetReadout()->GetBackingWindow()->IsVisible());
    Write("flex_slider_label.png");
    const auto wait = [&clock](uint32_t milliseconds) {
        // Time moves in steps of 10 ms, and after each step due timers run and messages are
        // handled, so work started by one step can go on in the next. wait(300) makes 30 such
        // rounds.
        for (uint32_t i = 0; i < milliseconds; i += 10) {
            clock.Advance(10);
            Win::FlushTimerQueue();
            Win::PumpMessages();
        }
    };
    // A spot on the track well away from the handle at 0.75, so the hover is tested without
    // touching the handle.
    const UI::Point over = OnTrack(width, 0.3f);
    Post(Win::WM_MOUSEMOVE, 0, over);
    Post(Win::WM_MOUSEMOVE, 0, UI::Point(over.x + 4, over.y));
    wait(300);
    Present();
    EXPECT_EQ(width.GetDisplayState(), Brisvel::Slider::Hovered);
    EXPECT_TRUE(width.GetReadout()->GetBackingWindow()->IsVisible());
    EXPECT_FALSE(width.GetLabel()->GetBackingWindow()->IsVisible());
    Write("flex_slider_hovered.png");
    Post(Win::WM_MOUSEMOVE, 0, UI::Point(2, 2));
    // 200 ms after the pointer has left, the slider must be idle again and the label back.
    wait(200);
    Present();
    EXPECT_EQ(width.GetDisplayState(), Brisvel::Slider::Idle);
    EXPECT_TRUE(width.GetLabel()->GetBackingWindow()->IsVisible());
}

// Under an X server: a second client drags the width's handle; the parameter, the readout and the
// pixels on the server follow.
TEST(X11FlexSliderPicture, ADragOfTheHandleMovesTheParameterAndTheReadout)
{
    if (Win::GetDisplayBackend() == nullptr)
        GTEST_SKIP() << "no X display";
    Win::ResetInputState();
    TestSupport::X11Parent parent;
    ASSERT_TRUE(parent.Open(kWidth, kHeight));
    auto canvas = std::make_shared<UI::Canvas>("UI/Layouts");
    // The host window gets a bare pointer to the canvas. The canvas is declared first and so
    // outlives it.
    std::shared_ptr<UI::Native::HostWindow> host(
        UI::Native::PlatformSupportFactoryImpl::Get().CreateHostWindow(canvas.get(), "Main", nullptr, nullptr));
    SliderRow row;
    {
        // The inner block lets go of the window before the host is reset, while the row declared
        // outside still keeps the parameters alive.
        const std::shared_ptr<Brisvel::Window> window =
            Brisvel::Window::Create({0, 0, kWidth, kHeight}, canvas, host, {}, parent.Handle());
        window->GetFrame()->SetBackground(kFrameBackground, true);
        window->SetRootView(row.view);
        const X11Client::WindowId x = Win::X11WindowOf(host->GetNativeHandle());
        ASSERT_NE(x, 0u);
        const auto shown = [x](UI::Point at) { return 0xFF000000u | X11Client::PixelAt(x, at.x, at.y); };
        const auto settle = [&host] {
            // Asks the host to paint first and then gives the server time to catch up; a pixel
            // read earlier could still be the old one.
            host->RequestUpdate();
            TestSupport::SettleX11(2);
        };
        TestSupport::SettleX11();
        settle();
        const Brisvel::Slider& width = *row.sliders[0];
        EXPECT_EQ(shown(OnTrack(width, 0.75f)), kHandle);
        EXPECT_EQ(shown(OnTrack(width, 0.2f)), kFill);
        const UI::Point grab = OnTrack(width, 0.75f);
        // The motion comes before the press, so the pointer is already over the handle when button
        // 1, the left one, goes down.
        X11Client::SendMotion(x, grab.x, grab.y);
        X11Client::SendButton(x, true, 1, grab.x, grab.y, 0, 0);
        X11Client::SendMotion(x, grab.x - 50, grab.y);
        X11Client::SendButton(x, false, 1, grab.x - 50, grab.y, 0, 0);
        // Takes the pointer out of the window before the final paint, as the move to (2, 2) does
        // in the headless tests.
        X11Client::SendLeave(x);
        settle();
        EXPECT_NEAR(row.width.GetValue(), 25.0f, 1.0f);
        EXPECT_EQ(width.GetReadout()->GetText(), String(fmt::format("{:.2f} %", row.width.GetValue())));
        EXPECT_EQ(shown(OnTrack(width, 0.25f)), kHandle);
        // At the starting value of 0.75 this point was filled, so the track colour shows that the
        // server received the repaint and not only the moved handle.
        EXPECT_EQ(shown(OnTrack(width, 0.6f)), kTrack);
    }
    host.reset();
}

}  // namespace
