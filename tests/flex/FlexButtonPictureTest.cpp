/*
 * Builds a row of three flex buttons from interaction texts, clicks them, and compares window
 * pixels, parameter values and reports with what is expected. ButtonRow owns the parameters, the
 * key-value maps, the views and the recorded reports, and both tests start from it. One test posts
 * window messages and reads the presented image; the other sends X11 events and reads pixels from
 * the server. The presence of a display backend decides which of the two runs. In both, the row
 * must be in a window and laid out before a button's position is asked for.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "controller/EnumToBool.h"
#include "controller/KeyValueCoding.h"
#include "controller/ParamTypes.h"
#include "flex/Button.h"
#include "flex/Color.h"
#include "flex/Flex.h"
#include "flex/FlexEnums.h"
#include "flex/FlexWindow.h"
#include "flex/View.h"
#include "platform/win/DisplayBackend.h"
#include "platform/win/Window.h"
#include "platform/win/X11Backend.h"
#include "tests/flex/FlexHostPicture.h"
#include "tests/flex/ViewTestSupport.h"
#include "tests/ui/platform/HostWindowTestSupport.h"
#include "tests/ui/platform/X11Client.h"
#include "tests/ui/platform/X11Parent.h"
#include "ui/canvas/Canvas.h"
#include "ui/core/Frame.h"
#include "ui/core/PlatformSupport.h"

// A row of flex buttons whose interactions are read from text against an instance's key-value
// root: a bypass toggle and two radios over a mode parameter. Clicks change the parameters, the
// Active colours follow the values and the toggle reports to the host's callback.
namespace {

using Brisvel::Color;
using Brisvel::FlexEdge;
using Rect = Brisvel::View::Rect;

constexpr uint32_t kFrameBackground = 0xFF101418u;
constexpr uint32_t kInactive = 0xFF566068u;  // 86, 96, 104
constexpr uint32_t kActive = 0xFF30A050u;
constexpr float kWidth = 90.0f;
constexpr float kHeight = 36.0f;

// Splits 0xAARRGGBB into floats from 0 to 1, in the order red, green, blue, alpha. kActive,
// 0xFF30A050, gives 48/255, 160/255, 80/255 and 1.
Color ColorOf(uint32_t argb)
{
    const auto channel = [argb](int shift) { return static_cast<float>((argb >> shift) & 0xFFu) / 255.0f; };
    return Color{channel(16), channel(8), channel(0), channel(24)};
}

// The maps and the report callbacks hold addresses of this object and its members, so a ButtonRow
// has to stay where it was built. Members are destroyed in reverse order, so the buttons and the
// view are released before the records, maps and parameters they were built on.
struct ButtonRow {
    ButtonRow()
    {
        // boost::any gives a value back only as the exact type it was stored as, so each pointer
        // is cast to the base type first. The path "Stereo Imager.bypass" goes from root to imager
        // and on to the parameter.
        root.SetValueForKey("Stereo Imager", boost::any(static_cast<Controller::KeyValueCoding*>(&imager)));
        imager.SetValueForKey("bypass", boost::any(static_cast<Controller::KVCObject*>(&bypass)));
        imager.SetValueForKey("mode", boost::any(static_cast<Controller::KVCObject*>(&mode)));

        Brisvel::Flex& flex = view->GetFlex();
        flex.SetFlexDirection(Brisvel::FlexDirection::Row);
        flex.SetAlignItems(Brisvel::FlexAlignment::Center);
        flex.SetPadding(FlexEdge::All, 10.0f);
        const char* texts[] = {"toggle: Stereo Imager.bypass", "radio: 0@Stereo Imager.mode",
                               "radio: 1@Stereo Imager.mode"};
        const char* labels[] = {"Bypass", "Lines", "Dots"};
        for (int i = 0; i < 3; ++i) {
            auto button = Brisvel::Button::Create(Rect{});
            auto parsed = Brisvel::Button::ParseInteraction(texts[i], &root);
            // ASSERT can't be used in a constructor, so a text that fails to parse records a
            // failure and leaves the row one button short. The tests check for three buttons
            // before they index the vector.
            EXPECT_TRUE(parsed.has_value()) << texts[i];
            if (!parsed)
                continue;
            sources.push_back(parsed->second);
            // The buttons end at 10 + 3 * (8 + 90) = 304 in a window 340 wide, and 36 plus twice
            // the padding of 10 is 56 of its 60 height, so all of them fit at full size.
            button->GetFlex().SetWidth(kWidth);
            button->GetFlex().SetHeight(kHeight);
            button->GetFlex().SetMargin(FlexEdge::Left, 8.0f);
            button->SetProperty("Text", std::optional<String>(String(labels[i])));
            // All four modes get the same pair of colours, so a sampled pixel tells active from
            // inactive wherever the pointer is.
            for (const char* look : {"Normal", "Hover", "Pressed", "HoverPressed"}) {
                button->SetProperty(String(std::string(look) + " Active Background Color"),
                                    std::optional<Color>(ColorOf(kActive)));
                button->SetProperty(String(std::string(look) + " Inactive Background Color"),
                                    std::optional<Color>(ColorOf(kInactive)));
            }
            button->SetInteractionName(String(labels[i]));
            button->SetInteractionFinishedWithDesc([this](std::string text) { reports.push_back(std::move(text)); });
            button->SetInteraction(parsed->first);
            view->InsertChild(button);
            buttons.push_back(std::move(button));
        }
    }

    Controller::BoolParamMemory bypass{false};
    // Starts at 1, so the third button, whose text selects 1, is active before any click.
    Controller::EnumParamMemory mode{1u, value_range<unsigned int>(0u, 1u)};
    Controller::KeyValueCodingMap root;
    Controller::KeyValueCodingMap imager;
    // The radio selectors live in the records of the texts they were read from.
    std::vector<Brisvel::ButtonInteractionPropertyType::scratch_type> sources;
    std::shared_ptr<Brisvel::View> view = FlexTestSupport::MakeView<Brisvel::View>(Rect{});
    std::vector<std::shared_ptr<Brisvel::Button>> buttons;
    std::vector<std::string> reports;
};

// Turns an offset inside a view into a point in the frame. The view must already be in a window,
// and any fraction in dx or dy is cut off.
UI::Point At(const Brisvel::View& view, float dx, float dy)
{
    const UI::Point p = view.GetBackingWindow()->GetFramePosition();
    return UI::Point(p.x + static_cast<int32_t>(dx), p.y + static_cast<int32_t>(dy));
}

// Six in from the left edge lies within the button's default padding of 10, clear of the label,
// and half the height keeps away from the rounded corners.
UI::Point Inside(const Brisvel::Button& button)
{
    return At(button, 6, kHeight / 2);
}

class FlexButtonPicture : public FlexTestSupport::FlexHostPicture {
protected:
    void Post(uint32_t message, uint32_t keys, UI::Point at)
    {
        Win::PostMessageW(host_->GetNativeHandle(), message, keys, Win::MAKELPARAM(at.x, at.y));
    }
    // Sets the alpha byte so that comparing with the 0xFF constants depends on the colour alone.
    uint32_t Pixel(UI::Point at) const { return Presented(at.x, at.y) | 0xFF000000u; }
    // A whole click: move onto the button, press, release, then move to (2, 2), which lies in the
    // row's padding and off the buttons. Post only queues the messages; Present() comes last so
    // that the caller can check the results.
    void Click(const Brisvel::Button& button)
    {
        const UI::Point at = Inside(button);
        Post(Win::WM_MOUSEMOVE, 0, at);
        Post(Win::WM_LBUTTONDOWN, Win::MK_LBUTTON, at);
        Post(Win::WM_LBUTTONUP, 0, at);
        Post(Win::WM_MOUSEMOVE, 0, UI::Point(2, 2));
        Present();
    }

    ButtonRow row_;
};

TEST_F(FlexButtonPicture, ClicksChangeTheParametersAndTheActiveColoursFollow)
{
    if (Win::GetDisplayBackend() != nullptr)
        GTEST_SKIP() << "the headless presenter writes no image under an X display; X11FlexButtonPicture shows it";
    ASSERT_EQ(row_.buttons.size(), 3u);
    UI::Native::HostWindowOptions options;
    options.popup = true;
    window_ = Brisvel::Window::Create({0, 0, 340, 60}, canvas_, host_, options);
    window_->GetFrame()->SetBackground(kFrameBackground, true);
    window_->SetRootView(row_.view);
    Present();
    const auto& b = row_.buttons;
    EXPECT_EQ(Pixel(UI::Point(2, 2)), kFrameBackground);
    EXPECT_EQ(Pixel(Inside(*b[0])), kInactive) << "bypass off";
    EXPECT_EQ(Pixel(Inside(*b[1])), kInactive);
    EXPECT_EQ(Pixel(Inside(*b[2])), kActive) << "the mode holds 1";
    Write("flex_button_start.png");

    Click(*b[0]);
    EXPECT_TRUE(row_.bypass.GetValue());
    EXPECT_EQ(Pixel(Inside(*b[0])), kActive);
    Click(*b[1]);
    EXPECT_EQ(row_.mode.GetValue(), 0u);
    EXPECT_EQ(Pixel(Inside(*b[1])), kActive);
    EXPECT_EQ(Pixel(Inside(*b[2])), kInactive);
    EXPECT_EQ(row_.reports, (std::vector<std::string>{"Bypass : On", "Lines"}));
    Write("flex_button_clicked.png");

    // A change made elsewhere (host automation) moves the Active look too.
    row_.bypass.SetValue(false);
    row_.mode.SetValue(1u);
    Present();
    EXPECT_EQ(Pixel(Inside(*b[0])), kInactive);
    EXPECT_EQ(Pixel(Inside(*b[1])), kInactive);
    EXPECT_EQ(Pixel(Inside(*b[2])), kActive);
}

// Under an X server: a second client clicks the bypass toggle; the server shows the Active colour
// and the parameter and the report follow.
TEST(X11FlexButtonPicture, AClickOnTheToggleShowsItsActiveColourOnTheServer)
{
    if (Win::GetDisplayBackend() == nullptr)
        GTEST_SKIP() << "no X display";
    Win::ResetInputState();
    TestSupport::X11Parent parent;
    ASSERT_TRUE(parent.Open(340, 60));
    auto canvas = std::make_shared<UI::Canvas>("UI/Layouts");
    std::shared_ptr<UI::Native::HostWindow> host(
        UI::Native::PlatformSupportFactoryImpl::Get().CreateHostWindow(canvas.get(), "Main", nullptr, nullptr));
    ButtonRow row;
    ASSERT_EQ(row.buttons.size(), 3u);
    {
        const std::shared_ptr<Brisvel::Window> window =
            Brisvel::Window::Create({0, 0, 340, 60}, canvas, host, {}, parent.Handle());
        window->GetFrame()->SetBackground(kFrameBackground, true);
        window->SetRootView(row.view);
        const X11Client::WindowId x = Win::X11WindowOf(host->GetNativeHandle());
        ASSERT_NE(x, 0u);
        const auto shown = [x](UI::Point at) { return 0xFF000000u | X11Client::PixelAt(x, at.x, at.y); };
        // Pixels are read from the server, so an update is requested and given time to arrive
        // before they are compared.
        const auto settle = [&host] {
            host->RequestUpdate();
            TestSupport::SettleX11(2);
        };
        TestSupport::SettleX11();
        settle();
        const UI::Point inToggle = Inside(*row.buttons[0]);
        EXPECT_EQ(shown(inToggle), kInactive);
        X11Client::SendMotion(x, inToggle.x, inToggle.y);
        X11Client::SendButton(x, true, 1, inToggle.x, inToggle.y, 0, 0);
        X11Client::SendButton(x, false, 1, inToggle.x, inToggle.y, 0, 0);
        X11Client::SendLeave(x);
        settle();
        EXPECT_TRUE(row.bypass.GetValue());
        EXPECT_EQ(shown(inToggle), kActive);
        EXPECT_EQ(row.reports, std::vector<std::string>{"Bypass : On"});
    }
    host.reset();
}

}  // namespace
